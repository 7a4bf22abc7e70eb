// The spoken interactions every builder page is made of, over the game's own menu, question, typed
// entry and talk, as handed to the builder at its opening.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "builder/builder.h"
#include "core/speaking.h"
#include "menus/menu_start.h"
#include "base/pyrules.h"
#include "base/pyvalue.h"
#include "base/state_record.h"

namespace builder {

std::function<void(const std::source_location&, const std::string&)> question_asked;
namespace {
const state_record::Register question_asked_state = GRAVINDOR_STATE(
    "builder::", Lasts::process, Stage::slots, [] { question_asked = nullptr; }, question_asked);
}  // namespace

void tell_asked(const std::source_location& from, const std::string& prompt) {
    if (question_asked) question_asked(from, prompt);
}

std::optional<std::size_t> menu(const std::vector<std::string>& options, const std::string& prompt,
                                std::size_t at) {
    gravindor::open_next_menu_at(static_cast<int>(std::min<std::size_t>(at, options.size())));
    const std::optional<int> chosen = handed().scroll_menu(options, true, prompt, nullptr);
    // A menu the hand-over answers by itself takes no start: the next one starts on its first entry.
    gravindor::open_next_menu_at(0);
    if (!chosen) return std::nullopt;
    return static_cast<std::size_t>(*chosen - 1);
}

std::optional<std::size_t> list_page_menu(const std::string& prompt, const std::vector<std::string>& things,
                                          const std::vector<std::string>& extras, std::string_view numbering,
                                          std::string_view close) {
    std::vector<std::string> entries;
    entries.reserve(things.size() + extras.size() + 1);
    for (std::size_t i = 0; i < things.size(); ++i)
        entries.push_back(numbering.empty() ? things[i]
                                            : std::to_string(i + 1) + std::string(numbering) + things[i]);
    entries.insert(entries.end(), extras.begin(), extras.end());
    entries.emplace_back(close);
    return menu(entries, prompt);
}

ListChoice<ListExtra> list_page(const std::string& prompt, const std::vector<std::string>& things,
                                const std::string& add, std::string_view numbering, std::string_view close) {
    KeyedLines<ListExtra> extras;
    if (!add.empty()) extras.add(ListExtra::add, add);
    return list_page(prompt, things, extras, numbering, close);
}

bool yes(const std::string& prompt) {
    return handed().ask_y_or_n(prompt) == 1;
}

void say(const std::string& msg) {
    // A designer types on while a line is heard: the key that cuts it is the first character of
    // the typed answer that follows, not lost to the line.
    const gravindor::ReadoutScope typed_ahead(true);
    handed().talk(msg, {});
}

namespace {

// What was typed; nothing when the designer left the question by Escape on an empty entry.
std::optional<std::string> typed_or_back(const std::string& mode, const std::string& prompt,
                                         const std::optional<std::string>& current) {
    const std::string question = current && !current->empty() ? prompt + " Currently: " + *current : prompt;
    const PyValue v = handed().text_box(question, mode + "+back");
    if (!v.is_text()) return std::nullopt;
    return v.as_text();
}

}  // namespace

std::optional<std::string> ask_text_or_blank(const std::string& prompt, const std::optional<std::string>& current,
                                             std::source_location asked_at) {
    tell_asked(asked_at, prompt);
    return typed_or_back("optional", prompt, current);
}

namespace {

// The entry refuses only an empty answer and a single blank; more blanks alone are refused here.
std::optional<std::string> typed_words(const std::string& mode, const std::string& prompt,
                                       const std::optional<std::string>& current, const std::string& when_blank) {
    for (;;) {
        const std::optional<std::string> typed = typed_or_back(mode, prompt, current);
        if (!typed || !py::strip(*typed).empty()) return typed;
        say(when_blank);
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
                       "A name of blanks only would be silent in every list. Type some words.");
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
    const std::optional<std::size_t> chosen = menu(entries, prompt);
    if (!chosen) return std::nullopt;
    if (*chosen < presets.size()) return presets[*chosen];
    const std::array<std::int64_t, 2> range = options.range.value_or(
        std::array<std::int64_t, 2>{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()});
    const std::optional<std::int64_t> typed = ask_whole_number(prompt, range[0], range[1], options.refusal);
    if (!typed) return std::nullopt;
    return Json(*typed);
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
                                             const std::string& refusal, std::source_location asked_at) {
    tell_asked(asked_at, prompt);
    const std::string why = refusal.empty() ? "That has to be a whole number from " + std::to_string(lo) +
                                                  " to " + std::to_string(hi) + "."
                                            : refusal;
    // A number refused is asked for again, so the answers given before it on the page stand;
    // Escape leaves the question.
    for (;;) {
        const PyValue v = handed().text_box(prompt, "int+back");
        if (v.is_none()) return std::nullopt;
        std::optional<std::int64_t> typed;
        if (v.is_int()) {
            typed = v.as_int();
        } else if (v.is_float() && std::floor(v.as_float()) == v.as_float()) {
            // Past the 64-bit range a whole float is far outside any bounds the pages give.
            if (std::fabs(v.as_float()) < 9.0e18)
                typed = static_cast<std::int64_t>(v.as_float());
            else
                typed = v.as_float() < 0 ? std::numeric_limits<std::int64_t>::min()
                                         : std::numeric_limits<std::int64_t>::max();
        } else {
            say("Whole numbers only.");
            continue;
        }
        if (*typed >= lo && *typed <= hi) return typed;
        say(why + " " + std::to_string(*typed) + " won't do.");
    }
}

std::optional<std::string> pick_name(const std::string& prompt, const std::vector<std::string>& presets,
                                     const std::string& other, std::source_location asked_at) {
    tell_asked(asked_at, prompt);
    std::vector<std::string> names;
    for (const std::string& p : presets)
        if (std::find(names.begin(), names.end(), p) == names.end()) names.push_back(p);
    std::vector<std::string> entries = names;
    entries.push_back(other);
    const std::optional<std::size_t> chosen = menu(entries, prompt);
    if (!chosen) return std::nullopt;
    if (*chosen < names.size()) return names[*chosen];
    return ask_name(prompt);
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
