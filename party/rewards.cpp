/*
 * Pays allies their experience, tells and pays out a won battle's takings, and tends the party
 * after the fight. A level gained during combat leaves its line in player.battle_rewards, and the
 * payout reads it aloud once each pending kill has been paid to the hero and the eligible allies.
 * Recovery works on a snapshot of the living members, writes each heal to both the snapshot and
 * the real entry, and draws potions from the shared bag.
 */
#include <algorithm>
#include <cmath>

#include "audio/sounds.h"
#include "core/game_state.h"
#include "menus/menus.h"
#include "party/party.h"
#include "party/party_detail.h"
#include "base/rng.h"
#include "core/speaking.h"
#include "world/world_objects.h"
#include "tables/tables.h"
#include "window/window.h"

namespace gravindor {

using namespace party_detail;

namespace {

constexpr int HEALMORE_AMOUNT = 75;
constexpr int HEAL_AMOUNT = 20;
constexpr int RED_POTION_AMOUNT = 20;

// Gives whole points or coins for speech: 12.7 becomes "12", and a value that is no number becomes
// "0".
std::string number_text(const Json& v) {
    if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
    if (v.is_number()) return std::to_string(static_cast<int64_t>(v.get<double>()));
    return "0";
}

// Stores 45.0 as the whole number 45 and leaves 45.5 a fraction. The bound lies below 2 to the
// 53rd, up to which a double holds each integer exactly, so the cast loses nothing.
Number as_number(double x) {
    return std::floor(x) == x && std::abs(x) < 9.0e15 ? Number::whole(static_cast<int64_t>(x)) : Number(x);
}

bool holds(const std::vector<std::string>& items, const std::string& what) {
    return std::find(items.begin(), items.end(), what) != items.end();
}

// Removes the first match and leaves further ones; a missing item changes nothing.
void take_one(std::vector<std::string>& items, const std::string& what) {
    auto it = std::find(items.begin(), items.end(), what);
    if (it != items.end()) items.erase(it);
}

}  // namespace

// Chart row 0 holds the mark of level 2, so an ally at level 4 reads row 3, the mark of level 5.
// If that were 500 and the ally had 420, the answer would be 80.
std::optional<int64_t> ally_xp_needed(const ally_entry& entry) {
    int level = entry.level_or_1();
    if (level >= ALLY_MAX_LEVEL || tables::xp_chart.empty()) return std::nullopt;
    size_t row = std::min<size_t>(static_cast<size_t>(std::max(level - 1, 0)), tables::xp_chart.size() - 1);
    return tables::xp_chart[row].xp - entry.xp.value_or(Number(0)).as_int();
}

// Adds the points one at a time, since a level is gained when the experience equals a chart row;
// adding 50 at once could jump over a mark. An unknown name, or an ally already at the highest
// level, gains nothing.
void do_ally_xp(const std::string& name, int64_t amt) {
    ally_entry_ptr entry = player.roster.find_ptr(name);
    if (!entry || entry->level_or_1() >= ALLY_MAX_LEVEL) return;
    Record story;
    const Json* growth = nullptr;
    if (entry->is_special()) {
        story = story_record(name);
        growth = story.get();
    } else {
        growth = class_record(*entry);
    }

    for (int64_t i = 0; i < amt; ++i) {
        entry->xp = entry->xp.value_or(Number(0)) + Number(1);
        int64_t xp = entry->xp->as_int();
        // Whole part and exact value must both match, so 100.5 does not count as reaching a mark
        // of 100.
        bool threshold =
            std::any_of(tables::xp_chart.begin(), tables::xp_chart.end(),
                        [&](const tables::XpRow& row) { return row.xp == xp && entry->xp->value() == xp; });
        if (!threshold) continue;

        entry->level = entry->level.value_or(Number(1)) + Number(1);
        entry->max_hp = entry->max_hp.value_or(Number(0)) + growth_of(growth, "hp_growth");
        entry->max_ap = entry->max_ap.value_or(Number(0)) + growth_of(growth, "ap_growth");
        entry->max_as = entry->max_as.value_or(Number(0)) + growth_of(growth, "as_growth");
        entry->max_def = entry->max_def.value_or(Number(0)) + growth_of(growth, "def_growth");
        entry->max_mp = entry->max_mp.value_or(Number(0)) + growth_of(growth, "mp_growth");
        if (entry->attunement)
            entry->spell_power =
                entry->spell_power.value_or(Number(0)) + growth_of(growth, "spell_power_growth");
        // The refill comes after the growth, so it fills up to the new mosts.
        entry->hp = entry->max_hp;
        entry->mp = entry->max_mp;

        std::string line = name + " has advanced to level " + std::to_string(entry->level_or_1()) + "!";
        // During a fight the line waits in the book for apply_pending_battle_rewards; outside one
        // it is said at once. A book of the wrong shape is rebuilt first, so that the line has an
        // array to go into.
        if (in_combat()) {
            Json& book = player.battle_rewards;
            if (!book.is_object()) book = Json::object();
            if (!book.contains("messages") || !book["messages"].is_array()) book["messages"] = Json::array();
            book["messages"].push_back(line);
        } else {
            sounds::sound_play(sounds::levelup_sound, 0.25, 0.25);
            window::do_wait(1250);
            talk(line);
            holdup(1);
        }
        // Points left over once the highest level is reached are dropped.
        if (entry->level_or_1() >= ALLY_MAX_LEVEL) return;
    }
}

void apply_pending_battle_rewards() {
    player.last_battle_won = true;
    window::play_victory_transition();
    Json book = player.battle_rewards.is_object() ? player.battle_rewards : Json::object();
    // The fight's whole takings are told first: the hero's own level-up pages, which paying them
    // sets off, come after the line that tells what raised him.
    talk("You gained " + number_text(book.value("xp", Json(0))) + " experience points and " +
         number_text(book.value("gold", Json(0))) + " gold coins.");
    Json kills = book.value("pending_kills", Json::array());
    // A kill is not split: with 10 gold and two eligible allies, the hero and both allies are each
    // paid 10. A name without a roster entry is passed over, here for the gold and in do_ally_xp
    // for the experience.
    for (const Json& kill : kills) {
        if (!kill.is_object()) continue;
        int gold = static_cast<int>(kill.value("gold", 0.0));
        int xp = static_cast<int>(kill.value("xp", 0.0));
        do_reward(fighter(player), "gold", gold);
        do_reward(fighter(player), "xp", xp);
        for (const Json& who : kill.value("eligible", Json::array())) {
            if (!who.is_string()) continue;
            std::string name = who.get<std::string>();
            if (ally_entry* entry = player.roster.find(name))
                entry->gold = entry->gold.value_or(Number(0)) + Number(gold);
            do_ally_xp(name, xp);
        }
    }
    // The book as it stands now: level-ups said while enemies remained wait in its messages.
    Json messages = player.battle_rewards.value("messages", Json::array());
    // The sound plays once, however many lines are waiting.
    if (!messages.empty()) {
        sounds::sound_play(sounds::levelup_sound, 0.25, 0.25);
        window::do_wait(1250);
        for (const Json& m : messages)
            if (m.is_string()) talk(m.get<std::string>());
    }
    holdup(1);
}

// The hero comes first, then the allies in travelling order. The numbers are copies while ref
// points to the roster's own entry, so a change to an ally has to be written through ref.
std::vector<party_member_status> party_members_status() {
    std::vector<party_member_status> out;
    party_member_status me;
    me.label = player.title();
    me.kind = "player";
    me.hp = player.hp[0];
    me.max_hp = player.hp[1];
    // With a most of 0 the hero's mp stays unset, which tells having no mana from having used it
    // up.
    if (player.mp[1] != 0) me.mp = player.mp[0];
    me.max_mp = player.mp[1];
    out.push_back(me);
    for (const std::string& name : player.party) {
        ally_entry* entry = player.roster.find(name);
        if (!entry) continue;
        party_member_status s;
        s.label = name;
        s.kind = "ally";
        s.ref = entry;
        s.max_hp = entry->max_hp.value_or(Number(1));
        // Missing health reads as full, or as 1 when the most is missing too, so such an ally is
        // not taken for hurt.
        s.hp = entry->hp ? entry->hp->value() : entry->max_hp ? entry->max_hp->value() : 1;
        if (entry->mp) s.mp = entry->mp->value();
        s.max_mp = entry->max_mp.value_or(Number(0));
        s.alive = entry->is_alive();
        out.push_back(s);
    }
    return out;
}

// Waits between the sounds hold up the caller. A spell plays the common casting sound and then its
// own effect; one that the spell list lacks ends after the first sound.
void recovery_sounds(const std::string& kind, const std::optional<std::string>& spell_name) {
    if (kind == "spell") {
        sounds::sound_play(sounds::spell_sound, 1, 1);
        window::do_wait(500);
        Record spell;
        for (const Record& r : tables::spell_list)
            if (r && r->is_object() && spell_name && r->value("name", Json()) == *spell_name) {
                spell = r;
                break;
            }
        if (!spell) return;
        auto sfx = spell->find("sfx");
        if (sfx != spell->end() && sfx->is_string()) sounds::sound_play(sfx->get<std::string>(), 1, 1);
        window::do_wait(800);
    } else if (kind == "red potion" || kind == "green potion") {
        sounds::sound_play(sounds::potion_drink, 1, 1);
        window::do_wait(600);
        sounds::sound_play(kind == "red potion" ? sounds::gain_hp : sounds::gain_mp, 1, 1);
        window::do_wait(600);
    }
}

// The order of the steps matters: healing comes before the green potions, so mana the healers
// spend can be refilled here. The fallen are left out of members, which then keeps its size, so
// the indices in allies and healers stay valid.
void post_combat_party_recovery() {
    std::vector<party_member_status> members;
    for (party_member_status& s : party_members_status())
        if (s.alive) members.push_back(s);
    std::vector<size_t> allies;
    for (size_t i = 0; i < members.size(); ++i)
        if (members[i].kind == "ally") allies.push_back(i);

    auto hurt = [&](const party_member_status& s) { return s.hp < s.max_hp; };
    // Caps at the most: 90 of 100 plus 75 gives 100. The snapshot must change along with the real
    // value, because hurt and the healing loop read the snapshot.
    auto apply_heal = [&](party_member_status& s, int amount) {
        s.hp = std::min(s.max_hp, s.hp + amount);
        if (s.kind == "player")
            player.hp[0] = static_cast<int>(s.hp);
        else
            s.ref->hp = as_number(s.hp);
    };

    std::vector<size_t> healers;
    for (size_t i : allies) {
        std::vector<std::string> known = ally_known_spells(members[i].ref);
        if (in_list(known, "heal") || in_list(known, "healmore")) healers.push_back(i);
    }

    bool healing_over = false;
    // A healer with neither mana nor a red potion left hands over to the next one; once nobody is
    // hurt, no further healer is asked.
    for (size_t h : healers) {
        if (healing_over) break;
        ally_entry& healer = *members[h].ref;
        std::vector<std::string> known = ally_known_spells(&healer);
        // Each pass gives one heal and then judges the wounded anew. With the hero at 10 of 100
        // and an ally at 30 of 50, the ratios 0.1 and 0.6 pick the hero; healmore lifts him to 85,
        // so the ally at 0.6 is next. Equal ratios keep party order, since the sort is stable.
        while (true) {
            std::vector<size_t> wounded;
            for (size_t i = 0; i < members.size(); ++i)
                if (hurt(members[i])) wounded.push_back(i);
            if (wounded.empty()) {
                healing_over = true;
                break;
            }
            auto ratio = [&](size_t i) {
                return members[i].max_hp != 0 ? members[i].hp / members[i].max_hp : 1.0;
            };
            std::stable_sort(wounded.begin(), wounded.end(),
                             [&](size_t a, size_t b) { return ratio(a) < ratio(b); });
            party_member_status& patient = members[wounded.front()];
            double mp = healer.mp.value_or(Number(0));
            // A healer casts only what it has learned, so one that knows heal alone never casts healmore.
            if (in_list(known, "healmore") && mp >= spell_cost("healmore")) {
                healer.mp = healer.mp.value_or(Number(0)) - Number(spell_cost("healmore"));
                apply_heal(patient, HEALMORE_AMOUNT);
                talk(healer.name + " casts healmore on " + patient.label + ".");
                recovery_sounds("spell", "healmore");
            } else if (in_list(known, "heal") && mp >= spell_cost("heal")) {
                healer.mp = healer.mp.value_or(Number(0)) - Number(spell_cost("heal"));
                apply_heal(patient, HEAL_AMOUNT);
                talk(healer.name + " casts heal on " + patient.label + ".");
                recovery_sounds("spell", "heal");
            } else if (holds(bag.items, "a red potion")) {
                take_one(bag.items, "a red potion");
                apply_heal(patient, RED_POTION_AMOUNT);
                // A healer who is the one hurt drinks it, as a companion does a green potion.
                if (wounded.front() == h)
                    talk(healer.name + " drinks a red potion.");
                else
                    talk(healer.name + " gives " + patient.label + " a red potion.");
                recovery_sounds("red potion");
            } else {
                break;
            }
        }
    }

    // Without a healer each wounded member gets at most one red potion, in party order and not by
    // need. Another ally must hand it over, so a lone hurt ally goes without, though it can still
    // serve the hero.
    if (healers.empty()) {
        std::vector<size_t> wounded;
        for (size_t i = 0; i < members.size(); ++i)
            if (hurt(members[i])) wounded.push_back(i);
        for (size_t w : wounded) {
            if (!holds(bag.items, "a red potion")) break;
            auto giver = std::find_if(allies.begin(), allies.end(), [&](size_t a) { return a != w; });
            if (giver == allies.end()) continue;
            take_one(bag.items, "a red potion");
            apply_heal(members[w], RED_POTION_AMOUNT);
            talk(members[*giver].label + " gives " + members[w].label + " a red potion.");
            recovery_sounds("red potion");
        }
    }

    for (size_t i : allies) {
        party_member_status& s = members[i];
        if (s.max_mp == 0) continue;
        // Read from the entry, because the snapshot's mana dates from before the healers cast.
        double current = s.ref->mp.value_or(Number(0));
        if (current < s.max_mp && holds(bag.items, "a green potion")) {
            take_one(bag.items, "a green potion");
            s.ref->mp = as_number(s.max_mp);
            talk(s.label + " drinks a green potion to recover their mana.");
            recovery_sounds("green potion");
        }
    }

    // Walks a copy, so a change to the party during the body cannot upset the loop.
    for (const std::string& name : std::vector<std::string>(player.party)) {
        ally_entry* entry = player.roster.find(name);
        if (!entry || !entry->is_alive() || entry->class_name() != "thief") continue;
        if (rng::randint(0, 99) >= 25) continue;
        // The find grows with the hero's level: at level 10 it is drawn from 5 to 25.
        int amount = static_cast<int>(rng::randint(5, 5 + 2 * player.level));
        do_reward(fighter(player), "gold", amount);
        distribute_gold_to_party(amount);
        talk(name + " found " + std::to_string(amount) + " gold left behind after the fight!");
    }
}

}  // namespace gravindor
