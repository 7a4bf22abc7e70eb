// The hook slots the game must fill at start-up. A slot left at a stand-in that quietly does
// nothing hides a behaviour the game never reaches, so such a slot starts as `unset`: it still
// answers as the stand-in would, but says once in the errors log that nobody installed it, and
// the start-up check names every slot still in that state (a debug build refuses to start).
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace gravindor::hookcheck {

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

struct Slot {
    const char* name;  // as written in code: "npc_hooks::npc_portrait"
    std::function<bool()> filled;
    std::function<bool()> never_installed;
    // The first call keeps what the slot holds then; every later one puts that back.
    std::function<void()> put_back;
};
// Every hook slot of the game.
const std::vector<Slot>& slots();

// One file's hook slots as the program starts with them. Tests fill slots with doubles that
// often hold their own locals, and the game's start-up fills them for good; a case run after
// another in one process must find them as a fresh process has them. Defined after the slots in
// their own file, so it copies them as they start.
class StartingSlots {
  public:
    template <class... T>
    explicit StartingSlots(T&... slots) {
        (keep(slots), ...);
        enrol();
    }
    StartingSlots(const StartingSlots&) = delete;
    StartingSlots& operator=(const StartingSlots&) = delete;
    void put_back() const {
        for (const auto& restore : put_back_) restore();
    }

  private:
    template <class T>
    void keep(T& slot) {
        put_back_.push_back([&slot, first = slot] { slot = first; });
    }
    void enrol();
    std::vector<std::function<void()>> put_back_;
};

// The slots still holding their unset stand-in.
std::vector<std::string> never_installed_slots();
// After the start-up's installation: logs each slot still unset; a debug build throws.
void check_installed();

// The slots last the process: start-up's installation and a test fill them. Every slot back as a
// fresh process has it: the registered slots as the first call found them (called before anything
// is installed, the stand-ins a fresh process has), and every file's `StartingSlots` as the
// program started with them.
void put_back_slots();

}  // namespace gravindor::hookcheck
