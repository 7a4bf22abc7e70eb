/*
 * Keeps the state of one audio mixer and passes the work to a backend, either SDL or one that
 * records the calls. Once init has set open_format, sounds are built in that format, and a play
 * goes from a Sound to a free channel, into that channel's slot and on to the backend. The slots
 * remember what was started, when and how loud; whether a channel is still playing is asked of the
 * backend each time. While the mixer is closed, making or playing a sound throws, but most other
 * calls do nothing or return a neutral value.
 */
#include "audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/mixer_backend.h"
#include "base/errlog.h"
#include "base/game_clock.h"
#include "base/hook_slots.h"
#include "base/state_record.h"

namespace mixer {

namespace {

// The sound stays here after it has played to its end, so readers must first ask the backend
// whether the channel is playing. `started` is game-clock time and decides which channel
// find_channel gives up.
struct Slot {
    Sound sound;
    std::uint64_t serial = 0;
    double started = 0.0;
    double volume = 1.0;
    double left = 1.0;
    double right = 1.0;
};

// Made at first use and kept across quit, so a later init reuses it. Only use_recording_mixer and
// shut_down drop it.
std::unique_ptr<detail::Backend> current_backend;
bool recording = false;
std::optional<Format> open_format;
// The count as asked for, which may exceed the number of channels; effective_reserved cuts it
// down. With 8 asked and 4 channels, 4 are reserved, and after growing to 16 channels all 8 are.
int reserved = 0;
std::vector<Slot> slots;
std::uint64_t plays_started = 0;
// What the mixer's stop, pause and unpause run first: the positional audio's own.
gravindor::hook_slots::HookList<void()> stop_hooks;
gravindor::hook_slots::HookList<void()> pause_hooks;
gravindor::hook_slots::HookList<void()> unpause_hooks;
const gravindor::hook_slots::Register mixer_slots =
    GRAVINDOR_HOOK_SLOTS("mixer::", stop_hooks, pause_hooks, unpause_hooks);

// The `recording` flag is read only when a backend is made, so changing the flag has no effect
// until the existing one is dropped.
detail::Backend& backend() {
    if (!current_backend)
        current_backend = recording ? detail::make_recording_backend() : detail::make_sdl_backend();
    return *current_backend;
}

const Format& require_open() {
    if (!open_format) throw Error("mixer not initialized");
    return *open_format;
}

// The game's sounds are signed 16-bit samples: `refusal` says what needs them.
void require_signed_16_bit(const Format& format, const char* refusal) {
    if (format.size != SIGNED_16_BIT) throw Error(refusal);
}

// Also false while the mixer is closed. A Channel is little more than an index, so one kept past
// quit or a cut in channels turns harmless through this check.
bool valid_channel(int index) {
    return open_format && index >= 0 && index < static_cast<int>(slots.size());
}

// What the mixer keeps of a channel that valid_channel allowed.
Slot& slot_of(int index) {
    return slots[static_cast<std::size_t>(index)];
}

// The two-sided volume of the SDL adapter is a byte per side, so a value outside 0 to 1 would
// wrap around into a wrong loudness: clamp first.
double unit(double v) {
    // Written as a negation so that NaN gives 0 as well: -0.2 and NaN become 0, and 1.5 becomes 1.
    if (!(v > 0.0)) return 0.0;
    return std::min(v, 1.0);
}

int effective_reserved() {
    return std::min(reserved, static_cast<int>(slots.size()));
}

// Takes the lowest idle channel above the reserved ones, so a reserved channel is used only when a
// caller names it. There is no result when all are busy or reserved.
std::optional<int> free_channel() {
    for (int i = effective_reserved(); i < static_cast<int>(slots.size()); ++i) {
        if (!backend().playing(i)) return i;
    }
    return std::nullopt;
}

// A hook that throws a std::exception is logged and the next ones still run, so one failure does
// not keep the mixer from stopping or pausing.
void run_hooks(const gravindor::hook_slots::HookList<void()>& hooks, const char* what) {
    for (const auto& hook : hooks.entries()) {
        try {
            hook.fn();
        } catch (const std::exception& e) {
            errlog::log("mixer", std::string(what) + " hook failed: " + e.what());
        }
    }
}

}  // namespace

void init(int frequency, int size, int channels, int buffer) {
    // A second init is ignored even if it asks for another format; quit must come first.
    if (open_format) return;
    Format format{frequency, size, channels};
    backend().open(format, buffer);
    // Set only after the backend has opened. If open throws, the mixer still counts as closed and
    // init can be tried again.
    open_format = format;
    slots.assign(CHANNELS_AT_OPEN, Slot{});
    backend().allocate(CHANNELS_AT_OPEN);
    backend().reserve(reserved);
}

// The backend closes before the slots let go of their sounds, since a slot may be the last holder
// of samples still being played. The reserved count, the hooks and the backend object stay for the
// next init.
void quit() {
    if (!open_format) return;
    backend().close();
    slots.clear();
    open_format.reset();
}

bool is_init() {
    return open_format.has_value();
}

std::optional<Format> get_init() {
    return open_format;
}

// A negative count is taken as 0. The slots that remain keep their contents, and the reserved
// count is sent again because the number that can take effect depends on how many channels there
// are.
void set_num_channels(int count) {
    require_open();
    count = std::max(count, 0);
    backend().allocate(count);
    slots.resize(static_cast<std::size_t>(count));
    backend().reserve(effective_reserved());
}

int get_num_channels() {
    return open_format ? static_cast<int>(slots.size()) : 0;
}

// May be called before init: the count is remembered and sent when the mixer opens.
void set_reserved(int count) {
    reserved = std::max(count, 0);
    if (open_format) backend().reserve(effective_reserved());
}

int get_reserved() {
    return open_format ? effective_reserved() : reserved;
}

Sound Sound::from_bytes(std::span<const std::uint8_t> bytes, std::string name) {
    const Format& format = require_open();
    auto data = std::make_shared<Data>();
    data->name = std::move(name);
    backend().decode(bytes, format, *data);
    return Sound(std::move(data));
}

// Brings the samples to the mixer's channel count but not to its rate: they are taken to be at the
// mixer's frequency already. Throws when the mixer is closed or not 16-bit, or for an odd number
// of stereo samples.
Sound Sound::from_samples(std::vector<std::int16_t> samples, int channels, std::string name) {
    const Format& format = require_open();
    require_signed_16_bit(format, "sounds from samples need a signed 16-bit mixer");
    if (channels != 1 && channels != 2) throw Error("sounds from samples must be mono or stereo");
    if (channels == 2 && samples.size() % 2 != 0) throw Error("stereo samples must come in pairs");
    auto data = std::make_shared<Data>();
    data->name = std::move(name);
    if (channels == format.channels) {
        data->samples = std::move(samples);
    } else if (channels == 1) {
        data->samples.reserve(samples.size() * static_cast<std::size_t>(format.channels));
        for (auto s : samples)
            data->samples.insert(data->samples.end(), static_cast<std::size_t>(format.channels), s);
    } else {
        data->samples.reserve(samples.size() / 2);
        for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
            // The two samples are added as int, so 32767 + 32767 does not overflow. The halving
            // rounds toward zero: 3 and -6 give -1.
            data->samples.push_back(static_cast<std::int16_t>((samples[i] + samples[i + 1]) / 2));
        }
    }
    // A frame is one sample per channel: 88200 stereo samples are 44100 frames, which is 1.0 s at
    // 44100 Hz.
    std::size_t frames = data->samples.size() / static_cast<std::size_t>(format.channels);
    data->length = static_cast<double>(frames) / format.frequency;
    backend().adopt_samples(format, *data);
    return Sound(std::move(data));
}

const std::string& Sound::name() const {
    static const std::string none;
    return data_ ? data_->name : none;
}

void Sound::set_name(std::string name) {
    if (data_) data_->name = std::move(name);
}

double Sound::get_length() const {
    return data_ ? data_->length : 0.0;
}

// The volume lives in the Data, not in this handle, so it is the same for every Sound that shares
// the Data and applies besides the channel's own volume.
void Sound::set_volume(double volume) {
    if (!data_) return;
    data_->volume = unit(volume);
    backend().sound_volume(*data_, data_->volume);
}

double Sound::get_volume() const {
    return data_ ? data_->volume : 0.0;
}

// A closed mixer throws, but an empty sound or the lack of a free channel just gives no channel,
// so callers must check the result.
std::optional<Channel> Sound::play(int loops, int maxtime_ms, int fade_ms) const {
    require_open();
    if (!data_) return std::nullopt;
    auto index = free_channel();
    if (!index) return std::nullopt;
    Channel chosen(*index);
    // A channel keeps the panning of an earlier play; a sound started here begins centred at
    // full volume, and callers set their own volumes after.
    chosen.set_volume(1.0);
    chosen.play(*this, loops, maxtime_ms, fade_ms);
    return chosen;
}

void Sound::stop() const {
    if (!data_ || !open_format) return;
    for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
        // The slot alone is not enough, as it may name a sound that has already ended. Reserved
        // channels are searched too.
        if (slots[i].sound == *this && backend().playing(i)) Channel(i).stop();
    }
}

std::span<const std::int16_t> Sound::samples() const {
    if (!data_) return {};
    if (data_->chunk && data_->samples.empty()) {
        // alen counts bytes, so 8 bytes are 4 samples. The span owns nothing and must not outlive
        // the sound's data.
        return {reinterpret_cast<const std::int16_t*>(data_->chunk->abuf),
                data_->chunk->alen / sizeof(std::int16_t)};
    }
    return data_->samples;
}

// Goes by the format it is given and does not ask whether the mixer is open; the same holds for
// decode_samples_part.
std::vector<std::int16_t> decode_samples(std::span<const std::uint8_t> bytes, const Format& format) {
    require_signed_16_bit(format, "samples are decoded for a signed 16-bit mixer");
    return detail::decode_file(bytes, format.frequency, format.channels);
}

std::optional<std::vector<std::int16_t>> decode_samples_part(std::span<const std::uint8_t> bytes,
                                                             const Format& format, std::size_t index,
                                                             std::size_t count) {
    require_signed_16_bit(format, "samples are decoded for a signed 16-bit mixer");
    return detail::decode_file_part(bytes, format.frequency, format.channels, index, count);
}

// Unlike the other Channel methods, this throws for a bad index or a closed mixer. An empty sound
// returns early and leaves the channel as it was. Reserved channels are accepted.
void Channel::play(const Sound& sound, int loops, int maxtime_ms, int fade_ms) const {
    require_open();
    if (!valid_channel(index_)) throw Error("invalid channel " + std::to_string(index_));
    if (!sound) return;
    Slot& slot = slot_of(index_);
    slot.sound = sound;
    // Counted up before use, so the first play is 1 and 0 stays free to mean "not playing" in
    // play_serial.
    slot.serial = ++plays_started;
    slot.started = game_clock::now();
    backend().play(index_, sound, loops, maxtime_ms, fade_ms);
}

// A caller that keeps the number can tell whether the channel still plays its sound or has since
// been given to another play.
std::uint64_t Channel::play_serial() const {
    if (!get_busy()) return 0;
    return slot_of(index_).serial;
}

void Channel::stop() const {
    if (!valid_channel(index_)) return;
    backend().halt(index_);
    slot_of(index_).sound = Sound{};
}

void Channel::fadeout(int ms) const {
    if (valid_channel(index_)) backend().fade_out(index_, ms);
}

bool Channel::get_busy() const {
    return valid_channel(index_) && backend().playing(index_);
}

Sound Channel::get_sound() const {
    if (!get_busy()) return Sound{};
    return slot_of(index_).sound;
}

// Also puts the channel back to the centre, undoing an earlier left and right setting.
void Channel::set_volume(double volume) const {
    if (!valid_channel(index_)) return;
    Slot& slot = slot_of(index_);
    slot.volume = unit(volume);
    slot.left = 1.0;
    slot.right = 1.0;
    backend().channel_volume(index_, slot.volume, 1.0, 1.0);
}

// Sets the single volume to 1.0, so after set_volume(0.2, 0.6) get_volume returns 1.0 and not a
// mean of the sides.
void Channel::set_volume(double left, double right) const {
    if (!valid_channel(index_)) return;
    Slot& slot = slot_of(index_);
    slot.volume = 1.0;
    slot.left = unit(left);
    slot.right = unit(right);
    backend().channel_volume(index_, 1.0, slot.left, slot.right);
}

double Channel::get_volume() const {
    return valid_channel(index_) ? slot_of(index_).volume : 0.0;
}

Channel channel(int index) {
    return Channel(index);
}

// With force, a busy channel may be returned: the unreserved one that started earliest, and the
// lowest index among equal times. It is not stopped here. Even with force there is no result when
// every channel is reserved.
std::optional<Channel> find_channel(bool force) {
    if (!open_format) return std::nullopt;
    if (auto index = free_channel()) return Channel(*index);
    if (!force) return std::nullopt;
    int oldest = -1;
    double oldest_start = std::numeric_limits<double>::infinity();
    for (int i = effective_reserved(); i < static_cast<int>(slots.size()); ++i) {
        if (slots[i].started < oldest_start) {
            oldest_start = slots[i].started;
            oldest = i;
        }
    }
    if (oldest < 0) return std::nullopt;
    return Channel(oldest);
}

// The hooks run before the check, so they are called even while the mixer is closed. Index -1
// stands for all channels, and every slot is emptied to match.
void stop() {
    run_hooks(stop_hooks, "stop");
    if (!open_format) return;
    backend().halt(-1);
    for (auto& slot : slots) slot.sound = Sound{};
}

void pause() {
    run_hooks(pause_hooks, "pause");
    if (open_format) backend().pause_all();
}

void unpause() {
    run_hooks(unpause_hooks, "unpause");
    if (open_format) backend().resume_all();
}

void fadeout(int ms) {
    if (open_format) backend().fade_out(-1, ms);
}

void add_stop_hook(std::function<void()> hook, std::source_location at) {
    stop_hooks.add(nullptr, std::move(hook), at);
}
void add_pause_hook(std::function<void()> hook, std::source_location at) {
    pause_hooks.add(nullptr, std::move(hook), at);
}
void add_unpause_hook(std::function<void()> hook, std::source_location at) {
    unpause_hooks.add(nullptr, std::move(hook), at);
}

namespace music {

// load and play throw while the mixer is closed; the other music calls then do nothing, or return
// 0 or false. The bytes are handed over in a shared pointer, so the backend can hold them without
// a copy.
void load(std::vector<std::uint8_t> bytes, std::string name) {
    require_open();
    backend().music_load(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)), name);
}

void unload() {
    if (open_format) backend().music_unload();
}

void play(int loops, double start, int fade_ms) {
    require_open();
    backend().music_play(loops, start, fade_ms);
}

void stop() {
    if (open_format) backend().music_stop();
}

void fadeout(int ms) {
    if (open_format) backend().music_fadeout(ms);
}

void pause() {
    if (open_format) backend().music_pause();
}

void unpause() {
    if (open_format) backend().music_unpause();
}

void set_volume(double volume) {
    if (open_format) backend().music_volume(unit(volume));
}

double get_volume() {
    return open_format ? backend().music_get_volume() : 0.0;
}

bool get_busy() {
    return open_format && backend().music_busy();
}

}  // namespace music

// Closes the mixer through the backend that opened it and then drops that backend, so the next use
// makes a recording one. init has to be called again afterwards.
void use_recording_mixer() {
    if (open_format) quit();
    recording = true;
    current_backend.reset();
}

bool is_recording() {
    return recording;
}

const std::vector<Action>& recorded() {
    return detail::recording_log();
}

// Returns copies, oldest first, which outlast clear_recorded; recorded gives a reference to the
// log itself.
std::vector<Action> plays_of(std::string_view name) {
    std::vector<Action> out;
    for (const auto& a : detail::recording_log()) {
        if (a.kind == Action::Kind::play && a.sound == name) out.push_back(a);
    }
    return out;
}

std::optional<Action> last_play_of(std::string_view name) {
    const auto& log = detail::recording_log();
    for (auto it = log.rbegin(); it != log.rend(); ++it) {
        if (it->kind == Action::Kind::play && it->sound == name) return *it;
    }
    return std::nullopt;
}

void clear_recorded() {
    detail::recording_log().clear();
}

// quit must come before the reset: its close goes through backend(), which would make a new
// backend if the old one were gone. The stop hooks are dropped without being run.
void shut_down() {
    quit();
    current_backend.reset();
    recording = false;
    reserved = 0;
    plays_started = 0;
    stop_hooks.clear();
    pause_hooks.clear();
    unpause_hooks.clear();
    clear_recorded();
}

}  // namespace mixer

namespace mixer {
namespace {
// Lists the variables that shut_down puts back to their starting values, and stands below them so
// that they are constructed first.
const state_record::Register mixer_process_state = GRAVINDOR_STATE(
    "mixer::(anonymous namespace)::", Lasts::process, Stage::mixer, [] { mixer::shut_down(); },
    current_backend, recording, open_format, reserved, slots, plays_started, stop_hooks, pause_hooks,
    unpause_hooks);
}  // namespace
}  // namespace mixer
