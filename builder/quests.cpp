/*
 * Lets the player list, add, rename and delete journal quests and their stages by working straight
 * on the shared quest records, so a change is live once it is written. A quest is a JSON object
 * whose digit-only keys are stages and hold the journal text. quests_menu opens quest_page, which
 * opens stage_page, and each loop reads the record again before showing its menu. Cutscenes refer
 * to quests by name and stage, so they are searched before a delete or a removal and rewritten on
 * a rename. The first quest in the list is held back from renaming and deletion, so its position
 * matters.
 */
#include "builder/quests.h"

#include <algorithm>

#include "builder/catalog_uses.h"
#include "builder/builder.h"
#include "base/pyrules.h"
#include "tables/string_utilities.h"
#include "tables/tables.h"

namespace builder {
namespace {

// Only keys of digits alone are stage numbers; the loader has already written them in plain decimal.
std::optional<std::int64_t> stage_key(const std::string& key) {
    // Eighteen digits fit in 64 bits, so std::stoll cannot throw on a key that passes. Callers
    // turn the number back into a key with std::to_string, which is why plain decimal matters:
    // "007" would be looked up as "7".
    if (key.empty() || key.size() > 18 || !std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoll(key);
}

// Walks a whole scene, objects and arrays alike, because a quest step may sit at any depth. The
// name must match exactly, case included; with no stage given, a step for the quest counts
// whatever its stage.
bool quest_step_in(const Json& v, const std::string& name, std::optional<std::int64_t> stage) {
    bool hit = false;
    if (v.is_object()) {
        const auto type = v.find("type"), quest = v.find("quest");
        if (type != v.end() && *type == "quest" && quest != v.end() && *quest == name) {
            if (!stage) {
                hit = true;
            } else if (const auto s = v.find("stage"); s != v.end() && s->is_number() && !s->is_boolean()) {
                // A stage stored as a float is compared as one, so 2.0 matches stage 2 while 2.5
                // matches no stage instead of being cut down to 2.
                hit = s->is_number_float() ? s->get<double>() == double(*stage) : s->get<std::int64_t>() == *stage;
            }
        }
        for (const auto& [k, child] : v.items())
            if (quest_step_in(child, name, stage)) hit = true;
    } else if (v.is_array()) {
        for (const Json& child : v)
            if (quest_step_in(child, name, stage)) hit = true;
    }
    return hit;
}

// A value that is not a string is written out as JSON, so a scene with no name and the id 12 is
// called "12".
std::string scene_label(const Json& scene) {
    for (const char* key : {"name", "id"})
        if (const auto it = scene.find(key); it != scene.end()) return it->is_string() ? it->get<std::string>() : it->dump();
    return "?";
}

// Keeps the spoken sentence short: with six cutscenes the first four are named. The vector is
// taken by value, so the caller's list keeps its full length.
std::string first_four(std::vector<std::string> texts) {
    if (texts.size() > 4) texts.resize(4);
    return string_utilities::english_list(texts);
}

// A record with no name reads as an empty string; a name that is not a string makes value() throw.
std::string name_of(const Json& q) { return q.value("name", std::string()); }

// Names that differ just in case count as the same. The exception goes by address, so a quest
// under rename does not clash with itself and may change from "old mill" to "Old Mill". A new
// quest passes nullptr.
bool name_taken(const std::string& name, const Json* except) {
    const std::string low = py::lower(name);
    for (const Record& r : tables::all_quests)
        if (r.get() != except && py::lower(name_of(*r)) == low) return true;
    return false;
}

// The reference points into the record, or at a static empty string when the stage is missing or
// not text, so use it before that stage is changed or erased.
const std::string& stage_text(const Json& q, std::int64_t k) {
    static const std::string none;
    const auto it = q.find(std::to_string(k));
    return it != q.end() && it->is_string() ? it->get_ref<const std::string&>() : none;
}

// Returns true once the new name is written. The old name is copied at the start because the
// cutscenes are searched for it after the dialog.
bool rename(Json& q) {
    const std::string old = name_of(q);
    if (is_main_quest(q)) {
        say("The game itself refers to " + old + " by name, so it keeps it.");
        return false;
    }
    // The name, then whether to rename: Escape at the Yes or No goes back to the name, which keeps
    // what was typed.
    Typed typed;
    std::optional<bool> sure;
    const bool answered = dialog({
        [&](bool again) {
            return step_from(ask_name_until(
                                 "What is the quest called?",
                                 [&q](const std::string& n) -> std::optional<std::string> {
                                     if (!name_taken(n, &q)) return std::nullopt;
                                     return "Another quest already has that name. Give it a name of its own.";
                                 },
                                 typed.value_or(old), again),
                             typed);
        },
        [&](bool) {
            // An unchanged name needs no confirmation; skipping leaves `sure` empty.
            if (*typed == old) return Step::skipped;
            return step_from(yes_or_no("Rename it? Games already saved with this quest in their journal will no "
                                       "longer find it. Cutscenes that set it are updated.",
                                       sure),
                             sure);
        },
    });
    // The order of these tests matters: `sure` has no value when the name was left as it was, so
    // that case must be caught before *sure is read.
    if (!answered || *typed == old || !*sure) return false;
    const std::string& answer = *typed;
    for (const Record& scene : tables::scenes_list) deep_replace(*scene, old, answer);
    q["name"] = answer;
    say("Renamed.");
    return true;
}

// True when the quest is gone.
bool delete_quest(Json& q) {
    // Refusals come before the question: first the main quest, then a quest that a cutscene still
    // sets at whatever stage. Without the second test a cutscene would be left naming a quest that
    // is gone.
    const std::string name = name_of(q);
    const std::vector<std::string> users = scenes_using(name);
    if (is_main_quest(q)) {
        say("The game itself starts and advances " + name + ", so it stays.");
    } else if (!users.empty()) {
        say(name + " is set by the cutscene " + first_four(users) + ". Change those first.");
    } else if (yes("Delete " + name + "? Games already saved with it will lose its journal entry.")) {
        // Matches by address, so this very record goes. The list gives up its share here, and `q`
        // stays valid after this only because quests_menu holds the record too.
        std::erase_if(tables::all_quests, [&](const Record& r) { return r.get() == &q; });
        say("Deleted.");
        return true;
    }
    return false;
}

}  // namespace

// Sorts the numbers, not the key text: the keys "10", "2" and "9" give 2, 9, 10. Anything but an
// object has no stages.
std::vector<std::int64_t> quest_stages(const Json& q) {
    std::vector<std::int64_t> out;
    if (!q.is_object()) return out;
    for (const auto& [key, value] : q.items())
        if (const auto n = stage_key(key)) out.push_back(*n);
    std::sort(out.begin(), out.end());
    return out;
}

// Compares addresses, so the answer hangs on list order. quests_menu appends new quests at the
// back and delete_quest refuses the front one, which keeps the first record in front.
bool is_main_quest(const Json& q) { return !tables::all_quests.empty() && tables::all_quests.front().get() == &q; }

std::vector<std::string> scenes_using(const std::string& name, std::optional<std::int64_t> stage) {
    std::vector<std::string> out;
    for (const Record& scene : tables::scenes_list)
        if (scene && quest_step_in(*scene, name, stage)) out.push_back(scene_label(*scene));
    return out;
}

// Builds new objects and leaves the live records alone. Keys that are neither the name nor a stage
// are left behind, and a record without a name is exported without one.
Json quests_for_export() {
    Json out = Json::array();
    for (const Record& r : tables::all_quests) {
        Json q = Json::object();
        if (const auto it = r->find("name"); it != r->end()) q["name"] = *it;
        for (std::int64_t k : quest_stages(*r)) q[std::to_string(k)] = (*r)[std::to_string(k)];
        out.push_back(std::move(q));
    }
    return out;
}

bool quests_menu() {
    while (true) {
        std::vector<std::string> entries;
        for (const Record& r : tables::all_quests)
            entries.push_back(name_of(*r) + ", " + counted(quest_stages(*r).size(), "stage", "stages"));
        const ListChoice<ListExtra> pick = list_page("Quests.", entries, "Add a new quest");
        if (pick.back()) return false;
        // The entries were built in list order, so the index picked is also the index in
        // all_quests.
        if (pick.thing) {
            // Held so the page keeps its record while the list changes under it.
            const Record q = tables::all_quests[*pick.thing];
            quest_page(*q);
            continue;
        }
        // Its name and first journal entry, a dialog: Escape at the entry goes back to the name,
        // which keeps what was typed.
        Typed typed, first;
        const bool answered = dialog({
            [&](bool again) {
                const std::string prompt = "What is the new quest called?";
                return step_from(
                    ask_name_until(
                        prompt,
                        [](const std::string& n) -> std::optional<std::string> {
                            if (!name_taken(n, nullptr)) return std::nullopt;
                            return "There is already a quest called " + n + ". Give the new one a name of its own.";
                        },
                        again ? typed : std::nullopt, again),
                    typed);
            },
            [&](bool) {
                return step_from(
                    ask_text("What does the journal say when the quest begins? Write it as the hero would."), first);
            },
        });
        if (!answered) {
            say("Cancelled. No quest was made.");
            continue;
        }
        const std::string& name = *typed;
        // A new quest starts with stage 1, which gives it the one stage that stage_page later
        // refuses to remove.
        const Record q = make_record({{"name", name}, {"1", *first}});
        tables::all_quests.push_back(q);
        say(name + " added. Cutscenes can now start it, from \"Advance a quest\".");
        // The local `q` keeps the record alive if the quest is deleted from this page, which has
        // just a reference to it.
        quest_page(*q);
    }
}

void quest_page(Json& q) {
    while (true) {
        const std::vector<std::int64_t> stages = quest_stages(q);
        const std::string name = name_of(q);
        std::vector<std::string> entries{"Name: " + name};
        for (std::int64_t k : stages) entries.push_back("Stage " + std::to_string(k) + ": " + short_text(stage_text(q, k), 60));
        entries.push_back("Add a stage");
        entries.push_back("Delete the quest");
        entries.push_back("Back");
        // Entry 0 is the name, then come the stages, then add, delete and back. With two stages, 1
        // and 2 are the stages, 3 adds, 4 deletes and 5 goes back; the tests below count on this
        // order.
        const auto pick = menu(entries, name + ", " + counted(stages.size(), "stage", "stages") + ".");
        if (!pick || *pick == stages.size() + 3) return;
        if (*pick == 0) {
            rename(q);
        } else if (*pick <= stages.size()) {
            stage_page(q, stages[*pick - 1]);
        } else if (*pick == stages.size() + 1) {
            const Typed text =
                ask_text("What does the journal say at the new stage? Write it as the hero would.");
            if (!text) continue;
            // One past the highest stage, so gaps stay open: 1, 2, 10 is followed by 11. If the
            // highest stage was removed, its number is given out again.
            const std::int64_t k = stages.empty() ? 1 : stages.back() + 1;
            q[std::to_string(k)] = *text;
            say("Stage " + std::to_string(k) + " added.");
        } else if (delete_quest(q)) {
            // The quest has left the list, so the page must close; a refused or declined delete
            // stays on the page.
            return;
        }
    }
}

void stage_page(Json& q, std::int64_t k) {
    const std::string ks = std::to_string(k);
    while (true) {
        const std::string name = name_of(q);
        // Stages 1 and 2 of the main quest cannot be removed, though their text can still be
        // changed.
        const bool kept = is_main_quest(q) && (k == 1 || k == 2);
        const auto pick = menu({"Journal entry: " + short_text(stage_text(q, k), 80), "Remove this stage", "Back"},
                               name + ", stage " + ks + ".");
        if (!pick || *pick == 2) return;
        if (*pick == 0) {
            const Typed text = ask_text(
                "What does the journal say at this stage? Write it as the hero would.", stage_text(q, k));
            if (text) q[ks] = *text;
            continue;
        }
        // Looks for this stage alone, so a cutscene that sets another stage of the quest does not
        // block the removal.
        const std::vector<std::string> users = scenes_using(name, k);
        if (kept) {
            say("The game itself sets stage " + ks + " of " + name + ", so it stays.");
        } else if (quest_stages(q).size() <= 1) {
            say("A quest needs at least one stage. Delete the quest instead.");
        } else if (!users.empty()) {
            say("Stage " + ks + " is set by the cutscene " + first_four(users) + ". Change that first.");
        } else if (yes("Remove stage " + ks + "? A saved game sitting on it will show a blank journal entry.")) {
            q.erase(ks);
            say("Removed.");
            // The key is gone, so staying here would show an empty entry; quest_page reads the
            // stages again.
            return;
        }
    }
}
}  // namespace builder
