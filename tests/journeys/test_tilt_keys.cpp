// Page Up and Page Down tilt the 3D view only while the walk has the keys. Pressed in a menu or the
// map view, held there a moment or still held as it closes, they leave the view as it was and
// nothing says a look up or down once it has closed; on foot a tap still tilts the view and says
// what is there. Played with the 3D view up (test_window3d); the flat window has no view to tilt.
#include <cmath>
#include <memory>

#include "tests/journeys/journey_fixture.h"
#include "view3d/renderer.h"

namespace journeys {
namespace {

double pitch() {
    return view3d::engine && view3d::engine->renderer ? view3d::engine->renderer->pitch : 0.0;
}

// A tilt key pressed where something else has the keys: what opens it and what it says once open,
// the key and how it is pressed, and what closes it.
struct TakenTilt {
    const char* name;
    SDL_Keycode open;
    const char* opened;  // the start of a line said once it is open
    SDL_Keycode tilt;
    bool held_past_close;  // still down as the closing key goes in, let go a moment later
    SDL_Keycode close;
};

const TakenTilt kTaken[] = {
    {"Page Up held in the beacon menu", SDLK_b, "Choose where the beacon should lead you.", SDLK_PAGEUP,
     false, SDLK_ESCAPE},
    {"Page Down held in the beacon menu", SDLK_b, "Choose where the beacon should lead you.", SDLK_PAGEDOWN,
     false, SDLK_ESCAPE},
    {"Page Up held as the beacon menu closes", SDLK_b, "Choose where the beacon should lead you.",
     SDLK_PAGEUP, true, SDLK_ESCAPE},
    {"Page Up held in the map view", SDLK_m, "You consult the map of", SDLK_PAGEUP, false, SDLK_m},
};

class TiltKeys : public Journey {
  protected:
    // Whether a line said since the step before began starts with `start`.
    bool begun_since_last(const std::string& start) const {
        for (std::size_t i = marks.empty() ? 0 : marks.back().line; i < lines.size(); ++i)
            if (lines[i].rfind(start, 0) == 0) return true;
        return false;
    }
    // The lines of the steps from the one called `from` on that tell a look up or down.
    std::string looks_told_from(const std::string& from, const std::string& to) const {
        const std::size_t begin = range_of(from).first, end = range_of(to).second;
        std::string out;
        for (std::size_t i = begin; begin != npos && i < end && i < lines.size(); ++i)
            if (lines[i].rfind("You look", 0) == 0) out += "  " + lines[i] + "\n";
        return out;
    }
    // Home held until the view looks level again, once nothing has the keys but the walk.
    void level(const std::string& name) {
        step(name + ": levelling", quiet_for(1.0)).hold(SDLK_HOME, 2.0);
        keys->after(0.3);
    }
    // The hero standing still on a map once the view has had `seconds` to settle and say what it says.
    std::function<bool()> quiet_for(double seconds) {
        auto since = std::make_shared<double>(-1);
        return [since, seconds] {
            if (player.in_menu || player.in_map) return false;
            if (*since < 0) *since = game_clock::now();
            return game_clock::now() >= *since + seconds;
        };
    }
};

TEST_F(TiltKeys, a_tilt_key_a_menu_or_the_map_view_takes_leaves_the_view_as_it_was_once_it_closes) {
    if (!in_3d()) GTEST_SKIP() << "the flat window has no view to tilt";
    new_game("aria");
    step("in the throne room", [this] { return said_since("Throne room", npos); }).press(SDLK_UNKNOWN);
    struct Seen {
        double before = 0, after = 0;
    };
    std::vector<Seen> seen(std::size(kTaken));
    for (std::size_t i = 0; i < std::size(kTaken); ++i) {
        const TakenTilt& c = kTaken[i];
        const std::string name = c.name;
        level(name);
        step(name + ": opening", [i, &seen] {
            seen[i].before = pitch();
            return true;
        }).press(c.open);
        step(name + ": open", [this, c] { return begun_since_last(c.opened); }).after(0.5);
        if (c.held_past_close) {
            keys->down(c.tilt);
            keys->after(0.1).press(c.close);
            keys->after(0.4).up(c.tilt);
        } else {
            keys->hold(c.tilt, 0.4);
            keys->after(0.3).press(c.close);
        }
        step(name + ": closed", [i, &seen, ready = quiet_for(1.5)] {
            if (!ready()) return false;
            seen[i].after = pitch();
            return true;
        }).press(SDLK_UNKNOWN);
    }
    // On foot the same key is the view's: a tap tilts it up and the look up is told.
    double tapped_from = 0, tapped_to = 0;
    level("on foot");
    step("Page Up on foot", [&tapped_from] {
        tapped_from = pitch();
        return true;
    }).press(SDLK_PAGEUP);
    step("tilted on foot", [this, &tapped_to] {
        if (!begun_since_last("You look up")) return false;
        tapped_to = pitch();
        return true;
    }).after(0.3).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(60), 0);
    for (std::size_t i = 0; i < std::size(kTaken); ++i) {
        const std::string name = kTaken[i].name;
        EXPECT_NEAR(seen[i].after, seen[i].before, 0.01) << name << ": the view's pitch moved";
        EXPECT_EQ(looks_told_from(name + ": open", name + ": closed"), "") << name << ": a look was told";
    }
    EXPECT_NEAR(tapped_to - tapped_from, 20.0, 0.01) << "a tap on foot turns the view up by a step";
}

// Home levels the view while it is held, as the keys table says; a tap of it leaves a tilt nearly
// as it was, and it never tilts the view past level.
TEST_F(TiltKeys, home_held_levels_the_tilted_view_and_a_tap_leaves_the_tilt) {
    if (!in_3d()) GTEST_SKIP() << "the flat window has no view to tilt";
    new_game("aria");
    step("in the throne room", [this] { return said_since("Throne room", npos); }).press(SDLK_UNKNOWN);
    double tilted = 0, tapped = 0, held = 0;
    step("tilting up", quiet_for(1.0)).press(SDLK_PAGEUP);
    step("tilted", [this, &tilted] {
        if (!begun_since_last("You look up")) return false;
        tilted = pitch();
        return true;
    }).press(SDLK_HOME);
    step("Home tapped", [&tapped, ready = quiet_for(0.5)] {
        if (!ready()) return false;
        tapped = pitch();
        return true;
    }).hold(SDLK_HOME, 1.5);
    step("Home held", [&held, ready = quiet_for(0.3)] {
        if (!ready()) return false;
        held = pitch();
        return true;
    }).after(0.3).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(60), 0);
    EXPECT_NEAR(tilted, 20.0, 0.5) << "a tap of Page Up tilts the view a step";
    EXPECT_GT(tapped, 15.0) << "a tap of Home all but keeps the tilt";
    EXPECT_LE(tapped, tilted);
    EXPECT_NEAR(held, 0.0, 0.5) << "Home held a moment levels the view";
}

}  // namespace
}  // namespace journeys
