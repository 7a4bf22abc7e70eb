// People muttering to themselves now and then, heard from where they stand, giving way to speech
// and greetings.

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "base/game_clock.h"
#include "core/game_state.h"
#include "npcs/npc.h"
#include "base/rng.h"
#include "base/state_record.h"
#include "world_sound/world_sound.h"
#include "npcs/greetings.h"
#include "window/window.h"

namespace gravindor {

namespace {

// Plays the people's muttered lines, one pass of mutterings() at a time. A pass gathers the people
// with lines on the working list, makes a MutterState for newcomers, and then either keeps a
// running voice at the right loudness or starts a new line. hold_mutter() reaches into the same
// states from outside to silence a person and push the next line back.
grid_map* prepared_map = nullptr;
bool prepared_any = false;
// By the person's object_id; a person keeps its state across maps and visits.
std::unordered_map<std::uint64_t, MutterState> states;

}  // namespace

void clear_mutterings() {
    prepared_map = nullptr;
    prepared_any = false;
    states.clear();
}

MutterState* mutter_state(const npc& n) {
    auto it = states.find(n.object_id());
    return it == states.end() ? nullptr : &it->second;
}

// Does nothing for a person without a state, as states are made in mutterings().
void hold_mutter(const npc& n, double start, double seconds) {
    MutterState* st = mutter_state(n);
    if (!st) return;
    if (st->voice) st->voice->stop();
    // The later time wins, so a longer wait already set is kept: a greeting of 4 s started at 100
    // gives 110, but a next of 120 stays 120.
    st->next = std::max(st->next, start + seconds + 6);
}

void mutterings() {
    if (player.in_map || player.in_cutscene || player.in_menu || in_combat() || setup.blind_nav_cues == 0 ||
        !window::speech_hooks.voice_on())
        return;
    const double now = game_clock::wall_time();
    std::vector<npc*> people;
    for (item* x : workout_items())
        if (auto* n = dynamic_cast<npc*>(x); n && !n->mutters.empty() && !n->destroyed) people.push_back(n);

    // prepared_any tells "nothing prepared yet" apart from a null location, which would equal the
    // null prepared_map.
    if (!prepared_any || player.location != prepared_map) {
        prepared_any = true;
        prepared_map = player.location;
        // Asking for every line now has them made in the background before they are needed.
        for (npc* n : people)
            for (const auto& line : n->mutters) window::speech_hooks.voiced_line(line, n->voice_spec());
    }

    // Counts over the states, not over people, so a voice begun by someone no longer listed still
    // takes a place.
    int sounding = 0;
    for (const auto& [id, st] : states)
        if (st.voice && st.voice->get_busy()) ++sounding;
    const bool blocked = window::speech_hooks.voice_busy() || greeting_busy();

    for (npc* n : people) {
        auto found = states.find(n->object_id());
        if (found == states.end()) {
            MutterState fresh;
            // A newcomer waits at least 1 s, so a crowd does not start at once. A first gap of 20
            // draws from 1 to 20, one of 2 from 1 to 3.
            fresh.next = now + rng::uniform(1.0, std::max(3.0, n->mutter_gap[0]));
            found = states.emplace(n->object_id(), std::move(fresh)).first;
        }
        MutterState& st = found->second;

        const double r = n->range > 0 ? n->range : 1.0;
        const double d = calculate_distance(player.coords, n->coords());
        // With r = 9 and d = 5 this is sqrt(4/9), about 0.67. The test on d keeps a negative
        // number out of the root.
        const double gain = (d <= r ? std::sqrt((r - d) / r) : 0.0) * MUTTER_GAIN;

        if (st.voice && st.voice->get_busy()) {
            st.voice->set_volume(gain);
            if (blocked) st.voice->stop();
            continue;
        }
        if (blocked || now < st.next || sounding >= MUTTER_AT_ONCE || gain <= 0.02) continue;

        // The chosen line stays in the state until its sound is there, so a later pass asks for
        // the same line again.
        if (!st.line) {
            std::vector<std::string> fresh;
            for (const auto& l : n->mutters)
                if (!st.last || l != *st.last) fresh.push_back(l);
            // When the one line there is was also the last one spoken, fresh is empty and the full
            // list is used.
            st.line = rng::choice(fresh.empty() ? n->mutters : fresh);
        }
        mixer::Sound sound = window::speech_hooks.voiced_line(*st.line, n->voice_spec());
        if (!sound) continue;
        st.last = st.line;
        st.line.reset();
        auto handle = play_world(sound, anchor_of(*n), gain);
        if (handle) {
            handle->set_extra_muffle(MUTTER_MUFFLE);
            ++sounding;
        }
        st.voice = handle;
        // Set even when nothing started. A 3 s line with gaps 20 to 50 puts the next one 23 to 53
        // s from now.
        st.next = now + sound.get_length() + rng::uniform(n->mutter_gap[0], n->mutter_gap[1]);
    }
}

namespace {
const state_record::Register mutter_game_state = GRAVINDOR_STATE(
    "gravindor::(anonymous namespace)::", Lasts::game, Stage::sound_and_view, clear_world_sounds, prepared_map, prepared_any, states);
}  // namespace

}  // namespace gravindor
