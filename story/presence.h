// NPC presence: NPCs of the night or the day, and NPCs gone for good ("gone:" flags). A present NPC
// is in item_list, npc_list and (chatty or minstrel) chatty_list and opens its wall tile; an absent
// one is in none of them. Synced after a restore, when play resumes and on every clock tick; the
// NPC module keeps all_npcs, every NPC present or not. Main thread only.
#pragma once

#include <string>

namespace gravindor {

class npc;

// False while its "gone:" flag is set; otherwise by its record's "when": "night" only at night,
// "day" only by day, anything else always.
bool npc_should_be_present(npc& n);
// Adds the NPC to item_list, npc_list and (by its types) chatty_list, and opens its wall tile, or
// takes it out of all of them. Nothing changes when it is already as asked.
void set_npc_present(npc& n, bool present);
// Every NPC with a "when" or a "gone:" flag brought in line with npc_should_be_present; the
// others are left as they are.
void sync_npc_presence();
// Sets the NPC's "gone:" flag (also for an id no NPC has) and syncs at once.
void remove_npc_for_good(const std::string& npc_id);

}  // namespace gravindor
