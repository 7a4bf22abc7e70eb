// The scenery's side of the map's static batcher, the window panes gathered for the renderer's tint,
// and the renderer's map build with its scenery.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/LOD>
#include <osg/PrimitiveSet>

#include "base/errlog.h"
#include "base/pyrules.h"
#include "holiday/holiday.h"
#include "props/scenery.h"
#include "view3d/view3d.h"

namespace scenery {

using view3d::Node;

namespace {

std::optional<std::string> tag_of(osg::Node* n) {
    auto* t = dynamic_cast<osg::MatrixTransform*>(n);
    if (!t || !t->getUserData()) return std::nullopt;
    return Node(t).tag("scenery");
}

// One merged drawable of a state set: every part of that look and texture, in map coordinates.
struct Merged {
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec3Array> n = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec4Array> c = new osg::Vec4Array;
    osg::ref_ptr<osg::Vec2Array> t = new osg::Vec2Array;
    osg::ref_ptr<osg::DrawElementsUInt> idx = new osg::DrawElementsUInt(GL_TRIANGLES);

    void add(const osg::Geometry& g, const osg::Matrixd& m) {
        const auto* pv = dynamic_cast<const osg::Vec3Array*>(g.getVertexArray());
        const auto* pn = dynamic_cast<const osg::Vec3Array*>(g.getNormalArray());
        const auto* pc = dynamic_cast<const osg::Vec4Array*>(g.getColorArray());
        const auto* pt = dynamic_cast<const osg::Vec2Array*>(g.getTexCoordArray(0));
        if (!pv) return;
        const osg::Matrixd inv = osg::Matrixd::inverse(m);
        const unsigned base = unsigned(v->size());
        for (unsigned i = 0; i < pv->size(); ++i) {
            v->push_back(osg::Vec3((*pv)[i] * m));
            osg::Vec3d nn = pn && i < pn->size() ? osg::Vec3d((*pn)[i]) : osg::Vec3d(0, 0, 1);
            nn = osg::Matrixd::transform3x3(inv, nn);
            nn.normalize();
            n->push_back(osg::Vec3(nn));
            c->push_back(pc && i < pc->size() ? (*pc)[i] : osg::Vec4(1, 1, 1, 1));
            t->push_back(pt && i < pt->size() ? (*pt)[i] : osg::Vec2(0, 0));
        }
        for (unsigned p = 0; p < g.getNumPrimitiveSets(); ++p) {
            const osg::PrimitiveSet* ps = g.getPrimitiveSet(p);
            if (ps->getMode() != GL_TRIANGLES) continue;
            for (unsigned k = 0; k < ps->getNumIndices(); ++k) idx->push_back(base + ps->index(k));
        }
    }

    osg::ref_ptr<osg::Geode> geode(const std::string& name, osg::StateSet* ss) const {
        osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
        g->setUseDisplayList(false);
        g->setUseVertexBufferObjects(true);
        g->setVertexArray(v);
        g->setNormalArray(n, osg::Array::BIND_PER_VERTEX);
        g->setColorArray(c, osg::Array::BIND_PER_VERTEX);
        g->setTexCoordArray(0, t, osg::Array::BIND_PER_VERTEX);
        g->addPrimitiveSet(idx);
        osg::ref_ptr<osg::Geode> out = new osg::Geode;
        out->setName(name);
        out->addDrawable(g);
        out->setStateSet(ss);
        return out;
    }
};

void find_named(osg::Node* n, const std::string& name, std::vector<osg::ref_ptr<osg::Node>>& out) {
    if (!n) return;
    if (n->getName() == name && n->asGeode()) out.push_back(n);
    if (osg::Group* g = n->asGroup())
        for (unsigned i = 0; i < g->getNumChildren(); ++i) find_named(g->getChild(i), name, out);
}

}  // namespace

namespace {

// Merged drawables keyed by the state set their parts share (one per look and texture), in
// first-met order.
using Batch = std::vector<std::pair<osg::ref_ptr<osg::StateSet>, Merged>>;

// The geode's shapes, moved by `m`, added to the merged drawable of `key` in `merged`, which
// gains one where it has none.
template <class Key, class Entries>
void merge_into(Entries& merged, const Key& key, const osg::Geode& g, const osg::Matrixd& m) {
    auto it = std::find_if(merged.begin(), merged.end(), [&](const auto& e) { return e.first == key; });
    if (it == merged.end()) {
        merged.emplace_back(key, Merged{});
        it = merged.end() - 1;
    }
    for (unsigned k = 0; k < g.getNumDrawables(); ++k)
        if (const osg::Geometry* geo = g.getDrawable(k)->asGeometry()) it->second.add(*geo, m);
}

void add_to(Batch& batch, osg::MatrixTransform* xf) {
    const osg::Matrixd m = xf->getMatrix();
    for (unsigned i = 0; i < xf->getNumChildren(); ++i)
        if (osg::Geode* g = xf->getChild(i)->asGeode()) merge_into(batch, g->getStateSet(), *g, m);
}

// The batch's drawables under `into`; the triangles and drawables they come to.
std::pair<size_t, size_t> emit(const Batch& batch, osg::Group* into, const std::string& name) {
    size_t tris = 0, drawables = 0;
    for (const auto& [ss, m] : batch) {
        if (m.idx->empty()) continue;
        into->addChild(m.geode(name, ss.get()));
        tris += m.idx->size() / 3;
        ++drawables;
    }
    return {tris, drawables};
}

}  // namespace

FlatStats flatten(const Node& group, double cull_distance, int cell) {
    FlatStats st;
    osg::MatrixTransform* t = group.osg();
    std::vector<osg::ref_ptr<osg::Node>> children;
    for (unsigned i = 0; i < t->getNumChildren(); ++i) children.push_back(t->getChild(i));

    // The copies are merged too, cell by cell: drawn one by one, a forest's thousand copies cost
    // the software renderer far more in draw calls than their few triangles. The templates are
    // still built once; what a copy adds is its baked vertices.
    Batch statics;
    std::map<std::pair<int, int>, Batch> cells;
    for (const osg::ref_ptr<osg::Node>& child : children) {
        const std::optional<std::string> tag = tag_of(child.get());
        if (!tag) continue;
        auto* xf = static_cast<osg::MatrixTransform*>(child.get());
        if (*tag == "copy") {
            const osg::Vec3d p = xf->getMatrix().getTrans();
            add_to(cells[{int(std::floor(p.x() / cell)), int(std::floor(p.y() / cell))}], xf);
            ++st.instances;
        } else if (*tag == "static") {
            add_to(statics, xf);
            ++st.merged;
        } else {
            continue;
        }
        t->removeChild(child.get());
    }
    if (!statics.empty()) {
        Node batch = group.attach_new("scenery batch");
        const auto [tris, drawables] = emit(statics, batch.osg(), "scenery batch");
        st.triangles += tris;
        st.batches += drawables;
    }
    // Copies beyond the fog's far end would only be drawn in the fog's colour: a cell is dropped
    // once its middle is further than that plus its own half-diagonal and the widest shape's
    // reach (a border peak's 1.7).
    const double reach = cull_distance + cell * 0.71 + 2.0;
    for (const auto& [key, batch] : cells) {
        osg::ref_ptr<osg::Group> shapes = new osg::Group;
        st.triangles += emit(batch, shapes.get(), "scenery cell").first;
        osg::ref_ptr<osg::LOD> lod = new osg::LOD;
        lod->setName("scenery cell");
        lod->addChild(shapes, 0.0f, float(reach));
        t->addChild(lod);
        ++st.cells;
    }
    return st;
}

Node collect_windows(const Node& dyn) {
    std::vector<osg::ref_ptr<osg::Node>> panes;
    find_named(dyn.osg(), "windows window", panes);
    if (panes.empty()) return Node();
    Node glow = dyn.attach_new("window glow");
    for (const osg::ref_ptr<osg::Node>& p : panes) {
        // Copy the parent list first: removing changes it.
        const osg::Node::ParentList parents = p->getParents();
        for (osg::Group* parent : parents) parent->removeChild(p.get());
        glow.osg()->addChild(p.get());
    }
    return glow;
}

namespace {

// The windows of each face of the walls that holds more than one, merged: their panes under the
// pane's tint node, their sills under the node of the scenery that changes.
std::vector<view3d::WindowRun> window_runs(const std::vector<view3d::OnWall>& on_walls, const Node& dyn,
                                           const Node& tint) {
    std::map<std::array<long long, 4>, std::vector<size_t>> faces;
    for (size_t i = 0; i < on_walls.size(); ++i) {
        const view3d::OnWall& w = on_walls[i];
        if (w.kind != "window" || !w.face || !w.in_wall || w.parts.empty()) continue;
        const osg::Vec4d& f = *w.face;
        faces[{std::llround(f.x() * 1e3), std::llround(f.y() * 1e3), std::llround(f.z() * 1e3),
               std::llround(f.w() * 1e3)}]
            .push_back(i);
    }
    std::vector<view3d::WindowRun> runs;
    for (const auto& [face, members] : faces) {
        if (members.size() < 2) continue;
        // Merged by where each part hangs and the state set it draws with.
        std::vector<std::pair<std::pair<osg::Group*, osg::StateSet*>, Merged>> merged;
        bool ok = true;
        for (size_t i : members)
            for (const osg::ref_ptr<osg::Node>& part : on_walls[i].parts) {
                osg::Geode* g = part->asGeode();
                if (!g || g->getNumParents() != 1) {
                    ok = false;
                    continue;
                }
                // A sill hangs under its window's own node, which stands in the scenery that changes
                // with nothing between; a pane was gathered under the tint node.
                osg::Group* into = g->getParent(0);
                osg::Matrixd m;
                if (auto* own = dynamic_cast<osg::MatrixTransform*>(into);
                    own && own != tint.osg() && own->getNumParents() == 1 && own->getParent(0) == dyn.osg()) {
                    m = own->getMatrix();
                    into = dyn.osg();
                }
                merge_into(merged, std::pair<osg::Group*, osg::StateSet*>{into, g->getStateSet()}, *g, m);
            }
        if (!ok) continue;
        view3d::WindowRun run{members, {}};
        for (const auto& [key, m] : merged) {
            osg::ref_ptr<osg::Geode> geode = m.geode("windows of a wall", key.second);
            geode->setNodeMask(0u);
            key.first->addChild(geode);
            run.whole.push_back(geode);
        }
        runs.push_back(std::move(run));
    }
    return runs;
}

}  // namespace

void dress(Scenery& s, const Json& loc, view3d::MapRecord& rec, const std::vector<view3d::Tile>& ring,
           double cull_distance) {
    const view3d::MapInfo& info = *rec.info;
    if (!ring.empty()) {
        try {
            s.border(info, rec.root, ring, info.border);
        } catch (const std::exception& e) {
            view3d::renderer_log("border scenery: " + holiday::repr_of(e));
        }
    }
    Node dyn;
    try {
        dyn = s.build(loc, info, rec.root);
    } catch (const std::exception& e) {
        auto it = loc.find("name");
        const std::string name = it == loc.end()   ? "None"
                                 : it->is_string() ? it->get<std::string>()
                                                   : it->dump();
        view3d::renderer_log("scenery for " + name + ": " + holiday::repr_of(e) + "\n" +
                             errlog::current_backtrace());
    }
    rec.fixture_bounds = s.fixture_bounds;
    rec.on_walls = s.on_walls;
    const double cull = cull_distance;
    flatten(rec.root, cull);
    for (unsigned i = 0; i < rec.root.osg()->getNumChildren(); ++i)
        if (auto* child = dynamic_cast<osg::MatrixTransform*>(rec.root.osg()->getChild(i));
            child && child->getName() == "scenery")
            flatten(Node(child), cull);
    if (dyn.is_empty()) return;
    dyn.reparent_to(rec.root);
    rec.dyn = dyn;
    rec.windows = collect_windows(dyn);
    rec.window_runs = window_runs(rec.on_walls, dyn, rec.windows);
    rec.clocks = s.clocks;
    rec.flames = s.flames;
    rec.lights = s.lights;
    rec.sundials = s.sundials;
    view3d::refresh_colour_scales(dyn.osg());
}

}  // namespace scenery
