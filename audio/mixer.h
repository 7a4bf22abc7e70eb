// The mixer for the sound library, speech and world sounds: sounds, numbered channels (0 reserved
// for speech) and the one music stream. The real adapter is SDL2_mixer; the recording double
// (use_recording_mixer) plays nothing, records every action and keeps channels busy for the
// sound's length on the game clock. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mixer {

// The mixer's own failure: not open, bytes it cannot decode, a device that cannot be opened.
class Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A format's sample size of signed 16-bit samples, the one the game's sounds are made and decoded in.
inline constexpr int SIGNED_16_BIT = -16;

struct Format {
    int frequency = 0;
    int size = 0;  // bits per sample, negative for signed samples (SIGNED_16_BIT)
    int channels = 0;
};

// The mixer's channels: as it opens, while the window loads (the loading screens' few sounds, and
// the refusal of a second copy), and once the game starts (the world's many loops and cues).
inline constexpr int CHANNELS_AT_OPEN = 8;
inline constexpr int CHANNELS_WHILE_LOADING = 16;
inline constexpr int CHANNELS_OF_THE_GAME = 128;

// Opens the mixer with CHANNELS_AT_OPEN channels; does nothing when it is open already. Throws
// Error when it cannot.
void init(int frequency = 44100, int size = SIGNED_16_BIT, int channels = 2, int buffer = 2048);
// Stops everything, drops the music and closes the mixer. Sounds stay usable after a new init.
void quit();
bool is_init();
std::optional<Format> get_init();

// The number of channels; CHANNELS_AT_OPEN after init. Playing channels beyond a smaller count are stopped.
void set_num_channels(int count);
int get_num_channels();

// Keeps channels 0 to count - 1 out of the free-channel search. The reservation is kept when
// the mixer is closed and opened again, so speech keeps its channel across a restart.
void set_reserved(int count);
int get_reserved();

class Channel;

// A shared handle to one decoded sound; copies are the same sound (== compares identity).
class Sound {
  public:
    struct Data;

    Sound() = default;
    // Decodes an OGG or WAV file held in memory into the mixer's format. Throws Error.
    static Sound from_bytes(std::span<const std::uint8_t> bytes, std::string name = {});
    // Samples at the mixer's rate, interleaved when `channels` is 2; mono is spread to both
    // sides of a stereo mixer. Throws Error when the mixer is not open.
    static Sound from_samples(std::vector<std::int16_t> samples, int channels, std::string name = {});

    explicit operator bool() const { return data_ != nullptr; }
    bool operator==(const Sound& other) const { return data_ == other.data_; }

    // A label for logs and the recording double (the archive path of a cue).
    const std::string& name() const;
    void set_name(std::string name);

    double get_length() const;  // seconds
    void set_volume(double volume);
    double get_volume() const;

    // Plays on a free unreserved channel at full channel volume, centred; none when every
    // channel is busy. loops: further repeats, -1 without end; maxtime_ms 0: no limit.
    std::optional<Channel> play(int loops = 0, int maxtime_ms = 0, int fade_ms = 0) const;
    // Stops every channel that plays this sound.
    void stop() const;

    // The samples in the mixer's format, interleaved: 16-bit, get_init()->channels per frame.
    std::span<const std::int16_t> samples() const;

    const std::shared_ptr<Data>& data() const { return data_; }
    explicit Sound(std::shared_ptr<Data> data) : data_(std::move(data)) {}

  private:
    std::shared_ptr<Data> data_;
};

// Decodes an OGG or WAV file in memory to 16-bit samples in `format`, ready for
// Sound::from_samples. Safe on any thread, so long files can be decoded off the main thread.
// Throws Error.
std::vector<std::int16_t> decode_samples(std::span<const std::uint8_t> bytes, const Format& format);
// Part `index` of `count` of decode_samples' result, so that one long file keeps several threads
// busy: the parts joined in order are exactly the whole. Nothing when the file cannot be split
// (a WAV, a chained or unseekable stream, one too short for the parts); decode it whole then.
std::optional<std::vector<std::int16_t>> decode_samples_part(std::span<const std::uint8_t> bytes,
                                                             const Format& format, std::size_t index,
                                                             std::size_t count);

class Channel {
  public:
    explicit Channel(int index) : index_(index) {}
    int index() const { return index_; }
    bool operator==(const Channel& other) const = default;

    // Plays `sound` here, cutting what played (reserved channels too).
    void play(const Sound& sound, int loops = 0, int maxtime_ms = 0, int fade_ms = 0) const;
    void stop() const;
    void fadeout(int ms) const;
    // True while a sound plays here (a paused one counts).
    bool get_busy() const;
    // The sound playing here, or no sound.
    Sound get_sound() const;
    // A number given to each play when it starts, unique for the run (0 while nothing plays), so
    // a holder of an earlier play can tell that the channel has been given to another.
    std::uint64_t play_serial() const;
    // One volume for both sides.
    void set_volume(double volume) const;
    // A volume for each side: the channel plays at full volume, panned left and right.
    void set_volume(double left, double right) const;
    // The channel's own volume (1.0 after the two-sided form).
    double get_volume() const;

  private:
    int index_;
};

Channel channel(int index);
// A channel that plays nothing, among the unreserved ones; with force, the unreserved channel
// that has played longest when all are busy.
std::optional<Channel> find_channel(bool force = false);

// Whole-mixer operations on every channel (not the music). Hooks added for each run first, in
// the order added; a hook's failure is logged and the operation still runs. The three lists are
// slots of the hook record (`mixer::stop_hooks`, ...), each entry kept with the place that added it.
void stop();
void pause();
void unpause();
void fadeout(int ms);
void add_stop_hook(std::function<void()> hook, std::source_location at = std::source_location::current());
void add_pause_hook(std::function<void()> hook, std::source_location at = std::source_location::current());
void add_unpause_hook(std::function<void()> hook, std::source_location at = std::source_location::current());

// The one music stream, played from a file held in memory.
namespace music {
// Takes the file's bytes and keeps them while the track is loaded. The track before is dropped
// only once the new one has loaded; on Error the old one stays.
void load(std::vector<std::uint8_t> bytes, std::string name = {});
void unload();
// loops: further repeats, -1 without end. start: seconds into the track.
void play(int loops = 0, double start = 0.0, int fade_ms = 0);
void stop();
void fadeout(int ms);
void pause();
void unpause();
void set_volume(double volume);
double get_volume();
// True while the track plays and is not paused.
bool get_busy();
}  // namespace music

// Selects the recording double for the rest of the process. Call before init().
void use_recording_mixer();
bool is_recording();

// What the recording double saw, in order.
struct Action {
    enum class Kind {
        play,
        stop,
        fadeout,
        volume,
        stop_all,
        pause_all,
        unpause_all,
        fadeout_all,
        music_load,
        music_play,
        music_stop,
        music_fadeout,
        music_pause,
        music_unpause,
        music_volume,
    };
    Kind kind = Kind::play;
    double time = 0.0;  // game_clock::now() when it happened
    std::string sound;  // the sound's or the track's name
    int channel = -1;
    // A play: the channel's side volumes as last set while that play lasted.
    // A volume action: the side volumes it set.
    double left = 1.0;
    double right = 1.0;
    double sound_volume = 1.0;  // the sound's own volume when it started
    int loops = 0;
    int maxtime_ms = 0;
    int fade_ms = 0;  // fade-in of a play, length of a fade-out
    double start = 0.0;
    double volume = 1.0;  // music_volume
};
const std::vector<Action>& recorded();
std::vector<Action> plays_of(std::string_view name);
std::optional<Action> last_play_of(std::string_view name);
void clear_recorded();

// State of the process: the open device, the adapter chosen (SDL2_mixer or the recording double),
// the channels kept for speech, the hooks of the whole-mixer operations and what the double
// recorded. Shutting down closes the mixer and puts all of it back as a fresh process has it.
void shut_down();

}  // namespace mixer
