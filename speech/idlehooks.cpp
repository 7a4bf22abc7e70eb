#include "speech/idlehooks.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "base/game_clock.h"
#include "base/errlog.h"
#include "base/state_record.h"
#include "base/threads.h"
#include "window/events.h"

namespace idlehooks {

namespace {

struct Entry {
    const void* identity;
    Hook fn;
};

std::vector<Entry> hooks;
bool running = false;

struct RunningFlag {
    RunningFlag() { running = true; }
    ~RunningFlag() { running = false; }
};

}  // namespace

void add_idle_hook(const void* identity, Hook fn) {
    bool known =
        std::any_of(hooks.begin(), hooks.end(), [&](const Entry& e) { return e.identity == identity; });
    if (!known) hooks.push_back({identity, std::move(fn)});
}

void forget_hooks() {
    hooks.clear();
}

void add_idle_hook(void (*fn)()) {
    add_idle_hook(reinterpret_cast<const void*>(fn), Hook(fn));
}

void run_idle_hooks() {
    if (running) return;
    RunningFlag flag;
    // A hook added during the pass runs from the next pass on.
    std::vector<Entry> pass = hooks;
    for (const Entry& hook : pass) {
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
        if (skippable && !events::get(events::Type::key_down).empty()) return true;
        double remaining = end - game_clock::wall_time();
        if (remaining <= 0) return false;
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
