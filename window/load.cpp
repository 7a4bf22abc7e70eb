#include <SDL2/SDL_image.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "audio/mixer.h"
#include "base/errlog.h"
#include "base/plain_file.h"
#include "base/pyrules.h"
#include "base/state_record.h"
#include "window/window.h"
#include "window/screen.h"

namespace window {

const std::string title = "Gravindor: Return of the Brandkeep";
const std::string ver_num = "0.10.0";
const std::string gamename = title + " " + ver_num;

std::pair<int, int> game_window_size{1200, 1200};
std::pair<int, int> windowed_size{1200, 1200};
bool use_3d = false;
bool fullscreen_active = false;
raster::Surface game_icon;
PyValue tts = default_tts();
bool renderize = true;
std::optional<SDL_Rect> dialogue_box_rect;
std::optional<std::string> dialogue_box_name;
SDL_Color dialogue_box_bg = color_mirthwick;
int menu_mode_depth = 0;
gravindor::hook_slots::Hook<std::optional<SDL_Rect>(int, int)> combat_area_provider;
bool fight_transition = false;

gravindor::hook_slots::Hook<bool(int, int, const std::string&, bool)> start_3d;
const gravindor::hook_slots::Register window_load_slots =
    GRAVINDOR_HOOK_SLOTS("window::", combat_area_provider, start_3d);

namespace {

int lock_socket = -1;

bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// Read the way the game always has: the whole number Python's int() takes from the text.
std::optional<int> env_pixels(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    std::optional<int64_t> n = py::int_of_text(v);
    if (!n || *n <= 0 || *n > INT_MAX)
        throw std::invalid_argument(std::string(name) +
                                    " is not a whole number of pixels: " + py::repr_text(v));
    return static_cast<int>(*n);
}

bool usable_number(const PyValue& v) {
    return (v.is_int() || v.is_float()) && std::isfinite(v.as_float());
}

void init_libraries() {
    mixer::init(44100, mixer::SIGNED_16_BIT, 2, 2048);
    if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
        throw std::runtime_error(std::string("could not start SDL: ") + SDL_GetError());
    if (!TTF_WasInit() && TTF_Init() != 0)
        throw std::runtime_error(std::string("font system: ") + TTF_GetError());
    IMG_Init(IMG_INIT_PNG);
}

PyValue read_tts() {
    try {
        if (good_file("/data/settings.mbs")) return tts_from_settings(unpack("/data/settings.mbs"));
    } catch (const std::exception&) {
        // A settings file that cannot be read leaves the speech setting at its default.
    }
    return default_tts();
}

raster::Surface load_icon() {
    std::string path = rel_path("/data/mirthwickBlue.png");
    plain_file::require_plain(path);
    raster::Surface icon(IMG_Load(path.c_str()));
    if (!icon) throw std::runtime_error("could not load " + path + ": " + IMG_GetError());
    return icon;
}

// Tries the 3D view unless the flat window is asked for. Any failure on the way gives the flat
// window and one line in the errors log.
bool open_3d_view() {
    if (env_set("GRAVINDOR_FLAT")) return false;
    try {
        bool offscreen = env_set("GRAVINDOR_OFFSCREEN");
        if (!screen::is_headless()) {
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
                throw std::runtime_error(std::string("no video: ") + SDL_GetError());
            screen::require_keyboard_driver();
        }
        auto [w, h] = window_size_3d(screen::desktop_size());
        if (!start_3d) throw std::runtime_error("this build has no 3D view");
        return start_3d(w, h, gamename, offscreen);
    } catch (const std::exception& e) {
        errlog::line(std::string("3D view unavailable: ") + e.what());
        return false;
    }
}

void show_splash() {
    SDL_Surface* win = screen::game_window();
    if (use_3d) {
        raster::fill(win, SDL_Color{42, 82, 190, 255});
        raster::blit(win, game_icon.get(), win->w / 2 - game_icon->w / 2, win->h / 2 - game_icon->h / 2);
        screen::present();
        // In the 3D view a pump draws one 3D frame.
        events::pump();
    } else {
        raster::fill(win, color_mirthwick);
        raster::blit(win, game_icon.get(), 0, 0);
        screen::present();
    }
}

void clear_transcript() {
    try {
        if (good_file("/data/text output.txt")) std::filesystem::remove(rel_path("/data/text output.txt"));
    } catch (const std::exception& e) {
        errlog::log("myloader", std::string("could not clear the transcript: ") + e.what());
    }
}

}  // namespace

void open_flat_window() {
    if (screen::is_headless())
        screen::set_title(gamename);
    else
        screen::open_window(gamename, game_window_size.first, game_window_size.second);
    screen::set_icon(game_icon.get());
}

PyValue default_tts() {
    return PyValue::list({0, 280, 1.0});
}

PyValue tts_from_settings(const PyValue& stored) {
    if (!stored.is_dict()) return default_tts();
    const PyValue* found = stored.as_dict().find("tts");
    if (!found || !found->is_list()) return default_tts();
    const PyValue::List& items = found->as_list();
    // The narrator entry only counts as null or not; the other two must be numbers, and the
    // speech volume a fraction the speech channel can take.
    if (items.size() != 3 || !usable_number(items[1]) || !usable_number(items[2])) return default_tts();
    double volume = items[2].as_float();
    if (volume < 0.0 || volume > 1.0) return default_tts();
    return *found;
}

std::string loading_line() {
    return title + " is loading. One moment please.";
}

std::string refusal_line() {
    return "An instance of " + title +
           " is already running. Only one copy can run at a time. This app will now close.";
}

std::pair<int, int> window_size_3d(std::pair<int, int> desktop) {
    std::optional<int> w = env_pixels("GRAVINDOR_W");
    std::optional<int> h = env_pixels("GRAVINDOR_H");
    return {w ? *w : std::min(1600, static_cast<int>(desktop.first * 0.92)),
            h ? *h : std::min(1000, static_cast<int>(desktop.second * 0.9))};
}

bool take_instance_lock(int port) {
    if (lock_socket >= 0) return true;
    // No SO_REUSEADDR: with it, two copies could both bind the port, since neither listens.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        errlog::log("myloader", std::string("single-instance socket: ") + std::strerror(errno));
        return false;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        int err = errno;
        ::close(fd);
        if (err != EADDRINUSE)
            errlog::log("myloader",
                        "single-instance lock on port " + std::to_string(port) + ": " + std::strerror(err));
        return false;
    }
    lock_socket = fd;
    return true;
}

void release_instance_lock() {
    if (lock_socket >= 0) ::close(lock_socket);
    lock_socket = -1;
}

int instance_lock_socket() {
    return lock_socket;
}

void reset_speech_module();  // window/speech_routing.cpp
void forget_fonts();         // window/util.cpp

namespace {
// The drawing of the dialogue box and the menus as a game starts with them.
void dialogue_and_menus_as_at_start() {
    renderize = true;
    dialogue_box_rect.reset();
    dialogue_box_name.reset();
    dialogue_box_bg = color_mirthwick;
    menu_mode_depth = 0;
    combat_area_provider = nullptr;
    fight_transition = false;
}
}  // namespace

void reset_window_module() {
    reset_speech_module();
    release_instance_lock();
    game_window_size = {1200, 1200};
    windowed_size = {1200, 1200};
    use_3d = false;
    fullscreen_active = false;
    game_icon.reset();
    tts = default_tts();
    dialogue_and_menus_as_at_start();
    forget_fonts();
}

LoadResult load(const LoadOptions& options) {
    // The lock comes first, so a copy that is turned away leaves the running copy's transcript
    // alone and opens no window of its own.
    bool locked = take_instance_lock(options.lock_port);
    // Everything written to the error output from here on, the 3D fallback line among it, belongs
    // in the errors log; both copies only ever append to it.
    errlog::redirect_stderr(rel_path("/data/Errors.log"));
    init_libraries();

    if (!locked) {
        mixer::set_num_channels(mixer::CHANNELS_WHILE_LOADING);
        tts = read_tts();
        if (speech_hooks.startup) speech_hooks.startup();
        talk(refusal_line());
        do_wait(3000);
        return LoadResult::already_running;
    }

    if (options.once_locked) options.once_locked();
    game_window_size = {1200, 1200};
    use_3d = false;
    game_icon = load_icon();
    use_3d = open_3d_view();
    fullscreen_active = false;
    windowed_size = game_window_size;
    if (!use_3d) open_flat_window();
    if (!screen::is_headless()) screen::end_game_when_display_is_lost();
    show_splash();

    mixer::set_num_channels(mixer::CHANNELS_WHILE_LOADING);
    clear_transcript();
    tts = read_tts();
    dialogue_and_menus_as_at_start();

    if (speech_hooks.startup) speech_hooks.startup();
    screen_reader_talk(loading_line());
    return LoadResult::loaded;
}

}  // namespace window

namespace window {
namespace {
const state_record::Register window_load_process_state = GRAVINDOR_STATE(
    "window::", Lasts::process, Stage::window, reset_window_module, game_window_size, windowed_size, use_3d,
    fullscreen_active, game_icon, tts, renderize, dialogue_box_rect, dialogue_box_name, dialogue_box_bg, menu_mode_depth,
    combat_area_provider, fight_transition);
const state_record::Register window_load_hidden_state = GRAVINDOR_STATE(
    "window::(anonymous namespace)::", Lasts::process, Stage::window, reset_window_module, lock_socket);
}  // namespace
}  // namespace window
