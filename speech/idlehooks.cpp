/*
 * Keeps a list of functions and runs them in passes, either on request or from inside wait_for,
 * which alternates event pumping, a pass and a short sleep until its time is up. One flag, shared
 * by all callers, turns a nested pass into a no-op.
 */
#include "speech/idlehooks.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "base/game_clock.h"
#include "base/errlog.h"
#include "base/hook_slots.h"
#include "base/state_record.h"
#include "base/threads.h"
#include "window/events.h"

namespace idlehooks {

namespace {

gravindor::hook_slots::HookList<void()> hooks;
const gravindor::hook_slots::Register idlehooks_slots = GRAVINDOR_HOOK_SLOTS("idlehooks::", hooks);
bool running = false;

// Resets the flag even when an exception leaves the pass; otherwise every later pass would return
// at once.
struct RunningFlag {
    RunningFlag() { running = true; }
    ~RunningFlag() { running = false; }
};

}  // namespace

void add_idle_hook(const void* identity, Hook fn, std::source_location at) {
    hooks.add(identity, std::move(fn), at);
}

void forget_hooks() {
    hooks.clear();
}

void add_idle_hook(void (*fn)(), std::source_location at) {
    // Passes at on, so that the record names the original caller and not this line.
    add_idle_hook(reinterpret_cast<const void*>(fn), Hook(fn), at);
}

void run_idle_hooks() {
    if (running) return;
    RunningFlag flag;
    // A hook added during the pass runs from the next pass on.
    const auto pass = hooks.entries();
    for (const auto& hook : pass) {
        try {
            hook.fn();
        } catch (const std::exception&) {
            errlog::log("idle", threads::describe_current_exception());
        }
    }
}

bool wait_for(double ms, bool skippable) {
    double end = game_clock::wall_time() + ms / 1000.0;
    for (;;) {
        events::pump();
        run_idle_hooks();
        // Checked after the pump and before the time, so even a wait of 0 ms runs one pass and can
        // see a key.
        if (skippable && !events::get(events::Type::key_down).empty()) return true;
        double remaining = end - game_clock::wall_time();
        if (remaining <= 0) return false;
        // The last sleep is cut to what remains: with instant hooks, 25 ms become about 10, 10 and
        // 5.
        game_clock::sleep(std::min(remaining, 0.01));
    }
}

}  // namespace idlehooks

namespace idlehooks {
namespace {
const state_record::Register idlehooks_process_state = GRAVINDOR_STATE(
    "idlehooks::(anonymous namespace)::", Lasts::process, Stage::speech, [] { idlehooks::forget_hooks(); }, hooks);
const state_record::Register idlehooks_kept_state =
    GRAVINDOR_STATE_KEPT("idlehooks::(anonymous namespace)::", "true only while the hooks run, put back by the run itself", running);
}  // namespace
}  // namespace idlehooks
