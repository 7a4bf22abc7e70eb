// A small world held in memory, member by member, and a loader over it for tables::load().
#pragma once

#include <map>
#include <string>

#include "audio/assets.h"
#include "base/json.h"
#include "tables/tables.h"

namespace tables_test {

using Members = std::map<std::string, Json>;

// Built afresh on each call and returned by value, so a test can change or erase members without
// touching another test's world. The tests rely on positions, counts and spellings: a record added
// in front shifts ids such as "rat1" and anything looked up by position.
inline Members small_world() {
    Members m;
    m["exits.json"] = Json::parse(R"([{"map": 0, "coords": [1, 1], "dest": 1}])");
    // The near misses are deliberate: tier as 1, 1.0 and the text "1", and "sea" in small letters
    // next to a key with a capital.
    m["monsters.json"] = Json::parse(R"({
        "rat": [{"name": "Rat", "tier": 1}, {"name": "Giant Rat", "tier": 2}],
        "ghost": [{"name": "Ghost", "tier": 1}],
        "deep sea": [{"name": "Eel", "tier": 1.0}],
        "Sea": [{"name": "Crab", "tier": "1"}],
        "mummy": [{"name": "Mummy", "tier": 3}]
    })");
    m["voices.json"] = Json::parse(R"({"narrator": {"model": "en_GB"}})");
    m["weapons.json"] = Json::parse(R"([{"name": "Dagger", "str": 2}, {"name": "Moonstone", "str": 9}])");
    m["armor.json"] = Json::parse(R"([{"name": "Leather Armor", "def": 1}])");
    // The last two are taken by position, 2 and 3, so nothing may be put in front of them.
    m["trinkets.json"] = Json::parse(
        R"([{"name": "Ring"}, {"name": "Amulet"}, {"name": "Black Belt"}, {"name": "Skull Medallion"}])");
    m["allies.json"] = Json::parse(R"([{"name": "Brann", "hp": 30, "ap": 5, "as": 4, "def": 3}])");
    // The starter flag comes in several types, here true, absent and 1, then "", 0 and [1] in the
    // next three members, to tell truthiness from a plain comparison with true.
    m["party_weapons.json"] = Json::parse(R"([{"name": "Club", "class": "fighter", "str": 1, "starter": true},
        {"name": "Axe", "class": "fighter", "str": 3}, {"name": "Wand", "class": "mage", "str": 1, "starter": 1}])");
    m["party_armor.json"] = Json::parse(R"([{"name": "Vest", "class": "fighter", "def": 1, "starter": ""}])");
    m["party_shields.json"] =
        Json::parse(R"([{"name": "Buckler", "class": "fighter", "def": 1, "starter": 0}])");
    m["party_trinkets.json"] =
        Json::parse(R"([{"name": "Charm", "class": "healer", "def": 0, "starter": [1]}])");
    m["mage_spell_trees.json"] =
        Json::parse(R"({"fire": [{"name": "Spark", "level": 1, "mp": 2, "power": 4, "aoe": false}]})");
    m["archer_spell_trees.json"] =
        Json::parse(R"({"ice": [{"name": "Frost Arrow", "level": 1, "mp": 2, "power": 3, "aoe": false}]})");
    m["party_classes.json"] =
        Json::parse(R"({"fighter": {"hp": 20, "ap": 5, "as": 3, "def": 4, "hp_growth": 3,
        "ap_growth": 1, "as_growth": 0.5, "def_growth": 1}})");
    m["ally_names.json"] = Json::parse(R"({"male": ["Tam"], "female": ["Wren"]})");
    m["ally_titles.json"] = Json::parse(R"({"fighter": {"any": ["%ally the Squire", "Sir %ally"]}})");
    m["ally_backstories.json"] = Json::parse(R"({"fighter": {"bold": ["%ally once fought a bear."]}})");
    // The Moonstone is also in weapons.json, which lets a lookup by name show which catalog goes
    // first.
    m["bag_items.json"] =
        Json::parse(R"([{"name": "Potion of Healing", "price": 10}, {"name": "Moonstone"}])");
    m["shields.json"] = Json::parse(R"([{"name": "Round Shield", "def": 2}])");
    m["spells.json"] = Json::parse(R"([
        {"name": "heal", "type": ["explore", "combat"], "cost": 3, "effects": ["hp", 10], "sfx": "sfx/heal.ogg", "help": "Heals."},
        {"name": "bolt", "type": "combat", "cost": 4, "effects": ["hp", -8], "sfx": "sfx/bolt.ogg", "help": "Strikes."}])");
    m["enchanted_key.json"] = Json::parse(R"({"name": "Enchanted Key", "price": 50})");
    // The emerald is kept away from its fallback position 0, so finding it proves that the word
    // was used.
    m["treasures.json"] =
        Json::parse(R"([{"name": "Old Coin"}, {"name": "Silver Harp"}, {"name": "The Green EMERALD"}])");
    m["cheats.json"] = Json::parse(R"([["1234", "7", "Done."], ["word", "godmode", "You feel mighty."]])");
    m["arbourne_dialogue.json"] =
        Json::parse(R"({"0": ["Hello."], "1": ["Grown, have you?"], "2": ["The emerald!"]})");
    m["quests.json"] =
        Json::parse(R"([{"name": "Rats", "1": "Kill rats.", "2": "Report back.", "1a": "x", "-1": "y"}])");
    m["npcs.json"] = Json::parse(R"([{"id": "chatty18", "name": "Arbourne"}])");
    m["hidden.json"] = Json::parse(R"([{"map": 0, "coords": [2, 2], "kind": "gold", "amount": 5}])");
    m["obstacles.json"] = Json::parse(R"([{"map": 0, "coords": [3, 3]}])");
    m["scenes.json"] = Json::parse(R"([{"id": "intro", "steps": []}])");
    return m;
}

// A loader that answers from `members` and fails like the archive reader for a missing one.
inline tables::Loader loader_of(const Members& members) {
    // Captures a copy of the members, so the loader stays valid after a temporary argument is
    // gone, as in loader_of(small_world()). Later changes to the caller's map do not reach it;
    // they need a new loader.
    return [members](const std::string& name) -> Json {
        auto it = members.find(name);
        // The tests look for "not found in archive" in the text of the resulting LoadError, so
        // that wording has to stay.
        if (it == members.end()) throw assets::MemberNotFound("'" + name + "' not found in archive.");
        return it->second;
    };
}

}  // namespace tables_test
