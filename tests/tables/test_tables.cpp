/*
 * Checks the tables that tables::load() fills from JSON members, and the lookups and dice that
 * work on them. Most tests load the in-memory world from world_fixture.h, some after changing a
 * member or two, so an expectation can be traced to a few lines of JSON. The tables are global to
 * the process and filled again by the next load, so a test that reads loaded data calls load()
 * first. Refused data is judged by the LoadError it throws, tolerated faults by what is written to
 * stderr. The last test reads the packed demo archive instead and is skipped where there is none.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "base/rng.h"
#include "tables/tables.h"
#include "tests/tables/world_fixture.h"
#include "tests/support/build_dirs.h"

using tables_test::loader_of;
using tables_test::Members;
using tables_test::small_world;

namespace {

// Keeps the order of the table, so comparing the result checks sequence as well as content. Every
// record needs a text "name": at() throws when it is missing, get() when it has another type.
std::vector<std::string> names_of(const tables::Table& table) {
    std::vector<std::string> out;
    for (const auto& r : table) out.push_back(r->at("name").get<std::string>());
    return out;
}

using Names = std::vector<std::string>;

}  // namespace

// The first half reads values straight back from their members. From bolt_dict on, the checks are
// about tables that load() derives from others, by position, by a word in the name or by a flag.
TEST(StuffLoad, builds_every_table_from_the_members) {
    tables::load(loader_of(small_world()));
    EXPECT_EQ(tables::exit_dicts.size(), 1u);
    // ASSERT ends the test on a wrong count, because the next line would index an empty vector.
    ASSERT_EQ(tables::beastuary.size(), 5u);
    EXPECT_EQ(tables::beastuary[0].key, "rat");
    EXPECT_EQ(tables::piper_npc_voices["narrator"]["model"], "en_GB");
    EXPECT_EQ(names_of(tables::weapon_list), (Names{"Dagger", "Moonstone"}));
    EXPECT_EQ(tables::allies_list[0]->at("name"), "Brann");
    EXPECT_EQ(tables::mage_spell_trees["fire"][0]["name"], "Spark");
    EXPECT_EQ(tables::archer_spell_trees["ice"][0]["name"], "Frost Arrow");
    EXPECT_EQ(tables::party_classes["fighter"]["hp"], 20);
    EXPECT_EQ(tables::ally_names["female"][0], "Wren");
    EXPECT_EQ(tables::ally_titles["fighter"]["any"][1], "Sir %ally");
    EXPECT_EQ(tables::ally_backstories["fighter"]["bold"].size(), 1u);
    EXPECT_EQ(names_of(tables::bag_items_list), (Names{"Potion of Healing", "Moonstone"}));
    EXPECT_EQ(tables::shield_list.size(), 1u);
    EXPECT_EQ((*tables::enchanted_key_dict)["price"], 50);
    EXPECT_EQ(tables::npc_dicts[0]->at("id"), "chatty18");
    EXPECT_EQ(tables::hidden_list.size(), 1u);
    EXPECT_EQ(tables::obstacles_dicts.size(), 1u);
    EXPECT_EQ(tables::scenes_list[0]->at("id"), "intro");

    EXPECT_EQ(tables::bolt_dict->at("name"), "bolt");
    EXPECT_EQ(names_of(tables::cursed_list), (Names{"Black Belt", "Skull Medallion"}));
    // These two compare the record handles, so the cursed trinkets must be the very objects at
    // positions 2 and 3 of trinkets_list, not equal copies.
    EXPECT_EQ(tables::black_belt_dict, tables::trinkets_list[2]);
    EXPECT_EQ(tables::skull_medallion_dict, tables::trinkets_list[3]);
    // The starter flag is judged by truthiness, not by type: true, 1 and the non-empty list [1]
    // let a record in, while "", 0 and a missing flag, as on the Axe, keep it out.
    EXPECT_EQ(names_of(tables::ally_starter_weapons), (Names{"Club", "Wand"}));
    EXPECT_TRUE(tables::ally_starter_armor.empty()) << "an empty text is not true";
    EXPECT_TRUE(tables::ally_starter_shields.empty()) << "zero is not true";
    EXPECT_EQ(names_of(tables::ally_starter_trinkets), (Names{"Charm"}));
    // The word is looked for in the lower-cased name, so "The Green EMERALD" at position 2 is
    // found before the fallback to position 0, where "Old Coin" stands.
    EXPECT_EQ(tables::emerald_dict->at("name"), "The Green EMERALD");
    EXPECT_EQ(tables::harp_dict->at("name"), "Silver Harp");
}

TEST(StuffLoad, monster_tables_hold_the_same_records_as_the_families) {
    tables::load(loader_of(small_world()));
    // Families come in the order of the file, monsters in their order within the family. Sorted
    // keys would put "Sea" first, as capitals sort before small letters.
    EXPECT_EQ(names_of(tables::monster_list), (Names{"Rat", "Giant Rat", "Ghost", "Eel", "Crab", "Mummy"}));
    // "deep sea" qualifies through the word inside it; the key need not equal "sea".
    EXPECT_EQ(names_of(tables::sea_monsters), (Names{"Eel"})) << "\"Sea\" with a capital is no sea family";
    // Tier is compared as a number: the Rat and the Ghost have 1 and the Eel 1.0, while the Crab
    // has a text and the Giant Rat and the Mummy have higher tiers.
    EXPECT_EQ(names_of(tables::harp_monsters), (Names{"Rat", "Ghost", "Eel"}))
        << "1.0 is tier 1, \"1\" is not";
    EXPECT_EQ(names_of(tables::undead_monster_pool), (Names{"Ghost", "Mummy"}));
    // An id is the family key followed by the position in the family, counted from 0: "rat1" is
    // the Giant Rat, and "deep sea0" keeps the space of its key.
    ASSERT_TRUE(tables::monsters_by_id.count("rat1"));
    EXPECT_EQ(tables::monsters_by_id.at("deep sea0")->at("name"), "Eel");

    (*tables::monsters_by_id.at("rat1"))["hp"] = 99;
    // The write through monsters_by_id must show here and in monster_list, because these tables
    // hold handles to one shared record. A copy would still have no "hp", and at() would throw.
    EXPECT_EQ(tables::beastuary[0].monsters[1]->at("hp"), 99);
    EXPECT_EQ(tables::monster_list[1]->at("hp"), 99);
    EXPECT_EQ(tables::harp_monsters[0], tables::beastuary[0].monsters[0]);
}

// Ids are joined without a separator, so two families can meet: "ghost" at position 10 and
// "ghost1" at position 0 both give "ghost10". The map keeps the later monster, and the log names
// both places.
TEST(StuffLoad, a_monster_id_given_twice_goes_to_the_later_monster_and_is_logged) {
    Members world = small_world();
    Json ghosts = Json::array();
    // Eleven ghosts are the fewest that reach position 10.
    for (int i = 0; i < 11; ++i) ghosts.push_back({{"name", "Ghost " + std::to_string(i)}, {"tier", 1}});
    world["monsters.json"] = {{"ghost", ghosts}, {"ghost1", Json::array({{{"name", "Wisp"}, {"tier", 1}}})}};
    testing::internal::CaptureStderr();
    tables::load(loader_of(world));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(tables::monsters_by_id.at("ghost10")->at("name"), "Wisp");
    EXPECT_EQ(tables::monster_list.size(), 12u) << "both monsters stay in the lists";
    EXPECT_NE(log.find("[stuff] monster id ghost10"), std::string::npos) << log;
    EXPECT_NE(log.find("family \"ghost\" position 10"), std::string::npos) << log;
    EXPECT_NE(log.find("family \"ghost1\" position 0"), std::string::npos) << log;
}

// Digit keys are still strings in the JSON after loading; at_number() looks them up by an int.
// "1a" and "-1" are not made of digits alone and keep their spelling and place.
TEST(StuffLoad, digit_keys_of_quests_and_story_dialogue_become_numbers) {
    tables::load(loader_of(small_world()));
    const Json& quest = *tables::all_quests[0];
    std::vector<std::string> keys;
    for (const auto& [key, value] : quest.items()) keys.push_back(key);
    EXPECT_EQ(keys, (Names{"name", "1", "2", "1a", "-1"}));
    // The next line dereferences the pointer, so a null has to end the test here. An absent number
    // gives nullptr, as the check for 3 shows.
    ASSERT_NE(tables::at_number(quest, 2), nullptr);
    EXPECT_EQ(*tables::at_number(quest, 2), "Report back.");
    EXPECT_EQ(tables::at_number(quest, 3), nullptr);
    EXPECT_EQ((*tables::at_number(tables::arbourne_dict, 1))[0], "Grown, have you?");
    // "1234" and "7" consist of digits, but they are list entries and not keys, so they must come
    // through as texts.
    EXPECT_EQ(tables::cheat_codes, small_world()["cheats.json"]) << "cheat entries stay as loaded";
}

// Leading zeros are dropped: "07" becomes "7" and "00" becomes "0". That makes "1" and "01" the
// same key, where the later value wins but the place of the first is kept, so eight keys go in and
// seven come out. The empty key has no digits and stays.
TEST(IntKeys, spells_digit_keys_as_numbers_and_keeps_everything_else) {
    Json in = Json::parse(
        R"({"x": 1, "07": "seven", "1": "one", "1a": 2, "-1": 3, "": 4, "01": "later one", "00": 0})");
    Json out = tables::_int_keys(in);
    // A vector of pairs makes the order of the keys part of the comparison.
    std::vector<std::pair<std::string, Json>> got;
    for (const auto& [key, value] : out.items()) got.emplace_back(key, value);
    std::vector<std::pair<std::string, Json>> want = {
        {"x", 1}, {"7", "seven"}, {"1", "later one"}, {"1a", 2}, {"-1", 3}, {"", 4}, {"0", 0}};
    EXPECT_EQ(got, want);
}

// load() turns the loader's MemberNotFound into a LoadError that carries the member's name and
// keeps the loader's message. Reaching ADD_FAILURE means that nothing was thrown; an exception of
// another type is not caught here and fails the test by itself.
TEST(StuffLoad, a_missing_member_stops_the_start_and_names_it) {
    for (const char* member : {"exits.json", "cheats.json", "voices.json", "scenes.json"}) {
        Members world = small_world();
        world.erase(member);
        try {
            tables::load(loader_of(world));
            ADD_FAILURE() << member << " missing, yet the tables loaded";
        } catch (const tables::LoadError& e) {
            EXPECT_EQ(e.file(), member);
            EXPECT_NE(std::string(e.what()).find("not found in archive"), std::string::npos) << e.what();
        }
    }
}

// Unlike the members in the test before, hidden.json may be absent, which gives an empty table and
// no message. With the wrong shape the table is empty too, but a line goes to stderr; neither case
// throws a LoadError.
TEST(StuffLoad, hidden_finds_are_optional) {
    Members world = small_world();
    world.erase("hidden.json");
    testing::internal::CaptureStderr();
    tables::load(loader_of(world));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a world without hidden finds is normal";
    EXPECT_TRUE(tables::hidden_list.empty());

    world["hidden.json"] = Json::parse(R"({"not": "a list"})");
    testing::internal::CaptureStderr();
    tables::load(loader_of(world));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(tables::hidden_list.empty());
    EXPECT_NE(log.find("[stuff] hidden.json not read"), std::string::npos) << log;
    EXPECT_EQ(tables::scenes_list.size(), 1u) << "loading went on after hidden.json";
}

// Each case removes one required field and expects the error to name the member, the record and
// the field. With "/rat/1" the Giant Rat loses its tier. The empty pointer means the whole
// document, for members that are a single record, such as the enchanted key.
TEST(StuffLoad, a_record_without_a_required_field_names_file_record_and_field) {
    struct Case {
        const char* member;
        const char* pointer;  // where the fault is put
        const char* field;
        const char* record;  // the error's JSON pointer
    };
    const Case cases[] = {
        {"monsters.json", "/rat/1", "tier", "/rat/1"},
        {"weapons.json", "/1", "name", "/1"},
        {"treasures.json", "/0", "name", "/0"},
        {"allies.json", "/0", "def", "/0"},
        {"party_armor.json", "/0", "class", "/0"},
        {"spells.json", "/0", "cost", "/0"},
        {"mage_spell_trees.json", "/fire/0", "mp", "/fire/0"},
        {"party_classes.json", "/fighter", "hp_growth", "/fighter"},
        {"enchanted_key.json", "", "price", ""},
        {"ally_names.json", "", "female", ""},
        {"arbourne_dialogue.json", "", "2", ""},
    };
    for (const auto& c : cases) {
        // A fresh world each round keeps a single fault in play, so an error cannot stem from an
        // earlier case.
        Members world = small_world();
        // at() throws if the pointer leads nowhere, so a mistyped path fails the test. Erasing a
        // field that is not there does nothing; the load then succeeds and reaches ADD_FAILURE.
        world[c.member].at(Json::json_pointer(c.pointer)).erase(c.field);
        try {
            tables::load(loader_of(world));
            ADD_FAILURE() << c.member << c.pointer << " without " << c.field << " loaded";
        } catch (const tables::LoadError& e) {
            EXPECT_EQ(e.file(), c.member);
            EXPECT_EQ(e.record(), c.record) << e.what();
            EXPECT_EQ(e.field(), c.field) << e.what();
            std::string text = e.what();
            EXPECT_NE(text.find(c.member), std::string::npos) << text;
            EXPECT_NE(text.find(std::string("\"") + c.field + "\""), std::string::npos) << text;
        }
    }
}

// Here the whole member is replaced, and the expected record is the place where its shape breaks.
// That can be a place that does not exist: three trinkets end at position 2, so the one needed at
// 3 is reported as "/3", and an empty spell list is reported as "/1".
TEST(StuffLoad, members_of_the_wrong_shape_are_refused) {
    struct Case {
        const char* member;
        Json value;
        const char* record;
    };
    const Case cases[] = {
        {"exits.json", Json::object(), ""},
        {"weapons.json", Json::parse(R"([{"name": "a"}, "b"])"), "/1"},
        {"monsters.json", Json::parse(R"({"rat": {"name": "Rat"}})"), "/rat"},
        {"cheats.json", Json::parse(R"([["a", "b"]])"), "/0"},
        {"ally_titles.json", Json::parse(R"({"fighter": ["Sir %ally"]})"), "/fighter"},
        {"trinkets.json", Json::parse(R"([{"name": "a"}, {"name": "b"}, {"name": "c"}])"), "/3"},
        {"spells.json", Json::array(), "/1"},
    };
    for (const auto& c : cases) {
        Members world = small_world();
        world[c.member] = c.value;
        try {
            tables::load(loader_of(world));
            ADD_FAILURE() << c.member << " loaded";
        } catch (const tables::LoadError& e) {
            EXPECT_EQ(e.file(), c.member);
            EXPECT_EQ(e.record(), c.record) << e.what();
        }
    }
}

// _treasure() looks for the word in the lower-cased names, then takes the record at the given
// position, and gives nullptr past the end. With two records, "crown" and 2 find nothing, while
// "bell" finds the record at 1 although 0 was offered.
TEST(Treasure, finds_by_word_then_by_position_then_nothing) {
    Members world = small_world();
    world["treasures.json"] = Json::parse(R"([{"name": "Old Coin"}, {"name": "Bell"}])");
    tables::load(loader_of(world));
    EXPECT_EQ(tables::emerald_dict->at("name"), "Old Coin") << "no emerald: the record at position 0";
    EXPECT_EQ(tables::harp_dict->at("name"), "Bell") << "no harp: the record at position 1";
    EXPECT_EQ(tables::_treasure("crown", 2), nullptr);
    EXPECT_EQ(tables::_treasure("bell", 0)->at("name"), "Bell");
    // A capital can't match a lower-cased name, so "Bell" falls through to position 0. Callers
    // have to pass the word in small letters.
    EXPECT_EQ(tables::_treasure("Bell", 0)->at("name"), "Old Coin") << "the word itself is not lower-cased";
}

// The brackets are 1 to 10, 11 to 25 and 26 to 30, and the cases sit on both ends of each. Zero,
// negative levels and levels above 30 give the same 3 as the top bracket.
TEST(SummonTier, follows_the_brackets_and_gives_three_outside_them) {
    const std::pair<int, int> cases[] = {{1, 1},  {10, 1}, {11, 2}, {25, 2}, {26, 3},
                                         {30, 3}, {0, 3},  {-4, 3}, {31, 3}, {99, 3}};
    for (auto [level, tier] : cases) EXPECT_EQ(tables::summon_tier_for_level(level), tier) << level;
}

// Level 20 means tier 2. The low pool has none, so the pick steps down to tier 1 and draws between
// the Rat and the Bat, whose 1.0 equals 1. Level 5 means tier 1, and a pool of tiers 2 and 3 then
// gives nullptr.
TEST(PickSummonMonster, steps_down_to_a_tier_the_pool_holds_and_never_up) {
    auto monster = [](const char* name, Json tier) {
        Json m = {{"name", name}};
        // A null tier leaves the field out altogether, which is how the Shade comes to have none.
        if (!tier.is_null()) m["tier"] = tier;
        return make_record(m);
    };
    tables::Table low = {monster("Rat", 1), monster("Bat", 1.0), monster("Shade", nullptr)};
    tables::Table high = {monster("Troll", 2), monster("Dragon", 3)};
    rng::seed(7);
    // The pick is random, so a single draw could miss the Shade by luck. Twenty draws after a
    // fixed seed make the check stronger and repeatable.
    for (int i = 0; i < 20; ++i) {
        Record got = tables::pick_summon_monster(low, 20);
        ASSERT_NE(got, nullptr);
        EXPECT_NE(got->at("name"), "Shade") << "a record without a tier never matches";
    }
    EXPECT_EQ(tables::pick_summon_monster(high, 5), nullptr);
    EXPECT_EQ(tables::pick_summon_monster({}, 30), nullptr);
    // One monster fits each of these levels, 30 with tier 3 and 15 with tier 2, so the result does
    // not depend on the dice.
    EXPECT_EQ(tables::pick_summon_monster(high, 30)->at("name"), "Dragon");
    EXPECT_EQ(tables::pick_summon_monster(high, 15)->at("name"), "Troll");
    Record mine = tables::pick_summon_monster(low, 5);
    EXPECT_TRUE(mine == low[0] || mine == low[1]) << "the pool's own record comes back, not a copy";
}

// The night wraps around midnight, so it consists of two ranges, 18 to 23 and 0 to 5. The hours on
// both sides of each change are tested.
TEST(NightHour, runs_from_eighteen_to_before_six) {
    for (int hour : {18, 23, 0, 5}) EXPECT_TRUE(tables::is_night_hour(hour)) << hour;
    for (int hour : {6, 12, 17}) EXPECT_FALSE(tables::is_night_hour(hour)) << hour;
}

// The zone goes before the map, and at night the night list goes before the day list within each.
// So a zone with day monsters alone still wins at night: the answer is rat0 from "zone", not
// mummy0 from the map. An empty list counts as an answer and hides the map's. A key the zone
// lacks, like monster_chance, comes from the map.
TEST(PickEncounter, looks_in_zone_and_map_by_night_and_day) {
    const Json zone_day = Json::parse(R"({"monsters": ["rat0"]})");
    const Json zone_both = Json::parse(R"({"monsters": ["rat0"], "night_monsters": ["ghost0"]})");
    const Json zone_empty = Json::parse(R"({"monsters": []})");
    const Json base =
        Json::parse(R"({"monsters": ["rat1"], "night_monsters": ["mummy0"], "monster_chance": 90})");
    const Json nothing = Json::object();
    struct Case {
        const Json* zone;
        const Json* base;
        bool night;
        const char* key;
        std::optional<Json> value;
        const char* source;
    };
    const Case cases[] = {
        {&zone_day, &base, true, "monsters", Json::array({"rat0"}), "zone"},
        {&zone_both, &base, true, "monsters", Json::array({"ghost0"}), "zone_night"},
        {nullptr, &base, true, "monsters", Json::array({"mummy0"}), "map_night"},
        {nullptr, &base, false, "monsters", Json::array({"rat1"}), "map"},
        {&zone_both, &base, false, "monsters", Json::array({"rat0"}), "zone"},
        {&zone_empty, &base, false, "monsters", Json::array(), "zone"},
        {&zone_day, &base, true, "monster_chance", Json(90), "map"},
        {nullptr, &nothing, false, "monsters", std::nullopt, ""},
        {nullptr, nullptr, true, "monsters", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        auto got = tables::pick_encounter(c.key, c.night, c.zone, c.base);
        // ASSERT makes sure that both sides are filled or both are empty, so c.value can be
        // dereferenced after the continue.
        ASSERT_EQ(got.has_value(), c.value.has_value()) << c.key << " night " << c.night;
        if (!got) continue;
        EXPECT_EQ(got->value, *c.value);
        EXPECT_EQ(got->source, c.source);
    }
}

// The Moonstone is both a weapon and a bag item, which shows the order of the search. A small
// first letter or a trailing space is enough to miss, and a miss is a nullptr, not an error.
TEST(FindItemByName, searches_the_catalogs_in_order_with_exact_names) {
    tables::load(loader_of(small_world()));
    EXPECT_EQ(tables::find_item_by_name("Moonstone"), tables::weapon_list[1])
        << "a weapon comes before a bag item";
    EXPECT_EQ(tables::find_item_by_name("Potion of Healing"), tables::bag_items_list[0]);
    EXPECT_EQ(tables::find_item_by_name("Silver Harp"), tables::treasures_dicts[1]);
    EXPECT_EQ(tables::find_item_by_name("moonstone"), nullptr);
    EXPECT_EQ(tables::find_item_by_name("Moonstone "), nullptr);
}

// load() rolls the dice of the chart, so the seed has to be set before it. Row n stands at index n
// - 1: row2_mp reads index 1 and row17_hp index 16.
TEST(XpChart, rolls_its_dice_once_within_their_ranges) {
    rng::seed(1);
    tables::load(loader_of(small_world()));
    ASSERT_EQ(tables::xp_chart.size(), 30u);
    EXPECT_EQ(tables::xp_chart[0].xp, 7);
    EXPECT_EQ(tables::xp_chart[28].xp, 65535);
    EXPECT_EQ(tables::xp_chart[29].xp, 70000);
    EXPECT_EQ(tables::xp_chart[1].spell, "heal");
    EXPECT_EQ(tables::xp_chart[0].spell, std::nullopt);
    EXPECT_EQ(tables::xp_chart[15].spell, "healmore");
    EXPECT_EQ(tables::xp_chart[2].str, 0);
    EXPECT_EQ(tables::xp_chart[4].str, 4);

    // This is a copy, because the loop below replaces the chart 200 times.
    std::vector<tables::XpRow> first = tables::xp_chart;
    std::set<int> row2_mp, row15_mp, row17_hp, row8_agi;
    // Comparing whole sets tests both directions: no roll falls outside its range, and each value
    // in the range turns up at least once. The seeds are fixed, so a run can be repeated.
    for (std::uint64_t seed = 0; seed < 200; ++seed) {
        rng::seed(seed);
        tables::load(loader_of(small_world()));
        row2_mp.insert(tables::xp_chart[1].mp);
        row15_mp.insert(tables::xp_chart[14].mp);
        row17_hp.insert(tables::xp_chart[16].hp);
        row8_agi.insert(tables::xp_chart[7].agi);
        EXPECT_EQ(tables::xp_chart[3].hp, 4);
    }
    EXPECT_EQ(row2_mp, (std::set<int>{4, 5, 6, 7}));
    EXPECT_EQ(row15_mp, (std::set<int>{20, 21, 22}));
    EXPECT_EQ(row17_hp, (std::set<int>{13, 14, 15}));
    EXPECT_EQ(row8_agi, (std::set<int>{1, 2}));

    // The seed is the one used at the start, so the chart must match the copy in spite of the 200
    // loads in between.
    rng::seed(1);
    tables::load(loader_of(small_world()));
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(tables::xp_chart[i].hp, first[i].hp) << "the same seed rolls the same table";
        EXPECT_EQ(tables::xp_chart[i].mp, first[i].mp);
    }
}

// The clock hour is the hour modulo 12 with 0 shown as 12, so 0 and 12 both read 12, and 17 reads
// 5. The cases lie on the edges of the parts of the day: morning starts at 6, afternoon at 12,
// evening at 18 and night at 21.
TEST(CodeTables, clock_hours_and_menus_read_as_the_game_says_them) {
    struct Case {
        int hour, clock;
        const char* half;
        const char* part;
    };
    const Case cases[] = {{0, 12, "A.M.", "night"},      {5, 5, "A.M.", "night"},
                          {6, 6, "A.M.", "morning"},     {11, 11, "A.M.", "morning"},
                          {12, 12, "P.M.", "afternoon"}, {17, 5, "P.M.", "afternoon"},
                          {18, 6, "P.M.", "evening"},    {20, 8, "P.M.", "evening"},
                          {21, 9, "P.M.", "night"},      {23, 11, "P.M.", "night"}};
    for (const auto& c : cases) {
        // The table is indexed by the hour itself, so a row has to carry its own index as its
        // hour.
        const auto& row = tables::tod_list[c.hour];
        EXPECT_EQ(row.hour, c.hour);
        EXPECT_EQ(row.clock_hour, c.clock) << c.hour;
        EXPECT_EQ(row.half, c.half) << c.hour;
        EXPECT_EQ(row.part, c.part) << c.hour;
    }
    EXPECT_TRUE(tables::is_night_hour(18)) << "evening already counts as night";

    tables::load(loader_of(small_world()));
    // The last three lines are built from the program's constants and follow them when they
    // change. Title, developer and version are spelled out and must be updated by hand.
    EXPECT_EQ(
        tables::ABOUT,
        (Names{"Title: Gravindor: Return of the Brandkeep", "Developer: Mirthwick Blue Software",
               "Version: 0.10.0", "Website: " + std::string(tables::DEVSITE),
               "Support: " + std::string(tables::SUPPORT_URL), "Contact: " + std::string(tables::DEV_MAIL)}));
    EXPECT_EQ(tables::pause_list,
              (Names{"Inventory", "Check your status", "Check your party", "Help", "Options",
                     "Review text output", "Quit Gravindor: Return of the Brandkeep"}));
    EXPECT_EQ(tables::DOCS_link.back(), '/');
}

// These tables do not come from the archive, so the test reads them without calling load(). The
// ASSERT guards the indices up to 7 used below.
TEST(CodeTables, sound_tables_name_the_sound_archive_paths) {
    ASSERT_EQ(tables::footstep_dicts.size(), 8u);
    EXPECT_EQ(tables::footstep_dicts[0].terrain, "grasslands");
    EXPECT_EQ(tables::footstep_dicts[0].sounds.front(), "sfx/footsteps/grass 1.ogg");
    EXPECT_EQ(tables::footstep_dicts[0].sounds.size(), 10u);
    EXPECT_EQ(tables::footstep_dicts[6].terrain, "floor");
    EXPECT_EQ(tables::footstep_dicts[6].sounds, (Names{"sfx/foot1.ogg", "sfx/foot2.ogg"}));
    EXPECT_EQ(tables::footstep_dicts[7].sounds.back(), "sfx/footsteps/sand/sand 6.ogg");
    EXPECT_TRUE(tables::footstep_dicts[3].places.empty());
    EXPECT_EQ(tables::borders_list[3].sounds, (Names{"sfx/bush_above.ogg", "sfx/bush_below.ogg"}));
    EXPECT_EQ(tables::borders_list[0].texts.back(), "loch tovrask");
    EXPECT_EQ(tables::BORDER_SOUND_SETS[0].first, "water");
    EXPECT_EQ(tables::sfx_help_list[3].description, "obstacle in 1 step");
    EXPECT_EQ(tables::sfx_help_list[3].sound, "sfx/obstacle3.ogg")
        << "one step away plays the file numbered 3";
    EXPECT_EQ(tables::sfx_help_list[6].left, 1);
    EXPECT_EQ(tables::sfx_help_list[6].right, 0);
    EXPECT_EQ(tables::sfx_help_list[17].description, "Exit off to the west");
}

TEST(DemoWorld, every_table_loads_from_the_packed_archive) {
    std::filesystem::path game = test_support::game_dir();
    if (!std::filesystem::exists(game / "data/assets.7z")) GTEST_SKIP() << "no packed demo world in " << game;
    std::filesystem::current_path(game);
    testing::internal::CaptureStderr();
    tables::load();
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "") << "the demo world loads without a complaint";
    // The tables are listed by address so that none is copied, and in two loops because a braced
    // list needs one element type.
    for (const auto* table :
         {&tables::exit_dicts, &tables::weapon_list, &tables::armor_list, &tables::trinkets_list,
          &tables::allies_list, &tables::party_weapons_list, &tables::party_armor_list,
          &tables::party_shields_list, &tables::party_trinkets_list, &tables::bag_items_list,
          &tables::shield_list, &tables::spell_list, &tables::treasures_dicts, &tables::all_quests,
          &tables::npc_dicts, &tables::obstacles_dicts, &tables::scenes_list, &tables::monster_list,
          &tables::harp_monsters})
        EXPECT_FALSE(table->empty());
    for (const auto* table : {&tables::mage_spell_trees, &tables::archer_spell_trees, &tables::party_classes,
                              &tables::ally_names, &tables::ally_titles, &tables::ally_backstories,
                              &tables::piper_npc_voices, &tables::cheat_codes, &tables::arbourne_dict})
        EXPECT_FALSE(table->empty());
    EXPECT_FALSE(tables::beastuary.empty());
    EXPECT_NE(tables::enchanted_key_dict, nullptr);
    EXPECT_NE(tables::emerald_dict, nullptr);
    EXPECT_NE(tables::harp_dict, nullptr);
    // A repeated id leaves the map one short, as with ghost10 above, where 12 monsters give 11
    // ids.
    EXPECT_EQ(tables::monsters_by_id.size(), tables::monster_list.size()) << "no monster id is given twice";
    for (int stage : {0, 1, 2}) EXPECT_NE(tables::at_number(tables::arbourne_dict, stage), nullptr) << stage;
    // The family key must equal the word here; a key that merely contains it does not count.
    for (std::string_view undead : {"ghost", "skeleton", "unholy"})
        EXPECT_TRUE(std::any_of(tables::beastuary.begin(), tables::beastuary.end(), [&](const auto& f) {
            return f.key == undead;
        })) << undead;
}
