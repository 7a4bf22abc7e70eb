// The decoration plan of one map: what must stay clear, the tile tests, the seasonal fixture
// record, and the four spot finders the placers choose from.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "world/maps.h"
#include "npcs/npc.h"
#include "base/pyrules.h"
#include "world/world_lists.h"
#include "world/world_objects.h"
#include "holiday/holiday.h"
#include "holiday/holiday_detail.h"
#include "holiday/plan.h"
#include "props/fixtures.h"

namespace holiday {

const std::vector<std::pair<std::string, Tile>> FACE_VEC = {
    {"n", {0, 1}}, {"s", {0, -1}}, {"e", {1, 0}}, {"w", {-1, 0}}};

Tile face_vec(const std::string& face) {
    for (const auto& [f, v] : FACE_VEC)
        if (f == face) return v;
    throw std::invalid_argument("no face " + face);
}

std::string vec_face(Tile step) {
    for (const auto& [f, v] : FACE_VEC)
        if (v == step) return f;
    throw std::invalid_argument("no face for a step");
}

namespace {

constexpr Tile kNeighbours[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr std::size_t kSearchCap = 700;

Tile plus(Tile a, Tile b) {
    return {a.x + b.x, a.y + b.y};
}

std::string text_of(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return "None";
    return v.dump();
}

const Json* list_of(const Json& loc, const char* key) {
    auto it = loc.find(key);
    if (it == loc.end() || !py::truthy(*it)) return nullptr;
    if (!it->is_array()) throw std::invalid_argument(std::string(key) + " of the map is not a list");
    return &*it;
}

// Where a thing stands whoever looks: the corner of a wide one, not its tile nearest the hero, so a
// map is planned the same wherever the hero stood at the time.
gravindor::Tile standing_tile(const gravindor::item& x) {
    if (x.rect) return {(*x.rect)[0], (*x.rect)[2]};
    return x.coords();
}

// Every exit of the game where it stands, for the map analysis's gates.
std::vector<view3d::PlacedExit> placed_exits() {
    std::vector<view3d::PlacedExit> out;
    for (gravindor::item* x : gravindor::item_list) {
        if (!dynamic_cast<gravindor::exit*>(x) || !x->location || !x->location->info) continue;
        const gravindor::Tile c = standing_tile(*x);
        out.push_back({x->location->info.get(), Json::array({c[0], c[1]})});
    }
    return out;
}

// The tiles on the straight line from every tile the hero arrives on to every exit of the map,
// and the tiles beside them: the way a player walks straight across, by a held arrow, from where
// they came in to where they leave.
TileSet straight_ways(const Json& loc) {
    auto n = loc.find("name");
    const std::string name = n == loc.end() ? "" : text_of(*n);
    std::vector<Tile> arrivals, leavings;
    for (gravindor::item* x : gravindor::item_list) {
        auto* e = dynamic_cast<gravindor::exit*>(x);
        if (!e) continue;
        if (e->dest && *e->dest == name) arrivals.push_back({e->dx, e->dy});
        if (e->location && e->location->info.get() == &loc) {
            const gravindor::Tile c = standing_tile(*e);
            leavings.push_back({c[0], c[1]});
        }
    }
    // An exit may name a tile far past the map (an old export, a hand-edited file); the walk is over
    // the map's own tiles, so its ends are held to them.
    auto c = loc.find("coords");
    if (c != loc.end() && c->is_array() && c->size() >= 4 &&
        std::all_of(c->begin(), c->begin() + 4, [](const Json& v) { return v.is_number(); })) {
        const int x1 = (*c)[0].get<int>(), x2 = (*c)[1].get<int>(), y1 = (*c)[2].get<int>(),
                  y2 = (*c)[3].get<int>();
        for (std::vector<Tile>* ends : {&arrivals, &leavings})
            for (Tile& t : *ends) {
                t.x = std::clamp(t.x, std::min(x1, x2), std::max(x1, x2));
                t.y = std::clamp(t.y, std::min(y1, y2), std::max(y1, y2));
            }
    }
    TileSet out;
    for (Tile a : arrivals)
        for (Tile b : leavings) {
            const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
            for (int i = 0; i <= steps; ++i) {
                const double f = steps == 0 ? 0.0 : static_cast<double>(i) / steps;
                const int x = a.x + static_cast<int>(std::lround((b.x - a.x) * f));
                const int y = a.y + static_cast<int>(std::lround((b.y - a.y) * f));
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy) out.insert({x + dx, y + dy});
            }
        }
    return out;
}

view3d::MapInfo analyse(const Json& loc) {
    const std::vector<view3d::PlacedExit> exits = placed_exits();
    return view3d::MapInfo(loc, exits);
}

}  // namespace

namespace detail {

bool map_indoor(const Json& loc) {
    return analyse(loc).indoor;
}

}  // namespace detail

std::uint32_t plan_seed(const Json& loc) {
    auto it = loc.find("name");
    if (it == loc.end()) throw std::invalid_argument("the map has no name");
    // A stable hash: the decorations, and the claims on them, stay put across runs and saves.
    return py::crc32(text_of(*it)) & 0xFFFFFFu;
}

Plan::Plan(const Json& loc_, const gravindor::grid_map* map)
    : loc(&loc_), info(analyse(loc_)), rng(static_cast<int64_t>(plan_seed(loc_))) {
    name = py::lower(text_of(loc_.at("name")));
    auto flag = [&](const char* k) {
        auto it = loc_.find(k);
        return it != loc_.end() && py::truthy(*it);
    };
    overworld = flag("overworld");
    dungeon = info.cave || flag("dungeon");

    if (const Json* own = list_of(loc_, "fixtures")) {
        for (const Json& d : *own) {
            fixtures::Rect r;
            try {
                r = fixtures::rect_of(d);
            } catch (const std::exception&) {
                continue;
            }
            fix_rects.emplace_back(fixtures::kind_of(d), r);
            for (int x = r[0]; x <= r[1]; ++x)
                for (int y = r[2]; y <= r[3]; ++y) keep.insert({x, y});
        }
    }

    doors = info.holes;
    doors.insert(info.gates.begin(), info.gates.end());

    // The planned map's own things, wherever the hero is: every map is planned at a season change,
    // and a person standing on a map the hero is not on must not get a tree on their head. The plan
    // reads only what stays put (a person's home tile, a thing whether or not it is gone yet), so
    // that a map planned again at another hour, with people stepped about, is dressed the same and
    // a claimed present or ghost keeps its tile.
    if (map) {
        try {
            for (gravindor::item* x : gravindor::item_list) {
                if (x->location != map) continue;
                if (auto* who = dynamic_cast<gravindor::npc*>(x)) {
                    keep.insert({who->home[0], who->home[1]});
                    continue;
                }
                // The whole footprint of a wide thing stays clear, not only its anchor.
                for (const gravindor::Tile& c : x->tiles()) keep.insert({c[0], c[1]});
                if (dynamic_cast<gravindor::exit*>(x)) {
                    const gravindor::Tile c = standing_tile(*x);
                    doors.insert({c[0], c[1]});
                }
            }
        } catch (const std::exception& e) {
            _log("items: " + repr_of(e));
        }
    }

    ways = straight_ways(loc_);

    for (const Tile& d : doors)
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy) near_door.insert({d.x + dx, d.y + dy});

    if (const Json* own = list_of(loc_, "hangings")) {
        for (const Json& h : *own) {
            auto c = h.find("coords");
            if (c == h.end() || !c->is_array() || c->size() < 2) continue;
            auto x = py::int_of((*c)[0]), y = py::int_of((*c)[1]);
            if (!x || !y) continue;
            hung.insert({static_cast<int>(*x), static_cast<int>(*y)});
        }
    }

    water = info.bays;
}

bool Plan::inside(Tile t) const {
    return info.x1 <= t.x && t.x <= info.x2 && info.y1 <= t.y && t.y <= info.y2;
}

bool Plan::wall(Tile t) const {
    return info.solid.contains(t) || taken.contains(t);
}

bool Plan::free(Tile t) const {
    return inside(t) && !wall(t) && !keep.contains(t) && !water.contains(t) && !near_door.contains(t);
}

bool Plan::passable(Tile t) const {
    return inside(t) && !wall(t) && !water.contains(t);
}

bool Plan::blocks_nothing(Tile t) const {
    // A way round is not enough on the straight way between an arrival and an exit: a player
    // holding one arrow down walks into it and stops.
    if (ways.contains(t)) return false;
    std::vector<Tile> around;
    for (Tile d : kNeighbours)
        if (passable(plus(t, d))) around.push_back(plus(t, d));
    if (around.size() <= 1) return true;
    // t counts as wall during the search, as if the decoration already stood there.
    auto open = [&](Tile n) { return n != t && passable(n); };
    TileSet seen{around[0]};
    std::vector<Tile> stack{around[0]};
    while (!stack.empty() && seen.size() < kSearchCap) {
        const Tile c = stack.back();
        stack.pop_back();
        for (Tile d : kNeighbours) {
            const Tile n = plus(c, d);
            if (!seen.contains(n) && open(n)) {
                seen.insert(n);
                stack.push_back(n);
            }
        }
    }
    if (seen.size() >= kSearchCap) return true;
    return std::all_of(around.begin(), around.end(), [&](Tile a) { return seen.contains(a); });
}

std::string Plan::toward_room(Tile t) const {
    const double dx = (info.x1 + info.x2) / 2.0 - t.x;
    const double dy = (info.y1 + info.y2) / 2.0 - t.y;
    if (std::fabs(dx) > std::fabs(dy)) return dx > 0 ? "e" : "w";
    return dy > 0 ? "n" : "s";
}

Json& Plan::stand(const std::string& kind, Tile t, const Json& further) {
    Json d = Json::object();
    d["kind"] = kind;
    d["coords"] = Json::array({t.x, t.x, t.y, t.y});
    d["season"] = true;
    d["facing"] = toward_room(t);
    d["variant"] = rng.randrange(3);
    for (auto it = further.begin(); it != further.end(); ++it) d[it.key()] = it.value();
    auto solid = d.find("solid");
    if (solid != d.end() && py::truthy(*solid)) taken.insert(t);
    fix.push_back(std::move(d));
    return fix.back();
}

std::vector<Tile> Plan::corners() {
    std::vector<std::pair<double, Tile>> keyed;
    for (int x = info.x1; x <= info.x2; ++x) {
        for (int y = info.y1; y <= info.y2; ++y) {
            const Tile t{x, y};
            if (!free(t)) continue;
            const bool across_x = wall({x - 1, y}) || wall({x + 1, y}) || x - 1 < info.x1 || x + 1 > info.x2;
            const bool across_y = wall({x, y - 1}) || wall({x, y + 1}) || y - 1 < info.y1 || y + 1 > info.y2;
            if (!across_x || !across_y) continue;
            long d = 9;
            if (!doors.empty()) {
                d = -1;
                for (const Tile& door : doors) {
                    const long k = std::max(std::labs(long{x} - door.x), std::labs(long{y} - door.y));
                    if (d < 0 || k < d) d = k;
                }
            }
            const double r = rng.random();
            keyed.emplace_back(static_cast<double>(d) + 0.5 * r, t);
        }
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first > b.first;
        return b.second < a.second;
    });
    std::vector<Tile> out;
    for (const auto& [k, t] : keyed) out.push_back(t);
    return out;
}

std::vector<Tile> Plan::beside_walls() {
    std::vector<Tile> out;
    for (int x = info.x1; x <= info.x2; ++x) {
        for (int y = info.y1; y <= info.y2; ++y) {
            const Tile t{x, y};
            if (!free(t)) continue;
            for (Tile d : {Tile{-1, 0}, Tile{1, 0}, Tile{0, -1}, Tile{0, 1}}) {
                const Tile n = plus(t, d);
                if (wall(n) || !inside(n)) {
                    out.push_back(t);
                    break;
                }
            }
        }
    }
    rng.shuffle(out);
    return out;
}

std::vector<Tile> Plan::open_ground() {
    std::vector<Tile> out;
    for (int x = info.x1 + 1; x <= info.x2 - 1; ++x) {
        for (int y = info.y1 + 1; y <= info.y2 - 1; ++y) {
            const Tile t{x, y};
            if (!free(t)) continue;
            bool clear = true;
            for (int dx = -1; dx <= 1 && clear; ++dx)
                for (int dy = -1; dy <= 1 && clear; ++dy) clear = !wall({x + dx, y + dy});
            if (clear) out.push_back(t);
        }
    }
    rng.shuffle(out);
    return out;
}

std::vector<WallFace> Plan::wall_faces() const {
    static const std::vector<std::string> kBusyKinds = {"fireplace", "throne", "stage", "cushions"};
    std::vector<WallFace> out;
    for (int x = info.x1; x <= info.x2; ++x) {
        for (int y = info.y1; y <= info.y2; ++y) {
            const Tile t{x, y};
            if (wall(t) || water.contains(t) || near_door.contains(t)) continue;
            for (Tile d : kNeighbours) {
                const Tile w = plus(t, d);
                if (info.barrier.contains(w) || info.holes.contains(w) || hung.contains(w) ||
                    near_door.contains(w))
                    continue;
                const bool is_wall = (info.solid.contains(w) && !taken.contains(w)) ||
                                     (info.indoor && !inside(w) && !info.gates.contains(w));
                if (!is_wall) continue;
                const bool busy = std::any_of(fix_rects.begin(), fix_rects.end(), [&](const auto& kr) {
                    const auto& [kind, r] = kr;
                    return std::find(kBusyKinds.begin(), kBusyKinds.end(), kind) != kBusyKinds.end() &&
                           r[0] - 1 <= x && x <= r[1] + 1 && r[2] - 1 <= y && y <= r[3] + 1;
                });
                if (busy) continue;
                out.push_back({w, vec_face({-d.x, -d.y}), t});
            }
        }
    }
    return out;
}

}  // namespace holiday
