// A figure's scene nodes over its data (figures/avatar_figure.h): "figure" (what callers place, turn, tag
// and remove), under it "body" turned half a turn so the figure faces +y, and under that one transform
// per joint carrying the joint's mesh through the mesh adapter, plus the hand glow cards that always
// face the eye. The posing works on the Figure; sync copies the joints' transforms and the cards onto
// the nodes once a frame. Main thread only.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "figures/avatar_figure.h"
#include "view3d/mesh_node.h"
#include "view3d/node.h"

namespace avatar {

class FigureNode {
  public:
    // Every joint's mesh becomes a node named after the joint; `textures` gives each material's
    // texture (null: vertex colours alone).
    FigureNode(const Figure& figure, const view3d::MaterialTextures& textures);

    // Each joint's transform from the figure's joints, and each glow card shown or hidden and tinted.
    void sync(const Figure& figure) const;

    // The node of the figure's joint of that name, or an empty handle.
    view3d::Node joint(std::string_view name) const;

    view3d::Node root;                     // "figure"
    view3d::Node body;                     // "body", heading 180 inside root
    std::vector<view3d::Node> joints;      // one per Figure::tree entry, in its order
    std::vector<view3d::Node> hand_glows;  // one per Figure::hand_glows entry, hidden at first
    view3d::MaterialTextures textures;     // kept for what decorates the figure later (seasonal hats)

  private:
    std::map<std::string, size_t, std::less<>> index_;  // the figure's joint names
};

}  // namespace avatar
