// The player's screen reader: where every line goes that the neural voice does not speak. On Linux
// that is speech-dispatcher (Orca and the other readers speak through it); where no
// speech-dispatcher answers, espeak-ng speaks as the system voice; where neither exists the line
// is not heard, but it still reaches the transcript. Used by the speech routing of window.
#pragma once

#include <cstddef>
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

// `backend` spoken from a thread of its own, so a back end that blocks (espeak-ng waiting in its
// cancel under a burst of keys) never holds the caller: output() queues the line and returns, an
// interrupting line drops those still queued, and the queue keeps only the newest kQueued lines
// while the back end is slow. After kFailuresToDrop failures in a row the back end is dropped with
// a line in the errors log, and lines go nowhere but the transcript; name() still names it.
inline constexpr std::size_t kQueued = 32;
inline constexpr int kFailuresToDrop = 20;
std::unique_ptr<Output> off_thread(std::unique_ptr<Output> backend);

std::unique_ptr<Output> make_speech_dispatcher();  // null when no speech-dispatcher answers
std::unique_ptr<Output> make_espeak();             // null when espeak-ng cannot start
std::unique_ptr<Output> make_silent();
// The first of the three that starts, off the caller's thread as off_thread makes it.
std::unique_ptr<Output> make_auto();

}  // namespace screen_reader
