// The 3D window: one SDL window with a compatibility OpenGL context and an OpenSceneGraph viewer
// embedded in it, stepped once per idle step of whatever game loop is reading keys. Also the
// overlay every 2D painter draws on while the 3D view is up, the wrapped read, wait and present
// functions that step the window and mark the overlay painted, the window icon and the 3D view's
// own settings file. The window module starts it once at load (start); everything else reads
// `active` to choose 3D or flat behaviour. Main thread only.
#pragma once

#include <SDL2/SDL.h>

#include <osg/Camera>
#include <osg/Group>
#include <osg/ref_ptr>
#include <osgViewer/Viewer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/json.h"
#include "view3d/input_bridge.h"

namespace view3d {
class Renderer3D;
}

namespace view3d {

inline const std::string CONFIG_FILE = "/data/view3d.json";  // through window::rel_path
inline constexpr int FPS = 60;

// "[view3d] msg" in the errors log; never fails.
void log(const std::string& msg);
// "[render3d] msg" in the errors log, the lines of the renderer and of the map build it runs;
// never fails.
void renderer_log(const std::string& msg);
// An exception as the errors log names it: runtime_error('what it said').
std::string describe_error(const std::exception& e);

using Size = std::pair<int, int>;

class Engine {
  public:
    // Opens the window (hidden when offscreen) at w by h with `title` and the icon picture at
    // `icon` when it names a file. Throws std::runtime_error when no window or context can be had.
    Engine(int w, int h, const std::string& title, const std::optional<std::string>& icon, bool offscreen);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Json cfg;                                // the settings file as read at construction
    view3d::Renderer3D* renderer = nullptr;  // set by the renderer itself
    double last = 0.0;                       // game-clock time of the last step
    bool in_step = false;
    Size windowed_size;
    InputBridge bridge;
    Size last_size;
    // Frames drawn and the real seconds they took, for the benchmarks.
    long frames_drawn = 0;
    double frame_seconds = 0.0;
    // Frames that failed one after another (in the renderer's update or in drawing), and what the
    // last one said. A run of GIVE_UP_AFTER of them is a view that no longer shows the game.
    static constexpr int GIVE_UP_AFTER = 3;
    int failed_in_a_row = 0;
    std::string last_failure;
    bool given_up() const { return failed_in_a_row >= GIVE_UP_AFTER; }

    // The drawable's size, each side at least 1.
    Size size() const;
    // Follows a change of the window's size into the overlay and the viewport.
    void check_size();
    // One frame: draw the scene graph and show it; at most FPS a second unless forced; a nested
    // call returns at once. A failure is logged "step: ..." and the step ends normally.
    void step(bool force = false);
    // The close request: one quit event for the game's quit handling, close flags cleared.
    void close_game();
    void set_size(int w, int h);
    // A borderless window as large as the first desktop at its top-left corner, or the bordered
    // window at windowed_size again.
    void set_fullscreen(bool on);

    bool offscreen() const { return offscreen_; }
    SDL_Window* window() const { return window_; }
    bool multisampled() const { return multisampled_; }
    // The OpenGL driver rasterizes on the CPU (Mesa's llvmpipe, softpipe or swrast), where what
    // a graphics card does for free, such as anisotropic filtering, costs a large part of a frame.
    bool software_renderer() const { return software_; }
    osgViewer::Viewer* viewer() const { return viewer_.get(); }
    // The scene root: what the camera draws (3D parts and the overlay's camera).
    osg::Group* root() const { return root_.get(); }
    // The main camera (background colour, view and projection).
    osg::Camera* camera() const { return viewer_->getCamera(); }
    void set_background(float r, float g, float b);

    // The next step also reads the frame back (before it is shown) into `out` as a 24-bit
    // surface, top row first.
    void capture_next_frame(std::shared_ptr<SDL_Surface>* out) { capture_ = out; }
    // Draws one frame at once and returns it (a fault when the frame cannot be read).
    std::shared_ptr<SDL_Surface> grab_frame();

  private:
    bool offscreen_ = false;
    bool multisampled_ = false;
    bool software_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    osg::ref_ptr<osgViewer::Viewer> viewer_;
    osg::ref_ptr<osgViewer::GraphicsWindowEmbedded> gw_;
    osg::ref_ptr<osg::Group> root_;
    std::shared_ptr<SDL_Surface>* capture_ = nullptr;
};

// The one engine, null in the flat view, and the flag that the 3D view is up.
extern std::unique_ptr<Engine> engine;
extern bool active;

// Opens the 3D view unless the settings file switches it off (offscreen opens it regardless).
// False, with one "could not open the 3D window: ..." line in the errors log, when it cannot.
bool start(Size size, const std::string& title, const std::optional<std::string>& icon = std::nullopt,
           bool offscreen = false);
// Closes the window again (the renderer failed after it opened): engine null, active false, the
// hooks taken off.
void stop();
// Called from the idle step, outside any frame, once the engine has given up on drawing (see
// Engine::given_up): the 3D start-up puts the game back in the flat window there. Until it is
// filled a failing view only logs.
extern std::function<void()> give_up;
// State of the process: the engine and its window, the overlay with its flags and listener,
// give_up and the read wrapper's place on the event source. Shutting down stops the view and puts
// them back as a fresh process has them; it is the view's part of view3d::reset (startup3d.h),
// which is what a fresh process's reset calls.
void shut_down();

// ---- Settings file (data/view3d.json)

// The defaults "enabled", "muffle", "announce_turns" (all true) overlaid with the file's members.
// A missing, unreadable or malformed file, or one whose top level is no object, gives the
// defaults alone.
Json load_config();
// Writes `cfg` indented one space a level, non-ASCII escaped, replacing the file whole; a failure
// is logged and swallowed. The game has no menu that changes the 3D view's settings, so nothing in
// it calls this: it is the settings file's writer beside its reader, for a file a tool or a test
// makes in the layout the reader takes.
void save_config(const Json& cfg);
// Readers of one key with its default: truth as the settings mean it (false, null, 0, "", [] and
// {} are off); a real from a number or a text that reads as one; a whole number cut toward zero.
// A value that does not convert gives the default.
bool cfg_truth(const Json& cfg, const std::string& key, bool fallback);
double cfg_real(const Json& cfg, const std::string& key, double fallback);
long long cfg_int(const Json& cfg, const std::string& key, long long fallback);

// ---- Window icon

// data/mirthwickBlue.ico wrapped around the PNG when missing or older than it; its path, or
// nothing (with an "icon: ..." line) when it cannot be made.
std::optional<std::string> make_icon(const std::string& png = "/data/mirthwickBlue.png",
                                     const std::string& ico = "/data/mirthwickBlue.ico");

// ---- Overlay

// The overlay: window-sized, 32-bit ARGB with per-pixel alpha. 255 hides the 3D view, 0 lets it
// through.
extern std::shared_ptr<SDL_Surface> overlay;
extern bool overlay_dirty;  // painted since the last upload
extern bool overlay_blank;  // known to be fully transparent
// Called with the new surface after every resize (the window module rebinds its game window).
extern std::function<void(std::shared_ptr<SDL_Surface>)> overlay_listener;

// A new overlay of `size`, opaque black, dirty, not blank.
std::shared_ptr<SDL_Surface> new_overlay(Size size);
// A new overlay of `size` with the old picture stretched onto it (opaque black when that fails);
// dirty; blank stays as it was; the listener is told.
void resize_overlay(Size size);
// A painter finished a frame.
void painted();
// Fully transparent, at most once until something paints again.
void clear_overlay();
// One step of the 3D view: the renderer's draw, or the engine's step before a renderer exists;
// nothing in the flat view.
void idle();

// ---- Wrapped read, wait and present

// Every event read steps the 3D view first; the wait keeps stepping it (polling every 4 ms); the
// present marks the overlay painted. A second install does nothing; uninstall puts back what
// was there.
void install_hooks();
void uninstall_hooks();
bool hooks_installed();

}  // namespace view3d
