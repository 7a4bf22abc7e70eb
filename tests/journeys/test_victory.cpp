// A fight won on the fields south of Emberwick: the hero walks until the grass gives up its
// creatures, fights every round by keys, takes the spoils and gains a level.
#include "menus/menus.h"
#include "tests/journeys/journey_fixture.h"

namespace journeys {
namespace {

class Victory : public Journey {};

TEST_F(Victory, a_seasoned_hero_walks_the_fields_until_an_encounter_wins_it_and_gains_a_level) {
    new_game("aria");
    // Set down in the fields as a hero who has trained a while: strong, hardy, on the edge of a
    // level.
    step("walking the fields", [this] {
        if (!said_since("Throne room", npos)) return false;
        in_the_fields(60, 40, 400);
        player.xp = 6;
        return_to_main();
        return true;
    }).press(SDLK_UNKNOWN);
    keys->after(0.5).hold(SDLK_UP, 20.0);

    attack_every_round();
    step("the fight is won", [this] { return player.level >= 2 && player.enemies.empty(); })
        .after(1.0)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(90), 0);
    expect_said("walking the fields", "A wobbling Green Slime draws near!");
    expect_said("walking the fields", "Attack (1 of 5)");
    // The name begins the sentence, so it takes a capital.
    expect_said("walking the fields", "A wobbling Green Slime is DEAD!");
    expect_said("walking the fields", "You have advanced to level 2!");
    expect_said("walking the fields", "You gained 2 experience points and 3 gold coins.");
    expect_sound("walking the fields", "sfx/music/");
    expect_sound("walking the fields", "sfx/levelup.ogg");
    EXPECT_EQ(player.level, 2);
    EXPECT_EQ(player.xp, 8);
    EXPECT_EQ(player.map, 3) << "a won fight leaves the hero where it was fought";
}

}  // namespace
}  // namespace journeys
