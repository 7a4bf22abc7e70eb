// The season's hand-over and refresh: when the key is looked at, what a refresh rebuilds, and what
// it logs when a step fails.

#include "combat/cheats.h"
#include "tests/holiday/holiday_fixture.h"

namespace holiday_test {
namespace {

class Refresh : public Season {
  protected:
    // Three small maps, each holding a wall a solid fixture made once, which no fixture of the
    // map makes now: a sync of its walls drops it.
    void three_maps() {
        for (const char* name : {"Hall", "Barn", "Mill"}) with_stale_wall(add_map(name));
    }
    static void with_stale_wall(grid_map& loc) {
        loc.field("walls") = Json::array({Json::array({"old tree", {1, 1, 1, 1}, {{"fixture", true}}})});
    }
    // The maps, in order, whose walls were synced: their stale fixture wall is gone.
    static std::vector<std::string> synced() {
        std::vector<std::string> out;
        for (grid_map* loc : world_list) {
            const Json& walls = loc->field("walls");
            if (!walls.is_array()) continue;
            const bool stale = std::any_of(walls.begin(), walls.end(), [](const Json& w) { return w[0] == "old tree"; });
            if (!stale) out.push_back(loc->name());
        }
        return out;
    }
    // The lines of the log that say the renderer could not be told of the season.
    static long renderer_lines(const std::string& log) {
        long n = 0;
        for (std::size_t at = log.find("[holiday] renderer: "); at != std::string::npos;
             at = log.find("[holiday] renderer: ", at + 1))
            ++n;
        return n;
    }
};

TEST_F(Refresh, the_first_poll_refreshes_even_out_of_season_and_a_second_does_not) {
    holiday::install(game_context());
    // No 3D view runs: each refresh tells the view, and the log says it was not there.
    testing::internal::CaptureStderr();
    holiday::poll();
    EXPECT_EQ(holiday::version, 1);
    EXPECT_EQ(holiday::_last, (holiday::Key{std::nullopt, 0}));
    holiday::poll();
    EXPECT_EQ(holiday::version, 1);
    // The day rolls into December: the next poll sees a new key.
    on({2026, 12, 1});
    holiday::poll();
    EXPECT_EQ(holiday::version, 2);
    EXPECT_EQ(renderer_lines(testing::internal::GetCapturedStderr()), 2);
}

TEST_F(Refresh, before_install_only_the_key_version_and_cache_change_and_nothing_is_logged) {
    three_maps();
    testing::internal::CaptureStderr();
    holiday::refresh();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(holiday::version, 1);
    EXPECT_TRUE(holiday::_last.has_value());
    EXPECT_TRUE(synced().empty());
}

TEST_F(Refresh, without_a_3d_view_a_cheat_still_syncs_every_map_and_logs_the_renderer_once) {
    three_maps();
    holiday::install(game_context());
    testing::internal::CaptureStderr();
    holiday::set_cheat("christmas");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(synced(), (std::vector<std::string>{"Hall", "Barn", "Mill"}));
    EXPECT_EQ(log.rfind("[holiday] renderer: ", 0), 0u) << log;
    EXPECT_NE(log.find("no 3D view"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

TEST_F(Refresh, a_map_that_fails_to_sync_ends_the_walls_step_but_the_renderer_is_still_told) {
    three_maps();
    with_stale_wall(add_map("Cellar"));
    // The Mill's walls are no list: its sync fails.
    world_list[2].field("walls") = "broken";
    holiday::install(game_context());
    testing::internal::CaptureStderr();
    holiday::refresh();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(synced(), (std::vector<std::string>{"Hall", "Barn"}));
    EXPECT_EQ(renderer_lines(log), 1) << "the renderer is still told: " << log;
    EXPECT_NE(log.find("[holiday] walls: std::invalid_argument('sync_walls: walls is \"broken\", not a list')"),
              std::string::npos)
        << log;
}

TEST_F(Refresh, set_cheat_always_refreshes_and_clear_cheat_only_when_a_cheat_is_on) {
    holiday::install(game_context());
    holiday::clear_cheat();
    EXPECT_EQ(holiday::version, 0);
    holiday::set_cheat("halloween");
    holiday::set_cheat("halloween");
    EXPECT_EQ(holiday::version, 2);
    EXPECT_EQ(holiday::mode(), "halloween");
    holiday::clear_cheat();
    EXPECT_EQ(holiday::version, 3);
    EXPECT_EQ(holiday::mode(), std::nullopt);
    holiday::clear_cheat();
    EXPECT_EQ(holiday::version, 3);
}

TEST_F(Refresh, the_cheat_words_set_and_clear_the_season_through_the_cheat_menu) {
    holiday::install(game_context());
    keys->after_reads(3).type("harnefolky");
    keys->press(SDLK_RETURN);
    cheat_menu();
    EXPECT_EQ(holiday::mode(), "halloween");
    EXPECT_EQ(holiday::version, 1);
    keys->after_reads(3).type("clear");
    keys->press(SDLK_RETURN);
    cheat_menu();
    EXPECT_EQ(holiday::mode(), std::nullopt);
    EXPECT_EQ(holiday::version, 2);
}

TEST_F(Refresh, a_refresh_remakes_the_walls_of_solid_decorations) {
    grid_map& hall = add_map("Great hall", {{"border", "wall"}, {"coords", {0, 8, 0, 8}}});
    holiday::install(game_context());
    auto fixture_walls = [&] {
        int n = 0;
        for (const Json& w : hall.field("walls"))
            if (w.size() > 2 && w[2].value("fixture", false)) ++n;
        return n;
    };
    EXPECT_EQ(fixture_walls(), 0);
    holiday::set_cheat("christmas");
    EXPECT_GE(fixture_walls(), 1) << "the tree is solid";
    holiday::clear_cheat();
    EXPECT_EQ(fixture_walls(), 0);
}

}  // namespace
}  // namespace holiday_test
