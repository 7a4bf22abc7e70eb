// Placing, the asset lists and their actions, corner walks and the summaries, with the editors of the
// kinds stood in for by small doubles.
#include "builder_fixture.h"
#include "tables/tables.h"

namespace builder_test {
namespace {

using builder::EditResult;

// Stands in for every kind's editor, so a test decides how an edit ends and can see which record
// the builder handed over. A test sets `outcome` and `renames` before the call and reads `edited`
// and `replaced` after it.
class Assets : public Builder {
  protected:
    void SetUp() override {
        Builder::SetUp();
        // One double serves all the kinds. It holds this fixture's `this`, so the doubles are put
        // in again for each test.
        for (std::string_view kind : builder::KINDS)
            builder::EDITORS[std::string(kind)] = [this](const Json& d, item* replace) {
                // Logged before the outcome is decided, so a cancelled edit or a walk is recorded
                // too, and the size of `edited` tells how many times an editor was opened.
                edited.push_back(d);
                replaced.push_back(replace);
                Json copy = d;
                // Each call uses up one name from the front; with none left the record goes back
                // under the name it came with.
                if (!renames.empty()) {
                    copy["name"] = renames.front();
                    renames.erase(renames.begin());
                }
                // `outcome` is read when the editor is called, so a test can change it between two
                // calls without putting the doubles in again.
                return EditResult{outcome, copy};
            };
    }
    // "done" builds the record, "cancel" leaves everything as it was, and "walk" closes the
    // builder with nothing built.
    std::string outcome = "done";
    std::vector<std::string> renames;
    std::vector<Json> edited;
    // Null for a new asset, otherwise the item being edited; it runs in step with `edited`.
    std::vector<item*> replaced;
};

TEST_F(Assets, a_new_asset_finished_at_once_has_its_kinds_default_record_on_the_heros_tile) {
    add_map("Hall");
    add_map("Yard");
    stand(1, {3, 4});
    // False because no walk is wanted: a finished or cancelled placing gives false, and only the
    // "walk" outcome below gives true.
    EXPECT_FALSE(builder::place_new("chest"));
    ASSERT_EQ(chest_list.size(), 1u);
    const Json& d = *chest_list[0].dict;
    std::vector<std::string> keys;
    for (const auto& [k, v] : d.items()) keys.push_back(k);
    // The order counts here as well as the names. It isn't alphabetical, so this also holds the
    // records to the order in which their keys were put in.
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "world", "coords", "id", "small_key", "type", "pickable"}));
    EXPECT_EQ(d.at("name"), "A wooden chest");
    EXPECT_EQ(d.at("world"), 1);
    EXPECT_EQ(d.at("coords"), Json({3, 4}));
    // The id is 9 fixed characters and 8 more, 17 in all. Only the length of the tail is checked,
    // not what it holds.
    EXPECT_EQ(d.at("id").get<std::string>().substr(0, 9), "chest_MBS");
    EXPECT_EQ(d.at("id").get<std::string>().size(), 17u);
    // Placing also lists the asset's tile among its map's wall holes, the list that
    // `maybe_close_gap` works on when a thing has gone.
    EXPECT_EQ(world_list[1].info->at("wall_holes"), Json::parse("[[3, 4]]"));
    EXPECT_TRUE(said("Chest placed."));
    EXPECT_EQ(replaced.back(), nullptr);

    // The tile is taken now: no editor, no record.
    EXPECT_FALSE(builder::place_new("obstacle"));
    EXPECT_TRUE(said("Something is already standing here. Step to an empty tile first."));
    // Still the one edit of the chest: the tile is checked before the editor opens, so a refusal
    // costs the designer no typing.
    EXPECT_EQ(edited.size(), 1u);

    stand(1, {5, 5});
    EXPECT_FALSE(builder::place_new("obstacle"));
    const Json& sign = *obstacles_list[0].dict;
    EXPECT_EQ(sign.at("type"), "sign");
    EXPECT_EQ(sign.at("passable"), 0);
    EXPECT_EQ(sign.at("destroy_msg"), "It cannot be destroyed.");
    EXPECT_TRUE(sign.at("destroy_key").is_null());

    // A free tile again, and it stays free: neither the cancelled NPC nor the exit that ends in a
    // walk takes it.
    stand(1, {6, 6});
    outcome = "cancel";
    EXPECT_FALSE(builder::place_new("npc"));
    EXPECT_TRUE(said("Cancelled. Nothing was placed."));
    outcome = "walk";
    EXPECT_TRUE(builder::place_new("exit"));
    EXPECT_TRUE(npc_list.empty());
    EXPECT_TRUE(all_exits.empty());
    // The editor was given the exit although none was built, and its destination starts as null
    // rather than as map 0, which is a real map.
    EXPECT_EQ(edited.back().at("dest"), nullptr);
}

TEST_F(Assets, the_gap_question_comes_only_for_an_empty_hole_inside_a_wall) {
    struct Case {
        const char* why;
        bool in_wall;
        bool other_stays;
        bool listed;
        // It gives both the scripted reply and the number of questions expected, one or none.
        std::optional<bool> reply;  // nothing: no question expected
        // True only if the list is still exactly the one tile 4, 2. The last row starts with an
        // empty list, so its false means that no hole was added.
        bool hole_kept;
    };
    const Case cases[] = {
        {"alone in a wall, answered no", true, false, true, false, true},
        {"alone in a wall, answered yes", true, false, true, true, false},
        {"a hole inside no wall", false, false, true, std::nullopt, true},
        {"another thing still stands there", true, true, true, std::nullopt, true},
        {"not listed as a hole", true, false, false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        // The rows share one fixture. Without this the halls and chests of earlier rows would
        // still be there, and the questions would add up past one.
        clear_world();
        questions.clear();
        // A wall's numbers are x from, x to, y from, y to: this one covers x 0 to 9 on row 2, so
        // the tile 4, 2 lies inside it.
        grid_map& hall = add_map("Hall", {{"walls", c.in_wall ? Json::parse(R"([["stone", [0, 9, 2, 2]]])") : Json::array()},
                                          {"wall_holes", c.listed ? Json::parse("[[4, 2]]") : Json::array()}});
        if (c.other_stays) make_chest("other", 0, {4, 2});
        answer({});
        if (c.reply) answer_yes({*c.reply});
        builder::maybe_close_gap(hall, {4, 2});
        EXPECT_EQ(questions.size(), c.reply ? 1u : 0u) << c.why;
        EXPECT_EQ(hall.info->at("wall_holes") == Json::parse("[[4, 2]]"), c.hole_kept) << c.why;
    }
}

TEST_F(Assets, the_lists_count_each_kind_and_deleting_the_only_chest_leaves_none) {
    add_map("Hall");
    make_chest("box", 0, {2, 2});
    stand(0, {5, 5});
    // Exits: none. Chests: the box, its page, Delete, yes. Then the list is empty; back out.
    answer({2, 1, 1, 4, std::nullopt});
    // The answer to the Delete question; the menu picks above don't cover yes or no questions.
    answer_yes({true});
    EXPECT_FALSE(builder::assets_menu(&world_list[0]));
    // Five picks make five menus: 0 is this page, 1 the same page after the empty Exits, 2 the
    // list of chests, 3 the box's own page, and 4 this page again with the count down to 0.
    EXPECT_EQ(shown[0].entries, (std::vector<std::string>{"Chests (1)", "Exits (0)", "NPCs (0)", "Obstacles (0)",
                                                          "Hidden finds (0)", "Back"}));
    EXPECT_EQ(shown[0].prompt, "Assets on Hall.");
    EXPECT_EQ(shown[2].entries[0], "box, 2, 2");
    EXPECT_EQ(shown[3].prompt, "box, in Hall at 2, 2. Contains nothing, unlocked.");
    EXPECT_EQ(questions.back(), "Delete box? This removes it from the game.");
    EXPECT_EQ(shown[4].entries[0], "Chests (0)");
    EXPECT_TRUE(chest_list.empty());
    // Heard once for Exits, and once when the list of chests is found empty after the deletion.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), narrator_case("There are none.")), 2);
    EXPECT_TRUE(said("Deleted."));
}

// Each kind's row is the one place its words, its list, its maker and its export file come from:
// placing one through the place menu, counting it on the assets page and exporting it all read it.
TEST_F(Assets, each_kind_is_placed_counted_and_exported_through_its_own_row_in_the_menus_order) {
    add_map("Hall");
    // An exit is built only with the destination its page would have asked for.
    builder::EDITORS["exit"] = [](const Json& d, item*) {
        Json copy = d;
        // Map 0 is Hall, the only map here, so the exit leads back into its own map.
        copy["dest"] = 0;
        copy["dx"] = 1;
        copy["dy"] = 1;
        return EditResult{"done", copy};
    };
    for (std::size_t k = 0; k < builder::ASSET_KINDS.size(); ++k) {
        const builder::AssetKind& kind = builder::ASSET_KINDS[k];
        // Each pass needs a tile of its own (2, 3, then 3, 3 and so on), since the one before now
        // holds an asset and would be refused.
        stand(0, {int(k) + 2, 3});
        // Menu answers count from 1 and rows from 0, so the place menu has to list the kinds in
        // the order of ASSET_KINDS.
        answer({int(k) + 1});
        EXPECT_FALSE(builder::place_menu()) << kind.key;
        EXPECT_EQ(shown.back().entries[k], kind.place_line);
        EXPECT_TRUE(said(std::string(kind.singular) + " placed.")) << kind.key;
        const std::vector<item*> placed = builder::registry(kind.key);
        ASSERT_EQ(placed.size(), 1u) << kind.key;
        EXPECT_EQ(placed[0]->name, kind.first_name);
        EXPECT_EQ(builder::kind_of(placed[0]), std::optional<std::string>(kind.key));
    }
    answer({std::nullopt});
    EXPECT_FALSE(builder::assets_menu(&world_list[0]));
    EXPECT_EQ(shown.back().entries, (std::vector<std::string>{"Chests (1)", "Exits (1)", "NPCs (1)",
                                                              "Obstacles (1)", "Hidden finds (0)", "Back"}));
    const std::vector<std::pair<std::string, Json>> files = builder::export_set();
    for (const builder::AssetKind& kind : builder::ASSET_KINDS) {
        // Looked up by file name, so the order of the export and any other files in it don't
        // matter.
        auto file = std::find_if(files.begin(), files.end(),
                                 [&](const auto& f) { return f.first == kind.export_file; });
        ASSERT_NE(file, files.end()) << kind.export_file;
        ASSERT_EQ(file->second.size(), 1u) << kind.export_file;
        EXPECT_EQ(file->second[0].at("name"), kind.first_name) << kind.export_file;
    }
}

TEST_F(Assets, editing_rebuilds_on_done_keeps_on_cancel_and_hands_up_a_walk) {
    add_map("Hall");
    make_chest("box", 0, {2, 2});
    renames = {"crate"};
    // Kept only to be compared as an address. The edit rebuilds the item, so from there on the
    // test works with `made`.
    item* old = &chest_list[0];
    item* made = builder::edit_asset(*old);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, "crate");
    EXPECT_EQ(replaced.back(), old) << "the editor is told what it replaces";
    // The rebuilt chest takes the old one's place at the front of the list.
    EXPECT_EQ(&chest_list[0], made);
    EXPECT_TRUE(said("Saved the changes to crate."));
    outcome = "cancel";
    // The one new name was used up by the first edit, and on cancel the very same item comes back,
    // not a rebuilt one.
    EXPECT_EQ(builder::edit_asset(*made), made);
    EXPECT_TRUE(said("No changes made."));
    outcome = "walk";
    // Null tells the caller that a walk has begun and there is no item to go on with.
    EXPECT_EQ(builder::edit_asset(*made), nullptr);
}

TEST_F(Assets, moving_refuses_walls_other_things_and_tiles_off_the_map) {
    // The wall fills row 8, and the map ends at x 10. So 3, 8 is refused for the wall, and 12, 3
    // for lying off the map.
    add_map("Hall", {{"walls", Json::parse(R"([["stone", [0, 20, 8, 8]]])")}, {"coords", {0, 10, 0, 10}}}, 10);
    add_map("Yard");
    chest& box = make_chest("box", 1, {2, 2}, "box1");
    make_chest("crate", 0, {6, 6});
    struct Case {
        Tile at;
        const char* said;
    };
    const Case refused[] = {
        {{3, 8}, "This tile is inside a wall. Step onto open floor first."},
        {{6, 6}, "Something is already standing here. Step to an empty tile first."},
        {{12, 3}, "This tile is outside Hall, so nothing can stand here."},
    };
    for (const Case& c : refused) {
        stand(0, c.at);
        // A refused move hands back the same chest, still on Yard, so each row starts from the
        // same state.
        EXPECT_EQ(&builder::move_asset(box), &box);
        EXPECT_TRUE(said(c.said)) << c.said;
    }
    stand(0, {4, 4});
    // The box goes from Yard to Hall, and its id goes with it. The test carries on with the
    // returned reference, not with `box`.
    item& moved = builder::move_asset(box);
    EXPECT_EQ(moved.dict->at("world"), 0);
    EXPECT_EQ(moved.dict->at("id"), "box1");
    EXPECT_TRUE(said("box moved to 4, 4 in Hall."));
    item& again = builder::move_asset(moved);
    EXPECT_EQ(again.coords(), (Tile{4, 4})) << "its own tile is allowed";
}

TEST_F(Assets, jumping_to_an_asset_skips_walls_other_things_and_tiles_off_the_map_or_says_why_it_cannot) {
    // The wall is the single tile 0, 1. North is the greater y, so it lies just south of the box
    // at 0, 2.
    grid_map& hall = add_map("Hall", {{"walls", Json::parse(R"([["stone", [0, 0, 1, 1]]])")}, {"coords", {0, 4, 0, 4}}}, 4);
    add_map("Yard");
    chest& box = make_chest("box", 0, {0, 2});
    make_chest("crate", 0, {1, 2});
    stand(1, {5, 5});
    // South of the box is a wall, east the crate, west off the map: the hero lands north, facing it.
    answer({1});
    // True when the hero has been put down elsewhere; the failed jump below ends in false.
    EXPECT_TRUE(builder::asset_actions(box));
    EXPECT_EQ(player.location, &hall);
    EXPECT_EQ(player.coords, (std::array<int, 2>{0, 3}));
    EXPECT_EQ(player.facing, "down");
    EXPECT_TRUE(said("Standing at 0, 3 near box, in Hall."));

    // Walled in on every side within reach of the search: the hero stays and the actions show again.
    grid_map& cell = add_map("Cell", {{"walls", Json::parse(R"([["stone", [0, 20, 0, 20]]])")},
                                      {"wall_holes", Json::parse("[[10, 10]]")}});
    // The relic stands in the only hole of a wall that covers x and y 0 to 20, so no tile around
    // it is free.
    chest& locked_in = make_chest("relic", 2, {10, 10});
    stand(1, {5, 5});
    // 1 asks for the jump, which fails; 5 is then needed to leave the actions, as they are shown
    // again.
    answer({1, 5});
    EXPECT_FALSE(builder::asset_actions(locked_in));
    EXPECT_EQ(player.location, &world_list[1]);
    EXPECT_EQ(player.coords, (std::array<int, 2>{5, 5}));
    EXPECT_TRUE(said("I couldn't find a safe spot near relic. Try going to coordinates instead."));
    EXPECT_EQ(shown.back().prompt, builder::describe(locked_in));
    (void)cell;
}

TEST_F(Assets, a_corner_walk_spans_closings_of_the_manager_and_ends_in_its_finish) {
    add_map("Hall");
    add_map("Cellar");
    std::optional<Rect> finished;
    // Returning false leaves the manager open after the last corner, which is why the fourth mark
    // needs an Escape as well.
    const auto finish = [&](Rect r) {
        finished = r;
        return false;
    };
    stand(0, {5, 3});
    EXPECT_TRUE(builder::start_corners("wall", finish));
    EXPECT_TRUE(said("Walk to the first corner of the wall, then open the building manager and choose Mark this "
                     "corner. Four corners are needed."));
    const Tile corners[] = {{2, 9}, {2, 3}, {5, 9}};
    for (const Tile& t : corners) {
        stand(0, t);
        // One answer is enough for the first three corners: marking one closes the manager so that
        // the hero can walk on.
        answer({1});
        builder::builder_menu();
    }
    EXPECT_TRUE(said("Corner 3 marked. Walk to the next one."));
    // A corner on another map is refused and not counted. The manager stays open, so an Escape
    // follows, and the next mark is still the fourth.
    stand(1, {1, 1});
    answer({1, std::nullopt});
    builder::builder_menu();
    EXPECT_TRUE(said("All the corners have to be on Hall."));
    stand(0, {3, 4});
    answer({1, std::nullopt});  // the fourth: the manager stays open
    builder::builder_menu();
    // The smallest area that holds all four marks: x runs from 2 to 5 and y from 3 to 9. The last
    // mark, 3, 4, lies inside and changes nothing; 5, 3, where the walk was begun, was not a mark.
    EXPECT_EQ(finished, (Rect{2, 5, 3, 9}));
    EXPECT_FALSE(builder::scratch.corners);
    EXPECT_EQ(builder::area_text("Hall", *finished), "Hall, x 2 to 5, y 3 to 9");

    // Cancelled from the manager's second corner line.
    finished.reset();
    EXPECT_TRUE(builder::start_corners("wall", finish));
    // The second entry gives the walk up. The marks are dropped and the finish isn't called, so
    // `finished` stays empty.
    answer({2, std::nullopt});
    builder::builder_menu();
    EXPECT_TRUE(said("Cancelled."));
    EXPECT_FALSE(builder::scratch.corners);
    EXPECT_FALSE(finished);
}

TEST_F(Assets, a_second_walk_asks_before_it_drops_the_corners_already_marked) {
    add_map("Hall");
    stand(0, {1, 1});
    answer({});
    // No finish is needed, since neither walk here gets to its fourth corner.
    EXPECT_TRUE(builder::start_corners("wall", nullptr));
    builder::scratch.corners->points = {{1, 1}, {2, 2}};
    // The first try to outline the maze is answered no and leaves the wall's two marks; the second
    // is answered yes and starts the maze with none.
    answer_yes({false, true});
    EXPECT_FALSE(builder::start_corners("maze", nullptr));
    EXPECT_EQ(questions.back(), "You are still marking the corners of the wall. Drop that and outline the maze instead?");
    EXPECT_EQ(builder::scratch.corners->points.size(), 2u);
    EXPECT_TRUE(builder::start_corners("maze", nullptr));
    EXPECT_TRUE(said("Dropped the corners of the wall."));
    EXPECT_EQ(builder::scratch.corners->what, "maze");
    EXPECT_TRUE(builder::scratch.corners->points.empty());
}

TEST_F(Assets, the_summaries_put_records_into_words) {
    using namespace builder;
    EXPECT_EQ(chest_contents_text(Json::array()), "nothing");
    // Contents are a pair: "gold" and the amount, or an item's record and how many of it.
    EXPECT_EQ(chest_contents_text(Json({"gold", 250})), "250 gold");
    EXPECT_EQ(chest_contents_text(Json::parse(R"([{"name": "a red potion"}, 3])")), "3 x a red potion");
    // Without a closing time the opening time is passed over.
    EXPECT_EQ(hours_text(Json::parse(R"({"open_time": [8, 0]})")), "always open");
    // Hour 0 is said as 12 AM and hour 12 as 12 PM. Only the hour is said, so 8:30 below comes out
    // as 8 AM.
    EXPECT_EQ(hours_text(Json::parse(R"({"open_time": [0, 0], "close_time": [12, 0]})")), "open from 12 AM to 12 PM");
    EXPECT_EQ(hours_text(Json::parse(R"({"open_time": [8, 30], "close_time": [18, 0]})")), "open from 8 AM to 6 PM");
    // The order of the types matters: "chatty" before "shop" gives chatty, "minstrel" before
    // "chatty" gives minstrel. With no types, or only "quest", the role is chatty.
    const std::pair<const char*, const char*> roles[] = {{R"(["minstrel", "chatty"])", "minstrel"},
                                                          {R"(["shop"])", "shop"},
                                                          {R"(["quest"])", "chatty"},
                                                          {"[]", "chatty"},
                                                          {R"(["chatty", "shop"])", "chatty"}};
    for (const auto& [types, role] : roles) EXPECT_EQ(role_of({{"types", Json::parse(types)}}), role) << types;
    EXPECT_EQ(short_text(std::string(60, 'a')), std::string(60, 'a'));
    // 60 characters is the most that stays whole. At 61 the text is cut to 57 and three dots,
    // which makes 60 again.
    EXPECT_EQ(short_text(std::string(61, 'a')), std::string(57, 'a') + "...");

    add_map("Hall");
    add_map("Vault");
    // The destination is a place in the list of maps, so 1 is Vault because it was added second.
    make<gravindor::exit>({{"name", "door"}, {"id", "d"}, {"world", 0}, {"coords", {1, 2}}, {"dest", 1}, {"dx", 4},
                           {"dy", 5}, {"msg", ""}, {"lock_msg", ""}, {"small_key", false}, {"type", Json::array()},
                           {"open_time", {6, 0}}, {"close_time", {18, 0}}});
    EXPECT_EQ(describe(all_exits[0]), "door, in Hall at 1, 2. Leads to Vault at 4, 5, open from 6 AM to 6 PM.");
    item& inn = builder::classes().at("npc")(make_record(
        {{"name", "Marta"}, {"id", "m"}, {"world", 0}, {"coords", {3, 3}}, {"types", {"inn"}}, {"talk", {"Hi", "Bye"}},
         {"inv", nullptr}}));
    EXPECT_EQ(describe(inn), "Marta, in Hall at 3, 3. Innkeeper, 2 lines of dialogue.");
    const auto& sign = make<obstacle>({{"name", "sign"}, {"world", 0}, {"coords", {4, 4}}, {"passable", 0}, {"type", "sign"}});
    EXPECT_EQ(describe(sign), "sign, in Hall at 4, 4. A sign, solid.");
    // `small_key` is what makes the chest locked; the box in the lists test has none and is
    // described as unlocked.
    chest& locked = make<chest>({{"name", "box"}, {"id", "b"}, {"world", 0}, {"coords", {4, 7}}, {"small_key", true},
                                 {"type", {"gold", 50}}});
    EXPECT_EQ(describe(locked), "box, in Hall at 4, 7. Contains 50 gold, locked.");
}

}  // namespace
}  // namespace builder_test
