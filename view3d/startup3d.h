// How the game starts its 3D view: the window module's 3D slot (open the window, make the overlay
// the game window, put the read, wait and present hooks in place, build the renderer) and the
// game's receivers of the 3D side (the renderer's attach, the window's size and full-screen
// controls, the 3D view's answers to the map screen). The start-up installs it before the window
// module loads. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "base/hook_slots.h"
#include "sensing/sensing.h"

namespace gravindor {
struct GameContext;
}

namespace view3d {

class Engine;

// Fills the slots; a second call does nothing until reset().
void install_into_game();

// The 3D view as a fresh process has it, in one call: the view shut down (its window, engine,
// overlay and wrappers, view3d::shut_down) and the installing, which lasts the process, forgotten
// with the plain renderer back in `make_renderer`, so a later install_into_game() fills the slots
// again and a later start opens a view of its own.
void reset();

// Hands the game's context to the open view's renderer; nothing without one.
void attach_game(gravindor::GameContext& g);

// A new game, a restore and a return to the title, with the view up: the renderer lets go of what
// it holds of the last game (the drawn things and people, which point at the last world's things,
// the party's followers, the maps' built scenes with the one on show, the rooms already told), so
// the new game's first frame builds and enters its map as a fresh start's does. Nothing without a
// renderer.
void new_game();

// The builder changed the map: the open view's renderer throws away its built scene, and the next
// frame builds it again from the edited data. Nothing without a renderer; it cannot fail (a lookup,
// the scene's nodes let go of).
void forget_map(const gravindor::grid_map& loc) noexcept;

// The 3D view's answers to sensing and the map screen, over the open engine's renderer; with no
// engine they answer as the game does with no 3D view. install_into_game() hands one down.
class GameView : public gravindor::sensing_hooks::View3d {
  public:
    bool has_renderer() override;
    bool active() override;
    bool announce_turns() override;
    bool free_on() override;
    bool tilted() override;
    bool free_look_start() override;
    void free_look_stop() override;
    std::string free_look_describe() override;
    void free_look_reset() override;
    std::optional<gravindor::Thing> free_hit() override;
    void clear_overlay() override;
    void prewarm(gravindor::grid_map* loc) override;
};

// Builds the renderer over the engine (it registers itself there). Replaceable, so a test can
// make the renderer fail after the window has opened.
extern gravindor::hook_slots::Hook<void(Engine&)> make_renderer;

// The window module's 3D slot: true when the 3D view opened with its renderer. A failure after
// the window opened closes the window again with one line in the errors log, and the caller goes
// on in the flat window. Without a display of its own (the headless screen of the tests) it
// answers false at once.
bool start_3d(int w, int h, const std::string& title, bool offscreen);

}  // namespace view3d
