// The chest page and the lines every asset page shares, the item picker, and the container kinds.
#include "world/containers.h"
#include "builder_fixture.h"
#include "tables/tables.h"

namespace builder_test {
namespace {

// Fixture for tests that queue menu answers and typed keys first, then call a builder page and
// check the record it edited. Answers count menu entries from 1, and std::nullopt is Escape.
// `shown` collects each menu as it opens and is not emptied by a later answer() in the same test,
// so indexes into it count from the start of the test or back from its end.
class ChestPage : public Builder {
  protected:
    // The base setup runs first, then the map, then the hero: world 0 has to exist before anyone
    // stands on it. Hall's tiles run 0 to 9 both ways, and the bounds and messages expected below
    // rest on that.
    void SetUp() override {
        Builder::SetUp();
        add_map("Hall", {{"coords", {0, 9, 0, 9}}}, 9);
        stand(0, {1, 1});
    }
    // Built anew on each call, so a test can compare an edited record with an untouched one. It
    // has no style, size or sound keys, because a missing key is how a plain chest, one tile and
    // the default sounds are stored.
    static Json chest_record() {
        return {{"name", "A wooden chest"}, {"world", 0},  {"coords", {3, 4}}, {"id", "chest_MBSx"},
                {"small_key", false},       {"type", Json::array()}, {"pickable", true}};
    }
};

TEST_F(ChestPage, every_line_edits_the_copy_and_done_hands_it_back_leaving_the_record_alone) {
    tables::weapon_list = {make_record({{"name", "a dagger"}}), make_record({{"name", "a sword"}})};
    const Json d = chest_record();
    // Name: the second preset. Kind: Vase. Contents: Gold, 50. Locked: yes. Thief: no. Done.
    answer({1, 2, 2, 4, 5, 1, 3, 6, 7, 10});
    // The yes or no questions take their replies from this separate queue, in the order asked:
    // Locked first, then the thief line. Neither uses up a number from answer().
    answer_yes({true, false});
    const builder::EditResult r = builder::edit_chest(d, nullptr);
    EXPECT_EQ(r.outcome, "done");
    // The preset was picked before the kind became Vase and it survives that change: only a kind's
    // default name is replaced along with the kind.
    EXPECT_EQ(r.record.at("name"), "An iron-bound chest");
    EXPECT_EQ(r.record.at("style"), "vase");
    EXPECT_EQ(r.record.at("type"), Json({"gold", 50}));
    EXPECT_EQ(r.record.at("small_key"), true);
    EXPECT_EQ(r.record.at("pickable"), false);
    // edit_chest works on its own copy, so the caller must store r.record to keep the changes; the
    // record passed in stays as it was even after Done.
    EXPECT_EQ(d, chest_record());
    EXPECT_EQ(shown[0].prompt, "Chest.");
    EXPECT_EQ(shown[0].entries,
              (std::vector<std::string>{"Name: A wooden chest", "Kind: Chest", "Position: 3, 4", "Size: one tile",
                                        "Contents: nothing", "Locked, needing a key: no",
                                        "Below sound: the default for its kind", "Above sound: the default for its kind",
                                        "Done"}));
    // This line is on the page only while the chest is locked. It takes the seventh place and
    // pushes Done from 9 to 10, which is why the answers above end in 10.
    EXPECT_EQ(shown.back().entries[6], "A thief can pick the lock: no");

    // An item, then the count backed out of, and the item, its kind and gold or an item after it:
    // the gold stays.
    answer({5, 2, 1, 2, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    const builder::EditResult cancelled = builder::edit_chest(r.record, nullptr);
    EXPECT_EQ(cancelled.outcome, "cancel");
    EXPECT_EQ(cancelled.record.at("type"), Json({"gold", 50}));
    // Nine menus open in this run: page, contents, kinds, items, count, then back through items,
    // kinds, contents and page. Fourth from the end is therefore the item list opened again, and
    // second from the end the contents question.
    EXPECT_EQ(shown[shown.size() - 4].entries, (std::vector<std::string>{"a dagger", "a sword"}));
    EXPECT_EQ(shown[shown.size() - 2].prompt, "What should it contain?");
}

// Each call to pick_container_kind opens one menu and takes one of the three queued answers: vase,
// chest, then log.
TEST_F(ChestPage, a_default_name_follows_the_kind_and_a_plain_chest_loses_its_style) {
    Json d = chest_record();
    answer({4, 1, 9});
    builder::pick_container_kind(d);
    EXPECT_EQ(d.at("name"), "A tall vase");
    EXPECT_EQ(d.at("style"), "vase");
    builder::pick_container_kind(d);
    EXPECT_EQ(d.at("name"), "A wooden chest");
    // A plain chest is stored by removing the style key, not by writing "chest" into it.
    EXPECT_FALSE(d.contains("style"));
    EXPECT_EQ(shown[1].entries[3], "Vase, current");
    // A name that is not the default of the current kind counts as the player's own, so the change
    // to log below leaves it alone.
    d["name"] = "Grandma's box";
    builder::pick_container_kind(d);
    EXPECT_EQ(d.at("style"), "log");
    EXPECT_EQ(d.at("name"), "Grandma's box");
}

// pick_chest_contents takes the present contents and returns the new ones, so backing out has to
// return what was passed in. Entry 9 of the amounts asks for a typed number.
TEST_F(ChestPage, gold_marks_the_current_amount_takes_typed_ones_and_refuses_none_or_less) {
    const Json fifty = Json({"gold", 50});
    answer({1, 3});
    EXPECT_EQ(builder::pick_chest_contents(fifty), fifty);
    EXPECT_EQ(shown.back().entries[2], "50, current");
    answer({1, 9});
    keys->type("75").press(SDLK_RETURN);
    EXPECT_EQ(builder::pick_chest_contents(fifty), Json({"gold", 75}));
    for (const char* typed : {"0", "-20"}) {
        // Refused and asked again; Escape goes back to the amounts, then to gold or an item, and Escape
        // there leaves the gold as it was.
        answer({1, 9, std::nullopt, std::nullopt});
        keys->type(typed).press(SDLK_RETURN).press(SDLK_ESCAPE);
        EXPECT_EQ(builder::pick_chest_contents(fifty), fifty) << typed;
        EXPECT_TRUE(said("An amount is a whole number from 1 to 9999. " + std::string(typed) + " won't do.")) << typed;
    }
    // Choosing nothing returns an empty array, while Escape on the same menu below returns the old
    // gold. The two must stay apart, or backing out would empty the chest.
    answer({3});
    EXPECT_EQ(builder::pick_chest_contents(fifty), Json::array());
    answer({std::nullopt});
    EXPECT_EQ(builder::pick_chest_contents(fifty), fifty);
}

// The cases run in order on two shared records, d and way, so each expected position depends on
// the cases before it. A refused move must show the coordinates left by the last accepted one,
// such as 9, 0 after the crate's tile is refused.
TEST_F(ChestPage,
       the_position_line_keeps_things_on_the_map_and_an_exit_one_tile_past_it_and_refuses_a_taken_tile) {
    // The placed chest that d stands for. Passing it to edit_position keeps its own tile from
    // counting as taken, which the move back to 3, 4 relies on, since this chest still stands
    // there.
    chest& self = make_chest("self", 0, {3, 4});
    make_chest("crate", 0, {5, 5});
    Json d = chest_record();
    // An exit of the same map, which may stand one tile past the edge.
    Json way = {{"name", "A door"}, {"world", 0}, {"coords", {2, 2}}, {"dest", 0}, {"dx", 1}, {"dy", 1}};
    answer({});
    struct Case {
        Json* thing;
        const char* x;
        const char* y;  // nothing: a refused x is the end of it, y is not asked
        std::optional<bool> reply;
        Json coords;
        const char* said;
    };
    // An exit at x 10 is one past Hall's edge at 9, so it is allowed after a Yes; y -2 is two past
    // the edge at 0 and is refused outright. 2147483647 is the largest 32-bit signed int, so a
    // bounds check that added one to it would overflow.
    const Case cases[] = {
        {&d, "9", "0", std::nullopt, {9, 0}, "Position set to 9, 0."},
        {&d, "5", "5", std::nullopt, {9, 0}, "crate is already at 5, 5. Nothing changed."},
        {&d, "3", "4", std::nullopt, {3, 4}, "Position set to 3, 4."},
        {&d, "10", nullptr, std::nullopt, {3, 4}, "Hall runs x 0 to 9. 10 won't do."},
        {&d, "2147483647", nullptr, std::nullopt, {3, 4}, "Hall runs x 0 to 9. 2147483647 won't do."},
        {&way, "10", "4", false, {2, 2}, nullptr},
        {&way, "10", "4", true, {10, 4}, "Position set to 10, 4."},
        {&way,
         "2147483647",
         nullptr,
         std::nullopt,
         {10, 4},
         "Hall runs x 0 to 9, and an exit may stand one tile past its edge. 2147483647 won't do."},
        {&way,
         "4",
         "-2",
         std::nullopt,
         {10, 4},
         "Hall runs y 0 to 9, and an exit may stand one tile past its edge. -2 won't do."},
    };
    for (const Case& c : cases) {
        // "Put it there anyway?" is a Yes or No menu.
        if (c.reply) answer({*c.reply ? 1 : 2});
        keys->type(c.x).press(SDLK_RETURN);
        if (c.y) keys->type(c.y).press(SDLK_RETURN);
        // A coordinate refused is asked again; Escape leaves the position as it was, at the y by
        // way of the x, which it goes back to.
        if (c.said && std::string(c.said).ends_with("won't do.")) keys->press(SDLK_ESCAPE);
        if (c.said && c.y && std::string(c.said).ends_with("won't do.")) keys->press(SDLK_ESCAPE);
        const std::size_t menus = shown.size();
        builder::edit_position(*c.thing, c.thing == &d ? &self : nullptr);
        const std::string typed = std::string(c.x) + ", " + (c.y ? c.y : "not asked");
        EXPECT_EQ(c.thing->at("coords"), c.coords) << typed;
        // The size comparison comes first for two reasons: back() needs a menu to exist, and the
        // question left over from an earlier case must not count for this one.
        EXPECT_EQ(shown.size() > menus && shown.back().prompt.ends_with("Put it there anyway?"), c.reply.has_value())
            << typed;
        if (c.said) {
            EXPECT_TRUE(said(c.said)) << c.said;
        }
        // Every scripted key must have been used. A prompt that ended early would leave keys
        // behind for the next case to read as its own.
        EXPECT_TRUE(keys->finished()) << typed;
    }
    EXPECT_EQ(builder::position_text(way), "10, 4, outside the map");
}

// edit_size asks for the width, then the depth, and writes the size only once both are given.
TEST_F(ChestPage, the_size_line_stores_only_what_is_not_one_tile) {
    // At 3, 4 on a hall of x 0 to 9 a chest can be 7 wide at most: 8 is not offered.
    Json d = chest_record();
    answer({6, 1});
    builder::edit_size(d);
    EXPECT_EQ(shown[0].entries, (std::vector<std::string>{"1, current", "2", "3", "4", "5", "6", "Another amount"}));
    EXPECT_EQ(d.at("size"), Json({6, 1}));
    EXPECT_EQ(builder::size_text(d), "6 wide by 1 deep");
    // Escape at the depth goes back to the width, which keeps the 2 just given; Escape there
    // keeps the old size.
    answer({2, std::nullopt, std::nullopt});
    builder::edit_size(d);
    EXPECT_EQ(d.at("size"), Json({6, 1})) << "backing out of the depth keeps the old size";
    // Width, depth and width again were opened, so second from the end is the depth menu. Its
    // current 1 comes from the stored 6 by 1, while the width menu after it marks the 2 not yet
    // stored.
    EXPECT_EQ(shown[shown.size() - 2].entries[0], "1, current");
    EXPECT_EQ(shown.back().entries[1], "2, current");
    answer({1, 1});
    builder::edit_size(d);
    EXPECT_FALSE(d.contains("size"));
    // A stored 1 by 1, or a size that is not a pair of numbers, still reads as one tile, so
    // records that edit_size did not write can be shown.
    d["size"] = {1, 1};
    EXPECT_EQ(builder::size_text(d), "one tile");
    d["size"] = "big";
    EXPECT_EQ(builder::size_text(d), "one tile");
}

// A slot has three states in the record: no key for the default, null for silent, and a path for a
// chosen sound. Reading null as a missing key would turn a silenced container back to its default.
TEST_F(ChestPage, a_sound_slot_is_the_default_silent_or_a_chosen_sound) {
    Json d = chest_record();
    // Standard sound: Chest, yes. No sound. Hear it. Default. Hear it. Back.
    answer({2, 2, 1, 4, 5, 1, 5, 6});
    builder::edit_sound_slot(d, "sound_below");
    EXPECT_EQ(shown[2].prompt, "Use the chest sound?");
    // The slot held the chest sound and then silence before Default was chosen, so the key has to
    // be erased and not left as null.
    EXPECT_FALSE(d.contains("sound_below"));
    EXPECT_TRUE(said("It makes no sound on that side."));
    EXPECT_TRUE(said("Nothing to hear. It is silent."));
    EXPECT_TRUE(said("Nothing to hear. It follows its kind's default."));
    EXPECT_EQ(shown[3].prompt, "Below sound, heard when it is level with or north of you. Now: Chest below.");

    answer({2, 2, 1, 6});
    builder::edit_sound_slot(d, "sound_above");
    // The same Chest entry gave the below sound for the other slot; which file is stored depends
    // on the slot being edited.
    EXPECT_EQ(d.at("sound_above"), "sfx/chest above.ogg");
    d["sound_below"] = nullptr;
    EXPECT_EQ(builder::sound_options(d),
              (std::vector<std::string>{"Below sound: silent", "Above sound: Chest above"}));
    EXPECT_FALSE(builder::handle_common(builder::AssetLine::done, d, nullptr));
}

// Runs the whole path from the builder's menu to the placed object. The chest is unlocked, so Done
// is entry 9 here, and the last Escape leaves the builder's menu.
TEST_F(ChestPage, a_chest_placed_through_its_page_stands_in_the_game_with_its_contents) {
    // A chest here, then on its page: Contents, Gold, 25, Done.
    answer({8, 1, 5, 1, 2, 9, std::nullopt});
    builder::builder_menu();
    ASSERT_EQ(chest_list.size(), 1u);
    EXPECT_EQ(chest_list[0].type, Json({"gold", 25}));
    EXPECT_EQ(chest_list[0].coords(), (Tile{1, 1}));
    EXPECT_TRUE(said("Chest placed."));
}

// The starter lists come out as weapons, armour, shields, trinkets, whatever the order of the
// stock, and a kind stocked twice adds its list once. Bag items and treasures add none.
TEST_F(ChestPage, a_shops_ally_stock_is_each_starter_list_its_gear_kinds_call_for_once_in_kind_order) {
    const auto rec = [](const char* name) { return make_record({{"name", name}, {"price", 10}}); };
    tables::weapon_list = {rec("a sword")};
    tables::armor_list = {rec("chain mail")};
    tables::shield_list = {rec("a buckler")};
    tables::trinkets_list = {rec("a ring")};
    tables::bag_items_list = {rec("a potion")};
    tables::treasures_dicts = {rec("the Earth Emerald")};
    tables::ally_starter_weapons = {rec("a club"), rec("a staff")};
    tables::ally_starter_armor = {rec("a leather vest")};
    tables::ally_starter_shields = {rec("a targe")};
    tables::ally_starter_trinkets = {rec("a charm")};
    // Returns a copy of the catalog's record, so the new price given to `changed` leaves the sword
    // in weapon_list at 10.
    const auto item = [](const tables::Table& t) { return *t[0]; };
    Json changed = item(tables::weapon_list);
    changed["price"] = 12;
    struct Case {
        const char* why;
        Json stock;
        std::vector<std::string> starters;
    };
    // Stock is matched to a catalog by the whole record and not by name: the sword priced 12 no
    // longer equals the one priced 10, so it calls for no starters.
    const Case cases[] = {
        {"an empty stock", Json::array(), {}},
        {"bag items and treasures only", {item(tables::bag_items_list), item(tables::treasures_dicts)}, {}},
        {"armour before a weapon", {item(tables::armor_list), item(tables::weapon_list)},
         {"a club", "a staff", "a leather vest"}},
        {"two swords and a potion", {item(tables::weapon_list), item(tables::weapon_list), item(tables::bag_items_list)},
         {"a club", "a staff"}},
        {"a shield and a trinket", {item(tables::shield_list), item(tables::trinkets_list)}, {"a targe", "a charm"}},
        {"a sword changed since it was stocked", {changed}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (const Json& e : builder::ally_inventory_for(c.stock)) names.push_back(e.at("name"));
        EXPECT_EQ(names, c.starters) << c.why;
    }
}

TEST_F(ChestPage, the_item_picker_reads_the_catalogs_afresh_and_escape_on_the_items_goes_back_to_the_kinds) {
    // Two shields share a name and differ only in ac, so getting the right one back shows that the
    // choice goes by its place in the list.
    tables::shield_list = {make_record({{"name", "a buckler"}}), make_record({{"name", "a buckler"}, {"ac", 2}})};
    answer({3, 2});
    EXPECT_EQ(builder::pick_item_for_builder(), Json({{"name", "a buckler"}, {"ac", 2}}));
    EXPECT_EQ(shown[0].entries,
              (std::vector<std::string>{"Weapon", "Armor", "Shield", "Trinket", "Bag item", "Treasure"}));
    EXPECT_EQ(shown[1].entries, (std::vector<std::string>{"a buckler", "a buckler"}));
    tables::shield_list.insert(tables::shield_list.begin(), make_record({{"name", "a kite shield"}}));
    // Three calls share these answers: 3, 1 picks the new first shield; 3, Escape, Escape goes to
    // the shields, back to the kinds and out; the last Escape leaves at once. That makes 2 + 3 + 1
    // menus after the first 2, or 8.
    answer({3, 1, 3, std::nullopt, std::nullopt, std::nullopt});
    EXPECT_EQ(builder::pick_item_for_builder(), Json({{"name", "a kite shield"}}));
    EXPECT_TRUE(builder::pick_item_for_builder().is_null());
    EXPECT_TRUE(builder::pick_item_for_builder().is_null());
    ASSERT_EQ(shown.size(), 8u) << "escape on the items goes back to the kinds, and only there leaves";
    EXPECT_EQ(shown[5].prompt, "Which item?");
    EXPECT_EQ(shown[6].prompt, "What kind of item?");
    EXPECT_EQ(shown[7].prompt, "What kind of item?");
}

// An obstacle's destroy_key is a full copy of the treasure's record, compared by value. Any edit
// to the treasure therefore parts the two until sync_treasure_keys rewrites the copies.
TEST_F(ChestPage, a_treasure_changed_in_its_catalog_still_clears_the_obstacles_keyed_to_it) {
    const Record emerald = make_record({{"name", "the Earth Emerald"},
                                        {"sfx", {"sound", "sfx/puzzle_correct.ogg"}},
                                        {"use_msg", "You raise %n."}});
    tables::treasures_dicts = {emerald};
    treasure& stone = place<treasure>(emerald);
    // The return type is spelled out because plain deduction would drop the reference and return a
    // copy, not the obstacle standing in the game.
    const auto blocker = [](const char* id, Tile at, Json key) -> obstacle& {
        return make<obstacle>({{"id", id}, {"name", id}, {"world", 0}, {"coords", {at[0], at[1]}},
                               {"type", "cave"}, {"passable", 0}, {"msg", ""}, {"destroy_msg", "Gone."},
                               {"destroy_key", std::move(key)}});
    };
    // Straight ahead of the hero, who stands at 1, 1 facing up, since up raises y. The other
    // obstacle has a different key and is there to show that the sync passes it by.
    obstacle& rocks = blocker("rocks", {1, 2}, *emerald);
    obstacle& other = blocker("other", {6, 6}, Json({{"name", "a feather"}}));
    stand(0, {1, 1}, "up");
    ASSERT_EQ(stone.is_valid(), &rocks);

    // The old record must be copied before the edit: the treasure sees the change through the
    // shared record at once, and the sync finds stale keys by comparing them with this copy.
    const Json before = *emerald;
    (*emerald)["use_msg"] = "You hold up %n, and it glows.";
    EXPECT_EQ(stone.is_valid(), nullptr) << "a key that is a stale copy clears nothing";
    // The count is of obstacles whose key was replaced: the rocks alone, as the feather key never
    // equalled the old record.
    EXPECT_EQ(builder::sync_treasure_keys(before, *emerald), 1u);
    EXPECT_EQ(stone.is_valid(), &rocks);
    EXPECT_EQ(builder::obstacle_for_export(rocks).at("destroy_key"), *emerald);
    EXPECT_EQ(other.dict->at("destroy_key"), Json({{"name", "a feather"}}));
}

TEST(Containers, the_kind_of_a_record_and_the_words_of_opening_it) {
    // A style that is missing, null or unknown gives a chest, as does a record that is itself
    // null. Letter case is ignored, so "Barrel" is barrel.
    const std::pair<const char*, const char*> kinds[] = {
        {"{}", "chest"}, {R"({"style": null})", "chest"}, {R"({"style": ""})", "chest"},
        {R"({"style": "Barrel"})", "barrel"}, {R"({"style": "box"})", "chest"}, {"null", "chest"}};
    for (const auto& [record, kind] : kinds) EXPECT_EQ(containers::style_of(Json::parse(record)), kind) << record;
    // A leading article is put in lower case inside the sentence, but only as a whole word with
    // more after it: "A drum" becomes "a drum", while "Anna's Vase" and a bare "A" stay as
    // written.
    const std::tuple<const char*, const char*, const char*> openings[] = {
        {"sarcophagus", "A stone sarcophagus", "You heave aside the heavy lid of a stone sarcophagus."},
        {"crate", "Old Crates", "You pry open Old Crates."},
        {"vase", "Anna's Vase", "You reach into Anna's Vase."},
        {"urn", "a small urn", "You lift the lid of a small urn."},
        {"chest", "A", "You open A."},
        {"coffin", "The Count's Coffin.", "You slide aside the lid of the Count's Coffin.."},
        {"drum", "A drum", "You open a drum."},
    };
    for (const auto& [kind, name, line] : openings) EXPECT_EQ(containers::opening(kind, name), line);
}

}  // namespace
}  // namespace builder_test
