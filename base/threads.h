// Starting background threads. Every thread of the game is started here, behind the thread
// fatal-error hook: an exception that escapes the thread's function is logged with the
// thread's tag, announced through the hook, and ends only that thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include "base/hook_slots.h"
#include <string>
#include <thread>
#include <vector>

namespace threads {

// Called on the failing thread with the thread's name and a description of the failure
// ("kind: message"). The default hook writes the failure to the errors log; the game core
// installs one that also speaks the notice. The hook is a slot of the hook record
// (`threads::fatal_hook`), which keeps the place that set it; an empty one puts the default back.
using FatalHook = std::function<void(const std::string& thread_name, const std::string& failure)>;

void set_fatal_hook(FatalHook hook, gravindor::hook_slots::Where at = gravindor::hook_slots::Where::current());

// Runs `body` on a new thread. The caller owns the returned thread and joins (or detaches) it.
std::thread start(std::string name, std::function<void()> body);

// The description used in failure reports: "kind: message".
std::string describe_current_exception();

// A close signal (TERM from a log-out, a shutdown or `kill`; HUP from a terminal closed; INT from
// Ctrl+C) asks the game to end. The handler only counts it: the game acts on it where it is safe to,
// at its next read of events (as the window's close button) or between the steps of its start-up,
// so a save being written is written whole. A new game forgets those it took.
void take_term_signals();
// The close signals counted in this game: taken or still to be taken.
int term_signals();
// The close signals counted since the last call, each one close request to act on (main thread).
int new_term_signals();

// A fixed number of worker threads taking jobs in the order given, for background work that must
// not grow a thread per request. A job that fails is reported through the fatal hook under the
// pool's name and the worker goes on with the next. Destruction drops the jobs not yet begun and
// joins the workers once their current jobs end.
class Pool {
  public:
    Pool(std::string name, unsigned workers);
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    void submit(std::function<void()> job);
    // Jobs waiting or running.
    std::size_t backlog() const;

  private:
    void work();

    std::string name_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::size_t running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace threads
