#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "art2d/portraits.h"
#include "combat/creature_kinds.h"
#include "combat/screen.h"
#include "core/game_state.h"
#include "hero/hero.h"
#include "party/entry.h"
#include "window/window.h"
#include "window/raster.h"
#include "window/screen.h"

namespace gravindor {

namespace {

constexpr SDL_Color kClear{0, 0, 0, 0};
constexpr SDL_Color kPlateFill{0, 0, 0, 170};
constexpr SDL_Color kPanelFill{0, 0, 0, 175};
constexpr SDL_Color kActiveBorder{255, 255, 255, 255};
constexpr SDL_Color kPlainBorder{200, 200, 200, 120};
constexpr SDL_Color kName{255, 255, 255, 255};
constexpr SDL_Color kHudPoints{230, 230, 230, 255};
constexpr SDL_Color kRowPoints{220, 220, 220, 255};

constexpr int kHudNameFont = 20, kHudPointsFont = 17, kRowNameFont = 18, kRowPointsFont = 16;
constexpr int kHudNameFontSmallest = 12;

// A text's picture blitted with the middle of its top edge at (cx, top); its rectangle.
SDL_Rect blit_midtop(SDL_Surface* window, const raster::Surface& text, int cx, int top) {
    SDL_Rect r{cx - text->w / 2, top, text->w, text->h};
    raster::blit(window, text.get(), r.x, r.y);
    return r;
}

// Moves the rectangles of a row, taken in `order` from left to right, the least each can so that
// neighbours stand `gap` apart and the row stays `margin` inside the window's sides. A row too wide
// for that is laid from the left margin on.
void fit_row(std::vector<SDL_Rect>& rects, const std::vector<int>& order, int gap, int margin, int win_w) {
    for (std::size_t k = 1; k < order.size(); ++k) {
        const SDL_Rect& left = rects[order[k - 1]];
        rects[order[k]].x = std::max(rects[order[k]].x, left.x + left.w + gap);
    }
    for (std::size_t k = order.size(); k-- > 0;) {
        SDL_Rect& r = rects[order[k]];
        const int right = k + 1 < order.size() ? rects[order[k + 1]].x - gap : win_w - margin;
        r.x = std::min(r.x, right - r.w);
    }
    for (std::size_t k = 0; k < order.size(); ++k) {
        const int left = k > 0 ? rects[order[k - 1]].x + rects[order[k - 1]].w + gap : margin;
        rects[order[k]].x = std::max(rects[order[k]].x, left);
    }
}

// The indices of `rects` by their middles across the window, ties in list order.
std::vector<int> across_order(const std::vector<SDL_Rect>& rects) {
    std::vector<int> order(rects.size());
    for (std::size_t i = 0; i < rects.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return 2 * rects[a].x + rects[a].w < 2 * rects[b].x + rects[b].w;
    });
    return order;
}

// Moved, not resized, to lie inside the window; one too large for it is centred on that side.
void clamp_inside(SDL_Rect& r, int w, int h) {
    r.x = r.w >= w ? (w - r.w) / 2 : std::clamp(r.x, 0, w - r.w);
    r.y = r.h >= h ? (h - r.h) / 2 : std::clamp(r.y, 0, h - r.h);
}

std::vector<fighter> party_shown() {
    std::vector<fighter> party{fighter(player)};
    for (const fighter& f : living_party()) party.push_back(f);
    return party;
}

std::vector<std::string> point_lines(const fighter& f, const char* joiner) {
    auto line = [&](const char* label, const std::array<int, 2>& pair) {
        return std::string(label) + std::to_string(std::max(pair[0], 0)) + joiner + std::to_string(pair[1]);
    };
    std::vector<std::string> lines{line("HP ", f.hp())};
    if (std::array<int, 2>* mp = f.mp()) lines.push_back(line("MP ", *mp));
    return lines;
}

SDL_Surface* portrait_of(const fighter& f, int side, bool is_monster) {
    if (is_monster) {
        std::string type(creatures::DEFAULT_BASE);
        if (monster* m = f.as_monster()) {
            std::string name = m->name;
            auto it = m->dict.find("name");
            if (it != m->dict.end() && it->is_string() && !it->get<std::string>().empty())
                name = it->get<std::string>();
            type = creatures::kind_of(name, m->family);
        }
        return portraits::get_monster_portrait(type, side);
    }
    if (f.is_hero())
        return portraits::get_hero_portrait(player.gender.empty() ? "male" : player.gender, side);
    const ally_entry* entry = player.roster.find(f.name());
    return portraits::get_ally_portrait(entry ? entry->to_json() : Json::object(), side);
}

}  // namespace

void render_combat_hud(SDL_Surface* window, int win_w, int win_h, const fighter& active) {
    CombatScene3D* scene = combat_hooks::battle_scene ? combat_hooks::battle_scene() : nullptr;
    if (scene) scene->set_act(active);
    raster::fill(window, kClear);

    std::vector<fighter> enemies = living_enemies();
    std::vector<fighter> party = party_shown();
    auto [enemy_area, party_area] = combat_screen_areas(win_w, win_h);

    // One plate for each enemy over it, in a row: a plate in the way of its neighbour moves aside,
    // and with names too long for the row together they are written smaller, so each is read whole
    // and clear of the frame's edge. Names too long for one row even written small take two rows,
    // every other plate across the view in the lower one.
    const int n = static_cast<int>(enemies.size());
    constexpr int gap = 6;
    const int margin = std::clamp(win_w / 100, 2, 12);
    std::vector<int> centres;
    for (int i = 0; i < n; ++i) {
        std::optional<double> at = scene ? scene->screen_x(enemies[i]) : std::nullopt;
        const double f = at ? *at : (i + 0.5) / std::max(n, 1);
        centres.push_back(static_cast<int>(std::trunc(f * win_w)));
    }
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return centres[a] < centres[b]; });
    std::vector<raster::Surface> names;
    int rows = 1;
    for (int tried = 1; tried <= 2; ++tried) {
        bool fits = false;
        for (int size = kHudNameFont; size >= kHudNameFontSmallest && !fits; size -= 2) {
            TTF_Font* name_font = window::get_font(size);
            names.clear();
            for (int i = 0; i < n; ++i) names.push_back(raster::render_text(name_font, enemies[i].name(), kName));
            std::array<int, 2> across{-gap, -gap};
            for (std::size_t k = 0; k < order.size(); ++k)
                across[k % static_cast<std::size_t>(tried)] += names[order[k]]->w + 18 + gap;
            fits = std::max(across[0], across[1]) <= win_w - 2 * margin;
        }
        rows = tried;
        if (fits) break;
    }
    std::vector<SDL_Rect> plates;
    for (int i = 0; i < n; ++i) {
        const raster::Surface& name = names[i];
        plates.push_back({centres[i] - name->w / 2 - 9, enemy_area.y + 4 - 5, name->w + 18, name->h + 10});
    }
    for (int row = 0; row < rows; ++row) {
        std::vector<int> in_row;
        for (std::size_t k = static_cast<std::size_t>(row); k < order.size(); k += static_cast<std::size_t>(rows))
            in_row.push_back(order[k]);
        for (int i : in_row) plates[i].y += row * (plates[i].h + 4);
        fit_row(plates, in_row, gap, margin, win_w);
    }
    for (int i = 0; i < n; ++i) {
        SDL_Rect& plate = plates[i];
        clamp_inside(plate, win_w, win_h);
        const raster::Surface& name = names[i];
        raster::rect(window, kPlateFill, plate, 0, 6);
        bool is_active = active == enemies[i];
        raster::rect(window, is_active ? kActiveBorder : kPlainBorder, plate, is_active ? 3 : 1, 6);
        raster::blit(window, name.get(), plate.x + plate.w / 2 - name->w / 2,
                     plate.y + plate.h / 2 - name->h / 2);
    }

    TTF_Font* name_font = window::get_font(kHudNameFont);
    TTF_Font* points_font = window::get_font(kHudPointsFont);
    // Each panel under its own figure, in the order they stand across the view; one whose figure
    // the scene does not place keeps its share of the width.
    const int slot = win_w / std::max(static_cast<int>(party.size()), 1);
    const int pw = std::min(slot - 16, 280);
    std::vector<SDL_Rect> panels;
    for (std::size_t i = 0; i < party.size(); ++i) {
        std::optional<double> at = scene ? scene->screen_x(party[i]) : std::nullopt;
        const int cx = at ? static_cast<int>(std::trunc(*at * win_w)) : static_cast<int>(i) * slot + slot / 2;
        // One under its figure is only as wide as what it shows, so that the panels of figures
        // standing close together still stand under them.
        int w = pw;
        if (at) {
            int shown = raster::text_size(name_font, party[i].name()).w;
            for (const std::string& line : point_lines(party[i], "/"))
                shown = std::max(shown, raster::text_size(points_font, line).w);
            w = std::min(pw, std::max(shown + 32, 96));
        }
        panels.push_back({cx - w / 2, party_area.y, w, party_area.h});
    }
    fit_row(panels, across_order(panels), 16, 8, win_w);
    for (std::size_t i = 0; i < party.size(); ++i) {
        const SDL_Rect& panel = panels[i];
        raster::rect(window, kPanelFill, panel, 0, 8);
        bool is_active = active == party[i];
        raster::rect(window, is_active ? kActiveBorder : kPlainBorder, panel, is_active ? 4 : 1, 8);
        const int cx = panel.x + panel.w / 2;
        SDL_Rect name =
            blit_midtop(window, raster::render_text(name_font, party[i].name(), kName), cx, panel.y + 8);
        int y = panel.y + 8 + name.h + 4;
        for (const std::string& line : point_lines(party[i], "/")) {
            SDL_Rect drawn = blit_midtop(window, raster::render_text(points_font, line, kHudPoints), cx, y);
            y += drawn.h + 2;
        }
    }
    screen::present();
}

void _draw_combat_row(SDL_Surface* window, const std::vector<fighter>& combatants, const SDL_Rect& area,
                      const fighter& active, bool is_monster) {
    if (combatants.empty()) return;
    const int n = static_cast<int>(combatants.size());
    const int slot = area.w / n;
    const double reserve = area.h * (is_monster ? 0.55 : 0.7);
    const int side = static_cast<int>(
        std::trunc(std::max(24.0, std::min(static_cast<double>(slot - 20), std::trunc(area.h - reserve)))));

    TTF_Font* name_font = window::get_font(kRowNameFont);
    TTF_Font* points_font = window::get_font(kRowPointsFont);
    for (int i = 0; i < n; ++i) {
        const fighter& f = combatants[i];
        const int cx = area.x + i * slot + slot / 2;
        SDL_Rect portrait{cx - side / 2, area.y, side, side};
        if (SDL_Surface* picture = portrait_of(f, side, is_monster))
            raster::blit(window, picture, portrait.x, portrait.y);
        if (active == f)
            raster::rect(window, raster::rgb(255, 255, 255),
                         SDL_Rect{portrait.x - 5, portrait.y - 5, portrait.w + 10, portrait.h + 10}, 4);
        SDL_Rect name = blit_midtop(window, raster::render_text(name_font, f.name(), kName), cx,
                                    portrait.y + portrait.h + 4);
        if (is_monster) continue;
        int y = name.y + name.h + 2;
        for (const std::string& line : point_lines(f, "/")) {
            SDL_Rect drawn = blit_midtop(window, raster::render_text(points_font, line, kRowPoints), cx, y);
            y += drawn.h + 2;
        }
    }
}

}  // namespace gravindor
