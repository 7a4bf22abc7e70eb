// The X readout: the place, the facing, the room and every thing near enough, group by group,
// with its distance in paces and its direction; from the map cursor over the whole map while map
// mode is on.

#include "audio/mixer.h"
#include "hero/hero.h"
#include "world/maps.h"
#include "menus/menus.h"
#include "base/pyrules.h"
#include "sensing/sensing.h"
#include "game/speaking.h"
#include "world_sound/world_sound.h"
#include "tables/string_utilities.h"

namespace gravindor {

namespace {

// The world's sounds fall silent while the readout speaks, however it ends.
struct PausedChannels {
    PausedChannels() { mixer::pause(); }
    ~PausedChannels() { mixer::unpause(); }
    PausedChannels(const PausedChannels&) = delete;
    PausedChannels& operator=(const PausedChannels&) = delete;
};

}  // namespace

void hero::text_map(bool automatic) {
    PausedChannels paused;
    // A key pressed while the readout speaks ends all of it and is then acted on.
    ReadoutScope readout;
    const double range = in_map ? 10000 : 10;
    const Groups groups = nearby_groups(true);
    bool nothing_said = true;
    auto tell = [&](const std::string& name_, const std::string& verb, Tile at) {
        const double distance = calculate_distance(at, coords);
        const long long paces = py::trunc_int(distance);
        const std::string unit = paces == 1 ? "pace" : "paces";
        const std::string is = " " + verb + " ";
        if (paces == 0)
            talk(name_ + is + "right here.");
        else if (!in_map)
            talk(name_ + is + std::to_string(paces) + " " + unit + " " + where_is(at) + ".");
        else
            talk("From this point on the map, " + name_ + is + std::to_string(paces) + " " + unit +
                 " to the " + get_sound_direction(coords, at) + ".");
        nothing_said = false;
    };

    for (const std::string& key : readout_plan()) {
        if (readout.cut()) return;
        if (key == "location") {
            talk("Location: " + (location ? location->name() : std::string()) + ".");
        } else if (key == "facing") {
            if (!in_map) talk("You are facing " + std::string(head_name(facing).value_or("north")) + ".");
        } else if (key == "room") {
            if (in_map || !hero_hooks::room_summary) continue;
            // The room line leans on the 3D view; whatever goes wrong there, the readout goes on.
            try {
                std::string line = hero_hooks::room_summary();
                if (!line.empty()) talk(line);
            } catch (const std::exception&) {
            }
        } else if (std::optional<int> group = readout_group(key)) {
            for (const Thing& thing : groups[static_cast<std::size_t>(*group)]) {
                if (readout.cut()) return;
                if (thing.location() != location) continue;
                const double distance = calculate_distance(thing.coords(), coords);
                // Someone inside a tent or a house is seen through its doorway from near it.
                const bool seen = can_see(thing) || (*group == 0 && seen_through_doorway(thing.coords()));
                if (distance > range || !seen) continue;
                // People go by their own names; a thing gets its article and the verb its number.
                const std::string name_ =
                    *group == 0 ? readout_name(thing) : string_utilities::with_the(readout_name(thing));
                tell(name_, string_utilities::is_or_are(thing.name()), thing.coords());
            }
            // A building drawn as an outline is entered through a hole in its wall, which no exit
            // stands for; it is a way in all the same.
            if (*group == 4 && location && !in_map) {
                for (const Doorway& door : doorways(*location)) {
                    if (readout.cut()) return;
                    bool has_exit = false;
                    for (const Thing& e : groups[4])
                        has_exit = has_exit || (e.location() == location &&
                                                calculate_distance(e.coords(), door.at) < 1.5);
                    if (has_exit || calculate_distance(door.at, coords) > range || !can_see_tile(door.at))
                        continue;
                    tell("The doorway of " + door.building, "is", door.at);
                }
            }
        }
    }
    if (readout.cut()) return;
    if (nothing_said) talk("You don't see anything noteworthy nearby.");
    if (!automatic && !readout.cut()) holdup(1);
}

}  // namespace gravindor
