// The player's 3D sound choices and the OpenAL Soft settings file made from them. The 3D window
// calls point_openal_at_settings() once before anything opens OpenAL (the positional audio calls
// it too, so whichever comes first writes the file); the options menu stores the choices.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>

namespace alsoft_conf {

// The three ways of listening, in menu order.
inline constexpr std::array<const char*, 3> SOUND_MODES{"headphones", "speakers", "stereo"};
// Latency name and OpenAL Soft's period size in sample frames.
inline constexpr std::array<std::pair<const char*, int>, 3> LATENCIES{
    {{"low", 256}, {"normal", 512}, {"relaxed", 1024}}};

// (mode, latency) from data/settings.mbs; "headphones" and "normal" for whatever is missing,
// unreadable or not one of the names above.
std::pair<std::string, std::string> audio_choices();

// The lines of the settings file for a mode and a latency name (unknown names as above).
std::string conf_text(const std::string& mode, const std::string& latency);

// Writes data/alsoft_user.ini from the choices and returns its absolute path. When it cannot be
// written: logs "could not write the audio settings: ..." and returns the shipped data/alsoft.ini's
// absolute path when that file exists, else nothing.
std::optional<std::string> prepare_alsoft_conf();

// prepare_alsoft_conf(), then ALSOFT_CONF set to its result unless the result is nothing or the
// variable is set already. Runs once per process; later calls do nothing. OpenAL Soft reads the
// variable on its first call, so this must come before any.
void point_openal_at_settings();

}  // namespace alsoft_conf
