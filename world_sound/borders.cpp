// What walls and edges sound like: the cue when a side of the hero turns blocked or open, and the
// sea, river, rock and woods loops of a map's border and of named walls near the hero.

#include <algorithm>
#include <cctype>
#include <map>

#include "audio/sounds.h"
#include "base/game_clock.h"
#include "core/game_state.h"
#include "base/pyrules.h"
#include "base/rng.h"
#include "sensing/sensing.h"
#include "base/state_record.h"
#include "world_sound/world_sound.h"
#include "tables/tables.h"

namespace gravindor {

namespace {

constexpr std::array<std::string_view, 4> kDirections = {"left", "right", "down", "up"};

// The wall time before which border_soundscape does nothing; 0 lets the next call through at once.
double next_soundscape = 0;

struct LoopRecord {
    std::optional<SoundHandle> ch;
    // Compared with what the channel is playing now, so that a channel since given to another
    // sound is not taken for this loop and turned up or down.
    mixer::Sound snd;
    VolumePair vol{0, 0};
    // The earliest wall time at which this loop may be started again.
    double next = 0;
};
std::map<LoopKey, LoopRecord> live_loops;

// Names a side by its step on the map, not by left or right: {-1, 0} gives "-1,0".
std::string step_key(Tile v) {
    return std::to_string(v[0]) + "," + std::to_string(v[1]);
}


// Paths with no loaded sound are left out, so the result can be shorter than the list, or empty.
std::vector<mixer::Sound> sounds_of(const std::vector<std::string>& paths) {
    std::vector<mixer::Sound> out;
    for (const auto& p : paths)
        if (const mixer::Sound* s = sounds::all_sfx.find(p)) out.push_back(*s);
    return out;
}

// The point is looked up at each call, so the sound follows the edge as the hero moves. With no
// edge_point set, or no point from it, the sound sits on the hero.
Anchor edge_anchor(std::string kind, std::string direction) {
    return [kind = std::move(kind), direction = std::move(direction)] {
        if (spatial::edge_point)
            if (auto p = spatial::edge_point(kind, direction)) return *p;
        return WorldPoint{static_cast<double>(player.coords[0]), static_cast<double>(player.coords[1])};
    };
}

std::function<mixer::Sound()> pick_among(std::vector<mixer::Sound> sounds) {
    return [sounds = std::move(sounds)]() -> mixer::Sound {
        // choice needs at least one element. live_loop takes the empty sound as nothing to play.
        if (sounds.empty()) return {};
        return rng::choice(sounds);
    };
}

}  // namespace

// ---- Side-wall cues

int side_blocked(Tile step) {
    if (!player.location) return 1;
    const grid_map& loc = *player.location;
    const Tile t{player.coords[0] + step[0], player.coords[1] + step[1]};
    // Asked before the bounds and the walls, so a hole counts as open even where the tile lies
    // outside the map's box.
    if (is_wall_hole(loc, t)) return 0;
    // The box is ordered x low, x high, y low, y high, and its edges are inside. With [0, 10, 0,
    // 5], x = 10 goes on to the wall test and x = 11 is blocked.
    if (const Json* c = loc.find("coords"); c && c->is_array() && c->size() >= 4) {
        if (t[0] < (*c)[0].get<double>() || t[0] > (*c)[1].get<double>() || t[1] < (*c)[2].get<double>() ||
            t[1] > (*c)[3].get<double>())
            return 1;
    }
    return tile_is_wall(loc, t) ? 1 : 0;
}

// A word with no direction vector counts as open, whereas the Tile form answers blocked when there
// is no map.
int side_blocked(std::string_view side) {
    auto v = dir_vec(Direction(std::string(side)));
    return v ? side_blocked(*v) : 0;
}

void sidecheck(const std::optional<std::string>&) {
    if (setup.blind_nav_cues == 0) return;
    auto d = head_vec(player.facing);
    if (!d) return;
    // The map's address serves only as a mark to tell one map from another; it is never turned
    // back into a pointer.
    const auto loc = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(player.location));
    Json tiles = Json::object();
    // Each heading is recorded, not just the two sides. When the hero turns on the spot, the new
    // sides are compared with their own earlier state, so turning alone gives no cue.
    for (const auto& [word, step] : HEAD_VEC) tiles[step_key(step)] = side_blocked(step);
    // The old state is copied before it is replaced. The new one is stored even when no cue
    // follows, so the first check on a map only sets what later checks compare with.
    Json prev = player.side_prev;
    player.side_prev = Json{{"loc", loc}, {"tiles", tiles}};
    if (!prev.is_object() || prev.value("loc", Json(nullptr)) != Json(loc)) return;

    // The heading turned a quarter each way: for d = (0, 1), left is (-1, 0) and right is (1, 0).
    const std::array<std::pair<bool, Tile>, 2> sides = {
        {{true, {-(*d)[1], (*d)[0]}}, {false, {(*d)[1], -(*d)[0]}}}};
    for (const auto& [left, v] : sides) {
        const std::string key = step_key(v);
        const Json now_value = tiles[key];
        if (prev["tiles"].value(key, Json(nullptr)) == now_value) continue;
        const mixer::Sound& sound = now_value == 1 ? sounds::left_right_block : sounds::left_right_clear;
        const WorldPoint at{static_cast<double>(player.coords[0] + v[0]),
                            static_cast<double>(player.coords[1] + v[1])};
        if (spatial_on()) {
            // A cue the positional audio declines is not heard: half a cue from the wrong place
            // would mislead more than silence.
            if (spatial::play)
                spatial::play(
                    sound, [at] { return at; }, 0.35, 1.6);
        } else if (left) {
            // The two volumes are left and right, so the cue comes from one speaker alone.
            sounds::sound_play(sound, 0.35, 0.0);
        } else {
            sounds::sound_play(sound, 0.0, 0.35);
        }
    }
}

// ---- Border soundscape

std::optional<std::vector<mixer::Sound>> border_sound_choice() {
    // nullopt means the border has no sound of its own. An empty list is also possible, when a set
    // is found but none of its files are loaded, so callers test for both.
    if (!player.location) return std::nullopt;
    const Json* border = player.location->find("border");
    if (!border || border->is_null()) return std::nullopt;
    const Json* kind = player.location->find("border_sound");
    // A border_sound named on the map comes before the border's text. A name that is in no set
    // falls through to the match by text.
    if (kind && kind->is_string()) {
        const std::string& k = kind->get_ref<const std::string&>();
        if (k == "none") return std::nullopt;
        for (const auto& [name, paths] : tables::BORDER_SOUND_SETS)
            if (name == k) return sounds_of(paths);
    }
    if (!border->is_string()) return std::nullopt;
    const std::string text = py::lower(border->get<std::string>());
    std::optional<std::vector<mixer::Sound>> found;
    // The search does not stop at the first match, so when two entries list the same text the
    // later one wins.
    for (const auto& entry : tables::borders_list)
        if (std::find(entry.texts.begin(), entry.texts.end(), text) != entry.texts.end())
            found = sounds_of(entry.sounds);
    return found;
}

std::optional<NearWall> landscape(const std::string& direction) {
    return nearest_wall(Direction(direction));
}

std::optional<std::pair<std::string, VolumePair>> soundscape(const std::string& direction,
                                                             std::optional<NearWall> l) {
    if (!l) l = landscape(direction);
    if (!l) return std::nullopt;
    // Placed audio does the panning itself, so both sides get the same level by distance alone. In
    // stereo the pan has to come from the direction and the hero's heading.
    if (spatial_on()) {
        double v = dist_vol(l->second).value_or(0.0);
        return std::pair{l->first, VolumePair{v, v}};
    }
    return std::pair{l->first, direction_volume(direction, player.facing, l->second)};
}

// Keeps at most one loop per key and is meant to be called over and over. A running loop only has
// its volume changed; otherwise a new one starts if it would be heard and its gap has passed. No
// volume means silence, not removal.
void live_loop(const LoopKey& key, std::optional<VolumePair> vol, const std::function<mixer::Sound()>& pick,
               double gap, const Anchor& anchor) {
    const double now = game_clock::wall_time();
    auto found = live_loops.find(key);
    LoopRecord* cur = found == live_loops.end() ? nullptr : &found->second;
    const bool silent = !vol || ((*vol)[0] <= 0 && (*vol)[1] <= 0);
    // Rounded to three places, so that 0.3001 and 0.3004 count as the same level and the channel
    // is left alone.
    const VolumePair v =
        silent ? VolumePair{0, 0} : VolumePair{py::round((*vol)[0], 3), py::round((*vol)[1], 3)};

    if (cur && cur->ch && cur->ch->get_busy() && cur->ch->get_sound() == cur->snd) {
        if (v != cur->vol) {
            cur->ch->set_volume(v[0], v[1]);
            cur->vol = v;
        }
        return;
    }
    if (silent) return;
    // The gap counts from the last start, not from the end. With a gap of 1.5, a sound started at
    // 10.0 that ends at 10.8 may start again at 11.5.
    if (cur && now < cur->next) return;
    mixer::Sound sound = pick ? pick() : mixer::Sound();
    if (!sound) return;

    std::optional<SoundHandle> handle;
    if (anchor && spatial_on() && spatial::play) {
        if (auto voice = spatial::play(sound, anchor, std::max(v[0], v[1]), 1.6))
            handle = SoundHandle::placed(std::move(voice));
    }
    // Unlike the side cues, a loop that could not be placed is still played, in plain stereo.
    if (!handle) {
        if (auto ch = sounds::sound_play(sound, v[0], v[1])) handle = SoundHandle::stereo(*ch, sound);
    }
    // Stored even when nothing started, so a failed try also waits out the gap instead of being
    // repeated at each pass.
    LoopRecord rec;
    rec.ch = handle;
    rec.snd = handle ? handle->get_sound() : mixer::Sound();
    rec.vol = v;
    rec.next = now + gap;
    live_loops[key] = std::move(rec);
}

// The channels are stopped first, since clearing the map drops the only handles kept here.
// Resetting the time lets the next pass run at once.
void clear_soundscape() {
    for (auto& [key, loop] : live_loops)
        if (loop.ch) loop.ch->stop();
    live_loops.clear();
    next_soundscape = 0;
}

void border_soundscape() {
    const double now = game_clock::wall_time();
    if (now < next_soundscape) return;
    // Limits the work to about 20 passes a second, however often this is called.
    next_soundscape = now + 0.05;

    const auto sounds = border_sound_choice();
    for (std::string_view dir_view : kDirections) {
        const std::string dir(dir_view);
        std::optional<VolumePair> vol;
        if (sounds && !sounds->empty()) {
            auto dist = workout_border_distance(Direction(dir));
            // The border is heard from 0 to 2 tiles away. The placed branch reads dist_vol without
            // a test, so dist_vol must have a value over this whole span.
            if (dist && *dist >= 0 && *dist <= 2) {
                if (spatial_on()) {
                    double v = *dist_vol(*dist);
                    vol = VolumePair{v, v};
                } else {
                    vol = direction_volume(dir, player.facing, *dist);
                }
            }
        }
        // Called even when vol is empty: that is what turns a running loop down once the hero has
        // moved away. The index -1 belongs to the border, as terrain loops use their place in
        // borders_list.
        live_loop({"border", dir, -1}, vol, pick_among(sounds ? *sounds : std::vector<mixer::Sound>{}), 1.5,
                  edge_anchor("border", dir));
    }
    for (std::string_view dir_view : kDirections) {
        const std::string dir(dir_view);
        const auto sc = soundscape(dir);
        // Each entry is visited for each direction, not just the one that matches, so when the
        // wall ahead changes from one kind to another the old loop is silenced as the new one
        // starts.
        for (std::size_t i = 0; i < tables::borders_list.size(); ++i) {
            const auto& entry = tables::borders_list[i];
            std::optional<VolumePair> vol;
            if (sc && sc->second != VolumePair{0, 0}) {
                const std::string name = py::lower(sc->first);
                if (std::find(entry.texts.begin(), entry.texts.end(), name) != entry.texts.end())
                    vol = sc->second;
            }
            live_loop({"terrain", dir, static_cast<int>(i)}, vol, pick_among(sounds_of(entry.sounds)), 1.5,
                      edge_anchor("wall", dir));
        }
    }
}

namespace {
const state_record::Register borders_game_state = GRAVINDOR_STATE(
    "gravindor::(anonymous namespace)::", Lasts::game, Stage::sound_and_view, clear_world_sounds, next_soundscape, live_loops);
}  // namespace

}  // namespace gravindor
