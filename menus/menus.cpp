/*
 * Steers play back out of the menus and gives each input loop its shared handling of window events
 * and function keys. Leaving a menu goes through return_to_main, which picks the music from the
 * state of play: the fight's track in combat, otherwise the place's. Window events pass through
 * quit, resize and full-screen steps that share window::fullscreen_active and
 * window::windowed_size, so that F11 can bring back the last windowed size. Quitting and music go
 * through replaceable slots, and the install functions put the prompts into the slots the world
 * calls.
 */
#include "menus/menus.h"

#include <algorithm>

#include "audio/mixer.h"
#include "audio/sounds.h"
#include "base/browser.h"
#include "core/game_state.h"
#include "story/presence.h"
#include "base/hook_slots.h"
#include "world/maps.h"
#include "world/world_lists.h"
#include "world/world_objects.h"
#include "window/window.h"
#include "window/screen.h"

namespace gravindor {

Window3dControls window_3d;
const hook_slots::Register window_3d_slots =
    GRAVINDOR_HOOK_SLOTS("gravindor::", window_3d.set_fullscreen, window_3d.set_size);

namespace menu_hooks {
int game_started = 0;
const state_record::Register game_started_state =
    GRAVINDOR_STATE("gravindor::menu_hooks::", Lasts::process, Stage::slots, reset_title, game_started);
// The default leaves by exception, so nothing after the call runs and the destructors of open
// menus unwind.
hook_slots::Hook<void(int x)> game_exit = [](int) { throw window::ProgramExit{0}; };
hook_slots::Hook<void(const std::optional<std::string>& track, int loop)> background_music =
    [](const std::optional<std::string>& track, int loop) {
        if (hooks::background_music) hooks::background_music(track, loop);
    };
// The desktop's browser and the network are devices: the menus' tests put recorders in their place,
// which answer at once and on the test's own clock, as no real opener or probe can.
hook_slots::Hook<bool(const std::string& url)> open_url = [](const std::string& url) {
    return browser::open(url, true);
};
// Filled by the start-up (game/), but a plain pointer keeps no place: the floors check keeps it by name.
update_check::Updater* updates = nullptr;
const hook_slots::Register menu_slots = GRAVINDOR_HOOK_SLOTS(
    "menu_hooks::", updates, game_exit, background_music, open_url);
}  // namespace menu_hooks

// Clears in_menu even when another menu is still open beneath; run_menu sets it again after Escape
// for that outer menu. In combat it stops after the music, leaving location and volume as they
// were.
void return_to_main() {
    player.in_menu = false;
    if (in_combat()) {
        const bool own = player.battle_track && !player.battle_track->empty();
        menu_hooks::background_music(own ? *player.battle_track : sounds::battle_music1, -1);
        return;
    }
    // A map number outside world_list keeps the old location: with 3 places, 0 to 2 are taken,
    // while -1 and 3 change nothing.
    if (player.map >= 0 && static_cast<std::size_t>(player.map) < world_list.size())
        player.location = &world_list[player.map];
    sync_npc_presence();
    if (player.location) {
        const Json* track = player.location->find("bg_music");
        // A place whose bg_music is absent or not a string starts no track, so the music is left
        // as it is.
        if (track && track->is_string()) menu_hooks::background_music(track->get<std::string>(), -1);
    }
    mixer::music::set_volume(setup.music_volume);
}

void install_menu_prompts() {
    hooks::scroll_menu = scroll_menu;
    hooks::error = error;
    hooks::text_box = text_box;
    hooks::ask_y_or_n = ask_y_or_n;
    hooks::return_to_main = return_to_main;
}

void install_menu_hooks() {
    hooks::holdup = holdup;
    hooks::set_quick_item = set_quick_item;
    install_menu_prompts();
}

void handle_quit(const events::Event& event) {
    if (event.type == events::Type::quit) menu_hooks::game_exit(0);
}

void handle_resize(const events::Event& event) {
    if (window::use_3d) return;
    // Resizes during full screen are ignored, or windowed_size would lose the size F11 goes back
    // to.
    if (event.type != events::Type::window_resized || window::fullscreen_active) return;
    const auto [min_w, min_h] = window::game_window_size;
    const auto [desktop_w, desktop_h] = screen::desktop_size();
    // The minimum is applied last, so it wins over a smaller desktop. With a minimum of 800 and a
    // desktop of 1920, 500 becomes 800 and 2500 becomes 1920; on a desktop of 640 the result is
    // still 800.
    const int w = std::max(std::min(event.w, desktop_w), min_w);
    const int h = std::max(std::min(event.h, desktop_h), min_h);
    window::windowed_size = {w, h};
    screen::set_mode(w, h, screen::Mode::resizable);
}

void handle_fullscreen_toggle(const events::Event& event) {
    if (event.type != events::Type::key_down || event.key != SDLK_F11) return;
    if (window::use_3d) {
        // The flag flips even while no 3D hook is installed.
        window::fullscreen_active = !window::fullscreen_active;
        if (window_3d.set_fullscreen) window_3d.set_fullscreen(window::fullscreen_active);
        return;
    }
    if (window::fullscreen_active) {
        screen::set_mode(window::windowed_size.first, window::windowed_size.second,
                         screen::Mode::resizable);
        window::fullscreen_active = false;
        return;
    }
    // Must be read before set_mode below, which would leave the desktop's size here; without a
    // window the earlier size stands.
    if (SDL_Surface* win = screen::game_window()) window::windowed_size = {win->w, win->h};
    const auto [desktop_w, desktop_h] = screen::desktop_size();
    screen::set_mode(desktop_w, desktop_h, screen::Mode::borderless);
    window::fullscreen_active = true;
}

void handle_window_event(const events::Event& event) {
    handle_quit(event);
    handle_resize(event);
    handle_fullscreen_toggle(event);
}

void handle_menu_function_key(const events::Event& event) {
    if (event.type != events::Type::key_down) return;
    switch (event.key) {
        // A game_exit that returns, as when the player declines, lets the calling menu carry on.
        case SDLK_F4: menu_hooks::game_exit(menu_hooks::game_started == 1 ? 1 : 0); break;
        case SDLK_F5: setup.set_music_volume(1); break;
        case SDLK_F6: setup.set_music_volume(2); break;
        case SDLK_F7: setup.set_tts_volume(1); break;
        case SDLK_F8: setup.set_tts_volume(2); break;
        case SDLK_F9: setup.toggle_voice(); break;
        default: break;
    }
}

}  // namespace gravindor
