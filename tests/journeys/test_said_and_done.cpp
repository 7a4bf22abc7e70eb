// What the game says against what it does, in the demo world: a hint that sends the hero to a part
// of a map is heard again as the hero walks into it, a turn names only what is in the faced
// direction, and a diagonal step a corner refuses says it was the corner.
#include <algorithm>

#include "tests/journeys/journey_fixture.h"

namespace journeys {
namespace {

class SaidAndDone : public Journey {
  protected:
    long times_said_in(const std::string& step, const std::string& line) const {
        const auto [from, to] = range_of(step);
        long n = 0;
        for (std::size_t i = from; i < to && i < lines.size(); ++i)
            n += lines[i] == line || lines[i] == narrator_case(line);
        return n;
    }
};

TEST_F(SaidAndDone, the_corner_arbourne_sends_the_hero_to_is_announced_on_the_way_and_r_says_it) {
    new_game("aria");
    // Before Arbourne's fire, grown enough for his second word.
    place("before Arbourne", 5, 5, 3, "up", [this] {
        if (!said_since("Throne room", npos)) return false;
        player.level = 3;
        return true;
    });
    keys->after(0.5).press(SDLK_RETURN);
    // Just past the rockfall, looking west along the wall he speaks of.
    place("past the rockfall", 5, 12, 8, "left", [this] {
        return said_since("Press any key to continue.", marks.size() - 1) ||
               said_since("And search the cold western corner of the far cavern: once past the rockfall, "
                          "follow the wall west to its end. Something red sleeps there, and fire clears many "
                          "paths.",
                          marks.size() - 1);
    });
    keys->after(0.5).hold(SDLK_UP, 9.0);
    step("in the corner", [] { return player.coords == std::array<int, 2>{1, 8}; }).after(2.5).press(SDLK_r);
    step_after("searching", "Location: Glimmerdeep Cave").after(1.0).press(SDLK_SPACE);
    keys->after(4.0).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(90), 0);

    expect_said("before Arbourne",
                "And search the cold western corner of the far cavern: once past the rockfall, follow the wall "
                "west to its end. Something red sleeps there, and fire clears many paths.");
    expect_said("past the rockfall", "Entering the far cavern");
    expect_said("past the rockfall", "Entering the cold western corner");
    expect_said("in the corner", "The cold western corner");
}

}  // namespace
}  // namespace journeys
