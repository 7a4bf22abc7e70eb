// Lines cast through the scene as the view draws it (the map's walls and scenery, the props, the
// people), the hero's own figure left out: what free look's cross is on, and what stands drawn
// between the chase camera and him.
#pragma once

#include <cstddef>
#include <osg/Vec3d>
#include <osg/ref_ptr>
#include <osgUtil/LineSegmentIntersector>
#include <unordered_map>

namespace view3d {

class Renderer3D;
struct MapRecord;

// The line from `from` to `to` cast through the renderer's scene, the hero's figure left out, the
// detail chosen as the view from `from` would draw it; none where no map is drawn. The map's shapes
// are made quick to search the first time a line is cast on it.
osg::ref_ptr<osgUtil::LineSegmentIntersector> cast_through_scene(Renderer3D& r, const osg::Vec3d& from,
                                                                  const osg::Vec3d& to);

// What draws the map's things set in its walls, by node: the index in the record's `on_walls` of
// each thing's own parts, and the run of one face's windows drawn merged. Made once for a record.
struct SetInWalls {
    std::unordered_map<const osg::Node*, std::size_t> part;
    std::unordered_map<const osg::Node*, std::size_t> run;  // index in `window_runs`
};
const SetInWalls& set_in_walls(const MapRecord& m);

}  // namespace view3d
