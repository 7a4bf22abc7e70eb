// The X readout in the demo world: the people near the hero and the ways in and out, a tent's
// doorway among them and whoever waits inside it; and the keys pressed while a readout is still
// being read by a screen reader, which end it and are then acted on.
#include "base/game_clock.h"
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

// Where the hero stood and faced once a key was answered.
struct Stood {
    Tile at;
    std::string facing;
    bool operator==(const Stood&) const = default;
};

// The player hears the readouts through a screen reader at its usual pace: the game hands it
// every line at once, and a key pressed while it still reads them ends them and is acted on.
TEST_F(Journey, a_key_pressed_while_a_readout_is_read_is_acted_on_and_one_after_xs_list_only_goes_on) {
    // The throne room's south end, the queen 7 paces straight ahead.
    struct Case {
        const char* what;
        bool x_first;  // X's list, else the look-around after standing still
        // When the key goes in, once the readout's lines are with the reader.
        std::function<bool()> when;
        SDL_Keycode key;
        Stood then;
    };
    // "Press any key to continue." takes the reader this long.
    const double closing = 26 / window::kReaderCharactersPerSecond;
    const auto in_last_line = [closing] {
        return window::reader_reads_until() - closing - game_clock::now() < 1.0;
    };
    const Case cases[] = {
        {"Up during the look-around", false, [] { return true; }, SDLK_UP, {{5, 4}, "up"}},
        {"Left during the last line of X's list", true, in_last_line, SDLK_LEFT, {{5, 3}, "upleft"}},
        {"Up during the last line of X's list", true, in_last_line, SDLK_UP, {{5, 4}, "up"}},
        {"Up once X's list has been heard to its end", true, [] { return window::speech_said(); }, SDLK_UP,
         {{5, 3}, "up"}},
    };
    new_game("aria");
    step("a reader's pace", [this] {
        if (!said_since("Throne room", npos)) return false;
        window::reader_pace = window::kReaderCharactersPerSecond;
        return true;
    }).press(SDLK_UNKNOWN);
    std::vector<Stood> stood;
    for (const Case& c : cases) {
        place(c.what, 0, 5, 3, "up", [] { return window::speech_said() && window::menu_mode_depth == 0; });
        if (c.x_first) {
            keys->after(1.0).press(SDLK_x);
            step(std::string("the key for ") + c.what, [this, &c] {
                return heard_since_last("Press any key to continue.") && c.when();
            }).press(c.key);
        } else {
            step(std::string("the key for ") + c.what, [this] { return heard_since_last("You are facing north."); })
                .after(0.5)
                .press(c.key);
        }
        step(std::string("after ") + c.what, [&stood] {
            if (player.moving) return false;
            stood.push_back({player.coords, player.facing});
            return true;
        }).after(2.0).press(SDLK_UNKNOWN);
        // Whatever still waits for a key (the end of X's list) is given one that does nothing else.
        keys->when([] { return window::speech_said(); }).after(0.5).press(SDLK_SPACE);
    }
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(120), 0);
    ASSERT_EQ(stood.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(stood[i], cases[i].then)
            << cases[i].what << ": the hero stood on " << stood[i].at[0] << ", " << stood[i].at[1] << " facing "
            << stood[i].facing << "; it said:\n"
            << text_of(range_of(cases[i].what).first, range_of(std::string("after ") + cases[i].what).second);
}

}  // namespace
}  // namespace journeys
