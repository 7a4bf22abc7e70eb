#include "core/menus.h"

#include <algorithm>
#include <cmath>

#include "audio/zound.h"
#include "core/clock.h"
#include "core/game_state.h"
#include "core/pyrules.h"
#include "core/random_source.h"
#include "core/speaking.h"
#include "window/myloader.h"
#include "window/screen.h"

namespace gravindor {

Window3dControls window_3d;

namespace {

std::string entry_line(const std::vector<std::string>& l, int position) {
    return l[position] + " (" + std::to_string(position + 1) + " of " + std::to_string(l.size()) + ")";
}

bool is_key(const events::Event& e, std::initializer_list<SDL_Keycode> keys) {
    return std::find(keys.begin(), keys.end(), e.key) != keys.end();
}

bool speaks_again(SDL_Keycode key) {
    if (key >= SDLK_F1 && key <= SDLK_F12) return false;
    if (key >= SDLK_F13 && key <= SDLK_F15) return false;
    return !(key == SDLK_LALT || key == SDLK_RALT || key == SDLK_LSHIFT || key == SDLK_RSHIFT ||
             key == SDLK_LCTRL || key == SDLK_RCTRL);
}

}  // namespace

std::optional<int> scroll_menu(const std::vector<std::string>& l, bool esc,
                               const std::optional<std::string>& msg, SDL_Surface* portrait) {
    player.in_menu = true;
    const bool yes_no = l == std::vector<std::string>{"Yes", "No"};
    zound::sound_play(!player.enemies.empty() || yes_no ? zound::menu_appear : zound::book_open);
    if (msg) talk(*msg);
    const int n = static_cast<int>(l.size());
    const int last = n - 1;
    int position = 0;
    myloader::set_menu_mode(true);
    auto show = [&] {
        if (screen::game_window()) myloader::render_menu_screen(l, position, msg, portrait);
        talk(entry_line(l, position));
    };
    show();
    for (;;) {
        myloader::do_wait(5);
        for (const events::Event& e : events::get()) {
            handle_window_event(e);
            if (e.type != events::Type::key_down) continue;
            if (e.key == SDLK_F5) setup.set_music_volume(1);
            if (e.key == SDLK_F6) setup.set_music_volume(2);
            if (e.key == SDLK_F7) setup.set_tts_volume(1);
            if (e.key == SDLK_F8) setup.set_tts_volume(2);
            if (e.key == SDLK_F9) setup.toggle_voice();
            if (e.key == SDLK_ESCAPE && esc) {
                myloader::set_menu_mode(false);
                zound::sound_play(zound::book_close);
                return_to_main();
                return std::nullopt;
            }
            if (is_key(e, {SDLK_RETURN, SDLK_SPACE, SDLK_KP_ENTER})) {
                zound::sound_play(zound::book_close);
                player.in_menu = false;
                myloader::set_menu_mode(false);
                return position + 1;
            }
            if (e.key == SDLK_HOME) position = 0;
            if (e.key == SDLK_END) position = last;
            if (e.key == SDLK_PAGEUP) position = static_cast<int>(std::trunc(position - n / 4.0));
            if (e.key == SDLK_PAGEDOWN) position = static_cast<int>(std::trunc(position + n / 4.0));
            if (is_key(e, {SDLK_DOWN, SDLK_RIGHT, SDLK_KP_2, SDLK_KP_6})) ++position;
            if (is_key(e, {SDLK_UP, SDLK_LEFT, SDLK_KP_8, SDLK_KP_4})) --position;
            if (e.unicode.size() == 1 && e.unicode[0] >= '1' && e.unicode[0] <= '9')
                position = e.unicode[0] - '1';
            if (e.unicode == "0") position = 9;
            if (e.key >= SDLK_a && e.key <= SDLK_z) {
                const char letter = static_cast<char>(e.key);
                for (int k = 1; k <= n; ++k) {
                    int i = (position + k) % n;
                    if (py::lower(l[i]).starts_with(letter)) {
                        position = i;
                        break;
                    }
                }
            }
            if (position < 0 || position > last) {
                position = position < 0 ? last : 0;
                zound::sound_play(zound::menu_clear, 0.05, 0.05);
            }
            if (speaks_again(e.key)) {
                zound::sound_play(rng::below(2) ? zound::book4 : zound::book2);
                show();
            }
        }
        myloader::do_wait(5);
    }
}

int ask_y_or_n(const std::string& x) {
    gameclock::sleep(0.25);
    events::clear();
    return *scroll_menu({"Yes", "No"}, false, x);
}

void error(const std::optional<std::string>& x) {
    zound::sound_play(zound::oops, 0.25, 0.25);
    if (x) talk(*x);
}

PyValue text_box(const std::string& msg, const std::string& mode) {
    talk(msg);
    std::string field;
    gameclock::FrameClock clock;
    for (;;) {
        clock.tick(30);
        for (const events::Event& e : events::get()) {
            handle_window_event(e);
            if (e.type != events::Type::key_down) continue;
            if (e.key == SDLK_RETURN || e.key == SDLK_KP_ENTER) {
                if (field.empty()) {
                    error("You must enter something.");
                    continue;
                }
                if (mode == "int") {
                    if (auto n = py::int_of_text(field)) return *n;
                    error("Please enter a whole number.");
                    field.clear();
                    continue;
                }
                return field;
            }
            if (e.key == SDLK_ESCAPE) {
                field.clear();
                fasttalk("Entry cleared.");
            } else if (e.key == SDLK_BACKSPACE) {
                if (!field.empty()) field.pop_back();
            } else if (!e.unicode.empty() && static_cast<unsigned char>(e.unicode[0]) >= 0x20) {
                field += e.unicode;
                fasttalk(e.unicode);
            }
        }
    }
}

std::string alpha_menu(const std::string& msg) {
    return text_box(msg, "alpha").as_text();
}

std::int64_t num_menu(const std::string& msg) {
    return text_box(msg, "int").as_int();
}

bool say_yes(const std::string& question) {
    return ask_y_or_n(question) == 1;
}

std::optional<int> choose_one(const std::string& question, const std::vector<std::string>& labels) {
    std::vector<std::string> entries = labels;
    entries.emplace_back("Cancel");
    std::optional<int> choice = scroll_menu(entries, false, question);
    if (!choice || *choice > static_cast<int>(labels.size())) return std::nullopt;
    return *choice - 1;
}

void save_settings(const setup_options& options) {
    myloader::pack(options.settings_dict(), "/data/settings.mbs");
}

void return_to_main() {
    player.in_menu = false;
}

void handle_quit(const events::Event& event) {
    myloader::handle_quit(event);
}

void handle_resize(const events::Event& event) {
    if (myloader::use_3d) return;
    if (event.type != events::Type::window_resized || myloader::fullscreen_active) return;
    const auto [min_w, min_h] = myloader::game_window_size;
    const auto [desktop_w, desktop_h] = screen::desktop_size();
    const int w = std::max(std::min(event.w, desktop_w), min_w);
    const int h = std::max(std::min(event.h, desktop_h), min_h);
    myloader::windowed_size = {w, h};
    screen::set_mode(w, h, screen::Mode::resizable);
}

void handle_fullscreen_toggle(const events::Event& event) {
    if (event.type != events::Type::key_down || event.key != SDLK_F11) return;
    if (myloader::use_3d) {
        myloader::fullscreen_active = !myloader::fullscreen_active;
        if (window_3d.set_fullscreen) window_3d.set_fullscreen(myloader::fullscreen_active);
        return;
    }
    if (myloader::fullscreen_active) {
        screen::set_mode(myloader::windowed_size.first, myloader::windowed_size.second,
                         screen::Mode::resizable);
        myloader::fullscreen_active = false;
        return;
    }
    if (SDL_Surface* win = screen::game_window()) myloader::windowed_size = {win->w, win->h};
    const auto [desktop_w, desktop_h] = screen::desktop_size();
    screen::set_mode(desktop_w, desktop_h, screen::Mode::borderless);
    myloader::fullscreen_active = true;
}

void handle_window_event(const events::Event& event) {
    handle_quit(event);
    handle_resize(event);
    handle_fullscreen_toggle(event);
}

}  // namespace gravindor
