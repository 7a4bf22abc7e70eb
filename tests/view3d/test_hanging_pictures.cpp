// Wall clocks' hands and the sundial's shadow turned by the renderer's hour, fixture flames feeding its
// fire lights, and two contact sheets drawn off screen for a person to look at: every hanging kind on
// one wall (build/pictures/hangings.png) and every fixture kind on one floor (fixtures.png).
#include "tests/view3d/renderer_fixture.h"

#include <osg/Viewport>

#include <cmath>

#include "props/fixture_props.h"
#include "props/fixtures.h"
#include "props/hanging_props.h"
#include "props/hangings.h"
#include "tests/support/prop_sheet.h"
#include "view3d/map_record.h"
#include "view3d/mesh_node.h"
#include "view3d/prop_motion.h"
#include "view3d/world_shader.h"
#include "tests/support/build_dirs.h"

namespace {

using test_support::RendererTest;

// Takes a point in the node's own coordinates to world coordinates. OSG treats points as row
// vectors, so the point stands on the left of the matrix.
osg::Vec3d at_of(const view3d::Node& n, const osg::Vec3d& local) { return local * n.world_matrix(); }

// Hangs one clock on each of the four faces of the wall tile at (4, 7), lets the renderer turn the
// hands for each hour, and compares each hand's tip with the point props::WallFace gives for the
// same angle.
TEST_F(RendererTest, clock_hands_point_at_the_hour_on_every_face_seen_from_the_room) {
    // The prop tables are shared beyond this test, so they are emptied before registering and
    // again at the end, which keeps one test's makers from reaching the next.
    props::clear_tables();
    props::register_hangings();
    gravindor::grid_map& room = make_map("Clock Room");
    play_on(room);
    r->switch_map(&room);
    view3d::MapRecord& rec = *r->cur;
    const char* faces[] = {"s", "n", "e", "w"};
    std::vector<view3d::ClockHands> hands;
    for (const char* face : faces) {
        // The height 2.4 has to match the one given to WallFace below, or every expected tip would
        // be off by the difference.
        hands.push_back(view3d::clock_hands({{"type", "clock"}, {"height", 2.4}}, 4, 7, face));
        // The renderer turns the hands listed in the map record, while the checks read those kept
        // in `hands`. This works only as long as both copies stand for the same scene nodes.
        rec.clocks.push_back({hands.back().hour, hands.back().minute});
    }
    struct Case {
        double hour, hour_deg, minute_deg;
    };
    // The hour hand goes 30 degrees an hour on a twelve-hour dial, the minute hand 360 degrees for
    // each whole hour. So 15.25 is 3.25 on the dial: 3.25 * 30 = 97.5 degrees for the hour hand
    // and 0.25 * 360 = 90 for the minute hand.
    for (const Case& c : {Case{3.0, 90, 0}, Case{3.5, 105, 180}, Case{15.25, 97.5, 90}, Case{0, 0, 0},
                          Case{12, 0, 0}, Case{9.75, 292.5, 270}}) {
        r->test_hour = c.hour;
        r->update_timed(0);
        for (size_t i = 0; i < hands.size(); ++i) {
            SCOPED_TRACE(std::to_string(c.hour) + " on face " + faces[i]);
            const props::WallFace w(nullptr, 4, 7, faces[i], 2.4);
            struct Hand {
                const view3d::Node& node;
                double length, v, deg;
            };
            for (const Hand& h : {Hand{hands[i].hour, 0.12, 0.055, c.hour_deg}, Hand{hands[i].minute, 0.18, 0.06, c.minute_deg}}) {
                const double a = h.deg * M_PI / 180;
                // Up the dial at twelve, to the right of someone facing the wall at three.
                const props::Vec3 want = w.pt(h.length * std::sin(a), h.v, h.length * std::cos(a));
                // An unturned hand points up its local z axis, and local -y leads out of the wall.
                // The tip is therefore the hand's length up and h.v out from the pivot, matching
                // the second argument of w.pt above.
                const osg::Vec3d tip = at_of(h.node, {0, -h.v, h.length});
                EXPECT_NEAR(tip.x(), want.x, 1e-6);
                EXPECT_NEAR(tip.y(), want.y, 1e-6);
                EXPECT_NEAR(tip.z(), want.z, 1e-6);
            }
        }
    }
    props::clear_tables();
}

// Checks when the shadow strip shows, how long it is and which way it points, reading all three
// from the node after the renderer's timed update.
TEST_F(RendererTest, the_sundials_shadow_turns_with_the_sun_along_the_hours_mark) {
    gravindor::grid_map& yard = make_map("Sundial Yard");
    play_on(yard);
    r->switch_map(&yard);
    view3d::MapRecord& rec = *r->cur;
    rec.sundials.push_back(view3d::sundial_shadow_node(3, 4));
    const view3d::Node strip = rec.sundials[0];
    struct Case {
        double hour;
        bool shown;
        double length;
    };
    // The lengths are the same at equal distances from noon, as at 9 and 15, and reach their cap
    // of 0.82 at 7 and 17. At 6 and 18 the strip is already hidden, so its length there is not
    // looked at.
    for (const Case& c : {Case{6, false, 0}, Case{7, true, 0.82}, Case{9, true, 0.3693}, Case{12, true, 0.102},
                          Case{15, true, 0.3693}, Case{17, true, 0.82}, Case{18, false, 0}, Case{22, false, 0}}) {
        SCOPED_TRACE(c.hour);
        r->test_hour = c.hour;
        r->update_timed(0);
        EXPECT_EQ(!strip.is_hidden(), c.shown);
        if (!c.shown) continue;
        // The strip is one unit long on its local y axis before scaling, so the distance between
        // these two transformed points is the length the renderer gave it.
        const osg::Vec3d foot = at_of(strip, {0, 0, 0}), tip = at_of(strip, {0, 1, 0});
        EXPECT_NEAR(foot.z(), fixture_props::SUNDIAL_PLATE_Z + 0.02, 1e-9);
        const osg::Vec3d along = tip - foot;
        EXPECT_NEAR(along.length(), c.length, 1e-3);
        // Away from the sun: the way that hour's mark on the dial points.
        const props::Vec3 s = fixture_props::sun_dir(c.hour);
        // Only the level part of the sun's direction counts for a shadow lying flat on the plate.
        // Dividing by its length gives a unit vector to set beside the strip's own direction.
        const double n = std::hypot(s.x, s.y);
        EXPECT_NEAR(along.x() / along.length(), -s.x / n, 1e-6);
        EXPECT_NEAR(along.y() / along.length(), -s.y / n, 1e-6);
    }
}

TEST_F(RendererTest, a_fixtures_flames_become_one_fire_light_where_it_stands) {
    props::clear_tables();
    fixture_props::register_fixtures();
    auto [b, fl] = fixture_props::make("campfire", 1, 1, 4);
    std::vector<props::FlameNote> placed;
    // The campfire's three flames are turned by 90 degrees about its own origin and then moved to
    // (10, 5), the same placing a fixture on the map gets.
    for (const auto& f : fl.fsrc) placed.push_back(view3d::place_flame(f, 90, {10, 5, 0}));
    ASSERT_EQ(placed.size(), 3u);
    // Turned a quarter counter-clockwise: the second flame's (-0.05, 0.0866) goes to (-0.0866, -0.05).
    EXPECT_NEAR(placed[1].x, 10 - 0.1 * std::sin(2 * M_PI / 3), 1e-9);
    EXPECT_NEAR(placed[1].y, 5 - 0.05, 1e-9);
    const auto light = view3d::fire_light(placed);
    ASSERT_TRUE(light);
    double n = 0, sz = 0;
    // The light's height is the mean of the flames' heights weighted by their sizes, each flame
    // counted 0.06 of its size above its base. The power grows with the summed size n: n = 3 gives
    // 0.5 + 0.54 = 1.04, and from a little over 6 it stays at 1.6.
    for (const auto& f : placed) n += f.size, sz += (f.z + 0.06 * f.size) * f.size;
    EXPECT_NEAR(light->z, sz / n, 1e-9);
    EXPECT_NEAR(light->power, std::min(1.6, 0.5 + 0.18 * n), 1e-9);
    // Without flames there is no light at all, rather than one of no power; with_flames below
    // relies on this.
    EXPECT_FALSE(view3d::fire_light({}));

    view3d::MapRecord rec;
    rec.lights.push_back(*light);
    // The view stands about one pace from the fire, and this record holds no other light, so the
    // fire is expected in the first slot.
    r->cam_pos = std::array<double, 2>{9, 5};
    r->update_fire_lights(rec, 0);
    EXPECT_NEAR(r->fire_lights[0].pos.x(), light->x, 1e-5);
    EXPECT_NEAR(r->fire_lights[0].pos.y(), light->y, 1e-5);
    EXPECT_GT(r->fire_lights[0].colour.x(), 0.3f);
    props::clear_tables();
}

// Searches depth first, testing a node before its children, and returns the first match or null.
// The starting node itself must not be null.
const osg::Node* find_named(const osg::Node* n, const std::string& name) {
    if (n->getName() == name) return n;
    if (const osg::Group* g = n->asGroup())
        for (unsigned i = 0; i < g->getNumChildren(); ++i)
            if (const osg::Node* hit = find_named(g->getChild(i), name)) return hit;
    return nullptr;
}

TEST_F(RendererTest, the_renderers_map_builder_draws_barrier_tiles) {
    view3d::install_map_geometry(*r);
    // The wall's box covers x from 6 to 14 with both ends included and y 8 alone: nine tiles in a
    // row, three paces beyond the hero at (10, 5).
    Json walls = Json::array({Json::array({"castle wall", {6, 14, 8, 8}, {{"barrier", "bars"}}})});
    auto& map = make_map("Gaol", {{"border", nullptr}, {"walls", walls}});
    play_on(map, 10, 5, "up");
    transparent_overlay();
    auto pic = picture("map_barrier_bars");
    ASSERT_TRUE(r->cur);
    const osg::Node* bars = find_named(r->cur->root.osg(), "barriers");
    ASSERT_NE(bars, nullptr);
    EXPECT_GT(bars->getBound().radius(), 4.0);  // the whole row of nine tiles
    // Between the bars the land beyond shows; the bars themselves are dark iron.
    int dark = 0;
    for (int x = 60; x < 260; ++x) {
        const SDL_Color c = at(pic, x, 100);
        dark += c.r < 70 && c.g < 70 && c.b < 80;
    }
    // Of the 200 pixels sampled on this one line, a few must be dark to show that bars were drawn,
    // but not nearly all, since a solid wall would leave no gaps.
    EXPECT_GT(dark, 5);
    EXPECT_LT(dark, 190);
}

// ---- Contact sheets

struct Label {
    std::string text;
    // A world position. The text is centred on it from left to right and hangs below it.
    osg::Vec3d at;
};

// Draws `scene` from the camera set up, writes it with its labels to build/pictures/<name>.png and
// returns how many pixels are not the background.
int sheet(osg::Group* world, osg::Node* scene, const std::vector<Label>& labels, const std::string& name) {
    view3d::Engine& eng = *view3d::engine;
    // Only the children are replaced. The shader and its lights sit on the state set of `world`,
    // so they carry over to the new scene.
    world->removeChildren(0, world->getNumChildren());
    world->addChild(scene);
    std::shared_ptr<SDL_Surface> frame = eng.grab_frame();
    int drawn = 0;
    for (int y = 0; y < frame->h; ++y)
        for (int x = 0; x < frame->w; ++x) {
            const auto* p = static_cast<const unsigned char*>(frame->pixels) + y * frame->pitch + x * 3;
            // These numbers are the background colour the test sets on the engine, so the two must
            // change together. Differences adding up to 12 still pass as background. The count is
            // taken before the labels are drawn, so their text adds nothing to it.
            if (std::abs(p[0] - 46) + std::abs(p[1] - 51) + std::abs(p[2] - 64) > 12) ++drawn;
        }
    const osg::Camera* cam = eng.camera();
    // Multiplying a point by this matrix also divides by depth, giving -1 to 1 across the view,
    // which the last two steps turn into pixels. At a width of 1600, 0.5 becomes 1.5 * 800 = 1200.
    const osg::Matrixd to_screen = cam->getViewMatrix() * cam->getProjectionMatrix() *
                                   osg::Matrixd::translate(1, 1, 1) * osg::Matrixd::scale(frame->w / 2.0, frame->h / 2.0, 0.5);
    EXPECT_EQ(TTF_Init(), 0);
    TTF_Font* font = TTF_OpenFont(test_support::font_path().c_str(), 15);
    EXPECT_NE(font, nullptr);
    for (const Label& l : labels) {
        const osg::Vec3d s = l.at * to_screen;
        raster::Surface text = raster::render_text(font, l.text, raster::rgb(250, 250, 235));
        // The projected y counts upward from the bottom, while surface rows count downward from
        // the top, hence the subtraction from the height.
        raster::blit(frame.get(), text.get(), int(s.x()) - text->w / 2, frame->h - int(s.y()));
    }
    TTF_CloseFont(font);
    TTF_Quit();
    const auto dir = std::filesystem::path(test_support::binary_dir()) / "pictures";
    std::filesystem::create_directories(dir);
    EXPECT_EQ(IMG_SavePNG(frame.get(), (dir / (name + ".png")).c_str()), 0) << IMG_GetError();
    return drawn;
}

void with_flames(osg::Group* g, const std::vector<props::FlameNote>& placed,
                                     view3d::WorldShader& shader, int& light) {
    for (const auto& f : placed) g->addChild(view3d::flame_record(f).np.osg());
    // `light` is the caller's count of slots in use and moves on only when a light is set. Once
    // all slots are taken, further flames are still drawn but light nothing.
    if (auto L = view3d::fire_light(placed); L && light < view3d::fire_light_count) {
        shader.set_point(view3d::first_fire_light + light++, osg::Vec3(float(L->x), float(L->y), float(L->z)),
                         L->col * float(L->power), {1, 0, 0.3f});
    }
}

TEST(HangingPictures, every_hanging_on_one_wall_and_every_fixture_on_one_floor) {
    testsupport::gl_display();
    test_support::ScratchFolder folder{"hangings3d"};
    game_clock::use_virtual_clock();
    ASSERT_TRUE(view3d::start({1600, 700}, "hangings", std::nullopt, true));
    view3d::Engine& eng = *view3d::engine;
    eng.set_background(46 / 255.0, 51 / 255.0, 64 / 255.0);
    osg::ref_ptr<osg::Group> world = new osg::Group;
    view3d::WorldShader shader;
    // Installed on the common parent, so that both scenes hung under it in turn are drawn with the
    // same shader.
    shader.install(world->getOrCreateStateSet());
    shader.set_ambient({0.45f, 0.45f, 0.5f});
    shader.set_sun({0.35f, 0.8f, -0.6f}, {0.8f, 0.78f, 0.7f});
    eng.root()->addChild(world);
    props::clear_tables();
    props::register_hangings();
    fixture_props::register_fixtures();

    // The wall: a row of wall tiles at y = 0, one hanging on the south face of each.
    {
        int light = 0;
        osg::ref_ptr<osg::Group> scene = new osg::Group;
        // Windows get a builder of their own because their panes are tinted as a whole further
        // down, which would otherwise colour every hanging.
        props::Builder wall, hung, windows;
        hung.dynamic_flames = true;
        const int n = int(hangings::KINDS.size());
        // Tile x is centred on the whole number x, so n tiles reach from -0.5 to n - 0.5, and the
        // south face lies at y = -0.5.
        wall.box("stone", -0.5, n - 0.5, -0.5, 0.5, 0, 3.4, {0.55, 0.53, 0.5});
        wall.box("plain", -0.5, n - 0.5, -2.5, -0.5, -0.02, 0, {0.4, 0.37, 0.33});
        std::vector<Label> labels;
        std::vector<props::FlameNote> all;
        for (int x = 0; x < n; ++x) {
            const std::string& kind = hangings::KINDS[size_t(x)].first;
            props::add_hanging(kind == "window" ? windows : hung, {{"type", kind}}, x, 0, "s");
            labels.push_back({hangings::KINDS[size_t(x)].second, {double(x), -0.5, 0.75}});
            std::vector<props::FlameNote> group;
            // The builder's flame list grows with every hanging, and `all` holds those already
            // dealt with. If it holds two and this hanging adds a third, only index 2 is taken, so
            // each hanging gets a light of its own.
            for (size_t i = all.size(); i < hung.fsrc.size(); ++i) group.push_back(hung.fsrc[i]);
            all.insert(all.end(), group.begin(), group.end());
            with_flames(scene.get(), group, shader, light);
            if (kind == "clock") {
                const view3d::ClockHands h = view3d::clock_hands({{"type", "clock"}}, x, 0, "s");
                h.hour.set_r(10 * 30 + 5);  // ten past ten
                h.minute.set_r(60);
                scene->addChild(h.pivot.osg());
            }
        }
        scene->addChild(view3d::mesh_node(wall, "wall"));
        scene->addChild(view3d::mesh_node(hung, "hangings"));
        view3d::Node panes(view3d::mesh_node(windows, "windows").get());
        panes.set_colour_scale({0.62f, 0.78f, 0.95f, 1});  // a daytime sky, as the renderer tints it
        scene->addChild(panes.osg());
        eng.camera()->setProjectionMatrixAsPerspective(22, 1600.0 / 700, 0.1, 100);
        eng.camera()->setViewMatrixAsLookAt({(n - 1) / 2.0, -15.5, 2.1}, {(n - 1) / 2.0, 0, 1.75}, {0, 0, 1});
        EXPECT_GT(sheet(world.get(), scene.get(), labels, "hangings"), 1600 * 700 / 3);
    }

    // The floor: every fixture at its default size, in rows running away from the camera, so the
    // tall stage, which comes last, stands at the back.
    {
        int light = 0;
        osg::ref_ptr<osg::Group> scene = new osg::Group;
        props::Builder floor;
        std::vector<Label> labels;
        double x = 0, y = 0, row_d = 0;
        const double row_w = 22;
        struct Placed {
            std::string kind;
            double cx, cy;
            int w, d;
        };
        std::vector<Placed> layout;
        std::vector<std::string> kinds;
        for (const std::string& kind : fixtures::ORDER)
            if (kind != "stage") kinds.push_back(kind);
        kinds.push_back("stage");
        for (const std::string& kind : kinds) {
            const auto [w, d] = fixtures::kind_entry(kind).size;
            // A fixture that would pass the row's end starts a new row, behind the deepest one of
            // the row before plus a gap of 1.8. At x = 20.2 a width of 2 reaches 22.2, over 22, so
            // it wraps; after a row 2 deep, y grows by 3.8.
            if (x + w > row_w) x = 0, y += row_d + 1.8, row_d = 0;
            layout.push_back({kind, x + w / 2.0, y + d / 2.0, w, d});
            x += w + 1.6;
            row_d = std::max(row_d, double(d));
        }
        const double depth = y + row_d;
        floor.box("plain", -1, row_w + 1, -1.5, depth + 1, -0.02, 0, {0.45, 0.43, 0.4});
        scene->addChild(view3d::mesh_node(floor, "floor"));
        // `p` has to be a reference into `layout`: the label's drop below works out the fixture's
        // index from its address.
        for (const Placed& p : layout) {
            Json record = {{"kind", p.kind}};
            if (p.kind == "statue") record["holding"] = {0.18, 0.95, 0.42};
            auto [b, fl] = fixture_props::make(p.kind, p.w, p.d, 1234, "blue", std::nullopt, 1.0, record);
            view3d::Node prop(view3d::mesh_node(b, "fixture " + p.kind).get());
            prop.set_pos({p.cx, p.cy, 0});
            scene->addChild(prop.osg());
            std::vector<props::FlameNote> group;
            // Flames may be noted in either builder. They are placed in world coordinates because
            // with_flames hangs them on the scene, not under the prop's moved node.
            for (const auto* src : {&b.fsrc, &fl.fsrc})
                for (const auto& f : *src) group.push_back(view3d::place_flame(f, 0, {p.cx, p.cy, 0}));
            with_flames(scene.get(), group, shader, light);
            if (p.kind == "sundial") {
                view3d::Node shadow = view3d::sundial_shadow_node(p.cx, p.cy);
                // Ten in the morning, turned and stretched as the renderer does it.
                const props::Vec3 s = fixture_props::sun_dir(10);
                // The shadow runs opposite the sun's level direction and lengthens as the sun
                // sinks. The heading turns local y onto it: a shadow along +x gives atan2(-1, 0),
                // or -90 degrees.
                const double sx = -0.34 * s.x / s.z, sy = -0.34 * s.y / s.z;
                shadow.set_hpr(std::atan2(-sx, sy) * 180 / M_PI, 0, 0);
                shadow.set_scale(osg::Vec3d(1, std::min(std::hypot(sx, sy), 0.82), 1));
                scene->addChild(shadow.osg());
            }
            // Every other label a little lower, so narrow neighbours' names do not run together.
            const double drop = layout.size() > 0 && (&p - &layout[0]) % 2 ? 0.55 : 0.25;
            labels.push_back({fixtures::kind_entry(p.kind).label, {p.cx, p.cy - p.d / 2.0 - drop, 0}});
        }
        eng.camera()->setProjectionMatrixAsPerspective(40, 1600.0 / 700, 0.1, 200);
        eng.camera()->setViewMatrixAsLookAt({row_w / 2, -12, 15}, {row_w / 2, depth / 2 - 1.5, 0.0}, {0, 0, 1});
        EXPECT_GT(sheet(world.get(), scene.get(), labels, "fixtures"), 1600 * 700 / 3);
    }
    props::clear_tables();
    view3d::stop();
}

}  // namespace
