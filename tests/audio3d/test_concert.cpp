// The demo world's concert, the Emberwick Reel, on the virtual clock: from Finn's offer at the
// inn through the intro, the countdown and the stems started together to the bow, and the ways a
// show is torn down (the hero leaving, the player quitting during the opening).

#include <fstream>
#include <future>

#include "audio3d/concert.h"
#include "audio3d_fixture.h"
#include "npcs/npc.h"
#include "base/rng.h"
#include "story/story.h"
#include "story/scenes.h"
#include "speech/idlehooks.h"
#include "tables/tables.h"
#include "tests/support/demo_world.h"
#include "tests/support/headless.h"
#include "tests/support/menu_keys.h"
#include "tests/support/build_dirs.h"

namespace audio3d_test {
namespace {

namespace fs = std::filesystem;

// Runs whole concerts on a virtual clock and a loopback sound device, so a song passes without
// waiting and the mix can be read back. SetUp builds the demo world with the hero near the stage,
// starts the 3D service, then installs the concert code with its stage lights and map music
// pointed at fields of the fixture. The tests open a show through a scene or perform(), move time
// with play_on() or tick(), and judge it by the spoken lines, the log, CONCERT, the lights and the
// music requests. The last test needs no fixture and checks how the concert list is read.
class Concert : public ::testing::Test {
  protected:
    void SetUp() override {
        game_.start("concert", lines);
        test_support::named_sounds_as_tones();
        rng::seed(3);
        clear_world();
        reset_game_state();
        const fs::path staged = fs::path(test_support::game_dir()) / "data";
        // A fatal failure in SetUp makes gtest skip the test body, so a folder without archives
        // gives this one message and not a string of odd failures.
        ASSERT_TRUE(fs::exists(staged / "assets.7z") && fs::exists(staged / "sfx.7z"))
            << "the staged game folder has no archives; build the content first: " << staged;
        // The tests work on copies because two of them delete or overwrite an archive; the staged
        // folder stays whole for the others.
        for (const char* name : {"assets.7z", "sfx.7z"})
            fs::copy_file(staged / name, game_.root() / "data" / name);
        tables::load([](const std::string& name) { return demo_world::file(name); });
        tables::piper_npc_voices = {{"males", {{"piper/voices/a.onnx", "a", 0, "a man"}}},
                                   {"females", {{"piper/voices/c.onnx", "c", 0, "a woman"}}},
                                   {"boys", {{"piper/voices/d.onnx", "d", 0, "a boy"}}},
                                   {"girls", {{"piper/voices/e.onnx", "e", 0, "a girl"}}}};
        load_maps(demo_world::file("worlds.json"));
        for (const Record& r : tables::npc_dicts) place<npc>(r);
        inn = &world_list[2];
        player.location = inn;
        player.map = 2;
        // Two tiles from the stage at (6, 17), well inside the ten tiles within which distance
        // takes nothing from the song.
        player.coords = {6, 15};
        player.facing = "up";

        // The service must be up before a show is opened, since perform() refuses without 3D
        // sound.
        audio3d::start(game_context(), [] { return audio3d::Device::open_loopback(44100, false); });
        ASSERT_TRUE(audio3d::spatial->ok());
        audio3d::spatial->update(6, 15, 0);
        concert::renderer_link = [this] {
            return std::optional<concert::StageLights>(
                {&stage.stage_xy, &stage.stage_loc, &stage.stage_target});
        };
        concert::install(game_context());
        game_context().background_music = [this](const std::optional<std::string>& track, int loop) {
            music.emplace_back(track.value_or("<none>"), loop);
        };
    }
    void TearDown() override {
        // The show goes before the service, because the voices it holds play through that service.
        concert::show.reset();
        audio3d::spatial.reset();
        clear_world();
        game_.stop();
    }

    static npc& person(const std::string& id) { return *concert::npc_by_id(id); }
    // Gives the index of the first match, or lines.size() for a line that was not spoken.
    // Comparing two indices checks order, and comparing one with size() checks absence.
    static std::size_t at_line(const std::vector<std::string>& lines, const std::string& line) {
        return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
    }
    // The driver's runs while `seconds` pass on the clock.
    static void play_on(double seconds) {
        // Time moves in half-second steps with one tick after each, so 2.5 seconds make five
        // ticks. A span that is no multiple of 0.5 runs over by less than one step.
        for (double t = 0; t < seconds; t += 0.5) {
            game_clock::advance(0.5);
            concert::tick();
        }
    }

    test_support::HeadlessGame game_;
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, int>> music;
    // The renderer's stage lighting.
    struct {
        std::array<double, 2> stage_xy{0, 0};
        const grid_map* stage_loc = nullptr;
        // Goes to 1 when the band starts and back to 0 when the show ends or is torn down.
        double stage_target = 0.0;
    } stage;
    grid_map* inn = nullptr;
};

TEST_F(Concert, finns_offer_at_the_inn_opens_the_reel_and_it_plays_to_the_bow_and_the_map_music) {
    const Json* scene = nullptr;
    for (const Record& r : tables::scenes_list)
        if ((*r)["id"] == "finn_concert") scene = r.get();
    ASSERT_TRUE(scene);
    // The key has to be prepared before play_scene(), which returns only after the opening has run
    // and the band is playing.
    test_support::in_menu(*game_.keys, SDLK_RETURN);
    ::testing::internal::CaptureStderr();
    play_scene(*scene);
    std::string log = ::testing::internal::GetCapturedStderr();

    ASSERT_TRUE(concert::show) << log;
    concert::Show& sh = *concert::show;
    EXPECT_EQ(sh.state.load(), concert::State::playing) << log;
    EXPECT_TRUE(concert::active());
    // The caller sings it in and counts down, in that order.
    std::size_t intro = at_line(lines, "All right, Singing Kettle, this one's for the queen!");
    ASSERT_LT(intro, lines.size());
    EXPECT_LT(intro, at_line(lines, "Three!"));
    EXPECT_LT(at_line(lines, "Three!"), at_line(lines, "Two!"));
    EXPECT_LT(at_line(lines, "Two!"), at_line(lines, "One!"));
    // An index equal to lines.size() means that Finn's excuse for a refused concert was not
    // spoken.
    EXPECT_EQ(at_line(lines, "Hm. Wren has lost her drumsticks again. Another night, friend!"), lines.size());
    EXPECT_NE(log.find("[concert] intro done after "), std::string::npos);
    EXPECT_NE(log.find("s (3 loaded)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[concert] starting after "), std::string::npos);

    // All three stems started in one go, each from its own place, at the music volume.
    ASSERT_EQ(sh.voices.size(), 3u);
    const auto& voices = audio3d::spatial->voices;
    ASSERT_EQ(voices.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(voices[i], sh.voices[i]);
        EXPECT_TRUE(sh.voices[i]->asnd->playing());
        // The loopback device mixes only when asked to render, so the stems are playing yet still
        // stand at exactly zero.
        EXPECT_EQ(sh.voices[i]->asnd->get_time(), 0.0);
    }
    EXPECT_EQ(sh.voices[0]->point, (WorldPoint{4, 16}));
    EXPECT_EQ(sh.voices[1]->point, (WorldPoint{7, 17}));
    EXPECT_EQ(sh.voices[2]->point, (WorldPoint{6, 17}));
    // The music volume of 0.15 times the stems' own levels of 1, 0.9 and 0.8, which gives 0.15,
    // 0.135 and 0.12.
    EXPECT_EQ(sh.base_gain, (std::vector<double>{0.15, 0.9 * 0.15, 0.8 * 0.15}));
    render(0.5);
    // Stems that drifted apart would be heard as an echo, so after half a second the first and the
    // last must agree to a millisecond.
    EXPECT_NEAR(sh.voices[0]->asnd->get_time(), sh.voices[2]->asnd->get_time(), 1e-3);
    EXPECT_TRUE(CONCERT.on && CONCERT.hold);
    EXPECT_EQ(CONCERT.bpm, 118.0);
    EXPECT_EQ(CONCERT.loc, inn);
    EXPECT_EQ(stage.stage_xy, (std::array<double, 2>{6, 17}));
    EXPECT_EQ(stage.stage_loc, inn);
    EXPECT_EQ(stage.stage_target, 1.0);

    // Walking off toward the bar: the song follows the hero's distance and the music volume.
    player.coords = {6, 35};
    setup.music_volume = 0.5;
    concert::tick();
    // 18 tiles from the stage, heard from 10 to 30.
    EXPECT_NEAR(sh.voices[0]->gain, 0.5 * 0.6, 1e-9);

    // The song's length and a little more leads into the bow. There the voices are already
    // released and CONCERT.on is false, but hold stays set, and the map music is not asked for
    // until the bow is over.
    play_on(sh.length + 2.5);
    EXPECT_EQ(sh.state.load(), concert::State::bow);
    EXPECT_TRUE(person("finn").bowing && person("wren").bowing);
    EXPECT_FALSE(CONCERT.on);
    EXPECT_TRUE(CONCERT.hold);
    EXPECT_TRUE(sh.voices.empty());
    EXPECT_TRUE(music.empty());

    // Enough time for the bow to finish. The reference sh is not used from here on, because the
    // show it refers to is let go once it is over.
    play_on(3.5);
    EXPECT_FALSE(concert::active());
    EXPECT_FALSE(person("finn").bowing || person("wren").bowing);
    EXPECT_EQ(stage.stage_target, 0.0);
    EXPECT_FALSE(CONCERT.hold);
    EXPECT_EQ(CONCERT.loc, nullptr);
    EXPECT_EQ(music, (std::vector<std::pair<std::string, int>>{{"sfx/music/main map.ogg", -1}}));
    concert::tick();
    EXPECT_FALSE(concert::show);
}

TEST_F(Concert, leaving_the_inn_while_the_band_plays_tears_the_show_down_without_music) {
    ASSERT_TRUE(concert::perform("emberwick_reel"));
    // A second owner keeps the show alive, so its final state can still be read after the driver
    // has dropped concert::show.
    std::shared_ptr<concert::Show> sh = concert::show;
    // The list is copied before the teardown, so the voices can be checked whatever happens to the
    // show's own list.
    auto voices = sh->voices;
    ASSERT_EQ(voices.size(), 3u);
    player.location = &world_list[3];
    // Leaving is noticed by the driver's tick, not at the moment the hero's location changes.
    concert::tick();
    EXPECT_EQ(sh->state.load(), concert::State::gone);
    EXPECT_FALSE(concert::show);
    for (const auto& v : voices) EXPECT_FALSE(v->get_busy());
    EXPECT_FALSE(CONCERT.on || CONCERT.hold);
    EXPECT_EQ(CONCERT.loc, nullptr);
    EXPECT_EQ(stage.stage_target, 0.0);
    EXPECT_TRUE(music.empty());
    // Nothing is refused for it afterwards.
    player.location = inn;
    EXPECT_TRUE(concert::perform("emberwick_reel"));
}

TEST_F(Concert, an_opening_whose_show_is_torn_down_in_its_waits_leaves_without_a_note) {
    // The hero is taken off the map once the countdown has begun.
    idlehooks::add_idle_hook(this, [] {
        if (concert::show && concert::show->state.load() == concert::State::counting)
            player.location = &world_list[1];
    });
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(concert::perform("emberwick_reel"));
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("starting after"), std::string::npos) << log;
    EXPECT_FALSE(concert::show);
    EXPECT_TRUE(audio3d::spatial->voices.empty());
    EXPECT_FALSE(CONCERT.on || CONCERT.hold);
    EXPECT_TRUE(music.empty());
    // The countdown breaks off before its last line, so the opening checks for a teardown between
    // its waits and not only at the end.
    EXPECT_EQ(at_line(lines, "One!"), lines.size());
}

TEST_F(Concert, quitting_during_the_opening_still_tears_the_show_down) {
    idlehooks::add_idle_hook(this, [] {
        if (concert::show && concert::show->state.load() == concert::State::counting)
            throw window::ProgramExit{0};
    });
    // The exception passes through perform() to the caller, and the show, the hold and the lights
    // must still be undone on its way out.
    EXPECT_THROW(concert::perform("emberwick_reel"), window::ProgramExit);
    EXPECT_FALSE(concert::show);
    EXPECT_FALSE(CONCERT.hold);
    EXPECT_EQ(stage.stage_target, 0.0);
}

TEST_F(Concert, a_concert_is_refused_off_its_map_while_one_plays_and_without_3d_sound) {
    player.location = &world_list[1];
    // The first refusal is for the wrong map; the next is for an id that is not in the list.
    // Neither may leave a show or a hold behind.
    EXPECT_FALSE(concert::perform("emberwick_reel"));
    EXPECT_FALSE(concert::perform("no_such_concert"));
    EXPECT_FALSE(concert::show);
    EXPECT_FALSE(CONCERT.hold);
    player.location = inn;
    ASSERT_TRUE(concert::perform("emberwick_reel"));
    EXPECT_FALSE(concert::perform("emberwick_reel"));
    // The running show is ended first, so the last refusal is due to the absent sound device and
    // not to a concert in progress.
    concert::show->abort();
    audio3d::spatial = std::make_unique<audio3d::Spatial>(&game_context(), audio3d::DeviceOpener());
    EXPECT_FALSE(concert::perform("emberwick_reel"));
}

TEST_F(Concert, a_concert_without_stems_gives_up_and_brings_the_map_music_back) {
    std::ofstream(game_.root() / "data" / "concerts.json")
        << R"([{"id": "lost", "map": 2, "stage": [6, 17], "stems": [{"file": "nowhere.ogg"}]}])";
    // With assets.7z gone, the loose concerts.json written above supplies the concert list.
    fs::remove(game_.root() / "data" / "assets.7z");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(concert::perform("lost"));
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[concert] stem 'nowhere.ogg': "), std::string::npos) << log;
    EXPECT_NE(log.find("(0 loaded)"), std::string::npos) << log;
    // The error is caught and logged inside perform(), which then returns false. One bad stem is
    // only logged; it is having none at all that ends the show.
    EXPECT_NE(log.find("[concert] perform: std::runtime_error: no stems could be loaded"), std::string::npos)
        << log;
    EXPECT_FALSE(concert::show);
    // Unlike a hero who walks out, one who is still on the map gets its music back.
    EXPECT_EQ(music, (std::vector<std::pair<std::string, int>>{{"sfx/music/main map.ogg", -1}}));
}

TEST_F(Concert, the_stem_decoder_ends_when_its_show_is_dropped_with_stems_still_waiting) {
    Json spec = *concert::spec_by_id("emberwick_reel");
    // Three more copies of the first stem give the decoder more work than the hand-over has room
    // for, so it is left with stems it cannot pass on.
    for (int i = 0; i < 3; ++i) spec["stems"].push_back(spec["stems"][0]);
    auto sh = std::make_unique<concert::Show>(spec, inn);
    // The decoder is a real thread, so this wait is bounded by the system's clock; the virtual one
    // would not move here.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sh->waiting() < concert::HAND_OVER_ROOM && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(sh->waiting(), concert::HAND_OVER_ROOM);
    // The song started without the rest; the decoder's remaining stems are not wanted.
    sh->state = concert::State::playing;
    // Dropping the show must release a decoder that is held up by the full hand-over. It runs on
    // another thread so that the time it takes can be limited.
    auto dropped = std::async(std::launch::async, [&sh] { sh.reset(); });
    EXPECT_EQ(dropped.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST_F(Concert, a_damaged_sound_archive_is_logged_and_the_loose_stems_are_read_instead) {
    const Json spec = *concert::spec_by_id("emberwick_reel");
    // Read while the archive is intact, these bytes serve both as the loose file's content and as
    // the expected result.
    std::map<std::string, concert::Bytes> packed = concert::read_stems(spec);
    ASSERT_EQ(packed.size(), 3u);
    const fs::path loose = game_.root() / "data" / "concerts" / "emberwick_reel";
    fs::create_directories(loose);
    std::ofstream(loose / "fiddle.ogg", std::ios::binary)
        .write(reinterpret_cast<const char*>(packed["fiddle.ogg"].data()),
               static_cast<std::streamsize>(packed["fiddle.ogg"].size()));
    std::ofstream(game_.root() / "data" / "sfx.7z", std::ios::trunc) << "not an archive";
    ::testing::internal::CaptureStderr();
    std::map<std::string, concert::Bytes> stems = concert::read_stems(spec);
    std::string log = ::testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // log begins with the archive's error.
    EXPECT_EQ(log.rfind("[concert] sfx.7z: ", 0), 0u) << log;
    // Only the fiddle was written as a loose file; stems found in neither place are left out of
    // the map and do not throw.
    ASSERT_EQ(stems.size(), 1u);
    EXPECT_EQ(stems["fiddle.ogg"], packed["fiddle.ogg"]);
}

TEST(ConcertList, folder_names_are_tidied_and_the_first_of_two_same_ids_wins) {
    struct Case {
        Json spec;
        const char* folder;
    };
    // An empty or absent folder falls back to the id, and a numeric id becomes text. Backslashes
    // count as slashes, outer slashes are trimmed, and "concerts/" is removed only at the front,
    // so "sfx/concerts/tale" stays as it is.
    for (const Case& c : {Case{{{"id", "tale"}, {"folder", ""}}, "tale"},
                          Case{{{"id", "x"}, {"folder", "concerts/tale/"}}, "tale"},
                          Case{{{"id", "x"}, {"folder", "concerts\\tale"}}, "tale"},
                          Case{{{"id", "x"}, {"folder", "/concerts/tale/"}}, "tale"},
                          Case{{{"id", "x"}, {"folder", "sfx/concerts/tale"}}, "sfx/concerts/tale"},
                          Case{{{"id", 7}}, "7"}}) {
        EXPECT_EQ(concert::folder_of(c.spec), c.folder) << c.spec.dump();
    }
    test_support::ScratchFolder folder("concert-list");
    // Without a list file the result is an empty array, not null, so callers can loop over it
    // directly.
    EXPECT_EQ(concert::specs(), Json::array());
    EXPECT_FALSE(concert::spec_by_id("a"));
    std::ofstream(folder.root() / "data" / "concerts.json")
        << R"([{"id": "a", "map": 1}, {"id": "a", "map": 2}])";
    EXPECT_EQ((*concert::spec_by_id("a"))["map"], 1);
}

}  // namespace
}  // namespace audio3d_test
