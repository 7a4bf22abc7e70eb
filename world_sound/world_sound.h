// How the world is heard: fixtures and wall hangings as things with names, texts and places, their
// ambient loops and the wall-clock ticks, the cue loops of things and people, minstrels, NPC
// mutterings, side-wall cues and the border soundscape, all placed in stereo (or in 3D once the
// positional audio is installed). The main loop runs the per-frame passes, the hero's step runs
// sidecheck, the world building runs upgrade_npcs, and readouts ask fixtures_of / hangings_of.
// Its files: world_sound/fixtures.cpp, world_sound/ambient.cpp, world_sound/things.cpp,
// world_sound/mutter.cpp, world_sound/borders.cpp, world_sound/npcs.cpp and world_sound/place.cpp
// (handles, stereo placement, bearings and the slots the world sounds install).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "audio/mixer.h"
#include "base/hook_slots.h"
#include "base/json.h"
#include "world/world_objects.h"

namespace gravindor {

class hero;
class grid_map;
class npc;
class item;

// A place in tiles that may be fractional (a walking person, a point beyond the map's edge).
using WorldPoint = std::array<double, 2>;
// Gives the current place of a sound's source; called when the sound starts (and, in 3D, every
// frame after).
using Anchor = std::function<WorldPoint()>;
// [left, right], each 0 to 1.
using VolumePair = std::array<double, 2>;

// ---- Handles of world sounds

// A sound placed in 3D by the positional audio. Whoever builds the positional audio derives from
// this; nothing in the flat game makes one.
class PlacedVoice {
  public:
    virtual ~PlacedVoice() = default;
    virtual bool get_busy() const = 0;
    virtual mixer::Sound get_sound() const = 0;
    // The loudness becomes the larger of the two; without right, left alone.
    virtual void set_volume(double left, std::optional<double> right) = 0;
    virtual double get_volume() const = 0;
    virtual void stop() = 0;
    // The least share of the muffled copy in the voice's mix, 0 to 1.
    double extra_muffle = 0.0;
};

// One play of a world sound: a stereo mixer channel or a placed voice, driven alike. A stereo
// handle answers only for its own play: once the channel has gone on to another play (another
// sound, or the same sound started again by someone else) the handle reports not busy and no
// sound, and changes nothing on the channel.
class SoundHandle {
  public:
    // Takes a play that just started on `ch` through the world sounds; the channel's earlier
    // handles go stale.
    static SoundHandle stereo(mixer::Channel ch, mixer::Sound sound);
    static SoundHandle placed(std::shared_ptr<PlacedVoice> voice);

    bool get_busy() const;
    mixer::Sound get_sound() const;
    // One value: the whole voice at v (both sides of a stereo channel alike).
    void set_volume(double v) const;
    void set_volume(double left, double right) const;
    double get_volume() const;
    void stop() const;
    // False for a handle that takes no extra muffle (a stereo channel).
    bool set_extra_muffle(double muffle) const;
    bool is_placed() const { return voice_ != nullptr; }
    // The mixer channel of a stereo handle.
    std::optional<int> channel_index() const;

  private:
    bool own() const;

    std::shared_ptr<PlacedVoice> voice_;
    std::optional<mixer::Channel> channel_;
    mixer::Sound sound_;
    std::uint64_t serial_ = 0;
};

// ---- The positional audio's slots. Empty while the game has no 3D sound: spatial_on() is then
// false and every world sound is stereo.
namespace spatial {
// The positional audio exists and its 3D manager is up.
extern hook_slots::Hook<bool()> ok;
// A voice at the anchor's place at `gain` (height in units above the floor), or null when it
// declines the sound.
extern hook_slots::Hook<std::shared_ptr<PlacedVoice>(const mixer::Sound& sound, Anchor anchor, double gain,
                                                    double height)>
    play;
// The sound's 3D copy is still being made.
extern hook_slots::Hook<bool(const mixer::Sound& sound)> pending;
// The point dist + 1 tiles from the listener in the direction ("border": beyond the map's edge,
// else the wall tile), or nothing.
extern hook_slots::Hook<std::optional<WorldPoint>(const std::string& kind, const std::string& direction)>
    edge_point;
}  // namespace spatial

// ---- What the world sounds ask of other parts. The defaults stand until those parts install
// their own; tests put doubles in their place.
namespace world_sound_hooks {
// The holiday seasons. Defaults: no season; no note.
extern hook_slots::Hook<std::optional<std::string>()> holiday_mode;
extern hook_slots::Hook<std::string()> fireplace_note;
}  // namespace world_sound_hooks

// State of one game: the loops and ticks that follow fixtures, hangings and things, the border
// soundscape's loops, the mutterings' states, and the fixtures and hangings built from the maps.
// A new game stops those loops and forgets them all.
void clear_world_sounds();
// State of the process: the made ambient loops and tick, forgotten as a fresh process has them
// (the hooks above and the positional audio's slots go back with every other slot).
void reset_world_sound_setup();


// ---- Fixtures on the map

class fixture {
  public:
    // Throws for a record that cannot be made into a fixture (no usable coords).
    fixture(grid_map* loc, const Json& d);

    static constexpr std::string_view type = "fixture";
    static constexpr int passable = 1;
    static constexpr bool destroyed = false;
    static constexpr int reach = 1;

    // The tile of it nearest the hero while the hero is on its map, else nearest [0, 0].
    Tile coords() const;
    std::string text() const;
    // Solid, on the hero's map outside map mode, and holding the tile the hero faces.
    bool in_front() const;
    std::uint64_t object_id() const { return object_id_; }

    grid_map* location = nullptr;
    Json dict;  // a copy of the data record it was made from
    std::string kind;
    Rect rect{0, 0, 0, 0};
    std::string name;
    bool solid = false;
    std::optional<std::string> sound_kind;

  private:
    std::uint64_t object_id_;
};

void sync_fixture_walls(grid_map& loc);
// One sentence about the sundial's shadow at the game time.
std::string sundial_reading();
// The map's fixtures, own then seasonal, rebuilt whenever their data changes.
const std::vector<std::shared_ptr<fixture>>& fixtures_of(grid_map* loc);
std::shared_ptr<fixture> fixture_in_front();
// Forgets every map's fixtures (the holiday seasons on a change of season).
void clear_fixture_cache();

// ---- Wall hangings on the map

class wall_hanging {
  public:
    // Throws for a record without usable coords.
    wall_hanging(grid_map* loc, const Json& d);

    static constexpr std::string_view type = "hanging";
    static constexpr int passable = 1;
    static constexpr bool destroyed = false;
    static constexpr int reach = 1;

    std::string text() const;
    bool in_front() const;
    std::uint64_t object_id() const { return object_id_; }

    grid_map* location = nullptr;
    Json dict;
    Tile coords{0, 0};  // the wall tile
    std::string kind;
    std::string name;
    std::string face;  // "n", "s", "e" or "w"
    Tile front{0, 0};  // the floor tile it looks onto

  private:
    std::uint64_t object_id_;
};

const std::vector<std::shared_ptr<wall_hanging>>& hangings_of(grid_map* loc);
// The nearest hanging the hero stands before and faces; the earlier one on a tie.
std::shared_ptr<wall_hanging> hanging_in_front();

// ---- NPC gender and starter mutterings

inline constexpr std::array<double, 2> MUTTER_GAP{15, 40};
inline constexpr double MUTTER_GAP_SCALE = 0.4;
inline constexpr double MUTTER_GAP_MIN = 4.0;
inline constexpr double MUTTER_GAIN = 1.0;
inline constexpr double MUTTER_MUFFLE = 0.12;
inline constexpr int MUTTER_AT_ONCE = 3;

extern const std::vector<std::pair<std::string, std::string>> NPC_MUTTER_BY_ID;
extern const std::map<std::string, std::vector<std::string>> NPC_MUTTER_DEFAULTS;
extern const std::map<std::string, std::array<double, 2>> NPC_MUTTER_GAP_BY_KIND;

std::string npc_gender_for(const Json& d);
std::optional<std::string> default_mutter_kind(const Json& d);
// Adds the missing "gender", "mutters" and "mutter_gap" keys; never changes a key that is there.
void upgrade_npcs(const std::vector<Record>& dicts);

// ---- Synthesised ambient loops

// Hearing range by sound kind; other kinds 9.
double ambient_range(const std::string& kind);
// The recorded loop of the kind, else one made in code once per run; no sound when none can be had.
mixer::Sound ambient_sound(const std::string& kind);
void fixture_sounds();

// ---- Wall clock ticks

inline constexpr double CLOCK_TICK_RANGE = 7;
mixer::Sound clock_tick_sound();
void clock_ticks();

// ---- Bearing words and direction volumes

// Where the offset (east, north) lies from the hero's facing: "here", "straight ahead", ...
std::string bearing_words(double dx, double dy);
// Loudness by distance in tiles (0, 1, 2), ahead and behind; nothing for any other distance.
std::optional<double> dist_vol(int dist);
std::optional<double> behind_vol(int dist);
VolumePair direction_volume(std::string_view dir, std::string_view facing, std::optional<int> dist);

// ---- World sound placement

bool spatial_on();
// The hero's facing splits `gain` between the sides; the near side stays at full gain.
VolumePair stereo_for(WorldPoint point, double gain);
// The place of a thing, followed as it moves; where it last stood once it is gone.
Anchor anchor_of(const item& x);
// One play of the sound from the anchor's place at `gain`: in 3D when on, else stereo. Nothing
// when nothing started.
std::optional<SoundHandle> play_world(const mixer::Sound& sound, const Anchor& anchor, double gain);
// The same from a tile that stays where it is.
std::optional<SoundHandle> play_world(const mixer::Sound& sound, Tile tile, double gain);
// The tiles from a to b, both ends included (each coordinate cut toward zero first).
std::vector<Tile> get_line(WorldPoint a, WorldPoint b);
// The compass word in map mode, else the bearing words.
std::string where_is(Tile coords);

// ---- Side-wall cues

// 1 when the neighbouring tile in that direction is blocked (a wall, or off the map), else 0.
int side_blocked(Tile step);
int side_blocked(std::string_view side);
// After each completed step: a cue from the side that has turned blocked or open.
void sidecheck(const std::optional<std::string>& dir = std::nullopt);

// ---- Item and NPC sound loops

struct LiveRecord {
    SoundHandle ch;
    mixer::Sound snd;
    VolumePair vol{0, 0};
    item* thing = nullptr;
};
// The plays of things, keyed by the thing's object_id, in the order they started.
const std::vector<std::pair<std::uint64_t, LiveRecord>>& obj_live();

void do_main_sounds();
void stop_stale_item_sounds(const std::vector<item*>& items);
void obj_sound(hero& player, item* thing);

// ---- Minstrels and performances

inline constexpr double MINSTREL_RANGE = 14;
inline constexpr double MINSTREL_HOLD = 0.6;
extern const std::vector<std::string> MINSTREL_INTROS;

struct Concert {
    bool on = false;
    double bpm = 110.0;
    grid_map* loc = nullptr;
    bool hold = false;
};
extern Concert CONCERT;

// The piece the minstrel plays next, or no sound: ask again shortly.
mixer::Sound minstrel_pick(npc& item);
std::vector<mixer::Sound> season_songs_of(npc& item);
// How many (minstrel, season) song lists are held decoded.
std::size_t season_song_lists_held();

struct PerformanceState {
    bool performing = false;
    double bpm = 105.0;
    // Nothing: the whole map (a concert); else the minstrels playing.
    std::optional<std::vector<WorldPoint>> where;
};
PerformanceState performance_state();

// ---- NPC mutterings

struct MutterState {
    double next = 0;
    std::optional<std::string> last;
    std::optional<SoundHandle> voice;
    std::optional<std::string> line;
};
// The state of a person once met, or null.
MutterState* mutter_state(const npc& n);
void mutterings();
// A greeting of `seconds` started at `start` for this person: its muttering stops and waits.
void hold_mutter(const npc& n, double start, double seconds);

// ---- Border soundscape

// [wall name, distance] of the nearest wall within three tiles in a map direction.
using NearWall = std::pair<std::string, int>;

// The sounds of the hero's map border, or nothing.
std::optional<std::vector<mixer::Sound>> border_sound_choice();
std::optional<NearWall> landscape(const std::string& direction);
std::optional<std::pair<std::string, VolumePair>> soundscape(const std::string& direction,
                                                             std::optional<NearWall> l = std::nullopt);
// Keys: ("border", direction) or ("terrain", direction, i).
using LoopKey = std::tuple<std::string, std::string, int>;
void live_loop(const LoopKey& key, std::optional<VolumePair> vol, const std::function<mixer::Sound()>& pick,
               double gap = 1.5, const Anchor& anchor = {});
void border_soundscape();

}  // namespace gravindor
