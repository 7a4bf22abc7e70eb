/*
 * Goes through the options menu one entry per round and checks that the entry changes its own
 * setting, both in setup and in the settings file. A round queues its keys first (choose the
 * entry, work its screen, leave the menu), and options then plays them from start to finish. The
 * table must stand in the same order as options_list, because the row number serves as the menu
 * choice and as the position expected in speech. Changes to setup stay in place from round to
 * round, while the transcript and the settings file start afresh.
 */
#include <functional>

#include "options/setup_options.h"
#include "tests/menus/menus_fixture.h"
#include "update/update_check.h"

using namespace gravindor;
using menus_test::Menus;
namespace fs = std::filesystem;

TEST_F(Menus, each_entry_of_the_options_menu_reaches_its_own_setting) {
    update_check::Updater updates("Gravindor", "0.10.0", 22, "https://127.0.0.1:9/");
    updates.timeout_seconds = 1;
    menu_hooks::updates = &updates;

    // A key for a screen that reads the keyboard itself, with no list menu open.
    auto outside = [this](SDL_Keycode k) {
        // The condition holds the key back until no list menu is open. Without it the options list
        // could take Up as a move and Return as a choice, before the volume screen gets to read
        // them.
        keys->after_reads(3).when([] { return window::menu_mode_depth == 0; }).press(k);
    };
    // choose counts from zero, unlike the answer of scroll_menu, so 1 is the second entry.
    auto no = [this] { choose(1); };

    // script queues keys and changes nothing by itself; applied and saved are asked after the menu
    // has closed.
    struct Case {
        const char* entry;
        std::function<void()> script;  // the keys of the setting's own screen
        std::function<bool()> applied;
        std::function<bool()> saved;  // what the settings file then holds
    };
    // The key and the value are captured by copy, because the check runs long after this call and
    // its arguments are gone.
    auto stored = [this](const char* key, PyValue v) { return [this, key, v] { return setting(key) == v; }; };
    const std::vector<Case> cases = {
        {"Music volume",
         [&] {
             outside(SDLK_UP);
             outside(SDLK_RETURN);
         },
         [] { return setup.music_volume > 0.15; },
         [&] { return setting("music_volume") == PyValue(setup.music_volume); }},
        {"Enhanced Character Voicing", no, [] { return !setup.enhanced_voicing; },
         stored("enhanced_voicing", PyValue(false))},
        {"Auto-scrolling story text", no, [] { return setup.auto_scroll == 0; },
         stored("auto_scroll", PyValue(0))},
        {"Navigation audio cues", no, [] { return setup.blind_nav_cues == 0; },
         stored("blind_nav_cues", PyValue(0))},
        // Fullscreen, after the one size a 1920 by 1080 desktop allows; the window size is never stored.
        {"Screen resolution", [&] { choose(1); }, [] { return window::fullscreen_active; },
         [] { return true; }},
        // Use my screen reader instead.
        {"Text To Speech", [&] { choose(3); }, [] { return !setup.tts.engine.has_value(); },
         [&] { return setting("tts").as_list()[0].is_none(); }},
        {"Ally chatter", no, [] { return !setup.ally_chatter; }, stored("ally_chatter", PyValue(false))},
        {"Look around when idle", no, [] { return !setup.idle_look; }, stored("idle_look", PyValue(false))},
        {"What X reads out",
         [&] {
             choose(0);  // Location
             choose(0);  // Turn it off
             leave();
             leave();
         },
         [] { return setup.readout_off == std::vector<std::string>{"location"}; },
         stored("readout_off", PyValue::list({"location"}))},
        {"3D audio",
         [&] {
             choose(0);  // 3D sound
             choose(1);  // Speakers
             leave();
         },
         [] { return setup.sound_3d == "speakers"; }, stored("sound_3d", PyValue("speakers"))},
        // First person.
        {"Camera view", [&] { choose(1); }, [] { return setup.camera_view == "first"; },
         stored("camera_view", PyValue("first"))},
        {"Automatically check for updates",
         [&] {
             no();  // no check at start-up
             no();  // no check now
         },
         [] { return !setup.update_check; }, stored("update_check", PyValue(false))},
    };

    // Has to hold before the loop indexes both lists with one counter. An added option needs a row
    // here and a new total in the spoken positions below.
    ASSERT_EQ(options_list().size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.entry);
        ASSERT_EQ(options_list()[i], c.entry);
        fs::remove(data("text output.txt"));
        // With last round's file gone, finding one afterwards proves that this round wrote it.
        fs::remove(data("settings.mbs"));
        keys = &events::use_scripted_source();
        keys->fail_when_exhausted_after(2000);

        choose(static_cast<int>(i));
        c.script();
        leave();
        options(1);

        // A key left over means that a screen closed sooner than its script expects.
        EXPECT_TRUE(keys->finished());
        EXPECT_TRUE(c.applied());
        const std::vector<std::string> t = transcript();
        EXPECT_TRUE(said(narrator_case(std::string(c.entry) + " (" + std::to_string(i + 1) + " of 12)")));
        // Once when the menu opens and once when it comes back. In the fourth round, for example,
        // the cursor stood on 4 of 12 when the setting was chosen, yet the menu starts over at 1.
        EXPECT_EQ(std::count(t.begin(), t.end(), std::string("Music volume (1 of 12)")), 2)
            << "shown again from its first entry once the setting's screen returns";
        ASSERT_TRUE(fs::exists(data("settings.mbs")));
        EXPECT_TRUE(c.saved());
    }
    EXPECT_FALSE(player.in_menu);
    EXPECT_EQ(window::menu_mode_depth, 0);
}
