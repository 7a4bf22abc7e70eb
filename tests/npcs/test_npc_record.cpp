/*
 * Checks what a person's record turns into once it is placed in the world: which fields are
 * repaired, defaulted or refused, which lists the person joins, and which voice is picked. The
 * tests start from one valid record, override the fields under study and read the finished npc.
 * Ids differ within a test, because the same map and lists hold all the people placed there.
 */
#include <gtest/gtest.h>

#include "base/pyrules.h"
#include "npcs_fixture.h"

namespace gravindor {
namespace {

using testing_npcs::NpcWorld;

// Lays the extra fields over a complete, valid record, so a test names only what it changes. An
// explicit null replaces the default too, which is how a test blanks the gender. Each call
// allocates its own record, so changing one leaves the others alone.
Record record(Json extra) {
    Json r = {{"world", 2},          {"coords", {3, 4}}, {"name", "Tester"}, {"talk", "Hello."},
              {"types", {"chatty"}}, {"id", "t1"},       {"gender", "male"}};
    for (auto& [k, v] : extra.items()) r[k] = v;
    return std::make_shared<Json>(r);
}

TEST(NpcNames, give_gender_and_age_by_plain_substrings) {
    struct Case {
        const char* name;
        const char* gender;
        bool child;
    };
    // "Woman" also contains "man", yet must come out female, so the female words have to win over
    // the male ones. "Shaman" shows that a match inside a longer word is accepted.
    for (const Case& c : {Case{"Old Woman", "female", false}, Case{"Stable Boy", "male", true},
                          Case{"Little Girl", "female", true}, Case{"Shaman", "male", false},
                          Case{"Viking", "male", false}}) {
        auto [g, child] = infer_npc_gender_and_age(c.name);
        EXPECT_EQ(g, c.gender) << c.name;
        EXPECT_EQ(child, c.child) << c.name;
    }
    // With several types the shop wins over the inn, and an empty list falls back to the
    // townsperson.
    EXPECT_EQ(infer_npc_role({"shop", "inn"}), "shopkeeper");
    EXPECT_EQ(infer_npc_role({"gamesave"}), "queen");
    EXPECT_EQ(infer_npc_role({}), "townsperson");
}

TEST_F(NpcWorld, a_record_derives_reach_mutterings_wandering_and_ranges) {
    struct Case {
        Json reach;
        int expected;
    };
    int n = 0;
    for (const Case& c :
         {Case{nullptr, 1}, Case{0, 1}, Case{-3, 1}, Case{"abc", 1}, Case{"3", 3}, Case{2.7, 2}}) {
        Json extra = {{"id", "r" + std::to_string(n++)}};
        // The null row leaves the field out altogether, so it tests a missing reach, not a null
        // one. Zero, negative and unreadable values all give 1, the text "3" is read as a number,
        // and 2.7 is cut down to 2.
        if (!c.reach.is_null()) extra["reach"] = c.reach;
        EXPECT_EQ(place<npc>(record(extra)).reach, c.expected) << c.reach.dump();
    }
    npc& m = place<npc>(record({{"id", "m"}, {"mutters", {"A line", "   ", 7}}, {"mutter_gap", {10, 20}}}));
    EXPECT_EQ(m.mutters, (std::vector<std::string>{"A line", "7"}));
    // The gap 10 to 20 is kept as 4 to 8, two fifths of what was written. A list of one number, or
    // a bare number, still ends as a full pair with the low end below the high one.
    EXPECT_EQ(m.mutter_gap, (std::array<double, 2>{4.0, 8.0}));
    EXPECT_EQ(place<npc>(record({{"id", "g1"}, {"mutter_gap", {5}}})).mutter_gap,
              (std::array<double, 2>{4.0, 6.0}));
    EXPECT_EQ(place<npc>(record({{"id", "g2"}, {"mutter_gap", 9}})).mutter_gap,
              (std::array<double, 2>{6.0, 16.0}));

    npc& w = place<npc>(record({{"id", "w"}, {"wander", {{"distance", 3}}}}));
    EXPECT_EQ(w.wander, (Json{{"distance", 3}, {"pace", "normal"}}));
    // A distance of zero means no wandering at all, and a shopkeeper stays put whatever the record
    // asks.
    EXPECT_TRUE(place<npc>(record({{"id", "w0"}, {"wander", {{"distance", 0}}}})).wander.is_null());
    EXPECT_TRUE(place<npc>(record({{"id", "w2"}, {"types", {"shop"}}, {"wander", {{"distance", 3}}}}))
                    .wander.is_null());

    npc& minstrel = place<npc>(record({{"id", "min"}, {"types", {"minstrel"}}}));
    EXPECT_EQ(minstrel.range, 14);
    EXPECT_DOUBLE_EQ(minstrel.hold, 0.6);
    EXPECT_EQ(place<npc>(record({{"id", "rg"}, {"range", 5}})).range, 5);
}

TEST_F(NpcWorld, a_record_opens_its_tile_in_the_walls_once_and_joins_the_lists) {
    npc& a = place<npc>(record({{"id", "a"}}));
    npc& b = place<npc>(record({{"id", "b"}}));
    // Both people stand on [3, 4]. The first opens the tile; the second finds it open, adds no
    // duplicate, and its flag records that the hole is not its own.
    EXPECT_TRUE(a.hole_added);
    EXPECT_FALSE(b.hole_added);
    EXPECT_EQ(world_list[2].field("wall_holes"), (Json::array({{3, 4}})));
    EXPECT_TRUE(npc_list.contains(&a) && all_npcs.contains(&a) && chatty_list.contains(&a) &&
                item_list.contains(&a));
    EXPECT_THROW(place<npc>(std::make_shared<Json>(Json{{"world", 2}, {"id", "x"}})), WorldDataError);
    EXPECT_THROW(place<npc>(record({{"id", "far"}, {"world", 99}})), WorldDataError);
}

TEST_F(NpcWorld, talk_may_be_a_text_or_a_list_of_lines) {
    EXPECT_EQ(place<npc>(record({{"id", "s"}, {"talk", "One line."}})).lines,
              (std::vector<std::string>{"One line."}));
    EXPECT_EQ(place<npc>(record({{"id", "l"}, {"talk", {"One.", "Two."}}})).lines,
              (std::vector<std::string>{"One.", "Two."}));
}

TEST_F(NpcWorld, the_default_voice_is_the_crc_of_the_id_in_the_pool_of_gender_and_age) {
    npc& man = place<npc>(record({{"id", "voice_me"}, {"piper", nullptr}}));
    man.piper = man.get_piper();
    const Json& pool = tables::piper_npc_voices["males"];
    // The index is the checksum of the id modulo the size of the pool, so a person keeps the same
    // voice from run to run, but adding or removing a pool entry can shift it.
    EXPECT_EQ(man.piper, pool[py::crc32("voice_me") % pool.size()]);
    // With the gender blanked, the name alone has to lead to the girls' pool.
    npc& girl = place<npc>(record({{"id", "girl1"}, {"name", "Little Girl"}, {"gender", nullptr}}));
    const Json& girls = tables::piper_npc_voices["girls"];
    EXPECT_EQ(girl.piper, girls[py::crc32("girl1") % girls.size()]);
    // Without a voice of his own he falls back to the name of his pool.
    man.piper = nullptr;
    EXPECT_EQ(man.voice_spec(), "males");
}

}  // namespace
}  // namespace gravindor
