/*
 * Checks how a props::Builder becomes a scene graph: one Geode for each material, named after the
 * prop and the material, holding that material's merged geometry and its render state. The first
 * test looks at the grouping, order and vertex counts, the second at the uniforms, modes and
 * attributes chosen by material name, and the third at the mapping from material to texture name.
 * The tests read the finished graph directly and draw nothing.
 */
#include <gtest/gtest.h>

#include <osg/BlendFunc>
#include <osg/Depth>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Uniform>

#include "view3d/mesh_node.h"

namespace {

// Gives -1 when the uniform is missing or can't be read as an int, so a missing one never passes
// for a 0 or a 1.
int uniform_int(const osg::StateSet* ss, const char* name) {
    const osg::Uniform* u = ss->getUniform(name);
    if (!u) return -1;
    int v = -1;
    u->get(v);
    return v;
}

const osg::Geode* child(const osg::Group& root, unsigned i) {
    return dynamic_cast<const osg::Geode*>(root.getChild(i));
}

}  // namespace

TEST(MeshNode, makes_one_child_per_material_in_first_use_order) {
    props::Builder b;
    b.box("wood", 0, 1, 0, 1, 0, 1, props::OAK);
    b.card("glow", 0, 0, 0, 1, 1, props::FLAME.with_alpha(0.5));
    b.box("wood", 0, 1, 0, 1, 1, 2, props::OAK);
    b.part("gem");
    auto root = view3d::mesh_node(b, "chest");
    EXPECT_EQ(root->getName(), "chest");
    ASSERT_EQ(root->getNumChildren(), 3u);
    EXPECT_EQ(root->getChild(0)->getName(), "chest wood");
    EXPECT_EQ(root->getChild(1)->getName(), "chest glow");
    EXPECT_EQ(root->getChild(2)->getName(), "chest gem");

    auto geom = child(*root, 0)->getDrawable(0)->asGeometry();
    ASSERT_NE(geom, nullptr);
    // One box gives 20 vertices and 10 triangles, as five four-cornered faces would. 40 vertices
    // and 60 indices therefore show that the second wood box joined the first, although a glow
    // card was added between them.
    EXPECT_EQ(geom->getVertexArray()->getNumElements(), 40u);
    EXPECT_EQ(geom->getPrimitiveSet(0)->getNumIndices(), 20u * 3);
    auto colours = static_cast<const osg::Vec4Array*>(child(*root, 1)->getDrawable(0)->asGeometry()->getColorArray());
    EXPECT_FLOAT_EQ((*colours)[0].a(), 0.5f);
    // A material fetched but never written to still gets its (empty) child.
    EXPECT_EQ(child(*root, 2)->getDrawable(0)->asGeometry()->getVertexArray()->getNumElements(), 0u);

    EXPECT_EQ(view3d::mesh_node(props::Builder{}, "empty")->getNumChildren(), 0u);
}

TEST(MeshNode, picks_the_state_of_each_material_by_name) {
    osg::ref_ptr<osg::Texture2D> grain = new osg::Texture2D;
    std::vector<std::string> asked;
    auto textures = [&](const std::string& mat) -> osg::ref_ptr<osg::Texture2D> {
        asked.push_back(mat);
        return mat == "wood" ? grain : nullptr;
    };
    props::Builder b;
    for (const char* mat : {"wood", "plain", "gem", "window", "glow"}) b.box(mat, 0, 1, 0, 1, 0, 1, props::OAK);
    auto root = view3d::mesh_node(b, "thing", textures);
    // The lookup runs for each material in first-use order, including those it answers with no
    // texture.
    EXPECT_EQ(asked, (std::vector<std::string>{"wood", "plain", "gem", "window", "glow"}));

    struct Want {
        int unlit, textured;
        bool blended;
    };
    // In the order the boxes were added: wood is lit and textured, plain is lit only, gem and
    // window are unlit, and glow is unlit and blended.
    const Want want[] = {{0, 1, false}, {0, 0, false}, {1, 0, false}, {1, 0, false}, {1, 0, true}};
    for (unsigned i = 0; i < 5; ++i) {
        const osg::StateSet* ss = child(*root, i)->getStateSet();
        ASSERT_NE(ss, nullptr);
        SCOPED_TRACE(asked[i]);
        EXPECT_EQ(uniform_int(ss, "gr_unlit"), want[i].unlit);
        EXPECT_EQ(uniform_int(ss, "gr_textured"), want[i].textured);
        // Masking with ON accepts culling that is switched off as well as culling never mentioned.
        // The blend check below compares the whole value, so there an added override flag would
        // fail.
        EXPECT_EQ(ss->getMode(GL_CULL_FACE) & osg::StateAttribute::ON, 0u);
        EXPECT_EQ(ss->getMode(GL_BLEND) == osg::StateAttribute::ON, want[i].blended);
    }
    const osg::StateSet* wood = child(*root, 0)->getStateSet();
    EXPECT_EQ(wood->getTextureAttribute(0, osg::StateAttribute::TEXTURE), grain.get());
    EXPECT_EQ(uniform_int(wood, "gr_texture"), 0);
    // Unlit materials hold out against a parent's override.
    EXPECT_NE(child(*root, 2)->getStateSet()->getUniformPair("gr_unlit")->second & osg::StateAttribute::PROTECTED, 0u);

    const osg::StateSet* glow = child(*root, 4)->getStateSet();
    auto depth = dynamic_cast<const osg::Depth*>(glow->getAttribute(osg::StateAttribute::DEPTH));
    ASSERT_NE(depth, nullptr);
    // Glow is tested against depth but must not write it, or a see-through surface would hide
    // things drawn after it.
    EXPECT_FALSE(depth->getWriteMask());
    EXPECT_EQ(glow->getBinNumber(), view3d::GLOW_BIN);
    EXPECT_NE(glow->getAttribute(osg::StateAttribute::BLENDFUNC), nullptr);

    // Alike materials share their state, so batching can merge them.
    EXPECT_EQ(view3d::material_state("stone", nullptr), view3d::material_state("plain", nullptr));
    // The texture takes part in the sharing too: the same material with and without one must not
    // end up with a single state.
    EXPECT_NE(view3d::material_state("stone", grain.get()), view3d::material_state("stone", nullptr));
}

TEST(MeshNode, names_the_shared_texture_of_each_prop_material) {
    const std::pair<const char*, const char*> cases[] = {
        {"wood", "prop_wood"},     {"stone", "prop_stone"}, {"plain", "prop_plain"}, {"paper", "prop_paper"},
        {"marble", "prop_marble"}, {"metal", "metal"},      {"tuft", "prop_plain"},  {"glow", "prop_plain"},
    };
    // Metal keeps its own name without the prefix, while tuft and glow have no texture of their
    // own and use the plain one.
    for (const auto& [mat, tex] : cases) EXPECT_EQ(view3d::prop_texture_name(mat), tex) << mat;
}
