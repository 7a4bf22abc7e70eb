// What the builder puts into a map by keys works in play and outlasts a restart: a step trigger that
// says a line and sets a flag, a campfire and a wall torch heard from where they are, the campfire
// moved; a fresh game on the exported archive has them all, and deleting them there leaves the
// export without them. A region of its own footsteps is announced and heard as the hero walks
// across it.
#include <map>
#include <set>

#include "builder/builder.h"
#include "holiday/holiday.h"
#include "props/fixtures.h"
#include "hero/hero.h"
#include "world/maps.h"
#include "story/flags.h"
#include "tests/builder/builder_journey.h"

namespace {

namespace fs = std::filesystem;
using namespace gravindor;
using test_support::choose;
using test_support::in_menu;
using builder_journey::read_file;

const char* const kArchive = "GRAVINDOR_BUILDER_WORLD_ARCHIVE";
const Json kCampfireHere = Json::parse(R"({"kind": "campfire", "coords": [8, 8, 3, 3], "facing": "w"})");
const Json kCampfireMoved = Json::parse(R"({"kind": "campfire", "coords": [7, 7, 4, 4], "facing": "w"})");
const Json kTorch = Json::parse(
    R"({"type": "torch", "coords": [0, 4], "face": "e", "description": "A torch sputters in its bracket."})");

bool holds(const Json& list, const Json& record) {
    return list.is_array() && std::find(list.begin(), list.end(), record) != list.end();
}

// The throne room as the export wrote it.
Json exported_throne_room() {
    const Json worlds = Json::parse(read_file(fs::path("data") / "builder_export" / "worlds.json"));
    return worlds.at(0);
}

class WorldJourney : public builder_journey::Journey {
  protected:
    // Opens the builder where the hero was just put and goes to the manager's line `line`.
    void open_at(const std::string& step_name, int line) {
        keys->after(0.5).press(SDLK_l);
        step_after(step_name, "Building manager.").after(0.3).press(SDLK_HOME);
        choose(*keys, line);
    }
    // Whether a sound named like `part` started before the step began, and since.
    std::pair<bool, bool> played_around(const std::string& step_name, const std::string& part) const {
        std::size_t at = 0;
        for (const Mark& m : marks)
            if (m.step == step_name) at = m.sound;
        bool before = false, since = false;
        const std::vector<mixer::Action>& all = mixer::recorded();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].kind == mixer::Action::Kind::play && all[i].sound.find(part) != std::string::npos)
                (i < at ? before : since) = true;
        return {before, since};
    }
    // The grounds whose footsteps started during the step: "wood" for "sfx/footsteps/wood 3.ogg".
    std::set<std::string> footsteps_in(const std::string& step_name) const {
        std::size_t from = 0, to = mixer::recorded().size();
        for (std::size_t i = 0; i < marks.size(); ++i)
            if (marks[i].step == step_name) {
                from = marks[i].sound;
                to = i + 1 < marks.size() ? marks[i + 1].sound : to;
            }
        std::set<std::string> grounds;
        const std::string folder = "footsteps/";
        for (std::size_t i = from; i < to; ++i) {
            const mixer::Action& a = mixer::recorded()[i];
            const std::size_t at = a.sound.find(folder);
            if (a.kind != mixer::Action::Kind::play || at == std::string::npos) continue;
            const std::string file = a.sound.substr(at + folder.size());
            grounds.insert(file.substr(0, file.find_first_of(" _.0123456789")));
        }
        return grounds;
    }
    static std::function<bool()> out_of_menus() {
        return [] { return window::menu_mode_depth == 0; };
    }
    // Steps up from (2, 5) onto the trigger's tile.
    void walk_onto_the_trigger(const std::string& step_name) {
        place(step_name, 0, 2, 5, "up", out_of_menus());
        keys->after(0.5).hold(SDLK_UP, 0.6);
    }
};

TEST_F(WorldJourney, a_trigger_a_campfire_and_a_torch_made_by_keys_work_in_play_and_survive_a_restart) {
    new_game("aria");
    // Invisible triggers: place one, 1 by 1, on the tile ahead; it says a line and sets a new flag.
    place("standing below the trigger", 0, 2, 5, "up", [this] { return said_since("Throne room", npos); });
    open_at("placing the trigger", 6);
    choose(*keys, 0);
    choose(*keys, 0);
    choose(*keys, 0);
    choose(*keys, 3);
    choose(*keys, 0);
    choose(*keys, 0);
    type_line("The floor creaks.");
    choose(*keys, 1);
    choose(*keys, 2);
    choose(*keys, 0);
    choose_last();
    type_line("floor creaked");
    choose_last();
    choose_last();
    choose_last();
    in_menu(*keys, SDLK_ESCAPE);

    // Furniture and features: a campfire on the tile ahead, with the usual name and text.
    place("standing by the campfire's place", 0, 7, 3, "right", out_of_menus());
    open_at("placing the campfire", 5);
    choose(*keys, 3);
    choose(*keys, 1);
    choose(*keys, 0);
    choose(*keys, 0);
    type_line("  ");
    type_line("  ");
    choose_last();
    in_menu(*keys, SDLK_ESCAPE);

    // Wall hangings: a wall torch on the west wall, then save and export.
    place("facing the west wall", 0, 1, 4, "left", out_of_menus());
    open_at("hanging the torch", 4);
    choose(*keys, 4);
    choose(*keys, 10);
    type_line("  ");
    type_line("A torch sputters in its bracket.");
    choose_last();
    save_and_export("back by the torch");
    step("reading the torch", out_of_menus()).after(2.0).press(SDLK_RETURN);

    walk_onto_the_trigger("walking onto the trigger");
    // Move the campfire to the tile ahead of (7, 3) facing up, then save and export again.
    place("moving the campfire", 0, 7, 3, "up", [this] { return said_since("The floor creaks.", npos); });
    open_at("opening the builder to move it", 5);
    choose(*keys, 3);
    choose(*keys, 11);
    choose_last();
    choose_last();
    save_and_export("closing after the second export");
    step("quitting", out_of_menus()).after(1.0).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(150), 0);
    grid_map& hall = world_list[0];
    ASSERT_EQ(hall.info->at("triggers").size(), 1u);
    EXPECT_EQ(hall.info->at("triggers")[0].at("coords"), Json({2, 2, 6, 6}));
    EXPECT_EQ(hall.info->at("triggers")[0].at("actions"),
              Json::parse(R"([{"type": "message", "text": "The floor creaks."}, {"type": "flag", "set": "floor_creaked"}])"));
    // Each is heard once it is there, and not before.
    EXPECT_EQ(played_around("placing the campfire", "campfire loop"), (std::pair{false, true}));
    EXPECT_EQ(played_around("hanging the torch", "torch loop"), (std::pair{false, true}));
    expect_said("reading the torch", "A torch sputters in its bracket.");
    expect_said("walking onto the trigger", "The floor creaks.");
    EXPECT_TRUE(has_flag("floor_creaked"));
    EXPECT_TRUE(holds(hall.info->at("fixtures"), kCampfireMoved)) << hall.info->at("fixtures");
    EXPECT_TRUE(holds(hall.info->at("hangings"), kTorch)) << hall.info->at("hangings");
    const Json exported = exported_throne_room();
    EXPECT_EQ(exported.at("triggers"), hall.info->at("triggers"));
    EXPECT_TRUE(holds(exported.at("fixtures"), kCampfireMoved));
    EXPECT_FALSE(holds(exported.at("fixtures"), kCampfireHere));
    EXPECT_TRUE(holds(exported.at("hangings"), kTorch));

    EXPECT_TRUE(next_start(kArchive, "WorldJourney.DISABLED_next_start"));
}

TEST_F(WorldJourney,
       a_region_with_its_own_footsteps_made_by_keys_is_announced_and_heard_walked_into_and_out_of) {
    new_game("aria");
    // A region across the throne room's west aisle, x 1 to 3, y 4 to 5: its corners walked to, its
    // name, announced, its own wooden floor.
    place("by the first corner", 0, 1, 4, "up", [this] { return said_since("Throne room", npos); });
    keys->after(0.5).press(SDLK_l);
    pick_all({"Place something new", "A region, walking to its corners"});
    const Tile corners[] = {{1, 4}, {3, 4}, {3, 5}, {1, 5}};
    for (std::size_t i = 0; i < 4; ++i) {
        place("corner " + std::to_string(i + 1), 0, corners[i][0], corners[i][1], "up", out_of_menus());
        keys->after(0.5).press(SDLK_l);
        pick("Mark this corner");
    }
    type_line("Deck");
    pick_all({"Yes", "Yes", "Wooden floor", "Close the manager"});

    // Up the aisle by the arrow key: onto the deck and across it, then off it onto the stone floor.
    place("below the deck", 0, 2, 3, "up", out_of_menus());
    step("walking onto the deck", [this] { return said_since("Deck added.", npos); })
        .after(0.5)
        .down(SDLK_UP);
    step("across the deck", [] { return player.coords == Tile{2, 5}; }).up(SDLK_UP);
    step("walking off the deck", out_of_menus()).after(0.5).down(SDLK_UP);
    step("past the deck",
         [] {
             return player.coords == Tile{2, 7};
         })
        .up(SDLK_UP)
        .after(1.0)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(120), 0);
    const Json& regions = world_list[0].info->at("regions");
    ASSERT_FALSE(regions.empty());
    EXPECT_EQ(regions.back().at(0), "Deck");
    EXPECT_EQ(regions.back().at(1), Json({1, 3, 4, 5}));
    EXPECT_EQ(regions.back().at(2).at("surface"), "wood");
    // Walking the deck left its list of steps as the page wrote it, so an export writes it so.
    const auto wood =
        std::ranges::find(builder::foot_dict(), std::string("wood"), &builder::Surface::key);
    ASSERT_NE(wood, builder::foot_dict().end());
    EXPECT_EQ(regions.back().at(2).at("foot_sounds"), Json(wood->sounds));
    expect_said("walking onto the deck", "Entering Deck");
    expect_said("walking off the deck", "Leaving Deck");
    EXPECT_EQ(footsteps_in("walking onto the deck"), std::set<std::string>{"wood"});
    EXPECT_EQ(footsteps_in("walking off the deck"), std::set<std::string>{"stone"});
}

// An exit walked to by the exit page's keys: a new map made by keys, the exit's spot on it walked
// to and confirmed, then the exit walked into by quick presses, as a player taps his way to a door.
// The presses after the one that reached it were for the way there: the hero comes out on the tile
// the exit names and C says so.
TEST_F(WorldJourney, an_exit_walked_into_by_quick_presses_comes_out_on_the_tile_it_names) {
    new_game("aria");
    step_after("a new map", "Throne room").after(0.5).press(SDLK_l);
    new_town_by_ear("Ashford");
    const auto ashford = [] { return static_cast<int>(world_list.size()) - 1; };

    // On Emberwick's main street, an exit whose spot on Ashford is walked to.
    place("placing the exit", 2, 20, 15, "up", [this] {
        return said_since("Created Ashford and moved you into it. Its settings are under This map.", npos) &&
               window::menu_mode_depth == 0;
    });
    keys->after(0.5).press(SDLK_l);
    pick_all(
        {"Place something new", "An exit here", "Destination", "Walk there and confirm the spot", "Ashford"});
    step("walking to the spot",
         [this, ashford] {
             if (!heard_since_last("Now walk to the exact spot in Ashford") || window::menu_mode_depth != 0 ||
                 player.map != ashford())
                 return false;
             // Most of the way there set down by hand; the last two steps walked.
             player.coords = {12, 10};
             player.facing = "left";
             return true;
         })
        .after(0.5)
        .press(SDLK_UP)
        .after(0.8)
        .press(SDLK_UP);
    step("at the spot",
         [] {
             return player.coords == Tile{10, 10};
         })
        .after(0.8)
        .press(SDLK_c)
        .after(0.5)
        .press(SDLK_l);
    pick("Confirm the exit destination here");

    // Two and three steps off the exit, facing it, as many presses of Up 50 ms apart: those after the
    // first come while the step before is still under way, the last owed or pressed as the hero is
    // carried off.
    const int walks[] = {2, 3};
    const auto come_out = [](int presses) {
        return "come out after " + std::to_string(presses) + " presses";
    };
    for (const int presses : walks) {
        place("walking into the exit by " + std::to_string(presses), 2, 20, 15 - presses, "up", [this] {
            return said_since("Exit placed. It leads to Ashford at 10, 10.", npos) &&
                   window::menu_mode_depth == 0;
        });
        keys->after(0.5).press(SDLK_UP);
        for (int i = 1; i < presses; ++i) keys->after(0.05).press(SDLK_UP);
        step(come_out(presses), [ashford] { return player.map == ashford(); }).after(1.5).press(SDLK_c);
    }
    keys->after(1.0).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(120), 0);
    expect_said("at the spot", "10, 10");
    for (const int presses : walks) expect_said(come_out(presses), "10, 10");
}

// December: the season stands its snow figures on every town, a new one made by keys too. With the
// builder's door open the designer walks his map through them; played without it, they stand in the
// hero's way. Each case walks into the first solid figure the season planned on its map, from a tile
// beside it.
class SnowFigures : public WorldJourney {
  protected:
    void TearDown() override {
        WorldJourney::TearDown();
        game_clock::set_local_date(std::nullopt);
    }
    void SetUp() override {
        WorldJourney::SetUp();
        game_clock::set_local_date(game_clock::LocalDate{2026, 12, 20});
    }
    // On `map`, beside the first solid figure of the season's and facing it, one press of Up; where
    // the hero then stands and the figure's tile.
    void walk_into_a_figure(std::function<int()> map, std::function<bool()> ready) {
        step("beside a figure",
             [this, map, ready] {
                 if (!ready()) return false;
                 const grid_map& loc = world_list[static_cast<std::size_t>(map())];
                 for (const Json* f : holiday::extra_fixtures(*loc.info)) {
                     if (!fixtures::solid_of(*f)) continue;
                     const fixtures::Rect r = fixtures::rect_of(*f);
                     for (const char* facing : {"up", "down", "left", "right"}) {
                         const Tile v = *head_vec(facing);
                         const Tile from{r[0] - v[0], r[2] - v[1]};
                         if (from[0] >= r[0] && from[0] <= r[1] && from[1] >= r[2] && from[1] <= r[3])
                             continue;
                         if (!builder::is_standable(loc, from[0], from[1])) continue;
                         figure = Tile{r[0], r[2]};
                         player.map = map();
                         player.location = &world_list[static_cast<std::size_t>(map())];
                         player.coords = from;
                         player.facing = facing;
                         return_to_main();
                         return true;
                     }
                 }
                 ADD_FAILURE() << "the season stood no solid figure with a way to it on " << loc.name();
                 return true;
             })
            .after(0.8)
            .press(SDLK_UP);
        step("walked", [] { return true; }).after(1.0).press(SDLK_UNKNOWN);
        step("stood",
             [this] {
                 stood = player.coords;
                 return true;
             })
            .after(0.3)
            .chord(SDLK_LALT, SDLK_F4);
    }
    Tile figure{-1, -1};
    Tile stood{-1, -1};
};

TEST_F(SnowFigures, a_designer_walks_through_them_on_the_new_map_he_builds) {
    new_game("aria");
    start_the_season();
    step("a new map", out_of_menus()).after(0.5).press(SDLK_l);
    new_town_by_ear("Ashford");
    walk_into_a_figure(
        [] { return static_cast<int>(world_list.size()) - 1; },
        [this] {
            return said_since("Created Ashford and moved you into it. Its settings are under This map.",
                              npos) &&
                   window::menu_mode_depth == 0;
        });
    EXPECT_EQ(play(120), 0);
    EXPECT_EQ(world_list[world_list.size() - 1].name(), "Ashford");
    EXPECT_EQ(stood, figure) << "a snow figure stood in the designer's way";
}

TEST_F(SnowFigures, played_without_the_builder_they_stand_in_the_way) {
    builder_door_open = false;
    new_game("aria");
    start_the_season();
    walk_into_a_figure([] { return 2; },
                       [this] { return said_since("Throne room", npos) && window::menu_mode_depth == 0; });
    EXPECT_EQ(play(120), 0);
    EXPECT_NE(figure, (Tile{-1, -1}));
    EXPECT_NE(stood, figure) << "the hero walked through a snow figure";
}

// Only run by the journey above, which names the new archive.
// How many of each kind of placed thing stand on each map, by map name: "Throne room: chest 2, ...".
std::map<std::string, std::string> assets_by_map() {
    std::map<std::string, std::string> out;
    for (grid_map* loc : world_list) {
        std::string& counts = out[loc->name()];
        for (std::string_view kind : builder::KINDS)
            counts += std::string(kind) + " " + std::to_string(builder::assets_on(kind, loc).size()) + ", ";
    }
    return out;
}

// A new town, and in it by the builder's keys a chest, a person and two exits to the throne room;
// then a real save written by Wend, loaded from the pause menu's "Start or Load a saved quest", and
// loaded again after the hero falls to the wolves and the game says "Game Over!": every map still
// holds what was built on it.
TEST_F(WorldJourney, what_is_built_in_a_new_map_outlives_loading_a_real_save_from_the_pause_menu_and_after_game_over) {
    new_game("aria");
    place("opening the builder", 0, 2, 5, "up", [this] { return said_since("Throne room", npos); });
    keys->after(0.5).press(SDLK_l);
    new_town_by_ear("Ashmoor");
    const auto go_to = [this](int x, int y) {
        pick_all({"Maps and travel", "Go to coordinates"});
        type_line(std::to_string(x));
        type_line(std::to_string(y));
    };
    step_after("placing the chest", "Created Ashmoor and moved you into it. Its settings are under This map.")
        .after(0.5)
        .press(SDLK_l);
    pick_all({"Place something new", "A chest here", "Done"});
    go_to(3, 3);
    step_after("placing the person", "At 3, 3.").after(0.5).press(SDLK_l);
    // The key once the open menu's entry beginning with `entry` is heard.
    const auto at_entry = [this](const std::string& entry, SDL_Keycode key) {
        keys->after_reads(3)
            .when([this, entry] {
                return window::menu_mode_depth > 0 && !lines.empty() && lines.back().starts_with(entry) &&
                       lines.back().ends_with(")");
            })
            .press(key);
    };
    // The person wanders: 3 tiles, Escape at the pace goes back to the distance, which keeps 3.
    pick_all({"Place something new", "An NPC here", "Wandering", "Wanders around", "3"});
    at_entry("Slow, a step", SDLK_ESCAPE);
    at_entry("3, current", SDLK_RETURN);
    pick_all({"Lively", "Done"});
    go_to(5, 5);
    for (const int at : {5, 7}) {
        step_after("placing the exit at " + std::to_string(at), "At " + std::to_string(at) + ", " +
                                                                      std::to_string(at) + ".")
            .after(0.5)
            .press(SDLK_l);
        pick("Place something new");
        pick("An exit here");
        if (at == 5) {
            // Its own hours: 7 AM, Escape at the closing hour goes back to the opening one, which
            // keeps 7 AM; 9 PM; and what is said while it is closed.
            pick_all({"Opening hours", "Choose the hours", "7 AM"});
            at_entry("12 AM", SDLK_ESCAPE);
            at_entry("7 AM, current", SDLK_RETURN);
            pick("9 PM");
            type_line("Shut for the night.");
        }
        pick_all({"Destination", "Type the map and the coordinates", "Throne room"});
        type_line("2");
        type_line("5");
        pick("Done");
        if (at == 5) go_to(7, 7);
    }
    in_menu(*keys, SDLK_ESCAPE);

    std::map<std::string, std::string> built, after_pause_load, after_game_over;
    place("asking Wend to write it down", 2, 19, 11, "up", [&] {
        if (window::menu_mode_depth != 0 || !heard_since_last("Exit placed."))
            return false;
        built = assets_by_map();
        return true;
    });
    keys->after(1.0).press(SDLK_RETURN);
    press_after("saving", "Save your game?");
    press_after("going on", "Continue?");
    step("pausing", [] { return window::menu_mode_depth == 0; })
        .after(0.5)
        .press(SDLK_ESCAPE);
    load_from_the_pause_menu();

    // A hero who has met the road's first fight already, so the pack is the fight on the road.
    place("walking into the wolf pack", 3, 30, 55, "down", [&] {
        if (window::menu_mode_depth != 0 || !heard_since_last("Restoring ")) return false;
        after_pause_load = assets_by_map();
        set_flag("road_slime_met");
        // Worn down already, so the pack's first strike fells the hero.
        player.hp[0] = 1;
        return true;
    });
    keys->after(0.5).hold(SDLK_UP, 12.0);
    press_after("the game over", "Press any key to continue.", SDLK_SPACE);
    press_after("loading after the game over", "Load a saved game (1 of 3)");
    step("back after the game over", [&] {
        if (window::menu_mode_depth != 0 || !heard_since_last("Restoring ")) return false;
        after_game_over = assets_by_map();
        return true;
    })
        .after(0.5)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(120), 0);
    expect_said("saving", "Squire Aria's adventure has been saved.");
    EXPECT_TRUE(said_since("Game Over!", npos));
    ASSERT_TRUE(built.count("Ashmoor")) << "the new town was not made";
    EXPECT_EQ(built.at("Ashmoor"), "chest 1, exit 2, npc 1, obstacle 0, ");
    EXPECT_EQ(after_pause_load, built) << "after loading from the pause menu";
    EXPECT_EQ(after_game_over, built) << "after loading after Game Over";
    // What the dialogs kept on Escape stands on the things after both loads.
    const auto town = std::find_if(world_list.begin(), world_list.end(),
                                   [](const grid_map* m) { return m->name() == "Ashmoor"; });
    ASSERT_NE(town, world_list.end());
    std::string kept;
    for (item* x : builder::assets_on("npc", *town))
        if (x->dict && x->dict->contains("wander")) kept += x->dict->at("wander").dump();
    for (item* x : builder::assets_on("exit", *town))
        if (x->dict && x->dict->value("open_time", Json()) == Json({7, 0}))
            kept += x->dict->at("close_time").dump() + x->dict->value("close_msg", Json()).dump();
    EXPECT_EQ(kept, R"({"distance":3,"pace":"lively"}[21,0]"Shut for the night.")");
}

TEST_F(WorldJourney, DISABLED_next_start) {
    ASSERT_TRUE(take_archive(kArchive));
    new_game("aria");
    place("beside the campfire", 0, 6, 3, "right", [this] { return said_since("Throne room", npos); });
    keys->after(2.0).press(SDLK_UNKNOWN);
    place("facing the torch", 0, 1, 4, "left", out_of_menus());
    keys->after(2.0).press(SDLK_RETURN);
    walk_onto_the_trigger("walking onto the trigger");

    // Delete the trigger, the campfire and the torch, then save and export.
    place("deleting the trigger", 0, 3, 5, "up", [this] { return said_since("The floor creaks.", npos); });
    open_at("deleting the trigger", 6);
    choose(*keys, 0);
    choose(*keys, 2);
    in_menu(*keys, SDLK_RETURN);
    choose_last();
    choose(*keys, 5);
    choose(*keys, 3);
    choose(*keys, 13);
    in_menu(*keys, SDLK_RETURN);
    choose_last();
    choose(*keys, 4);
    choose(*keys, 4);
    choose(*keys, 7);
    in_menu(*keys, SDLK_RETURN);
    choose_last();
    save_and_export("closing after the export");
    step("quitting", out_of_menus()).after(1.0).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(120), 0);
    EXPECT_NE(played_around("beside the campfire", "campfire loop"), (std::pair{false, false}));
    expect_said("facing the torch", "A torch sputters in its bracket.");
    expect_said("walking onto the trigger", "The floor creaks.");
    EXPECT_TRUE(has_flag("floor_creaked"));
    grid_map& hall = world_list[0];
    EXPECT_TRUE(hall.info->at("triggers").empty());
    EXPECT_FALSE(holds(hall.info->at("fixtures"), kCampfireMoved));
    EXPECT_FALSE(holds(hall.info->at("hangings"), kTorch));
    const Json exported = exported_throne_room();
    EXPECT_TRUE(exported.at("triggers").empty());
    EXPECT_FALSE(holds(exported.at("fixtures"), kCampfireMoved));
    EXPECT_FALSE(holds(exported.at("hangings"), kTorch));
    EXPECT_EQ(exported.at("fixtures").size(), 3u);
    EXPECT_EQ(exported.at("hangings").size(), 4u);
}

}  // namespace
