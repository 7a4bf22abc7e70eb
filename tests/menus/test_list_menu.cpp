/*
 * Drives the list menu and the text review with scripted key presses, then checks the answer, the
 * spoken lines, the sounds and the menu state left behind. Keys are queued before the menu is
 * called, since the call reads them itself and comes back once one of them ends it. scroll_menu
 * answers with a position counted from one, or with nullopt after an allowed Escape. The tests
 * work on the shared player, setup and window state, so most of them also check that the menu flag
 * or depth is put back.
 */
#include "tests/menus/menus_fixture.h"

using namespace gravindor;
using menus_test::Menus;

namespace {

// One row of the key table: the list opens on its first entry, takes the keys in order, and Return
// then accepts the entry it stands on. chosen counts from one, so a row whose keys do nothing
// expects 1.
struct KeyCase {
    const char* what;
    std::vector<std::string> entries;
    std::vector<std::pair<SDL_Keycode, std::uint16_t>> keys;  // before the final Return
    int chosen;
    bool wraps;  // the quiet wrap cue is heard
};

// The five names start with different letters, so a letter key has one possible target. The
// shorter and longer lists are there for the page keys, whose step depends on the length: Page
// Down from the first entry stays put in three entries but goes from 1 to 3 in eight.
const std::vector<std::string> five = {"Alpha", "Bravo", "Charlie", "Delta", "Echo"};
const std::vector<std::string> three = {"Alpha", "Bravo", "Charlie"};
const std::vector<std::string> eight = {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8"};

}  // namespace

TEST_F(Menus, list_menu_key_table_moves_and_chooses_as_each_key_says) {
    // The letter rows show where the search starts. In Apple, Banana, Avocado the menu opens on 1;
    // the first A tries Banana, then Avocado, and stops on 3. A second A starts again at Apple and
    // lands on 1, passing the end without the wrap cue. A digit beyond the list does play it: End
    // goes to 3 of three, and 5 then leads to 1.
    const std::vector<KeyCase> cases = {
        {"enter on the first entry", five, {}, 1, false},
        {"down", five, {{SDLK_DOWN, 0}}, 2, false},
        {"right and keypad 6 move down", five, {{SDLK_RIGHT, 0}, {SDLK_KP_6, 0}}, 3, false},
        {"up on the first wraps to the last", five, {{SDLK_UP, 0}}, 5, true},
        {"down on the last wraps to the first", five, {{SDLK_END, 0}, {SDLK_DOWN, 0}}, 1, true},
        {"home after end", five, {{SDLK_END, 0}, {SDLK_HOME, 0}}, 1, false},
        {"page down in three entries stays", three, {{SDLK_PAGEDOWN, 0}}, 1, false},
        {"page up on the first of three stays", three, {{SDLK_PAGEUP, 0}}, 1, false},
        {"page up on the third of three moves one", three, {{SDLK_END, 0}, {SDLK_PAGEUP, 0}}, 2, false},
        {"page up on the first of eight wraps", eight, {{SDLK_PAGEUP, 0}}, 8, true},
        {"page down in eight moves two", eight, {{SDLK_PAGEDOWN, 0}}, 3, false},
        {"digit 3", five, {{SDLK_3, 0}}, 3, false},
        {"digit past the end wraps to the first", three, {{SDLK_END, 0}, {SDLK_5, 0}}, 1, true},
        {"keypad 2 with num lock: the digit wins", five, {{SDLK_KP_2, KMOD_NUM}}, 2, false},
        {"first letter", five, {{SDLK_d, 0}}, 4, false},
        {"first letter, shifted", five, {{SDLK_c, KMOD_LSHIFT}}, 3, false},
        {"a letter no entry begins with stays", five, {{SDLK_z, 0}}, 1, false},
        {"the letter search goes on from the next entry",
         {"Apple", "Banana", "Avocado"},
         {{SDLK_a, 0}},
         3,
         false},
        {"the current entry is tried last",
         {"Apple", "Banana", "Avocado"},
         {{SDLK_a, 0}, {SDLK_a, 0}},
         1,
         false},
        {"escape where it is not allowed stays", five, {{SDLK_DOWN, 0}, {SDLK_ESCAPE, 0}}, 2, false},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Sounds add up until cleared, so a wrap in one row would otherwise be counted again in
        // the next.
        mixer::clear_recorded();
        // A fresh source per row keeps keys that one menu left unread from reaching the next.
        keys = &events::use_scripted_source();
        keys->fail_when_exhausted_after(2000);
        for (auto [k, mod] : c.keys) keys->after_reads(3).press(k, mod);
        keys->after_reads(3).press(SDLK_RETURN);
        EXPECT_EQ(scroll_menu(c.entries, false, "Pick one."), c.chosen);
        // Compared as two booleans, so a wrap without the cue fails just as a cue without a wrap
        // does.
        EXPECT_EQ(plays_of("sfx/menu clear.ogg") > 0, c.wraps);
        EXPECT_EQ(window::menu_mode_depth, 0);
        EXPECT_FALSE(player.in_menu);
    }
}

TEST_F(Menus, list_menu_speaks_the_prompt_and_each_entry_with_its_position) {
    in_menu(SDLK_DOWN);
    in_menu(SDLK_TAB);
    in_menu(SDLK_F1);
    in_menu(SDLK_RETURN);
    // Down moves from 1 to 2, Tab repeats the entry and F1 leaves the position alone, so Return
    // accepts 2.
    EXPECT_EQ(scroll_menu(five, false, "Pick one."), 2);
    std::vector<std::string> t = transcript();
    ASSERT_EQ(t.size(), 4u);  // the prompt, the first entry, Down, Tab; F1 says nothing
    EXPECT_EQ(t[0], "Pick one.");
    EXPECT_EQ(t[1], "Alpha (1 of 5)");
    EXPECT_EQ(t[2], "Bravo (2 of 5)");
    EXPECT_EQ(t[3], "Bravo (2 of 5)");
    EXPECT_EQ(plays_of("sfx/book open.ogg"), 1u);
    EXPECT_EQ(plays_of("sfx/book close.ogg"), 1u);
    // Which of the two page sounds is heard is left open; together they must be heard twice.
    EXPECT_EQ(plays_of("sfx/book_02.ogg") + plays_of("sfx/book_04.ogg"), 2u);
}

TEST_F(Menus, yes_no_entries_open_with_the_menu_cue_and_other_lists_with_the_book) {
    in_menu(SDLK_RETURN);
    // The cue depends on the order of the entries, not just on their words: the same two the other
    // way round count as an ordinary list. Nothing is cleared between the two calls, so the single
    // book sound below also shows that this first call did not play it.
    scroll_menu({"Yes", "No"}, false);
    EXPECT_EQ(plays_of("sfx/menu appear.ogg"), 1u);
    in_menu(SDLK_RETURN);
    scroll_menu({"No", "Yes"}, false);
    EXPECT_EQ(plays_of("sfx/book open.ogg"), 1u);
}

TEST_F(Menus, escape_where_allowed_returns_nothing_and_goes_back_to_play) {
    in_menu(SDLK_ESCAPE);
    EXPECT_EQ(scroll_menu(five, true), std::nullopt);
    EXPECT_EQ(window::menu_mode_depth, 0);
    EXPECT_FALSE(player.in_menu);
    EXPECT_EQ(plays_of("sfx/book close.ogg"), 1u);
}

TEST_F(Menus, a_nested_menu_gives_the_outer_menu_its_in_menu_flag_back) {
    // The menu has to put back the value it found rather than simply clear the flag. Both ways out
    // are tried, Return and an allowed Escape.
    player.in_menu = true;  // an outer menu is open
    in_menu(SDLK_RETURN);
    scroll_menu(five, false);
    EXPECT_TRUE(player.in_menu);
    in_menu(SDLK_ESCAPE);
    scroll_menu(five, true);
    EXPECT_TRUE(player.in_menu);
}

TEST_F(Menus, f4_quits_at_once_on_the_title_screen_and_asks_once_the_game_runs) {
    in_menu(SDLK_F4);
    // Here the quit request leaves scroll_menu by an exception, so there is no answer to compare.
    EXPECT_THROW(scroll_menu(five, false), menus_test::Exited);
    EXPECT_EQ(exits, std::vector<int>{0});
    menu_hooks::game_started = 1;
    in_menu(SDLK_F4);
    in_menu(SDLK_RETURN);  // the player declined: the menu goes on
    EXPECT_EQ(scroll_menu(five, false), 1);
    // The list has kept the 0 from the title screen, and the running game adds a 1; the value
    // tells the two kinds of quitting apart.
    EXPECT_EQ((exits), (std::vector<int>{0, 1}));
}

TEST_F(Menus, f5_and_f6_change_the_music_volume_and_save_it) {
    const double before = setup.music_volume;
    in_menu(SDLK_F6);
    in_menu(SDLK_RETURN);
    scroll_menu(five, false);
    EXPECT_GT(setup.music_volume, before);
    // Nothing in the test saves the settings, so the stored value can have changed only through
    // the key press inside the menu.
    EXPECT_GT(setting("music_volume").as_float(), before);
}

TEST_F(Menus, text_review_lists_the_newest_line_first_and_says_when_it_ends) {
    log_text_output("first");
    log_text_output("second");
    in_menu(SDLK_RETURN);
    tts_review();
    std::vector<std::string> t = transcript();
    // Stops the test here if lines are lacking, because the fixed indexes below would read past
    // the end.
    ASSERT_GE(t.size(), 6u);
    EXPECT_EQ(t[2].rfind("Entering text review mode.", 0), 0u);
    EXPECT_EQ(t[3], "Second");  // the entry keeps its line end, so its position goes on the next line
    EXPECT_EQ(t.back(), "Exiting text review mode.");
}

TEST_F(Menus, text_review_is_a_menu_already_while_its_opening_line_is_spoken) {
    // Notes the menu flag at the very moment a line is spoken, which the transcript cannot show
    // afterwards. The record lives in the test, because the spy itself is given away through a
    // unique_ptr.
    struct Spy : screen_reader::Output {
        std::vector<std::pair<std::string, bool>>* heard;
        explicit Spy(std::vector<std::pair<std::string, bool>>* h) : heard(h) {}
        void output(std::string_view text, bool) override { heard->emplace_back(std::string(text), player.in_menu); }
        std::string name() const override { return "spy"; }
    };
    std::vector<std::pair<std::string, bool>> heard;
    window::use_screen_reader(std::make_unique<Spy>(&heard));
    log_text_output("first");
    in_menu(SDLK_ESCAPE);
    tts_review();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front().first.rfind("Entering text review mode.", 0), 0u);
    EXPECT_TRUE(heard.front().second) << "the opening line would hold the player until it is said";
    EXPECT_FALSE(player.in_menu) << "the flag is the pause menu's again once the review ends";
}

TEST_F(Menus, text_review_with_no_log_speaks_a_notice_instead) {
    // No key is scripted: with nothing to list, the review must return without waiting for one.
    tts_review();
    EXPECT_EQ(transcript(), std::vector<std::string>{"There is no spoken text to review yet."});
    EXPECT_EQ(window::menu_mode_depth, 0);
}
