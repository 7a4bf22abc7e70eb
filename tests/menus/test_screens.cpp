/*
 * Plays the title, pause, options and restart screens through scripted keys and checks what they
 * say, save and change. The keys are queued before a screen is called, in the order the screens
 * will ask for them. choose() takes a position counted from 0, so the order of a menu's entries is
 * part of what these tests rely on. Results are read afterwards from the shared player, bag and
 * beacon, from the transcript and from the files on disk.
 */
#include <fstream>

#include "audio/mixer.h"
#include "world/world_objects.h"
#include "base/pyrules.h"
#include "tables/tables.h"
#include "tests/menus/menus_fixture.h"

using namespace gravindor;
using menus_test::Menus;
namespace fs = std::filesystem;

TEST_F(Menus, the_title_menu_offers_continue_only_when_saves_exist) {
    EXPECT_EQ(title_entries(),
              (std::vector<std::string>{"Start a new adventure", "Help", "Credits", "Options", "Quit"}));
    player.name = "Anna";
    save_game();
    // Continue goes in front of the five fixed entries, so a save moves the others down by one:
    // "Start a new adventure" is position 0 without saves and position 1 with one.
    EXPECT_EQ(title_entries().front(), "Continue a saved adventure");
    EXPECT_EQ(title_entries().size(), 6u);
}

TEST_F(Menus, the_title_menu_reaches_options_help_and_quit_and_returns_with_a_new_hero) {
    choose(3);             // Options
    in_menu(SDLK_ESCAPE);  // leaves it
    choose(1);             // Help
    in_menu(SDLK_ESCAPE);  // leaves it
    choose(0);             // Start a new adventure
    // The typing waits for a few reads so that the name prompt has taken over from the menu before
    // the letters arrive.
    keys->after_reads(3).type("anna");
    keys->after_reads(2).press(SDLK_RETURN);
    create_the_hero();
    start_menu();
    EXPECT_TRUE(said(narrator_case("Select your gender")));
    EXPECT_EQ(player.gender, "male");
    EXPECT_TRUE(fs::exists(save_file("Anna"))) << "the new hero's first save";
    EXPECT_EQ(player.name, "Anna");
    EXPECT_TRUE(said(narrator_case("Options Menu")));
    EXPECT_TRUE(said(narrator_case("Help menu")));
    EXPECT_TRUE(fs::exists(data("settings.mbs")));  // leaving the options writes the settings
    EXPECT_EQ(music.front(), sounds::menu_music);
}

TEST_F(Menus, quit_on_the_title_menu_ends_without_a_question) {
    // Position 4 is Quit only while there are no saves; with one on file it would be Options.
    choose(4);
    EXPECT_THROW(start_menu(), menus_test::Exited);
    EXPECT_EQ(exits, std::vector<int>{0});
}

TEST_F(Menus, continue_on_the_title_menu_restores_and_a_damaged_save_brings_the_menu_back) {
    player.name = "Anna";
    save_game();
    // The name is cleared so that "Anna" at the end can only have come from the loaded save.
    player.name = "";
    // The stream is a temporary that closes at the end of this statement, so the junk is in the
    // file before the menu reads it.
    std::ofstream(root() / "saves" / "Bad.mbs", std::ios::binary) << "junk";
    // Two saves: the damaged one first, then Anna's.
    choose(0);
    in_menu(SDLK_DOWN);  // a list of Anna, Bad: choose Bad
    in_menu(SDLK_RETURN);
    // The failed load leads back to the title menu, so Continue has to be chosen again; the list
    // then starts on Anna and needs no arrow key.
    choose(0);
    in_menu(SDLK_RETURN);  // Anna
    start_menu();
    EXPECT_EQ(player.name, "Anna");
}

TEST_F(Menus, the_pause_menu_lists_its_entries_in_order_and_reaches_each) {
    // The nine positions are party 0, status 1, help 2, inventory 3, options 4, quit 5, text
    // review 6, start or load 7 and return 8. Those left out here are reached in the next test.
    const std::vector<int> steps = {0, 1, 3, 5, 8};  // party (empty), status, inventory, quit, return
    for (int step : steps) {
        choose(step);
        if (step == 1 || step == 3) in_menu(SDLK_ESCAPE);  // out of the status page, the inventory menu
        pause_game();
    }
    EXPECT_TRUE(said(player.title() + "'s status. Press ENTER on an item to get more information."));
    EXPECT_TRUE(said(narrator_case("Inventory Menu")));
    EXPECT_TRUE(said("You have no one traveling with you."));
    // Quit in the pause menu exits with 1, where the title menu's Quit exits with 0; the loop
    // still goes on to the return entry after it.
    EXPECT_EQ(exits, std::vector<int>{1});
    EXPECT_TRUE(said("Check your party (1 of 9)"));
    // Two plays for each pause, so ten for the five steps, the one that quits included.
    EXPECT_EQ(plays_of("sfx/pause.ogg"), 2 * steps.size());
    EXPECT_FALSE(player.in_menu);
}

TEST_F(Menus, the_pause_menu_escape_is_the_return_entry_and_reaches_review_and_options) {
    in_menu(SDLK_ESCAPE);
    pause_game();
    choose(6);  // Review text output
    in_menu(SDLK_ESCAPE);
    pause_game();
    choose(4);  // Options
    in_menu(SDLK_ESCAPE);
    pause_game();
    choose(2);  // Help
    in_menu(SDLK_ESCAPE);
    pause_game();
    choose(7);  // Start or Load a saved quest
    in_menu(SDLK_ESCAPE);
    pause_game();
    EXPECT_TRUE(said("What do you want to do?"));
    EXPECT_TRUE(said(narrator_case("Help menu")));
    EXPECT_TRUE(said("Exiting text review mode."));
    EXPECT_TRUE(said(narrator_case("Options Menu")));
}

TEST_F(Menus, the_options_menu_runs_the_chosen_setting_and_comes_back_to_its_first_entry) {
    setup.auto_scroll = 1;
    choose(2);  // Auto-scrolling story text
    in_menu(SDLK_DOWN);
    in_menu(SDLK_RETURN);
    in_menu(SDLK_ESCAPE);
    options(1);
    const std::vector<std::string> t = transcript();
    // The first entry is read when the menu opens and again when it comes back from the setting. A
    // single reading would mean that the menu had closed or had reopened on another entry.
    EXPECT_GE(std::count(t.begin(), t.end(), std::string("Music volume (1 of 12)")), 2);
    EXPECT_TRUE(fs::exists(data("settings.mbs")));
}

TEST_F(Menus, a_new_game_resets_the_hero_world_and_bag_before_the_opening_scenes) {
    // The last game's beacon was set on a target.
    beacon.active = true;
    beacon.location = "Throne room";
    // The opening scene marks the story; the game's last flags are gone before it.
    player.flags = {"old quest"};
    // The only scene sets one flag, which makes the order visible in player.flags: a reset that
    // ran after the scene would leave the list empty, and no reset at all would leave "old quest"
    // in it.
    tables::scenes_list = {std::make_shared<Json>(
        Json{{"id", "opening_1"}, {"steps", Json::array({{{"type", "flag"}, {"set", "met the queen"}}})}})};
    player.name = "Old";
    player.quick_items[0] = "potion";
    bag.gold = 50;
    choose(1);  // Start a new game
    keys->after_reads(3).type("bryn");
    keys->after_reads(2).press(SDLK_RETURN);
    create_the_hero();
    resume_restart(false);
    EXPECT_EQ(player.name, "Bryn");
    EXPECT_EQ(player.quick_items[0], "nothing");
    EXPECT_EQ(bag.gold, 0);
    EXPECT_FALSE(beacon.active) << "the last game's beacon still pings";
    EXPECT_EQ(player.flags, std::vector<std::string>{"met the queen"});
    // The file must already hold the flag set by the scene, so a save made only before the opening
    // would fail here.
    const PyValue saved = window::unpack("/saves/Bryn.mbs");
    EXPECT_EQ(saved.as_dict().at("id_code"), PyValue(player.id_code));
    EXPECT_EQ(saved.as_dict().at("flags"), PyValue::list({"met the queen"}));
    EXPECT_EQ(saved.as_dict().at("gold"), PyValue(0));
}

// If Escape did leave the load list for good, resume_restart() would return without reaching Quit
// and the expected Exited would not be thrown.
TEST_F(Menus, after_a_game_over_nothing_to_load_offers_the_choice_again) {
    choose(0);             // Load a saved game: there is none
    in_menu(SDLK_ESCAPE);  // cannot leave
    choose(2);             // Quit
    EXPECT_THROW(resume_restart(false), menus_test::Exited);
    EXPECT_TRUE(said("There are no saved games on file."));
}

TEST_F(Menus, a_new_adventure_under_a_saved_heros_name_asks_before_it_replaces_that_save) {
    struct Case {
        const char* path;   // "title" or "restart"
        bool replace;       // the answer to the question
        const char* typed;  // the saved hero's name in another case or with blanks about it
    };
    for (const Case c : {Case{"title", false, "tess"}, Case{"title", true, " Tess"},
                         Case{"restart", false, "Tess "}, Case{"restart", true, "  TESS  "}}) {
        SCOPED_TRACE(std::string(c.path) + (c.replace ? " yes '" : " no '") + c.typed + "'");
        fs::remove_all(root() / "saves");
        fs::create_directories(root() / "saves");
        reset_title();
        player.name = "Tess";
        bag.gold = 500;
        save_game();
        bag.gold = 0;  // the game at the title holds none of the saved hero's gold
        // The source returned here must be in `keys` before this case's input is queued, since the
        // typing below goes through that pointer.
        keys = &events::use_scripted_source();
        keys->fail_when_exhausted_after(2000);
        // The title has "Continue" first; the restart menu has "Start a new game" second.
        choose(1);
        keys->after_reads(3).type(c.typed);
        keys->after_reads(2).press(SDLK_RETURN);
        // Position 0 answers yes and 1 answers no. After a no the game asks for a name again,
        // which is why "bryn" is queued only in that case.
        choose(c.replace ? 0 : 1);
        if (!c.replace) {
            keys->after_reads(3).type("bryn");
            keys->after_reads(2).press(SDLK_RETURN);
        }
        create_the_hero();
        // The path is a const char*, so it is made a std::string first; == on two such pointers
        // would compare addresses and not the text.
        if (std::string(c.path) == "title")
            start_menu();
        else
            resume_restart(false);
        EXPECT_TRUE(said("There is already a saved adventure of Tess. Start over and replace it?"));
        EXPECT_EQ(player.name, c.replace ? "Tess" : "Bryn");
        if (c.replace) {
            EXPECT_TRUE(said("Tess it is."));
        }
        const PyValue tess = window::unpack("/saves/Tess.mbs");
        // The gold tells the two saves apart: 500 is the old hero's file left alone, 0 is the new
        // hero's file written over it.
        EXPECT_EQ(tess.as_dict().at("gold"), PyValue(c.replace ? 0 : 500));
        // A name stored with its blanks or its typed case, such as "TESS", would appear here as a
        // further file beside Tess.mbs.
        for (const auto& entry : fs::directory_iterator(root() / "saves")) {
            const std::string file = entry.path().filename().string();
            EXPECT_TRUE(file == "Tess.mbs" || file == "Bryn.mbs") << "a second hero beside Tess: " << file;
        }
    }
}

TEST_F(Menus, a_name_python_would_read_as_a_number_is_a_name) {
    for (const char* typed : {"Nan", "inf", "Infinity"}) {
        SCOPED_TRACE(typed);
        fs::remove(data("text output.txt"));
        reset_title();
        keys = &events::use_scripted_source();
        keys->fail_when_exhausted_after(2000);
        choose(0);  // Start a new adventure: there are no saves
        keys->after_reads(3).type(typed);
        keys->after_reads(2).press(SDLK_RETURN);
        create_the_hero();
        start_menu();
        // Only the case changes: "inf" is taken as "Inf", while "Nan" and "Infinity" stay as
        // typed.
        const std::string taken = py::capitalize(typed);
        EXPECT_EQ(player.name, taken);
        EXPECT_TRUE(said(taken + " it is."));
        EXPECT_FALSE(said("Invalid entry! Please try again!"));
        // The save just made has to go before the next name, or Continue would take position 0 and
        // choose(0) would no longer start a new adventure.
        fs::remove_all(root() / "saves");
        fs::create_directories(root() / "saves");
    }
}
