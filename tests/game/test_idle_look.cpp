// The idle look-around on the virtual clock, called once per frame as the main loop does, and the
// prewarming of the menu lines at start-up.
#include <gtest/gtest.h>

#include "game/idle_look.h"
#include "tables/tables.h"
#include "tests/game/game_fixture.h"

using namespace game_test;
using gravindor::player;
using gravindor::setup;

namespace {

class IdleLook : public Game {
  protected:
    // `seconds` of main-loop frames at 60 a second.
    void frames(double seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i) {
            gravindor::idle_look([this] { ++readouts; }, [this] { return greeting; });
            game_clock::advance(1.0 / 60);
        }
    }
    int readouts = 0;
    bool greeting = false;
};

TEST_F(IdleLook, standing_still_gives_one_readout_and_a_step_or_a_turn_starts_the_next_wait) {
    frames(4.9);
    EXPECT_EQ(readouts, 0);
    frames(0.3);
    EXPECT_EQ(readouts, 1);
    frames(20);
    EXPECT_EQ(readouts, 1) << "once per standstill";
    player.facing = "left";
    frames(4.9);
    EXPECT_EQ(readouts, 1);
    frames(0.3);
    EXPECT_EQ(readouts, 2);
    player.coords = {6, 9};
    frames(5.2);
    EXPECT_EQ(readouts, 3);
    player.map = 1;
    frames(5.2);
    EXPECT_EQ(readouts, 4);
}

TEST_F(IdleLook, an_arrow_held_against_a_wall_counts_as_moving) {
    keys->down(SDLK_UP);
    events::get();
    frames(10);
    EXPECT_EQ(readouts, 0);
    keys->up(SDLK_UP);
    events::get();
    frames(5.2);
    EXPECT_EQ(readouts, 1);
}

TEST_F(IdleLook, a_menu_or_a_long_frame_restarts_the_five_seconds) {
    frames(4);
    player.in_menu = true;
    frames(1.0 / 60);
    player.in_menu = false;
    frames(4.9);
    EXPECT_EQ(readouts, 0);
    frames(0.3);
    EXPECT_EQ(readouts, 1);

    player.facing = "down";
    frames(4);
    game_clock::advance(1.6);  // a battle or a scene had the game
    frames(4.9);
    EXPECT_EQ(readouts, 1);
    frames(0.3);
    EXPECT_EQ(readouts, 2);
}

TEST_F(IdleLook, scenes_and_battles_hold_it_off) {
    player.in_cutscene = true;
    frames(6);
    player.in_cutscene = false;
    player.enemies.push_back(nullptr);
    frames(6);
    EXPECT_EQ(readouts, 0);
    player.enemies.clear();
    frames(5.2);
    EXPECT_EQ(readouts, 1);
}

TEST_F(IdleLook, the_map_view_speech_and_greetings_make_it_wait_and_it_follows_right_after) {
    player.in_map = true;
    frames(7);
    EXPECT_EQ(readouts, 0);
    player.in_map = false;
    frames(1.0 / 60);
    EXPECT_EQ(readouts, 1) << "the standstill went on while the map was open";

    player.facing = "right";
    greeting = true;
    frames(8);
    EXPECT_EQ(readouts, 1);
    greeting = false;
    frames(1.0 / 60);
    EXPECT_EQ(readouts, 2);

    start_engine();
    player.facing = "left";
    cache_line("A long line.", 8.0);
    engine->say("A long line.");
    frames(7);
    EXPECT_EQ(readouts, 2);
    ASSERT_TRUE(settle([this] {
        frames(1.0 / 60);
        return readouts == 3;
    }));
    EXPECT_FALSE(engine->busy());
}

TEST_F(IdleLook, switched_off_it_never_speaks_and_switched_on_it_waits_five_seconds_afresh) {
    setup.idle_look = false;
    frames(12);
    EXPECT_EQ(readouts, 0);
    setup.idle_look = true;
    frames(4.9);
    EXPECT_EQ(readouts, 0);
    frames(0.3);
    EXPECT_EQ(readouts, 1);
}

TEST_F(IdleLook, the_time_the_readout_takes_is_no_break_in_the_main_loop) {
    auto slow_readout = [this] {
        ++readouts;
        game_clock::advance(3.0);
    };
    for (int i = 0; i < 20 * 60; ++i) {
        gravindor::idle_look(slow_readout);
        game_clock::advance(1.0 / 60);
    }
    EXPECT_EQ(readouts, 1);
}

class Prewarm : public Game {
  protected:
    const std::vector<std::string> start = {"Start a new adventure", "Help", "Credits", "Options", "Quit"};
    const std::vector<std::string> options = {"Music volume",
                                              "Enhanced Character Voicing",
                                              "Auto-scrolling story text",
                                              "Navigation audio cues",
                                              "Screen resolution",
                                              "Text To Speech",
                                              "Ally chatter",
                                              "Look around when idle",
                                              "What X reads out",
                                              "3D audio",
                                              "Camera view",
                                              "Automatically check for updates"};
    void SetUp() override {
        Game::SetUp();
        tables::pause_list = {"Inventory",
                             "Check your status",
                             "Check your party",
                             "Help",
                             "Options",
                             "Review text output",
                             "Quit Gravindor: Return of the Brandkeep"};
    }
};

TEST_F(Prewarm, the_menu_lines_are_queued_as_the_menus_will_say_them_behind_lines_to_be_spoken) {
    start_engine();
    block_worker(1500);
    gravindor::prewarm_menu_lines(start, options);
    EXPECT_EQ(engine->queued_requests(), 2u + 5u + 12u + 7u);
    engine->say("Spoken meanwhile.");
    EXPECT_TRUE(voiced().empty()) << "prewarmed lines are made, not played";
    ASSERT_TRUE(settle([this] { return requested_texts().size() == 28; }, 20.0));
    std::vector<std::string> asked = requested_texts();
    EXPECT_EQ(asked[1], "Spoken meanwhile.") << "a line to be spoken goes before the prewarmed ones";
    std::vector<std::string> prewarmed(asked.begin() + 2, asked.end());
    EXPECT_EQ(prewarmed[0], "Please choose an option.");
    EXPECT_EQ(prewarmed[1], "Options Menu");
    EXPECT_EQ(prewarmed[2], "Start a new adventure (1 of 5)");
    EXPECT_EQ(prewarmed[6], "Quit (5 of 5)");
    EXPECT_EQ(prewarmed[8], "Enhanced Character Voicing (2 of 12)");
    EXPECT_EQ(prewarmed[16], "3D audio (10 of 12)");
    EXPECT_EQ(prewarmed[25], "Quit Gravindor: Return of the Brandkeep (7 of 7)");
}

TEST_F(Prewarm, saved_games_count_the_title_menu_out_of_six) {
    start_engine();
    block_worker(1500);
    std::vector<std::string> with_saves = start;
    with_saves.insert(with_saves.begin(), "Continue a saved adventure");
    gravindor::prewarm_menu_lines(with_saves, options);
    ASSERT_TRUE(settle([this] { return requested_texts().size() == 28; }, 20.0));
    EXPECT_EQ(requested_texts()[3], "Continue a saved adventure (1 of 6)");
}

TEST_F(Prewarm, nothing_is_queued_without_an_engine_or_with_the_screen_reader_as_narrator) {
    gravindor::prewarm_menu_lines(start, options);
    start_engine();
    setup.tts.engine.reset();
    gravindor::prewarm_menu_lines(start, options);
    EXPECT_EQ(engine->queued_requests(), 0u);
    EXPECT_TRUE(requested_texts().empty());
}

}  // namespace
