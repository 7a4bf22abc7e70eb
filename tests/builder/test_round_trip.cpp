// The builder's work survives a restart: a chest placed and filled in a running game by keys, saved
// and exported, is found with its contents by a fresh game started on the new archive; and the
// untouched demo world exported loads back record for record.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "audio/assets.h"
#include "builder/builder.h"
#include "hero/bag.h"
#include "base/build_settings.h"
#include "npcs/npc.h"
#include "sensing/sensing.h"
#include "tables/tables.h"
#include "tests/journeys/journey_fixture.h"
#include "tests/support/demo_world.h"
#include "tests/support/menu_keys.h"
#include "builder_fixture.h"
#include "tests/support/build_dirs.h"

namespace {

namespace fs = std::filesystem;
using namespace gravindor;

const char* const kRoundTripArchive = "GRAVINDOR_BUILDER_NEW_ASSETS";

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int run_command(const std::string& command, const fs::path& output) {
    const int status = std::system((command + " > '" + output.string() + "' 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class BuilderJourney : public journeys::Journey {
  protected:
    void SetUp() override {
        journeys::Journey::SetUp();
        builder_door_open = true;
    }
};

TEST_F(BuilderJourney, a_chest_placed_by_keys_and_exported_is_found_with_its_gold_by_a_fresh_game) {
    new_game("aria");
    step_after("opening the builder", "Throne room").after(0.5).press(SDLK_l);
    // "Place something new" is the eighth line on a map of the castle.
    for (int i = 0; i < 7; ++i) test_support::in_menu(*keys, SDLK_DOWN);
    test_support::in_menu(*keys, SDLK_RETURN);
    press_after("a chest here", "Place something new.");
    // On the chest's page: Contents, Gold, 25, then Done at the page's end.
    step_after("filling the chest", "Chest.").after(0.3).press(SDLK_DOWN);
    for (int i = 0; i < 3; ++i) test_support::in_menu(*keys, SDLK_DOWN);
    test_support::in_menu(*keys, SDLK_RETURN);
    press_after("gold", "What should it contain?");
    step_after("25 gold", "How much gold?").after(0.3).press(SDLK_DOWN);
    test_support::in_menu(*keys, SDLK_RETURN);
    test_support::in_menu(*keys, SDLK_END);
    test_support::in_menu(*keys, SDLK_RETURN);
    // "Save and export" is the fourteenth line once the chest is placed.
    step_after("saving and exporting", "Chest placed.").after(0.3).press(SDLK_DOWN);
    for (int i = 0; i < 12; ++i) test_support::in_menu(*keys, SDLK_DOWN);
    test_support::in_menu(*keys, SDLK_RETURN);
    step_after("closing the manager", builder_test::kSavedAndExported)
        .after(0.3)
        .press(SDLK_ESCAPE);
    step("quitting", [] { return window::menu_mode_depth == 0; }).after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(90), 0);
    expect_said("opening the builder", "Building manager.");
    ASSERT_EQ(chest_list.size() > 0, true);
    const chest& placed = chest_list[chest_list.size() - 1];
    EXPECT_EQ(placed.location, &world_list[0]);
    const std::array<int, 2> tile = placed.coords();
    const fs::path archive = fs::current_path() / "data" / "new_assets.7z";
    ASSERT_TRUE(fs::exists(archive)) << "no new archive";

    const int tested = run_command("7zz t -p'" + build_settings::archive_password() + "' '" + archive.string() + "'",
                                   "7zz.txt");
    EXPECT_EQ(tested, 0) << read_file("7zz.txt");
    const fs::path chests = fs::current_path() / "data" / "builder_export" / "chests.json";
    ASSERT_EQ(run_command("/usr/bin/python3 -c 'import json,sys; sys.stdout.write(json.dumps(json.load(open(sys.argv[1])), "
                          "indent=4))' '" + chests.string() + "'",
                          "python.txt"),
              0);
    EXPECT_EQ(read_file("python.txt"), read_file(chests));

    std::ostringstream command;
    command << "'" << fs::read_symlink("/proc/self/exe").string()
            << "' --gtest_also_run_disabled_tests --gtest_filter=BuilderJourney.DISABLED_next_start > '"
            << (fs::current_path() / "next_start.log").string() << "' 2>&1";
    ::setenv(kRoundTripArchive, archive.c_str(), 1);
    ::setenv("GRAVINDOR_BUILDER_CHEST_AT", (std::to_string(tile[0]) + "," + std::to_string(tile[1])).c_str(), 1);
    const int status = std::system(command.str().c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the fresh game did not find the chest:\n"
                                                               << read_file(fs::current_path() / "next_start.log");
}

// Only run by the journey above, which names the new archive and the chest's tile.
TEST_F(BuilderJourney, DISABLED_next_start) {
    const char* archive = std::getenv(kRoundTripArchive);
    const char* at = std::getenv("GRAVINDOR_BUILDER_CHEST_AT");
    ASSERT_TRUE(archive && at) << "run by the builder journey only";
    fs::copy_file(archive, "data/assets.7z", fs::copy_options::overwrite_existing);
    int x = 0, y = 0;
    ASSERT_EQ(std::sscanf(at, "%d,%d", &x, &y), 2);
    new_game("aria");
    place("facing the chest", 0, x, y - 1, "up", [this] { return said_since("Throne room", npos); });
    keys->after(1.0).press(SDLK_RETURN);
    step_after("quitting", "You found 25 gold!").after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(90), 0);
    expect_said("facing the chest", "You found 25 gold!");
    bool found = false;
    for (const chest* c : chest_list)
        if (c->location == &world_list[0] && c->coords() == std::array<int, 2>{x, y} && c->name == "A wooden chest")
            found = c->type == Json({"gold", 25});
    EXPECT_TRUE(found) << "no chest of 25 gold at " << x << ", " << y;
}

class DemoExport : public builder_test::Builder {
  protected:
    // Every record of the world as the running game holds it, file by file, as the export reads it.
    static std::vector<std::pair<std::string, Json>> load_world() {
        clear_world();
        tables::load();
        load_maps(assets::load_json("worlds.json"));
        pop_game();
        return builder::export_set();
    }
};

TEST_F(DemoExport, the_untouched_demo_world_exported_loads_back_record_for_record) {
    fs::copy_file(fs::path(test_support::game_dir()) / "data" / "assets.7z", "data/assets.7z");
    const auto demo = load_world();
    builder::save_world_data();
    fs::rename("data/new_assets.7z", "data/assets.7z");
    const auto again = load_world();

    ASSERT_EQ(again.size(), demo.size());
    for (std::size_t f = 0; f < demo.size(); ++f) {
        ASSERT_EQ(again[f].first, demo[f].first);
        const Json& a = demo[f].second;
        const Json& b = again[f].second;
        ASSERT_EQ(a.size(), b.size()) << demo[f].first;
        auto ia = a.begin();
        auto ib = b.begin();
        for (std::size_t i = 0; ia != a.end(); ++ia, ++ib, ++i) EXPECT_EQ(*ia, *ib) << demo[f].first << " record " << i;
    }
    // Files the game loads without completing anything come back exactly as the demo world has them.
    for (const char* name : {"chests.json", "scenes.json", "monsters.json", "hidden.json", "weapons.json",
                             "party_trinkets.json"}) {
        const Json source = demo_world::file(name);
        const Json exported = Json::parse(read_file(fs::path("data/builder_export") / name));
        EXPECT_EQ(exported, source) << name;
    }
}

}  // namespace
