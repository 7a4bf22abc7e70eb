// The player's 3D sound choices and the OpenAL Soft settings file written from them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "audio/alsoft_conf.h"
#include "base/pyvalue.h"
#include "tests/support/scoped_state.h"
#include "tests/support/scratch_folder.h"
#include "window/window.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string,
// so a comparison with expected text then fails.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Points OpenAL Soft's data search at `dirs` while it lives.
struct DataDirs : test_support::ScopedEnv {
    // Takes a colon-separated list, the form XDG_DATA_DIRS has.
    explicit DataDirs(const std::string& dirs) : ScopedEnv("XDG_DATA_DIRS", dirs) {}
};

// A small filter data set: one field of elevations holding 1, 3 and 1 responses, every tap a
// value of its own, every delay its response's number plus its ear.
struct DataSet {
    int sample_type = 1;   // 0: 16 bits, 1: 24 bits
    int channel_type = 0;  // 0: left ear only, 1: both
    // Written into a single header byte, so it must stay below 256.
    int length = 32;
    // Lays out the header, then the taps of all responses, then the delays. With the default
    // values that is 22 + 5 * 32 * 3 + 5 = 507 bytes.
    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> b{'M', 'i', 'n', 'P', 'H', 'R', '0', '2', 0x44, 0xac, 0, 0};
        // These ten bytes sit at offsets 12 to 21. The tests below reach for some by number: 12 is
        // the sample type, 13 the channel type, 14 the length, 15 the number of fields and 18 the
        // number of elevations.
        b.insert(b.end(), {static_cast<std::uint8_t>(sample_type), static_cast<std::uint8_t>(channel_type),
                           static_cast<std::uint8_t>(length), 1, 0x78, 0x05, 3, 1, 3, 1});
        const int width = sample_type == 0 ? 2 : 3, channels = channel_type + 1;
        for (int r = 0; r < kResponses; ++r)
            for (int t = 0; t < length; ++t)
                for (int c = 0; c < channels; ++c) {
                    // The ears alternate within a tap, and each value is stored low byte first.
                    // Pushing only `width` bytes drops the upper sign bits, which sample_at puts
                    // back.
                    const std::int32_t v = tap(r, t, c);
                    for (int i = 0; i < width; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
                }
        for (int r = 0; r < kResponses; ++r)
            for (int c = 0; c < channels; ++c) b.push_back(static_cast<std::uint8_t>(r + c));
        return b;
    }
    // The remainder runs from -100 to 99, so the scaled values reach at most 30000 in size for 16
    // bits and 8000000 for 24, and both fit. Zero is replaced by 1 because the fade check wants
    // each value to become strictly smaller.
    std::int32_t tap(int r, int t, int c) const {
        const std::int32_t v = ((r * 37 + t * 11 + c * 5) % 200 - 100) * (sample_type == 0 ? 300 : 80000);
        return v == 0 ? 1 : v;
    }
    static constexpr int kHeader = 22;
    // The sum of the 1, 3 and 1 responses in the header; change both together.
    static constexpr int kResponses = 5;
};

// Reads a little-endian signed value of two or three bytes. If the top bit is set, the full range
// is subtracted: FF FF is 65535, and 65535 - 65536 gives -1.
std::int32_t sample_at(const std::vector<std::uint8_t>& b, std::size_t at, int width) {
    std::int32_t v = 0;
    for (int i = 0; i < width; ++i) v |= static_cast<std::int32_t>(b[at + i]) << (8 * i);
    if (v & (1 << (8 * width - 1))) v -= 1 << (8 * width);
    return v;
}

// Takes PyValue and not strings so that a test can store a value of the wrong type, such as the
// number 3. Call it with a ScratchFolder alive, so that the settings land there.
void store_choices(const PyValue& mode, const PyValue& latency) {
    PyValue settings = PyValue::dict();
    settings.as_dict().set(PyValue("sound_3d"), mode);
    settings.as_dict().set(PyValue("audio_latency"), latency);
    window::pack(settings, "/data/settings.mbs");
}

TEST(AlsoftConf, the_settings_file_follows_the_players_choices_with_defaults_for_anything_unknown) {
    test_support::ScratchFolder folder("alsoft");
    // No filter data to shorten: OpenAL Soft is left to its own.
    const DataDirs none((folder.root() / "nowhere").string());
    // An empty `stored` means no settings file is written. That case has to come first, because
    // all cases share one folder and a later one would find its predecessor's file.
    struct Case {
        std::optional<std::pair<PyValue, PyValue>> stored;
        const char* text;
    };
    const char* headphones512 =
        "[general]\nhrtf = true\nstereo-mode = headphones\nhrtf-mode = basic\nperiod_size = 512\n"
        "[decoder]\nnfc = false\n";
    // The last two cases show that each choice falls back by itself: an unknown mode gives
    // headphones but keeps the relaxed 1024, and a latency of 3 gives 512 but keeps the speakers.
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
    window::pack(PyValue::list({PyValue("speakers")}), "/data/settings.mbs");
    // The pair is the mode, then the latency.
    EXPECT_EQ(alsoft_conf::audio_choices(), (std::pair<std::string, std::string>{"headphones", "normal"}));
    std::ofstream(folder.root() / "data" / "settings.mbs") << "not a pickle";
    EXPECT_EQ(alsoft_conf::audio_choices(), (std::pair<std::string, std::string>{"headphones", "normal"}));
}

TEST(AlsoftConf, an_unwritable_file_hands_over_the_shipped_one_or_nothing) {
    test_support::ScratchFolder folder("alsoft-ro");
    // A folder where the file should be cannot be opened for writing, whoever runs the test.
    fs::create_directory(folder.root() / "data" / "alsoft_user.ini");
    ::testing::internal::CaptureStderr();
    // The scratch folder holds no alsoft.ini yet, so there is nothing to fall back on.
    EXPECT_EQ(alsoft_conf::prepare_alsoft_conf(), std::nullopt);
    std::string log = ::testing::internal::GetCapturedStderr();
    // rfind with position 0 tests only the start of the text. The rest depends on the system's
    // error wording, so just the file name is looked for in it.
    EXPECT_EQ(log.rfind("[view3d] could not write the audio settings: ", 0), 0u) << log;
    EXPECT_NE(log.find("alsoft_user.ini"), std::string::npos);

    // The folder still blocks alsoft_user.ini, but now there is a shipped file whose path can be
    // returned.
    std::ofstream(folder.root() / "data" / "alsoft.ini") << "[general]\n";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(alsoft_conf::prepare_alsoft_conf(), (folder.root() / "data" / "alsoft.ini").string());
    ::testing::internal::GetCapturedStderr();
}

TEST(AlsoftConf, the_environment_names_the_file_unless_the_launcher_named_another) {
    test_support::ScratchFolder folder("alsoft-env");
    const test_support::ScopedEnv launcher("ALSOFT_CONF", "/elsewhere/alsoft.conf");
    alsoft_conf::point_openal_at_settings();
    EXPECT_STREQ(std::getenv("ALSOFT_CONF"), "/elsewhere/alsoft.conf");
    // The launcher's choice decides only what the variable names; the player's settings are
    // written all the same.
    EXPECT_TRUE(fs::exists(folder.root() / "data" / "alsoft_user.ini"));
}

// OpenAL reads the file when the device opens, which another game (or this one's last start) may be
// doing: the new settings are written beside the old file and moved in, never over it in place.
TEST(AlsoftConf, the_start_ups_settings_replace_the_old_file_whole_and_leave_nothing_beside_it) {
    test_support::ScratchFolder folder("alsoft-replace");
    const DataDirs none((folder.root() / "nowhere").string());
    const fs::path user = folder.root() / "data" / "alsoft_user.ini";
    std::ofstream(user) << "[general]\nold = true\n";
    std::ifstream reading(user, std::ios::binary);  // a reader holding the old file open
    ASSERT_EQ(alsoft_conf::prepare_alsoft_conf(), user.string());
    std::stringstream old;
    // On POSIX systems an open file stays readable after another is renamed over its name. The old
    // text therefore proves a move, while writing in place would have shown the new text through
    // this stream.
    old << reading.rdbuf();
    EXPECT_EQ(old.str(), "[general]\nold = true\n") << "the old file was written over in place";
    EXPECT_EQ(read(user).rfind("[general]\nhrtf = true\n", 0), 0u) << read(user);
    EXPECT_FALSE(fs::exists(user.string() + ".tmp"));
}

TEST(AlsoftConf, a_filter_data_set_is_cut_to_its_first_taps_faded_out_at_the_end_and_nothing_else_changes) {
    // The three sets cover both sample widths, one and two ears, and a length far above the 24
    // taps asked for.
    for (const DataSet& d : {DataSet{1, 0, 32}, DataSet{0, 1, 32}, DataSet{1, 1, 128}}) {
        SCOPED_TRACE(std::to_string(d.sample_type) + " " + std::to_string(d.channel_type));
        const std::vector<std::uint8_t> in = d.bytes();
        std::optional<std::vector<std::uint8_t>> out = alsoft_conf::shorten_hrtf(in, 24);
        ASSERT_TRUE(out);
        const int width = d.sample_type == 0 ? 2 : 3, channels = d.channel_type + 1;
        // For the first set this is 22 + 5 * 24 * 1 * 3 = 382, and five delays bring the output to
        // 387 bytes.
        const std::size_t taps_end =
            DataSet::kHeader + std::size_t{DataSet::kResponses} * 24 * channels * width;
        ASSERT_EQ(out->size(), taps_end + DataSet::kResponses * channels);
        // Byte 14, the length, is the only header byte allowed to change, which is why the two
        // comparisons below go around it.
        EXPECT_EQ((*out)[14], 24);
        EXPECT_TRUE(std::equal(in.begin(), in.begin() + 14, out->begin()));
        EXPECT_TRUE(std::equal(in.begin() + 15, in.begin() + DataSet::kHeader, out->begin() + 15));
        // The delays are compared from the end of the input, since they move forward when the taps
        // before them shrink.
        EXPECT_TRUE(std::equal(in.end() - DataSet::kResponses * channels, in.end(), out->begin() + taps_end));
        for (int r = 0; r < DataSet::kResponses; ++r)
            for (int t = 0; t < 24; ++t)
                for (int c = 0; c < channels; ++c) {
                    // Responses now start 24 taps apart instead of d.length. For r = 1, t = 2, c =
                    // 1 with two ears and 16 bits, the offset is 22 + ((24 + 2) * 2 + 1) * 2 =
                    // 128.
                    const std::int32_t got = sample_at(
                        *out, DataSet::kHeader + ((std::size_t(r) * 24 + t) * channels + c) * width, width);
                    const std::int32_t was = d.tap(r, t, c);
                    // Taps 0 to 19 must come through untouched; the fade covers the last four, 20
                    // to 23. The sign check multiplies as double because two 24-bit values
                    // overflow 32 bits.
                    if (t < 20) {
                        ASSERT_EQ(got, was) << r << " " << t << " " << c;
                    } else {
                        // Faded: same sign, smaller, the last tap a tenth at most.
                        EXPECT_GE(static_cast<double>(got) * was, 0.0);
                        EXPECT_LT(std::abs(got), std::abs(was));
                        if (t == 23) {
                            // The integer division rounds down, so an original below 10 must have
                            // faded to zero.
                            EXPECT_LE(std::abs(got), std::abs(was) / 10);
                        }
                    }
                }
    }

    // A set that can be shortened, so each changed copy below is refused for its one difference.
    const std::vector<std::uint8_t> good = DataSet{}.bytes();
    auto changed = [&good](std::size_t at, std::uint8_t v) {
        std::vector<std::uint8_t> b = good;
        b[at] = v;
        return b;
    };
    // Off by one byte in either direction: the size has to match exactly what the header
    // announces.
    std::vector<std::uint8_t> short_one = good, long_one = good;
    short_one.pop_back();
    long_one.push_back(0);
    struct Refused {
        const char* what;
        std::vector<std::uint8_t> data;
        int taps;
    };
    // Two cases leave the data intact: one already has 24 taps, so there is nothing to cut, and
    // the other asks for 20 taps. The last case ends at byte 15, inside the header.
    for (const Refused& c : {
             Refused{"an older format", changed(7, '1'), 24},
             Refused{"not a data set", changed(0, 'X'), 24},
             Refused{"a byte missing", short_one, 24},
             Refused{"a byte too many", long_one, 24},
             Refused{"responses already that short", DataSet{1, 0, 24}.bytes(), 24},
             Refused{"a sample type of 32 bits", changed(12, 2), 24},
             Refused{"a channel type unknown", changed(13, 2), 24},
             Refused{"no fields", changed(15, 0), 24},
             Refused{"more elevations than there are bytes", changed(18, 255), 24},
             Refused{"a length OpenAL Soft refuses", good, 20},
             Refused{"too short to be a header", std::vector<std::uint8_t>(good.begin(), good.begin() + 15),
                     24},
         }) {
        EXPECT_FALSE(alsoft_conf::shorten_hrtf(c.data, c.taps)) << c.what;
    }
}

TEST(AlsoftConf, headphones_get_the_short_data_of_every_rate_the_system_has_and_others_the_systems_own) {
    test_support::ScratchFolder folder("alsoft-hrtf");
    const fs::path system = folder.root() / "share";
    fs::create_directories(system / "openal" / "hrtf");
    fs::create_directories(folder.root() / "empty" / "openal" / "hrtf");
    std::ofstream(system / "openal" / "hrtf" / "default-44100.mhr", std::ios::binary)
        .write(reinterpret_cast<const char*>(DataSet{}.bytes().data()),
               static_cast<std::streamsize>(DataSet{}.bytes().size()));
    // The first folder holding a rate's data set is the one read, as OpenAL Soft searches.
    const DataDirs dirs((folder.root() / "empty").string() + "::" + system.string());
    // The double colon leaves an empty entry between the two folders, and it must be skipped. A
    // folder without data sets is still listed, since this step looks only for places to search.
    EXPECT_EQ(
        alsoft_conf::system_hrtf_folders(),
        (std::vector<fs::path>{folder.root() / "empty" / "openal" / "hrtf", system / "openal" / "hrtf"}));

    const fs::path ours = folder.root() / "data" / "hrtf";
    std::optional<std::string> path = alsoft_conf::prepare_alsoft_conf();
    ASSERT_TRUE(path);
    // The comma after our folder is deliberate: OpenAL Soft reads a trailing comma in hrtf-paths
    // as a request to add its default folders.
    EXPECT_EQ(read(*path),
              "[general]\nhrtf = true\nstereo-mode = headphones\nhrtf-mode = basic\nhrtf-paths = " +
                  ours.string() + ",\nperiod_size = 512\n[decoder]\nnfc = false\n");
    const std::string made = read(ours / "gravindor-44100.mhr");
    // Called without a tap count, so the comparison uses the function's default length. The
    // cutting itself is checked in the test above.
    const std::optional<std::vector<std::uint8_t>> expected = alsoft_conf::shorten_hrtf(DataSet{}.bytes());
    ASSERT_TRUE(expected);
    EXPECT_EQ(made, std::string(expected->begin(), expected->end()));
    // The system folder has data for 44100 only, and no other rate may be made up from it.
    EXPECT_FALSE(fs::exists(ours / "gravindor-48000.mhr"));
    EXPECT_FALSE(fs::exists(ours / "gravindor-44100.mhr.tmp"));

    store_choices(PyValue("speakers"), PyValue("normal"));
    path = alsoft_conf::prepare_alsoft_conf();
    ASSERT_TRUE(path);
    // The shortened data from the first call still lies in the folder, yet speakers must not refer
    // to it.
    EXPECT_EQ(read(*path).find("hrtf-paths"), std::string::npos);

    // Data it cannot write leaves OpenAL Soft with the system's, and says why.
    fs::remove_all(ours);
    // A folder with something in it stands where the file should go, so a file cannot be moved
    // over it.
    fs::create_directories(ours / "gravindor-44100.mhr" / "in the way");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(alsoft_conf::prepare_short_hrtf(ours, alsoft_conf::system_hrtf_folders()), std::nullopt);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.rfind("[view3d] could not write the short HRTF data: ", 0), 0u) << log;
    // Folders that hold no data set give the same empty result as a failed write.
    EXPECT_EQ(alsoft_conf::prepare_short_hrtf(ours, {folder.root() / "empty" / "openal" / "hrtf"}),
              std::nullopt);
}

}  // namespace
