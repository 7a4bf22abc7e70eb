// A tour of the demo world for people to look at: the hero stands on every demo map, outdoors at
// noon, dusk and midnight, and in each season (none, Christmas, Halloween), the seasons' things
// reaching the scenery through the game's own holiday slots. One screenshot each goes to
// build/pictures/tour/, and a contact sheet of them all to build/pictures/tour.png.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <osg/Camera>
#include <osg/GLExtensions>
#include <set>

#include "sensing/sensing.h"
#include "world/world_lists.h"
#include "world/world_objects.h"
#include "holiday/holiday.h"
#include "holiday/holiday_detail.h"
#include "holiday/holiday_props.h"
#include "props/fixture_props.h"
#include "props/fixtures.h"
#include "props/hanging_props.h"
#include "props/hangings.h"
#include "props/props.h"
#include "tables/tables.h"
#include "tests/support/demo_world.h"
#include "tests/support/picture_colours.h"
#include "tests/support/picture_sheet.h"
#include "tests/view3d/renderer_fixture.h"
#include "view3d/camera.h"
#include "view3d/items3d.h"
#include "view3d/map_info.h"
#include "view3d/map_record.h"
#include "tests/support/build_dirs.h"

namespace {

namespace fs = std::filesystem;

// The open tile nearest a quarter of the way up the map's middle, for a view up the map; no thing
// or person stands there.
std::array<int, 2> stand_of(const gravindor::grid_map& m, const view3d::MapInfo& info) {
    std::set<std::array<int, 2>> taken;
    for (const gravindor::item* x : gravindor::item_list)
        if (x->location == &m && !x->destroyed)
            for (const gravindor::Tile& t : x->tiles()) taken.insert({t[0], t[1]});
    const double tx = (info.x1 + info.x2) / 2.0, ty = info.y1 + (info.y2 - info.y1) / 4.0;
    std::array<int, 2> best{info.x1, info.y1};
    double best_d = 1e18;
    for (int x = info.x1 + 1; x < info.x2; ++x)
        for (int y = info.y1 + 1; y < info.y2; ++y) {
            if (info.solid.contains(view3d::Tile{x, y}) || taken.contains({x, y})) continue;
            const double d = (x - tx) * (x - tx) + (y - ty) * (y - ty);
            if (d < best_d) best_d = d, best = {x, y};
        }
    return best;
}

int changed_pixels(const std::shared_ptr<SDL_Surface>& a, const std::shared_ptr<SDL_Surface>& b) {
    int n = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            const auto* p = static_cast<const unsigned char*>(a->pixels) + y * a->pitch + x * 3;
            const auto* q = static_cast<const unsigned char*>(b->pixels) + y * b->pitch + x * 3;
            n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 40;
        }
    return n;
}

}  // namespace

class Tour : public test_support::RendererTest {
  protected:
    void SetUp() override {
        RendererTest::SetUp();
        // The prop tables in the order start-up fills them.
        props::clear_tables();
        props::register_furniture();
        props::register_hangings();
        fixture_props::register_fixtures();
        holiday_props::register_props();
        view3d::install_map_geometry(*r);
        // The tour is seen as the game starts: from behind the hero.
        gravindor::game_context().setup.camera_view = "third";
        // No season from the calendar: each one comes from the season cheat.
        game_clock::set_local_date(game_clock::LocalDate{2026, 6, 1});
        holiday::install_hooks();
        transparent_overlay();
    }
    void TearDown() override {
        holiday::G = nullptr;
        holiday::cheat.reset();
        holiday::_last.reset();
        // The plans are kept by map address, which the next test's maps may take over.
        holiday::_memory.clear();
        holiday::detail::clear_cache();
        game_clock::set_local_date(std::nullopt);
        props::clear_tables();
        RendererTest::TearDown();
    }
};

TEST_F(Tour, every_demo_map_at_its_hours_and_in_each_season) {
    // The whole demo world: the people stand in the pictures, and the seasons' plans keep clear of
    // the things and doors as in the game.
    load_demo_world();
    auto& g = gravindor::game_context();
    holiday::install(g);
    const double dusk = g.NIGHT_STARTS + 0.5;
    const std::vector<std::pair<const char*, double>> hours{{"noon", 12.0}, {"dusk", dusk}, {"midnight", 0.0}};
    const fs::path dir = fs::path(test_support::binary_dir()) / "pictures" / "tour";
    fs::create_directories(dir);
    struct Shot {
        std::string label;
        std::shared_ptr<SDL_Surface> pic;
    };
    std::vector<Shot> shots;
    for (gravindor::grid_map* m : gravindor::world_list) {
        play_on(*m, 1, 1, "up");
        holiday::set_cheat("none");
        r->update(game_clock::now());
        std::shared_ptr<SDL_Surface> plain;  // the room at no season, for its decorations
        ASSERT_TRUE(r->cur && r->cur->info) << m->name();
        g.player.coords = stand_of(*m, *r->cur->info);
        for (int i = 0; i < 12; ++i) {  // the camera comes over from where the map was built
            game_clock::advance(0.5);
            r->update(game_clock::now());
        }
        for (const char* season : {"none", "christmas", "halloween"}) {
            holiday::set_cheat(season);
            r->update(game_clock::now());
            ASSERT_TRUE(r->cur) << m->name();
            const bool indoor = r->cur->info->indoor;
            for (const auto& [hour_name, hour] : hours) {
                if (indoor && hour != 12.0) continue;  // no sky and no daylight in a room
                SCOPED_TRACE(m->name() + " " + season + " " + hour_name);
                g.player.time = {int(hour), int((hour - int(hour)) * 60)};
                // Long enough for the chase camera and the sky's fades to settle.
                for (int i = 0; i < 4; ++i) {
                    game_clock::advance(0.5);
                    r->update(game_clock::now());
                }
                std::string file = m->name() + " " + season + (indoor ? "" : std::string(" ") + hour_name);
                for (char& c : file)
                    if (c == ' ' || c == '\'') c = '_';
                auto pic = view3d::engine->grab_frame();
                ASSERT_EQ(IMG_SavePNG(pic.get(), (dir / (file + ".png")).c_str()), 0);
                EXPECT_GT(test_support::colours_in(pic), 12) << "more than a blank picture";
                // Indoors nothing but the season's decorations changes the picture: the seasons'
                // fixtures and hangings must stand in the scenery. At Christmas every wall face in
                // view carries a garland, but for the rock of a cave or dungeon, which stays bare;
                // Halloween's cobwebs and bats are few and may all be behind.
                if (indoor && !plain) {
                    plain = pic;
                } else if (indoor && std::string(season) == "christmas") {
                    if (r->cur->info->cave) {
                        EXPECT_LT(changed_pixels(plain, pic), 400) << "no garlands on a cave's rock";
                    } else {
                        EXPECT_GT(changed_pixels(plain, pic), 400) << "the season's decorations in view";
                    }
                }
                shots.push_back({m->name() + ", " + season + (indoor ? "" : std::string(", ") + hour_name), pic});
            }
        }
    }
    EXPECT_GE(shots.size(), gravindor::world_list.size() * 3);
    test_support::LabelledSheet sheet(shots.size(), 6, 320, 200);
    for (size_t i = 0; i < shots.size(); ++i) {
        sheet.put(i, shots[i].pic.get(), shots[i].label);
    }
    sheet.save("tour.png");
}

// The view's look, map by map at noon and at midnight, held against pictures of the demo world
// kept beside this file: a change that makes a frame cheaper must leave the picture as it was. The
// whole picture may drift a little (a light worked out at the corners of a face instead of at
// every pixel, a far copy drawn plainer), but no part of it may turn into something else. With
// GRAVINDOR_LOOK_WRITE set the pictures are written there instead, to make them anew.
TEST_F(Tour, each_map_looks_as_it_did_at_noon_and_midnight) {
    load_demo_world();
    auto& g = gravindor::game_context();
    holiday::install(g);
    const fs::path kept = fs::path(GRAVINDOR_SOURCE_DIR) / "tests" / "window3d" / "look";
    const char* write_to = std::getenv("GRAVINDOR_LOOK_WRITE");
    const fs::path shown = fs::path(test_support::binary_dir()) / "pictures" / "look";
    fs::create_directories(shown);
    int compared = 0;
    for (gravindor::grid_map* m : gravindor::world_list) {
        play_on(*m, 1, 1, "up");
        holiday::set_cheat("none");
        r->update(game_clock::now());
        ASSERT_TRUE(r->cur && r->cur->info) << m->name();
        g.player.coords = stand_of(*m, *r->cur->info);
        for (int i = 0; i < 12; ++i) {
            game_clock::advance(0.5);
            r->update(game_clock::now());
        }
        const bool indoor = r->cur->info->indoor;
        for (const auto& [hour_name, hour] : {std::pair{"noon", 12}, std::pair{"midnight", 0}}) {
            if (indoor && hour != 12) continue;
            std::string file = m->name() + "_" + hour_name;
            for (char& c : file)
                if (c == ' ' || c == '\'') c = '_';
            SCOPED_TRACE(file);
            g.player.time = {hour, 0};
            for (int i = 0; i < 4; ++i) {
                game_clock::advance(0.5);
                r->update(game_clock::now());
            }
            auto pic = view3d::engine->grab_frame();
            if (write_to) {
                ASSERT_EQ(IMG_SavePNG(pic.get(), (fs::path(write_to) / (file + ".png")).c_str()), 0);
                continue;
            }
            ASSERT_EQ(IMG_SavePNG(pic.get(), (shown / (file + ".png")).c_str()), 0);
            std::shared_ptr<SDL_Surface> loaded(IMG_Load((kept / (file + ".png")).c_str()), SDL_FreeSurface);
            ASSERT_TRUE(loaded) << "no kept picture " << file;
            std::shared_ptr<SDL_Surface> was(SDL_ConvertSurfaceFormat(loaded.get(), pic->format->format, 0),
                                             SDL_FreeSurface);
            ASSERT_TRUE(was && was->w == pic->w && was->h == pic->h);
            // The mean difference over the picture, and the mean colour of every block of 40 x 40
            // pixels, which a sky gone dark, a lost wall or a tree turned grey would move.
            constexpr int block = 40;
            const int bw = (pic->w + block - 1) / block, bh = (pic->h + block - 1) / block;
            std::vector<std::array<double, 6>> sums(std::size_t(bw * bh), std::array<double, 6>{});
            std::vector<int> counts(std::size_t(bw * bh), 0);
            double total = 0;
            for (int y = 0; y < pic->h; ++y)
                for (int x = 0; x < pic->w; ++x) {
                    const auto* p = static_cast<const unsigned char*>(pic->pixels) + y * pic->pitch + x * 3;
                    const auto* q = static_cast<const unsigned char*>(was->pixels) + y * was->pitch + x * 3;
                    const std::size_t b = std::size_t((y / block) * bw + x / block);
                    for (int c = 0; c < 3; ++c) {
                        total += std::abs(p[c] - q[c]);
                        sums[b][std::size_t(c)] += p[c];
                        sums[b][std::size_t(c + 3)] += q[c];
                    }
                    ++counts[b];
                }
            const double mean = total / (pic->w * pic->h * 3.0);
            EXPECT_LT(mean, 3.0) << "mean difference from the kept picture";
            double worst = 0;
            for (std::size_t b = 0; b < sums.size(); ++b)
                for (int c = 0; c < 3; ++c) {
                    const double now = sums[b][std::size_t(c)] / counts[b],
                                 then = sums[b][std::size_t(c + 3)] / counts[b];
                    worst = std::max(worst, std::abs(now - then));
                    EXPECT_LT(std::abs(now - then), 12.0)
                        << "block " << b % std::size_t(bw) << "," << b / std::size_t(bw) << " channel " << c;
                }
            std::printf("%-36s mean difference %.2f, most a block's colour moved %.2f\n", file.c_str(), mean,
                        worst);
            ++compared;
        }
    }
    if (!write_to) {
        EXPECT_GE(compared, int(gravindor::world_list.size()));
    }
}

namespace {

// Counts the samples that pass the depth test while the main camera draws the 3D scene in colour:
// on a software rasterizer each is a pixel shaded in full.
struct ColourPassSamples {
    struct Begin : osg::Camera::DrawCallback {
        ColourPassSamples* q;
        explicit Begin(ColourPassSamples* s) : q(s) {}
        void operator()(osg::RenderInfo& info) const override {
            osg::GLExtensions* gl = info.getState()->get<osg::GLExtensions>();
            if (!q->id) gl->glGenQueries(1, &q->id);
            gl->glBeginQuery(GL_SAMPLES_PASSED_ARB, q->id);
        }
    };
    struct End : osg::Camera::DrawCallback {
        ColourPassSamples* q;
        explicit End(ColourPassSamples* s) : q(s) {}
        void operator()(osg::RenderInfo& info) const override {
            osg::GLExtensions* gl = info.getState()->get<osg::GLExtensions>();
            gl->glEndQuery(GL_SAMPLES_PASSED_ARB);
            gl->glGetQueryObjectuiv(q->id, GL_QUERY_RESULT_ARB, &q->passed);
        }
    };
    GLuint id = 0, passed = 0;
};

}  // namespace

// Every pixel of a map's view is shaded about once, however the walls, trees, people and ground in
// it overlap and in whatever order they are drawn: on a software rasterizer a hidden surface shaded
// and then covered costs as much as a seen one, and the frame is nearly all such pixel work.
TEST_F(Tour, each_map_shades_each_pixel_of_its_view_about_once) {
    load_demo_world();
    auto& g = gravindor::game_context();
    holiday::install(g);
    ColourPassSamples samples;
    osg::Camera* cam = view3d::engine->camera();
    cam->setPreDrawCallback(new ColourPassSamples::Begin(&samples));
    cam->setPostDrawCallback(new ColourPassSamples::End(&samples));
    for (gravindor::grid_map* m : gravindor::world_list) {
        SCOPED_TRACE(m->name());
        play_on(*m, 1, 1, "up");
        holiday::set_cheat("none");
        r->update(game_clock::now());
        ASSERT_TRUE(r->cur && r->cur->info);
        g.player.coords = stand_of(*m, *r->cur->info);
        g.player.time = {12, 0};
        for (int i = 0; i < 16; ++i) {
            game_clock::advance(0.5);
            r->update(game_clock::now());
        }
        samples.passed = 0;
        auto pic = view3d::engine->grab_frame();
        const double screens = double(samples.passed) / (pic->w * pic->h);
        std::printf("%-24s pixels shaded in the colour pass: %.2f screens\n", m->name().c_str(), screens);
        // The sky where nothing stands, the blended clouds, flames and panes over what they cover.
        EXPECT_GT(screens, 0.9);
        EXPECT_LT(screens, 1.1);
    }
    cam->setPreDrawCallback(nullptr);
    cam->setPostDrawCallback(nullptr);
}
