#include "view3d/map_node.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <osg/Geometry>
#include <osg/PrimitiveSet>
#include <osg/Uniform>

#include "base/state_record.h"
#include "view3d/mesh_node.h"
#include "view3d/world_shader.h"

namespace view3d {

namespace {

// The mesh's triangles whose centres fall in one square of `MAP_CELL` by `MAP_CELL` tiles (tiles 0
// to 7 the first), with only the corners they use.
struct MapCell {
    std::vector<uint32_t> corners;              // the mesh's vertex of each of the cell's
    std::vector<std::array<uint32_t, 3>> tris;  // in the cell's own numbering
};

// A map's drawable spans the whole map, so as one draw it could neither be left out when it is
// behind the camera nor be drawn nearest first: cut into squares, each square is culled and
// sorted by depth on its own, and the depth test turns away what a near wall hides before it is
// shaded.
constexpr float MAP_CELL = 8.0f;

std::vector<MapCell> map_cells(const Mesh& m) {
    std::map<std::pair<int, int>, size_t> index;
    std::vector<MapCell> cells;
    std::vector<std::pair<size_t, uint32_t>> seen(m.v.size(), {SIZE_MAX, 0});  // (cell, corner)
    for (const auto& t : m.tris) {
        float cx = 0, cy = 0;
        for (uint32_t i : t) cx += m.v[i][0], cy += m.v[i][1];
        // Tile t spans t - 0.5 to t + 0.5, and both triangles of its quad fall in its square.
        const std::pair<int, int> key{int(std::floor((cx / 3 + 0.5f) / MAP_CELL)),
                                      int(std::floor((cy / 3 + 0.5f) / MAP_CELL))};
        auto [it, fresh] = index.try_emplace(key, cells.size());
        if (fresh) cells.emplace_back();
        MapCell& c = cells[it->second];
        std::array<uint32_t, 3> local{};
        for (int k = 0; k < 3; ++k) {
            auto& [cell, corner] = seen[t[size_t(k)]];
            if (cell != it->second) {
                cell = it->second;
                corner = uint32_t(c.corners.size());
                c.corners.push_back(t[size_t(k)]);
            }
            local[size_t(k)] = corner;
        }
        c.tris.push_back(local);
    }
    return cells;
}

osg::ref_ptr<osg::Geometry> geometry_of(const Mesh& m, const MapCell& c) {
    auto positions = new osg::Vec3Array;
    auto normals = new osg::Vec3Array;
    auto uvs = new osg::Vec2Array;
    positions->reserve(c.corners.size());
    normals->reserve(c.corners.size());
    uvs->reserve(c.corners.size());
    for (uint32_t i : c.corners) {
        positions->push_back({m.v[i][0], m.v[i][1], m.v[i][2]});
        normals->push_back({m.n[i][0], m.n[i][1], m.n[i][2]});
        uvs->push_back({m.t[i][0], m.t[i][1]});
    }
    auto white = new osg::Vec4Array;
    white->push_back({1, 1, 1, 1});
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    g->setName(m.name);
    g->setUseDisplayList(false);
    g->setUseVertexBufferObjects(true);
    g->setVertexArray(positions);
    g->setNormalArray(normals, osg::Array::BIND_PER_VERTEX);
    g->setColorArray(white, osg::Array::BIND_OVERALL);
    g->setTexCoordArray(0, uvs, osg::Array::BIND_PER_VERTEX);
    auto indices = new osg::DrawElementsUInt(GL_TRIANGLES);
    indices->reserve(c.tris.size() * 3);
    for (const auto& t : c.tris) indices->insert(indices->end(), t.begin(), t.end());
    g->addPrimitiveSet(indices);
    return g;
}

// One geode for the mesh, a drawable in it for each square the mesh reaches.
osg::ref_ptr<osg::Geode> map_geode(const Mesh& m) {
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->setName(m.name);
    for (const MapCell& c : map_cells(m)) geode->addDrawable(geometry_of(m, c));
    return geode;
}

// Map faces show from the front only: a ring seen from outside the map, or a bank from the water's
// far side, draws nothing. One state set per texture, shared by every map.
std::map<osg::Texture2D*, std::pair<osg::ref_ptr<osg::Texture2D>, osg::ref_ptr<osg::StateSet>>> ground_states;
const state_record::Register ground_states_state = GRAVINDOR_STATE_KEPT(
    "view3d::(anonymous namespace)::",
    "one state set for each texture, held with it to the end: the textures are the view's own, made once",
    ground_states);

osg::ref_ptr<osg::StateSet> ground_state(osg::Texture2D* texture) {
    auto& slot = ground_states[texture];
    if (!slot.second) {
        osg::ref_ptr<osg::StateSet> ss = new osg::StateSet;
        ss->setMode(GL_CULL_FACE, osg::StateAttribute::ON);
        view3d::set_unlit(ss.get(), false);
        view3d::set_texture(ss.get(), texture);
        if (texture) ss->addUniform(new osg::Uniform("gr_texture", 0));
        slot = {texture, ss};
    }
    return slot.second;
}

}  // namespace

osg::ref_ptr<osg::MatrixTransform> mesh_node_of(const Mesh& m, osg::Texture2D* texture) {
    osg::ref_ptr<osg::Geode> geode = map_geode(m);
    geode->setStateSet(ground_state(texture).get());
    osg::ref_ptr<osg::MatrixTransform> t = new osg::MatrixTransform;
    t->setName(m.name);
    t->addChild(geode);
    return t;
}

MapNodes map_nodes(const MapGeometry& g, const TextureLookup& tex) {
    MapNodes out;
    out.root = new osg::MatrixTransform;
    out.root->setName(g.name);
    int water = -1;
    std::vector<MapPiece> drawn = batch(g, &water);
    for (size_t i = 0; i < drawn.size(); ++i) {
        osg::ref_ptr<osg::Geode> geode = map_geode(drawn[i].mesh);
        osg::ref_ptr<osg::Texture2D> texture = tex ? tex(drawn[i].texture) : nullptr;
        geode->setStateSet(ground_state(texture.get()));
        if (int(i) == water) {
            out.water = new osg::MatrixTransform;
            out.water->setName("water");
            out.water->addChild(geode);
            out.root->addChild(out.water);
        } else {
            out.root->addChild(geode);
        }
        out.triangles += drawn[i].mesh.tris.size();
        ++out.drawables;
    }
    if (g.barrier_props && g.barrier_props->vertex_count() > 0) {
        auto barriers = view3d::mesh_node(*g.barrier_props, "barriers", [&](const std::string& mat) {
            return tex ? tex(view3d::prop_texture_name(mat)) : nullptr;
        });
        out.root->addChild(barriers);
        out.triangles += g.barrier_props->triangle_count();
        out.drawables += g.barrier_props->parts.size();
    }
    return out;
}

}  // namespace view3d
