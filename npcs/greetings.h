// Greetings called out as the hero walks up to people and, in season, to friendly ghosts: a line
// from the person's own greetings or the built-in table for its kind, made ahead of time by the
// speech engine and played from where the speaker stands. The main loop runs npc_greetings once a
// frame; the readout in front of the hero greets with bump; mutterings ask greeting_busy.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "base/hook_slots.h"
#include "base/json.h"
#include "npcs/npc.h"

namespace gravindor {

inline constexpr double GREET_DISTANCE = 1.5;
inline constexpr double GREET_AGAIN = 25;
inline constexpr double GREET_BUMP_AGAIN = 6;

// Greeting kind to its built-in lines; "%p" is the hero's title.
extern const std::map<std::string, std::vector<std::string>> GREETINGS;

struct PendingGreeting {
    std::string text;
    Json role;
    double t = 0;
};

struct GreetState {
    double at = 0;  // wall-clock seconds of the last greeting queued; 0: never
    bool near = false;
    std::optional<std::string> last;
    bool ready = false;
    std::optional<PendingGreeting> pending;
};

// A ghost as the greetings see it: a stable key, its name, data record and nearest point.
struct GhostView {
    std::string key;
    std::string name;
    Json dict;
    Tile coords{0, 0};
};

std::string greeting_kind(const npc& n);
std::vector<std::string> greeting_lines(const npc& n);
// Queues a greeting; true when one was queued.
bool greet_npc(npc& n, bool bump = false);
void npc_greetings();
void play_greeting(npc& n, GreetState& st);
void ghost_greetings();
bool greeting_busy();
// The state of a person, made on first use (tests and the mutterings read it).
GreetState& greet_state(const npc& n);
// Forgets every person's and ghost's greeting state and the greetings still playing, which follow
// their speakers: state of one game, cleared for a new one before its people go.
void clear_greetings();

namespace greet_hooks {
// The seasons. Defaults: the lines unchanged; no ghost voice; no line; no ghosts.
extern hook_slots::Hook<std::vector<std::string>(const std::vector<std::string>& lines,
                                                const std::string& kind)>
    mix_greetings;
extern hook_slots::Hook<Json(const Json& dict)> ghost_role;
extern hook_slots::Hook<std::string(const GhostView& ghost)> ghost_line;
extern hook_slots::Hook<std::vector<GhostView>()> ghosts;
}  // namespace greet_hooks

}  // namespace gravindor
