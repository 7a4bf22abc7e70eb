/*
 * Turns a typed word into a key on player.cheats and acts on the keys found there. Holiday words
 * and "clear" are handled at once in the menu; other words are looked up in the code table, and
 * their key is pushed before do_cheat runs. do_cheat also runs at the start of each battle round,
 * so a key left on the list acts again, while one removed with take acts once per copy.
 */
#include "combat/cheats.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "audio/sounds.h"
#include "combat/rewards.h"
#include "core/game_state.h"
#include "base/hook_slots.h"
#include "menus/menus.h"
#include "party/party.h"
#include "core/speaking.h"
#include "world/world_objects.h"
#include "tables/tables.h"
#include "window/window.h"

namespace gravindor {

namespace combat_hooks {
// The defaults do nothing, so the menu can call both hooks without testing whether they were set.
hook_slots::Hook<void(const std::string&)> holiday_set_cheat = [](const std::string&) {};
hook_slots::Hook<void()> holiday_clear_cheat = [] {};
const hook_slots::Register cheat_slots =
    GRAVINDOR_HOOK_SLOTS("combat_hooks::", holiday_set_cheat, holiday_clear_cheat);
}  // namespace combat_hooks

namespace {

// The typed word, the mode handed to the holiday hook, and the line spoken in answer.
struct HolidayWord {
    const char* word;
    const char* mode;
    const char* line;
};
constexpr HolidayWord kHolidayWords[] = {
    {"plowtindrux", "christmas",
     "Winter holiday mode is on. Trees, garlands, lights and snow, and watch the sky for a sleigh!"},
    {"harnefolky", "halloween",
     "Halloween mode is on. Jack-o-lanterns, cobwebs, eerie fog, masks, and a witch somewhere in the night "
     "sky."},
    {"vimbrelqo", "none", "The holidays are switched off."},
};

constexpr int kMaxGold = bag_item::kMostGold;
constexpr int kMaxKeys = bag_item::kMostKeys;
constexpr int kLevelsCheatXp = 70000;

bool active(const std::string& key) {
    return std::find(player.cheats.begin(), player.cheats.end(), key) != player.cheats.end();
}

// Takes the first occurrence out; true when there was one.
bool take(const std::string& key) {
    auto it = std::find(player.cheats.begin(), player.cheats.end(), key);
    if (it == player.cheats.end()) return false;
    player.cheats.erase(it);
    return true;
}

// Refills current values up to the existing maximum and sets gold and keys outright. These keys
// stay listed, so what was lost or spent comes back on the next pass. A key not named here falls
// through untouched, which lets do_cheat hand over the whole list.
void apply_lasting(const std::string& key) {
    if (key == "max_hp") {
        player.hp[0] = player.hp[1];
        for (const std::string& name : player.party)
            if (ally_entry* e = player.roster.find(name); e && e->max_hp) e->hp = *e->max_hp;
    } else if (key == "max_mp") {
        player.mp[0] = player.mp[1];
        for (const std::string& name : player.party) {
            ally_entry* e = player.roster.find(name);
            // A missing maximum counts as 0, so an ally without magic is skipped and the empty
            // optional is never read.
            if (e && e->max_mp.value_or(Number(0)).value() != 0) e->mp = *e->max_mp;
        }
    } else if (key == "max_gold") {
        bag.gold = kMaxGold;
        for (const std::string& name : player.party)
            if (ally_entry* e = player.roster.find(name)) e->gold = Number(kMaxGold);
    } else if (key == "max_keys") {
        bag.keys = kMaxKeys;
    }
}

void offer_recruit() {
    if (active_regular_count() >= MAX_REGULAR_PARTY) return talk("Your regular party slots are full.");
    ally_entry recruit = generate_recruit();
    std::string cls = recruit.class_name().value_or("");
    // Class names are spoken, so a name like "a_b" is read as "a b".
    std::replace(cls.begin(), cls.end(), '_', ' ');
    talk(ally_title(recruit) + ", a level " + std::to_string(recruit.level_or_1()) + " " + cls +
         ", is available.");
    if (ask_y_or_n("Recruit them?") == 1) {
        // The name is copied first because the next line moves the recruit away.
        std::string name = recruit.name;
        recruit_regular(std::move(recruit));
        talk(name + " has joined your party!");
    } else {
        talk("You let them go.");
    }
}

void bring_story_ally(const std::string& name) {
    // Tested before the slot limit; otherwise an ally who already fills the slot would be answered
    // with "slot is filled".
    if (std::find(player.party.begin(), player.party.end(), name) != player.party.end())
        return talk(name + " is already traveling with you.");
    if (active_special_count() >= MAX_SPECIAL_PARTY)
        return talk("Your special party slot is already filled.");
    if (recruit_special(name))
        talk(name + " has joined your party!");
    else
        talk("Something went wrong recruiting " + name + ".");
}

void teach_every_spell() {
    for (const std::string& name : spells_the_cheat_teaches()) {
        // Known spells are passed over in silence, so repeated passes announce and pause only for
        // new ones.
        if (std::find(player.spells.begin(), player.spells.end(), name) != player.spells.end()) continue;
        player.spells.push_back(name);
        sounds::sound_play(sounds::special_item_sound, 0.25, 0.25);
        talk("You learned " + name + "!");
        holdup(1);
    }
}

}  // namespace

std::vector<std::string> spells_the_cheat_teaches() {
    std::vector<std::string> out;
    for (const Record& r : tables::spell_list) {
        if (!r || !r->contains("name") || !(*r)["name"].is_string()) continue;
        std::string name = (*r)["name"].get<std::string>();
        if (name != "firebreath") out.push_back(std::move(name));
    }
    return out;
}

void cheat_menu() {
    std::string word =
        alpha_menu("Enter your cheat code, you naughty cheater you! Type clear to clear your cheats.");
    for (const HolidayWord& h : kHolidayWords) {
        if (word != h.word) continue;
        combat_hooks::holiday_set_cheat(h.mode);
        sounds::sound_play(sounds::levelup_sound, 0.25, 0.25);
        talk(h.line);
        return;
    }
    if (word == "clear") {
        combat_hooks::holiday_clear_cheat();
        // Drops every key, those that repeat and those still waiting to act.
        player.cheats = {};
        sounds::sound_play(sounds::menu_clear, 0.25, 0.25);
        talk("All cheats cleared.");
        return;
    }
    const Json* match = nullptr;
    if (tables::cheat_codes.is_array()) {
        // An entry holds word, key and spoken line, and shorter ones are ignored. The loop doesn't
        // stop at a match, so the last entry for a word wins.
        for (const Json& entry : tables::cheat_codes)
            if (entry.is_array() && entry.size() >= 3 && entry[0] == word) match = &entry;
    }
    if (!match) return error("Nope, not a valid cheat code!");
    // A key that isn't a string is stored as its JSON text: the number 5 becomes "5".
    player.cheats.push_back((*match)[1].is_string() ? (*match)[1].get<std::string>() : (*match)[1].dump());
    sounds::sound_play(sounds::levelup_sound, 0.25, 0.25);
    talk((*match)[2].is_string() ? (*match)[2].get<std::string>() : (*match)[2].dump());
    do_cheat();
}

void do_cheat() {
    // Below the level cap these two keys stay and act on each pass; at the cap one copy of each is
    // dropped before anything else happens.
    if (player.level >= MAX_LEVEL) {
        take("max_levels");
        take("max_spells");
    }
    // Leaving here also skips the wait at the end, so a round without cheats isn't held up.
    if (player.cheats.empty()) return;

    // A copy: nothing in this pass changes the list, and a key that stands twice acts twice.
    for (const std::string& key : std::vector<std::string>(player.cheats)) apply_lasting(key);

    // Only looks for the key, since cheat_gear removes it. Taking it here would make that call
    // return at once.
    if (active("mbsgearhoard")) {
        cheat_gear();
        cheat_gear_party();
    }
    // The key is gone before the offer is made, so full slots or a refusal use it up as well.
    if (take("add_ally")) offer_recruit();
    if (take("add_hilda")) bring_story_ally("Princess Hilda");
    if (take("add_lilboss")) bring_story_ally("The Lil Boss");
    if (active("max_levels") && player.level != MAX_LEVEL) {
        do_reward(fighter(player), "xp", kLevelsCheatXp);
        // Walks a copy of the names, so a change to the party while experience is given can't
        // upset the loop. Allies already at the cap get none.
        for (const std::string& name : std::vector<std::string>(player.party)) {
            ally_entry* e = player.roster.find(name);
            if (e && e->level_or_1() < MAX_LEVEL) do_ally_xp(name, kLevelsCheatXp);
        }
    }
    if (active("max_spells")) teach_every_spell();
    window::do_wait(5);
}

}  // namespace gravindor
