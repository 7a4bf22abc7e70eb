// Every demo map in each season: the decorations keep off walls, exits, people and the paths
// between them, the wall dressing hangs on walls, and a map is dressed the same in every run.

#include <fstream>
#include <map>
#include <sstream>

#include "holiday/plan.h"
#include "tests/holiday/holiday_fixture.h"

namespace holiday_test {
namespace {

using holiday::Tile;
using holiday::TileSet;

class DemoMaps : public Season {
  protected:
    void SetUp() override {
        Season::SetUp();
        load_demo_world();
        hand_over();
    }

    // Every map's decorations in each season, as text.
    static std::string dressing_of_every_map() {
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
    const render3d::MapInfo& info;
    TileSet own_solid;
    TileSet blocked;
    bool walkable(Tile t) const {
        return info.x1 <= t.x && t.x <= info.x2 && info.y1 <= t.y && t.y <= info.y2 && !info.solid.contains(t) &&
               !info.bays.contains(t) && !own_solid.contains(t) && !blocked.contains(t);
    }
    // Each walkable tile's region number.
    std::map<Tile, int> regions() const {
        std::map<Tile, int> out;
        int next = 0;
        for (int x = info.x1; x <= info.x2; ++x)
            for (int y = info.y1; y <= info.y2; ++y) {
                if (!walkable({x, y}) || out.contains({x, y})) continue;
                std::vector<Tile> stack{{x, y}};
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
    ASSERT_EQ(world_list.size(), 7u);
    for (const char* season : {"christmas", "halloween"}) {
        holiday::set_cheat(season);
        for (grid_map* m : world_list) {
            const std::string where = std::string(season) + " in " + m->name();
            const holiday::Decorations& dec = holiday::build(*m->info);
            holiday::Plan plan(*m->info, m);  // the map as analysed, and what it keeps clear
            const render3d::MapInfo& info = plan.info;
            Ground before{info, {}, {}};
            TileSet tables, things;
            if (const Json* own = m->find("fixtures"); own && own->is_array())
                for (const Json& f : *own) {
                    const auto r = fixtures::rect_of(f);
                    for (int x = r[0]; x <= r[1]; ++x)
                        for (int y = r[2]; y <= r[3]; ++y) {
                            if (fixtures::solid_of(f)) before.own_solid.insert({x, y});
                            const std::string k = fixtures::kind_of(f);
                            if (k == "table" || k == "counter" || k == "bar") tables.insert({x, y});
                        }
                }
            for (item* x : item_list)
                if (x->location == m && !x->destroyed)
                    for (const gravindor::Tile& t : x->tiles()) things.insert({t[0], t[1]});

            Ground after = before;
            TileSet used;
            for (const Json& d : dec.fixtures) {
                const Tile t{d["coords"][0].get<int>(), d["coords"][2].get<int>()};
                const std::string what = where + ": " + d.dump();
                EXPECT_TRUE(plan.inside(t)) << what;
                EXPECT_FALSE(info.solid.contains(t) || info.bays.contains(t) || info.holes.contains(t)) << what;
                EXPECT_FALSE(things.contains(t)) << what << " stands on a thing or a person";
                EXPECT_FALSE(plan.near_door.contains(t) && d.value("lift", 0.0) == 0.0) << what << " blocks a door";
                EXPECT_TRUE(used.insert(t).second) << what << " shares its tile";
                if (d.value("lift", 0.0) > 0 && d["kind"] != "ghost")
                    EXPECT_TRUE(tables.contains(t)) << what << " is lifted but not onto a table";
                else
                    EXPECT_FALSE(before.own_solid.contains(t) || plan.keep.contains(t)) << what;
                if (fixtures::solid_of(d)) after.blocked.insert(t);
            }
            // No walkable tile is cut off from another by the solid decorations.
            const auto was = before.regions(), now = after.regions();
            std::map<int, int> joined;
            for (const auto& [t, region] : now) {
                auto [it, fresh] = joined.emplace(was.at(t), region);
                EXPECT_TRUE(fresh || it->second == region)
                    << where << ": the decorations cut (" << t.x << "," << t.y << ") off";
            }
            for (const Json& h : dec.hangings) {
                const Tile w{h["coords"][0].get<int>(), h["coords"][1].get<int>()};
                const Tile v = holiday::face_vec(h["face"]);
                const std::string what = where + ": " + h.dump();
                EXPECT_TRUE(info.solid.contains(w) || (info.indoor && !plan.inside(w) && !info.gates.contains(w)))
                    << what << " hangs on no wall";
                EXPECT_FALSE(info.holes.contains(w) || info.barrier.contains(w) || plan.hung.contains(w)) << what;
                EXPECT_TRUE(plan.passable({w.x + v.x, w.y + v.y}))
                    << what << " faces no floor";
            }
        }
    }
}

TEST_F(DemoMaps, a_map_is_dressed_the_same_in_another_run_of_the_game) {
    const std::string mine = dressing_of_every_map();
    EXPECT_NE(mine.find("xmas_tree"), std::string::npos);
    EXPECT_NE(mine.find("\"ghost\""), std::string::npos);
    if (auto out = from_parent("HOLIDAY_DRESSING_OUT")) {
        std::ofstream(*out) << mine;
        return;
    }
    const std::string path = (fs::temp_directory_path() / ("holiday-dressing-" + std::to_string(getpid()))).string();
    ASSERT_EQ(run_self("DemoMaps.a_map_is_dressed_the_same_in_another_run_of_the_game",
                       {"HOLIDAY_DRESSING_OUT=" + path}),
              0);
    std::ifstream in(path);
    std::stringstream theirs;
    theirs << in.rdbuf();
    fs::remove(path);
    EXPECT_EQ(theirs.str(), mine);
}

}  // namespace
}  // namespace holiday_test
