// The demo world's own scenes and triggers through the story logic: every scene plays to its end and
// every trigger fires without a single data fault, so what the map builder wrote is what the game
// reads.

#include <fstream>
#include <set>

#include "props/fixtures.h"
#include "story_fixture.h"

using namespace story_test;

namespace {

class DemoWorld : public Story {
  protected:
    void SetUp() override {
        Story::SetUp();
        const std::filesystem::path assets =
            std::filesystem::path(GRAVINDOR_SOURCE_DIR) / "content/world/assets";
        tables::load([assets](const std::string& name) {
            std::ifstream in(assets / name);
            return Json::parse(in);
        });
        load_maps(Json::parse(std::ifstream(assets / "worlds.json")));
        // What the world building makes of the records on the maps.
        for (const Record& r : tables::npc_dicts) place<npc>(r);
        for (const Record& r : tables::obstacles_dicts) place<obstacle>(r);
        for (const Record& r : tables::exit_dicts) place<gravindor::exit>(r);
        for (const Json& r : Json::parse(std::ifstream(assets / "chests.json"))) place<chest>(make_record(r));
        // The sounds the scenes and triggers name, filed as the sound archive would hold them.
        std::function<void(const Json&)> file_sounds = [&](const Json& v) {
            if (v.is_object()) {
                if (v.contains("sound") && v["sound"].is_string())
                    sounds::all_sfx.add(v["sound"], tone(v["sound"]));
                for (const Json& e : v) file_sounds(e);
            } else if (v.is_array()) {
                for (const Json& e : v) file_sounds(e);
            }
        };
        for (const Record& r : tables::scenes_list) file_sounds(*r);
        for (const Record& m : all_maps) file_sounds(*m);
        stand(0, {5, 9});
        player.name = "Aric";
        // Every choice takes its first option.
        for (int i = 0; i < 40; ++i) in_menu(SDLK_RETURN);
        keys->fail_when_exhausted_after(1'000'000);
    }
};

TEST_F(DemoWorld, every_scene_uses_known_steps_and_plays_without_a_fault) {
    std::set<std::string> kinds;
    std::function<void(const Json&)> walk = [&](const Json& steps) {
        for (const Json& step : steps) {
            kinds.insert(step.value("type", ""));
            for (const char* branch : {"then", "else"})
                if (step.contains(branch)) walk(step[branch]);
            for (const Json& option : step.value("options", Json::array()))
                walk(option.value("then", Json::array()));
        }
    };
    for (const Record& scene : tables::scenes_list) walk((*scene)["steps"]);
    EXPECT_EQ(kinds, (std::set<std::string>{
                         "say",    "narrate", "sound", "music",      "delay",   "fadeout", "press_key",
                         "choice", "give",    "quest", "teleport",   "battle",  "rank",    "if",
                         "flag",   "take",    "xp",    "remove_npc", "npc_say", "concert", "scene"}));

    // What the branches ask for is there, so every step of every scene is reached.
    bag.treasures = {"the Earth Emerald"};
    bag.items = {"a sealed letter"};
    player.level = 40;  // past the last level: the scenes' experience brings no level-up to wait on
    // The scenes' fights, each won at a blow: their creatures keep their names and fall to one.
    for (auto& [id, record] : tables::monsters_by_id)
        if (record) *record = test_support::one_blow_creature(record->value("name", id));
    fight_by_key();
    LogCapture log;
    for (const Record& scene : tables::scenes_list) {
        stand(0, {5, 9});
        play_scene(*scene);
    }
    EXPECT_EQ(log.text(), "");
    EXPECT_FALSE(player.in_cutscene);
    EXPECT_FALSE(fights().empty());
}

TEST_F(DemoWorld, every_trigger_fires_without_a_fault) {
    // The triggers' fights (the wolf pack's), each won at a blow: their creatures keep their names
    // and fall to one.
    for (auto& [id, record] : tables::monsters_by_id)
        if (record) *record = test_support::one_blow_creature(record->value("name", id));
    fight_by_key();
    LogCapture log;
    for (std::size_t m = 0; m < world_list.size(); ++m) {
        grid_map& map = world_list[m];
        const Json* triggers = map.find("triggers");
        for (std::size_t i = 0; triggers && i < triggers->size(); ++i) {
            stand(static_cast<int>(m), {1, 1});
            set_flag("warden_defeated");
            fire_trigger((*triggers)[i], map_trigger_place(map, i));
        }
        for (const Json& f : map.field("fixtures")) {
            if (!f.contains("trigger")) continue;
            stand(static_cast<int>(m), {1, 1});
            fire_trigger(f["trigger"], fixture_trigger_place(map, fixtures::rect_of(f)));
        }
    }
    EXPECT_EQ(log.text(), "");
    for (const char* id :
         {"castle_gate_bells", "vale_wolf_pack", "crypt_dart_trap", "cave_rockfall_lever", "vault_whispers"})
        EXPECT_TRUE(has_flag(std::string("fired:") + id)) << id;
    EXPECT_FALSE(fights().empty());
    EXPECT_TRUE(player.enemies.empty());
    EXPECT_TRUE(find_item_by_id("cave_rockfall")->destroyed);
    EXPECT_TRUE(has_flag("unlocked:crypt_urn"));
}

}  // namespace
