// The walls, regions and mazes of a map in the builder: regions' footsteps and announcements, old
// footstep areas, wall names and words, outlines found among flat walls, barriers, looks, and mazes
// made by a corner walk and removed as a whole.
#include <filesystem>

#include "builder/maze.h"
#include "builder/walls.h"
#include "builder_fixture.h"
#include "view_up.h"
#include "world/maps.h"
#include "sensing/sensing.h"
#include "props/fixtures.h"
#include "world/fixture_walls.h"
#include "tests/support/build_dirs.h"

namespace builder_test {
namespace {

namespace fs = std::filesystem;

class Walls : public Builder {
  protected:
    void SetUp() override {
        Builder::SetUp();
        add_map("Yard", {{"walls", Json::parse(R"([["hedge", [0, 0, 0, 3]], ["fence", [5, 5, 0, 0]]])")}});
        add_map("Keep", {{"walls", Json::parse(R"([["fence", [0, 0, 0, 0]], ["stone", [1, 1, 1, 1]], ["stone", [2, 2, 2, 2]]])")}});
        stand(0, {10, 10});
        builder::scratch = {};
        fs::copy_file(fs::path(test_support::game_dir()) / "data" / "sfx.7z", "data/sfx.7z", fs::copy_options::overwrite_existing);
    }
    static grid_map& yard() { return world_list[0]; }
    static Json& walls() { return yard().field("walls"); }
    static void walk_corners(std::vector<Tile> corners) {
        for (Tile t : corners) {
            stand(0, t);
            builder::mark_corner();
        }
    }
};

TEST_F(Walls, the_walls_page_lists_only_the_walls_drawn_not_those_furniture_or_the_season_stands_up) {
    // A snow woman the season stood on the yard and a bed: their walls are the furniture's, made
    // as the game makes them; the page counts and lists the hedge and the fence alone, and the
    // second entry chosen is the fence.
    walls().push_back(Json::parse(R"(["Snow woman", [14, 14, 8, 8], {"fixture": true}])"));
    walls().push_back(Json::parse(R"(["Bed", [3, 4, 6, 6], {"fixture": true}])"));
    answer({1, 2, std::nullopt, std::nullopt, std::nullopt});
    EXPECT_FALSE(builder::shapes_menu(yard()));
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0].entries[0], "Walls (2)");
    EXPECT_EQ(shown[1].entries[0], "hedge, x 0 to 0, y 0 to 3");
    EXPECT_EQ(shown[1].entries[1], "fence, x 5 to 5, y 0 to 0");
    EXPECT_EQ(shown[1].entries[2], "Merge flat walls into outlines");
    EXPECT_TRUE(shown[2].prompt.starts_with("fence")) << shown[2].prompt;
}

TEST_F(Walls, a_regions_options_are_kept_only_while_they_say_something) {
    Json region = Json::parse(R"(["Cellar", [2, 9, 4, 12]])");
    // No special footsteps: the record that choice adds is dropped again.
    answer({1});
    builder::set_region_surface(region);
    EXPECT_EQ(region.size(), 2u);
    // Not announced, then wooden floor: both kept and told; announced again keeps the footsteps only.
    answer({5});
    answer_yes({false, true});
    builder::set_region_announce(region);
    EXPECT_EQ(region[2], Json({{"announce", false}}));
    builder::set_region_surface(region);
    EXPECT_EQ(builder::region_text(region), "Cellar, x 2 to 9, y 4 to 12, not announced, Wooden floor");
    EXPECT_EQ(plays_of("sfx/footsteps/wood 1.ogg"), 1u);
    builder::set_region_announce(region);
    EXPECT_EQ(region[2], (Json{{"announce", true}, {"surface", "wood"}, {"foot_sounds", builder::foot_dict()[3].sounds}}));
    answer({1});
    builder::set_region_surface(region);
    EXPECT_EQ(region, Json::parse(R"(["Cellar", [2, 9, 4, 12]])"));

    for (const auto& [opts, text] : std::vector<std::pair<std::string, std::string>>{
             {R"({"surface": "swamp", "foot_sounds": ["a"]})", "R, x 0 to 1, y 0 to 1, Swamp"},
             {R"({"surface": "bog", "foot_sounds": ["a"]})", "R, x 0 to 1, y 0 to 1, custom footsteps"},
             {R"({"surface": "wood", "foot_sounds": []})", "R, x 0 to 1, y 0 to 1"},
             {R"({"announce": false, "surface": null, "foot_sounds": ["a"]})",
              "R, x 0 to 1, y 0 to 1, not announced, custom footsteps"}})
        EXPECT_EQ(builder::region_text(Json::array({"R", {0, 1, 0, 1}, Json::parse(opts)})), text) << opts;
}

TEST_F(Walls, old_footstep_areas_become_unannounced_regions_once) {
    yard().field("regions") = Json::parse(R"([["porch", [0, 1, 0, 1]]])");
    yard().field("footstep_areas") =
        Json::parse(R"([{"name": "mud", "coords": [3, 4, 3, 4], "foot_sounds": ["m.ogg"]},
                        {"name": "deck", "coords": [6, 7, 6, 7], "foot_sounds": ["d.ogg"], "surface": "wood"}])");
    EXPECT_EQ(builder::merge_patches(yard()), 2);
    EXPECT_EQ(*yard().find("regions"), Json::parse(R"([["porch", [0, 1, 0, 1]],
        ["mud", [3, 4, 3, 4], {"announce": false, "surface": null, "foot_sounds": ["m.ogg"]}],
        ["deck", [6, 7, 6, 7], {"announce": false, "surface": "wood", "foot_sounds": ["d.ogg"]}]])"));
    EXPECT_EQ(yard().find("footstep_areas"), nullptr);
    EXPECT_EQ(builder::merge_patches(yard()), 0);
    world_list[1].field("footstep_areas") = Json::array();
    EXPECT_EQ(builder::merge_patches(world_list[1]), 0);
    EXPECT_EQ(world_list[1].find("footstep_areas"), nullptr);
}

TEST_F(Walls, wall_names_words_and_the_outline_switch) {
    // This map's names first, then the world's, most used first.
    EXPECT_EQ(builder::wall_name_presets(yard()),
              (std::vector<std::string>{"hedge", "fence", "fence", "stone", "hedge"}));
    for (const auto& [wall, text] : std::vector<std::pair<std::string, std::string>>{
             {R"(["w", [1, 2, 3, 4]])", "w, x 1 to 2, y 3 to 4"},
             {R"(["w", [1, 2, 3, 4], {"style": "Tent", "barrier": true}])", "w, x 1 to 2, y 3 to 4, a counter you can talk across"},
             {R"(["w", [1, 2, 3, 4], {"outline": true, "style": "round tent", "barrier": "bars", "maze": "Maze 2"}])",
              "w, x 1 to 2, y 3 to 4, outline only, looks like round tent, with a cone roof, iron bars you can talk across, part of Maze 2"}})
        EXPECT_EQ(builder::wall_text(Json::parse(wall)), text) << wall;

    Json wall = Json::parse(R"(["w", [0, 2, 0, 2], {"style": "tent"}])");
    builder::toggle_outline(wall);
    EXPECT_EQ(wall[2], Json({{"style", "tent"}, {"outline", true}}));
    builder::toggle_outline(wall);
    EXPECT_EQ(wall[2], Json({{"style", "tent"}}));
    Json thin = Json::parse(R"(["w", [0, 1, 0, 4]])");
    builder::toggle_outline(thin);
    EXPECT_EQ(thin.size(), 2u);
    EXPECT_TRUE(said("It is too small to have an inside, so it stays solid."));
    Json maze_wall = Json::parse(R"(["w", [0, 4, 0, 4], {"maze": ""}])");
    builder::toggle_outline(maze_wall);
    EXPECT_TRUE(said("That wall belongs to a maze. Remove the maze to change it."));
    EXPECT_EQ(maze_wall[2], Json({{"maze", ""}}));
}

TEST_F(Walls, a_new_wall_is_offered_the_names_of_walls_and_regions_and_never_the_furniture_that_makes_walls) {
    yard().field("fixtures") = Json::parse(R"([{"kind": "bed", "name": "Bed", "coords": [12, 13, 12, 12]},
        {"kind": "torch", "name": "Standing torch", "coords": [14, 14, 14, 14]}])");
    gravindor::sync_walls(*yard().info);
    world_list[1].field("regions") = Json::parse(R"([["moat", [5, 9, 5, 9]]])");
    // The wall's name menu is backed out of.
    answer({std::nullopt});
    EXPECT_TRUE(builder::add_shape("wall", yard()));
    walk_corners({{8, 0}, {9, 0}, {9, 9}, {8, 9}});
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].prompt, "What is the wall called?");
    EXPECT_EQ(shown[0].entries,
              (std::vector<std::string>{"hedge", "fence", "stone", "moat", "Type a different name"}));
}

// With the 3D view up: its built copy of the map the designer changes goes, and the next frame
// builds the map again from the changed data.
class WallsIn3d : public ViewUp<Walls> {
  protected:
    void SetUp() override {
        ViewUp<Walls>::SetUp();
        // The view builds a map with a border only.
        for (grid_map* m : world_list) m->field("border") = "wall";
    }
};

TEST_F(WallsIn3d, every_page_that_changes_the_maps_shape_has_the_3d_view_build_it_again) {
    struct Case {
        const char* edit;
        std::function<void()> keys_in;
    };
    const Case cases[] = {
        {"a wall walked out",
         [&] {
             answer({1});
             builder::add_shape("wall", yard());
             walk_corners({{8, 0}, {9, 0}, {9, 9}, {8, 9}});
         }},
        {"a region walked out",
         [&] {
             keys->type("Dunes").press(SDLK_RETURN);
             answer({1, 2});
             builder::add_shape("region", yard());
             walk_corners({{2, 2}, {6, 2}, {6, 5}, {2, 5}});
         }},
        {"a maze walked out",
         [&] {
             answer({1, 1, 1, 1, 1, 1});
             builder::add_maze(yard());
             walk_corners({{10, 10}, {16, 10}, {16, 16}, {10, 16}});
         }},
        {"the maze removed",
         [&] {
             answer({1});
             answer_yes({true});
             builder::remove_maze(yard());
         }},
        {"a hole opened in the wall ahead",
         [&] {
             stand(0, {1, 1}, "left");
             builder::toggle_hole();
         }},
        {"the hole closed again", [&] { builder::toggle_hole(); }},
        {"a wall deleted from the walls page",
         [&] {
             answer({1, 1, 4, std::nullopt, std::nullopt});
             answer_yes({true});
             builder::shapes_menu(yard());
         }},
    };
    grid_map& keep = world_list[1];
    build(keep);
    for (const Case& c : cases) {
        build(yard());
        ASSERT_TRUE(built(yard())) << c.edit;
        c.keys_in();
        EXPECT_FALSE(built(yard())) << c.edit;
        EXPECT_TRUE(built(keep)) << c.edit << ": the map nobody changed keeps its copy";
    }
    EXPECT_TRUE(said("Hole closed."));
    EXPECT_TRUE(said("Deleted."));
    // The copy built after the edits holds the wall walked out first.
    build(yard());
    EXPECT_TRUE(renderer->maps.at(&yard())->info->walls.find({8, 5}));
}

TEST_F(Walls, rings_of_flat_walls_are_found_and_merged_in_place) {
    struct Case {
        const char* walls;
        std::size_t found;
    };
    const Case cases[] = {
        // A 6 by 4 room of four walls, an overlap allowed.
        {R"([["r", [0, 5, 0, 0]], ["r", [0, 5, 3, 3]], ["r", [0, 0, 0, 3]], ["r", [5, 5, 1, 3]]])", 1},
        // One tile of the ring left open.
        {R"([["r", [0, 4, 0, 0]], ["r", [0, 5, 3, 3]], ["r", [0, 0, 0, 3]], ["r", [5, 5, 1, 3]]])", 0},
        // Two names never combine; a two-tile-thick side is never a piece.
        {R"([["r", [0, 5, 0, 0]], ["s", [0, 5, 3, 3]], ["r", [0, 0, 0, 3]], ["r", [5, 5, 0, 3]]])", 0},
        {R"([["r", [0, 5, 0, 1]], ["r", [0, 5, 3, 3]], ["r", [0, 0, 0, 3]], ["r", [5, 5, 0, 3]]])", 0},
        // Two rooms of one name.
        {R"([["r", [0, 2, 0, 0]], ["r", [0, 2, 2, 2]], ["r", [0, 0, 1, 1]], ["r", [2, 2, 1, 1]],
             ["r", [9, 11, 0, 0]], ["r", [9, 11, 2, 2]], ["r", [9, 9, 1, 1]], ["r", [11, 11, 1, 1]]])", 2},
    };
    for (const Case& c : cases) {
        walls() = Json::parse(c.walls);
        EXPECT_EQ(builder::find_outlines(yard()).size(), c.found) << c.walls;
    }
    walls() = Json::parse(R"([["gate", [3, 3, 0, 0]], ["r", [0, 5, 0, 0]], ["r", [0, 5, 3, 3]],
                              ["r", [0, 0, 0, 3]], ["r", [5, 5, 0, 3]]])");
    yard().field("wall_holes") = Json::parse("[[2, 0]]");
    answer({1});
    builder::merge_outlines(yard());
    // The doorway left in the old bottom wall is still open in the outline.
    EXPECT_EQ(*yard().find("wall_holes"), Json::parse("[[2, 0]]"));
    EXPECT_TRUE(gravindor::tile_is_wall(yard(), {2, 0}) && gravindor::is_wall_hole(yard(), {2, 0}));
    EXPECT_FALSE(gravindor::tile_is_wall(yard(), {2, 1}));  // the room's inside stays floor
    EXPECT_EQ(shown[0].prompt, "1 rectangles found. Choose one to merge into a single outline wall.");
    EXPECT_EQ(shown[0].entries[0], "r, x 0 to 5, y 0 to 3, made of 4 walls");
    EXPECT_EQ(walls(), Json::parse(R"([["gate", [3, 3, 0, 0]], ["r", [0, 5, 0, 3], {"outline": true}]])"));
    EXPECT_TRUE(said("1 outline made. Holes in the walls are kept."));
    builder::merge_outlines(yard());
    EXPECT_TRUE(said("No groups of flat walls there form the edge of a rectangle."));
}

TEST_F(Walls, barriers_and_looks_come_and_go_with_their_options_record) {
    Json& wall = walls()[1];
    // Iron bars on a wall without options, then nothing: back to two elements.
    answer({2, 1});
    builder::set_wall_barrier(yard(), wall);
    EXPECT_EQ(wall[2], Json({{"barrier", "bars"}}));
    EXPECT_TRUE(said("fence can now be talked across, as iron bars."));
    builder::set_wall_barrier(yard(), wall);
    EXPECT_EQ(shown[1].entries[1], "Iron bars, current");
    EXPECT_EQ(wall.size(), 2u);
    EXPECT_TRUE(said("fence is solid again."));
    // A tent look, then the look its name gives.
    answer({6, 1});
    builder::set_wall_style(yard(), wall);
    EXPECT_EQ(wall[2], Json({{"style", "tent"}}));
    EXPECT_TRUE(said("fence now looks like tent, with a peaked canvas roof."));
    builder::set_wall_style(yard(), wall);
    EXPECT_EQ(shown[3].entries[5], "Tent, with a peaked canvas roof, current");
    EXPECT_EQ(wall.size(), 2u);

    for (const auto& [value, text] : std::vector<std::pair<Json, std::string>>{
             {true, "yes, as a counter"}, {"Counter", "yes, as a counter"}, {"", "no"}, {nullptr, "no"}, {"window", "yes, as a window or hatch"}})
        EXPECT_EQ(builder::barrier_text(value), text) << value;
    Json obstacle = {{"barrier", "table"}};
    answer({1});
    builder::pick_barrier(obstacle);
    EXPECT_FALSE(obstacle.contains("barrier"));
}

TEST_F(Walls, a_maze_walked_to_its_corners_is_previewed_kept_and_removed_as_a_whole) {
    // Bottom left to top right, hedge, no loops, no frame, number 77, try another, use it.
    answer({1, 1, 1, 2, 2, 2, 1});
    keys->type("77").press(SDLK_RETURN);
    EXPECT_TRUE(builder::add_maze(yard()));
    walk_corners({{10, 10}, {20, 10}, {20, 16}, {10, 16}});
    const maze::Maze same = maze::generate_maze({10, 20, 10, 16}, {10, 10}, {20, 16}, 77);
    EXPECT_TRUE(said("Maze number 77. It starts at 10, 10 and ends at 20, 16. The shortest way through is " +
                     std::to_string(same.route.size() - 1) + " steps, and it is built from " +
                     std::to_string(same.walls.size()) + " walls."));
    EXPECT_EQ(shown[1].entries[0], "hedge");
    const std::size_t before = 2;
    ASSERT_GT(walls().size(), before);
    const Json& first = walls()[before];
    EXPECT_EQ(first[2].at("maze"), "Maze 1");
    EXPECT_NE(first[2].at("seed"), 77);  // "Try a different one" drew a new number
    EXPECT_EQ(builder::next_maze_label(yard()), "Maze 2");

    walls().push_back(Json::parse(R"(["hedge", [30, 30, 30, 30], {"maze": "Maze 10", "seed": 1}])"));
    EXPECT_EQ(builder::maze_labels(yard()), (std::vector<std::string>{"Maze 1", "Maze 10"}));
    answer({1});
    answer_yes({true});
    builder::remove_maze(yard());
    EXPECT_EQ(walls(), Json::parse(R"([["hedge", [0, 0, 0, 3]], ["fence", [5, 5, 0, 0]],
                                       ["hedge", [30, 30, 30, 30], {"maze": "Maze 10", "seed": 1}]])"));
    EXPECT_TRUE(said("Maze 1 removed."));
}

TEST_F(Walls, the_page_adds_a_region_by_its_corners_and_acts_on_its_entries) {
    // A region: named, not announced, its own sand footsteps.
    keys->type("Dunes").press(SDLK_RETURN);
    // Not announced (No), its own footsteps (Yes), sand.
    answer({2, 1, 10});
    EXPECT_TRUE(builder::add_shape("region", yard()));
    walk_corners({{2, 2}, {6, 2}, {6, 5}, {2, 5}});
    EXPECT_EQ(yard().field("regions").back(),
              (Json{"Dunes", {2, 6, 2, 5}, {{"announce", false}, {"surface", "sand"}, {"foot_sounds", builder::foot_dict()[8].sounds}}}));
    EXPECT_TRUE(said("Dunes added."));
    // Its ground is heard at once: sand inside, the map's own ground outside.
    auto steps_at = [](Tile t) {
        stand(0, t);
        const auto list = player.get_foot_list().list;
        return std::holds_alternative<Json*>(list) ? *std::get<Json*>(list) : Json("built-in");
    };
    EXPECT_EQ(steps_at({3, 3}), Json(builder::foot_dict()[8].sounds));
    EXPECT_NE(steps_at({12, 12}), Json(builder::foot_dict()[8].sounds));
    // A small wall is solid without a question.
    answer({1});
    EXPECT_TRUE(builder::add_shape("wall", yard()));
    walk_corners({{8, 0}, {9, 0}, {9, 9}, {8, 9}});
    EXPECT_TRUE(said("It is too small to have an inside, so it is solid."));
    EXPECT_EQ(walls().back(), Json::parse(R"(["hedge", [8, 9, 0, 9]])"));

    // Regions, Dunes, jump to it: the manager closes with the hero inside.
    answer({2, 1, 1});
    EXPECT_TRUE(builder::shapes_menu(yard()));
    EXPECT_EQ(shown.back().prompt, "Dunes, x 2 to 6, y 2 to 5, not announced, Sand.");
    EXPECT_TRUE(said("Standing at 4, 3 near Dunes, in Yard."));
    // Walls: the list ends with the merger, the maze removal and Back; delete the fence.
    answer({1, 2, 4, 5, 3});
    answer_yes({true});
    EXPECT_FALSE(builder::shapes_menu(yard()));
    EXPECT_EQ(shown[shown.size() - 4].entries.size(), 3u + 3u);
    EXPECT_EQ(walls().size(), 2u);
    EXPECT_TRUE(said("Deleted."));
}

TEST_F(Walls, a_solid_wall_over_every_open_tile_is_refused_with_its_reason) {
    const std::string reason =
        "That wall would cover every open tile of Yard, leaving nowhere to stand or walk. Nothing was "
        "changed.";
    const std::vector<Tile> whole = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
    // Drawn solid over the whole map: refused, and nothing is added.
    const Json before = walls();
    answer({1, 1});
    EXPECT_TRUE(builder::add_shape("wall", yard()));
    walk_corners(whole);
    EXPECT_EQ(walls(), before);
    EXPECT_TRUE(said(reason));
    EXPECT_FALSE(said("hedge added."));

    // Drawn as an outline it leaves the inside open; made solid afterwards, it is refused too.
    answer({1, 2});
    EXPECT_TRUE(builder::add_shape("wall", yard()));
    walk_corners(whole);
    ASSERT_EQ(walls().size(), before.size() + 1);
    lines.clear();
    answer({5, std::nullopt});
    builder::shape_actions(yard(), "wall", walls().back());
    EXPECT_TRUE(said(reason));
    EXPECT_TRUE(builder::is_outline(walls().back()));
    EXPECT_FALSE(said("It is solid again."));
}

}  // namespace
}  // namespace builder_test
