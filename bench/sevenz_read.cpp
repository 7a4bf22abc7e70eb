// Reads every member of a 50 MB LZMA2 + AES archive with our reader and tests it with `7zz t`, each
// as a fresh process (so both pay for opening and key derivation), in turn, and prints the medians
// of CPU and wall time and their ratios. Our reader runs two ways: "read" keeps every member in
// memory, as the game does; "test" checks every member and keeps none, as `7zz t` does. The bar:
// our CPU at most that of 7zz, solid or not, both ways.
//   bench_sevenz_read                 builds the archives once (solid and non-solid) in the build folder
//   bench_sevenz_read ARCHIVE         times a given archive (password: the build's, or
//                                     GRAVINDOR_ARCHIVE_PASSWORD)

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/build_settings.h"
#include "sevenz/sevenz.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string password() {
    const char* env = std::getenv("GRAVINDOR_ARCHIVE_PASSWORD");
    return env && *env ? env : build_settings::archive_password();
}

struct Cost {
    double cpu = 0;  // user and system seconds of the finished process
    double wall = 0;
};

// Runs a command to its end, its output thrown away; its cost, or nothing when it failed.
std::optional<Cost> run(const std::vector<std::string>& args, const fs::path& cwd = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return std::nullopt;
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return Cost{seconds(usage.ru_utime) + seconds(usage.ru_stime),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// About 50 MB: wordy text that LZMA2 squeezes, with incompressible stretches between.
void make_content(const fs::path& dir) {
    static const char* words[] = {"brandkeep", "lantern", "the",  "of",  "moss",      "goblin",
                                  "stair",     "echo",    "ruin", "key", "gravindor", "torch",
                                  "north",     "shield",  "ale",  "door"};
    std::mt19937 gen(2024);
    fs::create_directories(dir);
    std::size_t total = 0;
    for (int i = 0; total < (std::size_t{50} << 20); ++i) {
        const std::size_t n = 200000 + gen() % 2800000;
        std::string data;
        data.reserve(n + 16);
        if (i % 4 == 3) {
            while (data.size() < n) data.push_back(static_cast<char>(gen()));
        } else {
            while (data.size() < n) {
                data += words[gen() % 16];
                data += gen() % 11 == 0 ? "\n" : " ";
            }
        }
        std::ofstream(dir / ("part" + std::to_string(i) + (i % 4 == 3 ? ".bin" : ".txt")), std::ios::binary)
            << data;
        total += data.size();
    }
}

int read_once(const fs::path& archive_path, bool keep) {
    sevenz::Reader archive = sevenz::Reader::open(archive_path, password());
    std::vector<std::size_t> all(archive.entries().size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    if (!keep) {
        archive.test(all);
        return 0;
    }
    std::size_t bytes = 0;
    for (const auto& member : archive.read_many(all)) bytes += member.size();
    return bytes > 0 ? 0 : 1;
}

// The two in turn, so that a machine whose speed drifts weighs on both alike. True when the bar is met.
bool compare(const std::string& self, const fs::path& archive_path, const std::string& label, bool keep,
             int rounds) {
    const std::vector<std::string> ours{self, keep ? "--read-once" : "--test-once", archive_path.string()};
    const std::vector<std::string> peer{"7zz", "t", "-p" + password(), archive_path.string()};
    std::vector<double> cpu_ratio, wall_ratio, our_cpu, peer_cpu, our_wall, peer_wall;
    for (int i = 0; i <= rounds; ++i) {
        const auto a = run(ours);
        const auto b = run(peer);
        if (!a || !b) {
            std::fprintf(stderr, "failed: %s\n", a ? "7zz t" : "our reader");
            std::exit(1);
        }
        if (i == 0) continue;  // the warm-up fills the page cache for both
        our_cpu.push_back(a->cpu);
        peer_cpu.push_back(b->cpu);
        our_wall.push_back(a->wall);
        peer_wall.push_back(b->wall);
        cpu_ratio.push_back(a->cpu / b->cpu);
        wall_ratio.push_back(a->wall / b->wall);
    }
    const double ratio = median(cpu_ratio);
    std::printf(
        "%-15s cpu %.3f s ours, %.3f s 7zz t, ratio %.2f; wall %.3f s ours, %.3f s 7zz t, ratio %.2f "
        "(medians of %d)\n",
        (label + (keep ? " read" : " test")).c_str(), median(our_cpu), median(peer_cpu), ratio,
        median(our_wall), median(peer_wall), median(wall_ratio), rounds);
    return ratio <= 1.0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::string(argv[1]) == "--read-once") return read_once(argv[2], true);
        if (argc == 3 && std::string(argv[1]) == "--test-once") return read_once(argv[2], false);
        const std::string self = fs::canonical("/proc/self/exe").string();
        constexpr int rounds = 7;
        auto both_ways = [&](const fs::path& archive_path, const std::string& label) {
            const bool read_met = compare(self, archive_path, label, true, rounds);
            const bool test_met = compare(self, archive_path, label, false, rounds);
            return read_met && test_met;
        };
        if (argc == 2) {
            const bool met = both_ways(argv[1], fs::path(argv[1]).filename().string());
            std::printf("%s: our CPU at most 7zz's (ratio 1.0 or less), read and test\n",
                        met ? "met" : "MISSED");
            return met ? 0 : 1;
        }
        const fs::path data = fs::path(GRAVINDOR_BINARY_DIR) / "bench-data";
        const fs::path solid = data / "sevenz_50mb_solid.7z";
        const fs::path separate = data / "sevenz_50mb_nonsolid.7z";
        if (!fs::exists(solid) || !fs::exists(separate)) {
            std::printf("building the 50 MB archives in %s (once)\n", data.c_str());
            make_content(data / "content");
            const std::string pw = "-p" + password();
            for (const auto& [path, switches] :
                 {std::pair{solid, std::string("-ms=on")}, std::pair{separate, std::string("-ms=off")}}) {
                fs::remove(path);
                if (!run({"7zz", "a", "-bd", pw, "-m0=LZMA2", "-mhe=on", switches, path.string(), "."},
                         data / "content")) {
                    std::fprintf(stderr, "7zz could not build %s\n", path.c_str());
                    return 1;
                }
            }
            fs::remove_all(data / "content");
        }
        const bool solid_met = both_ways(solid, "solid");
        const bool separate_met = both_ways(separate, "non-solid");
        const bool met = solid_met && separate_met;
        std::printf("%s: our CPU at most 7zz's (ratio 1.0 or less), solid and non-solid, read and test\n",
                    met ? "met" : "MISSED");
        return met ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_sevenz_read: %s\n", e.what());
        return 1;
    }
    return 0;
}
