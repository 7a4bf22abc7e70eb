// A tour of the demo world for people to look at: the hero stands on every demo map, outdoors at
// noon, dusk and midnight, and in each season (none, Christmas, Halloween), the seasons' things
// reaching the scenery through the game's own holiday slots. One screenshot each goes to
// build/pictures/tour/, and a contact sheet of them all to build/pictures/tour.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "core/sensing.h"
#include "core/world_lists.h"
#include "core/world_objects.h"
#include "holiday/holiday.h"
#include "holiday/holiday_detail.h"
#include "holiday/holiday_props.h"
#include "props/fixture_props.h"
#include "props/fixtures.h"
#include "props/hanging_props.h"
#include "props/hangings.h"
#include "props/props.h"
#include "tables/stuff.h"
#include "tests/support/picture_sheet.h"
#include "tests/support/demo_world.h"
#include "tests/view3d/renderer_fixture.h"
#include "view3d/camera.h"
#include "view3d/items3d.h"
#include "view3d/map_info.h"
#include "view3d/map_record.h"

namespace {

namespace fs = std::filesystem;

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
        render3d::install_map_geometry(*r);
        render3d::install_view_parts(*r);
        render3d::install_items(*r);
        // No season from the calendar: each one comes from the season cheat.
        gameclock::set_local_date(gameclock::LocalDate{2026, 6, 1});
        holiday::install_hooks();
        transparent_overlay();
    }
    void TearDown() override {
        fixtures::set_extra_fixtures(nullptr);
        hangings::set_extra_hangings(nullptr);
        holiday::G = nullptr;
        holiday::cheat.reset();
        holiday::_last.reset();
        // The plans are kept by map address, which the next test's maps may take over.
        holiday::_memory.clear();
        holiday::detail::clear_cache();
        gameclock::set_local_date(std::nullopt);
        props::clear_tables();
        RendererTest::TearDown();
    }
};

// The open tile nearest a quarter of the way up the map's middle, for a view up the map; no thing
// or person stands there.
std::array<int, 2> stand_of(const gravindor::grid_map& m, const render3d::MapInfo& info) {
    std::set<std::array<int, 2>> taken;
    for (const gravindor::item* x : gravindor::item_list)
        if (x->location == &m && !x->destroyed)
            for (const gravindor::Tile& t : x->tiles()) taken.insert({t[0], t[1]});
    const double tx = (info.x1 + info.x2) / 2.0, ty = info.y1 + (info.y2 - info.y1) / 4.0;
    std::array<int, 2> best{info.x1, info.y1};
    double best_d = 1e18;
    for (int x = info.x1 + 1; x < info.x2; ++x)
        for (int y = info.y1 + 1; y < info.y2; ++y) {
            if (info.solid.contains(render3d::Tile{x, y}) || taken.contains({x, y})) continue;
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

int colours_in(const std::shared_ptr<SDL_Surface>& pic) {
    std::set<std::uint32_t> seen;
    for (int y = 0; y < pic->h; y += 2)
        for (int x = 0; x < pic->w; x += 2) {
            const auto* p = static_cast<const unsigned char*>(pic->pixels) + y * pic->pitch + x * 3;
            seen.insert(std::uint32_t(p[0] >> 3) << 10 | std::uint32_t(p[1] >> 3) << 5 | (p[2] >> 3));
        }
    return int(seen.size());
}

}  // namespace

TEST_F(Tour, every_demo_map_at_its_hours_and_in_each_season) {
    // The whole demo world: the people stand in the pictures, and the seasons' plans keep clear of
    // the things and doors as in the game.
    load_demo_world();
    auto& g = gravindor::game_context();
    holiday::install(g);
    const double dusk = g.NIGHT_STARTS + 0.5;
    const std::vector<std::pair<const char*, double>> hours{{"noon", 12.0}, {"dusk", dusk}, {"midnight", 0.0}};
    const fs::path dir = fs::path(GRAVINDOR_BINARY_DIR) / "pictures" / "tour";
    fs::create_directories(dir);
    struct Shot {
        std::string label;
        std::shared_ptr<SDL_Surface> pic;
    };
    std::vector<Shot> shots;
    for (gravindor::grid_map* m : gravindor::world_list) {
        play_on(*m, 1, 1, "up");
        holiday::set_cheat("none");
        r->update(gameclock::now());
        std::shared_ptr<SDL_Surface> plain;  // the room at no season, for its decorations
        ASSERT_TRUE(r->cur && r->cur->info) << m->name();
        g.player.coords = stand_of(*m, *r->cur->info);
        for (int i = 0; i < 12; ++i) {  // the camera comes over from where the map was built
            gameclock::advance(0.5);
            r->update(gameclock::now());
        }
        for (const char* season : {"none", "christmas", "halloween"}) {
            holiday::set_cheat(season);
            r->update(gameclock::now());
            ASSERT_TRUE(r->cur) << m->name();
            const bool indoor = r->cur->info->indoor;
            for (const auto& [hour_name, hour] : hours) {
                if (indoor && hour != 12.0) continue;  // no sky and no daylight in a room
                SCOPED_TRACE(m->name() + " " + season + " " + hour_name);
                g.player.time = {int(hour), int((hour - int(hour)) * 60)};
                // Long enough for the chase camera and the sky's fades to settle.
                for (int i = 0; i < 4; ++i) {
                    gameclock::advance(0.5);
                    r->update(gameclock::now());
                }
                std::string file = m->name() + " " + season + (indoor ? "" : std::string(" ") + hour_name);
                for (char& c : file)
                    if (c == ' ' || c == '\'') c = '_';
                auto pic = view3d::engine->grab_frame();
                ASSERT_EQ(IMG_SavePNG(pic.get(), (dir / (file + ".png")).c_str()), 0);
                EXPECT_GT(colours_in(pic), 12) << "more than a blank picture";
                // Indoors nothing but the season's decorations changes the picture: the seasons'
                // fixtures and hangings must stand in the scenery. At Christmas every wall face in
                // view carries a garland; Halloween's cobwebs and bats are few and may all be behind.
                if (indoor && !plain) plain = pic;
                else if (indoor && std::string(season) == "christmas")
                    EXPECT_GT(changed_pixels(plain, pic), 400) << "the season's decorations in view";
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
