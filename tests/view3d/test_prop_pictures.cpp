// Every prop kind and chest style drawn by the 3D view off screen, each on a plain floor under the
// world shader's sun, into one contact sheet, build/pictures/props.png, for a person to look at.
// The materials take the painted prop textures, as the renderer's cache would hand them out.
#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "base/game_clock.h"
#include "props/art.h"
#include "props/props.h"
#include "tests/support/gl_display.h"
#include "tests/support/picture_sheet.h"
#include "tests/support/prop_sheet.h"
#include "tests/support/scratch_folder.h"
#include "view3d/mesh_node.h"
#include "view3d/renderer.h"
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
    test_support::LabelledSheet pic(sheet.size(), 6, kCell);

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
        test_support::frame_sphere(eng.camera(), prop->getBound(), {0.5, -0.86, 0.55});

        std::shared_ptr<SDL_Surface> frame = eng.grab_frame();
        ASSERT_EQ(frame->w, kCell);
        EXPECT_GT(test_support::drawn_pixels(frame.get(), kBackground), kCell * kCell / 20);
        pic.put(i, frame.get(), s.label);
    }
    pic.save("props.png");
    props::clear_tables();
    view3d::stop();
}
