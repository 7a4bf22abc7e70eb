// Ogg Vorbis encoding of rendered samples. The stream's serial number comes from the
// caller (the sound forge derives it from the archive path), so one recipe always gives
// the same bytes. Called by the sound forge's main program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sfxforge {

// samples: interleaved floats in [-1, 1] at 44100 Hz; quality: Vorbis VBR quality (-0.1..1);
// loop: the samples repeat, so the end is encoded knowing that the start follows.
std::string encode_vorbis(const std::vector<float>& samples, int channels, double quality, uint32_t serial,
                          bool loop);

}  // namespace sfxforge
