// The flat top-down picture of the tiles around the hero for sighted players, and who follows the
// hero on the map.

#include <chrono>
#include <memory>
#include <stdexcept>
#include <unordered_map>

#include "art2d/map_visuals.h"
#include "art2d/sprites.h"
#include "core/game_state.h"
#include "npcs/npc.h"
#include "base/pyrules.h"
#include "base/state_record.h"
#include "sensing/sensing.h"
#include "window/raster.h"
#include "window/screen.h"

namespace gravindor {

// Draws a square of tiles centred on the hero in layers: ground, things, followers, then the hero,
// and presents the result. render_landscape takes the ground from a stored layer and rebuilds it
// from cached terrain names and converted tile pictures when the view changes. Followers come from
// two lists matched by index, the living party members and the tiles of the hero's trail. The
// caches are keyed by addresses of maps and pictures, so they are emptied together through
// clear_terrain_cache when a game's state goes.
std::array<double, 3> _draw_times{0, 0, 0};
SDL_Surface* map_window = nullptr;
// The window the map view draws into goes with the screen, and the times of its last frame with it.
const state_record::Register map_window_state = GRAVINDOR_STATE(
    "gravindor::", Lasts::process, Stage::screen,
    [] {
        map_window = nullptr;
        _draw_times.fill(0);
    },
    map_window, _draw_times);

namespace {

// The map counts by its address, which the key does not own. Entries must go before another map
// can take over the same address.
struct CacheKey {
    const grid_map* map;
    int x;
    int y;
    bool operator==(const CacheKey&) const = default;
};
struct CacheHash {
    std::size_t operator()(const CacheKey& k) const {
        // Packs x into the high 32 bits and y into the low ones. The cast to unsigned matters for
        // negative y: -1 would otherwise widen to 64 set bits and flip the half that holds x.
        std::size_t h = std::hash<const void*>()(k.map);
        h ^= std::hash<long long>()((static_cast<long long>(k.x) << 32) ^ static_cast<unsigned>(k.y)) +
             0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h;
    }
};
// A map's terrain per tile: working it out walks the walls, areas and regions, and the view asks
// for 289 tiles sixty times a second.
std::unordered_map<CacheKey, std::optional<std::string>, CacheHash> _terrain_cache;

// A steady clock does not jump when the system time is changed, so differences between two
// readings are usable as durations.
double clock_s() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

constexpr SDL_Color kNoTerrain{20, 20, 20, 255};

// A format without an alpha mask counts as opaque at once. Otherwise each pixel is read as a
// Uint32, which is why other pixel sizes are refused. Refusal or a failed lock merely means the
// picture is drawn without a converted copy.
bool fully_opaque(SDL_Surface* s) {
    const SDL_PixelFormat* f = s->format;
    if (f->Amask == 0) return true;
    if (f->BytesPerPixel != 4) return false;
    if (SDL_LockSurface(s) != 0) return false;
    bool opaque = true;
    for (int y = 0; y < s->h && opaque; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] & f->Amask) != f->Amask) {
                opaque = false;
                break;
            }
    }
    SDL_UnlockSurface(s);
    return opaque;
}

// Terrain tiles are opaque: a copy in the window's own pixel format and without blending blits as
// plain row copies, which keeps the tiles of a frame well inside the frame's time. A tile with
// see-through pixels is drawn as it is.
std::unordered_map<const SDL_Surface*, std::shared_ptr<SDL_Surface>> _tile_copies;

// Returns a borrowed surface, either the cached copy or the picture itself; the caller must not
// free it. An empty entry is stored too, so a see-through picture is scanned once and not on each
// redraw. Only an entry that holds a copy is remade when the window's pixel format changes.
SDL_Surface* ready_tile(SDL_Surface* picture, SDL_Surface* window) {
    auto it = _tile_copies.find(picture);
    if (it == _tile_copies.end() || (it->second && it->second->format->format != window->format->format)) {
        std::shared_ptr<SDL_Surface> copy;
        if (fully_opaque(picture)) {
            if (SDL_Surface* c = SDL_ConvertSurface(picture, window->format, 0)) {
                SDL_SetSurfaceBlendMode(c, SDL_BLENDMODE_NONE);
                copy.reset(c, SDL_FreeSurface);
            }
        }
        it = _tile_copies.insert_or_assign(picture, std::move(copy)).first;
    }
    return it->second ? it->second.get() : picture;
}

// The fields beside the surface record what it was drawn for. render_landscape compares them with
// the current view, so anything new that affects the ground needs a field here and a test there.
struct TerrainLayer {
    const grid_map* map = nullptr;
    Tile at{0, 0};
    int width = 0;
    int height = 0;
    int radius = 0;
    std::shared_ptr<SDL_Surface> surface;
};
TerrainLayer _terrain_layer;

}  // namespace

void clear_terrain_cache() {
    _terrain_cache.clear();
    _tile_copies.clear();
    // The layer must go as well: with the hero standing still it would be copied again without
    // looking at the emptied caches.
    _terrain_layer = TerrainLayer{};
}

std::size_t terrain_cache_size() {
    return _terrain_cache.size();
}

std::pair<std::string_view, std::string_view> population_shape(const item& x) {
    std::string_view kind = "default";
    if (dynamic_cast<const npc*>(&x))
        kind = "npc";
    else if (dynamic_cast<const chest*>(&x))
        kind = "chest";
    else if (dynamic_cast<const exit*>(&x))
        kind = "exit";
    const auto& row = map_visuals::entity_visual(kind);
    return {row.shape, row.color};
}

void render_landscape(SDL_Surface* window, int width, int height, int radius) {
    if (!window || !player.location) return;
    // With the 3D view active nothing is drawn or presented here, and _draw_times keeps its
    // earlier values.
    if (sensing_hooks::View3d& v = sensing_hooks::view3d(); v.active()) {
        v.clear_overlay();
        return;
    }
    grid_map* loc = player.location;
    const auto [px, py_] = player.coords;
    const int span = 2 * radius + 1;
    // The largest whole tile that fits the shorter side, at least 4 pixels. For 800 by 600 and
    // radius 8 the span is 17, the tile 600 / 17 = 35, the grid 595 wide, and the offsets 102 and
    // 2. In a very small window the offsets turn negative and the grid runs over the edges evenly.
    const int tile = std::max(
        static_cast<int>(py::floordiv(std::int64_t{std::min(width, height)}, std::int64_t{span})), 4);
    const int ox = static_cast<int>(py::floordiv(std::int64_t{width - tile * span}, std::int64_t{2}));
    const int oy = static_cast<int>(py::floordiv(std::int64_t{height - tile * span}, std::int64_t{2}));
    auto cell = [&](int dx, int dy) {
        // Map y grows upward and screen y downward, hence radius - dy. With tile 35 and offsets
        // 102 and 2, the hero's cell at radius 8 starts at 382, 282.
        return SDL_Point{ox + (dx + radius) * tile, oy + (radius - dy) * tile};
    };

    const double t0 = clock_s();
    // The ground under the view changes only when the hero moves: it is drawn once into a layer
    // in the window's format and copied as a whole on the frames after.
    TerrainLayer& layer = _terrain_layer;
    if (!layer.surface || layer.map != loc || layer.at != player.coords || layer.width != width ||
        layer.height != height || layer.radius != radius ||
        layer.surface->format->format != window->format->format) {
        SDL_Surface* made = SDL_CreateRGBSurfaceWithFormat(
            0, window->w, window->h, window->format->BitsPerPixel, window->format->format);
        if (!made) throw std::runtime_error(SDL_GetError());
        SDL_SetSurfaceBlendMode(made, SDL_BLENDMODE_NONE);
        // The shared pointer takes over the new surface and releases the layer's previous one.
        layer = TerrainLayer{loc,    player.coords, width,
                             height, radius,        std::shared_ptr<SDL_Surface>(made, SDL_FreeSurface)};
        SDL_Surface* ground = made;
        // Blackens the margins that the square grid leaves uncovered.
        raster::fill(ground, SDL_Color{0, 0, 0, 255});
        for (int dx = -radius; dx <= radius; ++dx) {
            for (int dy = -radius; dy <= radius; ++dy) {
                const CacheKey key{loc, px + dx, py_ + dy};
                auto it = _terrain_cache.find(key);
                if (it == _terrain_cache.end()) {
                    std::optional<std::string> terrain;
                    // A tile whose terrain cannot be worked out is cached as empty, so it is not
                    // tried again until the cache is cleared; it shows as kNoTerrain. A terrain
                    // change on a known tile likewise needs clear_terrain_cache to become visible.
                    try {
                        terrain = loc->workout_terrain({px + dx, py_ + dy});
                    } catch (const std::exception&) {
                        terrain.reset();
                    }
                    it = _terrain_cache.emplace(key, std::move(terrain)).first;
                }
                SDL_Surface* picture = it->second && !it->second->empty()
                                           ? sprites::get_terrain_sprite(*it->second, tile)
                                           : nullptr;
                const SDL_Point at = cell(dx, dy);
                if (!picture) {
                    const SDL_Rect area{at.x, at.y, tile, tile};
                    raster::fill(ground, kNoTerrain, &area);
                } else {
                    raster::blit(ground, ready_tile(picture, ground), at.x, at.y);
                }
            }
        }
    }
    // Copies the full layer without blending, which also wipes the things and followers of the
    // previous frame.
    raster::blit(window, layer.surface.get(), 0, 0);
    const double t1 = clock_s();

    for (item* o : workout_items()) {
        if (player.in_map && dynamic_cast<npc*>(o)) continue;
        const Tile c = o->coords();
        const int dx = c[0] - px;
        const int dy = c[1] - py_;
        if (std::abs(dx) > radius || std::abs(dy) > radius) continue;
        const auto [shape, colour] = population_shape(*o);
        const SDL_Point at = cell(dx, dy);
        raster::blit(window, sprites::get_entity_sprite(shape, colour, tile), at.x, at.y);
    }
    if (!player.in_map) {
        const auto names = visible_followers();
        const auto tiles = follower_tiles();
        // Stops at the shorter list: with three living followers and two usable trail tiles, the
        // third is not drawn.
        for (std::size_t i = 0; i < names.size() && i < tiles.size(); ++i) {
            const int dx = tiles[i][0] - px;
            const int dy = tiles[i][1] - py_;
            if (std::abs(dx) > radius || std::abs(dy) > radius) continue;
            const ally_entry* entry = player.roster.find(names[i]);
            std::optional<std::string> cls = entry ? entry->class_name() : std::nullopt;
            const SDL_Point at = cell(dx, dy);
            raster::blit(window, sprites::get_follower_sprite({sprites::_slug(names[i]), cls}, tile), at.x,
                         at.y);
        }
    }
    // Drawn last so that nothing sharing the hero's tile covers the hero.
    const auto& hero_row = map_visuals::entity_visual("player");
    const SDL_Point at = cell(0, 0);
    raster::blit(window, sprites::get_entity_sprite(hero_row.shape, hero_row.color, tile), at.x, at.y);

    const double t2 = clock_s();
    screen::present();
    const double t3 = clock_s();
    // Milliseconds for the ground, for everything drawn on top of it, and for presenting, in that
    // order.
    _draw_times[0] = (t1 - t0) * 1000;
    _draw_times[1] = (t2 - t1) * 1000;
    _draw_times[2] = (t3 - t2) * 1000;
}

void prewarm_screen() {
    try {
        if (sensing_hooks::View3d& v = sensing_hooks::view3d(); v.active()) {
            v.prewarm(player.location);
            return;
        }
        // Draws and presents a full frame, which fills the terrain and tile caches on the way.
        if (SDL_Surface* w = screen::game_window()) render_landscape(w, w->w, w->h);
    } catch (const std::exception&) {
        // Getting the picture ready early is a nicety; the next frame draws it anyway.
    }
}

void enable_map_window() {
    map_window = screen::game_window();
}

std::vector<std::string> visible_followers() {
    std::vector<std::string> out;
    for (const std::string& n : player.party) {
        const ally_entry* entry = player.roster.find(n);
        // A party member without a roster entry counts as visible. The dead are skipped, so those
        // behind them move up one trail tile.
        if (!entry || entry->is_alive()) out.push_back(n);
    }
    return out;
}

std::vector<Tile> follower_tiles() {
    std::vector<Tile> out;
    int x = player.coords[0];
    int y = player.coords[1];
    for (const TrailStep& s : player.trail) {
        if (s.map != player.map) break;
        // Each step must touch the one before it, starting from the hero's tile. From (5, 5) a
        // trail of (5, 4), (4, 3), (9, 3) yields two tiles: the last is 5 away, so the walk ends
        // there. A repeated tile, at distance 0, ends it too.
        if (std::max(std::abs(s.x - x), std::abs(s.y - y)) != 1) break;
        out.push_back({s.x, s.y});
        x = s.x;
        y = s.y;
    }
    return out;
}

}  // namespace gravindor

namespace gravindor {
namespace {
// Ties the caches to the length of a game, because their keys and the layer hold addresses of that
// game's maps.
const state_record::Register sensing_view_game_state =
    GRAVINDOR_STATE("gravindor::(anonymous namespace)::", Lasts::game, Stage::worked_out, [] { clear_terrain_cache(); }, _terrain_cache, _tile_copies, _terrain_layer);
}  // namespace
}  // namespace gravindor
