#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "base/errlog.h"

#include "tests/sounds/sounds_fixture.h"

using namespace sounds_test;

namespace {

std::vector<std::string> paths_of(const sounds::SoundTable& table) {
    std::vector<std::string> out;
    for (const auto& [path, sound] : table) out.push_back(path);
    return out;
}

std::vector<std::int16_t> samples_of(const mixer::Sound& sound) {
    auto s = sound.samples();
    return {s.begin(), s.end()};
}

}  // namespace

class SoundArchive : public GameFolder {};

class SoundArchiveOnSdl : public GameFolder {
  protected:
    SoundArchiveOnSdl() { recording_ = false; }
};

TEST_F(SoundArchive, decodes_effects_lists_music_and_leaves_stems_and_other_files_alone) {
    write_sounds({
        {"sfx/", {}},
        {"sfx/music/", {}},
        {"sfx/music/theme.ogg", real_ogg()},
        {"sfx/cue.wav", wav(0.1)},
        {"sfx/concerts/band/lute.ogg", real_ogg()},
        {"concerts/drum.ogg", real_ogg()},
        {"sfx/LOUD.OGG", wav(0.1)},
        {"sfx/tune.mp3", wav(0.1)},
        {"sfx/readme.txt", Bytes{'h', 'i'}},
        {"sfx/footsteps/step.ogg", real_ogg()},
    });
    sounds::extract_all();

    EXPECT_EQ(sounds::all_music, std::vector<std::string>{"sfx/music/theme.ogg"});
    EXPECT_EQ(paths_of(sounds::all_sfx), (std::vector<std::string>{"sfx/cue.wav", "sfx/footsteps/step.ogg"}));
    const mixer::Sound* cue = sounds::all_sfx.find("sfx/cue.wav");
    ASSERT_NE(cue, nullptr);
    EXPECT_NEAR(cue->get_length(), 0.1, 0.001);
    EXPECT_EQ(cue->name(), "sfx/cue.wav");
    const mixer::Sound* step = sounds::all_sfx.find("sfx/footsteps/step.ogg");
    ASSERT_NE(step, nullptr);
    EXPECT_GT(step->get_length(), 0.05);

    // An ending the loading skips can still be asked for by name later.
    const mixer::Sound loud = sounds::soundzip(std::string("sfx/LOUD.OGG"));
    ASSERT_TRUE(loud);
    EXPECT_EQ(sounds::all_sfx.find("sfx/LOUD.OGG")->data(), loud.data());
}

TEST_F(SoundArchive, decodes_the_same_samples_on_many_threads_as_one_at_a_time) {
    std::vector<Member> members;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "sfx/tone" + std::to_string(i) + (i % 3 ? ".wav" : ".ogg");
        members.push_back({name, i % 5 == 0 ? real_ogg() : wav(0.01 * (i + 1), 100.0 + 37 * i)});
    }
    write_sounds(members);
    sounds::extract_all(8);

    ASSERT_EQ(sounds::all_sfx.size(), members.size());
    std::size_t k = 0;
    for (const auto& [path, sound] : sounds::all_sfx) {
        ASSERT_EQ(path, members[k].name);
        EXPECT_EQ(samples_of(sound), mixer::decode_samples(members[k].bytes, *mixer::get_init())) << path;
        ++k;
    }
}

TEST_F(SoundArchive, a_sound_the_mixer_cannot_decode_stops_the_load_naming_it) {
    std::vector<Member> members;
    for (int i = 0; i < 12; ++i) members.push_back({"sfx/fine" + std::to_string(i) + ".ogg", wav(0.01)});
    members.insert(members.begin() + 5, {"sfx/broken.ogg", Bytes(300, 0x5a)});
    write_sounds(members);
    try {
        sounds::extract_all(4);
        FAIL() << "loaded a broken sound";
    } catch (const mixer::Error& e) {
        EXPECT_NE(std::string(e.what()).find("sfx/broken.ogg"), std::string::npos) << e.what();
    }
}

TEST_F(SoundArchive, a_missing_or_locked_archive_stops_the_load) {
    EXPECT_THROW(sounds::extract_all(), sevenz::Error);
    write_archive(sounds::archive_location(), {{"sfx/cue.wav", wav(0.1)}}, "not the password");
    EXPECT_THROW(sounds::extract_all(), sevenz::Error);
}

TEST_F(SoundArchive, a_load_begun_ahead_gives_what_a_load_at_once_gives_and_fails_where_it_would) {
    std::vector<Member> members = {{"sfx/music/theme.ogg", real_ogg()}, {"sfx/step.ogg", real_ogg()}};
    for (int i = 0; i < 6; ++i) members.push_back({"sfx/tone" + std::to_string(i) + ".wav", wav(0.05, 200.0 + 90 * i)});
    write_sounds(members);
    sounds::begin_load(3);
    sounds::extract_all();
    EXPECT_EQ(sounds::all_music, std::vector<std::string>{"sfx/music/theme.ogg"});
    ASSERT_EQ(sounds::all_sfx.size(), members.size() - 1);
    for (std::size_t k = 1; k < members.size(); ++k) {
        const mixer::Sound* got = sounds::all_sfx.find(members[k].name);
        ASSERT_NE(got, nullptr) << members[k].name;
        EXPECT_EQ(samples_of(*got), mixer::decode_samples(members[k].bytes, *mixer::get_init())) << members[k].name;
        EXPECT_EQ(got->name(), members[k].name);
    }

    // What the background read met is met by the load, on this thread, as the same error.
    fs::remove(sounds::archive_location());
    sounds::begin_load();
    sounds::all_sfx = sounds::SoundTable{};
    EXPECT_THROW(sounds::extract_all(), sevenz::Error);

    // A load begun for a mixer since opened at another rate is not taken: its samples would play
    // at the wrong speed.
    write_sounds({{"sfx/cue.wav", wav(0.1)}});
    sounds::begin_load();
    mixer::quit();
    mixer::init(22050, -16, 2, 1024);
    sounds::all_sfx = sounds::SoundTable{};
    sounds::extract_all();
    ASSERT_NE(sounds::all_sfx.find("sfx/cue.wav"), nullptr);
    EXPECT_NEAR(sounds::all_sfx.find("sfx/cue.wav")->get_length(), 0.1, 0.001);
    EXPECT_EQ(samples_of(*sounds::all_sfx.find("sfx/cue.wav")), mixer::decode_samples(wav(0.1), *mixer::get_init()));

    // A dropped load is forgotten: the next load reads the archive as it is then.
    sounds::begin_load();
    sounds::drop_load();
    write_sounds({{"sfx/other.wav", wav(0.2)}});
    sounds::all_sfx = sounds::SoundTable{};
    sounds::extract_all();
    EXPECT_EQ(paths_of(sounds::all_sfx), std::vector<std::string>{"sfx/other.wav"});
}

TEST_F(SoundArchive, soundzip_keeps_what_it_read_and_knows_the_tables_own_sounds) {
    write_sounds({{"sfx/cue.wav", wav(0.1)}, {"sfx/music/intro.ogg", real_ogg()}});
    sounds::extract_all();
    const mixer::Sound cue = *sounds::all_sfx.find("sfx/cue.wav");

    EXPECT_EQ(sounds::soundzip(cue), cue);
    EXPECT_FALSE(sounds::soundzip(mixer::Sound{}));
    const mixer::Sound stranger = mixer::Sound::from_samples({1, 2, 3}, 1, "made");
    EXPECT_THROW(sounds::soundzip(stranger), assets::MemberNotFound);
    EXPECT_THROW(sounds::soundzip(std::string("sfx/nowhere.ogg")), assets::MemberNotFound);
    EXPECT_EQ(sounds::all_sfx.find("sfx/nowhere.ogg"), nullptr);

    // A music path becomes a whole decoded sound, kept: the second call does not read again.
    const mixer::Sound intro = sounds::soundzip(std::string("sfx/music/intro.ogg"));
    ASSERT_TRUE(intro);
    fs::remove(sounds::archive_location());
    EXPECT_EQ(sounds::soundzip(std::string("sfx/music/intro.ogg")), intro);
}

TEST_F(SoundArchive, unzip_and_musiczip_read_one_member_anew_at_every_call) {
    write_sounds({{"sfx/music/menu1.ogg", real_ogg()}, {"Sfx/Music/Menu1.ogg", wav(0.01)}});
    const assets::Bytes first = sounds::musiczip("sfx/music/menu1.ogg");
    const assets::Bytes second = sounds::musiczip("sfx/music/menu1.ogg");
    EXPECT_TRUE(std::ranges::equal(first, real_ogg()));
    EXPECT_EQ(first, second);
    EXPECT_NE(first.data(), second.data());
    EXPECT_TRUE(std::ranges::equal(sounds::unzip("Sfx/Music/Menu1.ogg"), wav(0.01)));
    EXPECT_THROW(sounds::unzip("menu1.ogg"), assets::MemberNotFound);
}

TEST_F(SoundArchiveOnSdl, sounds_decoded_off_the_main_thread_play_on_the_real_mixer) {
    write_sounds({{"sfx/footsteps/step.ogg", real_ogg()}, {"sfx/cue.wav", wav(0.5)}});
    sounds::extract_all(2);
    const mixer::Sound* step = sounds::all_sfx.find("sfx/footsteps/step.ogg");
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(samples_of(*step), mixer::decode_samples(real_ogg(), *mixer::get_init()));
    auto channel = sounds::sound_play("sfx/cue.wav", 0.2, 0.8);
    ASSERT_TRUE(channel);
    EXPECT_TRUE(channel->get_busy());
    EXPECT_EQ(channel->get_sound(), *sounds::all_sfx.find("sfx/cue.wav"));
}

namespace {

// Where a member's bytes lie in an archive the fixture wrote: each member is a block of its own
// after the 32-byte start header, stored and encrypted, so its bytes take their size rounded up to
// the cipher's 16-byte blocks.
std::uint64_t offset_of(const std::vector<Member>& members, const std::string& name) {
    std::uint64_t at = 32;
    for (const Member& m : members) {
        if (m.name == name) return at;
        if (!m.name.empty() && m.name.back() != '/') at += (m.bytes.size() + 15) / 16 * 16;
    }
    ADD_FAILURE() << name << " is not in the archive";
    return 0;
}

void flip_byte(const fs::path& archive, std::uint64_t at) {
    std::fstream file(archive, std::ios::binary | std::ios::in | std::ios::out);
    file.seekg(static_cast<std::streamoff>(at));
    const char c = static_cast<char>(file.get() ^ 0x5a);
    file.seekp(static_cast<std::streamoff>(at));
    file.put(c);
}

}  // namespace

// One flipped byte deep in the sound archive: the member it lies in fails its CRC when it is read.
// A sound of the start-up's load is told in the errors log and left silent, and the game goes on
// with every other sound; a member the load does not read (a music track, a sound left to be asked
// for) is checked all the same as the load runs, and its damage is the archive's, thrown at start
// with the member named, as damage anywhere in the archives is, rather than met silently in play.
TEST_F(SoundArchive, a_member_that_fails_its_crc_is_logged_and_left_silent_while_the_rest_play) {
    struct Case {
        const char* what;
        std::string damaged;
        std::function<void()> read;
        bool at_start = false;  // the load throws, naming the member
    };
    const Case cases[] = {
        {"a sound of the start-up's load", "sfx/attack.ogg", [] { sounds::load(); }},
        {"the same, loaded ahead on the background thread", "sfx/spells/heal.ogg",
         [] {
             sounds::begin_load(3);
             sounds::load();
         }},
        {"music, checked at the load", "sfx/music/intro.ogg", [] { sounds::load(); }, true},
        {"a sound the load leaves to be asked for, checked at the load", "sfx/LATER.OGG", [] { sounds::load(); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sounds::forget_sounds();
        mixer::quit();
        mixer::init();
        std::vector<Member> members = full_archive();
        members.push_back({"sfx/LATER.OGG", wav(0.3, 900)});
        // The damaged member is long, so a byte in its middle is its own.
        for (Member& m : members)
            if (m.name == c.damaged && m.name.find("/music/") == std::string::npos) m.bytes = wav(0.3, 700);
        write_sounds(members);
        const auto it = std::find_if(members.begin(), members.end(),
                                     [&](const Member& m) { return m.name == c.damaged; });
        ASSERT_NE(it, members.end());
        flip_byte(sounds::archive_location(), offset_of(members, c.damaged) + it->bytes.size() / 2);
        fs::remove(root() / "data/Errors.log");
        ASSERT_TRUE(errlog::redirect_stderr("data/Errors.log"));
        if (c.at_start) {
            try {
                c.read();
                ADD_FAILURE() << "the load went on over the damage";
            } catch (const sevenz::Error& e) {
                EXPECT_NE(std::string(e.what()).find("'" + c.damaged + "': CRC mismatch"), std::string::npos)
                    << e.what();
            }
            errlog::restore_stderr();
            continue;
        }
        ASSERT_NO_THROW(c.read());
        errlog::restore_stderr();

        const std::string log = errors_log();
        const std::string told = "'" + c.damaged + "': CRC mismatch";
        const std::size_t at = log.find(told);
        EXPECT_NE(at, std::string::npos) << log;
        EXPECT_EQ(log.find(told, at + 1), std::string::npos) << "told more than once:\n" << log;
        EXPECT_EQ(log.find("CRC mismatch", log.find('\n', at)), std::string::npos) << "another member told:\n"
                                                                                   << log;
        if (const mixer::Sound* held = sounds::all_sfx.find(c.damaged)) {
            EXPECT_TRUE(held->samples().empty());
        }
        EXPECT_FALSE(mixer::music::get_busy());
        // Every other sound of the table is whole.
        for (const Member& m : members) {
            if (m.name == c.damaged || m.name.find("/music/") != std::string::npos ||
                m.name == "sfx/LATER.OGG")
                continue;
            const mixer::Sound* sound = sounds::all_sfx.find(m.name);
            ASSERT_NE(sound, nullptr) << m.name;
            EXPECT_EQ(samples_of(*sound), mixer::decode_samples(m.bytes, *mixer::get_init())) << m.name;
        }
    }
}
