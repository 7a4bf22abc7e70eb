// The world tests' set-up for the sensing tests, with a voice cast for the people they make and
// the front report's speech read back from the screen reader.
#pragma once

#include "sensing/sensing.h"
#include "tables/tables.h"
#include "tests/world/world_fixture.h"
#include "window/window.h"

#include <fstream>
#include <sstream>
#include <string>

namespace sensing_test {

using namespace world_test;

class Sensing : public World {
  protected:
    void SetUp() override {
        World::SetUp();
        const Json pool = Json::array({{{"model", "voice"}, {"speaker", 0}}});
        tables::piper_npc_voices = {{"males", pool}, {"females", pool}, {"boys", pool}, {"girls", pool}};
    }
    // A plain thing on map 0.
    static item& thing(const std::string& name, Tile at) {
        return make<nicknack>({{"world", 0}, {"coords", {at[0], at[1]}}, {"name", name}, {"range", 8}, {"passable", 1}, {"reward", 0}, {"type", "thing"}, {"silent", 0}});
    }
    static Json wall(const std::string& name, Json rect, Json options = nullptr) {
        Json w = Json::array({name, std::move(rect)});
        if (!options.is_null()) w.push_back(std::move(options));
        return w;
    }
    // The transcript the game writes, data/text output.txt.
    static std::string transcript() {
        std::ifstream in(window::rel_path("/data/text output.txt"), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // What the screen reader was given: the front report's lines cut in through it.
    std::vector<std::string>& heard = lines;
};

}  // namespace sensing_test
