// Reading world records for the world objects and maps: required keys with messages that say
// where and what, whole numbers and tiles as the data writes them, Python's comparison of
// values, and the monster-id check shared by encounters, guardians and chests. Nothing outside
// the world objects and maps uses it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "world/world_objects.h"

namespace gravindor::world_detail {

inline constexpr std::string_view kTag = "world";

// Whether a record value is the text `word` exactly.
inline bool is_word(const Json& kind, std::string_view word) {
    return kind.is_string() && kind.get_ref<const std::string&>() == word;
}

// `kind` "exit" and the record give: exit "th_exit" (the great doors).
std::string label(std::string_view kind, const Json& d);
[[noreturn]] void bad(std::string_view kind, const Json& d, std::string_view key, const Json* value,
                      std::string_view expected);

// The value under `key`; WorldDataError when the record lacks it.
const Json& need(std::string_view kind, const Json& d, std::string_view key);
// A whole number as the data writes one: an integer, a float (its fraction dropped) or a truth
// value; nothing for anything else.
std::optional<int> try_whole(const Json& v);
int whole(std::string_view kind, const Json& d, std::string_view key);
Tile tile(std::string_view kind, const Json& d, std::string_view key);
std::string text(std::string_view kind, const Json& d, std::string_view key);
// A text, a number or null as the save and the spoken lines want it; nothing for the rest.
std::optional<std::string> optional_text(const Json& v);
// The map whose number is the record's `key`.
grid_map& map_number(std::string_view kind, const Json& d, std::string_view key);

// [x1, x2, y1, y2] from four numbers; nothing for anything else.
std::optional<Rect> try_rect(const Json& v);
std::optional<Tile> try_tile(const Json& v);

using ::py_equal;
// Python's value == 0.
bool is_zero(const Json& v);
// str() of a number as Python writes it; a text as it is.
std::string number_text(const Json& v);

bool contains(const std::vector<std::string>& list, std::string_view what);

// The monster records of the ids that monsters_by_id holds, copied, in order. Unknown ids are
// left out and each is logged once, naming `where`.
std::vector<Json> known_monsters(const Json& ids, const std::string& where);
// The ids of `ids` that monsters_by_id holds (unknown ones logged once, naming `where`).
std::vector<std::string> known_monster_ids(const Json& ids, const std::string& where);

}  // namespace gravindor::world_detail
