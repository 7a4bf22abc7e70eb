// Test side of the voice-engine contract: starts a voice-engine program the way the game does
// (posix_spawn, no shell, the engine folder as working folder, request lines on standard input)
// and reads what it prints, plus the WAV checks the game applies to its files.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace piper_test {

namespace fs = std::filesystem;

// The staged voice engine and its voices.
fs::path staged_piper_dir();
fs::path staged_piper();
fs::path fake_piper();
fs::path model_path(const std::string& model);

// The command line the game builds for a model and speed.
std::vector<std::string> engine_command(const fs::path& exe, const std::string& model,
                                        const fs::path& out_dir, const std::string& length_scale = "1.0");

class EngineProcess {
  public:
    // Starts `argv` with working folder `cwd`; `env` entries ("NAME=value") are added to ours.
    EngineProcess(const std::vector<std::string>& argv, const fs::path& cwd,
                  const std::vector<std::string>& env = {});
    ~EngineProcess();
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    // Writes `line` and a line break (or `ending`) to the engine's input. False when the pipe is closed.
    bool send(const std::string& line, const std::string& ending = "\n");
    // The next line the engine printed, white space trimmed; nothing when none came in time.
    std::optional<std::string> read_line(std::chrono::milliseconds timeout);
    // Lines the engine wrote on its error output so far, after reading for `settle` more.
    std::vector<std::string> error_lines(std::chrono::milliseconds settle = std::chrono::milliseconds(50));
    // Waits until the engine has written `count` lines on its error output; false on time-out.
    bool wait_error_lines(std::size_t count, std::chrono::milliseconds timeout);
    void close_input();
    // Exit status once the process has ended, or nothing when it is still running after `timeout`.
    std::optional<int> wait_exit(std::chrono::milliseconds timeout);
    bool running();

  private:
    void pump(std::chrono::milliseconds timeout);

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    std::string out_buf_, err_buf_;
    std::optional<int> status_;
};

// A request line as the game writes it: ": " and ", " separators, pure ASCII with \u escapes.
std::string request_line(const std::string& text, const fs::path& output_file,
                         std::optional<int> speaker_id = std::nullopt);

// The game's finished-file rule: longer than 44 bytes, "RIFF", RIFF size = file size - 8.
bool wav_complete(const fs::path& path);

struct Wav {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<int16_t> samples;
};
// Reads a PCM WAV file with a 16-byte format chunk; nothing when it is not one.
std::optional<Wav> read_wav(const fs::path& path);
double rms(const std::vector<int16_t>& samples);
// Median fundamental frequency of the voiced parts, by autocorrelation; 0 when nothing is voiced.
double median_pitch(const Wav& wav);

std::string read_bytes(const fs::path& path);

// A fresh folder under the system's temporary folder, removed with its contents at destruction.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

}  // namespace piper_test
