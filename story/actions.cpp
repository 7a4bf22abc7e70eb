/*
 * Carries out one JSON action record of a map trigger and gives trigger scripts the same
 * operations. run_trigger_action reads the record's type and run picks the branch, whose helper
 * works directly on the shared hero, items and flags. A numeric field that is present but not
 * whole raises BadNumber, which run_trigger_action catches and logs. The bool that comes back
 * starts in teleport_hero or in a script and passes up unchanged, telling the caller that the hero
 * has moved. Scripts sit in a map by name and get a new TriggerApi for each run.
 */
#include "story/actions.h"

#include "audio/mixer.h"
#include "audio/sounds.h"
#include "base/state_record.h"
#include "combat/combat.h"
#include "combat/combatant.h"
#include "combat/rewards.h"
#include "core/game_state.h"
#include "sensing/sensing.h"
#include "party/party.h"
#include "world/maps.h"
#include "menus/menus.h"
#include "base/pyrules.h"
#include "story/story_detail.h"
#include "story/flags.h"
#include "story/scene_triggers.h"
#include "story/scenes.h"
#include "world/world_lists.h"
#include "world/world_objects.h"
#include "tables/tables.h"

namespace gravindor {

using story_detail::get;
using story_detail::text_of;

namespace {

// A number the action needs that the record does not give as one. The action then does nothing.
struct BadNumber {
    std::string field;
    Json value;
};

// The fallback covers only an absent field. A value that is there but not whole throws instead, so
// the mistake reaches the log rather than passing as the default.
std::int64_t whole_field(const Json& a, const char* field, std::int64_t fallback) {
    if (!story_detail::has(a, field)) return fallback;
    const Json& v = get(a, field);
    std::optional<std::int64_t> n = story_detail::whole(v);
    if (!n) throw BadNumber{field, v};
    return *n;
}

void unlock(const Json& a) {
    item* x = find_item_by_id(get(a, "target"));
    if (!x) return;
    // Only a lockable_item has a lock to take off; any other thing found by the id still gets its
    // flag and sound below.
    if (auto* lock = dynamic_cast<lockable_item*>(x)) {
        lock->small_key = false;
        lock->lock_msg.clear();
    }
    // The flag is made from the thing's id, so unlocking thing 12 sets "unlocked:12".
    set_flag("unlocked:" + story_detail::id_text(*x));
    const Json& sound = get(a, "sound");
    // An absent sound reads as null and plays, while a falsy value such as false silences it. The
    // value only switches the sound on or off, since the same unlock_sound plays either way.
    if (sound.is_null() || py::truthy(sound)) sounds::sound_play(sounds::unlock_sound, 1, 1);
}

// Leaves the hero's fight settings as a trigger fight found them, however the fight ends.
struct FightSettings {
    // A destructor does this so that the settings are also cleared when an exception leaves
    // battle.
    ~FightSettings() {
        player.boss_music = nullptr;
        player.no_flee = false;
    }
};

// Ids without a record in monsters_by_id are passed over, and an id listed twice puts that monster
// in the fight twice. When no enemy is left, the function returns before it touches the hero's
// settings or the music.
void fight(const Json& a) {
    std::vector<Json> enemies;
    const Json& ids = get(a, "monsters");
    if (ids.is_array()) {
        for (const Json& id : ids) {
            auto it = tables::monsters_by_id.find(text_of(id));
            if (it != tables::monsters_by_id.end() && it->second) enemies.push_back(*it->second);
        }
    }
    if (enemies.empty()) return;

    const Json& boss = get(a, "boss_music");
    {
        // The inner block ends the guard's life straight after battle, so boss_music and no_flee
        // are already reset when the map's music is asked for.
        FightSettings restore;
        player.boss_music = py::truthy(boss) ? boss : Json(nullptr);
        player.no_flee = py::truthy(get(a, "no_flee"));
        battle(enemies);
    }
    // Forgetting the track makes the map's music start again even when it is the one that played
    // before the fight.
    player.last_bg_music.reset();
    // Stays empty when the hero has no location or the map's bg_music is no text; background_music
    // is called all the same.
    std::optional<std::string> track;
    if (player.location)
        if (const Json* music = player.location->find("bg_music"); music && music->is_string())
            track = music->get<std::string>();
    hooks::background_music(track, -1);
}

void gold(const Json& a) {
    // An amount of zero or less still goes to do_reward, but stops before the party's share and
    // the message.
    const std::int64_t amount = whole_field(a, "amount", 0);
    do_reward(fighter(player), "gold", Json(amount));
    if (amount <= 0) return;
    distribute_gold_to_party(amount);
    talk("You found " + std::to_string(amount) + " gold!");
}

void give_item(const Json& a) {
    const std::string name = text_of(get(a, "item"));
    // Usable items come first here, unlike the reward catalogue order.
    for (const tables::Table* table : {&tables::bag_items_list, &tables::weapon_list, &tables::armor_list,
                                      &tables::shield_list, &tables::trinkets_list, &tables::treasures_dicts}) {
        for (const Record& r : *table) {
            // The first record of that name ends the search, so the order of the tables decides
            // between equal names. The amount is read only after a match, and a name found in no
            // table gives nothing.
            if (!r || get(*r, "name") != Json(name)) continue;
            reward_item(*r, static_cast<int>(whole_field(a, "amount", 1)));
            return;
        }
    }
}

bool run_script(const Json& a) {
    const std::string name = text_of(get(a, "name"));
    auto& scripts = triggers::SCRIPTS();
    auto it = scripts.find(name);
    // A name may be registered with an empty function, and calling an empty std::function would
    // throw.
    if (it == scripts.end() || !it->second) return false;
    return it->second(trigger_api());
}

bool run(const Json& a, const std::string& type) {
    if (type == "message") {
        talk(text_of(get(a, "text")));
    } else if (type == "sound") {
        story_detail::play_sound_name(get(a, "sound"), 1, 1, "trigger sound");
    } else if (type == "flag") {
        // Clearing comes before setting, so a record that names one flag in both fields leaves it
        // set.
        if (const std::string name = text_of(get(a, "clear")); !name.empty()) clear_flag(name);
        if (const std::string name = text_of(get(a, "set")); !name.empty()) set_flag(name);
    } else if (type == "unlock") {
        unlock(a);
    } else if (type == "remove") {
        item* x = find_item_by_id(get(a, "target"));
        // The destroyed check keeps do_destroy from running again on a thing that is already gone.
        if (x && !x->destroyed) x->do_destroy();
    } else if (type == "teleport") {
        // A missing coordinate counts as 0, so a record with only a world leads to tile (0, 0).
        return teleport_hero(get(a, "world"), story_detail::has(a, "x") ? get(a, "x") : Json(0),
                             story_detail::has(a, "y") ? get(a, "y") : Json(0));
    } else if (type == "monster") {
        fight(a);
    } else if (type == "scene") {
        const std::string id = text_of(get(a, "scene"));
        if (!id.empty())
            if (Record scene = scene_by_id(id)) play_scene(*scene);
    } else if (type == "trap") {
        // Read before the sound plays, so that a bad number leaves the action with no effect at
        // all. An absent damage counts as 5.
        const std::int64_t damage = whole_field(a, "damage", 5);
        sounds::sound_play(sounds::blocked_sound, 1, 1);
        player.take_damage(static_cast<int>(damage), std::string("trap"), fighter());
    } else if (type == "gold") {
        gold(a);
    } else if (type == "item") {
        give_item(a);
    } else if (type == "script") {
        return run_script(a);
    }
    return false;
}

}  // namespace

bool run_trigger_action(const Json& a) {
    const Json& type = get(a, "type");
    if (!type.is_string()) return false;
    // Only BadNumber is caught here; any other exception from an action or script goes on to the
    // caller.
    try {
        return run(a, type.get<std::string>());
    } catch (const BadNumber& bad) {
        story_detail::log("trigger action " + story_detail::brief(a) + ": \"" + bad.field + "\" " +
                          story_detail::brief(bad.value) + " is no whole number; the action does nothing");
        return false;
    }
}

item* find_item_by_id(const Json& target) {
    const std::string wanted = text_of(target);
    for (item* x : item_list)
        if (story_detail::id_text(*x) == wanted) return x;
    return nullptr;
}

// Every check comes before the first write to the player, so a refused teleport leaves the hero
// where he was.
bool teleport_hero(const Json& world, const Json& x, const Json& y) {
    grid_map* map = nullptr;
    int number = 0;
    if (world.is_number_integer()) {
        const std::int64_t n = world.get<std::int64_t>();
        // With 5 maps the numbers 0 to 4 pass, and -1 and 5 are refused.
        if (n < 0 || static_cast<std::size_t>(n) >= world_list.size()) {
            story_detail::log("teleport to map " + world.dump() + ": there are only " +
                              std::to_string(world_list.size()) + " maps; the hero stays");
            return false;
        }
        number = static_cast<int>(n);
        map = &world_list[static_cast<std::size_t>(n)];
    } else if (world.is_string()) {
        const std::string wanted = world.get<std::string>();
        // number counts the maps passed over, so at the break it is the index of the match: 2 for
        // the third map. player.map and the entry scenes need that index even when the map was
        // given by name.
        for (grid_map* m : world_list) {
            if (m->name() == wanted) {
                map = m;
                break;
            }
            ++number;
        }
        if (!map) return false;
    } else {
        return false;  // no map is named by anything but a text
    }
    std::optional<std::int64_t> tx = story_detail::whole(x), ty = story_detail::whole(y);
    if (!tx || !ty) {
        story_detail::log("teleport to " + story_detail::brief(x) + ", " + story_detail::brief(y) +
                          ": no whole-number tile; the hero stays");
        return false;
    }

    // location and map describe the same place and must change together. They and the tile are set
    // first, so the calls below run with the hero already at the new spot.
    player.location = map;
    player.map = number;
    player.coords[0] = static_cast<int>(*tx);
    player.coords[1] = static_cast<int>(*ty);
    if (auto* outside = dynamic_cast<overworld*>(map)) outside->zone_arrived();
    mixer::stop();
    prewarm_screen();
    return_to_main();
    story_detail::say_where_set_down();
    fire_scenes("map", Json{{"map", number}});
    return true;
}

// player and bag are references, so a script changes the running game itself. The battle entry
// goes straight to battle, without the boss music, no_flee setting and music restart that fight()
// adds.
TriggerApi trigger_api() {
    return TriggerApi{
        .player = player,
        .bag = bag,
        .talk = [](const std::optional<std::string>& x, const TalkOptions& options) { talk(x, options); },
        .has_flag = has_flag,
        .set_flag = set_flag,
        .clear_flag = clear_flag,
        .teleport = teleport_hero,
        .sound_play = [](const std::string& sound, double lvol,
                         double rvol) { story_detail::play_sound_name(sound, lvol, rvol, "trigger script"); },
        .battle = [](std::vector<Json> enemies) { battle(enemies); },
        .play_scene = play_scene_by_id,
        .item_by_id = find_item_by_id,
    };
}

}  // namespace gravindor

namespace triggers {

// Made on first use: the story's files add their scripts as their own statics are made.
std::map<std::string, Script, std::less<>>& SCRIPTS() {
    static std::map<std::string, Script, std::less<>> scripts;
    [[maybe_unused]] static const state_record::Register scripts_state = GRAVINDOR_STATE_KEPT(
        "triggers::SCRIPTS()::", "each of the story's files adds its scripts once, as the program starts",
        scripts);
    return scripts;
}
namespace {
// Makes the map and its state record while this file's statics are made, even if no source
// registers a script.
const bool scripts_made = (SCRIPTS(), true);
}  // namespace

Script script(const std::string& name, Script fn) {
    SCRIPTS()[name] = fn;
    return fn;
}

}  // namespace triggers
