// People in the 3D view: lifted onto stages, seated on thrones and cushions, stationed at pianos and
// drum kits, dancing to music, turned toward the hero or the way they walk and posed; and the party
// walking behind the hero.

#include <algorithm>
#include <cmath>

#include "core/game_context.h"
#include "hero/hero.h"
#include "world/maps.h"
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
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i >= tiles.size()) break;
        const std::string& name = names[i];
        seen.push_back(&name);
        const double tx = tiles[i][0], ty = tiles[i][1];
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
            rec.pos = kept ? kept->first : std::array<double, 2>{tx, ty};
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
            p = {tx, ty};
            rec.h = heading;
        }
        const double k = 1 - std::exp(-7 * dt);
        p[0] += (tx - p[0]) * k;
        p[1] += (ty - p[1]) * k;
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
