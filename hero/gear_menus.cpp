// The bag's screens for the hero's own gear: the inventory menu, the equipment categories, the
// four gear menus and the swap that puts a carried piece on and the worn one back in the bag.

#include <algorithm>

#include "audio/sounds.h"
#include "hero/bag.h"
#include "combat/rewards.h"
#include "combat/combatant.h"
#include "core/game_state.h"
#include "hero/hero.h"
#include "hero/hero_detail.h"
#include "menus/menus.h"
#include "core/speaking.h"
#include "tables/tables.h"
#include "window/window.h"

namespace gravindor {

namespace {

// What sets one gear menu apart from another. The kind must be the word of an existing slot,
// because gear_menu follows the result of slot_of without a test.
struct GearMenu {
    const char* kind;         // the slot word
    const char* empty_start;  // then the hero's title and "'s inventory."
    const char* prompt;
};
// The opening text ends in a space because the title is joined straight onto it.
const GearMenu kWeapons{"weapon", "There are no weapons in ", "Select a weapon."};
const GearMenu kShields{"shield", "There are no shields in ", "Select an item."};
const GearMenu kArmor{"armor", "There is no armor in ", "Select an item."};
const GearMenu kTrinkets{"trinket", "There are no trinkets in ", "Select an item."};

// Returns nullptr for a word that no slot has. The three-argument swap_gear relies on this to
// ignore an unknown kind.
const hero_detail::WornSlot* slot_of(const std::string& kind) {
    for (const hero_detail::WornSlot& slot : hero_detail::gear_slots())
        if (kind == slot.word) return &slot;
    return nullptr;
}

// Stays silent if the weapon has no row, the row lacks the key, or the value is not text, so
// swap_gear can call it for any weapon.
void play_row_sound(const std::string& weapon, const char* key) {
    Record row = find_dict(weapon, tables::weapon_list);
    if (!row) return;
    auto s = row->find(key);
    if (s != row->end() && s->is_string()) sounds::sound_play(s->get<std::string>(), 1, 1);
}

void gear_menu(bag_item& bag_, const GearMenu& menu) {
    const hero_detail::WornSlot& slot = *slot_of(menu.kind);
    // A reference to the bag's own list, so a discard below changes the bag itself.
    std::vector<std::string>& list = bag_.*slot.carried;
    if (list.empty()) {
        error(menu.empty_start + player.title() + "'s inventory.");
        return;
    }
    std::optional<int> choice = scroll_menu(list, true, std::string(menu.prompt));
    if (!choice) return;
    // A copy is needed: both discarding and equipping erase the entry from the list, and the name
    // is still spoken afterwards.
    const std::string name = list[static_cast<std::size_t>(*choice - 1)];
    Record row = find_dict(name, *slot.catalogue);
    // A name the catalogue lacks is still offered: it reads with no bonus.
    if (row && row->contains("name") && (*row)["name"].is_string())
        talk((*row)["name"].get<std::string>());
    else
        talk(name);
    // Without a row an empty object is described instead, which avoids following a null record.
    talk(describe_gear_bonuses(row ? *row : Json::object()));

    std::optional<int> action =
        scroll_menu({"Equip", "Discard"}, true, std::string("What would you like to do?"));
    if (!action) return;
    if (*action == 2) {
        // Erases one copy only, so a second piece of the same name stays in the bag.
        list.erase(std::find(list.begin(), list.end(), name));
        talk("You toss away " + name + ".");
        return;
    }
    bag_.swap_gear(player, name, menu.kind);
}

}  // namespace

void bag_item::inv_menu() {
    // Placeholders must go first, or a list holding only "nothing" would open as a menu instead of
    // being reported empty.
    sort_armor();
    std::optional<int> choice = scroll_menu(menu_list, true, std::string("Inventory Menu"));
    if (!choice) return;
    const std::string entry = menu_list[static_cast<std::size_t>(*choice - 1)];
    // Entries are told by their text, so menu_list can be reordered freely, but a renamed entry
    // must be renamed here as well.
    if (entry == "Items") {
        talk("Gold: " + std::to_string(gold) + ".");
        talk("Keys: " + std::to_string(keys));
        // Gold and keys are read out even when there are no items, and the visit then ends without
        // opening the list.
        if (!items.empty()) items_menu();
    } else if (entry == "Treasures") {
        if (!treasures.empty())
            treasures_menu();
        else
            error("You haven't found any treasures yet.");
    } else if (entry == "Equipment") {
        eq_menu();
    } else if (entry == "Party gear") {
        party_gear_menu();
    }
}

void bag_item::eq_menu() {
    std::optional<int> choice =
        scroll_menu({"Armor", "shields", "Weapons", "Trinkets"}, true, std::string("Select a category"));
    // Backing out leaves the choice empty, which equals none of these numbers, so nothing opens.
    // The numbers follow the order of the labels above.
    if (choice == 1) armor_menu();
    if (choice == 2) shields_menu();
    if (choice == 3) weapons_menu();
    if (choice == 4) trinkets_menu();
}

void bag_item::weapons_menu() {
    gear_menu(*this, kWeapons);
}
void bag_item::shields_menu() {
    gear_menu(*this, kShields);
}
void bag_item::armor_menu() {
    gear_menu(*this, kArmor);
}
void bag_item::trinkets_menu() {
    gear_menu(*this, kTrinkets);
}

// Finds the kind by looking for the name in every carried list. The loop does not stop at the
// first match, so if two kinds share the name, the later slot decides. A name that is not carried
// changes nothing.
void bag_item::swap_gear(hero& who, const std::string& what) {
    std::optional<std::string> kind;
    for (const hero_detail::WornSlot& slot : hero_detail::gear_slots()) {
        const std::vector<std::string>& list = this->*slot.carried;
        if (std::find(list.begin(), list.end(), what) != list.end()) kind = slot.word;
    }
    if (kind) swap_gear(who, what, *kind);
}

// Carrying dagger and sword with a club in hand, equipping the sword leaves dagger and club in the
// bag. The pieces always move through this bag's lists, whoever is wearing them.
void bag_item::swap_gear(hero& who, const std::string& what, const std::string& kind) {
    const hero_detail::WornSlot* slot = slot_of(kind);
    if (!slot) return;
    // Only the list of the kind being put on gives up its copy: a name that two kinds share stays
    // in the other list.
    std::vector<std::string>& list = this->*slot->carried;
    auto copy = std::find(list.begin(), list.end(), what);
    // Leaves before the worn slot is touched, so a piece that is not carried cannot be put on.
    if (copy == list.end()) return;
    // The name passed in must not refer to an element of this list, because it is read again after
    // this erase.
    list.erase(copy);

    std::string& worn = who.*slot->worn;
    const std::string old = worn;
    const bool weapon = kind == "weapon";
    // An empty slot returns nothing to the bag, which keeps the placeholder out of the carried
    // list.
    if (old != "nothing") {
        list.push_back(old);
        if (weapon) play_row_sound(old, "unequip_sound");
        talk(who.name + " unequipped " + old + ".");
        // Separates the two weapon sounds, and is needed only when an old weapon has just come
        // off.
        if (weapon) window::do_wait(500);
    }
    worn = what;
    if (weapon) play_row_sound(what, "equip_sound");
    talk(who.name + " equipped " + what + ".");
}

}  // namespace gravindor
