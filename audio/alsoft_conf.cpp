#include "audio/alsoft_conf.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <numbers>
#include <system_error>

#include "audio/assets.h"
#include "base/errlog.h"
#include "base/pyrules.h"
#include "base/pyvalue.h"
#include "base/replace_file.h"
#include "base/state_record.h"
#include "window/window.h"

namespace alsoft_conf {

namespace {

template <std::size_t N>
bool is_mode(const std::string& s, const std::array<const char*, N>& names) {
    for (const char* n : names)
        if (s == n) return true;
    return false;
}

int period_of(const std::string& latency) {
    for (const auto& [name, frames] : LATENCIES)
        if (latency == name) return frames;
    return 512;
}

bool is_latency(const std::string& s) {
    for (const auto& entry : LATENCIES)
        if (s == entry.first) return true;
    return false;
}

std::filesystem::path absolute_in_data(const char* name) {
    return std::filesystem::absolute(std::filesystem::path("data") / name);
}

// The rates the game mixes at that OpenAL Soft's data package has filters for.
constexpr std::array<int, 2> kHrtfRates{44100, 48000};
// Taps faded out at the end of a shortened response, so the cut does not ring.
constexpr int kHrtfFade = 4;

// OpenAL Soft's settings reader cuts a value at its list separator, a comment mark or a line end.
bool whole_setting(const std::string& s) {
    return s.find_first_of(",#\r\n") == std::string::npos;
}

std::optional<std::vector<std::uint8_t>> try_read(const std::filesystem::path& p) {
    try {
        return assets::read_disk_file(p);
    } catch (const std::filesystem::filesystem_error&) {
        return std::nullopt;
    }
}

// The file holds `bytes` afterwards; a file that already does is left alone, and a new one is
// written beside it and moved in, so OpenAL never reads half of one.
void write_if_changed(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    if (try_read(p) == bytes) return;
    std::filesystem::create_directories(p.parent_path());
    replace_file::write(p, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

std::pair<std::string, std::string> audio_choices() {
    std::string mode = "headphones";
    std::string latency = "normal";
    try {
        PyValue stored = window::unpack("/data/settings.mbs");
        if (!stored.is_dict()) return {mode, latency};
        const PyValue::Dict& d = stored.as_dict();
        if (const PyValue* v = d.find(PyValue("sound_3d"));
            v && v->is_text() && is_mode(v->as_text(), SOUND_MODES))
            mode = v->as_text();
        if (const PyValue* v = d.find(PyValue("audio_latency"));
            v && v->is_text() && is_latency(v->as_text()))
            latency = v->as_text();
    } catch (const std::exception&) {
        // A missing or damaged settings file keeps the defaults, silently.
    }
    return {mode, latency};
}

std::string conf_text(const std::string& mode, const std::string& latency,
                      const std::optional<std::string>& hrtf_folder) {
    std::string lines = "[general]\n";
    if (mode == "headphones") {
        // Head-related filtering of the whole mix rather than of every source: OpenAL Soft 1.19's
        // full mode convolves each source on its own, several times the cost for a full set of
        // voices.
        lines += "hrtf = true\nstereo-mode = headphones\nhrtf-mode = basic\n";
        // The closing comma keeps the system's data sets after ours, for a rate we have none of.
        if (hrtf_folder) lines += "hrtf-paths = " + *hrtf_folder + ",\n";
    } else if (mode == "speakers") {
        lines += "hrtf = false\nstereo-mode = speakers\nstereo-encoding = uhj\n";
    } else {
        lines += "hrtf = false\nstereo-mode = speakers\nstereo-encoding = panpot\n";
    }
    lines += "period_size = " + std::to_string(period_of(latency)) + "\n";
    // Near-field filters would colour each source by its distance, at a cost per source; the
    // game's own gains already say how near a sound is.
    if (mode == "headphones") lines += "[decoder]\nnfc = false\n";
    return lines;
}

std::optional<std::vector<std::uint8_t>> shorten_hrtf(std::span<const std::uint8_t> mhr, int taps) {
    // Magic, rate, sample type (16 or 24 bits), channels (left only, or both), response length
    // and the count of fields; then per field its distance, elevation count and each
    // elevation's azimuth count; then every response's taps, then every response's delays.
    constexpr std::size_t kHead = 16;
    if (taps < 8 || taps % 8 != 0 || mhr.size() < kHead || std::memcmp(mhr.data(), "MinPHR02", 8) != 0)
        return std::nullopt;
    const int sample_type = mhr[12], channel_type = mhr[13], length = mhr[14], fields = mhr[15];
    if (sample_type > 1 || channel_type > 1 || length <= taps || fields == 0) return std::nullopt;
    const std::size_t width = sample_type == 0 ? 2 : 3;
    const std::size_t channels = static_cast<std::size_t>(channel_type) + 1;
    std::size_t at = kHead, responses = 0;
    for (int f = 0; f < fields; ++f) {
        if (at + 3 > mhr.size()) return std::nullopt;
        const std::size_t elevations = mhr[at + 2];
        at += 3;
        if (elevations > mhr.size() - at) return std::nullopt;
        for (std::size_t e = 0; e < elevations; ++e) responses += mhr[at + e];
        at += elevations;
    }
    const std::size_t tap_bytes = channels * width;
    const std::size_t response_bytes = static_cast<std::size_t>(length) * tap_bytes;
    if (mhr.size() - at != responses * (response_bytes + channels)) return std::nullopt;

    std::vector<std::uint8_t> out(mhr.begin(), mhr.begin() + static_cast<std::ptrdiff_t>(at));
    out[14] = static_cast<std::uint8_t>(taps);
    out.reserve(at + responses * (static_cast<std::size_t>(taps) * tap_bytes + channels));
    const unsigned bits = static_cast<unsigned>(width) * 8;
    for (std::size_t r = 0; r < responses; ++r) {
        const std::uint8_t* response = mhr.data() + at + r * response_bytes;
        for (int t = 0; t < taps; ++t) {
            const int into_fade = t - (taps - kHrtfFade) + 1;
            const double keep =
                into_fade <= 0 ? 1.0 : 0.5 * (1.0 + std::cos(std::numbers::pi * into_fade / (kHrtfFade + 1)));
            for (std::size_t c = 0; c < channels; ++c) {
                const std::uint8_t* p = response + static_cast<std::size_t>(t) * tap_bytes + c * width;
                std::int32_t v = 0;
                for (std::size_t b = 0; b < width; ++b) v |= static_cast<std::int32_t>(p[b]) << (8 * b);
                if (v & (1 << (bits - 1))) v -= 1 << bits;
                const auto faded = static_cast<std::int32_t>(std::lround(v * keep));
                for (std::size_t b = 0; b < width; ++b)
                    out.push_back(static_cast<std::uint8_t>(faded >> (8 * b)));
            }
        }
    }
    const auto delays = mhr.subspan(at + responses * response_bytes);
    out.insert(out.end(), delays.begin(), delays.end());
    return out;
}

std::vector<std::filesystem::path> system_hrtf_folders() {
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    std::vector<std::filesystem::path> out;
    for (std::size_t start = 0; start <= list.size();) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        if (end > start)
            out.push_back(std::filesystem::path(list.substr(start, end - start)) / "openal" / "hrtf");
        start = end + 1;
    }
    return out;
}

std::optional<std::string> prepare_short_hrtf(const std::filesystem::path& to,
                                              const std::vector<std::filesystem::path>& system) {
    const std::filesystem::path folder = std::filesystem::absolute(to);
    if (!whole_setting(folder.string())) return std::nullopt;
    bool made_any = false;
    for (int rate : kHrtfRates) {
        const std::string name = "default-" + std::to_string(rate) + ".mhr";
        std::optional<std::vector<std::uint8_t>> data;
        for (const std::filesystem::path& dir : system)
            if ((data = try_read(dir / name))) break;
        std::optional<std::vector<std::uint8_t>> shorter = data ? shorten_hrtf(*data) : std::nullopt;
        if (!shorter) continue;
        try {
            write_if_changed(folder / ("gravindor-" + std::to_string(rate) + ".mhr"), *shorter);
        } catch (const std::exception& e) {
            errlog::log("view3d", std::string("could not write the short HRTF data: ") + e.what());
            return std::nullopt;
        }
        made_any = true;
    }
    if (!made_any) return std::nullopt;
    return folder.string();
}

std::optional<std::string> prepare_alsoft_conf() {
    const std::filesystem::path shipped = absolute_in_data("alsoft.ini");
    auto [mode, latency] = audio_choices();
    const std::filesystem::path user = absolute_in_data("alsoft_user.ini");
    std::optional<std::string> hrtf_folder;
    if (mode == "headphones")
        hrtf_folder = prepare_short_hrtf(absolute_in_data("hrtf"), system_hrtf_folders());
    std::string text = conf_text(mode, latency, hrtf_folder);
    // Written beside and moved in, as the HRTF data is: OpenAL reads the old settings or the new.
    int err = 0;
    try {
        replace_file::write(user, text);
        return user.string();
    } catch (const std::system_error& e) {
        err = e.code().value();
    }
    // What the system said, in the form of the error the log has always shown.
    std::string why = std::strerror(err ? err : EIO);
    errlog::log("view3d", "could not write the audio settings: OSError(" + py::repr_text(why) + ", " +
                              py::repr_text(user.string()) + ")");
    std::error_code ec;
    if (std::filesystem::exists(shipped, ec)) return shipped.string();
    return std::nullopt;
}

namespace {

std::mutex openal_pointing;
bool openal_pointed = false;
// Only a variable this file set is taken off again; one the player set stays theirs.
bool conf_set_here = false;

}  // namespace

void point_openal_at_settings() {
    std::lock_guard lock(openal_pointing);
    if (openal_pointed) return;
    openal_pointed = true;
    std::optional<std::string> path = prepare_alsoft_conf();
    if (path && !std::getenv("ALSOFT_CONF")) {
        ::setenv("ALSOFT_CONF", path->c_str(), 0);
        conf_set_here = true;
    }
}

void reset() {
    std::lock_guard lock(openal_pointing);
    if (conf_set_here) ::unsetenv("ALSOFT_CONF");
    conf_set_here = false;
    openal_pointed = false;
}

}  // namespace alsoft_conf

namespace alsoft_conf {
namespace {
const state_record::Register alsoft_conf_process_state = GRAVINDOR_STATE(
    "alsoft_conf::(anonymous namespace)::", Lasts::process, Stage::slots, [] { alsoft_conf::reset(); }, openal_pointed,
    conf_set_here);
const state_record::Register alsoft_conf_kept_state = GRAVINDOR_STATE_KEPT(
    "alsoft_conf::(anonymous namespace)::", "a lock, which nothing may reset while it could be held", openal_pointing);
}  // namespace
}  // namespace alsoft_conf
