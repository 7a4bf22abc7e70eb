// The 3D view's own words in a game played by keys: what it owes is dropped once a menu or a
// readout takes the player's ear, rather than said over it or out of place after it.
#include "tests/journeys/journey_fixture.h"

namespace journeys {
namespace {

// "You look up.", "You look down the wall.", and the like.
bool is_tilt_report(const std::string& line) {
    return line.rfind("You look ", 0) == 0;
}

TEST_F(Journey, a_tilt_not_yet_reported_when_the_pause_menu_or_the_readout_begins_is_never_said) {
    // Whether a line beginning so was said since the step before this one began.
    auto heard = [this](const std::string& head) {
        return [this, head] {
            for (std::size_t i = marks.empty() ? 0 : marks.back().line; i < lines.size(); ++i)
                if (lines[i].rfind(head, 0) == 0) return true;
            return false;
        };
    };
    new_game("aria");
    // Left alone, a tilt is told once the view rests.
    step("a tilt up", [this] { return said_since("Throne room", npos); }).after(1.5).press(SDLK_PAGEUP);
    // A tap tilts by 20 degrees: back to level, up again and the pause menu called before the view
    // has rested.
    step("a tilt, then pause", heard("You look ")).after(0.5).press(SDLK_PAGEDOWN);
    keys->after(0.5).press(SDLK_PAGEUP).after(0.1).press(SDLK_ESCAPE);
    step("the pause menu", heard("Pause Menu")).after(1.5).press(SDLK_ESCAPE);
    // Back on the map, still tilted, nothing is owed any more. Level, down, and X at once.
    keys->after(1.5).press(SDLK_PAGEDOWN).after(0.5).press(SDLK_PAGEDOWN).after(0.1).press(SDLK_x);
    step("the readout", heard("Location:")).after(8.0).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(120), 0);
    std::vector<std::string> reports;
    for (const std::string& line : lines)
        if (is_tilt_report(line)) reports.push_back(line);
    ASSERT_EQ(reports.size(), 1u) << "only the tilt left alone is told; heard: " << testing::PrintToString(reports);
    EXPECT_EQ(reports[0].rfind("You look up", 0), 0u);
}

}  // namespace
}  // namespace journeys
