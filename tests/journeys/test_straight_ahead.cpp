// Walking by the words of X and C: wherever X names a way in or out (a way out of the place, a
// building's doorway, a way between two parts of it) or someone or something to go to "N paces
// straight ahead", or C says "N straight ahead", pressing Up N times takes the hero there, none of
// the steps refused: onto the way, through the way out on the last of them, or to the tile before
// the one he goes to, where the beacon says "You are there."; and where C tells what is left after
// a turn ("Then M ..."), C says just that at the turn.
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <regex>

#include "base/game_clock.h"
#include "base/pyrules.h"
#include "hero/hero_detail.h"
#include "menus/menu_start.h"
#include "npcs/npc.h"
#include "sensing/sensing.h"
#include "tables/string_utilities.h"
#include "tables/tables.h"
#include "tests/journeys/journey_fixture.h"
#include "world/world_objects.h"

namespace journeys {
namespace {

class StraightAhead : public Journey {};

// A key pressed and let go at once, as the game reads its events.
void press(SDL_Keycode key) {
    events::post(events::Event::key_down(key, KMOD_NONE, ""));
    events::post(events::Event::key_up(key));
}

// Where a sweep of cases played by keys stands: its phase, the cases and the one at hand, where
// that case's lines begin, the steps left to press, the tile stood on before a step, when it goes
// on, and how many of the cases were told "straight ahead".
template <class Phase, class CaseT>
struct Driver {
    Phase phase = Phase::off;
    std::vector<CaseT> cases;
    std::size_t at = 0, lines_at = 0;
    int steps_left = 0;
    Tile stood{};
    double wait_until = 0;
    std::size_t straight = 0;

    // One press of Up from where he stands, its lines heard from `heard` on.
    void step_up(double now, const std::vector<std::string>& heard) {
        stood = player.coords;
        lines_at = heard.size();
        press(SDLK_UP);
        --steps_left;
        phase = Phase::stepped;
        wait_until = now + 0.6;
    }
    // A step refused where he stood, with what the game said of it.
    std::string refusal(const std::vector<std::string>& heard) const {
        std::string said;
        for (std::size_t i = lines_at; i < heard.size(); ++i) said += " \"" + heard[i] + "\"";
        return "on " + std::to_string(stood[0]) + ", " + std::to_string(stood[1]) + ":" + said;
    }
};

// The angle between the offset and the heading, in degrees (0 to 180).
double off_heading(Tile offset, std::string_view heading) {
    const Tile v = *head_vec(heading);
    const double a = std::atan2(offset[0], offset[1]) - std::atan2(v[0], v[1]);
    return std::fabs(std::remainder(a, 2 * std::numbers::pi)) * 180.0 / std::numbers::pi;
}

// Where a walk of a place starts: the tile a way into it sets the hero down on.
Tile walk_start(const grid_map& loc) {
    for (gravindor::exit* way : all_exits)
        if (way->dest && item::workout_map(*way->dest) == &loc) return Tile{way->dx, way->dy};
    return Tile{5, 9};
}

// The nearest and the farthest tile within `reach` paces of a way, come to by a walk of the place,
// from which the way (its tile nearest there, `at_of`) lies within half an eighth of a turn of
// `heading`, at least `least` paces off: where it may be called straight ahead of a hero facing so.
std::vector<Tile> faced_from(Tile near, const std::function<Tile(Tile)>& at_of, const std::function<bool(Tile)>& reached,
                             std::string_view heading, double least, int reach = 10) {
    std::optional<Tile> nearest, farthest;
    double nearest_far = 0, farthest_far = 0;
    for (int y = near[1] - reach; y <= near[1] + reach; ++y)
        for (int x = near[0] - reach; x <= near[0] + reach; ++x) {
            const Tile h{x, y};
            const Tile at = at_of(h);
            const double far = calculate_distance(h, at);
            if (far == 0 || far < least || far > reach || !player._tile_open(x, y) || !reached(h) ||
                off_heading({at[0] - x, at[1] - y}, heading) >= 22.5)
                continue;
            if (!nearest || far < nearest_far) nearest = h, nearest_far = far;
            if (!farthest || far > farthest_far) farthest = h, farthest_far = far;
        }
    std::vector<Tile> out;
    if (nearest) out.push_back(*nearest);
    if (farthest && *farthest != *nearest) out.push_back(*farthest);
    return out;
}

// `faced_from` at the reaches a place is walked from: 10 paces indoors and in a town; on open land,
// twice as far again and again out to the map's far side as well, so its longest counts are walked
// too.
std::vector<Tile> faced_in(const grid_map& loc, Tile near, const std::function<Tile(Tile)>& at_of,
                           const std::function<bool(Tile)>& reached, std::string_view heading, double least) {
    const Rect b = *hero_detail::map_rect(&loc);
    const int span = loc.flag("overworld") ? std::max(b[1] - b[0], b[3] - b[2]) : 10;
    std::vector<Tile> out;
    for (int reach = 10;; reach = std::min(2 * reach, span)) {
        for (const Tile t : faced_from(near, at_of, reached, heading, least, reach))
            if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
        if (reach >= span) return out;
    }
}

struct Case {
    int map = 0;
    Tile from{};
    std::string facing;
    // How X's line for the way begins, where the way is and, for a way out, the thing itself.
    std::string name;
    Tile at{};
    const gravindor::exit* way_out = nullptr;
    // What X said of it, and what walking by it met.
    std::string said;
    std::vector<std::string> refused;
    Tile ended{};
    // Walked into the way out it is (through it, or up to a door that stays shut), or into
    // whoever stands in the way; and after how many Ups.
    bool carried_off = false;
    int carried_after = 0;
    // Someone or something gone to; one the hero cannot stand on (or a way someone stands in),
    // which the walk ends before.
    bool thing = false, before = false;
    // The Ups the line counts.
    int ups = 0;
};

// The count of a line that says "N paces straight ahead" (none for one that does not), 0 for "right
// in front of you".
std::optional<int> ups_said(const std::string& line) {
    static const std::regex count(R"( (?:is|are) (\d+) paces? straight ahead\b)");
    std::smatch m;
    if (std::regex_search(line, m, count)) return std::stoi(m[1]);
    if (line.find(" right in front of you.") != std::string::npos) return 0;
    return std::nullopt;
}

// A line X says of a way begins with its name, capitalised as the line is.
std::string line_start(std::string name) {
    if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    return name + " ";
}

// For every way X names on every map of the demo world, and each heading, the tiles
// `faced_in` gives.
std::vector<Case> ways_faced() {
    std::vector<Case> out;
    for (std::size_t m = 0; m < world_list.size(); ++m) {
        grid_map& loc = world_list[m];
        if (!hero_detail::map_rect(&loc)) continue;
        player.map = static_cast<int>(m);
        player.location = &loc;
        const Tile seed = walk_start(loc);
        const auto reached = reached_from(loc, seed);
        // Each way: its name as seen from a tile, its tile nearest that one, and the exit it is.
        struct Way {
            std::function<std::string(Tile)> name;
            std::function<Tile(Tile)> at;
            const gravindor::exit* way_out = nullptr;
        };
        std::vector<Way> ways;
        for (gravindor::exit* e : all_exits)
            if (e->location == &loc && !e->name.empty()) {
                const std::string called =
                    std::isupper(static_cast<unsigned char>(e->name[0])) ? e->name : string_utilities::with_the(e->name);
                const Tile at = e->coords();
                ways.push_back({[called](Tile) { return called; }, [at](Tile) { return at; }, e});
            }
        for (const Doorway& d : doorways_without_exits(loc))
            ways.push_back({[d](Tile) { return doorway_words(d.building); }, [d](Tile) { return d.at; }});
        for (const PartWay& w : part_ways(loc))
            ways.push_back({[w, &loc](Tile h) { return part_way_words(w, loc.region_at(h)); },
                            [w](Tile h) { return part_way_tile(w, h); }});
        for (const Way& way : ways)
            for (std::string_view heading : HEAD8)
                for (const Tile h : faced_in(loc, way.at(seed), way.at, reached, heading, 0))
                    out.push_back({static_cast<int>(m), h, std::string(heading), line_start(way.name(h)), way.at(h),
                                   way.way_out});
        // Whoever and whatever is gone to (people, chests, things placed), as X names them.
        const Groups groups = nearby_groups(true);
        for (std::size_t g = 0; g < 4; ++g)
            for (const Thing& t : groups[g]) {
                if (!t.object || dynamic_cast<gravindor::exit*>(t.object) || t.location() != &loc) continue;
                const std::string name = g == 0 ? readout_name(t) : string_utilities::with_the(readout_name(t));
                // A thing that covers several tiles is told by its tile nearest the hero.
                const Tile first = t.coords();
                const std::optional<Rect> r = t.rect();
                const auto at_of = [first, r](Tile h) {
                    if (!r) return first;
                    return Tile{std::clamp(h[0], (*r)[0], (*r)[1]), std::clamp(h[1], (*r)[2], (*r)[3])};
                };
                for (std::string_view heading : HEAD8)
                    for (const Tile h : faced_in(loc, first, at_of, reached, heading, 0)) {
                        out.push_back({static_cast<int>(m), h, std::string(heading), line_start(name), at_of(h)});
                        out.back().thing = true;
                    }
            }
    }
    return out;
}

TEST_F(StraightAhead, every_way_x_names_straight_ahead_is_reached_by_that_many_steps_up) {
    enum class Phase { off, set_down, look, looked, step, stepped, done };
    auto d = std::make_shared<Driver<Phase, Case>>();
    events::add_read_wrapper([this, d](const events::Read& read, const events::Reader& previous) {
        const double now = game_clock::now();
        if (d->phase == Phase::off && said_since("Throne room", npos) && window::menu_mode_depth == 0) {
            nothing_but_the_walk();
            d->cases = ways_faced();
            d->phase = d->cases.empty() ? Phase::done : Phase::set_down;
            d->wait_until = now + 0.5;
        }
        if (d->phase == Phase::off || d->phase == Phase::done || now < d->wait_until || events::in_spoken_wait())
            return previous(read);
        Case& c = d->cases[d->at];
        grid_map* const place = &world_list[static_cast<std::size_t>(c.map)];
        const auto next_case = [&] {
            c.ended = player.coords;
            c.before = player.location == place && !player._tile_open(c.at[0], c.at[1]);
            d->phase = ++d->at < d->cases.size() ? Phase::set_down : Phase::done;
            d->wait_until = now + 0.5;
        };
        // A locked door walked into asks its question: that is the way reached.
        if (window::menu_mode_depth > 0) {
            if (d->phase == Phase::stepped) {
                if (!c.carried_off) c.carried_after = c.ups - d->steps_left;
                c.carried_off = true;
                press(SDLK_ESCAPE);
                d->wait_until = now + 0.5;
            }
            return previous(read);
        }
        if (d->phase == Phase::set_down) {
            set_down(c.map, c.from[0], c.from[1], c.facing);
            d->phase = Phase::look;
            d->wait_until = now + 0.5;
        } else if (d->phase == Phase::look) {
            d->lines_at = lines.size();
            press(SDLK_x);
            d->phase = Phase::looked;
            d->wait_until = now + 0.3;
        } else if (d->phase == Phase::looked) {
            bool over = false;
            for (std::size_t i = d->lines_at; i < lines.size(); ++i) {
                over = over || lines[i] == "Press any key to continue.";
                if (lines[i].rfind(c.name, 0) == 0 && c.said.empty()) c.said = lines[i];
            }
            if (!over) return previous(read);
            press(SDLK_SPACE);
            const std::optional<int> ups = ups_said(c.said);
            if (!ups) {
                next_case();
                return previous(read);
            }
            ++d->straight;
            c.ups = d->steps_left = *ups;
            d->phase = Phase::step;
            d->wait_until = now + 0.5;
        } else if (d->phase == Phase::step) {
            if (c.carried_off || player.location != place || d->steps_left == 0) {
                if (!c.carried_off && player.location != place) c.carried_after = c.ups - d->steps_left;
                c.carried_off = c.carried_off || player.location != place;
                next_case();
                return previous(read);
            }
            d->step_up(now, lines);
        } else if (d->phase == Phase::stepped) {
            if (player.moving) return previous(read);
            if (player.location == place && player.coords == d->stood) {
                // A way out is reached by walking into it, even one that stays shut, and any way by
                // walking into whoever stands in it, with the last Up.
                const Tile v = *head_vec(player.facing);
                const Tile ahead{d->stood[0] + v[0], d->stood[1] + v[1]};
                if (!c.thing && (ahead == c.at || (c.way_out && c.way_out->covers(ahead[0], ahead[1])))) {
                    c.carried_off = true;
                    c.carried_after = c.ups - d->steps_left;
                    next_case();
                    return previous(read);
                }
                c.refused.push_back(d->refusal(lines));
                next_case();
                return previous(read);
            }
            // A way out that leads elsewhere on the same map sets the hero down there.
            const Tile v = *head_vec(player.facing);
            if (!c.carried_off &&
                (player.location != place || player.coords != Tile{d->stood[0] + v[0], d->stood[1] + v[1]})) {
                c.carried_off = true;
                c.carried_after = c.ups - d->steps_left;
            }
            d->phase = Phase::step;
        }
        return previous(read);
    });
    new_game("aria");
    step("every way walked to", [d] { return d->phase == Phase::done; }).after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(300), 0);
    ASSERT_FALSE(d->cases.empty());
    for (const Case& c : d->cases) {
        if (!ups_said(c.said)) continue;
        SCOPED_TRACE(world_list[static_cast<std::size_t>(c.map)].name() + ", facing " + c.facing + " on " +
                     std::to_string(c.from[0]) + ", " + std::to_string(c.from[1]) + ": \"" + c.said + "\"");
        EXPECT_EQ(c.refused, std::vector<std::string>{});
        // The steps end on the way, or through it when it is a way out: one a little off the line
        // is not called straight ahead, for the steps would pass it by.
        if (c.refused.empty()) {
            if (c.way_out) {
                EXPECT_TRUE(c.carried_off) << "ended on " << c.ended[0] << ", " << c.ended[1];
            } else if (c.before) {
                const Tile v = *head_vec(c.facing);
                EXPECT_EQ((Tile{c.ended[0] + v[0], c.ended[1] + v[1]}), c.at) << "the Ups end before it";
            } else if (!c.carried_off) {
                EXPECT_EQ(c.ended, c.at);
            }
            // Through the way out with the last Up, not before.
            if (c.carried_off) {
                EXPECT_EQ(c.carried_after, c.ups) << "carried off after this many of the Ups";
            }
        }
    }
    std::cout << d->cases.size() << " ways faced, " << d->straight << " of them said straight ahead\n";
}

// What C is asked from: for every beacon target of every place the hero carries the map of, and
// each heading, the tiles `faced_in` gives at least two paces from what the beacon first leads
// to (the target, or its building's doorway).
struct Beaconed {
    int map = 0;
    std::string target;
    Tile from{};
    std::string facing;
    std::string said;
    std::vector<std::string> refused;
    // Where C's count led when said, and where the steps it counted ended.
    Tile aimed{};
    Tile ended{};
    bool arrived = false;
    // The count led to what the beacon is on (not to a turn, nor to a doorway on the way): "You
    // are there." ends the walk. Carried off by a way out, and after how many of the Ups.
    bool to_the_end = false;
    bool there = false;
    // The count ended short of where the beacon then was (a turn of the way round).
    bool short_of = false;
    bool carried_off = false;
    int ups = 0, carried_after = 0;
    // What C said is left after the turn ("Then 2 ahead and to the right."), and what C said at it.
    std::string then, at_the_turn;
    // Everything said from C's count to the walk's end.
    std::size_t asked_at = 0;
    std::string heard;
    // Come to only once a key has cleared what stands in the way: it is walked from with that gone,
    // as play leaves it.
    bool cleared = false;
};

// The tiles of the place the hero stands in that his own steps come to from `from`, whatever
// stands in the way standing.
std::function<bool(Tile)> stepped_to_from(Tile from) {
    const Rect b = *hero_detail::map_rect(player.location);
    const int w = b[1] - b[0] + 1;
    const auto index = [b, w](Tile t) { return static_cast<std::size_t>((t[1] - b[2]) * w + (t[0] - b[0])); };
    auto seen = std::make_shared<std::vector<bool>>(static_cast<std::size_t>(w) * (b[3] - b[2] + 1), false);
    std::vector<Tile> queue{from};
    (*seen)[index(from)] = true;
    for (std::size_t k = 0; k < queue.size(); ++k)
        for (const Tile step : {Tile{0, 1}, Tile{1, 0}, Tile{0, -1}, Tile{-1, 0}}) {
            const Tile n{queue[k][0] + step[0], queue[k][1] + step[1]};
            if (n[0] < b[0] || n[0] > b[1] || n[1] < b[2] || n[1] > b[3] || (*seen)[index(n)] ||
                !player._tile_open(n[0], n[1]))
                continue;
            (*seen)[index(n)] = true;
            queue.push_back(n);
        }
    return [seen, index](Tile t) { return static_cast<bool>((*seen)[index(t)]); };
}

// What stands in the way until a key the quest gives clears it (thornvines the Fire Ruby burns).
std::vector<item*> cleared_by_a_key(const grid_map& loc) {
    std::vector<item*> out;
    for (item* i : item_list)
        if (i->location == &loc && !i->destroyed && dynamic_cast<obstacle*>(i) && i->dict &&
            i->dict->contains("destroy_key"))
            out.push_back(i);
    return out;
}

std::vector<Beaconed> targets_faced() {
    std::vector<Beaconed> out;
    for (std::size_t m = 0; m < world_list.size(); ++m) {
        grid_map& loc = world_list[m];
        if (std::find(player.maps.begin(), player.maps.end(), loc.name()) == player.maps.end()) continue;
        if (!hero_detail::map_rect(&loc)) continue;
        player.map = static_cast<int>(m);
        player.location = &loc;
        const Tile seed = walk_start(loc);
        player.coords = seed;
        const auto reached = reached_from(loc, seed);
        const auto stepped_to = stepped_to_from(seed);
        for (const NearbyThing& first : beacon_targets()) {
            const Tile around = first.doorway.value_or(first.coords);
            for (std::string_view heading : HEAD8)
                for (const Tile h : faced_in(loc, around, [around](Tile) { return around; }, reached, heading, 2)) {
                    out.push_back({static_cast<int>(m), first.name, h, std::string(heading)});
                    out.back().cleared = !stepped_to(h);
                }
        }
        player.coords = seed;
    }
    return out;
}

// The ways faced dealt into hands that run side by side: walked whole, they made one shard of the
// journeys twice as long as the others; in four hands each is about half a minute.
constexpr int BEACON_HANDS = 4;
class CountsWalked : public StraightAhead, public ::testing::WithParamInterface<int> {};

TEST_P(CountsWalked, every_count_c_gives_straight_ahead_is_walked_by_that_many_steps_up) {
    const int hand = GetParam();
    enum class Phase { off, set_down, choose, menu, ask, heard, step, stepped, again, heard_again, done };
    auto d = std::make_shared<Driver<Phase, Beaconed>>();
    // What is cleared for the case at hand, put back after it.
    auto cleared = std::make_shared<std::vector<item*>>();
    events::add_read_wrapper([this, d, cleared, hand](const events::Read& read, const events::Reader& previous) {
        const double now = game_clock::now();
        if (d->phase == Phase::off && said_since("Throne room", npos) && window::menu_mode_depth == 0) {
            nothing_but_the_walk();
            std::vector<Beaconed> all = targets_faced();
            for (std::size_t i = 0; i < all.size(); ++i)
                if (static_cast<int>(i % BEACON_HANDS) == hand) d->cases.push_back(std::move(all[i]));
            d->phase = d->cases.empty() ? Phase::done : Phase::set_down;
            d->wait_until = now + 0.5;
        }
        // The beacon's menu, once open, takes Return on the target it stands on.
        if (d->phase == Phase::menu && now >= d->wait_until && window::menu_mode_depth > 0 &&
            !events::in_spoken_wait()) {
            press(SDLK_RETURN);
            d->phase = Phase::ask;
            d->wait_until = now + 1.0;
            return previous(read);
        }
        if (d->phase == Phase::off || d->phase == Phase::done || d->phase == Phase::menu ||
            now < d->wait_until || window::menu_mode_depth > 0 || events::in_spoken_wait())
            return previous(read);
        Beaconed& c = d->cases[d->at];
        grid_map* const place = &world_list[static_cast<std::size_t>(c.map)];
        const auto next_case = [&] {
            c.ended = player.coords;
            for (std::size_t i = c.asked_at; i < lines.size(); ++i) c.heard += " \"" + lines[i] + "\"";
            if (beacon.active) press(SDLK_b);
            for (item* i : *cleared) i->destroyed = false;
            cleared->clear();
            d->phase = ++d->at < d->cases.size() ? Phase::set_down : Phase::done;
            d->wait_until = now + 0.8;
        };
        if (d->phase == Phase::set_down) {
            if (c.cleared) *cleared = cleared_by_a_key(*place);
            for (item* i : *cleared) i->destroyed = true;
            set_down(c.map, c.from[0], c.from[1], c.facing);
            d->phase = Phase::choose;
            d->wait_until = now + 0.5;
        } else if (d->phase == Phase::choose) {
            const std::vector<NearbyThing> targets = beacon_targets();
            auto it = std::find_if(targets.begin(), targets.end(), [&](const NearbyThing& t) { return t.name == c.target; });
            if (it == targets.end()) {
                next_case();
                return previous(read);
            }
            open_next_menu_at(static_cast<int>(it - targets.begin()));
            press(SDLK_b);
            d->phase = Phase::menu;
            d->wait_until = now + 0.3;
        } else if (d->phase == Phase::ask) {
            d->lines_at = c.asked_at = lines.size();
            press(SDLK_c);
            d->phase = Phase::heard;
            d->wait_until = now + 0.3;
        } else if (d->phase == Phase::heard) {
            std::optional<std::string> answer;
            for (std::size_t i = d->lines_at; i < lines.size(); ++i) {
                if (lines[i] == "You are there." ||
                    (!lines[i].empty() && std::isdigit(static_cast<unsigned char>(lines[i][0]))))
                    answer = lines[i];
                if (lines[i].starts_with("Then ")) c.then = lines[i];
            }
            if (!answer) return previous(read);
            c.said = *answer;
            if (!answer->ends_with(" straight ahead")) {
                next_case();
                return previous(read);
            }
            ++d->straight;
            c.aimed = beacon.aim();
            c.to_the_end = c.then.empty() && c.aimed == beacon.coords && !beacon.doorway && !beacon.by_ways;
            c.short_of = c.aimed != beacon.coords;
            // "N straight ahead" is N presses of Up.
            c.ups = d->steps_left = std::stoi(*answer);
            d->lines_at = lines.size();
            d->phase = Phase::step;
        } else if (d->phase == Phase::step) {
            if (player.location != place && !c.carried_off) {
                c.carried_off = true;
                c.carried_after = c.ups - d->steps_left;
            }
            if (c.carried_off || d->steps_left == 0) {
                // Come to where the count led: on it, or before what stands on it, or carried off
                // by the way out it is.
                const Tile v = *head_vec(player.facing);
                const Tile ahead{player.coords[0] + v[0], player.coords[1] + v[1]};
                c.arrived = c.carried_off || player.coords == c.aimed ||
                            (ahead == c.aimed && !player._tile_open(c.aimed[0], c.aimed[1]));
                for (std::size_t i = d->lines_at; i < lines.size(); ++i) c.there = c.there || lines[i] == "You are there.";
                // At the turn, C again: it says what it told is left.
                if (!c.then.empty() && c.arrived && !c.carried_off && beacon.active) {
                    d->lines_at = lines.size();
                    press(SDLK_c);
                    d->phase = Phase::heard_again;
                    d->wait_until = now + 0.3;
                    return previous(read);
                }
                next_case();
                return previous(read);
            }
            d->step_up(now, lines);
        } else if (d->phase == Phase::heard_again) {
            for (std::size_t i = d->lines_at; i < lines.size() && c.at_the_turn.empty(); ++i)
                if (lines[i] == "You are there." ||
                    (!lines[i].empty() && std::isdigit(static_cast<unsigned char>(lines[i][0]))))
                    c.at_the_turn = lines[i];
            if (c.at_the_turn.empty()) return previous(read);
            next_case();
        } else if (d->phase == Phase::stepped) {
            if (player.moving) return previous(read);
            if (player.location == place && player.coords == d->stood) {
                // Walking into the way out the beacon is on, with the last Up, is coming to it.
                const Tile v = *head_vec(player.facing);
                const Tile ahead{d->stood[0] + v[0], d->stood[1] + v[1]};
                c.refused.push_back(d->refusal(lines));
                c.arrived = false;
                (void)ahead;
                next_case();
                return previous(read);
            }
            d->phase = Phase::step;
        }
        return previous(read);
    });
    new_game("aria");
    step("every count walked", [d] { return d->phase == Phase::done; }).after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(300), 0);
    ASSERT_FALSE(d->cases.empty());
    for (const Beaconed& c : d->cases) {
        SCOPED_TRACE(world_list[static_cast<std::size_t>(c.map)].name() + ": " + c.target + ", facing " + c.facing +
                     " on " + std::to_string(c.from[0]) + ", " + std::to_string(c.from[1]) + ": C said \"" + c.said +
                     "\"");
        EXPECT_EQ(c.refused, std::vector<std::string>{});
        if (c.said.ends_with(" straight ahead")) {
            EXPECT_TRUE(c.arrived) << "led to " << c.aimed[0] << ", " << c.aimed[1] << ", the steps ended on "
                                   << c.ended[0] << ", " << c.ended[1];
            if (c.carried_off) {
                EXPECT_EQ(c.carried_after, c.ups) << "carried off after this many of the Ups";
            }
            if (c.arrived && c.to_the_end && !c.carried_off) {
                EXPECT_TRUE(c.there) << "no \"You are there.\";" << c.heard;
            }
            if (c.arrived && !c.then.empty() && !c.carried_off) {
                EXPECT_EQ("Then " + c.at_the_turn + ".", c.then) << "C at the turn";
            }
            // Where the walk turns short of where the beacon is, C tells what is left there.
            if (c.arrived && c.short_of && !c.carried_off) {
                EXPECT_FALSE(c.then.empty()) << "the count ended at a turn, and no \"Then\" told what is left";
            }
        }
    }
    std::cout << d->cases.size() << " beacon targets faced, " << d->straight << " of them said straight ahead, "
              << std::count_if(d->cases.begin(), d->cases.end(), [](const Beaconed& c) { return c.arrived; })
              << " walked as said, "
              << std::count_if(d->cases.begin(), d->cases.end(), [](const Beaconed& c) { return c.cleared; })
              << " from where a key clears the way in\n";
}

INSTANTIATE_TEST_SUITE_P(Hands, CountsWalked, ::testing::Range(0, BEACON_HANDS));

// A doorway in a wall is come to only by the one straight step across it, from the tile before it.
// Whoever of the place wanders onto that tile bars the way in while he stands there: C then has no
// walk to offer, and what it says must still be walked as said; once he walks on, C leads round him
// again. For every doorway on every map the hero carries, the hero stands beside the tile before
// it, facing the doorway across the corner, the beacon set by B on what is inside.
struct Barred {
    int map = 0;
    std::string target, walls, person, facing;
    Tile door{}, before{}, from{};
    std::vector<std::string> answers, refused;
    bool in = false;
};

std::vector<Barred> doorways_barred() {
    std::vector<Barred> out;
    for (std::size_t m = 0; m < world_list.size(); ++m) {
        grid_map& loc = world_list[m];
        if (std::find(player.maps.begin(), player.maps.end(), loc.name()) == player.maps.end()) continue;
        if (!hero_detail::map_rect(&loc)) continue;
        player.map = static_cast<int>(m);
        player.location = &loc;
        player.coords = walk_start(loc);
        // One of those who wander there, as they are in play.
        const npc* someone = nullptr;
        for (const npc* n : npc_list)
            if (n->location == &loc && !someone && !n->wander.is_null()) someone = n;
        if (!someone) continue;
        std::vector<Tile> done;
        for (const NearbyThing& t : beacon_targets()) {
            if (!t.doorway || std::find(done.begin(), done.end(), *t.doorway) != done.end()) continue;
            const Tile door = *t.doorway;
            done.push_back(door);
            // The open tiles outside from which a step onto the doorway is taken.
            std::vector<Tile> before;
            for (std::string_view heading : HEAD8) {
                const Tile v = *head_vec(heading);
                const Tile n{door[0] - v[0], door[1] - v[1]};
                if (player._tile_open(n[0], n[1]) && !within_building(loc, t.building_walls, n) &&
                    ups_to(n, v, [door](Tile x) { return x == door; }, 1))
                    before.push_back(n);
            }
            if (before.size() != 1) continue;
            const Tile o = before[0];
            const Tile across{door[0] - o[0], door[1] - o[1]};
            for (const Tile side : {Tile{across[1], across[0]}, Tile{-across[1], -across[0]}}) {
                const Tile h{o[0] + side[0], o[1] + side[1]};
                if (!player._tile_open(h[0], h[1])) continue;
                std::string facing;
                for (std::string_view heading : HEAD8)
                    if (head_vec(heading) == std::optional<Tile>(Tile{door[0] - h[0], door[1] - h[1]})) facing = heading;
                if (facing.empty()) continue;
                out.push_back({static_cast<int>(m), t.name, t.building_walls, someone->name, facing, door, o, h});
            }
        }
    }
    return out;
}

TEST_F(StraightAhead, someone_standing_before_a_doorway_leaves_every_count_c_gives_walked_as_said) {
    enum class Phase { off, set_down, choose, menu, ask, heard, step, stepped, done };
    auto d = std::make_shared<Driver<Phase, Barred>>();
    // The one standing before the doorway, and where he stood before he came there.
    auto moved = std::make_shared<std::pair<npc*, Tile>>(nullptr, Tile{});
    // While he stands there, and then the answers C gives once he has walked on.
    auto barred = std::make_shared<bool>(true);
    events::add_read_wrapper([this, d, moved, barred](const events::Read& read, const events::Reader& previous) {
        const double now = game_clock::now();
        if (d->phase == Phase::off && said_since("Throne room", npos) && window::menu_mode_depth == 0) {
            d->cases = doorways_barred();
            nothing_but_the_walk();
            d->phase = d->cases.empty() ? Phase::done : Phase::set_down;
            d->wait_until = now + 0.5;
        }
        if (d->phase == Phase::menu && now >= d->wait_until && window::menu_mode_depth > 0 &&
            !events::in_spoken_wait()) {
            press(SDLK_RETURN);
            d->phase = Phase::ask;
            d->wait_until = now + 1.0;
            return previous(read);
        }
        if (d->phase == Phase::off || d->phase == Phase::done || d->phase == Phase::menu ||
            now < d->wait_until || window::menu_mode_depth > 0 || events::in_spoken_wait())
            return previous(read);
        Barred& c = d->cases[d->at];
        grid_map& place = world_list[static_cast<std::size_t>(c.map)];
        const auto walks_on = [&] {
            if (moved->first) moved->first->set_coords(moved->second);
            moved->first = nullptr;
        };
        const auto next_case = [&] {
            walks_on();
            if (beacon.active) press(SDLK_b);
            d->phase = ++d->at < d->cases.size() ? Phase::set_down : Phase::done;
            d->wait_until = now + 0.8;
        };
        const auto ask = [&] {
            d->lines_at = lines.size();
            press(SDLK_c);
            d->phase = Phase::heard;
            d->wait_until = now + 0.3;
        };
        if (d->phase == Phase::set_down) {
            set_down(c.map, c.from[0], c.from[1], c.facing);
            for (npc* n : npc_list)
                if (n->location == &place && n->name == c.person) {
                    *moved = {n, n->coords()};
                    n->set_coords(c.before);
                }
            *barred = true;
            d->phase = Phase::choose;
            d->wait_until = now + 0.5;
        } else if (d->phase == Phase::choose) {
            const std::vector<NearbyThing> targets = beacon_targets();
            auto it = std::find_if(targets.begin(), targets.end(), [&](const NearbyThing& t) { return t.name == c.target; });
            if (it == targets.end()) {
                next_case();
                return previous(read);
            }
            open_next_menu_at(static_cast<int>(it - targets.begin()));
            press(SDLK_b);
            d->phase = Phase::menu;
            d->wait_until = now + 0.3;
        } else if (d->phase == Phase::ask) {
            ask();
        } else if (d->phase == Phase::heard) {
            std::optional<std::string> answer;
            for (std::size_t i = d->lines_at; i < lines.size() && !answer; ++i)
                if (lines[i] == "You are there." || (!lines[i].empty() && std::isdigit(static_cast<unsigned char>(lines[i][0]))))
                    answer = lines[i];
            if (!answer) return previous(read);
            c.answers.push_back((*barred ? "barred: " : "") + *answer);
            if (*answer == "You are there.") {
                next_case();
            } else if (answer->ends_with(" straight ahead")) {
                // "N straight ahead" is N presses of Up.
                d->steps_left = std::stoi(*answer);
                d->phase = Phase::step;
            } else if (*barred || c.answers.size() > 8) {
                // He walks on; and after eight answers the way in is given up.
                if (!*barred) {
                    next_case();
                    return previous(read);
                }
                walks_on();
                *barred = false;
                ask();
            } else {
                press(answer->find("left") != std::string::npos ? SDLK_LEFT : SDLK_RIGHT);
                d->wait_until = now + 0.4;
                d->phase = Phase::ask;
            }
        } else if (d->phase == Phase::step) {
            c.in = c.in || player.coords == c.door || within_building(place, c.walls, player.coords);
            if (d->steps_left == 0 || player.location != &place) {
                if (c.in || player.location != &place) {
                    next_case();
                } else {
                    if (*barred) {
                        walks_on();
                        *barred = false;
                    }
                    ask();
                }
                return previous(read);
            }
            d->step_up(now, lines);
        } else if (d->phase == Phase::stepped) {
            if (player.moving) return previous(read);
            if (player.location == &place && player.coords == d->stood) c.refused.push_back(d->refusal(lines));
            d->phase = Phase::step;
        }
        return previous(read);
    });
    new_game("aria");
    step("every doorway barred", [d] { return d->phase == Phase::done; }).after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(300), 0);
    ASSERT_FALSE(d->cases.empty());
    for (const Barred& c : d->cases) {
        std::string heard;
        for (const std::string& a : c.answers) heard += " \"" + a + "\"";
        SCOPED_TRACE(world_list[static_cast<std::size_t>(c.map)].name() + ": " + c.target + " with " + c.person +
                     " before its doorway, facing " + c.facing + " on " + std::to_string(c.from[0]) + ", " +
                     std::to_string(c.from[1]) + ": C said" + heard);
        EXPECT_EQ(c.refused, std::vector<std::string>{});
        EXPECT_TRUE(c.in) << "never came in by the doorway on " << c.door[0] << ", " << c.door[1];
    }
    std::cout << d->cases.size() << " doorways barred and freed\n";
}

}  // namespace
}  // namespace journeys
