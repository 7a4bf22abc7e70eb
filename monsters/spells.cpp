/*
 * Carries out the spells a monster casts on its turn: prayers, summonings, draining bolts,
 * banishment and the spells of the mage and archer tables. A cast looks up its spell, pays the MP
 * and then works through fighter handles for HP, or through player.allies and player.enemies for
 * who is in the battle. The drain, banish and elemental spells turn into do_attack when there is
 * no fit opponent, and that check comes before the payment, so the fallback costs no MP. Results
 * are told to the player through talk.
 */
#include <algorithm>
#include <cstdlib>

#include "audio/sounds.h"
#include "combat/combatant.h"
#include "combat/screen.h"
#include "core/game_state.h"
#include "monsters/fighter_detail.h"
#include "party/party.h"
#include "base/pyrules.h"
#include "base/rng.h"
#include "core/speaking.h"
#include "tables/tables.h"

namespace gravindor {

using namespace fighter_detail;

namespace {

// Rolled in summon_creature when the caller allows a backfire; do_necro_summon passes false, so
// its undead do not turn on the party.
constexpr double SUMMON_BACKFIRE_CHANCE = 0.3;
constexpr double SHADOW_BOLT_DRAIN_FRACTION = 0.4;
// Used by do_drain_spell for any spell name other than "shadow_bolt".
constexpr double SOUL_DRAIN_DRAIN_FRACTION = 0.5;
constexpr double BANISH_CHANCE = 0.4;

const std::vector<std::string> kPrayerLines = {"The divine watches over us!", "Grant us your strength!",
                                               "Blessings upon this party!"};
const std::vector<std::string> kBanishLines = {"Begone!", "Return from whence you came!",
                                               "Trouble us no longer!"};

// A null record costs 0, and a fractional cost is cut toward zero, so 2.9 is paid as 2.
int spell_cost_of(const Record& spell) {
    return spell ? static_cast<int>(number_or(*spell, "cost", 0)) : 0;
}

// Works on its own copy, for display: "shadow_bolt" is shown as "shadow bolt" while the caller's
// name keeps the underscore that the resistance lookups compare against.
std::string spaced(std::string name) {
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

void play_spell_sound() {
    sounds::sound_play(sounds::spell_sound, 1, 1);
}

}  // namespace

// Heals each fighter in `own` by the spell's amount, held to the maximum in hp[1]: 18 of 20 with
// an amount of 5 gives min(20, 23) = 20. The handles are const, but hp() yields a reference, so
// the write reaches the fighter.
void monster::do_prayer(const std::vector<fighter>& own, const std::string& spell_name) {
    Record spell = spell_record(spell_name);
    int amount = spell_amount(spell);
    pay_mp(*this, spell_cost_of(spell));
    ally_entry_ptr entry = player.roster.find_ptr(name);
    play_spell_sound();
    if (entry) ally_speak(*entry, rng::choice(kPrayerLines));
    for (const fighter& f : own) {
        auto& hp = f.hp();
        hp[0] = std::min(hp[1], hp[0] + amount);
    }
    talk(name + " prays, and the whole party feels a little better.");
}

// Adds one creature from the pool to the battle and returns the same shared pointer that went into
// the list, or null when the pool yields nothing. The caster's roster level guides the pick, with
// level 1 for a caster who is not in the roster.
monster_ptr monster::summon_creature(const std::vector<Record>& pool, bool allow_backfire) {
    ally_entry* entry = player.roster.find(name);
    int level = entry ? entry->level_or_1() : 1;
    Record picked = tables::pick_summon_monster(pool, level);
    if (!picked) {
        talk(name + "'s summoning fizzles -- nothing answers the call.");
        return nullptr;
    }
    // The draw is skipped when no backfire is allowed, so such a summon uses no random number
    // here. A draw of 0.29 backfires, 0.3 does not.
    bool backfire = allow_backfire && rng::random() < SUMMON_BACKFIRE_CHANCE;
    auto creature = std::make_shared<monster>(Json(*picked), backfire ? "enemy" : "ally", false);
    if (backfire) {
        player.enemies.push_back(creature);
        talk("Something goes wrong -- " + creature->name + " turns against the party!");
    } else {
        player.allies.push_back(creature);
        talk(name + " calls forth " + creature->name + " to fight alongside the party!");
    }
    return creature;
}

// MP is paid once for the whole cast, however many creatures answer. Each summon picks for itself,
// so one may fizzle while the next succeeds.
void monster::do_necro_summon(const std::string& spell_name) {
    Record spell = spell_record(spell_name);
    pay_mp(*this, spell_cost_of(spell));
    int count = spell_amount(spell);
    for (int i = 0; i < count; ++i) summon_creature(tables::undead_monster_pool, false);
}

void monster::do_drain_spell(const std::string& spell_name, const std::vector<fighter>& opposing) {
    if (opposing.empty()) return do_attack();
    Record spell = spell_record(spell_name);
    pay_mp(*this, spell_cost_of(spell));
    fighter target = rng::choice(opposing);
    aim_at(target);
    // abs lets the spell's amount be stored with either sign.
    int damage = std::abs(spell_amount(spell));
    // Resistance is tested first, so a target with both entries takes half. The halving is in
    // whole numbers: 15 becomes 7.
    if (contains(target.resistances(), spell_name))
        damage /= 2;
    else if (contains(target.weaknesses(), spell_name))
        damage *= 2;

    if (ally_entry* entry = roster_entry_of(*this))
        ally_speak(*entry, py::capitalize(spaced(spell_name)) + "!");
    play_spell_sound();
    talk(name + " casts " + spaced(spell_name) + " on " + target.name() + "!");
    target.take_damage(damage, std::nullopt, self());

    // The drain is a share of the damage after resistances: 25 damage gives 10 HP back from
    // shadow_bolt, and 12 (12.5 cut) from the other fraction.
    double fraction = spell_name == "shadow_bolt" ? SHADOW_BOLT_DRAIN_FRACTION : SOUL_DRAIN_DRAIN_FRACTION;
    int drained = static_cast<int>(py::trunc_int(damage * fraction));
    // A fighter ally's counter can kill the caster first; the fallen do not drink life back.
    if (drained <= 0 || hp[0] <= 0) return;
    // Held to the caster's maximum: draining 10 at 36 of 40 stops at 40, while the message still
    // names 10.
    hp[0] = std::min(hp[1], hp[0] + drained);
    talk(name + " drains " + std::to_string(drained) + " HP from " + target.name() + "!");
}

void monster::do_banish(const std::vector<fighter>& opposing) {
    // Never at the last opponent. Cast by an enemy, the lines are the same, but only enemies leave
    // the battle: a hero or ally "banished" stays in the fight.
    if (opposing.size() <= 1) return do_attack();
    pay_mp(*this, spell_cost_of(spell_record("banish")));
    fighter target = rng::choice(opposing);
    aim_at(target);
    if (ally_entry* entry = roster_entry_of(*this)) ally_speak(*entry, rng::choice(kBanishLines));
    play_spell_sound();
    talk(name + " prays for " + target.name() + "'s recall!");
    // A target marked no_banish resists without a roll. For the others a draw below 0.4 banishes;
    // the MP is gone either way.
    if (target.no_banish() || rng::random() >= BANISH_CHANCE) {
        talk(target.name() + " resists the pull!");
        return;
    }
    talk(target.name() + " is pulled from the battle, banished without a trace!");
    // Compares pointers, not names, so of two monsters with the same name the right one leaves.
    // The handle is also tested for null, so that a target without one cannot match an entry.
    auto it = std::find(player.enemies.begin(), player.enemies.end(), target.monster_handle());
    if (it != player.enemies.end() && target.monster_handle()) player.enemies.erase(it);
}

void monster::cast_elemental_spell(const std::string& spell_name) {
    // Points into the spell table rather than copying the entry; the mage table is tried first. It
    // stays null for a name in neither table, which leads to a plain attack.
    const Json* tier = nullptr;
    if (auto it = ALL_MAGE_SPELLS.find(spell_name); it != ALL_MAGE_SPELLS.end())
        tier = &*it;
    else if (auto it2 = ALL_ARCHER_SPELLS.find(spell_name); it2 != ALL_ARCHER_SPELLS.end())
        tier = &*it2;
    std::vector<fighter> opponents = opposing_side();
    if (!tier || opponents.empty()) return do_attack();

    // Spell power times the tier's power, cut to a whole number and at least 1: 12 times 1.5 is
    // 18. A caster without spell power counts as 0 and so starts from 1.
    int damage = std::max<int>(
        1, static_cast<int>(py::trunc_int(spell_power.value_or(0) * number_or(*tier, "power", 0))));
    // These tables keep the price under "mp", not under "cost" as spell_cost_of reads it.
    pay_mp(*this, static_cast<int>(number_or(*tier, "mp", 0)));
    play_spell_sound();
    if (side == "ally") {
        if (ally_entry* entry = roster_entry_of(*this)) ally_speak(*entry, spell_name + "!");
    }

    // Each opponent gets a fresh copy of the damage, so one target's resistance does not carry
    // over to the next. `opponents` is a local list, so the loop holds even if a hit changes the
    // battle's own lists.
    if (truthy_key(*tier, "aoe")) {
        talk(name + " casts " + spell_name + "!");
        for (const fighter& f : opponents) {
            int d = damage;
            if (contains(f.resistances(), spell_name))
                d /= 2;
            else if (contains(f.weaknesses(), spell_name))
                d *= 2;
            f.take_damage(d, std::nullopt, self());
        }
        return;
    }

    fighter target = rng::choice(opponents);
    aim_at(target);
    talk(name + " casts " + spell_name + " on " + target.name() + "!");
    if (contains(target.resistances(), spell_name)) {
        damage /= 2;
        talk(target.name() + " resists some of the damage!");
    } else if (contains(target.weaknesses(), spell_name)) {
        damage *= 2;
        talk(target.name() + " is especially vulnerable to this!");
    }
    target.take_damage(damage, std::nullopt, self());
}

}  // namespace gravindor
