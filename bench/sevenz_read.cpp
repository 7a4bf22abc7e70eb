// Reads every member of a 50 MB LZMA2 + AES archive with our reader and with `7zz x -so`, each as a
// fresh process (so both pay for opening and key derivation), and prints the time ratio.
//   bench_sevenz_read                 builds the archives once (solid and non-solid) in the build folder
//   bench_sevenz_read ARCHIVE         times a given archive (password: the build's, or
//                                     GRAVINDOR_ARCHIVE_PASSWORD)

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "audio/sevenz.h"
#include "core/build_settings.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string password() {
    const char* env = std::getenv("GRAVINDOR_ARCHIVE_PASSWORD");
    return env && *env ? env : build_settings::archive_password();
}

int run(const std::vector<std::string>& args, const fs::path& cwd = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double best_seconds(const std::vector<std::string>& args, int rounds) {
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (run(args) != 0) {
            std::fprintf(stderr, "failed: %s\n", args[0].c_str());
            std::exit(1);
        }
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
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

int read_once(const fs::path& archive_path) {
    sevenz::Reader archive = sevenz::Reader::open(archive_path, password());
    std::vector<std::size_t> all(archive.entries().size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    std::size_t bytes = 0;
    for (const auto& member : archive.read_many(all)) bytes += member.size();
    return bytes > 0 ? 0 : 1;
}

void compare(const std::string& self, const fs::path& archive_path, const char* label) {
    const double ours = best_seconds({self, "--read-once", archive_path.string()}, 3);
    const double peer = best_seconds({"7zz", "x", "-so", "-p" + password(), archive_path.string()}, 3);
    std::printf("%-10s %8.3f s ours, %8.3f s 7zz x -so, ratio %.2f\n", label, ours, peer, ours / peer);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::string(argv[1]) == "--read-once") return read_once(argv[2]);
        const std::string self = fs::canonical("/proc/self/exe").string();
        if (argc == 2) {
            compare(self, argv[1], fs::path(argv[1]).filename().c_str());
            return 0;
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
                if (run({"7zz", "a", "-bd", pw, "-m0=LZMA2", "-mhe=on", switches, path.string(), "."},
                        data / "content") != 0) {
                    std::fprintf(stderr, "7zz could not build %s\n", path.c_str());
                    return 1;
                }
            }
            fs::remove_all(data / "content");
        }
        compare(self, solid, "solid");
        compare(self, separate, "non-solid");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_sevenz_read: %s\n", e.what());
        return 1;
    }
    return 0;
}
