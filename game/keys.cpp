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

// Quick slot of a digit key: 1 to 9 are slots 0 to 8, 0 is slot 9; the keypad's digits alike.
std::optional<int> quick_slot(SDL_Keycode k) {
    if (k >= SDLK_1 && k <= SDLK_9) return k - SDLK_1;
    if (k == SDLK_0 || k == SDLK_KP_0) return 9;
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return k - SDLK_KP_1;
    return std::nullopt;
}

// One press is one cell, stepped and said at once: the frame loop's walking repeats would run the
// cursor on while the key is down, and the hero's facing stays as it was for when the map closes.
void map_mode_arrows(SDL_Keycode k, MoveState& move) {
    for (const ArrowKey& a : ARROW_KEYS) {
        if (a.key != k) continue;
        move.axis.clear();
        player.moving = true;
        player.update(a.axis, a.rate);
        player.moving = false;
    }
}

void walking_arrows(SDL_Keycode k, bool shift_held, MoveState& move) {
    if (k == SDLK_DOWN && shift_held) {
        turn_hero(4);
        move.axis.clear();
        player.moving = false;
    } else if (k == SDLK_UP || k == SDLK_DOWN) {
        // A press in the other direction starts its own count.
        if (move.axis != "walk" || move.rate != walk_rate(k)) move.steps_owed = 0;
        ++move.steps_owed;
        move.axis = "walk";
        move.rate = walk_rate(k);
        player.moving = true;
    } else if ((k == SDLK_LEFT || k == SDLK_RIGHT) && !shift_held && !TARGET) {
        turn_hero(k == SDLK_LEFT ? -1 : 1);
        move.turn_next = game_clock::wall_time() + TURN_FIRST_REPEAT;
        move.turning = k;
    }
}

// The keys the game answers in a line or a few and nothing else (where the hero stands, the
// beacon, the place, the time, health, the map opened or closed). A player asks the next thing
// while an answer is still being said, as a screen reader lets them: the key that cuts the answer
// is then acted on, as a readout's is, instead of going with the line.
bool answers_aloud(SDL_Keycode k) {
    return k == SDLK_b || k == SDLK_c || k == SDLK_r || k == SDLK_t || k == SDLK_h || k == SDLK_m;
}

void party_page_or_alone() {
    if (player.party.empty())
        error("You have no one traveling with you.");
    else
        party_status_menu(1);
}

}  // namespace

void key_table(const events::Event& event, MoveState& move) {
    // A modifier counts when it is held as the key is handled, or was held as the key went down:
    // a slow frame reads a whole Shift+Down, the Shift's let-go too, before it handles the Down.
    const events::KeyState pressed = events::key_state();
    if (free_look_key(event)) return;
    const bool alt_held = pressed[SDLK_LALT] || pressed[SDLK_RALT] || (event.mod & KMOD_ALT);
    const bool shift_held = pressed[SDLK_LSHIFT] || pressed[SDLK_RSHIFT] || (event.mod & KMOD_SHIFT);
    const SDL_Keycode k = event.key;
    std::optional<ReadoutScope> answer;
    if (answers_aloud(k)) answer.emplace();

    if (player.in_map)
        map_mode_arrows(k, move);
    else
        walking_arrows(k, shift_held, move);

    if (k == SDLK_ESCAPE) player.in_map ? view_map() : pause_game();
    if (k == SDLK_F4 && alt_held) game_exit(0);
    if (k == SDLK_TAB) player.in_map ? player.mark_map() : error(std::nullopt);
    if (k == SDLK_F8 && window::devmode) save_all();
    if (k == SDLK_F1) get_help(1);
    if (k == SDLK_F2) options(1);
    if (k == SDLK_F4 && !alt_held) party_status_menu(0);
    if (k == SDLK_F3) tts_review();
    if (k == SDLK_F5) shift_held ? setup.set_tts_volume(1) : setup.set_music_volume(1);
    if (k == SDLK_F6) shift_held ? setup.set_tts_volume(2) : setup.set_music_volume(2);
    if (k == SDLK_F7) setup.toggle_voice();
    if (k == SDLK_F9) cheat_menu();
    if (k == SDLK_F10) open_page("changes", 1);
    if (k == SDLK_RETURN || k == SDLK_KP_ENTER) map_enter();
    if (k == SDLK_SPACE) do_search();
    if (k == SDLK_p) bag.items_menu();
    if (k == SDLK_c) {
        if (!beacon.active)
            fasttalk(std::to_string(player.coords[0]) + ", " + std::to_string(player.coords[1]));
        else
            beacon.beacon_distance();
    }
    if (k == SDLK_a || k == SDLK_k) party_page_or_alone();
    if (k == SDLK_h) player.quick_show("status");
    if (k == SDLK_j) player.journal_menu();
    if (k == SDLK_w) player.wearing_menu();
    if (k == SDLK_e) bag.eq_menu();
    if (k == SDLK_r) {
        talk("Location: " + player.location->name());
        // The part of the map the steps announced, so a place a line sends the hero to is heard
        // once reached, however long ago its "Entering" was said. A key that cut the answer asked
        // for something else: the rest goes unsaid.
        std::optional<std::string> part = player.location->in_region();
        if (part && !answer->cut()) talk(*part);
        std::optional<std::string> ground = player.get_terrain();
        if (ground && !answer->cut()) talk(*ground);
    }
    if (k == SDLK_g) player.quick_show("gold");
    if (k == SDLK_i && !player.in_map) bag.inv_menu();
    if (k == SDLK_m) {
        view_map();
        events::clear();
    }
    if (k == SDLK_b) {
        if (player.in_map)
            error(std::nullopt);
        else if (map_check(player.location->name()) == 1)
            beacon.beacon_menu();
        else
            error("The beacon needs a map of this area, and you have none.");
    }
    if (k == SDLK_x) {
        player.text_map();
        idle_look_heard();
    }
    if (k == SDLK_s) spell_menu();
    if (k == SDLK_t) talk("It is " + workout_tod() + " " + player.show_time());
    if (k == SDLK_l && builder_door_open) {
        open_builder();
        clear_terrain_cache();
    }
    if (std::optional<int> slot = quick_slot(k)) bag.quick_use(*slot);
}

}  // namespace gravindor
