#include "base/threads.h"

#include <cxxabi.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <typeinfo>

#include "base/errlog.h"
#include "base/hook_slots.h"
#include "base/state_record.h"

namespace threads {

namespace {

std::mutex hook_mutex;

void default_hook(const std::string& name, const std::string& failure) {
    errlog::log("thread", "Exception in thread " + name + ": " + failure);
}

gravindor::hook_slots::Hook<void(const std::string&, const std::string&)> fatal_hook = default_hook;
const gravindor::hook_slots::Register fatal_hook_slot = GRAVINDOR_HOOK_SLOTS("threads::", fatal_hook);

// Lock-free, so the handler may count on it: the close signals counted, less those of the games
// before that the game had taken.
std::atomic<int> term_count{0};
// How many of those counted the game has taken as close requests. Main thread only.
int terms_taken = 0;

// A close request belongs to the game it ends: the next game forgets the ones taken, but one that
// came after the last read is still to be acted on. Only atomic steps, so a signal that comes
// during the clear is kept.
void forget_taken_terms() {
    term_count.fetch_sub(terms_taken, std::memory_order_relaxed);
    terms_taken = 0;
}
const state_record::Register term_state =
    GRAVINDOR_STATE("threads::(anonymous namespace)::", Lasts::game, Stage::world, forget_taken_terms, term_count,
                    terms_taken);

void count_term(int) {
    term_count.fetch_add(1, std::memory_order_relaxed);
}

std::string demangled_current_type() {
    std::type_info* type = abi::__cxa_current_exception_type();
    if (!type) return "unknown";
    int status = 0;
    char* name = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type->name();
    std::free(name);
    return out;
}

}  // namespace

void take_term_signals() {
    struct sigaction action {};
    action.sa_handler = count_term;
    sigemptyset(&action.sa_mask);
    // No call is cut short by it; the game reads the count where it is safe.
    action.sa_flags = SA_RESTART;
    // A hang-up (the terminal closed, a log-out) and Ctrl+C ask the same as TERM.
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &action, nullptr);
}

int term_signals() {
    return term_count.load(std::memory_order_relaxed);
}

int new_term_signals() {
    const int arrived = term_signals();
    const int fresh = arrived - terms_taken;
    if (fresh <= 0) return 0;
    terms_taken = arrived;
    return fresh;
}

void set_fatal_hook(FatalHook hook, gravindor::hook_slots::Where at) {
    std::lock_guard lock(hook_mutex);
    fatal_hook = {hook ? std::move(hook) : FatalHook(default_hook), at};
}

std::string describe_current_exception() {
    std::string kind = demangled_current_type();
    try {
        throw;
    } catch (const std::exception& e) {
        return kind + ": " + e.what();
    } catch (...) {
        return kind;
    }
}

static void report_failure(const std::string& name) {
    std::string failure = describe_current_exception();
    FatalHook hook;
    {
        std::lock_guard lock(hook_mutex);
        hook = fatal_hook;
    }
    try {
        hook(name, failure);
    } catch (...) {
        default_hook(name, failure);
    }
}

std::thread start(std::string name, std::function<void()> body) {
    return std::thread([name = std::move(name), body = std::move(body)] {
        try {
            body();
        } catch (...) {
            report_failure(name);
        }
    });
}

Pool::Pool(std::string name, unsigned workers) : name_(std::move(name)) {
    for (unsigned i = 0; i < std::max(1u, workers); ++i) workers_.push_back(start(name_, [this] { work(); }));
}

Pool::~Pool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    for (auto& w : workers_) w.join();
}

void Pool::submit(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

std::size_t Pool::backlog() const {
    std::lock_guard lock(mutex_);
    return jobs_.size() + running_;
}

void Pool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        ++running_;
        lock.unlock();
        try {
            job();
        } catch (...) {
            report_failure(name_);
        }
        job = nullptr;
        lock.lock();
        --running_;
    }
}

}  // namespace threads

namespace threads {
namespace {
const state_record::Register threads_kept_state =
    GRAVINDOR_STATE_KEPT("threads::(anonymous namespace)::", "a lock, which nothing may reset while it could be held", hook_mutex);
}  // namespace
}  // namespace threads
