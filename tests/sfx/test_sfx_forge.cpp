#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/sfx/sfx_fixture.h"
#include "tools/sfxforge/analysis.h"

extern char** environ;

namespace fs = std::filesystem;
namespace an = sfxforge::analysis;

namespace {

const std::string kForge = std::string(GRAVINDOR_TOOLS_DIR) + "/gravindor-sfxforge";

struct ForgeRun {
    int status = -1;
    std::string err;
};

// Runs the sound forge with `args`; its standard error is kept.
ForgeRun forge(const std::vector<std::string>& args, const fs::path& scratch) {
    std::vector<std::string> all = {kForge};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string err_file = (scratch / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ForgeRun run;
    if (posix_spawn(&pid, kForge.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(err_file);
    std::stringstream ss;
    ss << in.rdbuf();
    run.err = ss.str();
    return run;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class Scratch : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("sfxforge-test-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

}  // namespace

TEST_F(Scratch, the_same_recipe_renders_to_the_same_bytes_as_the_packed_sounds) {
    const std::string recipe = std::string(GRAVINDOR_SOURCE_DIR) + "/content/sfx/navigation.json";
    ASSERT_EQ(
        forge({"--cache", (dir / "a").string(), "--list", (dir / "a.list").string(), recipe}, dir).status, 0);
    ASSERT_EQ(forge({"--cache", (dir / "b").string(), "--jobs", "1", recipe}, dir).status, 0);
    std::vector<std::string> paths;
    std::ifstream list(dir / "a.list");
    for (std::string line; std::getline(list, line);) paths.push_back(line);
    ASSERT_FALSE(paths.empty());
    const auto packed = sfxtest::read_members(paths);
    for (const auto& p : paths) {
        const std::string a = slurp(dir / "a" / p);
        EXPECT_FALSE(a.empty()) << p;
        EXPECT_EQ(a, slurp(dir / "b" / p)) << p;
        ASSERT_TRUE(packed.count(p)) << p;
        EXPECT_EQ(a, std::string(packed.at(p).begin(), packed.at(p).end())) << p;
    }
}

TEST_F(Scratch, an_unchanged_recipe_is_not_rendered_again) {
    const fs::path recipe = dir / "beep.json";
    auto write_recipe = [&](double freq) {
        std::ofstream(recipe) << R"({"sounds": [{"path": "sfx/beep.ogg", "length": 0.2, "layers": [{"freq": )"
                              << freq << R"(, "decay": 0.1}]}]})";
    };
    const std::vector<std::string> args = {"--cache", (dir / "cache").string(), "--keys",
                                           (dir / "keys").string(), recipe.string()};
    const fs::path out = dir / "cache" / "sfx" / "beep.ogg";
    write_recipe(440);
    ASSERT_EQ(forge(args, dir).status, 0);
    const auto first = fs::last_write_time(out);
    const std::string first_bytes = slurp(out);

    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(forge(args, dir).status, 0);
    EXPECT_EQ(fs::last_write_time(out), first);

    write_recipe(660);
    ASSERT_EQ(forge(args, dir).status, 0);
    EXPECT_NE(slurp(out), first_bytes);

    fs::remove(out);
    ASSERT_EQ(forge(args, dir).status, 0);
    EXPECT_TRUE(fs::exists(out));
}

TEST_F(Scratch, a_faulty_recipe_is_refused_with_its_reason) {
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {R"({"sounds": [{"path": "sfx/a.ogg", "layers": [{"wave": "kazoo"}]}]})", "kazoo"},
        {R"({"sounds": [{"path": "sfx/a.ogg", "layers": [{"freq": "high"}]}]})", "freq"},
        {R"({"sounds": [{"path": "sfx/a.ogg", "layers": [{"atack": 0.1}]}]})", "unknown key \"atack\""},
        {R"({"sounds": [{"path": "../a.ogg", "layers": []}]})", "bad archive path"},
        {R"({"sounds": [{"use": "missing", "path": "sfx/a.ogg"}]})", "missing"},
        {R"({"sounds": [)", "parse"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(dir / "bad.json") << c.text;
        const ForgeRun run = forge({"--cache", (dir / "cache").string(), (dir / "bad.json").string()}, dir);
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(dir / "cache" / "sfx" / "a.ogg"));
    }
}

TEST(SoundMeasures, tell_a_broken_loop_from_a_joined_one) {
    const int rate = 44100;
    auto sine = [&](double cycles_per_loop, size_t n) {
        std::vector<float> s(n);
        for (size_t i = 0; i < n; ++i)
            s[i] = static_cast<float>(0.5 * std::sin(2 * 3.14159265358979 * cycles_per_loop * i / n));
        return s;
    };
    EXPECT_TRUE(an::seam(sine(220, rate), 1, rate).joined());
    EXPECT_FALSE(an::seam(sine(220.25, rate), 1, rate).waveform_joined());

    std::vector<float> fading = sine(220, rate);
    for (size_t i = rate / 2; i < fading.size(); ++i) fading[i] *= 0.2f;
    EXPECT_TRUE(an::seam(fading, 1, rate).waveform_joined());
    EXPECT_FALSE(an::seam(fading, 1, rate).joined());

    // The same tone at another loudness has the same spectrum; a fifth above has not.
    std::vector<float> quiet = sine(220, rate);
    for (auto& x : quiet) x *= 0.1f;
    EXPECT_LT(an::profile_distance(an::band_profile(sine(220, rate), rate), an::band_profile(quiet, rate)),
              0.5);
    EXPECT_GT(an::profile_distance(an::band_profile(sine(220, rate), rate),
                                   an::band_profile(sine(330, rate), rate)),
              an::kDistinctSpectrumDb);
}
