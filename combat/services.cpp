#include <algorithm>

#include "combat/combat.h"
#include "combat/rewards.h"
#include "combat/rules.h"
#include "combat/screen.h"
#include "core/game_state.h"
#include "base/hook_slots.h"
#include "menus/menus.h"
#include "core/speaking.h"
#include "world/world_objects.h"
#include "tables/tables.h"
#include "window/window.h"

namespace gravindor {

namespace {

void plain_attack() {
    fighter target = pick_player_target();
    if (!target) return;
    fighter self(player);
    std::string outcome = hit_or_miss(self.agility(), combat_agility(target));
    miss_crit_or_fail(self, target, outcome);
    if (outcome != "hit" && outcome != "critical") return;
    int damage = calc_damage_between(self, target);
    if (outcome == "critical") damage *= 2;
    target.take_damage(damage, std::nullopt, self);
}

std::vector<std::string> affordable_spells() {
    if (player.spells.empty() || player.mp[0] == 0 || player.mp[1] == 0 || player.stopped != 0) return {};
    std::vector<std::string> out;
    for (const std::string& name : player.spells)
        if (spell_cost(name) <= player.mp[0]) out.push_back(name);
    return out;
}

void carried_items_menu() {
    if (bag.items.empty()) return;
    std::optional<int> choice = scroll_menu(bag.items, true, "Select an item.");
    if (!choice || *choice < 1 || *choice > static_cast<int>(bag.items.size())) {
        if (in_combat()) battle_menu();
        return;
    }
    std::string item = bag.items[*choice - 1];
    fighter target = pick_ally_target();
    if (!target) return;
    do_item(item, fighter(player), target);
}

}  // namespace

namespace combat_hooks {
hook_slots::Hook<void()> hero_attack = plain_attack;
hook_slots::Hook<void()> hero_defend = [] {
    player.defending = true;
    talk(player.title() + " braces for the next attack.");
};
hook_slots::Hook<std::vector<std::string>()> workout_spells = affordable_spells;
hook_slots::Hook<double(const std::string&, double)> gear_effect = [](const std::string&, double fallback) {
    return fallback;
};
hook_slots::Hook<void()> items_menu = carried_items_menu;
hook_slots::Hook<void(const Json&)> advance_quest =
    hook_slots::unset<void(const Json&)>("combat_hooks::advance_quest");
const hook_slots::Register combat_slots = GRAVINDOR_HOOK_SLOTS(
    "combat_hooks::", hero_attack, hero_defend, workout_spells, gear_effect, items_menu, advance_quest);
}  // namespace combat_hooks

void install_combat_hooks() {
    hooks::battle = [](std::vector<Json> enemies) { battle(enemies); };
    hooks::do_reward = [](const std::string& what, const Json& amt) {
        do_reward(fighter(player), what, amt);
    };
    hooks::reward_item = [](const Json& item, const Json& amt) {
        reward_item(item, amt.is_number() ? static_cast<int>(amt.get<double>()) : 1);
    };
    hooks::roll_group_size = [] { return roll_group_size(); };
    hero_combat::fallen = [] {
        if (player.hp[0] <= 0) player.hp[0] = 0;
        game_over();
    };
    window::combat_area_provider = [](int w, int h) { return combat_area(w, h); };
}

}  // namespace gravindor
