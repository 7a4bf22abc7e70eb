/*
 * Paints one complete frame of an opening card on the drawing surface and presents it. The kind
 * string picks the content: a logo with a caption, or the wrapped game title, to which "prompt"
 * adds a pulsing line; another kind gives plain black. No animation state is kept here, so the
 * caller makes the prompt pulse by calling again with a larger elapsed.
 */
#include <SDL2/SDL_image.h>

#include <cmath>
#include <stdexcept>

#include "base/plain_file.h"
#include "base/pyrules.h"
#include "window/window.h"
#include "window/screen.h"

namespace window {

namespace {

constexpr SDL_Color card_white{255, 255, 255, 255};
constexpr SDL_Color gold{255, 200, 60, 255};

// Draws `t` with the middle of its top edge at (x, top).
void blit_midtop(SDL_Surface* win, SDL_Surface* t, int x, int top) {
    raster::blit(win, t, x - t->w / 2, top);
}

}  // namespace

void render_title_card(const std::string& kind, double elapsed) {
    // Needs an open window or the headless double, as game_window() is null before either exists.
    SDL_Surface* win = screen::game_window();
    const int w = win->w, h = win->h;
    raster::fill(win, SDL_Color{0, 0, 0, 255});

    if (kind == "studio") {
        // Read afresh each time: the card is drawn once per start.
        std::string path = rel_path("/data/mirthwickBlue.png");
        plain_file::require_plain(path);
        raster::Surface logo(IMG_Load(path.c_str()));
        if (!logo) throw std::runtime_error("could not load " + path + ": " + IMG_GetError());
        int x = w / 2 - logo->w / 2;
        int y = h / 2 - 40 - logo->h / 2;
        raster::blit(win, logo.get(), x, y);
        raster::Surface caption =
            raster::render_text(get_font(36), "Mirthwick Blue Software presents", card_white);
        blit_midtop(win, caption.get(), w / 2, y + logo->h + 30);
    } else if (kind == "title" || kind == "prompt") {
        TTF_Font* title_font = get_font(60);
        std::vector<std::string> lines = py::wrap(title, 20);
        int spacing = raster::line_height(title_font);
        int total_h = static_cast<int>(lines.size()) * spacing;
        // Centres the block of lines, 60 pixels higher for the prompt: three lines spaced 70 apart
        // on a height of 1200 start at 600 - 105 - 60 = 435. The loop leaves y just below the last
        // line, where the prompt is placed.
        int y = h / 2 - total_h / 2 - (kind == "prompt" ? 60 : 0);
        for (const std::string& line : lines) {
            raster::Surface t = raster::render_text(title_font, line, gold);
            blit_midtop(win, t.get(), w / 2, y);
            y += spacing;
        }
        if (kind == "prompt") {
            // Swings between 0 and 1, so alpha stays within 120 to 255: elapsed 0 gives 0.5 and
            // alpha 187. One full pulse takes about 1885 of elapsed.
            double pulse = (std::sin(elapsed / 300.0) + 1.0) / 2.0;
            auto alpha = static_cast<Uint8>(static_cast<int>(120 + 135 * pulse));
            raster::Surface t = raster::render_text(get_font(30), "Press any key to start", card_white);
            raster::set_alpha(t.get(), alpha);
            blit_midtop(win, t.get(), w / 2, y + 40);
        }
    }
    screen::present();
}

}  // namespace window
