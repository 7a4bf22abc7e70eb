// People in the 3D view: lifted onto stages, seated on thrones and cushions, stationed at pianos and
// drum kits, dancing to music, turned toward the hero or the way they walk and posed; and the party
// walking behind the hero, making way for him where he turns to them.

#include <algorithm>
#include <cmath>
#include <map>
#include <queue>

#include "core/game_context.h"
#include "hero/hero.h"
#include "world/maps.h"
#include "world/world_objects.h"
#include "npcs/npc.h"
#include "base/pyrules.h"
#include "npcs/avatar.h"
#include "party/gear_look.h"
#include "props/fixture_props.h"
#include "props/fixtures.h"
#include "view3d/items3d.h"
#include "view3d/view3d.h"

namespace view3d {

namespace {

constexpr double kPeopleDeg = M_PI / 180.0;

// The floored remainder: a difference of 180 either way becomes -180.
double wrap(double a) {
    double m = std::fmod(a + 180.0, 360.0);
    if (m < 0) m += 360.0;
    return m - 180.0;
}

double heading_toward(double vx, double vy) { return std::atan2(-vx, vy) / kPeopleDeg; }

const Json* map_fixtures(gravindor::grid_map* loc) {
    if (!loc) return nullptr;
    const Json* f = loc->find("fixtures");
    return f && f->is_array() && !f->empty() ? f : nullptr;
}

std::string what(const std::exception& e) { return std::string("error('") + e.what() + "')"; }

}  // namespace

// ---- Stages, seats and stations

double stage_lift(Renderer3D&, gravindor::grid_map* loc, std::array<double, 2> pos) {
    try {
        const Json* list = map_fixtures(loc);
        if (!list) return 0.0;
        for (const Json& d : *list) {
            if (fixtures::kind_of(d) != "stage") continue;
            const auto [x1, x2, y1, y2] = fixtures::rect_of(d);
            if (x1 - 0.5 <= pos[0] && pos[0] <= x2 + 0.5 && y1 - 0.5 <= pos[1] && pos[1] <= y2 + 0.5)
                return fixtures::platform_of(d);
        }
    } catch (const std::exception& e) {
        renderer_log("stage: " + what(e));
    }
    return 0.0;
}

std::optional<Seat> seat_for(Renderer3D&, gravindor::grid_map* loc, const TileView& x) {
    try {
        const Json* list = map_fixtures(loc);
        if (!list) return std::nullopt;
        const int px = x.coords[0], py = x.coords[1];
        for (const Json& d : *list) {
            const std::string kind = fixtures::kind_of(d);
            if (kind != "throne" && kind != "cushions") continue;
            const auto [x1, x2, y1, y2] = fixtures::rect_of(d);
            if (!(x1 <= px && px <= x2 && y1 <= py && py <= y2)) continue;
            // Only the record's own facing: the wall behind is not asked here.
            std::string face = "s";
            if (auto it = d.find("facing"); it != d.end() && it->is_string()) {
                const std::string f = it->get<std::string>();
                if (std::find(fixtures::FACES.begin(), fixtures::FACES.end(), f) != fixtures::FACES.end()) face = f;
            }
            // A figure's front is its +y side and a prop's its -y side.
            double h = std::fmod(fixture_props::HEADING.at(face) + 180.0, 360.0);
            if (h < 0) h += 360.0;
            return Seat{fixtures::platform_of(d), h, 0.04, false, 0.0, 0.0};
        }
    } catch (const std::exception& e) {
        renderer_log("seat: " + what(e));
    }
    return std::nullopt;
}

std::optional<Seat> station_for(Renderer3D& r, gravindor::grid_map* loc, const TileView& x,
                                const avatar::Figure* fig) {
    try {
        if (!fig || !fig->play_kind) return std::nullopt;
        std::string kind;
        if (*fig->play_kind == "piano")
            kind = "piano";
        else if (*fig->play_kind == "drumsticks")
            kind = "drums";
        else
            return std::nullopt;
        const Json* list = map_fixtures(loc);
        if (!list) return std::nullopt;
        const int px = x.coords[0], py = x.coords[1];
        const MapInfo* info = r.cur ? r.cur->info.get() : nullptr;
        for (const Json& d : *list) {
            if (fixtures::kind_of(d) != kind) continue;
            const auto [x1, x2, y1, y2] = fixtures::rect_of(d);
            if (!(x1 - 1 <= px && px <= x2 + 1 && y1 - 1 <= py && py <= y2 + 1)) continue;
            const double H = fixture_props::HEADING.at(fixtures::default_face(d, kind, info));
            // The bench in front of the keys; the stool behind the kit.
            const double ox = 0.0, oy = kind == "piano" ? -0.38 : 0.5;
            const double a = H * kPeopleDeg;
            const double cx = (x1 + x2) / 2.0 + ox * std::cos(a) - oy * std::sin(a);
            const double cy = (y1 + y2) / 2.0 + ox * std::sin(a) + oy * std::cos(a);
            // The pianist faces the keys, against the piano's front; the drummer the way the kit faces.
            const double heading = kind == "piano" ? H : std::fmod(H + 180.0, 360.0);
            return Seat{fixtures::lift_of(d), heading, 0.0, true, cx, cy};
        }
    } catch (const std::exception& e) {
        renderer_log("station: " + what(e));
    }
    return std::nullopt;
}

// ---- Dancing

void set_dancing(Renderer3D& r, avatar::Figure& fig, const ItemRecord& rec, const std::optional<Seat>& seat) {
    bool dancing = false;
    const auto* person = dynamic_cast<const gravindor::npc*>(rec.item);
    try {
        if (!seat && !fig.station && !fig.seated) {
            if (!r.g || !r.g->performance_state) throw std::runtime_error("no performance state");
            const gravindor::PerformanceState ps = r.g->performance_state();
            const auto played = [&fig](const auto& list) {
                return fig.play_kind && std::find(list.begin(), list.end(), *fig.play_kind) != list.end();
            };
            if (ps.performing && !played(avatar::SEATED_PLAYERS) && !played(avatar::STATION_PLAYERS)) {
                bool near = true;
                if (ps.where) {
                    near = false;
                    for (const auto& s : *ps.where)
                        if (std::hypot(s[0] - rec.pos[0], s[1] - rec.pos[1]) <= 12) {
                            near = true;
                            break;
                        }
                }
                const std::string name = rec.item ? rec.item->name : std::string();
                const std::uint32_t crc = py::crc32(name);
                bool want = false;
                const Json dances = person ? person->dances : Json();
                if (dances.is_null()) {
                    const bool minstrel = person && std::find(person->types.begin(), person->types.end(),
                                                              "minstrel") != person->types.end();
                    want = minstrel || crc % 100 < 45;
                } else {
                    want = py::truthy(dances);
                }
                fig.dance_style = static_cast<int>((crc >> 8) % 3);
                fig.dance_seed = (crc % 628) / 100.0;
                dancing = want && near;
                fig.beat = ps.bpm / 60.0;
            }
        }
    } catch (const std::exception& e) {
        renderer_log("dance: " + what(e));
    }
    fig.dancing = dancing;
    fig.bowing = person && person->bowing;
}

// ---- Facing and posing

void pose_person(Renderer3D& r, ItemRecord& rec, double px, double py, double dt, double now, double moved,
                 const std::optional<Seat>& seat) {
    avatar::Figure* fig = rec.person.fig.get();
    const std::array<double, 2>& pos = rec.pos;
    const double dx = px - pos[0], dy = py - pos[1];
    const double dist = std::hypot(dx, dy);
    const double mx = pos[0] - rec.lx.value_or(pos[0]), my = pos[1] - rec.ly.value_or(pos[1]);
    double want;
    if (dt > 0 && std::hypot(mx, my) / dt > 0.4)
        want = heading_toward(mx, my);
    else if (dist < 7)
        want = heading_toward(dx, dy);
    else
        want = rec.h.value_or(heading_toward(dx, dy));
    double h = rec.h.value_or(want);
    const double step = 420.0 * dt;
    // A sleeper turns to no one.
    if (!fig || !fig->asleep) h += std::clamp(wrap(want - h), -step, step);
    if (seat) h = seat->heading + std::clamp(wrap(want - seat->heading), -35.0, 35.0);
    rec.node.set_h(h);
    if (fig && fig->asleep) {
        // Laid on his side along his tile, his middle over it and his shoulder on the ground.
        const double a = h * kPeopleDeg, half = 0.45 * fig->s * 2.3;
        const osg::Vec3d at = rec.node.pos();
        rec.node.set_pos({at.x() - std::cos(a) * half, at.y() - std::sin(a) * half, at.z() + 0.3 * fig->s});
        rec.node.set_hpr(h, 0, 90);
    }
    rec.h = h;
    rec.lx = pos[0];
    rec.ly = pos[1];
    if (!fig) return;
    try {
        fig->station = seat && seat->station;
        set_dancing(r, *fig, rec, seat);
        if (seat && !fig->station) fig->seated = true;
        fig->pose(now, dt, moved);
        rec.person.nodes->sync(*fig);
    } catch (const std::exception& e) {
        renderer_log("pose: " + what(e));
    }
}

// ---- Party followers

namespace {

Json roster_entry(Renderer3D& r, const std::string& name) {
    if (!r.g) return Json::object();
    const gravindor::ally_entry* e = r.g->player.roster.find(name);
    return e ? e->to_json() : Json::object();
}

std::string gear_text(const Json& entry) {
    const auto [w, a, s] = gear_look::key_of(entry);
    return Json::array({w, a, s}).dump();
}

// ---- Making way for the hero

gravindor::Tile tile_of(const std::array<double, 2>& p) {
    return {static_cast<int>(std::lround(p[0])), static_cast<int>(std::lround(p[1]))};
}

// The tiles a companion keeps off: the one the hero stands on, which none walks through either,
// and the one he faces, his way on. Turned about to face the companion at his heels, he has that
// companion step aside (or, where the way is too narrow, back before him) instead of walking
// through him to the tile behind him his trail gives it.
struct HisWay {
    gravindor::Tile stands, ahead;
    bool kept_off(gravindor::Tile t) const { return t == stands || t == ahead; }
};

// The ways from one tile to those round it within REACH steps over the `walkable` ones, walked as
// the hero walks (no corner cut past a wall or a blocker).
class WaysFrom {
  public:
    static constexpr int REACH = 5;
    WaysFrom(gravindor::Tile from, const std::function<bool(gravindor::Tile)>& walkable) : from_(from) {
        steps_[from] = {0, from};
        std::queue<gravindor::Tile> next;
        next.push(from);
        while (!next.empty()) {
            const gravindor::Tile t = next.front();
            next.pop();
            const int n = steps_[t].first;
            if (n >= REACH) continue;
            for (const std::string_view h : gravindor::HEAD8) {
                const gravindor::Tile d = *gravindor::head_vec(h);
                const gravindor::Tile to{t[0] + d[0], t[1] + d[1]};
                if (steps_.contains(to) || !walkable(to)) continue;
                if (gravindor::corner_in_the_way(t, d, walkable)) continue;
                steps_[to] = {n + 1, t};
                next.push(to);
            }
        }
    }
    const std::map<gravindor::Tile, std::pair<int, gravindor::Tile>>& reached() const { return steps_; }
    bool reaches(gravindor::Tile t) const { return steps_.contains(t); }
    // The first tile on the way to `to` (`to` itself when it is next, where it starts when there).
    gravindor::Tile first_step(gravindor::Tile to) const {
        while (to != from_) {
            const gravindor::Tile back = steps_.at(to).second;
            if (back == from_) return to;
            to = back;
        }
        return to;
    }

  private:
    gravindor::Tile from_;
    std::map<gravindor::Tile, std::pair<int, gravindor::Tile>> steps_;
};

// Where each companion walks next, nearest the hero first: toward its tile on the trail where it
// may stand there and has a way there round him; else it waits where it stands, unless that is in
// his way, when it steps to the nearest free tile out of it, one another companion stands on only
// where none is free as near. A companion's tile is its alone.
std::vector<gravindor::Tile> making_way(gravindor::hero& player, const std::vector<std::array<double, 2>>& at,
                                        const std::vector<gravindor::Tile>& trail) {
    std::vector<gravindor::Tile> next(at.size());
    const std::optional<gravindor::Tile> facing = gravindor::head_vec(player.facing);
    const gravindor::Tile here = player.coords;
    const HisWay way{here, facing ? gravindor::Tile{here[0] + (*facing)[0], here[1] + (*facing)[1]} : here};
    // Open to walk on, and never through the hero's tile.
    std::map<gravindor::Tile, bool> opened;
    const std::function<bool(gravindor::Tile)> walkable = [&](gravindor::Tile t) {
        if (t == way.stands) return false;
        auto it = opened.find(t);
        if (it == opened.end()) it = opened.emplace(t, player._tile_open(t[0], t[1])).first;
        return it->second;
    };
    std::vector<gravindor::Tile> stands;
    for (const auto& p : at) stands.push_back(tile_of(p));
    std::vector<std::size_t> order(at.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto from_him = [&](std::size_t i) { return std::hypot(at[i][0] - here[0], at[i][1] - here[1]); };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return from_him(a) < from_him(b); });
    std::vector<gravindor::Tile> taken;
    const auto is_taken = [&](gravindor::Tile t) {
        return std::find(taken.begin(), taken.end(), t) != taken.end();
    };
    for (const std::size_t i : order) {
        const gravindor::Tile from = stands[i], want = trail[i];
        // Walking in file, the tile is where it stands or the next: no way round needs finding.
        const gravindor::Tile d{want[0] - from[0], want[1] - from[1]};
        if (!way.kept_off(want) && !is_taken(want) && std::max(std::abs(d[0]), std::abs(d[1])) <= 1 &&
            (want == from || (walkable(want) && !gravindor::corner_in_the_way(from, d, walkable)))) {
            taken.push_back(want);
            next[i] = want;
            continue;
        }
        const WaysFrom ways(from, walkable);
        gravindor::Tile goal = from;
        if (!way.kept_off(want) && !is_taken(want) && ways.reaches(want)) {
            goal = want;
        } else if (way.kept_off(from) || is_taken(from)) {
            double best = 1e9;
            for (const auto& [t, step] : ways.reached()) {
                if (way.kept_off(t) || is_taken(t)) continue;
                const bool held = std::any_of(stands.begin(), stands.end(),
                                              [&](gravindor::Tile s) { return s == t && s != from; });
                const double cost =
                    step.first + (held ? 0.5 : 0.0) + std::hypot(t[0] - want[0], t[1] - want[1]) * 1e-3;
                if (cost < best) best = cost, goal = t;
            }
        }
        taken.push_back(goal);
        next[i] = ways.first_step(goal);
    }
    return next;
}

}  // namespace

Person ally_figure(Renderer3D& r, const std::string& name) {
    const Json entry = roster_entry(r, name);
    std::string gender = "male";
    if (auto it = entry.find("gender"); it != entry.end() && it->is_string()) gender = it->get<std::string>();
    Person p;
    p.fig = std::make_unique<avatar::Figure>(gear_look::figure_look(entry, name, gender), name);
    p.nodes = std::make_unique<avatar::FigureNode>(*p.fig, [&r](const std::string& mat) {
        return osg::ref_ptr<osg::Texture2D>(r.prop_tex(mat));
    });
    return p;
}

void sync_followers(Renderer3D& r, gravindor::hero& player, double dt, double now) {
    std::vector<std::string> names;
    std::vector<gravindor::Tile> tiles;
    if (!player.in_map && r.g) {
        if (r.g->visible_followers) names = r.g->visible_followers();
        if (r.g->follower_tiles) tiles = r.g->follower_tiles();
    }
    const double heading = r.facing_heading(player);
    std::vector<const std::string*> seen;
    const std::size_t shown = std::min(names.size(), tiles.size());
    // Where each companion walks next: the shown position of one not yet drawn is its trail's tile.
    std::vector<std::array<double, 2>> at;
    for (std::size_t i = 0; i < shown; ++i) {
        const auto it = r.followers.find(names[i]);
        at.push_back(it != r.followers.end() && !r.hero_placed
                         ? it->second.pos
                         : std::array<double, 2>{double(tiles[i][0]), double(tiles[i][1])});
    }
    const std::vector<gravindor::Tile> toward =
        player.location
            ? making_way(player, at, std::vector<gravindor::Tile>(tiles.begin(), tiles.begin() + shown))
            : tiles;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i >= tiles.size()) break;
        const std::string& name = names[i];
        seen.push_back(&name);
        const double tx = toward[i][0], ty = toward[i][1];
        const std::string key = gear_text(roster_entry(r, name));
        auto it = r.followers.find(name);
        std::optional<std::pair<std::array<double, 2>, double>> kept;
        if (it != r.followers.end() && it->second.gear != key) {
            kept.emplace(it->second.pos, it->second.h);
            it->second.node.remove();
            r.followers.erase(it);
            it = r.followers.end();
        }
        if (it == r.followers.end()) {
            FollowerRecord rec;
            rec.person = ally_figure(r, name);
            rec.node = rec.person.nodes->root;
            rec.node.reparent_to(r.item_root);
            rec.pos = kept ? kept->first : std::array<double, 2>{double(tiles[i][0]), double(tiles[i][1])};
            rec.h = kept ? kept->second : heading;
            rec.gear = key;
            rec.node.set_pos({rec.pos[0], rec.pos[1], 0});
            it = r.followers.emplace(name, std::move(rec)).first;
        }
        FollowerRecord& rec = it->second;
        auto& p = rec.pos;
        const double ox = p[0], oy = p[1];
        // Set down with the hero, a companion stands on its tile at once; after a step it walks there.
        if (r.hero_placed) {
            p = {double(tiles[i][0]), double(tiles[i][1])};
            rec.h = heading;
        }
        const double k = 1 - std::exp(-7 * dt);
        p[0] = eased(p[0], tx, k);
        p[1] = eased(p[1], ty, k);
        const double mx = p[0] - ox, my = p[1] - oy;
        const double moved = std::hypot(mx, my);
        double want = heading;
        if (dt > 0 && moved / dt > 0.4) {
            want = heading_toward(mx, my);
        } else {
            const double fx = p[0] - player.coords[0], fy = p[1] - player.coords[1];
            const double d = std::hypot(fx, fy), a = heading * kPeopleDeg;
            // Within about 45 degrees of straight ahead of the hero: it looks back at the hero.
            if (0 < d && d < 4 && (-std::sin(a) * fx + std::cos(a) * fy) / d > 0.7) want = heading_toward(-fx, -fy);
        }
        const double step = 360.0 * dt;
        rec.h += std::clamp(wrap(want - rec.h), -step, step);
        rec.node.set_pos({p[0], p[1], 0});
        rec.node.set_h(rec.h);
        rec.person.fig->pose(now, dt, moved);
        rec.person.nodes->sync(*rec.person.fig);
    }
    for (auto it = r.followers.begin(); it != r.followers.end();) {
        const bool shown = std::any_of(seen.begin(), seen.end(), [&](const std::string* n) { return *n == it->first; });
        if (shown) {
            ++it;
        } else {
            it->second.node.remove();
            it = r.followers.erase(it);
        }
    }
}

}  // namespace view3d
