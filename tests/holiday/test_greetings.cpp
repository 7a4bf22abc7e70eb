// The season's greetings: the lines mixed into a person's own, and what the demo's people say to
// the hero in each season, as the transcript has it.

#include <fstream>
#include <sstream>

#include "npcs/npc.h"
#include "npcs/greetings.h"
#include "window/window.h"
#include "tests/holiday/holiday_fixture.h"

namespace holiday_test {
namespace {

using Lines = std::vector<std::string>;

class Greetings : public Season {};

TEST_F(Greetings, season_lines_are_mixed_in_twice) {
    const Lines own = {"a", "b", "c", "d"};
    EXPECT_EQ(holiday::mix_greetings(own, "guard"), own) << "out of season";
    on({2026, 12, 6});  // the third night of 2026
    const Lines mixed = holiday::mix_greetings(own, "guard");
    ASSERT_EQ(mixed.size(), 16u);
    EXPECT_EQ(mixed[4], "Merry Christmas, %p. Even a guard gets cocoa tonight.");
    EXPECT_EQ(mixed[8], "Happy Hanukkah, %p! It is the third night.");
    EXPECT_EQ(mixed[9], "Chag sameach! Have you seen the menorah? It is the third night.");
    EXPECT_EQ(Lines(mixed.begin() + 4, mixed.begin() + 10), Lines(mixed.begin() + 10, mixed.end()));

    on({2026, 12, 20});
    EXPECT_EQ(holiday::season_greetings("guard").size(), 4u) << "no night, no Hanukkah lines";
    EXPECT_EQ(holiday::season_greetings("juggler"), holiday::season_greetings("townsperson"));
    EXPECT_EQ(holiday::mix_greetings({}, "queen"),
              (Lines{"A joyous season to you, %p.", "We wish you a most merry Christmas, %p.",
                     "A joyous season to you, %p.", "We wish you a most merry Christmas, %p."}));

    on({2026, 10, 20});
    EXPECT_EQ(holiday::mix_greetings({"x"}, "recruiter"),
              (Lines{"x", "Happy Halloween! Nothing scares an adventurer, hm?",
                     "Happy Halloween! Nothing scares an adventurer, hm?"}));
    holiday::cheat = "none";
    EXPECT_EQ(holiday::mix_greetings(own, "guard"), own);
    holiday::cheat = "christmas";
    on({2026, 7, 20});
    EXPECT_EQ(holiday::season_greetings("old").size(), 5u) << "the nights take turns under the cheat";
}

// Every greeting the demo's people give over a while, as the transcript records them.
class DemoGreetings : public Season {
  protected:
    void SetUp() override {
        Season::SetUp();
        load_demo_world();
        player.name = "Aria";
        // Speech is on, but no voice the greetings could use: each falls to the screen reader.
        window::speech_hooks.voice_on = [] { return true; };
        window::speech_hooks.has_voice = [](const Json&) { return false; };
    }
    // Greets each person `times` times, far enough apart, and gives the transcript.
    std::string greet_everyone(int times) {
        std::ofstream("data/text output.txt", std::ios::trunc);
        for (npc* n : npc_list) {
            for (int i = 0; i < times; ++i) {
                game_clock::advance(GREET_AGAIN + 1);
                if (greet_npc(*n)) play_greeting(*n, greet_state(*n));
            }
        }
        std::ifstream in("data/text output.txt");
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // The season's lines of each person, as that person would say them.
    std::vector<std::pair<npc*, Lines>> season_lines() {
        std::vector<std::pair<npc*, Lines>> out;
        for (npc* n : npc_list) {
            if (greeting_lines(*n).empty()) continue;
            Lines said;
            for (const std::string& l : holiday::season_greetings(greeting_kind(*n)))
                said.push_back(n->name + ": " + gravindor::subs(n->subs(l)));
            out.emplace_back(n, said);
        }
        return out;
    }
};

TEST_F(DemoGreetings, the_demos_people_greet_with_the_seasons_lines_in_season_only) {
    struct Case {
        game_clock::LocalDate date;
        bool seasonal;
    };
    for (const Case& c : std::vector<Case>{{{2026, 12, 20}, true}, {{2026, 10, 20}, true}, {{2026, 6, 20}, false}}) {
        on(c.date);
        // What they would say in season, to look for out of season too.
        on({c.date.year, c.seasonal ? c.date.month : 12, c.date.day});
        const auto lines = season_lines();
        on(c.date);
        ASSERT_FALSE(lines.empty());
        const std::string transcript = greet_everyone(12);
        for (const auto& [n, said] : lines) {
            bool heard = false;
            for (const std::string& l : said) heard = heard || transcript.find(l + "\n") != std::string::npos;
            EXPECT_EQ(heard, c.seasonal) << n->name << " in month " << c.date.month << ":\n" << transcript;
        }
    }
}

}  // namespace
}  // namespace holiday_test
