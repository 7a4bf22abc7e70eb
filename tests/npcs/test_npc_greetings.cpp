/*
 * Checks when people and ghosts of the map call out to the hero, and with which words, by moving
 * the hero and a hand-driven clock instead of waiting. The fixture's speech hooks turn a requested
 * line into a sound named after its text, and the tests read the outcome back from the mixer's
 * record, filtered by those names. A greeting needs two passes of the loop, one to queue it and a
 * later one to play it, which is why the tests call frame twice before they count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "audio/mixer.h"
#include "base/game_clock.h"
#include "game/game.h"
#include "holiday/holiday.h"
#include "npcs/greetings.h"
#include "window/window.h"
#include "sensing/sensing.h"
#include "world_sound/world_sound.h"
#include "npcs_fixture.h"

namespace gravindor {
namespace {

class Greetings : public testing_npcs::NpcWorld {
  protected:
    std::set<std::string> made;  // the greetings the speech double voiced, each a sound so named
    std::vector<std::string> prewarmed;
    // Set to false to act out speech that is not rendered yet: the voice hook then hands back an
    // empty sound and notes no name.
    bool audio_ready = true;

    void SetUp() override {
        NpcWorld::SetUp();
        window::SpeechHooks& voice = window::speech_hooks;
        voice.voice_on = [] { return true; };
        voice.has_voice = [](const Json&) { return true; };
        voice.voiced_line = [this](const std::string& text, const Json&) {
            if (!audio_ready) return mixer::Sound();
            made.insert(text);
            return mixer::Sound::from_samples(std::vector<std::int16_t>(44100, 100), 1, text);
        };
        voice.make_ahead = [this](const std::vector<std::string>& lines, const Json&) {
            prewarmed.insert(prewarmed.end(), lines.begin(), lines.end());
        };
    }
    // The greetings the mixer played from the world, in order: the line and its gain, which the
    // hero's facing keeps on the near side.
    std::vector<std::pair<std::string, double>> played() const {
        std::vector<std::pair<std::string, double>> out;
        for (const mixer::Action& a : mixer::recorded())
            if (a.kind == mixer::Action::Kind::play && made.contains(a.sound))
                out.emplace_back(a.sound, std::max(a.left, a.right));
        return out;
    }
    // The loop runs before the clock moves, so the seconds given here are felt by the next call,
    // not by this one.
    void frame(double seconds = 0.02) {
        npc_greetings();
        game_clock::advance(seconds);
    }
};

TEST_F(Greetings, a_person_greets_once_per_approach_at_its_distances) {
    npc& marta = build("innkeep1");  // at [5, 21], two greetings of her own
    player.coords = {5, 26};
    frame();
    EXPECT_TRUE(prewarmed.empty());
    player.coords = {5, 25};  // 4 tiles: made ready
    frame();
    EXPECT_EQ(prewarmed.size(), 2u);
    EXPECT_EQ(prewarmed[1], "Warm stew and a soft bed, Aria!");
    player.coords = {6, 22};  // 1.41 tiles: queued, played on the next frame
    frame();
    EXPECT_TRUE(played().empty());
    frame();
    ASSERT_EQ(played().size(), 1u);
    // The hero at [6, 22] is sqrt(1 + 1) = 1.41 tiles from [5, 21], so the gain is 1 - 1.41 / 16,
    // about 0.91.
    EXPECT_NEAR(played()[0].second, 1 - std::sqrt(2.0) / 16, 1e-9);
    EXPECT_TRUE(greeting_busy());
    player.coords = {5, 24};  // exactly 3 tiles: still near
    frame();
    // Stepping closer again from 3 tiles is no new approach, so the count below stays at one.
    player.coords = {6, 22};
    frame();
    EXPECT_EQ(played().size(), 1u);
    // Gone beyond 3 tiles and back: too soon for a second line until 25 s have passed.
    player.coords = {5, 25};
    frame();
    player.coords = {6, 22};
    // This pass judges the return with hardly any time gone by since the first line, so it stays
    // silent; the 30 s are added afterwards. The hero then has to leave again, to 4 tiles, and
    // come back to earn the second line.
    frame(30);
    player.coords = {5, 25};
    frame();
    player.coords = {6, 22};
    frame();
    frame();
    ASSERT_EQ(played().size(), 2u);
    EXPECT_NE(played()[0].first, played()[1].first);  // two lines alternate
    EXPECT_EQ(greeting_kind(marta), "innkeeper");
}

TEST_F(Greetings, a_shopkeeper_greets_across_the_counter_with_the_games_own_sensing) {
    struct Case {
        bool counter;
        std::size_t greetings;
    } cases[] = {{true, 1}, {false, 0}};
    for (const Case& c : cases) {
        // Each round starts without people and with an empty mixer record, so the second count
        // owes nothing to the first.
        clear_things();
        mixer::clear_recorded();
        Json& walls = (*world_list[2].info)["walls"];
        walls = Json::array();
        // The counter covers x 15 to 17 at y 17, between the hero at y 16 and the keeper at y 18.
        // The distance is two tiles in both rounds, so the barrier alone makes the difference.
        if (c.counter) walls.push_back({"Odo's counter", {15, 17, 17, 17}, {{"barrier", "counter"}}});
        npc& odo = build("shop1");  // at [16, 18], behind the counter
        player.coords = {16, 16};   // two steps away, the counter between
        frame();
        frame();
        EXPECT_EQ(played().size(), c.greetings) << (c.counter ? "with" : "without") << " the counter";
        EXPECT_EQ(across_barrier(odo), c.counter);
        game_clock::advance(60);
    }
}

TEST_F(Greetings, a_ghost_fixture_of_the_map_calls_out_through_the_games_own_list_of_ghosts) {
    // The seasons' list, as the start-up fills it and hands it the game.
    holiday::install_hooks();
    holiday::install(game_context());
    // Set after the install calls, so nothing they put in this hook can replace the wording
    // expected below.
    greet_hooks::ghost_line = [](const GhostView& g) { return "Boo from " + g.name + "!"; };
    (*world_list[2].info)["fixtures"] = Json::array(
        {{{"kind", "ghost"}, {"coords", {10, 10, 10, 10}}, {"name", "a pale ghost"}},
         {{"kind", "bench"}, {"coords", {12, 10, 12, 10}}, {"name", "a bench"}}});
    clear_fixture_cache();
    // Exactly 3 tiles from the ghost, the edge of the near range.
    player.coords = {10, 13};
    frame();
    frame();
    ASSERT_EQ(played().size(), 1u);
    EXPECT_EQ(played()[0].first, "Boo from a pale ghost!");
}

TEST_F(Greetings, a_bump_greets_again_after_six_seconds_and_late_audio_is_dropped) {
    npc& rowan = build("recruiter1");
    player.coords = {28, 22};
    frame();
    frame();
    ASSERT_EQ(played().size(), 1u);
    // The first greeting is just over 5 s old here, short of the six a bump needs; one more second
    // takes it past them.
    game_clock::advance(5);
    EXPECT_FALSE(greet_npc(rowan, true));
    game_clock::advance(1);
    audio_ready = false;
    // Accepted although there is no audio yet: the greeting waits as pending. The next frame still
    // finds no sound, and the one 4.5 s later drops it instead of voicing it late.
    EXPECT_TRUE(greet_npc(rowan, true));
    frame(4.5);
    frame();
    EXPECT_FALSE(greet_state(rowan).pending.has_value());
    EXPECT_EQ(played().size(), 1u);
}

TEST_F(Greetings, kinds_follow_role_then_name_and_minstrels_keep_quiet) {
    struct Case {
        const char* name;
        Json types;
        const char* kind;
    };
    int n = 0;
    // Where two words compete, the rows pin the winner: queen over guard, guard over little. Bold
    // Tom counts as old but Oldric does not, so letters before "old" do not matter while one right
    // after it does.
    for (const Case& c :
         {Case{"Queen of the guard", {"gamesave"}, "queen"}, Case{"Little guard", {"chatty"}, "guard"},
          Case{"Old Tom", {"chatty"}, "old"}, Case{"Bold Tom", {"chatty"}, "old"},
          Case{"Oldric", {"chatty"}, "townsperson"}, Case{"Stable boy", {"chatty"}, "child"}}) {
        auto r = std::make_shared<Json>(Json{{"world", 2},
                                             {"coords", {1, 1}},
                                             {"name", c.name},
                                             {"talk", ""},
                                             {"types", c.types},
                                             {"id", "k" + std::to_string(n++)}});
        EXPECT_EQ(greeting_kind(place<npc>(r)), c.kind) << c.name;
    }
    EXPECT_TRUE(greeting_lines(build("finn")).empty());
}

}  // namespace
}  // namespace gravindor
