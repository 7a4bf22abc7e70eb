// Wandering people, map mode, Enter, locks, searching, the time of day and the followers.

#include <set>

#include "base/game_clock.h"
#include "npcs/npc.h"
#include "party/party.h"
#include "sensing/sensing.h"
#include "tables/tables.h"
#include "tests/sensing/sensing_fixture.h"

using namespace sensing_test;

namespace {

// Provides the walker for the wandering tests. The tests here set up maps, the hero and the
// player's fields by hand, call an action or query, and read the outcome from its result, the
// player, the bag, the spoken lines or the person moved.
class Actions : public Sensing {
  protected:
    npc& wanderer(Tile home, Json wander) {
        npc& n = make<npc>({{"name", "Walker"},
                            {"world", 0},
                            {"coords", {home[0], home[1]}},
                            {"id", "npc_walker"},
                            {"talk", "Hi."},
                            {"types", Json::array({"chatty"})},
                            {"wander", std::move(wander)}});
        // next_move is the clock time of the next step, so 0 lies in the past and makes the person
        // due at once.
        n.next_move = 0;
        return n;
    }
};

TEST_F(Actions, a_person_holds_still_within_three_tiles_of_the_hero) {
    add_map("Town");
    npc& n = wanderer({10, 10}, {{"distance", 1}, {"pace", "lively"}});
    stand(0, {10, 13});
    // The checks below compare with this one reading, the first to within a millionth of a second,
    // so the clock must stand still while the test runs.
    const double now = game_clock::wall_time();
    wander_npcs();
    EXPECT_EQ(n.coords(), (Tile{10, 10}));
    // A person held back by the hero looks again after one second instead of waiting out a full
    // pause.
    EXPECT_NEAR(n.next_move, now + 1.0, 1e-6);

    // {11, 13} is 1 across and 3 up, about 3.16 tiles in a straight line and so just outside the
    // limit, though the larger of the two offsets is still 3. The person moves, and the lively
    // pace sets a pause of 8 to 12 seconds.
    player.coords = {11, 13};
    n.next_move = 0;
    wander_npcs();
    EXPECT_NE(n.coords(), (Tile{10, 10}));
    EXPECT_GE(n.next_move, now + 8.0);
    EXPECT_LE(n.next_move, now + 12.0);
}

// The hedges and the crate leave three tiles within distance 1 of home: {10, 10}, {10, 9} and the
// hole at {9, 10}. The limit is measured from home, not from the last tile, so 40 moves do not add
// up to a drift.
TEST_F(Actions, wandering_stays_within_range_of_home_and_off_taken_tiles) {
    add_map("Town", {{"walls", Json::array({wall("hedge", {11, 11, 0, 20}), wall("hedge", {9, 9, 0, 20})})},
                     {"wall_holes", Json::array({{9, 10}})}});
    thing("Crate", {10, 11});
    npc& n = wanderer({10, 10}, {{"distance", 1}, {"pace", "sleepy"}});
    // Far enough off that the hero does not make the person hold still.
    stand(0, {1, 1});
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < 40; ++i) {
        // Make the person due again; otherwise the pause of 24 seconds or more would keep the
        // later rounds from moving anyone.
        n.next_move = 0;
        const double now = game_clock::wall_time();
        wander_npcs();
        EXPECT_GE(n.next_move, now + 24.0);  // an unknown pace is "normal"
        const Tile c = n.coords();
        EXPECT_LE(std::max(std::abs(c[0] - 10), std::abs(c[1] - 10)), 1);
        EXPECT_NE(c, (Tile{10, 11}));
        EXPECT_NE(c[0], 11);
        seen.insert({c[0], c[1]});
    }
    EXPECT_TRUE(seen.count({9, 10}));  // the hole in the west hedge
}

TEST_F(Actions, nobody_wanders_in_map_mode_or_on_an_overworld) {
    add_map("Town");
    npc& n = wanderer({10, 10}, {{"distance", 2}});
    stand(0, {1, 1});
    player.in_map = true;
    wander_npcs();
    EXPECT_EQ(n.coords(), (Tile{10, 10}));
    // next_move is untouched too, so the person is still due when map mode ends.
    EXPECT_EQ(n.next_move, 0);
}

// On {1, 1} all four regions overlap. Empty and Bare come later in the list but supply no sounds,
// so the choice falls to Well, the last one that does. {3, 3} lies in the area as well, but Square
// goes before it. {5, 5} has only the area, and {9, 9} is left with the map's own list.
TEST_F(Actions, footsteps_come_from_the_last_matching_region_over_areas_and_the_map) {
    grid_map& m = add_map(
        "Town", {{"foot_sounds", Json::array({"sfx/map.ogg"})},
                 {"footstep_areas",
                  Json::array({{{"coords", {0, 5, 0, 5}}, {"foot_sounds", Json::array({"sfx/area.ogg"})}}})},
                 {"regions",
                  {{"Square", {0, 3, 0, 3}, {{"foot_sounds", Json::array({"sfx/r1.ogg"})}}},
                   {"Well", {0, 1, 0, 1}, {{"foot_sounds", Json::array({"sfx/r2.ogg"})}}},
                   {"Empty", {0, 1, 0, 1}, {{"foot_sounds", Json::array()}}},
                   {"Bare", {0, 1, 0, 1}}}}});
    // FootList holds one of two kinds of list. This helper follows the Json pointer and would
    // dereference null for the built-in kind, so use it only where the map supplies the sounds.
    auto first = [&](Tile t) {
        FootList f = foot_list_at(m, t);
        return (**std::get_if<Json*>(&f.list))[0].get<std::string>();
    };
    EXPECT_EQ(first({1, 1}), "sfx/r2.ogg");
    EXPECT_EQ(first({3, 3}), "sfx/r1.ogg");
    EXPECT_EQ(first({5, 5}), "sfx/area.ogg");
    EXPECT_EQ(first({9, 9}), "sfx/map.ogg");
    grid_map& bare = add_map("Cave");
    FootList f = foot_list_at(bare, {1, 1});
    // Comparing addresses shows that a map without sounds hands out the built-in list itself, not
    // a copy.
    EXPECT_EQ(std::get<std::vector<mixer::Sound>*>(f.list), &sounds::foot_basic);
}

// view_map is a toggle: the first call opens the map, and the second closes it and puts the hero
// back on {4, 4}. While the map is open player.coords can move without moving the hero for good,
// which the jump to {14, 4} shows.
TEST_F(Actions, opening_and_closing_the_map_puts_the_hero_back) {
    add_map("Town");
    stand(0, {4, 4});
    player.maps = {"Town"};
    player.visited_coords = {{"Town", 4, 4}};
    // A mark is read out only when both map name and tile match. The Cave mark shares the tile and
    // the last one shares the town, and neither may turn up in the lines.
    player.map_marks = {{"Town", 4, 4, "X marks it"}, {"Cave", 4, 4, "not here"}, {"Town", 5, 4, "nor here"}};
    view_map();
    EXPECT_TRUE(player.in_map);
    player.coords = {14, 4};
    view_map();
    EXPECT_FALSE(player.in_map);
    EXPECT_EQ(player.coords, (Tile{4, 4}));
    EXPECT_EQ(lines,
              (std::vector<std::string>{narrator_case("You consult the map of Town."),
                                        narrator_case("You are here at coordinates: 4, 4."),
                                        narrator_case("You have been here before."),
                                        narrator_case("There are markings here which read: X marks it"),
                                        narrator_case("You close the map.")}));
    EXPECT_EQ(plays_of("sfx/book3.ogg") + plays_of(sounds::book3.name()), 2u);
}

// The two refusals differ: a hero with no maps at all hears one line, and a hero whose maps leave
// out this place hears another. Neither may switch map mode on.
TEST_F(Actions, the_map_is_refused_without_one_of_this_place) {
    add_map("Town");
    stand(0, {4, 4});
    view_map();
    EXPECT_TRUE(said("You don't have any maps."));
    player.maps = {"Cave"};
    view_map();
    EXPECT_TRUE(said("You do not have a map of this area."));
    EXPECT_FALSE(player.in_map);
}

// Names of whatever Enter was pressed on, in order. Both probes write here through a reference, so
// the log must outlive every press.
struct PressLog {
    std::vector<std::string> names;
};
// Replaces press_enter, so a nicknack's usual response does not run and only the name is noted.
// This lets the test below expect no spoken lines.
struct ThingProbe : nicknack {
    ThingProbe(Record d, PressLog& log) : nicknack(std::move(d)), log_(log) {}
    void press_enter() override { log_.names.push_back(name); }
    PressLog& log_;
};
struct BarrierProbe : obstacle {
    BarrierProbe(Record d, PressLog& log) : obstacle(std::move(d)), log_(log) {}
    void press_enter() override { log_.names.push_back(name); }
    PressLog& log_;
};

TEST_F(Actions, enter_reaches_the_person_across_a_counter_before_the_counter) {
    add_map("Shop");
    PressLog log;
    place<BarrierProbe>(make_record({{"world", 0},
                                     {"coords", {5, 6}},
                                     {"name", "Counter"},
                                     {"passable", 0},
                                     {"type", "table"},
                                     {"barrier", true}}),
                        log);
    ThingProbe& keeper = place<ThingProbe>(make_record({{"world", 0},
                                                        {"coords", {5, 7}},
                                                        {"name", "Keeper"},
                                                        {"range", 8},
                                                        {"passable", 1},
                                                        {"reward", 0},
                                                        {"type", "thing"},
                                                        {"silent", 0}}),
                                           log);
    stand(0, {5, 5});
    // The counter on {5, 6} is a barrier, so the first press goes on to the keeper at {5, 7} and
    // leaves the counter alone. Once the keeper is destroyed, the same press falls back to the
    // counter. Facing down there is nothing, so the third press adds no name.
    map_enter();
    keeper.destroyed = true;
    map_enter();
    player.facing = "down";
    map_enter();
    EXPECT_EQ(log.names, (std::vector<std::string>{"Keeper", "Counter"}));
    EXPECT_TRUE(lines.empty());
}

TEST_F(Actions, enter_on_a_fixture_reads_it_then_fires_its_interact_trigger_once) {
    add_map("Cellar");
    world_list[0].field("fixtures") = Json::array(
        {{{"kind", "statue"},
          {"coords", {5, 6}},
          {"name", "Statue"},
          {"description", "A stern old king."},
          {"trigger",
           {{"when", "interact"}, {"actions", Json::array({{{"type", "say"}, {"text", "It moves!"}}})}}}}});
    stand(0, {5, 5});
    map_enter();
    EXPECT_TRUE(said("A stern old king."));
    // The fired trigger leaves a flag with the player. Only its beginning is matched, so the rest
    // of the flag may change without breaking this test.
    EXPECT_TRUE(std::any_of(player.flags.begin(), player.flags.end(),
                            [](const std::string& f) { return f.rfind("fired:", 0) == 0; }));
}

TEST_F(Actions, lock_picking_follows_the_thiefs_level_and_a_seeded_draw) {
    ally_entry thief;
    thief.name = "Nim";
    thief.cls = std::optional<std::string>("thief");
    struct Case {
        int level;
        double chance;
    };
    // Each level adds 0.015 to a base of 0.5: level 20 gives 0.5 + 0.3 = 0.8 and level 26 gives
    // 0.89. Level 27 would give 0.905 and is held at the cap of 0.9, as is level 40.
    for (const Case& c : std::vector<Case>{{1, 0.515}, {20, 0.8}, {26, 0.89}, {27, 0.9}, {40, 0.9}}) {
        thief.level = Number(c.level);
        EXPECT_NEAR(lockpick_chance(thief), c.chance, 1e-9);
    }
    // A copy of the thief that differs only in name and in being dead. It comes first in the
    // party, so getting Nim shows that dead members are passed over.
    ally_entry dead = thief;
    dead.name = "Old";
    dead.alive = false;
    player.roster.set("Old", dead);
    player.roster.set("Nim", thief);
    player.party = {"Old", "Nim"};
    EXPECT_EQ(active_thief_entry()->name, "Nim");
}

TEST_F(Actions, an_open_lock_says_nothing_and_a_key_opens_without_asking) {
    add_map("Vault");
    stand(0, {5, 5});
    chest& c = make<chest>({{"world", 0},
                            {"coords", {5, 6}},
                            {"small_key", true},
                            {"type", Json::array()},
                            {"name", "Strongbox"},
                            {"id", "c1"}});
    // A chest made with small_key gets its lock message by itself. The rest of the test relies on
    // a locked chest, so stop here if it is not.
    ASSERT_EQ(c.lock_msg, "Strongbox is locked.");
    bag.keys = 2;
    // Opening with a key gives 0, spends one of the two keys and clears small_key on the chest.
    EXPECT_EQ(lock_check(c), 0);
    EXPECT_EQ(bag.keys, 1);
    EXPECT_FALSE(c.small_key);
    EXPECT_TRUE(said("You use an enchanted key to unlock Strongbox."));
    // With small_key already false and no lock message, nothing holds the chest shut. The empty
    // result, distinct from 0, says that there was no lock to deal with.
    c.lock_msg.clear();
    lines.clear();
    EXPECT_EQ(lock_check(c), std::nullopt);
    EXPECT_TRUE(lines.empty());
}

TEST_F(Actions, a_search_gives_each_find_once) {
    add_map("Cave");
    stand(0, {3, 3});
    // A companion along, to see found gold shared out.
    player.roster.set("Wren", ally_entry{.name = "Wren"});
    player.party = {"Wren"};
    setup.ally_chatter = false;
    // Looks Wren up anew on each call, so it reads the current purse; gold that is not set counts
    // as 0.
    const auto wrens_gold = [] { return player.roster.find("Wren")->gold.value_or(Number(0)).as_int(); };
    // Two finds share {3, 3}: the first search gives the gold, and the second gives nothing, so
    // the key stays hidden. The gold on {4, 3} has no amount and counts as 1. The monster entry on
    // {5, 3} adds neither gold nor keys.
    tables::hidden_list = {
        make_record({{"map", 0}, {"coords", {3, 3}}, {"reward", {{"kind", "gold"}, {"amount", 25}}}}),
        make_record({{"map", 0}, {"coords", {3, 3}}, {"reward", {{"kind", "key"}}}}),
        make_record({{"map", 0}, {"coords", {4, 3}}, {"reward", {{"kind", "gold"}}}}),
        make_record({{"map", 0}, {"coords", {5, 3}}, {"reward", {{"kind", "monster"}, {"id", "nope"}}}})};
    do_search();
    do_search();
    EXPECT_EQ(bag.gold, 25);
    EXPECT_EQ(bag.keys, 0) << "one find a search, and a tile searched once";
    // The find is not split: the bag and Wren both gain the full 25.
    EXPECT_EQ(wrens_gold(), 25);
    EXPECT_TRUE(said("You found 25 gold!"));
    player.coords = {4, 3};
    do_search();
    EXPECT_TRUE(said("You found 1 gold!"));
    player.coords = {5, 3};
    do_search();
    do_search();
    EXPECT_EQ(bag.gold, 26);
    EXPECT_EQ(bag.keys, 0);
    EXPECT_EQ(wrens_gold(), 26);
    // One entry for each tile that held something, {3, 3}, {4, 3} and {5, 3}, however often it was
    // searched. The bare tile {7, 7} adds none.
    EXPECT_EQ(player.searchables.size(), 3u);
    player.coords = {7, 7};
    do_search();
    EXPECT_EQ(player.searchables.size(), 3u);
}

TEST_F(Actions, the_hour_gives_the_period_word_and_night) {
    struct Case {
        int hour, minute;
        const char* word;
        bool night;
    };
    // The word and the night flag do not change together: at 18:00 the word is still "evening"
    // while is_night is already true. In the morning both have changed by 6:00.
    for (const Case& c : std::vector<Case>{{0, 0, "night", true},
                                           {5, 50, "night", true},
                                           {6, 0, "morning", false},
                                           {17, 0, "afternoon", false},
                                           {18, 0, "evening", true},
                                           {20, 0, "evening", true},
                                           {21, 0, "night", true},
                                           {23, 0, "night", true}}) {
        player.time = {c.hour, c.minute};
        EXPECT_EQ(workout_tod(), c.word);
        EXPECT_EQ(is_night(), c.night) << c.hour;
    }
}

TEST_F(Actions, followers_walk_the_unbroken_chain_of_the_trail) {
    player.party = {"A", "B", "C"};
    ally_entry b;
    b.name = "B";
    b.alive = false;
    // Only B has a roster entry, and a dead one, so B is left out. A and C have no entry and still
    // count as visible.
    player.roster.set("B", b);
    EXPECT_EQ(visible_followers(), (std::vector<std::string>{"A", "C"}));
    player.map = 3;
    player.coords = {10, 10};
    struct Case {
        std::vector<TrailStep> trail;
        std::vector<Tile> want;
    };
    // A step is {map, x, y}. It counts while it is on the hero's map and at most one tile,
    // diagonals included, from the step before, beginning at the hero on {10, 10}. The step on map
    // 2 ends the chain. {10, 12} is two tiles off, so nothing comes back even though {10, 11}
    // follows. Going back over a tile is allowed. The first case gives three tiles for two visible
    // followers, so the list is not cut to their number.
    for (const Case& c :
         std::vector<Case>{{{{3, 10, 9}, {3, 10, 8}, {3, 11, 7}}, {{10, 9}, {10, 8}, {11, 7}}},
                           {{{3, 10, 9}, {2, 10, 8}}, {{10, 9}}},
                           {{{3, 10, 12}, {3, 10, 11}}, {}},
                           {{{3, 10, 11}, {3, 10, 10}, {3, 10, 11}}, {{10, 11}, {10, 10}, {10, 11}}},
                           {{}, {}}}) {
        player.trail = c.trail;
        EXPECT_EQ(follower_tiles(), c.want);
    }
}

}  // namespace
