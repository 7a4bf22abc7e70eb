// The calls sensing makes into parts installed at start-up, with the stand-ins that hold until
// then, and the filling of other modules' slots with the sensing functions.

#include "audio/assets.h"
#include "audio/sounds.h"
#include "combat/combat.h"
#include "base/hook_slots.h"
#include "menus/menus.h"
#include "base/pyrules.h"
#include "sensing/sensing.h"
#include "core/speaking.h"
#include "tables/string_utilities.h"
#include "window/speech_routing.h"
#include "window/screen.h"
#include <algorithm>

namespace gravindor {

namespace sensing_hooks {

hook_slots::Hook<bool(fixture&)> use_fixture = [](fixture&) { return false; };
hook_slots::Link<View3d> view3d_link;

const hook_slots::Register sensing_slots = GRAVINDOR_HOOK_SLOTS("sensing_hooks::", use_fixture, view3d_link);

namespace {
// What a game with no 3D view answers: it holds nothing.
View3d no_view;
const state_record::Register no_view_kept =
    GRAVINDOR_STATE_KEPT("gravindor::sensing_hooks::(anonymous namespace)::", "the answers of no 3D view, which hold nothing", no_view);
}  // namespace

View3d& view3d() {
    View3d* v = view3d_link.get();
    return v ? *v : no_view;
}
}  // namespace sensing_hooks

void install_sensing_hooks() {
    sounds::diag_context = [] { return diag_context(); };
}

}  // namespace gravindor
