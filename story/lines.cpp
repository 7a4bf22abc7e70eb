/*
 * Turns one line of text into what is logged, shown and spoken, and switches the cutscene state
 * around scenes. The same prepared string goes to the log, the dialogue box and the voice.
 * CutsceneFrame ties the begin and end calls to a scope, so player.in_cutscene is reset on leaving
 * it. The voices picked for a scene are kept in an object the caller passes in, so no pick is
 * remembered here between calls.
 */
#include "story/lines.h"

#include <exception>

#include "core/game_state.h"
#include "base/pyrules.h"
#include "base/rng.h"
#include "core/speaking.h"
#include "story/story_detail.h"
#include "world/world_objects.h"
#include "speech/voice.h"
#include "tables/tables.h"
#include "window/events.h"
#include "window/window.h"
#include "window/speech_routing.h"
#include "window/raster.h"
#include "window/screen.h"

namespace gravindor {

namespace {

// Only the first character is raised; the rest of the line keeps its case.
std::string first_upper(const std::string& text) {
    if (text.empty()) return text;
    const std::string first = py::substr(text, 0, 1);
    // Cut at the byte length of the first character, which can be more than 1 in UTF-8 text.
    return py::upper(first) + text.substr(first.size());
}

std::optional<SDL_Rect> box_area() {
    if (!in_combat() || !window::combat_area_provider) return std::nullopt;
    SDL_Surface* win = screen::game_window();
    if (!win) return std::nullopt;
    return window::combat_area_provider(win->w, win->h);
}

bool is_pool(const Json& v) {
    // Only the first element decides: [[a, 1], [b, 2]] is a pool of two entries, while [a, 1] is a
    // single entry and an empty array is no pool.
    return v.is_array() && !v.empty() && v.front().is_array();
}

}  // namespace

void do_character(const Json& voice, const std::string& text, double, double, bool,
                  const std::optional<std::string>& name, SDL_Surface* portrait) {
    // Raised after subs, so a line that starts with a placeholder gets its capital from the
    // filled-in text.
    const std::string line = first_upper(subs(text));
    log_text_output(line);
    if (screen::game_window()) window::render_text(line, name, portrait, box_area());

    Json spec = nullptr;
    if (setup.enhanced_voicing && py::truthy(voice)) {
        try {
            spec = voice::entry_to_spec(voice);
        } catch (const std::exception&) {
            spec = nullptr;  // a malformed entry is spoken as the narrator speaks
        }
    }
    // Every spoken line, an ally's too, is followed by a short breath before the next.
    if (window::say_line(line, spec)) {
        // Reached only when say_line returns true; otherwise there is neither a wait nor a pause.
        wait_for_speech();
        window::do_wait(150);
    }
}

void clear_scene_screen() {
    if (SDL_Surface* win = screen::game_window()) {
        raster::fill(win, window::use_3d ? SDL_Color{0, 0, 0, 0} : window::dialogue_box_bg);
        screen::present();
    }
    window::clear_dialogue_box();
}

void cutscene_begin() {
    events::clear();
    clear_scene_screen();
    player.in_cutscene = true;
    view_hush_begins();
}

void cutscene_end() {
    player.in_cutscene = false;
    window::clear_dialogue_box();
}

CutsceneFrame::CutsceneFrame() {
    cutscene_begin();
}

CutsceneFrame::~CutsceneFrame() {
    // Runs while a failure or a game over unwinds too, so it must not throw itself.
    player.in_cutscene = false;
    try {
        cutscene_end();
    } catch (const std::exception& e) {
        story_detail::log(std::string("the dialogue box could not be cleared after a scene: ") + e.what());
    }
}

Json resolve_voice(const Json& key, Json& chosen) {
    const std::string name = story_detail::text_of(key);
    if (!chosen.is_object()) chosen = Json::object();
    // A stored null counts as found, so a key the cast lacks is logged only once for the same
    // object.
    if (auto it = chosen.find(name); it != chosen.end()) return *it;

    Json entry = nullptr;
    const Json& cast = tables::piper_npc_voices;
    if (cast.is_object() && cast.contains(name)) {
        const Json& value = cast[name];
        entry = is_pool(value) ? value[rng::below(value.size())] : value;
    } else {
        story_detail::log("voice " + py::repr_text(name) +
                          " is not in the voice cast; the line is spoken as the narrator");
    }
    chosen[name] = entry;
    return entry;
}

}  // namespace gravindor
