// A new hero's first day: named at the title menu, out of the throne room with the three chests
// opened, then through Emberwick by ear (the X readout, the beacon), shopping, a night at the inn, a
// hired companion and a save with the chronicler; then the game is started again and the save
// restored, as a player does the next day. Beside it, a night at each inn.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "hero/bag.h"
#include "tests/journeys/journey_fixture.h"

namespace journeys {
namespace {

// The second start runs in a process of its own: the title menu takes its entries once a run.
const char* const kResumeFrom = "GRAVINDOR_JOURNEY_SAVES";

// The steps are queued first and run only inside play(); the checks after it read what was said
// and the state the game was left in. A step normally waits for a line the step before it brings
// about, so the order matters: a step moved, or a trigger changed, leaves the ones behind it
// waiting.
TEST_F(Journey, a_new_hero_leaves_the_throne_room_shops_rests_hires_and_saves_then_restores_next_day) {
    // Typed in lower case; the game is expected to speak, store and name the save file with a
    // capital, Aria.
    new_game("aria");
    step_after("the throne room", "Throne room").after(0.5).press(SDLK_c);
    // The hero is moved only once the place readout asked for with C has been spoken. Moved
    // sooner, he would be at 3, 9 and the "5, 9" checked below would not be heard.
    place("the oak chest", 0, 3, 9, "left", [this] { return said_since("5, 9", marks.size() - 1); });
    keys->after(0.3).press(SDLK_RETURN);
    place("the painted chest", 0, 7, 9, "right",
          [this] { return said_since("You found 150 gold!", marks.size() - 1); });
    keys->after(0.3).press(SDLK_RETURN);
    // The (3) is the number of red potions held once the painted chest is emptied; the count at
    // the end starts from it.
    place("the iron-bound chest", 0, 3, 2, "left",
          [this] { return said_since("You gained a red potion! (3)", marks.size() - 1); });
    keys->after(0.3).press(SDLK_RETURN);
    place("walking out through the great doors", 0, 5, 2, "down",
          [this] { return said_since("You gained a short sword!", marks.size() - 1); });
    // Up walks the way the hero faces, here down the map, and it is held because leaving takes
    // several paces rather than one press.
    keys->after(0.3).hold(SDLK_UP, 2.0);
    step_after("reading the journal", "Entering the great hall").after(0.5).press(SDLK_j);
    press_after("the quests", "Quest information (1 of 3)");
    press_after("the prince's trail", "The Prince's Trail (2 of 2)");
    press_after("closing the journal", "Press any key to continue.", SDLK_SPACE);
    keys->after(0.5).press(SDLK_ESCAPE);

    // The spoken line alone is not enough: "Select a quest" is said while the journal is still
    // open. A menu depth of 0 shows that Escape has closed it, so X reaches the game and not the
    // menu.
    place("the X readout in Emberwick", 2, 16, 24, "down", [this] {
        return window::menu_mode_depth == 0 && said_since("Select a quest", marks.size() - 1);
    });
    keys->after(0.3).press(SDLK_x);
    step_after("the beacon", "Press any key to continue.").after(0.3).press(SDLK_SPACE);
    keys->after(0.3).press(SDLK_b);
    step_after("setting the beacon", "A snoring drunk (1 of 32)").after(0.3).press(SDLK_RETURN);
    step_after("asking the beacon's distance", "Beacon activated.").after(0.3).press(SDLK_c);

    // Waits for the beacon's distance before the move, since the 5 to the left holds only from 16,
    // 24.
    place("talking to Odo", 2, 16, 17, "up",
          [this] { return said_since("5 to your left", marks.size() - 1); });
    keys->after(0.3).press(SDLK_RETURN);
    press_after("buying", "Buy (1 of 3)");
    press_after("choosing red potions", "A red potion, 10 gold. (1 of 9)");
    // The limit of 15 follows from the purse: 150 gold from the oak chest at 10 gold a potion. Two
    // potions cost the 20 gold checked below.
    step_after("saying how many", "How many red potions would you like? You can afford up to 15.")
        .after(0.3)
        .type("2");
    keys->after(0.2).press(SDLK_RETURN);
    press_after("paying for two potions", "Is this OK?");
    // After a purchase the shop's menu comes back on Buy, so Down is pressed here and the next
    // step confirms Sell.
    press_after("selling", "Buy (1 of 3)", SDLK_DOWN);
    press_after("offering the sword", "Sell (2 of 3)");
    press_after("choosing the sword", "A short sword 15 gold. (1 of 6)");
    press_after("taking Odo's price", "Is this acceptable?");
    press_after("leaving the shop", "Odo the merchant purchased a short sword.", SDLK_ESCAPE);

    place("asking Marta for a bed", 2, 5, 19, "up",
          [this] { return said_since("Come back and visit us at Emberwick any time!", marks.size() - 1); });
    keys->after(0.3).press(SDLK_RETURN);
    press_after("sleeping at the inn", "Will you be needing a bed?");

    place("asking Rowan for company", 2, 29, 23, "left", [this] {
        return said_since("You wake up feeling refreshed and ready for adventure!", marks.size() - 1);
    });
    keys->after(0.3).press(SDLK_RETURN);
    press_after("recruiting", "Recruit a party member (1 of 5)");
    press_after("choosing the first candidate", "Who would you like to recruit?");
    press_after("hiring", "Yes (1 of 2)");
    press_after("leaving the tent", "Recruit a party member (1 of 5)", SDLK_ESCAPE);

    // Waits on the party itself rather than on speech, so the save is asked for only when the
    // companion has joined and can be written into it.
    place("asking Wend to write it down", 2, 19, 11, "up", [] { return player.party.size() == 1; });
    keys->after(1.0).press(SDLK_RETURN);
    press_after("saving", "Save your game?");
    press_after("going on", "Continue?");
    step_after("quitting",
               "Of course, of course, the life of the adventurer calls you. Go now and may fortune smile "
               "upon you.")
        .after(0.5)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    // Each line is looked for under the step whose key brought it about. The waking line, for one,
    // belongs to "sleeping at the inn", though it is also what lets the next step begin.
    expect_said("the throne room", "5, 9");
    expect_said("the oak chest", "You found 150 gold!");
    expect_said("walking out through the great doors",
                "Ah, Squire Aria! Her Majesty said you would come down. I am Oswin, the Lord Chamberlain.");
    expect_said("walking out through the great doors", "You gained a sealed letter!");
    expect_said("walking out through the great doors", "Your Quest Journal has been updated!");
    expect_said("the prince's trail",
                "The Lord Chamberlain gave me a sealed letter for Brother Arbourne, who lives in the "
                "Glimmerdeep cave west of the Thornwood crossroads.");
    expect_said("the X readout in Emberwick", "Location: Emberwick.");
    expect_said("the X readout in Emberwick", "The castle gate is 2 paces directly behind you.");
    expect_said("asking the beacon's distance", "5 to your left");
    expect_said("paying for two potions", "You paid 20 gold.");
    expect_said("paying for two potions",
                "Thank you very much Squire Aria. We always appreciate your patronage!");
    expect_said("sleeping at the inn", "You wake up feeling refreshed and ready for adventure!");
    expect_said("saving", "Squire Aria's adventure has been saved.");
    expect_said("quitting", "Farewell, Squire Aria, see you next time!");
    expect_sound("the oak chest", "chest");
    // Three potions from the painted chest and two bought from Odo.
    EXPECT_EQ(std::count(bag.items.begin(), bag.items.end(), "a red potion"), 5);
    EXPECT_TRUE(bag.weapons.empty()) << "the sword was sold";
    ASSERT_EQ(player.party.size(), 1u);
    // Checked with an ASSERT because the second start copies this very file and could show nothing
    // without it.
    const fs::path save = fs::current_path() / "saves" / "Aria.mbs";
    ASSERT_TRUE(fs::exists(save)) << "the chronicler's save is not in saves/";

    // The next day: the program starts afresh on the same saves folder.
    std::ostringstream command;
    // The paths are quoted so that spaces in them survive the shell. The filter picks the one
    // test, and the disabled flag is needed because its name keeps it out of ordinary runs.
    command << "'" << fs::read_symlink("/proc/self/exe").string()
            << "' --gtest_also_run_disabled_tests --gtest_filter=Journey.DISABLED_next_day > '"
            << (fs::current_path() / "next_day.log").string() << "' 2>&1";
    ::setenv(kResumeFrom, (fs::current_path() / "saves").c_str(), 1);
    // Blocks until the second game ends. The child inherits the variable set just above, and the
    // result is a wait status, not an exit code, hence the macros below.
    const int status = std::system(command.str().c_str());
    std::ifstream log(fs::current_path() / "next_day.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the next day's start failed:\n"
                                                               << text.str();
}

// Only run by the journey above, which names the saves folder to start from.
TEST_F(Journey, DISABLED_next_day) {
    // Null when the test is started by hand; the ASSERT stops it before a path is built from it.
    const char* saves = std::getenv(kResumeFrom);
    ASSERT_NE(saves, nullptr) << "run by the first-day journey only";
    fs::create_directories("saves");
    // Played from a copy, so the first game's save stays as it was. copy_file throws if the target
    // exists, so the working folder must not already hold an Aria.mbs.
    fs::copy_file(fs::path(saves) / "Aria.mbs", "saves/Aria.mbs");
    step("the greeting").at(22).press(SDLK_SPACE);
    press_after("the title menu", "Continue a saved adventure (1 of 6)");
    // The only save is restored at once.
    step_after("quitting where the save was made", "Emberwick").after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(), 0);
    expect_said("the greeting", "Welcome back brave adventurer! Gravindor cries out for a hero!");
    expect_said("the title menu", "Restoring Aria's adventure. Location: Emberwick. Time: morning 6:00 A.M.");
    // Map 2 at 19, 11 is where the hero stood before Wend when the game was saved.
    EXPECT_EQ(player.map, 2);
    EXPECT_EQ(player.coords, (std::array<int, 2>{19, 11}));
    EXPECT_EQ(player.name, "Aria");
    EXPECT_EQ(player.party.size(), 1u);
    EXPECT_EQ(std::count(bag.items.begin(), bag.items.end(), "a red potion"), 5);
}


// A night at each of the demo world's inns: in the morning the keeper names the inn the hero slept
// in, the Singing Kettle in Emberwick and the lantern-keeper's at the Thornwood crossroads, which
// asks first whether to keep the game.
struct Inn {
    // Serves as the test's name and in failure output; the keeper is found by the coordinates, not
    // by this.
    const char* keeper;
    int map, x, y;
    bool keeps_the_game;
    const char* morning;
};
void PrintTo(const Inn& inn, std::ostream* out) { *out << inn.keeper; }

// Journey is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class Inns : public Journey, public ::testing::WithParamInterface<Inn> {};

TEST_P(Inns, the_keeper_names_the_inn_in_the_morning) {
    const Inn inn = GetParam();
    new_game("aria");
    place("before the keeper", inn.map, inn.x, inn.y, "up", [this] { return said_since("Throne room", npos); });
    keys->after(1.0).press(SDLK_RETURN);
    if (inn.keeps_the_game) {
        // Escape declines the save, and the keeper's "Continue?" must then be answered before a
        // bed is offered.
        press_after("not keeping the game", "Save your game?", SDLK_ESCAPE);
        press_after("going on", "Continue?");
    }
    press_after("a bed", "Will you be needing a bed?");
    // Waits for the part both morning lines share. If the wrong inn is named the game still quits,
    // and the check on the full line fails instead of the step never starting.
    step("the morning", [this] { return heard_since_last("we'll always have a bed for you here at "); })
        .after(0.5)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    EXPECT_TRUE(heard_in("a bed", "You wake up feeling refreshed and ready for adventure!"));
    // The morning line is what starts the last step, so it counts under "a bed", the last mark but
    // one.
    EXPECT_TRUE(heard_in("a bed", inn.morning)) << said_in_step(marks.size() - 2);
}

// The keeper's name becomes part of the test's name, so it must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    DemoWorld, Inns,
    ::testing::Values(Inn{"Marta", 2, 5, 19, false, "we'll always have a bed for you here at the Singing Kettle!"},
                      Inn{"Ysolde", 3, 28, 30, true,
                          "we'll always have a bed for you here at the Thornwood crossroads!"}),
    [](const ::testing::TestParamInfo<Inn>& i) { return std::string(i.param.keeper); });

}  // namespace
}  // namespace journeys
