/*
 * Checks the packed sound archive from two sides: its list of names, and whether SDL_mixer can
 * load what is stored. The first test compares the archive's file entries with the fixture's path
 * table in both directions. The second reads the members' bytes, decodes them as Vorbis, then
 * hands the same bytes to an open mixer.
 */
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "tests/sfx/sfx_fixture.h"

namespace {

std::set<std::string> archive_files() {
    sevenz::Reader archive =
        sevenz::Reader::open(sfxtest::archive_path(), build_settings::archive_password());
    std::set<std::string> files;
    for (const auto& e : archive.entries())
        if (!e.is_dir) files.insert(e.name);
    return files;
}

}  // namespace

class MixerOpen : public ::testing::Test {
  protected:
    void SetUp() override {
        // The final 0 keeps a driver already set in the environment; otherwise the dummy driver
        // lets the test run without a sound card.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 2048), 0) << Mix_GetError();
    }
    void TearDown() override {
        Mix_CloseAudio();
        SDL_Quit();
    }
};

TEST(SoundArchive, holds_every_named_sound_music_track_song_and_concert_stem_under_its_exact_path) {
    ASSERT_TRUE(std::filesystem::exists(sfxtest::archive_path()))
        << "the build packs " << sfxtest::archive_path();
    const auto files = archive_files();
    const auto table = sfxtest::archive_paths();
    for (const auto& path : table) EXPECT_TRUE(files.count(path)) << "missing " << path;
    // The game makes the container sounds itself; a packed one would replace the made one.
    for (const auto& f : files) EXPECT_FALSE(f.starts_with("sfx/containers/")) << f;
    // With each table path found above, equal counts rule out extra files. The set folds paths
    // that the table lists twice.
    EXPECT_EQ(files.size(), std::set<std::string>(table.begin(), table.end()).size());
    EXPECT_LT(std::filesystem::file_size(sfxtest::archive_path()), 60u * 1024 * 1024);
}

TEST_F(MixerOpen, every_member_is_ogg_vorbis_at_44100_hz_that_the_mixer_loads) {
    const auto files = archive_files();
    const auto members = sfxtest::read_members(std::vector<std::string>(files.begin(), files.end()));
    ASSERT_EQ(members.size(), files.size());
    for (const auto& [path, bytes] : members) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(path.ends_with(".ogg"));
        auto decoded = sfxtest::decode_vorbis(bytes);
        ASSERT_TRUE(decoded.has_value()) << "not an Ogg Vorbis stream";
        EXPECT_EQ(decoded->rate, 44100);
        EXPECT_GT(decoded->samples.size(), 0u);
        if (path.starts_with("sfx/music/")) {
            // Music is streamed by the mixer's music player, so it must open there too.
            Mix_Music* music =
                Mix_LoadMUS_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
            EXPECT_NE(music, nullptr) << Mix_GetError();
            // The music reads from `bytes` without a copy, so it is freed while the member is
            // still alive.
            if (music) Mix_FreeMusic(music);
            continue;
        }
        // One second at 44100 Hz gives 176400 bytes here, and 176400 / 4 is 44100 frames, whether
        // the file was mono or stereo.
        Mix_Chunk* chunk =
            Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        // The mixer holds 16-bit stereo frames: its copy is as long as the decoded sound.
        EXPECT_EQ(chunk->alen / 4, decoded->samples.size() / static_cast<size_t>(decoded->channels));
        Mix_FreeChunk(chunk);
    }
}
