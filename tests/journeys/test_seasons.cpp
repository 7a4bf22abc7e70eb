// The seasons walked: at Christmas the decorations stand off the straight way a player walks from
// where they come into a place to where they leave it, so a held arrow goes through as in July; a
// December or an October start dresses the world in either window, from the first arrival of a new
// game on, and the cheat dresses it out of season.
#include <algorithm>

#include "tests/journeys/journey_fixture.h"

namespace journeys {
namespace {

class Seasons : public Journey {
  protected:
    void TearDown() override {
        Journey::TearDown();
        game_clock::set_local_date(std::nullopt);
    }
    // A line said during the step called `name` that begins with `start`, or nothing.
    std::optional<std::string> said_starting(const std::string& name, const std::string& start) const {
        const auto [from, to] = range_of(name);
        for (std::size_t i = from; i < to && i < lines.size(); ++i)
            if (lines[i].rfind(start, 0) == 0) return lines[i];
        return std::nullopt;
    }
    // Begins a step once a line beginning with `start` has been said since the step called `since`
    // began.
    events::ScriptedSource& step_after_start(const std::string& name, const std::string& start,
                                             const std::string& since) {
        return step(name, [this, start, since] {
            const std::size_t from = range_of(since).first;
            if (from == npos) return false;
            for (std::size_t i = from; i < lines.size(); ++i)
                if (lines[i].rfind(start, 0) == 0) return true;
            return false;
        });
    }
};

TEST_F(Seasons, holding_down_from_the_castle_stair_walks_the_hall_to_the_gate_at_christmas) {
    game_clock::set_local_date(game_clock::LocalDate{2026, 12, 25});
    new_game("aria");
    start_the_season();
    // Facing the stair, the down arrow walks the hero backwards, south through the hall.
    place("holding down from the stair", 1, 10, 13, "up");
    keys->after(0.5).hold(SDLK_DOWN, 14.0);
    step("before the gate",
         [] {
             return player.coords == gravindor::Tile{10, 1};
         })
        .after(0.5)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(60), 0);
    expect_said("holding down from the stair", "Entering the gatehouse");
    EXPECT_EQ(player.location->name(), "Brandkeep Castle");
    EXPECT_EQ(player.coords, (gravindor::Tile{10, 1}));
}

// The throne room's own line in the 3D view, before what the season put there.
const std::string THRONE_ROOM = "The room has two windows, a tapestry, a banner, a throne, a rug and a chandelier.";

// A place the hero is set down in: what is said on arriving there (after the room's own line in
// the 3D view, indoors), and lines its X readout says from there.
struct Place {
    const char* what;
    int map;
    int x, y;
    const char* facing;
    bool indoors;
    const char* arrival;
    std::vector<std::string> heard;
};
// A season's start: its date, its places in the order walked, and the thing with a gift in the
// throne room with Return pressed on it twice: what the first press gives, and that the second
// gives nothing.
struct SeasonStart {
    const char* name;
    game_clock::LocalDate date;
    std::vector<Place> places;
    int gift_x, gift_y;
    const char* gift_facing;
    const char* given;   // the start of the line that says what was given
    std::vector<std::string> again;  // one of these is said on the second press
};

class SeasonFromStartUp : public Seasons, public ::testing::WithParamInterface<SeasonStart> {};

// No step of these hands the game to the seasons: the game's own start-up does, in either window.
TEST_P(SeasonFromStartUp, dresses_the_world_says_so_on_arrival_and_gives_its_gifts_once) {
    const SeasonStart& s = GetParam();
    game_clock::set_local_date(s.date);
    attack_every_round();
    gravindor::Tile stood{-1, -1};
    // The opening is heard out, as a player by ear hears it: longer than the 3D view waits to tell
    // the room it is played in.
    new_game("aria", 3.0);
    for (const Place& p : s.places) {
        // The throne room is where the opening leaves the hero; the 3D view tells its room a moment
        // after the map is shown.
        place(p.what, p.map, p.x, p.y, p.facing, [this] { return said_since("Throne room", npos); });
        keys->after(3.5).press(SDLK_x);
        step_after(std::string("after ") + p.what, "Press any key to continue.").after(0.5).press(SDLK_UNKNOWN);
        if (p.map != 0) continue;
        place("before the gift", 0, s.gift_x, s.gift_y, s.gift_facing);
        keys->after(1.0).press(SDLK_RETURN);
        step_after_start("the gift taken", s.given, "before the gift").after(4.0).press(SDLK_RETURN);
        // The thing with the gift stands in the way as a wall does.
        step("walking into the gift").after(4.0).hold(SDLK_UP, 0.15);
        keys->after(1.5).press(SDLK_UNKNOWN);
        step("after walking into the gift", [&stood] {
            stood = player.coords;
            return true;
        }).press(SDLK_UNKNOWN);
    }
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(90), 0);

    for (const Place& p : s.places) {
        const std::string arrival =
            in_3d() && p.indoors ? THRONE_ROOM + " " + p.arrival : std::string(p.arrival);
        // The throne room is arrived in at the opening's end, before the first place's step.
        const bool first = p.map == 0;
        const auto [from, to] = range_of(p.what);
        const std::size_t start = first ? 0 : from;
        EXPECT_TRUE(std::find(lines.begin() + static_cast<long>(std::min(start, lines.size())),
                              lines.begin() + static_cast<long>(std::min(to, lines.size())),
                              arrival) != lines.begin() + static_cast<long>(std::min(to, lines.size())))
            << s.name << ", " << p.what << ": not said on arrival: \"" << arrival << "\"; it said:\n"
            << text_of(first ? (from > 12 ? from - 12 : 0) : from, to);
        for (const std::string& line : p.heard) expect_said(p.what, line);
    }
    EXPECT_TRUE(said_starting("before the gift", s.given)) << s.name << ": nothing was given";
    EXPECT_FALSE(said_starting("the gift taken", s.given)) << s.name << ": given twice";
    const auto [from, to] = range_of("the gift taken");
    bool again = false;
    for (std::size_t i = from; i < to && i < lines.size(); ++i)
        again = again || std::find(s.again.begin(), s.again.end(), lines[i]) != s.again.end();
    EXPECT_TRUE(again) << s.name << ": the second press; it said:\n" << text_of(from, to);
    EXPECT_EQ(stood, (gravindor::Tile{s.gift_x, s.gift_y})) << s.name << ": the hero walked into the gift's tile";
}

const Place THRONE_AT_CHRISTMAS = {
    "the throne room",
    0, 5, 3, "up", true,
    "Garlands, ribbons and lights are strung along the walls and a decorated Christmas tree stands in a corner.",
    {"The grand Christmas tree is 4 paces behind you and to the right.",
     "The Christmas tree is 5 paces ahead and to the left."}};
const Place THRONE_AT_HALLOWEEN = {
    "the throne room",
    0, 5, 3, "up", true,
    "Jack-o'-lanterns grin and glow and cobwebs hang in the corners.",
    {"Aunt Agatha the friendly ghost is 4 paces ahead and to the left.",
     "The jack-o'-lantern is 4 paces behind you and to the right.",
     "The jack-o'-lantern is 5 paces ahead and to the left."}};

INSTANTIATE_TEST_SUITE_P(
    Seasons, SeasonFromStartUp,
    ::testing::Values(
        SeasonStart{"December",
                    {2026, 12, 25},
                    {THRONE_AT_CHRISTMAS,
                     {"Emberwick's square", 2, 14, 10, "up", false,
                      "Snow drifts down and snowmen, snow women and snow kids stand about.",
                      {"The snowman is 1 pace ahead and to the left.", "The snowman is 5 paces behind you and to the left."}},
                     {"the Thornwood crossroads", 3, 30, 28, "up", false, "Snow drifts down.", {}}},
                    9, 2, "down",
                    "Inside are ",
                    {"Only crumpled wrapping paper lies under the tree now. You already opened your present "
                     "from it."}},
        SeasonStart{"October",
                    {2026, 10, 25},
                    {THRONE_AT_HALLOWEEN,
                     {"Emberwick's square", 2, 14, 10, "up", false,
                      "A cold, eerie fog lies over everything and jack-o'-lanterns grin and glow.",
                      {"Aunt Agatha the friendly ghost is 9 paces behind you and to the left."}},
                     {"the Thornwood crossroads", 3, 30, 28, "up", false, "A cold, eerie fog lies over everything.",
                      {}}},
                    3, 6, "left",
                    "The ghost drops ",
                    {"Ooooo, come back and chat again!", "Stay spooky, Squire Aria!", "Happy haunting!"}}),
    [](const ::testing::TestParamInfo<SeasonStart>& info) { return std::string(info.param.name); });

// Out of season the cheat puts the winter on: the throne room is told again with its trees, and X
// names them.
TEST_F(Seasons, the_christmas_cheat_in_july_dresses_the_throne_room_in_either_window) {
    game_clock::set_local_date(game_clock::LocalDate{2026, 7, 10});
    attack_every_round();
    new_game("aria");
    step("the cheat menu", [this] { return said_since("Throne room", npos); }).after(1.0).press(SDLK_F9);
    step_after("the cheat typed", "Enter your cheat code, you naughty cheater you! Type clear to clear your cheats.")
        .after(0.3)
        .type("plowtindrux");
    keys->after(0.2).press(SDLK_RETURN);
    step_after("the winter on",
               "Winter holiday mode is on. Trees, garlands, lights and snow, and watch the sky for a sleigh!")
        .after(3.5)
        .press(SDLK_UNKNOWN);
    place(THRONE_AT_CHRISTMAS.what, 0, 5, 3, "up");
    keys->after(1.0).press(SDLK_x);
    step_after("after the throne room", "Press any key to continue.").after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(60), 0);

    // Under the cheat the menorah's nights take turns by the day of the month: the 10th is the third.
    const std::string season =
        "Garlands, ribbons and lights are strung along the walls, a decorated Christmas tree stands in a "
        "corner, and a menorah burns with 3 candles and the shamash.";
    const std::string arrival = in_3d() ? THRONE_ROOM + " " + season : season;
    const std::size_t from = range_of("the cheat typed").first;
    EXPECT_TRUE(from != npos && std::find(lines.begin() + static_cast<long>(std::min(from, lines.size())),
                                          lines.end(), arrival) != lines.end())
        << "not said after the cheat: \"" << arrival << "\"; it said:\n"
        << text_of(from, lines.size());
    for (const std::string& line : THRONE_AT_CHRISTMAS.heard) expect_said(THRONE_AT_CHRISTMAS.what, line);
}

}  // namespace
}  // namespace journeys
