// Chests and the other containers: their locks, the opening line and sound, and what lies in them.

#include <algorithm>
#include <array>
#include <utility>

#include "audio/container_sounds.h"
#include "audio/zound.h"
#include "core/errlog.h"
#include "core/game_state.h"
#include "core/pyrules.h"
#include "core/world_objects_detail.h"
#include "tables/stuff.h"

namespace gravindor {

using namespace world_detail;

namespace {

constexpr std::string_view kKind = "chest";

// The container kinds and the verb of the line said when one is opened.
constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kStyles = {{
    {"chest", "You open"},
    {"crate", "You pry open"},
    {"barrel", "You open"},
    {"vase", "You reach into"},
    {"urn", "You lift the lid of"},
    {"pot", "You reach into"},
    {"coffin", "You slide aside the lid of"},
    {"sarcophagus", "You heave aside the heavy lid of"},
    {"log", "You search inside"},
}};

// The container kind as a key of kStyles, with "chest" for anything absent, empty or unknown:
// "Crate" gives "crate", "bin" gives "chest". A style that is not a string is compared by its JSON
// text, so it matches no kind.
std::string style_of(const Json& d) {
    if (!d.is_object()) return "chest";
    auto it = d.find("style");
    if (it == d.end() || !py::truthy(*it)) return "chest";
    std::string word = py::lower(it->is_string() ? it->get<std::string>() : it->dump());
    for (const auto& [key, verb] : kStyles)
        if (key == word) return word;
    return "chest";
}

// "You pry open a stack of crates.": only a leading "A ", "An " or "The " is lower-cased.
std::string opening(const std::string& style, std::string name) {
    // Each article ends in a space, so a name such as "Anvil box" keeps its capital. The loop
    // stops at the first match because the name has just been changed.
    for (std::string_view article : {"A ", "An ", "The "}) {
        if (name.starts_with(article)) {
            name.replace(0, article.size(), py::lower(article));
            break;
        }
    }
    std::string_view verb = "You open";
    for (const auto& [key, v] : kStyles)
        if (key == style) verb = v;
    return std::string(verb) + " " + name + ".";
}

bool first_is(const Json& type, std::string_view word) {
    return type.is_array() && !type.empty() && type[0].is_string() &&
           type[0].get_ref<const std::string&>() == word;
}

}  // namespace

chest::chest(Record d)
    : lockable_item(text(kKind, *d, "name"), &map_number(kKind, *d, "world"), tile(kKind, *d, "coords")) {
    const Json& r = *d;
    auto it = r.find("size");
    set_footprint(it != r.end() ? *it : Json());
    small_key = py::truthy(need(kKind, r, "small_key"));
    type = need(kKind, r, "type");
    ground1_sound = zound::chest_below;
    ground2_sound = zound::chest_above;
    locked_sound = zound::door_locked;
    unlocked_sound = zound::unlock_sound;
    open_sound = zound::chest_open_sound;
    range = OBJECT_DETECTION_RANGE;
    passable = 0;
    reward = 1;
    silent = 0;
    sound_time = {0.0, 2.0};
    enter_msg = std::string();
    lock_msg = small_key ? name + " is locked." : std::string();
    auto pick = r.find("pickable");
    // A missing entry means pickable, while one that is present but null or false means not.
    pickable = pick == r.end() || py::truthy(*pick);
    destroyed = false;
    chest_list.add(this);
    id = text(kKind, r, "id");

    const std::string style = style_of(r);
    if (style != "chest") {
        auto take = [&](std::string_view what, mixer::Sound& field) {
            // The field is replaced only when a sound for this kind was found; otherwise the chest
            // sound set above stays.
            if (mixer::Sound s = container_sounds::get(style, what, &zound::all_sfx)) field = s;
        };
        take("open", open_sound);
        take("below", ground1_sound);
        take("above", ground2_sound);
    }
    // The record is handed over after its last use through d. Custom sounds come last so that they
    // win over those of the container kind.
    dict = std::move(d);
    apply_custom_sounds(*this, *dict);
}

chest::~chest() {
    // The constructor gave the list a bare pointer to this object, which must not outlive it.
    chest_list.remove(this);
}

// Collects each kind once, in order of first appearance, and leaves out plain chests, which use
// the sounds in zound: crate, chest, crate, urn asks for crate and urn.
void chest::prepare_sounds(const Json& records) {
    std::vector<std::string> styles;
    for (const Json& d : records) {
        std::string style = style_of(d);
        if (style != "chest" && std::find(styles.begin(), styles.end(), style) == styles.end())
            styles.push_back(std::move(style));
    }
    container_sounds::prepare(styles, &zound::all_sfx);
}

void chest::press_enter() {
    if (player.in_map) return;
    // The lock is not part of a save, so a chest rebuilt after a restore is locked again; one
    // already emptied must not cost a key to find empty.
    const bool emptied = contains(player.open_chests, id);
    if (emptied) small_key = false;
    if (!small_key && !lock_msg.empty()) lock_msg.clear();
    if (small_key) {
        std::optional<int> answer = hooks::lock_check(*this);
        // Only the answer 1 means that the lock holds. No answer, or any other number, goes on to
        // open the chest.
        if (answer == 1) return;
    }
    // The check gets the chest itself and may have cleared small_key, so the message is brought
    // into line again.
    if (!small_key && !lock_msg.empty()) lock_msg.clear();

    // Outside menus talk waits for the voice by default, so the opening sound follows the spoken
    // line. An emptied chest gets both before it is called empty.
    talk(opening(style_of(*dict), name));
    zound::sound_play(open_sound, 1.0, 1.0, true);
    if (contains(player.open_chests, id)) {
        talk(name + " is empty.");
        return;
    }
    reward_stuff();
    // Recorded whatever reward_stuff did, so a chest with unusable contents logs its error on the
    // first opening and is simply empty afterwards.
    player.open_chests.push_back(id);
}

void chest::reward_stuff() {
    // An empty list is a chest meant to hold nothing, so it is not logged as an error.
    if (type.is_array() && type.empty()) return;
    if (!type.is_array() || type.size() < 2) {
        errlog::log(kTag, label(kKind, *dict) + ": contents " + type.dump() +
                              " are not [what, amount]; nothing given");
        return;
    }
    const Json& amount = type[1];
    if (first_is(type, "gold")) {
        hooks::do_reward("gold", amount);
        hooks::distribute_gold_to_party(amount);
        talk("You found " + number_text(amount) + " gold!");
    } else if (first_is(type, "key")) {
        hooks::do_reward("key", amount);
    } else if (first_is(type, "monster")) {
        // The id is checked first, wrapped in a list of one; an unknown monster gives no reward.
        if (!known_monster_ids(Json::array({amount}), label(kKind, *dict)).empty())
            hooks::do_reward("monster", amount);
    } else {
        // Any other first element is taken as the item and the second as its amount, with no check
        // here.
        hooks::reward_item(type[0], amount);
    }
}

}  // namespace gravindor
