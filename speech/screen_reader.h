// The player's screen reader: where every line goes that the neural voice does not speak. On Linux
// that is speech-dispatcher (Orca and the other readers speak through it); where no
// speech-dispatcher answers, espeak-ng speaks as the system voice; where neither exists the line
// is not heard, but it still reaches the transcript. Used by the speech routing of window.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace screen_reader {

// One way of speaking a line. output() may throw; the router catches and logs it.
class Output {
  public:
    virtual ~Output() = default;
    // interrupt: what the output is saying now is cut off first.
    virtual void output(std::string_view text, bool interrupt) = 0;
    // "speech-dispatcher", "espeak-ng" or "silent".
    virtual std::string name() const = 0;
};

std::unique_ptr<Output> make_speech_dispatcher();  // null when no speech-dispatcher answers
std::unique_ptr<Output> make_espeak();             // null when espeak-ng cannot start
std::unique_ptr<Output> make_silent();
// The first of the three that starts.
std::unique_ptr<Output> make_auto();

}  // namespace screen_reader
