/*
 * Checks the prompts that ask the player for something: yes or no questions, label lists, pauses,
 * the hero's name and free text. As the calls block until they are answered, a test scripts the
 * keys first, then compares the answer and what was spoken. List prompts get their keys through
 * choose and in_menu, text fields through type and key. A refused text entry keeps the field open,
 * so several attempts can be queued for one call.
 */
#include <algorithm>
#include <cmath>

#include "tests/menus/menus_fixture.h"

using namespace gravindor;
using menus_test::Menus;

TEST_F(Menus, a_key_pressed_before_a_yes_no_question_does_not_answer_it) {
    // Were this Return taken as an answer, the question would end on its first entry, Yes, and
    // give 1 instead of 2.
    keys->press(SDLK_RETURN);  // pending before the question opens
    in_menu(SDLK_DOWN);
    in_menu(SDLK_ESCAPE);  // answers No, as the back entry would
    EXPECT_EQ(ask_y_or_n("Really?"), 2);
    EXPECT_EQ(plays_of("sfx/menu appear.ogg"), 1u);
}

TEST_F(Menus, escape_in_a_yes_no_question_answers_no_without_reading_the_entry_again) {
    // Escape is tried from Yes and from No, and must answer 2 both times.
    for (int downs : {0, 1}) {
        SCOPED_TRACE(downs);
        // The transcript keeps growing over both rounds, so the count starts where this round
        // began. Yes is spoken once as the question opens; a second time would mean that Escape
        // had read it again.
        const std::size_t before = transcript().size();
        for (int i = 0; i < downs; ++i) in_menu(SDLK_DOWN);
        in_menu(SDLK_ESCAPE);
        EXPECT_EQ(ask_y_or_n("Really?"), 2);
        EXPECT_TRUE(keys->finished());
        const std::vector<std::string> lines = transcript();
        EXPECT_EQ(
            std::count(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end(), "Yes (1 of 2)"), 1);
    }
}

TEST_F(Menus, choose_one_answers_the_label_index_or_nothing_for_cancel) {
    const std::vector<std::string> labels = {"The setup installer", "The zip archive"};
    choose(1);
    EXPECT_EQ(choose_one("Which would you like to download?", labels), 1);
    // Two labels make a list of three entries with the cancel entry last. Index 1 is therefore the
    // second label, while index 2 lies past the labels and gives nullopt.
    choose(2);
    EXPECT_EQ(choose_one("Which would you like to download?", labels), std::nullopt);
    in_menu(SDLK_DOWN);
    in_menu(SDLK_RETURN);
    EXPECT_FALSE(say_yes("Do you want to download it now?"));
}

TEST_F(Menus, holdup_waits_as_its_kind_and_the_auto_scroll_option_say) {
    // Kind 0 waits for a key only while auto-scroll is off; kind 1 waits and speaks its prompt
    // even with it on.
    setup.auto_scroll = 1;
    holdup(0);  // no key is scripted: it must not wait
    EXPECT_TRUE(transcript().empty());
    keys->after_reads(2).press(SDLK_LSHIFT);
    holdup(1);
    EXPECT_EQ(transcript(), std::vector<std::string>{"Press any key to continue."});
    setup.auto_scroll = 0;
    keys->after_reads(2).press(SDLK_a);
    holdup(0);
    // Both scripted keys must have been used up, which shows that the two waiting calls really did
    // wait. Shift alone is enough to end a pause.
    EXPECT_TRUE(keys->finished());
}

TEST_F(Menus, error_plays_the_cue_and_speaks_only_a_given_message) {
    error();
    EXPECT_EQ(plays_of("sfx/error.ogg"), 1u);
    EXPECT_TRUE(transcript().empty());
    error("5");
    EXPECT_EQ(transcript(), std::vector<std::string>{"5"});
}

TEST_F(Menus, get_name_refuses_short_and_long_names_and_sets_the_case) {
    // Two letters fall just below the lower limit and 31 just above the upper one; three letters
    // are the shortest name accepted.
    type("ab");
    key(SDLK_RETURN);
    type(std::string(31, 'a'));
    key(SDLK_RETURN);
    type("ZED");
    key(SDLK_RETURN);
    EXPECT_EQ(get_name(), "Zed");
    EXPECT_TRUE(said("Names must be at least 3 characters."));
    EXPECT_TRUE(said("Names must be at most 30 characters."));
}

TEST_F(Menus, the_name_taken_is_said_back_as_the_game_took_it) {
    type("aRIA");
    key(SDLK_RETURN);
    EXPECT_EQ(get_name(), "Aria");
    // The spoken name must be the converted one, not the letters as typed.
    EXPECT_EQ(transcript().back(), "Aria it is.");
}

namespace {

// expected carries a kind as well as a value, as the mode decides whether the caller gets text, a
// whole number or a float. refusal is empty where the first attempt is accepted.
struct EntryCase {
    const char* mode;
    std::vector<std::string> attempts;  // each typed and entered; the last one is accepted
    PyValue expected;
    const char* refusal;  // what the earlier attempts are told
};

}  // namespace

TEST_F(Menus, text_box_tests_and_converts_the_entry_by_its_mode) {
    // Text modes refuse what reads as a number, so "5" fails and "5 apples" passes, while words
    // such as "Nan" stay text. Whole numbers may have spaces around them, but not a decimal point
    // or an exponent. In float mode "-1_0e-1" is -10 times 0.1, thus -1.0. Blanks depend on the
    // mode: alpha refuses them, str keeps them, optional turns them into empty text yet leaves the
    // spaces around " Rug " alone.
    const std::vector<EntryCase> cases = {
        {"alpha", {"5", "5 apples"}, "5 apples", "Invalid entry! Please try again!"},
        {"alpha", {"Nan"}, "Nan", ""},
        {"alpha", {"Infinity"}, "Infinity", ""},
        {"alpha", {"-inf"}, "-inf", ""},
        {"str", {"1e3", "  "}, "  ", "Invalid entry! Please try again!"},
        {"alpha", {" ", "x"}, "x", "You must enter something."},
        {"int", {"12.0", "1e2", " 12 "}, 12, "That is not a valid number."},
        {"int", {"abc", "-3"}, -3, "That is not a valid number."},
        {"int", {"1_000"}, 1000, ""},
        {"float", {"2.5.1", "2.5"}, 2.5, "That is not a valid number."},
        {"float", {"-1_0e-1"}, -1.0, ""},
        {"other", {"5"}, "5", ""},
        {"optional", {""}, "", ""},
        {"optional", {"   "}, "", ""},
        {"optional", {"7", " Rug "}, " Rug ", "Invalid entry! Please try again!"},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.attempts.back());
        keys = &events::use_scripted_source();
        keys->fail_when_exhausted_after(2000);
        // Clears the spoken lines, so the refusals counted below belong to this row alone.
        std::filesystem::remove(data("text output.txt"));
        for (const std::string& a : c.attempts) {
            type(a);
            key(SDLK_RETURN);
        }
        PyValue got = text_box("How many?", c.mode);
        // Checked apart from the value, so that 12 as text or as a float cannot pass for the whole
        // number 12.
        EXPECT_EQ(got.kind(), c.expected.kind());
        EXPECT_EQ(got, c.expected);
        const std::vector<std::string> t = transcript();
        const auto refusals = std::count(t.begin(), t.end(), narrator_case(c.refusal));
        // One refusal for each attempt but the last: "12.0", "1e2", " 12 " gives two.
        EXPECT_EQ(static_cast<std::size_t>(refusals), *c.refusal ? c.attempts.size() - 1 : 0u);
    }
}

TEST_F(Menus, text_box_float_mode_refuses_nan_and_infinity) {
    // The three words are refused in turn and the 2 is accepted. This works because a refusal
    // empties the field; otherwise the attempts would run together into one long entry.
    for (const char* word : {"nan", "Inf", "-Infinity", "2"}) {
        type(word);
        key(SDLK_RETURN);
    }
    EXPECT_EQ(text_box("Which?", "float").as_float(), 2.0);
    const std::vector<std::string> t = transcript();
    EXPECT_EQ(std::count(t.begin(), t.end(), narrator_case("That is not a valid number.")), 3);
}

TEST_F(Menus, text_box_escape_clears_backspace_erases_and_f2_reads_back) {
    // The order matters: F2 meets an empty field, Escape clears "abc" so that Return is refused,
    // and Backspace meets the empty field again. The second "abc" loses its last letter, and F2
    // reads "ab" back before Return accepts it.
    key(SDLK_F2);
    type("abc");
    key(SDLK_ESCAPE);
    key(SDLK_RETURN);  // the cleared field is refused
    key(SDLK_BACKSPACE);
    type("abc");
    key(SDLK_BACKSPACE);
    key(SDLK_F2);
    key(SDLK_RETURN);
    EXPECT_EQ(text_box("Name?", "alpha").as_text(), "ab");
    EXPECT_TRUE(said("You have not entered any text."));
    EXPECT_TRUE(said("Entry cleared."));
    EXPECT_TRUE(said("You must enter something."));
    EXPECT_TRUE(said("The field is blank."));
    EXPECT_TRUE(said("You entered: ab"));
    EXPECT_GE(plays_of("sfx/menu back.ogg"), 1u);
    EXPECT_EQ(plays_of("sfx/menu command.ogg"), 1u);
}

TEST_F(Menus, is_number_takes_digits_and_leaves_the_words_inf_and_nan_to_names) {
    // Spaces may surround a number but not split it, and an underscore must stand singly between
    // digits. This agrees with the text box table above, where "1_000" gives 1000 and "1e3" is
    // refused as text.
    for (const char* yes :
         {"5", " -3.5 ", "1e3", "1E-3", ".5", "5.", "1_000"})
        EXPECT_TRUE(is_number(yes)) << yes;
    for (const char* no : {"", "  ", "5 apples", "1 2", "1__0", "_1", "1_", "e3", ".", "1e", "0x10", "infinite",
                           "inf", "-Infinity", "NaN", "+nan"})
        EXPECT_FALSE(is_number(no)) << no;
}
