/*
 * Checks how an NPC's gender is worked out and which keys upgrade_npcs adds to a record. Both
 * tests run down a table of JSON records. The second hands shared pointers to a single
 * upgrade_npcs call and reads the same objects back, so the records must stay in the order of the
 * table.
 */
#include <gtest/gtest.h>

#include "world_sound/world_sound.h"

namespace gravindor {
namespace {

TEST(NpcGender, comes_from_the_name_female_words_first_else_from_the_ids_checksum) {
    struct Case {
        Json d;
        const char* gender;
    };
    // "washerwoman" also contains "man", yet gives "female", because the female words are tried
    // first. The gender "other" is not accepted: that row ends as "male", just like the row with
    // the same name and id and no gender.
    for (const Case& c :
         {Case{{{"gender", "female"}, {"name", "King Ulf"}}, "female"},
          Case{{{"name", "Wilma the washerwoman"}}, "female"}, Case{{{"name", "Princess Ada"}}, "female"},
          Case{{{"name", "The gate guard"}}, "male"}, Case{{{"name", "Shaman"}}, "male"},
          Case{{{"name", "Zed"}, {"id", "abc"}}, "male"},
          Case{{{"name", "Zed"}, {"id", "innkeep1"}}, "female"},
          Case{{{"gender", "other"}, {"name", "Zed"}, {"id", "abc"}}, "male"}}) {
        EXPECT_EQ(npc_gender_for(c.d), c.gender) << c.d.dump();
    }
}

TEST(UpgradeNpcs, fills_in_only_what_is_missing) {
    struct Case {
        Json d;
        std::size_t lines;
        Json gap;  // null: no mutter_gap key
    };
    // An empty "mutters" array counts as present and stays empty, and a "mutter_gap" of {5, 10} is
    // not replaced by {20, 50}.
    const std::vector<Case> cases = {
        {{{"id", "innkeep1"}}, 4, {20, 50}},
        {{{"id", "innkeep1"}, {"mutter_gap", {5, 10}}}, 4, {5, 10}},
        {{{"id", "queen"}, {"mutters", Json::array()}}, 0, nullptr},
        {{{"id", "queen"}, {"types", {"minstrel"}}}, 0, nullptr},
        {{{"id", "tower_guard7"}}, 4, nullptr},
        {{{"id", "x"}, {"name", "Halvard the gate guard"}}, 5, nullptr},
        {{{"id", "tavern_waitress"}}, 4, nullptr},
        {{{"id", "chatty10"}}, 4, nullptr},
        {{{"id", "nobody"}, {"name", "Zed"}}, 0, nullptr},
    };
    std::vector<Record> dicts;
    for (const auto& c : cases) dicts.push_back(std::make_shared<Json>(c.d));
    // Sits past the end of the table, so the loop below skips it. A gender already there is kept,
    // even an unknown one.
    dicts.push_back(std::make_shared<Json>(Json{{"id", "abc"}, {"gender", "robot"}}));
    upgrade_npcs(dicts);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Json& d = *dicts[i];
        EXPECT_TRUE(d.contains("gender")) << d.dump();
        EXPECT_EQ(d.at("mutters").size(), cases[i].lines) << d.dump();
        if (cases[i].gap.is_null()) {
            EXPECT_FALSE(d.contains("mutter_gap")) << d.dump();
        } else {
            EXPECT_EQ(d.at("mutter_gap"), cases[i].gap) << d.dump();
        }
    }
    EXPECT_EQ(dicts.back()->at("gender"), "robot");

    (*dicts[0])["mutters"][0] = "Changed.";
    // Records 0 and 1 took the same default lines, so a change in one must reach neither the table
    // nor the other.
    EXPECT_EQ(NPC_MUTTER_DEFAULTS.at("innkeep")[0], "Clean sheets, clean sheets, always clean sheets.");
    EXPECT_EQ(dicts[1]->at("mutters")[0], "Clean sheets, clean sheets, always clean sheets.");
}

}  // namespace
}  // namespace gravindor
