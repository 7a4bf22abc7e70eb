// The Thornwood walked: the King's road runs through open ground between the wood's two edges, and
// the line of the trees closing in overhead is said where the trees stand, not where the road
// enters the Thornwood's rows.
#include "tests/journeys/journey_fixture.h"

namespace journeys {
namespace {

constexpr const char* kTreesClose = "The trees close in overhead and the road grows dim.";

TEST_F(Journey, the_trees_close_in_by_the_thornwoods_edge_and_not_on_the_open_kings_road) {
    new_game("aria");
    step("on the King's road", [this] {
        if (!said_since("Throne room", npos)) return false;
        // The walk is about what is said, not a fight.
        player.repelling = 1000000;
        return true;
    }).press(SDLK_UNKNOWN);
    // South along the road, over the Thornwood's first rows.
    place("down the road into the Thornwood", 3, 30, 42, "down");
    keys->after(0.5).down(SDLK_UP);
    step("in the Thornwood's rows", [] { return player.coords[1] <= 37; }).up(SDLK_UP);
    // West to the edge of the wood by the cave mouth.
    place("west to the trees", 3, 11, 30, "left", [] { return true; });
    keys->after(0.5).down(SDLK_UP);
    step("by the trees", [] { return player.coords[0] <= 7; }).up(SDLK_UP);
    keys->after(2.0).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(60), 0);
    const auto [road_from, road_to] = range_of("down the road into the Thornwood");
    const auto [west_from, west_to] = range_of("west to the trees");
    ASSERT_NE(road_from, npos);
    ASSERT_NE(west_from, npos) << "the walk west never began";
    for (std::size_t i = road_from; i < west_from; ++i)
        EXPECT_NE(lines[i].rfind(kTreesClose, 0), 0u) << "said on the open road: " << lines[i];
    bool heard = false;
    for (std::size_t i = west_from; i < lines.size(); ++i) heard = heard || lines[i].rfind(kTreesClose, 0) == 0;
    EXPECT_TRUE(heard) << "by the wood's edge the trees were not told:\n" << text_of(west_from, lines.size());
}

}  // namespace
}  // namespace journeys
