// The invisible step triggers of a map and the triggers of fixtures: the trigger page, its actions
// and flag conditions, the action editor, the list of a map's triggers, and the flag picker.

#include <algorithm>
#include <cctype>

#include "builder/builder.h"
#include "builder/cutscenes.h"
#include "builder/triggers.h"
#include "hero/hero.h"
#include "world/maps.h"
#include "base/pyrules.h"
#include "world/world_lists.h"
#include "world/world_objects.h"
#include "props/fixtures.h"
#include "tables/tables.h"

namespace builder {

namespace {

// Where the trigger lies, so its page says which one it is: "At 10, 10 to 15, 15. ".
std::string trigger_place(const Json& t) {
    // The order is x from, x to, y from, y to, so a single tile has equal pairs. Here [10, 15, 10,
    // 15] reads "At 10, 10 to 15, 15. ".
    const Json c = t.value("coords", Json());
    if (!c.is_array() || c.size() < 4) return "";
    if (c[0] == c[1] && c[2] == c[3]) return "At " + number_text(c[0]) + ", " + number_text(c[2]) + ". ";
    return "At " + number_text(c[0]) + ", " + number_text(c[2]) + " to " + number_text(c[1]) + ", " +
           number_text(c[3]) + ". ";
}

// Gives an empty text for a missing or damaged list, which the trigger page shows as "no
// conditions". Entries that are not text appear in their JSON form.
std::string joined(const Json& names) {
    std::string out;
    if (names.is_array())
        for (const Json& n : names) out += (out.empty() ? "" : ", ") + (n.is_string() ? n.get<std::string>() : n.dump());
    return out;
}

bool has_actions(const Json& t) {
    const Json a = t.value("actions", Json());
    return a.is_array() && !a.empty();
}

// Every trigger record of every map: the invisible ones and those of fixtures.
std::vector<Json*> all_triggers() {
    // The pointers lead into the maps' own records, so callers can edit through them. They hold
    // until a trigger or fixture list gains or loses an entry, so gather them afresh for each use.
    std::vector<Json*> out;
    for (grid_map* loc : gravindor::world_list) {
        if (Json* list = loc->info->contains("triggers") ? &loc->info->at("triggers") : nullptr; list && list->is_array())
            for (Json& t : *list) out.push_back(&t);
        if (Json* list = loc->info->contains("fixtures") ? &loc->info->at("fixtures") : nullptr; list && list->is_array())
            for (Json& f : *list)
                if (f.is_object() && f.contains("trigger") && py::truthy(f.at("trigger"))) out.push_back(&f.at("trigger"));
    }
    return out;
}

// Leaving out the coords gives a record for a fixture, which has its own place. The actions start
// empty, and a trigger still without any after editing is dropped by the pages that create it.
Json new_trigger_record(const std::optional<Rect>& coords, const std::string& when) {
    Json t = {{"id", "trig_" + handed().rand_code(8)}, {"when", when}, {"once", true}};
    if (coords) t["coords"] = {(*coords)[0], (*coords)[1], (*coords)[2], (*coords)[3]};
    t["actions"] = Json::array();
    return t;
}

// A flag name made of a few plain words: lower case, runs of anything else as one underscore.
std::string clean_flag(const std::string& typed) {
    // For example " Gate's open! " is stripped and lowered, turns into "gate_s_open_" and ends as
    // "gate_s_open". Underscores that were typed count as plain, so a typed pair stays a pair.
    const std::string low = py::lower(py::strip(typed));
    std::string out;
    bool gap = false;
    // Unsigned, so the bytes of accented letters compare as values above 127 and fall under
    // "anything else"; a run of them gives one underscore.
    for (unsigned char c : low) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (plain) {
            out.push_back(static_cast<char>(c));
            gap = false;
        } else if (!gap) {
            out.push_back('_');
            gap = true;
        }
    }
    const std::size_t a = out.find_first_not_of('_');
    // Nothing but underscores is left of input such as "!?", and pick_flag takes the empty result
    // as no flag.
    if (a == std::string::npos) return "";
    return out.substr(a, out.find_last_not_of('_') - a + 1);
}

// The id of a chest, exit or obstacle; empty for anything else.
std::string id_of(const item* x) {
    if (const auto* l = dynamic_cast<const gravindor::lockable_item*>(x)) return l->id;
    if (const auto* o = dynamic_cast<const gravindor::obstacle*>(x)) return o->id;
    return "";
}

std::vector<Json> presets_of(std::initializer_list<int> values) {
    return std::vector<Json>(values.begin(), values.end());
}

// The tiles of a map trigger; none for one written by hand without (or with broken) coords, which
// the list still shows so that the designer can place or delete it.
std::optional<fixtures::Rect> trigger_rect(const Json& t) {
    // rect_of reports unusable coords by throwing. Turning that into an empty result lets one
    // damaged trigger be listed instead of ending the whole page.
    try {
        return fixtures::rect_of(t);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

std::string tile_words(const Json& t) {
    const std::optional<fixtures::Rect> r = trigger_rect(t);
    if (!r) return "at no tile";
    // A trigger of several tiles is named by its whole reach, as walls and regions are.
    const auto span = [](int from, int to) {
        // Equal ends are named once: [3, 5, 7, 7] reads "at x 3 to 5, y 7".
        return std::to_string(from) + (from == to ? "" : " to " + std::to_string(to));
    };
    return "at x " + span((*r)[0], (*r)[1]) + ", y " + span((*r)[2], (*r)[3]);
}

}  // namespace

// ---- The trigger page

bool edit_trigger(Json& t, bool allow_when) {
    // Lines are picked by key and not by position, because the Fires line is there just for
    // callers that allow it and shifts the others. The record is edited in place and its lines are
    // rebuilt after each change.
    enum class Line { fires, works, requires_flags, unless_flags, actions, done };
    std::optional<Line> last;
    for (;;) {
        KeyedLines<Line> lines;
        if (allow_when) {
            const std::optional<std::string_view> label = triggers::WHEN_LABEL(t.value("when", Json()));
            lines.add(Line::fires, "Fires: " + (label ? py::lower(std::string(*label))
                                                      : std::string("when the hero steps on it")));
        }
        lines.add(Line::works, std::string("Works: ") +
                                   (py::truthy(t.value("once", Json(true))) ? "once only" : "every time"));
        // The trailing underscore is needed because requires is a keyword in C++20.
        const std::string requires_ = joined(t.value("requires", Json()));
        const std::string unless = joined(t.value("unless", Json()));
        lines.add(Line::requires_flags,
                  "Only if these flags are set: " + (requires_.empty() ? "no conditions" : requires_));
        lines.add(Line::unless_flags,
                  "Only if these flags are not set: " + (unless.empty() ? "no conditions" : unless));
        const Json actions = t.value("actions", Json());
        lines.add(Line::actions, "Actions: " + std::to_string(actions.is_array() ? actions.size() : 0));
        lines.add(Line::done, "Done");
        const std::optional<Line> line =
            lines.choose("Trigger. " + trigger_place(t) + py::capitalize(triggers::summary(t)) + ".", last);
        // Escape and Done end the page alike, and neither undoes edits. The result tells the
        // caller whether the trigger has an action left, so that an empty one can be taken away.
        if (!line || *line == Line::done) return has_actions(t);
        if (*line == Line::fires) {
            const Json when = t.value("when", Json());
            // A missing value counts as a step, so the first switch goes to "interact". Any value
            // other than "step" switches back to "step".
            t["when"] = when.is_null() || when == "step" ? "interact" : "step";
        } else if (*line == Line::works) {
            // A missing "once" counts as true, here and in the line's text, so the first switch on
            // such a record stores false.
            t["once"] = !py::truthy(t.value("once", Json(true)));
        } else if (*line == Line::requires_flags) {
            edit_flag_list(t, "requires", "Flags that must be set.");
        } else if (*line == Line::unless_flags) {
            edit_flag_list(t, "unless", "Flags that must not be set.");
        } else if (*line == Line::actions) {
            edit_actions(t);
        }
    }
}

void edit_actions(Json& t) {
    // Made an array up front, so the loop can walk, erase and push without testing again.
    if (!t.contains("actions") || !t.at("actions").is_array()) t["actions"] = Json::array();
    for (;;) {
        Json& actions = t["actions"];
        // Descriptions are rebuilt on each round so that the chosen index still matches the
        // actions after one was removed.
        std::vector<std::string> described;
        for (const Json& a : actions) described.push_back(triggers::describe(a));
        const ListChoice<ListExtra> chosen =
            list_page("Actions, in order. Pick one to remove it.", described, "Add an action", ". ");
        if (chosen.back()) return;
        if (chosen.thing) {
            // Escape gives an empty optional, which does not equal 0, so it keeps the action just
            // as Back does.
            if (menu({"Remove it", "Back"}, described[*chosen.thing]) == 0u) actions.erase(*chosen.thing);
            continue;
        }
        std::vector<std::string> labels;
        // Labels follow the order of ACTIONS, which is why the menu's index can pick the key from
        // the same table.
        for (const triggers::ActionKind& k : triggers::ACTIONS) labels.emplace_back(k.label);
        // The kind, then its questions: Escape at the first of them goes back to the kinds, which
        // open on the kind chosen.
        std::optional<std::size_t> kind;
        Json action;
        if (dialog({[&](bool) { return step_from(menu(labels, "What should happen?", kind.value_or(0)), kind); },
                    [&](bool) {
                        // The kind has a value here, since this step follows an answered first
                        // one. A null action means the designer backed out of its questions, and
                        // Step::left leads back to the kinds.
                        action = new_action(std::string(triggers::ACTIONS[*kind].key));
                        return action.is_null() ? Step::left : Step::answered;
                    }}))
            t["actions"].push_back(std::move(action));
    }
}

void edit_flag_list(Json& t, const std::string& key, const std::string& prompt) {
    // The list has to exist while it is edited. An empty one is erased again at the end, so merely
    // looking at the conditions leaves no empty list behind.
    if (!t.contains(key) || !t.at(key).is_array()) t[key] = Json::array();
    for (;;) {
        Json& flags = t[key];
        std::vector<std::string> names;
        for (const Json& f : flags) names.push_back(f.is_string() ? f.get<std::string>() : f.dump());
        const ListChoice<ListExtra> chosen = list_page(prompt, names, "Add a flag");
        if (chosen.back()) break;
        if (chosen.thing) {
            if (menu({"Remove it", "Back"}, names[*chosen.thing]) == 0u) flags.erase(*chosen.thing);
            continue;
        }
        // A flag already in the list is passed over without a message, so each pick adds a name at
        // most once.
        if (const std::optional<std::string> flag = pick_flag("Which flag?"))
            if (std::find(flags.begin(), flags.end(), Json(*flag)) == flags.end()) flags.push_back(*flag);
    }
    if (t[key].empty()) t.erase(key);
}

// ---- The action editor

Json new_action(const std::string& kind) {
    // Builds the record for one kind by asking its questions. A null result means that nothing
    // should be added: a question was left, or its answer was empty. A kind without a branch below
    // comes back with just its type.
    Json a = {{"type", kind}};
    if (kind == "message") {
        // Escape and a text of nothing but spaces both end up empty, and no message is made.
        const std::string text = py::strip(ask_text("What is said?").value_or(""));
        if (text.empty()) return nullptr;
        a["text"] = text;
    } else if (kind == "sound") {
        const std::optional<std::string> sound = pick_sound(std::nullopt);
        if (!sound || sound->empty()) return nullptr;
        a["sound"] = *sound;
    } else if (kind == "flag") {
        // Escape at the flag goes back to setting or clearing, which opens on the one chosen.
        std::optional<std::size_t> how;
        std::optional<std::string> flag;
        if (!dialog({[&](bool) {
                         return step_from(menu({"Set a flag", "Clear a flag"}, "What should happen to the flag?",
                                               how.value_or(0)),
                                          how);
                     },
                     [&](bool) { return step_from(pick_flag("Which flag?"), flag); }}))
            return nullptr;
        // The flag's name is stored under "set" or "clear", the two keys known_flags reads when it
        // gathers names from actions.
        a[*how == 0 ? "set" : "clear"] = *flag;
    } else if (kind == "unlock" || kind == "remove") {
        // What can be unlocked is a chest or an exit, what can be removed is an obstacle. The
        // action stores the target's id, not its name.
        const std::optional<std::string> target =
            pick_target("Which one?", kind == "unlock" ? std::vector<std::string>{"chest", "exit"}
                                                       : std::vector<std::string>{"obstacle"});
        if (!target) return nullptr;
        a["target"] = *target;
    } else if (kind == "teleport") {
        const std::vector<Json> presets = presets_of({0, 5, 10, 20, 30, 40});
        // The map, whether the hero's own place there, then the x and the y: Escape at one goes
        // back to the one before, which opens on its answer.
        std::optional<std::size_t> world;
        // Later steps read this without a test, so the second step has to fill it on both of its
        // paths before x and y are asked.
        std::optional<bool> standing;
        std::optional<Json> x, y;
        // Usable once the first step has set the map. The map is an index into world_list, and
        // that index is also what the action stores.
        const auto to = [&world]() -> const grid_map& { return gravindor::world_list[*world]; };
        // Axis 0 reads the first pair of the map's coords and axis 1 the second. On a map with
        // coords [0, 30, 0, 20] x may run from 0 to 30 and y from 0 to 20. An end that is not a
        // number counts as 0.
        const auto on_map = [&to](int axis) {
            const Json& b = to().info->at("coords");
            const std::int64_t lo = py::int_of(b.at(axis * 2)).value_or(0),
                               hi = py::int_of(b.at(axis * 2 + 1)).value_or(0);
            return NumberOptions{.current = 0,
                                 .range = std::array<std::int64_t, 2>{lo, hi},
                                 .refusal = to().name() + " runs " + (axis == 0 ? "x " : "y ") +
                                            std::to_string(lo) + " to " + std::to_string(hi) + "."};
        };
        const auto ask = [&](const char* prompt, int axis, std::optional<Json>& answer) {
            // The question opens on 0, or on the earlier answer when the designer has come back to
            // it.
            NumberOptions options = on_map(axis);
            if (answer) options.current = *answer;
            return step_from(pick_number(prompt, presets, options), answer);
        };
        // The order of the tests matters: to() needs a chosen map, so world is tested first.
        const auto on_its_own_place = [&] { return world && &to() == handed_hero().location && *standing; };
        if (!dialog({[&](bool) {
                         // Kept for comparison, because step_from writes the new answer into
                         // world. Picking the same map again keeps the place already given.
                         const std::optional<std::size_t> was = world;
                         if (step_from(pick_map("Which map is the hero taken to?", nullptr, world), world) !=
                             Step::answered)
                             return Step::left;
                         // Another map's place is asked afresh.
                         if (world != was) {
                             standing.reset();
                             x.reset();
                             y.reset();
                         }
                         return Step::answered;
                     },
                     [&](bool) {
                         if (&to() != handed_hero().location) {
                             // On another map the hero's own place cannot be meant. The answer is
                             // still recorded as false, so that the x and y steps can read it.
                             standing = false;
                             return Step::skipped;
                         }
                         return step_from(yes_or_no("Use the place I am standing now?", standing), standing);
                     },
                     [&](bool) { return on_its_own_place() ? Step::skipped : ask("Which x, across?", 0, x); },
                     [&](bool) {
                         if (on_its_own_place()) return Step::skipped;
                         // The hero is set down there, so a tile inside a wall is refused.
                         for (;;) {
                             // The answer goes into a copy and reaches y after the tile has been
                             // accepted, so a refused value is not kept. The check waits for this
                             // step because it needs both numbers; to change x instead, Escape
                             // leads back to it.
                             std::optional<Json> typed = y;
                             const Step step = ask("Which y, up?", 1, typed);
                             const std::optional<std::string> why =
                                 step == Step::answered
                                     ? place_refusal(to(), {static_cast<int>(py::int_of(*x).value_or(0)),
                                                        static_cast<int>(py::int_of(*typed).value_or(0))})
                                     : std::nullopt;
                             if (!why) {
                                 if (step == Step::answered) y = typed;
                                 return step;
                             }
                             say(*why);
                         }
                     }}))
            return nullptr;
        a["world"] = static_cast<int>(*world);
        if (on_its_own_place()) {
            // The coordinates are those of the hero at the moment the action is made, stored as
            // plain numbers; walking on later does not move the target.
            a["x"] = handed_hero().coords[0];
            a["y"] = handed_hero().coords[1];
        } else {
            a["x"] = *x;
            a["y"] = *y;
        }
    } else if (kind == "monster") {
        a["monsters"] = Json::array();
        // The editor fills the array in place, so an array still empty afterwards is the sign that
        // no monster was chosen.
        edit_monster_list(a["monsters"]);
        if (a["monsters"].empty()) return nullptr;
        a["no_flee"] = yes("Should the hero be unable to run from it?");
    } else if (kind == "scene") {
        // The picker writes its choice into the record itself, so whether a scene was chosen is
        // read back from there.
        pick_scene_for(a, "scene", "Which cutscene?");
        if (!py::truthy(a.value("scene", Json()))) return nullptr;
    } else if (kind == "trap") {
        const std::optional<Json> damage = pick_number("How much damage?", presets_of({3, 5, 10, 20, 40}), {.current = 5});
        if (!damage) return nullptr;
        a["damage"] = *damage;
    } else if (kind == "gold") {
        // The limit is the same in both directions, since a negative amount takes gold away.
        const std::optional<Json> amount = pick_number(
            "How much gold? A negative amount takes it away.", presets_of({10, 25, 50, 100, 250, -10, -50}),
            {.current = 25,
             .range = std::array<std::int64_t, 2>{-MAX_AMOUNT, MAX_AMOUNT},
             .refusal = "Gold given or taken is at most " + std::to_string(MAX_AMOUNT) + " either way."});
        if (!amount) return nullptr;
        a["amount"] = *amount;
    } else if (kind == "item") {
        // The kind, the item and how many, a dialog: Escape at the count goes back to the item.
        const std::optional<std::pair<Json, Json>> picked = pick_item_and_count();
        if (!picked) return nullptr;
        // The item is stored by name alone, which is why renaming an item has to go through
        // rename_item_refs.
        a["item"] = picked->first.value("name", Json(""));
        a["amount"] = picked->second;
    } else if (kind == "script") {
        std::vector<std::string> names;
        for (const auto& [name, fn] : triggers::SCRIPTS()) names.push_back(name);
        // Sorted before the extra entry is added, so "Type a name" stays last and its index equals
        // names.size(). With three scripts, 0 to 2 are scripts and 3 asks for a name.
        std::sort(names.begin(), names.end());
        std::string name;
        if (!names.empty()) {
            std::vector<std::string> entries = names;
            entries.push_back("Type a name");
            // Escape at the typed name goes back to the scripts, which open on typing one.
            std::optional<std::size_t> chosen;
            std::optional<std::string> typed;
            if (!dialog({[&](bool) { return step_from(menu(entries, "Which script?", chosen.value_or(0)), chosen); },
                         [&](bool) {
                             // A listed script needs no typing, so this step is skipped and the
                             // name is taken from the list after the dialog.
                             if (*chosen < names.size()) return Step::skipped;
                             return step_from(ask_text("Name of the script.", typed), typed);
                         }}))
                return nullptr;
            name = *chosen < names.size() ? names[*chosen] : py::strip(typed.value_or(""));
        } else {
            name = py::strip(
                ask_text("Name of the script. None are written yet, so it does nothing until one is.")
                    .value_or(""));
        }
        if (name.empty()) return nullptr;
        a["name"] = name;
    }
    return a;
}

// Returns the id of the chosen object, or nothing when there is none to choose or the menu is
// left.
std::optional<std::string> pick_target(const std::string& prompt, const std::vector<std::string>& kinds) {
    std::vector<item*> found;
    for (const std::string& kind : kinds)
        for (item* x : registry(kind)) {
            // The action refers to its target by id, so an object without one could not be named
            // in it.
            if (id_of(x).empty()) continue;
            if (const auto* o = dynamic_cast<const gravindor::obstacle*>(x); o && o->type == "swamp") continue;
            found.push_back(x);
        }
    const grid_map* here = handed_hero().location;
    const auto map_name = [](const item* x) { return x->location ? x->location->name() : std::string(); };
    // Objects on the hero's map come first, then the rest by map name and item name. Full ties
    // keep the order in which they were found. One without a location has an empty map name and
    // sorts ahead of the other maps.
    std::stable_sort(found.begin(), found.end(), [&](const item* a, const item* b) {
        const bool ha = a->location == here, hb = b->location == here;
        if (ha != hb) return ha;
        if (map_name(a) != map_name(b)) return map_name(a) < map_name(b);
        return a->name < b->name;
    });
    if (found.empty()) {
        say("There is nothing of that kind to pick.");
        return std::nullopt;
    }
    std::vector<std::string> labels;
    // Built after the sort, so that a menu index points to the same object in found.
    for (const item* x : found) labels.push_back(x->name + " on " + map_name(x) + (x->location == here ? ", here" : ""));
    const std::optional<std::size_t> chosen = menu(labels, prompt);
    if (!chosen) return std::nullopt;
    return id_of(found[*chosen]);
}

// ---- A map's triggers and a fixture's trigger

Json& map_list(grid_map& loc, std::string_view key) {
    // A value that is not an array is replaced in the map's record. The reference leads into that
    // record, so what callers push or erase changes the map.
    Json& list = loc.field(key);
    if (!list.is_array()) list = Json::array();
    return list;
}

Json& tr_list(grid_map& loc) {
    return map_list(loc, "triggers");
}

std::string tr_label(const Json& t) {
    return "Trigger " + tile_words(t) + ", " + triggers::summary(t);
}

namespace {

// Said when a trigger is left with no action and so is taken away.
const char* const kNothingToDo = "It had nothing to do, so it was removed.";

// The rectangle of a new invisible trigger: its size asked, laid out in front of a hero who faces
// straight along the map. Nothing when the hero faces a diagonal or the designer goes back.
std::optional<Rect> trigger_rect_in_front() {
    const std::string facing = handed_hero().facing;
    // The rectangle is laid out along the hero's facing, so a diagonal is turned away before any
    // size is asked.
    if (facing != "up" && facing != "down" && facing != "left" && facing != "right") {
        say("Face straight up, down, left or right, then try again.");
        return std::nullopt;
    }
    const std::optional<std::pair<int, int>> size = pick_fix_size("plate", std::pair{1, 1});
    if (!size) return std::nullopt;
    const std::optional<std::pair<Rect, std::string>> here = fix_rect_here(size->first, size->second);
    if (!here) return std::nullopt;
    return here->first;
}

}  // namespace

bool triggers_menu(grid_map& loc) {
    for (;;) {
        Json& list = tr_list(loc);
        std::vector<std::string> labels;
        // One label for each trigger, damaged ones included, so the chosen index is also the index
        // in the list.
        for (const Json& t : list) labels.push_back(tr_label(t));
        const ListChoice<ListExtra> chosen =
            list_page("Invisible step triggers on " + loc.name() +
                          ". Levers and plates are placed under furniture and features.",
                      labels, "Place a new invisible trigger at the tile I am facing");
        if (chosen.back()) return false;
        if (chosen.extra) {
            const std::optional<Rect> here = trigger_rect_in_front();
            if (!here) continue;
            // The new record stays outside the list until it has an action, so abandoning it
            // leaves nothing to clean up. "Fires" is not offered because an invisible trigger is
            // set off by stepping on it.
            Json t = new_trigger_record(*here, "step");
            if (edit_trigger(t, false))
                tr_list(loc).push_back(std::move(t));
            else
                say(kNothingToDo);
            continue;
        }
        const std::size_t i = *chosen.thing;
        const std::optional<fixtures::Rect> r = trigger_rect(list[i]);
        // The second entry depends on the coords: readable ones can be jumped to, broken or
        // missing ones can be placed. Both answer with index 1, so the branches below test r as
        // well.
        const std::optional<std::size_t> action =
            menu({"Change it", r ? "Jump to it" : "Place it at the tile I am facing", "Delete it", "Back"},
                 tr_label(list[i]));
        if (action == 0u) {
            edit_trigger(list[i], false);
            // An existing trigger is edited in the list itself, so one that lost its last action
            // has to be erased afterwards.
            if (!has_actions(tr_list(loc)[i])) {
                say(kNothingToDo);
                tr_list(loc).erase(i);
            }
        } else if (action == 1u && r) {
            if (go_to_spot(loc, find_spot_in_rect(loc, {(*r)[0], (*r)[1], (*r)[2], (*r)[3]}), "the trigger"))
                return true;
        } else if (action == 1u) {
            // When no rectangle comes back, because of a diagonal facing or a cancelled size, the
            // trigger keeps the coords it had.
            if (const std::optional<Rect> at = trigger_rect_in_front())
                tr_list(loc)[i]["coords"] = {(*at)[0], (*at)[1], (*at)[2], (*at)[3]};
        } else if (action == 2u) {
            if (yes("Delete it?")) tr_list(loc).erase(i);
        }
    }
}

std::string fix_trigger_text(const Json& fixture) {
    auto it = fixture.find("trigger");
    if (it == fixture.end() || !py::truthy(*it)) return "none";
    return triggers::summary(*it);
}

void edit_fixture_trigger(grid_map& loc, Json& fixture) {
    (void)loc;
    Json t;
    // A null trigger is treated like a missing one. Both branches prepare a separate record, and
    // the fixture gets it back once the editor has closed.
    if (!fixture.contains("trigger") || fixture.at("trigger").is_null()) {
        if (menu({"Add a trigger", "Cancel"}, "Nothing happens with this yet.") != 0u) return;
        // A solid fixture cannot be stepped on, so its trigger starts with "interact"; others
        // start with "step". The editor is opened with the Fires line, so this can be changed.
        t = new_trigger_record(std::nullopt, fixtures::solid_of(fixture) ? "interact" : "step");
    } else {
        const std::optional<std::size_t> chosen =
            menu({"Change it", "Remove it", "Back"}, "Trigger: " + triggers::summary(fixture.at("trigger")) + ".");
        if (chosen == 1u) {
            fixture.erase("trigger");
            return;
        }
        if (chosen != 0u) return;
        t = fixture.at("trigger");
    }
    if (edit_trigger(t, true)) {
        fixture["trigger"] = std::move(t);
    } else {
        // Serves both cases: an old trigger that lost its actions is removed, and for a new one
        // that never got any the erase does nothing.
        fixture.erase("trigger");
        say(kNothingToDo);
    }
}

// ---- Flags

std::optional<std::string> pick_flag(const std::string& prompt) {
    std::vector<std::string> entries = known_flags();
    // Taken before the extra entry is added, so it is both the number of known flags and the index
    // of "A new flag".
    const std::size_t known = entries.size();
    entries.push_back("A new flag");
    // Escape at the new flag's name goes back to the flags, which open on a new one.
    std::optional<std::size_t> chosen;
    std::optional<std::string> typed;
    if (!dialog({[&](bool) { return step_from(menu(entries, prompt, chosen.value_or(0)), chosen); },
                 [&](bool) {
                     if (*chosen < known) return Step::skipped;
                     return step_from(ask_text("Name the flag with a few plain words, like gate_open.", typed), typed);
                 }}))
        return std::nullopt;
    if (*chosen < known) return entries[*chosen];
    // Typing "Gate open" gives "gate_open". A name with nothing usable in it counts as no choice.
    // The new flag is not recorded here; known_flags lists it once a trigger uses it.
    const std::string name = clean_flag(typed.value_or(""));
    if (name.empty()) return std::nullopt;
    return name;
}

// The names come from the conditions and the set or clear actions of existing triggers, so one
// that no trigger mentions any more drops out of the list.
std::vector<std::string> known_flags() {
    std::vector<std::string> out;
    const auto add = [&](const Json& v) {
        if (v.is_string() && !v.get_ref<const std::string&>().empty()) out.push_back(v.get<std::string>());
    };
    for (const Json* t : all_triggers()) {
        for (const char* key : {"requires", "unless"})
            if (const Json list = t->value(key, Json()); list.is_array())
                for (const Json& f : list) add(f);
        if (const Json actions = t->value("actions", Json()); actions.is_array())
            for (const Json& a : actions)
                if (a.is_object()) {
                    add(a.value("set", Json()));
                    add(a.value("clear", Json()));
                }
    }
    // Sorting has to come first because unique drops equal neighbours only: b, a, b becomes a, b,
    // b and then a, b.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Renames an item in hidden rewards and in item actions of triggers, and returns how many places
// changed: one reward and two actions give 3. Names must match exactly, including case.
std::size_t rename_item_refs(const std::string& old_name, const std::string& new_name) {
    std::size_t changed = 0;
    for (const Record& h : tables::hidden_list) {
        // Tested with contains first, because at() throws when the key is missing.
        if (!h->contains("reward") || !h->at("reward").is_object()) continue;
        Json& reward = h->at("reward");
        if (reward.value("kind", Json()) == "item" && reward.value("name", Json()) == old_name) {
            reward["name"] = new_name;
            ++changed;
        }
    }
    for (Json* t : all_triggers()) {
        if (!t->contains("actions") || !t->at("actions").is_array()) continue;
        for (Json& a : t->at("actions"))
            if (a.is_object() && a.value("type", Json()) == "item" && a.value("item", Json()) == old_name) {
                // The pointers from all_triggers lead into the maps' records, so this changes the
                // world data directly.
                a["item"] = new_name;
                ++changed;
            }
    }
    return changed;
}

namespace {

bool gives_item(const Json& trigger, const std::string& name) {
    // A fixture without a trigger arrives here as null and gives false, as does a trigger with no
    // list of actions.
    const Json actions = trigger.is_object() ? trigger.value("actions", Json()) : Json();
    if (!actions.is_array()) return false;
    return std::any_of(actions.begin(), actions.end(), [&](const Json& a) {
        return a.is_object() && a.value("type", Json()) == "item" && a.value("item", Json()) == name;
    });
}

}  // namespace

// Describes the places that rename_item_refs would change, so a new kind of reference has to be
// added to both. A trigger that gives the item twice is listed once here but counts as two there.
std::vector<std::string> item_ref_uses(const std::string& name) {
    std::vector<std::string> out;
    for (const Record& h : tables::hidden_list) {
        const Json reward = h->value("reward", Json());
        if (reward.is_object() && reward.value("kind", Json()) == "item" &&
            reward.value("name", Json()) == name)
            out.push_back("the hidden find " + hidden_label(*h, true));
    }
    // Walks the maps itself instead of using all_triggers, since each text needs the map's name
    // and, for a fixture, the fixture's name too.
    for (grid_map* loc : gravindor::world_list) {
        const Json& info = *loc->info;
        if (const Json list = info.value("triggers", Json()); list.is_array())
            for (const Json& t : list)
                if (gives_item(t, name)) out.push_back("the trigger " + tile_words(t) + " on " + loc->name());
        if (const Json list = info.value("fixtures", Json()); list.is_array())
            for (const Json& f : list)
                if (f.is_object() && gives_item(f.value("trigger", Json()), name))
                    out.push_back("the trigger of " + fixtures::name_of(f) + " on " + loc->name());
    }
    return out;
}

}  // namespace builder
