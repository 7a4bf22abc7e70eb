// A newcomer's first steps by keys alone: the zone lines on the way out of the castle and down into
// the crypt, map mode's cursor, Escape out of the journal, and the first fight on the King's road.
#include <algorithm>
#include <cctype>
#include <regex>

#include "base/pyrules.h"
#include "menus/menus.h"
#include "story/flags.h"
#include "tests/journeys/journey_fixture.h"
#include "world/world_objects.h"

namespace journeys {
namespace {

class Newcomer : public Journey {
  protected:
    std::size_t answered_ = 0;
    // A new game, then the hero set down on the King's road with Up held, into the wolf pack that
    // strikes first there.
    void walk_into_the_wolf_pack() {
        new_game("aria");
        place("walking into the wolf pack", 3, 30, 55, "down", [this] {
            if (!said_since("Throne room", npos)) return false;
            set_flag("road_slime_met");
            return true;
        });
        keys->after(0.5).down(SDLK_UP);
    }
    // Whether a menu line ("Bram's forge (5 of 32)") is its menu's last entry.
    static bool last_entry(const std::string& line) {
        const std::size_t of = line.rfind(" of ");
        return line.substr(line.rfind('(') + 1, of - line.rfind('(') - 1) == line.substr(of + 4, line.size() - of - 5);
    }
};

TEST_F(Newcomer, the_zone_lines_name_the_place_the_hero_is_in_after_a_door) {
    new_game("aria");
    place("in the castle's gatehouse", 1, 10, 2, "down", [this] { return said_since("Throne room", npos); });
    keys->after(0.5).hold(SDLK_UP, 0.5);
    step_after("in Emberwick", "You pass through the castle gate into Emberwick. The guards bar it at ten at night and "
               "open it again at dawn.")
        .after(0.5)
        .hold(SDLK_UP, 0.3);
    // Down the barrow's stair as its door sets a hero down, after a step in the barrow field.
    place("in the barrow field", 3, 43, 11, "down", [] {
        return player.map == 2 && player.coords != std::array<int, 2>{16, 25};
    });
    keys->after(0.5).hold(SDLK_UP, 0.3);
    place("in the crypt", 4, 10, 1, "up", [this] { return said_since("Entering the barrow field", npos); });
    keys->after(0.5).hold(SDLK_UP, 0.3);
    step("the end",
         [] {
             return player.coords != std::array<int, 2>{10, 1};
         })
        .after(1.0)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"in Emberwick", {}},
        {"in the crypt", {"Entering the entrance hall"}},
    };
    for (const auto& [where, zone_lines] : cases) {
        SCOPED_TRACE(where);
        std::vector<std::string> said = said_in(where, "Leaving ");
        for (const std::string& line : said_in(where, "Entering ")) said.push_back(line);
        EXPECT_EQ(said, zone_lines);
    }
}

TEST_F(Newcomer, each_arrow_in_map_mode_moves_the_cursor_one_cell_and_says_it_and_the_hero_stays_as_he_was) {
    new_game("aria");
    step("opening the map", [this] { return said_since("Throne room", npos); }).after(0.5).press(SDLK_m);
    for (SDL_Keycode key : {SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN})
        keys->after(0.3).press(key);
    keys->after(0.3).press(SDLK_m);
    step_after("the map is closed", "You close the map.").after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    EXPECT_EQ(said_in("opening the map", "Coordinates: "),
              (std::vector<std::string>{"Coordinates: 6, 9.", "Coordinates: 7, 9.", "Coordinates: 8, 9.",
                                        "Coordinates: 8, 8.", "Coordinates: 8, 7.", "Coordinates: 8, 6."}));
    EXPECT_EQ(player.coords, (std::array<int, 2>{5, 9}));
    EXPECT_EQ(player.facing, "up") << "the hero faces the queen again, as before the map";
}

TEST_F(Newcomer, escape_out_of_the_journals_quest_list_says_the_menu_closed) {
    new_game("aria");
    step("opening the journal", [this] { return said_since("Throne room", npos); }).after(0.5).press(SDLK_j);
    press_after("the quest list", "Quest information (1 of 3)");
    press_after("leaving the quest list", "Select a quest", SDLK_ESCAPE);
    step_after("back on the map", "Menu closed.").after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    expect_said("leaving the quest list", "Menu closed.");
}

TEST_F(Newcomer, the_beacon_key_says_what_it_needs_and_its_menu_says_what_it_sets) {
    new_game("aria");
    place("b without a map", 4, 10, 2, "up", [this] { return said_since("Throne room", npos); });
    keys->after(0.5).press(SDLK_b);
    place("b with a map", 0, 5, 9, "up",
          [this] { return said_since("The beacon needs a map of this area, and you have none.", npos); });
    keys->after(0.5).press(SDLK_b);
    press_after("leaving the beacon menu", "Choose where the beacon should lead you.", SDLK_ESCAPE);
    step_after("the end", "Menu closed.").after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    expect_said("b without a map", "The beacon needs a map of this area, and you have none.");
    expect_said("b with a map", "Choose where the beacon should lead you.");
}

TEST_F(Newcomer, the_beacon_offers_the_doors_x_names_and_tells_the_door_of_a_person_inside_a_building) {
    new_game("aria");
    // In Emberwick's square, north of Odo's Sundries, with one coin in the purse.
    place("in the square", 2, 16, 11, "up", [this] {
        if (!said_since("Throne room", npos)) return false;
        bag.gold = 1;
        return true;
    });
    keys->after(0.5).press(SDLK_g);
    keys->after(0.5).press(SDLK_b);
    // Down the whole menu, then from its top down to Captain Rowan, taking him.
    std::vector<std::string> offered;
    bool seen_all = false;
    events::add_read_wrapper(
        [this, &offered, &seen_all](const events::Read& read, const events::Reader& previous) {
            if (window::menu_mode_depth > 0 && !lines.empty() && lines.size() != answered_ &&
                lines.back().find(" of ") != std::string::npos &&
                said_since("Choose where the beacon should lead you.", npos) && !beacon.active &&
                marks.back().step == "in the square") {
                answered_ = lines.size();
                const std::string& line = lines.back();
                offered.push_back(line);
                const bool last = last_entry(line);
                seen_all = seen_all || last;
                SDL_Keycode key = SDLK_DOWN;
                if (last)
                    key = SDLK_HOME;
                else if (seen_all && line.rfind("Captain Rowan", 0) == 0)
                    key = SDLK_RETURN;
                events::post(events::Event::key_down(key, KMOD_NONE, ""));
                events::post(events::Event::key_up(key));
            }
            return previous(read);
        });
    step_after("asking how far", "Beacon activated.").after(0.5).press(SDLK_c);
    // Standing on the beacon's tile, C says so.
    place("on the target", 2, 28, 23, "up", [this] {
        const auto [from, to] = range_of("asking how far");
        for (std::size_t i = from; from != npos && i < lines.size(); ++i)
            if (std::isdigit(static_cast<unsigned char>(lines[i][0]))) return true;
        return false;
    });
    keys->after(0.5).press(SDLK_c);
    // From inside the tent, the people in the open square are offered as they stand: the palisade
    // round the town holds the tent too, and is no building to find a way into.
    std::vector<std::string> offered_in_tent;
    events::add_read_wrapper(
        [this, &offered_in_tent](const events::Read& read, const events::Reader& previous) {
            if (window::menu_mode_depth > 0 && !lines.empty() && lines.size() != answered_ &&
                lines.back().find(" of ") != std::string::npos && marks.back().step == "the menu again") {
                answered_ = lines.size();
                const std::string& line = lines.back();
                offered_in_tent.push_back(line);
                const bool last = last_entry(line);
                const SDL_Keycode key = last ? SDLK_ESCAPE : SDLK_DOWN;
                events::post(events::Event::key_down(key, KMOD_NONE, ""));
                events::post(events::Event::key_up(key));
            }
            return previous(read);
        });
    step("in the tent", [this] { return said_since("You are there.", npos); }).after(0.5).press(SDLK_b);
    step_after("the menu again", "Beacon deactivated.").after(0.5).press(SDLK_b);
    step("the end", [&offered_in_tent] { return !offered_in_tent.empty() && window::menu_mode_depth == 0; })
        .after(0.5)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    expect_said("in the square", "You have 1 gold coin.");
    auto offers = [&](const std::string& start) {
        return std::any_of(offered.begin(), offered.end(),
                           [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    };
    for (const char* door : {"The doorway of Greta's armoury (", "The doorway of Bram's forge (",
                             "The doorway of Odo's Sundries (", "The doorway of the mustering tent (",
                             "The doorway of the Singing Kettle ("})
        EXPECT_TRUE(offers(door)) << "the beacon menu offers no \"" << door << "\"";
    EXPECT_TRUE(offers("Captain Rowan, in the mustering tent ("));
    EXPECT_TRUE(said_since(
        "Captain Rowan is in the mustering tent; the beacon leads first to its doorway, 15 paces ahead and "
        "to the right, round on the west side.",
        npos))
        << text_of(0, lines.size());
    expect_said("on the target", "You are there.");
    const auto wend = std::find_if(offered_in_tent.begin(), offered_in_tent.end(),
                                   [](const std::string& l) { return l.rfind("Chronicler Wend", 0) == 0; });
    ASSERT_NE(wend, offered_in_tent.end()) << ::testing::PrintToString(offered_in_tent);
    EXPECT_EQ(wend->find(", in the town palisade"), std::string::npos) << *wend;
}

TEST_F(Newcomer, a_cursor_step_onto_a_building_says_its_name_once) {
    new_game("aria");
    place("before Bram's forge", 2, 19, 17, "up", [this] { return said_since("Throne room", npos); });
    keys->after(0.5).press(SDLK_m);
    keys->after(0.5).press(SDLK_RIGHT);
    keys->after(0.5).press(SDLK_RIGHT);
    step("leaving the map", [this] { return said_since("Coordinates: 21, 17.", npos); })
        .after(1.0)
        .press(SDLK_m);
    step_after("the end", "You close the map.").after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    const auto [from, to] = range_of("leaving the map");
    ASSERT_NE(from, npos);
    std::size_t first = npos;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == "Coordinates: 21, 17.") first = i;
    ASSERT_NE(first, npos);
    int named = 0;
    for (std::size_t i = first; i < to; ++i) named += py::lower(lines[i]) == "bram's forge";
    EXPECT_EQ(named, 1) << text_of(first, to);
}

TEST_F(Newcomer, a_lone_new_hero_with_the_throne_rooms_sword_survives_the_first_fight_on_the_kings_road) {
    new_game("aria");
    // On the King's road south of Emberwick, a step before the road's first ambush, with what the
    // throne room's chests hold (the doors open only once they are empty) and the sword in hand.
    place("down the King's road", 3, 30, 47, "down", [this] {
        if (!said_since("Throne room", npos)) return false;
        bag.gold += 50;
        for (int i = 0; i < 3; ++i) bag.items.push_back("a red potion");
        player.weapon = "a short sword";
        return true;
    });
    keys->after(0.5).down(SDLK_UP);
    const std::string ambush =
        "Something glistens on the stones ahead. A slime has oozed out of the ditch onto the road.";
    step_after("the fight begins", ambush).up(SDLK_UP);
    attack_every_round();
    // The window's close request: the readout that follows a fight would take a key chord.
    step("the fight is over", [this] {
        const bool ended = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("DEAD!") != std::string::npos || line == "Game Over!";
        });
        return ended && player.enemies.empty() && !player.in_menu;
    }).quit();

    EXPECT_EQ(play(90), 0);
    const bool one_slime = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("Green Slime draws near!") != std::string::npos;
    });
    EXPECT_TRUE(one_slime) << "the road's first fight is one slime";
    EXPECT_FALSE(said_since("Game Over!", npos));
    EXPECT_GT(player.hp[0], 0);
    EXPECT_EQ(player.map, 3) << "still on the road, not restored to the last save";
    if (HasFailure())
        for (const std::string& line : lines) std::cout << "  | " << line << "\n";
}

TEST_F(Newcomer, keys_pressed_while_the_wolf_pack_strikes_first_do_not_move_in_the_heros_first_menu) {
    walk_into_the_wolf_pack();
    step("keys pressed as the pack strikes", [this] {
        return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("strike first!") != std::string::npos;
        });
    }).up(SDLK_UP);
    keys->press(SDLK_DOWN);
    keys->press(SDLK_DOWN);
    step_after("the hero's first menu", "Attack (1 of 5)").after(1.0).chord(SDLK_LALT, SDLK_F4);
    press_after("quitting", "Yes (1 of 2)");

    EXPECT_EQ(play(), 0);
    const auto [from, to] = range_of("keys pressed as the pack strikes");
    ASSERT_NE(from, npos);
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i] != "Attack (1 of 5)") {
            EXPECT_EQ(lines[i].find(" of 5)"), std::string::npos)
                << "a key pressed before the menu moved in it: " << lines[i];
        }
}

// A menu or question the game opens of itself takes no key before it has been heard through: a
// walker's keys, pressed on while it opens, move nothing and answer nothing; it is asked again once
// they stop, and a key after that is acted on.
class OpenedOfItself : public Newcomer {
  protected:
    // The reader takes the time a screen reader takes to read a line, as the newcomer's did.
    void SetUp() override {
        Newcomer::SetUp();
        window::reader_pace = window::kReaderCharactersPerSecond;
    }
    // Eleven walking presses `apart` seconds apart from the moment `opened` holds, then `answer`
    // once the menu's first entry has been heard again; `answered` is a piece of what the answer
    // says.
    void walk_into(const std::function<bool()>& opened, const std::string& first, SDL_Keycode answer,
                   const std::string& answered, double apart = 0.2) {
        step("walking on", opened).press(SDLK_UP);
        for (int i = 0; i < 10; ++i) keys->after(apart).press(SDLK_UP);
        step("heard", [this, first] {
            return window::menu_mode_depth > 0 && window::speech_said() && !lines.empty() &&
                   lines.back() == first;
        })
            .after(0.3)
            .press(answer);
        step("the end", [this, answered] {
            const auto [from, to] = range_of("heard");
            for (std::size_t i = from; from != npos && i < lines.size(); ++i)
                if (lines[i].find(answered) != std::string::npos) return true;
            return false;
        })
            .after(0.5)
            .quit();

        EXPECT_EQ(play(), 0);
        const auto [from, to] = range_of("walking on");
        ASSERT_NE(from, npos);
        // A menu's entry line ends "(n of m)".
        static const std::regex entry(R"(.* \(\d+ of \d+\)$)");
        for (std::size_t i = from; i < to; ++i)
            EXPECT_TRUE(!std::regex_match(lines[i], entry) || lines[i] == first)
                << "a walking key moved in the menu: " << lines[i];
        EXPECT_GT(std::count(lines.begin() + static_cast<std::ptrdiff_t>(from),
                             lines.begin() + static_cast<std::ptrdiff_t>(to), first),
                  0)
            << "asked again once the keys stopped";
    }
};

TEST_F(OpenedOfItself, the_fights_first_menu) {
    walk_into_the_wolf_pack();
    auto fighting = [] { return window::menu_mode_depth > 0 && !player.enemies.empty(); };
    step("the pack strikes", fighting).up(SDLK_UP);
    walk_into(fighting, "Attack (1 of 5)", SDLK_DOWN, " (2 of 5)");
}

TEST_F(OpenedOfItself, the_queens_question_after_a_save) {
    new_game("aria");
    step("talking to the queen", [this] { return said_since("Throne room", npos); }).after(0.5).press(SDLK_RETURN);
    step("saving", [this] { return said_since("Save your game?", npos) && window::speech_said(); })
        .after(0.3)
        .press(SDLK_RETURN);
    walk_into([this] { return window::menu_mode_depth > 0 && said_since("Continue?", npos); }, "Yes (1 of 2)",
              SDLK_RETURN, "Of course, of course, the life of the adventurer calls you.");
}

// The emerald's light asks of itself as the hero walks onto its row of the vault, his presses at a
// walker's pace begun before it asked and going on while its line and the question are said.
TEST_F(OpenedOfItself, the_emeralds_light_asked_while_the_hero_walks_onto_its_row) {
    new_game("aria");
    place("in the vault with the emerald", 6, 5, 5, "down", [this] {
        if (!said_since("Throne room", npos)) return false;
        bag.treasures.push_back("the Earth Emerald");
        return true;
    });
    walk_into([] { return true; }, "Let the light carry me out of the barrow. (1 of 2)", SDLK_DOWN,
              "Not yet. (2 of 2)", 0.7);
}

// However long the lines before it, the question takes a key a moment after it asked: a reader's
// pace is only reckoned, and the player's may be faster.
TEST_F(OpenedOfItself, the_queens_question_after_the_whole_opening_takes_a_key_once_it_has_had_time_to_be_heard) {
    start_a_new_adventure();
    up_to_the_queen("aria");
    // The key comes a little over that time after the first answer was said.
    step("answering the queen", [this, said_at = std::make_shared<double>(-1)] {
        if (*said_at < 0 && said_since("I will bring the emerald home, Your Majesty. (1 of 2)", npos))
            *said_at = game_clock::now();
        return *said_at >= 0 && game_clock::now() - *said_at >= kFirstMoment + 0.2;
    }).press(SDLK_RETURN);
    step_after("knighted", "Kneel. I name you a squire of Gravindor. Rise, Squire Aria.").after(0.3).quit();

    EXPECT_EQ(play(), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "How do you answer the queen?"), 1)
        << "the answer was dropped and the question asked again";
}

}  // namespace
}  // namespace journeys
