/*
 * Plays a scene record by walking its list of steps and handing each to the branch its "type"
 * names. play_scene opens the cutscene frame and a fresh voice memory, run_scene_steps loops over
 * the list and run_scene_step dispatches; an "if", a choice or a nested scene leads back into
 * run_scene_steps with the same memory. The stack `playing` follows the nesting through Playing
 * guards, so that fault can name the innermost scene. Bad data that fault reports costs the step,
 * or one monster of a fight, and the scene goes on. scene_condition reads flags, bag, time of day
 * and concert state to pick a branch.
 */
#include "story/scenes.h"

#include <algorithm>
#include <array>
#include <vector>

#include "audio/mixer.h"
#include "combat/combat.h"
#include "combat/rewards.h"
#include "core/game_state.h"
#include "party/party.h"
#include "world/maps.h"
#include "menus/menus.h"
#include "npcs/npc.h"
#include "base/pyrules.h"
#include "base/state_record.h"
#include "core/speaking.h"
#include "story/story_detail.h"
#include "story/flags.h"
#include "story/story_hooks.h"
#include "story/lines.h"
#include "story/presence.h"
#include "story/quests.h"
#include "story/rewards.h"
#include "world/world_lists.h"
#include "world/world_objects.h"
#include "tables/tables.h"
#include "window/window.h"

namespace gravindor {

using story_detail::get;
using story_detail::text_of;

namespace {

// The ids of the scenes playing, outermost first, so a data fault can say where it is.
std::vector<std::string> playing;
const state_record::Register playing_state = GRAVINDOR_STATE_KEPT(
    "gravindor::(anonymous namespace)::",
    "the scenes on the stack push and pop it; their guards empty it, and a clear under them breaks the pop",
    playing);

// Keeps one entry on `playing` for as long as a scene runs. The destructor pops it on an early
// return or an exception too; copying is deleted because a copy would pop a second time for one
// push.
struct Playing {
    explicit Playing(const Json& scene) { playing.push_back(text_of(get(scene, "id"))); }
    ~Playing() { playing.pop_back(); }
    Playing(const Playing&) = delete;
    Playing& operator=(const Playing&) = delete;
};

// Logs in the form: scene 'intro', step {"type":"delay"}: "ms" is no number; the step is skipped.
// It only writes the line, so the caller itself has to return or continue to make the outcome
// true. With no scene on the stack, as when a step is run directly, it says "a scene".
void fault(const Json& step, const std::string& problem, const std::string& outcome = "the step is skipped") {
    const std::string where =
        playing.empty() ? std::string("a scene") : "scene " + py::repr_text(playing.back());
    story_detail::log(where + ", step " + story_detail::brief(step) + ": " + problem + "; " + outcome);
}

// Takes only a JSON number: an absent key, null or a text such as "0.5" gives the fallback without
// a log line.
double number_or(const Json& step, const char* key, double fallback) {
    const Json& v = get(step, key);
    return v.is_number() ? v.get<double>() : fallback;
}

// Follows story_detail::whole, so 2.9 gives 2 and "500" gives 500. On failure the fault is already
// logged, and the caller just leaves the step out.
std::optional<std::int64_t> whole_of(const Json& step, const char* key) {
    std::optional<std::int64_t> n = story_detail::whole(get(step, key));
    if (!n) fault(step, std::string("\"") + key + "\" is no whole number");
    return n;
}

// `chosen` goes to resolve_voice by reference, so it has to be the one object of this play for a
// voice to stay the same from line to line. An absent or null "voice" skips the resolving and
// passes null on.
void say(const Json& step, Json& chosen) {
    const Json voice = story_detail::has(step, "voice") && !get(step, "voice").is_null()
                           ? resolve_voice(get(step, "voice"), chosen)
                           : Json(nullptr);
    // A null, absent or empty name stays nullopt, so the line carries no name rather than an empty
    // one.
    std::optional<std::string> name;
    if (const Json& n = get(step, "name"); py::truthy(n)) name = text_of(n);
    do_character(voice, text_of(get(step, "text")), number_or(step, "left", 1), number_or(step, "right", 1),
                 false, name, nullptr);
}

// With auto_scroll at 0 the step holds after the text; with another value the next step follows as
// soon as talk returns.
void narrate(const std::string& text) {
    talk(text);
    if (setup.auto_scroll == 0) hooks::holdup(0);
}

void give(const Json& step) {
    const Json& amount = get(step, "amount");
    if (get(step, "what") == "gold") {
        if (!amount.is_number()) {
            fault(step, "the gold \"amount\" is no number");
            return;
        }
        do_reward(fighter(player), "gold", amount);
        distribute_gold_to_party(amount);
        talk("You found " + text_of(amount) + " gold!");  // the amount as the record wrote it
        return;
    }
    // An item the catalog lacks ends the step here, before anything is rewarded. Without an
    // "amount" one is given.
    Record entry = find_catalog_item(text_of(get(step, "item")));
    if (!entry) return;
    reward_item(*entry, story_detail::has(step, "amount") ? amount : Json(1));
}

void teleport(const Json& step) {
    const Json& map = get(step, "map");
    // The number has to be a JSON integer, so 3.0 and "3" are refused. With five maps, 0 to 4
    // pass.
    if (!map.is_number_integer() || map.get<std::int64_t>() < 0 ||
        static_cast<std::size_t>(map.get<std::int64_t>()) >= world_list.size()) {
        fault(step, "map " + story_detail::brief(map) + " is not in the list of maps");
        return;
    }
    const Json& coords = get(step, "coords");
    // The coordinates are read more loosely than the map number: ["4", 5.9] becomes tile 4, 5. A
    // list of another length leaves both empty and ends in the fault below.
    std::optional<std::int64_t> x, y;
    if (coords.is_array() && coords.size() == 2) {
        x = story_detail::whole(coords[0]);
        y = story_detail::whole(coords[1]);
    }
    if (!x || !y) {
        fault(step, "\"coords\" is no tile [x, y]");
        return;
    }
    // The player is changed only from here on, after the checks, so a refused step leaves the hero
    // where they were. Map, location and coords are set before the calls below, because
    // say_where_set_down reads the new location and zone_arrived belongs to the new place.
    const auto number = static_cast<std::size_t>(map.get<std::int64_t>());
    player.map = static_cast<int>(number);
    player.location = &world_list[number];
    player.coords = {static_cast<int>(*x), static_cast<int>(*y)};
    if (auto* outside = dynamic_cast<overworld*>(player.location)) outside->zone_arrived();
    player.face_into_the_place();
    return_to_main();
    story_detail::say_where_set_down();
}

// An unknown id costs only that monster: with one known and one unknown id the battle starts with
// one enemy. If none is left, no battle starts. A "monsters" value that is no list counts as an
// empty one.
void fight(const Json& step) {
    std::vector<Json> enemies;
    const Json& ids = get(step, "monsters");
    for (const std::string& id : story_detail::names_of(ids.is_array() ? ids : Json::array())) {
        auto it = tables::monsters_by_id.find(id);
        if (it == tables::monsters_by_id.end() || !it->second) {
            fault(step, "no monster has the id " + py::repr_text(id), "it is left out of the fight");
            continue;
        }
        // Copies the table's record, so the same id listed twice gives two separate enemies and
        // the table keeps its own.
        enemies.push_back(*it->second);
    }
    if (!enemies.empty()) battle(enemies);
}

// The first NPC on npc_list with the id speaks the text. If none is there the text is still shown
// through talk, so the player does not miss the line.
void npc_say(const Json& step) {
    const std::string id = text_of(get(step, "npc"));
    const std::string text = text_of(get(step, "text"));
    for (npc* n : npc_list) {
        if (n->id != id) continue;
        n->chat(text);
        return;
    }
    talk(text);
}

// Runs inside the frame and voice memory of the scene that called it. The started scene has depth
// 0, so with a limit of 8 a scene that names itself plays nine times, at depths 0 to 8, and the
// tenth call returns silently. An unknown id is silent as well.
void nested_scene(const Json& step, Json& chosen, int depth) {
    Record scene = scene_by_id(text_of(get(step, "scene")));
    if (!scene || depth >= MAX_SCENE_DEPTH) return;
    Playing mark(*scene);
    run_scene_steps(get(*scene, "steps"), chosen, depth + 1);
}

// With no names the answer is true, which is what lets a condition leave out "flag" or "not_flag".
bool all_flags(const Json& names, bool wanted) {
    for (const std::string& name : story_detail::names_of(names))
        if (has_flag(name) != wanted) return false;
    return true;
}

// The bag's lists in the order a search for an item goes through them.
std::array<std::vector<std::string>*, 6> bag_lists() {
    // These are pointers to the bag's own lists, so that take_item erases from the bag and not
    // from a copy. The order decides which list gives up an item that several hold.
    return {&bag.treasures, &bag.items, &bag.weapons, &bag.armor, &bag.shields, &bag.trinkets};
}

}  // namespace

// Compares JSON values, so a scene whose "id" is the number 5 is not found under the text "5".
// Null entries in the list are passed over.
Record scene_by_id(const std::string& scene_id) {
    for (const Record& scene : tables::scenes_list)
        if (scene && get(*scene, "id") == Json(scene_id)) return scene;
    return nullptr;
}

// The guards close in reverse order: the scene leaves `playing` first, then the frame ends.
// `scene` is held by reference, so the caller has to keep the record alive until the play is over;
// play_scene_by_id does so through its Record.
void play_scene(const Json& scene) {
    CutsceneFrame frame;
    Playing mark(scene);
    Json chosen = Json::object();
    run_scene_steps(get(scene, "steps"), chosen, 0);
}

void play_scene_by_id(const std::string& scene_id) {
    Record scene = scene_by_id(scene_id);
    if (!scene) {
        story_detail::log("no scene has the id " + py::repr_text(scene_id) + "; nothing plays");
        return;
    }
    play_scene(*scene);
}

// Anything but a list counts as no steps. That is why an "if" without an "else", or an option
// without a "then", needs no check of its own.
void run_scene_steps(const Json& steps, Json& chosen, int depth) {
    if (!steps.is_array()) return;
    for (const Json& step : steps) run_scene_step(step, chosen, depth);
}

// Tries the type names one after another. A missing or non-text "type" is logged, while a text
// that matches no branch does nothing. `depth` passes unchanged through "if" and "choice"; only a
// nested scene raises it.
void run_scene_step(const Json& step, Json& chosen, int depth) {
    const Json& kind = get(step, "type");
    if (!kind.is_string()) {
        fault(step, "no \"type\"");
        return;
    }
    const std::string type = kind.get<std::string>();
    if (type == "say") {
        say(step, chosen);
    } else if (type == "narrate") {
        narrate(text_of(get(step, "text")));
    } else if (type == "sound") {
        story_detail::play_sound_name(get(step, "sound"), number_or(step, "left", 1),
                                      number_or(step, "right", 1), "scene sound");
    } else if (type == "music") {
        // "stop" ends the music at once. An absent or null sound reaches background_music as no
        // name, which is distinct from an empty text.
        const Json& sound = get(step, "sound");
        if (sound == "stop")
            mixer::music::stop();
        else
            hooks::background_music(sound.is_null() ? std::nullopt : std::optional(text_of(sound)), -1);
    } else if (type == "delay") {
        // Here the time has to be a JSON number and may have a fraction; "fadeout" goes through
        // whole_of and so also takes a text such as "500".
        if (const Json& ms = get(step, "ms"); ms.is_number())
            window::do_wait(ms.get<double>());
        else
            fault(step, "\"ms\" is no number");
    } else if (type == "fadeout") {
        if (auto ms = whole_of(step, "ms")) mixer::music::fadeout(static_cast<int>(*ms));
    } else if (type == "press_key") {
        hooks::holdup(1);
    } else if (type == "choice") {
        run_scene_choice(step, chosen, depth);
    } else if (type == "give") {
        give(step);
    } else if (type == "quest") {
        set_quest_stage(text_of(get(step, "quest")), get(step, "stage"));
    } else if (type == "teleport") {
        teleport(step);
    } else if (type == "battle") {
        fight(step);
    } else if (type == "rank") {
        const Json& rank = get(step, "rank");
        // A missing, null or empty rank takes the hero's rank away.
        player.rank = py::truthy(rank) ? std::optional(text_of(rank)) : std::nullopt;
    } else if (type == "if") {
        const Json& when = get(step, "when");
        // A missing or empty "when" becomes an empty record, which holds, so "then" runs. A
        // non-empty value that is no record, such as a text, does not hold and leads to "else".
        const bool holds = scene_condition(py::truthy(when) ? when : Json::object());
        run_scene_steps(get(step, holds ? "then" : "else"), chosen, depth);
    } else if (type == "flag") {
        // Set comes before clear, so a step naming the same flag in both leaves it cleared.
        if (const Json& name = get(step, "set"); py::truthy(name)) set_flag(text_of(name));
        if (const Json& name = get(step, "clear"); py::truthy(name)) clear_flag(text_of(name));
    } else if (type == "take") {
        // The result is not looked at: the scene goes on whether or not the bag held the item. A
        // scene that depends on it asks first with an "if" on "has".
        take_item(text_of(get(step, "item")));
    } else if (type == "xp") {
        // The amount travels as a reward record with "xp" alone, so scene experience takes the
        // same path as quest rewards.
        if (auto amount = whole_of(step, "amount")) give_quest_reward(Json{{"xp", *amount}});
    } else if (type == "remove_npc") {
        remove_npc_for_good(text_of(get(step, "npc")));
    } else if (type == "npc_say") {
        npc_say(step);
    } else if (type == "concert") {
        story_hooks::concert_perform(text_of(get(step, "concert")));
    } else if (type == "scene") {
        nested_scene(step, chosen, depth);
    }
}

void run_scene_choice(const Json& step, Json& chosen, int depth) {
    const Json& options = get(step, "options");
    std::vector<std::string> texts;
    // An option without a "text" still adds an empty entry. Skipping it would shift the numbers,
    // since pick n has to mean options[n - 1].
    if (options.is_array())
        for (const Json& option : options) texts.push_back(text_of(get(option, "text")));
    if (texts.empty()) {
        fault(step, "a choice without options");
        return;
    }
    const Json& prompt = get(step, "prompt");
    const std::optional<std::string> msg = prompt.is_null() ? std::nullopt : std::optional(text_of(prompt));
    while (true) {
        std::optional<int> pick;
        {
            // GameAsks covers the menu alone; its block ends before the chosen option's steps run.
            GameAsks asks;
            pick = scroll_menu(texts, false, msg);
        }
        // The menu's screen, its question at the top, would stay under the lines that follow.
        if (player.in_cutscene) clear_scene_screen();
        // The pick counts from 1. No pick, or one outside the list, ends the choice without
        // running any steps.
        if (!pick || *pick < 1 || static_cast<std::size_t>(*pick) > texts.size()) return;
        const Json& option = options[static_cast<std::size_t>(*pick - 1)];
        talk("%p: \"" + texts[static_cast<std::size_t>(*pick - 1)] + "\"");
        // An option's steps stay at the depth of the choice. The texts are not built again, so
        // "ask_again" shows the same list even if these steps changed flags.
        run_scene_steps(get(option, "then"), chosen, depth);
        if (!py::truthy(get(option, "ask_again"))) return;
    }
}

// Each key can only make the answer false, so an empty record holds. For the first three keys a
// written false differs from an absent key: "night": false asks for daytime, while no "night" asks
// nothing.
bool scene_condition(const Json& when) {
    if (!when.is_object()) {
        story_detail::log("scene condition " + story_detail::brief(when) + " is no record; it does not hold");
        return false;
    }
    if (story_detail::has(when, "concert_playing") &&
        py::truthy(get(when, "concert_playing")) != story_hooks::concert_active())
        return false;
    if (story_detail::has(when, "night") && py::truthy(get(when, "night")) != is_night()) return false;
    if (story_detail::has(when, "day") && py::truthy(get(when, "day")) == is_night()) return false;
    if (!all_flags(get(when, "flag"), true)) return false;
    if (!all_flags(get(when, "not_flag"), false)) return false;
    if (const Json& item = get(when, "has"); py::truthy(item) && !holds_item(text_of(item))) return false;
    // One holding entry is enough, and it counts in addition to the other keys. An empty list
    // counts as absent, and a non-empty value that is no list never holds. Entries are full
    // conditions and may carry an "any" of their own.
    if (const Json& any = get(when, "any"); py::truthy(any)) {
        bool one = false;
        if (any.is_array())
            for (const Json& c : any)
                if (scene_condition(c)) {
                    one = true;
                    break;
                }
        if (!one) return false;
    }
    return true;
}

// Compares the exact name, upper and lower case included.
bool holds_item(const std::string& name) {
    for (std::vector<std::string>* list : bag_lists())
        if (std::find(list->begin(), list->end(), name) != list->end()) return true;
    return false;
}

// `name` is read again after the erase, so it must not refer to the string inside the bag. Of two
// copies, one stays.
bool take_item(const std::string& name) {
    for (std::vector<std::string>* list : bag_lists()) {
        auto it = std::find(list->begin(), list->end(), name);
        if (it == list->end()) continue;
        list->erase(it);
        talk("You handed over " + name + ".");
        return true;
    }
    return false;
}

}  // namespace gravindor
