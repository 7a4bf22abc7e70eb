#include "audio/alsoft_conf.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "core/errlog.h"
#include "core/pyrules.h"
#include "core/pyvalue.h"
#include "window/myloader.h"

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

}  // namespace

std::pair<std::string, std::string> audio_choices() {
    std::string mode = "headphones";
    std::string latency = "normal";
    try {
        PyValue stored = myloader::unpack("/data/settings.mbs");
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

std::string conf_text(const std::string& mode, const std::string& latency) {
    std::string lines = "[general]\n";
    if (mode == "headphones") {
        // Head-related filtering of the whole mix rather than of every source: OpenAL Soft 1.19's
        // full mode convolves each source on its own, several times the cost for a full set of
        // voices.
        lines += "hrtf = true\nstereo-mode = headphones\nhrtf-mode = basic\n";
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

std::optional<std::string> prepare_alsoft_conf() {
    const std::filesystem::path shipped = absolute_in_data("alsoft.ini");
    auto [mode, latency] = audio_choices();
    const std::filesystem::path user = absolute_in_data("alsoft_user.ini");
    std::string text = conf_text(mode, latency);
    std::ofstream out(user, std::ios::binary | std::ios::trunc);
    if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (out) out.close();
    if (out) return user.string();
    // What the system said, in the form of the error the log has always shown.
    std::string why = std::strerror(errno ? errno : EIO);
    errlog::log("view3d", "could not write the audio settings: OSError(" + py::repr_text(why) + ", " +
                              py::repr_text(user.string()) + ")");
    std::error_code ec;
    if (std::filesystem::exists(shipped, ec)) return shipped.string();
    return std::nullopt;
}

void point_openal_at_settings() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::optional<std::string> path = prepare_alsoft_conf();
        if (path && !std::getenv("ALSOFT_CONF")) ::setenv("ALSOFT_CONF", path->c_str(), 0);
    });
}

}  // namespace alsoft_conf
