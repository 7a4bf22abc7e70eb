// A map made by ear: a new map with its ground, music and a monster on every step, set up by keys in
// the builder, an exit to it placed in Emberwick, saved and exported; then walked into, heard and
// fought in, and walked into again by a fresh game started on the exported archive.
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "audio/sounds.h"
#include "builder/maze.h"
#include "builder/builder.h"
#include "base/game_clock.h"
#include "tables/tables.h"
#include "tests/journeys/journey_fixture.h"
#include "builder_fixture.h"
#include "tests/support/menu_keys.h"

namespace {

namespace fs = std::filesystem;
using namespace gravindor;

const char* const kSettingsArchive = "GRAVINDOR_SETTINGS_NEW_ASSETS";
// An open stretch of Emberwick's main street, and where the exit to the new map stands on it.
constexpr int kTown = 2;
constexpr std::array<int, 2> kExitTile = {20, 15};

class MapByEar : public journeys::Journey {
  protected:
    void SetUp() override {
        journeys::Journey::SetUp();
        builder_door_open = true;
    }
    void menu_key(SDL_Keycode key, int times = 1) {
        for (int i = 0; i < times; ++i) test_support::in_menu(*keys, key);
    }
    // From the throne room: the builder's "Create a new map", a small town of that name with the
    // surface `ground` places down the list underfoot, the first track and no border.
    void new_map_by_keys(const std::string& name, int ground) {
        step_after("opening the builder", "Throne room").after(0.5).press(SDLK_l);
        // "Maps and travel" is two above the manager's closing line.
        menu_key(SDLK_END);
        menu_key(SDLK_UP, 2);
        menu_key(SDLK_RETURN);
        step_after("a new map", "Maps and travel.").after(0.3).press(SDLK_DOWN);
        menu_key(SDLK_DOWN, 2);
        menu_key(SDLK_RETURN);
        step_after("its name", "What is the new map called?").after(0.3).type(name);
        keys->after(0.2).press(SDLK_RETURN);
        press_after("a town", "What kind of map is it?");
        press_after("small", "How big is it?");
        step_after("its ground", "What does the ground sound like?").after(0.3).press(SDLK_HOME);
        menu_key(SDLK_DOWN, ground);
        menu_key(SDLK_RETURN);
        press_after("the first track", "Which background music?");
        press_after("no border", "Border of " + name + ". Currently none.");
    }
    // From in front of the exit: one step into it, and one step on the new map's ground, which
    // starts a fight there.
    void walk_in_and_meet_the_monster() {
        place("in front of the exit", kTown, kExitTile[0], kExitTile[1] - 1, "up");
        // The up arrow held, as a player walks, until the hero is through, and again until the
        // first step on the new ground has started a fight.
        step("through the exit", [] { return player.map == kTown && window::menu_mode_depth == 0; })
            .after(0.5)
            .down(SDLK_UP);
        step("on the new ground", [] { return player.map == 7; }).up(SDLK_UP).after(0.8).down(SDLK_UP);
        step("closing the window", [this] { return met_monster = !player.enemies.empty(); }).up(SDLK_UP).after(1.0).quit();
    }
    bool met_monster = false;

    // Walks `route` tile by tile as a player does: turning by the side arrows, then holding the
    // up arrow while the way runs straight on. Runs on every read of the keys.
    void follow(std::vector<maze::Tile> route) {
        route_ = std::move(route);
        events::add_read_wrapper([this](const events::Read& read, const events::Reader& previous) {
            drive();
            return previous(read);
        });
    }
    bool walked_through() const { return !route_.empty() && next_ == route_.size(); }

  private:
    void drive() {
        if (route_.empty() || next_ >= route_.size()) return;
        if (window::menu_mode_depth > 0 || player.in_cutscene) return release();
        const maze::Tile here{player.coords[0], player.coords[1]};
        while (next_ < route_.size() && route_[next_] == here) ++next_;
        if (next_ >= route_.size()) return release();
        const int dx = route_[next_][0] - here[0], dy = route_[next_][1] - here[1];
        const std::string want = dx > 0 ? "right" : dx < 0 ? "left" : dy > 0 ? "up" : "down";
        if (player.facing == want) {
            if (!up_held_) events::post(events::Event::key_down(SDLK_UP, KMOD_NONE, ""));
            up_held_ = true;
            return;
        }
        if (up_held_) return release();
        if (game_clock::now() - turned_at_ < 0.25) return;
        int from = 0, to = 0;
        for (int i = 0; i < 8; ++i) {
            if (HEAD8[std::size_t(i)] == player.facing) from = i;
            if (HEAD8[std::size_t(i)] == want) to = i;
        }
        const SDL_Keycode turn = ((to - from) % 8 + 8) % 8 <= 4 ? SDLK_RIGHT : SDLK_LEFT;
        events::post(events::Event::key_down(turn, KMOD_NONE, ""));
        events::post(events::Event::key_up(turn));
        turned_at_ = game_clock::now();
    }
    void release() {
        if (up_held_) events::post(events::Event::key_up(SDLK_UP));
        up_held_ = false;
    }
    std::vector<maze::Tile> route_;
    std::size_t next_ = 0;
    bool up_held_ = false;
    double turned_at_ = -1;

  protected:
    // The track the new map was given: the first of the sound archive's music.
    static std::string first_track() {
        return sounds::all_music.empty() ? std::string("(none)") : builder::track_name(sounds::all_music.front());
    }
};

TEST_F(MapByEar, a_new_map_set_up_by_keys_is_walked_into_heard_and_fought_in_and_survives_a_restart) {
    new_game("aria");
    new_map_by_keys("Sunken Garden", 7);

    // A new monster of the slime family, three lines above the manager's closing line.
    step_after("the monsters", "Created Sunken Garden and moved you into it. Its settings are under This map.")
        .after(0.5)
        .press(SDLK_l);
    menu_key(SDLK_END);
    menu_key(SDLK_UP, 3);
    menu_key(SDLK_RETURN);
    press_after("the slimes", "Monsters.");
    step_after("another slime", "The slime family, 3.").after(0.3).press(SDLK_END);
    menu_key(SDLK_UP);
    menu_key(SDLK_RETURN);
    step_after("the new monster's name", "What is the new monster called?").after(0.3).type("Bog Slime");
    keys->after(0.2).press(SDLK_RETURN);
    step_after("leaving the monsters", "Bog Slime, slime3.").after(0.3).press(SDLK_ESCAPE);
    menu_key(SDLK_ESCAPE);
    menu_key(SDLK_ESCAPE);

    // The map's monsters: that slime on every step by day.
    step_after("the map page", "Building manager.").after(0.3).press(SDLK_HOME);
    menu_key(SDLK_RETURN);
    step_after("monsters and encounters", "Sunken Garden.").after(0.3).press(SDLK_DOWN);
    menu_key(SDLK_DOWN, 2);
    menu_key(SDLK_RETURN);
    press_after("monsters by day", "Monsters and encounters for the map Sunken Garden. Day and night are set separately.");
    press_after("adding one", "Monsters by day in the map Sunken Garden: none.");
    press_after("the first kind", "Which kind of monster?");
    step_after("the last of that kind", "Which one?").after(0.3).press(SDLK_END);
    menu_key(SDLK_RETURN);
    press_after("leaving the list", "Monsters by day in the map Sunken Garden: Bog Slime.", SDLK_ESCAPE);
    step_after("the chance by day", "Monsters and encounters for the map Sunken Garden. Day and night are set separately.")
        .after(0.3)
        .press(SDLK_DOWN);
    menu_key(SDLK_DOWN);
    menu_key(SDLK_RETURN);
    step_after("another percent", "How often should a fight start, each step by day? In the map Sunken Garden, never.")
        .after(0.3)
        .press(SDLK_END);
    menu_key(SDLK_RETURN);
    step_after("every step", "How many percent of steps should start a fight?").after(0.3).type("100");
    keys->after(0.2).press(SDLK_RETURN);
    step_after("back to the manager", "100 percent chance of a fight per step by day in the map Sunken Garden.")
        .after(0.3)
        .press(SDLK_ESCAPE);
    menu_key(SDLK_ESCAPE);
    menu_key(SDLK_ESCAPE);

    // An exit on Emberwick's main street that leads there.
    place("on the main street", kTown, kExitTile[0], kExitTile[1], "up",
          [] { return window::menu_mode_depth == 0; });
    keys->after(0.5).press(SDLK_l);
    menu_key(SDLK_END);
    for (int i = 0; i < 7; ++i) menu_key(SDLK_UP);  // "Place something new"
    menu_key(SDLK_RETURN);
    step_after("an exit here", "Place something new.").after(0.3).press(SDLK_DOWN);
    menu_key(SDLK_RETURN);
    step_after("its destination", "Exit.").after(0.3).press(SDLK_DOWN);
    menu_key(SDLK_DOWN, 5);
    menu_key(SDLK_RETURN);
    step_after("typed", "Destination: not set yet.").after(0.3).press(SDLK_DOWN);
    menu_key(SDLK_RETURN);
    step_after("to the new map", "Which map does it lead to?").after(0.3).press(SDLK_END);
    menu_key(SDLK_RETURN);
    step_after("its x", "Which x does the player arrive at?").after(0.3).type("10");
    keys->after(0.2).press(SDLK_RETURN);
    step_after("its y", "Which y does the player arrive at?").after(0.3).type("10");
    keys->after(0.2).press(SDLK_RETURN);
    step_after("done", "It now leads to Sunken Garden at 10, 10.").after(0.3).press(SDLK_END);
    menu_key(SDLK_RETURN);
    step_after("saving and exporting", "Building manager.").after(0.3).press(SDLK_END);
    menu_key(SDLK_UP);
    menu_key(SDLK_RETURN);
    step_after("closing the manager", builder_test::kSavedAndExported)
        .after(0.3)
        .press(SDLK_ESCAPE);
    walk_in_and_meet_the_monster();

    EXPECT_EQ(play(120), 0);
    ASSERT_EQ(world_list.size(), 8u);
    const grid_map& garden = world_list[7];
    // Each step turns the list, so it is the grass list in some turn of its order.
    Json steps = *garden.find("foot_sounds");
    std::sort(steps.begin(), steps.end());
    Json grass = builder::foot_dict()[7].sounds;
    std::sort(grass.begin(), grass.end());
    EXPECT_EQ(steps, grass);
    EXPECT_EQ(*garden.find("monsters"), Json({"slime3"}));
    expect_said("the new monster's name", "Bog Slime added as slime3. Set its numbers next.");
    EXPECT_EQ(*garden.find("monster_chance"), 0);
    expect_sound("through the exit", first_track());
    expect_sound("on the new ground", "footsteps/grass");
    EXPECT_TRUE(met_monster) << "no fight on the new map";

    const fs::path archive = fs::current_path() / "data" / "new_assets.7z";
    ASSERT_TRUE(fs::exists(archive)) << "no new archive";
    ::setenv(kSettingsArchive, archive.c_str(), 1);
    const fs::path log = fs::current_path() / "next_start.log";
    const std::string command = "'" + fs::read_symlink("/proc/self/exe").string() +
                                "' --gtest_also_run_disabled_tests --gtest_filter=MapByEar.DISABLED_next_start > '" +
                                log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the fresh game did not find the map:\n" << text.str();
}

TEST_F(MapByEar, a_maze_made_by_keys_on_a_new_map_is_walked_through) {
    new_game("aria");
    new_map_by_keys("Hedge Garden", 0);
    // "A maze, walking to the corners of its area", the place menu's line above "Back".
    step_after("placing a maze", "Created Hedge Garden and moved you into it. Its settings are under This map.")
        .after(0.5)
        .press(SDLK_l);
    menu_key(SDLK_END);
    for (int i = 0; i < 7; ++i) menu_key(SDLK_UP);
    menu_key(SDLK_RETURN);
    step_after("a maze", "Place something new.").after(0.3).press(SDLK_END);
    menu_key(SDLK_UP);
    menu_key(SDLK_RETURN);
    // Its corners, each marked from the manager's first line.
    const std::array<std::array<int, 2>, 4> corners = {{{0, 0}, {12, 0}, {12, 12}, {0, 12}}};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        place("at corner " + std::to_string(i + 1), 7, corners[i][0], corners[i][1], "up",
              [] { return window::menu_mode_depth == 0; });
        keys->after(0.5).press(SDLK_l);
        menu_key(SDLK_RETURN);
    }
    press_after("its ends", "Where do the start and the end of the maze go?");
    press_after("hedges", "What are the maze walls called?");
    press_after("one route", "How twisty a puzzle?");
    step_after("no frame", "Leave a solid frame of wall around the outside edge?").after(0.3).press(SDLK_DOWN);
    menu_key(SDLK_RETURN);
    step_after("a chosen number", "Which maze?").after(0.3).press(SDLK_DOWN);
    menu_key(SDLK_RETURN);
    step_after("number 5", "Which number? Any whole number. The same number with the same area and ends always gives the same maze.")
        .after(0.3)
        .type("5");
    keys->after(0.2).press(SDLK_RETURN);
    press_after("using it", "Maze number 5.");
    step_after("back to play", "Maze 1 added to Hedge Garden, number 5.").after(0.3).press(SDLK_ESCAPE);

    // Through it from the start, by its one route, to the far corner.
    const maze::Maze planned = maze::generate_maze({0, 12, 0, 12}, {0, 0}, {12, 12}, 5);
    place("at the start", 7, 0, 0, "up", [] { return window::menu_mode_depth == 0; });
    step("walking the maze", [this, planned] {
        follow(planned.route);
        return true;
    }).press(SDLK_UNKNOWN);
    step("closing the window", [this] { return walked_through() && window::menu_mode_depth == 0; })
        .after(1.0)
        .quit();

    EXPECT_EQ(play(150), 0);
    ASSERT_EQ(world_list.size(), 8u);
    const Json& walls = *world_list[7].find("walls");
    ASSERT_EQ(walls.size(), planned.walls.size());
    for (std::size_t i = 0; i < walls.size(); ++i) {
        EXPECT_EQ(walls[i][1], planned.walls[i][1]);
        EXPECT_EQ(walls[i][2], Json({{"maze", "Maze 1"}, {"seed", 5}}));
    }
    EXPECT_TRUE(walked_through());
    EXPECT_EQ(player.coords, (std::array<int, 2>{12, 12}));
    expect_said("number 5", "Maze number 5. It starts at 0, 0 and ends at 12, 12. The shortest way through is " +
                                std::to_string(planned.route.size() - 1) + " steps, and it is built from " +
                                std::to_string(planned.walls.size()) + " walls.");
}

// Only run by the journey above, which names the exported archive.
TEST_F(MapByEar, DISABLED_next_start) {
    const char* archive = std::getenv(kSettingsArchive);
    ASSERT_TRUE(archive) << "run by the journey only";
    fs::copy_file(archive, "data/assets.7z", fs::copy_options::overwrite_existing);
    new_game("aria");
    step_after("the opening is over", "Throne room").press(SDLK_UNKNOWN);
    walk_in_and_meet_the_monster();
    EXPECT_EQ(play(90), 0);
    ASSERT_EQ(world_list.size(), 8u);
    EXPECT_EQ(world_list[7].name(), "Sunken Garden");
    // The monster made in the builder came back with the exported monsters, and is the one met.
    EXPECT_EQ(tables::monsters_by_id.count("slime3"), 1u);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("Bog Slime") != std::string::npos && l.find("draw") != std::string::npos;
    })) << "no bog slime drew near";
    expect_sound("through the exit", first_track());
    expect_sound("on the new ground", "footsteps/grass");
    EXPECT_TRUE(met_monster) << "no fight on the new map";
}

}  // namespace
