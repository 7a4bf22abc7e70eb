// Shared set-up of the window tests: a game folder of the test's own as the working directory
// (with the font and a logo picture in data/), and the doubles for the clock, screen, mixer and
// keys. Module state starts as a fresh process has it, also when the cases run in one process.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "base/game_clock.h"
#include "tests/support/scratch_folder.h"
#include "window/events.h"
#include "window/raster.h"
#include "window/screen.h"

namespace test_support {

namespace fs = std::filesystem;

struct InitTtf {
    InitTtf() { TTF_Init(); }
    ~InitTtf() { TTF_Quit(); }
};

// The plain colours the window tests paint with and look for.
inline constexpr SDL_Color blue{42, 82, 190, 255};
inline constexpr SDL_Color white{255, 255, 255, 255};
inline constexpr SDL_Color black{0, 0, 0, 255};
inline constexpr SDL_Color red{255, 0, 0, 255};

// The logo picture of the tests: a plain green block, so where it lands can be read off.
inline constexpr SDL_Color logo_green{0, 200, 0, 255};
inline constexpr int logo_w = 100;
inline constexpr int logo_h = 60;

class GameFolder {
  public:
    GameFolder() : folder_("window") {
        fs::copy_file(font_path(), data("Cascadia.ttf"));
        raster::Surface logo = raster::make_surface(logo_w, logo_h, false);
        raster::fill(logo.get(), logo_green);
        IMG_SavePNG(logo.get(), data("mirthwickBlue.png").c_str());
    }

    const fs::path& root() const { return folder_.root(); }
    fs::path data(const std::string& name) const { return root() / "data" / name; }

    std::string read(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void write(const fs::path& path, const std::string& bytes) const {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }

  private:
    ScratchFolder folder_;
};

// The virtual clock, a headless screen of w by h, scripted keys and the recording mixer.
inline events::ScriptedSource& use_doubles(int w = 1200, int h = 1200) {
    game_clock::use_virtual_clock();
    mixer::use_recording_mixer();
    screen::use_headless();
    if (w != 1200 || h != 1200) screen::set_mode(w, h, screen::Mode::resizable);
    return events::use_scripted_source();
}

// Replaces the game window with a surface that has per-pixel alpha, as the 3D view's overlay is.
inline SDL_Surface* use_overlay(int w, int h) {
    raster::Surface s = raster::make_surface(w, h, true);
    screen::set_game_window(std::shared_ptr<SDL_Surface>(s.release(), SDL_FreeSurface));
    return screen::game_window();
}

inline bool same_colour(SDL_Color a, SDL_Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// True when any pixel of `area` differs from `background` in its colour.
inline bool anything_drawn(const SDL_Surface* s, SDL_Rect area, SDL_Color background) {
    for (int y = std::max(0, area.y); y < std::min(s->h, area.y + area.h); ++y)
        for (int x = std::max(0, area.x); x < std::min(s->w, area.x + area.w); ++x) {
            SDL_Color p = raster::get_pixel(s, x, y);
            if (p.r != background.r || p.g != background.g || p.b != background.b) return true;
        }
    return false;
}

// Copies of every frame presented while it lives (keep the window small).
class FrameRecorder {
  public:
    FrameRecorder() {
        previous_ = screen::replace_present([this] {
            frames_.push_back(raster::copy(screen::game_window()));
            times_.push_back(game_clock::now());
        });
    }
    ~FrameRecorder() { screen::replace_present(std::move(previous_)); }
    FrameRecorder(const FrameRecorder&) = delete;
    FrameRecorder& operator=(const FrameRecorder&) = delete;

    const std::vector<raster::Surface>& frames() const { return frames_; }
    const std::vector<double>& times() const { return times_; }

  private:
    screen::PresentFn previous_;
    std::vector<raster::Surface> frames_;
    std::vector<double> times_;
};

}  // namespace test_support
