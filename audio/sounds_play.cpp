#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/sounds.h"
#include "base/errlog.h"
#include "base/game_clock.h"
#include "base/pyrules.h"
#include "base/rng.h"
#include "base/threads.h"
#include "window/events.h"
#include "window/window.h"

namespace sounds {

gravindor::hook_slots::Hook<std::string()> diag_context;
const gravindor::hook_slots::Register sounds_slots = GRAVINDOR_HOOK_SLOTS("sounds::", diag_context);

namespace {

constexpr double busy_report_interval = 5.0;
constexpr std::size_t busy_report_top = 12;
constexpr double logo_volume = 0.5;
constexpr std::int64_t logo_after_wait_ms = 3000;
constexpr int logo_wait_slice_ms = 20;
// How often the window is drawn and the keys taken in while the game waits out a sound.
constexpr double frame_seconds = 1.0 / 60.0;

// 0 at load, so the first report of a run is always written.
double diag_last = 0.0;
const state_record::Register sounds_play_process_state =
    GRAVINDOR_STATE("sounds::(anonymous namespace)::", Lasts::process, Stage::sounds, forget_sounds, diag_last);

std::int64_t length_ms(const mixer::Sound& sound) {
    return static_cast<std::int64_t>(sound.get_length() * 1000.0);
}

// Starting, the busy report, the side volumes and the wait: what every play shares.
std::optional<mixer::Channel> start(const mixer::Sound& sound, double lvol, double rvol, bool delay) {
    std::optional<mixer::Channel> channel = sound.play();
    if (!channel)
        log_busy_channels("sound_play");
    else
        channel->set_volume(lvol, rvol);
    if (delay) {
        // The game waits for the sound to end before it goes on, but the window keeps drawing and
        // the keys pressed meanwhile wait in the queue: the time is the sound's, not a slow frame.
        events::SpokenWait listening;
        const double end = game_clock::now() + static_cast<double>(length_ms(sound)) / 1000.0;
        for (double left = end - game_clock::now(); left > 0; left = end - game_clock::now()) {
            if (left <= frame_seconds) {
                game_clock::sleep(left);
                break;
            }
            game_clock::sleep(frame_seconds);
            events::pump();
            if (window::run_idle_hooks) window::run_idle_hooks();
        }
    }
    return channel;
}

std::string local_time_text(double seconds) {
    const auto whole = static_cast<time_t>(seconds);
    struct tm parts {};
    localtime_r(&whole, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

std::string unnamed(const mixer::Sound& sound) {
    char text[64];
    std::snprintf(text, sizeof text, "unnamed sound (%.1fs long)", sound ? sound.get_length() : 0.0);
    return text;
}

// A map's music that cannot be had must not end the game: the failure is logged and the track
// before stops, so no music plays rather than the wrong one.
void silence_music(const std::string& message) {
    errlog::log("sound", message + "; no music plays");
    mixer::music::stop();
}

bool start_music(assets::Bytes track, const std::string& name, int loop, double music_vol) {
    try {
        // The mixer streams from a buffer of its own, kept while the track plays.
        mixer::music::load(std::vector<std::uint8_t>(track.begin(), track.end()), name);
        mixer::music::play(loop);
    } catch (const mixer::Error& e) {
        silence_music((name.empty() ? "a music track" : "music " + py::repr_text(name)) +
                      " could not be played: " + e.what());
        return false;
    }
    mixer::music::set_volume(music_vol);
    return true;
}

}  // namespace

std::optional<mixer::Channel> sound_play(const mixer::Sound& sound, double lvol, double rvol, bool delay) {
    mixer::init();
    if (!sound) return std::nullopt;
    return start(sound, lvol, rvol, delay);
}

std::optional<mixer::Channel> sound_play(std::string_view path, double lvol, double rvol, bool delay) {
    mixer::init();
    if (const mixer::Sound* held = all_sfx.find(path)) return start(*held, lvol, rvol, delay);
    // A path from the world data is looked up in the sound archive only, never on the disk.
    const std::string name(path);
    assets::Bytes bytes;
    try {
        bytes = unzip(name);
    } catch (const DamagedMember& e) {
        errlog::log("sound", std::string(e.what()) + "; the sound stays silent");
        return std::nullopt;
    }
    const mixer::Sound sound = mixer::Sound::from_bytes(bytes, name);
    return start(sound, lvol, rvol, delay);
}

void music_play(const std::string& path, int loop, double music_vol) {
    assets::Bytes track;
    try {
        track = musiczip(path);
    } catch (const assets::MemberNotFound&) {
        silence_music("music " + py::repr_text(path) + " is not in the sound archive");
        return;
    } catch (const sevenz::Error& e) {
        silence_music("music " + py::repr_text(path) + " could not be read: " + e.what());
        return;
    }
    start_music(std::move(track), path, loop, music_vol);
}

void music_play(assets::Bytes track, int loop, double music_vol) {
    start_music(std::move(track), {}, loop, music_vol);
}

void do_logo() {
    const mixer::Sound logo = soundzip(rng::choice(logos));
    sound_play(logo, logo_volume, logo_volume);
    const std::int64_t end = game_clock::ticks_ms() + length_ms(logo) + logo_after_wait_ms;
    // A TERM signal cuts the logo short, so the game ends as soon as it is asked to.
    const int terms = threads::term_signals();
    while (game_clock::ticks_ms() < end && threads::term_signals() == terms)
        window::do_wait(logo_wait_slice_ms);
}

void forget_busy_report() {
    diag_last = 0.0;
}

void log_busy_channels(std::string_view reason) {
    const double now = game_clock::wall_time();
    if (now - diag_last < busy_report_interval) return;
    diag_last = now;

    const int channels = mixer::get_num_channels();
    std::vector<std::string> busy;
    for (int i = 0; i < channels; ++i) {
        const mixer::Channel channel = mixer::channel(i);
        if (!channel.get_busy()) continue;
        const mixer::Sound sound = channel.get_sound();
        const std::string* path = all_sfx.path_of(sound);
        busy.push_back(path ? *path : unnamed(sound));
    }

    // Counted by name; equal counts keep the order of their lowest channel.
    std::vector<std::pair<std::string, int>> counts;
    for (const auto& name : busy) {
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == name; });
        if (it == counts.end())
            counts.emplace_back(name, 1);
        else
            ++it->second;
    }
    std::stable_sort(counts.begin(), counts.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    if (counts.size() > busy_report_top) counts.resize(busy_report_top);

    std::string context;
    if (diag_context) {
        try {
            context = diag_context();
        } catch (...) {
            context.clear();
        }
    }
    std::string top;
    for (const auto& [name, count] : counts) {
        if (!top.empty()) top += "; ";
        top += name + " x" + std::to_string(count);
    }
    errlog::line("[" + local_time_text(now) + "] CHANNELS BUSY (" + std::string(reason) +
                 "): " + std::to_string(busy.size()) + " of " + std::to_string(channels) + " in use. " +
                 context + " Top sounds: " + top);
}

Value swap_sound(const Value& what) {
    if (const auto* list = std::get_if<Value::List>(&what.v)) {
        Value::List out;
        out.reserve(list->size());
        for (const auto& item : *list) out.push_back(swap_sound(item));
        return {std::move(out)};
    }
    if (const auto* dict = std::get_if<Value::Dict>(&what.v)) {
        Value::Dict out;
        out.reserve(dict->size());
        for (const auto& [key, value] : *dict) out.emplace_back(swap_sound(key), swap_sound(value));
        return {std::move(out)};
    }
    if (const auto* sound = std::get_if<mixer::Sound>(&what.v)) {
        if (const std::string* path = all_sfx.path_of(*sound)) return {Json(*path)};
    }
    return what;
}

void play_audio_segment(std::span<const std::uint8_t> wav, double lvol, double rvol, bool delay) {
    mixer::init();
    start(mixer::Sound::from_bytes(wav), lvol, rvol, delay);
}

}  // namespace sounds
