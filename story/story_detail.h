// What the story sources share among themselves: reading values out of world records the way the
// game's data expects, the one way a story sound is played, and the story's log lines.
// Not for other modules.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace gravindor {
class item;
}  // namespace gravindor

namespace gravindor::story_detail {

inline constexpr std::string_view kTag = "story";

void log(std::string_view message);
// True the first time `key` is asked about in this process: a broken trigger, scene trigger or
// exit hour is met at every step or tick and is logged once.
bool first_report(const std::string& key);

// The value under `key`, or null when the key is absent or `record` is no object.
const Json& get(const Json& record, std::string_view key);
// Whether `record` is an object holding `key`.
bool has(const Json& record, std::string_view key);

// A value as a name or line: a text as it is, a number as Python prints it, null as the empty
// text, anything else as its JSON.
std::string text_of(const Json& v);

// Python's int() of a data value: a whole number, a fraction cut toward zero, a text that spells a
// whole number. Nothing for anything else (the caller reports it).
std::optional<std::int64_t> whole(const Json& v);

// The names of a flag list: a list gives its elements as texts, a single text is a list of one,
// null and anything else give none.
std::vector<std::string> names_of(const Json& v);

// A sound named by world data, looked up only in the sound table and the sound archive. A name
// that holds no sound is logged with `who` (what asked for it) and plays nothing.
void play_sound_name(const Json& name, double lvol, double rvol, std::string_view who);

// A short JSON text of a record for log lines.
std::string brief(const Json& v);

// A copy with the keys of every object sorted: what a trigger key is made from, so that saved
// games find the same key however the record's keys were ordered in the file.
nlohmann::json sorted_copy(const Json& v);

// Where a story move (a scene's or a trigger's teleport) has set the hero down, said as R says it:
// the map's name, then the part of it the hero stands in, which the next step then does not
// announce again.
void say_where_set_down();

// The id of a placed thing as text ("" for one without an id): an exit's, a chest's, an
// obstacle's or an NPC's own.
std::string id_text(const item& x);

}  // namespace gravindor::story_detail
