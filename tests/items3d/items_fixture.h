// The 3D items tests' set-up: the world tests' headless game (maps and things built inline, or the
// whole demo world) under a renderer over an off-screen 3D window of 320 x 200 on the test's own X
// display, seen from the hero's eyes. Frames are stepped by hand with a chosen frame time.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/game_context.h"
#include "game/game.h"
#include "menus/menus.h"
#include "npcs/npc.h"
#include "options/setup_options.h"
#include "sensing/sensing.h"
#include "tables/tables.h"
#include "tests/support/demo_world.h"
#include "tests/support/gl_display.h"
#include "tests/world/world_fixture.h"
#include "view3d/items3d.h"
#include "view3d/map_record.h"
#include "view3d/renderer.h"
#include "view3d/view3d.h"
#include "tests/support/build_dirs.h"

namespace items_test {

using namespace world_test;

class Items : public World {
  protected:
    void SetUp() override {
        World::SetUp();
        testsupport::gl_display();
        player.in_menu = player.in_map = player.in_cutscene = false;
        player.time = {12, 0};
        menu_hooks::game_started = 0;
        ASSERT_TRUE(view3d::start({320, 200}, "items test", std::nullopt, true));
        view3d::new_overlay(view3d::engine->size());
        r = new view3d::Renderer3D(*view3d::engine);
        // The pictures look from the hero's eyes: no hero figure, no chase camera.
        game_context().setup.camera_view = "first";
        const Json pool = Json::array({{{"model", "voice"}, {"speaker", 0}}});
        tables::piper_npc_voices = {{"males", pool}, {"females", pool}, {"boys", pool}, {"girls", pool}};
    }
    void TearDown() override {
        view3d::stop();
        World::TearDown();
    }

    // A walled-in map of `size` tiles a side with no border.
    static grid_map& yard(const std::string& name = "Yard", Json extra = Json::object(), int size = 20) {
        if (!extra.contains("border")) extra["border"] = nullptr;
        return build_map(make_record(map_entry(name, std::move(extra), size)));
    }
    // The hero on map `map` at `at`, the game under way, the renderer attached and one frame run so
    // the map is on show.
    void play(int map, Tile at, const std::string& facing = "up") {
        stand(map, at, facing);
        menu_hooks::game_started = 1;
        if (!r->attached) r->attach(game_context());
        SDL_FillRect(view3d::overlay.get(), nullptr, 0);
        view3d::painted();
        r->update(game_clock::now());
    }
    // One item sync of `dt` seconds, as the renderer's world update ends with it.
    // A frame of play, the hero come where he stands by his own steps (not set down).
    void frame(double dt = 1.0 / 60) {
        now_ += dt;
        r->hero_placed = false;
        view3d::sync_items(*r, player, player.location, dt, now_);
    }

    static npc& person(const std::string& name, Tile at, Json extra = Json::object()) {
        Json d = {{"name", name},       {"world", 0}, {"coords", {at[0], at[1]}}, {"id", name},
                  {"talk", "Hello."}, {"types", Json::array()}};
        for (auto it = extra.begin(); it != extra.end(); ++it) d[it.key()] = it.value();
        return make<npc>(d);
    }
    static obstacle& thing(const std::string& name, Tile at, Json extra = Json::object()) {
        Json d = {{"name", name}, {"world", 0}, {"coords", {at[0], at[1]}}, {"type", "sign"}, {"passable", 0}, {"id", name}};
        for (auto it = extra.begin(); it != extra.end(); ++it) d[it.key()] = it.value();
        return make<obstacle>(d);
    }
    static chest& box(const std::string& name, Tile at, Json extra = Json::object()) {
        Json d = {{"name", name}, {"world", 0}, {"coords", {at[0], at[1]}}, {"id", name}, {"small_key", false},
                  {"type", Json::array()}};
        for (auto it = extra.begin(); it != extra.end(); ++it) d[it.key()] = it.value();
        return make<chest>(d);
    }
    static gravindor::exit& door(const std::string& name, Tile at, Json type = Json::array()) {
        return make<gravindor::exit>({{"name", name},
                                      {"msg", ""},
                                      {"id", name},
                                      {"world", 0},
                                      {"coords", {at[0], at[1]}},
                                      {"dest", 0},
                                      {"dx", 1},
                                      {"dy", 1},
                                      {"lock_msg", ""},
                                      {"small_key", false},
                                      {"type", std::move(type)}});
    }

    // The record of a one-tile thing, or null.
    view3d::ItemRecord* rec(const item& t) {
        auto it = r->items.find(view3d::RecordKey{t.object_id(), false, 0, 0});
        return it == r->items.end() ? nullptr : &it->second;
    }
    std::size_t drawn() const { return r->item_root.osg()->getNumChildren(); }

    static std::filesystem::path pictures() {
        const auto dir = std::filesystem::path(test_support::binary_dir()) / "pictures";
        std::filesystem::create_directories(dir);
        return dir;
    }

    view3d::Renderer3D* r = nullptr;
    double now_ = 100.0;
};

}  // namespace items_test
