// Speech routing of the window module: every spoken line goes through say_line to the neural
// speech engine or to the player's screen reader. init_speech brings the engine up while the
// window module loads; the speaking functions of the game core, greetings, step and bump lines,
// scenes and the 3D view's reports call say_line; the fatal-error hook speaks through
// get_screen_reader. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/hook_slots.h"
#include "base/json.h"
#include "base/pyvalue.h"
#include "speech/screen_reader.h"
#include "speech/voice.h"

namespace window {

// The speech engine; null until init_speech succeeds, and for the whole run after it failed.
extern voice::PiperSpeech* speech;

// Starts speech once: reserves channel 0, builds the engine, loads the built-in cast and the
// archive's voices.json over it, sends lines it cannot make to the screen reader, applies the
// narrator settings of "/data/settings.mbs" and the speech volume of `tts`. Returns the engine,
// or null when it could not start (every line then goes to the screen reader).
voice::PiperSpeech* init_speech();

// Speaks a line: a role of null or "narrator" is the narrator, anything else a character's voice
// (a cast or pool name, or a voice spec). True when the engine took the line; false when it went
// to the screen reader. Only after true is there speech to wait for.
bool say_line(const std::string& x, const Json& role = nullptr, bool interrupt = false, bool polite = false);
// Speaks through the screen reader; never throws ("screen reader failed: ..." in the errors log).
void screen_reader_say(const std::string& x, bool interrupt = false);
// Whether everything handed to speech has been said: the engine has nothing playing or queued,
// and the screen reader has had the time its lines take to read at `reader_pace` characters a
// second (a reader tells nothing back). The pace is kReaderCharactersPerSecond, a reader's usual
// one; 0 reads at once.
inline constexpr double kReaderCharactersPerSecond = 15.0;
extern double reader_pace;
bool speech_said();
// When, on the game's clock, the screen reader will have read every line handed to it so far.
double reader_reads_until();
// The screen-reader output, made on first use.
screen_reader::Output& get_screen_reader();
// Puts an output of the caller's in place of the automatic one (tests). Such an output has read a
// line as soon as it has it (`reader_pace` 0); a test that wants a reader's pace sets it after.
void use_screen_reader(std::unique_ptr<screen_reader::Output> output);

// Whether narrator lines go to the speech engine. First whether tts[0] is not null; the game core
// replaces it with the same test on its option set.
extern gravindor::hook_slots::Hook<bool()> piper_on;

// The narrator's speeds the speech menu sets (50 to 250 percent), as length scales: the settings
// file and a save hold one of these or none.
inline constexpr double kFastestNarrator = 0.4;
inline constexpr double kSlowestNarrator = 2.0;

// Sets the narrator's voice from a voices.json entry and its speed (a length scale, rounded to two
// decimals); null / nothing leaves that part. Nothing happens without an engine.
void narrator_settings_changed(const Json& entry = nullptr, std::optional<double> speed = std::nullopt);

// Returns when the engine has nothing left to play (at once without an engine); a quit request
// read meanwhile ends the program, a key press cuts the speech off.
void wait_speech();

}  // namespace window
