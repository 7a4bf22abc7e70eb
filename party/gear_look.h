// The hero and the party members dressed in what they have equipped: gear names (a roster entry's or
// the hero's weapon, armour and shield, "nothing" for an empty slot) turned into look keys, the full
// looks built on them, one spoken phrase for what someone wears and carries, and the key that tells
// when a member's figure must be built again. Used by the 3D view, the combat scene and the party
// status screen.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/json.h"
#include "npcs/avatar.h"

namespace gear_look {

inline constexpr avatar::Colour WOOD = avatar::C(120, 90, 60);

struct WeaponRow {
    std::vector<std::string> words;
    std::string kind;
    avatar::Colour colour;
    double size;
};
struct ShieldRow {
    std::vector<std::string> words;
    std::string kind;
    avatar::Colour colour;
};
struct ArmorRow {
    std::vector<std::string> words;
    int tier;  // 0 cloth, 1 light, 2 mail, 3 heavy, 4 the heaviest and the enchanted
    std::optional<avatar::Colour> colour;  // none: the class look's own top colour
    std::string kind;
};
// Scanned from the top, the first row holding one of its words wins.
extern const std::vector<WeaponRow> WEAPONS;
extern const std::vector<std::string> GLOW_WORDS;
extern const std::vector<ShieldRow> SHIELDS;
extern const std::vector<ArmorRow> ARMOR;

// Party class (lower case) to the preset its members start from; the combat scene reads it too.
extern const std::vector<std::pair<std::string, std::string>> CLASS_PRESET;

// Any of the words inside the lower-cased name; a name that is not text holds none.
bool has(const Json& name, const std::vector<std::string>& words);

// Look keys for one slot; null for an empty slot (missing, empty or exactly "nothing").
Json weapon_look(const Json& name);
Json shield_look(const Json& name);

struct Tier {
    int tier;
    std::optional<avatar::Colour> colour;
    std::string kind;
};
std::optional<Tier> armor_tier(const Json& name);

// The look keys the worn armour sets: top, pauldrons, greaves, boots and helm. `base_top` is the class
// look's own top; with `keep_cloth` no armour or light armour leaves the look's own top.
Json armor_keys(const Json& name, const Json& base_top = Json(), bool keep_cloth = false);

// (weapon, armor, shield) of a gear entry, "nothing" for a missing key.
std::tuple<Json, Json, Json> key_of(const Json& entry);

// A copy of the look data with the entry's gear keys written in.
Json apply(const Json& data, const Json& entry, const Json& base_top = Json(), bool keep_cloth = false);

// "wearing a chain hauberk, carrying a short sword and a wooden buckler"; "unarmed and unarmoured".
// The item names carry their own articles. Throws std::invalid_argument for a counted name that is not
// text.
std::string sentence(const Json& entry);

// A party member's full look from its roster entry (class and gear), its name and gender.
Json figure_look(const Json& entry, std::string_view name, std::string_view gender = "male");

// What hero_look reads of the hero.
struct HeroGear {
    std::string weapon = "nothing";
    std::string armor = "nothing";
    std::string shield = "nothing";
    std::string gender = "male";
    std::string name = "hero";
};
Json hero_look(const HeroGear& hero);

}  // namespace gear_look
