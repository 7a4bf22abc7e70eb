// The player's option set: every choice of the options menu, read from data/settings.mbs at
// start-up and written back whole after each change, with one menu method per option. Its one
// instance is the global `setup` (core/game_state.h); the rest of the game reads the fields each
// time it needs them, so a change counts from the next read. The options menu, the list menu's
// function keys and the main loop's key table call the methods.
// Its files: options/file.cpp (the defaults and the settings file), options/menus.cpp (3D audio, the
// camera, the X readout, the switches, the window size, the update check) and options/speech.cpp
// (the narrator, the speech volume and the music volume).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/pyvalue.h"

namespace update_check {
class Updater;
}

namespace gravindor {

class setup_options {
  public:
    // The speech entry, stored as the list [engine, spare, volume].
    struct Tts {
        // None (nothing) when the narrator is the player's screen reader; 0 for the neural voice.
        // Readers test only for nothing.
        std::optional<std::int64_t> engine = 0;
        PyValue spare = 285;  // kept and written back; nothing reads it
        double volume = 1.0;  // the neural voice's volume, 0.05 to 1.0
    };

    // The defaults; nothing is read.
    setup_options();
    // The defaults, then whatever the settings file holds (what start-up makes).
    static setup_options from_settings_file();

    // Takes the settings file's values over the current ones. A missing file changes nothing; a
    // file that cannot be decoded changes nothing and is logged. A value of the wrong kind or out
    // of the range its menu sets leaves that field as it was, is named in the errors log, and the
    // other values are taken.
    void read_settings_file();
    // The settings file's dictionary: the fifteen stored fields in the file's order.
    PyValue settings_dict() const;

    // The option menus.
    void audio_menu();
    void camera_menu();
    void readout_menu();
    void set_idle_look();
    void set_ally_chatter();
    void set_piper();
    // Hands the narrator's voice and speed to the speech engine.
    void apply_narrator();
    // Narrator between the neural voice and the screen reader (F9 in menus, F7 in play).
    void toggle_voice();
    void pick_narrator_voice();
    void tts_menu();
    // x: 1 one step quieter, 2 one step louder, anything else no step.
    void set_music_volume(int x);
    void set_tts_volume(int x);
    void set_scroll();
    void music_menu();
    void nav_cues_menu();
    void resolution_menu();
    // Asks through the game's update checker whether to check at start-up and offers a check now.
    void update_menu(update_check::Updater& updates);

    double music_volume = 0.15;
    int auto_scroll = 1;     // 1: story text goes on by itself; 0: waits for a key
    int blind_nav_cues = 1;  // 1 or 0
    bool update_check = true;
    bool enhanced_voicing = true;
    bool ally_chatter = true;
    std::string camera_view = "third";  // "third" or "first"
    bool idle_look = true;
    std::vector<std::string> readout_order;  // empty: the usual order
    std::vector<std::string> readout_off;
    std::string sound_3d = "headphones";   // "headphones", "speakers" or "stereo"; read at the next start
    std::string audio_latency = "normal";  // "low", "normal" or "relaxed"; read at the next start
    Json narrator_voice = nullptr;         // an installed-voice entry, or null for the cast's narrator
    double narrator_speed = 1.0;           // a length scale: smaller is faster
    Tts tts;

  private:
    void readout_part_menu(const std::string& key);
};

// The parts of the X readout, (key, label), in the usual order.
inline const std::vector<std::pair<std::string, std::string>> READOUT_PARTS = {
    {"location", "Location"},
    {"facing", "Which way you are facing"},
    {"room", "Room description"},
    {"people", "People"},
    {"chests", "Chests and containers"},
    {"signs", "Signs"},
    {"things", "Furniture, fixtures and other objects"},
    {"exits", "Exits and doors"},
    {"hangings", "Wall hangings, windows and clocks"},
};
// The keys of READOUT_PARTS in the same order.
const std::vector<std::string>& READOUT_KEYS();

// Every readout key once, in the player's order: the stored keys that are readout keys, then the
// rest in the usual order.
std::vector<std::string> readout_order(const setup_options& options);
// readout_order without the parts switched off: what the X readout and the idle look-around say.
std::vector<std::string> readout_plan(const setup_options& options);

}  // namespace gravindor
