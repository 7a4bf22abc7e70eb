// A game folder of a test's own: made fresh in the system's temporary folder with its data/
// folder, and the working directory while it lives, since the game finds its files from there.
// The headless game and the speech tests' game folder stand on it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include "tests/support/build_dirs.h"

namespace test_support {

// The staged game font, or Debian's file it is staged from when the build has not staged it.
inline std::string font_path() {
    std::filesystem::path staged = std::filesystem::path(test_support::game_dir()) / "data" / "Cascadia.ttf";
    if (std::filesystem::exists(staged)) return staged.string();
    return "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
}

class ScratchFolder {
  public:
    // `tag` names the folder, so a folder a crashed test left behind says whose it was.
    explicit ScratchFolder(const std::string& tag) {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / ("gravindor-" + tag + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder " + pattern);
        root_ = pattern;
        old_cwd_ = fs::current_path();
        fs::create_directories(root_ / "data");
        fs::current_path(root_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::current_path(old_cwd_, ec);
        std::filesystem::remove_all(root_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& root() const { return root_; }

  private:
    std::filesystem::path root_;
    std::filesystem::path old_cwd_;
};

}  // namespace test_support
