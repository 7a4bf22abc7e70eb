// Shared set-up of the world tests: the headless game of tests/support with every named sound a
// short tone filed under its path, fresh game state and an empty world. Small maps and objects are built
// inline from JSON. Each test starts from a fresh process's state.
#pragma once

#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/sounds.h"
#include "base/game_clock.h"
#include "core/game_state.h"
#include "base/json.h"
#include "menus/menus.h"
#include "world/maps.h"
#include "base/rng.h"
#include "sensing/sensing.h"
#include "core/speaking.h"
#include "world/world_lists.h"
#include "world/world_objects.h"
#include "speech/screen_reader.h"
#include "tables/tables.h"
#include "tests/support/demo_world.h"
#include "tests/support/headless.h"
#include "window/events.h"
#include "window/window.h"
#include "window/speech_routing.h"
#include "window/screen.h"

namespace world_test {

namespace fs = std::filesystem;
using namespace gravindor;

inline constexpr double kSoundSeconds = 0.1;

using test_support::map_entry;
using test_support::tone;

class World : public ::testing::Test {
  protected:
    void SetUp() override {
        game_.start("world", lines);
        keys = game_.keys;
        test_support::named_sounds_as_tones(kSoundSeconds);
        sounds::swamp_sfx = {{sounds::swamp1below, sounds::swamp1above}};

        rng::seed(7);
        clear_world();
        reset_game_state();
        beacon = nav_beacon();
        // The placed things ask their menus and prompts through slots the menus fill at start-up.
        install_menu_prompts();
    }
    void TearDown() override {
        clear_world();
        game_.stop();
    }

    static grid_map& add_map(const std::string& name, Json extra = Json::object()) {
        return build_map(make_record(map_entry(name, std::move(extra))));
    }
    // Puts the hero on map `map` at `at`, facing `facing`.
    static void stand(int map, Tile at, const std::string& facing = "up") {
        player.location = &world_list[static_cast<std::size_t>(map)];
        player.map = map;
        player.coords = at;
        player.facing = facing;
    }
    // Every table, map and thing of the demo world, as the start-up builds them; `file` gives the
    // world's files (the demo world's own, or some of them changed).
    static void load_demo_world(const tables::Loader& file = demo_world::file) {
        tables::load(file);
        const Json pool = Json::array({{{"model", "voice"}, {"speaker", 0}}});
        tables::piper_npc_voices = {{"males", pool}, {"females", pool}, {"boys", pool}, {"girls", pool}};
        load_maps(file("worlds.json"));
        // The chests come from the data archive, which a test's game folder has not: they come in
        // as the builder's export hands them over.
        take_exported_world({{"chests.json", file("chests.json")}});
        pop_game();
    }
    template <class T>
    static T& make(Json record) {
        return place<T>(make_record(std::move(record)));
    }

    // What the narrator said, in order (the screen reader is the narrator here).
    const std::vector<std::string>& spoken() const { return lines; }
    // talk puts a narrator line in sentence case; the expectation is given as written.
    bool said(const std::string& line) const { return test_support::said_in(lines, line); }
    static std::size_t plays_of(const std::string& path) { return mixer::plays_of(path).size(); }

    // A key press that waits until a menu is open.
    events::ScriptedSource& in_menu(SDL_Keycode key) {
        return keys->when([] { return window::menu_mode_depth > 0; }).press(key);
    }

    events::ScriptedSource* keys = nullptr;
    std::vector<std::string> lines;

  private:
    test_support::HeadlessGame game_;
};

}  // namespace world_test
