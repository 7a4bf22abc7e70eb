// The exit page, its opening hours and its destination, typed, or walked to over a closing of the
// building manager.
#include "builder_fixture.h"

namespace builder_test {
namespace {

// Two maps are enough for these tests: Hall is map 0, where the hero stands at 2, 2, and Cellar is
// map 1, so a destination of 1 means Cellar. Cellar's coords of 0, 9, 0, 9 are the range the page
// reads out when coordinates are typed.
class ExitPage : public Builder {
  protected:
    void SetUp() override {
        Builder::SetUp();
        add_map("Hall");
        add_map("Cellar", {{"coords", {0, 9, 0, 9}}}, 9);
        stand(0, {2, 2});
    }
    // A record as it stands before the designer fills it in. The null dest, dx and dy are what
    // make Done refuse, and the null hours read as always open, so a test that isn't about the
    // destination sets those three itself.
    static Json new_exit() {
        return {{"name", "A door"}, {"world", 0}, {"coords", {2, 2}}, {"id", "exit_MBSabc"}, {"dest", nullptr},
                {"dx", nullptr},    {"dy", nullptr}, {"lock_msg", ""}, {"msg", ""}, {"small_key", false},
                {"type", Json::array()}, {"pickable", true}, {"open_time", nullptr}, {"close_time", nullptr},
                {"close_msg", ""}};
    }
};

// Menu answers count from 1 while entries[] counts from 0, so answer 7 chooses entries[6], the
// destination line. The first 10 is Done and is refused, which brings the same page up again for
// the remaining answers.
TEST_F(ExitPage, done_needs_a_destination_and_a_typed_one_shows_at_once) {
    // Done (refused), Destination, Type, Cellar, 4, 5, Done.
    answer({10, 7, 2, 2, 10});
    keys->type("4").press(SDLK_RETURN).type("5").press(SDLK_RETURN);
    const builder::EditResult r = builder::edit_exit(new_exit());
    EXPECT_EQ(r.outcome, "done");
    EXPECT_EQ(shown[0].entries[5], "Opening hours: always open");
    EXPECT_EQ(shown[0].entries[6], "Destination: not set yet");
    EXPECT_TRUE(said("Set a destination first."));
    EXPECT_TRUE(said("Cellar runs x 0 to 9, y 0 to 9."));
    EXPECT_TRUE(said("It now leads to Cellar at 4, 5."));
    EXPECT_EQ(shown.back().entries[6], "Destination: Cellar at 4, 5");
    EXPECT_EQ(r.record.at("dest"), 1);
    EXPECT_EQ(r.record.at("dx"), 4);
    EXPECT_EQ(r.record.at("dy"), 5);
}

// Locking adds the line about thieves at entries[5], which pushes later lines down by one. Done is
// therefore answer 10 on an unlocked exit, as here, and answer 11 on a locked one, as in the
// second edit below.
TEST_F(ExitPage, the_lock_message_follows_the_lock_and_the_name) {
    Json d = new_exit();
    d["dest"] = 0;
    d["dx"] = 1;
    d["dy"] = 1;
    // Locked yes; rename while locked; unlock; rename while unlocked; Done.
    answer({5, 1, 5, 1, 10});
    answer_yes({true, false});
    keys->type("Iron gate").press(SDLK_RETURN).type("Arch").press(SDLK_RETURN);
    const builder::EditResult r = builder::edit_exit(d);
    EXPECT_EQ(shown[1].entries[5], "A thief can pick the lock: yes");
    EXPECT_EQ(r.record.at("name"), "Arch");
    // Unlocking empties the message, and the rename to Arch that follows must not bring it back.
    EXPECT_EQ(r.record.at("lock_msg"), "");
    EXPECT_EQ(r.record.at("pickable"), true);
    EXPECT_TRUE(said("What is the exit called? Currently: A door"));
    answer({5, 11});
    answer_yes({true});
    // Locking again builds the message from the present name, so it says Arch and not the name the
    // record began with.
    EXPECT_EQ(builder::edit_exit(r.record).record.at("lock_msg"), "Arch is locked.");

    // One character too long for the line: 61 letters are cut to 57 plus three dots, 60 in all.
    d["msg"] = std::string(61, 'm');
    answer({std::nullopt});
    EXPECT_EQ(builder::edit_exit(d).outcome, "cancel");
    EXPECT_EQ(shown.back().entries[3], "Message when used: " + std::string(57, 'm') + "...");
}

// The same record goes through all four edits, so each one starts from the hours and the message
// the one before it left.
TEST_F(ExitPage, opening_hours_by_preset_or_chosen_hours) {
    Json d = new_exit();
    answer({2});
    keys->type("Shut for the night.").press(SDLK_RETURN);
    builder::edit_hours(d);
    EXPECT_EQ(d.at("open_time"), Json({6, 0}));
    EXPECT_EQ(d.at("close_time"), Json({18, 0}));
    EXPECT_EQ(builder::hours_text(d), "open from 6 AM to 6 PM");
    // The hour lists begin at 12 AM, so an answer is the hour plus one: 23 gives 22 and 5 gives 4.
    // The closing hour may be the smaller number, for hours that run past midnight.
    answer({3, 23, 5});
    keys->type("Come back at ten.").press(SDLK_RETURN);
    builder::edit_hours(d);
    EXPECT_EQ(d.at("open_time"), Json({22, 0}));
    EXPECT_EQ(d.at("close_time"), Json({4, 0}));
    EXPECT_TRUE(said("What is said while it is closed? Currently: Shut for the night."));
    EXPECT_EQ(shown[2].entries.size(), 24u);
    EXPECT_EQ(shown[2].entries[0], "12 AM");
    // Backing out of the closing hour goes back to the opening hour, and that to how it opens.
    answer({3, 1, std::nullopt, std::nullopt, std::nullopt});
    builder::edit_hours(d);
    EXPECT_EQ(d.at("open_time"), Json({22, 0})) << "backing out of the closing hour keeps the hours";
    // The five menus of this call are how it opens, opening hour, closing hour, opening hour again
    // and how it opens again, so the last but one asks for the opening hour.
    EXPECT_EQ(shown[shown.size() - 2].prompt, "What hour does it open?");
    answer({1});
    builder::edit_hours(d);
    EXPECT_TRUE(d.at("open_time").is_null());
    EXPECT_EQ(d.at("close_msg"), "");
}

TEST_F(ExitPage, a_walked_destination_is_confirmed_at_the_next_opening_and_placed_once) {
    // An exit here; on its page Destination, Walk, Cellar: the manager closes.
    answer({8, 2, 7, 1, 2});
    builder::builder_menu();
    // Choosing to walk places nothing yet. The unfinished exit waits in
    // builder::scratch.pending_exit until it is confirmed.
    EXPECT_TRUE(all_exits.empty());
    EXPECT_EQ(player.location, &world_list[1]);
    EXPECT_EQ(player.coords, (std::array<int, 2>{0, 0})) << "the first safe tile, row by row";
    EXPECT_TRUE(said("Now walk to the exact spot in Cellar that the exit should lead to, then open the building "
                     "manager and choose Confirm the exit destination here."));

    stand(1, {4, 5});
    answer({1});
    EXPECT_EQ(manager_labels()[0], "Confirm the exit destination here, for A door");
    // Copied by value before the menu confirms it, so that the same walk can be put back and
    // confirmed a second time below.
    const builder::ExitWalk pending = *builder::scratch.pending_exit;
    builder::builder_menu();
    ASSERT_EQ(all_exits.size(), 1u);
    EXPECT_EQ(all_exits[0].dict->at("dest"), 1);
    EXPECT_EQ(all_exits[0].coords(), (Tile{2, 2})) << "placed where the hero stood when placing began";
    EXPECT_EQ(player.location, &world_list[0]);
    EXPECT_EQ(player.coords, (std::array<int, 2>{2, 2}));
    EXPECT_TRUE(said("Exit placed. It leads to Cellar at 4, 5."));
    // The walk back is said, not left to the next step to show.
    EXPECT_TRUE(said("Back in " + world_list[0].name() + " at 2, 2."));

    // The same confirmation once more changes the door it placed instead of adding a second one.
    builder::scratch.pending_exit = pending;
    stand(1, {6, 6});
    EXPECT_TRUE(builder::confirm_exit_destination());
    ASSERT_EQ(all_exits.size(), 1u);
    EXPECT_EQ(all_exits[0].dict->at("dx"), 6);
    EXPECT_TRUE(said("Exit updated. It now leads to Cellar at 6, 6."));
}

// The door stands at 5, 5 and the hero at 2, 2, so the two tiles can't be confused: cancelling
// returns him to where he stood, not to the door.
TEST_F(ExitPage, cancelling_a_walk_puts_the_hero_back_and_leaves_the_exit) {
    auto& door = make<gravindor::exit>({{"name", "door"}, {"id", "d"}, {"world", 0}, {"coords", {5, 5}}, {"dest", 1},
                                        {"dx", 3}, {"dy", 3}, {"msg", ""}, {"lock_msg", ""}, {"small_key", false},
                                        {"type", Json::array()}});
    answer({2});
    EXPECT_TRUE(builder::start_exit_destination(*door.dict, &door));
    EXPECT_EQ(player.coords, (std::array<int, 2>{3, 3})) << "its present arrival tile";
    EXPECT_TRUE(builder::cancel_exit_destination());
    EXPECT_TRUE(said("Cancelled. The exit was not changed."));
    EXPECT_TRUE(said("Back in " + world_list[0].name() + " at 2, 2."));
    EXPECT_EQ(player.coords, (std::array<int, 2>{2, 2}));
    EXPECT_EQ(door.dict->at("dx"), 3);
    EXPECT_FALSE(builder::scratch.pending_exit);

    // The single wall spans 0 to 9 both ways and covers the whole map, leaving no free tile to
    // find. The answer is then the map's lowest corner, x 3 and y 7.
    grid_map& walled = add_map("Walled", {{"coords", {3, 4, 7, 8}}, {"walls", Json::parse(R"([["w", [0, 9, 0, 9]]])")}});
    EXPECT_EQ(builder::start_tile(walled), (Tile{3, 7}));
}

}  // namespace
}  // namespace builder_test
