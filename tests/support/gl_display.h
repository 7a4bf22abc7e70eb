// An X display for the 3D picture tests: $DISPLAY when the caller has one, else an Xvfb of this
// test process's own (it picks a free display number and writes it on a pipe), killed when the
// process ends. SDL is switched to its X11 driver, as the test main picks the dummy one. When no
// display can be had the call throws with what went wrong: a 3D test never passes by skipping.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>


namespace testsupport {

namespace gl_display_detail {

inline pid_t& xvfb_pid() {
    static pid_t pid = -1;
    return pid;
}

inline void stop_xvfb() {
    pid_t& pid = xvfb_pid();
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int st = 0;
    for (int i = 0; i < 100 && ::waitpid(pid, &st, WNOHANG) == 0; ++i) ::usleep(10000);
    if (::waitpid(pid, &st, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &st, 0);
    }
    pid = -1;
}

inline std::string start_xvfb() {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error(std::string("gl_display: pipe: ") + std::strerror(errno));
    // -noreset: an X server starts over when its last client goes, and refuses connections while it
    // does; a test that closes its last window (a game's quit) and opens the next at once would find
    // no display for as long as the reset takes on a busy machine.
    const char* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "1600x1200x24",
                          "-nolisten", "tcp", "-noreset", nullptr};
    const pid_t parent = ::getpid();
    const int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The server goes when this process goes, however it ends (a crash, a time-out's kill), so
        // no display outlives its test.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) ::_exit(127);
        ::dup2(devnull, 0);
        ::dup2(devnull, 1);
        ::dup2(devnull, 2);
        ::dup2(fds[1], 3);
        ::execvp("Xvfb", const_cast<char**>(argv));
        ::_exit(127);
    }
    const int rc = pid < 0 ? errno : 0;
    if (devnull >= 0) ::close(devnull);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        throw std::runtime_error(std::string("gl_display: no DISPLAY and Xvfb could not start: ") + std::strerror(rc));
    }
    xvfb_pid() = pid;
    std::atexit(stop_xvfb);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end && number.find('\n') == std::string::npos) {
        if (::poll(&p, 1, 100) > 0) {
            char buf[32];
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, static_cast<std::size_t>(n));
        }
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        stop_xvfb();
        throw std::runtime_error("gl_display: Xvfb started but gave no display number");
    }
    return ":" + number.substr(0, number.find('\n'));
}

}  // namespace gl_display_detail

// The display the 3D tests draw on; DISPLAY and SDL_VIDEODRIVER are set to it. Call before SDL's
// video starts.
inline std::string gl_display() {
    static const std::string display = [] {
        const char* have = std::getenv("DISPLAY");
        std::string d = (have && *have) ? std::string(have) : gl_display_detail::start_xvfb();
        ::setenv("DISPLAY", d.c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        return d;
    }();
    return display;
}

}  // namespace testsupport
