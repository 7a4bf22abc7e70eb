/*
 * Settles attempts to flee and lets the harp put certain enemies to sleep. do_run only returns the
 * outcome, so its caller has to end the fight. play_harp_in_combat does not check that the harp is
 * owned, which is what harp_useful_now answers beforehand.
 */
#include <algorithm>
#include <string>

#include "audio/sounds.h"
#include "combat/combat.h"
#include "core/game_state.h"
#include "base/pyrules.h"
#include "base/rng.h"
#include "core/speaking.h"
#include "tables/tables.h"
#include "window/window.h"

namespace gravindor {

bool do_run(const fighter& who) {
    if (player.no_flee) {
        talk("There is no escaping this fight!");
        return false;
    }
    double agility = std::max(who.agility(), 1.0);
    double fastest = 1;
    bool any = false;
    for (const fighter& f : living_enemies()) {
        double speed = f.as_monster()->attack_speed;
        // The first enemy's speed replaces the starting value; later ones count only if faster.
        fastest = any ? std::max(fastest, speed) : speed;
        any = true;
    }
    fastest = std::max(fastest, 1.0);
    // Both values are at least 1 by now, so the divisor cannot be zero. Agility 10 against speed
    // 30 gives 0.25, while 1 against 99 gives 0.01 and is raised to 0.15.
    double chance = std::clamp(agility / (agility + fastest), 0.15, 0.85);
    if (rng::random() < chance) {
        talk(who.name() + " managed to escape.");
        return true;
    }
    talk(who.name() + " failed to escape.");
    return false;
}

bool harp_useful_now() {
    if (!tables::harp_dict) return false;
    std::string harp = record_text(*tables::harp_dict, "name");
    if (std::find(bag.treasures.begin(), bag.treasures.end(), harp) == bag.treasures.end()) return false;
    std::vector<fighter> enemies = living_enemies();
    return std::any_of(enemies.begin(), enemies.end(),
                       [](const fighter& f) { return f.as_monster()->only_hurt_asleep; });
}

void play_harp_in_combat() {
    // An empty object takes the place of a missing harp, so the lookup of "sfx" below simply finds
    // nothing.
    const Json harp = tables::harp_dict ? *tables::harp_dict : Json::object();
    std::string name = record_text(harp, "name");
    talk(py::replace(record_text(harp, "use_msg"), "%n", name) + ".");
    auto sfx = harp.find("sfx");
    // The sound is the second element of the array. The checks run left to right, so the size is
    // known before that element is read.
    if (sfx != harp.end() && sfx->is_array() && sfx->size() > 1 && (*sfx)[1].is_string())
        sounds::sound_play((*sfx)[1].get<std::string>(), 1, 1);
    window::do_wait(3000);

    bool any_marked = false;
    for (const fighter& f : living_enemies()) {
        monster& m = *f.as_monster();
        if (!m.only_hurt_asleep) continue;
        any_marked = true;
        // An enemy already asleep keeps its present count; playing again does not lengthen it.
        if (m.sleeping != 0) {
            talk(m.name + " is already fast asleep.");
        } else {
            m.sleeping = HARP_SLEEP_TURNS;
            talk(m.name + " sways, and its eyes grow heavy... it falls asleep!");
        }
    }
    // Sleeping enemies count as marked too, so this line is kept for a fight without any enemy of
    // that kind.
    if (!any_marked) talk("The music fades. Nothing else stirs.");
}

}  // namespace gravindor
