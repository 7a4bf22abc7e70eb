// The view's speech: when it may speak, the narrator's line said without waiting, and the tilt
// watching that tells what a tilted view shows and sums up a room newly entered.
#include "view3d/camera/chase.h"

#include "view3d/look.h"

namespace view3d {

namespace {

constexpr double BAND_REST = 0.45;  // how long a tilt rests in a band before its report

}  // namespace

// ---- View speech

bool can_speak_view(Renderer3D& r) {
    if (!r.g || !r.attached || !r.cur) return false;
    try {
        const gravindor::hero& p = r.g->player;
        if (p.in_menu || p.in_map || p.in_cutscene) return false;
        if (r.g->hushed && r.g->hushed()) return false;
        return !(r.g->in_combat && r.g->in_combat());
    } catch (const std::exception&) {
        return false;
    }
}

void say_view(Renderer3D& r, const std::string& text, bool interrupt) {
    if (text.empty() || !r.g) return;
    if (interrupt && r.g->say_line) {
        try {
            r.g->say_line(text, Json(), true);
            return;
        } catch (const std::exception& e) {
            renderer_log("view speech: " + view3d::describe_error(e));
        }
    }
    if (!r.g->fasttalk) return;
    try {
        r.g->fasttalk(text);
    } catch (const std::exception& e) {
        renderer_log("view speech: " + view3d::describe_error(e));
    }
}

void watch_look(Renderer3D& r, double now) {
    ViewState& s = view_state(r);
    const std::optional<std::string> band = tilt_band(r.pitch);
    const std::uint64_t hushes = r.g && r.g->hushes_begun ? r.g->hushes_begun() : 0;
    if (band != s.look_band) {
        s.look_band = band;
        s.look_t = now;
        s.look_told = false;
        s.look_hushes = hushes;
    }
    // A menu, a readout or a scene begun since the band was taken has the player's ear: the report
    // owed from before would come in the middle of it or out of place after it.
    if (band && !s.look_told && hushes != s.look_hushes) s.look_told = true;
    if (band && !s.look_told && now - s.look_t > BAND_REST && can_speak_view(r) && !s.free) {
        s.look_told = true;
        try {
            say_view(r, look::report(view_world(r), *band));
        } catch (const std::exception& e) {
            renderer_log("look report: " + view3d::describe_error(e));
        }
    }
    // Coming into another part of the room the view shows tells what that part holds, once.
    gravindor::grid_map* const here = r.cur_loc;
    const std::optional<std::string> part =
        here && r.g ? here->region_at(r.g->player.coords) : std::optional<std::string>();
    if (here && here == s.part_loc && part != s.part && !r.room_note && r.cur && r.cur->info &&
        r.cur->info->indoor && !r.g->player.in_map && can_speak_view(r)) {
        try {
            say_view(r, look::entered_part_summary(*r.g, here));
        } catch (const std::exception& e) {
            renderer_log("part summary: " + view3d::describe_error(e));
        }
    }
    s.part_loc = here;
    s.part = part;
    if (r.room_note && now >= r.room_note->first) {
        gravindor::grid_map* loc = r.room_note->second;
        r.room_note.reset();  // spent when due, said or not
        if (loc == r.cur_loc && can_speak_view(r)) {
            try {
                std::vector<std::string> parts;
                if (r.cur && r.cur->info && r.cur->info->indoor)
                    parts.push_back(look::entered_part_summary(*r.g, loc));
                const ViewWorld& w = view_world(r);
                parts.push_back(w.entry_line ? w.entry_line(*loc) : std::string());
                std::string line;
                for (const std::string& p : parts) {
                    if (p.empty()) continue;
                    if (!line.empty()) line += " ";
                    line += p;
                }
                say_view(r, line);
            } catch (const std::exception& e) {
                renderer_log("room summary: " + view3d::describe_error(e));
            }
        }
    }
}

}  // namespace view3d
