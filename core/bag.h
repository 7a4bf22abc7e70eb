// The bag: everything the hero carries but does not wear, held by name (spare gear of the four
// kinds, gold, enchanted keys, key items, usable items and gear kept for allies). Its one instance
// is the global `bag`; rewards, shops, locks, quests, saving and restoring change the fields
// directly. The bag's menus live in their own files.
#pragma once

#include <string>
#include <vector>

namespace gravindor {

class bag_item {
  public:
    // An empty bag: no gear, no items, no key items, 0 gold and 0 keys.
    bag_item();

    std::vector<std::string> weapons;
    std::vector<std::string> armor;
    std::vector<std::string> shields;
    std::vector<std::string> trinkets;
    int gold = 0;
    int keys = 0;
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
