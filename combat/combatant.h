// The fighters of a battle and the one handle through which they meet. `monster` is every combatant
// that is not the hero: an enemy built from a monster record, a party member fighting beside the hero
// (party/party.h builds it), a summoned creature. `fighter` names either the hero or a monster, so one
// list of targets can hold both and every blow, spell and ability treats them alike. The battle loop
// and the hero's turn (the combat/ sources) build monsters and call workout_pattern; the fighters
// in turn call the combat rules declared at the end of this file, which the combat module defines.
// The monsters' own sources are in monsters/: monster.cpp (building one, the fighter handle),
// turn.cpp, abilities.cpp, spells.cpp and damage.cpp, sharing monsters/fighter_detail.h.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/mixer.h"
#include "base/hook_slots.h"
#include "base/json.h"

namespace gravindor {

class hero;
class monster;
using monster_ptr = std::shared_ptr<monster>;

// The hero or one combatant, or no one (default). Copies name the same fighter; == compares identity.
// A monster is always owned by a shared_ptr (std::make_shared), so a handle can keep it alive.
class fighter {
  public:
    fighter() {}
    fighter(hero& h) : hero_(&h) {}
    fighter(monster& m);
    fighter(monster_ptr m) : monster_(std::move(m)) {}

    explicit operator bool() const { return hero_ || monster_; }
    bool is_hero() const { return hero_ != nullptr; }
    hero* as_hero() const { return hero_; }
    monster* as_monster() const { return monster_.get(); }
    const monster_ptr& monster_handle() const { return monster_; }
    bool operator==(const fighter& other) const {
        return hero_ == other.hero_ && monster_.get() == other.monster_.get();
    }

    // The calls below need a fighter (not the empty handle).
    const std::string& name() const;
    // The hero's title, a combatant's name.
    std::string display_name() const;
    // "enemy" or "ally"; the hero fights on the "ally" side.
    const std::string& side() const;
    // [current, maximum]; alive while current is above 0.
    std::array<int, 2>& hp() const;
    bool alive() const { return hp()[0] > 0; }
    // [current, maximum] magic points, or null for a fighter that has none (enemies and summons).
    std::array<int, 2>* mp() const;

    // Status fields, 0 when not in effect. The hero carries all of them too.
    int& poison() const;
    int& cursed() const;
    int& sleeping() const;
    int& stopped() const;
    // Turns left of the five battle counters that abilities set (combat/ reads them).
    int& intimidated() const;
    int& rallied() const;
    int& feinted() const;
    int& evading() const;
    int& crippled() const;

    // What only combatants carry; the hero reads as none, empty and false.
    fighter guarding() const;
    const std::vector<std::string>& resistances() const;
    const std::vector<std::string>& weaknesses() const;
    bool no_banish() const;
    int gold() const;

    // Base figures before the battle counters: the hero's attack_defense("str" / "def" / "agi"),
    // a combatant's attack_power, defense and attack_speed.
    double attack_power() const;
    double defense() const;
    double agility() const;

    // The one way a fighter loses hit points: `type` "poison" for the battle loop's poison damage,
    // else no value; `attacker` may be no one.
    void take_damage(int amt, const std::optional<std::string>& type = std::nullopt,
                     const fighter& attacker = {}) const;

  private:
    hero* hero_ = nullptr;
    monster_ptr monster_;
};

// A fighter held without keeping it alive: what a guard shields.
class fighter_ref {
  public:
    fighter_ref() = default;
    fighter_ref(const fighter& f) : hero_(f.as_hero()), monster_(f.monster_handle()) {}
    // The fighter, or no one when nothing is held or the combatant is gone.
    fighter lock() const;
    bool operator==(const fighter& f) const { return f && lock() == f; }

  private:
    hero* hero_ = nullptr;
    std::weak_ptr<monster> monster_;
};

class monster : public std::enable_shared_from_this<monster> {
  public:
    // Builds a combatant from a monster record (enemies: a random adjective and its article in front
    // of the name). `announce` is accepted for the callers' sake; building plays, says and changes
    // nothing. Throws std::invalid_argument naming the key when the record lacks a required key
    // ("name", "descriptions" (not empty), "hp", "ap", "as", "def", "spells").
    monster(const Json& dict, std::string side = "enemy", bool announce = true);

    // The living fighters it fights against, and those on its own side (itself included while it
    // lives); the party's side lists the hero first, then the living allies.
    std::vector<fighter> opposing_side() const;
    std::vector<fighter> own_side() const;

    // The whole turn: sleep, cooldowns, the weighted choice of an action, and the action.
    void workout_pattern();
    void do_attack();
    void drink_potion(const std::string& item_name);
    void do_prayer(const std::vector<fighter>& own_side, const std::string& spell_name);
    void do_ability(const std::string& name, const std::vector<fighter>& opposing,
                    const std::vector<fighter>& own_side);
    // The new creature, or null when nothing answered the call.
    monster_ptr summon_creature(const std::vector<Record>& pool, bool allow_backfire);
    void do_necro_summon(const std::string& spell_name);
    void do_drain_spell(const std::string& spell_name, const std::vector<fighter>& opposing);
    void do_banish(const std::vector<fighter>& opposing);
    void cast_elemental_spell(const std::string& spell_name);
    void take_damage(int amt, const std::optional<std::string>& type = std::nullopt,
                     const fighter& attacker = {});

    fighter self() { return fighter(shared_from_this()); }

    Json dict;  // the record it was built from; "name" is the kill-count key, "attack text" its lines
    std::string family;  // its family's key in the monster table, or empty (what it looks like)
    std::string side;
    std::string name;
    std::string description;
    std::array<int, 2> hp{0, 0};
    double attack_power = 0;
    double attack_speed = 0;
    double defense = 0;
    std::vector<std::string> spells;
    std::vector<std::string> abilities;
    Json ability_cooldowns = Json::object();  // ability name -> turns left, in the order first used
    int xp = 0;
    int gold = 0;
    std::vector<std::string> resistances;
    std::vector<std::string> weaknesses;
    bool no_banish = false;
    bool only_hurt_asleep = false;
    int sleeping = 0;
    int stopped = 0;
    int poison = 0;
    int cursed = 0;
    int intimidated = 0;
    int rallied = 0;
    fighter_ref guarding;
    int feinted = 0;
    int evading = 0;
    int crippled = 0;
    mixer::Sound appear_sound;  // sounds::battle_start_sfx
    mixer::Sound die_sound;     // sounds::battle_win

    // Only a combatant made from a roster entry has these.
    std::optional<std::array<int, 2>> mp;
    std::optional<double> spell_power;
    std::optional<std::string> attunement;
};

// ---- Module tables of the fighters ----

// Action name -> weight of the action choice; an action not listed weighs 1.
const Json& monster_action_weights();
// Ability name -> cooldown in the user's own turns; a name not listed gets ABILITY_DEFAULT_COOLDOWN.
const Json& ABILITY_COOLDOWNS();
inline constexpr int ABILITY_DEFAULT_COOLDOWN = 3;
// Elemental tree spell name -> a copy of its tier record ("name", "level", "power", "mp", "aoe"),
// filled from tables::mage_spell_trees and tables::archer_spell_trees by build_spell_tables() once the
// data tables are loaded, and read-only after that.
extern Json ALL_MAGE_SPELLS;
extern Json ALL_ARCHER_SPELLS;
void build_spell_tables();

// ---- What the fighters use of the combat module (defined in combat/) ----
// (in_combat() is world/world_objects.h.)

std::vector<fighter> living_party();  // the living combatants of player.allies, in order
std::vector<fighter> living_enemies();
std::string display_name(const fighter& f);
int is_cursed(const fighter& f);
double combat_agility(const fighter& f);
double combat_attack_power(const fighter& f);
double combat_defense(const fighter& f);
// "fail" (a 1), "critical" (a 20), else "hit" or "miss" against a threshold from 2 to 18 set by the
// difference of the agilities. A critical plays its sound and, for a blow of the hero's side (`praised`),
// says "Excellent move!"; a miss or a fail plays one of the two miss sounds.
std::string hit_or_miss(double attacker_agi, double defender_agi, bool praised = true);
void miss_crit_or_fail(const fighter& who, const fighter& target, const std::string& what);
int roll_damage_range(double min_val, double max_val);
int calc_damage_between(const fighter& attacker, const fighter& target);
std::vector<Record> caller_summon_pool();
int spell_cost(const std::string& name);
void do_spell(const fighter& caster, const fighter& target, const std::string& spell,
              const std::optional<std::string>& mode = std::nullopt);
void do_item(const std::string& item, const fighter& caster, const fighter& target);
// `what` "gold" (into the bag with the cash sound) or "xp" (the hero's experience via do_xp).
void do_reward(const fighter& who, const std::string& what, int amt);
// The first record of `where` whose "name" is `what`, or null.
Record find_dict(std::string_view what, const std::vector<Record>& where);
// The end-of-battle write-back of every allied combatant's state into its roster entry; the death
// that empties player.enemies runs it before the rewards and the recovery.
void write_back_party();

}  // namespace gravindor
