// The quest journal: journal quests by stage (the main story among them), side quests that NPCs
// offer, the journal's sentences and spoken menu, the cue of every journal change, fetch quests
// failing when their item leaves the bag, and the main quest's fixed moves. Called by the hero's
// journal, NPC talk, selling, scenes, the new game and treasure rewards. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "base/json.h"

namespace gravindor {

class npc;

// The title of the main story quest, always the first pair of player.quests.
inline constexpr const char* MAIN_QUEST = "Chaos Rising";

// The first present NPC (npc_list) with that id whose record has a non-empty "quest"; null when
// there is none.
npc* side_quest_giver(const std::string& npc_id);
// A side quest is a kill quest only when its "kind" is "kill"; any other kind is a fetch quest,
// which completes only by handing its item over.
bool is_kill_quest(const Json& q);
// The journal sentence of the giver's quest in the progress record `state` ({state, base}).
std::string side_quest_text(const npc& giver, const Json& state);
// The quest's monster defeated since the quest was accepted, never below 0.
std::int64_t quest_kills(const Json& q, const Json& state);
// The spoken journal: journal quests first, then the side quests whose giver is present, until
// the player leaves with Escape.
void quest_menu();
// The sound boom, then "Your Quest Journal has been updated!".
void quest_journal_updated();
// After `item_name` has left the bag: when no copy is left, every active fetch quest for it whose
// giver is present fails, each with its own line and cue.
void quest_item_lost(const std::string& item_name);
// Sets the stage of the journal quest (appending the quest when the hero has not started it) and
// plays the cue, also when the stage was the same. A stage that is no whole number is logged
// and changes nothing.
void set_quest_stage(const std::string& name, const Json& stage);
// "start" makes the first pair the main quest at stage 1; the emerald's catalogue record makes it
// stage 2; either plays the cue. Anything else changes nothing.
void advance_quest(const Json& dict);

}  // namespace gravindor
