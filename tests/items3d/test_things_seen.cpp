// What a sighted player sees of the demo world's things and places: every placed thing drawn as
// what it is (people as people, trees as trees), the river as water under its bridge, the inn's
// taproom under its ceiling and out of the snow, and a cave bare of Christmas. Each picture goes to
// build/pictures/things_seen_*.png for people to look at.
#include <SDL2/SDL_image.h>

#include <osg/ComputeBoundsVisitor>

#include "holiday/holiday.h"
#include "holiday/holiday_fx.h"
#include "holiday/holiday_props.h"
#include "props/fixture_props.h"
#include "props/hanging_props.h"
#include "props/props.h"
#include "tests/items3d/items_fixture.h"
#include "view3d/map_build.h"

namespace items_test {
namespace {

class ThingsSeen : public Items {
  protected:
    void SetUp() override {
        Items::SetUp();
        view3d::install_map_geometry(*r);
        props::register_furniture();
        props::register_hangings();
        fixture_props::register_fixtures();
        holiday_props::register_props();
        load_demo_world();
    }
    void TearDown() override {
        holiday::G = nullptr;
        holiday::cheat.reset();
        holiday::_last.reset();
        Items::TearDown();
    }
    // The season on, as the 3D view's hand-over starts it.
    void season(const std::string& m) {
        holiday::install_hooks();
        holiday::install(game_context());
        r->seasons.mode = [] { return holiday::mode(); };
        holiday::set_cheat(m);
    }
    std::shared_ptr<SDL_Surface> shot(const std::string& name) {
        r->update(game_clock::now());
        const std::string path = (pictures() / ("things_seen_" + name + ".png")).string();
        EXPECT_TRUE(view3d::screenshot(*r, path));
        SDL_Surface* pic = IMG_Load(path.c_str());
        if (!pic) throw std::runtime_error("could not read " + path);
        SDL_Surface* conv = SDL_ConvertSurfaceFormat(pic, SDL_PIXELFORMAT_RGB24, 0);
        SDL_FreeSurface(pic);
        return std::shared_ptr<SDL_Surface>(conv, SDL_FreeSurface);
    }
    static SDL_Color at(const std::shared_ptr<SDL_Surface>& pic, int x, int y) {
        const auto* p = static_cast<const unsigned char*>(pic->pixels) + y * pic->pitch + x * 3;
        return SDL_Color{p[0], p[1], p[2], 255};
    }
    static int changed(const std::shared_ptr<SDL_Surface>& a, const std::shared_ptr<SDL_Surface>& b,
                       int x0 = 0, int y0 = 0, int x1 = 320, int y1 = 200) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const SDL_Color p = at(a, x, y), q = at(b, x, y);
                if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 30) ++n;
            }
        return n;
    }
    int map_named(const std::string& name) const {
        for (std::size_t i = 0; i < world_list.size(); ++i)
            if (world_list[i].name() == name) return static_cast<int>(i);
        throw std::runtime_error("no map " + name);
    }
    item* placed(const std::string& name, Tile at) const {
        for (item* x : item_list)
            if (x->name == name && x->coords() == at) return x;
        throw std::runtime_error("nothing named " + name);
    }
    // A map's static geometry as the game's own map builder makes it, the running game's footstep
    // lists deciding its ground.
    static view3d::MapGeometry geometry(grid_map& loc) {
        view3d::MapBuild build;
        build.game = view3d::game_map_game();
        return build.build_map(*loc.info);
    }
    // How many pixels of the rectangle pass the test.
    template <class Test>
    static int count(const std::shared_ptr<SDL_Surface>& pic, int x0, int y0, int x1, int y1, Test test) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += test(at(pic, x, y));
        return n;
    }
};

TEST_F(ThingsSeen, every_placed_thing_of_the_demo_world_is_drawn_as_a_shape_of_its_own) {
    testing::internal::CaptureStderr();
    std::size_t things = 0;
    for (item* x : item_list) {
        if (!x->location) continue;
        ++things;
        EXPECT_NE(view3d::item_kind(*x), "crate") << x->name << " on " << x->location->name();
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_GT(things, 60u);
    EXPECT_EQ(log.find("drawn as a crate"), std::string::npos) << log;
    struct Case {
        const char* name;
        Tile at;
        const char* kind;
    };
    const Case cases[] = {
        {"a snoring drunk", {21, 25}, "npc"},      {"an old oak", {22, 23}, "tree"},
        {"a gnarled oak", {35, 33}, "tree"},       {"a gnarled oak", {25, 25}, "tree"},
        {"the Hollow Warden", {10, 16}, "armour"}, {"a heap of fallen rock", {12, 7}, "rock"},
        {"the Ember ford", {12, 44}, "water"},     {"the town signpost", {18, 1}, "sign"},
    };
    for (const Case& c : cases) EXPECT_EQ(view3d::item_kind(*placed(c.name, c.at)), c.kind) << c.name;
}

TEST_F(ThingsSeen, a_thing_of_no_known_shape_is_named_in_the_log_once_however_long_it_is_in_view) {
    play(map_named("Emberwick"), {17, 3}, "up");
    obstacle& odd = make<obstacle>({{"name", "a lopsided contraption"},
                                    {"world", map_named("Emberwick")},
                                    {"coords", {17, 5}},
                                    {"type", "contraption"},
                                    {"passable", 0}});
    testing::internal::CaptureStderr();
    for (int i = 0; i < 5; ++i) frame();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(rec(odd), nullptr) << "it is still drawn, as a crate";
    const std::string line = "a lopsided contraption: no shape for the type \"contraption\"";
    const std::size_t first = log.find(line);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << "once only: " << log;
}

TEST_F(ThingsSeen, the_drunk_is_drawn_as_a_person_the_oaks_as_trees_and_the_other_things_as_what_they_are) {
    struct Case {
        const char* picture;
        const char* map;
        Tile hero;
        const char* facing;
        const char* thing;
        Tile at;
        const char* kind;
        int least, least_high;  // pixels it changes in the view, and above its middle line
    };
    // A crate is a knee-high box: a person or a tree stands well up into the view.
    const Case cases[] = {
        // He lies asleep on his side, so nothing of him stands up into the picture's upper band.
        {"emberwick_drunk", "Emberwick", {21, 22}, "up", "a snoring drunk", {21, 25}, "npc", 900, 0},
        {"emberwick_oak", "Emberwick", {18, 23}, "right", "an old oak", {22, 23}, "tree", 900, 150},
        {"vale_oak", "The Vale of Gravindor", {35, 29}, "up", "a gnarled oak", {35, 33}, "tree", 900, 150},
        {"vale_brambles",
         "The Vale of Gravindor",
         {20, 24},
         "up",
         "a bramble thicket",
         {20, 28},
         "bush",
         400,
         0},
        {"vale_thornvines",
         "The Vale of Gravindor",
         {46, 30},
         "right",
         "a wall of thornvines",
         {49, 30},
         "bush",
         400,
         0},
        {"vale_frozen_pool",
         "The Vale of Gravindor",
         {20, 9},
         "down",
         "a frozen pool",
         {20, 5},
         "ice",
         300,
         0},
        {"vale_grave_fog",
         "The Vale of Gravindor",
         {45, 8},
         "up",
         "a bank of grave fog",
         {45, 12},
         "fog",
         200,
         0},
        {"crypt_warden", "Hollowmere Crypt", {10, 12}, "up", "the Hollow Warden", {10, 16}, "armour", 400, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        play(map_named(c.map), c.hero, c.facing);
        frame(0.0);
        item* thing = placed(c.thing, c.at);
        view3d::ItemRecord* drawn_as = rec(*thing);
        ASSERT_NE(drawn_as, nullptr);
        EXPECT_EQ(drawn_as->key.kind, c.kind);
        const auto with = shot(c.picture);
        drawn_as->node.hide();
        const auto without = shot(std::string(c.picture) + "_hidden");
        drawn_as->node.show();
        EXPECT_GT(changed(with, without, 60, 0, 260, 200), c.least);
        if (c.least_high) {
            EXPECT_GT(changed(with, without, 60, 0, 260, 100), c.least_high);
        }
    }
}

TEST_F(ThingsSeen, what_is_drawn_as_rock_stands_high_enough_to_block_the_way_it_blocks) {
    // Every thing of the demo world drawn as rock blocks a way (the heap of fallen rock across the
    // cave's passage): drawn, it stands well up the hero's legs, as tall as the game asks of it, and
    // is not a knee-high stone a player would think to step over.
    int rocks = 0;
    for (item* x : item_list) {
        if (!x->location || view3d::item_kind(*x) != "rock") continue;
        ++rocks;
        SCOPED_TRACE(x->name);
        const Tile at = x->coords();
        play(map_named(x->location->name()), {at[0], at[1] - 3}, "up");
        frame(0.0);
        view3d::ItemRecord* drawn = rec(*x);
        ASSERT_NE(drawn, nullptr);
        osg::ComputeBoundsVisitor bounds;
        drawn->node.osg()->accept(bounds);
        ASSERT_TRUE(bounds.getBoundingBox().valid());
        EXPECT_GE(bounds.getBoundingBox().zMax(), 0.66);
        EXPECT_LE(bounds.getBoundingBox().zMax(), 1.2);
    }
    EXPECT_GT(rocks, 0);
}

TEST_F(ThingsSeen, the_river_ember_runs_as_water_under_the_old_bridge_and_through_the_ford) {
    const int vale = map_named("The Vale of Gravindor");
    const view3d::MapGeometry g = geometry(world_list[static_cast<std::size_t>(vale)]);
    EXPECT_TRUE(g.info->bays.contains({20, 44})) << "the river is water";
    EXPECT_FALSE(g.info->solid.contains({20, 44})) << "not a brick wall";
    EXPECT_TRUE(g.info->bays.contains({12, 44})) << "the ford is the river itself";
    const view3d::MapPiece* bridge = g.piece("bridge");
    ASSERT_NE(bridge, nullptr) << "the old bridge";
    EXPECT_EQ(bridge->texture, "wood");
    // Two decks, and on the west and east sides the deck's edge and a parapet seen from both sides:
    // the ford gets no deck, the banks at the bridge's ends no parapet.
    EXPECT_EQ(bridge->mesh.count, 4 * (2 + 2 * 3));

    play(vale, {30, 37}, "up");
    const auto view = shot("vale_bridge");
    const int water = count(view, 0, 60, 320, 200, [](SDL_Color p) { return p.b > p.r + 25 && p.b >= p.g; });
    EXPECT_GT(water, 1500) << "blue water across the view";
    const int planks =
        count(view, 110, 60, 210, 200, [](SDL_Color p) { return p.r > p.b + 25 && p.r >= p.g && p.r > 60; });
    EXPECT_GT(planks, 400) << "the brown deck ahead over it";

    play(vale, {12, 38}, "up");
    frame(0.0);
    view3d::ItemRecord* ford = rec(*placed("the Ember ford", {12, 44}));
    ASSERT_NE(ford, nullptr);
    EXPECT_EQ(ford->key.kind, "water");
    shot("vale_ford");
}

TEST_F(ThingsSeen, the_singing_kettle_has_its_ceiling_and_no_snow_falls_in_its_taproom) {
    const int town = map_named("Emberwick");
    const view3d::MapGeometry g = geometry(world_list[static_cast<std::size_t>(town)]);
    const view3d::MapPiece* ceilings = g.piece("room ceilings");
    ASSERT_NE(ceilings, nullptr);
    EXPECT_EQ(ceilings->mesh.count, 4 * static_cast<int>(g.info->rooms.size()));
    EXPECT_EQ(g.info->rooms.find({9, 18}) ? *g.info->rooms.find({9, 18}) : 0.0, 4.2) << "at its walls' top";

    season("christmas");
    player.time = {22, 0};
    play(town, {9, 18}, "left");
    r->update(game_clock::now());
    auto& fx = dynamic_cast<holiday_fx::FX&>(*r->fx);
    EXPECT_TRUE(fx.snow.is_empty() || fx.snow.is_hidden()) << "snow falls in the taproom";
    const auto inside = shot("kettle_taproom");
    const int warm = count(inside, 0, 0, 320, 60, [](SDL_Color p) { return p.r > p.b + 10; });
    EXPECT_GT(warm, 320 * 60 / 2) << "the ceiling's planks overhead, not the night sky";

    // Out in the street the snow falls again, among the town's snow people.
    play(town, {16, 8}, "up");
    r->update(game_clock::now());
    EXPECT_FALSE(fx.snow.is_empty() || fx.snow.is_hidden());
    shot("emberwick_street_snow");
}

TEST_F(ThingsSeen, glimmerdeep_cave_wears_no_garlands_or_lights_at_christmas) {
    season("christmas");
    play(map_named("Glimmerdeep Cave"), {12, 3}, "up");
    const Json& cave = *world_list[static_cast<std::size_t>(map_named("Glimmerdeep Cave"))].info;
    EXPECT_TRUE(holiday::extra_hangings(cave).empty());
    shot("glimmerdeep_christmas");
    const Json& hall = *world_list[static_cast<std::size_t>(map_named("Brandkeep Castle"))].info;
    EXPECT_FALSE(holiday::extra_hangings(hall).empty()) << "the castle's hall is still hung for Christmas";
}

}  // namespace
}  // namespace items_test
