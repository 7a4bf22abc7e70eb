// The monsters a place's steps can meet, by day and at night, and how often a step starts a fight.
// A stored chance v means max(0, 100 - v) percent of steps; no value anywhere counts as 105.

#include <algorithm>
#include <cctype>
#include <cmath>

#include "builder/place_settings.h"
#include "base/pyrules.h"
#include "tables/string_utilities.h"
#include "tables/tables.h"

namespace builder {

namespace {

// Gives a whole number without a decimal part, so 25.0 becomes "25" and 12.5 goes to py::str as a
// double. The finite test and the 1e15 limit come before the cast because converting an infinity,
// a NaN or a value too large for 64 bits to an integer is undefined.
std::string number_words(double v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return py::str(static_cast<std::int64_t>(v));
    return py::str(v);
}

Json list_or_empty(const Json& v) {
    return v.is_array() ? v : Json::array();
}

std::string_view day_or_night(bool night) {
    return night ? " at night" : " by day";
}

}  // namespace

// Splits an id into a family key and the digits at its end, then uses the digits as a position in
// that family's monsters. An id "wolf12" would be looked up as position 12 of the family keyed
// "wolf". Whatever can't be resolved comes back as the id itself, so a menu row always has
// something to read out.
std::string monster_label(const std::string& mid) {
    std::size_t cut = mid.size();
    while (cut > 0 && std::isdigit(static_cast<unsigned char>(mid[cut - 1]))) --cut;
    if (cut == mid.size()) return mid;
    const std::string family = mid.substr(0, cut);
    const std::string digits = mid.substr(cut);
    for (const tables::MonsterFamily& f : tables::beastuary) {
        if (f.key != family) continue;
        // Leading zeros name the same monster; many more digits lie past any family's end.
        const std::size_t lead = std::min(digits.find_first_not_of('0'), digits.size() - 1);
        // At most nine digits are left for std::stoul, so the value stays at or below 999999999
        // and the call can't throw for range. For digits that are all zeros, the min above keeps
        // the last one, so "000" reads as position 0.
        if (digits.size() - lead > 9) return mid;
        const std::size_t pos = std::stoul(digits.substr(lead));
        // A family can hold empty slots, so a position inside the range still needs its record
        // tested before it is dereferenced.
        if (pos >= f.monsters.size() || !f.monsters[pos]) return mid;
        const Json& rec = *f.monsters[pos];
        auto name = rec.find("name");
        if (name == rec.end() || !name->is_string()) return mid;
        return name->get<std::string>();
    }
    return mid;
}

// Anything that isn't a number, null included, takes the 105 and ends at 0. Only the low end is
// clamped: a stored 30 gives 70, a stored 100 gives 0, and a stored -20 gives 120.
double chance_pct(const Json& monster_chance) {
    const double v = monster_chance.is_number() ? monster_chance.get<double>() : 105.0;
    return std::max(0.0, 100.0 - v);
}

// Collects the values in force for the place at that time of day, inherited ones included. A
// monsters value that isn't an array and a chance that is null are passed over, which leaves the
// pair's defaults standing.
EncounterPair encounter_pair(const Place& place, bool night) {
    EncounterPair pair;
    if (auto mons = place.effective("monsters", night); mons && mons->first.is_array()) pair.monsters = mons->first;
    if (auto chance = place.effective("monster_chance", night); chance && !chance->first.is_null())
        pair.chance = chance->first;
    return pair;
}

std::string monster_names(const Json& mons) {
    if (!mons.is_array() || mons.empty()) return "none";
    std::vector<std::string> names;
    // An id that isn't a string is shown as its JSON text, since get<std::string>() would throw on
    // it.
    for (const Json& id : mons) names.push_back(monster_label(id.is_string() ? id.get<std::string>() : id.dump()));
    return string_utilities::english_list(names);
}

namespace {

// The exact comparison with zero is sound because chance_pct clamps to exactly 0.0.
std::string percent_words(double p) {
    return p == 0 ? "never" : number_words(p) + " percent per step";
}

}  // namespace

std::string pair_text(const EncounterPair& pair) {
    return monster_names(pair.monsters) + ", " + percent_words(chance_pct(pair.chance));
}

std::string chance_text(const Place& place, bool night) {
    return percent_words(chance_pct(encounter_pair(place, night).chance));
}

// Tells where the night value comes from, using the tag that effective returns beside it. The
// place's own night entry needs no note: "zone_night" for a zone, "map_night" when the place is
// the map itself. For a zone, "map_night" and "map" both mean the value is inherited. Whatever is
// left, no value at all included, reads as the same as daytime.
std::string night_note(const Place& place, std::string_view key) {
    const auto hit = place.effective(key, true);
    const std::string tag = hit ? hit->second : std::string();
    if (tag == "zone_night" || (tag == "map_night" && !place.zone)) return "";
    if (tag == "map_night") return " (from the map's night settings)";
    if (tag == "map" && place.zone) return " (from the map)";
    return " (same as daytime)";
}

std::string monsters_row(const Place& place, bool night) {
    const auto hit = place.effective("monsters", night);
    const Json list = hit ? list_or_empty(hit->first) : Json::array();
    if (night) return "Monsters at night: " + monster_names(list) + night_note(place, "monsters");
    return "Monsters by day: " + monster_names(list) + (place.inherited("monsters") ? " (from the map)" : "");
}

std::string chance_row(const Place& place, bool night) {
    if (night) return "Encounter chance at night: " + chance_text(place, true) + night_note(place, "monster_chance");
    return "Encounter chance by day: " + chance_text(place, false) +
           (place.inherited("monster_chance") ? " (from the map)" : "");
}

std::string monsters_summary(const Place& place) {
    const EncounterPair day = encounter_pair(place, false);
    const EncounterPair night = encounter_pair(place, true);
    if (day == night) return pair_text(day);
    return "by day " + pair_text(day) + "; at night " + pair_text(night);
}

void monsters_page(const Place& place) {
    for (;;) {
        // The rows are built anew on each pass, so a change made on a sub-page is heard on return.
        // Their order matters to the tests below: 0 and 1 are the monster lists, 2 and 3 the
        // chances, and the odd ones are night.
        const std::vector<std::string> entries = {monsters_row(place, false), monsters_row(place, true),
                                                  chance_row(place, false), chance_row(place, true), "Back"};
        const std::optional<std::size_t> chosen =
            menu(entries, "Monsters and encounters for " + place.label() + ". Day and night are set separately.");
        if (!chosen || *chosen == 4) return;
        if (*chosen < 2)
            monster_set_page(place, *chosen == 1);
        else
            chance_page(place, *chosen == 3);
    }
}

void chance_page(const Place& place, bool night) {
    const std::string key = night ? "night_monster_chance" : "monster_chance";
    // This is the chance in force, so a preset is marked current even when its value is inherited.
    // A percent that matches no preset marks none of them.
    const double current = chance_pct(encounter_pair(place, night).chance);
    std::vector<std::string> entries;
    for (const ChancePreset& p : CHANCE_PRESETS)
        entries.push_back(std::string(p.entry) + (p.percent == current ? ", current" : ""));
    entries.emplace_back("Another percent");
    // A night chance can be removed anywhere, because night then falls back on daytime. The day
    // chance can be removed only from a zone, which has a map to fall back on.
    const bool removing = place.has(key) && (night || place.zone);
    if (removing)
        entries.emplace_back(night ? "Night follows daytime, remove the night chance" : "Use the map's chance instead");
    const std::string prompt = "How often should a fight start, each step" + std::string(day_or_night(night)) +
                               "? In " + place.label() + ", " + chance_text(place, night) + ".";
    // A preset, or a percent typed: Escape at the percent goes back to the presets, which open on
    // "Another percent".
    std::optional<std::size_t> chosen;
    std::optional<std::int64_t> typed;
    const bool answered = dialog({
        [&](bool) { return step_from(menu(entries, prompt, chosen.value_or(0)), chosen); },
        [&](bool) {
            // Only the row just after the presets leads to the typed percent. The presets and the
            // removal row skip the question, and typed then stays empty.
            if (*chosen != CHANCE_PRESETS.size()) return Step::skipped;
            return step_from(ask_whole_number("How many percent of steps should start a fight?", 0, 100), typed);
        },
    });
    if (!answered) return;
    // The removal row is the last one, and it has to be handled before the percent is worked out:
    // its index lies past the presets, so the line computing p would read typed while it is empty.
    if (removing && *chosen == entries.size() - 1) {
        place.clear(key);
        say(night ? "Night in " + place.label() + " now follows daytime."
                  : place.label() + " now uses the map's encounter chance.");
        return;
    }
    const std::int64_t p = *chosen < CHANCE_PRESETS.size() ? CHANCE_PRESETS[*chosen].percent : *typed;
    // The stored value is the percent subtracted from 100: a choice of 25 is saved as 75, and
    // "never" as 100. chance_pct turns it back.
    place.set(key, 100 - p);
    say((p == 0 ? std::string("No random fights") : std::to_string(p) + " percent chance of a fight per step") +
        std::string(day_or_night(night)) + " in " + place.label() + ".");
    // The pair is read again after the change, and an inherited monster list counts as monsters
    // assigned.
    if (p > 0 && encounter_pair(place, night).monsters.empty())
        say("There are no monsters assigned there yet, so none will appear.");
}

void monster_set_page(const Place& place, bool night) {
    const std::string key = night ? "night_monsters" : "monsters";
    const std::string when = night ? "at night" : "by day";
    // Night without a list of its own gets one before the editing loop starts, so the edits below
    // change a night entry and leave daytime alone. The copy is taken from the daytime list in
    // force, which may be the map's.
    if (night && !place.has(key)) {
        const Json daytime = encounter_pair(place, false).monsters;
        const std::optional<std::size_t> first =
            menu({"Give night its own monsters, starting with a copy of daytime's",
                  "Give night its own monsters, starting with none", "Back"},
                 "At night the same monsters appear as by day: " + monster_names(daytime) +
                     ". Give night a list of its own?");
        if (!first || *first == 2) return;
        place.set(key, *first == 0 ? daytime : Json::array());
    }
    for (;;) {
        // The list shown is the one in force. For a zone that inherits its day list this is a copy
        // of the map's, and removing one monster saves the rest as the zone's own: with three on
        // the map, the zone then holds two and the map still three.
        const auto hit = place.effective("monsters", night);
        Json list = hit ? list_or_empty(hit->first) : Json::array();
        // Choices are matched by key and not by row number, because the follow lines are present
        // only in some cases.
        enum class Line { add, remove, remove_all, follow_day, follow_map, back };
        KeyedLines<Line> lines;
        lines.add(Line::add, "Add a monster");
        lines.add(Line::remove, "Remove a monster");
        lines.add(Line::remove_all, "Remove all monsters");
        if (night)
            lines.add(Line::follow_day, "Night follows daytime, remove the night list");
        else if (place.zone && place.has("monsters"))
            lines.add(Line::follow_map, "Use the map's list instead");
        lines.add(Line::back, "Back");
        const std::string note =
            night ? night_note(place, "monsters") : (place.inherited("monsters") ? " (from the map)" : "");
        const std::optional<Line> picked = lines.choose("Monsters " + when + " in " + place.label() + ": " +
                                                        monster_names(list) + note + ".");
        if (!picked || *picked == Line::back) return;
        if (*picked == Line::add) {
            add_monster(place, night);
        } else if (*picked == Line::remove) {
            if (list.empty()) {
                say("There are none to remove.");
                continue;
            }
            std::vector<std::string> names;
            for (const Json& id : list) names.push_back(monster_label(id.is_string() ? id.get<std::string>() : id.dump()));
            const std::optional<std::size_t> which = menu(names, "Remove which one?");
            if (!which) continue;
            // The names were built in the order of the list, so the row chosen is also the
            // position to erase.
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(*which));
            place.set(key, list);
            say("Removed.");
        } else if (*picked == Line::remove_all) {
            // Saves an empty list instead of clearing the key. Clearing is what the follow lines
            // do to hand the place back to daytime or to the map.
            place.set(key, Json::array());
            say("No monsters in " + place.label() + (night ? " at night." : " by day."));
        } else if (*picked == Line::follow_day) {
            // The page closes after this, because the question that gives night its own list is
            // asked only on entry, ahead of the loop.
            place.clear("night_monsters");
            say("Night in " + place.label() + " now uses the same monsters as daytime.");
            return;
        } else {
            place.clear("monsters");
            say(place.label() + " now uses the map's monsters.");
            return;
        }
    }
}

void add_monster(const Place& place, bool night) {
    // The kind, then the one: Escape at the one goes back to the kinds, which open on the kind chosen.
    std::optional<std::size_t> family, which;
    // The two steps share family and which, and both are filled once dialog returns true, so they
    // are dereferenced without a further test.
    const auto [kind, one] = monster_steps(family, which);
    if (!dialog({kind, one})) return;
    const tables::MonsterFamily& f = tables::beastuary[*family];
    const std::string key = night ? "night_monsters" : "monsters";
    // By day the starting list may be inherited, so a first addition in a zone saves the map's
    // monsters plus the new one as the zone's own. By night only the place's own list is extended.
    Json list = list_or_empty(night ? place.own("night_monsters") : place.get("monsters"));
    // Builds the id that monster_label takes apart: a family key "wolf" and position 3 give
    // "wolf3". An id already in the list is simply added again.
    list.push_back(f.key + std::to_string(*which));
    place.set(key, list);
    const Record& chosen = f.monsters[*which];
    say((chosen ? chosen->value("name", std::string()) : std::string()) + " added to " + place.label() +
        (night ? " at night." : "."));
    if (chance_pct(encounter_pair(place, night).chance) == 0)
        say("The encounter chance there is zero, so none will appear until you raise it.");
}

}  // namespace builder
