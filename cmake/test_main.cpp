// The main of every test program: SDL's dummy drivers unless the caller chose others, so tests
// run headless wherever they are started from.
//
// The game keeps its state in module globals, as one game process does, so a case may leave
// behind what the next one trips over. One case (as CTest starts them) runs in this process;
// given more than one, the program starts itself once per case, each alone in a fresh process,
// as many at a time as there are cores for them (GRAVINDOR_TEST_JOBS overrides), and sums them up.
#include <gtest/gtest.h>

#include "core/game_reset.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// How many cores one case of this program keeps busy; a program whose cases each draw a game in
// 3D defines it, the others leave it undefined (one core a case).
extern "C" {
extern const int gravindor_cores_per_case __attribute__((weak));
}

namespace {

constexpr const char* kAloneVariable = "GRAVINDOR_TEST_ALONE";

bool starts_with(const std::string& text, const std::string& head) {
    return text.compare(0, head.size(), head) == 0;
}

bool is_filter_flag(const std::string& arg) {
    return starts_with(arg, "--gtest_filter=") || starts_with(arg, "-gtest_filter=");
}

// A filter of one plain name (no pattern, no list, no exclusion) names at most one case.
bool names_one_case(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (!is_filter_flag(arg)) continue;
        std::string pattern = arg.substr(arg.find('=') + 1);
        return pattern.find_first_of("*?:-") == std::string::npos;
    }
    return false;
}

bool asks_in_process(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        for (const char* flag : {"--gtest_list_tests", "--help", "-h", "-?", "/?", "--gtest_repeat",
                                 "--gtest_break_on_failure", "--gtest_catch_exceptions=0"}) {
            if (arg == flag || starts_with(arg, std::string(flag) + "=")) return true;
        }
    }
    return false;
}

std::string self_path(const char* argv0) {
    char buffer[4096];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return argv0;
    return std::string(buffer, static_cast<size_t>(length));
}

struct Spawned {
    pid_t pid = -1;
    int output = -1;  // the child's stdout and stderr, a deleted temporary file
};

Spawned spawn_self(const std::string& exe, const std::vector<std::string>& args) {
    char pattern[] = "/tmp/gravindor-test-XXXXXX";
    int output = ::mkostemp(pattern, O_CLOEXEC);
    if (output < 0) return {};
    ::unlink(pattern);

    std::vector<std::string> env_text;
    for (char** entry = environ; *entry; ++entry) {
        if (!starts_with(*entry, std::string(kAloneVariable) + "=")) env_text.emplace_back(*entry);
    }
    env_text.push_back(std::string(kAloneVariable) + "=1");
    std::vector<char*> envp;
    for (std::string& text : env_text) envp.push_back(text.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_text{exe};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& text : argv_text) argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
    pid_t pid = -1;
    int failed = ::posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        ::close(output);
        return {};
    }
    return {pid, output};
}

std::string read_all(int fd) {
    std::string text;
    ::lseek(fd, 0, SEEK_SET);
    char buffer[65536];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
    return text;
}

int wait_for(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// The cases the given flags select, in gtest's own order, as gtest itself lists them.
bool list_cases(const std::string& exe, const std::vector<std::string>& args,
                std::vector<std::string>& cases) {
    std::vector<std::string> list_args = args;
    list_args.push_back("--gtest_list_tests");
    Spawned child = spawn_self(exe, list_args);
    if (child.pid < 0) return false;
    int status = wait_for(child.pid);
    std::string text = read_all(child.output);
    ::close(child.output);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fputs(text.c_str(), stderr);
        return false;
    }
    std::string suite;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        if (line[0] != ' ') {
            suite = line.substr(0, line.find_first_of(" \t"));
        } else {
            size_t first = line.find_first_not_of(' ');
            std::string name = line.substr(first, line.find_first_of(" \t", first) - first);
            cases.push_back(suite + name);
        }
    }
    return true;
}

struct Outcome {
    std::string name;
    bool passed = false;
    std::string reason;
};

int run_each_alone(const std::string& exe, const std::vector<std::string>& args,
                   const std::vector<std::string>& cases) {
    std::vector<std::string> passed_on;
    for (const std::string& arg : args) {
        if (!is_filter_flag(arg)) passed_on.push_back(arg);
    }
    // A case that keeps several cores busy (a whole game drawn in 3D on the software rasterizer)
    // shares the machine with fewer others, so a loaded machine slows every case down alike
    // instead of starving some past their time.
    const unsigned per_case = &gravindor_cores_per_case ? std::max(1, gravindor_cores_per_case) : 1;
    size_t jobs = std::max(1u, std::thread::hardware_concurrency() / per_case);
    if (const char* wanted = std::getenv("GRAVINDOR_TEST_JOBS")) {
        long value = std::strtol(wanted, nullptr, 10);
        if (value > 0) jobs = static_cast<size_t>(value);
    }

    using Clock = std::chrono::steady_clock;
    auto begun = Clock::now();
    std::printf("[==========] Running %zu tests, each in a process of its own, %zu at a time.\n",
                cases.size(), jobs);
    std::fflush(stdout);

    struct Running {
        size_t index;
        Spawned child;
        Clock::time_point started;
    };
    std::map<pid_t, Running> running;
    std::vector<Outcome> outcomes(cases.size());
    size_t next = 0;
    while (next < cases.size() || !running.empty()) {
        while (next < cases.size() && running.size() < jobs) {
            std::vector<std::string> child_args = passed_on;
            child_args.push_back("--gtest_filter=" + cases[next]);
            outcomes[next].name = cases[next];
            Spawned child = spawn_self(exe, child_args);
            if (child.pid < 0) {
                outcomes[next].reason = "could not be started";
                std::printf("[  FAILED  ] %s (could not be started)\n", cases[next].c_str());
            } else {
                running.emplace(child.pid, Running{next, child, Clock::now()});
            }
            ++next;
        }
        if (running.empty()) continue;
        int status = 0;
        pid_t pid = ::waitpid(-1, &status, 0);
        if (pid < 0) {
            if (errno == EINTR) continue;
            break;
        }
        auto found = running.find(pid);
        if (found == running.end()) continue;
        Running done = found->second;
        running.erase(found);
        Outcome& outcome = outcomes[done.index];
        long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - done.started).count();
        std::string output = read_all(done.child.output);
        ::close(done.child.output);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            outcome.passed = true;
            std::printf("[       OK ] %s (%lld ms)\n", outcome.name.c_str(), ms);
        } else {
            outcome.reason = WIFSIGNALED(status)
                                 ? std::string("killed by signal ") + std::to_string(WTERMSIG(status)) +
                                       " (" + strsignal(WTERMSIG(status)) + ")"
                                 : "exit status " + std::to_string(WEXITSTATUS(status));
            std::printf("[ RUN      ] %s\n%s", outcome.name.c_str(), output.c_str());
            if (!output.empty() && output.back() != '\n') std::printf("\n");
            std::printf("[  FAILED  ] %s (%s, %lld ms)\n", outcome.name.c_str(), outcome.reason.c_str(), ms);
        }
        std::fflush(stdout);
    }

    long long total_ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begun).count();
    size_t failures = 0;
    for (const Outcome& outcome : outcomes) failures += outcome.passed ? 0 : 1;
    std::printf("[==========] %zu tests ran. (%lld ms total)\n", cases.size(), total_ms);
    std::printf("[  PASSED  ] %zu tests.\n", cases.size() - failures);
    if (failures > 0) {
        std::printf("[  FAILED  ] %zu tests, listed below:\n", failures);
        for (const Outcome& outcome : outcomes) {
            if (!outcome.passed) std::printf("[  FAILED  ] %s (%s)\n", outcome.name.c_str(), outcome.reason.c_str());
        }
        std::printf("\n%2zu FAILED TEST%s\n", failures, failures == 1 ? "" : "S");
    }
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}

// Cases run one after another in this process each start from the state a fresh process has.
class FreshStateBetweenCases : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { gravindor::game_reset::fresh_process(); }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    bool alone = std::getenv(kAloneVariable) != nullptr || names_one_case(args) || asks_in_process(args);
    if (!alone) {
        std::string exe = self_path(argv[0]);
        std::vector<std::string> cases;
        if (!list_cases(exe, args, cases)) return 1;
        if (cases.size() > 1) return run_each_alone(exe, args, cases);
    }
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshStateBetweenCases);
    return RUN_ALL_TESTS();
}
