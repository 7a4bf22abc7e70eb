// The game's holiday slots pointed at the season: decorations into the fixtures and hangings
// readers, the readouts, Enter on a fixture, the greetings and ghosts, the cheat words and the
// hand-over.

#include "combat/cheats.h"
#include "core/game_context.h"
#include "hero/hero.h"
#include "world/maps.h"
#include "npcs/greetings.h"
#include "sensing/sensing.h"
#include "world_sound/world_sound.h"
#include "holiday/holiday.h"
#include "props/fixtures.h"
#include "props/hangings.h"

namespace holiday {

namespace {

// The friendly ghosts of the hero's map, as the greetings call out to them.
std::vector<gravindor::GhostView> ghosts_near() {
    std::vector<gravindor::GhostView> out;
    // Read through the context the hand-over gave: before it, or without the fixtures' reader, no
    // ghost is near.
    if (!G || !G->player.location || !G->fixtures_of) return out;
    gravindor::grid_map* here = G->player.location;
    for (const auto& f : G->fixtures_of(here)) {
        if (f->kind != "ghost") continue;
        std::string name = f->name;
        if (auto cut = name.find(" the friendly"); cut != std::string::npos) name.resize(cut);
        const gravindor::Tile at{f->rect[0], f->rect[2]};
        out.push_back({here->name() + ":" + std::to_string(at[0]) + "," +
                           std::to_string(at[1]),
                       name, f->dict, f->coords()});
    }
    return out;
}

}  // namespace

void install_hooks() {
    using namespace gravindor;
    world_sound_hooks::holiday_mode = [] { return mode(); };
    world_sound_hooks::fireplace_note = fireplace_note;
    sensing_hooks::use_fixture = use_fixture;
    greet_hooks::mix_greetings = mix_greetings;
    greet_hooks::ghost_role = ghost_role;
    greet_hooks::ghost_line = [](const GhostView& g) {
        return ghost_line(g.dict, G ? G->player.location : nullptr);
    };
    greet_hooks::ghosts = ghosts_near;
    combat_hooks::holiday_set_cheat = set_cheat;
    combat_hooks::holiday_clear_cheat = clear_cheat;
}

}  // namespace holiday
