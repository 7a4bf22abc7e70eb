// Finding exits by ear: the cue of an exit coming into line, the warning tones of a wall or the
// map's edge ahead, and going through an exit the hero stands on or walks into.

#include "audio/sounds.h"
#include "core/game_state.h"
#include "hero/hero.h"
#include "menus/menus.h"
#include "world/maps.h"
#include "sensing/sensing.h"
#include "world/world_objects.h"
#include "world_sound/world_sound.h"

namespace gravindor {

namespace {

struct CueDirection {
    Tile step;
    double left, right;
    const mixer::Sound* sound;  // without positional audio
};

// West, east, south, north: the map's directions, whatever the hero faces.
const CueDirection kCueDirections[] = {
    {{-1, 0}, 0.25, 0, &sounds::exit_sound1},
    {{1, 0}, 0, 0.25, &sounds::exit_sound1},
    {{0, -1}, 0.25, 0.25, &sounds::exit_sound2},
    {{0, 1}, 0.25, 0.25, &sounds::exit_sound1},
};

}  // namespace

void hero::nav_exits() {
    if (!location) return;
    std::vector<exit*> exits = location->workout_exits();
    if (exits.empty() || !setup.blind_nav_cues) return;
    std::vector<Tile> tiles;
    for (exit* e : exits) tiles.push_back(e->coords());

    std::array<int, 4> seen{0, 0, 0, 0};
    for (std::size_t d = 0; d < std::size(kCueDirections); ++d) {
        const CueDirection& dir = kCueDirections[d];
        for (int n = 1; n <= 8; ++n) {
            const Tile t{coords[0] + dir.step[0] * n, coords[1] + dir.step[1] * n};
            for (const Tile& exit_tile : tiles) {
                if (exit_tile != t) continue;
                seen[d] = 1;
                if (exitcheck[d] != 0) continue;
                if (spatial_on())
                    play_world(
                        sounds::exit_sound1,
                        [t] {
                            return WorldPoint{double(t[0]), double(t[1])};
                        },
                        0.3);
                else
                    sounds::sound_play(*dir.sound, dir.left, dir.right);
            }
        }
    }
    exitcheck = seen;
}

void hero::nav_assist(const std::string& dir) {
    if (!setup.blind_nav_cues || in_map) return;
    std::optional<int> nearest;
    for (std::optional<int> d :
         {workout_wall_distance(Direction(dir)), workout_border_distance(Direction(dir))})
        if (d && *d <= 2 && (!nearest || *d < *nearest)) nearest = d;
    if (!nearest) return;
    const mixer::Sound* tones[] = {&sounds::obstacle1, &sounds::obstacle2, &sounds::obstacle3};
    sounds::sound_play(*tones[std::max(0, *nearest)], 1, 1);
}

namespace {

// An exit of the hero's map in front of him and within reach: the next step, or a bump, goes
// through it.
bool exit_within_a_step(const hero& h, const exit& e) {
    return e.location == h.location && e.get_facing(h) && calculate_distance(e.coords(), h.coords) <= reach_limit();
}

}  // namespace

void hero::find_exit() {
    // Taken once: a journey that stays on this map may meet a later exit of the list.
    const std::vector<item*> things = workout_items();
    for (item* thing : things) {
        auto* e = dynamic_cast<exit*>(thing);
        if (!e || e->location != location) continue;
        if (e->coords() != coords && !exit_within_a_step(*this, *e)) continue;
        // Walked into: a locked door's question is the game's own, not an answer to a key.
        GameAsks asks;
        e->auto_move();
    }
}

void hero::face_into_the_place() {
    for (item* thing : workout_items()) {
        auto* e = dynamic_cast<exit*>(thing);
        if (!e || e->coords() == coords || !exit_within_a_step(*this, *e)) continue;
        turn(4);
        return;
    }
}

}  // namespace gravindor
