/*
 * Opens an address by starting a separate program, whose name can be changed, and waits for its
 * end on a background thread.
 */
#include "core/browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <mutex>
#include <vector>

#include "core/errlog.h"
#include "core/threads.h"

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
    // A leading dash could be read by the program as an option.
    if (url.empty() || url[0] == '-') return false;
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return false;
    std::string program;
    {
        // Copied under the lock, so a later set_opener cannot change the name in use.
        std::lock_guard lock(opener_mutex);
        program = opener;
    }
    std::vector<char*> argv = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // Success means the program started, not that a page was shown.
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        errlog::log("browser", "could not start " + program);
        return false;
    }
    // The opener hands the address to the desktop and ends; reap it off the main thread.
    threads::start("browser", [pid] {
        int status = 0;
        // A signal can interrupt the wait, so it is retried.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace browser
