// Shared set-up of the story tests: the headless game of tests/support (whose recording screen
// reader speaks every line, as no voice engine runs) with every named sound a short tone filed
// under its path, fresh game state, an empty world and empty data tables. The neighbours the story calls
// through slots (waits for keys, music) are recording doubles; its fights are the game's own, played
// by key (tests/support/fight_keys.h). Each test starts from a fresh process's state.
#pragma once

#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "party/party.h"
#include "sensing/sensing.h"
#include "audio/mixer.h"
#include "audio/sounds.h"
#include "base/game_clock.h"
#include "combat/combatant.h"
#include "core/game_state.h"
#include "base/json.h"
#include "world/maps.h"
#include "npcs/npc.h"
#include "base/rng.h"
#include "menus/menus.h"
#include "core/speaking.h"
#include "story/story.h"
#include "world/world_lists.h"
#include "world/world_objects.h"
#include "speech/screen_reader.h"
#include "tables/tables.h"
#include "tests/support/fight_keys.h"
#include "tests/support/headless.h"
#include "tests/support/menu_keys.h"
#include "window/events.h"
#include "window/window.h"
#include "window/speech_routing.h"
#include "window/screen.h"

namespace story_test {

namespace fs = std::filesystem;
using namespace gravindor;

using test_support::tone;

class Story : public ::testing::Test {
  protected:
    void SetUp() override {
        game_.start("story", lines);
        keys = game_.keys;
        test_support::named_sounds_as_tones();

        rng::seed(7);
        clear_world();
        reset_game_state();
        clear_tables();
        // The placed things ask their menus and prompts through slots the menus fill at start-up.
        install_menu_prompts();
        install_doubles();
    }
    void TearDown() override {
        clear_world();
        game_.stop();
    }

    static void clear_tables() {
        tables::scenes_list.clear();
        tables::all_quests.clear();
        tables::weapon_list.clear();
        tables::armor_list.clear();
        tables::shield_list.clear();
        tables::trinkets_list.clear();
        tables::bag_items_list.clear();
        tables::treasures_dicts.clear();
        tables::monsters_by_id.clear();
        tables::xp_chart.clear();
        tables::emerald_dict = nullptr;
        // People take a voice of their gender's pool when they are built.
        tables::piper_npc_voices = {
            {"males",
             {{"piper/voices/a.onnx", "a", 0, "a man"}, {"piper/voices/b.onnx", "b", 0, "another man"}}},
            {"females", {{"piper/voices/c.onnx", "c", 0, "a woman"}}},
            {"boys", {{"piper/voices/d.onnx", "d", 0, "a boy"}}},
            {"girls", {{"piper/voices/e.onnx", "e", 0, "a girl"}}}};
    }

    void install_doubles() {
        hooks::holdup = [this](int x) { holdups.push_back(x); };
        hooks::background_music = [this](const std::optional<std::string>& track, int loop) {
            music.push_back({track, loop});
        };
    }

    static grid_map& add_map(const std::string& name, Json extra = Json::object()) {
        return build_map(make_record(test_support::map_entry(name, extra, 30)));
    }
    // Puts the hero on map `map` at `at`.
    static void stand(int map, Tile at) {
        player.location = &world_list[static_cast<std::size_t>(map)];
        player.map = map;
        player.coords = at;
    }
    template <class T>
    static T& make(Json record) {
        return place<T>(make_record(std::move(record)));
    }
    // A person on map `world`, with `extra` merged over the keys every NPC record has.
    static npc& person(const std::string& id, const std::string& name, int world, Tile at,
                       Json extra = Json::object()) {
        Json r = {{"world", world},   {"coords", {at[0], at[1]}},         {"name", name},
                  {"talk", "Hello."}, {"types", Json::array({"chatty"})}, {"id", id}};
        for (auto it = extra.begin(); it != extra.end(); ++it) r[it.key()] = it.value();
        return make<npc>(std::move(r));
    }
    static void add_scene(Json scene) { tables::scenes_list.push_back(make_record(std::move(scene))); }

    // What was said, in order (the screen reader speaks every line here).
    const std::vector<std::string>& spoken() const { return lines; }
    // talk puts a narrator line in sentence case; the expectation is given as written.
    bool said(const std::string& line) const { return test_support::said_in(lines, line); }
    std::size_t times_said(const std::string& line) const {
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), narrator_case(line)));
    }
    static std::size_t plays_of(const std::string& path) { return mixer::plays_of(path).size(); }

    // Every fight played by key to its end by a hero who strikes first and fells a creature of
    // test_support::one_blow_creature at the first blow that lands.
    void fight_by_key() {
        player.agility = 1000;
        player.strength = 1000;
        player.hp = {1000, 1000};
        test_support::attack_every_round(lines);
    }
    // After fight_by_key, the next fight against `id` lost: the hero at 1 health strikes first at a
    // creature too tough to fell and falls to its first blow that lands; the game over's Quit then
    // ends the program from inside the fight (window::ProgramExit).
    void lose_the_next_fight(const std::string& id, const std::string& name) {
        tables::monsters_by_id[id] = make_record(test_support::creature_that_fells_the_hero(name));
        player.hp = {1, 1000};
        test_support::quit_at_the_game_over(*keys, lines);
    }
    // The fights opened since the lines were last cleared, by their opening lines.
    std::vector<std::string> fights() const { return test_support::fights_opened(lines); }
    // Whether the hero's menu in a fight offered running: Attack, Defend, Run away, Look at the
    // enemy and Quit for a hero with neither spells nor items, without Run away where none is allowed.
    bool running_offered() const { return said("Attack (1 of 5)"); }

    // A key press that waits until a list menu is open.
    events::ScriptedSource& in_menu(SDL_Keycode key) { return test_support::in_menu(*keys, key); }
    // Moves down `steps` entries in the next menu and chooses.
    void choose(int steps) { test_support::choose(*keys, steps); }

    events::ScriptedSource* keys = nullptr;
    std::vector<std::string> lines;

    std::vector<int> holdups;
    std::vector<std::pair<std::optional<std::string>, int>> music;

  private:
    test_support::HeadlessGame game_;
};

// Catches the errors log of a block: the story writes "[story] ..." lines to standard error.
class LogCapture {
  public:
    LogCapture() { ::testing::internal::CaptureStderr(); }
    ~LogCapture() {
        if (!done_) ::testing::internal::GetCapturedStderr();
    }
    std::string text() {
        done_ = true;
        return ::testing::internal::GetCapturedStderr();
    }

  private:
    bool done_ = false;
};

}  // namespace story_test
