#include <algorithm>
#include <memory>
#include <stdexcept>
#include <thread>

#include "base/errlog.h"
#include "base/threads.h"
#include "combat/combat.h"
#include "game/idle_look.h"
#include "core/speaking.h"
#include "menus/menus.h"
#include "options/setup_options.h"
#include "sensing/sensing.h"
#include "speech/voice.h"
#include "tests/gamecore/gamecore_fixture.h"
#include "tests/support/menu_keys.h"
#include "tests/support/voice_engine.h"
#include "window/screen.h"
#include "window/speech_routing.h"

namespace gamecore_test {
namespace {

class MainLoop : public GameCore {
  protected:
    void SetUp() override {
        GameCore::SetUp();
        screen::set_mode(1200, 1200, screen::Mode::resizable);
        errlog::redirect_stderr((root() / "data" / "Errors.log").string());
        // A brisk pace: a short hold takes a few steps.
        player.speed = 0.1;
    }
    void TearDown() override {
        // A voice engine a case spoke through is gone with the case.
        window::speech = nullptr;
        GameCore::TearDown();
    }
    // The game's own idle look-around, spoken by the fake voice engine, each line of the throne
    // room's look-around lasting `seconds`.
    std::unique_ptr<voice::PiperSpeech> speak_the_idle_readout(double seconds) {
        setup.idle_look = true;
        setup.readout_off = {"room"};
        player.facing = "up";
        voice_test::add_voice(root() / "piper" / "voices", voice_test::kNarratorModel,
                              voice_test::listed_voice_description(voice_test::kNarratorModel, 1));
        voice_test::use_fake_engine(root());
        install_narrator_test();
        auto engine = std::make_unique<voice::PiperSpeech>();
        engine->synth_timeout = 2.0;
        window::speech = engine.get();
        for (const char* line : {"Throne room", "Location: Throne room.", "You are facing north."})
            voice_test::cache_line(*engine, line, seconds);
        return engine;
    }
    // The idle look-around, X pressed (after half a second) once `press_x` holds, and then four times the
    // idle time and more of standing still after the X readout: every line said.
    std::vector<std::string> x_then_standing_still(std::function<bool(const voice::PiperSpeech&)> press_x) {
        auto engine = speak_the_idle_readout(1.0);
        keys->after(0.5).when([&] { return press_x(*engine); }).press(SDLK_x);
        // The X readout ends on "Press any key to continue.", waiting for the key.
        keys->after(0.5)
            .when([&] { return in_transcript("Press any key to continue.") && !engine->busy(); })
            .press(SDLK_SPACE);
        keys->after(4 * IDLE_LOOK_AFTER).quit();
        const bool quit = run_main_until_quit();
        window::speech = nullptr;
        EXPECT_TRUE(quit);
        return transcript();
    }
    static std::string lines_of(const std::vector<std::string>& said) {
        std::string all;
        for (const std::string& l : said) all += l + "\n";
        return all;
    }
    // The names of the sounds played so far, in order.
    static std::vector<std::string> plays() {
        std::vector<std::string> out;
        for (const mixer::Action& a : mixer::recorded())
            if (a.kind == mixer::Action::Kind::play) out.push_back(a.sound);
        return out;
    }
    static obstacle& rock(const std::string& name, Tile at) {
        return place<obstacle>(make_record({{"name", name},
                                            {"world", 0},
                                            {"coords", {at[0], at[1]}},
                                            {"type", "rock"},
                                            {"passable", 0},
                                            {"msg", nullptr},
                                            {"destroy_msg", nullptr}}));
    }
    // F9's cheat code box asks with this line. A word it does not know closes it, refused with the
    // error sound.
    static constexpr const char* kCheatAsk =
        "Enter your cheat code, you naughty cheater you! Type clear to clear your cheats.";
    static void close_the_cheat_box(events::ScriptedSource& k) { k.type("nothing").press(SDLK_RETURN); }
    // When the cheat code box closed: the time of its refusal's sound.
    static double cheat_box_closed_at() {
        std::optional<mixer::Action> refusal = mixer::last_play_of("sfx/error.ogg");
        return refusal ? refusal->time : 0;
    }
    // The script from when the place's name said on entering has been heard out and the map is
    // drawn again: a key read by the wait for the name would go with it.
    events::ScriptedSource& once_back_on_the_map(const voice::PiperSpeech& engine) {
        const std::size_t entered = transcript_count("Throne room");
        auto heard = std::make_shared<bool>(false);
        auto on_the_map = std::make_shared<bool>(false);
        on_draw = [&engine, heard, on_the_map] { *on_the_map = *on_the_map || (*heard && !engine.busy()); };
        return keys->when([this, &engine, heard, on_the_map, entered] {
            *heard = *heard || (engine.busy() && transcript_count("Throne room") > entered);
            return *on_the_map;
        });
    }
    std::size_t transcript_count(const std::string& line) const {
        const std::vector<std::string> t = transcript();
        return static_cast<std::size_t>(std::count(t.begin(), t.end(), line));
    }
    std::size_t said_count(const std::string& line) const {
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }
    // The distinct steps in the order they came, a run of equal steps counted once.
    std::vector<std::string> step_runs() const {
        std::vector<std::string> out;
        for (const Call& s : steps)
            if (out.empty() || out.back() != s.what) out.push_back(s.what);
        return out;
    }
};

// Entering, the place's picture is ready before its name is said and its music starts; then each
// frame sounds the world before it draws it: the things about the hero, then the beacon's ping.
TEST_F(MainLoop, entering_says_the_place_and_starts_its_music_then_each_frame_sounds_the_world_before_drawing_it) {
    rock("a boulder", {5, 11});
    beacon.active = true;
    beacon.location = "Throne room";
    beacon.coords = {5, 15};
    // What had been said and played as each frame was shown.
    struct Shown {
        std::size_t said, played;
    };
    std::vector<Shown> shown;
    on_draw = [&] { shown.push_back({lines.size(), plays().size()}); };
    keys->after(0.1).quit();
    ASSERT_TRUE(run_main_until_quit());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Throne room");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().said, 0u) << "the place was said before its picture was ready";
    const std::vector<std::string> played = plays();
    ASSERT_GE(played.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(played.begin(), played.begin() + 2),
              (std::vector<std::string>{"sfx/obj_below.ogg", "sfx/beacon.ogg"}));
    const auto first_sounded =
        std::find_if(shown.begin(), shown.end(), [](const Shown& s) { return s.played > 0; });
    ASSERT_NE(first_sounded, shown.end()) << "no frame was drawn after the first sound";
    EXPECT_GE(first_sounded->played, 2u) << "a frame was drawn between the boulder's sound and the beacon's";
    EXPECT_GE(shown.size(), 6u) << "a frame drawn every 60th of a second";
    EXPECT_EQ(player.last_bg_music, kThroneMusic);
}

TEST_F(MainLoop, a_held_turn_repeats_after_0_4_s_then_every_0_22_s) {
    keys->after(0.5).hold(SDLK_LEFT, 1.0).after(0.5).quit();
    ASSERT_TRUE(run_main_until_quit());
    ASSERT_EQ(turns.size(), 4u);
    const double frame = 0.05;
    const std::vector<double> expected = {0, 0.4, 0.62, 0.84};
    for (std::size_t i = 1; i < turns.size(); ++i) {
        EXPECT_GE(turns[i] - turns[0], expected[i]) << "turn " << i;
        EXPECT_LT(turns[i] - turns[0], expected[i] + frame) << "turn " << i;
    }
}

// The X readout ended by a turn key hands that key's press back to the map's keys while the key is
// still down: the press turns the hero once, and the held repeat waits its 0.4 s from that press.
TEST_F(MainLoop, a_turn_key_that_ends_a_readout_turns_once) {
    // Each line of the readout is heard for a second: Right comes while the place's line is said.
    auto engine = speak_the_idle_readout(1.0);
    struct Case {
        const char* what;
        double held;
        std::size_t turns;
    };
    const Case cases[] = {{"a tap", 0.1, 1}, {"a press held past the first repeat", 0.55, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        turns.clear();
        // The game's end before closed the window the turns are seen in, and the mixer the voice
        // plays through.
        screen::set_mode(1200, 1200, screen::Mode::resizable);
        if (!mixer::is_init()) mixer::init();
        // X once the place's name has been heard out and the map is drawn again.
        once_back_on_the_map(*engine)
            .after(0.2)
            .press(SDLK_x)
            .after(0.3)
            .hold(SDLK_RIGHT, c.held)
            .after(0.5)
            .quit();
        const bool quit = run_main_until_quit();
        EXPECT_TRUE(quit);
        EXPECT_TRUE(in_transcript("Location: Throne room.")) << "the X readout did not speak";
        EXPECT_EQ(turns.size(), c.turns);
    }
}

// A key pressed while the game is still saying its answer to the last key is acted on: C asked
// while "Beacon deactivated.", R's place or M's map is said tells where the hero stands (it went
// with the line it cut).
TEST_F(MainLoop, a_key_pressed_while_a_keys_answer_is_said_is_acted_on) {
    auto engine = speak_the_idle_readout(1.0);
    setup.idle_look = false;
    for (const char* line : {"Beacon deactivated.", "Location: Throne room", "You consult the map of Throne room."})
        voice_test::cache_line(*engine, line, 1.0);
    voice_test::cache_line(*engine, "You are here at coordinates: 3, 4.", 0.2);
    player.maps = {"Throne room"};
    player.coords = {3, 4};
    struct Case {
        const char* what;
        SDL_Keycode asked;
        const char* answer;
    };
    const Case cases[] = {{"the beacon switched off", SDLK_b, "Beacon deactivated."},
                          {"the place", SDLK_r, "Location: Throne room"},
                          {"the map, last: it stays open", SDLK_m, "You consult the map of Throne room."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen::set_mode(1200, 1200, screen::Mode::resizable);
        if (!mixer::is_init()) mixer::init();
        beacon.do_clear();
        if (c.asked == SDLK_b) {
            beacon.active = true;
            beacon.location = "Throne room";
            beacon.coords = {1, 1};
        }
        const std::size_t told = transcript_count(c.answer);
        const std::size_t placed = transcript_count("3, 4");
        once_back_on_the_map(*engine)
            .after(0.2)
            .press(c.asked)
            .when([&] { return engine->busy() && transcript_count(c.answer) > told; })
            .after(0.3)
            .press(SDLK_c)
            .after(1.5)
            .quit();
        const bool quit = run_main_until_quit();
        EXPECT_TRUE(quit);
        EXPECT_GT(transcript_count(c.answer), told) << "the answer was not said";
        EXPECT_EQ(transcript_count("3, 4"), placed + 1) << "C was not answered once";
    }
}

// The journal's Return and Escape go to its list from the moment J opened it: pressed while the
// voice still says the hero's journal, as the menu asks, or once it has asked.
TEST_F(MainLoop, return_or_escape_pressed_as_the_journal_opens_is_taken_by_its_list) {
    auto engine = speak_the_idle_readout(1.0);
    setup.idle_look = false;
    player.name = "Aldo";
    voice_test::cache_line(*engine, "Aldo's Journal", 1.5);
    for (const char* line : {"What information would you like to see?", "Quest information (1 of 3)",
                             "Your quest journal is empty.", "It is morning 6:00 A.M."})
        voice_test::cache_line(*engine, line, 1.0);
    struct Case {
        SDL_Keycode key;
        double after_j;
        // What the key does: the first entry chosen, or the journal left, so T tells the time.
        const char* heard;
    };
    const Case cases[] = {{SDLK_RETURN, 0.5, "Your quest journal is empty."},
                          {SDLK_RETURN, 1.2, "Your quest journal is empty."},
                          {SDLK_RETURN, 2.5, "Your quest journal is empty."},
                          {SDLK_ESCAPE, 0.5, "It is morning 6:00 A.M."},
                          {SDLK_ESCAPE, 1.2, "It is morning 6:00 A.M."},
                          {SDLK_ESCAPE, 2.5, "It is morning 6:00 A.M."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(SDL_GetKeyName(c.key)) + " " + std::to_string(c.after_j) + " s after J");
        screen::set_mode(1200, 1200, screen::Mode::resizable);
        if (!mixer::is_init()) mixer::init();
        const std::size_t before = transcript_count(c.heard);
        const std::size_t opened = transcript_count("Aldo's Journal");
        once_back_on_the_map(*engine).after(0.2).press(SDLK_j).after(c.after_j).press(c.key);
        if (c.key == SDLK_ESCAPE) keys->after(3.0).press(SDLK_t);
        keys->after(3.0).quit();
        EXPECT_TRUE(run_main_until_quit());
        EXPECT_EQ(transcript_count("Aldo's Journal"), opened + 1) << "J did not open the journal";
        EXPECT_EQ(transcript_count(c.heard), before + 1) << lines_of(transcript());
    }
}

TEST_F(MainLoop, left_and_right_held_together_neither_turn_nor_strafe) {
    double both_from = 0, both_to = 0;
    keys->after(0.2).down(SDLK_LEFT).down(SDLK_RIGHT).when([&] {
        both_from = now();
        return true;
    });
    keys->after(1.0).up(SDLK_LEFT).when([&] {
        both_to = now();
        return true;
    });
    keys->up(SDLK_RIGHT).after(0.1).quit();
    ASSERT_TRUE(run_main_until_quit());
    EXPECT_EQ(
        std::count_if(turns.begin(), turns.end(), [&](double t) { return t > both_from && t < both_to; }), 0)
        << "no repeats while both are held";
    EXPECT_TRUE(steps.empty());
}

TEST_F(MainLoop, releasing_one_walk_key_walks_on_with_the_other_and_the_last_release_stops) {
    keys->after(0.2).down(SDLK_UP).after(0.3).down(SDLK_DOWN).after(0.3).up(SDLK_DOWN).after(0.3).up(SDLK_UP);
    keys->after(0.5).quit();
    ASSERT_TRUE(run_main_until_quit());
    EXPECT_EQ(step_runs(), (std::vector<std::string>{"walk(1)", "walk(-1)", "walk(1)"}));
    const double last_step = steps.back().at;
    EXPECT_LT(last_step, now() - 0.4) << "no step after Up was let go";
}

TEST_F(MainLoop, a_walk_key_let_go_while_a_menu_reads_the_keys_ends_the_walk_when_the_menu_closes) {
    // The cheat code box reads the keys, the let-go of Up among them, as every menu and wait does.
    keys->after(0.2).down(SDLK_UP).after(0.3).press(SDLK_F9).after(0.2).up(SDLK_UP).after(0.3);
    close_the_cheat_box(*keys);
    keys->after(0.5).quit();
    ASSERT_TRUE(run_main_until_quit());
    ASSERT_EQ(said_count(kCheatAsk), 1u);
    const double back = cheat_box_closed_at();
    ASSERT_GT(back, 0);
    ASSERT_FALSE(steps.empty());
    EXPECT_LT(steps.back().at, back) << "the hero walked on after the menu with no key held";
}

TEST_F(MainLoop, shift_with_left_strafes_and_letting_shift_go_walks_on_forward_in_the_same_frame) {
    player.coords = {10, 10};
    keys->after(0.2).down(SDLK_LSHIFT).down(SDLK_LEFT).after(0.3).down(SDLK_UP).after(0.3).up(SDLK_LSHIFT);
    keys->up(SDLK_LEFT).after(0.3).up(SDLK_UP).after(0.2).quit();
    ASSERT_TRUE(run_main_until_quit());
    std::vector<std::string> runs = step_runs();
    EXPECT_EQ(runs, (std::vector<std::string>{"strafe(-1)", "walk(1)"}));
}

TEST_F(MainLoop, a_locked_target_makes_a_held_right_strafe) {
    // Far enough straight ahead that the strafe does not turn the hero to keep facing it.
    player.coords = {10, 2};
    target_lock(Thing(&rock("a standing stone", {10, 18})));
    ASSERT_TRUE(TARGET);
    keys->after(0.2).hold(SDLK_RIGHT, 0.5).after(0.2).quit();
    ASSERT_TRUE(run_main_until_quit());
    EXPECT_EQ(step_runs(), std::vector<std::string>{"strafe(1)"});
    EXPECT_TRUE(turns.empty());
}

TEST_F(MainLoop, map_mode_steps_the_cursor_once_per_press_and_a_let_go_carries_nothing_on) {
    player.in_map = true;
    keys->after(0.2)
        .down(SDLK_RIGHT)
        .after(0.2)
        .down(SDLK_UP)
        .after(0.2)
        .up(SDLK_RIGHT)
        .after(0.3)
        .up(SDLK_UP);
    keys->after(0.2).quit();
    ASSERT_TRUE(run_main_until_quit());
    std::vector<std::string> taken;
    for (const Call& step : steps) taken.push_back(step.what);
    EXPECT_EQ(taken, (std::vector<std::string>{"x(1)", "y(1)"}))
        << "one cell for each key-down, however long held";
    EXPECT_TRUE(turns.empty()) << "the hero is not turned";
    EXPECT_EQ(player.facing, "up");
}

TEST_F(MainLoop, free_look_holds_the_hero_still) {
    struct FreeLook : sensing_hooks::View3d {
        bool has_renderer() override { return true; }
        bool free_on() override { return true; }
    } view;
    sensing_hooks::view3d_link.set(&view);
    keys->after(0.2).hold(SDLK_UP, 0.5).after(0.2).quit();
    ASSERT_TRUE(run_main_until_quit());
    EXPECT_TRUE(steps.empty());
}

TEST_F(MainLoop, the_low_health_cue_sounds_every_1_5_s_at_3_hit_points_and_never_at_4) {
    for (int hp : {3, 4}) {
        mixer::clear_recorded();
        player.hp = {hp, 20};
        keys = &events::use_scripted_source();
        keys->fail_when_exhausted_after(2000);
        keys->after(5.0).quit();
        ASSERT_TRUE(run_main_until_quit());
        EXPECT_EQ(mixer::plays_of("sfx/low health.ogg").size(), hp == 3 ? 3u : 0u) << hp << " hit points";
    }
}

TEST_F(MainLoop, the_low_health_cue_sounds_on_the_first_frame_back_from_a_long_menu) {
    player.hp = {2, 20};
    // Ten seconds in the cheat code box.
    keys->after(0.5).press(SDLK_F9).after(10);
    close_the_cheat_box(*keys);
    keys->after(0.3).quit();
    ASSERT_TRUE(run_main_until_quit());
    ASSERT_EQ(said_count(kCheatAsk), 1u);
    const double back = cheat_box_closed_at();
    ASSERT_GT(back, 10.5);
    std::optional<mixer::Action> cue = mixer::last_play_of("sfx/low health.ogg");
    ASSERT_TRUE(cue);
    EXPECT_GE(cue->time, back);
    EXPECT_LT(cue->time - back, 0.05);
}

TEST_F(MainLoop, slow_frames_are_reported_at_most_once_every_2_s) {
    struct Case {
        double gap;
        std::size_t reports;
    };
    for (Case c : {Case{1.0, 1}, Case{2.5, 2}}) {
        std::vector<double> slow_at = {1.0, 1.0 + c.gap};
        const double start = now();
        on_draw = [&] {
            if (!slow_at.empty() && now() - start >= slow_at.front()) {
                slow_at.erase(slow_at.begin());
                game_clock::sleep(0.2);
            }
        };
        keys = &events::use_scripted_source();
        keys->fail_when_exhausted_after(2000);
        keys->after(5.0).quit();
        // The game's end before closed the window the frames are drawn in.
        screen::set_mode(1200, 1200, screen::Mode::resizable);
        const std::size_t before = errors_log().size();
        _slow_frame_log = 0;
        ASSERT_TRUE(run_main_until_quit());
        std::string log = errors_log().substr(before);
        std::size_t found = 0;
        for (std::size_t at = log.find("SLOW FRAME"); at != std::string::npos;
             at = log.find("SLOW FRAME", at + 1))
            ++found;
        EXPECT_EQ(found, c.reports) << "slow frames " << c.gap << " s apart";
        EXPECT_NE(
            log.find("(Throne room): item sounds 0, wandering 0, events 0, step/update 0, border sounds"),
            std::string::npos)
            << log;
    }
}

TEST_F(MainLoop, a_frame_whose_keys_opened_a_long_menu_is_not_a_slow_frame) {
    // Thirty seconds in the cheat code box.
    keys->after(0.5).press(SDLK_F9).after(30);
    close_the_cheat_box(*keys);
    keys->after(0.5).quit();
    ASSERT_TRUE(run_main_until_quit());
    ASSERT_EQ(said_count(kCheatAsk), 1u);
    EXPECT_GT(cheat_box_closed_at(), 30.5);
    EXPECT_EQ(errors_log().find("SLOW FRAME"), std::string::npos);
}

// The game's own idle look-around, spoken by the voice engine: the seconds it speaks while the player
// listens are no frame's cost, whatever frame they fall in; a frame that is slow of itself still is.
TEST_F(MainLoop, the_time_a_readout_speaks_is_no_slow_frame) {
    auto engine = speak_the_idle_readout(3.0);
    double slow_from = 1e9;
    on_draw = [&] {
        if (now() >= slow_from) {
            slow_from = 1e9;
            game_clock::sleep(0.3);
        }
    };
    // Once the readout has been heard out, one frame that is slow of itself, then the close.
    keys->after(1.0)
        .when([&] { return in_transcript("You are facing north.") && !engine->busy(); })
        .event(events::Event::of(events::Type::other));
    keys->when([&] {
            slow_from = now();
            return true;
        })
        .event(events::Event::of(events::Type::other));
    keys->when([&] { return slow_from > 1e8; }).after(0.5).quit();
    const bool quit = run_main_until_quit();
    window::speech = nullptr;
    ASSERT_TRUE(quit);
    ASSERT_TRUE(in_transcript("You are facing north.")) << "the idle look-around did not speak";
    const std::string log = errors_log();
    std::vector<std::string> slow;
    for (std::size_t at = log.find("SLOW FRAME"); at != std::string::npos;
         at = log.find("SLOW FRAME", at + 1))
        slow.push_back(log.substr(at, log.find('\n', at) - at));
    std::string said;
    for (const std::string& l : transcript()) said += l + "\n";
    ASSERT_EQ(slow.size(), 1u) << log << "\nsaid:\n"
                               << said << "\nslow_from " << slow_from << " now " << now();
    const int ms = std::stoi(slow[0].substr(std::string("SLOW FRAME ").size()));
    EXPECT_GE(ms, 300) << slow[0];
    EXPECT_LT(ms, 400) << "the readout's seconds are counted: " << slow[0];
    EXPECT_NE(slow[0].find("item sounds 0,"), std::string::npos) << slow[0];
}

// X pressed as the idle look-around begins asks for what it is saying: the X readout goes on
// after the place's line rather than starting again with it, and is the standstill's readout.
TEST_F(MainLoop, x_pressed_as_the_idle_readout_begins_does_not_say_the_place_again) {
    const std::vector<std::string> said = x_then_standing_still(
        [this](const voice::PiperSpeech& e) { return in_transcript("Location: Throne room.") && e.busy(); });
    EXPECT_EQ(std::count(said.begin(), said.end(), "Location: Throne room."), 1) << lines_of(said);
    EXPECT_EQ(std::count(said.begin(), said.end(), "You are facing north."), 1) << lines_of(said);
}

// X pressed while the idle look-around says the way the hero faces: he has not turned since, so the
// X readout goes on after that line as it does after the place's.
TEST_F(MainLoop, x_pressed_as_the_idle_readout_says_the_facing_does_not_say_it_again) {
    const std::vector<std::string> said = x_then_standing_still(
        [this](const voice::PiperSpeech& e) { return in_transcript("You are facing north.") && e.busy(); });
    EXPECT_EQ(std::count(said.begin(), said.end(), "You are facing north."), 1) << lines_of(said);
}

// X pressed before the idle look-around came (at 2 s, the place's name heard out: a key while it is
// said cuts it short and goes with it) is the readout of this standstill: standing on, the hero
// does not hear it all again.
TEST_F(MainLoop, the_x_readout_is_not_said_again_by_the_idle_one_where_the_hero_stands) {
    const std::vector<std::string> said = x_then_standing_still(
        [](const voice::PiperSpeech&) { return now() >= 2.0; });
    EXPECT_EQ(std::count(said.begin(), said.end(), "Location: Throne room."), 1) << lines_of(said);
}

// A chest's opening sound is heard out before what it held is told; meanwhile the window goes on
// being drawn and taking keys in, and the wait is the sound's, not a frame that froze.
TEST_F(MainLoop, a_chests_opening_sound_is_heard_out_with_the_window_kept_going_and_no_slow_frame) {
    sounds::chest_open_sound = test_support::tone("sfx/open_chest.ogg", 1.0);
    oak_chest({2, 9});
    player.coords = {3, 9};
    player.facing = "left";
    // The 3D view draws its frames from the window's pump, as the flat window's events are taken in.
    int pumps_while_it_sounds = 0;
    events::PumpFn before;
    before = events::replace_pump([&] {
        if (mixer::last_play_of("sfx/open_chest.ogg") && !in_transcript("You found 150 gold!"))
            ++pumps_while_it_sounds;
        before();
    });
    keys->after(0.5).press(SDLK_RETURN);
    const double began = now();
    keys->when([&] { return in_transcript("You found 150 gold!") || now() > began + 20; }).after(0.5).quit();
    const bool quit = run_main_until_quit();
    events::replace_pump(before);
    ASSERT_TRUE(quit);
    ASSERT_TRUE(in_transcript("You found 150 gold!")) << "the oak chest was not opened";
    EXPECT_GT(pumps_while_it_sounds, 30) << "a second's sound at 60 frames a second";
    const std::string log = errors_log();
    EXPECT_EQ(log.find("SLOW FRAME"), std::string::npos) << log;
}

TEST_F(MainLoop, the_slow_frame_line_names_the_time_the_place_and_every_phase) {
    const std::array<double, 7> f = {10.0, 10.001, 10.0012, 10.101, 10.1014, 10.2, 10.25};
    EXPECT_EQ(slow_frame_line("2024-01-02 03:04:05", "Emberwick", f, {12.4, 3.6, 0}),
              "[2024-01-02 03:04:05] SLOW FRAME 250 ms (Emberwick): item sounds 1, wandering 0, events 100, "
              "step/update 0, border sounds 99, drawing 50 (terrain 12, objects 4, screen flip 0)");
    // A phase whose time is all spoken wait can come out a hair below zero: it reads 0, not -0.
    const std::array<double, 7> waited = {10.0, 9.9999999, 10.0, 10.0, 10.0, 10.0, 10.4};
    EXPECT_EQ(slow_frame_line("2024-01-02 03:04:05", "Throne room", waited, {0, 0, 0}),
              "[2024-01-02 03:04:05] SLOW FRAME 400 ms (Throne room): item sounds 0, wandering 0, events 0, "
              "step/update 0, border sounds 0, drawing 400 (terrain 0, objects 0, screen flip 0)");
}

TEST_F(MainLoop, closing_the_window_quits_at_once_with_the_exit_sound_and_the_farewell) {
    keys->after(0.3).quit();
    ASSERT_TRUE(run_main_until_quit());
    EXPECT_TRUE(in_transcript(FAREWELL_UNNAMED));
    std::optional<mixer::Action> exit_sound = mixer::last_play_of("sfx/exit_game.ogg");
    ASSERT_TRUE(exit_sound);
    EXPECT_DOUBLE_EQ(exit_sound->left, 0.25);
    EXPECT_DOUBLE_EQ(exit_sound->right, 0.25);
    EXPECT_GE(now() - exit_sound->time, 3.0) << "three seconds for the farewell";
    EXPECT_FALSE(mixer::is_init());
}

TEST_F(MainLoop, alt_f4_ends_the_game_with_the_farewell_of_a_named_hero_and_no_status_page) {
    player.name = "Aldo";
    keys->after(0.3).chord(SDLK_LALT, SDLK_F4);
    ASSERT_TRUE(run_main_until_quit());
    EXPECT_TRUE(in_transcript("Farewell, Aldo, see you next time!"));
    EXPECT_FALSE(in_transcript("Aldo's status. Press ENTER on an item to get more information."));
}

TEST_F(MainLoop, f11_switches_full_screen_on_and_back_to_the_window_size) {
    // The size the cheat code box is shown at, after each press of F11 on the map.
    std::vector<std::pair<int, int>> sizes;
    const auto size_in_the_box = [&] {
        if (said_count(kCheatAsk) == sizes.size() + 1) sizes.push_back(screen::window_size());
        return true;
    };
    for (int press = 0; press < 2; ++press) {
        keys->after(0.2).press(SDLK_F11).after(0.2).press(SDLK_F9).after(0.2).when(size_in_the_box);
        close_the_cheat_box(*keys);
    }
    keys->after(0.2).quit();
    ASSERT_TRUE(run_main_until_quit());
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{1920, 1080}, {1200, 1200}}));
    EXPECT_FALSE(window::fullscreen_active);
}

// The hero, poisoned at 1 hit point, falls on a step in the vault; the game over's "Load a saved
// game" brings back the adventure saved there, and the loop starts again from its set-up: the place
// is said again, and the next key reaches the map's keys.
TEST_F(MainLoop, a_game_over_starts_the_loop_again_from_its_set_up) {
    player.name = "Aldo";
    player.map = 1;
    player.location = &world_list[1];
    player.coords = {10, 10};
    player.facing = "up";
    player.hp = {13, 13};
    fs::create_directories(root() / "saves");
    ASSERT_TRUE(save_game());
    player.hp = {1, 13};
    player.poison = 1;
    keys->fail_when_exhausted_after(2000);
    // A key the script waits for in vain fails the case rather than hanging it.
    events::add_read_wrapper([](const events::Read& read, const events::Reader& previous) {
        if (now() > 60) throw events::ScriptExhausted{"a minute of game time went by"};
        return previous(read);
    });
    // A step once the vault is entered (the save's wait is past, and the entry drops the keys
    // pressed before it).
    keys->when([&] { return said_count("Vault") == 1; }).after(0.3).press(SDLK_UP);
    // "Press any key to continue.", then the game over's choice.
    keys->when([&] { return in_transcript("Press any key to continue."); }).after(0.3).press(SDLK_SPACE);
    test_support::in_menu(*keys, SDLK_RETURN);  // Load a saved game
    // Once the loop has started again and said the place: F9 opens the cheat code box. (The entry
    // drops the keys pressed before it, so a key due as the loop starts again is never the map's.)
    keys->when([&] { return said_count("Vault") == 2; }).after(0.3).press(SDLK_F9).after(0.3);
    close_the_cheat_box(*keys);
    keys->after(0.3).quit();
    try {
        outer_loop();
    } catch (const window::ProgramExit& e) {
        EXPECT_EQ(e.status, 0);
    } catch (const events::ScriptExhausted& e) {
        ADD_FAILURE() << e.message << "\n" << lines_of(transcript());
    }
    EXPECT_TRUE(in_transcript("Game Over!"));
    EXPECT_EQ(said_count("Vault"), 2u);
    EXPECT_EQ(said_count(kCheatAsk), 1u) << "no key reached the map's keys after the game over";
    EXPECT_EQ(player.location, &world_list[1]);
    EXPECT_EQ(player.hp[0], 13) << "the saved hero plays on";
}

TEST_F(MainLoop, a_failure_that_ends_a_background_thread_is_logged_and_announced_and_play_goes_on) {
    install_fatal_hooks();
    double waited = 0;
    // While the cheat code box reads the keys, a thread of the game fails; the box is then closed.
    keys->after(0.3).press(SDLK_F9).after(0.3).when([&] {
        const double start = now();
        threads::start("probe", [] { throw std::runtime_error("the sensor broke"); }).join();
        waited = now() - start;
        return true;
    });
    close_the_cheat_box(*keys);
    keys->after(0.3).press(SDLK_x).after(0.3).quit();
    ASSERT_TRUE(run_main_until_quit());
    std::string log = errors_log();
    EXPECT_NE(log.find("in thread probe"), std::string::npos) << log;
    EXPECT_NE(log.find("std::runtime_error: the sensor broke"), std::string::npos) << log;
    EXPECT_NE(std::find(lines.begin(), lines.end(), FATAL_NOTICE), lines.end());
    EXPECT_GE(waited, FATAL_PAUSE);
    EXPECT_TRUE(in_transcript("Nope, not a valid cheat code!")) << "the cheat code box went on";
    EXPECT_TRUE(in_transcript("Location: Throne room.")) << "the game went on to the X readout";
}

TEST_F(MainLoop, a_failure_on_the_main_thread_is_reported_with_its_stack_and_ends_with_status_1) {
    EXPECT_EXIT(
        {
            install_fatal_hooks();
            // The failure comes while the cheat code box reads the keys.
            keys->after(0.3).press(SDLK_F9).after(0.3).when([]() -> bool {
                throw std::runtime_error("the floor gave way");
            });
            keys->quit();
            // Uncaught, as in the program: the hook runs before anything unwinds.
            [this]() noexcept { run_main_until_quit(); }();
        },
        ::testing::ExitedWithCode(1), "");
    std::string log = errors_log();
    EXPECT_NE(log.find("Traceback (most recent call last, in the main thread):"), std::string::npos) << log;
    EXPECT_NE(log.find("std::runtime_error: the floor gave way"), std::string::npos) << log;
}

}  // namespace
}  // namespace gamecore_test
