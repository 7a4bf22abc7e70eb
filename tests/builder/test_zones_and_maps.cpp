// The zones of the overworld, made by walking to their corners, and the maps menu: travel, the hour
// of the game clock and new maps from the blank template.
#include <filesystem>

#include "audio/sounds.h"
#include "builder/place_settings.h"
#include "builder_fixture.h"
#include "world/maps.h"
#include "tests/support/build_dirs.h"

namespace builder_test {
namespace {

namespace fs = std::filesystem;

class Zones : public Builder {
  protected:
    void SetUp() override {
        Builder::SetUp();
        const Json zones = Json::parse(R"([
            {"name": "Meadow", "coords": [0, 5, 0, 5], "foot_sounds": ["m.ogg"]},
            {"name": "Bog", "coords": [3, 8, 3, 8], "foot_sounds": ["b.ogg"], "bg_music": ""}])");
        add_map("Vale", {{"overworld", 1}, {"zone_dicts", zones}, {"foot_sounds", {"v.ogg"}}});
        add_map("Cellar", {{"walls", Json::parse(R"([["Rock", [0, 20, 0, 0]]])")}});
        stand(0, {4, 4});
        builder::scratch = {};
    }
    static gravindor::overworld& vale() { return dynamic_cast<gravindor::overworld&>(world_list[0]); }
    static Json& zones() { return vale().field("zone_dicts"); }
    // Marks the four corners of a walk under way, standing on each.
    static void walk_corners(std::vector<Tile> corners) {
        for (Tile t : corners) {
            stand(0, t);
            builder::mark_corner();
        }
    }
};

TEST_F(Zones, the_zone_underfoot_is_found_only_on_an_overworld_with_zones) {
    EXPECT_EQ(builder::current_zone(), &zones()[0]);
    stand(1, {1, 1});
    EXPECT_EQ(builder::current_zone(), nullptr);
    zones() = Json::array();
    stand(0, {4, 4});
    EXPECT_EQ(builder::current_zone(), nullptr);
    answer({std::nullopt});
    EXPECT_FALSE(builder::zones_menu(vale()));
    EXPECT_EQ(shown[0].entries, (std::vector<std::string>{"Add a zone", "Back"}));
}

TEST_F(Zones, a_new_zone_walked_to_its_corners_is_named_and_told_what_it_overlaps) {
    struct Case {
        std::vector<Tile> corners;
        std::string name, line;
        std::size_t count;
    };
    const std::vector<Case> cases = {
        // Touching Bog's east edge shares its tiles.
        {{{8, 3}, {12, 3}, {12, 6}, {8, 6}}, "Fen", "Fen added. It overlaps Bog; where zones overlap, the earlier one wins.", 3},
        {{{9, 0}, {12, 0}, {12, 2}, {9, 2}}, "Heath", "Heath added.", 4},
        {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, "Meadow", "Cancelled. It needs a name no other zone has.", 4},
        // Names differ by their case.
        {{{1, 1}, {2, 1}, {2, 2}, {1, 2}}, "meadow", "meadow added. It overlaps Meadow; where zones overlap, the earlier one wins.", 5},
    };
    for (const Case& c : cases) {
        answer({std::nullopt});
        EXPECT_TRUE(builder::add_zone(vale()));
        keys->type(c.name).press(SDLK_RETURN);
        walk_corners(c.corners);
        EXPECT_TRUE(said(c.line)) << c.line;
        EXPECT_EQ(zones().size(), c.count) << c.name;
    }
    EXPECT_EQ(zones()[2], Json::parse(R"({"coords": [8, 12, 3, 6], "name": "Fen"})"));
}

TEST_F(Zones, the_zone_page_renames_resets_jumps_and_deletes) {
    // Rename to Meadow (refused), then to Marsh.
    answer({5, 5, std::nullopt});
    keys->type("Meadow").press(SDLK_RETURN).type("Marsh").press(SDLK_RETURN);
    EXPECT_FALSE(builder::zone_page(vale(), zones()[1]));
    EXPECT_EQ(shown[0].prompt, "The zone Bog, x 3 to 8, y 3 to 8.");
    EXPECT_EQ(shown[0].entries[0], "Footsteps: custom sounds");
    EXPECT_EQ(shown[0].entries[1], "Music: no music");
    EXPECT_TRUE(said("Another zone already has that name."));
    EXPECT_EQ(zones()[1].at("name"), "Marsh");

    // Deleting the zone underfoot hands the footsteps to the next zone there; a reset, to the map.
    stand(0, {4, 4});
    vale().apply_zone_settings(vale().workout_zone());
    EXPECT_EQ(*vale().find("foot_sounds"), Json({"m.ogg"}));
    answer({9, 9});
    answer_yes({false, true});
    EXPECT_FALSE(builder::zone_page(vale(), zones()[0]));
    EXPECT_EQ(questions[0], "Delete the zone Meadow?");
    EXPECT_TRUE(said("Deleted."));
    ASSERT_EQ(zones().size(), 1u);
    EXPECT_EQ(*vale().find("foot_sounds"), Json({"b.ogg"}));
    answer({8, 10});
    EXPECT_FALSE(builder::zone_page(vale(), zones()[0]));
    EXPECT_TRUE(said("Marsh now uses the map's settings."));
    EXPECT_EQ(zones()[0], Json::parse(R"({"name": "Marsh", "coords": [3, 8, 3, 8]})"));
    EXPECT_EQ(*vale().find("foot_sounds"), Json({"v.ogg"}));

    // Jump to it: the safe tile nearest its middle, and the manager closes.
    answer({7});
    EXPECT_TRUE(builder::zone_page(vale(), zones()[0]));
    EXPECT_TRUE(said("Standing at 5, 5 near Marsh, in Vale."));
    EXPECT_EQ(player.coords, (Tile{5, 5}));
}

TEST_F(Zones, redoing_an_area_finds_its_zone_even_after_the_list_grew) {
    answer({6});
    EXPECT_TRUE(builder::zone_page(vale(), zones()[1]));
    // A zone added before the walk ends moves the list's records in memory.
    for (int i = 0; i < 20; ++i) zones().push_back({{"name", "Z" + std::to_string(i)}, {"coords", {0, 0, 0, 0}}});
    walk_corners({{10, 10}, {14, 10}, {14, 12}, {10, 12}});
    EXPECT_EQ(zones()[1].at("coords"), Json({10, 14, 10, 12}));
}

class Maps : public Zones {};

TEST_F(Maps, travel_to_coordinates_takes_the_bounds_inclusively_and_refuses_walls_and_things) {
    make_chest("box", 1, {3, 3});
    // Each number outside the map is refused as it is typed and asked again, and so is a y that
    // would put the hero in a wall or on a thing; Escape at the y goes back to the x, and at the x
    // leaves.
    for (const auto& [x, y, inside] : std::vector<std::tuple<std::string, std::string, bool>>{
             {"20", "20", true}, {"21", "3", false}, {"0", "-1", false}, {"0", "0", false}, {"3", "3", false},
             {"0", "1", true}}) {
        answer({});
        stand(1, {5, 5});
        keys->type(x).press(SDLK_RETURN).type(y).press(SDLK_RETURN);
        if (!inside) keys->press(SDLK_ESCAPE).press(SDLK_ESCAPE);
        EXPECT_EQ(builder::go_to_coordinates(), inside) << x << "," << y;
        const Tile expected = inside ? Tile{std::stoi(x), std::stoi(y)} : Tile{5, 5};
        EXPECT_EQ(player.coords, expected);
        EXPECT_TRUE(keys->finished()) << x << "," << y;
    }
    EXPECT_TRUE(said("Cellar runs x 0 to 20. 21 won't do."));
    EXPECT_TRUE(said("Cellar runs y 0 to 20. -1 won't do."));
    EXPECT_TRUE(said("0, 0 is inside a wall, so you stay where you are."));
    EXPECT_TRUE(said("box stands at 3, 3, so you stay where you are."));
    // Any map, the first safe tile: the wall row of the cellar is passed over.
    answer({1, 2});
    EXPECT_TRUE(builder::maps_menu());
    EXPECT_TRUE(said("In Cellar at 0, 1."));
}

TEST_F(Maps, the_hour_is_set_with_its_minutes_at_zero) {
    player.time = {9, 41};
    answer({3});
    builder::set_time_of_day();
    EXPECT_EQ(shown[0].prompt, "It is 9 AM now (day). Set the time to?");
    EXPECT_EQ(player.time, (std::array<int, 2>{18, 0}));
    EXPECT_TRUE(said("It is now 6 PM, night."));
    answer({5, 24});
    builder::set_time_of_day();
    EXPECT_EQ(shown[2].entries.size(), 24u);
    EXPECT_EQ(shown[2].entries[18], "6 PM, current");
    EXPECT_EQ(player.time, (std::array<int, 2>{23, 0}));
}

TEST_F(Maps, a_new_map_refuses_a_taken_name_and_a_size_it_cannot_build) {
    fs::copy_file(fs::path(test_support::game_dir()) / "data" / "assets.7z", "data/assets.7z",
                  fs::copy_options::overwrite_existing);
    sounds::all_music = {"sfx/music/vale.ogg", "sfx/music/crypt.ogg"};
    // Escape at the ground goes back to the size, and so on back to the name, which keeps what
    // was typed; Escape there leaves, and no map is made.
    answer({2, 1, std::nullopt, std::nullopt, std::nullopt});
    keys->type("Crypt").press(SDLK_RETURN).press(SDLK_ESCAPE);
    EXPECT_FALSE(builder::new_world());
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[3].prompt, "How big is it?");
    EXPECT_EQ(shown[4].prompt, "What kind of map is it?");
    EXPECT_TRUE(said("What is the new map called? Currently: Crypt"));
    EXPECT_TRUE(said("Cancelled. No map was made."));
    EXPECT_EQ(world_list.size(), 2u);

    // A dungeon of a custom size: the taken name and a size of 0 are refused with a reason.
    answer({2, 5, 7, 2, 1});
    keys->type("Cellar").press(SDLK_RETURN).type("Crypt").press(SDLK_RETURN);
    keys->type("0").press(SDLK_RETURN).type("12").press(SDLK_RETURN).type("9").press(SDLK_RETURN);
    EXPECT_TRUE(builder::new_world());
    EXPECT_TRUE(said("There is already a map called Cellar. Give the new one a name of its own."));
    EXPECT_TRUE(said("A map runs from 1 to 200 east and north of its corner. 0 won't do."));
    ASSERT_EQ(world_list.size(), 3u);
    grid_map& made = world_list[2];
    EXPECT_EQ(made.name(), "Crypt");
    EXPECT_EQ(*made.find("coords"), Json({0, 12, 0, 9}));
    EXPECT_EQ(made.flag("dungeon"), 1);
    EXPECT_EQ(made.flag("town"), 0);
    EXPECT_EQ(*made.find("foot_sounds"), Json(builder::foot_dict()[6].sounds));
    EXPECT_EQ(*made.find("bg_music"), "sfx/music/crypt.ogg");
    EXPECT_EQ(shown[shown.size() - 1].prompt, "Border of Crypt. Currently none.");
    EXPECT_EQ(player.location, &made);
    EXPECT_TRUE(said("Created Crypt and moved you into it. Its settings are under This map."));
}

}  // namespace
}  // namespace builder_test
