/*
 * Plays one monster's turn. workout_pattern deals with sleep and cooldowns, gathers the actions
 * open to the monster, draws one by weight and passes it to its handler. do_attack is both the
 * ordinary blow and the fallback when a chosen action finds no target, and drink_potion is taken
 * when MP is what stands in the way. The spell groups below are read twice, once to offer a spell
 * and once to send it to its handler, so a new spell must fit both passes.
 */
#include <algorithm>

#include "audio/sounds.h"
#include "combat/combatant.h"
#include "combat/screen.h"
#include "core/game_state.h"
#include "monsters/fighter_detail.h"
#include "party/party.h"
#include "base/pyrules.h"
#include "base/rng.h"
#include "core/speaking.h"
#include "window/window.h"

namespace gravindor {

using namespace fighter_detail;

namespace {

// These have no handler of their own: they fall through to the do_spell call at the end of
// workout_pattern, with a random opponent as target.
const std::vector<std::string> kDamageSpells = {"bolt", "blast", "firebreath", "smite"};
const std::vector<std::string> kPrayers = {"pray", "benediction"};
// The two summons go to do_necro_summon and the other two to do_drain_spell; a name added here
// needs a branch there as well.
const std::vector<std::string> kNecroSpells = {"summon_undead", "mass_summon_undead", "shadow_bolt",
                                               "soul_drain"};
// The choices whose weight doubles when an ally is close to falling.
const std::vector<std::string> kHealingGroup = {"heal", "healmore", "pray", "benediction"};
const std::vector<std::string> kStatusSpells = {"curse", "sleep", "stopspell", "poison"};

// The state a status spell lays on its target.
int& status_of(const fighter& f, const std::string& spell) {
    // Returns a reference to the fighter's own counter. Any name not tested here means poison, so
    // a new status spell needs its own line.
    if (spell == "curse") return f.cursed();
    if (spell == "sleep") return f.sleeping();
    if (spell == "stopspell") return f.stopped();
    return f.poison();
}


// Tested straight after "attack" in the dispatch, so a name in either table is cast as an
// elemental spell, whatever other group it is in.
bool is_tree_spell(const std::string& name) {
    return ALL_MAGE_SPELLS.contains(name) || ALL_ARCHER_SPELLS.contains(name);
}

// random.choices(items, weights): the first item whose running total passes a uniform draw.
const std::string& weighted_choice(const std::vector<std::string>& items,
                                   const std::vector<double>& weights) {
    // With weights 1, 2, 1 the total is 4; a draw of 2.5 passes over the first item (running total
    // 1) and stops at the second (3). Needs at least one item and a weight for each.
    double total = 0;
    for (double w : weights) total += w;
    double r = rng::random() * total;
    double running = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        running += weights[i];
        if (r < running) return items[i];
    }
    // Reached when rounding leaves the running total at or below the draw, or when the weights are
    // all zero.
    return items.back();
}

const std::vector<std::string> kBattleCries = {"For the party!", "Have at you!", "Stand and fight!"};

}  // namespace

// The first part fills `choices`, the second weighs them, the third dispatches. "attack" is in the
// list from the start, so there is something to draw even when nothing else is offered.
void monster::workout_pattern() {
    // Sleep costs the whole turn, the waking one included: from 2, one turn is slept through, the
    // next wakes the monster, and it acts on the one after. Cooldowns stand still meanwhile, as
    // the return comes before they are counted down.
    if (sleeping != 0) {
        sleeping -= 1;
        if (sleeping <= 0) {
            sleeping = 0;
            talk(name + " wakes up!");
        } else {
            sounds::sound_play(sounds::snore, 1, 1);
            talk(name + " is asleep.");
        }
        return;
    }

    // A monster without an MP pool has no value here, and can_afford then lets every spell
    // through.
    const std::optional<std::array<int, 2>> ally_mp = mp;
    // Counted down before ability_ready is asked, so an ability with 1 turn left is usable this
    // turn. Entries that are not numbers stay as they are and count as ready.
    for (auto& [ability, turns] : ability_cooldowns.items()) {
        if (turns.is_number() && turns.get<double>() > 0) turns = turns.get<int>() - 1;
    }

    std::vector<fighter> opposing = opposing_side();
    std::vector<fighter> own = own_side();

    auto can_afford = [&](const std::string& spell) {
        return !ally_mp || (*ally_mp)[0] >= spell_cost(spell);
    };
    auto ability_ready = [&](const std::string& ability) {
        auto it = ability_cooldowns.find(ability);
        return it == ability_cooldowns.end() || !it->is_number() || it->get<double>() <= 0;
    };

    std::vector<std::string> choices = {"attack"};
    // Records that a spell would have been useful even if it was too dear; together with a list
    // holding just "attack", this is what leads to the potion below.
    bool wanted_a_spell = false;
    auto offer = [&](const std::string& spell) {
        wanted_a_spell = true;
        if (can_afford(spell)) choices.push_back(spell);
    };

    std::vector<fighter> hurt_allies;
    for (const fighter& f : own)
        if (f.hp()[0] <= f.hp()[1] / 2.0) hurt_allies.push_back(f);
    // Healing is offered only when someone is at half HP or less, which is why the heal branch can
    // take hurt_allies.front() without a check.
    if (!hurt_allies.empty()) {
        for (const char* spell : {"heal", "healmore"})
            if (contains(spells, spell)) offer(spell);
    }
    bool anyone_poisoned =
        std::any_of(own.begin(), own.end(), [](const fighter& f) { return f.poison() != 0; });
    if (anyone_poisoned && contains(spells, "detox")) offer("detox");
    // The same limit as in do_banish, which would otherwise turn the choice into an attack.
    if (contains(spells, "banish") && opposing.size() > 1) offer("banish");
    // A status spell is worth offering while at least one opponent is still free of that state.
    for (const std::string& spell : kStatusSpells) {
        if (!contains(spells, spell)) continue;
        bool someone_free = std::any_of(opposing.begin(), opposing.end(),
                                        [&](const fighter& f) { return status_of(f, spell) == 0; });
        if (someone_free) offer(spell);
    }
    for (const std::string& spell : kDamageSpells)
        if (contains(spells, spell)) offer(spell);
    for (const std::string& spell : spells)
        if (is_tree_spell(spell)) offer(spell);
    for (const std::string& spell : kPrayers)
        if (contains(spells, spell)) offer(spell);
    for (const std::string& spell : kNecroSpells)
        if (contains(spells, spell)) offer(spell);
    // Abilities are held back by cooldown, not MP. They do not set wanted_a_spell, and a ready one
    // lengthens the list, so it is preferred to drinking a potion.
    for (const std::string& ability : abilities) {
        if (ability == "charm" && opposing.size() <= 1) continue;
        if (ability_ready(ability)) choices.push_back(ability);
    }

    // Clearing wanted_a_spell matters as much as cutting the list: without it a silenced monster
    // would go on to drink a potion.
    if ((spells.empty() && abilities.empty()) || stopped == 1 || opposing.empty()) {
        choices = {"attack"};
        wanted_a_spell = false;
    }

    // A list of one here means that no wanted spell could be paid for and no ability was ready,
    // for example 3 MP and a single spell costing 5.
    if (wanted_a_spell && choices.size() == 1 && ally_mp && contains(bag.items, "a green potion")) {
        drink_potion("a green potion");
        return;
    }

    double lowest_ratio = 2;
    for (const fighter& f : hurt_allies) lowest_ratio = std::min(lowest_ratio, hp_ratio(f));
    std::vector<double> weights;
    // Keeps `weights` in step with `choices`; an action missing from the table weighs 1. With
    // attack and heal both at 1, an ally at a quarter of full HP raises heal's chance from 1/2 to
    // 2/3.
    for (const std::string& choice : choices) {
        auto it = monster_action_weights().find(choice);
        double w = it != monster_action_weights().end() ? it->get<double>() : 1;
        if (contains(kHealingGroup, choice) && !hurt_allies.empty() && lowest_ratio <= 0.25) w *= 2;
        weights.push_back(w);
    }
    const std::string choice = weighted_choice(choices, weights);

    if (choice == "attack") return do_attack();
    if (is_tree_spell(choice)) return cast_elemental_spell(choice);
    if (contains(kPrayers, choice)) return do_prayer(own, choice);
    if (choice == "summon_undead" || choice == "mass_summon_undead") return do_necro_summon(choice);
    if (choice == "shadow_bolt" || choice == "soul_drain") return do_drain_spell(choice, opposing);
    if (contains(abilities, choice)) return do_ability(choice, opposing, own);
    if (choice == "heal" || choice == "healmore") {
        // The comparison is strict, so the earlier ally wins a tie.
        fighter neediest = hurt_allies.front();
        for (const fighter& f : hurt_allies)
            if (hp_ratio(f) < hp_ratio(neediest)) neediest = f;
        return do_spell(self(), neediest, choice);
    }
    if (choice == "detox") {
        for (const fighter& f : own)
            if (f.poison() != 0) return do_spell(self(), f, "detox", "silent");
        return do_attack();
    }
    if (choice == "banish") return do_banish(opposing);

    // Status spells aim at opponents still free of the state, as the offer above promised; the
    // damage spells may hit anyone on the other side.
    std::vector<fighter> targets;
    if (contains(kStatusSpells, choice)) {
        for (const fighter& f : opposing)
            if (status_of(f, choice) == 0) targets.push_back(f);
        if (targets.empty()) targets = opposing;
    } else {
        targets = opposing;
    }
    if (targets.empty()) return do_attack();
    do_spell(self(), rng::choice(targets), choice);
}

// Picks a target, lets a guard step in, announces the blow, rolls to hit and deals the damage.
// With no opponents the turn passes silently.
void monster::do_attack() {
    std::vector<fighter> opposing = opposing_side();
    if (opposing.empty()) return;
    fighter target = rng::choice(opposing);

    for (const fighter& f : opposing) {
        monster* m = f.as_monster();
        // A guard asleep keeps its watch for when it wakes, but steps in for no one.
        if (!m || !(m->guarding == target) || m->sleeping != 0) continue;
        // Clearing the ward makes the protection last for one blow. The loop stops at the first
        // guard, so no one steps in for the guard in turn.
        m->guarding = fighter_ref();
        talk(m->name + " steps in to protect " + target.name() + "!");
        target = f;
        break;
    }
    aim_at(target);

    // Without a roster entry `cls` is empty and equals no class name, so the class branches below
    // may use `entry` without testing it.
    ally_entry* entry = side == "ally" ? roster_entry_of(*this) : nullptr;
    std::optional<std::string> cls = entry ? entry->class_name() : std::nullopt;
    if (cls == "fighter" && percent() < 20) ally_speak(*entry, rng::choice(kBattleCries));
    if (cls == "thief" && percent() < 20) {
        const std::string& t = target.name();
        std::vector<std::string> taunts = {t + ", you're finished!", "Too slow, " + t + "!",
                                           "Say goodnight, " + t + "!"};
        ally_speak(*entry, rng::choice(taunts));
    }

    sounds::sound_play(sounds::physical, 1, 1);
    std::vector<std::string> lines;
    auto text = dict.find("attack text");
    if (text != dict.end() && text->is_array())
        for (const Json& line : *text)
            if (line.is_string()) lines.push_back(line.get<std::string>());
    // Stands in when the monster has no usable "attack text". A monster named Goblin striking Mira
    // gives "Goblin attacks Mira!".
    if (lines.empty()) lines.push_back("%n attacks %player!");
    std::string line = py::replace(rng::choice(lines), "%n", name);
    talk(py::replace(line, "%player", target.display_name()));
    window::do_wait(250);

    std::string roll = hit_or_miss(attack_speed, combat_agility(target), side != "enemy");
    miss_crit_or_fail(self(), target, roll);
    if (roll != "hit" && roll != "critical") return;

    int dam = calc_damage_between(self(), target);
    bool backstab = false;
    // The weapon is matched by a lower-case fragment of its name; an unarmed thief gets an empty
    // name and cannot backstab.
    if (cls == "thief") {
        std::string weapon = entry->weapon.value_or("");
        bool blade = weapon.find("dagger") != std::string::npos ||
                     weapon.find("blade") != std::string::npos || weapon.find("knife") != std::string::npos;
        backstab = blade && percent() < 25;
    }
    // The two doublings stack: a critical backstab turns 7 into 28.
    if (backstab) dam *= 2;
    if (roll == "critical") dam *= 2;
    if (backstab) talk(name + " finds an opening and backstabs " + target.name() + " for heavy damage!");
    target.take_damage(dam, std::nullopt, self());
}

// The monster is both user and target. Without the item it attacks, so the turn is still used.
void monster::drink_potion(const std::string& item_name) {
    if (contains(bag.items, item_name))
        do_item(item_name, self(), self());
    else
        do_attack();
}

}  // namespace gravindor
