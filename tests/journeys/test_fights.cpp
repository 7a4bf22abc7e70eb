// Fights on the King's road: the wolf pack that a new hero cannot yet beat, and the game over's way
// back to the last save; with companions hired at Rowan's tent, who strikes first in the pack's fight
// and a guard that sleeps, and Escape in the lists of the hero's turn.
#include <cctype>
#include <cstring>
#include <map>
#include <deque>
#include <fstream>

#include "combat/combatant.h"
#include "hero/bag.h"
#include "story/flags.h"
#include "tables/tables.h"
#include "tests/journeys/journey_fixture.h"

namespace journeys {
namespace {

TEST_F(Journey, a_new_hero_falls_to_the_wolf_pack_and_the_game_over_restores_the_last_save) {
    new_game("aria");
    // A hero who has met the road's first fight already, so the pack is the fight on the road.
    place("walking into the wolf pack", 3, 30, 55, "down", [this] {
        if (!said_since("Throne room", npos)) return false;
        set_flag("road_slime_met");
        return true;
    });
    keys->after(0.5).hold(SDLK_UP, 12.0);
    press_after("attacking", "Attack (1 of 5)");
    press_after("choosing a target", "a hungry Grey Wolf (1 of 2)");
    press_after("the game over", "Press any key to continue.", SDLK_SPACE);
    press_after("loading the save", "Load a saved game (1 of 3)");
    step_after("back in the throne room", "Throne room").after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    expect_said("walking into the wolf pack",
                "Yellow eyes glint between the trees on both sides of the road. The pack has found you!");
    expect_said("walking into the wolf pack",
                "A hungry Grey Wolf and a lean Grey Wolf draw near!");
    expect_said("choosing a target", "Game Over!");
    expect_said("loading the save",
                "Restoring Aria's adventure. Location: Throne room. Time: morning 6:00 A.M.");
    expect_sound("walking into the wolf pack", "sfx/music/");
    EXPECT_EQ(player.map, 0);
    EXPECT_EQ(player.coords, (std::array<int, 2>{5, 9}));
    EXPECT_EQ(player.hp[0], player.hp[1]) << "the restored hero is whole again";
}


// A party as a player gets one: a new game, and companions taken on at Captain Rowan's tent by the
// keys, the first of each list; then the hero set down on the King's
// road facing the wolf pack, which the game sends on a step.
class Companions : public Journey {
  protected:
    // `ready` readies the party and the pack once the companions are hired.
    void hire_and_meet_the_pack(int hires, std::function<void()> ready) {
        new_game("aria");
        place("into the mustering tent", 2, 29, 23, "left",
              [this] { return window::menu_mode_depth == 0 && said_since("Throne room", npos); });
        step("asking Rowan for company", [] {
            bag.gold = std::max(bag.gold, 100);
            return true;
        })
            .after(1.0)
            .press(SDLK_RETURN);
        for (int i = 0; i < hires; ++i) {
            const std::string n = std::to_string(i + 1);
            press_after("recruiting " + n, "Recruit a party member (1 of 5)");
            press_after("choosing " + n, "Who would you like to recruit?");
            press_after("hiring " + n, "Yes (1 of 2)");
        }
        press_after("leaving the tent", "Recruit a party member (1 of 5)", SDLK_ESCAPE);
        step("onto the King's road", [hires, ready] {
            if (static_cast<int>(player.party.size()) != hires || window::menu_mode_depth > 0) return false;
            set_flag("road_slime_met");
            player.repelling = 1000000;  // the pack and no other fight
            ready();
            player.map = 3;
            player.location = &world_list[3];
            player.coords = {30, 55};
            player.facing = "down";
            return_to_main();
            return true;
        })
            .after(0.5)
            .hold(SDLK_UP, 12.0);
    }
    // The fight's fighters, whose names their lines begin with.
    void note_the_fighters() {
        fighters = {player.name};
        for (const monster_ptr& m : player.allies) fighters.push_back(m->name);
        for (const monster_ptr& m : player.enemies) fighters.push_back(m->name);
    }
    // The fighter whose name `line` begins with, or "".
    std::string acting(const std::string& line) const {
        for (const std::string& f : fighters)
            if (lower(line).rfind(lower(f), 0) == 0) return f;
        return "";
    }
    static std::string lower(std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }
    std::vector<std::string> fighters;
};

struct FirstStrike {
    const char* what;
    int companion_agility;  // the hero's is 1, a grey wolf's 9
    bool companion_first;
};
void PrintTo(const FirstStrike& c, std::ostream* out) { *out << c.what; }

class FirstStrikes : public Companions, public ::testing::WithParamInterface<FirstStrike> {};

// "… strike first!" names the enemies whose turns come before anyone of the party's, and the next
// blow is one of theirs; a companion quicker than all of them strikes first, and no enemy is said to.
TEST_P(FirstStrikes, the_enemies_said_to_strike_first_strike_before_anyone_of_the_party) {
    const FirstStrike c = GetParam();
    hire_and_meet_the_pack(1, [c] {
        player.agility = 1;
        player.roster.find(player.party.front())->max_as = Number(c.companion_agility);
    });
    step("the hero's first menu", [this] {
        if (player.enemies.empty() || lines.empty() || lines.back().rfind("Attack (1 of ", 0) != 0) return false;
        note_the_fighters();
        return true;
    })
        .after(0.5)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    ASSERT_GE(fighters.size(), 4u) << "the hero, a companion and the pack";
    const auto [from, to] = range_of("onto the King's road");
    ASSERT_NE(from, npos);
    std::size_t drew_near = npos, announced = npos;
    for (std::size_t i = from; i < to; ++i) {
        if (drew_near == npos && lines[i].ends_with("draw near!")) drew_near = i;
        if (lines[i].ends_with("strike first!") || lines[i].ends_with("strikes first!")) announced = i;
    }
    ASSERT_NE(drew_near, npos) << said_in_step(0);
    std::string first;
    for (std::size_t i = (announced == npos ? drew_near : announced) + 1; i < to && first.empty(); ++i)
        first = acting(lines[i]);
    ASSERT_NE(first, "") << text_of(drew_near, to);
    const std::string& companion = fighters[1];
    EXPECT_EQ(first == companion, c.companion_first) << text_of(drew_near, to);
    if (c.companion_first) {
        EXPECT_EQ(announced, npos) << "an enemy was said to strike first:\n" << text_of(drew_near, to);
    } else {
        ASSERT_NE(announced, npos) << text_of(drew_near, to);
        EXPECT_NE(lower(lines[announced]).find(lower(first)), std::string::npos)
            << first << " struck first, but was not said to:\n" << text_of(drew_near, to);
    }
}

INSTANTIATE_TEST_SUITE_P(Companions, FirstStrikes,
                         ::testing::Values(FirstStrike{"quicker_than_the_pack", 500, true},
                                           FirstStrike{"slower_than_the_pack", 1, false}),
                         [](const ::testing::TestParamInfo<FirstStrike>& i) { return std::string(i.param.what); });

// A companion who guards another steps in for them, awake; asleep, whatever put it to sleep, it
// steps in for no one. The pack strikes for nothing and does not fall, so the fight runs on until
// the guarded companion has been gone for three times.
class Guards : public Companions, public ::testing::WithParamInterface<bool> {};

TEST_P(Guards, a_companion_asleep_does_not_step_in_to_protect_the_one_it_guards) {
    const bool asleep = GetParam();
    attack_every_round();
    hire_and_meet_the_pack(2, [] {
        for (const auto& [id, record] : tables::monsters_by_id)
            if (record && id.starts_with("wolf")) {
                (*record)["ap"] = 0;
                (*record)["hp"] = 100000;
            }
    });
    std::string guard, guarded;
    step("the guard set", [this, asleep, &guard, &guarded] {
        if (player.enemies.empty() || player.allies.size() != 2) return false;
        note_the_fighters();
        guard = player.allies[0]->name;
        guarded = player.allies[1]->name;
        player.allies[0]->guarding = fighter(player.allies[1]);
        player.allies[0]->abilities.clear();
        player.allies[0]->spells.clear();
        if (asleep) player.allies[0]->sleeping = 100000;
        return true;
    }).press(SDLK_UNKNOWN);
    step("the guarded one gone for", [this, &guarded] {
        const auto [from, to] = range_of("the guard set");
        int times = 0;
        for (std::size_t i = from; i < lines.size(); ++i) {
            const std::string who = acting(lines[i]);
            if (who != "" && who != player.name && who != fighters[1] && who != fighters[2] &&
                lines[i].find(guarded) != std::string::npos)
                ++times;
            if (lines[i].find("steps in to protect " + guarded) != std::string::npos) ++times;
        }
        return times >= 3;
    })
        .after(0.5)
        .chord(SDLK_LALT, SDLK_F4);
    // A fight's menu that opens as the quit is pressed drops it, and asks again.
    for (int i = 0; i < 3; ++i) keys->after(1.0).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(600), 0);
    const auto [from, to] = range_of("the guard set");
    ASSERT_NE(from, npos);
    std::size_t stepped_in = 0;
    for (std::size_t i = from; i < lines.size(); ++i)
        // The guard's own stepping in: the one it guards may guard the hero in its turn.
        if (lines[i].find(guard + " steps in to protect ") != std::string::npos) ++stepped_in;
    if (asleep)
        EXPECT_EQ(stepped_in, 0u) << guard << " was asleep:\n" << text_of(from, lines.size());
    else
        EXPECT_GT(stepped_in, 0u) << guard << " was awake:\n" << text_of(from, lines.size());
}

INSTANTIATE_TEST_SUITE_P(Companions, Guards, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "asleep" : "awake"; });

// A critical blow is praised with "Excellent move!" when the hero or a companion lands it, and not
// when an enemy lands one on them. The pack strikes for little and does not fall, and the party
// cannot fall, so the fight runs on until the hero, the companion and the wolves have each landed
// criticals; each is heard, and the one before it is praised or not by the side that struck.
TEST_F(Companions, excellent_move_praises_a_critical_blow_of_the_party_and_never_one_of_an_enemy) {
    attack_every_round();
    hire_and_meet_the_pack(1, [] {
        for (const auto& [id, record] : tables::monsters_by_id)
            if (record && id.starts_with("wolf")) {
                (*record)["ap"] = 0;
                (*record)["hp"] = 100000;
            }
        player.hp = {100000, 100000};
        ally_entry* companion = player.roster.find(player.party.front());
        companion->max_hp = companion->hp = Number(100000);
    });
    // The one who struck a critical blow, by its line ("%n lands a devastating attack", "%p is
    // devastated by %n's attack", "%p suffers critical damage from %n's attack"), or "".
    auto striker = [](const std::string& line) -> std::string {
        for (const char* before : {" is devastated by ", " suffers critical damage from "})
            if (const std::size_t at = line.find(before); at != std::string::npos && line.ends_with("'s attack"))
                return line.substr(at + std::strlen(before), line.size() - at - std::strlen(before) - 9);
        if (line.ends_with(" lands a devastating attack")) return line.substr(0, line.size() - 27);
        return "";
    };
    std::map<std::string, int> criticals;
    step("the fight on", [this] {
        if (player.enemies.empty() || player.allies.empty()) return false;
        note_the_fighters();
        return true;
    }).press(SDLK_UNKNOWN);
    step("criticals on every side", [this, &criticals, striker] {
        const auto [from, to] = range_of("the fight on");
        criticals.clear();
        for (std::size_t i = from; i < lines.size(); ++i)
            if (const std::string who = striker(lines[i]); !who.empty()) ++criticals[who];
        const bool a_wolf = std::any_of(fighters.begin() + 2, fighters.end(),
                                        [&](const std::string& f) { return criticals.contains(f); });
        return criticals.contains(fighters[0]) && criticals.contains(fighters[1]) && a_wolf;
    })
        .after(0.5)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(900), 0);
    const auto [from, to] = range_of("the fight on");
    ASSERT_NE(from, npos);
    ASSERT_GE(fighters.size(), 3u) << "the hero, a companion and the pack";
    struct Side {
        const char* who;
        bool praised;
    };
    for (const Side& side : {Side{"the hero", true}, Side{"the companion", true}, Side{"a wolf", false}}) {
        SCOPED_TRACE(side.who);
        int heard = 0;
        for (std::size_t i = from + 1; i < lines.size(); ++i) {
            const std::string who = striker(lines[i]);
            const std::size_t at = std::find(fighters.begin(), fighters.end(), who) - fighters.begin();
            if (who.empty() || at == fighters.size()) continue;
            const std::string of = at == 0 ? "the hero" : at == 1 ? "the companion" : "a wolf";
            if (of != side.who) continue;
            ++heard;
            EXPECT_EQ(lines[i - 1] == "Excellent move!", side.praised) << text_of(i - 3, i + 1);
        }
        EXPECT_GT(heard, 0) << "no critical blow heard";
    }
}


// A sleeper whose turns come one after the other, the last of one round and the first of the next,
// is not said to be asleep twice running, and is still said to be asleep on its other turns. The
// hero and the companion sleep for many turns in the pack's fight, whose wolves strike for little
// and do not fall, until the hero wakes; all are as quick, so any of them may have a round's last
// turn and the next one's first.
TEST_F(Companions, a_sleeper_is_not_said_to_be_asleep_twice_running) {
    hire_and_meet_the_pack(1, [] {
        for (const auto& [id, record] : tables::monsters_by_id)
            if (record && id.starts_with("wolf")) {
                (*record)["ap"] = 0;
                (*record)["hp"] = 100000;
                (*record)["as"] = 100;
            }
        player.hp = {100000, 100000};
        player.agility = 100;
        player.sleeping = 60;
        ally_entry* companion = player.roster.find(player.party.front());
        companion->max_hp = companion->hp = Number(100000);
        companion->max_as = Number(100);
    });
    step("falling asleep", [this] {
        if (player.enemies.empty() || player.allies.empty()) return false;
        note_the_fighters();
        player.allies[0]->sleeping = 60;
        return true;
    }).press(SDLK_UNKNOWN);
    step("awake at the menu", [this] {
        return heard_since_last("You wake up!") && lines.back().starts_with("Attack (1 of ");
    })
        .after(0.5)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(900), 0);
    const auto [from, to] = range_of("falling asleep");
    ASSERT_NE(from, npos);
    ASSERT_GE(fighters.size(), 2u);
    for (const std::string& line : {std::string("You are asleep."), fighters[1] + " is asleep."}) {
        SCOPED_TRACE(line);
        int said = 0;
        for (std::size_t i = from; i < lines.size(); ++i) {
            if (lines[i] != line) continue;
            ++said;
            EXPECT_NE(lines[i - 1], line) << "twice running:\n" << text_of(i - 4, i + 1);
        }
        EXPECT_GT(said, 5) << "the sleeper's other turns are said";
    }
}


// Escape in the lists of the hero's turn, each reached by the keys in the pack's fight with the hero
// the slowest of it, so the turn's end is heard as the next fighter's blow: the bag's list goes back
// to the turn's menu; the target of a blow, the spells and the one a spell is to help end the turn,
// nothing done and nothing spent. The README says so of each.
struct FightList {
    const char* what;
    std::vector<std::string> picks;  // the entries chosen to reach it
    const char* prompt;
    bool turn_goes_on;
};
void PrintTo(const FightList& c, std::ostream* out) { *out << c.what; }

class FightLists : public Companions, public ::testing::WithParamInterface<FightList> {};

TEST_P(FightLists, escape_in_a_list_of_the_heros_turn_does_what_the_readme_says) {
    const FightList c = GetParam();
    auto picks = std::make_shared<std::deque<std::string>>(c.picks.begin(), c.picks.end());
    auto escaped_at = std::make_shared<std::size_t>(npos);
    auto answered = std::make_shared<std::size_t>(0);
    int mp = -1, potions = -1;
    events::add_read_wrapper([this, picks, escaped_at, answered, c](const events::Read& read,
                                                                     const events::Reader& previous) {
        if (fighters.empty() && !player.enemies.empty() && !player.allies.empty()) note_the_fighters();
        if (player.enemies.empty() || lines.size() == *answered || *escaped_at != npos || lines.empty())
            return previous(read);
        const std::string& last = lines.back();
        auto press = [&](SDL_Keycode key) {
            *answered = lines.size();
            events::post(events::Event::key_down(key, KMOD_NONE, ""));
            events::post(events::Event::key_up(key));
        };
        const bool entry = last.ends_with(")") && last.find(" of ") != std::string::npos;
        if (picks->empty() && entry && lines.size() >= 2 && lines[lines.size() - 2] == c.prompt) {
            *escaped_at = lines.size();
            press(SDLK_ESCAPE);
        } else if (!picks->empty() && entry) {
            if (lower(last).rfind(lower(picks->front()), 0) == 0) {
                picks->pop_front();
                press(SDLK_RETURN);
            } else {
                press(SDLK_DOWN);
            }
        }
        return previous(read);
    });
    hire_and_meet_the_pack(1, [&] {
        for (const auto& [id, record] : tables::monsters_by_id)
            if (record && id.starts_with("wolf")) {
                (*record)["ap"] = 0;
                (*record)["hp"] = 100000;
            }
        player.agility = 1;
        player.roster.find(player.party.front())->max_as = Number(5);
        player.spells = {"heal"};
        player.mp = {10, 10};
        bag.items.push_back("a red potion");
        mp = player.mp[0];
        potions = static_cast<int>(std::count(bag.items.begin(), bag.items.end(), "a red potion"));
    });
    step("after the Escape", [this, escaped_at] {
        if (*escaped_at == npos) return false;
        for (std::size_t i = *escaped_at; i < lines.size(); ++i) {
            if (lines[i].starts_with("Health: ")) return true;
            if (!acting(lines[i]).empty() && acting(lines[i]) != player.name) return true;
        }
        return false;
    })
        .after(0.5)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    ASSERT_NE(*escaped_at, npos) << "the list was never reached";
    std::string next;
    for (std::size_t i = *escaped_at; i < lines.size() && next.empty(); ++i)
        next = lines[i].starts_with("Health: ") ? "the turn's menu" : acting(lines[i]);
    EXPECT_EQ(next == "the turn's menu", c.turn_goes_on) << next << ":\n" << text_of(*escaped_at - 2, lines.size());
    EXPECT_EQ(player.mp[0], mp) << "no magic spent";
    EXPECT_EQ(std::count(bag.items.begin(), bag.items.end(), "a red potion"), potions) << "no potion used";

    // The README's line on a fight's lists names this list in the clause that says what Escape does.
    std::ifstream in(std::string(GRAVINDOR_SOURCE_DIR) + "/README.md");
    const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t begins = readme.find("In a fight, ");
    ASSERT_NE(begins, std::string::npos) << "the README has no paragraph on Escape in a fight's lists";
    std::string said = readme.substr(begins, readme.find("\n\n", begins) - begins);
    std::replace(said.begin(), said.end(), '\n', ' ');
    std::string clause;
    for (std::size_t from = 0; from < said.size() && clause.empty();) {
        const std::size_t to = std::min(said.find(';', from), said.size());
        if (said.substr(from, to - from).find(std::string("\"") + c.prompt + "\"") != std::string::npos)
            clause = said.substr(from, to - from);
        from = to + 1;
    }
    ASSERT_FALSE(clause.empty()) << "the README's line does not name \"" << c.prompt << "\": " << said;
    EXPECT_NE(clause.find(c.turn_goes_on ? "goes back to your turn's menu" : "ends your turn"), std::string::npos)
        << clause;
}

INSTANTIATE_TEST_SUITE_P(
    Companions, FightLists,
    ::testing::Values(FightList{"the_bag", {"Use an item"}, "Select an item.", true},
                      FightList{"a_blows_target", {"Attack"}, "Choose a target", false},
                      FightList{"the_spells", {"Cast a spell"}, "Select a spell.", false},
                      FightList{"whom_a_heal_helps", {"Cast a spell", "heal"}, "Who should this help?", false}),
    [](const ::testing::TestParamInfo<FightList>& i) { return std::string(i.param.what); });

}  // namespace
}  // namespace journeys
