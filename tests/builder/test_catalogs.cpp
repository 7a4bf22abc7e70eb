// The builder's item catalogs: an item added, given to a shop and a chest, edited and renamed with
// every copy and every record that names it following; deleting an item that is in use; the sound
// chooser; the catalogs' starting records, export and field texts.
#include <algorithm>
#include <functional>
#include <set>

#include "audio/sounds.h"
#include "builder/catalog_uses.h"
#include "builder/catalogs.h"
#include "builder_fixture.h"

namespace builder_test {
namespace {

using Lines = std::vector<std::string>;

// Gives each test one map, Hall, and a known set of tables, then drives the builder's menus by
// script. Numbers given to answer() are rows counted from 1, and nullopt backs out of the menu.
// The menus opened are recorded in order in shown, so an index there must match the answers so
// far: in the first test row 1 opens Weapons from shown[0], and row 2 adds a weapon from shown[1].
// A menu added to or dropped from a path shifts both the answers and the indices after it.
class Catalogs : public Builder {
  protected:
    void SetUp() override {
        Builder::SetUp();
        add_map("Hall");
        stand(0, {1, 1});
        // Slot 0 is the bare-handed entry, which the catalog menu leaves out. The dagger is
        // therefore index 1 in the table but row 1 of the menu, and a weapon added by a test lands
        // at index 2.
        tables::weapon_list = {make_record({{"name", "nothing"}, {"str", 0}, {"price", nullptr}}),
                              make_record({{"name", "a dagger"}, {"str", 1}, {"price", 10}})};
        // Emptied so that counts, exports and lists of uses depend on nothing but the records a
        // test adds itself.
        for (tables::Table* t : {&tables::armor_list, &tables::shield_list, &tables::trinkets_list, &tables::bag_items_list,
                                &tables::treasures_dicts, &tables::party_weapons_list, &tables::party_armor_list,
                                &tables::party_shields_list, &tables::party_trinkets_list})
            t->clear();
        tables::scenes_list.clear();
        tables::hidden_list.clear();
        tables::allies_list.clear();
        tables::party_classes = Json::object();
    }
    // Each call makes another npc, so a test calls it once and keeps the reference. The stock
    // starts empty and there is no ally stock or quest, which a test needing them has to add as
    // new keys.
    static npc& shopkeeper() {
        return make<npc>({{"name", "Gorm"}, {"world", 0}, {"coords", {3, 4}}, {"id", "npc_gorm"},
                          {"types", {"shop"}}, {"talk", Json::array()}, {"inv", Json::array()}});
    }
    // Built afresh on each call and returned by value. Its items still refer to the live table, so
    // changes made through it reach tables::weapon_list.
    static builder::Catalog weapons() { return builder::catalogs()[0]; }
    // Typed into the next text box.
    void type(const std::string& text) { keys->type(text).press(SDLK_RETURN); }
};

TEST_F(Catalogs, a_weapon_added_stocked_chested_edited_and_renamed_is_found_under_its_new_name_everywhere) {
    // Weapons, "Add a new weapon", its page left at once, then back out to the builder.
    answer({1, 2, std::nullopt, std::nullopt, std::nullopt});
    // Queued before the menu runs: items_menu() returns only when it is left, so its answers and
    // typed text must be waiting beforehand.
    type("a war axe");
    EXPECT_FALSE(builder::items_menu());
    EXPECT_EQ(shown[0].entries[0], "Weapons (1)") << "the empty slot is not counted";
    EXPECT_EQ(shown[1].entries, (Lines{"a dagger, attack bonus 1, 10 gold", "Add a new weapon", "Back"}));
    EXPECT_TRUE(said("a war axe added with starting numbers. Adjust them next."));
    EXPECT_EQ(shown[2].prompt, "a war axe.");
    EXPECT_EQ(shown[2].entries,
              (Lines{"Name: a war axe", "Attack bonus: 2", "Price: 20 gold", "Sound when swung: Swing 2",
                     "Sound when equipped: Swing 3", "Sound when put away: none", "Special effects: none",
                     "Attack messages: 1 line", "Make a copy of it", "Delete it", "Back"}));
    // The list is shown again after the page is left, and the new weapon stands after the dagger,
    // before the row for adding.
    EXPECT_EQ(shown[3].entries[1], "a war axe, attack bonus 2, 20 gold");
    // Stops the test here if the weapon was not added, as the lines below index slot 2.
    ASSERT_EQ(tables::weapon_list.size(), 3u);

    // Into a chest and a shop through their own editors, the axe being the third weapon listed.
    chest& box = make_chest("Oak box", 0, {5, 5});
    npc& gorm = shopkeeper();
    // Both editors start from an empty array and return the new contents instead of storing them,
    // so the test puts each result on its record. What they return holds whole copies of the
    // weapon, which is why later edits have to reach them.
    answer({2, 1, 3, 1});
    box.dict->at("type") = builder::pick_chest_contents(Json::array());
    answer({1, 1, 3, 3});
    gorm.dict->at("inv") = builder::edit_stock(Json::array());
    // Named elsewhere: a cutscene's gift, a hidden find and a trigger's item action.
    tables::scenes_list = {make_record(Json::parse(R"({"id": "s1", "name": "Gift", "steps": [{"type": "give", "item": "a war axe"}]})"))};
    // These three places hold only the weapon's name, unlike the chest and the shop. A price
    // change means nothing to them, but a rename must rewrite each one.
    tables::hidden_list = {make_record(Json::parse(R"({"map": 0, "coords": [1, 1], "reward": {"kind": "item", "name": "a war axe", "amount": 1}})"))};
    world_list[0].field("triggers") = Json::parse(R"([{"actions": [{"type": "item", "item": "a war axe"}]}])");

    // Its price set to 40 gold, then the name: the copies follow both.
    answer({1, 2, 3, 5, 1, 1, std::nullopt, std::nullopt, std::nullopt});
    // The answers run: Weapons, row 2 (the axe), row 3 (price), option 5 (40 gold), row 1 (name),
    // then 1 to confirm the rename, and three times back. This text fills the name box that opens
    // between the last two choices.
    type("a battle axe");
    EXPECT_FALSE(builder::items_menu());
    // Counted from the end because shown still holds the menus of the earlier steps. After the
    // question come the page, the weapon list and the catalog list, which makes it the fourth from
    // last.
    EXPECT_EQ(shown[shown.size() - 4].prompt, "Rename it? Games already saved with a war axe in a bag or equipped will no longer know it. "
                                "Chests, shops and cutscenes here are updated.");
    EXPECT_TRUE(said("Renamed to a battle axe."));
    const Json& axe = *tables::weapon_list[2];
    EXPECT_EQ(axe.at("name"), "a battle axe");
    EXPECT_EQ(axe.at("price"), 40);
    // Compared with the whole record, so this fails if either the price or the name was left
    // behind. The 1 beside it is the amount, which the edits must not touch.
    EXPECT_EQ(box.dict->at("type"), Json::array({axe, 1}));
    EXPECT_EQ(gorm.dict->at("inv"), Json::array({axe}));
    EXPECT_EQ(tables::scenes_list[0]->at("steps")[0].at("item"), "a battle axe");
    EXPECT_EQ(tables::hidden_list[0]->at("reward").at("name"), "a battle axe");
    EXPECT_EQ(world_list[0].info->at("triggers")[0].at("actions")[0].at("item"), "a battle axe");
    EXPECT_EQ(builder::catalog_exports().at("weapons.json")[2], axe);
    EXPECT_TRUE(builder::other_uses("a war axe").empty());

    // A rename to a name the catalog has, in other letter case, is refused and asked again; left
    // then, the name stays.
    answer({});
    type("A Dagger");
    keys->press(SDLK_ESCAPE);
    // nullopt means that no rename took place, where a completed one returns true.
    EXPECT_EQ(builder::rename_item(weapons(), *tables::weapon_list[2]), std::nullopt);
    EXPECT_TRUE(said("Another weapon is already called A Dagger. Give it a name of its own."));
    EXPECT_EQ(tables::weapon_list[2]->at("name"), "a battle axe");
}

TEST_F(Catalogs, an_item_still_named_somewhere_stays_and_one_only_held_goes_with_its_copies) {
    // A copy of the list's entry and not a reference to it, because the list shrinks once the
    // deletion goes through and this is still passed to calls before and after.
    const Record dagger = tables::weapon_list[1];
    chest& box = make_chest("Oak box", 0, {5, 5});
    box.dict->at("type") = Json::array({*dagger, 2});
    npc& gorm = shopkeeper();
    gorm.dict->at("inv") = Json::array({*dagger, {{"name", "a rope"}}, *dagger});
    tables::scenes_list.clear();
    // Five uses, one more than the message spells out: it names the first four and ends with "and
    // more".
    for (const char* scene : {"One", "Two", "Three", "Four", "Five"})
        tables::scenes_list.push_back(make_record({{"name", scene}, {"give", "a dagger"}}));

    EXPECT_FALSE(builder::delete_item(weapons(), dagger));
    EXPECT_TRUE(said("a dagger can't be removed yet, it is used by the cutscene One, the cutscene Two, the cutscene Three, "
                     "and the cutscene Four and more. Change those first."));
    EXPECT_EQ(tables::weapon_list.size(), 2u);
    // Being named somewhere is checked before held copies are dealt with. The refusal mentions
    // neither the chest nor the shop, and neither has lost anything.
    EXPECT_EQ(gorm.dict->at("inv").size(), 3u) << "held copies are left alone";

    tables::scenes_list.clear();
    answer({});
    // The first deletion is turned down and must change nothing, and the second is accepted.
    answer_yes({false, true});
    EXPECT_FALSE(builder::delete_item(weapons(), dagger));
    EXPECT_EQ(tables::weapon_list.size(), 2u);
    EXPECT_TRUE(builder::delete_item(weapons(), dagger));
    // Exactly two questions in all, one for each of the last two calls, so the earlier refusal
    // asked nothing. Gorm's stock appears twice because it holds two daggers: there is one mention
    // for each copy.
    EXPECT_EQ(questions, (Lines(2, "a dagger is held in the chest Oak box on Hall, the stock of Gorm on Hall, and the stock "
                                   "of Gorm on Hall. Remove it from those too, and delete it?")));
    EXPECT_TRUE(said("a dagger deleted."));
    // The array held the item and its amount, [dagger, 2]. Both go together, since an amount left
    // alone would describe nothing.
    EXPECT_EQ(box.dict->at("type"), Json::array());
    EXPECT_EQ(gorm.dict->at("inv"), Json::array({{{"name", "a rope"}}}));
    EXPECT_EQ(tables::weapon_list.size(), 1u);

    // Nothing holds or names it: one plain question.
    tables::weapon_list.push_back(make_record({{"name", "a club"}, {"price", 5}}));
    answer_yes({true});
    EXPECT_TRUE(builder::delete_item(weapons(), tables::weapon_list.back()));
    EXPECT_EQ(questions.back(), "Delete a club? Games already saved with it will no longer know it.");
}

TEST_F(Catalogs, an_item_a_find_a_trigger_a_give_step_or_a_quest_hands_out_is_refused_with_what_uses_it) {
    const Record dagger = tables::weapon_list[1];
    // The lambdas below capture this by reference and run later, in the loop, so it has to stay in
    // scope until the loop ends.
    const Json gives = {{"type", "item"}, {"item", "a dagger"}};
    struct Case {
        const char* place;
        std::function<void()> make;
    };
    // Each case pairs the wording expected in the refusal with a function that plants that single
    // use. The find has no amount and is read as 1, and the trigger's area of 6 to 6 by 7 to 7 is
    // read as the one tile x 6, y 7.
    const std::vector<Case> cases = {
        {"the hidden find 1 x a dagger at 2, 3, in Hall",
         [] {
             tables::hidden_list.push_back(make_record(
                 {{"map", 0}, {"coords", {2, 3}}, {"reward", {{"kind", "item"}, {"name", "a dagger"}}}}));
         }},
        {"the trigger at x 6, y 7 on Hall",
         [&] {
             world_list[0].field("triggers") =
                 Json::array({{{"coords", {6, 6, 7, 7}}, {"actions", {gives}}}});
         }},
        {"the trigger of Oak lever on Hall",
         [&] {
             // A fixture carries its trigger inside its own record, so the use is described by the
             // fixture's name and not by a tile.
             world_list[0].field("fixtures") =
                 Json::array({{{"kind", "lever"},
                               {"name", "Oak lever"},
                               {"coords", {3, 3, 3, 3}},
                               {"trigger", {{"when", "interact"}, {"actions", {gives}}}}}});
         }},
        {"the cutscene Gift",
         [] {
             tables::scenes_list.push_back(
                 make_record({{"id", "gift"},
                              {"name", "Gift"},
                              {"steps", {{{"type", "give"}, {"what", "item"}, {"item", "a dagger"}}}}}));
         }},
        {"the quest giver Gorm",
         [this] {
             // Patched in so that the npc's other keys stay. The stock is empty, which leaves the
             // quest reward as the one thing naming the dagger.
             shopkeeper().dict->merge_patch(
                 {{"quest", {{"name", "Lost blade"}, {"reward", {{"item", "a dagger"}}}}}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        c.make();
        EXPECT_FALSE(builder::delete_item(weapons(), dagger));
        EXPECT_TRUE(said(std::string("a dagger can't be removed yet, it is used by ") + c.place +
                         ". Change those first."));
        EXPECT_EQ(tables::weapon_list.size(), 2u);
        // Each expected message names a single use, so anything left from one case would show up
        // in the next one's refusal. Erasing a key that an npc does not have does nothing.
        tables::hidden_list.clear();
        tables::scenes_list.clear();
        world_list[0].field("triggers") = Json::array();
        world_list[0].field("fixtures") = Json::array();
        for (npc* n : npc_list) n->dict->erase("quest");
    }
}

TEST_F(Catalogs, by_keys_a_held_weapon_named_in_a_cutscene_is_refused_then_renamed_and_followed) {
    chest& box = make_chest("Oak box", 0, {5, 5});
    box.dict->at("type") = Json::array({*tables::weapon_list[1], 1});
    tables::scenes_list = {make_record({{"name", "Gift"}, {"give", "a dagger"}})};
    // Weapons, the dagger, "Delete it" (refused), then its name, typed and confirmed; out by Escape.
    choose(*keys, 0);
    // choose() counts rows from 0, unlike answer(). "Delete it", the tenth row of a weapon's page,
    // is therefore 9 below, and the name is 0.
    choose(*keys, 0);
    choose(*keys, 9);
    choose(*keys, 0);
    keys->after(0.5).type("a long knife").press(SDLK_RETURN);
    choose(*keys, 0);
    for (int i = 0; i < 4; ++i) test_support::leave(*keys);
    EXPECT_FALSE(builder::items_menu());
    EXPECT_TRUE(said("a dagger can't be removed yet, it is used by the cutscene Gift. Change those first."));
    EXPECT_TRUE(said("Renamed to a long knife."));
    EXPECT_EQ(tables::weapon_list[1]->at("name"), "a long knife");
    EXPECT_EQ(box.dict->at("type")[0].at("name"), "a long knife");
    EXPECT_EQ(tables::scenes_list[0]->at("give"), "a long knife");
}

TEST_F(Catalogs, renamed_ally_gear_follows_into_the_allies_stock_and_the_story_allies_but_not_chests) {
    tables::party_weapons_list = {make_record({{"name", "a staff"}, {"class", "any"}, {"str", 2}, {"price", 20}})};
    npc& gorm = shopkeeper();
    // The same name as the ally staff on purpose. The hero's stock and the allies' stock are
    // separate lists, and matching by name alone would wrongly rename this entry too.
    gorm.dict->at("inv") = Json::array({{{"name", "a staff"}}});
    (*gorm.dict)["ally_inv"] = Json::array({*tables::party_weapons_list[0]});
    chest& box = make_chest("Oak box", 0, {5, 5});
    box.dict->at("type") = Json::array({{{"name", "a staff"}}, 1});
    tables::allies_list = {make_record({{"name", "Brom"}, {"weapon", "a staff"}})};
    // The ally weapons come seventh in the catalog order, index 6.
    const builder::Catalog staffs = builder::catalogs()[6];
    answer({1});
    type("an oak staff");
    EXPECT_EQ(builder::rename_item(staffs, *tables::party_weapons_list[0]), std::optional<bool>(true));
    EXPECT_EQ(gorm.dict->at("ally_inv")[0].at("name"), "an oak staff");
    EXPECT_EQ(tables::allies_list[0]->at("weapon"), "an oak staff");
    EXPECT_EQ(gorm.dict->at("inv")[0].at("name"), "a staff") << "the hero's stock is another catalog's";
    EXPECT_EQ(box.dict->at("type")[0].at("name"), "a staff") << "chests hold no ally gear";
}

TEST_F(Catalogs, a_renamed_or_edited_treasure_still_clears_the_obstacle_keyed_to_it) {
    tables::treasures_dicts = {make_record({{"name", "the harp"}, {"sfx", {"sound", "sfx/treasures/harp.ogg"}}, {"use_msg", "%n!"}})};
    // destroy_key holds a full copy of the treasure's record and not just its name, so a change to
    // any field of the treasure makes the copy out of date.
    obstacle& rocks = make<obstacle>({{"id", "rocks"}, {"name", "rocks"}, {"world", 0}, {"coords", {2, 2}}, {"type", "cave"},
                                      {"passable", 0}, {"msg", ""}, {"destroy_msg", "Gone."},
                                      {"destroy_key", *tables::treasures_dicts[0]}});
    answer({1});
    type("the silver harp");
    EXPECT_EQ(builder::rename_item(builder::catalogs()[5], *tables::treasures_dicts[0]),
              std::optional<bool>(true));
    EXPECT_EQ(rocks.dict->at("destroy_key"), *tables::treasures_dicts[0]);
    // Its message changed on its page: nothing names the old text, yet the key must follow.
    answer({3, std::nullopt});
    // Goes into the text box opened by row 3 of the treasure's page, its message. The nullopt then
    // leaves the page.
    type("You lift %n.");
    EXPECT_FALSE(builder::item_page(builder::catalogs()[5], tables::treasures_dicts[0]));
    EXPECT_EQ(tables::treasures_dicts[0]->at("use_msg"), "You lift %n.");
    EXPECT_EQ(rocks.dict->at("destroy_key"), *tables::treasures_dicts[0]);
}

TEST_F(Catalogs, the_sound_chooser_offers_only_sounds_of_the_table_plays_each_one_tried_and_can_give_none) {
    // The folders are chosen to be confused easily: sfx/zz is a text prefix of sfx/zzw, and
    // sfx/zzw/deep lies inside it. A chooser that matched by prefix would mix their sounds.
    for (const char* p : {"sfx/zzw/zz chop.ogg", "sfx/zzw/zz thud.ogg", "sfx/zzw/deep/zz ring.ogg", "sfx/zz/bell.ogg"})
        sounds::all_sfx.add(p, test_support::tone(p));
    // Taken from the live table after the additions, with the folder being everything before the
    // last slash: "sfx/zzw/deep/zz ring.ogg" gives "sfx/zzw/deep".
    std::set<std::string> table_folders;
    for (const auto& [path, sound] : sounds::all_sfx) table_folders.insert(std::string(path).substr(0, std::string(path).rfind('/')));

    // The weapons folder first, the folder of the current sound marked; a sound turned down, then
    // another taken.
    const auto& folders_shown = [&] { return shown.front().entries; };
    // Folder 1, sound 2 (thud), 2 to turn it down, sound 1 (chop), 1 to take it: five menus, with
    // the sound list opened again after the refusal.
    answer({1, 2, 2, 1, 1});
    EXPECT_EQ(builder::sound_pick("Sound when swung.", "sfx/zz/bell.ogg", true, "sfx/zzw"), "sfx/zzw/zz chop.ogg");
    const Lines folders = folders_shown();
    EXPECT_EQ(folders.front(), "sfx/zzw");
    EXPECT_EQ(folders.back(), "No sound");
    EXPECT_EQ(shown[0].prompt, "Sound when swung. Which folder?");
    EXPECT_NE(std::find(folders.begin(), folders.end(), "sfx/zz, current"), folders.end());
    // Stops before the last row, "No sound", which is no folder. Cutting at the comma drops the ",
    // current" mark, and a row without a comma is kept whole.
    for (std::size_t i = 0; i + 1 < folders.size(); ++i) {
        const std::string f = folders[i].substr(0, folders[i].find(','));
        EXPECT_TRUE(table_folders.count(f)) << f << " is not a folder of the sound table";
    }
    EXPECT_EQ(shown[1].prompt, "Sound when swung. Choose one to hear it.");
    EXPECT_EQ(shown[1].entries, (Lines{"Zz chop", "Zz thud"})) << "a sub-folder's sounds are its own";
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[2].prompt, "Use Zz thud?");
    EXPECT_EQ(shown[4].prompt, "Use Zz chop?");
    // A sound is heard once when it is tried, even if it is then turned down, and taking one does
    // not play it a second time.
    EXPECT_EQ(plays_of("sfx/zzw/zz thud.ogg"), 1u);
    EXPECT_EQ(plays_of("sfx/zzw/zz chop.ogg"), 1u);

    // "No sound" is the last row, so its number counted from 1 equals the number of rows.
    answer({static_cast<int>(folders.size())});
    EXPECT_TRUE(builder::sound_pick("The sound.", nullptr, true).is_null());
    // Escape at the sounds goes back to the folders, opening on the folder chosen; Escape there
    // gives nothing.
    shown.clear();
    answer({2, std::nullopt, std::nullopt});
    // Backing out gives the text "cancel" while "No sound" gives null, so a caller can tell
    // leaving things as they are from choosing silence.
    EXPECT_EQ(builder::sound_pick("The sound.", nullptr, false), "cancel");
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].prompt, "The sound. Which folder?");
    EXPECT_NE(shown.back().entries.back(), "No sound");
}

TEST_F(Catalogs, new_records_start_as_their_catalog_says_and_the_export_is_a_detached_copy) {
    const std::vector<builder::Catalog> cats = builder::catalogs();
    // Tests pick catalogs by position, such as 5 for treasures and 6 for ally weapons, so a
    // catalog inserted in the middle would point them at the wrong table. The check also guards
    // the indexing up to 9 below.
    ASSERT_EQ(cats.size(), 10u);
    EXPECT_EQ(*cats[0].make("N"), Json::parse(R"({"name": "N", "str": 2, "price": 20, "use_sound": "sfx/weapons/swing2.ogg",
        "equip_sound": "sfx/weapons/swing3.ogg", "unequip_sound": null, "use_messages": ["You swing %n at %monster."]})"));
    EXPECT_EQ(*cats[3].make("N"), Json::parse(R"({"name": "N", "agi": 1, "price": 20})"));
    EXPECT_EQ(*cats[2].make("N"), *cats[1].make("N"));
    EXPECT_EQ(*cats[9].make("N"), Json::parse(R"({"name": "N", "class": "any", "def": 1, "price": 20})"));
    EXPECT_EQ(cats[5].make("N")->at("sfx"), Json::parse(R"(["sound", "sfx/treasures/harp.ogg"])"));

    cats[0].items->push_back(make_record({{"name", "a pike"}}));
    EXPECT_EQ(builder::catalogs()[0].items->back()->at("name"), "a pike") << "every descriptor holds the live list";
    Json out = builder::catalog_exports();
    Lines files;
    for (const auto& [file, list] : out.items()) files.push_back(file);
    // This is catalog order and not alphabetical order, weapons before armor, so the export has to
    // keep the order in which its files were added.
    EXPECT_EQ(files, (Lines{"weapons.json", "armor.json", "shields.json", "trinkets.json", "bag_items.json",
                            "treasures.json", "party_weapons.json", "party_armor.json", "party_shields.json",
                            "party_trinkets.json"}));
    // A catalog with no items is still exported, as an empty array.
    EXPECT_EQ(out.at("armor.json"), Json::array());
    out.at("weapons.json")[1]["name"] = "changed";
    EXPECT_EQ(tables::weapon_list[1]->at("name"), "a dagger");

    tables::party_classes = {{"war_mage", Json::object()}, {"BIG_BOSS", Json::object()}};
    // The label turns underscores into spaces and keeps only the first letter a capital, while the
    // stored value stays the exact key: BIG_BOSS is shown as "Big boss" but saved as BIG_BOSS.
    EXPECT_EQ(builder::class_options(),
              (builder::Options{{"Any class", "any"}, {"War mage", "war_mage"}, {"Big boss", "BIG_BOSS"}}));
    tables::bag_items_list = {make_record({{"name", "a"}, {"spell", "portal"}}), make_record({{"name", "b"}, {"spell", ""}}),
                             make_record({{"name", "c"}}), make_record({{"name", "d"}, {"spell", "Zap"}})};
    const builder::Options spells = builder::spell_options();
    // Capitals sort ahead of small letters, so Zap comes before portal. The items with an empty
    // spell or none must add no blank row, which the count below checks.
    EXPECT_LT(std::find(spells.begin(), spells.end(), std::pair<std::string, Json>{"Zap", "Zap"}),
              std::find(spells.begin(), spells.end(), std::pair<std::string, Json>{"portal", "portal"}));
    EXPECT_EQ(std::count_if(spells.begin(), spells.end(), [](const auto& o) { return o.first.empty(); }), 0);
}

TEST_F(Catalogs, fields_read_as_words_and_the_editors_store_what_their_kind_holds) {
    const std::vector<builder::Catalog> cats = builder::catalogs();
    // These are references into cats, so they hold only while that vector lives and is not
    // changed. Taking them from a temporary catalogs() call would leave them dangling.
    const builder::Field& price = cats[0].fields[2];
    const builder::Field& trinket_str = cats[3].fields[2];
    const builder::Field& starter = cats[6].fields[4];
    const builder::Field& manner = cats[5].fields[1];
    struct Case {
        const builder::Field& field;
        Json item;
        std::string text;
    };
    // Zero and absent must read differently: a price of 0 is "0 gold" while a missing or null one
    // is "not for sale". A missing optional bonus reads "none" and a missing required number "not
    // set". A type without a wording of its own is shown as stored.
    const Case cases[] = {
        {price, Json::object(), "not for sale"},
        {price, {{"price", nullptr}}, "not for sale"},
        {price, {{"price", 0}}, "0 gold"},
        {trinket_str, Json::object(), "none"},
        {cats[3].fields[1], Json::object(), "not set"},
        {cats[3].fields[1], {{"agi", 0}}, "0"},
        {starter, {{"starter", true}}, "yes"},
        {manner, {{"sfx", {"music", "sfx/treasures/harp.ogg"}}}, "plays as music, Harp"},
        {cats[4].fields[3], {{"type", "quest"}}, "A quest item, cannot be used"},
        {cats[4].fields[3], {{"type", "odd"}}, "odd"},
        {cats[0].fields[6], {{"effects", {{"walk_regen", 2}, {"swamp_immune", true}}}}, "walk regen 2 and swamp immune"},
    };
    for (const Case& c : cases) EXPECT_EQ(builder::field_text(c.field, c.item), c.text) << c.item.dump();

    // A negative typed price is refused and the price kept; "Not for sale" keeps the key, holding null.
    Json item = {{"name", "x"}, {"price", 20}};
    // Row 17 opens the box for a typed number and row 18 is "Not for sale". The first edit uses 17
    // and is left by Escape after the refusal, and the second uses 18.
    answer({17, 18});
    type("-5");
    keys->press(SDLK_ESCAPE);
    EXPECT_FALSE(builder::edit_field(cats[0], item, price));
    EXPECT_EQ(item.at("price"), 20);
    EXPECT_TRUE(builder::edit_field(cats[0], item, price));
    EXPECT_TRUE(item.contains("price") && item.at("price").is_null());

    // An optional bonus can be removed once it is there.
    answer({3, 18});
    EXPECT_TRUE(builder::edit_field(cats[3], item, trinket_str));
    // Each edit_field call so far opened one menu, the two price edits being shown[0] and
    // shown[1]. Row 3 sets the bonus here, and the next call then has an 18th row that removes it.
    EXPECT_EQ(shown[2].entries.size(), 17u) << "nothing to remove yet";
    EXPECT_TRUE(builder::edit_field(cats[3], item, trinket_str));
    EXPECT_EQ(shown[3].entries.back(), "Remove this bonus");
    // Removing a bonus takes the key away entirely, where a price that is not for sale keeps its
    // key.
    EXPECT_FALSE(item.contains("str"));

    // A flag toggled twice, a number backed out of, a number chosen as 0: nothing left, no key.
    answer({2, 2, 1, std::nullopt, 1, 14, 7});
    // Row 2 turns a flag on and off again, row 1 opens a number that is backed out of, row 1 and
    // then 14 open the box for this text, and 7 leaves. A 0 counts as no effect, and once none is
    // left the whole effects object goes.
    type("0");
    builder::edit_effects(item);
    EXPECT_FALSE(item.contains("effects"));

    // The treasure's manner waits on its sound: backing out of the sound keeps the pair whole.
    Json gem = {{"name", "g"}, {"sfx", {"sound", "sfx/treasures/harp.ogg"}}};
    // The 1 picks a manner and the nullopt backs out of the sound that follows. Manner and path
    // are stored as one pair, so writing the manner before a sound is chosen would leave a
    // half-finished change.
    answer({1, std::nullopt});
    EXPECT_FALSE(builder::edit_field(cats[5], gem, manner));
    EXPECT_EQ(gem.at("sfx"), Json::parse(R"(["sound", "sfx/treasures/harp.ogg"])"));
}

}  // namespace
}  // namespace builder_test
