// Two companions hired by keys at Rowan's tent, as the README tells, for the journeys in the 3D
// window that look at the hero with his party at his heels.
#pragma once

#include <algorithm>
#include <string>

#include "menus/menus.h"
#include "party/party.h"
#include "tests/journeys/journey_fixture.h"

namespace journeys {

template <class Base>
class WithTwoHired : public Base {
  protected:
    // A new game, then two companions hired from Rowan, straight ahead in his tent: the hero is left
    // in the tent at [27,23] facing east, Rowan a pace straight ahead, the menu closed.
    void hire_two_at_rowans() {
        this->new_game("aria");
        this->step("in the throne room", [this] { return this->said_since("Throne room", Journey::npos); })
            .after(1.0)
            .press(SDLK_UNKNOWN);
        this->place("before the tent's door", 2, 25, 23, "right");
        this->keys->after(1.0).down(SDLK_UP);
        this->step("in the tent", [] { return gravindor::player.coords[0] >= 27; }).up(SDLK_UP);
        this->step("gold for two", [] {
            gravindor::bag.gold = std::max(gravindor::bag.gold, 200);
            return true;
        }).after(0.5).press(SDLK_RETURN);
        for (int i = 0; i < 2; ++i) {
            this->press_after("recruiting " + std::to_string(i), "Recruit a party member (1 of 5)");
            this->press_after("choosing the first candidate " + std::to_string(i), "Who would you like to recruit?");
            this->press_after("hiring " + std::to_string(i), "Yes (1 of 2)");
        }
        this->press_after("leaving Rowan", "Recruit a party member (1 of 5)", SDLK_ESCAPE);
        this->step("the menu closed", [] {
            return window::menu_mode_depth == 0 && gravindor::player.party.size() == 2;
        }).press(SDLK_UNKNOWN);
    }
};

}  // namespace journeys
