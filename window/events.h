// The event source every input loop reads: system events merged into one Event (a key-down with
// its key code, modifiers and typed text), read through the wrapper chain that speech and the 3D
// view install, with the game's own key-state snapshot. The SDL adapter in the game, a
// ScriptedSource in tests. Main thread only, except post().
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace events {

enum class Type {
    none,  // what poll() gives when nothing is queued
    quit,  // a close request of the window
    key_down,
    key_up,
    window_resized,       // the player resized the window; w and h are the requested size
    window_size_changed,  // the window's size changed for any reason; w and h are the new size
    focus_gained,
    focus_lost,
    text_input,  // typed text that came with no key-down (an input method's commit, say)
    other,       // anything else the system sent; sdl_type tells what
};

struct Event {
    Type type = Type::none;
    SDL_Keycode key = SDLK_UNKNOWN;
    std::uint16_t mod = KMOD_NONE;
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
    // The text a key-down types, as the game reads it (see key_text); empty for a key-up.
    std::string unicode;
    int w = 0;
    int h = 0;
    std::uint32_t sdl_type = 0;

    static Event key_down(SDL_Keycode key, std::uint16_t mod = KMOD_NONE, std::string text = {});
    static Event key_up(SDL_Keycode key, std::uint16_t mod = KMOD_NONE);
    static Event quit();
    static Event resized(int w, int h);
    static Event of(Type type);
};

// The text a key-down carries. Escape, Enter (main and keypad), Tab, Backspace and Delete carry
// "\x1b", "\r", "\t", "\x08" and "\x7f" whatever was typed; a keypad digit or point with Num Lock
// on carries it even when no typed text arrived. With Control held (and not Alt, which together
// with Control is AltGr on some systems) a key types nothing, so a Control chord never puts a
// control character into a typed name. Every other key carries what the system typed for it.
std::string key_text(SDL_Keycode key, std::uint16_t mod, std::string_view typed);

// The modifier flag a held modifier key sets (KMOD_LSHIFT for the left Shift...); KMOD_NONE for
// any other key.
std::uint16_t modifier_flag(SDL_Keycode key);

// Where events come from. pump() appends what the system has to the queue, in arrival order.
class Source {
  public:
    virtual ~Source() = default;
    virtual void pump(std::deque<Event>& queue) = 0;
    virtual void set_text_input(bool) {}
};

// The real adapter over SDL's queue. Key repeats of a held key are dropped (the game makes its
// own repeats), and the text input that follows a key-down in the same pump is merged into it.
class SdlSource : public Source {
  public:
    SdlSource();
    ~SdlSource() override;
    void pump(std::deque<Event>& queue) override;
    void set_text_input(bool on) override;
};

// The test double: a script of steps, each delivered whole by one pump once it is due. A step
// is due one pump after the step before it was delivered (the first: at the first pump), and
// further conditions can be put in front of the next step with at(), after(), after_reads()
// and when(). hold() delivers the key-up `seconds` after its key-down.
class ScriptedSource : public Source {
  public:
    ScriptedSource();

    // A key press: key-down (with the text the key types on a US layout) and key-up together.
    ScriptedSource& press(SDL_Keycode key, std::uint16_t mod = KMOD_NONE);
    ScriptedSource& press(SDL_Keycode key, std::uint16_t mod, std::string text);
    ScriptedSource& down(SDL_Keycode key, std::uint16_t mod = KMOD_NONE);
    ScriptedSource& up(SDL_Keycode key, std::uint16_t mod = KMOD_NONE);
    ScriptedSource& hold(SDL_Keycode key, double seconds, std::uint16_t mod = KMOD_NONE);
    // Holds `modifier` (a Shift, Control or Alt key) around a press of `key` and lets it go 0.1 s
    // later, so a loop that reads the key state while handling the press still finds it held.
    ScriptedSource& chord(SDL_Keycode modifier, SDL_Keycode key);
    // One press per character (UTF-8), with Shift for capitals and shifted signs.
    ScriptedSource& type(std::string_view text);
    ScriptedSource& quit();
    ScriptedSource& resize(int w, int h);
    ScriptedSource& event(Event e);

    // Conditions on the next step only.
    ScriptedSource& at(double time);         // not before now() reads `time`
    ScriptedSource& after(double seconds);   // `seconds` after the previous step was delivered
    ScriptedSource& after_reads(int pumps);  // this many pumps after the previous step
    ScriptedSource& when(std::function<bool()> ready);

    // After the script has run out, the pump after `pumps` more pumps throws ScriptExhausted, so
    // a test whose game waits for keys that never come fails instead of hanging.
    ScriptedSource& fail_when_exhausted_after(int pumps);

    bool finished() const;
    std::size_t delivered_steps() const { return next_; }

    void pump(std::deque<Event>& queue) override;

  private:
    struct Step {
        std::vector<Event> events;
        std::optional<double> at;
        double delay = 0.0;
        int pumps = 1;
        std::function<bool()> ready;
    };
    Step& add(std::vector<Event> events);

    std::vector<Step> steps_;
    Step pending_conditions_;
    bool has_pending_conditions_ = false;
    std::size_t next_ = 0;
    int pumps_since_delivery_ = 0;
    double last_delivery_;
    std::optional<int> exhaustion_limit_;
    int pumps_since_finished_ = 0;
};

// Thrown by a ScriptedSource that has run out (see fail_when_exhausted_after). Not a
// std::exception, so the game's own handlers do not swallow it.
struct ScriptExhausted {
    std::string message;
};

// Installs a source; the SDL adapter is made on first use when none was installed.
void use_source(std::unique_ptr<Source> source);
ScriptedSource& use_scripted_source();
Source& source();

// One read of the chain.
struct Read {
    bool single = false;       // poll(): exactly one event, a none-event when nothing is queued
    std::optional<Type> only;  // get(type): only events of this type leave the queue
};
using Reader = std::function<std::vector<Event>(const Read&)>;
// A wrapper gets the read and the reader it wraps, and returns the events for its caller.
using ReadWrapper = std::function<std::vector<Event>(const Read&, const Reader& previous)>;

// Adds a wrapper around every read; the wrapper added last is the outermost.
void add_read_wrapper(ReadWrapper wrapper);

// Every queued event, after pumping the source, through the read chain.
std::vector<Event> get();
// Only the events of `type`; the others stay queued.
std::vector<Event> get(Type only);
// One event, or a none-event, through the read chain.
Event poll();
// Takes the system's input into the queue without removing anything (replaceable, below).
void pump();
// Waits for one event and takes it off the queue. timeout_ms 0 waits without end; a positive
// timeout gives a none-event when it passes; a negative one polls once. Not through the chain.
Event wait(int timeout_ms = 0);
// Adds an event at the end of the queue (safe from any thread).
void post(Event e);
// Gives an event the game has already read back to it: the next get(), poll() or wait() hands it
// out first, as it was read. It does not go through the read chain a second time, so the 3D view's
// key filter does not take it for a key pressed again (and drop it, or hold it down for ever).
// clear() drops it with the rest.
void hand_back(Event e);
// Whether an event given back is still to be read.
bool handed_back_waiting();
// Pumps, then drops everything queued but a close request. The key-state snapshot still follows
// the dropped keys, so a key released meanwhile does not stay held, and so does whatever keeps a
// key state of its own, through the drop slot below.
void clear();

// Held while the game waits for speech to end (a spoken line, a readout, a wait that listens):
// the 3D view draws a frame only when its overlay changed or a while has passed, so the keys are
// read many times a frame's cost, and the main loop does not count the time as a frame's cost.
class SpokenWait {
  public:
    SpokenWait();
    ~SpokenWait();
    SpokenWait(const SpokenWait&) = delete;
    SpokenWait& operator=(const SpokenWait&) = delete;
};
bool in_spoken_wait();
// Seconds (on the game clock) spent so far in outermost spoken waits, the current one included.
double spoken_wait_total();

// The game's key-state snapshot, as the window library's key-state query gives it.
class KeyState {
  public:
    KeyState() = default;
    explicit KeyState(std::set<SDL_Keycode> held) : held_(std::move(held)) {}
    bool operator[](SDL_Keycode key) const { return held_.count(key) != 0; }
    bool any() const { return !held_.empty(); }
    const std::set<SDL_Keycode>& held() const { return held_; }

  private:
    std::set<SDL_Keycode> held_;
};

// The keys held as far as the events read tell, through the key-state slot below.
KeyState key_state();
// The last key pressed that a read met or a clearing dropped, and when on the game clock; key 0
// before any.
struct KeyDown {
    SDL_Keycode key = 0;
    double at = 0;
};
KeyDown last_key_down();
bool key_pressed(SDL_Keycode key);
// The modifier flags of the held modifier keys, with the Num Lock and Caps Lock flags of the
// latest key event read.
std::uint16_t mods();

// Text input on or off (on from the start).
void set_text_input(bool on);

// Replaceable slots. Each replace_* installs a function and returns the one it replaced, so the
// new one can call it (the 3D view steps its window inside pump, and answers the key state from
// its own window). The hook table names the caller's line as the place that filled the slot.
using PumpFn = std::function<void()>;
using WaitFn = std::function<Event(int timeout_ms)>;
using KeyStateFn = std::function<KeyState()>;
using ModsFn = std::function<std::uint16_t()>;
// Called by every clear() with the events it dropped (never the close requests it keeps; maybe
// none), after the snapshot has followed them; nothing unless replaced.
using DropFn = std::function<void(const std::vector<Event>&)>;
PumpFn replace_pump(PumpFn fn, std::source_location at = std::source_location::current());
WaitFn replace_wait(WaitFn fn, std::source_location at = std::source_location::current());
KeyStateFn replace_key_state(KeyStateFn fn, std::source_location at = std::source_location::current());
ModsFn replace_mods(ModsFn fn, std::source_location at = std::source_location::current());
DropFn replace_drop(DropFn fn, std::source_location at = std::source_location::current());

// The snapshot kept from the events read, whatever the slots answer.
KeyState own_key_state();
std::uint16_t own_mods();

// The events keep, for the whole process, the source, the queue, the read wrappers, the replaced
// slots and the key snapshot; this puts them all back as a fresh process has them (no source
// until the next read, no wrapper, the plain slots), so the speech and the 3D view can put theirs
// on again.
void reset();

}  // namespace events
