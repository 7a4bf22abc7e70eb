/*
 * Checks the table of named sounds that zound::load fills from the sound archive. Each test first
 * writes an archive, complete or with chosen paths left out, then loads it and compares the zound
 * variables and the registry with what all_sfx holds under each path. The order matters: load
 * reads the archive that was written last and draws the overworld music from the random source
 * again.
 */
#include <gtest/gtest.h>

#include "core/errlog.h"
#include "core/random_source.h"
#include "tests/zound/zound_fixture.h"

using namespace zound_test;

namespace {

class NamedSounds : public GameFolder {};

// Throws instead of returning null, so a mistyped path in a test is reported by its own name.
const mixer::Sound& held(const std::string& path) {
    const mixer::Sound* sound = zound::all_sfx.find(path);
    if (!sound) throw std::runtime_error("not held: " + path);
    return *sound;
}

}  // namespace

TEST_F(NamedSounds, every_name_holds_the_very_sound_or_path_the_archive_gives_it) {
    write_sounds(full_archive());
    zound::load();

    EXPECT_EQ(zound::named_sounds().size(), 221u);
    for (const auto& n : zound::named_sounds()) {
        // The kind decides which alternative `value` holds, and std::get throws on the wrong one.
        // A sound that may be absent can be dereferenced here too, since nothing was left out of
        // this archive.
        if (n.kind == zound::Kind::sound || n.kind == zound::Kind::sound_or_none) {
            EXPECT_EQ(*std::get<const mixer::Sound*>(n.value), held(std::string(n.path))) << n.name;
        }
        if (n.kind == zound::Kind::path) {
            EXPECT_EQ(*std::get<const std::string*>(n.value), n.path) << n.name;
        }
    }

    // The obstacle cues run opposite to their file numbers.
    EXPECT_EQ(zound::obstacle1, held("sfx/obstacle3.ogg"));
    EXPECT_EQ(zound::obstacle2, held("sfx/obstacle2.ogg"));
    EXPECT_EQ(zound::obstacle3, held("sfx/obstacle1.ogg"));

    EXPECT_EQ(zound::boss_battle_music, std::vector<std::string>{"sfx/music/boss battle1.ogg"});
    EXPECT_EQ(zound::dungeon_music, (std::vector<std::string>{zound::dungeon_music1, zound::dungeon_music2}));
    EXPECT_EQ(zound::battle_music,
              (std::vector<std::string>{"sfx/music/battle1.ogg", "sfx/music/battle2.ogg"}));
    // The pick is random, so either track is right.
    EXPECT_TRUE(zound::overworld_music == zound::overworld_music1 ||
                zound::overworld_music == zound::overworld_music2);
    EXPECT_EQ(zound::church_music, zound::cemetary_music1);

    EXPECT_EQ(zound::foot_wood3, "sfx/footsteps/wood 3.ogg");
    ASSERT_EQ(zound::foot_wood.size(), 10u);
    // Lists count from 0 and file names from 1, so index 2 is "wood 3".
    EXPECT_EQ(zound::foot_wood[2], held("sfx/footsteps/wood 3.ogg"));
    EXPECT_EQ(zound::foot_frog[4], held("sfx/footsteps/frog/frog5.ogg"));
    EXPECT_EQ(zound::foot_sand[5], held("sfx/footsteps/sand/sand 6.ogg"));
    EXPECT_EQ(zound::logos.size(), 3u);

    EXPECT_EQ(zound::foot_swamp, zound::foot_water);
    // The two lists start out equal but must not share storage: adding to one leaves the other at
    // two sounds.
    zound::foot_swamp.push_back(zound::unlock_sound);
    EXPECT_EQ(zound::foot_water.size(), 2u);

    ASSERT_EQ(zound::swamp_sfx.size(), 3u);
    // Each pair holds the "below" sound first and the "above" sound second.
    EXPECT_EQ(zound::swamp_sfx[1].first, held("sfx/nicknacks/swamp2below.ogg"));
    EXPECT_EQ(zound::swamp_sfx[1].second, held("sfx/nicknacks/swamp2above.ogg"));

    EXPECT_EQ(zound::named("fire_ruby_sound").kind, zound::Kind::path);
    EXPECT_EQ(zound::life_stone_sound, "sfx/treasures/stone of life.ogg");
    EXPECT_EQ(zound::harp_sound, held("sfx/treasures/harp.ogg"));
}

TEST_F(NamedSounds, the_registry_finds_a_name_formed_at_run_time) {
    write_sounds(full_archive());
    zound::load();
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(zound::named_path("foot_sand" + std::to_string(i)),
                  "sfx/footsteps/sand/sand " + std::to_string(i) + ".ogg");
    EXPECT_EQ(zound::named_path("foot_frog2"), "sfx/footsteps/frog/frog2.ogg");
    // The wood steps end at 10. find_named answers an unknown name with null, while `named`
    // throws.
    EXPECT_EQ(zound::find_named("foot_wood11"), nullptr);
    EXPECT_THROW(zound::named("foot_wood11"), std::out_of_range);
    // This name exists, but it is a list and has no single path.
    EXPECT_THROW(zound::named_path("foot_wood"), std::out_of_range);

    const zound::Named& wood = zound::named("foot_wood");
    EXPECT_EQ(wood.kind, zound::Kind::sound_list);
    // Comparing addresses shows that the registry points to the variable itself and not to a copy.
    EXPECT_EQ(std::get<const zound::SoundList*>(wood.value), &zound::foot_wood);
}

TEST_F(NamedSounds, the_choice_of_overworld_music_follows_the_random_source) {
    std::set<std::string> seen;
    write_sounds(full_archive());
    // One archive serves all the seeds; across the 16 loads both tracks must turn up at least
    // once.
    for (std::uint64_t seed = 0; seed < 16; ++seed) {
        rng::seed(seed);
        zound::load();
        seen.insert(zound::overworld_music);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"sfx/music/overworld1.ogg", "sfx/music/overworld2.ogg"}));
}

TEST_F(NamedSounds, a_missing_loop_is_no_sound) {
    // The path passed in is left out of the archive. A loop may be absent: its variable is then an
    // empty sound and the other loops still load.
    write_sounds(full_archive({"sfx/grandfather clock.ogg"}));
    zound::load();
    EXPECT_FALSE(zound::clock_loop);
    EXPECT_TRUE(zound::fire_loop);
    EXPECT_TRUE(zound::torch_loop);
}

TEST_F(NamedSounds, a_missing_required_sound_stops_the_start_up_naming_its_path) {
    // The paths cover a single sound, a member of a list, one half of a pair and a logo; the lack
    // of any one of them must make load throw.
    for (const std::string path :
         {"sfx/death.ogg", "sfx/footsteps/wood 7.ogg", "sfx/nicknacks/swamp2above.ogg", "sfx/logos/3.ogg"}) {
        write_sounds(full_archive({path}));
        try {
            zound::load();
            // Reached only when load did not throw.
            ADD_FAILURE() << "loaded without " << path;
        } catch (const zound::MissingSound& e) {
            EXPECT_NE(std::string(e.what()).find("'" + path + "'"), std::string::npos) << e.what();
        }
    }
}

TEST_F(NamedSounds, loading_makes_the_errors_log_the_error_output) {
    write_sounds(full_archive());
    zound::load();
    // The entry has to come after the load, because it is the load that directs error output to
    // this log.
    errlog::log("sound", "written after the load");
    EXPECT_NE(errors_log().find("[sound] written after the load\n"), std::string::npos);
}
