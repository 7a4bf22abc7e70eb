/*
 * Stands in for a real sound device: calls that start, stop, fade, pause or set volumes append an
 * Action to a log, and nothing is heard. Channels and music each keep a computed end time, so
 * nothing needs updating between calls; busy() and music_busy() compare that end with the game
 * clock when asked. The log is shared by the whole process and handed out by recording_log(),
 * while voices and music belong to one backend. allocate() has to run before a channel is used,
 * since voice() throws for an index outside the list.
 */
#include <cmath>
#include <limits>

#include "audio/mixer_backend.h"
#include "base/game_clock.h"
#include "base/state_record.h"

namespace mixer {
namespace detail {

namespace {

// End time of an endless loop. Adding a pause leaves it infinite, yet std::min still lets a time
// limit or a fade cut it short.
constexpr double forever = std::numeric_limits<double>::infinity();

std::vector<Action> log_entries;
// Stands after log_entries because objects in one file are initialised in order and this one
// refers to the log.
const state_record::Register mixer_recorded_state = GRAVINDOR_STATE(
    "mixer::detail::(anonymous namespace)::", Lasts::process, Stage::data, [] { mixer::clear_recorded(); },
    log_entries);

// One channel of the double: busy from its start until `end` on the game clock; a pause
// stops that clock for it.
struct Voice {
    Sound sound;
    double end = 0.0;
    bool paused = false;
    double paused_at = 0.0;
    // Index in log_entries of the play that started this sound, for writing later volumes back to
    // it. An index survives push_back moving the storage; a pointer would not.
    std::optional<std::size_t> play_entry;
    // Side volumes with the channel volume multiplied in. end_voice() leaves them, so the next
    // play on the channel logs them.
    double left = 1.0;
    double right = 1.0;
};

class RecordingBackend : public Backend {
  public:
    void open(const Format& format, int buffer) override {
        bool size_ok = format.size == 8 || format.size == -8 || format.size == 16 || format.size == -16 ||
                       format.size == 32;
        if (format.frequency <= 0 || format.channels < 1 || format.channels > 2 || !size_ok || buffer <= 0) {
            throw Error("unsupported mixer format");
        }
    }

    void close() override {
        voices_.clear();
        music_ = Music{};
    }

    void allocate(int count) override { voices_.resize(static_cast<std::size_t>(count)); }
    void reserve(int) override {}

    void decode(std::span<const std::uint8_t> bytes, const Format& format, Sound::Data& data) override {
        data.samples = decode_file(bytes, format.frequency, format.channels);
        // Samples are interleaved: 88200 of them in 2 channels are 44100 frames, 1.0 second at
        // 44100 Hz.
        data.length = static_cast<double>(data.samples.size() / static_cast<std::size_t>(format.channels)) /
                      format.frequency;
    }

    void adopt_samples(const Format&, Sound::Data&) override {}
    void sound_volume(Sound::Data&, double) override {}

    void play(int channel, const Sound& sound, int loops, int maxtime_ms, int fade_ms) override {
        double now = game_clock::now();
        // loops counts further repeats: a 2 second sound with loops 2 lasts 6 seconds, and a
        // maxtime_ms of 5000 cuts that to 5.
        double length = loops < 0 ? forever : sound.get_length() * (loops + 1);
        if (maxtime_ms > 0) length = std::min(length, maxtime_ms / 1000.0);
        Voice& v = voice(channel);
        v.sound = sound;
        v.end = now + length;
        v.paused = false;
        Action a = entry(Action::Kind::play, channel);
        a.sound = sound.name();
        a.left = v.left;
        a.right = v.right;
        a.sound_volume = sound.get_volume();
        a.loops = loops;
        a.maxtime_ms = maxtime_ms;
        a.fade_ms = fade_ms;
        // Taken before the push, while the size is still the index the new entry will get.
        v.play_entry = log_entries.size();
        log_entries.push_back(std::move(a));
    }

    void halt(int channel) override {
        if (channel < 0) {
            log_entries.push_back(entry(Action::Kind::stop_all, -1));
            for (auto& v : voices_) end_voice(v);
            return;
        }
        Action a = entry(Action::Kind::stop, channel);
        // Read before end_voice() empties the voice. A sound that has run out is still held, so
        // its name is logged too.
        a.sound = voice(channel).sound.name();
        log_entries.push_back(std::move(a));
        end_voice(voice(channel));
    }

    void fade_out(int channel, int ms) override {
        double now = game_clock::now();
        Action a = entry(channel < 0 ? Action::Kind::fadeout_all : Action::Kind::fadeout, channel);
        a.fade_ms = ms;
        if (channel >= 0) a.sound = voice(channel).sound.name();
        log_entries.push_back(std::move(a));
        for (std::size_t i = 0; i < voices_.size(); ++i) {
            if (channel >= 0 && static_cast<int>(i) != channel) continue;
            Voice& v = voices_[i];
            // A fade can only bring the end closer: with 0.5 seconds left, 2000 ms changes
            // nothing. A negative ms counts as 0 here, though the log keeps the value given.
            if (busy(v)) v.end = std::min(v.end, now + std::max(ms, 0) / 1000.0);
        }
    }

    void pause_all() override {
        log_entries.push_back(entry(Action::Kind::pause_all, -1));
        double now = game_clock::now();
        for (auto& v : voices_) {
            // A voice already paused keeps its first paused_at, or resuming would add too little
            // time to its end.
            if (busy(v) && !v.paused) {
                v.paused = true;
                v.paused_at = now;
            }
        }
    }

    void resume_all() override {
        log_entries.push_back(entry(Action::Kind::unpause_all, -1));
        double now = game_clock::now();
        for (auto& v : voices_) {
            if (v.paused) {
                // An end of 10, paused at 4 and resumed at 7, becomes 13.
                v.end += now - v.paused_at;
                v.paused = false;
            }
        }
    }

    bool playing(int channel) override {
        if (channel < 0 || channel >= static_cast<int>(voices_.size())) return false;
        return busy(voices_[static_cast<std::size_t>(channel)]);
    }

    void channel_volume(int channel, double volume, double left, double right) override {
        Voice& v = voice(channel);
        v.left = volume * left;
        v.right = volume * right;
        Action a = entry(Action::Kind::volume, channel);
        a.sound = v.sound.name();
        a.left = v.left;
        a.right = v.right;
        log_entries.push_back(std::move(a));
        // play() logged the volumes the channel had before, so a change made while the sound lasts
        // also goes into its play entry.
        if (busy(v) && v.play_entry) {
            log_entries[*v.play_entry].left = v.left;
            log_entries[*v.play_entry].right = v.right;
        }
    }

    void music_load(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                    const std::string& name) override {
        // Measured before the old track is dropped, so that track stays if this throws.
        double length = file_length(*bytes);
        music_ = Music{};
        music_.loaded = true;
        music_.name = name;
        music_.length = length;
        Action a = entry(Action::Kind::music_load, -1);
        a.sound = name;
        log_entries.push_back(std::move(a));
    }

    void music_unload() override { music_ = Music{}; }

    void music_play(int loops, double start, int fade_ms) override {
        if (!music_.loaded) throw Error("music not loaded");
        double now = game_clock::now();
        // start shortens the first pass only: a 10 second track from 4 with loops 2 lasts 6 + 20 =
        // 26 seconds. A start past the end makes that pass 0 long.
        double first = std::max(0.0, music_.length - std::max(start, 0.0));
        music_.playing = true;
        music_.paused = false;
        music_.end = loops < 0 ? forever : now + first + music_.length * loops;
        Action a = entry(Action::Kind::music_play, -1);
        a.sound = music_.name;
        a.loops = loops;
        a.start = start;
        a.fade_ms = fade_ms;
        a.volume = volume_;
        log_entries.push_back(std::move(a));
    }

    void music_stop() override {
        music_.playing = false;
        music_.paused = false;
        log_entries.push_back(music_entry(Action::Kind::music_stop));
    }

    void music_fadeout(int ms) override {
        if (music_busy()) music_.end = std::min(music_.end, game_clock::now() + std::max(ms, 0) / 1000.0);
        Action a = music_entry(Action::Kind::music_fadeout);
        a.fade_ms = ms;
        log_entries.push_back(std::move(a));
    }

    void music_pause() override {
        // Paused music is not busy, so a second pause keeps the first paused_at but is still
        // logged.
        if (music_busy()) {
            music_.paused = true;
            music_.paused_at = game_clock::now();
        }
        log_entries.push_back(music_entry(Action::Kind::music_pause));
    }

    void music_unpause() override {
        if (music_.paused) {
            music_.end += game_clock::now() - music_.paused_at;
            music_.paused = false;
        }
        log_entries.push_back(music_entry(Action::Kind::music_unpause));
    }

    void music_volume(double volume) override {
        volume_ = volume;
        Action a = music_entry(Action::Kind::music_volume);
        a.volume = volume;
        log_entries.push_back(std::move(a));
    }

    double music_get_volume() override { return volume_; }

    // Paused music counts as not busy, whereas busy() counts a paused voice as busy.
    bool music_busy() override { return music_.playing && !music_.paused && game_clock::now() < music_.end; }

  private:
    struct Music {
        bool loaded = false;
        std::string name;
        double length = 0.0;
        bool playing = false;
        bool paused = false;
        double paused_at = 0.0;
        double end = 0.0;
    };

    static Action entry(Action::Kind kind, int channel) {
        Action a;
        a.kind = kind;
        a.time = game_clock::now();
        a.channel = channel;
        return a;
    }

    Action music_entry(Action::Kind kind) const {
        Action a = entry(kind, -1);
        a.sound = music_.name;
        return a;
    }

    static bool busy(const Voice& v) { return v.sound && (v.paused || game_clock::now() < v.end); }

    static void end_voice(Voice& v) {
        v.sound = Sound{};
        v.paused = false;
        v.play_entry.reset();
    }

    // A negative channel becomes a huge index, so at() throws std::out_of_range for it too.
    Voice& voice(int channel) { return voices_.at(static_cast<std::size_t>(channel)); }

    std::vector<Voice> voices_;
    Music music_;
    // The stream's volume outlives a change of track, as the library's does.
    double volume_ = 1.0;
};

}  // namespace

std::vector<Action>& recording_log() {
    return log_entries;
}

std::unique_ptr<Backend> make_recording_backend() {
    return std::make_unique<RecordingBackend>();
}

}  // namespace detail
}  // namespace mixer
