// The placed assets over the game's live lists, through the table of their kinds, the tile tests,
// and the safe spots the builder puts the hero on.

#include <algorithm>
#include <cstdlib>

#include "builder/builder.h"
#include "core/game_state.h"
#include "hero/hero.h"
#include "world/maps.h"
#include "npcs/npc.h"
#include "base/pyrules.h"
#include "view3d/startup3d.h"

namespace builder {

namespace {

// The map's position in world_list. A null or unlisted map gets the list's size, one past the last
// index, so assets_on sorts it after the listed maps.
int map_number(const grid_map* loc) {
    const std::optional<std::size_t> i = gravindor::world_list.index_of(loc);
    return i ? static_cast<int>(*i) : static_cast<int>(gravindor::world_list.size());
}

// A missing field, or one that is not an array, reads as a shared empty array, so callers can loop
// over the result without a test.
const Json& list_field(const grid_map& loc, std::string_view key) {
    static const Json empty = Json::array();
    const Json* v = loc.find(key);
    return v && v->is_array() ? *v : empty;
}

}  // namespace

std::vector<item*> registry(std::string_view kind) {
    return asset_kind(kind).live();
}

// Each function copies the kind's `make` but holds the kit by reference, so the kit must outlive
// the map. The std::less<> comparator allows lookups by string_view without building a string.
std::map<std::string, AssetClass, std::less<>> classes() {
    const gravindor::BuilderKit& kit = handed();
    std::map<std::string, AssetClass, std::less<>> out;
    for (const AssetKind& k : ASSET_KINDS)
        out.emplace(std::string(k.key),
                    [&kit, make = k.make](Record d) -> item& { return make(kit, std::move(d)); });
    return out;
}

std::optional<std::string> kind_of(const item* obj) {
    if (const AssetKind* k = asset_kind_of(obj)) return std::string(k->key);
    return std::nullopt;
}

// A null `loc` takes in the assets of every map. The order is by map, then by name without regard
// to case; the sort is stable, so assets with equal names keep the order of the live list.
std::vector<item*> assets_on(std::string_view kind, const grid_map* loc) {
    std::vector<item*> out;
    for (item* x : registry(kind))
        if (!loc || x->location == loc) out.push_back(x);
    std::stable_sort(out.begin(), out.end(), [](const item* a, const item* b) {
        const int ma = map_number(a->location), mb = map_number(b->location);
        if (ma != mb) return ma < mb;
        return py::lower(a->name) < py::lower(b->name);
    });
    return out;
}

// Gives "Chest, 4, 7", or "Chest, 4, 7, in Harbour" with the map asked for; an item without a
// location never gets the last part.
std::string label(const item& obj, bool with_map) {
    const Tile c = obj.coords();
    std::string out = obj.name + ", " + std::to_string(c[0]) + ", " + std::to_string(c[1]);
    if (with_map && obj.location) out += ", in " + obj.location->name();
    return out;
}

// Lists the item's tile as an opening in the walls, which is_standable honours before it looks at
// walls. An item without a map is passed over, and a tile already listed returns early, so
// repeated calls add no duplicates and leave the view alone.
void register_item_wall_hole(const item& obj) {
    if (!obj.location) return;
    Json& holes = obj.location->field("wall_holes");
    if (!holes.is_array()) holes = Json::array();
    const Tile c = obj.coords();
    const Json tile = Json::array({c[0], c[1]});
    for (const Json& h : holes)
        if (h == tile) return;
    holes.push_back(tile);
    refresh_view(*obj.location);
}

// The kind is looked up first, while the item is still in item_list. An item of no known kind just
// leaves that list.
void drop(item& obj) {
    const AssetKind* kind = asset_kind_of(&obj);
    gravindor::item_list.remove(&obj);
    if (kind) kind->unlist(obj);
}

// Replaces an item by a new one made from `new_dict`, in the same place in its kind's list. An
// item of no kind throws before anything has changed. Callers should go on with the returned item,
// since `obj` is no longer listed.
item& rebuild(item& obj, Json new_dict) {
    const AssetKind* kind = asset_kind_of(&obj);
    if (!kind) throw std::out_of_range("rebuild: '" + obj.name + "' is in no asset list");
    // Must be read before drop, which takes the item out of the list this place refers to.
    const auto place = kind->place_of(obj);
    drop(obj);
    item& made = kind->make(handed(), std::make_shared<Json>(std::move(new_dict)));
    kind->relist(made, place);
    register_item_wall_hole(made);
    return made;
}

void refresh_view(grid_map& loc) {
    view3d::forget_map(loc);
}

// ---- Tile tests

Rect get_bounds(const std::vector<Tile>& points) {
    // A Rect is lowest x, highest x, lowest y, highest y: the points (3, 5) and (1, 8) give 1, 3,
    // 5, 8. An empty list throws from at(0).
    Rect r{points.at(0)[0], points.at(0)[0], points.at(0)[1], points.at(0)[1]};
    for (const Tile& p : points) {
        r[0] = std::min(r[0], p[0]);
        r[1] = std::max(r[1], p[0]);
        r[2] = std::min(r[2], p[1]);
        r[3] = std::max(r[3], p[1]);
    }
    return r;
}

// The edges belong to the rectangle: 1, 3, 5, 8 holds (3, 8) but not (4, 8).
bool in_rect(Tile c, Rect r) {
    return r[0] <= c[0] && c[0] <= r[1] && r[2] <= c[1] && c[1] <= r[3];
}

bool in_wall(Tile c, const Json& wall) {
    return gravindor::in_wall(c, wall);
}

std::vector<item*> items_at(const grid_map& loc, Tile c) {
    std::vector<item*> out;
    for (item* x : gravindor::item_list)
        if (x->location == &loc && x->coords() == c) out.push_back(x);
    return out;
}

// A tile can be stood on when it lies within the map's bounds, edges included, holds no item, and
// is either a listed hole or outside the walls. The map must have its four "coords", or at()
// throws.
bool is_standable(const grid_map& loc, int x, int y) {
    const Json& bounds = loc.info->at("coords");
    const int x1 = bounds.at(0).get<int>(), x2 = bounds.at(1).get<int>();
    const int y1 = bounds.at(2).get<int>(), y2 = bounds.at(3).get<int>();
    if (!(x1 <= x && x <= x2 && y1 <= y && y <= y2)) return false;
    if (!items_at(loc, {x, y}).empty()) return false;
    const Json tile = Json::array({x, y});
    // Holes come before walls because a hole lies inside a wall; the other way round, the wall
    // would win and the opening would count as blocked.
    for (const Json& hole : list_field(loc, "wall_holes"))
        if (hole == tile) return true;
    for (const Json& wall : list_field(loc, "walls"))
        if (in_wall({x, y}, wall)) return false;
    return true;
}

// One open neighbour straight up, down, left or right is enough; diagonals do not count, and the
// tile itself is not tested here.
bool has_way_out(const grid_map& loc, int x, int y) {
    static constexpr Tile kNeighbours[] = {{0, -1}, {1, 0}, {-1, 0}, {0, 1}};
    for (const Tile& d : kNeighbours)
        if (is_standable(loc, x + d[0], y + d[1])) return true;
    return false;
}

// Up is towards higher y. The longer distance decides and a tie goes to the vertical: an offset of
// (3, 1) gives "right", (2, 2) gives "up". Two equal tiles give "down".
std::string facing_toward(Tile frm, Tile to) {
    const int dx = to[0] - frm[0], dy = to[1] - frm[1];
    if (std::abs(dy) >= std::abs(dx)) return dy > 0 ? "up" : "down";
    return dx > 0 ? "right" : "left";
}

// Ranks offsets from a target, lowest first: straight below, right, left, straight above, then the
// other tiles below, then the rest.
int preference(int dx, int dy) {
    if (dx == 0 && dy < 0) return 0;
    if (dy == 0 && dx > 0) return 1;
    if (dy == 0 && dx < 0) return 2;
    if (dx == 0 && dy > 0) return 3;
    if (dy < 0) return 4;
    return 5;
}

// ---- Safe spots

namespace {

bool safe(const grid_map& loc, int x, int y) {
    return is_standable(loc, x, y) && has_way_out(loc, x, y);
}

// The sum is widened to 64 bits so that two large coordinates cannot overflow. The centre of 2 to
// 7 is 4.
Tile centre_of(Rect r) {
    return {static_cast<int>(py::floordiv(static_cast<std::int64_t>(r[0]) + r[1], std::int64_t{2})),
            static_cast<int>(py::floordiv(static_cast<std::int64_t>(r[2]) + r[3], std::int64_t{2}))};
}

}  // namespace

// Searches square rings outwards from the target, which is itself never tried. Within a ring,
// fewer steps win, then preference; at radius 1 the tile below comes first and the corners last. A
// nearer ring wins outright, so the corner (2, 2) is tried before (3, 0). A radius below 1 finds
// nothing.
std::optional<Spot> find_spot(const grid_map& loc, Tile target, int max_radius) {
    for (int r = 1; r <= max_radius; ++r) {
        std::vector<Tile> ring;
        for (int dx = -r; dx <= r; ++dx)
            for (int dy = -r; dy <= r; ++dy)
                if (std::max(std::abs(dx), std::abs(dy)) == r) ring.push_back({dx, dy});
        std::stable_sort(ring.begin(), ring.end(), [](const Tile& a, const Tile& b) {
            const auto key = [](const Tile& d) {
                return std::array<int, 3>{std::abs(d[0]) + std::abs(d[1]), preference(d[0], d[1]), std::abs(d[0])};
            };
            return key(a) < key(b);
        });
        for (const Tile& d : ring) {
            const int x = target[0] + d[0], y = target[1] + d[1];
            if (safe(loc, x, y)) return Spot{x, y, facing_toward({x, y}, target)};
        }
    }
    return std::nullopt;
}

// Tries the tiles nearest the centre first, counted in steps; ties go to the lower x, then the
// lower y. No facing is given, so place_player leaves the hero's as it was.
std::optional<Spot> find_spot_in_rect(const grid_map& loc, Rect rect) {
    const Tile c = centre_of(rect);
    std::vector<Tile> tiles;
    for (int x = rect[0]; x <= rect[1]; ++x)
        for (int y = rect[2]; y <= rect[3]; ++y) tiles.push_back({x, y});
    std::stable_sort(tiles.begin(), tiles.end(), [&](const Tile& a, const Tile& b) {
        return std::abs(a[0] - c[0]) + std::abs(a[1] - c[1]) < std::abs(b[0] - c[0]) + std::abs(b[1] - c[1]);
    });
    for (const Tile& t : tiles)
        if (safe(loc, t[0], t[1])) return Spot{t[0], t[1], std::nullopt};
    return std::nullopt;
}

std::optional<Spot> find_spot_beside_rect(const grid_map& loc, Rect rect) {
    const Tile c = centre_of(rect);
    std::vector<Tile> ring;
    // The rows below and above reach one tile past each end and so take the corners; the side
    // columns leave them out, and no tile is listed twice.
    for (int x = rect[0] - 1; x <= rect[1] + 1; ++x) ring.push_back({x, rect[2] - 1});
    for (int x = rect[0] - 1; x <= rect[1] + 1; ++x) ring.push_back({x, rect[3] + 1});
    for (int y = rect[2]; y <= rect[3]; ++y) ring.push_back({rect[0] - 1, y});
    for (int y = rect[2]; y <= rect[3]; ++y) ring.push_back({rect[1] + 1, y});
    const int below = rect[2] - 1;
    // Distance is counted from the tile just below the centre. For x 2 to 4 and y 6 to 7 the
    // centre is (3, 6), so (3, 5) is tried first, facing up.
    std::stable_sort(ring.begin(), ring.end(), [&](const Tile& a, const Tile& b) {
        return std::abs(a[0] - c[0]) + std::abs(a[1] - below) < std::abs(b[0] - c[0]) + std::abs(b[1] - below);
    });
    for (const Tile& t : ring)
        if (safe(loc, t[0], t[1])) return Spot{t[0], t[1], facing_toward(t, c)};
    return std::nullopt;
}

// Moves the hero without testing the tile, so callers choose one that can be stood on. An absent
// or empty facing keeps the present one. Map and coordinates are set before zone_arrived, so that
// call finds the hero already in the new place.
void place_player(grid_map& loc, Tile coords, const std::optional<std::string>& facing) {
    gravindor::hero& player = *handed().player;
    player.location = &loc;
    player.map = map_number(&loc);
    player.coords = {coords[0], coords[1]};
    if (facing && !facing->empty()) player.facing = *facing;
    if (auto* outdoor = dynamic_cast<gravindor::overworld*>(&loc)) outdoor->zone_arrived();
    handed().return_to_main();
}

// Does nothing when no starting map was kept; the hero's facing is left alone.
void walk_back(const Origin& origin) {
    if (!origin.loc) return;
    place_player(*origin.loc, origin.coords);
    say("Back in " + origin.loc->name() + " at " + std::to_string(origin.coords[0]) + ", " +
        std::to_string(origin.coords[1]) + ".");
}

// Without a spot the hero stays put and the result is false, so a caller can tell that nothing
// moved.
bool go_to_spot(grid_map& loc, const std::optional<Spot>& spot, const std::string& what) {
    if (!spot) {
        say("I couldn't find a safe spot near " + what + ". Try going to coordinates instead.");
        return false;
    }
    place_player(loc, {spot->x, spot->y}, spot->facing);
    say("Standing at " + std::to_string(spot->x) + ", " + std::to_string(spot->y) + " near " + what + ", in " +
        loc.name() + ".");
    return true;
}

}  // namespace builder
