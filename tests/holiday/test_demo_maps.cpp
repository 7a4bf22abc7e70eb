// Every demo map in each season: the decorations keep off walls, exits, people and the paths
// between them and the straight ways from arrivals to exits, the wall dressing hangs on walls, and
// a map is dressed the same in every run, wherever its people have stepped to and at any hour.

#include <fstream>
#include <map>
#include <sstream>

#include "holiday/plan.h"
#include "npcs/npc.h"
#include "sensing/sensing.h"
#include "sensing/sensing_detail.h"
#include "tests/holiday/holiday_fixture.h"

namespace holiday_test {
namespace {

using holiday::Tile;
using holiday::TileSet;

// Loads the demo world for each test and compares what holiday::build plans with the maps' own
// walls, exits, fixtures and people. The season is chosen by cheat before each build, and the
// tests measure reachability with Ground, once without and once with the things under test.
class DemoMaps : public Season {
  protected:
    void SetUp() override {
        Season::SetUp();
        load_demo_world();
        hand_over();
    }

    // Every map's decorations in each season, as text.
    static std::string dressing_of_every_map() {
        // The text carries season and map names, so a difference shows where it arose. The
        // halloween cheat is still set when this returns, so a caller that needs another season
        // must set it again.
        std::string out;
        for (const char* season : {"christmas", "halloween"}) {
            holiday::set_cheat(season);
            for (grid_map* m : world_list) {
                const holiday::Decorations& d = holiday::build(*m->info);
                out += std::string(season) + " " + m->name() + "\n" + Json(d.fixtures).dump() + "\n" +
                       Json(d.hangings).dump() + "\n";
            }
        }
        return out;
    }
};

// The walkable tiles of a map as the hero finds them: inside the bounds, no wall, no water and no
// solid fixture of the map's own, less `blocked`.
struct Ground {
    // Only a reference: the MapInfo, here that of a local Plan, must outlive the Ground and its
    // copies.
    const view3d::MapInfo& info;
    TileSet own_solid;
    TileSet blocked;
    bool walkable(Tile t) const {
        return info.x1 <= t.x && t.x <= info.x2 && info.y1 <= t.y && t.y <= info.y2 &&
               !info.solid.contains(t) && !info.bays.contains(t) && !own_solid.contains(t) &&
               !blocked.contains(t);
    }
    // Each walkable tile's region number.
    std::map<Tile, int> regions() const {
        // A flood fill in four directions, so tiles that touch only at a corner are not joined.
        // Regions are numbered from 0 in scan order, which means that blocking one tile can
        // renumber the rest; numbers from two Grounds can be matched but not compared directly.
        std::map<Tile, int> out;
        int next = 0;
        for (int x = info.x1; x <= info.x2; ++x)
            for (int y = info.y1; y <= info.y2; ++y) {
                if (!walkable({x, y}) || out.contains({x, y})) continue;
                std::vector<Tile> stack{{x, y}};
                // A tile gets its number when it is pushed, not when it is popped, so it enters
                // the stack only once.
                out[{x, y}] = next;
                while (!stack.empty()) {
                    Tile c = stack.back();
                    stack.pop_back();
                    for (Tile d : {Tile{1, 0}, Tile{-1, 0}, Tile{0, 1}, Tile{0, -1}}) {
                        Tile n{c.x + d.x, c.y + d.y};
                        if (walkable(n) && !out.contains(n)) {
                            out[n] = next;
                            stack.push_back(n);
                        }
                    }
                }
                ++next;
            }
        return out;
    }
};

TEST_F(DemoMaps, decorations_keep_off_walls_exits_people_and_the_paths_between_them) {
    // The checks below sit in loops over the maps and would pass on an empty world, so the number
    // of maps is pinned first.
    ASSERT_EQ(world_list.size(), 7u);
    for (const char* season : {"christmas", "halloween"}) {
        holiday::set_cheat(season);
        for (grid_map* m : world_list) {
            const std::string where = std::string(season) + " in " + m->name();
            const holiday::Decorations& dec = holiday::build(*m->info);
            holiday::Plan plan(*m->info, m);  // the map as analysed, and what it keeps clear
            const view3d::MapInfo& info = plan.info;
            Ground before{info, {}, {}};
            TileSet tables, things;
            if (const Json* own = m->find("fixtures"); own && own->is_array())
                for (const Json& f : *own) {
                    const auto r = fixtures::rect_of(f);
                    for (int x = r[0]; x <= r[1]; ++x)
                        for (int y = r[2]; y <= r[3]; ++y) {
                            // Solid tiles close the way on foot; table tiles are noted whether
                            // solid or not, because lifted decorations may stand there.
                            if (fixtures::solid_of(f)) before.own_solid.insert({x, y});
                            const std::string k = fixtures::kind_of(f);
                            if (k == "table" || k == "counter" || k == "bar") tables.insert({x, y});
                        }
                }
            // Passable things count here too: a decoration may share a tile with no item that
            // still exists.
            for (item* x : item_list)
                if (x->location == m && !x->destroyed)
                    for (const gravindor::Tile& t : x->tiles()) things.insert({t[0], t[1]});

            // Both grounds start equal and only `after` gains blocked tiles, so whatever is
            // walkable in `after` is walkable in `before` too. The lookup was.at(t) below relies
            // on that.
            Ground after = before;
            TileSet used;
            for (const Json& d : dec.fixtures) {
                // Fixture coordinates are a rectangle, so the y of the first corner is at index 2;
                // hangings below hold a plain x, y pair.
                const Tile t{d["coords"][0].get<int>(), d["coords"][2].get<int>()};
                const std::string what = where + ": " + d.dump();
                EXPECT_TRUE(plan.inside(t)) << what;
                EXPECT_FALSE(info.solid.contains(t) || info.bays.contains(t) || info.holes.contains(t))
                    << what;
                EXPECT_FALSE(things.contains(t)) << what << " stands on a thing or a person";
                // Only what stands on the floor can block a door; a decoration with a lift is let
                // through.
                EXPECT_FALSE(plan.near_door.contains(t) && d.value("lift", 0.0) == 0.0)
                    << what << " blocks a door";
                EXPECT_TRUE(used.insert(t).second) << what << " shares its tile";
                // A lifted decoration needs a table, counter or bar beneath it. Ghosts are exempt
                // whatever their lift and are held to the floor rule in the other branch: off
                // solid fixtures and off the tiles the plan keeps clear.
                if (d.value("lift", 0.0) > 0 && d["kind"] != "ghost")
                    EXPECT_TRUE(tables.contains(t)) << what << " is lifted but not onto a table";
                else
                    EXPECT_FALSE(before.own_solid.contains(t) || plan.keep.contains(t)) << what;
                if (fixtures::solid_of(d)) after.blocked.insert(t);
            }
            // No walkable tile is cut off from another by the solid decorations.
            const auto was = before.regions(), now = after.regions();
            // Maps each old region to the first new region met inside it. If old region 0 falls
            // apart into new regions 0 and 1, its first tile records 0 and a later tile with 1
            // fails. Old regions that vanish altogether are not reported.
            std::map<int, int> joined;
            for (const auto& [t, region] : now) {
                auto [it, fresh] = joined.emplace(was.at(t), region);
                EXPECT_TRUE(fresh || it->second == region)
                    << where << ": the decorations cut (" << t.x << "," << t.y << ") off";
            }
            for (const Json& h : dec.hangings) {
                const Tile w{h["coords"][0].get<int>(), h["coords"][1].get<int>()};
                // The face points from the wall tile to the tile in front of it, which must be
                // passable for the hanging to be seen from the floor.
                const Tile v = holiday::face_vec(h["face"]);
                const std::string what = where + ": " + h.dump();
                // Indoors, the tiles beyond the inside of the plan also serve as walls, except
                // where a gate opens.
                EXPECT_TRUE(info.solid.contains(w) ||
                            (info.indoor && !plan.inside(w) && !info.gates.contains(w)))
                    << what << " hangs on no wall";
                EXPECT_FALSE(info.holes.contains(w) || info.barrier.contains(w) || plan.hung.contains(w))
                    << what;
                EXPECT_TRUE(plan.passable({w.x + v.x, w.y + v.y})) << what << " faces no floor";
            }
        }
    }
}

TileSet straight_ways_of(const grid_map* m);

// Whoever never leaves their tile (a person without a wander, a sleeper on the ground) stands where
// a way round them is left: no walkable tile of any demo map is cut off from another by them.
TEST_F(DemoMaps, nobody_who_never_moves_closes_the_only_way_along_a_street) {
    for (grid_map* m : world_list) {
        holiday::Plan plan(*m->info, m);
        Ground before{plan.info, {}, {}};
        if (const Json* own = m->find("fixtures"); own && own->is_array())
            for (const Json& f : *own) {
                if (!fixtures::solid_of(f)) continue;
                const auto r = fixtures::rect_of(f);
                for (int x = r[0]; x <= r[1]; ++x)
                    for (int y = r[2]; y <= r[3]; ++y) before.own_solid.insert({x, y});
            }
        std::vector<std::pair<std::string, Tile>> standing;
        for (item* x : item_list) {
            // Things that can be walked through close no way and are left out.
            if (x->location != m || x->destroyed || x->passable != 0) continue;
            auto* person = dynamic_cast<npc*>(x);
            auto* ob = dynamic_cast<obstacle*>(x);
            // Two kinds stand still: a person with no wander, and an obstacle whose type is "npc".
            const bool still = (person && person->wander.is_null()) || (ob && ob->type == "npc");
            for (const gravindor::Tile& t : x->tiles()) {
                // Other solid things go into `before`, so they block both grounds and are not
                // blamed on the people. Persons who wander are in neither ground, since they do
                // not stay on their tile.
                if (still)
                    standing.push_back({x->name, {t[0], t[1]}});
                else if (!person)
                    before.blocked.insert({t[0], t[1]});
            }
        }
        Ground after = before;
        for (const auto& [name, t] : standing) after.blocked.insert(t);
        const auto was = before.regions(), now = after.regions();
        std::map<int, int> joined;
        for (const auto& [t, region] : now) {
            auto [it, fresh] = joined.emplace(was.at(t), region);
            if (fresh || it->second == region) continue;
            std::string who;
            // Names those within two steps of the cut tile, counted along the axes, as the likely
            // cause; the list can be empty if the tile lies deep in the closed part.
            for (const auto& [name, at] : standing)
                if (std::abs(at.x - t.x) + std::abs(at.y - t.y) <= 2) who += (who.empty() ? "" : ", ") + name;
            ADD_FAILURE() << m->name() << ": (" << t.x << "," << t.y << ") is cut off, by " << who;
        }
        // Nor do they close a lane a player walks along: from any open side of them to any other
        // the way round is the step round them, four steps at most, not a walk round the block.
        // Inside a house the furniture makes nooks of its own; the streets are what is walked along.
        std::vector<gravindor::Rect> houses;
        // Houses are the wall entries marked as an outline. An outline equal to the map's own
        // bounds is dropped, since it would make every tile count as indoors and skip the checks
        // below.
        for (const Json& wall : sensing_detail::list_field(*m, "walls"))
            if (wall.size() > 2 && wall[2].is_object() && wall[2].value("outline", false))
                if (const auto r = sensing_detail::try_rect(wall[1]);
                    r && *r != sensing_detail::map_bounds(*m))
                    houses.push_back(*r);
        const auto indoors = [&](Tile t) {
            return plan.info.indoor ||
                   std::any_of(houses.begin(), houses.end(), [&](const gravindor::Rect& r) {
                       return gravindor::in_rect({t.x, t.y}, r);
                   });
        };
        const TileSet ways = straight_ways_of(m);
        const Tile sides[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        for (const auto& [name, p] : standing) {
            if (indoors(p)) continue;
            EXPECT_FALSE(ways.contains(p)) << m->name() << ": " << name << " at (" << p.x << "," << p.y
                                           << ") stands on the straight way from an arrival to an exit";
            for (const Tile& da : sides)
                for (const Tile& db : sides) {
                    const Tile a{p.x + da.x, p.y + da.y}, b{p.x + db.x, p.y + db.y};
                    // The order a < b takes each pair of sides once and drops a tile paired with
                    // itself. Sides that are not walkable have no way to close.
                    if (!(a < b) || !after.walkable(a) || !after.walkable(b)) continue;
                    // A breadth-first search: `ring` is the queue, read by index while it grows,
                    // and `steps` holds the shortest distance from a.
                    std::map<Tile, int> steps{{a, 0}};
                    std::vector<Tile> ring{a};
                    for (std::size_t i = 0; i < ring.size() && !steps.contains(b); ++i) {
                        // Taken by value, because push_back below may move the vector's storage
                        // and leave a reference dangling.
                        const Tile c = ring[i];
                        // Tiles come out in order of distance, so at 8 the rest are no nearer.
                        // That is already past the limit of 4, and it keeps a blocked lane from
                        // searching the whole map.
                        if (steps[c] >= 8) break;
                        for (const Tile& d : sides) {
                            const Tile n{c.x + d.x, c.y + d.y};
                            if (after.walkable(n) && !steps.contains(n)) {
                                steps[n] = steps[c] + 1;
                                ring.push_back(n);
                            }
                        }
                    }
                    // Around a person at (5,5), going from (4,5) to (6,5) by (4,6), (5,6) and
                    // (6,6) takes 4 steps and passes. From (4,5) to (5,6) takes 2, but if (4,6) is
                    // blocked the way round the other side takes 6 and fails.
                    EXPECT_TRUE(steps.contains(b) && steps[b] <= 4)
                        << m->name() << ": " << name << " at (" << p.x << "," << p.y
                        << ") closes the way from (" << a.x << "," << a.y << ") to (" << b.x << "," << b.y
                        << ")";
                }
        }
    }
}

// The tiles on the straight line from each tile the hero arrives on, by any exit of the game, to
// each exit of the map, and the tiles beside them.
TileSet straight_ways_of(const grid_map* m) {
    std::vector<Tile> arrivals, leavings;
    for (item* x : item_list) {
        auto* e = dynamic_cast<gravindor::exit*>(x);
        if (!e) continue;
        // Arrivals come from exits on any map whose destination has this map's name; an exit that
        // leads back to its own map is counted both here and as a leaving.
        if (e->dest == m->name()) arrivals.push_back({e->dx, e->dy});
        if (e->location == m) leavings.push_back({e->coords()[0], e->coords()[1]});
    }
    TileSet out;
    for (Tile a : arrivals)
        for (Tile b : leavings) {
            // The longer axis sets the number of steps, so neither coordinate moves more than one
            // tile at a time and the line has no gaps. From (2,3) to (6,5) n is 4 and the line
            // runs (3,4), (4,4), (5,5), (6,5), halves rounding away from zero. When arrival and
            // exit share a tile n is 0, and the conditionals below avoid dividing by it.
            const int n = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
            for (int i = 0; i <= n; ++i) {
                const Tile on{a.x + (n ? static_cast<int>(std::lround((b.x - a.x) * double(i) / n)) : 0),
                              a.y + (n ? static_cast<int>(std::lround((b.y - a.y) * double(i) / n)) : 0)};
                // Adds the 3 by 3 block around each tile, which widens the line to a band.
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy) out.insert({on.x + dx, on.y + dy});
            }
        }
    return out;
}

TEST_F(DemoMaps, nothing_solid_stands_on_or_beside_the_straight_way_from_an_arrival_to_an_exit) {
    for (const char* season : {"christmas", "halloween"}) {
        holiday::set_cheat(season);
        for (grid_map* m : world_list) {
            const TileSet ways = straight_ways_of(m);
            for (const Json& d : holiday::build(*m->info).fixtures) {
                // Decorations that can be walked through may lie on the way.
                if (!fixtures::solid_of(d)) continue;
                const Tile t{d["coords"][0].get<int>(), d["coords"][2].get<int>()};
                EXPECT_FALSE(ways.contains(t)) << season << " in " << m->name() << ": " << d.dump();
            }
        }
    }
}

TEST_F(DemoMaps, a_map_is_dressed_the_same_wherever_its_people_have_stepped_and_at_any_hour) {
    const std::string before = dressing_of_every_map();
    struct Case {
        const char* what;
        Tile step;
        int hour;
        bool gone;
    };
    const std::vector<Case> cases = {
        {"three tiles east at dawn", {3, 0}, 6, false},
        {"three tiles south at noon", {0, -3}, 12, false},
        {"two tiles north-west at night", {-2, 2}, 23, false},
        {"one tile west, with the obstacles cleared", {-1, 0}, 15, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player.time = {c.hour, 0};
        for (npc* n : npc_list) {
            // The step is counted from home, not from where the last case left the person, so the
            // cases do not add up. A home at (4,7) with step (-2,2) gives (2,9); if that is a
            // wall, the person stays at home.
            const Tile to{n->home[0] + c.step.x, n->home[1] + c.step.y};
            n->set_coords(n->home);
            if (n->location && !tile_is_wall(*n->location, {to.x, to.y})) n->set_coords({to.x, to.y});
        }
        // Set in both directions, so each case decides afresh whether the obstacles exist.
        for (item* x : item_list)
            if (dynamic_cast<obstacle*>(x)) x->destroyed = c.gone;
        holiday::refresh();
        EXPECT_EQ(dressing_of_every_map(), before);
    }
}

TEST_F(DemoMaps, a_map_is_dressed_the_same_in_another_run_of_the_game) {
    const std::string mine = dressing_of_every_map();
    // Two runs that planned nothing would also agree, so a tree and a ghost must be in the text
    // first.
    EXPECT_NE(mine.find("xmas_tree"), std::string::npos);
    EXPECT_NE(mine.find("\"ghost\""), std::string::npos);
    // True only in the child process, which writes its text and stops here. This must come before
    // run_self, or each child would start another.
    if (auto out = from_parent("HOLIDAY_DRESSING_OUT")) {
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before the child returns.
        std::ofstream(*out) << mine;
        return;
    }
    // The process id keeps test programs that run at the same time from sharing a file.
    const std::string path =
        (fs::temp_directory_path() / ("holiday-dressing-" + std::to_string(getpid()))).string();
    // Runs this same test in a new process and needs it to succeed before the file is read.
    ASSERT_EQ(run_self("DemoMaps.a_map_is_dressed_the_same_in_another_run_of_the_game",
                       {"HOLIDAY_DRESSING_OUT=" + path}),
              0);
    std::ifstream in(path);
    std::stringstream theirs;
    theirs << in.rdbuf();
    fs::remove(path);
    EXPECT_EQ(theirs.str(), mine);
}

TEST_F(DemoMaps, christmas_hangs_no_garlands_in_a_cave_and_stands_no_snow_people_under_a_roof) {
    struct Case {
        const char* map;
        const char* season;
        bool dressed_walls;  // garlands and lights, or webs and bats
        bool snow_people;
    };
    const Case cases[] = {
        {"Glimmerdeep Cave", "christmas", false, false},
        {"Hollowmere Crypt", "christmas", false, false},
        {"Vault of the Emerald", "christmas", false, false},
        {"Brandkeep Castle", "christmas", true, false},
        {"Emberwick", "christmas", false, true},
        {"Glimmerdeep Cave", "halloween", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.season) + " in " + c.map);
        holiday::set_cheat(c.season);
        grid_map* m = nullptr;
        for (grid_map* g : world_list)
            if (g->name() == c.map) m = g;
        ASSERT_NE(m, nullptr);
        const holiday::Decorations& dec = holiday::build(*m->info);
        // Compared as equal truth values, so a map that should have bare walls fails when
        // something hangs there, just as a dressed one fails when nothing does.
        EXPECT_EQ(!dec.hangings.empty(), c.dressed_walls);
        const view3d::MapInfo info(*m->info);
        int snow_people = 0;
        for (const Json& d : dec.fixtures) {
            if (d.value("kind", "") != "snowman") continue;
            ++snow_people;
            const Tile t{d["coords"][0].get<int>(), d["coords"][2].get<int>()};
            EXPECT_FALSE(info.rooms.contains(t)) << "indoors: " << d.dump();
        }
        // Checks absence as well as presence: the village must have at least one, the other cases
        // none.
        EXPECT_EQ(snow_people > 0, c.snow_people);
    }
}

}  // namespace
}  // namespace holiday_test
