// A lost fight: the game over stops the fight and the music, plays its screen and sound, offers the
// choice again while nothing was loaded, and unwinds with GameOverAbort once a game is loaded.
#include "world/maps.h"
#include "tests/combat/combat_fixture.h"

using namespace combat_test;
using namespace gravindor;

namespace {

class GameOver : public Combat {
  protected:
    void SetUp() override {
        Combat::SetUp();
        hooks::background_music = [this](const std::optional<std::string>& track, int) {
            music.push_back(track.value_or(""));
        };
        grid_map& castle = build_map(std::make_shared<Json>(Json{{"name", "Castle"}}));
        player.location = &castle;
        player.map = 0;
    }
    // The hero, at 1 health and poisoned, will defend; the poison ends it. The keys of the game
    // over come after this.
    void prepare_to_fall() {
        player.hp = {1, 30};
        player.poison = 1;
        choose(1);  // Defend
    }
    void fall_in_battle() { battle(monster_record("Rat", 10, 1, 0, 0, {{"xp", 50}})); }
    bool music_stopped() const {
        for (const mixer::Action& a : mixer::recorded())
            if (a.kind == mixer::Action::Kind::music_stop) return true;
        return false;
    }

    std::vector<std::string> music;
};

TEST_F(GameOver, nothing_to_load_offers_the_choice_again_and_quit_ends_the_program) {
    prepare_to_fall();
    in_menu(SDLK_RETURN);  // Load a saved game: there is none
    in_menu(SDLK_END);
    in_menu(SDLK_RETURN);  // Quit
    EXPECT_THROW(fall_in_battle(), window::ProgramExit);

    EXPECT_TRUE(said("Game Over!"));
    // Who fell, and that the party is down, is told before the end.
    const std::string fell = player.title() + " falls. Your whole party has fallen.";
    const auto at = [this](const std::string& line) { return std::find(lines.begin(), lines.end(), line); };
    EXPECT_LT(at(fell), at("Game Over!")) << fell;
    EXPECT_TRUE(said("There are no saved games on file."));
    EXPECT_EQ(count_said("What do you want to do?"), 2);
    EXPECT_EQ(plays_of("sfx/death.ogg"), 1u);
    EXPECT_TRUE(music_stopped());
    EXPECT_EQ(music.back(), "sfx/music/menu1.ogg");
    EXPECT_TRUE(player.enemies.empty());
    EXPECT_TRUE(player.allies.empty());
    EXPECT_FALSE(player.moving);
    EXPECT_EQ(player.xp, 0) << "the victory rewards are never paid";
}

TEST_F(GameOver, a_loaded_game_unwinds_out_of_the_battle_to_the_top_level) {
    player.level = 4;  // where 30 health can be had
    player.hp = {30, 30};
    save_game();
    prepare_to_fall();
    in_menu(SDLK_RETURN);  // Load a saved game
    EXPECT_THROW(fall_in_battle(), GameOverAbort);
    EXPECT_EQ(player.hp, (std::array<int, 2>{30, 30})) << "the saved hero plays on";
    EXPECT_TRUE(player.enemies.empty());
    EXPECT_TRUE(player.allies.empty());
    EXPECT_EQ(count_said("What do you want to do?"), 1);
    EXPECT_FALSE(in_combat());
}

}  // namespace
