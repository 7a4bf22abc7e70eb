// A key found and a locked door opened with it: the blue vase of Brandkeep Castle gives up an
// enchanted key, and the iron door deep in the Hollowmere crypt opens to it and lets the hero
// through into the vault. And the keys of the walk by ear: a key pressed while the Ups before it
// are still being walked is answered once those steps are taken, and the beacon on a person ends
// where the hero stands before him.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "base/game_clock.h"
#include "menus/menu_start.h"
#include "tests/journeys/journey_fixture.h"
#include "tests/support/voice_engine.h"

namespace journeys {
namespace {

TEST_F(Journey, a_key_found_in_the_vase_opens_the_iron_door_of_the_crypt) {
    new_game("aria");
    place("the blue vase", 1, 17, 13, "right", [this] { return said_since("Throne room", npos); });
    keys->after(1.0).press(SDLK_RETURN);
    place("the crypt's iron door", 4, 10, 20, "up", [this] { return said_since("You gained 1 key.", npos); });
    keys->after(1.0).press(SDLK_RETURN);
    step_after("in the vault", "Location: Vault of the Emerald.").after(1.0).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(90), 0);
    expect_said("the blue vase", "You reach into a tall blue vase.");
    expect_said("the blue vase", "You gained 1 key.");
    expect_said("the crypt's iron door", "You use an enchanted key to unlock the iron door.");
    EXPECT_EQ(bag.keys, 0) << "the key is used up";
    EXPECT_EQ(player.location->name(), "Vault of the Emerald");
}

// The dusty chest beside the iron door opens without a key, so a hero with one key (the vase's
// here, Arbourne's on the quest) still has it for the door, which leads on to the emerald.
TEST_F(Journey, the_dusty_chest_opened_first_leaves_the_one_key_for_the_iron_door) {
    new_game("aria");
    place("the blue vase", 1, 17, 13, "right", [this] { return said_since("Throne room", npos); });
    keys->after(1.0).press(SDLK_RETURN);
    place("the dusty chest", 4, 3, 18, "up", [this] { return said_since("You gained 1 key.", npos); });
    keys->after(1.0).press(SDLK_RETURN);
    place("the crypt's iron door", 4, 10, 20, "up", [this] { return said_since("You found 150 gold!", npos); });
    keys->after(1.0).press(SDLK_RETURN);
    step_after("in the vault", "Location: Vault of the Emerald.").after(1.0).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(90), 0);
    expect_said("the crypt's iron door", "You use an enchanted key to unlock the iron door.");
    EXPECT_EQ(player.location->name(), "Vault of the Emerald");
}

// A key pressed and let go at once, as the game reads its events.
void press_now(SDL_Keycode key) {
    events::post(events::Event::key_down(key, KMOD_NONE, ""));
    events::post(events::Event::key_up(key));
}

class WalkByEar : public Journey {
  protected:
    // The beacon set, from where the hero stands, on the target of the menu called `name`.
    void beacon_on(const std::string& what, const std::string& name) {
        step(what, [name] {
            const std::vector<NearbyThing> targets = beacon_targets();
            const auto it = std::find_if(targets.begin(), targets.end(),
                                         [&](const NearbyThing& t) { return t.name == name; });
            if (it == targets.end()) return false;
            open_next_menu_at(static_cast<int>(it - targets.begin()));
            return true;
        }).after(0.3).press(SDLK_b);
        keys->when([] { return window::menu_mode_depth > 0; }).after(0.3).press(SDLK_RETURN);
    }
};

TEST_F(WalkByEar, keys_pressed_behind_two_ups_are_answered_from_where_the_two_steps_end) {
    // The queen stands 7 paces straight ahead of the throne room's south end: after two Ups, four
    // more come before her.
    struct Case {
        const char* what;
        // Pressed after the two Ups, each with its modifier (if any) held.
        std::vector<std::pair<SDL_Keycode, SDL_Keycode>> behind;
        const char* said;
    };
    const std::vector<Case> cases = {
        {"C", {{SDLK_UNKNOWN, SDLK_c}}, "4 straight ahead"},
        {"X", {{SDLK_UNKNOWN, SDLK_x}}, "Queen Elowen is 4 paces straight ahead."},
        {"a turn about, then C", {{SDLK_LSHIFT, SDLK_DOWN}, {SDLK_UNKNOWN, SDLK_c}}, "5 directly behind you"},
    };
    new_game("aria");
    std::string before = "Throne room";
    for (const Case& c : cases) {
        place(std::string("before the queen for ") + c.what, 0, 5, 3, "up",
              [this, before] { return said_since(before, npos); });
        beacon_on(std::string("the beacon for ") + c.what, "Queen Elowen");
        // A player's quick run of keys: each 150 ms after the one before.
        step_after(std::string("two Ups and ") + c.what, "Beacon activated.").after(0.5).press(SDLK_UP);
        keys->after(0.15).press(SDLK_UP);
        for (const auto& [held, key] : c.behind)
            if (held == SDLK_UNKNOWN)
                keys->after(0.15).press(key);
            else
                keys->after(0.15).chord(held, key);
        // Space ends X's readout (and elsewhere only searches the floor).
        keys->after(1.5).press(SDLK_SPACE);
        step("the beacon off", [] { return !player.moving; }).after(0.5).press(SDLK_b);
        before = "Beacon deactivated.";
    }
    step_after("done", "Beacon deactivated.").after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(60), 0);
    for (const Case& c : cases) expect_said(std::string("two Ups and ") + c.what, c.said);
}

// X and C give one thing one distance and one way: from tiles round the throne room's iron-bound
// chest and before the queen, X's line for it and C's count with the beacon on it say the same
// paces and the same words.
TEST_F(WalkByEar, x_and_c_give_a_thing_the_same_paces_and_the_same_way) {
    struct Case {
        const char* what;
        int x, y;
        const char* facing;
        const char* target;  // as the beacon's menu names it
        const char* x_says;  // how X's line for it begins
    };
    const std::vector<Case> cases = {
        {"beside the chest", 3, 3, "down", "an iron-bound chest", "An iron-bound chest is "},
        {"two off the chest", 4, 4, "down", "an iron-bound chest", "An iron-bound chest is "},
        {"above the chest", 2, 5, "down", "an iron-bound chest", "An iron-bound chest is "},
        {"along from the chest", 5, 2, "left", "an iron-bound chest", "An iron-bound chest is "},
        {"a knight's move from the chest", 4, 3, "left", "an iron-bound chest", "An iron-bound chest is "},
        {"before the queen", 5, 3, "up", "Queen Elowen", "Queen Elowen is "},
        // A little off the line: C counts the Ups to where the walk turns, and tells the rest.
        {"a little off the chest's line", 3, 6, "down", "an iron-bound chest", "An iron-bound chest is "},
    };
    new_game("aria");
    std::string before = "Throne room";
    for (const Case& c : cases) {
        place(std::string("at ") + c.what, 0, c.x, c.y, c.facing, [this, before] { return said_since(before, npos); });
        keys->after(1.0).press(SDLK_x);
        step_after(std::string("X ") + c.what, "Press any key to continue.").after(0.3).press(SDLK_SPACE);
        beacon_on(std::string("the beacon ") + c.what, c.target);
        step_after(std::string("C ") + c.what, "Beacon activated.").after(0.5).press(SDLK_c);
        step("the beacon off " + std::string(c.what)).after(0.8).press(SDLK_b);
        before = "Beacon deactivated.";
    }
    step_after("done", "Beacon deactivated.").after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(90), 0);
    for (const Case& c : cases) {
        std::string x_line, c_line;
        for (const std::string& l : said_in(std::string("at ") + c.what, c.x_says)) x_line = l;
        // C's answer, said as the step after it begins.
        for (const std::string& step : {std::string("C ") + c.what, "the beacon off " + std::string(c.what)})
            for (const std::string& l : said_in(step, ""))
                if (!l.empty() && std::isdigit(static_cast<unsigned char>(l[0])) && c_line.empty()) c_line = l;
        SCOPED_TRACE(std::string(c.what) + ": X said \"" + x_line + "\", C said \"" + c_line + "\"");
        ASSERT_FALSE(x_line.empty());
        ASSERT_FALSE(c_line.empty());
        // "<name> is N paces <words>." against "N <words>".
        std::string told = x_line.substr(std::string(c.x_says).size());
        told.pop_back();
        for (const char* unit : {" paces ", " pace "})
            if (const std::size_t at = told.find(unit); at != std::string::npos) {
                told = told.substr(0, at) + " " + told.substr(at + std::strlen(unit));
                break;
            }
        std::vector<std::string> then = said_in(std::string("C ") + c.what, "Then ");
        for (const std::string& l : said_in("the beacon off " + std::string(c.what), "Then ")) then.push_back(l);
        EXPECT_EQ(!then.empty(), std::string(c.what) == "a little off the chest's line");
        if (then.empty()) {
            EXPECT_EQ(c_line, told);
        } else {
            // "N straight ahead" to the turn, then "Then M <words>.": no more paces than X's.
            EXPECT_TRUE(c_line.ends_with(" straight ahead"));
            EXPECT_LE(std::stoi(c_line), std::stoi(told));
            EXPECT_LE(std::stoi(then.front().substr(5)), std::stoi(told));
        }
    }
}

// Every person the beacon offers on the maps the hero carries, and a few things on each that he
// cannot walk onto, come to from two paces off: the step that brings the hero before one ends the
// beacon with "You are there.", and C then says the hero's own tile again instead of "1 straight
// ahead" of someone or something he cannot walk into.
TEST_F(WalkByEar, a_beacon_on_a_person_or_a_thing_ends_once_the_hero_stands_before_it) {
    struct Person {
        int map = 0;
        std::string name;
        Tile from{};
        std::string facing;
        bool gone = false;
        bool there = false;
        bool still_on = true;
        std::string asked;
    };
    enum class Phase { off, set_down, choose, menu, step, ask, heard, done };
    struct Sweep {
        Phase phase = Phase::off;
        std::vector<Person> people;
        std::size_t at = 0, lines_at = 0;
        double wait_until = 0, pressed_at = 0;
    };
    // Two open paces before each person, straight on before diagonals, from which the menu offers him.
    const auto people_faced = [] {
        std::vector<Person> out;
        for (std::size_t m = 0; m < world_list.size(); ++m) {
            grid_map& loc = world_list[m];
            if (std::find(player.maps.begin(), player.maps.end(), loc.name()) == player.maps.end()) continue;
            player.map = static_cast<int>(m);
            player.location = &loc;
            // Everyone, and a few of the things the hero cannot walk onto (a chest, a boulder).
            int things = 0;
            for (item* n : workout_items()) {
                const bool person = dynamic_cast<npc*>(n) != nullptr;
                if (n->location != &loc || (!person && (n->passable != 0 || things >= 3))) continue;
                const Tile at = n->coords();
                if (!person && player._tile_open(at[0], at[1])) continue;
                for (const std::string_view heading : {"up", "down", "left", "right", "upright", "upleft",
                                                       "downright", "downleft"}) {
                    const Tile v = *head_vec(heading);
                    const Tile near{at[0] - v[0], at[1] - v[1]}, from{at[0] - 2 * v[0], at[1] - 2 * v[1]};
                    const bool ways_out = std::any_of(all_exits.begin(), all_exits.end(), [&](const gravindor::exit* e) {
                        return e->location == &loc && (e->covers(near[0], near[1]) || e->covers(from[0], from[1]));
                    });
                    if (ways_out || !player._tile_open(near[0], near[1]) || !player._tile_open(from[0], from[1]))
                        continue;
                    player.coords = from;
                    const std::vector<NearbyThing> offered = beacon_targets();
                    if (std::none_of(offered.begin(), offered.end(), [&](const NearbyThing& t) {
                            return t.name == n->name && t.coords == at && !t.doorway;
                        }))
                        continue;
                    out.push_back({static_cast<int>(m), n->name, from, std::string(heading)});
                    things += person ? 0 : 1;
                    break;
                }
            }
        }
        return out;
    };
    auto d = std::make_shared<Sweep>();
    events::add_read_wrapper([this, d, people_faced](const events::Read& read, const events::Reader& previous) {
        const double now = game_clock::now();
        if (d->phase == Phase::off && said_since("Throne room", npos) && window::menu_mode_depth == 0) {
            nothing_but_the_walk();
            grid_map* const was = player.location;
            const int was_map = player.map;
            const Tile stood = player.coords;
            d->people = people_faced();
            player.location = was;
            player.map = was_map;
            player.coords = stood;
            d->phase = d->people.empty() ? Phase::done : Phase::set_down;
            d->wait_until = now + 0.5;
        }
        if (d->phase == Phase::off || d->phase == Phase::done || now < d->wait_until || events::in_spoken_wait())
            return previous(read);
        if (d->phase == Phase::menu) {
            if (window::menu_mode_depth > 0) {
                press_now(SDLK_RETURN);
                d->phase = Phase::step;
                d->wait_until = now + 0.1;
            }
            return previous(read);
        }
        if (window::menu_mode_depth > 0) return previous(read);
        Person& p = d->people[d->at];
        if (d->phase == Phase::set_down) {
            if (beacon.active) beacon.do_clear();
            set_down(p.map, p.from[0], p.from[1], p.facing);
            d->phase = Phase::choose;
            d->wait_until = now + 0.1;
        } else if (d->phase == Phase::choose) {
            const std::vector<NearbyThing> targets = beacon_targets();
            const Tile v = *head_vec(p.facing);
            const Tile at{p.from[0] + 2 * v[0], p.from[1] + 2 * v[1]};
            const auto it = std::find_if(targets.begin(), targets.end(), [&](const NearbyThing& t) {
                return t.name == p.name && (t.coords == at || t.doorway);
            });
            // Someone whose hours are over by his turn (a watchman off duty) is no longer offered.
            if (it == targets.end()) {
                p.gone = true;
                d->phase = ++d->at < d->people.size() ? Phase::set_down : Phase::done;
                return previous(read);
            }
            open_next_menu_at(static_cast<int>(it - targets.begin()));
            press_now(SDLK_b);
            d->phase = Phase::menu;
            d->wait_until = now + 0.1;
        } else if (d->phase == Phase::step) {
            if (!beacon.active) return previous(read);
            d->lines_at = lines.size();
            press_now(SDLK_UP);
            d->phase = Phase::ask;
            d->pressed_at = now;
        } else if (d->phase == Phase::ask) {
            // The step taken, or refused and so never to come.
            if ((player.coords == p.from || player.moving) && now < d->pressed_at + 1.0) return previous(read);
            for (std::size_t i = d->lines_at; i < lines.size(); ++i) p.there = p.there || lines[i] == "You are there.";
            p.still_on = beacon.active;
            d->lines_at = lines.size();
            press_now(SDLK_c);
            d->phase = Phase::heard;
            d->pressed_at = now;
        } else if (d->phase == Phase::heard) {
            for (std::size_t i = d->lines_at; i < lines.size(); ++i)
                if (!lines[i].empty() && std::isdigit(static_cast<unsigned char>(lines[i][0]))) p.asked = lines[i];
            if (p.asked.empty() && now < d->pressed_at + 1.0) return previous(read);
            d->phase = ++d->at < d->people.size() ? Phase::set_down : Phase::done;
        }
        return previous(read);
    });
    new_game("aria");
    step("every person come to", [d] { return d->phase == Phase::done; }).after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(120), 0);
    const auto come_to = std::count_if(d->people.begin(), d->people.end(), [](const Person& p) { return !p.gone; });
    EXPECT_GE(come_to, 20);
    for (const Person& p : d->people) {
        if (p.gone) continue;
        SCOPED_TRACE(world_list[static_cast<std::size_t>(p.map)].name() + ": " + p.name + ", come to facing " +
                     p.facing + " from " + std::to_string(p.from[0]) + ", " + std::to_string(p.from[1]));
        const Tile v = *head_vec(p.facing);
        EXPECT_TRUE(p.there);
        EXPECT_FALSE(p.still_on);
        EXPECT_EQ(p.asked, std::to_string(p.from[0] + v[0]) + ", " + std::to_string(p.from[1] + v[1]));
    }
    std::cout << come_to << " people and things come to\n";
}

// The journal read by the neural voice: a key pressed while a quest's page is still being said
// ends the page and goes back to the list of quests, as one pressed once it is heard does, and
// Escape in the list then closes the journal.
TEST_F(Journey, a_key_during_a_journal_page_said_aloud_goes_back_to_the_list_where_escape_closes_it) {
    std::unique_ptr<voice::PiperSpeech> voice;
    int menus_open = -1;
    new_game("aria");
    step("the narrator's voice", [&] {
        if (!said_since("Throne room", npos)) return false;
        voice = voice_test::fake_narrator(fs::current_path());
        setup.enhanced_voicing = false;
        window::speech = voice.get();
        window::piper_on = [] { return true; };
        return true;
    }).press(SDLK_UNKNOWN);
    step("the journal", [] { return !window::speech->busy(); }).after(1.0).press(SDLK_j);
    keys->after(2.0).press(SDLK_RETURN);  // Quest information
    keys->after(2.0).press(SDLK_RETURN);  // the quest's page
    keys->after(2.0).press(SDLK_ESCAPE);  // while the page is still being said
    keys->after(1.5).press(SDLK_ESCAPE);  // in the list
    step("after it", [&] {
        menus_open = window::menu_mode_depth;
        return true;
    }).after(4.0).press(SDLK_UNKNOWN);
    keys->after(1.0).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(60), 0);
    window::speech = nullptr;
    EXPECT_EQ(menus_open, 0) << "the journal was still open; the game said:\n"
                             << bytes_of(fs::current_path() / "data" / "text output.txt");
}

// Escape in a menu goes back, whenever it is pressed: in the journal's list of quests reopened from
// a page, in the TTS volume screen of the options, in a shop's wares. The player hears the game
// through a screen reader at its usual pace and presses each key a moment after the line it
// answers was handed over, not once it has all been read.
struct EscapeCase {
    const char* what;
    // The hero set down here first (map -1: where the new game leaves him).
    int map, x, y;
    const char* facing;
    std::function<void()> set_up;
    // Each key pressed once the line before it has been said, the last of them an Escape.
    std::vector<std::pair<const char*, SDL_Keycode>> keys;
    // Said after the last Escape, and never said after it.
    const char* back;
    const char* never;
};

class EscapeGoesBack : public Journey, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(EscapeGoesBack, at_once_and_no_further_than_the_menu_before) {
    const EscapeCase& c = GetParam();
    new_game("aria");
    step("a reader's pace", [this, &c] {
        if (!said_since("Throne room", npos)) return false;
        window::reader_pace = window::kReaderCharactersPerSecond;
        if (c.map >= 0) set_down(c.map, c.x, c.y, c.facing);
        if (c.set_up) c.set_up();
        return true;
    }).press(SDLK_UNKNOWN);
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
        const bool last = i + 1 == c.keys.size();
        const std::string name = last ? "the last Escape" : "key " + std::to_string(i + 1);
        if (c.keys[i].first == nullptr)
            step(name, [] { return window::speech_said(); }).after(1.0).press(c.keys[i].second);
        else
            step_after(name, c.keys[i].first).after(last ? 1.5 : 0.4).press(c.keys[i].second);
    }
    step("after it", [] { return true; }).after(4.0).press(SDLK_DOWN);
    keys->after(2.0).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(60), 0);
    const auto [from, to] = range_of("the last Escape");
    ASSERT_NE(from, npos) << c.what << ": the journey never reached its last Escape";
    bool back = false;
    for (std::size_t i = from; i < lines.size(); ++i) {
        back = back || lines[i].find(c.back) != std::string::npos;
        EXPECT_EQ(lines[i].find(c.never), std::string::npos) << c.what << ": after the Escape, it said " << lines[i];
    }
    EXPECT_TRUE(back) << c.what << ": after the Escape it never said \"" << c.back << "\"; it said:\n"
                      << text_of(from, lines.size());
}

INSTANTIATE_TEST_SUITE_P(
    Menus, EscapeGoesBack,
    ::testing::Values(
        EscapeCase{"the journal's quests, reopened from a page", -1, 0, 0, "", nullptr,
                   {{nullptr, SDLK_j},
                    {"What information would you like to see?", SDLK_RETURN},
                    {"Select a quest", SDLK_RETURN},
                    {"Press any key to continue.", SDLK_ESCAPE},
                    {"Select a quest", SDLK_ESCAPE}},
                   "Menu closed.", "Select a quest"},
        EscapeCase{"the options' TTS volume", -1, 0, 0, "", [] { setup.tts.engine = 0; },
                   {{nullptr, SDLK_F2},
                    {"Options Menu", SDLK_t},
                    {"Text To Speech (6 of 12)", SDLK_RETURN},
                    {"Please select an option.", SDLK_a},
                    {"Adjust the speaking speed (2 of 4)", SDLK_a},
                    {"Adjust the TTS volume (3 of 4)", SDLK_RETURN},
                    {"Use the up and down keys to adjust the TTS volume. Press ENTER or SPACE to confirm.",
                     SDLK_ESCAPE}},
                   "Options Menu", "The TTS volume is now"},
        EscapeCase{"Bram's wares", 2, 24, 17, "up", nullptr,
                   {{nullptr, SDLK_RETURN},
                    {"Buy (1 of 3)", SDLK_RETURN},
                    {"Please make a selection.", SDLK_ESCAPE}},
                   "Buy (1 of 3)", "Come back anytime"}),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace journeys
