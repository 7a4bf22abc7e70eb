/*
 * Takes hit points from a monster or party member and settles what follows from a death.
 * Reductions come first, then the hit itself. A fallen enemy is booked in player.battle_rewards
 * and player.kills and leaves player.enemies, and the last one to leave triggers battle_won. A
 * fallen ally passes on gold and gear, then leaves the party and the roster for good.
 */
#include <algorithm>

#include "audio/mixer.h"
#include "audio/sounds.h"
#include "combat/combatant.h"
#include "combat/screen.h"
#include "core/game_state.h"
#include "world/maps.h"
#include "monsters/fighter_detail.h"
#include "party/party.h"
#include "base/rng.h"
#include "core/speaking.h"
#include "world/world_objects.h"
#include "window/window.h"

namespace gravindor {

using namespace fighter_detail;

namespace {

const std::vector<std::string> kBlockLines = {"Not today!", "I'll block that!", "You'll have to do better!"};

// Puts the record into shape before handing out a reference to it: a missing or wrongly typed
// number becomes 0 and a list becomes empty, while good values stay. Callers can then add and
// push_back without checks.
Json& reward_book() {
    Json& book = player.battle_rewards;
    if (!book.is_object()) book = Json::object();
    for (const char* key : {"xp", "gold"})
        if (!book.contains(key) || !book[key].is_number()) book[key] = 0;
    for (const char* key : {"messages", "pending_kills"})
        if (!book.contains(key) || !book[key].is_array()) book[key] = Json::array();
    return book;
}

// Runs once player.enemies is empty, from inside the blow that felled the last enemy. A place
// without a text under "bg_music" passes on no track at all.
void battle_won() {
    mixer::music::stop();
    std::optional<std::string> track;
    if (player.location) {
        const Json* music = player.location->find("bg_music");
        if (music && music->is_string()) track = music->get<std::string>();
    }
    if (hooks::background_music) hooks::background_music(track, -1);
    write_back_party();
    apply_pending_battle_rewards();
    post_combat_party_recovery();
}

}  // namespace

void monster::take_damage(int amt, const std::optional<std::string>& type, const fighter& attacker) {
    // Leaving player.enemies may drop the last owner while this call still runs.
    monster_ptr keep = shared_from_this();
    // A negative amount counts by its size, so -8 hurts for 8 and no call can heal through here.
    if (amt < 0) amt = -amt;
    // Poison skips the curse, the block and the damage message, since no blow is being struck.
    bool poison_tick = type && *type == "poison";

    // The curse sits on the attacker and halves in whole numbers: 15 becomes 7.
    if (attacker && !poison_tick && is_cursed(attacker) != 0) {
        amt /= 2;
        sounds::sound_play(sounds::curse_sfx, 1, 1);
        talk(attacker.display_name() + "'s attack is weakened by the curse!");
    }

    if (!poison_tick && attacker && side == "ally") {
        ally_entry* entry = roster_entry_of(*this);
        // Blocking belongs to party members of the fighter class, in 20 of 100 blows. It halves
        // what the curse left, so 15 can fall to 7 and then 3.
        if (entry && entry->class_name() == "fighter" && percent() < 20) {
            amt /= 2;
            ally_speak(*entry, rng::choice(kBlockLines));
            talk(name + " blocks part of the attack!");
            if (percent() < 50) {
                talk(name + " counters!");
                // The counter strikes before this blow lands and runs the attacker's full
                // take_damage, death and victory included. An enemy so struck can't counter back,
                // because that branch asks for side "ally".
                int back = calc_damage_between(self(), attacker);
                attacker.take_damage(back, std::nullopt, self());
                // An attacker the counter has killed lands nothing more: the dead take no part.
                if (!attacker.alive()) return;
            }
        }
    }

    // The check comes before any hit points are lost, so poison is refused as well while the
    // monster is awake.
    if (sleeping == 0 && only_hurt_asleep) {
        sounds::sound_play(sounds::attack_hit, 0.3, 0.3);
        talk(name + " is unaffected by the attack.");
        return;
    }

    sounds::sound_play(sounds::attack_hit, 0.5, 0.5);
    window::do_wait(1000);
    hp[0] -= amt;
    if (!poison_tick) {
        // A blow always has an attacker; "Something" only keeps a stray call from failing.
        std::string who = attacker ? attacker.display_name() : "Something";
        talk(who + "'s attack caused " + std::to_string(amt) + " damage to " + name + "!");
    }
    if (hp[0] >= 1) return;

    // Overkill is cut off: 5 hit points less 12 ends at 0, not -7.
    hp[0] = 0;
    // The name begins the sentence: "A lean Grey Wolf is DEAD!".
    fasttalk(narrator_case(name + " is DEAD!"));
    sounds::sound_play(die_sound, 1, 1);

    if (side == "enemy") {
        // The names of the living allies are fixed at this moment, so one who falls later in the
        // battle still stands in this kill's list.
        Json eligible = Json::array();
        for (const fighter& f : living(player.allies)) eligible.push_back(f.name());
        Json& book = reward_book();
        book["pending_kills"].push_back({{"xp", xp}, {"gold", gold}, {"eligible", eligible}});
        book["xp"] = book["xp"].get<int64_t>() + xp;
        book["gold"] = book["gold"].get<int64_t>() + gold;

        // Kills are counted under the record's name, because an enemy's own name may carry an
        // adjective: "a lean Grey Wolf" counts as "Grey Wolf".
        std::string kind = dict.value("name", name);
        if (!player.kills.is_object()) player.kills = Json::object();
        if (!player.kills.contains(kind) || !player.kills[kind].is_number()) player.kills[kind] = 0;
        player.kills[kind] = player.kills[kind].get<int64_t>() + 1;

        auto it = std::find(player.enemies.begin(), player.enemies.end(), keep);
        if (it != player.enemies.end()) {
            // The last one is seen to fall before the fight is over and its victory shown.
            if (player.enemies.size() == 1) let_the_act_be_seen();
            player.enemies.erase(it);
            if (player.enemies.empty()) battle_won();
        }
        return;
    }

    talk(name + " has fallen, and will not be returning.");
    ally_entry_ptr entry = player.roster.find_ptr(name);
    std::vector<std::string> others;
    for (const std::string& n : player.party)
        if (n != name) others.push_back(n);

    // The entry must be read before the roster erase at the end; gold never set counts as 0.
    int64_t purse = entry && entry->gold ? entry->gold->as_int() : 0;
    if (purse > 0) {
        if (others.empty()) {
            do_reward(fighter(player), "gold", static_cast<int>(purse));
        } else {
            // Whole-number division: 100 gold among 3 gives 33 each. A share of 0, as with 2 gold
            // among 3, skips both the payment and the message.
            int64_t share = purse / static_cast<int64_t>(others.size());
            if (share > 0) {
                for (const std::string& n : others) {
                    if (ally_entry* e = player.roster.find(n))
                        e->gold = e->gold.value_or(Number(0)) + Number(share);
                }
                talk(name + "'s " + std::to_string(purse) + " gold was split among the party.");
            }
        }
    }

    if (entry && !entry->is_special()) {
        bool stashed = false;
        for (const char* slot : {"weapon", "armor", "shield", "trinket"}) {
            std::string item = entry->slot(slot);
            // "nothing" is the text of an empty slot, not an item to stash.
            if (item == "nothing") continue;
            stash_party_item(slot, item);
            stashed = true;
        }
        if (stashed) talk(name + "'s gear has been added to your inventory.");
    }

    // Leaving comes last, once gold and gear have been read. player.allies is not changed here;
    // living() passes over the fallen by their hit points.
    auto in_party = std::find(player.party.begin(), player.party.end(), name);
    if (in_party != player.party.end()) player.party.erase(in_party);
    player.roster.erase(name);
}

}  // namespace gravindor
