/*
 * Speaks story passages line by line, and fills or empties the ten quick item slots held by the
 * player. story() sets the music, then alternates between speaking a line and reading key presses,
 * which may end it early. set_quick_item() works on indexes 0 to 9 and leaves their spoken numbers
 * to slot_number().
 */
#include "audio/mixer.h"
#include "core/game_state.h"
#include "menus/menus.h"
#include "base/pyrules.h"
#include "core/speaking.h"
#include "speech/voice.h"
#include "window/window.h"

namespace gravindor {

namespace {

bool quiet_key(SDL_Keycode key) {
    return voice::QUIET_KEYS.count(key) != 0;
}

}  // namespace

void story(const std::optional<std::string>& song, const StoryText& text, int critical) {
    std::vector<std::string> lines;
    if (const auto* whole = std::get_if<std::string>(&text)) {
        // Wrapping comes before %n is replaced, so a line with a long title can pass 70
        // characters.
        lines = py::wrap(*whole, 70);
    } else {
        lines = std::get<std::vector<std::string>>(text);
    }
    events::clear();
    const bool pause = song && *song == "pause";
    if (song && *song != "none" && !pause) menu_hooks::background_music(*song, -1);
    if (pause) mixer::music::pause();
    for (const std::string& raw : lines) {
        talk(py::replace(raw, "%n", player.title()));
        window::do_wait(1);
        window::do_wait(5);
        bool ended = false;
        for (const events::Event& e : events::get()) {
            handle_window_event(e);
            if (e.type != events::Type::key_down) continue;
            // With critical at 0 any key press ends the story, quiet keys included; otherwise it
            // takes a key that is not quiet, pressed outside a menu.
            if ((!player.in_menu && !quiet_key(e.key)) || critical == 0) {
                ended = true;
                break;
            }
        }
        if (ended) break;
    }
    if (pause) mixer::music::unpause();
}

std::string ordinal(std::int64_t num) {
    const std::int64_t r100 = py::mod(num, 100);
    const std::int64_t r10 = py::mod(num, 10);
    std::string suffix = "th";
    // Numbers ending in 11, 12 or 13 keep "th": 112 gives r100 = 12 and stays "112th", while 122
    // gives 22 and becomes "122nd".
    if (r100 < 10 || r100 > 20) {
        if (r10 == 1) suffix = "st";
        if (r10 == 2) suffix = "nd";
        if (r10 == 3) suffix = "rd";
    }
    return std::to_string(num) + suffix;
}

namespace {

std::string slot_number(int position) {
    return std::to_string(position == 9 ? 0 : position + 1);
}

}  // namespace

void set_quick_item(const std::string& item, const std::string& what) {
    auto& slots = player.quick_items;
    if (what == "remove") {
        for (int p = 0; p < 10; ++p) {
            if (slots[p] != item) continue;
            slots[p] = "nothing";
            talk(item + " was removed from slot " + slot_number(p) + ".");
            return;
        }
        return;  // in no slot: nothing to take out
    }
    if (what != "add") return;
    std::vector<std::string> entries;
    for (int p = 0; p < 10; ++p) entries.push_back("Slot " + slot_number(p) + ": " + slots[p]);
    std::optional<int> choice = scroll_menu(entries, true, "Select a slot");
    if (!choice) return;
    // The menu's answer counts from 1: the tenth entry gives index 9, spoken as slot 0.
    const int p = *choice - 1;
    if (slots[p] != "nothing") talk(slots[p] + " was removed from slot " + slot_number(p) + ".");
    slots[p] = item;
    talk(item + " was added to slot " + slot_number(p) + ".");
}

int map_check(const std::string& place) {
    for (const std::string& m : player.maps)
        if (m == place) return 1;
    return 0;
}

}  // namespace gravindor
