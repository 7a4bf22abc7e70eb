// A key found and a locked door opened with it: the blue vase of Brandkeep Castle gives up an
// enchanted key, and the iron door deep in the Hollowmere crypt opens to it and lets the hero
// through into the vault.
#include "tests/journeys/journey_fixture.h"

namespace journeys {
namespace {

TEST_F(Journey, a_key_found_in_the_vase_opens_the_iron_door_of_the_crypt) {
    new_game("aria");
    place("the blue vase", 1, 17, 13, "right", [this] { return said_since("Throne room", npos); });
    keys->after(1.0).press(SDLK_RETURN);
    place("the crypt's iron door", 4, 10, 20, "up", [this] { return said_since("You gained 1 key.", npos); });
    keys->after(1.0).press(SDLK_RETURN);
    step_after("in the vault", "Location: Vault of the Emerald.").after(1.0).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(90), 0);
    expect_said("the blue vase", "You reach into a tall blue vase.");
    expect_said("the blue vase", "You gained 1 key.");
    expect_said("the crypt's iron door", "You use an enchanted key to unlock the iron door.");
    EXPECT_EQ(bag.keys, 0) << "the key is used up";
    EXPECT_EQ(player.location->name(), "Vault of the Emerald");
}

// The dusty chest beside the iron door opens without a key, so a hero with one key (the vase's
// here, Arbourne's on the quest) still has it for the door, which leads on to the emerald.
TEST_F(Journey, the_dusty_chest_opened_first_leaves_the_one_key_for_the_iron_door) {
    new_game("aria");
    place("the blue vase", 1, 17, 13, "right", [this] { return said_since("Throne room", npos); });
    keys->after(1.0).press(SDLK_RETURN);
    place("the dusty chest", 4, 3, 18, "up", [this] { return said_since("You gained 1 key.", npos); });
    keys->after(1.0).press(SDLK_RETURN);
    place("the crypt's iron door", 4, 10, 20, "up", [this] { return said_since("You found 150 gold!", npos); });
    keys->after(1.0).press(SDLK_RETURN);
    step_after("in the vault", "Location: Vault of the Emerald.").after(1.0).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(90), 0);
    expect_said("the crypt's iron door", "You use an enchanted key to unlock the iron door.");
    EXPECT_EQ(player.location->name(), "Vault of the Emerald");
}

}  // namespace
}  // namespace journeys
