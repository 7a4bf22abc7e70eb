// The positional audio and the concerts over the real 3D view: the renderer's frame feeds the
// listener, the view's settings decide the muffling, and the concert lights the renderer's stage.

#include "audio3d/audio3d.h"
#include "audio3d/concert.h"
#include "tests/view3d/renderer_fixture.h"
#include "view3d/startup3d.h"

namespace test_support {
namespace {

TEST_F(RendererTest, the_renderers_frames_place_the_listener_and_the_concert_reaches_its_stage_lights) {
    view3d::install_into_game();
    gravindor::grid_map& square = make_map("Square");
    play_on(square, 10, 10, "left");
    audio3d::Spatial* sp = audio3d::start(gravindor::game_context(),
                                          [] { return audio3d::Device::open_loopback(44100, false); });
    ASSERT_TRUE(sp->ok());
    ASSERT_TRUE(r->audio);
    transparent_overlay();
    for (int i = 0; i < 3; ++i) {
        game_clock::advance(1.0 / 60);
        r->update(game_clock::now());
    }
    ASSERT_TRUE(sp->listener);
    EXPECT_NEAR((*sp->listener)[0], 10, 0.05);
    EXPECT_NEAR((*sp->listener)[1], 10, 0.05);
    EXPECT_NEAR((*sp->listener)[2], 90, 0.5);

    EXPECT_TRUE(sp->muffling_on());
    view3d::engine->cfg["muffle"] = false;
    EXPECT_FALSE(sp->muffling_on());

    std::optional<concert::StageLights> lights = concert::renderer();
    ASSERT_TRUE(lights);
    *lights->stage_target = 1.0;
    *lights->stage_loc = &square;
    EXPECT_EQ(r->stage_target, 1.0);
    EXPECT_EQ(r->stage_loc, &square);
    audio3d::spatial.reset();
}

}  // namespace
}  // namespace test_support
