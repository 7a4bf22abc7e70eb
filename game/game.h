// The game core: the program's start-up and the outer loop that survives a game over, the
// fatal-error hooks, the context handed to the 3D side, the map screen's main loop with its key
// table, the game's way out, the welcome sequence and the background-music switch. game/main.cpp
// calls run(); every other part reaches the music switch and the game exit through the slots that
// start-up fills (menu_hooks, hooks, npc_hooks). Main thread only, except the thread hook.
// Its files: game/startup.cpp (run, startup, outer_loop), game/fatal.cpp, game/loop.cpp (map_screen_loop,
// key_up, movement_from_keys, walk_step), game/keys.cpp (map_keys, key_table), game/shell.cpp (game_exit,
// keep_when_the_display_is_lost, window_shell), game/welcome.cpp (welcome, background_music), game/wiring.cpp (game_context, hand_over,
// install_all_hooks), game/idle_look.h (the idle look-around). What they stand on:
// the game state (core/game_state.h), its resets (core/game_reset.h), the hook slots
// (base/hook_slots.h) and the speaking functions (core/speaking.h).
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/mixer.h"
#include "core/game_context.h"
#include "core/game_state.h"
#include "menus/quit_question.h"
#include "sensing/sensing.h"
#include "tables/tables.h"
#include "window/events.h"
#include "window/window.h"
#include "world/world_lists.h"
#include "world_sound/world_sound.h"

namespace voice {
class PiperSpeech;
}
namespace update_check {
class Updater;
}

namespace gravindor {

// ---- Start-up and the outer loop

// The whole program on the main thread: the start-up, then the main loop again and again after
// every game over. Returns the exit status: 0 for the game exit or the refusal of a second copy.
// A failure that nothing catches is left to the fatal-error hook installed on the way, which ends
// the process with status 1.
int run(const window::LoadOptions& options = {});
// The hook table after the start-up's wiring (the 3D view's installing, every module's hooks),
// with neither window nor data: each slot, filled or not, and where. The start-up check runs over
// it first, naming in the errors log where each filled slot was filled.
std::string wired_hook_table();
// The start-up up to the outer loop.
void startup(const window::LoadOptions& options = {});
// Runs map_screen_loop until something other than a game over ends it.
[[noreturn]] void outer_loop();

inline const std::string GREETING_RETURNING =
    "Welcome back brave adventurer! Gravindor cries out for a hero!";
inline const std::string GREETING_NEW = "Hello, a brand new adventure awaits!";

// The one update checker, made at start-up and started only when the player allows it.
extern std::unique_ptr<update_check::Updater> updates;

// Stops the speech engine's worker and its voice processes; the program's end calls it before
// returning, so no speech thread outlives main.
void shutdown_speech();

// ---- Fatal-error hooks and the errors log

inline const std::string FATAL_NOTICE =
    "Gravindor has run into a problem and needs to close. Details have been saved to the errors log.";
inline constexpr double FATAL_PAUSE = 4.5;

// Opens data/Errors.log for appending as the error output, then installs the hook for the main
// thread (the terminate handler, which writes the report with the stack it was raised on) and the
// hook for every other thread (install_thread_failure_hook).
void install_fatal_hooks();
// Fills the threads' failure slot (threads::fatal_hook) with the report the main thread's failure
// gets too: the start-up's fatal hooks and the hook table's wiring both fill it here.
void install_thread_failure_hook();
// Writes the report (`failure` is "kind: message"; `trace` the call stack, when there is one) to
// the errors log, has the screen reader say FATAL_NOTICE and waits FATAL_PAUSE seconds without
// pumping events. Raises nothing.
void fatal_report(const std::string& where, const std::string& failure, const std::string& trace = {});
// The screen reader says `message`; every failure on the way is swallowed.
void speak_fatal_error(const std::string& message);

// Calls the receivers of the context handed to the 3D side (core/game_context.h): the renderer, the
// positional audio and the concerts when the 3D view is open, the seasons in either window.
void hand_over();

// ---- The map screen's main loop

// What the held movement keys do: nothing, a walk along the facing, a strafe, or the map cursor
// along x or y; name() is the hero's own name of it for player.update ("", "walk", "strafe", "x",
// "y"), and a name makes one.
class Axis {
  public:
    enum Kind : std::uint8_t { nothing, walk, strafe, cursor_x, cursor_y };
    constexpr Axis(Kind kind = nothing) : kind_(kind) {}
    Axis(std::string_view name);
    Axis(const char* name) : Axis(std::string_view(name)) {}
    const char* name() const;
    bool empty() const { return kind_ == nothing; }
    void clear() { kind_ = nothing; }
    friend bool operator==(Axis a, Axis b) { return a.kind_ == b.kind_; }
    friend bool operator==(Axis a, std::string_view name) { return name == a.name(); }

  private:
    Kind kind_;
};

// The held movement keys' state: the axis, its rate 1 or -1 along it, turn_next the wall-clock time
// of the next held-turn repeat. steps_owed counts the presses of Up or Down whose step is still to
// come: a press let go before the frame got to its step (a tap, a slow frame, the pace of the step
// before) still takes it. turning is the turn key whose own press was handled and is still held:
// only that repeats. A turn key found held with its press still to come (handed back by a readout
// that it ended, or pressed as a menu closed) is turned by that press alone, once. carried_until is
// the wall-clock end of the pace of a step that carried the hero off (an exit, a teleport): the
// presses owed then, and those made before it, were for the way there and take no step.
struct MoveState {
    Axis axis;
    int rate = 0;
    double turn_next = 0;
    int steps_owed = 0;
    double carried_until = 0;
    SDL_Keycode turning = 0;
};

// Which arrow moves which way, and by how much: on the map the cursor along x or y; Up and Down's
// rates are also the walk's, forward and back.
struct ArrowKey {
    SDL_Keycode key;
    Axis axis;
    int rate;
};
inline constexpr ArrowKey ARROW_KEYS[] = {{SDLK_LEFT, Axis::cursor_x, -1},
                                          {SDLK_RIGHT, Axis::cursor_x, 1},
                                          {SDLK_DOWN, Axis::cursor_y, -1},
                                          {SDLK_UP, Axis::cursor_y, 1}};
// Up's or Down's rate as the walk takes it.
constexpr int walk_rate(SDL_Keycode key) {
    for (const ArrowKey& a : ARROW_KEYS)
        if (a.key == key && a.axis == Axis::cursor_y) return a.rate;
    return 0;
}

inline constexpr double TURN_FIRST_REPEAT = 0.4;
inline constexpr double TURN_REPEAT = 0.22;
inline constexpr double SLOW_FRAME = 0.12;
// A frame whose events or step took this long ran a menu, a battle or a scene: no slow frame.
inline constexpr double RAN_SOMETHING_ELSE = 1.0;
// Seconds at least between two slow-frame reports.
inline constexpr double SLOW_FRAME_REPORT_GAP = 2.0;
inline constexpr int FRAMES_PER_SECOND = 60;
// The short wait that pumps the window's events and runs the idle hooks, in milliseconds.
inline constexpr int PUMP_WAIT_MS = 5;
// The low-health cue sounds at most this often, while the hero has this many hit points or fewer.
inline constexpr double HEALTH_CHECK_MS = 1500;
inline constexpr int LOW_HEALTH_HP = 3;

// The marks that divide a frame into its phases, in order: each phase runs from the mark before it
// to its own, and the slow-frame report names it in its words (`FRAME_PHASES`).
enum class FramePhase : std::uint8_t {
    start,
    ambient_done,
    wandered,
    keys_read,
    stepped,
    border_sounded,
    drawn
};
struct FramePhaseWords {
    FramePhase ends;
    const char* words;
};
inline constexpr FramePhaseWords FRAME_PHASES[] = {
    {FramePhase::ambient_done, "item sounds"},
    {FramePhase::wandered, "wandering"},
    {FramePhase::keys_read, "events"},
    {FramePhase::stepped, "step/update"},
    {FramePhase::border_sounded, "border sounds"},
    {FramePhase::drawn, "drawing"},
};
// A frame's marks in seconds, one a phase, by FramePhase.
using FrameMarks = std::array<double, std::size(FRAME_PHASES) + 1>;

// The frame loop of the map screen; it ends only by an exception (a game over, the game exit, a
// failure).
[[noreturn]] void map_screen_loop();

// The keys of the map screen, one row a key: its name as the player's guide (the README's "Keys on
// the map", and the manual made from it) names it, its key (a run of keys, to `last`, for the
// digits), whether Shift must be held, must not be, or does not matter, when the row is enabled,
// whether it answers aloud (then a key pressed while the answer is said cuts it and is acted on),
// and what it does. A key's rows differ by Shift or by when, so a key-down is one row's at most.
// Alt+F4 has no row: the event source makes it a close request, which the window shell answers.
enum class KeyShift : std::uint8_t { any, held, not_held };
enum class KeyWhen : std::uint8_t { always, on_foot, in_map_mode, developer, builder_door };
class ReadoutScope;
// The key-down a row acts on; `answer` the answer's readout scope when the row answers aloud.
struct KeyPress {
    SDL_Keycode key;
    const ReadoutScope* answer;
};
struct MapKey {
    const char* name;
    SDL_Keycode key;
    SDL_Keycode last;
    KeyShift shift;
    KeyWhen when;
    bool answers_aloud;
    void (*act)(const KeyPress& press, MoveState& move);
    bool matches(SDL_Keycode k, bool shift_held) const;
};
const std::vector<MapKey>& map_keys();

// One key-down of the map screen, after the window shell has seen it: free look first, then the
// first row of map_keys() that matches and is enabled.
void key_table(const events::Event& event, MoveState& move);
// One key-up of an arrow: another arrow still held carries the walk or the cursor on.
void key_up(const events::Event& event, MoveState& move);
// After the frame's events: free look, strafing and held turns from the keys held once the frame's
// events are read (a key let go during a slow frame does not turn again); a walk whose key is no
// longer held (its let-go read elsewhere) stops.
void movement_from_keys(const events::KeyState& held_at_frame_start, MoveState& move);
// The walk's step for the frame, and the presses it pays off: a walk whose key was let go ends once
// the press's step is taken.
void walk_step(MoveState& move);

// Seconds of the wall clock of the last slow-frame report.
extern double _slow_frame_log;
// The report line of a slow frame: `f` the frame's marks, `draw_times` the last flat drawing's.
std::string slow_frame_line(const std::string& when, const std::string& place, const FrameMarks& f,
                            const std::array<double, 3>& draw_times);

// ---- Window shell

// The hero's title fills "%p".
inline const std::string FAREWELL_NAMED = "Farewell, %p, see you next time!";
inline const std::string FAREWELL_UNNAMED = "Farewell, we hope to see you again soon!";

// The game's end: where 0 ends at once; any other value asks first and returns when the player
// declines. Otherwise: the exit sound, the farewell, three seconds, the mixer and the window shut
// down, and window::ProgramExit{0} thrown.
void game_exit(int where);
// What a close request keeps, kept as the game ends for its display gone away (the window cannot
// say farewell): the save owed written, the building not exported exported, each told.
void keep_when_the_display_is_lost();
// What the game's own loops give every event first: a close request ends the game at once with the
// farewell, a resize is clamped and applied, F11 switches full screen. Nothing is consumed.
void window_shell(const events::Event& event);

// ---- Welcome sequence and location music

// The intro track, the studio and title cards and "Press any key to start."; at once in developer
// mode.
void welcome();
// Switches the background track: nothing for none, nothing for the track already asked for, a
// fade-out for the empty text, and nothing started (only recorded) while a concert holds the music
// on the hero's map. A started track plays at the player's music volume.
void background_music(
    const std::optional<std::string>& sound,
    int loop);  // Seconds of a music track of the sound archive (nothing when it cannot be read).
std::optional<double> track_length(const std::string& path);

// ---- Main module hooks

// Puts the game core into the slots of the other modules: the music switch, the game exit, the
// sound library's busy-channel context, the narrator test.
void install_game_hooks();
// Every module's install, in the order the slots depend on.
void install_all_hooks();

}  // namespace gravindor
