// Sensing and movement around the hero: the tile geometry the game measures the world with, walls,
// barriers, reach and sight, what lies in front, the grouped readout, the target lock, turning and
// free look, wandering people and their footsteps, map mode, Enter on the map, locks, building the
// world objects, searching, the time of day, the flat top-down view and the followers on it.
// The main loop, the hero, the 3D view and the positional sound call these. Main thread only.
// Its files: sensing/geometry.cpp, sensing/front.cpp, sensing/readout.cpp, sensing/target.cpp,
// sensing/wander.cpp, sensing/map.cpp, sensing/locks.cpp, sensing/build.cpp, sensing/view.cpp and
// sensing/hooks.cpp (the sensing slots and their stand-ins); sensing/sensing_detail.h is shared by
// these sources alone.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "audio/sounds.h"
#include "hero/hero.h"
#include "base/hook_slots.h"
#include "base/json.h"
#include "world/maps.h"
#include "party/entry.h"
#include "world/world_objects.h"
#include "world_sound/world_sound.h"
#include "tables/tables.h"
#include "window/events.h"

// From world/world_objects.h and world/maps.h, used here and not declared again: HEAD8, head_vec,
// in_rect, in_wall, closest_point, calculate_distance, degrees, reach_limit, in_combat, is_night,
// workout_tod, workout_items, OBJECT_DETECTION_RANGE. rand_code is in hero/hero.h.

namespace gravindor {

class npc;

// ---- Heading tables

inline constexpr std::array<std::pair<std::string_view, Tile>, 8> HEAD_VEC = {{{"up", {0, 1}},
                                                                               {"upright", {1, 1}},
                                                                               {"right", {1, 0}},
                                                                               {"downright", {1, -1}},
                                                                               {"down", {0, -1}},
                                                                               {"downleft", {-1, -1}},
                                                                               {"left", {-1, 0}},
                                                                               {"upleft", {-1, 1}}}};
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 8> HEAD_NAME = {
    {{"up", "north"},
     {"upright", "north east"},
     {"right", "east"},
     {"downright", "south east"},
     {"down", "south"},
     {"downleft", "south west"},
     {"left", "west"},
     {"upleft", "north west"}}};
// The four one-word compass names only; the diagonal names are not in it.
inline constexpr std::array<std::pair<std::string_view, Tile>, 4> NAME_VEC = {
    {{"north", {0, 1}}, {"east", {1, 0}}, {"south", {0, -1}}, {"west", {-1, 0}}}};

// The index of a heading in HEAD8, nothing for any other word.
std::optional<int> head_index(std::string_view heading);
// The compass words of a heading, nothing for any other word.
std::optional<std::string_view> head_name(std::string_view heading);

// ---- What sensing names

// Anything the sensing names: a world object, a fixture or a wall hanging (exactly one is set).
struct Thing {
    item* object = nullptr;
    std::shared_ptr<fixture> fix;
    std::shared_ptr<wall_hanging> hang;

    Thing() = default;
    Thing(item* x) : object(x) {}
    Thing(std::shared_ptr<fixture> f) : fix(std::move(f)) {}
    Thing(std::shared_ptr<wall_hanging> h) : hang(std::move(h)) {}

    std::string name() const;
    Tile coords() const;
    std::optional<Rect> rect() const;
    grid_map* location() const;
    bool destroyed() const;
    // A fixture's or hanging's kind word; a world object has none.
    std::optional<std::string> kind() const;
    // Its own reach in steps: a person's from its data, 1 for everything else.
    int reach() const;
    // The key that tells things apart.
    const void* identity() const;
    bool operator==(const Thing& other) const { return identity() == other.identity(); }
};

// ---- Tiles, rectangles and wall distances

// A heading name, a compass word, or a step [dx, dy].
using Direction = std::variant<std::string, Tile>;

// A map's wall holes hold the tile.
bool is_wall_hole(const grid_map& loc, Tile t);
// Some wall entry of the map covers the tile (holes not consulted).
bool tile_is_wall(const grid_map& loc, Tile t);
// [int((xmin + xmax) / 2), int((ymin + ymax) / 2)], truncated toward zero.
Tile center(Rect coords);
// `sight` tiles beside the hero in "left", "right", "up" or "down", nearest first.
std::vector<Tile> list_coords(int sight, std::string_view dir);
std::optional<Tile> dir_vec(const Direction& d);
// Steps left before the edge of the hero's map in that direction.
std::optional<int> workout_border_distance(const Direction& direction);
// [wall name, open tiles before it] within three steps.
std::optional<std::pair<std::string, int>> nearest_wall(const Direction& dir);
std::optional<int> workout_wall_distance(const Direction& dir);
std::optional<std::string> facing_wall_name();

// ---- Barriers, reach and line of sight

// Wall names containing one of these do not block the view.
extern const std::vector<std::string_view> _LOW_WALLS;
// Wall names that are exactly one of these do not block the view.
extern const std::vector<std::string_view> WATER_NAMES;

// The style a "barrier" setting of a wall's options or an obstacle's data names: one of the four
// words of hangings::BARRIERS (any case), "counter" for true or any other set value, nothing for an
// unset one (null for a missing setting).
std::optional<std::string> barrier_name(const Json& value);
// The barrier style on the tile (cut to whole numbers): a barrier wall first, then a barrier
// obstacle; nothing for none.
std::optional<std::string> barrier_at(const grid_map& loc, std::array<double, 2> tile);
std::optional<std::string> barrier_at(const grid_map& loc, Tile tile);
bool is_barrier_obstacle(const item* x);
bool is_barrier_obstacle(const Thing& x);
// Within reach of the hero, from a thing's tile and its own reach in steps.
bool in_reach_at(Tile coords, int own_reach);
bool in_reach(const item& x);
bool in_reach(const Thing& x);
// Someone two steps away with a barrier between.
bool across_barrier(const item& x);
bool blocks_sight(const grid_map& loc, Tile t);
// A thing is in sight as a way is (can_see_way); a hanging only from its own side of the wall.
bool can_see(const Thing& x);
// No wall stands between the hero and the tile, looked at from either end.
bool can_see_tile(Tile target);
// A way out or a doorway, which stands in a wall's line: in sight when its tile is, or when the
// open ground right before it is.
bool can_see_way(Tile at);
// How far a way or a thing lies and which way, as X tells it: the paces and the bearing words.
struct WayAhead {
    long long paces = 0;
    std::string words;
};
// Where a way in or out lies, as it is walked to: the bearing words, except that "straight ahead"
// is said only when the steps the hero's facing takes, one after another as far as the way, are
// all taken and come to it (the last may walk into what stands on it: a way out, or whoever bars
// it); a way straight ahead that a step on the line refuses, or that the steps pass by, is "ahead
// and to the" side it lies on, or, right on the line, the side a step an eighth of a turn round is
// taken on. Straight ahead, the paces are the presses of Up that walk there: onto the way, or up
// to the tile before what stands on it, whose step meets it (one press when the hero stands there
// already); else the straight-line distance cut to whole paces.
WayAhead way_ahead(Tile at);
// The presses of Up that walk a hero on `from`, facing along `step`, to the first tile the line
// meets within `reach` steps of which `on` holds: onto it where it can be stood on, else up to the
// tile before it (none when he stands before it already); nothing when the line meets none of it
// or a step on the way is refused (a corner, or a tile not `open`). X's "N paces straight ahead"
// and C's "N straight ahead" are both this count.
std::optional<int> ups_to(Tile from, Tile step, const std::function<bool(Tile)>& on, int reach,
                          const std::function<bool(Tile)>& open);
// What is said of `at`, within an eighth of a turn of the facing from `from`, when Up from there
// does not walk to it: "ahead and to the" side it lies on (right on the line, the side a step an
// eighth of a turn round is taken on).
std::string off_the_line(Tile from, Tile at);
// The same over the tiles the hero's own steps find open.
std::optional<int> ups_to(Tile from, Tile step, const std::function<bool(Tile)>& on, int reach);
// The same for a thing X names (someone, a chest, a fitting, a hanging on a wall), lying at `at`
// and, when it has one, over the rectangle `over`: "straight ahead" only when the line he faces
// meets it and ups_to walks there; the paces are those presses of Up, none when he stands before it.
WayAhead thing_ahead(Tile at, const std::optional<Rect>& over = std::nullopt);
// A way into a building drawn as an outline: a wall hole on the outline's edge.
struct Doorway {
    Tile at;
    std::string building;
};
std::vector<Doorway> doorways(const grid_map& loc);
// How a doorway is named: "The doorway of Bram's forge", "The doorway of the stone wall" (a
// building named by what it is made of takes its article).
std::string doorway_words(const std::string& building);
// The compass word of the building's side a doorway opens on ("north" for a hole in the outline's
// top edge, where y is greatest); empty when the hole is on no edge of an outline of its building.
std::string doorway_side(const grid_map& loc, const Doorway& door);
// How X and the beacon give a doorway's place from the hero: "<n> paces <bearing>", then, when the
// doorway cannot be seen from where the hero stands, ", round on the <side> side" (the straight
// bearing then crosses the building's own walls), else with `with_side` ", on the <side> side".
std::string doorway_place(const grid_map& loc, const Doorway& door, bool with_side = false);
// The doorways no way out stands at (one within a step and a half of it): these are named by
// their buildings, as X and the beacon name them.
std::vector<Doorway> doorways_without_exits(const grid_map& loc);
// The smallest building with a doorway whose walls enclose `t` (within them, not on them), if any.
std::optional<std::string> building_around(const grid_map& loc, Tile t);
// Whether an outline of `building` on `loc` encloses `t` (within its walls, not on them).
bool within_building(const grid_map& loc, const std::string& building, Tile t);
// Someone inside a building whose doorway the hero stands near and sees is in sight: the hero
// would look in through it.
bool seen_through_doorway(Tile t);

// A way between two parts of a map (its regions): open ground in no part with a part on either
// side of it, in the line of a wall between them (a cave's passage, the arch between a hall and
// its gatehouse). Side by side such tiles are one way.
struct PartWay {
    std::vector<Tile> tiles;
    // The part on the far side of the way going north (or east, for a way crossed east to west)
    // and the one on the near side; `across` is that step, [0, 1] or [1, 0].
    std::string plus, minus;
    Tile across{0, 1};
};
// Every way between the parts of the map, found from its walls and regions, in the map's order.
std::vector<PartWay> part_ways(const grid_map& loc);
// The way's tile nearest `from`.
Tile part_way_tile(const PartWay& way, Tile from);
// "The way into the far cavern" from a part it joins, else "The way between the first cavern and
// the far cavern".
std::string part_way_words(const PartWay& way, const std::optional<std::string>& here);
// The side of the part `here` that the way opens on ("north"); empty from anywhere else.
std::string part_way_side(const PartWay& way, const std::optional<std::string>& here);
// The way in straight ahead of the hero, a building's doorway or a way between two parts of the
// place, named as X names it ("The way into the antechamber"); nothing where the tile ahead is
// neither.
std::optional<std::string> way_in_front();
// The shortest walk over the map's open ground from `from` to a tile beside `to` (or onto it),
// one straight step at a time, without its first tile; nothing when there is no way there.
std::optional<std::vector<Tile>> walk_between(const grid_map& loc, Tile from, Tile to);
// Whether a walk over the map's open ground from `from` comes beside each tile asked of it (or
// onto it); every tile counts as reached when `from` is off the map.
std::function<bool(Tile)> reached_from(const grid_map& loc, Tile from);
// Where a walk from `from` to `to` first passes between two parts: the way's tile it crosses;
// nothing when it stays in one part or cannot be walked.
std::optional<Tile> way_toward(const grid_map& loc, Tile from, Tile to);

// ---- What is in front

// A voice for the pieces of the front report.
using Voice = void (*)(const std::string& x);

struct SpeechMemory {
    std::optional<std::string> last;
    double at = 0;
};
extern SpeechMemory _step_state;
extern SpeechMemory _bump_speech;

// The walking voice: at once, interrupting, a repeat within 1.5 s dropped.
void step_talk(const std::string& x);
// The bumping voice: the same with a 2 s window and a memory of its own.
void bump_talk(const std::string& x);
// What lies in front of the hero, piece by piece through `talker` (step_talk when null); bumping
// into people greets them.
void obj_map_name(Voice talker = nullptr);

// ---- Live objects and the hero's bounds

// "map=<name> combat=True|False" for the sound library's busy-channel line.
std::string diag_context();
// Keeps hit points, magic points, keys and gold in range; at 0 hit points the game is over.
void item_check();

// ---- Readout groups

// READOUT_PARTS and READOUT_KEYS are in options/setup_options.h.
// "people" 0, "chests" 1, "signs" 2, "things" 3, "exits" 4, "hangings" 5.
std::optional<int> readout_group(std::string_view key);

using Groups = std::array<std::vector<Thing>, 6>;
// The live, named things of the hero's map in six groups, each closest first. With hangings the
// map's fixtures join the things (small decorations on a table go onto the table) and its
// non-seasonal hangings fill the last group.
Groups nearby_groups(bool with_hangings = false);
double fixt_lift(const fixture& f);
// The decorations standing on a thing, as the last nearby_groups with hangings left them.
const std::vector<std::shared_ptr<fixture>>* on_top(const Thing& x);
// The name, and what stands on it ("Table with a lit candle").
std::string readout_name(const Thing& x);
// "a lit candle", "two lit lanterns and a menorah with three candles lit": what stands on a table.
std::string top_words(const std::vector<std::shared_ptr<fixture>>& items);
// The six groups one after the other; `value` is not read.
std::vector<Thing> workout_nearby(int value, bool with_hangings = false);
// The beacon's targets that a walk from the hero comes to: what X names on the whole map, each
// kind by name (one order for a place, wherever the hero stands), each inside a building the hero
// is not in with the doorway nearest him; then the ways into the buildings here by their names,
// then the ways between the place's parts.
std::vector<NearbyThing> beacon_targets();
// The parts in the player's order, and without those switched off, from the live option set.
std::vector<std::string> readout_order();
std::vector<std::string> readout_plan();

// ---- Target lock

inline constexpr double TARGET_RANGE = 16;
// The locked thing; empty while nothing is locked.
extern std::optional<Thing> TARGET;

Tile target_point(const Thing& x);
bool target_ok(const Thing* x);
// Degrees counter-clockwise from north to the locked target, for the camera; nothing when none.
std::optional<double> target_heading();
std::vector<std::pair<double, Thing>> target_candidates();
void target_say(const Thing& x, const std::string& prefix = "Targeting ");
void target_lock(const Thing& x);
void target_press();
void target_release(bool announce = true);
void target_face();
void target_tick();

// ---- Free look and turning

// The target-lock and free-look keys in the 3D view; true when the key was used up.
bool free_look_key(const events::Event& event);
// Turns by eighths (positive clockwise) and announces the heading and the front.
void turn_hero(int steps);

// ---- NPC wandering and terrain footsteps

struct WanderPace {
    double lo;
    double hi;
};
extern const std::map<std::string, WanderPace, std::less<>> WANDER_PACES;
inline constexpr double WANDER_HOLD_DISTANCE = 3;

void wander_npcs();
bool npc_tile_ok(const npc& n, Tile t);
// The list held by the data (not a copy).
FootList foot_list_at(grid_map& loc, Tile c);
void npc_step_sound(const npc& n);

// ---- Map mode and Enter

void view_map();
void map_enter();

// ---- Locks

inline constexpr double LOCKPICK_BASE_CHANCE = 0.5;
inline constexpr double LOCKPICK_LEVEL_BONUS = 0.015;
inline constexpr double LOCKPICK_MAX_CHANCE = 0.9;

// The first living thief of the party, in party order.
ally_entry* active_thief_entry();
double lockpick_chance(const ally_entry& entry);
// Nothing: not locked; 0: just opened; 1: stays shut.
std::optional<int> lock_check(lockable_item& x);

// ---- Building the world objects

// [map number, [x1, x2, y1, y2]] swamp areas and [map number, [x, y]] tiles taken out of them.
struct SwampArea {
    int map = 0;
    Rect rect{0, 0, 0, 0};
};
struct SwampHole {
    int map = 0;
    Tile tile{0, 0};
};
extern std::vector<SwampArea> swamp_list;
extern std::vector<SwampHole> swamp_holes;
// The swamp areas and holes as the program starts with them (none): tables kept over games,
// taken back only when a test case that gave its own needs a fresh process's.
void clear_swamp_tables();

// Every NPC, treasure, obstacle, chest, exit and swamp of the data as a registered world object,
// each object's tile opened in its map's walls. Start-up calls it, and every new game.
void pop_game();
// Whether the world has been placed since the process began (or since forget_placed_world()): a
// new game places it again only then, so a test's own hand-made world is not filled from the data.
bool world_placed();
// The placing and the export's chests last the process; this forgets both.
void forget_placed_world();
// After the builder's export the world it wrote is the data a new game is built from: the people,
// obstacles, exits and chests of these files (name to content) replace the tables read at start-up.
void take_exported_world(const std::vector<std::pair<std::string, Json>>& files);
void make_swamps();
std::vector<Tile> rect_coords(Rect coords);

// ---- Searching

void do_search();

// ---- The flat map view

inline constexpr int map_view_radius = static_cast<int>(OBJECT_DETECTION_RANGE);

// Milliseconds of the last complete draw: terrain, things, showing.
extern std::array<double, 3> _draw_times;
// Empties the terrain names the view remembers per map and tile (after the map builder, and for
// a new game: a cache built from the maps, kept for one game).
void clear_terrain_cache();
std::size_t terrain_cache_size();

void render_landscape(SDL_Surface* window, int width, int height, int radius = map_view_radius);
void prewarm_screen();
std::pair<std::string_view, std::string_view> population_shape(const item& x);
extern SDL_Surface* map_window;
void enable_map_window();

// ---- Followers

std::vector<std::string> visible_followers();
std::vector<Tile> follower_tiles();

// Fills the sounds' diagnostic context with the functions here. Start-up calls it once.
void install_sensing_hooks();

// ---- What sensing asks of parts of the game that install their own at start-up. The defaults
// stand until then; tests put doubles in their place.
namespace sensing_hooks {

// Holiday seasons: a seasonal fixture's own action. Default: false.
extern hook_slots::Hook<bool(fixture& f)> use_fixture;

// What sensing and the map screen ask of the 3D view. The 3D side hands its own down when the game
// installs the view and takes it back when the view is reset; until then, and in the flat game,
// these answers stand: no renderer, no view up, turns announced, no free look, nothing met.
class View3d {
  public:
    virtual ~View3d() = default;
    virtual bool has_renderer() { return false; }
    // The 3D window is open and the game window is its overlay.
    virtual bool active() { return false; }
    // The 3D settings' "announce_turns".
    virtual bool announce_turns() { return true; }
    virtual bool free_on() { return false; }
    // The view is tilted up or down far enough for its own report.
    virtual bool tilted() { return false; }
    virtual bool free_look_start() { return false; }
    virtual void free_look_stop() {}
    virtual std::string free_look_describe() { return {}; }
    virtual void free_look_reset() {}
    // What the middle ray meets, when it is a game thing.
    virtual std::optional<Thing> free_hit() { return std::nullopt; }
    virtual void clear_overlay() {}
    virtual void prewarm(grid_map*) {}
};
// The 3D side's view, null while it has handed none down.
extern hook_slots::Link<View3d> view3d_link;
// The view handed down, else the answers of no 3D view.
View3d& view3d();

}  // namespace sensing_hooks

}  // namespace gravindor
