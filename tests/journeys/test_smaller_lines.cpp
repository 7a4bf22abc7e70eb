// Smaller lines heard on the way through the demo world: the tent's recruits keep their names
// after a hire and never take the hero's, the shop counts a piece as English does, the journal
// opens on the quest its update told of, and the lines of leaving one part of a place and
// entering the next come on the one step that crosses between them.
#include <algorithm>
#include <fstream>

#include "base/pyrules.h"
#include "tests/journeys/journey_fixture.h"

namespace journeys {
namespace {

class SmallerLines : public Journey {
  protected:
    // The recruits' names as each showing of the tent's list was heard, by place in the list.
    std::vector<std::vector<std::string>> recruit_lists() const {
        std::vector<std::vector<std::string>> out;
        for (const std::string& line : lines) {
            if (line == "Who would you like to recruit?") out.emplace_back();
            if (const std::size_t at = line.find(" -- level "); at != std::string::npos && !out.empty())
                out.back().push_back(line.substr(0, at));
        }
        return out;
    }
    // Begins a step once a line holding `part` was said since the step before began.
    events::ScriptedSource& step_on(const std::string& name, const std::string& part) {
        return step(name, [this, part] { return heard_since_last(part); });
    }
    // Rowan at his tent, with gold for hires.
    void at_the_tent(const std::string& name, std::function<void()> also = nullptr) {
        place(name, 2, 29, 23, "left", [this, also] {
            if (!said_since("Throne room", npos)) return false;
            bag.gold += 100;
            if (also) also();
            return true;
        });
        keys->after(0.3).press(SDLK_RETURN);
    }
};

TEST_F(SmallerLines, a_hire_leaves_the_others_looking_for_work_under_the_same_names) {
    new_game("aria");
    at_the_tent("asking Rowan for company");
    press_after("the recruits", "Recruit a party member (1 of 5)");
    step_after("the second recruit", "Who would you like to recruit?").after(0.3).press(SDLK_DOWN);
    step_on("hiring the second", " (2 of ").after(0.3).press(SDLK_RETURN);
    press_after("saying yes", "Yes (1 of 2)");
    press_after("the recruits again", "Recruit a party member (1 of 5)");
    step_after("the list again", "Who would you like to recruit?").after(0.5).press(SDLK_DOWN);
    step("leaving", [this] { return heard_since_last(" (2 of "); }).after(0.3).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(90), 0);
    ASSERT_EQ(player.party.size(), 1u);
    const std::vector<std::vector<std::string>> lists = recruit_lists();
    ASSERT_EQ(lists.size(), 2u) << text_of(0, lines.size());
    const std::vector<std::string>&before = lists[0], &after = lists[1];
    ASSERT_EQ(before.size(), 2u) << text_of(0, lines.size());
    ASSERT_EQ(after.size(), 2u) << text_of(0, lines.size());
    // The first is still first, and the one hired has gone from the list.
    EXPECT_EQ(after[0], before[0]) << text_of(0, lines.size());
    EXPECT_NE(after[1], before[1]) << text_of(0, lines.size());
    EXPECT_TRUE(before[1].starts_with(player.party.front()))
        << before[1] << " hired as " << player.party.front();
}

TEST_F(SmallerLines, no_recruit_is_called_by_the_heros_name) {
    // Every name of the recruits' lists but the hero's is taken already, by companions of old.
    std::ifstream in(std::string(GRAVINDOR_SOURCE_DIR) + "/content/world/assets/ally_names.json");
    const Json names = Json::parse(in);
    const std::string hero = names["male"].back().get<std::string>();
    new_game(hero);
    at_the_tent("asking Rowan for company", [names, hero] {
        for (const char* gender : {"male", "female"})
            for (const Json& n : names[gender])
                if (n.get<std::string>() != hero)
                    player.roster.set(n.get<std::string>(),
                                      ally_entry::from_json({{"name", n}, {"special", true}, {"level", 1}}));
    });
    press_after("the recruits", "Recruit a party member (1 of 5)");
    step_after("reading the list", "Who would you like to recruit?").after(0.3).press(SDLK_DOWN);
    for (int i = 0; i < 6; ++i) keys->after(0.3).press(SDLK_DOWN);
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(90), 0);
    const std::vector<std::vector<std::string>> lists = recruit_lists();
    ASSERT_EQ(lists.size(), 1u) << text_of(0, lines.size());
    const std::vector<std::string>& heard = lists[0];
    ASSERT_GE(heard.size(), 6u) << text_of(0, lines.size());
    for (const std::string& recruit : heard) {
        const std::vector<std::string> words = py::split(recruit);
        EXPECT_EQ(std::find(words.begin(), words.end(), hero), words.end()) << recruit;
    }
}

TEST_F(SmallerLines, the_shop_counts_the_piece_asked_for_and_bought_as_english_does) {
    struct Case {
        const char* amount;
        const char* answer;
    };
    const Case cases[] = {
        {"1", "1 leather jerkin, eh? That will cost 45 gold coins."},
        {"2", "2 leather jerkins, eh? That will cost 90 gold coins."},
    };
    new_game("aria");
    place("at Greta's counter", 2, 24, 9, "down", [this] {
        if (!said_since("Throne room", npos)) return false;
        bag.gold = 100;
        return true;
    });
    keys->after(0.3).press(SDLK_RETURN);
    // Each answer "Is this OK?" is refused, and the shop's menu comes back for the next.
    for (const Case& c : cases) {
        const std::string at = std::string("buying ") + c.amount;
        press_after(at + ", the stock", "Buy (1 of 3)");
        step_on(at + ", the jerkin", "A padded tunic, 20 gold.").after(0.3).press(SDLK_DOWN);
        keys->after(0.3).press(SDLK_RETURN);
        step_on(at + ", how many", "How many ").after(0.3).type(c.amount);
        keys->after(0.2).press(SDLK_RETURN);
        step_after(at + ", the price", "Is this OK?").after(0.3).press(SDLK_ESCAPE);
    }
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(90), 0);
    for (const Case& c : cases) {
        const std::string at = std::string("buying ") + c.amount;
        expect_said(at + ", the jerkin", "How many leather jerkins would you like? You can afford up to 2.");
        expect_said(at + ", how many", c.answer);
    }
}

TEST_F(SmallerLines, the_journal_opens_on_the_quest_its_update_told_of) {
    new_game("aria");
    place("out through the great doors", 0, 5, 2, "down", [this] {
        if (!said_since("Throne room", npos)) return false;
        // The throne room's three chests emptied, as the queen asks before the doors let him out.
        for (const char* chest : {"chest1", "chest2", "chest3"}) player.open_chests.push_back(chest);
        return true;
    });
    keys->after(0.3).hold(SDLK_UP, 2.0);
    step_after("the letter", "Your Quest Journal has been updated!").after(1.0).press(SDLK_j);
    press_after("the quests", "Quest information (1 of 3)");
    step_after("the page", "Select a quest").after(0.5).press(SDLK_RETURN);
    step_after("closing the journal", "Press any key to continue.").after(0.3).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(90), 0);
    // Return in the list reads the page the update told of.
    expect_said(
        "the page",
        "The Lord Chamberlain gave me a sealed letter for Brother Arbourne, who lives in the Glimmerdeep "
        "cave west of the Thornwood crossroads.");
}

}  // namespace
}  // namespace journeys
