// The bag's screens for ally gear: the category menu and the offer of a piece to an ally, who
// takes it only when it suits the ally's class and beats what the ally wears.

#include <algorithm>

#include "hero/bag.h"
#include "combat/combatant.h"
#include "core/game_state.h"
#include "menus/menus.h"
#include "party/party.h"
#include "base/rng.h"
#include "core/speaking.h"

namespace gravindor {

namespace {

// Returns the bag's own list, not a copy, so that give_item_menu can take the given piece out of
// it. An unknown slot word yields null, and the menu then closes without a word.
std::vector<std::string>* party_list(bag_item& b, const std::string& slot) {
    if (slot == "weapon") return &b.party_weapons;
    if (slot == "armor") return &b.party_armor;
    if (slot == "shield") return &b.party_shields;
    if (slot == "trinket") return &b.party_trinkets;
    return nullptr;
}

// Looks the slot up in the shared gear table, so a slot missing there gives null and the offer
// stops before the bag is touched.
const std::vector<Record>* party_catalogue(const std::string& slot) {
    for (const GearSlot& s : PARTY_GEAR_SLOTS())
        if (s.slot == slot) return s.catalog;
    return nullptr;
}

// Speaks one line drawn at random, so `lines` must hold at least one.
void ally_says(ally_entry& entry, const std::vector<std::string>& lines) {
    ally_speak(entry, lines[rng::below(lines.size())]);
}

}  // namespace

void bag_item::party_gear_menu() {
    static const char* const kSlots[] = {"weapon", "armor", "shield", "trinket"};
    for (;;) {
        std::optional<int> choice =
            scroll_menu({"Weapons", "Armor", "Shields", "Trinkets"}, true, std::string("Select a category"));
        if (!choice) return;
        // Menu answers count from 1: "Shields" is answer 3 and reads kSlots[2], so the labels and
        // kSlots must keep the same order. Whatever comes of the offer, the loop shows the
        // categories again until the player backs out.
        give_item_menu(kSlots[*choice - 1]);
    }
}

void bag_item::give_item_menu(const std::string& slot) {
    std::vector<std::string>* list = party_list(*this, slot);
    if (!list) return;
    if (list->empty()) {
        error("You aren't holding any " + slot + "s for your party.");
        return;
    }
    std::vector<std::string> names;
    // The list holds one entry per piece carried, so a name can repeat. The menu shows each name
    // once, in the order first met: two bows around a staff read as bow, staff.
    for (const std::string& n : *list)
        if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    std::optional<int> choice = scroll_menu(names, true, std::string("Select an item."));
    if (!choice) return;
    const std::string piece = names[static_cast<std::size_t>(*choice - 1)];

    if (player.party.empty()) {
        error("You have no one to give this to.");
        return;
    }
    std::vector<std::string> people = player.party;
    people.push_back("Nevermind");
    std::optional<int> who = scroll_menu(people, true, "Give " + piece + " to whom?");
    // "Nevermind" stands last, so its answer equals the size of `people`: with two allies it is 3.
    if (!who || *who == static_cast<int>(people.size())) return;
    const std::string ally = people[static_cast<std::size_t>(*who - 1)];

    ally_entry* entry = player.roster.find(ally);
    const std::vector<Record>* catalogue = party_catalogue(slot);
    Record row = catalogue ? find_dict(piece, *catalogue) : nullptr;
    // Both the roster entry and the catalogue row are dereferenced below, so the offer ends here
    // if either is missing, with the bag unchanged.
    if (!entry || !row) return;

    std::optional<std::string> piece_class;
    if (auto c = row->find("class"); c != row->end() && c->is_string()) piece_class = c->get<std::string>();
    // A special ally refuses before classes are even compared. Suitability comes before quality,
    // so a piece of the wrong class gets this refusal however good it is.
    if (entry->is_special() || entry->class_name() != piece_class) {
        talk(ally + " has no use for " + piece + " and declines it.");
        ally_says(*entry, {"No thanks, I have no use for that.", "That's not really my kind of thing."});
        return;
    }
    if (ally_wants_item(*entry, slot, *row)) {
        // Removes a single copy, so further pieces of the same name stay in the bag. `piece` is a
        // separate string and can still be used after the erase.
        list->erase(std::find(list->begin(), list->end(), piece));
        give_item_to_ally(*entry, slot, piece);
        talk(ally + " gladly accepts " + piece + "!");
        ally_says(*entry, {"Thanks, I could use this!", "Perfect, just what I needed.",
                           "This'll serve me well. Thank you!"});
        return;
    }
    talk(ally + " already has something just as good, and declines " + piece + ".");
    ally_says(*entry, {"No thanks, I've already got something just as good.",
                       "I'll pass -- what I have works fine."});
}

}  // namespace gravindor
