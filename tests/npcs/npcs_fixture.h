// The demo world's tables and NPCs in the headless game: the player answers the game's own
// menus, questions and typed amounts with scripted keys, and the tests read what was said from
// the transcript and what sounded from the recording mixer.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "audio/sounds.h"
#include "core/game_state.h"
#include "world/maps.h"
#include "npcs/npc.h"
#include "world/world_lists.h"
#include "tables/tables.h"
#include "tests/game/game_fixture.h"
#include "tests/support/demo_world.h"

namespace gravindor::testing_npcs {

inline Json read_asset(const std::string& name) {
    return demo_world::file(name);
}

// One level of experience, out of any reward's reach: a level-up waits for a key, and these tests
// are about what the people give, not what the hero becomes (combat's tests hear the level-ups).
inline void no_level_within_reach() {
    tables::xp_chart = {tables::XpRow{1000000, 0, 0, 0, 0, std::nullopt}};
}

class NpcWorld : public game_test::Game {
  protected:
    void SetUp() override {
        Game::SetUp();
        test_support::named_sounds_as_tones();
        tables::load([](const std::string& name) { return read_asset(name); });
        no_level_within_reach();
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
    }

    void TearDown() override {
        clear_world();
        Game::TearDown();
    }

    npc& build(const std::string& id) {
        for (const auto& r : tables::npc_dicts)
            if ((*r)["id"] == id) return place<npc>(r);
        throw std::runtime_error("no npc " + id);
    }

    // The player's answers, given in the order the game asks: the entry `number` (1 for the
    // first) of a list menu or question, Escape out of a list menu, and an amount typed in.
    void choose_entry(int number) { choose(number - 1); }
    void yes() { choose(0); }
    void no() { choose(1); }
    void back_out() { leave(); }
    void type_amount(long long amount) {
        // Typed a few frames after the menu before it has closed, once the prompt reads the keys.
        keys->after_reads(6).type(std::to_string(amount));
        keys->after_reads(2).press(SDLK_RETURN);
    }

    // The transcript since the last forget_said(): "name: line" for NPCs and allies, the bare line
    // for the narrator and the menus' prompts and entries ("Yes (1 of 2)").
    std::vector<std::string> said_since() const {
        std::vector<std::string> t = transcript();
        return {t.begin() + static_cast<std::ptrdiff_t>(std::min(forgotten, t.size())), t.end()};
    }
    // What the people and the narrator said since then, the menus' lines left out.
    std::vector<std::string> lines_said() const {
        std::vector<std::string> out;
        for (const std::string& l : said_since())
            if (!is_menu_line(l)) out.push_back(l);
        return out;
    }
    std::string last_said() const {
        std::vector<std::string> l = lines_said();
        return l.empty() ? std::string() : l.back();
    }
    void forget_said() { forgotten = transcript().size(); }
    // Whether the line was said, by an NPC ("name: line") or the narrator.
    bool heard(const std::string& line) const { return said(line); }
    std::size_t times_heard(const std::string& line) const {
        std::vector<std::string> t = transcript();
        return static_cast<std::size_t>(std::count(t.begin(), t.end(), line));
    }
    // The entries of list menus as they were read out, "entry (n of m)", in order.
    std::vector<std::string> menu_lines() const {
        std::vector<std::string> out;
        for (const std::string& l : said_since())
            if (is_menu_line(l)) out.push_back(l);
        return out;
    }
    static std::size_t plays_of(const mixer::Sound& s) { return mixer::plays_of(s.name()).size(); }

  private:
    static bool is_menu_line(const std::string& l) {
        // A list menu reads its entry with its place: "Buy (1 of 3)".
        if (l.empty() || l.back() != ')') return false;
        std::size_t open = l.rfind(" (");
        return open != std::string::npos && l.find(" of ", open) != std::string::npos;
    }
    std::size_t forgotten = 0;
};

}  // namespace gravindor::testing_npcs
