#include "core/menus.h"

#include <algorithm>

#include "audio/mixer.h"
#include "audio/zound.h"
#include "core/browser.h"
#include "core/game_state.h"
#include "core/hook_slots.h"
#include "core/maps.h"
#include "core/world_lists.h"
#include "core/world_objects.h"
#include "tables/stuff.h"
#include "window/myloader.h"
#include "window/screen.h"

namespace gravindor {

Window3dControls window_3d;

namespace menu_hooks {
int game_started = 0;
// The default ignores its argument and leaves by exception, so code after a call to it does not
// run.
hookcheck::Hook<void(int x)> game_exit = [](int) { throw myloader::ProgramExit{0}; };
// The inner slot is looked up at each call, so music installed there later is used; while it is
// empty the request is dropped.
hookcheck::Hook<void(const std::optional<std::string>& track, int loop)> background_music =
    [](const std::optional<std::string>& track, int loop) {
        if (hooks::background_music) hooks::background_music(track, loop);
    };
hookcheck::Hook<void()> setup_char = [] { save_game(); };
hookcheck::Hook<void()> apply_unlock_flags = hookcheck::unset<void()>("menu_hooks::apply_unlock_flags");
hookcheck::Hook<void()> sync_npc_presence = hookcheck::unset<void()>("menu_hooks::sync_npc_presence");
// The remainder keeps the hour inside a 24-entry day: hour 6 reads entry 6, and hour 24 reads
// entry 0.
hookcheck::Hook<std::string()> workout_tod = [] {
    return std::string(stuff::tod_list[static_cast<std::size_t>(player.time[0]) % 24].part);
};
hookcheck::Hook<void()> inv_menu = hookcheck::unset<void()>("menu_hooks::inv_menu");
hookcheck::Hook<void(int first)> party_status_menu =
    hookcheck::unset<void(int first)>("menu_hooks::party_status_menu");
hookcheck::Hook<void()> quest_menu = hookcheck::unset<void()>("menu_hooks::quest_menu");
hookcheck::Hook<void(bool automatic)> text_map =
    hookcheck::unset<void(bool automatic)>("menu_hooks::text_map");
hookcheck::Hook<bool(const std::string& url)> open_url = [](const std::string& url) {
    return browser::open(url, true);
};
mbs_update::Updater* updates = nullptr;
const hookcheck::Register menu_slots = GRAVINDOR_HOOK_SLOTS(
    "menu_hooks::", updates, game_exit, background_music, setup_char, apply_unlock_flags, sync_npc_presence,
    workout_tod, inv_menu, party_status_menu, quest_menu, text_map, open_url);
}  // namespace menu_hooks

// During a battle only the menu flag and the music change; the early return leaves location, NPC
// presence and volume alone. An empty battle track counts as none and gives battle_music1.
void return_to_main() {
    player.in_menu = false;
    if (in_combat()) {
        const bool own = player.battle_track && !player.battle_track->empty();
        menu_hooks::background_music(own ? *player.battle_track : zound::battle_music1, -1);
        return;
    }
    // The location pointer is worked out again from the map number. A number outside world_list
    // keeps the old pointer, which may be null, hence the test below.
    if (player.map >= 0 && static_cast<std::size_t>(player.map) < world_list.size())
        player.location = &world_list[player.map];
    menu_hooks::sync_npc_presence();
    if (player.location) {
        const Json* track = player.location->find("bg_music");
        if (track && track->is_string()) menu_hooks::background_music(track->get<std::string>(), -1);
    }
    mixer::music::set_volume(setup.music_volume);
}

void install_menu_hooks() {
    hooks::holdup = holdup;
    hooks::set_quick_item = set_quick_item;
}

void handle_quit(const events::Event& event) {
    if (event.type == events::Type::quit) menu_hooks::game_exit(0);
}

// Resizes read during full screen are ignored, so they cannot overwrite the remembered windowed
// size.
void handle_resize(const events::Event& event) {
    if (myloader::use_3d) return;
    if (event.type != events::Type::window_resized || myloader::fullscreen_active) return;
    const auto [min_w, min_h] = myloader::game_window_size;
    const auto [desktop_w, desktop_h] = screen::desktop_size();
    // The minimum is applied last and wins if the desktop is smaller. With a minimum of 640 and a
    // desktop of 1920, a width of 300 becomes 640 and 2500 becomes 1920.
    const int w = std::max(std::min(event.w, desktop_w), min_w);
    const int h = std::max(std::min(event.h, desktop_h), min_h);
    myloader::windowed_size = {w, h};
    screen::set_mode(w, h, screen::Mode::resizable);
}

void handle_fullscreen_toggle(const events::Event& event) {
    if (event.type != events::Type::key_down || event.key != SDLK_F11) return;
    if (myloader::use_3d) {
        myloader::fullscreen_active = !myloader::fullscreen_active;
        if (window_3d.set_fullscreen) window_3d.set_fullscreen(myloader::fullscreen_active);
        return;
    }
    if (myloader::fullscreen_active) {
        screen::set_mode(myloader::windowed_size.first, myloader::windowed_size.second,
                         screen::Mode::resizable);
        myloader::fullscreen_active = false;
        return;
    }
    // The size has to be taken before the mode changes, or leaving full screen would restore the
    // desktop's size. Without a window the last remembered size stays.
    if (SDL_Surface* win = screen::game_window()) myloader::windowed_size = {win->w, win->h};
    const auto [desktop_w, desktop_h] = screen::desktop_size();
    screen::set_mode(desktop_w, desktop_h, screen::Mode::borderless);
    myloader::fullscreen_active = true;
}

// Each handler tests the event type itself, so at most one of the three acts on an event.
void handle_window_event(const events::Event& event) {
    handle_quit(event);
    handle_resize(event);
    handle_fullscreen_toggle(event);
}

void handle_menu_function_key(const events::Event& event) {
    if (event.type != events::Type::key_down) return;
    switch (event.key) {
        // Only a game_started of exactly 1 passes 1 to the exit hook; other values pass 0.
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
