// The map scenery as the 3D view draws it. Screenshots through the renderer on small maps of the
// test's making (a town street whose windows glow at night and not at noon, a wooded valley, a
// castle hall lit by its torches), and a contact sheet of the shapes and built things, each cell a
// little map of its own under the world shader's sun. Everything goes to build/pictures/ as well.
#include <fstream>
#include <map>
#include <osg/ComputeBoundsVisitor>

#include "base/game_clock.h"
#include "props/art.h"
#include "props/fixture_props.h"
#include "props/hanging_props.h"
#include "props/scenery.h"
#include "tests/support/scratch_folder.h"
#include "tests/view3d/renderer_fixture.h"
#include "view3d/map_node.h"
#include "view3d/map_record.h"
#include "view3d/mesh_node.h"
#include "view3d/world_shader.h"
#include "tests/support/build_dirs.h"

using test_support::RendererTest;

namespace {

// Given to the maps as foot_sounds. On the contact sheet an array means the ground has steps and
// its first entry is the one used; null means it has none.
const Json grass_steps = Json::array({"sfx/footsteps/grass 1.ogg", "sfx/footsteps/grass 2.ogg"});

// The window glow's warm lamp light (1.0, 0.78, 0.4), as the pane shows it unlit.
bool lamp_lit(SDL_Color c) {
    // The red floor keeps the divisions clear of zero and drops dark pixels. After it only ratios
    // count, so the light may be dimmer or brighter: (255, 199, 102) gives g 0.78 and b 0.4 and
    // passes.
    if (c.r < 200) return false;
    const double g = c.g / double(c.r), b = c.b / double(c.r);
    return g > 0.66 && g < 0.9 && b > 0.28 && b < 0.52;
}
// The dark daytime glass (0.22, 0.34, 0.5).
bool day_glass(SDL_Color c) {
    // The glass colour comes to about (56, 87, 128), which passes: 128 is over 96 and over 102.
    // The cap of 170 keeps pale, bright blues from counting as panes.
    return c.b > c.r + 40 && c.b > c.g + 15 && c.b < 170;
}

// Reads three bytes a pixel in red, green, blue order and steps rows by pitch, which may be wider
// than w * 3. The caller must pass a surface of that layout and keep x and y inside it.
SDL_Color pixel(const std::shared_ptr<SDL_Surface>& pic, int x, int y) {
    const auto* p = static_cast<const unsigned char*>(pic->pixels) + y * pic->pitch + x * 3;
    return SDL_Color{p[0], p[1], p[2], 255};
}

// Tests each pixel of the picture. The test is a plain function pointer, so a lambda that captures
// anything cannot be passed.
int count(const std::shared_ptr<SDL_Surface>& pic, bool (*test)(SDL_Color)) {
    int n = 0;
    for (int y = 0; y < pic->h; ++y)
        for (int x = 0; x < pic->w; ++x)
            if (test(pixel(pic, x, y))) ++n;
    return n;
}

}  // namespace

// Fixture for the tests that draw through the renderer. The prop tables are shared by the whole
// process, so they are emptied both before they are filled and after each test; entries from one
// test must not reach the next.
class ScenePictures : public RendererTest {
  protected:
    void SetUp() override {
        RendererTest::SetUp();
        props::clear_tables();
        props::register_furniture();
        props::register_hangings();
        fixture_props::register_fixtures();
        view3d::install_map_geometry(*r);
        transparent_overlay();
    }
    void TearDown() override {
        props::clear_tables();
        RendererTest::TearDown();
    }
    // The demo town as the world's own table has it, the hero standing in its street at (12,2).
    gravindor::grid_map& emberwick() {
        // The folder is a compile-time string joined to the path, so the test reads the source
        // tree whatever directory it runs from.
        std::ifstream in(GRAVINDOR_SOURCE_DIR "/content/world/assets/worlds.json");
        Json town;
        // There is no break, so if two entries bore the name the last would win. With no match
        // town stays null, which the check below reports.
        for (const Json& m : Json::parse(in))
            if (m.at("name") == "Emberwick") town = m;
        // EXPECT, not ASSERT: a fatal assertion returns from its function without a value, and
        // this one has to return a reference.
        EXPECT_FALSE(town.is_null());
        auto& map = make_map("Emberwick", town);
        play_on(map, 12, 2, "up");
        return map;
    }
};

// One street is drawn twice with only the hour changed, so a difference in the counts comes from
// the time of day and not from the view.
TEST_F(ScenePictures, windows_glow_at_night_and_not_at_noon) {
    // Wall coordinates run first x, last x, first y, last y: this house spans x 3 to 17 and y 14
    // to 15. The hero at (10,8), facing up, looks towards larger y and so at its front.
    Json walls = Json::array({Json::array({"the baker's house", {3, 17, 14, 15}})});
    auto& map = make_map("Street", {{"border", nullptr}, {"walls", walls}, {"foot_sounds", grass_steps}});
    play_on(map, 10, 8, "up");
    r->test_hour = 0.0;
    auto night = picture("scenery_windows_night");
    // Fatal, because the next line reads through the pointer.
    ASSERT_TRUE(r->cur);
    ASSERT_FALSE(r->cur->windows.is_empty()) << "the panes were collected";
    r->test_hour = 12.0;
    auto noon = picture("scenery_windows_noon");
    const int lit_night = count(night, lamp_lit), lit_noon = count(noon, lamp_lit);
    EXPECT_GT(lit_night, 300) << "lamp light in the windows at midnight";
    EXPECT_EQ(lit_noon, 0) << "none at noon";
    EXPECT_GT(count(noon, day_glass), 300) << "dark glass at noon";
    // The two zero checks make the test strict both ways: nothing else in the scene may match lamp
    // light at noon or day glass at midnight, so a new object of either colour would fail it too.
    EXPECT_EQ(count(night, day_glass), 0);
}

TEST_F(ScenePictures, a_wooded_valley_with_peaks_a_cottage_and_meadow) {
    // The JSON library turns a braced list of pairs that each start with a string into an object.
    // Json::array keeps the walls an ordered list, while the bare braces around "style" use that
    // same rule to make an object of options.
    Json walls =
        Json::array({Json::array({"trees", {2, 8, 16, 19}}), Json::array({"pine trees", {13, 18, 15, 19}}),
                     Json::array({"cottage", {9, 12, 14, 16}, {{"style", "timber house"}}}),
                     Json::array({"big boulder", {5, 5, 8, 8}})});
    auto& map = make_map("Valley", {{"border", "mountains"}, {"walls", walls}, {"foot_sounds", grass_steps}});
    play_on(map, 10, 4, "up");
    r->test_hour = 10.0;
    auto pic = picture("scenery_valley");
    int green = 0, grey = 0;
    for (int y = 0; y < pic->h; ++y)
        for (int x = 0; x < pic->w; ++x) {
            const SDL_Color c = at(pic, x, y);
            // The byte channels widen to int here, so adding 20 or taking a difference cannot wrap
            // round.
            if (c.g > c.r + 20 && c.g > c.b + 10) ++green;
            // Grey means channels close together at middling brightness: (130, 135, 140) counts,
            // while deep shadow and near-white do not.
            if (std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 14 && c.r > 90 && c.r < 200) ++grey;
        }
    EXPECT_GT(green, 3000) << "trees and meadow";
    EXPECT_GT(grey, 300) << "the peaks of the mountain ring";
}

TEST_F(ScenePictures, a_castle_hall_lit_by_its_wall_torches) {
    // The floor covers x 0 to 9 and y 0 to 6, so the clock at (5,7) sits one row beyond it, on the
    // border wall.
    Json hall = {{"coords", {0, 9, 0, 6}},
                 {"border", "wall"},
                 {"hangings", Json::array({{{"type", "clock"}, {"coords", {5, 7}}}})}};
    auto& map = make_map("Castle Hall", hall);
    play_on(map, 5, 1, "up");
    auto lit = picture("scenery_castle_hall");
    ASSERT_TRUE(r->cur);
    EXPECT_EQ(r->cur->flames.size(), 8u);
    EXPECT_EQ(r->cur->clocks.size(), 1u);
    // The only key that differs between the two halls. The first hall leaves it out and still has
    // its torches, so they are there unless switched off.
    hall["wall_torches"] = false;
    auto& dark_map = make_map("Castle Hall", hall);
    play_on(dark_map, 5, 1, "up");
    auto dark = picture("scenery_castle_hall_no_torches");
    EXPECT_TRUE(r->cur->flames.empty());
    // The flames are near the colour of the hall's sandy stone; what shows them is how much of
    // the picture they and their light change.
    int changed = 0;
    for (int y = 0; y < lit->h; ++y)
        for (int x = 0; x < lit->w; ++x) {
            const SDL_Color a = pixel(lit, x, y), b = pixel(dark, x, y);
            // Sums the three channel differences so that slight shifts are ignored: 15 + 10 + 4 is
            // 29 and does not count, 12 + 12 + 12 is 36 and does. Both pictures must be the same
            // size, as the loops use the first one's.
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30) ++changed;
        }
    EXPECT_GT(changed, 100) << "the torches' flames and their light on the walls";
}

TEST_F(ScenePictures, the_demo_town_at_dusk_has_lit_windows_lintels_and_its_fixtures) {
    emberwick();
    r->test_hour = 19.5;
    auto pic = picture("scenery_emberwick_dusk");
    ASSERT_TRUE(r->cur);
    EXPECT_FALSE(r->cur->windows.is_empty());
    // This figure rests on the town's entry in worlds.json, so editing the town's fixtures there
    // can change it.
    EXPECT_EQ(r->cur->sundials.size(), 1u);
    EXPECT_GT(count(pic, lamp_lit), 20) << "the shop's windows lit";
}

// The windows of each face of Emberwick's walls are drawn merged while the view cuts none of them
// away; drawn each by its own nodes instead, the street looks the same to the pixel, at noon and at
// dusk with the panes lit.
TEST_F(ScenePictures, emberwick_windows_drawn_merged_look_as_each_drawn_alone) {
    emberwick();
    // The picture as the renderer draws it, or with each merged run's windows drawn alone.
    auto drawn = [&](bool alone, int& merged_shown) {
        // The update has to come before the masks are touched and the frame grabbed after, with no
        // update between. The hour loop also relies on it to show the merged nodes again: the
        // alone pass hides them, and the next pass would otherwise count none.
        r->update(game_clock::now());
        merged_shown = 0;
        for (const view3d::WindowRun& run : r->cur->window_runs) {
            // A hidden merged node means this run's windows are not being drawn merged now, so
            // there is nothing to swap. The first node stands for the whole run.
            if (run.whole.empty() || !run.whole[0]->getNodeMask()) continue;
            ++merged_shown;
            if (!alone) continue;
            // Hiding the merged nodes and showing each member's own parts must go together. With
            // both shown the windows would be drawn twice, with neither they would vanish. The
            // members are indices into on_walls.
            for (const osg::ref_ptr<osg::Node>& n : run.whole) n->setNodeMask(0u);
            for (size_t i : run.members)
                for (const osg::ref_ptr<osg::Node>& part : r->cur->on_walls[i].parts) part->setNodeMask(view3d::shown_mask);
        }
        return view3d::engine->grab_frame();
    };
    for (double hour : {12.0, 19.5}) {
        SCOPED_TRACE(hour);
        r->test_hour = hour;
        int merged = 0, merged_again = 0;
        const auto as_drawn = drawn(false, merged);
        const auto alone = drawn(true, merged_again);
        ASSERT_TRUE(r->cur);
        // Without this the comparison could pass emptily: with no merged run in view, nothing is
        // swapped and both frames are drawn the same way.
        EXPECT_GE(merged, 2) << "the street's shop fronts drawn merged";
        EXPECT_EQ(merged_again, merged);
        int differ = 0;
        for (int y = 0; y < as_drawn->h; ++y)
            for (int x = 0; x < as_drawn->w; ++x) {
                const SDL_Color a = pixel(as_drawn, x, y), b = pixel(alone, x, y);
                // The comparison yields 0 or 1, so the sum is the number of pixels that differ in
                // any channel, with no tolerance.
                differ += a.r != b.r || a.g != b.g || a.b != b.b;
            }
        EXPECT_EQ(differ, 0);
    }
}

namespace {

// Side of a sheet cell in pixels. The view is opened at the same size, so a grabbed frame fills
// its cell without scaling.
constexpr int kCell = 300;

// One cell of the sheet. The drawing loop looks at shape first: if it is set the template is drawn
// and map is ignored, otherwise map is built.
struct SheetEntry {
    std::string label;
    Json map;  // a little map, drawn whole with its scenery; or null for a template alone
    std::function<view3d::Node(scenery::Scenery&)> shape;
    double hour = 11.0;  // for the windows' tint
};

// Lists the cells in the order they appear, left to right and then down: 18 templates followed by
// 12 little maps.
std::vector<SheetEntry> sheet() {
    std::vector<SheetEntry> out;
    auto shape = [&](std::string label, std::function<view3d::Node(scenery::Scenery&)> f) {
        out.push_back({std::move(label), nullptr, std::move(f)});
    };
    // The lambdas run long after these loops have ended, so v is captured by value; a reference
    // would dangle.
    for (int v = 0; v < 4; ++v)
        shape("tree round " + std::to_string(v), [v](scenery::Scenery& s) { return s.tree_round(v); });
    for (int v = 0; v < 3; ++v)
        shape("pine " + std::to_string(v), [v](scenery::Scenery& s) { return s.tree_pine(v); });
    for (int v = 0; v < 3; ++v)
        shape("palm " + std::to_string(v), [v](scenery::Scenery& s) { return s.palm(v); });
    for (int v = 0; v < 3; ++v)
        shape("peak " + std::to_string(v), [v](scenery::Scenery& s) { return s.peak(v); });
    for (int v = 0; v < 3; ++v)
        shape("boulder " + std::to_string(v), [v](scenery::Scenery& s) { return s.boulder(v); });
    shape("stalagmite", [](scenery::Scenery& s) { return s.stalagmite(0); });
    shape("tuft, flowers, pebble", [](scenery::Scenery& s) {
        view3d::Node g("ground things");
        s.put(g, s.tuft(), -0.3, 0.3);
        // The five flowers stand in a row at x -0.3, -0.14, 0.02, 0.18 and 0.34.
        for (int v = 0; v < 5; ++v) s.put(g, s.flower(v), -0.3 + 0.16 * v, -0.1);
        s.put(g, s.pebble(), 0.35, 0.3);
        return g;
    });
    auto place = [&](std::string label, Json walls, Json extra = Json::object(), double hour = 11.0) {
        // The label is no map name: a name holding "tent" or "tower" makes a room.
        Json m = {{"name", "Green"},
                  {"coords", {0, 12, 0, 12}},
                  {"border", nullptr},
                  {"walls", walls},
                  {"foot_sounds", grass_steps}};
        // Extras are written after the defaults and replace them, which is how the torch cell gets
        // its own name, size and border. An empty extra adds nothing.
        for (auto& [k, v] : extra.items()) m[k] = v;
        out.push_back({label, m, nullptr, hour});
    };
    place("stone house", Json::array({Json::array({"inn", {4, 8, 4, 7}, {{"style", "stone house"}}})}));
    place("timber house", Json::array({Json::array({"home", {4, 7, 4, 9}, {{"style", "timber house"}}})}));
    place("tent (pyramid)", Json::array({Json::array({"tent", {5, 7, 5, 7}})}));
    place("round tent (cone)", Json::array({Json::array({"round tent", {5, 7, 5, 7}})}));
    place("guard tower", Json::array({Json::array({"guard tower", {5, 6, 5, 6}})}));
    place("tavern by night", Json::array({Json::array({"the tavern wall", {4, 8, 4, 6}})}), {}, 23.0);
    // The second stretch starts at y 6, so the corner square (10,5) belongs to the first alone.
    place("battlements", Json::array({Json::array({"castle wall", {2, 10, 5, 5}}),
                                      Json::array({"castle wall", {10, 10, 6, 9}})}));
    // The hole at (6,6) is the middle square of the wall, leaving four squares of wall on either
    // side.
    place("town wall and gate lintel", Json::array({Json::array({"town wall", {2, 10, 6, 6}})}),
          {{"wall_holes", Json::array({Json::array({6, 6})})}});
    place("palms, forest, stalagmites",
          Json::array({Json::array({"palm trees", {3, 5, 8, 8}}), Json::array({"forest", {7, 9, 8, 9}}),
                       Json::array({"stalagmite", {4, 5, 4, 4}})}));
    place("wall torches", Json::array(),
          {{"name", "Castle Hall"}, {"coords", {0, 10, 0, 5}}, {"border", "wall"}, {"foot_sounds", nullptr}});
    // The clock, sconce and window lie at x 5, 3 and 7 on row 6, all within the wall's x 2 to 9.
    place("wall clock and sconces", Json::array({Json::array({"wall", {2, 9, 6, 6}})}),
          {{"hangings", Json::array({{{"type", "clock"}, {"coords", {5, 6}}},
                                     {{"type", "sconce"}, {"coords", {3, 6}}},
                                     {{"type", "window"}, {"coords", {7, 6}}}})}},
          20.0);
    place("fixtures", Json::array(),
          {{"fixtures", Json::array({{{"kind", "sundial"}, {"coords", {4, 4, 5, 5}}},
                                     {{"kind", "campfire"}, {"coords", {7, 7, 5, 5}}},
                                     {{"kind", "fountain"}, {"coords", {5, 7, 7, 9}}}})}});
    return out;
}

}  // namespace

// Has no fixture, so it starts and stops the view and fills and clears the prop tables itself. The
// checks cover only set-up, logged messages and saving; how the shapes look is left to the eye.
TEST(SceneryPictures, contact_sheet_of_the_scenery_for_a_person_to_look_at) {
    testsupport::gl_display();
    test_support::ScratchFolder folder{"scenery3d"};
    game_clock::use_virtual_clock();
    props::clear_tables();
    props::register_furniture();
    props::register_hangings();
    fixture_props::register_fixtures();
    ASSERT_TRUE(view3d::start({kCell, kCell}, "scenery", std::nullopt, true));
    view3d::Engine& eng = *view3d::engine;
    eng.set_background(0.55f, 0.66f, 0.8f);

    osg::ref_ptr<osg::Group> world = new osg::Group;
    view3d::WorldShader shader;
    // Set on the parent group, whose state its children inherit, so the cells can be swapped
    // beneath it while shader and lights stay.
    shader.install(world->getOrCreateStateSet());
    shader.set_ambient({0.45f, 0.45f, 0.5f});
    shader.set_sun({0.45f, 0.75f, -0.8f}, {0.85f, 0.82f, 0.74f});
    eng.root()->addChild(world);

    std::map<std::string, osg::ref_ptr<osg::Texture2D>> painted;
    auto tex = [&](const std::string& name) {
        // Looking up a new name inserts an empty pointer, which marks it as not yet painted. Each
        // texture is painted once and then shared by all the cells that ask for it.
        auto& t = painted[name];
        if (!t) t = view3d::surf_to_tex(art::make_texture(name, {}, 128).get());
        return t;
    };
    scenery::Scenery s(tex);
    std::vector<std::string> logged;
    s.log = [&](const std::string& l) { logged.push_back(l); };

    const auto entries = sheet();
    // Rounds up so that a part-filled last row still gets space: 30 entries give 35 / 6 = 5 rows,
    // and 31 would give 6.
    const int cols = 6, rows = int(entries.size() + cols - 1) / cols;
    raster::Surface pic = raster::make_surface(cols * kCell, rows * kCell, false);
    raster::fill(pic.get(), raster::rgb(20, 22, 28));
    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font* font = TTF_OpenFont(test_support::font_path().c_str(), 14);
    ASSERT_NE(font, nullptr);

    for (size_t i = 0; i < entries.size(); ++i) {
        const SheetEntry& e = entries[i];
        SCOPED_TRACE(e.label);
        // One scene serves every cell, so the last cell's nodes must go before the next are added.
        world->removeChildren(0, world->getNumChildren());
        osg::BoundingSphere focus;
        // Declared outside the branch so that a map's info, moved here at its end, lives until the
        // frame has been grabbed.
        std::unique_ptr<view3d::MapInfo> info;
        if (e.shape) {
            view3d::Node shape = e.shape(s);
            view3d::Node copy("copy");
            s.put(copy, shape, 0, 0);
            props::Builder ground;
            ground.box("plain", -1.4, 1.4, -1.4, 1.4, -0.02, 0, {0.4, 0.5, 0.3});
            world->addChild(view3d::mesh_node(
                ground, "floor", [&](const std::string& m) { return tex(view3d::prop_texture_name(m)); }));
            world->addChild(copy.osg());
            // Taken from the shape alone; counting the floor slab would push the camera back and
            // shrink small things.
            focus = copy.osg()->getBound();
        } else {
            view3d::MapBuild b;
            b.game.foot_list_at = [](const Json& loc, view3d::Tile) -> std::optional<view3d::FootSteps> {
                const Json& f = loc.at("foot_sounds");
                if (!f.is_array()) return std::nullopt;
                return view3d::FootSteps{true, {f[0].get<std::string>()}};
            };
            view3d::MapGeometry g = b.build_map(e.map);
            view3d::MapNodes nodes = view3d::map_nodes(g, tex);
            view3d::Node root(nodes.root.get());
            s.border(*g.info, root, g.ring, g.info->border);
            view3d::Node dyn = s.build(e.map, *g.info, root);
            // Framed on what was built, not on the grass dotted over the whole cell.
            osg::ComputeBoundsVisitor bounds;
            // This runs before flatten because it picks things by the names of their separate
            // nodes.
            for (unsigned k = 0; k < root.osg()->getNumChildren(); ++k) {
                osg::Group* statics = root.osg()->getChild(k)->asGroup();
                if (!statics || statics->getName() != "scenery") continue;
                for (unsigned j = 0; j < statics->getNumChildren(); ++j) {
                    const std::string& n = statics->getChild(j)->getName();
                    if (n != "tuft" && n != "flower" && n != "pebble") statics->getChild(j)->accept(bounds);
                }
            }
            // The moving part is not yet under root, so it is measured on its own. It is attached
            // only after flatten, which therefore never sees it.
            dyn.osg()->accept(bounds);
            osg::BoundingBox box = bounds.getBoundingBox();
            scenery::flatten(root, 60);
            dyn.reparent_to(root);
            view3d::Node glow = scenery::collect_windows(dyn);
            const osg::Vec3d d = view3d::sun_dir(e.hour);
            // Runs from 0 with the sun's height at -0.05 or lower to 1 at 0.3 or higher. A height
            // of 0.125 gives 0.5, halfway between lamp light and day glass.
            const double t = std::clamp((d.z() + 0.05) / 0.35, 0.0, 1.0);
            if (!glow.is_empty())
                glow.set_colour_scale(
                    osg::Vec4(view3d::lerp3({1.0f, 0.78f, 0.4f}, {0.22f, 0.34f, 0.5f}, t), 1));
            world->addChild(root.osg());
            // If nothing was measured, the camera aims at (6,6), the middle of the usual 12 by 12
            // map. The box is then a single point of radius 0, which the minimum radius below
            // makes up for.
            if (!box.valid()) box.expandBy(osg::Vec3(6, 6, 0));
            focus = osg::BoundingSphere(box);
            info = std::move(g.info);
        }
        // At radius / sin(half the angle) the bounding sphere just touches the edges of the view,
        // and 1.02 leaves a small margin. For radius 2 that is 2 / 0.309 * 1.02, about 6.6. The
        // view is square, so the width fits as well.
        const double vfov = 36,
                     dist = std::max(1.0f, focus.radius()) / std::sin(vfov / 2 * M_PI / 180) * 1.02;
        osg::Vec3d towards_eye(0.45, -0.86, 0.5);
        towards_eye.normalize();
        eng.camera()->setProjectionMatrixAsPerspective(vfov, 1.0, 0.05, 300);
        eng.camera()->setViewMatrixAsLookAt(focus.center() + towards_eye * dist, focus.center(), {0, 0, 1});
        std::shared_ptr<SDL_Surface> frame = eng.grab_frame();
        // Entry 8 goes to column 2, row 1, at pixel (600, 300). The label is drawn afterwards so
        // that the frame does not cover it.
        raster::blit(pic.get(), frame.get(), int(i % cols) * kCell, int(i / cols) * kCell);
        raster::Surface label = raster::render_text(font, e.label, raster::rgb(250, 250, 240));
        raster::blit(pic.get(), label.get(), int(i % cols) * kCell + 6, int(i / cols) * kCell + 4);
    }
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(logged.empty()) << logged.front();
    TTF_CloseFont(font);
    TTF_Quit();
    const auto dir = std::filesystem::path(test_support::binary_dir()) / "pictures";
    std::filesystem::create_directories(dir);
    ASSERT_EQ(IMG_SavePNG(pic.get(), (dir / "scenery.png").c_str()), 0) << IMG_GetError();
    props::clear_tables();
    view3d::stop();
}
