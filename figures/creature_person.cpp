// Person-shaped monsters: a figure in the monster's look, and the overhead blow any figure can strike.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "npcs/avatar.h"
#include "figures/creatures.h"

namespace creatures {

namespace {

Json sized(Json look, double scale) {
    // The two arms of the choice make h a copy, not a view into the look, so writing the height
    // below cannot disturb it. A missing or non-numeric height counts as 2.3.
    const Json& h = look.contains("height") ? look["height"] : Json();
    look["height"] = (h.is_number() ? h.get<double>() : 2.3) * scale;
    return look;
}

const Json& creature_look(const std::string& base) {
    // Checked first, so that an unknown name fails with a message that holds it.
    if (!avatar::CREATURE_LOOKS.contains(base))
        throw std::out_of_range("no person-shaped monster is called " + base);
    return avatar::CREATURE_LOOKS[base];
}

}  // namespace

void strike(avatar::Figure& fig, double a) {
    if (a <= 0) return;
    double arm = 0, fore = 0, torso = 0;
    if (a < 0.4) {
        arm = -20 - 135 * (a / 0.4);
        fore = -30;
    } else {
        // Starts from the -155 where the wind-up ended, so there is no jump at a = 0.4. The arm
        // reaches 20 at a = 0.9 and holds there.
        arm = -155 + 175 * std::min(1.0, 1.2 * (a - 0.4) / 0.6);
        fore = -5;
    }
    // The torso leans back to -14 by 0.4, swings to 26 by 0.65, and from 0.7 eases back to 0 at a
    // = 1.
    if (a <= 0.4)
        torso = -14 * std::sin((a / 0.4) * M_PI / 2);
    else
        torso = -14 + 40 * std::min(1.0, (a - 0.4) / 0.25) - 26 * std::max(0.0, (a - 0.7) / 0.3);
    fig.joint("upper_arm_r").hpr.y = arm;
    fig.joint("forearm_r").hpr.y = fore;
    fig.joint("torso").hpr.y = torso;
}

Person::Person(const std::string& base_in, double scale)
    : Person(avatar::look_from(creature_look(base_in), base_in), base_in, scale) {}

// Members are initialised in the order the class declares them: height reads the look already
// stored in fig, and base_in may be moved from only once fig has used it.
Person::Person(Json look, std::string base_in, double scale)
    : fig(sized(std::move(look), scale), base_in), height(0.95 * fig.look["height"].get<double>()),
      base(std::move(base_in)) {}

void Person::pose(double now, double dt, double moved, const std::optional<Colour>& casting) {
    fig.pose(now, dt, moved, casting);
    strike(fig, atk);
}

}  // namespace creatures
