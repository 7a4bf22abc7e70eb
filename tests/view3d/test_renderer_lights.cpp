// Fog and lantern, the sky's light by the hour, the timed things, the stage and the fire lights.
#include "tests/view3d/renderer_fixture.h"

namespace {

using test_support::RendererTest;

// Colours are held as floats while the expected values are doubles, so the channels are compared
// within a tolerance: 0.1f is not exactly 0.1.
void expect_rgb(const osg::Vec3& got, double r, double g, double b, double tol = 1e-4) {
    EXPECT_NEAR(got.x(), r, tol);
    EXPECT_NEAR(got.y(), g, tol);
    EXPECT_NEAR(got.z(), b, tol);
}

TEST_F(RendererTest, indoor_fog_ambient_and_lantern_darken_with_the_rooms_dim) {
    struct Case {
        // A Json value, not a double, because the cases also give dim as text.
        Json dim;
        double scale, quad;
        osg::Vec3 ambient, fog;
    };
    // The figures fit straight lines in dim, held to 0..1: lantern scale 1 - 0.85 dim, quadratic
    // falloff 0.006 + 0.03 dim, fog colour times 1 - 0.5 dim. Ambient red and green lose 0.75 dim,
    // blue only 0.7. For 0.55 that gives 0.5325, 0.0225 and 0.725 of the fog. 3 counts as 1 and -2
    // as 0; text holding a number is read as that number, and other text counts as 0.
    const Case cases[] = {
        {0, 1.0, 0.006, {0.55f, 0.5f, 0.46f}, {0.1f, 0.08f, 0.08f}},
        {1.0, 0.15, 0.036, {0.1375f, 0.125f, 0.138f}, {0.05f, 0.04f, 0.04f}},
        {0.55, 0.5325, 0.0225, {0.55f * 0.5875f, 0.5f * 0.5875f, 0.46f * 0.615f}, {0.0725f, 0.058f, 0.058f}},
        {3, 0.15, 0.036, {0.1375f, 0.125f, 0.138f}, {0.05f, 0.04f, 0.04f}},
        {-2, 1.0, 0.006, {0.55f, 0.5f, 0.46f}, {0.1f, 0.08f, 0.08f}},
        {"dark", 1.0, 0.006, {0.55f, 0.5f, 0.46f}, {0.1f, 0.08f, 0.08f}},
        {"0.55", 0.5325, 0.0225, {0.55f * 0.5875f, 0.5f * 0.5875f, 0.46f * 0.615f}, {0.0725f, 0.058f, 0.058f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dim.dump());
        gravindor::grid_map& room = make_map("Dim Room", {{"dim", c.dim}});
        r->set_atmosphere(view3d::MapInfo(*room.info));
        EXPECT_FALSE(r->outdoor);
        EXPECT_TRUE(r->sky->root.is_hidden());
        EXPECT_NEAR(r->lantern_scale, c.scale, 1e-9);
        expect_rgb(r->ambient, c.ambient.x(), c.ambient.y(), c.ambient.z());
        expect_rgb(r->fog.colour, c.fog.x(), c.fog.y(), c.fog.z());
        expect_rgb(r->lantern.colour, 1.0 * c.scale, 0.82 * c.scale, 0.6 * c.scale);
        EXPECT_NEAR(r->lantern.atten.z(), c.quad, 1e-6);
        // The fog's distances stay the same for every dim; only its colour darkens.
        EXPECT_EQ(r->fog.near_d, 7);
        EXPECT_EQ(r->fog.far_d, 17);
        // A black sun adds nothing to the shading, so indoors the light is ambient and lantern.
        expect_rgb(r->sun.colour, 0, 0, 0);
    }
    // A dungeon has an ambient and fog of its own: bluer than a plain room's, with darker fog.
    gravindor::grid_map& cave = make_map("Old Mine", {{"dungeon", 1}});
    r->set_atmosphere(view3d::MapInfo(*cave.info));
    expect_rgb(r->ambient, 0.62, 0.62, 0.76);
    expect_rgb(r->fog.colour, 0.05, 0.045, 0.07);
}

// A sky whose sun stands where the test puts it.
class FixedSky : public view3d::SkyDome {
  public:
    // Whatever hour is asked for, the horizon gets the same colour, so one fog expectation serves
    // all the rows below.
    void update(const osg::Vec3d&, double h, double, double, double) override {
        hour = h;
        horizon = osg::Vec3(0.3f, 0.4f, 0.5f);
    }
};

TEST_F(RendererTest, the_light_follows_the_suns_height_and_the_stage_dims_it) {
    auto sky = std::make_unique<FixedSky>();
    // Taken before the move: the renderer owns the sky from then on, and this pointer holds only
    // while r->sky is not replaced.
    FixedSky* s = sky.get();
    r->sky = std::move(sky);
    gravindor::grid_map& meadow = make_map("Meadow", {{"border", nullptr}});
    play_on(meadow);
    // Has to come before update_sky, which changes the light only while the renderer is outdoors.
    r->set_atmosphere(view3d::MapInfo(*meadow.info));
    ASSERT_TRUE(r->outdoor);
    struct Case {
        double sh;
        osg::Vec3 ambient, direct;
        bool sun;
        double quad;
    };
    // At -0.05 and below the moon lights the scene. Above it daylight grows as k = (sh + 0.05) /
    // 0.35, up to 1: the lantern's falloff is 0.03 + 0.2 k, and the sun's colour is k times a
    // blend from (0.55, 0.4, 0.3) at the horizon to (0.92, 0.86, 0.74) at 0.3. For 0.15, k is
    // 0.571 and the blend half way, so red is 0.571 x 0.735 = 0.42.
    const Case cases[] = {
        {-0.5, {0.2f, 0.23f, 0.36f}, {0.3f, 0.34f, 0.52f}, false, 0.03},
        {-0.05, {0.2f, 0.23f, 0.36f}, {0.3f, 0.34f, 0.52f}, false, 0.03},
        {-0.03, {0.3406f, 0.2494f, 0.3137f}, {0.0314f, 0.0229f, 0.0171f}, true, 0.0414},
        {0.0, {0.3714f, 0.2786f, 0.3343f}, {0.0786f, 0.0571f, 0.0429f}, true, 0.0586},
        {0.15, {0.4657f, 0.4243f, 0.4671f}, {0.42f, 0.36f, 0.2971f}, true, 0.1443},
        {0.6, {0.56f, 0.57f, 0.6f}, {0.92f, 0.86f, 0.74f}, true, 0.23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sh);
        s->sun_h = c.sh;
        r->test_hour = 12.0;
        r->update_sky(&gravindor::player, 0);
        // The fixed sky leaves sun_h alone: its update only paints the horizon.
        expect_rgb(r->ambient, c.ambient.x(), c.ambient.y(), c.ambient.z());
        expect_rgb(r->sun.colour, c.direct.x(), c.direct.y(), c.direct.z());
        EXPECT_NEAR(r->lantern.atten.z(), c.quad, 1e-4);
        expect_rgb(r->fog.colour, 0.3, 0.4, 0.5);
        // The direction comes from the hour, the choice of sun or moon from sun_h. It is negated
        // because the light travels away from the body in the sky.
        const osg::Vec3d d = c.sun ? view3d::sun_dir(12.0) : view3d::moon_dir(12.0);
        expect_rgb(r->sun_light_dir, -d.x(), -d.y(), -d.z());
    }
    // A full stage level leaves 0.4 of the ambient and 0.45 of the sun: 0.56 becomes 0.224 and
    // 0.92 becomes 0.414.
    r->stage_k = 1.0;
    s->sun_h = 0.6;
    r->update_sky(&gravindor::player, 0);
    expect_rgb(r->ambient, 0.224, 0.228, 0.24);
    expect_rgb(r->sun.colour, 0.414, 0.387, 0.333);
    // Indoors nothing changes, whatever the hour.
    gravindor::grid_map& room = make_map("Test Room");
    r->set_atmosphere(view3d::MapInfo(*room.info));
    // The comparison is exact. The stage level is still 1 and the sun still high, so an update
    // that touched the indoor ambient would show.
    const osg::Vec3 before = r->ambient;
    r->update_sky(&gravindor::player, 0);
    EXPECT_EQ(r->ambient, before);
}

TEST_F(RendererTest, fog_colour_and_lantern_show_in_the_picture_at_a_set_hour) {
    // Outdoors the background is the sky's horizon for the hour: bright at noon, dark at midnight.
    gravindor::grid_map& meadow = make_map("Meadow", {{"border", nullptr}});
    play_on(meadow);
    transparent_overlay();
    r->test_hour = 12.0;
    r->update(game_clock::now());
    const auto noon = picture("fog_meadow_noon");
    const osg::Vec3 h = r->sky->horizon;
    EXPECT_EQ(r->fog.colour, h);
    // The dome's band at the horizon: its colour, turning a little toward the zenith's just above.
    EXPECT_NEAR(at(noon, 160, 100).r, h.x() * 255, 12);
    EXPECT_NEAR(at(noon, 160, 100).b, h.z() * 255, 12);
    r->test_hour = 0.0;
    // Noon's hour is cleared from the dome so that it does not carry over into the midnight
    // picture.
    r->sky->hour.reset();
    transparent_overlay();
    const auto night = picture("fog_meadow_midnight");
    // The sum is done in int, so adding 60 to a bright channel cannot wrap round; midnight must be
    // darker by more than 60 levels.
    EXPECT_LT(at(night, 160, 100).b + 60, at(noon, 160, 100).b);

    // Indoors a grey wall 3 tiles ahead: ambient plus the lantern, which stands 0.25 right,
    // 0.2 ahead and 0.3 below the eye, about 2.83 tiles from the wall's middle and nearly square
    // on: 0.4 x (ambient + lantern colour / (1 + q d^2) x 0.99), within the fog's start.
    gravindor::grid_map& room = make_map("Test Room");
    play_on(room, 10, 10, "up");
    r->update(game_clock::now());
    wall_at({10, 12.6, view3d::EYE}, 0.4f);
    transparent_overlay();
    const auto lit = picture("lantern_wall");
    // 8.0 is the squared distance, 2.83 x 2.83, and 0.006 the undimmed room's falloff. This gives
    // about 0.945, so red should be near 102 x 1.495 = 152.
    const double near = 0.99 / (1 + 0.006 * 8.0);
    const SDL_Color centre = at(lit, 160, 100);
    EXPECT_NEAR(centre.r, 255 * 0.4 * (0.55 + 1.0 * near), 6);
    EXPECT_NEAR(centre.g, 255 * 0.4 * (0.5 + 0.82 * near), 6);
    EXPECT_NEAR(centre.b, 255 * 0.4 * (0.46 + 0.6 * near), 6);
    const SDL_Color corner = at(lit, 5, 5);
    EXPECT_NEAR(corner.r, 26, 2);  // the room's fog colour (0.1, 0.08, 0.08) past the wall
    // Only the atmosphere is changed, not the hero's map, so the same wall is seen from the same
    // place under the darker light.
    r->set_atmosphere(view3d::MapInfo(*make_map("Dark Room", {{"dim", 1.0}}).info));
    r->update_world(gravindor::player, 0, game_clock::now());  // the flicker takes the dim lantern
    transparent_overlay();
    const auto dark = picture("lantern_wall_dim_room");
    const double dim_near = 0.99 / (1 + 0.036 * 8.0);
    EXPECT_NEAR(at(dark, 160, 100).r, 255 * 0.4 * (0.1375 + 0.15 * dim_near), 4);
}

TEST_F(RendererTest, clock_hands_sundials_and_window_glow_follow_the_hour_and_flames_flicker) {
    gravindor::grid_map& room = make_map("Test Room");
    play_on(room);
    // The record must be current before the reference below is taken, since update_timed works on
    // the map being shown.
    r->switch_map(&room);
    view3d::MapRecord& rec = *r->cur;
    rec.clocks.push_back({view3d::Node("hour"), view3d::Node("minute")});
    rec.sundials.push_back(view3d::Node("sundial shadow"));
    rec.windows = view3d::Node("windows");
    rec.flames.push_back({view3d::Node("flame"), 1.0, 3, 4});
    struct Hands {
        double hour, hour_hand, minute_hand;
    };
    // The hour hand turns 30 degrees an hour on a twelve hour dial, the minute hand 360: 15.5
    // gives 3.5 x 30 = 105 and 0.5 x 360 = 180. Midnight and noon both bring the hands back to 0.
    for (const Hands& c : {Hands{15.5, 105, 180}, Hands{0.0, 0, 0}, Hands{12.0, 0, 0}, Hands{23.75, 352.5, 270}}) {
        r->test_hour = c.hour;
        r->update_timed(0);
        EXPECT_NEAR(rec.clocks[0].first.hpr().z(), c.hour_hand, 1e-9) << c.hour;
        EXPECT_NEAR(rec.clocks[0].second.hpr().z(), c.minute_hand, 1e-9) << c.hour;
    }
    struct Dial {
        double hour;
        bool shown;
        double length, heading;
    };
    // The shadow is hidden at 6:20 and 17:40 but shown at 6:30. It is shortest at noon, and 9 and
    // 15 mirror each other, with equal lengths and opposite headings.
    for (const Dial& d : {Dial{6 + 20 / 60.0, false, 0, 0}, Dial{17 + 40 / 60.0, false, 0, 0},
                          Dial{6.5, true, 0.82, 73}, Dial{12, true, 0.102, 0}, Dial{9, true, 0.369, 67},
                          Dial{15, true, 0.369, -67}, Dial{3, false, 0, 0}}) {
        SCOPED_TRACE(d.hour);
        r->test_hour = d.hour;
        r->update_timed(0);
        const view3d::Node& p = rec.sundials[0];
        EXPECT_EQ(!p.is_hidden(), d.shown);
        // A hidden shadow's length and heading are not checked; the zeros in those rows only fill
        // the fields.
        if (!d.shown) continue;
        EXPECT_NEAR(p.scale().y(), d.length, 1e-3);
        EXPECT_NEAR(p.hpr().x(), d.heading, 1.0);
    }
    // Indoors at midnight the panes are the dark night sky; outdoors they would glow.
    r->test_hour = 0.0;
    r->update_timed(0);
    EXPECT_EQ(rec.windows.colour_scale(), osg::Vec4(0.12f, 0.14f, 0.2f, 1));
    ASSERT_TRUE(rec.win_at);
    // Black is a marker: a second colouring of the panes would overwrite it with the night colour.
    rec.windows.set_colour_scale({0, 0, 0, 1});
    r->update_timed(1);  // the hour has not moved: the glow is left alone
    EXPECT_EQ(rec.windows.colour_scale(), osg::Vec4(0, 0, 0, 1));
    const double t = 0.7, ph = 1.0;
    r->update_timed(t);
    // Three sines of unrelated speeds keep the flicker from looking regular. Their sizes add up to
    // 0.31, so the height stays between 0.69 and 1.31. ph is the 1.0 given to the flame above.
    const double k = 1.0 + 0.16 * std::sin(9.0 * t + 2.1 * ph) + 0.1 * std::sin(14.3 * t + ph) +
                     0.05 * std::sin(23.0 * t + 3.0 * ph);
    EXPECT_NEAR(rec.flames[0].np.scale().z(), k, 1e-9);
    EXPECT_NEAR(rec.flames[0].np.colour_scale().r(), 0.86 + 0.14 * std::sin(11.0 * t + ph), 1e-6);
}

TEST_F(RendererTest, the_nearest_four_fires_within_twelve_tiles_light_the_scene_in_order) {
    view3d::MapRecord rec;
    // All fires have the same power, so distance alone decides the order.
    auto fire = [](double x, double y) {
        view3d::FireLightRecord f;
        f.x = x;
        f.y = y;
        f.z = 1.5;
        f.power = 1.0;
        return f;
    };
    r->cam_pos = std::array<double, 2>{0, 0};
    rec.lights = {fire(5, 0), fire(0, 3), fire(-3, 0), fire(11.9, 0), fire(0, 12), fire(1, 1)};
    r->update_fire_lights(rec, 0);
    // Nearest first; the two at 3 keep their list order; 11.9 is lit only if among the four.
    const double want_x[4] = {1, 0, -3, 5};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(r->fire_lights[i].pos.x(), want_x[i], 1e-6) << i;
        EXPECT_GT(r->fire_lights[i].colour.x(), 0.0f);
        EXPECT_FLOAT_EQ(r->fire_lights[i].atten.z(), 0.08f);
    }
    // The limit is strict: 11.9 is lit, while exactly 12 is not. Slots without a fire must turn
    // black, though the call before had lit all four.
    rec.lights = {fire(11.9, 0), fire(0, 12), fire(0, -12.5)};
    r->update_fire_lights(rec, 0);
    EXPECT_GT(r->fire_lights[0].colour.x(), 0.0f);
    for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(r->fire_lights[i].colour, osg::Vec3(0, 0, 0)) << i;
    // Without a camera position there is nothing to measure from, so even slot 0, lit just before,
    // goes dark.
    r->cam_pos.reset();
    r->update_fire_lights(rec, 0);
    EXPECT_EQ(r->fire_lights[0].colour, osg::Vec3(0, 0, 0));
}

TEST_F(RendererTest, stage_lights_rise_on_the_stages_map_fade_elsewhere_and_pass_their_colours_on) {
    gravindor::grid_map& hall = make_map("Concert Hall");
    gravindor::grid_map& street = make_map("Street");
    // The current map is set directly, without building it: update_stage only has to compare it
    // with the stage's map.
    r->cur_loc = &hall;
    r->update_stage(0);
    EXPECT_EQ(r->stage_k, 0.0);
    EXPECT_EQ(r->stage_lights[0].colour, osg::Vec3(0, 0, 0));
    r->stage_loc = &hall;
    r->stage_xy = {10, 20};
    r->stage_target = 1.0;
    double now = 0;
    // Each frame closes 1.2 x dt of the gap, here 0.02, so after 60 frames 1 - 0.98^60 = 0.70 is
    // reached.
    for (int i = 0; i < 60; ++i) r->update_stage(now += 1.0 / 60);
    EXPECT_NEAR(r->stage_k, 0.70, 0.01);
    for (int i = 0; i < 300; ++i) r->update_stage(now += 1.0 / 60);
    // Easing alone would only come near 1, so the exact value shows that the level settles on its
    // target once close.
    EXPECT_EQ(r->stage_k, 1.0);
    now = 8.0;  // a whole multiple of 4: light 0 takes colour (0 + 2) mod 3, the amber
    r->update_stage(now);
    const double b = 0.9 + 0.2 * std::sin(2.0 * now);
    expect_rgb(r->stage_lights[0].colour, 1.0 * b * 1.6, 0.85 * b * 1.6, 0.4 * b * 1.6, 1e-4);
    // Light 1 sways up to 2 tiles either side of the stage's x, 10; at 8 seconds it stands near
    // 11.98.
    EXPECT_NEAR(r->stage_lights[1].pos.x(), 10 + 0 + 2.0 * std::sin(0.7 * now + 2.1), 1e-4);
    EXPECT_FLOAT_EQ(r->stage_lights[1].pos.z(), 5.5f);
    // A long pause moves the level by at most 0.24 of the way; another map fades it out.
    r->cur_loc = &street;
    // The target is still 1, but it counts only on the stage's own map. Uncapped, five seconds at
    // 1.2 a second would carry the level far past 0.
    r->update_stage(now + 5);
    EXPECT_NEAR(r->stage_k, 0.76, 1e-9);
}

}  // namespace
