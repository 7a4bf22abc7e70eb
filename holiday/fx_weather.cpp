// Snow and mist: a few big open shells round the viewer carrying one tiling, mostly clear white
// texture each, painted here from seeded noise. Nothing moves per frame but the textures' offsets
// and the shells' colour scales.
#include <osg/BlendFunc>
#include <osg/Depth>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Image>

#include <kissfft/kiss_fft.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>

#include "base/pyrandom.h"
#include "holiday/holiday_fx.h"

namespace holiday_fx {

namespace {

// Each shell draws in a bin of its own, after the world's glow, in the order its layer gives.
constexpr int SHELL_BIN_BASE = 40;

struct FftPlan {
    explicit FftPlan(int n, bool inverse) : cfg(kiss_fft_alloc(n, inverse ? 1 : 0, nullptr, nullptr)) {}
    ~FftPlan() { kiss_fft_free(cfg); }
    FftPlan(const FftPlan&) = delete;
    FftPlan& operator=(const FftPlan&) = delete;
    kiss_fft_cfg cfg;
};

using cpx = std::complex<float>;
static_assert(sizeof(cpx) == sizeof(kiss_fft_cpx));

// The two-dimensional transform in place: every row, then every column.
void fft2(std::vector<cpx>& a, int size, bool inverse) {
    FftPlan plan(size, inverse);
    std::vector<cpx> line(static_cast<size_t>(size)), out(static_cast<size_t>(size));
    auto run = [&] {
        kiss_fft(plan.cfg, reinterpret_cast<const kiss_fft_cpx*>(line.data()), reinterpret_cast<kiss_fft_cpx*>(out.data()));
    };
    for (int y = 0; y < size; ++y) {
        std::copy_n(a.begin() + y * size, size, line.begin());
        run();
        std::copy(out.begin(), out.end(), a.begin() + y * size);
    }
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) line[size_t(y)] = a[size_t(y * size + x)];
        run();
        for (int y = 0; y < size; ++y) a[size_t(y * size + x)] = out[size_t(y)];
    }
}

double fftfreq(int k, int size) { return (k < (size + 1) / 2 ? k : k - size) / static_cast<double>(size); }

void paint_snow(std::vector<std::uint8_t>& px, int size, pyrandom::NpRandomState& gen) {
    std::vector<double> a(size_t(size) * size_t(size), 0.0);
    for (int f = 0; f < 170; ++f) {
        const int64_t cx = gen.randint(0, size);
        const int64_t cy = gen.randint(0, size);
        const double rr = gen.uniform(1.4, 3.6);
        // Coverage is 0 from rr out, so only the flake's own square (wrapped) can change.
        const int reach = static_cast<int>(std::ceil(rr));
        for (int oy = -reach; oy <= reach; ++oy)
            for (int ox = -reach; ox <= reach; ++ox) {
                const int x = static_cast<int>(((cx + ox) % size + size) % size);
                const int y = static_cast<int>(((cy + oy) % size + size) % size);
                const double ax = std::abs(x - static_cast<double>(cx)), ay = std::abs(y - static_cast<double>(cy));
                const double dx = std::min(ax, size - ax), dy = std::min(ay, size - ay);
                const double cover = std::clamp(1.0 - std::sqrt(dx * dx + dy * dy) / rr, 0.0, 1.0);
                double& held = a[size_t(y) * size_t(size) + size_t(x)];
                held = std::max(held, cover);
            }
    }
    for (size_t i = 0; i < a.size(); ++i) px[i * 4 + 3] = static_cast<std::uint8_t>(a[i] * 230);
}

void paint_mist(std::vector<std::uint8_t>& px, int size, pyrandom::NpRandomState& gen) {
    const size_t n = size_t(size) * size_t(size);
    std::vector<cpx> a(n);
    for (size_t i = 0; i < n; ++i) a[i] = cpx(static_cast<float>(gen.standard_normal()), 0.0f);
    fft2(a, size, false);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double fx = fftfreq(x, size), fy = fftfreq(y, size);
            a[size_t(y * size + x)] *= static_cast<float>(std::exp(-900.0 * (fx * fx + fy * fy)));
        }
    fft2(a, size, true);
    double lo = 1e300, hi = -1e300;
    for (const cpx& v : a) lo = std::min(lo, double(v.real())), hi = std::max(hi, double(v.real()));
    const double span = hi == lo ? 1.0 : hi - lo;
    for (size_t i = 0; i < n; ++i) {
        const double s = (a[i].real() - lo) / span;
        const double opacity = std::clamp((s - 0.35) * 2.2, 0.0, 1.0);
        px[i * 4 + 3] = static_cast<std::uint8_t>(opacity * 150);
    }
}

// Unlit, alpha-blended, testing depth without writing it, in its own late bin.
void shell_state(osg::StateSet* ss, osg::Texture2D* tex, int order) {
    view3d::set_unlit(ss, true);
    view3d::set_texture(ss, tex);
    ss->setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), osg::StateAttribute::ON);
    ss->setAttributeAndModes(new osg::Depth(osg::Depth::LESS, 0.0, 1.0, false), osg::StateAttribute::ON);
    ss->setRenderBinDetails(SHELL_BIN_BASE + order, "RenderBin");
}

view3d::Node shell_node(const std::string& name, osg::Vec3Array* v, osg::Vec2Array* uv, osg::DrawElementsUInt* tris) {
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    g->setName(name);
    g->setUseDisplayList(false);
    g->setUseVertexBufferObjects(true);
    g->setVertexArray(v);
    g->setTexCoordArray(0, uv);
    osg::ref_ptr<osg::Vec4Array> white = new osg::Vec4Array;
    white->push_back(osg::Vec4(1, 1, 1, 1));
    g->setColorArray(white, osg::Array::BIND_OVERALL);
    g->addPrimitiveSet(tris);
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->setName(name);
    geode->addDrawable(g);
    geode->getOrCreateStateSet()->setMode(GL_CULL_FACE, osg::StateAttribute::OFF);
    view3d::Node n(name);
    n.osg()->addChild(geode);
    n.osg()->getOrCreateStateSet()->addUniform(new osg::Uniform("gr_tex_offset", osg::Vec3(0, 0, 0)));
    return n;
}

osg::StateSet* geode_state(const view3d::Node& n) { return n.osg()->getChild(0)->getOrCreateStateSet(); }

osg::Geometry* shell_geometry(const view3d::Node& n) {
    return n.osg()->getChild(0)->asGeode()->getDrawable(0)->asGeometry();
}

// A mist wall thins out upward, from its full opacity at the ground to clear at its top: from the
// raised view behind the hero a wall with a hard rim reads as a pane of green glass standing in the
// street, cutting across the houses and the hero's legs, not as mist lying on the ground.
void fade_to_top(const view3d::Node& wall) {
    osg::Geometry* g = shell_geometry(wall);
    const auto* v = static_cast<const osg::Vec3Array*>(g->getVertexArray());
    osg::ref_ptr<osg::Vec4Array> c = new osg::Vec4Array;
    // The cylinder's vertices come in pairs, the ground one first.
    for (size_t i = 0; i < v->size(); ++i) c->push_back(osg::Vec4(1, 1, 1, i % 2 == 0 ? 1.0f : 0.0f));
    g->setColorArray(c, osg::Array::BIND_PER_VERTEX);
}

// How far round the viewer the horizon haze stands: past where the fog is complete even at the
// sides of the view, whose depth is less than their distance.
constexpr double HAZE_R = 26.0;
// How high above the eye the haze has faded out, at HAZE_R: about twelve degrees.
constexpr double HAZE_TOP = 5.5;

}  // namespace

std::vector<std::uint8_t> noise_image(const std::string& kind, int size, std::int64_t seed) {
    pyrandom::NpRandomState gen(seed);
    std::vector<std::uint8_t> px(size_t(size) * size_t(size) * 4, 0);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = 255;
    if (kind == "snow")
        paint_snow(px, size, gen);
    else
        paint_mist(px, size, gen);
    return px;
}

osg::ref_ptr<osg::Texture2D> _noise_tex(const std::string& name, const std::string& kind, int size, std::int64_t seed) {
    const std::vector<std::uint8_t> px = noise_image(kind, size, seed);
    osg::ref_ptr<osg::Image> img = new osg::Image;
    img->allocateImage(size, size, 1, GL_RGBA, GL_UNSIGNED_BYTE);
    img->setInternalTextureFormat(GL_RGBA8);
    // Image row 0 is the texture's v = 0, as the painter laid it out.
    std::copy(px.begin(), px.end(), img->data());
    osg::ref_ptr<osg::Texture2D> tex = new osg::Texture2D(img);
    tex->setName(name);
    tex->setWrap(osg::Texture::WRAP_S, osg::Texture::REPEAT);
    tex->setWrap(osg::Texture::WRAP_T, osg::Texture::REPEAT);
    tex->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
    tex->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR_MIPMAP_LINEAR);
    return tex;
}

view3d::Node _cylinder(const std::string& name, double r, double z0, double z1, double urep, double vrep, int segs) {
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec2Array> uv = new osg::Vec2Array;
    for (int j = 0; j <= segs; ++j) {
        const double a = 2 * M_PI * j / segs;
        const double x = r * std::cos(a), y = r * std::sin(a);
        const float u = static_cast<float>(urep * j / segs);
        v->push_back(osg::Vec3(float(x), float(y), float(z0)));
        uv->push_back(osg::Vec2(u, 0.0f));
        v->push_back(osg::Vec3(float(x), float(y), float(z1)));
        uv->push_back(osg::Vec2(u, float(vrep)));
    }
    osg::ref_ptr<osg::DrawElementsUInt> tris = new osg::DrawElementsUInt(GL_TRIANGLES);
    for (int j = 0; j < segs; ++j) {
        const unsigned k = unsigned(2 * j);
        for (unsigned i : {k, k + 1, k + 2, k + 1, k + 3, k + 2}) tris->push_back(i);
    }
    return shell_node(name, v, uv, tris);
}

view3d::Node _plane(const std::string& name, double size, double z, double rep) {
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec2Array> uv = new osg::Vec2Array;
    const float s = float(size), h = float(z), k = float(rep);
    v->push_back({-s, -s, h}), uv->push_back({0, 0});
    v->push_back({s, -s, h}), uv->push_back({k, 0});
    v->push_back({s, s, h}), uv->push_back({k, k});
    v->push_back({-s, s, h}), uv->push_back({0, k});
    osg::ref_ptr<osg::DrawElementsUInt> tris = new osg::DrawElementsUInt(GL_TRIANGLES);
    for (unsigned i : {0u, 1u, 2u, 0u, 2u, 3u}) tris->push_back(i);
    return shell_node(name, v, uv, tris);
}

view3d::Node FX::make_snow() {
    view3d::Node node = root.attach_new("snow");
    osg::ref_ptr<osg::Texture2D> tex = _noise_tex("snow flakes", "snow", 256, 3);
    layers.clear();
    struct Row {
        double r, h, ur, vr, speed, drift;
    };
    const Row rows[] = {{3.0, 7.0, 3, 2.0, 0.55, 0.03}, {6.0, 11.0, 4, 2.6, 0.38, 0.02}, {11.0, 16.0, 6, 3.4, 0.26, 0.015}};
    for (int i = 0; i < 3; ++i) {
        const Row& w = rows[i];
        view3d::Node c = _cylinder("snow " + std::to_string(i), w.r, -w.h / 2, w.h / 2, w.ur, w.vr, 28);
        shell_state(geode_state(c), tex.get(), 30 + i);
        c.reparent_to(node);
        c.set_colour_scale(osg::Vec4(1, 1, 1, float(0.9 - 0.15 * i)));
        layers.push_back({c, w.speed, w.drift, i});
    }
    return node;
}

view3d::Node FX::make_mist() {
    view3d::Node node = root.attach_new("mist");
    osg::ref_ptr<osg::Texture2D> tex = _noise_tex("mist", "mist", 256, 9);
    mist_layers.clear();
    struct Wall {
        double r, z1, ur, vr, sp;
    };
    const Wall walls[] = {{4.0, 1.8, 2, 1, 0.012}, {8.0, 2.4, 3, 1, -0.009}, {14.0, 3.0, 4, 1, 0.006}};
    for (int i = 0; i < 3; ++i) {
        const Wall& w = walls[i];
        view3d::Node c = _cylinder("mist " + std::to_string(i), w.r, 0.0, w.z1, w.ur, w.vr, 28);
        shell_state(geode_state(c), tex.get(), 20 + i);
        c.reparent_to(node);
        mist_layers.push_back({c, w.sp, "wall"});
    }
    for (const MistLayer& l : mist_layers) fade_to_top(l.c);
    const double heights[] = {0.25, 0.9}, rates[] = {0.01, -0.007};
    for (int i = 0; i < 2; ++i) {
        view3d::Node p = _plane("ground mist " + std::to_string(i), 40.0, heights[i], 10);
        shell_state(geode_state(p), tex.get(), 24 + i);
        p.reparent_to(node);
        mist_layers.push_back({p, rates[i], "plane"});
    }
    haze = make_haze();
    haze.reparent_to(node);
    return node;
}

// The fog's colour standing all round beyond the fog's far end, up to the eye and fading out above
// it: the fogged ground meets the sky without a hard grey band along the horizon. Untextured; the
// controller gives it the fog's colour every frame and lifts it to the eye.
view3d::Node FX::make_haze() {
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec4Array> c = new osg::Vec4Array;
    constexpr int segs = 28;
    const float zs[] = {-40.0f, 0.0f, float(HAZE_TOP)}, alphas[] = {1.0f, 1.0f, 0.0f};
    for (int j = 0; j <= segs; ++j) {
        const double a = 2 * M_PI * j / segs;
        for (int k = 0; k < 3; ++k) {
            v->push_back(osg::Vec3(float(HAZE_R * std::cos(a)), float(HAZE_R * std::sin(a)), zs[k]));
            c->push_back(osg::Vec4(1, 1, 1, alphas[k]));
        }
    }
    osg::ref_ptr<osg::DrawElementsUInt> tris = new osg::DrawElementsUInt(GL_TRIANGLES);
    for (unsigned j = 0; j < unsigned(segs); ++j)
        for (unsigned k = 0; k < 2; ++k) {
            const unsigned a = 3 * j + k, b = a + 3;
            for (unsigned i : {a, b, a + 1, a + 1, b, b + 1}) tris->push_back(i);
        }
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    g->setName("horizon haze");
    g->setUseDisplayList(false);
    g->setUseVertexBufferObjects(true);
    g->setVertexArray(v);
    g->setColorArray(c, osg::Array::BIND_PER_VERTEX);
    g->addPrimitiveSet(tris);
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->setName("horizon haze");
    geode->addDrawable(g);
    osg::StateSet* ss = geode->getOrCreateStateSet();
    ss->setMode(GL_CULL_FACE, osg::StateAttribute::OFF);
    view3d::set_unlit(ss, true);
    view3d::set_texture(ss, nullptr);
    ss->setAttributeAndModes(new osg::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), osg::StateAttribute::ON);
    ss->setAttributeAndModes(new osg::Depth(osg::Depth::LESS, 0.0, 1.0, false), osg::StateAttribute::ON);
    // Farthest of the shells, so drawn first of them.
    ss->setRenderBinDetails(SHELL_BIN_BASE + 19, "RenderBin");
    view3d::Node n("horizon haze");
    n.osg()->addChild(geode);
    return n;
}

}  // namespace holiday_fx
