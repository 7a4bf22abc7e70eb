// Fights on the King's road: the wolf pack that a new hero cannot yet beat, and the game over's way
// back to the last save.
#include "story/flags.h"
#include "tests/journeys/journey_fixture.h"

namespace journeys {
namespace {

TEST_F(Journey, a_new_hero_falls_to_the_wolf_pack_and_the_game_over_restores_the_last_save) {
    new_game("aria");
    // A hero who has met the road's first fight already, so the pack is the fight on the road.
    place("walking into the wolf pack", 3, 30, 55, "down", [this] {
        if (!said_since("Throne room", npos)) return false;
        set_flag("road_slime_met");
        return true;
    });
    keys->after(0.5).hold(SDLK_UP, 12.0);
    press_after("attacking", "Attack (1 of 5)");
    press_after("choosing a target", "a hungry Grey Wolf (1 of 3)");
    press_after("the game over", "Press any key to continue.", SDLK_SPACE);
    press_after("loading the save", "Load a saved game (1 of 3)");
    step_after("back in the throne room", "Throne room").after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    expect_said("walking into the wolf pack",
                "Yellow eyes glint between the trees on both sides of the road. The pack has found you!");
    expect_said("walking into the wolf pack",
                "A hungry Grey Wolf, a lean Grey Wolf and a snarling Grey Wolf draw near!");
    expect_said("choosing a target", "Game Over!");
    expect_said("loading the save",
                "Restoring Aria's adventure. Location: Throne room. Time: morning 6:00 A.M.");
    expect_sound("walking into the wolf pack", "sfx/music/");
    EXPECT_EQ(player.map, 0);
    EXPECT_EQ(player.coords, (std::array<int, 2>{5, 9}));
    EXPECT_EQ(player.hp[0], player.hp[1]) << "the restored hero is whole again";
}

}  // namespace
}  // namespace journeys
