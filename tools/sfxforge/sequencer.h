// The music sequencer of the sound forge: a track is a form of sections, each a chord
// progression, played by parts (pads, bass, arpeggios, strums, a generated melody, a
// written tune, drums) on instruments made of recipe layers. A track is rendered as one loop,
// so notes that ring past the end fold back into the start and it repeats without a seam,
// or (a song) once with a tail. It may be split into stems of equal length that add up to
// the mix. Called by the recipe renderer for outputs of kind "music".
#pragma once

#include <cstdint>

#include "tools/sfxforge/recipe.h"

namespace sfxforge {

// The mix when the track names a "path", then each of its "stems", in that order.
std::vector<Rendered> render_music(const Json& desc, uint64_t seed);

}  // namespace sfxforge
