/*
 * Runs the spoken menus that list, make, edit, copy and delete cutscenes, working directly on the
 * records in tables::scenes_list. cutscenes_menu opens scene_page, which leads to the trigger page
 * and the steps page; steps go through add_step or step_actions to the editor STEP_EDITORS holds
 * for their type, and a question's answers open the steps page again one level down. From the
 * steps page up, true means a walk in the game has begun, so each menu passes it on and closes. An
 * unfinished teleport walk waits in scratch until confirm_teleport_spot or cancel_teleport_spot
 * ends it. After an editor finishes without a walk, step_problem decides whether its result is
 * kept.
 */
#include "builder/cutscenes.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "builder/cutscene_steps.h"
#include "core/said_as_typed.h"
#include "builder/builder.h"
#include "builder/place_settings.h"
#include "builder/quests.h"
#include "audio/sounds.h"
#include "hero/hero.h"
#include "world/maps.h"
#include "npcs/npc.h"
#include "base/pyrules.h"
#include "world/world_lists.h"
#include "world/world_objects.h"
#include "tables/string_utilities.h"
#include "tables/tables.h"

namespace builder {
namespace {

// A null trigger, as a new scene holds, and an empty record both count as no trigger, so callers
// may index scene["trigger"] once this returns true.
bool has_trigger(const Json& scene) {
    const Json& t = field(scene, "trigger");
    return t.is_object() && !t.empty();
}

// The number comes from a record, so it may be missing or name no map. With 5 maps, 3 gives the
// name of the fourth map, while 9 or -1 fails the range test and is spoken as the bare number, and
// null as "None".
std::string scene_map_name(const Json& number) {
    const auto n = py::int_of(number);
    // The sign is tested before the cast to std::size_t, which would turn a negative number into a
    // huge one.
    if (n && *n >= 0 && std::size_t(*n) < gravindor::world_list.size()) return gravindor::world_list[std::size_t(*n)].name();
    return text_form(number);
}

// The prefix also keeps scenes made here clear of the "opening_" ids that scene_page refuses to
// delete.
std::string new_scene_id() { return "scene_" + handed().rand_code(6); }

// What is said of a name another cutscene than `self` has: two scenes of one name could not be
// told apart in the list or where a trigger plays one.
std::optional<std::string> scene_name_taken(const std::string& name, const Json* self) {
    // Both names are stripped and lowered before comparing, so " Feast" clashes with "feast". They
    // sound alike when read aloud, which is what the rule is about.
    const std::string wanted = py::lower(py::strip(name));
    // `self` is compared by address, so a scene being renamed may keep its own name or change its
    // capitals. Pass null for a scene that is not in the list yet, and all names count.
    for (const Record& r : tables::scenes_list)
        if (r && r.get() != self && py::lower(py::strip(text_field(*r, "name"))) == wanted)
            return "There is already a cutscene called " + name + ". Give it a name of its own.";
    return std::nullopt;
}

// Called when a corner walk ends, long after trigger_page has returned, so it speaks its own
// result instead of relying on the page to do it.
void finish_area_trigger(Json& scene, gravindor::grid_map& loc, Rect bounds) {
    // The area shares the "step" kind with a single tile; four coordinates instead of two are what
    // make it an area.
    scene["trigger"] = {{"on", "step"}, {"map", loc.number()}, {"coords", {bounds[0], bounds[1], bounds[2], bounds[3]}}};
    say("The cutscene now plays when the player steps in that area.");
}

// Exits or NPCs for a trigger: (id, label) of those on the map.
std::vector<std::pair<std::string, std::string>> candidates(const std::string& kind, const gravindor::grid_map& loc) {
    // The id goes into the trigger and the label is what the menu reads. Locations are compared by
    // address, so `loc` must be the map in world_list itself and not a copy of it.
    std::vector<std::pair<std::string, std::string>> out;
    // Any kind other than "exit" lists the NPCs.
    if (kind == "exit") {
        for (gravindor::exit* e : gravindor::all_exits)
            if (e->location == &loc) out.emplace_back(e->id, label(*e));
    } else {
        for (gravindor::npc* n : gravindor::npc_list)
            if (n->location == &loc) out.emplace_back(n->id, label(*n));
    }
    return out;
}

// Declared ahead because scene_page uses it before its definition near the end of the file.
bool plays_scene(const Json& v, const std::string& scene_id);

// ---- Step editors

std::string or_nothing_yet(const std::string& text, std::size_t n) { return text.empty() ? "nothing yet" : short_text(text, n); }

// Stays open until Done or Escape and writes each answer at once. Escape at the typing gives no
// text, so the old words stay.
void edit_narrate(Json& s, Json&) {
    while (true) {
        const auto pick = menu({"What is said: " + or_nothing_yet(text_field(s, "text"), 60), "Done"}, "Narration.");
        if (!pick || *pick == 1) return;
        if (const Typed said = ask_text("What is said?", text_field(s, "text"))) s["text"] = *said;
    }
}

// A key press step holds no settings, but it still needs an editor so that choosing Change it gets
// an answer.
void edit_nothing(Json&, Json&) { say("There's nothing to set. It waits until the player presses a key."); }

// In milliseconds, the unit the step stores; edit_length turns them into spoken words.
constexpr int PAUSES[] = {250, 500, 750, 1000, 1500, 2000, 2500, 3000, 5000};

// Makes an editor for a length held under `key`. The key is captured by value because the returned
// editor lives on in the STEP_EDITORS table after this call has ended.
StepEditor edit_length(std::string key) {
    return [key](Json& s, Json&) {
        std::vector<Json> presets;
        NumberOptions o;
        o.current = field(s, key.c_str());
        o.other = "Another length, in milliseconds";
        for (int ms : PAUSES) {
            presets.emplace_back(ms);
            // Pairs each preset with its spoken form, so the list reads "2.5 seconds" for 2500
            // while the step still gets the number.
            o.words.emplace_back(Json(ms), seconds(Json(ms)));
        }
        const auto n = pick_number("How long?", presets, o);
        if (!n) return StepEdit::left;
        const auto v = py::int_of(*n);
        // A length can't be negative: -200 is stored as 0, and so is an answer that can't be read
        // as a whole number.
        s[key] = std::max<std::int64_t>(0, v.value_or(0));
        return StepEdit::done;
    };
}

// Asks a single question, so Escape is reported as left and add_step can go back to the kinds of
// step.
StepEdit edit_music(Json& s, Json&) {
    std::vector<std::string> entries{"The music stops"};
    for (const std::string& track : sounds::all_music)
        entries.push_back(track_name(track) + (field(s, "sound") == track ? ", current" : ""));
    const auto pick = menu(entries, "Which music?");
    if (!pick) return StepEdit::left;
    s["sound"] = *pick == 0 ? std::string("stop") : sounds::all_music[*pick - 1];
    return StepEdit::done;
}

// The outer loop shows what is given now; the inner one asks gold or item and then how much. The
// step is written only when both are answered, so backing out leaves the earlier gift whole.
void edit_give(Json& s, Json&) {
    while (true) {
        const auto pick = menu({"What: " + give_text(s), "Done"}, "Give the player something.");
        if (!pick || *pick == 1) return;
        // Escape at the amount or the item goes back to the kind, which opens on the one chosen.
        std::size_t kind_at = field(s, "what") == "item" ? 1 : 0;
        // Here `continue` asks the kind again after an Escape further in, and `break` returns to
        // the summary, either with a new gift or after Escape at the kind itself.
        for (;;) {
            const auto kind = menu({"Gold", "An item"}, "Gold or an item?", kind_at);
            if (!kind) break;
            kind_at = *kind;
            if (*kind == 0) {
                const auto n = pick_amount("How much gold?", {10, 25, 50, 100, 150, 250, 500, 1000});
                if (!n) continue;
                // The whole record is replaced rather than patched, so a step changed from an item
                // to gold keeps no stale "item" key.
                s = {{"type", "give"}, {"what", "gold"}, {"amount", *n}};
                break;
            }
            const auto picked = pick_item_and_count();
            if (!picked) continue;
            s = {{"type", "give"}, {"what", "item"}, {"item", field(picked->first, "name")}, {"amount", picked->second}};
            break;
        }
    }
}

// The quest is held by name and the stage by number. The quest's record is looked up afresh on
// each pass, because the stages on offer depend on the quest just chosen.
void edit_quest_step(Json& s, Json&) {
    while (true) {
        // Stays empty when the step names no quest or one that is gone; the Stage line then does
        // nothing until a quest is picked. The null test keeps a step without a quest from
        // matching a quest without a name.
        Record quest;
        for (const Record& q : tables::all_quests)
            if (field(*q, "name") == field(s, "quest") && !field(s, "quest").is_null()) {
                quest = q;
                break;
            }
        const auto pick = menu({"Quest: " + text_form(field(s, "quest")), "Stage: " + text_form(field(s, "stage")), "Done"},
                               "Advance a quest.");
        if (!pick || *pick == 2) return;
        if (*pick == 0) {
            std::vector<std::string> names;
            for (const Record& q : tables::all_quests) names.push_back(text_field(*q, "name"));
            if (names.empty()) continue;
            // A stage number belongs to one quest, so picking a quest puts the stage back to 1
            // rather than carrying over a number the new quest may not have.
            if (const auto q = menu(names, "Which quest?")) s["quest"] = names[*q], s["stage"] = 1;
        } else if (quest) {
            // A quest's record keeps each stage's text under its number written as a string, so
            // stage 2 is read from the key "2". The menu position is turned back into a stage
            // through this list, since the numbers need not start at 0 or run without gaps.
            const std::vector<std::int64_t> stages = quest_stages(*quest);
            std::vector<std::string> entries;
            for (std::int64_t k : stages)
                entries.push_back("Stage " + std::to_string(k) + ": " + short_text(text_field(*quest, std::to_string(k).c_str()), 60));
            if (entries.empty()) continue;
            if (const auto k = menu(entries, "Which stage?")) s["stage"] = stages[*k];
        }
    }
}

// Where `target` stands inside `v`, as a pointer from `v`'s root.
std::optional<Json::json_pointer> pointer_to(Json& v, const Json* target, const Json::json_pointer& here = Json::json_pointer()) {
    // Compares addresses, not values: two steps may hold the same content, and only the very
    // record being edited is wanted. The search goes depth first, so it also finds steps inside
    // the answers of a question, giving a path such as /steps/2/options/0/then/1.
    if (&v == target) return here;
    if (v.is_object()) {
        for (auto& [k, child] : v.items())
            if (auto p = pointer_to(child, target, here / k)) return p;
    } else if (v.is_array()) {
        for (std::size_t i = 0; i < v.size(); ++i)
            if (auto p = pointer_to(v[i], target, here / i)) return p;
    }
    return std::nullopt;
}

// Returns true when a walk to the spot has begun and the menus must close, and false when the page
// was left. Choosing the start, the hero's own tile or typed coordinates finishes here and shows
// the destination page again.
bool edit_teleport(Json& s, Json& scene) {
    // Escape at the spot goes back to the maps, which open on the map chosen.
    std::optional<std::size_t> map_again;
    while (true) {
        const std::string dest = field(s, "map").is_null()
                                     ? std::string("not set")
                                     : scene_map_name(field(s, "map")) + " at " + spot_text(field(s, "coords"));
        // Skipped when the spot question was just left, so Escape there leads straight to the maps
        // and not to the destination page.
        if (!map_again) {
            const auto pick = menu({"Destination: " + dest, "Done"}, "Teleport the player.");
            if (!pick || *pick == 1) return false;
        }
        const auto m = pick_map("Teleport to which map?", nullptr, map_again);
        // Cleared as soon as it has been used; otherwise Escape at the maps would open them again
        // instead of going back to the destination page.
        map_again.reset();
        if (!m) continue;
        gravindor::grid_map& g = gravindor::world_list[*m];
        gravindor::hero& player = *handed().player;
        const Tile start = start_tile(g);
        // The step keeps the destination it had until a new one is whole: a map and its spot.
        const auto set_to = [&](int x, int y) {
            s["map"] = *m;
            s["coords"] = {x, y};
        };
        enum class Spot { start, here, walk, typed };
        KeyedLines<Spot> spots;
        spots.add(Spot::start, "The start of the map");
        // Offered only when the hero is on the chosen map, since elsewhere those coordinates would
        // belong to another map. A line that comes and goes is why the choices are keyed and not
        // numbered.
        if (player.location == &g) spots.add(Spot::here, "Where I am standing now");
        spots.add(Spot::walk, "Walk there and confirm");
        spots.add(Spot::typed, "Type the coordinates");
        const std::optional<Spot> where = spots.choose("Where in " + g.name() + "?");
        if (!where) {
            map_again = *m;
            continue;
        }
        if (*where == Spot::start) {
            set_to(start[0], start[1]);
        } else if (*where == Spot::here) {
            set_to(player.coords[0], player.coords[1]);
        } else if (*where == Spot::typed) {
            if (const std::optional<Tile> t = ask_place(&g, std::nullopt, "Which x?", "Which y?", arrival_refusal)) set_to((*t)[0], (*t)[1]);
        } else {
            // The walk ends after this menu is gone, so a reference to the step can't be kept. It
            // holds on to the scene's record and the path to the step inside it instead.
            Record held;
            for (const Record& r : tables::scenes_list)
                if (r.get() == &scene) held = r;
            const auto at = held ? pointer_to(*held, &s) : std::nullopt;
            if (!at) {
                say("This step's cutscene is not in the list of cutscenes, so its spot can't be walked to.");
                continue;
            }
            TeleportWalk walk;
            walk.scene = held;
            walk.step = *at;
            walk.dest_index = int(*m);
            // Where the hero stood must be noted before place_player moves him, or the walk would
            // bring him back to the wrong place.
            walk.origin = {player.location, player.coords};
            scratch.pending_teleport = std::move(walk);
            place_player(g, start);
            say("Now walk to the exact spot in " + g.name() +
                " to teleport to, then open the building manager and choose Confirm the teleport destination here.");
            // The step still holds its old destination at this point; confirm_teleport_spot writes
            // the new one.
            return true;
        }
    }
}

}  // namespace

// Ends a walk begun in edit_teleport by taking the hero's present tile as the destination. Returns
// false when no walk was pending, so a caller can tell that nothing happened.
bool confirm_teleport_spot() {
    if (!scratch.pending_teleport) return false;
    // The walk is moved out and the pending one cleared first, so one walk can't be confirmed
    // twice.
    TeleportWalk walk = std::move(*scratch.pending_teleport);
    scratch.pending_teleport.reset();
    gravindor::hero& player = *handed().player;
    // Copied now because walk_back further down moves the hero off the chosen tile.
    const Json coords = {player.coords[0], player.coords[1]};
    std::string where;
    // The menus may have been used during the walk, so the path is tested first: at() would throw
    // on a step that is no longer there.
    if (walk.scene && walk.scene->contains(walk.step)) {
        Json& step = walk.scene->at(walk.step);
        step["map"] = walk.dest_index;
        step["coords"] = coords;
    }
    say("Teleport destination set to " + scene_map_name(Json(walk.dest_index)) + " at " + spot_text(coords) + ".");
    walk_back(walk.origin);
    return true;
}

// The step was not touched when the walk began, so forgetting the walk and taking the hero back is
// all that is needed.
bool cancel_teleport_spot() {
    if (!scratch.pending_teleport) return false;
    // Copied out because the origin lives inside the pending walk, which the next line destroys.
    const Origin origin = scratch.pending_teleport->origin;
    scratch.pending_teleport.reset();
    say("Cancelled. The teleport keeps the spot it had.");
    walk_back(origin);
    return true;
}

// Edits a list of monster ids in place; each change takes effect at once. One monster may stand in
// the list several times, since adding does not look for duplicates.
void edit_monster_list(Json& mons) {
    while (true) {
        // Makes the list usable when the field was missing or held something else, as push_back
        // and erase below need an array.
        if (!mons.is_array()) mons = Json::array();
        std::vector<std::string> names;
        for (const Json& id : mons) names.push_back(monster_label(text_form(id)));
        const ListChoice<ListExtra> pick = list_page(
            "Monsters in the battle, " + std::to_string(names.size()) + ".", names, "Add a monster");
        if (pick.back()) return;
        if (pick.thing) {
            const auto r = menu({"Remove it from the battle", "Back"}, names[*pick.thing]);
            if (r && *r == 0) mons.erase(mons.begin() + std::ptrdiff_t(*pick.thing));
            continue;
        }
        if (tables::beastuary.empty()) continue;
        // The kind, then the one: Escape at the one goes back to the kinds, which open on the kind
        // chosen.
        std::optional<std::size_t> fam, which;
        const auto [kind, one] = monster_steps(fam, which);
        // An id is the kind's key with the number written straight after it, so a key of "rat" and
        // the number 3 would give "rat3". It is added only when both questions were answered.
        if (dialog({kind, one})) mons.push_back(tables::beastuary[*fam].key + std::to_string(*which));
    }
}

namespace {

void edit_battle(Json& s, Json&) {
    while (true) {
        std::vector<std::string> names;
        // A missing list reads as null, which iterates as empty, so the summary says "none yet"
        // without changing the step.
        for (const Json& id : field(s, "monsters")) names.push_back(monster_label(text_form(id)));
        const auto pick = menu({"Monsters: " + (names.empty() ? std::string("none yet") : string_utilities::english_list(names)), "Done"},
                               "Start a battle.");
        if (!pick || *pick == 1) return;
        // Indexing with [] creates a missing "monsters" field as null, which edit_monster_list
        // then turns into an empty list.
        edit_monster_list(s["monsters"]);
    }
}

// The answers are gathered in `pick` and `rank`, and the step is written only after the dialog is
// complete, so a step that is left keeps its rank.
StepEdit edit_rank(Json& s, Json&) {
    // The rank, then a rank typed: Escape at the typing goes back to the ranks, which open on typing.
    const std::string now = text_field(s, "rank");
    std::optional<std::size_t> pick;
    Typed rank;
    const bool answered = dialog({
        [&](bool) {
            const std::size_t at = now == "Squire" ? 0 : now == "Knight" ? 1 : now.empty() ? 2 : 3;
            return step_from(menu({"Squire", "Knight", "No rank", "Type a rank"}, "What is the player's rank?",
                                  pick.value_or(at)),
                             pick);
        },
        [&](bool) {
            // Only the last line has a second question; for the other three this step is passed
            // over and the dialog ends.
            if (*pick != 3) return Step::skipped;
            return step_from(ask_text("What is the rank?", text_field(s, "rank")), rank);
        },
    });
    if (!answered) return StepEdit::left;
    if (*pick == 0 || *pick == 1) s["rank"] = *pick == 0 ? "Squire" : "Knight";
    if (*pick == 2) s["rank"] = "";
    if (*pick == 3) s["rank"] = *rank;
    return StepEdit::done;
}

// The scene being edited is left out of its own list, so it can't be told to play itself directly.
StepEdit edit_scene_ref(Json& s, Json& scene) {
    std::vector<Record> choices;
    std::vector<std::string> names;
    for (const Record& r : tables::scenes_list)
        if (r.get() != &scene) choices.push_back(r), names.push_back(text_field(*r, "name"));
    // With no other cutscene there is nothing to ask. The step is returned as done, and
    // keep_playable then says what is wrong with it instead of the menu of kinds silently coming
    // back.
    if (names.empty()) return StepEdit::done;
    const auto pick = menu(names, "Play which cutscene?");
    if (!pick) return StepEdit::left;
    // The reference is by id, so renaming the other cutscene does not break it.
    // purge_scene_references removes the step when that cutscene is deleted.
    s["scene"] = field(*choices[*pick], "id");
    return StepEdit::done;
}

// Reads the concerts each time it opens. With none to offer it says where they are described and
// ends as done, leaving the step to the check that follows.
StepEdit edit_concert(Json& s, Json&) {
    const Json concerts = concert_list();
    if (concerts.empty()) {
        say("There are no concerts yet. They are described in concerts.json in assets.7z, with their stem files in sfx.7z "
            "under sfx, concerts, and a folder for each concert.");
        return StepEdit::done;
    }
    std::vector<std::string> entries;
    for (const Json& c : concerts)
        entries.push_back(text_field(c, "name") + (field(c, "id") == field(s, "concert") ? ", current" : ""));
    const auto pick = menu(entries, "Which concert? It plays only if the hero is on the map it is staged on, and only the "
                                    "performers and stems of that concert are used.");
    if (!pick) return StepEdit::left;
    s["concert"] = field(concerts[*pick], "id");
    return StepEdit::done;
}

// Shared by the kinds in GAME_ONLY_KINDS: the step is left exactly as the data file has it.
void edit_data_only(Json&, Json&) {
    say("This kind of step is set up in the scenes data file for now. It plays fine, but it can not be changed here yet.");
}

// ---- Question steps

std::string count_steps(const Json& answer) {
    // An answer with no list of steps counts as 0 steps, just as the page for those steps would
    // show it.
    const Json& then = field(answer, "then");
    return counted(then.is_array() ? then.size() : 0, "step", "steps");
}

// Returns true only when a walk began in one of the answer's steps. False goes back to the list of
// answers, which is built anew with whatever was moved or deleted.
bool answer_actions(Json& opts, std::size_t i, Json& scene) {
    while (true) {
        Json& answer = opts[i];
        // Only a real true counts, so an answer without the field reads as not asking again, and
        // the first switch writes true.
        const bool again = field(answer, "ask_again") == true;
        const auto pick = menu({"Change the words", "What happens afterward, " + count_steps(answer),
                                std::string("Asks the question again afterward: ") + (again ? "yes" : "no"), "Move up",
                                "Move down", "Delete this answer", "Back"},
                               "\"" + short_text(text_field(answer, "text"), 60) + "\"");
        if (!pick || *pick == 6) return false;
        switch (*pick) {
            case 0:
                if (const Typed said = ask_text("What does the player say?", text_field(answer, "text")))
                    answer["text"] = *said;
                break;
            case 1:
                if (!field(answer, "then").is_array()) answer["then"] = Json::array();
                // Leads back into the same page as the scene's own steps, so an answer can hold
                // another question, nested to any depth. `scene` is passed along unchanged because
                // a teleport step needs the whole record to work out its path.
                if (steps_page(answer["then"], scene, "After \"" + short_text(text_field(answer, "text"), 30) + "\"")) return true;
                break;
            case 2: answer["ask_again"] = !again; break;
            case 3:
                if (i > 0) {
                    // After a move the index `i` stands for the neighbour, so the page closes
                    // rather than go on editing a different answer. At either end of the list
                    // nothing moves and the page stays open.
                    std::swap(opts[i], opts[i - 1]);
                    return false;
                }
                break;
            case 4:
                if (i + 1 < opts.size()) {
                    std::swap(opts[i], opts[i + 1]);
                    return false;
                }
                break;
            case 5:
                if (yes("Delete this answer?")) {
                    // The answer's own steps live inside it and go with it. The page must close
                    // here, as `i` now names the next answer or none at all.
                    opts.erase(opts.begin() + std::ptrdiff_t(i));
                    return false;
                }
                break;
        }
    }
}

// Makes sure the options are a list before taking a reference to them, then edits them in place
// until Back.
bool answers_page(Json& s, Json& scene) {
    while (true) {
        if (!field(s, "options").is_array()) s["options"] = Json::array();
        Json& opts = s["options"];
        std::vector<std::string> answers;
        for (const Json& a : opts)
            answers.push_back(text_field(a, "text") + ", " + count_steps(a) +
                              (field(a, "ask_again") == true ? ", asks again" : ""));
        const ListChoice<ListExtra> pick = list_page("Answers.", answers, "Add an answer");
        if (pick.back()) return false;
        if (pick.extra) {
            // A new answer starts with no steps and does not ask again; Escape at the words adds
            // nothing.
            if (const Typed said = ask_text("What does the player say?"))
                opts.push_back({{"text", *said}, {"then", Json::array()}, {"ask_again", false}});
        } else if (answer_actions(opts, *pick.thing, scene)) {
            return true;
        }
    }
}

// Shows the question and its answers. Returns true when a teleport inside one of the answers began
// a walk, so the pages above close too.
bool edit_choice(Json& s, Json& scene) {
    while (true) {
        const auto pick = menu({"Question: " + short_text(text_field(s, "prompt"), 50),
                                "Answers: " + std::to_string(field(s, "options").is_array() ? s["options"].size() : 0), "Done"},
                               "A question for the player.");
        if (!pick || *pick == 2) return false;
        if (*pick == 0) {
            if (const Typed asked = ask_text("What is the question?", text_field(s, "prompt")))
                s["prompt"] = *asked;
        } else if (answers_page(s, scene)) {
            return true;
        }
    }
}

// ---- Speech and sound steps

struct Position {
    // A place to hear from is a pair of volumes, left then right, from 0 to 1.
    const char* label;
    double left, right;
};
// Speech from one side keeps half its volume on the other, while a sound effect from one side is
// silent on the other. The same pair can therefore have a name in one table and be "custom" in the
// other: left 1 and right 0.5 is "From the left" for speech only.
constexpr Position POSITIONS[] = {{"In the middle", 1, 1}, {"From the left", 1, 0.5}, {"From the right", 0.5, 1}};
constexpr Position SOUND_POSITIONS[] = {{"In the middle", 1, 1}, {"From the left", 1, 0}, {"From the right", 0, 1}};

// Exact comparison works because 0, 0.5 and 1 have exact binary forms. A step lacking either
// volume matches no position.
bool at_position(const Json& s, const Position& p) {
    const Json &l = field(s, "left"), &r = field(s, "right");
    return l.is_number() && r.is_number() && l.get<double>() == p.left && r.get<double>() == p.right;
}

template <std::size_t N>
std::string position_label(const Json& s, const Position (&positions)[N]) {
    for (const Position& p : positions)
        if (at_position(s, p)) return p.label;
    return "custom";
}


// Folder to sound paths, folders and paths each in plain text order; a path without a folder is in "sfx".
std::map<std::string, std::vector<std::string>> sound_folders() {
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& [path, sound] : sounds::all_sfx) {
        const auto slash = path.rfind('/');
        // The folder is the path up to its last slash: "doors/wood/open" goes under "doors/wood".
        // Both "beep" and "/beep" go under "sfx".
        out[slash == std::string::npos || slash == 0 ? std::string("sfx") : path.substr(0, slash)].push_back(path);
    }
    for (auto& [folder, paths] : out) std::sort(paths.begin(), paths.end());
    return out;
}

}  // namespace

// Gives back `current` unchanged when the choice is left or there are no sounds, so a caller can
// store the result without asking whether anything was picked.
std::optional<std::string> pick_sound(const std::optional<std::string>& current) {
    const auto folders = sound_folders();
    if (folders.empty()) {
        say("There are no sounds to choose from.");
        return current;
    }
    std::vector<const std::vector<std::string>*> lists;
    std::vector<std::string> entries;
    for (const auto& [folder, paths] : folders) {
        // Pointers into `folders`, which is not changed after this, so they hold until the end of
        // the function. Menu line, entry and list share one index.
        lists.push_back(&paths);
        entries.push_back(folder + ", " + std::to_string(paths.size()) + " sounds");
    }
    // The folder, then the sound: Escape at the sound goes back to the folders, opening on the one
    // chosen (at first on the current sound's own).
    std::optional<std::size_t> f, pick;
    for (std::size_t i = 0; i < lists.size() && current; ++i)
        if (std::find(lists[i]->begin(), lists[i]->end(), *current) != lists[i]->end()) f = i;
    // Keeps the current sound's folder as a place to open on only, so that `f` holds nothing but
    // an answer really given. When the current sound is in no folder, the menu opens on the first.
    const std::optional<std::size_t> opened_on = f;
    f.reset();
    if (!dialog({[&](bool) {
                     return step_from(menu(entries, "Which folder of sounds?", f.value_or(opened_on.value_or(0))), f);
                 },
                 [&](bool) {
                     std::vector<std::string> sounds;
                     for (const std::string& path : *lists[*f])
                         sounds.push_back(track_name(path) + (current == path ? ", current" : ""));
                     return step_from(menu(sounds, "Which sound?"), pick);
                 }}))
        return current;
    const std::string& path = (*lists[*f])[*pick];
    // Lets the chosen sound be heard straight away, at full volume on both sides whatever position
    // the step has.
    sounds::sound_play(path, 1, 1);
    return path;
}

namespace {

template <std::size_t N>
void pick_position(const Position (&positions)[N], Json& s) {
    // Marks the position the step has now. When its volumes match none of them no line is marked,
    // and Escape keeps those volumes.
    std::vector<std::string> entries;
    for (const Position& p : positions) entries.push_back(std::string(p.label) + (at_position(s, p) ? ", current" : ""));
    const auto pick = menu(entries, "Where is it heard from?");
    if (!pick) return;
    // Whole volumes are written as whole numbers, as a new step holds them.
    const auto number = [](double v) { return v == double(std::int64_t(v)) ? Json(std::int64_t(v)) : Json(v); };
    s["left"] = number(positions[*pick].left);
    s["right"] = number(positions[*pick].right);
}

// Each answer is written at once and the menu is built again, so it shows the step as it now
// stands. Escape within a question leads back to this menu with that setting unchanged.
void edit_say(Json& s, Json&) {
    while (true) {
        const std::string name = text_field(s, "name");
        const auto pick = menu({"Who speaks: " + voice_name(text_field(s, "voice")),
                                "What is said: " + or_nothing_yet(text_field(s, "text"), 50),
                                "Heard from: " + position_label(s, POSITIONS),
                                "Shown name: " + (name.empty() ? std::string("automatic") : name), "Done"},
                               "Someone speaks.");
        if (!pick || *pick == 4) return;
        if (*pick == 0) {
            std::vector<std::string> keys, labels;
            if (tables::piper_npc_voices.is_object())
                for (const auto& [key, value] : tables::piper_npc_voices.items()) {
                    keys.push_back(key);
                    labels.push_back(voice_name(key) + (field(s, "voice") == key ? ", current" : ""));
                }
            // Without a table of voices there is nothing to pick from, and the step keeps the
            // voice it has.
            if (labels.empty()) continue;
            if (const auto v = menu(labels, "Who speaks?")) s["voice"] = keys[*v];
        } else if (*pick == 1) {
            if (const Typed said = ask_text("What is said?", text_field(s, "text"))) s["text"] = *said;
        } else if (*pick == 2) {
            pick_position(POSITIONS, s);
        } else {
            // Automatic or typed, then the name typed: Escape at the typing goes back to the two,
            // which open on typing.
            std::optional<std::size_t> how;
            Typed typed;
            if (!dialog({[&](bool) {
                             return step_from(menu({"Automatic", "Type a name"}, "What name is shown with the words?",
                                                   how.value_or(name.empty() ? 0 : 1)),
                                              how);
                         },
                         [&](bool) {
                             // Automatic has nothing to type, so the dialog ends after its first
                             // question.
                             if (*how == 0) return Step::skipped;
                             return step_from(ask_name("What name is shown?", name), typed);
                         }}))
                continue;
            // No "name" key at all is what stands for automatic; the menu above reads its absence
            // that way.
            if (*how == 0)
                s.erase("name");
            else
                s["name"] = *typed;
        }
    }
}

void edit_sound(Json& s, Json&) {
    while (true) {
        const Json& sound = field(s, "sound");
        const auto pick = menu({"Sound: " + (py::truthy(sound) ? track_name(sound) : std::string("none yet")),
                                "Heard from: " + position_label(s, SOUND_POSITIONS), "Hear it now", "Done"},
                               "A sound effect.");
        if (!pick || *pick == 3) return;
        if (*pick == 0) {
            // Copied before the step is written, because `sound` refers to the very field that is
            // replaced two lines down.
            const std::optional<std::string> current = sound.is_string() ? std::optional(sound.get<std::string>()) : std::nullopt;
            const std::optional<std::string> chosen = pick_sound(current);
            // No choice and no earlier sound leaves null, which the menu reads as "none yet".
            s["sound"] = chosen ? Json(*chosen) : Json();
        } else if (*pick == 1) {
            pick_position(SOUND_POSITIONS, s);
        } else if (sound.is_string() && !sound.get_ref<const std::string&>().empty()) {
            // Played with the step's own volumes, as set by the position; a missing one counts as
            // full volume.
            const double l = field(s, "left").is_number() ? field(s, "left").get<double>() : 1.0;
            const double r = field(s, "right").is_number() ? field(s, "right").get<double>() : 1.0;
            sounds::sound_play(sound.get<std::string>(), l, r);
        }
    }
}

// Wraps an editor that has no result of its own. It reports done even after Escape, so add_step
// goes on to check the new step rather than returning to the kinds.
StepEditor plain(void (*f)(Json&, Json&)) {
    return [f](Json& s, Json& scene) {
        f(s, scene);
        return StepEdit::done;
    };
}

// An editor that may begin a walk in the game: true when it did.
StepEditor walks(bool (*f)(Json&, Json&)) {
    // Only the teleport and the question need this: the first begins walks, the second may hold
    // teleports among its answers.
    return [f](Json& s, Json& scene) { return f(s, scene) ? StepEdit::walk : StepEdit::done; };
}

}  // namespace

// Maps a step's type to its editor. The table is built on the first call and shared after that. A
// kind added to STEP_TYPES needs an entry here too, or run_editor will say it can't be changed.
const std::map<std::string, StepEditor, std::less<>>& STEP_EDITORS() {
    static const std::map<std::string, StepEditor, std::less<>> table = [] {
        std::map<std::string, StepEditor, std::less<>> t = {
            {"say", plain(edit_say)},            {"sound", plain(edit_sound)},
            {"narrate", plain(edit_narrate)},   {"music", edit_music},   {"delay", edit_length("ms")},
            {"fadeout", edit_length("ms")},      {"press_key", plain(edit_nothing)}, {"give", plain(edit_give)},
            {"quest", plain(edit_quest_step)},   {"teleport", walks(edit_teleport)},    {"battle", plain(edit_battle)},
            {"rank", edit_rank},          {"choice", walks(edit_choice)},          {"scene", edit_scene_ref}, {"concert", edit_concert},
        };
        // Adds the kinds that can't be made here, so they get a spoken explanation. emplace leaves
        // an entry alone if the key is already there.
        for (std::string_view kind : GAME_ONLY_KINDS) t.emplace(std::string(kind), plain(edit_data_only));
        return t;
    }();
    return table;
}

// ---- Choosers

std::optional<std::size_t> pick_map(const std::string& prompt, const std::function<bool(gravindor::grid_map&)>& only,
                                    std::optional<std::size_t> on, std::source_location from) {
    // Holds the world index of each listed map, since a filter makes menu lines and map numbers
    // differ. If only maps 2 and 5 pass, choosing the second line must return 5.
    std::vector<std::size_t> numbers;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < gravindor::world_list.size(); ++i) {
        gravindor::grid_map& m = gravindor::world_list[i];
        if (only && !only(m)) continue;
        numbers.push_back(i);
        names.push_back(m.name());
    }
    if (names.empty()) {
        say("There are no such maps.");
        return std::nullopt;
    }
    // `on` is a world index, turned here into a menu line. When it is unset or filtered out, the
    // menu opens at the top.
    const auto at = on ? std::find(numbers.begin(), numbers.end(), *on) : numbers.end();
    const auto pick =
        menu(names, prompt, at == numbers.end() ? 0 : static_cast<std::size_t>(at - numbers.begin()), from);
    if (!pick) return std::nullopt;
    return numbers[*pick];
}

// ---- Trigger

std::string trigger_text(const Json& scene) {
    // Reads the trigger aloud for the lists and menus. Maps, exits and NPCs are looked up at that
    // moment, so renamed ones are read with their new names and removed exits or NPCs as missing.
    if (!has_trigger(scene)) return "no trigger";
    const Json& t = scene["trigger"];
    const std::string on = text_field(t, "on");
    std::string out;
    if (on == "map") {
        out = "when entering " + scene_map_name(field(t, "map"));
    } else if (on == "zone") {
        out = "when entering the zone " + text_field(t, "zone") + " of " + scene_map_name(field(t, "map"));
    } else if (on == "step") {
        out = "when stepping on " + spot_text(field(t, "coords")) + " in " + scene_map_name(field(t, "map"));
    } else if (on == "exit") {
        // Stays as the answer when no exit has the id any more.
        std::string name = "a missing exit";
        for (gravindor::exit* e : gravindor::all_exits)
            if (Json(e->id) == field(t, "id")) {
                name = e->name;
                break;
            }
        out = "when using " + name;
    } else {
        // Reached by any kind not tested above, so a new kind of trigger needs a branch of its own
        // before this one.
        std::string name = "a missing NPC";
        for (gravindor::npc* n : gravindor::npc_list)
            if (Json(n->id) == field(t, "id")) {
                name = n->name;
                break;
            }
        out = "when talking to " + name;
    }
    if (field(t, "after") == "skip") out += ", skipping the usual action";
    return out;
}

// Asks for the kind of trigger and then for its details, writing scene["trigger"] as a whole once
// these are known, so leaving half way keeps the old one. Returns false when finished or left; the
// corner walk's result is passed on as it comes.
bool trigger_page(Json& scene) {
    // Escape at a question after the kind goes back to the kinds, which open on the one chosen.
    for (std::size_t kind_at = 0;;) {
        const auto kind = menu({"No trigger, it only plays when something else plays it", "When the player enters a map",
                                "When the player enters a zone", "When the player steps on a tile of this map",
                                "When the player steps in an area of this map", "When the player uses an exit",
                                "When the player talks to an NPC"},
                               text_field(scene, "name") + ". Currently " + trigger_text(scene) + ".", kind_at);
        if (!kind) return false;
        kind_at = *kind;
        // Left until a trigger is set or the page says why not.
        bool left = true;
        gravindor::hero& player = *handed().player;
        // Null when the hero is on no map. The cases below that speak of this map must each handle
        // that.
        gravindor::grid_map* here = player.location;
        const Json here_number = here ? Json(here->number()) : Json();
        const std::string of_here = here ? " of " + here->name() : std::string();
        switch (*kind) {
            case 0:
                scene["trigger"] = nullptr;
                say("No trigger.");
                left = false;
                break;
            case 1:
                if (const auto m = pick_map("Which map?")) {
                    // `m` is the map's index in world_list, the number scene_map_name reads back.
                    scene["trigger"] = {{"on", "map"}, {"map", *m}};
                    left = false;
                }
                break;
            case 2: {
                // Keeps maps without zones off the list, which is also what makes it right to use
                // the result of find("zone_dicts") below without testing it.
                const auto with_zones = [](gravindor::grid_map& m) {
                    const Json* z = m.find("zone_dicts");
                    return z && z->is_array() && !z->empty();
                };
                // The map, then its zone: Escape at the zones goes back to the maps, which open on the
                // map chosen.
                std::optional<std::size_t> m, z;
                std::vector<std::string> names;
                if (!dialog({[&](bool) {
                                 return step_from(pick_map("Which map? Only maps with zones are listed.", with_zones, m), m);
                             },
                             [&](bool) {
                                 // Emptied on each visit: after going back to choose another map,
                                 // the old map's zones would otherwise stand before the new ones.
                                 names.clear();
                                 for (const Json& zone : *gravindor::world_list[*m].find("zone_dicts"))
                                     names.push_back(text_field(zone, "name"));
                                 return step_from(menu(names, "Which zone?"), z);
                             }}))
                    break;
                // The zone is stored by its name, beside the number of the map it belongs to.
                scene["trigger"] = {{"on", "zone"}, {"map", *m}, {"zone", names[*z]}};
                left = false;
                break;
            }
            case 3: {
                // Off every map there is no tile to stand on, and the tile must still name its map, or
                // the trigger would play nowhere.
                Json map_number = here_number;
                if (!here) {
                    const auto m = pick_map("You are not on a map. Which map is the tile on?");
                    if (!m) break;
                    map_number = *m;
                }
                // Escape at the typed place goes back to the ways of giving the tile, which open
                // on typing.
                Json coords;
                for (std::size_t how_at = 0;;) {
                    // Off every map, typing is the only way left, so the question is skipped and
                    // its answer set to 1.
                    const auto how = here ? menu({"The tile I am standing on", "Type the coordinates"},
                                                 "Which tile" + of_here + "?", how_at)
                                          : std::optional<std::size_t>(1);
                    if (!how) break;
                    how_at = *how;
                    if (*how == 0) {
                        coords = {player.coords[0], player.coords[1]};
                        break;
                    }
                    const gravindor::grid_map& on =
                        gravindor::world_list.at(std::size_t(py::int_of(map_number).value_or(0)));
                    if (const std::optional<Tile> t = ask_place(&on)) {
                        coords = {(*t)[0], (*t)[1]};
                        break;
                    }
                    // With no question about the way to go back to, Escape at the typing leaves
                    // the tile altogether.
                    if (!here) break;
                }
                // Still null means the tile was left; `left` stays true and the kinds are asked
                // again.
                if (coords.is_null()) break;
                scene["trigger"] = {{"on", "step"}, {"map", map_number}, {"coords", coords}};
                left = false;
                break;
            }
            case 4: {
                // Escape at the map or the first side goes back to the ways of giving the area, which
                // open on the one chosen.
                for (std::size_t how_at = 0;;) {
                    const auto how =
                        menu({"Walk to its four corners", "Type the area"}, "Which area" + of_here + "?", how_at);
                    if (!how) break;
                    how_at = *how;
                    if (*how == 0 && !here) {
                        const std::optional<bool> instead =
                            yes_or_no("You are not on a map, so there are no corners to walk. Type the area instead?");
                        if (!instead) continue;
                        // A plain no ends the page with the trigger as it was, which is then read
                        // out; Escape asks for the way again.
                        if (!*instead) {
                            left = false;
                            break;
                        }
                        // Carries on below with typing, and makes a later Escape open the menu on
                        // that line.
                        how_at = 1;
                    } else if (*how == 0) {
                        // The record stays alive in scenes_list for as long as the walk can finish; a deleted
                        // cutscene's walk writes into a record nobody holds.
                        Record held;
                        for (const Record& r : tables::scenes_list)
                            if (r.get() == &scene) held = r;
                        // For a scene outside the list the walk gets a copy, so that it has a
                        // record of its own to write to after the page closes.
                        if (!held) held = make_record(scene);
                        return start_corners("trigger area", [held, here](Rect b) {
                            finish_area_trigger(*held, *here, b);
                            return false;
                        });
                    }
                    // Off every map, the map and then its four sides; each a step of one dialog, so
                    // Escape at one goes back to the one before it, which keeps its answer.
                    std::optional<std::size_t> m;
                    // Worked out when called, not when defined, because `m` has no value until the
                    // first step of the dialog is answered.
                    const auto map_number = [&] { return here ? here_number : Json(*m); };
                    const auto on = [&]() -> const gravindor::grid_map& {
                        return gravindor::world_list.at(std::size_t(py::int_of(map_number()).value_or(0)));
                    };
                    std::array<std::optional<int>, 4> typed;
                    std::vector<DialogStep> sides = {[&](bool) {
                        // On a map the question is not needed, and the dialog starts with the
                        // first side.
                        if (here) return Step::skipped;
                        return step_from(pick_map("You are not on a map. Which map is the area on?", nullptr, m), m);
                    }};
                    for (const auto& side : {std::pair{"Smallest x?", 'x'},
                                             {"Largest x?", 'x'},
                                             {"Smallest y?", 'y'},
                                             {"Largest y?", 'y'}}) {
                        const char* p = side.first;
                        const char axis = side.second;
                        // `sides` already holds the map question, so its size less one gives
                        // places 0 to 3 in turn. It must be read before emplace_back makes the
                        // list longer.
                        std::optional<int>& c = typed[sides.size() - 1];
                        // `c` is captured by reference so the answer lands in `typed` and is
                        // offered again on the way back. The prompt and axis are copied, since
                        // they change with each pass of the loop.
                        sides.emplace_back([&c, &on, p, axis](bool) { return step_from(ask_coordinate(p, &on(), axis, 0, c), c); });
                    }
                    if (!dialog(sides)) continue;
                    // The order is smallest x, largest x, smallest y, largest y: answers of 3, 9,
                    // 4 and 6 make the area x 3 to 9, y 4 to 6.
                    const Json coords = {*typed[0], *typed[1], *typed[2], *typed[3]};
                    left = false;
                    // Equal sides are allowed, giving an area one tile wide or high. 9 to 3 is
                    // refused, and the page ends with the old trigger kept.
                    if (coords[0] > coords[1] || coords[2] > coords[3]) {
                        say("The smallest can't be past the largest. The area is as it was.");
                        break;
                    }
                    scene["trigger"] = {{"on", "step"}, {"map", map_number()}, {"coords", coords}};
                    break;
                }
                break;
            }
            default: {
                const std::string word = *kind == 5 ? "exit" : "npc";
                // The map, the one on it, then what follows: Escape at the one or at what follows
                // goes back to the question before it, which opens on its answer.
                std::optional<std::size_t> m, after;
                std::size_t which = 0;
                std::vector<std::pair<std::string, std::string>> found;
                // `at` is the question being asked: 0 the map, 1 the exit or NPC, 2 what follows.
                // An answer moves it on, Escape moves it back one, and Escape at the map ends the
                // loop.
                for (int at = 0; at < 3;) {
                    if (at == 0) {
                        const auto picked = pick_map("Which map is it on?", nullptr, m);
                        if (!picked) break;
                        // A position in the old map's list means nothing on another map, so it
                        // goes back to the first; choosing the same map again keeps it.
                        if (picked != m) which = 0;
                        m = picked;
                        found = candidates(word, gravindor::world_list[*m]);
                        if (found.empty()) {
                            say("There are none on that map.");
                            return false;
                        }
                    } else if (at == 1) {
                        std::vector<std::string> labels;
                        for (const auto& c : found) labels.push_back(c.second);
                        const auto picked = menu(labels, "Which one?", which);
                        if (!picked) {
                            at = 0;
                            continue;
                        }
                        which = *picked;
                    } else {
                        const auto picked = menu({"Then carry on as usual", "Then skip the usual action"},
                                                 "After the cutscene plays?", after.value_or(0));
                        if (!picked) {
                            at = 1;
                            continue;
                        }
                        after = picked;
                    }
                    ++at;
                }
                // Only the last question sets `after`, so an empty one means the map question was
                // left and the kinds are asked again.
                if (!after) break;
                // Exits and NPCs are stored by id, so the trigger still finds them after a rename.
                scene["trigger"] = {{"on", word}, {"id", found[which].first}, {"after", *after == 0 ? "continue" : "skip"}};
                left = false;
            }
        }
        // Tells a question that was left from a finished choice. Only the finished one reads out
        // the trigger and closes the page.
        if (left) continue;
        say("Trigger: " + trigger_text(scene) + ".");
        return false;
    }
}

// ---- Steps list

bool steps_page(Json& steps, Json& scene, const std::string& title) {
    // Used for a scene's own steps and for the steps of an answer alike. The texts are built anew
    // on each pass, since any action may have changed, moved or removed a step.
    while (true) {
        if (!steps.is_array()) steps = Json::array();
        std::vector<std::string> texts;
        for (const Json& step : steps) texts.push_back(step_text(step));
        const std::size_t n = steps.size();
        const ListChoice<ListExtra> pick =
            list_page(title + ", " + counted(n, "step", "steps") + ".", texts, "Add a step at the end", ": ");
        if (pick.back()) return false;
        // The extra line adds at place `n`, after the last step. True from either call means a
        // walk began and this page must close as well.
        if (pick.extra ? add_step(steps, n, scene) : step_actions(steps, *pick.thing, scene)) return true;
    }
}

// Acts on one step and then returns to the list, as its index may no longer fit after a move, an
// insertion or a deletion. True only when adding or changing a step began a walk.
bool step_actions(Json& steps, std::size_t i, Json& scene) {
    const auto pick = menu({"Change it", "Add a step before it", "Add a step after it", "Move up", "Move down", "Delete it",
                            "Preview from here", "Back"},
                           step_text(steps[i]));
    if (!pick) return false;
    switch (*pick) {
        case 0: return edit_step(steps, i, scene);
        case 1: return add_step(steps, i, scene);
        case 2: return add_step(steps, i + 1, scene);
        case 3:
            // Steps are swapped with their neighbour whole, nested answers included; the first
            // can't move up, nor the last down.
            if (i > 0) std::swap(steps[i], steps[i - 1]);
            return false;
        case 4:
            if (i + 1 < steps.size()) std::swap(steps[i], steps[i + 1]);
            return false;
        case 5:
            if (yes("Delete this step?")) steps.erase(steps.begin() + std::ptrdiff_t(i));
            return false;
        case 6: {
            // A scene made up for the occasion, with copies of the steps from the chosen one to
            // the end. Started at step 2 of 5, counted from 0, it plays steps 2, 3 and 4. It is
            // not put in scenes_list.
            Json preview = {{"id", "preview"}, {"name", "Preview"}, {"steps", Json::array()}};
            for (std::size_t k = i; k < steps.size(); ++k) preview["steps"].push_back(steps[k]);
            // Played as the game plays it, the hero's name and all.
            const gravindor::SaidAsTyped played(false);
            handed().play_scene(preview);
            return false;
        }
        default: return false;
    }
}

namespace {

// Finds the editor by the step's type and hands back how the editing ended. `step` must stand
// inside `scene`, not be a copy, or a teleport could not find its own path.
StepEdit run_editor(Json& step, Json& scene) {
    const auto editor = STEP_EDITORS().find(text_field(step, "type"));
    if (editor != STEP_EDITORS().end()) return editor->second(step, scene);
    // Only a hand-written scenes file holds such a step; it is left as it stands.
    say("This kind of step can't be changed here.");
    return StepEdit::done;
}

// A step its editor left unplayable: a new one is dropped, a changed one put back as it was.
void keep_playable(Json& steps, std::size_t i, const Json& backup, bool creating) {
    // Checked after the editor is finished and not at each answer, because a step may well be
    // incomplete between two questions.
    const std::optional<std::string> problem = step_problem(steps[i]);
    if (!problem) return;
    if (creating) {
        steps.erase(steps.begin() + std::ptrdiff_t(i));
        // The problem is spoken first and then what became of the step, so nothing disappears
        // without a word.
        say(*problem + " The new step was not added.");
    } else {
        steps[i] = backup;
        say(*problem + " The step was left as it was.");
    }
}

}  // namespace

// Puts a new step at `at`, where the step already there moves down. Returns true only when the new
// step began a walk.
bool add_step(Json& steps, std::size_t at, Json& scene) {
    std::vector<std::string> labels;
    for (const StepType& t : STEP_TYPES) labels.emplace_back(t.label);
    // A place past the end becomes the end, as inserting beyond it is not allowed.
    at = std::min(at, steps.size());
    // The kind and then the step's own question, a dialog: Escape at a step's first question goes
    // back to the kinds, which open on the kind chosen, and the step is not added.
    std::optional<std::size_t> kind;
    StepEdit edited = StepEdit::done;
    const bool made = dialog({
        [&](bool) { return step_from(menu(labels, "What kind of step?", kind.value_or(0)), kind); },
        [&](bool) {
            // The step goes into the list before it is edited, because a teleport looks for its
            // own place in the scene to come back to after the walk. It is taken out again if the
            // first question is left.
            steps.insert(steps.begin() + std::ptrdiff_t(at), default_step(STEP_TYPES[*kind].key));
            edited = run_editor(steps[at], scene);
            if (edited != StepEdit::left) return Step::answered;
            steps.erase(steps.begin() + std::ptrdiff_t(at));
            return Step::left;
        },
    });
    if (!made) return false;
    // A walk keeps the step without a check, as its destination is not known until the hero
    // confirms it.
    if (edited == StepEdit::walk) return true;
    keep_playable(steps, at, Json(), true);
    return false;
}

bool edit_step(Json& steps, std::size_t i, Json& scene, bool creating) {
    // A full copy taken before the editor runs, since editors change the step directly and
    // keep_playable may need to put it back.
    const Json backup = steps[i];
    // After a walk has begun neither the check nor the backup applies; cancelling the walk leaves
    // the step's spot alone.
    if (run_editor(steps[i], scene) == StepEdit::walk) return true;
    keep_playable(steps, i, backup, creating);
    return false;
}

// ---- Cutscenes

bool cutscenes_menu() {
    while (true) {
        std::vector<std::string> scenes;
        for (const Record& r : tables::scenes_list)
            scenes.push_back(
                text_field(*r, "name") + ", " + trigger_text(*r) + ", " +
                counted(field(*r, "steps").is_array() ? field(*r, "steps").size() : 0, "step", "steps"));
        const ListChoice<ListExtra> pick = list_page("Cutscenes.", scenes, "A new cutscene");
        if (pick.back()) return false;
        // Holds the record by itself, so that the reference given to scene_page stays good even
        // when that page deletes the scene from the list.
        Record chosen;
        if (pick.extra) {
            const Typed name = ask_name_until("What is the cutscene called?",
                                              [](const std::string& n) { return scene_name_taken(n, nullptr); });
            if (!name) {
                say("Cancelled.");
                continue;
            }
            // A new cutscene starts without a trigger or steps and is set to play once per game.
            chosen = make_record({{"id", new_scene_id()},
                                  {"name", *name},
                                  {"trigger", nullptr},
                                  {"once", true},
                                  {"steps", Json::array()}});
            // Put in the list before its page opens, because walks look the scene up there by
            // address. It therefore stays in the list even when the page is left at once.
            tables::scenes_list.push_back(chosen);
        } else {
            chosen = tables::scenes_list[*pick.thing];
        }
        if (scene_page(*chosen)) return true;
    }
}

// The page of one cutscene. `scene` must be the record in scenes_list itself, as renaming,
// deleting and the walks recognise it by address. Returns true when a walk began; false after
// Back, Escape or a deletion.
bool scene_page(Json& scene) {
    enum class Line { steps, trigger, plays, preview, rename, duplicate, remove, back };
    std::optional<Line> last;
    while (true) {
        if (!field(scene, "steps").is_array()) scene["steps"] = Json::array();
        // Read on each pass, because how often a scene plays is only asked of one that has a
        // trigger, and the trigger can change on this very page.
        const bool triggered = has_trigger(scene);
        KeyedLines<Line> lines;
        lines.add(Line::steps, "Steps: " + std::to_string(scene["steps"].size()));
        lines.add(Line::trigger, "Trigger: " + trigger_text(scene));
        if (triggered)
            lines.add(Line::plays, std::string("Plays: ") +
                                       (field(scene, "once") == false ? "every time" : "once per game"));
        lines.add(Line::preview, "Preview it now");
        lines.add(Line::rename, "Rename it");
        lines.add(Line::duplicate, "Duplicate it");
        lines.add(Line::remove, "Delete it");
        lines.add(Line::back, "Back");
        // The lines are known by their key, so the Plays line can come and go without shifting
        // what the others do.
        const std::optional<Line> chosen = lines.choose(text_field(scene, "name") + ".", last);
        if (!chosen || *chosen == Line::back) return false;
        if (*chosen == Line::steps) {
            if (steps_page(scene["steps"], scene, text_field(scene, "name"))) return true;
        } else if (*chosen == Line::trigger) {
            if (trigger_page(scene)) return true;
        } else if (*chosen == Line::plays) {
            const auto how = menu({"Once per game", "Every time"}, "How often should it play?");
            // The first line means once, so 0 stores true. A scene without the field is read out
            // as once per game.
            if (how) scene["once"] = *how == 0;
        } else if (*chosen == Line::preview) {
            if (scene["steps"].empty())
                say("It has no steps yet.");
            else
                handed().play_scene(scene);
        } else if (*chosen == Line::rename) {
            if (const Typed name = ask_name_until(
                    "What is the cutscene called?",
                    [&scene](const std::string& n) { return scene_name_taken(n, &scene); }, text_field(scene, "name")))
                scene["name"] = *name;
        } else if (*chosen == Line::duplicate) {
            duplicate_scene(scene);
        } else if (*chosen == Line::remove) {
            // Copied before the record leaves the list, as both the clean-up and the search
            // through the maps need it afterwards.
            const std::string id = text_field(scene, "id");
            if (id.starts_with("opening_")) {
                say("The game starts this one itself when a new game begins, so it can be edited but not deleted.");
            } else if (yes("Delete " + text_field(scene, "name") + "? Steps in other cutscenes that play it are removed too.")) {
                // Removed by address, so another record with the same content would stay. The
                // caller still holds the record, which keeps `scene` usable until this page
                // returns.
                std::erase_if(tables::scenes_list, [&](const Record& r) { return r.get() == &scene; });
                purge_scene_references(id);
                say("Deleted.");
                // A map's or a fixture's trigger is known to saved games by its actions, so those
                // are named for the developer to change rather than changed here.
                std::vector<std::string> maps;
                bool invisible = false, furniture = false;
                for (gravindor::grid_map* m : gravindor::world_list) {
                    // Each map is searched in its exported form, which covers the whole record;
                    // the two parts are then searched again to learn which page to name.
                    const Json record = world_for_export(*m);
                    if (!plays_scene(record, id)) continue;
                    maps.push_back(m->name());
                    invisible = invisible || plays_scene(record.value("triggers", Json()), id);
                    furniture = furniture || plays_scene(record.value("fixtures", Json()), id);
                }
                std::vector<std::string> pages;
                if (invisible) pages.emplace_back("the triggers page");
                if (furniture) pages.emplace_back("the furniture page");
                if (!maps.empty())
                    say("Triggers on " + string_utilities::english_list(maps) +
                        " still play it and will now do nothing there." +
                        (pages.empty() ? std::string()
                                       : " Change them in " + string_utilities::english_list(pages) + "."));
                // The scene is no longer in the list, so the page must not go round again.
                return false;
            }
        }
    }
}

// Copies the whole record, steps and nested answers included, so later changes to one don't reach
// the other. Id, name and trigger are then replaced.
void duplicate_scene(const Json& scene) {
    Json copy = scene;
    copy["id"] = new_scene_id();
    // A second copy of one scene takes a name of its own too.
    std::string name = text_field(scene, "name") + " copy";
    // Counts up until a name is free: "Feast" gives "Feast copy", then "Feast copy 2", then "Feast
    // copy 3".
    for (int n = 2; scene_name_taken(name, nullptr); ++n) name = text_field(scene, "name") + " copy " + std::to_string(n);
    copy["name"] = name;
    copy["trigger"] = nullptr;
    tables::scenes_list.push_back(make_record(std::move(copy)));
    say("Copied. The copy has no trigger, so it can't play twice at once.");
}

namespace {

// Removes the steps that play the scene from a list and from the lists nested in it. With the
// steps say, scene X and a question whose answer plays X, what remains is say and the question,
// its answer now empty.
void clean(Json& steps, const std::string& scene_id) {
    if (!steps.is_array()) return;
    Json kept = Json::array();
    for (Json& s : steps)
        if (!(field(s, "type") == "scene" && field(s, "scene") == scene_id)) kept.push_back(std::move(s));
    // The kept steps were moved out of the old list, which is hollow by now and is replaced before
    // anything reads it again. Going into nested lists afterwards avoids work on steps that were
    // dropped.
    steps = std::move(kept);
    for (Json& s : steps) {
        if (field(s, "type") == "choice" && field(s, "options").is_array())
            for (Json& answer : s["options"])
                if (answer.is_object() && answer.contains("then")) clean(answer["then"], scene_id);
        // A conditional step's branches would otherwise keep playing a cutscene that is gone.
        if (field(s, "type") == "if")
            for (const char* branch : {"then", "else"})
                if (s.contains(branch)) clean(s[branch], scene_id);
    }
}

// Searches any value to any depth, so it serves a whole map as well as one part of it. It looks
// for a scene step by its type and id and stops at the first.
bool plays_scene(const Json& v, const std::string& scene_id) {
    if (v.is_object()) {
        if (field(v, "type") == "scene" && field(v, "scene") == scene_id) return true;
        for (const auto& [k, child] : v.items())
            if (plays_scene(child, scene_id)) return true;
    } else if (v.is_array()) {
        for (const Json& child : v)
            if (plays_scene(child, scene_id)) return true;
    }
    return false;
}

}  // namespace

// Run after a cutscene is deleted. Steps that play it are taken out of the other cutscenes, and
// obstacles lose it as their intro or victory scene. Maps are not changed here; scene_page names
// those.
void purge_scene_references(const std::string& scene_id) {
    for (const Record& r : tables::scenes_list)
        if (r && r->is_object() && r->contains("steps")) clean((*r)["steps"], scene_id);
    for (gravindor::obstacle* o : gravindor::obstacles_list) {
        // Not each obstacle has a record, and one without has no scenes to clear.
        if (!o->dict || !o->dict->is_object()) continue;
        for (const char* key : {"intro_scene", "victory_scene"})
            if (field(*o->dict, key) == scene_id) o->dict->erase(key);
    }
}
}  // namespace builder
