#include "view3d/probe.h"

#include <cmath>
#include <osgUtil/LineSegmentIntersector>
#include <set>
#include <stdexcept>

#include "base/state_record.h"
#include "core/game_context.h"
#include "view3d/camera.h"
#include "view3d/renderer.h"
#include "view3d/scene_cast.h"
#include "hero/hero.h"
#include "base/pyrules.h"
#include "world/world_objects.h"
#include "world_sound/world_sound.h"
#include "props/fixtures.h"
#include "props/props.h"
#include "view3d/look.h"
#include "view3d/view3d.h"

namespace probe {

using gravindor::GameContext;

const std::map<std::string, double, std::less<>> FIXTURE_H = {
    {"fireplace", 2.4},  {"campfire", 0.6}, {"fountain", 1.4}, {"statue", 2.4},    {"table", 0.95},
    {"bed", 0.7},        {"counter", 1.1},  {"bar", 1.2},      {"tombstone", 1.0}, {"sundial", 1.2},
    {"lantern", 0.55},   {"torch", 1.7},    {"candle", 0.25},  {"throne", 2.7},    {"cushions", 1.4},
    {"rug", 0.05},       {"piano", 1.5},    {"drums", 1.3},    {"stage", 0.6},     {"seating", 0.9},
    {"chandelier", 3.3}, {"lever", 1.0},    {"plate", 0.05},
};

namespace {

constexpr double deg = M_PI / 180.0;

long nearest(double v) {
    return static_cast<long>(py::round(v));
}

// A text that reads whole as a number, as Python's float() reads it (white space around allowed).
std::optional<double> number_text(const std::string& s) {
    const std::string t = py::strip(s);
    if (t.empty()) return std::nullopt;
    try {
        std::size_t used = 0;
        const double v = std::stod(t, &used);
        if (used == t.size()) return v;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

std::optional<double> number_of(const Json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) return number_text(v.get<std::string>());
    return std::nullopt;
}

// A fixture's "lift", read as the scenery reads it, so the words and the drawn furniture agree.
// A value that is no number stands the fixture on the floor; it is logged once, since the index
// is built again on every map entered.
std::set<std::string> lift_told;
const state_record::Register lift_told_state = GRAVINDOR_STATE(
    "probe::(anonymous namespace)::", Lasts::process, Stage::reports, [] { lift_told.clear(); }, lift_told);

double lift_of(const Json& d) {
    auto it = d.find("lift");
    if (it != d.end() && py::truthy(*it) && !number_of(*it)) {
        if (lift_told.insert(it->dump()).second)
            view3d::renderer_log("fixture lift is not a number, the fixture stands on the floor: " + it->dump());
    }
    return fixtures::lift_of(d);
}

std::string kind_of(const GameContext& g, const gravindor::item& t) {
    if (g.is_npc && g.is_npc(t)) return "person";
    if (g.is_chest && g.is_chest(t)) return "chest";
    if (g.is_exit && g.is_exit(t)) return "exit";
    return "thing";
}

double height_of(std::string_view kind) {
    if (kind == "person") return 2.3;
    if (kind == "chest") return 1.0;
    if (kind == "exit") return 2.6;
    return 1.6;
}

// How far from where a person or a companion stands the ray meets the figure drawn there, below
// his shoulders.
constexpr double PERSON_R = 0.35;
// Above his shoulders only his head is drawn: a ray beside it goes on to what stands behind.
constexpr double PERSON_SHOULDERS = 1.7, PERSON_HEAD_R = 0.18;

// Whether a ray `off` from where a person or a companion stands, at height z, meets his figure.
bool on_the_figure(double off, double z) {
    return z <= height_of("person") && off <= (z > PERSON_SHOULDERS ? PERSON_HEAD_R : PERSON_R);
}

bool outside(const MapInfo& info, const Tile& t) {
    return !(info.x1 <= t.x && t.x <= info.x2 && info.y1 <= t.y && t.y <= info.y2);
}

}  // namespace

Hit::Key Hit::key() const {
    const bool flat = kind == "sky" || kind == "ground" || kind == "water" || kind == "ceiling";
    return {kind, name, nearest(x), flat ? 0 : nearest(y)};
}

SceneIndex scene_index(const ViewWorld& w) {
    SceneIndex idx;
    idx.info = w.info;
    idx.loc = w.loc;
    if (!w.loc || !w.info) return idx;
    if (!w.g) throw std::runtime_error("the view has no game to read");
    GameContext& g = *w.g;
    const std::vector<gravindor::item*> things = w.things ? w.things() : g.workout_items();
    for (gravindor::item* t : things) {
        if (!t || t->location != w.loc || t->name.empty() || t->destroyed) continue;
        const std::string kind = kind_of(g, *t);
        std::vector<Tile> tiles;
        if (t->rect) {
            for (const gravindor::Tile& c : t->tiles()) {
                if (tiles.size() == MAX_FOOTPRINT) break;
                tiles.push_back({c[0], c[1]});
            }
        }
        if (tiles.empty()) {
            const gravindor::Tile c = t->coords();
            tiles.push_back({c[0], c[1]});
        }
        for (const Tile& c : tiles) idx.tiles[c].push_back({kind, t, height_of(kind)});
    }
    for (const auto& f : g.fixtures_of(w.loc)) {
        auto [x1, x2, y1, y2] = f->rect;
        auto top_it = FIXTURE_H.find(f->kind);
        double bottom = 0.0,
               top = (top_it == FIXTURE_H.end() ? FIXTURE_TOP : top_it->second) + lift_of(f->dict);
        if (fixtures::is_ceiling(f->dict)) {
            bottom = CEILING_FIX_LOW;
            top = CEILING_FIX_HIGH;
        }
        idx.fix.push_back({x1 - 0.5, x2 + 0.5, y1 - 0.5, y2 + 0.5, bottom, top, f});
    }
    for (const auto& h : g.hangings_of(w.loc)) {
        idx.hang.push_back(h);
        idx.hang_at[Tile{h->coords[0], h->coords[1]}].push_back(h);
    }
    return idx;
}

std::optional<view3d::ViewWorld::Drawn> drawn_first(view3d::Renderer3D& r, const std::array<double, 3>& from,
                                                    const std::array<double, 3>& to) {
    const osg::Vec3d a(from[0], from[1], from[2]), b(to[0], to[1], to[2]);
    const osg::ref_ptr<osgUtil::LineSegmentIntersector> line = view3d::cast_through_scene(r, a, b);
    if (!line) return std::nullopt;
    for (const osgUtil::LineSegmentIntersector::Intersection& hit : line->getIntersections()) {
        // A face turned away is not drawn: the ray goes on through it.
        if (hit.getWorldIntersectNormal() * (b - a) >= 0) continue;
        view3d::ViewWorld::Drawn d;
        const osg::Vec3d p = hit.getWorldIntersectPoint();
        d.at = {p.x(), p.y(), p.z()};
        // A face of the map's walls looks out of a wall's tile, or out of an indoor map's edge.
        const osg::Vec3d n = hit.getWorldIntersectNormal(), in = p - n * 0.05;
        const Tile t{static_cast<int>(nearest(in.x())), static_cast<int>(nearest(in.y()))};
        const MapInfo& info = *r.cur->info;
        d.wall = std::abs(n.z()) < 0.2 && ((info.solid.contains(t) && !info.barrier.contains(t)) ||
                                           (info.indoor && outside(info, t)));
        return d;
    }
    return std::nullopt;
}

double hang_height(const gravindor::wall_hanging& hg) {
    if (auto it = hg.dict.find("height"); it != hg.dict.end() && !it->is_null())
        return number_of(*it).value_or(1.8);
    const double* h = props::try_hanging_height(hg.kind);
    return h ? *h : 1.8;
}

std::shared_ptr<gravindor::wall_hanging> pick_hanging(
    const std::vector<std::shared_ptr<gravindor::wall_hanging>>& hangs, double z) {
    static const std::array<std::string_view, 6> SMALL = {"garland", "lights", "web",
                                                          "ribbon",  "wreath", "bat"};
    std::shared_ptr<gravindor::wall_hanging> choice;
    double best = 99.0;
    for (const auto& h : hangs) {
        const double reach = std::find(SMALL.begin(), SMALL.end(), h->kind) != SMALL.end() ? 0.55 : 0.9;
        const double d = std::abs(hang_height(*h) - z);
        if (d <= reach && d < best) {
            choice = h;
            best = d;
        }
    }
    return choice;
}

std::optional<Hit> probe(const ViewWorld& w, const SceneIndex& idx, const std::array<double, 3>& eye,
                         double yaw, double pitch) {
    if (!idx.info) return std::nullopt;
    const MapInfo& info = *idx.info;
    const double hr = yaw * deg, pr = pitch * deg;
    const double dx = -std::sin(hr) * std::cos(pr), dy = std::cos(hr) * std::cos(pr), dz = std::sin(pr);
    const auto [ex, ey, ez] = eye;
    // Indoors the ceiling is everywhere; under the roof of a building on a map open to the sky, it
    // is over the building's floor.
    const double* room = info.indoor ? nullptr : info.rooms.find(Tile{int(nearest(ex)), int(nearest(ey))});
    const auto ceiling_at = [&](const Tile& t) -> std::optional<double> {
        if (info.indoor) return info.ceiling_h;
        if (!room) return std::nullopt;
        const double* h = info.rooms.find(t);
        return h ? std::optional<double>(*h) : std::nullopt;
    };

    std::unordered_map<Tile, std::vector<std::shared_ptr<gravindor::wall_hanging>>, view3d::TileHash>
        by_wall;
    for (const auto& h : idx.hang) by_wall[Tile{h->coords[0], h->coords[1]}].push_back(h);
    const std::vector<std::shared_ptr<gravindor::wall_hanging>> none;
    auto hangings_at = [&](const Tile& t) -> const std::vector<std::shared_ptr<gravindor::wall_hanging>>& {
        auto it = by_wall.find(t);
        return it == by_wall.end() ? none : it->second;
    };

    // What the picture shows first on the ray, where a window draws it. A hit of the records that
    // the picture does not bear out is passed over and the ray goes on: one whose box holds nothing
    // drawn where the picture shows something further on, or anything but a wall or what hangs on
    // it where the picture shows a wall's face. Where the picture shows something nearer that the
    // records do not hold (a tree, a roof), the records' hit stands.
    std::optional<view3d::ViewWorld::Drawn> drawn;
    if (w.drawn_first) drawn = w.drawn_first(eye, {ex + dx * MAX_DIST, ey + dy * MAX_DIST, ez + dz * MAX_DIST});
    const double drawn_t =
        drawn ? std::sqrt(std::pow(drawn->at[0] - ex, 2) + std::pow(drawn->at[1] - ey, 2) + std::pow(drawn->at[2] - ez, 2))
              : 0.0;
    const auto borne_out = [&](std::string_view kind, double t, double x0, double x1, double y0, double y1, double z0,
                               double z1) {
        constexpr double NEARER = 0.3, PAD = 0.15;
        if (!drawn || drawn_t < t - NEARER) return true;
        if (drawn->wall && kind != "wall" && kind != "hanging") return false;
        const auto [px, py, pz] = drawn->at;
        return x0 - PAD <= px && px <= x1 + PAD && y0 - PAD <= py && py <= y1 + PAD && z0 - PAD <= pz && pz <= z1 + PAD;
    };
    // What the picture did not bear out, passed over for the rest of the ray.
    std::set<const void*> passed;
    std::set<std::string> passed_by;
    std::set<std::pair<int, int>> passed_walls;

    // The tile the ray crossed before this one: a wall met from under a building's roof is a wall
    // of the room, whatever the building looks like from the street.
    std::optional<Tile> before;
    for (double t = FIRST_SAMPLE; t < MAX_DIST; t += STEP) {
        const double x = ex + dx * t, y = ey + dy * t, z = ez + dz * t;
        const double hd = std::hypot(x - ex, y - ey);
        const Tile tile{static_cast<int>(nearest(x)), static_cast<int>(nearest(y))};
        auto hit = [&](std::string kind, std::string name, double hz,
                       std::optional<gravindor::Thing> obj = {}) {
            return Hit{std::move(kind), std::move(name), hd, x, y, hz, std::move(obj), {}};
        };
        if (z <= 0) {
            // The still pool, the river: drawn as water, said as water, by the name the map gives it;
            // a bridge over it is said as the ground built there.
            if (const std::string* key = info.walls.find(tile);
                key && info.bays.contains(tile) &&
                !view3d::bridged(info, tile, w.terrain_key ? w.terrain_key(info, tile.x, tile.y) : std::string()))
                return hit("water", wall_words(*key), 0.0);
            return hit("ground", look::ground_words(w, info, tile.x, tile.y), 0.0);
        }
        const double t3 = t;  // along the ray itself, as the picture's distance is counted
        if (const std::optional<double> ceiling = ceiling_at(tile); ceiling && z >= *ceiling) {
            if (borne_out("ceiling", t3, -1e9, 1e9, -1e9, 1e9, *ceiling, 1e9)) return hit("ceiling", "the ceiling", z);
        }
        for (const view3d::ViewWorld::Companion& c : w.companions) {
            if (passed_by.contains(c.name) || !on_the_figure(std::hypot(x - c.pos[0], y - c.pos[1]), z)) continue;
            if (borne_out("companion", t3, c.pos[0] - 0.5, c.pos[0] + 0.5, c.pos[1] - 0.5, c.pos[1] + 0.5, 0.0,
                          height_of("person")))
                return hit("companion", c.name, z);
            passed_by.insert(c.name);
        }
        if (auto it = idx.tiles.find(tile); it != idx.tiles.end())
            for (const TileEntry& e : it->second) {
                if (z > e.height || passed.contains(e.thing)) continue;
                // A person is drawn as a figure standing in the middle of the tile, not as the
                // tile's whole column: a ray past the figure goes on to what stands behind.
                if (e.kind == "person" && !on_the_figure(std::hypot(x - tile.x, y - tile.y), z)) continue;
                if (borne_out(e.kind, t3, tile.x - 0.5, tile.x + 0.5, tile.y - 0.5, tile.y + 0.5, 0.0, e.height))
                    return hit(e.kind, e.thing->name, z, gravindor::Thing(e.thing));
                passed.insert(e.thing);
            }
        for (const FixtureBox& b : idx.fix)
            if (!passed.contains(b.fix.get()) && b.x0 <= x && x <= b.x1 && b.y0 <= y && y <= b.y1 && b.z0 <= z &&
                z <= b.z1) {
                if (borne_out("fixture", t3, b.x0, b.x1, b.y0, b.y1, b.z0, b.z1))
                    return hit("fixture", b.fix->name, z, gravindor::Thing(b.fix));
                passed.insert(b.fix.get());
            }
        const bool wall_passed = passed_walls.contains({tile.x, tile.y});
        const auto wall_borne_out = [&](std::string_view kind, double top) {
            if (borne_out(kind, t3, tile.x - 0.7, tile.x + 0.7, tile.y - 0.7, tile.y + 0.7, 0.0, top)) return true;
            passed_walls.insert({tile.x, tile.y});
            return false;
        };
        if (const std::string* key = info.solid.find(tile); key && !wall_passed && !info.barrier.contains(tile)) {
            if (auto h = pick_hanging(hangings_at(tile), z); h && wall_borne_out("hanging", WALL_TOP + 0.5))
                return hit("hanging", h->name, z, gravindor::Thing(h));
            if (z <= WALL_TOP && !passed_walls.contains({tile.x, tile.y}) && wall_borne_out("wall", WALL_TOP + 0.5))
                return hit("wall", !info.indoor && before && info.rooms.find(*before) ? "the wall" : *key, z);
        }
        // An indoor map's edge has no top: it stops the ray at any height below the ceiling.
        if (info.indoor && outside(info, tile) && !wall_passed) {
            if (auto h = pick_hanging(hangings_at(tile), z); h && wall_borne_out("hanging", info.ceiling_h + 0.5))
                return hit("hanging", h->name, z, gravindor::Thing(h));
            if (!passed_walls.contains({tile.x, tile.y}) && wall_borne_out("wall", info.ceiling_h + 0.5))
                return hit("wall", "the wall", z);
        }
        if (!before || *before != tile) before = tile;
    }
    const double fx = ex + dx * MAX_DIST, fy = ey + dy * MAX_DIST;
    if (!info.indoor && !room && pitch > 4.0)
        return Hit{"sky", sky_name(w, yaw, pitch), MAX_DIST, fx, fy, ez + dz * MAX_DIST, std::nullopt, {}};
    return Hit{"far", "open distance", MAX_DIST, fx, fy, ez, std::nullopt, {}};
}

std::string sky_name(const ViewWorld& w, double yaw, double pitch) {
    const double rise = w.g ? w.g->NIGHT_ENDS : 6, set = w.g ? w.g->NIGHT_STARTS : 18;
    const double hour = w.hour();
    const double yr = yaw * deg, pr = pitch * deg;
    const std::array<double, 3> d{-std::sin(yr) * std::cos(pr), std::cos(yr) * std::cos(pr), std::sin(pr)};
    auto dot = [&](const std::array<double, 3>& v) { return d[0] * v[0] + d[1] * v[1] + d[2] * v[2]; };
    try {
        if (w.sky_targets) {
            const auto& c = w.camera;
            for (const view3d::SkyTarget& t : w.sky_targets()) {
                const std::array<double, 3> v{t.pos[0] - c[0], t.pos[1] - c[1], t.pos[2] - c[2]};
                double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                if (n == 0) n = 1.0;
                if (dot(v) / n > 0.985) return t.name;
            }
        }
    } catch (const std::exception&) {
        // A fly-past that cannot be placed is passed over; the sun and the moon are still named.
    }
    const view3d::SkyVec s = view3d::sun_vector(hour, rise, set);
    const view3d::SkyVec m = view3d::moon_vector(hour, rise, set);
    if (s[2] > 0 && dot(s) > 0.992) return "the sun";
    if (m[2] > 0 && dot(m) > 0.992) return "the moon";
    return "the sky";
}

// ---- Words

std::string wall_words(std::string_view key) {
    if (!key.empty() && key.front() == '~') key.remove_prefix(1);
    return std::string(key);
}

std::string words(const GameContext& g, const std::optional<Hit>& hit) {
    if (!hit) return {};
    // Said alone, the sky and the open distance are a sentence of their own.
    if (hit->kind == "sky" || hit->kind == "far") return look::upper_first(hit->name) + ".";
    const long p = nearest(hit->dist);
    const std::string spoken = hit->kind == "ground" ? "Ground, " + hit->name
                               : hit->kind == "water" ? "Water, " + hit->name
                               : hit->kind == "wall"  ? look::upper_first(wall_words(hit->name))
                                                     : look::upper_first(hit->name);
    if (p <= 0) return spoken + ", right here.";
    const std::string bearing = g.bearing_words(hit->x - g.player.coords[0], hit->y - g.player.coords[1]);
    return spoken + ", " + std::to_string(p) + (p == 1 ? " pace, " : " paces, ") + bearing + ".";
}

std::string describe(const GameContext& g, const std::optional<Hit>& hit) {
    if (!hit) return "Nothing there.";
    const std::string line = words(g, hit);
    const std::string& kind = hit->kind;
    if (kind == "fixture" && hit->obj && hit->obj->fix) {
        std::string t;
        try {
            t = fixtures::text_of(hit->obj->fix->dict);
        } catch (const std::exception&) {
            // A fixture whose text cannot be made is told by its short line.
        }
        if (!t.empty()) return line + " " + t;
    }
    if (kind == "hanging" && hit->obj && hit->obj->hang) {
        const std::string t = hit->obj->hang->text();
        if (!t.empty()) return line + " " + t;
    }
    if (kind == "person") return line + " A person. Walk up to them and press ENTER to talk.";
    if (kind == "exit") return line + " A way out. Walk up to it to use it.";
    if (kind == "chest") return line + " Something that can be opened.";
    // The short line of the sky is only a name; said alone it needs its sentence.
    if (kind == "sky") return look::upper_first(hit->name) + " is high above.";
    return line;
}


}  // namespace probe
