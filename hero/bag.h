// The bag: everything the hero carries but does not wear, held by name (spare gear of the four
// kinds, gold, enchanted keys, key items, usable items and gear kept for allies). Its one instance
// is the global `bag`; rewards, shops, locks, quests, saving and restoring change the fields
// directly. The main loop, the pause menu and the battle menu open its screens (hero/bag_menus.cpp,
// hero/gear_menus.cpp, hero/gear_menus_party.cpp).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gravindor {

class hero;
class fighter;

class bag_item {
  public:
    // An empty bag: no gear, no items, no key items, 0 gold and 0 keys.
    bag_item();

    // Uses what quick slot `num` (0 to 9) holds: a key item, else an item on the hero.
    void quick_use(int num);
    void treasures_menu();
    // One pass of the items menu; in battle, Escape brings the battle menu back.
    void items_menu();
    // The distinct item names with their counts, in order of first appearance.
    std::vector<std::pair<std::string, int>> sort_bag_items() const;
    // Puts `what` from the bag on `who`, and the piece worn before back into the bag. Without a
    // kind, the kind is the last of weapon, armor, shield, trinket whose list holds the name.
    // Only that kind's list gives up a copy.
    void swap_gear(hero& who, const std::string& what);
    void swap_gear(hero& who, const std::string& what, const std::string& kind);
    // Takes "nothing" out of the four gear lists.
    void sort_armor();
    void inv_menu();
    // The ally gear category menu, until Escape.
    void party_gear_menu();
    // slot: "weapon", "armor", "shield" or "trinket".
    void give_item_menu(const std::string& slot);
    void weapons_menu();
    void shields_menu();
    void armor_menu();
    void trinkets_menu();
    void eq_menu();
    // Grants `amt` gold to `who` and says `msg` with "%n" (the name) and "%a" (the amount) filled.
    void money(int amt, const fighter& who, const std::string& msg);

    std::vector<std::string> weapons;
    std::vector<std::string> armor;
    std::vector<std::string> shields;
    std::vector<std::string> trinkets;
    int gold = 0;
    int keys = 0;
    // The fullest purse and key ring a game reaches: what the max_gold and max_keys cheats fill.
    static constexpr int kMostGold = 1'000'000;
    static constexpr int kMostKeys = 100;
    std::vector<std::string> treasures;  // key items
    std::vector<std::string> items;      // usable items, one entry per copy
    std::vector<std::string> party_weapons;
    std::vector<std::string> party_armor;
    std::vector<std::string> party_shields;
    std::vector<std::string> party_trinkets;
    // The inventory menu's entries; not kept in a save.
    std::vector<std::string> menu_list{"Equipment", "Items", "Treasures", "Party gear", "Go back"};
};

}  // namespace gravindor
