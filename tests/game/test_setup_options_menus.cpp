// The option menus for 3D audio, the camera, the X readout, the on/off switches, the window size and
// the update check, driven with scripted keys: the lines spoken, the settings written and the values
// applied.
#include <gtest/gtest.h>

#include <algorithm>

#include "menus/menus.h"
#include "options/setup_options.h"
#include "tests/game/game_fixture.h"
#include "update/update_check.h"

using namespace game_test;
using gravindor::setup;

namespace {

// Each test queues its keys first and then calls a menu method on the shared setup, which works
// through them in order. The numbers given to choose count from 0 while the spoken positions count
// from 1, so choose(1) lands on the line ending in (2 of 3).
class OptionMenus : public Game {
  protected:
    std::size_t times_said(const std::string& line) const {
        std::vector<std::string> t = transcript();
        return static_cast<std::size_t>(std::count(t.begin(), t.end(), line));
    }
    // The question opens on Yes, so Enter alone takes it; no() has to step down first, which is
    // why a declined question speaks both answers.
    void yes() { in_menu(SDLK_RETURN); }
    void no() { choose(1); }
};

TEST_F(OptionMenus, choosing_speakers_is_saved_at_once_and_shown_on_the_next_pass) {
    choose(0);  // 3D sound
    choose(1);  // Speakers
    PyValue saved_before_leaving;
    // This step holds the Escape key back until a menu is open again after the choice, then copies
    // the stored value while the audio menu is still up. Reading it after audio_menu() returns
    // would not tell a save made at once from one made on leaving.
    keys->after_reads(3).when([&] {
        if (window::menu_mode_depth == 0) return false;
        saved_before_leaving = setting("sound_3d");
        return true;
    });
    keys->press(SDLK_ESCAPE);
    setup.audio_menu();
    EXPECT_EQ(saved_before_leaving, PyValue("speakers"));
    EXPECT_EQ(setting("sound_3d"), PyValue("speakers"));
    EXPECT_EQ(setup.sound_3d, "speakers");
    EXPECT_TRUE(said("3D audio. Changes take effect the next time you start the game."));
    EXPECT_TRUE(said("Select how you listen."));
    EXPECT_TRUE(said("Speakers. A wider stereo sound for speakers. (2 of 3)"));
    EXPECT_TRUE(said("3D sound is set to Speakers. This takes effect the next time you start the game."));
    EXPECT_TRUE(said("3D sound: Speakers (1 of 3)"));
    EXPECT_EQ(times_said("3D sound: Headphones (1 of 3)"), 1u);
}

TEST_F(OptionMenus, an_unknown_sound_mode_shows_as_headphones_and_stays_stored_until_changed) {
    // These values go into memory here, not into the file. The list falls back to Headphones for
    // display alone, and the stored values checked below get there through the menu's own save.
    setup.sound_3d = "surround";
    setup.audio_latency = "sluggish";
    leave();
    setup.audio_menu();
    EXPECT_TRUE(said("3D sound: Headphones (1 of 3)"));
    EXPECT_EQ(setting("sound_3d"), PyValue("surround"));
    EXPECT_EQ(setting("audio_latency"), PyValue("sluggish"));
}

TEST_F(OptionMenus, the_audio_delay_and_the_restore_question_change_and_save_as_answered) {
    setup.sound_3d = "stereo";
    choose(1);  // Audio delay
    choose(2);  // Relaxed
    choose(2);  // Restore defaults
    no();
    // The list opens at the start, again after Relaxed and again after the no, which makes three
    // readings of its first line. This last key closes it.
    leave();
    setup.audio_menu();
    EXPECT_EQ(setup.audio_latency, "relaxed");
    EXPECT_EQ(setup.sound_3d, "stereo");
    EXPECT_TRUE(said("Audio delay is set to Relaxed. This takes effect the next time you start the game."));
    EXPECT_TRUE(said("Restore the 3D audio settings to headphones with a normal audio delay?"));
    EXPECT_EQ(times_said("3D sound: Plain stereo (1 of 3)"), 3u) << "the list is shown again after a no";
    EXPECT_EQ(setting("audio_latency"), PyValue("relaxed"));

    choose(2);
    yes();
    leave();
    setup.audio_menu();
    EXPECT_EQ(setup.sound_3d, "headphones");
    EXPECT_EQ(setup.audio_latency, "normal");
    EXPECT_TRUE(
        said("The 3D audio settings are restored. This takes effect the next time you start the game."));
    EXPECT_EQ(setting("sound_3d"), PyValue("headphones"));
}

TEST_F(OptionMenus, the_camera_menu_stores_a_choice_and_saves_even_without_one) {
    leave();
    setup.camera_menu();
    EXPECT_TRUE(said("Camera view. It is currently behind the hero."));
    EXPECT_EQ(setting("camera_view"), PyValue("third"));

    // No leave() is needed here: the camera menu closes after a choice, where the audio list opens
    // again.
    choose(1);
    setup.camera_menu();
    EXPECT_EQ(setup.camera_view, "first");
    EXPECT_TRUE(said("The camera is now first person."));
    EXPECT_EQ(setting("camera_view"), PyValue("first"));

    // An unknown view is described as the first-person one, not as the third-person view that the
    // first call reported.
    setup.camera_view = "fisheye";
    leave();
    setup.camera_menu();
    EXPECT_TRUE(said("Camera view. It is currently through the hero's eyes."));
}

TEST_F(OptionMenus, the_readout_list_shows_nine_parts_and_each_part_offers_the_moves_it_can_make) {
    in_menu(SDLK_RETURN);  // Location, the first part
    // Down reads the second entry of the part's own menu. The first part cannot go earlier and the
    // last cannot go later, so those two have two entries, while a part in the middle has three.
    in_menu(SDLK_DOWN);
    leave();
    in_menu(SDLK_END);
    in_menu(SDLK_UP);
    in_menu(SDLK_RETURN);  // Wall hangings, the last part
    in_menu(SDLK_DOWN);
    leave();
    in_menu(SDLK_HOME);
    choose(2);  // Room description, in the middle
    leave();
    leave();
    setup.readout_menu();
    EXPECT_TRUE(said("Location: on, number 1 of 9 (1 of 10)"));
    EXPECT_TRUE(said("Restore the usual order, with everything on (10 of 10)"));
    EXPECT_TRUE(said("Location is on, number 1 of 9."));
    EXPECT_TRUE(said("Move it later (2 of 2)"));
    EXPECT_TRUE(said("Wall hangings, windows and clocks is on, number 9 of 9."));
    EXPECT_TRUE(said("Move it earlier (2 of 2)"));
    EXPECT_TRUE(said("Room description is on, number 3 of 9."));
    EXPECT_TRUE(said("Turn it off (1 of 3)"));
    EXPECT_TRUE(setup.readout_order.empty());
}

TEST_F(OptionMenus, moving_people_earlier_stores_the_whole_order_and_switching_signs_off_keeps_its_place) {
    // In the usual order People follows Room description, so one move earlier swaps the two:
    // location, facing, room, people becomes location, facing, people, room.
    choose(3);  // People
    choose(1);  // Move it earlier
    leave();
    choose(5);  // Signs
    choose(0);  // Turn it off
    leave();
    leave();
    setup.readout_menu();
    EXPECT_TRUE(said("People is now number 3 of 9."));
    EXPECT_TRUE(said("People is on, number 3 of 9."));
    EXPECT_TRUE(said("Signs is off."));
    EXPECT_TRUE(said("Signs is off, number 6 of 9."));
    // The order was empty before the move and now names nine parts. Signs stays at index 5, its
    // number 6 of 9, because being off is kept in a list of its own.
    const std::vector<std::string> order = {"location", "facing", "people", "room",    "chests",
                                            "signs",    "things", "exits",  "hangings"};
    EXPECT_EQ(setup.readout_order, order);
    EXPECT_EQ(setup.readout_off, (std::vector<std::string>{"signs"}));
    PyValue stored = setting("readout_order");
    ASSERT_EQ(stored.as_list().size(), 9u);
    EXPECT_EQ(stored.as_list()[2], PyValue("people"));
    std::vector<std::string> plan = gravindor::readout_plan(setup);
    EXPECT_EQ(std::count(plan.begin(), plan.end(), "signs"), 0);
}

TEST_F(OptionMenus, restoring_the_readout_empties_both_lists_and_declining_changes_nothing) {
    // The list skips compass, puts exits first and fills up with the parts this order does not
    // name, so it still shows nine.
    setup.readout_order = {"exits", "compass", "location"};
    setup.readout_off = {"room"};
    in_menu(SDLK_END);
    in_menu(SDLK_RETURN);
    no();
    leave();
    setup.readout_menu();
    EXPECT_TRUE(said("Exits and doors: on, number 1 of 9 (1 of 10)")) << "the unknown key is not shown";
    // After the no, room is still off in the file and the order keeps its three keys, compass
    // included: showing the list does not tidy what is held.
    EXPECT_EQ(setting("readout_off").as_list().size(), 1u);
    EXPECT_EQ(setup.readout_order.size(), 3u);

    in_menu(SDLK_RETURN);  // Exits and doors
    choose(1);             // Move it later
    leave();
    in_menu(SDLK_END);
    in_menu(SDLK_RETURN);
    yes();
    leave();
    setup.readout_menu();
    EXPECT_TRUE(said("Exits and doors is now number 2 of 9."));
    EXPECT_TRUE(said("X reads out everything in the usual order."));
    EXPECT_TRUE(setup.readout_order.empty());
    EXPECT_TRUE(setup.readout_off.empty());
    EXPECT_TRUE(setting("readout_order").as_list().empty());
}

TEST_F(OptionMenus, a_moved_order_drops_a_stored_key_the_table_lacks) {
    // Exits shows first because compass is skipped. The move writes out the complete order: the
    // eight parts not named join in, compass goes, and exits changes from index 0 to index 1.
    setup.readout_order = {"compass", "exits"};
    in_menu(SDLK_RETURN);  // Exits and doors, now first
    choose(1);             // Move it later
    leave();
    leave();
    setup.readout_menu();
    EXPECT_EQ(setup.readout_order.size(), 9u);
    EXPECT_EQ(std::count(setup.readout_order.begin(), setup.readout_order.end(), "compass"), 0);
    EXPECT_EQ(setup.readout_order[1], "exits");
}

TEST_F(OptionMenus, each_switch_says_its_state_asks_stores_confirms_and_saves) {
    // The method pointer lets a single loop drive all five switches. The lines are compared with
    // the entire transcript, so an extra, missing or reordered line fails the case.
    struct Case {
        const char* key;
        void (gravindor::setup_options::*method)();
        bool answer_yes;
        std::vector<std::string> lines;  // said in this order from the start
        PyValue stored;
    };
    // The wording is not uniform: ally_chatter starts straight with its question, and
    // blind_nav_cues puts the present state inside the question. The stored kinds differ too,
    // flags in the first three cases and whole numbers in the last two.
    const Case cases[] = {
        {"idle_look",
         &gravindor::setup_options::set_idle_look,
         true,
         {"Looking around when you stand still is currently on.",
          "Should the game tell you what is around you when you have stood still for a few seconds, the same "
          "as "
          "pressing X?",
          "Yes (1 of 2)", "Looking around when idle is now on."},
         PyValue(true)},
        {"ally_chatter",
         &gravindor::setup_options::set_ally_chatter,
         false,
         {"Should party members occasionally speak up on their own while you're out exploring?",
          "Yes (1 of 2)", "No (2 of 2)", "Ally chatter is now disabled."},
         PyValue(false)},
        {"enhanced_voicing",
         &gravindor::setup_options::set_piper,
         false,
         {"Enhanced character voicing is currently enabled.",
          "Do you want to use the enhanced character voicing feature?", "Yes (1 of 2)", "No (2 of 2)",
          "Enhanced character voices are now disabled."},
         PyValue(false)},
        {"auto_scroll",
         &gravindor::setup_options::set_scroll,
         true,
         {"Auto-scrolling of story text is currently enabled.",
          "Do you want the story text to scroll automatically?", "Yes (1 of 2)",
          "Auto-scroll is now enabled."},
         PyValue(1)},
        {"blind_nav_cues",
         &gravindor::setup_options::nav_cues_menu,
         false,
         {"Do you want extra audio cues for navigation -- wall-proximity tones, wall/border announcements, "
          "and "
          "beacon pings? Right now they are enabled.",
          "Yes (1 of 2)", "No (2 of 2)", "Navigation audio cues are now disabled."},
         PyValue(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Both files go before each case: the transcript because it is compared as a whole, the
        // settings so that the value read back has to come from this case's call.
        fs::remove(data("text output.txt"));
        fs::remove(data("settings.mbs"));
        if (c.answer_yes)
            yes();
        else
            no();
        (setup.*c.method)();
        EXPECT_EQ(transcript(), c.lines);
        PyValue stored = setting(c.key);
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(stored.kind(), c.stored.kind()) << "1 and 0 stay whole numbers, true and false stay flags";
    }
}

TEST_F(OptionMenus, auto_scroll_reads_anything_but_0_as_enabled) {
    setup.auto_scroll = 0;
    no();
    setup.set_scroll();
    EXPECT_TRUE(said("Auto-scrolling of story text is currently disabled."));
    EXPECT_EQ(setup.auto_scroll, 0);
}

struct Desktop {
    int w, h;
    std::vector<std::string> entries;
};

TEST_F(OptionMenus, the_window_sizes_offered_grow_by_200_up_to_the_desktop) {
    // The height sets the limit. At 1440 the size after 1400 would be 1600, which is too tall; at
    // 2160 the steps end at 2000, since 2200 does not fit. The minimum of 1200 is offered even on
    // a desktop 1080 high.
    const Desktop desktops[] = {
        {1920, 1080, {"1200 by 1200 (minimum) (1 of 2)", "Fullscreen (2 of 2)"}},
        {2560, 1440, {"1200 by 1200 (minimum) (1 of 3)", "1400 by 1400 (2 of 3)", "Fullscreen (3 of 3)"}},
        {3840,
         2160,
         {"1200 by 1200 (minimum) (1 of 6)", "1400 by 1400 (2 of 6)", "1600 by 1600 (3 of 6)",
          "1800 by 1800 (4 of 6)", "2000 by 2000 (5 of 6)", "Fullscreen (6 of 6)"}},
    };
    for (const Desktop& d : desktops) {
        SCOPED_TRACE(d.w);
        screen::use_headless(d.w, d.h);
        fs::remove(data("text output.txt"));
        // Opening the menu reads the first entry and each Down reads one more, so one press fewer
        // than there are entries brings out the whole list.
        for (std::size_t i = 1; i < d.entries.size(); ++i) in_menu(SDLK_DOWN);
        leave();
        setup.resolution_menu();
        std::vector<std::string> t = transcript();
        std::vector<std::string> shown(t.begin() + 1, t.end());
        EXPECT_EQ(shown, d.entries);
        EXPECT_FALSE(fs::exists(data("settings.mbs"))) << "the window size is never stored";
    }
}

TEST_F(OptionMenus, the_flat_window_takes_a_size_and_full_screen_and_leaves_full_screen_for_the_chosen_size) {
    screen::use_headless(2560, 1440);
    choose(2);  // Fullscreen
    setup.resolution_menu();
    EXPECT_TRUE(window::fullscreen_active);
    EXPECT_EQ(screen::game_window()->w, 2560);
    // Full screen changes the window's width but not windowed_size, which keeps the last size
    // chosen for a window.
    EXPECT_EQ(window::windowed_size, (std::pair<int, int>{1200, 1200}));
    EXPECT_TRUE(said("Switched to fullscreen."));

    // Comparing the surface pointers shows whether the window was built anew. The line is spoken
    // again even though nothing changes, hence the count of two below.
    SDL_Surface* before = screen::game_window();
    choose(2);
    setup.resolution_menu();
    EXPECT_EQ(screen::game_window(), before) << "already full screen: the window is left alone";
    EXPECT_EQ(times_said("Switched to fullscreen."), 2u);

    choose(1);  // 1400 by 1400
    setup.resolution_menu();
    EXPECT_FALSE(window::fullscreen_active);
    EXPECT_EQ(screen::game_window()->w, 1400);
    EXPECT_EQ(window::windowed_size, (std::pair<int, int>{1400, 1400}));
    EXPECT_TRUE(said("Screen size set to 1400 by 1400."));
}

TEST_F(OptionMenus, the_3d_window_is_asked_for_full_screen_and_sizes) {
    // With this flag on, the menu passes its requests to the two window_3d callbacks, replaced
    // here to write down what they are asked, in order.
    window::use_3d = true;
    std::vector<std::string> asked;
    gravindor::window_3d.set_fullscreen = [&](bool on) { asked.push_back(on ? "full" : "windowed"); };
    gravindor::window_3d.set_size = [&](int w, int h) {
        asked.push_back(std::to_string(w) + "x" + std::to_string(h));
    };
    choose(1);  // Fullscreen (1920 by 1080 offers one size)
    setup.resolution_menu();
    choose(1);
    setup.resolution_menu();
    choose(0);
    setup.resolution_menu();
    // Three visits give four requests, because picking a size first asks for a window and then for
    // its size. The repeated full screen request is passed on too, where the flat window is left
    // alone.
    EXPECT_EQ(asked, (std::vector<std::string>{"full", "full", "windowed", "1200x1200"}));
    EXPECT_FALSE(window::fullscreen_active);
    EXPECT_TRUE(said("Screen size set to 1200 by 1200."));
}

TEST_F(OptionMenus, the_update_option_stores_the_first_answer_and_checks_at_once_when_asked) {
    update_check::Updater updates("Gravindor", "0.10.0", 22, "https://127.0.0.1:9/");
    updates.timeout_seconds = 1;
    // The first answer is the one stored, the second decides about a check right now. Opposite
    // answers in both rounds show that the two are not mixed up.
    no();
    yes();
    setup.update_menu(updates);
    EXPECT_FALSE(setup.update_check);
    EXPECT_EQ(setting("update_check"), PyValue(false));
    EXPECT_TRUE(said("Automatic check for updates is now disabled."));
    EXPECT_TRUE(said("Checking for updates..."));
    EXPECT_TRUE(said("Unable to connect to Mirthwick Blue Software"));

    // Without this, the line about checking from the first round would still be in the transcript
    // and the last expectation would fail.
    fs::remove(data("text output.txt"));
    fs::remove(data("settings.mbs"));
    yes();
    no();
    setup.update_menu(updates);
    EXPECT_TRUE(setup.update_check);
    EXPECT_EQ(setting("update_check"), PyValue(true));
    EXPECT_FALSE(said("Checking for updates..."));
}

}  // namespace
