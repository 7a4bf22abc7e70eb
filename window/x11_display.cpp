// What the game does about the X display under its windows: the display going away, another
// program destroying a window, and the X errors a dead window's drawing raises. Xlib's functions
// are looked up in the copy SDL and the OpenGL library have loaded, so the game links no more than
// it did; its headers are read here only, for the event and error layouts, as their macros (None,
// Bool, Status) clash with the game's names in any file that follows them.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <set>
#include <string>
#include <utility>

#include "base/errlog.h"
#include "base/state_record.h"
#include "window/screen.h"

namespace screen {

namespace {

using SetIOErrorHandler = XIOErrorHandler (*)(XIOErrorHandler);
using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
using GetErrorText = int (*)(Display*, int, char*, int);
using DisplayString = char* (*)(Display*);

template <class Fn>
Fn xlib(const char* name) {
    return reinterpret_cast<Fn>(::dlsym(RTLD_DEFAULT, name));
}

bool lost = false;

// Called by Xlib on the thread that met the broken connection (the main thread: the game draws and
// reads its windows there only); it must not return, or Xlib ends the process through exit()
// after all. What a close keeps is kept first, with nothing drawn or read from the dead display
// meanwhile (Xlib asserts on a request made after the connection broke). The log and the
// transcript are written line by line, so nothing of theirs waits in a buffer.
[[noreturn]] int end_on_lost_display(Display* display) {
    const auto name_of = xlib<DisplayString>("XDisplayString");
    const char* name = display && name_of ? name_of(display) : nullptr;
    errlog::log("gravindor", std::string("the display ") + (name ? name : "") +
                                 " went away (its X server ended or the connection to it broke); the game "
                                 "ends without closing its window");
    const bool again = lost;
    lost = true;
    if (!again) {
        try {
            keep_on_lost_display();
        } catch (const std::exception& e) {
            errlog::log("gravindor", std::string("what the game keeps at its end could not all be kept: ") + e.what());
        } catch (...) {
            errlog::log("gravindor", "what the game keeps at its end could not all be kept");
        }
    }
    std::fflush(nullptr);
    ::_exit(1);
}

// An X error is a request the server refused: drawing into a window another program destroyed,
// say. None of them ends the game; each kind (error and request) is logged once, and a few dozen
// kinds at most, as a window gone is refused every frame until the game has closed.
std::set<std::pair<int, int>> logged_errors;
constexpr std::size_t most_error_kinds = 32;

int log_x_error(Display* display, XErrorEvent* error) {
    const std::pair<int, int> kind{error->error_code, error->request_code};
    if (logged_errors.size() >= most_error_kinds || !logged_errors.insert(kind).second) return 0;
    char text[160] = "";
    if (const auto describe = xlib<GetErrorText>("XGetErrorText"))
        describe(display, error->error_code, text, sizeof text);
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", error->resourceid);
    errlog::log("window", std::string("X error ") + std::to_string(error->error_code) + " (" + text + ") of request " +
                              std::to_string(error->request_code) + "." + std::to_string(error->minor_code) +
                              " on " + id + "; the game goes on, and this kind is not logged again");
    return 0;
}

// The X window under one of the game's SDL windows, or 0.
unsigned long x_window_of(SDL_Window* window) {
    if (!window) return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

const state_record::Register x11_display_state = GRAVINDOR_STATE(
    "screen::(anonymous namespace)::", Lasts::process, Stage::screen,
    [] {
        lost = false;
        logged_errors.clear();
    },
    lost, logged_errors);

}  // namespace

bool display_lost() {
    return lost;
}

void end_game_when_display_is_lost() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    void* loaded = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (!loaded) return;
    if (const auto set_handler = xlib<SetIOErrorHandler>("XSetIOErrorHandler")) set_handler(end_on_lost_display);
    if (const auto set_handler = xlib<SetErrorHandler>("XSetErrorHandler")) set_handler(log_x_error);
    // The library stays loaded for the window's sake; this handle only keeps its count even.
    ::dlclose(loaded);
    // The window's own structure events come through SDL's window-manager messages only.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool window_destroyed_by_another_program(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type != DestroyNotify) return false;
    // A window the game destroyed itself is no longer SDL's, so its notice matches neither.
    for (SDL_Window* window : {sdl_window(), SDL_GL_GetCurrentWindow()}) {
        if (!window || x_window_of(window) != x.xdestroywindow.window) continue;
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", x.xdestroywindow.window);
        errlog::log("window", std::string("the game's window ") + id +
                                  " is gone, destroyed by another program; the game ends as on a close request");
        return true;
    }
    return false;
}

}  // namespace screen
