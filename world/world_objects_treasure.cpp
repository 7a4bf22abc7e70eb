// Key items: used in front of the obstacle that names them, they remove it; the harp may call up
// a monster instead.

#include <algorithm>

#include "audio/sounds.h"
#include "combat/combat.h"
#include "core/game_state.h"
#include "world/maps.h"
#include "base/pyrules.h"
#include "base/rng.h"
#include "world/world_objects_detail.h"
#include "tables/tables.h"
#include "window/window.h"

namespace gravindor {

using namespace world_detail;

namespace {

constexpr std::string_view kTreasureKind = "treasure";

}  // namespace

// Adds itself to treasures_list only after the fields are read and checked. If a check throws, the
// destructor does not run, so an earlier add would leave the list pointing at an object that was
// never finished.
treasure::treasure(Record d) {
    const Json& r = *d;
    name = text(kTreasureKind, r, "name");
    const Json& sfx = need(kTreasureKind, r, "sfx");
    if (!sfx.is_array() || sfx.size() < 2 || !sfx[0].is_string() || !sfx[1].is_string())
        bad(kTreasureKind, r, "sfx", &sfx, "a pair [kind, path]");
    sound_type = sfx[0].get<std::string>();
    sound = sfx[1].get<std::string>();
    use_msg = text(kTreasureKind, r, "use_msg");
    dict = std::move(d);
    treasures_list.add(this);
    id = name;
}

// Takes out the raw pointer that the constructor added; without this the list would point at freed
// memory.
treasure::~treasure() {
    treasures_list.remove(this);
}

void treasure::do_huh() {
    const bool quick =
        std::find(player.quick_items.begin(), player.quick_items.end(), name) != player.quick_items.end();
    std::vector<std::string> lines = {"Use", quick ? "Remove as quick item" : "Add as quick item"};
    std::optional<int> choice =
        hooks::scroll_menu(lines, true, "what do you want to do with " + name + "?", nullptr);
    if (!choice) return;
    // The menu choice counts from 1, so choice 2 reads lines[1], the quick-item line. The branches
    // below go by the label's text, which already says whether the item is to be added or removed.
    const std::string& line = lines.at(static_cast<std::size_t>(*choice - 1));
    if (line.find("Remove") != std::string::npos)
        hooks::set_quick_item(name, "remove");
    else if (line.find("Add") != std::string::npos)
        hooks::set_quick_item(name, "add");
    else if (line.find("Use") != std::string::npos)
        use();
}

// Returns the first obstacle in workout_items that passes every test, or nullptr. An obstacle with
// no record, or with a missing or null destroy_key, is passed over.
obstacle* treasure::is_valid() const {
    for (item* x : workout_items()) {
        auto* o = dynamic_cast<obstacle*>(x);
        if (!o || !o->dict) continue;
        auto key = o->dict->find("destroy_key");
        if (key == o->dict->end() || key->is_null()) continue;
        if (!o->get_facing(player)) continue;
        if (calculate_distance(o->coords(), player.coords) > reach_limit()) continue;
        // The key is compared with the item's whole record, not just its name, so a field changed
        // on one side alone ends the match.
        if (py_equal(*key, *dict)) return o;
    }
    return nullptr;
}

void treasure::use() {
    obstacle* target = is_valid();
    talk(py::replace(use_msg, "%n", name));
    if (sound_type == "sound")
        sounds::sound_play(sound, 1.0, 1.0);
    else
        sounds::music_play(sound, -1, 0.5);
    window::do_wait(5000);

    // The harp calls up a monster only on an overworld or dungeon map, outside combat, on a roll
    // of 5 or more. The emptiness test comes before choice, which needs an element to pick.
    if (tables::harp_dict && py_equal(*dict, *tables::harp_dict)) {
        grid_map* here = player.location;
        const bool wild = here && (here->flag("overworld") == 1 || here->flag("dungeon") == 1);
        if (wild && !in_combat() && window::rolly(10) >= 5 && !tables::harp_monsters.empty()) {
            battle(*rng::choice(tables::harp_monsters));
            // Leaves before the closing steps, so the map's music is not started again on this
            // path.
            return;
        }
        // A harp that calls no monster drops any target it found, and so ends in "Nothing
        // happened."
        target = nullptr;
    }

    if (!target) {
        sounds::sound_play(sounds::puzzle_incorrect, 1.0, 1.0);
        talk("Nothing happened.");
    } else {
        sounds::sound_play(sounds::puzzle_correct, 1.0, 1.0);
        // The message is read before do_destroy, so nothing is read through target once it has
        // been destroyed.
        talk(target->destroy_msg);
        target->do_destroy();
    }

    // A sound_type other than "sound" plays as music, so the map's own track is asked for again
    // here. With no location or no bg_music, nullopt is passed.
    player.last_bg_music.reset();
    const Json* track = player.location ? player.location->find("bg_music") : nullptr;
    hooks::background_music(track ? optional_text(*track) : std::nullopt, -1);
}

}  // namespace gravindor
