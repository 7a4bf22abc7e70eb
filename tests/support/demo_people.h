// The full looks of the demo world's people (as the NPC setup makes them from npcs.json) and of the
// person-shaped creatures, for the figure tests, contact sheets and benchmark.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "npcs/avatar.h"
#include "tests/support/demo_world.h"

namespace demo_world {

struct Person {
    std::string name;
    Json look;
};

inline std::vector<Person> people() {
    std::vector<Person> out;
    for (const Json& npc : file("npcs.json")) {
        std::vector<std::string> types;
        for (const Json& t : npc.value("types", Json::array())) types.push_back(t.get<std::string>());
        const std::string name = npc["name"].get<std::string>();
        out.push_back({name, avatar::look_from(npc.value("look", Json()), name, types,
                                               npc.value("gender", ""), npc.value("is_child", false))});
    }
    return out;
}

inline std::vector<Person> creatures() {
    std::vector<Person> out;
    for (auto it = avatar::CREATURE_LOOKS.begin(); it != avatar::CREATURE_LOOKS.end(); ++it)
        out.push_back({it.key(), avatar::look_from(it.value(), it.key())});
    return out;
}

}  // namespace demo_world
