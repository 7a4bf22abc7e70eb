// The seasons walked: at Christmas the decorations stand off the straight way a player walks from
// where they come into a place to where they leave it, so a held arrow goes through as in July.
#include "holiday/holiday.h"
#include "tests/journeys/journey_fixture.h"

namespace journeys {
namespace {

class Seasons : public Journey {
  protected:
    void TearDown() override {
        Journey::TearDown();
        game_clock::set_local_date(std::nullopt);
    }
    // The 3D view hands the game to the seasons at start-up and asks them for the date on its first
    // frame; a flat journey does both in a step of its own once the throne room is reached.
    void start_the_season() {
        step("the season starts", [this] {
            if (!said_since("Throne room", npos)) return false;
            holiday::install(game_context());
            holiday::poll();
            return true;
        }).press(SDLK_UNKNOWN);
    }
};

TEST_F(Seasons, holding_down_from_the_castle_stair_walks_the_hall_to_the_gate_at_christmas) {
    game_clock::set_local_date(game_clock::LocalDate{2026, 12, 25});
    new_game("aria");
    start_the_season();
    // Facing the stair, the down arrow walks the hero backwards, south through the hall.
    place("holding down from the stair", 1, 10, 13, "up");
    keys->after(0.5).hold(SDLK_DOWN, 14.0);
    step("before the gate",
         [] {
             return player.coords == gravindor::Tile{10, 1};
         })
        .after(0.5)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(60), 0);
    expect_said("holding down from the stair", "Entering the gatehouse");
    EXPECT_EQ(player.location->name(), "Brandkeep Castle");
    EXPECT_EQ(player.coords, (gravindor::Tile{10, 1}));
}

}  // namespace
}  // namespace journeys
