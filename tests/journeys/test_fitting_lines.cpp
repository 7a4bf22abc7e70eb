// Lines that fit who says them and where: every person of the demo world greets with lines of its
// own or of its kind, never the townsfolk's cheerful catch-all nor the queen's; map mode names a
// gap in a wall (the bridge over the river, a doorway, a way between two parts of a place) for
// what stands there, as the steps through it do, never as the wall it is cut through; and X on the
// idle readout's last line is not left with only its closing prompt.
#include <algorithm>
#include <fstream>
#include <set>

#include "base/game_clock.h"
#include "hero/hero_detail.h"
#include "npcs/greetings.h"
#include "npcs/npc.h"
#include "sensing/sensing.h"
#include "tests/journeys/journey_fixture.h"
#include "world/maps.h"

namespace journeys {
namespace {

class FittingLines : public Journey {};

TEST_F(FittingLines, every_person_greets_with_its_own_lines_or_its_kinds_and_none_with_the_townsfolks_or_the_queens) {
    // The people as the game's start-up built them, with their greetings as a greeting picks from.
    struct Heard {
        std::string name;
        std::vector<std::string> lines;
    };
    std::vector<Heard> people;
    new_game("aria");
    step("every person's greetings", [this, &people] {
        if (!said_since("Throne room", npos)) return false;
        for (npc* n : all_npcs) people.push_back({n->name, greeting_lines(*n)});
        return true;
    }).after(0.3).quit();

    EXPECT_EQ(play(), 0);
    ASSERT_GE(people.size(), 20u);
    // The lines of a kind's table that no other kind has: those say whose table they come from.
    auto only_in = [](const std::string& kind) {
        std::vector<std::string> out;
        for (const std::string& line : GREETINGS.at(kind))
            if (std::none_of(GREETINGS.begin(), GREETINGS.end(), [&](const auto& other) {
                    return other.first != kind &&
                           std::find(other.second.begin(), other.second.end(), line) != other.second.end();
                }))
                out.push_back(line);
        return out;
    };
    const std::vector<std::string> townsfolk = only_in("townsperson"), queens = only_in("queen");
    ASSERT_FALSE(townsfolk.empty());
    for (const Heard& p : people) {
        // Lines such as "Hello! Lovely day, isn't it?" are for whoever the world says nothing of:
        // in the demo world a ghost, a watchman or a frightened pilgrim is someone.
        const bool catch_all = std::any_of(p.lines.begin(), p.lines.end(), [&](const std::string& line) {
            return std::find(townsfolk.begin(), townsfolk.end(), line) != townsfolk.end();
        });
        EXPECT_FALSE(catch_all) << p.name << " greets with the townsfolk's lines";
        const bool as_the_queen = std::any_of(p.lines.begin(), p.lines.end(), [&](const std::string& line) {
            return std::find(queens.begin(), queens.end(), line) != queens.end();
        });
        // The keepers of the game's saves are asked for one as the queen is, but are no queens.
        if (p.name.rfind("Queen ", 0) != 0) {
            EXPECT_FALSE(as_the_queen) << p.name << " greets as the queen does";
        }
    }
}

// A tile the steps go through in a wall of a map: a hole the map leaves in a wall, or a way
// between two parts of the place, read from the world's maps as the designer wrote them.
struct WallGap {
    int map;
    std::string place;
    Tile at;
};

std::vector<WallGap> gaps_in_walls() {
    std::vector<WallGap> out;
    std::ifstream in(std::string(GRAVINDOR_SOURCE_DIR) + "/content/world/assets/worlds.json");
    const Json maps = Json::parse(in);
    for (std::size_t m = 0; m < maps.size(); ++m) {
        const Json& loc = maps[m];
        const Json holes = loc.value("wall_holes", Json::array()), walls = loc.value("walls", Json::array());
        auto hole = [&](Tile t) {
            return std::any_of(holes.begin(), holes.end(), [&](const Json& h) {
                return h[0].get<int>() == t[0] && h[1].get<int>() == t[1];
            });
        };
        for (const Json& h : holes) out.push_back({static_cast<int>(m), loc["name"], {h[0].get<int>(), h[1].get<int>()}});
        if (!loc.contains("coords") || !loc.contains("regions")) continue;
        const Json& c = loc["coords"];
        auto open = [&](Tile t) {
            if (t[0] < c[0].get<int>() || t[0] > c[1].get<int>() || t[1] < c[2].get<int>() || t[1] > c[3].get<int>())
                return false;
            return hole(t) || std::none_of(walls.begin(), walls.end(), [&](const Json& w) { return in_wall(t, w); });
        };
        auto part = [&](Tile t) -> std::optional<std::string> {
            for (const Json& r : loc["regions"]) {
                if (r.size() > 2 && r[2].is_object() && !r[2].value("announce", true)) continue;
                const Json& b = r[1];
                if (t[0] >= b[0].get<int>() && t[0] <= b[1].get<int>() && t[1] >= b[2].get<int>() &&
                    t[1] <= b[3].get<int>())
                    return r[0].get<std::string>();
            }
            return std::nullopt;
        };
        for (int y = c[2].get<int>(); y <= c[3].get<int>(); ++y)
            for (int x = c[0].get<int>(); x <= c[1].get<int>(); ++x) {
                const Tile t{x, y};
                if (hole(t) || !open(t) || part(t)) continue;
                for (const Tile d : {Tile{0, 1}, Tile{1, 0}}) {
                    const Tile before{x - d[0], y - d[1]}, after{x + d[0], y + d[1]};
                    // A way is a gap in a wall: walled on one side of it at least.
                    if (!open(before) || !open(after) || (open({x + d[1], y + d[0]}) && open({x - d[1], y - d[0]})))
                        continue;
                    const auto near = part(before), far = part(after);
                    if (near && far && near != far) {
                        out.push_back({static_cast<int>(m), loc["name"], t});
                        break;
                    }
                }
            }
    }
    return out;
}

TEST_F(FittingLines, map_mode_names_a_gap_in_a_wall_for_what_stands_there_and_never_as_the_wall) {
    const std::vector<WallGap> gaps = gaps_in_walls();
    ASSERT_GE(gaps.size(), 10u);

    new_game("aria");
    // The hero on each gap with the place's map, the cursor a cell west and back again.
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        const WallGap& g = gaps[i];
        const std::string at = "gap " + std::to_string(i);
        place(at, g.map, g.at[0], g.at[1], "up", [this, g] {
            if (!said_since("Throne room", npos)) return false;
            const std::string place_name = world_list[static_cast<std::size_t>(g.map)].name();
            if (std::find(player.maps.begin(), player.maps.end(), place_name) == player.maps.end())
                player.maps.push_back(place_name);
            return true;
        });
        keys->after(0.5).press(SDLK_m);
        step_after(at + ", a cell west", "You consult the map of " + g.place + ".")
            .after(0.5)
            .press(SDLK_LEFT);
        step_after(at + ", back on it", "Coordinates: " + std::to_string(g.at[0] - 1) + ", " + std::to_string(g.at[1]) + ".")
            .after(0.5)
            .press(SDLK_RIGHT);
        step_after(at + ", closing", "Coordinates: " + std::to_string(g.at[0]) + ", " + std::to_string(g.at[1]) + ".")
            .after(1.0)
            .press(SDLK_m);
    }
    step_after("the end", "You close the map.").after(0.3).quit();

    EXPECT_EQ(play(), 0);
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        const WallGap& g = gaps[i];
        const grid_map& loc = world_list[static_cast<std::size_t>(g.map)];
        const std::string at = "gap " + std::to_string(i);
        const std::size_t from = range_of(at + ", back on it").first, to = range_of(at + ", closing").second;
        ASSERT_NE(from, npos) << at << " was never reached";
        // The cell's name comes right after its coordinates.
        const std::string coordinates =
            "Coordinates: " + std::to_string(g.at[0]) + ", " + std::to_string(g.at[1]) + ".";
        std::string said;
        for (std::size_t l = from; l + 1 < to && l + 1 < lines.size(); ++l)
            if (lines[l] == coordinates) said = lines[l + 1];
        std::set<std::string> walls;
        for (const Json& wall : *loc.find("walls"))
            if (in_wall(g.at, wall)) {
                walls.insert(hero_detail::entry_name(wall));
                walls.insert(narrator_case(hero_detail::entry_name(wall)));
            }
        const std::string where = loc.name() + " " + std::to_string(g.at[0]) + ", " + std::to_string(g.at[1]);
        EXPECT_FALSE(walls.count(said)) << where << " is called \"" << said << "\", the wall it is a gap in";
        // Where the steps announce a part of the place, the map names it so.
        if (const std::optional<std::string> part = loc.region_at(g.at)) {
            EXPECT_TRUE(said == *part || said == narrator_case(*part))
                << where << " is called \"" << said << "\", not " << *part << "\n" << text_of(from, to);
        }
    }
}

// Out of Glimmerdeep as a player walks out by ear, each key once the reader has read what came
// before it: the hero stands still, the idle readout begins, and X is pressed while the reader is
// on its last line. The readout X asks for says the place again, not only its closing prompt.
TEST_F(FittingLines, x_on_the_last_line_of_the_idle_readout_says_the_readout_again) {
    new_game("aria");
    place("by the way out", 5, 12, 1, "down", [this] {
        if (!said_since("Throne room", npos)) return false;
        window::reader_pace = window::kReaderCharactersPerSecond;
        return true;
    });
    step("stepping out", [] { return window::speech_said(); }).after(0.5).press(SDLK_UP);
    const std::string last = "The mouth of Glimmerdeep is 1 pace to your right.";
    step("the idle readout", [this, last] {
        if (!heard_since_last("Location: The Vale of Gravindor.") || !heard_since_last(last)) return false;
        // The reader is on the last line: less of the readout is left to read than that line.
        const double left = window::reader_reads_until() - game_clock::now();
        return left > 0 && left < static_cast<double>(last.size()) / window::kReaderCharactersPerSecond - 0.5;
    }).press(SDLK_x);
    step_after("after X", "Press any key to continue.").after(0.3).press(SDLK_SPACE);
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    ASSERT_NE(range_of("after X").first, npos) << text_of(0, lines.size());
    expect_said("the idle readout", "Location: The Vale of Gravindor.");
    expect_said("the idle readout", "The mouth of Glimmerdeep is 1 pace to your right.");
}

}  // namespace
}  // namespace journeys
