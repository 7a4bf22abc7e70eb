// A small world made by ear and played: in developer mode, by keys alone and choosing every entry by
// what is heard, a new map with a wall walked out by its corners and a sandy region of its own
// footsteps, exits from Emberwick to it and back, a new bag item in a chest, a quest giver with her
// lines and a kill quest, a shopkeeper selling the new item, a step trigger that plays a cutscene
// asking a question whose answer starts a battle with a new monster; saved and exported. A fresh game
// on the exported archive, without developer mode, walks there and plays all of it.
#include <SDL2/SDL_image.h>

#include <map>
#include <set>

#include "audio/sounds.h"
#include "builder/builder.h"
#include "hero/bag.h"
#include "hero/hero.h"
#include "world/maps.h"
#include "npcs/npc.h"
#include "tables/tables.h"
#include "tests/builder/builder_journey.h"
#include "tests/support/gl_display.h"
#include "view3d/view3d.h"
#include "window/screen.h"
#include "tests/support/build_dirs.h"

// Named apart: the test files of a folder are compiled together.
namespace whole_world_journey {

namespace fs = std::filesystem;
using namespace gravindor;
using builder_journey::read_file;
using test_support::in_menu;

const char* const kArchive = "GRAVINDOR_WHOLE_WORLD_ARCHIVE";

// Emberwick's main street, where the way to the new map opens, and the new map's tiles.
constexpr int kTown = 2;
constexpr int kGarden = 7;
constexpr std::array<int, 2> kTownExit = {20, 15};
constexpr std::array<int, 2> kGardenArrival = {10, 6};
constexpr std::array<int, 2> kGardenExit = {10, 3};
constexpr std::array<int, 2> kTownArrival = {20, 13};
constexpr std::array<std::array<int, 2>, 4> kWallCorners = {{{14, 2}, {16, 2}, {16, 16}, {14, 16}}};
constexpr std::array<std::array<int, 2>, 4> kSandCorners = {{{2, 12}, {6, 12}, {6, 16}, {2, 16}}};
constexpr std::array<int, 2> kChest = {4, 8};
constexpr std::array<int, 2> kMira = {8, 14};
constexpr std::array<int, 2> kTam = {11, 14};
constexpr std::array<int, 2> kTrigger = {10, 10};

const std::string kItem = "a moss tonic";


class WholeWorld : public builder_journey::Journey {
  protected:
    static std::function<bool()> out_of_menus() {
        return [] { return window::menu_mode_depth == 0; };
    }
    // Opens the building manager where the hero was just put.
    void open_builder_at(const std::string& name, int map, std::array<int, 2> at, const std::string& facing = "up") {
        place(name, map, at[0], at[1], facing, out_of_menus());
        keys->after(0.5).press(SDLK_l);
    }
    // Marks the four corners of the wall or region under way, walking to each and opening the manager there.
    void mark_corners(const std::string& what, const std::array<std::array<int, 2>, 4>& corners) {
        for (std::size_t i = 0; i < corners.size(); ++i) {
            open_builder_at("corner " + std::to_string(i + 1) + " of the " + what, kGarden, corners[i]);
            pick("Mark this corner");
        }
    }
    // From an exit's page: it leads to `map` at `at`, typed; then Done.
    void lead_to(const std::string& map, std::array<int, 2> at) {
        pick("Destination");
        pick("Type the map and the coordinates");
        pick(map);
        type_line(std::to_string(at[0]));
        type_line(std::to_string(at[1]));
        pick("Done");
    }

    // Walks `seconds` of holding the forward key from the tile before `to`, facing it.
    void step_onto(const std::string& name, int map, std::array<int, 2> to, const std::string& facing,
                   std::function<bool()> ready = nullptr) {
        const int dx = facing == "right" ? -1 : facing == "left" ? 1 : 0;
        const int dy = facing == "up" ? -1 : facing == "down" ? 1 : 0;
        place(name, map, to[0] + dx, to[1] + dy, facing, ready ? ready : out_of_menus());
        keys->after(0.5).hold(SDLK_UP, 0.6);
    }
    // Faces the thing on `at` from the tile below it and presses Enter.
    void face_and_use(const std::string& name, int map, std::array<int, 2> at) {
        place(name, map, at[0], at[1] - 1, "up", out_of_menus());
        keys->after(0.8).press(SDLK_RETURN);
    }

    // Fights every battle as a player in a hurry does: the first entry of each menu, Attack and then
    // the first enemy, as soon as it is heard.
    void fight_when_attacked() {
        events::add_read_wrapper([this](const events::Read& read, const events::Reader& previous) {
            if (in_combat() && window::menu_mode_depth > 0 && !lines.empty() && lines.size() != answered_) {
                fought = true;
                if (py::lower(lines.back()).find(" (1 of ") != std::string::npos) {
                    answered_ = lines.size();
                    events::post(events::Event::key_down(SDLK_RETURN, KMOD_NONE, ""));
                    events::post(events::Event::key_up(SDLK_RETURN));
                }
            }
            return previous(read);
        });
    }
    bool fought = false;
    std::array<int, 2> stopped_at{};
    // Real seconds a half of the journey may take before it counts as stuck.
    double patience = 200;
    // What the player would see here, where there is something to see; the flat window has nothing.
    virtual void look_at(const std::string& /*what*/) {}

  private:
    std::size_t answered_ = 0;

  protected:
    // In developer mode, by keys: the whole world built and exported.
    void build_and_export() {
        new_game("aria");

        // A new map, Bog Garden: a small town on grass.
        step_after("a new map", "Throne room").after(0.5).press(SDLK_l);
        new_town_by_ear("Bog Garden");

        // A new monster of the slime family.
        step_after("a new monster", "Created Bog Garden and moved you into it. Its settings are under This map.")
            .after(0.5)
            .press(SDLK_l);
        pick_all({"Monsters", "Slime", "Add another"});
        type_line("Bog Slime");
        // Weak enough for a hero fresh from the throne room. A list opens on its current number,
        // so "1 (" and not "1": "10, current" begins with a 1 too.
        pick_all({"Hit points", "1 (", "Attack power", "1 (", "Back", "Back", "Back"});

        // A new bag item.
        step_after("a new item", "Bog Slime added as slime3. Set its numbers next.").press(SDLK_UNKNOWN);
        pick_all({"Items and gear", "Bag items", "Add a new bag item"});
        type_line(kItem);
        pick_all({"Back", "Back", "Back"});

        // The cutscene: a question whose "Yes" starts a battle with the new monster.
        step_after("a cutscene", kItem + " added with starting numbers. Adjust them next.").press(SDLK_UNKNOWN);
        pick_all({"Cutscenes", "A new cutscene"});
        type_line("The bog's question");
        pick_all({"Steps", "Add a step at the end", "Ask the player a question", "Question"});
        type_line("Will you face the bog?");
        pick_all({"Answers", "Add an answer"});
        type_line("Yes");
        pick_all({"Yes", "What happens afterward", "Add a step at the end", "Start a battle", "Monsters"});
        pick_all({"Add a monster", "Slime", "Bog Slime", "Back", "Done", "Back", "Back"});
        pick("Add an answer");
        type_line("No");
        pick_all({"Back", "Done", "Back", "Back", "Back", "Close the manager"});

        // A wall walked out by its corners.
        open_builder_at("placing the wall", kGarden, kWallCorners[0]);
        pick_all({"Place something new", "A wall, walking to its corners"});
        mark_corners("wall", kWallCorners);
        pick("Type a different name");
        type_line("Garden wall");
        pick_all({"Solid", "Close the manager"});

        // A region of sand, announced, with its own footsteps.
        open_builder_at("placing the region", kGarden, kSandCorners[0]);
        pick_all({"Place something new", "A region, walking to its corners"});
        mark_corners("region", kSandCorners);
        type_line("Sand Pit");
        pick_all({"Yes", "Yes", "Sand", "Close the manager"});

        // The exits: Bog Garden back to Emberwick, and Emberwick's main street to Bog Garden.
        open_builder_at("the way back", kGarden, kGardenExit);
        pick_all({"Place something new", "An exit here"});
        lead_to("Emberwick", kTownArrival);
        pick("Close the manager");
        open_builder_at("the way there", kTown, kTownExit);
        pick_all({"Place something new", "An exit here"});
        lead_to("Bog Garden", kGardenArrival);
        pick("Close the manager");

        // A chest holding one of the new item.
        open_builder_at("the chest", kGarden, kChest);
        pick_all({"Place something new", "A chest here", "Contents", "An item", "Bag item", kItem.c_str(), "1", "Done", "Close the manager"});

        // Mira: her line, and a kill quest on one bog slime for 100 gold.
        open_builder_at("Mira", kGarden, kMira);
        pick_all({"Place something new", "An NPC here", "Name"});
        type_line("Mira");
        pick_all({"What they say", "Add a line"});
        type_line("Welcome to the bog garden, %p.");
        pick_all({"Back", "Quest", "A kill quest"});
        type_line("The bog slime");
        pick_all({"Slime", "Bog Slime", "How many", "1 (", "Reward", "Gold", "100 (", "Done", "Done", "Done",
                  "Close the manager"});

        // Tam, who sells the new item.
        open_builder_at("Tam", kGarden, kTam);
        pick_all({"Place something new", "An NPC here", "Name"});
        type_line("Tam");
        pick_all({"Role", "Shopkeeper", "Shop stock", "Add an item", "Bag item", kItem.c_str(), "Back", "Done", "Close the manager"});

        // A step trigger that plays the cutscene, on the tile ahead.
        open_builder_at("the trigger", kGarden, {kTrigger[0], kTrigger[1] - 1});
        pick_all({"Invisible triggers", "Place a new invisible trigger", "1", "1"});
        pick_all({"Actions", "Add an action", "Play a cutscene", "The bog's question", "Back", "Done", "Back"});
        save_and_export("back to play");
        step("quitting", out_of_menus()).after(1.0).chord(SDLK_LALT, SDLK_F4);

        EXPECT_EQ(play(patience), 0);
        ASSERT_EQ(world_list.size(), 8u);
        const grid_map& garden = world_list[kGarden];
        EXPECT_EQ(garden.name(), "Bog Garden");
        EXPECT_EQ(garden.info->at("walls").back().at(1), Json({14, 16, 2, 16}));
        EXPECT_EQ(garden.info->at("regions").back().at(0), "Sand Pit");
    }

    // A fresh game on the exported archive, out of developer mode: there, and all of it played.
    void play_it_all() {
        builder_door_open = false;
        fight_when_attacked();
        new_game("aria");
        // Out of developer mode the builder's key does nothing.
        step_after("pressing the builder's key", "Throne room").after(0.5).press(SDLK_l);

        // From Emberwick's main street through the new exit, the up arrow held as a player walks.
        place("in front of the way there", kTown, kTownExit[0], kTownExit[1] - 1, "up", out_of_menus());
        step("through the exit", [] { return player.map == kTown && window::menu_mode_depth == 0; })
            .after(0.5)
            .down(SDLK_UP);
        step("on the new map", [] { return player.map == kGarden; }).up(SDLK_UP).after(0.5).press(SDLK_UNKNOWN);

        step_onto("onto the sand", kGarden, {4, 12}, "up");
        step_onto("off the sand", kGarden, {7, 14}, "right",
                  [this] { return said_since("Entering Sand Pit", npos); });
        step_onto("into the wall", kGarden, {14, 8}, "right");
        step("stopped by the wall", [this] {
            stopped_at = player.coords;
            look_at("the_wall");
            return true;
        }).press(SDLK_UNKNOWN);
        face_and_use("opening the chest", kGarden, kChest);
        place("before Mira", kGarden, kMira[0], kMira[1] - 1, "up", out_of_menus());
        keys->after(1.0).press(SDLK_UNKNOWN);
        step("talking to Mira", [this] {
            look_at("mira_and_tam");
            return true;
        }).press(SDLK_RETURN);
        step_after("taking her task", "Will you accept this task?").after(0.3).press(SDLK_RETURN);

        step_onto("onto the trigger", kGarden, kTrigger, "up",
                  [this] { return said_since("Thank you! I knew I could count on you.", npos); });
        step_after("answering", "Will you face the bog?").press(SDLK_UNKNOWN);
        pick("Yes");
        step("after the battle", [this] { return fought && said_since("Press any key to continue.", marks.size() - 1); })
            .after(0.3)
            .press(SDLK_RETURN);
        face_and_use("back to Mira", kGarden, kMira);

        place("at Tam's shop", kGarden, kTam[0], kTam[1] - 1, "up",
              [this] { return said_since("You did it! Thank you, Squire Aria.", npos) && window::menu_mode_depth == 0; });
        keys->after(0.8).press(SDLK_RETURN);
        step_after("buying", "Please make a selection.").press(SDLK_UNKNOWN);
        pick("Buy");
        pick(kItem);
        type_line("1");
        pick("Yes");
        step_after("leaving the shop", "Thank you very much Squire Aria. We always appreciate your patronage!")
            .after(0.3)
            .press(SDLK_ESCAPE);

        place("in front of the way back", kGarden, kGardenExit[0], kGardenExit[1] + 1, "down", out_of_menus());
        step("through the way back", [] { return player.map == kGarden && window::menu_mode_depth == 0; })
            .after(0.5)
            .down(SDLK_UP);
        step("back in town", [] { return player.map == kTown; }).up(SDLK_UP).after(1.0).chord(SDLK_LALT, SDLK_F4);

        EXPECT_EQ(play(patience), 0);
        EXPECT_FALSE(said_since("Building manager.", npos)) << "the builder opened without developer mode";
        expect_sound("through the exit", sounds::all_music.front());
        // A way the designer gave no words of its own says the map it comes out on. It is said in the
        // frame of the step that walks through, so it falls in that step: the one after begins only
        // once the hero stands on the new map.
        expect_said("through the exit", "Bog Garden.");
        expect_said("through the way back", "Emberwick.");
        expect_sound("onto the sand", "footsteps/sand");
        expect_said("onto the sand", "Entering Sand Pit");
        expect_said("off the sand", "Leaving Sand Pit");
        EXPECT_EQ(stopped_at, (std::array<int, 2>{13, 8})) << "walked through the wall";
        expect_said("talking to Mira", "Welcome to the bog garden, Squire Aria.");
        expect_said("taking her task", "Thank you! I knew I could count on you.");
        expect_said("opening the chest", "You gained a moss tonic!");
        EXPECT_TRUE(fought) << "no battle";
        EXPECT_EQ(player.kills.value("Bog Slime", 0), 1) << player.kills;
        expect_said("back to Mira", "You did it! Thank you, Squire Aria.");
        ASSERT_EQ(player.side_quests.size(), 1u);
        EXPECT_EQ(player.side_quests.begin()->at("state"), "done");
        expect_said("buying", "You paid 25 gold.");
        EXPECT_EQ(std::count(bag.items.begin(), bag.items.end(), kItem), 2) << "one from the chest, one bought";
        EXPECT_EQ(player.map, kTown);
        EXPECT_EQ(player.coords, kTownArrival);
    }
};

// The same journey with the 3D view up, on the tests' own X display, in a small window.
class WholeWorld3d : public WholeWorld {
  protected:
    void SetUp() override {
        testsupport::gl_display();
        ::unsetenv("GRAVINDOR_FLAT");
        ::setenv("GRAVINDOR_W", "320", 1);
        ::setenv("GRAVINDOR_H", "200", 1);
        WholeWorld::SetUp();
        // Every frame is drawn by the software renderer, several times slower than the flat window.
        patience = 900;
        // The game's own window instead of the double: opening one leaves the double behind.
        screen::open_window("journey", 64, 64);
        screen::close();
    }
    // The 3D view's frame, kept as a picture to be looked at, and how many colours it holds.
    void look_at(const std::string& what) override {
        if (!view3d::engine) return;
        const std::shared_ptr<SDL_Surface> frame = view3d::engine->grab_frame();
        if (!frame) return;
        const fs::path pictures = fs::path(test_support::binary_dir()) / "pictures";
        fs::create_directories(pictures);
        IMG_SavePNG(frame.get(), (pictures / ("whole_world_" + what + ".png")).c_str());
        std::set<std::uint32_t> seen;
        for (int y = 0; y < frame->h; y += 2)
            for (int x = 0; x < frame->w; x += 2) {
                const auto* p = static_cast<const unsigned char*>(frame->pixels) + y * frame->pitch + x * 3;
                seen.insert(static_cast<std::uint32_t>(p[0] << 16 | p[1] << 8 | p[2]));
            }
        colours[what] = seen.size();
    }
    std::map<std::string, std::size_t> colours;

    void TearDown() override {
        view3d::stop();
        WholeWorld::TearDown();
        ::unsetenv("GRAVINDOR_W");
        ::unsetenv("GRAVINDOR_H");
    }
};

TEST_F(WholeWorld, a_world_made_by_ear_in_developer_mode_is_exported_and_played_whole_by_a_fresh_game) {
    build_and_export();
    EXPECT_TRUE(next_start(kArchive, "WholeWorld.DISABLED_next_start"));
}

// Only run by the journey above, which names the exported archive.
TEST_F(WholeWorld, DISABLED_next_start) {
    ASSERT_TRUE(take_archive(kArchive));
    play_it_all();
}

TEST_F(WholeWorld3d, a_world_made_by_ear_with_the_3d_view_up_is_exported_and_played_whole_by_a_fresh_game) {
    build_and_export();
    EXPECT_TRUE(window::use_3d && view3d::engine) << "the 3D view did not come up";
    EXPECT_TRUE(next_start(kArchive, "WholeWorld3d.DISABLED_next_start"));
}

// Only run by the journey above, which names the exported archive.
TEST_F(WholeWorld3d, DISABLED_next_start) {
    ASSERT_TRUE(take_archive(kArchive));
    play_it_all();
    EXPECT_TRUE(window::use_3d && view3d::engine) << "the 3D view did not come up";
    // Each picture shows the garden, not one flat colour.
    for (const char* what : {"the_wall", "mira_and_tam"}) EXPECT_GT(colours[what], 50u) << what;
}


// Only run by the journey above, which names the exported archive.
}  // namespace whole_world_journey
