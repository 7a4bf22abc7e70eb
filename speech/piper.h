// The outside voice engine as the game sees it on disk and as a child process: starting the program
// with an argument list (no shell) and pipes, reading what it prints on a thread of its own,
// ending and reaping it; and the installed voice scan that lists the voices in its voices folder
// as voices.json entries. The speech engine (speech/voice.h) and the narrator-voice chooser call it.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/json.h"

namespace piper {

namespace fs = std::filesystem;

// A running child with its standard input and output as pipes and its error output discarded.
// It runs in a process group of its own, so what it starts itself ends with it.
class ChildProcess {
  public:
    // Starts argv[0] (a path; no search, no shell) in the folder `cwd`. Every descriptor of ours
    // stays out of the child. Throws std::system_error when the program cannot be started.
    ChildProcess(const std::vector<std::string>& argv, const fs::path& cwd);
    // Ends the child (see terminate) and closes the pipes.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // Writes the whole text to the child's input. False when the pipe is closed or broken.
    bool write(std::string_view text);
    // True once the child has exited (it is then reaped).
    bool exited();
    // The next line the child printed, white space at both ends stripped, empty lines left out;
    // nothing when none comes within `timeout` seconds.
    std::optional<std::string> next_line(double timeout);
    // Kills the child's process group, reaps the child and ends the output reader. Safe from any
    // thread and more than once.
    void terminate();

  private:
    void read_output();

    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::mutex mutex_;  // guards reaped_ and the reap itself
    bool reaped_ = false;
    std::atomic<bool> stop_reading_{false};
    std::mutex lines_mutex_;
    std::condition_variable lines_cv_;
    std::deque<std::string> lines_;
    std::thread reader_;
    std::once_flag terminated_;
};

// The installed voices: voice name -> speaker name -> speaker record, in the folder's order.
struct SpeakerRecord {
    std::string onnx_path;
    std::string country;
    std::string language;
    std::string language_code;
    std::string display_name;
    std::string quality;
    std::string speakers;  // this speaker's number, as text
    long long num_speakers = 1;
    std::string nice_display;
};
using VoiceList = std::vector<std::pair<std::string, std::vector<std::pair<std::string, SpeakerRecord>>>>;

// The voices folder of the engine beside the program (voice::paths().voices_dir).
fs::path default_voices_dir();

// Scans `directory` for descriptor files "<voice>.onnx.json" with their models "<voice>.onnx".
// Unreadable descriptors and missing models are reported on the error output and skipped.
VoiceList get_piper_voices(const fs::path& directory = default_voices_dir());
// Every installed speaker as a voices.json entry [model path, speaker name, speaker number, description].
Json compile_data();
// Whether `voice` is one of compile_data's entries, the only voices the voice menu offers.
bool installed(const Json& voice);
// The first entry whose description is `name`, without its description; null when none matches.
Json get_model_by_name(const std::string& name);

}  // namespace piper
