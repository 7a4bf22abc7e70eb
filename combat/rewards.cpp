/*
 * Pays out rewards, uses up bag items and reports on curses and gear. Numeric rewards go through
 * do_reward, which picks a branch by kind and changes either the fighter's own pairs or the shared
 * bag; item records go through reward_item, which finds the bag list by searching the catalogues.
 * do_item ends in a silent do_spell, and do_spell comes back to do_reward for heals, so a change
 * to either one reaches the other. An unknown monster id or bag item name is logged and changes
 * nothing.
 */
#include "combat/rewards.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "audio/sounds.h"
#include "combat/combat.h"
#include "combat/screen.h"
#include "combat/spells.h"
#include "base/errlog.h"
#include "core/game_state.h"
#include "menus/menus.h"
#include "party/party.h"
#include "base/pyrules.h"
#include "core/speaking.h"
#include "story/quests.h"
#include "world/world_objects.h"
#include "tables/tables.h"
#include "window/window.h"

namespace gravindor {

namespace {

// Holds the same names as kCastOnCaster in spells.cpp. do_spell redirects these as well, but
// do_item fills the target's name into its line before that call, so it has to redirect first.
constexpr std::array<std::string_view, 6> kItemSpellsOnUser = {"repel",     "outside",  "return",
                                                               "anticurse", "magiheal", "magimore"};

// Compares whole records by value, so a single differing field makes the answer false. Null
// entries are skipped.
bool holds(const tables::Table& catalogue, const Json& item) {
    return std::any_of(catalogue.begin(), catalogue.end(), [&](const Record& r) { return r && *r == item; });
}

// The catalogues in the order a found item is looked for, with the bag list each one feeds.
std::vector<std::pair<const tables::Table*, std::vector<std::string>*>> catalogues() {
    return {{&tables::weapon_list, &bag.weapons},    {&tables::armor_list, &bag.armor},
            {&tables::shield_list, &bag.shields},    {&tables::bag_items_list, &bag.items},
            {&tables::trinkets_list, &bag.trinkets}, {&tables::treasures_dicts, &bag.treasures}};
}

// One tick per missing point, then the gain within 0 .. maximum.
void gain(std::array<int, 2>& pair, int amt, const mixer::Sound& tick) {
    // A loss plays no ticks. The ticks follow the points missing beforehand, not the gain: a pair
    // of {10, 30} with a gain of 5 ticks 20 times, 100 ms apart, and ends at 15.
    if (amt > 0) {
        for (int missing = pair[1] - pair[0]; missing > 0; --missing) {
            sounds::sound_play(tick, 1, 1);
            window::do_wait(100);
        }
    }
    // std::clamp needs its low bound not above its high one, hence the floor of 0 on the maximum.
    // With {10, 30}, a change of 50 gives 30 and one of -12 gives 0.
    pair[0] = std::clamp(pair[0] + amt, 0, std::max(pair[1], 0));
}

std::string number_text(const Json& v) {
    // Whole numbers are dumped so that they show no decimal point, and strings are taken out as
    // they are, because dump() would put quotes round them.
    if (v.is_number_integer()) return v.dump();
    if (v.is_number()) return py::str(v.get<double>());
    if (v.is_string()) return v.get<std::string>();
    return v.dump();
}

}  // namespace

void do_reward(const fighter& who, const std::string& what, int amt) {
    do_reward(who, what, Json(amt));
}

void do_reward(const fighter& who, const std::string& what, const Json& amt) {
    if (!who) return;
    // Handled ahead of the number check below, because a monster id may be text. A numeric id is
    // turned into text to fit the map's keys: 7 looks up "7".
    if (what == "monster") {
        std::string id = amt.is_string() ? amt.get<std::string>() : amt.dump();
        auto found = tables::monsters_by_id.find(id);
        if (found == tables::monsters_by_id.end() || !found->second) {
            errlog::log("combat", "a monster reward names the unknown monster id '" + id + "'");
            return;
        }
        battle(std::vector<Json>{*found->second});
        return;
    }
    if (!amt.is_number()) return;
    // The cast drops the fraction toward zero: 2.9 pays 2 and -2.9 takes 2.
    const int n = static_cast<int>(amt.get<double>());
    if (what == "xp") {
        if (who.is_hero()) do_xp(n);
    } else if (what == "key") {
        bag.keys += n;
        // The sign chooses the verb and std::abs removes it from the count: -1 reads "You lost 1
        // key." and 3 reads "You gained 3 keys."
        const char* word = n == 1 || n == -1 ? "key" : "keys";
        const bool lost = n < 1;
        if (!lost) sounds::sound_play(sounds::special_item_sound, 0.25, 0.25);
        talk(std::string("You ") + (lost ? "lost" : "gained") + " " + std::to_string(std::abs(n)) + " " +
             word + ".");
    } else if (what == "gold") {
        if (n > 0) sounds::sound_play(sounds::cash_sound, 1, 1);
        // Summed wide and held within the purse's whole numbers, so a rich reward never wraps it.
        bag.gold = static_cast<int>(
            std::clamp<long long>(static_cast<long long>(bag.gold) + n, 0, std::numeric_limits<int>::max()));
    } else if (what == "mp") {
        // mp() gives a null pointer for a fighter without a magic pair, and the reward then does
        // nothing.
        if (std::array<int, 2>* mp = who.mp()) gain(*mp, n, sounds::gain_mp);
    } else if (what == "hp") {
        gain(who.hp(), n, sounds::gain_hp);
    }
}

void reward_item(const Json& item, int amt) {
    // Party gear is handed over one unit per call and returns here, so the bag, the sound, the
    // line and the quest step below are skipped for it.
    if (which_party_slot(item)) {
        for (int i = 0; i < amt; ++i) give_party_item_reward(item);
        return;
    }
    const std::string name = record_text(item, "name");
    // A record held in a chest or a cutscene may have drifted from its catalogue's entry (an older
    // export, a price changed since): it is still the item of that name, and the player still gets it.
    bool given = false;
    // First pass, by the whole record. It does not stop at the first match, so a record found in
    // two catalogues goes into both bag lists.
    for (auto& [catalogue, list] : catalogues())
        if (holds(*catalogue, item)) {
            for (int i = 0; i < amt; ++i) list->push_back(name);
            given = true;
        }
    // Second pass, by name alone, for a record that equals no entry. Here the first catalogue with
    // that name wins, so the order given by catalogues() matters.
    for (auto& [catalogue, list] : catalogues()) {
        if (given) break;
        if (!std::any_of(catalogue->begin(), catalogue->end(),
                         [&](const Record& r) { return r && record_text(*r, "name") == name; }))
            continue;
        for (int i = 0; i < amt; ++i) list->push_back(name);
        given = true;
    }
    sounds::sound_play(sounds::special_item_sound, 0.25, 0.25);
    if (amt > 1)
        talk("You gained " + name + "! (" + std::to_string(amt) + ")");
    else
        talk("You gained " + name + "!");
    // Comes last, so the treasure is already in the bag and its line already said when the quest
    // moves on.
    if (holds(tables::treasures_dicts, item)) advance_quest(item);
}

void reward_item(const Json& item, const Json& amt) {
    reward_item(item, amt.is_number() ? static_cast<int>(amt.get<double>()) : 1);
}

// Refusals return before the spell and the removal, so a refused item stays in the bag.
void do_item(const std::string& item, const fighter& caster, const fighter& target_in) {
    Record record = find_dict(item, tables::bag_items_list);
    if (!record) {
        errlog::log("combat", "no bag item named '" + item + "' to use");
        return;
    }
    const std::string type = record_text(*record, "type");
    if (type == "quest") {
        error("That isn't something you can use.");
        if (in_combat()) battle_menu();
        return;
    }
    if (in_combat() && type == "non-combat") {
        error("You can't use that in battle.");
        battle_menu();
        return;
    }
    const std::string spell = record_text(*record, "spell");
    fighter target = target_in;
    if (std::find(kItemSpellsOnUser.begin(), kItemSpellsOnUser.end(), spell) != kItemSpellsOnUser.end())
        target = caster;
    // Aimed after the redirect and before the line, so that the 3D scene points at the one the
    // item really works on when the line is shown.
    aim_at(target);

    const std::string name = record_text(*record, "name");
    // In an item's text %n is the item, %p the target and %c the user; in the attack lines of
    // rules.cpp %n is the attacker instead.
    std::string line = py::replace(record_text(*record, "use"), "%n", name);
    line = py::replace(line, "%p", target.name());
    line = py::replace(line, "%c", caster.name());
    talk(line);
    if (line.find("quaff") != std::string::npos || name.find("potion") != std::string::npos)
        sounds::sound_play(sounds::potion_drink, 1, 1);

    // "silent" makes do_spell charge no magic, skip the casting line and any turning back, and
    // lift a curse or poison instead of laying it.
    do_spell(caster, target, spell, std::string("silent"));
    // Searched for after the spell, so no iterator is held while the spell runs. One unit goes,
    // even when the spell reported that nothing happened.
    auto held = std::find(bag.items.begin(), bag.items.end(), name);
    if (held != bag.items.end()) bag.items.erase(held);
}

// More than a question: asking about an uncursed hero who wears a cursed trinket sets the curse,
// so when it is called matters.
int is_cursed(const fighter& who) {
    if (!who) return 0;
    if (who.cursed() != 0) return 1;
    if (!who.is_hero()) return 0;
    for (const Record& r : tables::cursed_list) {
        if (r && record_text(*r, "name") == player.trinket) {
            player.cursed = 1;
            return 1;
        }
    }
    return 0;
}

std::string describe_gear_bonuses(const Json& d) {
    std::vector<std::string> phrases;
    // Points into `d` itself, or is null when the key is missing.
    auto field = [&](const char* key) -> const Json* {
        auto it = d.find(key);
        return it == d.end() ? nullptr : &*it;
    };
    if (const Json* str = field("str"); str && py::truthy(*str))
        phrases.push_back("+" + number_text(*str) + " to attack");
    // The presence of "def" decides, not its value: {"def": 0, "agi": 3} adds no defense phrase,
    // because "agi" is not looked at.
    const Json* def = d.contains("def") ? field("def") : field("agi");
    if (def && py::truthy(*def)) phrases.push_back("+" + number_text(*def) + " to defense");
    if (phrases.empty()) return "No stat bonus.";
    std::string out;
    for (std::size_t i = 0; i < phrases.size(); ++i) out += (i ? ", " : "") + phrases[i];
    return out + ".";
}

}  // namespace gravindor
