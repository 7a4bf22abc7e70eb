/*
 * Shows the status of the hero and the party members as menu pages, one person at a time. A page
 * builder turns the current state into matching lists of items and explanations, and the loop in
 * party_status_menu shows them and speaks the explanation of the chosen row. Two item texts act as
 * commands: one moves to the next person, the other opens a conversation. Each pass of the loop
 * builds its page anew, so what a conversation changes can show when the menu returns.
 */
#include <cmath>

#include "art2d/portraits.h"
#include "core/game_state.h"
#include "menus/menus.h"
#include "party/party.h"
#include "party/party_detail.h"
#include "base/pyrules.h"
#include "core/speaking.h"
#include "world/world_objects.h"
#include "party/gear_look.h"
#include "tables/string_utilities.h"
#include "window/window.h"

namespace gravindor {

using namespace party_detail;

namespace {

// Both texts are shown as items and also compared in party_status_menu, so an ordinary item must
// not have the same wording.
const std::string kNext = "Next party member";
const std::string kTalk = "Talk to them";

// Numbers as the game prints them: whole ones without a fraction.
std::string number_text(double x) {
    // The bound lies just under 2^53 (about 9.007e15), below which a double holds whole numbers
    // exactly, so the cast can't overflow or change the value. 12.0 gives "12", while 12.5, NaN
    // and infinity go on to py::str.
    if (std::floor(x) == x && std::abs(x) < 9.0e15) return std::to_string(static_cast<int64_t>(x));
    return py::str(x);
}

std::string joined(const std::vector<std::string>& words, const std::string& separator) {
    std::string out;
    // The separator goes in front of every word but the first, so an empty list gives an empty
    // string and a single word stands alone.
    for (size_t i = 0; i < words.size(); ++i) out += (i ? separator : "") + words[i];
    return out;
}

// Any nonzero value counts as having the effect, and the words come out in this fixed order. Both
// page builders take an empty result to mean that the status line is left out.
std::vector<std::string> status_words(int poison, int cursed, int sleeping, int stopped) {
    std::vector<std::string> words;
    if (poison) words.push_back("poisoned");
    if (cursed) words.push_back("cursed");
    if (sleeping) words.push_back("asleep");
    if (stopped) words.push_back("unable to cast spells");
    return words;
}

int portrait_size() {
    // The fraction is cut off, not rounded: a scale of 1.33 gives 212.8 and so 212 pixels.
    return static_cast<int>(std::trunc(160 * window::ui_scale()));
}

// The two lists run in parallel: the menu's choice among items is used as the index into
// explanations. Rows should therefore go in through add, which keeps both the same length. The
// portrait is a plain pointer that Page never frees.
struct Page {
    std::vector<std::string> items;
    std::vector<std::string> explanations;
    std::string prompt;
    SDL_Surface* portrait = nullptr;
    void add(std::string item, std::string explanation) {
        items.push_back(std::move(item));
        explanations.push_back(std::move(explanation));
    }
};

// The count of companions leaves out the hero and only decides whether the page offers a next
// member.
Page hero_page(size_t companions) {
    Page page;
    page.add("You are " + player.title() + ".", "you are the hero of the story.");
    page.add("HP: " + std::to_string(player.hp[0]) + "/" + std::to_string(player.hp[1]),
             "HP are health points. The more Hp you have, the more damage you can take in combat. If your HP "
             "reaches "
             "0, you die. You can recover lost HP by drinking potions and finding HP on the ground. There "
             "are other "
             "ways to heal as well, but you will have to find them out for yourself.");
    // The maximum is tested, not the current value, so a hero at 0/20 still sees the line and one
    // who has no magic at all does not.
    if (player.mp[1] != 0)
        page.add(
            "MP: " + std::to_string(player.mp[0]) + "/" + std::to_string(player.mp[1]),
            "MP is magic power. It governs your ability to cast spells. You can recover lost MP by drinking "
            "potions and finding mana on the ground. There are other ways to recover magical energies as "
            "well, "
            "but you will have to find them out for yourself.");
    page.add(
        "Attack: " + number_text(player.attack_defense("str")),
        "attack power governs how much damage you can inflict upon your foes. Your level and equipment can "
        "affect this stat.");
    page.add("Defense: " + number_text(player.attack_defense("def")),
             "Your defense governs how much damage you can take from enemy attacks. It comes mainly from "
             "your armor, "
             "plus your shield and trinket.");
    page.add("Agility: " + number_text(player.attack_defense("agi")),
             "Your agility affects how often you land and dodge attacks, who acts first in a battle round, "
             "and how "
             "likely you are to escape.");
    // The sentence is built from a JSON object, so the hero's three slots are packed into one
    // here. An ally's whole entry is passed instead.
    Json gear = {{"weapon", player.weapon}, {"armor", player.armor}, {"shield", player.shield}};
    page.add("Appearance: you are " + gear_look::sentence(gear) + ".",
             "How you look to your party and anyone watching: what you wear and what you carry.");
    page.add(
        "Level: " + std::to_string(player.level) + ". XP: " + std::to_string(player.xp) + ".",
        "XP are experience points. You earn them by defeating enemies and completing quests. The higher your "
        "XP, The higher your level. Higher level characters have greatly improved stats over lower level "
        "characters.");
    // Counts are kept per kind and summed here: 3 of one and 2 of another read as 5. A record that
    // isn't an object gives 0, and entries that aren't numbers are skipped.
    double kills = 0;
    if (player.kills.is_object())
        for (const auto& [kind, count] : player.kills.items())
            if (count.is_number()) kills += count.get<double>();
    page.add("You have made " + number_text(kills) + " kills.",
             kills >= 1 ? "Great job!" : "You should get out there and kill something.");
    page.add("You carry " + std::to_string(bag.gold) + " gold.", "You can buy stuff from shops with gold.");
    page.add("Enchanted Keys: " + std::to_string(bag.keys) + ".",
             "enchanted keys open locked doors and chests. They disappear forver once used.");
    std::vector<std::string> words =
        status_words(player.poison, player.cursed, player.sleeping, player.stopped);
    if (!words.empty())
        page.add("You are currently: " + joined(words, ", ") + ".",
                 "Status effects like these can be cured with the right spell or item.");
    // Without companions the next page would be this one again, so the item is left out.
    if (companions >= 1) page.add(kNext, "View the next party member's status.");
    page.prompt = player.title() + "'s status. Press ENTER on an item to get more information.";
    page.portrait =
        portraits::get_hero_portrait(player.gender.empty() ? "male" : player.gender, portrait_size());
    return page;
}

// Two sources meet here: the entry supplies level, XP, gold and gear, the monster supplies HP, MP
// and status effects. Special members get no class, element, equipment or appearance lines.
Page ally_page(const ally_entry& entry, const monster& ally) {
    const std::string& n = entry.name;
    const bool story = entry.is_special();
    Page page;
    page.add("HP: " + std::to_string(ally.hp[0]) + "/" + std::to_string(ally.hp[1]),
             "If " + n + "'s HP reaches 0, they fall permanently and cannot be replaced.");
    // MP may be absent altogether, so its presence has to be tested before the maximum is read.
    if (ally.mp && (*ally.mp)[1] != 0)
        page.add("MP: " + std::to_string((*ally.mp)[0]) + "/" + std::to_string((*ally.mp)[1]),
                 "MP governs " + n + "'s ability to cast spells.");
    if (!story) {
        page.add("Class: " + spoken_name(entry.class_name().value_or("")),
                 n + "'s class determines what gear and spells they can use.");
        if (entry.attunement)
            page.add(
                "Element: " + py::capitalize(*entry.attunement),
                n + "'s elemental attunement is fixed for life, and decides which spells they learn as they "
                    "level up.");
    }
    auto spoken_list = [](const std::vector<std::string>& names) {
        std::vector<std::string> out;
        for (const std::string& name : names) out.push_back(spoken_name(name));
        return joined(out, ", ");
    };
    std::vector<std::string> spells = ally_known_spells(&entry);
    if (!spells.empty())
        page.add("Known spells: " + spoken_list(spells),
                 n + " can cast any of these in battle, mana and need permitting.");
    std::vector<std::string> abilities = ally_known_abilities(&entry);
    if (!abilities.empty())
        page.add("Known abilities: " + spoken_list(abilities),
                 n + " can use any of these in battle at no mana cost, cooldown permitting.");
    // An empty result is worded as the maximum level below, so it must not be read as zero points
    // needed.
    std::optional<int64_t> needed = ally_xp_needed(entry);
    page.add("Level: " + std::to_string(entry.level_or_1()) +
                 ". XP: " + number_text(entry.xp.value_or(Number(0))) + ".",
             needed ? n + " needs " + string_utilities::english_number(*needed) +
                          " more experience points to reach the next level."
                    : n + " has reached the maximum level.");
    page.add(n + " carries " + number_text(entry.gold.value_or(Number(0))) + " gold.",
             "Gold " + n + " has earned or spent independently of your own.");
    if (!story) {
        // The same word serves as the lookup key, the heading and part of the explanation, so
        // "weapon" is looked up as it stands and shown capitalized.
        for (const char* slot : {"weapon", "armor", "shield"})
            page.add(py::capitalize(slot) + ": " + entry.slot(slot),
                     n + "'s currently equipped " + slot + ".");
        page.add("Appearance: " + n + " is " + gear_look::sentence(entry.to_json()) + ".",
                 "How " + n + " looks to anyone watching: what they wear and what they carry.");
    }
    std::vector<std::string> words = status_words(ally.poison, ally.cursed, ally.sleeping, ally.stopped);
    if (!words.empty())
        page.add(n + " is currently: " + joined(words, ", ") + ".",
                 "Status effects like these can be cured with the right spell or item.");
    page.add(kTalk, "Ask " + n + " a few questions.");
    page.add(kNext, "View the next party member's status.");
    page.prompt =
        (story ? n : ally_title(entry)) + "'s status. Press ENTER on an item to get more information.";
    page.portrait = portraits::get_ally_portrait(entry.to_json(), portrait_size());
    return page;
}

}  // namespace

// The index may be any number, as it is wrapped on use. The loop ends when the menu is cancelled
// or returns a row outside the page.
void party_status_menu(int index) {
    while (true) {
        const size_t slots = player.party.size() + 1;
        // Slot 0 is the hero and slot s is party[s - 1]. With three companions there are four
        // slots, so index 5 shows slot 1 and -1 shows slot 3.
        const size_t slot = static_cast<size_t>(py::mod(index, static_cast<int64_t>(slots)));
        Page page;
        // These outlive the branch below because the conversation needs them after the menu
        // returns. On the hero's page entry stays null.
        ally_entry_ptr entry;
        monster_ptr ally;
        if (slot == 0) {
            page = hero_page(player.party.size());
        } else {
            const std::string name = player.party[slot - 1];
            entry = player.roster.find_ptr(name);
            if (entry) {
                // In battle the fighting ally is looked up by name, so the page shows its HP and
                // status as they stand now. Otherwise a combatant is made from the name for this
                // page.
                if (in_combat()) {
                    for (const monster_ptr& m : player.allies)
                        if (m && m->name == name) {
                            ally = m;
                            break;
                        }
                } else {
                    ally = make_ally(name);
                }
            }
            // A member without an entry or a combatant is passed over; the hero's page always ends it.
            if (!entry || !ally) {
                ++index;
                continue;
            }
            page = ally_page(*entry, *ally);
        }

        std::optional<int> pick = scroll_menu(page.items, true, page.prompt, page.portrait);
        if (!pick) return;
        // Picks count from 1. A pick of 0 becomes -1, which wraps to a huge size_t, so the range
        // test below catches it as well as picks that are too large.
        size_t at = static_cast<size_t>(*pick - 1);
        if (at >= page.items.size()) return;
        if (page.items[at] == kNext) {
            ++index;
        } else if (page.items[at] == kTalk && entry) {
            // A page with an entry was only built when ally was found too, so both can be
            // dereferenced here.
            ally_conversation_menu(*entry, *ally);
        } else {
            talk(page.explanations[at]);
        }
    }
}

}  // namespace gravindor
