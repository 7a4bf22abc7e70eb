// The "Building manager." menu, the place menu and the prompts pages are made of.
#include <fstream>

#include "base/errlog.h"
#include "builder_fixture.h"
#include "game/game.h"
#include "menus/menus.h"
#include "tables/tables.h"

namespace builder_test {
namespace {

// Drives the builder's menus with scripted picks and checks the rows offered, the words spoken and
// the data left behind. A test sets up maps and a standing tile, queues picks with answer, then
// opens builder_menu or calls a page or prompt directly. Picks count from 1 and std::nullopt backs
// out of a menu. The menus pile up in shown and the spoken text in lines, so indexes into shown
// run on across several openings in one test. Unfinished walks live in builder::scratch, which
// outlasts a closed manager.
class Manager : public Builder {};

TEST_F(Manager, a_plain_map_with_nothing_pending_offers_the_pages_with_their_counts) {
    // The null triggers value has to count as 0, just as the quests with no entry here do, while
    // the two empty objects make "Wall hangings (2)".
    add_map("Cellar", {{"hangings", Json::array({Json::object(), Json::object()})}, {"triggers", nullptr}});
    stand(0, {3, 3});
    tables::scenes_list = {make_record({{"id", "s1"}}), make_record({{"id", "s2"}}), make_record({{"id", "s3"}})};
    tables::monsters_by_id = {{"rat0", make_record({})}, {"rat1", make_record({})}};
    EXPECT_EQ(manager_labels(), (std::vector<std::string>{
                                    "This map: Cellar",
                                    "Assets on this map",
                                    "Assets on all maps",
                                    "Walls and regions",
                                    "Wall hangings (2)",
                                    "Furniture and features (0)",
                                    "Invisible triggers (0)",
                                    "Place something new",
                                    "Cutscenes (3)",
                                    "Items and gear",
                                    "Quests (0)",
                                    "Monsters (2)",
                                    "Maps and travel",
                                    "Save and export",
                                    "Close the manager",
                                }));
}

TEST_F(Manager, pending_walks_come_first_in_their_order_and_the_zone_rows_only_outdoors) {
    Json zones = Json::parse(R"([{"name": "Meadow", "coords": [0, 5, 0, 5]}])");
    add_map("Outside", {{"overworld", 1}, {"zone_dicts", zones}});
    // Tile (9, 9) lies outside Meadow, which covers 0 to 5 both ways, so no "This zone" row may
    // appear until the hero moves to (2, 2).
    stand(0, {9, 9});
    builder::scratch.pending_exit = builder::ExitWalk{{{"name", "Trapdoor"}}, nullptr, 0, {}};
    // The walk keeps a pointer to its map, so it can be made only once add_map has filled
    // world_list[0].
    builder::scratch.corners = builder::CornerWalk{"zone", {}, nullptr, &world_list[0]};
    std::vector<std::string> labels = manager_labels();
    // Stops the test here if there are fewer than six rows, since begin() + 6 would then run past
    // the end.
    ASSERT_GE(labels.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + 6),
              (std::vector<std::string>{"Confirm the exit destination here, for Trapdoor",
                                        "Cancel setting the exit destination",
                                        "Mark this corner, number 1 of 4, for the zone", "Cancel the zone",
                                        "This map: Outside", "All zones of this map"}));

    // The row names the corner about to be marked, one more than the points held: none gives
    // number 1, and these three give number 4.
    builder::scratch.corners->points = {{1, 1}, {2, 2}, {3, 3}};
    builder::scratch.pending_exit.reset();
    builder::scratch.pending_teleport = builder::TeleportWalk{};
    stand(0, {2, 2});
    labels = manager_labels();
    EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + 6),
              (std::vector<std::string>{"Confirm the teleport destination here",
                                        "Cancel setting the teleport destination",
                                        "Mark this corner, number 4 of 4, for the zone", "Cancel the zone",
                                        "This zone: Meadow", "This map: Outside"}));
}

TEST_F(Manager, a_walk_begun_in_one_opening_is_offered_at_the_next_and_a_true_answer_closes) {
    add_map("Hall");
    stand(0, {3, 3});
    // Place something new, a wall: the walk begins and the manager closes at once.
    answer({8, 5});
    builder::builder_menu();
    // Two menus were shown, the manager and the place menu. A third would mean the manager had
    // come back after the wall walk began.
    EXPECT_EQ(shown.size(), 2u);
    // The next opening: the corner row first; marking it closes the manager again.
    answer({1});
    builder::builder_menu();
    EXPECT_EQ(shown[2].entries[0], "Mark this corner, number 1 of 4, for the wall");
    // An assert, not an expect, because the next line dereferences the optional.
    ASSERT_TRUE(builder::scratch.corners);
    EXPECT_EQ(builder::scratch.corners->points, (std::vector<Tile>{{3, 3}}));
    // Closing and backing out save nothing and leave the walk offered.
    answer({static_cast<int>(manager_labels().size())});
    builder::builder_menu();
    answer({std::nullopt});
    builder::builder_menu();
    EXPECT_EQ(shown.back().entries[0], "Mark this corner, number 2 of 4, for the wall");
    EXPECT_FALSE(std::filesystem::exists("data/builder_export"));
}

TEST_F(Manager, a_failing_page_is_reported_and_logged_and_the_builder_stays_open_with_its_edits) {
    add_map("Hall");
    stand(0, {3, 3});
    // The chest's editor takes its record as it is the first time and fails every time after.
    int edits = 0;
    // The count is compared before it goes up: the call made while placing sees 0 and returns the
    // record unchanged, and the later edit sees 1 and throws. The chest therefore exists before
    // anything fails.
    builder::EDITORS["chest"] = [&edits](const Json& d, item*) {
        if (edits++ > 0) throw std::runtime_error("the chest's record is in pieces");
        return builder::EditResult{"done", d};
    };
    testing::internal::CaptureStderr();
    // Place a chest; then the assets on this map, the chests, that chest, edit it: the page fails,
    // the manager is shown again and closed.
    answer({8, 1, 2, 1, 1, 2, std::nullopt});
    builder::builder_menu();
    const std::string log = testing::internal::GetCapturedStderr();
    // One menu for each of the seven picks: manager, place menu, manager again, three levels of
    // the assets page, and the manager after the failure. Unlike beginning a wall, placing a chest
    // brings the manager back.
    ASSERT_EQ(shown.size(), 7u);
    EXPECT_EQ(shown[6].prompt, "Building manager.");
    EXPECT_TRUE(said("That didn't work: Assets on this map failed. Your changes are still here, and the errors log "
                     "has the details."));
    // The exception's own text belongs in the log, while the spoken message names just the page
    // that failed.
    EXPECT_NE(log.find("[builder] \"Assets on this map\" failed: the chest's record is in pieces"), std::string::npos)
        << log;
    ASSERT_EQ(chest_list.size(), 1u);
    EXPECT_EQ(chest_list[0].name, "A wooden chest");
}

TEST_F(Manager, old_footstep_patches_turn_into_regions_once_and_the_count_is_said) {
    add_map("A", {{"footstep_areas", Json::parse(R"([{"name": "mud", "coords": [1, 2, 1, 2], "foot_sounds": ["x"]},
                                                     {"name": "hay", "coords": [3, 4, 3, 4], "foot_sounds": [],
                                                      "surface": "grass"}])")}});
    add_map("B", {{"footstep_areas", Json::parse(R"([{"name": "ice", "coords": [0, 0, 0, 0], "foot_sounds": []}])")}});
    stand(0, {5, 5});
    // One Escape for each of the two openings below.
    answer({std::nullopt, std::nullopt});
    builder::builder_menu();
    // Two patches on A and one on B make 3, so maps the hero isn't standing on are converted too.
    EXPECT_EQ(lines.front(), narrator_case("3 footstep patches are now regions with footsteps, since they are the same thing."));
    // Each patch becomes name, coords and options. A patch with no surface gets an explicit null,
    // and announce is false so the new region stays unspoken.
    EXPECT_EQ(world_list[0].info->at("regions"),
              Json::parse(R"([["mud", [1, 2, 1, 2], {"announce": false, "surface": null, "foot_sounds": ["x"]}],
                              ["hay", [3, 4, 3, 4], {"announce": false, "surface": "grass", "foot_sounds": []}]])"));
    EXPECT_FALSE(world_list[1].info->contains("footstep_areas"));
    lines.clear();
    builder::builder_menu();
    // The streamed lines.front() is evaluated only when the expectation fails, so it never reads
    // from an empty list.
    EXPECT_TRUE(lines.empty()) << lines.front();
}

TEST_F(Manager, toggling_the_hole_in_front_twice_leaves_the_holes_as_they_were) {
    grid_map& hall = add_map("Hall", {{"wall_holes", Json::parse("[[4, 4]]")}});
    // Facing "upright" from (3, 3) puts (4, 4) in front, the tile already listed as a hole. The
    // first toggle therefore closes it and the second opens it again.
    stand(0, {3, 3}, "upright");
    EXPECT_FALSE(builder::toggle_hole());
    EXPECT_EQ(hall.info->at("wall_holes"), Json::parse("[]"));
    EXPECT_FALSE(builder::toggle_hole());
    EXPECT_EQ(hall.info->at("wall_holes"), Json::parse("[[4, 4]]"));
    EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
              (std::vector<std::string>{narrator_case("Hole closed."), narrator_case("Hole opened.")}));
}

TEST_F(Manager, the_place_menu_back_and_escape_show_the_manager_again) {
    add_map("Hall");
    stand(0, {3, 3});
    // Pick 8 opens the place menu and 10 is its last row, back. The second 8 opens it again for
    // the first Escape, and the last Escape leaves the manager, which makes five menus.
    answer({8, 10, 8, std::nullopt, std::nullopt});
    builder::builder_menu();
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[1].prompt, "Place something new.");
    EXPECT_EQ(shown[1].entries.size(), 10u);
    EXPECT_EQ(shown[2].prompt, "Building manager.");
    EXPECT_EQ(shown[4].prompt, "Building manager.");
}

TEST_F(Manager, the_prompts_answer_indexes_presets_and_typed_values) {
    answer({3, std::nullopt});
    // Picks count from 1 but menu answers with an index from 0, so pick 3 gives 2.
    EXPECT_EQ(builder::menu({"a", "b", "c"}, "Pick."), std::optional<std::size_t>(2));
    EXPECT_EQ(builder::menu({"a", "b", "c"}, "Pick."), std::nullopt);

    answer({2});
    EXPECT_EQ(builder::pick_number("How many?", {1, 2, 3}, {.current = 2, .suffix = " tiles"}), Json(2));
    EXPECT_EQ(shown.back().entries,
              (std::vector<std::string>{"1 tiles", "2 tiles, current", "3 tiles", "Another amount"}));
    answer({1});
    // With other set to nullopt the "Another amount" row is gone. A value found in words is shown
    // by its word, so 0.3 reads "very fast", while 1.0 has none and stays a number.
    builder::pick_number("Pace?", {0.3, 1.0}, {.other = std::nullopt, .words = {{0.3, "very fast"}}});
    EXPECT_EQ(shown.back().entries, (std::vector<std::string>{"very fast", "1.0"}));

    // Three presets put the typed amount in row 4. What is typed need not be near the presets, and
    // a minus sign is accepted.
    answer({4});
    keys->type("-5").press(SDLK_RETURN);
    EXPECT_EQ(builder::pick_number("How many?", {1, 2, 3}), Json(-5));

    // The second "Gate" is dropped, so typing a different name is row 3 and not row 4.
    answer({3});
    keys->type("Hatch").press(SDLK_RETURN);
    EXPECT_EQ(builder::pick_name("Name?", {"Gate", "Door", "Gate"}), std::optional<std::string>("Hatch"));
    EXPECT_EQ(shown.back().entries, (std::vector<std::string>{"Gate", "Door", "Type a different name"}));

    keys->type("Kell").press(SDLK_RETURN);
    // The typed text replaces the current name and is not added to it: the answer is "Kell", not
    // "BramKell".
    EXPECT_EQ(builder::ask_text("Name?", "Bram"), "Kell");
    EXPECT_TRUE(said("Name? Currently: Bram"));
}

TEST_F(Manager, labels_of_tracks_music_and_hours) {
    struct Track {
        Json path;
        const char* name;
    };
    // Either kind of slash ends the folder part, the extension goes, underscores turn into spaces,
    // the first letter is raised, and a number stuck to a word is split off: "boss battle1.ogg"
    // gives "Boss battle 1". The 1 in brackets gets no extra space, and a name that is nothing but
    // a leading dot and letters is kept whole.
    const Track tracks[] = {{nullptr, "none"},
                            {"", "none"},
                            {"sfx/music/boss battle1.ogg", "Boss battle 1"},
                            {"sfx\\music\\castle.ogg", "Castle"},
                            {"plain", "Plain"},
                            {"sfx/music/dungeon_cave2.ogg", "Dungeon cave 2"},
                            {"sfx/music/Ashes of Gravindor (Endless Descent) (1).ogg",
                             "Ashes of Gravindor (Endless Descent) (1)"},
                            {".hidden", ".hidden"}};
    for (const Track& t : tracks) EXPECT_EQ(builder::track_name(t.path), t.name) << t.path;
    // Here an empty path and a null one must differ, although track_name calls both "none".
    EXPECT_EQ(builder::music_label(""), "no music");
    EXPECT_EQ(builder::music_label(nullptr), "none");
    // Hours 0 and 12 are the edge cases, as both read 12; 13 becomes 1 PM.
    const std::pair<int, const char*> hours[] = {{0, "12 AM"}, {12, "12 PM"}, {13, "1 PM"}, {23, "11 PM"}, {6, "6 AM"}};
    for (const auto& [h, text] : hours) EXPECT_EQ(builder::hour_label(h), text);
}

TEST_F(Manager, alt_f4_with_the_manager_open_bids_the_hero_farewell_by_name) {
    add_map("Cellar");
    stand(0, {1, 1});
    // The game's own way out, as the game wires it.
    menu_hooks::game_exit = game_exit;
    player.name = "Aria";
    const std::string farewell = "Farewell, " + player.title() + ", see you next time!";
    // The keys wait until a menu is open, so the exit is taken from inside the manager's loop and
    // has to pass out through builder_menu as ProgramExit.
    keys->when([] { return window::menu_mode_depth > 0; }).chord(SDLK_LALT, SDLK_F4);
    EXPECT_THROW(builder::builder_menu(), window::ProgramExit);
    std::ifstream transcript("data/text output.txt");
    std::vector<std::string> written;
    for (std::string line; std::getline(transcript, line);) written.push_back(line);
    // The farewell may stand anywhere in the transcript, since other spoken lines are written
    // there too.
    EXPECT_NE(std::find(written.begin(), written.end(), farewell), written.end())
        << ::testing::PrintToString(written);
}

}  // namespace
}  // namespace builder_test
