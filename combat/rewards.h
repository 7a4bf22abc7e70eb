// Progression and rewards: the hero's experience and level-ups by the experience chart, the one
// reward dispatcher (experience, keys, gold, health, magic and fights with monsters), catalogue
// items into the bag, the use of bag items, curses and the gear bonus summary. Chests, finds,
// triggers, scenes, quests, NPC services, the victory rewards and the cheats pay through here.
// Main thread only.
#pragma once

#include <string>

#include "combat/combatant.h"
#include "base/json.h"

namespace gravindor {

inline constexpr int MAX_LEVEL = 30;

// Adds the points one by one, levelling up at every chart threshold met, up to level 30. In battle
// the lines wait in player.battle_rewards["messages"]; otherwise they are played at once.
void do_xp(int xp);

// `what` "monster" (amt a monster id: a battle against a copy of that monster), "xp" (the hero
// only), "key", "gold", "mp" or "hp"; any other kind, or no recipient, does nothing.
void do_reward(const fighter& who, const std::string& what, const Json& amt);
// (do_reward with a whole number, do_item and find_dict: combat/combatant.h.)

// `amt` units of a catalogue record into its bag list (party gear goes to the allies instead).
void reward_item(const Json& item, int amt);
// The same with a count read from data: a number's whole part; anything else 1.
void reward_item(const Json& item, const Json& amt);
// 1 when cursed; the hero wearing a cursed trinket becomes cursed here.
int is_cursed(const fighter& who);
// "+3 to attack, +2 to defense." and the like, or "No stat bonus.".
std::string describe_gear_bonuses(const Json& d);

}  // namespace gravindor
