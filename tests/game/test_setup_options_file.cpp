// The option set's defaults and its reading of the settings file: old keys, damaged files, values of
// the wrong kind; the file as python3's pickle reads it; the readout order the X readout follows.
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include "menus/menus.h"
#include "options/setup_options.h"
#include "speech/piper.h"
#include "tests/support/voice_engine.h"
#include "tests/game/game_fixture.h"

extern char** environ;

using namespace game_test;
using gravindor::setup_options;

namespace {

class SettingsFile : public Game {
  protected:
    static PyValue dict_of(std::initializer_list<std::pair<const char*, PyValue>> entries) {
        PyValue d = PyValue::dict();
        for (const auto& [key, value] : entries) d.as_dict().set(key, value);
        return d;
    }
    static PyValue list_of(std::initializer_list<PyValue> items) { return PyValue::list(items); }
    setup_options read(const PyValue& stored) {
        write_settings(stored);
        return setup_options::from_settings_file();
    }
};

// {"narrator_voice": a list of the list before it twice, 40 deep}: some hundred bytes that stand
// for a trillion values once written out.
std::string hostile_narrator() {
    using namespace std::string_literals;
    std::string s = "\x80\x02}X\x0e\x00\x00\x00narrator_voice]q\x00"s;
    for (int i = 0; i < 40; ++i) {
        const char prev = static_cast<char>(i), next = static_cast<char>(i + 1);
        s += std::string("0](h") + prev + "h" + prev + "eq" + next;
    }
    return s + "s.";
}

// The fields of two option sets as one comparable text.
std::string fields(const setup_options& o) {
    return o.settings_dict().repr();
}

TEST_F(SettingsFile, without_a_file_every_field_has_its_default_and_no_file_appears) {
    setup_options o = setup_options::from_settings_file();
    EXPECT_EQ(fields(o), fields(setup_options()));
    EXPECT_EQ(o.music_volume, 0.15);
    EXPECT_EQ(o.auto_scroll, 1);
    EXPECT_EQ(o.blind_nav_cues, 1);
    EXPECT_TRUE(o.update_check && o.enhanced_voicing && o.ally_chatter && o.idle_look);
    EXPECT_EQ(o.camera_view, "third");
    EXPECT_EQ(o.sound_3d, "headphones");
    EXPECT_EQ(o.audio_latency, "normal");
    EXPECT_TRUE(o.narrator_voice.is_null());
    EXPECT_EQ(o.narrator_speed, 1.0);
    EXPECT_EQ(o.tts.engine, 0);
    EXPECT_EQ(o.tts.spare, PyValue(285));
    EXPECT_EQ(o.tts.volume, 1.0);
    EXPECT_FALSE(fs::exists(data("settings.mbs")));
}

TEST_F(SettingsFile, a_file_with_one_key_changes_only_that_field) {
    setup_options o = read(dict_of({{"music_volume", 0.4}}));
    setup_options expected;
    expected.music_volume = 0.4;
    EXPECT_EQ(fields(o), fields(expected));
}

TEST_F(SettingsFile, the_old_navigation_switches_turn_the_cues_off_unless_the_new_key_is_there) {
    struct Case {
        const char* name;
        PyValue stored;
        int cues;
    } cases[] = {
        {"nav_assist 0", dict_of({{"nav_assist", 0}}), 0},
        {"nav_assist False", dict_of({{"nav_assist", false}}), 0},
        {"nav_assist 0 with blind_nav_cues 1", dict_of({{"nav_assist", 0}, {"blind_nav_cues", 1}}), 1},
        {"speak_walls False, nav_assist 1", dict_of({{"speak_walls", false}, {"nav_assist", 1}}), 0},
        {"speak_walls 0", dict_of({{"speak_walls", 0}}), 0},
        {"both on", dict_of({{"speak_walls", true}, {"nav_assist", 1}}), 1},
        {"blind_nav_cues 0", dict_of({{"blind_nav_cues", 0}}), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.stored).blind_nav_cues, c.cues) << c.name;
}

TEST_F(SettingsFile, readout_lists_that_are_no_lists_keep_their_defaults_and_the_rest_is_read) {
    setup_options o = read(dict_of({{"tts", list_of({PyValue(), 280, 0.5})},
                                    {"music_volume", 0.3},
                                    {"idle_look", false},
                                    {"readout_order", PyValue::tuple({"people", "location"})},
                                    {"readout_off", 5},
                                    {"camera_view", "first"},
                                    {"sound_3d", "stereo"},
                                    {"blind_nav_cues", 0}}));
    EXPECT_FALSE(o.tts.engine.has_value());
    EXPECT_EQ(o.tts.volume, 0.5);
    EXPECT_EQ(o.music_volume, 0.3);
    EXPECT_FALSE(o.idle_look);
    EXPECT_EQ(o.readout_order, (std::vector<std::string>{"people", "location"})) << "a tuple becomes a list";
    EXPECT_TRUE(o.readout_off.empty());
    EXPECT_EQ(o.camera_view, "first");
    EXPECT_EQ(o.sound_3d, "stereo");
    EXPECT_EQ(o.blind_nav_cues, 0);
}

TEST_F(SettingsFile, a_value_of_the_wrong_kind_keeps_that_fields_default_and_the_rest_is_read) {
    setup_options o = read(dict_of({{"tts", list_of({0, 285})},
                                    {"narrator_speed", 0},
                                    {"music_volume", "loud"},
                                    {"auto_scroll", 0},
                                    {"update_check", "no"},
                                    {"enhanced_voicing", 0},
                                    {"narrator_voice", "a voice"},
                                    {"camera_view", 3},
                                    {"readout_off", list_of({"signs", 7})},
                                    {"audio_latency", "low"}}));
    setup_options expected;
    expected.auto_scroll = 0;
    expected.enhanced_voicing = false;
    expected.readout_off = {"signs"};
    expected.audio_latency = "low";
    EXPECT_EQ(fields(o), fields(expected));
}

TEST_F(SettingsFile, a_file_that_does_not_decode_or_holds_no_dictionary_gives_the_defaults_and_says_why) {
    struct Case {
        std::function<void()> write;
        const char* reason;
    };
    const Case cases[] = {
        {[&] { write_file(data("settings.mbs"), "\x80\x05this is not a pickle"); }, "damaged ("},
        {[&] { write_settings(list_of({"music_volume", 0.9})); }, "holds list, not a dictionary"},
        {[&] { write_file(data("settings.mbs"), hostile_narrator()); }, "shared references expand too far"},
    };
    for (const Case& c : cases) {
        c.write();
        ::testing::internal::CaptureStderr();
        const std::string read_back = fields(setup_options::from_settings_file());
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(read_back, fields(setup_options()));
        EXPECT_NE(log.find("[settings]"), std::string::npos) << log;
        EXPECT_NE(log.find("settings.mbs"), std::string::npos) << log;
        EXPECT_NE(log.find(c.reason), std::string::npos) << log;
    }
    write_file(data("settings.mbs"), "");
    EXPECT_EQ(fields(setup_options::from_settings_file()), fields(setup_options()));
}

TEST_F(SettingsFile, what_is_written_reads_back_into_the_same_options) {
    setup_options o;
    o.music_volume = 0.16999999999999998;
    o.auto_scroll = 0;
    o.blind_nav_cues = 0;
    o.update_check = false;
    o.ally_chatter = false;
    o.camera_view = "first";
    o.readout_order = {"people", "location"};
    o.readout_off = {"signs"};
    o.sound_3d = "speakers";
    o.audio_latency = "relaxed";
    // A voice installed with the game: the settings keep no other.
    voice_test::add_voice(piper::default_voices_dir(), "en_US-amy-medium",
                          voice_test::listed_voice_description("en_US-amy-medium", 1));
    const Json installed = piper::compile_data();
    ASSERT_EQ(installed.size(), 1u);
    o.narrator_voice = installed[0];
    o.narrator_speed = 0.67;
    o.tts = {std::nullopt, 280, 0.35};
    gravindor::save_settings(o);
    setup_options back = setup_options::from_settings_file();
    EXPECT_EQ(fields(back), fields(o));
    EXPECT_EQ(back.music_volume, 0.16999999999999998);
}

TEST_F(SettingsFile, python3_reads_the_default_file_with_its_fifteen_keys_in_order) {
    if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/python3";
    gravindor::save_settings(setup_options());
    const std::string out = (root() / "repr.txt").string();
    const char* script = "import pickle,sys; print(repr(pickle.load(open(sys.argv[1],'rb'))))";
    const std::string file = data("settings.mbs").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const char* argv[] = {"/usr/bin/python3", "-c", script, file.c_str(), nullptr};
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(
        read_file(out),
        "{'music_volume': 0.15, 'auto_scroll': 1, 'blind_nav_cues': 1, 'tts': [0, 285, 1.0], "
        "'narrator_voice': None, 'narrator_speed': 1.0, 'update_check': True, 'enhanced_voicing': True, "
        "'ally_chatter': True, 'idle_look': True, 'readout_order': [], 'readout_off': [], "
        "'camera_view': 'third', 'sound_3d': 'headphones', 'audio_latency': 'normal'}\n");
}

TEST(ReadoutOrder, the_stored_order_comes_first_once_each_and_unknown_keys_are_passed_over) {
    setup_options o;
    EXPECT_EQ(gravindor::readout_order(o), gravindor::READOUT_KEYS());
    o.readout_order = {"exits", "compass", "people", "exits"};
    o.readout_off = {"location", "signs", "compass"};
    EXPECT_EQ(gravindor::readout_order(o),
              (std::vector<std::string>{"exits", "people", "location", "facing", "room", "chests", "signs",
                                        "things", "hangings"}));
    EXPECT_EQ(gravindor::readout_plan(o), (std::vector<std::string>{"exits", "people", "facing", "room",
                                                                    "chests", "things", "hangings"}));
}

}  // namespace
