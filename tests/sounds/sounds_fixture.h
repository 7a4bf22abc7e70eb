// A scratch game folder for the sound library's tests: the working directory moves into a fresh
// folder where a test writes its own data/sfx.7z, with tiny WAV sounds under the names it needs
// (the mixer reads a sound by its content, so WAV bytes may stand under an ".ogg" name), the
// recording mixer and the virtual clock.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "audio/mixer.h"
#include "audio/sounds.h"
#include "base/build_settings.h"
#include "base/game_clock.h"
#include "sevenz/sevenz.h"

namespace sounds_test {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A mono 16-bit WAV file at 44100 Hz: a tone whose pitch tells sounds apart.
inline Bytes wav(double seconds, double hz = 440.0) {
    const auto frames = static_cast<std::uint32_t>(seconds * 44100);
    Bytes out(44 + std::size_t{frames} * 2);
    std::size_t at = 0;
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out[at++] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    auto tag = [&](std::string_view s) {
        for (char c : s) out[at++] = static_cast<std::uint8_t>(c);
    };
    tag("RIFF");
    put(36 + frames * 2, 4);
    tag("WAVEfmt ");
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(44100, 4);
    put(44100 * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(frames * 2, 4);
    for (std::uint32_t i = 0; i < frames; ++i)
        put(static_cast<std::uint16_t>(
                static_cast<std::int16_t>(8000 * std::sin(6.283185307 * hz * i / 44100))),
            2);
    return out;
}

inline Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string read_text(const fs::path& path) {
    const Bytes bytes = read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

// A real Ogg Vorbis footstep made by the sound forge.
inline Bytes real_ogg() {
    return read_file(fs::path(GRAVINDOR_SOURCE_DIR) / "tests/fixtures/sounds/step.ogg");
}

struct Member {
    std::string name;
    Bytes bytes;  // a name ending in "/" is a folder
};

inline void write_archive(const fs::path& path, const std::vector<Member>& members,
                          const std::string& password = build_settings::archive_password()) {
    fs::create_directories(path.parent_path());
    sevenz::Writer writer(path, {password, true, 1});
    for (const auto& m : members) {
        if (!m.name.empty() && m.name.back() == '/')
            writer.add_dir(m.name.substr(0, m.name.size() - 1));
        else
            writer.add_file(m.name, m.bytes, sevenz::Method::copy);
    }
    writer.commit();
}

// Every archive path the named table reads (music aside), each a short tone of its own.
inline std::vector<std::string> table_paths() {
    std::vector<std::string> paths;
    for (const auto& n : sounds::named_sounds()) {
        if (n.path.empty() || n.path.starts_with("sfx/music/")) continue;
        if (std::find(paths.begin(), paths.end(), n.path) == paths.end()) paths.emplace_back(n.path);
    }
    return paths;
}

inline std::vector<Member> full_archive(const std::set<std::string>& leave_out = {}) {
    std::vector<Member> members;
    double hz = 200;
    for (const auto& path : table_paths()) {
        if (!leave_out.count(path)) members.push_back({path, wav(0.02, hz)});
        hz += 7;
    }
    members.push_back({"sfx/music/menu1.ogg", real_ogg()});
    members.push_back({"sfx/music/intro.ogg", real_ogg()});
    return members;
}

// Moves into a fresh folder for the test's life, with the recording mixer and the virtual clock
// unless a test asks for the real mixer.
class GameFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "gravindor-zound-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        previous_ = fs::current_path();
        fs::current_path(root_);
        fs::create_directories(root_ / "data");
        if (recording_) {
            game_clock::use_virtual_clock();
            mixer::use_recording_mixer();
        }
        mixer::init();
    }
    void TearDown() override {
        mixer::quit();
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    void write_sounds(const std::vector<Member>& members) {
        write_archive(sounds::archive_location(), members);
    }
    std::string errors_log() const { return read_text(root_ / "data/Errors.log"); }
    const fs::path& root() const { return root_; }

    bool recording_ = true;  // false: the real SDL mixer (on the dummy audio driver in tests)

  private:
    fs::path root_;
    fs::path previous_;
};

}  // namespace sounds_test
