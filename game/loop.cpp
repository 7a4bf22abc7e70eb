#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <set>
#include <tuple>

#include "audio/sounds.h"
#include "base/errlog.h"
#include "base/game_clock.h"
#include "base/state_record.h"
#include "combat/cheats.h"
#include "core/speaking.h"
#include "game/game.h"
#include "game/idle_look.h"
#include "holiday/holiday.h"
#include "menus/closing.h"
#include "npcs/greetings.h"
#include "party/party.h"
#include "sensing/sensing.h"
#include "window/screen.h"
#include "window/window.h"
#include "world/maps.h"
#include "world/world_objects.h"
#include "world_sound/world_sound.h"

namespace gravindor {

namespace {

std::string local_time_text(double wall) {
    std::time_t t = static_cast<std::time_t>(wall);
    std::tm parts{};
    localtime_r(&t, &parts);
    char out[32];
    std::strftime(out, sizeof out, "%Y-%m-%d %H:%M:%S", &parts);
    return out;
}

std::string place_name(const grid_map* loc) {
    const Json* name = loc ? loc->find("name") : nullptr;
    return name && name->is_string() ? name->get<std::string>() : "?";
}

// The maps whose season the flat window has told this game, each with the season and the count of
// the season's refreshes it was told under: a new season, or the cheat, tells a map again.
std::set<std::tuple<const grid_map*, std::string, std::int64_t>> season_told;
const state_record::Register season_told_state = GRAVINDOR_STATE(
    "gravindor::(anonymous namespace)::", Lasts::game, Stage::people, [] { season_told.clear(); }, season_told);

// In the flat window, first arriving in a map in season tells what the season put there, after the
// place's own name, as the 3D view tells it after its room line.
void tell_season_on_arrival() {
    if (window::use_3d || !player.location || player.in_map) return;
    const holiday::Mode season = holiday::mode();
    if (!season) return;
    if (!season_told.emplace(player.location, *season, holiday::version).second) return;
    std::string line;
    try {
        if (player.location->info) line = holiday::entry_line(*player.location->info);
    } catch (const std::exception& e) {
        errlog::log("holiday", "arrival line: " + std::string(e.what()));
    }
    if (!line.empty()) fasttalk(line);
}

}  // namespace

std::string slow_frame_line(const std::string& when, const std::string& place, const std::array<double, 7>& f,
                            const std::array<double, 3>& draw_times) {
    // A phase that only waited for speech comes out a hair below zero once its wait is taken off.
    auto ms = [&](int from, int to) { return std::max(0.0, (f[to] - f[from]) * 1000); };
    char out[512];
    std::snprintf(
        out, sizeof out,
        "[%s] SLOW FRAME %.0f ms (%s): item sounds %.0f, wandering %.0f, events %.0f, step/update %.0f, "
        "border sounds %.0f, drawing %.0f (terrain %.0f, objects %.0f, screen flip %.0f)",
        when.c_str(), ms(0, 6), place.c_str(), ms(0, 1), ms(1, 2), ms(2, 3), ms(3, 4), ms(4, 5), ms(5, 6),
        draw_times[0], draw_times[1], draw_times[2]);
    return out;
}

void key_up(const events::Event& event, MoveState& move) {
    const SDL_Keycode k = event.key;
    if (!player.in_map && (k == SDLK_UP || k == SDLK_DOWN)) {
        const events::KeyState held_now = events::key_state();
        // The press's step is still to come: walk_step ends the walk once it is taken.
        if (move.steps_owed > 0 && move.axis == "walk" && move.rate == walk_rate(k)) return;
        player.moving = false;
        for (const SDL_Keycode other : {SDLK_UP, SDLK_DOWN}) {
            if (other == k || !held_now[other]) continue;
            move.axis = "walk";
            move.rate = walk_rate(other);
            player.moving = true;
            break;
        }
        return;
    }
    // In map mode a press steps the cursor by itself (see key_table); a let-go starts nothing.
}

namespace {

// A key's menus that Escape closed back onto the map say so, or the next arrow would walk a
// player who thinks a menu is still open.
void map_key(const events::Event& event, MoveState& move) {
    const int closed = list_menus_closed();
    key_table(event, move);
    if (list_menus_closed() != closed && last_list_menu_left_by_escape()) fasttalk("Menu closed.");
}

}  // namespace

void movement_from_keys(const events::KeyState& pressed2, MoveState& move) {
    const bool free = sensing_hooks::view3d().free_on();
    target_tick();
    if (free) {
        move.axis.clear();
        move.steps_owed = 0;
        player.moving = false;
    }
    const bool locked = TARGET.has_value() && !player.in_map;
    const bool shift2 = pressed2[SDLK_LSHIFT] || pressed2[SDLK_RSHIFT];
    const bool left = pressed2[SDLK_LEFT];
    const bool one_side = left != pressed2[SDLK_RIGHT];
    const bool strafe =
        !player.in_map && (shift2 || locked) && one_side && !player.in_menu && !player.in_cutscene && !free;
    if (strafe) {
        move.axis = "strafe";
        move.rate = left ? -1 : 1;
        player.moving = true;
    } else if (move.axis == "strafe") {
        move.axis.clear();
        player.moving = false;
        if (pressed2[SDLK_UP] != pressed2[SDLK_DOWN]) {
            move.axis = "walk";
            move.rate = walk_rate(pressed2[SDLK_UP] ? SDLK_UP : SDLK_DOWN);
            player.moving = true;
        }
    }
    // A let-go that a menu, a scene or a wait read while the hero walked never came to key_up, and
    // the walk would go on with nothing held: the keys held now decide.
    if (!player.in_map && move.axis == "walk" && player.moving && move.steps_owed == 0) {
        const SDL_Keycode walking = move.rate == walk_rate(SDLK_UP) ? SDLK_UP : SDLK_DOWN;
        if (!events::key_state()[walking]) key_up(events::Event::key_up(walking), move);
    }
    const SDL_Keycode side = left ? SDLK_LEFT : SDLK_RIGHT;
    if (move.turning != 0 && !pressed2[move.turning]) move.turning = 0;
    const double wall = game_clock::wall_time();
    if (!player.in_map && !shift2 && !locked && !free && one_side && move.turning == side &&
        wall >= move.turn_next && !player.in_menu) {
        turn_hero(left ? -1 : 1);
        move.turn_next = wall + TURN_REPEAT;
    }
}

void walk_step(MoveState& move) {
    if (player.in_map && move.axis == "walk") move.axis.clear();
    // A walk stopped by something else (a bump, a scene, map mode) owes nothing any more.
    if (!player.moving || move.axis != "walk") move.steps_owed = 0;
    // The step is taken (or refused with its bump) when the pace of the one before has passed;
    // then the press is paid.
    const bool step_due = game_clock::wall_time() >= player._previous_update;
    player.update(move.axis, move.rate);
    if (move.steps_owed == 0 || !step_due) return;
    --move.steps_owed;
    if (move.steps_owed > 0 || player.in_map || move.axis != "walk") return;
    const SDL_Keycode walking = move.rate == walk_rate(SDLK_UP) ? SDLK_UP : SDLK_DOWN;
    if (!events::key_state()[walking]) key_up(events::Event::key_up(walking), move);
}

void main() {
    player.in_menu = false;
    window::do_wait(5);
    game_clock::FrameClock display_clock;
    // A restore or a game over may have changed the map number.
    player.location = &world_list.at(static_cast<std::size_t>(player.map));
    events::clear();
    prewarm_screen();
    talk(player.location->name());
    background_music(map_music(player.location), -1);
    MoveState move;
    game_clock::FrameClock health_clock;
    double elapsed_time = 0;
    chatter_timer chatter;
    chatter.start(game_clock::now() * 1000);

    for (;;) {
        // The phase marks of the frame, without the time spent waiting for speech (a readout, a
        // spoken line): a player listening is no frame's cost.
        std::array<double, 7> f{};
        std::array<double, 7> waited{};
        auto mark = [&](int i) {
            waited[i] = events::spoken_wait_total();
            f[i] = game_clock::now() - (waited[i] - waited[0]);
        };
        mark(0);
        do_cheat();
        tell_season_on_arrival();
        do_main_sounds();
        mutterings();
        clock_ticks();
        fixture_sounds();
        npc_greetings();
        idle_look([] { player.text_map(true); }, greeting_busy);
        mark(1);
        wander_npcs();
        mark(2);

        // The first frame after a long stay elsewhere checks at once.
        elapsed_time += health_clock.tick();
        if (elapsed_time > 1500) {
            if (player.hp[0] <= 3) sounds::sound_play(sounds::low_health, 1, 1);
            elapsed_time = 0;
        }
        chatter.tick(game_clock::now() * 1000);

        for (const events::Event& e : events::get()) {
            window_shell(e);
            if (e.type == events::Type::key_up)
                key_up(e, move);
            else if (e.type == events::Type::key_down)
                map_key(e, move);
        }
        movement_from_keys(events::key_state(), move);
        mark(3);

        walk_step(move);
        mark(4);

        window::do_wait(5);
        beacon.do_sound(0);
        soundscape2();
        mark(5);
        SDL_Surface* window = screen::game_window();
        render_landscape(window, window ? window->w : 0, window ? window->h : 0);
        mark(6);

        // A frame that ran a menu, a battle or a scene inside its events or its step is no slow frame.
        const double wall = game_clock::wall_time();
        if (f[6] - f[0] > SLOW_FRAME && f[3] - f[2] < 1.0 && f[4] - f[3] < 1.0 &&
            wall - _slow_frame_log > 2) {
            _slow_frame_log = wall;
            errlog::line(slow_frame_line(local_time_text(wall), place_name(player.location), f, _draw_times));
        }
        display_clock.tick(60);
    }
}

}  // namespace gravindor
