// The bag's own screens and helpers: the items menu, the treasures menu, the quick slots, item
// counts, the clearing of the gear lists and gold with a message.

#include <algorithm>

#include "hero/bag.h"
#include "combat/combat.h"
#include "combat/combatant.h"
#include "core/game_state.h"
#include "menus/menus.h"
#include "base/pyrules.h"
#include "core/speaking.h"
#include "world/world_lists.h"
#include "world/world_objects.h"
#include "tables/tables.h"

namespace gravindor {

namespace {

// Matches the whole name exactly, case included.
bool holds(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Returns the first object of that name, or nullptr when none carries it, so callers test the
// result before using it.
treasure* treasure_named(const std::string& name) {
    for (treasure* t : treasures_list)
        if (t->name == name) return t;
    return nullptr;
}


}  // namespace

void bag_item::quick_use(int num) {
    // The number counts from zero. One outside the slots is ignored without a sound, unlike an
    // empty slot, which gives the error cue.
    if (num < 0 || num >= static_cast<int>(player.quick_items.size())) return;
    const std::string name = player.quick_items[static_cast<std::size_t>(num)];
    if (name == "nothing") {
        error();
        return;
    }
    // A held treasure wins over an item of the same name. If no treasure object answers to the
    // name, control falls through to the items.
    if (holds(treasures, name)) {
        if (treasure* t = treasure_named(name)) {
            t->use();
            return;
        }
    }
    if (holds(items, name)) {
        do_item(name, fighter(player), fighter(player));
        return;
    }
    // Reached when the slot still names something the bag no longer holds.
    error();
}

void bag_item::treasures_menu() {
    std::optional<int> choice = scroll_menu(treasures, true, "Which treasure do you want to use?");
    if (!choice) return;
    // Menu choices count from one, hence the subtraction before indexing.
    if (treasure* t = treasure_named(treasures[static_cast<std::size_t>(*choice - 1)])) t->do_huh();
}

void bag_item::items_menu() {
    const std::vector<std::pair<std::string, int>> counts = sort_bag_items();
    if (counts.empty()) {
        error("You carry no items.");
        return;
    }
    // The two lists run in parallel: a label such as "herb - 3" is shown, while the bare name at
    // the same index is what the later calls need.
    std::vector<std::string> labels, names;
    for (const auto& [name, count] : counts) {
        labels.push_back(name + " - " + std::to_string(count));
        names.push_back(name);
    }
    std::optional<int> choice = scroll_menu(labels, true, "Select an item.");
    if (!choice) {
        // Backing out during a fight reopens the battle menu; elsewhere it simply closes.
        if (in_combat()) battle_menu();
        return;
    }
    const std::string name = names[static_cast<std::size_t>(*choice - 1)];
    if (in_combat()) {
        fighter target = pick_ally_target();
        if (target) do_item(name, fighter(player), target);
        return;
    }

    talk(name);
    const bool quick = holds({player.quick_items.begin(), player.quick_items.end()}, name);
    const std::vector<std::string> actions{"Use", quick ? "Remove as quick item" : "Add to quick items"};
    std::optional<int> action = scroll_menu(actions, true, "What do you want to do with " + name + "?");
    if (!action) return;
    const std::string& entry = actions[static_cast<std::size_t>(*action - 1)];
    // The action is told by a word in its label, so rewording a label means changing the test here
    // too.
    if (entry.find("Remove") != std::string::npos) {
        set_quick_item(name, "remove");
    } else if (entry.find("Add") != std::string::npos) {
        set_quick_item(name, "add");
    } else if (entry.find("Use") != std::string::npos) {
        Record row = find_dict(name, tables::bag_items_list);
        const Json spell = row && row->contains("spell") ? (*row)["spell"] : Json();
        // Only these two spells ask for a target outside combat. An item with no row or no spell
        // leaves a null value, which equals neither word, so it is used on the hero.
        if (spell == "heal" || spell == "healmore") {
            fighter target = pick_ally_target();
            if (target) do_item(name, fighter(player), target);
        } else {
            do_item(name, fighter(player), fighter(player));
        }
    }
}

// Despite the name, the order is that of first appearance: herb, rope, herb gives (herb, 2),
// (rope, 1).
std::vector<std::pair<std::string, int>> bag_item::sort_bag_items() const {
    std::vector<std::pair<std::string, int>> out;
    for (const std::string& name : items) {
        if (std::any_of(out.begin(), out.end(), [&](const auto& p) { return p.first == name; })) continue;
        out.emplace_back(name, static_cast<int>(std::count(items.begin(), items.end(), name)));
    }
    return out;
}

// Drops the "nothing" placeholders from the four gear lists and leaves the order of the rest
// alone.
void bag_item::sort_armor() {
    for (std::vector<std::string>* list : {&weapons, &armor, &shields, &trinkets})
        std::erase(*list, "nothing");
}

// Fills %n with the name and %a with the amount, so "%n finds %a." with 5 ends in "finds 5 gold
// coins." An empty fighter gives an empty name. The reward is handed over before the line is
// spoken.
void bag_item::money(int amt, const fighter& who, const std::string& msg) {
    std::string line = msg;
    line = py::replace(line, "%n", who ? who.name() : std::string());
    line = py::replace(line, "%a", std::to_string(amt) + " gold coins");
    do_reward(who, "gold", amt);
    talk(line);
}

}  // namespace gravindor
