// The sky object without a graphics context: what it builds (dome, stars, bodies, clouds, their
// textures through the cache, pictures from the archive in place of painted ones), and how each
// update places and tints it and when it repaints its gradient.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <osg/Billboard>
#include <osg/Geode>
#include <osg/Geometry>

#include "props/sky.h"
#include "props/sky_parts.h"
#include "window/raster.h"

namespace {

// A texture cache like the renderer's, keeping the picture each texture was made from.
struct Cache {
    // The map holds a reference to each texture, so the bare pointers that maker() hands out stay
    // valid for as long as the Cache lives.
    std::map<std::string, osg::ref_ptr<osg::Texture2D>> textures;
    std::map<std::string, sky::Picture> pictures;
    // Counts cache misses, so a second request for the same name leaves it unchanged.
    int paints = 0;
    // The returned function captures this, so the Cache must outlive any use of it; each test
    // declares the Cache before the Sky for that reason.
    sky::MakeTex maker() {
        return [this](const std::string& name, const std::function<sky::Picture()>& painter) {
            // A hit returns before the painter runs. A texture put in by hand therefore keeps its
            // place and gets no entry in pictures.
            if (auto it = textures.find(name); it != textures.end()) return it->second.get();
            ++paints;
            pictures[name] = painter();
            // The texture stays empty because the tests compare textures by identity and look at
            // the stored picture for its content.
            textures[name] = new osg::Texture2D;
            return textures[name].get();
        };
    }
};

// Makes a picture recognisable by its width alone. release() gives up the surface's first owner so
// that SDL_FreeSurface, passed along here, is the one deleter and the surface is freed once.
sky::Picture marked(int w) {
    return sky::Picture(raster::make_surface(w, 4, true).release(), SDL_FreeSurface);
}

// Gives null when the node's first child is not a billboard. span_of() uses the result unchecked,
// so it may be called just for nodes that hold a card.
osg::Geometry* card_geometry(const view3d::Node& n) {
    auto* bb = dynamic_cast<osg::Billboard*>(n.osg()->getChild(0));
    return bb ? dynamic_cast<osg::Geometry*>(bb->getDrawable(0)) : nullptr;
}

// Returns least x, greatest x, least z, greatest z. The card stands in the x-z plane, so y is left
// out; the reversed starting limits make the first vertex replace all four.
std::array<float, 4> span_of(const view3d::Node& n) {
    auto* v = static_cast<const osg::Vec3Array*>(card_geometry(n)->getVertexArray());
    std::array<float, 4> s{1e9f, -1e9f, 1e9f, -1e9f};
    for (const osg::Vec3& p : *v) {
        s[0] = std::min(s[0], p.x()), s[1] = std::max(s[1], p.x());
        s[2] = std::min(s[2], p.z()), s[3] = std::max(s[3], p.z());
    }
    return s;
}

// Looks at texture unit 0 on the node's own state set, and gives null if the node has none or
// holds no texture there.
const osg::Texture* texture_of(const view3d::Node& n) {
    const osg::StateSet* ss = n.osg()->getStateSet();
    return ss ? dynamic_cast<const osg::Texture*>(ss->getTextureAttribute(0, osg::StateAttribute::TEXTURE))
              : nullptr;
}

void expect_scale(const view3d::Node& n, std::array<double, 4> want, const std::string& what) {
    const osg::Vec4 c = n.colour_scale();
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(c[i], want[i], 1e-4) << what << " channel " << i;
}

TEST(Sky, builds_its_pieces_once_with_their_textures_shared_through_the_cache) {
    Cache cache;
    sky::Sky s(cache.maker());
    // The empty hour means that nothing has been painted for a time of day yet, which makes the
    // first update repaint whatever hour it is given.
    EXPECT_FALSE(s.hour);
    EXPECT_EQ(s.sun_h, 1.0);
    // These starting colours differ from the table's colours for a high sun (zenith 0.14, 0.42,
    // 0.95), so a later change shows that a repaint took place.
    EXPECT_EQ(s.zenith, (sky::Rgb{0.2, 0.4, 0.9}));
    EXPECT_NEAR(s.horizon.x(), 0.6, 1e-6);
    EXPECT_NEAR(s.horizon.z(), 1.0, 1e-6);
    EXPECT_EQ(s.root.name(), "sky");
    EXPECT_EQ(s.dome.name(), "dome");
    ASSERT_TRUE(s.grad_tex);
    EXPECT_EQ(s.grad_tex->getName(), "sky gradient");
    // Two texels across and one row for each of the 64 gradient steps; the colour varies with
    // height alone.
    EXPECT_EQ(s.grad_tex->getImage()->s(), 2);
    EXPECT_EQ(s.grad_tex->getImage()->t(), 64);
    EXPECT_EQ(s.grad_tex->getImage()->getPixelFormat(), GLenum(GL_RGB));
    EXPECT_FALSE(s.load_png({"sky_sun"})) << "no archive: every piece is painted";

    EXPECT_TRUE(s.stars.is_hidden()) << "the stars wait for the night";
    auto* geode = dynamic_cast<osg::Geode*>(s.stars.osg()->getChild(0));
    ASSERT_TRUE(geode);
    EXPECT_EQ(geode->getDrawable(0)->asGeometry()->getVertexArray()->getNumElements(), 520u);
    auto* dome = dynamic_cast<osg::Geode*>(s.dome.osg()->getChild(0))->getDrawable(0)->asGeometry();
    // 15 rings of 29 vertices make 435. Between them lie 14 bands of 28 quads, two triangles each:
    // 14 * 28 * 2 = 784, with three indices apiece.
    EXPECT_EQ(dome->getVertexArray()->getNumElements(), 435u);
    EXPECT_EQ(dome->getPrimitiveSet(0)->getNumIndices(), 784u * 3);

    for (const auto& [node, name] : {std::pair{s.sun_halo, "sun halo"},
                                     {s.sun, "sun"},
                                     {s.moon_halo, "moon halo"},
                                     {s.moon, "moon"},
                                     {s.cloud_root, "clouds"}})
        EXPECT_EQ(node.name(), name);
    // Cards are centred on their node, so half the size appears on either side: the sun is 11
    // wide, the moon 8.5 and the sun's halo 44.
    EXPECT_EQ(span_of(s.sun), (std::array<float, 4>{-5.5f, 5.5f, -5.5f, 5.5f}));
    EXPECT_EQ(span_of(s.moon), (std::array<float, 4>{-4.25f, 4.25f, -4.25f, 4.25f}));
    EXPECT_EQ(span_of(s.sun_halo)[1], 22.0f);

    ASSERT_EQ(s.clouds.size(), 16u);
    const auto ring = sky::cloud_ring();
    // The clouds keep the order of cloud_ring(), which lets the two be compared index by index.
    // Ring pictures count from 1 and cloud_textures from 0, hence the minus one. A cloud 50 wide
    // stands 0.44 * 50 = 22 high.
    for (size_t i = 0; i < ring.size(); ++i) {
        const auto sp = span_of(s.clouds[i]);
        EXPECT_NEAR(sp[1] - sp[0], ring[i].width, 1e-4);
        EXPECT_NEAR(sp[3] - sp[2], 0.44 * ring[i].width, 1e-4);
        EXPECT_EQ(texture_of(s.clouds[i]), s.cloud_textures[size_t(ring[i].picture - 1)]);
        EXPECT_NEAR(s.clouds[i].pos().length(), 93.0, 1e-3);
    }
    // Sixteen cloud cards add just four paints because they share textures. The gradient texture
    // is not among the eight, as it does not go through the cache.
    EXPECT_EQ(cache.paints, 8) << "two glows, two discs, four clouds: " << cache.textures.size();
    EXPECT_EQ(cache.pictures["sky_glow_sun"]->w, 128);
    EXPECT_EQ(cache.pictures["sky_cloud_3"]->w, 256);
}

TEST(Sky, pictures_from_the_archive_replace_the_painted_sun_moon_and_clouds) {
    Cache cache;
    // A sun already in the cache is kept; the moon and the second cloud come from the archive.
    cache.textures["sky_sun"] = new osg::Texture2D;
    // The bare pointer is kept to compare identity later; the cache's own reference keeps the
    // texture alive meanwhile.
    osg::Texture2D* kept_sun = cache.textures["sky_sun"].get();
    std::vector<std::vector<std::string>> asked;
    // An empty Picture tells the sky that the archive has nothing under these names, and the piece
    // is then painted. The widths 20 and 30 match no painted size, so they show where a picture
    // came from.
    sky::Sky s(cache.maker(), [&](const std::vector<std::string>& names) {
        asked.push_back(names);
        if (names[0] == "sky_moon") return marked(20);
        if (names[0] == "sky_cloud_2") return marked(30);
        return sky::Picture();
    });
    EXPECT_EQ(texture_of(s.sun), kept_sun);
    EXPECT_EQ(cache.pictures["sky_moon"]->w, 20);
    EXPECT_EQ(cache.pictures["sky_glow_moon"]->w, 128) << "the halos are always painted";
    EXPECT_EQ(cache.pictures["sky_cloud_2"]->w, 30);
    EXPECT_EQ(cache.pictures["sky_cloud_1"]->w, 256);
    // The sun is asked for even though the cache holds it; the halos never are.
    EXPECT_EQ(asked.front(), std::vector<std::string>{"sky_sun"});
    for (const auto& a : asked) EXPECT_EQ(a[0].find("glow"), std::string::npos);
}

TEST(Sky, noon_and_midnight_place_and_tint_the_pieces) {
    Cache cache;
    sky::Sky s(cache.maker());
    // The root moves to the given eye position and the pieces are placed relative to it, so the
    // checks on their positions below leave (3, 4, 1.9) out.
    s.update({3, 4, 1.9}, 12.0, 0.0);
    EXPECT_EQ(s.root.pos(), osg::Vec3d(3, 4, 1.9));
    const sky::Vec3 sd = sky::sun_dir(12);
    EXPECT_NEAR(s.sun_h, sd.z, 1e-12);
    // The sun lies 96 along its direction, inside the dome's radius of 100. Its halo, at 95.5, is
    // slightly nearer the eye than the disc.
    EXPECT_NEAR((s.sun.pos() - osg::Vec3d(sd.x, sd.y, sd.z) * 96.0).length(), 0, 1e-9);
    EXPECT_NEAR(s.sun_halo.pos().length(), 95.5, 1e-9);
    EXPECT_NEAR(s.moon.pos().length(), 96, 1e-9);
    expect_scale(s.sun, {1, 1, 1, 1}, "noon sun");
    expect_scale(s.sun_halo, {1, 1, 1, 0.55}, "noon halo");
    EXPECT_EQ(s.moon.colour_scale().a(), 0);
    EXPECT_EQ(s.moon_halo.colour_scale().a(), 0);
    EXPECT_TRUE(s.stars.is_hidden());
    expect_scale(s.cloud_root, {1, 1, 1, 1}, "noon clouds");
    const sky::SkyColours noon = sky::sky_colours(sd.z);
    EXPECT_EQ(s.zenith, noon.zenith);
    EXPECT_NEAR(s.horizon.y(), noon.horizon[1], 1e-6);

    // Half a day away from the last repaint, so this update must repaint the gradient as well as
    // move the pieces; the horizon check at the end relies on that.
    s.update({0, 0, 0}, 0.0, 10.0);
    expect_scale(s.sun, {1, 0.85, 0.55, 0}, "midnight sun");
    EXPECT_EQ(s.sun_halo.colour_scale().a(), 0);
    EXPECT_NEAR(s.moon.colour_scale().a(), 1, 1e-6);
    EXPECT_NEAR(s.moon_halo.colour_scale().a(), 0.5, 1e-6);
    EXPECT_FALSE(s.stars.is_hidden());
    // At now = 10 the sine's argument is 17. sin(17) is about -0.961, so the stars stand at
    // roughly 0.82 - 0.173 = 0.647 of full strength.
    EXPECT_NEAR(s.stars.colour_scale().a(), 0.82 + 0.18 * std::sin(17.0), 1e-5);
    expect_scale(s.cloud_root, {0.3, 0.34, 0.5, 1}, "midnight clouds");
    // The clouds turn 0.35 degrees per unit of the clock: 10 * 0.35 = 3.5.
    EXPECT_NEAR(s.cloud_root.hpr().x(), 3.5, 1e-6);
    EXPECT_LT(s.horizon.z(), 0.2) << "a night-blue horizon";
}

TEST(Sky, the_gradient_is_repainted_only_when_the_hour_moves_on) {
    Cache cache;
    sky::Sky s(cache.maker());
    struct Step {
        double hour;
        double stored;  // the hour of the last repaint after the call
    };
    // From a repaint at 12: small moves either way keep it; past 0.04 it is repainted; a slow
    // clock repaints once it is more than 0.04 past the last repaint; a wrap repaints at once.
    const Step steps[] = {{12.0, 12.0}, {12.03, 12.0}, {12.05, 12.05}, {12.07, 12.05}, {12.09, 12.05},
                          {12.1, 12.1}, {12.06, 12.1}, {12.04, 12.04}, {23.99, 23.99}, {0.0, 0.0}};
    // The steps share one Sky and must run in this order, since each is judged against the hour
    // stored by an earlier one. After the repaint at 12.1, going back to 12.06 keeps it, while
    // 12.04 is 0.06 away and repaints.
    for (const Step& st : steps) {
        s.update({0, 0, 0}, st.hour, 0.0);
        ASSERT_TRUE(s.hour);
        EXPECT_DOUBLE_EQ(*s.hour, st.stored) << "after " << st.hour;
    }
    // 0.01 is too close to the stored 0.0 to cause a repaint by itself, so the new stored hour can
    // come just from the reset.
    s.hour.reset();
    s.update({0, 0, 0}, 0.01, 0.0);
    EXPECT_DOUBLE_EQ(*s.hour, 0.01) << "a cleared hour always repaints";
}

TEST(Sky, the_gradient_image_holds_each_row_twice) {
    Cache cache;
    sky::Sky s(cache.maker());
    // Takes the sun's height, not an hour, and sets the zenith colour and the image directly.
    s.paint_gradient(1.0);
    EXPECT_EQ(s.zenith, (sky::Rgb{0.14, 0.42, 0.95}));
    const osg::Image* img = s.grad_tex->getImage();
    // 2 texels * 64 rows * 3 bytes = 384, which also shows that the 6-byte rows carry no padding.
    ASSERT_EQ(img->getTotalSizeInBytes(), 384u);
    // Row 0 is the horizon end of the gradient and row 63 the zenith end.
    const unsigned char* bottom = img->data(0, 0);
    const unsigned char* top = img->data(0, 63);
    // Six bytes span both texels of the row, so the repeated triple proves that they match.
    // Channels are cut, not rounded: the zenith's red is 0.14 * 255 = 35.7, stored as 35.
    EXPECT_EQ((std::array<int, 6>{bottom[0], bottom[1], bottom[2], bottom[3], bottom[4], bottom[5]}),
              (std::array<int, 6>{130, 177, 216, 130, 177, 216}));
    EXPECT_EQ((std::array<int, 3>{top[0], top[1], top[2]}), (std::array<int, 3>{35, 107, 242}));
    EXPECT_FALSE(s.hour) << "painting leaves the hour to the update";
    EXPECT_EQ(s.sun_h, 1.0);
}

}  // namespace
