/*
 * Loads a folder of JSON game data into memory and answers questions about it: which ids and names
 * exist, what covers a map tile, which catalog holds an item. The World constructor does the
 * loading in a fixed order: raw files, then maps, then the placed things that change those maps,
 * then the id and name sets. A file that is missing or malformed is noted in Problems and from
 * then on reads as an empty array through World::file, so later steps simply find nothing in it.
 * The query methods are const and work from what the constructor gathered.
 */
#include "tests/content/world_files.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace world_check {

// The constructor reads exactly these names and reports each one it cannot load. Asking
// World::file for a name outside this list gives an empty array, with no problem recorded.
const std::vector<std::string> kFiles = {
    "exits.json",
    "monsters.json",
    "voices.json",
    "weapons.json",
    "armor.json",
    "trinkets.json",
    "allies.json",
    "party_weapons.json",
    "party_armor.json",
    "party_shields.json",
    "party_trinkets.json",
    "mage_spell_trees.json",
    "archer_spell_trees.json",
    "party_classes.json",
    "ally_names.json",
    "ally_titles.json",
    "ally_backstories.json",
    "bag_items.json",
    "shields.json",
    "spells.json",
    "enchanted_key.json",
    "treasures.json",
    "cheats.json",
    "arbourne_dialogue.json",
    "quests.json",
    "npcs.json",
    "hidden.json",
    "obstacles.json",
    "scenes.json",
    "worlds.json",
    "chests.json",
    "concerts.json",
    "blank_map.json",
};

// Order matters when passed to item_named, since the first catalog holding the name wins.
const std::vector<std::string> kCatalogOrder = {"weapons.json",  "armor.json",     "shields.json",
                                                "trinkets.json", "bag_items.json", "treasures.json"};
// Same six catalogs, but bag items come first: a name found in both bag_items.json and
// weapons.json resolves to the bag item here and to the weapon under kCatalogOrder.
const std::vector<std::string> kTriggerItemOrder = {"bag_items.json", "weapons.json",  "armor.json",
                                                    "shields.json",   "trinkets.json", "treasures.json"};
const std::vector<std::string> kPartyCatalogs = {"party_weapons.json", "party_armor.json",
                                                 "party_shields.json", "party_trinkets.json"};

namespace {

// Accepts only numbers stored as integers, so 3 passes while 3.0 and "3" do not.
bool is_int(const Json& v) {
    return v.is_number_integer();
}

// Fixture kinds that block their tiles unless the record says otherwise.
const std::set<std::string> kSolidFixtureKinds = {
    "fireplace", "campfire", "fountain", "statue",   "table", "bed",   "counter", "bar",     "tombstone",
    "lever",     "torch",    "throne",   "cushions", "piano", "drums", "stage",   "seating", "sundial"};

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // An unopened file and an empty one look alike to the caller; the constructor reports both.
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Record equality as the game's dictionaries compare: key order plays no part.
nlohmann::json unordered(const Json& v) {
    return nlohmann::json::parse(v.dump());
}

}  // namespace

// Nested objects are compared without regard to key order too, but the order of array elements
// still counts.
bool same_record(const Json& a, const Json& b) {
    return unordered(a) == unordered(b);
}

// Takes [x, y] as a one-tile rectangle, or four integers as two x values followed by two y values,
// each pair in either order. [5, 3, 9, 7] becomes x 3 to 5 and y 7 to 9. An empty array passes the
// integer test but fails both size tests, so it gives nullopt.
std::optional<Rect> rect_of(const Json& c) {
    if (!c.is_array() || !std::all_of(c.begin(), c.end(), is_int)) return std::nullopt;
    if (c.size() == 2) return Rect{c[0].get<int>(), c[0].get<int>(), c[1].get<int>(), c[1].get<int>()};
    if (c.size() != 4) return std::nullopt;
    // Plain ints: std::minmax of temporaries would hand back dangling references.
    const int a = c[0].get<int>(), b = c[1].get<int>(), d = c[2].get<int>(), e = c[3].get<int>();
    const int x1 = std::min(a, b), x2 = std::max(a, b), y1 = std::min(d, e), y2 = std::max(d, e);
    return Rect{x1, x2, y1, y2};
}

// Stricter than rect_of: the four-number form is refused even when it spans a single tile.
std::optional<Tile> tile_of(const Json& c) {
    if (!c.is_array() || c.size() != 2 || !is_int(c[0]) || !is_int(c[1])) return std::nullopt;
    return Tile{c[0].get<int>(), c[1].get<int>()};
}

void Problems::add(const std::string& where, const std::string& field, const Json& value,
                   const std::string& why) {
    std::string shown = value.dump();
    // 87 characters plus the three dots keep a shortened value at exactly 90.
    if (shown.size() > 90) shown = shown.substr(0, 87) + "...";
    lines_.push_back(where + " " + field + " = " + shown + ": " + why);
}

std::string Problems::text() const {
    std::string all;
    for (const auto& line : lines_) all += line + "\n";
    return all;
}

// An outline wall covers only its border: with x 0 to 4 and y 0 to 4, tile (0, 2) is covered and
// (2, 2) is not. An inner tile does not end the search, because a later entry may still cover it.
// Holes are not consulted here.
bool MapTiles::wall_entry_covers(Tile t) const {
    for (const auto& [r, outline] : walls) {
        if (!r.holds(t)) continue;
        if (!outline || t.x == r.x1 || t.x == r.x2 || t.y == r.y1 || t.y == r.y2) return true;
    }
    return false;
}

// Fixtures that do not block were dropped at load, so any rectangle holding the tile is enough.
bool MapTiles::solid_fixture_at(Tile t) const {
    return std::any_of(solid_fixtures.begin(), solid_fixtures.end(),
                       [&](const Rect& r) { return r.holds(t); });
}

World::World(const std::string& folder, Problems& problems) {
    for (const auto& name : kFiles) {
        const std::string text = read_text(folder + "/" + name);
        // The false argument turns a syntax error into a discarded value instead of an exception,
        // so one bad file does not stop the others from loading.
        Json value = Json::parse(text, nullptr, false);
        if (text.empty() || value.is_discarded()) {
            problems.add(name, "(file)", folder + "/" + name, "missing or not valid JSON");
            // Null is the mark that World::file replaces with an empty array.
            value = Json();
        }
        files_[name] = std::move(value);
    }

    const Json& worlds = file("worlds.json");
    for (const auto& m : worlds.is_array() ? worlds : Json::array()) {
        MapTiles tiles;
        tiles.name = m.value("name", "");
        // Unusable coords give an inverted rectangle, with each minimum above its maximum. The map
        // is still added, which keeps map numbers equal to positions in worlds.json.
        tiles.bounds = rect_of(m.value("coords", Json())).value_or(Rect{0, -1, 0, -1});
        for (const auto& w : m.value("walls", Json::array())) {
            if (!w.is_array() || w.size() < 2) continue;
            if (auto r = rect_of(w[1])) {
                const bool outline = w.size() > 2 && w[2].is_object() && w[2].value("outline", false);
                tiles.walls.emplace_back(*r, outline);
            }
        }
        for (const auto& h : m.value("wall_holes", Json::array()))
            if (auto t = tile_of(h)) tiles.listed_holes.insert(*t);
        // listed_holes keeps only what the map itself declares, while holes also grows below with
        // the tiles of placed things.
        tiles.holes = tiles.listed_holes;
        const Json& fixtures =
            m.contains("fixtures") && m["fixtures"].is_array() ? m["fixtures"] : Json::array();
        for (const auto& f : fixtures) {
            const std::string kind = f.value("kind", "statue");
            // An explicit solid value overrides the kind in both directions. A fixture without a
            // kind counts as a statue and therefore blocks.
            const bool solid =
                f.contains("solid") ? f["solid"].get<bool>() : kSolidFixtureKinds.count(kind) > 0;
            if (auto r = rect_of(f.value("coords", Json())); r && solid) tiles.solid_fixtures.push_back(*r);
        }
        maps_.push_back(std::move(tiles));
    }

    // Every placed thing opens its own tile in any wall there, and stands on it.
    for (const std::string name : {"chests.json", "exits.json", "obstacles.json", "npcs.json"}) {
        const Json& list = file(name);
        for (const auto& d : list.is_array() ? list : Json::array()) {
            // The id is recorded before the position is checked, so a thing with bad coords or an
            // unknown world still counts as placed.
            if (d.contains("id") && d["id"].is_string()) placed_.insert(d["id"].get<std::string>());
            const auto t = tile_of(d.value("coords", Json()));
            if (!t || !d.contains("world") || !is_int(d["world"])) continue;
            const int w = d["world"].get<int>();
            // World numbers index maps_ from zero: with three maps, 0 to 2 are accepted and
            // anything else is skipped without a report.
            if (w < 0 || w >= static_cast<int>(maps_.size())) continue;
            maps_[w].holes.insert(*t);
            // An obstacle with a nonzero passable value still opens the wall but leaves its tile
            // unoccupied.
            if (name != "obstacles.json" || d.value("passable", 0) == 0) maps_[w].occupied.insert(*t);
        }
    }
    for (const auto& d : file("npcs.json")) npcs_.insert(d.value("id", ""));
    for (const auto& d : file("scenes.json")) scenes_.insert(d.value("id", ""));
    for (const auto& d : file("quests.json")) quests_.insert(d.value("name", ""));
    for (const auto& d : file("concerts.json")) concerts_.insert(d.value("id", ""));
    for (const auto& [family, records] : file("monsters.json").items()) {
        int position = 0;
        for (const auto& r : records) {
            // Ids are the family key plus a zero-based position, so the third record under "wolf"
            // becomes "wolf2". Reordering records in a family therefore changes which monster an
            // id means.
            monster_ids_.insert(family + std::to_string(position++));
            monster_names_.insert(r.value("name", ""));
        }
    }
    for (const auto& s : file("spells.json")) table_spells_.insert(s.value("name", ""));
    // table_spells_ stays limited to spells.json, while spells_ goes on to take in the names from
    // both spell trees.
    spells_ = table_spells_;
    for (const std::string tree : {"mage_spell_trees.json", "archer_spell_trees.json"})
        for (const auto& [element, tiers] : file(tree).items())
            for (const auto& t : tiers) spells_.insert(t.value("name", ""));
}

// The fallback is static so that the returned reference stays valid after the call.
const Json& World::file(const std::string& name) const {
    static const Json none = Json::array();
    const auto it = files_.find(name);
    return it == files_.end() || it->second.is_null() ? none : it->second;
}

// An integer is a position in worlds.json. A string is tried only when name_allowed is set, and
// the first map with that name wins. Null means no match.
const MapTiles* World::map(const Json& ref, bool name_allowed) const {
    if (is_int(ref)) {
        const int n = ref.get<int>();
        return n >= 0 && n < static_cast<int>(maps_.size()) ? &maps_[n] : nullptr;
    }
    if (name_allowed && ref.is_string())
        for (const auto& m : maps_)
            if (m.name == ref.get<std::string>()) return &m;
    return nullptr;
}

bool World::monster_id(const Json& id) const {
    return id.is_string() && monster_ids_.count(id.get<std::string>());
}
bool World::monster_name(const std::string& name) const {
    return monster_names_.count(name) > 0;
}
bool World::scene(const Json& id) const {
    return id.is_string() && scenes_.count(id.get<std::string>());
}
bool World::npc(const Json& id) const {
    return id.is_string() && npcs_.count(id.get<std::string>());
}
bool World::placed(const Json& id) const {
    return id.is_string() && placed_.count(id.get<std::string>());
}
bool World::quest(const Json& name) const {
    return name.is_string() && quests_.count(name.get<std::string>());
}
bool World::concert(const Json& id) const {
    return id.is_string() && concerts_.count(id.get<std::string>());
}
bool World::spell(const std::string& name) const {
    return spells_.count(name) > 0;
}
bool World::table_spell(const std::string& name) const {
    return table_spells_.count(name) > 0;
}

// "speeds" is a key in voices.json that is not accepted as a role.
bool World::voice_role(const Json& key) const {
    const Json& voices = file("voices.json");
    return key.is_string() && key != "speeds" && voices.is_object() &&
           voices.contains(key.get<std::string>());
}

// The result points into the loaded data, so it must not outlive this World.
const Json* World::item_named(const std::string& name, const std::vector<std::string>& order) const {
    for (const auto& catalog : order)
        for (const auto& record : file(catalog))
            if (record.value("name", "") == name) return &record;
    return nullptr;
}

// The whole record must match, not just its name; one changed field makes it no copy.
bool World::copy_of(const Json& record, const std::vector<std::string>& catalogs) const {
    const auto wanted = unordered(record);
    for (const auto& catalog : catalogs)
        for (const auto& candidate : file(catalog))
            if (unordered(candidate) == wanted) return true;
    return false;
}

}  // namespace world_check
