// The hero: the player's character and, through its one instance `player`, the whole persistent
// state of a game in progress. Every part of the game reads and writes these fields directly; the
// save game stores most of them under their own names. This file holds the state, its starting
// values and the title and gender words that spoken lines need; walking, readouts, gear, combat
// and the journal live in their own files.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/party_entry.h"

namespace gravindor {

class grid_map;  // the map the hero is on
class item;      // a thing placed on a map
class monster;   // a combatant of a battle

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
    int stage = 0;
    bool operator==(const QuestStage&) const = default;
};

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

// "MBS" followed by `count` characters drawn from the 62 digits and letters.
std::string rand_code(int count);

}  // namespace gravindor
