// The main module's speaking functions, through which every part of the game speaks: `talk` fills in
// the story placeholders, puts narrator lines in sentence case, writes the line to the spoken-text
// log, shows it in the dialogue box, hands it to the speech router and, by default, waits until the
// neural voice has said it. Also the lighter variants, the wait for speech, the quiet-key test and
// the clean-up of leftover speech files. Main thread only.
#pragma once

#include <cstdint>

#include <SDL2/SDL_keycode.h>

#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "window/events.h"

namespace gravindor {

struct TalkOptions {
    Json role = nullptr;  // whose voice: null or "narrator" for the narrator, else a cast name, pool or spec
    bool interrupt = false;          // cut off what is being said first
    bool polite = false;             // idle chatter that the next ordinary line cancels
    std::optional<std::string> who;  // the speaker's name for the box's name tag and the log
    // Forces waiting or not waiting; unset: wait outside menus for lines that neither interrupt
    // nor are polite. A line the screen reader took is never waited for.
    std::optional<bool> wait;
};

// Nothing happens for no line or for the text "[]".
void talk(const std::optional<std::string>& x, const TalkOptions& options = {});
// As the narrator, without the box and without waiting or changing case.
void fasttalk(const std::string& x);
// Through the screen reader only, without the box.
void screen_reader_talk(const std::string& x);
// Until the speech engine has nothing playing or queued; window events are handled meanwhile and a
// key press read here cuts the speech (and so the wait) short. At once without an engine.
void wait_for_speech();
// Held while a menu, a readout or the wait before one takes the player's ear. Each one begun ends
// what the 3D view owed of its own words from before (a tilt's report not yet said is dropped,
// not said over the menu or once it closes), and the view says nothing while one is held.
class ViewHush {
  public:
    ViewHush();
    ~ViewHush();
    ViewHush(const ViewHush&) = delete;
    ViewHush& operator=(const ViewHush&) = delete;
};
// A scene begun does the same; it holds the view quiet by its own flag.
void view_hush_begins();
// How many hushes have begun so far, and whether one is held now.
std::uint64_t view_hushes_begun();
bool view_hushed();
// Held while a readout of many lines speaks (the X readout, the idle look-around): a key that
// cuts one of its lines ends the whole readout, and is queued again when the scope ends so the
// game acts on it as if the readout had not been there.
// With `typed_only`, a key that types a character is kept, with every key read after it while the
// line winds down, and all are queued again in order (the start of a typed answer that follows the
// line); any other key just cuts the line.
class ReadoutScope {
  public:
    explicit ReadoutScope(bool typed_only = false);
    ~ReadoutScope();
    ReadoutScope(const ReadoutScope&) = delete;
    ReadoutScope& operator=(const ReadoutScope&) = delete;
    // True once a key has cut a line; the readout says nothing more.
    bool cut() const;
    // The key that cut it, if a key did.
    std::optional<SDL_Keycode> cut_by() const;

  private:
    ViewHush hush_;
};
// 1 when no menu holds the keyboard and `key` is not one of the keys that never cut speech, else 0.
int talk_stop(const events::KeyState& pressed, SDL_Keycode key);
// Removes the leftover files data/talky.wav, talky2.wav, talky3.wav and talky4.wav.
void clean_talky();

// Appends the line and a line end to the spoken-text log data/text output.txt; a failure only
// loses the line.
void log_text_output(const std::string& line);

// The story placeholders filled in: "%p" the hero's title, "_prince", "%boss", "%b2" and "%elder"
// the story's names, "_he", "_his", "_him", "_self" and "%son" the hero's gender words.
std::string subs(const std::string& msg);
// What talk makes of a narrator line: its first character upper case, the rest as written.
// The menu lines prewarmed at start-up go through it too, so they meet the cache's keys.
std::string narrator_case(std::string_view text);

// Makes the speech router ask the live option set whether the narrator uses the neural voice, so
// a change in the speech menu counts from the next line. Start-up calls it right after the option
// set exists.
void install_narrator_test();

}  // namespace gravindor
