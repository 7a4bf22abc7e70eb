// Reading the data members, checking what the game needs of them, and the tables derived from them.

#include <initializer_list>
#include <unordered_map>

#include "audio/assets.h"
#include "base/errlog.h"
#include "base/pyrules.h"
#include "base/state_record.h"
#include "tables/tables.h"
#include "tables/building.h"
#include "tables/reset.h"

namespace tables {

// The tables from here to scenes_list are filled from the JSON members. load() writes them and
// clear_all() empties them, so a new one has to be added to both.
Table exit_dicts;
std::vector<MonsterFamily> beastuary;
Json piper_npc_voices;
Table weapon_list, armor_list, trinkets_list, allies_list;
Table party_weapons_list, party_armor_list, party_shields_list, party_trinkets_list;
Json mage_spell_trees, archer_spell_trees, party_classes, ally_names, ally_titles, ally_backstories;
Table bag_items_list, shield_list, spell_list;
Record enchanted_key_dict;
Table treasures_dicts;
Json cheat_codes, arbourne_dict;
Table all_quests, npc_dicts, hidden_list, obstacles_dicts, scenes_list;

// These are derived from beastuary by build_monster_tables(), which appends to them; they are
// right only if they were empty beforehand.
Table monster_list, sea_monsters, harp_monsters;
// The key is the family key followed by the monster's position in its family, counted from 0, so
// inserting a monster in the middle of a family shifts the ids of those after it.
std::unordered_map<std::string, Record> monsters_by_id;
Table undead_monster_pool;
Table ally_starter_weapons, ally_starter_armor, ally_starter_shields, ally_starter_trinkets;
// These single records are picked out of the loaded tables by position or by name, and are null
// before load().
Record black_belt_dict, skull_medallion_dict;
Table cursed_list;
Record bolt_dict, emerald_dict, harp_dict;

namespace {

constexpr std::string_view kTag = "stuff";

using Fields = std::initializer_list<const char*>;

std::string pointer_to(const Json::json_pointer& p) {
    return p.to_string();
}

LoadError fault(const std::string& file, const Json::json_pointer& where, const std::string& field,
                const std::string& problem) {
    return LoadError(file, pointer_to(where), field, problem);
}

// Checks only that the fields are present: a field holding null or a value of the wrong type
// passes. With an empty `fields` it still insists on a JSON object.
void require_fields(const std::string& file, const Json& record, const Json::json_pointer& where,
                    Fields fields) {
    if (!record.is_object()) throw fault(file, where, "", "this is not a record (a JSON object)");
    for (const char* field : fields) {
        if (!record.contains(field))
            throw fault(file, where, field, std::string("the record has no \"") + field + "\"");
    }
}

// Turns whatever standard exception the loader throws into a LoadError that names the file. The
// original type is lost here, which matters to read_hidden().
Json read_member(const Loader& loader, const std::string& file) {
    try {
        return loader(file);
    } catch (const std::exception& e) {
        throw LoadError(file, "", "", e.what());
    }
}

// A list of records, each with `fields`.
Table records_of(const std::string& file, Json data, Fields fields) {
    if (!data.is_array()) throw LoadError(file, "", "", "the member is not a list of records");
    Table out;
    out.reserve(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        // The check has to come before the move below, because a moved-from JSON value is null.
        // `i` becomes the place in the error, so a fault in the third record is reported at "/2".
        require_fields(file, data[i], Json::json_pointer() / i, fields);
        out.push_back(make_record(std::move(data[i])));
    }
    return out;
}

// Without `fields`, the member must still be a list of objects, but the objects may hold anything.
Table read_records(const Loader& loader, const std::string& file, Fields fields = {}) {
    return records_of(file, read_member(loader, file), fields);
}

// A dictionary from a name to a record with `fields` (party classes).
Json read_named_records(const Loader& loader, const std::string& file, Fields fields) {
    Json data = read_member(loader, file);
    if (!data.is_object()) throw LoadError(file, "", "", "the member is not a dictionary of records");
    // The key becomes the place in the error: a class "mage" without "hp" is reported as
    // party_classes.json at /mage.
    for (const auto& [key, record] : data.items())
        require_fields(file, record, Json::json_pointer() / key, fields);
    return data;
}

// A dictionary from a name to a list of records with `fields` (spell trees).
Json read_record_lists(const Loader& loader, const std::string& file, Fields fields) {
    Json data = read_member(loader, file);
    if (!data.is_object()) throw LoadError(file, "", "", "the member is not a dictionary of record lists");
    for (const auto& [key, list] : data.items()) {
        auto where = Json::json_pointer() / key;
        if (!list.is_array()) throw fault(file, where, "", "this is not a list of records");
        // Here the place has two steps, such as /fire/0 for the first record under "fire". An
        // empty list passes.
        for (std::size_t i = 0; i < list.size(); ++i) require_fields(file, list[i], where / i, fields);
    }
    return data;
}

// A dictionary from a name to a dictionary (ally titles and backstories).
Json read_dictionaries(const Loader& loader, const std::string& file) {
    Json data = read_member(loader, file);
    if (!data.is_object()) throw LoadError(file, "", "", "the member is not a dictionary");
    for (const auto& [key, value] : data.items()) {
        // Only the outer shape is checked; what the inner dictionaries hold is left to the code
        // that reads them.
        if (!value.is_object()) throw fault(file, Json::json_pointer() / key, "", "this is not a dictionary");
    }
    return data;
}

// For a member that is itself one record. The pointer is the root, whose text is empty, so the
// error message names the file and no place inside it.
Json read_object(const Loader& loader, const std::string& file, Fields fields) {
    Json data = read_member(loader, file);
    require_fields(file, data, Json::json_pointer(), fields);
    return data;
}

// Gives a clear load error where plain indexing would read past the end. Asking a list of 3 for
// position 3 reports "must be record 3 (counted from 0); the list has 3". It can't tell whether
// the record found there is the intended one.
Record record_at(const Table& table, std::size_t position, const std::string& file, const char* what) {
    if (position >= table.size()) {
        throw LoadError(file, "/" + std::to_string(position), "",
                        std::string(what) + " must be record " + std::to_string(position) +
                            " (counted from 0); the list has " + std::to_string(table.size()));
    }
    return table[position];
}

// Appends the families to beastuary, so beastuary must be empty first. Only "tier" is demanded of
// a monster, because build_monster_tables() sorts by it. A family with an empty list is kept, with
// no monsters.
void read_monsters(const Loader& loader) {
    const std::string file = "monsters.json";
    Json data = read_member(loader, file);
    if (!data.is_object())
        throw LoadError(file, "", "", "the member is not a dictionary of monster families");
    for (auto& [key, list] : data.items()) {
        auto where = Json::json_pointer() / key;
        if (!list.is_array()) throw fault(file, where, "", "this is not a list of monster records");
        MonsterFamily family{key, {}};
        for (std::size_t i = 0; i < list.size(); ++i) {
            require_fields(file, list[i], where / i, {"tier"});
            family.monsters.push_back(make_record(std::move(list[i])));
        }
        beastuary.push_back(std::move(family));
    }
}

// Needs a complete beastuary and runs over it three times: for the flat lists, for the ids and for
// the undead pool. One monster may end up in several lists.
void build_monster_tables() {
    for (const auto& family : beastuary) {
        // A substring test: any family whose key contains "sea", at the start or further in,
        // counts as a sea family. Keep this in mind when naming a new one.
        bool sea = family.key.find("sea") != std::string::npos;
        for (const auto& monster : family.monsters) {
            monster_list.push_back(monster);
            if (sea) sea_monsters.push_back(monster);
            if (tier_is(*monster, 1)) harp_monsters.push_back(monster);
        }
    }
    // Ids follow from positions, so "ghost" number 10 and "ghost1" number 0 are both ghost10. Stored
    // maps name monsters by these ids, so the scheme stays; the later monster wins, and we say so.
    std::unordered_map<std::string, std::string> given_by;
    for (const auto& family : beastuary) {
        for (std::size_t i = 0; i < family.monsters.size(); ++i) {
            std::string id = family.key + std::to_string(i);
            std::string where = "family \"" + family.key + "\" position " + std::to_string(i);
            if (auto seen = given_by.find(id); seen != given_by.end()) {
                errlog::log(kTag, "monster id " + id + " belongs to " + seen->second + " and to " + where +
                                      "; the id now means the monster of " + where);
            }
            // Both maps are overwritten together, so a third monster with the same id is logged
            // against the second, the one it really displaces.
            given_by[id] = where;
            monsters_by_id[id] = family.monsters[i];
        }
    }
    // The outer loop runs over the names, so the pool follows the order of UNDEAD_MONSTER_FAMILIES
    // and not that of the file. A name with no such family adds nothing and raises no error.
    for (std::string_view undead : UNDEAD_MONSTER_FAMILIES) {
        for (const auto& family : beastuary) {
            if (family.key != undead) continue;
            undead_monster_pool.insert(undead_monster_pool.end(), family.monsters.begin(),
                                       family.monsters.end());
        }
    }
}

// Each quest is rebuilt with its number keys in plain form, so that at_number() can find its steps
// whether the file writes "7" or "07".
void read_quests(const Loader& loader) {
    for (const auto& quest : read_records(loader, "quests.json"))
        all_quests.push_back(make_record(_int_keys(*quest)));
}

// Hidden finds are optional: a world without the member has none. Any other fault is logged, and
// the world has none either.
void read_hidden(const Loader& loader) {
    try {
        // Calls the loader directly, not through read_member(), which would turn MemberNotFound
        // into a LoadError and make a world without hidden finds look like a broken one. The
        // handler for MemberNotFound must also stay before the general one, as handlers are tried
        // in order.
        hidden_list = records_of("hidden.json", loader("hidden.json"), {});
    } catch (const assets::MemberNotFound&) {
        hidden_list.clear();
    } catch (const std::exception& e) {
        hidden_list.clear();
        errlog::log(kTag, std::string("hidden.json not read, so nothing is hidden: ") + e.what());
    }
}

// Empties everything load() reads or derives from the members. ABOUT, pause_list and xp_chart are
// not touched: the functions that build them replace the old contents themselves.
void clear_all() {
    exit_dicts.clear();
    beastuary.clear();
    piper_npc_voices = Json();
    for (Table* t : {&weapon_list,
                     &armor_list,
                     &trinkets_list,
                     &allies_list,
                     &party_weapons_list,
                     &party_armor_list,
                     &party_shields_list,
                     &party_trinkets_list,
                     &bag_items_list,
                     &shield_list,
                     &spell_list,
                     &treasures_dicts,
                     &all_quests,
                     &npc_dicts,
                     &hidden_list,
                     &obstacles_dicts,
                     &scenes_list,
                     &monster_list,
                     &sea_monsters,
                     &harp_monsters,
                     &undead_monster_pool,
                     &ally_starter_weapons,
                     &ally_starter_armor,
                     &ally_starter_shields,
                     &ally_starter_trinkets,
                     &cursed_list})
        t->clear();
    for (Json* j : {&mage_spell_trees, &archer_spell_trees, &party_classes, &ally_names, &ally_titles,
                    &ally_backstories, &cheat_codes, &arbourne_dict})
        *j = Json();
    monsters_by_id.clear();
    // After this the single records are null, so code that runs between reset() and the next
    // load() must not follow them.
    for (Record* r : {&enchanted_key_dict, &black_belt_dict, &skull_medallion_dict, &bolt_dict, &emerald_dict,
                      &harp_dict})
        r->reset();
}

}  // namespace

// The base class is built before the members, so the message is put together while `file` and
// `record` still hold their text; only then are they moved. An empty `record` drops the " at ..."
// part.
LoadError::LoadError(std::string file, std::string record, std::string field, const std::string& problem)
    : std::runtime_error(file + (record.empty() ? "" : " at " + record) + ": " + problem),
      file_(std::move(file)),
      record_(std::move(record)),
      field_(std::move(field)) {}

// Starts from empty tables, since several steps append. Each derived table is built after its
// source: monsters before their lists and ids, party gear before starter gear, trinkets, spells
// and treasures before the records picked from them. A LoadError leaves the tables read so far
// filled and the later ones empty.
void load(const Loader& loader) {
    clear_all();
    build_menu_tables();

    exit_dicts = read_records(loader, "exits.json");
    read_monsters(loader);
    build_monster_tables();

    piper_npc_voices = read_member(loader, "voices.json");
    weapon_list = read_records(loader, "weapons.json", {"name"});
    armor_list = read_records(loader, "armor.json", {"name"});
    trinkets_list = read_records(loader, "trinkets.json", {"name"});
    allies_list = read_records(loader, "allies.json", {"name", "hp", "ap", "as", "def"});
    party_weapons_list = read_records(loader, "party_weapons.json", {"name", "class"});
    party_armor_list = read_records(loader, "party_armor.json", {"name", "class"});
    party_shields_list = read_records(loader, "party_shields.json", {"name", "class"});
    party_trinkets_list = read_records(loader, "party_trinkets.json", {"name", "class"});
    // The starter lists are taken from the party lists just read and keep their order.
    ally_starter_weapons = _starter_items(party_weapons_list);
    ally_starter_armor = _starter_items(party_armor_list);
    ally_starter_shields = _starter_items(party_shields_list);
    ally_starter_trinkets = _starter_items(party_trinkets_list);

    mage_spell_trees =
        read_record_lists(loader, "mage_spell_trees.json", {"name", "level", "mp", "power", "aoe"});
    archer_spell_trees =
        read_record_lists(loader, "archer_spell_trees.json", {"name", "level", "mp", "power", "aoe"});
    party_classes =
        read_named_records(loader, "party_classes.json",
                           {"hp", "ap", "as", "def", "hp_growth", "ap_growth", "as_growth", "def_growth"});
    ally_names = read_object(loader, "ally_names.json", {"male", "female"});
    ally_titles = read_dictionaries(loader, "ally_titles.json");
    ally_backstories = read_dictionaries(loader, "ally_backstories.json");
    // The catalog's layout puts the two cursed trinkets third and fourth.
    black_belt_dict = record_at(trinkets_list, 2, "trinkets.json", "the black belt");
    skull_medallion_dict = record_at(trinkets_list, 3, "trinkets.json", "the skull medallion");
    // Holds the same two records as the variables above, so it must be set after both.
    cursed_list = {black_belt_dict, skull_medallion_dict};

    bag_items_list = read_records(loader, "bag_items.json", {"name"});
    shield_list = read_records(loader, "shields.json", {"name"});
    spell_list = read_records(loader, "spells.json", {"name", "type", "cost", "effects", "sfx", "help"});
    // Position 1 is the second spell of the member. Putting a spell before it in spells.json makes
    // bolt_dict mean another spell, with no error.
    bolt_dict = record_at(spell_list, 1, "spells.json", "the bolt spell");
    enchanted_key_dict = make_record(read_object(loader, "enchanted_key.json", {"name", "price"}));
    treasures_dicts = read_records(loader, "treasures.json", {"name"});
    // _treasure() searches the global treasures_dicts, so the line that fills it must come first.
    // The numbers are the positions used when no name matches.
    emerald_dict = _treasure("emerald", 0);
    harp_dict = _treasure("harp", 1);

    cheat_codes = read_member(loader, "cheats.json");
    if (!cheat_codes.is_array())
        throw LoadError("cheats.json", "", "", "the member is not a list of cheat entries");
    for (std::size_t i = 0; i < cheat_codes.size(); ++i) {
        // An entry must be a list of exactly three elements; their types are not checked here.
        if (!cheat_codes[i].is_array() || cheat_codes[i].size() != 3)
            throw LoadError("cheats.json", "/" + std::to_string(i), "",
                            "this is not a [code word, cheat id, confirmation line] entry");
    }
    // The three keys are demanded as the file writes them, before _int_keys() tidies them, so "00"
    // does not stand in for "0".
    arbourne_dict = _int_keys(read_object(loader, "arbourne_dialogue.json", {"0", "1", "2"}));
    read_quests(loader);

    npc_dicts = read_records(loader, "npcs.json");
    // The one member whose absence or bad content does not stop the load.
    read_hidden(loader);
    obstacles_dicts = read_records(loader, "obstacles.json");
    roll_xp_chart();
    scenes_list = read_records(loader, "scenes.json");
}

// The start-up form, reading through the game's assets. The other overload takes any function from
// a member's name to its JSON, so tables can be loaded from elsewhere.
void load() {
    load([](const std::string& name) { return assets::load_json(name); });
}

void reset() {
    clear_all();
}

// Keeps the items whose "starter" field is there and truthy by Python's rules, in the order of the
// list. An item without the field is left out, not reported.
Table _starter_items(const Table& item_list) {
    Table out;
    for (const auto& item : item_list) {
        auto it = item->find("starter");
        if (it != item->end() && py::truthy(*it)) out.push_back(item);
    }
    return out;
}

// Takes the first treasure whose name contains `word`, ignoring the name's case; `word` itself
// must be given in small letters. If none matches, it takes the one at `fallback`, and if the list
// is too short for that, null, so callers must be ready for null.
Record _treasure(std::string_view word, std::size_t fallback) {
    for (const auto& treasure : treasures_dicts) {
        const Json& name = treasure->at("name");
        if (name.is_string() && py::lower(name.get<std::string>()).find(word) != std::string::npos)
            return treasure;
    }
    return fallback < treasures_dicts.size() ? treasures_dicts[fallback] : nullptr;
}

// Rewrites keys made of digits alone without leading zeros, so they match what std::to_string
// gives: "007" becomes "7". Other keys, "-1" and the empty one among them, are kept as they are.
// If "7" and "07" both occur, the one met later replaces the other.
Json _int_keys(const Json& d) {
    Json out = Json::object();
    for (const auto& [key, value] : d.items()) {
        bool digits = !key.empty();
        for (char c : key) digits = digits && c >= '0' && c <= '9';
        if (!digits) {
            out[key] = value;
            continue;
        }
        std::size_t first = key.find_first_not_of('0');
        // A key of zeros alone has no first non-zero digit, so "000" becomes "0" and not an empty
        // key.
        out[first == std::string::npos ? "0" : key.substr(first)] = value;
    }
    return out;
}

// Finds only keys in plain decimal form, which is what _int_keys() leaves; in a record that has
// not been through it, "07" would be missed. Returns null when there is no such key, and the
// pointer is good only as long as the record keeps that entry.
const Json* at_number(const Json& record, std::int64_t number) {
    auto it = record.find(std::to_string(number));
    return it == record.end() ? nullptr : &*it;
}

Json* at_number(Json& record, std::int64_t number) {
    auto it = record.find(std::to_string(number));
    return it == record.end() ? nullptr : &*it;
}

}  // namespace tables

namespace tables {
namespace {
// The names listed here are the ones clear_all() empties through reset(), so a table added to one
// belongs in the other too.
const state_record::Register tables_load_process_state = GRAVINDOR_STATE(
    "tables::", Lasts::process, Stage::data, [] { tables::reset(); }, exit_dicts, beastuary, piper_npc_voices,
    allies_list, armor_list, trinkets_list, weapon_list, party_armor_list, party_shields_list,
    party_trinkets_list, party_weapons_list, ally_backstories, ally_names, ally_titles, archer_spell_trees,
    mage_spell_trees, party_classes, bag_items_list, shield_list, spell_list, enchanted_key_dict,
    treasures_dicts, arbourne_dict, cheat_codes, all_quests, hidden_list, npc_dicts, obstacles_dicts,
    scenes_list, harp_monsters, monster_list, sea_monsters, monsters_by_id, undead_monster_pool,
    ally_starter_armor, ally_starter_shields, ally_starter_trinkets, ally_starter_weapons, black_belt_dict,
    skull_medallion_dict, cursed_list, bolt_dict, emerald_dict, harp_dict);
}  // namespace
}  // namespace tables
