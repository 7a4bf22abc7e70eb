/*
 * Edits the walls, regions and mazes of a map through spoken menus. Each shape is a JSON entry,
 * [name, [x1, x2, y1, y2], options], in the map's "walls" or "regions" list, with both ends of
 * each range inside the shape and the options left out when there are none. shapes_menu leads to
 * shape_actions for one entry, while add_shape, add_maze and redoing corners hand a callback to
 * start_corners, which calls it with the finished rectangle. Menus work on references into the
 * live lists, so code that inserts or erases must fetch its references again. After a change to
 * the walls, refresh_view is called, and then the hero is moved if a wall now covers them.
 */
#include "builder/walls.h"

#include <algorithm>
#include <limits>
#include <map>
#include <random>

#include "audio/sounds.h"
#include "base/state_record.h"
#include "builder/maze.h"
#include "builder/structures.h"
#include "hero/hero.h"
#include "world/maps.h"
#include "base/pyrules.h"
#include "world/world_lists.h"
#include "props/hangings.h"
#include "sensing/sensing.h"

namespace builder {

namespace {

// Maze walls refuse single changes to outline, barrier and look, because they are handled as one
// group under their label.
constexpr const char* MAZE_REFUSAL = "That wall belongs to a maze. Remove the maze to change it.";

// Reads the bounds in the order x1, x2, y1, y2. A missing or non-numeric bound stays 0, so a
// malformed entry reads as the single tile 0, 0 instead of throwing.
Rect rect_of(const Json& entry) {
    Rect r{0, 0, 0, 0};
    if (entry.is_array() && entry.size() > 1 && entry[1].is_array())
        for (std::size_t i = 0; i < 4 && i < entry[1].size(); ++i)
            if (entry[1][i].is_number()) r[i] = entry[1][i].get<int>();
    return r;
}

// A name that is not text is given as its JSON, so 7 becomes "7"; an empty entry or one that is
// not a list gives empty text, which callers treat as no name.
std::string name_of(const Json& entry) {
    if (!entry.is_array() || entry.empty()) return "";
    return entry[0].is_string() ? entry[0].get<std::string>() : entry[0].dump();
}

// The options record of an entry, or null when it has none.
const Json* opts_of(const Json& entry) {
    return entry.is_array() && entry.size() > 2 && entry[2].is_object() ? &entry[2] : nullptr;
}

// The entry must already hold its name and rectangle, so that the appended object lands at index
// 2. The reference points into the entry and dies when the options are erased.
Json& opts_for_writing(Json& entry) {
    if (entry.size() < 3) entry.push_back(Json::object());
    if (!entry[2].is_object()) entry[2] = Json::object();
    return entry[2];
}

// Takes a setting off an entry, and the options record with it when nothing is left there.
void drop_setting(Json& entry, const char* key) {
    // Without an options object there is nothing to take off, and the entry is left exactly as it
    // was.
    if (entry.size() < 3 || !entry[2].is_object()) return;
    entry[2].erase(key);
    if (entry[2].empty()) entry.erase(entry.begin() + 2, entry.end());
}

std::string text_value(const Json& v) {
    return v.is_string() ? v.get<std::string>() : v.dump();
}

// A surface that is not text, or whose key has no label, is spoken as the fallback.
std::string surface_label_or(const Json& surface, const std::string& fallback) {
    if (!surface.is_string()) return fallback;
    const std::string label = surface_label(surface.get<std::string>());
    return label.empty() ? fallback : label;
}

// Replaces anything that is not a list with an empty one, so callers may append at once. This can
// change the map's record, which is why readers use the const form.
Json& walls_of(grid_map& loc) {
    Json& w = loc.field("walls");
    if (!w.is_array()) w = Json::array();
    return w;
}

const Json& walls_of(const grid_map& loc) {
    // One shared empty list stands in for a missing one, so reading never adds a "walls" field to
    // the map and the returned reference stays valid.
    static const Json none = Json::array();
    const Json* w = loc.find("walls");
    return w && w->is_array() ? *w : none;
}

}  // namespace

// ---- Regions

std::optional<std::string> pick_surface(const std::string& prompt, const std::optional<std::string>& current) {
    std::vector<std::string> labels;
    std::size_t at = 0;
    for (const Surface& s : foot_dict()) {
        // The size before the push is the index this surface is about to get, so the menu opens on
        // the current one. A current key that matches no surface leaves it on the first.
        if (current && s.key == *current) at = labels.size();
        labels.push_back(s.label);
    }
    const std::optional<std::size_t> chosen = menu(labels, prompt, at);
    if (!chosen) return std::nullopt;
    // labels and foot_dict run in the same order, so the menu's index serves for both.
    return foot_dict()[*chosen].key;
}

// Creates the options object when there is none, even if the caller then stores nothing in it;
// clean_opts takes the empty record away again.
Json& region_opts(Json& region) {
    return opts_for_writing(region);
}

std::string region_text(const Json& region) {
    const Json none = Json::object();
    const Json& o = opts_of(region) ? *opts_of(region) : none;
    std::vector<std::string> parts;
    // Being announced is the default, so it is spoken only when switched off with a real false.
    if (o.contains("announce") && o["announce"].is_boolean() && !o["announce"].get<bool>()) parts.emplace_back("not announced");
    // The footsteps are judged by the sound list and not by the surface key, which only supplies
    // the words. Sounds without a known surface are spoken as "custom footsteps".
    if (o.contains("foot_sounds") && o["foot_sounds"].is_array() && !o["foot_sounds"].empty())
        parts.push_back(surface_label_or(o.value("surface", Json()), "custom footsteps"));
    std::string out = area_text(name_of(region), rect_of(region));
    for (const std::string& p : parts) out += ", " + p;
    return out;
}

// Shortens a region that is announced and has no sounds of its own back to [name, rectangle], so
// {"announce": true} is not kept while {"announce": false} is. Everything from index 2 on is
// erased, other settings included. References taken from region_opts before this call must not be
// used after it.
void clean_opts(Json& region) {
    Json& o = region_opts(region);
    const bool announced = !o.contains("announce") || py::truthy(o["announce"]);
    const bool own_steps = o.contains("foot_sounds") && o["foot_sounds"].is_array() && !o["foot_sounds"].empty();
    if (announced && !own_steps) region.erase(region.begin() + 2, region.end());
}

namespace {

// A region's footsteps asked: the map's own first, then every surface; the entry chosen.
std::optional<std::size_t> ask_region_surface(std::size_t at = 0) {
    // The map's own footsteps take entry 0, so the surface at index i in foot_dict is entry i + 1;
    // give_region_surface subtracts that 1 again.
    std::vector<std::string> entries = {"No special footsteps, use the map's"};
    for (const Surface& s : foot_dict()) entries.push_back(s.label);
    return menu(entries, "What does it sound like underfoot?", at);
}

void give_region_surface(Json& region, std::size_t chosen) {
    Json& o = region_opts(region);
    // Entry 0 removes both keys, because footsteps left behind without the surface would still
    // count as the region's own.
    if (chosen == 0) {
        o.erase("surface");
        o.erase("foot_sounds");
    } else {
        const Surface& s = foot_dict()[chosen - 1];
        o["surface"] = s.key;
        o["foot_sounds"] = Json(s.sounds);
        // The first sound is played as a sample, so the designer hears what was picked.
        if (!s.sounds.empty()) sounds::sound_play(s.sounds.front(), 1.0, 1.0);
    }
    // This comes last because it may erase the very record that o refers to.
    clean_opts(region);
}

}  // namespace

// Escape leaves the region untouched. The menu opens on the map's own footsteps whatever the
// region has now.
void set_region_surface(Json& region) {
    if (const std::optional<std::size_t> chosen = ask_region_surface()) give_region_surface(region, *chosen);
}

void set_region_announce(Json& region) {
    const bool announce =
        yes("Announce \"Entering\" and \"Leaving\" with its name when the player crosses its edge?");
    // The answer is stored first and tidied afterwards: a yes is the default, so clean_opts drops
    // the record unless the region has its own footsteps.
    region_opts(region)["announce"] = announce;
    clean_opts(region);
}

// Turns each footstep patch into a region that is not announced, and gives how many were turned.
// Entries that are not objects are skipped and not counted.
int merge_patches(grid_map& loc) {
    const Json* found = loc.find("footstep_areas");
    if (!found || found->is_null()) return 0;
    // A copy is read, because adding the regions writes to the same map record the patches are
    // stored in.
    const Json patches = *found;
    int turned = 0;
    if (patches.is_array()) {
        Json& regions = loc.field("regions");
        if (!regions.is_array()) regions = Json::array();
        for (const Json& patch : patches) {
            if (!patch.is_object()) continue;
            Json o = Json::object();
            // With announce false, the new region stays silent at its edges, and clean_opts keeps
            // its options even where the patch has no sounds.
            o["announce"] = false;
            o["surface"] = patch.value("surface", Json());
            o["foot_sounds"] = patch.value("foot_sounds", Json::array());
            regions.push_back(Json::array({patch.value("name", Json("")), patch.value("coords", Json::array()), o}));
            ++turned;
        }
    }
    // Erasing the old field is what keeps a second call from adding the same regions again; that
    // call finds nothing and returns 0.
    loc.info->erase("footstep_areas");
    return turned;
}

// ---- Wall names, descriptions and the outline flag

namespace {

// A wall furniture stands up for itself, the season's figures among it; it carries the
// furniture's name ("Bed") and belongs to the furniture, not to the walls the designer drew.
bool is_furniture(const Json& w) {
    const Json* o = opts_of(w);
    return o && o->contains("fixture") && py::truthy(o->at("fixture"));
}

}  // namespace

std::vector<std::string> wall_name_presets(const grid_map& loc) {
    // A designer naming a wall wants the names walls and regions were given.
    std::vector<std::string> out;
    // The names on this map come first, in list order with repeats, so the ones nearest to hand
    // lead the choices. The names counted over the whole world follow.
    for (const Json& w : walls_of(loc))
        if (!is_furniture(w)) out.push_back(name_of(w));
    std::vector<std::pair<std::string, int>> counts;
    const auto count = [&](const Json& entry) {
        const std::string n = name_of(entry);
        if (n.empty()) return;
        // A linear search in a vector keeps the names in the order they were first met, which a
        // map sorted by key would lose.
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == n; });
        if (it == counts.end())
            counts.emplace_back(n, 1);
        else
            ++it->second;
    };
    for (const grid_map* m : gravindor::world_list) {
        for (const Json& w : walls_of(*m))
            if (!is_furniture(w)) count(w);
        if (const Json* regions = m->find("regions"); regions && regions->is_array())
            for (const Json& r : *regions) count(r);
    }
    // Most used first. The sort is stable, so with "wall" 5 times and "hedge" and "fence" twice
    // each, "wall" leads and the other two keep the order they were met in.
    std::stable_sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [n, c] : counts) out.push_back(n);
    return out;
}

// Walls pick from the names already in use, while a region's name is asked outright. kept matters
// for regions: it says that current is an answer already given in the same run of questions, and
// the name is then asked through ask_name_again.
std::optional<std::string> pick_shape_name(const std::string& kind, const grid_map& loc,
                                           const std::optional<std::string>& current, bool kept) {
    if (kind == "wall") return pick_name("What is the wall called?", wall_name_presets(loc), "Type a different name", current);
    const std::string prompt = "What is the region called?";
    return kept && current ? ask_name_again(prompt, *current) : ask_name(prompt, current);
}

bool is_outline(const Json& wall) {
    const Json* o = opts_of(wall);
    return o && o->contains("outline") && py::truthy((*o)["outline"]);
}

// The key being there is enough, whatever its value, unlike the outline setting, which must also
// be truthy.
bool is_maze_wall(const Json& wall) {
    const Json* o = opts_of(wall);
    return o && o->contains("maze");
}

std::string wall_text(const Json& wall) {
    std::string out = area_text(name_of(wall), rect_of(wall));
    if (is_outline(wall)) out += ", outline only";
    if (const Json* o = opts_of(wall)) {
        // A style key that STYLES does not have adds nothing to the line.
        if (auto s = o->find("style"); s != o->end() && s->is_string())
            for (const auto& [key, style] : structures::STYLES)
                if (key == s->get<std::string>()) out += ", looks like " + py::lower(style.label);
        if (o->contains("barrier") && py::truthy((*o)["barrier"])) {
            // A truthy barrier that barrier_name gives no name for is spoken as a counter.
            const std::optional<std::string> b = gravindor::barrier_name((*o)["barrier"]);
            out += ", " + py::lower(hangings::BARRIER_LABEL.at(b.value_or("counter"))) + " you can talk across";
        }
        if (is_maze_wall(wall)) out += ", part of " + text_value((*o)["maze"]);
    }
    return out;
}

// Changes the entry and speaks, but does not refresh the view or test whether a solid wall would
// fill the map; shape_actions does both around this call.
void toggle_outline(Json& wall) {
    if (is_maze_wall(wall)) return say(MAZE_REFUSAL);
    if (is_outline(wall)) {
        drop_setting(wall, "outline");
        return say("It is solid again.");
    }
    const Rect r = rect_of(wall);
    // Bounds are inclusive, so a difference of 2 means three tiles. A wall from x 4 to 5 is all
    // edge, while 4 to 6 leaves column 5 for an inside.
    if (r[1] - r[0] < 2 || r[3] - r[2] < 2) return say("It is too small to have an inside, so it stays solid.");
    opts_for_writing(wall)["outline"] = true;
    say("Only its edge is wall now. The inside is open.");
}

// ---- Outlines made of flat walls

TileSet outline_tiles(const Rect& r) {
    // Collects the border tiles with both ends included: a rectangle 5 wide and 4 high gives 14
    // tiles. A set is used so that corners count once and the result can be compared whole.
    TileSet out;
    for (int x = r[0]; x <= r[1]; ++x)
        for (int y = r[2]; y <= r[3]; ++y)
            if (x == r[0] || x == r[1] || y == r[2] || y == r[3]) out.emplace(x, y);
    return out;
}

// True for a wall one tile thick that lies wholly along one side of r. With r = {0, 4, 0, 3}, the
// wall {1, 3, 0, 0} fits on the bottom row, while {0, 5, 0, 0} runs past the corner and does not.
bool wall_tiles_on_outline(const Rect& b, const Rect& r) {
    if (b[2] == b[3] && (b[2] == r[2] || b[2] == r[3]) && b[0] >= r[0] && b[1] <= r[1]) return true;
    return b[0] == b[1] && (b[0] == r[0] || b[0] == r[1]) && b[2] >= r[2] && b[3] <= r[3];
}

// Finds sets of flat walls of one name that together cover exactly the edge of a rectangle. For
// four walls {0, 4, 0, 0}, {0, 4, 3, 3}, {0, 0, 0, 3} and {4, 4, 0, 3}, the one candidate large
// enough is {0, 4, 0, 3}; the walls cover all 14 of its edge tiles, so they are reported as one
// find.
std::vector<FoundOutline> find_outlines(const grid_map& loc) {
    const Json& walls = walls_of(loc);
    std::vector<FoundOutline> found;
    std::vector<bool> used(walls.size());
    std::vector<std::string> names;
    for (const Json& w : walls)
        if (std::find(names.begin(), names.end(), name_of(w)) == names.end()) names.push_back(name_of(w));
    for (const std::string& name : names) {
        std::vector<std::size_t> group;
        for (std::size_t i = 0; i < walls.size(); ++i)
            if (name_of(walls[i]) == name && !is_outline(walls[i]) && !is_maze_wall(walls[i])) group.push_back(i);
        // The four nested loops below can build as many as 40 x 40 x 40 x 40 = 2,560,000
        // candidates from 40 walls, so a larger group is passed over entirely.
        if (group.size() < 2 || group.size() > 40) continue;
        // One list for each bound: the left, right, lower and upper limits of the walls. A
        // rectangle's side must be the limit of some wall lying on it, so combining these values
        // reaches every possible rectangle.
        std::array<std::vector<int>, 4> bounds;
        for (std::size_t i : group) {
            const Rect r = rect_of(walls[i]);
            for (std::size_t k = 0; k < 4; ++k) bounds[k].push_back(r[k]);
        }
        for (auto& b : bounds) {
            std::sort(b.begin(), b.end());
            b.erase(std::unique(b.begin(), b.end()), b.end());
        }
        struct Candidate {
            Rect r;
            long area;
        };
        std::vector<Candidate> candidates;
        for (int x1 : bounds[0])
            for (int x2 : bounds[1])
                for (int y1 : bounds[2])
                    for (int y2 : bounds[3])
                        if (x2 - x1 >= 2 && y2 - y1 >= 2)
                            candidates.push_back({{x1, x2, y1, y2}, long(x2 - x1 + 1) * (y2 - y1 + 1)});
        // Larger rectangles claim their walls first, so a smaller one inside cannot take a side
        // the larger one needs.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& a, const Candidate& b) { return a.area > b.area; });
        for (const Candidate& c : candidates) {
            std::vector<std::size_t> members;
            for (std::size_t i : group)
                if (!used[i] && wall_tiles_on_outline(rect_of(walls[i]), c.r)) members.push_back(i);
            // One flat wall covers a single side at most, so at least two are needed and the tile
            // sets need not be built.
            if (members.size() < 2) continue;
            TileSet covered;
            for (std::size_t i : members) {
                const Rect b = rect_of(walls[i]);
                for (int x = b[0]; x <= b[1]; ++x)
                    for (int y = b[2]; y <= b[3]; ++y) covered.emplace(x, y);
            }
            // Members lie on the edge by the test above, so covered can only fall short of it. One
            // missing tile, such as a doorway, is enough to reject the rectangle.
            if (covered != outline_tiles(c.r)) continue;
            // A wall belongs to one find at most; otherwise merging all of them would try to
            // remove it twice.
            for (std::size_t i : members) used[i] = true;
            // members holds positions in the wall list as it was during the search, which
            // merge_outlines has to translate once it starts changing that list.
            found.push_back({name, c.r, std::move(members)});
        }
    }
    return found;
}

void merge_outlines(grid_map& loc) {
    const std::vector<FoundOutline> found = find_outlines(loc);
    if (found.empty()) return say("No groups of flat walls there form the edge of a rectangle.");
    std::vector<std::string> areas;
    for (const FoundOutline& f : found)
        areas.push_back(area_text(f.name, f.rect) + ", made of " + std::to_string(f.members.size()) +
                        " walls");
    const ListChoice<ListExtra> chosen = list_page(
        std::to_string(found.size()) + " rectangles found. Choose one to merge into a single outline wall.",
        areas, "Merge all of them");
    if (chosen.back()) return;
    std::vector<FoundOutline> merging;
    // With Escape already handled, the choice is either the extra line, meaning all of them, or
    // one rectangle by its index in found.
    if (chosen.extra)
        merging = found;
    else
        merging = {found[*chosen.thing]};
    // Where each entry of the list stood when the search was made; new outlines stood nowhere.
    Json& walls = walls_of(loc);
    std::vector<long> origin(walls.size());
    for (std::size_t i = 0; i < origin.size(); ++i) origin[i] = static_cast<long>(i);
    // origin is erased from and inserted into in step with walls, so the old positions still find
    // their walls. Merging members 0 and 2 of six walls leaves origin as -1, 1, 3, 4, 5; a second
    // outline with members 3 and 5 then finds them at positions 2 and 4.
    for (const FoundOutline& f : merging) {
        std::size_t first = walls.size();
        // Walking from the back keeps the positions still to be visited unchanged by an erase, and
        // leaves first at the lowest position removed.
        for (std::size_t i = walls.size(); i-- > 0;) {
            // The -1 of a new outline must be ruled out before the cast, which would turn it into
            // a huge unsigned number.
            if (origin[i] < 0 || std::find(f.members.begin(), f.members.end(), std::size_t(origin[i])) == f.members.end())
                continue;
            first = i;
            walls.erase(walls.begin() + static_cast<std::ptrdiff_t>(i));
            origin.erase(origin.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // The new entry holds the name, the rectangle and the outline setting, and takes the place
        // of its first member. Other options of the members are not copied.
        Json entry = Json::array({f.name, {f.rect[0], f.rect[1], f.rect[2], f.rect[3]}, {{"outline", true}}});
        walls.insert(walls.begin() + static_cast<std::ptrdiff_t>(first), std::move(entry));
        origin.insert(origin.begin() + static_cast<std::ptrdiff_t>(first), -1);
    }
    refresh_view(loc);
    say(std::to_string(merging.size()) + (merging.size() == 1 ? " outline" : " outlines") +
        " made. Holes in the walls are kept.");
}

// ---- Mazes

std::vector<std::string> maze_labels(const grid_map& loc) {
    std::vector<std::string> labels;
    for (const Json& w : walls_of(loc))
        if (is_maze_wall(w)) {
            const std::string label = text_value((*opts_of(w))["maze"]);
            if (std::find(labels.begin(), labels.end(), label) == labels.end()) labels.push_back(label);
        }
    // Sorted as text, so "Maze 10" comes before "Maze 2".
    std::sort(labels.begin(), labels.end());
    return labels;
}

std::string next_maze_label(const grid_map& loc) {
    const std::vector<std::string> labels = maze_labels(loc);
    // Takes the lowest free number, so with "Maze 1" and "Maze 3" on the map the next is "Maze 2".
    // The list is finite, so the loop ends.
    for (int n = 1;; ++n) {
        const std::string label = "Maze " + std::to_string(n);
        if (std::find(labels.begin(), labels.end(), label) == labels.end()) return label;
    }
}

// how is the index in make_maze's menu, and the two must keep the same order. For b = {2, 8, 1,
// 5}, 0 gives 2, 1 to 8, 5 and 1 gives 2, 5 to 8, 1. Any other value asks for all four numbers,
// and leaving that dialog gives nothing.
std::optional<std::pair<Tile, Tile>> maze_ends(const grid_map& loc, const Rect& b, std::size_t how) {
    if (how == 0) return std::make_pair(Tile{b[0], b[2]}, Tile{b[1], b[3]});
    if (how == 1) return std::make_pair(Tile{b[0], b[3]}, Tile{b[1], b[2]});
    // A dialog of four: Escape at one goes back to the one before it, which keeps its number.
    std::optional<int> sx, sy, ex, ey;
    if (!dialog({[&](bool) { return step_from(ask_coordinate("Start, which x?", &loc, 'x', 0, sx), sx); },
                 [&](bool) { return step_from(ask_coordinate("Start, which y?", &loc, 'y', 0, sy), sy); },
                 [&](bool) { return step_from(ask_coordinate("End, which x?", &loc, 'x', 0, ex), ex); },
                 [&](bool) { return step_from(ask_coordinate("End, which y?", &loc, 'y', 0, ey), ey); }}))
        return std::nullopt;
    return std::make_pair(Tile{*sx, *sy}, Tile{*ex, *ey});
}

namespace {

// The open tile of the maze nearest `from` (by steps along the axes, then row by row), when `from`
// lies on one of its walls; nothing when it is open or outside the maze.
std::optional<Tile> way_out_of_wall(const maze::Maze& made, const Rect& b, Tile from) {
    const auto in_wall = [&made](Tile t) {
        // The generated walls use the same entry form as the map's, so index 1 holds x1, x2, y1,
        // y2, both ends included.
        return std::any_of(made.walls.begin(), made.walls.end(), [&t](const Json& w) {
            const Json& r = w[1];
            return r[0].get<int>() <= t[0] && t[0] <= r[1].get<int>() && r[2].get<int>() <= t[1] &&
                   t[1] <= r[3].get<int>();
        });
    };
    if (!in_rect(from, b) || !in_wall(from)) return std::nullopt;
    std::optional<Tile> best;
    int best_distance = 0;
    for (int y = b[2]; y <= b[3]; ++y)
        for (int x = b[0]; x <= b[1]; ++x) {
            const int distance = std::abs(x - from[0]) + std::abs(y - from[1]);
            // An equal distance does not replace the best, so the first tile met wins: from 3, 3
            // with 3, 2 and 3, 4 both open, 3, 2 is chosen. The distance is tested before in_wall
            // because that test searches through all the walls.
            if (best && distance >= best_distance) continue;
            if (in_wall({x, y})) continue;
            best = Tile{x, y};
            best_distance = distance;
        }
    return best;
}

// The seeds of mazes the designer asks for no seed of.
std::mt19937 maze_draws{std::random_device{}()};
const state_record::Register maze_draws_state = GRAVINDOR_STATE(
    "builder::(anonymous namespace)::", Lasts::process, Stage::data, [] { maze_draws.seed(std::random_device{}()); },
    maze_draws);

// Asks everything, offers mazes until one is accepted, and only then writes to the map, so
// cancelling at any question leaves it unchanged. The result tells whether the hero was moved, not
// whether a maze was made: a maze that leaves the hero where they stand gives false.
bool make_maze(grid_map& loc, Rect b) {
    if (b[1] - b[0] < 2 || b[3] - b[2] < 2) {
        say("That area is too small for a maze. It needs to be at least 3 tiles each way.");
        return false;
    }
    const std::optional<std::size_t> how =
        menu({"From the bottom left corner to the top right corner", "From the top left corner to the bottom right corner",
              "Type the start and the end"},
             "Where do the start and the end of the maze go?");
    if (!how) return false;
    const std::optional<std::pair<Tile, Tile>> ends = maze_ends(loc, b, *how);
    if (!ends) {
        say("Cancelled. No maze was made.");
        return false;
    }
    std::vector<std::string> names = {"hedge"};
    for (std::string& n : wall_name_presets(loc)) names.push_back(std::move(n));
    const std::optional<std::string> wall_name = pick_name("What are the maze walls called?", names);
    if (!wall_name || wall_name->empty()) return false;
    constexpr double LOOPS[] = {0.0, 0.3, 0.8};
    const std::optional<std::size_t> twist = menu(
        {"One route only, no loops", "A few loops, so there is more than one way", "Many loops"}, "How twisty a puzzle?");
    // Escape at this question counts as the first answer, one route without loops.
    const double loops = LOOPS[twist.value_or(0)];
    const bool border = yes("Leave a solid frame of wall around the outside edge?");
    std::optional<std::int64_t> seed;
    const std::optional<std::size_t> which =
        menu({"A new random maze", "Use a number I choose, to make the same maze again"}, "Which maze?");
    // Any other answer leaves seed empty, Escape included, and the loop below then draws one.
    if (which == 1u)
        seed = ask_whole_number(
            "Which number? Any whole number. The same number with the same area and ends always gives the "
            "same maze.",
            std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
    // The designer stands at the last corner walked, so the frame's way in is on that side.
    const Tile stood = {handed_hero().coords[0], handed_hero().coords[1]};
    const std::optional<Tile> door = border ? std::optional<Tile>(stood) : std::nullopt;
    maze::Maze made;
    for (;;) {
        // A number the designer typed is used for the first maze; "Try a different one" clears it,
        // so later rounds draw from 1 to 999999.
        if (!seed) seed = std::uniform_int_distribution<std::int64_t>(1, 999999)(maze_draws);
        // The generator can refuse the area or the ends. Its message is spoken as it is, and
        // nothing has been added to the map yet.
        try {
            made = maze::generate_maze({double(b[0]), double(b[1]), double(b[2]), double(b[3])}, ends->first,
                                       ends->second, seed, *wall_name, loops, border, door);
        } catch (const maze::ValueError& e) {
            say(e.what());
            return false;
        }
        // The route lists tiles, and the steps are the moves between them, so 12 tiles are spoken
        // as 11 steps.
        say("Maze number " + std::to_string(*seed) + ". It starts at " + std::to_string(made.start[0]) + ", " +
            std::to_string(made.start[1]) + " and ends at " + std::to_string(made.end[0]) + ", " +
            std::to_string(made.end[1]) + ". The shortest way through is " + std::to_string(made.route.size() - 1) +
            " steps, and it is built from " + std::to_string(made.walls.size()) + " walls.");
        const std::optional<std::size_t> verdict =
            menu({"Use this maze", "Try a different one", "Cancel"}, "Maze number " + std::to_string(*seed) + ".");
        if (!verdict || *verdict == 2) {
            say("Cancelled. No maze was made.");
            return false;
        }
        if (*verdict == 0) break;
        seed.reset();
    }
    // This count only adds a notice to the spoken line; nothing that stands there is moved.
    std::size_t inside = 0;
    for (std::string_view kind : KINDS)
        for (const item* thing : assets_on(kind, &loc))
            if (in_rect(thing->coords(), b)) ++inside;
    // The label is taken once, before the first wall is added, because adding a wall under it
    // would make it count as used.
    const std::string label = next_maze_label(loc);
    Json& walls = walls_of(loc);
    for (const Json& w : made.walls) {
        // Every wall of the maze carries the same label, which is how maze_labels lists the maze
        // and remove_maze finds all of it again. The seed is stored so the number can be read from
        // the map.
        Json o = Json::object();
        o["maze"] = label;
        o["seed"] = *seed;
        walls.push_back(Json::array({w[0], w[1], std::move(o)}));
    }
    refresh_view(loc);
    std::string line = label + " added to " + loc.name() + ", number " + std::to_string(*seed) + ".";
    if (inside > 0)
        line += " " + std::to_string(inside) +
                " chests, exits, NPCs or obstacles already stand inside that area. Their own tiles stay open, but "
                "check the way to them.";
    if (border && made.door)
        line += " The frame is open at " + std::to_string((*made.door)[0]) + ", " +
                std::to_string((*made.door)[1]) + ", the way in.";
    say(line);
    // A hero on another map cannot be inside these walls.
    if (handed_hero().location != &loc) return false;
    const std::optional<Tile> out = way_out_of_wall(made, b, stood);
    if (!out) return false;
    place_player(loc, *out);
    say("You were standing in a wall of the maze, so you now stand at " + std::to_string((*out)[0]) + ", " +
        std::to_string((*out)[1]) + ", its nearest open tile.");
    return true;
}

}  // namespace

bool add_maze(grid_map& loc) {
    // The callback runs after this function has returned, so it keeps a pointer to the map and not
    // a reference to the parameter; the map has to outlive the walk.
    grid_map* where = &loc;
    return start_corners("maze", [where](Rect b) { return make_maze(*where, b); });
}

void remove_maze(grid_map& loc) {
    std::vector<std::string> labels = maze_labels(loc);
    if (labels.empty()) return say("There are no mazes on " + loc.name() + ".");
    const ListChoice<ListExtra> chosen = list_page("Remove which maze? Its walls are all removed.", labels);
    if (!chosen.thing) return;
    const std::string label = labels[*chosen.thing];
    if (!yes("Remove " + label + "?")) return;
    Json& walls = walls_of(loc);
    // Entries to keep are moved into a new list that then replaces the old one, which avoids
    // erasing many walls one by one. Each entry is tested before it is moved from.
    Json kept = Json::array();
    for (Json& w : walls)
        if (!(is_maze_wall(w) && text_value((*opts_of(w))["maze"]) == label)) kept.push_back(std::move(w));
    walls = std::move(kept);
    refresh_view(loc);
    say(label + " removed.");
}

// ---- Talk-across barriers and looks

std::string barrier_text(const Json& value) {
    const std::optional<std::string> b = gravindor::barrier_name(value);
    if (!b) return "no";
    return "yes, as " + py::lower(hangings::BARRIER_LABEL.at(*b));
}

// Has three outcomes that callers must tell apart: nothing for Escape, empty text for no barrier,
// and otherwise the key of the chosen barrier.
std::optional<std::string> barrier_menu(const Json& current) {
    const std::optional<std::string> now = gravindor::barrier_name(current);
    std::vector<std::string> entries = {std::string("Nothing, it blocks walking and talking") + (now ? "" : ", current")};
    for (const auto& [key, label] : hangings::BARRIERS) entries.push_back(label + (now == key ? ", current" : ""));
    const std::optional<std::size_t> chosen =
        menu(entries,
             "Can the hero talk to someone on the other side of it? Bars, a counter, a table and a window all let "
             "sound and sight through, and are drawn that way.");
    if (!chosen) return std::nullopt;
    if (*chosen == 0) return std::string();
    // Entry 0 is "Nothing", so the barriers start at entry 1.
    return hangings::BARRIERS[*chosen - 1].first;
}

// Works directly on a settings record, which must be an object. Choosing nothing erases the key
// instead of storing empty text.
void pick_barrier(Json& d) {
    const std::optional<std::string> chosen = barrier_menu(d.value("barrier", Json()));
    if (!chosen) return;
    if (chosen->empty())
        d.erase("barrier");
    else
        d["barrier"] = *chosen;
}

// Does for a wall entry what pick_barrier does for a plain record, but through the options
// helpers, so that an options object left empty is removed from the entry.
void set_wall_barrier(grid_map& loc, Json& wall) {
    if (is_maze_wall(wall)) return say(MAZE_REFUSAL);
    const Json* o = opts_of(wall);
    const std::optional<std::string> chosen = barrier_menu(o ? o->value("barrier", Json()) : Json());
    if (!chosen) return;
    if (chosen->empty())
        drop_setting(wall, "barrier");
    else
        opts_for_writing(wall)["barrier"] = *chosen;
    refresh_view(loc);
    if (chosen->empty()) return say(name_of(wall) + " is solid again.");
    say(name_of(wall) + " can now be talked across, as " + py::lower(hangings::BARRIER_LABEL.at(*chosen)) + ".");
}

void set_wall_style(grid_map& loc, Json& wall) {
    if (is_maze_wall(wall)) return say(MAZE_REFUSAL);
    const Json* o = opts_of(wall);
    const Json current = o ? o->value("style", Json()) : Json();
    // An empty text counts as no style, so the first line is then marked as the current one.
    const bool unset = current.is_null() || (current.is_string() && current.get<std::string>().empty());
    std::vector<std::string> entries = {std::string("Use the look its name gives") + (unset ? ", current" : "")};
    for (const std::string& key : structures::ORDER) {
        // ORDER decides the sequence of the menu and STYLES supplies the labels, so each key in
        // ORDER must also be in STYLES: the result is used without a check.
        const auto it = std::find_if(structures::STYLES.begin(), structures::STYLES.end(),
                                     [&](const auto& s) { return s.first == key; });
        entries.push_back(it->second.label + (current == Json(key) ? ", current" : ""));
    }
    const std::optional<std::size_t> chosen =
        menu(entries, "How should it look? This changes only the picture; the name is what the player hears.");
    if (!chosen) return;
    if (*chosen == 0) {
        drop_setting(wall, "style");
        refresh_view(loc);
        return say(name_of(wall) + " looks the way its name says.");
    }
    // Entry 0 is the look given by the name, so the styles are shifted by one.
    const std::string& key = structures::ORDER[*chosen - 1];
    opts_for_writing(wall)["style"] = key;
    refresh_view(loc);
    const auto style = std::find_if(structures::STYLES.begin(), structures::STYLES.end(),
                                    [&](const auto& s) { return s.first == key; });
    say(name_of(wall) + " now looks like " + py::lower(style->second.label) + ".");
}

// Whether any tile of the map is left to stand on.
bool open_tile_left(const grid_map& loc) {
    // The map's coords follow the same order, x1, x2, y1, y2, with both ends included. The search
    // stops at the first tile that can be stood on.
    const Json& c = loc.info->at("coords");
    for (int ty = c.at(2).get<int>(); ty <= c.at(3).get<int>(); ++ty)
        for (int tx = c.at(0).get<int>(); tx <= c.at(1).get<int>(); ++tx)
            if (is_standable(loc, tx, ty)) return true;
    return false;
}

// The walls as they now stand leave somewhere to stand; when they cover every tile, that is said
// and the caller puts the wall back as it was.
bool refuse_walling_in(const grid_map& loc) {
    // True means refused. The wall under test must already be in the list when this is called, and
    // nothing is undone here.
    if (open_tile_left(loc)) return false;
    say("That wall would cover every open tile of " + loc.name() +
        ", leaving nowhere to stand or walk. Nothing was changed.");
    return true;
}

// A solid wall drawn over the hero would hold them inside it, unable to walk anywhere: they step
// to the nearest open tile, and are told.
void step_out_of_walls(grid_map& loc) {
    const gravindor::hero& h = handed_hero();
    if (h.location != &loc) return;
    const int x = h.coords[0], y = h.coords[1];
    // A tile may also be closed because something stands on it, such as a chest; then no wall is
    // to blame and the hero stays.
    if (is_standable(loc, x, y) || !items_at(loc, {x, y}).empty()) return;
    const Json& c = loc.info->at("coords");
    const std::array<int, 4> b = {c.at(0).get<int>(), c.at(1).get<int>(), c.at(2).get<int>(),
                                  c.at(3).get<int>()};
    std::optional<Tile> best;
    long long best_distance = 0;
    for (int ty = b[2]; ty <= b[3]; ++ty)
        for (int tx = b[0]; tx <= b[1]; ++tx) {
            // Worked out in long long so that the difference of two distant coordinates cannot
            // overflow an int.
            const long long distance =
                std::llabs(static_cast<long long>(tx) - x) + std::llabs(static_cast<long long>(ty) - y);
            // The cheap distance test comes first, so is_standable runs only for tiles that would
            // be an improvement. On a tie the tile met first is kept.
            if ((best && distance >= best_distance) || !is_standable(loc, tx, ty)) continue;
            best = Tile{tx, ty};
            best_distance = distance;
        }
    // With no open tile anywhere there is nowhere to go, and the hero is left in place.
    if (!best) return;
    place_player(loc, *best);
    say("You were standing where the wall now is, so you now stand at " + std::to_string((*best)[0]) + ", " +
        std::to_string((*best)[1]) + ", the nearest open tile.");
}

// ---- The page

Json& shape_list(grid_map& loc, const std::string& kind) {
    // Any kind other than "wall" is taken as a region. A field that is not a list is replaced by
    // an empty one, so callers can append or loop at once.
    Json& list = loc.field(kind == "wall" ? "walls" : "regions");
    if (!list.is_array()) list = Json::array();
    return list;
}

bool add_shape(const std::string& kind, grid_map& loc) {
    grid_map* where = &loc;
    return start_corners(kind, [where, kind](Rect b) {
        // The corners walked are the answers before the name: Escape at the name keeps them, and
        // Escape at the wall's shape, or a region's announcing and footsteps, goes back to the
        // question before.
        std::optional<std::string> name;
        // These stay empty until their question is answered and keep the answer when the designer
        // goes back, so the question opens on what was chosen before.
        std::optional<std::size_t> shape;
        std::optional<bool> announce, own_steps;
        std::optional<std::size_t> surface;
        const bool has_inside = b[1] - b[0] >= 2 && b[3] - b[2] >= 2;
        const bool answered = dialog({
            [&](bool again) { return step_from(pick_shape_name(kind, *where, name, again), name); },
            [&](bool) {
                // Skipped for a region, and for a wall under three tiles in either direction,
                // where outline and solid would be the same tiles.
                if (kind != "wall" || !has_inside) return Step::skipped;
                return step_from(menu({"Solid, filling the whole rectangle", "Outline only, with the inside left open"},
                                      "How is the wall shaped?", shape.value_or(0)),
                                 shape);
            },
            [&](bool) {
                if (kind == "wall") return Step::skipped;
                return step_from(
                    yes_or_no("Announce \"Entering\" and \"Leaving\" with its name when the player crosses its edge?",
                              announce),
                    announce);
            },
            [&](bool) {
                if (kind == "wall") return Step::skipped;
                return step_from(yes_or_no("Give it its own footsteps, like a wooden floor?", own_steps), own_steps);
            },
            [&](bool) {
                // The question before this one has been answered by now, so own_steps holds a
                // value for a region. The kind is tested first because a wall leaves it empty.
                if (kind == "wall" || !*own_steps) return Step::skipped;
                return step_from(ask_region_surface(surface.value_or(0)), surface);
            },
        });
        if (!answered) {
            // Keeping the corners means that Escape at the name does not cost the designer the
            // walk.
            keep_the_corners();
            say("Nothing was added yet.");
            return false;
        }
        Json& list = shape_list(*where, kind);
        list.push_back(Json::array({*name, {b[0], b[1], b[2], b[3]}}));
        Json& entry = list.back();
        if (kind == "wall") {
            if (has_inside) {
                // shape is empty when the question was skipped, and an empty optional does not
                // equal 1, so the wall stays solid.
                if (shape == 1u) entry.push_back({{"outline", true}});
            } else {
                say("It is too small to have an inside, so it is solid.");
            }
            // The wall is added first so that the check sees the map as it would become; being
            // last in the list, it can be taken off again from the end.
            if (refuse_walling_in(*where)) {
                list.erase(list.end() - 1);
                return false;
            }
        } else {
            // The order matters: clean_opts may erase the options of an announced region, and
            // give_region_surface then creates them anew. A missing announce still counts as
            // announced, so that answer is not lost.
            region_opts(entry)["announce"] = *announce;
            clean_opts(entry);
            if (*own_steps) give_region_surface(entry, *surface);
        }
        refresh_view(*where);
        say(*name + " added.");
        // Runs once the wall has been accepted, so at least one open tile exists for the hero to
        // step to.
        if (kind == "wall") step_out_of_walls(*where);
        return false;
    });
}

// Keeps one shape's page open until Back, Escape, deletion or a jump. True means the hero was
// taken to the shape and the menus above should close as well; a jump that fails keeps the page
// open.
bool shape_actions(grid_map& loc, const std::string& kind, Json& entry) {
    const bool wall = kind == "wall";
    enum class Line {
        jump,
        rename,
        redo,
        remove,
        outline,
        talk_across,
        look,
        announced,
        footsteps,
        back
    };
    std::optional<Line> last;
    for (;;) {
        KeyedLines<Line> lines;
        lines.add(Line::jump, "Jump to it");
        lines.add(Line::rename, "Rename it");
        lines.add(Line::redo, "Redo its corners, walking to them");
        lines.add(Line::remove, "Delete it");
        if (wall) {
            lines.add(Line::outline, "Change between solid and outline only");
            lines.add(Line::talk_across, "Change whether you can talk across it");
            lines.add(Line::look, "Change how it looks");
        } else {
            lines.add(Line::announced, "Change whether it is announced");
            lines.add(Line::footsteps, "Change its footsteps");
        }
        lines.add(Line::back, "Back");
        // The title is built anew on each round, so it speaks the shape with the last change
        // already in it.
        const std::optional<Line> picked = lines.choose((wall ? wall_text(entry) : region_text(entry)) + ".", last);
        if (!picked || *picked == Line::back) return false;
        if (*picked == Line::jump) {
            const Rect r = rect_of(entry);
            // A solid wall cannot be stood in, so the jump goes beside it, while for a region it
            // goes inside.
            if (go_to_spot(loc, wall ? find_spot_beside_rect(loc, r) : find_spot_in_rect(loc, r), name_of(entry)))
                return true;
        } else if (*picked == Line::rename) {
            const std::optional<std::string> name = pick_shape_name(kind, loc, name_of(entry));
            if (name && !name->empty()) {
                entry[0] = *name;
                // A wall's name gives its look.
                refresh_view(loc);
            }
        } else if (*picked == Line::redo) {
            // The walk outlives this page: the entry is found again as it stands now.
            grid_map* where = &loc;
            // was is a copy because the entry reference may no longer be valid when the walk ends.
            // If the entry has changed or gone by then, nothing matches and the new corners are
            // dropped.
            return start_corners(kind, [where, kind, was = entry](Rect b) {
                Json& list = shape_list(*where, kind);
                for (Json& e : list)
                    if (e == was) {
                        // Only the rectangle is replaced, so the name and options survive. When
                        // the new one would leave no open tile, the whole old entry is put back.
                        e[1] = Json::array({b[0], b[1], b[2], b[3]});
                        if (kind == "wall" && refuse_walling_in(*where)) e = was;
                        break;
                    }
                refresh_view(*where);
                if (kind == "wall") step_out_of_walls(*where);
                return false;
            });
        } else if (*picked == Line::remove) {
            if (yes("Delete " + name_of(entry) + "?")) {
                Json& list = shape_list(loc, kind);
                // Compared with a copy, since entry is itself an element of the list being
                // searched.
                const Json was = entry;
                for (auto it = list.begin(); it != list.end(); ++it)
                    if (*it == was) {
                        list.erase(it);
                        break;
                    }
                refresh_view(loc);
                say("Deleted.");
                // The page has to end here, because entry referred to an element that has just
                // been erased.
                return false;
            }
        } else if (*picked == Line::announced) {
            set_region_announce(entry);
        } else if (*picked == Line::footsteps) {
            set_region_surface(entry);
        } else if (*picked == Line::outline) {
            if (is_outline(entry)) {
                // Made solid, it must still leave somewhere to stand.
                const Json was = entry;
                // A trial run: the outline is dropped, the map is tested, and the entry is
                // restored whatever the result. The real change is left to toggle_outline, which
                // also speaks it and refuses maze walls.
                drop_setting(entry, "outline");
                const bool refused = refuse_walling_in(loc);
                entry = was;
                if (refused) continue;
            }
            toggle_outline(entry);
            refresh_view(loc);
            step_out_of_walls(loc);
        } else if (*picked == Line::talk_across) {
            set_wall_barrier(loc, entry);
        } else if (*picked == Line::look) {
            set_wall_style(loc, entry);
        }
    }
}

namespace {

// The places in the list of the walls and regions the designer drew; furniture's walls are not
// listed.
std::vector<std::size_t> own_shapes(const Json& list) {
    // Gives positions, not copies, so that a row on the page leads back to the real entry. With a
    // bed's wall at 0 and two drawn walls after it, the result is 1, 2, and the first row stands
    // for entry 1.
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!is_furniture(list[i])) out.push_back(i);
    return out;
}

}  // namespace

// Two loops, one inside the other: the outer asks for walls or regions with fresh counts, the
// inner shows that list until Back. True means a jump has taken place and is passed straight up to
// the caller.
bool shapes_menu(grid_map& loc) {
    for (;;) {
        const std::vector<std::string> kinds = {"Walls (" + std::to_string(own_shapes(shape_list(loc, "wall")).size()) + ")",
                                                "Regions (" + std::to_string(shape_list(loc, "region").size()) + ")",
                                                "Back"};
        const std::optional<std::size_t> which = menu(kinds, "Walls and regions on " + loc.name() + ".");
        if (!which || *which == 2) return false;
        const std::string kind = *which == 0 ? "wall" : "region";
        for (;;) {
            // The list and the positions are fetched again on every round, because deleting,
            // merging outlines or removing a maze shifts the entries and makes the old ones wrong.
            Json& list = shape_list(loc, kind);
            const std::vector<std::size_t> own = own_shapes(list);
            std::vector<std::string> shapes;
            for (const std::size_t i : own) shapes.push_back(kind == "wall" ? wall_text(list[i]) : region_text(list[i]));
            enum class Extra { merge, remove_maze };
            KeyedLines<Extra> extras;
            if (kind == "wall") {
                extras.add(Extra::merge, "Merge flat walls into outlines");
                extras.add(Extra::remove_maze, "Remove a maze");
            }
            const ListChoice<Extra> chosen =
                list_page(std::string(kind == "wall" ? "Walls" : "Regions") + " on " + loc.name() + ".",
                          shapes, extras);
            // Back leaves only the inner loop and returns to the choice between walls and regions.
            if (chosen.back()) break;
            if (chosen.thing) {
                if (shape_actions(loc, kind, list[own[*chosen.thing]])) return true;
            } else if (*chosen.extra == Extra::merge) {
                merge_outlines(loc);
            } else {
                remove_maze(loc);
            }
        }
    }
}
}  // namespace builder
