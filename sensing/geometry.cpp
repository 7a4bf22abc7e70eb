// Tiles, rectangles, walls and wall distances; barriers, reach and the line of sight.

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

#include "core/game_state.h"
#include "npcs/npc.h"
#include "base/pyrules.h"
#include "sensing/sensing.h"
#include "sensing/sensing_detail.h"
#include "world/world_lists.h"
#include "props/hangings.h"

namespace gravindor {

namespace sensing_detail {

// Answers spatial questions about the hero's map: what stands on a tile, how far away a wall is,
// what can be reached, seen or walked to. Maps are JSON data, so the small readers come first and
// turn walls, holes and coords into tiles and rectangles; a missing list counts as empty. Sight
// builds on blocks_sight, which can_see_tile applies along a line and can_see_way widens to
// neighbouring tiles. Doorways and part ways are worked out afresh from walls, holes and regions
// at each call, and the walking searches spread over the same open ground. Much of it reads the
// shared player state.
const Json& list_field(const grid_map& loc, std::string_view key) {
    static const Json empty = Json::array();
    const Json* v = loc.find(key);
    return v && v->is_array() ? *v : empty;
}

// The order is x1, x2, y1, y2, not two corner points: [2, 6, 3, 8] spans x 2 to 6 and y 3 to 8.
// Entries past the fourth are ignored, and one non-number among the first four rejects the whole
// value.
std::optional<Rect> try_rect(const Json& v) {
    if (!v.is_array() || v.size() < 4) return std::nullopt;
    Rect r{};
    for (std::size_t i = 0; i < 4; ++i) {
        if (!v[i].is_number()) return std::nullopt;
        r[i] = static_cast<int>(py::trunc_int(v[i].get<double>()));
    }
    return r;
}

// The strict form of try_rect, for data the caller cannot do without; the exception carries the
// offending JSON.
Rect rect_of(const Json& v) {
    if (auto r = try_rect(v)) return *r;
    throw std::invalid_argument("a rectangle of four numbers was expected, got " + v.dump());
}

// Entries after the first two are ignored, so a longer array still yields a tile.
std::optional<Tile> try_tile(const Json& v) {
    if (!v.is_array() || v.size() < 2 || !v[0].is_number() || !v[1].is_number()) return std::nullopt;
    return Tile{static_cast<int>(py::trunc_int(v[0].get<double>())),
                static_cast<int>(py::trunc_int(v[1].get<double>()))};
}

Tile tile_of(const Json& v) {
    if (auto t = try_tile(v)) return *t;
    throw std::invalid_argument("a tile [x, y] was expected, got " + v.dump());
}

// Throws when coords is missing or malformed. Callers that must cope with a map without bounds
// test for the field first, as part_ways and walk_between do.
Rect map_bounds(const grid_map& loc) {
    const Json* c = loc.find("coords");
    if (!c) throw std::invalid_argument("map " + loc.name() + " has no coords");
    return rect_of(*c);
}

// A wall is an array of name, rectangle and optional options. A null name gives the text "None"
// and any other non-string its JSON text, so the number 7 becomes "7".
std::string wall_name(const Json& wall) {
    if (!wall.is_array() || wall.empty()) return {};
    const Json& n = wall[0];
    if (n.is_string()) return n.get<std::string>();
    if (n.is_null()) return "None";
    return n.dump();
}

// The pointer leads into the wall's own JSON, so it must not outlive the map data or a change to
// it.
const Json* wall_options(const Json& wall) {
    if (!wall.is_array() || wall.size() < 3 || !wall[2].is_object()) return nullptr;
    return &wall[2];
}

// Accepts the null that wall_options returns, so the two calls can be chained without a check
// between them.
bool option_true(const Json* options, std::string_view key) {
    if (!options) return false;
    auto it = options->find(key);
    return it != options->end() && py::truthy(*it);
}

// An unknown heading falls back to one step along +y, which counts as up and north here.
Tile facing_step(std::string_view facing) {
    return head_vec(facing).value_or(Tile{0, 1});
}

}  // namespace sensing_detail

using namespace sensing_detail;

std::optional<int> head_index(std::string_view heading) {
    for (std::size_t i = 0; i < HEAD8.size(); ++i)
        if (HEAD8[i] == heading) return static_cast<int>(i);
    return std::nullopt;
}

std::optional<std::string_view> head_name(std::string_view heading) {
    for (const auto& [h, n] : HEAD_NAME)
        if (h == heading) return n;
    return std::nullopt;
}

// ---- Thing

std::string Thing::name() const {
    // Object, then fixture, then hanging: the accessors below that consult several of them keep
    // this order, so a thing answers consistently about one underlying entity.
    if (object) return object->name;
    if (fix) return fix->name;
    if (hang) return hang->name;
    return {};
}

Tile Thing::coords() const {
    if (object) return object->coords();
    if (fix) return fix->coords();
    if (hang) return hang->coords;
    // Throws here, whereas name() and location() give an empty answer, because no tile could stand
    // for "nowhere".
    throw std::logic_error("an empty thing has no coords");
}

std::optional<Rect> Thing::rect() const {
    if (object) return object->rect;
    if (fix) return fix->rect;
    // A hanging has no rectangle, so callers must fall back on coords().
    return std::nullopt;
}

grid_map* Thing::location() const {
    if (object) return object->location;
    if (fix) return fix->location;
    if (hang) return hang->location;
    return nullptr;
}

bool Thing::destroyed() const {
    return object && object->destroyed;
}

std::optional<std::string> Thing::kind() const {
    if (fix) return fix->kind;
    if (hang) return hang->kind;
    return std::nullopt;
}

int Thing::reach() const {
    // Only an npc brings a reach of its own; everything else, a null object included, gets 1,
    // which in_reach_at treats as no extension.
    if (auto* n = dynamic_cast<const npc*>(object)) return n->reach;
    return 1;
}

// The address of the underlying entity, so two Things wrapping the same one compare equal. It is
// null for an empty Thing.
const void* Thing::identity() const {
    if (object) return object;
    if (fix) return fix.get();
    return hang.get();
}

// ---- Tiles, rectangles and wall distances

bool is_wall_hole(const grid_map& loc, Tile t) {
    for (const Json& h : list_field(loc, "wall_holes")) {
        auto tile = try_tile(h);
        if (tile && *tile == t) return true;
    }
    return false;
}

// Looks at wall rectangles alone and ignores holes, so a gap still counts as wall here. Callers
// wanting walkable ground pair it with is_wall_hole, as open_ground does.
bool tile_is_wall(const grid_map& loc, Tile t) {
    for (const Json& wall : list_field(loc, "walls"))
        if (in_wall(t, wall)) return true;
    return false;
}

Tile center(Rect c) {
    // A real division then truncation toward zero, which C++ integer division already is.
    return {(c[0] + c[1]) / 2, (c[2] + c[3]) / 2};
}

// The tiles in a straight line from the hero, nearest first and without his own. Diagonals and
// unknown words give an empty list, as does a sight of zero or less.
std::vector<Tile> list_coords(int sight, std::string_view dir) {
    const auto [x, y] = player.coords;
    std::vector<Tile> out;
    for (int k = 1; k <= sight; ++k) {
        if (dir == "left")
            out.push_back({x - k, y});
        else if (dir == "right")
            out.push_back({x + k, y});
        else if (dir == "down")
            out.push_back({x, y - k});
        else if (dir == "up")
            out.push_back({x, y + k});
    }
    return out;
}

// A ready-made step is passed through unchecked; a word is tried as a heading first and then as a
// direction name.
std::optional<Tile> dir_vec(const Direction& d) {
    if (const Tile* step = std::get_if<Tile>(&d)) return *step;
    const std::string& word = std::get<std::string>(d);
    if (auto v = head_vec(word)) return v;
    for (const auto& [name, step] : NAME_VEC)
        if (name == word) return step;
    return std::nullopt;
}

// A diagonal has two edges ahead and the nearer one counts. With bounds [0, 20, 0, 10], the hero
// at (18, 4) and step (1, 1), the candidates are 2 and 6, so the answer is 2. A zero step has no
// edge ahead and gives nullopt.
std::optional<int> workout_border_distance(const Direction& direction) {
    auto step = dir_vec(direction);
    if (!step || !player.location) return std::nullopt;
    const Rect b = map_bounds(*player.location);
    const auto [x, y] = player.coords;
    std::optional<int> best;
    auto candidate = [&best](int v) {
        if (!best || v < *best) best = v;
    };
    if ((*step)[0] > 0) candidate(b[1] - x);
    if ((*step)[0] < 0) candidate(x - b[0]);
    if ((*step)[1] > 0) candidate(b[3] - y);
    if ((*step)[1] < 0) candidate(y - b[2]);
    if (!best) return std::nullopt;
    // A hero standing past the edge yields a negative candidate; its size is returned instead.
    return std::abs(*best);
}

// Looks at most three tiles out. The number is the count of steps before the wall, so a wall on
// the very next tile gives 0 and one on the third gives 2.
std::optional<std::pair<std::string, int>> nearest_wall(const Direction& dir) {
    auto step = dir_vec(dir);
    if (!step || !player.location) return std::nullopt;
    const grid_map& loc = *player.location;
    const auto [x, y] = player.coords;
    for (int k = 1; k <= 3; ++k) {
        const Tile t{x + (*step)[0] * k, y + (*step)[1] * k};
        // A gap in a wall does not end the scan: the wall behind it is still found.
        if (is_wall_hole(loc, t)) continue;
        for (const Json& wall : list_field(loc, "walls"))
            if (in_wall(t, wall)) return std::pair{wall_name(wall), k - 1};
    }
    return std::nullopt;
}

std::optional<int> workout_wall_distance(const Direction& dir) {
    auto w = nearest_wall(dir);
    if (!w) return std::nullopt;
    return w->second;
}

std::optional<std::string> facing_wall_name() {
    if (!player.location) return std::nullopt;
    const grid_map& loc = *player.location;
    const Tile t = player.facing_coords();
    // A hole cancels every wall on its tile, so facing a gap names nothing even though a wall's
    // rectangle covers it.
    if (is_wall_hole(loc, t)) return std::nullopt;
    for (const Json& wall : list_field(loc, "walls"))
        if (in_wall(t, wall)) return wall_name(wall);
    return std::nullopt;
}

// ---- Barriers, reach and line of sight

const std::vector<std::string_view> _LOW_WALLS = {"table",      "rail",  "banister", "boulder",
                                                  "stalagmite", "fence", "counter"};
// blocks_sight compares these as whole names, while the low walls above match anywhere in a name.
// As a fragment, "bar" would also match "barn" and make it see-through.
const std::vector<std::string_view> WATER_NAMES = {"bay", "water", "lake", "river", "sea", "bar"};

namespace {

// The item's barrier value, or null when it is absent or falsy. The pointer leads into the item's
// dict and is valid only while that stays unchanged.
const Json* barrier_setting(const item& x) {
    if (!x.dict || !x.dict->is_object()) return nullptr;
    auto it = x.dict->find("barrier");
    if (it == x.dict->end() || !py::truthy(*it)) return nullptr;
    return &*it;
}

}  // namespace

// A string naming a known style gives that style in lower case. Any other truthy value, such as
// plain true or an unknown word, gives "counter"; a falsy one means no barrier.
std::optional<std::string> barrier_name(const Json& value) {
    if (!py::truthy(value)) return std::nullopt;
    if (value.is_string()) {
        std::string style = py::lower(value.get_ref<const std::string&>());
        if (hangings::BARRIER_LABEL.contains(style)) return style;
    }
    return "counter";
}

// For points produced by get_line, whose coordinates are doubles.
std::optional<std::string> barrier_at(const grid_map& loc, std::array<double, 2> tile) {
    return barrier_at(
        loc, Tile{static_cast<int>(py::trunc_int(tile[0])), static_cast<int>(py::trunc_int(tile[1]))});
}

std::optional<std::string> barrier_at(const grid_map& loc, Tile t) {
    for (const Json& wall : list_field(loc, "walls")) {
        const Json* options = wall_options(wall);
        // The option is tested first, which also guarantees that options is not null and holds the
        // key when at() reads it below. A hole in the wall lifts its barrier on that tile.
        if (!option_true(options, "barrier") || !in_wall(t, wall) || is_wall_hole(loc, t)) continue;
        return barrier_name(options->at("barrier"));
    }
    for (obstacle* o : obstacles_list) {
        // The obstacle list is not limited to this map, so the location must match; a destroyed
        // obstacle no longer bars anything.
        if (o->location != &loc || o->destroyed) continue;
        const Json* setting = barrier_setting(*o);
        if (setting && o->coords() == t) return barrier_name(*setting);
    }
    return std::nullopt;
}

bool is_barrier_obstacle(const item* x) {
    // A dynamic_cast of null gives null, so a null item answers false before it would be
    // dereferenced.
    return dynamic_cast<const obstacle*>(x) && barrier_setting(*x);
}

bool is_barrier_obstacle(const Thing& x) {
    return is_barrier_obstacle(x.object);
}

// Three grounds are tried in turn: the ordinary limit, the target's own longer reach, and a
// barrier on the tile the hero faces, over which he may reach about twice as far. Were the limit
// 1.5, the barrier case would run to 3.3.
bool in_reach_at(Tile coords, int own_reach) {
    const double d = calculate_distance(player.coords, coords);
    const double lim = reach_limit();
    if (d <= lim) return true;
    // A reach of zero or less counts as 1, so it can never shrink the ordinary limit.
    const int r = own_reach > 0 ? own_reach : 1;
    if (r > 1 && d <= lim * r) return true;
    if (d > 2 * lim + 0.3) return false;
    if (player.in_map || !player.location) return false;
    return barrier_at(*player.location, player.facing_coords()).has_value();
}

bool in_reach(const item& x) {
    // Thing holds a non-const pointer, hence the cast; the check only reads coords and reach.
    return in_reach(Thing(const_cast<item*>(&x)));
}

bool in_reach(const Thing& x) {
    return in_reach_at(x.coords(), x.reach());
}

bool across_barrier(const item& x) {
    // The item's location is known to be non-null and equal to the hero's, so player.location can
    // be dereferenced below.
    if (!x.location || x.location != player.location) return false;
    if (calculate_distance(player.coords, x.coords()) > 2.3) return false;
    const Tile c = x.coords();
    auto line = get_line({double(player.coords[0]), double(player.coords[1])}, {double(c[0]), double(c[1])});
    // Three points are the two ends and a single tile between them, and that middle tile must hold
    // the barrier. Adjacent items have no tile between and answer false.
    return line.size() == 3 && barrier_at(*player.location, line[1]).has_value();
}

// Goes through every wall covering the tile, because several may overlap: one solid wall blocks
// even where water or a low wall was found first. A tile no wall covers is clear.
bool blocks_sight(const grid_map& loc, Tile t) {
    if (is_wall_hole(loc, t)) return false;
    for (const Json& wall : list_field(loc, "walls")) {
        if (!in_wall(t, wall)) continue;
        const Json* options = wall_options(wall);
        // A barrier or a fixture's footprint stops feet, not eyes, whatever lies under it.
        if (option_true(options, "barrier") || option_true(options, "fixture")) return false;
        const std::string name = py::lower(wall_name(wall));
        bool see_through = false;
        for (std::string_view w : WATER_NAMES) see_through = see_through || name == w;
        // A fragment is enough, so a name like "stone table" counts as low.
        for (std::string_view w : _LOW_WALLS) see_through = see_through || name.find(w) != std::string::npos;
        if (!see_through) return true;
    }
    return false;
}

bool can_see(const Thing& x) {
    // Things elsewhere are not judged by sight and count as seen. An empty Thing has no location
    // and therefore also returns here, before coords() could throw.
    if (player.in_map || x.location() != player.location || !player.location) return true;
    Tile target = x.coords();
    if (x.hang) {
        auto step = hangings::FACE_VEC.find(x.hang->face);
        if (step == hangings::FACE_VEC.end()) throw std::invalid_argument("a hanging without a face");
        const auto [fx, fy] = step->second;
        const Tile w = x.hang->coords;
        // Only from the hanging's own side of the wall, at least one tile out.
        if ((player.coords[0] - w[0]) * fx + (player.coords[1] - w[1]) * fy < 1) return false;
        // The hanging's own tile may lie in the wall, so the look goes to the tile before it.
        target = x.hang->front;
    }
    if (x.hang) return can_see_tile(target);
    if (dynamic_cast<const exit*>(x.object)) return can_see_way(target);
    // Whoever stands in a wall's line (a guard in a gap, a person in a doorway) is seen as a way is:
    // the look at it grazes the wall beside it, but the open ground a step from it is in sight.
    // Anything else is seen only where its own tile is.
    const grid_map& loc = *player.location;
    const auto walled = [&](int dx, int dy) { return blocks_sight(loc, {target[0] + dx, target[1] + dy}); };
    // Walls on two opposite sides mean the target stands in a gap; a wall on one side only does
    // not earn the wider look.
    if ((walled(1, 0) && walled(-1, 0)) || (walled(0, 1) && walled(0, -1))) return can_see_way(target);
    return can_see_tile(target);
}

bool can_see_way(Tile at) {
    if (can_see_tile(at)) return true;
    if (player.in_map || !player.location) return true;
    // A gate or a doorway stands in its wall's own line, so a look at it along the wall grazes the
    // wall beside it; the open ground just before it shows where it is all the same.
    const Rect b = map_bounds(*player.location);
    for (const Tile step : {Tile{1, 0}, Tile{-1, 0}, Tile{0, 1}, Tile{0, -1}}) {
        const Tile n{at[0] + step[0], at[1] + step[1]};
        // The neighbour must be on the map, clear and itself visible. Without the blocks_sight
        // test the wall beside the gap would qualify, since a line's end tile is not checked by
        // can_see_tile.
        if (in_rect(n, b) && !blocks_sight(*player.location, n) && can_see_tile(n)) return true;
    }
    return false;
}

namespace {

// A way or a thing that Up does not walk to, though it lies within an eighth of a turn of the
// facing: "ahead and to the" side it lies on, or, right on the line, the side a step an eighth of a
// turn round is taken on.
std::string aside(Tile at, std::size_t turn, const std::function<bool(Tile, Tile)>& taken, Tile from = player.coords) {
    // With x given first, the angle is 0 along +y and grows clockwise, in step with turn, which
    // counts eighths of a turn.
    const double b = degrees(std::atan2(at[0] - from[0], at[1] - from[1]));
    double r = b - 45.0 * static_cast<double>(turn) + 540.0;
    // Brings the difference into -180 to just under 180. For turn 7 (315 degrees) and a target at
    // (-1, 2) from the origin, b is about -26.6 and the line above gives 198.4, which becomes
    // 18.4: to the right.
    r = r - 360.0 * std::floor(r / 360.0) - 180.0;
    // The tolerance absorbs rounding. Dead on the line neither side is nearer, so the right is
    // named if a step that way is possible and the left otherwise.
    if (std::fabs(r) < 1e-9) {
        const Tile right = head_vec(HEAD8[(turn + 1) % HEAD8.size()]).value_or(Tile{0, 1});
        return std::string("ahead and to the ") + (taken(from, right) ? "right" : "left");
    }
    return std::string("ahead and to the ") + (r > 0 ? "right" : "left");
}

bool open_to_walk(Tile t) { return player._tile_open(t[0], t[1]); }

// Whether a step from `t` is taken: no corner in the way and the tile it goes to open.
bool step_taken(Tile t, Tile step) {
    return !corner_in_the_way(t, step, open_to_walk) && open_to_walk({t[0] + step[0], t[1] + step[1]});
}

// The hero's facing (its eighth of a turn and its step) and the presses of Up to `at` along it.
struct UpsAlong {
    std::size_t turn = 0;
    Tile v{0, 1};
    int steps = 0;
};
UpsAlong ups_along(Tile at) {
    UpsAlong u;
    while (u.turn < HEAD8.size() && HEAD8[u.turn] != player.facing) ++u.turn;
    // An unknown facing is treated as the first heading, so the index stays within HEAD8.
    if (u.turn == HEAD8.size()) u.turn = 0;
    u.v = head_vec(HEAD8[u.turn]).value_or(Tile{0, 1});
    // One press moves a tile on both axes at once when facing diagonally, so the larger difference
    // counts: 3 across and 5 up need at most 5.
    u.steps = std::max(std::abs(at[0] - player.coords[0]), std::abs(at[1] - player.coords[1]));
    return u;
}

// Whether `t` is `at` or on the same way out as it, wherever along its width.
bool on_the_way_at(Tile at, Tile t) {
    if (t == at) return true;
    for (item* i : workout_items())
        if (dynamic_cast<exit*>(i) && i->location == player.location && i->covers(at[0], at[1]) && i->covers(t[0], t[1]))
            return true;
    return false;
}

}  // namespace

// Walks from the start one step at a time until on() accepts the next tile. With the target three
// tiles up, an open one gives 3 and a closed one 2, the tile before it. A blocked step, a blocked
// corner at an open target, or a target not met within reach gives nullopt. The start tile itself
// is never tested against on().
std::optional<int> ups_to(Tile from, Tile step, const std::function<bool(Tile)>& on, int reach,
                          const std::function<bool(Tile)>& open) {
    const auto taken = [&](Tile t) {
        return !corner_in_the_way(t, step, open) && open({t[0] + step[0], t[1] + step[1]});
    };
    Tile at = from;
    for (int n = 0; n < reach; ++n) {
        const Tile to{at[0] + step[0], at[1] + step[1]};
        if (on(to)) {
            if (!open(to)) return n;
            if (!taken(at)) return std::nullopt;
            return n + 1;
        }
        if (!taken(at)) return std::nullopt;
        at = to;
    }
    return std::nullopt;
}

std::optional<int> ups_to(Tile from, Tile step, const std::function<bool(Tile)>& on, int reach) {
    return ups_to(from, step, on, reach, open_to_walk);
}

// Says which side the target lies on as seen from a given tile, though still by the hero's present
// facing.
std::string off_the_line(Tile from, Tile at) {
    std::size_t turn = 0;
    while (turn < HEAD8.size() && HEAD8[turn] != player.facing) ++turn;
    if (turn == HEAD8.size()) turn = 0;
    return aside(at, turn, step_taken, from);
}

// Only "straight ahead" is checked by walking; every other wording, and any look from the map
// view, keeps the plain distance. When Up does not lead there after all, the words change to the
// side it lies on.
WayAhead way_ahead(Tile at) {
    const long long paces = py::trunc_int(calculate_distance(player.coords, at));
    std::string words = where_is(at);
    if (words != "straight ahead" || player.in_map || !player.location) return {paces, words};
    const auto [turn, v, steps] = ups_along(at);
    const auto on_it = [at](Tile t) { return on_the_way_at(at, t); };
    // Walking into what stands on the way is coming to it: a way out is used so, wherever along
    // its width it is walked into. The step that ends before it already meets it (a way out is
    // used from there); standing before it, the one Up walks into it. A way a little off the line
    // has the steps pass it by.
    if (const std::optional<int> n = ups_to(player.coords, v, on_it, steps)) {
        const Tile before{player.coords[0] + v[0] * *n, player.coords[1] + v[1] * *n};
        if (on_it(before)) return {*n, words};
        // Standing right before a closed way, ups_to gives 0, yet one press is still needed to
        // walk into it, hence at least 1. From three tiles away it gives 2, which is kept.
        if (!corner_in_the_way(before, v, open_to_walk)) return {std::max(*n, 1), words};
    }
    return {paces, aside(at, turn, step_taken)};
}

// Works like way_ahead, except that a closed thing right in front stays at 0 presses, since
// nothing is gained by walking into it.
WayAhead thing_ahead(Tile at, const std::optional<Rect>& over) {
    const long long paces = py::trunc_int(calculate_distance(player.coords, at));
    std::string words = where_is(at);
    if (words != "straight ahead" || player.in_map || !player.location) return {paces, words};
    const auto [turn, v, steps] = ups_along(at);
    // Up walks to what lies on the line he faces, the first of its tiles the line meets: onto it
    // where it can be stood on, else up to the tile before it.
    int reach = steps;
    // The steps to `at` may fall short of the rest of a large thing, so the reach is stretched to
    // its farthest corner. The count still stops at the first tile met.
    if (over)
        for (const Tile corner : {Tile{(*over)[0], (*over)[2]}, Tile{(*over)[1], (*over)[3]}, Tile{(*over)[0], (*over)[3]},
                                  Tile{(*over)[1], (*over)[2]}})
            reach = std::max(reach, std::max(std::abs(corner[0] - player.coords[0]), std::abs(corner[1] - player.coords[1])));
    const auto on_it = [&](Tile t) { return over ? in_rect(t, *over) : t == at; };
    if (const std::optional<int> n = ups_to(player.coords, v, on_it, reach)) return {*n, words};
    return {paces, aside(at, turn, step_taken)};
}

bool can_see_tile(Tile target) {
    if (player.in_map || !player.location) return true;
    const Tile a = player.coords;
    if (a == target) return true;
    // No one sees a tile the map does not have, and no line is walked toward one: one tile past
    // the edge, where an exit out of the map stands, is the farthest a look goes.
    const Json* reach = player.location->find("coords");
    if (const std::optional<Rect> b = reach ? try_rect(*reach) : std::nullopt;
        b && (target[0] < (*b)[0] - 1 || target[0] > (*b)[1] + 1 || target[1] < (*b)[2] - 1 ||
              target[1] > (*b)[3] + 1))
        return false;
    const WorldPoint pa{double(a[0]), double(a[1])};
    const WorldPoint pb{double(target[0]), double(target[1])};
    // A line drawn from the other end may pass through different tiles, so both are tried and one
    // clear line is enough. This makes sight the same from either end.
    for (const auto& line : {get_line(pa, pb), get_line(pb, pa)}) {
        bool clear = true;
        // The two ends are skipped, so a wall can itself be seen. Writing i + 1 < size instead of
        // i < size - 1 avoids unsigned wrap-around on an empty line.
        for (std::size_t i = 1; clear && i + 1 < line.size(); ++i)
            clear = !blocks_sight(*player.location, line[i]);
        if (clear) return true;
    }
    return false;
}

// A doorway is a wall hole on the border of a wall marked as an outline. For the rectangle [2, 6,
// 3, 8], a hole at (4, 3) lies on the border and counts, while one at (4, 5) is inside and does
// not.
std::vector<Doorway> doorways(const grid_map& loc) {
    std::vector<Doorway> out;
    for (const Json& wall : list_field(loc, "walls")) {
        if (!option_true(wall_options(wall), "outline") || !wall.is_array() || wall.size() < 2) continue;
        const std::optional<Rect> r = try_rect(wall[1]);
        if (!r) continue;
        const auto [x1, x2, y1, y2] = *r;
        for (const Json& h : list_field(loc, "wall_holes")) {
            const std::optional<Tile> t = try_tile(h);
            if (!t) continue;
            const auto [x, y] = *t;
            const bool inside = x >= x1 && x <= x2 && y >= y1 && y <= y2;
            const bool edge = x == x1 || x == x2 || y == y1 || y == y2;
            if (inside && edge) out.push_back({*t, wall_name(wall)});
        }
    }
    return out;
}

// True when the tile lies in an outlined building and one of its doorways is both near the hero
// and in sight. The line from the doorway to the tile itself is not checked.
bool seen_through_doorway(Tile t) {
    // Near enough to look in: about where the hero would stand to knock.
    constexpr double NEAR_DOOR = 3.0;
    if (player.in_map || !player.location) return false;
    for (const Json& wall : list_field(*player.location, "walls")) {
        if (!option_true(wall_options(wall), "outline") || !wall.is_array() || wall.size() < 2) continue;
        const std::optional<Rect> r = try_rect(wall[1]);
        if (!r || !in_rect(t, *r)) continue;
        for (const Doorway& d : doorways(*player.location))
            if (d.building == wall_name(wall) && calculate_distance(player.coords, d.at) <= NEAR_DOOR &&
                can_see_way(d.at))
                return true;
    }
    return false;
}

namespace {

// Bounds come first, so a tile off the map counts as closed. Barrier walls close it too, because
// wall options are not consulted.
bool open_ground(const grid_map& loc, const Rect& bounds, Tile t) {
    return t[0] >= bounds[0] && t[0] <= bounds[1] && t[1] >= bounds[2] && t[1] <= bounds[3] &&
           (!tile_is_wall(loc, t) || is_wall_hole(loc, t));
}

}  // namespace

// Finds the gaps joining two regions: open tiles belonging to no region, with open ground of
// different regions on opposite sides. Needs both coords and regions, otherwise the list is empty.
std::vector<PartWay> part_ways(const grid_map& loc) {
    std::vector<PartWay> out;
    if (!loc.find("coords") || list_field(loc, "regions").empty()) return out;
    const Rect b = map_bounds(loc);
    // Each tile of a way, with the parts on its two sides and whether a wall stands beside it.
    struct Crossing {
        Tile at;
        std::string plus, minus;
        Tile across;
        bool walled;
    };
    std::vector<Crossing> found;
    const std::vector<Doorway> doors = doorways(loc);
    for (int y = b[2]; y <= b[3]; ++y)
        for (int x = b[0]; x <= b[1]; ++x) {
            const Tile t{x, y};
            if (!open_ground(loc, b, t) || loc.region_at(t)) continue;
            for (const Tile across : {Tile{0, 1}, Tile{1, 0}}) {
                const Tile p{x + across[0], y + across[1]}, m{x - across[0], y - across[1]};
                if (!open_ground(loc, b, p) || !open_ground(loc, b, m)) continue;
                // A building's doorway is a way in of its own, named by the building.
                if (std::any_of(doors.begin(), doors.end(), [&](const Doorway& d) {
                        return d.at == t || d.at == p || d.at == m;
                    }))
                    continue;
                // plus is the side of greater y or x, north or east, and part_way_side relies on
                // that. A neighbour without a region makes no crossing.
                const std::optional<std::string> plus = loc.region_at(p), minus = loc.region_at(m);
                if (!plus || !minus || *plus == *minus) continue;
                const Tile s1{x + across[1], y + across[0]}, s2{x - across[1], y - across[0]};
                // s1 and s2 are the tiles beside this one at right angles to the passage. The
                // map's edge counts as a wall here.
                found.push_back({t, *plus, *minus, across, !open_ground(loc, b, s1) || !open_ground(loc, b, s2)});
                // One crossing per tile at most; north to south is tried first.
                break;
            }
        }
    // Side by side crossings between the same parts are one way; a way is a gap in a wall, so open
    // ground along the edge of two parts is none.
    std::vector<bool> taken(found.size(), false);
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (taken[i]) continue;
        taken[i] = true;
        std::vector<std::size_t> group{i};
        // The group grows while it is walked, which gathers neighbours of neighbours. The
        // references point into found, which no longer changes, so growing the group cannot
        // invalidate them.
        for (std::size_t k = 0; k < group.size(); ++k)
            for (std::size_t j = 0; j < found.size(); ++j) {
                const Crossing &a = found[group[k]], &c = found[j];
                if (taken[j] || c.plus != a.plus || c.minus != a.minus ||
                    std::abs(c.at[0] - a.at[0]) + std::abs(c.at[1] - a.at[1]) != 1)
                    continue;
                taken[j] = true;
                group.push_back(j);
            }
        PartWay way{{}, found[i].plus, found[i].minus, found[i].across};
        bool walled = false;
        for (std::size_t k : group) {
            way.tiles.push_back(found[k].at);
            walled = walled || found[k].walled;
        }
        // One walled tile vouches for the whole group: in a gap three tiles wide the middle one
        // has no wall beside it, but the outer two do.
        if (walled) out.push_back(std::move(way));
    }
    return out;
}

// Needs at least one tile, which part_ways guarantees. On equal distances the earlier tile wins.
Tile part_way_tile(const PartWay& way, Tile from) {
    Tile best = way.tiles.front();
    for (const Tile t : way.tiles)
        if (calculate_distance(from, t) < calculate_distance(from, best)) best = t;
    return best;
}

// Names the part on the far side. Someone standing in the gap itself has no region, matches
// neither side and gets the "between" wording.
std::string part_way_words(const PartWay& way, const std::optional<std::string>& here) {
    if (here == way.minus) return "The way into " + way.plus;
    if (here == way.plus) return "The way into " + way.minus;
    return "The way between " + way.minus + " and " + way.plus;
}

std::string part_way_side(const PartWay& way, const std::optional<std::string>& here) {
    const bool north_south = way.across == Tile{0, 1};
    if (here == way.minus) return north_south ? "north" : "east";
    if (here == way.plus) return north_south ? "south" : "west";
    return {};
}

// Doorways are asked first, so a building's name wins over a passage between parts.
std::optional<std::string> way_in_front() {
    if (!player.location) return std::nullopt;
    const Tile ahead = player.facing_coords();
    for (const Doorway& d : doorways(*player.location))
        if (d.at == ahead) return doorway_words(d.building);
    for (const PartWay& way : part_ways(*player.location))
        if (std::find(way.tiles.begin(), way.tiles.end(), ahead) != way.tiles.end())
            return part_way_words(way, player.location->region_at(player.coords));
    return std::nullopt;
}

// A breadth-first search in four directions, so the walk is a shortest one. It ends beside `to`,
// diagonals included, because `to` itself may be closed. The start is left out, so an empty walk
// means already there, while nullopt means no way was found.
std::optional<std::vector<Tile>> walk_between(const grid_map& loc, Tile from, Tile to) {
    if (!loc.find("coords")) return std::nullopt;
    const Rect b = map_bounds(loc);
    const int w = b[1] - b[0] + 1, h = b[3] - b[2] + 1;
    if (w <= 0 || h <= 0) return std::nullopt;
    auto index = [&](Tile t) { return static_cast<std::size_t>((t[1] - b[2]) * w + (t[0] - b[0])); };
    auto beside = [&](Tile t) { return std::abs(t[0] - to[0]) <= 1 && std::abs(t[1] - to[1]) <= 1; };
    const auto inside = [&](Tile t) { return t[0] >= b[0] && t[0] <= b[1] && t[1] >= b[2] && t[1] <= b[3]; };
    if (!inside(from)) return std::nullopt;
    // came holds -2 for a tile not yet visited, -1 for the start and otherwise the index of the
    // tile it was entered from.
    std::vector<int> came(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), -2);
    std::vector<Tile> queue{from};
    came[index(from)] = -1;
    for (std::size_t k = 0; k < queue.size(); ++k) {
        // Copied rather than referenced, because push_back below may move the queue's storage.
        const Tile t = queue[k];
        if (beside(t)) {
            std::vector<Tile> walk;
            for (Tile at = t; at != from;) {
                walk.push_back(at);
                const int c = came[index(at)];
                // Undoes index(): in a map 10 wide starting at (0, 0), tile (3, 2) has index 23,
                // and 23 % 10 and 23 / 10 give 3 and 2 back.
                at = {b[0] + c % w, b[2] + c / w};
            }
            std::reverse(walk.begin(), walk.end());
            return walk;
        }
        for (const Tile step : {Tile{0, 1}, Tile{1, 0}, Tile{0, -1}, Tile{-1, 0}}) {
            const Tile n{t[0] + step[0], t[1] + step[1]};
            if (!inside(n) || came[index(n)] != -2 || !open_ground(loc, b, n)) continue;
            came[index(n)] = static_cast<int>(index(t));
            queue.push_back(n);
        }
    }
    return std::nullopt;
}

// Floods the open ground once and returns a test that can be asked many times. It is a snapshot,
// so later changes to walls need a new call. Without usable bounds or a start inside them,
// everything counts as reached.
std::function<bool(Tile)> reached_from(const grid_map& loc, Tile from) {
    if (!loc.find("coords")) return [](Tile) { return true; };
    const Rect b = map_bounds(loc);
    const int w = b[1] - b[0] + 1, h = b[3] - b[2] + 1;
    const auto inside = [b](Tile t) { return t[0] >= b[0] && t[0] <= b[1] && t[1] >= b[2] && t[1] <= b[3]; };
    if (w <= 0 || h <= 0 || !inside(from)) return [](Tile) { return true; };
    auto index = [b, w](Tile t) { return static_cast<std::size_t>((t[1] - b[2]) * w + (t[0] - b[0])); };
    // Shared ownership keeps the grid alive after this function returns, and copies of the
    // returned test use it without copying it.
    auto seen = std::make_shared<std::vector<bool>>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), false);
    std::vector<Tile> queue{from};
    (*seen)[index(from)] = true;
    for (std::size_t k = 0; k < queue.size(); ++k)
        for (const Tile step : {Tile{0, 1}, Tile{1, 0}, Tile{0, -1}, Tile{-1, 0}}) {
            const Tile n{queue[k][0] + step[0], queue[k][1] + step[1]};
            if (!inside(n) || (*seen)[index(n)] || !open_ground(loc, b, n)) continue;
            (*seen)[index(n)] = true;
            queue.push_back(n);
        }
    return [seen, inside, index](Tile t) {
        // A tile also counts when one of its eight neighbours was reached, so things standing in
        // closed tiles can pass.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (const Tile n{t[0] + dx, t[1] + dy}; inside(n) && (*seen)[index(n)]) return true;
        return false;
    };
}

// The first tile of a part way along the shortest walk. The walk leaves out its start, so a hero
// already in a gap is pointed to the next tile or way, not his own.
std::optional<Tile> way_toward(const grid_map& loc, Tile from, Tile to) {
    const std::vector<PartWay> ways = part_ways(loc);
    if (ways.empty()) return std::nullopt;
    const std::optional<std::vector<Tile>> walk = walk_between(loc, from, to);
    if (!walk) return std::nullopt;
    for (const Tile t : *walk)
        for (const PartWay& way : ways)
            if (std::find(way.tiles.begin(), way.tiles.end(), t) != way.tiles.end()) return t;
    return std::nullopt;
}

}  // namespace gravindor
