// The idle hooks: functions that must keep running many times a second on the main thread while
// any loop of the game blocks (speech playback, the concert player's step). Every wait and every
// event read runs a pass; wait_for is the wait that keeps them running.
// Main thread only.
#pragma once

#include <functional>
#include <source_location>

namespace idlehooks {

using Hook = std::function<void()>;

// Appends a hook unless one of the same identity is registered already. The identity stands in
// for the comparison of function objects: the owning object for a bound method, the function's
// address for a plain function. Hooks are never removed. The list is a slot of the hook record
// (`idlehooks::hooks`), each entry kept with the place that added it.
void add_idle_hook(const void* identity, Hook fn, std::source_location at = std::source_location::current());
void add_idle_hook(void (*fn)(), std::source_location at = std::source_location::current());

// One pass over the hooks, in the order registered; a pass never starts inside another pass.
// A hook's std::exception is written as "[idle] kind: message" and the next hook runs; anything
// else (the program's exit, a game over) ends the pass and reaches the caller.
void run_idle_hooks();

// Waits about `ms` milliseconds, pumping events and running a pass every 10 ms or less. With
// `skippable`, takes every queued key-down and returns true when there was one.
bool wait_for(double ms = 20, bool skippable = false);

// State of the process: the hooks registered, which each part adds as it starts. Forgetting them
// leaves none, as a fresh process has; never called inside a pass.
void forget_hooks();

}  // namespace idlehooks
