// The zones of the overworld: named rectangles that override some of its settings while the hero
// stands in them. Where zones overlap, the earlier one in the list wins.

#include <algorithm>

#include "builder/place_settings.h"
#include "hero/hero.h"
#include "world/maps.h"
#include "tables/string_utilities.h"

namespace builder {

namespace {

// The setting keys a reset takes off a zone.
constexpr std::array<std::string_view, 7> RESET_KEYS = {"monsters",       "monster_chance",       "foot_sounds",
                                                        "bg_music",       "night_monsters",       "night_monster_chance",
                                                        "combat_music"};

// Anything that is not an array is replaced in the map's own record, so callers can loop and push
// without checking. The reference points into that record, so changes made through it change the
// map.
Json& zone_list(grid_map& loc) {
    Json& zones = loc.field("zone_dicts");
    if (!zones.is_array()) zones = Json::array();
    return zones;
}

// The four numbers are x from, x to, y from, y to. Coords that are missing, of another length or
// not all numbers give nothing, and a fraction is cut, so 3.7 reads as 3.
std::optional<Rect> rect_of_zone(const Json& zone) {
    auto c = zone.find("coords");
    if (c == zone.end() || !c->is_array() || c->size() != 4) return std::nullopt;
    Rect r{};
    for (std::size_t i = 0; i < 4; ++i) {
        if (!(*c)[i].is_number()) return std::nullopt;
        r[i] = (*c)[i].get<int>();
    }
    return r;
}

std::string zone_name(const Json& zone) {
    return zone.value("name", std::string());
}

// The exception is matched by address, so a renamed zone may keep the name it has. The is_object
// test comes before zone_name because value() throws on anything but an object.
bool name_taken(const Json& zones, const std::string& name, const Json* except = nullptr) {
    return std::any_of(zones.begin(), zones.end(),
                       [&](const Json& z) { return &z != except && z.is_object() && zone_name(z) == name; });
}

// Both ends of a range belong to the zone: x 1 to 5 and x 5 to 9 share column 5 and overlap, while
// x 1 to 5 and x 6 to 9 do not.
bool overlaps(Rect a, Rect b) {
    return !(a[1] < b[0] || a[0] > b[1] || a[3] < b[2] || a[2] > b[3]);
}

// ", x 1 to 5, y 2 to 9" without its name, for a zone whose coords may be damaged.
std::string area_of(const Json& zone) {
    const std::optional<Rect> r = rect_of_zone(zone);
    // Both forms start with a comma and a space, which zone_page cuts off again by length.
    return r ? area_text("", *r) : std::string(", somewhere unknown");
}

}  // namespace

Json* current_zone() {
    const gravindor::hero* who = handed().player;
    // A dynamic_cast of null gives null, so having no hero, no location or a map of another type
    // all end at the next test.
    auto* outdoors = dynamic_cast<gravindor::overworld*>(who ? who->location : nullptr);
    if (!outdoors) return nullptr;
    const Json* zones = outdoors->find("zone_dicts");
    if (!zones || !zones->is_array() || zones->empty()) return nullptr;
    return const_cast<Json*>(outdoors->workout_zone());
}

bool add_zone(grid_map& loc) {
    // The walk calls back later, so the map is held by pointer. Capturing loc by value would put
    // the new zone into a copy of the map.
    grid_map* where = &loc;
    return start_corners("zone", [where](Rect bounds) {
        const Typed typed = ask_name("What is the new zone called?");
        if (!typed) {
            say("Cancelled.");
            return false;
        }
        const std::string& name = *typed;
        Json& zones = zone_list(*where);
        if (name_taken(zones, name)) {
            say("Cancelled. It needs a name no other zone has.");
            return false;
        }
        // Collected before the new zone is pushed, or it would be reported as overlapping itself.
        std::vector<std::string> crossed;
        for (const Json& z : zones)
            if (const std::optional<Rect> r = rect_of_zone(z); r && overlaps(bounds, *r))
                crossed.push_back(zone_name(z));
        Json record = Json::object();
        record["coords"] = Json::array({bounds[0], bounds[1], bounds[2], bounds[3]});
        record["name"] = name;
        // Added at the end, so each zone already in the list takes precedence over it where they
        // overlap.
        zones.push_back(std::move(record));
        std::string line = name + " added.";
        if (!crossed.empty())
            line += " It overlaps " + string_utilities::english_list(crossed) +
                    "; where zones overlap, the earlier one wins.";
        say(line);
        return false;
    });
}

bool zones_menu(grid_map& loc) {
    for (;;) {
        // List and labels are built again on each round, since the zone page can rename or delete
        // a zone. Every zone gets a label, even one with damaged coords, so the chosen index fits
        // both lists.
        Json& zones = zone_list(loc);
        std::vector<std::string> names;
        for (const Json& z : zones) names.push_back(zone_name(z) + area_of(z));
        const ListChoice<ListExtra> chosen = list_page("Zones of " + loc.name() + ".", names, "Add a zone");
        if (chosen.back()) return false;
        if (chosen.extra) return add_zone(loc);
        if (zone_page(loc, zones[*chosen.thing])) return true;
    }
}

// The zone is a reference into the map's list, so the page must not go on using it once that list
// gains or loses an entry. False leads back to the list of zones, true closes that list as well.
bool zone_page(grid_map& loc, Json& zone) {
    const Place place(loc, &zone);
    auto mark = [&](std::string_view key) { return place.inherited(key) ? std::string(", from the map") : std::string(); };
    for (;;) {
        const std::vector<std::string> entries = {
            "Footsteps: " + surface_text(place.get("foot_sounds")) + mark("foot_sounds"),
            "Music: " + music_label(place.get("bg_music")) + mark("bg_music"),
            "Monsters and encounters: " + monsters_summary(place),
            "Combat music: " + combat_music_text(place),
            "Rename it",
            "Redo its area, walking to the corners",
            "Jump to it",
            "Reset everything to the map's settings",
            "Delete this zone",
            "Back",
        };
        const std::string area = area_of(zone);
        const std::optional<std::size_t> chosen =
            menu(entries, "The zone " + zone_name(zone) + ", " + area.substr(2) + ".");
        // Choices are positions in entries, with 9 for Back. Inserting or moving an entry means
        // renumbering this test and the cases below.
        if (!chosen || *chosen == 9) return false;
        switch (*chosen) {
            case 0: footsteps_page(place); break;
            case 1: music_page(place); break;
            case 2: monsters_page(place); break;
            case 3: combat_music_page(place); break;
            case 4: {
                const Typed name = ask_name("What is the zone called?", zone_name(zone));
                if (!name) break;
                if (name_taken(zone_list(loc), *name, &zone))
                    say("Another zone already has that name.");
                else
                    zone["name"] = *name;
                break;
            }
            case 5: {
                // The walk outlives this page and the list may change meanwhile: the zone is
                // found again by its name, which no other zone shares.
                grid_map* where = &loc;
                // The name is copied into the callback because the reference to the zone may no
                // longer hold by then. If no zone has that name any more, nothing is changed.
                return start_corners("zone", [where, name = zone_name(zone)](Rect b) {
                    for (Json& z : zone_list(*where))
                        if (z.is_object() && zone_name(z) == name) {
                            z["coords"] = Json::array({b[0], b[1], b[2], b[3]});
                            break;
                        }
                    return false;
                });
            }
            case 6: {
                const std::optional<Rect> r = rect_of_zone(zone);
                const std::optional<Spot> spot = r ? find_spot_in_rect(loc, *r) : std::nullopt;
                if (go_to_spot(loc, spot, zone_name(zone))) return true;
                break;
            }
            case 7:
                // The name, the coords and any key outside the list stay. Erasing a key the zone
                // lacks does nothing.
                for (std::string_view key : RESET_KEYS) zone.erase(std::string(key));
                place.refresh();
                say(zone_name(zone) + " now uses the map's settings.");
                break;
            case 8: {
                const std::string name = zone_name(zone);
                if (!yes("Delete the zone " + name + "?")) break;
                Json& zones = zone_list(loc);
                // The zone is found by address, since erase needs its iterator. Afterwards the
                // reference, the place built on it and the loop's iterator are all stale, hence
                // the break, the fresh Place made from the map alone and the return.
                for (auto it = zones.begin(); it != zones.end(); ++it)
                    if (&*it == &zone) {
                        zones.erase(it);
                        break;
                    }
                Place(loc).refresh();
                say("Deleted.");
                return false;
            }
            default: break;
        }
    }
}

}  // namespace builder
