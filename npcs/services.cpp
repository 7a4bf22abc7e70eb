// What an NPC offers for gold: a bed at the inn, hired help at the recruiter, and the shop that
// sells from its stock and buys gear and items back at half price.
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "art2d/portraits.h"
#include "audio/mixer.h"
#include "audio/sounds.h"
#include "base/errlog.h"
#include "base/state_record.h"
#include "combat/rewards.h"
#include "core/game_state.h"
#include "world/maps.h"
#include "npcs/npc.h"
#include "npcs/npc_detail.h"
#include "party/party.h"
#include "base/pyrules.h"
#include "base/rng.h"
#include "core/speaking.h"
#include "menus/menus.h"
#include "menus/menu_start.h"
#include "story/cutscene.h"
#include "story/quests.h"
#include "tables/string_utilities.h"
#include "tables/tables.h"
#include "window/window.h"

namespace gravindor {

namespace {

using npc_detail::roster_info;
// This helper and the two below bind the shared roster templates to the hero's own roster, so the
// services need not know which form the roster has.
std::vector<std::string> roster_names() {
    return npc_detail::roster_names(player.roster);
}
void roster_erase(const std::string& n) {
    npc_detail::roster_erase(player.roster, n);
}
void roster_recover_all() {
    npc_detail::roster_recover_all(player.roster);
}

// The sign sets the direction: a charge is passed as a negative amount, a sale's proceeds as a
// positive one. The callers check bag.gold before charging, since nothing is checked here.
void pay(long long amount) {
    gravindor::do_reward(fighter(player), "gold", Json(amount));
}

// Party membership is what separates a travelling ally from a retired one: a retired ally keeps
// its roster entry but is missing from player.party.
bool in_party(const std::string& name) {
    return std::find(player.party.begin(), player.party.end(), name) != player.party.end();
}

// The travelling regular members, in party order.
std::vector<std::string> regular_members() {
    // A party name without a roster entry counts as regular too, because roster_info then returns
    // its defaults, where special is false.
    std::vector<std::string> out;
    for (const auto& n : player.party)
        if (!roster_info(n).special) out.push_back(n);
    return out;
}

// Works on its own copy, so the class name in the entry keeps its underscores and only the menu
// text changes.
std::string class_words(std::string cls) {
    std::replace(cls.begin(), cls.end(), '_', ' ');
    return cls;
}

// The allies' lines of the evening or the morning, one each, from the living members of the party:
// each a line no one before them said, led by the speaker's name, since the party speaks one after
// the other.
std::vector<CutsceneEntry> ally_lines(const std::vector<std::string>& table) {
    std::vector<CutsceneEntry> scene;
    // The lines not yet said. When a party outnumbers the table this is refilled below, so lines
    // repeat only after the whole table has been used once. The table itself must hold at least
    // one line, as a choice is drawn from it for each speaker.
    std::vector<std::string> left = table;
    for (const auto& name : player.party) {
        npc_detail::RosterInfo r = roster_info(name);
        if (!r.exists || !r.alive) continue;
        Json voice = r.piper;
        // A voice picked here serves this one scene entry; it is not written back to the roster.
        if (voice.is_null()) voice = pick_ally_voice(r.gender).to_json();
        if (left.empty()) left = table;
        const std::string line = rng::choice(left);
        left.erase(std::find(left.begin(), left.end(), line));
        scene.push_back(character_entry(voice, name + ": " + line, 1, 1, false, name,
                                        portraits::get_ally_portrait(r.as_json, DIALOGUE_PORTRAIT_SIZE)));
    }
    return scene;
}

}  // namespace

// Takes the hero through a night: the price, the payment, the evening scene, the healing, the
// morning scene, the clock run forward to 06:00 and the music brought back. The price is ten gold
// per level, so level 7 pays 70, and exactly 70 gold in the bag is enough.
void npc::innkeeper() {
    // A hero of level 1 sleeps for free.
    long long price = player.level == 1 ? 0 : static_cast<long long>(player.level) * 10;
    if (price != 0) chat("it costs " + std::to_string(price) + " gold per night.");
    if (price > bag.gold) {
        chat("%p, come back when you can afford the room.");
        return;
    }
    // Only the answer 1 goes on. Both ways out lie before the payment, so a hero who leaves here
    // has lost neither gold nor time.
    if (ask_y_or_n("Will you be needing a bed?") != 1) {
        chat("%p, we're always open for you!");
        return;
    }
    pay(-price);
    chat("excellent! Here is your key. %p, your room is right down the hall.");
    talk("You head down the hall and find your room.");
    mixer::music::fadeout(2000);
    // Cleared so that the map's track starts again in the morning even if it was playing.
    player.last_bg_music.reset();
    sounds::sound_play(sounds::unlock_sound, 1, 1);
    window::do_wait(800);
    sounds::sound_play(sounds::wood_door_sound, 1, 1);
    window::do_wait(1200);
    // The scene is empty when the hero travels alone or no ally in the party is alive, and then no
    // cutscene is started.
    if (auto scene = ally_lines(INN_NIGHT_LINES); !scene.empty()) cutscene(scene);
    for (int i = 0; i < 3; ++i) {
        sounds::sound_play(sounds::snore, 1, 1);
        window::do_wait(2000);
    }
    window::do_wait(1200);
    talk("You wake up feeling refreshed and ready for adventure!");
    // Index 0 holds the current value and index 1 the maximum, for health and magic alike.
    player.hp[0] = player.hp[1];
    player.mp[0] = player.mp[1];
    player.poison = 0;
    roster_recover_all();
    // Built afresh from the party, with its own full table, so the morning's choices do not depend
    // on what was said at night.
    if (auto scene = ally_lines(INN_MORNING_LINES); !scene.empty()) cutscene(scene);
    // Arriving at 06:00 sleeps the whole day round; the loop ends on the rooster either way.
    if (player.time[0] == 6 && player.time[1] == 0) player.time = {6, 10};
    // Time passes through ticktock rather than by setting the clock. The loop looks for exactly
    // 06:00, and the bound of 24 * 6 + 1 = 145 calls ends it even if the clock never shows that
    // time.
    for (int steps = 0; !(player.time[0] == 6 && player.time[1] == 0) && steps < 24 * 6 + 1; ++steps)
        player.ticktock("inn");
    // The track was faded out at bedtime, so it has to be asked for again here. A place without a
    // text under "bg_music" gets no new request.
    if (player.location) {
        const Json* music = player.location->find("bg_music");
        if (music && music->is_string()) hooks::background_music(music->get<std::string>(), -1);
    }
    // The inn is the part of the place its keeper stands in (the Singing Kettle, the Thornwood
    // crossroads); a keeper in no named part keeps the place's inn.
    const std::optional<std::string> inn = location ? location->region_at(coords()) : std::nullopt;
    chat("Good %tod %p, we trust you had a restful stay. Come back again any time, we'll always have a bed "
         "for you here at " +
         (inn ? *inn : std::string("%l Inn")) + "!");
}

namespace {

// Who is looking for work at the recruiter the hero is talking to: made when he first asks, and
// kept, less whoever he hires, until he leaves the recruiter.
std::vector<ally_entry> looking_for_work;
// The list outlives any one menu call, so it is registered together with a function that empties
// it. Anything else that must last between the recruiter's menus needs the same treatment.
const state_record::Register recruits_state = GRAVINDOR_STATE(
    "gravindor::(anonymous namespace)::", Lasts::game, Stage::people, [] { looking_for_work.clear(); },
    looking_for_work);

}  // namespace

// Runs the recruiter's menu until the hero cancels or leaves it without a choice, returning to it
// after each service. The candidates are cleared on the way in as well as on the way out, so a
// visit never starts with people left over from an earlier one.
void npc::recruiter_menu() {
    looking_for_work.clear();
    while (true) {
        chat("Looking to build out your party, %p?");
        auto choice = scroll_menu({"Recruit a party member", "Call back a retired member",
                                              "Retire a party member", "Dismiss a party member", "Cancel"},
                                             true, "Please make a selection.");
        if (!choice || *choice == 5) {
            looking_for_work.clear();
            chat("Safe travels, %p!");
            return;
        }
        if (*choice == 1) recruit_menu();
        if (*choice == 2) call_back_menu();
        if (*choice == 3) retire_menu();
        if (*choice == 4) dismiss_menu();
    }
}

// Hires one candidate for gold. The party limit is tested first, so a full party neither creates
// candidates nor reaches the payment. Every refusal leaves the candidates in place, and the same
// people are shown when the hero asks again during the visit.
void npc::recruit_menu() {
    if (active_regular_count() >= MAX_REGULAR_PARTY) {
        chat("Your party already has all the hired help it can carry, %p.");
        return;
    }
    std::vector<ally_entry>& candidates = looking_for_work;
    // The names already taken: every roster entry and party member, then each new candidate, so a
    // hire never replaces someone already in the roster even when the name lists run dry.
    std::vector<std::string> taken = roster_names();
    for (const auto& n : player.party) taken.push_back(n);
    auto is_taken = [&](const std::string& n) {
        return std::find(taken.begin(), taken.end(), n) != taken.end();
    };
    // New people are made only when the list is empty: one man and one woman per available class,
    // so four classes would give eight. Hiring the last of them therefore brings a new group at
    // the next request. The condition is evaluated once, before the loop, so filling the list does
    // not cut the loop short.
    for (const auto& cls : candidates.empty() ? available_classes() : std::vector<std::string>{}) {
        for (const char* g : {"male", "female"}) {
            ally_entry e = generate_recruit(std::nullopt, cls, std::string(g), taken);
            // The generator is given the taken names, yet its answer is checked again. If "Ann"
            // and "Ann 2" are both taken, the count goes on to "Ann 3". The name is the roster's
            // key, so it has to be unique.
            if (is_taken(e.name)) {
                std::string base = e.name;
                for (int k = 2; is_taken(e.name); ++k) e.name = base + " " + std::to_string(k);
            }
            // The name is recorded before the entry is moved into the list, since it may not be
            // read from the moved entry afterwards.
            taken.push_back(e.name);
            candidates.push_back(std::move(e));
        }
    }
    chat("Here's who's looking for work today, %p. Hiring costs 10 gold per level.");
    std::vector<std::string> entries;
    // The price shown, level times ten, is worked out again below for the payment. Change both
    // together, along with the sentence above that names the rate.
    for (const auto& c : candidates)
        entries.push_back(ally_title(c) + " -- level " + std::to_string(c.level_or_1()) + " " +
                          class_words(c.class_name().value_or("")) + " (" +
                          std::to_string(c.level_or_1() * 10) + " gold)");
    entries.push_back("Nevermind");
    auto choice = scroll_menu(entries, true, "Who would you like to recruit?");
    // Choices count from 1, so with eight candidates "Nevermind" is choice 9 and falls past the
    // end. Choice 1 is the candidate at index 0.
    if (!choice || static_cast<std::size_t>(*choice) > candidates.size()) {
        chat("Come back any time, %p.");
        return;
    }
    const std::size_t at = static_cast<std::size_t>(*choice - 1);
    // A copy, so the candidate stays on the list untouched until the hire is certain.
    ally_entry chosen = candidates[at];
    long long price = chosen.level_or_1() * 10LL;
    if (price > bag.gold) {
        chat("%p, you don't have enough gold to hire " + chosen.name + ".");
        return;
    }
    if (ask_y_or_n("Recruit " + chosen.name + " for " + std::to_string(price) + " gold?") != 1) {
        chat("Perhaps another time.");
        return;
    }
    pay(-price);
    // Kept for the farewell line, because the entry is moved away when it joins the party.
    std::string name = chosen.name;
    candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(at));
    recruit_regular(std::move(chosen));
    chat(name + " will be traveling with you now, %p. Good luck out there!");
}

// Brings a retired ally back at no cost. The retired are found by comparison, not by a mark:
// regular roster entries whose names are not in the party.
void npc::call_back_menu() {
    if (active_regular_count() >= MAX_REGULAR_PARTY) {
        chat("Your party already has all the hired help it can carry, %p.");
        return;
    }
    std::vector<std::string> retired;
    for (const auto& n : roster_names())
        if (!roster_info(n).special && !in_party(n)) retired.push_back(n);
    if (retired.empty()) {
        chat("You don't have anyone retired waiting for you right now, %p.");
        return;
    }
    std::vector<std::string> entries;
    for (const auto& n : retired) {
        // A temporary entry made from the roster's data, used only to word the menu line; changes
        // to it would not reach the roster.
        ally_entry e = ally_entry::from_json(roster_info(n).as_json);
        entries.push_back(ally_title(e) + " -- level " + std::to_string(e.level_or_1()) + " " +
                          class_words(e.class_name().value_or("")));
    }
    entries.push_back("Nevermind");
    auto choice = scroll_menu(entries, true, "Who would you like to call back?");
    if (!choice || static_cast<std::size_t>(*choice) > retired.size()) {
        chat("Come back any time, %p.");
        return;
    }
    const std::string name = retired[static_cast<std::size_t>(*choice - 1)];
    // Adding the name is all that is needed, since the level and gear never left the roster entry.
    player.party.push_back(name);
    talk(name + " rejoins your party, ready for adventure again!");
    chat("Good to have them back, %p!");
}

// Offers the travelling regular members only, so special allies cannot be sent away here.
void npc::retire_menu() {
    std::vector<std::string> members = regular_members();
    if (members.empty()) {
        chat("You don't have anyone to retire right now, %p.");
        return;
    }
    std::vector<std::string> entries = members;
    entries.push_back("Nevermind");
    auto choice = scroll_menu(entries, true, "Who would you like to retire?");
    if (!choice || static_cast<std::size_t>(*choice) > members.size()) {
        chat("Very well, %p.");
        return;
    }
    const std::string name = members[static_cast<std::size_t>(*choice - 1)];
    if (ask_y_or_n(
            "Retire " + name +
            "? They'll keep their level and gear, and you can call them back here later.") != 1) {
        chat("Very well, they'll stay with you.");
        return;
    }
    // Only the party loses the name. The roster entry has to stay, as it holds the level and gear
    // and is what call_back_menu looks for.
    std::erase(player.party, name);
    talk(name + " steps back to rest, and will be waiting here whenever you need them again.");
    chat("Safe travels, %p.");
}

// Works like retire_menu but ends the ally's service for good. Someone already retired is not
// listed and must be called back before being dismissed.
void npc::dismiss_menu() {
    std::vector<std::string> members = regular_members();
    if (members.empty()) {
        chat("You don't have anyone to let go right now, %p.");
        return;
    }
    std::vector<std::string> entries = members;
    entries.push_back("Nevermind");
    auto choice = scroll_menu(entries, true, "Who would you like to dismiss?");
    if (!choice || static_cast<std::size_t>(*choice) > members.size()) {
        chat("Very well, %p.");
        return;
    }
    const std::string name = members[static_cast<std::size_t>(*choice - 1)];
    if (ask_y_or_n("Dismiss " + name + " for good? This cannot be undone.") != 1) {
        chat("Very well, they'll stay with you.");
        return;
    }
    // The name leaves both the party and the roster. Left in the party alone, it would still be
    // listed as a regular member; left in the roster alone, it would count as retired. Once both
    // are gone, the name is free for a later recruit.
    std::erase(player.party, name);
    roster_erase(name);
    talk(name + " thanks you for the adventures, and returns to their own life.");
    chat("Safe travels, %p.");
}

void npc::shop_menu() {
    // Asked as the shop opens and again once a sale or a purchase is done; a list left with Escape
    // goes back to this menu without it.
    chat("How may I help you today, %p?");
    while (true) {
        auto choice = scroll_menu({"Buy", "Sell", "Cancel"}, true, "Please make a selection.");
        if (!choice || *choice == 3) {
            chat("Come back and visit us at %l any time!");
            return;
        }
        // A change in gold is the sign that a trade took place, since shopkeeper returns nothing.
        // A visit to the wares that ends without a trade leaves the sum equal, and the question is
        // not repeated.
        const long long gold_before = bag.gold;
        shopkeeper(*choice == 1 ? "buy" : "sell");
        if (bag.gold != gold_before) chat("How may I help you today, %p?");
    }
}

namespace {

std::optional<long long> price_of(const Json& record) {
    if (!record.is_object() || !record.contains("price")) return std::nullopt;
    const Json& p = record["price"];
    if (p.is_number_integer()) return p.get<long long>();
    if (p.is_number()) return static_cast<long long>(std::floor(p.get<double>()));
    return std::nullopt;
}

// Pairs one of the bag's lists with the table that prices its names. The list is a pointer to the
// bag's own vector, so a sale made through it changes the bag.
struct SellList {
    std::vector<std::string>* list;
    const tables::Table* catalog;
};

// The order here is the order of the lines in the selling menu. A new kind of belongings must be
// added here before it can be sold.
std::vector<SellList> sell_lists() {
    return {{&bag.weapons, &tables::weapon_list},
            {&bag.armor, &tables::armor_list},
            {&bag.shields, &tables::shield_list},
            {&bag.trinkets, &tables::trinkets_list},
            {&bag.items, &tables::bag_items_list}};
}

// The first record with the name wins, and empty records are passed over. The result is null for a
// name the table lacks, which the caller must test.
Record catalog_record(const std::string& name, const tables::Table& catalog) {
    for (const auto& r : catalog)
        if (r && r->is_object() && r->contains("name") && (*r)["name"] == name) return r;
    return nullptr;
}

}  // namespace

// Sells a chosen number of one ware from this NPC's stock, or hands over to sell_menu. The stock
// holds pointers into the NPC's own record, so its "inv" list must not change while the menus are
// open.
void npc::shopkeeper(const std::string& buy_or_sell) {
    if (buy_or_sell == "sell") {
        sell_menu();
        return;
    }
    // The stock as sold: entries without a name or a positive whole price cannot be bought.
    std::vector<const Json*> stock;
    if (dict && dict->contains("inv") && (*dict)["inv"].is_array())
        for (const auto& entry : (*dict)["inv"]) {
            // An entry that is not an object has no price either, so it ends in the log like any
            // other unsaleable entry.
            auto price = price_of(entry);
            if (entry.contains("name") && entry["name"].is_string() && price && *price > 0)
                stock.push_back(&entry);
            else
                errlog::log("npc", "shop " + id + ": a stock entry without a price above 0 is not offered: " +
                                       entry.dump());
        }
    if (stock.empty()) {
        chat("Sorry %p, I have nothing to sell right now.");
        return;
    }
    std::vector<std::string> entries;
    // One line per stock entry in the same order, so choice n stands for stock index n - 1.
    for (const Json* e : stock)
        entries.push_back((*e)["name"].get<std::string>() + ", " + std::to_string(*price_of(*e)) + " gold.");
    chat("What would you like?");
    long long amount = 0;
    const Json* chosen = nullptr;
    // Escape at the count's empty entry goes back to the wares, on the one that was chosen.
    while (!chosen) {
        auto choice = scroll_menu(entries, true, "Please make a selection.");
        // Escape goes back to the shop's menu, on Buy; the shopkeeper's farewell is for leaving.
        if (!choice) return;
        const Json& entry = *stock[static_cast<std::size_t>(*choice - 1)];
        const long long price = *price_of(entry);
        if (price > bag.gold) {
            chat("Sorry %p, you don't have enough gold to buy that.");
            return;
        }
        // The price is above 0 by the filter on the stock and no more than the gold by the test
        // above, so the division is valid and gives at least 1. With 95 gold and a price of 30 the
        // hero can afford 3.
        const long long most = bag.gold / price;
        const std::string prompt = "How many " + string_utilities::plural(entry["name"].get<std::string>()) +
                                   " would you like? You can afford up to " + std::to_string(most) + ".";
        while (true) {
            const PyValue typed = text_box(prompt, "int+back");
            if (typed.is_none()) {
                // The row is counted from 0 here, while the choice counts from 1. Leaving this
                // loop with nothing chosen makes the outer loop show the wares again.
                open_next_menu_at(*choice - 1);
                break;
            }
            amount = typed.as_int();
            if (amount < 1) {
                chat("Never mind, then.");
                return;
            }
            // Only a count within reach ends both loops; a larger one brings the error and the
            // same prompt again.
            if (amount <= most) {
                chosen = &entry;
                break;
            }
            error("You can't afford that many -- you can afford up to " + std::to_string(most) + ".");
        }
    }
    const Json& entry = *chosen;
    const std::string item_name = entry["name"].get<std::string>();
    const long long price = *price_of(entry);
    // Cannot exceed the hero's gold, because the count was held to the quotient: 3 at 30 each is
    // 90 of the 95.
    long long total = price * amount;
    // The count stands for the article: "1 red potion", "2 red potions".
    chat(std::to_string(amount) + " " +
         (amount == 1 ? string_utilities::remove_a_or_an_or_the(item_name)
                      : string_utilities::plural(item_name, static_cast<double>(amount))) +
         ", eh? That will cost " + std::to_string(total) + " gold coins.");
    if (ask_y_or_n("Is this OK?") != 1) {
        chat("Ok, come back if you change your mind.");
        return;
    }
    pay(-total);
    talk("You paid " + std::to_string(total) + " gold.");
    // The whole record is compared, not just the name. A ware equal to the enchanted key's record
    // is given as a "key" reward with its count; everything else goes through reward_item.
    if (tables::enchanted_key_dict && entry == *tables::enchanted_key_dict)
        gravindor::do_reward(fighter(player), "key", Json(amount));
    else
        reward_item(entry, static_cast<int>(amount));
    chat("Thank you very much %p. We always appreciate your patronage!");
}

// Buys one thing from the hero per call; shop_menu then offers the choice again. The bag is listed
// copy by copy, so two potions of the same kind make two lines.
void npc::sell_menu() {
    // Each line remembers the list it came from, so the sale takes that copy at that list's price.
    struct Line {
        std::vector<std::string>* list;
        std::string name;
        long long price;
    };
    std::vector<Line> sellable;
    for (const auto& [list, catalog] : sell_lists())
        for (const auto& n : *list) {
            // A name its table does not know, or knows without a price, is left out, and so is the
            // entry "nothing".
            Record r = catalog_record(n, *catalog);
            auto price = r ? price_of(*r) : std::nullopt;
            if (!price || n == "nothing") continue;
            // Half the catalog price, rounded down: a price of 15 brings 7.
            sellable.push_back({list, n, py::floordiv(static_cast<int64_t>(*price), int64_t{2})});
        }
    if (sellable.empty()) {
        chat("Nice Try %p. Come back when you actually have something to sell me.");
        return;
    }
    std::vector<std::string> entries;
    for (const auto& s : sellable) entries.push_back(s.name + " " + std::to_string(s.price) + " gold.");
    chat("Oh? What would you like to sell?");
    auto choice = scroll_menu(entries, true, "Select something to sell.");
    // Escape goes back to the shop's menu, on Sell.
    if (!choice) {
        // Rows count from 0, so 1 is the second entry, Sell.
        open_next_menu_at(1);
        return;
    }
    const Line chosen = sellable[static_cast<std::size_t>(*choice - 1)];
    chat(chosen.name + "? I will buy that for " + std::to_string(chosen.price) + " gold coins.");
    if (ask_y_or_n("Is this acceptable?") != 1) {
        chat("Too bad. I will be here if you change your mind.");
        return;
    }
    talk(name + " purchased " + chosen.name + ".");
    pay(chosen.price);
    // The line keeps no position, so the first copy with that name is removed. Equal names are
    // interchangeable, and just the one copy goes.
    auto it = std::find(chosen.list->begin(), chosen.list->end(), chosen.name);
    if (it != chosen.list->end()) chosen.list->erase(it);
    // Told after the removal, so the bag no longer holds the sold copy at that point. Sales from
    // the other four lists are not reported.
    if (chosen.list == &bag.items) quest_item_lost(chosen.name);
}

}  // namespace gravindor
