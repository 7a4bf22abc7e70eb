/*
 * Builds a creature's scene nodes once, then copies its current pose onto them at each sync. A
 * person is left to a figure node; a rig becomes joint nodes in the order of its tree, so posing
 * and name lookup go by index.
 */
#include "figures/creatures_node.h"

#include <osg/BlendFunc>
#include <osg/StateSet>

namespace creatures {

namespace {

osg::Vec3d vec(const props::Vec3& v) {
    return {v.x, v.y, v.z};
}

// Everything under the node drawn see-through by `alpha`, after the solid things.
void see_through(const view3d::Node& n, double alpha) {
    n.set_colour_scale({1.0f, 1.0f, 1.0f, float(alpha)});
    osg::StateSet* ss = n.osg()->getOrCreateStateSet();
    ss->setMode(GL_BLEND, osg::StateAttribute::ON);
    // At alpha 0.25, a quarter of this colour mixes with three quarters of what is already drawn
    // behind.
    ss->setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    ss->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
}

}  // namespace

CreatureNode::CreatureNode(const Creature& creature, const view3d::MaterialTextures& textures) {
    if (creature.person) {
        figure = std::make_unique<avatar::FigureNode>(creature.person->fig, textures);
        root = figure->root;
        return;
    }
    const Rig& rig = *creature.rig;
    root = view3d::Node("creature");
    root.set_scale(rig.root_scale);
    index_ = rig.joints;
    joints.reserve(rig.tree.size());
    for (const RigJoint& j : rig.tree) {
        // A parent must come earlier in the tree, since joints holds only nodes made so far: entry
        // 2 may name 0, 1 or, by a negative, the root.
        const view3d::Node& parent = j.parent < 0 ? root : joints[size_t(j.parent)];
        view3d::Node node = parent.attach_new(j.name);
        if (!j.mesh.parts.empty()) node.osg()->addChild(view3d::mesh_node(j.mesh, j.name, textures));
        if (j.alpha < 1.0) see_through(node, j.alpha);
        joints.push_back(node);
    }
    sync(creature);
}

void CreatureNode::sync(const Creature& creature) const {
    if (creature.person) {
        if (figure) figure->sync(creature.person->fig);
        return;
    }
    const Rig& rig = *creature.rig;
    // Only the transforms are refreshed; meshes, alpha and the root's scale stay as built.
    for (size_t i = 0; i < joints.size() && i < rig.tree.size(); ++i) {
        const RigJoint& j = rig.tree[i];
        joints[i].set_pos_hpr_scale(vec(j.pos), vec(j.hpr), vec(j.scale));
    }
}

view3d::Node CreatureNode::joint(std::string_view name) const {
    if (figure) return figure->joint(name);
    auto it = index_.find(name);
    return it == index_.end() ? view3d::Node() : joints[it->second];
}

}  // namespace creatures
