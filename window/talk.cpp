#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "base/plain_file.h"
#include "base/state_record.h"
#include "window/window.h"
#include "window/screen.h"

namespace window {

namespace {
// Why the transcript is not being kept, from the first line that could not be written to it.
std::optional<std::string> transcript_trouble;

void note_trouble(std::string why) {
    if (!transcript_trouble) transcript_trouble = std::move(why);
}
}  // namespace

void append_transcript(const std::string& line) {
    int fd = -1;
    try {
        fd = plain_file::open_to_append(rel_path("/data/text output.txt"));
    } catch (const plain_file::NotPlain& e) {
        note_trouble(e.what());
        return;
    } catch (const std::system_error& e) {
        note_trouble(plain_file::words_for(e.code().value()));
        return;
    }
    const std::string text = line + '\n';
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            note_trouble(plain_file::words_for(errno));
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

std::optional<std::string> transcript_fault() {
    return transcript_trouble;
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

namespace window {
namespace {
const state_record::Register window_talk_state = GRAVINDOR_STATE(
    "window::(anonymous namespace)::", Lasts::process, Stage::window, [] { transcript_trouble.reset(); },
    transcript_trouble);
}  // namespace
}  // namespace window
