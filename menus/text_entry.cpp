#include <cmath>
#include <cstdlib>

#include "audio/sounds.h"
#include "base/game_clock.h"
#include "menus/menus.h"
#include "base/pyrules.h"
#include "core/speaking.h"
#include "window/window.h"

namespace gravindor {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Digits with single underscores between two of them; at least one digit. Advances `i`.
bool digit_run(const std::string& s, std::size_t& i) {
    if (i >= s.size() || !is_digit(s[i])) return false;
    while (i < s.size()) {
        if (is_digit(s[i])) {
            ++i;
        } else if (s[i] == '_' && i + 1 < s.size() && is_digit(s[i + 1]) && is_digit(s[i - 1])) {
            ++i;
        } else {
            break;
        }
    }
    return true;
}

std::string without_underscores(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '_') out += c;
    return out;
}

// The bidirectional controls: typed into a name they turn what the game shows and logs around it.
bool turns_direction(char32_t c) {
    return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

bool typeable(std::string_view text) {
    // No key types half of a character: a lone surrogate or a byte of none.
    if (!py::is_utf8(text)) return false;
    for (char32_t c : py::decode_utf8(text))
        if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c >= py::raw_byte_base || turns_direction(c)) return false;
    return true;
}

bool is_number(const std::string& text) {
    const std::string s = py::strip(text);
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    bool digits = digit_run(s, i);
    if (i < s.size() && s[i] == '.') {
        ++i;
        digits = digit_run(s, i) || digits;
    }
    if (!digits) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (!digit_run(s, i)) return false;
    }
    return i == s.size();
}

PyValue text_box(const std::string& msg, const std::string& given_mode) {
    // "optional" is "alpha" that also takes an empty entry, for questions that offer leaving it empty.
    // A mode ending in "+back" is a question that may be left: Escape on an empty entry answers None.
    const bool leavable = given_mode.ends_with("+back");
    const std::string asked = leavable ? given_mode.substr(0, given_mode.size() - 5) : given_mode;
    // "kept" is "text" that also takes an empty entry, for a question whose answer is kept unless
    // another is typed.
    const bool may_be_empty = asked == "optional" || asked == "kept";
    const std::string mode = asked == "str" || asked == "optional" ? "alpha" : asked;
    // A key typed while a refusal is heard is the first of the next entry, as one typed while the
    // question is heard is: none is lost to the line.
    const auto refuse = [](const std::string& why) {
        const ReadoutScope typed_ahead(true);
        error(why);
    };
    for (;;) {
        game_clock::FrameClock clock;
        std::string field;
        // Not waited for: a key typed while the prompt is still heard belongs to the entry, and a
        // wait would read it only to cut the prompt short.
        const TalkOptions unheld{.wait = false};
        talk(msg, unheld);
        sounds::sound_play(sounds::menu_appear);
        window::render_text("_");
        bool start_over = false;
        while (!start_over) {
            for (const events::Event& e : events::get()) {
                handle_window_event(e);
                // A letter an input method or a dead key composes comes as text of its own, with no
                // key-down; it is typed all the same.
                if (e.type == events::Type::text_input && !e.unicode.empty() && typeable(e.unicode)) {
                    sounds::sound_play(sounds::mcomm2, 0.05, 0.05);
                    fasttalk(e.unicode);
                    field += e.unicode;
                    continue;
                }
                if (e.type != events::Type::key_down) continue;
                if (e.key == SDLK_F1) {
                    talk(
                        "Enter your response using your keyboard. Press F2 to hear what you have typed so "
                        "far. "
                        "Press backspace to erase the last thing you typed. Press Escape to clear your entry "
                        "and "
                        "start again.",
                        unheld);
                    talk(msg, unheld);
                }
                if (e.key == SDLK_F2) {
                    talk(field.empty() ? std::string("You have not entered any text.")
                                       : "You entered: " + field,
                         unheld);
                    talk(msg, unheld);
                }
                if (e.key == SDLK_ESCAPE && leavable && field.empty()) {
                    sounds::sound_play(sounds::menu_back, 0.05, 0.05);
                    return PyValue();
                }
                if (e.key == SDLK_ESCAPE) {
                    sounds::sound_play(sounds::menu_clear, 0.05, 0.05);
                    talk("Entry cleared.", unheld);
                    field.clear();
                }
                const bool enter = e.key == SDLK_RETURN || e.key == SDLK_KP_ENTER;
                if (enter && may_be_empty && py::strip(field).empty()) {
                    sounds::sound_play(sounds::mComm, 0.05, 0.05);
                    return PyValue(std::string());
                }
                if (enter && (field.empty() || field == " ")) {
                    refuse("You must enter something.");
                    start_over = true;
                    break;
                }
                if (enter) {
                    if (mode == "alpha" && is_number(field)) {
                        refuse("Invalid entry! Please try again!");
                        start_over = true;
                        break;
                    }
                    PyValue value = field;
                    if (mode == "int" || mode == "float") {
                        std::optional<std::int64_t> whole = py::int_of_text(field);
                        if (!is_number(field) || (mode == "int" && !whole)) {
                            refuse("That is not a valid number.");
                            start_over = true;
                            break;
                        }
                        if (mode == "int") {
                            value = *whole;
                        } else {
                            value = std::strtod(without_underscores(py::strip(field)).c_str(), nullptr);
                        }
                    }
                    sounds::sound_play(sounds::mComm, 0.05, 0.05);
                    return value;
                }
                if (e.key == SDLK_BACKSPACE) {
                    if (!field.empty()) {
                        sounds::sound_play(sounds::menu_back, 0.05, 0.05);
                    } else {
                        refuse("The field is blank.");
                    }
                    const std::size_t n = py::length(field);
                    if (n > 0) field = py::substr(field, 0, n - 1);
                    fasttalk(field);
                } else if (!e.unicode.empty() && typeable(e.unicode)) {
                    sounds::sound_play(sounds::mcomm2, 0.05, 0.05);
                    fasttalk(e.unicode);
                    field += e.unicode;
                }
            }
            if (start_over) break;
            window::render_text(field + "_");
            clock.tick(30);
        }
    }
}

}  // namespace gravindor
