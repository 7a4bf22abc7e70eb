// What an area sounds like: its footsteps, its background track and its list of battle tracks.

#include <algorithm>

#include "audio/mixer.h"
#include "audio/sounds.h"
#include "builder/place_settings.h"
#include "hero/hero.h"
#include "world/maps.h"

namespace builder {

namespace {

std::string tracks_word(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " track" : " tracks");
}

Json sound_list_or_empty(const Json& v) {
    return v.is_array() ? v : Json::array();
}

std::string text_or_empty(const Json& v) {
    return v.is_string() ? v.get<std::string>() : std::string();
}

}  // namespace

// Null and an empty array both read as plain floor and are settled before the lookup. Sounds that
// match no known surface are still named, as custom.
std::string surface_text(const Json& sounds) {
    if (sounds.is_null() || (sounds.is_array() && sounds.empty())) return "plain floor";
    if (const std::optional<std::string> key = surface_of(sounds)) return surface_label(*key);
    return "custom sounds";
}

void footsteps_page(const Place& place) {
    const bool follows = place.inherited("foot_sounds");
    const Json applies = place.get("foot_sounds");
    // While the map's footsteps apply, current stays empty and no row is marked. The prompt names
    // the inherited surface instead.
    const std::optional<std::string> current = follows ? std::nullopt : surface_of(applies);
    std::vector<std::string> entries;
    for (const Surface& s : foot_dict()) entries.push_back(s.label + (current == s.key ? ", current" : ""));
    // The row for going back to the map is offered only when a zone has an entry of its own to
    // drop.
    const bool can_follow = place.zone && place.has("foot_sounds");
    if (can_follow) entries.emplace_back("Use the map's footsteps instead");
    const std::string prompt = "Footsteps for " + place.label() + ". Currently " + surface_text(applies) +
                               (follows ? ", from the map" : "") + ".";
    const std::optional<std::size_t> chosen = menu(entries, prompt);
    if (!chosen) return;
    // The surfaces come first and in the order of foot_dict, so the row number is an index into
    // it. The one row that can follow them is the return to the map.
    if (*chosen < foot_dict().size()) {
        const Surface& s = foot_dict()[*chosen];
        place.set("foot_sounds", Json(s.sounds));
        // A surface may have no sounds, and front() on an empty vector is undefined, so the sample
        // is played only when there is one.
        if (!s.sounds.empty()) sounds::sound_play(s.sounds.front(), 1.0, 1.0);
        say(s.label + " for " + place.label() + ".");
        return;
    }
    place.clear("foot_sounds");
    say(place.label() + " now uses the map's footsteps.");
}

void music_page(const Place& place) {
    const bool follows = place.inherited("bg_music");
    // A null stands in while the map's music applies. It equals neither a track name nor the empty
    // string, so no row is marked current.
    const Json current = follows ? Json() : place.get("bg_music");
    std::vector<std::string> entries;
    for (const std::string& track : sounds::all_music)
        entries.push_back(track_name(track) + (current == Json(track) ? ", current" : ""));
    // Having no music is stored as an empty string, which is a value of the place's own and
    // differs from having no entry.
    entries.push_back(std::string("No music") + (current == Json("") ? ", current" : ""));
    const bool can_follow = place.zone && place.has("bg_music");
    if (can_follow) entries.emplace_back("Use the map's music instead");
    const std::string prompt = "Music for " + place.label() + ". Currently " + music_label(place.get("bg_music")) +
                               (follows ? ", from the map" : "") + ".";
    const std::optional<std::size_t> chosen = menu(entries, prompt);
    if (!chosen) return;
    // The rows are the n tracks, then "No music" at index n, then the optional return to the map.
    // With 10 tracks these are rows 0 to 9, 10 and 11.
    const std::size_t n = sounds::all_music.size();
    if (*chosen < n) {
        const std::string& track = sounds::all_music[*chosen];
        place.set("bg_music", track);
        say(track_name(track) + " for " + place.label() + ". It plays the next time the area is entered.");
    } else if (*chosen == n) {
        place.set("bg_music", "");
        say(place.label() + " now has no background music. This takes effect the next time the area is entered.");
    } else {
        place.clear("bg_music");
        say(place.label() + " now uses the map's music.");
    }
}

// Looks at the place's own list first, then for a zone at the map's, and ends at the default. An
// empty list counts as no list at either level, so a zone with an empty list on a map with three
// tracks reads "the map's 3 tracks".
std::string combat_music_text(const Place& place) {
    const Json own = sound_list_or_empty(place.own("combat_music"));
    if (!own.empty()) return tracks_word(own.size());
    if (!place.zone) return "the default battle music";
    const Json from_map = place.map_value("combat_music");
    if (from_map.is_array() && !from_map.empty()) return "the map's " + tracks_word(from_map.size());
    return "the default battle music";
}

// Plays the track while a yes or no question holds the game, and the answer itself is ignored.
// Afterwards the track is stopped and the music set for the place is started again.
void preview_track(const Place& place, const std::string& track) {
    // A track the archive lacks is logged by the sound library, and the question still comes.
    sounds::music_play(track, -1);
    (void)yes("Playing " + track_name(track) + ". Press yes or no to stop it.");
    mixer::music::stop();
    Json back = place.get("bg_music");
    // A value that is missing, not a string or empty gives way to the map's own entry, and to null
    // when the map has none. The type is tested first because get_ref would fail on a value that
    // isn't a string.
    if (!back.is_string() || back.get_ref<const std::string&>().empty()) {
        const Json* own = place.loc->find("bg_music");
        back = own ? *own : Json();
    }
    const std::string again = text_or_empty(back);
    if (!again.empty()) sounds::music_play(again, -1);
    // The hero's record of the last background track is brought into line with what was just
    // restored. It is emptied when no string was found, and left alone when there is no player.
    if (handed().player) {
        if (back.is_string())
            handed().player->last_bg_music = again;
        else
            handed().player->last_bg_music.reset();
    }
}

void combat_music_page(const Place& place) {
    for (;;) {
        // Only the place's own tracks are listed for editing. Inherited ones are mentioned in the
        // prompt, through combat_music_text, so a zone's first added track starts a new list and
        // doesn't extend the map's.
        Json list = sound_list_or_empty(place.own("combat_music"));
        std::vector<std::string> tracks;
        for (const Json& t : list) tracks.push_back(track_name(t));
        enum class Line { add, clear, empty, follow };
        KeyedLines<Line> extras;
        extras.add(Line::add, "Add a track");
        // An empty list still has the line, saying so, where the clearing line stands.
        if (list.empty())
            extras.add(Line::empty, "The list is empty");
        else
            extras.add(Line::clear, "Clear the list");
        if (place.zone && place.has("combat_music"))
            extras.add(Line::follow, "Use the map's combat music instead");
        const std::string prompt =
            "Combat music for " + place.label() + ". " +
            (list.empty()       ? "Using " + combat_music_text(place) + "."
             : list.size() == 1 ? std::string("This one track plays each fight.")
                                : "One of these " + std::to_string(list.size()) + " plays at random each fight.");
        const ListChoice<Line> chosen = list_page(prompt, tracks, extras);
        if (chosen.back()) return;
        if (chosen.thing) {
            // Track rows were built one for each list entry and in the same order, so this index
            // serves for both reading and erasing.
            const std::size_t i = *chosen.thing;
            const std::string track = text_or_empty(list[i]);
            const std::optional<std::size_t> act =
                menu({"Listen", "Remove it from the list", "Back"}, track_name(list[i]) + ".");
            // Escape leaves act empty, which equals neither number, so it behaves like "Back" and
            // the page is shown again.
            if (act == 0u) {
                preview_track(place, track);
            } else if (act == 1u) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                // Taking out the last track drops the entry instead of saving an empty list, so
                // fights fall back on the map's list or the default.
                if (list.empty())
                    place.clear("combat_music");
                else
                    place.set("combat_music", list);
                say("Removed.");
            }
        } else if (*chosen.extra == Line::add) {
            std::vector<std::string> candidates;
            // Tracks already listed are left out of the offer, so this page adds no duplicates.
            // The row chosen is an index into candidates and not into all_music.
            for (const std::string& t : sounds::all_music)
                if (std::find(list.begin(), list.end(), Json(t)) == list.end()) candidates.push_back(t);
            if (candidates.empty()) {
                say("Every track is already in the list.");
                continue;
            }
            std::vector<std::string> names;
            for (const std::string& t : candidates) names.push_back(track_name(t));
            const std::optional<std::size_t> which = menu(names, "Which track?");
            if (!which) continue;
            list.push_back(candidates[*which]);
            place.set("combat_music", list);
            say(track_name(candidates[*which]) + " added. " + tracks_word(list.size()) + ".");
        } else if (*chosen.extra == Line::clear) {
            place.clear("combat_music");
            // The text is worked out after the clearing, so it names what now applies: for a zone,
            // the map's tracks if there are some.
            say("Cleared. Fights in " + place.label() + " use " + combat_music_text(place) + ".");
        } else if (*chosen.extra == Line::follow) {
            place.clear("combat_music");
            say(place.label() + " now uses " + combat_music_text(place) + ".");
        }
    }
}

}  // namespace builder
