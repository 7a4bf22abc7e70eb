/*
 * Pays out a reward record in three steps, gold, experience and item, each skipped when its value
 * is missing or false. The hero is paid through do_reward with the value as it stands in the
 * record, while the allies gain experience only from a whole number. The item step can leave the
 * function early, which drops nothing else as long as it stays last.
 */
#include "story/rewards.h"

#include "combat/rewards.h"
#include "core/game_state.h"
#include "party/entry.h"
#include "party/party.h"
#include "base/pyrules.h"
#include "core/speaking.h"
#include "party/party.h"
#include "story/story_detail.h"
#include "world/world_objects.h"
#include "tables/tables.h"

namespace gravindor {

using story_detail::get;
using story_detail::text_of;

void give_quest_reward(const Json& r) {
    if (!py::truthy(r) || !r.is_object()) return;

    if (const Json& gold = get(r, "gold"); py::truthy(gold)) {
        do_reward(fighter(player), "gold", gold);
        distribute_gold_to_party(gold);
        talk("You received " + text_of(gold) + " gold!");
    }

    if (const Json& xp = get(r, "xp"); py::truthy(xp)) {
        talk("You earned " + text_of(xp) + " experience points!");
        do_reward(fighter(player), "xp", xp);
        const std::optional<std::int64_t> amount = story_detail::whole(xp);
        if (amount) {
            for (const std::string& name : player.party) {
                // A party name without a roster entry is passed over, as is an ally who is not
                // alive.
                const ally_entry* entry = player.roster.find(name);
                if (entry && entry->is_alive()) do_ally_xp(name, *amount);
            }
        } else {
            story_detail::log("reward " + story_detail::brief(r) +
                              ": \"xp\" is no whole number; no ally gains it");
        }
    }

    if (const Json& item = get(r, "item"); py::truthy(item)) {
        Record entry = find_catalog_item(text_of(item));
        if (!entry) return;
        std::int64_t amount = 1;
        if (story_detail::has(r, "amount")) {
            std::optional<std::int64_t> n = story_detail::whole(get(r, "amount"));
            // Gold and experience are already paid here, so a bad amount costs only the item. An
            // amount of 3 is passed on as 3, and a record without the key counts as 1.
            if (!n) {
                story_detail::log("reward " + story_detail::brief(r) +
                                  ": \"amount\" is no whole number; the item is not given");
                return;
            }
            amount = *n;
        }
        reward_item(*entry, amount);
    }
}

Record find_catalog_item(const std::string& name) {
    return tables::find_item_by_name(name);
}

}  // namespace gravindor
