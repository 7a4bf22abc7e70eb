// Inside the mixer: the two adapters (SDL2_mixer and the recording double) behind the facade of
// audio/mixer.h, and the decoder the double uses. Only the mixer's own sources include this.
#pragma once

#include <SDL2/SDL_mixer.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/mixer.h"

namespace mixer {

struct Sound::Data {
    std::string name;
    double length = 0.0;
    double volume = 1.0;
    // Owned samples in the mixer's format; an SDL chunk made from them points into them.
    std::vector<std::int16_t> samples;
    Mix_Chunk* chunk = nullptr;
    bool chunk_owns_buffer = false;

    Data() = default;
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;
    ~Data();
};

namespace detail {

class Backend {
  public:
    virtual ~Backend() = default;

    virtual void open(const Format& format, int buffer) = 0;
    // Stops everything and drops the music too.
    virtual void close() = 0;
    virtual void allocate(int count) = 0;
    virtual void reserve(int count) = 0;

    // Fills `data` from a file in memory (its samples or its chunk, and its length).
    virtual void decode(std::span<const std::uint8_t> bytes, const Format& format, Sound::Data& data) = 0;
    // Makes whatever the adapter needs to play data.samples.
    virtual void adopt_samples(const Format& format, Sound::Data& data) = 0;
    virtual void sound_volume(Sound::Data& data, double volume) = 0;

    virtual void play(int channel, const Sound& sound, int loops, int maxtime_ms, int fade_ms) = 0;
    // Channel -1: every channel at once (one whole-mixer action).
    virtual void halt(int channel) = 0;
    virtual void fade_out(int channel, int ms) = 0;
    virtual void pause_all() = 0;
    virtual void resume_all() = 0;
    virtual bool playing(int channel) = 0;
    // `volume` is the channel's own volume; left and right its panning (1, 1: centred).
    virtual void channel_volume(int channel, double volume, double left, double right) = 0;

    virtual void music_load(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                            const std::string& name) = 0;
    virtual void music_unload() = 0;
    virtual void music_play(int loops, double start, int fade_ms) = 0;
    virtual void music_stop() = 0;
    virtual void music_fadeout(int ms) = 0;
    virtual void music_pause() = 0;
    virtual void music_unpause() = 0;
    virtual void music_volume(double volume) = 0;
    virtual double music_get_volume() = 0;
    virtual bool music_busy() = 0;
};

std::unique_ptr<Backend> make_sdl_backend();
std::unique_ptr<Backend> make_recording_backend();

// The recording double's log (in the recording adapter).
std::vector<Action>& recording_log();

// The decoder of the double: an OGG Vorbis or PCM WAV file to 16-bit samples at `frequency`
// with `channels` channels, interleaved. Throws Error for anything else.
std::vector<std::int16_t> decode_file(std::span<const std::uint8_t> bytes, int frequency, int channels);
// Part `index` of `count` of what decode_file makes, cut at output frames; the parts joined in order
// are decode_file's samples exactly. Nothing when the file cannot be cut so (then decode it whole).
std::optional<std::vector<std::int16_t>> decode_file_part(std::span<const std::uint8_t> bytes, int frequency,
                                                          int channels, std::size_t index, std::size_t count);
// The playing time of such a file in seconds, without decoding all of it. Throws Error.
double file_length(std::span<const std::uint8_t> bytes);

}  // namespace detail
}  // namespace mixer
