// Two services that make the spoken interface feel immediate: the idle look-around, which says what
// the X readout says once the hero has stood still for a while with nothing else going on (the main
// loop calls it every frame), and the prewarming of the lines the title, options and pause menus
// speak, so the neural voice has them ready (start-up calls it once).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace gravindor {

// Seconds of standing still before the readout.
inline constexpr double IDLE_LOOK_AFTER = 5.0;
// A frame that comes longer than this after the previous one means the main loop was away (a menu,
// a battle, a scene), and the standstill starts again.
inline constexpr double IDLE_LOOK_GAP = 1.5;

// `look_around` gives the readout in its automatic form (the hero's text_map without waiting for a
// key); `greeting_busy` tells whether an NPC's or ghost's greeting is still playing.
void idle_look(const std::function<void()>& look_around, const std::function<bool()>& greeting_busy = {});
// Forgets the standstill so far (where the hero stood, since when, whether the readout came): state
// of one game, so a new one waits its own five seconds.
void clear_idle_look();
// The player asked for the readout (X) where the hero stands: the idle one does not say it again
// until the hero moves or turns.
void idle_look_heard();

// Queues, for the narrator at the engine's prewarm priority, the prompts of the title and options
// menus and every entry line of the title menu (`start`), the options menu (`options_list`) and the
// pause menu, in the form the list menu and the narrator's sentence case give them. Nothing without a
// speech engine or while the screen reader is the narrator.
void prewarm_menu_lines(const std::vector<std::string>& start, const std::vector<std::string>& options_list);

}  // namespace gravindor
