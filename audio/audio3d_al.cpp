/*
 * Plays mono sounds at points in space through OpenAL, either to the sound card or into a caller's
 * memory through a loopback device. A Device has to be opened first, because it makes its context
 * current and the buffer, source and listener calls act on the current context. Buffer::from_wav
 * uploads the samples and Sound3D::make attaches them to a source. Sounds and buffers should be
 * gone before their Device, since their destructors call OpenAL as well.
 */
#include "audio/audio3d_al.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>

#include <cstring>
#include <vector>

#include "audio/alsoft_conf.h"

namespace audio3d {

namespace {

// Built byte by byte, so it works at any alignment and on any host byte order: 44 AC 00 00 gives
// 44100. The casts come before the shifts because a top byte of 0x80 or more would overflow a
// signed int.
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// The context over an open device, current and configured; the device is closed when none can
// be made.
ALCcontext* make_context(ALCdevice* device, const ALCint* attrs) {
    // Takes over the device on failure: it is closed here, so callers just return. The context is
    // destroyed first because a device that still has one cannot be closed.
    ALCcontext* context = alcCreateContext(device, attrs);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    // Both settings belong to the current context, so they follow alcMakeContextCurrent. With no
    // distance model OpenAL does not quieten far sources; loudness comes from the gain given to
    // set_volume.
    alDistanceModel(AL_NONE);
    alDopplerFactor(0.0f);
    return context;
}

}  // namespace

Device::Device(ALCdevice* device, ALCcontext* context, bool loopback)
    : device_(device), context_(context), loopback_(loopback) {}

std::unique_ptr<Device> Device::open_output(int frequency) {
    alsoft_conf::point_openal_at_settings();
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return nullptr;
    // The list is key and value pairs ended by a zero. When frequency is zero or less, the key
    // slot itself becomes that zero, the list ends early and the device chooses its own rate.
    const ALCint attrs[] = {ALC_MONO_SOURCES, MONO_SOURCES, frequency > 0 ? ALC_FREQUENCY : 0, frequency, 0};
    ALCcontext* context = make_context(device, attrs);
    if (!context) return nullptr;
    return std::unique_ptr<Device>(new Device(device, context, false));
}

std::unique_ptr<Device> Device::open_loopback(int frequency, bool hrtf) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device) return nullptr;
    // A loopback device has no hardware to take a format from, so channels, sample type and rate
    // must be given. render depends on this being stereo with 16-bit samples.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_SHORT_SOFT,
                            ALC_FREQUENCY,
                            frequency,
                            ALC_HRTF_SOFT,
                            hrtf ? ALC_TRUE : ALC_FALSE,
                            ALC_MONO_SOURCES,
                            MONO_SOURCES,
                            0};
    ALCcontext* context = make_context(device, attrs);
    if (!context) return nullptr;
    return std::unique_ptr<Device>(new Device(device, context, true));
}

// The context is released before it is destroyed, and destroyed before the device closes. If
// another context is current by now, it stays current.
Device::~Device() {
    if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

// Asks the device instead of remembering what was requested, since a request for HRTF can be
// refused. The status starts as disabled, so a query that writes nothing reads as off.
bool Device::hrtf() const {
    ALCint status = ALC_HRTF_DISABLED_SOFT;
    alcGetIntegerv(device_, ALC_HRTF_STATUS_SOFT, 1, &status);
    return status == ALC_HRTF_ENABLED_SOFT || status == ALC_HRTF_REQUIRED_SOFT ||
           status == ALC_HRTF_HEADPHONES_DETECTED_SOFT;
}

std::string Device::hrtf_name() const {
    if (!hrtf()) return "";
    const ALCchar* name = alcGetString(device_, ALC_HRTF_SPECIFIER_SOFT);
    return name ? name : "";
}

// OpenAL counts frames of two samples, so a span of 1024 gets 512 frames and an odd last sample
// stays untouched. On an ordinary output device the span is left as it was.
void Device::render(std::span<std::int16_t> out) {
    if (!loopback_ || out.size() < 2) return;
    alcRenderSamplesSOFT(device_, out.data(), static_cast<ALCsizei>(out.size() / 2));
}

void Device::set_listener(double x, double y, double z, double fx, double fy, double fz, double ux, double uy,
                          double uz) {
    const std::array<float, 9> now{static_cast<float>(x),  static_cast<float>(y),  static_cast<float>(z),
                                   static_cast<float>(fx), static_cast<float>(fy), static_cast<float>(fz),
                                   static_cast<float>(ux), static_cast<float>(uy), static_cast<float>(uz)};
    // Compared after rounding to float, the precision OpenAL receives, so a listener at rest costs
    // no calls. listener_set_ lets the first call through whatever listener_ holds.
    if (listener_set_ && now == listener_) return;
    listener_ = now;
    listener_set_ = true;
    alListener3f(AL_POSITION, now[0], now[1], now[2]);
    alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    // The six floats from index 3 on are the forward vector followed by the up vector, the order
    // AL_ORIENTATION expects.
    alListenerfv(AL_ORIENTATION, now.data() + 3);
}

// Walks the RIFF chunks until it runs out, picking up the format and the samples in whichever
// order they come and skipping the rest. Anything but 16-bit mono PCM gives null, as does a failed
// upload.
std::shared_ptr<const Buffer> Buffer::from_wav(std::span<const std::uint8_t> wav) {
    if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) != 0 ||
        std::memcmp(wav.data() + 8, "WAVE", 4) != 0)
        return nullptr;
    std::size_t at = 12;
    int rate = 0;
    bool mono16 = false;
    std::span<const std::uint8_t> data;
    bool have_data = false;
    while (at + 8 <= wav.size()) {
        const std::uint8_t* chunk = wav.data() + at;
        std::size_t size = le32(chunk + 4);
        std::size_t body = at + 8;
        // The loop condition guarantees that body is within the file, so the subtraction cannot
        // wrap. A chunk that claims more bytes than remain rejects the whole file.
        if (size > wav.size() - body) return nullptr;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            // Offsets count from the chunk header, so the format body starts at 8: format tag 1
            // (PCM), one channel at 10, the rate at 12 and 16 bits at 22. The size test of 16
            // keeps these reads inside the chunk.
            mono16 = le16(chunk + 8) == 1 && le16(chunk + 10) == 1 && le16(chunk + 22) == 16;
            rate = static_cast<int>(le32(chunk + 12));
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = wav.subspan(body, size);
            have_data = true;
        }
        // RIFF pads odd chunks to an even length: a 5-byte body at 20 puts the next chunk at 26.
        at = body + size + (size & 1);
    }
    if (!mono16 || rate <= 0 || !have_data) return nullptr;
    ALuint id = 0;
    // Clears any error left by earlier calls, so the check below speaks for alGenBuffers alone.
    alGetError();
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) return nullptr;
    // Drops an odd last byte, since a sample takes two: 1001 bytes become 1000, or 500 samples.
    // The duration below follows from the same count, so 88200 bytes at 44100 Hz last one second.
    std::size_t bytes = data.size() & ~std::size_t{1};
    alBufferData(id, AL_FORMAT_MONO16, data.data(), static_cast<ALsizei>(bytes), rate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &id);
        return nullptr;
    }
    return std::shared_ptr<const Buffer>(new Buffer(id, static_cast<double>(bytes / 2) / rate));
}

Buffer::~Buffer() {
    alDeleteBuffers(1, &id_);
}

std::shared_ptr<Sound3D> Sound3D::make(std::shared_ptr<const Buffer> buffer) {
    if (!buffer) return nullptr;
    ALuint source = 0;
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return nullptr;
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer->id()));
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcei(source, AL_LOOPING, AL_FALSE);
    return std::shared_ptr<Sound3D>(new Sound3D(source, std::move(buffer)));
}

// The buffer is detached because OpenAL will not delete one that is still attached to a source.
Sound3D::~Sound3D() {
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
}

void Sound3D::set_min_distance(double d) {
    alSourcef(source_, AL_REFERENCE_DISTANCE, static_cast<float>(d));
}

void Sound3D::set_position(double x, double y, double z) {
    const std::array<float, 3> at{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    // Skips the OpenAL call when the point is unchanged as floats; placed_ makes sure the first
    // position is sent.
    if (placed_ && at == position_) return;
    position_ = at;
    placed_ = true;
    alSource3f(source_, AL_POSITION, at[0], at[1], at[2]);
}

void Sound3D::set_volume(double v) {
    // The comparison uses float because that is what OpenAL receives, while volume_ is updated to
    // the full double even when no call is made.
    const bool same = static_cast<float>(v) == static_cast<float>(volume_);
    volume_ = v;
    if (same) return;
    alSourcef(source_, AL_GAIN, static_cast<float>(v));
}

// A paused or never started source also counts as not playing.
bool Sound3D::playing() const {
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

double Sound3D::get_time() const {
    ALfloat t = 0.0f;
    alGetSourcef(source_, AL_SEC_OFFSET, &t);
    return t;
}

void Sound3D::set_time(double t) {
    alSourcef(source_, AL_SEC_OFFSET, static_cast<float>(t));
}

void Sound3D::play() {
    // OpenAL starts a stopped source from the top unless a position was set since it stopped.
    alSourcePlay(source_);
}

void Sound3D::stop() {
    alSourceStop(source_);
}

}  // namespace audio3d
