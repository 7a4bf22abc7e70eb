// The spoken menus and screens every part of the game asks through: the list menu and the prompts on
// it, typed entry, story text, the quick-item slots, the save games and the settings file, the
// title, pause, options and help screens, and the window handling every input loop gives each event
// it reads. Called by nearly every part of the game. Main thread only.
// Its files: menus/list.cpp, menus/prompts.cpp, menus/text_entry.cpp, menus/story.cpp, menus/save.cpp,
// menus/restore.cpp, menus/title.cpp, menus/pause.cpp (with the options screen), menus/help.cpp,
// and menus/menus.cpp (the window handling and the menu slots); menus/closing.h tells how list
// menus closed.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/game_state.h"
#include "base/hook_slots.h"
#include "base/pyvalue.h"
#include "window/events.h"

namespace update_check {
class Updater;
}

namespace gravindor {

// ---- The list menu and the prompts

// The modal list menu: the 1-based number of the entry chosen with Enter, Space or keypad Enter;
// nothing when the player leaves with Escape, which only works when `esc` is true.
std::optional<int> scroll_menu(const std::vector<std::string>& l, bool esc,
                               const std::optional<std::string>& msg = std::nullopt,
                               SDL_Surface* portrait = nullptr);
// Held round a menu or question the game opens on its own, not at the player's asking (a fight's
// first menu, a scene's question, the keeper's question after a save, a locked door walked into):
// the first list menu opened while it is held takes no key before its question and first entry
// have been heard through, or, whatever is still being said, kFirstMoment seconds have gone by
// since it asked: no player answers a question sooner, and one who answers as soon as the first
// entry begins is never kept waiting. A key pressed meanwhile is dropped (it still cuts the voice,
// as every key does), and so is every later key of a run that began then, so a walk's keys never
// answer it; once the keys have stopped for kQuietBeforeAskingAgain seconds the menu asks again.
// Keys queued before it opened are dropped, and an arrow pressed less than kQuietBeforeAskingAgain
// before it asked counts as one dropped in its first moment.
class GameAsks {
  public:
    GameAsks();
    ~GameAsks();
    GameAsks(const GameAsks&) = delete;
    GameAsks& operator=(const GameAsks&) = delete;

  private:
    bool was_;
};
inline constexpr double kQuietBeforeAskingAgain = 0.5;
inline constexpr double kFirstMoment = 0.6;
// The spoken-text log as a list menu, newest line first; a notice when the log holds nothing.
void tts_review();
// "Yes" / "No" after a quarter-second pause that drops keys pressed before it: 1 for Yes, 2 for No.
int ask_y_or_n(const std::string& x);
// The error cue, then the message when one is given.
void error(const std::optional<std::string>& x = std::nullopt);
// Holds until a key is pressed. 0: not at all while story text scrolls by itself; 1: says "Press
// any key to continue." first and always waits.
void holdup(int x);
// "What is your name?" until 3 to kLongestName characters come, blanks at either end trimmed: first
// upper case, the rest lower case. A name whose save exists is taken only when the player agrees to
// replace that save.
inline constexpr std::size_t kLongestName = 30;
std::string get_name();
// The name "What is your name?" makes of the typed text: blanks at either end trimmed, the first
// letter upper case and the rest lower case. Nothing when the entry takes no such name (fewer than 3
// or more than kLongestName characters), with what the entry says of it in `why`.
std::optional<std::string> name_as_entered(std::string_view typed, std::string* why = nullptr);

// Typed entry in a mode ("alpha", "str", "int", "float"): the accepted entry converted (text, int or
// float). It never returns an empty entry and cannot be cancelled. "optional" is "alpha" that
// answers the empty text for an entry left empty or blank.
PyValue text_box(const std::string& msg, const std::string& mode);
std::string alpha_menu(const std::string& msg);
std::int64_t num_menu(const std::string& msg);
// The text reads as a number: digits with a sign, a point, an exponent and single underscores.
// The words inf, infinity and nan are names, not numbers.
bool is_number(const std::string& s);
// The text holds only what an entry can be typed with: no line break, tab, control character or
// character that turns the direction of the text around.
bool typeable(std::string_view text);

// The update checker's question and chooser: true for "Yes"; the 0-based index of the label chosen,
// nothing for the added "Cancel".
bool say_yes(const std::string& question);
std::optional<int> choose_one(const std::string& question, const std::vector<std::string>& labels);
// One update check through the game's checker, speaking through the game.
void check_version(bool startup = false);

// ---- Story text and the quick-item slots

// A text (wrapped at 70) or a list of lines read aloud. song: nothing or "none" leaves the music,
// "pause" pauses it for the reading, anything else is a track to switch to. critical 0: any key
// ends the reading; else only a key that would cut speech.
using StoryText = std::variant<std::string, std::vector<std::string>>;
void story(const std::optional<std::string>& song, const StoryText& text, int critical);
// 1st, 2nd, 3rd, 4th, 11th, 21st ...
std::string ordinal(std::int64_t num);

// what "add" asks for a slot, "remove" takes the item out of its first slot.
void set_quick_item(const std::string& item, const std::string& what);
int map_check(const std::string& place);

// ---- Saves and the settings file

// Writes the whole settings file data/settings.mbs from `options`, then copies the options that
// travel with a save into the current hero's save when it exists. A write that fails is told and
// logged; the options chosen stand for the rest of the run.
void save_settings(const setup_options& options = setup);

// The save's file name for a hero's name, without folder or ".mbs": the name itself when it is a
// safe file name; otherwise separators, control characters and dots at its start made safe, cut
// to a fixed length, and a short code of the whole name added so that two names never share it.
std::string save_file_stem(const std::string& name);
// "/saves/" + save_file_stem(name) + ".mbs": the form pack and unpack take.
std::string save_path_for(const std::string& name);
// The save dictionary of the running game, in the file's key order.
PyValue save_dict();
// Writes the hero's save. A write that fails (a full or read-only disk) leaves the old save whole,
// tells the player, logs the cause and answers false; play goes on. A save that would replace a
// file other than the one the hero was restored from (a copy restored under the name of a saved
// hero) asks first; No writes nothing and answers false.
bool save_game();
// The save file ("/saves/<file>") the hero in play was restored from or last saved to; a new game
// has none until its first save.
void playing_from(const std::string& path);
// Records where the hero stands, plays the save sound and saves.
bool save_all();
// The player has said Yes to "Save your game?": the save is owed until write_owed_save writes it
// (or tells why it could not be), whether the keeper's own line ends first or the game does.
void owe_save();
bool save_is_owed();
// Writes the owed save as save_all does and tells the player "<title>'s adventure has been saved.";
// answers whether it was written. Nothing owed, nothing is written. Without `may_ask` (the game is
// ending) another save of the hero's name is never replaced: the player is told it was not saved.
bool write_owed_save(bool may_ask = true);
// Why saves/ cannot hold saves (a file or a dangling link in its place, a folder that cannot be
// made, one the game may not read or write), after making it when it is missing; nothing when it can.
std::optional<std::string> saves_folder_fault();
// The save files in saves/ (made when missing), sorted by name, extension included; a save's
// temporary file or one set aside ("<name>.mbs.tmp.aside") is none of them, and a saves/ that cannot
// hold saves holds none.
std::vector<std::string> find_restore_files();
// The largest file the restore menu reads as a save; no save the game writes comes near it.
inline constexpr std::uintmax_t kLargestSave = 16u << 20;
// What a write cut short left in saves/ (a "<name>.mbs.tmp"), each step logged. A damaged one, or a
// whole one older than a whole save, is removed; a whole one newer than its save, or with none, is
// renamed into its place as the write would have done; a whole one whose save is damaged or no file
// (a folder), or that cannot be renamed, is the hero's only whole save and is kept as
// "<name> (whole copy).mbs", which the restore menu lists. What is not a plain file is never opened
// and is set aside as "<name>.mbs.tmp.aside". Start-up runs it.
void clear_unfinished_saves();

// Loads a save ("/saves/<file>") into the running game. A save that cannot be read, holds a value
// of the wrong kind, or places the hero nowhere changes nothing: the player is told, the errors
// log names the file and the fault, and the answer is false.
bool restore_game(const std::string& path);
// Asks whose adventure to resume (at once with one save) and restores it; false when nothing was
// restored.
bool restore_menu();
// Load a saved game, start a new one, or quit.
void resume_restart(bool allow_cancel = true);

// ---- Screens

// The title menu: returns once a game is ready to play.
void start_menu();
// The title menu's entries, chosen from whether saves exist.
std::vector<std::string> title_entries();
// The title menu chooses its entries the first time it opens in a process and keeps them (a save
// made meanwhile does not add "Continue"), and `menu_hooks::game_started` tells, for the rest of the
// process, that play has begun past it. This forgets both, as a fresh process has them.
void reset_title();
void pause_game();
// The options menu's twelve entries, in menu order.
const std::vector<std::string>& options_list();
// Ends menu state and goes back to play: the fight's or the place's music again.
void return_to_main();
// x: 0 from the title menu, 1 from play, 3 from the pause menu.
void options(int x);
void get_help(int x);
// "help" (the manual), "credits" or "changes", from where x says. True when the page was read
// in the game (no browser showed it), which its caller's menu comes back to.
bool open_page(const std::string& page, int x);
// A page of the game folder read as a list menu of its paragraphs (`spoken` names it), for when no
// web browser shows it.
void read_page(const std::string& file, const std::string& spoken);
void do_about();
void learn_sounds();
void spell_help();

// ---- Window handling

// What every input loop does with each event it reads before handling it itself: a close request
// ends the game, a resize of the flat window is clamped and applied, F11 switches full screen.
void handle_quit(const events::Event& event);
void handle_resize(const events::Event& event);
void handle_fullscreen_toggle(const events::Event& event);
// The three in that order.
void handle_window_event(const events::Event& event);
// The function keys of a menu: F4 quits, F5 to F8 turn the music and the voice down and up, F9
// switches the voice.
void handle_menu_function_key(const events::Event& event);

// The 3D window's size controls; the 3D view installs them when it opens.
struct Window3dControls {
    hook_slots::Hook<void(bool on)> set_fullscreen;
    hook_slots::Hook<void(int w, int h)> set_size;
};
extern Window3dControls window_3d;

// Puts the menus into the slots of world/world_objects.h that placed things call them through.
void install_menu_hooks();
// Of those, the list menu and the prompts alone (install_menu_hooks puts them in too).
void install_menu_prompts();

// ---- What the menus ask of parts of the game not written yet. Each part installs its own at
// start-up; until then the default described here stands (tests put doubles in their place).
namespace menu_hooks {
// 1 once the title menu has been left during start-up.
extern int game_started;
// The program's end; 1 asks first and returns when the player declines. Default: throws
// window::ProgramExit{0}.
extern hook_slots::Hook<void(int x)> game_exit;
// Default: the world's background_music slot.
extern hook_slots::Hook<void(const std::optional<std::string>& track, int loop)> background_music;
// The browser opener for help pages (false when no browser could be started) and the
// connectivity probe. Defaults: base/browser.h; a request with a 2-second time-out run off the
// main thread.
extern hook_slots::Hook<bool(const std::string& url)> open_url;
extern hook_slots::Hook<bool()> active_net;
// The game's update checker; none until start-up makes it.
extern update_check::Updater* updates;
}  // namespace menu_hooks

}  // namespace gravindor
