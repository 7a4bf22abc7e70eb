#include "game/idle_look.h"

#include <array>
#include <optional>

#include "base/game_clock.h"
#include "base/state_record.h"
#include "core/game_state.h"
#include "sensing/sensing.h"
#include "core/speaking.h"
#include "speech/voice.h"
#include "tables/tables.h"
#include "window/events.h"
#include "window/speech_routing.h"

namespace gravindor {

namespace {

// Where the hero stands and faces. The map object itself stands for the map, so two maps that
// share a name still count as different places.
struct StandstillKey {
    const grid_map* location = nullptr;
    int map = 0;
    std::array<int, 2> coords{0, 0};
    std::string facing;
    bool operator==(const StandstillKey&) const = default;
};

struct Standstill {
    std::optional<StandstillKey> key;
    double since = 0.0;
    bool done = false;
    std::optional<double> last;  // the wall-clock time of the previous call
};

Standstill _idle;

void restart(const StandstillKey& key, double now) {
    _idle.key = key;
    _idle.since = now;
    _idle.done = false;
}

bool arrow_held() {
    for (SDL_Keycode k : {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT})
        if (events::key_pressed(k)) return true;
    return false;
}

}  // namespace

void idle_look(const std::function<void()>& look_around, const std::function<bool()>& greeting_busy) {
    const StandstillKey key{player.location, player.map, player.coords, player.facing};
    const double now = game_clock::wall_time();
    const double gap = _idle.last ? now - *_idle.last : 0.0;
    _idle.last = now;

    // Free look and a tilt have their own words; the readout would talk over them about a view
    // the hero is not looking at.
    sensing_hooks::View3d& view = sensing_hooks::view3d();
    const bool looking = view.free_on() || view.tilted();
    if (gap > IDLE_LOOK_GAP || player.in_menu || player.in_cutscene || !player.enemies.empty() ||
        !setup.idle_look || _idle.key != key || arrow_held() || looking) {
        restart(key, now);
        return;
    }
    if (_idle.done || now - _idle.since < IDLE_LOOK_AFTER) return;
    // A key that ended a readout is still to be acted on: the player is not standing idle.
    if (events::handed_back_waiting()) return;
    if (player.in_map) return;
    // Waiting here, with the standstill kept, makes the readout follow right after the speech.
    if (window::speech && window::speech->busy()) return;
    if (greeting_busy && greeting_busy()) return;

    _idle.done = true;
    if (look_around) look_around();
    // The time the readout took is no break in the main loop.
    _idle.last = game_clock::wall_time();
}

void idle_look_heard() {
    restart(StandstillKey{player.location, player.map, player.coords, player.facing}, game_clock::wall_time());
    _idle.done = true;
    _idle.last = _idle.since;
}

void clear_idle_look() {
    _idle = Standstill{};
}

void prewarm_menu_lines(const std::vector<std::string>& start, const std::vector<std::string>& options_list) {
    if (!window::speech || !setup.tts.engine) return;
    std::vector<std::string> lines = {"Please choose an option.", "Options Menu"};
    const std::vector<std::string>& pause_list = tables::pause_list;
    for (const std::vector<std::string>* list : {&start, &options_list, &pause_list}) {
        const std::string count = std::to_string(list->size());
        for (std::size_t i = 0; i < list->size(); ++i)
            lines.push_back((*list)[i] + " (" + std::to_string(i + 1) + " of " + count + ")");
    }
    for (std::string& line : lines) line = narrator_case(subs(line));
    window::speech->prewarm(lines);
}

}  // namespace gravindor

namespace gravindor {
namespace {
const state_record::Register idle_look_game_state = GRAVINDOR_STATE(
    "gravindor::(anonymous namespace)::", Lasts::game, Stage::people, [] { clear_idle_look(); }, _idle);
}  // namespace
}  // namespace gravindor
