// OpenAL Soft beneath the positional audio: one device with its context, mono buffers made from
// the WAV images the service writes into its in-memory file area, and positional sources over
// them. Distance fading and Doppler are off, so the game's own gains rule and OpenAL gives
// direction only. Used by audio3d alone (and its tests and benchmark). Main thread only.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace audio3d {

// Enough mono sources for every capped voice with its muffled copy, and a concert's stems.
inline constexpr int MONO_SOURCES = 256;

class Device {
  public:
    // The system's sound output, opened after ALSOFT_CONF names the game's settings file; null
    // when OpenAL cannot be opened. It mixes at `frequency` (0: the system's choice); at the rate
    // of the sounds it plays, nothing is resampled.
    static std::unique_ptr<Device> open_output(int frequency = 0);
    // A device that mixes only when asked: stereo 16-bit frames at `frequency`, head-related
    // filtering on or off. Null when the library lacks the loopback device.
    static std::unique_ptr<Device> open_loopback(int frequency, bool hrtf);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    bool hrtf() const;
    // The name of the filter data set in use ("" without head-related filtering).
    std::string hrtf_name() const;
    bool loopback() const { return loopback_; }
    // Mixes out.size() / 2 stereo frames into `out` (a loopback device only; others leave it).
    void render(std::span<std::int16_t> out);
    // Listener position and its forward and up vectors.
    void set_listener(double x, double y, double z, double fx, double fy, double fz, double ux, double uy,
                      double uz);

  private:
    Device(ALCdevice* device, ALCcontext* context, bool loopback);

    ALCdevice* device_;
    ALCcontext* context_;
    bool loopback_;
    // What OpenAL was last told, so an unchanged listener is not sent again.
    std::array<float, 9> listener_{};
    bool listener_set_ = false;
};

// One mono 16-bit buffer of samples.
class Buffer {
  public:
    // The samples of a mono 16-bit PCM WAV image; null for anything else.
    static std::shared_ptr<const Buffer> from_wav(std::span<const std::uint8_t> wav);
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    ALuint id() const { return id_; }
    double seconds() const { return seconds_; }

  private:
    Buffer(ALuint id, double seconds) : id_(id), seconds_(seconds) {}
    ALuint id_;
    double seconds_;
};

// A positional sound: one source over one buffer, which it keeps alive.
class Sound3D {
  public:
    // Null when no source can be had (every one is taken).
    static std::shared_ptr<Sound3D> make(std::shared_ptr<const Buffer> buffer);
    ~Sound3D();
    Sound3D(const Sound3D&) = delete;
    Sound3D& operator=(const Sound3D&) = delete;

    double length() const { return buffer_->seconds(); }
    void set_min_distance(double d);
    void set_position(double x, double y, double z);
    void set_volume(double v);
    double volume() const { return volume_; }
    bool playing() const;
    // Seconds into the sound; a position set while stopped takes effect at the next play.
    double get_time() const;
    void set_time(double t);
    void play();
    void stop();

  private:
    Sound3D(ALuint source, std::shared_ptr<const Buffer> buffer)
        : source_(source), buffer_(std::move(buffer)) {}
    ALuint source_;
    std::shared_ptr<const Buffer> buffer_;
    double volume_ = 1.0;
    // Every change makes OpenAL recompute the source and cross-fade its filters over the next
    // mix, so an unchanged place is not sent again.
    std::array<float, 3> position_{};
    bool placed_ = false;
};

}  // namespace audio3d
