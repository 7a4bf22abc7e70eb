// A designer's try of the builder from start to play, by keys and the transcript alone: in developer
// mode a new map of 17 by 15 tiles reached by an exit from Emberwick with words of its own, two walls,
// a region, a person who speaks, a chest of gold, a hidden find, a new monster met at random on the
// new map, a trigger playing a cutscene of four steps and a journal quest of two stages. At questions
// along the way Escape, pressed while the question is said and after it, brings back the question
// before with its answer. The game is saved, one more chest placed, the save loaded from the pause
// menu, and everything built is still there; "Save and export", and a fresh game on the archive
// walks in and plays all of it.
#include <map>

#include "builder/builder.h"
#include "combat/combatant.h"
#include "hero/hero.h"
#include "tables/tables.h"
#include "tests/builder/builder_journey.h"

// Named apart: the test files of a folder are compiled together.
namespace designer_try {

namespace fs = std::filesystem;
using namespace gravindor;
using builder_journey::read_file;
using test_support::in_menu;

const char* const kArchive = "GRAVINDOR_DESIGNER_TRY_ARCHIVE";

// Emberwick's main street, where the way to the new map opens; the new map and its places.
constexpr int kTown = 2;
constexpr int kHollow = 7;
constexpr std::array<int, 2> kTownExit = {20, 15};
constexpr std::array<int, 2> kArrival = {8, 2};
constexpr std::array<std::array<int, 2>, 4> kFenceCorners = {{{11, 8}, {13, 8}, {13, 9}, {11, 9}}};
constexpr std::array<std::array<int, 2>, 4> kDykeCorners = {{{2, 11}, {3, 11}, {3, 13}, {2, 13}}};
constexpr std::array<std::array<int, 2>, 4> kJettyCorners = {{{5, 11}, {8, 11}, {8, 13}, {5, 13}}};
constexpr std::array<int, 2> kOsric = {4, 7};
constexpr std::array<int, 2> kChest = {8, 6};
constexpr std::array<int, 2> kLateChest = {10, 6};
constexpr std::array<int, 2> kFind = {14, 2};
constexpr std::array<int, 2> kTrigger = {8, 10};

const std::string kMap = "Reed Hollow";
const std::string kWords = "The reeds whisper as you wade in.";
const std::string kMonster = "Reed Slime";
const std::string kQuest = "The reed road";

bool has_quest(const std::string& name, int stage) {
    return std::any_of(player.quests.begin(), player.quests.end(),
                       [&](const QuestStage& q) { return q.name == name && q.stage == Json(stage); });
}

// What the builder lists as built, map by map: its assets of each kind, hidden finds, walls,
// regions and triggers; and the monster, quest and cutscene made.
std::map<std::string, std::string> built_things() {
    std::map<std::string, std::string> out;
    for (grid_map* loc : world_list) {
        std::string& counts = out[loc->name()];
        for (std::string_view kind : builder::KINDS)
            counts += std::string(kind) + " " + std::to_string(builder::assets_on(kind, loc).size()) + ", ";
        counts += "hidden " + std::to_string(builder::hidden_count(loc)) + ", ";
        for (const char* field : {"walls", "regions", "triggers"}) {
            const Json* list = loc->find(field);
            counts += std::string(field) + " " + std::to_string(list && list->is_array() ? list->size() : 0) + ", ";
        }
    }
    std::string& lists = out["(the game's lists)"];
    for (const Record& r : tables::monster_list)
        if (r && r->value("name", "") == kMonster) lists += "monster, ";
    for (const Record& r : tables::all_quests)
        if (r && r->value("name", "") == kQuest) lists += "quest " + std::to_string(r->size()) + ", ";
    for (const Record& r : tables::scenes_list)
        if (r && r->value("name", "") == "Heron's call") lists += "cutscene " + r->at("steps").dump() + ", ";
    return out;
}

class DesignerTry : public builder_journey::Journey {
  protected:
    static std::function<bool()> out_of_menus() {
        return [] { return window::menu_mode_depth == 0; };
    }
    void open_builder_at(const std::string& name, int map, std::array<int, 2> at, const std::string& facing = "up") {
        place(name, map, at[0], at[1], facing, out_of_menus());
        keys->after(0.5).press(SDLK_l);
    }
    void mark_corners(const std::string& what, const std::array<std::array<int, 2>, 4>& corners) {
        for (std::size_t i = 0; i < corners.size(); ++i) {
            open_builder_at("corner " + std::to_string(i + 1) + " of " + what, kHollow, corners[i]);
            pick("Mark this corner");
        }
    }
    // Escape at the question saying `question`, while it is said or once it has been, and the
    // question before back with its answer (`kept`: its "Currently: ..." or the entry it opens on),
    // taken again by Enter. A question that does not come back holds the try at that step.
    // A question worded as the list it is typed from is the `times`th line saying it.
    void escape_back(const std::string& question, bool during, const std::string& kept, std::size_t times = 1) {
        const std::string name = "Escape at \"" + question + "\"" + (during ? " as it is said" : " after it");
        step(name, [this, question, during, times] {
            std::size_t heard = 0;
            for (std::size_t i = marks.empty() ? 0 : marks.back().line; i < lines.size(); ++i)
                heard += lines[i].find(question) != std::string::npos ? 1 : 0;
            return heard >= times && (during || window::speech_said());
        })
            .after(during ? 0.0 : 0.3)
            .press(SDLK_ESCAPE);
        step("back from \"" + question + "\" to \"" + kept + "\"", [this, kept] {
            return heard_since_last(kept) && window::speech_said();
        })
            .after(0.3)
            .press(SDLK_RETURN);
        escapes.push_back(name);
    }
    std::vector<std::string> escapes;

    // Walks from the tile before `to`, facing it, holding the forward key a moment.
    void step_onto(const std::string& name, int map, std::array<int, 2> to, const std::string& facing,
                   std::function<bool()> ready = nullptr) {
        const int dx = facing == "right" ? -1 : facing == "left" ? 1 : 0;
        const int dy = facing == "up" ? -1 : facing == "down" ? 1 : 0;
        place(name, map, to[0] + dx, to[1] + dy, facing, ready ? ready : out_of_menus());
        keys->after(0.5).hold(SDLK_UP, 0.6);
    }
    void face_and_use(const std::string& name, int map, std::array<int, 2> at) {
        place(name, map, at[0], at[1] - 1, "up", out_of_menus());
        keys->after(0.8).press(SDLK_RETURN);
    }
    double patience = 300;
};

TEST_F(DesignerTry, a_world_built_by_keys_with_escapes_kept_outlives_a_load_and_is_played_from_its_archive) {
    new_game("aria");

    // The new map: a town of a custom size, 17 by 15 tiles. Escape at the largest y, as it is said,
    // goes back to the largest x; Escape at the ground, after it, back to the largest y.
    step_after("a new map", "Throne room").after(0.5).press(SDLK_l);
    pick_all({"Maps and travel", "Create a new map"});
    type_line(kMap);
    escape_back("What kind of map is it?", false, "Currently: " + kMap);
    pick_all({"A town", "A custom size"});
    type_line("16");
    escape_back("How far north does it go?", true, "Currently: 16");
    type_line("14");
    escape_back("What does the ground sound like?", false, "Currently: 14");
    pick("Grass");
    in_menu(*keys, SDLK_RETURN);  // the first track
    in_menu(*keys, SDLK_RETURN);  // no border

    // The new monster, of the slime family, weak enough for a hero fresh from the throne room.
    step_after("a new monster", "Created " + kMap + " and moved you into it. Its settings are under This map.")
        .after(0.5)
        .press(SDLK_l);
    // Its hit points typed from the list's last line: Escape at the number goes back to the list,
    // on that line.
    pick_all({"Monsters", "Slime", "Add another"});
    type_line(kMonster);
    pick_all({"Hit points", "Another number"});
    escape_back("Hit points?", false, "Another number", 2);
    type_line("1");
    pick_all({"Attack power", "1 (", "Back", "Back", "Back"});

    // It roams the new map: three steps in ten start a fight. Escape at the percent typed goes
    // back to the presets, on "Another percent".
    pick_all({"This map", "Monsters and encounters", "Monsters by day", "Add a monster", "Slime", kMonster.c_str(),
              "Back", "Encounter chance by day", "Another percent"});
    escape_back("How many percent of steps should start a fight?", false, "Another percent");
    type_line("30");
    pick_all({"Back", "Back"});

    // The journal quest of two stages.
    pick_all({"Quests", "Add a new quest"});
    type_line(kQuest);
    escape_back("What does the journal say when the quest begins?", true, "Currently: " + kQuest);
    type_line("I must find the reed road.");
    pick("Add a stage");
    type_line("The reed road runs north past the jetty.");
    in_menu(*keys, SDLK_ESCAPE);
    in_menu(*keys, SDLK_ESCAPE);

    // The cutscene of four steps: a narration, the quest begun, a narration, the quest moved on.
    pick_all({"Cutscenes", "A new cutscene"});
    type_line("Heron's call");
    pick_all({"Steps", "Add a step at the end", "Narration", "What is said"});
    type_line("A heron calls over the water.");
    pick_all({"Done", "Add a step at the end", "Advance a quest", "Quest", kQuest.c_str(), "Done"});
    pick_all({"Add a step at the end", "Narration", "What is said"});
    type_line("The reeds part ahead.");
    pick_all({"Done", "Add a step at the end", "Advance a quest", "Quest", kQuest.c_str(), "Stage", "Stage 2",
              "Done"});
    pick_all({"Back", "Back", "Back", "Close the manager"});

    // Two walls and a region, walked out by their corners.
    open_builder_at("the fence", kHollow, kFenceCorners[0]);
    pick_all({"Place something new", "A wall, walking to its corners"});
    mark_corners("the fence", kFenceCorners);
    pick("Type a different name");
    escape_back("What is the wall called?", false, "Type a different name");
    type_line("Reed fence");
    pick("Close the manager");
    open_builder_at("the dyke", kHollow, kDykeCorners[0]);
    pick_all({"Place something new", "A wall, walking to its corners"});
    mark_corners("the dyke", kDykeCorners);
    pick("Type a different name");
    type_line("Stone dyke");
    pick("Close the manager");
    open_builder_at("the jetty", kHollow, kJettyCorners[0]);
    pick_all({"Place something new", "A region, walking to its corners"});
    mark_corners("the jetty", kJettyCorners);
    type_line("Old jetty");
    pick("Yes");
    escape_back("Give it its own footsteps", true, "Yes (");
    pick("Yes");
    escape_back("What does it sound like underfoot?", false, "Yes (");
    pick_all({"Wooden floor", "Close the manager"});

    // The way there from Emberwick's main street, with words of its own. Escape at the y it comes
    // out on goes back to the x; Escape at the x, after it, back to the map.
    open_builder_at("the way there", kTown, kTownExit);
    pick_all({"Place something new", "An exit here", "Message when used"});
    type_line(kWords);
    pick_all({"Destination", "Type the map and the coordinates", kMap.c_str()});
    type_line(std::to_string(kArrival[0]));
    escape_back("Which y does the player arrive at?", true, "Currently: 8");
    escape_back("Which y does the player arrive at?", false, "Currently: 8");
    type_line(std::to_string(kArrival[1]));
    pick_all({"Done", "Close the manager"});

    // Osric, who speaks.
    open_builder_at("Osric", kHollow, kOsric);
    pick_all({"Place something new", "An NPC here", "Name"});
    type_line("Osric");
    pick_all({"What they say", "Add a line"});
    type_line("Mind the reeds, %p. They hide more than frogs.");
    pick_all({"Back", "Done", "Close the manager"});

    // A chest of 150 gold.
    open_builder_at("the chest", kHollow, kChest);
    pick_all({"Place something new", "A chest here", "Contents", "Gold", "150 (", "Done", "Close the manager"});

    // A hidden find of 25 gold.
    open_builder_at("the hidden find", kHollow, kFind);
    pick_all({"Place something new", "A hidden find here", "Finds", "Gold", "25 (", "Done", "Close the manager"});

    // The trigger on the tile ahead, playing the cutscene.
    open_builder_at("the trigger", kHollow, {kTrigger[0], kTrigger[1] - 1});
    pick_all({"Invisible triggers", "Place a new invisible trigger", "1"});
    escape_back("How many tiles deep", false, "1, current");
    pick("1");
    pick_all({"Actions", "Add an action", "Play a cutscene", "Heron's call", "Back", "Done", "Back",
              "Close the manager"});

    // Saved by Wend; then one more chest, and the save loaded from the pause menu.
    std::map<std::string, std::string> saved, before_load, after_load;
    place("asking Wend to write it down", kTown, 19, 11, "up", [&] {
        if (window::menu_mode_depth != 0) return false;
        saved = built_things();
        return true;
    });
    keys->after(1.0).press(SDLK_RETURN);
    press_after("saving", "Save your game?");
    press_after("going on", "Continue?");
    open_builder_at("one more chest", kHollow, kLateChest);
    pick_all({"Place something new", "A chest here", "Done", "Close the manager"});
    step("pausing", [&] {
        if (window::menu_mode_depth != 0) return false;
        before_load = built_things();
        return true;
    })
        .after(0.5)
        .press(SDLK_ESCAPE);
    load_from_the_pause_menu();
    step("back after loading", [&] {
        if (window::menu_mode_depth != 0 || !heard_since_last("Restoring ")) return false;
        after_load = built_things();
        return true;
    })
        .after(0.5)
        .press(SDLK_l);
    save_and_export("closing after the export");
    step("quitting", out_of_menus()).after(1.0).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(patience), 0);
    for (const std::string& e : escapes) EXPECT_TRUE(range_of(e).first != npos) << e << " was not reached";
    ASSERT_EQ(world_list.size(), 8u);
    const grid_map& hollow = world_list[kHollow];
    EXPECT_EQ(hollow.name(), kMap);
    EXPECT_EQ(hollow.info->at("coords"), Json({0, 16, 0, 14}));
    expect_said("saving", "Squire Aria's adventure has been saved.");
    EXPECT_EQ(saved.at(kMap), "chest 1, exit 0, npc 1, obstacle 0, hidden 1, walls 2, regions 1, triggers 1, ");
    EXPECT_EQ(before_load.at(kMap), "chest 2, exit 0, npc 1, obstacle 0, hidden 1, walls 2, regions 1, triggers 1, ");
    EXPECT_EQ(after_load, before_load) << "what was built is not all there after loading the save";
    EXPECT_EQ(after_load.at("(the game's lists)").substr(0, 24), "monster, quest 3, cutsce");
    const Json regions = hollow.info->at("regions");
    ASSERT_FALSE(regions.empty());
    EXPECT_EQ(regions.back().at(0), "Old jetty");
    EXPECT_EQ(regions.back().at(2).value("surface", ""), "wood") << regions.back();

    EXPECT_TRUE(next_start(kArchive, "DesignerTry.DISABLED_next_start"));
}

// Only run by the try above, which names the exported archive: a fresh game, out of developer mode,
// walks into the new map and plays what was built.
TEST_F(DesignerTry, DISABLED_next_start) {
    ASSERT_TRUE(take_archive(kArchive));
    builder_door_open = false;
    attack_every_round();
    new_game("aria");

    // A hero some way into the adventure, who wins the fights the new map's slimes start, under a
    // repelling spell until the walk that meets them.
    place("in front of the way there", kTown, kTownExit[0], kTownExit[1] - 1, "up", [this] {
        if (!said_since("Throne room", npos)) return false;
        player.strength = player.agility = 30;
        player.hp = {60, 60};
        player.repelling = 1000;
        return true;
    });
    step("through the exit", [] { return player.map == kTown && window::menu_mode_depth == 0; })
        .after(0.5)
        .down(SDLK_UP);
    step("on the new map", [] { return player.map == kHollow; }).up(SDLK_UP).after(0.5).press(SDLK_UNKNOWN);

    face_and_use("talking to Osric", kHollow, kOsric);
    face_and_use("opening the chest", kHollow, kChest);
    place("on the hidden find", kHollow, kFind[0], kFind[1], "up", out_of_menus());
    keys->after(0.8).press(SDLK_SPACE);
    // Onto the jetty, announced and of its own footsteps; into the fence, which holds.
    step_onto("onto the jetty", kHollow, {6, 11}, "up");
    place("against the fence", kHollow, kFenceCorners[0][0] - 1, kFenceCorners[0][1], "right", out_of_menus());
    keys->after(0.5).hold(SDLK_UP, 0.6);
    std::array<int, 2> stopped_at{};
    step("stopped by the fence", [&stopped_at] {
        stopped_at = player.coords;
        return window::menu_mode_depth == 0;
    }).after(0.5).press(SDLK_UNKNOWN);
    // One step onto the trigger.
    place("onto the trigger", kHollow, kTrigger[0], kTrigger[1] - 1, "up", out_of_menus());
    keys->after(0.5).press(SDLK_UP);
    // The journal once the cutscene is over and no fight has followed it for a moment.
    step("the cutscene over", [this, calm = 0]() mutable {
        const bool over = said_since("The reeds part ahead.", npos) && window::menu_mode_depth == 0 &&
                          !player.in_cutscene && !in_combat();
        calm = over ? calm + 1 : 0;
        return calm > 30;
    })
        .after(0.5)
        .press(SDLK_j);
    press_after("quest information", "What information would you like to see?");
    step_after("the quest", "Select a quest").after(0.3).press(SDLK_RETURN);
    press_after("the entry read", "Press any key to continue.");
    in_menu(*keys, SDLK_ESCAPE);

    // Along a row of the hollow and back until a fight starts.
    std::string first_foe;
    events::add_read_wrapper([&first_foe](const events::Read& read, const events::Reader& previous) {
        if (first_foe.empty() && !player.enemies.empty()) first_foe = player.enemies.front()->dict.value("name", "");
        return previous(read);
    });
    for (int leg = 0; leg < 8; ++leg) {
        place("walking the hollow, leg " + std::to_string(leg + 1), kHollow, leg % 2 ? 16 : 0, 4,
              leg % 2 ? "left" : "right", [] {
                  player.repelling = 0;
                  return window::menu_mode_depth == 0 && !in_combat();
              });
        // A step at a time, none pressed while a fight is on, as its menus would take them.
        for (int pace = 0; pace < 16; ++pace)
            keys->after(0.25).when([] { return window::menu_mode_depth == 0 && !in_combat(); }).press(SDLK_UP);
    }
    step("a fight met", [&first_foe] { return !first_foe.empty() && window::menu_mode_depth == 0 && !in_combat(); })
        .after(1.0)
        .quit();

    EXPECT_EQ(play(patience), 0);
    expect_said("through the exit", kMap + ". " + kWords);
    expect_said("talking to Osric", "Mind the reeds, Squire Aria. They hide more than frogs.");
    expect_said("opening the chest", "You found 150 gold!");
    expect_said("on the hidden find", "You found 25 gold!");
    expect_said("onto the jetty", "Entering Old jetty");
    expect_sound("onto the jetty", "footsteps/wood");
    EXPECT_EQ(stopped_at, (std::array<int, 2>{kFenceCorners[0][0] - 1, kFenceCorners[0][1]})) << "walked through the fence";
    expect_said("onto the trigger", "A heron calls over the water.");
    expect_said("onto the trigger", "The reeds part ahead.");
    EXPECT_TRUE(has_quest(kQuest, 2));
    expect_said("the quest", "The reed road runs north past the jetty.");
    EXPECT_EQ(first_foe, kMonster);
    // The fight opens naming who draws near: the new monster.
    const auto opening = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.ends_with(" near!"); });
    ASSERT_NE(opening, lines.end()) << "no fight was announced";
    EXPECT_NE(opening->find(kMonster), std::string::npos) << *opening;
}

}  // namespace designer_try
