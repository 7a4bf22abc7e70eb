#include "story/quests.h"

#include <algorithm>
#include <optional>
#include <variant>
#include <vector>

#include "audio/sounds.h"
#include "core/game_state.h"
#include "menus/menus.h"
#include "npcs/npc.h"
#include "base/pyrules.h"
#include "base/state_record.h"
#include "menus/menu_start.h"
#include "core/speaking.h"
#include "story/scenes.h"
#include "story/story_detail.h"
#include "world/world_lists.h"
#include "world/world_objects.h"
#include "tables/string_utilities.h"
#include "tables/tables.h"

namespace gravindor {

using story_detail::get;
using story_detail::text_of;

namespace {

const Json& quest_of(const npc& giver) {
    static const Json none = nullptr;
    return giver.dict ? get(*giver.dict, "quest") : none;
}

std::int64_t count_of(const Json& q) {
    if (!story_detail::has(q, "count")) return 1;
    std::optional<std::int64_t> n = story_detail::whole(get(q, "count"));
    if (n) return *n;
    story_detail::log("side quest " + py::repr_text(text_of(get(q, "name"))) + ": \"count\" " +
                      story_detail::brief(get(q, "count")) + " is no whole number; 1 is used");
    return 1;
}

Record journal_quest(const std::string& name) {
    for (const Record& q : tables::all_quests)
        if (q && get(*q, "name") == Json(name)) return q;
    return nullptr;
}

void journal_entry(const std::string& label) {
    Record def = journal_quest(label);
    auto pair = std::find_if(player.quests.begin(), player.quests.end(),
                             [&](const QuestStage& p) { return p.name == label; });
    if (!def || pair == player.quests.end()) {
        error("oops, something went wrong.");
        return;
    }
    // A stage that is no whole number names no entry of the journal.
    const Json& stage = pair->stage;
    const Json* text = stage.is_number_integer() ? tables::at_number(*def, stage.get<std::int64_t>()) : nullptr;
    // A page the story has moved on from within its stage (a thing told of there has been found)
    // is written again in the quest's "pages": the first of the stage whose condition holds.
    if (text && story_detail::has(*def, "pages") && get(*def, "pages").is_array())
        for (const Json& page : get(*def, "pages"))
            if (page.is_object() && get(page, "stage") == stage && story_detail::has(page, "text") &&
                scene_condition(get(page, "when"))) {
                text = &get(page, "text");
                break;
            }
    // The page is the journal's, as its list is: it is not waited for, so the key that ends it,
    // Escape too, goes back to the list at once.
    talk(text ? text_of(*text) : "This journal entry is no longer available.", {.wait = false});
}

struct SideEntry {
    npc* giver;
    std::string npc_id;
};

// The quest whose page changed last: the journal's list opens on it, so the page the update
// told of is the first one Return reads.
std::string last_changed;
const state_record::Register last_changed_state = GRAVINDOR_STATE(
    "gravindor::(anonymous namespace)::", Lasts::game, Stage::hero, [] { last_changed.clear(); }, last_changed);

}  // namespace

npc* side_quest_giver(const std::string& npc_id) {
    for (npc* n : npc_list)
        if (n->id == npc_id && py::truthy(quest_of(*n))) return n;
    return nullptr;
}

bool is_kill_quest(const Json& q) {
    return get(q, "kind") == "kill";
}

std::int64_t quest_kills(const Json& q, const Json& state) {
    const Json& kills = get(player.kills, text_of(get(q, "monster")));
    const std::int64_t have = story_detail::whole(kills).value_or(0);
    const std::int64_t base = story_detail::whole(get(state, "base")).value_or(0);
    return std::max<std::int64_t>(0, have - base);
}

std::string side_quest_text(const npc& giver, const Json& state) {
    const Json& q = quest_of(giver);
    const std::string& who = giver.name;
    const Json& s = get(state, "state");
    if (s == "done") return "I finished this task for " + who + ".";

    std::string sentence;
    if (is_kill_quest(q)) {
        const std::int64_t need = count_of(q);
        const std::int64_t have = std::min(need, quest_kills(q, state));
        const std::string monster = text_of(get(q, "monster"));
        sentence = who + " has asked me to defeat " + std::to_string(need) + " " +
                   (need < 2 ? monster : string_utilities::plural(monster, static_cast<double>(need))) +
                   ". So far I have defeated " + std::to_string(have) + " of " + std::to_string(need) + ".";
    } else {
        sentence = who + " has asked me to bring " + text_of(get(q, "item")) + ".";
    }
    if (s == "failed") sentence += " I no longer have it, so this task has failed.";
    const Json& journal = get(q, "journal");
    if (py::truthy(journal) && s == "active") sentence = text_of(journal) + " " + sentence;
    return sentence;
}

void quest_menu() {
    std::vector<std::string> labels;
    std::vector<std::variant<std::monostate, SideEntry>> entries;
    for (const QuestStage& pair : player.quests) {
        if (!journal_quest(pair.name)) continue;
        labels.push_back(pair.name);
        entries.emplace_back(std::monostate{});
    }
    if (player.side_quests.is_object()) {
        for (auto it = player.side_quests.begin(); it != player.side_quests.end(); ++it) {
            npc* giver = side_quest_giver(it.key());
            if (!giver) continue;
            labels.push_back(text_of(get(quest_of(*giver), "name")));
            entries.emplace_back(SideEntry{giver, it.key()});
        }
    }
    if (labels.empty()) {
        talk("Your quest journal is empty.");
        return;
    }
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (std::holds_alternative<std::monostate>(entries[i]) && labels[i] == last_changed)
            open_next_menu_at(static_cast<int>(i));
    while (true) {
        const std::optional<int> pick = scroll_menu(labels, true, std::string("Select a quest"));
        if (!pick || *pick < 1 || static_cast<std::size_t>(*pick) > labels.size()) return;
        const auto at = static_cast<std::size_t>(*pick - 1);
        if (const auto* side = std::get_if<SideEntry>(&entries[at]))
            talk(side_quest_text(*side->giver, get(player.side_quests, side->npc_id)), {.wait = false});
        else
            journal_entry(labels[at]);
        hooks::holdup(1);
        // Back in the list, the quest just read is the one under the cursor.
        open_next_menu_at(static_cast<int>(at));
    }
}

void quest_journal_updated() {
    // A side quest's change is told here alone; the main quests' setters name theirs after it.
    last_changed.clear();
    if (sounds::boom) sounds::boom.play();
    talk("Your Quest Journal has been updated!");
}

void quest_item_lost(const std::string& item_name) {
    if (std::find(bag.items.begin(), bag.items.end(), item_name) != bag.items.end()) return;
    if (!player.side_quests.is_object()) return;
    std::vector<std::string> ids;
    for (auto it = player.side_quests.begin(); it != player.side_quests.end(); ++it) ids.push_back(it.key());
    for (const std::string& id : ids) {
        npc* giver = side_quest_giver(id);
        Json& record = player.side_quests[id];
        if (!giver || get(record, "state") != "active") continue;
        const Json& q = quest_of(*giver);
        if (is_kill_quest(q) || get(q, "item") != Json(item_name)) continue;
        record["state"] = "failed";
        talk("You no longer have " + item_name + ", so you cannot finish the task " +
             text_of(get(q, "name")) + " for " + giver->name + ".");
        quest_journal_updated();
    }
}

void set_quest_stage(const std::string& name, const Json& stage) {
    auto pair = std::find_if(player.quests.begin(), player.quests.end(),
                             [&](const QuestStage& p) { return p.name == name; });
    if (pair != player.quests.end())
        pair->stage = stage;
    else
        player.quests.push_back({name, stage});
    quest_journal_updated();
    last_changed = name;
}

void advance_quest(const Json& dict) {
    int stage = 0;
    if (dict == "start")
        stage = 1;
    else if (tables::emerald_dict && py_equal(dict, *tables::emerald_dict))
        stage = 2;
    if (stage == 0) return;
    // The main quest is the first pair; a journal that somehow lost it gets it back in front.
    if (player.quests.empty())
        player.quests.push_back({MAIN_QUEST, stage});
    else
        player.quests.front() = {MAIN_QUEST, stage};
    quest_journal_updated();
    last_changed = MAIN_QUEST;
}

}  // namespace gravindor
