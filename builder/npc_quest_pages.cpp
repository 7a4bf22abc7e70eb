// An NPC's side quest: making one, its page, the fetch item kept among the bag items, the monster
// picker of kill quests, and the quest's reward.

#include <algorithm>

#include "builder/catalogs.h"
#include "builder/builder.h"
#include "npcs/npc.h"
#include "base/pyrules.h"
#include "base/pyvalue.h"
#include "world/world_lists.h"
#include "world/world_objects.h"
#include "tables/string_utilities.h"
#include "tables/tables.h"

namespace builder {

namespace {

// Makes and edits the quest object an NPC's record holds under "quest", along with the word
// "quest" in the record's "types" and the fetch item's record in tables::bag_items_list.
// edit_quest first runs make_quest when there is no quest, then loops over the page and writes
// each answer straight into the record it was given. A quest refers to its item and monster by
// name only, so a new item name or price goes through set_quest_item or the bag catalog's rename,
// which keep the bag record and the quest in step. The reward is a small object of its own with
// its own page and its own one-line text.
bool has_quest(const Json& d) {
    auto it = d.find("quest");
    return it != d.end() && py::truthy(*it);
}

std::vector<Json> numbers(const auto& table) {
    return std::vector<Json>(table.begin(), table.end());
}

// The words a quest line shows: at most 40 characters.
std::string brief(const Json& q, const char* key) {
    return short_text(text_field(q, key), 40);
}

std::string said_line(const Json& q, const char* key) {
    const std::string s = brief(q, key);
    return s.empty() ? "a default line" : s;
}

// Null and zero both mean an item that cannot be sold. Folding them into null gives one form to
// store and to compare, so a price of 0 and a missing price count as equal.
Json price_of(const Json& price) {
    return price.is_null() || price == 0 ? Json() : price;
}

// Whether any value at any depth is exactly this text.
bool deep_has(const Json& v, const std::string& text) {
    if (v.is_string()) return v.get_ref<const std::string&>() == text;
    // Iterating an object gives its values, not its keys, so a name used as a key is not found.
    // The whole string must match: "locket" is not found in "a rusty locket".
    if (v.is_object() || v.is_array())
        return std::any_of(v.begin(), v.end(), [&](const Json& x) { return deep_has(x, text); });
    return false;
}

// Whether a bag item of that name is embedded in a chest or a shop's stock, or named by a cutscene, a
// quest-giving NPC, an obstacle, an exit or a journal quest.
bool bag_item_in_use(const std::string& name) {
    for (const gravindor::chest* c : gravindor::chest_list) {
        // A chest counts only by the first entry of its "type" list, and only when that entry is
        // an object with a name; other shapes of "type" are passed over.
        const Json& type = c->dict ? c->dict->value("type", Json()) : Json();
        if (type.is_array() && !type.empty() && type[0].is_object() && text_field(type[0], "name") == name) return true;
    }
    for (const gravindor::npc* n : gravindor::npc_list) {
        if (!n->dict) continue;
        const Json inv = n->dict->value("inv", Json());
        if (inv.is_array() && std::any_of(inv.begin(), inv.end(), [&](const Json& e) { return text_field(e, "name") == name; }))
            return true;
        // The stock above is compared by the name of each entry, but a quest is searched at every
        // depth, so an item counts whether the quest asks for it or gives it as a reward.
        if (has_quest(*n->dict) && deep_has(n->dict->at("quest"), name)) return true;
    }
    for (const Record& s : tables::scenes_list)
        if (deep_has(*s, name)) return true;
    for (const gravindor::obstacle* o : gravindor::obstacles_list)
        if (o->dict && deep_has(*o->dict, name)) return true;
    for (const gravindor::exit* e : gravindor::all_exits)
        if (e->dict && deep_has(*e->dict, name)) return true;
    for (const Record& q : tables::all_quests)
        if (deep_has(*q, name)) return true;
    return false;
}

// The lines of the quest page, by what they change.
enum class QuestLine {
    title,
    monster,
    count,
    item,
    hint,
    offer,
    reminder,
    thanks,
    after,
    fail,
    reward,
    remove,
    done
};

// Lines are keyed because their positions differ by kind: the eighth row is the reward on a kill
// quest but the lost-item line on a fetch quest. edit_quest can then branch on what was chosen
// without counting rows.
KeyedLines<QuestLine> quest_lines(const Json& q) {
    // Every kind other than "kill" is laid out as a fetch quest, and quest_text draws the same
    // line.
    const bool kill = text_field(q, "kind") == "kill";
    KeyedLines<QuestLine> lines;
    lines.add(QuestLine::title, "Title: " + text_field(q, "name"));
    if (kill) {
        lines.add(QuestLine::monster, "Monster: " + text_field(q, "monster"));
        lines.add(QuestLine::count, "How many: " + number_text(q.value("count", Json(1))));
    } else {
        const Record entry = quest_item_entry(text_field(q, "item"));
        const Json price = entry ? price_of(entry->value("price", Json())) : Json();
        // Half the stored price, cut to a whole number: a price of 25 shows 12 gold. An item
        // without a bag record ends up here with a null price and so reads as one that cannot be
        // sold.
        const std::string worth = price.is_number()
                                      ? "shops pay " + std::to_string(py::trunc_int(price.get<double>() / 2)) + " gold"
                                      : "cannot be sold";
        lines.add(QuestLine::item, "Item: " + text_field(q, "item") + ", " + worth);
        const std::string hint = brief(q, "journal");
        lines.add(QuestLine::hint, "Hint for the journal: " + (hint.empty() ? std::string("none") : hint));
    }
    lines.add(QuestLine::offer, "What they ask: " + said_line(q, "offer"));
    lines.add(QuestLine::reminder, "When asked again: " + said_line(q, "reminder"));
    lines.add(QuestLine::thanks, "When it is done: " + said_line(q, "thanks"));
    lines.add(QuestLine::after, "After it is done: " + said_line(q, "done"));
    if (!kill) lines.add(QuestLine::fail, "If the item was lost: " + said_line(q, "fail"));
    // A reward that is missing or not an object is passed on as an empty one, which reads as "no
    // reward".
    const Json reward = q.value("reward", Json());
    lines.add(QuestLine::reward,
              "Reward: " + quest_reward_text(reward.is_object() ? reward : Json::object()));
    lines.add(QuestLine::remove, "Remove this quest");
    lines.add(QuestLine::done, "Done");
    return lines;
}

// Turns empty text into no value at all, so a question about an unset line is asked without a
// present answer.
std::optional<std::string> present_text(const Json& q, const char* key) {
    const std::string s = text_field(q, key);
    if (s.empty()) return std::nullopt;
    return s;
}

void drop_quest_word(Json& d) {
    Json& types = d["types"];
    if (!types.is_array()) return;
    // Stops at the first match. That is enough because make_quest adds the word only when it is
    // absent, and it keeps the index from running on over a list that has just shifted.
    for (std::size_t i = 0; i < types.size(); ++i)
        if (types[i] == "quest") {
            types.erase(i);
            return;
        }
}

// What a shop pays for the quest's item, its own price marked as current when it has one, among
// the usual prices in its place when it is none of them.
std::optional<Json> ask_quest_item_price(const Record& entry,
                                         std::source_location asked_at = std::source_location::current()) {
    const std::string prompt = "What will a shop pay? It pays half this. Zero means it cannot be sold.";
    // asked_at is a default argument, so it holds the caller's place in the source, not this
    // function's.
    tell_asked(asked_at, prompt);
    const Json now = entry ? entry->value("price", Json()) : Json();
    std::vector<Json> presets = numbers(QUEST_ITEM_PRICES);
    // An unusual present price goes in before the first larger preset: among 10, 50 and 100, a
    // price of 60 lands between 50 and 100, and 500 lands at the end. The list stays in order only
    // if the presets themselves rise.
    if (now.is_number() &&
        std::none_of(presets.begin(), presets.end(), [&](const Json& p) { return p == now; }))
        presets.insert(std::find_if(presets.begin(), presets.end(),
                                    [&](const Json& p) { return p.get<double>() > now.get<double>(); }),
                       now);
    return pick_number(prompt, presets, price_rule({.current = now}));
}

// The quest's item: an item of the bag list is renamed only by its own rename, with its question,
// and then priced; Escape on either question leaves the rest as it was.
void edit_quest_item(Json& q) {
    const Record entry = quest_item_entry(text_field(q, "item"));
    // Held in a local because bag is an iterator into this vector and is still used by the rename
    // below.
    const std::vector<Catalog> all = catalogs();
    // The catalog is recognised by the address of the list it edits, not by a title. The same
    // search is made in set_quest_item.
    const auto bag = std::find_if(all.begin(), all.end(),
                                  [](const Catalog& c) { return c.items == &tables::bag_items_list; });
    // Its name and then its price, a dialog: Escape at the price goes back to the name, which keeps
    // what was typed.
    std::optional<Json> price;
    const auto priced = [&](const Record& of) { return step_from(ask_quest_item_price(of), price); };
    // Without a bag record, or without the bag catalog, there is nothing to rename, so the item is
    // simply named and set_quest_item finds or makes its record once both questions are answered.
    if (!entry || bag == all.end()) {
        const std::string prompt = "What is the item called?";
        Typed name;
        // When again is true the step reads *name, so it relies on the name having been answered
        // before the dialog comes back to it.
        if (dialog({[&](bool again) {
                        return step_from(again ? ask_name_again(prompt, *name) : ask_name(prompt, present_text(q, "item")),
                                         name);
                    },
                    [&](bool) { return priced(quest_item_entry(*name)); }}))
            set_quest_item(q, *name, *price);
        return;
    }
    // The rename takes effect in this first step, not after the dialog. The quest's "item" is
    // therefore updated right beside it; otherwise Escape at the price would leave the quest
    // naming an item that no longer goes by that name.
    if (!dialog({[&](bool again) {
                     if (!rename_item(*bag, *entry, again)) return Step::left;
                     q["item"] = entry->value("name", Json(""));
                     return Step::answered;
                 },
                 [&](bool) { return priced(entry); }}))
        return;
    // Both sides are normalised, so answering 0 for an item whose price is null counts as no
    // change and nothing is written or said.
    if (price_of(*price) == price_of(entry->value("price", Json()))) return;
    // This also sets the record's type to "quest", whatever type the bag item had before its price
    // was changed.
    set_quest_item(q, text_field(q, "item"), *price);
    const std::string worth =
        price_of(*price).is_null()
            ? "It cannot be sold."
            : "Shops pay " + std::to_string(py::trunc_int(price->get<double>() / 2)) + " gold for it.";
    say("Price set. " + worth);
}

// A new quest through its questions, a dialog: Escape at a later one goes back to the one before
// it; false, said to be cancelled, when the developer left the first before it was made.
bool make_quest(Json& d) {
    // Answers are gathered in locals and reach d only after the whole dialog succeeds, so a
    // cancelled quest leaves d untouched. Depending on the kind, either monster or item and price
    // stay empty, which is why each read of them sits behind fetch().
    std::optional<std::size_t> kind;
    Typed title, item;
    std::optional<Json> monster, price;
    // Row 0 of the first menu is the fetch quest. *kind is read without a check, so this may be
    // called only once the first step has been answered.
    const auto fetch = [&] { return *kind == 0; };
    const bool answered = dialog({
        [&](bool) {
            return step_from(menu({"A fetch quest: bring back an item", "A kill quest: defeat some monsters"},
                                  "What kind of quest?", kind.value_or(0)),
                             kind);
        },
        [&](bool again) {
            const std::string prompt = "What is the quest called? This is the title in the journal.";
            return step_from(again ? ask_name_again(prompt, *title) : ask_name(prompt), title);
        },
        [&](bool) {
            // One list of steps serves both kinds. A kill quest asks for kind, title and monster;
            // a fetch quest asks for kind, title, item and price; the steps of the other kind
            // report themselves skipped.
            if (fetch()) return Step::skipped;
            // Nothing is picked when the menus are left.
            const Json picked = pick_quest_monster(Json());
            // pick_quest_monster returns its argument when it is left, here null. Turning that
            // into an empty optional tells the dialog the step was left, so null is never stored
            // as a monster.
            return step_from(picked.is_null() ? std::nullopt : std::optional<Json>(picked), monster);
        },
        [&](bool again) {
            if (!fetch()) return Step::skipped;
            const std::string prompt = "What is the item called? For example, a rusty locket.";
            return step_from(again ? ask_name_again(prompt, *item) : ask_name(prompt), item);
        },
        [&](bool) {
            if (!fetch()) return Step::skipped;
            return step_from(ask_quest_item_price(quest_item_entry(*item)), price);
        },
    });
    if (!answered) {
        say("Cancelled. No quest was made.");
        return false;
    }
    Json q = {{"name", *title}, {"kind", fetch() ? "fetch" : "kill"},
              {"offer", ""},    {"reminder", ""},
              {"thanks", ""},   {"reward", Json::object()}};
    if (!fetch()) {
        q["monster"] = *monster;
        // The number is not asked for while the quest is made; it starts at 5 and is changed on
        // the page.
        q["count"] = 5;
    } else {
        // q has no "item" yet, so set_quest_item looks for a record by the new name alone. It
        // fills in q["item"] and makes the bag record if there is none.
        set_quest_item(q, *item, *price);
    }
    d["quest"] = std::move(q);
    Json& types = d["types"];
    // operator[] adds a null "types" when the record has none, so this test covers a missing list
    // as well as a value of another shape, which is replaced.
    if (!types.is_array()) types = Json::array();
    if (std::find(types.begin(), types.end(), Json("quest")) == types.end()) types.push_back("quest");
    return true;
}

}  // namespace

// ---- The quest page

void edit_quest(Json& d) {
    // Leaving the first question of a new quest ends here, before d["quest"] below could create an
    // empty entry.
    if (!has_quest(d) && !make_quest(d)) return;
    std::optional<QuestLine> last;
    for (;;) {
        Json& q = d["quest"];
        const std::optional<QuestLine> line =
            quest_lines(q).choose("Quest. All of these lines may use %p for the hero.", last);
        if (!line) return;
        const auto retell = [&](const char* key, const char* prompt) {
            // No answer leaves the stored line alone.
            if (const Typed typed = ask_text(prompt, present_text(q, key))) q[key] = *typed;
        };
        if (*line == QuestLine::title) {
            if (const Typed typed = ask_name("What is the quest called?", present_text(q, "name")))
                q["name"] = *typed;
        } else if (*line == QuestLine::monster) {
            // Leaving the picker hands back the monster passed in, so the result can be assigned
            // without a check.
            q["monster"] = pick_quest_monster(q.value("monster", Json()));
        } else if (*line == QuestLine::count) {
            const std::optional<Json> count = pick_amount(
                "How many must be defeated? Only monsters defeated after the quest is accepted count.",
                numbers(QUEST_COUNTS), {.current = q.value("count", Json())});
            // An answer of zero or less is dropped and the old count stays: a quest for 5 monsters
            // is still for 5.
            if (count && count->get<double>() > 0) q["count"] = *count;
        } else if (*line == QuestLine::item) {
            edit_quest_item(q);
        } else if (*line == QuestLine::hint) {
            retell("journal", "A line for the journal while the quest is active, such as where to look.");
        } else if (*line == QuestLine::offer) {
            retell("offer", "What do they say when they ask for help?");
        } else if (*line == QuestLine::reminder) {
            retell("reminder", "What do they say if the hero comes back too soon?");
        } else if (*line == QuestLine::thanks) {
            retell("thanks", "What do they say when the task is complete?");
        } else if (*line == QuestLine::after) {
            retell("done", "What do they say afterwards?");
        } else if (*line == QuestLine::fail) {
            retell("fail", "What do they say if the hero sold or lost the item?");
        } else if (*line == QuestLine::reward) {
            edit_quest_reward(q);
        } else if (*line == QuestLine::remove) {
            if (!yes("Remove the quest \"" + text_field(q, "name") + "\"?")) continue;
            const Json dropped = q;
            if (text_field(dropped, "kind") == "fetch") remove_quest_item(dropped);
            // q refers into d and dangles after this erase, so nothing below may touch it.
            // Returning also matters because another pass would create a new, null quest through
            // d["quest"].
            d.erase("quest");
            drop_quest_word(d);
            return;
        } else {
            return;
        }
    }
}

// Gives, for example, "Lost and Found, bring a rusty locket, reward 50 gold".
std::string quest_text(const Json& d) {
    if (!has_quest(d)) return "none";
    const Json& q = d.at("quest");
    std::string out = text_field(q, "name") + ", ";
    if (text_field(q, "kind") == "kill")
        out += "defeat " + number_text(q.value("count", Json(1))) + " " + text_field(q, "monster");
    else
        out += "bring " + text_field(q, "item");
    const Json reward = q.value("reward", Json());
    return out + ", reward " + quest_reward_text(reward.is_object() ? reward : Json::object());
}

Json pick_quest_monster(const Json& current) {
    // The family, then the monster of it: Escape at the monster goes back to the families, which
    // open on the one chosen.
    std::optional<std::size_t> family, which;
    // The steps leave their choices in family and which, as indexes that mean something only for
    // the present order of the monster tables.
    const auto [kind, one] = monster_steps(family, which, "Which one must be defeated?");
    if (!dialog({kind, one})) return current;
    // Both indexes are set once the dialog has succeeded. The name is returned because that is
    // what a quest stores.
    return tables::beastuary[*family].monsters[*which]->value("name", Json(""));
}

// ---- The fetch item

Record quest_item_entry(const std::string& name) {
    // The first record wins if two share a name. The result is the shared record itself, not a
    // copy, so writing through it changes the bag list; null means there is no such item.
    for (const Record& r : tables::bag_items_list)
        if (r->value("name", Json()) == name) return r;
    return nullptr;
}

void set_quest_item(Json& q, const std::string& name, const Json& price) {
    const std::string now = text_field(q, "item");
    // The item the quest already names is tried before the new name, so a change from "rusty
    // locket" to "silver locket" renames the same record. A record is made only when neither name
    // has one.
    Record entry = now.empty() ? nullptr : quest_item_entry(now);
    if (!entry) entry = quest_item_entry(name);
    if (!entry) {
        entry = std::make_shared<Json>(
            Json{{"name", name}, {"price", price_of(price)}, {"spell", nullptr}, {"use", ""}, {"type", "quest"}});
        tables::bag_items_list.push_back(entry);
    }
    // The item's own page changes it everywhere it is held; so does the quest, or a chest would hand
    // over a record no bag list knows.
    const std::vector<Catalog> all = catalogs();
    const auto bag = std::find_if(all.begin(), all.end(),
                                  [](const Catalog& c) { return c.items == &tables::bag_items_list; });
    // Must come before the name is written below: afterwards the old name is gone and this
    // comparison would never find a difference.
    if (bag != all.end() && entry->value("name", Json()) != name) rename_in_place(*bag, *entry, name);
    (*entry)["name"] = name;
    (*entry)["price"] = price_of(price);
    (*entry)["type"] = "quest";
    // Runs last, once name, price and type are set, so the copies are matched to the finished
    // record under its new name.
    if (bag != all.end()) sync_copies(*bag, name, *entry);
    q["item"] = name;
}

void remove_quest_item(const Json& q) {
    const std::string name = text_field(q, "item");
    if (name.empty()) return;
    const Record entry = quest_item_entry(name);
    // Only an item of type "quest" may be taken from the bag list. One of any other type stays,
    // even though a quest asked for it.
    if (!entry || entry->value("type", Json()) != "quest") return;
    bool used = bag_item_in_use(name);
    for (const gravindor::npc* n : gravindor::npc_list) {
        if (used) break;
        if (!n->dict || !has_quest(*n->dict)) continue;
        const Json& other = n->dict->at("quest");
        used = &other != &q && text_field(other, "item") == name;
    }
    // bag_item_in_use does not look at this list, so an item given as a reward here has to be
    // checked separately.
    for (const Record& h : tables::hidden_list) {
        if (used) break;
        const Json reward = h->value("reward", Json());
        used = reward.is_object() && text_field(reward, "name") == name;
    }
    if (used) {
        say(name + " is still placed somewhere, so it was left in the bag item list.");
        return;
    }
    // Records compare by pointer, so this takes out exactly the entry found above and not another
    // of the same name.
    std::erase(tables::bag_items_list, entry);
}

// ---- The reward

std::string quest_reward_text(const Json& r) {
    std::vector<std::string> parts;
    // Missing, null and zero all count as nothing to show. This test also guards the r.at calls
    // below, which need the key to exist.
    const auto nonzero = [&](const char* key) {
        auto it = r.find(key);
        return it != r.end() && !it->is_null() && !(it->is_number() && it->get<double>() == 0);
    };
    if (nonzero("gold")) parts.push_back(number_text(r.at("gold")) + " gold");
    if (nonzero("xp")) parts.push_back(number_text(r.at("xp")) + " experience");
    // The item is listed by its name alone, and a missing amount reads as 1: 50 gold, 0 xp and a
    // potion without an amount give "50 gold" and "1 x potion".
    if (!text_field(r, "item").empty())
        parts.push_back(number_text(r.value("amount", Json(1))) + " x " + text_field(r, "item"));
    if (parts.empty()) return "no reward";
    return string_utilities::english_list(parts);
}

void edit_quest_reward(Json& q) {
    // Done before r is bound, since r.value needs an object and throws on any other kind of value.
    if (!q.contains("reward") || !q.at("reward").is_object()) q["reward"] = Json::object();
    Json& r = q["reward"];
    for (;;) {
        const std::string item = text_field(r, "item");
        const std::vector<std::string> lines = {
            "Gold: " + number_text(r.value("gold", Json(0))),
            "Experience points: " + number_text(r.value("xp", Json(0))),
            "Item: " + (item.empty() ? std::string("none") : number_text(r.value("amount", Json(1))) + " x " + item),
            "Done",
        };
        // The branches below go by position in lines, 0 for gold up to 3 for "Done", so a row
        // added or moved there has to be matched here.
        const std::optional<std::size_t> chosen = menu(lines, "Reward. Now: " + quest_reward_text(r) + ".");
        if (!chosen || *chosen == 3) break;
        if (*chosen == 0) {
            if (const std::optional<Json> gold =
                    pick_amount("How much gold?", {0, 25, 50, 100, 200, 300, 500, 1000, 2000},
                                {.current = r.value("gold", Json())}))
                r["gold"] = *gold;
        } else if (*chosen == 1) {
            if (const std::optional<Json> xp = pick_amount("How many experience points?",
                                                           {0, 10, 25, 50, 100, 200, 400, 800, 1500, 3000},
                                                           {.current = r.value("xp", Json())}))
                r["xp"] = *xp;
        } else {
            // An item or none, then the item and its count: Escape at the item's kind goes back to
            // the choice, which opens on it.
            std::optional<std::size_t> how;
            std::optional<std::pair<Json, Json>> picked;
            if (!dialog({
                    [&](bool) {
                        return step_from(menu({"Choose an item", "No item"}, "Item reward.", how.value_or(0)), how);
                    },
                    [&](bool) { return *how == 1 ? Step::skipped : step_from(pick_item_and_count(), picked); },
                }))
                continue;
            // Skipping the second step leaves picked empty, so *how is tested before picked is
            // read. The amount is erased along with the item because it only counts that item.
            if (*how == 1) {
                r.erase("item");
                r.erase("amount");
            } else {
                r["item"] = picked->first.value("name", Json(""));
                r["amount"] = picked->second;
            }
        }
    }
    // The loop above ends by break, so this runs on every way out of the page. A zero typed there
    // is stored at first and dropped here: gold 0 with xp 50 is kept as xp 50 alone.
    for (const char* key : {"gold", "xp"}) {
        auto it = r.find(key);
        if (it == r.end()) continue;
        if (it->is_null() || (it->is_number() && it->get<double>() == 0)) r.erase(key);
    }
}

}  // namespace builder
