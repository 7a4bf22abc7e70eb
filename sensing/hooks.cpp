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

hook_slots::Hook<std::string(const std::vector<std::shared_ptr<fixture>>&)> top_words = gravindor::top_words;
hook_slots::Hook<bool(fixture&)> use_fixture = [](fixture&) { return false; };
hook_slots::Hook<Json(const std::string&)> load_json = [](const std::string& name) {
    return assets::load_json(name);
};
// A line that cuts in is written like any other, so a reader of the transcript learns the facing
// and what stopped the hero too.
hook_slots::Hook<void(const std::string&)> say_interrupting = [](const std::string& x) {
    log_text_output(x);
    window::say_line(x, nullptr, true);
};
hook_slots::Link<View3d> view3d_link;
hook_slots::Hook<void()> game_over = [] { gravindor::game_over(); };
hook_slots::Hook<void()> display_flip = [] { screen::present(); };

const hook_slots::Register sensing_slots = GRAVINDOR_HOOK_SLOTS(
    "sensing_hooks::", top_words, use_fixture, load_json, say_interrupting, view3d_link, game_over,
    display_flip);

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
