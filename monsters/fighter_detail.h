// What the fighter sources share among themselves: record reading, the living members of a battle
// list, spell records, paying magic points and the roster ally's own voice. Not for other modules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "combat/combatant.h"
#include "base/json.h"
#include "party/entry.h"

namespace gravindor::fighter_detail {

double number_or(const Json& record, const char* key, double fallback);
bool truthy_key(const Json& record, const char* key);
// The members of a battle list with hit points left, in list order.
std::vector<fighter> living(const std::vector<monster_ptr>& list);
// The record of tables::spell_list with that "name", or null.
Record spell_record(const std::string& name);
// The second element of a spell record's "effects", fraction dropped; 0 without one.
int spell_amount(const Record& spell);
// A caster with magic points pays the cost, never going below 0; one without casts for free.
void pay_mp(monster& caster, int cost);
// The roster entry under the combatant's name: only party members have one.
ally_entry* roster_entry_of(const monster& m);
bool contains(const std::vector<std::string>& list, const std::string& what);
// A roster member says one of the lines in its own voice; others say nothing.
void speak_as(const monster& m, const std::vector<std::string>& lines);
// A uniform whole number from 0 to 99: "a chance of N in 100" is percent() < N.
int percent();
// Hit points left as a share of the most, 1 for a fighter without a most.
double hp_ratio(const fighter& f);

}  // namespace gravindor::fighter_detail
