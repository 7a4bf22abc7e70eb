// The game clock, the hero's side of a fight, the spells on offer, exit cues, the kill counts and
// a new character's setup.
#include <filesystem>

#include "game/game.h"
#include "hero_fixture.h"

namespace hero_test {
namespace {

class Clock : public Hero {};

// The inn silences the wolf but not the rooster: the fourth row still expects one crow at 6:00
// with "inn" passed. The other rows cover the wrap from 23:50 to 0:00 and the twelve-hour text,
// where hour 0 reads as 12 A.M., hour 12 as 12 P.M. and hour 13 as 1 P.M.
TEST_F(Clock, ticks_crow_at_dawn_and_howl_at_dusk_but_not_at_an_inn) {
    struct Case {
        std::array<int, 2> from, to;
        std::optional<std::string> what;
        std::size_t rooster, wolf;
        const char* shown;
    };
    const Case cases[] = {
        {{5, 50}, {6, 0}, std::nullopt, 1, 0, "6:00 A.M."},
        {{17, 50}, {18, 0}, std::nullopt, 0, 1, "6:00 P.M."},
        {{17, 50}, {18, 0}, "inn", 0, 0, "6:00 P.M."},
        {{5, 50}, {6, 0}, "inn", 1, 0, "6:00 A.M."},
        {{23, 50}, {0, 0}, std::nullopt, 0, 0, "12:00 A.M."},
        {{11, 50}, {12, 0}, std::nullopt, 0, 0, "12:00 P.M."},
        {{12, 50}, {13, 0}, std::nullopt, 0, 0, "1:00 P.M."},
        {{9, 0}, {9, 10}, std::nullopt, 0, 0, "9:10 A.M."},
    };
    for (const Case& c : cases) {
        // The sound counts are per row, so plays left from the row before must go first.
        mixer::clear_recorded();
        player.time = c.from;
        player.ticktock(c.what);
        EXPECT_EQ(player.time, c.to);
        EXPECT_EQ(plays_of("sfx/morning rooster.ogg"), c.rooster) << c.shown;
        EXPECT_EQ(plays_of("sfx/night wolf.ogg"), c.wolf) << c.shown;
        EXPECT_EQ(player.show_time(), c.shown);
    }
}

// The hall has no overworld flag, and without it a step leaves the time at 6:00; on an overworld
// map the same step would add ten minutes.
TEST_F(Clock, walking_off_the_overworld_leaves_the_clock_alone) {
    add_map("Hall");
    stand(0, {5, 5});
    walk();
    EXPECT_EQ(player.time, (std::array<int, 2>{6, 0}));
}

class Combat : public Hero {};

// Halving drops the remainder: 7 costs 3 and 5 costs 2. The guard is spent by the blow it softens,
// while poison passes it by, costs the full 4 and leaves it raised. A negative blow counts by its
// size, so -4 takes points away and does not give them.
TEST_F(Combat, a_raised_guard_halves_one_blow_that_is_not_poison) {
    player.name = "Brin";
    struct Case {
        bool guard;
        int blow;
        std::optional<std::string> type;
        int lost;
        bool guard_after;
    };
    const Case cases[] = {
        {true, 7, std::nullopt, 3, false},
        {false, 7, std::nullopt, 7, false},
        {true, -4, "poison", 4, true},
        {true, 5, "trap", 2, false},
    };
    for (const Case& c : cases) {
        player.hp = {20, 20};
        player.defending = c.guard;
        lines.clear();
        player.take_damage(c.blow, c.type);
        EXPECT_EQ(player.hp[0], 20 - c.lost) << c.blow;
        EXPECT_EQ(player.defending, c.guard_after) << c.blow;
        EXPECT_EQ(said("Brin's guard softens the blow."), c.guard && c.type != "poison") << c.blow;
    }
    // Nothing clears the recorded sounds between rows, so this total is one hit sound for each of
    // the four blows, poison included.
    EXPECT_EQ(plays_of("sfx/attack_hit.ogg"), 4u);
}

// The fraction is dropped first, so 3.9 restores 3 points, from 15 to 18, with one sound for each
// point.
TEST_F(Combat, restoring_points_goes_one_at_a_time_until_full) {
    player.hp = {15, 20};
    const double before = game_clock::now();
    player.gain_hp_mp("hp", 3.9);
    EXPECT_EQ(player.hp[0], 18);
    EXPECT_EQ(plays_of("sfx/gain hp.ogg"), 3u);
    // Three points take at least 0.45 seconds on the game clock, so a caller has to expect this
    // method to hold the game up for longer the more it restores.
    EXPECT_GE(game_clock::now() - before, 0.45);
    player.gain_hp_mp("hp", -1);
    EXPECT_EQ(player.hp[0], 20) << "a negative amount restores until full";
    // Points that are already full leave nothing to add, so not even one sound is played.
    player.mp = {1, 1};
    player.gain_hp_mp("mp", 5);
    EXPECT_EQ(plays_of("sfx/gain mp.ogg"), 0u);
}

// The first row asks for 7, and 7 - 5 leaves 2. Level 30 lies beyond the two rows of this chart
// and gives no value, so callers must handle an empty result.
TEST_F(Combat, the_experience_still_needed) {
    tables::xp_chart = {{7, 0, 0, 0, 0, std::nullopt}, {23, 0, 0, 0, 0, std::nullopt}};
    player.xp = 5;
    EXPECT_EQ(player.xp_needed(), 2);
    player.level = 30;
    EXPECT_EQ(player.xp_needed(), std::nullopt);
}

// Each spell stands for one reason to be offered or held back: place, cost, health, a repel
// already running, or use in combat alone. The result keeps the order in which the hero knows the
// spells.
TEST_F(Combat, only_spells_that_make_sense_now_are_offered) {
    add_map("Field", {{"overworld", 1}});
    add_map("Town", {{"town", 1}});
    // Bolt is in the combat list alone, so it is held back outside a fight although its cost of 3
    // can be paid. Heal is in both lists, and "odd" is in neither and still gets offered.
    combat_spells = {"bolt", "heal", "sleep"};
    explore_spells = {"heal", "repel", "return", "outside"};
    tables::spell_list = {make_record({{"name", "bolt"}, {"cost", 3}}),
                         make_record({{"name", "heal"}, {"cost", 4}})};
    player.spells = {"bolt", "heal", "repel", "return", "outside", "odd"};
    player.mp = {3, 10};
    player.hp = {10, 20};
    struct Case {
        int map;
        int repelling;
        std::vector<std::string> offered;
    };
    // With 3 magic points heal at cost 4 is out of reach in both rows. The overworld offers return
    // but not outside, the town the reverse, and repel drops out in the second row because one is
    // still running.
    for (const Case& c : {Case{0, 0, {"repel", "return", "odd"}}, Case{1, 2, {"outside", "odd"}}}) {
        stand(c.map, {5, 5});
        player.repelling = c.repelling;
        EXPECT_EQ(player.workout_spells(), c.offered) << c.map;
    }
    // Now the cost of heal can be paid, so full health is the one thing that keeps it off the
    // list. The town and the repel of 2 carry over from the last pass of the loop.
    player.mp = {4, 10};
    player.hp = {20, 20};
    EXPECT_EQ(player.workout_spells(), (std::vector<std::string>{"outside", "odd"})) << "heal at full health";
    player.stopped = 1;
    EXPECT_TRUE(player.workout_spells().empty());
}

class Exits : public Hero {};

// The hero at (5,5) is eight tiles from the exit at (13,5), which is near enough to sound; at
// (4,5) the distance is nine and the cue stops. The flag in exitcheck is what keeps the cue from
// repeating while the exit stays in line.
TEST_F(Exits, an_exit_in_line_sounds_once_from_its_side) {
    setup.blind_nav_cues = 1;
    add_map("Hall");
    make<gravindor::exit>({{"name", "a door"},
                           {"msg", ""},
                           {"id", "door1"},
                           {"world", 0},
                           {"coords", {13, 5}},
                           {"dest", 0},
                           {"dx", 1},
                           {"dy", 1},
                           {"lock_msg", ""},
                           {"small_key", false},
                           {"type", Json::array()}});
    stand(0, {5, 5}, "right");
    player.nav_exits();
    // Has to be an ASSERT, because the next line dereferences the last play and there is none if
    // the cue never sounded.
    ASSERT_EQ(plays_of("sfx/exitsound1.ogg"), 1u);
    const mixer::Action cue = *mixer::last_play_of("sfx/exitsound1.ogg");
    EXPECT_EQ(cue.left, 0);
    EXPECT_EQ(cue.right, 0.25);
    player.nav_exits();
    EXPECT_EQ(plays_of("sfx/exitsound1.ogg"), 1u) << "quiet while it stays in line";
    // The second slot stands for an exit towards higher x. It goes back to 0 below once the exit
    // is out of range.
    EXPECT_EQ(player.exitcheck, (std::array<int, 4>{0, 1, 0, 0}));
    player.coords = {4, 5};
    player.nav_exits();
    EXPECT_EQ(plays_of("sfx/exitsound1.ogg"), 1u) << "nine tiles away";
    EXPECT_EQ(player.exitcheck, (std::array<int, 4>{0, 0, 0, 0}));
}

// The tone tells the distance to what blocks the way. From (5,9) the wall at (5,10) is one tile
// ahead and gives obstacle3, from (5,7) it is three ahead and gives obstacle1, and from (5,6),
// four ahead, there is silence. The map's edge counts like a wall, so facing left at x = 0 gives
// obstacle3.
TEST_F(Exits, warning_tones_mark_a_wall_or_the_edge_ahead) {
    setup.blind_nav_cues = 1;
    add_map("Hall", {{"coords", {0, 20, 0, 20}},
                     {"walls", Json::array({entry("wall", {5, 5, 10, 10})})},
                     {"wall_holes", Json::array({Json::array({5, 13})})}});
    struct Case {
        Tile at;
        const char* facing;
        const char* tone;
    };
    for (const Case& c : {Case{{5, 9}, "up", "sfx/obstacle3.ogg"}, Case{{5, 7}, "up", "sfx/obstacle1.ogg"},
                          Case{{5, 6}, "up", nullptr}, Case{{0, 3}, "left", "sfx/obstacle3.ogg"}}) {
        mixer::clear_recorded();
        stand(0, c.at, c.facing);
        player.nav_assist(c.facing);
        // A null tone stands for silence, so the whole list of played sounds must then be empty.
        EXPECT_EQ(played(), c.tone ? std::vector<std::string>{c.tone} : std::vector<std::string>{})
            << c.at[1];
    }
}

class Journal : public Hero {};

// The slime comes before the orc, as it was entered, where sorting by name would turn them round.
// The total adds the counts, 2 + 1 = 3, and the article follows the name's first letter.
TEST_F(Journal, the_kill_counts_are_read_in_the_order_first_killed) {
    player.name = "Brin";
    player.kills = {{"slime", 2}, {"orc", 1}};
    setup.auto_scroll = 1;
    // A key during the reading would end it early; this one answers the wait after it.
    keys->when([this] { return !spoken().empty() && spoken().back() == "Press any key to continue."; })
        .press(SDLK_SPACE);
    player.workout_kills();
    // The prompt is left out of the comparison because it belongs to the waiting and not to the
    // counts; its place at the end is checked separately.
    std::vector<std::string> heard;
    for (const std::string& l : spoken())
        if (l != "Press any key to continue.") heard.push_back(l);
    EXPECT_EQ(heard, cased({"Brin's conquests: ", "a slime: 2", "an orc: 1", "total kills: 3"}));
    EXPECT_EQ(spoken().back(), "Press any key to continue.");
}

// The keys are queued before setup_char() runs and are used in order, so this list has to match
// the order of its questions. The first round takes the name already set; a new one is typed only
// after the player answers that they are not ready.
TEST_F(Journal, a_new_character_can_change_its_mind_and_starts_the_story_once) {
    add_map("Throne room");
    // The setup ends by writing a save under this folder, so the folder has to exist beforehand.
    std::filesystem::create_directories("saves");
    player.name = "Brin";
    player.quests.clear();
    in_menu(SDLK_DOWN);
    in_menu(SDLK_RETURN);  // female
    in_menu(SDLK_DOWN);
    in_menu(SDLK_RETURN);  // not ready
    keys->after_reads(2).type("zed");
    keys->after_reads(2).press(SDLK_RETURN);
    in_menu(SDLK_DOWN);
    in_menu(SDLK_DOWN);
    in_menu(SDLK_RETURN);  // non-binary
    in_menu(SDLK_RETURN);  // ready
    player.setup_char();
    EXPECT_EQ(player.name, "Zed");
    EXPECT_EQ(player.gender, "non-binary");
    EXPECT_EQ(player.quests, (std::vector<QuestStage>{{"Chaos Rising", 1}}));
    // Going back to change the answers must not begin the quest a second time, so the journal line
    // is counted and not merely looked for.
    EXPECT_EQ(
        std::count(spoken().begin(), spoken().end(), narrator_case("Your Quest Journal has been updated!")),
        1);
    EXPECT_FALSE(player.last_bg_music.has_value());
    EXPECT_TRUE(std::filesystem::exists("saves/Zed.mbs"));
}

}  // namespace
}  // namespace hero_test
