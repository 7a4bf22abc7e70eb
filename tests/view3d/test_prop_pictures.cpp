// Every prop kind and chest style drawn by the 3D view off screen, each on a plain floor under the
// world shader's sun, into one contact sheet, build/pictures/props.png, for a person to look at.
// The materials take the painted prop textures, as the renderer's cache would hand them out.
#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "core/clock.h"
#include "props/art.h"
#include "props/props.h"
#include "tests/support/gl_display.h"
#include "tests/support/picture_sheet.h"
#include "tests/support/prop_sheet.h"
#include "tests/support/scratch_folder.h"
#include "view3d/mesh_node.h"
#include "view3d/render3d.h"
#include "view3d/view3d.h"
#include "view3d/world_shader.h"
#include "window/raster.h"

namespace {

constexpr int kCell = 260;
const osg::Vec3 kBackground(0.18f, 0.2f, 0.25f);

}  // namespace

TEST(PropPictures, every_prop_kind_on_a_plain_floor_for_a_person_to_look_at) {
    test_support::ScratchFolder folder{"props3d"};
    // The sun's light travels from the front left and above towards the back right.
    osg::ref_ptr<osg::Group> world = test_support::sheet_world({kCell, kCell}, "props", kBackground, {0.45f, 0.75f, -0.8f});
    ASSERT_TRUE(world);
    view3d::Engine& eng = *view3d::engine;

    const view3d::MaterialTextures textures = test_support::painted_prop_textures();

    props::clear_tables();
    props::register_furniture();
    const auto sheet = test_support::prop_sheet();
    const int cols = 6, rows = int(sheet.size() + cols - 1) / cols;
    raster::Surface pic = raster::make_surface(cols * kCell, rows * kCell, false);
    raster::fill(pic.get(), raster::rgb(20, 22, 28));
    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font* font = TTF_OpenFont(test_support::font_path().c_str(), 14);
    ASSERT_NE(font, nullptr);

    for (size_t i = 0; i < sheet.size(); ++i) {
        const auto& s = sheet[i];
        SCOPED_TRACE(s.label);
        auto b = props::make(s.kind, s.w, s.d, s.H, s.name, 1234, s.extra);
        ASSERT_TRUE(b);
        osg::ref_ptr<osg::MatrixTransform> prop = view3d::mesh_node(*b, s.kind, textures);
        props::Builder ground;
        const double f = std::max({s.w, s.d, 1.0}) * 0.75;
        ground.box("plain", -f, f, -f, f, -0.02, 0, {0.46, 0.45, 0.42});
        world->removeChildren(0, world->getNumChildren());
        world->addChild(view3d::mesh_node(ground, "floor", textures));
        world->addChild(prop);

        // Framed from the front right and above, the prop's bounding sphere filling the view.
        const osg::BoundingSphere bound = prop->getBound();
        const double vfov = 32, dist = bound.radius() / std::sin(vfov / 2 * M_PI / 180) * 1.05;
        osg::Vec3d towards_eye(0.5, -0.86, 0.55);
        towards_eye.normalize();
        eng.camera()->setProjectionMatrixAsPerspective(vfov, 1.0, 0.05, 100);
        eng.camera()->setViewMatrixAsLookAt(bound.center() + towards_eye * dist, bound.center(), {0, 0, 1});

        std::shared_ptr<SDL_Surface> frame = eng.grab_frame();
        ASSERT_EQ(frame->w, kCell);
        EXPECT_GT(test_support::drawn_pixels(frame.get(), kBackground), kCell * kCell / 20);
        raster::blit(pic.get(), frame.get(), int(i % cols) * kCell, int(i / cols) * kCell);
        raster::Surface label = raster::render_text(font, s.label, raster::rgb(235, 235, 225));
        raster::blit(pic.get(), label.get(), int(i % cols) * kCell + 6, int(i / cols) * kCell + 4);
    }
    TTF_CloseFont(font);
    TTF_Quit();
    test_support::save_picture(pic.get(), "props.png");
    props::clear_tables();
    view3d::stop();
}
