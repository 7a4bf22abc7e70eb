// Inside Emberwick's buildings in a game played by keys, with the town's people in their places.
// Seen: walked into Rowan's tent, a companion hired there, then with him into Greta's armoury and
// the Singing Kettle, out of the Kettle again, and turned about on its doorstep, each view taken 1.5, 2.5 and 3.5 seconds after the step and
// written to build/pictures/indoors_<name>_<n>.png, the hero's pixels found by drawing the same
// frame again with the figure left out. Said and drawn: at Christmas no fly-past is told and no
// snow is drawn under a roof; Glimmerdeep's still pool is told as the water it is drawn as; free
// look on a wall inside Greta's armoury and the chapel tells a wall of the room; the clay pot the
// Kettle's words put on the windowsill stands on a sill, and on no map does a hanging hang across
// a window.
// Free look over every ground the Vale is drawn with tells that ground, and the crossroads is told
// where two roads cross.
// Run it alone with: GRAVINDOR_TEST_ALONE=1 build/test_window3d --gtest_filter='Indoors.*'
#include <SDL2/SDL_image.h>

#include <osg/Depth>
#include <set>
#include <sstream>

#include "base/game_clock.h"
#include "hero/hero.h"
#include "holiday/holiday_fx.h"
#include "props/hangings.h"
#include "tests/journeys/journey_fixture.h"
#include "tests/window3d/hero_seen.h"
#include "tests/support/build_dirs.h"
#include "view3d/camera.h"
#include "view3d/look.h"
#include "view3d/map_build.h"
#include "view3d/renderer.h"
#include "world/world_objects.h"

namespace journeys {
namespace {

// A building's door as the map holds it: the tile before it, the tile past it, and the way in.
struct Doorway {
    int out_x = 0, out_y = 0, in_x = 0, in_y = 0;
    std::string facing, back;
};

// The hole in the outline of the wall called `name` on Emberwick, read from the world data.
std::optional<Doorway> doorway_of(const std::string& name) {
    const Json& loc = *world_list[2].info;
    for (const Json& wall : loc.at("walls")) {
        if (wall.at(0) != name) continue;
        const Json& rect = wall.at(1);
        const int x1 = rect[0], x2 = rect[1], y1 = rect[2], y2 = rect[3];
        for (const Json& hole : loc.at("wall_holes")) {
            const int x = hole[0], y = hole[1];
            if (x < x1 || x > x2 || y < y1 || y > y2) continue;
            if (y == y1) return Doorway{x, y - 1, x, y + 1, "up", "down"};
            if (y == y2) return Doorway{x, y + 1, x, y - 1, "down", "up"};
            if (x == x1) return Doorway{x - 1, y, x + 1, y, "right", "left"};
            if (x == x2) return Doorway{x + 1, y, x - 1, y, "left", "right"};
        }
    }
    return std::nullopt;
}

// What one picture showed of the hero.
struct HeroSeen {
    std::string name;
    double share = 0;  // of the picture, the pixels that are the hero's
    double whole = 0;  // the share the hero would fill were nothing in front of him
    bool cut = false;  // the hero's outline runs into the picture's side or top edge
    bool knees = false;  // his legs above the knee are in the picture, not below its lower edge
};

// The view as the shared look at the hero takes it, written to build/pictures/indoors_<name>.png.
HeroSeen hero_in_the_picture(const std::string& name) {
    const HeroView v = look_at_the_hero(name);
    const fs::path dir = fs::path(test_support::binary_dir()) / "pictures";
    fs::create_directories(dir);
    IMG_SavePNG(v.picture.get(), (dir / ("indoors_" + name + ".png")).c_str());
    HeroSeen seen{name};
    if (!v.shown) return seen;
    seen.share = v.share;
    seen.whole = v.whole;
    seen.cut = v.cut;
    seen.knees = v.knees;
    return seen;
}

class Indoors : public Journey {
  protected:
    // The doors are read once the game has loaded its world.
    const Doorway& door(const std::string& building) {
        auto found = doors_.find(building);
        if (found == doors_.end()) {
            const std::optional<Doorway> d = doorway_of(building);
            if (!d) throw std::runtime_error(building + " has no door in its outline");
            found = doors_.emplace(building, *d).first;
        }
        return found->second;
    }
    void TearDown() override {
        Journey::TearDown();
        game_clock::set_local_date(std::nullopt);
    }
    // Set down before the door of `building` (inside it when `leaving`) facing through it, then
    // walked through by the Up key until the hero stands on the tile past it; looked at three times.
    void walk_and_look(const std::string& name, const std::string& building, bool leaving) {
        walk_through(name, building, leaving);
        look_thrice(name);
    }
    // `watch`, when given, is asked on every frame of the walk.
    // `ready`, when given, holds the walk back until it is true.
    void walk_through(const std::string& name, const std::string& building, bool leaving,
                      std::function<void()> watch = nullptr, std::function<bool()> ready = nullptr) {
        step("before " + name, [this, building, leaving, ready] {
            if (ready && !ready()) return false;
            const Doorway& d = door(building);
            player.map = 2;
            player.location = &world_list[2];
            player.coords = leaving ? std::array<int, 2>{d.in_x, d.in_y} : std::array<int, 2>{d.out_x, d.out_y};
            player.facing = leaving ? d.back : d.facing;
            return_to_main();
            set_down_ = game_clock::now();
            return true;
        }).press(SDLK_UNKNOWN);
        step("at the door " + name, [this, watch] {
            if (watch) watch();
            return game_clock::now() > set_down_ + 1.0;
        }).down(SDLK_UP);
        step("walking " + name, [this, building, leaving, watch] {
            if (watch) watch();
            const Doorway& d = door(building);
            const int x = leaving ? d.out_x : d.in_x, y = leaving ? d.out_y : d.in_y;
            return player.coords[0] == x && player.coords[1] == y;
        }).up(SDLK_UP);
    }
    // Set down before the door of `building` facing it, then walked in by the Up key until the
    // hero is a step past the doorway, wherever the room's people let him go.
    void walk_in(const std::string& building) {
        step("before the door of " + building, [this, building] {
            if (window::menu_mode_depth > 0) return false;
            const Doorway& d = door(building);
            player.map = 2;
            player.location = &world_list[2];
            player.coords = {d.out_x, d.out_y};
            player.facing = d.facing;
            return_to_main();
            return true;
        }).after(1.0).down(SDLK_UP);
        step("walking into " + building, [this, building] {
            const Doorway& d = door(building);
            const int in = (d.in_x - d.out_x) * (player.coords[0] - d.out_x) + (d.in_y - d.out_y) * (player.coords[1] - d.out_y);
            return in >= 3;
        }).up(SDLK_UP).after(1.0);
    }
    // Turned left by its key, then, once the view has had 2.5 s to settle, `look` asked once.
    void settled_after_left(const std::string& name, std::function<void()> look) {
        keys->after(0.3).press(SDLK_LEFT);
        step("settled " + name, [look, since = std::make_shared<double>(0)] {
            if (window::menu_mode_depth > 0) return false;
            if (*since == 0) *since = game_clock::now();
            if (game_clock::now() < *since + 2.5) return false;
            look();
            return true;
        }).press(SDLK_UNKNOWN);
    }
    // Set down on the Kettle's doorstep facing `facing`.
    void on_the_doorstep(const std::string& facing) {
        step("on the kettle's doorstep facing " + facing, [this, facing] {
            const Doorway& d = door("the Singing Kettle");
            player.map = 2;
            player.location = &world_list[2];
            player.coords = {d.out_x, d.out_y};
            player.facing = facing;
            return_to_main();
            return true;
        }).press(SDLK_UNKNOWN);
        look_thrice("kettle_doorstep_" + facing);
    }
    void look_thrice(const std::string& name) {
        step("arrived " + name, [this] {
            arrived_ = game_clock::now();
            return true;
        }).press(SDLK_UNKNOWN);
        int n = 0;
        for (double t : {1.5, 2.5, 3.5}) {
            const std::string shot = name + "_" + std::to_string(++n);
            step("looking at " + shot, [this, t, shot] {
                // A menu the step opened (a shopkeeper's greeting) is closed first; the view is
                // looked at with the menu gone.
                if (window::menu_mode_depth > 0) return false;
                if (game_clock::now() < arrived_ + t) return false;
                seen.push_back(hero_in_the_picture(shot));
                return true;
            }).press(SDLK_UNKNOWN);
        }
    }
    std::map<std::string, Doorway> doors_;
    double arrived_ = 0;
    double set_down_ = 0;
    std::vector<HeroSeen> seen;
};

TEST_F(Indoors, through_the_doors_of_emberwick_the_hero_stays_in_view_among_the_towns_people) {
    new_game("aria");
    step("in the throne room", [this] { return said_since("Throne room", npos); }).after(1.0).press(SDLK_UNKNOWN);
    walk_and_look("into_the_tent", "the mustering tent", false);
    // Rowan, straight ahead, is asked for a companion, who walks behind the hero from then on.
    step("asking Rowan for company", [] {
        bag.gold = std::max(bag.gold, 100);
        return true;
    }).after(0.3).press(SDLK_RETURN);
    press_after("recruiting", "Recruit a party member (1 of 5)");
    press_after("choosing the first candidate", "Who would you like to recruit?");
    press_after("hiring", "Yes (1 of 2)");
    press_after("leaving Rowan", "Recruit a party member (1 of 5)", SDLK_ESCAPE);
    step("the menu closed", [] { return window::menu_mode_depth == 0 && player.party.size() == 1; })
        .press(SDLK_UNKNOWN);
    look_thrice("in_the_tent_hired");
    walk_and_look("into_gretas_shop", "Greta's armoury", false);
    walk_and_look("into_the_kettle", "the Singing Kettle", false);
    walk_and_look("out_of_the_kettle", "the Singing Kettle", true);
    on_the_doorstep("left");
    on_the_doorstep("right");
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(120), 0);
    EXPECT_EQ(seen.size(), 21u) << "a view was never reached";
    for (const HeroSeen& s : seen) {
        SCOPED_TRACE(s.name);
        EXPECT_GT(s.share, 0.008) << "the hero is hidden or out of the picture";
        EXPECT_GE(s.share, 0.9 * s.whole) << "of the hero's outline, " << s.share / std::max(s.whole, 1e-9)
                                           << " is seen: a wall or a person stands in front of him";
        EXPECT_LT(s.whole, 0.35) << "the hero fills the picture";
        EXPECT_FALSE(s.cut) << "the frame cuts the hero";
        EXPECT_TRUE(s.knees) << "the hero is seen from the waist up, his legs below the frame";
    }
}

// Whether a line beginning with `head` is among `lines` from `from` on.
bool heard_from(const std::vector<std::string>& lines, std::size_t from, const std::string& head) {
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i].rfind(head, 0) == 0) return true;
    return false;
}

TEST_F(Indoors, at_christmas_no_fly_past_is_told_and_no_snow_falls_under_a_roof) {
    game_clock::set_local_date(game_clock::LocalDate{2026, 12, 25});
    new_game("aria");
    step("in the throne room", [this] { return said_since("Throne room", npos); }).after(1.0).press(SDLK_UNKNOWN);
    // The fly-past is due twelve to twenty-four seconds after the town is entered: the hero spends
    // thirty in the tent, then steps out under the sky.
    walk_through("into_the_tent", "the mustering tent", false);
    step("a while in the tent", [this] {
        arrived_ = game_clock::now();
        return true;
    }).press(SDLK_UNKNOWN);
    walk_through("out_of_the_tent", "the mustering tent", true, nullptr,
                 [this] { return game_clock::now() > arrived_ + 30.0; });
    step("under the sky", [this] {
        return heard_from(lines, marks.back().line, "Sleigh bells!") || game_clock::now() > arrived_ + 45.0;
    }).press(SDLK_UNKNOWN);

    // Through the doors of Greta's armoury and the Kettle the snow is watched on every frame.
    int snow_out = 0;
    std::set<std::string> snow_in;
    view3d::Tile last{-1, -1};
    const auto watch = [&snow_out, &snow_in, &last] {
        view3d::Renderer3D& r = *view3d::engine->renderer;
        const auto* fx = dynamic_cast<const holiday_fx::FX*>(r.fx.get());
        if (!fx || !r.cur || !r.cur->info) return;
        const bool falling = !fx->snow.is_empty() && !fx->snow.is_hidden();
        const view3d::MapInfo& info = *r.cur->info;
        const view3d::Tile here{player.coords[0], player.coords[1]};
        // The snow is shown or hidden as a frame is drawn: a tile just stepped onto is judged from
        // the next frame on.
        const bool new_tile = here != last;
        last = here;
        if (new_tile) return;
        const bool at_a_door = info.holes.contains(here);
        if (info.indoor || info.rooms.contains(here) || at_a_door) {
            if (falling) snow_in.insert(std::to_string(here.x) + "," + std::to_string(here.y));
        } else if (falling) {
            ++snow_out;
        }
    };
    walk_through("into_gretas_shop", "Greta's armoury", false, watch);
    walk_through("into_the_kettle", "the Singing Kettle", false, watch);
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(120), 0);
    const auto [tent_from, tent_to] = range_of("a while in the tent");
    ASSERT_NE(tent_from, npos) << "the hero never reached the tent";
    for (std::size_t i = tent_from; i < tent_to && i < lines.size(); ++i)
        EXPECT_NE(lines[i].rfind("Sleigh bells!", 0), 0u) << "told under the tent's roof: " << lines[i];
    const auto [out_from, out_to] = range_of("before out_of_the_tent");
    EXPECT_TRUE(out_from != npos && heard_from(lines, out_from, "Sleigh bells!"))
        << "no fly-past was told once out of the tent";
    EXPECT_GT(snow_out, 0) << "no snow fell on the street either";
    EXPECT_TRUE(snow_in.empty()) << "snow drawn with the hero at " << testing::PrintToString(snow_in);
}

TEST_F(Indoors, glimmerdeeps_still_pool_is_told_as_water_in_free_look_and_looking_down) {
    new_game("aria");
    step("in the throne room", [this] { return said_since("Throne room", npos); }).after(1.0).press(SDLK_UNKNOWN);
    place("beside the still pool", 5, 15, 3, "right");
    // Free look tilted down onto the pool four paces ahead.
    keys->after(1.5).press(SDLK_v).after(0.3).hold(SDLK_PAGEDOWN, 0.35);
    step("free look on the pool", [this] {
        return heard_from(lines, marks.back().line, "Water, ") || heard_from(lines, marks.back().line, "Ground, ");
    }).after(0.3).press(SDLK_ESCAPE);
    keys->after(1.0).hold(SDLK_PAGEDOWN, 0.8);
    step("looking down", [this] { return heard_from(lines, marks.back().line, "You look down."); })
        .after(0.5)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(60), 0);
    const auto [from, to] = range_of("beside the still pool");
    ASSERT_NE(from, npos) << "the hero never reached the pool";
    std::string looked, down;
    for (std::size_t i = from; i < lines.size(); ++i) {
        // The first thing on the floor under the crosshair once it is tilted down.
        if (looked.empty() && (lines[i].rfind("Water, ", 0) == 0 || lines[i].rfind("Ground, ", 0) == 0))
            looked = lines[i];
        if (down.empty() && lines[i].rfind("You look down.", 0) == 0) down = lines[i];
    }
    EXPECT_EQ(looked, "Water, the still pool, 4 paces, straight ahead.") << text_of(from, lines.size());
    EXPECT_NE(down.find("ahead it turns to water"), std::string::npos) << down;
}


TEST_F(Indoors, free_look_on_a_wall_inside_a_building_tells_a_wall_of_the_room) {
    new_game("aria");
    step("in the throne room", [this] { return said_since("Throne room", npos); }).after(1.0).press(SDLK_UNKNOWN);
    // The middle of each building's floor, facing each way in turn: free look begins where the
    // hero faces and tells what it meets.
    std::vector<std::string> looks;
    for (const std::string building : {"Greta's armoury", "the Chapel of the Dawn"})
        for (const std::string facing : {"left", "right", "up", "down"}) {
            const std::string look = building + " facing " + facing;
            looks.push_back(look);
            step(look, [building, facing] {
                // The building's outline as the world data holds it, read once the game has loaded.
                for (const Json& wall : world_list[2].info->at("walls")) {
                    if (wall.at(0) != building) continue;
                    const Json& rect = wall.at(1);
                    player.map = 2;
                    player.location = &world_list[2];
                    player.coords = {(rect[0].get<int>() + rect[1].get<int>()) / 2,
                                     (rect[2].get<int>() + rect[3].get<int>()) / 2};
                    player.facing = facing;
                    return_to_main();
                    return true;
                }
                throw std::runtime_error(building + " is not on Emberwick's map");
            }).press(SDLK_UNKNOWN);
            keys->after(1.5).press(SDLK_v);
            step("free look in " + look, [this] {
                for (std::size_t i = marks.back().line; i < lines.size(); ++i)
                    if (lines[i].find(" pace") != npos || lines[i].find("right here") != npos) return true;
                return false;
            }).after(0.3).press(SDLK_ESCAPE);
        }
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(120), 0);
    ASSERT_EQ(looks.size(), 8u);
    int walls = 0;
    for (const std::string& look : looks) {
        // The line free look tells is said in the step that set the hero down and pressed V.
        const auto [from, to] = range_of(look);
        ASSERT_NE(from, npos) << look << " was never looked at";
        for (std::size_t i = from; i < to && i < lines.size(); ++i) {
            if (lines[i].find(" pace") == npos) continue;
            EXPECT_EQ(lines[i].find("house"), npos) << look << ": " << lines[i];
            walls += lines[i].rfind("The wall, ", 0) == 0;
        }
    }
    EXPECT_GE(walls, 3) << "the walls of the rooms were hardly ever met; the game said:\n"
                        << text_of(range_of(looks.front()).first, lines.size());
}
}  // namespace
}  // namespace journeys

namespace journeys {
namespace {

// The picture the player sees now, written to build/pictures/<name>.png.
void picture(const std::string& name) {
    std::cout << name << ": the hero at " << player.coords[0] << ", " << player.coords[1] << " facing " << player.facing
              << "\n";
    const fs::path dir = fs::path(test_support::binary_dir()) / "pictures";
    fs::create_directories(dir);
    IMG_SavePNG(view3d::engine->grab_frame().get(), (dir / (name + ".png")).c_str());
}

// The map the 3D view shows now, once it is the hero's.
const view3d::MapRecord* shown_map() {
    const view3d::Renderer3D& r = *view3d::engine->renderer;
    if (!r.cur || !r.cur->info || !player.location) return nullptr;
    return r.cur->info->loc == player.location->info.get() ? r.cur : nullptr;
}

bool overlap(const view3d::SolidBox& a, const view3d::SolidBox& b) {
    constexpr double eps = 1e-3;
    return std::min(a.x1, b.x1) - std::max(a.x0, b.x0) > eps && std::min(a.y1, b.y1) - std::max(a.y0, b.y0) > eps &&
           std::min(a.z1, b.z1) - std::max(a.z0, b.z0) > eps;
}

std::string box_text(const view3d::SolidBox& b) {
    std::ostringstream o;
    o << "x " << b.x0 << ".." << b.x1 << ", y " << b.y0 << ".." << b.y1 << ", z " << b.z0 << ".." << b.z1;
    return o.str();
}

TEST_F(Indoors, a_pot_said_to_be_on_the_windowsill_stands_on_its_sill_and_no_hanging_hangs_across_a_window) {
    new_game("aria");
    step("in the throne room", [this] { return said_since("Throne room", npos); }).after(1.0).press(SDLK_UNKNOWN);
    // Into the Kettle by its door, then turned left twice toward the corner where the pot is; a
    // picture after each turn.
    std::optional<osg::Vec3d> pot;
    std::vector<view3d::SolidBox> sills;
    walk_in("the Singing Kettle");
    for (const char* shot : {"indoors_kettle_pot_1", "indoors_kettle_pot_2"})
        settled_after_left(shot, [&, shot] {
            picture(shot);
            for (const auto& [key, rec] : view3d::engine->renderer->items)
                if (rec.item && rec.item->name == "a clay pot on the windowsill" && !rec.node.is_empty())
                    pot = rec.node.pos();
            if (const view3d::MapRecord* m = shown_map()) {
                sills.clear();
                for (const view3d::OnWall& w : m->on_walls)
                    if (w.sill) sills.push_back(*w.sill);
            }
        });
    // And through free look's eyes, the hero's body out of the way.
    keys->after(0.3).press(SDLK_v);
    step("free look at the pot", [since = std::make_shared<double>(0)] {
        if (*since == 0) *since = game_clock::now();
        if (game_clock::now() < *since + 1.5) return false;
        picture("indoors_kettle_pot_free_look");
        return true;
    }).press(SDLK_ESCAPE);
    // Into Greta's armoury, turned left twice toward the mirror on the east wall.
    walk_in("Greta's armoury");
    for (const char* shot : {"indoors_gretas_mirror_1", "indoors_gretas_mirror_2"})
        settled_after_left(shot, [shot] { picture(shot); });
    // Every map of the world shown in turn, its hangings and windows as the view drew them.
    std::map<std::string, std::vector<view3d::OnWall>> drawn;
    std::map<std::string, int> hangings_in_data;
    std::size_t map_index = 0;
    step("every map shown", [&] {
        if (window::menu_mode_depth > 0) return false;
        if (map_index > 0 && shown_map()) {
            const gravindor::grid_map& m = world_list[map_index - 1];
            drawn[m.name()] = shown_map()->on_walls;
            int n = 0;
            for (const Json* d : hangings::data_of(*m.info)) n += hangings::kind_of(*d) != "window";
            hangings_in_data[m.name()] = n;
        } else if (map_index > 0) {
            return false;
        }
        if (map_index == world_list.size()) return true;
        gravindor::grid_map& m = world_list[map_index++];
        const Json& rect = m.info->at("coords");
        player.map = int(map_index - 1);
        player.location = &m;
        player.coords = {(rect[0].get<int>() + rect[1].get<int>()) / 2, (rect[2].get<int>() + rect[3].get<int>()) / 2};
        return_to_main();
        return false;
    }).press(SDLK_UNKNOWN);
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(180), 0);
    ASSERT_TRUE(pot) << "the pot was not drawn";
    bool on_a_sill = false;
    for (const view3d::SolidBox& s : sills)
        on_a_sill = on_a_sill || (s.x0 <= pot->x() && pot->x() <= s.x1 && s.y0 <= pot->y() && pot->y() <= s.y1 &&
                                  std::abs(pot->z() - s.z1) < 1e-6);
    EXPECT_TRUE(on_a_sill) << "the pot stands at " << pot->x() << ", " << pot->y() << ", height " << pot->z()
                           << "; the Kettle has " << sills.size() << " sills";

    EXPECT_EQ(drawn.size(), world_list.size()) << "not every map was shown";
    int hangings = 0, windows = 0;
    for (const auto& [name, on_walls] : drawn) {
        SCOPED_TRACE(name);
        int hung = 0;
        for (const view3d::OnWall& a : on_walls) {
            if (a.kind == "window") {
                ++windows;
                continue;
            }
            ++hangings, ++hung;
            for (const view3d::OnWall& b : on_walls)
                if (b.kind == "window") {
                    EXPECT_FALSE(overlap(a.box, b.box))
                        << "a " << a.kind << " at " << box_text(a.box) << " across a window at " << box_text(b.box);
                }
        }
        EXPECT_EQ(hung, hangings_in_data[name]) << "hangings drawn against the map's own";
    }
    int in_data = 0;
    for (const auto& [name, n] : hangings_in_data) in_data += n;
    std::cout << "hangings " << hangings << ", windows " << windows << ", over " << drawn.size() << " maps, "
              << in_data << " hangings in the maps' data\n";
    EXPECT_GT(hangings, 0);
    EXPECT_GT(windows, 0);
}

// The ground a tile of the shown map is drawn with, by its words: water where the map draws water.
std::optional<std::string> drawn_ground(const view3d::MapInfo& info, view3d::Tile t) {
    if (info.x1 > t.x || t.x > info.x2 || info.y1 > t.y || t.y > info.y2) return std::nullopt;
    if (info.bays.contains(t)) return look::GROUND.at("water");
    const std::optional<std::string>* terrain = info.terrain.find(t);
    if (!terrain || !*terrain || info.solid.contains(t)) return std::nullopt;
    auto words = look::GROUND.find(view3d::ground_texture_name(info, **terrain));
    return words == look::GROUND.end() ? std::nullopt : std::optional<std::string>(words->second);
}

struct Facing {
    const char* name;
    int dx, dy;
};
constexpr std::array<Facing, 4> kFacings{{{"up", 0, 1}, {"down", 0, -1}, {"right", 1, 0}, {"left", -1, 0}}};

TEST_F(Indoors, free_look_over_the_vale_tells_the_ground_drawn_and_the_crossroads_is_where_two_roads_cross) {
    new_game("aria");
    step("in the throne room", [this] {
        if (!said_since("Throne room", npos)) return false;
        player.repelling = 1000000;  // the walk is about the ground, not a fight
        return true;
    }).after(1.0).press(SDLK_UNKNOWN);
    place("in the Vale", 3, 30, 50, "down");
    // For each ground the Vale is drawn with, the hero stands facing the longest run of it.
    struct Look {
        std::string ground;
        int x, y;
        Facing f;
    };
    std::vector<Look> looks;
    step("the Vale's grounds", [&] {
        const view3d::MapRecord* m = shown_map();
        if (!m) return false;
        const view3d::MapInfo& info = *m->info;
        std::map<std::string, std::pair<int, Look>> best;
        for (const auto& [t, terrain] : info.terrain) {
            const std::optional<std::string> g = drawn_ground(info, t);
            if (!g) continue;
            for (const Facing& f : kFacings) {
                const view3d::Tile h{t.x - 3 * f.dx, t.y - 3 * f.dy};
                if (!drawn_ground(info, h) || info.bays.contains(h) || info.walls.contains(h)) continue;
                bool taken = false;
                for (gravindor::item* it : gravindor::item_list)
                    taken = taken || (it->location == &world_list[3] && it->coords() == std::array<int, 2>{h.x, h.y});
                if (taken) continue;
                int run = 0;
                for (int k = 1; k <= 8 && drawn_ground(info, {h.x + k * f.dx, h.y + k * f.dy}) == g; ++k) ++run;
                auto [at, fresh] = best.try_emplace(*g, run, Look{*g, h.x, h.y, f});
                if (!fresh && run > at->second.first) at->second = {run, Look{*g, h.x, h.y, f}};
            }
        }
        for (const auto& [g, scored] : best) looks.push_back(scored.second);
        return true;
    }).press(SDLK_UNKNOWN);
    constexpr std::size_t kMostGrounds = 10;
    std::vector<std::size_t> look_from(kMostGrounds, npos);
    std::vector<std::array<int, 2>> looked_from(kMostGrounds);
    for (std::size_t i = 0; i < kMostGrounds; ++i) {
        // Set down a tile short of the place and stepped onto it by the Up key, so the ground
        // underfoot is the one walked onto.
        step("before ground " + std::to_string(i), [&, i] {
            if (i >= looks.size()) return true;
            player.map = 3;
            player.location = &world_list[3];
            player.coords = {looks[i].x - looks[i].f.dx, looks[i].y - looks[i].f.dy};
            player.facing = looks[i].f.name;
            return_to_main();
            return true;
        }).after(1.0).hold(SDLK_UP, 0.15);
        step("ground " + std::to_string(i), [&, i, since = std::make_shared<double>(0)] {
            if (*since == 0) *since = game_clock::now();
            if (game_clock::now() < *since + 2.0) return false;
            look_from[i] = lines.size();
            looked_from[i] = player.coords;
            return true;
        }).press(SDLK_v).after(0.3).hold(SDLK_PAGEDOWN, 0.35);
        step("free look on ground " + std::to_string(i), [&, i] {
            if (i >= looks.size()) return true;
            if (!heard_from(lines, look_from[i], "Ground, ") && !heard_from(lines, look_from[i], "Water, ")) return false;
            if (looks[i].ground == look::GROUND.at("forest")) picture("vale_thornwood_ground");
            return true;
        }).after(0.3).press(SDLK_ESCAPE);
    }
    // South along the King's road by keys to the crossroads, then turned right twice to look west.
    std::size_t walk_from = npos;
    step("north of the crossroads", [&] {
        player.map = 3;
        player.location = &world_list[3];
        player.coords = {30, 34};
        player.facing = "down";
        return_to_main();
        walk_from = lines.size();
        return true;
    }).after(1.0).down(SDLK_UP);
    std::optional<view3d::Tile> crossroads_at;
    step("at the crossroads", [&] {
        if (!heard_from(lines, walk_from, "You reach the crossroads in the heart of the Thornwood.")) return false;
        crossroads_at = view3d::Tile{player.coords[0], player.coords[1]};
        return true;
    }).up(SDLK_UP).after(0.5).press(SDLK_RIGHT).after(0.5).press(SDLK_RIGHT);
    step("the crossroads seen", [since = std::make_shared<double>(0)] {
        if (*since == 0) *since = game_clock::now();
        if (game_clock::now() < *since + 2.5) return false;
        picture("vale_crossroads");
        return true;
    }).after(0.3).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(240), 0);
    const view3d::MapInfo* info = nullptr;
    for (const auto& [key, rec] : view3d::engine->renderer->maps)
        if (rec && rec->info && rec->info->loc == world_list[3].info.get()) info = rec->info.get();
    ASSERT_TRUE(info) << "the Vale was never drawn";
    ASSERT_GE(looks.size(), 3u) << "the Vale has hardly a ground";
    ASSERT_LE(looks.size(), kMostGrounds);
    std::set<std::string> told;
    for (std::size_t i = 0; i < looks.size(); ++i) {
        const Look& l = looks[i];
        SCOPED_TRACE(l.ground + " from " + std::to_string(l.x) + ", " + std::to_string(l.y) + " facing " + l.f.name);
        ASSERT_NE(look_from[i], npos);
        ASSERT_EQ(looked_from[i], (std::array<int, 2>{l.x, l.y})) << "the hero did not step onto the place";
        std::string line;
        for (std::size_t k = look_from[i]; k < lines.size() && line.empty(); ++k)
            if (lines[k].rfind("Ground, ", 0) == 0) line = lines[k];
        if (line.empty()) continue;  // free look met water by its own name, or a wall
        // "Ground, <words>, N paces, straight ahead.": the tile N paces ahead is the one told.
        const auto paces = line.find(" pace");
        const auto comma = line.rfind(", ", paces);
        ASSERT_TRUE(paces != npos && comma != npos && line.find("straight ahead") != npos) << line;
        const int n = std::stoi(line.substr(comma + 2, paces - comma - 2));
        const std::optional<std::string> g = drawn_ground(*info, {l.x + n * l.f.dx, l.y + n * l.f.dy});
        ASSERT_TRUE(g) << line;
        EXPECT_EQ(line, "Ground, " + *g + line.substr(comma)) << "said against drawn";
        told.insert(*g);
    }
    std::cout << "grounds drawn in the Vale: " << looks.size() << ", told by free look as drawn: " << told.size() << "\n";
    EXPECT_TRUE(told.contains(look::GROUND.at("forest"))) << "the Thornwood's floor was never told";
    EXPECT_GE(told.size() + 1, looks.size()) << "too few grounds were looked at";

    // Where the crossroads is told, a road runs through it both ways: four tiles on each side
    // along one way, four tiles along the other on one side at least.
    ASSERT_TRUE(crossroads_at) << "the crossroads was never told";
    const view3d::Tile c = *crossroads_at;
    const std::string road = *drawn_ground(*info, c);
    int ways = 0;
    for (const Facing& f : kFacings) {
        bool runs = true;
        for (int k = 1; k <= 4; ++k) runs = runs && drawn_ground(*info, {c.x + k * f.dx, c.y + k * f.dy}) == road;
        ways += runs;
    }
    EXPECT_GE(ways, 3) << "at " << c.x << ", " << c.y << " only " << ways << " ways of " << road;
}

}  // namespace
}  // namespace journeys
