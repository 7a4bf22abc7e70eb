/*
 * Runs a voice-engine program as a child process with its standard input, output and error on
 * pipes, and examines the WAV files it leaves. Whatever the child prints passes through one
 * polling step into two buffers: output lines are taken out as they are read, while error text
 * stays, so error counts grow over the life of a process. The exit status is kept once collected,
 * because a child can be waited for only once. The WAV helpers are independent of the process and
 * work on whole files.
 */
#include "tests/piper/engine_pipe.h"
#include "tests/support/build_dirs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace piper_test {

fs::path staged_piper_dir() {
    return fs::path(test_support::game_dir()) / "piper";
}
fs::path staged_piper() {
    return staged_piper_dir() / "piper";
}
fs::path fake_piper() {
    return fs::path(test_support::tools_dir()) / "fakepiper";
}
fs::path model_path(const std::string& model) {
    return staged_piper_dir() / "voices" / (model + ".onnx");
}

// Each element reaches the program as one argument with no shell between, so paths with spaces
// need no quoting.
std::vector<std::string> engine_command(const fs::path& exe, const std::string& model,
                                        const fs::path& out_dir, const std::string& length_scale) {
    return {exe.string(),   "--model",        model_path(model).string(), "--json-input",
            "--output_dir", out_dir.string(), "--length_scale",           length_scale};
}

EngineProcess::EngineProcess(const std::vector<std::string>& argv, const fs::path& cwd,
                             const std::vector<std::string>& env) {
    // With SIGPIPE ignored, writing to an engine that has ended fails with an error, and send()
    // can return false instead of the signal ending the test program. The setting covers the whole
    // process.
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2];
    // O_CLOEXEC keeps our pipe ends out of other children. A second engine that inherited the
    // write end of this one's input would hold it open, and close_input() would then not give an
    // end of file. The dup2 copies at 0, 1 and 2 do not carry the flag, so they survive the exec.
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());

    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> env_strings;
    for (char** e = environ; *e; ++e) env_strings.emplace_back(*e);
    env_strings.insert(env_strings.end(), env.begin(), env.end());
    std::vector<char*> envp;
    // Pointers are taken only once env_strings has its final size, since adding a string could
    // move the ones already there.
    for (auto& e : env_strings) envp.push_back(e.data());
    envp.push_back(nullptr);

    int rc = posix_spawn(&pid_, args[0], &fa, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    // The child's ends must be closed here too. While we held a write end ourselves, the output
    // pipes would not report end of file after the child exits.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
    // posix_spawn returns its error number and does not report it through errno.
    if (rc != 0) {
        pid_ = -1;
        throw std::runtime_error(std::string("posix_spawn failed: ") + std::strerror(rc));
    }
}

EngineProcess::~EngineProcess() {
    if (in_ >= 0) close(in_);
    // Only a child that has not been collected may be killed, because its number can be reused
    // after that. The waitpid then leaves no zombie behind.
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
}

bool EngineProcess::send(const std::string& line, const std::string& ending) {
    if (in_ < 0) return false;
    std::string data = line + ending;
    std::size_t done = 0;
    // A pipe may take only part of the data, so the rest is written in further rounds; an
    // interrupted write is simply retried.
    while (done < data.size()) {
        ssize_t n = write(in_, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void EngineProcess::pump(std::chrono::milliseconds timeout) {
    // poll skips negative descriptors, so a pipe already closed and set to -1 needs no special
    // case.
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    if (poll(fds, 2, static_cast<int>(timeout.count())) <= 0) return;
    char buf[4096];
    for (int i = 0; i < 2; ++i) {
        // Once the writer is gone and the pipe is drained, POLLHUP can come without POLLIN. The
        // read must still happen, as its 0 result is what closes our end.
        if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
        ssize_t n = read(fds[i].fd, buf, sizeof buf);
        if (n > 0) (i == 0 ? out_buf_ : err_buf_).append(buf, static_cast<std::size_t>(n));
        if (n == 0) {
            // The other end closed: stop polling this pipe.
            close(fds[i].fd);
            (i == 0 ? out_ : err_) = -1;
        }
    }
}

std::optional<std::string> EngineProcess::read_line(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto nl = out_buf_.find('\n');
        if (nl != std::string::npos) {
            std::string line = out_buf_.substr(0, nl);
            out_buf_.erase(0, nl + 1);
            auto b = line.find_first_not_of(" \t\r");
            auto e = line.find_last_not_of(" \t\r");
            // A blank line is dropped and the search goes on under the same deadline.
            if (b == std::string::npos) continue;
            return line.substr(b, e - b + 1);
        }
        if (out_ < 0) return std::nullopt;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        // Noted before pumping, so a zero timeout still gets one look at the pipe. If that look
        // brings a full line, the loop runs once more to return it.
        bool last = left.count() <= 0;
        pump(std::max(left, std::chrono::milliseconds(0)));
        if (last && out_buf_.find('\n') == std::string::npos) return std::nullopt;
    }
}

std::vector<std::string> EngineProcess::error_lines(std::chrono::milliseconds settle) {
    auto deadline = std::chrono::steady_clock::now() + settle;
    // Reads until the settle time is over or the pipe closes. The text is not consumed, so lines
    // returned by an earlier call come back again.
    while (err_ >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        pump(std::max(left, std::chrono::milliseconds(0)));
        if (left.count() <= 0) break;
    }
    std::vector<std::string> lines;
    std::istringstream in(err_buf_);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

bool EngineProcess::wait_error_lines(std::size_t count, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Counts line breaks, so a half-written last line does not count yet.
        if (static_cast<std::size_t>(std::count(err_buf_.begin(), err_buf_.end(), '\n')) >= count)
            return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (err_ < 0 || left.count() <= 0) return false;
        pump(left);
    }
}

void EngineProcess::close_input() {
    if (in_ >= 0) close(in_);
    in_ = -1;
}

bool EngineProcess::running() {
    return !wait_exit(std::chrono::milliseconds(0));
}

std::optional<int> EngineProcess::wait_exit(std::chrono::milliseconds timeout) {
    // A second waitpid on a collected child would fail, so later calls answer from the stored
    // status.
    if (status_) return status_;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int st = 0;
        pid_t r = waitpid(pid_, &st, WNOHANG);
        if (r == pid_) {
            // Death by signal is mapped above the normal codes: SIGKILL, 9, becomes 137.
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            return status_;
        }
        // Tested after waitpid, so a zero timeout still checks once, which running() depends on.
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        usleep(2000);
    }
}

std::string request_line(const std::string& text, const fs::path& output_file,
                         std::optional<int> speaker_id) {
    auto ascii = [](const std::string& s) { return nlohmann::json(s).dump(-1, ' ', true); };
    std::string line = "{\"text\": " + ascii(text) + ", \"output_file\": " + ascii(output_file.string());
    if (speaker_id) line += ", \"speaker_id\": " + std::to_string(*speaker_id);
    return line + "}";
}

bool wav_complete(const fs::path& path) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec || size <= 44) return false;
    std::ifstream in(path, std::ios::binary);
    unsigned char h[8];
    if (!in.read(reinterpret_cast<char*>(h), 8)) return false;
    // The size is stored low byte first. The top byte is widened before the shift, as shifting a
    // large value by 24 would overflow an int. A file of 2044 bytes must state 2036.
    uint32_t riff = h[4] | (h[5] << 8) | (h[6] << 16) | (uint32_t(h[7]) << 24);
    return std::memcmp(h, "RIFF", 4) == 0 && riff == size - 8;
}

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::optional<Wav> read_wav(const fs::path& path) {
    std::string b = read_bytes(path);
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 8, "WAVEfmt ") != 0)
        return std::nullopt;
    auto u16 = [&](std::size_t at) { return unsigned(uint8_t(b[at])) | unsigned(uint8_t(b[at + 1])) << 8; };
    auto u32 = [&](std::size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
    // Format 1 is PCM. Finding "data" at 36 proves the 16-byte format chunk: 12 bytes of RIFF
    // header, 8 of chunk header and 16 of content.
    if (u16(20) != 1 || b.compare(36, 4, "data") != 0) return std::nullopt;
    Wav w;
    w.channels = static_cast<int>(u16(22));
    w.rate = static_cast<int>(u32(24));
    w.bits = static_cast<int>(u16(34));
    // A header that claims more than the file holds is cut to the bytes present, so reading stays
    // inside the buffer.
    std::size_t size = std::min<std::size_t>(u32(40), b.size() - 44);
    for (std::size_t i = 0; i + 1 < size; i += 2) w.samples.push_back(static_cast<int16_t>(u16(44 + i)));
    return w;
}

double rms(const std::vector<int16_t>& samples) {
    if (samples.empty()) return 0;
    double sum = 0;
    for (int16_t s : samples) sum += double(s) * s;
    return std::sqrt(sum / samples.size());
}

double median_pitch(const Wav& wav) {
    const auto& s = wav.samples;
    // Frames last 40 ms and the lags span 500 Hz down to 60 Hz. At 22050 Hz that is 882 samples a
    // frame and lags 44 to 367.
    const int frame = wav.rate * 40 / 1000;
    const int lo = wav.rate / 500, hi = wav.rate / 60;
    std::vector<double> estimates;
    // The bound leaves room for the longest lag after the frame. At 22050 Hz a recording of 1249
    // samples or fewer yields no frame, and the result is 0.
    for (std::size_t start = 0; start + frame + hi < s.size(); start += frame) {
        double energy = 0;
        for (int i = 0; i < frame; ++i) energy += double(s[start + i]) * s[start + i];
        if (energy / frame < 1e5) continue;  // skip silence and faint noise
        double best = 0;
        int best_lag = 0;
        for (int lag = lo; lag <= hi; ++lag) {
            double c = 0, e1 = 0, e2 = 0;
            for (int i = 0; i < frame; ++i) {
                double a = s[start + i], b = s[start + i + lag];
                c += a * b;
                e1 += a * a;
                e2 += b * b;
            }
            // Dividing by the energy of both stretches makes the score independent of loudness;
            // the added 1 prevents division by zero.
            double r = c / std::sqrt(e1 * e2 + 1);
            if (r > best) {
                best = r;
                best_lag = lag;
            }
        }
        // Only frames that clearly repeat count as voiced. A best lag of 147 at 22050 Hz gives 150
        // Hz.
        if (best > 0.7) estimates.push_back(double(wav.rate) / best_lag);
    }
    if (estimates.empty()) return 0;
    // Places just the middle element, which is enough for a median; with an even count it is the
    // upper of the two middle values.
    std::nth_element(estimates.begin(), estimates.begin() + estimates.size() / 2, estimates.end());
    return estimates[estimates.size() / 2];
}

TempDir::TempDir() {
    // mkdtemp replaces the six X in place, so it needs a writable string that ends with them.
    std::string pattern = (fs::temp_directory_path() / "piper_test_XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error code form reports failure without throwing, as a destructor must not let an
    // exception out.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

}  // namespace piper_test
