// Fixtures and wall hangings in the builder: the rectangle in front of the hero, labels and sizes,
// placing, the fixture page with its flames, strength and height, and the hanging pages.
#include "builder_fixture.h"
#include "sensing/sensing.h"
#include "props/fixtures.h"

namespace builder_test {
namespace {

using Lines = std::vector<std::string>;

class Fixtures : public Builder {
  protected:
    void SetUp() override {
        Builder::SetUp();
        add_map("Hall", {{"coords", {0, 30, 0, 30}}}, 30);
        stand(0, {10, 5}, "up");
    }
    grid_map& hall() { return world_list[0]; }
    static bool has_line(const Lines& lines, const std::string& start) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); });
    }
};

TEST_F(Fixtures, the_rectangle_in_front_of_the_hero_runs_away_from_them_with_an_even_width_to_their_right) {
    struct Case {
        const char* facing;
        int w, d;
        Rect rect;
        const char* look_back;
    };
    const Case cases[] = {
        {"up", 3, 2, {9, 11, 6, 7}, "s"},   {"up", 2, 1, {10, 11, 6, 6}, "s"},  {"down", 2, 2, {9, 10, 3, 4}, "n"},
        {"left", 2, 1, {9, 9, 5, 6}, "e"},  {"right", 3, 1, {11, 11, 4, 6}, "w"}, {"up", 4, 1, {9, 12, 6, 6}, "s"},
    };
    for (const Case& c : cases) {
        stand(0, {10, 5}, c.facing);
        const auto here = builder::fix_rect_here(c.w, c.d);
        ASSERT_TRUE(here) << c.facing;
        EXPECT_EQ(here->first, c.rect) << c.facing << " " << c.w << " by " << c.d;
        EXPECT_EQ(here->second, c.look_back) << c.facing;
    }
    stand(0, {10, 5}, "upright");
    EXPECT_FALSE(builder::fix_rect_here(1, 1));

    EXPECT_EQ(builder::fix_label(Json::parse(R"({"kind": "fireplace", "coords": [9, 9, 5, 6]})")),
              "Fireplace, 1 by 2, at x 9, y 5");
    EXPECT_EQ(builder::fix_label(Json::parse(R"({"kind": "campfire", "coords": [3, 3, 4, 4]})")),
              "Campfire, 1 by 1, at x 3, y 4");
    answer({2, 13});
    keys->type("12").press(SDLK_RETURN);
    EXPECT_EQ(builder::pick_fix_size("fireplace"), (std::pair<int, int>{2, 12}));
    EXPECT_EQ(shown[0].entries[1], "2, current");
    EXPECT_EQ(shown[1].entries[0], "1, current");
}

TEST_F(Fixtures, a_placed_fixture_faces_the_hero_blocks_by_its_kind_and_is_listed) {
    answer({std::nullopt});
    EXPECT_FALSE(builder::fixtures_menu(hall()));
    EXPECT_EQ(hall().info->at("fixtures"), Json::array());
    // Place a table at its size, named; a rug with no name; Back.
    answer({1, 5, 2, 1, 2, 9, 3, 2, 4});
    keys->type("  The long table ").press(SDLK_RETURN).type("  ").press(SDLK_RETURN);
    keys->type("  ").press(SDLK_RETURN).type("  ").press(SDLK_RETURN);
    EXPECT_FALSE(builder::fixtures_menu(hall()));
    EXPECT_EQ(shown[2].entries[0], "Fireplace, 2 by 1");
    EXPECT_EQ(shown[2].entries.at(18), "Stage, 16 by 6");
    const Json& list = hall().info->at("fixtures");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], Json::parse(R"({"kind": "table", "coords": [10, 11, 6, 6], "facing": "s", "name": "The long table"})"));
    EXPECT_EQ(list[1], Json::parse(R"({"kind": "rug", "coords": [9, 11, 6, 7], "facing": "s"})"));
    EXPECT_TRUE(said("The long table, 2 by 1, at x 10, y 6 placed. Pick it from the list to change it."));
    EXPECT_FALSE(builder::is_standable(hall(), 11, 6)) << "the table is a wall now";
    EXPECT_TRUE(builder::is_standable(hall(), 9, 7)) << "the rug is not";
    EXPECT_EQ(shown.back().entries[0], "The long table, 2 by 1, at x 10, y 6");
}

// Furniture is refused where a chest or a person would be: a table whose rectangle covers a person
// or a chest is not placed, and one over open floor is.
TEST_F(Fixtures, furniture_over_a_person_or_a_chest_is_refused_as_a_chest_on_a_taken_tile_is) {
    make<npc>({{"name", "Mira"}, {"world", 0}, {"coords", {10, 6}}, {"id", "npc_mira"}, {"types", Json::array()},
               {"talk", Json::array()}});
    make_chest("a crate", 0, {21, 6});
    struct Case {
        Tile hero;   // facing up: a table 2 by 1 covers the tile ahead and the one to its right
        std::vector<std::optional<int>> answers;
        int returns;  // the usual name and description
        const char* said;
        std::size_t placed;  // the fixtures on the map after it
    };
    const std::optional<int> esc;
    // Place a new one; a table at its size, the usual name and description; Back. Facing the person,
    // nothing is asked; the crate under its second tile refuses its depth, which is asked again and
    // left, as are the width and the kind.
    const Case cases[] = {
        {{10, 5}, {1, -1}, 0, "Something is already standing here. Step to an empty tile first.", 0},
        {{20, 5}, {1, 5, 2, 1, esc, esc, esc, -1}, 0, "Something is already standing here. Step to an empty tile first.", 0},
        {{4, 5}, {1, 5, 2, 1, -1}, 2, "Table, 2 by 1, at x 4, y 6 placed. Pick it from the list to change it.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hero[0]));
        stand(0, c.hero, "up");
        shown.clear();
        answer(c.answers);
        for (int i = 0; i < c.returns; ++i) keys->press(SDLK_RETURN);
        const std::size_t heard = lines.size();
        EXPECT_FALSE(builder::fixtures_menu(hall()));
        EXPECT_TRUE(std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(heard), lines.end(),
                                [&](const std::string& l) { return l.find(c.said) != std::string::npos; }))
            << c.said;
        EXPECT_EQ(hall().info->at("fixtures").size(), c.placed);
        EXPECT_EQ(shown.size(), c.answers.size());
        EXPECT_TRUE(keys->finished());
    }
}

TEST_F(Fixtures, the_fixture_page_shows_flame_and_sound_lines_by_kind_and_stores_only_what_is_not_usual) {
    Json& fire = builder::fix_list(hall()).emplace_back(Json::parse(R"({"kind": "campfire", "coords": [4, 4, 7, 7]})"));
    answer({std::nullopt});
    builder::edit_fixture(hall(), fire);
    const Lines first = shown[0].entries;
    for (const char* line : {"Flame colour: the usual orange", "Flame strength: usual", "Stands at: the floor",
                             "Makes its own sound: yes", "Trigger: none", "Facing: worked out from the walls"})
        EXPECT_NE(std::find(first.begin(), first.end(), line), first.end()) << line;
    EXPECT_EQ(shown[0].prompt, "Campfire, 1 by 1, at x 4, y 7.");

    // Strength: bright; height: table; flame: typed Deep Sky Blue after a refused one; Size 3 by 2;
    // facing east; Back.
    answer({9, 3, 10, 3, 8, 16, 4, 3, 2, 5, 4, 15});
    keys->type("not a colour").press(SDLK_RETURN).type("Deep Sky Blue").press(SDLK_RETURN);
    builder::edit_fixture(hall(), fire);
    EXPECT_EQ(fire.at("glow"), 1.5);
    EXPECT_EQ(fire.at("lift"), 0.8);
    EXPECT_EQ(fire.at("flame"), "deepskyblue");
    EXPECT_TRUE(said("That colour name is not in the list. Try another."));
    EXPECT_EQ(fire.at("coords"), Json({4, 6, 7, 8}));
    EXPECT_EQ(fire.at("facing"), "e");
    const Lines& last = shown.back().entries;
    for (const char* line : {"Flame colour: deepskyblue", "Flame strength: bright", "Stands at: table height",
                             "Size: 3 by 2", "Facing: east"})
        EXPECT_NE(std::find(last.begin(), last.end(), line), last.end()) << line;
    EXPECT_EQ(shown[shown.size() - 5].entries[0], "1, current") << "the size question starts from the counts";

    // Back to the usual strength and the floor; a custom flame; a glow of 9 reads dazzling.
    fire["flame"] = "255.100.0";
    EXPECT_EQ(builder::flame_text(fire), "a custom colour");
    answer({9, 2, 10, 1, 15});
    builder::edit_fixture(hall(), fire);
    EXPECT_FALSE(fire.contains("glow"));
    EXPECT_FALSE(fire.contains("lift"));
    fire["glow"] = 9;
    EXPECT_EQ(builder::glow_text(fire), "dazzling");
    fire["glow"] = 2.0;
    EXPECT_EQ(builder::glow_text(fire), "bright");

    // A rug turned into a campfire gains the flame and sound lines and blocks the way.
    Json& rug = builder::fix_list(hall()).emplace_back(Json::parse(R"({"kind": "rug", "coords": [12, 12, 12, 12]})"));
    answer({std::nullopt});
    builder::edit_fixture(hall(), rug);
    EXPECT_FALSE(has_line(shown.back().entries, "Flame colour"));
    EXPECT_FALSE(has_line(shown.back().entries, "Makes its own sound"));
    EXPECT_TRUE(builder::is_standable(hall(), 12, 12));
    answer({3, 2, std::nullopt});
    builder::edit_fixture(hall(), rug);
    EXPECT_TRUE(has_line(shown.back().entries, "Flame colour"));
    EXPECT_TRUE(has_line(shown.back().entries, "Makes its own sound"));
    EXPECT_FALSE(builder::is_standable(hall(), 12, 12));
    // And told not to block the way, its wall goes at the rebuild.
    answer({6, std::nullopt});
    answer_yes({false});
    builder::edit_fixture(hall(), rug);
    EXPECT_TRUE(builder::is_standable(hall(), 12, 12));
}

TEST_F(Fixtures, questions_that_offer_leaving_the_answer_empty_take_enter_alone) {
    // A rug placed with the usual name and text.
    answer({1, 9, 3, 2, 3});
    keys->press(SDLK_RETURN).press(SDLK_RETURN);
    EXPECT_FALSE(builder::fixtures_menu(hall()));
    EXPECT_EQ(hall().info->at("fixtures"),
              Json::parse(R"([{"kind": "rug", "coords": [9, 11, 6, 7], "facing": "s"}])"));

    // On the page: the name and the description go back to the usual ones; the typed colour is
    // left as it was.
    Json& fire = builder::fix_list(hall()).emplace_back(Json::parse(
        R"({"kind": "campfire", "coords": [4, 4, 7, 7], "name": "Old fire", "description": "Smoky.", "flame": "teal"})"));
    answer({1, 2, 8, 16, 15});
    keys->press(SDLK_RETURN).press(SDLK_RETURN).press(SDLK_RETURN);
    builder::edit_fixture(hall(), fire);
    EXPECT_EQ(fire, Json::parse(R"({"kind": "campfire", "coords": [4, 4, 7, 7], "flame": "teal"})"));
    EXPECT_FALSE(said("You must enter something."));
}

TEST_F(Fixtures, a_fixture_moves_to_the_faced_tiles_jumps_beside_and_deletes_to_an_empty_list) {
    Json& bench = builder::fix_list(hall()).emplace_back(Json::parse(R"({"kind": "counter", "coords": [2, 4, 2, 2]})"));
    stand(0, {20, 20}, "left");
    answer({9, std::nullopt});
    builder::edit_fixture(hall(), bench);
    EXPECT_EQ(bench.at("coords"), Json({19, 19, 19, 21}));
    EXPECT_TRUE(said("Moved."));
    stand(0, {5, 5}, "upleft");
    answer({9, std::nullopt});
    builder::edit_fixture(hall(), bench);
    EXPECT_TRUE(said("Face straight up, down, left or right first."));

    answer({10});
    EXPECT_TRUE(builder::edit_fixture(hall(), bench));
    EXPECT_EQ(player.coords, (std::array<int, 2>{19, 18})) << "the tile south of the middle column";
    EXPECT_EQ(player.facing, "up");

    answer({11, 11});
    answer_yes({false, true});
    EXPECT_FALSE(builder::edit_fixture(hall(), bench));
    EXPECT_EQ(questions[0], "Delete Counter?");
    EXPECT_TRUE(said("Deleted."));
    EXPECT_EQ(hall().info->at("fixtures"), Json::array());
}

TEST_F(Fixtures, a_hanging_goes_on_the_faced_side_of_a_wall_tile_once_and_with_a_description) {
    hall().field("walls") = Json::parse(R"([["stone", [0, 30, 8, 8]], ["stone", [14, 14, 4, 6]]])");
    hall().field("wall_holes") = Json::parse("[[12, 8]]");
    answer({std::nullopt});
    EXPECT_FALSE(builder::hangings_menu(hall()));
    EXPECT_EQ(shown[0].entries, (Lines{"Hang something on the wall I am facing", "Back"}));
    EXPECT_EQ(hall().info->at("hangings"), Json::array());

    struct Case {
        Tile at;
        const char* facing;
        const char* said;
    };
    const Case refused[] = {
        {{10, 5}, "up", "Stand facing the wall where it should hang, then try again."},
        {{12, 7}, "up", "Stand facing the wall where it should hang, then try again."},  // a wall hole
    };
    for (const Case& c : refused) {
        stand(0, c.at, c.facing);
        builder::add_hanging_here(hall());
        EXPECT_TRUE(said(c.said)) << c.at[0];
    }
    // From the south: a tapestry, named, its description asked until given.
    stand(0, {10, 7}, "up");
    answer({1});
    keys->type("  Old Banner  ").press(SDLK_RETURN).type("  ").press(SDLK_RETURN).type("A faded hunt.").press(SDLK_RETURN);
    builder::add_hanging_here(hall());
    const Json& h = hall().info->at("hangings")[0];
    EXPECT_EQ(h, Json::parse(R"({"type": "tapestry", "coords": [10, 8], "face": "s", "name": "Old Banner", "description": "A faded hunt."})"));
    EXPECT_TRUE(said("Every wall hanging needs a description."));
    EXPECT_TRUE(said("Old Banner at 10, 8 hung. Press enter on it in the game, or pick it from the list, to change it."));
    // The same side again is refused; the north side is free; a diagonal one is refused by either.
    builder::add_hanging_here(hall());
    EXPECT_TRUE(said("Something already hangs there. Pick it from the list to change it."));
    stand(0, {10, 9}, "down");
    answer({4});
    keys->type("  ").press(SDLK_RETURN).type("A round clock.").press(SDLK_RETURN);
    builder::add_hanging_here(hall());
    EXPECT_EQ(hall().info->at("hangings").size(), 2u);
    EXPECT_EQ(builder::hanging_label(hall().info->at("hangings")[1]), "Clock at 10, 8");
    stand(0, {11, 7}, "upleft");
    lines.clear();
    builder::add_hanging_here(hall());
    EXPECT_TRUE(said("Something already hangs there. Pick it from the list to change it."));
    // A solid fixture's tile is wall; an outline wall only on its edge.
    builder::fix_list(hall()).push_back(Json::parse(R"({"kind": "table", "coords": [20, 21, 20, 20]})"));
    builder::fix_apply(hall());
    EXPECT_TRUE(builder::wall_here(hall(), {20, 20}));
    hall().field("walls").push_back(Json::parse(R"(["ring", [25, 29, 25, 29], {"outline": true}])"));
    EXPECT_TRUE(builder::wall_here(hall(), {25, 27}));
    EXPECT_FALSE(builder::wall_here(hall(), {27, 27}));
}

TEST_F(Fixtures, the_hanging_page_changes_kind_colour_height_and_side_and_jumps_in_front) {
    hall().field("walls") = Json::parse(R"([["stone", [0, 30, 8, 8]]])");
    Json& h = builder::hang_list(hall()).emplace_back(Json::parse(R"({"type": "Painting", "coords": [10, 8]})"));
    answer({std::nullopt});
    builder::edit_hanging(hall(), h);
    EXPECT_EQ(shown[0].entries, (Lines{"Kind: Painting", "Name: the usual, Painting", "Description: the usual one for its kind",
                                       "Height: the usual", "Side of the wall: the open side", "Jump to it", "Delete it",
                                       "Done"}));
    EXPECT_EQ(shown[0].prompt, "Painting at 10, 8.");

    // Kind: banner (its text filled in); colour gold; height eye level; side north; Done.
    answer({1, 3, 4, 5, 5, 3, 6, 2, 9});
    builder::edit_hanging(hall(), h);
    EXPECT_EQ(h.at("type"), "banner");
    EXPECT_EQ(h.at("description"), "A long cloth banner hanging from the wall.");
    EXPECT_EQ(h.at("colour"), "gold");
    EXPECT_EQ(h.at("height"), 1.6);
    EXPECT_EQ(h.at("face"), "n");
    EXPECT_EQ(shown[2].entries[0], "Tapestry");
    EXPECT_EQ(shown[2].entries[1], "Painting, current");
    const Lines& last = shown.back().entries;
    EXPECT_EQ(Lines(last.begin(), last.begin() + 6),
              (Lines{"Kind: Banner", "Name: the usual, Banner", "Description: A long cloth banner hanging from the wall.",
                     "Color: gold", "Height: 1.6", "Side of the wall: north"}));

    // A torch offers its flame; the banner's colour stays; a long description is cut.
    h["description"] = std::string(61, 'd');
    answer({1, 11, std::nullopt});
    builder::edit_hanging(hall(), h);
    EXPECT_EQ(h.at("colour"), "gold");
    EXPECT_EQ(shown.back().entries[2], "Description: " + std::string(57, 'd') + "...");
    EXPECT_TRUE(has_line(shown.back().entries, "Flame colour: the usual orange"));
    EXPECT_FALSE(has_line(shown.back().entries, "Color"));

    // Jump: in front of its north side, onto a tile beside that, facing it.
    h.erase("face");
    answer({7});
    EXPECT_TRUE(builder::edit_hanging(hall(), h));
    EXPECT_EQ(player.location, &hall());
    EXPECT_EQ(builder::find_spot(hall(), {10, 7}).value(),
              (builder::Spot{player.coords[0], player.coords[1], player.facing}));
    answer({8});
    answer_yes({true});
    EXPECT_FALSE(builder::edit_hanging(hall(), h));
    EXPECT_TRUE(hall().info->at("hangings").empty());
}

}  // namespace
}  // namespace builder_test
