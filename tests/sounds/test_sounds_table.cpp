/*
 * Checks the global sound names that sounds::load() fills from an archive of sound files, and the
 * registry that lists those names with a kind and a pointer. Every test first writes an archive,
 * whole or with chosen paths left out, and then loads it, because the names take their values from
 * that load. Expected sounds come from all_sfx by path, so a name is compared with what was loaded
 * for its file.
 */
#include <gtest/gtest.h>

#include "base/errlog.h"
#include "base/rng.h"
#include "tests/sounds/sounds_fixture.h"

using namespace sounds_test;

namespace {

// Throws on an unknown path, so a misspelt path ends the test with that path in the message
// instead of dereferencing null.
const mixer::Sound& held(const std::string& path) {
    const mixer::Sound* sound = sounds::all_sfx.find(path);
    if (!sound) throw std::runtime_error("not held: " + path);
    return *sound;
}

}  // namespace

class NamedSounds : public GameFolder {};

TEST_F(NamedSounds, every_name_holds_the_very_sound_or_path_the_archive_gives_it) {
    write_sounds(full_archive());
    sounds::load();

    EXPECT_EQ(sounds::named_sounds().size(), 221u);
    for (const auto& n : sounds::named_sounds()) {
        // std::get throws when an entry's kind and the pointer it holds disagree, so the loop
        // checks that pairing too. Nothing is left out of this archive, so a sound_or_none entry
        // must hold a sound here as well.
        if (n.kind == sounds::Kind::sound || n.kind == sounds::Kind::sound_or_none) {
            EXPECT_EQ(*std::get<const mixer::Sound*>(n.value), held(std::string(n.path))) << n.name;
        }
        if (n.kind == sounds::Kind::path) {
            EXPECT_EQ(*std::get<const std::string*>(n.value), n.path) << n.name;
        }
    }

    // The obstacle cues run opposite to their file numbers.
    EXPECT_EQ(sounds::obstacle1, held("sfx/obstacle3.ogg"));
    EXPECT_EQ(sounds::obstacle2, held("sfx/obstacle2.ogg"));
    EXPECT_EQ(sounds::obstacle3, held("sfx/obstacle1.ogg"));

    EXPECT_EQ(sounds::boss_battle_music, std::vector<std::string>{"sfx/music/boss battle1.ogg"});
    EXPECT_EQ(sounds::dungeon_music, (std::vector<std::string>{sounds::dungeon_music1, sounds::dungeon_music2}));
    EXPECT_EQ(sounds::battle_music,
              (std::vector<std::string>{"sfx/music/battle1.ogg", "sfx/music/battle2.ogg"}));
    // load() draws one of the two at random and no seed is set here, so either is accepted.
    EXPECT_TRUE(sounds::overworld_music == sounds::overworld_music1 ||
                sounds::overworld_music == sounds::overworld_music2);
    EXPECT_EQ(sounds::church_music, sounds::cemetary_music1);

    EXPECT_EQ(sounds::foot_wood3, "sfx/footsteps/wood 3.ogg");
    ASSERT_EQ(sounds::foot_wood.size(), 10u);
    // Indexes count from 0 and file numbers from 1: index 2 is wood 3.
    EXPECT_EQ(sounds::foot_wood[2], held("sfx/footsteps/wood 3.ogg"));
    EXPECT_EQ(sounds::foot_frog[4], held("sfx/footsteps/frog/frog5.ogg"));
    EXPECT_EQ(sounds::foot_sand[5], held("sfx/footsteps/sand/sand 6.ogg"));
    EXPECT_EQ(sounds::logos.size(), 3u);

    EXPECT_EQ(sounds::foot_swamp, sounds::foot_water);
    // The two lists start equal but are separate: growing one must leave the other at its 2
    // entries.
    sounds::foot_swamp.push_back(sounds::unlock_sound);
    EXPECT_EQ(sounds::foot_water.size(), 2u);

    ASSERT_EQ(sounds::swamp_sfx.size(), 3u);
    EXPECT_EQ(sounds::swamp_sfx[1].first, held("sfx/nicknacks/swamp2below.ogg"));
    EXPECT_EQ(sounds::swamp_sfx[1].second, held("sfx/nicknacks/swamp2above.ogg"));

    EXPECT_EQ(sounds::named("fire_ruby_sound").kind, sounds::Kind::path);
    EXPECT_EQ(sounds::life_stone_sound, "sfx/treasures/stone of life.ogg");
    EXPECT_EQ(sounds::harp_sound, held("sfx/treasures/harp.ogg"));
}

TEST_F(NamedSounds, the_registry_finds_a_name_formed_at_run_time) {
    write_sounds(full_archive());
    sounds::load();
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(sounds::named_path("foot_sand" + std::to_string(i)),
                  "sfx/footsteps/sand/sand " + std::to_string(i) + ".ogg");
    EXPECT_EQ(sounds::named_path("foot_frog2"), "sfx/footsteps/frog/frog2.ogg");
    EXPECT_EQ(sounds::find_named("foot_wood11"), nullptr);
    EXPECT_THROW(sounds::named("foot_wood11"), std::out_of_range);
    // foot_wood is a name, but of a list, so it has no single path to give.
    EXPECT_THROW(sounds::named_path("foot_wood"), std::out_of_range);

    const sounds::Named& wood = sounds::named("foot_wood");
    EXPECT_EQ(wood.kind, sounds::Kind::sound_list);
    EXPECT_EQ(std::get<const sounds::SoundList*>(wood.value), &sounds::foot_wood);
}

TEST_F(NamedSounds, the_choice_of_overworld_music_follows_the_random_source) {
    std::set<std::string> seen;
    write_sounds(full_archive());
    for (std::uint64_t seed = 0; seed < 16; ++seed) {
        // The seed must be set before load(), which makes the draw. The set below fails if either
        // track never comes up in the 16 loads.
        rng::seed(seed);
        sounds::load();
        seen.insert(sounds::overworld_music);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"sfx/music/overworld1.ogg", "sfx/music/overworld2.ogg"}));
}

TEST_F(NamedSounds, a_missing_loop_is_no_sound) {
    write_sounds(full_archive({"sfx/grandfather clock.ogg"}));
    sounds::load();
    EXPECT_FALSE(sounds::clock_loop);
    EXPECT_TRUE(sounds::fire_loop);
    EXPECT_TRUE(sounds::torch_loop);
}

TEST_F(NamedSounds, a_missing_required_sound_stops_the_start_up_naming_its_path) {
    // One path of each sort: a single sound, a member of a footstep list, one half of a swamp pair
    // and a logo.
    for (const std::string path :
         {"sfx/death.ogg", "sfx/footsteps/wood 7.ogg", "sfx/nicknacks/swamp2above.ogg", "sfx/logos/3.ogg"}) {
        write_sounds(full_archive({path}));
        try {
            sounds::load();
            ADD_FAILURE() << "loaded without " << path;
        } catch (const sounds::MissingSound& e) {
            EXPECT_NE(std::string(e.what()).find("'" + path + "'"), std::string::npos) << e.what();
        }
    }
}

TEST_F(NamedSounds, loading_makes_the_errors_log_the_error_output) {
    write_sounds(full_archive());
    sounds::load();
    errlog::log("sound", "written after the load");
    EXPECT_NE(errors_log().find("[sound] written after the load\n"), std::string::npos);
}
