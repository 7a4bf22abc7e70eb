// The season's hand-over from the start-up, the once-a-frame look at the season key, and the
// refresh that makes everything wearing the season be built again.

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "base/errlog.h"
#include "core/game_context.h"
#include "base/hook_slots.h"
#include "world/maps.h"
#include "base/pyrules.h"
#include "base/state_record.h"
#include "world_sound/world_sound.h"
#include "holiday/holiday.h"
#include "holiday/holiday_detail.h"

namespace holiday {

gravindor::GameContext* G = nullptr;
std::int64_t version = 0;
std::optional<Key> _last;
// The game's installing hands the context over; the season's count is what the plans are keyed by,
// and they are gone by now.
const state_record::Register season_state = GRAVINDOR_STATE(
    "holiday::", Lasts::process, Stage::slots,
    [] {
        G = nullptr;
        version = 0;
        _last.reset();
    },
    G, version, _last);

void install(gravindor::GameContext& g) {
    G = &g;
    detail::connect_view();
}

void poll() {
    if (_last != key()) refresh();
}

void refresh() {
    _last = key();
    ++version;
    detail::clear_cache();
    if (!G) return;
    try {
        if (G->clear_fixture_cache) G->clear_fixture_cache();
    } catch (const std::exception&) {
        // A fixture cache that cannot be emptied remakes its objects by their data's signature.
    }
    try {
        for (gravindor::grid_map* loc : G->world_list) gravindor::sync_fixture_walls(*loc);
    } catch (const std::exception& e) {
        _log("walls: " + repr_of(e));
    }
    try {
        detail::tell_view_season_changed();
    } catch (const std::exception& e) {
        _log("renderer: " + repr_of(e));
    }
}

void _log(const std::string& msg) {
    errlog::log("holiday", msg);
}

std::string repr_of(const std::exception& e) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status),
                                               std::free);
    const std::string kind = status == 0 && name ? name.get() : typeid(e).name();
    return kind + "(" + py::repr_text(e.what()) + ")";
}

}  // namespace holiday
