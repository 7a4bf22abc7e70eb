/*
 * Casts a line through the drawn scene, and maps the nodes that draw things set in walls back to
 * their indices in the map record. Both prepare their lookup on first use and keep the result with
 * the record.
 */
#include "view3d/scene_cast.h"

#include <osg/KdTree>
#include <osgUtil/IntersectionVisitor>

#include "view3d/built_map.h"
#include "view3d/renderer.h"
#include "view3d/view3d.h"

namespace view3d {

osg::ref_ptr<osgUtil::LineSegmentIntersector> cast_through_scene(Renderer3D& r, const osg::Vec3d& from,
                                                                  const osg::Vec3d& to) {
    // A null result means nothing was cast, so callers test for it first; a line that met nothing
    // comes back non-null with no intersections.
    if (!r.cur || !r.cur->info || r.scene3d.is_empty()) return nullptr;
    if (!r.cur->searchable) {
        osg::ref_ptr<osg::KdTreeBuilder> trees = new osg::KdTreeBuilder;
        r.cur->root.osg()->accept(*trees);
        r.cur->searchable = true;
    }
    ViewState& s = view_state(r);
    osg::Node* hero = s.hero ? s.hero->fig->root.osg() : nullptr;
    // A zero mask makes the visitor pass the figure by. The old mask is put back after the cast,
    // so a figure already hidden stays hidden.
    const unsigned mask = hero ? hero->getNodeMask() : 0u;
    if (hero) hero->setNodeMask(0u);
    osg::ref_ptr<osgUtil::LineSegmentIntersector> line = new osgUtil::LineSegmentIntersector(from, to);
    osgUtil::IntersectionVisitor visit(line.get());
    // Left at its default, the visitor would test the highest level of detail, which may not be
    // the one drawn at this distance.
    visit.setReferenceEyePoint(from);
    visit.setLODSelectionMode(osgUtil::IntersectionVisitor::USE_EYE_POINT_FOR_LOD_LEVEL_SELECTION);
    r.scene3d.osg()->accept(visit);
    if (hero) hero->setNodeMask(mask);
    return line;
}

const SetInWalls& set_in_walls(const MapRecord& m) {
    // The keys are bare addresses, which stay valid because the record's own ref_ptrs hold the
    // nodes. Entries added to either list after the first call are not indexed.
    if (!m.set_in_walls) {
        auto s = std::make_shared<SetInWalls>();
        for (std::size_t i = 0; i < m.on_walls.size(); ++i)
            for (const osg::ref_ptr<osg::Node>& n : m.on_walls[i].parts) s->part[n.get()] = i;
        for (std::size_t i = 0; i < m.window_runs.size(); ++i)
            for (const osg::ref_ptr<osg::Node>& n : m.window_runs[i].whole) s->run[n.get()] = i;
        m.set_in_walls = std::move(s);
    }
    return *m.set_in_walls;
}

}  // namespace view3d
