// Key presses that silence speech: a filter on the game's event reads, which also keeps the idle
// hooks running in every input loop.
#include "speech/idlehooks.h"
#include "speech/voice.h"

namespace voice {

void PiperSpeech::watch_keypresses() {
    auto alive = alive_;
    // Added after the 3D view's wrappers, so this one is outside them: the 3D frame and its keys
    // come first, then the key test and the idle hooks.
    events::add_read_wrapper([this, alive](const events::Read& read, const events::Reader& previous) {
        std::vector<events::Event> got = previous(read);
        if (*alive) note_events(got);
        idlehooks::run_idle_hooks();
        return got;
    });
}

void PiperSpeech::note_events(const std::vector<events::Event>& events) {
    if (!stop_on_keypress) return;
    for (const events::Event& e : events) {
        if (e.type != events::Type::key_down || QUIET_KEYS.count(e.key)) continue;
        if (busy()) stop();
        return;
    }
}

}  // namespace voice
