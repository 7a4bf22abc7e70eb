// The static geometry of a map: the quad collector's corners and texture coordinates, the terrain of
// footstep lists, the floors and inside walls by map kind, a small hand-worked map counted piece by
// piece (ground runs, water banks, wall faces, barrier directions, ring, gates and lintels, apron,
// open edge, sea), batching by texture, and every map of the demo world built.
#include <gtest/gtest.h>

#include <osg/Geometry>

#include <cmath>
#include <map>
#include <set>

#include "props/art.h"
#include "tests/support/data_footsteps.h"
#include "tests/support/demo_world.h"
#include "view3d/map_build.h"
#include "view3d/map_node.h"
#include "view3d/wall_styles.h"

using namespace view3d;

namespace {

// Four vertices make one quad, so the vertex count over four is the number of quads. A mesh that
// was not built counts as 0, which lets callers expect 0 for an absent piece.
int quads(const MapGeometry& g, std::string_view mesh_name) {
    const MapPiece* p = g.piece(mesh_name);
    return p ? p->mesh.count / 4 : 0;
}

// Whether ground at or under the floor's height, facing up, lies under the middle of tile (x, y).
bool ground_under(const MapGeometry& g, int x, int y) {
    // Reads each piece four vertices at a time and takes the first corner's normal and height for
    // the whole quad. Water at -0.18 passes the height limit; the top of a wall lies too high and
    // is skipped.
    for (const MapPiece& p : g.pieces)
        for (std::size_t q = 0; q + 3 < p.mesh.v.size(); q += 4) {
            if (p.mesh.n[q][2] < 0.99f || p.mesh.v[q][2] > 0.01f) continue;
            // The box starts inside out, so the first corner sets all four limits. The order of
            // the corners then does not matter, and a run of many tiles is tested like a single
            // one.
            float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
            for (std::size_t i = q; i < q + 4; ++i) {
                x0 = std::min(x0, p.mesh.v[i][0]), x1 = std::max(x1, p.mesh.v[i][0]);
                y0 = std::min(y0, p.mesh.v[i][1]), y1 = std::max(y1, p.mesh.v[i][1]);
            }
            // The middles of tiles lie at whole coordinates and their edges at halves: a run over
            // tiles 0 to 2 spans -0.5 to 2.5, so it holds x = 2 but not x = 3.
            if (x0 <= x && x <= x1 && y0 <= y && y <= y1) return true;
        }
    return false;
}

// Grass west of x = 3, stone from there east.
MapGame grass_and_stone() {
    // The footstep hook looks at x alone and ignores the map and the row. On the yard below that
    // gives nine grass tiles in columns 0 to 2 and six stone tiles in columns 3 and 4, one of
    // which the pond takes.
    MapGame game;
    game.foot_list_at = [](const Json&, Tile c) -> std::optional<FootSteps> {
        if (c.x < 3) return FootSteps{true, {"sfx/footsteps/grass 1.ogg"}};
        return FootSteps{true, {"sfx/footsteps/stone 1.ogg"}};
    };
    return game;
}

// Five tiles by three: a castle wall at (1, 1), a counter north of it at (1, 2), a pond at (3, 1).
Json yard(Json border, const char* name = "Yard") {
    // The JSON library reads a braced list as an object when every item is a pair that starts with
    // a string, and as an array otherwise. The counter's entry has three items, which keeps the
    // walls an array; its last item, a list of one such pair, becomes an object.
    return Json{{"name", name},
                {"coords", {0, 4, 0, 2}},
                {"border", std::move(border)},
                {"walls",
                 {{"castle wall", {1, 1, 1, 1}},
                  {"counter", {1, 1, 2, 2}, {{"barrier", "counter"}}},
                  {"water", {3, 3, 1, 1}}}}};
}

}  // namespace

TEST(MapMesh, flat_rects_and_wall_faces_by_their_worked_corners) {
    Mesh m("m");
    // Bounds are whole tiles with both ends included, and each tile reaches half a unit past its
    // middle, so 0 to 1 becomes -0.5 to 1.5. Texture places are world coordinates times 0.5: x =
    // 1.5 gives 0.75.
    flat_rect(m, 0, 1, 0, 1, 0.0);
    EXPECT_EQ(m.count, 4);
    EXPECT_EQ(m.v[0], (std::array<float, 3>{-0.5f, -0.5f, 0}));
    EXPECT_EQ(m.v[2], (std::array<float, 3>{1.5f, 1.5f, 0}));
    EXPECT_EQ(m.n[0], (std::array<float, 3>{0, 0, 1}));
    EXPECT_EQ(m.t[0], (std::array<float, 2>{-0.25f, -0.25f}));
    EXPECT_EQ(m.t[1], (std::array<float, 2>{0.75f, -0.25f}));
    // The last argument turns the rect face down. The winding has to turn with the normal, so the
    // corners now start at the far y edge, (-0.5, 1.5), with texture place (-0.25, 0.75). As the
    // second quad of the mesh, its triangles index from 4 instead of 0.
    flat_rect(m, 0, 1, 0, 1, 0.0, false);
    EXPECT_EQ(m.v[4], (std::array<float, 3>{-0.5f, 1.5f, 0}));
    EXPECT_EQ(m.n[4], (std::array<float, 3>{0, 0, -1}));
    EXPECT_EQ(m.t[4], (std::array<float, 2>{-0.25f, 0.75f}));
    EXPECT_EQ(m.tris[2], (std::array<uint32_t, 3>{4, 5, 6}));
    EXPECT_EQ(m.tris[3], (std::array<uint32_t, 3>{4, 6, 7}));

    Mesh w("w");
    // The south face of tile (3, 5) stands on the edge y = 5 - 0.5 = 4.5. Across, the texture
    // follows world x: 2.5 * 0.5 = 1.25 to 3.5 * 0.5 = 1.75. Upwards it is the height times the
    // last argument: 3.4 * 0.44 = 1.496.
    wall_face(w, "s", 3, 5, 0.0, 3.4, 0.5, 0.44);
    EXPECT_EQ(w.v[0], (std::array<float, 3>{2.5f, 4.5f, 0}));
    EXPECT_EQ(w.v[2], (std::array<float, 3>{3.5f, 4.5f, 3.4f}));
    EXPECT_EQ(w.n[0], (std::array<float, 3>{0, -1, 0}));
    EXPECT_FLOAT_EQ(w.t[0][0], 1.25f);
    EXPECT_FLOAT_EQ(w.t[2][0], 1.75f);
    EXPECT_FLOAT_EQ(w.t[2][1], 1.496f);
    // Tile 4 begins at x = 3.5, where the face of tile 3 ended. The default repeat across is also
    // 0.5, so this face starts at the 1.75 where the other stopped.
    wall_face(w, "s", 4, 5, 0.0, 3.4);
    EXPECT_FLOAT_EQ(w.t[4][0], 1.75f) << "neighbouring faces continue the texture";
    wall_face(w, "up", 0, 0, 0.0, 1.0);
    EXPECT_EQ(w.n[8], (std::array<float, 3>{-1, 0, 0})) << "an unknown side is the west face";
    // Every face looks where its normal says: the corners turn counter-clockwise about it.
    for (const Mesh* mesh : {&m, &w})
        for (const auto& t : mesh->tris) {
            auto a = mesh->v[t[0]], b = mesh->v[t[1]], c = mesh->v[t[2]];
            std::array<float, 3> u{b[0] - a[0], b[1] - a[1], b[2] - a[2]},
                v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            // The cross product of two edges points to the side about which the corners turn
            // counter-clockwise, and a positive dot product means the stored normal points there
            // too. A triangle without area gives 0 and fails as well.
            std::array<float, 3> x{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                   u[0] * v[1] - u[1] * v[0]};
            const auto& n = mesh->n[t[0]];
            EXPECT_GT(x[0] * n[0] + x[1] * n[1] + x[2] * n[2], 0.0f);
        }
}

TEST(MapTerrain, footstep_lists_give_terrains_and_are_remembered) {
    MapBuild b;
    const Json loc = yard(nullptr);
    // With no footstep hook set, the answer is the default terrain, and nothing is remembered
    // because there is no list to key it by.
    EXPECT_EQ(b.terrain_key(loc, 0, 0), "floor") << "before the game hands over";
    EXPECT_TRUE(b.terrain_by_list.empty());

    struct Case {
        FootSteps steps;
        const char* want;
    };
    // The flag decides how a list is read. When true, the first entry's file name is searched for
    // a terrain word in any letter case, so a grass sound in second place still gives "floor".
    // When false, the sounds are looked up among the game's footstep dicts, and an unknown list
    // gives "floor".
    const Case cases[] = {
        {{true, {"sfx/SWAMP squelch.ogg"}}, "water"},   {{true, {"sfx/footsteps/grass 1.ogg"}}, "grasslands"},
        {{true, {"snow on wood.ogg"}}, "snow"},         {{true, {"sandstone.ogg"}}, "stone"},
        {{true, {"plain.ogg", "grass.ogg"}}, "floor"},  {{false, tables::footstep_dicts[5].sounds}, "wood"},
        {{false, {"not a list of the game"}}, "floor"},
    };
    // One build serves all cases and its remembered answers pile up, so each case needs a list of
    // its own; a repeated list would get the earlier answer.
    for (const Case& c : cases) {
        // The hook holds the case by reference, so it is good for this round only. It is replaced
        // in the next round, and once more after the loop before terrain_key is called again.
        b.game.foot_list_at = [&](const Json&, Tile) { return std::optional<FootSteps>(c.steps); };
        b.game.footstep_dicts = tables::footstep_dicts;
        EXPECT_EQ(b.terrain_key(loc, 0, 0), c.want) << c.steps.entries.front();
        EXPECT_EQ(b.terrain_by_list.at(c.steps.entries), c.want);
    }
    // With the dicts gone, this list can no longer be looked up, so "wood" can come only from the
    // answer stored in the loop.
    b.game.footstep_dicts.clear();
    b.game.foot_list_at = [](const Json&, Tile) {
        return std::optional<FootSteps>(FootSteps{false, tables::footstep_dicts[5].sounds});
    };
    EXPECT_EQ(b.terrain_key(loc, 0, 0), "wood") << "the remembered answer";
}

TEST(MapTerrain, floors_and_inside_walls_follow_the_kind_of_place) {
    struct Case {
        Json map;
        const char* terrain;
        const char* floor;
        const char* walls;
        double repeat;
    };
    // The wall border makes these maps indoor without help from their names, so a case can vary
    // the name alone. Extra keys are written last and replace a default of the same name.
    auto room = [](const char* name, Json extra = Json::object()) {
        Json m{{"name", name}, {"coords", {0, 3, 0, 3}}, {"border", "wall"}, {"walls", Json::array()}};
        for (auto& [k, v] : extra.items()) m[k] = v;
        return m;
    };
    // Among these rooms the name picks the floor only where the terrain is plain floor or stone;
    // water and snow keep their own ground, and lava shows "floor". Where two words match, one
    // wins: the mine's dungeon flag beats "castle", and so does "temple". The open yard keeps its
    // stone. A repeat of 1 / 4.2 shows the texture once over 4.2 units.
    const Case cases[] = {
        {room("Castle Mine", {{"dungeon", 1}}), "floor", "earth", "cave rock", 0.5},
        {room("Throne Room"), "floor", "flagstones", "castle wall", 0.5},
        {room("Wine Cellar"), "floor", "flagstones", "stone wall", 0.5},
        {room("Tavern"), "floor", "floor", "interior", 1.0 / 4.2},
        {room("Merchant Tent"), "stone", "flagstones", "canvas", 0.7},
        {room("Palace Tower"), "water", "water", "marble", 0.5},
        {room("Castle Temple"), "lava", "floor", "temple wall", 0.5},
        {room("Wizard Tower"), "snow", "snow", "castle wall", 0.5},
        {yard(nullptr), "stone", "stone", "interior", 1.0 / 4.2},
    };
    for (const Case& c : cases) {
        MapInfo info(c.map);
        EXPECT_EQ(ground_texture_name(info, c.terrain), c.floor) << c.map["name"];
        auto [tex, repeat] = interior_style(info);
        EXPECT_EQ(tex, c.walls) << c.map["name"];
        EXPECT_DOUBLE_EQ(repeat, c.repeat) << c.map["name"];
    }
}

// The nine grass tiles merge into three runs of three, unbroken by the castle wall, so ground lies
// under it. The five stone tiles need three runs because the pond cuts into their block, and the
// pond adds one quad and four banks. The castle wall keeps all four side faces: the counter
// against its north side is a barrier and hides nothing.
TEST(MapBuildCounts, a_small_yard_counted_piece_by_piece) {
    struct Case {
        const char* what;
        const Json* map;  // the exits know their map by its address
        std::vector<PlacedExit> exits;
        std::map<std::string, int> quads;  // mesh name to quads; absent meshes must not exist
        size_t barriers;
    };
    // An exit placed here stores the address of town, so that very object has to reach build_map.
    // The maps are named locals, declared before the cases that point at them.
    Json town = yard("town wall"), sea = yard("lake"), open = yard(nullptr), room = yard("wall", "Yard Shop");
    // The ring round 5 by 3 tiles has 7 * 5 - 15 = 20 tiles and 2 * (5 + 3) = 16 inward faces, as
    // the room shows. The gate at (2, 3) takes one tile, leaving 19 tops; one inward face goes and
    // the sides of its two neighbours are bared: 16 - 1 + 2 = 17.
    const Case cases[] = {
        {"town wall with a gate north",
         &town,
         {PlacedExit{&town, Json{2, 3}}},
         {{"floor grasslands", 3},
          {"floor stone", 3},
          {"floor water", 1},
          {"banks", 4},
          {"wall castle wall", 4},
          {"top castle wall", 1},
          {"gate lintels", 6},
          {"border", 17},
          {"border top", 19},
          {"apron", 4}},
         1},
        {"sea round it",
         &sea,
         {},
         {{"floor grasslands", 3},
          {"floor stone", 3},
          {"floor water", 1},
          {"banks", 4},
          {"wall castle wall", 4},
          {"top castle wall", 1},
          {"shore", 16},
          {"sea", 1}},
         1},
        {"open land round it",
         &open,
         {},
         {{"floor grasslands", 3},
          {"floor stone", 3},
          {"floor water", 1},
          {"banks", 4},
          {"wall castle wall", 4},
          {"top castle wall", 1},
          {"open grasslands", 3},
          {"open stone", 1}},
         1},
        {"a room",
         &room,
         {},
         {{"floor grasslands", 3},
          {"floor flagstones", 3},
          {"floor water", 1},
          {"banks", 4},
          {"wall castle wall", 4},
          {"top castle wall", 1},
          {"border", 16},
          {"border top", 20},
          {"apron", 4},
          {"ceiling", 3}},
         1},
    };
    for (const Case& c : cases) {
        MapBuild b;
        b.game = grass_and_stone();
        MapGeometry g = b.build_map(*c.map, c.exits);
        std::map<std::string, int> got;
        // Quads are summed by mesh name, and comparing the whole map also catches a mesh that no
        // case expects.
        for (const MapPiece& p : g.pieces) got[p.mesh.name] += p.mesh.count / 4;
        EXPECT_EQ(got, c.quads) << c.what;
        EXPECT_EQ(g.ring.size(), size_t(quads(g, "border top"))) << "every capped ring tile is dressed";
        // These have to stop the test on failure, since the checks after them index the barrier
        // list at 0 and the pieces at g.water, and neither may be read when missing.
        ASSERT_EQ(g.barriers.size(), c.barriers) << c.what;
        EXPECT_EQ(g.barriers[0].style, "counter");
        EXPECT_FALSE(g.barriers[0].along_x) << "the wall south of it turns the counter along y";
        ASSERT_GE(g.water, 0);
        EXPECT_EQ(g.pieces[g.water].texture, "water");
        EXPECT_EQ(g.pieces[g.water].mesh.v[0][2], -0.18f) << "water lies below the ground";
    }
}

TEST(MapBuildCounts, ring_heights_decide_the_lintels) {
    struct Case {
        const char* border;
        double h;
        bool lintels;
        const char* ring_texture;
    };
    // The highest ring without lintels stands at 3.0 and the lowest with them at 3.2. The long
    // border text becomes the "trees" texture, so a border need not be a texture name itself.
    const Case cases[] = {
        {"town wall", 4.2, true, "town wall"},     {"palisade", 3.2, true, "palisade"},
        {"mountains", 3.0, false, "mountains"},    {"the trees move to block your path", 1.5, false, "trees"},
        {"castle wall", 6.5, true, "castle wall"},
    };
    for (const Case& c : cases) {
        Json m = yard(c.border);
        // Both gates lie at y = 3, one past the top row, side by side. One lintel alone has six
        // faces, as in the yard test; here each loses the face at the joint, which leaves 2 * 5 =
        // 10.
        std::vector<PlacedExit> exits{{&m, Json{2, 3}}, {&m, Json{3, 3}}};
        MapBuild b;
        MapGeometry g = b.build_map(m, exits);
        const MapPiece* ring = g.piece("border");
        ASSERT_TRUE(ring) << c.border;
        EXPECT_EQ(ring->texture, c.ring_texture) << c.border;
        float top = 0;
        for (const auto& v : ring->mesh.v) top = std::max(top, v[2]);
        EXPECT_FLOAT_EQ(top, float(c.h)) << c.border;
        // Two neighbouring gates share one lintel: three faces each, no face between them.
        EXPECT_EQ(quads(g, "gate lintels"), c.lintels ? 2 * 3 + 2 * 2 : 0) << c.border;
        // The ring's tiles and its gates stand on ground: seen through a gate, or where the near
        // plane cuts the ring away, the sky never shows below the horizon.
        for (Tile t : g.ring) EXPECT_TRUE(ground_under(g, t.x, t.y)) << c.border << " ring " << t.x << "," << t.y;
        for (Tile t : g.info->gates)
            EXPECT_TRUE(ground_under(g, t.x, t.y)) << c.border << " gate " << t.x << "," << t.y;
    }
}

TEST(MapBuildCounts, barriers_line_up_with_barriers_then_walls) {
    // The window at (1, 2) has walls south and north of it, the counter fills a row of five tiles,
    // and the table at (8, 8) touches nothing, so each way of choosing a direction has its own
    // place.
    Json m{{"name", "Hall"},
           {"coords", {0, 9, 0, 9}},
           {"border", nullptr},
           {"walls",
            {{"counter", {3, 7, 5, 5}, {{"barrier", true}}},
             {"wall", {1, 1, 1, 1}},
             {"wall", {1, 1, 3, 3}},
             {"bars", {1, 1, 2, 2}, {{"barrier", "window"}}},
             {"bars", {8, 8, 8, 8}, {{"barrier", "table"}}}}}};
    MapBuild b;
    std::vector<BarrierPiece> drawn;
    // The hook records what it is asked to draw and adds a box, so the barrier props have
    // something to hold. It stays set on b for the second build below, which must not call it into
    // making a node.
    b.add_barrier = [&](props::Builder& props, const std::string& style, int x, int y, bool along_x,
                        double ceiling) {
        drawn.push_back({style, x, y, along_x, ceiling});
        props.box("wood", x - 0.5, x + 0.5, y - 0.1, y + 0.1, 0.0, 1.0, {0.5, 0.3, 0.2});
    };
    MapGeometry g = b.build_map(m);
    // Five counter tiles, one window and one table. They come in the order the walls are listed,
    // not by position: the window at x = 1 follows the counter at x = 3 to 7. The indexes below
    // rely on that.
    ASSERT_EQ(drawn.size(), 7u);
    // The end tiles, x = 3 and x = 7, have a counter on one side only and still run with the row.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(drawn[i].along_x) << "counter tile " << i;
    EXPECT_EQ(drawn[5].style, "window");
    EXPECT_FALSE(drawn[5].along_x) << "between walls north and south";
    EXPECT_TRUE(drawn[6].along_x) << "alone in the open";
    EXPECT_EQ(drawn[6].ceiling, 3.4);
    EXPECT_EQ(quads(g, "wall stone wall"), 4 + 4) << "each wall shows a face toward the window";
    ASSERT_TRUE(g.barrier_props);
    // All seven boxes use the same material, so they share one part.
    EXPECT_EQ(g.barrier_props->parts.size(), 1u);

    // The array is spelled out because a lone pair that starts with a string would be read as an
    // object.
    Json bare{{"name", "Field"},
              {"coords", {0, 3, 0, 3}},
              {"border", nullptr},
              {"walls", Json::array({Json::array({"wall", {1, 1, 1, 1}})})}};
    EXPECT_FALSE(b.build_map(bare).barrier_props) << "no barriers, no barrier node";
}

TEST(MapBuildCounts, batching_merges_by_texture_and_keeps_the_water_apart) {
    Json m = yard("lake");
    MapBuild b;
    b.game = grass_and_stone();
    MapGeometry g = b.build_map(m);
    // Starts at -1 so that an index left unset fails the check before it is used.
    int water = -1;
    std::vector<MapPiece> drawn = batch(g, &water);
    std::map<std::string, int> textures;
    size_t tris = 0, pieces_tris = 0;
    for (const MapPiece& p : drawn) {
        ++textures[p.texture];
        tris += p.mesh.tris.size();
        EXPECT_EQ(p.mesh.count, int(p.mesh.v.size()));
        // Joined pieces share one vertex list, so the indices of a later piece have to be shifted
        // past the vertices before it: a second quad uses 4 to 7.
        for (const auto& t : p.mesh.tris)
            for (uint32_t i : t) ASSERT_LT(i, p.mesh.v.size());
    }
    for (const MapPiece& p : g.pieces) pieces_tris += p.mesh.tris.size();
    EXPECT_EQ(tris, pieces_tris);
    ASSERT_GE(water, 0);
    // Four vertices are the pond's single quad. The sea has the same texture but stays a drawable
    // of its own, hence two for "water"; merged, both would scroll.
    EXPECT_EQ(drawn[water].mesh.count, 4) << "only the pond scrolls, not the sea";
    EXPECT_EQ(textures["water"], 2);
    EXPECT_EQ(textures["shore"], 1) << "banks and shore are one drawable";
}

TEST(MapBuildDemo, every_demo_map_builds_within_its_bounds) {
    const Json worlds = demo_world::file("worlds.json");
    ASSERT_FALSE(worlds.empty());
    for (const Json& m : worlds) {
        // A new build for each map, so no remembered terrain carries over from the one before.
        MapBuild b;
        b.game = test_support::data_footsteps();
        MapGeometry g = b.build_map(m);
        const MapInfo& info = *g.info;
        EXPECT_EQ(g.name, "map " + m.at("name").get<std::string>());
        // Bounds include both ends, so 0 to 4 is 4 - 0 + 1 = 5 tiles. The terrain is filled in by
        // build_map; a MapInfo made alone leaves it empty.
        EXPECT_EQ(info.terrain.size(), size_t(info.x2 - info.x1 + 1) * (info.y2 - info.y1 + 1));
        float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
        int floor_quads = 0;
        for (const MapPiece& p : g.pieces) {
            // Searching backwards from position 0 matches only at the start of the name. Ground
            // laid round the map has other names and must stay out, as it reaches past the bounds
            // checked below.
            if (p.mesh.name.rfind("floor ", 0) != 0) continue;
            floor_quads += p.mesh.count / 4;
            for (const auto& v : p.mesh.v)
                for (int k = 0; k < 2; ++k) lo[k] = std::min(lo[k], v[k]), hi[k] = std::max(hi[k], v[k]);
        }
        EXPECT_GT(floor_quads, 0) << m["name"];
        EXPECT_EQ(lo[0], info.x1 - 0.5f) << m["name"];
        EXPECT_EQ(hi[0], info.x2 + 0.5f) << m["name"];
        EXPECT_EQ(lo[1], info.y1 - 0.5f) << m["name"];
        EXPECT_EQ(hi[1], info.y2 + 0.5f) << m["name"];
        std::vector<MapPiece> drawn = batch(g);
        for (const MapPiece& p : drawn) EXPECT_TRUE(art::has_texture(p.texture)) << p.texture;
    }
}

TEST(MapNodes, one_geode_per_drawable_and_the_water_apart) {
    Json m = yard("town wall");
    MapBuild b;
    b.game = grass_and_stone();
    b.add_barrier = [](props::Builder& props, const std::string&, int x, int y, bool, double) {
        props.box("wood", x - 0.5, x + 0.5, y - 0.1, y + 0.1, 0.0, 1.0, {0.5, 0.3, 0.2});
    };
    MapGeometry g = b.build_map(m);
    std::vector<std::string> asked;
    // The callback hands out an empty texture for any name and notes the name, so no picture is
    // needed and the requests can be compared afterwards.
    MapNodes nodes = map_nodes(g, [&](const std::string& name) {
        asked.push_back(name);
        return osg::ref_ptr<osg::Texture2D>(new osg::Texture2D);
    });
    ASSERT_TRUE(nodes.root);
    EXPECT_EQ(nodes.root->getName(), "map Yard");
    // Batching again tells how many drawables to expect. The water is among them and counts as a
    // child of the root, so only the barrier props add one.
    std::vector<MapPiece> drawn = batch(g);
    EXPECT_EQ(nodes.root->getNumChildren(), drawn.size() + 1) << "the drawables and the barrier props";
    EXPECT_EQ(nodes.drawables, drawn.size() + 1);
    ASSERT_TRUE(nodes.water);
    EXPECT_EQ(nodes.water->getNumChildren(), 1u);
    EXPECT_EQ(nodes.water->getChild(0)->getName(), "water");
    size_t tris = g.barrier_props->triangle_count();
    for (const MapPiece& p : drawn) tris += p.mesh.tris.size();
    EXPECT_EQ(nodes.triangles, tris);
    EXPECT_NE(std::find(asked.begin(), asked.end(), "prop_wood"), asked.end())
        << "barriers take prop textures";
    EXPECT_NE(std::find(asked.begin(), asked.end(), "town wall"), asked.end());
    // Removing repeats works on neighbours only, so asked is sorted first. The wanted list is not
    // reduced, so textures_of has to name each texture once.
    std::vector<std::string> wanted = textures_of(g);
    std::sort(wanted.begin(), wanted.end());
    std::sort(asked.begin(), asked.end());
    asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
    EXPECT_EQ(wanted, asked) << "what is painted ahead is what the nodes ask for";
}

// The ground of a long strip comes out as one drawable per square of eight tiles, and the squares
// together hold every triangle of the mesh exactly once, at its own corners, normals and texture
// places: a square that lost a triangle, or took a corner of another, would leave a hole or a
// stretched face in the ground.
TEST(MapNodes, a_long_mesh_is_cut_into_squares_that_hold_every_triangle_once) {
    // One quad for each of 20 * 3 tiles makes 60 quads and 120 triangles. Three rows fit within
    // one square of eight, so the cuts fall along x alone.
    Mesh m("floor strip");
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 3; ++y) flat_rect(m, x, x, y, y, 0.0);
    using Corner = std::array<float, 8>;
    auto corner = [](const osg::Vec3& p, const osg::Vec3& n, const osg::Vec2& t) {
        return Corner{p.x(), p.y(), p.z(), n.x(), n.y(), n.z(), t.x(), t.y()};
    };
    // A multiset counts repeats, so a triangle stored twice fails just like a lost one. Corners
    // are compared exactly and in order, so the cut has to copy values unchanged.
    std::multiset<std::array<Corner, 3>> wanted, got;
    for (const auto& t : m.tris) {
        std::array<Corner, 3> c;
        for (int k = 0; k < 3; ++k) {
            const uint32_t i = t[size_t(k)];
            c[size_t(k)] = corner({m.v[i][0], m.v[i][1], m.v[i][2]}, {m.n[i][0], m.n[i][1], m.n[i][2]},
                                  {m.t[i][0], m.t[i][1]});
        }
        wanted.insert(c);
    }
    osg::ref_ptr<osg::MatrixTransform> node = mesh_node_of(m, nullptr);
    ASSERT_EQ(node->getNumChildren(), 1u);
    osg::Geode* geode = node->getChild(0)->asGeode();
    ASSERT_TRUE(geode);
    EXPECT_EQ(geode->getNumDrawables(), 3u) << "tiles 0-7, 8-15 and 16-19 along the strip";
    std::set<int> squares;
    for (unsigned d = 0; d < geode->getNumDrawables(); ++d) {
        osg::Geometry* g = geode->getDrawable(d)->asGeometry();
        ASSERT_TRUE(g);
        const auto* v = static_cast<const osg::Vec3Array*>(g->getVertexArray());
        const auto* n = static_cast<const osg::Vec3Array*>(g->getNormalArray());
        const auto* t = static_cast<const osg::Vec2Array*>(g->getTexCoordArray(0));
        // The cast gives null for any other kind of index list, which the assert below turns into
        // a failure.
        const auto* idx = dynamic_cast<const osg::DrawElementsUInt*>(g->getPrimitiveSet(0));
        ASSERT_TRUE(v && n && t && idx);
        EXPECT_EQ(v->size(), n->size());
        EXPECT_EQ(v->size(), t->size());
        std::set<int> here;
        for (size_t k = 0; k + 2 < idx->size(); k += 3) {
            std::array<Corner, 3> c;
            float cx = 0;
            for (int j = 0; j < 3; ++j) {
                // Indices count within this drawable's own arrays, so the limit is its own vertex
                // count and not that of the whole mesh.
                const unsigned i = (*idx)[k + size_t(j)];
                ASSERT_LT(i, v->size());
                c[size_t(j)] = corner((*v)[i], (*n)[i], (*t)[i]);
                cx += (*v)[i].x() / 3;
            }
            // The triangle's middle tells its square; the 0.5 moves tile edges to whole numbers.
            // In tile 7 a middle at 7.17 gives 7.67 / 8, square 0; in tile 8 one at 7.83 gives
            // 8.33 / 8, square 1.
            here.insert(int(std::floor((cx + 0.5f) / 8)));
            got.insert(c);
        }
        EXPECT_EQ(here.size(), 1u) << "drawable " << d << " spans more than one square";
        squares.insert(here.begin(), here.end());
    }
    EXPECT_EQ(squares, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(got, wanted);
}
