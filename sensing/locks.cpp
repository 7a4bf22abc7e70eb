// Locked chests and exits: opening hours, enchanted keys, and a thief's lock pick whose noise can
// draw monsters.

#include <algorithm>

#include "audio/sounds.h"
#include "core/game_state.h"
#include "menus/menus.h"
#include "party/party.h"
#include "base/rng.h"
#include "sensing/sensing.h"
#include "core/speaking.h"
#include "story/exit_hours.h"

namespace gravindor {

namespace {

// Decides whether a locked chest or exit opens when the hero tries it, and carries out what
// follows. lock_check brings opening hours up to date, then settles between spending a key and
// letting the party's first living thief try the lock. Keys always work, while a pick is a random
// roll whose failure sets off the location's battle check.
const std::vector<std::string> kPickedWords = {"Got it.", "Easy.", "There we go."};
const std::vector<std::string> kFailedWords = {"No good.", "Hmm, tricky one.", "Not this time."};

bool has_opening_hours(const lockable_item& x) {
    if (!x.dict || !x.dict->is_object()) return false;
    auto it = x.dict->find("open_time");
    return it != x.dict->end() && !it->is_null();
}

}  // namespace

ally_entry* active_thief_entry() {
    // Party order decides which thief acts; names without a roster entry are passed over.
    for (const std::string& name : player.party) {
        ally_entry* entry = player.roster.find(name);
        if (entry && entry->is_alive() && entry->class_name() == "thief") return entry;
    }
    return nullptr;
}

double lockpick_chance(const ally_entry& entry) {
    return std::min(LOCKPICK_MAX_CHANCE, LOCKPICK_BASE_CHANCE + entry.level_or_1() * LOCKPICK_LEVEL_BONUS);
}

// Returns nullopt when there is no lock, 1 when it stays shut and 0 when it was opened just now.
std::optional<int> lock_check(lockable_item& x) {
    // Hours are synced before lock_msg is read, so a change made there counts at this same
    // attempt.
    if (has_opening_hours(x))
        if (auto* e = dynamic_cast<exit*>(&x)) sync_exit_hours(*e);
    if (x.lock_msg.empty()) return std::nullopt;
    auto stays_locked = [&x] {
        sounds::sound_play(x.locked_sound, 1, 1);
        talk(x.lock_msg);
        return 1;
    };
    if (!x.small_key) return stays_locked();

    const bool has_key = bag.keys > 0;
    ally_entry* thief = active_thief_entry();
    const bool can_pick = x.pickable && thief;
    bool pick = false;
    if (has_key && can_pick) {
        auto choice = scroll_menu({"Use a key", "Try to pick the lock", "Nevermind"}, true,
                                  x.name + " is locked. How would you like to open it?");
        // Backing out spends nothing and makes no noise.
        if (!choice || *choice == 3) return 1;
        pick = *choice == 2;
    } else if (has_key) {
        pick = false;
    } else if (can_pick) {
        if (ask_y_or_n(x.name + " is locked. Try to pick the lock?") != 1) return 1;
        pick = true;
    } else {
        return stays_locked();
    }

    if (!pick) {
        bag.keys -= 1;
        sounds::sound_play(x.unlocked_sound, 1, 1);
        talk("You use an enchanted key to unlock " + x.name + ".");
    } else if (rng::random() < lockpick_chance(*thief)) {
        // Reached only with a thief: pick is set solely where can_pick held, so the pointer is not
        // null.
        sounds::sound_play(x.unlocked_sound, 1, 1);
        ally_speak(*thief, rng::choice(kPickedWords));
        talk(thief->name + " picks the lock on " + x.name + "!");
    } else {
        sounds::sound_play(x.locked_sound, 1, 1);
        ally_speak(*thief, rng::choice(kFailedWords));
        talk(thief->name + " fails to pick the lock, and the noise draws attention!");
        if (player.location) player.location->battle_calc();
        return 1;
    }
    // lock_msg stays: the chest and the exit treat a lock without small_key as open.
    x.small_key = false;
    return 0;
}

}  // namespace gravindor
