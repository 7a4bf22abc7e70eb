/*
 * Draws one battle track at random and stores it in player.battle_track on either way out. A boss
 * request is tried first, keeping only tracks listed in sounds::all_music; when nothing of it is
 * left, the ordinary search runs as if there were no request. That search takes the first source
 * with a listed track, the zone before the map, and does not mix the two.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "audio/sounds.h"
#include "combat/combat.h"
#include "core/game_state.h"
#include "world/maps.h"
#include "base/rng.h"

namespace gravindor {

namespace {

const std::vector<std::string> kDefaultBattleTracks = {"sfx/music/battle1.ogg", "sfx/music/battle2.ogg"};
const std::vector<std::string> kDefaultBossTracks = {"sfx/music/boss battle1.ogg"};

bool in_archive(const std::string& track) {
    return std::find(sounds::all_music.begin(), sounds::all_music.end(), track) != sounds::all_music.end();
}

// Order and duplicates are kept, so a track listed twice stands twice in the draw.
std::vector<std::string> present(const std::vector<std::string>& tracks) {
    std::vector<std::string> out;
    for (const std::string& t : tracks)
        if (in_archive(t)) out.push_back(t);
    return out;
}

// A source's combat_music: only a list counts, and only its texts.
std::vector<std::string> combat_tracks(const Json* source) {
    std::vector<std::string> out;
    if (!source || !source->is_object()) return out;
    auto it = source->find("combat_music");
    if (it == source->end() || !it->is_array()) return out;
    for (const Json& t : *it)
        if (t.is_string()) out.push_back(t.get<std::string>());
    return out;
}

bool empty_source(const Json* source) {
    return !source || source->is_null() || (source->is_object() && source->empty());
}

std::string chosen(std::string track) {
    player.battle_track = track;
    return track;
}

}  // namespace

std::string pick_combat_music() {
    const Json& request = player.boss_music;
    // Null, false, an empty text and an empty list mean no request. Anything else counts, and a
    // value that is neither text nor list, such as true, asks for the boss tracks.
    bool requested = !request.is_null() && !(request.is_boolean() && !request.get<bool>()) &&
                     !(request.is_string() && request.get<std::string>().empty()) &&
                     !(request.is_array() && request.empty());
    if (requested) {
        std::vector<std::string> candidates;
        if (request.is_array()) {
            for (const Json& t : request)
                if (t.is_string()) candidates.push_back(t.get<std::string>());
        } else if (request.is_string()) {
            candidates.push_back(request.get<std::string>());
        } else {
            candidates = sounds::boss_battle_music.empty() ? kDefaultBossTracks : sounds::boss_battle_music;
        }
        std::vector<std::string> left = present(candidates);
        // A request that names only unlisted tracks still gets boss music if there is some.
        if (left.empty())
            left = present(sounds::boss_battle_music.empty() ? kDefaultBossTracks : sounds::boss_battle_music);
        if (!left.empty()) return chosen(rng::choice(left));
    }

    std::vector<std::string> candidates;
    if (grid_map* map = player.location) {
        const Json* zone = map->encounter_zone();
        const overworld* ow = dynamic_cast<const overworld*>(map);
        // The cast gives null for a map that is no overworld, and its info is used instead.
        const Json* base = ow ? &ow->zone_base : map->info.get();
        for (const Json* source : {zone, base}) {
            if (empty_source(source)) continue;
            candidates = present(combat_tracks(source));
            if (!candidates.empty()) break;
        }
    }
    // This last resort skips the sounds::all_music check, so the draw below always has a track to
    // pick. A battle_music list of any size but two gives way to the two defaults.
    if (candidates.empty())
        candidates = sounds::battle_music.size() == 2 ? sounds::battle_music : kDefaultBattleTracks;
    return chosen(rng::choice(candidates));
}

}  // namespace gravindor
