// The frame driver, the overlay over the 3D view and its coverage, map switching and the camera.
#include "tests/view3d/renderer_fixture.h"

namespace {

using test_support::RendererTest;

TEST_F(RendererTest, shows_the_title_until_a_game_is_under_way_on_a_loaded_map) {
    EXPECT_EQ(r->mode(), "title");
    gravindor::grid_map& room = make_map("Test Room");
    gravindor::player.location = &room;
    r->attach(gravindor::game_context());
    gravindor::menu_hooks::game_started = 0;
    EXPECT_EQ(r->mode(), "title");
    gravindor::menu_hooks::game_started = 1;
    EXPECT_EQ(r->mode(), "3d");
    // A placeholder map without walls keeps the title view.
    gravindor::grid_map& placeholder = gravindor::build_map(std::make_shared<Json>(Json{{"name", "nowhere"}}));
    placeholder.info->erase("walls");
    gravindor::player.location = &placeholder;
    EXPECT_EQ(r->mode(), "title");
    // At the title the camera is off, yet the overlay is still uploaded every frame.
    r->update(game_clock::now());
    EXPECT_FALSE(r->shown_3d);
    EXPECT_FALSE(view3d::overlay_dirty);
    EXPECT_EQ(r->game_hour(), gravindor::player.time[0] + gravindor::player.time[1] / 60.0);
    gravindor::player.time = {7, 30};
    EXPECT_DOUBLE_EQ(r->game_hour(), 7.5);
}

TEST_F(RendererTest, draws_at_most_sixty_frames_a_second_and_never_inside_a_frame) {
    int updates = 0;
    r->build_map = [&](view3d::Renderer3D& self, gravindor::grid_map& loc) {
        ++updates;
        // A frame that reads events from inside its update reaches draw again: it must do nothing.
        self.draw(true);
        return bare_record(loc);
    };
    play_on(make_map("Test Room"));
    transparent_overlay();
    game_clock::advance(1.0);
    r->draw();
    EXPECT_EQ(updates, 1);
    const double stepped = view3d::engine->last;
    r->draw();  // within 1/60 s of the last step
    EXPECT_EQ(view3d::engine->last, stepped);
    r->draw(true);
    EXPECT_FALSE(r->in_draw);
    game_clock::advance(0.02);
    const double before = view3d::engine->last;
    r->draw();
    EXPECT_GT(view3d::engine->last, before);
}

TEST_F(RendererTest, a_failing_update_is_logged_once_a_second_and_the_window_keeps_stepping) {
    r->build_map = [](view3d::Renderer3D&, gravindor::grid_map&) -> std::unique_ptr<view3d::MapRecord> {
        throw std::runtime_error("no geometry");
    };
    play_on(make_map("Test Room"));
    transparent_overlay();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 120; ++i) {  // two seconds of frames
        game_clock::advance(1.0 / 60);
        transparent_overlay();
        r->draw();
    }
    const std::string log = testing::internal::GetCapturedStderr();
    std::size_t lines = 0;
    for (std::size_t at = log.find("[render3d] update:"); at != std::string::npos;
         at = log.find("[render3d] update:", at + 1))
        ++lines;
    EXPECT_GE(lines, 2u);
    EXPECT_LE(lines, 3u);
    EXPECT_NE(log.find("no geometry"), std::string::npos);
    EXPECT_NE(log.find("more since the last line"), std::string::npos);
    EXPECT_NEAR(view3d::engine->last, game_clock::now(), 1e-9);
}

TEST_F(RendererTest, the_overlay_covers_where_its_alpha_is_255_and_lets_the_view_through_where_it_is_0) {
    play_on(make_map("Test Room"));
    r->update(game_clock::now());  // into the room: its fog colour is the background
    SDL_Surface* o = view3d::overlay.get();
    SDL_FillRect(o, nullptr, 0);
    SDL_Rect left{0, 0, o->w / 2, o->h};
    raster::fill(o, {220, 30, 40, 255}, &left);
    view3d::painted();
    const auto pic = picture("overlay_half_opaque");
    const SDL_Color covered = at(pic, 40, 100), through = at(pic, 280, 100);
    EXPECT_EQ(covered.r, 220);
    EXPECT_EQ(covered.g, 30);
    EXPECT_EQ(covered.b, 40);
    // The room's fog colour, (0.1, 0.08, 0.08), where nothing is built yet.
    EXPECT_NEAR(through.r, 26, 2);
    EXPECT_NEAR(through.g, 20, 2);
    EXPECT_NEAR(through.b, 20, 2);
    EXPECT_TRUE(r->shown_3d);
}

TEST_F(RendererTest, the_overlay_covers_only_when_all_seven_sample_points_are_nearly_opaque) {
    struct Case {
        const char* what;
        std::function<void(SDL_Surface*)> paint;
        bool covers;
    };
    const Case cases[] = {
        {"opaque everywhere", [](SDL_Surface* s) { raster::fill(s, {0, 0, 0, 255}); }, true},
        {"opaque but for the outer two pixels",
         [](SDL_Surface* s) {
             raster::fill(s, {0, 0, 0, 0});
             SDL_Rect in{2, 2, s->w - 4, s->h - 4};
             raster::fill(s, {10, 10, 10, 255}, &in);
         },
         true},
        {"alpha 250 everywhere", [](SDL_Surface* s) { raster::fill(s, {0, 0, 0, 250}); }, true},
        {"one sample point at 249",
         [](SDL_Surface* s) {
             raster::fill(s, {0, 0, 0, 255});
             raster::set_pixel(s, (3 * s->w) / 4, s->h / 2, {0, 0, 0, 249});
         },
         false},
        {"a half-transparent box in the middle",
         [](SDL_Surface* s) {
             raster::fill(s, {0, 0, 0, 255});
             SDL_Rect box{s->w / 2 - 20, s->h / 2 - 20, 40, 40};
             raster::fill(s, {0, 0, 0, 180}, &box);
         },
         false},
        {"transparent", [](SDL_Surface* s) { raster::fill(s, {0, 0, 0, 0}); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.paint(view3d::overlay.get());
        EXPECT_EQ(r->overlay_covers(), c.covers);
    }
    view3d::overlay.reset();
    EXPECT_FALSE(r->overlay_covers());
    view3d::overlay_dirty = true;
    r->upload_overlay();  // nothing to upload: the flag stays
    EXPECT_TRUE(view3d::overlay_dirty);
}

TEST_F(RendererTest, an_opaque_overlay_switches_the_camera_off_and_the_world_stands_still) {
    play_on(make_map("Test Room"));
    transparent_overlay();
    r->update(game_clock::now());
    ASSERT_TRUE(r->shown_3d);
    ASSERT_EQ(r->cur_loc, gravindor::player.location);
    raster::fill(view3d::overlay.get(), {0, 0, 0, 255});
    view3d::painted();
    gravindor::player.coords = {3, 3};
    r->update(game_clock::now());
    EXPECT_FALSE(r->shown_3d);
    EXPECT_TRUE(r->scene3d.is_hidden());
    EXPECT_NE((*r->cam_pos)[0], 3.0);  // the camera was not moved behind the menu
}

TEST_F(RendererTest, map_switching_keeps_eight_maps_and_notes_an_arrival_once_a_season) {
    std::vector<gravindor::grid_map*> rooms;
    for (int i = 0; i < 10; ++i) rooms.push_back(&make_map("Room " + std::to_string(i)));
    play_on(*rooms[0]);
    r->switch_map(rooms[0]);
    ASSERT_TRUE(r->room_note);
    EXPECT_EQ(r->room_note->second, rooms[0]);
    EXPECT_NEAR(r->room_note->first, game_clock::now() + 2.2, 1e-9);
    r->room_note.reset();
    for (int i = 1; i < 10; ++i) r->switch_map(rooms[static_cast<std::size_t>(i)]);
    EXPECT_EQ(r->maps.size(), 8u);
    EXPECT_FALSE(r->maps.count(rooms[0]));  // the earliest built went first
    EXPECT_FALSE(r->maps.count(rooms[1]));
    EXPECT_EQ(r->cur_loc, rooms[9]);
    EXPECT_EQ(r->cur->root.parent(), r->world);
    // Back in a room already noted this season: no new note.
    r->room_note.reset();
    r->switch_map(rooms[5]);
    EXPECT_FALSE(r->room_note);
    // An outdoor map out of season gets none; in season it does.
    gravindor::grid_map& meadow = make_map("Meadow", {{"border", nullptr}});
    r->switch_map(&meadow);
    EXPECT_FALSE(r->room_note);
    EXPECT_TRUE(r->outdoor);
    std::optional<std::string> season;
    r->seasons.mode = [&] { return season; };
    season = "christmas";
    r->season_changed();
    EXPECT_TRUE(r->maps.empty());
    EXPECT_EQ(r->cur_loc, nullptr);
    r->switch_map(&meadow);
    EXPECT_TRUE(r->room_note);
}

TEST_F(RendererTest, prewarm_builds_a_map_ahead_of_its_showing_and_a_failed_build_is_logged_and_tried_again) {
    int builds = 0;
    bool fail = true;
    r->build_map = [&](view3d::Renderer3D&, gravindor::grid_map& loc) -> std::unique_ptr<view3d::MapRecord> {
        ++builds;
        if (fail) throw std::runtime_error("no geometry");
        return bare_record(loc);
    };
    gravindor::grid_map& room = make_map("Test Room");
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(r->prewarm(room));
    EXPECT_TRUE(r->maps.empty());
    fail = false;
    r->prewarm(room);
    r->prewarm(room);  // built already: nothing more
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[render3d] prewarm: runtime_error('no geometry')"), std::string::npos) << log;
    EXPECT_EQ(log.find("built Test Room"), log.rfind("built Test Room")) << log;
    EXPECT_EQ(builds, 2);
    ASSERT_TRUE(r->maps.count(&room));
    view3d::MapRecord* ready = r->maps.at(&room).get();
    EXPECT_FALSE(ready->root.has_parent());  // built, not shown
    EXPECT_EQ(r->cur, nullptr);

    // The frame that puts the hero there shows the record made ahead and builds nothing.
    play_on(room);
    transparent_overlay();
    game_clock::advance(1.0);
    r->draw();
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(r->cur, ready);
    EXPECT_EQ(r->cur->root.parent(), r->world);
}

TEST_F(RendererTest, the_camera_snaps_on_arrival_glides_a_step_turns_the_short_way_and_tilts_on_page_keys) {
    gravindor::grid_map& room = make_map("Test Room");
    play_on(room, 10, 10, "up");
    transparent_overlay();
    r->update_world(gravindor::player, 0.016, 0);
    ASSERT_TRUE(r->cam_pos);
    EXPECT_DOUBLE_EQ((*r->cam_pos)[0], 10.0);
    EXPECT_DOUBLE_EQ((*r->cam_pos)[1], 10.0 - view3d::CAM_BACK);
    EXPECT_DOUBLE_EQ(r->cam_h, 0.0);
    EXPECT_NEAR(r->camera.pos().z(), view3d::EYE, 1e-9);

    gravindor::player.coords = {10, 11};
    r->update_world(gravindor::player, 0.05, 0.05);
    const double k = 1 - std::exp(-0.05 * view3d::MOVE_RATE);
    EXPECT_NEAR((*r->cam_pos)[1], 9.6 + 1.0 * k, 1e-9);
    gravindor::player.coords = {14, 11};  // a jump: snap
    r->update_world(gravindor::player, 0.05, 0.1);
    EXPECT_DOUBLE_EQ((*r->cam_pos)[0], 14.0);

    r->cam_h = 170;
    gravindor::player.facing = "down";  // 180: ten degrees on, not 350 back
    r->update_world(gravindor::player, 0.1, 0.2);
    EXPECT_GT(r->cam_h, 170);
    EXPECT_LT(r->cam_h, 180);
    r->cam_h = 170;
    r->test_hour.reset();
    gravindor::player.facing = "downleft";  // 135
    gravindor::player.facing = "left";      // 90: the short way is down
    r->update_world(gravindor::player, 0.1, 0.3);
    EXPECT_LT(r->cam_h, 170);

    r->tilt_taps = 3;
    r->update_world(gravindor::player, 0.0, 0.4);
    EXPECT_DOUBLE_EQ(r->pitch, 60.0);
    r->tilt_taps = 3;
    r->update_world(gravindor::player, 0.0, 0.5);
    EXPECT_DOUBLE_EQ(r->pitch, 88.0);
    gravindor::player.in_menu = true;
    r->tilt_taps = -2;
    r->update_world(gravindor::player, 0.0, 0.6);
    EXPECT_DOUBLE_EQ(r->pitch, 88.0);
    EXPECT_EQ(r->tilt_taps, 0);
    gravindor::player.in_menu = false;
    // A step to another tile levels the view out.
    gravindor::player.coords = {14, 12};
    r->update_world(gravindor::player, 0.1, 0.7);
    EXPECT_NEAR(r->pitch, 88.0 * std::exp(-0.5), 1e-9);
    // and goes on easing it level over the frames after, on the tile he stepped onto, till level.
    r->update_world(gravindor::player, 0.1, 0.8);
    EXPECT_NEAR(r->pitch, 88.0 * std::exp(-1.0), 1e-9);
    for (int i = 0; i < 20; ++i) r->update_world(gravindor::player, 0.1, 0.9 + 0.1 * i);
    EXPECT_DOUBLE_EQ(r->pitch, 0.0);
    // A tilt after that is kept while he stands.
    r->tilt_taps = 1;
    for (int i = 0; i < 5; ++i) r->update_world(gravindor::player, 0.1, 3.0 + 0.1 * i);
    EXPECT_DOUBLE_EQ(r->pitch, 20.0);
    // A locked target turns the view before the facing word.
    gravindor::game_context().target_heading = [] { return std::optional<double>(-45.0); };
    EXPECT_DOUBLE_EQ(r->facing_heading(gravindor::player), -45.0);
    gravindor::game_context().target_heading = [] { return std::optional<double>(); };
    EXPECT_DOUBLE_EQ(r->facing_heading(gravindor::player), 90.0);
}

// Turning where he stands, an eighth or about, the hero stays on his tile's middle at every frame
// while the view goes round him; a step still takes him along the way to the next tile.
TEST_F(RendererTest, turning_where_he_stands_the_hero_stays_on_his_tile) {
    gravindor::grid_map& room = make_map("Test Room");
    play_on(room, 10, 10, "up");
    transparent_overlay();
    r->update_world(gravindor::player, 0.016, 0);
    double now = 0;
    double most = 0;
    for (const char* facing : {"upleft", "down", "right"}) {
        gravindor::player.facing = facing;
        for (int frame = 0; frame < 90; ++frame) {
            r->update_world(gravindor::player, 1.0 / 60, now += 1.0 / 60);
            const auto [x, y] = r->hero_at();
            most = std::max(most, std::hypot(x - 10.0, y - 10.0));
        }
        EXPECT_NEAR(std::remainder(r->cam_h - r->facing_heading(gravindor::player), 360.0), 0.0, 0.5) << facing;
    }
    EXPECT_LT(most, 1e-9) << "the hero slid off his tile while turning";
    gravindor::player.coords = {11, 10};
    r->update_world(gravindor::player, 0.05, now += 0.05);
    const auto [x, y] = r->hero_at();
    EXPECT_NEAR(x, 10.0 + (1 - std::exp(-0.05 * view3d::MOVE_RATE)), 1e-9);
    EXPECT_NEAR(y, 10.0, 1e-9);
}

TEST_F(RendererTest, page_up_in_the_window_counts_a_tap_the_next_frame_turns_into_pitch) {
    play_on(make_map("Test Room"));
    view3d::install_hooks();
    events::ScriptedSource& keys = events::use_scripted_source();
    keys.press(SDLK_PAGEUP).press(SDLK_PAGEUP);
    for (int i = 0; i < 6; ++i) events::get();
    EXPECT_EQ(r->tilt_taps, 2);
    transparent_overlay();
    r->update(game_clock::now());
    EXPECT_DOUBLE_EQ(r->pitch, 40.0);
}

}  // namespace

namespace {

TEST_F(RendererTest, painted_textures_skip_anisotropic_filtering_only_on_a_software_rasterizer) {
    // The tests' display is Mesa's llvmpipe, which filters on the CPU.
    ASSERT_TRUE(view3d::engine->software_renderer());
    EXPECT_FLOAT_EQ(r->tex("floor")->getMaxAnisotropy(), 1.0f);
    view3d::texture_anisotropy = 4.0f;
    SDL_Surface* pic = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, raster::alpha_format);
    EXPECT_FLOAT_EQ(view3d::surf_to_tex(pic)->getMaxAnisotropy(), 4.0f);
    EXPECT_FLOAT_EQ(view3d::surf_to_tex(pic, nullptr, false)->getMaxAnisotropy(), 1.0f);
    SDL_FreeSurface(pic);
}


// A face turned away from the eye that the view shows (a card seen from behind, the inside of an
// open prop) is drawn, and hides what stands behind it, as a face turned to the eye does: a square
// turned away two tiles ahead and a darker one facing the hero three and a half ahead.
TEST_F(RendererTest, a_face_turned_away_from_the_eye_is_drawn_over_what_stands_behind_it) {
    play_on(make_map("Test Room"), 10, 10, "up");
    r->update(game_clock::now());
    view3d::Node turned = wall_at({10, 12, view3d::EYE}, 0.9f);
    turned.set_h(180);
    view3d::Node behind = wall_at({10, 13.5, view3d::EYE}, 0.3f);
    transparent_overlay();
    const SDL_Color both = at(picture("face_turned_away_before_a_wall"), 160, 100);
    behind.hide();
    const SDL_Color alone = at(picture("face_turned_away"), 160, 100);
    behind.show();
    turned.hide();
    const SDL_Color wall = at(picture("face_turned_away_left_out"), 160, 100);
    EXPECT_EQ(both.r, alone.r);
    EXPECT_EQ(both.g, alone.g);
    EXPECT_EQ(both.b, alone.b);
    EXPECT_GT(std::abs(alone.r - wall.r) + std::abs(alone.g - wall.g) + std::abs(alone.b - wall.b), 30)
        << "the turned face is not told from the wall behind it";
}

}  // namespace
