/*
 * Builds the sky's nodes in the constructor, then animates them by moving nodes, changing colour
 * scales and rewriting one small gradient texture. The pieces hang under one root, so setting the
 * root to the camera position carries the whole sky along. The sky's colours, directions, tints
 * and cloud ring come from plain functions such as sky_colours, sun_dir and sky_tints, and the
 * code here puts their results on the nodes. The build steps have to run before update, which uses
 * their nodes and the gradient texture without checking for them.
 */
#include "props/sky.h"

#include <cmath>
#include <cstring>
#include <osg/Billboard>
#include <osg/BlendFunc>
#include <osg/Depth>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Point>

#include "props/sky_paint.h"
#include "props/sky_parts.h"

namespace sky {

namespace {

// release gives up the surface's ownership, and SDL_FreeSurface runs once the last Picture sharing
// it is gone.
Picture shared(raster::Surface s) {
    return Picture(s.release(), SDL_FreeSurface);
}

// With SKY_BIN at 1, the dome lands in bin 1 and the clouds in bin 6. A new sort value has to stay
// below 9 to keep out of bin 10. "RenderBin" does not sort by distance, so the bin number decides
// which piece covers which.
void set_bin(osg::Node* n, int sort) {
    n->getOrCreateStateSet()->setRenderBinDetails(SKY_BIN + sort, "RenderBin");
}

// Additive blending adds the source to what is already drawn, so it can only brighten; the other
// mode mixes by alpha and can also cover.
void set_blend(osg::StateSet* ss, bool additive) {
    ss->setAttributeAndModes(additive ? new osg::BlendFunc(GL_SRC_ALPHA, GL_ONE)
                                      : new osg::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
}

// A flat card facing -y (the way a billboard turns toward the eye), spanning x0..x1 and z0..z1.
osg::ref_ptr<osg::Geometry> card_geometry(double x0, double x1, double z0, double z1) {
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec2Array> uv = new osg::Vec2Array;
    const float fx0 = float(x0), fx1 = float(x1), fz0 = float(z0), fz1 = float(z1);
    // Seen from -y the corners run counter-clockwise from the lower left, and texture row 0 lies
    // on the z0 edge.
    v->push_back({fx0, 0, fz0}), uv->push_back({0, 0});
    v->push_back({fx1, 0, fz0}), uv->push_back({1, 0});
    v->push_back({fx1, 0, fz1}), uv->push_back({1, 1});
    v->push_back({fx0, 0, fz1}), uv->push_back({0, 1});
    osg::ref_ptr<osg::Vec4Array> c = new osg::Vec4Array;
    c->push_back({1, 1, 1, 1});
    g->setVertexArray(v);
    g->setTexCoordArray(0, uv);
    g->setColorArray(c, osg::Array::BIND_OVERALL);
    g->addPrimitiveSet(new osg::DrawArrays(GL_QUADS, 0, 4));
    return g;
}

// The card's node, turned to the eye about its own origin every frame.
view3d::Node billboard(const view3d::Node& parent, const std::string& name, osg::Geometry* g) {
    view3d::Node n = parent.attach_new(name);
    osg::ref_ptr<osg::Billboard> bb = new osg::Billboard;
    bb->setName(name);
    bb->setMode(osg::Billboard::POINT_ROT_EYE);
    // This has to match the side card_geometry faces; another normal would turn the cards away
    // from the eye.
    bb->setNormal(osg::Vec3(0, -1, 0));
    bb->addDrawable(g, osg::Vec3(0, 0, 0));
    n.osg()->addChild(bb);
    return n;
}

void textured(const view3d::Node& n, osg::Texture2D* tex, bool additive) {
    osg::StateSet* ss = n.osg()->getOrCreateStateSet();
    view3d::set_texture(ss, tex);
    set_blend(ss, additive);
}

osg::Vec4 vec4(const Rgba& c) {
    return osg::Vec4(float(c[0]), float(c[1]), float(c[2]), float(c[3]));
}

}  // namespace

Sky::Sky(MakeTex mt, LoadPng lp) : make_tex(std::move(mt)), load_png(std::move(lp)) {
    if (!load_png) load_png = [](const std::vector<std::string>&) { return Picture(); };
    osg::StateSet* ss = root.osg()->getOrCreateStateSet();
    // The sky lies behind everything. It is drawn after the opaque world, every piece of it at the
    // far plane and tested against the world's depth without writing any, so only the pixels the
    // world left empty are painted: on a software rasterizer a sky drawn first and then covered
    // costs its whole area for nothing. Never lit or fogged.
    ss->setMode(GL_DEPTH_TEST, osg::StateAttribute::ON);
    // Both ends of the depth range at 1.0 give the sky's fragments depth 1.0, the same as a buffer
    // cleared to 1.0. LEQUAL accepts that equality, where LESS would reject the whole sky.
    ss->setAttribute(new osg::Depth(osg::Depth::LEQUAL, 1.0, 1.0, false));
    ss->setMode(GL_CULL_FACE, osg::StateAttribute::OFF);
    shader_.install(ss);
    view3d::set_unlit(ss, true);
    // An unset hour makes the first update paint the gradient; the horizon and sun_h set next are
    // what a reader gets until then.
    hour.reset();
    horizon = osg::Vec3(0.6f, 0.8f, 1.0f);
    sun_h = 1.0;
    build_dome();
    build_stars();
    build_bodies();
    build_clouds();
}

void Sky::build_dome() {
    const DomeMesh m = dome_mesh();
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    g->setName("dome");
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec2Array> uv = new osg::Vec2Array;
    for (const DomeVertex& d : m.verts) {
        v->push_back({d.pos[0], d.pos[1], d.pos[2]});
        uv->push_back({d.uv[0], d.uv[1]});
    }
    osg::ref_ptr<osg::DrawElementsUInt> tris = new osg::DrawElementsUInt(GL_TRIANGLES);
    for (const auto& t : m.tris) tris->insert(tris->end(), t.begin(), t.end());
    osg::ref_ptr<osg::Vec4Array> c = new osg::Vec4Array;
    c->push_back({1, 1, 1, 1});
    g->setVertexArray(v);
    g->setTexCoordArray(0, uv);
    g->setColorArray(c, osg::Array::BIND_OVERALL);
    g->addPrimitiveSet(tris);
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->setName("dome");
    geode->addDrawable(g);
    dome = root.attach_new("dome");
    dome.osg()->addChild(geode);
    set_bin(dome.osg(), DOME_SORT);

    osg::ref_ptr<osg::Image> img = new osg::Image;
    img->allocateImage(2, GRADIENT_ROWS, 1, GL_RGB, GL_UNSIGNED_BYTE);
    std::memset(img->data(), 0, img->getTotalSizeInBytes());
    img->setInternalTextureFormat(GL_RGB8);
    grad_tex = new osg::Texture2D(img);
    grad_tex->setName("sky gradient");
    grad_tex->setResizeNonPowerOfTwoHint(false);
    grad_tex->setFilter(osg::Texture::MIN_FILTER, osg::Texture::LINEAR);
    grad_tex->setFilter(osg::Texture::MAG_FILTER, osg::Texture::LINEAR);
    grad_tex->setWrap(osg::Texture::WRAP_S, osg::Texture::REPEAT);
    // Clamping keeps linear filtering from blending the top row into the bottom one at the ends of
    // the bowl. Across, repeating is harmless because both columns hold the same colours.
    grad_tex->setWrap(osg::Texture::WRAP_T, osg::Texture::CLAMP_TO_EDGE);
    view3d::set_texture(dome.osg()->getOrCreateStateSet(), grad_tex.get());
}

void Sky::paint_gradient(double h) {
    const SkyColours c = sky_colours(h);
    zenith = c.zenith;
    horizon = osg::Vec3(float(c.horizon[0]), float(c.horizon[1]), float(c.horizon[2]));
    const auto rows = gradient_rows(c.zenith, c.horizon);
    osg::Image* img = grad_tex->getImage();
    // Row 0 is the bottom of the bowl, as OpenGL counts texture rows.
    for (int i = 0; i < GRADIENT_ROWS; ++i) {
        unsigned char* p = img->data(0, unsigned(i));
        std::memcpy(p, rows[i].data(), 3);
        std::memcpy(p + 3, rows[i].data(), 3);
    }
    // Marks the pixels as changed so that OSG uploads them again; without it the old gradient
    // would stay on screen.
    img->dirty();
}

void Sky::build_stars() {
    const std::vector<Star> field = star_field();
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    g->setName("stars");
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec4Array> c = new osg::Vec4Array;
    for (const Star& s : field) {
        v->push_back({s.pos[0], s.pos[1], s.pos[2]});
        c->push_back({s.colour[0], s.colour[1], s.colour[2], s.colour[3]});
    }
    g->setVertexArray(v);
    g->setColorArray(c, osg::Array::BIND_PER_VERTEX);
    g->addPrimitiveSet(new osg::DrawArrays(GL_POINTS, 0, GLsizei(field.size())));
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->setName("stars");
    geode->addDrawable(g);
    stars = root.attach_new("stars");
    stars.osg()->addChild(geode);
    osg::StateSet* ss = stars.osg()->getOrCreateStateSet();
    ss->setAttributeAndModes(new osg::Point(2.6f));
    view3d::set_texture(ss, nullptr);
    set_blend(ss, false);
    set_bin(stars.osg(), STARS_SORT);
    // Stays hidden until an update finds stars_shown set.
    stars.hide();
}

view3d::Node Sky::card(const std::string& name, double size, osg::Texture2D* tex, bool additive, int sort) {
    // Half the size goes each way, so 44 spans -22 to 22 and the node's position is the card's
    // centre.
    view3d::Node n = billboard(root, name, card_geometry(-size / 2, size / 2, -size / 2, size / 2).get());
    textured(n, tex, additive);
    set_bin(n.osg(), sort);
    return n;
}

void Sky::build_bodies() {
    Picture sun_img = load_png({"sky_sun"});
    if (!sun_img) sun_img = shared(paint_disc(128, {255, 244, 190}, {255, 214, 96}, false));
    Picture moon_img = load_png({"sky_moon"});
    if (!moon_img) moon_img = shared(paint_disc(128, {232, 236, 246}, {206, 214, 232}, true));
    sun_halo = card("sun halo", 44,
                    make_tex("sky_glow_sun",
                             [] {
                                 return shared(paint_glow(128, 0.0, {255, 226, 150}));
                             }),
                    true, HALO_SORT);
    // The painter holds the local picture by reference, so make_tex has to call it before
    // build_bodies returns. The body's bin comes after the halo's, which draws the disc over the
    // middle of its glow.
    sun = card("sun", 11, make_tex("sky_sun", [&] { return sun_img; }), false, BODY_SORT);
    moon_halo = card("moon halo", 30,
                     make_tex("sky_glow_moon",
                              [] {
                                  return shared(paint_glow(128, 0.0, {170, 190, 255}));
                              }),
                     true, HALO_SORT);
    moon = card("moon", 8.5, make_tex("sky_moon", [&] { return moon_img; }), false, BODY_SORT);
}

void Sky::build_clouds() {
    cloud_root = root.attach_new("clouds");
    // Set on the parent, the bin is inherited by the cloud cards, which set none themselves.
    set_bin(cloud_root.osg(), CLOUD_SORT);
    clouds.clear();
    cloud_textures.clear();
    for (int n = 1; n <= 4; ++n) {
        const std::string name = "sky_cloud_" + std::to_string(n);
        // The archive is asked inside the painter, so a picture is loaded or painted only when the
        // cache wants it.
        cloud_textures.push_back(make_tex(name, [this, name, n] {
            Picture p = load_png({name});
            return p ? p : shared(paint_cloud(256, 112, n + 1));
        }));
    }
    for (const Cloud& c : cloud_ring()) {
        // The height is 0.44 of the width, close to the painted picture's 112 to 256: a width of
        // 100 gives x from -50 to 50 and z from -22 to 22.
        view3d::Node n =
            billboard(cloud_root, "cloud",
                      card_geometry(-c.width / 2, c.width / 2, -0.22 * c.width, 0.22 * c.width).get());
        // Pictures count from 1 and the vector from 0, so c.picture must lie in 1 to 4.
        textured(n, cloud_textures[size_t(c.picture - 1)], false);
        n.set_pos(osg::Vec3d(c.pos[0], c.pos[1], c.pos[2]));
        clouds.push_back(n);
    }
}

void Sky::update(const osg::Vec3d& cam, double h_now, double now, double rise, double sset) {
    root.set_pos(cam);
    const Vec3 sd = sun_dir(h_now, rise, sset), md = moon_dir(h_now, rise, sset);
    const double h = sd.z;
    sun_h = h;
    // Compares with the hour of the last repaint, not of the last frame, so slow drift adds up:
    // painted at 12.00, it skips 12.03 and repaints at 12.05. The wrap from 23.99 to 0.01 is a
    // difference of 23.98 and repaints too. Between repaints horizon keeps its value while sun_h
    // follows each call.
    if (!hour || std::abs(h_now - *hour) > 0.04) {
        hour = h_now;
        paint_gradient(h);
    }
    // Positions are relative to the root, as fractions of the bowl's radius. The halo's slightly
    // shorter distance does not decide what covers what, since depth is fixed and the bins set the
    // order.
    auto at = [](const Vec3& d, double k) { return osg::Vec3d(d.x, d.y, d.z) * (DOME_R * k); };
    sun.set_pos(at(sd, 0.96));
    sun_halo.set_pos(at(sd, 0.955));
    moon.set_pos(at(md, 0.96));
    moon_halo.set_pos(at(md, 0.955));
    const SkyTints t = sky_tints(h, md.z, now);
    sun.set_colour_scale(vec4(t.sun));
    sun_halo.set_colour_scale(vec4(t.sun_halo));
    moon.set_colour_scale(vec4(t.moon));
    moon_halo.set_colour_scale(vec4(t.moon_halo));
    if (t.stars_shown) {
        stars.show();
        stars.set_colour_scale(vec4(t.stars));
    } else {
        stars.hide();
    }
    // Turning the parent swings the ring about the vertical axis through the camera, while the
    // cards still face the eye.
    cloud_root.set_h(t.cloud_heading);
    cloud_root.set_colour_scale(vec4(t.clouds));
}

}  // namespace sky
