// The game's built-in voice cast, in the voices.json form: the narrator, the character voices and
// the pools "males", "females", "boys" and "girls". The speech routing loads it into the engine
// before the archive's voices.json, so every role has a voice even without that file.
#pragma once

#include "base/json.h"

namespace default_voices {

// 11 roles in a fixed order, every voice at the model's own pace (no speeds).
const Json& DEFAULT_VOICES();

}  // namespace default_voices
