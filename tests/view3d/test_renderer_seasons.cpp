// The holiday seasons in the 3D view: once handed the game, the season is polled every frame, and
// a change of season has the renderer build the hero's map again; the arrival sentence of a room
// the view shows indoors.
#include "holiday/holiday.h"
#include "holiday/holiday_detail.h"
#include "tests/view3d/renderer_fixture.h"

namespace {

using test_support::RendererTest;

// The season's state lives in globals that outlast a test, so the teardown clears the game
// pointer, the cheat, the remembered season and the pinned date before the base fixture goes.
// Without it a "christmas" cheat would still be set when the next test starts.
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
    // The date is pinned so that the outcome does not hang on the day the tests are run.
    game_clock::set_local_date(game_clock::LocalDate{2026, 6, 1});
    int built = 0;
    r->build_map = [&](view3d::Renderer3D&, gravindor::grid_map& loc) {
        ++built;
        return bare_record(loc);
    };
    play_on(make_map("Test Room"));
    transparent_overlay();
    holiday::install(gravindor::game_context());
    // The version is a global counter that earlier tests may have moved, so only its step is
    // checked, not its value.
    const std::int64_t before = holiday::version;
    r->update(game_clock::now());
    EXPECT_EQ(holiday::version, before + 1) << "the first frame's poll always refreshes";
    EXPECT_EQ(built, 1);
    EXPECT_EQ(holiday::detail::view_indoor(), std::optional<bool>(true));
    // A second poll with the season unchanged must leave the built map alone, so the count stays
    // at 1.
    r->update(game_clock::now());
    EXPECT_EQ(built, 1);
    // The change works in two steps: the cheat empties r->cur at once, and the next update builds
    // the map, taking the count from 1 to 2.
    holiday::set_cheat("christmas");
    EXPECT_EQ(r->cur, nullptr) << "the renderer forgot its maps";
    EXPECT_EQ(r->seasons.mode(), "christmas");
    r->update(game_clock::now());
    EXPECT_EQ(built, 2);
}

TEST_F(Seasons3d, the_arrival_sentence_of_a_room_the_view_shows_indoors_has_no_weather) {
    r->build_map = [](view3d::Renderer3D&, gravindor::grid_map& loc) { return bare_record(loc); };
    transparent_overlay();
    holiday::install(gravindor::game_context());
    struct Case {
        const char* cheat;
        int day;  // of July; with the Christmas cheat the menorah's night is day mod 8 + 1
        const char* room;
        Json map;
        std::string sentence;
    };
    const Json table = Json::parse(R"([{"kind": "table", "coords": [5, 5, 5, 5]}])");
    // Day 8 gives 8 mod 8 + 1 = 1, worded as the first candle; day 12 gives 4 + 1 = 5 candles. The
    // dungeon room gets no sentence even with the Christmas cheat on.
    const std::vector<Case> cases = {
        {"christmas", 8, "Study", {{"border", "wall"}, {"fixtures", table}},
         "Garlands, ribbons and lights are strung along the walls, a decorated Christmas tree stands in a corner, "
         "and a menorah burns with its first candle and the shamash."},
        {"christmas", 12, "Study", {{"border", "wall"}, {"fixtures", table}},
         "Garlands, ribbons and lights are strung along the walls, a decorated Christmas tree stands in a corner, "
         "and a menorah burns with 5 candles and the shamash."},
        {"christmas", 9, "Crypt", {{"border", "wall"}, {"dungeon", 1}}, ""},
        {"halloween", 9, "Study", {{"border", "wall"}, {"fixtures", table}},
         "Jack-o'-lanterns grin and glow and cobwebs hang in the corners."},
    };
    int n = 0;
    for (const Case& c : cases) {
        holiday::set_cheat(c.cheat);
        game_clock::set_local_date(game_clock::LocalDate{2026, 7, c.day});
        // "Study" comes up three times, so the running number gives each room a name of its own,
        // such as "Study 1" and "Study 2".
        gravindor::grid_map& room = make_map(std::string(c.room) + " " + std::to_string(++n), c.map);
        play_on(room);
        r->update(game_clock::now());
        // The wanted sentences hold for a room seen indoors, so the test stops here if the view
        // has not reported that.
        ASSERT_EQ(holiday::detail::view_indoor(), std::optional<bool>(true)) << room.name();
        EXPECT_EQ(holiday::entry_line(*room.info), c.sentence) << room.name();
    }
    // Wide open floor inside walls far from every corner: the ghost is all it gets besides bats.
    holiday::set_cheat("halloween");
    gravindor::grid_map& hall = make_map("Hall", {{"coords", {0, 30, 0, 30}}});
    play_on(hall);
    r->update(game_clock::now());
    const holiday::Decorations& dec = holiday::build(*hall.info);
    bool webs = false, jacks = false;
    for (const Json& h : dec.hangings) webs = webs || h["type"] == "web";
    for (const Json& d : dec.fixtures) jacks = jacks || d["kind"] == "jack";
    // A web or a jack would put words in the Halloween sentence, so an empty one is wanted only
    // when the hall got neither.
    if (!webs && !jacks) {
        EXPECT_EQ(holiday::entry_line(*hall.info), "");
    }
}

}  // namespace
