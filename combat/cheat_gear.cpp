/*
 * Acts on the "mbsgearhoard" key in two steps that do_cheat runs one after the other. The first
 * uses up the key and fills the bag from the item tables; the second puts the best fitting gear on
 * the regular allies in the party and looks at no key itself, so its caller must have tested for
 * one.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "combat/cheats.h"
#include "core/game_state.h"
#include "base/json.h"
#include "party/party.h"
#include "tables/tables.h"

namespace gravindor {

namespace {

// A stat that is missing or not a number counts as 0, so such a record can still be compared.
double stat_of(const Json& record, const std::string& stat) {
    auto it = record.find(stat);
    return it != record.end() && it->is_number() ? it->get<double>() : 0;
}

}  // namespace

void cheat_gear() {
    auto key = std::find(player.cheats.begin(), player.cheats.end(), "mbsgearhoard");
    if (key == player.cheats.end()) return;
    player.cheats.erase(key);

    const std::vector<std::pair<const tables::Table*, std::vector<std::string>*>> pairs = {
        {&tables::treasures_dicts, &bag.treasures}, {&tables::trinkets_list, &bag.trinkets},
        {&tables::weapon_list, &bag.weapons},       {&tables::armor_list, &bag.armor},
        {&tables::shield_list, &bag.shields},       {&tables::bag_items_list, &bag.items}};
    for (auto& [catalogue, list] : pairs) {
        for (const Record& r : *catalogue) {
            if (!r || !r->is_object()) continue;
            std::string name = record_text(*r, "name");
            if (name == "nothing" || std::find(list->begin(), list->end(), name) != list->end()) continue;
            // Quest items stay out of the hoard. The test compares list addresses, so it holds for
            // the items table alone.
            if (list == &bag.items && record_text(*r, "type") == "quest") continue;
            list->push_back(name);
        }
    }
}

void cheat_gear_party() {
    for (const std::string& name : player.party) {
        ally_entry* entry = player.roster.find(name);
        if (!entry || entry->is_special()) continue;
        std::optional<std::string> cls = entry->class_name();
        for (const GearSlot& slot : PARTY_GEAR_SLOTS()) {
            const Json* best = nullptr;
            for (const Record& r : *slot.catalog) {
                if (!r || !r->is_object() || !r->contains("price") || (*r)["price"].is_null()) continue;
                auto c = r->find("class");
                // An ally without a class takes records whose class is an explicit null; a record
                // with no class key fits nobody.
                bool fits = c != r->end() && (cls ? *c == *cls : c->is_null());
                if (!fits) continue;
                // Strictly greater, so a tie keeps the earlier record: stats 4, 7, 7 pick the
                // first 7.
                if (!best || stat_of(*r, slot.stat) > stat_of(*best, slot.stat)) best = r.get();
            }
            if (best) entry->set_slot(slot.slot, record_text(*best, "name"));
        }
    }
}

}  // namespace gravindor
