// The sounds of the eight container kinds a chest can be (crate, barrel, vase, urn, pot, coffin,
// sarcophagus, log): opening it, and its cues heard from below and above. A sound the archive holds
// under "sfx/containers/<kind>_<what>.ogg" is used; otherwise it is made in code from a seed of the
// kind, the same on every run, and kept for the process. The chest's construction calls get.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "audio/mixer.h"
#include "audio/sounds.h"

namespace container_sounds {

// what: "open", "below" or "above" (anything else is taken as "below"). The library's sound when
// it has one, else make(). No sound when it cannot be made; the chest then keeps its own.
mixer::Sound get(std::string_view style, std::string_view what, const sounds::SoundTable* library = nullptr);

// The made sound at the mixer's rate and channels, made once per (style, what) and then the same
// sound every time; no sound, for the rest of the run, when the mixer is not open or making fails.
mixer::Sound make(std::string_view style, std::string_view what);

// Makes the sounds of the given kinds side by side on worker threads, so that the chests built
// afterwards find them made; what the library holds is not made. Making them one by one would
// be a good part of the start-up.
void prepare(std::span<const std::string> styles, const sounds::SoundTable* library = nullptr);

// The generator's seed for (style, what): the kind's characters weighted by powers of 31,
// modulo 9973, plus 1 for the cues.
int seed_of(std::string_view style, std::string_view what);

// State: the made sounds, kept for the process (a game changes none of them). Forgetting them
// makes each again at its next use, at the mixer's format then, as a fresh process would.
void forget_made();

}  // namespace container_sounds
