// Exits: travel both ways, the sounds of each kind, locks, the curse guard, story scenes, the
// return point on the overworld, and a destination that names no map.

#include "base/pyrules.h"
#include "world_fixture.h"

using namespace world_test;

namespace {

// The standard library's exit() is in the global namespace too.
using gravindor::exit;

// Sends the hero through exits with press_enter and checks where he arrives, what is said and
// played, and what a lock costs him. door builds an exit's record, add_scene adds story scenes
// that announce themselves, and scenes and mixer_story pick the lines and sounds of a journey out
// of what was recorded. Travel changes the shared player, bag and recordings, so tests stand the
// hero again or clear the records before the next journey they compare.
class Exits : public World {
  protected:
    void SetUp() override {
        World::SetUp();
        // The order of the two calls fixes the map numbers used throughout: the hall is 0 and the
        // vale 1.
        add_map("Hall");
        add_map("Vale",
                {{"overworld", 1}, {"zone_dicts", Json::array()}, {"bg_music", "sfx/music/vale.ogg"}});
        stand(0, {5, 1});
        // The story's scenes of the hall's door and of the vale, each saying itself when it plays.
        add_scene("Scene of the hall door.", {{"on", "exit"}, {"id", "hall_door"}});
        // Triggered by arriving on map 1, by whichever exit, so tests that travel to the vale hear
        // this line too.
        add_scene("Scene of the vale.", {{"on", "map"}, {"map", 1}});
    }
    // The exit stands on map `world` at tile `at`, and its traveller comes out on map `dest` at
    // `arrive`. Fields in `extra` are written last and replace the defaults, which describe an
    // unlocked door of no special kind.
    static Json door(std::string id, int world, Tile at, int dest, Tile arrive, Json extra = Json::object()) {
        Json r = {{"name", "the great doors"},
                  {"world", world},
                  {"coords", {at[0], at[1]}},
                  {"id", std::move(id)},
                  {"dest", dest},
                  {"dx", arrive[0]},
                  {"dy", arrive[1]},
                  {"msg", "You push open the doors."},
                  {"lock_msg", ""},
                  {"small_key", false},
                  {"type", Json::array()}};
        for (auto it = extra.begin(); it != extra.end(); ++it) r[it.key()] = it.value();
        return r;
    }
    // One text serves as the scene's id and as the line it speaks. With "once" false the scene can
    // play at each trigger, which lets a test make the same journey again.
    static void add_scene(const std::string& line, Json trigger) {
        tables::scenes_list.push_back(make_record({{"id", line},
                                                   {"once", false},
                                                   {"trigger", std::move(trigger)},
                                                   {"steps", {{{"type", "narrate"}, {"text", line}}}}}));
    }
    // The scenes' lines said, in order.
    std::vector<std::string> scenes() const {
        // Works only because every scene added in these tests starts its line with "Scene "; a
        // scene worded otherwise would be missed.
        std::vector<std::string> out;
        for (const std::string& l : spoken())
            if (l.starts_with("Scene ")) out.push_back(l);
        return out;
    }
    // The mixer's actions since the last clear, as "stop all" and the names played.
    static std::vector<std::string> mixer_story() {
        // Other actions, such as pauses, are passed over, so the tests see just the stops and
        // plays in the order they happened.
        std::vector<std::string> out;
        for (const mixer::Action& a : mixer::recorded()) {
            if (a.kind == mixer::Action::Kind::stop_all) out.push_back("stop all");
            if (a.kind == mixer::Action::Kind::play) out.push_back(a.sound);
        }
        return out;
    }
};

TEST_F(Exits, a_door_carries_the_hero_there_and_back_with_its_sound) {
    exit& out = make<exit>(door("hall_door", 0, {5, 0}, 1, {30, 55}));
    exit& back = make<exit>(door("vale_door", 1, {30, 56}, 0, {5, 1}, {{"type", "stairs up"}}));
    // Set so that the check below shows the journey itself closing the menu.
    player.in_menu = true;

    out.press_enter();
    // The location is a pointer into world_list, so the very same map object is expected and not
    // an equal one.
    EXPECT_EQ(player.location, &world_list[1]);
    EXPECT_EQ(player.map, 1);
    EXPECT_EQ(player.coords, (Tile{30, 55}));
    EXPECT_FALSE(player.in_menu);
    // The stop comes before the door's sound; the other way round it would cut that sound off.
    EXPECT_EQ(mixer_story(), (std::vector<std::string>{"stop all", "sfx/wood door open.ogg"}));
    // The exit's own scene plays before the scene of the map it leads to.
    EXPECT_EQ(scenes(), (std::vector<std::string>{"Scene of the hall door.", "Scene of the vale."}));
    EXPECT_FALSE(player.last_zone.has_value());  // arriving on an overworld takes up its zones afresh

    // Without this the list for the way back would still begin with the first journey's two
    // actions.
    mixer::clear_recorded();
    back.press_enter();
    EXPECT_EQ(player.location, &world_list[0]);
    EXPECT_EQ(player.map, 0);
    EXPECT_EQ(player.coords, (Tile{5, 1}));
    EXPECT_EQ(mixer_story(), (std::vector<std::string>{"stop all", "sfx/Exit stairs up.ogg"}));
}

TEST_F(Exits, arriving_through_a_door_says_the_map_it_comes_out_on_unless_its_own_words_name_it) {
    // A designer's way gives words of its own or none: the map's name is said first, as the season's
    // line and the scenes follow it; a way within one map names none.
    struct Case {
        const char* id;
        int from;
        int to;
        const char* msg;
        std::vector<std::string> heard;
    };
    // The vale is recognised in "into the vale" despite the small letter, so that line stands
    // alone. The fen road's words do not name it, and "Vale. " is put in front. With no words at
    // all the name is said by itself, and a way from map 0 to map 0 adds nothing.
    const Case cases[] = {
        {"into_the_vale", 0, 1, "You come out into the vale.", {"You come out into the vale."}},
        {"fen_road", 0, 1, "You take the fen road east.", {"Vale. You take the fen road east."}},
        {"no_words", 1, 0, "", {"Hall."}},
        {"round_the_hall", 0, 0, "", {}},
    };
    for (const Case& c : cases) {
        // The case before may have left the hero on another map, so each begins on the map its
        // exit stands on.
        stand(c.from, {5, 1});
        exit& door_there = make<exit>(door(c.id, c.from, {5, 0}, c.to, {3, 3}, {{"msg", c.msg}}));
        lines.clear();
        door_there.press_enter();
        EXPECT_EQ(player.map, c.to) << c.id;
        // Arriving in the vale also plays its scene, which is sifted out here so that only the
        // exit's words are compared.
        std::vector<std::string> heard;
        for (const std::string& l : lines)
            if (!l.starts_with("Scene ")) heard.push_back(l);
        EXPECT_EQ(heard, c.heard) << c.id;
    }
}

TEST_F(Exits, each_kind_has_its_ground_and_passing_sounds) {
    struct Case {
        Json type;
        std::string below, above, passing;
    };
    // A kind may change the sound of passing alone: stairs, holes, portals and gates keep the
    // door's two ground sounds. The cave uses one sound for all three, and the town has ground
    // sounds of its own but shares the gate's passing sound.
    const std::vector<Case> cases = {
        {Json::array(), "sfx/door below.ogg", "sfx/door above.ogg", "sfx/wood door open.ogg"},
        {"cave", "sfx/rock.ogg", "sfx/rock.ogg", "sfx/rock.ogg"},
        {"bush", "sfx/bush_below.ogg", "sfx/bush_above.ogg", "sfx/bush.ogg"},
        {"stairs down", "sfx/door below.ogg", "sfx/door above.ogg", "sfx/Exit stairs down.ogg"},
        {"gate", "sfx/door below.ogg", "sfx/door above.ogg", "sfx/castle door open.ogg"},
        {"town", "sfx/town below.ogg", "sfx/town above.ogg", "sfx/castle door open.ogg"},
        {"hole", "sfx/door below.ogg", "sfx/door above.ogg", "sfx/exit fall.ogg"},
        {"portal", "sfx/door below.ogg", "sfx/door above.ogg", "sfx/portal sound.ogg"},
    };
    for (const Case& c : cases) {
        exit& e = make<exit>(door("e", 0, {5, 0}, 1, {1, 1}, {{"type", c.type}}));
        EXPECT_EQ(e.ground1_sound.name(), c.below) << c.type.dump();
        EXPECT_EQ(e.ground2_sound.name(), c.above) << c.type.dump();
        EXPECT_EQ(e.exit_sound.name(), c.passing) << c.type.dump();
        // The same for every kind in the table.
        EXPECT_EQ(e.locked_sound.name(), "sfx/door locked.ogg");
    }
    // A tree takes the bush's sound above. The record's own sound_below replaces the one its kind
    // would give, and as it is empty there is no sound below at all.
    exit& bush = make<exit>(door("b", 0, {5, 0}, 1, {1, 1}, {{"type", "tree"}, {"sound_below", ""}}));
    EXPECT_EQ(bush.sound_time, (std::array<double, 2>{0.0, 0.75}));
    EXPECT_FALSE(bush.ground1_sound);
    EXPECT_EQ(bush.ground2_sound.name(), "sfx/bush_above.ogg");
}

TEST_F(Exits, a_key_lock_opens_with_a_key_and_stays_open_after_a_restore) {
    Json iron =
        door("iron", 0, {5, 0}, 1, {3, 3}, {{"lock_msg", "The iron door is locked."}, {"small_key", true}});
    exit& locked = make<exit>(iron);

    // The bag holds no key yet, so the lock's message is the only line and the hero stays in the
    // hall.
    locked.press_enter();
    EXPECT_EQ(player.location, &world_list[0]) << "no key: no way through";
    EXPECT_EQ(spoken(), std::vector<std::string>{"The iron door is locked."});

    bag.keys = 1;
    lines.clear();
    locked.press_enter();
    EXPECT_EQ(player.location, &world_list[1]);
    EXPECT_EQ(bag.keys, 0);
    EXPECT_TRUE(said("You use an enchanted key to unlock the great doors."));
    // The emptied message is the mark of an opened lock, and the record's small_key no longer
    // matters after it.
    EXPECT_TRUE(locked.lock_msg.empty());

    locked.do_save();
    // One entry per saved exit, beginning with the id that ties it to the exit when the world is
    // built again.
    ASSERT_EQ(player.restore_items, Json::array({Json::array({"iron", false, "", false})}));
    clear_world();
    add_map("Hall");
    add_map("Vale", {{"overworld", 1}, {"zone_dicts", Json::array()}});
    stand(0, {5, 1});
    // Built from the same record, in which the door is still locked; do_restore has to run before
    // the door is tried.
    exit& rebuilt = make<exit>(iron);
    rebuilt.do_restore();
    // The only key was spent earlier, so getting through proves that the saved state opened the
    // lock.
    rebuilt.press_enter();
    EXPECT_EQ(player.map, 1);
    EXPECT_EQ(bag.keys, 0);
}

TEST_F(Exits, a_story_lock_refuses_and_an_empty_lock_message_needs_no_key) {
    // A message without small_key is a lock that no key opens: five keys in the bag change nothing
    // and none is spent.
    exit& story = make<exit>(door("barred", 0, {5, 0}, 1, {3, 3}, {{"lock_msg", "It is barred."}}));
    bag.keys = 5;
    story.press_enter();
    EXPECT_EQ(player.map, 0);
    EXPECT_EQ(bag.keys, 5);

    // The opposite pair: small_key is set but there is no message, so the exit is open and the
    // count stays at 5.
    exit& open = make<exit>(door("open", 0, {5, 0}, 1, {3, 3}, {{"small_key", true}}));
    open.press_enter();
    EXPECT_EQ(player.map, 1);
    EXPECT_EQ(bag.keys, 5);
}

TEST_F(Exits, a_cursed_hero_is_turned_away_by_the_guard) {
    std::vector<int> holdups;
    // The hook takes the place of the real hold-up and notes its argument, so the test can tell
    // that it ran once, with 1.
    hooks::holdup = [&](int x) { holdups.push_back(x); };
    exit& gate = make<exit>(door("gate", 0, {5, 0}, 1, {3, 3}, {{"curse_lock", true}}));
    // The guard addresses the hero by name in the line checked below.
    player.name = "Brin";
    player.cursed = 1;

    gate.press_enter();
    EXPECT_EQ(player.map, 0);
    EXPECT_FALSE(player.moving);
    EXPECT_EQ(plays_of("sfx/spells/curse.ogg"), 1u);
    EXPECT_EQ(spoken(),
              std::vector<std::string>{narrator_case(
                  "A town guard: \"Begone with you Brin and take that wretched curse with you!\"")});
    EXPECT_EQ(holdups, std::vector<int>{1});
    std::vector<mixer::Action::Kind> music;
    for (const mixer::Action& a : mixer::recorded())
        if (a.kind == mixer::Action::Kind::music_pause || a.kind == mixer::Action::Kind::music_unpause)
            music.push_back(a.kind);
    // One pause and one resume, in this order, so the music is running again after the guard has
    // spoken.
    EXPECT_EQ(music, (std::vector{mixer::Action::Kind::music_pause, mixer::Action::Kind::music_unpause}));

    // Only the curse is lifted; the same exit then lets the hero through, so the refusal left no
    // mark on it.
    player.cursed = 0;
    gate.press_enter();
    EXPECT_EQ(player.map, 1);
}

TEST_F(Exits, the_first_task_keeps_the_throne_room_shut_until_its_chests_are_empty) {
    exit& first = make<exit>(door("th_exit", 0, {5, 0}, 1, {3, 3}));
    // Two of the three chests are not enough. The missing one is added last, giving chest1,
    // chest3, chest2, so their order plays no part.
    player.open_chests = {"chest1", "chest3"};
    first.press_enter();
    EXPECT_EQ(player.map, 0);
    player.open_chests.push_back("chest2");
    first.press_enter();
    EXPECT_EQ(player.map, 1);
}

TEST_F(Exits, a_scene_asking_to_skip_replaces_the_journey) {
    // The scene's "after" value of "skip" cancels the travel but not the scene. The vale's scene
    // is absent from the list below because the hero never arrives there.
    add_scene("Scene of the door that stays shut.", {{"on", "exit"}, {"id", "d"}, {"after", "skip"}});
    make<exit>(door("d", 0, {5, 0}, 1, {3, 3})).press_enter();
    EXPECT_EQ(player.map, 0);
    EXPECT_EQ(scenes(), std::vector<std::string>{"Scene of the door that stays shut."});
}

TEST_F(Exits, leaving_the_overworld_records_the_tile_to_return_to) {
    exit& mouth = make<exit>(door("mouth", 1, {6, 30}, 0, {3, 3}));
    stand(1, {7, 30}, "left");
    mouth.press_enter();
    // The tile kept is {7, 30}, one step back from the mouth at {6, 30} for a hero facing left. It
    // is neither the exit's own tile nor the arrival.
    EXPECT_EQ(player.last_exit, (MapPoint{1, {7, 30}}));

    exit& stair = make<exit>(door("stair", 0, {3, 4}, 1, {6, 31}));
    stand(0, {3, 3}, "upleft");
    stair.press_enter();
    EXPECT_EQ(player.last_exit, (MapPoint{1, {7, 30}})) << "a town or dungeon leaves it alone";
    // By now the hero has come out at {6, 31}, yet the tile is {3, 3}: one step straight down from
    // the stair at {3, 4}. Facing upleft counts as up, so x does not change.
    EXPECT_EQ(stair.workout_return_coords(), (MapPoint{1, {3, 3}}));
}

TEST_F(Exits, the_wrap_around_exit_sets_the_hero_on_the_far_edge) {
    struct Case {
        std::string facing;
        Tile arrival;
    };
    // The record's arrival of {9, 9} is ignored for this id. The hero lands in the middle of the
    // edge opposite to his facing: going left he comes in at x 60, going right at x 0. A diagonal
    // goes by its vertical half, so downleft arrives at y 60 just as down would.
    for (const Case& c :
         std::vector<Case>{{"up", {30, 0}}, {"downleft", {30, 60}}, {"left", {60, 30}}, {"right", {0, 30}}}) {
        // The last case left the hero on map 1, so he is put back in front of the exit with the
        // next facing.
        stand(0, {5, 1}, c.facing);
        make<exit>(door("cs111", 0, {5, 0}, 1, {9, 9})).press_enter();
        EXPECT_EQ(player.coords, c.arrival) << c.facing;
    }
}

TEST_F(Exits, nothing_happens_in_map_mode) {
    player.in_map = true;
    add_scene("Scene of the door.", {{"on", "exit"}, {"id", "d"}});
    make<exit>(door("d", 0, {5, 0}, 1, {3, 3})).press_enter();
    EXPECT_EQ(player.map, 0);
    // Map mode stops the exit before its scene, not just before the travel.
    EXPECT_TRUE(scenes().empty());
}

TEST_F(Exits, a_destination_that_names_no_map_is_reported_at_load_and_refused) {
    testing::internal::CaptureStderr();
    // Only maps 0 and 1 exist, so 9 names none. The exit is still built, with an empty dest and a
    // report that gives its id and name.
    exit& trapdoor = make<exit>(door("trap", 0, {5, 0}, 9, {3, 3},
                                     {{"name", "the trapdoor"}, {"lock_msg", "Bolted."}, {"small_key", true}}));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[world] exit \"trap\" (the trapdoor): \"dest\" is 9"), std::string::npos) << log;
    EXPECT_FALSE(trapdoor.dest);

    bag.keys = 1;
    // The second capture only keeps the refusal's log out of the test output; its text is not
    // checked.
    testing::internal::CaptureStderr();
    trapdoor.press_enter();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(player.map, 0);
    EXPECT_EQ(player.coords, (Tile{5, 1}));
    EXPECT_EQ(spoken(), std::vector<std::string>{narrator_case("the trapdoor leads nowhere.")});
    // The exit is locked and a key is at hand, so a kept key shows that the destination is checked
    // before the lock.
    EXPECT_EQ(bag.keys, 1) << "the lock is never tried";

    // A map renamed after the exit was built leaves its old name naming nothing as well.
    exit& door_ = make<exit>(door("d", 0, {5, 0}, 1, {3, 3}));
    // The list still has a map at index 1, so the refusal shows that the exit looks its
    // destination up by name and not by number.
    world_list[1].field("name") = "Renamed";
    testing::internal::CaptureStderr();
    door_.press_enter();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(player.map, 0);
}

TEST_F(Exits, a_record_naming_no_map_it_stands_on_cannot_be_built) {
    EXPECT_THROW(make<exit>(door("d", 7, {5, 0}, 1, {3, 3})), WorldDataError);
    // The second way to fail: the map exists but a required field is gone.
    Json no_dx = door("d", 0, {5, 0}, 1, {3, 3});
    no_dx.erase("dx");
    EXPECT_THROW(make<exit>(no_dx), WorldDataError);
    // A build that throws must not leave a half-made exit in the lists the game walks through.
    EXPECT_TRUE(all_exits.empty());
    EXPECT_TRUE(item_list.empty());
}

// A world file's exit whose arrival is off the map it leads to (hand-edited, or written by an older
// builder) would leave the hero where no key moves him: the loading names it and leaves it out.
class WorldFileExits : public World {};

TEST_F(WorldFileExits, an_arrival_off_its_destination_map_is_named_in_the_log_and_the_exit_left_out) {
    Json exits = demo_world::file("exits.json");
    // The great doors of the throne room, into Brandkeep Castle, which runs x 0 to 20, y 0 to 14.
    const Json doors = exits.at(0);
    // The ranges in the cases belong to this destination, so the test stops if the first exit
    // leads elsewhere.
    ASSERT_EQ(doors.at("dest"), 1);
    struct Case {
        const char* id;
        int dx, dy;
        const char* named;  // what the log says of it; none for an arrival that stands
    };
    // The bounds include both ends: {20, 14} stands and x 21 does not. When both values are off,
    // one log line names them both. The search below is for part of a line, so most cases can
    // leave out the closing note on the map's size.
    const Case cases[] = {
        {"far_east", 2147483647, 5,
         "\"dx\" is 2147483647, expected 0 to 20 (the map runs x 0 to 20, y 0 to 14)"},
        {"below", 10, -1, "\"dy\" is -1, expected 0 to 14"},
        {"past_the_edge", 21, 13, "\"dx\" is 21, expected 0 to 20"},
        {"both", -5, 99999, "\"dx\" is -5, expected 0 to 20, \"dy\" is 99999, expected 0 to 14"},
        {"last_tile", 20, 14, nullptr},
    };
    // Taken before the cases are added, so case i sits at index first + i, the number its log line
    // must show.
    const std::size_t first = exits.size();
    for (const Case& c : cases) {
        Json e = doors;
        e["id"] = c.id;
        e["dx"] = c.dx;
        e["dy"] = c.dy;
        exits.push_back(e);
    }
    testing::internal::CaptureStderr();
    // Only exits.json is swapped for the longer list; the other files come as they are.
    load_demo_world(
        [&](const std::string& name) { return name == "exits.json" ? exits : demo_world::file(name); });
    const std::string log = testing::internal::GetCapturedStderr();

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.id);
        const bool placed =
            std::any_of(all_exits.begin(), all_exits.end(), [&](const exit* e) { return e->id == c.id; });
        EXPECT_EQ(placed, c.named == nullptr);
        if (!c.named) continue;
        const std::string line = "[sensing] exits.json /" + std::to_string(first + i) + ": exit \"" + c.id +
                                 "\" (" + doors.at("name").get<std::string>() +
                                 ") arrives off Brandkeep Castle: " + c.named;
        EXPECT_NE(log.find(line), std::string::npos) << line << "\nin:\n" << log;
    }
    // The world's own exits all stand.
    EXPECT_EQ(all_exits.size(), first + 1);
}

}  // namespace
