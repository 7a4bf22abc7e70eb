#include "view3d/mesh_node.h"

#include <map>
#include <tuple>

#include <osg/BlendFunc>
#include <osg/Depth>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/PrimitiveSet>
#include <osg/Uniform>

#include "base/state_record.h"
#include "view3d/world_shader.h"

namespace view3d {

namespace {

enum class Look { lit, unlit, glow };

Look look_of(const std::string& mat) {
    if (mat == "gem" || mat == "window") return Look::unlit;
    if (mat == "glow") return Look::glow;
    return Look::lit;
}

osg::ref_ptr<osg::Geometry> geometry_of(const props::Part& part) {
    auto positions = new osg::Vec3Array;
    auto normals = new osg::Vec3Array;
    auto colours = new osg::Vec4Array;
    auto uvs = new osg::Vec2Array;
    positions->reserve(part.verts.size());
    normals->reserve(part.verts.size());
    colours->reserve(part.verts.size());
    uvs->reserve(part.verts.size());
    for (const auto& v : part.verts) {
        positions->push_back({v.p[0], v.p[1], v.p[2]});
        normals->push_back({v.n[0], v.n[1], v.n[2]});
        colours->push_back({v.c[0], v.c[1], v.c[2], v.c[3]});
        uvs->push_back({v.uv[0], v.uv[1]});
    }
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    g->setUseDisplayList(false);
    g->setUseVertexBufferObjects(true);
    g->setVertexArray(positions);
    g->setNormalArray(normals, osg::Array::BIND_PER_VERTEX);
    g->setColorArray(colours, osg::Array::BIND_PER_VERTEX);
    g->setTexCoordArray(0, uvs, osg::Array::BIND_PER_VERTEX);
    auto indices = new osg::DrawElementsUInt(GL_TRIANGLES);
    indices->reserve(part.tris.size() * 3);
    for (const auto& t : part.tris) {
        indices->push_back(t[0]);
        indices->push_back(t[1]);
        indices->push_back(t[2]);
    }
    g->addPrimitiveSet(indices);
    return g;
}

osg::ref_ptr<osg::StateSet> build_state(Look look, osg::Texture2D* texture) {
    osg::ref_ptr<osg::StateSet> ss = new osg::StateSet;
    ss->setMode(GL_CULL_FACE, osg::StateAttribute::OFF);
    set_unlit(ss.get(), look != Look::lit);
    // Protected, so a parent that overrides lighting for its whole subtree still leaves these unlit.
    if (look != Look::lit)
        ss->addUniform(ss->getUniform("gr_unlit"), osg::StateAttribute::ON | osg::StateAttribute::PROTECTED);
    set_texture(ss.get(), texture);
    if (texture) ss->addUniform(new osg::Uniform("gr_texture", 0));
    if (look == Look::glow) {
        ss->setMode(GL_BLEND, osg::StateAttribute::ON);
        ss->setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
        ss->setAttributeAndModes(new osg::Depth(osg::Depth::LESS, 0.0, 1.0, false));
        ss->setRenderBinDetails(GLOW_BIN, "RenderBin");
    }
    return ss;
}

}  // namespace

std::string prop_texture_name(const std::string& mat) {
    if (mat == "wood") return "prop_wood";
    if (mat == "stone") return "prop_stone";
    if (mat == "paper") return "prop_paper";
    if (mat == "marble") return "prop_marble";
    if (mat == "metal") return "metal";
    return "prop_plain";
}

namespace {
// The texture is held by the key, so its address cannot be taken by another texture later.
std::map<std::tuple<Look, osg::Texture2D*>, std::pair<osg::ref_ptr<osg::Texture2D>, osg::ref_ptr<osg::StateSet>>>
    material_states;
const state_record::Register material_states_state = GRAVINDOR_STATE_KEPT(
    "view3d::(anonymous namespace)::",
    "one state set for each look and texture, held with it to the end: the textures are the view's own, made once",
    material_states);
}  // namespace

osg::ref_ptr<osg::StateSet> material_state(const std::string& mat, osg::Texture2D* texture) {
    const Look look = look_of(mat);
    auto& slot = material_states[{look, texture}];
    if (!slot.second) slot = {texture, build_state(look, texture)};
    return slot.second;
}

osg::ref_ptr<osg::MatrixTransform> mesh_node(const props::Builder& b, const std::string& name,
                                             const MaterialTextures& textures) {
    osg::ref_ptr<osg::MatrixTransform> root = new osg::MatrixTransform;
    root->setName(name);
    for (const auto& part : b.parts) {
        osg::ref_ptr<osg::Geode> child = new osg::Geode;
        child->setName(name + " " + part.name);
        child->addDrawable(geometry_of(part));
        osg::ref_ptr<osg::Texture2D> texture = textures ? textures(part.name) : nullptr;
        child->setStateSet(material_state(part.name, texture.get()));
        root->addChild(child);
    }
    return root;
}

}  // namespace view3d
