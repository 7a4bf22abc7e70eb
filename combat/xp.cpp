/*
 * Adds experience to the hero and raises the level whenever the total lands on a threshold of the
 * table. Each level applies its row's gains and then tells of them, aloud outside battle or
 * through the battle's reward messages during one.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "audio/sounds.h"
#include "combat/rewards.h"
#include "core/game_state.h"
#include "menus/menus.h"
#include "core/speaking.h"
#include "world/world_objects.h"
#include "tables/tables.h"
#include "window/window.h"

namespace gravindor {

namespace {

// The last row whose threshold is exactly this total.
const tables::XpRow* row_reached_at(int total) {
    const tables::XpRow* found = nullptr;
    // Runs through the whole table without stopping, so a later row with the same threshold wins.
    for (const tables::XpRow& row : tables::xp_chart)
        if (row.xp == total) found = &row;
    return found;
}

// Raises the maximum and refills to it: 5 of 20 with a gain of 4 becomes 24 of 24, and a gain of 0
// still refills.
void raise_both(std::array<int, 2>& pair, int gain) {
    pair[1] += gain;
    pair[0] = pair[1];
}

void level_up(const tables::XpRow& row) {
    player.level += 1;
    std::vector<std::string> lines{"You have advanced to level " + std::to_string(player.level) + "!"};
    auto gained = [&](const char* what, int value) {
        if (value != 0)
            lines.push_back(std::string("Your ") + what + " has increased by " + std::to_string(value) + ".");
    };
    player.strength += row.str;
    gained("strength", row.str);
    player.agility += row.agi;
    gained("agility", row.agi);
    raise_both(player.hp, row.hp);
    gained("health", row.hp);
    raise_both(player.mp, row.mp);
    gained("magic", row.mp);
    if (row.spell &&
        std::find(player.spells.begin(), player.spells.end(), *row.spell) == player.spells.end()) {
        player.spells.push_back(*row.spell);
        lines.push_back("You have learned " + *row.spell + "!");
    }

    if (in_combat()) {
        Json& messages = player.battle_rewards["messages"];
        // Made only when not yet a list, so lines from an earlier level in the same battle are
        // kept.
        if (!messages.is_array()) messages = Json::array();
        for (const std::string& line : lines) messages.push_back(line);
        return;
    }
    sounds::sound_play(sounds::levelup_sound, 0.25, 0.25);
    window::do_wait(1250);
    for (const std::string& line : lines) talk(line);
    holdup(1);
}

}  // namespace

void do_xp(int xp) {
    // Points go in singly because thresholds match only exactly: from 5, adding 4 at once would
    // jump over a threshold at 7.
    for (int point = 0; point < xp; ++point) {
        // At the top level the remaining points are dropped.
        if (player.level >= MAX_LEVEL) return;
        player.xp += 1;
        if (const tables::XpRow* row = row_reached_at(player.xp)) level_up(*row);
    }
}

}  // namespace gravindor
