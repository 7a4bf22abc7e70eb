// The builder's journal quests: the main quests of quests.json with a journal text per stage
// number, the pages that add, rename and delete them and their stages, and the file form the
// export writes. The records are the game's live ones in tables::all_quests, changed in place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace builder {

// The quest's stage numbers, ascending (10 after 9); its name and other keys are not stages.
std::vector<std::int64_t> quest_stages(const Json& q);
// The very first record of all_quests (not an equal copy): the quest the game itself moves.
bool is_main_quest(const Json& q);
// The cutscenes holding a quest step for `name` (at `stage` when given), each once, in list order:
// the cutscene's name, else its id, else "?".
std::vector<std::string> scenes_using(const std::string& name, std::optional<std::int64_t> stage = std::nullopt);
// quests.json as the game reads it: per quest its name, then its stages in ascending order.
Json quests_for_export();

bool quests_menu();
void quest_page(Json& q);
void stage_page(Json& q, std::int64_t k);

}  // namespace builder
