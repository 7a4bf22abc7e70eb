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

}  // namespace
}  // namespace journeys
