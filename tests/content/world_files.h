// The demo world's JSON sources as the content check sees them: every data file of the data
// archive parsed with file order kept, plus the indexes (maps and their open tiles, ids, catalogs,
// voices) that the reference checks look names up in. Problems are collected with the file, the
// record's JSON pointer, the field and the value, so one run reports every broken reference.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"

namespace world_check {

// Every member the game reads from the data archive, as it asks for it (by bare name).
extern const std::vector<std::string> kFiles;

struct Tile {
    int x = 0;
    int y = 0;
    auto operator<=>(const Tile&) const = default;
};

struct Rect {
    int x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    bool holds(Tile t) const { return t.x >= x1 && t.x <= x2 && t.y >= y1 && t.y <= y2; }
};

// [x, y] or [x1, x2, y1, y2] with each pair in either order; nothing for any other shape.
std::optional<Rect> rect_of(const Json& coords);
std::optional<Tile> tile_of(const Json& coords);

// Equal key for key and value for value, as the game compares records; key order plays no part.
bool same_record(const Json& a, const Json& b);

class Problems {
  public:
    // `where` is a file name followed by a JSON pointer, e.g. "exits.json/3".
    void add(const std::string& where, const std::string& field, const Json& value, const std::string& why);
    bool empty() const { return lines_.empty(); }
    std::string text() const;

  private:
    std::vector<std::string> lines_;
};

struct MapTiles {
    std::string name;
    Rect bounds;
    std::vector<std::pair<Rect, bool>> walls;  // rectangle, outline only
    std::set<Tile> listed_holes;               // the map's own wall_holes
    std::set<Tile> holes;                      // those and the tiles of placed things
    std::vector<Rect> solid_fixtures;
    std::set<Tile> occupied;  // chests, exits, NPCs and impassable obstacles

    bool inside(Tile t) const { return bounds.holds(t); }
    // A tile of a wall entry, whatever holes say (what hangings hang on).
    bool wall_entry_covers(Tile t) const;
    bool is_wall(Tile t) const { return wall_entry_covers(t) && !holes.count(t); }
    bool solid_fixture_at(Tile t) const;
    // Where the hero can be set down: inside, no wall, no solid fixture, nothing standing there.
    bool open(Tile t) const { return inside(t) && !is_wall(t) && !solid_fixture_at(t) && !occupied.count(t); }
};

class World {
  public:
    // Reads every file of kFiles below `folder`; a file that is missing or not JSON is a problem.
    World(const std::string& folder, Problems& problems);

    const Json& file(const std::string& name) const;
    const std::vector<MapTiles>& maps() const { return maps_; }

    // Map number (an integer index of worlds.json) or, where a name is allowed, a map's name.
    const MapTiles* map(const Json& ref, bool name_allowed = false) const;
    bool monster_id(const Json& id) const;
    bool monster_name(const std::string& name) const;
    bool scene(const Json& id) const;
    bool npc(const Json& id) const;
    bool placed(const Json& id) const;  // chests, exits, obstacles and NPCs
    bool quest(const Json& name) const;
    bool concert(const Json& id) const;
    bool voice_role(const Json& key) const;
    bool spell(const std::string& name) const;        // spells.json or either spell tree
    bool table_spell(const std::string& name) const;  // spells.json only
    // The first record of that name in the catalogs, searched in `order`.
    const Json* item_named(const std::string& name, const std::vector<std::string>& order) const;
    // Equal, key for key, to a record of one of the named catalogs.
    bool copy_of(const Json& record, const std::vector<std::string>& catalogs) const;

  private:
    std::map<std::string, Json> files_;
    std::vector<MapTiles> maps_;
    std::set<std::string> monster_ids_, monster_names_, scenes_, npcs_, placed_, quests_, concerts_, spells_,
        table_spells_;
};

// The hero's six catalogs in the order the scenes and quest rewards search them.
extern const std::vector<std::string> kCatalogOrder;
// The order trigger item actions search them (bag items first).
extern const std::vector<std::string> kTriggerItemOrder;
extern const std::vector<std::string> kPartyCatalogs;

}  // namespace world_check
