/*
 * Plays sounds and music through SDL_mixer, turning the facade's units (volumes as fractions,
 * music repeats, signed sample sizes) into the library's and most failed calls into Error. open()
 * comes first, as it records the device's real format, from which decode() works out lengths.
 * Sound effects are chunks owned by their Sound::Data; the backend itself owns one music track
 * together with the bytes it streams from.
 */
#include <SDL2/SDL.h>

#include <cmath>

#include "audio/mixer_backend.h"

namespace mixer {

// Runs before the members are destroyed, so a chunk made by adopt_samples() is freed while the
// samples it points into still exist.
Sound::Data::~Data() {
    if (chunk) Mix_FreeChunk(chunk);
}

namespace detail {

namespace {

Uint16 sdl_format(int size) {
    switch (size) {
        case 8:
            return AUDIO_U8;
        case -8:
            return AUDIO_S8;
        case 16:
            return AUDIO_U16SYS;
        case -16:
            return AUDIO_S16SYS;
        case 32:
            return AUDIO_F32SYS;
        default:
            throw Error("unsupported sample size " + std::to_string(size));
    }
}

// Scales to SDL_mixer's 0 to 128: 0.25 gives 32.
int to_sdl_volume(double v) {
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}
// Takes 0.0 to 1.0, as the result must fit a byte; 0.5 gives 127.5, rounded to 128.
Uint8 to_pan(double v) {
    return static_cast<Uint8>(std::lround(v * 255.0));
}

// The facade counts further repeats, SDL_mixer's music counts plays.
int music_plays(int loops) {
    return loops < 0 ? -1 : loops + 1;
}

class SdlBackend : public Backend {
  public:
    void open(const Format& format, int buffer) override {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) throw Error(SDL_GetError());
        Mix_Init(MIX_INIT_OGG);
        if (Mix_OpenAudio(format.frequency, sdl_format(format.size), format.channels, buffer) != 0) {
            // Copied before the subsystem is shut down, since later SDL calls may replace the
            // error text.
            std::string message = Mix_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            throw Error(message);
        }
        int frequency = 0;
        Uint16 actual = 0;
        int channels = 0;
        // The device may differ from the request, so lengths rest on what it reports: 16 bits in 2
        // channels make 4 bytes per frame.
        Mix_QuerySpec(&frequency, &actual, &channels);
        bytes_per_frame_ = (SDL_AUDIO_BITSIZE(actual) / 8) * channels;
        frequency_ = frequency;
    }

    void close() override {
        Mix_HaltChannel(-1);
        // The track has to be freed while the mixer is still open.
        music_unload();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void allocate(int count) override { Mix_AllocateChannels(count); }
    void reserve(int count) override { Mix_ReserveChannels(count); }

    void decode(std::span<const std::uint8_t> bytes, const Format&, Sound::Data& data) override {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        if (!rw) throw Error(SDL_GetError());
        // The 1 hands the stream over to SDL_mixer, which closes it on failure too. The chunk
        // comes back converted to the device's format, so alen counts device bytes.
        data.chunk = Mix_LoadWAV_RW(rw, 1);
        if (!data.chunk) throw Error(Mix_GetError());
        data.length = length_of(data.chunk->alen);
    }

    void adopt_samples(const Format&, Sound::Data& data) override {
        auto* buffer = reinterpret_cast<Uint8*>(data.samples.data());
        auto size = static_cast<Uint32>(data.samples.size() * sizeof(std::int16_t));
        // The chunk points into data.samples without copying, so that vector must not be resized
        // while the chunk lives. The samples are played as they are, with no conversion.
        data.chunk = Mix_QuickLoad_RAW(buffer, size);
        if (!data.chunk) throw Error(Mix_GetError());
    }

    void sound_volume(Sound::Data& data, double volume) override {
        if (data.chunk) Mix_VolumeChunk(data.chunk, to_sdl_volume(volume));
    }

    void play(int channel, const Sound& sound, int loops, int maxtime_ms, int fade_ms) override {
        Mix_Chunk* chunk = sound.data()->chunk;
        // SDL_mixer takes -1 as no time limit. loops passes unchanged because channels, unlike
        // music, count further repeats.
        int ticks = maxtime_ms > 0 ? maxtime_ms : -1;
        int got = fade_ms > 0 ? Mix_FadeInChannelTimed(channel, chunk, loops, fade_ms, ticks)
                              : Mix_PlayChannelTimed(channel, chunk, loops, ticks);
        if (got < 0) throw Error(Mix_GetError());
    }

    void halt(int channel) override { Mix_HaltChannel(channel); }
    void fade_out(int channel, int ms) override { Mix_FadeOutChannel(channel, ms); }
    void pause_all() override { Mix_Pause(-1); }
    void resume_all() override { Mix_Resume(-1); }
    bool playing(int channel) override { return Mix_Playing(channel) != 0; }

    void channel_volume(int channel, double volume, double left, double right) override {
        // Full panning on both sides removes the panning effect altogether.
        Mix_SetPanning(channel, to_pan(left), to_pan(right));
        Mix_Volume(channel, to_sdl_volume(volume));
    }

    void music_load(std::shared_ptr<const std::vector<std::uint8_t>> bytes, const std::string&) override {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
        if (!rw) throw Error(SDL_GetError());
        Mix_Music* loaded = Mix_LoadMUS_RW(rw, 1);
        if (!loaded) throw Error(Mix_GetError());
        // Comes after the new track has loaded, so a failed load leaves the old one in place, and
        // before the new bytes are stored, because it also clears music_bytes_.
        music_unload();
        music_ = loaded;
        // The stream reads from these bytes for as long as the track is loaded.
        music_bytes_ = std::move(bytes);
    }

    void music_unload() override {
        if (music_) {
            // Music is stopped and freed before the bytes are released, as the stream may read
            // them until then.
            Mix_HaltMusic();
            Mix_FreeMusic(music_);
            music_ = nullptr;
        }
        music_bytes_.reset();
    }

    void music_play(int loops, double start, int fade_ms) override {
        if (!music_) throw Error("music not loaded");
        if (Mix_FadeInMusicPos(music_, music_plays(loops), std::max(fade_ms, 0), start) != 0) {
            throw Error(Mix_GetError());
        }
    }

    void music_stop() override { Mix_HaltMusic(); }
    void music_fadeout(int ms) override { Mix_FadeOutMusic(ms); }
    void music_pause() override { Mix_PauseMusic(); }
    void music_unpause() override { Mix_ResumeMusic(); }
    void music_volume(double volume) override { Mix_VolumeMusic(to_sdl_volume(volume)); }
    // -1 asks for the volume without changing it. The answer is in steps of 1/128: 0.3 is stored
    // as 38 and comes back as 0.296875.
    double music_get_volume() override { return Mix_VolumeMusic(-1) / static_cast<double>(MIX_MAX_VOLUME); }
    // SDL_mixer reports paused music as playing, hence the second test.
    bool music_busy() override { return Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0; }

    // After close() there is no track left and this does nothing.
    ~SdlBackend() override { music_unload(); }

  private:
    double length_of(Uint32 bytes) const {
        if (bytes_per_frame_ <= 0 || frequency_ <= 0) return 0.0;
        // 176400 bytes at 4 per frame and 44100 frames a second give 1.0 second.
        return static_cast<double>(bytes) / bytes_per_frame_ / frequency_;
    }

    int bytes_per_frame_ = 4;
    int frequency_ = 44100;
    Mix_Music* music_ = nullptr;
    std::shared_ptr<const std::vector<std::uint8_t>> music_bytes_;
};

}  // namespace

std::unique_ptr<Backend> make_sdl_backend() {
    return std::make_unique<SdlBackend>();
}

}  // namespace detail
}  // namespace mixer
