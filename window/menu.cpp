/*
 * Lays out and draws a full-window menu: a wrapped prompt, an optional portrait, a scrolling list
 * of rows and a position counter. The layout step measures text and returns positions without
 * drawing; the render step calls it, paints what it returned from the background up, and presents
 * the frame once at the end. Both read the size of the same game window, so the fonts measured are
 * the fonts drawn. While a fight's band is available, both confine the menu to a box at the right.
 * The menu mode depth is a separate nesting count that neither step reads.
 */
#include <algorithm>

#include "base/pyrules.h"
#include "window/window.h"
#include "window/screen.h"

namespace window {

namespace {

int menu_fdiv(int a, int b) {
    return static_cast<int>(py::floordiv(int64_t{a}, int64_t{b}));
}

constexpr SDL_Color menu_white{255, 255, 255, 255};

// Pops UTF-8 continuation bytes (10xxxxxx) up to and including the lead byte, so a cut never
// leaves half a character: for "é" (C3 A9) both bytes go. An empty string stays empty.
void drop_last_code_point(std::string& s) {
    while (!s.empty()) {
        bool lead = (s.back() & 0xC0) != 0x80;
        s.pop_back();
        if (lead) break;
    }
}

struct MenuFonts {
    TTF_Font* title;
    TTF_Font* row;
    TTF_Font* small;
};

MenuFonts menu_fonts(int w, int h) {
    return MenuFonts{get_font(scaled_font_size(30, w, h)), get_font(scaled_font_size(26, w, h)),
                     get_font(scaled_font_size(18, w, h))};
}

// The band of a fight's lines while a fight is shown in the 3D view; nothing otherwise.
std::optional<SDL_Rect> fight_band(int w, int h) {
    return use_3d && combat_area_provider ? combat_area_provider(w, h) : std::nullopt;
}

// A row that is too wide loses characters from its end until it fits with "...", but always
// keeps its prefix and one character.
std::string cut_row(TTF_Font* font, std::string full, const std::string& prefix, int max_px) {
    if (raster::text_width(font, full) <= max_px) return full;
    // Both row prefixes are two characters, so trimming stops at three. The result can then still
    // be wider than max_px.
    size_t keep = py::length(prefix) + 1;
    while (py::length(full) > keep && raster::text_width(font, full + "...") > max_px)
        drop_last_code_point(full);
    return full + "...";
}

void draw_centred(SDL_Surface* s, TTF_Font* font, const std::string& text, int center_x, int top) {
    raster::Surface t = raster::render_text(font, text, menu_white);
    raster::blit(s, t.get(), center_x - t->w / 2, top);
}

}  // namespace

// Counts nested menus: on, on, off leaves a depth of 1. An off without a matching on stays at 0.
void set_menu_mode(bool active) {
    if (active)
        ++menu_mode_depth;
    else
        menu_mode_depth = std::max(0, menu_mode_depth - 1);
}

MenuLayout layout_menu_screen(const std::vector<std::string>& items, int counter,
                              const std::optional<std::string>& msg, const SDL_Surface* portrait) {
    SDL_Surface* win = screen::game_window();
    const int win_w = win->w, win_h = win->h;
    MenuFonts fonts = menu_fonts(win_w, win_h);
    const int n = static_cast<int>(items.size());

    MenuLayout m{};
    m.border = SDL_Rect{20, 20, win_w - 40, win_h - 40};
    if (const std::optional<SDL_Rect> band = fight_band(win_w, win_h)) {
        // Over a fight in the 3D view the menu stands at the view's right side, down to the top of
        // the party's panels, and the fight goes on being seen beside it.
        const int box_w = std::min(win_w - 20, std::max(240, win_w * 2 / 5));
        m.border = SDL_Rect{win_w - box_w - 10, 10, box_w, std::max(120, band->y + band->h - 10)};
    }
    m.content_top = m.border.y + 30;
    m.content_bottom = m.border.y + m.border.h - 50;
    m.content_left = m.border.x + 40;
    m.content_right = m.border.x + m.border.w - 40;
    m.center_x = menu_fdiv(m.content_left + m.content_right, 2);
    m.title_right = m.content_right;
    if (portrait) {
        int right = m.border.x + m.border.w - 30;
        m.portrait = SDL_Rect{right - portrait->w, m.border.y + 20, portrait->w, portrait->h};
        // The prompt wraps 30 px short of the portrait, so that it does not run under it.
        m.title_right = m.portrait->x - 30;
    }

    int y = m.content_top;
    m.prompt_top = y;
    if (msg && !msg->empty()) {
        // The width of "M" stands for every character, and the minimum of 1 keeps the division
        // below from dividing by zero. With 1080 px and a 24 px "M", lines wrap at 45 characters.
        int char_w = std::max(raster::text_width(fonts.title, "M"), 1);
        int wrap_chars = std::max(20, menu_fdiv(m.title_right - m.content_left, char_w));
        m.prompt_lines = py::wrap(*msg, wrap_chars);
        y += static_cast<int>(m.prompt_lines.size()) * raster::line_height(fonts.title);
        y += 10;
        m.separator_y = y;
        y += 20;
    }

    m.list_top = y;
    if (m.portrait) m.list_top = std::max(y, m.portrait->y + m.portrait->h + 20);
    m.row_h = raster::line_height(fonts.row) + 14;
    int available_h = std::max(m.row_h, m.content_bottom - m.list_top);
    // At most eight rows, and at least three even when fewer fit or exist; the row loop therefore
    // also stops at n.
    m.visible_rows = std::max(3, std::min({8, menu_fdiv(available_h, m.row_h), n}));
    if (n <= m.visible_rows)
        m.window_start = 0;
    else
        m.window_start = std::max(0, std::min(counter - m.visible_rows / 2, n - m.visible_rows));

    if (m.window_start > 0) {
        // The marker takes the first row's place, and the rows move down by its height.
        m.more_above_y = m.list_top;
        m.list_top += raster::line_height(fonts.small) + 4;
    }

    int row_y = m.list_top;
    // The 16 px are the 8 px text inset that the drawing uses, once for each side.
    int row_width_px = m.content_right - m.content_left - 16;
    int row_rect_h = raster::line_height(fonts.row) + 6;
    for (int i = m.window_start; i < std::min(m.window_start + m.visible_rows, n); ++i) {
        bool selected = i == counter;
        std::string prefix = selected ? "> " : "  ";
        m.rows.push_back(MenuLayout::Row{
            i, selected, SDL_Rect{m.content_left, row_y, m.content_right - m.content_left, row_rect_h},
            cut_row(fonts.row, prefix + items[i], prefix, row_width_px)});
        row_y += m.row_h;
    }
    if (m.window_start + m.visible_rows < n) m.more_below_y = row_y + 4;

    m.counter_text = std::to_string(counter + 1) + " of " + std::to_string(n);
    m.counter_bottom = m.border.y + m.border.h - 12;
    return m;
}

void render_menu_screen(const std::vector<std::string>& items, int counter,
                        const std::optional<std::string>& msg, SDL_Surface* portrait) {
    SDL_Surface* win = screen::game_window();
    MenuFonts fonts = menu_fonts(win->w, win->h);
    MenuLayout m = layout_menu_screen(items, counter, msg, portrait);

    // Over a fight only the menu's box is painted, which leaves the view beside it visible.
    if (fight_band(win->w, win->h))
        raster::rect(win, color_mirthwick, m.border);
    else
        raster::fill(win, color_mirthwick);
    raster::rect(win, menu_white, m.border, 4);
    // The layout sets m.portrait exactly when a portrait was passed, so this test covers the
    // dereference.
    if (portrait) raster::blit(win, portrait, m.portrait->x, m.portrait->y);

    int y = m.prompt_top;
    for (const std::string& line : m.prompt_lines) {
        raster::Surface t = raster::render_text(fonts.title, line, menu_white);
        raster::blit(win, t.get(), m.content_left, y);
        y += raster::line_height(fonts.title);
    }
    if (m.separator_y)
        raster::line(win, menu_white, {m.content_left, *m.separator_y}, {m.content_right, *m.separator_y}, 2);

    if (m.more_above_y) draw_centred(win, fonts.small, "^ more above", m.center_x, *m.more_above_y);
    for (const MenuLayout::Row& row : m.rows) {
        // The white bar goes down before the text, which is then drawn in the background colour to
        // stand out on it.
        if (row.selected) raster::rect(win, menu_white, row.rect, 0, 6);
        raster::Surface t = raster::render_text(fonts.row, row.text, row.selected ? color_mirthwick : menu_white);
        raster::blit(win, t.get(), row.rect.x + 8, row.rect.y + 3);
    }
    if (m.more_below_y) draw_centred(win, fonts.small, "v more below", m.center_x, *m.more_below_y);

    raster::Surface c = raster::render_text(fonts.small, m.counter_text, menu_white);
    raster::blit(win, c.get(), m.center_x - c->w / 2, m.counter_bottom - c->h);
    screen::present();
}

}  // namespace window
