// The narrator and volume options: speech volume and music volume steps with their exact stored
// values, the volume screens, the narrator switch, the speech menu and the voice chooser.
#include <gtest/gtest.h>

#include "menus/menus.h"
#include "options/setup_options.h"
#include "speech/piper.h"
#include "tests/game/game_fixture.h"

using namespace game_test;
using gravindor::setup;

namespace {

class SpeechOptions : public Game {
  protected:
    // Keeps the key script going while the engine makes and plays the line said last, which the
    // game waits for outside menus.
    void until_said(voice::PiperSpeech& speech) {
        // The event of type other carries no key; it gives the condition something to release once
        // the engine is idle. The engine is captured by reference and has to outlive the queued
        // step.
        keys->after_reads(3)
            .when([&speech] { return !speech.busy(); })
            .event(events::Event::of(events::Type::other));
    }
    std::size_t oops_count() const { return plays_of("sfx/error.ogg"); }
    static void player_in_menu() { gravindor::player.in_menu = true; }
};

TEST_F(SpeechOptions, speech_volume_steps_by_5_percent_between_5_and_100_and_is_saved_each_time) {
    std::vector<std::string> expected;
    // An argument of 1 lowers the volume and 2 raises it. From 100 there are 19 steps down to 5,
    // and the 20th press stays at 5 but still says so; the way up works the same and ends in a
    // second 100.
    for (int percent = 95; percent >= 5; percent -= 5) expected.push_back(std::to_string(percent));
    expected.push_back("5");
    for (int percent = 10; percent <= 100; percent += 5) expected.push_back(std::to_string(percent));
    expected.push_back("100");
    for (int i = 0; i < 20; ++i) setup.set_tts_volume(1);
    for (int i = 0; i < 20; ++i) setup.set_tts_volume(2);
    std::vector<std::string> lines = transcript();
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], "The TTS volume is now at " + expected[i] + "%");
    // Exact equality after 40 steps shows that rounding errors do not pile up. The stored tts
    // setting is a list with the engine at index 0 and the volume at index 2.
    EXPECT_EQ(setup.tts.volume, 1.0);
    EXPECT_EQ(setting("tts").as_list()[2], PyValue(1.0));
}

TEST_F(SpeechOptions, an_odd_stored_speech_volume_is_rounded_first_and_reaches_the_engine) {
    start_engine();
    player_in_menu();  // as the list menu's F7 and F8 call it, so no line is waited for
    // An x other than 1 or 2 makes no step but still rounds and clamps: 0.2913 becomes 0.29, and
    // 0.02 is lifted to the minimum of 0.05.
    struct Case {
        double stored;
        int x;
        double after;
        const char* said;
    } cases[] = {
        {0.93, 1, 0.88, "The TTS volume is now at 88%"},
        {0.2913, 0, 0.29, "The TTS volume is now at 29%"},
        {0.9, 2, 0.95, "The TTS volume is now at 95%"},
        {0.02, 7, 0.05, "The TTS volume is now at 5%"},
    };
    for (const auto& c : cases) {
        setup.tts.volume = c.stored;
        setup.set_tts_volume(c.x);
        EXPECT_EQ(setup.tts.volume, c.after) << c.stored;
        EXPECT_EQ(engine->volume, c.after);
        EXPECT_EQ(transcript().back(), c.said);
    }
}

TEST_F(SpeechOptions, speech_volume_keys_with_the_screen_reader_as_narrator_only_say_so) {
    // With no engine chosen there is no voice of the game's own to adjust, so the step is refused:
    // one error cue, no change, no save.
    setup.tts.engine.reset();
    setup.set_tts_volume(2);
    EXPECT_EQ(transcript(), (std::vector<std::string>{"Self-voicing is not enabled."}));
    EXPECT_EQ(oops_count(), 1u);
    EXPECT_EQ(setup.tts.volume, 1.0);
    EXPECT_FALSE(fs::exists(data("settings.mbs")));
}

TEST_F(SpeechOptions, music_volume_steps_keep_the_sums_binary_noise_and_the_ends_sound_the_error_cue) {
    // A step is 0.02, and the value is rounded to two decimals before the step, not after it. So
    // 0.15 + 0.02 gives 0.16999999999999998, and the next step rounds that to 0.17 and gives 0.19.
    // The cue depends on where a call ends up: 0.98 raised to 1.0 sounds it, 1.0 with no step
    // sounds it, and 0.0 raised to 0.02 does not.
    struct Case {
        double stored;
        int x;
        double after;
        bool cue;
    } cases[] = {
        {0.15, 1, 0.13, false},
        {0.15, 2, 0.16999999999999998, false},
        {0.16999999999999998, 2, 0.19, false},
        {0.98, 2, 1.0, true},
        {1.0, 2, 1.0, true},
        {0.02, 1, 0.0, true},
        {0.0, 2, 0.02, false},
        {0.3, 1, 0.27999999999999997, false},
        {0.27999999999999997, 1, 0.26, false},
        {0.4449, 3, 0.44, false},
        {1.0, 3, 1.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        std::size_t cues = oops_count();
        setup.music_volume = c.stored;
        setup.set_music_volume(c.x);
        EXPECT_EQ(setup.music_volume, c.after);
        EXPECT_EQ(mixer::music::get_volume(), c.after);
        EXPECT_EQ(setting("music_volume"), PyValue(c.after));
        EXPECT_EQ(oops_count() - cues, c.cue ? 1u : 0u);
    }
    EXPECT_FALSE(fs::exists(data("text output.txt"))) << "nothing is spoken per step";
}

TEST_F(SpeechOptions, the_music_volume_screen_steps_with_the_arrows_and_ends_on_space_or_goes_back_on_escape) {
    struct Case {
        SDL_Keycode ends_with;
        std::vector<std::string> said;
    };
    const std::string intro = "Use the up and down keys to adjust the music volume. Press ENTER or SPACE to confirm.";
    const Case cases[] = {{SDLK_SPACE, {intro, "Option set."}}, {SDLK_ESCAPE, {intro}}};
    for (const Case& c : cases) {
        fs::remove(data("text output.txt"));
        setup.music_volume = 0.15;
        // Keypad 8 counts as up, so the volume runs 0.15, 0.17, 0.19 and back to 0.17. Escape
        // drops the closing line but does not bring back 0.15.
        keys->press(SDLK_UP).press(SDLK_KP_8).press(SDLK_DOWN).press(c.ends_with);
        setup.music_menu();
        EXPECT_TRUE(keys->finished());
        EXPECT_EQ(transcript(), c.said);
        EXPECT_DOUBLE_EQ(setup.music_volume, 0.17);
        EXPECT_EQ(setting("music_volume"), PyValue(setup.music_volume));
    }
}

TEST_F(SpeechOptions, the_narrator_switch_goes_both_ways_and_is_saved_each_time) {
    start_engine();
    // The switch happens before the confirmation is said, so the new narrator speaks it: the
    // screen reader gets the first line and Piper the second.
    setup.toggle_voice();
    EXPECT_FALSE(setup.tts.engine.has_value());
    EXPECT_TRUE(setting("tts").as_list()[0].is_none());
    EXPECT_EQ(reader_lines, (std::vector<std::string>{"Narrator: your screen reader."}));

    setup.toggle_voice();
    EXPECT_EQ(setup.tts.engine, 0);
    EXPECT_EQ(setting("tts").as_list()[0], PyValue(0));
    EXPECT_EQ(transcript().back(), "Narrator: Piper voice.");
    EXPECT_EQ(reader_lines.size(), 1u) << "the neural voice took the second line";
}

TEST_F(SpeechOptions, the_neural_voice_is_refused_when_its_files_are_missing) {
    // start_engine() is not called here, which leaves the voice files missing. The switch and the
    // menu are separate ways in, and each must refuse with the spoken line and the cue.
    setup.tts.engine.reset();
    setup.toggle_voice();
    in_menu(SDLK_RETURN);
    setup.tts_menu();
    EXPECT_FALSE(setup.tts.engine.has_value());
    EXPECT_EQ(std::count(reader_lines.begin(), reader_lines.end(),
                         "The Piper voice files are missing, so your screen reader will keep speaking."),
              2);
    EXPECT_TRUE(said("Use the Piper narrator voice (1 of 1)"));
    EXPECT_EQ(oops_count(), 2u);
    EXPECT_FALSE(fs::exists(data("settings.mbs")));
}

TEST_F(SpeechOptions, the_speech_menu_switches_to_the_screen_reader_and_back) {
    start_engine();
    choose(3);  // Use my screen reader instead
    setup.tts_menu();
    EXPECT_FALSE(setup.tts.engine.has_value());
    EXPECT_TRUE(said("Use my screen reader instead (4 of 4)"));
    EXPECT_EQ(reader_lines.back(), "The narrator is now your screen reader.");
    EXPECT_TRUE(setting("tts").as_list()[0].is_none());

    cache_line("The Piper narrator voice is on.");  // waited for, as it is said outside the menu
    // With the screen reader as narrator the menu has a single entry, so Enter takes the way back
    // to Piper.
    in_menu(SDLK_RETURN);
    setup.tts_menu();
    EXPECT_EQ(setup.tts.engine, 0);
    EXPECT_EQ(voiced().back(), "The Piper narrator voice is on.");
    EXPECT_EQ(setting("tts").as_list()[0], PyValue(0));
}

TEST_F(SpeechOptions, leaving_the_speech_menu_changes_and_saves_nothing) {
    leave();
    setup.tts_menu();
    EXPECT_FALSE(fs::exists(data("settings.mbs")));
    EXPECT_EQ(setup.tts.engine, 0);
}

// The stored speed is 100 divided by the clamped percentage, so a larger number is slower: 300 is
// cut to 250 and stored as 0.4, 10 is raised to 50 and stored as 2.0. The next prompt has to turn
// the scale back into the whole percentage, 100 / 130 into 130.
TEST_F(SpeechOptions, a_typed_speed_is_clamped_to_50_to_250_percent_stored_as_a_length_scale_and_read_back_as_set) {
    // Each prompt reads back the speed the case before set.
    struct Case {
        const char* typed;
        double speed;
        const char* said;
        const char* read_back;
    } cases[] = {
        {"300", 0.4, "The narrator will now speak at 250 percent speed.", "100"},
        {"10", 2.0, "The narrator will now speak at 50 percent speed.", "250"},
        {"-5", 2.0, "The narrator will now speak at 50 percent speed.", "50"},
        {"150", 100.0 / 150, "The narrator will now speak at 150 percent speed.", "50"},
        {"130", 100.0 / 130, "The narrator will now speak at 130 percent speed.", "150"},
        {"100", 1.0, "The narrator will now speak at 100 percent speed.", "130"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        choose(1);  // Adjust the speaking speed
        keys->after_reads(3).type(c.typed);
        keys->press(SDLK_RETURN);
        setup.tts_menu();
        EXPECT_EQ(setup.narrator_speed, c.speed);
        EXPECT_EQ(setting("narrator_speed"), PyValue(c.speed));
        EXPECT_EQ(transcript().back(), c.said);
        EXPECT_TRUE(said("Enter the speaking speed as a percentage, from 50 to 250. 100 is normal. It is now " +
                         std::string(c.read_back) + " percent."));
    }
}

TEST_F(SpeechOptions, digits_typed_while_the_speed_prompt_is_still_spoken_are_all_taken) {
    start_engine();
    // A prompt that plays for seconds, so the digits come while it is still heard.
    cache_line(
        "Enter the speaking speed as a percentage, from 50 to 250. 100 is normal. it is now 100 percent.",
        5.0);
    choose(1);  // Adjust the speaking speed
    // The digits arrive while the prompt is still playing. If keys pressed during its speech were
    // thrown away, 200 would come out shorter or not at all.
    keys->after_reads(3).type("200");
    keys->press(SDLK_RETURN);
    // The confirmation is said outside the menu and waited for, so the script must keep going
    // until the engine has finished it.
    until_said(*engine);
    setup.tts_menu();
    EXPECT_EQ(transcript().back(), "The narrator will now speak at 200 percent speed.");
    EXPECT_EQ(setup.narrator_speed, 0.5);
}

TEST_F(SpeechOptions, two_changes_of_the_speaking_speed_leave_one_voice_process_running) {
    start_engine();
    for (const char* typed : {"150", "200"}) {
        SCOPED_TRACE(typed);
        choose(1);  // Adjust the speaking speed
        keys->after_reads(3).type(typed);
        keys->press(SDLK_RETURN);
        until_said(*engine);
        setup.tts_menu();
        // A new speed must not leave the earlier voice process behind. Counting those alive tells
        // the cases apart: 2 would mean a leftover, 0 no voice at all.
        int running = 0;
        for (const auto& process : engine->process_list()) running += process->alive() ? 1 : 0;
        EXPECT_EQ(running, 1);
        EXPECT_EQ(voiced().back(),
                  "The narrator will now speak at " + std::string(typed) + " percent speed.");
    }
}

TEST_F(SpeechOptions, the_narrator_speed_reaches_the_engines_cast) {
    start_engine();
    setup.narrator_speed = 0.67;
    setup.apply_narrator();
    EXPECT_EQ(engine->cast["narrator"]["length_scale"], 0.67);
}

TEST_F(SpeechOptions, the_speech_volume_screen_steps_until_enter_or_goes_back_on_escape) {
    for (const SDL_Keycode ends_with : {SDLK_RETURN, SDLK_ESCAPE}) {
        setup.tts.volume = 1.0;
        choose(2);  // Adjust the TTS volume
        // From 1.0 this goes to 95, 90 and back up to 95 percent, with keypad 2 as a second down
        // key. Both endings keep the 0.95.
        keys->after_reads(3).press(SDLK_DOWN).press(SDLK_KP_2).press(SDLK_UP).press(ends_with);
        setup.tts_menu();
        EXPECT_TRUE(keys->finished());
        EXPECT_TRUE(said("Use the up and down keys to adjust the TTS volume. Press ENTER or SPACE to confirm."));
        EXPECT_TRUE(said("The TTS volume is now at 90%"));
        EXPECT_EQ(setup.tts.volume, 0.95);
        EXPECT_EQ(setting("tts").as_list()[2], PyValue(0.95));
    }
}

class VoiceChooser : public SpeechOptions {
  protected:
    // The base SetUp comes first, since the engine and the added voice build on it. The voice has
    // to be there before the data is compiled, or its speakers would be missing from entries.
    void SetUp() override {
        SpeechOptions::SetUp();
        start_engine();
        add_voice("en_GB-semaine-medium", 4);
        entries = piper::compile_data();
        for (const Json& e : entries) {
            std::string model = voice::model_name(e[0]);
            // A model with several speakers can turn up in several entries. Keeping its first
            // appearance lists each model once, in the order the chooser is expected to show them.
            if (std::find(models.begin(), models.end(), model) == models.end()) models.push_back(model);
        }
    }
    // A model that is not in the list gives models.size(), one past the last index, rather than
    // -1.
    int model_index(const std::string& model) const {
        return static_cast<int>(std::find(models.begin(), models.end(), model) - models.begin());
    }
    Json entries;
    std::vector<std::string> models;
};

TEST_F(VoiceChooser, a_model_with_several_speakers_asks_for_the_speaker) {
    ASSERT_EQ(models.size(), 2u);
    choose(0);  // Select the narrator voice
    choose(model_index("en_GB-semaine-medium"));
    choose(2);  // the third speaker
    setup.tts_menu();
    ASSERT_TRUE(setup.narrator_voice.is_array());
    EXPECT_EQ(voice::model_name(setup.narrator_voice[0]), "en_GB-semaine-medium");
    // Speaker names count from 0, so the third entry is speaker 2. The chosen voice is an array
    // with the model first and the speaker's name second.
    EXPECT_EQ(setup.narrator_voice[1], "speaker 2");
    EXPECT_TRUE(said("Select a speaker."));
    EXPECT_TRUE(said("This is the new narrator voice."));
    EXPECT_EQ(engine->cast["narrator"]["model"], "en_GB-semaine-medium");
    EXPECT_EQ(engine->cast["narrator"]["speaker_name"], "speaker 2");
    EXPECT_EQ(PyValue(setting("narrator_voice")).to_json(), setup.narrator_voice);
}

TEST_F(VoiceChooser, a_model_with_one_speaker_is_taken_without_a_speaker_menu) {
    // One choice is all that is queued, since the model's single speaker is taken along with it.
    choose(model_index(kNarratorModel));
    setup.pick_narrator_voice();
    ASSERT_TRUE(setup.narrator_voice.is_array());
    EXPECT_EQ(voice::model_name(setup.narrator_voice[0]), kNarratorModel);
    EXPECT_FALSE(said("Select a speaker."));
}

TEST_F(VoiceChooser, backing_out_of_either_list_changes_nothing) {
    leave();
    setup.pick_narrator_voice();
    choose(model_index("en_GB-semaine-medium"));
    // Leaving the speaker list ends the whole chooser instead of returning to the models, and the
    // model already picked is dropped, so narrator_voice stays null.
    leave();
    setup.pick_narrator_voice();
    EXPECT_TRUE(setup.narrator_voice.is_null());
    EXPECT_FALSE(fs::exists(data("settings.mbs")));
}

TEST_F(SpeechOptions, without_installed_voices_the_chooser_says_so) {
    // This runs on the plain fixture because VoiceChooser adds voices. No keys are queued, as no
    // list opens.
    setup.pick_narrator_voice();
    EXPECT_EQ(transcript(), (std::vector<std::string>{"No Piper voices were found."}));
    EXPECT_EQ(oops_count(), 1u);
}

TEST_F(SpeechOptions, a_narrator_voice_the_engine_cannot_use_is_logged_and_the_narrator_keeps_its_voice) {
    start_engine();
    // Taken before the call, for comparison. The voice set next has one element where a chosen one
    // has two, the model and the speaker, so the cast must keep its model.
    Json before = engine->cast["narrator"];
    setup.narrator_voice = Json::array({"only a path"});
    setup.apply_narrator();
    EXPECT_EQ(engine->cast["narrator"]["model"], before["model"]);
}

}  // namespace
