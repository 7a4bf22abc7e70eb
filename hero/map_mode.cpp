// Map mode's narration after each cursor step, the marks the player leaves on maps, and the quick
// gold and status summaries.

#include <algorithm>

#include "audio/sounds.h"
#include "combat/combatant.h"
#include "combat/rewards.h"
#include "core/game_state.h"
#include "core/speaking.h"
#include "hero/hero.h"
#include "hero/hero_detail.h"
#include "menus/menus.h"
#include "sensing/sensing.h"
#include "world/maps.h"
#include "world/world_objects.h"

namespace gravindor {

using namespace hero_detail;

namespace {

std::string map_name(const grid_map* map) {
    return map ? map->name() : std::string();
}

}  // namespace

void hero::_map_mode_narration() {
    sounds::sound_play(sounds::book3, 1, 1);
    // The cell's first line cuts off what the last cell still had to say, and none is waited for,
    // so the next press is read at once and the cell it reaches is the one heard.
    const TalkOptions unheld{.wait = false};
    talk("Coordinates: " + std::to_string(coords[0]) + ", " + std::to_string(coords[1]) + ".",
         {.interrupt = true});
    // A way out or into a building is a hole in the walls, said by its own name (the way out's, or
    // "The doorway of ...") where it would be mistaken for the walls.
    std::optional<std::string> doorway;
    for (item* i : workout_items())
        if (dynamic_cast<exit*>(i) && i->location == location && i->coords() == Tile{coords[0], coords[1]})
            doorway = i->name;
    if (location && !doorway)
        for (const Doorway& d : doorways(*location))
            if (d.at == coords) doorway = doorway_words(d.building);
    // What stands on the cell (a signpost, a ford, a tree) is what a step there would meet, so the
    // map names it rather than the bare ground under it.
    std::optional<std::string> standing;
    for (item* i : workout_items())
        if (dynamic_cast<obstacle*>(i) && i->location == location && i->covers(coords[0], coords[1]) &&
            !standing)
            standing = i->name;
    // A way between two parts of a place is named as X names it; a gap in a wall, such as a
    // bridge, by the part of the place the steps announce there.
    std::optional<std::string> between;
    if (location && !doorway && !standing) {
        for (const PartWay& way : part_ways(*location))
            if (std::find(way.tiles.begin(), way.tiles.end(), Tile{coords[0], coords[1]}) != way.tiles.end())
                between = part_way_words(way, std::nullopt);
        if (!between && is_hole(location, coords)) between = location->region_at(coords);
    }
    if (doorway)
        talk(*doorway, unheld);
    else if (standing)
        talk(*standing, unheld);
    else if (between)
        talk(*between, unheld);
    else if (std::optional<std::string> terrain = get_terrain())
        talk(*terrain, unheld);
    const bool hero_here = map_coords && coords == *map_coords;
    if (hero_here) talk("You are here.", unheld);

    const std::string here = map_name(location);
    int visited = 0;
    for (const MapTile& t : visited_coords)
        if (t == MapTile{here, coords[0], coords[1]}) visited = 1;
    if (wall_at(location, coords) && !is_hole(location, coords)) visited = 2;
    if (visited == 1) talk("You have been here before.", unheld);
    // The hero stands on their own tile, however the list of visits has it.
    if (visited == 0 && !hero_here) talk("You have not been here before.", unheld);

    for (const MapMark& mark : map_marks)
        if (mark.map == here && mark.x == coords[0] && mark.y == coords[1])
            talk("There are markings here which read: " + mark.text, unheld);
}

void hero::mark_map() {
    const std::string here = map_name(location);
    for (auto it = map_marks.begin(); it != map_marks.end(); ++it) {
        if (it->map != here || it->x != coords[0] || it->y != coords[1]) continue;
        talk("You have already marked this location.");
        talk(it->text);
        if (ask_y_or_n("Remove the marking?") != 1) {
            talk("You decide not to mark up your pretty map.");
            return;
        }
        map_marks.erase(it);
        talk("Marking removed.");
        sounds::sound_play(sounds::boom, 1, 1);
        return;
    }
    std::string text = alpha_menu("Enter your marking");
    map_marks.push_back({here, coords[0], coords[1], text});
    sounds::sound_play(sounds::boom, 1, 1);
    talk("Marking added");
}

void hero::quick_show(const std::string& type) {
    if (type == "gold") {
        fasttalk("You have " + std::to_string(bag.gold) + (bag.gold == 1 ? " gold coin." : " gold coins."));
        return;
    }
    if (type != "status") return;
    talk("You have " + std::to_string(hp[0]) + " HP out of " + std::to_string(hp[1]));
    if (mp[1] != 0) talk("You have " + std::to_string(mp[0]) + " MP out of " + std::to_string(mp[1]));
    if (in_map) talk("You are looking at a map of " + map_name(location));
    if (poison != 0) talk("You have been poisoned!");
    if (is_cursed(fighter(*this))) talk("You have been cursed.");
    if (repelling != 0)
        talk("You  can travel " + std::to_string(repelling) + " steps until repel's effect fades.");
}

}  // namespace gravindor
