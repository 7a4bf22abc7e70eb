#include <algorithm>

#include "base/pyrules.h"
#include "window/window.h"
#include "window/screen.h"

namespace window {

namespace {

int fdiv(int a, int b) {
    return static_cast<int>(py::floordiv(int64_t{a}, int64_t{b}));
}

constexpr SDL_Color white{255, 255, 255, 255};
constexpr SDL_Color black{0, 0, 0, 255};
constexpr int margin = 20;
constexpr int padding = 18;
constexpr int min_font_size = 14;
constexpr int tag_padding = 8;
// The box is translucent over the 3D view so the scene shows faintly through it.
constexpr Uint8 box_alpha_3d = 226;

std::vector<std::string> split_paragraphs(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
}

bool has_name(const std::optional<std::string>& name) {
    return name && !name->empty();
}

}  // namespace

DialogueLayout layout_dialogue_box(const std::string& text, const std::optional<std::string>& name,
                                   const SDL_Surface* portrait, std::optional<SDL_Rect> area) {
    SDL_Surface* win = screen::game_window();
    const int win_w = win->w, win_h = win->h;
    DialogueLayout d{};
    d.name_font_size = scaled_font_size(22, win_w, win_h);
    TTF_Font* name_font = get_font(d.name_font_size);
    const int max_font_size = scaled_font_size(28, win_w, win_h);

    if (!area && use_3d && combat_area_provider) area = combat_area_provider(win_w, win_h);
    if (!area) {
        d.region = SDL_Rect{margin, margin, win_w - 2 * margin, win_h - 2 * margin};
        if (use_3d) {
            d.region.h = std::max(static_cast<int>(win_h * 0.36), 200);
            d.region.y = win_h - d.region.h - margin;
        }
    } else {
        d.region = *area;
    }

    int left_margin = 0;
    if (portrait) {
        d.portrait_size = std::min(portrait->w, static_cast<int>(d.region.h * 0.8));
        left_margin = d.portrait_size + padding;
    }
    d.box.x = d.region.x + left_margin;
    d.box.y = d.region.y;
    d.box.w = d.region.x + d.region.w - d.box.x;
    d.box.h = d.region.h;

    int tag_h = 0;
    if (has_name(name)) {
        raster::Size s = raster::text_size(name_font, *name);
        tag_h = s.h + 2 * tag_padding;
        d.tag = SDL_Rect{d.box.x + padding, d.box.y + padding, s.w + 2 * tag_padding, tag_h};
    }
    d.text_top = d.box.y + padding + (tag_h > 0 ? tag_h + 6 : 0);
    d.available_h = d.box.y + d.box.h - padding - d.text_top;

    // The width of "M" stands for every character of the monospace font.
    std::vector<std::string> paragraphs = split_paragraphs(text);
    int font_size = max_font_size;
    for (;;) {
        TTF_Font* font = get_font(font_size);
        d.line_height = raster::line_height(font);
        int char_w = std::max(raster::text_width(font, "M"), 1);
        int wrap_chars = std::max(20, fdiv(d.box.w - 2 * padding, char_w));
        d.lines.clear();
        for (const std::string& p : paragraphs) {
            std::vector<std::string> wrapped = py::wrap(p, wrap_chars);
            if (wrapped.empty()) wrapped.emplace_back();
            d.lines.insert(d.lines.end(), wrapped.begin(), wrapped.end());
        }
        int needed_h = static_cast<int>(d.lines.size()) * d.line_height;
        if (needed_h <= d.available_h || font_size <= min_font_size) break;
        font_size -= 2;
    }
    d.font_size = font_size;

    int max_y = d.box.y + d.box.h - padding - d.line_height;
    for (int y = d.text_top; d.lines_drawn < static_cast<int>(d.lines.size()) && y <= max_y;
         y += d.line_height)
        ++d.lines_drawn;

    d.update = d.box;
    if (portrait)
        d.update =
            raster::union_rect(d.update, SDL_Rect{d.region.x, d.region.y, d.portrait_size, d.portrait_size});
    if (d.tag) d.update = raster::union_rect(d.update, *d.tag);
    return d;
}

void render_text(const std::string& text, const std::optional<std::string>& name, SDL_Surface* portrait,
                 std::optional<SDL_Rect> area) {
    if (menu_mode_depth > 0) return;
    SDL_Surface* win = screen::game_window();
    DialogueLayout d = layout_dialogue_box(text, name, portrait, area);

    // The line before may have had a wider box, no portrait or a name tag of its own: whatever it
    // left is cleared first, so nothing of it shows beside the portrait or through it. Over the 3D
    // view that is the whole of its box; the flat window may have drawn the map over a box since,
    // which stays where this box leaves it bare, so there only what this box covers is cleared.
    const SDL_Color cleared = use_3d ? SDL_Color{0, 0, 0, 0} : dialogue_box_bg;
    if (dialogue_box_rect && use_3d) raster::fill(win, cleared, &*dialogue_box_rect);
    raster::fill(win, cleared, &d.update);

    SDL_Color fill = dialogue_box_bg;
    fill.a = use_3d ? box_alpha_3d : 255;
    raster::fill(win, fill, &d.box);
    raster::rect(win, white, d.box, 3);

    TTF_Font* font = get_font(d.font_size);
    int y = d.text_top;
    for (int i = 0; i < d.lines_drawn; ++i, y += d.line_height) {
        raster::Surface t = raster::render_text(font, d.lines[i], white);
        raster::blit(win, t.get(), d.box.x + padding, y);
    }

    if (portrait) {
        raster::blit(win, portrait, d.region.x, d.region.y);
        raster::rect(win, white, SDL_Rect{d.region.x, d.region.y, d.portrait_size, d.portrait_size}, 3);
    }
    if (d.tag) {
        raster::fill(win, white, &*d.tag);
        raster::rect(win, black, *d.tag, 2);
        raster::Surface t = raster::render_text(get_font(d.name_font_size), *name, black);
        raster::blit(win, t.get(), d.tag->x + tag_padding, d.tag->y + tag_padding);
    }
    screen::present();
    dialogue_box_rect = d.update;
    dialogue_box_name = has_name(name) ? name : std::nullopt;
}

void clear_dialogue_box() {
    if (!dialogue_box_rect) return;
    SDL_Surface* win = screen::game_window();
    // A frame closed on the way out after the window has gone has nothing left to clear.
    if (!win) {
        dialogue_box_rect.reset();
        dialogue_box_name.reset();
        return;
    }
    SDL_Color c = use_3d ? SDL_Color{0, 0, 0, 0} : dialogue_box_bg;
    raster::fill(win, c, &*dialogue_box_rect);
    screen::present();
    dialogue_box_rect.reset();
    dialogue_box_name.reset();
}

}  // namespace window
