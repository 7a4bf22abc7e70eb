// The player's 3D sound choices and the OpenAL Soft settings file written from them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "audio/alsoft_conf.h"
#include "core/pyvalue.h"
#include "tests/support/scratch_folder.h"
#include "window/myloader.h"

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void store_choices(const PyValue& mode, const PyValue& latency) {
    PyValue settings = PyValue::dict();
    settings.as_dict().set(PyValue("sound_3d"), mode);
    settings.as_dict().set(PyValue("audio_latency"), latency);
    myloader::pack(settings, "/data/settings.mbs");
}

TEST(AlsoftConf, the_settings_file_follows_the_players_choices_with_defaults_for_anything_unknown) {
    test_support::ScratchFolder folder("alsoft");
    struct Case {
        std::optional<std::pair<PyValue, PyValue>> stored;
        const char* text;
    };
    const char* headphones512 =
        "[general]\nhrtf = true\nstereo-mode = headphones\nhrtf-mode = basic\nperiod_size = 512\n"
        "[decoder]\nnfc = false\n";
    for (const Case& c :
         {Case{std::nullopt, headphones512},
          Case{std::make_pair(PyValue("speakers"), PyValue("low")),
               "[general]\nhrtf = false\nstereo-mode = speakers\nstereo-encoding = uhj\nperiod_size = 256\n"},
          Case{std::make_pair(PyValue("stereo"), PyValue("relaxed")),
               "[general]\nhrtf = false\nstereo-mode = speakers\nstereo-encoding = panpot\nperiod_size = "
               "1024\n"},
          Case{std::make_pair(PyValue("surround"), PyValue("relaxed")),
               "[general]\nhrtf = true\nstereo-mode = headphones\nhrtf-mode = basic\nperiod_size = 1024\n"
               "[decoder]\nnfc = false\n"},
          Case{std::make_pair(PyValue("speakers"), PyValue(3)),
               "[general]\nhrtf = false\nstereo-mode = speakers\nstereo-encoding = uhj\nperiod_size = "
               "512\n"}}) {
        if (c.stored) store_choices(c.stored->first, c.stored->second);
        std::optional<std::string> path = alsoft_conf::prepare_alsoft_conf();
        ASSERT_TRUE(path);
        EXPECT_EQ(*path, (folder.root() / "data" / "alsoft_user.ini").string());
        EXPECT_EQ(read(*path), c.text);
    }
    // A settings file that is not a map keeps the defaults.
    myloader::pack(PyValue::list({PyValue("speakers")}), "/data/settings.mbs");
    EXPECT_EQ(alsoft_conf::audio_choices(), (std::pair<std::string, std::string>{"headphones", "normal"}));
    std::ofstream(folder.root() / "data" / "settings.mbs") << "not a pickle";
    EXPECT_EQ(alsoft_conf::audio_choices(), (std::pair<std::string, std::string>{"headphones", "normal"}));
}

TEST(AlsoftConf, an_unwritable_file_hands_over_the_shipped_one_or_nothing) {
    test_support::ScratchFolder folder("alsoft-ro");
    // A folder where the file should be cannot be opened for writing, whoever runs the test.
    fs::create_directory(folder.root() / "data" / "alsoft_user.ini");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(alsoft_conf::prepare_alsoft_conf(), std::nullopt);
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.rfind("[view3d] could not write the audio settings: ", 0), 0u) << log;
    EXPECT_NE(log.find("alsoft_user.ini"), std::string::npos);

    std::ofstream(folder.root() / "data" / "alsoft.ini") << "[general]\n";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(alsoft_conf::prepare_alsoft_conf(), (folder.root() / "data" / "alsoft.ini").string());
    ::testing::internal::GetCapturedStderr();
}

TEST(AlsoftConf, the_environment_names_the_file_unless_the_launcher_named_another) {
    test_support::ScratchFolder folder("alsoft-env");
    ::setenv("ALSOFT_CONF", "/elsewhere/alsoft.conf", 1);
    alsoft_conf::point_openal_at_settings();
    EXPECT_STREQ(std::getenv("ALSOFT_CONF"), "/elsewhere/alsoft.conf");
    EXPECT_TRUE(fs::exists(folder.root() / "data" / "alsoft_user.ini"));
}

}  // namespace
