// What is said of the tiles in front, the readout groups, and the target lock.

#include "base/game_clock.h"
#include "npcs/npc.h"
#include "sensing/sensing.h"
#include "tests/sensing/sensing_fixture.h"

using namespace sensing_test;

namespace {

class Front : public Sensing {
  protected:
    // The barrier flag is what lets the front report look past this obstacle to a person on the
    // tile behind it; passable 0 makes it block the way.
    obstacle& counter(const std::string& name, Tile at) {
        return make<obstacle>({{"world", 0},
                               {"coords", {at[0], at[1]}},
                               {"name", name},
                               {"passable", 0},
                               {"type", "table"},
                               {"barrier", true}});
    }
    npc& person(const std::string& name, Tile at) {
        return make<npc>({{"name", name},
                          {"world", 0},
                          {"coords", {at[0], at[1]}},
                          {"id", "npc_" + name},
                          {"talk", "Hello."},
                          {"types", Json::array()}});
    }
};

// The hero at (5, 5) faces north, so the door's single tile at (5, 6) is the one straight ahead.
TEST_F(Front, the_wall_ahead_is_named_only_with_navigation_cues_on) {
    add_map("Hall", {{"walls", Json::array({wall("oak door", {5, 5, 6, 6})})}});
    stand(0, {5, 5});
    obj_map_name();
    EXPECT_EQ(heard, (std::vector<std::string>{"oak door"}));
    EXPECT_TRUE(transcript().ends_with("oak door\n")) << "the line that cut in is in the transcript too";
    heard.clear();
    setup.blind_nav_cues = 0;
    // Two seconds outlast the repeat guards of both voices, as the next test measures them, so the
    // silence that follows can only come from the setting and not from the door having just been
    // named.
    game_clock::sleep(2);
    obj_map_name();
    EXPECT_TRUE(heard.empty());
}

TEST_F(Front, repeat_guards_hold_per_voice_for_their_own_window) {
    add_map("Hall");
    struct Step {
        Voice voice;
        double wait;
        bool heard;
    };
    const std::vector<Step> steps = {{step_talk, 0, true},   {step_talk, 1.4, false}, {step_talk, 1.5, true},
                                     {bump_talk, 0.5, true}, {bump_talk, 1.9, false}, {bump_talk, 2.0, true}};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        game_clock::sleep(steps[i].wait);
        const std::size_t before = heard.size();
        steps[i].voice("Crate");
        EXPECT_EQ(heard.size() > before, steps[i].heard) << "step " << i;
    }
    heard.clear();
    // No time passes between these calls, yet all four are heard: a guard holds back only a repeat
    // of the voice's latest words, and the B in between lets A through again.
    for (const char* name : {"A", "B", "A", "B"}) step_talk(name);
    EXPECT_EQ(heard, (std::vector<std::string>{"A", "B", "A", "B"}));
}

// Counter and person stand one and two tiles ahead, and the two names are joined into a single
// line. Two separate lines would fail the comparison, as it covers all that was heard.
TEST_F(Front, a_counter_with_someone_across_it_is_one_line_and_bumping_greets_them) {
    add_map("Shop");
    counter("Counter", {5, 6});
    person("Mira", {5, 7});
    stand(0, {5, 5});
    obj_map_name(bump_talk);
    EXPECT_EQ(heard, (std::vector<std::string>{"Counter. Beyond it, Mira."}));
}

// With an empty name there is nothing to build a "Beyond it" line from, so the empty name and
// Tod's reach the voice as two separate lines, in that order. The stone wall at (5, 8), three
// tiles ahead, is not mentioned.
TEST_F(Front, a_nameless_barrier_gives_no_barrier_line_and_the_person_is_said_plainly) {
    add_map("Shop", {{"walls", Json::array({wall("stone wall", {5, 5, 8, 8})})}});
    counter("", {5, 6});
    person("Tod", {5, 7});
    stand(0, {5, 5});
    obj_map_name();
    EXPECT_EQ(heard, (std::vector<std::string>{"", "Tod"}));
}

// A wall with the barrier option works like a barrier obstacle: from (5, 18) the wall is at y 19
// and the keeper at y 20.
TEST_F(Front, a_counter_wall_names_the_barrier_line_and_the_border_comes_last) {
    add_map("Shop", {{"walls", Json::array({wall("shop counter", {5, 5, 19, 19}, {{"barrier", true}})})},
                     {"border", "The town wall."}});
    person("Keeper", {5, 20});
    stand(0, {5, 18});
    obj_map_name();
    EXPECT_EQ(heard, (std::vector<std::string>{"shop counter. Beyond it, Keeper."}));
    heard.clear();
    // Column 2 has neither the counter nor the keeper, so the map's border text is what remains to
    // be said. The hero still faces north, because only the coordinates change.
    player.coords = {2, 20};
    obj_map_name();
    EXPECT_EQ(heard, (std::vector<std::string>{"The town wall."}));
}

// Hit points are settled first. At 0 or below they become 0 and the game ends before the other
// values are looked at, which is why -2 magic, -1 keys and -5 gold come out of the first case
// unchanged. With hit points left, as in the third case, 35 of 30 drops to 30 and the three
// negative values rise to 0.
TEST_F(Front, hit_points_magic_keys_and_gold_are_held_in_range) {
    struct Case {
        std::array<int, 2> hp, mp;
        int keys, gold;
        std::array<int, 2> hp_after, mp_after;
        int keys_after, gold_after;
        bool over;
    };
    for (const Case& c : std::vector<Case>{{{0, 30}, {-2, 10}, -1, -5, {0, 30}, {-2, 10}, -1, -5, true},
                                           {{-4, 30}, {5, 10}, 1, 1, {0, 30}, {5, 10}, 1, 1, true},
                                           {{35, 30}, {-2, 10}, -1, -5, {30, 30}, {0, 10}, 0, 0, false},
                                           {{30, 30}, {12, 10}, 0, 0, {30, 30}, {10, 10}, 0, 0, false}}) {
        // "Game Over!" from the first two cases must not linger, as the last two check that it was
        // not said.
        lines.clear();
        player.hp = c.hp;
        player.mp = c.mp;
        bag.keys = c.keys;
        bag.gold = c.gold;
        // The keys are queued before the call because item_check runs the game over and its menu
        // itself and leaves by an exception instead of returning. The values checked afterwards
        // are those that stood when it was thrown.
        if (c.over) {
            // Past the game over's pause, its choice: Quit, the last entry, which ends the program.
            keys->when([this] { return said("Press any key to continue."); }).press(SDLK_RETURN);
            in_menu(SDLK_END);
            in_menu(SDLK_RETURN);
            EXPECT_THROW(item_check(), window::ProgramExit);
        } else {
            item_check();
        }
        EXPECT_EQ(player.hp, c.hp_after);
        EXPECT_EQ(player.mp, c.mp_after);
        EXPECT_EQ(bag.keys, c.keys_after);
        EXPECT_EQ(bag.gold, c.gold_after);
        EXPECT_EQ(said("Game Over!"), c.over);
    }
}

// Al is 1 tile away, and Bob and bob are both 2 away, so the name decides, with the capital first
// although bob was made earlier. The scarecrow comes last by distance and counts among the people
// through its type "npc", while the guardian goes to group 3 with the things. The nameless thing
// under the hero appears in none of the groups checked.
TEST_F(Front, readout_groups_sort_by_distance_then_name) {
    add_map("Square");
    stand(0, {10, 10});
    person("bob", {10, 12});
    person("Bob", {12, 10});
    person("Al", {10, 11});
    make<obstacle>(
        {{"world", 0}, {"coords", {1, 1}}, {"name", "Scarecrow"}, {"passable", 0}, {"type", "npc"}});
    make<obstacle>({{"world", 0}, {"coords", {2, 2}}, {"name", "Notice"}, {"passable", 0}, {"type", "sign"}});
    make<obstacle>(
        {{"world", 0}, {"coords", {3, 3}}, {"name", "Knight"}, {"passable", 0}, {"type", "guardian"}});
    thing("", {10, 10});
    const Groups g = nearby_groups();
    std::vector<std::string> people;
    for (const Thing& t : g[0]) people.push_back(t.name());
    EXPECT_EQ(people, (std::vector<std::string>{"Al", "Bob", "bob", "Scarecrow"}));
    ASSERT_EQ(g[2].size(), 1u);
    EXPECT_EQ(g[2][0].name(), "Notice");
    ASSERT_EQ(g[3].size(), 1u);
    EXPECT_EQ(g[3][0].name(), "Knight");
    EXPECT_TRUE(g[5].empty());
    EXPECT_EQ(workout_nearby(1000).size(), workout_nearby(1).size());
}

// The table covers x 4 to 6 and y 4 to 5. The candles on (5, 5) and (4, 4) join it, the second
// with its lift written as a string. The one on (6, 4) has a lift that is no number, and the one
// on (9, 9) is off the table. Five fixtures less the two that joined leave three entries.
TEST_F(Front, candles_on_a_table_join_its_name_and_seasonal_hangings_are_left_out) {
    add_map("Inn");
    grid_map& m = world_list[0];
    m.field("fixtures") = Json::array({{{"kind", "table"}, {"coords", {4, 6, 4, 5}}, {"name", "Table"}},
                                       {{"kind", "candle"}, {"coords", {5, 5}}, {"lift", 1.1}},
                                       {{"kind", "candle"}, {"coords", {4, 4}}, {"lift", "1"}},
                                       {{"kind", "candle"}, {"coords", {6, 4}}, {"lift", "high"}},
                                       {{"kind", "candle"}, {"coords", {9, 9}}, {"lift", 1}}});
    m.field("hangings") = Json::array({{{"type", "painting"}, {"coords", {0, 3}}, {"name", "Old map"}},
                                       {{"type", "wreath"}, {"coords", {0, 2}}, {"season", true}}});
    stand(0, {5, 2});
    const Groups g = nearby_groups(true);
    std::vector<std::string> things;
    for (const Thing& t : g[3]) things.push_back(readout_name(t));
    ASSERT_EQ(things.size(), 3u);
    EXPECT_EQ(things[0], "Table with two lit candles");
    ASSERT_EQ(g[5].size(), 1u);
    EXPECT_EQ(g[5][0].name(), "Old map");
}

// The player's known keys come first in their chosen order, then every key they left out, in the
// default order, so a short saved list loses nothing. "nonsense" matches no key and is dropped
// from the order, and has no effect in the off list. The plan is that same order without room and
// signs.
TEST_F(Front, readout_order_keeps_the_players_order_and_drops_stray_keys) {
    setup.readout_order = {"people", "nonsense", "location"};
    setup.readout_off = {"room", "signs", "nonsense"};
    EXPECT_EQ(readout_order(), (std::vector<std::string>{"people", "location", "facing", "room", "chests",
                                                         "signs", "things", "exits", "hangings"}));
    EXPECT_EQ(readout_plan(), (std::vector<std::string>{"people", "location", "facing", "chests", "things",
                                                        "exits", "hangings"}));
}

class Target : public Front {};

// All three stand straight ahead, the rug 1 tile away, the lantern 2 and the chest 6, so distance
// alone would put the chest last. The chest still wins the first press, the lantern comes second,
// and the third press wraps round to the chest, which shows that the rug is never offered.
TEST_F(Target, the_choice_by_facing_weighs_lights_hangings_and_angle) {
    add_map("Hall");
    grid_map& m = world_list[0];
    m.field("fixtures") = Json::array({{{"kind", "lantern"}, {"coords", {10, 12}}, {"name", "Lantern"}},
                                       {{"kind", "rug"}, {"coords", {10, 11}}, {"name", "Rug"}}});
    stand(0, {10, 10});
    make<chest>({{"world", 0},
                 {"coords", {10, 16}},
                 {"small_key", false},
                 {"type", Json::array()},
                 {"name", "Chest"},
                 {"id", "c1"}});
    target_press();
    ASSERT_TRUE(TARGET);
    EXPECT_EQ(TARGET->name(), "Chest");
    EXPECT_TRUE(said("Targeting Chest, 6 paces straight ahead."));
    target_press();
    EXPECT_EQ(TARGET->name(), "Lantern");
    target_press();
    EXPECT_EQ(TARGET->name(), "Chest");
}

// Facing down from (10, 10), nothing lies ahead, so the things to the north are offered after all.
// Edge is 16 tiles away and is taken, while the thing on the hero's own tile is not, near as it
// is.
TEST_F(Target, things_behind_are_passed_over_unless_nothing_else_is_offered) {
    // Large enough that the farthest thing offered stands on it.
    add_map("Hall", {{"coords", {0, 30, 0, 30}}});
    stand(0, {10, 10}, "down");
    thing("Edge", {10, 26});
    thing("Too far", {10, 27});
    thing("Underfoot", {10, 10});
    target_press();
    ASSERT_TRUE(TARGET);
    EXPECT_EQ(TARGET->name(), "Edge");

    // With a target still held, a press would move on to the next one; clearing it makes the press
    // below choose afresh. Behind is 4 tiles away, nearer than Ahead at 5, but it is at the hero's
    // back and others are now on offer, so it is passed over.
    TARGET.reset();
    player.facing = "down";  // the lock turned the hero to face it
    thing("Behind", {10, 14});
    thing("Side", {12, 10});  // 2 tiles and 90 degrees off score 5, as "Ahead" does: the nearer wins
    thing("Ahead", {10, 5});
    target_press();
    EXPECT_EQ(TARGET->name(), "Side");
}

// target_tick is what notices that a lock no longer holds, so each change below needs a tick
// before TARGET is looked at. Locking also turns the hero: the crate is due east, so the facing
// becomes "right" and the heading -90, a signed angle and not 270.
TEST_F(Target, a_lock_ends_when_the_thing_goes_or_is_out_of_range) {
    add_map("Hall");
    add_map("Cellar");
    stand(0, {10, 10});
    item& crate = thing("Crate", {13, 10});
    target_lock(Thing(&crate));
    EXPECT_EQ(player.facing, "right");
    EXPECT_EQ(target_heading(), -90.0);
    crate.destroyed = true;
    target_tick();
    EXPECT_FALSE(TARGET);
    EXPECT_TRUE(said("The target is gone."));

    item& far = thing("Post", {10, 11});
    target_lock(Thing(&far));
    // The lock holds at 22 tiles and ends at 23, so a target can be kept well beyond the 16 tiles
    // at which a press still picked one in the test above.
    far.set_coords({10, 32});
    target_tick();
    EXPECT_TRUE(TARGET);
    far.set_coords({10, 33});
    target_tick();
    EXPECT_FALSE(TARGET);
    EXPECT_TRUE(said("You have lost sight of your target."));

    // Moving the hero to another map ends the lock without a word, unlike the two endings above.
    // The lines are cleared after locking so that only the tick's own speech would count.
    // Releasing with nothing locked is allowed and just says so.
    target_lock(Thing(&far));
    lines.clear();
    player.location = &world_list[1];
    target_tick();
    EXPECT_FALSE(TARGET);
    EXPECT_TRUE(lines.empty());
    target_release();
    EXPECT_TRUE(said("No target."));
}

// No 3D view is linked here, and false tells the caller that the key was not used, leaving it free
// for its other meaning.
TEST_F(Target, free_look_keys_are_left_alone_without_the_3d_view) {
    add_map("Hall");
    stand(0, {10, 10});
    for (SDL_Keycode k : {SDLK_v, SDLK_BACKSLASH, SDLK_BACKSPACE})
        EXPECT_FALSE(free_look_key(events::Event::key_down(k)));
}

// One step is an eighth of a turn, positive clockwise, and the count wraps round: "upleft" plus 1
// is "up", and "upright" plus 4 is the opposite corner, "downleft". Each call speaks once, for the
// final heading, so the four-step turn does not name the headings it passes.
TEST_F(Target, turning_speaks_the_new_heading_unless_the_3d_view_says_not_to) {
    add_map("Hall");
    stand(0, {10, 10});
    struct Case {
        std::string from;
        int steps;
        std::string to;
    };
    for (const Case& c :
         std::vector<Case>{{"up", -1, "upleft"}, {"upright", 4, "downleft"}, {"upleft", 1, "up"}}) {
        player.facing = c.from;
        turn_hero(c.steps);
        EXPECT_EQ(player.facing, c.to);
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"North west", "South west", "North"}));
    heard.clear();
    // Only the announcement is overridden. The turn from "up" would otherwise say the new heading,
    // so an empty list shows that turn_hero asks the linked view before speaking.
    struct Unannounced : sensing_hooks::View3d {
        bool announce_turns() override { return false; }
    } view;
    sensing_hooks::view3d_link.set(&view);
    turn_hero(1);
    EXPECT_TRUE(heard.empty());
}

}  // namespace
