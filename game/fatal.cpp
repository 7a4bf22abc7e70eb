#include <cstdlib>
#include <exception>
#include <memory>

#include "base/game_clock.h"
#include "base/errlog.h"
#include "game/game.h"
#include "base/threads.h"
#include "window/window.h"
#include "window/speech_routing.h"

namespace gravindor {

namespace {

// Reached when a failure leaves the main thread's run uncaught. The stack it was raised on is
// still there, so the report can show it; the process then ends the ordinary way, running the
// exit handlers that stop the voice processes.
[[noreturn]] void main_thread_hook() {
    std::string failure = "unknown failure";
    if (std::current_exception()) failure = threads::describe_current_exception();
    fatal_report("the main thread", failure, errlog::current_backtrace());
    std::exit(1);
}

}  // namespace

void speak_fatal_error(const std::string& message) {
    try {
        window::get_screen_reader().output(message, false);
    } catch (...) {
        // The notice is lost; the pause and the outcome stay as they are.
    }
}

void fatal_report(const std::string& where, const std::string& failure, const std::string& trace) {
    std::string report = "Traceback (most recent call last, in " + where + "):\n";
    report += trace.empty() ? "  (no call stack)\n" : trace;
    report += failure + "\n";
    errlog::write(report);
    speak_fatal_error(FATAL_NOTICE);
    // A plain wait: no events are pumped, so only the screen reader is heard.
    game_clock::sleep(FATAL_PAUSE);
}

void install_thread_failure_hook() {
    threads::set_fatal_hook(
        [](const std::string& name, const std::string& failure) { fatal_report("thread " + name, failure); });
}

void install_fatal_hooks() {
    errlog::redirect_stderr(window::rel_path("/data/Errors.log"));
    std::set_terminate(main_thread_hook);
    install_thread_failure_hook();
}

}  // namespace gravindor
