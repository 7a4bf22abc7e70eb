// A renderer over an off-screen 3D window of 320 x 200 on the test's own X display, the virtual
// clock, scripted keys, and the live game's hand-over context with the hero on a small map of the
// test's making, seen from the hero's eyes. Pictures go to build/pictures/ for people to look at.
#pragma once

#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>

#include <osg/Geode>
#include <osg/Geometry>

#include <filesystem>
#include <memory>
#include <string>

#include "base/game_clock.h"
#include "core/game_context.h"
#include "game/game.h"
#include "hero/hero.h"
#include "world/maps.h"
#include "menus/menus.h"
#include "options/setup_options.h"
#include "sensing/sensing.h"
#include "tables/tables.h"
#include "tests/support/demo_world.h"
#include "tests/support/gl_display.h"
#include "tests/support/scratch_folder.h"
#include "view3d/renderer.h"
#include "view3d/view3d.h"
#include "window/raster.h"
#include "tests/support/build_dirs.h"

namespace test_support {

class RendererTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::gl_display();
        // The game's globals outlive a test when the tests run in one process.
        gravindor::player.location = nullptr;
        gravindor::player.in_menu = gravindor::player.in_map = gravindor::player.in_cutscene = false;
        gravindor::player.time = {12, 0};
        gravindor::menu_hooks::game_started = 0;
        gravindor::game_context().target_heading = gravindor::target_heading;
        kept_context_ = KeptContext::of(gravindor::game_context());
        // The pictures look from the hero's eyes: no hero figure, no chase camera. The cases of the
        // third-person view choose it.
        gravindor::game_context().setup.camera_view = "first";
        game_clock::use_virtual_clock();
        events::use_scripted_source();
        ASSERT_TRUE(view3d::start({320, 200}, "renderer test", std::nullopt, true));
        view3d::new_overlay(view3d::engine->size());
        r = new view3d::Renderer3D(*view3d::engine);
    }
    void TearDown() override {
        view3d::stop();
        kept_context_.put_back(gravindor::game_context());
    }

    // Every table, map and thing of the demo world, as the start-up builds them.
    static void load_demo_world() {
        tables::load([](const std::string& name) { return demo_world::file(name); });
        const Json pool = Json::array({{{"model", "voice"}, {"speaker", 0}}});
        tables::piper_npc_voices = {{"males", pool}, {"females", pool}, {"boys", pool}, {"girls", pool}};
        gravindor::load_maps(demo_world::file("worlds.json"));
        // The chests come from the data archive, which a test's game folder has not: they come in
        // as the builder's export hands them over.
        gravindor::take_exported_world({{"chests.json", demo_world::file("chests.json")}});
        gravindor::pop_game();
    }
    // A map record made for the hero to stand on; `extra` adds or replaces fields.
    gravindor::grid_map& make_map(const std::string& name, Json extra = Json::object()) {
        Json m = {{"name", name}, {"coords", {0, 20, 0, 20}}, {"border", "wall"}, {"walls", Json::array()}};
        for (auto& [k, v] : extra.items()) m[k] = v;
        return gravindor::build_map(std::make_shared<Json>(m));
    }
    // The hero on `map` at (x, y), the game under way, the renderer attached.
    void play_on(gravindor::grid_map& map, int x = 10, int y = 10, const std::string& facing = "up") {
        gravindor::player.location = &map;
        gravindor::player.coords = {x, y};
        gravindor::player.facing = facing;
        gravindor::menu_hooks::game_started = 1;
        if (!r->attached) r->attach(gravindor::game_context());
    }
    // A bare map record of a map: its name and its analysis, nothing drawn.
    static std::unique_ptr<view3d::MapRecord> bare_record(gravindor::grid_map& loc) {
        auto rec = std::make_unique<view3d::MapRecord>();
        rec->root = view3d::Node(loc.name());
        rec->info = std::make_unique<view3d::MapInfo>(*loc.info);
        return rec;
    }
    void transparent_overlay() {
        SDL_FillRect(view3d::overlay.get(), nullptr, 0);
        view3d::painted();
    }
    // One frame drawn and read back, written to build/pictures/<name>.png.
    std::shared_ptr<SDL_Surface> picture(const std::string& name) {
        r->update(game_clock::now());
        std::shared_ptr<SDL_Surface> pic = view3d::engine->grab_frame();
        const std::filesystem::path dir = std::filesystem::path(test_support::binary_dir()) / "pictures";
        std::filesystem::create_directories(dir);
        IMG_SavePNG(pic.get(), (dir / (name + ".png")).c_str());
        return pic;
    }
    static SDL_Color at(const std::shared_ptr<SDL_Surface>& pic, int x, int y) {
        const auto* p = static_cast<const unsigned char*>(pic->pixels) + y * pic->pitch + x * 3;
        return SDL_Color{p[0], p[1], p[2], 255};
    }
    // A square of side 2 in `grey` facing south, lit by the world shader, at `pos`.
    view3d::Node wall_at(const osg::Vec3d& pos, float grey = 1.0f) {
        osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
        osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array;
        for (auto [x, z] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}) v->push_back(osg::Vec3(x, 0, z));
        osg::ref_ptr<osg::Vec3Array> n = new osg::Vec3Array;
        n->push_back(osg::Vec3(0, -1, 0));
        osg::ref_ptr<osg::Vec4Array> c = new osg::Vec4Array;
        c->push_back(osg::Vec4(grey, grey, grey, 1));
        g->setVertexArray(v);
        g->setNormalArray(n, osg::Array::BIND_OVERALL);
        g->setColorArray(c, osg::Array::BIND_OVERALL);
        g->addPrimitiveSet(new osg::DrawArrays(GL_QUADS, 0, 4));
        osg::ref_ptr<osg::Geode> geode = new osg::Geode;
        geode->addDrawable(g);
        view3d::Node node = r->world.attach_new("test wall");
        node.osg()->addChild(geode);
        node.set_pos(pos);
        return node;
    }

    view3d::Renderer3D* r = nullptr;
    ScratchFolder folder{"renderer"};

  private:
    // The live game's context is the process's: what a case puts in its slots (often a lambda over
    // its own locals) is taken out again when it ends, so the next case in the process finds the
    // game's own.
    struct KeptContext {
        decltype(gravindor::GameContext::is_exit) is_exit;
        decltype(gravindor::GameContext::in_combat) in_combat;
        decltype(gravindor::GameContext::say_line) say_line;
        decltype(gravindor::GameContext::target_heading) target_heading;
        std::string camera_view;
        static KeptContext of(const gravindor::GameContext& g) {
            return {g.is_exit, g.in_combat, g.say_line, g.target_heading, g.setup.camera_view};
        }
        void put_back(gravindor::GameContext& g) const {
            g.is_exit = is_exit;
            g.in_combat = in_combat;
            g.say_line = say_line;
            g.target_heading = target_heading;
            g.setup.camera_view = camera_view;
        }
    };
    KeptContext kept_context_;
};

}  // namespace test_support
