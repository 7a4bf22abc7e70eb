#include <fstream>

#include "window/window.h"
#include "window/screen.h"

namespace window {

void append_transcript(const std::string& line) {
    std::ofstream out(rel_path("/data/text output.txt"), std::ios::app | std::ios::binary);
    out << line << '\n';
}

void talk(const std::string& line) {
    // A copy refused at start-up speaks before any window exists.
    if (renderize && screen::game_window()) render_text(line);
    // A line the screen reader took is not waited for: only the engine's playback can be.
    bool voiced = speech_hooks.say_narrator && speech_hooks.say_narrator(line);
    if (voiced && speech_hooks.wait_speech) speech_hooks.wait_speech();
    append_transcript(line);
    do_wait(5);
}

void screen_reader_talk(const std::string& line) {
    if (speech_hooks.screen_reader_say) speech_hooks.screen_reader_say(line);
    append_transcript(line);
}

}  // namespace window
