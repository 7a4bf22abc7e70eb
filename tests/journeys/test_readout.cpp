// The X readout in the demo world: the people near the hero and the ways in and out, a tent's
// doorway among them and whoever waits inside it.
#include "tests/journeys/journey_fixture.h"

namespace journeys {
namespace {

TEST_F(Journey, x_outside_the_mustering_tent_names_captain_rowan_inside_and_the_tents_doorway) {
    new_game("aria");
    // On the street two tiles west of the tent's doorway; Rowan stands inside, behind the tent's
    // wall but for the doorway.
    place("outside the mustering tent", 2, 24, 23, "right", [this] { return said_since("Throne room", npos); });
    keys->after(1.0).press(SDLK_x);
    step_after("the readout", "Location: Emberwick.").after(3.0).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(60), 0);
    const auto said_starting = [this](const std::string& start) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    };
    // Straight ahead, through the doorway: three Ups come before Rowan, two onto the doorway.
    const char* heard[] = {"Captain Rowan is 3 paces straight ahead.", "The doorway of the mustering tent is 2 paces"};
    for (const char* start : heard) EXPECT_TRUE(said_starting(start)) << start << "; it said:\n" << text_of(0, lines.size());
}

}  // namespace
}  // namespace journeys
