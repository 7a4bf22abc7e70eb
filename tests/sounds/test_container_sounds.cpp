/*
 * Renders container sounds through the mixer and holds them to fixed lengths, peaks and checksums,
 * then checks which sound a lookup hands back. The sample checks take the interleaved stereo
 * apart, compare both sides and reduce the left one to a CRC. The later tests turn on state that
 * outlasts a call: sounds already made, failures already met and the format the mixer is open
 * with. That is why some of them close and reopen the mixer between calls.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "audio/container_sounds.h"
#include "base/pyrules.h"
#include "tests/sounds/sounds_fixture.h"

using namespace sounds_test;

namespace {

// Needs interleaved stereo, left sample first: {5, 6, 7, 8} gives {5, 7}. Mono samples would lose
// every second frame.
std::vector<std::int16_t> left_channel(const mixer::Sound& sound) {
    const auto s = sound.samples();
    std::vector<std::int16_t> out;
    for (std::size_t i = 0; i < s.size(); i += 2) out.push_back(s[i]);
    return out;
}

// Views the samples as raw bytes, two to a sample, so the checksum depends on the machine's byte
// order as well as on the values. The %08x keeps leading zeros; without the padding the chest's
// "037cf68e" would come out a digit short.
std::string crc_of(const std::vector<std::int16_t>& samples) {
    const std::string_view bytes(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
    char text[16];
    std::snprintf(text, sizeof text, "%08x", py::crc32(bytes));
    return text;
}

}  // namespace

// GoogleTest refuses to mix TEST and TEST_F in one suite, so the seed test, which needs no game
// folder, goes under a suite name of its own.
class ContainerSounds : public GameFolder {};

TEST(ContainerSoundSeeds, each_kind_seeds_its_opening_and_shares_one_seed_for_both_cues) {
    const std::pair<const char*, int> seeds[] = {{"crate", 370},        {"barrel", 5634}, {"vase", 982},
                                                 {"urn", 9631},         {"pot", 5326},    {"coffin", 3456},
                                                 {"sarcophagus", 2334}, {"log", 2802}};
    for (const auto& [kind, seed] : seeds) {
        EXPECT_EQ(container_sounds::seed_of(kind, "open"), seed) << kind;
        // For the crate, "open" gives 370 and both cues give 371. The two cues still differ in
        // their checksums below, so what sets them apart is not the seed.
        EXPECT_EQ(container_sounds::seed_of(kind, "below"), seed + 1) << kind;
        EXPECT_EQ(container_sounds::seed_of(kind, "above"), seed + 1) << kind;
    }
}

// The checksums are of the left channel's 16-bit samples at 44100 Hz; a change to a recipe, a
// primitive or the generator's draws shows here.
TEST_F(ContainerSounds, every_made_sound_keeps_its_samples_for_its_seed) {
    struct Case {
        const char* kind;
        const char* what;
        // Counted in frames, that is, samples of one side: 39690 is 0.9 s at 44100 Hz.
        std::size_t length;
        const char* crc;
    };
    const Case cases[] = {
        {"crate", "open", 39690, "94f6a06f"},        {"crate", "below", 15434, "160623e4"},
        {"crate", "above", 15434, "b6da8e4b"},       {"barrel", "open", 35280, "ae420c6a"},
        {"barrel", "below", 15434, "17b8cac2"},      {"barrel", "above", 15434, "83d0fe5a"},
        {"vase", "open", 35280, "e7158be4"},         {"vase", "below", 15434, "db09f8e0"},
        {"vase", "above", 15434, "c1850ea7"},        {"urn", "open", 57330, "f7ae15dd"},
        {"urn", "below", 15434, "49a3f532"},         {"urn", "above", 15434, "1c9ca904"},
        {"pot", "open", 30869, "4a37472e"},          {"pot", "below", 15434, "9f01231b"},
        {"pot", "above", 15434, "ba00c122"},         {"coffin", "open", 79380, "71baf410"},
        {"coffin", "below", 15434, "c1a5fb19"},      {"coffin", "above", 15434, "c44226e2"},
        {"sarcophagus", "open", 97020, "8d1a82ef"},  {"sarcophagus", "below", 15434, "270e614a"},
        {"sarcophagus", "above", 15434, "a873ce6e"}, {"log", "open", 39690, "1dbaadbf"},
        {"log", "below", 15434, "d15cbfa6"},         {"log", "above", 15434, "b9909101"},
        {"chest", "open", 44100, "037cf68e"},        {"chest", "below", 15434, "3eb45b95"},
        {"chest", "above", 15434, "2803889c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.what);
        const mixer::Sound sound = container_sounds::make(c.kind, c.what);
        ASSERT_TRUE(sound);
        const auto all = sound.samples();
        const auto left = left_channel(sound);
        // A wrong length ends the test here, before front() and back() are called on what might be
        // an empty vector.
        ASSERT_EQ(left.size(), c.length);
        for (std::size_t i = 0; i < left.size(); ++i) ASSERT_EQ(all[2 * i + 1], left[i]) << "frame " << i;
        EXPECT_EQ(left.front(), 0);
        EXPECT_EQ(left.back(), 0);
        int peak = 0;
        for (auto s : left) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_EQ(peak, 22936);
        EXPECT_EQ(crc_of(left), c.crc);
    }
}

TEST_F(ContainerSounds, a_sound_is_made_once_and_a_failed_one_stays_empty) {
    const mixer::Sound first = container_sounds::make("urn", "open");
    EXPECT_EQ(container_sounds::make("urn", "open"), first);
    EXPECT_EQ(container_sounds::get("urn", "open"), first);

    mixer::quit();
    // With the mixer closed the sound can't be made, and that failure is remembered for this kind
    // and cue: reopening the mixer does not bring it back, while the coffin's other cue is made as
    // usual.
    EXPECT_FALSE(container_sounds::make("coffin", "above"));
    mixer::init();
    EXPECT_FALSE(container_sounds::make("coffin", "above"));
    EXPECT_TRUE(container_sounds::make("coffin", "below"));
}

TEST_F(ContainerSounds, the_librarys_own_file_wins_and_the_rest_is_made) {
    sounds::SoundTable library;
    const mixer::Sound recorded = mixer::Sound::from_samples({1, 2, 3}, 1, "sfx/containers/barrel_open.ogg");
    library.add("sfx/containers/barrel_open.ogg", recorded);

    EXPECT_EQ(container_sounds::get("barrel", "open", &library), recorded);
    const mixer::Sound below = container_sounds::get("barrel", "below", &library);
    ASSERT_TRUE(below);
    EXPECT_NE(below, recorded);
    // The made sound is the same one with or without a library, so the fallback shares what was
    // kept before.
    EXPECT_EQ(container_sounds::get("barrel", "below"), below);

    const mixer::Sound made = container_sounds::get("barrel", "open", nullptr);
    EXPECT_NE(made, recorded);
    const sounds::SoundTable empty;
    EXPECT_EQ(container_sounds::get("barrel", "open", &empty), made);
    // Asked again after the made sound exists, to show that a kept sound does not hide the
    // library's.
    EXPECT_EQ(container_sounds::get("barrel", "open", &library), recorded);
}

TEST_F(ContainerSounds, a_mono_mixer_gets_mono_sounds) {
    mixer::quit();
    mixer::init(22050, -16, 1);
    const mixer::Sound pot = container_sounds::make("pot", "open");
    ASSERT_TRUE(pot);
    // One sample to a frame now. The exact product is 15435, so a length rounded to nearest
    // instead of cut down would fail here.
    EXPECT_EQ(pot.samples().size(), 15434u);  // 0.7 s at 22050 Hz
}
