// A creature's scene nodes over its data (figures/creatures.h): for a rig, "creature" (what callers
// place, turn and remove, sized by the factory's scale) and under it one transform per joint carrying
// the joint's mesh; for a person, the figure's own nodes. sync copies the posed joints onto the nodes
// once a frame. Main thread only.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "figures/creatures.h"
#include "figures/avatar_figure_node.h"
#include "view3d/mesh_node.h"
#include "view3d/node.h"

namespace creatures {

class CreatureNode {
  public:
    CreatureNode(const Creature& creature, const view3d::MaterialTextures& textures);

    void sync(const Creature& creature) const;

    // The node of the rig's joint of that name (a person's: its figure's joint), or an empty handle.
    view3d::Node joint(std::string_view name) const;

    view3d::Node root;
    std::vector<view3d::Node> joints;          // a rig's, one per Rig::tree entry
    std::unique_ptr<avatar::FigureNode> figure;  // a person's

  private:
    std::map<std::string, size_t, std::less<>> index_;
};

}  // namespace creatures
