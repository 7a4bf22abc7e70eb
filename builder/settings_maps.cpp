// "Maps and travel.": going to any map or to typed coordinates, the settings of another map, new
// maps from the blank template, and the hour of the game clock.

#include <algorithm>

#include "audio/assets.h"
#include "audio/sounds.h"
#include "builder/place_settings.h"
#include "builder/walls.h"
#include "hero/hero.h"
#include "world/maps.h"
#include "base/pyrules.h"
#include "world/world_lists.h"
#include "tables/tables.h"

namespace builder {

namespace {

std::vector<std::string> map_names() {
    std::vector<std::string> names;
    for (const grid_map* m : gravindor::world_list) names.push_back(m->name());
    return names;
}

// The map already called `name`, whatever its capitals and the blanks at either end: two such
// names are one to a designer hearing them.
std::optional<std::string> map_called(const std::string& name) {
    const std::string wanted = py::lower(py::strip(name));
    for (const std::string& n : map_names())
        if (py::lower(py::strip(n)) == wanted) return n;
    return std::nullopt;
}

// A largest coordinate the game can build a map with; nothing when the designer leaves the question.
std::optional<int> ask_extent(const std::string& prompt, std::optional<int> current,
                              std::source_location asked_at = std::source_location::current()) {
    tell_asked(asked_at, prompt);
    const std::optional<std::int64_t> v = ask_whole_number(
        prompt, 1, MAX_MAP_COORD,
        "A map runs from 1 to " + std::to_string(MAX_MAP_COORD) + " east and north of its corner.",
        current ? std::optional<std::int64_t>(*current) : std::nullopt);
    if (!v) return std::nullopt;
    return static_cast<int>(*v);
}

std::string day_word(int hour) {
    return tables::is_night_hour(hour) ? "night" : "day";
}

}  // namespace

bool jump_to_map(grid_map& loc) {
    const Tile at = start_tile(loc);
    place_player(loc, at);
    say("In " + loc.name() + " at " + std::to_string(at[0]) + ", " + std::to_string(at[1]) + ".");
    return true;
}

bool go_to_coordinates() {
    grid_map* loc = handed().player->location;
    // Each number outside the map is refused as it is typed and asked again; a tile nobody can
    // stand on is refused with its y asked again.
    std::optional<int> x, y;
    const bool answered = dialog({
        [&](bool) { return step_from(ask_coordinate("Which x?", loc, 'x', 0, x), x); },
        [&](bool) {
            for (;;) {
                std::optional<int> typed = ask_coordinate("Which y?", loc, 'y', 0, y);
                // A hero put inside a wall or on a thing could not walk or be reached.
                const std::optional<std::string> why = typed ? jump_refusal(*loc, {*x, *typed}) : std::nullopt;
                if (!why) return step_from(std::move(typed), y);
                say(*why);
            }
        },
    });
    if (!answered) return false;
    place_player(*loc, {*x, *y});
    say("At " + std::to_string(*x) + ", " + std::to_string(*y) + ".");
    return true;
}

bool new_world() {
    Json record = assets::load_json("blank_map.json");
    record["border"] = nullptr;
    std::vector<std::string> sizes;
    for (const MapSize& s : SIZES) sizes.emplace_back(s.label);
    sizes.emplace_back("A custom size");
    std::vector<std::string> tracks;
    for (const std::string& t : sounds::all_music) tracks.push_back(track_name(t));
    Typed name;
    std::optional<std::size_t> kind, size, music;
    std::optional<int> east, north;
    std::optional<std::string> ground;
    const auto custom = [&] { return *size == SIZES.size(); };
    // Escape at a later question goes back to the one before it with its answer kept; the name
    // refused as taken is asked again.
    const bool answered = dialog({
        [&](bool again) {
            return step_from(ask_name_until(
                                 "What is the new map called?",
                                 [](const std::string& typed) -> std::optional<std::string> {
                                     const std::optional<std::string> taken = map_called(typed);
                                     if (!taken) return std::nullopt;
                                     return "There is already a map called " + *taken +
                                            ". Give the new one a name of its own.";
                                 },
                                 again ? name : std::nullopt, again),
                             name);
        },
        [&](bool) { return step_from(menu({"A town", "A dungeon"}, "What kind of map is it?", kind.value_or(0)), kind); },
        [&](bool) { return step_from(menu(sizes, "How big is it?", size.value_or(0)), size); },
        [&](bool) {
            if (!custom()) return Step::skipped;
            return step_from(ask_extent("How far east does it go? The largest x.", east), east);
        },
        [&](bool) {
            if (!custom()) return Step::skipped;
            return step_from(ask_extent("How far north does it go? The largest y.", north), north);
        },
        [&](bool) { return step_from(pick_surface("What does the ground sound like?", ground), ground); },
        [&](bool) { return step_from(menu(tracks, "Which background music?", music.value_or(0)), music); },
        // The border is chosen before the map is made, so Escape at it goes back to the music.
        [&](bool) { return pick_border(record, py::strip(*name)) ? Step::answered : Step::left; },
    });
    if (!answered) {
        say("Cancelled. No map was made.");
        return false;
    }
    const int largest_x = custom() ? *east : SIZES[*size].largest;
    const int largest_y = custom() ? *north : SIZES[*size].largest;

    const bool town = *kind == 0;
    const std::string named = py::strip(*name);
    record["name"] = named;
    record["coords"] = Json::array({0, largest_x, 0, largest_y});
    record["town"] = town ? 1 : 0;
    record["dungeon"] = town ? 0 : 1;
    for (const Surface& s : foot_dict())
        if (s.key == *ground) record["foot_sounds"] = Json(s.sounds);
    record["bg_music"] = sounds::all_music[*music];
    grid_map& made = handed().grid_map(make_record(std::move(record)));
    say("Border: " + border_text(made) + ".");
    // The template's corner may be wall, so the hero goes to the first safe tile.
    place_player(made, start_tile(made, Tile{0, 0}));
    say("Created " + named + " and moved you into it. Its settings are under This map.");
    return true;
}

void set_time_of_day() {
    gravindor::hero& who = *handed().player;
    const int h = who.time[0];
    std::vector<std::string> entries;
    for (const TimeOfDay& t : TIMES) entries.emplace_back(t.label);
    entries.emplace_back("A specific hour");
    // A time of day, or an hour of its own: Escape at the hour goes back to the times, which open
    // on "A specific hour".
    std::vector<Json> hours;
    NumberOptions options;
    options.current = h;
    options.other = std::nullopt;
    for (int i = 0; i < 24; ++i) {
        hours.emplace_back(i);
        options.words.emplace_back(Json(i), hour_label(i));
    }
    std::optional<std::size_t> chosen;
    std::optional<Json> picked;
    const bool answered = dialog({
        [&](bool) {
            return step_from(
                menu(entries, "It is " + hour_label(h) + " now (" + day_word(h) + "). Set the time to?",
                     chosen.value_or(0)),
                chosen);
        },
        [&](bool) {
            if (*chosen < TIMES.size()) return Step::skipped;
            return step_from(pick_number("Which hour?", hours, options), picked);
        },
    });
    if (!answered) return;
    const int hour = *chosen < TIMES.size() ? TIMES[*chosen].hour : picked->get<int>();
    who.time = {hour, 0};
    say("It is now " + hour_label(hour) + ", " + day_word(hour) + ".");
}

bool maps_menu() {
    for (;;) {
        const std::vector<std::string> entries = {"Go to a map",        "Go to coordinates on this map",
                                                  "Settings for another map", "Create a new map",
                                                  "Set the time of day", "Back"};
        const std::optional<std::size_t> chosen = menu(entries, "Maps and travel.");
        if (!chosen || *chosen == 5) return false;
        switch (*chosen) {
            case 0:
                if (auto m = menu(map_names(), "Go to which map?")) return jump_to_map(gravindor::world_list[*m]);
                break;
            case 1:
                if (go_to_coordinates()) return true;
                break;
            case 2:
                if (auto m = menu(map_names(), "Settings for which map?")) map_page(gravindor::world_list[*m]);
                break;
            case 3:
                if (new_world()) return true;
                break;
            case 4: set_time_of_day(); break;
            default: break;
        }
    }
}
}  // namespace builder
