// The hero: the player's character and, through its one instance `player` (core/game_state.h),
// the whole persistent state of a game in progress. Every part of the game reads and writes these
// fields directly; the save game stores most of them under their own names. This file holds the
// state, its starting values and the title and gender words that spoken lines need (hero/hero.cpp);
// the rest lives in its own files: walking (hero/walk.cpp) and what a step sets off
// (hero/after_step.cpp), footsteps and terrain (hero/footsteps.cpp), the X readout
// (hero/readout.cpp), map mode (hero/map_mode.cpp), exits by ear (hero/exits.cpp), gear
// (hero/gear.cpp), the hero's side of a fight (hero/combat.cpp), the clock (hero/clock.cpp), the
// journal (hero/journal.cpp) and the slots the hero fills (hero/hooks.cpp). The bag is
// hero/bag.h; hero/hero_detail.h is shared by these sources alone.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/hook_slots.h"
#include "base/json.h"
#include "party/entry.h"

namespace mixer {
class Sound;
}

namespace gravindor {

class grid_map;  // the map the hero is on
class item;      // a thing placed on a map
class monster;   // a combatant of a battle
class fighter;   // the hero or a combatant, as the battle sees them

// [map number, [x, y]]: where an escape spell sends the hero, and a hidden find already taken.
struct MapPoint {
    int map = 0;
    std::array<int, 2> coords{0, 0};
    bool operator==(const MapPoint&) const = default;
};

// [map name, x, y]: a tile the hero has stood on.
struct MapTile {
    std::string map;
    int x = 0;
    int y = 0;
    bool operator==(const MapTile&) const = default;
};

// [map name, x, y, text]: a mark the player left on a map.
struct MapMark {
    std::string map;
    int x = 0;
    int y = 0;
    std::string text;
    bool operator==(const MapMark&) const = default;
};

// A footstep list: the map data's list of sound paths, or one of the sound library's built-in
// lists. Every step plays the list's next sound, going round it in order, and each list keeps its
// place for every tile, region and map that shares it. No list is reordered (a map's own is its
// data, exported as it stands; a built-in one lasts the process): the places are kept apart, for
// one game.
struct FootList {
    std::variant<Json*, std::vector<mixer::Sound>*> list;
    bool empty() const;
    // Plays the list's next sound at half volume on both sides.
    void play_next() const;
    bool operator==(const FootList&) const = default;
};

// Where the walk is in each footstep list: state of one game, forgotten by a new game with the maps
// it points into.
void forget_footstep_places();

// (map number, x, y): a tile the hero has recently left, for the followers.
struct TrailStep {
    int map = 0;
    int x = 0;
    int y = 0;
    bool operator==(const TrailStep&) const = default;
};

// [place name, map number, [x, y]]: where the game was last saved.
struct SavePoint {
    std::string place;
    int map = 0;
    std::array<int, 2> coords{0, 0};
    bool operator==(const SavePoint&) const = default;
};

// [quest name, stage]: a journal quest.
struct QuestStage {
    std::string name;
    // A whole number as the journal has it, though a scene may set any value and it is kept as set.
    Json stage = 0;
    bool operator==(const QuestStage&) const = default;
};

// A new hero's health, strength and agility: each a roll of a kStartDie-sided die plus its base.
inline constexpr int kStartDie = 3;
inline constexpr int kStartHealth = 12;
inline constexpr int kStartStat = 3;
// The genders a new hero's set-up offers, in its menu's order.
inline constexpr std::array<std::string_view, 3> kGenders{"male", "female", "non-binary"};
// The highest level; at it no experience raises the hero further.
inline constexpr int kTopLevel = 30;

// The tile beside a diagonal `step` from `from` that is not `open`, which refuses the step: a
// diagonal may not cut a corner. None for a straight step or with both tiles beside it open.
std::optional<std::array<int, 2>> corner_in_the_way(std::array<int, 2> from, std::array<int, 2> step,
                                                   const std::function<bool(std::array<int, 2>)>& open);

class hero {
  public:
    // A new hero standing on `first_map` (the game's map 0, named `first_map_name`); it carries the
    // map of that place. The dice and the identity code are drawn from the game's random source.
    explicit hero(grid_map* first_map = nullptr, std::string first_map_name = {});

    // Every field of a new hero back to its starting value, as a new game needs; the fields that
    // other parts set later (blocked_by down to battle_track) keep what they hold.
    void reset(grid_map* first_map = nullptr, std::string first_map_name = {});

    // The gender word for "_he", "_his", "_him", "_self" or "%son"; nothing for any other key.
    std::optional<std::string> genderize(const std::string& sub) const;

    // The name as story lines speak it: rank first, then the name, then " the frog" and
    // " the damned" while they apply. Wearing a cursed trinket curses the hero here.
    std::string title();

    // `facing` when it is one of the eight headings, else "up".
    std::string heading8() const;
    // heading8() with the diagonals counted as "up" or "down": never "left" or "right" for them.
    std::string facing4() const;
    // The tile in front of the hero.
    std::array<int, 2> facing_coords() const;

    // ---- Facing and regions (hero/hero.cpp)

    // "Leaving" the region the hero was in, then "Entering" the one it is in now, when they differ.
    void set_region();
    // Turns by `steps` eighths, clockwise for positive steps; the new facing.
    std::string turn(int steps);
    // Faces `dir` and makes the hero ready to step; a new direction holds the next step back one
    // whole step time.
    void set_facing(const std::string& dir);
    // Clears the exit-cue flags when the facing has changed since the last call.
    void set_axis();

    // ---- Walking (hero/walk.cpp). The main loop calls update every frame.

    // axis: "walk", "strafe", "x", "y" or "" for no movement; rate 1 or -1.
    void update(const std::string& axis, int rate);
    bool _tile_open(int tx, int ty);
    bool _apply_step(int dx, int dy, int x, int y);
    bool _apply_movement(const std::string& axis, int rate, int x, int y);
    // 1 when an impassable thing stands on the tile (it becomes blocked_by); never in map mode.
    int move_check(int x, int y);
    void _track_visited(int x, int y);
    // Everything a completed step sets off, in order (hero/after_step.cpp).
    void _post_move_effects();

    // ---- Readouts and map mode (hero/readout.cpp, hero/map_mode.cpp)

    // The X readout; `automatic` (the idle look) ends without waiting for a key.
    void text_map(bool automatic = false);
    // What map mode says after every cursor step.
    void _map_mode_narration();
    // Tab in map mode: a mark on the cursor's tile, or its removal.
    void mark_map();
    // "gold" or "status"; any other word says nothing.
    void quick_show(const std::string& type);

    // ---- Exit cues and travel on contact (hero/exits.cpp)

    void nav_exits();
    void nav_assist(const std::string& dir);
    void find_exit();
    // Set down by a way in (an exit, a teleport) facing a way out within reach, the hero turns about:
    // he faces into the place he came to, and the next step or bump does not carry him out again.
    void face_into_the_place();

    // ---- Gear (hero/gear.cpp)

    // The value under `stat` of the row named `item_name`; `fallback` without such a row or key.
    double equip_stat(const std::string& item_name, const std::vector<Record>& item_list,
                      const std::string& stat, double fallback = 0) const;
    // The row's "def", else its "agi", else 0.
    double gear_defense(const std::string& item_name, const std::vector<Record>& item_list) const;
    // "str", "agi" or "def" with the worn gear; 0 for any other word.
    int attack_defense(std::string_view what) const;
    // The worn gear's effects merged: numbers by their largest (never below 0), other values by
    // the last slot naming them.
    Json gear_effects() const;
    Json gear_effect(const std::string& key, const Json& fallback = 0) const;
    // The W key's equipment menu: reopens after every answer until Escape.
    void wearing_menu();

    // ---- Combat (hero/combat.cpp)

    void do_attack();
    void do_defend();
    // The one way the hero loses hit points, whatever the source.
    void take_damage(int damage, const std::optional<std::string>& type = std::nullopt);
    void take_damage(int damage, const std::optional<std::string>& type, const fighter& attacker);
    // Restores up to `amt` points of "hp" or "mp", one at a time.
    void gain_hp_mp(const std::string& type, double amt);
    // Experience still needed for the next level; nothing at level 30.
    std::optional<int> xp_needed() const;
    // The known spells that can be cast right now, in the order learned.
    std::vector<std::string> workout_spells() const;

    // ---- Clock, journal and a new character (hero/clock.cpp, hero/journal.cpp)

    // One ten-minute tick; `what` "inn" during a night at an inn.
    void ticktock(const std::optional<std::string>& what = std::nullopt);
    // "6:00 A.M."
    std::string show_time() const;
    void journal_menu();
    void workout_kills();
    // Gender, confirmation, the opening scenes, the main quest and the first save.
    void setup_char();

    // ---- Footsteps and terrain (hero/footsteps.cpp)

    // The list for the hero's tile, never empty: the list itself, not a copy.
    FootList get_foot_list() const;
    void workout_footsteps();
    // "swamp", a wall's name in map mode, the word of a built-in list, or nothing.
    std::optional<std::string> get_terrain() const;

    // Set by the constructor, in its order.
    std::string name;
    std::array<int, 2> coords{5, 9};
    Json side_prev = nullptr;
    std::string facing = "up";
    grid_map* location = nullptr;
    double _previous_update = 0.0;  // wall-clock seconds: the earliest moment of the next step
    double speed = 1;
    std::array<int, 2> hp{0, 0};
    bool in_map = false;
    int map = 0;
    std::vector<MapMark> map_marks;
    std::vector<std::string> maps;
    std::optional<std::array<int, 2>> map_coords;  // the real tile while map mode is on
    std::vector<MapTile> visited_coords;
    std::optional<std::string> region;
    std::vector<TrailStep> trail;  // newest first, at most 8
    Json restore_items = Json::array();
    MapPoint last_exit{2, {5, 4}};
    bool moving = true;
    std::array<int, 4> exitcheck{0, 0, 0, 0};
    std::string last_facing = "down";
    bool in_menu = false;
    Json kills = Json::object();  // monster name -> count, in the order first killed
    std::array<int, 2> mp{0, 0};
    int level = 1;
    int xp = 0;
    std::string classtype = "Hero";
    int poison = 0;
    int sleeping = 0;
    int repelling = 0;
    int stopped = 0;
    std::vector<std::string> spells;
    std::vector<std::shared_ptr<monster>> enemies;  // a battle is on while this is not empty
    std::vector<std::shared_ptr<monster>> allies;
    std::vector<std::string> party;
    ally_roster roster;  // ally name -> roster entry
    Json battle_rewards;
    bool defending = false;
    std::string weapon = "nothing";
    std::string shield = "nothing";
    std::string armor = "nothing";
    int agility = 0;
    int strength = 0;
    SavePoint last_save{"Throne room", 0, {5, 9}};
    std::optional<std::string> last_bg_music;
    int cursed = 0;
    std::vector<std::string> cheats;
    std::string trinket = "nothing";
    std::vector<std::string> open_chests;
    std::vector<std::string> flags;
    std::optional<std::string> last_zone = "zone0";
    std::string id_code;
    int frog = 0;
    std::array<int, 2> time{6, 0};  // the game clock: hour, minute
    std::vector<QuestStage> quests;
    Json side_quests = Json::object();  // NPC id -> progress record
    std::vector<MapPoint> searchables;
    std::array<std::string, 10> quick_items;  // slot p + 1 at position p, slot 0 at position 9
    std::string gender = "male";
    std::optional<std::string> rank;
    bool in_cutscene = false;
    std::vector<std::string> seen_scenes;
    int rallied = 0;
    // The other battle counters the fighters' abilities set on the hero (turns left).
    int intimidated = 0;
    int feinted = 0;
    int evading = 0;
    int crippled = 0;

    // Not set by the constructor; these read as below until a part sets them.
    item* blocked_by = nullptr;
    double run_boost = 0.0;
    Json boss_music = nullptr;  // none, true, a music name or a list of music names
    bool no_flee = false;
    bool last_battle_won = false;
    std::optional<std::string> battle_track;
};

// Whom and what of the world's objects the last readout told of straight ahead of the hero or right
// in front of him, in the order it told them, while he stands and faces as he did then; none after
// he has moved or turned.
std::vector<const item*> told_straight_ahead();

// "MBS" followed by `count` characters drawn from the 62 digits and letters.
std::string rand_code(int count);

// What the hero asks of the 3D view: the readout's room line, the description of the indoor room
// on show (empty when there is none or nothing to tell). Empty in the flat game: no room line.
namespace hero_hooks {
extern hook_slots::Hook<std::string()> room_summary;
}


// The names of the spells whose "type" holds "explore" and "combat", in spells.json order. A type
// holds a word as a text containing it or as a list with it as an element.
extern std::vector<std::string> explore_spells;
extern std::vector<std::string> combat_spells;
void sort_spell_lists(const std::vector<Record>& spell_list);

}  // namespace gravindor
