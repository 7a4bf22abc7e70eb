// Helpers for the archive tests: a scratch folder, files on disk, and Debian's 7zz as the peer
// program (found on PATH; scripts/setup installs it with the 7zip package).
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "sevenz/sevenz.h"

// POSIX leaves this for the program to declare; run passes it on, so the child gets the test's
// environment.
extern char** environ;

namespace sevenz_test {

namespace fs = std::filesystem;

// Owns a fresh folder and deletes it with all its contents at the end of its scope. Pass it by
// reference: a copy would name the same folder, and whichever goes first would delete it for both.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "gravindor-7z-test-XXXXXX").string();
        // mkdtemp fills in the six X in place, so path_ must be taken from pattern after the call.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        // A destructor must not throw, so errors while deleting are dropped.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

  private:
    fs::path path_;
};

// A file that cannot be opened gives empty bytes, just like an empty file.
inline sevenz::Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return sevenz::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_file(const fs::path& path, const sevenz::Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void write_file(const fs::path& path, const std::string& text) {
    write_file(path, sevenz::Bytes(text.begin(), text.end()));
}

inline sevenz::Bytes random_bytes(std::size_t n, unsigned seed) {
    // The standard fixes the mt19937 sequence, so a seed gives the same bytes with any library.
    // Each byte is the low 8 bits of one draw.
    std::mt19937 gen(seed);
    sevenz::Bytes out(n);
    for (auto& b : out) b = static_cast<std::uint8_t>(gen());
    return out;
}

// Text that compresses well but not trivially.
inline std::string wordy_text(std::size_t n, unsigned seed) {
    static const char* words[] = {"brandkeep", "lantern", "the",  "of",   "moss",
                                  "goblin",    "stair",   "echo", "ruin", "key"};
    std::mt19937 gen(seed);
    std::string out;
    // Whole words are added until n is reached, so the text can run up to 9 characters over:
    // "brandkeep" and its space add 10 to a length of n - 1.
    while (out.size() < n) {
        out += words[gen() % 10];
        out += gen() % 9 == 0 ? "\n" : " ";
    }
    return out;
}

// Files, an empty file, an empty folder, nested folders and non-ASCII names.
inline void make_tree(const fs::path& root) {
    write_file(root / "assets" / "exits.json", std::string(R"({"exits": [1, 2, 3]})"));
    write_file(root / "assets" / "long.txt", wordy_text(300000, 1));
    write_file(root / "sfx" / "noise.ogg", random_bytes(70000, 2));
    write_file(root / "sfx" / "deep" / "er" / "tone.wav", random_bytes(5000, 3));
    write_file(root / "empty.txt", std::string());
    write_file(root / "Zauberwürfel" / "naïve café.txt", std::string("spätzle ☃ 龍\n"));
    fs::create_directories(root / "nothing here");
}

// Path -> contents ("/" marks a folder) of everything under root.
inline std::map<std::string, sevenz::Bytes> snapshot(const fs::path& root) {
    std::map<std::string, sevenz::Bytes> out;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        // Relative names with forward slashes, so that the map can be compared directly with the
        // one made from an archive.
        const std::string name = item.path().lexically_relative(root).generic_string();
        if (item.is_directory())
            out[name + "/"] = {};
        else
            out[name] = read_file(item.path());
    }
    return out;
}

inline std::map<std::string, sevenz::Bytes> snapshot(sevenz::Reader& archive) {
    std::vector<std::size_t> all;
    for (std::size_t i = 0; i < archive.entries().size(); ++i) all.push_back(i);
    // The loop below relies on the results coming in the order asked, with bytes[i] belonging to
    // entry i.
    auto bytes = archive.read_many(all);
    std::map<std::string, sevenz::Bytes> out;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto& entry = archive.entries()[i];
        out[entry.is_dir ? entry.name + "/" : entry.name] = std::move(bytes[i]);
    }
    return out;
}

inline std::string find_7zz() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    std::size_t start = 0;
    // With <= an empty last piece is tried too; an empty piece of PATH means the current folder.
    // For "/a:/b" start goes 0, 3, 6 and the loop ends, as 6 is past the size of 5.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const fs::path candidate = fs::path(dirs.substr(start, end - start)) / "7zz";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return {};
}

// Runs a program without a shell; its standard output goes to `out` when given, else is dropped.
inline int run(const std::vector<std::string>& args, const fs::path& cwd = {}, const fs::path& out = {}) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out_path = out.empty() ? "/dev/null" : out.string();
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Actions run in the order added. The output file is opened before the change of folder, so a
    // relative out belongs to the caller's folder, while a relative program path is looked up from
    // cwd.
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so args must begin with a path to the program, such as
    // find_7zz returns.
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // -1 stands for a program that did not start or was ended by a signal, and cannot be mistaken
    // for an exit code, which is 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Declares var in the calling scope and, without 7zz, fails the test rather than skipping it.
// ASSERT_FALSE returns from the function it is in, so use this directly in a test body or another
// void function.
#define REQUIRE_7ZZ(var)                             \
    const std::string var = sevenz_test::find_7zz(); \
    ASSERT_FALSE(var.empty()) << "7zz is not on PATH; scripts/setup installs it (Debian package 7zip)"

// The space and the & need no quoting when passed through run, since no shell reads them.
inline const std::string test_password = "Wörter & spaces 42";

}  // namespace sevenz_test
