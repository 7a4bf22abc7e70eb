// The speaking functions: what talk logs, shows and says, when it waits for the neural voice, the
// lighter fasttalk and screen_reader_talk, the quiet-key test, the narrator route following the live option set,
// and the clean-up of leftover speech files.
#include <gtest/gtest.h>

#include "core/game_state.h"
#include "core/speaking.h"
#include "story/lines.h"
#include "tests/game/game_fixture.h"

using namespace game_test;
using gravindor::player;
using gravindor::setup;
using gravindor::talk;
using gravindor::TalkOptions;

namespace {

// Adds nothing to the fixture; it gives these tests their own suite name, and each test still gets
// a newly built fixture object.
class Speaking : public Game {};

TEST_F(Speaking, no_line_and_the_text_of_an_empty_list_do_nothing_at_all) {
    talk(std::nullopt);
    talk("[]");
    // Checks for the file itself, since a transcript read back as empty could not tell a missing
    // log from a blank one.
    EXPECT_FALSE(fs::exists(data("text output.txt")));
    EXPECT_TRUE(reader_lines.empty());
    EXPECT_EQ(screen::presented_frames(), 0);
}

TEST_F(Speaking, narrator_lines_are_sentence_cased_after_the_placeholders_and_character_lines_are_not) {
    player.name = "Brin";
    player.gender = "female";
    // With a female hero _his becomes "her", while the capitals of ENTER and TTS must come through
    // the narrator's casing untouched.
    talk("Hail %p, friend of _prince. Press ENTER for _his TTS.");
    talk("Hail %p, friend of _prince.", {.role = "males"});
    talk("42 SHIPS sail");
    EXPECT_EQ(transcript(),
              (std::vector<std::string>{"Hail Brin, friend of Prince Tovrin. Press ENTER for her TTS.",
                                        "Hail Brin, friend of Prince Tovrin.", "42 SHIPS sail"}));
    EXPECT_EQ(reader_lines, transcript()) << "without an engine every line goes to the screen reader";
    // One frame for each of the three calls: every talk here presents its box exactly once.
    EXPECT_EQ(screen::presented_frames(), 3);
}

TEST_F(Speaking, the_speaker_prefixes_the_logged_line_only_when_named) {
    talk("Welcome, traveller.", {.role = "males", .who = "Innkeeper"});
    // An empty name counts as no speaker, so the logged line must not start with a bare ": ".
    talk("Nobody there.", {.role = "males", .who = ""});
    EXPECT_EQ(transcript(), (std::vector<std::string>{"Innkeeper: Welcome, traveller.", "Nobody there."}));
    EXPECT_EQ(reader_lines, (std::vector<std::string>{"Welcome, traveller.", "Nobody there."}))
        << "the spoken line carries no name";
}

TEST_F(Speaking, the_dialogue_box_gets_a_name_tag_when_a_speaker_is_named) {
    talk("A line with a speaker.", {.who = "Aria"});
    // The copy keeps the tagged frame, because the second talk presents a new one before the two
    // are compared.
    raster::Surface tagged = raster::copy(screen::last_presented());
    talk("A line with a speaker.");
    SDL_Surface* plain = screen::last_presented();
    // A fatal check, so that the loop below never compares frames of different widths, where a
    // column could lie outside the tagged frame.
    ASSERT_EQ(tagged->w, plain->w);
    bool differs = false;
    // Samples every second pixel of every second row and stops at the first difference; a name tag
    // is large enough to be hit that way.
    for (int y = 0; y < plain->h && !differs; y += 2)
        for (int x = 0; x < plain->w && !differs; x += 2)
            differs = !same_colour(raster::get_pixel(tagged.get(), x, y), raster::get_pixel(plain, x, y));
    EXPECT_TRUE(differs);
}

// One row of the waiting table: the menu state and options talk is called with, and whether it
// should return only after the speech has ended.
struct WaitCase {
    const char* name;
    bool in_menu;
    TalkOptions options;
    bool waits;
};

TEST_F(Speaking, talk_waits_for_the_neural_voice_only_where_its_flags_allow) {
    start_engine();
    // With wait left unset, talk waits unless the hero is in a menu or the line is interrupting or
    // polite. An explicit wait overrides this both ways: true waits even in a menu, false returns
    // at once even for a plain line.
    const WaitCase cases[] = {
        {"plain line", false, {}, true},
        {"inside a menu", true, {}, false},
        {"interrupting", false, {.interrupt = true}, false},
        {"polite", false, {.polite = true}, false},
        {"inside a menu, told to wait", true, {.wait = true}, true},
        {"interrupting, told to wait", false, {.interrupt = true, .wait = true}, true},
        {"polite, told to wait", false, {.polite = true, .wait = true}, true},
        {"plain line, told not to wait", false, {.wait = false}, false},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's name makes each text unique, so the last voiced line can only come from this
        // round.
        std::string line = std::string("Case ") + c.name + ".";
        // Cached under the narrator's casing, because that is the text talk hands to the engine,
        // as the check on voiced() confirms.
        cache_line(gravindor::narrator_case(line));
        player.in_menu = c.in_menu;
        double t0 = game_clock::now();
        talk(line, c.options);
        EXPECT_EQ(voiced().back(), gravindor::narrator_case(line));
        if (c.waits) {
            EXPECT_FALSE(engine->busy());
            EXPECT_GE(game_clock::now() - t0, 0.5);
        } else {
            EXPECT_TRUE(engine->busy());
            EXPECT_LT(game_clock::now() - t0, 0.1);
        }
        // Cases that do not wait leave their line playing. Without this stop, the next round could
        // find the engine busy with the old line.
        engine->stop();
    }
    EXPECT_TRUE(reader_lines.empty());
}

TEST_F(Speaking, a_characters_spoken_line_is_waited_for_and_followed_by_a_short_pause) {
    start_engine();
    cache_line("Hello there.", 0.5);
    double t0 = game_clock::now();
    gravindor::do_character(nullptr, "Hello there.");
    EXPECT_EQ(voiced().back(), "Hello there.");
    EXPECT_FALSE(engine->busy());
    EXPECT_GE(game_clock::now() - t0, 0.65) << "half a second of speech, then 150 ms";
}

TEST_F(Speaking, a_line_the_screen_reader_took_is_never_waited_for) {
    start_engine();
    // Only the option is cleared; the engine started above still exists. The line must go to the
    // screen reader by the option alone, even with wait set to true.
    setup.tts.engine.reset();
    double t0 = game_clock::now();
    talk("To the screen reader.", {.wait = true});
    // Exact equality on purpose: even the shortest wait would move the clock and fail this.
    EXPECT_EQ(game_clock::now(), t0);
    EXPECT_EQ(reader_lines, (std::vector<std::string>{"To the screen reader."}));
    EXPECT_TRUE(voiced().empty());
}

TEST_F(Speaking, the_narrator_route_follows_the_live_option_set_line_by_line) {
    start_engine();
    cache_line("First line.");
    talk("First line.", {.wait = false});
    setup.tts.engine.reset();
    talk("Second line.", {.wait = false});
    setup.tts.engine = 0;
    // The first line was not waited for and may still be playing, so it is cut before the third is
    // spoken.
    engine->stop();
    cache_line("Third line.");
    talk("Third line.", {.wait = false});
    // Only the line spoken while the option was empty lands here, so the route is chosen at each
    // call and not once at start-up.
    EXPECT_EQ(reader_lines, (std::vector<std::string>{"Second line."}));
    EXPECT_EQ(voiced(), (std::vector<std::string>{"First line.", "Third line."}));
}

TEST_F(Speaking, a_shift_key_leaves_the_line_playing_and_a_letter_cuts_it_and_the_wait) {
    start_engine();
    cache_line("Listen to all of this.");
    // The key is scheduled before talk is called, because talk does not return until its wait is
    // over.
    keys->after(0.1).press(SDLK_LSHIFT);
    double t0 = game_clock::now();
    talk("Listen to all of this.");
    EXPECT_GE(game_clock::now() - t0, 0.5);

    cache_line("Cut this short.");
    keys->after(0.1).press(SDLK_a);
    t0 = game_clock::now();
    talk("Cut this short.");
    // The letter comes at 0.1 s and an uncut line lasts at least 0.5 s, so a limit of 0.3 s tells
    // a cut wait from a full one.
    EXPECT_LT(game_clock::now() - t0, 0.3);
    EXPECT_FALSE(engine->busy());
    EXPECT_TRUE(events::get().empty()) << "the keys read during the wait reach nobody";
}

TEST_F(Speaking, wait_for_speech_returns_at_once_without_an_engine) {
    double t0 = game_clock::now();
    gravindor::wait_for_speech();
    EXPECT_EQ(game_clock::now(), t0);
}

TEST_F(Speaking, fasttalk_queues_as_the_narrator_without_box_case_or_wait_and_talk2_uses_the_screen_reader) {
    start_engine();
    player.name = "Brin";
    // Both the raw and the filled text are cached, so either could be voiced; the check on
    // voiced() then shows that the placeholder was filled first.
    cache_line("Quick WORD from %p");
    cache_line("Quick WORD from Brin");
    double t0 = game_clock::now();
    gravindor::fasttalk("Quick WORD from %p");
    EXPECT_EQ(game_clock::now(), t0);
    EXPECT_TRUE(engine->busy());
    EXPECT_EQ(voiced(), (std::vector<std::string>{"Quick WORD from Brin"}));

    gravindor::screen_reader_talk("Only the READER, %p");
    EXPECT_EQ(reader_lines, (std::vector<std::string>{"Only the READER, Brin"}));
    EXPECT_EQ(transcript(), (std::vector<std::string>{"Quick WORD from Brin", "Only the READER, Brin"}));
    // Still zero after both calls: neither function draws the dialogue box.
    EXPECT_EQ(screen::presented_frames(), 0);
}

TEST_F(Speaking, talk_stop_answers_1_only_for_speech_cutting_keys_outside_menus) {
    events::KeyState none;
    for (SDL_Keycode quiet : {SDLK_LSHIFT, SDLK_RSHIFT, SDLK_LALT, SDLK_RALT, SDLK_LGUI, SDLK_RGUI,
                              SDLK_CAPSLOCK, SDLK_NUMLOCKCLEAR})
        EXPECT_EQ(gravindor::talk_stop(none, quiet), 0) << SDL_GetKeyName(quiet);
    // Left Ctrl belongs here and not with the quiet keys: unlike Shift, Alt and the GUI keys, it
    // cuts speech.
    for (SDL_Keycode key : {SDLK_a, SDLK_LCTRL, SDLK_RETURN, SDLK_F1, SDLK_SPACE})
        EXPECT_EQ(gravindor::talk_stop(none, key), 1) << SDL_GetKeyName(key);
    // The same A key that answered 1 above must answer 0 once a menu is open.
    player.in_menu = true;
    EXPECT_EQ(gravindor::talk_stop(none, SDLK_a), 0);
}

TEST_F(Speaking, clean_talky_removes_exactly_the_leftover_files_present) {
    write_file(data("talky.wav"), "x");
    write_file(data("talky3.wav"), "x");
    // A similar name outside the set that is cleaned: it must survive, which a removal by the
    // pattern talky*.wav would not allow.
    write_file(data("talky5.wav"), "x");
    gravindor::clean_talky();
    EXPECT_FALSE(fs::exists(data("talky.wav")));
    EXPECT_FALSE(fs::exists(data("talky3.wav")));
    EXPECT_TRUE(fs::exists(data("talky5.wav")));
    // A second call, with nothing left to remove, must pass quietly; an exception here would fail
    // the test.
    gravindor::clean_talky();
}

TEST(StoryText, placeholders_are_filled_in_order_with_the_heros_words) {
    // This test has no fixture, so it resets the global hero itself; otherwise values set by an
    // earlier test could leak into the filled lines.
    gravindor::reset_game_state();
    player.name = "Brin";
    player.rank = "Captain";
    // Rank and frog both show up in %p: "Captain" goes before the name and "the frog" after it,
    // giving "Captain Brin the frog" in the first row.
    player.frog = 1;
    struct Case {
        const char* gender;
        const char* line;
        const char* filled;
    } cases[] = {
        {"male", "%p met %boss and %b2", "Captain Brin the frog met Vizoveviv and the King of Chaos"},
        {"female", "_he told _his %son _him_self", "she told her daughter herherself"},
        {"non-binary", "_he, _his, _him, _self, %son", "they, their, they, themself, descendant"},
        {"male", "%elder and _prince", "Corwin and Prince Tovrin"},
    };
    for (const Case& c : cases) {
        // Only the gender changes from row to row; name, rank and frog stay as set above.
        player.gender = c.gender;
        EXPECT_EQ(gravindor::subs(c.line), c.filled) << c.line;
    }
}

}  // namespace
