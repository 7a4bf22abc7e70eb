/*
 * Casts spells for the hero, for monsters on either side and for bag items. spell_menu chooses a
 * spell and a target, then do_spell looks up the record, charges the magic, announces the cast,
 * lets the hero's gear turn it back and acts on the kind and amount in the record's effects. Heals
 * and kinds without a branch of their own are passed to do_reward. The "silent" mode used by
 * do_item changes several of these steps, so any new step has to decide whether it applies to
 * items too.
 */
#include "combat/spells.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "audio/sounds.h"
#include "combat/combat.h"
#include "combat/rewards.h"
#include "combat/rules.h"
#include "base/errlog.h"
#include "core/game_state.h"
#include "world/maps.h"
#include "menus/menus.h"
#include "party/party.h"
#include "base/pyrules.h"
#include "base/rng.h"
#include "core/speaking.h"
#include "world/world_objects.h"
#include "tables/tables.h"
#include "window/window.h"

namespace gravindor {

namespace {

constexpr std::array<std::string_view, 6> kCastOnCaster = {"repel",     "outside",  "return",
                                                           "anticurse", "magiheal", "magimore"};

template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool listed(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

struct Effect {
    std::string kind;
    int amount = 0;
};

// Reads ["hp", -12] as kind "hp" and amount -12. A missing or malformed list leaves the kind empty
// and the amount 0, which ends in do_reward doing nothing.
Effect effect_of(const Json& spell) {
    Effect out;
    auto it = spell.find("effects");
    if (it == spell.end() || !it->is_array() || it->empty()) return out;
    if ((*it)[0].is_string()) out.kind = (*it)[0].get<std::string>();
    if (it->size() > 1 && (*it)[1].is_number()) out.amount = static_cast<int>((*it)[1].get<double>());
    return out;
}

void play_sfx_of(const Json& spell) {
    std::string sfx = record_text(spell, "sfx");
    if (!sfx.empty()) sounds::sound_play(sfx, 1, 1);
}

void play_sfx_of_spell(const std::string& name) {
    if (Record other = find_dict(name, tables::spell_list)) play_sfx_of(*other);
}

// The fighter resists or is weak to the spell; the hero never is either.
std::pair<bool, bool> resist_or_weak(const fighter& target, const std::string& spell) {
    if (target.is_hero()) return {false, false};
    // Both can be true for one spell; do_spell tests the resistance first, so it wins over the
    // weakness.
    return {listed(target.resistances(), spell), listed(target.weaknesses(), spell)};
}

bool map_flag_is_1(std::string_view key) {
    return player.location && player.location->flag(key) == 1;
}

// The chance in 100 the hero's worn gear gives of `key`: a number as it is, a flag as 1 or 0.
double gear_chance(const std::string& key) {
    const Json v = player.gear_effect(key, 0);
    if (v.is_number()) return v.get<double>();
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    return 0;
}

// An enemy fighter's hostile spell at the hero may be turned back by the hero's gear.
bool turned_back(const fighter& caster, const fighter& target, const Json& effect_pair,
                 const std::string& spell_name) {
    // Null when the hero is the caster, which is why `c` is tested before its side is read.
    monster* c = caster.as_monster();
    if (!target.is_hero() || !c || c->side != "enemy" || !spell_is_hostile(effect_pair)) return false;
    double chance = gear_chance("reflect_magic");
    auto lord = c->dict.find("dark_lord");
    // Against such a caster the larger of the two chances counts; they are not added together.
    if (lord != c->dict.end() && py::truthy(*lord))
        chance = std::max(chance, gear_chance("reflect_dark_lord"));
    // A chance of 25 succeeds on 0 to 24, and 100 succeeds on every draw. With a chance of 0 no
    // number is drawn.
    if (chance == 0 || static_cast<double>(rng::randint(0, 99)) >= chance) return false;
    sounds::sound_play(sounds::puzzle_correct, 1, 1);
    talk(player.title() + "'s shield flashes, and the " + spell_name + " is turned back on " + caster.name() +
         "!");
    return true;
}

// The player's map and coordinates must be set before this call, because control goes to
// return_to_main once the sound has been started.
void go_home_by(const std::string& spell_name) {
    play_sfx_of_spell(spell_name);
    return_to_main();
}

}  // namespace

void spell_menu() {
    std::vector<std::string> castable = player.workout_spells();
    // The test for known spells keeps this message from a hero who has none; that hero gets the
    // "don't know" line further down, whatever magic is left.
    if (!player.spells.empty() && player.mp[0] < 1) return error("You have no magical power to cast spells.");
    if (in_combat() && player.stopped != 0) return error("Your spells are blocked.");
    if (player.spells.empty()) return error("You don't know of any spells.");
    if (castable.empty()) return error("There are no spells you can cast at this time.");

    std::optional<int> choice = scroll_menu(castable, true, "Select a spell.");
    // Choices count from 1, so 0, no choice and anything beyond the list all leave the menu
    // without a cast.
    if (!choice || *choice < 1 || *choice > static_cast<int>(castable.size())) return;
    const std::string& spell = castable[*choice - 1];

    // The hero stays the target for the self-target spells and, outside battle, for all but the
    // healing ones.
    fighter target(player);
    if (among(HEAL_SPELLS, spell)) {
        // Healing asks for an ally in and out of battle. Backing out here or below costs nothing,
        // because the magic is charged in do_spell.
        target = pick_ally_target();
        if (!target) return;
    } else if (in_combat() && !among(SELF_TARGET_SPELLS, spell)) {
        target = pick_player_target();
        if (!target) return;
    }
    do_spell(fighter(player), target, spell);
}

int spell_cost(const std::string& name) {
    // The first tree that knows the name settles the cost, even at 0 when its "mp" is not a
    // number; the spell table is consulted for names in neither tree.
    for (const Json* tree : {&ALL_MAGE_SPELLS, &ALL_ARCHER_SPELLS}) {
        if (!tree->is_object()) continue;
        auto it = tree->find(name);
        if (it == tree->end()) continue;
        auto mp = it->find("mp");
        return mp != it->end() && mp->is_number() ? static_cast<int>(mp->get<double>()) : 0;
    }
    if (Record spell = find_dict(name, tables::spell_list)) {
        auto cost = spell->find("cost");
        return cost != spell->end() && cost->is_number() ? static_cast<int>(cost->get<double>()) : 0;
    }
    return 0;
}

// The sign or size of the amount separates harm from help: "hp" -12 is hostile and 12 is not,
// "curse" 1 is and 0 is not. Sleep and blocking are hostile whatever the amount.
bool spell_is_hostile(const Json& effect) {
    if (!effect.is_array() || effect.empty() || !effect[0].is_string()) return false;
    const std::string kind = effect[0].get<std::string>();
    double amount = effect.size() > 1 && effect[1].is_number() ? effect[1].get<double>() : 0;
    if (kind == "hp") return amount < 0;
    if (kind == "sleeping" || kind == "stopped") return true;
    if (kind == "poisoned" || kind == "curse") return amount != 0;
    return false;
}

void do_spell(const fighter& caster_in, const fighter& target_in, const std::string& spell,
              const std::optional<std::string>& mode) {
    // Local copies, because the target may be redirected just below and the two may change places
    // later.
    fighter caster = caster_in;
    fighter target = target_in;
    // "detox" turns to the caster for the hero alone; a monster casting it keeps the target it was
    // given.
    if (among(kCastOnCaster, spell) || (spell == "detox" && caster.is_hero())) target = caster;

    Record record = find_dict(spell, tables::spell_list);
    if (!record) {
        errlog::log("combat", "no spell named '" + spell + "' in the spell table");
        return;
    }
    // Refers into the record, so `record` has to stay alive for the whole call.
    const Json& s = *record;
    const std::string name = record_text(s, "name");
    const Json effect_pair = s.contains("effects") ? s["effects"] : Json::array();
    Effect effect = effect_of(s);
    const bool silent = mode && *mode == "silent";

    if (!silent) {
        // Charged before the outcome is known, so a resisted or useless spell costs the same.
        // There is no check that the caster can afford it: 3 points against a cost of 5 end at 0.
        // A caster without a magic pair pays nothing.
        if (std::array<int, 2>* mp = caster.mp()) {
            auto cost = s.find("cost");
            int charge = cost != s.end() && cost->is_number() ? static_cast<int>(cost->get<double>()) : 0;
            (*mp)[0] = std::max(0, (*mp)[0] - charge);
        }
    }
    auto [resists, weak] = resist_or_weak(target, spell);

    if (!silent && spell != "firebreath") {
        monster* c = caster.as_monster();
        if (c && c->side == "ally") {
            // An ally missing from the roster skips its own call, but the casting line below is
            // still said.
            if (ally_entry* entry = player.roster.find(c->name))
                ally_speak(*entry, py::capitalize(name) + "!");
        }
        // A heal names whom it mends, as the heals after a fight do.
        if (effect.kind == "hp" && effect.amount >= 0 && target)
            talk(caster.name() + " casts " + name + " on " + target.display_name() + ".");
        else
            talk(caster.name() + " casts " + name + ".");
        sounds::sound_play(sounds::spell_sound, 1, 1);
    }
    if (spell == "firebreath") talk(caster.name() + " breathes fire!");
    window::do_wait(1000);
    // These two kinds play their sound in go_home_by, once the map has been found to allow the
    // journey.
    if (effect.kind != "castle" && effect.kind != "outside") {
        play_sfx_of(s);
        window::do_wait(1000);
    }

    // After the swap the spell strikes its caster, so resistance and weakness must be read again
    // for the new target. Items are silent and cannot be turned back.
    if (!silent && turned_back(caster, target, effect_pair, name)) {
        std::swap(caster, target);
        std::tie(resists, weak) = resist_or_weak(target, spell);
    }

    const std::string& kind = effect.kind;
    // Resistance stops a condition outright, while damage is merely halved further down.
    if (resists && (kind == "curse" || kind == "poisoned" || kind == "sleeping" || kind == "stopped")) {
        talk(target.name() + " shrugs off the " + name + "!");
        return;
    }

    // Lifting the curse has to remove the cursed trinket as well, since is_cursed would curse the
    // hero again as long as it is worn.
    if (kind == "curse" && effect.amount == 0 && target.is_hero()) {
        for (const Record& cursed : tables::cursed_list) {
            if (!cursed || record_text(*cursed, "name") != player.trinket) continue;
            // Taken off before the line: speaking the hero's title while it is still worn would
            // curse the hero at that very moment.
            player.trinket = "nothing";
            talk(record_text(*cursed, "name") + " is destroyed as the curse upon it is lifted!");
        }
    }

    if (kind == "curse") {
        int& cursed = target.cursed();
        // The mode, not the amount, chooses between lifting and laying here, and the poison branch
        // works the same way. The silent paths return before the lines that would lay the
        // condition.
        if (silent) {
            if (cursed == 0) return talk("Nothing happened.");
            cursed = 0;
            return talk(target.name() + "'s curse has been lifted!");
        }
        if (cursed != 0) return talk(target.name() + " is already cursed!");
        talk(caster.name() + " has cursed " + target.name() + "!");
        cursed = 1;
    } else if (kind == "poisoned") {
        int& poison = target.poison();
        if (silent) {
            if (poison == 0) return talk("Nothing happened.");
            poison = 0;
            return talk(target.name() + " is no longer suffering from poison.");
        }
        if (poison != 0) return talk(target.name() + " is already poisoned.");
        talk(target.name() + " has been poisoned!");
        poison = 1;
    } else if (kind == "sleeping") {
        // A sleeper is left alone, so a second cast neither lengthens nor shortens the sleep. A
        // fresh one lasts a count of 1 to 5.
        if (target.sleeping() != 0) return talk(target.name() + " is already asleep.");
        talk(target.name() + " fell asleep.");
        target.sleeping() = static_cast<int>(do_roll(1, 5));
    } else if (kind == "hp") {
        int amount = effect.amount;
        // An amount of 0 counts as a heal and goes the same way, with no damage dealt.
        if (amount >= 0) return do_reward(target, "hp", amount);
        // With an amount of -7, resistance leaves -3 and weakness makes it -14.
        if (resists) {
            amount /= 2;  // toward zero, as the original's int() did
            talk(target.name() + " resists some of the damage!");
        } else if (weak) {
            amount *= 2;
            talk(target.name() + " is especially vulnerable to this!");
        }
        target.take_damage(amount, std::nullopt, caster);
    } else if (kind == "repelling") {
        // Works on the hero whoever the target is, and a running effect is not topped up to 50
        // again.
        if (player.repelling != 0) return talk("It had no effect.");
        player.repelling = 50;
    } else if (kind == "stopped") {
        if (target.stopped() != 0) return talk("It had no effect.");
        target.stopped() = 1;
        talk(target.name() + "'s spells are blocked.");
    } else if (kind == "castle") {
        // The journey starts from an overworld map and nowhere else. Map and coordinates are
        // changed after this check, so a refusal leaves the hero in place.
        if (!map_flag_is_1("overworld")) return talk("Nothing happened!");
        player.map = 2;
        player.coords = {5, 4};
        go_home_by("return");
    } else if (kind == "outside") {
        // Goes back to the place stored in last_exit, from a dungeon or a town.
        if (!map_flag_is_1("dungeon") && !map_flag_is_1("town")) return talk("Nothing happened!");
        player.coords = player.last_exit.coords;
        player.map = player.last_exit.map;
        go_home_by("outside");
    } else {
        // The kind is used as the name of a reward, so "mp" restores magic, and a name do_reward
        // does not know has no effect.
        do_reward(target, kind, effect.amount);
    }
}

void do_poison(const fighter& target) {
    int damage = static_cast<int>(do_roll(1, 3));
    // Said before the damage is applied, so it comes ahead of anything take_damage may say about a
    // fall. The damage is 1 to 3.
    talk(target.name() + " took " + std::to_string(damage) + " damage from poison.");
    // An empty fighter is passed as the source, since nobody strikes this blow.
    target.take_damage(damage, std::string("poison"), fighter());
}

}  // namespace gravindor
