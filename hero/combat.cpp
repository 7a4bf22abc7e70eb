// The hero's own side of a fight: the weapon attack, the guard, the one way the hero takes damage,
// the gradual restore of points, the experience still needed and the spells castable now.

#include <algorithm>

#include "audio/sounds.h"
#include "combat/combat.h"
#include "combat/rewards.h"
#include "combat/combatant.h"
#include "hero/hero.h"
#include "hero/hero_detail.h"
#include "world/maps.h"
#include "base/pyrules.h"
#include "base/rng.h"
#include "base/state_record.h"
#include "sensing/sensing.h"
#include "core/speaking.h"
#include "tables/tables.h"
#include "window/window.h"

namespace gravindor {

namespace {


// Reads a table value as a number: true and false count as 1 and 0, and text, null or a list gives
// the fallback.
double number_or(const Json& v, double fallback) {
    if (v.is_number()) return v.get<double>();
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    return fallback;
}

bool contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Removes every copy of the name and does nothing if it is absent, so callers need not check
// first.
void remove_name(std::vector<std::string>& list, const std::string& name) {
    std::erase(list, name);
}

}  // namespace

void hero::do_attack() {
    fighter target = pick_player_target();
    // Without a target the attack ends here, before a sound, a line or a roll.
    if (!target) return;

    // A weapon missing from the catalogue swings like bare hands.
    Record row = find_dict(weapon, tables::weapon_list);
    // If this row is absent too, the attack still goes ahead with the plain line and no weapon
    // sound.
    if (!row) row = find_dict("nothing", tables::weapon_list);
    std::string line = title() + " attacks " + target.name() + ".";
    Json use_sound = nullptr;
    if (row) {
        if (auto s = row->find("use_sound"); s != row->end()) use_sound = *s;
        auto messages = row->find("use_messages");
        if (messages != row->end() && messages->is_array() && !messages->empty()) {
            const Json& picked = (*messages)[rng::below(messages->size())];
            if (picked.is_string()) {
                line = picked.get<std::string>();
                // Here %n stands for the weapon, whereas in the bag's money messages it stands for
                // a person.
                line = py::replace(line, "%n", weapon);
                line = py::replace(line, "%monster", target.name());
            }
        }
    }
    sounds::sound_play(sounds::physical, 1, 1);
    talk(line);
    if (use_sound.is_string()) sounds::sound_play(use_sound.get<std::string>(), 1, 1);
    window::do_wait(750);

    const fighter me(*this);
    // For "agi" attack_defense returns the hero's bare agility, so worn gear does not alter this
    // roll.
    const std::string result = hit_or_miss(attack_defense("agi"), combat_agility(target));
    // Called for every outcome, not just misses; the next line then stops all but a hit or a
    // critical.
    miss_crit_or_fail(me, target, result);
    if (result != "hit" && result != "critical") return;

    int damage = calc_damage_between(me, target);
    // Doubling comes before the arcane bonus, so that bonus is a share of the doubled damage.
    if (result == "critical") damage *= 2;

    const double arcane = number_or(gear_effect("arcane_strike"), 0);
    // The roll runs from 0 to 99, so a strength of 25 succeeds on 0 to 24 and 100 succeeds every
    // time. A blow of zero damage gets no bonus.
    if (arcane != 0 && damage > 0 && static_cast<double>(rng::below(100)) < arcane) {
        const double bonus = number_or(gear_effect("arcane_bonus", 50), 50);
        // The bonus is a percentage, cut to a whole number but at least 1. At 50, damage 12
        // becomes 18, and damage 1 gains 1 although half of it truncates to 0.
        damage += std::max<int>(1, static_cast<int>(py::trunc_int(damage * bonus / 100)));
        if (tables::bolt_dict) {
            auto sfx = tables::bolt_dict->find("sfx");
            if (sfx != tables::bolt_dict->end() && sfx->is_string())
                sounds::sound_play(sfx->get<std::string>(), 1, 1);
        }
        talk("Arcane power surges through the blade!");
    }
    target.take_damage(damage, std::nullopt, me);
}

void hero::do_defend() {
    // The guard stays up until take_damage spends it on a blow that is not poison.
    defending = true;
    talk(title() + " braces for the next attack.");
}

void hero::take_damage(int damage, const std::optional<std::string>& type) {
    // The empty fighter means nobody is named, so no line about an attack is spoken.
    take_damage(damage, type, fighter());
}

void hero::take_damage(int damage, const std::optional<std::string>& type, const fighter& attacker) {
    // The sign is dropped: -5 costs five points just as 5 does, so this method cannot be used to
    // heal.
    if (damage < 0) damage = -damage;
    const bool poison = type == "poison";
    // A guard halves one blow, rounding down, so 7 becomes 3 and 1 becomes 0. Poison passes at
    // full strength and leaves the guard standing for the next blow.
    if (defending && !poison) {
        damage /= 2;
        defending = false;
        talk(title() + "'s guard softens the blow.");
    }
    // Nothing is clamped here, so the points can be below zero while the sounds and the line play.
    // item_check runs last, after the damage has been announced.
    hp[0] -= damage;
    sounds::sound_play(sounds::attack_hit, 0.5, 0.5);
    window::do_wait(200);
    // An empty list must be skipped, as there would be no index to draw.
    if (!sounds::player_hurt.empty())
        sounds::sound_play(sounds::player_hurt[rng::below(sounds::player_hurt.size())], 1, 1);
    if (attacker && !poison)
        talk(attacker.name() + "'s attack caused " + std::to_string(damage) + " damage to " + name + "!");
    item_check();
}

void hero::gain_hp_mp(const std::string& type, double amt) {
    long long left = py::trunc_int(amt);
    item_check();
    std::array<int, 2>* points = type == "hp" ? &hp : type == "mp" ? &mp : nullptr;
    if (!points) return;
    const mixer::Sound& cue = type == "hp" ? sounds::gain_hp : sounds::gain_mp;
    // An amount below zero keeps restoring until the points are full, as the loop tests inequality.
    while (left != 0) {
        // Reaching the maximum ends the loop and drops the remainder: at 18 of 20, an amount of 5
        // takes two steps.
        if ((*points)[0] == (*points)[1]) {
            left = 0;
            continue;
        }
        window::do_wait(150);
        (*points)[0] += 1;
        left -= 1;
        sounds::sound_play(cue, 1, 1);
        item_check();
    }
}

// The chart row at level - 1 holds the total that the current level is working towards. At level 1
// with 30 experience and a first row of 100, the answer is 70. There is no answer at the top level
// or for a level outside the chart.
std::optional<int> hero::xp_needed() const {
    if (level >= kTopLevel) return std::nullopt;
    if (level < 1 || static_cast<std::size_t>(level) > tables::xp_chart.size()) return std::nullopt;
    return tables::xp_chart[static_cast<std::size_t>(level - 1)].xp - xp;
}

// Starts from a copy of the known spells and strikes out what cannot be cast now, so the hero's
// own list is untouched and its order is kept.
std::vector<std::string> hero::workout_spells() const {
    if (spells.empty() || mp[0] == 0 || mp[1] == 0 || stopped != 0) return {};
    std::vector<std::string> out = spells;
    if (!in_combat()) {
        // A spell listed for both uses survives in either setting, and one in neither list is not
        // struck out here.
        for (const std::string& s : combat_spells)
            if (!contains(explore_spells, s)) remove_name(out, s);
    } else {
        for (const std::string& s : explore_spells)
            if (!contains(combat_spells, s)) remove_name(out, s);
        std::vector<fighter> living = living_enemies();
        struct StatusSpell {
            const char* spell;
            // A pointer to the fighter method that returns the status, which lets one loop test
            // all four spells.
            int& (fighter::*status)() const;
        };
        const StatusSpell status_spells[] = {{"poison", &fighter::poison},
                                             {"stopspell", &fighter::stopped},
                                             {"curse", &fighter::cursed},
                                             {"sleep", &fighter::sleeping}};
        for (const StatusSpell& s : status_spells) {
            // With no living enemies all_of would be true and strike out all four spells, hence
            // the test for an empty list.
            if (!contains(out, s.spell) || living.empty()) continue;
            bool all = std::all_of(living.begin(), living.end(),
                                   [&](const fighter& f) { return (f.*s.status)() != 0; });
            // A status spell goes only when every living enemy already has that status; one
            // unaffected enemy keeps it available.
            if (all) remove_name(out, s.spell);
        }
    }
    if (hp[0] == hp[1]) {
        remove_name(out, "heal");
        remove_name(out, "healmore");
    }
    if (repelling != 0) remove_name(out, "repel");
    // Having no location rules out both "return" and "outside". The first needs the overworld flag
    // at 1, the second a dungeon flag other than 0 or a town flag at 1.
    if (!location || location->flag("overworld") != 1) remove_name(out, "return");
    if (!location || (location->flag("dungeon") == 0 && location->flag("town") != 1))
        remove_name(out, "outside");
    for (const Record& row : tables::spell_list) {
        if (!row || !row->is_object()) continue;
        auto n = row->find("name");
        auto cost = row->find("cost");
        if (n == row->end() || !n->is_string() || cost == row->end()) continue;
        // Weighed against the current points, so a cost equal to them can still be paid. A cost
        // that is not a number counts as 0.
        if (contains(out, *n) && number_or(*cost, 0) > mp[0]) remove_name(out, *n);
    }
    return out;
}

// Both lists stay empty until sort_spell_lists runs, and until then workout_spells strikes out
// nothing by setting.
std::vector<std::string> explore_spells;
std::vector<std::string> combat_spells;
// Sorted from the spell table as start-up reads it.
const state_record::Register spell_lists_state = GRAVINDOR_STATE(
    "gravindor::", Lasts::process, Stage::data,
    [] {
        explore_spells.clear();
        combat_spells.clear();
    },
    explore_spells, combat_spells);

namespace {

// Text matches if the word occurs anywhere in it, so "combat explore" satisfies both words. In a
// list, one element must equal the word exactly.
bool spell_type_holds(const Json& type, const std::string& word) {
    if (type.is_string()) return type.get<std::string>().find(word) != std::string::npos;
    if (type.is_array()) return std::find(type.begin(), type.end(), Json(word)) != type.end();
    return false;
}

}  // namespace

void sort_spell_lists(const std::vector<Record>& spell_list) {
    // Cleared first so that reading the table again does not enter each spell twice.
    explore_spells.clear();
    combat_spells.clear();
    for (const Record& spell : spell_list) {
        const Json& type = spell->contains("type") ? spell->at("type") : Json();
        // Each row must be present and have a name, as at() throws when the key is missing. A row
        // without a type is allowed and lands in neither list.
        const Json& name = spell->at("name");
        if (spell_type_holds(type, "combat")) combat_spells.push_back(name.get<std::string>());
        if (spell_type_holds(type, "explore")) explore_spells.push_back(name.get<std::string>());
    }
}

}  // namespace gravindor
