/*
 * Runs thread bodies behind a catch-all, turns an escaped exception into a "kind: message" text
 * and passes it to the installed hook on the failing thread. The threads share that hook under one
 * mutex, held just long enough to copy or replace it.
 */
#include "core/threads.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <mutex>
#include <typeinfo>

#include "core/errlog.h"

namespace threads {

namespace {

std::mutex hook_mutex;

void default_hook(const std::string& name, const std::string& failure) {
    errlog::log("thread", "Exception in thread " + name + ": " + failure);
}

FatalHook& hook_slot() {
    static FatalHook hook = default_hook;
    return hook;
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

void set_fatal_hook(FatalHook hook) {
    std::lock_guard lock(hook_mutex);
    hook_slot() = hook ? std::move(hook) : FatalHook(default_hook);
}

// Call it only inside a catch block: the bare rethrow ends the program when no exception is being
// handled.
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

std::thread start(std::string name, std::function<void()> body) {
    return std::thread([name = std::move(name), body = std::move(body)] {
        try {
            body();
        } catch (...) {
            std::string failure = describe_current_exception();
            FatalHook hook;
            {
                std::lock_guard lock(hook_mutex);
                // Copied so that the hook runs unlocked and may itself call set_fatal_hook.
                hook = hook_slot();
            }
            try {
                hook(name, failure);
            } catch (...) {
                // An exception leaving the thread's function would end the whole program, so a
                // throwing hook is caught too.
                default_hook(name, failure);
            }
        }
    });
}

}  // namespace threads
