// The music sequencer of the sound forge: a track is a form of sections, each a chord
// progression, played by parts (pads, bass, arpeggios, strums, a generated melody, drums)
// on instruments made of recipe layers. The whole track is rendered as one loop, so notes
// that ring past the end fold back into the start and the track repeats without a seam.
// Called by the recipe renderer for outputs of kind "music".
#pragma once

#include <cstdint>

#include "tools/sfxforge/recipe.h"

namespace sfxforge {

Rendered render_music(const Json& desc, uint64_t seed);

}  // namespace sfxforge
