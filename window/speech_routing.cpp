#include "window/speech_routing.h"

#include <algorithm>
#include <cmath>

#include "audio/assets.h"
#include "audio/mixer.h"
#include "base/game_clock.h"
#include "base/errlog.h"
#include "base/pyrules.h"
#include "base/state_record.h"
#include "base/threads.h"
#include "speech/default_voices.h"
#include "speech/idlehooks.h"
#include "window/events.h"
#include "window/window.h"

namespace window {

// The engine lives until the process ends (unless the window module is put back as a fresh
// process has it), and its own exit handler stops the voice-engine processes and removes its
// temporary folder before static objects go away.
voice::PiperSpeech* speech = nullptr;

namespace {

std::unique_ptr<screen_reader::Output> screen_reader_output;
const state_record::Register screen_reader_kept_state = GRAVINDOR_STATE_KEPT(
    "window::(anonymous namespace)::",
    "the screen reader's connection, opened on the first line it says and held to the end",
    screen_reader_output);

// When the screen reader will have read every line handed to it, on the game's clock. A reader
// tells nothing back, so it is reckoned from the lines' lengths at a reader's usual pace.
double reader_done_at = 0;
const state_record::Register reader_done_state = GRAVINDOR_STATE(
    "window::(anonymous namespace)::", Lasts::game, Stage::people, [] { reader_done_at = 0; }, reader_done_at);

}  // namespace

double reader_pace = kReaderCharactersPerSecond;
const state_record::Register reader_pace_state = GRAVINDOR_STATE(
    "window::", Lasts::process, Stage::window, [] { reader_pace = kReaderCharactersPerSecond; }, reader_pace);

namespace {

std::unique_ptr<screen_reader::Output>& screen_reader_slot() {
    return screen_reader_output;
}

bool tts_names_speech_engine() {
    if (!tts.is_list() || tts.as_list().empty()) return true;
    return !tts.as_list()[0].is_none();
}

double tts_volume() {
    if (!tts.is_list() || tts.as_list().size() <= 2) return 1.0;
    return tts.as_list()[2].as_float();
}

// The narrator settings of the settings file, each left out when it is missing or cannot be used.
// A narrator entry the file holds but the engine cannot take must not cost the player the neural
// voice, so it is reported and ignored.
void apply_saved_narrator() {
    PyValue stored = PyValue::dict();
    try {
        if (good_file("/data/settings.mbs")) stored = unpack("/data/settings.mbs");
    } catch (const std::exception&) {
        stored = PyValue::dict();
    }
    if (!stored.is_dict()) return;
    const PyValue::Dict& settings = stored.as_dict();

    Json entry = nullptr;
    if (const PyValue* v = settings.find("narrator_voice"); v && !v->is_none()) {
        try {
            entry = v->to_json();
            voice::entry_to_spec(entry);
        } catch (const std::exception&) {
            errlog::log("voice",
                        "narrator voice in the settings not used: " + threads::describe_current_exception());
            entry = nullptr;
        }
    }
    std::optional<double> speed;
    if (const PyValue* v = settings.find("narrator_speed"); v && !v->is_none()) {
        // The speed the options keep from the file, so the voice speaks as the options say.
        if (v->is_number() && v->as_float() >= kFastestNarrator && v->as_float() <= kSlowestNarrator)
            speed = v->as_float();
        else
            errlog::log("voice", "narrator speed in the settings not used: " + v->repr().substr(0, 80));
    }
    narrator_settings_changed(entry, speed);
}

SpeechHooks default_speech_hooks() {
    return {
        [] { init_speech(); },
        [](const std::string& line) { return say_line(line); },
        [](const std::string& line) { screen_reader_say(line); },
        [] { wait_speech(); },
        [] { return speech != nullptr; },
        [] { return speech && speech->busy(); },
        [](const Json& role) { return speech && speech->available(role); },
        [](const std::string& text, const Json& role) {
            return speech ? speech->sound_for(text, role) : mixer::Sound();
        },
        [](const std::vector<std::string>& lines, const Json& role) {
            if (speech) speech->prewarm(lines, role);
        },
    };
}

}  // namespace

gravindor::hook_slots::Hook<bool()> piper_on = tts_names_speech_engine;
// No higher floor fills the speech calls or the idle pass: they stay slots as the speech devices'
// test doubles (the tests' recording narrator, and speech playback stepped by hand).
SpeechHooks speech_hooks = default_speech_hooks();
gravindor::hook_slots::Hook<void()> run_idle_hooks = idlehooks::run_idle_hooks;
const gravindor::hook_slots::Register speech_routing_slots =
    GRAVINDOR_HOOK_SLOTS("window::", piper_on, speech_hooks.startup, speech_hooks.say_narrator,
                         speech_hooks.screen_reader_say, speech_hooks.wait_speech, speech_hooks.voice_on,
                         speech_hooks.voice_busy, speech_hooks.has_voice, speech_hooks.voiced_line,
                         speech_hooks.make_ahead, run_idle_hooks);
const state_record::Register speech_routing_process_state = GRAVINDOR_STATE(
    "window::", Lasts::process, Stage::window, reset_window_module, speech, piper_on, speech_hooks,
    run_idle_hooks);

void reset_speech_module() {
    delete speech;
    speech = nullptr;
    screen_reader_slot().reset();
    piper_on = tts_names_speech_engine;
    speech_hooks = default_speech_hooks();
    run_idle_hooks = idlehooks::run_idle_hooks;
}

voice::PiperSpeech* init_speech() {
    if (speech) return speech;
    std::unique_ptr<voice::PiperSpeech> engine;
    try {
        mixer::set_reserved(1);
        engine = std::make_unique<voice::PiperSpeech>();
        speech = engine.get();
        engine->load_cast(default_voices::DEFAULT_VOICES());
        try {
            engine->load_cast(assets::load_json("voices.json"));
        } catch (const std::exception&) {
            errlog::line("voices.json not read: " + threads::describe_current_exception());
        }
        engine->fallback = [](const std::string& line) { screen_reader_say(line); };
        apply_saved_narrator();
        engine->volume = tts_volume();
    } catch (const std::exception&) {
        errlog::line("Piper speech could not start: " + threads::describe_current_exception());
        speech = nullptr;
        // A half-made engine gets no lines; it is shut down so nothing of it runs on.
        return nullptr;
    }
    return engine.release();
}

bool say_line(const std::string& x, const Json& role, bool interrupt, bool polite) {
    bool character = !role.is_null() && role != Json("narrator");
    if (speech && (character || (piper_on && piper_on()))) {
        if (speech->say(x, role, interrupt, polite)) return true;
    }
    if (interrupt && speech) speech->stop();
    screen_reader_say(x, interrupt);
    return false;
}

screen_reader::Output& get_screen_reader() {
    auto& slot = screen_reader_slot();
    if (!slot) slot = screen_reader::make_auto();
    return *slot;
}

void use_screen_reader(std::unique_ptr<screen_reader::Output> output) {
    screen_reader_slot() = std::move(output);
    reader_pace = 0;
}

void screen_reader_say(const std::string& x, bool interrupt) {
    const double now = game_clock::now();
    const double reading = reader_pace > 0 ? static_cast<double>(py::length(x)) / reader_pace : 0.0;
    reader_done_at = (interrupt ? now : std::max(now, reader_done_at)) + reading;
    try {
        get_screen_reader().output(x, interrupt);
    } catch (const std::exception&) {
        errlog::line("screen reader failed: " + threads::describe_current_exception());
    }
}

bool speech_said() {
    if (speech && speech->busy()) return false;
    return game_clock::now() >= reader_done_at;
}

double reader_reads_until() {
    return reader_done_at;
}

void narrator_settings_changed(const Json& entry, std::optional<double> speed) {
    if (!speech) return;
    auto it = speech->cast.find("narrator");
    Json spec = it != speech->cast.end() ? *it : Json::object();
    if (!entry.is_null() && !entry.empty()) spec = voice::entry_to_spec(entry);
    if (speed) spec["length_scale"] = py::round(*speed, 2);
    if (!spec.empty()) speech->cast["narrator"] = spec;
}

void wait_speech() {
    if (!speech) return;
    events::SpokenWait listening;
    while (speech->busy()) {
        for (const events::Event& e : events::get()) handle_quit(e);
        idlehooks::run_idle_hooks();
        game_clock::sleep(0.008);
    }
}

}  // namespace window
