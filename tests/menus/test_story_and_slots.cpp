/*
 * Checks the helpers for story text, music, ordinals, quick item slots and held maps. The slot
 * test is one running sequence in which each step starts from the slots left by the step before,
 * so its order matters.
 */
#include "audio/mixer.h"
#include "tests/menus/menus_fixture.h"

using namespace gravindor;
using menus_test::Menus;

TEST_F(Menus, ordinal_gives_the_english_suffix_by_floor_remainders) {
    // Remainders are floored, unlike those of C++'s %. For -9 the remainder by 10 is 1, which
    // gives "st", and for -1 it is 9, which gives "th". The remainder by 100 picks out the teens:
    // 111 leaves 11 and takes "th", while 101 leaves 1 and takes "st".
    const std::vector<std::pair<std::int64_t, const char*>> cases = {
        {1, "1st"},     {2, "2nd"},     {3, "3rd"},   {4, "4th"},   {11, "11th"},
        {12, "12th"},   {13, "13th"},   {20, "20th"}, {21, "21st"}, {101, "101st"},
        {111, "111th"}, {112, "112th"}, {0, "0th"},   {-1, "-1th"}, {-9, "-9st"}};
    for (const auto& [n, text] : cases) EXPECT_EQ(ordinal(n), text) << n;
}

TEST_F(Menus, story_wraps_a_text_at_seventy_and_fills_in_the_title) {
    player.name = "Anna";
    std::string text;
    for (int i = 0; i < 50; ++i) text += (i ? " ab" : "ab");
    story(std::nullopt, text + " %n", 1);
    const std::vector<std::string> t = transcript();
    ASSERT_EQ(t.size(), 3u);
    // A line of 23 words is 23 * 2 + 22 = 68 characters, and a 24th word would make 71. Two such
    // lines use 46 of the 50 words, leaving four and the name for the third.
    EXPECT_EQ(t[0].size(), 68u);
    EXPECT_EQ(t[1].size(), 68u);
    EXPECT_EQ(t[2], "Ab ab ab ab Anna");
    EXPECT_TRUE(music.empty());
}

TEST_F(Menus, story_switches_the_music_for_a_track_and_pauses_it_for_pause) {
    story(std::string("sfx/music/intro.ogg"), std::vector<std::string>{"one"}, 0);
    EXPECT_EQ(music, std::vector<std::string>{"sfx/music/intro.ogg"});
    story(std::string("none"), std::vector<std::string>{}, 0);
    story(std::string("pause"), std::vector<std::string>{"two"}, 0);
    // Neither "none" nor "pause" is taken for a track to play.
    EXPECT_EQ(music.size(), 1u);
    bool paused = false, resumed = false;
    for (const mixer::Action& a : mixer::recorded()) {
        paused = paused || a.kind == mixer::Action::Kind::music_pause;
        // An unpause counts only once a pause has been seen, so one recorded earlier cannot
        // satisfy the check.
        resumed = resumed || (paused && a.kind == mixer::Action::Kind::music_unpause);
    }
    EXPECT_TRUE(paused);
    EXPECT_TRUE(resumed);
}

TEST_F(Menus, quick_item_slots_add_replace_and_remove_by_slot_number) {
    in_menu(SDLK_END);  // the tenth entry is slot 0
    in_menu(SDLK_RETURN);
    set_quick_item("potion", "add");
    EXPECT_EQ(player.quick_items[9], "potion");
    EXPECT_TRUE(said("Potion was added to slot 0."));

    player.quick_items[0] = "herb";
    player.quick_items[4] = "potion";
    in_menu(SDLK_RETURN);
    set_quick_item("ether", "add");
    EXPECT_TRUE(said("Herb was removed from slot 1."));
    EXPECT_EQ(player.quick_items[0], "ether");

    // Potion is now at positions 4 and 9, and one call clears only the first of them.
    set_quick_item("potion", "remove");  // the lower position goes first
    EXPECT_EQ(player.quick_items[4], "nothing");
    EXPECT_EQ(player.quick_items[9], "potion");
    EXPECT_TRUE(said("Potion was removed from slot 5."));

    // This is a copy, so later changes to the player's slots do not alter it.
    const auto slots = player.quick_items;
    set_quick_item("sword", "remove");  // in no slot
    set_quick_item("sword", "polish");
    EXPECT_EQ(player.quick_items, slots);

    in_menu(SDLK_ESCAPE);
    set_quick_item("sword", "add");
    EXPECT_EQ(player.quick_items, slots);
}

TEST_F(Menus, map_check_answers_whether_the_hero_holds_the_map) {
    // The map is held twice, yet the answer is 1: it is a yes or no and not a count.
    player.maps = {"Castle", "Castle"};
    EXPECT_EQ(map_check("Castle"), 1);
    EXPECT_EQ(map_check("Forest"), 0);
}
