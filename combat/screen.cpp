/*
 * Lays out and draws the fight, either as a full flat screen or as a layer over the 3D view. The
 * areas are worked out from the window size on each call, and the dialogue band is whatever lies
 * between them. render_combat_screen stores the active fighter in `marked`, and refresh_combat_hud
 * draws with that, so a turn must be rendered once before a refresh can mark the right fighter.
 */
#include "combat/screen.h"

#include <algorithm>
#include <cmath>

#include "core/game_state.h"
#include "base/hook_slots.h"
#include "base/state_record.h"
#include "world/world_objects.h"
#include "window/window.h"
#include "window/raster.h"
#include "window/screen.h"

namespace gravindor {

namespace combat_hooks {
hook_slots::Hook<CombatScene3D*()> battle_scene = [] { return static_cast<CombatScene3D*>(nullptr); };
const hook_slots::Register battle_scene_slots = GRAVINDOR_HOOK_SLOTS("combat_hooks::", battle_scene);
}  // namespace combat_hooks

namespace {

int trunc_of(double x) {
    return static_cast<int>(std::trunc(x));
}

// Null in the flat window, with an empty hook or when the hook has no scene, so each caller must
// test the result.
CombatScene3D* scene_3d() {
    if (!window::use_3d || !combat_hooks::battle_scene) return nullptr;
    return combat_hooks::battle_scene();
}

// Whose turn the screen last marked, so that a line said during that turn redraws it as it was.
fighter marked;
const state_record::Register marked_state = GRAVINDOR_STATE(
    "gravindor::(anonymous namespace)::", Lasts::game, Stage::hero, [] { marked = fighter{}; }, marked);

}  // namespace

std::pair<SDL_Rect, SDL_Rect> combat_screen_areas(int win_w, int win_h) {
    if (window::use_3d) return {SDL_Rect{0, 12, win_w, 44}, SDL_Rect{0, win_h - 118, win_w, 108}};
    // For a window 1000 high the enemy row runs from 20 to 370, and the party row starts at 700
    // and is 290 high, leaving 10 pixels below it.
    int party_h = trunc_of(win_h * 0.3);
    return {SDL_Rect{0, 20, win_w, trunc_of(win_h * 0.35)},
            SDL_Rect{0, win_h - party_h, win_w, party_h - 10}};
}

SDL_Rect combat_dialogue_area(int win_w, int win_h) {
    auto [enemy, party] = combat_screen_areas(win_w, win_h);
    int y0 = enemy.y + enemy.h + 20;
    int y1 = party.y - 20;
    // In a 3D window 1000 high the gap runs from 76 to 862; keeping 160 of it moves the top down
    // to 702.
    if (window::use_3d) y0 = std::max(y0, y1 - trunc_of(win_h * 0.16));
    // In a very low window the two areas meet or overlap and the difference drops to zero or
    // below, hence the floor.
    return SDL_Rect{20, y0, win_w - 40, std::max(y1 - y0, 1)};
}

std::optional<SDL_Rect> combat_area(int win_w, int win_h) {
    if (!in_combat()) return std::nullopt;
    return combat_dialogue_area(win_w, win_h);
}

void render_combat_screen(const fighter& active) {
    // Stored before the window check, so the mark is right even when nothing can be drawn.
    marked = active;
    SDL_Surface* window = screen::game_window();
    if (!window) return;
    const int w = window->w, h = window->h;
    // The 3D path leaves here, so the fill that would cover the scene and the present call below
    // belong to the flat screen.
    if (scene_3d()) return render_combat_hud(window, w, h, active);

    raster::fill(window, raster::rgb(10, 10, 20));
    std::vector<fighter> enemies = living_enemies();
    std::vector<fighter> party{fighter(player)};
    for (const fighter& f : living_party()) party.push_back(f);
    auto [enemy_area, party_area] = combat_screen_areas(w, h);
    _draw_combat_row(window, enemies, enemy_area, active, true);
    _draw_combat_row(window, party, party_area, active, false);
    screen::present();
}

void aim_at(const fighter& target) {
    if (in_combat()) {
        if (CombatScene3D* scene = scene_3d()) scene->set_target(target);
    }
}

void let_the_act_be_seen() {
    if (!in_combat()) return;
    CombatScene3D* scene = scene_3d();
    const double left = scene ? scene->act_still_showing() : 0.0;
    // The scene answers in seconds and do_wait takes milliseconds: 0.4 becomes 400.
    if (left > 0) window::do_wait(left * 1000.0);
}

void refresh_combat_hud() {
    if (!in_combat() || window::menu_mode_depth > 0 || !scene_3d()) return;
    if (SDL_Surface* window = screen::game_window()) render_combat_hud(window, window->w, window->h, marked);
}

}  // namespace gravindor
