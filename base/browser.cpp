#include "base/browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/errlog.h"
#include "base/state_record.h"
#include "base/threads.h"

extern char** environ;

namespace browser {

namespace {

std::mutex opener_mutex;
std::string opener = "xdg-open";

}  // namespace

void set_opener(const std::string& program) {
    std::lock_guard lock(opener_mutex);
    opener = program;
}

bool open(const std::string& url, bool /*new_tab*/) {
    if (url.empty() || url[0] == '-') return false;
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    std::string program;
    {
        std::lock_guard lock(opener_mutex);
        program = opener;
    }
    std::vector<char*> argv = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        errlog::log("browser", "could not start " + program);
        return false;
    }
    // The opener hands the address to the desktop and ends, at once and with a failure status
    // when there is no browser to hand it to; one still running after a moment is taken as
    // showing the page, and is reaped off the main thread.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < give_up) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done < 0 && errno == EINTR) continue;
        if (done == pid) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
            errlog::log("browser", program + " could not show the page (" +
                                       (WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status))
                                                          : std::string("ended by a signal")) +
                                       ")");
            return false;
        }
        if (done < 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    threads::start("browser", [pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace browser

namespace browser {
namespace {
const state_record::Register browser_state = GRAVINDOR_STATE(
    "browser::(anonymous namespace)::", Lasts::process, Stage::slots, [] { browser::set_opener("xdg-open"); }, opener);
const state_record::Register browser_kept_state =
    GRAVINDOR_STATE_KEPT("browser::(anonymous namespace)::", "a lock, which nothing may reset while it could be held", opener_mutex);
}  // namespace
}  // namespace browser
