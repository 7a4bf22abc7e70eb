// What each monster of the demo world is drawn as: the base type of its 3D creature.
#pragma once

#include <map>
#include <string>

namespace test_support {

inline const std::map<std::string, std::string>& demo_monster_kinds() {
    static const std::map<std::string, std::string> kinds = {
        {"Green Slime", "jelly"},    {"Blue Slime", "jelly"},         {"Magma Slime", "jelly"},
        {"Grey Wolf", "wolf"},       {"Dire Wolf", "wolf"},           {"Moon Wolf", "wolf"},
        {"Goblin Scout", "goblin"},  {"Goblin Shaman", "goblin"},     {"Goblin Warchief", "goblin"},
        {"Cave Bat", "bat"},         {"Vampire Bat", "bat"},          {"Shrieking Bat", "bat"},
        {"Skeleton", "skeleton"},    {"Skeleton Archer", "skeleton"}, {"Skeleton Knight", "knight"},
        {"Wisp", "ghost"},           {"Wailing Ghost", "ghost"},      {"Barrow Wight", "ghost"},
        {"Grave Acolyte", "unholy"}, {"Bone Priest", "unholy"},       {"The Hollow Warden", "unholy"},
    };
    return kinds;
}

}  // namespace test_support
