// The content check of the demo world: parses every data file as the game's loaders read it and
// follows every name one file uses in another, so a broken reference fails the build with the file,
// the record, the field and the value. It also checks that the packed archive holds every file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "audio/assets.h"
#include "npcs/avatar.h"
#include "tests/content/world_files.h"
#include "tests/support/build_dirs.h"

namespace wc = world_check;
using wc::Problems;
using wc::Tile;
using wc::World;

namespace {

// The data is read from the source tree, so these checks work on the files as edited, whether or
// not the build has packed them into an archive.
const std::string kSources = std::string(GRAVINDOR_SOURCE_DIR) + "/content/world/assets";

// Keys the game reads without a fallback, by file.
const std::vector<std::pair<std::string, std::vector<std::string>>> kRequired = {
    {"worlds.json",
     {"name", "coords", "overworld", "town", "dungeon", "walls", "wall_holes", "regions", "foot_sounds",
      "bg_music", "border", "speed_offset"}},
    {"chests.json", {"name", "world", "coords", "id", "small_key", "type"}},
    {"exits.json",
     {"name", "world", "coords", "id", "dest", "dx", "dy", "msg", "lock_msg", "small_key", "type"}},
    {"obstacles.json", {"name", "world", "coords", "type", "passable"}},
    {"npcs.json", {"name", "world", "coords", "id", "types", "talk", "inv"}},
    {"scenes.json", {"id", "steps"}},
    {"spells.json", {"name", "type", "cost", "effects", "sfx", "help"}},
    {"weapons.json", {"name", "price", "use_sound", "equip_sound", "unequip_sound", "use_messages"}},
    {"armor.json", {"name", "price"}},
    {"shields.json", {"name", "price"}},
    {"trinkets.json", {"name", "price"}},
    {"bag_items.json", {"name", "price", "spell", "type", "use"}},
    {"treasures.json", {"name", "sfx", "use_msg"}},
    {"party_weapons.json", {"name"}},
    {"party_armor.json", {"name"}},
    {"party_shields.json", {"name"}},
    {"party_trinkets.json", {"name"}},
    {"allies.json", {"name", "hp", "ap", "as", "def"}},
    {"hidden.json", {"map", "coords"}},
    {"quests.json", {"name"}},
    {"concerts.json", {"id", "map", "stage", "stems"}},
};
// Kept apart from kRequired because monsters.json is an object that maps a family name to a list
// of records, while the files in kRequired are flat lists. check_required_keys therefore walks it
// with one loop more.
const std::vector<std::string> kMonsterKeys = {"name",   "hp",   "ap",           "as",         "def",
                                               "spells", "tier", "descriptions", "attack text"};
// party_classes.json is an object with one record per class name, so these keys are looked up on
// each value directly, without a list index.
const std::vector<std::string> kClassKeys = {"hp",        "ap",        "as",        "def",
                                             "hp_growth", "ap_growth", "as_growth", "def_growth"};

// This set is used in two directions. check_scenes rejects a step whose type is not in it, and the
// test that shows every kind demands that the scenes use exactly this set. A new step kind
// therefore has to be added here and also appear in some scene, or one of the two tests fails.
const std::set<std::string> kStepKinds = {
    "say",     "narrate", "sound", "music",    "delay",  "fadeout", "press_key",
    "choice",  "give",    "quest", "teleport", "battle", "rank",    "scene",
    "concert", "npc_say", "if",    "flag",     "take",   "xp",      "remove_npc"};
// Works like kStepKinds, but for trigger actions: check_triggers rejects other kinds, and the
// coverage test wants every kind listed here to occur in a trigger of some map or fixture.
const std::set<std::string> kActionKinds = {"message", "sound", "flag", "unlock", "remove", "teleport",
                                            "monster", "scene", "trap", "gold",   "item",   "script"};
// The values of a scene trigger's "on". check_scenes has a branch for each of these that validates
// what the trigger points at, and the coverage test wants each one to be used by some scene.
const std::set<std::string> kSceneTriggers = {"map", "zone", "step", "exit", "npc"};
// An NPC may carry several of these at once. "shop" has a further rule in check_npcs: it must go
// together with an "inv" list.
const std::set<std::string> kNpcTypes = {"chatty",    "minstrel", "shop", "inn",  "priest",
                                         "recruiter", "gamesave", "magi", "quest"};
// A chest without a "style" is counted as "chest" by the coverage test, which expects the demo
// world to show every style in this set.
const std::set<std::string> kChestStyles = {"chest", "crate",  "barrel",      "vase", "urn",
                                            "pot",   "coffin", "sarcophagus", "log"};
const std::set<std::string> kExitTypes = {"cave", "tree", "bush", "stairs up", "stairs down",
                                          "gate", "town", "hole", "portal"};
// "guardian" carries more weight than the other kinds: check_chests_and_obstacles demands monsters
// for it, and check_reachable treats its tile as one that can be cleared.
const std::set<std::string> kObstacleTypes = {"cave",     "ice",      "fog",  "flood", "sign",  "npc",
                                              "fountain", "guardian", "tree", "bush",  "woods", "town"};
// One shared list for the abilities of monsters, party classes and allies, all checked in
// check_magic.
const std::set<std::string> kAbilities = {
    "intimidate",    "guard",          "rally",      "group_intimidate", "finishing_blow",
    "steal",         "feint",          "vanish",     "improved_steal",   "assassinate",
    "aimed_shot",    "crippling_shot", "volley",     "piercing_shot",    "summon_beast",
    "double_summon", "charm",          "bulk_order", "free_sample",      "calm"};
// Compared both ways: check_magic rejects class names outside this set in the class, title and
// backstory files, and holds_the_names_the_game_looks_up_by_itself requires each of these names in
// party_classes.json.
const std::set<std::string> kClasses = {"fighter", "mage",           "healer",     "thief",
                                        "archer",  "monster_caller", "necromancer"};
// The cheat id is the middle element of a cheats.json entry, which has the form [word, cheat id,
// line].
const std::set<std::string> kCheatKeys = {"max_hp",       "max_mp",    "max_gold",  "max_keys",
                                          "mbsgearhoard", "add_ally",  "add_hilda", "add_lilboss",
                                          "max_levels",   "max_spells"};
// These are the second-level keys of ally_backstories.json, below the class name.
const std::set<std::string> kPersonalities = {"polite", "bold", "timid", "secretive", "funny", "snarky"};
// Spells the level chart teaches and the names the combat and item rules call by name.
const std::vector<std::string> kCodeSpells = {
    "heal",      "bolt",        "sleep",      "poison",        "stopspell",
    "outside",   "return",      "repel",      "healmore",      "blast",
    "curse",     "firebreath",  "smite",      "pray",          "benediction",
    "banish",    "shadow_bolt", "soul_drain", "summon_undead", "mass_summon_undead",
    "anticurse", "detox",       "magiheal",   "magimore"};

// Builds the pointer to a list element for the problem report: at("chests.json", 3) gives
// "chests.json/3". The calls nest, so at(at("worlds.json", 2), "triggers/0") gives
// "worlds.json/2/triggers/0".
std::string at(const std::string& file, std::size_t i) {
    return file + "/" + std::to_string(i);
}
std::string at(const std::string& where, const std::string& key) {
    return where + "/" + key;
}

// Turns a missing or wrongly typed list into an empty one, so callers can loop without testing
// first. The result is a reference, either to the static empty array or to the argument itself, so
// an array passed in must outlive the use of the result.
const Json& list_of(const Json& v) {
    static const Json none = Json::array();
    return v.is_array() ? v : none;
}

// The list under `key` of a record, or an empty list; a reference into the record itself.
const Json& list_at(const Json& record, const std::string& key) {
    // The temporary Json() is null and not an array, so list_of answers with its static empty list
    // and no reference to the temporary escapes. Both branches are references, hence nothing is
    // copied.
    return record.is_object() && record.contains(key) ? list_of(record[key]) : list_of(Json());
}

// Tests presence and nothing more: a key that is there with the value null satisfies it. Rules
// about the value itself belong to the other check functions.
void need(const Json& record, const std::string& where, const std::vector<std::string>& keys, Problems& p) {
    if (!record.is_object()) {
        // Stopping here gives one message for a record of the wrong shape, where the loop below
        // would otherwise report every key as missing.
        p.add(where, "(record)", record, "is not an object");
        return;
    }
    for (const auto& key : keys)
        if (!record.contains(key)) p.add(where, key, nullptr, "is required and missing");
}

// The type test comes first because get<std::string>() throws on a value that is not a string.
// Null, numbers and lists simply give false.
bool has_string(const Json& v, const std::set<std::string>& allowed) {
    return v.is_string() && allowed.count(v.get<std::string>());
}

// Checks that a map reference and a coordinate pair together lead to an open tile. The tests run
// from the map to the shape of the pair to the tile itself, and the first failure is the one
// reported, so a reference yields at most one problem. map_name_allowed is set for trigger
// teleports, which may give the map by name.
void need_tile(const World& w, const Json& map_ref, const Json& coords, const std::string& where,
               const std::string& field, Problems& p, bool map_name_allowed = false) {
    const wc::MapTiles* m = w.map(map_ref, map_name_allowed);
    const auto t = wc::tile_of(coords);
    if (!m)
        p.add(where, field, map_ref, "names no map of worlds.json");
    else if (!t)
        p.add(where, field, coords, "is not a tile [x, y]");
    else if (!m->open(*t))
        p.add(where, field, coords, "is no open tile of " + m->name);
}

// Calls `visit` with every step of a step list, nested ones included, and its pointer.
void each_step(const Json& steps, const std::string& where,
               const std::function<void(const Json&, const std::string&)>& visit) {
    // A value that is not a list has size 0 here, so the recursion ends by itself where a step has
    // no nested steps.
    for (std::size_t i = 0; i < list_of(steps).size(); ++i) {
        const Json& s = steps[i];
        const std::string here = at(where, i);
        // The visitor sees a step before the steps nested in it, so problems are reported in
        // reading order.
        visit(s, here);
        if (!s.is_object()) continue;
        if (s.contains("then")) each_step(s["then"], at(here, "then"), visit);
        if (s.contains("else")) each_step(s["else"], at(here, "else"), visit);
        // Each option of a choice has its own "then" list. The first step under the second option
        // of step 2 gets the pointer "scenes.json/0/steps/2/options/1/then/0".
        const Json& options = list_at(s, "options");
        for (std::size_t o = 0; o < options.size(); ++o)
            each_step(options[o].value("then", Json()), at(here, "options/" + std::to_string(o) + "/then"),
                      visit);
    }
}

// Every trigger record of every map (its own list and its fixtures'), with its map and pointer.
void each_trigger(const World& w,
                  const std::function<void(const Json&, int, const std::string&, bool)>& visit) {
    // The visitor also gets the map's index and a flag, which is false for a trigger in the map's
    // own list and true for one on a fixture. The two obey different rules, as check_triggers
    // shows.
    const Json& worlds = w.file("worlds.json");
    for (std::size_t m = 0; m < worlds.size(); ++m) {
        const Json& triggers = list_at(worlds[m], "triggers");
        for (std::size_t t = 0; t < triggers.size(); ++t)
            visit(triggers[t], static_cast<int>(m), at(at("worlds.json", m), "triggers/" + std::to_string(t)),
                  false);
        // A fixture holds a single trigger object, not a list, so its pointer has no index after
        // "trigger", as in "worlds.json/3/fixtures/0/trigger".
        const Json& fixtures = list_at(worlds[m], "fixtures");
        for (std::size_t f = 0; f < fixtures.size(); ++f)
            if (fixtures[f].contains("trigger"))
                visit(fixtures[f]["trigger"], static_cast<int>(m),
                      at(at("worlds.json", m), "fixtures/" + std::to_string(f) + "/trigger"), true);
    }
}

// Handles the three layouts of the data files in turn: flat lists of records, families that each
// hold a list, and an object with one record per class. A file that should be a list but is not
// contributes no records here.
void check_required_keys(const World& w, Problems& p) {
    for (const auto& [file, keys] : kRequired)
        for (std::size_t i = 0; i < list_of(w.file(file)).size(); ++i)
            need(w.file(file)[i], at(file, i), keys, p);
    for (const auto& [family, records] : w.file("monsters.json").items())
        for (std::size_t i = 0; i < list_of(records).size(); ++i)
            need(records[i], "monsters.json/" + family + "/" + std::to_string(i), kMonsterKeys, p);
    for (const auto& [cls, record] : w.file("party_classes.json").items())
        need(record, "party_classes.json/" + cls, kClassKeys, p);
}

void check_maps(const World& w, Problems& p) {
    const Json& worlds = w.file("worlds.json");
    for (std::size_t i = 0; i < worlds.size(); ++i) {
        const Json& m = worlds[i];
        const std::string where = at("worlds.json", i);
        // The entry i of worlds.json and the tiles in maps()[i] describe the same map. The map
        // numbers used across the data files depend on this shared order.
        const wc::MapTiles& tiles = w.maps()[i];
        if (!wc::rect_of(m.value("coords", Json())))
            p.add(where, "coords", m.value("coords", Json()), "is no rectangle");
        // Maps and their zones name monsters in the same two lists, so one lambda serves both.
        // Either list may be absent, since list_at then gives an empty one.
        auto need_ids = [&](const Json& holder, const std::string& here) {
            for (const std::string key : {"monsters", "night_monsters"})
                for (const auto& id : list_at(holder, key))
                    if (!w.monster_id(id)) p.add(here, key, id, "is no monster id of monsters.json");
        };
        need_ids(m, where);
        // A nonzero "overworld" marks an outdoor map. Zones are required and checked on such maps
        // alone; an indoor map without "zone_dicts" is fine.
        if (m.value("overworld", 0) != 0) {
            if (!m.contains("zone_dicts"))
                p.add(where, "zone_dicts", nullptr, "is required on an outdoor map");
            std::set<std::string> names;
            const Json& zones = list_at(m, "zone_dicts");
            for (std::size_t z = 0; z < zones.size(); ++z) {
                const std::string here = at(where, "zone_dicts/" + std::to_string(z));
                need_ids(zones[z], here);
                // Zone names must be unique within a map because a scene trigger refers to a zone
                // by its name. A missing name reads as an empty string, so a second nameless zone
                // on the same map is reported as a duplicate.
                if (!names.insert(zones[z].value("name", "")).second)
                    p.add(here, "name", zones[z].value("name", ""), "is the name of an earlier zone");
                // Testing the two opposite corners stands for testing the whole rectangle. The
                // test for a missing rectangle comes first, so the corners are not read from an
                // empty optional.
                const auto r = wc::rect_of(zones[z].value("coords", Json()));
                if (!r || !tiles.inside({r->x1, r->y1}) || !tiles.inside({r->x2, r->y2}))
                    p.add(here, "coords", zones[z].value("coords", Json()), "is not inside the map");
            }
        }
        const Json& regions = list_at(m, "regions");
        for (std::size_t r = 0; r < regions.size(); ++r) {
            // A region is a list whose second element is its rectangle. The size is tested before
            // the element is read, and a region that is too short is reported through the same
            // message as a rectangle outside the map.
            const auto rect =
                regions[r].is_array() && regions[r].size() >= 2 ? wc::rect_of(regions[r][1]) : std::nullopt;
            if (!rect || !tiles.inside({rect->x1, rect->y1}) || !tiles.inside({rect->x2, rect->y2}))
                p.add(at(where, "regions/" + std::to_string(r)), "rectangle", regions[r],
                      "is not inside the map");
        }
        // A hanging is fixed to a wall tile and faces open floor.
        const std::map<std::string, Tile> faces = {
            {"n", {0, 1}}, {"s", {0, -1}}, {"e", {1, 0}}, {"w", {-1, 0}}};
        const Json& hangings = list_at(m, "hangings");
        for (std::size_t h = 0; h < hangings.size(); ++h) {
            const std::string here = at(where, "hangings/" + std::to_string(h));
            const auto t = wc::tile_of(hangings[h].value("coords", Json()));
            // A missing or unknown face finds nothing, and then the hanging is checked for its
            // wall tile alone.
            const auto face = faces.find(hangings[h].value("face", ""));
            if (!t || !tiles.wall_entry_covers(*t)) {
                p.add(here, "coords", hangings[h].value("coords", Json()), "is no wall tile");
            } else if (face != faces.end()) {
                // The face gives the step from the wall to the floor in front of it. A hanging at
                // [4, 0] that faces "n" adds (0, 1) and must have open floor at [4, 1], so y grows
                // in the direction that "n" faces.
                const Tile front{t->x + face->second.x, t->y + face->second.y};
                if (!tiles.inside(front) || tiles.is_wall(front))
                    p.add(here, "face", hangings[h]["face"], "faces no open floor");
            }
        }
        const Json& fixtures = list_at(m, "fixtures");
        for (std::size_t f = 0; f < fixtures.size(); ++f) {
            const auto r = wc::rect_of(fixtures[f].value("coords", Json()));
            // Starts false when the rectangle could not be read, which also keeps both loops from
            // running.
            bool clear = r.has_value();
            // The loop condition tests clear before it looks at r, so an unreadable rectangle is
            // never dereferenced. Both bounds are inclusive: x from 2 to 3 and y from 3 to 3 tests
            // [2, 3] and [3, 3]. The first tile that fails ends both loops.
            for (int x = r ? r->x1 : 0; clear && x <= r->x2; ++x)
                for (int y = r->y1; clear && y <= r->y2; ++y)
                    clear = tiles.inside({x, y}) && !tiles.is_wall({x, y});
            if (!clear)
                p.add(at(where, "fixtures/" + std::to_string(f)), "coords",
                      fixtures[f].value("coords", Json()), "is not open floor of the map");
        }
    }
}

// The sets of ids and tiles live outside the loop over the files, so the four kinds of placed
// things share them: a chest may not use the id or the tile of an NPC either.
void check_placed(const World& w, Problems& p) {
    std::set<std::string> ids;
    // The key joins the map number with the tile, so two things may have equal coordinates as long
    // as they stand on different maps. The value is the pointer of the thing that came first, for
    // use in the message.
    std::map<std::pair<int, Tile>, std::string> taken;
    for (const std::string file : {"chests.json", "exits.json", "obstacles.json", "npcs.json"}) {
        const Json& list = w.file(file);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Json& d = list[i];
            const std::string where = at(file, i);
            const wc::MapTiles* m = w.map(d.value("world", Json()));
            const auto t = wc::tile_of(d.value("coords", Json()));
            // A tile is claimed only after the map and the coordinates have proved good. emplace
            // keeps the earlier entry, so if chests.json/0 and npcs.json/4 both stand on [3, 3] of
            // map 1, the problem is filed under npcs.json/4 and names chests.json/0.
            if (!m)
                p.add(where, "world", d.value("world", Json()), "names no map of worlds.json");
            else if (!t || !m->inside(*t))
                p.add(where, "coords", d.value("coords", Json()), "is not inside " + m->name);
            else if (auto [it, fresh] = taken.emplace(std::make_pair(d["world"].get<int>(), *t), where);
                     !fresh)
                p.add(where, "coords", d["coords"], "is the tile of " + it->second + " too");
            // Things without an id are left out of the comparison, so several of them may exist
            // side by side.
            const std::string id = d.value("id", "");
            if (!id.empty() && !ids.insert(id).second)
                p.add(where, "id", id, "is not unique among placed things");
        }
    }
}

void check_exits(const World& w, Problems& p) {
    const Json& exits = w.file("exits.json");
    for (std::size_t i = 0; i < exits.size(); ++i) {
        const Json& e = exits[i];
        const std::string where = at("exits.json", i);
        // An exit stores its arrival tile in two separate keys. They are joined into a [dx, dy]
        // pair here so that need_tile can treat it like other coordinates.
        need_tile(w, e.value("dest", Json()), Json::array({e.value("dx", Json()), e.value("dy", Json())}),
                  where, "dest, dx, dy", p);
        // value() returns a copy, and binding it to a const reference keeps that copy alive to the
        // end of the loop body. A missing type reads as the empty list, which is accepted as an
        // exit without a kind.
        const Json& type = e.value("type", Json::array());
        if (!(type.is_array() && type.empty()) && !has_string(type, kExitTypes))
            p.add(where, "type", type, "is no exit kind");
        // Both times are optional and may be null. Otherwise the hour must be 0 to 23 and the
        // minute 0 to 59, so [18, 30] passes and [24, 0] does not. The list and its size are
        // tested before the elements are read.
        for (const std::string key : {"open_time", "close_time"})
            if (e.contains(key) && !e[key].is_null() &&
                !(e[key].is_array() && e[key].size() == 2 && e[key][0].is_number_integer() &&
                  e[key][0] >= 0 && e[key][0] < 24 && e[key][1].is_number_integer() && e[key][1] >= 0 &&
                  e[key][1] < 60))
                p.add(where, key, e[key], "is no [hour, minute]");
    }
}

void check_chests_and_obstacles(const World& w, Problems& p) {
    const Json& chests = w.file("chests.json");
    for (std::size_t i = 0; i < chests.size(); ++i) {
        const Json& c = chests[i];
        const std::string where = at("chests.json", i);
        const Json& type = c.value("type", Json());
        if (c.contains("style") && !has_string(c["style"], kChestStyles))
            p.add(where, "style", c["style"], "is no container kind");
        // A chest's type is either the empty list or a pair whose first element decides what the
        // second one means.
        if (!type.is_array() || (type.size() != 0 && type.size() != 2)) {
            p.add(where, "type", type, "is neither [] nor a pair");
        } else if (type.size() == 2) {
            // With "monster" the second element is a monster id. With "gold" or "key" it is a
            // whole number of at least 1. In the remaining case the first element must be a full
            // item record equal to one in a catalog, and the second is again a count.
            if (type[0] == "monster") {
                if (!w.monster_id(type[1]))
                    p.add(where, "type", type, "names no monster id of monsters.json");
            } else if (type[0] == "gold" || type[0] == "key") {
                if (!type[1].is_number_integer() || type[1].get<int>() < 1)
                    p.add(where, "type", type, "needs a count");
            } else if (!type[0].is_object() || !w.copy_of(type[0], wc::kCatalogOrder)) {
                // The item is checked before the count, so a pair that is wrong in both is
                // reported for the item first and for the count on the next run.
                p.add(where, "type", type, "is no copy of a catalog item");
            } else if (!type[1].is_number_integer() || type[1].get<int>() < 1) {
                p.add(where, "type", type, "needs a count");
            }
        }
    }
    const Json& obstacles = w.file("obstacles.json");
    for (std::size_t i = 0; i < obstacles.size(); ++i) {
        const Json& o = obstacles[i];
        const std::string where = at("obstacles.json", i);
        if (!has_string(o.value("type", Json()), kObstacleTypes))
            p.add(where, "type", o.value("type", Json()), "is no obstacle kind");
        for (const auto& id : list_at(o, "monsters"))
            if (!w.monster_id(id)) p.add(where, "monsters", id, "is no monster id of monsters.json");
        // Both scenes are optional, but a key that is present must name a scene that exists.
        for (const std::string key : {"intro_scene", "victory_scene"})
            if (o.contains(key) && !w.scene(o[key]))
                p.add(where, key, o[key], "names no scene of scenes.json");
        // The key holds a whole treasure record and not a name, so it is compared with the records
        // of treasures.json. Null or an absent key means that no treasure destroys the obstacle;
        // check_reachable reads it the same way.
        if (o.contains("destroy_key") && !o["destroy_key"].is_null() &&
            !w.copy_of(o["destroy_key"], {"treasures.json"}))
            p.add(where, "destroy_key", o["destroy_key"], "is no copy of a treasure record");
        // The monsters list may be missing for other obstacle kinds. For a guardian an absent list
        // and an empty one are both reported.
        if (o.value("type", "") == "guardian" && list_at(o, "monsters").empty())
            p.add(where, "monsters", o.value("monsters", Json()),
                  "leaves the guardian nothing to fight with");
    }
}

void check_npcs(const World& w, Problems& p) {
    const Json& npcs = w.file("npcs.json");
    for (std::size_t i = 0; i < npcs.size(); ++i) {
        const Json& n = npcs[i];
        const std::string where = at("npcs.json", i);
        // A map or a tile that cannot be resolved is passed over silently, because check_placed
        // reports it. A tile within a wall entry is accepted if it is one of the map's listed
        // holes, but a solid fixture on the tile is reported in either case.
        if (const wc::MapTiles* m = w.map(n.value("world", Json())))
            if (const auto t = wc::tile_of(n.value("coords", Json()));
                t && ((m->wall_entry_covers(*t) && !m->listed_holes.count(*t)) || m->solid_fixture_at(*t)))
                p.add(where, "coords", n["coords"], "stands in a wall or a solid fixture of " + m->name);
        const Json& types = list_at(n, "types");
        for (const auto& type : types)
            if (!has_string(type, kNpcTypes)) p.add(where, "types", type, "is no NPC kind");
        const bool shop = std::find(types.begin(), types.end(), "shop") != types.end();
        // The comparison works in both directions. A shop whose "inv" is null fails, and so does
        // an NPC that is no shop but has a list there, even an empty one.
        if (shop != n.value("inv", Json()).is_array())
            p.add(where, "inv", n.value("inv", Json()), "must be a list exactly for shops");
        // Stock entries are full item records. The enchanted key is accepted as a special case
        // because its record lies in a file of its own.
        const Json& stock = list_at(n, "inv");
        for (std::size_t s = 0; s < stock.size(); ++s)
            if (!w.copy_of(stock[s], wc::kCatalogOrder) &&
                !wc::same_record(stock[s], w.file("enchanted_key.json")))
                p.add(at(where, "inv/" + std::to_string(s)), "record", stock[s],
                      "is no copy of a catalog item");
        // Gear for companions comes from the party catalogs, which are separate from the hero's,
        // so an item of the hero's catalogs does not pass here unless a party catalog has an equal
        // record.
        const Json& ally_stock = list_at(n, "ally_inv");
        for (std::size_t s = 0; s < ally_stock.size(); ++s)
            if (!w.copy_of(ally_stock[s], wc::kPartyCatalogs))
                p.add(at(where, "ally_inv/" + std::to_string(s)), "record", ally_stock[s],
                      "is no copy of a party gear item");
        if (n.contains("piper")) {
            const Json& v = n["piper"];
            // At least three elements are demanded and the first must be a string. The types of
            // the others are not looked at, and the description may be missing.
            if (!(v.is_array() && v.size() >= 3 && v[0].is_string()))
                p.add(where, "piper", v, "is no voice entry [model path, speaker, number, description]");
        }
        if (n.contains("when") && !has_string(n["when"], {"day", "night"}))
            p.add(where, "when", n["when"], "is neither day nor night");
        // The rest of the loop body deals with quests, so a check meant for every NPC has to stand
        // above this line.
        if (!n.contains("quest")) continue;
        const Json& q = n["quest"];
        const std::string here = at(where, "quest");
        need(q, here, {"name", "kind"}, p);
        // A kill quest names its target by the monster's name, whereas maps, chests and obstacles
        // refer to monsters by id. That is why monster_name is used here and monster_id there.
        if (q.value("kind", "") == "kill" && !w.monster_name(q.value("monster", "")))
            p.add(here, "monster", q.value("monster", Json()), "is the name of no monster record");
        if (q.value("kind", "") == "fetch") {
            // The item has to be in bag_items.json and have the type "quest" there. Finding an
            // ordinary bag item of that name is not enough.
            const Json* item = w.item_named(q.value("item", ""), {"bag_items.json"});
            if (!item || item->value("type", "") != "quest")
                p.add(here, "item", q.value("item", Json()), "is no quest item of bag_items.json");
        }
        if (!has_string(q.value("kind", Json()), {"kill", "fetch"}))
            p.add(here, "kind", q.value("kind", Json()), "is neither kill nor fetch");
        // A quest may come without a reward, and a reward without an item; both pass. An item in
        // the reward is given by its name, not as a copied record.
        const Json& reward = q.value("reward", Json::object());
        if (reward.contains("item") && !w.item_named(reward.value("item", ""), wc::kCatalogOrder))
            p.add(at(here, "reward"), "item", reward["item"], "is the name of no catalog item");
    }
}

void check_scenes(const World& w, Problems& p) {
    const Json& scenes = w.file("scenes.json");
    std::set<std::string> ids;
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        const Json& s = scenes[i];
        const std::string where = at("scenes.json", i);
        // Obstacles, trigger actions and steps of other scenes refer to a scene by this id. A
        // missing id counts as the empty string, so a second scene without one is reported.
        if (!ids.insert(s.value("id", "")).second)
            p.add(where, "id", s.value("id", ""), "is not unique among scenes");
        // A scene without a trigger is valid, since other records can name it by id.
        const Json& t = s.value("trigger", Json());
        if (!t.is_null()) {
            const std::string trig = at(where, "trigger");
            const std::string on = t.value("on", "");
            if (!kSceneTriggers.count(on)) p.add(trig, "on", t.value("on", Json()), "is no trigger kind");
            // The map is looked up for the three trigger kinds that need one and stays null for
            // the others. The zone and step checks below test m again, so a bad map gives one
            // message and no follow-up errors.
            const wc::MapTiles* m =
                on == "map" || on == "zone" || on == "step" ? w.map(t.value("map", Json())) : nullptr;
            if ((on == "map" || on == "zone" || on == "step") && !m)
                p.add(trig, "map", t.value("map", Json()), "names no map");
            if (on == "zone" && m) {
                bool found = false;
                // w.map has already resolved the trigger's map number, so it can serve as an index
                // into worlds.json here. The zone is then searched by name among that map's zones
                // alone.
                for (const auto& z : list_at(w.file("worlds.json")[t["map"].get<int>()], "zone_dicts"))
                    found = found || z.value("name", "") == t.value("zone", "");
                if (!found) p.add(trig, "zone", t.value("zone", Json()), "names no zone of " + m->name);
            }
            if (on == "step" && m) {
                // A step trigger covers a rectangle, which must lie on the map with both corners.
                const auto r = wc::rect_of(t.value("coords", Json()));
                if (!r || !m->inside({r->x1, r->y1}) || !m->inside({r->x2, r->y2}))
                    p.add(trig, "coords", t.value("coords", Json()), "is not inside " + m->name);
            }
            if (on == "npc" && !w.npc(t.value("id", Json())))
                p.add(trig, "id", t.value("id", Json()), "names no NPC");
            if (on == "exit") {
                bool found = false;
                // Searches exits.json alone, so the id of a chest or an NPC does not count as an
                // exit.
                for (const auto& e : w.file("exits.json"))
                    found = found || e.value("id", "") == t.value("id", "");
                if (!found) p.add(trig, "id", t.value("id", Json()), "names no exit");
            }
        }
        // each_step also enters the branches of conditions and choices, so the rules below hold at
        // any depth of nesting.
        each_step(s.value("steps", Json()), at(where, "steps"), [&](const Json& st, const std::string& here) {
            const std::string type = st.value("type", "");
            if (!kStepKinds.count(type)) p.add(here, "type", st.value("type", Json()), "is no step kind");
            // Gives null for a missing field. The rules below can then pass the value on or test
            // its type without first asking whether the key exists.
            const auto field = [&](const char* key) { return st.value(key, Json()); };
            // The rules are separate tests on the type, not a chain. A step of an unknown kind
            // matches none of them and yields a single message about its type.
            if (type == "say" && !w.voice_role(field("voice")))
                p.add(here, "voice", field("voice"), "is no role of voices.json");
            if ((type == "say" || type == "narrate") && !field("text").is_string())
                p.add(here, "text", field("text"), "is required");
            if (type == "quest" && !w.quest(field("quest")))
                p.add(here, "quest", field("quest"), "names no quest of quests.json");
            // Unlike a trigger's teleport, a scene's teleport is checked without permission to
            // give the map by name.
            if (type == "teleport") need_tile(w, field("map"), field("coords"), here, "map, coords", p);
            if (type == "battle" && list_of(field("monsters")).empty())
                p.add(here, "monsters", field("monsters"), "is empty");
            // One branch is a reference and the other a temporary, so the conditional yields a
            // copy of the list, which the loop keeps alive. The value returned by field() may
            // therefore vanish once the expression has been evaluated.
            for (const auto& id : type == "battle" ? list_of(field("monsters")) : Json::array())
                if (!w.monster_id(id)) p.add(here, "monsters", id, "is no monster id of monsters.json");
            if (type == "scene" && !w.scene(field("scene")))
                p.add(here, "scene", field("scene"), "names no scene");
            if (type == "concert" && !w.concert(field("concert")))
                p.add(here, "concert", field("concert"), "names no concert");
            if ((type == "npc_say" || type == "remove_npc") && !w.npc(field("npc")))
                p.add(here, "npc", field("npc"), "names no NPC of npcs.json");
            // Gold needs no item name. With any other "what", or none, the step must name a
            // catalog item.
            if (type == "give" && field("what") != "gold" &&
                !w.item_named(st.value("item", ""), wc::kCatalogOrder))
                p.add(here, "item", field("item"), "is the name of no catalog item");
            if (type == "take" && !w.item_named(st.value("item", ""), wc::kCatalogOrder))
                p.add(here, "item", field("item"), "is the name of no catalog item");
            // A condition is followed here only in its "has" form, which names an item. Conditions
            // of other forms pass without a check.
            if (type == "if" && field("when").is_object() && field("when").contains("has") &&
                !w.item_named(st["when"].value("has", ""), wc::kCatalogOrder))
                p.add(here, "when/has", st["when"]["has"], "is the name of no catalog item");
            if (type == "choice" && list_of(field("options")).empty())
                p.add(here, "options", field("options"), "is empty");
        });
    }
}

void check_triggers(const World& w, Problems& p) {
    each_trigger(w, [&](const Json& t, int map, const std::string& where, bool fixture) {
        // A trigger in the map's list carries its own rectangle and fires on stepping, which is
        // also the default when "when" is absent. A trigger on a fixture has no rectangle checked
        // here, since check_maps tests the fixture's own coordinates, and it may also fire on
        // interaction.
        if (!fixture) {
            const auto r = wc::rect_of(t.value("coords", Json()));
            if (!r || !w.maps()[map].inside({r->x1, r->y1}) || !w.maps()[map].inside({r->x2, r->y2}))
                p.add(where, "coords", t.value("coords", Json()), "is not inside the map");
            if (t.value("when", "step") != "step")
                p.add(where, "when", t["when"], "never fires on a map trigger");
        } else if (!has_string(t.value("when", Json("step")), {"step", "interact"})) {
            p.add(where, "when", t["when"], "is neither step nor interact");
        }
        const Json& actions = list_at(t, "actions");
        for (std::size_t i = 0; i < actions.size(); ++i) {
            const Json& a = actions[i];
            const std::string here = at(where, "actions/" + std::to_string(i));
            const std::string type = a.value("type", "");
            if (!kActionKinds.count(type)) p.add(here, "type", a.value("type", Json()), "is no action kind");
            if ((type == "unlock" || type == "remove") && !w.placed(a.value("target", Json())))
                p.add(here, "target", a.value("target", Json()), "is the id of no placed thing");
            // The last argument allows the map to be given by name. A missing x or y reads as 0,
            // so what is tested in that case is the tile in column or row 0.
            if (type == "teleport")
                need_tile(w, a.value("world", Json()), Json::array({a.value("x", 0), a.value("y", 0)}), here,
                          "world, x, y", p, true);
            for (const auto& id : type == "monster" ? list_at(a, "monsters") : Json::array())
                if (!w.monster_id(id)) p.add(here, "monsters", id, "is no monster id of monsters.json");
            if (type == "scene" && !w.scene(a.value("scene", Json())))
                p.add(here, "scene", a.value("scene", Json()), "names no scene");
            // Trigger items are searched with kTriggerItemOrder, not with the kCatalogOrder that
            // chests and scenes use. The two lists should not be swapped for one another.
            if (type == "item" && !w.item_named(a.value("item", ""), wc::kTriggerItemOrder))
                p.add(here, "item", a.value("item", Json()), "is the name of no catalog item");
        }
    });
}

void check_hidden_and_concerts(const World& w, Problems& p) {
    const Json& hidden = w.file("hidden.json");
    for (std::size_t i = 0; i < hidden.size(); ++i) {
        const Json& h = hidden[i];
        const std::string where = at("hidden.json", i);
        const wc::MapTiles* m = w.map(h.value("map", Json()));
        const auto t = wc::tile_of(h.value("coords", Json()));
        // The tile must be on the map and not a wall. This is tested with inside and is_wall
        // instead of open, the test that need_tile applies to arrival tiles.
        if (!m || !t || !m->inside(*t) || m->is_wall(*t))
            p.add(where, "map, coords", h, "is no floor tile of a map");
        const Json& r = h.value("reward", Json::object());
        // A missing reward or kind becomes an empty string, which is not in the set below, so a
        // find that gives nothing is reported.
        const std::string kind = r.value("kind", "");
        if (!std::set<std::string>{"gold", "key", "item", "monster"}.count(kind))
            p.add(where, "reward/kind", r, "gives nothing");
        if (kind == "item" && !w.item_named(r.value("name", ""), wc::kCatalogOrder))
            p.add(where, "reward/name", r.value("name", Json()), "is the name of no catalog item");
        if (kind == "monster" && !w.monster_id(r.value("id", Json())))
            p.add(where, "reward/id", r.value("id", Json()), "is no monster id of monsters.json");
    }
    const Json& concerts = w.file("concerts.json");
    for (std::size_t i = 0; i < concerts.size(); ++i) {
        const Json& c = concerts[i];
        const std::string where = at("concerts.json", i);
        const wc::MapTiles* m = w.map(c.value("map", Json()));
        const auto stage = wc::tile_of(c.value("stage", Json()));
        if (!m || !stage || !m->inside(*stage))
            p.add(where, "map, stage", c.value("stage", Json()), "is no tile of a map");
        // Null is accepted: a concert may have no caller, and a stem need not belong to a
        // performer. A value that is present must be the id of an NPC.
        auto performer = [&](const Json& id, const std::string& field) {
            if (!id.is_null() && !w.npc(id)) p.add(where, field, id, "names no NPC of npcs.json");
        };
        performer(c.value("caller", Json()), "caller");
        for (const auto& id : list_at(c, "performers")) performer(id, "performers");
        for (const auto& stem : list_at(c, "stems")) performer(stem.value("who", Json()), "stems/who");
    }
}

void check_magic(const World& w, Problems& p) {
    for (const auto& [family, records] : w.file("monsters.json").items()) {
        // The test for an empty name comes first because back() needs at least one character. The
        // cast is needed because isdigit is undefined for negative char values.
        if (!family.empty() && std::isdigit(static_cast<unsigned char>(family.back())))
            p.add("monsters.json/" + family, "family", family, "ends in a digit, so its ids are ambiguous");
        for (std::size_t i = 0; i < list_of(records).size(); ++i) {
            const Json& m = records[i];
            const std::string where = "monsters.json/" + family + "/" + std::to_string(i);
            // Monsters may use spells of spells.json and of the spell trees, so this asks spell().
            // Classes, allies and bag items further down are held to table_spell(), which covers
            // spells.json alone.
            for (const std::string key : {"spells", "resistances", "weaknesses"})
                for (const auto& s : list_at(m, key))
                    if (!s.is_string() || !w.spell(s.get<std::string>()))
                        p.add(where, key, s, "is no spell of spells.json or the trees");
            for (const auto& a : list_at(m, "abilities"))
                if (!has_string(a, kAbilities)) p.add(where, "abilities", a, "is no combat ability");
            // The integer test guards the two get calls. The coverage test later counts the
            // families whose records have exactly the tiers 1, 2 and 3.
            const Json& tier = m.value("tier", Json());
            if (!tier.is_number_integer() || tier.get<int>() < 1 || tier.get<int>() > 3)
                p.add(where, "tier", tier, "is not 1, 2 or 3");
            if (list_at(m, "descriptions").empty())
                p.add(where, "descriptions", m.value("descriptions", Json()), "is empty");
            if (list_at(m, "attack text").empty())
                p.add(where, "attack text", m.value("attack text", Json()), "is empty");
        }
    }
    for (const auto& [cls, record] : w.file("party_classes.json").items()) {
        if (!kClasses.count(cls)) p.add("party_classes.json/" + cls, "class", cls, "is no party class");
        for (const std::string key : {"spells", "abilities"})
            for (const auto& entry : list_at(record, key)) {
                // An entry is either the bare name or an object with the name inside; both forms
                // are reduced to the name before the lookup.
                const Json name = entry.is_object() ? entry.value("name", Json()) : entry;
                const bool known = key == "spells"
                                       ? name.is_string() && w.table_spell(name.get<std::string>())
                                       : has_string(name, kAbilities);
                if (!known)
                    p.add("party_classes.json/" + cls, key, entry, "is not known to the combat rules");
            }
    }
    const Json& allies = w.file("allies.json");
    for (std::size_t i = 0; i < allies.size(); ++i) {
        for (const auto& s : list_at(allies[i], "spells"))
            if (!s.is_string() || !w.table_spell(s.get<std::string>()))
                p.add(at("allies.json", i), "spells", s, "is no spell of spells.json");
        for (const auto& a : list_at(allies[i], "abilities"))
            if (!has_string(a, kAbilities))
                p.add(at("allies.json", i), "abilities", a, "is no combat ability");
        if (allies[i].contains("voice_pool") && !w.voice_role(allies[i]["voice_pool"]))
            p.add(at("allies.json", i), "voice_pool", allies[i]["voice_pool"], "is no pool of voices.json");
    }
    // Items of type "quest" are exempt because they cast nothing; they serve as the goals of fetch
    // quests in check_npcs. Every other bag item must name a spell, and a missing name fails the
    // lookup as an empty string.
    const Json& bag = w.file("bag_items.json");
    for (std::size_t i = 0; i < bag.size(); ++i)
        if (bag[i].value("type", "") != "quest" && !w.table_spell(bag[i].value("spell", "")))
            p.add(at("bag_items.json", i), "spell", bag[i].value("spell", Json()),
                  "is no spell of spells.json");
    // The top-level keys of both tree files are elements. Their tiers are not checked here.
    for (const std::string tree : {"mage_spell_trees.json", "archer_spell_trees.json"})
        for (const auto& [element, tiers] : w.file(tree).items())
            if (!has_string(Json(element), {"fire", "ice", "lightning"}))
                p.add(tree + "/" + element, "element", element, "is no element an ally can be attuned to");
    for (const auto& [cls, genders] : w.file("ally_titles.json").items())
        if (!kClasses.count(cls)) p.add("ally_titles.json/" + cls, "class", cls, "is no party class");
    for (const auto& [cls, personalities] : w.file("ally_backstories.json").items()) {
        if (!kClasses.count(cls)) p.add("ally_backstories.json/" + cls, "class", cls, "is no party class");
        for (const auto& [personality, lines] : personalities.items())
            if (!kPersonalities.count(personality))
                p.add("ally_backstories.json/" + cls, "personality", personality, "is no personality");
    }
    // The size is tested before the middle element is read, so a short or misshapen entry is
    // reported as a whole.
    const Json& cheats = w.file("cheats.json");
    for (std::size_t i = 0; i < cheats.size(); ++i)
        if (!cheats[i].is_array() || cheats[i].size() != 3 || !has_string(cheats[i][1], kCheatKeys))
            p.add(at("cheats.json", i), "entry", cheats[i], "is not [word, cheat id, line] with a known id");
}

void check_voices(const World& w, Problems& p) {
    const Json& voices = w.file("voices.json");
    // The same shape that check_npcs demands of an NPC's own voice: a list of at least three
    // elements that starts with a string.
    const auto entry_ok = [](const Json& e) { return e.is_array() && e.size() >= 3 && e[0].is_string(); };
    for (const auto& [role, value] : voices.items()) {
        // "speeds" stands beside the roles in the file but is not a voice, so it is skipped.
        if (role == "speeds") continue;
        // A single voice entry starts with a string, a pool starts with another list, and so the
        // first element tells them apart. An empty list is taken for a single entry and then fails
        // entry_ok because it is too short.
        const bool pool = value.is_array() && !value.empty() && value[0].is_array();
        bool ok = pool ? std::all_of(value.begin(), value.end(), entry_ok) : entry_ok(value);
        if (!ok) p.add("voices.json/" + role, "voice", value, "is neither a voice entry nor a pool of them");
    }
    // These roles must be pools even if they hold just one voice. A single entry passes the loop
    // above, but here its first element is a string and it is reported.
    for (const std::string pool :
         {"males", "females", "boys", "girls", "lilboss_male", "lilboss_female", "hilda"})
        if (!voices.contains(pool) || !voices[pool].is_array() || voices[pool].empty() ||
            !voices[pool][0].is_array())
            p.add("voices.json", pool, voices.value(pool, Json()),
                  "must be a pool (a list of voice entries)");
}

// The tiles where the hero is set down on each map: exit arrivals, teleports of scenes and
// triggers, a new hero's first tile and the tile the return spell leads to.
std::map<const wc::MapTiles*, std::vector<Tile>> entry_tiles(const World& w) {
    // The keys are pointers into w.maps(), and check_reachable looks them up with the address of
    // its own map. The result is therefore valid only as long as that World exists.
    std::map<const wc::MapTiles*, std::vector<Tile>> entries;
    // A map or tile that does not resolve is skipped without a message, since check_exits,
    // check_scenes and check_triggers report it. by_name follows the same rule as in those checks:
    // true for trigger teleports, false elsewhere.
    const auto add = [&](const Json& map, const Json& coords, bool by_name) {
        if (const auto* m = w.map(map, by_name))
            if (const auto t = wc::tile_of(coords)) entries[m].push_back(*t);
    };
    for (const auto& e : w.file("exits.json")) add(e["dest"], Json::array({e["dx"], e["dy"]}), false);
    for (const auto& s : w.file("scenes.json"))
        each_step(s.value("steps", Json()), "", [&](const Json& st, const std::string&) {
            if (st.value("type", "") == "teleport")
                add(st.value("map", Json()), st.value("coords", Json()), false);
        });
    each_trigger(w, [&](const Json& t, int, const std::string&, bool) {
        for (const auto& a : list_at(t, "actions"))
            if (a.value("type", "") == "teleport")
                add(a.value("world", Json()), Json::array({a.value("x", 0), a.value("y", 0)}), true);
    });
    // The new hero's tile on map 0 and the return spell's tile on map 2. Both are repeated in
    // holds_the_names_the_game_looks_up_by_itself, which tests that they are open, so the two
    // places have to be changed together.
    add(0, Json::array({5, 9}), false);
    add(2, Json::array({5, 4}), false);
    return entries;
}

// Every placed thing can be reached, walking, from some tile where the hero arrives, once the
// obstacles the world can clear (guardians, those a treasure destroys, targets of remove actions)
// are gone; and no arrival tile is a pocket without a way out.
void check_reachable(const World& w, Problems& p) {
    // Collects the ids of obstacles that can disappear during play. Their tiles are freed before
    // the search starts, so the result describes the world with all of them gone, not the order in
    // which a player opens it.
    std::set<std::string> clearable;
    for (const auto& o : w.file("obstacles.json"))
        if (o.value("type", "") == "guardian" || !o.value("destroy_key", Json()).is_null())
            clearable.insert(o.value("id", ""));
    each_trigger(w, [&](const Json& t, int, const std::string&, bool) {
        for (const auto& a : list_at(t, "actions"))
            if (a.value("type", "") == "remove") clearable.insert(a.value("target", ""));
    });
    const auto entries = entry_tiles(w);
    for (std::size_t mi = 0; mi < w.maps().size(); ++mi) {
        const wc::MapTiles& m = w.maps()[mi];
        const int map_number = static_cast<int>(mi);
        // A copy of the map's occupied tiles from which the clearable obstacles are taken out.
        // Obstacles that cannot be cleared stay in it and block the way.
        std::set<Tile> blocked = m.occupied;
        for (const auto& o : w.file("obstacles.json"))
            if (o.value("world", -1) == map_number && clearable.count(o.value("id", "")))
                if (const auto t = wc::tile_of(o.value("coords", Json()))) blocked.erase(*t);
        const auto walkable = [&](Tile t) {
            return m.inside(t) && !m.is_wall(t) && !m.solid_fixture_at(t) && !blocked.count(t);
        };
        // Collects every tile that can be walked to from start by single steps along the rows and
        // columns, never diagonally. The start tile belongs to the area without being tested
        // itself.
        const auto flood = [&](Tile start) {
            std::set<Tile> area{start};
            std::vector<Tile> todo{start};
            while (!todo.empty()) {
                const Tile t = todo.back();
                todo.pop_back();
                for (const Tile step : {Tile{1, 0}, Tile{-1, 0}, Tile{0, 1}, Tile{0, -1}}) {
                    const Tile next{t.x + step.x, t.y + step.y};
                    // insert reports whether the tile is new, so a tile enters the work list at
                    // most once. Together with the limits of the map this makes the search end.
                    if (walkable(next) && area.insert(next).second) todo.push_back(next);
                }
            }
            return area;
        };
        // Asks whether the area touches the square around t. With reach 1 these are the nine tiles
        // from t - 1 to t + 1 in both directions, diagonals included. A thing that blocks its own
        // tile therefore still counts as reached when the hero can stand beside it.
        const auto near = [](const std::set<Tile>& area, Tile t, int reach) {
            for (int dx = -reach; dx <= reach; ++dx)
                for (int dy = -reach; dy <= reach; ++dy)
                    if (area.count({t.x + dx, t.y + dy})) return true;
            return false;
        };
        // The union of the areas of all arrival tiles: a thing has to be reachable from one of
        // them, not from each.
        std::set<Tile> seen;
        // A map on which the hero never arrives has no entry here. Its seen set stays empty, so
        // everything placed on it is reported as unreachable.
        const auto it = entries.find(&m);
        for (const Tile start : it == entries.end() ? std::vector<Tile>{} : it->second) {
            const std::set<Tile> area = flood(start);
            // Judged for each arrival tile by itself. A pocket without an exit is reported even if
            // another arrival on the same map has one.
            bool way_out = false;
            for (const auto& e : w.file("exits.json"))
                if (const auto t = wc::tile_of(e.value("coords", Json()));
                    t && e.value("world", -1) == map_number)
                    way_out = way_out || near(area, *t, 1);
            if (!way_out)
                p.add(m.name, "arrival", Json::array({start.x, start.y}), "leads to no exit on foot");
            seen.insert(area.begin(), area.end());
        }
        for (const std::string file : {"chests.json", "exits.json", "obstacles.json", "npcs.json"}) {
            const Json& list = w.file(file);
            for (std::size_t i = 0; i < list.size(); ++i) {
                const auto t = wc::tile_of(list[i].value("coords", Json()));
                // Things on other maps get their turn with their own map, and coordinates that are
                // no tile are reported by check_placed.
                if (list[i].value("world", -1) != map_number || !t) continue;
                // A record may widen the distance from which it can be reached. A reach of 2
                // searches a square of five by five tiles; a missing, zero, negative or
                // non-integer reach counts as 1.
                const Json reach = list[i].value("reach", Json(1));
                if (!near(seen, *t, reach.is_number_integer() ? std::max(1, reach.get<int>()) : 1))
                    p.add(at(file, i), "coords", list[i]["coords"],
                          "cannot be reached from anywhere the hero arrives");
            }
        }
    }
}

World load(Problems& p) {
    // The World gets the same problem list as the checks that follow, so whatever it records while
    // loading also makes the final test for an empty list fail.
    return World(kSources, p);
}

}  // namespace

// Each test loads a world of its own and so does not depend on the others or on their order.
// Problems are gathered first and tested once at the end, so one failing run prints the whole
// list.
TEST(DemoWorld, every_data_file_is_there_with_the_keys_the_game_reads) {
    Problems p;
    const World w = load(p);
    check_required_keys(w, p);
    EXPECT_TRUE(p.empty()) << p.text();
}

TEST(DemoWorld, maps_name_real_monsters_and_their_things_sit_on_the_map) {
    Problems p;
    const World w = load(p);
    check_maps(w, p);
    check_placed(w, p);
    EXPECT_TRUE(p.empty()) << p.text();
}

TEST(DemoWorld, exits_set_the_hero_down_on_open_tiles_of_real_maps) {
    Problems p;
    const World w = load(p);
    check_exits(w, p);
    EXPECT_TRUE(p.empty()) << p.text();
}

TEST(DemoWorld, an_exit_to_another_map_says_where_the_hero_comes_out) {
    Problems p;
    const World w = load(p);
    const Json& maps = w.file("worlds.json");
    // Both the map's name and the message are put in lower case, so that capital letters do not
    // decide the match. The inner cast is needed because tolower is undefined for negative char
    // values.
    auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    for (const Json& e : w.file("exits.json")) {
        // An exit that leads to another tile of its own map needs no place name. One without a
        // whole number as its destination is left to check_exits.
        if (!e.contains("dest") || !e["dest"].is_number_integer() || e["dest"] == e["world"]) continue;
        const std::size_t dest = e["dest"].get<std::size_t>();
        // ASSERT ends the test here, since the next line would otherwise read beyond the end of
        // the list of maps.
        ASSERT_LT(dest, maps.size());
        std::string place = lower(maps[dest]["name"].get<std::string>());
        // Drops a leading article so that the message can word it freely. A map called "The Old
        // Mill" becomes "old mill", which is found in "You enter the old mill" as well as in "Old
        // Mill".
        if (place.rfind("the ", 0) == 0) place.erase(0, 4);
        const std::string msg = e.value("msg", std::string());
        EXPECT_NE(lower(msg).find(place), std::string::npos)
            << "exit " << e.value("id", std::string("?")) << ": \"" << msg << "\" does not name " << place;
    }
}

TEST(DemoWorld, people_look_like_who_they_are) {
    Problems p;
    const World w = load(p);
    // An absent key, null, false and an empty object all count as "does not have it"; any other
    // value counts as having it.
    auto truthy = [](const Json& look, const char* key) {
        return look.contains(key) && !look[key].is_null() && look[key] != false && look[key] != Json::object();
    };
    // Gives an empty string when the part is missing or is not an object, so the comparisons below
    // also work for a look without a hat or without anything in hand.
    auto kind_of = [](const Json& look, const char* key) {
        auto it = look.find(key);
        return it != look.end() && it->is_object() ? it->value("kind", std::string()) : std::string();
    };
    for (const Json& n : w.file("npcs.json")) {
        const std::string name = n.value("name", std::string());
        std::vector<std::string> types;
        for (const Json& t : n.value("types", Json::array()))
            if (t.is_string()) types.push_back(t.get<std::string>());
        const std::string gender = n.contains("gender") && n["gender"].is_string() ? n["gender"].get<std::string>() : "";
        // The test judges the finished look and not the raw field. look_from also receives the
        // name, the types and the gender, so a trait may come from these even where the file gives
        // no look.
        const Json look = avatar::look_from(n.value("look", Json(nullptr)), name, types, gender, false);
        // Applies to records that state the gender as "female"; NPCs without a gender are not held
        // to it.
        if (gender == "female") {
            EXPECT_TRUE(look.value("female", false)) << name;
            EXPECT_FALSE(truthy(look, "beard")) << name << " is a woman with a beard: " << avatar::describe(look);
        }
        // The castle's chamberlain keeps the magi's service but is a courtier, not a robed wizard.
        if (n.value("id", std::string()) == "chamberlain") {
            EXPECT_FALSE(look.value("female", false)) << name;
            EXPECT_NE(kind_of(look, "hat"), "pointed") << avatar::describe(look);
            EXPECT_NE(kind_of(look, "holds"), "staff") << avatar::describe(look);
        }
    }
}

// A companion hired at the tent walks the same streets as the world's people, and X, the beacon
// and every fight line call them by name: "Wren" beside Wren the drummer is two people in one word.
TEST(DemoWorld, no_companion_name_is_a_name_of_the_worlds_people) {
    Problems p;
    const World w = load(p);
    // Names are split at white space and each word is kept, so "Wren the drummer" puts "Wren",
    // "the" and "drummer" into the set. A companion name is compared as a whole and with its
    // capital letters.
    std::set<std::string> words;
    for (const std::string file : {"npcs.json", "allies.json"})
        for (const Json& n : w.file(file)) {
            std::istringstream name(n.value("name", std::string()));
            for (std::string word; name >> word;) words.insert(word);
        }
    for (const std::string gender : {"male", "female"})
        for (const Json& name : list_at(w.file("ally_names.json"), gender))
            EXPECT_FALSE(words.count(name.get<std::string>())) << name << " is a person of the world too";
}

TEST(DemoWorld, the_help_menus_pages_are_in_the_game_folder_with_the_guide_and_the_world) {
    Problems p;
    const World w = load(p);
    // A file that cannot be opened gives an empty string, which the ASSERT below turns into a
    // message. Binary mode keeps line ends as they are on disk, which matters for the comparison
    // with the first two lines of the page.
    auto read = [](const std::string& name) {
        std::ifstream in(std::filesystem::path(test_support::game_dir()) / "data" / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    struct Case {
        const char* file;
        std::vector<std::string> holds;
    };
    const Case cases[] = {
        {"help.html", {"<h1>Game Manual</h1>", "<h2>Keys on the map</h2>", "<h2>Keys in menus</h2>",
                       "<th scope=\"col\">Key</th>", "F4 asks whether to quit", "<h3>Emberwick</h3>",
                       "Sister Ilse: lifts curses"}},
        {"credits.html", {"<h1>Game Credits</h1>", "<li>Odo the merchant</li>"}},
        {"change log.html", {"<h1>Change Log</h1>", "<h2>Version "}},
    };
    for (const Case& c : cases) {
        const std::string text = read(c.file);
        ASSERT_FALSE(text.empty()) << c.file << " is not in the game folder";
        // rfind with position 0 can match only at the very start, so this tests how the page
        // begins without searching the rest of it.
        EXPECT_EQ(text.rfind("<!DOCTYPE html>\n<html lang=\"en\">", 0), 0u) << c.file;
        for (const std::string& piece : c.holds) EXPECT_NE(text.find(piece), std::string::npos) << c.file << ": " << piece;
    }
    // The manual needs a heading for every map. A map that is added or renamed in worlds.json
    // therefore fails here until the page in the game folder has the new name too.
    for (const Json& m : w.file("worlds.json"))
        EXPECT_NE(read("help.html").find("<h3>" + m["name"].get<std::string>() + "</h3>"), std::string::npos);
}

TEST(DemoWorld, chests_shops_and_guardians_hold_real_items_and_monsters) {
    Problems p;
    const World w = load(p);
    check_chests_and_obstacles(w, p);
    check_npcs(w, p);
    EXPECT_TRUE(p.empty()) << p.text();
}

// These three checks belong together because scenes, triggers and hidden finds refer to one
// another's maps, NPCs, items and monsters. The problems of all of them are printed in one list.
TEST(DemoWorld, scenes_triggers_and_finds_name_things_that_exist) {
    Problems p;
    const World w = load(p);
    check_scenes(w, p);
    check_triggers(w, p);
    check_hidden_and_concerts(w, p);
    EXPECT_TRUE(p.empty()) << p.text();
}

TEST(DemoWorld, spells_abilities_classes_and_voices_are_known_to_the_game) {
    Problems p;
    const World w = load(p);
    check_magic(w, p);
    check_voices(w, p);
    EXPECT_TRUE(p.empty()) << p.text();
}

// Says nothing about references that cannot be resolved, since the reachability check skips them;
// the other tests of this suite report those.
TEST(DemoWorld, every_placed_thing_can_be_reached_on_foot) {
    Problems p;
    const World w = load(p);
    check_reachable(w, p);
    EXPECT_TRUE(p.empty()) << p.text();
}

TEST(DemoWorld, holds_the_names_the_game_looks_up_by_itself) {
    Problems p;
    const World w = load(p);
    const auto& maps = w.maps();
    // ASSERT and not EXPECT, because maps[2] is read further down and needs at least three maps.
    ASSERT_GE(maps.size(), 3u);
    EXPECT_EQ(maps[0].name, "Throne room");
    EXPECT_TRUE(maps[0].open({5, 9})) << "a new hero starts on [5, 9] of the throne room";
    EXPECT_TRUE(maps[2].open({5, 4})) << "the return spell sets the hero down on [5, 4] of map 2";
    for (const std::string id : {"opening_1", "opening_2"}) EXPECT_TRUE(w.scene(Json(id))) << id;
    // The position matters here, not just the name: the first record of quests.json has to be this
    // quest, with its stages "1" and "2" as keys.
    EXPECT_EQ(w.file("quests.json").at(0).value("name", ""), "Chaos Rising");
    for (const std::string stage : {"1", "2"})
        EXPECT_TRUE(w.file("quests.json").at(0).contains(stage)) << stage;
    EXPECT_TRUE(w.npc(Json("chatty18")));
    for (const std::string stage : {"0", "1", "2"})
        EXPECT_TRUE(w.file("arbourne_dialogue.json").contains(stage)) << stage;
    for (const auto& name : kCodeSpells) EXPECT_TRUE(w.table_spell(name)) << name;
    // Index 1 is the second spell. Inserting a spell before it or sorting the file breaks this,
    // even though every spell would still be found by name.
    EXPECT_EQ(w.file("spells.json").at(1).value("name", ""), "bolt")
        << "the arcane strike plays the second spell's sound";
    for (const std::string name : {"a red potion", "a green potion"})
        EXPECT_TRUE(w.item_named(name, {"bag_items.json"})) << name;
    std::vector<std::string> treasures;
    for (const auto& t : w.file("treasures.json")) treasures.push_back(t.value("name", ""));
    // A treasure passes when the word occurs anywhere in its name, whatever its capitals. The
    // lambda takes the name by value, so the change to lower case leaves the list untouched for
    // the second word.
    for (const std::string word : {"emerald", "harp"})
        EXPECT_TRUE(std::any_of(treasures.begin(), treasures.end(), [&](std::string n) {
            std::transform(n.begin(), n.end(), n.begin(), ::tolower);
            return n.find(word) != std::string::npos;
        })) << word;
    // Indexes 2 and 3 exist only when there are at least four records, so trinkets are another
    // list in which the order counts.
    ASSERT_GE(w.file("trinkets.json").size(), 4u) << "trinkets 2 and 3 are the cursed pair";
    for (const std::string catalog : {"weapons.json", "armor.json", "shields.json", "trinkets.json"})
        EXPECT_TRUE(w.item_named("nothing", {catalog})) << catalog << " needs the empty-slot record";
    for (const std::string ally : {"Princess Hilda", "The Lil Boss"})
        EXPECT_TRUE(w.item_named(ally, {"allies.json"})) << ally;
    // The counterpart to check_magic, which rejects unknown classes: here every class of the set
    // must be present in the file.
    for (const auto& cls : kClasses) EXPECT_TRUE(w.file("party_classes.json").contains(cls)) << cls;
    for (const std::string gender : {"male", "female"})
        EXPECT_FALSE(list_at(w.file("ally_names.json"), gender).empty());
    EXPECT_TRUE(w.file("monsters.json").contains("slime"));
    // One of these families is enough; the demo world need not have them all.
    bool undead = false;
    for (const std::string family : {"ghost", "skeleton", "unholy", "mummy"})
        undead = undead || w.file("monsters.json").contains(family);
    EXPECT_TRUE(undead) << "the necromancer's summons need an undead family";
    // The travel rule of th_exit waits for these three chests; nothing else may use the ids.
    std::set<std::string> chest_ids;
    // A set shows only that the ids are present. That no other placed thing shares them follows
    // from check_placed.
    for (const auto& c : w.file("chests.json")) chest_ids.insert(c.value("id", ""));
    for (const std::string id : {"chest1", "chest2", "chest3"}) EXPECT_TRUE(chest_ids.count(id)) << id;
    EXPECT_TRUE(p.empty()) << p.text();
}

TEST(DemoWorld, shows_every_kind_of_thing_the_engine_knows) {
    Problems p;
    const World w = load(p);
    // Gathers every kind that the data really uses and compares it with what the engine knows, so
    // the demo world stays a full showcase.
    std::set<std::string> steps, actions, scene_triggers, chest_kinds, chest_styles, quest_kinds;
    for (const auto& s : w.file("scenes.json")) {
        each_step(s.value("steps", Json()), "",
                  [&](const Json& st, const std::string&) { steps.insert(st.value("type", "")); });
        if (s.value("trigger", Json()).is_object()) scene_triggers.insert(s["trigger"].value("on", ""));
    }
    each_trigger(w, [&](const Json& t, int, const std::string&, bool) {
        for (const auto& a : list_at(t, "actions")) actions.insert(a.value("type", ""));
    });
    for (const auto& c : w.file("chests.json")) {
        // An empty type counts as "nothing", a pair that starts with a string counts under that
        // string, and a pair that starts with an item record counts as "item". For example,
        // ["gold", 50] gives "gold".
        const Json& type = c.value("type", Json());
        chest_kinds.insert(type.empty()          ? "nothing"
                           : type[0].is_string() ? type[0].get<std::string>()
                                                 : "item");
        chest_styles.insert(c.value("style", "chest"));
    }
    for (const auto& n : w.file("npcs.json"))
        if (n.contains("quest")) quest_kinds.insert(n["quest"].value("kind", ""));
    // Equality fails in both directions: when the demo world stops showing a kind, and when it
    // uses one that the set does not have.
    EXPECT_EQ(steps, kStepKinds);
    EXPECT_EQ(actions, kActionKinds);
    EXPECT_EQ(scene_triggers, kSceneTriggers);
    EXPECT_EQ(chest_kinds, (std::set<std::string>{"nothing", "gold", "key", "monster", "item"}));
    EXPECT_EQ(chest_styles, kChestStyles);
    EXPECT_EQ(quest_kinds, (std::set<std::string>{"kill", "fetch"}));
    EXPECT_GE(w.maps().size(), 6u);
    EXPECT_GE(w.file("npcs.json").size(), 12u);
    int full_families = 0;
    for (const auto& [family, records] : w.file("monsters.json").items()) {
        std::set<int> tiers;
        for (const auto& r : records) tiers.insert(r.value("tier", 0));
        // The comparison adds 1 or 0. A family counts when its records cover exactly the tiers 1,
        // 2 and 3, however many records share a tier. A record without a tier reads as 0 and keeps
        // its family from counting.
        full_families += tiers == std::set<int>{1, 2, 3};
    }
    EXPECT_GE(full_families, 6) << "families with tiers 1 to 3";
}

TEST(DemoWorld, packed_archive_lists_every_data_file) {
    const std::filesystem::path game(test_support::game_dir());
    // A build that has not packed the world skips the test instead of failing it.
    if (!std::filesystem::exists(game / "data/assets.7z"))
        GTEST_SKIP() << "the world has not been packed in this build";
    // list_archive takes no path, so the test moves into the game folder for the call. The old
    // directory is put back before the comparisons, because the working directory is shared by the
    // whole process and later tests would otherwise run from the wrong place.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(game);
    const std::vector<std::string> members = assets::list_archive();
    std::filesystem::current_path(cwd);
    // Inside the archive the data files lie under "assets/", while kFiles holds the bare names.
    for (const auto& name : wc::kFiles)
        EXPECT_NE(std::find(members.begin(), members.end(), "assets/" + name), members.end()) << name;
}

TEST(DemoWorld, sounds_it_names_are_in_the_sound_archive) {
    const std::filesystem::path sfx = std::filesystem::path(test_support::game_dir()) / "data/sfx.7z";
    if (!std::filesystem::exists(sfx)) GTEST_SKIP() << "the sounds have not been packed in this build";
    std::set<std::string> members;
    const sevenz::Reader archive = assets::open_archive(sfx);
    for (const auto& e : archive.entries()) members.insert(e.name);
    Problems p;
    const World w = load(p);
    // The game skips a minstrel's song or a concert stem it cannot find, so a misspelt one
    // would go unheard without a word: they are checked like the named sounds.
    const std::set<std::string> sound_keys = {"foot_sounds", "bg_music",  "combat_music", "sound_below",
                                              "sound_above", "use_sound", "equip_sound",  "unequip_sound",
                                              "sfx",         "sound",     "boss_music",   "songs",
                                              "season_songs"};
    // A std::function, because the lambda has to call itself by name. It carries the nearest
    // object key for the report and a flag that says whether the text below counts as a sound.
    std::function<void(const Json&, const std::string&, const std::string&, bool)> walk =
        [&](const Json& v, const std::string& where, const std::string& key, bool sound) {
            if (v.is_object()) {
                // Below a sound key every text is a sound: "season_songs" maps seasons to songs.
                for (const auto& [k, x] : v.items())
                    walk(x, where + "/" + k, k, sound || sound_keys.count(k) > 0);
            } else if (v.is_array()) {
                // List elements keep the key and the flag of the list, so each path in a list of
                // songs is checked and reported under that list's key.
                for (std::size_t i = 0; i < v.size(); ++i) walk(v[i], at(where, i), key, sound);
            } else if (sound && v.is_string()) {
                const std::string path = v.get<std::string>();
                // Only text that starts with "sfx/" is treated as a path into this archive. Other
                // text below a sound key is passed over.
                if (path.starts_with("sfx/") && !members.count(path))
                    p.add(where, key, v, "is not in data/sfx.7z");
            }
        };
    for (const auto& name : wc::kFiles) walk(w.file(name), name, "", false);

    // A concert's stems lie in its folder (its "folder", else its id) under sfx/concerts/ or
    // concerts/ at the archive's top.
    const Json& concerts = w.file("concerts.json");
    for (std::size_t i = 0; i < concerts.size(); ++i) {
        const Json& c = concerts[i];
        // An empty "folder" counts as if it were absent, and then the id names the folder.
        const Json named = c.contains("folder") && c["folder"] != "" ? c["folder"] : c.value("id", Json());
        // An id may be a number, and dump() then gives its digits, so the id 7 looks in a folder
        // called "7".
        std::string folder = named.is_string() ? named.get<std::string>() : named.dump();
        // Brings the different spellings of a folder to one form. "\concerts\finale\" becomes
        // "/concerts/finale/", then loses the slashes at both ends, then the leading "concerts/",
        // which is 9 characters long, and ends as "finale".
        std::replace(folder.begin(), folder.end(), '\\', '/');
        folder.erase(0, folder.find_first_not_of('/'));
        // If nothing is left but slashes, find_last_not_of gives npos, and adding 1 wraps it to 0.
        // The erase then clears the string without going out of range.
        folder.erase(folder.find_last_not_of('/') + 1);
        if (folder.starts_with("concerts/")) folder.erase(0, 9);
        const Json& stems = list_at(c, "stems");
        for (std::size_t s = 0; s < stems.size(); ++s) {
            const std::string file = stems[s].value("file", "");
            // Either of the two places will do, so a problem is filed only when the stem is
            // missing from both. A stem without a "file" looks for the bare folder path with a
            // slash at its end.
            if (!members.count("sfx/concerts/" + folder + "/" + file) &&
                !members.count("concerts/" + folder + "/" + file))
                p.add(at(at("concerts.json", i) + "/stems", s), "file", stems[s].value("file", Json()),
                      "is not in sfx/concerts/" + folder + "/ of data/sfx.7z");
        }
    }
    EXPECT_TRUE(p.empty()) << p.text();
}
