// New games one after another in December: the minstrel's season songs are held for the game that
// heard them, so a process that starts game after game (a player returning to the title, a test
// program's cases) holds what one game holds.
#include <unistd.h>

#include <fstream>
#include <functional>

#include "audio/sounds.h"
#include "core/game_reset.h"
#include "npcs/npc.h"
#include "tests/holiday/holiday_fixture.h"
#include "tests/support/build_dirs.h"

namespace holiday_test {
namespace {

// Resident memory of this process, in kB.
long resident_kb() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

class DecemberGames : public Season {
  protected:
    void SetUp() override {
        Season::SetUp();
        // The fiddler's pieces as the sound archive's load holds them, his winter carol among them.
        for (const char* path :
             {"sfx/songs/emberwick reel.ogg", "sfx/songs/lantern waltz.ogg", "sfx/songs/winter carol.ogg"}) {
            std::vector<std::int16_t> samples(44100, 0);
            sounds::all_sfx.add(path, mixer::Sound::from_samples(std::move(samples), 1, path));
        }
        load_demo_world();
        hand_over();
        on({2026, 12, 20});
    }
    // A new game as the title starts one, then the hero beside the fiddler while his songs are
    // chosen, as a frame of the world's sounds does.
    static void new_game_beside_the_fiddler() {
        gravindor::game_reset::new_game();
        npc* fiddler = nullptr;
        for (npc* n : npc_list)
            if (n->name == "Finn the fiddler") fiddler = n;
        ASSERT_TRUE(fiddler) << "the demo world's fiddler";
        player.location = fiddler->location;
        player.coords = fiddler->coords();
        fiddler->sound_time[0] = 0;
        obj_sound(player, fiddler);
    }
};

TEST_F(DecemberGames, twenty_new_games_in_december_hold_the_fiddlers_season_songs_once) {
    ASSERT_EQ(holiday::mode(), std::optional<std::string>("christmas"));
    new_game_beside_the_fiddler();
    const std::size_t after_one = season_song_lists_held();
    const long kb_after_one = resident_kb();
    ASSERT_EQ(after_one, 1u) << "the fiddler's season songs were not looked up";
    for (int i = 1; i < 20; ++i) new_game_beside_the_fiddler();
    const long kb_after_twenty = resident_kb();
    EXPECT_EQ(season_song_lists_held(), after_one) << "each new game added the fiddler's songs again";
    // The process's memory may wander a little with the allocator; a game's worth of songs held
    // twenty times over would not. AddressSanitizer keeps freed memory in its quarantine before it
    // gives it back, so the resident size speaks of the games in the normal build only.
    if (!test_support::sanitized()) {
        EXPECT_LT(kb_after_twenty - kb_after_one, 4096)
            << "resident memory after one December game " << kb_after_one << " kB, after twenty "
            << kb_after_twenty << " kB";
    }
    std::printf("[december games] resident memory after one game %ld kB, after twenty %ld kB\n", kb_after_one,
                kb_after_twenty);
}

// What one game's voices and a forced season's claims remember goes with that game: the next new
// game says "a door" to a hero who steps up to it at once, and its presents are there to be taken.
TEST_F(DecemberGames,
       a_new_game_forgets_what_the_last_games_step_and_bump_voices_said_and_its_forced_claims) {
    const Json present = {{"coords", {3, 4}}};
    struct Case {
        const char* what;
        std::function<void()> in_the_old_game;
        std::function<bool()> fresh;  // true when the new game acts as a fresh one
    };
    const std::vector<Case> cases = {
        {"the step voice", [this] { step_talk("A door."); },
         [this] {
             const std::size_t before = spoken().size();
             step_talk("A door.");
             return spoken().size() == before + 1;
         }},
        {"the bump voice", [this] { bump_talk("A wall."); },
         [this] {
             const std::size_t before = spoken().size();
             bump_talk("A wall.");
             return spoken().size() == before + 1;
         }},
        {"a forced season's claim",
         [&present] {
             holiday::set_cheat("christmas");
             holiday::claim("present", &world_list[0], present);
         },
         [&present] { return !holiday::claimed("present", &world_list[0], present); }},
    };
    for (const Case& c : cases) {
        gravindor::game_reset::new_game();
        c.in_the_old_game();
        ASSERT_FALSE(c.fresh()) << c.what << ": the old game's own memory is not kept";
        gravindor::game_reset::new_game();
        EXPECT_TRUE(c.fresh()) << c.what << " outlived a new game";
        holiday::clear_cheat();
    }
}

}  // namespace
}  // namespace holiday_test
