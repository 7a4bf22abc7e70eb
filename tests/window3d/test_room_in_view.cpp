// The room in view as a player walks the demo world in the shapes of the windows the game opens at
// (960 by 540 drawn, 1472 by 900 and 1600 by 972 from the chase camera's own reckoning): on every
// floor tile of every building the world has and of every indoor map (the castle's rooms, the
// crypt, the cave, the vault), facing each of the eight ways, the chase camera settles with all of
// its picture inside the room the hero stands in: what the picture begins with, the near plane
// the view is cut at, lies on the room's own floor tiles, above the floor and below its ceiling,
// so no sky, no street and no other building or room shows past a wall the cut has taken away,
// and no iron bars stand in the picture between the camera and the hero, nor a window's sill or
// frame or a hanging across him (a cut through a sill, or one short of a sill at his back, draws it
// as a dark bar over his arms).
// Where a wall stands close behind him the camera may stand beyond it, the view cut along the
// wall's own face. Tiles and facings that do not hold are written (as drawn) to
// build/pictures/room_in_view_*.png. The tiles
// are played in four hands, each a case of its own, so they run side by side.
// Run it alone with: GRAVINDOR_TEST_ALONE=1 build/bin/test_window3d --gtest_filter='RoomInView.*'
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <map>
#include <set>

#include "base/game_clock.h"
#include "hero/hero.h"
#include "sensing/sensing.h"
#include "tests/journeys/journey_fixture.h"
#include "tests/window3d/hero_seen.h"
#include "tests/support/build_dirs.h"
#include "tests/window3d/hero_seen.h"
#include "view3d/built_map.h"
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

// Whether iron bars on the line from the hero at (hx, hy) to the eye are drawn in the view through
// `to_clip`: the camera behind them shows him from the next room, the bars across the picture.
bool behind_bars(const view3d::MapInfo& info, double hx, double hy, const osg::Vec3d& eye, const osg::Matrixd& to_clip) {
    const double len = std::hypot(eye.x() - hx, eye.y() - hy);
    for (double u = 0.5; u < len; u += 0.05) {
        const double x = hx + (eye.x() - hx) * u / len, y = hy + (eye.y() - hy) * u / len;
        const std::string* b = info.barrier.find({static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))});
        if (!b || *b != "bars") continue;
        for (double z = 0.25; z < info.ceiling_h; z += 0.25) {
            const osg::Vec4d c = osg::Vec4d(x, y, z, 1.0) * to_clip;
            if (c.w() > 0 && std::abs(c.x()) < c.w() && std::abs(c.y()) < c.w() && std::abs(c.z()) < c.w()) return true;
        }
    }
    return false;
}

// Whether what a wall holds out into the room, a window's frame or sill or a hanging, is drawn in
// the view through `to_clip` across the hero at (hx, hy): on a line from the eye to his chest,
// shoulders or arms, before him and past the near plane. A cut through a sill leaves it a dark bar
// across him.
bool hung_across_him(double hx, double hy, const osg::Vec3d& eye, const osg::Matrixd& to_clip) {
    const view3d::MapRecord& rec = *view3d::engine->renderer->cur;
    osg::Vec3d side(eye.y() - hy, hx - eye.x(), 0);
    if (side.length2() < 1e-12) return false;
    side.normalize();
    std::vector<view3d::SolidBox> near_him;
    const double lo_x = std::min(eye.x(), hx) - 0.5, hi_x = std::max(eye.x(), hx) + 0.5;
    const double lo_y = std::min(eye.y(), hy) - 0.5, hi_y = std::max(eye.y(), hy) + 0.5;
    for (const view3d::OnWall& w : rec.on_walls)
        for (const std::optional<view3d::SolidBox>& b : {std::optional<view3d::SolidBox>(w.box), w.sill})
            if (b && b->x1 >= lo_x && b->x0 <= hi_x && b->y1 >= lo_y && b->y0 <= hi_y) near_him.push_back(*b);
    if (near_him.empty()) return false;
    for (double z : {1.0, 1.2, 1.35, 1.45, 1.5, 1.6})
        for (double across : {-0.3, -0.15, 0.0, 0.15, 0.3}) {
            const osg::Vec3d to = osg::Vec3d(hx, hy, z) + side * across - eye;
            const double len = to.length();
            for (double t = 0.02; t < len - 0.2; t += 0.02) {
                const osg::Vec3d P = eye + to * (t / len);
                const osg::Vec4d c = osg::Vec4d(P, 1.0) * to_clip;
                if (c.w() <= 0 || std::abs(c.x()) >= c.w() || std::abs(c.y()) >= c.w() || std::abs(c.z()) >= c.w())
                    continue;
                for (const view3d::SolidBox& b : near_him)
                    if (b.holds(P.x(), P.y(), P.z())) return true;
            }
        }
    return false;
}

// What one settled view showed of the room: the points of its near plane that lie outside it,
// whether bars between the eye and the hero are in the picture, and whether what hangs on a wall
// is drawn across him.
struct RoomView {
    std::string name;
    int outside = 0, tried = 0;
    bool barred = false, crossed = false;
    bool from_above = false;  // looking down into a small building from over its walls
    osg::Vec3d eye;
    std::shared_ptr<SDL_Surface> picture;
    bool holds() const { return tried > 0 && (outside == 0 || from_above) && !barred && !crossed; }
    std::string why() const {
        std::string w = std::to_string(outside) + " of " + std::to_string(tried) +
                        " points of the near plane lie outside the room";
        if (barred) w += ", the eye behind the bars";
        if (crossed) w += ", a window's sill or frame or a hanging drawn across the hero";
        return w + ", the eye at (" + std::to_string(eye.x()) + ", " + std::to_string(eye.y()) + ", " +
               std::to_string(eye.z()) + ")";
    }
};

// The view from `eye` through `to_clip` (the view and the projection as the game draws it): its near
// plane sampled on a grid of 9 by 7 points, and the bars between.
RoomView room_seen(const RoomSpot& s, const std::string& name, const osg::Vec3d& eye, const osg::Matrixd& to_clip) {
    RoomView v{name};
    const view3d::MapInfo& info = *view3d::engine->renderer->cur->info;
    v.eye = eye;
    // In a building too small to show him whole from within (the tent), the camera may look down into
    // it from above, over its walls: there its picture shows the street round it past the walls' tops,
    // and its near plane stands above them.
    const double* ceiling = info.rooms.find({s.x, s.y});
    v.from_above = !s.building.empty() && ceiling && eye.z() > *ceiling && in_a_small_room(info, {s.x, s.y});
    v.barred = behind_bars(info, player.coords[0], player.coords[1], v.eye, to_clip);
    v.crossed = hung_across_him(player.coords[0], player.coords[1], v.eye, to_clip);
    const osg::Matrixd to_world = osg::Matrixd::inverse(to_clip);
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 6; ++j) {
            const osg::Vec4d w = osg::Vec4d(-1.0 + i / 4.0, -1.0 + j / 3.0, -1.0, 1.0) * to_world;
            ++v.tried;
            if (!in_the_room(info, s, osg::Vec3d(w.x(), w.y(), w.z()) / w.w())) ++v.outside;
        }
    return v;
}

// The view as the game draws it in its window.
RoomView look_at_the_room(const RoomSpot& s, const std::string& name) {
    view3d::Renderer3D& r = *view3d::engine->renderer;
    if (!r.cur || !r.cur->info) return RoomView{name};
    const osg::Vec3d hpr = r.camera.hpr();
    RoomView v = room_seen(s, name, r.camera.pos(),
                           view3d::view_matrix(r.camera.pos(), hpr.x(), hpr.y(), hpr.z()) *
                               r.eng.camera()->getProjectionMatrix());
    if (!v.holds()) v.picture = view3d::engine->grab_frame();
    return v;
}

// The view the chase camera takes for the hero where he stands in a window of `w` by `h`, as it
// takes it on coming there, from the camera's own reckoning and the projection the game would draw
// it with; the camera's state as it was put back after. Its near plane is looked at.
RoomView room_in_a_window_of(const RoomSpot& s, const std::string& name, int w, int h) {
    view3d::Renderer3D& r = *view3d::engine->renderer;
    view3d::ViewState& state = view3d::view_state(r);
    if (!r.cur || !r.cur->info || !state.hero) return RoomView{name};
    const view3d::ChaseState chase = state.chase;
    const double chase_d = r.chase_d, near_cut = r.near_cut, wide = r.wide_fovy;
    const std::optional<osg::Vec4d> near_wall = r.near_wall;
    const osg::Matrixd projection = r.eng.camera()->getProjectionMatrix();
    const double aspect = static_cast<double>(w) / h;
    const double fovy = 2.0 * std::atan(std::tan(view3d::FOV * M_PI / 360.0) / aspect) * 180.0 / M_PI;
    r.eng.camera()->setProjectionMatrix(
        osg::Matrixd::perspective(fovy, aspect, view3d::NEAR_PLANE, view3d::FAR_PLANE));
    view3d::Node eye{"eye in the window"};
    // Come there afresh, and settled as after a few seconds of frames.
    state.chase.loc = nullptr;
    for (int i = 0; i < 2; ++i) {
        r.near_cut = view3d::NEAR_PLANE;
        r.wide_fovy = 0.0;
        r.near_wall.reset();
        view3d::chase_camera(r, eye, state.hero->lx, state.hero->ly, 10.0);
    }
    const osg::Vec3d hpr = eye.hpr();
    const osg::Matrixd view = view3d::view_matrix(eye.pos(), hpr.x(), hpr.y(), hpr.z());
    const osg::Matrixd proj =
        osg::Matrixd::perspective(r.wide_fovy > 0 ? r.wide_fovy : fovy, aspect, r.near_cut, view3d::FAR_PLANE);
    const RoomView v =
        room_seen(s, name, eye.pos(), view * (r.near_wall ? view3d::cut_along(proj, view, *r.near_wall) : proj));
    state.chase = chase;
    r.chase_d = chase_d;
    r.near_cut = near_cut;
    r.wide_fovy = wide;
    r.near_wall = near_wall;
    r.eng.camera()->setProjectionMatrix(projection);
    return v;
}

// Where a player is set down, and the keys he then presses to reach a spot and face its way.
struct ByKeys {
    RoomSpot spot;                  // where he ends and the way he faces there
    int from_x, from_y;             // where he is set down
    std::string from_facing;        // and the way he faces there
    std::vector<SDL_Keycode> keys;  // then the keys pressed, one by one
};

// A journey in a window of the shape W by H, drawn small.
template <int W, int H>
class RoomWindowOf : public JourneyInWindow<W, H> {
  protected:
    // Each of `table` played by keys in one game, each view looked at once the camera has settled
    // after the last key, and written to build/pictures/room_by_keys_<place>.png; the keys come
    // `apart` seconds apart.
    void play_by_keys(const std::vector<ByKeys>& table, double apart = 3.0) {
        this->new_game("aria");
        this->step("in the throne room", [this] { return this->said_since("Throne room", Journey::npos); })
            .after(1.0)
            .press(SDLK_UNKNOWN);
        std::vector<RoomView> seen;
        std::vector<std::string> ended;
        for (const ByKeys& b : table) {
            this->place("at " + b.spot.place, b.spot.map, b.from_x, b.from_y, b.from_facing);
            for (SDL_Keycode key : b.keys) this->keys->after(apart).press(key);
            auto since = std::make_shared<double>(-1);
            auto settling = std::make_shared<Settling>();
            this->step("looking in " + b.spot.place, [&seen, &ended, b, since, settling] {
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
        this->keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
        EXPECT_EQ(this->play(60), 0);

        ASSERT_EQ(seen.size(), table.size()) << "a view was never reached";
        const fs::path dir = fs::path(test_support::binary_dir()) / "pictures";
        fs::create_directories(dir);
        for (std::size_t i = 0; i < seen.size(); ++i) {
            const RoomView& v = seen[i];
            const RoomSpot& s = table[i].spot;
            IMG_SavePNG(v.picture.get(), (dir / ("room_by_keys_" + v.name + ".png")).c_str());
            EXPECT_EQ(ended[i], std::to_string(s.x) + "," + std::to_string(s.y) + " " + s.facing) << v.name;
            EXPECT_TRUE(v.holds()) << v.name << ": " << v.why();
        }
    }
};

// The default window's shape (16:9), and the shape the game opens at on a screen of 1600 by 1000
// (0.92 of its width by 0.9 of its height).
using RoomWindow = RoomWindowOf<320, 180>;
class RoomInView : public RoomWindow, public ::testing::WithParamInterface<int> {};
class RoomByKeys : public RoomWindow {};
class RoomByKeysAsOpened : public RoomWindowOf<368, 225> {};

// The tiles are played in four hands, a case each.
constexpr int HANDS = 4;

// The shapes of the windows the game opens at: 1472 by 900 (a screen of 1600 by 1000), 1600 by 972
// (1920 by 1080), and 960 by 540, the sweep's own window's shape, drawn; the two others are taken
// from the chase camera's reckoning for a window of theirs, each where the hero stands in the
// sweep's window, with nothing drawn.
const std::array<WindowShape, 4> SHAPES{
    {{"960x540", 960, 540}, TALLER_SHAPES[0], TALLER_SHAPES[1], TALLER_SHAPES[2]}};

// What one spot showed in each shape (after a step, the drawn one's alone in each).
struct RoomViews {
    std::array<RoomView, SHAPES.size()> in;
    std::shared_ptr<SDL_Surface> picture;  // the drawn one's
    bool holds() const {
        return std::all_of(in.begin(), in.end(), [](const RoomView& v) { return v.holds(); });
    }
};

TEST_P(RoomInView, on_every_floor_tile_of_every_building_and_room_and_each_facing_the_picture_holds_the_room_only) {
    new_game("aria");
    step("in the throne room", [this] { return said_since("Throne room", npos); }).after(1.0).press(SDLK_UNKNOWN);
    Sweep<RoomSpot, RoomViews> run;
    const int hand = GetParam();
    auto spent = std::make_shared<double>(0.0);  // the seconds the shapes not drawn took
    walk_every_spot<RoomSpot, RoomViews>(
        run, [hand] { return every_room_spot(hand, HANDS); },
        [spent](const RoomSpot& s) {
            const std::string name = s.place + "_" + std::to_string(s.x) + "_" + std::to_string(s.y) + "_" + s.facing;
            RoomViews v;
            v.in[0] = look_at_the_room(s, name);
            v.picture = v.in[0].picture;
            const auto began = std::chrono::steady_clock::now();
            for (std::size_t k = 1; k < SHAPES.size(); ++k)
                v.in[k] = room_in_a_window_of(s, name, SHAPES[k].w, SHAPES[k].h);
            *spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            return v;
        },
        "room in view",
        [](const RoomSpot& s) {
            RoomViews v;
            v.in.fill(look_at_the_room(s, s.place + "_" + std::to_string(s.x) + "_" + std::to_string(s.y) + "_" +
                                              s.facing + "_after_the_step"));
            v.picture = v.in[0].picture;
            return v;
        },
        // With the party, a hand of the room's sweep takes twenty times as long: it is swept alone.
        6, false);
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(3600), 0);
    std::cout << "[room in view] the shapes not drawn took " << *spent << " s\n";

    ASSERT_FALSE(run.spots.empty()) << "the world has no room";
    ASSERT_EQ(run.seen.size(), run.spots.size()) << "the sweep did not reach every spot";
    std::map<std::pair<std::string, std::string>, std::pair<int, int>> by_place;
    std::vector<const RoomView*> failed;
    const fs::path dir = fs::path(test_support::binary_dir()) / "pictures";
    fs::create_directories(dir);
    int pictures = 0, from_above = 0;
    for (std::size_t i = 0; i < run.spots.size(); ++i)
        for (std::size_t k = 0; k < SHAPES.size(); ++k) {
            const RoomView& v = run.seen[i].in[k];
            auto& [held, tried] = by_place[{run.spots[i].place, SHAPES[k].name}];
            ++tried;
            from_above += v.from_above;
            if (v.holds()) {
                ++held;
                continue;
            }
            failed.push_back(&v);
            if (v.picture && pictures++ < 40)
                IMG_SavePNG(v.picture.get(), (dir / ("room_in_view_" + v.name + ".png")).c_str());
            ADD_FAILURE() << v.name << " in a window of " << SHAPES[k].name << ": " << v.why();
        }
    for (const auto& [place, t] : by_place)
        std::cout << "[room in view] " << place.first << " at " << place.second << ": " << t.first << " of "
                  << t.second << " tiles and facings hold\n";
    std::cout << "[room in view] looked down into a small building from over its walls: " << from_above
              << " tiles, facings and shapes\n";
    const auto place = [](const RoomSpot& s) { return s.place + " at " + SHAPES[0].name; };
    for (const RoomViews* v : tally_soon<RoomSpot, RoomViews>(run, "room in view", place)) {
        if (v->picture && pictures++ < 60)
            IMG_SavePNG(v->picture.get(), (dir / ("room_in_view_" + v->in[0].name + ".png")).c_str());
        ADD_FAILURE() << "after the step " << v->in[0].name << ": " << v->in[0].why();
    }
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
    play_by_keys(table);
}

// Where a player saw past a wall in the window the game opens at (1472 by 900 on his screen): in
// Greta's armoury's north west corner turned south, the west wall beside him; in the chapel's
// south west corner turned east, its west wall at his back; and in the crypt's hall of names turned
// west, the iron bars of the prisoner's cell behind him; and in the tent's south west corner, come
// in by its door, facing north and then turned west, where the street shows through the tent's
// doorway beside him only. In the armoury and the chapel the view cut along the wall at his back
// once ran through its windows' sills, drawn as dark bars across his arm. The keys come a second
// and a half apart.
TEST_F(RoomByKeysAsOpened, where_a_player_saw_past_a_wall_the_picture_holds_the_room_only) {
    const std::vector<ByKeys> table = {
        {{"armoury_north_west_turned_south", "Greta's armoury", 2, 22, 10, "down"}, 22, 10, "left",
         {SDLK_LEFT, SDLK_LEFT}},
        {{"chapel_south_west_turned_east", "the Chapel of the Dawn", 2, 3, 6, "right"}, 3, 6, "up",
         {SDLK_RIGHT, SDLK_RIGHT}},
        {{"hall_of_names_turned_west", "", 4, 10, 12, "left"}, 10, 12, "up", {SDLK_LEFT, SDLK_LEFT}},
        {{"tent_south_west_turned_north", "the mustering tent", 2, 27, 22, "up"}, 25, 23, "right",
         {SDLK_UP, SDLK_UP, SDLK_RIGHT, SDLK_RIGHT, SDLK_UP, SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT}},
        {{"tent_south_west_turned_west", "the mustering tent", 2, 27, 22, "left"}, 25, 23, "right",
         {SDLK_UP, SDLK_UP, SDLK_RIGHT, SDLK_RIGHT, SDLK_UP, SDLK_RIGHT, SDLK_RIGHT}},
    };
    play_by_keys(table, 1.5);
}

}  // namespace
}  // namespace journeys
