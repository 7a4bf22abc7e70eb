// What the demo world's people say as the main quests go on: no one's lines send the hero to a
// step of a quest already done. A step is told by its stage's journal line, and the places,
// people and guardians that line names and no stage still ahead names again are where that step
// was; a person's line naming one of them, once the step is done, sends the hero back there.
#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <set>

#include "base/pyrules.h"
#include "tests/npcs/npcs_fixture.h"

namespace gravindor::testing_npcs {
namespace {

// Every name of a place, a person or a guardian of the demo world, lower-cased, without "the ".
std::set<std::string> world_names() {
    std::set<std::string> out;
    auto add = [&](const Json& name) {
        if (!name.is_string()) return;
        std::string n = py::lower(name.get<std::string>());
        if (n.starts_with("the ")) n = n.substr(4);
        if (n.size() > 3) out.insert(n);
    };
    for (const Json& map : read_asset("worlds.json")) {
        add(map["name"]);
        for (const Json& region : map.value("regions", Json::array())) add(region[0]);
        for (const Json& zone : map.value("zone_dicts", Json::array())) add(zone.value("name", Json()));
    }
    for (const char* file : {"npcs.json", "obstacles.json"})
        for (const Json& thing : read_asset(file)) add(thing["name"]);
    return out;
}

std::set<std::string> named_in(const std::string& text, const std::set<std::string>& names) {
    std::set<std::string> out;
    const std::string t = py::lower(text);
    for (const std::string& n : names)
        if (t.find(n) != std::string::npos) out.insert(n);
    return out;
}

TEST_F(NpcWorld, no_one_sends_the_hero_back_to_a_step_of_the_quests_already_done) {
    const std::set<std::string> names = world_names();
    // The journal lines of each stage of each quest, as the quest file gives them.
    std::map<std::string, std::map<int, std::string>> journal;
    for (const Json& q : read_asset("quests.json"))
        for (auto it = q.begin(); it != q.end(); ++it)
            if (const auto stage = py::int_of_text(it.key()))
                journal[q["name"].get<std::string>()][static_cast<int>(*stage)] = it->get<std::string>();
    // The two quests' stages in the order the demo quest reaches them.
    const std::vector<std::pair<int, int>> moments = {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 3}, {3, 3}};
    const std::array<std::string, 2> quests = {"Chaos Rising", "The Prince's Trail"};
    player.level = 3;
    std::size_t looked_at = 0;
    for (const auto& [main, trail] : moments) {
        player.quests = {{quests[0], main}};
        if (trail > 0) player.quests.push_back({quests[1], trail});
        const std::array<int, 2> now = {main, trail};
        std::set<std::string> done, ahead;
        for (std::size_t q = 0; q < quests.size(); ++q)
            for (const auto& [stage, line] : journal[quests[q]])
                for (const std::string& n : named_in(line, names)) (stage < now[q] ? done : ahead).insert(n);
        std::set<std::string> behind;
        std::set_difference(done.begin(), done.end(), ahead.begin(), ahead.end(), std::inserter(behind, behind.end()));
        const std::string moment = "at stages " + std::to_string(main) + " and " + std::to_string(trail);
        if (main >= 2) {
            EXPECT_FALSE(behind.empty()) << moment << ": the barrow lies behind the hero";
        }
        for (const auto& record : tables::npc_dicts) {
            npc& person = build((*record)["id"].get<std::string>());
            for (const std::string& line : person.lines_now()) {
                const std::set<std::string> back = named_in(line, behind);
                EXPECT_TRUE(back.empty()) << moment << ", " << person.name << " sends the hero back to "
                                          << *back.begin() << ": " << line;
            }
            ++looked_at;
        }
    }
    EXPECT_EQ(looked_at, moments.size() * tables::npc_dicts.size());
}

// A guardian whose fall moves a quest on (its scene sets "<guardian>_defeated" and the stage): anyone
// whose lines spoke of it before it fell says something else once it has, not that it stands
// there still.
TEST_F(NpcWorld, whoever_spoke_of_a_guardian_before_it_fell_says_other_lines_once_it_has) {
    std::size_t falls = 0;
    for (const Json& scene : read_asset("scenes.json")) {
        std::string guardian, quest;
        int stage = 0;
        for (const Json& s : scene.value("steps", Json::array())) {
            const std::string flag = s.value("set", "");
            if (s.value("type", "") == "flag" && flag.ends_with("_defeated"))
                guardian = flag.substr(0, flag.size() - std::string("_defeated").size());
            if (s.value("type", "") == "quest") quest = s.value("quest", ""), stage = s.value("stage", 0);
        }
        if (guardian.empty() || quest.empty()) continue;
        ++falls;
        player.level = 3;
        for (const auto& record : tables::npc_dicts) {
            npc& person = build((*record)["id"].get<std::string>());
            player.quests = {{quest, stage - 1}};
            const std::vector<std::string> before = person.lines_now();
            bool named = false;
            for (const std::string& line : before) named = named || py::lower(line).find(guardian) != std::string::npos;
            if (!named) continue;
            player.quests = {{quest, stage}};
            EXPECT_NE(person.lines_now(), before)
                << person.name << " still speaks of the " << guardian << " as before it fell: " << before.front();
        }
    }
    EXPECT_GT(falls, 0u);
}

}  // namespace
}  // namespace gravindor::testing_npcs
