// Placing new assets on the hero's tile, the lists of what stands on the maps with their actions (go
// to, edit, move, delete), the walks to the corners of an area, and the short summaries the lists
// and editors speak.

#include <algorithm>

#include "builder/builder.h"
#include "builder/place_settings.h"
#include "hero/hero.h"
#include "world/maps.h"
#include "base/pyrules.h"
#include "tables/tables.h"

namespace builder {

namespace {

const std::string kTaken = "Something is already standing here. Step to an empty tile first.";

// Records store a map as its position in world_list. -1 means the list does not hold this map, and
// exit_summary reads a negative number as no destination.
int map_number(const grid_map* loc) {
    const std::optional<std::size_t> i = gravindor::world_list.index_of(loc);
    return i ? static_cast<int>(*i) : -1;
}

Tile hero_tile() {
    return {handed_hero().coords[0], handed_hero().coords[1]};
}

// The four fields the kinds share. The id is the kind's word, an underscore and what the game's
// rand_code(8) gives; nothing here compares it with ids already in use.
Json base_record(const std::string& kind, const std::string& name) {
    return {{"name", name},
            {"world", map_number(handed_hero().location)},
            {"coords", {handed_hero().coords[0], handed_hero().coords[1]}},
            {"id", kind + "_" + handed().rand_code(8)}};
}

// The shared fields come first, then the kind's own through fill_new. This is plain data: no live
// object exists until create is given the finished record.
Json default_record(const AssetKind& kind) {
    Json d = base_record(std::string(kind.key), std::string(kind.first_name));
    kind.fill_new(d);
    return d;
}

// The kind's editor, or nothing (said) while the build has none.
const Editor* editor_for(const std::string& kind) {
    // EDITORS is read at each call, so an editor put there later is the one used. An entry holding
    // an empty function counts as no editor. The pointer handed back leads into the map, so it
    // must not be kept past a reset of EDITORS.
    auto it = EDITORS.find(kind);
    if (it != EDITORS.end() && it->second) return &it->second;
    say("The " + py::lower(std::string(asset_kind(kind).singular)) + " editor is not in this build yet.");
    return nullptr;
}

// A hole is stored as a two-number array, so tile 4, 7 is looked for as [4, 7]. A map with no such
// list, or with something else under that key, has no holes.
bool hole_at(const grid_map& loc, Tile c) {
    const Json* holes = loc.find("wall_holes");
    if (!holes || !holes->is_array()) return false;
    const Json tile = Json::array({c[0], c[1]});
    return std::find(holes->begin(), holes->end(), tile) != holes->end();
}

// Tells whether some wall covers the tile, paying no heed to holes. Callers that ask whether a
// tile is blocked must test hole_at as well, since a hole lies inside a wall that still covers it.
bool walled(const grid_map& loc, Tile c) {
    const Json* walls = loc.find("walls");
    if (!walls || !walls->is_array()) return false;
    return std::any_of(walls->begin(), walls->end(), [&](const Json& w) { return in_wall(c, w); });
}

}  // namespace

// ---- Placing

std::optional<std::string> thing_refusal(const grid_map& loc, Tile c, const item* ignore) {
    // `ignore` lets an asset being moved or edited pass over itself; without it, an asset could
    // not be put back on its own tile.
    for (const item* x : items_at(loc, c))
        if (x != ignore) return kTaken;
    return std::nullopt;
}

// Tests for things and not for walls: an asset may be placed inside a wall, because create then
// registers its tile as a wall hole.
bool tile_free_here() {
    const std::optional<std::string> why = thing_refusal(*handed_hero().location, hero_tile());
    if (!why) return true;
    say(*why);
    return false;
}

// The record is moved into a shared pointer of its own, which the new object's maker receives. The
// hole can be registered only after the object is built, as it is worked out from the object. A
// word that names no kind throws std::out_of_range at the lookup.
item& create(const std::string& kind, Json d) {
    item& made = classes().at(kind)(std::make_shared<Json>(std::move(d)));
    register_item_wall_hole(made);
    say(std::string(asset_kind(kind).singular) + " placed.");
    return made;
}

// The answer says whether the manager must close for a walk, not whether something was placed:
// "done" builds the asset and still answers false.
bool place_new(const std::string& kind) {
    if (!tile_free_here()) return false;
    const Editor* editor = editor_for(kind);
    if (!editor) return false;
    // The null tells the editor that no live object is being replaced. The default record is a
    // temporary, so a cancelled page leaves nothing behind.
    const EditResult result = (*editor)(default_record(asset_kind(kind)), nullptr);
    if (result.outcome == "walk") return true;
    if (result.outcome == "done") {
        create(kind, result.record);
        return false;
    }
    say("Cancelled. Nothing was placed.");
    return false;
}

// Call this after the asset has left the tile, since a tile still occupied ends it without a
// question. The question also needs a listed hole with a wall over it: a hole outside every wall
// has no gap to close.
void maybe_close_gap(grid_map& loc, Tile c) {
    if (!hole_at(loc, c) || !items_at(loc, c).empty() || !walled(loc, c)) return;
    if (!yes("Also close the gap in the wall where it stood?")) return;
    Json& holes = loc.field("wall_holes");
    const Json tile = Json::array({c[0], c[1]});
    auto it = std::find(holes.begin(), holes.end(), tile);
    if (it != holes.end()) holes.erase(it);
    // The walls have changed in the data, so the view's built copy must be made again from it.
    refresh_view(loc);
}

// The tests run from the broadest to the narrowest, and the first that fails gives the reason: the
// map's edge, another thing on the tile, then a wall without a hole.
std::optional<std::string> tile_refusal(const grid_map& loc, Tile c, const item* ignore) {
    // The bounds are lowest x, highest x, lowest y, highest y, with both ends on the map. With [0,
    // 20, 0, 10], the tile 20, 10 passes and 21, 10 is refused.
    const Json& b = loc.info->at("coords");
    if (c[0] < b.at(0).get<int>() || c[0] > b.at(1).get<int>() || c[1] < b.at(2).get<int>() || c[1] > b.at(3).get<int>())
        return "This tile is outside " + loc.name() + ", so nothing can stand here.";
    if (const std::optional<std::string> why = thing_refusal(loc, c, ignore)) return why;
    if (!hole_at(loc, c) && walled(loc, c)) return "This tile is inside a wall. Step onto open floor first.";
    return std::nullopt;
}

// Looks at walls alone. Neither the map's edge nor things on the tile are tested, so a caller that
// cares about those must test them itself.
std::optional<std::string> place_refusal(const grid_map& loc, Tile c) {
    if (hole_at(loc, c) || !walled(loc, c)) return std::nullopt;
    return std::to_string(c[0]) + ", " + std::to_string(c[1]) + " is inside a wall, so nothing can stand there.";
}

// The wall is reported before a thing standing there. When several things share the tile, the
// first that items_at lists is named. The map's edge is not tested.
std::optional<std::string> jump_refusal(const grid_map& loc, Tile c) {
    const std::string at = std::to_string(c[0]) + ", " + std::to_string(c[1]);
    if (!hole_at(loc, c) && walled(loc, c)) return at + " is inside a wall, so you stay where you are.";
    if (const std::vector<item*> there = items_at(loc, c); !there.empty())
        return there.front()->name + " stands at " + at + ", so you stay where you are.";
    return std::nullopt;
}

// Builds on place_refusal and adds the test for things, so a wall's reason comes first here too.
std::optional<std::string> arrival_refusal(const grid_map& loc, Tile c) {
    if (std::optional<std::string> why = place_refusal(loc, c)) return why;
    if (const std::vector<item*> there = items_at(loc, c); !there.empty())
        return there.front()->name + " stands at " + std::to_string(c[0]) + ", " + std::to_string(c[1]) +
               ", so the player could not arrive there.";
    return std::nullopt;
}

// ---- The asset lists

bool assets_menu(grid_map* loc) {
    // The page is built anew each round, so the counts are right after an asset was deleted or
    // moved in a list below it. True from a list means the hero was moved or a walk began, and is
    // passed up to close the manager.
    for (;;) {
        std::vector<std::string> kinds;
        for (const AssetKind& kind : ASSET_KINDS)
            kinds.push_back(std::string(kind.plural) + " (" +
                            std::to_string(assets_on(kind.key, loc).size()) + ")");
        // Hidden finds are records of the map, not live objects, so they follow the kinds.
        const ListChoice<ListExtra> chosen =
            list_page("Assets on " + (loc ? loc->name() : std::string("all maps")) + ".", kinds,
                      "Hidden finds (" + std::to_string(hidden_count(loc)) + ")");
        if (chosen.back()) return false;
        if (chosen.extra) {
            if (browse_hidden(loc)) return true;
            continue;
        }
        // With Back and the extra line dealt with, `thing` is set. It can index ASSET_KINDS
        // directly because the lines were added in that table's order.
        if (browse(std::string(ASSET_KINDS[*chosen.thing].key), loc)) return true;
    }
}

bool browse(const std::string& kind, grid_map* loc) {
    for (;;) {
        // Gathered again each round: the actions may delete an object or replace it by a rebuilt
        // one, so pointers from the round before must not be used. Deleting the last asset ends
        // the list through the empty case below.
        const std::vector<item*> assets = assets_on(kind, loc);
        if (assets.empty()) {
            say("There are none.");
            return false;
        }
        std::vector<std::string> labels;
        // The map's name is added when the list covers all maps, where a tile alone would not tell
        // two assets apart.
        for (const item* x : assets) labels.push_back(label(*x, loc == nullptr));
        const ListChoice<ListExtra> chosen = list_page(std::string(asset_kind(kind).plural) + ".", labels);
        if (!chosen.thing) return false;
        if (asset_actions(*assets[*chosen.thing])) return true;
    }
}

KeyedLines<AssetAction> asset_action_lines() {
    KeyedLines<AssetAction> lines;
    lines.add(AssetAction::jump, "Jump to it");
    lines.add(AssetAction::edit, "Edit it");
    lines.add(AssetAction::move, "Move it to where I'm standing");
    lines.add(AssetAction::remove, "Delete it");
    lines.add(AssetAction::back, "Back");
    return lines;
}

// `obj` follows the asset through its rebuilds, while `start` may name an object already replaced.
// True tells the callers to close; false goes back to the list.
bool asset_actions(item& start) {
    item* obj = &start;
    for (;;) {
        const std::optional<AssetAction> chosen = asset_action_lines().choose(describe(*obj));
        if (!chosen) return false;
        switch (*chosen) {
            case AssetAction::jump:
                // When no spot to stand on is found, go_to_spot says so and answers false, and the
                // page is shown again.
                if (go_to_spot(*obj->location, find_spot(*obj->location, obj->coords()), obj->name)) return true;
                break;
            case AssetAction::edit: {
                item* edited = edit_asset(*obj);
                // Null means the editor began a walk, so the pages must close and let the
                // developer reach the far end.
                if (!edited) return true;
                obj = edited;
                break;
            }
            case AssetAction::move:
                obj = &move_asset(*obj);
                break;
            case AssetAction::remove:
                if (yes("Delete " + obj->name + "? This removes it from the game.")) {
                    remove_asset(*obj);
                    say("Deleted.");
                    // Leave at once: the object has been dropped, and another round would describe
                    // it.
                    return false;
                }
                break;
            case AssetAction::back:
                return false;
        }
    }
}

// Three results must be told apart: null for a walk, the same object when nothing was saved or no
// editor exists, and a new object after a save. After a save the caller must go on with the
// returned one.
item* edit_asset(item& obj) {
    const std::optional<std::string> kind = kind_of(&obj);
    if (!kind) return &obj;
    const Editor* editor = editor_for(*kind);
    if (!editor) return &obj;
    // A page may change an item of the bag list at once, as the quest page's rename of its item
    // does; leaving the page without its own changes does not undo that, and says so.
    const auto bag_items = [] {
        // Copies the contents of each record, not the shared pointers; otherwise a change made
        // inside a record would show in both lists and compare as equal.
        Json out = Json::array();
        for (const Record& r : tables::bag_items_list) out.push_back(r ? *r : Json());
        return out;
    };
    const Json items_before = bag_items();
    const std::string name_before = obj.name;
    const EditResult result = (*editor)(obj.dict ? *obj.dict : Json::object(), &obj);
    if (result.outcome == "walk") return nullptr;
    if (result.outcome != "done") {
        say(bag_items() == items_before ? std::string("No changes made.")
                                        : "No changes made to " + name_before + ". The item's changes stay.");
        return &obj;
    }
    // Read before rebuild replaces the object. If the tile is unchanged the rebuilt asset still
    // stands on it, so there is no gap to ask about.
    const Tile old_tile = obj.coords();
    item& made = rebuild(obj, result.record);
    if (made.coords() != old_tile) maybe_close_gap(*made.location, old_tile);
    say("Saved the changes to " + made.name + ".");
    return &made;
}

item& move_asset(item& obj) {
    grid_map& here = *handed_hero().location;
    const Tile to = hero_tile();
    // Nothing may be moved off the map or into a wall, whatever tile the hero was put on.
    if (const std::optional<std::string> why = tile_refusal(here, to, &obj)) {
        say(*why);
        return obj;
    }
    // The old map and tile are taken before the rebuild, as the asset may come from another map.
    // Moving a chest from 4, 7 on map 2 to 9, 3 on map 5 writes world 5 and coords [9, 3], and the
    // question about the gap concerns 4, 7 on map 2.
    grid_map& old_map = *obj.location;
    const Tile old_tile = obj.coords();
    Json d = obj.dict ? *obj.dict : Json::object();
    d["world"] = map_number(&here);
    d["coords"] = {to[0], to[1]};
    item& made = rebuild(obj, std::move(d));
    maybe_close_gap(old_map, old_tile);
    say(made.name + " moved to " + std::to_string(to[0]) + ", " + std::to_string(to[1]) + " in " + here.name() + ".");
    return made;
}

// The map and tile are read while the object still exists, and it is dropped before the gap is
// considered, because maybe_close_gap does nothing for an occupied tile.
void remove_asset(item& obj) {
    grid_map& loc = *obj.location;
    const Tile at = obj.coords();
    drop(obj);
    maybe_close_gap(loc, at);
}

// ---- Corner walks

bool start_corners(const std::string& what, std::function<bool(Rect)> finish) {
    // There is room for one corner walk at a time, so a new one replaces the old only after a yes.
    // A no leaves the old walk untouched and answers false.
    if (scratch.corners) {
        // A walk under way holds corners already walked to; dropping them is the developer's call.
        const std::string old = scratch.corners->what;
        if (!yes("You are still marking the corners of the " + old + ". Drop that and outline the " + what +
                 " instead?"))
            return false;
        say("Dropped the corners of the " + old + ".");
    }
    // `finish` is stored and runs later, from mark_corner, after the manager has closed and opened
    // again. Whatever it captures must live that long.
    scratch.corners = CornerWalk{what, {}, std::move(finish), handed_hero().location};
    say("Walk to the first corner of the " + what +
        ", then open the building manager and choose Mark this corner. Four corners are needed.");
    return true;
}

// True closes the manager: after one of the first three corners so the developer can walk on, and
// after the fourth when `finish` asks for it.
bool mark_corner() {
    if (!scratch.corners) return false;
    // Corners from two maps would make a meaningless area, so a corner on another map is refused
    // and the marked ones are kept.
    if (handed_hero().location != scratch.corners->loc) {
        say("All the corners have to be on " + scratch.corners->loc->name() + ".");
        return false;
    }
    // A walk whose four corners were kept when its first question was left is finished again.
    if (scratch.corners->points.size() < 4) scratch.corners->points.push_back(hero_tile());
    const std::size_t n = scratch.corners->points.size();
    if (n < 4) {
        say("Corner " + std::to_string(n) + " marked. Walk to the next one.");
        return true;
    }
    // The walk is taken out of scratch before `finish` runs, so the manager's state no longer
    // shows it as under way. Clearing the flag makes sure that a later true was set during this
    // very finish.
    CornerWalk walk = std::move(*scratch.corners);
    scratch.corners.reset();
    scratch.keep_corners = false;
    // The page that finishes the walk may move the hero, which closes the manager.
    const bool closes = walk.finish && walk.finish(get_bounds(walk.points));
    if (scratch.keep_corners) {
        // The message must be said before the walk is moved back, since it reads the walk's word.
        say("The four corners of the " + walk.what + " are kept. Choose Finish the " + walk.what +
            " in the building manager to go on, or Cancel the " + walk.what + ".");
        scratch.corners = std::move(walk);
        scratch.keep_corners = false;
    }
    return closes;
}

// Just raises a flag. It counts when called while a walk's `finish` is running, because
// mark_corner clears it right before and reads it right after.
void keep_the_corners() {
    scratch.keep_corners = true;
}

bool cancel_corners() {
    scratch.corners.reset();
    say("Cancelled.");
    return false;
}

// A Rect holds lowest x, highest x, lowest y, highest y, not two corner points.
std::string area_text(const std::string& name, Rect b) {
    return name + ", x " + std::to_string(b[0]) + " to " + std::to_string(b[1]) + ", y " + std::to_string(b[2]) +
           " to " + std::to_string(b[3]);
}

// ---- Summaries

std::string number_text(const Json& v) {
    // Whole numbers are tested first because is_number holds for them too, and they would be
    // written as doubles. Text is given without quotes; anything else falls to its JSON form, so a
    // missing value reads "null".
    if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
    if (v.is_number()) return py::str(v.get<double>());
    if (v.is_string()) return v.get<std::string>();
    return v.dump();
}

std::string text_field(const Json& d, std::string_view key) {
    if (!d.is_object()) return "";
    auto it = d.find(std::string(key));
    return it != d.end() && it->is_string() ? it->get<std::string>() : "";
}

// The first entry gives the sort of contents and the second the amount or the monster. ["gold",
// 50] reads "50 gold", ["key"] reads "1 enchanted key", and an item record named Potion with 2
// reads "2 x Potion". A missing amount counts as 0 for gold and 1 for keys and items.
std::string chest_contents_text(const Json& t) {
    if (!t.is_array() || t.empty()) return "nothing";
    if (t[0] == "gold") return number_text(t.size() > 1 ? t[1] : Json(0)) + " gold";
    if (t[0] == "key") {
        const Json n = t.size() > 1 ? t[1] : Json(1);
        return number_text(n) + (n == Json(1) ? " enchanted key" : " enchanted keys");
    }
    if (t[0] == "monster") {
        // The monster as the designer named it, not its id.
        const std::string id = number_text(t.size() > 1 ? t[1] : Json(""));
        return "a fight with " + monster_label(id);
    }
    const std::string name = t[0].is_object() && t[0].contains("name") ? number_text(t[0].at("name")) : "something";
    return number_text(t.size() > 1 ? t[1] : Json(1)) + " x " + name;
}

// Both times must be non-empty arrays whose first entry is the hour; the rest is not read. [8] and
// [20] give "open from 8 AM to 8 PM". The nulls of a new exit give "always open".
std::string hours_text(const Json& d) {
    const Json open = d.value("open_time", Json());
    const Json close = d.value("close_time", Json());
    if (!open.is_array() || !close.is_array() || open.empty() || close.empty()) return "always open";
    return "open from " + hour_label(open[0].get<int>()) + " to " + hour_label(close[0].get<int>());
}

std::string role_of(const Json& d) {
    const Json types = d.value("types", Json::array());
    const auto has = [&](std::string_view key) {
        return types.is_array() && std::find(types.begin(), types.end(), Json(std::string(key))) != types.end();
    };
    // Tested ahead of the table because "chatty" heads ROLES: a person with both words would
    // otherwise be taken for a plain chatty one. After this, the order of ROLES decides, not the
    // order in the record.
    if (has("minstrel")) return "minstrel";
    for (const Role& r : ROLES)
        if (has(r.key)) return std::string(r.key);
    return "chatty";
}

// A key that ROLES lacks is spoken as it stands, so the summary still has a word for it.
std::string role_name(std::string_view key) {
    for (const Role& r : ROLES)
        if (r.key == key) return std::string(r.label);
    return std::string(key);
}

// `n` must be at least 3, since n - 3 is unsigned. A text of 70 characters with n at 60 keeps its
// first 57 and gains three dots.
std::string short_text(const std::string& text, std::size_t n) {
    if (py::length(text) <= n) return text;
    return py::substr(text, 0, n - 3) + "...";
}

std::string describe(const item& obj) {
    const Tile c = obj.coords();
    std::string out = obj.name + ", in " + (obj.location ? obj.location->name() : std::string()) + " at " +
                      std::to_string(c[0]) + ", " + std::to_string(c[1]) + ". ";
    // An empty object stands in for a missing record, because the summaries read fields with
    // value(), which throws on a null but falls back to its default on an empty object.
    const Json d = obj.dict ? *obj.dict : Json::object();
    // An object in no list is spoken as an obstacle, as it always was.
    const AssetKind* kind = asset_kind_of(&obj);
    return out + (kind ? *kind : asset_kind("obstacle")).summary(d);
}

}  // namespace builder
