// The spoken interactions every builder page is made of, over the game's own menu, question, typed
// entry and talk, as handed to the builder at its opening.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>

#include "builder/builder.h"
#include "core/speaking.h"
#include "menus/menu_start.h"
#include "menus/menus.h"
#include "base/pyrules.h"
#include "base/pyvalue.h"
#include "base/state_record.h"

namespace builder {

std::function<void(const std::source_location&, const std::string&, Asked)> question_asked;
std::function<void(const std::source_location&, std::size_t, std::size_t, bool)> dialog_step;
namespace {
const state_record::Register question_asked_state = GRAVINDOR_STATE(
    "builder::", Lasts::process, Stage::slots,
    [] {
        question_asked = nullptr;
        dialog_step = nullptr;
    },
    question_asked, dialog_step);
}  // namespace

void tell_asked(const std::source_location& from, const std::string& prompt, Asked kind) {
    if (question_asked) question_asked(from, prompt, kind);
}

std::optional<std::size_t> menu(const std::vector<std::string>& options, const std::string& prompt,
                                std::optional<std::size_t> at, std::source_location from) {
    tell_asked(from, prompt, Asked::menu);
    // A list of values opens on the one marked current, so Enter at once keeps it.
    if (!at) {
        const auto current = std::find_if(options.begin(), options.end(),
                                          [](const std::string& o) { return o.ends_with(", current"); });
        at = current == options.end() ? 0 : static_cast<std::size_t>(current - options.begin());
    }
    gravindor::open_next_menu_at(static_cast<int>(std::min<std::size_t>(*at, options.size())));
    const std::optional<int> chosen = handed().scroll_menu(options, true, prompt, nullptr);
    // A menu the hand-over answers by itself takes no start: the next one starts on its first entry.
    gravindor::open_next_menu_at(0);
    if (!chosen) return std::nullopt;
    return static_cast<std::size_t>(*chosen - 1);
}

std::optional<std::size_t> list_page_menu(const std::string& prompt, const std::vector<std::string>& things,
                                          const std::vector<std::string>& extras, std::string_view numbering,
                                          std::string_view close, std::source_location from) {
    std::vector<std::string> entries;
    entries.reserve(things.size() + extras.size() + 1);
    for (std::size_t i = 0; i < things.size(); ++i)
        entries.push_back(numbering.empty() ? things[i]
                                            : std::to_string(i + 1) + std::string(numbering) + things[i]);
    entries.insert(entries.end(), extras.begin(), extras.end());
    entries.emplace_back(close);
    return menu(entries, prompt, std::nullopt, from);
}

ListChoice<ListExtra> list_page(const std::string& prompt, const std::vector<std::string>& things,
                                const std::string& add, std::string_view numbering, std::string_view close,
                                std::source_location from) {
    KeyedLines<ListExtra> extras;
    if (!add.empty()) extras.add(ListExtra::add, add);
    return list_page(prompt, things, extras, numbering, close, from);
}

bool yes(const std::string& prompt, std::source_location from) {
    tell_asked(from, prompt, Asked::menu);
    return handed().ask_y_or_n(prompt) == 1;
}

std::optional<bool> yes_or_no(const std::string& prompt, std::optional<bool> current, std::source_location from) {
    const std::optional<std::size_t> chosen = menu({"Yes", "No"}, prompt, current == false ? 1 : 0, from);
    if (!chosen) return std::nullopt;
    return *chosen == 0;
}

void say(const std::string& msg) {
    // A designer types on while a line is heard: the key that cuts it is the first character of
    // the typed answer that follows, not lost to the line.
    const gravindor::ReadoutScope typed_ahead(true);
    handed().talk(msg, {});
}

namespace {

// A name longer than a line can say is refused with its length, nothing when it is short enough.
std::optional<std::string> too_long(const std::string& name) {
    const std::size_t n = py::length(name);
    if (n <= MAX_NAME_LENGTH) return std::nullopt;
    return "A name is at most " + std::to_string(MAX_NAME_LENGTH) + " letters long, so that a list can say it; " +
           "that one has " + std::to_string(n) + ". Type a shorter one.";
}

// What was typed; nothing when the designer left the question by Escape on an empty entry.
std::optional<std::string> typed_or_back(const std::string& mode, const std::string& prompt,
                                         const std::optional<std::string>& current) {
    const std::string question = current && !current->empty() ? prompt + " Currently: " + *current : prompt;
    const PyValue v = handed().text_box(question, mode + "+back");
    if (!v.is_text()) return std::nullopt;
    return v.as_text();
}

// The same, asked again with the answer it had: an empty entry keeps it.
std::optional<std::string> typed_again(const std::string& prompt, const std::string& kept, bool a_name) {
    for (;;) {
        const std::optional<std::string> typed = typed_or_back("kept", prompt, kept);
        if (!typed) return typed;
        if (py::strip(*typed).empty()) return kept;
        const std::optional<std::string> why = a_name ? too_long(*typed) : std::nullopt;
        if (!why) return typed;
        say(*why);
    }
}

}  // namespace

std::optional<std::string> ask_text_or_blank(const std::string& prompt, const std::optional<std::string>& current,
                                             std::source_location asked_at) {
    tell_asked(asked_at, prompt);
    return typed_or_back("optional", prompt, current);
}

Typed ask_name_or_blank(const std::string& prompt, const std::optional<std::string>& current,
                        std::source_location asked_at) {
    tell_asked(asked_at, prompt);
    for (;;) {
        const Typed typed = typed_or_back("optional", prompt, current);
        if (!typed) return typed;
        const std::optional<std::string> why = too_long(*typed);
        if (!why) return typed;
        say(*why);
    }
}

Typed ask_or_blank_again(const std::string& prompt, const std::string& kept, bool a_name,
                         std::source_location asked_at) {
    tell_asked(asked_at, prompt);
    return typed_again(prompt, kept, a_name);
}

namespace {

// The entry refuses only an empty answer and a single blank; more blanks alone are refused here,
// and, for a name, one too long.
std::optional<std::string> typed_words(const std::string& mode, const std::string& prompt,
                                       const std::optional<std::string>& current, const std::string& when_blank,
                                       bool a_name = false) {
    for (;;) {
        const std::optional<std::string> typed = typed_or_back(mode, prompt, current);
        if (!typed) return typed;
        if (py::strip(*typed).empty()) {
            say(when_blank);
            continue;
        }
        const std::optional<std::string> why = a_name ? too_long(*typed) : std::nullopt;
        if (!why) return typed;
        say(*why);
    }
}

const char* const kBlankLine = "A line of blanks only would say nothing. Type some words.";

}  // namespace

std::optional<std::string> ask_text(const std::string& prompt, const std::optional<std::string>& current,
                                    const std::string& when_blank, std::source_location asked_at) {
    tell_asked(asked_at, prompt);
    // What is typed is said or shown as typed: a message of digits is a message too.
    return typed_words("text", prompt, current, when_blank.empty() ? kBlankLine : when_blank);
}

std::optional<std::string> ask_name(const std::string& prompt, const std::optional<std::string>& current,
                                    std::source_location asked_at) {
    tell_asked(asked_at, prompt);
    // Any mode but the letters and number ones takes the text as typed, digits too.
    return typed_words("text", prompt, current,
                       "A name of blanks only would be silent in every list. Type some words.", true);
}

Typed ask_name_until(const std::string& prompt, const std::function<std::optional<std::string>(const std::string&)>& refused,
                     const std::optional<std::string>& current, bool kept, std::source_location asked_at) {
    tell_asked(asked_at, prompt);
    for (bool again = kept && current;; again = false) {
        const Typed typed = again ? ask_name_again(prompt, *current) : ask_name(prompt, current);
        if (!typed) return typed;
        const std::optional<std::string> why = refused(*typed);
        if (!why) return typed;
        say(*why);
    }
}

Typed ask_name_again(const std::string& prompt, const std::string& kept, std::source_location asked_at) {
    tell_asked(asked_at, prompt);
    return typed_again(prompt, kept, true);
}

Typed ask_text_again(const std::string& prompt, const std::string& kept, std::source_location asked_at) {
    tell_asked(asked_at, prompt);
    return typed_again(prompt, kept, false);
}

namespace {

// A dialog while it runs: its step being asked, how many askings of its steps there have been, which
// of them were answered once, and what was begun in its steps and holds on. A dialog begun in a
// step of another is itself held there, so going back out of it and forward again finds it as it
// was left.
struct Running {
    std::size_t step = 0;
    std::size_t asking = 0;
    std::vector<bool> answered_once;
    struct Held {
        std::size_t asking = 0;
        std::shared_ptr<void> value;
    };
    std::map<std::pair<std::size_t, std::string>, Held> held;
};
// The dialogs running, the innermost last; empty between dialogs.
std::vector<Running*> running;
const state_record::Register running_state =
    GRAVINDOR_STATE("builder::(anonymous namespace)::", Lasts::process, Stage::slots, [] { running.clear(); }, running);

std::string site_key(const std::source_location& at) {
    return std::string(at.file_name()) + ":" + std::to_string(at.line()) + ":" + std::to_string(at.column());
}

}  // namespace

std::shared_ptr<void> held_in_dialog(const std::source_location& at, const std::function<std::shared_ptr<void>()>& make) {
    if (running.empty()) return make();
    Running& in = *running.back();
    Running::Held& held = in.held[{in.step, site_key(at)}];
    // Begun again in the same asking of the step (a step that asks in a loop): a fresh one. Begun
    // in a later asking of the step, gone back to or come forward to again: the one held.
    if (!held.value || held.asking == in.asking) held.value = make();
    held.asking = in.asking;
    return held.value;
}

bool dialog(const std::vector<DialogStep>& steps, std::source_location from) {
    const std::shared_ptr<Running> self = std::static_pointer_cast<Running>(
        held_in_dialog(from, [] { return std::make_shared<Running>(); }));
    struct Entered {
        explicit Entered(Running* r) { running.push_back(r); }
        ~Entered() { running.pop_back(); }
        Entered(const Entered&) = delete;
        Entered& operator=(const Entered&) = delete;
    } entered(self.get());
    std::vector<bool>& answered_once = self->answered_once;
    answered_once.resize(steps.size(), false);
    // Which steps were asked, so a walk back passes over those that were not.
    std::vector<bool> asked(steps.size(), false);
    std::size_t i = 0;
    while (i < steps.size()) {
        if (dialog_step) dialog_step(from, i, steps.size(), answered_once[i]);
        self->step = i;
        ++self->asking;
        const Step s = steps[i](answered_once[i]);
        if (s == Step::answered) {
            asked[i] = answered_once[i] = true;
            ++i;
            continue;
        }
        if (s == Step::skipped) {
            asked[i] = false;
            ++i;
            continue;
        }
        // Left: back to the question asked before this one; from the first, out of the dialog.
        asked[i] = false;
        std::size_t back = i;
        while (back > 0 && !asked[back - 1]) --back;
        if (back == 0) return false;
        i = back - 1;
    }
    return true;
}

bool means_no_item(const std::string& name) {
    return py::lower(py::strip(name)) == "nothing";
}

std::optional<Json> pick_number(const std::string& prompt, const std::vector<Json>& presets,
                                const NumberOptions& options, std::source_location asked_at) {
    tell_asked(asked_at, prompt);
    std::vector<std::string> entries;
    for (const Json& preset : presets) {
        auto word = std::find_if(options.words.begin(), options.words.end(),
                                 [&](const auto& w) { return w.first == preset; });
        std::string text = word != options.words.end() ? word->second : number_text(preset) + options.suffix;
        if (!options.current.is_null() && preset == options.current) text += ", current";
        entries.push_back(std::move(text));
    }
    const bool typing = options.other && !options.other->empty();
    if (typing) entries.push_back(*options.other);
    // The list opens on the current value, so Enter at once keeps it: a preset, or a number typed
    // before, which the typed question then keeps.
    const auto current = std::find(presets.begin(), presets.end(), options.current);
    const std::optional<std::int64_t> typed_before =
        typing && current == presets.end() && options.current.is_number_integer()
            ? std::optional<std::int64_t>(options.current.get<std::int64_t>())
            : std::nullopt;
    const std::size_t at = options.current.is_null()  ? 0
                           : current != presets.end() ? static_cast<std::size_t>(current - presets.begin())
                           : typed_before             ? presets.size()
                                                      : 0;
    const std::array<std::int64_t, 2> range = options.range.value_or(
        std::array<std::int64_t, 2>{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()});
    // Escape at the number typed goes back to the list, on the line that typed it.
    for (std::size_t opening = at;; opening = presets.size()) {
        const std::optional<std::size_t> chosen = menu(entries, prompt, opening);
        if (!chosen) return std::nullopt;
        if (*chosen < presets.size()) return presets[*chosen];
        if (const std::optional<std::int64_t> typed =
                ask_whole_number(prompt, range[0], range[1], options.refusal, typed_before))
            return Json(*typed);
    }
}

std::optional<Json> pick_amount(const std::string& prompt, const std::vector<Json>& presets,
                                NumberOptions options, std::source_location asked_at) {
    tell_asked(asked_at, prompt);
    options.range = {1, MAX_AMOUNT};
    options.refusal = "An amount is a whole number from 1 to " + std::to_string(MAX_AMOUNT) + ".";
    return pick_number(prompt, presets, options);
}

NumberOptions price_rule(NumberOptions options) {
    options.range = {0, MAX_AMOUNT};
    options.refusal = "A price is a whole number of gold from 0 to " + std::to_string(MAX_AMOUNT) +
                      ", and no shop sells an item priced 0.";
    return options;
}

std::optional<std::int64_t> ask_price(const std::string& prompt, std::source_location asked_at) {
    tell_asked(asked_at, prompt);
    const NumberOptions rule = price_rule();
    return ask_whole_number(prompt, (*rule.range)[0], (*rule.range)[1], rule.refusal);
}

std::optional<std::int64_t> ask_whole_number(const std::string& prompt, std::int64_t lo, std::int64_t hi,
                                             const std::string& refusal, std::optional<std::int64_t> current,
                                             std::source_location asked_at) {
    tell_asked(asked_at, prompt);
    const std::string why = refusal.empty() ? "That has to be a whole number from " + std::to_string(lo) +
                                                  " to " + std::to_string(hi) + "."
                                            : refusal;
    // A current number outside the bounds is not offered to keep.
    const std::optional<std::int64_t> kept = current && *current >= lo && *current <= hi ? current : std::nullopt;
    // A number refused is asked for again, so the answers given before it on the page stand;
    // Escape leaves the question. Letters or a fraction are refused saying what is wanted, as a
    // number out of reach is.
    for (;;) {
        const PyValue v = kept ? handed().text_box(prompt + " Currently: " + std::to_string(*kept), "kept+back")
                               : handed().text_box(prompt, "text+back");
        if (!v.is_text()) return std::nullopt;
        const std::string field = py::strip(v.as_text());
        if (kept && field.empty()) return kept;
        std::optional<std::int64_t> typed = py::int_of_text(field);
        if (!typed && gravindor::is_number(field)) {
            std::string digits;
            for (const char c : field)
                if (c != '_') digits += c;
            const double f = std::strtod(digits.c_str(), nullptr);
            // Past the 64-bit range a whole number is far outside any bounds the pages give.
            if (std::floor(f) == f)
                typed = std::fabs(f) < 9.0e18 ? static_cast<std::int64_t>(f)
                        : f < 0               ? std::numeric_limits<std::int64_t>::min()
                                              : std::numeric_limits<std::int64_t>::max();
        }
        if (typed && *typed >= lo && *typed <= hi) return typed;
        say(why + " " + field + " won't do.");
    }
}

std::optional<std::string> pick_name(const std::string& prompt, const std::vector<std::string>& presets,
                                     const std::string& other, const std::optional<std::string>& current,
                                     std::source_location asked_at) {
    tell_asked(asked_at, prompt);
    // The current name is among the names, and the list opens on it.
    std::vector<std::string> names;
    if (current && !current->empty()) names.push_back(*current);
    for (const std::string& p : presets)
        if (std::find(names.begin(), names.end(), p) == names.end()) names.push_back(p);
    std::vector<std::string> entries = names;
    entries.push_back(other);
    const std::string question = current && !current->empty() ? prompt + " Currently: " + *current : prompt;
    // Escape at the name typed goes back to the list, on the line that typed it.
    for (std::size_t at = 0;; at = names.size()) {
        const std::optional<std::size_t> chosen = menu(entries, question, at);
        if (!chosen) return std::nullopt;
        if (*chosen < names.size()) return names[*chosen];
        if (std::optional<std::string> typed = ask_name(prompt, current)) return typed;
    }
}

std::string track_name(std::string_view path) {
    if (path.empty()) return "none";
    const std::size_t slash = path.find_last_of("/\\");
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = base.rfind('.');
    if (dot != std::string_view::npos && dot > 0) base = base.substr(0, dot);
    // A file name is no title: "boss_battle1" is heard as "Boss battle 1".
    std::string title;
    for (const char c : base) {
        const bool digit = c >= '0' && c <= '9';
        if (digit && !title.empty() && std::isalpha(static_cast<unsigned char>(title.back()))) title += ' ';
        title += c == '_' ? ' ' : c;
    }
    if (!title.empty() && title[0] >= 'a' && title[0] <= 'z')
        title[0] = static_cast<char>(title[0] - 'a' + 'A');
    return title;
}

std::string track_name(const Json& path) {
    if (!path.is_string()) return "none";
    return track_name(std::string_view(path.get_ref<const std::string&>()));
}

std::string music_label(const Json& path) {
    if (path.is_string() && path.get_ref<const std::string&>().empty()) return "no music";
    return track_name(path);
}

std::string hour_label(int h) {
    const int twelve = static_cast<int>(py::mod(static_cast<std::int64_t>(h), 12));
    return std::to_string(twelve == 0 ? 12 : twelve) + (h < 12 ? " AM" : " PM");
}

}  // namespace builder
