// A demo room in each season through the renderer: the season's own decorations, as the planner
// sets them out, drawn by the holiday props where the map scenery will stand them (placed here the
// way it places fixtures and hangings), in pictures build/pictures/season_room_<season>.png.
#include "base/rng.h"
#include "holiday/holiday.h"
#include "holiday/holiday_props.h"
#include "props/fixture_props.h"
#include "props/fixtures.h"
#include "props/hanging_props.h"
#include "tests/support/demo_world.h"
#include "tests/view3d/renderer_fixture.h"
#include "view3d/map_record.h"

namespace {

// Sets up the prop tables and a fixed date, then stands planned decorations by hand in the
// renderer's current scene. The test picks a season by cheat, updates the renderer, stands that
// season's plan and counts coloured pixels in the picture.
class DecoratedRoom : public test_support::RendererTest {
  protected:
    void SetUp() override {
        RendererTest::SetUp();
        props::clear_tables();
        props::register_furniture();
        fixture_props::register_fixtures();
        props::register_hangings();
        holiday_props::register_props();
        game_clock::set_local_date(game_clock::LocalDate{2026, 6, 1});
    }
    // The season state, the date and the prop tables are global to the process, so they are put
    // back here before the base class tears down; otherwise the next test would start with them.
    void TearDown() override {
        holiday::G = nullptr;
        holiday::cheat.reset();
        holiday::_last.reset();
        game_clock::set_local_date(std::nullopt);
        props::clear_tables();
        RendererTest::TearDown();
    }

    // The map's seasonal fixtures and hangings under its root, as the scenery stands them.
    void stand_decorations(const gravindor::grid_map& loc) {
        const view3d::MaterialTextures tex = [this](const std::string& mat) {
            return osg::ref_ptr<osg::Texture2D>(r->prop_tex(mat));
        };
        const holiday::Decorations& d = holiday::build(*loc.info);
        // The node hangs under the current map's root, so the renderer must have been updated and
        // have a current map before this is called.
        view3d::Node root = r->cur->root.attach_new("season decorations");
        for (const Json& f : d.fixtures) {
            // The rectangle is x from, x to, y from, y to, both ends included. For 3, 4, 5, 5 the
            // fixture is made 2 by 1, gets the number 3 * 31 + 5 = 98, which depends on its place
            // alone, and is centred at (3.5, 5).
            const auto rc = fixtures::rect_of(f);
            const std::string kind = fixtures::kind_of(f);
            auto [b, flames] = fixture_props::make(kind, rc[1] - rc[0] + 1, rc[3] - rc[2] + 1, rc[0] * 31 + rc[2],
                                                   std::nullopt, std::nullopt, 1.0, f, holiday::mode());
            // The flame cards go into the builder before the mesh is made from it, so that they
            // become part of that mesh.
            for (const auto& fl : flames.fsrc) props::add_flame_cards(b, fl.x, fl.y, fl.z, fl.size, fl.colour);
            view3d::Node n(view3d::mesh_node(b, kind, tex).get());
            n.reparent_to(root);
            const std::string facing = f.value("facing", "s");
            // A fixture without a facing counts as "s"; a facing that the table lacks is left
            // unturned, at heading 0.
            const auto h = fixture_props::HEADING.find(facing);
            n.set_pos({(rc[0] + rc[1]) / 2.0, (rc[2] + rc[3]) / 2.0, fixtures::lift_of(f)});
            n.set_hpr(h == fixture_props::HEADING.end() ? 0.0 : h->second, 0, 0);
        }
        // All hangings share one builder and one mesh. That node is never moved, so each hanging
        // takes its place from the tile and face passed to add_hanging.
        props::Builder hung(21);
        hung.dynamic_flames = true;
        for (const Json& h : d.hangings)
            props::add_hanging(hung, h, h["coords"][0].get<int>(), h["coords"][1].get<int>(), h["face"].get<std::string>());
        view3d::Node(view3d::mesh_node(hung, "season hangings", tex).get()).reparent_to(root);
    }
};

TEST_F(DecoratedRoom, the_throne_room_dressed_for_each_season) {
    view3d::install_map_geometry(*r);
    gravindor::load_maps(demo_world::file("worlds.json"));
    gravindor::grid_map* room = nullptr;
    for (gravindor::grid_map* m : gravindor::world_list)
        if (m->name() == "Throne room") room = m;
    ASSERT_TRUE(room);
    holiday::install(gravindor::game_context());
    gravindor::player.time = {20, 0};
    play_on(*room, 5, 9, "down");
    transparent_overlay();
    std::map<std::string, size_t> counts;
    std::map<std::string, int> green, pale;
    for (const char* season : {"none", "christmas", "halloween"}) {
        SCOPED_TRACE(season);
        holiday::set_cheat(season);
        r->update(game_clock::now());
        ASSERT_TRUE(r->cur);
        stand_decorations(*room);
        const holiday::Decorations& d = holiday::build(*room->info);
        counts[season] = d.fixtures.size() + d.hangings.size();
        const auto pic = picture(std::string("season_room_") + season);
        for (int y = 0; y < pic->h; ++y)
            for (int x = 0; x < pic->w; ++x) {
                // Green must lead red by more than 25 and blue by more than 10: (40, 90, 50)
                // counts, (80, 100, 60) does not.
                const SDL_Color c = at(pic, x, y);
                green[season] += c.g > c.r + 25 && c.g > c.b + 10;
                // Blue has the higher floor, so a warm white such as (250, 240, 150) is not
                // counted as pale.
                pale[season] += c.r > 150 && c.g > 150 && c.b > 160;
            }
    }
    EXPECT_EQ(counts["none"], 0u);
    EXPECT_GT(counts["christmas"], 0u);
    EXPECT_GT(counts["halloween"], 0u);
    // The undecorated picture is the baseline, so green that belongs to the room itself cannot
    // pass for decorations.
    EXPECT_GT(green["christmas"], green["none"] + 300) << "trees and garlands";
    EXPECT_GT(pale["halloween"], pale["none"] + 50) << "a pale ghost";
}

}  // namespace
