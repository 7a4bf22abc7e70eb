// Game flags and map triggers: one-shot and repeating triggers, their conditions, the keys they are
// remembered by (also across a save), the step scan over map and fixture triggers, and the unlocks
// re-applied after a restore.

#include "base/pyvalue.h"
#include "story_fixture.h"

using namespace story_test;

namespace {

using gravindor::exit;

// The text goes in unchanged, so it can be looked for afterwards with said() and times_said().
Json message(const std::string& text) {
    return {{"type", "message"}, {"text", text}};
}
Json set(const std::string& flag) {
    return {{"type", "flag"}, {"set", flag}};
}

// Maps are numbered in the order they are added: Cellar is world_list[0] and carries the triggers,
// Attic is world_list[1], where the teleport goes. The hero starts on {3, 3}, a tile that no
// trigger in these cases covers, so a step there means stepping off a trigger.
class Triggers : public Story {
  protected:
    void SetUp() override {
        Story::SetUp();
        add_map("Cellar");
        add_map("Attic");
        stand(0, {3, 3});
    }
    // Gives map 0 these triggers (and fixtures) and steps the hero onto `at`.
    static void with_triggers(Json triggers, Json fixtures = Json::array()) {
        // Both lists are replaced whole, so leaving out the fixtures also removes those of an
        // earlier call. The hero's flags are not touched: a trigger already spent stays spent when
        // the same record is put back in the same place.
        world_list[0].field("triggers") = std::move(triggers);
        world_list[0].field("fixtures") = std::move(fixtures);
    }
    // Puts the hero on the tile without walking and runs the scan there. The result is the scan's
    // own: true when a trigger moved the hero away.
    static bool step_to(Tile at) {
        player.coords = at;
        return fire_step_triggers();
    }
    // The hero's flags through the save file and back into a new hero, as a restore does.
    void save_and_restore() {
        PyValue::List names;
        for (const std::string& f : player.flags) names.emplace_back(f);
        std::filesystem::create_directories("saves");
        window::pack(PyValue::list(names), "/saves/flags.mbs");
        // The flags must be packed before this, as the reset empties the hero. The maps with their
        // triggers and the lines already said are expected to outlast it, so counts taken before
        // and after a restore add up.
        reset_game_state();
        stand(0, {3, 3});
        const PyValue saved = window::unpack("/saves/flags.mbs");
        // Appended directly, not through set_flag, so the list comes back exactly as it was saved,
        // order included.
        for (const PyValue& v : saved.as_list()) player.flags.push_back(v.as_text());
    }
};

TEST_F(Triggers, flags_are_set_once_and_cleared_wholly) {
    set_flag("bells");
    // Setting a flag that is already there adds no second copy, and the empty name on the next
    // line is not stored at all.
    set_flag("bells");
    set_flag("");
    EXPECT_EQ(player.flags, (std::vector<std::string>{"bells"}));
    player.flags.push_back("bells");  // another part appends directly
    EXPECT_TRUE(has_flag("bells"));
    // The list holds two copies by now, one from set_flag and one appended directly. Clearing has
    // to take out both; removing just the first match would leave the flag set.
    clear_flag("bells");
    EXPECT_TRUE(player.flags.empty());
    clear_flag("never_set");
    EXPECT_FALSE(has_flag("bells"));
}

TEST_F(Triggers, a_trigger_without_an_id_is_known_by_its_place_coords_and_actions_in_one_fixed_form) {
    const Json t = Json::parse(R"({"when":"step","coords":[5,3,2,2],
        "actions":[{"type":"message","text":"Caf\u00e9 ahead"},{"set":"b","type":"flag"}]})");
    EXPECT_EQ(trigger_key(t, "Cellar2"),
              R"(Cellar2[5,3,2,2][{"text":"Caf\u00e9 ahead","type":"message"},{"set":"b","type":"flag"}])");
    // The same record written with its keys in another order is the same trigger.
    const Json reordered = Json::parse(R"({"actions":[{"text":"Caf\u00e9 ahead","type":"message"},
        {"type":"flag","set":"b"}],"coords":[5,3,2,2],"when":"step"})");
    EXPECT_EQ(trigger_key(reordered, "Cellar2"), trigger_key(t, "Cellar2"));
    // An id replaces the whole composed form, so neither the place nor the coords show in the key.
    EXPECT_EQ(trigger_key({{"id", "trig_ab12"}, {"coords", {1, 1}}}, "Cellar0"), "trig_ab12");
    // An empty id counts as none, and missing actions are printed as null: "Cellar0" + "[1,1]" +
    // "null".
    EXPECT_EQ(trigger_key({{"id", ""}, {"coords", {1, 1}}}, "Cellar0"), "Cellar0[1,1]null");
}

TEST_F(Triggers, a_one_shot_trigger_fires_once_in_a_game_also_after_a_save_and_restore) {
    with_triggers(
        Json::array({{{"id", "bells"}, {"coords", {4, 3}}, {"actions", {message("You hear bells.")}}}}));
    step_to({4, 3});
    step_to({3, 3});
    step_to({4, 3});
    EXPECT_EQ(times_said("You hear bells."), 1u);
    // A spent trigger is remembered as one flag, "fired:" followed by its key, and by nothing
    // else. This is why saving the flags alone is enough to keep it spent.
    EXPECT_EQ(player.flags, (std::vector<std::string>{"fired:bells"}));

    save_and_restore();
    step_to({4, 3});
    EXPECT_EQ(times_said("You hear bells."), 1u);
}

TEST_F(Triggers, a_trigger_without_an_id_stays_spent_across_a_save_but_a_changed_one_fires_again) {
    Json t = {{"coords", {4, 3}}, {"actions", {message("A draught.")}}};
    // The first record is a filler that puts t at index 1, so its place is "Cellar1" and its key
    // starts with that.
    with_triggers(Json::array({Json{{"coords", {9, 9}}}, t}));
    step_to({4, 3});
    save_and_restore();
    step_to({4, 3});
    EXPECT_EQ(times_said("A draught."), 1u);

    // Another place in the list, or other actions, make another trigger.
    with_triggers(Json::array({t}));
    // With the filler gone t sits at index 0. Its key now starts with "Cellar0", which no fired
    // flag matches, so it speaks a second time.
    step_to({4, 3});
    EXPECT_EQ(times_said("A draught."), 2u);
    // The place is "Cellar0" as before, but the actions are written into the key, so one added
    // message is enough to make a new one.
    t["actions"] = Json::array({message("A draught."), message("Brr.")});
    with_triggers(Json::array({t}));
    step_to({4, 3});
    EXPECT_EQ(times_said("A draught."), 3u);
}

TEST_F(Triggers, a_repeating_trigger_fires_on_every_step_inside_its_area) {
    // "once" has to be false to repeat; a trigger that leaves it out is one-shot. The area runs
    // over x 4 to 5 in row 3, so of the four steps below the one on x 6 falls outside and three
    // speak.
    with_triggers(Json::array(
        {{{"id", "drip"}, {"once", false}, {"coords", {4, 5, 3, 3}}, {"actions", {message("Drip.")}}}}));
    step_to({4, 3});
    step_to({5, 3});
    step_to({6, 3});
    step_to({5, 3});
    EXPECT_EQ(times_said("Drip."), 3u);
    // A repeating trigger leaves no fired flag, otherwise the list would grow with triggers that
    // never consult it.
    EXPECT_TRUE(player.flags.empty());
}

TEST_F(Triggers, requires_and_unless_decide_and_an_unready_one_shot_is_not_spent) {
    with_triggers(Json::array({{{"id", "gate"},
                                {"coords", {4, 3}},
                                {"requires", {"key", "lamp"}},
                                {"unless", {"gate_open"}},
                                {"actions", {message("The gate opens.")}}},
                               {{"id", "echo"},
                                {"once", false},
                                {"coords", {5, 3}},
                                {"unless", {"heard"}},
                                {"actions", {message("Echo!"), set("heard")}}}}));
    set_flag("key");
    // "requires" wants all its flags: "key" is set but "lamp" is missing, so the gate keeps still.
    step_to({4, 3});
    EXPECT_FALSE(has_flag("fired:gate"));
    set_flag("lamp");
    set_flag("gate_open");
    // Both required flags are set now, but one flag under "unless" is enough to block.
    step_to({4, 3});
    // A blocked one-shot must not be marked as fired, or the step after gate_open is cleared would
    // find it spent.
    EXPECT_FALSE(has_flag("fired:gate"));
    clear_flag("gate_open");
    step_to({4, 3});
    EXPECT_TRUE(said("The gate opens."));

    // A trigger whose own action sets its "unless" flag fires once, even though it repeats.
    step_to({5, 3});
    // No fired flag stops this second step, as "once" is false; the flag "heard", set by the first
    // firing, does.
    step_to({5, 3});
    EXPECT_EQ(times_said("Echo!"), 1u);
}

TEST_F(Triggers, triggers_on_one_tile_fire_in_list_order_and_see_each_others_flags) {
    with_triggers(Json::array(
        {{{"id", "first"}, {"coords", {4, 3}}, {"actions", {message("One."), set("one")}}},
         {{"id", "second"}, {"coords", {4, 3}}, {"requires", {"one"}}, {"actions", {message("Two.")}}}}));
    // The conditions are looked at when a trigger's turn comes, not for the whole list beforehand:
    // "one" is set by the first trigger just in time for the second. In the opposite order this
    // step would say only "One."
    step_to({4, 3});
    EXPECT_EQ(spoken(), (std::vector<std::string>{"One.", "Two."}));
}

TEST_F(Triggers, a_trigger_that_moves_the_hero_ends_the_scan) {
    // The plate covers the same tile, x 4 to 4 and y 3 to 3, so it would click if the scan went on
    // to the fixtures after the move.
    const Json plate = {{"kind", "plate"},
                        {"coords", {4, 4, 3, 3}},
                        {"trigger", {{"id", "plate"}, {"actions", {message("Click.")}}}}};
    with_triggers(
        Json::array(
            {{{"id", "away"},
              {"coords", {4, 3}},
              {"actions",
               {{{"type", "teleport"}, {"world", "Attic"}, {"x", 2}, {"y", 2}}, message("Never said.")}}},
             {{"id", "later"}, {"coords", {4, 3}}, {"actions", {message("Later.")}}}}),
        Json::array({plate}));
    EXPECT_TRUE(step_to({4, 3}));
    EXPECT_EQ(player.location, &world_list[1]);
    EXPECT_EQ(player.coords, (Tile{2, 2}));
    // Only where it has set the hero down is said, and nothing of the actions after the move.
    EXPECT_EQ(spoken(), (std::vector<std::string>{"Attic"}));
    // A trigger that the scan did not reach is not spent, so it can still fire on a later step.
    EXPECT_FALSE(has_flag("fired:later"));
}

TEST_F(Triggers, a_point_covers_its_tile_and_four_values_cover_an_area_in_either_order) {
    struct Case {
        Json coords;
        Tile at;
        bool fires;
    };
    // Four values are two x ends and two y ends, both inclusive, and the ends may be swapped: {5,
    // 3, 2, 2} covers x 3 to 5 in row 2. Thus {3, 2} and {5, 2} are inside, {6, 2} is past the end
    // and {4, 3} is a row off.
    const std::vector<Case> cases = {
        {{4, 3}, {4, 3}, true},       {{4, 3}, {4, 4}, false},       {{5, 3, 2, 2}, {3, 2}, true},
        {{5, 3, 2, 2}, {5, 2}, true}, {{5, 3, 2, 2}, {6, 2}, false}, {{5, 3, 2, 2}, {4, 3}, false},
    };
    for (const Case& c : cases) {
        // Each case uses the id "t", so a fired flag left from the case before would both keep the
        // trigger still and spoil the check.
        player.flags.clear();
        // There are no actions here: a one-shot is marked as fired even when it has nothing to do.
        with_triggers(Json::array({{{"id", "t"}, {"coords", c.coords}}}));
        step_to(c.at);
        EXPECT_EQ(has_flag("fired:t"), c.fires) << c.coords.dump() << " at " << c.at[0] << "," << c.at[1];
    }
}

TEST_F(Triggers, fixture_triggers_fire_on_a_step_by_their_rectangle_and_interact_triggers_do_not) {
    with_triggers(
        Json::array({{{"id", "lever_on_map"}, {"when", "interact"}, {"coords", {4, 3}}}}),
        Json::array(
            {{{"kind", "plate"}, {"coords", {4, 6, 3, 3}}, {"trigger", {{"actions", {message("Darts!")}}}}},
             {{"kind", "lever"},
              {"coords", {4, 4, 3, 3}},
              {"trigger", {{"id", "lever"}, {"when", "interact"}, {"actions", {message("Clunk.")}}}}}}));
    // x 6 is the far end of the plate's rectangle, which still belongs to it.
    step_to({6, 3});
    EXPECT_TRUE(said("Darts!"));
    EXPECT_FALSE(said("Clunk."));
    EXPECT_FALSE(has_flag("fired:lever_on_map"));
    // Remembered under the fixture's place: the map's name and the printed rectangle.
    EXPECT_TRUE(has_flag("fired:Cellar[4, 6, 3, 3]null[{\"text\":\"Darts!\",\"type\":\"message\"}]"));
    // The rectangle is printed with spaces here, unlike coords inside a key. The trigger record of
    // a fixture has no coords of its own, hence the null that follows the place in the flag above.
    EXPECT_EQ(fixture_trigger_place(world_list[0], {4, 6, 3, 3}), "Cellar[4, 6, 3, 3]");
    EXPECT_EQ(map_trigger_place(world_list[0], 2), "Cellar2");
}

TEST_F(Triggers, a_map_trigger_without_coords_is_skipped_and_reported_once) {
    with_triggers(Json::array({{{"id", "lost"}, {"actions", {message("Lost.")}}},
                               {{"id", "found"}, {"coords", {4, 3}}, {"actions", {message("Found.")}}}}));
    // The capture has to be in place before the first step, since the complaint comes only once.
    LogCapture log;
    step_to({4, 3});
    step_to({4, 3});
    const std::string text = log.text();
    EXPECT_TRUE(said("Found."));
    EXPECT_FALSE(said("Lost."));
    // The report names the trigger by its place, map name and index, though it has an id. The one
    // behind it in the list still fires.
    EXPECT_EQ(text, "[story] trigger Cellar0: no \"coords\"; it never fires\n");
}

TEST_F(Triggers, unlocks_made_by_triggers_hold_again_after_a_restore) {
    Json door = {{"name", "the cellar door"},
                 {"world", 0},
                 {"coords", {1, 1}},
                 {"id", "cellar_door"},
                 {"dest", 1},
                 {"dx", 2},
                 {"dy", 2},
                 {"msg", ""},
                 {"lock_msg", "It is locked."},
                 {"small_key", true},
                 {"type", Json::array()}};
    exit& x = make<exit>(door);
    ASSERT_FALSE(x.lock_msg.empty());
    // The flag is "unlocked:" and the exit's id. Applying it must undo the key lock and empty the
    // lock message too, as a message left behind would still mark the exit as shut.
    set_flag("unlocked:cellar_door");
    apply_unlock_flags();
    EXPECT_FALSE(x.small_key);
    EXPECT_EQ(x.lock_msg, "");

    // Only the id differs; world and tile are the same, so this shows that the unlock goes by id
    // and not by place.
    door["id"] = "other_door";
    exit& y = make<exit>(door);
    apply_unlock_flags();
    EXPECT_TRUE(y.small_key);
}

}  // namespace
