#include "view3d/view3d.h"

#include <SDL2/SDL_image.h>
#include <sched.h>

#include <chrono>
#include <cmath>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <osg/GL>
#include <osg/Notify>
#include <osgUtil/RenderBin>
#include <sstream>
#include <stdexcept>

#include "audio/alsoft_conf.h"
#include "base/replace_file.h"
#include "base/game_clock.h"
#include "base/errlog.h"
#include "base/json_read.h"
#include "base/pyrules.h"
#include "base/state_record.h"
#include "view3d/renderer.h"
#include "view3d/startup3d.h"
#include "view3d/world_shader.h"
#include "window/window.h"
#include "window/raster.h"
#include "window/screen.h"

namespace view3d {

std::string describe_error(const std::exception& e) {
    return std::string("runtime_error('") + e.what() + "')";
}

std::unique_ptr<Engine> engine;
bool active = false;
std::shared_ptr<SDL_Surface> overlay;
bool overlay_dirty = true;
bool overlay_blank = false;
std::function<void(std::shared_ptr<SDL_Surface>)> overlay_listener;

namespace {

// The start-up reads the settings file four times (the switch, the engine, the renderer's fog and
// texture size); a file it refuses is named in the log once, until the view is stopped.
std::string refused_config;

std::shared_ptr<SDL_Surface> alpha_surface(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, raster::alpha_format);
    if (!s) throw std::runtime_error(std::string("could not make the overlay: ") + SDL_GetError());
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
    return std::shared_ptr<SDL_Surface>(s, SDL_FreeSurface);
}

}  // namespace

void log(const std::string& msg) {
    try {
        errlog::log("view3d", msg);
    } catch (...) {
        // A diagnostic line that cannot be written is lost.
    }
}

void renderer_log(const std::string& msg) {
    try {
        errlog::log("render3d", msg);
    } catch (...) {
        // A diagnostic line that cannot be written is lost.
    }
}

// ---- Engine

namespace {

// SDL_image reads no icon file that carries a PNG, which is the only kind make_icon writes: the
// picture is taken from inside it. Any other file is handed to SDL_image as it is.
SDL_Surface* icon_picture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto le32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    static const std::string png_signature("\x89PNG\r\n\x1a\n", 8);
    if (bytes.size() >= 22 && bytes.compare(0, 4, std::string("\0\0\1\0", 4)) == 0) {
        const std::uint32_t size = le32(14), offset = le32(18);
        if (offset <= bytes.size() && size <= bytes.size() - offset &&
            bytes.compare(offset, png_signature.size(), png_signature) == 0)
            return IMG_Load_RW(SDL_RWFromConstMem(bytes.data() + offset, static_cast<int>(size)), 1);
    }
    return IMG_Load(path.c_str());
}

}  // namespace

Engine::Engine(int w, int h, const std::string& title, const std::optional<std::string>& icon, bool offscreen)
    : windowed_size{w, h}, offscreen_(offscreen) {
    osg::setNotifyLevel(osg::WARN);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("no video: ") + SDL_GetError());
    const Uint32 flags = SDL_WINDOW_OPENGL | (offscreen ? SDL_WINDOW_HIDDEN : (SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN));
    // Four samples where the driver has them; a second try without when it has not. Off screen
    // the pictures are read back, and one sample keeps them exact.
    for (bool msaa : {!offscreen, false}) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, msaa ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, msaa ? 4 : 0);
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h, flags);
        if (window_) {
            context_ = SDL_GL_CreateContext(window_);
            if (context_) {
                multisampled_ = msaa;
                break;
            }
            SDL_DestroyWindow(window_);
            window_ = nullptr;
        }
        if (!msaa) break;
    }
    if (!window_ || !context_) throw std::runtime_error(std::string("no OpenGL window: ") + SDL_GetError());
    SDL_GL_MakeCurrent(window_, context_);
    if (const GLubyte* name = glGetString(GL_RENDERER)) {
        const std::string driver = reinterpret_cast<const char*>(name);
        for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
            if (driver.find(soft) != std::string::npos) software_ = true;
    }
    // A rasterizer on the CPU keeps four samples of every pixel by hand, which costs it more of a
    // frame than anything it draws: there the window is made again with one sample.
    if (software_ && multisampled_) {
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        context_ = nullptr;
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h, flags);
        if (window_) context_ = SDL_GL_CreateContext(window_);
        if (!window_ || !context_) throw std::runtime_error(std::string("no OpenGL window: ") + SDL_GetError());
        multisampled_ = false;
        SDL_GL_MakeCurrent(window_, context_);
    }
    // The game paces its own frames; waiting for the display's refresh would only add delay.
    SDL_GL_SetSwapInterval(0);
    if (icon && !icon->empty() && std::filesystem::exists(*icon)) {
        if (SDL_Surface* pic = icon_picture(*icon)) {
            SDL_SetWindowIcon(window_, pic);
            SDL_FreeSurface(pic);
        } else {
            log("icon: could not read " + *icon + ": " + IMG_GetError());
        }
    }

    cfg = load_config();
    // OpenAL Soft reads its settings on its first call, so they are in place before the
    // positional audio can open a device.
    alsoft_conf::point_openal_at_settings();
    const Size s = size();
    // The opaque world is drawn nearest first, draw by draw, so the depth test turns away what
    // stands behind a wall before it is shaded: on a software rasterizer the pixels are nearly all
    // of a frame, and a change of material costs it far less than shading a hidden wall or the
    // ground under it (drawn material by material, the ground came before the walls standing on it).
    osgUtil::RenderBin::setDefaultRenderBinSortMode(osgUtil::RenderBin::SORT_FRONT_TO_BACK);
    // The viewer pins the thread that realizes it to the first processor, as its help for a
    // single-threaded program; the game's main loop would then share that one processor with the
    // software rasterizer's threads whatever the player gave it. It keeps the processors it had.
    cpu_set_t allowed;
    const bool allowed_known = sched_getaffinity(0, sizeof allowed, &allowed) == 0;
    viewer_ = new osgViewer::Viewer;
    viewer_->setUseConfigureAffinity(false);
    viewer_->setThreadingModel(osgViewer::ViewerBase::SingleThreaded);
    gw_ = viewer_->setUpViewerAsEmbeddedInWindow(0, 0, s.first, s.second);
    viewer_->setLightingMode(osg::View::NO_LIGHT);
    viewer_->setKeyEventSetsDone(0);
    viewer_->setQuitEventSetsDone(false);
    root_ = new osg::Group;
    root_->setName("render");
    viewer_->setSceneData(root_.get());
    osg::Camera* cam = viewer_->getCamera();
    cam->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
    set_background(0.02f, 0.02f, 0.05f);
    viewer_->realize();
    if (allowed_known) sched_setaffinity(0, sizeof allowed, &allowed);

    bridge.on_window_event = [this] { check_size(); };
    if (!offscreen) SDL_MaximizeWindow(window_);
    // One frame at once, so the window exists and has taken its size before start returns.
    in_step = true;
    viewer_->frame();
    SDL_GL_SwapWindow(window_);
    in_step = false;
    last_size = size();
}

Engine::~Engine() {
    // The renderer's nodes go before the viewer and its context.
    delete renderer;
    renderer = nullptr;
    if (context_) SDL_GL_MakeCurrent(window_, context_);
    // The shader programs outlive the view, shared by every state set of the process, and keep
    // their linked programs per context number. A later view is given the same number for its
    // new context, where those names are another program's or none: they are let go here, while
    // their context is current, so the viewer's close deletes them and the next view links its own.
    for (int points = 0; points <= point_light_count; ++points) world_program(points)->releaseGLObjects();
    depth_program()->releaseGLObjects();
    viewer_ = nullptr;
    gw_ = nullptr;
    root_ = nullptr;
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
}

Size Engine::size() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {std::max(1, w), std::max(1, h)};
}

void Engine::check_size() {
    const Size s = size();
    if (s == last_size) return;
    last_size = s;
    gw_->resized(0, 0, s.first, s.second);
    viewer_->getCamera()->setViewport(0, 0, s.first, s.second);
    resize_overlay(s);
}

void Engine::set_background(float r, float g, float b) {
    viewer_->getCamera()->setClearColor(osg::Vec4(r, g, b, 1.0f));
}

void Engine::step(bool force) {
    if (in_step || screen::display_lost()) return;
    const double now = game_clock::now();
    if (!force && now - last < 1.0 / FPS) return;
    last = now;
    in_step = true;
    const auto started = std::chrono::steady_clock::now();
    try {
        SDL_GL_MakeCurrent(window_, context_);
        viewer_->frame();
        if (capture_) {
            const Size s = size();
            SDL_Surface* pic = SDL_CreateRGBSurfaceWithFormat(0, s.first, s.second, 24, SDL_PIXELFORMAT_RGB24);
            if (!pic) throw std::runtime_error(std::string("no surface for the frame: ") + SDL_GetError());
            std::vector<unsigned char> rows(static_cast<std::size_t>(s.first) * s.second * 3);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadBuffer(GL_BACK);
            glReadPixels(0, 0, s.first, s.second, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
            // OpenGL's rows run bottom up.
            for (int y = 0; y < s.second; ++y)
                std::memcpy(static_cast<unsigned char*>(pic->pixels) + static_cast<std::size_t>(y) * pic->pitch,
                            rows.data() + static_cast<std::size_t>(s.second - 1 - y) * s.first * 3,
                            static_cast<std::size_t>(s.first) * 3);
            *capture_ = std::shared_ptr<SDL_Surface>(pic, SDL_FreeSurface);
            capture_ = nullptr;
        }
        SDL_GL_SwapWindow(window_);
        failed_in_a_row = 0;
    } catch (const std::exception& e) {
        last_failure = describe_error(e);
        ++failed_in_a_row;
        log("step: " + last_failure);
    }
    ++frames_drawn;
    frame_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    in_step = false;
}

std::shared_ptr<SDL_Surface> Engine::grab_frame() {
    std::shared_ptr<SDL_Surface> out;
    capture_next_frame(&out);
    step(true);
    capture_ = nullptr;
    if (!out) throw std::runtime_error("the frame could not be read back");
    return out;
}

void Engine::close_game() { events::post(events::Event::quit()); }

void Engine::set_size(int w, int h) {
    windowed_size = {w, h};
    SDL_SetWindowSize(window_, w, h);
    step(true);
    check_size();
}

void Engine::set_fullscreen(bool on) {
    if (on) {
        windowed_size = size();
        SDL_Rect d{0, 0, 1920, 1080};
        if (SDL_GetDisplayBounds(0, &d) != 0) d = SDL_Rect{0, 0, 1920, 1080};
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, 0, 0);
        SDL_SetWindowSize(window_, d.w, d.h);
    } else {
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowed_size.first, windowed_size.second);
    }
    step(true);
    check_size();
}

bool start(Size size, const std::string& title, const std::optional<std::string>& icon, bool offscreen) {
    if (!cfg_truth(load_config(), "enabled", true) && !offscreen) return false;
    try {
        engine = std::make_unique<Engine>(size.first, size.second, title, icon, offscreen);
    } catch (const std::exception& e) {
        const std::string line = "could not open the 3D window: " + describe_error(e);
        log(line);
        engine.reset();
        return false;
    }
    active = true;
    return true;
}

void stop() {
    uninstall_hooks();
    engine.reset();
    active = false;
    overlay.reset();
    refused_config.clear();
}

// ---- Settings file

namespace {

// No setting of the view needs more than this.
constexpr std::uintmax_t kLargestConfig = 64 * 1024;

std::optional<double> as_real(const Json& v);

// Whether a member's value is one the view takes: true or false for a setting it reads, nothing
// for a member it does not read. Switches are true, false, 0 or 1; the fog distances are numbers;
// the texture size a whole number.
std::optional<bool> config_value_fits(const std::string& key, const Json& v) {
    if (key == "enabled" || key == "muffle" || key == "announce_turns")
        return v.is_boolean() || (v.is_number_integer() && (v == 0 || v == 1));
    if (key == "fog_near" || key == "fog_far") return !v.is_boolean() && as_real(v).has_value();
    if (key == "texture_size") return v.is_number_integer();
    return std::nullopt;
}

void refuse_config(const std::string& reason) {
    if (reason == refused_config) return;
    refused_config = reason;
    log(window::rel_path(CONFIG_FILE) + " not read, the defaults are used: " + reason);
}

}  // namespace

Json load_config() {
    Json cfg = Json::object();
    cfg["enabled"] = true;
    cfg["muffle"] = true;
    cfg["announce_turns"] = true;
    const std::string path = window::rel_path(CONFIG_FILE);
    std::error_code missing;
    // No file is the usual case: the game ships none.
    const std::filesystem::file_status status = std::filesystem::status(path, missing);
    if (!std::filesystem::exists(status)) return cfg;
    // A few switches and numbers: a FIFO would hold the start-up, a huge file its memory and time.
    if (!std::filesystem::is_regular_file(status)) {
        refuse_config("it is not a regular file");
        return cfg;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, missing);
    if (!missing && size > kLargestConfig) {
        refuse_config("it is " + std::to_string(size) + " bytes, more than the " +
                      std::to_string(kLargestConfig) + " its settings could take");
        return cfg;
    }
    Json file;
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            refuse_config(std::string("cannot open it: ") + std::strerror(errno));
            return cfg;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        if (in.bad()) {
            refuse_config("cannot read it");
            return cfg;
        }
        const std::string text = ss.str();
        // A file saved with a byte-order mark counts as malformed, as the settings have always read.
        if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
            refuse_config("it begins with a byte-order mark");
            return cfg;
        }
        file = json_read::parse(text);
    } catch (const std::exception& e) {
        refuse_config(e.what());
        return cfg;
    }
    if (!file.is_object()) {
        refuse_config("it holds no JSON object");
        return cfg;
    }
    // Each member the view reads must hold a value of its kind; one that does not keeps its default
    // (a text "false" would otherwise count as on, an empty list as off), and a member the view does
    // not know is kept but named, as it may be a setting misspelt.
    std::string named;
    for (const auto& [k, v] : file.items()) {
        const std::optional<bool> fits = config_value_fits(k, v);
        if (fits && *fits) {
            cfg[k] = v;
            continue;
        }
        std::string shown = v.dump();
        if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
        named += (named.empty() ? "" : "; ") + Json(k).dump() + ": " + shown +
                 (fits ? " is not a value it takes, the default stands" : " is no setting of the 3D view");
        if (!fits) cfg[k] = v;
    }
    if (!named.empty() && named != refused_config) {
        refused_config = named;
        log(path + ": " + named);
    }
    return cfg;
}

void save_config(const Json& cfg) {
    try {
        // Replaced whole: the player may have the file open in an editor, and a write cut short must
        // leave the settings they had.
        replace_file::write(window::rel_path(CONFIG_FILE), cfg.dump(1, ' ', true));
    } catch (const std::exception& e) {
        log("could not save settings: " + describe_error(e));
    }
}

bool cfg_truth(const Json& cfg, const std::string& key, bool fallback) {
    auto it = cfg.find(key);
    return it == cfg.end() ? fallback : py::truthy(*it);
}

namespace {

std::optional<double> as_real(const Json& v) {
    if (v.is_number()) return v.get<double>();
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        try {
            std::size_t used = 0;
            const double d = std::stod(s, &used);
            while (used < s.size() && std::isspace(static_cast<unsigned char>(s[used]))) ++used;
            if (used == s.size() && std::isfinite(d)) return d;
        } catch (const std::exception&) {
        }
    }
    return std::nullopt;
}

}  // namespace

double cfg_real(const Json& cfg, const std::string& key, double fallback) {
    auto it = cfg.find(key);
    if (it == cfg.end()) return fallback;
    const std::optional<double> d = as_real(*it);
    return d && std::isfinite(*d) ? *d : fallback;
}

long long cfg_int(const Json& cfg, const std::string& key, long long fallback) {
    auto it = cfg.find(key);
    if (it == cfg.end()) return fallback;
    if (it->is_number_integer()) return it->get<long long>();
    // A text must read as a whole number; a real number is cut toward zero.
    if (it->is_string()) {
        const std::string s = it->get<std::string>();
        try {
            std::size_t used = 0;
            const long long n = std::stoll(s, &used);
            if (used == s.size()) return n;
        } catch (const std::exception&) {
        }
        return fallback;
    }
    const std::optional<double> d = as_real(*it);
    if (!d || std::abs(*d) > 9e18) return fallback;
    return static_cast<long long>(std::trunc(*d));
}

// ---- Window icon

std::optional<std::string> make_icon(const std::string& png, const std::string& ico) {
    namespace fs = std::filesystem;
    try {
        const fs::path png_path = window::rel_path(png);
        const fs::path ico_path = window::rel_path(ico);
        const auto png_time = fs::last_write_time(png_path);
        std::error_code ec;
        if (fs::exists(ico_path, ec) && fs::last_write_time(ico_path) >= png_time) return ico_path.string();
        std::ifstream in(png_path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in && !in.eof()) throw std::runtime_error("cannot read " + png_path.string());
        if (bytes.size() < 24) throw std::runtime_error(png_path.string() + " is too short for a PNG");
        auto be32 = [&](std::size_t at) {
            return (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24) |
                   (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16) |
                   (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
        };
        // An .ico directory entry says 0 for 256 and more.
        const std::uint32_t w = be32(16), h = be32(20);
        std::string head;
        auto le16 = [&](unsigned v) {
            head.push_back(static_cast<char>(v & 0xff));
            head.push_back(static_cast<char>((v >> 8) & 0xff));
        };
        auto le32 = [&](std::uint32_t v) {
            le16(v & 0xffff);
            le16(v >> 16);
        };
        le16(0);
        le16(1);
        le16(1);
        head.push_back(static_cast<char>(w >= 256 ? 0 : w));
        head.push_back(static_cast<char>(h >= 256 ? 0 : h));
        head.push_back(0);
        head.push_back(0);
        le16(1);
        le16(32);
        le32(static_cast<std::uint32_t>(bytes.size()));
        le32(22);
        std::ofstream out(ico_path, std::ios::binary | std::ios::trunc);
        out << head << bytes;
        out.close();
        if (!out) throw std::runtime_error("cannot write " + ico_path.string());
        return ico_path.string();
    } catch (const std::exception& e) {
        log("icon: " + describe_error(e));
        return std::nullopt;
    }
}

// ---- Overlay

std::shared_ptr<SDL_Surface> new_overlay(Size size) {
    overlay = alpha_surface(size.first, size.second);
    SDL_FillRect(overlay.get(), nullptr, SDL_MapRGBA(overlay->format, 0, 0, 0, 255));
    overlay_dirty = true;
    overlay_blank = false;
    return overlay;
}

void resize_overlay(Size size) {
    std::shared_ptr<SDL_Surface> old = overlay;
    std::shared_ptr<SDL_Surface> fresh = alpha_surface(size.first, size.second);
    if (old) {
        try {
            raster::Surface stretched = raster::smooth_scale(old.get(), size.first, size.second);
            if (!stretched) throw std::runtime_error("no stretched copy");
            raster::blit(fresh.get(), stretched.get(), 0, 0);
        } catch (const std::exception&) {
            SDL_FillRect(fresh.get(), nullptr, SDL_MapRGBA(fresh->format, 0, 0, 0, 255));
        }
    }
    overlay = fresh;
    overlay_dirty = true;
    if (overlay_listener) overlay_listener(overlay);
}

void painted() {
    overlay_dirty = true;
    overlay_blank = false;
}

void clear_overlay() {
    if (!overlay || overlay_blank) return;
    SDL_FillRect(overlay.get(), nullptr, 0);
    overlay_blank = true;
    overlay_dirty = true;
}

std::function<void()> give_up;

namespace {
// Whether the view's read wrapper is on the event source's list.
bool wrapper_added = false;
}  // namespace

void shut_down() {
    stop();
    // The reset that shuts the view down takes the event source's wrappers off too.
    wrapper_added = false;
    overlay_dirty = true;
    overlay_blank = false;
    overlay_listener = nullptr;
    give_up = nullptr;
}

namespace {
// When the view last drew a frame while the game listened to speech, and how far apart those are.
double listening_frame = -1e9;
constexpr double LISTENING_FRAME_GAP = 0.5;
}  // namespace

void idle() {
    if (!engine) return;
    // While the game waits for speech the world stands still: a frame is drawn for a changed
    // overlay (the line's box) or a few times a second, not at every read of the keys. On a machine
    // without a graphics driver a frame costs more than the wait for a key may take. A fight's blows
    // are drawn under their lines, frame by frame.
    const bool fighting = engine->renderer && engine->renderer->battle;
    if (events::in_spoken_wait() && !fighting) {
        const double now = game_clock::wall_time();
        if (!overlay_dirty && now - listening_frame < LISTENING_FRAME_GAP) return;
        listening_frame = now;
    }
    if (engine->renderer)
        engine->renderer->draw();
    else
        engine->step();
    // The engine is torn down only from here, never while a frame of it is on the stack.
    if (engine && engine->given_up() && !engine->in_step &&
        !(engine->renderer && engine->renderer->in_draw) && give_up)
        give_up();
}

// ---- Wrapped read, wait and present

namespace {

bool installed = false;
events::PumpFn previous_pump;
events::WaitFn previous_wait;
events::KeyStateFn previous_key_state;
events::ModsFn previous_mods;
events::DropFn previous_drop;
screen::PresentFn previous_present;
// Events the bridge made beyond what a one-event read could hand out.
std::deque<events::Event> stash;

void uninstall_hooks_and_forget();
// The view's shutting down puts the wrapped functions back but keeps hold of them, and the
// listening frame's time outlives a stopped view; a fresh process starts with neither.
const state_record::Register wrapped_state = GRAVINDOR_STATE(
    "view3d::(anonymous namespace)::", Lasts::process, Stage::views, uninstall_hooks_and_forget, previous_pump, previous_wait,
    previous_key_state, previous_mods, previous_drop, previous_present, stash, listening_frame);

std::vector<events::Event> bridged(std::vector<events::Event> batch) {
    return engine ? engine->bridge.filter(std::move(batch)) : batch;
}

}  // namespace

void install_hooks() {
    if (installed) return;
    installed = true;
    if (!wrapper_added) {
        // The wrapper stays on the event source's list until the source is reset, and answers to
        // `installed`.
        wrapper_added = true;
        events::add_read_wrapper([](const events::Read& read, const events::Reader& inner) {
            if (!installed) return inner(read);
            idle();
            if (read.single) {
                if (!stash.empty()) {
                    events::Event e = std::move(stash.front());
                    stash.pop_front();
                    return std::vector<events::Event>{std::move(e)};
                }
                std::vector<events::Event> got = bridged(inner(read));
                if (got.empty()) return std::vector<events::Event>{events::Event{}};
                for (std::size_t i = 1; i < got.size(); ++i) stash.push_back(std::move(got[i]));
                got.resize(1);
                return got;
            }
            std::vector<events::Event> got = bridged(inner(read));
            if (!stash.empty() && !read.only) {
                got.insert(got.begin(), std::make_move_iterator(stash.begin()), std::make_move_iterator(stash.end()));
                stash.clear();
            }
            return got;
        });
    }
    previous_pump = events::replace_pump([] {
        idle();
        if (previous_pump) previous_pump();
    });
    previous_wait = events::replace_wait([](int timeout_ms) {
        const double end = game_clock::now() + timeout_ms / 1000.0;
        for (;;) {
            idle();
            if (!stash.empty()) {
                events::Event e = std::move(stash.front());
                stash.pop_front();
                return e;
            }
            std::vector<events::Event> got = bridged({previous_wait(-1)});
            if (!got.empty() && got.front().type != events::Type::none) {
                for (std::size_t i = 1; i < got.size(); ++i) stash.push_back(std::move(got[i]));
                return got.front();
            }
            if (timeout_ms < 0 || (timeout_ms > 0 && game_clock::now() >= end)) return events::Event{};
            game_clock::sleep(0.004);
        }
    });
    previous_key_state = events::replace_key_state(
        [] { return engine ? engine->bridge.key_state() : (previous_key_state ? previous_key_state() : events::KeyState{}); });
    previous_mods = events::replace_mods([] {
        if (!engine) return previous_mods ? previous_mods() : std::uint16_t{0};
        return static_cast<std::uint16_t>(engine->bridge.mods() | (events::own_mods() & (KMOD_NUM | KMOD_CAPS)));
    });
    // A clear drops what the bridge made but did not hand out yet too; a close request stays.
    previous_drop = events::replace_drop([](const std::vector<events::Event>& dropped) {
        std::deque<events::Event> kept;
        for (events::Event& e : stash)
            if (e.type == events::Type::quit) kept.push_back(std::move(e));
        if (engine)
            for (events::Event& e : engine->bridge.dropped(dropped)) kept.push_back(std::move(e));
        stash.swap(kept);
        if (previous_drop) previous_drop(dropped);
    });
    previous_present = screen::replace_present([] { painted(); });
}

void uninstall_hooks() {
    if (!installed) return;
    installed = false;
    events::replace_pump(previous_pump);
    events::replace_wait(previous_wait);
    events::replace_key_state(previous_key_state);
    events::replace_mods(previous_mods);
    events::replace_drop(previous_drop);
    screen::replace_present(previous_present);
    stash.clear();
}

bool hooks_installed() { return installed; }

namespace {
void uninstall_hooks_and_forget() {
    uninstall_hooks();
    previous_pump = nullptr;
    previous_wait = nullptr;
    previous_key_state = nullptr;
    previous_mods = nullptr;
    previous_drop = nullptr;
    previous_present = nullptr;
    stash.clear();
    listening_frame = -1e9;
}
}  // namespace

// The view's own state goes with the start-up's, through its reset (which stops the view); a new
// game clears the renderer's records of the old world's things.
const state_record::Register view3d_game_state =
    GRAVINDOR_STATE("view3d::", Lasts::game, Stage::sound_and_view, new_game, engine);
const state_record::Register view3d_process_state = GRAVINDOR_STATE(
    "view3d::", Lasts::process, Stage::views, reset, engine, active, overlay, overlay_dirty, overlay_blank,
    overlay_listener, give_up);
const state_record::Register view3d_hidden_state = GRAVINDOR_STATE(
    "view3d::(anonymous namespace)::", Lasts::process, Stage::views, reset, refused_config, wrapper_added,
    installed);

}  // namespace view3d
