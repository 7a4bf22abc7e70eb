// The option menus for 3D audio, the camera, the X readout, the on/off switches, the window size and
// the update check.
#include <algorithm>
#include <array>

#include "core/game_state.h"
#include "menus/menus.h"
#include "options/setup_options.h"
#include "core/speaking.h"
#include "update/update_check.h"
#include "window/window.h"
#include "window/screen.h"

namespace gravindor {

namespace {

// Each menu here follows one pattern: show the options' current state, let the player pick by list
// or yes/no question, write the pick into the fields of setup_options and speak the result.
// Changed options are handed to save_settings, while the window size acts on the window directly
// and is not stored. scroll_menu answers with a number counted from 1, or with nothing when no
// entry was chosen, so table lookups subtract 1. The tables and entry lists must therefore keep
// the same order.
struct Choice {
    const char* value;
    const char* label;
    const char* text;  // the entry of the sub-menu
};

constexpr std::array<Choice, 3> kSoundModes = {{
    {"headphones", "Headphones", "Headphones. Sounds come from all around you."},
    {"speakers", "Speakers", "Speakers. A wider stereo sound for speakers."},
    {"stereo", "Plain stereo", "Plain stereo. Sounds only move from left to right."},
}};

constexpr std::array<Choice, 3> kLatencies = {{
    {"low", "Low", "Low. Sounds respond fastest, but may crackle on older sound hardware."},
    {"normal", "Normal", "Normal."},
    {"relaxed", "Relaxed", "Relaxed. Sounds respond a little later, and are steadier."},
}};

// A value the table does not know shows as the table's entry `fallback`.
std::string label_of(const std::array<Choice, 3>& table, const std::string& value, std::size_t fallback) {
    // The comparison is by content, since value is a std::string. The fallback changes only the
    // label shown; the stored option stays as it is.
    for (const Choice& c : table)
        if (value == c.value) return c.label;
    return table[fallback].label;
}

// The texts come out in table order, which lets a caller turn the menu's answer straight into a
// table index.
std::vector<std::string> texts_of(const std::array<Choice, 3>& table) {
    std::vector<std::string> out;
    for (const Choice& c : table) out.emplace_back(c.text);
    return out;
}

bool contains(const std::vector<std::string>& list, const std::string& key) {
    return std::find(list.begin(), list.end(), key) != list.end();
}

std::string readout_label(const std::string& key) {
    for (const auto& [k, label] : READOUT_PARTS)
        if (k == key) return label;
    // A key missing from READOUT_PARTS is shown as it stands.
    return key;
}

// One on/off switch: the current state said (or put in the question), the question asked, the
// answer stored and confirmed. Returns whether the player said yes.
struct Switch {
    // When empty, nothing is said before the question, so the player hears the old state only if
    // state_in_question is set.
    std::optional<std::string> current;  // said before the question, the state words appended
    std::string question;
    bool state_in_question = false;  // the question ends with the state words
    std::string confirmation;
    const char* on_words;
    const char* off_words;
};

// Only an answer of 1 counts as yes; every other result is confirmed with the off words and
// returned as false, whatever the state was before. The function stores nothing, so the caller
// must assign the result and save it.
bool ask_switch(const Switch& s, bool now_on) {
    const char* now_words = now_on ? s.on_words : s.off_words;
    // The texts end in a space so that the state word can follow: "Auto-scrolling of story text is
    // currently " with now_on true is spoken as "Auto-scrolling of story text is currently
    // enabled."
    if (s.current) talk(*s.current + now_words + ".");
    std::string question = s.question;
    if (s.state_in_question) question += std::string(now_words) + ".";
    bool yes = ask_y_or_n(question) == 1;
    talk(s.confirmation + (yes ? s.on_words : s.off_words) + ".");
    return yes;
}

}  // namespace

void setup_options::audio_menu() {
    for (;;) {
        // The entries are built anew on each pass, so a change made below shows in its label at
        // once. Fallbacks 0 and 1 are Headphones and Normal, the same pair that restoring the
        // defaults sets.
        std::vector<std::string> entries = {"3D sound: " + label_of(kSoundModes, sound_3d, 0),
                                            "Audio delay: " + label_of(kLatencies, audio_latency, 1),
                                            "Restore defaults"};
        std::optional<int> choice =
            scroll_menu(entries, true, "3D audio. Changes take effect the next time you start the game.");
        if (!choice) {
            save_settings(*this);
            return;
        }
        if (*choice == 1) {
            if (auto mode = scroll_menu(texts_of(kSoundModes), true, "Select how you listen.")) {
                // An answer of 2 gives index 1, which is Speakers, so "speakers" is stored.
                const Choice& c = kSoundModes[*mode - 1];
                sound_3d = c.value;
                talk(std::string("3D sound is set to ") + c.label +
                     ". This takes effect the next time you start the game.");
            }
        } else if (*choice == 2) {
            if (auto delay = scroll_menu(texts_of(kLatencies), true, "Select the audio delay.")) {
                const Choice& c = kLatencies[*delay - 1];
                audio_latency = c.value;
                talk(std::string("Audio delay is set to ") + c.label +
                     ". This takes effect the next time you start the game.");
            }
        } else if (ask_y_or_n("Restore the 3D audio settings to headphones with a normal audio delay?") ==
                   1) {
            sound_3d = "headphones";
            audio_latency = "normal";
            talk("The 3D audio settings are restored. This takes effect the next time you start the game.");
        }
        // This is also reached when a sub-menu was left without a choice or the question was
        // declined; the unchanged options are then saved again.
        save_settings(*this);
    }
}

void setup_options::camera_menu() {
    struct Camera {
        const char* value;
        const char* text;
        const char* words;
        const char* confirmation;
    };
    // The value strings must stay among those the settings reader accepts for camera_view, or the
    // choice would be dropped at the next reading.
    static constexpr std::array<Camera, 2> kCameras = {{
        {"third",
         "Behind the hero. The camera follows from behind and above, and you and your party are on screen.",
         "behind the hero", "behind the hero."},
        {"first", "First person. The camera looks through the hero's eyes.", "through the hero's eyes",
         "first person."},
    }};
    // Anything but "third" is first person.
    const Camera& now = camera_view == "third" ? kCameras[0] : kCameras[1];
    std::optional<int> choice = scroll_menu({kCameras[0].text, kCameras[1].text}, true,
                                            std::string("Camera view. It is currently ") + now.words + ".");
    if (choice) {
        const Camera& picked = kCameras[*choice - 1];
        camera_view = picked.value;
        talk(std::string("The camera is now ") + picked.confirmation);
    }
    save_settings(*this);
}

void setup_options::readout_menu() {
    for (;;) {
        // The qualifier is needed because the field readout_order hides the free function of that
        // name inside the class. The function returns every known part once: with parts a, b, c
        // and a stored order of just b, it gives b, a, c.
        std::vector<std::string> order = gravindor::readout_order(*this);
        const std::size_t n = order.size();
        std::vector<std::string> entries;
        for (std::size_t i = 0; i < n; ++i) {
            const char* state = contains(readout_off, order[i]) ? "off" : "on";
            entries.push_back(readout_label(order[i]) + ": " + state + ", number " + std::to_string(i + 1) +
                              " of " + std::to_string(n));
        }
        entries.emplace_back("Restore the usual order, with everything on");
        std::optional<int> choice =
            scroll_menu(entries, true,
                        "What X reads out, and in what order. The look around when you "
                        "stand still says the same. Choose a part to change it.");
        if (!choice) {
            save_settings(*this);
            return;
        }
        // The parts take numbers 1 to n and the restore entry comes right after them, so only n +
        // 1 is greater than n.
        if (static_cast<std::size_t>(*choice) > n) {
            if (ask_y_or_n("Put everything back in the usual order, with every part on?") == 1) {
                // An empty order makes the free readout_order fall back on the order of
                // READOUT_PARTS, so the usual order need not be written out.
                readout_order.clear();
                readout_off.clear();
                talk("X reads out everything in the usual order.");
            }
            save_settings(*this);
            continue;
        }
        // The key is passed by reference into this pass's own copy of the order. The part menu
        // changes the field and its own copy, so the reference stays valid throughout.
        readout_part_menu(order[*choice - 1]);
    }
}

void setup_options::readout_part_menu(const std::string& key) {
    const std::string label = readout_label(key);
    for (;;) {
        // The order is read again on each pass, because a move in the pass before has changed the
        // part's position.
        std::vector<std::string> order = gravindor::readout_order(*this);
        const std::size_t n = order.size();
        // The key must be one that readout_order returns, as readout_menu ensures; otherwise p
        // would equal n and point past the end.
        const std::size_t p =
            static_cast<std::size_t>(std::find(order.begin(), order.end(), key) - order.begin());
        const bool off = contains(readout_off, key);
        std::vector<std::string> actions = {off ? "Turn it on" : "Turn it off"};
        // The first part cannot move earlier and the last cannot move later, which keeps p - 1 and
        // p + 1 within the list when they are used below.
        if (p > 0) actions.emplace_back("Move it earlier");
        if (p + 1 < n) actions.emplace_back("Move it later");
        std::optional<int> choice = scroll_menu(actions, true,
                                                label + " is " + (off ? "off" : "on") + ", number " +
                                                    std::to_string(p + 1) + " of " + std::to_string(n) + ".");
        if (!choice) return;
        // The action is recognised by its text, as its number shifts: for the first part, entry 2
        // is "Move it later", while for a middle part it is "Move it earlier". Rewording an entry
        // means changing the tests below too.
        const std::string& action = actions[*choice - 1];
        if (action.starts_with("Turn it")) {
            if (off) {
                // Every copy goes, so a part listed twice by an older file does not stay off.
                std::erase(readout_off, key);
                talk(label + " is on.");
            } else {
                // This runs only when the key is not in the list yet, so no duplicate is added.
                readout_off.push_back(key);
                talk(label + " is off.");
            }
        } else {
            std::size_t to = action == "Move it earlier" ? p - 1 : p + 1;
            std::swap(order[p], order[to]);
            // The full order is stored, including parts the field did not list before. Moving the
            // third of five parts earlier swaps indexes 2 and 1 and is spoken as number 2 of 5.
            readout_order = order;
            talk(label + " is now number " + std::to_string(to + 1) + " of " + std::to_string(n) + ".");
        }
        save_settings(*this);
    }
}

void setup_options::set_idle_look() {
    idle_look = ask_switch({"Looking around when you stand still is currently ",
                            "Should the game tell you what is around you when you have stood still for a few "
                            "seconds, the same as pressing X?",
                            false, "Looking around when idle is now ", "on", "off"},
                           idle_look);
    save_settings(*this);
}

void setup_options::set_ally_chatter() {
    ally_chatter = ask_switch(
        {std::nullopt, "Should party members occasionally speak up on their own while you're out exploring?",
         false, "Ally chatter is now ", "enabled", "disabled"},
        ally_chatter);
    save_settings(*this);
}

void setup_options::set_piper() {
    enhanced_voicing = ask_switch({"Enhanced character voicing is currently ",
                                   "Do you want to use the enhanced character voicing feature?", false,
                                   "Enhanced character voices are now ", "enabled", "disabled"},
                                  enhanced_voicing);
    save_settings(*this);
}

void setup_options::set_scroll() {
    bool yes = ask_switch(
        {"Auto-scrolling of story text is currently ", "Do you want the story text to scroll automatically?",
         false, "Auto-scroll is now ", "enabled", "disabled"},
        auto_scroll != 0);
    // The option is kept as the number 0 or 1, the only values the settings reader takes for it.
    auto_scroll = yes ? 1 : 0;
    save_settings(*this);
}

// Here the state ends the question itself, as in "Right now they are enabled.", so nothing is said
// beforehand.
void setup_options::nav_cues_menu() {
    bool yes = ask_switch({std::nullopt,
                           "Do you want extra audio cues for navigation -- wall-proximity tones, wall/border "
                           "announcements, and beacon pings? Right now they are ",
                           true, "Navigation audio cues are now ", "enabled", "disabled"},
                          blind_nav_cues != 0);
    blind_nav_cues = yes ? 1 : 0;
    save_settings(*this);
}

void setup_options::resolution_menu() {
    const auto [base_w, base_h] = window::game_window_size;
    const auto [desktop_w, desktop_h] = screen::desktop_size();
    std::vector<std::pair<int, int>> sizes = {{base_w, base_h}};
    // Sizes grow with k, so the first that exceeds the desktop in either direction ends the list.
    // With a base of 1000 by 700 on a desktop of 1366 by 1000, 1200 by 900 fits and 1400 by 1100
    // does not. The base size is offered even if the desktop is smaller.
    for (int k = 1; k <= 4; ++k) {
        int w = base_w + 200 * k, h = base_h + 200 * k;
        if (w > desktop_w || h > desktop_h) break;
        sizes.emplace_back(w, h);
    }
    std::vector<std::string> entries;
    for (const auto& [w, h] : sizes) entries.push_back(std::to_string(w) + " by " + std::to_string(h));
    entries.front() += " (minimum)";
    entries.emplace_back("Fullscreen");

    std::optional<int> choice = scroll_menu(entries, true, "Choose a screen size.");
    if (!choice) return;
    // Fullscreen follows the sizes: with two sizes it is entry 3, and 3 > 2.
    const bool fullscreen = static_cast<std::size_t>(*choice) > sizes.size();

    if (window::use_3d) {
        if (fullscreen) {
            window::fullscreen_active = true;
            if (window_3d.set_fullscreen) window_3d.set_fullscreen(true);
            talk("Switched to fullscreen.");
            return;
        }
        const auto [w, h] = sizes[*choice - 1];
        // Fullscreen is left before the new size is set, and the flag is cleared along with it.
        if (window::fullscreen_active) {
            window::fullscreen_active = false;
            if (window_3d.set_fullscreen) window_3d.set_fullscreen(false);
        }
        if (window_3d.set_size) window_3d.set_size(w, h);
        talk("Screen size set to " + std::to_string(w) + " by " + std::to_string(h) + ".");
        return;
    }

    if (fullscreen) {
        if (!window::fullscreen_active) {
            // The window's size has to be noted before set_mode changes it. The check on
            // fullscreen_active keeps a second choice of fullscreen from overwriting windowed_size
            // with the fullscreen size.
            if (SDL_Surface* win = screen::game_window()) window::windowed_size = {win->w, win->h};
            screen::set_mode(desktop_w, desktop_h, screen::Mode::borderless);
            window::fullscreen_active = true;
        }
        talk("Switched to fullscreen.");
        return;
    }
    const auto [w, h] = sizes[*choice - 1];
    window::fullscreen_active = false;
    window::windowed_size = {w, h};
    screen::set_mode(w, h, screen::Mode::resizable);
    talk("Screen size set to " + std::to_string(w) + " by " + std::to_string(h) + ".");
}

void setup_options::update_menu(update_check::Updater& updates) {
    // The result of option replaces the field update_check; in the parameter's type the same name
    // means the namespace.
    update_check = updates.option([](const std::string& line) { talk(line); }, say_yes, choose_one);
    save_settings(*this);
}

}  // namespace gravindor
