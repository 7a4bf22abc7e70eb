/*
 * Copies a window's pixels from the X server into an SDL surface, turning X errors into a null
 * result with a reason. The error handler and x_error are shared by the whole process, so grabs
 * must not overlap.
 */
#include "tests/realwindow/screenshot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace realwindow {

namespace {

// An X error ends the process by default; a window that went away is only a failed grab here.
int x_error = 0;
int note_error(Display*, XErrorEvent* e) {
    x_error = e->error_code;
    return 0;
}

// Counts the zero bits below a channel mask: 0xff0000 gives 16, and a zero mask gives 0 instead of
// looping forever.
int shift_of(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

std::shared_ptr<SDL_Surface> grab_window(const std::string& display, unsigned long window, std::string& why) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) {
        why = "could not open display " + display;
        return nullptr;
    }
    // An error left from an earlier grab would otherwise fail this one.
    x_error = 0;
    auto* previous = XSetErrorHandler(note_error);
    std::shared_ptr<SDL_Surface> out;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, window, &a) || x_error) {
        why = "no such window";
    } else if (XImage* img = XGetImage(d, window, 0, 0, static_cast<unsigned>(a.width),
                                       static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
               !img || x_error) {
        why = "the window could not be read (X error " + std::to_string(x_error) + ")";
        if (img) XDestroyImage(img);
    } else {
        out.reset(SDL_CreateRGBSurfaceWithFormat(0, a.width, a.height, 24, SDL_PIXELFORMAT_RGB24), SDL_FreeSurface);
        const int rs = shift_of(img->red_mask), gs = shift_of(img->green_mask), bs = shift_of(img->blue_mask);
        for (int y = 0; y < a.height; ++y) {
            // Steps by pitch, since SDL may pad rows beyond three bytes a pixel.
            auto* row = static_cast<unsigned char*>(out->pixels) + y * out->pitch;
            for (int x = 0; x < a.width; ++x) {
                const unsigned long p = XGetPixel(img, x, y);
                // With red mask 0xff0000, pixel 0x336699 gives 0x33.
                row[x * 3 + 0] = static_cast<unsigned char>((p & img->red_mask) >> rs);
                row[x * 3 + 1] = static_cast<unsigned char>((p & img->green_mask) >> gs);
                row[x * 3 + 2] = static_cast<unsigned char>((p & img->blue_mask) >> bs);
            }
        }
        XDestroyImage(img);
    }
    // Late errors must arrive while note_error is still installed, before the previous handler
    // returns.
    XSync(d, False);
    XSetErrorHandler(previous);
    XCloseDisplay(d);
    return out;
}

}  // namespace realwindow
