// The combat screen for sighted players: in the flat window a dark screen with a row of enemy
// portraits at the top and the hero's side at the bottom; over the 3D view a heads-up layer of
// enemy name plates and party panels. Between them lies the combat dialogue area, which the window's
// dialogue box uses during a fight. The battle loop redraws it; it reads no keys.
#pragma once

#include <SDL2/SDL.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "combat/combatant.h"
#include "base/hook_slots.h"

namespace gravindor {

// (enemy area, party area) for a window of w by h: left, top, width, height in pixels, y down.
std::pair<SDL_Rect, SDL_Rect> combat_screen_areas(int win_w, int win_h);
// The band between the two areas (20 pixels from each; over the 3D view at most 16 % of the
// height, pressed against the party panels); never less than 1 pixel tall.
SDL_Rect combat_dialogue_area(int win_w, int win_h);
// combat_dialogue_area while a battle is on, nothing otherwise; the window's combat area provider.
std::optional<SDL_Rect> combat_area(int win_w, int win_h);

// Draws the whole combat screen as the fight stands and presents it; `active` (compared by
// identity) is marked as the one whose turn it is.
void render_combat_screen(const fighter& active = {});
// The heads-up layer over the 3D combat scene.
void render_combat_hud(SDL_Surface* window, int win_w, int win_h, const fighter& active);
// Before a line of the fight is shown over the 3D scene: the heads-up layer drawn again as the
// fight stands now (hit points after the blow the line reports), the same fighter marked. Does
// nothing outside a fight, in a menu or in the flat window, whose dialogue box covers the screen.
void refresh_combat_hud();
// The one the acting combatant's blow goes at, named by its line: the 3D scene sends the striker
// at it. Nothing in the flat window.
void aim_at(const fighter& target);
// At the end of a turn over the 3D scene, and before the last enemy leaves the fight: waits while
// the act is still being shown (the doer on its way to the one it is for, its blow, and the fall of
// one it felled), so that an act whose lines are said at once, as a screen reader says them, is
// seen before the next one begins or the victory is shown. Nothing in the flat window.
void let_the_act_be_seen();
// One row of the flat screen, left to right across `area`: portraits, names and, for the hero's
// side, hit and magic points.
void _draw_combat_row(SDL_Surface* window, const std::vector<fighter>& combatants, const SDL_Rect& area,
                      const fighter& active, bool is_monster);

// What the heads-up layer needs of the 3D combat scene.
class CombatScene3D {
  public:
    virtual ~CombatScene3D() = default;
    // The combatant shown as acting, or no one. Another one than before forgets the target.
    virtual void set_act(const fighter& active) = 0;
    // The one the acting combatant's blow goes at.
    virtual void set_target(const fighter& target) = 0;
    // Seconds the act of the combatant shown as acting is still being shown, the fall of one it
    // felled included; 0 when it is over.
    virtual double act_still_showing() const = 0;
    // Where the combatant's figure stands across the window (0 left, 1 right), or nothing: for an
    // enemy, nothing when it is out of view; a member of the hero's side just past a side of the
    // view is given at that side, and the hero seen through its own eyes at the middle.
    virtual std::optional<double> screen_x(const fighter& c) = 0;
};

namespace combat_hooks {
// The 3D renderer's combat scene; null while there is no renderer (the default).
extern hook_slots::Hook<CombatScene3D*()> battle_scene;
}  // namespace combat_hooks

}  // namespace gravindor
