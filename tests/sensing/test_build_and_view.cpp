// Building the world objects from the demo data, swamp tiles, and the flat map view by pixels.

#include "art2d/sprites.h"
#include "npcs/npc.h"
#include "sensing/sensing.h"
#include "tables/tables.h"
#include "tests/sensing/sensing_fixture.h"
#include "tests/support/demo_world.h"
#include "window/raster.h"

using namespace sensing_test;

namespace {

// Turns each JSON entry into a table record with make_record, in the order of the list and one
// record per entry. That one-to-one match is what lets the test below compare the sizes of the
// tables with the sizes of the built lists.
tables::Table records(const Json& list) {
    tables::Table out;
    for (const Json& r : list) out.push_back(make_record(r));
    return out;
}

class Build : public Sensing {};

// Everything pop_game reads has to be in place first: the maps, the four record tables, and the
// chests, which come in through the exported world and not through a table. Each built list must
// then be as long as its source, so an entry that is dropped or built twice shows up as a wrong
// count.
TEST_F(Build, pop_game_over_the_demo_world_opens_the_walls_under_every_object) {
    load_maps(demo_world::file("worlds.json"));
    tables::npc_dicts = records(demo_world::file("npcs.json"));
    tables::treasures_dicts = records(demo_world::file("treasures.json"));
    tables::obstacles_dicts = records(demo_world::file("obstacles.json"));
    tables::exit_dicts = records(demo_world::file("exits.json"));
    const Json chests = demo_world::file("chests.json");
    take_exported_world({{"chests.json", chests}});
    pop_game();
    EXPECT_EQ(npc_list.size(), tables::npc_dicts.size());
    EXPECT_EQ(chest_list.size(), chests.size());
    EXPECT_EQ(all_exits.size(), tables::exit_dicts.size());
    EXPECT_EQ(treasures_list.size(), tables::treasures_dicts.size());
    EXPECT_TRUE(all_swamps.empty());
    // Without this check an empty list would let the loop below pass without testing anything.
    // Inside the loop the location is asserted for the same kind of reason, since the next line
    // dereferences it.
    ASSERT_FALSE(item_list.empty());
    for (item* x : item_list) {
        ASSERT_TRUE(x->location);
        EXPECT_TRUE(is_wall_hole(*x->location, x->coords())) << x->name;
    }
}

// Each area is a map number and a rectangle given as first x, last x, first y, last y, both ends
// included. {1, 3, 1, 2} gives 3 x 2 = 6 tiles, and the two single-tile areas bring the total to
// 8. The second area lies on tile (2, 2) of the first, so that tile holds two obstacles.
TEST_F(Build, swamp_areas_become_one_obstacle_per_tile_and_holes_take_them_out_once) {
    add_map("Marsh");
    add_map("Fen");
    swamp_list = {{0, {1, 3, 1, 2}}, {0, {2, 2, 2, 2}}, {1, {5, 5, 7, 7}}};
    // Both obstacles on (2, 2) and the one on (3, 1) go, which makes 3 destroyed and 5 left. The
    // hole at (1, 1) names map 1, where no swamp lies, so the swamp on (1, 1) of map 0 must stay.
    swamp_holes = {{0, {2, 2}}, {0, {2, 2}}, {0, {3, 1}}, {1, {1, 1}}};
    make_swamps();
    std::vector<std::pair<int, Tile>> left;
    for (obstacle* o : all_swamps) left.push_back({o->location->number(), o->coords()});
    EXPECT_EQ(left, (std::vector<std::pair<int, Tile>>{
                        {0, {1, 1}}, {0, {1, 2}}, {0, {2, 1}}, {0, {3, 2}}, {1, {5, 7}}}));
    // Destroyed swamps leave all_swamps but stay in obstacles_list with their flag set, so all 8
    // are still counted here.
    EXPECT_EQ(obstacles_list.size(), 8u);
    int destroyed = 0;
    for (obstacle* o : obstacles_list) destroyed += o->destroyed;
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(all_swamps[0].range, 2);
    EXPECT_EQ(all_swamps[0].sound_time[0], 0);
    // A first x of 4 after a last x of 3 spans no tiles, so a reversed rectangle gives an empty
    // list and is not swapped round.
    EXPECT_TRUE(rect_coords({4, 3, 0, 0}).empty());
}

TEST_F(Build, rand_code_is_the_prefix_and_letters_or_digits) {
    EXPECT_EQ(rand_code(0), "MBS");
    const std::string code = rand_code(36);
    ASSERT_EQ(code.size(), 39u);
    // The cast matters because isalnum is undefined for a negative value, which a plain char may
    // hold. The substr skips the three letters of the prefix.
    for (char c : code.substr(3)) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)));
}

class View : public Sensing {
  protected:
    // The frame count is taken before anything is drawn, so flips() counts this test's frames
    // alone. The hero at (20, 22) has the wall row at y 30 exactly 8 tiles north, on the outermost
    // row of the view.
    void SetUp() override {
        Sensing::SetUp();
        frames_before = screen::presented_frames();
        add_map("Town", {{"foot_sounds", Json::array({"sfx/own steps.ogg"})},
                         {"walls", Json::array({wall("stone wall", {0, 40, 30, 30})})},
                         {"coords", {0, 40, 0, 40}}});
        stand(0, {20, 22});
    }
    // Compares red, green and blue only; a difference in alpha is ignored.
    static bool same(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
    // The frames the flat view showed on the headless screen since the set-up.
    int flips() const { return screen::presented_frames() - frames_before; }
    int frames_before = 0;
};

// The view reaches 8 tiles each way, so it is 17 cells across. 1200 / 17 rounds down to 70 pixels
// a cell, 17 x 70 = 1190, and half of the 10 left over is the margin of 5. The hero is in cell 8
// of both axes: 5 + 8 x 70 = 565.
TEST_F(View, cells_fall_on_a_centred_grid_with_terrain_and_the_hero) {
    raster::Surface w = raster::make_surface(1200, 1200, false);
    render_landscape(w.get(), 1200, 1200);
    EXPECT_EQ(flips(), 1);
    // 70-pixel cells from (5, 5): the hero's at (565, 565).
    SDL_Surface* hero = sprites::get_entity_sprite("hexagon", "royalblue", 70);
    EXPECT_TRUE(same(raster::get_pixel(w.get(), 565 + 35, 565 + 35), raster::get_pixel(hero, 35, 35)));
    // A tile with no terrain is dark grey; the wall row 8 north is drawn with its wall picture.
    EXPECT_TRUE(same(raster::get_pixel(w.get(), 5 + 10, 5 + 16 * 70 + 10), {20, 20, 20, 255}));
    SDL_Surface* wall = sprites::get_terrain_sprite("stone wall", 70);
    const SDL_Color got = raster::get_pixel(w.get(), 5 + 30, 5 + 30), want = raster::get_pixel(wall, 30, 30);
    EXPECT_TRUE(same(got, want)) << int(got.r) << "," << int(got.g) << "," << int(got.b) << " vs "
                                 << int(want.r) << "," << int(want.g) << "," << int(want.b);
    // Pixel (2, 2) lies in the 5-pixel margin outside the grid, which is black and not the dark
    // grey of an empty tile.
    EXPECT_TRUE(same(raster::get_pixel(w.get(), 2, 2), {0, 0, 0, 255}));
    EXPECT_GT(_draw_times[0] + _draw_times[1] + _draw_times[2], 0);
}

// The first chest is 8 columns east of the hero, the last column shown, and the second is 9 east,
// past the edge. The shorter side sets the cell size: 700 / 17 gives 41, the grid is 697 wide, and
// the margins are 151 and 1.
TEST_F(View, things_within_the_radius_are_drawn_and_npcs_hide_in_map_mode) {
    make<chest>({{"world", 0},
                 {"coords", {28, 22}},
                 {"small_key", false},
                 {"type", Json::array()},
                 {"name", "Chest"},
                 {"id", "c1"}});
    make<chest>({{"world", 0},
                 {"coords", {29, 23}},
                 {"small_key", false},
                 {"type", Json::array()},
                 {"name", "Far"},
                 {"id", "c2"}});
    make<npc>({{"name", "Ann"},
               {"world", 0},
               {"coords", {20, 21}},
               {"id", "npc_ann"},
               {"talk", "Hi."},
               {"types", Json::array()}});
    raster::Surface w = raster::make_surface(1000, 700, false);
    render_landscape(w.get(), 1000, 700);
    // 41-pixel cells from (151, 1).
    SDL_Surface* chest_icon = sprites::get_entity_sprite("oval", "gold", 41);
    SDL_Surface* npc_icon = sprites::get_entity_sprite("circle", "tan", 41);
    const SDL_Color chest_px = raster::get_pixel(chest_icon, 20, 20);
    EXPECT_TRUE(same(raster::get_pixel(w.get(), 151 + 16 * 41 + 20, 1 + 8 * 41 + 20), chest_px));
    // Ann is one tile south of the hero. Rows on the screen grow downwards while y grows
    // northwards, so she is in row 9, one below the hero's row 8.
    EXPECT_TRUE(same(raster::get_pixel(w.get(), 151 + 8 * 41 + 20, 1 + 9 * 41 + 20),
                     raster::get_pixel(npc_icon, 20, 20)));
    EXPECT_TRUE(same(raster::get_pixel(w.get(), 100, 300), {0, 0, 0, 255}));
    // The same surface is drawn again, so her cell must be painted over with the empty tile's grey
    // and not keep the earlier sprite.
    player.in_map = true;
    render_landscape(w.get(), 1000, 700);
    EXPECT_TRUE(same(raster::get_pixel(w.get(), 151 + 8 * 41 + 20, 1 + 9 * 41 + 20), {20, 20, 20, 255}));
}

// Two ways to draw nothing: a null surface, then an active 3D view with a good surface. The frame
// count covers both calls. With the 3D view up the call still clears the overlay, exactly once,
// and no terrain picture gets as far as the cache.
TEST_F(View, nothing_is_drawn_without_a_window_or_with_the_3d_view_up) {
    render_landscape(nullptr, 100, 100);
    struct ViewUp : sensing_hooks::View3d {
        int cleared = 0;
        bool active() override { return true; }
        void clear_overlay() override { ++cleared; }
    } view;
    sensing_hooks::view3d_link.set(&view);
    raster::Surface w = raster::make_surface(50, 50, false);
    render_landscape(w.get(), 50, 50);
    EXPECT_EQ(flips(), 0);
    EXPECT_EQ(view.cleared, 1);
    EXPECT_EQ(terrain_cache_size(), 0u);
}

}  // namespace
