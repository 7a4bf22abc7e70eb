// Every holiday prop drawn by the 3D view off screen into one contact sheet,
// build/pictures/holiday_props.png, for a person to look at: the seasonal fixtures on a plain floor
// with their candle flames drawn, the wall decorations on a piece of wall, and the hat and the
// nine masks on a plain head of the figures' proportions.
#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "core/clock.h"
#include "props/art.h"
#include "tests/holiday/holiday_props_fixture.h"
#include "tests/support/gl_display.h"
#include "tests/support/scratch_folder.h"
#include "view3d/mesh_node.h"
#include "view3d/render3d.h"
#include "view3d/view3d.h"
#include "view3d/world_shader.h"
#include "window/raster.h"

namespace {

constexpr int kCell = 240;
const osg::Vec3 kBackground(0.18f, 0.2f, 0.25f);

int drawn_pixels(SDL_Surface* pic) {
    int n = 0;
    for (int y = 0; y < pic->h; ++y)
        for (int x = 0; x < pic->w; ++x) {
            const auto* p = static_cast<const unsigned char*>(pic->pixels) + y * pic->pitch + x * 3;
            if (std::abs(p[0] - int(kBackground.x() * 255)) + std::abs(p[1] - int(kBackground.y() * 255)) +
                    std::abs(p[2] - int(kBackground.z() * 255)) >
                12)
                ++n;
        }
    return n;
}

using holiday_props_test::HolidayProps;

TEST_F(HolidayProps, every_holiday_prop_in_the_3d_view_for_a_person_to_look_at) {
    testsupport::gl_display();
    test_support::ScratchFolder folder{"holiday3d"};
    gameclock::use_virtual_clock();
    ASSERT_TRUE(view3d::start({kCell, kCell}, "holiday props", std::nullopt, true));
    view3d::Engine& eng = *view3d::engine;
    eng.set_background(kBackground.x(), kBackground.y(), kBackground.z());
    osg::ref_ptr<osg::Group> world = new osg::Group;
    view3d::WorldShader shader;
    shader.install(world->getOrCreateStateSet());
    shader.set_ambient({0.42f, 0.42f, 0.46f});
    shader.set_sun({0.45f, 0.75f, -0.8f}, {0.85f, 0.82f, 0.74f});
    eng.root()->addChild(world);
    std::map<std::string, osg::ref_ptr<osg::Texture2D>> painted;
    const view3d::MaterialTextures textures = [&](const std::string& mat) {
        const std::string name = view3d::prop_texture_name(mat);
        auto& tex = painted[name];
        if (!tex) tex = render3d::surf_to_tex(art::make_texture(name, {}, 128).get());
        return tex;
    };

    const auto sheet = holiday_props_test::holiday_sheet();
    const int cols = 7, rows = int(sheet.size() + cols - 1) / cols;
    raster::Surface pic = raster::make_surface(cols * kCell, rows * kCell, false);
    raster::fill(pic.get(), raster::rgb(20, 22, 28));
    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font* font = TTF_OpenFont(test_support::font_path().c_str(), 14);
    ASSERT_NE(font, nullptr);

    for (size_t i = 0; i < sheet.size(); ++i) {
        const auto& s = sheet[i];
        SCOPED_TRACE(s.label);
        props::Builder prop, ground;
        osg::Vec3d towards_eye(0.5, -0.86, 0.55);
        if (s.kind.rfind("hang:", 0) == 0) {
            // A piece of wall whose south face looks at the viewer, the decoration on it.
            prop = hanging(s.kind.substr(5), s.record, 0, 1);
            const auto b = holiday_props_test::bounds(prop);
            ground.box("plain", -0.6, 0.6, 0.5, 0.7, b.z0 - 0.25, b.z1 + 0.15, {0.7, 0.66, 0.6});
            towards_eye = {0.15, -1.0, 0.1};
        } else if (s.kind == "hat" || s.kind == "mask") {
            // A head of flesh as the figures make it: centred 0.07 + r above the joint.
            const double r = 0.15;
            ground.blob("plain", 0, 0, 0.07 + r, 0.85 * r, 0.95 * r, 1.05 * r, {0.86, 0.68, 0.56}, {0.0, 16, 12, false});
            ground.box("plain", -0.05, 0.05, -0.05, 0.05, -0.2, 0.07, {0.86, 0.68, 0.56});
            prop = s.kind == "hat" ? holiday_props::santa_hat_mesh(1.0, r, s.seed) : holiday_props::mask_mesh(1.0, r, s.seed);
            towards_eye = {0.55, -0.9, 0.25};
        } else {
            auto [b, flames] = fixture(s.kind, s.record, s.seed);
            prop = std::move(b);
            // What the scenery lights as flickering flames, drawn here as still ones.
            for (const auto& f : flames.fsrc) props::add_flame_cards(prop, f.x, f.y, f.z, f.size, f.colour);
            ground.box("plain", -0.8, 0.8, -0.8, 0.8, -0.02, 0, {0.46, 0.45, 0.42});
        }
        osg::ref_ptr<osg::MatrixTransform> node = view3d::mesh_node(prop, s.kind, textures);
        world->removeChildren(0, world->getNumChildren());
        world->addChild(view3d::mesh_node(ground, "ground", textures));
        world->addChild(node);
        const osg::BoundingSphere bound = node->getBound();
        const double vfov = 32, dist = bound.radius() / std::sin(vfov / 2 * M_PI / 180) * 1.1;
        towards_eye.normalize();
        eng.camera()->setProjectionMatrixAsPerspective(vfov, 1.0, 0.02, 100);
        eng.camera()->setViewMatrixAsLookAt(bound.center() + towards_eye * dist, bound.center(), {0, 0, 1});
        std::shared_ptr<SDL_Surface> frame = eng.grab_frame();
        EXPECT_GT(drawn_pixels(frame.get()), kCell * kCell / 20);
        raster::blit(pic.get(), frame.get(), int(i % cols) * kCell, int(i / cols) * kCell);
        raster::Surface label = raster::render_text(font, s.label, raster::rgb(235, 235, 225));
        raster::blit(pic.get(), label.get(), int(i % cols) * kCell + 6, int(i / cols) * kCell + 4);
    }
    TTF_CloseFont(font);
    TTF_Quit();
    const auto dir = std::filesystem::path(GRAVINDOR_BINARY_DIR) / "pictures";
    std::filesystem::create_directories(dir);
    ASSERT_EQ(IMG_SavePNG(pic.get(), (dir / "holiday_props.png").c_str()), 0) << IMG_GetError();
    view3d::stop();
}

}  // namespace
