/*
 * Opens its own connection to the display, goes through the root window's direct children and
 * strikes the first viewable one whose title matches; the returned text starts as the failure
 * reason and is emptied on success.
 */
#include "tests/realwindow/other_client.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace realwindow {

std::string strike_window(const std::string& display, const std::string& title, Blow blow) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return "could not open display " + display;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::string why = "no shown window whose title begins with \"" + title + "\"";
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a{};
            char* name = nullptr;
            if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable ||
                !XFetchName(d, children[i], &name) || !name)
                continue;
            // Searching backwards from position 0 can match only at the start: "Gravindor" fits
            // "Gravindor 3D" but not "The Gravindor".
            const bool found = std::string(name).rfind(title, 0) == 0;
            XFree(name);
            if (!found) continue;
            if (blow == Blow::destroy_window)
                XDestroyWindow(d, children[i]);
            else
                XKillClient(d, children[i]);
            why.clear();
            break;
        }
        if (children) XFree(children);
    }
    // Waits until the server has handled the request, so the blow has landed on return.
    XSync(d, False);
    XCloseDisplay(d);
    return why;
}

}  // namespace realwindow
