// The demo world's tables and NPCs with scripted answers: what the NPCs say, what the narrator
// says, and the answers to each menu, question and typed amount, in order.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "world/maps.h"
#include "npcs/npc.h"
#include "world/world_lists.h"
#include "tables/tables.h"
#include "tests/support/demo_world.h"

namespace gravindor::testing_npcs {

inline Json read_asset(const std::string& name) {
    return demo_world::file(name);
}

class NpcWorld : public ::testing::Test {
  protected:
    std::vector<std::string> said;  // "name: line" for NPCs and allies, the bare line for the narrator
    std::vector<std::vector<std::string>> menus;  // the entries of each menu shown
    std::deque<std::optional<int>> menu_answers;  // nothing: Escape
    std::deque<int> yes_no;                       // 1 Yes, 2 No
    std::deque<long long> typed;
    std::vector<std::string> errors;
    std::vector<std::string> questions;
    int journal_notices = 0;
    std::vector<Json> rewards_given;
    std::vector<std::string> items_lost;

    void SetUp() override {
        reset_game_state();
        tables::load([](const std::string& name) { return read_asset(name); });
        for (int i = 0; i < 6; ++i) {
            auto info =
                std::make_shared<Json>(Json{{"name", i == 2 ? "Emberwick" : "Map " + std::to_string(i)},
                                            {"coords", {0, 40, 0, 60}},
                                            {"walls", Json::array()},
                                            {"wall_holes", Json::array()},
                                            {"bg_music", "sfx/music/town.ogg"}});
            place<grid_map>(info);
        }
        player.name = "Aria";
        player.location = &world_list[2];
        player.map = 2;
        using namespace npc_hooks;
        npc_hooks::do_character = [this](const Json&, const std::string& text, const std::string& name,
                                         SDL_Surface*) { said.push_back(name + ": " + text); };
        narrate = [this](const std::string& x) { said.push_back(x); };
        npc_hooks::scroll_menu = [this](const std::vector<std::string>& l, bool, const std::string& msg) {
            menus.push_back(l);
            questions.push_back(msg);
            if (menu_answers.empty()) throw std::runtime_error("unexpected menu: " + msg);
            auto a = menu_answers.front();
            menu_answers.pop_front();
            return a;
        };
        npc_hooks::ask_y_or_n = [this](const std::string& x) {
            questions.push_back(x);
            if (yes_no.empty()) throw std::runtime_error("unexpected question: " + x);
            int a = yes_no.front();
            yes_no.pop_front();
            return a;
        };
        ask_int = [this](const std::string& msg) {
            questions.push_back(msg);
            if (typed.empty()) throw std::runtime_error("unexpected prompt: " + msg);
            long long a = typed.front();
            typed.pop_front();
            return a;
        };
        npc_hooks::error = [this](const std::string& x) { errors.push_back(x); };
        npc_hooks::quest_journal_updated = [this] { ++journal_notices; };
        give_quest_reward = [this](const Json& r) {
            rewards_given.push_back(r);
            if (r.is_object() && r.contains("gold")) bag.gold += r["gold"].get<int>();
        };
        quest_item_lost = [this](const std::string& n) { items_lost.push_back(n); };
        hooks::fire_scenes = [](const std::string&, const Json&) { return false; };
    }

    void TearDown() override { clear_world(); }

    npc& build(const std::string& id) {
        for (const auto& r : tables::npc_dicts)
            if ((*r)["id"] == id) return place<npc>(r);
        throw std::runtime_error("no npc " + id);
    }

    // Whether the line was said, by an NPC ("name: line") or the narrator.
    bool heard(const std::string& line) const {
        return std::find(said.begin(), said.end(), line) != said.end();
    }
};

}  // namespace gravindor::testing_npcs
