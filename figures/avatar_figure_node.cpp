#include "figures/avatar_figure_node.h"

#include <cmath>
#include <osg/Billboard>
#include <osg/Geode>

namespace avatar {

namespace {

osg::Vec3d to_osg(const props::Vec3& v) {
    return {v.x, v.y, v.z};
}

// A white disc in the glow material, upright and facing -y as a billboard expects, turned about its
// middle to face the eye. It is opaque only at its middle and fades to nothing at its rim, so a glow
// blends into what is behind it instead of showing as a flat card; and it stands out of the hand
// towards the eye, so the hand it hangs in does not hide it. Every point stays within `half`.
osg::ref_ptr<osg::Billboard> glow_card(double half) {
    constexpr int RIM = 16;
    constexpr double PI = 3.14159265358979323846;
    const double radius = 0.6 * half, out = -0.7 * half;
    props::Builder b;
    props::Part& p = b.part("glow");
    const props::Vec3 facing{0, -1, 0};
    const uint32_t mid = p.vert({0, out, 0}, facing, {1.0, 1.0, 1.0, 1.0}, {0.5, 0.5});
    for (int i = 0; i < RIM; ++i) {
        const double a = 2 * PI * i / RIM;
        p.vert({radius * std::cos(a), out, radius * std::sin(a)}, facing, {1.0, 1.0, 1.0, 0.0},
               {0.5 + 0.5 * std::cos(a), 0.5 + 0.5 * std::sin(a)});
    }
    for (int i = 0; i < RIM; ++i) p.tri(mid, mid + 1 + uint32_t(i), mid + 1 + uint32_t((i + 1) % RIM));
    osg::ref_ptr<osg::MatrixTransform> made = view3d::mesh_node(b, "hand glow");
    auto* geode = made->getChild(0)->asGeode();
    osg::ref_ptr<osg::Billboard> card = new osg::Billboard;
    card->setName("hand glow");
    card->setMode(osg::Billboard::POINT_ROT_EYE);
    card->setStateSet(geode->getStateSet());
    card->addDrawable(geode->getDrawable(0), osg::Vec3(0, 0, 0));
    return card;
}

}  // namespace

FigureNode::FigureNode(const Figure& figure, const view3d::MaterialTextures& textures_in)
    : root("figure"), textures(textures_in), index_(figure.joints) {
    body = root.attach_new("body");
    body.set_h(180);
    joints.reserve(figure.tree.size());
    for (const Joint& j : figure.tree) {
        const view3d::Node& parent = j.parent < 0 ? body : joints[size_t(j.parent)];
        view3d::Node node = parent.attach_new(j.name);
        node.osg()->addChild(view3d::mesh_node(j.mesh, j.name, textures, view3d::Sides::whole_from_front));
        joints.push_back(node);
    }
    for (const GlowCard& g : figure.hand_glows) {
        view3d::Node card = joints[g.joint].attach_new("hand glow");
        card.osg()->addChild(glow_card(g.half));
        hand_glows.push_back(card);
    }
    sync(figure);
}

void FigureNode::sync(const Figure& figure) const {
    for (size_t i = 0; i < joints.size() && i < figure.tree.size(); ++i) {
        const Joint& j = figure.tree[i];
        // Hands, instruments and most of a standing figure keep their place from frame to frame; only
        // a joint that moved dirties its part of the scene.
        const osg::Vec3d p = to_osg(j.pos), hpr = to_osg(j.hpr), sc = to_osg(j.scale);
        if (p != joints[i].pos() || hpr != joints[i].hpr() || sc != joints[i].scale())
            joints[i].set_pos_hpr_scale(p, hpr, sc);
    }
    for (size_t i = 0; i < hand_glows.size() && i < figure.hand_glows.size(); ++i) {
        const GlowCard& g = figure.hand_glows[i];
        hand_glows[i].set_pos(to_osg(g.pos));
        if (g.shown) {
            hand_glows[i].set_colour_scale(
                {float(g.tint.r), float(g.tint.g), float(g.tint.b), float(g.tint.a)});
            hand_glows[i].show();
        } else {
            hand_glows[i].hide();
        }
    }
}

view3d::Node FigureNode::joint(std::string_view name) const {
    auto it = index_.find(name);
    return it == index_.end() ? view3d::Node() : joints[it->second];
}

}  // namespace avatar
