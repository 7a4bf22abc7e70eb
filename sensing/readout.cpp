// The things around the hero in readout groups, closest first, with what stands on each table.

#include <algorithm>
#include <functional>
#include <map>
#include <unordered_map>

#include "core/game_state.h"
#include "npcs/npc.h"
#include "base/pyrules.h"
#include "base/state_record.h"
#include "sensing/sensing.h"
#include "options/setup_options.h"
#include "sensing/sensing_detail.h"
#include "tables/string_utilities.h"

namespace gravindor {

namespace {

// These kinds are lifted off the things list and spoken as part of the table they stand on; a kind
// in this list can't itself serve as the table. The nouns in top_words have to keep step: a kind
// added here alone would leave the list and then go unspoken.
const std::vector<std::string_view> kSmallTops = {"candle", "lantern", "jack", "menorah"};

// The two empty entries keep each word at the index of its own number. Outside two to four the
// number comes back as digits, so 5 gives "5"; top_words words a single thing itself.
std::string count_word(int n) {
    static const char* const words[] = {"", "", "two", "three", "four"};
    return n >= 2 && n <= 4 ? words[n] : std::to_string(n);
}


bool small_top(const std::optional<std::string>& kind) {
    return kind && std::find(kSmallTops.begin(), kSmallTops.end(), *kind) != kSmallTops.end();
}

// What stands on each thing, by the thing's identity; rebuilt by every grouping with hangings.
std::unordered_map<const void*, std::vector<std::shared_ptr<fixture>>> on_top_table;
// It holds the old world's fixtures by their things' addresses.
const state_record::Register on_top_state = GRAVINDOR_STATE(
    "gravindor::(anonymous namespace)::", Lasts::game, Stage::worked_out, [] { on_top_table.clear(); }, on_top_table);

}  // namespace

// The position in this list is the group number, and nearby_groups writes the same numbers as
// literals, so a change of order here has to be made there too.
std::optional<int> readout_group(std::string_view key) {
    static const std::vector<std::string_view> groups = {"people", "chests", "signs",
                                                         "things", "exits",  "hangings"};
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (groups[i] == key) return static_cast<int>(i);
    return std::nullopt;
}

// A lift that is missing, unset or unreadable counts as 0, which nearby_groups takes as not
// standing on anything. Text is accepted when the whole of it is a number: " 1.5 " gives 1.5,
// while "1.5m" gives 0.
double fixt_lift(const fixture& f) {
    if (!f.dict.is_object()) return 0.0;
    auto it = f.dict.find("lift");
    if (it == f.dict.end() || !py::truthy(*it)) return 0.0;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) {
        const std::string t = py::strip(it->get<std::string>());
        char* end = nullptr;
        const double v = std::strtod(t.c_str(), &end);
        if (!t.empty() && *end == '\0') return v;
    }
    return 0.0;
}

// Sorts the hero's surroundings into groups by type, then, with hangings, moves small decorations
// onto their tables, and last orders each group by distance. Called without hangings it leaves
// on_top_table alone, so on_top goes on answering from the last call that had them.
Groups nearby_groups(bool with_hangings) {
    Groups groups;
    std::vector<const item*> taken;
    for (item* i : workout_items()) {
        if (i->name.empty() || i->location != player.location) continue;
        // An object that workout_items hands over twice is still named once.
        if (std::find(taken.begin(), taken.end(), i) != taken.end()) continue;
        taken.push_back(i);
        // Whatever matches none of the tests below stays among the things. The first match wins,
        // so an obstacle of type "npc" is grouped with the people.
        int g = 3;
        auto* ob = dynamic_cast<obstacle*>(i);
        if (dynamic_cast<npc*>(i) || (ob && ob->type == "npc"))
            g = 0;
        else if (dynamic_cast<chest*>(i))
            g = 1;
        else if (ob && ob->type == "sign")
            g = 2;
        else if (dynamic_cast<exit*>(i))
            g = 4;
        groups[static_cast<std::size_t>(g)].emplace_back(i);
    }

    if (with_hangings && player.location) {
        for (const auto& f : fixtures_of(player.location)) groups[3].emplace_back(f);
        for (const auto& h : hangings_of(player.location)) {
            auto season = h->dict.is_object() ? h->dict.find("season") : h->dict.end();
            if (h->dict.is_object() && season != h->dict.end() && py::truthy(*season)) continue;
            groups[5].emplace_back(h);
        }
        on_top_table.clear();
        // A thing with a rectangle gets an entry even while nothing stands on it, so on_top can
        // return an empty list as well as null.
        for (const Thing& t : groups[3])
            if (t.rect()) on_top_table[t.identity()];
        // The loop below erases from groups[3], so it walks a copy; walking the group itself would
        // leave the iterators invalid after the first erase.
        const std::vector<Thing> snapshot = groups[3];
        for (const Thing& f : snapshot) {
            if (!f.fix || !small_top(f.kind()) || fixt_lift(*f.fix) <= 0) continue;
            auto& things = groups[3];
            // The first match in list order is taken, before any sorting by distance, and world
            // objects come ahead of fixtures there. A candle at [4, 5] with a lift of 0.8 goes
            // onto a table whose rectangle is [3, 5, 5, 6].
            auto table = std::find_if(things.begin(), things.end(), [&](const Thing& g) {
                return !(g == f) && !small_top(g.kind()) && g.rect() && in_rect(f.coords(), *g.rect());
            });
            // With no table under it, the decoration stays in the list as a thing of its own.
            if (table == things.end()) continue;
            // The table's key has to be read before the erase, which shifts the elements and
            // invalidates `table`.
            on_top_table[table->identity()].push_back(f.fix);
            things.erase(std::find(things.begin(), things.end(), f));
        }
    }

    // Each distance is worked out once and kept beside its thing for the sort. Equal distances
    // fall back to the name, and equal names keep the order they were gathered in.
    for (auto& group : groups) {
        std::vector<std::pair<double, Thing>> keyed;
        for (Thing& t : group)
            keyed.emplace_back(calculate_distance(player.coords, t.coords()), std::move(t));
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
            if (a.first != b.first) return a.first < b.first;
            return a.second.name() < b.second.name();
        });
        group.clear();
        for (auto& [d, t] : keyed) group.push_back(std::move(t));
    }
    return groups;
}

// The pointer leads into on_top_table, so it must not be kept past the next nearby_groups call
// with hangings, which clears that table.
const std::vector<std::shared_ptr<fixture>>* on_top(const Thing& x) {
    auto it = on_top_table.find(x.identity());
    return it == on_top_table.end() ? nullptr : &it->second;
}

std::string readout_name(const Thing& x) {
    const auto* tops = on_top(x);
    if (tops && !tops->empty()) return x.name() + " with " + top_words(*tops);
    return x.name();
}

// Candles, lanterns and jacks are counted by kind and told in that fixed order, whatever the order
// of `items`. Menorahs follow one by one, since each has its own number of lit candles. One candle
// and two jacks give "a lit candle and two jack-o'-lanterns".
std::string top_words(const std::vector<std::shared_ptr<fixture>>& items) {
    std::vector<std::string> parts;
    std::vector<const fixture*> menorahs;
    std::map<std::string, int> counts;
    for (const auto& f : items) {
        if (!f) continue;
        if (f->kind == "menorah")
            menorahs.push_back(f.get());
        else
            ++counts[f->kind];
    }
    for (const auto& [kind, noun] : std::vector<std::pair<std::string, std::string>>{
             {"candle", "lit candle"}, {"lantern", "lit lantern"}, {"jack", "jack-o'-lantern"}}) {
        const int n = counts[kind];
        if (n == 1) parts.push_back("a " + noun);
        if (n > 1) parts.push_back(count_word(n) + " " + noun + "s");
    }
    for (const fixture* f : menorahs) {
        // A menorah with no "lit" value, or one that can't be read as a whole number, counts as
        // unlit and is named without its candles.
        int lit = 0;
        if (f->dict.is_object())
            if (auto it = f->dict.find("lit"); it != f->dict.end())
                lit = static_cast<int>(py::int_of(*it).value_or(0));
        if (lit == 0)
            parts.push_back("a menorah");
        else
            parts.push_back("a menorah with " + (lit == 1 ? std::string("one candle") : count_word(lit) + " candles") +
                            " lit");
    }
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : " and ") + p;
    return out;
}


std::string doorway_words(const std::string& building) {
    return "The doorway of " + string_utilities::with_the(building);
}

// The first outline of the building with the hole on its edge decides. The north and south edges
// are tested before east and west, so a corner goes to them: on [2, 8, 3, 9] a hole at [8, 9] is
// "north" and one at [8, 5] is "east".
std::string doorway_side(const grid_map& loc, const Doorway& door) {
    for (const Json& wall : sensing_detail::list_field(loc, "walls")) {
        if (!wall.is_array() || wall.size() < 2 || sensing_detail::wall_name(wall) != door.building) continue;
        const std::optional<Rect> r = sensing_detail::try_rect(wall[1]);
        if (!r) continue;
        const auto [x1, x2, y1, y2] = *r;
        const auto [x, y] = door.at;
        if (x < x1 || x > x2 || y < y1 || y > y2) continue;
        if (y == y2) return "north";
        if (y == y1) return "south";
        if (x == x2) return "east";
        if (x == x1) return "west";
    }
    return {};
}

std::string doorway_place(const grid_map& loc, const Doorway& door, bool with_side) {
    if (door.at == player.coords) return "right here";
    const WayAhead ahead = way_ahead(door.at);
    std::string place = std::to_string(ahead.paces) + (ahead.paces == 1 ? " pace " : " paces ") + ahead.words;
    const bool seen = can_see_way(door.at);
    // A doorway out of sight is given its side even when with_side is false, because the bearing
    // alone wouldn't tell the hero which way round to walk.
    if (const std::string side = doorway_side(loc, door); !side.empty() && (with_side || !seen))
        place += (seen ? ", on the " : ", round on the ") + side + " side";
    return place;
}

std::vector<Doorway> doorways_without_exits(const grid_map& loc) {
    std::vector<Doorway> out;
    for (const Doorway& door : doorways(loc)) {
        bool has_exit = false;
        // Exits are matched to the map by address, so `loc` must be the live map object; with a
        // copy no exit would match and every doorway would be returned.
        for (item* i : workout_items())
            has_exit = has_exit || (dynamic_cast<exit*>(i) && i->location == &loc && !i->name.empty() &&
                                    calculate_distance(i->coords(), door.at) < 1.5);
        if (!has_exit) out.push_back(door);
    }
    return out;
}

namespace {

// The area of the smallest outline of `building` on `loc` that holds `t` within its walls (not on
// them); none when no outline of it does.
std::optional<long long> area_around(const grid_map& loc, const std::string& building, Tile t) {
    std::optional<long long> smallest;
    for (const Json& wall : sensing_detail::list_field(loc, "walls")) {
        if (!wall.is_array() || wall.size() < 2 || sensing_detail::wall_name(wall) != building) continue;
        const std::optional<Rect> r = sensing_detail::try_rect(wall[1]);
        // The comparisons are strict on all four edges, so a tile on the wall line, such as a
        // doorway, isn't inside. An outline of [2, 8, 3, 9] holds x from 3 to 7 and y from 4 to 8.
        if (!r || t[0] <= (*r)[0] || t[0] >= (*r)[1] || t[1] <= (*r)[2] || t[1] >= (*r)[3]) continue;
        // This multiplies the distances between edges, not tile counts: [2, 8, 3, 9] gives 6 * 6 =
        // 36. It serves only to compare outlines, and the cast makes the product 64 bits wide.
        const long long area = static_cast<long long>((*r)[1] - (*r)[0]) * ((*r)[3] - (*r)[2]);
        if (!smallest || area < *smallest) smallest = area;
    }
    return smallest;
}

}  // namespace

std::optional<std::string> building_around(const grid_map& loc, Tile t) {
    // A town's palisade holds its houses: the smallest outline around the tile is the building.
    std::optional<std::string> found;
    // Read only once `found` is set, so the starting 0 never competes as an area. On equal areas
    // the building found first stays.
    long long found_area = 0;
    for (const Doorway& door : doorways(loc))
        if (const std::optional<long long> area = area_around(loc, door.building, t);
            area && (!found || *area < found_area)) {
            found = door.building;
            found_area = *area;
        }
    return found;
}

// Asks about one named building, so it holds for a palisade even where building_around would
// answer with a smaller house inside it.
bool within_building(const grid_map& loc, const std::string& building, Tile t) {
    return area_around(loc, building, t).has_value();
}

std::vector<Thing> workout_nearby(int, bool with_hangings) {
    std::vector<Thing> out;
    for (auto& group : nearby_groups(with_hangings)) out.insert(out.end(), group.begin(), group.end());
    return out;
}

// Takes the groups without hangings, so fixtures and wall hangings are no targets and the record
// of what stands on tables is left untouched.
std::vector<NearbyThing> beacon_targets() {
    std::vector<NearbyThing> out;
    grid_map* here = player.location;
    // What no walk from here comes to (a coffer behind a wall) is not offered.
    const std::function<bool(Tile)> reached =
        here ? reached_from(*here, player.coords) : std::function<bool(Tile)>([](Tile) { return true; });
    // One order for a place wherever the hero stands in it, so a number or End chooses the same
    // target: each kind of thing by its name (in any case), then the doorways and the ways between its parts.
    for (std::vector<Thing>& group : nearby_groups()) {
        // Replaces the closest-first order of nearby_groups, which would change with the hero's
        // steps. Things of the same name are told apart by their tiles.
        std::stable_sort(group.begin(), group.end(), [](const Thing& a, const Thing& b) {
            return std::make_pair(py::lower(a.name()), a.coords()) < std::make_pair(py::lower(b.name()), b.coords());
        });
        for (const Thing& t : group) {
            grid_map* loc = t.location();
            if (loc == here && !reached(t.coords())) continue;
            NearbyThing target{t.name(), loc ? loc->name() : "", t.coords()};
            const std::optional<std::string> in = loc ? building_around(*loc, t.coords()) : std::nullopt;
            // A building that holds the hero too (the house he is in, the palisade round the town
            // he is in) needs no way in.
            if (in && !(loc == here && within_building(*loc, *in, player.coords))) {
                // `building` is the wording with its article, while `building_walls` keeps the
                // plain wall name by which outlines and doorways are matched.
                target.building = string_utilities::with_the(*in);
                target.building_walls = *in;
                // Of several doorways the one nearest the hero is kept, so this field can change
                // as he walks although the order of targets doesn't depend on distance.
                for (const Doorway& d : doorways(*loc))
                    if (d.building == *in &&
                        (!target.doorway || calculate_distance(player.coords, d.at) <
                                                calculate_distance(player.coords, *target.doorway)))
                        target.doorway = d.at;
            }
            out.push_back(std::move(target));
        }
    }
    if (here) {
        // A doorway with a named exit close by is left out, since that exit is already in the
        // groups above.
        std::vector<Doorway> doors = doorways_without_exits(*here);
        std::stable_sort(doors.begin(), doors.end(), [](const Doorway& a, const Doorway& b) {
            return std::make_pair(py::lower(a.building), a.at) < std::make_pair(py::lower(b.building), b.at);
        });
        for (const Doorway& d : doors)
            if (reached(d.at)) out.push_back({doorway_words(d.building), here->name(), d.at});
        // The part the hero stands in affects only how a way is worded; the ways keep the order
        // part_ways gives them.
        const std::optional<std::string> part = here->region_at(player.coords);
        for (const PartWay& way : part_ways(*here)) {
            const Tile at = part_way_tile(way, player.coords);
            if (reached(at)) out.push_back({part_way_words(way, part), here->name(), at});
        }
    }
    return out;
}

std::vector<std::string> readout_order() {
    return readout_order(setup);
}

std::vector<std::string> readout_plan() {
    return readout_plan(setup);
}

}  // namespace gravindor
