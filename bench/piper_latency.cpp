// How long the staged voice engine takes to answer a ten-word line: from writing the request line
// to reading the printed path, the median of 20 lines after two to warm up. The game waits this
// long before a line it has not heard before can start.
//   bench_piper_latency [GAME_DIR] [MODEL]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A running child process and this side's ends of its pipes: in feeds its standard input, out
// carries its standard output. The buffer keeps bytes read past the last line returned, so one
// Engine must serve all reads from its pipe.
struct Engine {
    pid_t pid = -1;
    int in = -1, out = -1;
    std::string buffer;
};

Engine start(const std::vector<std::string>& argv, const fs::path& cwd) {
    int in[2], out[2];
    // Close-on-exec keeps the original pipe ends out of the child, while the copies made on 0 and
    // 1 stay open. Were the child to inherit the write end of its own input, closing e.in would
    // never show it end of file.
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC)) std::exit(1);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    std::vector<char*> args;
    // The pointers borrow the strings of argv, which outlive the spawn call; the list must end in
    // a null.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    Engine e;
    if (posix_spawn(&e.pid, args[0], &fa, nullptr, args.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", args[0]);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&fa);
    // With the child's ends closed here, a child that exits makes read return 0, so read_line
    // fails at once instead of waiting out its poll.
    close(in[0]);
    close(out[1]);
    e.in = in[1];
    e.out = out[0];
    return e;
}

// Takes a line from the buffer first and reads more only when it holds no newline: "a\nb" gives
// "a" and leaves "b". False means end of file, an error, or 10 seconds without new bytes; that
// limit starts afresh with each read.
bool read_line(Engine& e, std::string& line) {
    for (;;) {
        auto nl = e.buffer.find('\n');
        if (nl != std::string::npos) {
            line = e.buffer.substr(0, nl);
            e.buffer.erase(0, nl + 1);
            return true;
        }
        pollfd p{e.out, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) return false;
        char buf[4096];
        ssize_t n = read(e.out, buf, sizeof buf);
        if (n <= 0) return false;
        e.buffer.append(buf, static_cast<std::size_t>(n));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Writing to an engine that has died then returns an error, which the loop checks, instead of
    // killing this process.
    signal(SIGPIPE, SIG_IGN);
    fs::path game = argc > 1 ? fs::path(argv[1]) : fs::path(GRAVINDOR_GAME_DIR);
    std::string model = argc > 2 ? argv[2] : "en_US-hfc_male-medium";
    fs::path piper_dir = game / "piper";
    char pattern[] = "/tmp/piper_latency_XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    fs::path out = pattern;

    Engine e =
        start({(piper_dir / "piper").string(), "--model", (piper_dir / "voices" / (model + ".onnx")).string(),
               "--json-input", "--output_dir", out.string(), "--length_scale", "1.0"},
              piper_dir);

    // One word for each of the 22 rounds below; more rounds need more words.
    const char* counts[] = {"one",      "two",      "three",   "four",    "five",      "six",
                            "seven",    "eight",    "nine",    "ten",     "eleven",    "twelve",
                            "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen",
                            "nineteen", "twenty",   "thirty",  "forty"};
    std::vector<double> ms;
    for (int i = 0; i < 22; ++i) {
        // Ten words, a different line each time.
        std::string text = std::string("The guard at the gate saw ") + counts[i] + " riders pass today.";
        fs::path file = out / ("line" + std::to_string(i) + ".wav");
        std::string request = "{\"text\": \"" + text + "\", \"output_file\": \"" + file.string() + "\"}\n";
        auto sent = Clock::now();
        if (write(e.in, request.data(), request.size()) != static_cast<ssize_t>(request.size())) return 1;
        std::string line;
        // The answer must be the very path asked for, which keeps each time paired with its own
        // request.
        if (!read_line(e, line) || line != file.string()) {
            std::fprintf(stderr, "no answer for line %d\n", i);
            return 1;
        }
        double took = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
        if (i >= 2) ms.push_back(took);
    }
    // End of input must come before the wait, which blocks until the engine exits; the folder goes
    // only after that.
    close(e.in);
    waitpid(e.pid, nullptr, 0);
    fs::remove_all(out);

    std::sort(ms.begin(), ms.end());
    // The 20 kept times are an even count, so the median is the mean of ms[9] and ms[10].
    double median = (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
    std::printf(
        "voice engine latency, ten-word line, %s: median %.1f ms, min %.1f ms, max %.1f ms over %zu lines\n",
        model.c_str(), median, ms.front(), ms.back(), ms.size());
    // Status 2 means measured but too slow, apart from the 1 of a failed run.
    return median < 150.0 ? 0 : 2;
}
