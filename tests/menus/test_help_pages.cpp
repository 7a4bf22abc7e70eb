/*
 * Drives the game's help menu and its pages by keys scripted ahead, then checks what reached the
 * browser hook, the transcript, the mixer and the music hook. Keys are queued before open_page,
 * get_help or start_menu is called, because those calls come back to the test only when the
 * scripted keys have led them out. The fixture's `opened` list ties the two sides together: the
 * hook fills it and on_page holds its key until it has an entry. Tests with several rounds
 * therefore clear it, and where needed the transcript and the mixer's record, before each round.
 */
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "base/browser.h"
#include "tables/building.h"
#include "tests/menus/menus_fixture.h"
#include "tests/sounds/sounds_fixture.h"
#include "update/update_check.h"

using namespace gravindor;
namespace fs = std::filesystem;

namespace {

// The help menu and its pages: a logo and the two music tracks the pages use, in a sound archive
// of the test's own, and the game's own browser opener kept for the test that needs it.
class HelpPages : public menus_test::Menus {
  protected:
    void SetUp() override {
        // Taken before Menus::SetUp, which puts a recorder in this hook. Read afterwards,
        // game_open_url would hold that recorder and no opener program would ever be started by
        // the tests that call it.
        auto game_opener = menu_hooks::open_url;
        Menus::SetUp();
        game_open_url = game_opener;
        tables::build_menu_tables();
        // With a single logo in the list, whichever one a page picks has this name, so plays_of
        // can count it exactly.
        sounds::logos = {named_sound("sfx/logos/1.ogg")};
        sounds::all_sfx.add("sfx/logos/1.ogg", sounds::logos[0]);
        sounds::menu_music = "sfx/music/menu1.ogg";
        sounds::intro_music = "sfx/music/intro.ogg";
        sounds_test::write_archive(sounds::archive_location(), {{sounds::menu_music, sounds_test::real_ogg()},
                                                              {sounds::intro_music, sounds_test::real_ogg()}});
        // Replaces the base fixture's recorder with one that also notes the time, so a test can
        // tell how soon after its start a page was handed over.
        menu_hooks::open_url = [this](const std::string& url) {
            opened.push_back(url);
            opened_at = game_clock::now();
            return true;
        };
    }

    // A key for the page screen, once the page has been handed to the browser.
    void on_page(SDL_Keycode k) {
        // The condition looks at the whole of `opened`, so an entry left from an earlier round
        // would let the key go before the new page is up. Clear the list before each further page.
        keys->after_reads(3).when([this] { return !opened.empty(); }).press(k);
    }
    // A plain path, not a web address: the space in "change log.html" stays a space here, while
    // the online copy is expected with %20 in its place.
    static std::string local(const std::string& name) {
        return fs::current_path().string() + "/data/" + name;
    }
    static std::string announcement(const std::string& spoken) {
        return narrator_case("displaying the " + spoken +
                             " in your web browser. Press return, Enter or Space to continue.");
    }
    // Keeps the order of the record, which reaches back to the last mixer::clear_recorded. A count
    // taken in a loop is right only if each round clears it first.
    static std::vector<mixer::Action> music_actions(mixer::Action::Kind kind) {
        std::vector<mixer::Action> out;
        for (const mixer::Action& a : mixer::recorded())
            if (a.kind == kind) out.push_back(a);
        return out;
    }

    std::function<bool(const std::string&)> game_open_url;
    double opened_at = -1;
};

TEST_F(HelpPages, each_page_opens_its_local_copy_offline_and_its_web_copy_online) {
    struct Case {
        const char* what;
        bool online;
        std::string address;
        const char* spoken;
        bool intro_music;
    };
    const std::vector<Case> cases = {
        {"help", false, local("help.html"), "Game Manual", false},
        {"help", true, tables::DOCS_link + "help.html", "Game Manual", false},
        {"credits", false, local("credits.html"), "Game Credits", true},
        {"credits", true, tables::DOCS_link + "credits.html", "Game Credits", true},
        {"changes", false, local("change log.html"), "Change Log", false},
        {"changes", true, tables::DOCS_link + "change%20log.html", "Change Log", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.online ? " online" : " offline"));
        opened.clear();
        music.clear();
        mixer::clear_recorded();
        // The check below reads the front of the transcript, which has to be this case's
        // announcement and not one left by the case before.
        fs::remove(data("text output.txt"));
        menu_hooks::active_net = [&c] { return c.online; };
        const double start = game_clock::now();
        on_page(SDLK_RETURN);
        open_page(c.what, 1);

        EXPECT_EQ(opened, std::vector<std::string>{c.address});
        EXPECT_EQ(transcript().front(), announcement(c.spoken));
        const std::vector<mixer::Action> fades = music_actions(mixer::Action::Kind::music_fadeout);
        ASSERT_EQ(fades.size(), 1u);
        EXPECT_EQ(fades[0].fade_ms, 1234);
        EXPECT_EQ(plays_of("sfx/logos/1.ogg"), 1u);
        // Two bounds fix the order of events: the address goes out within half a second of the
        // start, yet open_page takes at least three seconds in all. Opening the browser after the
        // logo would break the first bound, and dropping the wait the second.
        EXPECT_LT(opened_at - start, 0.5) << "the page is handed to the browser first";
        EXPECT_GE(game_clock::now() - start, 3.0)
            << "the logo and three seconds come before the announcement";
        // Compares two truths. For the credits the music hook must have been asked for the intro
        // track once and nothing else; for the other pages it is enough that the record is not
        // exactly that.
        EXPECT_EQ(music == std::vector<std::string>{sounds::intro_music}, c.intro_music);
    }
}

TEST_F(HelpPages, a_manual_no_browser_shows_is_not_announced_and_is_offered_to_be_read_in_the_game) {
    game_test::write_file(
        data("help.html"),
        "<html><head><title>Manual</title><style>p {}</style></head><body>\n<h1>Playing</h1>\n"
        "<p>Walk with the arrow keys &amp; listen.</p><ul><li>R says where you are.</li></ul>"
        "<table>\n<thead><tr><th scope=\"col\">Key</th> <th scope=\"col\">What it does</th></tr></thead>\n"
        "<tr><th scope=\"row\">Up, Down</th><td>walk forward, step back</td></tr></table>"
        "<p><code>data/view3d.json</code> holds the view's own settings.</p></body></html>");
    // Below zero means the failure has not been announced yet. The key's condition is polled many
    // times, and this mark lets only the first poll that finds the message set the time, counted
    // from the failed opening.
    double answered_after = -1;
    menu_hooks::open_url = [this, &answered_after](const std::string& url) {
        opened.push_back(url);
        opened_at = game_clock::now();
        return false;
    };
    in_menu(SDLK_RETURN);  // the help menu's manual
    keys->after_reads(3)
        .when([&] {
            if (answered_after < 0 &&
                said("The game manual could not be opened in a web browser. It is the file " +
                     local("help.html") + "."))
                answered_after = game_clock::now() - opened_at;
            // The message alone is not enough: Return must also wait until a menu is open, so that
            // it answers the question whether to read the manual here.
            return answered_after >= 0 && window::menu_mode_depth > 0;
        })
        .press(SDLK_RETURN);  // Yes, read it here
    // The reader starts on item 1, so five steps down reach item 6, and each of the six lines
    // checked below gets spoken.
    for (int i = 0; i < 5; ++i) in_menu(SDLK_DOWN);
    in_menu(SDLK_ESCAPE);  // out of the reader, back to the help menu
    leave();
    get_help(1);
    EXPECT_TRUE(keys->finished());
    const std::vector<std::string> t = transcript();
    EXPECT_EQ(std::count(t.begin(), t.end(), narrator_case("Help menu")), 2)
        << "Escape in the reader goes back to the help menu it came from";
    EXPECT_EQ(opened, std::vector<std::string>{local("help.html")});
    EXPECT_FALSE(said(announcement("Game Manual")));
    EXPECT_TRUE(said("The game manual could not be opened in a web browser. It is the file " +
                     local("help.html") + "."));
    EXPECT_LT(answered_after, 0.5) << "a failed opener is answered at once, with no logo first";
    EXPECT_EQ(plays_of("sfx/logos/1.ogg"), 0u);
    // The six items are the heading, the paragraph, the list entry, the two table rows and the
    // last paragraph. The title and the style rule are not among them; reading either as an item
    // would raise the total.
    EXPECT_TRUE(said("Playing (1 of 6)"));
    EXPECT_TRUE(said("Walk with the arrow keys & listen. (2 of 6)"));
    EXPECT_TRUE(said("R says where you are. (3 of 6)"));
    // A table row is its cells with a pause between them; a path keeps its case.
    EXPECT_TRUE(said("Key: What it does (4 of 6)"));
    EXPECT_TRUE(said("Up, Down: walk forward, step back (5 of 6)"));
    EXPECT_TRUE(said("data/view3d.json holds the view's own settings. (6 of 6)"));
}

TEST_F(HelpPages, an_opener_that_ends_at_once_with_a_failure_shows_no_page) {
    const fs::path opener = root() / "opener";
    game_test::write_file(opener, "#!/bin/sh\nexit 3\n");
    ::chmod(opener.c_str(), 0755);
    browser::set_opener(opener.string());
    // Records the address and then runs the real opener, so the result comes from the script's
    // exit status 3 and not from a made-up answer.
    menu_hooks::open_url = [this](const std::string& url) {
        opened.push_back(url);
        return game_open_url(url);
    };
    in_menu(SDLK_DOWN);  // No
    in_menu(SDLK_RETURN);
    open_page("help", 1);
    EXPECT_TRUE(keys->finished());
    EXPECT_FALSE(said(announcement("Game Manual")));
    EXPECT_TRUE(said("The game manual could not be opened in a web browser. It is the file " +
                     local("help.html") + "."));
}

TEST_F(HelpPages, a_page_waits_for_return_space_or_keypad_enter_and_other_keys_do_not_end_it) {
    for (SDL_Keycode ending : {SDLK_RETURN, SDLK_SPACE, SDLK_KP_ENTER}) {
        SCOPED_TRACE(ending);
        opened.clear();
        keys = &events::use_scripted_source();
        keys->fail_when_exhausted_after(2000);
        // Read anew in each round, since F6 in the round before has already raised it.
        const double volume = setup.music_volume;
        on_page(SDLK_ESCAPE);
        keys->after_reads(3).press(SDLK_a);
        keys->after_reads(3).press(SDLK_F1);
        keys->after_reads(3).press(SDLK_F6);  // music one step louder, saved
        keys->after_reads(3).press(ending);
        open_page("help", 1);
        // If Escape, A, F1 or F6 had ended the page, the keys after it would still be waiting and
        // the script would not be finished.
        EXPECT_TRUE(keys->finished());
        EXPECT_GT(setup.music_volume, volume);
        EXPECT_EQ(setting("music_volume"), PyValue(setup.music_volume));
    }
}

TEST_F(HelpPages, f4_on_a_page_quits_at_once_at_the_title_and_asks_once_the_game_runs) {
    // The fixture's exit recorder throws only for 0. For 1 it returns, so a Return is scripted
    // after F4 to bring open_page back to the test; in the second half the exception itself leaves
    // the page.
    menu_hooks::game_started = 1;
    on_page(SDLK_F4);
    keys->after_reads(3).press(SDLK_RETURN);
    open_page("help", 1);
    EXPECT_EQ(exits, std::vector<int>{1});

    menu_hooks::game_started = 0;
    opened.clear();
    on_page(SDLK_F4);
    EXPECT_THROW(open_page("help", 0), menus_test::Exited);
    EXPECT_EQ(exits, (std::vector<int>{1, 0}));
}

TEST_F(HelpPages, from_the_title_the_menu_music_restarts_quietly_and_from_play_the_game_takes_over) {
    struct Case {
        int x;
        int game_started;
        bool menu_music_restarts;
        bool back_to_play;
    };
    const std::vector<Case> cases = {
        {0, 0, true, false},
        {1, 1, false, true},
        {3, 1, false, true},
    };
    // Chosen apart from the 0.25 expected at the title, so the last volume set shows which of the
    // two ways the page ended.
    setup.music_volume = 0.6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        opened.clear();
        mixer::clear_recorded();
        menu_hooks::game_started = c.game_started;
        player.in_menu = true;
        on_page(SDLK_RETURN);
        open_page("changes", c.x);

        const std::vector<mixer::Action> loads = music_actions(mixer::Action::Kind::music_load);
        EXPECT_EQ(loads.size(), c.menu_music_restarts ? 1u : 0u);
        if (!loads.empty()) {
            EXPECT_EQ(loads[0].sound, sounds::menu_music);
        }
        const std::vector<mixer::Action> volumes = music_actions(mixer::Action::Kind::music_volume);
        ASSERT_FALSE(volumes.empty());
        // Only the last change counts, as the page may set the volume several times on its way
        // out.
        EXPECT_DOUBLE_EQ(volumes.back().volume, c.back_to_play ? 0.6 : 0.25);
        EXPECT_EQ(player.in_menu, !c.back_to_play);
    }
}

TEST_F(HelpPages, credits_on_the_title_menu_play_the_intro_music_and_bring_the_menu_music_back) {
    choose(2);  // Credits
    on_page(SDLK_RETURN);
    choose(4);  // Quit
    EXPECT_THROW(start_menu(), menus_test::Exited);
    EXPECT_EQ(opened, std::vector<std::string>{local("credits.html")});
    EXPECT_EQ(music, (std::vector<std::string>{sounds::menu_music, sounds::intro_music, sounds::menu_music}));
    // The music hook is a recorder and loads nothing, so its three entries leave no trace in the
    // mixer. The one load is the menu music restarted directly when the page ends, as in the title
    // case above.
    const std::vector<mixer::Action> loads = music_actions(mixer::Action::Kind::music_load);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].sound, sounds::menu_music);
}

TEST_F(HelpPages, the_browser_opener_gets_the_address_as_one_argument) {
    const fs::path args = root() / "opener args.txt";
    const fs::path opener = root() / "opener";
    // The script writes one line per argument into a ".part" file and renames it when done, so the
    // real name appears only with its full content. An address split at its space would give two
    // lines instead of one.
    game_test::write_file(opener, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                      args.string() + ".part\"\nmv \"" + args.string() + ".part\" \"" +
                                      args.string() + "\"\n");
    ::chmod(opener.c_str(), 0755);
    browser::set_opener(opener.string());
    menu_hooks::open_url = [this](const std::string& url) {
        opened.push_back(url);
        return game_open_url(url);
    };
    on_page(SDLK_RETURN);
    open_page("changes", 1);
    // The opener is a process of its own and may still be running when open_page returns. The wait
    // is at most 500 times 10 ms, five seconds.
    for (int i = 0; i < 500 && !fs::exists(args); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(game_test::read_file(args), local("change log.html") + "\n");
}

TEST_F(HelpPages, the_help_menu_lists_the_manual_first_and_reaches_each_entry_once) {
    // The address is on this machine itself and the timeout one second, so the update entry comes
    // quickly to its failure line without needing a network.
    update_check::Updater updates("Gravindor", "0.10.0", 22, "https://127.0.0.1:9/");
    updates.timeout_seconds = 1;
    menu_hooks::updates = &updates;
    struct Case {
        const char* entry;
        std::function<void()> script;
        std::vector<std::string> opened;
        std::vector<std::string> lines;  // said, in this order
    };
    std::vector<std::string> about;
    for (const std::string& line : tables::ABOUT) about.push_back(narrator_case(line));
    about.push_back("Press any key to continue.");
    const std::vector<Case> cases = {
        {"Gravindor: Return of the Brandkeep Manual",
         [&] { on_page(SDLK_RETURN); },
         {local("help.html")},
         {announcement("Game Manual")}},
        {"Learn game sounds",
         [&] { leave(); },
         {},
         {narrator_case("Select a descriptor to hear it's sound.")}},
        {"View the Change Log",
         [&] { on_page(SDLK_RETURN); },
         {local("change log.html")},
         {announcement("Change Log")}},
        {"Check for Update",
         [] {},
         {},
         {"Checking for updates...", narrator_case("Unable to connect to Mirthwick Blue Software")}},
        {"About",
         [&] {
             // About opens no page, so on_page would wait for ever; the key waits for the prompt
             // instead.
             keys->after_reads(3).when([this] { return said("Press any key to continue."); }).press(SDLK_a);
         },
         {},
         about},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.entry);
        opened.clear();
        fs::remove(data("text output.txt"));
        keys = &events::use_scripted_source();
        keys->fail_when_exhausted_after(2000);
        // The position in `cases` is the position in the menu, so the table has to keep the menu's
        // order: index 3 chooses "Check for Update".
        choose(static_cast<int>(i));
        c.script();
        get_help(3);

        EXPECT_TRUE(keys->finished());
        EXPECT_EQ(opened, c.opened);
        const std::vector<std::string> t = transcript();
        EXPECT_EQ(t[1], narrator_case("Gravindor: Return of the Brandkeep Manual (1 of 5)"));
        EXPECT_EQ(std::count(t.begin(), t.end(), narrator_case("Help menu")), 1) << "one choice, then back";
        auto at = std::find(t.begin(), t.end(), c.lines.front());
        ASSERT_NE(at, t.end());
        // The range is cut at the transcript's end. If five lines are expected and three are left,
        // three are compared with five and the check fails, with no read past the end.
        EXPECT_EQ(std::vector<std::string>(at, at + std::min<std::ptrdiff_t>(t.end() - at, c.lines.size())),
                  c.lines);
    }
}

TEST_F(HelpPages, escape_in_the_help_menu_opens_nothing) {
    leave();
    get_help(1);
    EXPECT_TRUE(opened.empty());
    // Leaving without a choice must take the hero out of the menu too, as closing a page does when
    // play goes on.
    EXPECT_FALSE(player.in_menu);
}

}  // namespace
