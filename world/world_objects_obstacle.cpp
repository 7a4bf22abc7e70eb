// Obstacles: what stands in the way or speaks at Enter, and the guardian's fight.

#include "combat/combat.h"
#include "combat/rewards.h"
#include "core/game_state.h"
#include "world/maps.h"
#include "base/pyrules.h"
#include "base/rng.h"
#include "story/scenes.h"
#include "world/world_objects_detail.h"
#include "tables/tables.h"

namespace gravindor {

using namespace world_detail;

namespace {

constexpr std::string_view kObstacleKind = "obstacle";

// A message key as the obstacle keeps it: empty text when the key is missing, nothing when it
// holds no value (the swamp tiles are built that way).
std::optional<std::string> message(const Json& d, const char* key) {
    auto it = d.find(key);
    if (it == d.end()) return std::string();
    // A number is kept as its text; a list, an object or a boolean gives no message, just as null
    // does.
    return optional_text(*it);
}

// The battle flags a guardian sets go back however its fight ends, game over included.
struct BattleFlagsReset {
    // Being a destructor, this also runs when an exception leaves battle().
    ~BattleFlagsReset() {
        player.boss_music = nullptr;
        player.no_flee = false;
    }
};

}  // namespace

// The map and tile are read before the base is built, so a record that fails there never enters
// item_list. The later reads depend on order: type before sounds, and joining the list before the
// id.
obstacle::obstacle(Record d)
    : item(text(kObstacleKind, *d, "name"), &map_number(kObstacleKind, *d, "world"), tile(kObstacleKind, *d, "coords")) {
    Json& r = *d;
    set_footprint(r.contains("size") ? r["size"] : Json());
    passable = whole(kObstacleKind, r, "passable");
    enter_msg = message(r, "msg");
    destroy_msg = message(r, "destroy_msg");
    // This writes into the record itself, so later readers of dict find the key even where the
    // data left it out.
    if (!r.contains("destroy_key")) r["destroy_key"] = nullptr;
    reward = 0;
    silent = 0;
    type = text(kObstacleKind, r, "type");
    workout_sounds(Json(type));
    obstacles_list.add(this);
    // The obstacle is already in the list, so with no id given the first one becomes "obstacle1".
    // Such ids follow the loading order, and saved entries are matched by them.
    const Json* given = r.contains("id") ? &r["id"] : nullptr;
    if (given && given->is_string() && !given->get_ref<const std::string&>().empty())
        id = given->get<std::string>();
    else
        id = "obstacle" + std::to_string(obstacles_list.size());
    destroyed = false;
    // Chosen once for each obstacle, so the same one repeats its line. The check for an empty
    // table is there because choice needs something to pick from.
    if (!tables::curse_messages.empty()) curse_msg = rng::choice(tables::curse_messages);
    if (!tables::frog_messages.empty()) frog_msg = rng::choice(tables::frog_messages);
    dict = std::move(d);
    apply_custom_sounds(*this, *dict);
}

obstacle::~obstacle() {
    obstacles_list.remove(this);
    // An obstacle that was also put among the swamps must not leave its pointer there.
    all_swamps.remove(this);
}

void obstacle::do_save() {
    Json kept = Json::array();
    for (const Json& entry : player.restore_items)
        if (!(entry.is_array() && !entry.empty() && entry[0] == id)) kept.push_back(entry);
    Tile at = coords();
    // Three fields in the order do_restore reads them: id, tile, destroyed.
    kept.push_back(Json::array({id, {at[0], at[1]}, destroyed}));
    player.restore_items = std::move(kept);
}

void obstacle::do_restore() {
    for (const Json& entry : player.restore_items) {
        if (!entry.is_array() || entry.size() < 3 || entry[0] != id) continue;
        // An unreadable tile keeps the present place, and an obstacle with a footprint keeps its
        // place in any case.
        if (auto at = try_tile(entry[1])) set_coords(*at);
        destroyed = py::truthy(entry[2]);
    }
}

void obstacle::press_enter() {
    if (type == "guardian") {
        challenge();
        return;
    }
    // A message without a value (the swamp tiles have none) has nothing to fill in or say.
    std::optional<std::string> said;
    if (enter_msg) said = subs(*enter_msg);
    if (type == "sign") {
        if (said) talk(name + " reads: \"" + *said + "\"");
        return;
    }
    if (type == "npc") {
        // The curse is tested after the frog, so a hero with both hears the curse line. Either one
        // makes an npc speak even without a message of its own.
        if (player.frog != 0) said = subs(frog_msg);
        if (is_cursed(fighter(player))) said = subs(curse_msg);
        if (said) talk(name + ": \"" + *said + "\"");
        return;
    }
    if (said) talk(*said);
}

// Runs the guardian from words to fight to aftermath. With no known monster listed there is no
// fight: the guardian only speaks and goes on standing.
void obstacle::challenge() {
    const Json& r = *dict;
    auto get = [&](const char* key) -> const Json* {
        auto it = r.find(key);
        return it == r.end() ? nullptr : &*it;
    };
    const Json* listed = get("monsters");
    std::vector<Json> fighters = known_monsters(listed ? *listed : Json::array(), label("guardian", r));
    const std::string msg = enter_msg ? subs(*enter_msg) : std::string();

    if (fighters.empty()) {
        talk(msg.empty() ? name + " blocks the way." : msg);
        return;
    }
    // A key that is missing, empty or not text gives no scene, and the caller then falls back to
    // speech or to nothing.
    auto scene_named = [&](const char* key) -> Record {
        const Json* id_ = get(key);
        if (!id_ || !id_->is_string() || id_->get_ref<const std::string&>().empty()) return nullptr;
        return scene_by_id(id_->get<std::string>());
    };
    if (Record intro = scene_named("intro_scene"))
        play_scene(*intro);
    else
        talk(msg.empty() ? name + " blocks the way!" : msg);

    {
        // The inner block ends right after the battle, so the map's music and the victory scene
        // run with the flags already cleared.
        BattleFlagsReset reset;
        const Json* music = get("boss_music");
        const Json* no_flee = get("no_flee");
        // Without these keys boss music is set and fleeing is barred; a record must say "no_flee":
        // false to allow it.
        player.boss_music = music ? *music : Json(true);
        player.no_flee = no_flee ? py::truthy(*no_flee) : true;
        battle(fighters);
    }

    player.last_bg_music.reset();
    const Json* track = player.location ? player.location->find("bg_music") : nullptr;
    hooks::background_music(track ? optional_text(*track) : std::nullopt, -1);

    // After a fight that wasn't won the guardian isn't destroyed, so Enter challenges it again.
    if (!player.last_battle_won) return;
    if (destroy_msg && !destroy_msg->empty()) talk(subs(*destroy_msg));
    // Destroyed before the victory scene, so the scene plays with the guardian already marked as
    // gone.
    do_destroy();
    if (Record victory = scene_named("victory_scene")) play_scene(*victory);
}

}  // namespace gravindor
