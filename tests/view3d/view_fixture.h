// The probe and the view reports without a window: a small map of the test's making (or a demo
// map), the hero on it, things the test places, a fixed terrain, and the view's inputs filled by
// hand. The game's own context is copied so a test can say which things are people, chests and
// exits.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/game.h"
#include "hero/hero.h"
#include "world/maps.h"
#include "world/world_objects.h"
#include "world_sound/world_sound.h"
#include "props/hanging_props.h"
#include "props/props.h"
#include "tests/support/demo_world.h"
#include "view3d/view_world.h"

namespace view_test {

using namespace gravindor;

class ViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        props::register_hangings();
        player.location = nullptr;
        player.in_menu = player.in_map = player.in_cutscene = false;
        player.time = {12, 0};
        ctx.is_npc = [this](const item& t) { return people.count(&t) > 0; };
        ctx.is_chest = [this](const item& t) { return chests.count(&t) > 0; };
        ctx.is_exit = [this](const item& t) { return exits.count(&t) > 0; };
    }

    // A map of 21 by 21 tiles with `extra` over its keys; a border of "wall" makes it a room.
    grid_map& make_map(const std::string& name, Json extra = Json::object()) {
        Json m = {{"name", name}, {"coords", {0, 20, 0, 20}}, {"border", nullptr}, {"walls", Json::array()}};
        for (auto& [k, v] : extra.items()) m[k] = v;
        return build_map(std::make_shared<Json>(m));
    }
    grid_map& demo_map(const std::string& name) {
        static const Json worlds = demo_world::file("worlds.json");
        return build_map(std::make_shared<Json>(demo_world::map_named(worlds, name)));
    }
    void stand(grid_map& m, int x, int y, const std::string& facing = "up") {
        player.location = &m;
        player.coords = {x, y};
        player.facing = facing;
        info = std::make_unique<view3d::MapInfo>(*m.info);
        loc = &m;
    }
    item& place(const std::string& name, int x, int y, std::set<const item*>* kind = nullptr) {
        owned.push_back(std::make_unique<item>(name, loc, gravindor::Tile{x, y}));
        if (kind) kind->insert(owned.back().get());
        return *owned.back();
    }
    item& person(const std::string& name, int x, int y) { return place(name, x, y, &people); }
    item& chest(const std::string& name, int x, int y) { return place(name, x, y, &chests); }
    item& door(const std::string& name, int x, int y) { return place(name, x, y, &exits); }

    view3d::ViewWorld world() {
        view3d::ViewWorld w;
        w.g = &ctx;
        w.loc = loc;
        w.info = info.get();
        w.test_hour = hour;
        w.camera = {static_cast<double>(player.coords[0]), static_cast<double>(player.coords[1]), 1.9};
        w.terrain_key = [this](const view3d::MapInfo&, int x, int y) {
            auto it = terrain_at.find({x, y});
            return it == terrain_at.end() ? terrain : it->second;
        };
        w.sky_targets = [this] {
            if (sky_fails) throw std::runtime_error("no fly-pasts today");
            return fliers;
        };
        w.season = [this] { return season; };
        w.things = [this] {
            std::vector<item*> out;
            for (auto& o : owned) out.push_back(o.get());
            return out;
        };
        return w;
    }

    GameContext ctx = game_context();
    grid_map* loc = nullptr;
    std::unique_ptr<view3d::MapInfo> info;
    std::vector<std::unique_ptr<item>> owned;
    std::set<const item*> people, chests, exits;
    std::string terrain = "grasslands";
    std::map<std::array<int, 2>, std::string> terrain_at;
    std::optional<double> hour;
    std::vector<view3d::SkyTarget> fliers;
    bool sky_fails = false;
    std::optional<std::string> season;
};

}  // namespace view_test
