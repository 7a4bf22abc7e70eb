// Starting background threads. Every thread of the game is started here, behind the thread
// fatal-error hook: an exception that escapes the thread's function is logged with the
// thread's tag, announced through the hook, and ends only that thread.
#pragma once

#include <functional>
#include <string>
#include <thread>

namespace threads {

// Called on the failing thread with the thread's name and a description of the failure
// ("kind: message"). The default hook writes the failure to the errors log; the game core
// installs one that also speaks the notice.
using FatalHook = std::function<void(const std::string& thread_name, const std::string& failure)>;

void set_fatal_hook(FatalHook hook);

// Runs `body` on a new thread. The caller owns the returned thread and joins (or detaches) it.
std::thread start(std::string name, std::function<void()> body);

// The description used in failure reports: "kind: message".
std::string describe_current_exception();

}  // namespace threads
