// Hands a map's built geometry to OpenSceneGraph: the root "map <name>" with one geode per batched
// drawable (lit, textured, seen from the front only), its triangles cut into one drawable per
// square of eight tiles they stand on, and the barrier props through the mesh adapter. The
// renderer keeps the root in the map's record and scrolls the water's texture.
#pragma once

#include <functional>
#include <osg/Geode>
#include <osg/MatrixTransform>
#include <osg/Texture2D>
#include <osg/ref_ptr>
#include <string>

#include "view3d/map_build.h"

namespace view3d {

// The texture of a texture name (the renderer's cache), or null for none.
using TextureLookup = std::function<osg::ref_ptr<osg::Texture2D>(const std::string& name)>;

struct MapNodes {
    osg::ref_ptr<osg::MatrixTransform> root;
    // The water inside the map under a transform of its own, whose state the renderer drifts the
    // texture through; null when the map has none.
    osg::ref_ptr<osg::MatrixTransform> water;
    size_t triangles = 0;
    size_t drawables = 0;  // batched drawables and barrier parts, however many squares they span
};

MapNodes map_nodes(const MapGeometry& g, const TextureLookup& tex);

// One quad mesh as a transform named after it, drawn like a map's ground (lit, front faces only).
osg::ref_ptr<osg::MatrixTransform> mesh_node_of(const Mesh& m, osg::Texture2D* texture);

}  // namespace view3d
