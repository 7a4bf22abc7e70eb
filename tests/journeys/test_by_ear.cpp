// Finding the way by ear in the demo world: what X names from the streets, the cave and the halls
// (ways out in plain view, doorways from outside, people and things in the game's own words), what
// map mode says of a doorway and of the hero's own tile, and the bump of a diagonal step that a
// corner refuses.
#include <algorithm>

#include "base/game_clock.h"
#include "npcs/npc.h"
#include "sensing/sensing.h"
#include "tests/journeys/journey_fixture.h"
#include "world_sound/world_sound.h"

namespace journeys {
namespace {

class ByEar : public Journey {
  protected:
    struct Stop {
        const char* what;
        int map;
        int x, y;
        const char* facing;
    };
    // The hero set down at each stop in turn, each one's X readout heard to its end.
    void read_at(const std::vector<Stop>& stops) {
        std::string before = "Throne room";
        for (const Stop& s : stops) {
            place(s.what, s.map, s.x, s.y, s.facing, [this, before] { return said_since(before, npos); });
            keys->after(1.0).press(SDLK_x);
            step_after(std::string("after ") + s.what, "Press any key to continue.")
                .after(0.3)
                .press(SDLK_SPACE);
            before = "Press any key to continue.";
        }
    }
    // A new game's hero set down at a stop, with the map of its place in hand, and map mode opened
    // there: the step "the map opens" holds the map's first lines.
    void open_map_at(const Stop& s, const char* map_name) {
        new_game("aria");
        place(s.what, s.map, s.x, s.y, s.facing, [this] { return said_since("Throne room", npos); });
        step("the map opens").press(SDLK_UNKNOWN);
        keys->when([map_name] {
                player.maps.push_back(map_name);
                return true;
            })
            .after(0.5)
            .press(SDLK_m);
    }
    long times_said_in(const std::string& step, const std::string& start) const {
        return static_cast<long>(said_in(step, start).size());
    }
};

TEST_F(ByEar, x_names_the_ways_out_doorways_people_and_things_in_plain_view_in_their_own_words) {
    struct Case {
        Stop at;
        const char* line;  // said once in the stop's readout
    };
    const std::vector<Case> cases = {
        // Ways out in a map's edge, looked at along the wall they stand in: straight ahead, the Ups
        // that go through it, the last of them ending before it.
        {{"the south gate ahead", 2, 16, 3, "down"}, "The south gate is 2 paces straight ahead."},
        // Along the wall a way stands in, the steps ahead pass it by: it is ahead and to the side.
        {{"the south gate along the palisade", 2, 13, 1, "right"},
         "The south gate is 3 paces ahead and to the right."},
        {{"the cave's way out east", 5, 9, 1, "up"}, "The way out to the Vale is 3 paces to your right."},
        // A way out named for the town it leads to is that town, with its capital and no article.
        {{"outside Emberwick's gate", 3, 30, 55, "downleft"},
         "Emberwick is 1 pace behind you and to the right."},
        // Doorways from the street beside their buildings.
        {{"Odo's shop front", 2, 20, 13, "left"}, "The doorway of Odo's Sundries is 4 paces ahead and to the right."},
        {{"the lane by the Singing Kettle", 2, 12, 21, "down"},
         "The doorway of the Singing Kettle is 3 paces ahead and to the right."},
        // A person is one person; an owner's thing keeps the owner's capital and takes no article.
        {{"Old Tomas in the lane", 2, 9, 12, "up"}, "Old Tomas is 1 pace ahead and to the left."},
        {{"by Arbourne's fire", 5, 9, 1, "up"}, "Arbourne's fire is 3 paces ahead and to the left."},
        {{"at Odo's door", 2, 16, 12, "down"}, "Odo's counter is 5 paces directly behind you."},
        // Someone on the steps Up takes toward a thing on the line ahead is named with it, and the
        // thing is told to one side: the Ups would walk into him first.
        {{"before Brother Arbourne, the crevice beyond", 5, 6, 3, "upleft"},
         "A crevice in the rock is 5 paces ahead and to the left, beyond Brother Arbourne."},
        // Equal things at one distance and bearing are counted. (Facing them, the throne stands on
        // the line between: Up walks to neither, and each is told to its own side.)
        {{"under the throne room's windows", 0, 5, 7, "down"}, "Two windows are 5 paces directly behind you."},
    };
    std::vector<Stop> stops;
    for (const Case& c : cases) stops.push_back(c.at);
    new_game("aria");
    read_at(stops);
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(60), 0);
    for (const Case& c : cases) {
        EXPECT_EQ(times_said_in(c.at.what, c.line), 1)
            << c.at.what << ": \"" << c.line << "\"; it said:\n"
            << text_of(range_of(c.at.what).first, range_of(c.at.what).second);
    }
    EXPECT_EQ(times_said_in("under the throne room's windows", "The window is"), 0);
}

// Every person and obstacle of the demo world stays in X's list from each open tile within three
// paces of it with nothing between them that stops the eye (no tile of the rectangle the two
// tiles span blocks sight): a step round it never drops it from the list and brings it back.
TEST_F(ByEar, x_keeps_every_person_and_obstacle_from_each_open_tile_in_plain_sight_within_three_paces) {
    std::vector<std::string> missed;
    std::size_t looked = 0;
    new_game("aria");
    step("every tile looked from", [this, &missed, &looked] {
        if (!said_since("Throne room", npos)) return false;
        grid_map* const was = player.location;
        const int was_map = player.map;
        const Tile stood = player.coords;
        for (std::size_t m = 0; m < world_list.size(); ++m) {
            grid_map& loc = world_list[m];
            player.map = static_cast<int>(m);
            player.location = &loc;
            for (item* i : workout_items()) {
                if (i->location != &loc || i->name.empty() || i->destroyed) continue;
                if (!dynamic_cast<npc*>(i) && !dynamic_cast<obstacle*>(i)) continue;
                const Tile at = i->coords();
                for (int y = at[1] - 3; y <= at[1] + 3; ++y)
                    for (int x = at[0] - 3; x <= at[0] + 3; ++x) {
                        const Tile h{x, y};
                        if (h == at || calculate_distance(h, at) > 3 || i->covers(x, y) || !player._tile_open(x, y))
                            continue;
                        bool clear = true;
                        for (int ry = std::min(y, at[1]); ry <= std::max(y, at[1]); ++ry)
                            for (int rx = std::min(x, at[0]); rx <= std::max(x, at[0]); ++rx)
                                if (Tile{rx, ry} != h && Tile{rx, ry} != at && blocks_sight(loc, {rx, ry}))
                                    clear = false;
                        if (!clear) continue;
                        player.coords = h;
                        ++looked;
                        if (!can_see(Thing(i)))
                            missed.push_back(loc.name() + ": " + i->name + " on " + std::to_string(at[0]) + ", " +
                                             std::to_string(at[1]) + " from " + std::to_string(x) + ", " +
                                             std::to_string(y));
                    }
            }
        }
        player.location = was;
        player.map = was_map;
        player.coords = stood;
        return true;
    }).after(0.3).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(60), 0);
    EXPECT_GT(looked, 500u);
    EXPECT_EQ(missed, std::vector<std::string>{});
    std::cout << looked << " tiles looked from\n";
}

TEST_F(ByEar, map_mode_says_a_doorway_as_a_doorway_and_nothing_new_of_the_heros_own_tile) {
    // Just south-west of the doorway of Bram's forge, which is a hole in the forge's south wall.
    open_map_at({"by the forge", 2, 23, 13, "up"}, "Emberwick");
    step_after("a step east", "You consult the map of Emberwick.").after(1.0).press(SDLK_RIGHT);
    step_after("onto the doorway", "Coordinates: 24, 13.").after(1.0).press(SDLK_UP);
    step_after("onto the wall beside it", "Coordinates: 24, 14.").after(1.0).press(SDLK_RIGHT);
    step_after("back down", "Coordinates: 25, 14.").after(1.0).press(SDLK_DOWN);
    step_after("back west", "Coordinates: 25, 13.").after(1.0).press(SDLK_LEFT);
    step_after("onto the hero's own tile", "Coordinates: 24, 13.").after(1.0).press(SDLK_LEFT);
    step_after("closing", "Coordinates: 23, 13.").after(1.0).press(SDLK_ESCAPE);
    keys->after(1.0).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(60), 0);

    expect_said("the map opens", "You are here at coordinates: 23, 13.");
    expect_said("onto the doorway", "The doorway of Bram's forge");
    expect_said("onto the wall beside it", "Bram's forge");
    expect_said("onto the hero's own tile", "You are here.");
    for (const char* step : {"the map opens", "onto the hero's own tile"}) {
        EXPECT_EQ(times_said_in(step, "You have not been here before."), 0)
            << step << "; it said:\n"
            << text_of(range_of(step).first, range_of(step).second);
    }
    EXPECT_EQ(times_said_in("onto the wall beside it", "The doorway"), 0);
}

// The castle's gate is a way out standing in the castle's own outer wall: the map names the
// gate, not a doorway of that wall.
TEST_F(ByEar, map_mode_says_a_way_out_in_a_wall_by_its_own_name) {
    open_map_at({"inside the gate", 1, 10, 2, "down"}, "Brandkeep Castle");
    step_after("a step south", "You consult the map of Brandkeep Castle.").after(1.0).press(SDLK_DOWN);
    step_after("onto the gate", "Coordinates: 10, 1.").after(1.0).press(SDLK_DOWN);
    step_after("closing", "Coordinates: 10, 0.").after(1.5).press(SDLK_ESCAPE);
    keys->after(1.0).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(60), 0);
    // The gate's own cell: its coordinates, then its name, and no doorway of the castle's walls.
    const auto at = std::find(lines.begin(), lines.end(), "Coordinates: 10, 0.");
    ASSERT_NE(at, lines.end());
    ASSERT_NE(at + 1, lines.end());
    EXPECT_EQ(*(at + 1), "The castle gate");
    EXPECT_EQ(
        std::count_if(at, lines.end(), [](const std::string& l) { return l.starts_with("The doorway"); }), 0)
        << text_of(static_cast<std::size_t>(at - lines.begin()), lines.size());
}

TEST_F(ByEar, a_diagonal_step_a_corner_refuses_bumps_like_a_straight_step_into_the_wall) {
    struct Case {
        Stop at;
        const char* bump;
    };
    const std::vector<Case> cases = {
        {{"north into the forge's wall", 2, 22, 13, "up"}, "Bram's forge"},
        // North-east is the forge's doorway, but the wall beside it closes the corner.
        {{"north-east past the forge's corner", 2, 23, 13, "upright"}, "Bram's forge, on the corner to your left; turn right to pass it."},
    };
    new_game("aria");
    std::string before = "Throne room";
    for (const Case& c : cases) {
        place(c.at.what, c.at.map, c.at.x, c.at.y, c.at.facing,
              [this, before] { return said_since(before, npos); });
        for (int i = 0; i < 6; ++i) keys->after(0.4).hold(SDLK_UP, 0.15);
        keys->after(2.5).press(SDLK_UNKNOWN);
        before = "Throne room";
    }
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(60), 0);
    for (const Case& c : cases) {
        expect_said(c.at.what, c.bump);
        EXPECT_EQ(player.location->name(), "Emberwick");
    }
    EXPECT_EQ(player.coords, (Tile{23, 13})) << "the corner held the hero where it stood";
}

TEST_F(ByEar, a_wandering_page_boy_walked_into_steps_out_of_the_way_before_the_next_step) {
    new_game("aria");
    // Pip has just stepped onto the tile before the hero, so his own next wander is far off.
    place("Pip in the way", 1, 15, 5, "up", [this] {
        if (!said_since("Throne room", npos)) return false;
        for (npc* n : npc_list)
            if (n->name == "Pip the page boy") {
                n->set_coords({15, 6});
                n->next_move = game_clock::wall_time() + 30;
            }
        return true;
    });
    keys->after(0.5).hold(SDLK_UP, 0.15);
    step_after("walking on", "Pip the page boy").after(2.0).hold(SDLK_UP, 0.15);
    keys->after(1.0).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(60), 0);
    EXPECT_EQ(player.location->name(), "Brandkeep Castle");
    EXPECT_EQ(player.coords, (Tile{15, 6})) << "the second step was into Pip again; the game said:\n"
                                            << text_of(range_of("Pip in the way").first, lines.size());
}

TEST_F(ByEar, at_christmas_each_tree_of_a_hall_stands_apart_and_is_named_with_its_capital_and_article) {
    game_clock::set_local_date(game_clock::LocalDate{2026, 12, 25});
    new_game("aria");
    start_the_season();
    // The throne room is grand, with a grand tree and a plain one, both heard from its middle; the
    // castle's hall is large enough for two plain ones, one each side of its inner wall.
    const std::vector<Stop> halls = {{"in the throne room", 0, 5, 3, "up"},
                                     {"in the castle hall", 1, 5, 5, "up"}};
    const long heard[] = {2, 1};
    std::vector<std::vector<Tile>> trees(halls.size());
    std::string before = "Throne room";
    for (std::size_t i = 0; i < halls.size(); ++i) {
        const Stop& s = halls[i];
        place(s.what, s.map, s.x, s.y, s.facing, [this, before] { return said_since(before, npos); });
        keys->after(1.0).press(SDLK_x);
        step_after(std::string("after ") + s.what, "Press any key to continue.")
            .when([&trees, i] {
                for (const auto& f : fixtures_of(player.location))
                    if (f->kind == "xmas_tree") trees[i].push_back(f->coords());
                return true;
            })
            .after(0.3)
            .press(SDLK_SPACE);
        before = "Press any key to continue.";
    }
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(60), 0);
    game_clock::set_local_date(std::nullopt);

    for (std::size_t i = 0; i < halls.size(); ++i) {
        const char* where = halls[i].what;
        ASSERT_EQ(trees[i].size(), 2u) << where;
        const Tile a = trees[i][0], b = trees[i][1];
        EXPECT_GE(std::max(std::abs(a[0] - b[0]), std::abs(a[1] - b[1])), 3)
            << where << ": the trees stand side by side, at " << a[0] << "," << a[1] << " and " << b[0] << ","
            << b[1];
        const auto [from, to] = range_of(where);
        long named = 0;
        for (std::size_t l = from; l < to && l < lines.size(); ++l) {
            const std::string& line = lines[l];
            // What the season put in the room is told on arriving; the readout names each tree where
            // it stands.
            if (line.find("hristmas tree is ") == std::string::npos) continue;
            ++named;
            EXPECT_TRUE(line.rfind("The Christmas tree is ", 0) == 0 ||
                        line.rfind("The grand Christmas tree is ", 0) == 0)
                << where << ": " << line;
        }
        EXPECT_EQ(named, heard[i]) << where << ", trees at " << a[0] << "," << a[1] << " and " << b[0] << ","
                                   << b[1] << "; it said:\n"
                                   << text_of(from, to);
    }
}

}  // namespace
}  // namespace journeys
