// The Vale's places, by ear, in the demo world: a place the lines send the hero to is announced
// by the steps that walk into it and said again by R, and the map's cursor names what stands on a
// cell as a step there would meet it.
#include "tests/journeys/journey_fixture.h"

namespace journeys {
namespace {

using ValePlaces = Journey;

TEST_F(ValePlaces, walking_into_the_thornwood_crossroads_says_it_and_r_says_it_there) {
    new_game("aria");
    // On the King's road, a pace south of the crossroads Oswin's letter names.
    place("south of the crossroads", 3, 30, 28, "up", [this] { return said_since("Throne room", npos); });
    keys->after(1.0).hold(SDLK_UP, 0.15);
    step("at the crossroads",
         [] {
             return player.coords == std::array<int, 2>{30, 29};
         })
        .after(2.5)
        .press(SDLK_r);
    step_after("asking where", "Location: The Vale of Gravindor").after(1.0).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(60), 0);

    expect_said("south of the crossroads", "Entering the Thornwood crossroads");
    expect_said("at the crossroads", "The Thornwood crossroads");
}

TEST_F(ValePlaces, the_map_cursor_names_what_stands_on_a_cell) {
    struct Case {
        const char* what;
        int map;
        int x, y;  // where the hero stands, and the cursor starts
        SDL_Keycode key;
        const char* cell;
        const char* thing;
    };
    const Case cases[] = {
        {"the town signpost", 2, 19, 1, SDLK_LEFT, "Coordinates: 18, 1.", "the town signpost"},
        // The ford is a tile of the river the hero can wade: the map says the ford, not the river.
        {"the Ember ford", 3, 12, 45, SDLK_DOWN, "Coordinates: 12, 44.", "the Ember ford"},
    };
    new_game("aria");
    for (const Case& c : cases) {
        place(std::string("beside ") + c.what, c.map, c.x, c.y, "up",
              [this] { return said_since("Throne room", npos); });
        keys->after(1.0).press(SDLK_m);
        step_after(std::string("the cursor onto ") + c.what,
                   "You are here at coordinates: " + std::to_string(c.x) + ", " + std::to_string(c.y) + ".")
            .after(0.5)
            .press(c.key);
        keys->after(1.0).press(SDLK_m);
        step_after(std::string("the map closed by ") + c.what, "You close the map.")
            .after(0.5)
            .press(SDLK_UNKNOWN);
    }
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(60), 0);
    for (const Case& c : cases) {
        const std::string step = std::string("the cursor onto ") + c.what;
        expect_said(step, c.cell);
        expect_said(step, c.thing);
    }
}

}  // namespace
}  // namespace journeys
