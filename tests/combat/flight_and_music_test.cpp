// Running away at its clamped chance, the harp's sleep, the choice of battle music, and the sizes
// and pools of random encounters and summons.
#include <map>

#include "world/maps.h"
#include "tests/combat/combat_fixture.h"
#include "tests/support/seeds.h"

using namespace combat_test;
using namespace gravindor;

namespace {

// Checks what surrounds a fight rather than its blows: fleeing, the harp's sleep, the choice of
// battle track and the make-up of enemy groups. The tests write straight into shared state
// (player, bag, sounds, tables), call one function and compare its result, the lines said and the
// sounds played. Where one draw decides, a seed from test_seeds pins it; tracks and group sizes
// are instead drawn many times and judged by the set or the share of the results.
class Flight : public Combat {};

TEST_F(Flight, the_escape_chance_is_held_between_15_and_85_in_a_hundred) {
    struct Case {
        int agility;
        std::vector<double> speeds;
        double draw_low, draw_high;
        bool escapes;
    };
    // 3 against 30 is 0.09, raised to 0.15; 50 against 5 is 0.91, lowered to 0.85; 10 against 10 is 0.5;
    // agility 0 counts as 1 (0.5 against a speed of 1), and only the fastest living enemy counts.
    for (const Case& c : {Case{3, {30}, 0.10, 0.149, true}, Case{3, {30}, 0.151, 0.2, false},
                          Case{50, {5}, 0.86, 0.90, false}, Case{50, {5}, 0.80, 0.849, true},
                          Case{10, {10}, 0.45, 0.499, true}, Case{10, {4, 12}, 0.46, 0.5, false},
                          Case{0, {0}, 0.45, 0.499, true}, Case{0, {0}, 0.501, 0.55, false}}) {
        // Enemies pile up between cases. Left in place, the speed of 30 from the first case would
        // stay the fastest in the later ones and make 50 against 5 a chance of 0.625 instead of
        // 0.85.
        player.enemies.clear();
        player.agility = c.agility;
        for (double s : c.speeds) add_enemy(monster_record("Rat", 10, 1, 0))->attack_speed = s;
        // Seeded last, so nothing drawn during the setup can shift the draw that do_run compares.
        // The ranges lie just to either side of the chance; for 10 against {4, 12} it is 10 / 22 =
        // 0.4545, so 0.46 fails, though against the 4 alone (0.71) it would succeed.
        rng::seed(test_seeds::drawing(c.draw_low, c.draw_high));
        EXPECT_EQ(do_run(fighter(player)), c.escapes) << c.agility << " against " << c.speeds.back();
    }
    EXPECT_TRUE(said("Brin managed to escape."));
    EXPECT_TRUE(said("Brin failed to escape."));
}

TEST_F(Flight, a_fallen_fast_enemy_no_longer_holds_the_hero_back_and_some_fights_cannot_be_fled) {
    player.agility = 10;
    add_enemy(monster_record("Rat", 10, 1, 10));
    // Counted while fallen, the Hawk would press the chance down to 0.15 and the draw of 0.45
    // would fail. Against the Rat alone it is 10 / 20 = 0.5, which succeeds.
    add_enemy(monster_record("Hawk", 10, 1, 500))->hp[0] = 0;
    rng::seed(test_seeds::drawing(0.45, 0.499));
    EXPECT_TRUE(do_run(fighter(player)));
    // No new seed is set, because the refusal must hold whatever the draw would be.
    player.no_flee = true;
    EXPECT_FALSE(do_run(fighter(player)));
    EXPECT_TRUE(said("There is no escaping this fight!"));
}

TEST_F(Flight, the_harp_lulls_only_the_creatures_that_are_hurt_only_asleep) {
    monster_ptr golem = add_enemy(monster_record("Clay Golem", 30));
    monster_ptr dozing = add_enemy(monster_record("Clay Golem", 30));
    monster_ptr rat = add_enemy(monster_record("Rat", 10));
    // The new name tells the two golems' lines apart. The harp still knows the creature for what
    // it is, so its kind must not be read from this name.
    dozing->name = "Second golem";
    dozing->sleeping = 2;
    EXPECT_FALSE(harp_useful_now()) << "the harp is not carried";
    bag.treasures = {"the Silver Harp"};
    EXPECT_TRUE(harp_useful_now());

    double started = game_clock::now();
    play_harp_in_combat();
    EXPECT_GE(game_clock::now() - started, 3.0);
    EXPECT_TRUE(said("You draw your fingers across the Silver Harp."));
    EXPECT_EQ(plays_of("sfx/treasures/harp.ogg"), 1u);
    EXPECT_EQ(golem->sleeping, HARP_SLEEP_TURNS);
    EXPECT_TRUE(said("Clay Golem sways, and its eyes grow heavy... it falls asleep!"));
    // A sleeper keeps the turns it has left; the harp does not renew them to HARP_SLEEP_TURNS.
    EXPECT_EQ(dozing->sleeping, 2);
    EXPECT_TRUE(said("Second golem is already fast asleep."));
    EXPECT_EQ(rat->sleeping, 0);
    EXPECT_FALSE(said("The music fades. Nothing else stirs."));
    EXPECT_EQ(std::count(bag.treasures.begin(), bag.treasures.end(), "the Silver Harp"), 1) << "not used up";

    // The fallen golems stay in the enemy list, so the harp has to look at health as well as kind.
    // Only the Rat is left alive, and it cannot be lulled.
    golem->hp[0] = 0;
    dozing->hp[0] = 0;
    EXPECT_FALSE(harp_useful_now());
    play_harp_in_combat();
    EXPECT_TRUE(said("The music fades. Nothing else stirs."));
}

class Music : public Combat {
  protected:
    // The two ordinary battle tracks and gone.ogg are left off this list on purpose: a named track
    // that is not listed gets skipped, while the ordinary ones must be given even so.
    void SetUp() override {
        Combat::SetUp();
        sounds::all_music = {"sfx/music/boss battle1.ogg", "sfx/music/boss2.ogg", "sfx/music/zone.ogg",
                            "sfx/music/map.ogg"};
    }
    // With two equally likely tracks, 40 picks miss one of them about twice in a million million
    // runs, so the set can be compared exactly.
    std::set<std::string> picks() {
        std::set<std::string> seen;
        for (int i = 0; i < 40; ++i) seen.insert(pick_combat_music());
        return seen;
    }
};

TEST_F(Music, a_boss_request_picks_from_its_tracks_present_in_the_archive) {
    struct Case {
        Json request;
        std::set<std::string> tracks;
    };
    // True asks for the default boss music, which does not include boss2 although the archive has
    // it. A request whose tracks are all missing falls back to that default, while false and an
    // empty list mean ordinary music.
    for (const Case& c :
         {Case{true, {"sfx/music/boss battle1.ogg"}},
          Case{Json::array({"sfx/music/gone.ogg", "sfx/music/boss2.ogg"}), {"sfx/music/boss2.ogg"}},
          Case{"sfx/music/gone.ogg", {"sfx/music/boss battle1.ogg"}},
          Case{false, {"sfx/music/battle1.ogg", "sfx/music/battle2.ogg"}},
          Case{Json::array(), {"sfx/music/battle1.ogg", "sfx/music/battle2.ogg"}}}) {
        player.boss_music = c.request;
        EXPECT_EQ(picks(), c.tracks) << c.request.dump();
        EXPECT_TRUE(c.tracks.count(*player.battle_track));
    }
    sounds::all_music = {};
    player.boss_music = true;
    EXPECT_EQ(picks(), (std::set<std::string>{"sfx/music/battle1.ogg", "sfx/music/battle2.ogg"}))
        << "a boss track missing from the archive gives ordinary battle music";
}

TEST_F(Music, the_zone_comes_before_the_map_and_missing_tracks_are_passed_over) {
    grid_map& plain = build_map(std::make_shared<Json>(
        Json{{"name", "Cave"}, {"combat_music", {"sfx/music/map.ogg", "sfx/music/gone.ogg"}}}));
    player.location = &plain;
    EXPECT_EQ(picks(), (std::set<std::string>{"sfx/music/map.ogg"}));

    // Each zone's coords give the range of the first coordinate, then of the second. So {5, 5}
    // lies in north and {25, 5} in south, whose only track is missing, which hands the choice back
    // to the map.
    Json world = {
        {"name", "Wilds"},
        {"overworld", 1},
        {"combat_music", {"sfx/music/map.ogg"}},
        {"zone_dicts",
         {{{"name", "north"}, {"coords", {0, 10, 0, 10}}, {"combat_music", {"sfx/music/zone.ogg"}}},
          {{"name", "south"}, {"coords", {20, 30, 0, 10}}, {"combat_music", {"sfx/music/gone.ogg"}}}}}};
    grid_map& wilds = build_map(std::make_shared<Json>(world));
    player.location = &wilds;
    player.coords = {5, 5};
    EXPECT_EQ(picks(), (std::set<std::string>{"sfx/music/zone.ogg"}));
    player.coords = {25, 5};
    EXPECT_EQ(picks(), (std::set<std::string>{"sfx/music/map.ogg"}));

    grid_map& bare =
        build_map(std::make_shared<Json>(Json{{"name", "Hut"}, {"combat_music", "sfx/music/map.ogg"}}));
    player.location = &bare;
    EXPECT_EQ(picks(), (std::set<std::string>{"sfx/music/battle1.ogg", "sfx/music/battle2.ogg"}))
        << "a single text is no list of tracks";
}

class Encounters : public Combat {};

TEST_F(Encounters, groups_grow_with_the_party_by_their_weights) {
    struct Case {
        int companions;
        int smallest;
    };
    // The smallest group is the companions plus one, held at 5: 2 companions give 3 to 5 enemies,
    // and both 4 and 6 give 5 to 7.
    for (const Case& c : {Case{0, 1}, Case{2, 3}, Case{4, 5}, Case{6, 5}}) {
        player.party.assign(c.companions, "someone");
        std::map<int, int> counts;
        for (int i = 0; i < 4000; ++i) ++counts[roll_group_size()];
        // Must come before the lookups below, since indexing a map adds the missing key. The
        // margin of 0.04 is about five standard deviations for 4000 draws.
        ASSERT_EQ(counts.size(), 3u);
        EXPECT_NEAR(counts[c.smallest] / 4000.0, 0.5, 0.04);
        EXPECT_NEAR(counts[c.smallest + 1] / 4000.0, 0.3, 0.04);
        EXPECT_NEAR(counts[c.smallest + 2] / 4000.0, 0.2, 0.04);
    }
}

TEST_F(Encounters, a_summoner_calls_from_the_places_monsters_never_the_undead) {
    Record rat = std::make_shared<Json>(monster_record("Rat", 5));
    Record ghost = std::make_shared<Json>(monster_record("Ghost", 5));
    tables::monsters_by_id = {{"rat0", rat}, {"ghost0", ghost}};
    tables::undead_monster_pool = {ghost};
    EXPECT_TRUE(caller_summon_pool().empty()) << "no place, no pool";

    grid_map& field = build_map(std::make_shared<Json>(Json{
        {"name", "Field"}, {"monsters", {"rat0", "ghost0", "nobody0", "rat0"}}, {"monster_chance", 90}}));
    player.location = &field;
    std::vector<Record> pool = caller_summon_pool();
    // The unknown id is skipped, and an id listed twice stays twice, which doubles its weight.
    // Shared pointers compare by identity, so the pool must hold the table's own records, not
    // copies.
    EXPECT_EQ(pool, (std::vector<Record>{rat, rat}));

    grid_map& crypt = build_map(
        std::make_shared<Json>(Json{{"name", "Crypt"}, {"monsters", {"ghost0"}}, {"monster_chance", 90}}));
    player.location = &crypt;
    EXPECT_TRUE(caller_summon_pool().empty());
}

}  // namespace
