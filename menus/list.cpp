#include <algorithm>
#include <cmath>
#include <fstream>
#include <utility>

#include "audio/sounds.h"
#include "base/game_clock.h"
#include "base/errlog.h"
#include "core/game_state.h"
#include "menus/menus.h"
#include "menus/closing.h"
#include "menus/menu_start.h"
#include "base/pyrules.h"
#include "base/rng.h"
#include "base/state_record.h"
#include "core/speaking.h"
#include "world/world_objects.h"
#include "window/speech_routing.h"
#include "window/window.h"
#include "window/screen.h"

namespace gravindor {

namespace {

// Whether the next list menu opened is one the game opens on its own (GameAsks).
bool next_menu_unasked = false;
const state_record::Register next_unasked_state = GRAVINDOR_STATE(
    "gravindor::(anonymous namespace)::", Lasts::game, Stage::people, [] { next_menu_unasked = false; },
    next_menu_unasked);

int menus_closed = 0;
bool last_left_by_escape = false;
// The entry the next menu opens on; set just before that menu opens.
int next_start = 0;
// The map's key handling compares the count before and after a key's menus, so only its changes
// mean anything; put back under a key whose menus are open, it would fake a close.
const state_record::Register menus_closed_state = GRAVINDOR_STATE_KEPT(
    "gravindor::(anonymous namespace)::", "read only as a change across one key's menus; a reset under them fakes a close",
    menus_closed);
const state_record::Register left_by_escape_state = GRAVINDOR_STATE(
    "gravindor::(anonymous namespace)::", Lasts::game, Stage::people, [] { last_left_by_escape = false; }, last_left_by_escape);

const state_record::Register next_start_state = GRAVINDOR_STATE(
    "gravindor::(anonymous namespace)::", Lasts::game, Stage::people, [] { next_start = 0; }, next_start);

std::string entry_line(const std::vector<std::string>& l, int position) {
    return l[position] + " (" + std::to_string(position + 1) + " of " + std::to_string(l.size()) + ")";
}

bool is_key(const events::Event& e, std::initializer_list<SDL_Keycode> keys) {
    return std::find(keys.begin(), keys.end(), e.key) != keys.end();
}

// The keys a player walks and turns by.
bool is_arrow(SDL_Keycode key) {
    return key == SDLK_UP || key == SDLK_DOWN || key == SDLK_LEFT || key == SDLK_RIGHT;
}

// Modifiers and function keys do their own work and leave the current entry unspoken.
bool speaks_again(SDL_Keycode key) {
    if (key >= SDLK_F1 && key <= SDLK_F12) return false;
    if (key >= SDLK_F13 && key <= SDLK_F15) return false;
    return !(key == SDLK_LALT || key == SDLK_RALT || key == SDLK_LSHIFT || key == SDLK_RSHIFT ||
             key == SDLK_LCTRL || key == SDLK_RCTRL);
}

// Lowers the menu-mode depth once, however the menu ends (a game over thrown through it included).
class MenuDepth {
  public:
    MenuDepth() { window::set_menu_mode(true); }
    ~MenuDepth() { lower(); }
    MenuDepth(const MenuDepth&) = delete;
    MenuDepth& operator=(const MenuDepth&) = delete;
    void lower() {
        if (raised_) window::set_menu_mode(false);
        raised_ = false;
    }

  private:
    bool raised_ = true;
};

std::optional<int> run_menu(const std::vector<std::string>& l, bool esc,
                            const std::optional<std::string>& msg, SDL_Surface* portrait) {
    // A menu opened inside another gives the outer one its flag back when it closes, so the outer
    // menu's lines keep not waiting for speech.
    const bool unasked = std::exchange(next_menu_unasked, false);
    // Keys pressed before a menu the game opens by itself asked were meant for what came before it
    // (the walk, the lines), not for it.
    if (unasked) events::clear();
    const bool outer_in_menu = player.in_menu;
    player.in_menu = true;
    ViewHush hush;
    const bool yes_no = l == std::vector<std::string>{"Yes", "No"};
    sounds::sound_play(in_combat() || yes_no ? sounds::menu_appear : sounds::book_open);
    // When the menu asked: its question is the first thing it says.
    double asked_at = game_clock::now();
    if (msg) talk(*msg);
    const int n = static_cast<int>(l.size());
    const int last = n - 1;
    int position = std::clamp(next_start, 0, last);
    next_start = 0;
    MenuDepth depth;
    auto show = [&] {
        if (screen::game_window()) window::render_menu_screen(l, position, msg, portrait);
        talk(entry_line(l, position));
    };
    // A menu the game opened by itself takes keys only once its opening has been heard through,
    // or kFirstMoment has gone by since it asked (see GameAsks); after a dropped key, only once it
    // has asked again.
    bool heard = !unasked;
    show();
    double dropped_at = -1;  // when the last key was dropped; -1 for none since it last asked
    // A walk's run of arrow presses still going on as it asked is dropped as a run begun in its first
    // moment is: it asks again once the presses stop.
    if (const events::KeyDown last = events::last_key_down();
        unasked && is_arrow(last.key) && asked_at - last.at < kQuietBeforeAskingAgain)
        dropped_at = last.at;
    game_clock::FrameClock clock;
    int timer = 0;
    for (;;) {
        window::do_wait(5);
        timer += clock.tick();
        if (timer > 1500) {
            if (player.hp[0] <= 3 && in_combat()) sounds::sound_play(sounds::low_health);
            timer = 0;
        }
        if (!heard) {
            if (dropped_at < 0) {
                heard = window::speech_said() || game_clock::now() - asked_at >= kFirstMoment;
            } else if (game_clock::now() - dropped_at >= kQuietBeforeAskingAgain) {
                dropped_at = -1;
                asked_at = game_clock::now();
                if (msg) talk(*msg);
                show();
            }
        }
        for (const events::Event& e : events::get()) {
            handle_window_event(e);
            if (e.type != events::Type::key_down) continue;
            handle_menu_function_key(e);
            if (!heard) {
                if (speaks_again(e.key)) dropped_at = game_clock::now();
                continue;
            }
            if (e.key == SDLK_h && in_combat()) {
                fasttalk("HP: " + std::to_string(player.hp[0]) + " / " + std::to_string(player.hp[1]));
                if (player.mp[1] != 0)
                    fasttalk("MP: " + std::to_string(player.mp[0]) + " / " + std::to_string(player.mp[1]));
            }
            if (e.key == SDLK_ESCAPE && esc) {
                depth.lower();
                sounds::sound_play(sounds::book_close);
                return_to_main();
                if (outer_in_menu) player.in_menu = true;
                ++menus_closed;
                last_left_by_escape = true;
                return std::nullopt;
            }
            // A question has no leaving without an answer; Escape gives the one a back entry would.
            if (e.key == SDLK_ESCAPE && yes_no) {
                sounds::sound_play(sounds::book_close);
                player.in_menu = outer_in_menu;
                depth.lower();
                ++menus_closed;
                last_left_by_escape = false;
                return 2;
            }
            if (is_key(e, {SDLK_RETURN, SDLK_SPACE, SDLK_KP_ENTER})) {
                sounds::sound_play(sounds::book_close);
                player.in_menu = outer_in_menu;
                depth.lower();
                ++menus_closed;
                last_left_by_escape = false;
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
                    const int i = (position + k) % n;
                    if (py::lower(l[i]).starts_with(letter)) {
                        position = i;
                        break;
                    }
                }
            }
            if (position < 0 || position > last) {
                position = position < 0 ? last : 0;
                sounds::sound_play(sounds::menu_clear, 0.05, 0.05);
            }
            if (speaks_again(e.key)) {
                sounds::sound_play(rng::below(2) ? sounds::book4 : sounds::book2);
                show();
            }
        }
        window::do_wait(5);
    }
}

}  // namespace

GameAsks::GameAsks() : was_(next_menu_unasked) {
    next_menu_unasked = true;
}

GameAsks::~GameAsks() {
    next_menu_unasked = was_;
}

int list_menus_closed() {
    return menus_closed;
}

bool last_list_menu_left_by_escape() {
    return last_left_by_escape;
}

void open_next_menu_at(int position) {
    next_start = position;
}

std::optional<int> scroll_menu(const std::vector<std::string>& l, bool esc,
                               const std::optional<std::string>& msg, SDL_Surface* portrait) {
    if (l.empty()) {
        // A caller's empty list has no entry to stand on; treat it as backing out.
        errlog::log("menus", "a list menu was opened with no entries");
        return std::nullopt;
    }
    return run_menu(l, esc, msg, portrait);
}

void tts_review() {
    std::vector<std::string> lines;
    {
        std::ifstream in(window::rel_path("/data/text output.txt"), std::ios::binary);
        std::string line;
        while (std::getline(in, line)) lines.push_back(line + "\n");
    }
    if (lines.empty()) {
        talk("There is no spoken text to review yet.");
        return;
    }
    std::reverse(lines.begin(), lines.end());
    // In a menu from its first line, so the player is not held until the opening line is said.
    const bool outer_in_menu = player.in_menu;
    player.in_menu = true;
    talk(
        "Entering text review mode. Use the arrow keys to scroll through the game's output history, press "
        "ESC to "
        "cancel.");
    run_menu(lines, true, std::nullopt, nullptr);
    player.in_menu = outer_in_menu;
    talk("Exiting text review mode.");
}

}  // namespace gravindor
