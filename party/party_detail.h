// What the party sources share among themselves: reading the data tables with defaults, the story
// and class records of an entry, the experience at a level and the rounding of grown stats.
// Not for other modules.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "party/entry.h"

namespace gravindor::party_detail {

// The highest level a companion reaches.
inline constexpr int ALLY_MAX_LEVEL = 30;

// The value under `key` of a JSON object, or null.
const Json* json_at(const Json& table, const std::string& key);
// A number of a record, `fallback` when the record or the number is missing.
double num(const Json* record, const char* key, double fallback);
// The texts of a list (null or no list: none).
std::vector<std::string> texts(const Json* list);
// The allies_list record of a story ally, or null.
Record story_record(const std::string& name);
// The party_classes record of an entry's class, or null.
const Json* class_record(const ally_entry& entry);
// The experience at the start of `level`: 0 at level 1, else the chart's threshold for it.
int64_t xp_at_level(int level);
// round(base + grow x growth), halves to even, as a whole number.
Number grown(double base, int grow, double growth);
// A growth of a record (its "hp_growth", ...) as Python adds it: an integer stays whole, a fraction
// makes the sum one; 0 when the record has none.
Number growth_of(const Json* record, const char* key);
// "shadow_bolt" -> "Shadow Bolt".
std::string spoken_name(std::string name);
// A stored voice as the speaking functions take it; null (the narrator) for anything else.
Json voice_json(const PyValue& voice);
bool in_list(const std::vector<std::string>& list, const std::string& what);

}  // namespace gravindor::party_detail
