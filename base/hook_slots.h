// The hook slots the game must fill at start-up. A slot left at a stand-in that quietly does
// nothing hides a behaviour the game never reaches, so such a slot starts as `unset`: it still
// answers as the stand-in would, but says once in the errors log that nobody installed it, and
// the start-up check names every slot still in that state (a debug build refuses to start).
// Every slot keeps where it was filled, and one record of them all answers who fills what.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>
#include <version>

#include "base/state_record.h"

namespace gravindor::hook_slots {

// Where a slot was filled from, as the caller's file and line: the library's source location, or,
// with a standard library that lacks it (the fuzz targets' clang), the same from the compiler.
#if defined(__cpp_lib_source_location)
using Where = std::source_location;
#else
struct Where {
    constexpr Where() = default;
    constexpr Where(const char* file, unsigned line) : file_(file), line_(line) {}
    // A place another spelling of the caller's place gives.
    template <class L>
    requires requires(const L& l) { l.file_name(), l.line(); }
    constexpr Where(const L& l) : file_(l.file_name()), line_(static_cast<unsigned>(l.line())) {}
    static constexpr Where current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
        return Where(file, line);
    }
    constexpr const char* file_name() const { return file_; }
    constexpr unsigned line() const { return line_; }
    const char* file_ = "";
    unsigned line_ = 0;
};
#endif

// Logs "[hooks] <slot> was called but never installed" the first time for each slot.
void report(const char* slot);

template <class Sig>
struct Unset;

template <class R, class... A>
struct Unset<R(A...)> {
    const char* slot;
    std::function<R(A...)> fallback;
    R operator()(A... args) const {
        report(slot);
        if (fallback) return fallback(std::forward<A>(args)...);
        if constexpr (std::is_void_v<R>) {
            return;
        } else if constexpr (std::is_reference_v<R>) {
            throw std::logic_error(std::string(slot) + " was never installed");
        } else {
            return R{};
        }
    }
};

// The stand-in of a slot the game must fill: `fallback` (or nothing, or the empty answer) until then.
template <class Sig>
std::function<Sig> unset(const char* slot, std::function<Sig> fallback = {}) {
    return Unset<Sig>{slot, std::move(fallback)};
}

// Holds a function that is not the unset stand-in.
template <class Sig>
bool filled(const std::function<Sig>& f) {
    return f && f.template target<Unset<Sig>>() == nullptr;
}
template <class Sig>
bool never_installed(const std::function<Sig>& f) {
    return f.template target<Unset<Sig>>() != nullptr;
}

// Where a slot was given a function: the file and line of that assignment; no file when nothing
// was ever assigned, or when it came in through a plain std::function reference.
struct Place {
    const char* file = nullptr;
    unsigned line = 0;
};
bool same_place(const Place& a, const Place& b);

// The places a slot was given a function at, the latest last: each place once, so a slot filled
// again and again from a few lines keeps a few places.
class Places {
  public:
    Places() = default;
    explicit Places(Place first) : latest_(first) {}
    const Place& latest() const { return latest_; }
    // The latest place becomes an earlier one; `counted`: a function was given (emptying a slot
    // is no filling).
    void filled_at(const Place& at, bool counted = true);
    std::vector<Place> all() const;
    // How many times it was filled, from the same place or not.
    unsigned times() const { return times_; }

  private:
    Place latest_;
    std::vector<Place> earlier_;
    unsigned times_ = 0;
};

// A hook slot: a std::function that keeps the places of the assignments that filled it, so a
// reader meeting a call through it can ask who fills it, and the floors test can check every
// filling, not only the last. Every assignment of a function records the line it stands on (the
// game's start-up and a test's doubles alike); a copy keeps the places it copies.
template <class Sig>
class Hook : public std::function<Sig> {
  public:
    Hook() = default;
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Hook> && std::is_constructible_v<std::function<Sig>, F>)
        Hook(F&& f, Where at = Where::current())
        : std::function<Sig>(std::forward<F>(f)), places_(Place{at.file_name(), at.line()}) {}
    Hook(const Hook&) = default;
    Hook(Hook&&) noexcept = default;
    Hook& operator=(const Hook& other) {
        if (this != &other) {
            std::function<Sig>::operator=(static_cast<const std::function<Sig>&>(other));
            places_.filled_at(other.place(), static_cast<bool>(other));
        }
        return *this;
    }
    Hook& operator=(Hook&& other) noexcept {
        const bool counted = static_cast<bool>(other);
        std::function<Sig>::operator=(std::move(static_cast<std::function<Sig>&>(other)));
        places_.filled_at(other.place(), counted);
        return *this;
    }
    const Place& place() const { return places_.latest(); }
    std::vector<Place> places() const { return places_.all(); }
    unsigned times_filled() const { return places_.times(); }
    // Back to what `before` held, with its places: the fillings since are forgotten.
    void restore(const Hook& before) {
        // As the function it is, not wrapped in another: an empty slot stays empty.
        std::function<Sig>::operator=(static_cast<const std::function<Sig>&>(before));
        places_ = before.places_;
    }

  private:
    Places places_;
};

// An interface a higher floor hands down to a lower one, as one object in place of a slot for each
// of its functions: a pointer that keeps the places it was set at, as a Hook keeps its assignments'.
template <class T>
class Link {
  public:
    void set(T* to, Where at = Where::current()) {
        to_ = to;
        places_.filled_at({at.file_name(), at.line()}, to != nullptr);
    }
    T* get() const { return to_; }
    const Place& place() const { return places_.latest(); }
    std::vector<Place> places() const { return places_.all(); }
    unsigned times_filled() const { return places_.times(); }
    void restore(const Link& before) { *this = before; }

  private:
    T* to_ = nullptr;
    Places places_;
};
template <class T>
struct is_link : std::false_type {};
template <class T>
struct is_link<Link<T>> : std::true_type {};

// A list of functions that higher floors add to and the lower floor runs, each in its turn (the idle
// pass, the mixer's stop): a slot of many fillings, each entry keeping the place it was added at, as
// a Hook keeps its assignments'. An entry whose identity the list holds already is not added again.
template <class Sig>
class HookList {
  public:
    struct Entry {
        const void* identity = nullptr;  // none: every addition is added
        std::function<Sig> fn;
        Place at;
    };
    // Adds `fn` unless an entry of the same identity is there; whether it was added.
    bool add(const void* identity, std::function<Sig> fn, Where at = Where::current()) {
        if (identity && std::any_of(entries_.begin(), entries_.end(),
                                    [&](const Entry& e) { return e.identity == identity; }))
            return false;
        entries_.push_back({identity, std::move(fn), {at.file_name(), at.line()}});
        places_.filled_at(entries_.back().at);
        return true;
    }
    const std::vector<Entry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }
    void clear() { *this = HookList(); }
    const Place& place() const { return places_.latest(); }
    std::vector<Place> places() const { return places_.all(); }
    unsigned times_filled() const { return places_.times(); }
    void restore(const HookList& before) { *this = before; }

  private:
    std::vector<Entry> entries_;
    Places places_;
};
template <class T>
struct is_hook_list : std::false_type {};
template <class T>
struct is_hook_list<HookList<T>> : std::true_type {};

// One hook slot in the record of them all.
struct Slot {
    std::string name;  // as written in code: "npc_hooks::npc_portrait"
    std::function<bool()> filled;
    std::function<bool()> never_installed;
    // Where it was last filled; none for a slot that is a plain pointer, which keeps no place.
    std::function<std::optional<Place>()> place;
    // Every place it was filled at since the program started (or since it was put back), the
    // latest last; none for a plain pointer.
    std::function<std::vector<Place>()> fillings;
    // How many times it was filled since then, from one place or several; 0 for a plain pointer.
    std::function<unsigned()> times_filled;
    // What the slot held as the program started, put back.
    std::function<void()> put_back;
    // The line that registered it, whose folder is the slot's floor.
    Place registered;
    // Still holds what it held as the program started (its initialiser's function): no start-up
    // or test has given it another since.
    std::function<bool()> as_started;
    // The slot variable itself (a member of a table of slots lies inside the table).
    const void* variable = nullptr;
    // A HookList: filled from many places, one entry each.
    bool list = false;
};
// Every hook slot of the game, in the order their files registered them.
const std::vector<Slot>& slots();

// Registers one file's hook slots, once each: under "<prefix><name as written>", with what each
// holds as the program starts. Tests fill slots with doubles that often hold their own locals,
// and the game's start-up fills them for good; a case run after another in one process must find
// them as a fresh process has them. Made after the slots in their own file, so it copies them as
// they start; written through GRAVINDOR_HOOK_SLOTS, which spells the names.
class Register {
  public:
    template <class... T>
    Register(Where at, const char* prefix, const char* names, T&... slots) {
        std::vector<std::string> each = ::state_record::split_names(prefix, names);
        std::size_t i = 0;
        const Place here{at.file_name(), at.line()};
        (keep(std::move(each.at(i++)), here, slots), ...);
    }
    Register(const Register&) = delete;
    Register& operator=(const Register&) = delete;

  private:
    static void enrol(Slot slot);
    template <class T>
    static void keep(std::string name, Place registered, T& slot) {
        Slot s{std::move(name), {}, {}, {}, {}, {}, {}, registered, {}, std::addressof(slot), is_hook_list<T>::value};
        if constexpr (std::is_pointer_v<T>) {
            s.filled = [&slot] { return slot != nullptr; };
            s.never_installed = [] { return false; };
            s.place = [] { return std::optional<Place>(); };
            s.fillings = [] { return std::vector<Place>(); };
            s.times_filled = [] { return 0u; };
            s.put_back = [&slot, first = slot] { slot = first; };
            s.as_started = [&slot, first = slot] { return slot == first; };
        } else {
            if constexpr (is_link<T>::value) {
                s.filled = [&slot] { return slot.get() != nullptr; };
                s.never_installed = [] { return false; };
            } else if constexpr (is_hook_list<T>::value) {
                s.filled = [&slot] { return !slot.empty(); };
                s.never_installed = [] { return false; };
            } else {
                s.filled = [&slot] { return filled(slot); };
                s.never_installed = [&slot] { return never_installed(slot); };
            }
            s.place = [&slot] { return std::optional<Place>(slot.place()); };
            s.fillings = [&slot, first = slot.place()] {
                std::vector<Place> out;
                for (const Place& p : slot.places())
                    if (!same_place(p, first)) out.push_back(p);
                return out;
            };
            s.times_filled = [&slot, first = slot.times_filled()] { return slot.times_filled() - first; };
            s.put_back = [&slot, first = slot] { slot.restore(first); };
            // Every assignment records its line, so a slot given another function has another place.
            s.as_started = [&slot, first = slot.place()] { return same_place(slot.place(), first); };
        }
        enrol(std::move(s));
    }
};
#define GRAVINDOR_HOOK_SLOTS(prefix, ...) \
    ::gravindor::hook_slots::Register(::gravindor::hook_slots::Where::current(), prefix, #__VA_ARGS__, __VA_ARGS__)

// Every slot as a table, one a line: its name and what it holds. "filled at npcs/npc.cpp:56" when
// something after the program's start gave it a function ("filled somewhere unknown" when that came
// in by a plain std::function, "filled (a pointer)" for a slot that keeps no place); "stand-in at
// <file:line>" when it still holds its initialiser's function; "unset" when that is the
// never-installed stand-in; "empty" when it holds nothing; for a list, "added at <file:line>, ..."
// with every place its entries were added at.
std::string table();

// The slots still holding their unset stand-in.
std::vector<std::string> never_installed_slots();
// After the start-up's installation: logs each slot still unset; a debug build throws on an unset
// one. Where each slot was filled is the table's to say.
void check_installed();

// The slots last the process: start-up's installation and a test fill them. Every slot back as a
// fresh process has it: every registered slot as the program started with it.
void put_back_slots();

}  // namespace gravindor::hook_slots
