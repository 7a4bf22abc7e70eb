// Plain and muffled copies of mixer sounds in the in-memory file area, stems, and group playback.
// Long sounds and muffled copies are computed on the service's worker pool; the main thread
// collects the bytes once a frame and makes the buffers itself.

#include <cstdlib>
#include <stdexcept>

#include "audio3d/audio3d.h"

namespace audio3d {

namespace {

using Bytes = std::vector<std::uint8_t>;

}  // namespace

// Each sound is converted once. The outcome is stored by id even when it is nullopt, so a sound
// that cannot be converted is logged a single time and later calls return the stored nullopt at
// once.
std::optional<std::string> Spatial::path_for(const mixer::Sound& sound) {
    Id id = id_of(sound);
    if (auto it = paths_.find(id); it != paths_.end()) return it->second;
    std::optional<std::string> path;
    try {
        std::optional<mixer::Format> fmt = mixer::get_init();
        if (!fmt) throw mixer::Error("the mixer is not open");
        // The sign of the size does not matter here: -16 and 16 both count as 16-bit. With another
        // size path stays empty, and that too is remembered.
        if (std::abs(fmt->size) == 16) {
            std::vector<std::int16_t> mono = to_mono(sound.samples(), fmt->channels);
            if (mono.empty()) throw std::runtime_error("empty sound");
            path = write(wav_bytes(mono, fmt->frequency));
        } else {
            log("mixer sample size " + std::to_string(fmt->size) + " is not 16-bit; sound stays stereo");
        }
    } catch (const std::exception&) {
        log("could not convert a sound: " + threads::describe_current_exception());
        path.reset();
    }
    paths_[id] = path;
    keep_[id] = sound;
    return path;
}

// The first request only queues the work and returns nullopt; the caller has to ask again, as
// occlude does, until collect_wet has stored a path. A sound whose plain copy is absent or failed
// gets no muffled one.
std::optional<std::string> Spatial::wet_path_for(const mixer::Sound& sound) {
    if (!sound) return std::nullopt;
    Id id = id_of(sound);
    if (auto it = wet_paths_.find(id); it != wet_paths_.end()) {
        if (it->second.pending) return std::nullopt;
        if (it->second.path) return it->second.path;
    }
    auto plain = paths_.find(id);
    if (plain == paths_.end() || !plain->second) return std::nullopt;
    if (sound.get_length() > WET_MAX_SECONDS) {
        wet_paths_[id] = WetEntry{};
        return std::nullopt;
    }
    // The entry is marked pending before the job is queued, so requests in the following frames
    // return early above instead of queueing the same filter run again.
    wet_paths_[id] = WetEntry{std::nullopt, true};
    std::optional<mixer::Format> fmt = mixer::get_init();
    if (!fmt) throw mixer::Error("the mixer is not open");
    std::span<const std::int16_t> samples = sound.samples();
    // The job owns this copy of the samples, so the worker never reads the mixer sound itself.
    std::vector<std::int16_t> raw(samples.begin(), samples.end());
    pool_.submit([this, id, raw = std::move(raw), freq = fmt->frequency, channels = fmt->channels] {
        std::optional<Bytes> result;
        try {
            result = wav_bytes(lowpass(to_mono(raw, channels)), freq);
        } catch (const std::exception&) {
            log("muffle failed: " + threads::describe_current_exception());
        }
        // The lock covers only the append; the filtering above runs outside it. A failed job still
        // appends its id, with no bytes, so that collect_wet can clear the pending mark.
        std::lock_guard lock(wet_lock_);
        wet_done_.emplace_back(id, std::move(result));
    });
    return std::nullopt;
}

void Spatial::collect_wet() {
    std::vector<std::pair<Id, std::optional<Bytes>>> done;
    {
        // Swapping the list out keeps the lock short: the files are written below without holding
        // up a worker that wants to append.
        std::lock_guard lock(wet_lock_);
        done.swap(wet_done_);
    }
    for (auto& [id, data] : done) {
        std::optional<std::string> path;
        if (data && !data->empty()) path = write(*data);
        // Plain and muffled results share one list. An id found in prep_ came from prewarm and
        // fills paths_; any other id is a muffled copy.
        if (prep_.erase(id)) {
            paths_[id] = path;
        } else {
            wet_paths_[id] = WetEntry{path, false};
        }
    }
}

// True from prewarm until collect_wet has taken that sound's result, whether the conversion worked
// or not.
bool Spatial::pending(const mixer::Sound& sound) const {
    return prep_.contains(id_of(sound));
}

void Spatial::prewarm(const mixer::Sound& sound) {
    Id id = id_of(sound);
    if (!ok() || paths_.contains(id) || prep_.contains(id)) return;
    std::optional<mixer::Format> fmt = mixer::get_init();
    // With the mixer closed nothing is recorded, so a later call can still prepare the sound.
    if (!fmt) return;
    std::span<const std::int16_t> samples = sound.samples();
    std::vector<std::int16_t> raw(samples.begin(), samples.end());
    prep_.insert(id);
    keep_[id] = sound;
    pool_.submit([this, id, raw = std::move(raw), freq = fmt->frequency, channels = fmt->channels] {
        std::optional<Bytes> result;
        try {
            result = wav_bytes(to_mono(raw, channels), freq);
        } catch (const std::exception&) {
            log("could not prepare a sound: " + threads::describe_current_exception());
        }
        std::lock_guard lock(wet_lock_);
        wet_done_.emplace_back(id, std::move(result));
    });
}

std::shared_ptr<Sound3D> Spatial::load_stem(std::span<const std::uint8_t> wav) {
    if (!ok()) return nullptr;
    std::string path = write(wav);
    std::shared_ptr<Sound3D> sound = get_sound(path);
    // The buffer lives on in the sound; the file is not wanted once loaded.
    delete_file(path);
    if (!sound || !(sound->length() > 0)) return nullptr;
    sound->set_min_distance(MIN_DISTANCE);
    return sound;
}

std::vector<std::shared_ptr<Voice>> Spatial::play_group(const std::vector<GroupEntry>& entries) {
    std::vector<std::shared_ptr<Voice>> made;
    made.reserve(entries.size());
    for (const GroupEntry& e : entries) {
        if (!e.sound) throw std::invalid_argument("a group entry without a sound");
        // The voice gets an empty mixer sound, so occlude never requests a muffled copy for it,
        // and walls only lower its volume.
        auto v = std::make_shared<Voice>(*this, e.sound, mixer::Sound(), e.anchor, e.gain, SOURCE_Z);
        v->held = true;
        // The order matters: place sets the point that occlude measures from, and apply_volume
        // uses the muffle and gain that occlude sets.
        v->place();
        occlude(*v, true);
        v->apply_volume();
        made.push_back(std::move(v));
    }
    // Everything that takes time is done; the starts follow one another with nothing between.
    for (auto& v : made) v->asnd->play();
    voices.insert(voices.end(), made.begin(), made.end());
    return made;
}

}  // namespace audio3d
