// The builder's change to a map reaches the 3D view at once: the built scene is dropped, and the next
// frame builds the map again from the changed data.
#include "builder/builder.h"
#include "tests/view3d/renderer_fixture.h"
#include "view3d/map_info.h"
#include "view3d/map_record.h"

namespace test_support {
namespace {

TEST_F(RendererTest, a_wall_given_a_look_in_the_builder_is_drawn_with_it_on_the_next_frame) {
    view3d::install_map_geometry(*r);
    gravindor::grid_map& yard = make_map("Yard", {{"walls", Json::parse(R"([["fence", [5, 5, 5, 8]]])")}});
    play_on(yard);
    transparent_overlay();
    r->update(game_clock::now());
    ASSERT_EQ(r->cur_loc, &yard);
    EXPECT_EQ(*r->cur->info->walls.find({5, 5}), "fence");

    yard.field("walls")[0].push_back({{"style", "palisade"}});
    builder::refresh_view(yard);
    EXPECT_EQ(r->cur, nullptr);
    r->update(game_clock::now());
    ASSERT_EQ(r->cur_loc, &yard);
    EXPECT_EQ(*r->cur->info->walls.find({5, 5}), "~palisade");
}

}  // namespace
}  // namespace test_support
