// The builder's monsters manager: the monster families of the world data, tier by tier. A monster
// is known everywhere by its id, the family key followed by its position in the family, so records
// are only ever added at a family's end and only the last can go, once nothing uses its id. The
// records are the running game's own: a change is seen at once, and written at the next export.
#pragma once

#include <array>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace builder {

// The families the game's undead summoning draws on; each keeps at least one monster.
inline constexpr std::array<std::string_view, 3> UNDEAD_FAMILIES = {"ghost", "skeleton", "unholy"};

struct MonsterStat {
    std::string_view key, label;
};
inline constexpr std::array<MonsterStat, 6> MONSTER_STATS = {{{"hp", "Hit points"},
                                                              {"ap", "Attack power"},
                                                              {"as", "Attack speed"},
                                                              {"def", "Defense"},
                                                              {"xp", "Experience given"},
                                                              {"gold", "Gold dropped"}}};

// The default record for a new monster of that name.
Record new_monster(const std::string& family, const std::string& name);
// Appends the record as the family's new last tier and enters it in the game's monster tables.
void add_monster_tier(const std::string& family, const Record& m);
// Refuses with a spoken reason, or asks and removes; true when the record is gone.
bool remove_monster_tier(const std::string& family, const Record& m);
std::string monster_id_of(const std::string& family, const Record& m);
// Where the id is used: maps, chests, guardians, then the other places that hold it.
std::vector<std::string> monster_uses(const std::string& mid);
// "portrait_monster_cave_bat.png".
std::string portrait_file(const std::string& name);

std::set<std::string> monster_spell_options();
std::vector<std::string> monster_effect_names();
void spell_list_editor(Json& m, const std::string& key, const std::string& label,
                       const std::function<std::vector<std::string>()>& pool);
bool monster_page(const std::string& family, const Record& m);
bool family_page(const std::string& family);
bool monsters_manager();

}  // namespace builder
