// NPC presence by day, by night and for good, and the opening hours of exits on the game clock.

#include "story_fixture.h"

using namespace story_test;

namespace {

using gravindor::exit;

class WorldTime : public Story {
  protected:
    void SetUp() override {
        Story::SetUp();
        // The wall fills column x 17 from y 0 to 30. People placed on x 17 therefore stand in it
        // and need a hole.
        add_map("Emberwick",
                {{"walls", Json::array({Json::array({"the town wall", {17, 17, 0, 30}, Json::object()})})}});
        stand(0, {5, 5});
    }
    // Being present takes both lists; chatty_list is checked on its own where it matters.
    static bool present(npc& n) { return item_list.contains(&n) && npc_list.contains(&n); }
    // Counts the holes instead of looking for one, so that a hole added twice shows up as 2.
    static std::size_t holes_at(Tile t) {
        const Json& holes = world_list[0].field("wall_holes");
        return static_cast<std::size_t>(std::count(holes.begin(), holes.end(), Json::array({t[0], t[1]})));
    }
    static exit& door(Json extra) {
        Json r = {{"name", "the castle gate"},
                  {"world", 0},
                  {"coords", {16, 26}},
                  {"id", "castle_gate"},
                  {"dest", 0},
                  {"dx", 5},
                  {"dy", 5},
                  {"msg", ""},
                  {"lock_msg", ""},
                  {"small_key", false},
                  {"type", Json::array()}};
        // Entries of `extra` replace the defaults of the same name and add new ones, such as the
        // opening hours.
        for (auto it = extra.begin(); it != extra.end(); ++it) r[it.key()] = it.value();
        return make<exit>(std::move(r));
    }
    // Syncs this one exit only, whereas timed_exits() goes over the exits by itself.
    static void at(int hour, int minute, exit& x) {
        player.time = {hour, minute};
        sync_exit_hours(x);
    }
};

TEST_F(WorldTime, people_of_the_night_and_of_the_day_come_and_go_with_the_clock) {
    npc& watch = person("night_watch", "Watchman Dunstan", 0, {17, 2}, {{"when", "night"}});
    npc& seller = person("fruit_seller", "Pell the fruit seller", 0, {19, 7}, {{"when", "day"}});
    npc& always = person("chronicler", "Chronicler Wend", 0, {19, 12});
    struct Case {
        int hour, minute;
        bool night;
    };
    // The four times stand at both edges: night begins at 18:00 sharp and lasts through 5:50, day
    // runs from 6:00 through 17:50. Their order also has the clock stay in one half before it
    // changes.
    for (const Case& c : std::vector<Case>{{18, 0, true}, {5, 50, true}, {6, 0, false}, {17, 50, false}}) {
        player.time = {c.hour, c.minute};
        sync_npc_presence();
        EXPECT_EQ(present(watch), c.night) << c.hour << ":" << c.minute;
        EXPECT_EQ(present(seller), !c.night) << c.hour << ":" << c.minute;
        EXPECT_EQ(chatty_list.contains(&watch), c.night);
        EXPECT_TRUE(present(always));
    }
}

TEST_F(WorldTime, one_gone_for_good_stays_away_by_day_and_night_until_its_flag_is_cleared) {
    npc& seller = person("fruit_seller", "Pell the fruit seller", 0, {19, 7}, {{"when", "day"}});
    npc& ghost = person("aldwin_ghost", "the ghost of Sir Aldwin", 0, {15, 12});
    remove_npc_for_good("fruit_seller");
    remove_npc_for_good("aldwin_ghost");
    remove_npc_for_good("no_such_person");
    // The flag is kept even for an id that belongs to nobody.
    EXPECT_TRUE(has_flag("gone:no_such_person"));
    // Noon is within the seller's own hours, so here the "gone:" flag has to win over the clock.
    for (int hour : {12, 22}) {
        player.time = {hour, 0};
        sync_npc_presence();
        EXPECT_FALSE(present(seller));
        EXPECT_FALSE(present(ghost));
    }
    clear_flag("gone:fruit_seller");
    clear_flag("gone:aldwin_ghost");
    // The loop left the clock at 22:00, when a person of the day is away anyhow; at noon only the
    // flag could still hold the seller back.
    player.time = {12, 0};
    sync_npc_presence();
    EXPECT_TRUE(present(seller));
    EXPECT_FALSE(present(ghost));  // without a "when" it is no longer looked after
}

TEST_F(WorldTime, a_person_standing_in_a_wall_opens_it_only_while_present) {
    npc& watch = person("night_watch", "Watchman Dunstan", 0, {17, 2}, {{"when", "night"}});
    // hole_added records that the hole was made for this person, which decides whether it is
    // closed again on leaving.
    ASSERT_TRUE(watch.hole_added);
    EXPECT_EQ(holes_at({17, 2}), 1u);
    set_npc_present(watch, false);
    // Repeating the same state must change nothing, here and for the two calls with true below;
    // otherwise a second arrival would leave two holes or list the person twice.
    set_npc_present(watch, false);
    EXPECT_EQ(holes_at({17, 2}), 0u);
    EXPECT_FALSE(item_list.contains(&watch));
    EXPECT_FALSE(chatty_list.contains(&watch));
    set_npc_present(watch, true);
    set_npc_present(watch, true);
    EXPECT_EQ(holes_at({17, 2}), 1u);
    EXPECT_EQ(std::count(npc_list.begin(), npc_list.end(), &watch), 1);

    // One whose tile was open already leaves the wall alone.
    world_list[0].field("wall_holes").push_back({17, 9});
    // The hole is pushed before the porter is made, so it is not his. Sending him away must leave
    // it open.
    npc& porter = person("porter", "Porter Ulf", 0, {17, 9}, {{"when", "day"}});
    ASSERT_FALSE(porter.hole_added);
    set_npc_present(porter, false);
    EXPECT_EQ(holes_at({17, 9}), 1u);
}

TEST_F(WorldTime, opening_hours_decide_by_the_minute_also_past_midnight) {
    struct Case {
        Json open, close;
        int hour, minute;
        bool open_now;
    };
    // The opening minute counts as open and the closing minute as closed. When closing comes
    // before opening the span runs over midnight: with 22:00 to 6:00, 0:00 and 5:50 are open, 6:00
    // and 21:50 are not. Equal times give an exit that is never open.
    const std::vector<Case> cases = {
        {{8, 0}, {20, 0}, 8, 0, true},   {{8, 0}, {20, 0}, 19, 50, true}, {{8, 0}, {20, 0}, 20, 0, false},
        {{8, 0}, {20, 0}, 7, 50, false}, {{22, 0}, {6, 0}, 22, 0, true},  {{22, 0}, {6, 0}, 0, 0, true},
        {{22, 0}, {6, 0}, 5, 50, true},  {{22, 0}, {6, 0}, 6, 0, false},  {{22, 0}, {6, 0}, 21, 50, false},
        {{9, 0}, {9, 0}, 9, 0, false},   {{9, 0}, {9, 0}, 3, 0, false},
    };
    exit& gate = door(Json::object());
    for (const Case& c : cases) {
        (*gate.dict)["open_time"] = c.open;
        (*gate.dict)["close_time"] = c.close;
        at(c.hour, c.minute, gate);
        // The gate has no lock message and no key lock of its own, so an empty lock_msg means
        // open.
        EXPECT_EQ(gate.lock_msg.empty(), c.open_now)
            << c.open.dump() << "-" << c.close.dump() << " at " << c.hour << ":" << c.minute;
    }
}

TEST_F(WorldTime, a_closed_exit_says_its_closing_words_and_an_open_one_its_own_lock) {
    exit& gate = door({{"open_time", {6, 0}},
                       {"close_time", {22, 0}},
                       {"lock_msg", "The gate is barred."},
                       {"small_key", true}});
    at(23, 0, gate);
    // Without a "close_msg" in the record these default words are used.
    EXPECT_EQ(gate.lock_msg, "It is closed.");
    (*gate.dict)["close_msg"] = "The gate is shut for the night.";
    at(23, 0, gate);
    EXPECT_EQ(gate.lock_msg, "The gate is shut for the night.");
    // Once open, the gate gets back the "lock_msg" of its record, because its key lock still
    // holds.
    at(7, 0, gate);
    EXPECT_EQ(gate.lock_msg, "The gate is barred.");
    gate.small_key = false;  // its key lock has been opened
    // The record still says "The gate is barred.", but with small_key off those words must not
    // return.
    at(7, 0, gate);
    EXPECT_EQ(gate.lock_msg, "");
    at(22, 0, gate);
    EXPECT_EQ(gate.lock_msg, "The gate is shut for the night.");
}

TEST_F(WorldTime, a_single_time_takes_effect_only_at_its_minute_and_exits_without_hours_are_left_alone) {
    exit& closing = door({{"id", "closing"}, {"close_time", {21, 0}}});
    // The clock below moves in steps of ten minutes, from 21:00 to 21:10, so 21:05 never comes up
    // and this exit stays open.
    exit& odd = door({{"id", "odd"}, {"close_time", {21, 5}}});
    exit& opening =
        door({{"id", "opening"}, {"open_time", {8, 0}}, {"lock_msg", "Locked."}, {"small_key", true}});
    exit& plain = door({{"id", "plain"}, {"lock_msg", "Rusted shut."}});
    // Words that differ from the record, so that any touch before 8:00 would show as "Locked."
    opening.lock_msg = "Not yet.";
    plain.lock_msg = "Rusted shut.";
    for (int minutes = 20 * 60; minutes <= 22 * 60; minutes += 10) {
        player.time = {minutes / 60, minutes % 60};
        timed_exits();
        // The change comes at 21:00 and the later steps leave it standing up to 22:00.
        EXPECT_EQ(closing.lock_msg.empty(), minutes < 21 * 60) << minutes;
    }
    EXPECT_EQ(odd.lock_msg, "");
    EXPECT_EQ(opening.lock_msg, "Not yet.");
    EXPECT_EQ(plain.lock_msg, "Rusted shut.");
    player.time = {8, 0};
    timed_exits();
    EXPECT_EQ(opening.lock_msg, "Locked.");
    // With no "open_time" nothing opens it again, so it is still closed the next morning.
    EXPECT_EQ(closing.lock_msg, "It is closed.");
}

TEST_F(WorldTime, hours_that_are_no_time_of_day_are_reported_once_and_change_nothing) {
    // One unusable time switches off both: the valid closing time of 22:00 would otherwise shut
    // the gate at 23:00.
    exit& gate = door({{"open_time", "dawn"}, {"close_time", {22, 0}}});
    LogCapture log;
    player.time = {23, 0};
    timed_exits();
    // The second pass meets the same bad value, and the log must still hold a single report.
    timed_exits();
    EXPECT_EQ(gate.lock_msg, "");
    EXPECT_EQ(log.text(),
              "[story] exit 'castle_gate': \"open_time\" \"dawn\" is no time of day [hour, minute]; its "
              "hours are not kept\n");
}

}  // namespace
