#include "view3d/mesh_node.h"

#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <osg/BlendFunc>
#include <osg/Depth>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/PrimitiveSet>
#include <osg/Uniform>

#include "base/state_record.h"
#include "view3d/world_shader.h"

namespace view3d {

namespace {

enum class Look { lit, unlit, glow };

Look look_of(const std::string& mat) {
    if (mat == "gem" || mat == "window") return Look::unlit;
    if (mat == "glow") return Look::glow;
    return Look::lit;
}

struct PlaceHash {
    size_t operator()(const std::array<int64_t, 3>& k) const {
        return size_t(uint64_t(k[0]) * 73856093u ^ uint64_t(k[1]) * 19349663u ^ uint64_t(k[2]) * 83492791u);
    }
};

osg::Vec3d pos_of(const props::Vertex& v) { return {v.p[0], v.p[1], v.p[2]}; }

// The shells of a part: its triangles joined where they meet at an edge, corners matched by place
// (each face of a box has its own), and the edges along which a shell is open.
struct Shells {
    explicit Shells(const props::Part& of) : part(of), shell(of.tris.size()), flat(of.tris.size()) {
        place.resize(part.verts.size());
        std::unordered_map<std::array<int64_t, 3>, uint32_t, PlaceHash> places;
        for (size_t i = 0; i < part.verts.size(); ++i) {
            const auto& p = part.verts[i].p;
            // To a hundredth of a millimetre.
            const std::array<int64_t, 3> key{std::llround(double(p[0]) * 1e5), std::llround(double(p[1]) * 1e5),
                                             std::llround(double(p[2]) * 1e5)};
            auto [it, fresh] = places.emplace(key, uint32_t(places.size()));
            if (fresh) first.push_back(uint32_t(i));
            place[i] = it->second;
        }
        for (size_t t = 0; t < shell.size(); ++t) shell[t] = t;
        for (size_t t = 0; t < shell.size(); ++t) {
            const auto& tri = part.tris[t];
            const uint32_t a = place[tri[0]], b = place[tri[1]], c = place[tri[2]];
            flat[t] = a == b || b == c || c == a;  // no area: it shows nothing either way
            if (flat[t]) continue;
            for (auto [u, v] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) {
                auto [it, fresh] = edges.try_emplace(key_of(u, v), Edge{0, t});
                it->second.balance += u < v ? 1 : -1;
                if (!fresh) shell[root(t)] = root(it->second.tri);
            }
        }
    }
    static uint64_t key_of(uint32_t u, uint32_t v) { return (uint64_t(std::min(u, v)) << 32) | std::max(u, v); }
    size_t root(size_t t) {
        while (shell[t] != t) t = shell[t] = shell[shell[t]];
        return t;
    }

    struct Edge {
        int64_t balance = 0;  // its uses one way (from the lower place) less its uses the other
        size_t tri = 0;
    };
    const props::Part& part;
    std::vector<uint32_t> place;  // of each corner
    std::vector<uint32_t> first;  // the first corner at each place
    std::vector<size_t> shell;
    std::vector<bool> flat;
    std::unordered_map<uint64_t, Edge> edges;
};

// `part` with the holes in its shells' undersides closed: where a shell is open along one flat loop
// without a corner turned in (a box without its bottom, a turned shape without its foot) whose lid
// would face down, that lid is laid, in the colour of the edge it meets. Nothing else is closed, so
// from above every shape looks as it is built.
props::Part with_bottoms(const props::Part& part) {
    props::Part out = part;
    Shells s(part);
    std::unordered_map<uint32_t, std::vector<uint32_t>> next;  // each open edge's way round, by shell
    std::unordered_map<size_t, bool> can_close;
    for (const auto& [key, e] : s.edges) {
        if (e.balance == 0) continue;
        const size_t shell = s.root(e.tri);
        const uint32_t lo = uint32_t(key >> 32), hi = uint32_t(key & 0xffffffffu);
        if (e.balance * e.balance != 1) {
            can_close[shell] = false;
            continue;
        }
        can_close.try_emplace(shell, true);
        // The shell goes lo to hi along an edge of balance 1: the lid goes the other way.
        if (e.balance > 0)
            next[hi].push_back(lo);
        else
            next[lo].push_back(hi);
    }
    std::unordered_map<uint32_t, size_t> shell_at;
    for (size_t t = 0; t < part.tris.size(); ++t)
        if (!s.flat[t])
            for (uint32_t i : part.tris[t]) shell_at.try_emplace(s.place[i], s.root(t));
    std::unordered_map<uint32_t, bool> done;
    for (const auto& [start, outs] : next) {
        if (done[start] || !can_close[shell_at[start]]) continue;
        std::vector<uint32_t> loop{start};
        bool ok = true;
        for (uint32_t at_place = start;;) {
            done[at_place] = true;
            const auto it = next.find(at_place);
            if (it == next.end() || it->second.size() != 1) {
                ok = false;
                break;
            }
            at_place = it->second[0];
            if (at_place == start) break;
            if (done[at_place] || loop.size() > part.verts.size()) {
                ok = false;
                break;
            }
            loop.push_back(at_place);
        }
        if (!ok || loop.size() < 3) continue;
        std::vector<osg::Vec3d> pts;
        for (uint32_t q : loop) pts.push_back(pos_of(part.verts[s.first[q]]));
        osg::Vec3d n;  // Newell's normal of the lid as it is wound
        for (size_t k = 0; k < pts.size(); ++k) {
            const osg::Vec3d &a = pts[k], &b = pts[(k + 1) % pts.size()];
            n += osg::Vec3d((a.y() - b.y()) * (a.z() + b.z()), (a.z() - b.z()) * (a.x() + b.x()),
                            (a.x() - b.x()) * (a.y() + b.y()));
        }
        const double area = n.normalize();
        if (area <= 0 || n.z() > -0.99) continue;
        bool lid = true;
        for (size_t k = 0; k < pts.size() && lid; ++k) {
            const osg::Vec3d &a = pts[k], &b = pts[(k + 1) % pts.size()], &c = pts[(k + 2) % pts.size()];
            lid = std::abs((a - pts[0]) * n) < 1e-4 && ((b - a) ^ (c - b)) * n >= -1e-9;
        }
        if (!lid) continue;
        const props::Vec3 up{n.x(), n.y(), n.z()};
        std::vector<uint32_t> corner;
        for (size_t k = 0; k < pts.size(); ++k) {
            const props::Vertex& v = part.verts[s.first[loop[k]]];
            corner.push_back(out.vert({pts[k].x(), pts[k].y(), pts[k].z()}, up,
                                      {v.c[0], v.c[1], v.c[2], v.c[3]}, {pts[k].x(), pts[k].y()}));
        }
        for (size_t k = 1; k + 1 < corner.size(); ++k) out.tri(corner[0], corner[k], corner[k + 1]);
    }
    return out;
}

// Which triangles of `part` lie on whole shapes: shells whose every edge is met by a neighbour wound
// the other way along it, whose faces are each wound as their normals point and which enclose their
// room outward. Seen from anywhere outside such a shell, each of its faces turned away from the eye
// lies behind one of its own turned to it; a shell with a hole, a fold or a face against its winding
// stays two-sided.
std::vector<bool> on_whole_shells(const props::Part& part) {
    Shells s(part);
    const size_t n = part.tris.size();
    std::vector<bool> open(n, false);
    std::vector<double> room(n, 0.0);
    for (const auto& [key, e] : s.edges)
        if (e.balance != 0) open[s.root(e.tri)] = true;
    for (size_t t = 0; t < n; ++t) {
        if (s.flat[t]) continue;
        const auto& tri = part.tris[t];
        const props::Vertex &v0 = part.verts[tri[0]], &v1 = part.verts[tri[1]], &v2 = part.verts[tri[2]];
        const osg::Vec3d p0 = pos_of(v0), p1 = pos_of(v1), p2 = pos_of(v2);
        const osg::Vec3d normal(v0.n[0] + v1.n[0] + v2.n[0], v0.n[1] + v1.n[1] + v2.n[1],
                                v0.n[2] + v1.n[2] + v2.n[2]);
        if (((p1 - p0) ^ (p2 - p0)) * normal <= 0) open[s.root(t)] = true;
        room[s.root(t)] += p0 * (p1 ^ p2);
    }
    std::vector<bool> whole(n, false);
    for (size_t t = 0; t < n; ++t) whole[t] = !s.flat[t] && !open[s.root(t)] && room[s.root(t)] > 0;
    return whole;
}

// The triangles of `part` whose `pick` is `picked` with the corners they use, or null for none; all
// of them and all its corners for an empty `pick`.
osg::ref_ptr<osg::Geometry> geometry_of(const props::Part& part, const std::vector<bool>& pick = {},
                                        bool picked = true) {
    constexpr uint32_t UNUSED = ~uint32_t(0);
    std::vector<uint32_t> index_of(part.verts.size(), UNUSED);
    // Held until the geometry takes them: a pick that leaves no triangle returns none, and frees them.
    osg::ref_ptr<osg::Vec3Array> positions = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec3Array> normals = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec4Array> colours = new osg::Vec4Array;
    osg::ref_ptr<osg::Vec2Array> uvs = new osg::Vec2Array;
    positions->reserve(part.verts.size());
    normals->reserve(part.verts.size());
    colours->reserve(part.verts.size());
    uvs->reserve(part.verts.size());
    osg::ref_ptr<osg::DrawElementsUInt> indices = new osg::DrawElementsUInt(GL_TRIANGLES);
    indices->reserve(part.tris.size() * 3);
    auto add = [&](uint32_t i) {
        const auto& v = part.verts[i];
        index_of[i] = uint32_t(positions->size());
        positions->push_back({v.p[0], v.p[1], v.p[2]});
        normals->push_back({v.n[0], v.n[1], v.n[2]});
        colours->push_back({v.c[0], v.c[1], v.c[2], v.c[3]});
        uvs->push_back({v.uv[0], v.uv[1]});
    };
    if (pick.empty())
        for (uint32_t i = 0; i < part.verts.size(); ++i) add(i);
    for (size_t t = 0; t < part.tris.size(); ++t) {
        if (!pick.empty() && pick[t] != picked) continue;
        for (uint32_t i : part.tris[t]) {
            if (index_of[i] == UNUSED) add(i);
            indices->push_back(index_of[i]);
        }
    }
    if (!pick.empty() && indices->empty()) return nullptr;
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    g->setUseDisplayList(false);
    g->setUseVertexBufferObjects(true);
    g->setVertexArray(positions.get());
    g->setNormalArray(normals.get(), osg::Array::BIND_PER_VERTEX);
    g->setColorArray(colours.get(), osg::Array::BIND_PER_VERTEX);
    g->setTexCoordArray(0, uvs.get(), osg::Array::BIND_PER_VERTEX);
    g->addPrimitiveSet(indices.get());
    return g;
}

osg::ref_ptr<osg::StateSet> build_state(Look look, osg::Texture2D* texture) {
    osg::ref_ptr<osg::StateSet> ss = new osg::StateSet;
    ss->setMode(GL_CULL_FACE, osg::StateAttribute::OFF);
    set_unlit(ss.get(), look != Look::lit);
    // Protected, so a parent that overrides lighting for its whole subtree still leaves these unlit.
    if (look != Look::lit)
        ss->addUniform(ss->getUniform("gr_unlit"), osg::StateAttribute::ON | osg::StateAttribute::PROTECTED);
    set_texture(ss.get(), texture);
    if (texture) ss->addUniform(new osg::Uniform("gr_texture", 0));
    if (look == Look::glow) {
        ss->setMode(GL_BLEND, osg::StateAttribute::ON);
        ss->setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
        ss->setAttributeAndModes(new osg::Depth(osg::Depth::LESS, 0.0, 1.0, false));
        ss->setRenderBinDetails(GLOW_BIN, "RenderBin");
    }
    return ss;
}

}  // namespace

std::string prop_texture_name(const std::string& mat) {
    if (mat == "wood") return "prop_wood";
    if (mat == "stone") return "prop_stone";
    if (mat == "paper") return "prop_paper";
    if (mat == "marble") return "prop_marble";
    if (mat == "metal") return "metal";
    return "prop_plain";
}

namespace {
// The texture is held by the key, so its address cannot be taken by another texture later.
std::map<std::tuple<Look, osg::Texture2D*>, std::pair<osg::ref_ptr<osg::Texture2D>, osg::ref_ptr<osg::StateSet>>>
    material_states;
const state_record::Register material_states_state = GRAVINDOR_STATE_KEPT(
    "view3d::(anonymous namespace)::",
    "one state set for each look and texture, held with it to the end: the textures are the view's own, made once",
    material_states);
}  // namespace

namespace {
// The faces of whole shapes show from the front alone, within their material's state.
osg::ref_ptr<osg::StateSet> front_only;
const state_record::Register front_only_state = GRAVINDOR_STATE_KEPT(
    "view3d::(anonymous namespace)::", "one state set for the faces of whole shapes, made once and held to the end",
    front_only);

osg::StateSet* front_only_state_set() {
    if (!front_only) {
        front_only = new osg::StateSet;
        front_only->setMode(GL_CULL_FACE, osg::StateAttribute::ON);
    }
    return front_only.get();
}
}  // namespace

osg::ref_ptr<osg::StateSet> material_state(const std::string& mat, osg::Texture2D* texture) {
    const Look look = look_of(mat);
    auto& slot = material_states[{look, texture}];
    if (!slot.second) slot = {texture, build_state(look, texture)};
    return slot.second;
}

osg::ref_ptr<osg::MatrixTransform> mesh_node(const props::Builder& b, const std::string& name,
                                             const MaterialTextures& textures, Sides sides) {
    osg::ref_ptr<osg::MatrixTransform> root = new osg::MatrixTransform;
    root->setName(name);
    for (const auto& part : b.parts) {
        osg::ref_ptr<osg::Geode> child = new osg::Geode;
        child->setName(name + " " + part.name);
        // What is blended shows its far side through its near one, so it keeps both.
        if (sides == Sides::whole_from_front && look_of(part.name) != Look::glow) {
            const props::Part closed = with_bottoms(part);
            const std::vector<bool> whole = on_whole_shells(closed);
            if (osg::ref_ptr<osg::Geometry> g = geometry_of(closed, whole, true)) {
                g->setStateSet(front_only_state_set());
                child->addDrawable(g);
            }
            if (osg::ref_ptr<osg::Geometry> g = geometry_of(closed, whole, false)) child->addDrawable(g);
        } else {
            child->addDrawable(geometry_of(part));
        }
        osg::ref_ptr<osg::Texture2D> texture = textures ? textures(part.name) : nullptr;
        child->setStateSet(material_state(part.name, texture.get()));
        root->addChild(child);
    }
    return root;
}

}  // namespace view3d
