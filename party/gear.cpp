/*
 * Moves gear and gold between the party's allies, the shared bag and the shops. A table of slots
 * ties each slot to a catalog and one stat; rewards and shopping both use it to recognise an item
 * and compare it with what an ally wears. Results are written straight into the roster entries and
 * the bag, so each step works with the gold and gear the step before has left. A shopping pass
 * lets allies buy gear first and potions second, gathers their spoken lines and plays them as one
 * cutscene.
 */
#include <algorithm>

#include "art2d/portraits.h"
#include "base/errlog.h"
#include "core/game_state.h"
#include "monsters/fighter_detail.h"
#include "party/party.h"
#include "party/party_detail.h"
#include "base/rng.h"
#include "core/speaking.h"
#include "world/world_objects.h"
#include "story/cutscene.h"
#include "tables/tables.h"

namespace gravindor {

using namespace party_detail;

namespace {

const std::vector<std::string> kGoldRemarks = {"Whoa, more gold for me!", "Every bit helps.",
                                               "Nice, I'll take that."};

// The pointer leads into the static slot table, so it stays valid; null marks an unknown slot name
// and callers must test for it.
const GearSlot* slot_of(const std::string& slot) {
    for (const GearSlot& s : PARTY_GEAR_SLOTS())
        if (s.slot == slot) return &s;
    return nullptr;
}

// An item's "class": absent and null both count as no class.
std::optional<std::string> class_of(const Json& item) {
    auto it = item.find("class");
    if (it == item.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// The first record with this name wins. The pointer is borrowed from the catalog's record and must
// not outlive it; null means no record has the name.
const Json* catalog_record(const std::vector<Record>& catalog, const std::string& name) {
    for (const Record& r : catalog)
        if (r && r->is_object() && r->value("name", Json()) == name) return r.get();
    return nullptr;
}

double worn_value(const ally_entry& entry, const GearSlot& slot) {
    return num(catalog_record(*slot.catalog, entry.slot(slot.slot)), slot.stat.c_str(), 0);
}

// No price and a price of 0 are different results: the first keeps an item from being bought, the
// second makes it free. Fractions are cut off, so 12.9 becomes 12.
std::optional<int64_t> gear_price(const Json& item) {
    auto it = item.find("price");
    if (it == item.end() || !it->is_number()) return std::nullopt;
    return static_cast<int64_t>(it->get<double>());
}

// An ally's own voice wins; otherwise one is picked by gender, with "male" standing in for a
// missing gender.
PyValue shopping_voice(const ally_entry& entry) {
    if (entry.piper && !entry.piper->is_none()) return *entry.piper;
    return pick_ally_voice(entry.gender.value_or("male"));
}

character_line ally_line(const ally_entry& entry, const PyValue& voice, const std::string& text) {
    character_line line;
    line.voice = voice;
    line.text = text;
    line.name = entry.name;
    line.portrait = portraits::get_ally_portrait(entry.to_json(), DIALOGUE_PORTRAIT_SIZE);
    return line;
}

// An entry without gold counts as having 0, here and wherever gold is changed below.
int64_t purse(const ally_entry& entry) {
    return entry.gold.value_or(Number(0)).as_int();
}

}  // namespace

// The order matters: allies shop in it, so gold spent on a weapon is gone before armor is looked
// at. Catalogs are held by address, so records loaded after the first call are still seen.
const std::vector<GearSlot>& PARTY_GEAR_SLOTS() {
    static const std::vector<GearSlot> slots = {{"weapon", &tables::party_weapons_list, "str"},
                                                {"armor", &tables::party_armor_list, "def"},
                                                {"shield", &tables::party_shields_list, "def"},
                                                {"trinket", &tables::party_trinkets_list, "def"}};
    return slots;
}

// Returns the bag's own list, so a push through it changes the bag. A slot added to the table
// above needs a branch here too, or stashing its items throws.
std::vector<std::string>& party_stash(const std::string& slot) {
    if (slot == "weapon") return bag.party_weapons;
    if (slot == "armor") return bag.party_armor;
    if (slot == "shield") return bag.party_shields;
    if (slot == "trinket") return bag.party_trinkets;
    throw std::invalid_argument("no party gear slot named " + slot);
}

// The whole record is compared, not just the name: an item with a catalog name but a different
// price belongs to no slot.
std::optional<std::string> which_party_slot(const Json& item) {
    for (const GearSlot& s : PARTY_GEAR_SLOTS())
        for (const Record& r : *s.catalog)
            if (r && py_equal(*r, item)) return s.slot;
    return std::nullopt;
}

void stash_party_item(const std::string& slot, const std::string& name) {
    party_stash(slot).push_back(name);
}

// The item must be strictly better: with 3 worn, another 3 is refused and a 4 is wanted. The
// classes must also match, so an item without a class does not suit an ally who has one.
bool ally_wants_item(const ally_entry& entry, const std::string& slot, const Json& item) {
    const GearSlot* s = slot_of(slot);
    if (!s || entry.is_special() || entry.class_name() != class_of(item)) return false;
    return num(&item, s->stat.c_str(), 0) > worn_value(entry, *s);
}

void give_item_to_ally(ally_entry& entry, const std::string& slot, const std::string& item_name) {
    // Checked before anything changes, so a bad slot name throws with the ally's gear untouched.
    if (!slot_of(slot)) throw std::invalid_argument("no party gear slot named " + slot);
    // The old name has to be copied before set_slot replaces it, or the worn item could not go
    // back to the stash. "nothing" marks an empty slot and is not stashed.
    std::string worn = entry.slot(slot);
    entry.set_slot(slot, item_name);
    if (worn != "nothing") stash_party_item(slot, worn);
}

void give_party_item_reward(const Json& item) {
    std::optional<std::string> slot = which_party_slot(item);
    if (!slot) return;
    std::string item_name = item.value("name", std::string());
    // Party order decides: the first member who wants the item takes it, even if a later one would
    // gain more from it.
    for (const std::string& name : player.party) {
        ally_entry* entry = player.roster.find(name);
        if (!entry || !ally_wants_item(*entry, *slot, item)) continue;
        give_item_to_ally(*entry, *slot, item_name);
        talk(entry->name + " takes " + item_name + " for their " + *slot + ".");
        return;
    }
    stash_party_item(*slot, item_name);
    talk("You obtained " + item_name + " and are holding onto it for your party.");
}

// The amount is not split. Each sharer gets all of it, so 30 gold with three sharers adds 90 in
// total. During combat the sharers are the living allies in the fight, otherwise the party members
// who are alive.
void distribute_gold_to_party(int64_t amt) {
    std::vector<std::string> sharers;
    if (in_combat()) {
        for (const fighter& f : fighter_detail::living(player.allies)) sharers.push_back(f.name());
    } else {
        for (const std::string& name : player.party) {
            const ally_entry* entry = player.roster.find(name);
            if (!entry || entry->is_alive()) sharers.push_back(name);
        }
    }
    for (const std::string& name : sharers)
        if (ally_entry* entry = player.roster.find(name))
            entry->gold = entry->gold.value_or(Number(0)) + Number(amt);

    // The random draw comes last, so no number is used up unless gold was gained, someone shared
    // it and both voice settings are on. About one payment in ten then gets a remark.
    if (amt > 0 && !sharers.empty() && setup.enhanced_voicing && setup.ally_chatter &&
        rng::randint(0, 99) < 10) {
        const std::string& who = rng::choice(sharers);
        if (ally_entry* entry = player.roster.find(who)) ally_speak(*entry, rng::choice(kGoldRemarks));
    }
}

void distribute_gold_to_party(const Json& amt) {
    if (amt.is_number()) distribute_gold_to_party(static_cast<int64_t>(amt.get<double>()));
}

// For each slot, buys the strongest item the ally can pay for that beats the worn one, and returns
// one line per purchase. The replaced item is sold, not stashed.
std::vector<character_line> ally_shop_upgrade_gear(ally_entry& entry, const Json& shop_ally_inv) {
    std::vector<character_line> steps;
    PyValue voice = shopping_voice(entry);
    for (const GearSlot& slot : PARTY_GEAR_SLOTS()) {
        std::string worn = entry.slot(slot.slot);
        const Json* worn_record = catalog_record(*slot.catalog, worn);
        double worn_stat = num(worn_record, slot.stat.c_str(), 0);

        const Json* best = nullptr;
        if (shop_ally_inv.is_array()) {
            for (const Json& item : shop_ally_inv) {
                if (!item.is_object() || which_party_slot(item) != slot.slot) continue;
                if (class_of(item) != entry.class_name()) continue;
                std::optional<int64_t> price = gear_price(item);
                double stat = num(&item, slot.stat.c_str(), 0);
                // The full price must be in the purse before the old item is sold: with 100 gold,
                // an item at 110 is passed over even if the sale would bring 20. The purse is read
                // afresh, so purchases for earlier slots count.
                if (!price || stat <= worn_stat || *price > purse(entry)) continue;
                // On equal stats the item listed first in the shop is kept.
                if (!best || stat > num(best, slot.stat.c_str(), 0)) best = &item;
            }
        }
        if (!best) continue;

        int64_t price = *gear_price(*best);
        int64_t refund = 0;
        // Half the catalog price comes back, rounded down. With 100 gold, a purchase at 80 and a
        // worn item priced 25, the ally ends with 100 - 80 + 12 = 32.
        if (worn_record)
            if (std::optional<int64_t> worn_price = gear_price(*worn_record)) refund = *worn_price / 2;
        entry.gold = entry.gold.value_or(Number(0)) - Number(price) + Number(refund);
        std::string bought = best->value("name", std::string());
        entry.set_slot(slot.slot, bought);
        std::string line = worn == "nothing" ? entry.name + " buys " + bought
                                             : entry.name + " sells " + worn + " and buys " + bought;
        steps.push_back(ally_line(entry, voice, line + " for " + std::to_string(price) + " gold."));
    }
    return steps;
}

std::vector<character_line> ally_shop_stock_potions(ally_entry& entry, const Json& shop_inv) {
    const std::string potion = "a green potion";
    bool sold_here =
        shop_inv.is_array() && std::any_of(shop_inv.begin(), shop_inv.end(), [&](const Json& item) {
            return item.is_object() && item.value("name", Json()) == potion;
        });
    if (!sold_here) return {};
    PyValue voice = shopping_voice(entry);
    const Record record = [&]() -> Record {
        for (const Record& r : tables::bag_items_list)
            if (r && r->is_object() && r->value("name", Json()) == potion) return r;
        return nullptr;
    }();
    // The shop's list only decides whether potions are sold here; the price is taken from the bag
    // item table.
    std::optional<int64_t> price = record ? gear_price(*record) : std::nullopt;
    if (!price) {
        errlog::log("party", "bag_items.json has no price for \"a green potion\"; allies buy none");
        return {};
    }

    int count = 0;
    // The stock is recounted on each turn and the bag is shared, so potions bought by one ally
    // reduce what the next one buys. At a price of 15, an ally with 40 gold can buy two at most
    // and keeps 10.
    while (std::count(bag.items.begin(), bag.items.end(), potion) < GREEN_POTION_TARGET_STOCK &&
           purse(entry) >= *price) {
        entry.gold = entry.gold.value_or(Number(0)) - Number(*price);
        bag.items.push_back(potion);
        ++count;
    }
    if (count == 0) return {};
    std::string line = entry.name + " picks up " + std::to_string(count) + " green potion" +
                       (count == 1 ? "" : "s") + " for the party, for " + std::to_string(count * *price) +
                       " gold.";
    return {ally_line(entry, voice, line)};
}

void ally_shopping_pass(const Json& shop_ally_inv, const Json& shop_inv) {
    std::vector<character_line> steps;
    std::optional<PyValue> closing_voice;
    // Walks a copy of the party list, so the loop stays valid even if the list changes on the way.
    for (const std::string& name : std::vector<std::string>(player.party)) {
        ally_entry* entry = player.roster.find(name);
        if (!entry || entry->is_special()) continue;
        std::vector<character_line> bought = ally_shop_upgrade_gear(*entry, shop_ally_inv);
        std::vector<character_line> potions = ally_shop_stock_potions(*entry, shop_inv);
        if (bought.empty() && potions.empty()) continue;
        steps.insert(steps.end(), bought.begin(), bought.end());
        steps.insert(steps.end(), potions.begin(), potions.end());
        // The last ally to buy something sets this. If that ally has no voice of their own, the
        // closing line is left out, even when an earlier buyer had one.
        closing_voice = entry->piper.value_or(PyValue());
    }
    if (steps.empty()) return;
    if (closing_voice && !closing_voice->is_none()) {
        character_line closing;
        closing.voice = *closing_voice;
        closing.text =
            "Its your turn " + player.title() + ", get what you need so we can get back to the adventure!";
        steps.push_back(closing);
    }
    std::vector<CutsceneEntry> entries;
    for (const character_line& l : steps)
        entries.push_back(
            character_entry(party_detail::voice_json(l.voice), l.text, l.lvol, l.rvol, l.delay, l.name, l.portrait));
    cutscene(entries);
}

}  // namespace gravindor
