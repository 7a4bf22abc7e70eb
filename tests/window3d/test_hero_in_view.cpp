// The hero in view as a player walks the demo world in the default window's shape (16:9), with the
// world's people in their places: on every floor and doorway tile of every building the world has,
// facing each of the eight ways, the chase camera settles with the hero whole from his head to his
// knees, nothing in front of him, and looks within 45 degrees of the way he faces; and the same by
// keys at the places players met it: a doorway, the tent turned each way, through a door, facing
// north-east in a shop, just after a turn, outside the tent facing the oak, beside the Kettle's
// drums facing west. His knees are where the figure's shins begin, as it is drawn and posed, and
// stand clear of the picture's lower edge. What the view tells of the ground ahead is where the
// hero faces. The views by keys, and the sweep's views that do not
// hold, are written to build/pictures/hero_in_view_*.png.
// Run it alone with: GRAVINDOR_TEST_ALONE=1 build/bin/test_window3d --gtest_filter='HeroInView.*:Hands/HeroIn*'
#include <SDL2/SDL_image.h>

#include <osg/ComputeBoundsVisitor>
#include <osg/Depth>
#include <iostream>
#include <map>
#include <set>

#include "base/game_clock.h"
#include "base/pickle.h"
#include "hero/hero.h"
#include "sensing/sensing.h"
#include "tests/journeys/journey_fixture.h"
#include "tests/window3d/hero_seen.h"
#include "tests/support/build_dirs.h"
#include "view3d/camera.h"
#include "view3d/node.h"
#include "view3d/renderer.h"
#include "view3d/wall_styles.h"
#include "world/world_objects.h"

namespace journeys {
namespace {

void save(const HeroView& v) {
    if (!v.picture) return;
    const fs::path dir = fs::path(test_support::binary_dir()) / "pictures";
    fs::create_directories(dir);
    IMG_SavePNG(v.picture.get(), (dir / ("hero_in_view_" + v.name + ".png")).c_str());
}

class HeroInView : public JourneyInWindow<320, 180> {
  protected:
    void to_the_town() {
        new_game("aria");
        step("in the throne room", [this] { return said_since("Throne room", npos); }).after(1.0).press(SDLK_UNKNOWN);
    }
    // The view looked at once the camera has settled after the step before, and at least
    // `at_least` seconds on.
    void look(const std::string& name, double at_least = 0.0) {
        auto since = std::make_shared<double>(-1);
        auto settling = std::make_shared<Settling>();
        step("looking at " + name, [this, name, since, settling, at_least] {
            if (window::menu_mode_depth > 0) return false;
            if (*since < 0) {
                *since = game_clock::now();
                settling->reset();
            }
            const bool settled = settling->settled();
            if (game_clock::now() < *since + at_least) return false;
            if (!settled && game_clock::now() < *since + at_least + 6.0) return false;
            views.push_back(look_at_the_hero(name));
            return true;
        }).press(SDLK_UNKNOWN);
    }
    // The view looked at `after` seconds after the step before, settled or not.
    void look_after(const std::string& name, double after) {
        auto since = std::make_shared<double>(-1);
        step("looking at " + name, [this, name, since, after] {
            if (*since < 0) *since = game_clock::now();
            if (game_clock::now() < *since + after) return false;
            views.push_back(look_at_the_hero(name));
            return true;
        }).press(SDLK_UNKNOWN);
    }
    std::vector<HeroView> views;
};

// A tile of a building and a way to face on it.
struct Spot {
    std::string building;
    int map = 0, x = 0, y = 0;
    std::string facing;
};

// Every floor and doorway tile of every building on every map (an outline with a doorway whose
// style draws a roof over it: a house, a tent), from the maps' own outlines and doorways, where the
// hero can stand, dealt into `hands` hands of which `hand`'s are taken; for each of the eight
// facings, in an order in which each spot lies more than three tiles from the one before, so the
// camera takes its place afresh.
std::vector<Spot> building_spots(int hand, int hands) {
    std::vector<Spot> tiles;
    for (std::size_t m = 0; m < world_list.size(); ++m) {
        grid_map& loc = world_list[m];
        player.map = static_cast<int>(m);
        player.location = &loc;
        std::set<std::pair<std::string, std::pair<int, int>>> have;
        const auto add = [&](const std::string& building, int x, int y) {
            if (!have.insert({building, {x, y}}).second) return;
            if (!player._tile_open(x, y)) return;
            tiles.push_back({building, static_cast<int>(m), x, y, ""});
        };
        const Json* walls = loc.find("walls");
        for (const Doorway& door : doorways(loc)) {
            if (!walls) break;
            for (const Json& wall : *walls) {
                if (wall.at(0) != door.building) continue;
                const structures::Style& style = view3d::wall_style(structures::wall_key(wall));
                if (style.top != "roof" && !style.roof) continue;
                const Json& rect = wall.at(1);
                const int x1 = rect[0], x2 = rect[1], y1 = rect[2], y2 = rect[3];
                for (int x = x1; x <= x2; ++x)
                    for (int y = y1; y <= y2; ++y)
                        if (within_building(loc, door.building, {x, y})) add(door.building, x, y);
            }
        }
        // The doorways of those buildings.
        for (const Doorway& door : doorways(loc))
            for (const Spot& t : std::vector<Spot>(tiles))
                if (t.map == static_cast<int>(m) && t.building == door.building) {
                    add(door.building, door.at[0], door.at[1]);
                    break;
                }
    }
    std::vector<Spot> dealt;
    for (std::size_t i = 0; i < tiles.size(); ++i)
        if (static_cast<int>(i % static_cast<std::size_t>(hands)) == hand) dealt.push_back(tiles[i]);
    std::vector<Spot> out;
    for (const std::string& facing : FACINGS) {
        std::vector<Spot> left = dealt;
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

// The same, and where the view does not hold, the picture drawn to show why.
HeroView judge_with_its_picture(const std::string& name) {
    HeroView v = judge_the_hero(name);
    if (!v.holds()) v.picture = view3d::engine->grab_frame();
    return v;
}

// The views of a sweep that do not hold failed, the first 20 of them written out.
void fail_and_keep(const std::vector<const HeroView*>& failed) {
    int saved = 0;
    for (const HeroView* v : failed) {
        if (v->picture && saved++ < 20) save(*v);
        ADD_FAILURE() << v->name << ":" << v->why();
    }
}

constexpr const auto& OTHER_SHAPES = TALLER_SHAPES;

// "Greta_s_armoury_23_9_up": a spot's name for its failures and its picture.
std::string spot_name(const Spot& s) {
    std::string name = s.building + "_" + std::to_string(s.x) + "_" + std::to_string(s.y) + "_" + s.facing;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// Each spot judged again as the other shapes of window frame it, and what does not hold there
// failed under `tag` and the shape's name.
using OtherShapes = std::array<Sweep<Spot, HeroView>, OTHER_SHAPES.size()>;
void judge_in_other_shapes(OtherShapes& shaped, const Spot& s, const std::string& name) {
    for (std::size_t i = 0; i < OTHER_SHAPES.size(); ++i) {
        shaped[i].spots.push_back(s);
        shaped[i].seen.push_back(judge_in_shape(name, OTHER_SHAPES[i].aspect()));
    }
}
void fail_in_other_shapes(const OtherShapes& shaped, const std::string& tag) {
    const auto building = [](const Spot& s) { return s.building; };
    for (std::size_t i = 0; i < OTHER_SHAPES.size(); ++i)
        for (const HeroView* v : tally<Spot, HeroView>(shaped[i], tag + " in " + OTHER_SHAPES[i].name, building))
            ADD_FAILURE() << OTHER_SHAPES[i].name << " " << v->name << ":" << v->why();
}

// The views 0.5, 1 and 1.5 s after the steps tallied under `tag` by place and time, and each that
// does not hold failed (the first 20 of them written out when `drawn`).
void fail_soon_after_the_step(const Sweep<Spot, HeroView>& run, const std::string& tag, bool drawn) {
    const auto place = [](const Spot& s) { return s.building; };
    int saved = 0;
    for (const HeroView* v : tally_soon<Spot, HeroView>(run, tag, place)) {
        if (drawn && v->picture && saved++ < 20) save(*v);
        ADD_FAILURE() << "after the step " << v->name << ":" << v->why();
    }
}

// The buildings' tiles dealt into hands that run side by side, each tile with all eight facings.
constexpr int BUILDING_HANDS = 3;
class HeroInBuildings : public HeroInView, public ::testing::WithParamInterface<int> {};

TEST_P(HeroInBuildings, on_every_tile_of_every_building_and_each_facing_the_hero_is_whole_and_the_view_looks_his_way) {
    to_the_town();
    Sweep<Spot, HeroView> run;
    OtherShapes shaped;
    const int hand = GetParam();
    walk_every_spot<Spot, HeroView>(
        run, [hand] { return building_spots(hand, BUILDING_HANDS); },
        [&shaped](const Spot& s) {
            const std::string name = spot_name(s);
            HeroView v = look_at_the_hero(name);
            judge_in_other_shapes(shaped, s, name);
            return v;
        },
        "hero in view", [](const Spot& s) { return look_at_the_hero(spot_name(s) + "_after_the_step"); }, 8);
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(1800), 0);

    ASSERT_FALSE(run.spots.empty()) << "the world has no building with a doorway";
    ASSERT_EQ(run.seen.size(), run.spots.size()) << "the sweep did not reach every spot";
    std::vector<const HeroView*> failed =
        tally<Spot, HeroView>(run, "hero in view", [](const Spot& s) { return s.building; });
    std::stable_sort(failed.begin(), failed.end(), [](const HeroView* a, const HeroView* b) {
        return a->share / std::max(a->whole, 1e-9) < b->share / std::max(b->whole, 1e-9);
    });
    for (std::size_t i = 0; i < failed.size() && i < 40; ++i) save(*failed[i]);
    for (const HeroView* v : failed) ADD_FAILURE() << v->name << ":" << v->why();
    fail_in_other_shapes(shaped, "hero");
    fail_soon_after_the_step(run, "hero in view", true);
}

INSTANTIATE_TEST_SUITE_P(Hands, HeroInBuildings, ::testing::Range(0, BUILDING_HANDS));

// Under a roof (the castle's rooms, the dungeons, the cave) every floor tile with a facing of its
// own, the facings turning on from tile to tile, dealt into hands that run side by side; each spot
// judged from the camera and its projection, in the window's own shape and as the taller windows
// frame it.
constexpr int INDOOR_HANDS = 3;
class HeroIndoors : public HeroInView, public ::testing::WithParamInterface<int> {};

TEST_P(HeroIndoors, on_every_floor_tile_under_a_roof_the_hero_is_whole_and_the_view_looks_his_way) {
    to_the_town();
    Sweep<Spot, HeroView> run;
    OtherShapes shaped;
    const int hand = GetParam();
    walk_every_spot<Spot, HeroView>(
        run, [hand] { return dealt_with_a_facing_each<Spot>(floor_tiles(false), hand, INDOOR_HANDS); },
        [&shaped](const Spot& s) {
            const std::string name = spot_name(s);
            HeroView v = judge_with_its_picture(name);
            judge_in_other_shapes(shaped, s, name);
            return v;
        },
        "hero indoors", [](const Spot& s) { return judge_with_its_picture(spot_name(s) + "_after_the_step"); }, 4);
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(1800), 0);

    ASSERT_FALSE(run.spots.empty()) << "the world has no map under a roof";
    ASSERT_EQ(run.seen.size(), run.spots.size()) << "the sweep did not reach every spot";
    const auto place = [](const Spot& s) { return s.building; };
    fail_and_keep(tally<Spot, HeroView>(run, "hero indoors", place));
    fail_in_other_shapes(shaped, "hero indoors");
    fail_soon_after_the_step(run, "hero indoors", true);
}

INSTANTIATE_TEST_SUITE_P(Hands, HeroIndoors, ::testing::Range(0, INDOOR_HANDS));

// Out in the open by the palisade, the forest's edge and the shore, every tile within two of a map's
// bounds with a facing of its own, dealt into hands as under a roof and judged the same way.
constexpr int OUTDOOR_HANDS = 3;
class HeroOutdoors : public HeroInView, public ::testing::WithParamInterface<int> {};

TEST_P(HeroOutdoors, on_every_tile_by_a_maps_edge_the_hero_is_whole_and_the_view_looks_his_way) {
    to_the_town();
    Sweep<Spot, HeroView> run;
    OtherShapes shaped;
    const int hand = GetParam();
    walk_every_spot<Spot, HeroView>(
        run, [hand] { return dealt_with_a_facing_each<Spot>(edge_tiles(), hand, OUTDOOR_HANDS); },
        [&shaped](const Spot& s) {
            const std::string name = spot_name(s);
            HeroView v = judge_with_its_picture(name);
            judge_in_other_shapes(shaped, s, name);
            return v;
        },
        "hero outdoors", [](const Spot& s) { return judge_with_its_picture(spot_name(s) + "_after_the_step"); }, 4);
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(1800), 0);

    ASSERT_FALSE(run.spots.empty()) << "the world has no map open to the sky";
    ASSERT_EQ(run.seen.size(), run.spots.size()) << "the sweep did not reach every spot";
    const auto place = [](const Spot& s) { return s.building; };
    fail_and_keep(tally<Spot, HeroView>(run, "hero outdoors", place));
    fail_in_other_shapes(shaped, "hero outdoors");
    fail_soon_after_the_step(run, "hero outdoors", true);
}

INSTANTIATE_TEST_SUITE_P(Hands, HeroOutdoors, ::testing::Range(0, OUTDOOR_HANDS));

TEST_F(HeroInView, by_keys_at_a_doorway_in_the_tent_through_a_door_after_a_turn_and_by_the_drums_the_hero_is_whole) {
    to_the_town();
    // On the Kettle's doorway, one step in from the street.
    place("before the kettle's door", 2, 12, 18, "left");
    keys->after(1.0).press(SDLK_UP);
    step("on the kettle's doorway", [] { return player.coords[0] == 11; }).press(SDLK_UNKNOWN);
    look("kettle_doorway");
    // Into the tent by its door, then turned round through every facing.
    place("before the tent's door", 2, 25, 23, "right");
    keys->after(1.0).down(SDLK_UP);
    step("in the tent", [] { return player.coords[0] >= 27; }).up(SDLK_UP);
    look("tent_right");
    for (int i = 1; i < 8; ++i) {
        keys->after(0.3).press(SDLK_RIGHT);
        look("tent_" + FACINGS[(2 + i) % 8]);
    }
    // Page Down facing the tent's south wall tells the ground where the hero faces.
    step("facing the tent's south wall", [] {
        player.facing = "down";
        return true;
    }).after(1.0).hold(SDLK_PAGEDOWN, 1.0);
    step("looked down", [this] {
        for (std::size_t i = marks.back().line; i < lines.size(); ++i)
            if (lines[i].rfind("You look down.", 0) == 0) return true;
        return false;
    }).after(0.5).press(SDLK_HOME);
    // Through Odo's door, Odo straight ahead.
    place("before odo's door", 2, 16, 13, "up");
    keys->after(1.0).down(SDLK_UP);
    step("through odo's door", [] { return player.coords[1] >= 15; }).up(SDLK_UP);
    look("through_odos_door");
    bool odo_seen = false, odo_there = false;
    step("odo in the picture", [&odo_seen, &odo_there] {
        view3d::Renderer3D& r = *view3d::engine->renderer;
        for (const auto& [key, rec] : r.items)
            if (rec.person.fig && rec.item && rec.item->name.find("Odo") != std::string::npos) {
                odo_there = true;
                odo_seen = in_the_picture(r, {rec.pos[0], rec.pos[1], 1.4});
            }
        return true;
    }).press(SDLK_UNKNOWN);
    // Facing north-east in Odo's, the forge and the chapel, six seconds on.
    struct NorthEast {
        const char* where;
        int x, y;
        const char* view;
    };
    for (const NorthEast& n : {NorthEast{"in odo's", 15, 16, "odos_upright"},
                               NorthEast{"in the forge", 23, 16, "forge_upright"},
                               NorthEast{"in the chapel", 4, 7, "chapel_upright"}}) {
        place(n.where, 2, n.x, n.y, "up");
        keys->after(1.0).press(SDLK_RIGHT);
        look(n.view, 6.0);
    }
    // Just after a turn in Greta's.
    place("in greta's", 2, 22, 9, "down");
    keys->after(2.0).press(SDLK_LEFT);
    look_after("gretas_just_turned", 0.3);
    look_after("gretas_turned", 0.5);
    // Outside the tent facing east, the old oak behind.
    place("outside the tent", 2, 25, 23, "right");
    look("outside_the_tent_east");
    // Walked west up to the Kettle's drums, beside them and a tile north of them.
    for (int y : {17, 16}) {
        place("east of the drums", 2, 10, y, "left");
        keys->after(1.0).press(SDLK_UP);
        step("beside the drums", [] { return player.coords[0] == 9; }).press(SDLK_UNKNOWN);
        look("kettle_drums_9_" + std::to_string(y) + "_left");
    }
    // Turned west beside them from facing north.
    place("beside the drums facing north", 2, 9, 17, "up");
    keys->after(1.0).press(SDLK_LEFT);
    keys->after(0.3).press(SDLK_LEFT);
    look("kettle_drums_9_17_turned_left");
    // In the throne room facing south-east, the iron-bound chest on the tile behind him.
    place("before the throne room's chest", 0, 2, 1, "downright");
    look("throne_room_chest_behind");
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(60), 0);

    EXPECT_EQ(views.size(), 20u) << "a view was never reached";
    for (const HeroView& v : views) {
        SCOPED_TRACE(v.name);
        save(v);
        EXPECT_TRUE(v.hero_whole()) << v.why();
        EXPECT_TRUE(v.looks_ahead()) << v.why();
    }
    EXPECT_TRUE(odo_there) << "Odo is not in his shop";
    EXPECT_TRUE(odo_seen) << "Odo, straight ahead through his door, is not in the picture";
    // What the view tells is where the hero faces: the tent's wall, not the street past it.
    std::string down;
    for (std::size_t i = range_of("facing the tent's south wall").first; i < lines.size() && down.empty();
         ++i)
        if (lines[i].rfind("You look down.", 0) == 0) down = lines[i];
    EXPECT_NE(down, "") << "nothing was told looking down";
    EXPECT_EQ(down.find("turns to"), std::string::npos) << down;
}

// What the picture shows of someone on the map while the panel is up: drawn at all, the top of the
// head in the picture and both knees above the panel.
struct FigureSeen {
    bool drawn = false, head = false, knees = false;
    bool whole() const { return drawn && head && knees; }
    std::string why() const {
        if (!drawn) return " not drawn";
        return std::string(head ? "" : " head out of the picture") + (knees ? "" : " knees under the panel");
    }
};

FigureSeen figure_of(const std::string& who) {
    FigureSeen f;
    view3d::Renderer3D& r = *view3d::engine->renderer;
    for (auto& [key, rec] : r.items) {
        if (!rec.person.fig || !rec.item || rec.item->name.rfind(who, 0) != 0 || rec.node.is_hidden())
            continue;
        f.drawn = true;
        osg::Node* root = rec.node.osg();
        osg::ComputeBoundsVisitor bounds;
        root->accept(bounds);
        const double top = bounds.getBoundingBox().valid() ? bounds.getBoundingBox().zMax() : 1.9;
        f.head = in_the_picture(r, {rec.pos[0], rec.pos[1], top - 0.03});
        f.knees = true;
        for (const osg::Vec3d& knee : knees_of(root)) f.knees = f.knees && above_the_panel(r, knee);
        break;
    }
    return f;
}

// X's readout on the text panel over the 3D view where players met it, in a window of the shape the
// game opens in on a screen of 1600 by 1000 (1472 by 900) and big enough for the panel to take the
// share of it that it takes there: at the Kettle's tables and in its doorway, in the armoury before
// Greta's counter, in the tent beside Captain Rowan and at Odo's counter, Odo before the hero as he
// stands to greet him. While the panel is up the hero stands whole above it, his feet clear of its
// top, and so do the head and knees of whom it first tells of where he stands ahead.
class HeroAbovePanel : public JourneyInWindow<320, 196> {};
// The sizes the window is set to once the game is under way, as the options' screen size sets it:
// the frames before them, the title and the restore, are drawn small.
const std::vector<std::pair<int, int>> PANEL_SIZES = {{960, 587}};

TEST_F(HeroAbovePanel, where_the_text_panel_shows_a_line_the_hero_and_whom_it_tells_of_stand_above_it) {
    struct Shown {
        std::string name;
        int x, y;  // in Emberwick
        std::string facing;
        std::string line;  // a line of the readout, or how it begins
        std::string who;   // whom it is about, his knees to be seen above the panel; "" for the hero alone
        bool head = true;  // and the top of his head in the picture
    };
    static const std::vector<Shown> cases = {
        {"kettle_10_17_up", 10, 17, "up", "Wren the drummer is 3 paces to your left.", ""},
        {"kettle_6_18_down", 6, 18, "down", "", ""},
        // Ahead of him: how many Ups, or that he stands before them, is the readout's to count.
        {"kettle_11_18_left", 11, 18, "left", "Wren the drummer is ", "Wren"},
        {"armoury_24_9_down", 24, 9, "down", "Greta the armorer is ", "Greta"},
        // In the tent, under its low roof, no view that keeps to the tent takes in his head and
        // knees above the panel a pace from the hero: his legs at least stand clear of it.
        {"tent_27_22_up", 27, 22, "up", "Captain Rowan is 1 pace ahead and to the right.", "Captain Rowan",
         false},
        {"odos_counter_16_16_up", 16, 16, "up", "Odo the merchant is ", "Odo"},
    };
    // Resumed from a saved game in the throne room: what is looked at here needs nothing of the
    // opening, which at this size would take most of the time.
    const fs::path saves = window::rel_path("/saves");
    fs::create_directories(saves);
    pickle::write_file(saves / "Aria.mbs", save_of("Aria", 10));
    step("the greeting").at(22).press(SDLK_SPACE);
    // The only save is restored at once.
    press_after("the title menu", "Continue a saved adventure (1 of 6)");
    step("in the throne room", [this] {
        return window::menu_mode_depth == 0 && heard_since_last("Restoring ");
    }).press(SDLK_UNKNOWN);
    struct Judged {
        HeroView hero;
        FigureSeen figure;
        bool panel = false;
        std::pair<int, int> size;  // of the picture looked at
    };
    std::map<std::pair<std::string, std::pair<int, int>>, Judged> judged;
    for (const auto& size : PANEL_SIZES) {
        step("the window set to " + std::to_string(size.first) + " by " + std::to_string(size.second),
             [size] {
                 window_3d.set_size(size.first, size.second);
                 return true;
             })
            .after(0.5)
            .press(SDLK_UNKNOWN);
        for (const Shown& c : cases) {
            auto from = std::make_shared<std::size_t>(npos);
            auto since = std::make_shared<double>(-1);
            auto settling = std::make_shared<Settling>();
            Judged& j = judged[{c.name, size}];
            // Looked at once the readout waits for a key, its last line still on the panel, and the
            // camera has settled, or four seconds on.
            const auto look = [this, &j, c, from, since, settling] {
                if (*from == npos || j.panel) return j.panel;
                bool told = c.line.empty(), waits = false;
                for (std::size_t i = *from; i < lines.size(); ++i) {
                    told = told || lines[i].starts_with(c.line) || lines[i].starts_with(narrator_case(c.line));
                    waits = waits || lines[i] == "Press any key to continue.";
                }
                if (!told || !waits || !window::dialogue_box_rect || view3d::overlay_blank) return false;
                if (*since < 0) {
                    *since = game_clock::now();
                    settling->reset();
                }
                if (!settling->settled() && game_clock::now() < *since + 4.0) return false;
                j.panel = true;
                j.hero = judge_the_hero(c.name);
                j.hero.picture = view3d::engine->grab_frame();
                j.size = {j.hero.picture->w, j.hero.picture->h};
                if (!c.who.empty()) j.figure = figure_of(c.who);
                return true;
            };
            place("at " + c.name, 2, c.x, c.y, c.facing, [this, from] {
                *from = lines.size();
                return true;
            });
            keys->after(0.5).press(SDLK_x);
            step("the readout at " + c.name, look).press(SDLK_SPACE);
            keys->after(0.5);
        }
    }
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(120), 0);

    for (const auto& size : PANEL_SIZES)
        for (const Shown& c : cases) {
            const std::string name =
                c.name + "_" + std::to_string(size.first) + "x" + std::to_string(size.second);
            SCOPED_TRACE(name);
            Judged& j = judged[{c.name, size}];
            j.hero.name = "panel_" + name;
            if (!j.panel) {
                ADD_FAILURE() << "the readout with \"" << c.line << "\" was never shown";
                continue;
            }
            save(j.hero);
            EXPECT_EQ(j.size, size) << "the window was not set to its size";
            std::cout << "[above the panel] " << name << ": the hero "
                      << (j.hero.hero_whole() ? "holds" : "fails")
                      << (c.who.empty()
                              ? std::string()
                              : ", " + c.who + (j.figure.whole() ? " holds" : " fails:" + j.figure.why()))
                      << "\n";
            // While the panel is up the camera may stand further round him than behind.
            EXPECT_TRUE(j.hero.hero_whole()) << j.hero.why();
            if (!c.who.empty()) {
                EXPECT_TRUE(j.figure.drawn && j.figure.knees && (j.figure.head || !c.head))
                    << c.who << ":" << j.figure.why();
            }
        }
}

}  // namespace
}  // namespace journeys
