/*
 * Plays a list of cutscene entries in order within one CutsceneFrame. cutscene() hands each entry
 * to play(), which chooses the operation by the entry's kind and reads the arguments by position
 * from a JSON array. A nested list goes back through cutscene() and so gets a frame of its own.
 */
#include "story/cutscene.h"

#include "audio/mixer.h"
#include "core/game_state.h"
#include "base/pyrules.h"
#include "core/speaking.h"
#include "story/story_detail.h"
#include "story/lines.h"
#include "world/world_objects.h"
#include "window/window.h"

namespace gravindor {

using story_detail::text_of;

namespace {

// Must pass before an argument is indexed, as reading past the end of a constant JSON array is
// undefined. It checks the count only, not the types.
bool enough(const CutsceneEntry& e, std::size_t count) {
    if (e.args.is_array() && e.args.size() >= count) return true;
    story_detail::log("list cutscene entry \"" + e.kind + "\" " + story_detail::brief(e.args) +
                      " lacks its arguments");
    return false;
}

// Lets a wrongly typed argument through as a default: a volume given as text becomes 1, a wait
// becomes 0.
double number(const Json& v, double fallback) {
    return v.is_number() ? v.get<double>() : fallback;
}

void play(const CutsceneEntry& e) {
    const Json& a = e.args;
    if (e.kind == "do_character") {
        if (!enough(e, 5)) return;
        std::optional<std::string> name;
        // The name is an optional sixth argument, and null there means the same as leaving it out.
        if (a.size() > 5 && !a[5].is_null()) name = text_of(a[5]);
        do_character(a[0], text_of(a[1]), number(a[2], 1), number(a[3], 1), py::truthy(a[4]), name,
                     e.portrait);
    } else if (e.kind == "talk") {
        if (!enough(e, 1)) return;
        talk(text_of(a[0]));
        if (setup.auto_scroll == 0) hooks::holdup(0);
    } else if (e.kind == "cutscene") {
        cutscene(e.nested);
    } else if (e.kind == "delay") {
        if (enough(e, 1)) window::do_wait(number(a[0], 0));
    } else if (e.kind == "sound") {
        if (enough(e, 3))
            story_detail::play_sound_name(a[0], number(a[1], 1), number(a[2], 1), "cutscene sound");
    } else if (e.kind == "music") {
        if (!enough(e, 1)) return;
        if (a[0] == "stop")
            mixer::music::stop();
        else
            hooks::background_music(text_of(a[0]), -1);
    } else if (e.kind == "fadeout") {
        if (enough(e, 1)) mixer::music::fadeout(static_cast<int>(number(a[0], 0)));
    } else if (e.kind == "holdup") {
        if (enough(e, 1)) hooks::holdup(static_cast<int>(number(a[0], 0)));
    }
}

}  // namespace

CutsceneEntry character_entry(const Json& voice, const std::string& text, double lvol, double rvol,
                              bool delay, const std::optional<std::string>& name, SDL_Surface* portrait) {
    // The order must match the positions play() reads. The name is appended only when given,
    // because play() tells its presence by the size.
    CutsceneEntry e{.kind = "do_character", .args = Json::array({voice, text, lvol, rvol, delay})};
    if (name) e.args.push_back(*name);
    e.portrait = portrait;
    return e;
}

void cutscene(const std::vector<CutsceneEntry>& entries) {
    CutsceneFrame frame;
    for (const CutsceneEntry& e : entries) play(e);
}

}  // namespace gravindor
