// The game's shared data: the tables read once from the data archive at start-up, the tables derived
// from them, the tables written in code, and the small lookups over them. The game core, the world
// objects, the combat and party rules and the map builder all hold these very objects and change them
// in place; a record that several tables share is one object. load() runs once during start-up.
// Its files: tables/load.cpp (reading and checking the data, the derived tables), tables/code.cpp (the
// tables written in code), tables/lookup.cpp (the lookups); tables/building.h is shared by them,
// tables/reset.h empties the tables for tests.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/build_settings.h"
#include "base/json.h"

namespace tables {

using Table = std::vector<Record>;

// A data member that cannot be read, or a record that lacks what the game needs. It stops start-up.
// `record` is a JSON pointer into the member ("/ghost/3"), empty for the member as a whole.
class LoadError : public std::runtime_error {
  public:
    LoadError(std::string file, std::string record, std::string field, const std::string& problem);
    const std::string& file() const { return file_; }
    const std::string& record() const { return record_; }
    const std::string& field() const { return field_; }

  private:
    std::string file_, record_, field_;
};

// Reads one member of the data archive by its file name ("exits.json").
using Loader = std::function<Json(const std::string& name)>;

// Builds every table below from the data members, in the game's load order, and rolls the level
// table's gains. Throws LoadError naming the member, record and field at the first fault; an unreadable
// "hidden.json" only leaves hidden_list empty. Monster ids that collide are reported in the errors log.
void load(const Loader& loader);
// The same from data/assets.7z.
void load();

// ---- Tables read from the data archive ----

struct MonsterFamily {
    std::string key;
    Table monsters;  // a monster's id is the family key and its position here
};

extern Table exit_dicts;                      // exits.json
extern std::vector<MonsterFamily> beastuary;  // monsters.json, families in file order
extern Json piper_npc_voices;                 // voices.json, the voice cast as loaded
extern Table weapon_list;                     // weapons.json
extern Table armor_list;                      // armor.json
extern Table trinkets_list;                   // trinkets.json
extern Table allies_list;                     // allies.json, the story allies
extern Table party_weapons_list;              // party_weapons.json
extern Table party_armor_list;                // party_armor.json
extern Table party_shields_list;              // party_shields.json
extern Table party_trinkets_list;             // party_trinkets.json
extern Json mage_spell_trees;                 // element to tier records
extern Json archer_spell_trees;
extern Json party_classes;         // class name to party-class record
extern Json ally_names;            // "male" and "female" to first names
extern Json ally_titles;           // class to gender (or "any") to title templates
extern Json ally_backstories;      // class to personality to backstories
extern Table bag_items_list;       // bag_items.json
extern Table shield_list;          // shields.json
extern Table spell_list;           // spells.json
extern Record enchanted_key_dict;  // enchanted_key.json
extern Table treasures_dicts;      // treasures.json
extern Json cheat_codes;           // cheats.json: [code word, cheat id, confirmation line] entries
extern Json arbourne_dict;         // the story dialogue: stage number to lines (see at_number)
extern Table all_quests;           // quests.json, stage keys made numbers (see at_number)
extern Table npc_dicts;            // npcs.json
extern Table hidden_list;          // hidden.json; empty when it cannot be read
extern Table obstacles_dicts;      // obstacles.json
extern Table scenes_list;          // scenes.json

// ---- Tables derived from them ----

extern Table monster_list;   // every monster, families in order
extern Table sea_monsters;   // the monsters of families whose key holds "sea"
extern Table harp_monsters;  // the monsters of tier 1
extern std::unordered_map<std::string, Record> monsters_by_id;
inline constexpr std::array<std::string_view, 4> UNDEAD_MONSTER_FAMILIES = {"ghost", "skeleton", "unholy",
                                                                            "mummy"};
extern Table undead_monster_pool;
extern Table ally_starter_weapons;  // the party gear a new recruit may start with
extern Table ally_starter_armor;
extern Table ally_starter_shields;
extern Table ally_starter_trinkets;
extern Record black_belt_dict;       // the third trinket
extern Record skull_medallion_dict;  // the fourth trinket
extern Table cursed_list;            // the two trinkets that curse whoever wears them
extern Record bolt_dict;             // the second spell; its sound marks a weapon's arcane strike
extern Record emerald_dict;          // null when the treasures hold none
extern Record harp_dict;

// ---- Tables written in code ----

inline constexpr std::string_view DEVELOPER = "Mirthwick Blue Software";
inline constexpr std::string_view DEVSITE = "https://www.mirthwickblue.com";
inline constexpr std::string_view SUPPORT_URL = "https://www.mirthwickblue.com/support";
inline constexpr std::string_view DEV_MAIL = "support@mirthwickblue.com";
// The game's folder on the maker's site (a build setting, shared with the update check); the help
// pages add "help.html" and the like.
inline const std::string DOCS_link = build_settings::update_folder();

extern std::vector<std::string> ABOUT;       // the About page's six lines
extern std::vector<std::string> pause_list;  // the pause menu's seven entries

// Story names standing for "%boss", "%b2", "%elder" and "_prince".
inline constexpr std::string_view bigbossname = "Vizoveviv";
inline constexpr std::string_view bigbossname2 = "the King of Chaos";
inline constexpr std::string_view progenitor = "Corwin";
inline constexpr std::string_view princename = "Prince Tovrin";

// Sounds are named by their path in the sound archive.
struct BorderSounds {
    std::vector<std::string> texts;  // border texts, lower case
    std::vector<std::string> sounds;
};
extern const std::vector<std::pair<std::string, std::vector<std::string>>> BORDER_SOUND_SETS;
extern const std::vector<BorderSounds> borders_list;

struct FootstepSet {
    std::vector<std::string> sounds;
    std::string terrain;
    Json places = Json::array();  // [map number, tile or rectangle] entries; nothing fills it
};
extern std::vector<FootstepSet> footstep_dicts;

// "%p" stands for the hero's title.
extern const std::vector<std::string> curse_messages;
extern const std::vector<std::string> frog_messages;

struct SfxHelp {
    std::string_view description;
    std::string_view sound;
    double left, right;
};
extern const std::array<SfxHelp, 18> sfx_help_list;

struct ClockHour {
    int hour;
    int clock_hour;         // 12 for hours 0 and 12
    std::string_view half;  // "A.M." or "P.M."
    std::string_view part;  // "night", "morning", "afternoon" or "evening"
};
extern const std::array<ClockHour, 24> tod_list;

// Night runs from NIGHT_STARTS up to, not including, NIGHT_ENDS, over midnight.
inline constexpr int NIGHT_STARTS = 18;
inline constexpr int NIGHT_ENDS = 6;

struct TierBracket {
    int lowest, highest, tier;  // both levels included
};
inline constexpr std::array<TierBracket, 3> SUMMON_TIER_BRACKETS = {{{1, 10, 1}, {11, 25, 2}, {26, 30, 3}}};

// Row k raises the hero from level k to k + 1 once the total experience reaches `xp`. The dice in the
// gains are rolled once, when the tables load, and hold for the whole run.
struct XpRow {
    int xp, str, agi, hp, mp;
    std::optional<std::string> spell;
};
extern std::vector<XpRow> xp_chart;
// What the level-ups from level 1 to `level` (1 to 30) add to each of strength, agility, health and
// magic at their dice's highest rolls, or their lowest, whatever the rolls of this run; xp and spell
// are left empty.
enum class Rolls { lowest, highest };
XpRow gained_by(int level, Rolls rolls);

// ---- Lookups ----

// The summon tier a caster of `level` may call: 1 to 3, and 3 for levels outside every bracket.
int summon_tier_for_level(int level);

// A monster of the pool at the caster's tier, else at the nearest tier below, drawn with the game's
// random source; null when none is at or below it. The record is the pool's own: copy it before a fight.
Record pick_summon_monster(const Table& candidate_pool, int caster_level);

bool is_night_hour(int hour);

// The encounter setting `key` ("monsters", "monster_chance") for a place, and where it came from
// ("zone_night", "zone", "map_night", "map"). At night the zone's "night_" setting comes first, then
// the zone's own, then the map's night and day settings. A present key wins whatever its value.
struct EncounterSetting {
    Json value;
    std::string source;
};
std::optional<EncounterSetting> pick_encounter(std::string_view key, bool night, const Json* zone,
                                               const Json* base);

// The first weapon, armour, shield, trinket, bag item or treasure whose "name" is exactly `name`.
Record find_item_by_name(std::string_view name);

// A stage of a quest or of the story dialogue by its number.
const Json* at_number(const Json& record, std::int64_t number);
Json* at_number(Json& record, std::int64_t number);

// ---- Used while the tables load (exposed for tests) ----

// The records whose "starter" is true in Python's sense.
Table _starter_items(const Table& item_list);
// The first treasure whose lower-cased name holds `word`, else the one at `fallback`, else null.
Record _treasure(std::string_view word, std::size_t fallback);
// A copy in which every key made only of the digits 0-9 is the number it spells, written in decimal
// ("07" becomes "7"); when two keys meet, the later value stays in the earlier place.
Json _int_keys(const Json& d);

}  // namespace tables
