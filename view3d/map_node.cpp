#include "view3d/map_node.h"

#include <map>
#include <osg/Geometry>
#include <osg/PrimitiveSet>
#include <osg/Uniform>

#include "view3d/mesh_node.h"
#include "view3d/world_shader.h"

namespace render3d {

namespace {

osg::ref_ptr<osg::Geometry> geometry_of(const Mesh& m) {
    auto positions = new osg::Vec3Array;
    auto normals = new osg::Vec3Array;
    auto uvs = new osg::Vec2Array;
    positions->reserve(m.v.size());
    normals->reserve(m.v.size());
    uvs->reserve(m.v.size());
    for (size_t i = 0; i < m.v.size(); ++i) {
        positions->push_back({m.v[i][0], m.v[i][1], m.v[i][2]});
        normals->push_back({m.n[i][0], m.n[i][1], m.n[i][2]});
        uvs->push_back({m.t[i][0], m.t[i][1]});
    }
    auto white = new osg::Vec4Array;
    white->push_back({1, 1, 1, 1});
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    g->setUseDisplayList(false);
    g->setUseVertexBufferObjects(true);
    g->setVertexArray(positions);
    g->setNormalArray(normals, osg::Array::BIND_PER_VERTEX);
    g->setColorArray(white, osg::Array::BIND_OVERALL);
    g->setTexCoordArray(0, uvs, osg::Array::BIND_PER_VERTEX);
    auto indices = new osg::DrawElementsUInt(GL_TRIANGLES);
    indices->reserve(m.tris.size() * 3);
    for (const auto& t : m.tris) indices->insert(indices->end(), t.begin(), t.end());
    g->addPrimitiveSet(indices);
    return g;
}

// Map faces show from the front only: a ring seen from outside the map, or a bank from the water's
// far side, draws nothing. One state set per texture, shared by every map.
osg::ref_ptr<osg::StateSet> ground_state(osg::Texture2D* texture) {
    static std::map<osg::Texture2D*, std::pair<osg::ref_ptr<osg::Texture2D>, osg::ref_ptr<osg::StateSet>>>
        shared;
    auto& slot = shared[texture];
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
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->setName(m.name);
    geode->addDrawable(geometry_of(m));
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
        osg::ref_ptr<osg::Geode> geode = new osg::Geode;
        geode->setName(drawn[i].mesh.name);
        geode->addDrawable(geometry_of(drawn[i].mesh));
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

}  // namespace render3d
