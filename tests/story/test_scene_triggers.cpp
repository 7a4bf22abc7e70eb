// Scene triggers: matching by map, zone, tile or area, exit and NPC; scenes that play once or every
// time; the answer that skips the caller's usual action; nothing fires inside a cutscene.

#include "combat/combat.h"
#include "story_fixture.h"

using namespace story_test;

namespace {

using gravindor::exit;

// Each scene built here narrates its own id, so plays() can tell from the spoken lines alone which
// scene ran and how often. The two maps, index 0 and 1, let a trigger name a map the hero is not
// on and let an exit lead somewhere.
class SceneTriggers : public Story {
  protected:
    void SetUp() override {
        Story::SetUp();
        add_map("Hall");
        add_map("Vale", {{"overworld", 1}, {"zone_dicts", Json::array()}});
        stand(0, {5, 5});
    }
    // The keys in extra are laid over the finished scene, so {"once", false} makes it repeat;
    // without that key a scene plays a single time. The answer to skip or continue is not set here
    // but belongs inside the trigger, under "after".
    static Json scene(const std::string& id, Json trigger, Json extra = Json::object()) {
        Json s = {{"id", id},
                  {"trigger", std::move(trigger)},
                  {"steps", {{{"type", "narrate"}, {"text", "Scene " + id + "."}}}}};
        for (auto it = extra.begin(); it != extra.end(); ++it) s[it.key()] = it.value();
        return s;
    }
    std::size_t plays(const std::string& id) const { return times_said("Scene " + id + "."); }
};

TEST_F(SceneTriggers, each_kind_of_event_matches_by_its_own_details) {
    // The trigger comes from the scene, kind and where from the event. Both sides are plain data,
    // so the matching can be tested without a map or a played scene.
    struct Case {
        Json trigger;
        std::string kind;
        Json where;
        bool matches;
    };
    // A zone trigger must name its map too, and an npc trigger without an id matches nobody. Two
    // coords are one tile, x then y, so {3, 4} is not {4, 3}. Four are an area given as first and
    // last x, then first and last y, with both ends included: {2, 5, 1, 1} holds {2, 1} and {5, 1}
    // but not {6, 1} or {3, 2}.
    const std::vector<Case> cases = {
        {{{"on", "map"}, {"map", 1}}, "map", {{"map", 1}}, true},
        {{{"on", "map"}, {"map", 1}}, "map", {{"map", 0}}, false},
        {{{"on", "zone"}, {"map", 1}, {"zone", "Thornwood"}},
         "zone",
         {{"map", 1}, {"zone", "Thornwood"}},
         true},
        {{{"on", "zone"}, {"map", 1}, {"zone", "Thornwood"}},
         "zone",
         {{"map", 1}, {"zone", "Ashen hills"}},
         false},
        {{{"on", "zone"}, {"zone", "Thornwood"}}, "zone", {{"map", 1}, {"zone", "Thornwood"}}, false},
        {{{"on", "step"}, {"map", 0}, {"coords", {3, 4}}}, "step", {{"map", 0}, {"coords", {3, 4}}}, true},
        {{{"on", "step"}, {"map", 0}, {"coords", {3, 4}}}, "step", {{"map", 0}, {"coords", {4, 3}}}, false},
        {{{"on", "step"}, {"map", 0}, {"coords", {3, 4}}}, "step", {{"map", 1}, {"coords", {3, 4}}}, false},
        {{{"on", "step"}, {"map", 0}, {"coords", {2, 5, 1, 1}}},
         "step",
         {{"map", 0}, {"coords", {2, 1}}},
         true},
        {{{"on", "step"}, {"map", 0}, {"coords", {2, 5, 1, 1}}},
         "step",
         {{"map", 0}, {"coords", {5, 1}}},
         true},
        {{{"on", "step"}, {"map", 0}, {"coords", {2, 5, 1, 1}}},
         "step",
         {{"map", 0}, {"coords", {6, 1}}},
         false},
        {{{"on", "step"}, {"map", 0}, {"coords", {2, 5, 1, 1}}},
         "step",
         {{"map", 0}, {"coords", {3, 2}}},
         false},
        {{{"on", "exit"}, {"id", "crypt_door"}}, "exit", {{"id", "crypt_door"}}, true},
        {{{"on", "npc"}, {"id", "finn"}}, "npc", {{"id", "wren"}}, false},
        {{{"on", "npc"}}, "npc", {{"id", "finn"}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trigger_matches(c.trigger, c.kind, c.where), c.matches)
            << c.trigger.dump() << " " << c.where.dump();
}

TEST_F(SceneTriggers, every_matching_scene_plays_in_list_order_and_any_skip_skips) {
    // This scene says "continue" and plays first, which must not cancel the "skip" of a later one.
    add_scene(scene("letter", {{"on", "npc"}, {"id", "arbourne"}, {"after", "continue"}}, {{"once", false}}));
    // Its trigger names another person, so it neither plays nor lends its "skip" to the answer.
    add_scene(scene("elsewhere", {{"on", "npc"}, {"id", "finn"}, {"after", "skip"}}));
    add_scene(scene("tune", {{"on", "npc"}, {"id", "arbourne"}, {"after", "skip"}}, {{"once", false}}));
    add_scene(scene("quiet", {{"on", "map"}, {"map", 0}}));
    EXPECT_TRUE(fire_scenes("npc", {{"id", "arbourne"}}));
    EXPECT_EQ(spoken(), (std::vector<std::string>{"Scene letter.", "Scene tune."}));
    // This scene has no "after" key. It plays, but the caller carries on with its usual action.
    EXPECT_FALSE(fire_scenes("map", {{"map", 0}}));
}

TEST_F(SceneTriggers, a_once_scene_plays_once_in_a_game_and_an_every_time_scene_is_recorded_once) {
    // The first scene leaves out "once" and the second sets it to false, which is the whole
    // difference between them.
    add_scene(scene("welcome", {{"on", "map"}, {"map", 0}}));
    add_scene(scene("homecoming", {{"on", "map"}, {"map", 0}}, {{"once", false}}));
    fire_scenes("map", {{"map", 0}});
    fire_scenes("map", {{"map", 0}});

    // The seen list goes out with a save and comes back with it.
    const std::vector<std::string> saved = player.seen_scenes;
    // The reset empties the player's seen list but leaves the added scenes and the record of
    // spoken lines, which is why the counts below add up over all three firings. Without the list
    // put back, "welcome" would play again.
    reset_game_state();
    player.seen_scenes = saved;
    fire_scenes("map", {{"map", 0}});
    EXPECT_EQ(plays("welcome"), 1u);
    EXPECT_EQ(plays("homecoming"), 3u);
    // Although it played three times, "homecoming" stands in the list once.
    EXPECT_EQ(player.seen_scenes, (std::vector<std::string>{"welcome", "homecoming"}));
}

TEST_F(SceneTriggers, a_scene_is_seen_before_it_plays_so_a_lost_battle_still_counts) {
    add_scene({{"id", "ambush"},
               {"trigger", {{"on", "exit"}, {"id", "crypt_entrance"}}},
               {"steps", {{{"type", "battle"}, {"monsters", {"skeleton0"}}}}}});
    // This scene waits on the same exit, to show that a lost fight also stops the scenes that were
    // still to come.
    add_scene(scene("after_ambush", {{"on", "exit"}, {"id", "crypt_entrance"}}));
    fight_by_key();
    lose_the_next_fight("skeleton0", "Skeleton");
    // Whether the scene was already seen while its fight was on.
    bool seen_in_battle = false;
    // The wrapper runs at every read of events, so it can look at the state in the middle of the
    // fight, when the test itself has no control. It must hand on to the previous reader, or the
    // keys that drive the fight would not arrive. Comparing with the exact list also shows that
    // the second scene is not yet marked.
    events::add_read_wrapper([&](const events::Read& read, const events::Reader& previous) {
        if (!player.enemies.empty() && player.seen_scenes == std::vector<std::string>{"ambush"}) seen_in_battle = true;
        return previous(read);
    });
    // Losing ends the game by an exception that passes right through fire_scenes(). The frame must
    // be closed on the way out, as checked below.
    EXPECT_THROW(fire_scenes("exit", {{"id", "crypt_entrance"}}), window::ProgramExit);
    EXPECT_TRUE(said("Skeleton draws near!"));
    EXPECT_TRUE(seen_in_battle);
    EXPECT_FALSE(player.in_cutscene);
    EXPECT_EQ(plays("after_ambush"), 0u);
}

TEST_F(SceneTriggers, nothing_fires_while_a_cutscene_frame_is_open) {
    add_scene(scene("inner", {{"on", "npc"}, {"id", "finn"}, {"after", "skip"}}));
    cutscene_begin();
    // The scene would match and says "skip", yet the answer is false, so the caller goes on as
    // usual. It is not marked as seen either and stays free to play later.
    EXPECT_FALSE(fire_scenes("npc", {{"id", "finn"}}));
    cutscene_end();
    EXPECT_EQ(plays("inner"), 0u);
    EXPECT_TRUE(player.seen_scenes.empty());
}

TEST_F(SceneTriggers, an_exit_whose_scene_says_skip_does_not_carry_the_hero) {
    add_scene(scene("sealed", {{"on", "exit"}, {"id", "hall_door"}, {"after", "skip"}}));
    // The using-declaration above makes plain exit mean the game's class here, hiding the C
    // library function of the same name. The door leads from map 0 to tile (3, 3) of map 1.
    exit& door = make<exit>({{"name", "the great doors"},
                             {"world", 0},
                             {"coords", {5, 6}},
                             {"id", "hall_door"},
                             {"dest", 1},
                             {"dx", 3},
                             {"dy", 3},
                             {"msg", ""},
                             {"lock_msg", ""},
                             {"small_key", false},
                             {"type", Json::array()}});
    // The sealing scene plays and says "skip", so this press leaves the hero on the first map.
    door.press_enter();
    EXPECT_EQ(player.location, &world_list[0]);
    EXPECT_EQ(plays("sealed"), 1u);

    // Once seen, the door lets the hero through, and arriving offers the new map's scenes.
    add_scene(scene("vale", {{"on", "map"}, {"map", 1}}));
    // The scene is now in the seen list and no longer matches, so nothing holds the hero back. The
    // arrival then fires the event for map 1.
    door.press_enter();
    EXPECT_EQ(player.location, &world_list[1]);
    EXPECT_EQ(plays("vale"), 1u);
}

TEST_F(SceneTriggers, broken_triggers_are_reported_and_never_play) {
    // A step trigger without coords has no tile to compare with, and the next scene has no id
    // under which it could be recorded as seen.
    add_scene(scene("no_coords", {{"on", "step"}, {"map", 0}}));
    add_scene({{"trigger", {{"on", "map"}, {"map", 0}}},
               {"steps", {{{"type", "narrate"}, {"text", "Nameless."}}}}});
    LogCapture log;
    fire_scenes("step", {{"map", 0}, {"coords", {5, 5}}});
    // The same faulty trigger is met a second time, on another tile, to show that it is not
    // reported again.
    fire_scenes("step", {{"map", 0}, {"coords", {5, 6}}});
    fire_scenes("map", {{"map", 0}});
    const std::string text = log.text();
    EXPECT_TRUE(spoken().empty());
    // Three firings leave two log lines: one for the step trigger, although it was met twice, and
    // one for the scene without an id.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    EXPECT_NE(text.find("[story] scene trigger {\"on\":\"step\",\"map\":0}: \"coords\" is neither"),
              std::string::npos);
    EXPECT_NE(text.find("[story] a scene without an id matched a map trigger"), std::string::npos);
}

}  // namespace
