// The third-person hero and chase camera, free look with its keys, pull-in and probe timing, the
// view's speech, and the tilt watching with its bands, rests and room notes, on the renderer's own
// frames and the virtual clock.
#include <algorithm>
#include <cmath>
#include <osg/Geode>
#include <osg/MatrixTransform>
#include <osg/ShapeDrawable>
#include <osgUtil/IntersectionVisitor>
#include <osgUtil/LineSegmentIntersector>

#include "hero/hero.h"
#include "core/speaking.h"
#include "tests/support/camera_flicks.h"
#include "tests/support/near_cut.h"
#include "tests/support/scoped_state.h"
#include "tests/view3d/camera_fixture.h"
#include "view3d/startup3d.h"

namespace {

using test_support::CameraTest;
using namespace view3d;

// The first node of that name under `n`, or an empty node.
view3d::Node find_node(osg::Node* n, const std::string& name) {
    if (auto* t = dynamic_cast<osg::MatrixTransform*>(n); t && t->getName() == name) return view3d::Node(t);
    if (osg::Group* g = n ? n->asGroup() : nullptr)
        for (unsigned i = 0; i < g->getNumChildren(); ++i)
            if (view3d::Node found = find_node(g->getChild(i), name); !found.is_empty()) return found;
    return {};
}

class Chase : public CameraTest {
  protected:
    // The chase camera alone, from (hx, hy) with a level view facing north.
    osg::Vec3d chase(double hx, double hy, double dt = 1.0 / 60) {
        r->cam_h = 0;
        chase_camera(*r, r->camera, hx, hy, dt);
        return r->camera.pos();
    }
    // Frames of 1/60 s drawn for `seconds` as the game's loop draws them: each sets the projection the
    // next one reads.
    void draw_for(double seconds) {
        for (long i = 0; i < std::max(1L, std::lround(seconds * 60)); ++i) {
            game_clock::advance(1.0 / 60);
            r->draw(true);
        }
    }
    // The party the game shows following the hero: these companions, on the tiles `tiles` gives, for as
    // long as the test runs.
    void with_companions(std::vector<std::string> names, std::function<std::vector<gravindor::Tile>()> tiles) {
        keep_tiles.reset();
        keep_followers.reset();
        gravindor::GameContext& g = gravindor::game_context();
        keep_followers.emplace(g.visible_followers);
        keep_tiles.emplace(g.follower_tiles);
        g.visible_followers = [names] { return names; };
        g.follower_tiles = std::move(tiles);
    }
    void TearDown() override {
        keep_tiles.reset();
        keep_followers.reset();
        CameraTest::TearDown();
    }
    std::optional<test_support::ScopedValue<decltype(gravindor::GameContext::visible_followers)>> keep_followers;
    std::optional<test_support::ScopedValue<decltype(gravindor::GameContext::follower_tiles)>> keep_tiles;
    // How far the hero's left thigh swings forward or back, in degrees: none while he stands.
    double stride() {
        const view3d::Node thigh = find_node(state().hero->fig->root.osg(), "thigh_l");
        EXPECT_FALSE(thigh.is_empty()) << "the figure has a left thigh";
        return thigh.is_empty() ? 0.0 : thigh.hpr().y();
    }
};

TEST_F(Chase, the_camera_settles_behind_and_above_the_hero_and_the_figure_follows_without_rebuilding) {
    enter(make_map("Yard", {{"border", nullptr}}), 10, 10);
    ASSERT_TRUE(state().hero) << "the hero is drawn from his look";
    const view3d::Node built = state().hero->fig->root;
    EXPECT_NEAR(stride(), 0.0, 1e-9) << "the first frame stands still";
    const osg::Vec3d c = chase(10, 10);
    EXPECT_NEAR(c.y(), 10 - 5.65, 0.01);
    EXPECT_NEAR(c.z(), 3.60, 0.01);
    EXPECT_NEAR(r->chase_d, CHASE_DIST, 1e-9);

    HeroRecord& h = *state().hero;
    update_hero(*r, gravindor::player, 10.1, 10, true, 1.0 / 60, game_clock::now());
    const double stepping = stride();
    EXPECT_GT(std::abs(stepping), 0.5) << "a tenth of a tile in a sixtieth of a second is a walk";
    update_hero(*r, gravindor::player, 13.1, 10, true, 1.0 / 60, game_clock::now());
    // A jump of 3 tiles is no walk: the stride eases off where it was (the walk fades by 8 in 60 a
    // frame) instead of striding on.
    EXPECT_NEAR(stride() / stepping, 1 - 8.0 / 60, 1e-6);
    EXPECT_EQ(h.fig->root.pos(), osg::Vec3d(13.1, 10, 0));

    update_hero(*r, gravindor::player, 13.1, 10, false, 1.0 / 60, game_clock::now());
    EXPECT_TRUE(h.fig->root.is_hidden()) << "first person hides the figure";
    update_hero(*r, gravindor::player, 13.1, 10, true, 1.0 / 60, game_clock::now());
    EXPECT_FALSE(h.fig->root.is_hidden());
    EXPECT_TRUE(state().hero->fig->root == built) << "the same figure comes back";

    for (auto change : std::vector<std::function<void()>>{
             [] { gravindor::player.armor = "chain mail"; }, [] { gravindor::player.weapon = "sword"; },
             [] { gravindor::player.shield = "buckler"; }, [] { gravindor::player.gender = "female"; },
             [] { gravindor::player.name = "Ada"; }}) {
        // The old figure's node is held here, so the new one cannot be mistaken for it.
        const view3d::Node before = state().hero->fig->root;
        change();
        update_hero(*r, gravindor::player, 13.1, 10, true, 1.0 / 60, game_clock::now());
        EXPECT_FALSE(state().hero->fig->root == before) << "every change of gear, gender or name rebuilds";
    }
    EXPECT_EQ(r->item_root.osg()->getNumChildren(), 1u) << "one hero figure in the scene";

    // A map switch empties the branch of items and people: the figure goes back under it.
    const view3d::Node last = state().hero->fig->root;
    enter(make_map("Field", {{"border", nullptr}}), 5, 5);
    EXPECT_TRUE(state().hero->fig->root == last) << "a map switch keeps the figure";
    EXPECT_TRUE(state().hero->fig->root.has_parent());
}

TEST_F(Chase, walls_exits_the_ceiling_the_floor_and_a_rooms_edge_pull_the_camera_in_and_it_eases_out) {
    enter(make_map("Yard", {{"border", nullptr},
                            {"walls",
                             {{"stone wall", {10, 10, 7, 7}},
                              {"the counter", {14, 14, 7, 7}, {{"barrier", "counter"}}}}}}),
          10, 10);
    chase(10, 10);
    EXPECT_NEAR(r->chase_d, 2.2, 1e-9) << "in at once to 0.4 short of the wall";
    chase(10, 18);  // the way behind is clear again
    r->chase_d = 2.2;
    for (int i = 0; i < 60; ++i) chase(10, 18);
    EXPECT_NEAR((r->chase_d - 2.2) / (CHASE_DIST - 2.2), 1 - std::exp(-3.0), 1e-6)
        << "95 percent in a second";

    r->chase_d = CHASE_DIST;
    chase(14, 10);
    EXPECT_NEAR(r->chase_d, CHASE_DIST, 1e-9) << "a counter behind does not pull in";
    r->cur->info->exit_tiles.insert({6, 7});
    chase(6, 10);
    EXPECT_NEAR(r->chase_d, 2.2, 1e-9) << "an exit's tile does";
    // His back against the wall, no way round frames him: the camera stands straight behind him beyond
    // the wall, level at his middle, and the wall is cut away by the near plane.
    r->chase_d = 0.6;
    r->camera.set_pos({0, 0, 0});
    const osg::Vec3d beyond = chase(10, 8);
    EXPECT_TRUE(state().chase.cut);
    EXPECT_NEAR(beyond.x(), 10, 1e-9);
    EXPECT_LT(beyond.y(), 6.5) << "the camera stands past the wall";
    EXPECT_NEAR(r->camera.hpr().x(), 0, 1e-9) << "looking the way the hero faces";
    EXPECT_GT(r->near_cut, 7.5 - beyond.y()) << "the wall between is cut away";
    EXPECT_LT(r->near_cut, 8 - beyond.y() - 0.2) << "the hero is not";
    EXPECT_FALSE(state().hero->fig->root.is_hidden()) << "the figure shows";
    for (int i = 0; i < 120; ++i) chase(10, 18);
    EXPECT_FALSE(state().chase.cut);
    EXPECT_NEAR(r->near_cut, NEAR_PLANE, 1e-9) << "with nothing between, nothing is cut";
    EXPECT_FALSE(state().hero->fig->root.is_hidden());
    // A wall a tile and a half behind: straight back the head would fill the view, so the camera
    // turns aside along the wall and the hero shows.
    chase(10, 9);
    EXPECT_GE(r->chase_d, 2.0);
    EXPECT_NE(state().chase.turn, 0.0);
    EXPECT_FALSE(state().hero->fig->root.is_hidden());
    r->chase_d = CHASE_DIST;
    chase(10, 10);
    EXPECT_FALSE(state().hero->fig->root.is_hidden()) << "at 2.2 the hero shows";

    enter(make_map("Hall", {{"border", "wall"}}), 10, 10);
    r->chase_d = CHASE_DIST;
    chase(10, 10);
    EXPECT_NEAR(r->chase_d, CHASE_DIST, 1e-9) << "a level view stays under the ceiling at 4.2";
    // A tilt turns the camera where the level view stands it, by the tilt, and up at least as far
    // as the hero's own eyes would look: neither the ceiling nor the floor pulls it in. Tilted far
    // down it may come nearer behind him, to keep his head in the picture, but it looks the way he
    // faces still.
    const osg::Vec3d level_eye = r->camera.pos();
    const double level_pitch = r->camera.hpr().y();
    for (double tilt : {-20.0, 20.0, 40.0, 60.0}) {
        r->pitch = tilt;
        chase(10, 10);
        EXPECT_NEAR((r->camera.pos() - level_eye).length(), 0.0, 1e-6) << tilt;
        EXPECT_NEAR(r->camera.hpr().y(), tilt > 0 ? std::max(level_pitch + tilt, tilt - 2.0) : level_pitch + tilt, 1e-6)
            << tilt;
    }
    r->pitch = -40.0;
    chase(10, 10);
    EXPECT_NEAR(r->camera.hpr().x(), 0, 1e-9) << "looking the way the hero faces";
    EXPECT_NEAR(r->camera.pos().x(), 10, 1e-9) << "straight behind him";
    EXPECT_LE(std::abs(r->camera.pos().y() - 10), std::abs(level_eye.y() - 10) + 1e-9) << "no further back";
    EXPECT_LT(r->camera.hpr().y(), level_pitch) << "looking down";
    r->pitch = 0;
    r->chase_d = CHASE_DIST;
    const osg::Vec3d by_the_edge = chase(10, 1);
    EXPECT_NE(state().chase.turn, 0.0) << "indoors the room's edge counts as a wall";
    EXPECT_LE(std::abs(state().chase.turn), 40.0) << "turned no further than the view may look from his facing";
    EXPECT_GE(r->chase_d, CHASE_HIDE);
    EXPECT_GT(by_the_edge.y(), -0.35) << "the camera stays in the room";
    // Out of doors the map's edge counts as a wall too: past it stand the rocks or the trees it is
    // drawn with, and a camera among them shows nothing of him.
    enter(make_map("Yard 2", {{"border", nullptr}}), 10, 1);
    r->chase_d = CHASE_DIST;
    const osg::Vec3d by_the_open_edge = chase(10, 1);
    EXPECT_GT(by_the_open_edge.y(), -0.35) << "out of doors too the camera stays on the map";
}

// A town map as the game has them: a timber house with its door in the south wall, a tent, open
// ground. The camera looks north, so it stands south of the hero. A wall nearer the camera than its
// near plane is cut away, not between.
TEST_F(Chase, a_door_a_low_roof_and_a_companion_never_come_between_the_camera_and_the_hero) {
    enter(make_map("Town", {{"border", nullptr},
                            {"coords", {0, 32, 0, 26}},
                            {"walls",
                             {{"the inn", {2, 11, 14, 23}, {{"outline", true}, {"style", "timber house"}}},
                              {"the tent", {26, 30, 21, 25}, {{"outline", true}, {"style", "tent"}}}}},
                            {"wall_holes", {{6, 14}}}}),
          6, 16);
    struct Case {
        const char* where;
        double hx, hy;
        double chase_d;  // how far from the head the camera comes to rest, at least
        double eye_below;
    };
    // Where the wall stands close behind, the camera turns aside rather than come so near the head
    // that the figure is hidden.
    const Case cases[] = {
        {"two tiles in from the inn's door: the wall over the door stops it", 6, 16, CHASE_HIDE, 9},
        {"in the tent, three tiles deep: short of its wall and under its eaves", 28, 23, 1.2, 2.2},
        {"in the inn's middle: the house's roof stands higher than the camera", 6, 21, CHASE_DIST, 9},
        {"out in the open", 18, 10, CHASE_DIST, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        r->chase_d = CHASE_DIST;
        const osg::Vec3d eye = chase(c.hx, c.hy);
        EXPECT_GE(r->chase_d, c.chase_d - 1e-9);
        EXPECT_LT(eye.z(), c.eye_below);
        const view3d::MapInfo& info = *r->cur->info;
        for (double t = 0; t <= 1; t += 0.01) {
            const osg::Vec3d at = eye + (osg::Vec3d(c.hx, c.hy, 1.4) - eye) * t;
            if (test_support::cut_away(*r, at)) continue;
            const view3d::Tile tile{int(std::lround(at.x())), int(std::lround(at.y()))};
            EXPECT_FALSE(info.solid.contains(tile) || info.holes.contains(tile))
                << "a wall or a door between the camera and the hero at " << tile.x << "," << tile.y;
        }
    }

    // A companion a tile behind the hero, on the camera's line, would stand over him in the picture
    // and is left out; one beside the line and one who steps off it are drawn whole.
    auto companion = [this](const std::string& name, double x, double y) -> FollowerRecord& {
        FollowerRecord& rec = r->followers[name];
        rec.node = view3d::Node(name);
        rec.node.reparent_to(r->item_root);
        rec.pos = {x, y};
        return rec;
    };
    FollowerRecord& behind = companion("Jory", 18, 9);
    FollowerRecord& aside = companion("Wren", 20, 9);
    chase(18, 10);
    EXPECT_TRUE(behind.node.is_hidden());
    EXPECT_FLOAT_EQ(aside.node.net_colour_scale().a(), 1.0f);
    behind.pos = {16, 10};
    chase(18, 10);
    EXPECT_FALSE(behind.node.is_hidden());
    EXPECT_FLOAT_EQ(behind.node.net_colour_scale().a(), 1.0f);
    r->followers.clear();
}

TEST_F(Chase, a_failing_figure_falls_back_to_the_first_person_camera_for_that_frame) {
    // The figure's materials cannot be painted: building it fails.
    bool paints = false;
    r->painter = [&paints](const std::string& name) -> std::shared_ptr<SDL_Surface> {
        if (!paints) throw std::runtime_error("no paint for " + name);
        return nullptr;
    };
    testing::internal::CaptureStderr();
    enter(make_map("Yard", {{"border", nullptr}}), 10, 10);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[render3d] hero: runtime_error('no paint for prop_"), std::string::npos) << log;
    EXPECT_FALSE(state().hero) << "no figure stands half built";
    EXPECT_NEAR(r->camera.pos().z(), EYE, 1e-9);
    // Once the paint is there, the next frame builds the figure and the chase camera takes over.
    paints = true;
    frame();
    ASSERT_TRUE(state().hero);
    EXPECT_GT(r->camera.pos().z(), EYE + 1);
}

TEST_F(Chase, standing_still_in_a_shop_the_camera_judges_its_places_once) {
    // Behind the counter the view is cut along the wall at his back, and the cut's projection is
    // set anew at every frame: nothing of it may make the camera judge its whole table again while
    // nothing round him moves.
    load_demo_world();
    // A window of 1280 by 720, in which the aspect read back from a cut projection came out with
    // another rounding at each frame.
    view3d::engine->set_size(1280, 720);
    enter(demo("Emberwick"), 24, 6, "up");
    draw_for(3.0);
    ASSERT_TRUE(state().chase.searched);
    const std::vector<double> settled = state().chase.searched->key;
    for (int i = 0; i < 60; ++i) {
        draw_for(1.0 / 60);
        ASSERT_TRUE(state().chase.searched);
        ASSERT_EQ(state().chase.searched->key, settled) << "judged again at frame " << i << " of the second at rest";
    }
}

TEST_F(Chase, after_a_step_and_a_turn_with_a_companion_behind_the_camera_comes_to_rest) {
    // Eased toward their tiles and his facing, the hero, his turn and the companion behind him come
    // there and stand: the camera judges its places again while they move, not for seconds after.
    load_demo_world();
    std::vector<gravindor::Tile> behind{{20, 18}};
    with_companions({"Piers"}, [&behind] { return behind; });
    enter(demo("Emberwick"), 20, 17, "up");
    draw_for(3.0);
    ASSERT_TRUE(r->followers.contains("Piers"));
    // Up, Piers taking the tile he left; half a second on, Right.
    gravindor::player.coords = {20, 16};
    behind = {{20, 17}};
    draw_for(0.5);
    gravindor::player.facing = "upright";
    draw_for(2.0);
    const auto [hx, hy] = r->hero_at();
    EXPECT_NEAR(hx, 20.0, 1e-9);
    EXPECT_NEAR(hy, 16.0, 1e-9);
    EXPECT_EQ(r->followers.at("Piers").pos, (std::array<double, 2>{20.0, 17.0}));
    ASSERT_TRUE(state().chase.searched);
    const std::vector<double> settled = state().chase.searched->key;
    for (int i = 0; i < 60; ++i) {
        draw_for(1.0 / 60);
        ASSERT_TRUE(state().chase.searched);
        ASSERT_EQ(state().chase.searched->key, settled) << "judged again " << i << " frames into the third second";
    }
}

TEST_F(Chase, turned_about_in_the_inns_doorway_the_camera_does_not_flick_between_places) {
    // In the doorway no way round him frames him through much of the turn, and which places of the
    // table do changes as he turns: taking each frame's best afresh, the camera jumped between two
    // of them, four paces apart, at every frame. Judged over the frames that take a place of the
    // table, each run of them apart.
    load_demo_world();
    with_companions({"Piers", "Tamsin"}, [] { return std::vector<gravindor::Tile>{{9, 18}, {8, 18}}; });
    for (const auto& [w, h] : {std::pair{942, 540}, std::pair{1472, 900}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        view3d::engine->set_size(w, h);
        enter(demo("Emberwick"), 10, 18, "right");
        std::vector<std::vector<std::pair<double, osg::Vec3d>>> runs(1);
        int taken = 0;
        for (int i = 0; i < 300; ++i) {
            // Settled, then Shift+Down; half a second on, Up.
            if (i == 180) gravindor::player.facing = "left";
            if (i == 210) gravindor::player.coords = {9, 18};
            draw_for(1.0 / 60);
            if (i < 180) continue;
            const bool from_the_table = state().chase.searched && state().chase.searched->taken &&
                                        !state().chase.searched->stepped;
            if (from_the_table) {
                ++taken;
                runs.back().push_back({(i - 180) / 60.0, r->camera.pos()});
            } else if (!runs.back().empty()) {
                runs.emplace_back();
            }
        }
        EXPECT_GE(taken, 10) << "the turn took few places of the table";
        for (const auto& eyes : runs)
            EXPECT_TRUE(test_support::flicks_of(eyes).empty())
                << "flicked at " << testing::PrintToString(test_support::flicks_of(eyes)) << " s";
    }
}

TEST_F(Chase, what_is_drawn_between_the_camera_and_the_hero_and_not_held_by_the_map_is_cut_away_or_stood_clear_of) {
    // The camera's judges read the map, its walls, things and people; what the scene draws besides
    // (a post here, standing for any shape drawn larger than the map holds it) is found on the
    // lines to him as drawn: cut away by the near plane where it stands well back of him, stood
    // clear of where it stands against his back and no cut can take it without cutting him.
    struct Case {
        const char* where;
        double share;  // how far along from him to where the camera stood before his step
        double width;
        bool on_the_line;  // the camera stays where the post stands on its lines to him
    };
    const Case cases[] = {
        {"a third of the way from the camera to him", 0.65, 0.5, true},
        {"against his back", 0.07, 0.3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        enter(make_map(std::string("Yard ") + c.where, {{"border", nullptr}}), 10, 10);
        draw_for(2.0);
        const osg::Vec3d eye = r->camera.pos();
        ASSERT_GT(std::hypot(eye.x() - 10, eye.y() - 10), 2.0) << "the camera settles behind him";
        // The post from the ground to over the camera, on no tile, on the line from the tile he steps
        // onto to where the camera will stand behind it; then a step north.
        const osg::Vec3d him(10, 11, 0);
        osg::ref_ptr<osg::Geode> post = new osg::Geode;
        const float w = static_cast<float>(c.width);
        post->addDrawable(new osg::ShapeDrawable(new osg::Box(osg::Vec3(0, 0, 2.5f), w, w, 5.0f)));
        osg::ref_ptr<osg::MatrixTransform> at = new osg::MatrixTransform(
            osg::Matrix::translate(him + (osg::Vec3d(eye.x(), eye.y(), 0) - osg::Vec3d(10, 10, 0)) * c.share));
        at->addChild(post);
        r->item_root.osg()->addChild(at);
        gravindor::player.coords = {10, 11};
        draw_for(2.0);
        for (const double z : {1.9, 1.3, 0.5, 0.1}) {
            SCOPED_TRACE("the line to his figure at " + std::to_string(z) + " up");
            const osg::Vec3d from = r->camera.pos(), to = him + osg::Vec3d(0, 0, z);
            osg::ref_ptr<osgUtil::LineSegmentIntersector> line = new osgUtil::LineSegmentIntersector(from, to);
            osgUtil::IntersectionVisitor visit(line.get());
            at->accept(visit);
            if (c.on_the_line) {
                ASSERT_FALSE(line->getIntersections().empty()) << "the post stands on the line";
            }
            // Its faces are drawn from both sides: the far one hides him as the near one does.
            for (const auto& hit : line->getIntersections())
                EXPECT_TRUE(test_support::cut_away(*r, hit.getWorldIntersectPoint()))
                    << "the post drawn before him at " << hit.getWorldIntersectPoint().x() << ","
                    << hit.getWorldIntersectPoint().y() << "," << hit.getWorldIntersectPoint().z();
        }
        EXPECT_FALSE(state().hero->fig->root.is_hidden());
        picture(std::string("chase_post_") + (c.on_the_line ? "cut" : "stood_clear_of"));
        r->item_root.osg()->removeChild(at);
    }
}

class FreeLookTest : public CameraTest {
  protected:
    // Open ground, a wall row along y 14 from x 0 to 20, a counter at (5, 7), the hero at (10, 10).
    gravindor::grid_map& yard() {
        return make_map(
            "Yard",
            {{"border", nullptr},
             {"walls",
              {{"stone wall", {0, 20, 14, 14}}, {"the counter", {5, 5, 7, 7}, {{"barrier", "counter"}}}}}});
    }
    FreeLook& fl() { return *state().free; }
};

TEST_F(FreeLookTest, starts_once_on_a_shown_map_from_the_tilt_of_the_first_person_view) {
    EXPECT_FALSE(free_look_start(*r)) << "no map shown yet";
    enter(yard(), 10, 10);
    r->pitch = 30;
    ASSERT_TRUE(free_look_start(*r));
    EXPECT_DOUBLE_EQ(fl().pitch, 28);
    EXPECT_DOUBLE_EQ(r->pitch, 0) << "the first-person view is level afterwards";
    EXPECT_FALSE(free_look_start(*r));
    EXPECT_TRUE(fl().cross->attached());
    EXPECT_EQ(fl().cross->text(), "+");
    EXPECT_EQ(fl().label->text(), "");
    auto cross = fl().cross, label = fl().label;
    free_look_stop(*r);
    EXPECT_FALSE(state().free);
    EXPECT_FALSE(cross->attached());
    EXPECT_FALSE(label->attached());
    free_look_stop(*r, false);  // a second call does nothing
    EXPECT_EQ(free_look_describe(*r), "");
    r->pitch = 88;
    ASSERT_TRUE(free_look_start(*r));
    EXPECT_DOUBLE_EQ(fl().pitch, 80);
    EXPECT_EQ(free_look_describe(*r), "Nothing there.");
}

TEST_F(FreeLookTest, the_held_keys_turn_tilt_and_pull_the_view_at_their_rates_within_their_limits) {
    enter(yard(), 10, 10);
    ASSERT_TRUE(free_look_start(*r));
    held = {SDLK_LEFT};
    run(1.0);
    EXPECT_NEAR(fl().yaw, 65, 1e-4);
    held = {SDLK_LEFT, SDLK_LSHIFT};
    run(1.0);
    EXPECT_NEAR(fl().yaw, 77, 1e-4);
    held = {SDLK_UP, SDLK_PAGEUP};
    run(0.5);
    EXPECT_NEAR(fl().pitch, -2 + 32.5, 1e-4) << "two tilt keys together tilt no faster than one";
    run(2.0);
    EXPECT_DOUBLE_EQ(fl().pitch, 86);
    held = {SDLK_PAGEDOWN};
    run(4.0);
    EXPECT_DOUBLE_EQ(fl().pitch, -80);
    free_look_reset(*r);
    fl().yaw = 359;
    held = {SDLK_LEFT, SDLK_RSHIFT};
    run(10.0 / 60);
    EXPECT_NEAR(fl().yaw, 1, 1e-4);
    EXPECT_EQ(r->free_yaw, fl().yaw) << "the listener turns with the free view";
    held = {SDLK_MINUS};
    run(3.0);
    EXPECT_DOUBLE_EQ(fl().dist, 9.0);
    held = {SDLK_KP_PLUS};
    run(3.0);
    EXPECT_DOUBLE_EQ(fl().dist, 0.0);
    held.clear();
    frame();
    EXPECT_NEAR(r->camera.pos().z(), EYE, 1e-9) << "with no pull-back the camera is at the eye";
}

TEST_F(FreeLookTest, the_pulled_back_camera_stops_short_of_walls_exits_floor_and_ceiling) {
    enter(yard(), 10, 10, "down");
    ASSERT_TRUE(free_look_start(*r));
    r->cam_h = 180;
    free_look_reset(*r);
    fl().dist = 9;
    frame();
    // Looking south along the row, the wall at y 14 lies behind: the first blocked sample is 3.6 back.
    EXPECT_NEAR(r->camera.pos().y(), 10 + 3.2, 1e-9);
    EXPECT_NEAR(fl().dist, 9, 1e-9) << "the wanted distance stays";
    fl().yaw = 0;
    enter(yard(), 5, 9, "up");
    frame();
    // Backward over the counter at (5, 7) and on, out of the map: nothing stops it out of doors.
    EXPECT_NEAR(r->camera.pos().y(), 9 - 9, 1e-9);
    r->cur->info->exit_tiles.insert({5, 7});
    frame();
    EXPECT_NEAR(r->camera.pos().y(), 9 - 1.2, 1e-9) << "an exit's tile stops it";
    r->cur->info->exit_tiles.clear();
    fl().pitch = 40;
    frame();
    EXPECT_GE(r->camera.pos().z(), 0.3) << "the floor stops it";
    EXPECT_LT(r->camera.pos().z(), 0.6);

    enter(make_map("Hall", {{"border", "wall"}}), 10, 10);
    fl().pitch = -40;
    frame();
    EXPECT_NEAR(r->camera.pos().z(), 1.9 + std::sin(40 * M_PI / 180) * 3.0, 1e-9)
        << "the ceiling stops it 0.2 below";
    enter(make_map("Hall 2", {{"border", "wall"}}), 10, 1);
    fl().pitch = 0;
    frame();
    EXPECT_NEAR(r->camera.pos().y(), 1 - 9, 1e-9) << "the room's edge does not stop free look";
}

TEST_F(FreeLookTest, speaks_what_rests_under_the_crosshair_once_after_a_third_of_a_second) {
    gravindor::grid_map& y = yard();
    enter(y, 10, 10);
    ASSERT_TRUE(free_look_start(*r));
    frame();
    EXPECT_TRUE(fl().idx) << "the first frame builds the index";
    EXPECT_FALSE(fl().hit) << "and casts no ray";
    frame();
    ASSERT_TRUE(fl().hit);
    EXPECT_EQ(fl().hit->kind, "wall");
    EXPECT_EQ(fl().label->text(), "Stone wall, 4 paces, straight ahead.");
    const double seen = game_clock::now();
    EXPECT_TRUE(said.empty());
    while (said.empty() && game_clock::now() < seen + 1) frame();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_GT(said[0].t - seen, 0.3);
    EXPECT_LT(said[0].t - seen, 0.3 + 1.5 / 60);
    EXPECT_TRUE(said[0].interrupt);
    EXPECT_EQ(said[0].text, "Stone wall, 4 paces, straight ahead.");
    run(1.0);
    EXPECT_EQ(said.size(), 1u) << "said once while it stays";

    // A quick sweep along the wall and back says nothing; resting on the first tile again says it.
    held = {SDLK_LEFT};
    run(0.4);
    held = {SDLK_RIGHT};
    run(0.4);
    held.clear();
    EXPECT_EQ(said.size(), 1u);
    run(0.5);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[1].text, "Stone wall, 4 paces, straight ahead.");
    EXPECT_EQ(free_look_describe(*r), "Stone wall, 4 paces, straight ahead.");

    // The sky's label is written once; free look ends quietly on a failure.
    held = {SDLK_UP};
    run(1.0);
    held.clear();
    run(0.5);
    EXPECT_EQ(fl().label->text(), "The sky.");
    EXPECT_EQ(said.back().text, "The sky.");
    // The game's things cannot be listed: the probe's next look at the scene fails.
    gravindor::GameContext& g = gravindor::game_context();
    const test_support::ScopedValue keep_the_things(g.workout_items);
    g.workout_items = []() -> std::vector<gravindor::item*> { throw std::runtime_error("probe broke"); };
    testing::internal::CaptureStderr();
    const std::size_t before = said.size();
    for (int i = 0; i < 60 && state().free; ++i) frame();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("free look: runtime_error('probe broke')"), std::string::npos) << log;
    EXPECT_FALSE(state().free);
    EXPECT_FALSE(r->free_on);
    EXPECT_EQ(said.size(), before);
}

TEST_F(FreeLookTest, a_menu_or_a_fight_silences_the_probe_until_it_is_over) {
    enter(yard(), 10, 10);
    ASSERT_TRUE(free_look_start(*r));
    gravindor::player.in_menu = true;
    run(1.0);
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(fl().label->text(), "Stone wall, 4 paces, straight ahead.") << "the label still follows";
    gravindor::player.in_menu = false;
    frame();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].text, "Stone wall, 4 paces, straight ahead.");
}

class Speech : public CameraTest {};

TEST_F(Speech, the_view_speaks_as_the_narrator_and_never_over_a_menu_a_map_a_scene_or_a_fight) {
    EXPECT_FALSE(can_speak_view(*r)) << "no game handed over yet";
    enter(make_map("Yard", {{"border", nullptr}}), 10, 10);
    EXPECT_TRUE(can_speak_view(*r));
    for (bool* flag :
         {&gravindor::player.in_menu, &gravindor::player.in_map, &gravindor::player.in_cutscene, &fighting}) {
        *flag = true;
        EXPECT_FALSE(can_speak_view(*r));
        *flag = false;
    }
    gravindor::game_context().in_combat = []() -> bool { throw std::runtime_error("no party"); };
    EXPECT_FALSE(can_speak_view(*r));

    say_view(*r, "");
    say_view(*r, "", true);
    EXPECT_TRUE(said.empty());
    say_view(*r, "A line.");
    say_view(*r, "Cut in.", true);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_FALSE(said[0].interrupt);
    EXPECT_TRUE(said[1].interrupt);
    gravindor::game_context().say_line = nullptr;
    say_view(*r, "No router.", true);
    EXPECT_EQ(said.back().text, "No router.");
    EXPECT_FALSE(said.back().interrupt) << "the narrator says it instead";
    gravindor::game_context().say_line = [](const std::string&, const Json&, bool) -> bool {
        throw std::runtime_error("router down");
    };
    testing::internal::CaptureStderr();
    say_view(*r, "Still said.", true);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("view speech: runtime_error('router down')"),
              std::string::npos);
    EXPECT_EQ(said.back().text, "Still said.");
}

class Tilt : public CameraTest {};

TEST_F(Tilt, the_bands_of_the_tilt) {
    struct Case {
        double pitch;
        std::optional<std::string> band;
    };
    for (const Case& c : {Case{88, "overhead"}, Case{55, "overhead"}, Case{54.9, "up"}, Case{18, "up"},
                          Case{17.9, std::nullopt}, Case{0, std::nullopt}, Case{-14.9, std::nullopt},
                          Case{-15, "down"}, Case{-50, "down"}})
        EXPECT_EQ(tilt_band(c.pitch), c.band) << c.pitch;
}

TEST_F(Tilt, a_band_is_reported_once_after_resting_more_than_045_seconds) {
    enter(make_map("Yard", {{"border", nullptr}}), 10, 10);
    gravindor::player.time = {12, 0};
    r->pitch = 30;
    frame();
    const double entered = state().look_t;
    while (said.empty() && game_clock::now() < entered + 2) frame();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_GT(said[0].t - entered, 0.45);
    EXPECT_LE(said[0].t - entered, 0.45 + 1.0 / 60 + 1e-9) << "the first frame after the rest";
    EXPECT_EQ(said[0].text,
              "You look up. A clear blue sky stretches above, with soft white clouds drifting across it.");
    EXPECT_FALSE(said[0].interrupt);
    run(2.0);
    EXPECT_EQ(said.size(), 1u) << "holding the band says nothing more";

    // Up, then overhead before the rest is over: only overhead is told.
    r->pitch = 0;
    frame();
    r->pitch = 30;
    run(0.2);
    r->pitch = 70;
    run(1.0);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[1].text.rfind("You look up. A clear blue sky", 0), 0u);
    EXPECT_NE(said[1].text.find("almost straight overhead"), std::string::npos);

    // A menu begun before the report was said drops it: it is said neither over the menu nor after.
    r->pitch = -30;
    frame();
    {
        gravindor::player.in_menu = true;
        gravindor::ViewHush menu;
        run(1.0);
        gravindor::player.in_menu = false;
    }
    run(1.0);
    EXPECT_EQ(said.size(), 2u);
    // The next band taken is told as ever.
    r->pitch = 0;
    frame();
    r->pitch = -30;
    run(1.0);
    ASSERT_EQ(said.size(), 3u);
    EXPECT_EQ(said[2].text, "You look down. Underfoot is a plain floor.");

    // Free look holds it back too; the band owed is told on the first frame after.
    r->pitch = 0;
    frame();
    ASSERT_TRUE(free_look_start(*r));
    r->pitch = 30;
    run(1.0);
    const std::size_t during = texts(false).size() - texts(true).size();
    EXPECT_EQ(during, 3u) << "nothing but the probe's own words while free look is on";
    free_look_stop(*r);
    frame();
    EXPECT_EQ(said.back().text.rfind("You look up.", 0), 0u);
}

TEST_F(Tilt, a_room_newly_entered_is_summed_up_once_per_season_unless_the_view_may_not_speak) {
    std::optional<std::string> season;
    r->seasons.mode = [&] { return season; };
    gravindor::grid_map& hall =
        make_map("Hall", {{"border", "wall"},
                          {"hangings", {{{"type", "window"}, {"coords", {0, 5}}, {"face", "e"}}}},
                          {"fixtures", {{{"kind", "fireplace"}, {"coords", {3, 3, 0, 0}}}}}});
    gravindor::grid_map& yard = make_map("Yard", {{"border", nullptr}});
    enter(hall, 10, 10);
    ASSERT_TRUE(r->room_note);
    const double due = r->room_note->first;
    while (said.empty() && game_clock::now() < due + 1) frame();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_GE(said[0].t, due);
    EXPECT_EQ(said[0].text, "The room has a window and a fireplace.");

    enter(yard, 10, 10);
    EXPECT_FALSE(r->room_note) << "out of season an open place has no note";
    enter(hall, 10, 10);
    EXPECT_FALSE(r->room_note) << "already told in this season";

    season = "christmas";
    r->season_changed();
    enter(yard, 10, 10);
    ASSERT_TRUE(r->room_note) << "in season every map has its note";
    gravindor::player.in_cutscene = true;
    run(3.0);
    EXPECT_FALSE(r->room_note) << "spent when due";
    gravindor::player.in_cutscene = false;
    run(1.0);
    EXPECT_EQ(said.size(), 1u) << "dropped, not postponed";
    enter(hall, 10, 10);
    run(3.0);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[1].text.rfind("The room has a window and a fireplace.", 0), 0u);
}

// A cave of two caverns with a fire in the first: the fire is told on coming into the first cavern,
// each time, and never in the far cavern; the readout says it again whenever it is asked there.
TEST_F(Tilt, a_cave_is_summed_up_by_the_part_the_hero_stands_in_on_coming_into_it) {
    view3d::install_into_game();
    gravindor::grid_map& cave =
        make_map("Cave", {{"border", "wall"}, {"dungeon", 1},
                          {"regions", Json::array({Json::array({"the first cavern", {1, 18, 1, 6}}),
                                                   Json::array({"the far cavern", {1, 18, 8, 17}})})},
                          {"fixtures", {{{"kind", "campfire"}, {"coords", {7, 7, 4, 4}}}}}});
    const std::string fire = "The room has a campfire.";
    auto told = [&] {
        const std::vector<std::string> t = texts();
        return static_cast<int>(std::count(t.begin(), t.end(), fire));
    };
    auto walk_to = [&](int x, int y) {
        gravindor::player.coords = {x, y};
        run(0.5);
    };
    enter(cave, 5, 3);
    run(3.0);
    EXPECT_EQ(told(), 1) << "told on coming into the cave, in the first cavern";
    EXPECT_EQ(gravindor::hero_hooks::room_summary(), fire) << "a readout in the same cavern tells it again";
    walk_to(5, 12);
    EXPECT_EQ(told(), 1) << "nothing of a fire in the far cavern";
    EXPECT_EQ(gravindor::hero_hooks::room_summary(), "") << "the far cavern holds nothing";
    walk_to(5, 3);
    EXPECT_EQ(told(), 2) << "told again on coming back into the first cavern";
    EXPECT_EQ(gravindor::hero_hooks::room_summary(), fire);
    run(3.0);
    EXPECT_EQ(told(), 2) << "the readout's telling is not told once more by the view";
}

}  // namespace

namespace {

TEST_F(Speech, the_heros_readout_and_the_free_look_keys_reach_the_renderer_through_the_games_slots) {
    view3d::install_into_game();
    EXPECT_EQ(gravindor::hero_hooks::room_summary(), "") << "no map shown";
    gravindor::grid_map& hall = make_map(
        "Hall",
        {{"border", "wall"}, {"hangings", {{{"type", "window"}, {"coords", {0, 5}}, {"face", "e"}}}}});
    enter(hall, 10, 10);
    EXPECT_EQ(gravindor::hero_hooks::room_summary(), "The room has a window.");
    gravindor::player.in_map = true;
    EXPECT_EQ(gravindor::hero_hooks::room_summary(), "") << "not in map mode";
    gravindor::player.in_map = false;
    enter(make_map("Yard", {{"border", nullptr}}), 10, 10);
    EXPECT_EQ(gravindor::hero_hooks::room_summary(), "") << "not out of doors";

    gravindor::sensing_hooks::View3d& v = gravindor::sensing_hooks::view3d();
    EXPECT_FALSE(v.free_on());
    EXPECT_EQ(v.free_look_describe(), "");
    ASSERT_TRUE(v.free_look_start());
    EXPECT_TRUE(v.free_on());
    gravindor::item door("The gate", gravindor::player.location, {10, 12});
    gravindor::game_context().is_exit = [&](const gravindor::item& t) { return &t == &door; };
    frame();
    frame();
    ASSERT_TRUE(v.free_hit());
    EXPECT_EQ(v.free_hit()->object, &door) << "the lock-on key takes what the middle ray met";
    v.free_look_reset();
    v.free_look_stop();
    EXPECT_FALSE(v.free_on());
    EXPECT_FALSE(v.free_hit());
}

}  // namespace
