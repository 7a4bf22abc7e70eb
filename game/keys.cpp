#include <optional>
#include <string>

#include "base/game_clock.h"
#include "combat/cheats.h"
#include "combat/spells.h"
#include "core/speaking.h"
#include "game/game.h"
#include "game/idle_look.h"
#include "menus/menus.h"
#include "party/party.h"
#include "sensing/sensing.h"
#include "window/window.h"
#include "world/maps.h"
#include "world/world_objects.h"

namespace gravindor {

namespace {

// The menus that open on the first page or with the hero's own page; the volume steps.
constexpr int HELP_FROM_THE_MAP = 1;
constexpr int OPTIONS_FROM_THE_MAP = 1;
constexpr int THE_HEROS_OWN_STATUS = 0;
constexpr int THE_FIRST_COMPANIONS_STATUS = 1;
constexpr int VOLUME_DOWN = 1;
constexpr int VOLUME_UP = 2;

// One press of the arrows in map mode is one cell, stepped and said at once: the frame loop's
// walking repeats would run the cursor on while the key is down, and the hero's facing stays as it
// was for when the map closes.
void cursor_step(const KeyPress& press, MoveState& move) {
    for (const ArrowKey& a : ARROW_KEYS) {
        if (a.key != press.key) continue;
        move.axis.clear();
        player.moving = true;
        player.update(a.axis.name(), a.rate);
        player.moving = false;
    }
}

void turn_about(const KeyPress&, MoveState& move) {
    turn_hero(4);
    move.axis.clear();
    player.moving = false;
}

void walk_press(const KeyPress& press, MoveState& move) {
    // A press within the pace of the step that carried the hero off was made on the way there.
    if (game_clock::wall_time() < move.carried_until) return;
    // A press in the other direction starts its own count.
    if (move.axis != Axis::walk || move.rate != walk_rate(press.key)) move.steps_owed = 0;
    ++move.steps_owed;
    move.axis = Axis::walk;
    move.rate = walk_rate(press.key);
    player.moving = true;
}

// With a target locked the frame loop strafes instead.
void turn_press(const KeyPress& press, MoveState& move) {
    if (TARGET) return;
    turn_hero(press.key == SDLK_LEFT ? -1 : 1);
    move.turn_next = game_clock::wall_time() + TURN_FIRST_REPEAT;
    move.turning = press.key;
}

void party_page_or_alone(const KeyPress&, MoveState&) {
    if (player.party.empty())
        error("You have no one traveling with you.");
    else
        party_status_menu(THE_FIRST_COMPANIONS_STATUS);
}

void where_or_beacon(const KeyPress&, MoveState&) {
    if (!beacon.active)
        fasttalk(std::to_string(player.coords[0]) + ", " + std::to_string(player.coords[1]));
    else
        beacon.beacon_distance();
}

void say_location(const KeyPress& press, MoveState&) {
    talk("Location: " + player.location->name());
    // The part of the map the steps announced, so a place a line sends the hero to is heard once
    // reached, however long ago its "Entering" was said. A key that cut the answer asked for
    // something else: the rest goes unsaid.
    std::optional<std::string> part = player.location->in_region();
    if (part && !press.answer->cut()) talk(*part);
    std::optional<std::string> ground = player.get_terrain();
    if (ground && !press.answer->cut()) talk(*ground);
}

void beacon_or_refuse(const KeyPress&, MoveState&) {
    if (map_check(player.location->name()) == 1)
        beacon.beacon_menu();
    else
        error("The beacon needs a map of this area, and you have none.");
}

// 1 to 9 are slots 0 to 8, 0 is slot 9; the keypad's digits alike.
void quick_use(const KeyPress& press, MoveState&) {
    if (press.key >= SDLK_1 && press.key <= SDLK_9) bag.quick_use(press.key - SDLK_1);
    if (press.key >= SDLK_KP_1 && press.key <= SDLK_KP_9) bag.quick_use(press.key - SDLK_KP_1);
    if (press.key == SDLK_0 || press.key == SDLK_KP_0) bag.quick_use(9);
}

bool enabled(KeyWhen when) {
    switch (when) {
        case KeyWhen::always:
            return true;
        case KeyWhen::on_foot:
            return !player.in_map;
        case KeyWhen::in_map_mode:
            return player.in_map;
        case KeyWhen::developer:
            return window::devmode != 0;
        case KeyWhen::builder_door:
            return builder_door_open;
    }
    return false;
}

}  // namespace

bool MapKey::matches(SDL_Keycode k, bool shift_held) const {
    if (k < key || k > last) return false;
    return shift == KeyShift::any || (shift == KeyShift::held) == shift_held;
}

const std::vector<MapKey>& map_keys() {
    using enum KeyShift;
    using enum KeyWhen;
    // The keys that answer aloud answer in a line or a few and nothing else (where the hero stands, the
    // beacon, the place, the time, health, the map opened or closed). A player asks the next thing
    // while an answer is still being said, as a screen reader lets them: the key that cuts the answer
    // is then acted on, as a readout's is, instead of going with the line.
    static const std::vector<MapKey> keys = {
        // name, key (to the last of a run), Shift, when, answers aloud, what it does
        {"Up", SDLK_UP, SDLK_UP, any, in_map_mode, false, cursor_step},
        {"Down", SDLK_DOWN, SDLK_DOWN, any, in_map_mode, false, cursor_step},
        {"Left", SDLK_LEFT, SDLK_LEFT, any, in_map_mode, false, cursor_step},
        {"Right", SDLK_RIGHT, SDLK_RIGHT, any, in_map_mode, false, cursor_step},
        {"Shift+Down", SDLK_DOWN, SDLK_DOWN, held, on_foot, false, turn_about},
        {"Up", SDLK_UP, SDLK_UP, any, on_foot, false, walk_press},
        {"Down", SDLK_DOWN, SDLK_DOWN, not_held, on_foot, false, walk_press},
        {"Left", SDLK_LEFT, SDLK_LEFT, not_held, on_foot, false, turn_press},
        {"Right", SDLK_RIGHT, SDLK_RIGHT, not_held, on_foot, false, turn_press},
        {"Escape", SDLK_ESCAPE, SDLK_ESCAPE, any, in_map_mode, false,
         [](const KeyPress&, MoveState&) { view_map(); }},
        {"Escape", SDLK_ESCAPE, SDLK_ESCAPE, any, on_foot, false,
         [](const KeyPress&, MoveState&) { pause_game(); }},
        {"Tab", SDLK_TAB, SDLK_TAB, any, in_map_mode, false,
         [](const KeyPress&, MoveState&) { player.mark_map(); }},
        {"Tab", SDLK_TAB, SDLK_TAB, any, on_foot, false,
         [](const KeyPress&, MoveState&) { error(std::nullopt); }},
        {"F8", SDLK_F8, SDLK_F8, any, developer, false, [](const KeyPress&, MoveState&) { save_all(); }},
        {"F1", SDLK_F1, SDLK_F1, any, always, false,
         [](const KeyPress&, MoveState&) { get_help(HELP_FROM_THE_MAP); }},
        {"F2", SDLK_F2, SDLK_F2, any, always, false,
         [](const KeyPress&, MoveState&) { options(OPTIONS_FROM_THE_MAP); }},
        {"F4", SDLK_F4, SDLK_F4, any, always, false,
         [](const KeyPress&, MoveState&) { party_status_menu(THE_HEROS_OWN_STATUS); }},
        {"F3", SDLK_F3, SDLK_F3, any, always, false, [](const KeyPress&, MoveState&) { tts_review(); }},
        {"F5", SDLK_F5, SDLK_F5, held, always, false,
         [](const KeyPress&, MoveState&) { setup.set_tts_volume(VOLUME_DOWN); }},
        {"F5", SDLK_F5, SDLK_F5, not_held, always, false,
         [](const KeyPress&, MoveState&) { setup.set_music_volume(VOLUME_DOWN); }},
        {"F6", SDLK_F6, SDLK_F6, held, always, false,
         [](const KeyPress&, MoveState&) { setup.set_tts_volume(VOLUME_UP); }},
        {"F6", SDLK_F6, SDLK_F6, not_held, always, false,
         [](const KeyPress&, MoveState&) { setup.set_music_volume(VOLUME_UP); }},
        {"F7", SDLK_F7, SDLK_F7, any, always, false,
         [](const KeyPress&, MoveState&) { setup.toggle_voice(); }},
        {"F9", SDLK_F9, SDLK_F9, any, always, false, [](const KeyPress&, MoveState&) { cheat_menu(); }},
        {"F10", SDLK_F10, SDLK_F10, any, always, false,
         [](const KeyPress&, MoveState&) { open_page("changes", 1); }},
        {"Return", SDLK_RETURN, SDLK_RETURN, any, always, false,
         [](const KeyPress&, MoveState&) { map_enter(); }},
        {"Return", SDLK_KP_ENTER, SDLK_KP_ENTER, any, always, false,
         [](const KeyPress&, MoveState&) { map_enter(); }},
        {"Space", SDLK_SPACE, SDLK_SPACE, any, always, false,
         [](const KeyPress&, MoveState&) { do_search(); }},
        {"P", SDLK_p, SDLK_p, any, always, false, [](const KeyPress&, MoveState&) { bag.items_menu(); }},
        {"C", SDLK_c, SDLK_c, any, always, true, where_or_beacon},
        {"A", SDLK_a, SDLK_a, any, always, false, party_page_or_alone},
        {"K", SDLK_k, SDLK_k, any, always, false, party_page_or_alone},
        {"H", SDLK_h, SDLK_h, any, always, true,
         [](const KeyPress&, MoveState&) { player.quick_show("status"); }},
        {"J", SDLK_j, SDLK_j, any, always, false, [](const KeyPress&, MoveState&) { player.journal_menu(); }},
        {"W", SDLK_w, SDLK_w, any, always, false, [](const KeyPress&, MoveState&) { player.wearing_menu(); }},
        {"E", SDLK_e, SDLK_e, any, always, false, [](const KeyPress&, MoveState&) { bag.eq_menu(); }},
        {"R", SDLK_r, SDLK_r, any, always, true, say_location},
        {"G", SDLK_g, SDLK_g, any, always, false,
         [](const KeyPress&, MoveState&) { player.quick_show("gold"); }},
        {"I", SDLK_i, SDLK_i, any, on_foot, false, [](const KeyPress&, MoveState&) { bag.inv_menu(); }},
        {"M", SDLK_m, SDLK_m, any, always, true,
         [](const KeyPress&, MoveState&) {
             view_map();
             events::clear();
         }},
        {"B", SDLK_b, SDLK_b, any, in_map_mode, true,
         [](const KeyPress&, MoveState&) { error(std::nullopt); }},
        {"B", SDLK_b, SDLK_b, any, on_foot, true, beacon_or_refuse},
        {"X", SDLK_x, SDLK_x, any, always, false,
         [](const KeyPress&, MoveState&) {
             player.text_map();
             idle_look_heard();
         }},
        {"S", SDLK_s, SDLK_s, any, always, false, [](const KeyPress&, MoveState&) { spell_menu(); }},
        {"T", SDLK_t, SDLK_t, any, always, true,
         [](const KeyPress&, MoveState&) { talk("It is " + workout_tod() + " " + player.show_time()); }},
        {"L", SDLK_l, SDLK_l, any, builder_door, false,
         [](const KeyPress&, MoveState&) {
             open_builder();
             clear_terrain_cache();
         }},
        {"1 to 9", SDLK_1, SDLK_9, any, always, false, quick_use},
        {"0", SDLK_0, SDLK_0, any, always, false, quick_use},
        {"1 to 9", SDLK_KP_1, SDLK_KP_9, any, always, false, quick_use},
        {"0", SDLK_KP_0, SDLK_KP_0, any, always, false, quick_use},
    };
    return keys;
}

void key_table(const events::Event& event, MoveState& move) {
    // A modifier counts when it is held as the key is handled, or was held as the key went down:
    // a slow frame reads a whole Shift+Down, the Shift's let-go too, before it handles the Down.
    const events::KeyState pressed = events::key_state();
    if (free_look_key(event)) return;
    const bool shift_held = pressed[SDLK_LSHIFT] || pressed[SDLK_RSHIFT] || (event.mod & KMOD_SHIFT);
    // Each key-down is taken by one row at most: the rows of a key differ by Shift or by when.
    for (const MapKey& row : map_keys()) {
        if (!row.matches(event.key, shift_held) || !enabled(row.when)) continue;
        std::optional<ReadoutScope> answer;
        if (row.answers_aloud) answer.emplace();
        row.act({event.key, answer ? &*answer : nullptr}, move);
        return;
    }
}

}  // namespace gravindor
