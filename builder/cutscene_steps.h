// The kinds of cutscene step the builder knows: the fifteen it can make and the six only a
// hand-written scenes file holds, the record a new step starts from, the one-line spoken summary
// of a step, and the check that tells why an edited step could not play.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "builder/labelled.h"
#include "base/json.h"

namespace builder {

// The key is the step's `type`.
using StepType = Labelled;
inline constexpr std::array<StepType, 15> STEP_TYPES = {{
    {"Someone speaks", "say"},
    {"Narration", "narrate"},
    {"A sound effect", "sound"},
    {"Music", "music"},
    {"A pause", "delay"},
    {"Fade the music out", "fadeout"},
    {"Wait for a key press", "press_key"},
    {"Ask the player a question", "choice"},
    {"Give gold or an item", "give"},
    {"Advance a quest", "quest"},
    {"Teleport the player", "teleport"},
    {"Start a battle", "battle"},
    {"Change the player's rank", "rank"},
    {"Play another cutscene", "scene"},
    {"Start a concert", "concert"},
}};
inline constexpr std::array<std::string_view, 6> GAME_ONLY_KINDS = {"npc_say", "if", "flag", "take", "xp", "remove_npc"};

inline constexpr std::array<std::pair<std::string_view, std::string_view>, 10> VOICE_NAMES = {{
    {"minister", "The minister"},
    {"queen", "The queen"},
    {"males", "A man, random"},
    {"females", "A woman, random"},
    {"boys", "A boy, random"},
    {"girls", "A girl, random"},
    {"goys", "Goys"},
    {"hilda", "Hilda"},
    {"lilboss_male", "Lil Boss, male"},
    {"lilboss_female", "Lil Boss, female"},
}};

// A new record of the kind, sharing no list with any other; null for a kind nothing makes.
Json default_step(std::string_view kind);
std::string step_text(const Json& step);
// Why the step cannot play, or nothing when it can.
std::optional<std::string> step_problem(const Json& step);

std::string voice_name(const std::string& key);
// 2500 -> "2.5 seconds", 1000 -> "1 second".
std::string seconds(const Json& ms);
// The first cutscene of scenes_list with that id; null for none (and always for a null id).
Json* scene_named(const Json& scene_id);
std::string scene_name(const Json& scene_id);
// "12, 7" for a tile, "x 3 to 9, y 4 to 6" for an area.
std::string spot_text(const Json& c);
std::string give_text(const Json& s);
// The concerts as the concert player lists them; empty when they cannot be read.
Json concert_list();
std::string concert_name(const Json& cid);
// A value written into a spoken summary: texts as they stand, true as "True", null as "None".
std::string text_form(const Json& v);
// The value under `key` of a record; null when it is no record or lacks the key.
const Json& field(const Json& s, const char* key);
// That value as spoken text; the empty text for null.
std::string text_field(const Json& s, const char* key);

}  // namespace builder
