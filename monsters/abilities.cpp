/*
 * Carries out one named special ability for a monster or a party member in battle. do_ability
 * books the cooldown first, then runs the branch for that name: status moves write a counter on
 * the target, strikes roll to hit and pass their damage to take_damage, and the rest guard, steal,
 * summon, charm or heal. Targets are fighter handles, so what is written through them lands on the
 * hero or monster behind them. A name without a branch, or a targeted ability with no opponent,
 * becomes a plain attack.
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

// The cast comes before the division, so 5 of 20 hit points gives 0.25 and not the 0 of
// whole-number division. A maximum of 0 counts as full health, which also keeps the division from
// running on zero.
double fighter_detail::hp_ratio(const fighter& f) {
    const auto& hp = f.hp();
    return hp[1] != 0 ? static_cast<double>(hp[0]) / hp[1] : 1.0;
}

namespace {

// The durations are written over the target's counter, not added to it: renewing an intimidation
// that stands at 1 sets it back to 3.
constexpr int INTIMIDATE_DURATION = 3;
constexpr int RALLY_DURATION = 3;
constexpr int FEINT_DURATION = 3;
constexpr int VANISH_DURATION = 3;
constexpr int CRIPPLE_DURATION = 3;
// The damage multipliers apply to the finished result of calc_damage_between, with the target's
// defense already counted in.
constexpr double FINISHING_BLOW_MULTIPLIER = 2.5;
constexpr double ASSASSINATE_MULTIPLIER = 3.0;
// Multiplies the agility handed to the hit roll, not the chance itself: an attack speed of 10
// rolls as 13.
constexpr double AIMED_SHOT_ACCURACY_BONUS = 1.3;
constexpr double AIMED_SHOT_DAMAGE_MULTIPLIER = 1.4;
constexpr double VOLLEY_MULTIPLIER = 0.6;
// The factor the target's defense is multiplied by, so a smaller value pierces more.
constexpr double PIERCING_SHOT_DEFENSE_PIERCE = 0.5;
// Chance and fraction are separate: the first decides whether the theft works, the second how much
// of the target's gold goes. From 30 gold a plain steal takes 15, an improved one 22.
constexpr double STEAL_CHANCE = 0.5;
constexpr double STEAL_FRACTION = 0.5;
constexpr double IMPROVED_STEAL_CHANCE = 0.75;
constexpr double IMPROVED_STEAL_FRACTION = 0.75;
// The chance runs from 0.3 against a target at full health towards 0.7 as its hit points near 0.
constexpr double CHARM_BASE_CHANCE = 0.3;
constexpr double CHARM_HP_BONUS = 0.4;
constexpr int FREE_SAMPLE_HEAL_AMOUNT = 10;

using Lines = std::vector<std::string>;
const Lines kIntimidate = {"Back off!", "You don't want this fight!", "Stand down!"};
const Lines kGroupIntimidate = {"All of you, back down!", "None of you want this!"};
const Lines kGuard = {"I've got you!", "Stay behind me!", "I'll take the hit!"};
const Lines kRally = {"For the party!", "Let's push forward!", "Stand and fight, together!"};
const Lines kFeint = {"Over here!", "Too slow to follow me!", "You'll never see it coming!"};
const Lines kVanish = {"You can't catch what you can't see.", "Try and find me.", "I'm already gone."};
const Lines kCripple = {"Right in the joint!", "That'll slow you down.", "Found a gap in your guard!"};
const Lines kVolley = {"Take cover!", "Arrows away!", "Everyone, duck!"};
const Lines kStealWon = {"Got it!", "Too easy.", "Didn't even notice."};
const Lines kStealLost = {"No luck this time.", "Missed it.", "Slippery one..."};
const Lines kCharm = {"Peace, friend.", "Come, fight with us instead.", "There's no need for this."};
const Lines kBulkOrder = {
    "I'll need exactly 47 lemons, a very particular number of sugar packets, and don't get me started on cup "
    "sizes...",
    "Let me walk you through our bulk pricing tiers.",
    "Have you heard about our loyalty punch-card program? It's very detailed."};
const Lines kFreeSample = {"Here, on the house!", "First one's always free!", "Refreshments for the team!"};


// The least healthy by current / maximum, the first in list order on a tie.
fighter neediest(const std::vector<fighter>& list) {
    // The list must not be empty, since front() has nothing to return then; both callers check
    // that first. The strict comparison below keeps the earlier fighter when two are equally hurt.
    fighter best = list.front();
    for (const fighter& f : list)
        if (hp_ratio(f) < hp_ratio(best)) best = f;
    return best;
}

// Prefers an opponent the counter does not yet affect; renews one only when all are affected.
fighter status_target(const std::vector<fighter>& opposing, int& (fighter::*counter)() const) {
    // The counter is passed as a pointer to an accessor such as &fighter::feinted, so one function
    // serves every status. With counters 2, 0 and 0 the choice falls between the last two; with 2,
    // 1 and 3 it is among all three.
    std::vector<fighter> free;
    for (const fighter& f : opposing)
        if ((f.*counter)() <= 0) free.push_back(f);
    return rng::choice(free.empty() ? opposing : free);
}

// Drops the fraction after multiplying: 7 at 2.5 is 17.5 and gives 17. Callers double for a
// critical afterwards, so that strike does 34, not 35.
int scaled(int damage, double factor) {
    return static_cast<int>(py::trunc_int(damage * factor));
}

}  // namespace

// Runs one ability to its end, messages included. Both lists come from the caller and hold
// handles, so a fighter who dies or leaves player.enemies part way through can still be named and
// read.
void monster::do_ability(const std::string& ability, const std::vector<fighter>& opposing,
                         const std::vector<fighter>& own) {
    // The cooldown is stored before anything is tried, so an ability that misses, is resisted,
    // finds nobody to help or falls back to a plain attack has still been spent. A name missing
    // from the table gets the default.
    auto cooldown = ABILITY_COOLDOWNS().find(ability);
    ability_cooldowns[ability] =
        cooldown != ABILITY_COOLDOWNS().end() ? cooldown->get<int>() : ABILITY_DEFAULT_COOLDOWN;
    ally_entry_ptr entry = player.roster.find_ptr(name);
    // Spoken lines need a roster entry under this name; without one the ability runs the same but
    // silently.
    auto say = [&](const Lines& lines) {
        if (entry) ally_speak(*entry, rng::choice(lines));
    };
    fighter me = self();

    auto wind_up = [&](const std::string& line) {
        sounds::sound_play(sounds::physical, 1, 1);
        talk(line);
        window::do_wait(250);
    };
    // The strike goes on for "hit" and "critical"; the result tells which.
    auto hit_roll = [&](const fighter& target, double own_agility) {
        // The roll is made once and handed back, so the caller decides on the same result the
        // player was shown. It doesn't touch damage: each caller doubles its own for "critical".
        std::string roll = hit_or_miss(own_agility, combat_agility(target), side != "enemy");
        miss_crit_or_fail(me, target, roll);
        return roll;
    };
    auto lands = [](const std::string& roll) { return roll == "hit" || roll == "critical"; };

    // These abilities pick a single target at random, which needs at least one opponent. The group
    // ones, volley and group_intimidate, are left out because their loops simply do nothing on an
    // empty list.
    static const std::vector<std::string> kNeedsTarget = {
        "intimidate",    "feint", "crippling_shot", "finishing_blow", "assassinate", "aimed_shot",
        "piercing_shot", "steal", "improved_steal", "charm",          "bulk_order"};
    if (opposing.empty() && contains(kNeedsTarget, ability)) return do_attack();

    if (ability == "intimidate") {
        fighter t = status_target(opposing, &fighter::intimidated);
        aim_at(t);
        t.intimidated() = INTIMIDATE_DURATION;
        say(kIntimidate);
        talk(name + " intimidates " + t.name() + "!");
    } else if (ability == "group_intimidate") {
        // The handle is const but the accessor returns a reference into the hero or monster, so
        // the assignment changes the real counter.
        for (const fighter& f : opposing) f.intimidated() = INTIMIDATE_DURATION;
        say(kGroupIntimidate);
        talk(name + " intimidates the whole enemy line!");
    } else if (ability == "guard") {
        std::vector<fighter> others;
        // The caller's own list may hold this fighter too, so it is filtered out along with the
        // fallen; nobody guards themselves.
        for (const fighter& f : own)
            if (!(f == me) && f.hp()[0] > 0) others.push_back(f);
        if (others.empty()) {
            talk(name + " has no one else to guard.");
            return;
        }
        fighter guarded = neediest(others);
        aim_at(guarded);
        // The guarded one is remembered by a weak reference, read back through
        // fighter::guarding(). Guarding doesn't keep a fallen monster in memory, and the reading
        // is an empty fighter once it is gone.
        guarding = guarded;
        say(kGuard);
        talk(name + " moves to guard " + guarded.name() + "!");
    } else if (ability == "rally") {
        for (const fighter& f : own) f.rallied() = RALLY_DURATION;
        say(kRally);
        talk(name + " rallies the party!");
    } else if (ability == "feint") {
        fighter t = status_target(opposing, &fighter::feinted);
        aim_at(t);
        t.feinted() = FEINT_DURATION;
        say(kFeint);
        talk(name + " feints, throwing " + t.name() + " off balance!");
    } else if (ability == "vanish") {
        // The counter goes on the user, not on an opponent, so this needs no target and works with
        // an empty opposing list.
        evading = VANISH_DURATION;
        say(kVanish);
        talk(name + " melts into the shadows, harder to hit!");
    } else if (ability == "crippling_shot") {
        fighter t = status_target(opposing, &fighter::crippled);
        aim_at(t);
        t.crippled() = CRIPPLE_DURATION;
        say(kCripple);
        talk(name + "'s shot cripples " + t.name() + "'s defenses!");
    } else if (ability == "finishing_blow") {
        fighter t = rng::choice(opposing);
        aim_at(t);
        wind_up(name + " winds up a devastating blow against " + t.name() + "!");
        std::string roll = hit_roll(t, attack_speed);
        if (!lands(roll)) return;
        // Damage is worked out only after the roll lands: a base of 12 becomes 30, or 60 on a
        // critical.
        int dam = scaled(calc_damage_between(me, t), FINISHING_BLOW_MULTIPLIER);
        if (roll == "critical") dam *= 2;
        t.take_damage(dam, std::nullopt, me);
    } else if (ability == "assassinate") {
        fighter t = rng::choice(opposing);
        aim_at(t);
        wind_up(name + " moves in for a killing strike against " + t.name() + "!");
        // No hit roll is made here, so the strike never misses and never doubles; a base of 12
        // always becomes 36 before the target's own reductions.
        int dam = scaled(calc_damage_between(me, t), ASSASSINATE_MULTIPLIER);
        talk(name + " finds a perfect opening!");
        t.take_damage(dam, std::nullopt, me);
    } else if (ability == "aimed_shot") {
        fighter t = rng::choice(opposing);
        aim_at(t);
        wind_up(name + " takes careful aim at " + t.name() + "!");
        // The bonus raises the odds in the roll only; the damage below has its own, separate
        // multiplier.
        std::string roll = hit_roll(t, attack_speed * AIMED_SHOT_ACCURACY_BONUS);
        if (!lands(roll)) return;
        int dam = scaled(calc_damage_between(me, t), AIMED_SHOT_DAMAGE_MULTIPLIER);
        if (roll == "critical") dam *= 2;
        t.take_damage(dam, std::nullopt, me);
    } else if (ability == "piercing_shot") {
        fighter t = rng::choice(opposing);
        aim_at(t);
        wind_up(name + " draws back for a piercing shot against " + t.name() + "!");
        std::string roll = hit_roll(t, attack_speed);
        if (!lands(roll)) return;
        // This strike builds its own damage range instead of calling calc_damage_between, because
        // the defense has to be cut before it is subtracted. With attack 40 and defense 20, d is
        // 10, low is 7 + 1 = 8 and high is 15 + 1 = 16.
        double a = combat_attack_power(me);
        double d = static_cast<double>(py::trunc_int(combat_defense(t) * PIERCING_SHOT_DEFENSE_PIERCE));
        double low = static_cast<double>(py::trunc_int((a - d) / 4)) + 1;
        double high = static_cast<double>(py::trunc_int((a - d) / 2)) + 1;
        int dam = roll_damage_range(low, high);
        if (roll == "critical") dam *= 2;
        talk(name + "'s shot pierces straight through " + t.name() + "'s defenses!");
        t.take_damage(dam, std::nullopt, me);
    } else if (ability == "volley") {
        say(kVolley);
        talk(name + " looses a volley of arrows!");
        for (const fighter& f : opposing) {
            // A counter-blow may have killed the archer or won the battle part way through: the
            // arrows stop with it.
            if (hp[0] <= 0 || player.enemies.empty()) break;
            std::string roll = hit_roll(f, attack_speed);
            // A miss ends this arrow only, so the loop goes on to the next opponent where the
            // single-target strikes return.
            if (!lands(roll)) continue;
            int dam = scaled(calc_damage_between(me, f), VOLLEY_MULTIPLIER);
            if (roll == "critical") dam *= 2;
            f.take_damage(dam, std::nullopt, me);
        }
    } else if (ability == "steal" || ability == "improved_steal") {
        bool improved = ability == "improved_steal";
        double chance = improved ? IMPROVED_STEAL_CHANCE : STEAL_CHANCE;
        double fraction = improved ? IMPROVED_STEAL_FRACTION : STEAL_FRACTION;
        fighter t = rng::choice(opposing);
        aim_at(t);
        // fighter::gold() is 0 for the hero, so an amount above 0 also proves there is a monster
        // behind the handle, which the as_monster() call below relies on. A target whose share
        // rounds down to 0 can't be robbed either.
        int amount = static_cast<int>(py::trunc_int(t.gold() * fraction));
        if (amount > 0 && rng::random() < chance) {
            // The gold leaves the monster itself. Its death reward in take_damage reads the same
            // field, so stolen gold is not paid out again with the kill.
            t.as_monster()->gold -= amount;
            do_reward(fighter(player), "gold", amount);
            distribute_gold_to_party(amount);
            say(kStealWon);
            talk(name + " steals " + std::to_string(amount) + " gold from " + t.name() + "!");
        } else {
            say(kStealLost);
            talk(name + " tries to steal from " + t.name() + ", but comes up empty.");
        }
    } else if (ability == "summon_beast") {
        summon_creature(caller_summon_pool(), true);
    } else if (ability == "double_summon") {
        summon_creature(caller_summon_pool(), true);
        summon_creature(caller_summon_pool(), true);
    } else if (ability == "charm") {
        // The last opponent is attacked instead of charmed. Moving it across would empty
        // player.enemies without passing through take_damage, where the victory is settled.
        if (opposing.size() <= 1) return do_attack();
        fighter t = rng::choice(opposing);
        aim_at(t);
        say(kCharm);
        talk(name + " tries to charm " + t.name() + "!");
        // Wounds make a target easier to win over: at 10 of 40 hit points the chance is 0.3 + 0.75
        // * 0.4 = 0.6.
        double chance = CHARM_BASE_CHANCE + (1 - hp_ratio(t)) * CHARM_HP_BONUS;
        if (rng::random() >= chance) {
            talk(t.name() + " resists the charm!");
            return;
        }
        monster_ptr target = t.monster_handle();
        // The hero and the party have no other side to go over to: a charmed one stands idle for
        // its next turn instead, as a sleeper would.
        if (side != "ally" || !target) {
            // Taking the larger value keeps a longer sleep as it is: 3 stays 3, while 0 becomes 1.
            t.sleeping() = std::max(t.sleeping(), 1);
            talk(t.name() + " is charmed, and stands idle for a turn!");
            return;
        }
        // The local handle keeps the monster alive while it stands in neither list. Its side must
        // change along with the list, because opposing_side() and own_side() go by the side text
        // to tell friend from foe.
        auto it = std::find(player.enemies.begin(), player.enemies.end(), target);
        if (it != player.enemies.end()) player.enemies.erase(it);
        target->side = "ally";
        player.allies.push_back(target);
        talk(t.name() + " is charmed, and fights alongside the party for the rest of this battle!");
    } else if (ability == "bulk_order") {
        fighter t = rng::choice(opposing);
        aim_at(t);
        say(kBulkOrder);
        talk(name + " launches into an extremely long supply order!");
        // The hero's list of resistances is always empty, so this way out exists for monsters and
        // party members only.
        if (contains(t.resistances(), "sleep")) {
            talk(t.name() + " tunes it out completely.");
            return;
        }
        t.sleeping() = std::max(t.sleeping(), 1);
        talk(t.name() + " completely loses track of what they were doing, and misses their next turn!");
    } else if (ability == "free_sample") {
        std::vector<fighter> hurt;
        for (const fighter& f : own)
            if (f.hp()[0] < f.hp()[1]) hurt.push_back(f);
        if (hurt.empty()) {
            talk(name + " offers everyone a free sample, but nobody needs one right now!");
            return;
        }
        fighter t = neediest(hurt);
        aim_at(t);
        say(kFreeSample);
        // A reference to the target's pair, hiding this monster's own hp inside the branch. The
        // heal stops at the maximum: 35 of 40 becomes 40, not 45.
        auto& hp = t.hp();
        hp[0] = std::min(hp[1], hp[0] + FREE_SAMPLE_HEAL_AMOUNT);
        talk(name + " gives " + t.name() + " a free sample of lemonade, restoring a little HP!");
    } else {
        // A name with no branch above ends as an ordinary attack.
        do_attack();
    }
}

}  // namespace gravindor
