// The player's 3D sound choices and the OpenAL Soft settings file made from them. The 3D window
// calls point_openal_at_settings() once before anything opens OpenAL (the positional audio calls
// it too, so whichever comes first writes the file); the options menu stores the choices.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace alsoft_conf {

// The three ways of listening, in menu order.
inline constexpr std::array<const char*, 3> SOUND_MODES{"headphones", "speakers", "stereo"};
// Latency name and OpenAL Soft's period size in sample frames.
inline constexpr std::array<std::pair<const char*, int>, 3> LATENCIES{
    {{"low", 256}, {"normal", 512}, {"relaxed", 1024}}};

// Taps of the head-related filters the game hands OpenAL Soft for headphones: the decode of the
// whole mix costs by the length of its filters, and at this length sounds behind the listener
// still sound unlike those ahead.
inline constexpr int HRTF_TAPS = 24;

// (mode, latency) from data/settings.mbs; "headphones" and "normal" for whatever is missing,
// unreadable or not one of the names above.
std::pair<std::string, std::string> audio_choices();

// The lines of the settings file for a mode and a latency name (unknown names as above). With
// headphones, `hrtf_folder` names a folder of filter data sets searched before the system's.
std::string conf_text(const std::string& mode, const std::string& latency,
                      const std::optional<std::string>& hrtf_folder = std::nullopt);

// An OpenAL Soft filter data set (the kind its data package ships, "MinPHR02") with every
// response cut to `taps`, its last few faded out; nothing for any other data, or one whose
// responses are no longer than that.
std::optional<std::vector<std::uint8_t>> shorten_hrtf(std::span<const std::uint8_t> mhr,
                                                      int taps = HRTF_TAPS);

// The folders where OpenAL Soft's data package keeps its filter data sets ($XDG_DATA_DIRS, or
// /usr/local/share and /usr/share, each with openal/hrtf).
std::vector<std::filesystem::path> system_hrtf_folders();

// Writes `folder`/gravindor-<rate>.mhr, shortened, from the first default-<rate>.mhr of the
// `system` folders for each rate the game mixes at, and returns the folder's absolute path;
// nothing (logged when it could not be written) when no data set was made, so OpenAL Soft uses
// its own.
std::optional<std::string> prepare_short_hrtf(const std::filesystem::path& folder,
                                              const std::vector<std::filesystem::path>& system);

// Writes data/alsoft_user.ini from the choices (for headphones with the short filter data of
// prepare_short_hrtf in data/hrtf) and returns its absolute path. When it cannot be
// written: logs "could not write the audio settings: ..." and returns the shipped data/alsoft.ini's
// absolute path when that file exists, else nothing.
std::optional<std::string> prepare_alsoft_conf();

// prepare_alsoft_conf(), then ALSOFT_CONF set to its result unless the result is nothing or the
// variable is set already. Runs once until reset(); later calls do nothing. OpenAL Soft reads the
// variable on its first call, so this must come before any.
void point_openal_at_settings();

// The pointing lasts the process: this takes it off again (the variable unset when this file set
// it), so the next point_openal_at_settings() writes the file and sets the variable afresh.
void reset();

}  // namespace alsoft_conf
