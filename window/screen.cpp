/*
 * Keeps the process-wide state of the one game window and shows the game's drawing surface in it.
 * The game draws into that surface and calls present, which runs a replaceable function; the
 * default uploads the surface to a texture and lets the renderer scale it, or without a window
 * counts the frame and may keep a copy. open_window and use_headless both start with close, so
 * either can follow the other, and set_mode replaces the surface. shut_down puts the state back to
 * its starting values and is registered with the state record at the end. Nothing here locks the
 * shared variables.
 */
#include "window/screen.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "base/state_record.h"

namespace screen {

namespace {

// Owns raw SDL handles that only destroy_flat releases together. A null window means that no real
// window is open, and the functions below test for that.
struct Flat {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int texture_w = 0;
    int texture_h = 0;
};

Flat flat;
// close leaves this as it is; open_window and use_headless set it straight after closing.
bool headless = false;
std::pair<int, int> headless_desktop{1920, 1080};
// Shared, so a surface installed with set_game_window can also be held elsewhere.
std::shared_ptr<SDL_Surface> surface;
std::string window_title;
int frames = 0;
std::shared_ptr<SDL_Surface> presented_copy;
bool keep_copies = true;

// Reads SDL's last error when called, so no other SDL call should come between the failure and
// this.
[[noreturn]] void sdl_failure(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + SDL_GetError());
}

// The order matters: destroying a renderer also frees its textures, and the renderer draws into
// the window. The video system is quit only when a window existed, to match the start in
// open_window. Calling it again does nothing, because the handles are cleared.
void destroy_flat() {
    if (flat.texture) SDL_DestroyTexture(flat.texture);
    if (flat.renderer) SDL_DestroyRenderer(flat.renderer);
    if (flat.window) {
        SDL_DestroyWindow(flat.window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    flat = Flat{};
}

// The texture follows the surface's size; the renderer's logical size letterboxes it in the
// window so the picture keeps its aspect whatever size the window has.
void fit_texture(int w, int h) {
    // Runs on every presented frame, so the texture is rebuilt only when the size changes.
    if (flat.texture && flat.texture_w == w && flat.texture_h == h) return;
    if (flat.texture) SDL_DestroyTexture(flat.texture);
    flat.texture = SDL_CreateTexture(flat.renderer, pixel_format, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!flat.texture) sdl_failure("could not make the window's texture");
    flat.texture_w = w;
    flat.texture_h = h;
    SDL_RenderSetLogicalSize(flat.renderer, w, h);
}

void present_flat() {
    if (!surface) return;
    if (headless || !flat.renderer) {
        ++frames;
        if (!keep_copies) return;
        // The copy's buffer is kept from frame to frame: a fresh 1200 x 1200 surface a frame
        // would cost more than the frame's own drawing.
        const SDL_Surface* s = surface.get();
        // The buffer is replaced only when size or format changes; otherwise the rows are copied
        // into the existing one.
        if (!presented_copy || presented_copy->w != s->w || presented_copy->h != s->h ||
            presented_copy->format->format != s->format->format) {
            SDL_Surface* copy = SDL_DuplicateSurface(surface.get());
            if (!copy) sdl_failure("could not copy the presented frame");
            presented_copy.reset(copy, SDL_FreeSurface);
        } else {
            for (int y = 0; y < s->h; ++y)
                std::memcpy(static_cast<std::uint8_t*>(presented_copy->pixels) + y * presented_copy->pitch,
                            static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch,
                            static_cast<std::size_t>(s->w) * s->format->BytesPerPixel);
        }
        return;
    }
    fit_texture(surface->w, surface->h);
    SDL_Surface* source = surface.get();
    std::shared_ptr<SDL_Surface> converted;
    // Surfaces from make_surface already have this format; one installed with set_game_window may
    // not.
    if (source->format->format != pixel_format) {
        converted.reset(SDL_ConvertSurfaceFormat(source, pixel_format, 0), SDL_FreeSurface);
        if (!converted) sdl_failure("could not convert the game window");
        source = converted.get();
    }
    SDL_UpdateTexture(flat.texture, nullptr, source->pixels, source->pitch);
    SDL_SetRenderDrawColor(flat.renderer, 0, 0, 0, 255);
    // Clearing to black paints the bars beside a picture whose aspect differs from the window's.
    SDL_RenderClear(flat.renderer);
    SDL_RenderCopy(flat.renderer, flat.texture, nullptr, nullptr);
    SDL_RenderPresent(flat.renderer);
    ++frames;
}

PresentFn present_slot = present_flat;

}  // namespace

std::shared_ptr<SDL_Surface> make_surface(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, pixel_format);
    if (!s) sdl_failure("could not make a surface");
    return std::shared_ptr<SDL_Surface>(s, SDL_FreeSurface);
}

void require_keyboard_driver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    // Only these two drivers have no real display behind them; any other driver, or none, is let
    // through.
    if (!driver || (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0)) return;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // Somebody who named the driver in the environment wants it. The search is for a substring
    // because the variable may hold a list, such as "x11,dummy".
    if (asked && std::strstr(asked, driver)) return;
    // Copied before the video system stops, since the driver's name belongs to it.
    const std::string name = driver;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw NoDisplay("no display was found (the video system fell back on its \"" + name +
                    "\" driver, which no keyboard reaches)");
}

void open_window(const std::string& title, int w, int h) {
    close();
    headless = false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) sdl_failure("could not start the video system");
    require_keyboard_driver();
    flat.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   SDL_WINDOW_RESIZABLE);
    if (!flat.window) {
        // The message is saved first because shutting down may change SDL's error text. With no
        // window yet, destroy_flat would not quit the video system, so that is done here.
        std::string message = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error("could not open the window: " + message);
    }
    flat.renderer = SDL_CreateRenderer(flat.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    // Machines without a usable accelerated driver still get a window.
    if (!flat.renderer) flat.renderer = SDL_CreateRenderer(flat.window, -1, SDL_RENDERER_SOFTWARE);
    if (!flat.renderer) {
        std::string message = SDL_GetError();
        destroy_flat();
        throw std::runtime_error("could not draw into the window: " + message);
    }
    window_title = title;
    surface = make_surface(w, h);
    fit_texture(w, h);
}

void use_headless(int desktop_w, int desktop_h) {
    close();
    headless = true;
    headless_desktop = {desktop_w, desktop_h};
    // The surface has the design size; the desktop size given only answers desktop_size.
    surface = make_surface(design_width, design_height);
}

SDL_Surface* game_window() {
    return surface.get();
}

// A null surface makes the default present do nothing. A different size is picked up by the
// texture at the next present.
void set_game_window(std::shared_ptr<SDL_Surface> s) {
    surface = std::move(s);
}

SDL_Surface* set_mode(int w, int h, Mode mode) {
    if (flat.window) {
        if (mode == Mode::borderless) {
            // Borderless takes the desktop's size, so w and h then set only the surface, which the
            // renderer scales up or down.
            SDL_SetWindowFullscreen(flat.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else {
            // Full screen is left first, so that the new size applies to an ordinary window.
            SDL_SetWindowFullscreen(flat.window, 0);
            SDL_SetWindowBordered(flat.window, SDL_TRUE);
            SDL_SetWindowResizable(flat.window, SDL_TRUE);
            SDL_SetWindowSize(flat.window, w, h);
        }
    }
    // The new surface is blank, and pointers obtained earlier from game_window no longer refer to
    // the current one.
    surface = make_surface(w, h);
    if (flat.renderer) fit_texture(w, h);
    return surface.get();
}

void present() {
    // On a lost display the frame is neither shown nor counted, and a replaced present function is
    // not called either.
    if (display_lost()) return;
    present_slot();
}

// Returns the previous function so that the caller can put it back later.
PresentFn replace_present(PresentFn fn) {
    auto old = std::move(present_slot);
    present_slot = std::move(fn);
    return old;
}

std::pair<int, int> desktop_size() {
    if (headless) return headless_desktop;
    SDL_DisplayMode mode;
    // The query needs a running video system; without one, or if it fails, the fixed size below is
    // the answer.
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &mode) == 0) return {mode.w, mode.h};
    return {1920, 1080};
}

// The window can be resized by the user, so its size may differ from the surface's. Without a
// window the surface's size stands in.
std::pair<int, int> window_size() {
    if (flat.window) {
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(flat.window, &w, &h);
        return {w, h};
    }
    if (surface) return {surface->w, surface->h};
    return {0, 0};
}

void set_title(const std::string& title) {
    window_title = title;
    if (flat.window) SDL_SetWindowTitle(flat.window, title.c_str());
}

const std::string& title() {
    return window_title;
}

void set_icon(SDL_Surface* icon) {
    if (flat.window && icon) SDL_SetWindowIcon(flat.window, icon);
}

// Title, headless flag, present function and the choice to keep copies survive, so a window opened
// next still has them.
void close() {
    destroy_flat();
    surface.reset();
    presented_copy.reset();
    frames = 0;
}

void shut_down() {
    close();
    headless = false;
    headless_desktop = {1920, 1080};
    window_title.clear();
    present_slot = present_flat;
    keep_copies = true;
}

bool is_headless() {
    return headless;
}

SDL_Window* sdl_window() {
    return flat.window;
}

int presented_frames() {
    return frames;
}

// Borrowed and null until a frame is presented without a window. The next such frame overwrites
// the same pixels or replaces the surface.
SDL_Surface* last_presented() {
    return presented_copy.get();
}

void keep_presented_frames(bool keep) {
    keep_copies = keep;
    if (!keep) presented_copy.reset();
}

// Filled by the game's wiring; the display's watch (window/x11_display.cpp) calls it.
gravindor::hook_slots::Hook<void()> keep_on_lost_display =
    gravindor::hook_slots::unset<void()>("screen::keep_on_lost_display");
const gravindor::hook_slots::Register display_slots = GRAVINDOR_HOOK_SLOTS("screen::", keep_on_lost_display);

}  // namespace screen

namespace screen {
namespace {
// shut_down resets every variable listed here, some of them through close, so a variable added to
// the list needs its reset there too.
const state_record::Register screen_process_state = GRAVINDOR_STATE(
    "screen::(anonymous namespace)::", Lasts::process, Stage::screen, [] { screen::shut_down(); }, flat, headless, headless_desktop,
    surface, window_title, frames, presented_copy, keep_copies, present_slot);
}  // namespace
}  // namespace screen
