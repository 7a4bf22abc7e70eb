// "Maps and travel.": going to any map or to typed coordinates, the settings of another map, new
// maps from the blank template, and the hour of the game clock.

#include <algorithm>
#include <limits>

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

Rect bounds_of(const grid_map& loc) {
    Rect r{0, 0, 0, 0};
    const Json* c = loc.find("coords");
    if (c && c->is_array() && c->size() == 4)
        for (std::size_t i = 0; i < 4; ++i)
            if ((*c)[i].is_number()) r[i] = (*c)[i].get<int>();
    return r;
}

bool name_in_use(const std::string& name) {
    const std::vector<std::string> names = map_names();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A largest coordinate the game can build a map with; nothing when the designer leaves the question.
std::optional<int> ask_extent(const std::string& prompt, std::source_location asked_at = std::source_location::current()) {
    tell_asked(asked_at, prompt);
    const std::optional<std::int64_t> v = ask_whole_number(
        prompt, 1, MAX_MAP_COORD,
        "A map runs from 1 to " + std::to_string(MAX_MAP_COORD) + " east and north of its corner.");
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
    constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min(),
                           most = std::numeric_limits<std::int64_t>::max();
    const std::optional<std::int64_t> typed_x = ask_whole_number("Which x?", least, most);
    if (!typed_x) return false;
    const std::optional<std::int64_t> typed_y = ask_whole_number("Which y?", least, most);
    if (!typed_y) return false;
    const std::int64_t x = *typed_x, y = *typed_y;
    const Rect b = bounds_of(*loc);
    if (b[0] <= x && x <= b[1] && b[2] <= y && y <= b[3]) {
        // A hero put inside a wall or on a thing could not walk or be reached.
        if (const std::optional<std::string> why = jump_refusal(*loc, {static_cast<int>(x), static_cast<int>(y)})) {
            say(*why);
            return false;
        }
        place_player(*loc, {static_cast<int>(x), static_cast<int>(y)});
        say("At " + py::str(x) + ", " + py::str(y) + ".");
        return true;
    }
    say("That's outside " + loc->name() + ", which runs x " + std::to_string(b[0]) + " to " + std::to_string(b[1]) +
        ", y " + std::to_string(b[2]) + " to " + std::to_string(b[3]) + ".");
    return false;
}

bool new_world() {
    Json record = assets::load_json("blank_map.json");
    // Escape on the name leaves, whatever name was refused before it.
    Typed typed = ask_name("What is the new map called?");
    while (typed && name_in_use(*typed)) {
        say("There is already a map called " + *typed + ". Give the new one a name of its own.");
        typed = ask_name("What is the new map called?");
    }
    if (!typed) return false;
    const std::string name = *typed;
    const std::optional<std::size_t> kind = menu({"A town", "A dungeon"}, "What kind of map is it?");
    if (!kind) return false;
    std::vector<std::string> sizes;
    for (const MapSize& s : SIZES) sizes.emplace_back(s.label);
    sizes.emplace_back("A custom size");
    const std::optional<std::size_t> size = menu(sizes, "How big is it?");
    if (!size) return false;
    int largest_x = 0, largest_y = 0;
    if (*size < SIZES.size()) {
        largest_x = largest_y = SIZES[*size].largest;
    } else {
        const std::optional<int> east = ask_extent("How far east does it go? The largest x.");
        const std::optional<int> north = east ? ask_extent("How far north does it go? The largest y.") : std::nullopt;
        if (!north) {
            say("Cancelled.");
            return false;
        }
        largest_x = *east;
        largest_y = *north;
    }
    const std::optional<std::string> ground = pick_surface("What does the ground sound like?");
    std::vector<std::string> tracks;
    for (const std::string& t : sounds::all_music) tracks.push_back(track_name(t));
    const std::optional<std::size_t> music = menu(tracks, "Which background music?");
    if (!ground || !music) return false;

    const bool town = *kind == 0;
    record["name"] = name;
    record["coords"] = Json::array({0, largest_x, 0, largest_y});
    record["town"] = town ? 1 : 0;
    record["dungeon"] = town ? 0 : 1;
    for (const Surface& s : foot_dict())
        if (s.key == *ground) record["foot_sounds"] = Json(s.sounds);
    record["bg_music"] = sounds::all_music[*music];
    record["border"] = nullptr;
    grid_map& made = handed().grid_map(make_record(std::move(record)));
    border_page(made);
    // The template's corner may be wall, so the hero goes to the first safe tile.
    place_player(made, start_tile(made, Tile{0, 0}));
    say("Created " + name + " and moved you into it. Its settings are under This map.");
    return true;
}

void set_time_of_day() {
    gravindor::hero& who = *handed().player;
    const int h = who.time[0];
    std::vector<std::string> entries;
    for (const TimeOfDay& t : TIMES) entries.emplace_back(t.label);
    entries.emplace_back("A specific hour");
    const std::optional<std::size_t> chosen =
        menu(entries, "It is " + hour_label(h) + " now (" + day_word(h) + "). Set the time to?");
    if (!chosen) return;
    int hour = 0;
    if (*chosen < TIMES.size()) {
        hour = TIMES[*chosen].hour;
    } else {
        std::vector<Json> hours;
        NumberOptions options;
        options.current = h;
        options.other = std::nullopt;
        for (int i = 0; i < 24; ++i) {
            hours.emplace_back(i);
            options.words.emplace_back(Json(i), hour_label(i));
        }
        const std::optional<Json> picked = pick_number("Which hour?", hours, options);
        if (!picked) return;
        hour = picked->get<int>();
    }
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
