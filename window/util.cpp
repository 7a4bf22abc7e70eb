/*
 * Gives the screens their common helpers: timed waiting, dice, file paths and checks, fonts, sizes
 * scaled to the surface, and the ending on a quit request. Files are looked up under the working
 * directory through rel_path, fonts included. Loaded fonts sit in one map keyed by size, which
 * get_font fills on demand and forget_fonts empties.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <system_error>

#include "audio/mixer.h"
#include "base/state_record.h"
#include "base/game_clock.h"
#include "base/pyrules.h"
#include "base/rng.h"
#include "base/plain_file.h"
#include "window/window.h"
#include "window/screen.h"

namespace window {

namespace {

// Fonts stay loaded for the whole run: every screen asks for them on every frame. The cache is
// never destroyed, so no font is closed while something could still draw with it; only the window
// module's reset to a fresh process's state closes them.
std::map<int, TTF_Font*>* font_map = new std::map<int, TTF_Font*>;
const state_record::Register fonts_state = GRAVINDOR_STATE(
    "window::(anonymous namespace)::", Lasts::process, Stage::window, reset_window_module, font_map);

std::map<int, TTF_Font*>& font_cache() {
    return *font_map;
}

}  // namespace

void do_wait(double ms) {
    // Fractions are dropped, so a wait of 0.9 ms returns at once without running the idle hooks.
    auto target = static_cast<long long>(ms);
    if (target <= 0) return;
    game_clock::FrameClock clock;
    long long elapsed = 0;
    while (elapsed < target) {
        events::pump();
        if (run_idle_hooks) run_idle_hooks();
        elapsed += clock.tick(60);
    }
}

int rolly(int sides) {
    if (sides < 1) throw std::invalid_argument("rolly needs at least one side, got " + std::to_string(sides));
    return static_cast<int>(rng::randint(1, sides));
}

std::string rel_path(const std::string& filename) {
    // A plain join, so the name must bring its own leading slash: "/data/a" under "/game" gives
    // "/game/data/a". The path operator would discard the left side for such a name.
    return std::filesystem::current_path().string() + filename;
}

int good_file(const std::string& file) {
    const int fd = plain_file::open_to_read(rel_path(file));
    if (fd < 0) return 0;
    ::close(fd);
    return 1;
}

void forget_fonts() {
    // Fonts can be closed only while SDL_ttf is up; otherwise the pointers are just dropped.
    // Either way, pointers handed out earlier must not be used again.
    if (TTF_WasInit())
        for (auto& [size, font] : font_cache()) TTF_CloseFont(font);
    font_cache().clear();
}

TTF_Font* get_font(int size) {
    auto found = font_cache().find(size);
    if (found != font_cache().end()) return found->second;
    if (!TTF_WasInit() && TTF_Init() != 0)
        throw std::runtime_error(std::string("font system: ") + TTF_GetError());
    std::string path = rel_path("/data/Cascadia.ttf");
    plain_file::require_plain(path);
    TTF_Font* font = TTF_OpenFont(path.c_str(), size);
    if (!font) throw std::runtime_error("could not load the font " + path + ": " + TTF_GetError());
    // The cache owns the font, so callers must not close it. A failed load throws before this
    // point and is tried again on the next call.
    font_cache().emplace(size, font);
    return font;
}

double ui_scale(std::optional<int> win_w, std::optional<int> win_h) {
    // Giving just one side counts as giving neither: both are then taken from the surface. A size
    // of 1920 by 1080 yields 0.9.
    if (!win_w || !win_h) {
        SDL_Surface* s = screen::game_window();
        if (!s) throw std::logic_error("ui_scale needs the game window");
        win_w = s->w;
        win_h = s->h;
    }
    return std::min(*win_w, *win_h) / 1200.0;
}

int scaled_font_size(int base_size, std::optional<int> win_w, std::optional<int> win_h) {
    double s = base_size * ui_scale(win_w, win_h);
    // Halving, rounding and doubling keeps the size even: 24 at scale 0.9 is 21.6, then 10.8, 11
    // and finally 22.
    int h = static_cast<int>(py::round(s / 2.0));
    return std::max(8, 2 * h);
}

void handle_quit(const events::Event& event) {
    if (event.type != events::Type::quit) return;
    // Sound and window go before SDL_Quit takes down what they rest on. The throw then unwinds the
    // callers, so none draws on the freed surface.
    mixer::quit();
    screen::close();
    SDL_Quit();
    throw ProgramExit{0};
}

}  // namespace window
