// The last places of the demo world by ear: X names the ways between a place's parts, the beacon
// leads through them and keeps one order for a place, map mode's cursor moves a cell a press and
// leaves the beacon as it was, the party's lines at the inn name who says them, each part of the
// castle says its own room line on coming into it, R names the ground underfoot, one Up too
// many just inside a place walks on into it, and a lever used again says it has been pulled.
#include <algorithm>
#include <map>
#include <fstream>
#include <set>
#include <tuple>

#include "base/game_clock.h"
#include "base/pyrules.h"
#include "hero/hero_detail.h"
#include "menus/menu_start.h"
#include "npcs/npc.h"
#include "sensing/sensing.h"
#include "tables/tables.h"
#include "tests/journeys/journey_fixture.h"
#include "world/world_objects.h"

namespace journeys {
namespace {

class LastPlaces : public Journey {
  protected:
    // Begins a step once a line beginning with `start` was the last one said.
    events::ScriptedSource& step_on_entry(const std::string& name, const std::string& start) {
        return step(name, [this, start] {
            return !lines.empty() && py::lower(lines.back()).rfind(py::lower(start), 0) == 0;
        });
    }
    // The beacon's menu, opened by B, on the entry named `target`: the menu's own keys go there.
    void beacon_on(const std::string& name, const std::string& target) {
        step(name, [target] {
            const std::vector<NearbyThing> targets = beacon_targets();
            for (std::size_t i = 0; i < targets.size(); ++i)
                if (targets[i].name == target) open_next_menu_at(static_cast<int>(i));
            return true;
        }).after(0.3).press(SDLK_b);
        step_on_entry(name + ", chosen", target).after(0.3).press(SDLK_RETURN);
    }
};

// A gap in a wall between two parts of a map, found from its walls and regions: open ground in no
// part with a part on either side of it and the wall beside it, and where the hero stands two
// steps before it.
struct Gap {
    int map;
    std::string place;
    Tile at;
    std::string near, far;
    Tile stand;
    const char* facing;
    const char* side;
};

// Read from the world's own maps as the designer wrote them.
std::vector<Gap> gaps_between_parts() {
    std::vector<Gap> out;
    std::ifstream in(std::string(GRAVINDOR_SOURCE_DIR) + "/content/world/assets/worlds.json");
    const Json maps = Json::parse(in);
    for (std::size_t m = 0; m < maps.size(); ++m) {
        const Json& loc = maps[m];
        if (!loc.contains("coords") || !loc.contains("regions")) continue;
        const Json& c = loc["coords"];
        const int x1 = c[0].get<int>(), x2 = c[1].get<int>(), y1 = c[2].get<int>(), y2 = c[3].get<int>();
        auto open = [&](Tile t) {
            if (t[0] < x1 || t[0] > x2 || t[1] < y1 || t[1] > y2) return false;
            for (const Json& h : loc.value("wall_holes", Json::array()))
                if (h[0].get<int>() == t[0] && h[1].get<int>() == t[1]) return true;
            for (const Json& wall : loc.value("walls", Json::array()))
                if (in_wall(t, wall)) return false;
            return true;
        };
        auto part = [&](Tile t) -> std::optional<std::string> {
            for (const Json& r : loc["regions"]) {
                if (r.size() > 2 && r[2].is_object() && r[2].contains("announce") && !r[2]["announce"].get<bool>())
                    continue;
                const Json& b = r[1];
                if (t[0] >= b[0].get<int>() && t[0] <= b[1].get<int>() && t[1] >= b[2].get<int>() &&
                    t[1] <= b[3].get<int>())
                    return r[0].get<std::string>();
            }
            return std::nullopt;
        };
        std::set<std::pair<std::string, std::string>> seen;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) {
                const Tile t{x, y};
                if (!open(t) || part(t)) continue;
                for (const auto& [dx, dy, facing, side] :
                     {std::tuple{0, 1, "up", "north"}, std::tuple{1, 0, "right", "east"}}) {
                    const Tile before{x - dx, y - dy}, after{x + dx, y + dy};
                    if (!open(before) || !open(after)) continue;
                    if (open({x + dy, y + dx}) && open({x - dy, y - dx})) continue;
                    // A hole in a building's outline is its doorway, named by the building.
                    bool doorway = false;
                    for (const Json& h : loc.value("wall_holes", Json::array()))
                        for (const Json& wall : loc.value("walls", Json::array()))
                            for (const Tile near_by : {t, before, after})
                                doorway = doorway || (h[0].get<int>() == near_by[0] && h[1].get<int>() == near_by[1] &&
                                                      wall.size() > 2 && wall[2].value("outline", false) &&
                                                      in_wall(near_by, wall));
                    if (doorway) continue;
                    const auto near = part(before), far = part(after);
                    if (!near || !far || near == far || !seen.insert({*near, *far}).second) continue;
                    out.push_back({static_cast<int>(m), loc["name"].get<std::string>(), t, *near, *far,
                                   {x - 2 * dx, y - 2 * dy}, facing, side});
                }
            }
    }
    return out;
}

TEST_F(LastPlaces, x_names_every_way_between_a_places_parts_with_the_side_of_the_part_it_opens_on) {
    new_game("aria");
    const std::vector<Gap> gaps = gaps_between_parts();
    ASSERT_GE(gaps.size(), 3u) << "the castle, Glimmerdeep and the crypt each have parts walled apart";
    for (const Gap& g : gaps) {
        const std::string where = g.place + " " + std::to_string(g.at[0]) + ", " + std::to_string(g.at[1]);
        place("before the way at " + where, g.map, g.stand[0], g.stand[1], g.facing,
              [this] { return said_since("Throne room", npos); });
        keys->after(1.0).press(SDLK_x);
        step_after("after X at " + where, "Press any key to continue.").after(0.3).press(SDLK_SPACE);
    }
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(120), 0);
    for (const Gap& g : gaps) {
        const std::string where = g.place + " " + std::to_string(g.at[0]) + ", " + std::to_string(g.at[1]);
        // Two Ups walk onto the way; where someone or something stands in it, one comes before it,
        // and the next meets what bars it.
        bool barred = false;
        grid_map* const was = player.location;
        player.location = &world_list[static_cast<std::size_t>(g.map)];
        for (item* i : workout_items())
            barred = barred || (i->location == player.location && i->passable == 0 && i->covers(g.at[0], g.at[1]));
        player.location = was;
        expect_said("before the way at " + where, "The way into " + g.far + " is " +
                                                     (barred ? "1 pace" : "2 paces") + " straight ahead, on the " +
                                                     g.side + " side.");
    }
}

// The crypt's lever, pulled as a player reaches it: walked up to along the entrance hall's south
// wall and turned to. Its lock clanks open somewhere to the north, and X, asked at the lever, names
// the way north out of the hall, though the hall is wider than the readout's range.
TEST_F(LastPlaces, the_crypts_lever_pulls_at_one_return_and_x_names_the_way_on_out_of_the_entrance_hall) {
    new_game("aria");
    place("in the entrance hall", 4, 16, 1, "right", [this] { return said_since("Throne room", npos); });
    for (SDL_Keycode k : {SDLK_UP, SDLK_UP, SDLK_LEFT, SDLK_LEFT}) keys->after(1.0).press(k);
    step("at the lever", [this] { return heard_since_last("a rusted lever"); }).after(1.0).press(SDLK_RETURN);
    step("the lever pulled", [this] { return heard_since_last("a lock clanks open"); })
        .after(1.0)
        .press(SDLK_x);
    step_after("after X", "Press any key to continue.").after(0.3).press(SDLK_SPACE);
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    expect_said("at the lever", "You heave the lever down. Somewhere to the north, a lock clanks open.");
    expect_said("the lever pulled",
                "The way into the hall of names is 10 paces ahead and to the left, on the north side.");
}

// A lever pulled and used again: the second Return says it has been pulled, and what its pull took
// out of the way (the cave's rockfall) is gone and the way clear.
TEST_F(LastPlaces, a_lever_used_again_says_it_has_been_pulled_and_the_way_it_cleared_is_clear) {
    struct Lever {
        const char* name;
        int map, x, y;
        const char* facing;
        const char* pulled;
        const char* again;
    };
    static const Lever levers[] = {
        {"Glimmerdeep's lever", 5, 20, 5, "up",
         "You haul on the lever. The ropes groan, and the rockfall to the west slides away with a roar.",
         "The wooden lever has been pulled already. The heap of fallen rock is gone, and the way is clear."},
        {"the crypt's lever", 4, 18, 1, "up",
         "You heave the lever down. Somewhere to the north, a lock clanks open.",
         "The rusted lever has been pulled already."},
    };
    new_game("aria");
    for (const Lever& l : levers) {
        place(std::string("at ") + l.name, l.map, l.x, l.y, l.facing,
              [this] { return said_since("Throne room", npos); });
        keys->after(1.0).press(SDLK_RETURN);
        step(std::string(l.name) + " used again", [this, l] { return heard_since_last(l.pulled); })
            .after(1.0)
            .press(SDLK_RETURN);
        step(std::string("after ") + l.name).after(1.5).press(SDLK_UNKNOWN);
    }
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    for (const Lever& l : levers) {
        expect_said(std::string("at ") + l.name, l.pulled);
        expect_said(std::string(l.name) + " used again", l.again);
    }
}

// The idle readout as a screen reader reads it, at a reader's pace: X pressed while the reader is
// on the facing's line cuts it there, and the X readout goes on after it, saying neither the place
// nor the facing again.
TEST_F(LastPlaces, x_pressed_while_the_reader_reads_the_idle_readout_goes_on_after_the_line_it_cut) {
    new_game("aria");
    place("standing still", 4, 10, 1, "up", [this] {
        if (!said_since("Throne room", npos)) return false;
        window::reader_pace = window::kReaderCharactersPerSecond;
        return true;
    });
    // "Location: Hollowmere Crypt." takes the reader 1.8 seconds, the facing's line 1.4 more.
    double handed = 0;
    step("the idle readout", [this, &handed] {
        if (!heard_since_last("You are facing north.")) return false;
        handed = game_clock::now();
        return true;
    }).press(SDLK_UNKNOWN);
    keys->when([&handed] { return game_clock::now() >= handed + 2.5; }).press(SDLK_x);
    step_after("after X", "Press any key to continue.").after(0.3).press(SDLK_SPACE);
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    for (const char* line : {"Location: Hollowmere Crypt.", "You are facing north."})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line << "\n" << text_of(0, lines.size());
    expect_said("the idle readout", "The barrow stair is 1 pace directly behind you.");
}

TEST_F(LastPlaces, b_leads_to_the_treasury_coffer_through_the_way_into_the_great_hall_and_on_to_it) {
    new_game("aria");
    place("in the gatehouse", 1, 15, 2, "up", [this] { return said_since("Throne room", npos); });
    beacon_on("setting the beacon", "the treasury coffer");
    place("through the way", 1, 11, 5, "up",
          [this] { return said_since("Beacon activated.", marks.size() - 1); });
    step("in the great hall", [this] { return heard_since_last("The beacon leads"); })
        .after(0.5)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    EXPECT_TRUE(heard_in("setting the beacon, chosen",
                         "reasury coffer is in the great hall; the beacon leads first to the way into the great "
                         "hall, 4 paces ahead and to the left, on the north side."))
        << said_in_step(0);
    expect_said("through the way", "The beacon leads on to the treasury coffer.");
}

TEST_F(LastPlaces, the_beacons_list_is_in_one_order_wherever_the_hero_stands_in_a_place) {
    new_game("aria");
    const std::pair<const char*, Tile> places[] = {{"at the castle gate", {16, 24}}, {"by the tent", {28, 20}}};
    for (const auto& [where, at] : places) {
        place(where, 2, at[0], at[1], "down", [this] { return said_since("Throne room", npos); });
        keys->after(0.5).press(SDLK_b);
        step_after(std::string("the last target ") + where, "Choose where the beacon should lead you.")
            .after(0.5)
            .press(SDLK_END);
        keys->after(0.5).press(SDLK_5);
        keys->after(0.5).press(SDLK_ESCAPE);
    }
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    const auto entries = [this](const std::string& where) {
        const auto [from, to] = range_of(std::string("the last target ") + where);
        std::vector<std::string> out;
        for (std::size_t i = from; from != npos && i < to && i < lines.size(); ++i)
            if (lines[i].find(" of ") != std::string::npos && lines[i].back() == ')') out.push_back(lines[i]);
        return out;
    };
    const std::vector<std::string> gate = entries(places[0].first), tent = entries(places[1].first);
    ASSERT_GE(gate.size(), 2u) << text_of(0, lines.size());
    EXPECT_EQ(gate, tent) << "End and 5 chose other entries by the tent than at the castle gate";
}

TEST_F(LastPlaces, map_mode_moves_its_cursor_a_cell_a_press_and_leaves_the_beacon_as_it_was) {
    new_game("aria");
    place("by the tent", 2, 28, 20, "up", [this] { return said_since("Throne room", npos); });
    beacon_on("setting the beacon", "Captain Rowan");
    step_after("asking the beacon's way", "Beacon activated.").after(1.0).press(SDLK_c);
    step("opening the map", [this] { return heard_since_last(""); }).after(1.0).press(SDLK_m);
    step_after("moving the cursor", "You consult the map of Emberwick.").after(1.0).press(SDLK_UP);
    for (SDL_Keycode k : {SDLK_LEFT, SDLK_LEFT, SDLK_LEFT, SDLK_UP, SDLK_RIGHT, SDLK_RIGHT})
        keys->after(1.0).press(k);
    keys->after(1.0).press(SDLK_ESCAPE);
    step_after("asking again", "You close the map.").after(1.0).press(SDLK_c);
    step("the end", [this] { return heard_since_last(""); }).after(0.5).quit();

    EXPECT_EQ(play(), 0);
    EXPECT_EQ(said_in("moving the cursor", "Coordinates: "),
              (std::vector<std::string>{"Coordinates: 28, 21.", "Coordinates: 27, 21.", "Coordinates: 26, 21.",
                                        "Coordinates: 25, 21.", "Coordinates: 25, 22.", "Coordinates: 26, 22.",
                                        "Coordinates: 27, 22."}));
    EXPECT_EQ(said_in("moving the cursor", "The beacon leads"), std::vector<std::string>{});
    const auto [from, to] = range_of("asking the beacon's way");
    const auto [again, end] = range_of("asking again");
    ASSERT_TRUE(from != npos && again != npos);
    ASSERT_LT(from, to);
    ASSERT_LT(again, end);
    EXPECT_EQ(lines[end - 1], lines[to - 1]) << "C after the map:\n" << text_of(again, end);
}

TEST_F(LastPlaces, the_party_says_goodnight_and_good_morning_at_the_inn_each_by_name_and_each_its_own_line) {
    new_game("aria");
    place("asking Rowan for company", 2, 29, 23, "left", [this] {
        if (!said_since("Throne room", npos)) return false;
        bag.gold += 100;
        return true;
    });
    keys->after(0.3).press(SDLK_RETURN);
    for (const char* nth : {"first", "second"}) {
        press_after(std::string("recruiting the ") + nth, "Recruit a party member (1 of 5)");
        press_after(std::string("choosing the ") + nth, "Who would you like to recruit?");
        press_after(std::string("hiring the ") + nth, "Yes (1 of 2)");
    }
    press_after("leaving the tent", "Recruit a party member (1 of 5)", SDLK_ESCAPE);
    place("asking Marta for a bed", 2, 5, 19, "up", [] { return player.party.size() == 2; });
    keys->after(0.3).press(SDLK_RETURN);
    press_after("sleeping at the inn", "Will you be needing a bed?");
    step_after("the morning", "You wake up feeling refreshed and ready for adventure!")
        .after(3.0)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(90), 0);
    ASSERT_EQ(player.party.size(), 2u);
    for (const auto& [when, table] : {std::pair{"the night", &INN_NIGHT_LINES}, std::pair{"the morning", &INN_MORNING_LINES}}) {
        std::vector<std::string> said;
        for (const std::string& name : player.party)
            for (const std::string& line : lines)
                for (const std::string& l : *table)
                    if (line == name + ": " + l) said.push_back(l);
        ASSERT_EQ(said.size(), 2u) << when << ": each of the party by name; the game said:\n" << text_of(0, lines.size());
        EXPECT_NE(said[0], said[1]) << when << ": both said the same";
    }
}

TEST_F(LastPlaces, each_part_of_the_castle_says_its_own_room_line_on_coming_into_it) {
    new_game("aria");
    // In the great hall, facing the gatehouse, with the hall's own line told.
    place("in the great hall", 1, 10, 6, "down", [this] { return said_since("Throne room", npos); });
    step("walking into the gatehouse", [this] { return !in_3d() || heard_since_last("The room has"); })
        .after(3.0)
        .hold(SDLK_UP, 2.0);
    step("in the gatehouse", [] { return player.coords[1] <= 3; }).after(3.0).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    const std::vector<std::string> hall = said_in("in the great hall", "The room has");
    const std::vector<std::string> walking = said_in("walking into the gatehouse", "The room has");
    const std::vector<std::string> gatehouse = said_in("in the gatehouse", "The room has");
    if (!in_3d()) {
        // The flat window has no room lines.
        EXPECT_TRUE(hall.empty() && walking.empty() && gatehouse.empty());
        return;
    }
    ASSERT_EQ(hall.size(), 1u) << text_of(0, lines.size());
    for (const std::string& line : walking) EXPECT_NE(line, hall[0]) << "the hall's line said on leaving it";
    for (const std::string& line : gatehouse) EXPECT_NE(line, hall[0]) << "the hall's line said in the gatehouse";
}

TEST_F(LastPlaces, r_names_the_place_its_part_and_the_ground_underfoot) {
    new_game("aria");
    place("in the great hall", 1, 10, 8, "up", [this] { return said_since("Throne room", npos); });
    keys->after(1.0).press(SDLK_r);
    place("in the Singing Kettle", 2, 6, 18, "up",
          [this] { return heard_since_last("Location: Brandkeep Castle"); });
    keys->after(1.0).press(SDLK_r);
    step("the end", [this] { return heard_since_last("Location: Emberwick"); }).after(1.0).quit();

    EXPECT_EQ(play(), 0);
    expect_said("in the great hall", "the great hall");
    expect_said("in the great hall", "stone");
    expect_said("in the Singing Kettle", "the Singing Kettle");
    expect_said("in the Singing Kettle", "wood");
}

// Every way into a place whose way back out lies beside the tile it sets the hero down on, walked
// into from the side that leaves the way out straight ahead of him on arrival: by three quick
// presses of Up, the last ones still coming as he is carried in, and one more press made just after
// the line that names where he came out, as a player presses on into the place. He stays in the place he walked into. The ways are the
// world's own exits, as the game built them; the scenes of going through a way or arriving (the
// first descent's ambush among them) are taken as seen, and nothing roams, so only the walking is tried.
TEST_F(LastPlaces, one_up_too_many_just_inside_a_place_does_not_walk_straight_out_again) {
    struct Case {
        gravindor::exit* way = nullptr;
        const grid_map* to = nullptr;
        Tile from{};
        std::string facing;
        std::string ended;  // where the hero stood once the last press was walked
    };
    enum class Phase { off, set_down, walk_in, arrived, heard, pressed, done };
    struct Driver {
        Phase phase = Phase::off;
        std::vector<Case> cases;
        std::size_t at = 0, lines_at = 0;
        double wait_until = 0;
    };
    auto d = std::make_shared<Driver>();
    static const std::pair<Tile, const char*> kSides[] = {{{0, 1}, "up"}, {{0, -1}, "down"}, {{1, 0}, "right"},
                                                          {{-1, 0}, "left"}};
    auto cases_of_the_world = [] {
        std::vector<Case> out;
        for (gravindor::exit* way : all_exits) {
            const grid_map* to = way->dest ? item::workout_map(*way->dest) : nullptr;
            if (!to) continue;
            const Tile in = {way->dx, way->dy};
            for (gravindor::exit* back : all_exits) {
                if (back->location != to) continue;
                for (const auto& [v, facing] : kSides) {
                    if (back->coords() != Tile{in[0] + v[0], in[1] + v[1]}) continue;
                    // The hero walks into the way along the side the way back lies on.
                    const Tile at = way->coords();
                    const Tile from = {at[0] - v[0], at[1] - v[1]};
                    const std::optional<Rect> r = hero_detail::map_rect(way->location);
                    const bool on_the_map =
                        !r || (from[0] >= (*r)[0] && from[0] <= (*r)[1] && from[1] >= (*r)[2] && from[1] <= (*r)[3]);
                    const bool open = !hero_detail::wall_at(way->location, from) || hero_detail::is_hole(way->location, from);
                    if (on_the_map && open) out.push_back({way, to, from, facing, ""});
                }
            }
        }
        return out;
    };
    events::add_read_wrapper([this, d, cases_of_the_world](const events::Read& read, const events::Reader& previous) {
        const double now = game_clock::now();
        if (d->phase == Phase::off && said_since("Throne room", npos) && window::menu_mode_depth == 0) {
            d->cases = cases_of_the_world();
            for (const Record& scene : tables::scenes_list)
                if (scene && scene->contains("trigger") && (*scene)["trigger"].is_object() &&
                    ((*scene)["trigger"].value("on", "") == "map" || (*scene)["trigger"].value("on", "") == "exit"))
                    player.seen_scenes.push_back(scene->value("id", ""));
            for (std::size_t m = 0; m < world_list.size(); ++m) {
                Json& info = *world_list[m].info;
                info["monsters"] = info["night_monsters"] = Json::array();
                if (info.contains("zone_dicts"))
                    for (Json& zone : info["zone_dicts"]) zone["monsters"] = zone["night_monsters"] = Json::array();
            }
            d->phase = d->cases.empty() ? Phase::done : Phase::set_down;
            d->wait_until = now + 0.5;
        }
        if (d->phase == Phase::off || d->phase == Phase::done || now < d->wait_until ||
            window::menu_mode_depth > 0 || events::in_spoken_wait())
            return previous(read);
        Case& c = d->cases[d->at];
        if (d->phase == Phase::set_down) {
            player.map = c.way->location->number();
            player.location = const_cast<grid_map*>(c.way->location);
            player.coords = c.from;
            player.facing = c.facing;
            return_to_main();
            d->phase = Phase::walk_in;
            d->wait_until = now + 1.0;
        } else if (d->phase == Phase::walk_in) {
            // Three quick presses: the first walks into the way.
            for (int i = 0; i < 3; ++i) {
                events::post(events::Event::key_down(SDLK_UP, KMOD_NONE, ""));
                events::post(events::Event::key_up(SDLK_UP));
            }
            d->lines_at = lines.size();
            d->phase = Phase::arrived;
        } else if (d->phase == Phase::arrived) {
            // Just after the line that names where he came out, as a player presses on: once the
            // pace of the step that carried him in has gone by.
            if (player.location != c.to || lines.size() == d->lines_at || !window::speech_said()) return previous(read);
            d->phase = Phase::heard;
            d->wait_until = now + 0.6;
        } else if (d->phase == Phase::heard) {
            events::post(events::Event::key_down(SDLK_UP, KMOD_NONE, ""));
            events::post(events::Event::key_up(SDLK_UP));
            d->phase = Phase::pressed;
            d->wait_until = now + 1.5;
        } else if (d->phase == Phase::pressed && !player.moving) {
            c.ended = player.location->name() + " " + std::to_string(player.coords[0]) + ", " +
                      std::to_string(player.coords[1]);
            d->phase = ++d->at < d->cases.size() ? Phase::set_down : Phase::done;
        }
        return previous(read);
    });
    new_game("aria");
    step("every way walked", [d] { return d->phase == Phase::done; }).after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(120), 0);
    EXPECT_FALSE(d->cases.empty());
    for (const Case& c : d->cases)
        std::cout << c.way->id << " walked into " << c.facing << ": ended on " << c.ended << "\n";
    for (const Case& c : d->cases) {
        SCOPED_TRACE(c.way->id + " walked into " + c.facing + " from " + std::to_string(c.from[0]) + ", " +
                     std::to_string(c.from[1]));
        EXPECT_TRUE(c.ended.starts_with(c.to->name() + " ")) << "the hero ended on " << c.ended;
    }
    // The ways the tries walked straight back out of are among them.
    std::vector<std::string> ids;
    for (const Case& c : d->cases) ids.push_back(c.way->id);
    for (const char* id : {"vale_glimmerdeep", "crypt_entrance"})
        EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
}

}  // namespace
}  // namespace journeys

namespace journeys {
namespace {

// Through each way between two parts of a place: the step onto the way leaves neither part, and the
// step on into the far part says both lines, what was left and what is entered.
TEST_F(LastPlaces, the_step_through_a_way_between_parts_says_leaving_one_and_entering_the_other) {
    new_game("aria");
    // The ways a step can take: none with a thing standing in it (a guardian, fallen rock).
    std::ifstream in(std::string(GRAVINDOR_SOURCE_DIR) + "/content/world/assets/obstacles.json");
    const Json obstacles = Json::parse(in);
    std::vector<Gap> gaps;
    for (const Gap& g : gaps_between_parts())
        if (std::none_of(obstacles.begin(), obstacles.end(), [&](const Json& o) {
                return o.value("world", -1) == g.map && o["coords"][0].get<int>() == g.at[0] &&
                       o["coords"][1].get<int>() == g.at[1];
            }))
            gaps.push_back(g);
    ASSERT_GE(gaps.size(), 3u);
    for (const Gap& g : gaps) {
        const std::string where = g.place + " " + std::to_string(g.at[0]) + ", " + std::to_string(g.at[1]);
        place("before the way at " + where, g.map, g.stand[0], g.stand[1], g.facing, [this] {
            if (!said_since("Throne room", npos)) return false;
            for (std::size_t m = 0; m < world_list.size(); ++m) {
                Json& info = *world_list[m].info;
                info["monsters"] = info["night_monsters"] = Json::array();
            }
            return true;
        });
        keys->after(1.0).press(SDLK_UP);
        step("onto the way at " + where).after(1.0).press(SDLK_UP);
        step("through the way at " + where).after(1.0).press(SDLK_UP);
        step("beyond the way at " + where).after(1.0).press(SDLK_UNKNOWN);
    }
    keys->after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(120), 0);
    for (const Gap& g : gaps) {
        const std::string where = g.place + " " + std::to_string(g.at[0]) + ", " + std::to_string(g.at[1]);
        EXPECT_EQ(said_in("onto the way at " + where, "Leaving "), std::vector<std::string>{}) << where;
        EXPECT_EQ(said_in("onto the way at " + where, "Entering "), std::vector<std::string>{}) << where;
        expect_said("through the way at " + where, "Leaving " + g.near);
        expect_said("through the way at " + where, "Entering " + g.far);
    }
}

}  // namespace
}  // namespace journeys
