// The game window module: the start-up of the single-instance lock, mixer, window and speech
// (load, which the game's start-up calls before it shows or says anything), the shared waits,
// fonts, scaling, game paths and save-file packing, and the 2D screens: the menu screen, the
// dialogue box, the opening cards and the fight, game-over and victory transitions. Everything
// here runs on the main thread.
// Its files: window/load.cpp (load, the lock, the flat window), window/util.cpp (waits, fonts,
// scaling, paths), window/pack.cpp, window/menu.cpp, window/dialogue.cpp, window/title_card.cpp,
// window/transitions.cpp, window/talk.cpp (talk, screen_reader_talk, the transcript) and the speech routing
// (window/speech_routing.h).
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/hook_slots.h"
#include "base/pyvalue.h"
#include "window/events.h"
#include "window/raster.h"
#include "window/speech_routing.h"

namespace window {

// Identity of this build.
extern const std::string title;     // "Gravindor: Return of the Brandkeep"
extern const std::string ver_num;   // "0.10.0"
extern const std::string gamename;  // title, a blank, ver_num: window caption
inline constexpr int current_version = 22;
inline constexpr int devmode = GRAVINDOR_DEVELOPER_MODE ? 1 : 0;

inline constexpr SDL_Color color_mirthwick{42, 82, 190, 255};
inline constexpr int single_instance_port = 47624;

// Module state left by load() and changed by the window shell, the screens and the game core.
extern std::pair<int, int> game_window_size;  // the flat window's drawing surface
extern std::pair<int, int> windowed_size;     // the size to return to from full screen
extern bool use_3d;                           // the 3D view opened and game_window is its overlay
extern bool fullscreen_active;
extern raster::Surface game_icon;  // window icon and splash picture
// The speech setting [narrator engine, a number no part reads, speech volume 0..1]. A null
// narrator engine means the screen reader.
extern PyValue tts;
extern bool renderize;  // window::talk also shows its line in the dialogue box
extern std::optional<SDL_Rect> dialogue_box_rect;
extern std::optional<std::string> dialogue_box_name;  // who says the line in the box, by its tag
extern SDL_Color dialogue_box_bg;
extern int menu_mode_depth;
// Gives the combat screen's dialogue area for a window of (w, h) while a battle is on.
extern gravindor::hook_slots::Hook<std::optional<SDL_Rect>(int w, int h)> combat_area_provider;
extern bool fight_transition;  // the 3D renderer holds back its combat scene while true

// The speech calls of load, talk and screen_reader_talk. They hold the speech routing of
// window/speech_routing.h (init_speech, say_line as the narrator, screen_reader_say, wait_speech);
// tests put doubles in their place. While one is empty its part is skipped, and the transcript is
// still written.
struct SpeechHooks {
    gravindor::hook_slots::Hook<void()> startup;  // brings speech up once
    gravindor::hook_slots::Hook<bool(const std::string& line)>
        say_narrator;  // true when the voice engine took it
    gravindor::hook_slots::Hook<void(const std::string& line)> screen_reader_say;  // never throws
    gravindor::hook_slots::Hook<void()> wait_speech;  // until the voice engine is idle
    // The voice engine's answers to the world's own voiced lines (greetings, mutterings, the intros
    // of things), which the world plays from their places itself.
    gravindor::hook_slots::Hook<bool()> voice_on;    // an engine runs
    gravindor::hook_slots::Hook<bool()> voice_busy;  // it is speaking
    gravindor::hook_slots::Hook<bool(const Json& role)> has_voice;
    // The line in the role's voice; no sound while it is still being made.
    gravindor::hook_slots::Hook<mixer::Sound(const std::string& text, const Json& role)> voiced_line;
    gravindor::hook_slots::Hook<void(const std::vector<std::string>& lines, const Json& role)> make_ahead;
};
extern SpeechHooks speech_hooks;
// One pass of the idle hooks (speech playback among them): idlehooks::run_idle_hooks, or a double.
extern gravindor::hook_slots::Hook<void()> run_idle_hooks;
// Starts the 3D view: (width, height, window title, offscreen) -> true when it opened, having
// made its overlay the game window and installed its pump and present hooks. Empty while the
// game is built without it; then the flat window opens.
extern gravindor::hook_slots::Hook<bool(int w, int h, const std::string& title, bool offscreen)> start_3d;

// State of the process: the values above, the instance lock, the speech engine with its hooks
// and screen reader, and the fonts loaded. Putting them back as a fresh process has them shuts the
// speech engine down and closes the fonts; the 3D slot start_3d is the 3D view's to empty.
void reset_window_module();

// Thrown to end the program with `status`; main returns it. Not a std::exception, so no handler
// of failures swallows it on the way out.
struct ProgramExit {
    int status = 0;
};

// Start-up.

enum class LoadResult {
    loaded,           // go on with the game's start-up
    already_running,  // another copy holds the lock; it was told, and the program ends with 0
};
struct LoadOptions {
    int lock_port = single_instance_port;
    // Run once the lock is held, before the window opens: work the rest of the start-up needs and
    // that can go on beside the window's opening starts here.
    std::function<void()> once_locked;
};
// The whole start-up of the window module. The lock is taken first: a copy that is turned away
// says so (without opening a window or touching the transcript's old lines), waits 3 s and
// returns already_running. A headless screen or a recording mixer chosen before the call is
// used instead of the real ones.
LoadResult load(const LoadOptions& options = {});
// The flat window at game_window_size with the game's title and icon (in the headless double, the
// title alone): load opens it when the 3D view does not open, and the 3D view when it gives up.
void open_flat_window();

// The single-instance lock: an IPv4 TCP socket bound to 127.0.0.1:port (close-on-exec, no
// address reuse), held until release or the end of the process. False when it is taken.
bool take_instance_lock(int port);
void release_instance_lock();
int instance_lock_socket();  // -1 when not held

// The 3D window's size from GRAVINDOR_W and GRAVINDOR_H, or from the desktop when unset.
// Throws std::invalid_argument when a variable is not a whole number.
std::pair<int, int> window_size_3d(std::pair<int, int> desktop);
// The speech setting a stored settings value gives: its "tts" entry when that is a list of three
// usable values, else the default [0, 280, 1.0].
PyValue tts_from_settings(const PyValue& stored);
PyValue default_tts();

// The refusal line of a second copy and the loading line.
std::string refusal_line();
std::string loading_line();

// Speaking (with the transcript "/data/text output.txt").

// Shows the line in the dialogue box (while renderize), speaks it as the narrator, waits while
// the voice engine says it, writes it to the transcript and pauses 5 ms.
void talk(const std::string& line);
// Speaks the line through the screen reader and writes it to the transcript; does not wait.
void screen_reader_talk(const std::string& line);
// Appends the line and a line break to the transcript. A failure loses the line; the first one is
// kept for transcript_fault. No line goes through a link or waits on a FIFO there.
void append_transcript(const std::string& line);
// Why the transcript is not being kept ("the disk is full", "<path> is a folder, not a plain
// file"), once a line could not be written to it; nothing while every line was.
std::optional<std::string> transcript_fault();

// Screen and timing utilities.

// Waits at least `ms` milliseconds (fraction dropped) in 60 fps frames, pumping events without
// taking them and running the idle hooks each frame. 0 or less returns at once.
void do_wait(double ms);
// A whole number from 1 to sides, each equally likely; sides must be at least 1.
int rolly(int sides);
// The working directory's path followed directly by `filename` ("/data/settings.mbs").
std::string rel_path(const std::string& filename);
// 1 when rel_path(file) opens for reading, 0 when it does not exist. What is no plain file (a
// folder, a FIFO, a device) throws plain_file::NotPlain, at once; other failures std::system_error.
int good_file(const std::string& file);
// The game's font "data/Cascadia.ttf" at `size` pixels, loaded once per size and kept.
TTF_Font* get_font(int size);
// min(w, h) / 1200, of the game window when a size is left out.
double ui_scale(std::optional<int> win_w = std::nullopt, std::optional<int> win_h = std::nullopt);
// base_size scaled to the window: an even whole number, at least 8.
int scaled_font_size(int base_size, std::optional<int> win_w = std::nullopt,
                     std::optional<int> win_h = std::nullopt);
// A close request shuts the mixer and the window down and throws ProgramExit{0}; other events
// are left alone.
void handle_quit(const events::Event& event);

// Save-file packing.

// One value in the pickle stream format (protocol 5) at rel_path(file), written to a temporary
// file and renamed into place.
void pack(const PyValue& obj, const std::string& file);
// The value at rel_path(filename). A missing file, a damaged or refused stream throw.
PyValue unpack(const std::string& filename);
// The value as JSON text with an indent of 4 at `file_path` (used as given), replacing the file
// whole. The map builder's export makes its loose JSON copies in this same layout
// (pickle::to_json_text) and writes them with the archive it exports, so nothing in the game calls
// this: it is the window module's writer of one such file, beside pack and unpack.
void pack_json(const PyValue& file_content, const std::string& file_path);

// Menu screen.

// Counts the list menus open; while any is, the dialogue box draws nothing.
void set_menu_mode(bool active);

// Where render_menu_screen puts things, for the window size, the fonts and the arguments.
struct MenuLayout {
    SDL_Rect border;
    int content_top, content_bottom, content_left, content_right, center_x, title_right;
    std::optional<SDL_Rect> portrait;
    std::vector<std::string> prompt_lines;
    int prompt_top = 0;
    std::optional<int> separator_y;
    int list_top = 0;  // after the "more above" marker's room
    int row_h = 0;
    int visible_rows = 0;
    int window_start = 0;
    std::optional<int> more_above_y;  // top of "^ more above"
    struct Row {
        int index;
        bool selected;
        SDL_Rect rect;
        std::string text;  // prefix, entry, and "..." when cut
    };
    std::vector<Row> rows;
    std::optional<int> more_below_y;  // top of "v more below"
    std::string counter_text;
    int counter_bottom = 0;
};
MenuLayout layout_menu_screen(const std::vector<std::string>& items, int counter,
                              const std::optional<std::string>& msg, const SDL_Surface* portrait);
// Repaints the whole game window with the menu and presents it.
void render_menu_screen(const std::vector<std::string>& items, int counter,
                        const std::optional<std::string>& msg = std::nullopt,
                        SDL_Surface* portrait = nullptr);

// Dialogue box.

struct DialogueLayout {
    SDL_Rect region;
    int portrait_size = 0;
    SDL_Rect box;
    int name_font_size = 0;
    int font_size = 0;  // the size the text fitted at
    int line_height = 0;
    int text_top = 0;
    int available_h = 0;
    std::optional<SDL_Rect> tag;
    std::vector<std::string> lines;  // every wrapped line, also those below the box
    int lines_drawn = 0;
    SDL_Rect update;
};
DialogueLayout layout_dialogue_box(const std::string& text, const std::optional<std::string>& name,
                                   const SDL_Surface* portrait, std::optional<SDL_Rect> area);
// Shows the line in the dialogue box and presents it; draws nothing while a menu is open.
void render_text(const std::string& text, const std::optional<std::string>& name = std::nullopt,
                 SDL_Surface* portrait = nullptr, std::optional<SDL_Rect> area = std::nullopt);
// Takes the last box away (blue in the flat window, transparent over the 3D view).
void clear_dialogue_box();

// Opening cards and transitions.

// One frame of "studio", "title" or "prompt" (pulsing by `elapsed` ms); any other kind is black.
void render_title_card(const std::string& kind, double elapsed = 0);
void play_fight_transition();
void play_game_over_transition();
void play_victory_transition();

}  // namespace window
