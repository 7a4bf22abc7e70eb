// Following the beacon by ear: in every place of the demo world where walking straight at what the
// beacon leads to would cut a corner, C's words, a turn to face them and a step, again and again,
// take the hero there without a step refused.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "base/game_clock.h"
#include "base/pyrules.h"
#include "hero/hero_detail.h"
#include "menus/menu_start.h"
#include "sensing/sensing.h"
#include "tables/tables.h"
#include "tests/journeys/journey_fixture.h"
#include "world/world_objects.h"

namespace journeys {
namespace {

class RoundCorners : public Journey {};

// The heading a hero faces once C says "straight ahead" of a tile: the nearest of the eight.
Tile heading_at(Tile from, Tile to) {
    const double bearing = std::atan2(to[0] - from[0], to[1] - from[1]) * 180.0 / std::numbers::pi;
    const long i = ((std::lround(bearing / 45.0) % 8) + 8) % 8;
    return *head_vec(HEAD8[static_cast<std::size_t>(i)]);
}

// How many eighths of a turn to the right C's words ask for ("3 ahead and to the left": -1).
std::optional<int> eighths_in(const std::string& line) {
    static const std::pair<const char*, int> kWords[] = {
        {"straight ahead", 0},      {"ahead and to the right", 1},
        {"to your right", 2},       {"behind you and to the right", 3},
        {"directly behind you", 4}, {"behind you and to the left", -3},
        {"to your left", -2},       {"ahead and to the left", -1}};
    for (const auto& [words, eighths] : kWords)
        if (line.ends_with(words)) return eighths;
    return std::nullopt;
}

struct Case {
    int map = 0;
    std::string target;
    Tile from{};
    Tile first_goal{};
    Tile target_at{-99, 99};
    // What following C met: the refused steps, where the walk ended and whether it got there.
    std::vector<std::string> refused;
    std::string walked;
    bool arrived = false;
};

// Every beacon target of every place the hero carries the map of, with the nearest tile to what
// the beacon first leads to (the target, or its building's doorway) from which the first step
// straight at it is a diagonal a corner refuses.
std::vector<Case> corner_places() {
    std::vector<Case> out;
    for (std::size_t m = 0; m < world_list.size(); ++m) {
        grid_map& loc = world_list[m];
        if (std::find(player.maps.begin(), player.maps.end(), loc.name()) == player.maps.end()) continue;
        const std::optional<Rect> r = hero_detail::map_rect(&loc);
        if (!r) continue;
        player.map = static_cast<int>(m);
        player.location = &loc;
        // Where a walk of the place starts: the tile a way into it sets the hero down on.
        std::optional<Tile> seed;
        for (gravindor::exit* way : all_exits)
            if (way->dest && item::workout_map(*way->dest) == &loc && !seed) seed = Tile{way->dx, way->dy};
        if (!seed) seed = Tile{5, 9};
        player.coords = *seed;
        const auto reached = reached_from(loc, *seed);
        const auto open = [&](Tile t) { return player._tile_open(t[0], t[1]); };
        for (const NearbyThing& first : beacon_targets()) {
            std::vector<Tile> near;
            const Tile around = first.doorway.value_or(first.coords);
            for (int y = around[1] - 5; y <= around[1] + 5; ++y)
                for (int x = around[0] - 5; x <= around[0] + 5; ++x)
                    if (open({x, y}) && reached({x, y})) near.push_back({x, y});
            std::stable_sort(near.begin(), near.end(), [&](Tile a, Tile b) {
                return calculate_distance(a, around) < calculate_distance(b, around);
            });
            for (const Tile h : near) {
                if (std::max(std::abs(h[0] - around[0]), std::abs(h[1] - around[1])) <= 1) continue;
                player.coords = h;
                std::optional<NearbyThing> t;
                for (const NearbyThing& n : beacon_targets())
                    if (n.name == first.name) t = n;
                if (!t || (t->doorway && within_building(loc, t->building_walls, h))) continue;
                // A target in another part of the place is led to through the ways between them.
                if (!t->doorway && way_toward(loc, h, t->coords)) continue;
                const Tile goal = t->doorway.value_or(t->coords);
                const Tile v = heading_at(h, goal);
                if (v[0] == 0 || v[1] == 0 || (open({h[0] + v[0], h[1]}) && open({h[0], h[1] + v[1]})))
                    continue;
                out.push_back({static_cast<int>(m), first.name, h, goal});
                break;
            }
            player.coords = *seed;
        }
    }
    return out;
}

TEST_F(RoundCorners, following_c_past_every_corner_of_the_demo_world_never_meets_a_refused_step) {
    enum class Phase { off, set_down, choose, menu, ask, heard, turned, stepped, done };
    struct Driver {
        Phase phase = Phase::off;
        std::vector<Case> cases;
        std::size_t at = 0, lines_at = 0, steps = 0;
        int turns_left = 0;
        Tile stood{};
        double wait_until = 0;
    };
    auto d = std::make_shared<Driver>();
    const auto press = [](SDL_Keycode key) {
        events::post(events::Event::key_down(key, KMOD_NONE, ""));
        events::post(events::Event::key_up(key));
    };
    events::add_read_wrapper([this, d, press](const events::Read& read, const events::Reader& previous) {
        const double now = game_clock::now();
        if (d->phase == Phase::off && said_since("Throne room", npos) && window::menu_mode_depth == 0) {
            no_fights_and_scenes_seen();
            d->cases = corner_places();
            d->phase = d->cases.empty() ? Phase::done : Phase::set_down;
            d->wait_until = now + 0.5;
        }
        // The beacon's menu, once open, takes Return on the target it stands on.
        if (d->phase == Phase::menu && now >= d->wait_until && window::menu_mode_depth > 0 &&
            !events::in_spoken_wait()) {
            press(SDLK_RETURN);
            d->phase = Phase::ask;
            d->wait_until = now + 1.5;
            return previous(read);
        }
        if (d->phase == Phase::off || d->phase == Phase::done || d->phase == Phase::menu ||
            now < d->wait_until || window::menu_mode_depth > 0 || events::in_spoken_wait())
            return previous(read);
        Case& c = d->cases[d->at];
        const auto next_case = [&] {
            c.walked +=
                " ended on " + std::to_string(player.coords[0]) + ", " + std::to_string(player.coords[1]);
            if (beacon.active) press(SDLK_b);
            d->phase = ++d->at < d->cases.size() ? Phase::set_down : Phase::done;
            d->wait_until = now + 1.0;
        };
        if (d->phase == Phase::set_down) {
            player.map = c.map;
            player.location = &world_list[static_cast<std::size_t>(c.map)];
            player.coords = c.from;
            player.facing = "up";
            return_to_main();
            d->steps = 0;
            d->phase = Phase::choose;
            d->wait_until = now + 0.5;
        } else if (d->phase == Phase::choose) {
            const std::vector<NearbyThing> targets = beacon_targets();
            for (std::size_t i = 0; i < targets.size(); ++i)
                if (targets[i].name == c.target) open_next_menu_at(static_cast<int>(i));
            press(SDLK_b);
            d->phase = Phase::menu;
            d->wait_until = now + 0.3;
        } else if (d->phase == Phase::ask) {
            if (player.location != &world_list[static_cast<std::size_t>(c.map)] || d->steps > 80) {
                // A way out the beacon was set on carries the hero through it.
                for (gravindor::exit* way : all_exits)
                    if (way->location == &world_list[static_cast<std::size_t>(c.map)] &&
                        way->covers(c.target_at[0], c.target_at[1]) && way->dest &&
                        item::workout_map(*way->dest) == player.location)
                        c.arrived = true;
                next_case();
                return previous(read);
            }
            // A beacon on a person ends, saying so, where the hero stands before him.
            if (!beacon.active && std::find(lines.begin() + static_cast<std::ptrdiff_t>(d->lines_at), lines.end(),
                                            "You are there.") != lines.end()) {
                c.arrived = true;
                next_case();
                return previous(read);
            }
            d->lines_at = lines.size();
            press(SDLK_c);
            d->phase = Phase::heard;
            d->wait_until = now + 0.3;
        } else if (d->phase == Phase::heard) {
            std::optional<std::string> answer;
            for (std::size_t i = d->lines_at; i < lines.size(); ++i)
                if (lines[i] == "You are there." || eighths_in(lines[i])) answer = lines[i];
            if (!answer) return previous(read);
            c.target_at = beacon.target;
            // Within a step of the target itself, or of a thing standing in the doorway before it,
            // Return reaches it.
            const bool beside =
                (beacon.coords == beacon.target || !player._tile_open(beacon.coords[0], beacon.coords[1])) &&
                std::max(std::abs(player.coords[0] - beacon.coords[0]),
                         std::abs(player.coords[1] - beacon.coords[1])) <= 1;
            if (*answer == "You are there." || beside) {
                c.arrived = true;
                next_case();
                return previous(read);
            }
            c.walked += " [" + *answer + "]";
            const int eighths = *eighths_in(*answer);
            d->turns_left = eighths;
            d->phase = Phase::turned;
        } else if (d->phase == Phase::turned) {
            if (d->turns_left != 0) {
                press(d->turns_left > 0 ? SDLK_RIGHT : SDLK_LEFT);
                d->turns_left += d->turns_left > 0 ? -1 : 1;
                d->wait_until = now + 0.4;
                return previous(read);
            }
            d->stood = player.coords;
            d->lines_at = lines.size();
            press(SDLK_UP);
            ++d->steps;
            d->phase = Phase::stepped;
            d->wait_until = now + 0.6;
        } else if (d->phase == Phase::stepped) {
            if (player.moving) return previous(read);
            if (player.coords == d->stood &&
                player.location == &world_list[static_cast<std::size_t>(c.map)]) {
                std::string said;
                for (std::size_t i = d->lines_at; i < lines.size(); ++i) said += " \"" + lines[i] + "\"";
                c.refused.push_back("facing " + player.facing + " on " + std::to_string(d->stood[0]) + ", " +
                                    std::to_string(d->stood[1]) + ":" + said);
            }
            c.walked += " " + std::to_string(player.coords[0]) + "," + std::to_string(player.coords[1]);
            d->phase = Phase::ask;
        }
        return previous(read);
    });
    new_game("aria");
    step("every corner walked", [d] { return d->phase == Phase::done; }).after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(300), 0);
    ASSERT_FALSE(d->cases.empty());
    for (const Case& c : d->cases) {
        SCOPED_TRACE(world_list[static_cast<std::size_t>(c.map)].name() + ": " + c.target + " from " +
                     std::to_string(c.from[0]) + ", " + std::to_string(c.from[1]) + ", the beacon first on " +
                     std::to_string(c.first_goal[0]) + ", " + std::to_string(c.first_goal[1]) + "; walked" +
                     c.walked);
        EXPECT_EQ(c.refused, std::vector<std::string>{});
        EXPECT_TRUE(c.arrived);
    }
    std::cout << d->cases.size() << " places where the first step straight at the beacon cuts a corner\n";
}

}  // namespace
}  // namespace journeys
