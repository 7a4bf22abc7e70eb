// The per-frame item sync: one node per view of every thing near the hero, built when new or changed,
// glided to its tile, placed on the floor, a stage, a seat or a station, turned and posed, and swept
// when no longer seen; then the party followers. Also the screenshot.

#include <SDL2/SDL_image.h>

#include <cctype>
#include <cmath>
#include <optional>

#include "core/game_context.h"
#include "hero/hero.h"
#include "world/maps.h"
#include "npcs/npc.h"
#include "world/world_objects.h"
#include "view3d/items3d.h"
#include "view3d/view3d.h"

namespace view3d {

namespace {

// A thing of more than this many tiles is drawn over its first ones only.
constexpr std::size_t MAX_TILE_VIEWS = 80;

std::string error_text(const std::exception& e) { return std::string("error('") + e.what() + "')"; }

void drop(ItemRecord& rec) {
    if (!rec.node.is_empty()) rec.node.remove();
}

// Where a thing whose name puts it on a windowsill stands: on the top of the sill of a window on a
// wall beside its tile, the nearest one; nothing when its words say no sill or no window is there.
std::optional<osg::Vec3d> on_the_sill(const Renderer3D& r, const gravindor::item& thing, double x, double y) {
    if (!r.cur) return std::nullopt;
    std::string name = thing.name;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.find("windowsill") == std::string::npos && name.find("window sill") == std::string::npos)
        return std::nullopt;
    std::optional<osg::Vec3d> best;
    double nearest = 0.75;
    for (const OnWall& w : r.cur->on_walls) {
        if (!w.sill) continue;
        const double sx = (w.sill->x0 + w.sill->x1) / 2, sy = (w.sill->y0 + w.sill->y1) / 2;
        const double d = std::hypot(sx - x, sy - y);
        if (d < nearest) nearest = d, best = osg::Vec3d(sx, sy, w.sill->z1);
    }
    return best;
}

}  // namespace

double facing_into_map(Renderer3D& r, const TileView& x) {
    if (!r.cur || !r.cur->info) return 0;
    const MapInfo& info = *r.cur->info;
    const int cx = x.coords[0], cy = x.coords[1];
    if (cx <= info.x1) return 90;
    if (cx >= info.x2) return -90;
    if (cy <= info.y1) return 180;
    return 0;
}

void sync_items(Renderer3D& r, gravindor::hero& player, gravindor::grid_map* loc, double dt, double now) {
    const long frame = ++r.item_frame;
    const double px = player.coords[0], py = player.coords[1];
    std::vector<gravindor::item*> things;
    try {
        if (r.g && r.g->workout_items) things = r.g->workout_items();
    } catch (const std::exception&) {
        things.clear();
    }
    constexpr double limit = (VIEW_RANGE + 1.5) * (VIEW_RANGE + 1.5);

    auto one_view = [&](const TileView& view, const RecordKey& rkey, gravindor::item& thing) {
        const double vx = view.coords[0], vy = view.coords[1];
        const double dx = vx - px, dy = vy - py;
        if (dx * dx + dy * dy > limit) return;
        const std::string kind = item_kind(thing);
        if (kind == "none") return;
        BuildKey key = item_key(r, view, kind);
        auto it = r.items.find(rkey);
        if (it != r.items.end() && !(it->second.key == key)) {
            // The stale record stays until it is replaced or swept.
            drop(it->second);
            it->second.node = view3d::Node();
        }
        if (it == r.items.end() || it->second.node.is_empty()) {
            ItemNode built;
            try {
                built = build_item_node(r, view, kind);
            } catch (const std::exception& e) {
                renderer_log("item " + thing.name + ": " + error_text(e));
                return;
            }
            built.node.reparent_to(r.item_root);
            ItemRecord rec;
            rec.node = built.node;
            rec.key = std::move(key);
            rec.pos = {vx, vy};
            rec.item = &thing;
            rec.person = std::move(built.person);
            rec.node.set_pos({vx, vy, 0});
            it = r.items.insert_or_assign(rkey, std::move(rec)).first;
        }
        ItemRecord& rec = it->second;
        rec.seen = frame;

        auto& pos = rec.pos;
        const double ox = pos[0], oy = pos[1];
        const double ddx = vx - pos[0], ddy = vy - pos[1];
        const double dist = std::sqrt(ddx * ddx + ddy * ddy);
        if (dist > 4.0) {
            pos = {vx, vy};
        } else if (dist > 0.0001) {
            // 2.2 tiles a second up close, faster the further behind; never past the tile.
            const double step = std::min(dist, (2.2 + std::max(0.0, dist - 2.0) * 1.5) * dt);
            pos[0] += ddx / dist * step;
            pos[1] += ddy / dist * step;
        }
        double moved = std::hypot(pos[0] - ox, pos[1] - oy);
        if (moved > 1.5) moved = 0.0;  // a snap is no walk

        std::optional<Seat> seat;
        if (kind == "npc") {
            seat = seat_for(r, loc, view);
            if (!seat) seat = station_for(r, loc, view, rec.person.fig.get());
        }
        if (seat && seat->station) {
            rec.node.set_pos({seat->x, seat->y, seat->height});
        } else if (seat) {
            const double a = seat->heading * M_PI / 180.0;
            rec.node.set_pos({pos[0] + seat->back * std::sin(a), pos[1] - seat->back * std::cos(a), seat->height});
        } else if (auto sill = kind == "chest" ? on_the_sill(r, thing, pos[0], pos[1]) : std::nullopt) {
            rec.node.set_pos(*sill);
        } else {
            rec.node.set_pos({pos[0], pos[1], kind == "npc" ? stage_lift(r, loc, pos) : 0.0});
        }

        if (kind == "npc") {
            pose_person(r, rec, px, py, dt, now, moved, seat);
        } else if (kind == "exit" || kind == "chest" || kind == "sign") {
            if (!rec.h) {
                std::optional<double> h;
                if (kind == "exit" && r.cur && r.cur->info) h = door_heading(*r.cur->info, view);
                rec.h = h ? *h : facing_into_map(r, view);
            }
            rec.node.set_h(*rec.h);
        }
    };

    for (gravindor::item* thing : things) {
        if (!thing) continue;
        if (player.in_map && dynamic_cast<gravindor::npc*>(thing)) continue;
        if (!thing->rect) {
            one_view(TileView(*thing), RecordKey{thing->object_id(), false, 0, 0}, *thing);
            continue;
        }
        // The footprint is walked over its map's tiles only, so a hand-made size far bigger than the
        // map costs no more each frame than the map itself, in the order of the thing's own tiles.
        gravindor::Rect fp = *thing->rect;
        if (thing->location && thing->location->info) {
            const Json* c = thing->location->find("coords");
            if (c && c->is_array() && c->size() == 4 && (*c)[0].is_number() && (*c)[1].is_number() &&
                (*c)[2].is_number() && (*c)[3].is_number())
                fp = {std::max(fp[0], (*c)[0].get<int>()), std::min(fp[1], (*c)[1].get<int>()),
                      std::max(fp[2], (*c)[2].get<int>()), std::min(fp[3], (*c)[3].get<int>())};
        }
        std::size_t n = 0;
        for (int x = fp[0]; x <= fp[1] && n < MAX_TILE_VIEWS; ++x)
            for (int y = fp[2]; y <= fp[3] && n < MAX_TILE_VIEWS; ++y, ++n)
                one_view(TileView(*thing, {x, y}), RecordKey{thing->object_id(), true, x, y}, *thing);
    }

    for (auto it = r.items.begin(); it != r.items.end();) {
        if (it->second.seen == frame) {
            ++it;
        } else {
            drop(it->second);
            it = r.items.erase(it);
        }
    }

    try {
        sync_followers(r, player, dt, now);
    } catch (const std::exception& e) {
        renderer_log("followers: " + error_text(e));
    }
}

void clear_items(Renderer3D& r) {
    for (auto& [k, rec] : r.items) drop(rec);
    for (auto& [k, rec] : r.followers) rec.node.remove();
    r.items.clear();
    r.followers.clear();
}

bool screenshot(Renderer3D& r, const std::string& path) {
    r.upload_overlay();
    std::shared_ptr<SDL_Surface> pic = r.eng.grab_frame();
    return IMG_SavePNG(pic.get(), path.c_str()) == 0;
}

}  // namespace view3d
