// The scenery's side of the map's static batcher, the window panes gathered for the renderer's tint,
// and the renderer's map build with its scenery.
#include <cmath>
#include <cxxabi.h>
#include <map>
#include <memory>
#include <typeinfo>

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/LOD>
#include <osg/PrimitiveSet>

#include "core/game.h"
#include "core/pyrules.h"
#include "props/scenery.h"

namespace scenery {

using view3d::Node;

namespace {

std::string repr_of(const std::exception& e) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status),
                                               std::free);
    const std::string kind = status == 0 && name ? name.get() : typeid(e).name();
    return kind + "(" + py::repr_text(e.what()) + ")";
}

std::optional<std::string> tag_of(osg::Node* n) {
    auto* t = dynamic_cast<osg::MatrixTransform*>(n);
    if (!t || !t->getUserData()) return std::nullopt;
    return Node(t).tag("scenery");
}

size_t triangles_of(const osg::Geode& g) {
    size_t n = 0;
    for (unsigned i = 0; i < g.getNumDrawables(); ++i)
        if (const osg::Geometry* geo = g.getDrawable(i)->asGeometry())
            for (unsigned p = 0; p < geo->getNumPrimitiveSets(); ++p)
                n += geo->getPrimitiveSet(p)->getNumIndices() / 3;
    return n;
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

FlatStats flatten(const Node& group, double cull_distance, int cell) {
    FlatStats st;
    osg::MatrixTransform* t = group.osg();
    std::vector<osg::ref_ptr<osg::Node>> children;
    for (unsigned i = 0; i < t->getNumChildren(); ++i) children.push_back(t->getChild(i));

    // Keyed by the state set the parts share (one per look and texture), in first-met order.
    std::vector<std::pair<osg::ref_ptr<osg::StateSet>, Merged>> merged;
    std::map<std::pair<int, int>, osg::ref_ptr<osg::Group>> cells;
    for (const osg::ref_ptr<osg::Node>& child : children) {
        const std::optional<std::string> tag = tag_of(child.get());
        if (!tag) continue;
        auto* xf = static_cast<osg::MatrixTransform*>(child.get());
        if (*tag == "copy") {
            const osg::Vec3d p = xf->getMatrix().getTrans();
            const std::pair<int, int> key{int(std::floor(p.x() / cell)), int(std::floor(p.y() / cell))};
            osg::ref_ptr<osg::Group>& slot = cells[key];
            if (!slot) slot = new osg::Group;
            slot->addChild(xf);
            ++st.instances;
            for (unsigned i = 0; i < xf->getNumChildren(); ++i)
                if (const osg::Geode* g = xf->getChild(i)->asGeode()) st.triangles += triangles_of(*g);
        } else if (*tag == "static") {
            const osg::Matrixd m = xf->getMatrix();
            for (unsigned i = 0; i < xf->getNumChildren(); ++i) {
                osg::Geode* g = xf->getChild(i)->asGeode();
                if (!g) continue;
                osg::StateSet* ss = g->getStateSet();
                auto it = std::find_if(merged.begin(), merged.end(), [&](const auto& e) { return e.first == ss; });
                if (it == merged.end()) {
                    merged.emplace_back(ss, Merged{});
                    it = merged.end() - 1;
                }
                for (unsigned k = 0; k < g->getNumDrawables(); ++k)
                    if (const osg::Geometry* geo = g->getDrawable(k)->asGeometry()) it->second.add(*geo, m);
            }
            ++st.merged;
        } else {
            continue;
        }
        t->removeChild(child.get());
    }
    if (!merged.empty()) {
        Node batch = group.attach_new("scenery batch");
        for (auto& [ss, m] : merged) {
            if (m.idx->empty()) continue;
            batch.osg()->addChild(m.geode("scenery batch", ss.get()));
            st.triangles += m.idx->size() / 3;
            ++st.batches;
        }
    }
    // Copies beyond the fog's far end would only be drawn in the fog's colour: a cell is dropped
    // once its middle is further than that plus its own half-diagonal and the tallest shape's reach.
    const double reach = cull_distance + cell * 0.71 + 4.0;
    for (auto& [key, cell_group] : cells) {
        osg::ref_ptr<osg::LOD> lod = new osg::LOD;
        lod->setName("scenery cell");
        lod->addChild(cell_group, 0.0f, float(reach));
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

void dress(Scenery& s, render3d::Renderer3D& r, const Json& loc, render3d::MapRecord& rec,
           const std::vector<render3d::Tile>& ring) {
    const render3d::MapInfo& info = *rec.info;
    if (!ring.empty()) {
        try {
            s.border(info, rec.root, ring, info.border);
        } catch (const std::exception& e) {
            render3d::log("border scenery: " + repr_of(e));
        }
    }
    Node dyn;
    try {
        dyn = s.build(loc, info, rec.root);
    } catch (const std::exception& e) {
        auto it = loc.find("name");
        const std::string name = it == loc.end() ? "None" : it->is_string() ? it->get<std::string>() : it->dump();
        render3d::log("scenery for " + name + ": " + repr_of(e) + "\n" + gravindor::current_backtrace());
    }
    const double cull = r.fog_far;
    flatten(rec.root, cull);
    for (unsigned i = 0; i < rec.root.osg()->getNumChildren(); ++i)
        if (auto* child = dynamic_cast<osg::MatrixTransform*>(rec.root.osg()->getChild(i));
            child && child->getName() == "scenery")
            flatten(Node(child), cull);
    if (dyn.is_empty()) return;
    dyn.reparent_to(rec.root);
    rec.dyn = dyn;
    rec.windows = collect_windows(dyn);
    rec.clocks = s.clocks;
    rec.flames = s.flames;
    rec.lights = s.lights;
    rec.sundials = s.sundials;
    view3d::refresh_colour_scales(dyn.osg());
}

}  // namespace scenery
