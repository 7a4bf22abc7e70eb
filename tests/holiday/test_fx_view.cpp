// The seasonal effects in the renderer: the weather's shells, the fog and shade each season asks
// for, the fly-pasts on the virtual clock (announced only when the view may speak, heard moving
// across through the positional audio), and pictures of snow, mist and a sleigh.
#include <osg/Geode>
#include <osg/Geometry>

#include <cmath>

#include "audio3d/audio3d.h"
#include "audio/mixer.h"
#include "core/game_state.h"
#include "base/rng.h"
#include "world_sound/world_sound.h"
#include "holiday/holiday.h"
#include "holiday/holiday_fx.h"
#include "tests/audio3d/audio3d_fixture.h"
#include "tests/support/demo_world.h"
#include "tests/view3d/renderer_fixture.h"
#include "view3d/map_record.h"

namespace {

using holiday_fx::FX;

// Runs the effects on a virtual clock, so nothing moves until a test advances the time and draws a
// frame. The season is forced through the cheat, and announcements are collected instead of
// spoken.
class SeasonFxView : public test_support::RendererTest {
  protected:
    void SetUp() override {
        RendererTest::SetUp();
        // The waits between fly-pasts are drawn at random, so a fixed seed keeps each run alike.
        rng::seed(7);
        // June belongs to neither season, so the weather comes from the cheat alone.
        game_clock::set_local_date(game_clock::LocalDate{2026, 6, 1});
        said.clear();
        gravindor::game_context().fasttalk = [this](const std::string& s) { said.push_back(s); };
        // Together with the hook above, this leaves the view free to speak unless a test makes the
        // hero busy.
        gravindor::game_context().in_combat = [] { return false; };
        gravindor::game_context().bearing_words = [](double dx, double dy) { return gravindor::bearing_words(dx, dy); };
    }
    void TearDown() override {
        // The cheat and the date are global and would carry over into the next test.
        holiday::cheat.reset();
        game_clock::set_local_date(std::nullopt);
        RendererTest::TearDown();
        // Goes after the base teardown, because a test may have left the renderer a callback with
        // a bare pointer to this object, and before the mixer is closed.
        audio3d::spatial.reset();
        if (mixer::is_init()) mixer::quit();
    }
    // The cast to a reference throws if the renderer holds some other kind of effects, so a wrong
    // set-up fails at once.
    FX& fx() { return dynamic_cast<FX&>(*r->fx); }
    void frame() { r->update(game_clock::now()); }
    void season(const char* m) { holiday::cheat = m; }
    gravindor::grid_map& green() { return make_map("Green", {{"border", nullptr}}); }
    // Out of doors in the season already set, until the first fly-past is under way.
    bool first_flight() {
        play_on(green());
        transparent_overlay();
        // This first frame only sets the time of the fly-past, 12 to 24 s ahead. The clock then
        // passes the latest of these, and the second frame starts the flight. Without the first
        // frame there would be no schedule to pass.
        frame();
        game_clock::advance(25);
        frame();
        return fx().flight.has_value();
    }
    // Moves the flight under way so it runs west to east past the camera, `ahead` units north.
    void across_the_view(double ahead) {
        // Changes only the path and leaves the start time alone, so the flight keeps its progress
        // and still passes the nearest point at half way.
        const osg::Vec3d cam = r->camera.pos();
        fx().flight->c = {cam.x(), cam.y() + ahead};
        fx().flight->t = {1.0, 0.0};
    }

    std::vector<std::string> said;
};

double alpha_of(const view3d::Node& n) { return n.colour_scale().a(); }

TEST_F(SeasonFxView, each_season_shows_its_weather_fog_and_shade_only_out_of_doors) {
    struct Case {
        const char* season;
        bool outdoors;
        bool snow, mist;
        double fog_near, fog_far;
        float shade;
    };
    // The order matters. The indoor rows come after the outdoor ones, when snow and mist have
    // already been built, so they show that the shells get hidden. The first row shows that
    // nothing is there before any season.
    const Case cases[] = {
        {"none", true, false, false, 9, 26, 1.0f},
        {"christmas", true, true, false, 8, 30, 1.0f},
        {"halloween", true, false, true, 1.5, 19, 0.7f},
        {"christmas", false, false, false, 7, 17, 1.0f},
        {"halloween", false, false, false, 7, 17, 1.0f},
    };
    auto& outside = green();
    auto& room = make_map("Test Room");
    transparent_overlay();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.season) + (c.outdoors ? " outdoors" : " indoors"));
        season(c.season);
        play_on(c.outdoors ? outside : room);
        frame();
        // Weather that was never built is empty, while weather that was built and then put away is
        // hidden. Either counts as not shown.
        EXPECT_EQ(!fx().snow.is_empty() && !fx().snow.is_hidden(), c.snow);
        EXPECT_EQ(!fx().mist.is_empty() && !fx().mist.is_hidden(), c.mist);
        EXPECT_DOUBLE_EQ(r->fog.near_d, c.fog_near);
        EXPECT_DOUBLE_EQ(r->fog.far_d, c.fog_far);
        EXPECT_FLOAT_EQ(r->world.colour_scale().r(), c.shade);
        // The sky is shaded apart from the world, and both must darken alike or the land would
        // stand out against it.
        EXPECT_FLOAT_EQ(r->sky->root.colour_scale().r(), c.shade);
    }
    // What was built once is kept: three snow shells, three mist walls and two ground sheets.
    ASSERT_EQ(fx().layers.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fx().layers[size_t(i)].i, i);
        // The opacity falls by 0.15 with each shell: 0.9, 0.75, 0.6.
        EXPECT_NEAR(alpha_of(fx().layers[size_t(i)].c), 0.9 - 0.15 * i, 1e-6);
    }
    ASSERT_EQ(fx().mist_layers.size(), 5u);
    const char* kinds[] = {"wall", "wall", "wall", "plane", "plane"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(fx().mist_layers[i].kind, kinds[i]);
}

TEST_F(SeasonFxView, halloween_fog_darkens_with_the_night_and_mist_follows_the_viewer_on_the_ground) {
    season("halloween");
    play_on(green(), 12, 14);
    transparent_overlay();
    gravindor::player.time = {23, 0};
    frame();
    const osg::Vec3 night = r->fog.colour;
    const osg::Vec3 hor = r->sky->horizon;
    // The colour is 0.88 of a fixed dark tone plus 0.12 of the sky's horizon: 0.88 x 0.084 =
    // 0.07392 for red and 0.88 x 0.1 = 0.088 for green.
    EXPECT_NEAR(night.x(), 0.07392 + 0.12 * hor.x(), 1e-5);
    EXPECT_NEAR(night.y(), 0.088 + 0.12 * hor.y(), 1e-5);
    const osg::Vec3d m = fx().mist.pos(), cam = r->camera.pos();
    EXPECT_DOUBLE_EQ(m.x(), cam.x());
    EXPECT_DOUBLE_EQ(m.y(), cam.y());
    // The mist follows the camera sideways but not in height, so it stays on the ground.
    EXPECT_DOUBLE_EQ(m.z(), 0.0);
    // The nearest wall at night: (0.8, 1.0, 0.86) x 0.32, nearly opaque.
    const osg::Vec4 wall = fx().mist_layers[0].c.colour_scale();
    // Green has the factor 1.0, so it shows the night's 0.32 directly.
    EXPECT_NEAR(wall.g(), 0.32, 1e-6);
    EXPECT_NEAR(wall.a(), 0.9, 1e-6);
}

TEST_F(SeasonFxView, the_weather_shells_are_open_cylinders_and_flat_sheets) {
    view3d::Node c = holiday_fx::_cylinder("c", 3.0, -1, 2, 4, 2, 28);
    auto* g = c.osg()->getChild(0)->asGeode()->getDrawable(0)->asGeometry();
    auto* v = static_cast<osg::Vec3Array*>(g->getVertexArray());
    auto* uv = static_cast<osg::Vec2Array*>(g->getTexCoordArray(0));
    // 28 sides need 29 columns of two vertices, because the first column is repeated at the end.
    // Each side is two triangles, which gives the 56 x 3 indices below.
    ASSERT_EQ(v->size(), 58u);
    EXPECT_EQ(g->getPrimitiveSet(0)->getNumIndices(), 56u * 3);
    EXPECT_NEAR(((*v)[56] - (*v)[0]).length(), 0.0, 1e-5) << "the last column stands on the first";
    // This is why the last column cannot share the first one's vertices: the place is the same,
    // but the texture has run round 4 times by then. A shared vertex would squeeze all the repeats
    // backwards into the last side.
    EXPECT_FLOAT_EQ((*uv)[56].x(), 4.0f);
    EXPECT_FLOAT_EQ((*uv)[57].y(), 2.0f);
    view3d::Node p = holiday_fx::_plane("p", 40.0, 0.25, 10);
    auto* pg = p.osg()->getChild(0)->asGeode()->getDrawable(0)->asGeometry();
    auto* pv = static_cast<osg::Vec3Array*>(pg->getVertexArray());
    auto* puv = static_cast<osg::Vec2Array*>(pg->getTexCoordArray(0));
    // Corners 0 and 2 lie opposite each other, so the size given is half the sheet's width: 40
    // makes it 80 across.
    EXPECT_EQ((*pv)[0], osg::Vec3(-40, -40, 0.25f));
    EXPECT_EQ((*pv)[2], osg::Vec3(40, 40, 0.25f));
    EXPECT_EQ((*puv)[2], osg::Vec2(10, 10));
}

TEST_F(SeasonFxView, a_sleigh_flies_past_on_its_schedule_and_is_announced_when_the_view_may_speak) {
    season("christmas");
    play_on(green());
    transparent_overlay();
    frame();
    EXPECT_FALSE(fx().flight) << "the first fly-past waits 12 to 24 s after the map is shown";
    EXPECT_GE(fx().next_flight, game_clock::now() + 12);
    EXPECT_LE(fx().next_flight, game_clock::now() + 24);
    EXPECT_TRUE(fx().sky_targets().empty());

    // Just beyond the longest possible wait, so the flight is due whatever the random draw was.
    game_clock::advance(24.01);
    frame();
    ASSERT_TRUE(fx().flight);
    EXPECT_EQ(fx().flight->kind, "santa");
    ASSERT_EQ(said.size(), 1u);
    // Searching backwards from position 0 can only match at the very start, so this tests the
    // beginning of the text. The direction that follows depends on the path and is left open.
    EXPECT_EQ(said[0].rfind("Sleigh bells! Santa Claus is flying across the sky ", 0), 0u) << said[0];
    EXPECT_NE(said[0].find(", his sleigh pulled by nine reindeer"), std::string::npos);
    EXPECT_TRUE(fx().sleigh_model->root.has_parent());

    const osg::Vec3d cam = r->camera.pos();
    // Half of the 40 s that a flight lasts.
    game_clock::advance(20.0);
    frame();
    const auto targets = fx().sky_targets();
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].first, "Santa Claus's sleigh");
    const auto [x, y, z] = targets[0].second;
    EXPECT_NEAR(std::hypot(x - cam.x(), y - cam.y()), 50.0, 0.01) << "at half way the path's nearest point";
    EXPECT_NEAR(z, 33.0, 0.81);

    game_clock::advance(20.0);
    frame();
    EXPECT_FALSE(fx().flight) << "forty seconds and it is gone";
    // The model outlives its flight, so it can still be asked for its parent here and can be used
    // again for the next one.
    EXPECT_FALSE(fx().sleigh_model->root.has_parent()) << "kept, out of the scene";
    // Later waits are much longer than the first one, 110 to 190 s against 12 to 24.
    EXPECT_GE(fx().next_flight, game_clock::now() + 110);
    EXPECT_LE(fx().next_flight, game_clock::now() + 190);
}

TEST_F(SeasonFxView, a_busy_hero_hears_no_announcement_and_a_fixed_camera_starts_no_flight) {
    season("halloween");
    play_on(green());
    transparent_overlay();
    frame();
    r->set_override(std::array<double, 5>{10, 5, 2, 0, 0});
    // Longer than the longest first wait, so only the fixed camera can be holding the flight back.
    game_clock::advance(30);
    frame();
    EXPECT_FALSE(fx().flight) << "no fly-past under a fixed camera";
    // The flight is still due, so it starts on the next frame without the clock moving.
    r->set_override(std::nullopt);
    gravindor::player.in_menu = true;
    frame();
    ASSERT_TRUE(fx().flight) << "the witch flies all the same";
    EXPECT_EQ(fx().flight->name, "A witch on her broomstick");
    EXPECT_TRUE(said.empty());
    gravindor::player.in_menu = false;
    // A change of season ends her flight at once.
    season("christmas");
    frame();
    // Whether a sleigh sets off in this same frame is left open. What counts is that the witch is
    // gone.
    EXPECT_TRUE(!fx().flight || fx().flight->kind == "santa");
    const holiday_fx::Model* witch = fx().witch_model.get();
    EXPECT_FALSE(witch->root.has_parent());
}

TEST_F(SeasonFxView, the_fly_past_sounds_come_from_the_sleigh_and_move_across_as_it_passes) {
    // With this mixer and the loopback device below, the sound can be rendered into memory and
    // measured without a sound card.
    mixer::use_recording_mixer();
    mixer::init(44100, -16, 2, 2048);
    audio3d::Spatial* sp =
        audio3d::start(gravindor::game_context(), [] { return audio3d::Device::open_loopback(44100, false); });
    ASSERT_TRUE(sp && sp->ok());
    // Passes the listener's place and heading on with the frames, which is what lets left and
    // right change. The lambda keeps a bare pointer, so the object must outlive its use by the
    // renderer.
    r->audio = [sp](double x, double y, double h) { sp->update(x, y, h); };
    gravindor::game_context().setup.music_volume = 1.0;
    season("christmas");
    ASSERT_TRUE(first_flight());
    // At 30 units the loudness has not yet begun to fall at the nearest point.
    across_the_view(30.0);

    auto level_at = [&](double u) {
        // Advances by what is still missing up to the share u of the flight, so the steps do not
        // add up errors. The calls must come with rising u, since the time is meant to run
        // forward.
        game_clock::advance(u * 40.0 - (game_clock::now() - fx().flight->t0));
        frame();
        const audio3d_test::Stereo s = audio3d_test::render(0.25);
        return std::pair{audio3d_test::rms(s.left), audio3d_test::rms(s.right)};
    };
    const auto [l_early, r_early] = level_at(0.2);
    ASSERT_FALSE(fx().flight->voices.empty()) << "a jingle plays from the first step";
    EXPECT_GT(l_early, 1.5 * r_early) << "coming in from the west, on the left";
    const auto [l_mid, r_mid] = level_at(0.5);
    EXPECT_NEAR(l_mid / r_mid, 1.0, 0.35) << "straight ahead at half way";
    const auto [l_late, r_late] = level_at(0.8);
    EXPECT_GT(r_late, 1.5 * l_late) << "going away to the east, on the right";
    // The laughs are due at 0.3 and 0.68 of the way, so the steps to 0.5 and 0.8 each pass one.
    // The lookup is by exact value, so these numbers must be the very ones the effects store.
    EXPECT_TRUE(fx().flight->sung.count(0.3) && fx().flight->sung.count(0.68)) << "both laughs are used up";
    EXPECT_TRUE(fx().sounds.at("ho")) << "and the laugh was made";
}

TEST_F(SeasonFxView, without_positional_audio_a_fly_past_is_silent_and_uses_no_trigger) {
    season("halloween");
    ASSERT_TRUE(first_flight());
    // 14 s is 0.35 of the flight, beyond the first laugh at 0.3, so a laugh would have been used
    // up if there were anyone to hear it.
    game_clock::advance(14);
    frame();
    EXPECT_TRUE(fx().flight->sung.empty());
    EXPECT_TRUE(fx().sounds.empty()) << "nothing is synthesised for nobody";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(fx().sound("whistle")) << "an unknown sound is none";
    // Asking again must give none again without a second line in the log, so the failure itself is
    // remembered.
    EXPECT_FALSE(fx().sound("whistle"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "[holiday fx] sound whistle: std::out_of_range(\"no synthesised sound named 'whistle'\")\n")
        << "logged once";
}

TEST_F(SeasonFxView, a_fly_past_that_cannot_be_announced_still_flies_and_says_why_in_the_log) {
    gravindor::game_context().bearing_words = nullptr;
    season("christmas");
    // The announcement is tried while the flight starts, so the capture has to begin before that.
    testing::internal::CaptureStderr();
    const bool flying = first_flight();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(flying);
    EXPECT_TRUE(said.empty());
    // Only the prefix is compared, as the rest is the text of the error.
    EXPECT_NE(log.find("[holiday fx] announce: "), std::string::npos) << log;
}

TEST_F(SeasonFxView, the_loudness_falls_with_distance_to_a_quarter) {
    struct Case {
        double d, gain;
    };
    // Full up to 30 units, then down by 0.25 for every 30 more, to the floor of 0.25 at 120.
    // Without the floor, 200 would come out below zero.
    for (const Case c : {Case{10, 1.0}, Case{30, 1.0}, Case{60, 0.75}, Case{90, 0.5}, Case{120, 0.25}, Case{200, 0.25}})
        EXPECT_DOUBLE_EQ(holiday_fx::distance_gain(c.d), c.gain) << c.d;
}

// ---- Pictures

int bright_pixels(const std::shared_ptr<SDL_Surface>& pic, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < pic->w; ++x) {
            // Three bytes to a pixel. Rows are stepped by the pitch, because a surface may pad
            // them beyond the width.
            const auto* p = static_cast<const unsigned char*>(pic->pixels) + y * pic->pitch + x * 3;
            const SDL_Color c{p[0], p[1], p[2], 255};
            // All three channels have to be high, so a strongly coloured light does not count as a
            // flake.
            if (c.r > 150 && c.g > 150 && c.b > 150) ++n;
        }
    return n;
}

class SeasonPictures : public SeasonFxView {
  protected:
    // Loads the demo's maps into the global list and returns a reference into it, so loading again
    // would leave an earlier reference unreliable. Some tests call it only for the loading.
    gravindor::grid_map& demo_town() {
        gravindor::load_maps(demo_world::file("worlds.json"));
        for (gravindor::grid_map* m : gravindor::world_list)
            if (m->name() == "Emberwick") return *m;
        throw std::runtime_error("no Emberwick");
    }
};

TEST_F(SeasonPictures, snow_falls_round_the_viewer_on_a_winter_night_in_town) {
    view3d::install_map_geometry(*r);
    auto& town = demo_town();
    gravindor::player.time = {22, 0};
    play_on(town, 16, 8, "up");
    transparent_overlay();
    season("none");
    // Taken before the season is set, so the two pictures differ by the weather and not by the
    // place or the hour.
    const auto plain = picture("season_none_night");
    season("christmas");
    game_clock::advance(0.5);
    const auto snowy = picture("season_snow_night");
    const int before = bright_pixels(plain, 0, 200), after = bright_pixels(snowy, 0, 200);
    EXPECT_GT(after, before + 300) << "white flakes over the dark town";
    game_clock::advance(0.5);
    const auto later = picture("season_snow_night_later");
    // Counts the pixels whose red changed. Red alone is enough for white flakes against a dark
    // town.
    int moved = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) moved += at(later, x, y).r != at(snowy, x, y).r;
    EXPECT_GT(moved, 500) << "and it falls";
}

TEST_F(SeasonPictures,
       no_snow_falls_in_the_castle_hall_at_christmas_and_the_throne_rooms_beams_are_drawn_overhead) {
    view3d::install_map_geometry(*r);
    demo_town();
    gravindor::grid_map& hall = gravindor::world_list[1];
    // The map is picked by its position in the list, so its name is checked before anything is
    // concluded from it.
    ASSERT_EQ(hall.name(), "Brandkeep Castle");
    gravindor::player.time = {20, 0};
    season("christmas");
    play_on(hall, 10, 6, "up");
    transparent_overlay();
    picture("season_castle_hall_christmas");
    game_clock::advance(0.5);
    picture("season_castle_hall_christmas");
    EXPECT_FALSE(r->outdoor) << "the hall is a room";
    // Stricter than hidden: no outdoor frame has been drawn in this test, so the snow must not
    // have been built at all.
    EXPECT_TRUE(fx().snow.is_empty()) << "snow falls in the hall before the fireplace";
    play_on(gravindor::world_list[0], 5, 2, "up");
    picture("throne_room_ceiling");
    ASSERT_TRUE(r->cur && r->cur->info);
    EXPECT_EQ(r->cur->info->ceiling, "ceiling");
}

TEST_F(SeasonPictures, mist_lies_green_grey_over_the_ground_at_halloween) {
    view3d::install_map_geometry(*r);
    auto& town = demo_town();
    gravindor::player.time = {21, 0};
    play_on(town, 16, 8, "up");
    transparent_overlay();
    auto sums = [&](const std::shared_ptr<SDL_Surface>& pic) {
        std::array<long, 3> sum{0, 0, 0};
        // Only the lower rows, where the ground is.
        for (int y = 110; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                const SDL_Color c = at(pic, x, y);
                sum[0] += c.r, sum[1] += c.g, sum[2] += c.b;
            }
        return sum;
    };
    season("none");
    const auto plain = sums(picture("season_none_night"));
    season("halloween");
    const auto misty = sums(picture("season_mist_night"));
    // Compares green with blue, and then with red, so a picture that merely gets brighter or
    // darker evenly does not pass for a greener one. The limit is an average gain of more than 3
    // levels over the 320 x 90 pixels.
    EXPECT_GT(misty[1] - misty[2], plain[1] - plain[2] + 320L * 90 * 3) << "the ground turns greener";
    EXPECT_GT(misty[1] - misty[0], plain[1] - plain[0] + 320L * 90 * 3);
    EXPECT_GT(misty[1], 320L * 90 * 20) << "and is not black";
}

TEST_F(SeasonPictures, at_halloween_the_fogged_land_fades_into_the_sky_without_a_band_at_the_horizon) {
    view3d::install_map_geometry(*r);
    demo_town();
    gravindor::grid_map* vale = nullptr;
    for (gravindor::grid_map* m : gravindor::world_list)
        if (m->name() == "The Vale of Gravindor") vale = m;
    ASSERT_NE(vale, nullptr);
    gravindor::player.time = {12, 0};
    play_on(*vale, 30, 15, "up");
    transparent_overlay();
    season("halloween");
    frame();
    const auto pic = picture("season_mist_horizon");
    // Row by row down the left of the view, from the sky through the horizon to the near ground:
    // the fog ends at 19 and the sky is never fogged, so a bare fog would meet the bright sky in one
    // step of about 200 (the three channels' sum).
    double step = 0;
    auto row = [&](int y) {
        std::array<double, 3> m{0, 0, 0};
        // Averages 50 columns, which evens out small details so that a step between rows stands
        // for a real band.
        for (int x = 10; x < 60; ++x) {
            const SDL_Color c = at(pic, x, y);
            m[0] += c.r / 50.0, m[1] += c.g / 50.0, m[2] += c.b / 50.0;
        }
        return m;
    };
    // Each row is compared with the next, and the largest jump is kept. The last pair is 109 and
    // 110.
    for (int y = 15; y < 110; ++y) {
        const auto a = row(y), b = row(y + 1);
        step = std::max(step, std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]));
    }
    EXPECT_LT(step, 80) << "no hard band where the fogged land meets the sky";
    // Keeps the test from passing on a picture of one flat colour, which would have no step
    // either.
    EXPECT_GT(row(20)[2], row(100)[2] + 20) << "and the sky above is still bluer than the misty ground";
}

TEST_F(SeasonPictures, the_sleigh_team_crosses_the_sky_by_day) {
    season("christmas");
    gravindor::player.time = {12, 0};
    ASSERT_TRUE(first_flight());
    across_the_view(50.0);
    const osg::Vec3d cam = r->camera.pos();
    // Looking up at it from where the hero stands.
    r->set_override(std::array<double, 5>{cam.x(), cam.y(), cam.z(), 0, 32});
    // Brings the flight to 20 s, half way, where it is nearest and straight ahead.
    game_clock::advance(20.0 - (game_clock::now() - fx().flight->t0) + 0.0);
    const auto pic = picture("season_sleigh_flypast");
    int red = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const SDL_Color c = at(pic, x, y);
            // Red must be more than twice each of the others, so white snow, brown and grey are
            // left out.
            if (c.r > 110 && c.r > 2 * c.g && c.r > 2 * c.b) ++red;
        }
    EXPECT_GT(red, 40) << "the red sleigh and Santa's coat";
}

}  // namespace
