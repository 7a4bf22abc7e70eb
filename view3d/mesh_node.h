// Turns a finished mesh Builder into an OpenSceneGraph node: a transform named as asked with one
// geometry child per material, in the order the materials were first used. Every child is two-sided
// unless `Sides` says otherwise; "gem" and "window" are unlit whatever their parents say, "glow" is
// unlit, blended by alpha, writes no depth and draws after everything else. The world shader reads
// each child's gr_unlit and gr_textured.
#pragma once

#include <functional>
#include <string>

#include <osg/MatrixTransform>
#include <osg/StateSet>
#include <osg/Texture2D>
#include <osg/ref_ptr>

#include "props/props.h"

namespace view3d {

// The texture of a material, or null for none (the vertex colour alone).
using MaterialTextures = std::function<osg::ref_ptr<osg::Texture2D>(const std::string& mat)>;

// The late bin the glow of flames draws in, after the opaque and the depth-sorted transparent bins.
inline constexpr int GLOW_BIN = 20;

// The name of the shared texture a prop material takes from the renderer's texture cache.
std::string prop_texture_name(const std::string& mat);

// The state a material draws with over `texture` (null: untextured). Materials that draw alike with
// the same texture share one state set, so the static batcher can merge them; never change one in
// place (tint a node through its handle's colour scale instead).
osg::ref_ptr<osg::StateSet> material_state(const std::string& mat, osg::Texture2D* texture);

// How a mesh's faces show. `both`: every face from either side. `whole_from_front`, for a mesh
// of shapes seen from outside alone and never mirrored (a figure's): the holes in the shapes'
// undersides are closed (a box's missing bottom, a turned shape's open foot) and the faces of each
// shape left whole show from the front alone, which no eye outside it can tell; what stays open, and
// the blended "glow", shows from both sides still.
enum class Sides { both, whole_from_front };

// `textures` is asked once per material; a null slot means no material is textured. The root is a
// plain transform: wrap it in a view3d::Node to place it.
osg::ref_ptr<osg::MatrixTransform> mesh_node(const props::Builder& b, const std::string& name,
                                             const MaterialTextures& textures = {}, Sides sides = Sides::both);

}  // namespace view3d
