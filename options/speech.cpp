// The option menus for the narrator (neural voice or screen reader, voice, speed), the speech volume
// and the music volume.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "audio/mixer.h"
#include "audio/sounds.h"
#include "base/game_clock.h"
#include "base/errlog.h"
#include "core/game_state.h"
#include "menus/menus.h"
#include "base/pyrules.h"
#include "options/setup_options.h"
#include "core/speaking.h"
#include "base/threads.h"
#include "speech/piper.h"
#include "speech/voice.h"
#include "window/events.h"
#include "window/window.h"
#include "window/speech_routing.h"

namespace gravindor {

namespace {

// Shared by toggle_voice and tts_menu, the two places that turn the neural voice on. Both say it
// and return with the settings untouched.
const char* const kVoiceFilesMissing =
    "The Piper voice files are missing, so your screen reader will keep speaking.";

// The pointer is tested first, so a run with no speech object at all counts as having no neural
// voice.
bool neural_voice_available() {
    return window::speech && window::speech->available();
}

bool is_key(const events::Event& e, std::initializer_list<SDL_Keycode> keys) {
    return std::find(keys.begin(), keys.end(), e.key) != keys.end();
}

// The second field of a voice entry may be text or a number. Text is returned bare because dump()
// would wrap it in quotation marks; a number such as 3 becomes "3".
std::string entry_text(const Json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// A volume screen: Up and Down step it (`step` with 2 or 1) until Enter or Space, which say
// `confirmed` when there is a line, or Escape, which goes back as in a menu, the volume as stepped.
void volume_screen(const std::string& intro, const std::function<void(int)>& step,
                   const std::optional<std::string>& confirmed) {
    talk(intro);
    game_clock::FrameClock clock;
    for (;;) {
        clock.tick(60);
        for (const events::Event& e : events::get()) {
            // This loop takes over the event queue while the screen is open, so window events have
            // to be passed on from here, before anything but key presses is skipped.
            handle_window_event(e);
            if (e.type != events::Type::key_down) continue;
            if (is_key(e, {SDLK_UP, SDLK_KP_8})) {
                step(2);
            } else if (is_key(e, {SDLK_DOWN, SDLK_KP_2})) {
                step(1);
            } else if (is_key(e, {SDLK_RETURN, SDLK_KP_ENTER, SDLK_SPACE})) {
                if (confirmed) talk(*confirmed);
                // Leaves from inside the batch: events that came after the confirming key in the
                // same batch are not looked at.
                return;
            } else if (e.key == SDLK_ESCAPE) {
                // There is no old volume to restore, since the step functions store and save each
                // change as it is made.
                sounds::sound_play(sounds::book_close);
                return;
            }
        }
    }
}

// Reached from tts_menu only while the neural voice is on, so the screen reader refusal in
// set_tts_volume does not come up here. No confirming line is passed because each step already
// speaks the new percentage.
void adjust_tts_volume(setup_options& options) {
    volume_screen("Use the up and down keys to adjust the TTS volume. Press ENTER or SPACE to confirm.",
                  [&options](int x) { options.set_tts_volume(x); }, std::nullopt);
}

}  // namespace

// Call it after changing narrator_voice or narrator_speed, since assigning the fields alone does
// not reach the engine. An exception goes no further than the log and the fields keep their
// values, so the callers carry on and save.
void setup_options::apply_narrator() {
    try {
        window::narrator_settings_changed(narrator_voice, narrator_speed);
    } catch (const std::exception&) {
        // A voice entry from an older settings file or a save may name no usable voice; the
        // narrator then keeps the voice it has.
        errlog::log("settings", "narrator voice not used: " + threads::describe_current_exception());
    }
}

void setup_options::toggle_voice() {
    // Silences the line in progress before the switch, so that it does not run on under the
    // announcement.
    if (window::speech) window::speech->stop();
    // Tests whether a value is present, not what it is: the neural voice is stored as 0, so
    // testing the number itself would take it for off.
    if (!tts.engine) {
        if (!neural_voice_available()) {
            error(kVoiceFilesMissing);
            return;
        }
        // The field changes before talk is called, so whatever reads it while the line is spoken
        // finds the new choice.
        tts.engine = 0;
        talk("Narrator: Piper voice.", {.interrupt = true});
    } else {
        tts.engine.reset();
        talk("Narrator: your screen reader.", {.interrupt = true});
    }
    save_settings(*this);
}

// Asks for a model first and then, if that model has several speakers, for one of them. Nothing is
// stored until both answers are in, so going back from either menu leaves the narrator as it was.
void setup_options::pick_narrator_voice() {
    Json entries = piper::compile_data();
    std::vector<std::string> models;
    for (const Json& entry : entries) {
        std::string model = voice::model_name(entry.at(0));
        // A model with several speakers has one entry for each, so its name is added only the
        // first time. Entries for models A, A and B give a menu of A and B.
        if (std::find(models.begin(), models.end(), model) == models.end()) models.push_back(model);
    }
    if (models.empty()) {
        error("No Piper voices were found.");
        return;
    }
    std::optional<int> model_choice = scroll_menu(models, true, "Select the narrator voice.");
    if (!model_choice) return;
    // The menu counts from 1 and the vector from 0: choice 1 is models[0].
    const std::string& model = models[*model_choice - 1];

    std::vector<Json> speakers;
    for (const Json& entry : entries)
        if (voice::model_name(entry.at(0)) == model) speakers.push_back(entry);
    // The list cannot be empty here, because the chosen model name was itself taken from one of
    // these entries.
    Json chosen = speakers.front();
    if (speakers.size() > 1) {
        std::vector<std::string> names;
        for (const Json& s : speakers) names.push_back(entry_text(s.at(1)));
        std::optional<int> speaker_choice = scroll_menu(names, true, "Select a speaker.");
        if (!speaker_choice) return;
        chosen = speakers[*speaker_choice - 1];
    }
    narrator_voice = chosen;
    apply_narrator();
    save_settings(*this);
    talk("This is the new narrator voice.", {.interrupt = true});
}

// The options on offer depend on who is narrating, so the same number can mean different things.
// The choice is therefore matched by its text, and a label changed in a list must be changed in
// its test below too.
void setup_options::tts_menu() {
    std::vector<std::string> entries;
    if (!tts.engine)
        entries = {"Use the Piper narrator voice"};
    else
        entries = {"Select the narrator voice", "Adjust the speaking speed", "Adjust the TTS volume",
                   "Use my screen reader instead"};
    std::optional<int> choice = scroll_menu(entries, true, "Please select an option.");
    if (!choice) return;
    const std::string& entry = entries[*choice - 1];

    if (entry == "Use the Piper narrator voice") {
        if (!neural_voice_available()) {
            error(kVoiceFilesMissing);
            return;
        }
        tts.engine = 0;
        talk("The Piper narrator voice is on.");
    } else if (entry == "Use my screen reader instead") {
        tts.engine.reset();
        if (window::speech) window::speech->stop();
        talk("The narrator is now your screen reader.");
    } else if (entry == "Select the narrator voice") {
        pick_narrator_voice();
    } else if (entry == "Adjust the speaking speed") {
        // The stored value is a length scale, the inverse of speed: 0.8 is shown as 125 percent,
        // 2.0 as 50.
        auto percent = static_cast<std::int64_t>(py::round(100.0 / narrator_speed));
        const PyValue entered =
            text_box("Enter the speaking speed as a percentage, from 50 to 250. 100 is normal. It is now " +
                         std::to_string(percent) + " percent.",
                     "int+back");
        // Escape at the empty entry goes back with the speed as it was.
        if (entered.is_none()) return;
        // Out-of-range entries are pulled to the nearest limit, not refused: 300 becomes 250, a
        // scale of 0.4. Clamping first also keeps zero out of the division below.
        const std::int64_t typed = std::clamp<std::int64_t>(entered.as_int(), 50, 250);
        // Unrounded, so the percentage reads back as it was typed.
        narrator_speed = 100.0 / static_cast<double>(typed);
        apply_narrator();
        talk("The narrator will now speak at " + std::to_string(typed) + " percent speed.");
    } else {
        adjust_tts_volume(*this);
    }
    // Branches that did not return early end here, even after the voice choice was cancelled; the
    // unchanged values are then just written again.
    save_settings(*this);
}

void setup_options::set_tts_volume(int x) {
    if (!tts.engine) {
        error("Self-voicing is not enabled.");
        return;
    }
    // Rounded before and after the step so the stored value stays at two decimals: 0.1 + 0.05
    // gives 0.15000000000000002 in binary and is stored as 0.15. The clamp between them keeps the
    // voice from being stepped down to silence.
    double v = py::round(tts.volume, 2);
    if (x == 1) v -= 0.05;
    if (x == 2) v += 0.05;
    v = std::clamp(v, 0.05, 1.0);
    v = py::round(v, 2);
    tts.volume = v;
    if (window::speech) window::speech->volume = v;
    // Rounded before the cast, which would only cut the fraction off: 0.29 * 100 comes out just
    // under 29 and would be spoken as 28.
    talk("The TTS volume is now at " + py::str(static_cast<std::int64_t>(py::round(v * 100))) + "%");
    save_settings(*this);
}

void setup_options::set_music_volume(int x) {
    // Starting from the rounded value stops the noise of earlier steps from adding up:
    // 0.16999999999999998 counts as 0.17 before the next step.
    double v = py::round(music_volume, 2);
    // No rounding after the step: the stored value keeps the sum's binary noise, as older files do.
    if (x == 1) v -= 0.02;
    if (x == 2) v += 0.02;
    // The limit itself counts, so error() is called on reaching full volume as well as on passing
    // it: 0.99 stepped up gives 1.01 and is stored as 1.0.
    if (v >= 1.0) {
        v = 1.0;
        error();
    }
    // Unlike the TTS volume, the music may go down to nothing: 0.01 stepped down gives -0.01 and
    // is stored as 0.
    if (v <= 0.0) {
        v = 0.0;
        error();
    }
    mixer::music::set_volume(v);
    music_volume = v;
    save_settings(*this);
}

// Steps on this screen speak no percentage, so a closing line is passed to confirm the choice.
void setup_options::music_menu() {
    volume_screen("Use the up and down keys to adjust the music volume. Press ENTER or SPACE to confirm.",
                  [this](int x) { set_music_volume(x); }, "Option set.");
}

}  // namespace gravindor
