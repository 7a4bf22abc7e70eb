// What the game says against what it does, in the demo world: a hint that sends the hero to a part
// of a map is heard again as the hero walks into it, a turn names only what is in the faced
// direction, a diagonal step a corner refuses says it was the corner, lines that tell of a thing
// come with it, and people's words fit where the story stands.
#include <algorithm>

#include "base/game_clock.h"
#include "story/flags.h"
#include "tables/tables.h"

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


struct Stand {
    const char* what;
    int map;
    int x, y;
    const char* facing;
};

TEST_F(SaidAndDone, a_turn_names_only_what_lies_in_the_faced_direction) {
    struct Case {
        Stand at;
        SDL_Keycode key;
        const char* heading;
        const char* thing;
        bool named;
    };
    const Case cases[] = {
        // The queen stands one pace due north of the hero's first tile.
        {{"north-east past the queen", 0, 5, 9, "up"}, SDLK_RIGHT, "North east", "Queen Elowen", false},
        {{"back to the queen", 0, 5, 9, "upright"}, SDLK_LEFT, "North", "Queen Elowen", true},
        // The town signpost stands one pace due west, on 18, 1.
        {{"north-west past the signpost", 2, 19, 1, "left"}, SDLK_RIGHT, "North west", "the town signpost", false},
        {{"south-west past the signpost", 2, 19, 1, "left"}, SDLK_LEFT, "South west", "the town signpost", false},
        {{"west to the signpost", 2, 19, 1, "upleft"}, SDLK_LEFT, "West", "the town signpost", true},
    };
    new_game("aria");
    std::string before = "Throne room";
    for (const Case& c : cases) {
        place(c.at.what, c.at.map, c.at.x, c.at.y, c.at.facing, [this, before] { return said_since(before, npos); });
        keys->after(2.0).press(c.key);
        keys->after(2.0).press(SDLK_UNKNOWN);
    }
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(60), 0);
    for (const Case& c : cases) {
        expect_said(c.at.what, c.heading);
        EXPECT_EQ(times_said_in(c.at.what, c.thing), c.named ? 1 : 0)
            << c.at.what << "; it said:\n"
            << text_of(range_of(c.at.what).first, range_of(c.at.what).second);
    }
}

TEST_F(SaidAndDone, a_diagonal_step_a_corner_refuses_names_the_corner_and_its_side) {
    struct Case {
        Stand at;
        const char* bump;
    };
    const Case cases[] = {
        {{"north-west by the signpost", 2, 19, 1, "upleft"},
         "the town signpost, on the corner to your left; turn right to pass it."},
        // Both tiles beside the step are closed: no turn passes the corner.
        {{"south-west by the signpost", 2, 19, 1, "downleft"}, "the town signpost, on the corner to your right."},
        // The old bridge or the ford is ahead, but the river beside it closes the corner.
        {{"onto the bridge from the bank", 3, 29, 45, "downright"},
         "the river Ember, on the corner to your right; turn left to pass it."},
        {{"onto the ford from the bank", 3, 13, 45, "downleft"},
         "the river Ember, on the corner to your left; turn right to pass it."},
    };
    new_game("aria");
    std::vector<Tile> stood;
    for (const Case& c : cases) {
        place(c.at.what, c.at.map, c.at.x, c.at.y, c.at.facing,
              [this] { return said_since("Throne room", npos); });
        keys->after(1.0).hold(SDLK_UP, 0.15);
        step(std::string("after ") + c.at.what, [&stood] {
            stood.push_back(player.coords);
            return true;
        }).after(2.5).press(SDLK_UNKNOWN);
    }
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(60), 0);
    ASSERT_EQ(stood.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        expect_said(c.at.what, c.bump);
        EXPECT_EQ(stood[i], (Tile{c.at.x, c.at.y})) << c.at.what << ": the corner held the hero where it stood";
    }
}

// What a line tells of comes with it: the key Arbourne hands over with his words of it, a fight's
// takings before the level-up they bring, and the part of the cave the crack lets the hero down
// into with the crack's own line.
TEST_F(SaidAndDone, a_line_that_tells_of_what_just_happened_comes_right_after_it) {
    struct Case {
        Stand at;
        std::function<void()> set_up;
        SDL_Keycode key;
        int presses;
        const char* first;  // how the line begins
        const char* then;   // how the very next line begins
    };
    const Case cases[] = {
        {{"before Arbourne", 5, 5, 3, "up"}, [] { player.level = 3; }, SDLK_RETURN, 1,
         "The iron door of Hollowmere opens to a true key", "You gained 1 key."},
        // The road's slime, met a point short of the hero's next level.
        {{"onto the slime's stretch of road", 3, 30, 47, "down"},
         [] {
             player.xp = tables::xp_chart.front().xp - 1;
             player.strength = 60;
             player.hp = {60, 60};
         },
         SDLK_UP, 1, "You gained ", "You have advanced to level "},
        // A pace short of the crack in the far cavern's floor, as the hero stands there once he has
        // walked into the far cavern; the one Up walks into it.
        {{"into the crack", 5, 8, 12, "up"}, [] { player.region = "the far cavern"; }, SDLK_UP, 1,
         "You squeeze into the crack and slide down into the first cavern.", "Leaving the far cavern"},
        {{"out of the far cavern", 5, 8, 12, "up"}, [] { player.region = "the far cavern"; }, SDLK_UP, 1,
         "Leaving the far cavern", "Entering the first cavern"},
    };
    new_game("aria");
    std::string before = "Throne room";
    for (const Case& c : cases) {
        place(c.at.what, c.at.map, c.at.x, c.at.y, c.at.facing, [this, before, &c] {
            if (!before.empty() && !said_since(before, npos)) return false;
            if (c.set_up) c.set_up();
            return true;
        });
        keys->after(1.0).press(c.key);
        for (int i = 1; i < c.presses; ++i) keys->after(0.6).press(c.key);
        attack_every_round();
        step(std::string("after ") + c.at.what, [] { return window::menu_mode_depth == 0; })
            .after(8.0)
            .press(SDLK_SPACE);
        keys->after(1.0).press(SDLK_UNKNOWN);
        before = "";
    }
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(90), 0);
    for (const Case& c : cases) {
        const auto [from, to] = range_of(c.at.what);
        const auto [after_from, after_to] = range_of(std::string("after ") + c.at.what);
        const std::size_t end = after_to == npos ? lines.size() : after_to;
        std::size_t i = from;
        while (i < end && lines[i].rfind(c.first, 0) != 0) ++i;
        ASSERT_LT(i, end) << c.at.what << ": never said \"" << c.first << "\"; it said:\n" << text_of(from, end);
        ASSERT_LT(i + 1, end) << c.at.what << ": nothing after \"" << c.first << "\"";
        EXPECT_EQ(lines[i + 1].rfind(c.then, 0), 0u)
            << c.at.what << ": after \"" << lines[i] << "\" came \"" << lines[i + 1] << "\", not \"" << c.then
            << "\"; it said:\n"
            << text_of(from, end);
    }
}

// Lord Chamberlain Oswin's greetings once Arbourne has his letter: walked up to and then bumped
// into again after a while, he greets twice, and neither greeting asks after the letter.
TEST_F(SaidAndDone, oswin_never_asks_after_the_letter_once_arbourne_has_read_it) {
    new_game("aria");
    // Long enough into the game that he has greeted no one for a while.
    place("before Oswin", 1, 6, 10, "up", [this] {
        if (!said_since("Throne room", npos) || game_clock::wall_time() < 30) return false;
        nothing_but_the_walk();
        player.quests.push_back({"The Prince's Trail", 2});
        // People greet the hero only in a voice of their own, which an engine gives them.
        window::speech_hooks.voice_on = [] { return true; };
        return true;
    });
    keys->after(8.0).hold(SDLK_UP, 0.15);
    step("bumped into again", [] { return true; }).after(4.0).press(SDLK_UNKNOWN);
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(60), 0);
    const auto [from, to] = range_of("before Oswin");
    int greeted = 0;
    for (std::size_t i = from; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].find("letter is still safe"), std::string::npos) << "Oswin said: " << lines[i];
        greeted += lines[i].find("Her Majesty's business") != std::string::npos || lines[i].rfind("Ah, ", 0) == 0;
    }
    EXPECT_EQ(greeted, 2) << "it said:\n" << text_of(from, lines.size());
}

}  // namespace
}  // namespace journeys
