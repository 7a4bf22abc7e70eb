#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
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

Axis::Axis(std::string_view name) : kind_(nothing) {
    for (const Kind k : {walk, strafe, cursor_x, cursor_y})
        if (name == Axis(k).name()) kind_ = k;
}

const char* Axis::name() const {
    switch (kind_) {
        case nothing:
            return "";
        case walk:
            return "walk";
        case strafe:
            return "strafe";
        case cursor_x:
            return "x";
        case cursor_y:
            return "y";
    }
    return "";
}

std::string slow_frame_line(const std::string& when, const std::string& place, const FrameMarks& f,
                            const std::array<double, 3>& draw_times) {
    // A phase that only waited for speech comes out a hair below zero once its wait is taken off.
    auto ms = [&](FramePhase from, FramePhase to) {
        return std::max(0.0, (f[static_cast<std::size_t>(to)] - f[static_cast<std::size_t>(from)]) * 1000);
    };
    char part[128];
    std::snprintf(part, sizeof part, "[%s] SLOW FRAME %.0f ms (%s): ", when.c_str(),
                  ms(FramePhase::start, FramePhase::drawn), place.c_str());
    std::string out = part;
    FramePhase from = FramePhase::start;
    for (const FramePhaseWords& phase : FRAME_PHASES) {
        std::snprintf(part, sizeof part, "%s%s %.0f", from == FramePhase::start ? "" : ", ", phase.words,
                      ms(from, phase.ends));
        out += part;
        from = phase.ends;
    }
    std::snprintf(part, sizeof part, " (terrain %.0f, objects %.0f, screen flip %.0f)", draw_times[0],
                  draw_times[1], draw_times[2]);
    return out + part;
}

void key_up(const events::Event& event, MoveState& move) {
    const SDL_Keycode k = event.key;
    if (!player.in_map && (k == SDLK_UP || k == SDLK_DOWN)) {
        const events::KeyState held_now = events::key_state();
        // The press's step is still to come: walk_step ends the walk once it is taken.
        if (move.steps_owed > 0 && move.axis == Axis::walk && move.rate == walk_rate(k)) return;
        player.moving = false;
        for (const SDL_Keycode other : {SDLK_UP, SDLK_DOWN}) {
            if (other == k || !held_now[other]) continue;
            move.axis = Axis::walk;
            move.rate = walk_rate(other);
            player.moving = true;
            break;
        }
        return;
    }
    // In map mode a press steps the cursor by itself (see key_table); a let-go starts nothing.
}

namespace {

// A walk whose key is no longer held, its let-go read elsewhere (a menu, a scene or a wait read it
// while the hero walked) or its press's step just taken, ends as the let-go would end it.
void end_walk_let_go(MoveState& move) {
    const SDL_Keycode walking = move.rate == walk_rate(SDLK_UP) ? SDLK_UP : SDLK_DOWN;
    if (!events::key_state()[walking]) key_up(events::Event::key_up(walking), move);
}

// A key's menus that Escape closed back onto the map say so, or the next arrow would walk a
// player who thinks a menu is still open.
void map_key(const events::Event& event, MoveState& move) {
    const int closed = list_menus_closed();
    key_table(event, move);
    if (list_menus_closed() != closed && last_list_menu_left_by_escape()) fasttalk("Menu closed.");
}

// A key pressed while steps pressed before it are still to be walked waits for them, so keys are
// answered in the order pressed: a C, an X or a turn pressed behind two Ups is answered from where
// the two steps end. Another press of the key being walked adds its step to the count at once.
bool waits_for_steps(const events::Event& event, const MoveState& move) {
    if (event.type != events::Type::key_down || move.steps_owed == 0 || move.axis != Axis::walk || player.in_map)
        return false;
    const events::KeyState held = events::key_state();
    const bool shift_held = held[SDLK_LSHIFT] || held[SDLK_RSHIFT] || (event.mod & KMOD_SHIFT);
    const bool walks_on = walk_rate(event.key) == move.rate && !(shift_held && event.key == SDLK_DOWN);
    return !walks_on;
}

// The keys read so far, in the order pressed, up to the first that waits for steps still owed.
// A key-down acts alone: what was pressed after it goes back to be read again, so that a menu or a
// readout it opens reads those keys as its own, as it would have had they come a moment later.
void answer_keys_in_order(std::deque<events::Event>& keys, MoveState& move) {
    while (!keys.empty() && !waits_for_steps(keys.front(), move)) {
        const events::Event e = std::move(keys.front());
        keys.pop_front();
        if (e.type == events::Type::key_down) {
            for (events::Event& later : keys) events::hand_back(std::move(later));
            keys.clear();
        }
        window_shell(e);
        if (e.type == events::Type::key_up)
            key_up(e, move);
        else
            map_key(e, move);
    }
}

}  // namespace

void movement_from_keys(const events::KeyState& held_at_frame_start, MoveState& move) {
    const events::KeyState& held = held_at_frame_start;
    const bool free = sensing_hooks::view3d().free_on();
    target_tick();
    if (free) {
        move.axis.clear();
        move.steps_owed = 0;
        player.moving = false;
    }
    const bool locked = TARGET.has_value() && !player.in_map;
    const bool shift_held = held[SDLK_LSHIFT] || held[SDLK_RSHIFT];
    const bool left = held[SDLK_LEFT];
    const bool one_side = left != held[SDLK_RIGHT];
    const bool strafe = !player.in_map && (shift_held || locked) && one_side && !player.in_menu &&
                        !player.in_cutscene && !free;
    if (strafe) {
        move.axis = Axis::strafe;
        move.rate = left ? -1 : 1;
        player.moving = true;
    } else if (move.axis == Axis::strafe) {
        move.axis.clear();
        player.moving = false;
        if (held[SDLK_UP] != held[SDLK_DOWN]) {
            move.axis = Axis::walk;
            move.rate = walk_rate(held[SDLK_UP] ? SDLK_UP : SDLK_DOWN);
            player.moving = true;
        }
    }
    // A let-go that a menu, a scene or a wait read while the hero walked never came to key_up, and
    // the walk would go on with nothing held: the keys held now decide.
    if (!player.in_map && move.axis == Axis::walk && player.moving && move.steps_owed == 0)
        end_walk_let_go(move);
    const SDL_Keycode side = left ? SDLK_LEFT : SDLK_RIGHT;
    if (move.turning != 0 && !held[move.turning]) move.turning = 0;
    const double wall = game_clock::wall_time();
    if (!player.in_map && !shift_held && !locked && !free && one_side && move.turning == side &&
        wall >= move.turn_next && !player.in_menu) {
        turn_hero(left ? -1 : 1);
        move.turn_next = wall + TURN_REPEAT;
    }
}

void walk_step(MoveState& move) {
    if (player.in_map && move.axis == Axis::walk) move.axis.clear();
    // A walk stopped by something else (a bump, a scene, map mode) owes nothing any more.
    if (!player.moving || move.axis != Axis::walk) move.steps_owed = 0;
    // The step is taken (or refused with its bump) when the pace of the one before has passed;
    // then the press is paid.
    const bool step_due = game_clock::wall_time() >= player._previous_update;
    const grid_map* const was_on = player.location;
    const auto was_at = player.coords;
    player.update(move.axis.name(), move.rate);
    // A step that carried the hero off (an exit walked into or met ahead, a trigger's teleport) has
    // arrived: the presses still owed, and those made within its pace, were for the way there, not
    // for the place he came out on. A key still held walks on.
    const bool carried = player.location != was_on || std::abs(player.coords[0] - was_at[0]) > 1 ||
                         std::abs(player.coords[1] - was_at[1]) > 1;
    if (carried) move.carried_until = player._previous_update;
    if (carried && move.steps_owed > 0) {
        move.steps_owed = 0;
        if (!player.in_map && move.axis == Axis::walk) end_walk_let_go(move);
        return;
    }
    if (move.steps_owed == 0 || !step_due) return;
    --move.steps_owed;
    if (move.steps_owed > 0 || player.in_map || move.axis != Axis::walk) return;
    end_walk_let_go(move);
}

void map_screen_loop() {
    using enum FramePhase;
    player.in_menu = false;
    window::do_wait(PUMP_WAIT_MS);
    game_clock::FrameClock display_clock;
    // A restore or a game over may have changed the map number.
    player.location = &world_list.at(static_cast<std::size_t>(player.map));
    events::clear();
    prewarm_screen();
    talk(player.location->name());
    background_music(map_music(player.location), -1);
    MoveState move;
    // Keys read behind steps still owed, waiting their turn.
    std::deque<events::Event> keys_waiting;
    game_clock::FrameClock health_clock;
    double ms_since_health_check = 0;
    chatter_timer chatter;
    chatter.start(game_clock::now() * 1000);

    for (;;) {
        // The phase marks of the frame, without the time spent waiting for speech (a readout, a
        // spoken line): a player listening is no frame's cost.
        FrameMarks f{};
        FrameMarks waited{};
        auto mark = [&](FramePhase phase) {
            const auto i = static_cast<std::size_t>(phase);
            waited[i] = events::spoken_wait_total();
            f[i] = game_clock::now() - (waited[i] - waited[0]);
        };
        mark(start);
        do_cheat();
        tell_season_on_arrival();
        do_main_sounds();
        mutterings();
        clock_ticks();
        fixture_sounds();
        npc_greetings();
        idle_look([] { player.text_map(true); }, greeting_busy);
        mark(ambient_done);
        wander_npcs();
        mark(wandered);

        // The first frame after a long stay elsewhere checks at once.
        ms_since_health_check += health_clock.tick();
        if (ms_since_health_check > HEALTH_CHECK_MS) {
            if (player.hp[0] <= LOW_HEALTH_HP) sounds::sound_play(sounds::low_health, 1, 1);
            ms_since_health_check = 0;
        }
        chatter.tick(game_clock::now() * 1000);

        for (events::Event& e : events::get()) {
            if (e.type == events::Type::key_up || e.type == events::Type::key_down)
                keys_waiting.push_back(std::move(e));
            else
                window_shell(e);
        }
        answer_keys_in_order(keys_waiting, move);
        movement_from_keys(events::key_state(), move);
        mark(keys_read);

        walk_step(move);
        mark(stepped);

        window::do_wait(PUMP_WAIT_MS);
        beacon.do_sound(0);
        border_soundscape();
        mark(border_sounded);
        SDL_Surface* window = screen::game_window();
        render_landscape(window, window ? window->w : 0, window ? window->h : 0);
        mark(drawn);

        // A frame that ran a menu, a battle or a scene inside its events or its step is no slow frame.
        const auto at = [&](FramePhase phase) { return f[static_cast<std::size_t>(phase)]; };
        const double wall = game_clock::wall_time();
        if (at(drawn) - at(start) > SLOW_FRAME && at(keys_read) - at(wandered) < RAN_SOMETHING_ELSE &&
            at(stepped) - at(keys_read) < RAN_SOMETHING_ELSE &&
            wall - _slow_frame_log > SLOW_FRAME_REPORT_GAP) {
            _slow_frame_log = wall;
            errlog::line(slow_frame_line(local_time_text(wall), place_name(player.location), f, _draw_times));
        }
        display_clock.tick(FRAMES_PER_SECOND);
    }
}

}  // namespace gravindor
