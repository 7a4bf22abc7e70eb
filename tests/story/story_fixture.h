// Shared set-up of the story tests: a scratch game folder as the working directory, the virtual
// clock, the recording mixer with every named sound a short tone filed under its path, a headless
// screen, scripted keys, a recording screen reader (which speaks every line, as no voice engine
// runs), fresh game state, an empty world and empty data tables. The neighbours the story calls
// through slots (battles, rewards, the party, waits for keys, music, the hero's damage) are
// recording doubles. Each test runs in its own process.
#pragma once

#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/zound.h"
#include "core/clock.h"
#include "core/combatant.h"
#include "core/game_state.h"
#include "core/json.h"
#include "core/maps.h"
#include "core/npc.h"
#include "core/random_source.h"
#include "core/speaking.h"
#include "core/story.h"
#include "core/world_lists.h"
#include "core/world_objects.h"
#include "speech/screen_reader.h"
#include "tables/stuff.h"
#include "window/events.h"
#include "window/myloader.h"
#include "window/myloader_speech.h"
#include "window/screen.h"

namespace story_test {

namespace fs = std::filesystem;
using namespace gravindor;

class RecordingReader : public screen_reader::Output {
  public:
    explicit RecordingReader(std::vector<std::string>& lines) : lines_(lines) {}
    void output(std::string_view text, bool) override { lines_.emplace_back(text); }
    std::string name() const override { return "recording"; }

  private:
    std::vector<std::string>& lines_;
};

inline mixer::Sound tone(const std::string& path, double seconds = 0.1) {
    return mixer::Sound::from_samples(
        std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 44100), 100), 1, path);
}

struct Reward {
    std::string what;
    Json amount;
    bool operator==(const Reward&) const = default;
};

class Story : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "gravindor-story-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        old_cwd_ = fs::current_path();
        fs::create_directories(root_ / "data");
        fs::copy_file(font_path(), root_ / "data" / "Cascadia.ttf");
        fs::current_path(root_);

        gameclock::use_virtual_clock();
        mixer::use_recording_mixer();
        mixer::init();
        mixer::set_num_channels(64);
        screen::use_headless();
        TTF_Init();
        keys = &events::use_scripted_source();
        keys->fail_when_exhausted_after(2000);
        myloader::use_screen_reader(std::make_unique<RecordingReader>(lines));

        for (const zound::Named& n : zound::named_sounds()) {
            if (n.kind != zound::Kind::sound && n.kind != zound::Kind::sound_or_none) continue;
            mixer::Sound s = tone(std::string(n.path));
            zound::all_sfx.add(std::string(n.path), s);
            *const_cast<mixer::Sound*>(std::get<const mixer::Sound*>(n.value)) = s;
        }

        rng::seed(7);
        clear_world();
        reset_game_state();
        clear_tables();
        install_story_hooks();
        install_doubles();
    }
    void TearDown() override {
        clear_world();
        TTF_Quit();
        fs::current_path(old_cwd_);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    static std::string font_path() {
        fs::path staged = fs::path(GRAVINDOR_GAME_DIR) / "data" / "Cascadia.ttf";
        if (fs::exists(staged)) return staged.string();
        return "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    }

    static void clear_tables() {
        stuff::scenes_list.clear();
        stuff::all_quests.clear();
        stuff::weapon_list.clear();
        stuff::armor_list.clear();
        stuff::shield_list.clear();
        stuff::trinkets_list.clear();
        stuff::bag_items_list.clear();
        stuff::treasures_dicts.clear();
        stuff::monsters_by_id.clear();
        stuff::emerald_dict = nullptr;
        // People take a voice of their gender's pool when they are built.
        stuff::piper_npc_voices = {
            {"males",
             {{"piper/voices/a.onnx", "a", 0, "a man"}, {"piper/voices/b.onnx", "b", 0, "another man"}}},
            {"females", {{"piper/voices/c.onnx", "c", 0, "a woman"}}},
            {"boys", {{"piper/voices/d.onnx", "d", 0, "a boy"}}},
            {"girls", {{"piper/voices/e.onnx", "e", 0, "a girl"}}}};
    }

    void install_doubles() {
        hooks::battle = [this](std::vector<Json> enemies) {
            battle_boss_music.push_back(player.boss_music);
            battle_no_flee.push_back(player.no_flee);
            battles.push_back(std::move(enemies));
            if (on_battle) on_battle();
        };
        hooks::do_reward = [this](const std::string& what, const Json& amt) {
            rewards.push_back({what, amt});
            if (what == "gold") bag.gold = std::max<int>(0, bag.gold + amt.get<int>());
        };
        hooks::reward_item = [this](const Json& item, const Json& amt) {
            items_given.push_back({item, amt});
        };
        hooks::distribute_gold_to_party = [this](const Json& amt) { shares.push_back(amt); };
        hooks::holdup = [this](int x) { holdups.push_back(x); };
        hooks::background_music = [this](const std::optional<std::string>& track, int loop) {
            music.push_back({track, loop});
        };
        hooks::prewarm_screen = [this] { ++prewarms; };
        hero_combat::take_damage = [this](hero&, int amt, const std::optional<std::string>& type,
                                          const fighter&) {
            damage.push_back({amt, type.value_or("")});
        };
        story_hooks::do_ally_xp = [this](const std::string& name, std::int64_t amt) {
            ally_xp.push_back({name, amt});
        };
    }

    // A map entry with the keys every map has, `extra` merged over them.
    static Json map_entry(const std::string& name, Json extra = Json::object()) {
        Json entry = {{"name", name},
                      {"walls", Json::array()},
                      {"wall_holes", Json::array()},
                      {"regions", Json::array()},
                      {"foot_sounds", Json::array()},
                      {"overworld", 0},
                      {"coords", {0, 30, 0, 30}},
                      {"town", 0},
                      {"dungeon", 0}};
        for (auto it = extra.begin(); it != extra.end(); ++it) entry[it.key()] = it.value();
        return entry;
    }
    static grid_map& add_map(const std::string& name, Json extra = Json::object()) {
        return build_map(make_record(map_entry(name, std::move(extra))));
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
    static void add_scene(Json scene) { stuff::scenes_list.push_back(make_record(std::move(scene))); }

    // What was said, in order (the screen reader speaks every line here).
    const std::vector<std::string>& spoken() const { return lines; }
    // talk puts a narrator line in sentence case; the expectation is given as written.
    bool said(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), narrator_case(line)) != lines.end() ||
               std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::size_t times_said(const std::string& line) const {
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), narrator_case(line)));
    }
    static std::size_t plays_of(const std::string& path) { return mixer::plays_of(path).size(); }

    // A key press that waits until a list menu is open.
    events::ScriptedSource& in_menu(SDL_Keycode key) {
        return keys->after_reads(3).when([] { return myloader::menu_mode_depth > 0; }).press(key);
    }
    // Moves down `steps` entries in the next menu and chooses.
    void choose(int steps) {
        for (int i = 0; i < steps; ++i) in_menu(SDLK_DOWN);
        in_menu(SDLK_RETURN);
    }

    events::ScriptedSource* keys = nullptr;
    std::vector<std::string> lines;

    std::vector<std::vector<Json>> battles;
    std::vector<Json> battle_boss_music;
    std::vector<bool> battle_no_flee;
    std::function<void()> on_battle;
    std::vector<Reward> rewards;
    std::vector<std::pair<Json, Json>> items_given;
    std::vector<Json> shares;
    std::vector<int> holdups;
    std::vector<std::pair<std::optional<std::string>, int>> music;
    int prewarms = 0;
    std::vector<std::pair<int, std::string>> damage;
    std::vector<std::pair<std::string, std::int64_t>> ally_xp;

  private:
    fs::path root_;
    fs::path old_cwd_;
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
