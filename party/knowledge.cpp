/*
 * Works out what an ally knows and builds the combat figure for them from their roster entry.
 * Special allies take spells and abilities from their story record whatever their level, while
 * others take them from class tables filtered by level. make_ally uses these lists, adds the
 * bonuses of equipped gear and then copies the entry's current condition onto the new monster. The
 * roster entry itself is only read.
 */
#include "base/errlog.h"
#include "core/game_state.h"
#include "party/party.h"
#include "party/party_detail.h"
#include "base/pyrules.h"
#include "tables/tables.h"

namespace gravindor {

using namespace party_detail;

namespace {

// The names of a class list whose elements are names (known from level 1) or {"name", "level"}.
std::vector<std::string> by_level(const Json* list, int level) {
    std::vector<std::string> out;
    if (!list || !list->is_array()) return out;
    for (const Json& item : *list) {
        if (item.is_string()) {
            out.push_back(item.get<std::string>());
        } else if (item.is_object()) {
            auto name = item.find("name");
            // An object without a level counts as level 1. The limit is inclusive: at level 3 an
            // entry marked 3 is known and one marked 4 is not. Table order is kept.
            if (name != item.end() && name->is_string() && num(&item, "level", 1) <= level)
                out.push_back(name->get<std::string>());
        }
    }
    return out;
}

// An element without a list of tiers gives an empty result. Tiers are filtered by the same level
// rule as by_level, but here each needs a "name" key, as plain strings are not accepted.
std::vector<std::string> tree_spells(const Json& trees, const std::string& element, int level) {
    std::vector<std::string> out;
    const Json* tiers = json_at(trees, element);
    if (!tiers || !tiers->is_array()) return out;
    for (const Json& tier : *tiers) {
        auto name = tier.find("name");
        if (name != tier.end() && name->is_string() && num(&tier, "level", 1) <= level)
            out.push_back(name->get<std::string>());
    }
    return out;
}

// Gives the first record with this name, or null. The catalog keeps ownership of it.
const Json* gear_record(const std::vector<Record>& catalog, const std::string& item) {
    for (const Record& r : catalog)
        if (r && r->is_object() && r->value("name", Json()) == item) return r.get();
    return nullptr;
}

int rounded(double x) {
    return static_cast<int>(py::round(x));
}

}  // namespace

// A null entry knows nothing, so the result of a roster lookup can be passed in untested.
std::vector<std::string> ally_known_spells(const ally_entry* entry) {
    if (!entry) return {};
    if (entry->is_special()) {
        Record record = story_record(entry->name);
        return record ? texts(json_at(*record, "spells")) : std::vector<std::string>{};
    }
    std::optional<std::string> cls = entry->class_name();
    int level = entry->level_or_1();
    // An attunement with its own tree replaces the class list and is not added to it. A mage or
    // archer without an attunement, or with one that has no tree, falls through to the class
    // record below.
    if (cls == "mage" && entry->attunement && json_at(tables::mage_spell_trees, *entry->attunement))
        return tree_spells(tables::mage_spell_trees, *entry->attunement, level);
    if (cls == "archer" && entry->attunement && json_at(tables::archer_spell_trees, *entry->attunement))
        return tree_spells(tables::archer_spell_trees, *entry->attunement, level);
    const Json* record = class_record(*entry);
    return record ? by_level(json_at(*record, "spells"), level) : std::vector<std::string>{};
}

// Passive abilities are included here; make_ally is what filters them out for combat.
std::vector<std::string> ally_known_abilities(const ally_entry* entry) {
    if (!entry) return {};
    if (entry->is_special()) {
        Record record = story_record(entry->name);
        return record ? texts(json_at(*record, "abilities")) : std::vector<std::string>{};
    }
    const Json* record = class_record(*entry);
    return record ? by_level(json_at(*record, "abilities"), entry->level_or_1()) : std::vector<std::string>{};
}

monster_ptr make_ally(const std::string& name) {
    ally_entry* entry = player.roster.find(name);
    if (!entry) return nullptr;
    // Must come before the maxima are dereferenced below. It tests that they are present, not
    // their size, and a missing one is logged and yields null. Callers have to expect null for an
    // unknown name or a missing record as well.
    if (!entry->max_hp || !entry->max_ap || !entry->max_as || !entry->max_def) {
        errlog::log("party",
                    "roster entry '" + name + "' lacks one of max_hp, max_ap, max_as, max_def; left out");
        return nullptr;
    }

    std::vector<std::string> spells, abilities, descriptions, attack_lines;
    if (entry->is_special()) {
        Record record = story_record(name);
        if (!record) return nullptr;
        spells = texts(json_at(*record, "spells"));
        abilities = texts(json_at(*record, "abilities"));
        descriptions = texts(json_at(*record, "descriptions"));
        // Descriptions and attack lines get a fallback built from the name, so neither list is
        // empty when the monster is made.
        if (descriptions.empty()) descriptions = {name + " travels with the party."};
        attack_lines = texts(json_at(*record, "attack text"));
    } else {
        const Json* record = class_record(*entry);
        if (!record) return nullptr;
        spells = ally_known_spells(entry);
        // Abilities that only work passively are dropped from an ordinary ally's list; a special
        // ally's list is taken as the story record gives it.
        for (const std::string& a : ally_known_abilities(entry))
            if (!in_list(PASSIVE_ONLY_ABILITIES, a)) abilities.push_back(a);
        descriptions = {ally_title(*entry) + " fights alongside you."};
        attack_lines = texts(json_at(*record, "attack_text"));
    }
    if (attack_lines.empty()) attack_lines = {name + " attacks %player!"};

    // The weapon adds to ap, and the other three slots add up into def. With a base def of 6,
    // armor 3, shield 2 and trinket 1, the ally fights with 12. Special allies get these bonuses
    // too.
    double attack_bonus = num(gear_record(tables::party_weapons_list, entry->slot("weapon")), "str", 0);
    double defence_bonus = num(gear_record(tables::party_armor_list, entry->slot("armor")), "def", 0) +
                           num(gear_record(tables::party_shields_list, entry->slot("shield")), "def", 0) +
                           num(gear_record(tables::party_trinkets_list, entry->slot("trinket")), "def", 0);

    Json record = {{"name", name},
                   {"hp", rounded(*entry->max_hp)},
                   {"ap", rounded(*entry->max_ap) + attack_bonus},
                   {"as", rounded(*entry->max_as)},
                   {"def", rounded(*entry->max_def) + defence_bonus},
                   {"spells", spells},
                   {"abilities", abilities},
                   {"adjectives", Json::array()},
                   {"descriptions", descriptions},
                   {"attack text", attack_lines}};
    auto ally = std::make_shared<monster>(record, "ally");

    // The record above holds the maximum hp, so current hp is set afterwards. An entry without a
    // current value starts at full.
    ally->hp[0] = rounded(entry->hp.value_or(*entry->max_hp));
    int max_mp = rounded(entry->max_mp.value_or(Number(0)));
    // Missing mp likewise means full, and a missing maximum means 0, so an ally with neither gets
    // 0 of 0.
    ally->mp = std::array<int, 2>{rounded(entry->mp.value_or(Number::whole(max_mp))), max_mp};
    ally->poison = static_cast<int>(entry->poison.value_or(Number(0)).as_int());
    ally->cursed = static_cast<int>(entry->cursed.value_or(Number(0)).as_int());
    ally->spell_power = entry->spell_power.value_or(Number(0)).value();
    ally->attunement = entry->attunement;
    return ally;
}

}  // namespace gravindor
