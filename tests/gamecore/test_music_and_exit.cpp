/*
 * Checks how background music, the opening welcome and the quit question drive the mixer. The
 * fixture packs one short recording under four track names into an archive below root() and points
 * the intro and menu tracks at two of them. A test scripts its keys first where it needs any,
 * since welcome() and game_exit() run until they return or throw. Results are then read back from
 * the mixer's recorded actions, the transcript, the player's state or now().
 */
#include <SDL2/SDL_image.h>

#include "base/build_settings.h"
#include "sevenz/sevenz.h"
#include "tests/gamecore/gamecore_fixture.h"
#include "window/screen.h"

namespace gamecore_test {
namespace {

// These paths are both the entry names in the archive and the names the mixer records, so the
// expected lists compare directly.
const std::string kIntro = "sfx/music/intro.ogg";
const std::string kMenu = "sfx/music/menu1.ogg";

class Music : public GameCore {
  protected:
    void SetUp() override {
        GameCore::SetUp();
        screen::set_mode(1200, 1200, screen::Mode::resizable);
        sounds::intro_music = kIntro;
        sounds::menu_music = kMenu;
        // The music tracks the tests ask for, each the same short recording.
        sevenz::Writer writer(root() / "data" / "sfx.7z", {build_settings::archive_password(), true, 1});
        std::ifstream ogg(std::string(GRAVINDOR_SOURCE_DIR) + "/tests/fixtures/sounds/step.ogg",
                          std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(ogg)),
                                              std::istreambuf_iterator<char>());
        for (const std::string& path : {kThroneMusic, kVaultMusic, kIntro, kMenu})
            writer.add_file(path, bytes, sevenz::Method::copy);
        writer.commit();
        // Differs from the intro's full volume of 1.0, so a test can tell which of the two reached
        // the mixer.
        setup.music_volume = 0.3;
        // The studio card's picture.
        std::shared_ptr<SDL_Surface> logo = screen::make_surface(64, 64);
        IMG_SavePNG(logo.get(), (root() / "data" / "mirthwickBlue.png").c_str());
    }
    // Keeps the order and any repeats, so comparing the whole list also proves that no further
    // track was started.
    static std::vector<std::string> started() {
        std::vector<std::string> out;
        for (const mixer::Action& a : mixer::recorded())
            if (a.kind == mixer::Action::Kind::music_play) out.push_back(a.sound);
        return out;
    }
    static std::vector<int> fadeouts() {
        std::vector<int> out;
        for (const mixer::Action& a : mixer::recorded())
            if (a.kind == mixer::Action::Kind::music_fadeout) out.push_back(a.fade_ms);
        return out;
    }
    static double last_music_volume() {
        // The last recorded volume wins; -1 comes back when none was recorded.
        double v = -1;
        for (const mixer::Action& a : mixer::recorded())
            if (a.kind == mixer::Action::Kind::music_volume) v = a.volume;
        return v;
    }
    // The intro's length, as the welcome reads it, with no key pressed.
    static void intro_of(double seconds) { sounds::all_sfx.add(kIntro, test_support::tone(kIntro, seconds)); }
};

TEST_F(Music, a_track_starts_once_at_the_players_music_volume_and_repeats_are_ignored) {
    background_music(kThroneMusic, -1);
    background_music(kThroneMusic, -1);
    EXPECT_EQ(started(), std::vector<std::string>{kThroneMusic});
    EXPECT_DOUBLE_EQ(last_music_volume(), 0.3);
    EXPECT_EQ(player.last_bg_music, kThroneMusic);
}

TEST_F(Music, none_changes_nothing_and_the_empty_text_fades_out_once) {
    background_music(kThroneMusic, -1);
    background_music(std::nullopt, -1);
    EXPECT_EQ(player.last_bg_music, kThroneMusic);
    background_music("", -1);
    background_music("", -1);
    // A single entry covers three calls: nullopt and the second empty text added no fade.
    EXPECT_EQ(fadeouts(), std::vector<int>{1234});
    EXPECT_EQ(player.last_bg_music, "");
}

TEST_F(Music, a_concert_on_the_heros_map_holds_the_music_and_elsewhere_it_does_not) {
    CONCERT.hold = true;
    CONCERT.loc = &world_list[0];
    background_music(kVaultMusic, -1);
    EXPECT_TRUE(started().empty());
    EXPECT_EQ(player.last_bg_music, kVaultMusic) << "recorded, not started";
    CONCERT.loc = &world_list[1];
    // Asks for a different track, so that the rule ignoring repeats cannot decide the outcome.
    background_music(kThroneMusic, -1);
    EXPECT_EQ(started(), std::vector<std::string>{kThroneMusic});
}

TEST_F(Music, the_welcome_plays_the_intro_at_full_volume_and_leaves_the_setting_alone) {
    intro_of(26);
    welcome();
    const std::vector<std::string> t = transcript();
    EXPECT_EQ(t, (std::vector<std::string>{"Mirthwick blue Software is proud to bring you...",
                                           window::title, "Press any key to start."}));
    EXPECT_EQ(started(), std::vector<std::string>{kIntro});
    std::optional<mixer::Action> intro_volume;
    for (const mixer::Action& a : mixer::recorded())
        if (a.kind == mixer::Action::Kind::music_volume) intro_volume = a;
    // Stops here if no volume was recorded, as the next line dereferences the optional.
    ASSERT_TRUE(intro_volume);
    EXPECT_DOUBLE_EQ(intro_volume->volume, 1.0);
    EXPECT_DOUBLE_EQ(setup.music_volume, 0.3);
}

TEST_F(Music, the_prompt_ends_by_itself_at_the_intros_length_less_25_s) {
    // The prompt lasts 26 - 25 = 1 s, so welcome() returns without a key.
    intro_of(26);
    welcome();
    // 21 s of cards, then one second of prompt.
    EXPECT_NEAR(now(), 22.0, 0.1);
    // Running out of time leaves two fades, where a key at the prompt leaves one.
    EXPECT_EQ(fadeouts(), (std::vector<int>{2345, 2345}));
}

TEST_F(Music, keys_during_the_cards_do_not_count_and_the_first_key_at_the_prompt_ends_it) {
    // At 120 s the prompt would last 95 s, so only a key can end it by second 30.
    intro_of(120);
    // Seconds 5 and 15 fall within the 21 s of cards; second 30 is the first press at the prompt.
    keys->at(5).press(SDLK_a).at(15).press(SDLK_SPACE).at(30).press(SDLK_F11);
    welcome();
    EXPECT_NEAR(now(), 30.0, 0.1);
    EXPECT_EQ(fadeouts(), std::vector<int>{2345});
    EXPECT_TRUE(window::fullscreen_active) << "F11 both counts as the key and switches full screen";
}

TEST_F(Music, a_close_request_at_the_prompt_ends_the_game_with_the_unnamed_farewell) {
    intro_of(120);
    keys->at(25).quit();
    EXPECT_THROW(welcome(), window::ProgramExit);
    EXPECT_TRUE(in_transcript(FAREWELL_UNNAMED));
}

TEST_F(Music, declining_to_quit_plays_the_menu_track_during_the_question_then_the_maps_track) {
    background_music(kVaultMusic, -1);
    // Return alone agrees to quit, so Down moves to the other answer first. Both keys wait for the
    // menu to open.
    keys->when([] { return window::menu_mode_depth > 0; }).press(SDLK_DOWN);
    keys->when([] { return window::menu_mode_depth > 0; }).press(SDLK_RETURN);
    game_exit(1);
    // The last entry is the map's own track, not the vault track that played before the question.
    EXPECT_EQ(started(), (std::vector<std::string>{kVaultMusic, kMenu, kThroneMusic}));
    EXPECT_FALSE(in_transcript(FAREWELL_UNNAMED));
    EXPECT_TRUE(mixer::is_init());
}

TEST_F(Music, agreeing_to_quit_says_the_farewell_and_ends_with_status_0) {
    keys->when([] { return window::menu_mode_depth > 0; }).press(SDLK_RETURN);
    try {
        game_exit(1);
        // Without this, a game_exit() that returned normally would skip the status check
        // unnoticed.
        FAIL() << "the game did not end";
    } catch (const window::ProgramExit& e) {
        // The 1 passed to game_exit() does not become the exit status.
        EXPECT_EQ(e.status, 0);
    }
    EXPECT_TRUE(in_transcript(FAREWELL_UNNAMED));
}

}  // namespace
}  // namespace gamecore_test
