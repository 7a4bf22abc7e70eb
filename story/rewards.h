// Rewards described by data: the reward record of a completed side quest and the experience a
// scene gives (gold shared with the party, experience for the hero and every living ally, then
// an item), and the look-up of an item by name in the item catalogues. The NPC conversation and
// the scene steps call these. Main thread only.
#pragma once

#include <string>

#include "base/json.h"

namespace gravindor {

// Pays a reward record {gold, xp, item, amount}, each key optional, in that order; null or an
// empty record pays nothing. An item no catalogue holds is skipped without a word.
void give_quest_reward(const Json& r);

// The first record named exactly `name` in the weapons, armour, shields, trinkets, bag items and
// treasures, in that order; null when none is.
Record find_catalog_item(const std::string& name);

}  // namespace gravindor
