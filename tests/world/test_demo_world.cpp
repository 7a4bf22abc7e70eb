// The demo world the game ships: every map, chest, exit, obstacle and key item builds from its
// data without a report, and its doors lead where their records say.

#include <fstream>

#include "tests/support/demo_world.h"
#include "world_fixture.h"

using namespace world_test;

namespace {

using gravindor::exit;

// Loads the shipped world's JSON files through the same builders the game data uses and fails on a
// "[world]" report, a count that does not add up or a door that leads nowhere. Maps are loaded
// before the things placed on them, and each test starts by loading its own.
Json asset(const std::string& name) {
    return demo_world::file(name);
}

class DemoWorld : public World {};

TEST_F(DemoWorld, builds_every_map_and_placed_thing_without_a_report) {
    testing::internal::CaptureStderr();
    load_maps(asset("worlds.json"));
    for (const Json& r : asset("chests.json")) place<chest>(make_record(r));
    for (const Json& r : asset("exits.json")) place<exit>(make_record(r));
    for (const Json& r : asset("obstacles.json")) place<obstacle>(make_record(r));
    for (const Json& r : asset("treasures.json")) place<treasure>(make_record(r));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("[world]"), std::string::npos) << log;

    EXPECT_EQ(world_list.size(), asset("worlds.json").size());
    // The three lists together must account for everything placed, treasures included.
    EXPECT_EQ(chest_list.size() + all_exits.size() + obstacles_list.size(), item_list.size());
    for (exit* e : all_exits) {
        // An assertion, because dest is dereferenced on the next line.
        ASSERT_TRUE(e->dest) << e->id;
        EXPECT_NE(item::workout_map(*e->dest), nullptr) << e->id;
    }
}

TEST_F(DemoWorld, the_throne_room_doors_open_once_its_three_chests_are_empty) {
    load_maps(asset("worlds.json"));
    for (const Json& r : asset("exits.json")) place<exit>(make_record(r));
    for (exit* e : all_exits) {
        if (e->id != "th_exit") continue;
        stand(0, {5, 1}, "down");
        // These three ids are the condition for th_exit to let the hero through.
        player.open_chests = {"chest1", "chest2", "chest3"};
        e->press_enter();
        EXPECT_EQ(player.location->name(), "Brandkeep Castle");
        EXPECT_EQ(player.coords, (Tile{10, 13}));
        // Leaving here keeps a missing th_exit from passing unnoticed: the loop would then end at
        // FAIL.
        return;
    }
    FAIL() << "no th_exit in the demo world";
}

}  // namespace
