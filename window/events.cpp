/*
 * Turns input from SDL or from a script into one queue of events, and hands them out through reads
 * that also keep a snapshot of the held keys. A pump moves the installed source's events, and a
 * quit per new termination signal, into the queue; `take` draws from it and notes the keys, and
 * the read wrappers stack on top of `take`. Events given back wait in a list of their own, which
 * get, poll and wait look at first. Only the queue is locked; the other state has no lock and
 * belongs to the reading thread. Pump, wait, key state, modifiers and dropping go through
 * replaceable slots, and reset() puts the defaults back.
 */
#include "window/events.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "base/game_clock.h"
#include "base/hook_slots.h"
#include "base/state_record.h"
#include "base/threads.h"
#include "window/screen.h"

namespace events {

namespace {

// Null until first needed: source() then builds an SdlSource. reset() makes it null again, so the
// next read after it builds a new one.
std::unique_ptr<Source> installed_source;
// The last choice made through set_text_input, kept apart from the source so that use_source can
// apply it to a source installed later.
bool text_input_on = true;

// Guards `queue` and nothing else. std::mutex is not recursive, so code holding it must not call
// post(), clear() or a read.
std::mutex queue_mutex;
std::deque<Event> queue;

// In the order they were added; the last one is the outermost and sees a read first.
std::vector<ReadWrapper> wrappers;

// Events read once and given back; handed out ahead of the chain at the next read.
std::deque<Event> handed_back;

int spoken_wait_depth = 0;
double spoken_wait_since = 0.0;
double spoken_wait_done = 0.0;

// The keys down as of the events read or dropped so far, not as of the keyboard now: a key whose
// key-up is still in the queue is still held here.
std::set<SDL_Keycode> held_keys;
// A lock stays on after its key is let go, so it cannot be worked out from held_keys; it is copied
// from the latest key event's modifiers instead.
std::uint16_t lock_flags = KMOD_NONE;
KeyDown last_down;

// Shift, Ctrl, Alt and the like are left out: own_mods derives them from held_keys, and a copy
// kept here would outlast the key's release.
constexpr std::uint16_t lock_mask = KMOD_NUM | KMOD_CAPS | KMOD_SCROLL;

// Brings the key snapshot up to date with one event. It must run once for an event that leaves the
// queue, whether read or dropped, or a key whose key-up was missed would seem held.
void note_read(const Event& e) {
    if (e.type == Type::key_down) {
        held_keys.insert(e.key);
        last_down = {e.key, game_clock::now()};
        lock_flags = e.mod & lock_mask;
    } else if (e.type == Type::key_up) {
        held_keys.erase(e.key);
        lock_flags = e.mod & lock_mask;
    } else if (e.type == Type::focus_lost) {
        // The system sends key-ups on a lost focus too; this only makes sure nothing stays held.
        held_keys.clear();
    }
}

void pump_source() {
    // Filled before the lock is taken: a source's pump can run a caller's code, such as a scripted
    // step's `ready`, and a post() from there would deadlock with the mutex held.
    std::deque<Event> fresh;
    source().pump(fresh);
    for (int n = threads::new_term_signals(); n > 0; --n) fresh.push_back(Event::quit());
    if (fresh.empty()) return;
    std::lock_guard lock(queue_mutex);
    for (auto& e : fresh) queue.push_back(std::move(e));
}

// The innermost reader: pumps, then takes from the queue the first event (`single`), the events of
// one type (`only`) or all of them. `single` wins if both are set.
std::vector<Event> take(const Read& read) {
    pump_source();
    std::vector<Event> out;
    {
        std::lock_guard lock(queue_mutex);
        if (read.single) {
            if (!queue.empty()) {
                out.push_back(std::move(queue.front()));
                queue.pop_front();
            }
        } else if (read.only) {
            // Events of other types stay queued in their old order for a later read.
            std::deque<Event> kept;
            for (auto& e : queue) {
                if (e.type == *read.only) {
                    out.push_back(std::move(e));
                } else {
                    kept.push_back(std::move(e));
                }
            }
            queue.swap(kept);
        } else {
            out.assign(std::make_move_iterator(queue.begin()), std::make_move_iterator(queue.end()));
            queue.clear();
        }
    }
    // Noted when read, not when pumped, so the key state agrees with the events the game has seen.
    for (const auto& e : out) note_read(e);
    // A single read gives exactly one event, of type none when the queue is empty; default_wait
    // relies on that when it calls front().
    if (read.single && out.empty()) out.push_back(Event{});
    return out;
}

// Builds the chain anew for a read, from `take` outwards. With wrappers A then B added, the read
// goes to B, whose inner reader is A, whose inner reader is `take`. A wrapper that does not call
// its inner reader leaves the queue unpumped and unread.
std::vector<Event> run_chain(const Read& read) {
    Reader reader = take;
    for (const auto& wrapper : wrappers) {
        reader = [wrapper, inner = reader](const Read& r) { return wrapper(r, inner); };
    }
    return reader(read);
}

// The events given back that a read of `read`'s kind takes, off the list.
std::vector<Event> take_handed_back(const Read& read) {
    std::vector<Event> out;
    std::deque<Event> kept;
    for (Event& e : handed_back) {
        // A single read takes only the oldest event given back, whatever its type; a plain read
        // takes them all, and an `only` read those of its type.
        const bool wanted = read.single ? out.empty() : (!read.only || e.type == *read.only);
        if (wanted)
            out.push_back(std::move(e));
        else
            kept.push_back(std::move(e));
    }
    handed_back.swap(kept);
    return out;
}

// Polls about once a millisecond until an event comes. A negative timeout looks once and returns,
// 0 waits without limit, and a positive one gives up at the deadline with an event of type none.
// It reads through `take`, so the read wrappers do not see these reads.
Event default_wait(int timeout_ms) {
    const double deadline = game_clock::now() + timeout_ms / 1000.0;
    for (;;) {
        auto got = take(Read{.single = true, .only = std::nullopt});
        if (got.front().type != Type::none) return got.front();
        if (timeout_ms < 0) return Event{};
        if (timeout_ms > 0 && game_clock::now() >= deadline) return Event{};
        game_clock::sleep(0.001);
    }
}

KeyState default_key_state() {
    return own_key_state();
}
std::uint16_t default_mods() {
    return own_mods();
}

// The event source's calls into SDL. No higher floor fills them: they stay slots as the device's
// test doubles and the 3D window's wrapper, both put in through the replace functions below.
gravindor::hook_slots::Hook<void()> pump_slot = pump_source;
gravindor::hook_slots::Hook<Event(int)> wait_slot = default_wait;
gravindor::hook_slots::Hook<KeyState()> key_state_slot = default_key_state;
gravindor::hook_slots::Hook<std::uint16_t()> mods_slot = default_mods;
void drop_nothing(const std::vector<Event>&) {}

gravindor::hook_slots::Hook<void(const std::vector<Event>&)> drop_slot = drop_nothing;
const gravindor::hook_slots::Register event_slots =
    GRAVINDOR_HOOK_SLOTS("events::", pump_slot, wait_slot, key_state_slot, mods_slot, drop_slot);

// Puts `fn` in `slot` under the place of the code that replaced it, not this file's.
template <class Sig>
std::function<Sig> put_in(gravindor::hook_slots::Hook<Sig>& slot, std::function<Sig> fn,
                          std::source_location at) {
    // The old function is moved out before the slot is refilled and goes back to the caller, who
    // can call it from the new one or put it back later.
    std::function<Sig> old = std::move(slot);
    slot = gravindor::hook_slots::Hook<Sig>(std::move(fn), at);
    return old;
}

// The US-layout signs a shifted key types, for scripted key presses.
char shifted_sign(char c) {
    switch (c) {
        case '1':
            return '!';
        case '2':
            return '@';
        case '3':
            return '#';
        case '4':
            return '$';
        case '5':
            return '%';
        case '6':
            return '^';
        case '7':
            return '&';
        case '8':
            return '*';
        case '9':
            return '(';
        case '0':
            return ')';
        case '-':
            return '_';
        case '=':
            return '+';
        case '[':
            return '{';
        case ']':
            return '}';
        case '\\':
            return '|';
        case ';':
            return ':';
        case '\'':
            return '"';
        case ',':
            return '<';
        case '.':
            return '>';
        case '/':
            return '?';
        case '`':
            return '~';
        default:
            return 0;
    }
}

// The key and Shift that type `c` on a US layout; SDLK_UNKNOWN for a character no key types.
std::pair<SDL_Keycode, bool> key_for_char(unsigned char c) {
    if (c >= 'a' && c <= 'z') return {static_cast<SDL_Keycode>(c), false};
    if (c >= 'A' && c <= 'Z') return {static_cast<SDL_Keycode>(std::tolower(c)), true};
    if (c == ' ') return {SDLK_SPACE, false};
    if (c >= 0x21 && c < 0x7f) {
        // A character that has a shifted sign is an unshifted key itself: '1' gives the key '1'
        // without Shift. For '!' there is none, so the loop below looks for the key whose shifted
        // sign it is and finds '1' with Shift.
        if (shifted_sign(static_cast<char>(c))) return {static_cast<SDL_Keycode>(c), false};
        for (unsigned char base = 0x21; base < 0x7f; ++base) {
            if (shifted_sign(static_cast<char>(base)) == static_cast<char>(c)) {
                return {static_cast<SDL_Keycode>(base), true};
            }
        }
        return {static_cast<SDL_Keycode>(c), false};
    }
    return {SDLK_UNKNOWN, false};
}

// What a key types on a US layout, before key_text's rules.
std::string us_typed(SDL_Keycode key, std::uint16_t mod) {
    bool shift = (mod & KMOD_SHIFT) != 0;
    if (key >= SDLK_a && key <= SDLK_z) {
        // Shift and Caps Lock cancel out on letters: either alone gives 'A', both together 'a'.
        // Caps Lock has no effect on the signs and digits below.
        bool upper = shift != ((mod & KMOD_CAPS) != 0);
        char c = static_cast<char>(key);
        return std::string(1, upper ? static_cast<char>(std::toupper(c)) : c);
    }
    if (key == SDLK_SPACE) return " ";
    if (key > 0x20 && key < 0x7f) {
        char c = static_cast<char>(key);
        if (shift && shifted_sign(c)) return std::string(1, shifted_sign(c));
        return std::string(1, c);
    }
    return {};
}

// SDL numbers the keypad digits 1 to 9 in a row with 0 after the 9, so 0 needs a case of its own.
// SDLK_KP_5 is 4 past SDLK_KP_1 and gives '1' + 4, which is "5".
std::string keypad_text(SDL_Keycode key) {
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return std::string(1, static_cast<char>('1' + (key - SDLK_KP_1)));
    if (key == SDLK_KP_0) return "0";
    if (key == SDLK_KP_PERIOD) return ".";
    return {};
}

// Bytes in the UTF-8 character that starts at `at`, which must lie inside the text. The lead byte
// tells: 0xC3 >> 5 is 6, so two bytes. A stray continuation byte counts as one and a character cut
// off at the end is clipped to what is left, so the result is at least 1 and the loop in type()
// moves on.
std::size_t utf8_length(std::string_view text, std::size_t at) {
    auto lead = static_cast<unsigned char>(text[at]);
    std::size_t n = lead < 0x80           ? 1
                    : (lead >> 5) == 0x6  ? 2
                    : (lead >> 4) == 0xE  ? 3
                    : (lead >> 3) == 0x1E ? 4
                                          : 1;
    return std::min(n, text.size() - at);
}

// Leaves `unicode` empty; the key-down branch of SdlSource::pump fills it in.
Event from_keyboard(const SDL_KeyboardEvent& k, Type type) {
    Event e;
    e.type = type;
    e.key = k.keysym.sym;
    e.mod = k.keysym.mod;
    e.scancode = k.keysym.scancode;
    e.sdl_type = k.type;
    return e;
}

}  // namespace

// KMOD_NONE for any other key, the lock keys included, so callers can OR the result in without
// testing it.
std::uint16_t modifier_flag(SDL_Keycode key) {
    switch (key) {
        case SDLK_LSHIFT:
            return KMOD_LSHIFT;
        case SDLK_RSHIFT:
            return KMOD_RSHIFT;
        case SDLK_LCTRL:
            return KMOD_LCTRL;
        case SDLK_RCTRL:
            return KMOD_RCTRL;
        case SDLK_LALT:
            return KMOD_LALT;
        case SDLK_RALT:
            return KMOD_RALT;
        case SDLK_LGUI:
            return KMOD_LGUI;
        case SDLK_RGUI:
            return KMOD_RGUI;
        case SDLK_MODE:
            return KMOD_MODE;
        default:
            return KMOD_NONE;
    }
}

// `text` is stored as given, without key_text's rules; the script methods that want them apply
// them first.
Event Event::key_down(SDL_Keycode key, std::uint16_t mod, std::string text) {
    Event e;
    e.type = Type::key_down;
    e.key = key;
    e.mod = mod;
    e.scancode = SDL_GetScancodeFromKey(key);
    e.unicode = std::move(text);
    return e;
}

Event Event::key_up(SDL_Keycode key, std::uint16_t mod) {
    Event e;
    e.type = Type::key_up;
    e.key = key;
    e.mod = mod;
    e.scancode = SDL_GetScancodeFromKey(key);
    return e;
}

Event Event::quit() {
    return of(Type::quit);
}

Event Event::resized(int w, int h) {
    Event e = of(Type::window_resized);
    e.w = w;
    e.h = h;
    return e;
}

Event Event::of(Type type) {
    Event e;
    e.type = type;
    return e;
}

// The text a key-down carries, given what the layout typed. The keys in the switch have a fixed
// text whatever the modifiers, so Ctrl+Return is still a carriage return.
std::string key_text(SDL_Keycode key, std::uint16_t mod, std::string_view typed) {
    switch (key) {
        case SDLK_ESCAPE:
            return "\x1b";
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER:
            return "\r";
        case SDLK_TAB:
            return "\t";
        case SDLK_BACKSPACE:
            return "\x08";
        case SDLK_DELETE:
            return "\x7f";
        default:
            break;
    }
    // Ctrl+C carries no text even if `typed` is "c". Ctrl with Alt is let through, because AltGr
    // arrives as that pair on some systems and types real characters.
    if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT)) return {};
    // Only a fallback: when text did arrive for a keypad key it is used, and with Num Lock off the
    // key types nothing.
    if (typed.empty() && (mod & KMOD_NUM)) return keypad_text(key);
    return std::string(typed);
}

// SDL counts the starts of a subsystem, so the destructor's quit gives back this start and does
// not end one made elsewhere.
SdlSource::SdlSource() {
    SDL_InitSubSystem(SDL_INIT_EVENTS);
    SDL_StartTextInput();
}

SdlSource::~SdlSource() {
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

void SdlSource::set_text_input(bool on) {
    if (on) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

void SdlSource::pump(std::deque<Event>& out) {
    if (screen::display_lost()) return;
    SDL_PumpEvents();
    std::vector<SDL_Event> raw;
    SDL_Event buffer[64];
    for (;;) {
        // SDL hands over at most 64 events a call. All batches are gathered before any is looked
        // at, so a key-down that ends one batch still finds its text at the start of the next.
        int n = SDL_PeepEvents(buffer, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (n <= 0) break;
        raw.insert(raw.end(), buffer, buffer + n);
    }
    // SDL queues a key's text input right behind its key-down within one pump, so a key-down
    // is merged with the text input that directly follows it and is never held back waiting.
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const SDL_Event& ev = raw[i];
        bool text_follows = i + 1 < raw.size() && raw[i + 1].type == SDL_TEXTINPUT;
        switch (ev.type) {
            case SDL_KEYDOWN: {
                // Auto-repeat is dropped together with its text; left behind, that text would go
                // out as a text_input event of its own.
                if (ev.key.repeat) {
                    if (text_follows) ++i;
                    break;
                }
                // Alt+F4 is a close request, as a desktop's window manager makes of it, so it ends
                // the game from inside a spoken line or a wait as the close button does.
                if (ev.key.keysym.sym == SDLK_F4 && (ev.key.keysym.mod & KMOD_ALT)) {
                    if (text_follows) ++i;
                    Event e = Event::quit();
                    e.sdl_type = SDL_QUIT;
                    out.push_back(std::move(e));
                    break;
                }
                Event e = from_keyboard(ev.key, Type::key_down);
                std::string typed;
                if (text_follows) {
                    typed = raw[i + 1].text.text;
                    ++i;
                }
                e.unicode = key_text(e.key, e.mod, typed);
                out.push_back(std::move(e));
                break;
            }
            case SDL_KEYUP:
                if (!ev.key.repeat) out.push_back(from_keyboard(ev.key, Type::key_up));
                break;
            // Reached only by text with no key-down right before it, as from an input method; text
            // that follows a key-down was skipped over above.
            case SDL_TEXTINPUT: {
                Event e = Event::of(Type::text_input);
                e.unicode = ev.text.text;
                e.sdl_type = ev.type;
                out.push_back(std::move(e));
                break;
            }
            // The window destroyed under the game (another program closed it, a window manager
            // killed it) is a close request; the system's other window messages are not the game's.
            case SDL_SYSWMEVENT:
                if (screen::window_destroyed_by_another_program(ev)) {
                    Event e = Event::quit();
                    e.sdl_type = SDL_QUIT;
                    out.push_back(std::move(e));
                }
                break;
            case SDL_QUIT: {
                Event e = Event::quit();
                e.sdl_type = ev.type;
                out.push_back(std::move(e));
                break;
            }
            // Window messages without a case of their own still go out, as type other with SDL's
            // type number.
            case SDL_WINDOWEVENT: {
                Event e = Event::of(Type::other);
                e.sdl_type = ev.type;
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_RESIZED:
                        e.type = Type::window_resized;
                        e.w = ev.window.data1;
                        e.h = ev.window.data2;
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        e.type = Type::window_size_changed;
                        e.w = ev.window.data1;
                        e.h = ev.window.data2;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        e.type = Type::focus_gained;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        e.type = Type::focus_lost;
                        break;
                    default:
                        break;
                }
                out.push_back(std::move(e));
                break;
            }
            default: {
                Event e = Event::of(Type::other);
                e.sdl_type = ev.type;
                out.push_back(std::move(e));
                break;
            }
        }
    }
}

ScriptedSource::ScriptedSource() : last_delivery_(game_clock::now()) {}

// Appends a step and gives it the conditions gathered since the last one, which are then used up.
// Events in one step are delivered in the same pump.
ScriptedSource::Step& ScriptedSource::add(std::vector<Event> evs) {
    Step step;
    if (has_pending_conditions_) {
        step = std::move(pending_conditions_);
        pending_conditions_ = Step{};
        has_pending_conditions_ = false;
    }
    step.events = std::move(evs);
    steps_.push_back(std::move(step));
    return steps_.back();
}

ScriptedSource& ScriptedSource::press(SDL_Keycode key, std::uint16_t mod) {
    return press(key, mod, us_typed(key, mod));
}

// `text` still goes through key_text, so a press with Ctrl alone carries none, whatever is passed.
ScriptedSource& ScriptedSource::press(SDL_Keycode key, std::uint16_t mod, std::string text) {
    add({Event::key_down(key, mod, key_text(key, mod, text)), Event::key_up(key, mod)});
    return *this;
}

ScriptedSource& ScriptedSource::down(SDL_Keycode key, std::uint16_t mod) {
    // A modifier's own key-down reports its flag as already set: down(SDLK_LSHIFT) has KMOD_LSHIFT
    // in `mod`.
    std::uint16_t own = modifier_flag(key);
    add({Event::key_down(key, mod | own, key_text(key, mod | own, us_typed(key, mod | own)))});
    return *this;
}

ScriptedSource& ScriptedSource::up(SDL_Keycode key, std::uint16_t mod) {
    add({Event::key_up(key, mod)});
    return *this;
}

// Conditions set before the call go to the key-down; the delay belongs to the key-up and counts
// from the delivery of the step before it.
ScriptedSource& ScriptedSource::hold(SDL_Keycode key, double seconds, std::uint16_t mod) {
    down(key, mod);
    after(seconds);
    return up(key, mod);
}

// chord(SDLK_LCTRL, SDLK_c) gives Ctrl down, then c down and up with KMOD_LCTRL and no text, and
// Ctrl up at least 0.1 seconds later.
ScriptedSource& ScriptedSource::chord(SDL_Keycode modifier, SDL_Keycode key) {
    down(modifier);
    press(key, modifier_flag(modifier));
    after(0.1);
    return up(modifier);
}

// One key press for each UTF-8 character. "A" is the key a with KMOD_LSHIFT and the text "A"; a
// character of several bytes is SDLK_UNKNOWN with all its bytes as text. Shift shows only in
// `mod`: no Shift key goes down, so held_keys never has it.
ScriptedSource& ScriptedSource::type(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = utf8_length(text, i);
        std::string ch(text.substr(i, n));
        auto [key, shift] = n == 1 ? key_for_char(static_cast<unsigned char>(ch[0]))
                                   : std::pair<SDL_Keycode, bool>{SDLK_UNKNOWN, false};
        std::uint16_t mod = shift ? KMOD_LSHIFT : KMOD_NONE;
        add({Event::key_down(key, mod, ch), Event::key_up(key, mod)});
        i += n;
    }
    return *this;
}

ScriptedSource& ScriptedSource::quit() {
    add({Event::quit()});
    return *this;
}

ScriptedSource& ScriptedSource::resize(int w, int h) {
    Event changed = Event::of(Type::window_size_changed);
    changed.w = w;
    changed.h = h;
    add({Event::resized(w, h), changed});
    return *this;
}

ScriptedSource& ScriptedSource::event(Event e) {
    add({std::move(e)});
    return *this;
}

// This and the three methods after it set conditions for the next step added, and they add up:
// at(5.0).after_reads(2).quit() waits for both the clock and the pumps.
ScriptedSource& ScriptedSource::at(double time) {
    pending_conditions_.at = time;
    has_pending_conditions_ = true;
    return *this;
}

ScriptedSource& ScriptedSource::after(double seconds) {
    pending_conditions_.delay = seconds;
    has_pending_conditions_ = true;
    return *this;
}

ScriptedSource& ScriptedSource::after_reads(int pumps) {
    pending_conditions_.pumps = pumps;
    has_pending_conditions_ = true;
    return *this;
}

ScriptedSource& ScriptedSource::when(std::function<bool()> ready) {
    pending_conditions_.ready = std::move(ready);
    has_pending_conditions_ = true;
    return *this;
}

// Applies to the whole script, not to the next step. Without it a finished script just delivers
// nothing more.
ScriptedSource& ScriptedSource::fail_when_exhausted_after(int pumps) {
    exhaustion_limit_ = pumps;
    return *this;
}

bool ScriptedSource::finished() const {
    return next_ >= steps_.size();
}

void ScriptedSource::pump(std::deque<Event>& out) {
    ++pumps_since_delivery_;
    // Steps that are due at once (pumps 0) go out with the one before them.
    while (next_ < steps_.size()) {
        const Step& step = steps_[next_];
        double t = game_clock::now();
        // The count goes back to 0 on a delivery and up by one at the start of a pump, so
        // after_reads(2) lets one pump pass empty and delivers in the second after the step
        // before.
        if (pumps_since_delivery_ < step.pumps) break;
        if (step.at && t < *step.at) break;
        // Counted from the last delivery, or from the script's construction for the first step.
        if (step.delay > 0.0 && t < last_delivery_ + step.delay) break;
        // Asked last, so `ready` is not called before the step's other conditions hold; it may be
        // called in many pumps until it returns true.
        if (step.ready && !step.ready()) break;
        for (const auto& e : step.events) {
            // As the SDL source does: Alt+F4 is a close request, and its key-down never comes.
            if (e.type == Type::key_down && e.key == SDLK_F4 && (e.mod & KMOD_ALT))
                out.push_back(Event::quit());
            else
                out.push_back(e);
        }
        ++next_;
        last_delivery_ = t;
        pumps_since_delivery_ = 0;
    }
    // A game waiting for its voice to finish a line is not stuck waiting for a key: the voice may
    // take its time on the machine's clock while the game reads its keys thousands of times.
    if (finished() && exhaustion_limit_ && !in_spoken_wait()) {
        // The count is compared before it is raised: counting from 0, a limit of 3 lets four pumps
        // pass and throws in the fifth. The pump that delivers the last step is already one of
        // them.
        if (pumps_since_finished_++ > *exhaustion_limit_) {
            throw ScriptExhausted{"the key script ran out and the game is still reading keys"};
        }
    }
}

// Replaces and destroys the source before it, so references to that one end here. Events already
// queued stay. `s` must not be null.
void use_source(std::unique_ptr<Source> s) {
    installed_source = std::move(s);
    installed_source->set_text_input(text_input_on);
}

// The reference is to the installed script, which the module owns: it lasts until another source
// is installed or reset() runs.
ScriptedSource& use_scripted_source() {
    auto script = std::make_unique<ScriptedSource>();
    auto& ref = *script;
    use_source(std::move(script));
    return ref;
}

Source& source() {
    if (!installed_source) use_source(std::make_unique<SdlSource>());
    return *installed_source;
}

// There is no way to take out a single wrapper; they stay until reset() clears them all.
void add_read_wrapper(ReadWrapper wrapper) {
    wrappers.push_back(std::move(wrapper));
}

namespace {

// A close request comes in a read of its own, after the events before it: a reader that acts on a
// key and returns leaves the rest of its read unread, and a close request among them would be lost
// (a TERM just after the Return that answered a question). What follows it is given back.
void close_request_alone(std::vector<Event>& out) {
    // A read of Return, quit, A becomes Return alone, with quit and A given back. The next read
    // takes those two, finds quit first, returns it alone and gives A back again.
    const auto quit = std::find_if(out.begin(), out.end(), [](const Event& e) { return e.type == Type::quit; });
    if (quit == out.end() || out.size() == 1) return;
    const auto rest = quit == out.begin() ? quit + 1 : quit;
    // Put ahead of what was given back already, since these events were due before it.
    handed_back.insert(handed_back.begin(), std::make_move_iterator(rest), std::make_move_iterator(out.end()));
    out.erase(rest, out.end());
}

// A read: what was given back, alone, when there is some (the game acts on it at once, not after
// the 3D view's next frame), else what the chain reads.
std::vector<Event> read_all(const Read& read) {
    std::vector<Event> out = take_handed_back(read);
    if (out.empty()) out = run_chain(read);
    close_request_alone(out);
    return out;
}

}  // namespace

std::vector<Event> get() {
    return read_all(Read{});
}

std::vector<Event> get(Type only) {
    return read_all(Read{.single = false, .only = only});
}

// No close_request_alone is needed here, as a single event has nothing beside it. The chain's
// result can still be empty if a wrapper swallowed the event, hence the check.
Event poll() {
    const Read single{.single = true, .only = std::nullopt};
    std::vector<Event> back = take_handed_back(single);
    if (!back.empty()) return back.front();
    auto got = run_chain(single);
    return got.empty() ? Event{} : got.front();
}

// Replacing the pump slot changes only this call: reads and clear() go to pump_source directly.
void pump() {
    pump_slot();
}

Event wait(int timeout_ms) {
    std::vector<Event> back = take_handed_back(Read{.single = true, .only = std::nullopt});
    if (!back.empty()) return back.front();
    return wait_slot(timeout_ms);
}

// May be called from any thread. The event goes behind those already queued and counts for the key
// state only once it is read.
void post(Event e) {
    std::lock_guard lock(queue_mutex);
    queue.push_back(std::move(e));
}

// For an event that a read has returned. It skips the queue, so it is not noted a second time, and
// it takes no lock, so it must come from the reading thread.
void hand_back(Event e) {
    handed_back.push_back(std::move(e));
}

bool handed_back_waiting() {
    return !handed_back.empty();
}

SpokenWait::SpokenWait() {
    if (spoken_wait_depth++ == 0) spoken_wait_since = game_clock::now();
}

SpokenWait::~SpokenWait() {
    if (--spoken_wait_depth == 0) spoken_wait_done += game_clock::now() - spoken_wait_since;
}

bool in_spoken_wait() {
    return spoken_wait_depth > 0;
}

// Includes the wait still running, so the total grows steadily during a spoken line and does not
// jump at its end.
double spoken_wait_total() {
    return spoken_wait_done + (spoken_wait_depth > 0 ? game_clock::now() - spoken_wait_since : 0.0);
}

void clear() {
    // Pumped first, so that input still waiting at the source is dropped too and does not turn up
    // in the next read.
    pump_source();
    // What was given back was read once already: the key snapshot and the slots have seen it.
    std::erase_if(handed_back, [](const Event& e) { return e.type != Type::quit; });
    std::vector<Event> dropped;
    {
        std::lock_guard lock(queue_mutex);
        std::deque<Event> all;
        all.swap(queue);
        // A close request (the window's close button, a TERM signal) outlives a clearing of the
        // keys: dropping it would leave the game running when it was told to end.
        for (Event& e : all) {
            if (e.type == Type::quit)
                queue.push_back(std::move(e));
            else
                dropped.push_back(std::move(e));
        }
    }
    // Dropped events still count for the key state: a key released just before the clearing would
    // otherwise stay held.
    for (const auto& e : dropped) note_read(e);
    if (drop_slot) drop_slot(dropped);
}

KeyState key_state() {
    return key_state_slot();
}

KeyDown last_key_down() {
    return last_down;
}

bool key_pressed(SDL_Keycode key) {
    return key_state()[key];
}

std::uint16_t mods() {
    return mods_slot();
}

// Reads the snapshot without going through a slot, so a replacement for key_state can call it
// without calling itself; own_mods does the same for mods.
KeyState own_key_state() {
    return KeyState(held_keys);
}

std::uint16_t own_mods() {
    std::uint16_t flags = lock_flags;
    // Left and right keys have flags of their own, so letting go of one Shift while the other is
    // down keeps KMOD_SHIFT matching.
    for (auto key : held_keys) flags |= modifier_flag(key);
    return flags;
}

void set_text_input(bool on) {
    text_input_on = on;
    source().set_text_input(on);
}

PumpFn replace_pump(PumpFn fn, std::source_location at) {
    return put_in(pump_slot, std::move(fn), at);
}

WaitFn replace_wait(WaitFn fn, std::source_location at) {
    return put_in(wait_slot, std::move(fn), at);
}

KeyStateFn replace_key_state(KeyStateFn fn, std::source_location at) {
    return put_in(key_state_slot, std::move(fn), at);
}

ModsFn replace_mods(ModsFn fn, std::source_location at) {
    return put_in(mods_slot, std::move(fn), at);
}

DropFn replace_drop(DropFn fn, std::source_location at) {
    return put_in(drop_slot, std::move(fn), at);
}

// Also takes out replaced slots and read wrappers, so code that installed them must do so again.
// spoken_wait_since can keep its old value, because the next outermost SpokenWait overwrites it
// before it is read.
void reset() {
    installed_source.reset();
    text_input_on = true;
    {
        std::lock_guard lock(queue_mutex);
        queue.clear();
    }
    wrappers.clear();
    handed_back.clear();
    spoken_wait_depth = 0;
    spoken_wait_done = 0.0;
    held_keys.clear();
    lock_flags = KMOD_NONE;
    last_down = {};
    pump_slot = pump_source;
    wait_slot = default_wait;
    key_state_slot = default_key_state;
    mods_slot = default_mods;
    drop_slot = drop_nothing;
}

}  // namespace events

namespace events {
namespace {
// A new variable in the anonymous namespace above needs a place in this list and a line in
// reset().
const state_record::Register events_process_state = GRAVINDOR_STATE(
    "events::(anonymous namespace)::", Lasts::process, Stage::slots, [] { events::reset(); }, installed_source, text_input_on, queue,
    wrappers, handed_back, spoken_wait_depth, spoken_wait_since, spoken_wait_done, held_keys, lock_flags, last_down,
    pump_slot, wait_slot, key_state_slot, mods_slot, drop_slot);
const state_record::Register events_kept_state =
    GRAVINDOR_STATE_KEPT("events::(anonymous namespace)::", "a lock over the queue, which the event thread shares", queue_mutex);
}  // namespace
}  // namespace events
