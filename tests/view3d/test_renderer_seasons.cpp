// The holiday seasons in the 3D view: once handed the game, the season is polled every frame, and
// a change of season has the renderer build the hero's map again.
#include "holiday/holiday.h"
#include "tests/view3d/renderer_fixture.h"

namespace {

using test_support::RendererTest;

class Seasons3d : public RendererTest {
  protected:
    void TearDown() override {
        holiday::G = nullptr;
        holiday::cheat.reset();
        holiday::_last.reset();
        game_clock::set_local_date(std::nullopt);
        RendererTest::TearDown();
    }
};

TEST_F(Seasons3d, the_renderer_polls_the_season_and_builds_its_maps_again_when_it_changes) {
    game_clock::set_local_date(game_clock::LocalDate{2026, 6, 1});
    int built = 0;
    r->build_map = [&](view3d::Renderer3D&, gravindor::grid_map& loc) {
        ++built;
        return bare_record(loc);
    };
    play_on(make_map("Test Room"));
    transparent_overlay();
    holiday::install(gravindor::game_context());
    const std::int64_t before = holiday::version;
    r->update(game_clock::now());
    EXPECT_EQ(holiday::version, before + 1) << "the first frame's poll always refreshes";
    EXPECT_EQ(built, 1);
    EXPECT_EQ(holiday::holiday_hooks::view_indoor(), std::optional<bool>(true));
    r->update(game_clock::now());
    EXPECT_EQ(built, 1);
    holiday::set_cheat("christmas");
    EXPECT_EQ(r->cur, nullptr) << "the renderer forgot its maps";
    EXPECT_EQ(r->seasons.mode(), "christmas");
    r->update(game_clock::now());
    EXPECT_EQ(built, 2);
}

}  // namespace
