// The things placed on maps: the base `item` (tile or footprint, ground sounds, Enter, save hooks)
// and its kinds (plain things, obstacles and guardians, chests, exits with travel between maps),
// the key items that remove obstacles, the navigation beacon, and the door into the map builder.
// The world building makes them from the data, the main loop and the hero call Enter, travel and
// the beacon, and saving reaches them through do_save / do_restore. Main thread only.
// Its files: world/world_objects_item.cpp, world/world_objects_obstacle.cpp,
// world/world_objects_chest.cpp, world/world_objects_exit.cpp, world/world_objects_treasure.cpp,
// world/world_objects_beacon.cpp, world/world_objects_builder.cpp, world/world_objects_records.cpp
// and world/world_objects_hooks.cpp (the hooks:: slots); world/world_objects_detail.h is shared by
// these sources and the maps.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "audio/mixer.h"
#include "base/build_settings.h"
#include "base/hook_slots.h"
#include "base/json.h"
#include "base/pyvalue.h"
#include "core/speaking.h"
#include "world/world_lists.h"

namespace gravindor {

class hero;
class grid_map;
struct MapPoint;

using Tile = std::array<int, 2>;  // [x, y]; x grows to the east, y to the north
using Rect = std::array<int, 4>;  // [x1, x2, y1, y2], both ends included

// A world record that cannot be built: the message names the kind of thing, the record (its id or
// name), the key, the value found and what was expected.
class WorldDataError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// ---- Headings and small questions about where things are

// The eight headings, clockwise from north.
inline constexpr std::array<std::string_view, 8> HEAD8 = {"up",   "upright",  "right", "downright",
                                                          "down", "downleft", "left",  "upleft"};
// The unit step of a heading (HEAD_VEC); nothing for a word that is no heading.
std::optional<Tile> head_vec(std::string_view heading);

inline constexpr double OBJECT_DETECTION_RANGE = 8;

bool in_rect(Tile coords, Rect rect);
// The tile of `rect` nearest `frm`.
Tile closest_point(Tile frm, Rect rect);
// Straight-line distance in tiles.
double calculate_distance(Tile a, Tile b);
// An angle in radians as degrees.
double degrees(double radians);
// The compass word of `to` seen from `from`: "north", "northeast", ..., "here".
std::string get_sound_direction(Tile from, Tile to);
// 1.5 when the hero faces a diagonal heading, else 1.
double reach_limit();
// A battle is on.
bool in_combat();
// The game hour is 18 or later, or before 6.
bool is_night();
// "morning", "afternoon", "evening" or "night" for the game hour.
std::string workout_tod();
// The things on the hero's map: not destroyed, their "min_level" reached, in item_list order.
std::vector<item*> workout_items();

// A beacon target: what the beacon menu lists.
struct NearbyThing {
    std::string name;
    std::string map;  // the map's name
    Tile coords{0, 0};
    // A thing inside a building the hero is not in: the building ("the mustering tent") and the
    // doorway nearest the hero that leads to it.
    std::string building;
    std::optional<Tile> doorway;
    // The building's name as its walls give it.
    std::string building_walls;
};

class lockable_item;
struct BuilderKit;

// ---- What these objects ask of the later parts of the game. Each part installs its own at
// start-up; until then the default described here stands (tests put doubles in their place).
namespace hooks {

// Game core. Default: nothing.
extern hook_slots::Hook<void(const std::optional<std::string>& sound, int loop)> background_music;

// Menus. holdup(0) waits for a key unless story text scrolls by itself; holdup(1) says "Press any
// key to continue." first. Defaults: nothing.
extern hook_slots::Hook<void(int x)> holdup;
extern hook_slots::Hook<void(const std::string& item, const std::string& what)> set_quick_item;
// The list menu and the prompts that placed things ask through: scroll_menu answers the 1-based
// entry chosen and nothing on Escape, error sounds the error beep and says x, and the builder's
// kit takes text_box, ask_y_or_n and return_to_main. Defaults: nothing chosen; nothing; empty
// answers; nothing.
extern hook_slots::Hook<std::optional<int>(const std::vector<std::string>& l, bool esc,
                                           const std::optional<std::string>& msg, SDL_Surface* portrait)>
    scroll_menu;
extern hook_slots::Hook<void(const std::optional<std::string>& x)> error;
extern hook_slots::Hook<PyValue(const std::string& msg, const std::string& mode)> text_box;
extern hook_slots::Hook<int(const std::string& x)> ask_y_or_n;
extern hook_slots::Hook<void()> return_to_main;


// The map builder; empty while the build has none.
extern hook_slots::Hook<void(const BuilderKit& kit)> run_builder;

}  // namespace hooks

// ---- Placed things

class item {
  public:
    // A registered single-tile thing with the base defaults.
    item(std::string name, grid_map* world, Tile coords);
    item(const item&) = delete;
    item& operator=(const item&) = delete;
    // Leaves every list it is in.
    virtual ~item();

    // The anchor, or for a footprint its tile nearest the hero (the south-west corner while the
    // hero is on another map).
    Tile coords() const;
    // Moves the anchor; a thing with a footprint stays where it is.
    void set_coords(Tile c);
    // [wide, deep] in tiles, east and north of the anchor. A missing, short or non-numeric size,
    // or [1, 1], leaves the thing as it is.
    void set_footprint(const Json& size);
    // Every tile covered, x outer, y inner, both ascending.
    std::vector<Tile> tiles() const;
    bool covers(int x, int y) const;
    // "%n", "%p", "%l", "%boss", "%b2", "%elder" and "%tod" filled in.
    std::string subs(const std::string& msg) const;
    // The ground sounds of a kind word ("swamp", "sign", "tree", ...); other words keep them.
    void workout_sounds(const Json& kind);
    // Gone from the world; an obstacle's id joins the hero's open_chests.
    void do_destroy();
    // The first map of world_list bearing the name, or null; its number, or the number of maps.
    static grid_map* workout_map(const std::string& name);
    static int workout_map2(const std::string& name);
    virtual void press_enter();
    virtual void do_reward() {}
    virtual void do_save() {}
    virtual void do_restore() {}
    // The hero faces the thing: within 45 degrees either side of its heading, or on it.
    bool get_facing(const hero& player) const;
    // "north", "south", "east" or "west" by `steps` tiles; a footprint thing stays.
    void move(const std::string& dir, int steps);
    // Unique for the run and never reused; tables keyed by a thing use it.
    std::uint64_t object_id() const { return object_id_; }

    Tile _c;
    std::optional<Rect> rect;
    grid_map* location = nullptr;
    mixer::Sound ground1_sound;  // below the hero; none: silent
    mixer::Sound ground2_sound;  // above the hero
    double range = OBJECT_DETECTION_RANGE;
    std::string name;
    int passable = 0;
    std::optional<std::string> enter_msg;  // nothing or empty: no line
    Json reward = 0;                       // 0: none
    int silent = 0;
    std::array<double, 2> sound_time{0.0, 1.5};  // [wall-clock time of the next loop, unused]
    bool destroyed = false;
    Record dict;  // the data record, null for a thing made in code

  private:
    std::uint64_t object_id_;
};

// The live thing of the run with this object id, or null once it is gone.
const item* live_item(std::uint64_t id);
// Where the thing stands each time it is asked; once the thing is gone (a new game clears the
// world while its sounds still play), where it last stood.
std::function<Tile()> follow(const item& x);

// The record's "sound_below" / "sound_above" over the ground sounds: an empty value silences that
// side, a path of the sound table takes its place, an unknown path changes nothing.
void apply_custom_sounds(item& obj, const Json& data);

// The guardians' monster ids already logged as naming no monster, each once a process (a map's
// every step would repeat them); forgotten only when a test case needs a fresh process's log.
void forget_reported_monster_ids();

// A plain thing built from one record.
class nicknack : public item {
  public:
    explicit nicknack(Record d);
    Json type;
};

// Rock falls, ice, fog, signs, figures that answer, swamp tiles and guardians.
class obstacle : public item {
  public:
    explicit obstacle(Record d);
    ~obstacle() override;

    void do_save() override;
    void do_restore() override;
    void press_enter() override;
    // A guardian's fight: the hero must win it to pass.
    void challenge();

    std::optional<std::string> destroy_msg;
    std::string type;
    std::string id;
    std::string curse_msg;
    std::string frog_msg;
};

// The lock an exit or chest carries: an empty lock_msg means open; small_key marks a lock an
// enchanted key or a thief can open.
class lockable_item : public item {
  public:
    using item::item;
    bool small_key = false;
    std::string lock_msg;
    bool pickable = true;
    mixer::Sound locked_sound;
    mixer::Sound unlocked_sound;
    std::string id;
};

class chest : public lockable_item {
  public:
    explicit chest(Record d);
    ~chest() override;

    // Makes the container sounds of every kind among these records at once, before the chests
    // are built one by one.
    static void prepare_sounds(const Json& records);

    void press_enter() override;
    void reward_stuff();

    Json type;  // [], ["gold", n], ["key", n], ["monster", id] or [catalogue entry, n]
    mixer::Sound open_sound;
};

class exit : public lockable_item {
  public:
    explicit exit(Record d);
    ~exit() override;

    // The ground, passing, locked and unlocked sounds of the exit's type.
    void workout_sounds();
    void do_save() override;
    void do_restore() override;
    void do_reward() override {}
    void press_enter() override;
    // The hero's map and the exit's tile one step back against the hero's facing.
    MapPoint workout_return_coords() const;
    // The journey: the checks in order, then the hero moves to [dx, dy] on the destination.
    void auto_move();

    std::optional<std::string> dest;  // the destination map's name; nothing when it names no map
    int dx = 0;
    int dy = 0;
    mixer::Sound exit_sound;
    Json type;
    Json curse_lock = 0;
};
using exit_class = exit;

// ---- Key items

class treasure {
  public:
    explicit treasure(Record d);
    treasure(const treasure&) = delete;
    treasure& operator=(const treasure&) = delete;
    ~treasure();

    // The bag's menu for the treasure: use it, or add or remove it as a quick item.
    void do_huh();
    // The obstacle this treasure removes where the hero stands and faces, or null.
    obstacle* is_valid() const;
    void use();

    std::string name;
    std::string sound_type;  // "sound" plays a sound, anything else a music track
    std::string sound;
    std::string use_msg;
    Record dict;
    std::string id;
};

// ---- The navigation beacon

class nav_beacon {
  public:
    nav_beacon();

    // Sets the beacon at `coords` on the hero's map; the first argument is not read.
    void set_new(const std::string& location, Tile coords);
    void do_clear();
    // The next ping when it is due; `moved` is not read.
    void do_sound(int moved = 0);
    void beacon_distance();
    void beacon_menu();
    // Sets the beacon on `target`, inside `building` on the hero's map, to lead first to the
    // building's `doorway` and, once the hero stands in it or inside, on to the target itself.
    void set_through(const std::string& name, Tile target, const std::string& building, Tile doorway);
    // Moves the beacon between the doorway and the target behind it as the hero goes in or out, and
    // from one way between a place's parts to the next as he walks; only his steps move it, not
    // the map's cursor.
    void lead_on();
    // Once the hero stands before the person or the thing the beacon leads to (one he cannot stand
    // on), facing it, or on the ground it leads to (a doorway, a ford, a mark), says "You are
    // there." and clears the beacon; true when it did.
    bool reached_target();

    std::string location = "death";  // the map's name; "death" while none is set
    Tile coords{-99, 99};
    mixer::Sound ground1_sound;  // the ping of a target not to the south
    mixer::Sound ground2_sound;  // to the south, south-west or south-east
    double sound_time = 0.0;     // wall-clock time before which no ping sounds
    bool active = false;
    // A target inside a building the hero was outside: its name, its tile and the building (its
    // name as the walls give it), and the doorway the beacon leads to first. `coords` is the doorway
    // while the hero is outside and the target once he is in.
    std::string target_name;
    Tile target{-99, 99};
    std::string building;
    std::optional<Tile> doorway;
    // A target in another part of the place than the hero's: `coords` is the next way between the
    // parts on the walk to it, and the target itself once no way is left; `walked_from` is the
    // hero's tile it was last worked out from.
    bool by_ways = false;
    Tile walked_from{-99, 99};

    // Where the ping sounds from and C points, seen from the hero's tile: `coords` itself when
    // walking straight at it takes only steps the hero can take, and so do as many presses of Up
    // facing the one of the eight ways nearest it (up to the thing there), so that C's "straight
    // ahead" is walked as said; else the farthest tile of the
    // shortest walk to it that a straight walk reaches, so that the way they point never cuts a
    // corner the step refuses nor runs into a wall or a thing. Worked out again once the hero or
    // `coords` has moved. A point a little off the line the hero faces, while he faces the way
    // nearest it, is led to by the farthest tile of that walk still on his line, where it turns:
    // C's count "straight ahead" then ends where the Ups end, not beside the point.
    Tile aim();
    Tile way_aim();
    // The same, seen from `from` by a hero facing as he does: from where a walk turns, what C says
    // there.
    Tile aim_from(Tile from);
    Tile way_aim_from(Tile from);
    // What C says of the beacon from `from`, facing as the hero does: the count, the bearing words
    // and the tile counted to. "Straight ahead" is said only where Up walks there, and the count is
    // those presses of Up: onto the tile, or up to the tile before what the hero cannot stand on
    // (someone, a chest, a way out); a tile on the line that a step on the way refuses is "ahead
    // and to the" side a step round is taken on, at the straight-line distance cut to whole paces.
    struct Count {
        long long paces = 0;
        std::string words;
        Tile at{};
    };
    Count count_from(Tile from);
    // The way round as last found: on which place, from where, to where, where it aims, and where
    // whatever stands in the way stood then (someone who wanders on opens it again, or bars it).
    std::string aimed_on;
    Tile aimed_from{-99, 99}, aimed_for{-99, 99}, aimed_at{-99, 99};
    std::vector<Tile> aimed_among;
};

// Every new game makes it anew once the sounds are loaded, as it does the hero.
extern nav_beacon beacon;

// ---- The map builder

// What the game hands the builder, under the names the builder knows them by.
struct BuilderKit {
    hero* player = nullptr;
    std::function<std::optional<int>(const std::vector<std::string>& l, bool esc,
                                     const std::optional<std::string>& msg, SDL_Surface* portrait)>
        scroll_menu;
    std::function<PyValue(const std::string& msg, const std::string& mode)> text_box;
    std::function<int(const std::string& x)> ask_y_or_n;
    std::function<void(const std::optional<std::string>& x, const TalkOptions& options)> talk;
    std::function<std::string(int count)> rand_code;
    std::function<gravindor::chest&(Record d)> chest;
    std::function<gravindor::exit&(Record d)> exit_class;
    std::function<gravindor::item&(Record d)> npc;
    std::function<gravindor::obstacle&(Record d)> obstacle;
    std::function<gravindor::grid_map&(Record info)> grid_map;
    std::function<void()> return_to_main;
    std::function<void(const Json& scene)> play_scene;
};

// Whether the L key opens the builder: developer mode as the game was built. Tests open the door
// here rather than in a second build.
extern bool builder_door_open;

// The L key in developer mode: runs the builder until the developer leaves it. Does nothing
// outside developer mode.
void open_builder();
void open_builder(bool developer_mode);

}  // namespace gravindor
