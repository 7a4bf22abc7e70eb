// The X readout's lines and their order, map mode's narration after a cursor step, marks left on
// the map, and the quick status summary.
#include "hero_fixture.h"

namespace hero_test {
namespace {

// The pillar at (5,8) stands three tiles ahead of the hero at (5,5), so things beyond it on the
// same line are out of sight while things beside and behind are not.
class Readout : public Hero {
  protected:
    void SetUp() override {
        Hero::SetUp();
        add_map("Hall", {{"walls", Json::array({entry("pillar", {5, 5, 8, 8})})}});
        stand(0, {5, 5}, "up");
    }
    // Makes the obstacle first and renames it after, because the readout speaks the name while the
    // type decides its group, such as signs before other things.
    static void named(const std::string& name, Tile at, const std::string& type = "rock") {
        obstacle& x = rock(at, type);
        x.name = name;
    }
};

// Groups come before distance: the sign two paces off is told before the stool underfoot. Within
// the things the distances run 0, 1, 2, 2, 10. The urn at (5,10) is behind the pillar, and the
// stone at (15,6) is past the reach that still takes in the one at (15,5).
TEST_F(Readout, says_the_place_the_facing_and_each_group_nearest_first) {
    named("a plaque", {7, 5}, "sign");
    named("a boulder", {5, 3});
    named("a barrel", {6, 6});
    named("an anvil", {3, 5});
    named("a far stone", {15, 5});
    named("a farther stone", {15, 6});
    named("a hidden urn", {5, 10});
    named("a stool", {5, 5});
    player.text_map(true);
    EXPECT_EQ(spoken(),
              cased({"Location: Hall.", "You are facing north.", "a plaque is 2 paces to your right.",
                     "a stool is right here.", "a barrel is 1 pace ahead and to the right.",
                     "a boulder is 2 paces directly behind you.", "an anvil is 2 paces to your left.",
                     "a far stone is 10 paces to your right."}));
    EXPECT_EQ(plays_of("sfx/block.ogg"), 0u);
    const auto& acts = mixer::recorded();
    // Makes sure that there are two actions before the first and last are read; the pause must
    // open the readout and the matching unpause must close it, or the game's sound would stay off.
    ASSERT_GE(acts.size(), 2u);
    EXPECT_EQ(acts.front().kind, mixer::Action::Kind::pause_all);
    EXPECT_EQ(acts.back().kind, mixer::Action::Kind::unpause_all);
}

// Neither the pillar nor the reach applies here, so the two things left out of the ordinary
// readout are both told. Directions go by the compass, so a facing that names no direction does no
// harm and gets no line.
TEST_F(Readout, map_mode_reads_the_whole_map_from_the_cursor_with_compass_words) {
    named("a hidden urn", {5, 10});
    named("a far stone", {15, 6});
    player.in_map = true;
    player.facing = "sideways";
    player.text_map(true);
    EXPECT_EQ(spoken(),
              cased({"Location: Hall.", "From this point on the map, a hidden urn is 5 paces to the north.",
                     "From this point on the map, a far stone is 10 paces to the northeast."}));
}

TEST_F(Readout, with_nothing_to_tell_it_says_so_and_waits_for_a_key) {
    // Turns off each group except the location. The boulder is close by but belongs to the things,
    // so the readout counts as having nothing to tell.
    setup.readout_off = {"facing", "room", "people", "chests", "signs", "things", "exits", "hangings"};
    named("a boulder", {5, 3});
    keys->after_reads(2).press(SDLK_SPACE);
    // Called without true, the readout ends by waiting for a key; the space queued above is what
    // lets the test go on.
    player.text_map();
    EXPECT_EQ(spoken(), cased({"Location: Hall.", "You don't see anything noteworthy nearby.",
                               "Press any key to continue."}));
}

TEST_F(Readout, a_failing_room_line_leaves_the_readout_going) {
    // The room line comes from this hook, and a failure in it must cost that line alone. The
    // location, which is next in the order, is still spoken.
    hero_hooks::room_summary = []() -> std::string { throw std::runtime_error("no renderer"); };
    // The facing is not named in this order and is still told, after the lines that are. A facing
    // that is no direction reads as north.
    setup.readout_order = {"room", "location"};
    player.facing = "sideways";
    player.text_map(true);
    EXPECT_EQ(spoken(), cased({"Location: Hall.", "You are facing north.",
                               "You don't see anything noteworthy nearby."}));
}

// The hero's own tile says "You are here." and a visited one says so, but the pillar at (5,8)
// gives just its name although it is among the visited tiles. The mark for the cellar is not read,
// even though its coordinates match the first tile.
TEST_F(Readout, map_mode_narration_tells_the_tile_the_visits_and_the_marks) {
    player.in_map = true;
    player.map_coords = Tile{5, 5};
    player.visited_coords = {{"Hall", 5, 6}, {"Hall", 5, 8}};
    player.map_marks = {{"Hall", 5, 6, "old well"}, {"Cellar", 5, 5, "not here"}};
    for (Tile cursor : {Tile{5, 5}, Tile{5, 6}, Tile{5, 8}}) {
        player.coords = cursor;
        player._map_mode_narration();
    }
    EXPECT_EQ(spoken(), cased({"Coordinates: 5, 5.", "floor", "You are here.", "Coordinates: 5, 6.", "floor",
                               "You have been here before.", "There are markings here which read: old well",
                               "Coordinates: 5, 8.", "pillar"}));
    EXPECT_EQ(plays_of("sfx/book_03.ogg"), 3u);
}

// The same call asks different things: with no mark on the tile it takes a text, and with one it
// asks whether to remove it. The keys queued before each call have to fit the state left by the
// call before.
TEST_F(Readout, tab_adds_a_mark_and_offers_to_take_it_away) {
    player.in_map = true;
    keys->after_reads(2).type("gate");
    keys->after_reads(2).press(SDLK_RETURN);
    player.mark_map();
    EXPECT_EQ(player.map_marks, (std::vector<MapMark>{{"Hall", 5, 5, "gate"}}));
    EXPECT_TRUE(said("Marking added"));

    in_menu(SDLK_DOWN);
    in_menu(SDLK_RETURN);
    player.mark_map();
    EXPECT_EQ(player.map_marks.size(), 1u);
    EXPECT_TRUE(said("You decide not to mark up your pretty map."));

    in_menu(SDLK_RETURN);
    player.mark_map();
    EXPECT_TRUE(player.map_marks.empty());
    EXPECT_TRUE(said("Marking removed."));
    // Adding and removing sound once each, which makes two; the refusal in between is silent.
    EXPECT_EQ(plays_of("sfx/logo boom.ogg"), 2u);
}

TEST_F(Readout, the_status_summary_says_only_what_applies) {
    tables::cursed_list = {make_record({{"name", "skull"}})};
    player.hp = {7, 20};
    player.trinket = "skull";
    player.repelling = 4;
    player.quick_show("status");
    EXPECT_EQ(spoken(), cased({"You have 7 HP out of 20", "You have been cursed.",
                               "You  can travel 4 steps until repel's effect fades."}));
    // The test never sets this field itself; the summary works it out from the worn skull being in
    // the cursed list.
    EXPECT_EQ(player.cursed, 1);

    // The second round swaps the conditions: magic points, the map and poison now have lines, and
    // the repel at 0 has none. Gold is not part of the status and comes from a call of its own.
    lines.clear();
    player.mp = {2, 5};
    player.in_map = true;
    player.poison = 1;
    player.repelling = 0;
    bag.gold = 12;
    player.quick_show("status");
    player.quick_show("gold");
    EXPECT_EQ(spoken(),
              cased({"You have 7 HP out of 20", "You have 2 MP out of 5", "You are looking at a map of Hall",
                     "You have been poisoned!", "You have been cursed.", "You have 12 gold coins."}));
}

}  // namespace
}  // namespace hero_test
