/*
 * Runs the sound forge as a separate process on recipes and judges it by its exit status, its
 * error text and the files it leaves in a cache folder. Most recipes are written into a scratch
 * folder, rendered there, then decoded and measured for pitch, timing, length or power. The
 * scratch folder is made before each such test and removed after it, so no render is reused
 * between tests. The last test starts no process: it feeds computed sine waves to the analysis
 * functions.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "tests/sfx/sfx_fixture.h"
#include "tools/sfxforge/analysis.h"
#include "tests/support/build_dirs.h"

extern char** environ;

namespace fs = std::filesystem;
namespace an = sfxforge::analysis;

namespace {

const std::string kForge = test_support::tools_dir() + "/gravindor-sfxforge";

// The status stays -1 when the forge cannot be started or is ended by a signal, so a check for 0
// fails in those cases too.
struct ForgeRun {
    int status = -1;
    std::string err;
};

// Runs the sound forge with `args`; its standard error is kept.
ForgeRun forge(const std::vector<std::string>& args, const fs::path& scratch) {
    std::vector<std::string> all = {kForge};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers lead into the strings of `all`, so `all` must be complete before this loop and
    // outlive the spawn. The list has to end in a null pointer.
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string err_file = (scratch / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child opens the file as its descriptor 2. O_TRUNC drops the text of an earlier run in
    // the same scratch folder, so `err` holds one run's messages.
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ForgeRun run;
    // posix_spawn returns an error number rather than -1, so 0 is the one result that means a
    // child exists to wait for.
    if (posix_spawn(&pid, kForge.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // Read after waitpid, when the child has finished writing.
    std::ifstream in(err_file);
    std::stringstream ss;
    ss << in.rdbuf();
    run.err = ss.str();
    return run;
}

// A file that cannot be opened gives an empty string, not an error, so callers that compare two
// files must also check that one has content.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

class Scratch : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folders.
        // Clearing it first removes what an earlier process with the same id may have left.
        dir = fs::temp_directory_path() / ("sfxforge-test-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(Scratch, the_same_recipe_renders_to_the_same_bytes_as_the_packed_sounds) {
    const std::string recipe = std::string(GRAVINDOR_SOURCE_DIR) + "/content/sfx/navigation.json";
    ASSERT_EQ(
        forge({"--cache", (dir / "a").string(), "--list", (dir / "a.list").string(), recipe}, dir).status, 0);
    // A second cache folder forces a real second render, and the different job setting shows that
    // the bytes do not depend on it.
    ASSERT_EQ(forge({"--cache", (dir / "b").string(), "--jobs", "1", recipe}, dir).status, 0);
    std::vector<std::string> paths;
    std::ifstream list(dir / "a.list");
    // A listed line serves twice: as the member's name in the archive and as the file's path below
    // the cache folder.
    for (std::string line; std::getline(list, line);) paths.push_back(line);
    ASSERT_FALSE(paths.empty());
    const auto packed = sfxtest::read_members(paths);
    for (const auto& p : paths) {
        const std::string a = slurp(dir / "a" / p);
        // Two missing files would both read as empty and compare equal.
        EXPECT_FALSE(a.empty()) << p;
        EXPECT_EQ(a, slurp(dir / "b" / p)) << p;
        ASSERT_TRUE(packed.count(p)) << p;
        EXPECT_EQ(a, std::string(packed.at(p).begin(), packed.at(p).end())) << p;
    }
}

TEST_F(Scratch, an_unchanged_recipe_is_not_rendered_again) {
    const fs::path recipe = dir / "beep.json";
    // The temporary stream closes at the end of the statement, so the recipe is complete on disk
    // before the forge starts.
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

    // The pause makes a second render show up as a later write time; without it both writes could
    // carry the same stamp.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(forge(args, dir).status, 0);
    EXPECT_EQ(fs::last_write_time(out), first);

    write_recipe(660);
    ASSERT_EQ(forge(args, dir).status, 0);
    EXPECT_NE(slurp(out), first_bytes);

    // The recipe is unchanged since the last run, so this shows that a missing output is rendered
    // again even then.
    fs::remove(out);
    ASSERT_EQ(forge(args, dir).status, 0);
    EXPECT_TRUE(fs::exists(out));
}

namespace {

// A one-section track at 120 beats a minute in 4/4 (a bar of 2 s) with a written tune of
// four steps to the bar, played by a sine that slowly dies away.
std::string tune_track(const std::string& chords, const std::string& tune, const std::string& part_keys = "",
                       const std::string& track_keys = "") {
    // The arguments are pasted in as raw JSON. `part_keys` follows the last key of the part, so it
    // must begin with a comma; `track_keys` stands before "parts", so it must end with one.
    // `chords` is a whole array, with one chord for each bar.
    return R"({"music": {"path": "sfx/a.ogg", "tempo": 120, "meter": 4, "loop": false, "tail": 0.5,
        "channels": 1, "quality": 0.6, "form": "A", "sections": {"A": {"chords": )" +
           chords + R"(, "tunes": {"t": ")" + tune + R"("}}},
        "instruments": {"sine": {"layers": [{"wave": "sine", "attack": 0.01, "decay": 6, "release": 0.02}]}},)" +
           track_keys + R"( "parts": [{"play": "tune", "tune": "t", "instrument": "sine", "steps": 4,
        "humanize": 0, "legato": 1)" +
           part_keys + "}]}}";
}

std::optional<sfxtest::Decoded> decode_file(const fs::path& p) {
    const std::string bytes = slurp(p);
    return sfxtest::decode_vorbis(sevenz::Bytes(bytes.begin(), bytes.end()));
}

// The strength of one frequency over [from, to) seconds of a mono sound (Goertzel).
double strength(const std::vector<float>& mono, double hz, double from, double to) {
    // Seconds become sample numbers at a fixed 44100 Hz: 0.1 to 0.9 covers samples 4410 up to
    // 39690. The end is clamped to the sound's length, but `from` must lie inside the sound and
    // before `to`.
    const size_t a = static_cast<size_t>(from * 44100),
                 b = std::min(mono.size(), static_cast<size_t>(to * 44100));
    const double w = 2 * 3.14159265358979 * hz / 44100;
    // The last two outputs of a resonator tuned to `hz` are all the state needed; they grow while
    // the input holds that frequency.
    double s1 = 0, s2 = 0;
    for (size_t i = a; i < b; ++i) {
        double s0 = mono[i] + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // Rounding can push the squared magnitude just below zero, hence the max. Dividing by the
    // sample count makes spans of different length comparable: a steady sine of amplitude 0.5
    // gives about 0.25.
    return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2)) /
           static_cast<double>(b - a);
}

}  // namespace

TEST_F(Scratch, a_written_tune_sounds_at_the_pitches_and_times_it_names) {
    // A4 for two steps, E5, a rest; then a double stop held across the bar line.
    std::ofstream(dir / "tune.json") << tune_track(R"(["A", "A"])", "A4:2 E5 r | C#5+E5:2 -:2");
    ASSERT_EQ(forge({"--cache", (dir / "cache").string(), (dir / "tune.json").string()}, dir).status, 0);
    const auto d = decode_file(dir / "cache/sfx/a.ogg");
    ASSERT_TRUE(d.has_value());
    // A beat lasts 0.5 s, so two bars of four beats take 4 s, and the tail adds 0.5 s.
    EXPECT_NEAR(d->seconds(), 4.5, 0.01) << "two bars and the tail";
    const auto mono = d->mono();
    const double a4 = 440.0, cs5 = 554.37, e5 = 659.26;
    struct Span {
        double from, to;
        std::vector<double> sounding, silent;
    };
    // A step is 0.5 s: A4 sounds from 0 to 1, E5 to 1.5, the rest to 2, and the double stop from 2
    // to 4. The spans stay 0.1 s clear of these edges to avoid attacks and releases.
    const Span spans[] = {
        {0.1, 0.9, {a4}, {cs5, e5}}, {1.1, 1.4, {e5}, {a4, cs5}}, {2.1, 3.9, {cs5, e5}, {a4}}};
    for (const auto& span : spans) {
        SCOPED_TRACE(span.from);
        for (double on : span.sounding)
            for (double off : span.silent)
                EXPECT_GT(strength(mono, on, span.from, span.to),
                          10 * strength(mono, off, span.from, span.to))
                    << on << " Hz against " << off << " Hz";
    }
    // E5 in the first bar of the double stop is the yardstick for the rest before it and for the
    // held part after it.
    const double held = strength(mono, e5, 2.1, 2.9);
    EXPECT_LT(strength(mono, e5, 1.6, 1.9), 0.01 * held) << "the rest sounds";
    // A held note is one stroke that goes on decaying across the bar line, not a new attack.
    EXPECT_LT(strength(mono, e5, 3.2, 3.5), strength(mono, e5, 2.6, 2.9));
    // The lower bound completes the check: the note may fade over the bar line but must not stop
    // there.
    EXPECT_GT(strength(mono, e5, 3.2, 3.5), 0.05 * held);
}

TEST_F(Scratch, the_stems_of_a_track_have_its_length_and_add_up_to_its_mix) {
    std::ofstream(dir / "band.json") << R"({"music": {
        "path": "sfx/mix.ogg", "stems": {"lead": "sfx/stems/lead.ogg", "beat": "sfx/stems/beat.ogg"},
        "tempo": 120, "meter": 4, "loop": false, "tail": 1, "channels": 1, "quality": 1.0,
        "reverb": {"mix": 0.2, "t60": 0.8}, "form": "AA",
        "sections": {"A": {"chords": ["C", "G"], "tunes": {"t": "C5 E5 G5 E5 | D5 B4 G4 r"}}},
        "instruments": {"pluck": {"layers": [{"wave": "pluck", "t60": 0.8}]},
                        "kick": {"layers": [{"wave": "sine", "fixed": true, "freq": 90, "decay": 0.2}]}},
        "parts": [{"stem": "lead", "play": "tune", "tune": "t", "instrument": "pluck", "steps": 4},
                  {"stem": "beat", "play": "drums", "hits": {"kick": "x...x...x...x..."}}]}})";
    const ForgeRun run = forge({"--cache", (dir / "cache").string(), "--list", (dir / "band.list").string(),
                                (dir / "band.json").string()},
                               dir);
    ASSERT_EQ(run.status, 0) << run.err;
    // The mix comes first, then the stems in order of name: beat stands before lead although the
    // recipe names lead first.
    EXPECT_EQ(slurp(dir / "band.list"), "sfx/mix.ogg\nsfx/stems/beat.ogg\nsfx/stems/lead.ogg\n");
    const auto mix = decode_file(dir / "cache/sfx/mix.ogg");
    const auto lead = decode_file(dir / "cache/sfx/stems/lead.ogg");
    const auto beat = decode_file(dir / "cache/sfx/stems/beat.ogg");
    ASSERT_TRUE(mix && lead && beat);
    // Equal sizes are asserted, not just expected, because the loop below indexes all three sounds
    // with the mix's length.
    ASSERT_EQ(lead->samples.size(), mix->samples.size());
    ASSERT_EQ(beat->samples.size(), mix->samples.size());
    // The form AA plays a two-bar section twice: four bars of 2 s and a tail of 1 s.
    EXPECT_NEAR(mix->seconds(), 9.0, 0.01);
    double power = 0, residue = 0, lead_power = 0, beat_power = 0;
    for (size_t i = 0; i < mix->samples.size(); ++i) {
        const double m = mix->samples[i], l = lead->samples[i], b = beat->samples[i];
        power += m * m;
        // What is left of the mix once both stems are taken away, squared so that errors of
        // opposite sign cannot cancel.
        residue += (m - l - b) * (m - l - b);
        lead_power += l * l;
        beat_power += b * b;
    }
    // Without these floors a silent stem beside one that holds the whole mix would pass the sum
    // check.
    EXPECT_GT(lead_power, 0.05 * power);
    EXPECT_GT(beat_power, 0.05 * power);
    // The three files are coded separately and Vorbis is lossy, so the sum cannot be exact; one
    // percent of the power is 20 dB below the mix.
    EXPECT_LT(residue, 0.01 * power) << "the stems do not add up to the mix";
}

TEST_F(Scratch, a_faulty_recipe_is_refused_with_its_reason) {
    struct Case {
        std::string text;
        const char* reason;
    };
    // The first cases are whole recipes; the later ones change one thing in a tune track that is
    // otherwise valid. In "C5 D5:2" the steps add up to 1 + 2 = 3 where the bar needs 4, and "-:4"
    // has no earlier note to hold.
    const Case cases[] = {
        {R"({"sounds": [{"path": "sfx/a.ogg", "layers": [{"wave": "kazoo"}]}]})", "kazoo"},
        {R"({"sounds": [{"path": "sfx/a.ogg", "layers": [{"freq": "high"}]}]})", "freq"},
        {R"({"sounds": [{"path": "sfx/a.ogg", "layers": [{"atack": 0.1}]}]})", "unknown key \"atack\""},
        {R"({"sounds": [{"path": "../a.ogg", "layers": []}]})", "bad archive path"},
        {R"({"sounds": [{"use": "missing", "path": "sfx/a.ogg"}]})", "missing"},
        {R"({"sounds": [)", "parse"},
        {tune_track(R"(["C"])", "C5 D5:2"), "section A tune \"t\" bar 1 holds 3 steps, not 4"},
        {tune_track(R"(["C"])", "C5:4 | C5:4"), "has 2 bars where the section has 1"},
        {tune_track(R"(["C"])", "C#x:4"), "bad note \"C#x\""},
        {tune_track(R"(["C"])", "C5:0 D5:4"), "bad length in \"C5:0\""},
        {tune_track(R"(["C"])", "-:4"), "holds a note it never played"},
        {tune_track(R"(["C"])", "C5:4", "", R"("stems": {"lead": "sfx/b.ogg"},)"), "names no stem"},
        {tune_track(R"(["C"])", "C5:4", R"(, "stem": "lead")"), "the track has no \"stems\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(dir / "bad.json") << c.text;
        const ForgeRun run = forge({"--cache", (dir / "cache").string(), (dir / "bad.json").string()}, dir);
        EXPECT_NE(run.status, 0);
        // A nonzero status alone would also fit a forge that never started, so the text must name
        // the fault this case plants.
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(dir / "cache" / "sfx" / "a.ogg"));
    }
}

TEST(SoundMeasures, tell_a_broken_loop_from_a_joined_one) {
    const int rate = 44100;
    // A whole number of cycles brings the wave back to its starting point at the loop's end; a
    // fraction leaves a jump there.
    auto sine = [&](double cycles_per_loop, size_t n) {
        std::vector<float> s(n);
        for (size_t i = 0; i < n; ++i)
            s[i] = static_cast<float>(0.5 * std::sin(2 * 3.14159265358979 * cycles_per_loop * i / n));
        return s;
    };
    EXPECT_TRUE(an::seam(sine(220, rate), 1, rate).joined());
    // The extra quarter cycle ends the loop near the crest, about 0.5, while its start is at 0.
    EXPECT_FALSE(an::seam(sine(220.25, rate), 1, rate).waveform_joined());

    std::vector<float> fading = sine(220, rate);
    // The second half drops to a fifth, about 14 dB. The wave still meets itself near zero at the
    // seam, so the waveform check passes and the level difference alone must make joined() fail.
    for (size_t i = rate / 2; i < fading.size(); ++i) fading[i] *= 0.2f;
    EXPECT_TRUE(an::seam(fading, 1, rate).waveform_joined());
    EXPECT_FALSE(an::seam(fading, 1, rate).joined());

    // The same tone at another loudness has the same spectrum; a fifth above has not.
    std::vector<float> quiet = sine(220, rate);
    for (auto& x : quiet) x *= 0.1f;
    // The quiet copy is 20 dB lower, so a distance under 0.5 shows that the profile compares the
    // shape of the spectrum and not its level.
    EXPECT_LT(an::profile_distance(an::band_profile(sine(220, rate), rate), an::band_profile(quiet, rate)),
              0.5);
    EXPECT_GT(an::profile_distance(an::band_profile(sine(220, rate), rate),
                                   an::band_profile(sine(330, rate), rate)),
              an::kDistinctSpectrumDb);
}
