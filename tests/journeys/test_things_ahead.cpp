// Walking to what X names: from every open tile of every place and every facing with something X
// names within ten paces and an eighth of a turn of it, X is asked, and every thing it calls "N
// paces straight ahead" (someone, a chest, a fitting of the room, a hanging on its wall) is walked
// by N presses of Up, none of them refused, to the tile before it (onto it, where it is ground one
// stands on). Standing before a fitting or a hanging so come to, Return tells of it or uses it.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <regex>

#include "base/game_clock.h"
#include "base/pyrules.h"
#include "hero/hero_detail.h"
#include "sensing/sensing.h"
#include "tables/string_utilities.h"
#include "tests/journeys/journey_fixture.h"
#include "world/world_objects.h"

namespace journeys {
namespace {
namespace things_ahead {

// A key pressed and let go at once, as the game reads its events.
void press(SDL_Keycode key) {
    events::post(events::Event::key_down(key, KMOD_NONE, ""));
    events::post(events::Event::key_up(key));
}

// The angle between the offset and the heading, in degrees (0 to 180).
double off_heading(Tile offset, std::string_view heading) {
    const Tile v = *head_vec(heading);
    const double a = std::atan2(offset[0], offset[1]) - std::atan2(v[0], v[1]);
    return std::fabs(std::remainder(a, 2 * std::numbers::pi)) * 180.0 / std::numbers::pi;
}

// The tile of a thing nearest `h`: its own, or the nearest of those it covers.
Tile nearest_of(const Thing& t, Tile h) {
    const std::optional<Rect> r = t.rect();
    if (!r) return t.coords();
    return Tile{std::clamp(h[0], (*r)[0], (*r)[1]), std::clamp(h[1], (*r)[2], (*r)[3])};
}

// Whether the tile is one the thing stands on (for a hanging, its tile in the wall).
bool covers(const Thing& t, Tile at) {
    if (const std::optional<Rect> r = t.rect()) return in_rect(at, *r);
    return t.coords() == at;
}

// The things X names but the ways: people, chests, signs, things and fittings, hangings.
std::vector<Thing> named_things(const grid_map& loc) {
    std::vector<Thing> out;
    const Groups groups = nearby_groups(true);
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (const Thing& t : groups[g])
            if (g != 4 && t.location() == &loc && !dynamic_cast<gravindor::exit*>(t.object)) out.push_back(t);
    return out;
}

// Whether X's line tells of the thing: by its name, or counted with others of its name.
bool tells_of(const std::string& line, const Thing& t) {
    std::string one = t.object && dynamic_cast<npc*>(t.object) ? readout_name(t)
                                                                : string_utilities::with_the(readout_name(t));
    if (!one.empty()) one[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(one[0])));
    if (line.rfind(one + " is ", 0) == 0 || line.rfind(one + " are ", 0) == 0) return true;
    const std::string many = string_utilities::plural(
        string_utilities::remove_a_or_an_or_the(string_utilities::with_the(readout_name(t))));
    return line.find(" " + many + " are ") != std::string::npos;
}

// Someone or something Return takes before a fitting: within reach and faced.
bool object_in_reach() {
    for (item* o : workout_items())
        if (o->location == player.location && o->get_facing(player) && in_reach(*o)) return true;
    return false;
}

// The Ups of a line that calls something "N paces straight ahead".
std::optional<int> ups_said(const std::string& line) {
    static const std::regex count(R"( (?:is|are) (\d+) paces? straight ahead\b)");
    std::smatch m;
    if (std::regex_search(line, m, count)) return std::stoi(m[1]);
    return std::nullopt;
}

// Where X is asked from: a tile and a facing.
struct Spot {
    int map = 0;
    Tile from{};
    std::string facing;
};

// One line of X walked: what it said, the Ups it counts, and what walking them met.
struct Walked {
    Spot spot;
    std::string said;
    int ups = 0;
    std::vector<std::string> refused;
    Tile ended{};
    bool before = false;
    // Return pressed there, at a fitting or a hanging, and what it said.
    bool returned = false;
    std::string answer;
};

// Where a walk of a place starts: the tile a way into it sets the hero down on.
Tile walk_start(const grid_map& loc) {
    for (gravindor::exit* way : all_exits)
        if (way->dest && item::workout_map(*way->dest) == &loc) return Tile{way->dx, way->dy};
    return Tile{5, 9};
}

// Every open tile of every place that a walk of it comes to, with each facing that has something
// X names within ten paces and an eighth of a turn of it.
std::vector<Spot> spots() {
    std::vector<Spot> out;
    for (std::size_t m = 0; m < world_list.size(); ++m) {
        grid_map& loc = world_list[m];
        const std::optional<Rect> r = hero_detail::map_rect(&loc);
        if (!r) continue;
        player.map = static_cast<int>(m);
        player.location = &loc;
        const Tile seed = walk_start(loc);
        player.coords = seed;
        const auto reached = reached_from(loc, seed);
        const std::vector<Thing> things = named_things(loc);
        for (int y = (*r)[2]; y <= (*r)[3]; ++y)
            for (int x = (*r)[0]; x <= (*r)[1]; ++x) {
                const Tile h{x, y};
                if (!player._tile_open(x, y) || !reached(h)) continue;
                for (std::string_view heading : HEAD8) {
                    const bool any = std::any_of(things.begin(), things.end(), [&](const Thing& t) {
                        const Tile at = nearest_of(t, h);
                        return at != h && py::trunc_int(calculate_distance(h, at)) <= 10 &&
                               off_heading({at[0] - x, at[1] - y}, heading) < 22.5;
                    });
                    if (any) out.push_back({static_cast<int>(m), h, std::string(heading)});
                }
            }
    }
    return out;
}

// The spots dealt into hands that run side by side, each a few minutes.
constexpr int HANDS = 6;
class ThingsAhead : public Journey, public ::testing::WithParamInterface<int> {};

TEST_P(ThingsAhead, every_thing_x_names_straight_ahead_is_walked_by_that_many_steps_up_and_return_answers_there) {
    const int hand = GetParam();
    enum class Phase { off, set_down, look, looked, walk_from, step, stepped, answer_before, answer, done };
    struct Driver {
        Phase phase = Phase::off;
        std::vector<Spot> spots;
        std::size_t at = 0, lines_at = 0;
        // The lines of X at the spot at hand still to walk, and the one being walked.
        std::vector<std::string> to_walk;
        std::vector<Walked> walked;
        // What X names on the place of the spot at hand.
        std::vector<Thing> things;
        int steps_left = 0;
        Tile stood{};
        double wait_until = 0;
        std::size_t asked = 0;
    };
    auto d = std::make_shared<Driver>();
    events::add_read_wrapper([this, d, hand](const events::Read& read, const events::Reader& previous) {
        const double now = game_clock::now();
        if (d->phase == Phase::off && said_since("Throne room", npos) && window::menu_mode_depth == 0) {
            nothing_but_the_walk();
            const std::vector<Spot> all = spots();
            for (std::size_t i = 0; i < all.size(); ++i)
                if (static_cast<int>(i % HANDS) == hand) d->spots.push_back(all[i]);
            d->phase = d->spots.empty() ? Phase::done : Phase::set_down;
            d->wait_until = now + 0.5;
        }
        if (d->phase == Phase::off || d->phase == Phase::done || now < d->wait_until || events::in_spoken_wait())
            return previous(read);
        // Whatever menu a key opened is closed again: the walk goes on from the map.
        if (window::menu_mode_depth > 0) {
            press(SDLK_ESCAPE);
            d->wait_until = now + 0.5;
            return previous(read);
        }
        const Spot& s = d->spots[d->at];
        grid_map* const place = &world_list[static_cast<std::size_t>(s.map)];
        const auto next_line = [&] {
            if (!d->to_walk.empty()) {
                d->phase = Phase::walk_from;
            } else {
                d->phase = ++d->at < d->spots.size() ? Phase::set_down : Phase::done;
            }
            d->wait_until = now + 0.5;
        };
        // The walk of a line is over: where it ended, and whether before what the line tells of.
        const auto walk_over = [&] {
            Walked& w = d->walked.back();
            w.ended = player.coords;
            const Tile v = *head_vec(player.facing);
            const Tile ahead{player.coords[0] + v[0], player.coords[1] + v[1]};
            std::optional<Thing> come_to;
            if (player.location == place)
                for (const Thing& t : named_things(*place))
                    if (tells_of(w.said, t) && (covers(t, ahead) || covers(t, player.coords))) come_to = t;
            w.before = come_to.has_value();
            // Before a fitting or a hanging, with no one in reach whom Return would take first, Return
            // tells of it or uses it.
            if (come_to && !come_to->object && w.refused.empty() && !covers(*come_to, player.coords) &&
                !object_in_reach()) {
                w.returned = true;
                d->lines_at = lines.size();
                press(SDLK_RETURN);
                d->phase = Phase::answer;
                d->wait_until = now + 0.5;
                return;
            }
            next_line();
        };
        if (d->phase == Phase::set_down) {
            set_down(s.map, s.from[0], s.from[1], s.facing);
            d->phase = Phase::look;
            d->wait_until = now + 0.5;
        } else if (d->phase == Phase::look) {
            d->lines_at = lines.size();
            press(SDLK_x);
            d->phase = Phase::looked;
            d->wait_until = now + 0.3;
        } else if (d->phase == Phase::looked) {
            bool over = false;
            std::vector<std::string> said;
            for (std::size_t i = d->lines_at; i < lines.size(); ++i) {
                over = over || lines[i] == "Press any key to continue.";
                if (ups_said(lines[i])) said.push_back(lines[i]);
            }
            if (!over) return previous(read);
            press(SDLK_SPACE);
            ++d->asked;
            // Only the lines of things: the ways are walked by the sweep of ways.
            const std::vector<Thing> things = named_things(*place);
            for (const std::string& line : said)
                if (std::any_of(things.begin(), things.end(), [&](const Thing& t) { return tells_of(line, t); }))
                    d->to_walk.push_back(line);
            next_line();
        } else if (d->phase == Phase::walk_from) {
            const std::string line = d->to_walk.back();
            d->to_walk.pop_back();
            d->walked.push_back({s, line, *ups_said(line)});
            d->steps_left = d->walked.back().ups;
            set_down(s.map, s.from[0], s.from[1], s.facing);
            d->things = named_things(*place);
            d->phase = Phase::step;
            d->wait_until = now + 0.5;
        } else if (d->phase == Phase::step) {
            if (d->steps_left == 0 || player.location != place) {
                walk_over();
                return previous(read);
            }
            // Before ground one stands on (a flagstone, a rug), the last Up still to press, Return
            // tells of it too.
            Walked& w = d->walked.back();
            const Tile v = *head_vec(player.facing);
            const Tile ahead{player.coords[0] + v[0], player.coords[1] + v[1]};
            if (d->steps_left == 1 && !w.returned && player._tile_open(ahead[0], ahead[1]) && !object_in_reach() &&
                std::any_of(d->things.begin(), d->things.end(), [&](const Thing& t) {
                    return !t.object && tells_of(w.said, t) && covers(t, ahead);
                })) {
                w.returned = true;
                d->lines_at = lines.size();
                press(SDLK_RETURN);
                d->phase = Phase::answer_before;
                d->wait_until = now + 0.5;
                return previous(read);
            }
            d->stood = player.coords;
            d->lines_at = lines.size();
            press(SDLK_UP);
            --d->steps_left;
            d->phase = Phase::stepped;
            d->wait_until = now + 0.6;
        } else if (d->phase == Phase::stepped) {
            if (player.moving) return previous(read);
            if (player.location == place && player.coords == d->stood) {
                std::string heard;
                for (std::size_t i = d->lines_at; i < lines.size(); ++i) heard += " \"" + lines[i] + "\"";
                d->walked.back().refused.push_back("on " + std::to_string(d->stood[0]) + ", " +
                                                   std::to_string(d->stood[1]) + ":" + heard);
                walk_over();
                return previous(read);
            }
            d->phase = Phase::step;
        } else if (d->phase == Phase::answer_before) {
            for (std::size_t i = d->lines_at; i < lines.size() && d->walked.back().answer.empty(); ++i)
                d->walked.back().answer = lines[i];
            d->phase = Phase::step;
        } else if (d->phase == Phase::answer) {
            for (std::size_t i = d->lines_at; i < lines.size() && d->walked.back().answer.empty(); ++i)
                d->walked.back().answer = lines[i];
            next_line();
        }
        return previous(read);
    });
    new_game("aria");
    step("every thing walked to", [d] { return d->phase == Phase::done; }).after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(300), 0);
    ASSERT_FALSE(d->spots.empty());
    for (const Walked& w : d->walked) {
        SCOPED_TRACE(world_list[static_cast<std::size_t>(w.spot.map)].name() + ", facing " + w.spot.facing + " on " +
                     std::to_string(w.spot.from[0]) + ", " + std::to_string(w.spot.from[1]) + ": \"" + w.said + "\"");
        EXPECT_EQ(w.refused, std::vector<std::string>{});
        EXPECT_TRUE(w.before) << "the Ups ended on " << w.ended[0] << ", " << w.ended[1];
        if (w.returned) {
            EXPECT_FALSE(w.answer.empty()) << "Return said nothing";
        }
    }
    std::cout << d->spots.size() << " places and facings asked, " << d->walked.size()
              << " things said straight ahead, "
              << std::count_if(d->walked.begin(), d->walked.end(),
                               [](const Walked& w) { return w.refused.empty() && w.before; })
              << " walked as said\n";
}

INSTANTIATE_TEST_SUITE_P(Hands, ThingsAhead, ::testing::Range(0, HANDS));

}  // namespace things_ahead
}  // namespace
}  // namespace journeys
