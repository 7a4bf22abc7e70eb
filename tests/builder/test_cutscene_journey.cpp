// Cutscenes written by keys in the builder and played by walking onto their tiles: a journal quest
// with two stages, a harbour scene holding a step of every kind the builder makes (and, through the
// cutscene it plays, a step only the scenes file makes), and an ambush that teleports the hero into
// a battle. The first game answers the harbour's question one way; a fresh game on the exported
// archive answers it the other way, both times reading the new quest in the journal.
#include <algorithm>

#include "audio3d/audio3d.h"
#include "audio3d/concert.h"
#include "builder/builder.h"
#include "hero/bag.h"
#include "combat/combatant.h"
#include "hero/hero.h"
#include "tables/tables.h"
#include "tests/builder/builder_journey.h"

namespace {

namespace fs = std::filesystem;
using namespace gravindor;
using builder_journey::read_file;
using test_support::choose;
using test_support::in_menu;

const char* const kArchive = "GRAVINDOR_BUILDER_CUTSCENE_ARCHIVE";
// An alley of Emberwick between the shop and the forge: the harbour scene's tile, the tile the hero
// comes from, and the ambush's tile on its other side.
constexpr int kTown = 2;
constexpr int kX = 20, kHarbourY = 15, kFromY = 14, kAmbushY = 13;

bool has_quest(const std::string& name, int stage) {
    return std::any_of(player.quests.begin(), player.quests.end(),
                       [&](const QuestStage& q) { return q.name == name && q.stage == Json(stage); });
}

std::size_t held(const std::string& item) {
    return static_cast<std::size_t>(std::count(bag.items.begin(), bag.items.end(), item));
}

class CutsceneJourney : public builder_journey::Journey {
  protected:
    // In the steps list: "Add a step at the end", then the kind that stands `kind` places down the
    // kinds menu.
    void add_kind(int kind) {
        in_menu(*keys, SDLK_END);
        in_menu(*keys, SDLK_UP);
        in_menu(*keys, SDLK_RETURN);
        choose(*keys, kind);
    }
    // From the building manager: the cutscenes list.
    void open_cutscenes() {
        in_menu(*keys, SDLK_END);
        for (int i = 0; i < 6; ++i) in_menu(*keys, SDLK_UP);
        in_menu(*keys, SDLK_RETURN);
    }
    // From the building manager: the cutscenes list, "A new cutscene" and its name.
    void new_cutscene(const std::string& name) {
        open_cutscenes();
        new_in_list(name);
    }
    void new_in_list(const std::string& name) {
        in_menu(*keys, SDLK_END);
        in_menu(*keys, SDLK_UP);
        in_menu(*keys, SDLK_RETURN);
        type_line(name);
    }
    // On a cutscene's page: its trigger becomes the tile the hero stands on.
    void trigger_here() {
        choose(*keys, 1);
        choose(*keys, 3);
        choose(*keys, 0);
    }
    // The hero set down next to a trigger tile and walked onto it by the up arrow, as a player does.
    void walk_onto(const std::string& name, int to_y, const std::string& facing, std::function<bool()> ready) {
        place(name, kTown, kX, kFromY, facing, std::move(ready));
        keys->after(0.5).down(SDLK_UP);
        // The tile's cutscene starts in the same frame, and may take the hero elsewhere at once.
        step("arriving " + name.substr(name.find(' ') + 1), [to_y] {
            return player.in_cutscene || (player.map == kTown && player.coords == Tile{kX, to_y});
        }).up(SDLK_UP);
    }
    // The journal read by keys: J, "Quest information", the quest the scene's update told of (the
    // list opens on it), its entry with the key its "Press any key" waits for, and out of the list.
    void read_journal(const std::string& name) {
        step(name, [] { return scene_over(); }).after(0.5).press(SDLK_j);
        press_after("quest information", "What information would you like to see?");
        step_after("the quest", "Select a quest").after(0.3).press(SDLK_RETURN);
        press_after("the entry read", "Press any key to continue.");
        in_menu(*keys, SDLK_ESCAPE);
    }
    // The harbour's question: "Yes" is first, "No" second.
    void answer_the_question(const std::string& name, bool yes) {
        press_after("the key wait of " + name, "Press any key to continue.");
        step_after(name, "Set sail?").after(0.3).press(yes ? SDLK_RETURN : SDLK_DOWN);
        if (!yes) in_menu(*keys, SDLK_RETURN);
    }
    static bool scene_over() { return window::menu_mode_depth == 0 && !player.in_cutscene; }

    static const Json* scene_named(const std::string& name) {
        for (const Record& r : tables::scenes_list)
            if (r->value("name", "") == name) return r.get();
        return nullptr;
    }
    static std::string transcript() { return read_file(fs::path("data") / "text output.txt"); }
};

TEST_F(CutsceneJourney, a_scene_of_every_step_kind_made_by_keys_plays_on_its_tile_and_again_in_a_fresh_game) {
    new_game("aria");
    start_concerts();
    place("on the harbour tile", kTown, kX, kHarbourY, "up");
    keys->after(0.5).press(SDLK_l);

    // Quests: "Add a new quest", its name and first entry; on its page "Add a stage"; out to the manager.
    step_after("a new quest", "Building manager.").after(0.3).press(SDLK_END);
    for (int i = 0; i < 4; ++i) in_menu(*keys, SDLK_UP);
    in_menu(*keys, SDLK_RETURN);
    choose(*keys, 2);
    type_line("Sea Voyage");
    type_line("Find a ship.");
    choose(*keys, 2);
    type_line("Sail west.");
    in_menu(*keys, SDLK_ESCAPE);
    in_menu(*keys, SDLK_ESCAPE);

    // The hall of names: its last step, a flag only the scenes file sets, is explained and kept.
    open_cutscenes();
    choose(*keys, 7);
    choose(*keys, 0);
    choose(*keys, 2);
    choose(*keys, 0);
    choose_last();
    choose_last();
    new_in_list("Harbour");
    choose(*keys, 0);
    // Someone speaks: the words, Done.
    add_kind(0);
    choose(*keys, 1);
    type_line("Welcome aboard.");
    choose(*keys, 4);
    // Narration.
    add_kind(1);
    choose(*keys, 0);
    type_line("The gulls cry over the water.");
    choose(*keys, 1);
    // A sound effect: the first sound of the first folder, Done.
    add_kind(2);
    choose(*keys, 0);
    choose(*keys, 0);
    choose(*keys, 0);
    choose(*keys, 3);
    // Music: the first track. A pause and a fade of a quarter second. A key wait.
    add_kind(3);
    choose(*keys, 1);
    add_kind(4);
    choose(*keys, 0);
    add_kind(5);
    choose(*keys, 0);
    add_kind(6);
    // Gold: 100. An item: the first bag item, one of it.
    add_kind(8);
    choose(*keys, 0);
    choose(*keys, 0);
    choose(*keys, 3);
    choose(*keys, 1);
    add_kind(8);
    choose(*keys, 0);
    choose(*keys, 1);
    choose(*keys, 4);
    choose(*keys, 0);
    choose(*keys, 0);
    choose(*keys, 1);
    // The new quest, at its first stage. The rank of knight.
    add_kind(9);
    choose(*keys, 0);
    choose(*keys, 2);
    choose(*keys, 2);
    add_kind(12);
    choose(*keys, 1);
    // A question: its words, then the answers Yes (the quest's second stage) and No (a narration).
    add_kind(7);
    choose(*keys, 0);
    type_line("Set sail?");
    choose(*keys, 1);
    choose(*keys, 0);
    type_line("Yes");
    choose(*keys, 1);
    type_line("No");
    choose(*keys, 0);
    choose(*keys, 1);
    choose(*keys, 0);
    choose(*keys, 9);
    choose(*keys, 0);
    choose(*keys, 2);
    choose(*keys, 1);
    choose(*keys, 1);
    choose(*keys, 2);
    choose(*keys, 2);
    choose(*keys, 6);
    choose(*keys, 1);
    choose(*keys, 1);
    choose(*keys, 0);
    choose(*keys, 1);
    choose(*keys, 0);
    type_line("You stay ashore.");
    choose(*keys, 1);
    choose(*keys, 2);
    choose(*keys, 6);
    choose(*keys, 3);
    choose(*keys, 2);
    // Another cutscene: the hall of names, whose last step sets a flag. The one concert.
    add_kind(13);
    choose(*keys, 7);
    add_kind(14);
    choose(*keys, 0);
    // Back to its page: the tile stood on, played every time; out to the manager, closed.
    choose_last();
    trigger_here();
    choose(*keys, 2);
    choose(*keys, 1);
    choose_last();
    choose_last();
    in_menu(*keys, SDLK_ESCAPE);

    place("on the ambush tile", kTown, kX, kAmbushY, "down", [] { return window::menu_mode_depth == 0; });
    keys->after(0.5).press(SDLK_l);
    step_after("the ambush", "Building manager.").press(SDLK_UNKNOWN);
    new_cutscene("Ambush");
    choose(*keys, 0);
    // A teleport to typed coordinates of the throne room; a battle with the first monster there is.
    add_kind(10);
    choose(*keys, 0);
    choose(*keys, 0);
    choose(*keys, 2);
    type_line("2");
    type_line("5");
    choose(*keys, 1);
    add_kind(11);
    choose(*keys, 0);
    choose(*keys, 0);
    choose(*keys, 0);
    choose(*keys, 0);
    choose(*keys, 2);
    choose(*keys, 1);
    choose_last();
    trigger_here();
    choose_last();
    choose_last();
    save_and_export("closing the manager");

    std::size_t potions = 0;
    bool concert_started = false;
    walk_onto("before the harbour", kHarbourY, "up", [&potions] {
        potions = held("a red potion");
        return window::menu_mode_depth == 0;
    });
    answer_the_question("setting sail", true);
    step("the harbour scene ends", [&concert_started] {
        if (concert::show) concert_started = true;
        return scene_over();
    }).press(SDLK_UNKNOWN);
    read_journal("the journal at sea");
    std::vector<std::string> foes;
    walk_onto("before the ambush", kAmbushY, "down", [] { return scene_over(); });
    step("the battle starts", [&foes] {
        if (player.enemies.empty()) return false;
        for (const auto& e : player.enemies) foes.push_back(e->dict.value("name", ""));
        return true;
    })
        .after(1.0)
        .quit();

    EXPECT_EQ(play(150), 0);
    const Json* harbour = scene_named("Harbour");
    ASSERT_TRUE(harbour);
    std::vector<std::string> kinds;
    for (const Json& s : harbour->at("steps")) kinds.push_back(s.at("type"));
    EXPECT_EQ(kinds, (std::vector<std::string>{"say", "narrate", "sound", "music", "delay", "fadeout", "press_key", "give",
                                               "give", "quest", "rank", "choice", "scene", "concert"}));
    EXPECT_EQ(harbour->at("trigger"), Json({{"on", "step"}, {"map", kTown}, {"coords", {kX, kHarbourY}}}));
    EXPECT_EQ(harbour->at("once"), false);
    expect_said("a new quest",
                "This kind of step is set up in the scenes data file for now. It plays fine, but it can not be changed here yet.");
    EXPECT_EQ(scene_named("The hall of names")->at("steps").back(), Json({{"type", "flag"}, {"set", "saw_tovrins_name"}}));
    const std::string sound = harbour->at("steps")[2].at("sound");
    const std::string track = harbour->at("steps")[3].at("sound");

    // The scene as it played: every line, the sound and the track, the key wait, the gold and the
    // potion given.
    expect_said("arriving the harbour", "Welcome aboard.");
    expect_said("arriving the harbour", "The gulls cry over the water.");
    expect_sound("arriving the harbour", sound);
    expect_sound("arriving the harbour", track);
    expect_said("the key wait of setting sail", "You found 100 gold!");
    expect_said("the key wait of setting sail", "Your Quest Journal has been updated!");
    EXPECT_EQ(held("a red potion"), potions + 1);
    EXPECT_EQ(player.rank, std::optional<std::string>("Knight"));
    // "Yes" moved the quest on; the hall of names set its flag; the concert began.
    EXPECT_TRUE(has_quest("Sea Voyage", 2));
    expect_said("the quest", "Sail west.");
    EXPECT_NE(std::find(player.flags.begin(), player.flags.end(), "saw_tovrins_name"), player.flags.end());
    EXPECT_TRUE(concert_started);
    // The ambush took the hero to the throne room and into the fight.
    EXPECT_EQ(player.map, 0);
    EXPECT_EQ(player.coords, (Tile{2, 5}));
    EXPECT_EQ(foes, std::vector<std::string>{tables::monster_list.front()->value("name", "")});
    const std::string written = transcript();
    for (const char* line : {"Welcome aboard.", "Set sail?", "Sail west."})
        EXPECT_NE(written.find(line), std::string::npos) << line << " is not in the transcript";
    concert::show.reset();
    audio3d::spatial.reset();

    EXPECT_TRUE(next_start(kArchive, "CutsceneJourney.DISABLED_next_start"));
}

// Only run by the journey above, which names the new archive.
TEST_F(CutsceneJourney, DISABLED_next_start) {
    ASSERT_TRUE(take_archive(kArchive));
    new_game("aria");
    walk_onto("before the harbour", kHarbourY, "up", [this] { return said_since("Throne room", npos); });
    answer_the_question("staying ashore", false);
    read_journal("the journal ashore");
    // It plays every time: off the tile and on again, and "Yes" this time.
    walk_onto("back to the harbour", kHarbourY, "up", [] { return scene_over(); });
    answer_the_question("setting sail", true);
    read_journal("the journal at sea");
    step("quitting", [] { return scene_over(); }).after(1.0).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(120), 0);
    expect_said("staying ashore", "You stay ashore.");
    expect_said("the quest", "Find a ship.");
    EXPECT_TRUE(has_quest("Sea Voyage", 2));
    const auto [from, to] = range_of("the journal at sea");
    EXPECT_NE(std::find(lines.begin() + std::ptrdiff_t(from), lines.end(), "Sail west."), lines.end());
    const std::string written = transcript();
    for (const char* line : {"Welcome aboard.", "You stay ashore.", "Find a ship.", "Sail west."})
        EXPECT_NE(written.find(line), std::string::npos) << line << " is not in the transcript";
}

}  // namespace
