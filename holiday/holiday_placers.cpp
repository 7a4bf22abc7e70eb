// The placers that stand the season's decorations on a plan: trees, things on table tops, wall
// dressing, snow people, jack-o'-lanterns outside and friendly ghosts.

#include <algorithm>
#include <cstdlib>

#include "base/pyrules.h"
#include "holiday/holiday.h"
#include "holiday/plan.h"

namespace holiday {

// _ghosts adds " the friendly ghost" to the name it picks, and ghosts_near in the hooks cuts the
// name at " the friendly" to get the short one back. A new name must not hold those words itself,
// and the list must not become empty, since its size is the divisor when a name is picked.
const std::vector<std::string> GHOST_NAMES = {
    "Wispy Winnie",     "Sir Sheets-a-Lot", "Old Bartholomew", "Boo-nifred",      "Mortimer the Mild",
    "Little Lumina",    "Grandpa Gloom",    "Madame Mist",     "Poltergust Pete", "Aunt Agatha",
    "Spooky Sue",       "Fizzwick"};

namespace {

// The number of hangings past which _wall_dress stops. It is tested after a whole face is dressed,
// so a face begun at 420 may still add its three and end at 423.
constexpr std::size_t kMostHangings = 420;
// King's moves between two Christmas trees of one room.
constexpr int kTreesApart = 4;

// No tile already placed by this call lies within `distance` king's moves.
bool apart(Tile t, const std::vector<Tile>& placed, int distance) {
    // With nothing placed yet this is true, so the first candidate is never refused for distance.
    // The larger of the two offsets counts: from (5, 5), the tile (8, 7) is 3 away and (9, 5) is
    // 4.
    return std::all_of(placed.begin(), placed.end(), [&](Tile c) {
        return std::max(std::abs(t.x - c.x), std::abs(t.y - c.y)) >= distance;
    });
}

// A hanging names one wall tile by two coordinates and the face it hangs on, unlike a fixture,
// whose coords are four numbers: x from and to, then y from and to.
Json hanging(const std::string& type, Tile w, const std::string& face) {
    return Json{{"type", type}, {"coords", Json::array({w.x, w.y})}, {"face", face}};
}

}  // namespace

// Tries the corners first, then the tiles along the walls, and stands one tree on the first that
// fits. A scale of 0 counts as none given. With no fitting tile it returns nothing and the plan
// stays as it was.
std::optional<Json> _tree(Plan& plan, bool grand, std::optional<double> scale) {
    const bool given = scale && *scale != 0;
    // A second tree beside the first is heard and seen as one tree with two names: it stands off.
    std::vector<Tile> trees;
    // Trees are read back from the plan and not kept by this call, so those of earlier calls hold
    // their distance too. Elements 0 and 2 are the first x and first y of the four coords.
    for (const Json& d : plan.fix)
        if (d.value("kind", "") == "xmas_tree" && d.contains("coords"))
            trees.push_back({d["coords"][0].get<int>(), d["coords"][2].get<int>()});
    for (Tile t : plan.corners()) {
        if (!apart(t, trees, kTreesApart) || !plan.blocks_nothing(t)) continue;
        return plan.stand("xmas_tree", t,
                          {{"solid", true},
                           {"scale", given ? *scale : (grand ? 1.3 : 1.0)},
                           {"name", grand ? "Grand Christmas tree" : "Christmas tree"}});
    }
    // Away from a corner the tree is the plain one, even when a grand one was asked for: plain
    // name and scale 1.0, unless the caller gave a scale.
    for (Tile t : plan.beside_walls()) {
        if (!apart(t, trees, kTreesApart) || !plan.blocks_nothing(t)) continue;
        return plan.stand("xmas_tree", t,
                          {{"solid", true}, {"scale", given ? *scale : 1.0}, {"name", "Christmas tree"}});
    }
    return std::nullopt;
}

// Makes one thing for each table, counter or bar and hands the list back; the plan's own lists are
// not touched here.
std::vector<Json> _tops(Plan& plan, const std::string& kind, const Json& extra) {
    std::vector<Json> out;
    for (const auto& [k, r] : plan.fix_rects) {
        if (k != "table" && k != "counter" && k != "bar") continue;
        // Middle of the x span, rounded down, on the first row: x from 4 to 7 gives 5.
        const Tile t{r[0] + (r[1] - r[0]) / 2, r[2]};
        Json d = Json::object();
        d["kind"] = kind;
        d["coords"] = Json::array({t.x, t.x, t.y, t.y});
        d["season"] = true;
        d["facing"] = plan.toward_room(t);
        d["variant"] = plan.rng.randrange(3);
        d["lift"] = k == "table" ? 0.95 : 1.1;
        // Copied last, so the caller's extra keys replace the defaults above. The variant is drawn
        // even when extra overrides it, which keeps the plan's random sequence the same either
        // way.
        for (auto it = extra.begin(); it != extra.end(); ++it) d[it.key()] = it.value();
        out.push_back(std::move(d));
    }
    return out;
}

void _wall_dress(Plan& plan, const std::string& m) {
    for (const WallFace& f : plan.wall_faces()) {
        // The position along the wall, so the pattern runs on from tile to tile: x for north and
        // south faces, y for the others.
        const std::int64_t run = f.face == "n" || f.face == "s" ? f.wall.x : f.wall.y;
        if (m == "christmas") {
            plan.hang.push_back(hanging("garland", f.wall, f.face));
            if (py::mod(run, 2) == 0) plan.hang.push_back(hanging("lights", f.wall, f.face));
            // A cycle of six: ribbons at 0 and 3, wreaths at 2 and 5, neither at 1 and 4. py::mod
            // keeps the remainder from going negative, so the pattern also holds at negative
            // coordinates.
            const std::int64_t k = py::mod(run, 6);
            if (k == 0 || k == 3) plan.hang.push_back(hanging("ribbon", f.wall, f.face));
            else if (k == 2 || k == 5) plan.hang.push_back(hanging("wreath", f.wall, f.face));
        } else {
            const Tile v = face_vec(f.face);
            // The face's direction turned a quarter, to step sideways along the wall: (0, 1)
            // becomes (-1, 0).
            const Tile along{-v.y, v.x};
            int corner = 0;
            for (int side : {1, -1}) {
                const Tile p{f.floor.x + side * along.x, f.floor.y + side * along.y};
                // A wall or the plan's edge beside the floor tile makes a corner. When both sides
                // are closed, -1 wins, being tested last.
                if (plan.wall(p) || !plan.inside(p)) corner = side;
            }
            if (corner != 0) {
                Json web = hanging("web", f.wall, f.face);
                web["side"] = corner;
                // Bats only go where no web hangs: at 3, 10, 17 along a dungeon wall, and at 3,
                // 14, 25 elsewhere.
                plan.hang.push_back(std::move(web));
            } else if (py::mod(run, plan.dungeon ? 7 : 11) == 3) {
                plan.hang.push_back(hanging("bat", f.wall, f.face));
            }
        }
        if (plan.hang.size() > kMostHangings) break;
    }
    // Marks the whole list, including hangings that were in the plan before this call.
    for (Json& h : plan.hang) h["season"] = true;
}

void _snow_people(Plan& plan) {
    static const char* const kWho[] = {"man", "woman", "kid"};
    const std::vector<Tile> spots = plan.open_ground();
    const std::int64_t area =
        std::int64_t{plan.info.x2 - plan.info.x1 + 1} * std::int64_t{plan.info.y2 - plan.info.y1 + 1};
    // One for every 140 tiles, held between 3 and 9: 20 by 20 gives 2, raised to 3, and 30 by 28
    // gives 6. Fewer stand when the suitable spots run out.
    const std::int64_t want = std::max<std::int64_t>(3, std::min<std::int64_t>(9, py::floordiv(area, 140)));
    std::vector<Tile> placed;
    for (Tile t : spots) {
        if (static_cast<std::int64_t>(placed.size()) >= want) break;
        // Snow people are made and stand out of doors, never in a house or tent of the town.
        if (plan.info.rooms.contains(t) || !apart(t, placed, 5) || !plan.blocks_nothing(t)) continue;
        placed.push_back(t);
        // The tile is already counted, so the round starts at index 1: woman, kid, man, then woman
        // again.
        const std::string who = kWho[placed.size() % 3];
        const std::string name = who == "man" ? "Snowman" : who == "woman" ? "Snow woman" : "Snow kid";
        plan.stand("snowman", t, {{"solid", true}, {"who", who}, {"name", name}});
    }
}

void _pumpkins_outside(Plan& plan) {
    int placed = 0;
    for (Tile t : plan.beside_walls()) {
        if (placed >= 5) break;
        // Being free is enough here, as the lantern is not stood as solid; the solid decorations
        // ask blocks_nothing instead.
        if (!plan.free(t)) continue;
        plan.stand("jack", t, {{"name", "Jack-o'-lantern"}});
        ++placed;
    }
}

void _ghosts(Plan& plan, int count) {
    std::vector<Tile> candidates;
    if (plan.info.indoor) {
        std::vector<Tile> corners = plan.corners();
        if (corners.size() > 12) corners.resize(12);
        candidates = plan.open_ground();
        // Corners go behind the open ground, so indoors they serve only when the open tiles have
        // not yielded enough ghosts.
        candidates.insert(candidates.end(), corners.begin(), corners.end());
    } else {
        candidates = plan.open_ground();
    }
    std::vector<Tile> placed;
    for (Tile t : candidates) {
        if (static_cast<int>(placed.size()) >= count) break;
        if (!apart(t, placed, 6) || !plan.blocks_nothing(t)) continue;
        const std::int64_t made = static_cast<std::int64_t>(placed.size());
        const std::int64_t n = static_cast<std::int64_t>(GHOST_NAMES.size());
        // The remainder keeps the index inside the list: a draw of 11 for the third ghost makes
        // 13, which wraps to 1 among twelve names. This draw comes before the one for who;
        // swapping them would change what a given seed produces.
        const std::int64_t i = py::mod(plan.rng.randrange(n) + made, n);
        const std::int64_t who = made + plan.rng.randrange(1000);
        placed.push_back(t);
        plan.stand("ghost", t,
                   {{"solid", true},
                    {"lift", 0.28},
                    {"name", GHOST_NAMES[static_cast<std::size_t>(i)] + " the friendly ghost"},
                    {"who", who}});
    }
}

}  // namespace holiday
