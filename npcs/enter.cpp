// The conversation when the hero presses Enter at an NPC: refusals, scenes, side quests, the NPC's
// lines and its services in order; the keeper's save; and what of an NPC a saved game keeps.
#include <algorithm>
#include <type_traits>

#include "audio/mixer.h"
#include "audio/sounds.h"
#include "combat/combatant.h"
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
#include "story/lines.h"
#include "story/rewards.h"
#include "story/quests.h"
#include "story/scene_triggers.h"
#include "tables/string_utilities.h"
#include "tables/tables.h"
#include "window/window.h"

namespace gravindor {

namespace {

// Reports whether the bag's treasures hold the name given in emerald_dict. A missing table, or a
// name that is not text, counts as not having it.
bool has_emerald() {
    if (!tables::emerald_dict || !tables::emerald_dict->contains("name")) return false;
    const Json& n = (*tables::emerald_dict)["name"];
    return n.is_string() &&
           std::find(bag.treasures.begin(), bag.treasures.end(), n.get<std::string>()) != bag.treasures.end();
}

// Reads one numbered set of lines from arbourne_dict. A number the table lacks gives an empty
// list, which press_enter relies on to withhold the key when set 1 does not exist.
std::vector<std::string> arbourne_stage(int stage) {
    const Json* lines = tables::at_number(tables::arbourne_dict, stage);
    return lines ? talk_lines(*lines) : std::vector<std::string>{};
}

// A quest the hero has no entry for counts as stage 0, so a story entry with stage 0 applies even
// before its quest begins.
int quest_stage_reached(const std::string& quest) {
    for (const QuestStage& q : player.quests)
        if (q.name == quest) return q.stage;
    return 0;
}

// The record's "story" entries as (quest, stage, lines); an entry that is no object, or whose
// quest is no text or stage no whole number, is passed over.
struct StoryEntry {
    std::string quest;
    std::int64_t stage = 0;
    std::vector<std::string> lines;
};
std::vector<StoryEntry> story_entries(const Record& dict) {
    std::vector<StoryEntry> out;
    if (!dict || !dict->is_object() || !dict->contains("story") || !(*dict)["story"].is_array()) return out;
    for (const Json& e : (*dict)["story"]) {
        if (!e.is_object() || !e.contains("quest") || !e["quest"].is_string()) continue;
        const std::optional<std::int64_t> stage = e.contains("stage") ? py::int_of(e["stage"]) : std::nullopt;
        if (!stage) continue;
        // An entry without "talk" is kept with an empty list of lines. Once reached it still wins
        // in story_now, and the person then has nothing to say.
        out.push_back({e["quest"].get<std::string>(), *stage, talk_lines(e.value("talk", Json()))});
    }
    return out;
}

// The lines of the last entry whose quest has reached its stage, or nothing.
std::optional<std::vector<std::string>> story_now(const Record& dict) {
    // Later entries overwrite earlier ones, so the order in the record decides, not the highest
    // stage. With entries for one quest at stages 1 and 3, a hero at stage 2 gets the first and a
    // hero at stage 3 the second. An engaged but empty result differs from no result: lines_now
    // falls back only on the latter.
    std::optional<std::vector<std::string>> now;
    for (StoryEntry& e : story_entries(dict))
        if (quest_stage_reached(e.quest) >= e.stage) now = std::move(e.lines);
    return now;
}

}  // namespace

// Walks the entries by the same rule as story_now, the last one reached winning, but returns a
// pointer into the record instead of a copy. The pointer holds only while the record stays alive
// and unchanged.
const Json* story_greetings(const Record& dict) {
    if (!dict || !dict->is_object() || !dict->contains("story") || !(*dict)["story"].is_array()) return nullptr;
    const Json* now = nullptr;
    for (const Json& e : (*dict)["story"]) {
        // Entries without greetings are passed over, so the greetings of an earlier stage stay in
        // force. With greetings at stage 1 and none at stage 3, a hero at stage 3 hears the new
        // talk but is still greeted by the stage 1 lines.
        if (!e.is_object() || !e.contains("quest") || !e["quest"].is_string() || !e.contains("greetings")) continue;
        const std::optional<std::int64_t> stage = e.contains("stage") ? py::int_of(e["stage"]) : std::nullopt;
        if (stage && quest_stage_reached(e["quest"].get<std::string>()) >= *stage) now = &e["greetings"];
    }
    return now;
}

namespace {

// Returns a pointer into the record, or null when there is no usable quest object. The callers
// take null to mean that this person has no side quest.
const Json* quest_of(const Record& dict) {
    if (!dict || !dict->contains("quest")) return nullptr;
    const Json& q = (*dict)["quest"];
    return py::truthy(q) && q.is_object() ? &q : nullptr;
}

// The quest's own line for the moment, or the built-in one when it is missing or empty.
std::string quest_line(const Json& q, const char* key, const char* fallback) {
    if (q.contains(key) && q[key].is_string() && !q[key].get<std::string>().empty())
        return q[key].get<std::string>();
    return fallback;
}

// A number is cut to a whole one, so 2.9 asks for 2, and text such as "3" is read as 3. A missing
// count or one that cannot be read asks for 1.
long long count_needed(const Json& q) {
    if (!q.contains("count")) return 1;
    const Json& c = q["count"];
    if (c.is_number()) return static_cast<long long>(c.get<double>());
    if (c.is_string())
        if (auto n = py::int_of_text(c.get<std::string>())) return *n;
    return 1;
}

std::string kind_of(const Json& q) {
    return q.contains("kind") && q["kind"].is_string() ? q["kind"].get<std::string>() : "";
}

std::string item_of(const Json& q) {
    return q.contains("item") && q["item"].is_string() ? q["item"].get<std::string>() : "";
}

}  // namespace

// Each early return below ends the whole press, so the order of the steps is their priority:
// refusals, then a scene, then a quest already taken, and only then the lines and services.
void npc::press_enter() {
    if (player.in_map) return;
    // The frog test stands before the curse test, so while it holds not even a priest gives any
    // service.
    if (player.frog != 0) {
        chat(frog_msg);
        return;
    }
    // Priests are let through because the cure lies further down in this same method; refusing
    // here would put it out of a cursed hero's reach.
    if (is_cursed(fighter(player)) != 0 && !has_type("priest")) {
        chat(curse_msg);
        return;
    }
    if (fire_scenes("npc", Json{{"id", id}})) return;
    if (quest_of(dict) && quest_talk()) return;

    // The choice is written back into the member, so from here on it holds what was last chosen
    // for this person, and do_save stores that.
    lines = lines_now();
    // Arbourne gives the iron door's key to a hero grown strong enough, whatever he says of it: as
    // he offers it, with the first of his lines that speaks of a key, or after his last.
    const bool gives_key =
        id == "chatty18" && player.level >= 3 && bag.keys == 0 && !has_emerald() && !arbourne_stage(1).empty();
    // Starts at the last line and moves to the first that contains "key" in either case. For
    // "Hello", "Take this Key", "Farewell" it goes from 2 to 1, and the key is handed over right
    // after the second line.
    std::size_t given_with = lines.empty() ? 0 : lines.size() - 1;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (py::lower(lines[i]).find("key") != std::string::npos) {
            given_with = i;
            break;
        }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        chat(lines[i]);
        if (gives_key && i == given_with) gravindor::do_reward(fighter(player), "key", 1);
    }
    // With no lines the loop above does not run, so the key is given here. That can happen when a
    // reached story entry has no talk, since gives_key looks only at the Arbourne table.
    if (gives_key && lines.empty()) gravindor::do_reward(fighter(player), "key", 1);

    if (has_type("gamesave")) save_and_quit();
    if (has_type("priest")) {
        // Noted before anything is cured, because both the spoken lines and the choice to cast
        // depend on how things stood on arrival.
        bool hero_cursed = is_cursed(fighter(player)) != 0;
        std::vector<std::string> cursed_allies;
        for (const auto& n : player.party)
            if (npc_detail::roster_info(n).cursed) cursed_allies.push_back(n);
        if (!hero_cursed && cursed_allies.empty()) {
            chat(
                "You don't seem to bear a curse upon your soul. Come back if ever you find yourself in such "
                "peril.");
            // A priest with nobody to cure ends the press here, before the later services and the
            // quest offer.
            return;
        }
        chat("By the divine! I sense a curse among you. Let me pray for your souls.");
        if (hero_cursed) {
            chat("Blessed be the divine! Lift this curse from %p!");
            do_spell(fighter(player), fighter(player), "anticurse", std::string("silent"));
        }
        static const std::vector<std::string> thanks = {"Thank you, I feel like myself again.",
                                                        "The weight is finally gone. Thank you.",
                                                        "I can't thank you enough for that."};
        // Works from the names gathered beforehand, so lifting a curse in the roster does not
        // disturb the walk.
        for (const auto& n : cursed_allies) {
            npc_detail::roster_uncurse(player.roster, n);
            talk(n + "'s curse has been lifted!");
            npc_detail::ally_says(player.roster, n, rng::choice(thanks),
                                  [](const Json& voice, const std::string& line, const std::string& who) {
                                      do_character(voice, line, 1, 1, false, who);
                                  });
        }
    }
    if (has_type("magi")) {
        chat(
            "The descendant of %elder's coming was foretold by the sages long ago! %p, may the divine bless "
            "your "
            "adventures!");
        // The reward is the shortfall: with mp at 3 of 10 it is 7. A hero whose second figure is
        // 0, or whose two figures are equal, gets no reward, while the party's members are
        // refilled regardless.
        if (player.mp[1] != 0 && player.mp[0] != player.mp[1])
            gravindor::do_reward(fighter(player), "mp", player.mp[1] - player.mp[0]);
        for (const auto& n : player.party) npc_detail::roster_refill_mp(player.roster, n);
    }
    if (has_type("shop")) {
        Json ally_inv = dict && dict->contains("ally_inv") && (*dict)["ally_inv"].is_array()
                            ? (*dict)["ally_inv"]
                            : Json::array();
        Json inv =
            dict && dict->contains("inv") && (*dict)["inv"].is_array() ? (*dict)["inv"] : Json::array();
        // The allies' pass comes before the hero's own menu. A missing stock list reaches it as an
        // empty list rather than null.
        ally_shopping_pass(ally_inv, inv);
        shop_menu();
    }
    if (has_type("inn")) innkeeper();
    if (has_type("recruiter")) recruiter_menu();
    // An entry in side_quests, whatever its state, means that the task was accepted before, so it
    // is offered only while there is none.
    if (quest_of(dict) && !player.side_quests.contains(id)) quest_offer();
}

void npc::quest_offer() {
    const Json* q = quest_of(dict);
    if (!q) return;
    chat(quest_line(*q, "offer", "Could you do something for me, %p?"));
    // Any answer but 1 counts as a refusal. Nothing is recorded then, so the next press can make
    // the offer again.
    if (ask_y_or_n("Will you accept this task?") != 1) {
        chat(quest_line(*q, "decline", "Come back if you change your mind."));
        return;
    }
    // For a kill quest the count is taken at acceptance with an empty state and stored as "base";
    // quest_talk later hands that stored state back to quest_kills.
    long long base = 0;
    if (kind_of(*q) == "kill") base = quest_kills(*q, Json::object());
    player.side_quests[id] = Json{{"state", "active"}, {"base", base}};
    chat(quest_line(*q, "accept", "Thank you! I knew I could count on you."));
    quest_journal_updated();
}

// True means that the press has been answered and press_enter stops. False means that the task was
// not accepted yet or the record has no quest, and the ordinary conversation goes on.
bool npc::quest_talk() {
    if (!player.side_quests.contains(id)) return false;
    const Json* q = quest_of(dict);
    Json& state = player.side_quests[id];
    if (!q) return false;
    std::string st =
        state.contains("state") && state["state"].is_string() ? state["state"].get<std::string>() : "";
    if (st == "done") {
        chat(quest_line(*q, "done", "Thank you again for all your help, %p."));
        return true;
    }
    const std::string kind = kind_of(*q);
    const std::string item = item_of(*q);
    long long needed = count_needed(*q);
    long long kills = kind == "kill" ? quest_kills(*q, state) : 0;
    // A kill quest is judged by its count, any other kind by whether the named item is in the bag.
    // Without an item name a quest of another kind cannot complete.
    bool complete = kind == "kill" ? kills >= needed
                                   : !item.empty() && std::find(bag.items.begin(), bag.items.end(), item) !=
                                                          bag.items.end();
    if (complete) {
        // Only a "fetch" quest takes the item, and one copy of it; other kinds merely require that
        // it is carried. The search must succeed here, because completeness was just decided by
        // the same search.
        if (kind == "fetch") {
            bag.items.erase(std::find(bag.items.begin(), bag.items.end(), item));
            talk("You handed over " + item + ".");
        }
        // The entry is kept and marked rather than removed. That sends later presses to the "done"
        // line above, so the reward is not paid twice and the task is not offered anew.
        state["state"] = "done";
        chat(quest_line(*q, "thanks", "You did it! Thank you, %p."));
        give_quest_reward(q->value("reward", Json(nullptr)));
        quest_journal_updated();
        return true;
    }
    // Tested after completion on purpose of order: a failed quest whose condition is met after all
    // still ends with thanks and a reward.
    if (st == "failed") {
        chat(quest_line(*q, "fail", "You have lost it? Then I suppose there is nothing more to be done."));
        return true;
    }
    chat(quest_line(*q, "reminder", "Have you finished the task yet, %p?"));
    if (kind == "kill")
        talk("You have defeated " + std::to_string(kills) + " of " + std::to_string(needed) + ".");
    return true;
}

// Tells the hero and the allies what they lack for the next level, offers a save, then asks
// whether to play on. That last question comes whether or not a save was made.
void npc::save_and_quit() {
    if (auto need = player.xp_needed())
        chat("Before you can advance to the next level, you must acquire " +
             string_utilities::english_number(*need) + " experience points.");
    for (const auto& n : player.party) {
        npc_detail::RosterInfo r = npc_detail::roster_info(n);
        // A party name without a roster record is skipped, since there is no experience to work
        // from.
        if (!r.exists) continue;
        std::optional<int64_t> need = ally_xp_needed(ally_entry::from_json(r.as_json));
        if (need)
            chat(n + " needs " + string_utilities::english_number(*need) +
                 " more experience points to reach the next level.");
    }
    chat("Will you speak to me now of your adventures, so they will be remembered in song and story?");
    if (ask_y_or_n("Save your game?") == 1) {
        // Owed from the answer on: a close request during the keeper's line writes it before the farewell.
        owe_save();
        chat("Very well, I shall record your deeds in the Royal book of honor!");
        // A save that could not be written has been told; the keeper does not claim it was.
        if (write_owed_save()) chat("The bards shall sing of thee %p, for many decades to come.");
    }
    chat("Do you wish to continue on your valiant quest?");
    // Asked of itself after the save: the player may already be walking off.
    int go_on = 0;
    {
        // The inner block limits this object's life to the one question, so it is gone before the
        // farewell is spoken.
        GameAsks asks;
        go_on = ask_y_or_n("Continue?");
    }
    if (go_on == 1) {
        chat(
            "Of course, of course, the life of the adventurer calls you. Go now and may fortune smile upon "
            "you.");
        // Returning leads back into press_enter, which goes on with the person's other services.
        return;
    }
    chat("Then rest here for awhile, but return quickly, for you have many deeds to accomplish!");
    mixer::music::stop();
    window::do_wait(500);
    npc_hooks::game_exit(0);
}

// Speaks the text line by line, pausing after each. The music is changed only when a song is
// given, and then the place's own music follows; a place without a text "bg_music" gets none
// started here.
void npc::story(const std::vector<std::string>& text, const std::optional<std::string>& song) {
    if (song) hooks::background_music(*song, -1);
    for (const auto& line : text) {
        chat(line);
        if (setup.auto_scroll == 0) sounds::sound_play(sounds::story_sound, 1, 1);
        hooks::holdup(0);
    }
    if (song) {
        mixer::music::fadeout(1234);
        if (player.location)
            if (const Json* m = player.location->find("bg_music"); m && m->is_string())
                hooks::background_music(m->get<std::string>(), -1);
    }
}

// Collects the sets of lines without regard to the hero's progress: the record's talk first, then
// the Arbourne stages, then the story entries. Some sets may be empty.
std::vector<std::vector<std::string>> npc::lines_it_may_say() const {
    std::vector<std::vector<std::string>> out{dict ? talk_lines(dict->value("talk", Json())) : lines};
    if (id == "chatty18")
        for (int stage : {0, 1, 2}) out.push_back(arbourne_stage(stage));
    for (StoryEntry& e : story_entries(dict)) out.push_back(std::move(e.lines));
    return out;
}

// A reached story entry comes first, then Arbourne's own stages, then the talk of the record.
std::vector<std::string> npc::lines_now() const {
    if (std::optional<std::vector<std::string>> now = story_now(dict)) return *now;
    // The emerald outweighs the level: a level 2 hero who carries it gets set 2. Without it, level
    // 2 gets set 0 and level 3 gets set 1.
    if (id == "chatty18") return arbourne_stage(has_emerald() ? 2 : player.level < 3 ? 0 : 1);
    // Someone with story entries but none reached is read afresh from the record, because the
    // member may hold lines from an earlier press or a saved game. Entries exist only when dict is
    // set, so it is used without a test.
    if (!story_entries(dict).empty()) return talk_lines(dict->value("talk", Json()));
    return lines;
}

void npc::do_save() {
    Tile c = coords();
    Json lines_json = Json::array();
    for (const auto& l : lines) lines_json.push_back(l);
    // do_restore reads these five values by position: id, place, lines, destroyed, piper. The
    // order must stay the same in both methods.
    Json entry = Json::array({id, Json::array({c[0], c[1]}), lines_json, destroyed, piper});
    Json& list = player.restore_items;
    if (!list.is_array()) list = Json::array();
    // Rebuilds the list without this person's former entry, so repeated saves leave one entry per
    // id. Entries of others keep their order.
    Json kept = Json::array();
    for (auto& e : list)
        if (!(e.is_array() && !e.empty() && e[0] == id)) kept.push_back(std::move(e));
    kept.push_back(std::move(entry));
    list = std::move(kept);
}

void npc::do_restore() {
    if (!player.restore_items.is_array()) return;
    for (const auto& e : player.restore_items) {
        // Entries shorter than five values are ignored whole, so a person is not restored by
        // halves.
        if (!e.is_array() || e.size() < 5 || e[0] != id) continue;
        // Only someone who does not wander is put back on the saved tile; a wanderer stays where
        // it stands and takes over just the remaining values.
        if (wander.is_null() && e[1].is_array() && e[1].size() >= 2 && e[1][0].is_number() &&
            e[1][1].is_number())
            set_coords({e[1][0].get<int>(), e[1][1].get<int>()});
        lines = talk_lines(e[2]);
        destroyed = py::truthy(e[3]);
        piper = e[4];
    }
}

}  // namespace gravindor
