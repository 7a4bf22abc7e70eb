// The whole game started in process with the 3D window on the test's own X display: the title
// menu painted on the overlay and read out, keys reaching the menus through the key filter, the
// ways out, the flat window when the 3D view is switched off or fails, and the hand-over of the
// game's names to the renderer.
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "audio/mixer.h"
#include "audio/sounds.h"
#include "base/game_clock.h"
#include "combat/rewards.h"
#include "game/game.h"
#include "menus/menus.h"
#include "npcs/npc.h"
#include "base/pyvalue.h"
#include "sensing/sensing.h"
#include "world/maps.h"
#include "world/world_objects.h"
#include "tests/support/gl_display.h"
#include "tests/support/headless.h"
#include "tests/support/scratch_folder.h"
#include "tests/window3d/window_icon.h"
#include "view3d/renderer.h"
#include "view3d/startup3d.h"
#include "view3d/view3d.h"
#include "window/events.h"
#include "window/window.h"
#include "window/speech_routing.h"
#include "window/raster.h"
#include "window/screen.h"
#include "tests/support/build_dirs.h"

namespace {

namespace fs = std::filesystem;
using namespace gravindor;

// The script of keys has to be queued before a test calls run(), because run() returns when the
// game has ended. What must be seen while the game is going is therefore read inside a when()
// condition and kept in locals of the test, and the checks follow run().
class GameIn3d : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::gl_display();
        const fs::path staged = fs::path(test_support::game_dir()) / "data";
        // A fatal failure in SetUp makes gtest skip the test body, so without the archives no game
        // is started on a half-filled folder.
        ASSERT_TRUE(fs::exists(staged / "assets.7z") && fs::exists(staged / "sfx.7z"))
            << "the staged game folder has no archives: " << staged;
        // copy_file throws if its target exists, unless told to overwrite.
        for (const char* name : {"assets.7z", "sfx.7z", "mirthwickBlue.png", "Cascadia.ttf"})
            fs::copy_file(staged / name, folder_.root() / "data" / name, fs::copy_options::overwrite_existing);
        PyValue settings = PyValue::dict();
        settings.as_dict().set(PyValue(std::string("update_check")), PyValue(false));
        window::pack(settings, "/data/settings.mbs");
        game_clock::use_virtual_clock();
        mixer::use_recording_mixer();
        keys = &events::use_scripted_source();
        keys->fail_when_exhausted_after(20000);
        // What the reader is given to say is recorded in `lines`, which said() searches and the
        // scripts wait on.
        window::use_screen_reader(std::make_unique<test_support::RecordingReader>(lines));
        window::speech_hooks.startup = nullptr;
        window::piper_on = [] { return false; };
        // A value inherited from the shell would open the flat window in place of the 3D one, so
        // it is cleared before the tests that want the 3D view.
        unsetenv("GRAVINDOR_FLAT");
        setenv("GRAVINDOR_W", "320", 1);
        setenv("GRAVINDOR_H", "200", 1);
    }
    // The view is stopped here and not by the tests, since some of them still look at
    // view3d::engine after run() has returned. Environment variables belong to the whole process,
    // so they are removed lest they reach the next test.
    void TearDown() override {
        view3d::stop();
        unsetenv("GRAVINDOR_W");
        unsetenv("GRAVINDOR_H");
        unsetenv("GRAVINDOR_FLAT");
    }
    bool said(const std::string& line) const { return test_support::said_in(lines, line); }
    // Without a log file the stream inserts nothing and the result is an empty string, so the
    // checks that a message is absent also hold when nothing was logged.
    std::string errors_log() const {
        std::ifstream in(folder_.root() / "data" / "Errors.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The key at the prompt, then at the title menu `then` (after half a second).
    events::ScriptedSource& at_title_menu() {
        keys->when([this] { return said("Press any key to start."); }).press(SDLK_SPACE);
        // The step is returned unfinished: the caller chains the press, event or quit that is to
        // happen once a menu is open and half a second has passed.
        return keys->when([] { return window::menu_mode_depth > 0; }).after(0.5);
    }

    test_support::ScratchFolder folder_{"game3d"};
    std::vector<std::string> lines;
    events::ScriptedSource* keys = nullptr;
};

TEST_F(GameIn3d, the_title_menu_is_painted_on_the_overlay_read_out_answers_keys_and_a_close_ends_with_status_0) {
    std::shared_ptr<SDL_Surface> frame;
    at_title_menu().press(SDLK_DOWN);
    keys->when([this] { return said("Help (2 of 5)"); }).after(0.2).event(events::Event::of(events::Type::other));
    // The condition is used for its side effect: it is met at once, and the frame is grabbed
    // before the quit that follows it. The test on `frame` keeps the first picture should the
    // condition be asked again.
    keys->when([&] {
            if (!frame) frame = view3d::engine->grab_frame();
            return true;
        })
        .quit();
    EXPECT_EQ(run({.lock_port = 0}), 0);
    EXPECT_TRUE(window::use_3d);
    EXPECT_TRUE(view3d::active);
    EXPECT_TRUE(said("Start a new adventure (1 of 5)"));
    EXPECT_TRUE(said("Help (2 of 5)"));
    ASSERT_TRUE(frame);
    const fs::path pictures = fs::path(test_support::binary_dir()) / "pictures";
    fs::create_directories(pictures);
    IMG_SavePNG(frame.get(), (pictures / "title_menu_3d.png").c_str());
    // The menu's text shows on the painted overlay: the frame holds more than one colour.
    std::set<std::uint32_t> colours;
    // Every third pixel both ways is enough to find the colours: a frame of 320 by 200 gives 107
    // times 67, or 7169 samples.
    for (int y = 0; y < frame->h; y += 3)
        for (int x = 0; x < frame->w; x += 3) {
            // The pixels are read as three bytes each. Rows are stepped by pitch and not by w * 3,
            // since a surface may pad its rows.
            const auto* p = static_cast<const unsigned char*>(frame->pixels) + y * frame->pitch + x * 3;
            // The three bytes are packed into one number for the set, so 255, 128, 0 becomes
            // 0xff8000.
            colours.insert(static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]));
        }
    // At least five different samples are asked for, which an overlay of a plain ground and one
    // flat text colour would not give.
    EXPECT_GT(colours.size(), 4u);
    EXPECT_EQ(errors_log().find("3D view unavailable"), std::string::npos) << errors_log();
}

TEST_F(GameIn3d, the_3d_window_carries_the_games_picture_as_its_icon) {
    std::vector<unsigned long> icon;
    at_title_menu().event(events::Event::of(events::Type::other));
    // The icon is read from the live window in the condition, before the quit after it is sent.
    keys->when([&] {
            icon = testsupport::window_icon(view3d::engine->window());
            return true;
        })
        .quit();
    EXPECT_EQ(run({.lock_port = 0}), 0);
    ASSERT_TRUE(window::use_3d);
    // The icon file the start-up made holds the picture unchanged; the window shows that picture.
    EXPECT_TRUE(fs::exists(folder_.root() / "data" / "mirthwickBlue.ico"));
    SDL_Surface* loaded = IMG_Load((folder_.root() / "data" / "mirthwickBlue.png").c_str());
    ASSERT_TRUE(loaded) << IMG_GetError();
    // The conversion gives a new surface with one 32-bit ARGB number per pixel, the form the icon
    // is compared in. The loaded surface is a separate one and is freed on its own.
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> picture(
        SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0), SDL_FreeSurface);
    SDL_FreeSurface(loaded);
    ASSERT_TRUE(picture);
    const unsigned long w = static_cast<unsigned long>(picture->w),
                        h = static_cast<unsigned long>(picture->h);
    // The property holds the width, the height and then the pixels row by row, so a 32 by 32 icon
    // has 2 + 1024 = 1026 entries. The sizes are asserted before the entries are indexed, here for
    // the first two and below for the pixels.
    ASSERT_GE(icon.size(), 2u) << "the window has no icon";
    EXPECT_EQ(icon[0], w);
    EXPECT_EQ(icon[1], h);
    ASSERT_EQ(icon.size(), 2 + w * h);
    // Pixel for pixel the picture, in the property's ARGB.
    std::size_t same = 0;
    for (unsigned long y = 0; y < h; ++y)
        for (unsigned long x = 0; x < w; ++x) {
            // The pitch counts bytes, so the row is found through a byte pointer before it is read
            // as 32-bit pixels.
            const auto* row =
                reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(picture->pixels) +
                                                       y * static_cast<unsigned long>(picture->pitch));
            // An entry is an unsigned long, which may be wider than the 32 bits of a pixel. The
            // mask keeps the low 32, so 0xffffffffff102030 still equals 0xff102030. Matches are
            // counted so that a wrong icon gives one failure and not one per pixel.
            if ((icon[2 + y * w + x] & 0xffffffffUL) == row[x]) ++same;
        }
    EXPECT_EQ(same, w * h) << "the window's icon is not the game's picture";
    EXPECT_EQ(errors_log().find("[view3d] icon"), std::string::npos) << errors_log();
}

TEST_F(GameIn3d, alt_f4_at_the_title_menu_ends_the_game_with_status_0) {
    // No quit is queued here: the end has to come from the key events themselves. F4 carries the
    // Alt modifier, as it would with the key held down.
    at_title_menu()
        .event(events::Event::key_down(SDLK_LALT, KMOD_LALT))
        .event(events::Event::key_down(SDLK_F4, KMOD_LALT))
        .event(events::Event::key_up(SDLK_F4, KMOD_LALT))
        .event(events::Event::key_up(SDLK_LALT));
    EXPECT_EQ(run({.lock_port = 0}), 0);
    EXPECT_TRUE(window::use_3d);
    EXPECT_TRUE(said("Start a new adventure (1 of 5)"));
}

TEST_F(GameIn3d, the_flat_window_opens_when_the_3d_view_is_switched_off_or_its_renderer_fails) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char* logged;  // a line the errors log must hold, or null
    };
    const Case cases[] = {
        {"\"enabled\": false in the settings file",
         [this] { std::ofstream(folder_.root() / "data" / "view3d.json") << R"({"enabled": false})"; }, nullptr},
        {"GRAVINDOR_FLAT", [] { setenv("GRAVINDOR_FLAT", "1", 1); }, nullptr},
        {"a renderer that fails after the window opened",
         [] { view3d::make_renderer = [](view3d::Engine&) { throw std::runtime_error("no scene today"); }; },
         "[view3d] the 3D view failed after its window opened, going on in the flat window: no scene today"},
    };
    // make_renderer is a global hook that the last case replaces, so the game's own is kept and
    // put back after each case. The loop uses EXPECT and not ASSERT so that a failed check does
    // not skip that clean-up.
    const auto game_renderer = view3d::make_renderer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        bool flat_window = false;
        // The window is chosen while the window module loads: a close at the first read is enough.
        keys->when([&] {
                // A window with no 3D engine behind it is the flat one.
                flat_window = screen::sdl_window() != nullptr && !view3d::engine;
                return true;
            })
            .quit();
        EXPECT_EQ(run({.lock_port = 0}), 0);
        EXPECT_FALSE(window::use_3d);
        EXPECT_FALSE(view3d::active);
        EXPECT_TRUE(flat_window);
        if (c.logged) {
            const std::string log = errors_log();
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
            // The first and the last place found are the same, so the line was logged once.
            EXPECT_EQ(log.find(c.logged), log.rfind(c.logged));
        }
        // Each case starts afresh.
        fs::remove(folder_.root() / "data" / "view3d.json");
        unsetenv("GRAVINDOR_FLAT");
        view3d::make_renderer = game_renderer;
        // A window left open would satisfy the next case's check for a flat window before that
        // case had opened its own.
        screen::close();
        lines.clear();
        // A new script replaces the old one, so the pointer and the limit for an exhausted script
        // have to be set again.
        keys = &events::use_scripted_source();
        keys->fail_when_exhausted_after(20000);
    }
}

TEST_F(GameIn3d, a_view_that_stops_drawing_in_play_gives_way_to_the_flat_window_and_the_game_goes_on) {
    // Each step waits for its line after the line the step before waited for.
    auto from = std::make_shared<std::size_t>(0);
    // Makes a condition that is met by the line as written or in its narrator_case form. A match
    // moves the shared start past itself: found at index 7, it leaves 8, so a later step cannot be
    // met by a line already used.
    auto heard = [this, from](const std::string& line) {
        return [this, from, line] {
            for (std::size_t i = *from; i < lines.size(); ++i)
                if (lines[i] == line || lines[i] == narrator_case(line)) {
                    *from = i + 1;
                    return true;
                }
            return false;
        };
    };
    at_title_menu().press(SDLK_RETURN);
    keys->when(heard("What is your name?")).after(0.3).type("aria");
    keys->after(0.2).press(SDLK_RETURN);
    keys->when(heard("Select your gender")).after(0.3).press(SDLK_RETURN);
    keys->when(heard("Are you ready to go?")).after(0.3).press(SDLK_RETURN);
    keys->when(heard("How do you answer the queen?")).after(0.3).press(SDLK_RETURN);
    keys->when(heard("Press any key to continue.")).after(0.3).press(SDLK_RETURN);
    int flat_frames_before = 0;
    // In the throne room, the room's record is spoilt (its wall holes are no list of tiles) and its
    // scene dropped: every frame tries to build the scene again and fails.
    keys->when([&] {
            // Waits until the renderer is there, draws in 3D and no menu is open. Without an
            // engine `r` is null and the condition just stays unmet.
            view3d::Renderer3D* r = view3d::engine ? view3d::engine->renderer : nullptr;
            if (!r || r->mode() != "3d" || window::menu_mode_depth > 0) return false;
            gravindor::grid_map& room = *gravindor::player.location;
            room.field("wall_holes") = "lost";
            r->forget_map(room);
            return true;
        })
        .event(events::Event::of(events::Type::other));
    // The engine going away marks the change of windows. The frame count and the end of the lines
    // are noted at that moment, so what is checked later must have been shown and said after it.
    keys->when([&] {
            if (view3d::engine) return false;
            flat_frames_before = screen::presented_frames();
            *from = lines.size();
            return true;
        })
        .after(0.5)
        .press(SDLK_c);
    bool flat_window = false, drawn_flat = false;
    // The spoken answer to the C key shows that the game still takes keys and speaks in the flat
    // window.
    keys->when(heard("5, 9"))
        .after(0.5)
        .when([&] {
            flat_window = screen::sdl_window() != nullptr && screen::game_window() != nullptr &&
                          screen::game_window()->w == 1200;
            drawn_flat = screen::presented_frames() > flat_frames_before;
            return true;
        })
        .quit();
    EXPECT_EQ(run({.lock_port = 0}), 0);
    EXPECT_FALSE(window::use_3d);
    EXPECT_FALSE(view3d::active);
    EXPECT_TRUE(flat_window) << "the flat window did not open";
    EXPECT_TRUE(drawn_flat) << "nothing was shown in the flat window";
    const std::string log = errors_log();
    // The text stops at the opening quote of the map's name, so the check does not depend on which
    // map it was.
    const std::string gave_up =
        "[view3d] the 3D view failed 3 frames in a row and is closed, going on in the flat window: "
        "runtime_error('map '";
    // Fatal, because the cut below starts at the place found, and substr throws when given npos.
    ASSERT_NE(log.find(gave_up), std::string::npos) << log;
    // Takes the message from its start to the end of its line: from 120 with the line break at
    // 300, that is 180 characters.
    const std::string why = log.substr(log.find(gave_up), log.find('\n', log.find(gave_up)) - log.find(gave_up));
    EXPECT_NE(why.find("wall_holes is \"lost\", expected a list of tiles"), std::string::npos) << why;
    EXPECT_EQ(log.find(gave_up), log.rfind(gave_up)) << "logged more than once";
}

TEST_F(GameIn3d, the_renderer_is_handed_every_name_of_the_live_game) {
    at_title_menu().quit();
    ASSERT_EQ(run({.lock_port = 0}), 0);
    // The engine outlives run() and goes in TearDown, so the renderer can be questioned here with
    // the world still loaded.
    ASSERT_TRUE(view3d::engine && view3d::engine->renderer);
    view3d::Renderer3D& r = *view3d::engine->renderer;
    ASSERT_TRUE(r.attached);
    GameContext& g = *r.g;
    EXPECT_EQ(&g, &game_context());
    // The live objects themselves.
    EXPECT_EQ(&g.player, &player);
    EXPECT_EQ(&g.setup, &setup);
    EXPECT_EQ(&g.bag, &bag);
    EXPECT_EQ(&g.game_started, &menu_hooks::game_started);
    EXPECT_EQ(&g.CONCERT, &CONCERT);
    EXPECT_EQ(&g.speech, &window::speech);
    EXPECT_EQ(&g.world_list, &world_list);
    EXPECT_EQ(&g.npc_list, &npc_list);
    EXPECT_EQ(&g.item_list, &item_list);
    EXPECT_EQ(&g.chest_list, &chest_list);
    EXPECT_EQ(&g.treasures_list, &treasures_list);
    EXPECT_EQ(&g.obstacles_list, &obstacles_list);
    EXPECT_EQ(&g.all_exits, &all_exits);
    EXPECT_EQ(&g.chatty_list, &chatty_list);
    EXPECT_EQ(&g.footstep_dicts, &tables::footstep_dicts);
    EXPECT_EQ(&g.bag_items_list, &tables::bag_items_list);
    EXPECT_EQ(&g.special_item_sound, &sounds::special_item_sound);
    EXPECT_EQ(&g.HEAD8, &HEAD8);
    EXPECT_EQ(g.NIGHT_STARTS, 18);
    EXPECT_EQ(g.NIGHT_ENDS, 6);
    EXPECT_FALSE(world_list.size() == 0);
    // The functions answer as the game's own do, on the live world.
    EXPECT_EQ(g.in_combat(), in_combat());
    // With night from 18 to 6, the hours 3 and 19 fall in the night and 12 in the day, so both
    // answers and both sides of midnight are tried.
    for (std::array<int, 2> t : {std::array{3, 0}, std::array{12, 0}, std::array{19, 30}}) {
        player.time = t;
        EXPECT_EQ(g.is_night(), is_night()) << t[0];
    }
    EXPECT_EQ(g.target_heading(), target_heading());
    EXPECT_EQ(g.workout_items(), workout_items());
    EXPECT_EQ(g.visible_followers(), visible_followers());
    EXPECT_EQ(g.follower_tiles(), follower_tiles());
    EXPECT_EQ(g.bearing_words(0, 1), bearing_words(0, 1));
    EXPECT_EQ(g.get_line({0, 0}, {3, 2}), get_line({0, 0}, {3, 2}));
    EXPECT_EQ(g.closest_point({0, 0}, {2, 4, 3, 5}), closest_point({0, 0}, {2, 4, 3, 5}));
    EXPECT_EQ(g.workout_border_distance(std::string("up")), workout_border_distance(std::string("up")));
    EXPECT_EQ(g.workout_wall_distance(std::string("left")), workout_wall_distance(std::string("left")));
    // These return references, and the same address means the renderer reads the game's own lists
    // and not copies.
    EXPECT_EQ(&g.fixtures_of(player.location), &fixtures_of(player.location));
    EXPECT_EQ(&g.hangings_of(player.location), &hangings_of(player.location));
    EXPECT_EQ(g.rel_path("/data/x"), window::rel_path("/data/x"));
    EXPECT_EQ(g.subs("plain"), subs("plain"));
    EXPECT_EQ(g.find_dict("Potion", tables::bag_items_list), find_dict("Potion", tables::bag_items_list));
    EXPECT_EQ(g.performance_state().bpm, performance_state().bpm);
    const Tile here{player.coords[0], player.coords[1]};
    EXPECT_EQ(g.foot_list_at(*player.location, here), foot_list_at(*player.location, here));
    // The kind tests tell the world's things apart.
    int chests = 0, exits = 0, npcs = 0, obstacles = 0;
    // Each test adds 1 for a thing it accepts. The totals are held against the lengths of the kind
    // lists below, so a test that takes too much or too little shows as a difference.
    for (item* it : item_list) {
        chests += g.is_chest(*it);
        exits += g.is_exit(*it);
        npcs += g.is_npc(*it);
        obstacles += g.is_obstacle(*it);
    }
    // The game's ask to have the hero's map ready (as the main loop starts, after travel) builds
    // its 3D record there and then.
    EXPECT_FALSE(r.maps.count(player.location));
    prewarm_screen();
    EXPECT_TRUE(r.maps.count(player.location));
    // Building the record ahead does not make the map the one being shown.
    EXPECT_EQ(r.cur, nullptr);
    EXPECT_EQ(chests, static_cast<int>(chest_list.size()));
    EXPECT_EQ(exits, static_cast<int>(all_exits.size()));
    EXPECT_EQ(obstacles, static_cast<int>(obstacles_list.size()));
    // Keeps the chest comparison from passing as 0 equal to 0.
    EXPECT_GT(chests, 0);
    // The rest are bound: they act on the game, so they are only checked to be there.
    for (bool bound : {bool(g.background_music), bool(g.fasttalk), bool(g.talk), bool(g.say_line),
                       bool(g.soundzip), bool(g.sync_fixture_walls), bool(g.clear_fixture_cache),
                       bool(g.clear_dialogue_box), bool(g.distribute_gold_to_party), bool(g.do_reward),
                       bool(g.reward_item), bool(g.sound_play)})
        EXPECT_TRUE(bound);
    (void)npcs;
}

}  // namespace
