// Chests and the other containers: their locks, the opening line and sound, and what lies in them.

#include <algorithm>
#include <array>
#include <utility>

#include "audio/container_sounds.h"
#include "audio/sounds.h"
#include "combat/rewards.h"
#include "party/party.h"
#include "sensing/sensing.h"
#include "world/containers.h"
#include "base/errlog.h"
#include "core/game_state.h"
#include "base/pyrules.h"
#include "world/world_objects_detail.h"
#include "tables/tables.h"

namespace gravindor {

using namespace world_detail;
using containers::opening;
using containers::style_of;

namespace {

// Builds a container from its record and, on Enter, takes it through the lock, the opening line
// and sound, and then its contents. Construction enters it in chest_list and destruction takes it
// out. That it was opened is kept as its id in player.open_chests, so another chest built with the
// same id is found empty too.
constexpr std::string_view kChestKind = "chest";

// The checks run in this order because get_ref needs a string; a first entry of another kind is
// simply no match.
bool first_is(const Json& type, std::string_view word) {
    return type.is_array() && !type.empty() && type[0].is_string() &&
           type[0].get_ref<const std::string&>() == word;
}

}  // namespace

chest::chest(Record d)
    : lockable_item(text(kChestKind, *d, "name"), &map_number(kChestKind, *d, "world"), tile(kChestKind, *d, "coords")) {
    const Json& r = *d;
    auto it = r.find("size");
    set_footprint(it != r.end() ? *it : Json());
    small_key = py::truthy(need(kChestKind, r, "small_key"));
    type = need(kChestKind, r, "type");
    ground1_sound = sounds::chest_below;
    ground2_sound = sounds::chest_above;
    locked_sound = sounds::door_locked;
    unlocked_sound = sounds::unlock_sound;
    open_sound = sounds::chest_open_sound;
    range = OBJECT_DETECTION_RANGE;
    passable = 0;
    reward = 1;
    silent = 0;
    sound_time = {0.0, 2.0};
    enter_msg = std::string();
    // An empty lock_msg stands for no lock; press_enter keeps the two in step.
    lock_msg = small_key ? name + " is locked." : std::string();
    auto pick = r.find("pickable");
    // A record without the key counts as pickable; one with it goes by Python truth, so 0 means
    // no.
    pickable = pick == r.end() || py::truthy(*pick);
    destroyed = false;
    chest_list.add(this);
    id = text(kChestKind, r, "id");

    const std::string style = style_of(r);
    if (style != "chest") {
        auto take = [&](std::string_view what, mixer::Sound& field) {
            // A style lacking one of the sounds keeps the chest sound set above.
            if (mixer::Sound s = container_sounds::get(style, what, &sounds::all_sfx)) field = s;
        };
        take("open", open_sound);
        take("below", ground1_sound);
        take("above", ground2_sound);
    }
    // The move gives up d, so the record is read through dict from here on.
    dict = std::move(d);
    apply_custom_sounds(*this, *dict);
}

chest::~chest() {
    chest_list.remove(this);
}

void chest::prepare_sounds(const Json& records) {
    std::vector<std::string> styles;
    for (const Json& d : records) {
        std::string style = style_of(d);
        // Two records of one style give one entry; "chest" is left out, as the constructor asks
        // for no style sounds for it.
        if (style != "chest" && std::find(styles.begin(), styles.end(), style) == styles.end())
            styles.push_back(std::move(style));
    }
    container_sounds::prepare(styles, &sounds::all_sfx);
}

void chest::press_enter() {
    if (player.in_map) return;
    // The lock is not part of a save, so a chest rebuilt after a restore is locked again; one
    // already emptied must not cost a key to find empty.
    const bool emptied = contains(player.open_chests, id);
    if (emptied) small_key = false;
    if (!small_key && !lock_msg.empty()) lock_msg.clear();
    if (small_key) {
        std::optional<int> answer = lock_check(*this);
        // Only an answer of 1 ends the press; any other, or none, goes on to the opening.
        if (answer == 1) return;
    }
    // lock_check is handed the chest itself, so small_key is tested afresh after it.
    if (!small_key && !lock_msg.empty()) lock_msg.clear();

    talk(opening(style_of(*dict), name));
    sounds::sound_play(open_sound, 1.0, 1.0, true);
    if (contains(player.open_chests, id)) {
        talk(name + " is empty.");
        return;
    }
    reward_stuff();
    // Reached only when the id was not yet listed, so a press never enters it twice.
    player.open_chests.push_back(id);
}

void chest::reward_stuff() {
    // [] gives nothing and logs nothing, ["gold"] is logged, and ["gold", 50] goes on to the
    // reward.
    if (type.is_array() && type.empty()) return;
    if (!type.is_array() || type.size() < 2) {
        errlog::log(kTag, label(kChestKind, *dict) + ": contents " + type.dump() +
                              " are not [what, amount]; nothing given");
        return;
    }
    const Json& amount = type[1];
    if (first_is(type, "gold")) {
        gravindor::do_reward(fighter(player), "gold", amount);
        distribute_gold_to_party(amount);
        talk("You found " + number_text(amount) + " gold!");
    } else if (first_is(type, "key")) {
        gravindor::do_reward(fighter(player), "key", amount);
    } else if (first_is(type, "monster")) {
        // Here the second entry is a monster id, wrapped in an array for the check; an unknown one
        // is logged there and brings no monster.
        if (!known_monster_ids(Json::array({amount}), label(kChestKind, *dict)).empty())
            gravindor::do_reward(fighter(player), "monster", amount);
    } else {
        reward_item(type[0], amount);
    }
}

}  // namespace gravindor
