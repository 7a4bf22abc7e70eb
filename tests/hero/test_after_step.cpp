// What a completed step sets off, in order: regions, repel, poison, swamp and healing gear, the
// thief's search, step triggers taking the place of the encounter roll.
#include "hero_fixture.h"

namespace hero_test {
namespace {

// Tests in this class drive one step through walk() and read back the spoken lines, sounds and
// fields it changed. The setup arms a fight for a free roll, so a test about something else
// empties the monster pool or sets a repel.
class AfterStep : public Hero {
  protected:
    void SetUp() override {
        Hero::SetUp();
        tables::monsters_by_id["slime0"] = make_record(test_support::one_blow_creature("slime"));
        // Coordinates read low x, high x, low y, high y. The hero starts at (2,2), just below both
        // regions, so the first step up to (2,3) enters the crypt. The tests count on a free roll
        // with this monster_chance opening a fight.
        add_map("Hall", {{"coords", {0, 10, 0, 10}},
                         {"monsters", {"slime0"}},
                         {"monster_chance", 0},
                         {"regions", Json::array({entry("the crypt", {0, 3, 3, 10}),
                                                  entry("the vault", {4, 10, 3, 10})})}});
        stand(0, {2, 2});
    }
    // The swamp needs both steps: rock() makes the obstacle, and all_swamps holds its pointer,
    // which the terrain and damage tests depend on.
    static obstacle& swamp(Tile at) {
        obstacle& s = rock(at, "swamp", 1);
        all_swamps.add(&s);
        return s;
    }
    // Replaces the whole trinket catalogue, so a second call in the same test swaps the effects of
    // the charm already worn.
    static void wear_trinket(Json effects) {
        tables::trinkets_list = {make_record({{"name", "nothing"}}),
                                make_record({{"name", "charm"}, {"effects", std::move(effects)}})};
        player.trinket = "charm";
    }
    // The ally has to be in the roster, which holds class and life, and in the party, which holds
    // names alone.
    static void thief(bool alive) {
        ally_entry tam;
        tam.cls = std::optional<std::string>("thief");
        tam.alive = alive;
        player.roster.set("Tam", tam);
        player.party = {"Tam"};
    }
};

// A repel of 1 drops to 0 on this step before the roll is made, so the same step that announces
// its end can already open a fight.
TEST_F(AfterStep, the_region_comes_first_the_repel_ends_before_the_roll_and_the_roll_is_free) {
    player.repelling = 1;
    walk();
    // Stops the test here when lines are missing, since begin() + 2 and spoken()[2] below would
    // otherwise read past the end.
    ASSERT_GE(spoken().size(), 3u);
    EXPECT_EQ(std::vector<std::string>(spoken().begin(), spoken().begin() + 2),
              cased({"Entering the crypt", "repel's effect has worn off."}));
    EXPECT_TRUE(test_support::opens_a_fight(spoken()[2])) << spoken()[2];
    EXPECT_EQ(fights_heard(), 1u);
    EXPECT_TRUE(player.enemies.empty()) << "the fight is played to its end";
    EXPECT_EQ(player.repelling, 0);

    // The count goes from 3 to 2 and is still running, so no fight starts. The step also stays
    // inside the crypt, which is why no region line is expected either.
    player.repelling = 3;
    lines.clear();
    walk();
    EXPECT_TRUE(spoken().empty()) << "the repel holds the fight off";
    EXPECT_EQ(player.repelling, 2);
}

TEST_F(AfterStep, passing_from_one_region_into_another_says_both) {
    stand(0, {3, 4}, "right");
    // Records the crypt as the current region without a step. The entering line it speaks is
    // cleared next, so the walk is judged on its own lines.
    player.set_region();
    lines.clear();
    player.repelling = 5;
    walk();
    EXPECT_EQ(spoken(), cased({"Leaving the crypt", "Entering the vault"}));
    lines.clear();
    walk();
    EXPECT_TRUE(spoken().empty()) << "still in the vault";
    // The tile (5,2) is below both regions, so leaving the vault has no entering line after it.
    stand(0, {5, 2}, "down");
    player.set_region();
    EXPECT_EQ(spoken(), cased({"Leaving the vault"}));
}

// Stepping up from (2,2) lands on the trigger at (2,3), which moves the hero to (8,1) and uses up
// that step's roll. The following step, to (8,2), meets no trigger and rolls as usual.
TEST_F(AfterStep, a_step_trigger_that_moves_the_hero_takes_the_place_of_that_steps_roll_only) {
    world_list[0].field("triggers") = {
        {{"coords", {2, 3}}, {"actions", {{{"type", "teleport"}, {"world", 0}, {"x", 8}, {"y", 1}}}}}};
    walk();
    EXPECT_EQ(player.coords, (Tile{8, 1}));
    EXPECT_EQ(fights_heard(), 0u);
    walk();
    EXPECT_EQ(fights_heard(), 1u);
}

TEST_F(AfterStep, a_step_trigger_that_moves_the_hero_leaves_the_exit_before_the_landing_tile_alone) {
    world_list[0].field("triggers") = {
        {{"coords", {2, 3}}, {"actions", {{{"type", "teleport"}, {"world", 0}, {"x", 8}, {"y", 5}}}}}};
    // The exit sits at (8,6), straight ahead of the landing tile (8,5) for a hero facing up. If
    // the teleporting step went on to try the tile ahead, the hero would end at (1,9) after one
    // walk instead of two.
    make<gravindor::exit>({{"name", "a trapdoor"}, {"msg", ""}, {"id", "trapdoor"}, {"world", 0},
                           {"coords", {8, 6}}, {"dest", 0}, {"dx", 1}, {"dy", 9}, {"lock_msg", ""},
                           {"small_key", false}, {"type", Json::array()}});
    walk();
    EXPECT_EQ(player.coords, (Tile{8, 5})) << "the landing faces the trapdoor, which stays shut";
    walk();
    EXPECT_EQ(player.coords, (Tile{1, 9})) << "the next step goes through it";
}

// Starting from full health makes the order visible: healing first would be lost to the cap of 20
// and the two blows would then show. Ending at 20 means the 5 points came after them.
TEST_F(AfterStep, poison_and_swamp_hurt_before_healing_gear_mends) {
    world_list[0].field("monsters") = Json::array();
    swamp({2, 3});
    wear_trinket({{"walk_regen", 5}});
    player.poison = 1;
    walk();
    EXPECT_EQ(plays_of("sfx/attack_hit.ogg"), 2u) << "poison, then the swamp";
    EXPECT_EQ(player.hp[0], 20) << "the gear heals after both blows";

    struct Case {
        std::array<int, 2> hp;
        double regen;
        int after;
    };
    player.poison = 0;
    // Healing stops at the maximum, so 18 + 5 gives 20 and not 23, and fractions are dropped, so
    // 10 + 2.7 gives 12.
    for (const Case& c : {Case{{18, 20}, 5, 20}, Case{{10, 20}, 2.7, 12}, Case{{20, 20}, 5, 20}}) {
        wear_trinket({{"walk_regen", c.regen}});
        // Each case starts again from (6,1), away from the swamp at (2,3), so healing is the only
        // thing that moves the points.
        stand(0, {6, 1}, "up");
        player.hp = c.hp;
        walk();
        EXPECT_EQ(player.hp[0], c.after) << c.hp[0] << " + " << c.regen;
    }
    player.poison = 2;
    player.hp = {20, 20};
    walk();
    EXPECT_EQ(player.hp[0], 20) << "a poison count of 2 does no step damage";
}

TEST_F(AfterStep, swamp_immunity_keeps_the_swamp_from_hurting) {
    world_list[0].field("monsters") = Json::array();
    swamp({2, 3});
    wear_trinket({{"swamp_immune", true}});
    walk();
    EXPECT_EQ(player.hp[0], 20);
    EXPECT_EQ(plays_of("sfx/attack_hit.ogg"), 0u);
}

TEST_F(AfterStep, a_living_thief_searches_the_heros_tile_but_not_the_map_cursors) {
    world_list[0].field("monsters") = Json::array();
    // Both tiles the hero or cursor will reach hold something hidden, so an empty searchables list
    // means no search took place rather than nothing to find.
    tables::hidden_list = {make_record({{"map", 0}, {"coords", {2, 3}}, {"reward", {{"kind", "key"}}}}),
                          make_record({{"map", 0}, {"coords", {2, 4}}, {"reward", {{"kind", "key"}}}})};
    thief(false);
    walk();
    EXPECT_TRUE(player.searchables.empty()) << "a dead thief does not search";

    thief(true);
    player.in_map = true;
    // In map mode coords follows the cursor while map_coords keeps the hero's own tile, so the
    // walk below moves the cursor from (2,3) to (2,4).
    player.map_coords = Tile{2, 3};
    walk("y", 1);
    EXPECT_EQ(player.coords, (Tile{2, 4}));
    EXPECT_TRUE(player.searchables.empty()) << "the cursor's tile is not searched";

    player.in_map = false;
    stand(0, {2, 3});
    walk();
    EXPECT_EQ(player.searchables, (std::vector<MapPoint>{{0, {2, 4}}}));
}

// Everything a real step would set off is armed: an overworld map for the clock, poison, a running
// repel, monsters, and a move from (2,2) into the crypt at (2,3). Values that stay as they were
// therefore show that the cursor's move skips them all.
TEST_F(AfterStep, the_map_cursor_changes_no_region_repel_clock_or_points_and_starts_no_fight) {
    world_list[0].field("overworld") = 1;
    player.in_map = true;
    player.map_coords = Tile{2, 2};
    player.poison = 1;
    player.repelling = 2;
    walk("y", 1);
    EXPECT_EQ(player.repelling, 2);
    EXPECT_EQ(player.hp[0], 20);
    EXPECT_EQ(player.time, (std::array<int, 2>{6, 0}));
    EXPECT_FALSE(player.region.has_value());
    EXPECT_TRUE(steps_heard().empty());
    EXPECT_EQ(fights_heard(), 0u);
}

}  // namespace
}  // namespace hero_test
