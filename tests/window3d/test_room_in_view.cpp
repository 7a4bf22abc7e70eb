// The room in view as a player walks the demo world in the default window's shape (16:9): on every
// floor tile of every building the world has and of every indoor map (the castle's rooms, the
// crypt, the cave, the vault), facing each of the eight ways, the chase camera settles with all of
// its picture inside the room the hero stands in: what the picture begins with, the near plane
// the view is cut at, lies on the room's own floor tiles, above the floor and below its ceiling,
// so no sky, no street and no other building or room shows past a wall the cut has taken away.
// Where a wall stands close behind him the camera may stand beyond it, the view cut along the
// wall's own face. Tiles and facings that do not hold are written to
// build/pictures/room_in_view_*.png. The tiles
// are played in four hands, each a case of its own, so they run side by side.
// Run it alone with: GRAVINDOR_TEST_ALONE=1 build/bin/test_window3d --gtest_filter='RoomInView.*'
#include <SDL2/SDL_image.h>

#include <iostream>
#include <map>
#include <set>

#include "base/game_clock.h"
#include "hero/hero.h"
#include "sensing/sensing.h"
#include "tests/journeys/journey_fixture.h"
#include "tests/support/build_dirs.h"
#include "tests/window3d/hero_seen.h"
#include "view3d/camera.h"
#include "view3d/map_info.h"
#include "view3d/node.h"
#include "view3d/renderer.h"
#include "view3d/wall_styles.h"
#include "world/world_objects.h"

namespace journeys {
namespace {

// A floor tile of a room, the place it is told by (a building, or an indoor map), and a facing.
struct RoomSpot {
    std::string place;
    std::string building;  // empty on an indoor map, where the room is the map
    int map = 0, x = 0, y = 0;
    std::string facing;
};

bool solid_wall(const view3d::MapInfo& info, view3d::Tile t) {
    return info.solid.contains(t) && !info.barrier.contains(t);
}

// Every floor tile of every building with a doorway on a map open to the sky (from the maps' own
// outlines and doorways, as the game tells a building), and every open tile of every indoor map,
// where the hero can stand; for each facing, in an order in which each spot lies more than three
// tiles from the one before, so the camera takes its place afresh. The tiles are dealt into
// `quarters` hands and `quarter`'s are taken, so the hands play side by side.
std::vector<RoomSpot> every_room_spot(int quarter, int quarters) {
    std::vector<RoomSpot> tiles;
    for (std::size_t m = 0; m < world_list.size(); ++m) {
        grid_map& loc = world_list[m];
        player.map = static_cast<int>(m);
        player.location = &loc;
        const view3d::MapInfo info(*loc.info);
        const std::string map_name = loc.find("name") ? loc.find("name")->get<std::string>() : "map";
        if (info.indoor) {
            for (int x = info.x1; x <= info.x2; ++x)
                for (int y = info.y1; y <= info.y2; ++y)
                    if (!info.solid.contains({x, y}) && !info.exit_tiles.contains({x, y}) && player._tile_open(x, y))
                        tiles.push_back({map_name, "", static_cast<int>(m), x, y, ""});
            continue;
        }
        std::set<std::pair<int, int>> have;
        const Json* walls = loc.find("walls");
        for (const gravindor::Doorway& door : doorways(loc)) {
            if (!walls) break;
            for (const Json& wall : *walls) {
                if (wall.at(0) != door.building) continue;
                const structures::Style& style = view3d::wall_style(structures::wall_key(wall));
                if (style.top != "roof" && !style.roof) continue;
                const Json& rect = wall.at(1);
                const int x1 = rect[0], x2 = rect[1], y1 = rect[2], y2 = rect[3];
                for (int x = x1; x <= x2; ++x)
                    for (int y = y1; y <= y2; ++y)
                        if (within_building(loc, door.building, {x, y}) && player._tile_open(x, y) &&
                            have.insert({x, y}).second)
                            tiles.push_back({door.building, door.building, static_cast<int>(m), x, y, ""});
            }
        }
    }
    std::vector<RoomSpot> hand;
    for (std::size_t i = 0; i < tiles.size(); ++i)
        if (static_cast<int>(i % static_cast<std::size_t>(quarters)) == quarter) hand.push_back(tiles[i]);
    std::vector<RoomSpot> out;
    for (const std::string& facing : FACINGS) {
        std::vector<RoomSpot> left = hand;
        while (!left.empty()) {
            std::size_t pick = 0;
            if (!out.empty())
                for (std::size_t i = 0; i < left.size(); ++i)
                    if (left[i].map != out.back().map ||
                        std::hypot(left[i].x - out.back().x, left[i].y - out.back().y) > 3.0) {
                        pick = i;
                        break;
                    }
            out.push_back(left[pick]);
            out.back().facing = facing;
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(pick));
        }
    }
    return out;
}

// Whether a point of the world lies in the room of `s`: on one of its floor tiles (a barrier, a
// counter or a table, is in the room) above the floor and below its ceiling.
bool in_the_room(const view3d::MapInfo& info, const RoomSpot& s, const osg::Vec3d& p) {
    const view3d::Tile t{static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y()))};
    if (p.z() <= 0.0 || solid_wall(info, t) || info.exit_tiles.contains(t)) return false;
    if (s.building.empty())
        return info.x1 <= t.x && t.x <= info.x2 && info.y1 <= t.y && t.y <= info.y2 && p.z() < info.ceiling_h;
    const double* ceiling = info.rooms.find(t);
    return ceiling && p.z() < *ceiling && within_building(world_list[static_cast<std::size_t>(s.map)], s.building, {t.x, t.y});
}

// What one settled view showed of the room: the points of its near plane that lie outside it.
struct RoomView {
    std::string name;
    int outside = 0, tried = 0;
    osg::Vec3d eye;
    std::shared_ptr<SDL_Surface> picture;
    bool holds() const { return tried > 0 && outside == 0; }
};

// The near plane of the view as the game draws it, sampled on a grid of 9 by 7 points.
RoomView look_at_the_room(const RoomSpot& s, const std::string& name) {
    RoomView v{name};
    view3d::Renderer3D& r = *view3d::engine->renderer;
    if (!r.cur || !r.cur->info) return v;
    const osg::Vec3d hpr = r.camera.hpr();
    v.eye = r.camera.pos();
    const osg::Matrixd to_clip =
        view3d::view_matrix(v.eye, hpr.x(), hpr.y(), hpr.z()) * r.eng.camera()->getProjectionMatrix();
    const osg::Matrixd to_world = osg::Matrixd::inverse(to_clip);
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 6; ++j) {
            const osg::Vec4d w = osg::Vec4d(-1.0 + i / 4.0, -1.0 + j / 3.0, -1.0, 1.0) * to_world;
            ++v.tried;
            if (!in_the_room(*r.cur->info, s, osg::Vec3d(w.x(), w.y(), w.z()) / w.w())) ++v.outside;
        }
    if (!v.holds()) v.picture = view3d::engine->grab_frame();
    return v;
}

class RoomWindow : public JourneyInWindow<320, 180> {
  protected:
};
class RoomInView : public RoomWindow, public ::testing::WithParamInterface<int> {};
class RoomByKeys : public RoomWindow {};

// The tiles are played in four hands, a case each.
constexpr int HANDS = 4;

TEST_P(RoomInView, on_every_floor_tile_of_every_building_and_room_and_each_facing_the_picture_holds_the_room_only) {
    new_game("aria");
    step("in the throne room", [this] { return said_since("Throne room", npos); }).after(1.0).press(SDLK_UNKNOWN);
    Sweep<RoomSpot, RoomView> run;
    const int hand = GetParam();
    walk_every_spot<RoomSpot, RoomView>(
        run, [hand] { return every_room_spot(hand, HANDS); },
        [](const RoomSpot& s) {
            return look_at_the_room(s, s.place + "_" + std::to_string(s.x) + "_" + std::to_string(s.y) + "_" + s.facing);
        },
        "room in view");
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(3600), 0);

    ASSERT_FALSE(run.spots.empty()) << "the world has no room";
    ASSERT_EQ(run.seen.size(), run.spots.size()) << "the sweep did not reach every spot";
    const std::vector<const RoomView*> failed =
        tally<RoomSpot, RoomView>(run, "room in view", [](const RoomSpot& s) { return s.place; });
    const fs::path dir = fs::path(test_support::binary_dir()) / "pictures";
    fs::create_directories(dir);
    for (std::size_t i = 0; i < failed.size() && i < 40; ++i)
        IMG_SavePNG(failed[i]->picture.get(), (dir / ("room_in_view_" + failed[i]->name + ".png")).c_str());
    for (const RoomView* v : failed)
        ADD_FAILURE() << v->name << ": " << v->outside << " of " << v->tried
                      << " points of the near plane lie outside the room, the eye at (" << v->eye.x() << ", "
                      << v->eye.y() << ", " << v->eye.z() << ")";
}

INSTANTIATE_TEST_SUITE_P(Hands, RoomInView, ::testing::Range(0, HANDS));

// Where a player saw the street, the palisade or the sky past a wall, as he came there by keys: in
// Odo's north west corner facing north, set down there; in the Kettle's north west corner, walked
// into it facing west and turned south west and then south with Left, where the camera settles
// from the turns rather than from being set down; beside the Kettle's bar turned north; at the
// castle hall's west end turned east along the strip by its wall; and in the mustering tent's
// corners, walked in by its door and turned to face across it, its ceiling low and the tent three
// tiles across, so that the view is cut along a wall close behind him and widened to frame him.
TEST_F(RoomByKeys, where_a_player_saw_past_a_wall_the_picture_holds_the_room_only) {
    struct ByKeys {
        RoomSpot spot;                  // where he ends and the way he faces there
        int from_x, from_y;             // where he is set down
        std::string from_facing;        // and the way he faces there
        std::vector<SDL_Keycode> keys;  // then the keys pressed, one by one
    };
    const std::vector<ByKeys> table = {
        {{"odos_north_west_facing_north", "Odo's Sundries", 2, 14, 19, "up"}, 14, 19, "up", {}},
        {{"kettle_north_west_turned_south", "the Singing Kettle", 2, 3, 22, "down"}, 5, 22, "left",
         {SDLK_UP, SDLK_UP, SDLK_LEFT, SDLK_LEFT}},
        // Walked down the Kettle's west side to the bar, the hearth behind him, and turned north.
        {{"kettle_beside_the_bar_turned_north", "the Singing Kettle", 2, 3, 20, "up"}, 3, 22, "down",
         {SDLK_UP, SDLK_UP, SDLK_LEFT, SDLK_LEFT, SDLK_LEFT, SDLK_LEFT}},
        // Walked to the castle hall's west end along its strip by the wall, and turned east along it.
        {{"castle_hall_west_end_turned_east", "", 1, 1, 1, "right"}, 3, 1, "left",
         {SDLK_UP, SDLK_UP, SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT}},
        // In by the tent's door, north into its north west corner, and turned to face across the
        // tent to its far corner, Captain Rowan between.
        {{"tent_north_west_turned_south_east", "the mustering tent", 2, 27, 24, "downright"}, 25, 23, "right",
         {SDLK_UP, SDLK_UP, SDLK_LEFT, SDLK_LEFT, SDLK_UP, SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT}},
        // In by the door, round Rowan along the south wall into the south east corner, and turned
        // to face back across the tent to the north west.
        {{"tent_south_east_turned_north_west", "the mustering tent", 2, 29, 22, "upleft"}, 25, 23, "right",
         {SDLK_UP, SDLK_UP, SDLK_RIGHT, SDLK_RIGHT, SDLK_UP, SDLK_LEFT, SDLK_LEFT, SDLK_UP, SDLK_UP, SDLK_LEFT,
          SDLK_LEFT, SDLK_LEFT}},
    };
    new_game("aria");
    step("in the throne room", [this] { return said_since("Throne room", npos); }).after(1.0).press(SDLK_UNKNOWN);
    std::vector<RoomView> seen;
    std::vector<std::string> ended;
    for (const ByKeys& b : table) {
        place("at " + b.spot.place, b.spot.map, b.from_x, b.from_y, b.from_facing);
        for (SDL_Keycode key : b.keys) keys->after(3.0).press(key);
        auto since = std::make_shared<double>(-1);
        auto settling = std::make_shared<Settling>();
        step("looking in " + b.spot.place, [&seen, &ended, b, since, settling] {
            if (*since < 0) {
                *since = game_clock::now();
                settling->reset();
            }
            if (!settling->settled() && game_clock::now() < *since + 6.0) return false;
            ended.push_back(std::to_string(player.coords[0]) + "," + std::to_string(player.coords[1]) + " " +
                            player.facing);
            seen.push_back(look_at_the_room(b.spot, b.spot.place));
            seen.back().picture = view3d::engine->grab_frame();
            return true;
        }).press(SDLK_UNKNOWN);
    }
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(60), 0);

    ASSERT_EQ(seen.size(), table.size()) << "a view was never reached";
    const fs::path dir = fs::path(test_support::binary_dir()) / "pictures";
    fs::create_directories(dir);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const RoomView& v = seen[i];
        const RoomSpot& s = table[i].spot;
        IMG_SavePNG(v.picture.get(), (dir / ("room_by_keys_" + v.name + ".png")).c_str());
        EXPECT_EQ(ended[i], std::to_string(s.x) + "," + std::to_string(s.y) + " " + s.facing) << v.name;
        EXPECT_TRUE(v.holds()) << v.name << ": " << v.outside << " of " << v.tried
                               << " points of the near plane lie outside the room, the eye at (" << v.eye.x()
                               << ", " << v.eye.y() << ", " << v.eye.z() << ")";
    }
}

}  // namespace
}  // namespace journeys
