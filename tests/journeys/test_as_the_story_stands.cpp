// The world's lines as the story stands: the queen sends a knight home from the quest on after
// the prince, not back for the emerald; the ghost of Sir Aldwin, once the Warden has fallen, no
// longer says it holds him; the way out through a gate that is barred by night says when; the
// emerald's light says where it sets the hero down; X names the Hollow Warden from along the wall
// he stands in; and the journal's list comes back on the quest just read.
// And the lines and keys as players by ear met them: X in a room of the 3D view says the room's
// summary again among what is around; facing a way in with a hanging on the wall beside it names
// the way, not the hanging; the journal's page follows the story once the thing it tells of is
// found; after the quest's end Sir Bertil speaks to a finished hero; Escape at a shop's empty count
// goes back to the wares; and the quit question starts its sentences with capitals.
#include <algorithm>
#include <fstream>
#include <set>

#include "base/game_clock.h"
#include "hero/bag.h"
#include "tests/journeys/demo_quest.h"
#include "window/speech_routing.h"
#include "world_sound/world_sound.h"

namespace journeys {
namespace {

Json asset(const std::string& name) {
    std::ifstream in(std::string(GRAVINDOR_SOURCE_DIR) + "/content/world/assets/" + name);
    return Json::parse(in);
}

// An hour of the clock as the guards say it: "ten at night", "six in the morning".
std::string hour_words(int hour) {
    static const char* const words[] = {"twelve", "one", "two",   "three",  "four",   "five",
                                        "six",    "seven", "eight", "nine", "ten", "eleven"};
    const char* part = hour < 12 ? " in the morning" : hour < 18 ? " in the afternoon" : " at night";
    return std::string(words[hour % 12]) + part;
}

class AsTheStoryStands : public DemoQuest {};

// The throne room after the quest's end, the emerald home: the queen speaks of the prince, and
// none of her lines sends the knight to the chests or back for the emerald.
TEST_F(AsTheStoryStands, after_the_quests_end_the_queen_sends_the_knight_after_the_prince) {
    new_game("aria");
    read_on();
    place("before the queen", 0, 5, 9, "up", [this] {
        if (!said_since("Throne room", npos)) return false;
        player.quests = {{"Chaos Rising", 3}, {"The Prince's Trail", 3}};
        player.rank = "Knight";
        return true;
    });
    enter("talking to the queen", {"No", "Yes"});
    step("done").after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    const auto [from, to] = range_of("talking to the queen");
    ASSERT_NE(from, npos);
    const std::string said = text_of(from, to);
    EXPECT_NE(said.find("The Brandkeep burns again because of you"), std::string::npos) << said;
    for (const Json& line : asset("npcs.json")[0]["talk"])
        EXPECT_EQ(said.find(line.get<std::string>().substr(0, 30)), std::string::npos)
            << "the queen still says: " << line << "\n" << said;
}

// Before the bars after the Warden has fallen: the ghost of Sir Aldwin speaks of his freedom and
// of the prince gone on, and no longer of the Warden holding him.
TEST_F(AsTheStoryStands, once_the_warden_has_fallen_the_ghost_no_longer_says_it_holds_him) {
    new_game("aria");
    read_on();
    place("before the ghost", 4, 13, 12, "right", [this] {
        if (!said_since("Throne room", npos)) return false;
        player.quests = {{"Chaos Rising", 1}, {"The Prince's Trail", 3}};
        return true;
    });
    enter("talking to the ghost");
    step("done").after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    const auto [from, to] = range_of("talking to the ghost");
    ASSERT_NE(from, npos);
    const std::string said = text_of(from, to);
    EXPECT_NE(said.find("I am free"), std::string::npos) << said;
    for (const Json& line : asset("npcs.json")) {
        if (line.value("id", "") != "aldwin_ghost") continue;
        for (const Json& old : line["talk"])
            EXPECT_EQ(said.find(old.get<std::string>().substr(0, 30)), std::string::npos)
                << "the ghost still says: " << old << "\n" << said;
    }
}

// Every way through a gate with opening hours has its way out the other side, which lands the
// hero in front of it: going out by day, that way says when the gate is barred and opened again.
TEST_F(AsTheStoryStands, going_out_by_day_through_a_gate_barred_at_night_says_when_it_is_barred) {
    struct WayOut {
        int map;
        Tile at;
        std::string name;
        int closes;
    };
    std::vector<WayOut> ways;
    const Json exits = asset("exits.json");
    for (const Json& timed : exits) {
        if (!timed.contains("close_time")) continue;
        const int world = timed["world"].get<int>();
        const Tile door{timed["coords"][0].get<int>(), timed["coords"][1].get<int>()};
        for (const Json& out : exits)
            if (out.value("dest", -1) == world &&
                std::max(std::abs(out["dx"].get<int>() - door[0]), std::abs(out["dy"].get<int>() - door[1])) == 1)
                ways.push_back({out["world"].get<int>(), {out["coords"][0].get<int>(), out["coords"][1].get<int>()},
                                out["name"].get<std::string>(), timed["close_time"][0].get<int>()});
    }
    ASSERT_FALSE(ways.empty()) << "the castle gate is barred at night";
    new_game("aria");
    read_on();
    for (const WayOut& w : ways) {
        // Two steps in front of it, facing it (every such way stands on its map's edge).
        const std::string facing = w.at[1] == 0 ? "down" : "up";
        const int from_y = w.at[1] == 0 ? 2 : w.at[1] - 2;
        place("before " + w.name, w.map, w.at[0], from_y, facing, [this] { return said_since("Throne room", npos); });
        keys->after(0.5).hold(SDLK_UP, 0.8);
        step("through " + w.name, [w] { return player.map != w.map; }).after(1.0).press(SDLK_UNKNOWN);
    }
    step("done").after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    for (const WayOut& w : ways) {
        const auto [from, to] = range_of("through " + w.name);
        ASSERT_NE(from, npos) << w.name;
        const std::string said = text_of(range_of("before " + w.name).first, to);
        EXPECT_NE(said.find("at " + hour_words(w.closes)), std::string::npos) << w.name << ":\n" << said;
        EXPECT_NE(said.find("dawn"), std::string::npos) << w.name << ":\n" << said;
    }
}

// Into the emerald's light from the vault: the game says the map and the part of it the light
// sets the hero down in, as R says them, before any key asks.
TEST_F(AsTheStoryStands, the_emeralds_light_says_where_it_sets_the_hero_down) {
    new_game("aria");
    read_on();
    place("in the vault with the emerald", 6, 5, 5, "down", [this] {
        if (!said_since("Throne room", npos)) return false;
        bag.treasures.push_back("the Earth Emerald");
        return true;
    });
    walk_and_choose("into the emerald's light", 6, {5, 3}, {"Let the light"});
    step("set down", [] { return player.map == 3 && settled(); }).after(1.0).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    ASSERT_EQ(player.map, 3);
    const auto [from, to] = range_of("into the emerald's light");
    const std::string said = text_of(from, lines.size());
    const std::size_t light = said.find("The light closes around you, warm as a hearth.");
    ASSERT_NE(light, std::string::npos) << said;
    const std::size_t map_named = said.find("The Vale of Gravindor", light);
    EXPECT_NE(map_named, std::string::npos) << said;
    EXPECT_NE(said.find("The barrow field", map_named == std::string::npos ? light : map_named), std::string::npos)
        << said;
}

// The Hollow Warden stands in the gap of the wall between the hall of names and the antechamber.
// From every tile along that wall on either side of him, X names him: the look at him from along
// the wall grazes it, but the ground before him is in sight.
TEST_F(AsTheStoryStands, x_names_the_warden_in_his_walls_gap_from_along_the_wall_on_either_side) {
    const Json maps = asset("worlds.json");
    const Json& crypt = maps[4];
    const Json* warden = nullptr;
    const Json obstacles = asset("obstacles.json");
    for (const Json& o : obstacles)
        if (o.value("id", "") == "crypt_warden") warden = &o;
    ASSERT_TRUE(warden);
    const Tile at{(*warden)["coords"][0].get<int>(), (*warden)["coords"][1].get<int>()};
    auto open = [&](Tile t) {
        const Json& c = crypt["coords"];
        if (t[0] <= c[0].get<int>() || t[0] >= c[1].get<int>() || t[1] <= c[2].get<int>() || t[1] >= c[3].get<int>())
            return false;
        if (t == at) return false;
        for (const Json& h : crypt["wall_holes"])
            if (h[0].get<int>() == t[0] && h[1].get<int>() == t[1]) return true;
        for (const Json& wall : crypt["walls"])
            if (in_wall(t, wall) && !(wall.size() > 2 && wall[2].value("outline", false))) return false;
        return true;
    };
    // Along the wall on either side of him: the open run of each row beside him, four paces out.
    std::set<Tile> stands;
    for (const int dy : {-1, 1})
        for (const int way : {-1, 1})
            for (Tile t{at[0], at[1] + dy}; open(t) && std::abs(t[0] - at[0]) <= 4; t[0] += way) stands.insert(t);
    ASSERT_GE(stands.size(), 12u);
    new_game("aria");
    for (const Tile& t : stands) {
        const std::string where = std::to_string(t[0]) + ", " + std::to_string(t[1]);
        place("at " + where, 4, t[0], t[1], "up", [this] { return said_since("Throne room", npos); });
        keys->after(1.0).press(SDLK_x);
        step_after("after X at " + where, "Press any key to continue.").after(0.3).press(SDLK_SPACE);
    }
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(120), 0);
    for (const Tile& t : stands) {
        const std::string where = std::to_string(t[0]) + ", " + std::to_string(t[1]);
        EXPECT_TRUE(heard_in("at " + where, "The Hollow Warden is ")) << "X at " << where << " said:\n"
                                                                       << text_of(range_of("at " + where).first,
                                                                                  range_of("at " + where).second);
    }
}

// The journal's list of quests, left by reading one: it comes back on the quest just read, so
// Escape or another Return starts from there.
TEST_F(AsTheStoryStands, the_journals_list_comes_back_on_the_quest_just_read) {
    new_game("aria");
    place("with the letter", 1, 10, 8, "up", [this] {
        if (!said_since("Throne room", npos)) return false;
        player.quests = {{"Chaos Rising", 1}, {"The Prince's Trail", 1}};
        return true;
    });
    keys->after(0.5).press(SDLK_j);
    press_after("the quests", "Quest information (1 of 3)");
    step_after("the list", "Select a quest").after(0.5).press(SDLK_DOWN);
    press_after("the second quest", "The Prince's Trail (2 of 2)");
    step_after("read", "Press any key to continue.").after(0.3).press(SDLK_SPACE);
    step_after("back in the list", "Select a quest").after(0.5).press(SDLK_ESCAPE);
    step("done").after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    std::vector<std::string> entries = said_in("read", "");
    for (const std::string& line : said_in("back in the list", "")) entries.push_back(line);
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [](const std::string& l) { return l.ends_with(" of 2)"); });
    ASSERT_NE(entry, entries.end()) << text_of(range_of("read").first, lines.size());
    EXPECT_EQ(*entry, "The Prince's Trail (2 of 2)");
}

class LinesAndKeys : public AsTheStoryStands {
  protected:
    // Begins a step once a line holding `part` has been said since the step before began.
    events::ScriptedSource& step_on(const std::string& name, const std::string& part) {
        return step(name, [this, part] { return heard_since_last(part); });
    }
};

TEST_F(LinesAndKeys, x_in_a_room_of_the_3d_view_says_its_summary_again_among_what_is_around) {
    if (!in_3d()) GTEST_SKIP() << "the flat window sums up no room";
    new_game("aria");
    step("the view sums up the throne room", [this] { return heard_since_last("The room has "); })
        .press(SDLK_UNKNOWN);
    step("the readout").after(1.0).press(SDLK_x);
    step_after("read through", "Press any key to continue.").after(0.3).press(SDLK_SPACE);
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    // The summary the view said on arriving, before X.
    std::vector<std::string> summary;
    for (std::size_t i = 0; i < range_of("the readout").first && i < lines.size(); ++i)
        if (lines[i].rfind("The room has ", 0) == 0) summary.push_back(lines[i]);
    ASSERT_EQ(summary.size(), 1u) << text_of(0, lines.size());
    EXPECT_EQ(said_in("the readout", "The room has "), summary) << text_of(range_of("the readout").first, lines.size());
}

// A tile open in a wall beside a hanging on it, as the maps' walls and hangings are written.
struct WayBesideHanging {
    int map;
    Tile gap;
    Tile face;
};

std::vector<WayBesideHanging> ways_beside_hangings() {
    std::ifstream in(std::string(GRAVINDOR_SOURCE_DIR) + "/content/world/assets/worlds.json");
    const Json maps = Json::parse(in);
    const std::map<std::string, Tile> faces = {{"n", {0, 1}}, {"s", {0, -1}}, {"e", {1, 0}}, {"w", {-1, 0}}};
    std::vector<WayBesideHanging> out;
    for (std::size_t m = 0; m < maps.size(); ++m) {
        const Json& loc = maps[m];
        if (!loc.contains("coords")) continue;
        const Json holes = loc.value("wall_holes", Json::array()), walls = loc.value("walls", Json::array());
        const Json& c = loc["coords"];
        auto open = [&](Tile t) {
            if (t[0] < c[0].get<int>() || t[0] > c[1].get<int>() || t[1] < c[2].get<int>() || t[1] > c[3].get<int>())
                return false;
            return std::any_of(holes.begin(), holes.end(),
                               [&](const Json& h) { return h[0].get<int>() == t[0] && h[1].get<int>() == t[1]; }) ||
                   std::none_of(walls.begin(), walls.end(), [&](const Json& w) { return in_wall(t, w); });
        };
        for (const Json& h : loc.value("hangings", Json::array())) {
            if (!h.contains("face") || !faces.contains(h["face"].get<std::string>())) continue;
            const Tile at{h["coords"][0].get<int>(), h["coords"][1].get<int>()};
            const Tile face = faces.at(h["face"].get<std::string>());
            // Along the wall the hanging is on: a step across its face.
            for (const int side : {1, -1}) {
                const Tile gap{at[0] + side * face[1], at[1] + side * face[0]};
                if (!open(at) && open(gap) && open({gap[0] + face[0], gap[1] + face[1]}))
                    out.push_back({static_cast<int>(m), gap, face});
            }
        }
    }
    return out;
}

// The facing an eighth of a turn to the left of the one that looks along `v`.
std::string left_of(Tile v) {
    return v[1] > 0 ? "upleft" : v[1] < 0 ? "downright" : v[0] > 0 ? "upright" : "downleft";
}

TEST_F(LinesAndKeys, turning_to_a_way_in_with_a_hanging_on_the_wall_beside_it_names_the_way) {
    const std::vector<WayBesideHanging> ways = ways_beside_hangings();
    ASSERT_FALSE(ways.empty()) << "the demo world has a way in beside a hanging (the crypt's antechamber)";
    new_game("aria");
    std::vector<std::vector<std::string>> hangings(ways.size());
    for (std::size_t i = 0; i < ways.size(); ++i) {
        const WayBesideHanging& w = ways[i];
        const Tile before{w.gap[0] + w.face[0], w.gap[1] + w.face[1]};
        const Tile into{-w.face[0], -w.face[1]};
        // The way is clear, as once what guards it has fallen (the crypt's Warden stands in his).
        place("before way " + std::to_string(i), w.map, before[0], before[1], left_of(into), [this, w] {
            if (!said_since("Throne room", npos)) return false;
            for (item* thing : item_list)
                if (dynamic_cast<obstacle*>(thing) && thing->location == &world_list[static_cast<std::size_t>(w.map)] &&
                    thing->covers(w.gap[0], w.gap[1]))
                    thing->do_destroy();
            return true;
        });
        step("turning to way " + std::to_string(i), [this, i, &hangings] {
            for (const auto& h : hangings_of(player.location)) hangings[i].push_back(h->name);
            return true;
        }).after(2.0).press(SDLK_RIGHT);
        step("turned to way " + std::to_string(i)).after(2.0).press(SDLK_UNKNOWN);
    }
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    for (std::size_t i = 0; i < ways.size(); ++i) {
        const WayBesideHanging& w = ways[i];
        const std::string at = world_list[static_cast<std::size_t>(w.map)].name() + " " + std::to_string(w.gap[0]) +
                               ", " + std::to_string(w.gap[1]);
        const std::string step_name = "turning to way " + std::to_string(i);
        const std::string said = text_of(range_of(step_name).first, range_of(step_name).second);
        for (const std::string& name : hangings[i])
            EXPECT_FALSE(heard_in(step_name, name)) << at << ": facing the way names " << name << "\n" << said;
        EXPECT_TRUE(!said_in(step_name, "The way ").empty() || !said_in(step_name, "The doorway ").empty())
            << at << ": facing the way does not name it\n"
            << said;
    }
}

// The Fire Ruby dug up where Arbourne said it slept: the journal's page of the Prince's Trail no
// longer sends the hero after it.
TEST_F(LinesAndKeys, the_journals_page_no_longer_tells_of_the_fire_ruby_once_it_is_found) {
    new_game("aria");
    place("where the ruby sleeps", 5, 1, 8, "left", [this] {
        if (!said_since("Throne room", npos)) return false;
        player.quests = {{"Chaos Rising", 1}, {"The Prince's Trail", 2}};
        return true;
    });
    keys->after(0.5).press(SDLK_SPACE);
    step("the ruby found", [this] { return heard_since_last("Fire Ruby"); }).after(1.5).press(SDLK_j);
    press_after("the quests", "Quest information (1 of 3)");
    step_after("the list", "Select a quest").after(0.5).press(SDLK_DOWN);
    press_after("the page", "The Prince's Trail (2 of 2)");
    step_after("read", "Press any key to continue.").after(0.3).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(90), 0);
    const auto [from, to] = range_of("the page");
    ASSERT_NE(from, npos) << text_of(0, lines.size());
    const std::string page = text_of(from, to);
    EXPECT_NE(page.find("Arbourne says the prince went into the Hollowmere barrow"), std::string::npos) << page;
    EXPECT_EQ(page.find("something red sleeps"), std::string::npos) << page;
}

// Sir Bertil spoken to after the quest's end, the Brandkeep burning again: none of his lines is
// the worry of the quest's first day.
TEST_F(LinesAndKeys, after_the_quests_end_sir_bertil_speaks_to_a_finished_hero) {
    new_game("aria");
    read_on();
    place("before Sir Bertil", 0, 7, 5, "right", [this] {
        if (!said_since("Throne room", npos)) return false;
        player.quests = {{"Chaos Rising", 3}, {"The Prince's Trail", 3}};
        player.rank = "Knight";
        return true;
    });
    enter("talking to Sir Bertil");
    step("done").after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    const auto [from, to] = range_of("talking to Sir Bertil");
    ASSERT_NE(from, npos);
    const std::string said = text_of(from, to);
    EXPECT_NE(said.find("Bertil"), std::string::npos) << said;
    EXPECT_EQ(said.find("never seen Her Majesty so worried"), std::string::npos) << said;
}

// Escape at the shop's count with nothing typed goes back to the wares, as Escape at any empty
// entry goes back; it is no entry cleared again and again.
TEST_F(LinesAndKeys, escape_at_a_shops_empty_count_goes_back_to_the_wares) {
    new_game("aria");
    place("at Greta's counter", 2, 24, 9, "down", [this] {
        if (!said_since("Throne room", npos)) return false;
        bag.gold = 100;
        return true;
    });
    keys->after(0.3).press(SDLK_RETURN);
    press_after("the stock", "Buy (1 of 3)");
    step_on("the tunic", "A padded tunic, 20 gold.").after(0.3).press(SDLK_RETURN);
    step_after("how many", "How many padded tunics would you like? You can afford up to 5.")
        .after(0.5)
        .press(SDLK_ESCAPE);
    step("escaped").after(2.0).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    const auto [from, to] = range_of("how many");
    ASSERT_NE(from, npos) << text_of(0, lines.size());
    EXPECT_FALSE(heard_in("how many", "Entry cleared.")) << text_of(from, to);
    EXPECT_TRUE(heard_in("how many", "A padded tunic, 20 gold.")) << "not back in the wares\n" << text_of(from, to);
}

// The question before the game closes, asked from the map's pause menu and from a fight's turn,
// is one text whose sentences each begin with a capital.
TEST_F(LinesAndKeys, the_quit_question_begins_each_of_its_sentences_with_a_capital) {
    new_game("aria");
    // In a menu, the pause menu here, F4 asks whether to quit.
    step("the pause menu", [this] { return said_since("Throne room", npos); }).after(0.5).press(SDLK_ESCAPE);
    step("asking to quit").after(2.0).press(SDLK_F4);
    step("the question").after(3.0).press(SDLK_DOWN);
    keys->after(0.5).press(SDLK_RETURN);
    step("done").after(1.0).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    const std::vector<std::string> asked = said_in("asking to quit", "Warning!");
    ASSERT_FALSE(asked.empty()) << text_of(range_of("asking to quit").first, lines.size());
    for (const std::string& q : asked)
        for (std::size_t i = 0; i + 2 < q.size(); ++i)
            if ((q[i] == '.' || q[i] == '!' || q[i] == '?') && q[i + 1] == ' ') {
                EXPECT_TRUE(std::isupper(static_cast<unsigned char>(q[i + 2]))) << "\"" << q << "\" at " << i;
            }
}

}  // namespace
}  // namespace journeys
