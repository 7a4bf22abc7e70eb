#include "core/speaking.h"

#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/game_clock.h"
#include "combat/screen.h"
#include "core/game_state.h"
#include "core/said_as_typed.h"
#include "menus/menus.h"
#include "base/pyrules.h"
#include "base/state_record.h"
#include "speech/idlehooks.h"
#include "speech/voice.h"
#include "tables/tables.h"
#include "window/window.h"
#include "window/speech_routing.h"
#include "window/screen.h"

namespace gravindor {

namespace {

// The key that cut a line of the readout being spoken, kept for the game to act on.
int readout_depth = 0;
std::optional<events::Event> readout_key;
bool readout_typed_only = false;
// With typed_only, the typing key that cut the line and every key read after it while the line
// winds down, in order.
std::vector<events::Event> typed_ahead;

bool types_a_character(const events::Event& e) {
    return !e.unicode.empty() && static_cast<unsigned char>(e.unicode[0]) >= 0x20 && e.unicode != "\x7f";
}

// The keys that begin a typed answer: a character, Escape, which leaves the question, and Enter,
// which gives the answer (the one kept, or none, which is refused).
bool begins_an_answer(const events::Event& e) {
    return types_a_character(e) || e.key == SDLK_ESCAPE || e.key == SDLK_RETURN || e.key == SDLK_KP_ENTER;
}

int hush_depth = 0;
bool as_typed = false;
std::uint64_t hushes_begun = 0;

bool is_narrator(const Json& role) {
    return role.is_null() || role == Json("narrator");
}

}  // namespace

void talk(const std::optional<std::string>& x, const TalkOptions& options) {
    if (!x || *x == "[]") return;
    std::string text = subs(*x);
    if (is_narrator(options.role)) text = narrator_case(text);

    if (options.who && !options.who->empty())
        log_text_output(*options.who + ": " + text);
    else
        log_text_output(text);

    // Nothing to draw on before the window exists (a failure reported during start-up).
    if (screen::game_window()) {
        refresh_combat_hud();
        window::render_text(text, options.who);
    }

    bool said = window::say_line(text, options.role, options.interrupt, options.polite);
    bool wait = options.wait.value_or(!player.in_menu && !options.interrupt && !options.polite);
    if (said && wait) wait_for_speech();
}

void fasttalk(const std::string& x) {
    std::string text = subs(x);
    window::say_line(text);
    log_text_output(text);
}

void screen_reader_talk(const std::string& x) {
    std::string text = subs(x);
    window::screen_reader_say(text, false);
    log_text_output(text);
}

void wait_for_speech() {
    if (!window::speech) return;
    events::SpokenWait listening;
    game_clock::FrameClock clock;
    while (window::speech && window::speech->busy()) {
        clock.tick(60);
        for (const events::Event& e : events::get()) {
            if (readout_depth > 0 && readout_typed_only && e.type == events::Type::key_down &&
                (!typed_ahead.empty() || (begins_an_answer(e) && talk_stop(events::key_state(), e.key))))
                typed_ahead.push_back(e);
            else if (readout_depth > 0 && !readout_typed_only && !readout_key &&
                     e.type == events::Type::key_down && talk_stop(events::key_state(), e.key))
                readout_key = e;
            handle_window_event(e);
        }
        idlehooks::run_idle_hooks();
    }
}

ViewHush::ViewHush() {
    view_hush_begins();
    ++hush_depth;
}

ViewHush::~ViewHush() {
    --hush_depth;
}

void view_hush_begins() {
    ++hushes_begun;
}

std::uint64_t view_hushes_begun() {
    return hushes_begun;
}

bool view_hushed() {
    return hush_depth > 0;
}

ReadoutScope::ReadoutScope(bool typed_only) {
    if (readout_depth++ > 0) return;
    readout_key.reset();
    typed_ahead.clear();
    readout_typed_only = typed_only;
}

ReadoutScope::~ReadoutScope() {
    if (--readout_depth > 0) return;
    // What was read while the line wound down was read once already (and passed the 3D view's key
    // filter): it goes back as read, the typed keys first, then the key that ended the readout.
    for (events::Event& e : typed_ahead) events::hand_back(std::move(e));
    typed_ahead.clear();
    if (!readout_key) return;
    events::hand_back(*readout_key);
    readout_key.reset();
}

bool ReadoutScope::cut() const {
    return readout_key.has_value() || !typed_ahead.empty();
}

std::optional<SDL_Keycode> ReadoutScope::cut_by() const {
    if (readout_key) return readout_key->key;
    return std::nullopt;
}

int talk_stop(const events::KeyState&, SDL_Keycode key) {
    if (player.in_menu) return 0;
    if (voice::QUIET_KEYS.count(key)) return 0;
    return 1;
}

void clean_talky() {
    for (const char* name : {"talky.wav", "talky2.wav", "talky3.wav", "talky4.wav"}) {
        try {
            if (!window::good_file(std::string("/data/") + name)) continue;
            std::error_code ec;
            std::filesystem::remove(std::filesystem::path("data") / name, ec);
        } catch (const std::exception&) {
            // A file that cannot even be looked at is left where it is, like one that cannot be removed.
        }
    }
}

void log_text_output(const std::string& line) {
    window::append_transcript(line);
}

SaidAsTyped::SaidAsTyped(bool on) : was_(as_typed) {
    as_typed = on;
}

SaidAsTyped::~SaidAsTyped() {
    as_typed = was_;
}

std::string subs(const std::string& msg) {
    if (as_typed) return msg;
    std::string text = msg;
    text = py::replace(text, "%p", player.title());
    text = py::replace(text, "_prince", tables::princename);
    text = py::replace(text, "%boss", tables::bigbossname);
    text = py::replace(text, "%b2", tables::bigbossname2);
    text = py::replace(text, "%elder", tables::progenitor);
    for (const char* key : {"_he", "_his", "_him", "_self", "%son"})
        text = py::replace(text, key, *player.genderize(key));
    return text;
}

std::string narrator_case(std::string_view text) {
    // Only the first letter is raised: lowering the rest would cost names their capitals, and a
    // braille reader reads "Queen elowen" as written.
    std::string out(text);
    // A line that begins with a path ("data/view3d.json holds ...") keeps it as written: the
    // case of a file's name matters.
    const std::string_view first = text.substr(0, text.find(' '));
    if (first.find('/') != std::string_view::npos) return out;
    if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

void install_narrator_test() {
    window::piper_on = [] { return setup.tts.engine.has_value(); };
}

}  // namespace gravindor

namespace gravindor {
namespace {
const state_record::Register speaking_kept_state = GRAVINDOR_STATE_KEPT(
    "gravindor::(anonymous namespace)::",
    "depths and keys of the readouts and hushes open on the stack, which their scopes put back as they "
    "close; the count of hushes only grows, as the 3D view compares it with the last it saw",
    readout_depth, readout_key, readout_typed_only, typed_ahead, hush_depth, as_typed, hushes_begun);
}  // namespace
}  // namespace gravindor
