// The main of every test program: SDL's dummy drivers unless the caller chose others, so tests
// run headless wherever they are started from.
//
// The game keeps its state in module globals; game_reset::fresh_process() puts them back before
// every case, so the cases of one program share a process. Started by hand (or by CTest, one
// shard of the program through GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX), the program starts
// itself as a few children, as many at a time as there are cores for them (GRAVINDOR_TEST_JOBS
// overrides), each running its share of the cases one after another, and sums them up; a case the
// program names in `gravindor_own_process_cases` gets a child of its own. A child that dies takes
// only the case it died in: the cases after it run again in a new child. GRAVINDOR_TEST_ALONE=1
// (as the children have it), a single case, or a listing runs right here in this process.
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

// The cases of this program that need a process of their own (a gtest filter), each for a reason
// its program names beside it; a program whose cases all share processes leaves it undefined.
extern "C" {
extern const char* const gravindor_own_process_cases __attribute__((weak));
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

// Each line of a child's output, without its line break; a last line without one counts too.
template <class OnLine>
void for_each_line(const std::string& text, OnLine on_line) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        on_line(text.substr(start, end - start));
        start = end + 1;
    }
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
    const bool also_disabled =
        std::find(args.begin(), args.end(), "--gtest_also_run_disabled_tests") != args.end();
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
    for_each_line(text, [&](const std::string& line) {
        if (line.empty()) return;
        if (line[0] != ' ') {
            suite = line.substr(0, line.find_first_of(" \t"));
            return;
        }
        size_t first = line.find_first_not_of(' ');
        std::string name = line.substr(first, line.find_first_of(" \t", first) - first);
        // gtest lists the disabled cases too, and runs them only when told to.
        if ((starts_with(suite, "DISABLED_") || starts_with(name, "DISABLED_")) && !also_disabled) return;
        cases.push_back(suite + name);
    });
    return true;
}

struct Outcome {
    std::string name;
    bool passed = false;
    std::string reason;
};

// A gtest filter's patterns ('*' any text, '?' one character), separated by ':'.
bool glob_matches(const char* pattern, const char* text) {
    if (*pattern == '\0') return *text == '\0';
    if (*pattern == '*') return glob_matches(pattern + 1, text) || (*text && glob_matches(pattern, text + 1));
    if (*text == '\0') return false;
    return (*pattern == '?' || *pattern == *text) && glob_matches(pattern + 1, text + 1);
}

bool filter_matches(const std::string& filter, const std::string& name) {
    size_t start = 0;
    while (start <= filter.size()) {
        size_t end = filter.find(':', start);
        if (end == std::string::npos) end = filter.size();
        if (end > start && glob_matches(filter.substr(start, end - start).c_str(), name.c_str())) return true;
        start = end + 1;
    }
    return false;
}

long env_number(const char* name, long otherwise) {
    const char* text = std::getenv(name);
    if (!text || !*text) return otherwise;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    return end && *end == '\0' ? value : otherwise;
}

// One child and the cases it was given: one case that needs a process of its own, or a run of
// cases that share one.
struct Batch {
    std::vector<size_t> cases;
    bool own_process = false;
};

// The outcome of each case a child ran, as its output says: "[       OK ] Suite.case",
// "[  SKIPPED ] Suite.case" or "[  FAILED  ] Suite.case (", wherever they stand; a case begun and
// never ended is the one the child died in.
struct Seen {
    std::map<std::string, bool> ended;  // name to passed
    std::string died_in;
};

Seen read_outcomes(const std::string& output) {
    Seen seen;
    std::string running;
    for_each_line(output, [&](const std::string& line) {
        // No line is passed over after a summary: a case that runs the program again as a child of
        // its own prints the child's summary in the middle of the run, and the summary's list of
        // failures only names failed cases again.
        auto name_after = [&](size_t at) { return line.substr(at, line.find(' ', at) - at); };
        if (starts_with(line, "[ RUN      ] ")) running = name_after(13);
        if (starts_with(line, "[       OK ] ")) {
            seen.ended[name_after(13)] = true;
            running.clear();
        }
        if (starts_with(line, "[  FAILED  ] ")) {
            seen.ended[name_after(13)] = false;
            running.clear();
        }
        // A case that skips itself (a tool missing, a build that cannot run it) has not failed.
        if (starts_with(line, "[  SKIPPED ] ")) {
            seen.ended[name_after(13)] = true;
            running.clear();
        }
    });
    seen.died_in = running;
    return seen;
}

// What a child's output shows of a passing run: only its cases' end lines.
std::string ok_lines(const std::string& output) {
    std::string out;
    for_each_line(output, [&](const std::string& line) {
        if (starts_with(line, "[       OK ] ") || starts_with(line, "[  SKIPPED ] ")) out += line + '\n';
    });
    return out;
}

int run_in_children(const std::string& exe, const std::vector<std::string>& args,
                    const std::vector<std::string>& cases) {
    std::vector<std::string> passed_on;
    for (const std::string& arg : args) {
        if (!is_filter_flag(arg)) passed_on.push_back(arg);
    }
    // One case a core: a whole game drawn in 3D keeps one core busy too, its game thread and the
    // rasterizer's threads taking turns (80 s of processor time over an 84 s case).
    size_t jobs = std::max(1u, std::thread::hardware_concurrency());
    long wanted = env_number("GRAVINDOR_TEST_JOBS", 0);
    if (wanted > 0) jobs = static_cast<size_t>(wanted);

    // The cases that need a process of their own each get one; the others share as few processes
    // as there are jobs, each case in the order gtest gives it.
    const std::string own = &gravindor_own_process_cases ? gravindor_own_process_cases : "";
    std::vector<Batch> batches;
    std::vector<Batch> shared(std::max<size_t>(1, jobs));
    size_t next_shared = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        if (!own.empty() && filter_matches(own, cases[i])) {
            batches.push_back({{i}, true});
        } else {
            shared[next_shared++ % shared.size()].cases.push_back(i);
        }
    }
    for (Batch& batch : shared)
        if (!batch.cases.empty()) batches.push_back(std::move(batch));

    using Clock = std::chrono::steady_clock;
    auto begun = Clock::now();
    std::printf("[==========] Running %zu tests in %zu processes, %zu at a time.\n", cases.size(),
                batches.size(), jobs);
    std::fflush(stdout);

    struct Running {
        Batch batch;
        Spawned child;
        Clock::time_point started;
    };
    std::map<pid_t, Running> running;
    std::vector<Outcome> outcomes(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) outcomes[i].name = cases[i];
    size_t unblamed = 0;
    size_t next = 0;
    while (next < batches.size() || !running.empty()) {
        while (next < batches.size() && running.size() < jobs) {
            Batch batch = batches[next++];
            std::string filter;
            for (size_t i : batch.cases) filter += (filter.empty() ? "" : ":") + cases[i];
            std::vector<std::string> child_args = passed_on;
            child_args.push_back("--gtest_filter=" + filter);
            Spawned child = spawn_self(exe, child_args);
            if (child.pid < 0) {
                for (size_t i : batch.cases) {
                    outcomes[i].reason = "could not be started";
                    std::printf("[  FAILED  ] %s (could not be started)\n", cases[i].c_str());
                }
            } else {
                running.emplace(child.pid, Running{std::move(batch), child, Clock::now()});
            }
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
        Running done = std::move(found->second);
        running.erase(found);
        long long ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - done.started).count();
        std::string output = read_all(done.child.output);
        ::close(done.child.output);
        const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        const std::string ended_by =
            WIFSIGNALED(status) ? std::string("killed by signal ") + std::to_string(WTERMSIG(status)) + " (" +
                                      strsignal(WTERMSIG(status)) + ")"
                                : "exit status " + std::to_string(WEXITSTATUS(status));
        const Seen seen = read_outcomes(output);
        // Cases a dying process never reached run again in a process of their own kind, unless it
        // died before any case began or ended.
        const bool started_any = !seen.ended.empty() || !seen.died_in.empty();
        Batch rest{{}, done.batch.own_process};
        bool any_failed = !clean;
        bool blamed = clean;
        for (size_t i : done.batch.cases) {
            Outcome& outcome = outcomes[i];
            auto ended = seen.ended.find(outcome.name);
            if (ended != seen.ended.end()) {
                outcome.passed = ended->second;
                if (!outcome.passed) outcome.reason = "failed";
            } else if (outcome.name == seen.died_in || done.batch.cases.size() == 1 || !started_any) {
                outcome.reason = ended_by;
                blamed = true;
            } else if (!clean) {
                rest.cases.push_back(i);
                continue;
            } else {
                outcome.reason = "never ran";
            }
            if (!outcome.passed) any_failed = true;
        }
        if (clean && !any_failed) {
            std::fputs(ok_lines(output).c_str(), stdout);
        } else {
            std::fputs(output.c_str(), stdout);
            if (!output.empty() && output.back() != '\n') std::printf("\n");
            if (!clean)
                std::printf("[  FAILED  ] the process ended by %s after %lld ms\n", ended_by.c_str(), ms);
        }
        if (!rest.cases.empty()) {
            blamed = true;
            batches.push_back(std::move(rest));
        }
        // A process that ended badly after all its cases had passed (at its exit) fails the run.
        if (!blamed) ++unblamed;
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
    if (unblamed > 0)
        std::printf("[  FAILED  ] %zu processes ended badly after their cases passed\n", unblamed);
    std::fflush(stdout);
    return failures == 0 && unblamed == 0 ? 0 : 1;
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
        // gtest's sharding, done here over the listed cases, so the children run theirs whole.
        const long shards = env_number("GTEST_TOTAL_SHARDS", 1);
        const long shard = env_number("GTEST_SHARD_INDEX", 0);
        ::unsetenv("GTEST_TOTAL_SHARDS");
        ::unsetenv("GTEST_SHARD_INDEX");
        std::string exe = self_path(argv[0]);
        std::vector<std::string> cases;
        if (!list_cases(exe, args, cases)) return 1;
        if (shards > 1) {
            std::vector<std::string> mine;
            for (size_t i = 0; i < cases.size(); ++i)
                if (static_cast<long>(i % static_cast<size_t>(shards)) == shard) mine.push_back(cases[i]);
            cases = std::move(mine);
        }
        if (cases.empty()) {
            std::printf("[==========] No test of this shard.\n");
            return 0;
        }
        return run_in_children(exe, args, cases);
    }
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshStateBetweenCases);
    return RUN_ALL_TESTS();
}
