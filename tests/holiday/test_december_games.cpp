// New games one after another in December: the minstrel's season songs are held for the game that
// heard them, so a process that starts game after game (a player returning to the title, a test
// program's cases) holds what one game holds.
#include <fstream>

#include "core/game_reset.h"
#include "npcs/npc.h"
#include "tests/holiday/holiday_fixture.h"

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
    // twenty times over would not.
    EXPECT_LT(kb_after_twenty - kb_after_one, 4096)
        << "resident memory after one December game " << kb_after_one << " kB, after twenty "
        << kb_after_twenty << " kB";
    std::printf("[december games] resident memory after one game %ld kB, after twenty %ld kB\n", kb_after_one,
                kb_after_twenty);
}

}  // namespace
}  // namespace holiday_test
