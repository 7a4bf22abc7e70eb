/*
 * Gives the hero and the monsters one common face in battle and builds monsters from their data
 * records. A fighter is a light handle that forwards each call to the hero if it holds one, else
 * to its monster, so battle code needn't ask which it has. The monster constructor checks the
 * record and throws on a missing essential. The side queries and shared helpers at the end hand
 * the ability and damage code its lists and lookups.
 */
#include <algorithm>
#include <stdexcept>

#include "audio/sounds.h"
#include "combat/combatant.h"
#include "core/game_state.h"
#include "base/hook_slots.h"
#include "hero/hero.h"
#include "monsters/fighter_detail.h"
#include "party/party.h"
#include "base/pyrules.h"
#include "base/rng.h"
#include "base/state_record.h"
#include "core/speaking.h"
#include "tables/string_utilities.h"
#include "tables/tables.h"
#include "window/window.h"

namespace gravindor {

// ---- fighter ----

fighter::fighter(monster& m) : monster_(m.shared_from_this()) {}

// This and the accessors below need a hero or a monster behind the handle. An empty fighter, as
// fighter() or a failed lock() gives, must be tested for before use.
const std::string& fighter::name() const {
    return hero_ ? hero_->name : monster_->name;
}

// Differs from name() for the hero only, who is shown by title; a monster has the same text for
// both.
std::string fighter::display_name() const {
    return hero_ ? hero_->title() : monster_->name;
}

const std::string& fighter::side() const {
    // Static because a reference is returned: a local string would be gone by the time the caller
    // read it. The hero always counts as an ally.
    static const std::string ally = "ally";
    return hero_ ? ally : monster_->side;
}

// The pair is current then maximum. The reference leads to the owner's own array, so writing to it
// heals or hurts at once.
std::array<int, 2>& fighter::hp() const {
    return hero_ ? hero_->hp : monster_->hp;
}

// Null means a monster without magic points, which differs from one that has run down to 0;
// callers must check before reading.
std::array<int, 2>* fighter::mp() const {
    if (hero_) return &hero_->mp;
    return monster_->mp ? &*monster_->mp : nullptr;
}

// This and the status counters below return references so that abilities can set them straight
// through the handle. do_ability also passes some of them as member pointers, which needs them to
// keep one signature.
int& fighter::poison() const {
    return hero_ ? hero_->poison : monster_->poison;
}
int& fighter::cursed() const {
    return hero_ ? hero_->cursed : monster_->cursed;
}
int& fighter::sleeping() const {
    return hero_ ? hero_->sleeping : monster_->sleeping;
}
int& fighter::stopped() const {
    return hero_ ? hero_->stopped : monster_->stopped;
}
int& fighter::intimidated() const {
    return hero_ ? hero_->intimidated : monster_->intimidated;
}
int& fighter::rallied() const {
    return hero_ ? hero_->rallied : monster_->rallied;
}
int& fighter::feinted() const {
    return hero_ ? hero_->feinted : monster_->feinted;
}
int& fighter::evading() const {
    return hero_ ? hero_->evading : monster_->evading;
}
int& fighter::crippled() const {
    return hero_ ? hero_->crippled : monster_->crippled;
}

// The hero guards nobody, so the answer is an empty fighter; a monster whose charge is gone gets
// the same.
fighter fighter::guarding() const {
    return hero_ ? fighter() : monster_->guarding.lock();
}

const std::vector<std::string>& fighter::resistances() const {
    static const std::vector<std::string> none;
    return hero_ ? none : monster_->resistances;
}

const std::vector<std::string>& fighter::weaknesses() const {
    static const std::vector<std::string> none;
    return hero_ ? none : monster_->weaknesses;
}

bool fighter::no_banish() const {
    return hero_ ? false : monster_->no_banish;
}
// The hero's purse is not shown here: the 0 is what keeps the steal ability from taking a
// monster's path on the hero.
int fighter::gold() const {
    return hero_ ? 0 : monster_->gold;
}

double fighter::attack_power() const {
    return hero_ ? hero_->attack_defense("str") : monster_->attack_power;
}

double fighter::defense() const {
    return hero_ ? hero_->attack_defense("def") : monster_->defense;
}

// A monster has no separate agility; its attack speed stands in.
double fighter::agility() const {
    return hero_ ? hero_->attack_defense("agi") : monster_->attack_speed;
}

void fighter::take_damage(int amt, const std::optional<std::string>& type, const fighter& attacker) const {
    if (hero_)
        hero_->take_damage(amt, type, attacker);
    else
        monster_->take_damage(amt, type, attacker);
}

// A hero reference is returned as it is, while a monster is held weakly and may be gone. Success
// gives a handle that keeps the monster alive for as long as it is held.
fighter fighter_ref::lock() const {
    if (hero_) return fighter(*hero_);
    if (auto m = monster_.lock()) return fighter(std::move(m));
    return {};
}

// ---- Tables ----

const Json& monster_action_weights() {
    // Built on the first call and shared by later ones, so the returned reference stays good until
    // the program ends.
    static const Json table = {{"attack", 3},      {"heal", 4},  {"healmore", 5}, {"pray", 1},
                               {"benediction", 2}, {"curse", 1}, {"sleep", 2},    {"stopspell", 1},
                               {"poison", 2},      {"bolt", 3},  {"blast", 3},    {"firebreath", 3},
                               {"smite", 3},       {"detox", 3}, {"banish", 2}};
    return table;
}

const Json& ABILITY_COOLDOWNS() {
    // do_ability looks its cooldowns up here by name, so a new ability needs a row unless the
    // default suits it. A double_summon, for one, costs 8.
    static const Json table = {
        {"intimidate", 4},     {"guard", 3},         {"rally", 5},        {"group_intimidate", 6},
        {"finishing_blow", 6}, {"steal", 4},         {"feint", 4},        {"vanish", 5},
        {"improved_steal", 4}, {"assassinate", 6},   {"aimed_shot", 3},   {"crippling_shot", 4},
        {"volley", 5},         {"piercing_shot", 6}, {"summon_beast", 5}, {"double_summon", 8},
        {"charm", 6},          {"bulk_order", 5},    {"free_sample", 4}};
    return table;
}

// Both map a spell's name to its whole record and stay empty until build_spell_tables fills them.
Json ALL_MAGE_SPELLS = Json::object();
Json ALL_ARCHER_SPELLS = Json::object();
// Gathered from the spell trees as start-up reads them.
const state_record::Register spell_trees_state = GRAVINDOR_STATE(
    "gravindor::", Lasts::process, Stage::data,
    [] {
        ALL_MAGE_SPELLS = Json::object();
        ALL_ARCHER_SPELLS = Json::object();
    },
    ALL_MAGE_SPELLS, ALL_ARCHER_SPELLS);

namespace {

// Flattens trees of the form element, then list of tiers, into one object keyed by spell name. An
// element that isn't a list and a tier without a text name are passed over without an error.
Json spells_of_trees(const Json& trees) {
    Json out = Json::object();
    if (!trees.is_object()) return out;
    for (const auto& [element, tiers] : trees.items()) {
        if (!tiers.is_array()) continue;
        for (const Json& tier : tiers) {
            auto it = tier.find("name");
            // A name that occurs twice keeps the record read last.
            if (it != tier.end() && it->is_string()) out[it->get<std::string>()] = tier;
        }
    }
    return out;
}

// A missing or null key gives an empty list, or throws if required. A value of another type throws
// in both cases, while entries that aren't text are dropped: ["fire", 3] gives just "fire".
std::vector<std::string> text_list(const Json& record, const char* key, bool required) {
    auto it = record.find(key);
    if (it == record.end() || it->is_null()) {
        if (required) throw std::invalid_argument(std::string("monster record lacks '") + key + "'");
        return {};
    }
    if (!it->is_array())
        throw std::invalid_argument(std::string("monster record's '") + key + "' is not a list");
    std::vector<std::string> out;
    for (const Json& v : *it)
        if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
}

// The strict partner of number_or: a missing or non-numeric value stops the build instead of
// becoming a default.
double number_of(const Json& record, const char* key) {
    auto it = record.find(key);
    if (it == record.end() || !it->is_number())
        throw std::invalid_argument(std::string("monster record lacks the number '") + key + "'");
    return it->get<double>();
}

}  // namespace

// Needs the spell trees in tables to be loaded already. It replaces both objects whole, so a
// second call leaves no spells of the first behind.
void build_spell_tables() {
    ALL_MAGE_SPELLS = spells_of_trees(tables::mage_spell_trees);
    ALL_ARCHER_SPELLS = spells_of_trees(tables::archer_spell_trees);
}

// ---- monster ----

namespace {

// The monster table's family holding a record of that name; the empty text for one of no family
// (a summons or a party member's record).
std::string family_of(const Json& record_name) {
    // The first family with a match wins. A record without a name compares as null, which never
    // equals a text.
    for (const auto& family : tables::beastuary)
        for (const Record& m : family.monsters)
            if (m && m->is_object() && m->value("name", Json()) == record_name) return family.key;
    return {};
}

}  // namespace

// Keeps its own copy of the record in dict, as take_damage later needs the plain name from it. Bad
// data throws, so no half-built monster comes into play.
monster::monster(const Json& record, std::string side_, bool /*announce*/)
    : dict(record), side(std::move(side_)) {
    if (!record.is_object()) throw std::invalid_argument("a monster record must be a dictionary");
    auto name_it = record.find("name");
    if (name_it == record.end() || !name_it->is_string())
        throw std::invalid_argument("monster record lacks 'name'");
    name = name_it->get<std::string>();
    // Enemies alone get an adjective: "lean" and "Grey Wolf" make "a lean Grey Wolf". Party
    // members keep the plain name, which is the key to their roster entry.
    if (side == "enemy") {
        std::vector<std::string> adjectives = text_list(record, "adjectives", false);
        if (!adjectives.empty()) name = string_utilities::a_or_an(rng::choice(adjectives) + " " + name);
    }
    std::vector<std::string> descriptions = text_list(record, "descriptions", true);
    if (descriptions.empty())
        throw std::invalid_argument("monster record '" + name + "' has no descriptions");
    // The name goes in for each %n, so this has to follow the adjective step or the text would
    // show the plain name.
    description = py::replace(rng::choice(descriptions), "%n", name);

    // A fraction in the record is dropped, and the monster starts at full health.
    int full = static_cast<int>(number_of(record, "hp"));
    hp = {full, full};
    attack_power = number_of(record, "ap");
    attack_speed = number_of(record, "as");
    defense = number_of(record, "def");
    // The key must be there, though its list may be empty; abilities and the fields after it may
    // be left out.
    spells = text_list(record, "spells", true);

    abilities = text_list(record, "abilities", false);
    xp = static_cast<int>(fighter_detail::number_or(record, "xp", 0));
    gold = static_cast<int>(fighter_detail::number_or(record, "gold", 0));
    resistances = text_list(record, "resistances", false);
    weaknesses = text_list(record, "weaknesses", false);
    no_banish = fighter_detail::truthy_key(record, "no_banish");
    auto hurt_it = record.find("only_hurt_asleep");
    // The record's own value decides when the key is present, even if it is false. Without the
    // key, this one name has the trait and others don't.
    only_hurt_asleep = hurt_it == record.end() ? *name_it == "Clay Golem" : py::truthy(*hurt_it);

    // Searches by the record's name, since the adjective in name would match nothing in the table.
    family = family_of(*name_it);

    appear_sound = sounds::battle_start_sfx;
    die_sound = sounds::battle_win;
}

// Who counts as an opponent depends on this monster's side at the moment of the call, so a charmed
// enemy gets the other list from then on. The hero, if alive, comes first, which settles ties in
// searches that keep the first match.
std::vector<fighter> monster::opposing_side() const {
    if (side == "enemy") {
        std::vector<fighter> out;
        if (player.hp[0] > 0) out.emplace_back(player);
        for (const fighter& f : fighter_detail::living(player.allies)) out.push_back(f);
        return out;
    }
    return fighter_detail::living(player.enemies);
}

// The living caller is normally in its own list too, so code that wants somebody else, such as the
// guard ability, must leave it out.
std::vector<fighter> monster::own_side() const {
    if (side == "enemy") return fighter_detail::living(player.enemies);
    std::vector<fighter> out;
    if (player.hp[0] > 0) out.emplace_back(player);
    for (const fighter& f : fighter_detail::living(player.allies)) out.push_back(f);
    return out;
}

// ---- Helpers the fighter files share ----

namespace fighter_detail {

// A value of the wrong type is treated like a missing one and gives the fallback, with no error.
double number_or(const Json& record, const char* key, double fallback) {
    auto it = record.find(key);
    return it != record.end() && it->is_number() ? it->get<double>() : fallback;
}

bool truthy_key(const Json& record, const char* key) {
    auto it = record.find(key);
    return it != record.end() && py::truthy(*it);
}

// Returns a new list, so callers can go on looping over it while deaths change player.enemies or
// player.allies. Null entries are skipped.
std::vector<fighter> living(const std::vector<monster_ptr>& list) {
    std::vector<fighter> out;
    for (const monster_ptr& m : list)
        if (m && m->hp[0] > 0) out.emplace_back(m);
    return out;
}

// A linear search that returns the first match.
Record spell_record(const std::string& name) {
    for (const Record& r : tables::spell_list)
        if (r && r->is_object() && r->value("name", Json()) == name) return r;
    return nullptr;
}

int spell_amount(const Record& spell) {
    if (!spell) return 0;
    auto it = spell->find("effects");
    // The size is checked before the second element is read. Effects of ["heal", 12.7] give 12; a
    // single-element list gives 0.
    if (it == spell->end() || !it->is_array() || it->size() < 2 || !(*it)[1].is_number()) return 0;
    return static_cast<int>((*it)[1].get<double>());
}

// Doesn't refuse a caster who has too little: with 5 points and a cost of 8 the rest is 0, so
// whether a spell can be afforded must be asked beforehand.
void pay_mp(monster& caster, int cost) {
    if (!caster.mp) return;
    (*caster.mp)[0] = std::max(0, (*caster.mp)[0] - cost);
}

// The roster owns the entry and take_damage erases it when the member dies, so don't keep the
// pointer past a blow.
ally_entry* roster_entry_of(const monster& m) {
    return player.roster.find(m.name);
}

bool contains(const std::vector<std::string>& list, const std::string& what) {
    return std::find(list.begin(), list.end(), what) != list.end();
}

void speak_as(const monster& m, const std::vector<std::string>& lines) {
    if (ally_entry* entry = roster_entry_of(m)) ally_speak(*entry, rng::choice(lines));
}

int percent() {
    // Both ends are included, giving 100 values: percent() < 20 holds for exactly 20 of them, 0 to
    // 19.
    return static_cast<int>(rng::randint(0, 99));
}

}  // namespace fighter_detail

}  // namespace gravindor
