/*
 * Checks the two help screens that let the player hear the game's sound cues and read the known
 * spells. The cue test works from the mixer's record, comparing the times, sides and kinds of the
 * recorded actions. The spell tests fill a small spell table, script the choices and compare the
 * transcript with the expected lines. Both screens reopen their menu after a choice, so a script
 * has to end by leaving the menu.
 */
#include "tests/menus/menus_fixture.h"

using namespace gravindor;
using menus_test::Menus;

namespace {

// Keeps the actions in the order they were recorded, so an index into the result follows the order
// in time.
std::vector<mixer::Action> of_kind(mixer::Action::Kind kind) {
    std::vector<mixer::Action> out;
    for (const mixer::Action& a : mixer::recorded())
        if (a.kind == kind) out.push_back(a);
    return out;
}

}  // namespace

TEST_F(Menus, a_chosen_cue_plays_three_times_1234_ms_apart_on_its_sides_with_the_music_paused) {
    // Every cue in the help table is registered under its own file name, which lets plays_of()
    // find the chosen one by that name.
    for (const tables::SfxHelp& cue : tables::sfx_help_list)
        sounds::all_sfx.add(std::string(cue.sound), named_sound(std::string(cue.sound)));
    choose(8);  // Area immediately right is blocked: the right side only
    leave();
    learn_sounds();

    const std::vector<mixer::Action> plays = mixer::plays_of("sfx/left right blocked.ogg");
    ASSERT_EQ(plays.size(), 3u);
    for (std::size_t i = 0; i < plays.size(); ++i) {
        EXPECT_DOUBLE_EQ(plays[i].left, 0.0);
        EXPECT_DOUBLE_EQ(plays[i].right, 1.0);
        // The first play has no earlier one to measure from, and i - 1 would wrap around at 0.
        if (i == 0) continue;
        // The frame clock counts whole milliseconds, so a wait may end within a frame of the mark.
        EXPECT_NEAR(plays[i].time - plays[i - 1].time, 1.234, 1.0 / 60);
    }
    // The book sound marks each opening of the cue menu: menus[0] is the first opening and
    // menus[1] the return after the cue.
    const std::vector<mixer::Action> menus = mixer::plays_of("sfx/book open.ogg");
    ASSERT_EQ(menus.size(), 2u);
    // With one frame of tolerance, the menu may come back no sooner than about 1.217 seconds after
    // the third play.
    EXPECT_GE(menus[1].time - plays[2].time, 1.234 - 1.0 / 60)
        << "the last wait ends before the menu comes back";

    const std::vector<mixer::Action> paused = of_kind(mixer::Action::Kind::music_pause);
    const std::vector<mixer::Action> resumed = of_kind(mixer::Action::Kind::music_unpause);
    ASSERT_EQ(paused.size(), 1u);
    ASSERT_EQ(resumed.size(), 1u);
    // One pause at or before the first opening and one resume at or after the second mean that the
    // music stays silent for the whole visit, not just while the cue plays.
    EXPECT_LE(paused[0].time, menus[0].time);
    EXPECT_GE(resumed[0].time, menus[1].time);

    const std::vector<std::string> t = transcript();
    EXPECT_EQ(std::count(t.begin(), t.end(), narrator_case("Way is blocked (1 of 18)")), 2)
        << "the cue menu opens again on its first entry";
}

namespace {

}  // namespace

// Gives the hero five spells whose types come in different shapes: a plain string, an array, and
// one string naming two types with a comma. Omen has a type that is neither combat nor explore, so
// it stands for a spell with no line about where it can be cast.
class SpellBook : public Menus {
  protected:
    void SetUp() override {
        Menus::SetUp();
        auto spell = [](const char* name, const char* help, Json cost, Json type) {
            return std::make_shared<Json>(
                Json{{"name", name}, {"help", help}, {"cost", cost}, {"type", type}});
        };
        tables::spell_list = {
            spell("Fire", "Burns one foe.", 3, "combat"),
            spell("Light", "Lights the way.", 2, Json::array({"explore"})),
            spell("Heal", "Mends wounds.", 12, Json::array({"combat", "explore"})),
            spell("Recall", "Takes you home.", 8, "explore, combat"),
            spell("Omen", "Foretells nothing.", 1, Json::array({"ritual"})),
        };
        player.spells = {"Fire", "Light", "Heal", "Recall", "Omen"};
    }
    // The key that ends the reading of a spell.
    void after_reading() {
        // The key is held back until the prompt has been said, so it ends the reading and is not
        // used up by the menu before it.
        keys->after_reads(3).when([this] { return said("Press any key to continue."); }).press(SDLK_a);
    }
};

TEST_F(SpellBook, each_spell_is_read_with_its_cost_and_where_it_can_be_cast) {
    struct Case {
        int position;
        std::vector<std::string> lines;  // after the spell's name
    };
    const std::vector<Case> cases = {
        {0, {"Burns one foe.", "It costs 3 magic points to cast.", "It can only be cast in battle."}},
        {1, {"Lights the way.", "It costs 2 magic points to cast.", "It can only be cast outside battle."}},
        {2,
         {"Mends wounds.", "It costs 12 magic points to cast.", "It can be cast both in and out of battle."}},
        {3,
         {"Takes you home.", "It costs 8 magic points to cast.",
          "It can be cast both in and out of battle."}},
        {4, {"Foretells nothing.", "It costs 1 magic points to cast."}},
    };
    for (const Case& c : cases) {
        const std::string& name = player.spells[static_cast<std::size_t>(c.position)];
        SCOPED_TRACE(name);
        // Removing the text file starts the transcript afresh for each spell. Otherwise the prompt
        // from the previous spell would release the key too early, and the count of "Select a
        // spell." would grow by two with each pass.
        std::filesystem::remove(data("text output.txt"));
        keys = &events::use_scripted_source();
        keys->fail_when_exhausted_after(2000);
        choose(c.position);
        after_reading();
        leave();
        spell_help();

        // Leftover keys would mean that the book closed before the whole script was used.
        EXPECT_TRUE(keys->finished());
        const std::vector<std::string> t = transcript();
        auto at = std::find(t.begin(), t.end(), narrator_case(name + ":"));
        ASSERT_NE(at, t.end());
        std::vector<std::string> expected;
        for (const std::string& line : c.lines) expected.push_back(narrator_case(line));
        expected.push_back("Press any key to continue.");
        // The slice starts after the spell's heading and runs through the prompt, so an extra line
        // shows as a mismatch. For Omen it holds three lines, namely help, cost and prompt; a line
        // about where to cast it would push the prompt out.
        EXPECT_EQ(std::vector<std::string>(
                      at + 1, std::min(t.end(), at + 1 + static_cast<std::ptrdiff_t>(expected.size()))),
                  expected);
        EXPECT_EQ(std::count(t.begin(), t.end(), narrator_case("Select a spell.")), 2)
            << "the book opens again after each reading";
    }
}

TEST_F(SpellBook, a_hero_with_no_spells_hears_the_error_and_gets_no_menu) {
    player.spells.clear();
    spell_help();
    // The whole transcript is compared, so any menu prompt or entry read out would fail the test.
    EXPECT_EQ(transcript(), std::vector<std::string>{"You know no spells."});
    EXPECT_EQ(plays_of("sfx/error.ogg"), 1u);
    EXPECT_EQ(plays_of("sfx/book open.ogg"), 0u);
}

TEST_F(SpellBook, a_spell_the_table_does_not_hold_is_not_described_and_the_book_stays_open) {
    player.spells = {"Fire", "Forgotten"};
    choose(1);
    // Fire is chosen straight after the unknown spell, with no key in between: the error does not
    // wait for one.
    choose(0);
    after_reading();
    leave();
    spell_help();
    EXPECT_TRUE(said(narrator_case("There is nothing written about Forgotten.")));
    EXPECT_TRUE(said("Fire:"));
    EXPECT_EQ(plays_of("sfx/error.ogg"), 1u);
}
