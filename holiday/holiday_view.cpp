// Where the season meets the 3D view: the renderer polls it once a frame and asks its mode, and
// a change of season has the renderer build its maps again.

#include <stdexcept>

#include "base/hook_slots.h"
#include "holiday/holiday.h"
#include "holiday/holiday_detail.h"
#include "view3d/map_info.h"
#include "view3d/renderer.h"
#include "view3d/view3d.h"

namespace holiday {

namespace {

view3d::Renderer3D* renderer() {
    return view3d::engine ? view3d::engine->renderer : nullptr;
}

}  // namespace

namespace detail {

void tell_view_season_changed() {
    if (!view3d::engine) throw std::runtime_error("no 3D view is running");
    view3d::Renderer3D* r = renderer();
    if (!r) throw std::runtime_error("the 3D view has no renderer");
    r->season_changed();
}

std::optional<bool> view_indoor() {
    view3d::Renderer3D* r = renderer();
    if (!r || !r->cur || !r->cur->info) return std::nullopt;
    return r->cur->info->indoor;
}

void connect_view() {
    view3d::Renderer3D* r = renderer();
    if (!r) return;
    r->seasons.poll = poll;
    r->seasons.mode = [] { return mode(); };
}

}  // namespace detail

}  // namespace holiday
