#include "core/menus.h"
#include "tests/gamecore/gamecore_fixture.h"
#include "window/myloader_speech.h"

namespace gamecore_test {
namespace {

TEST_F(GameCore, spells_are_sorted_by_what_their_type_holds) {
    auto spell = [](const std::string& name, Json type) {
        return make_record(Json{{"name", name}, {"type", std::move(type)}});
    };
    sort_spell_lists(
        {spell("heal", "explore combat"), spell("blast", "combat"),
         spell("outside", Json::array({"explore"})), spell("repel", Json::array({"explore", "combat"})),
         spell("odd", Json::array({"explorer"})), spell("none", "passive"), spell("untyped", nullptr)});
    EXPECT_EQ(combat_spells, (std::vector<std::string>{"heal", "blast", "repel"}));
    EXPECT_EQ(explore_spells, (std::vector<std::string>{"heal", "outside", "repel"}));
}

TEST_F(GameCore, the_hero_knows_every_map_that_is_no_dungeon_once) {
    build_map(make_record(test_support::map_entry("Throne room")));
    build_map(make_record(test_support::map_entry("Emberwick", {{"overworld", 1}})));
    EXPECT_EQ(non_dungeon_map_names(), (std::vector<std::string>{"Throne room", "Emberwick"}));
    EXPECT_EQ(world_list.size(), 4u);
}

// The whole program on the demo world, as the play command starts it, up to the title menu.
class DemoGame : public GameCore {
  protected:
    void SetUp() override {
        GameCore::SetUp();
        clear_world();
        const fs::path staged = fs::path(GRAVINDOR_GAME_DIR) / "data";
        if (!fs::exists(staged / "assets.7z") || !fs::exists(staged / "sfx.7z"))
            GTEST_SKIP() << "the staged game folder has no archives";
        for (const char* name : {"assets.7z", "sfx.7z", "mirthwickBlue.png"})
            fs::copy_file(staged / name, root() / "data" / name, fs::copy_options::overwrite_existing);
        // No update check reaches the network.
        PyValue settings = PyValue::dict();
        settings.as_dict().set(PyValue(std::string("update_check")), PyValue(false));
        myloader::pack(settings, "/data/settings.mbs");
        // The narrator is the recording screen reader; no voice engine starts.
        myloader::speech_hooks.startup = nullptr;
        myloader::piper_on = [] { return false; };
    }
    std::vector<std::string> spoken_in_order(const std::vector<std::string>& wanted) const {
        std::vector<std::string> found;
        std::size_t at = 0;
        for (const std::string& line : transcript())
            if (at < wanted.size() && line == wanted[at]) found.push_back(wanted[at++]);
        return found;
    }
};

TEST_F(DemoGame, the_program_greets_a_new_player_and_quits_at_the_title_menu_with_status_0) {
    // A key at the prompt; then the title menu, closed by the window.
    keys->at(22).press(SDLK_SPACE);
    keys->when([] { return myloader::menu_mode_depth > 0; }).after(0.5).quit();
    EXPECT_EQ(run({.lock_port = 0}), 0);
    const std::vector<std::string> wanted = {
        myloader::loading_line(), "Mirthwick blue Software is proud to bring you...", myloader::title,
        "Press any key to start.", narrator_case(GREETING_NEW)};
    EXPECT_EQ(spoken_in_order(wanted), wanted);
    EXPECT_EQ(world_list.size(), 7u);
    EXPECT_EQ(player.location, &world_list[0]);
    EXPECT_EQ(menu_hooks::game_started, 0);
}

TEST_F(DemoGame, a_saved_game_changes_the_greeting) {
    fs::create_directories(root() / "saves");
    std::ofstream(root() / "saves" / "Aldo.mbs") << "x";
    keys->at(22).press(SDLK_SPACE);
    keys->when([] { return myloader::menu_mode_depth > 0; }).after(0.5).quit();
    EXPECT_EQ(run({.lock_port = 0}), 0);
    EXPECT_TRUE(in_transcript(narrator_case(GREETING_RETURNING))) << ::testing::PrintToString(transcript());
    EXPECT_FALSE(in_transcript(narrator_case(GREETING_NEW)));
}

}  // namespace
}  // namespace gamecore_test
