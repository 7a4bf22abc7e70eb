// Handles, stereo placement, bearings and the hooks the world sounds install.

#include <cmath>
#include <numbers>

#include "audio/sounds.h"
#include "base/hook_slots.h"
#include "core/game_state.h"
#include "npcs/greetings.h"
#include "window/speech_routing.h"
#include "world/maps.h"
#include "world/world_objects.h"
#include "world_sound/world_sound.h"

namespace gravindor {

namespace {

// Starts world sounds and works out where they lie from the hero's point of view. play_world()
// tries the positional audio's slot first and falls back to a stereo channel, and both come back
// as a SoundHandle that callers drive alike. Angles are in degrees clockwise from north, matching
// atan2(dx, dy), and the hero's facing is subtracted to get a relative bearing. The same facing
// feeds the spoken bearings and the stereo split, so words and sound agree. clear_world_sounds()
// is the joint reset for the loops, mutterings and fixtures.
double facing_angle() {
    for (std::size_t i = 0; i < HEAD8.size(); ++i)
        if (HEAD8[i] == player.facing) return 45.0 * static_cast<double>(i);
    return 0.0;
}

// Knows the four straight directions; a diagonal gives nothing, which direction_volume() turns
// into silence.
std::optional<std::string> opposite(std::string_view f) {
    if (f == "up") return "down";
    if (f == "down") return "up";
    if (f == "left") return "right";
    if (f == "right") return "left";
    return std::nullopt;
}

// Whatever is not "up", "down" or "left" counts as "right". direction_volume() has ruled out other
// facings through opposite() before it asks.
std::string side_left(std::string_view f) {
    if (f == "up") return "left";
    if (f == "down") return "right";
    if (f == "left") return "down";
    return "up";
}

std::string side_right(std::string_view f) {
    if (f == "up") return "right";
    if (f == "down") return "left";
    if (f == "left") return "up";
    return "down";
}

}  // namespace

// ---- Handles

SoundHandle SoundHandle::stereo(mixer::Channel ch, mixer::Sound sound) {
    SoundHandle h;
    h.channel_ = ch;
    h.sound_ = std::move(sound);
    // The serial identifies this one play, so it has to be read before anything else starts on the
    // channel.
    h.serial_ = ch.play_serial();
    return h;
}

SoundHandle SoundHandle::placed(std::shared_ptr<PlacedVoice> voice) {
    SoundHandle h;
    // Read before the voice is moved from on the next line. A null voice gives a handle with no
    // sound that is not busy.
    h.sound_ = voice ? voice->get_sound() : mixer::Sound();
    h.voice_ = std::move(voice);
    return h;
}

// True while the channel's serial is still the one noted at the start. If the handle holds 41 and
// the channel is at 42, someone else's play is on it and the handle must leave it alone. A serial
// of 0 counts as no play.
bool SoundHandle::own() const {
    if (!channel_) return false;
    return serial_ != 0 && channel_->play_serial() == serial_;
}

bool SoundHandle::get_busy() const {
    if (voice_) return voice_->get_busy();
    return own();
}

mixer::Sound SoundHandle::get_sound() const {
    if (voice_) return voice_->get_sound();
    return own() ? sound_ : mixer::Sound();
}

void SoundHandle::set_volume(double v) const {
    if (voice_) {
        voice_->set_volume(v, std::nullopt);
    } else if (own()) {
        channel_->set_volume(v, v);
    }
}

void SoundHandle::set_volume(double left, double right) const {
    if (voice_) {
        voice_->set_volume(left, right);
    } else if (own()) {
        channel_->set_volume(left, right);
    }
}

double SoundHandle::get_volume() const {
    if (voice_) return voice_->get_volume();
    return own() ? channel_->get_volume() : 0.0;
}

void SoundHandle::stop() const {
    if (voice_) {
        voice_->stop();
    } else if (own()) {
        channel_->stop();
    }
}

bool SoundHandle::set_extra_muffle(double muffle) const {
    if (!voice_) return false;
    voice_->extra_muffle = muffle;
    return true;
}

// Answers with the index even when the channel has moved on to another play, as own() is not
// asked.
std::optional<int> SoundHandle::channel_index() const {
    if (!channel_) return std::nullopt;
    return channel_->index();
}

// ---- Slots and hooks

namespace spatial {
hook_slots::Hook<bool()> ok;
hook_slots::Hook<std::shared_ptr<PlacedVoice>(const mixer::Sound&, Anchor, double, double)> play;
hook_slots::Hook<bool(const mixer::Sound&)> pending;
hook_slots::Hook<std::optional<WorldPoint>(const std::string&, const std::string&)> edge_point;
const hook_slots::Register spatial_slots = GRAVINDOR_HOOK_SLOTS("spatial::", ok, play, pending, edge_point);
}  // namespace spatial

namespace world_sound_hooks {
// These two slots have defaults and can be called straight away. The spatial ones above start
// empty, so callers test them first.
hook_slots::Hook<std::optional<std::string>()> holiday_mode = [] { return std::optional<std::string>(); };
hook_slots::Hook<std::string()> fireplace_note = [] { return std::string(); };
const hook_slots::Register world_sound_slots =
    GRAVINDOR_HOOK_SLOTS("world_sound_hooks::", holiday_mode, fireplace_note);
}  // namespace world_sound_hooks

void clear_ambience_voices();        // world_sound/ambient.cpp
void forget_made_ambience();         // world_sound/ambient.cpp
void clear_soundscape();             // world_sound/borders.cpp
void clear_fixtures_and_hangings();  // world_sound/fixtures.cpp
void clear_mutterings();             // world_sound/mutter.cpp

void clear_world_sounds() {
    // The loops stop before the fixtures they follow are dropped.
    clear_ambience_voices();
    clear_soundscape();
    clear_mutterings();
    clear_fixtures_and_hangings();
}

void reset_world_sound_setup() {
    // The slots go back with every other slot's (hook_slots::put_back_slots).
    forget_made_ambience();
}

// ---- Bearings

std::string bearing_words(double dx, double dy) {
    if (dx == 0 && dy == 0) return "here";
    double b = degrees(std::atan2(dx, dy));
    double r = b - facing_angle() + 540.0;
    // Brings the angle into -180 up to, but not including, 180. An offset due west has b = -90;
    // with a facing angle of 180, r goes from 270 to 90, which is "to your right".
    r = r - 360.0 * std::floor(r / 360.0) - 180.0;
    std::string side = r > 0 ? "right" : "left";
    double a = std::fabs(r);
    // The limits lie halfway between the eight directions, and a value right on a limit falls into
    // the next band: 22.5 is already "ahead and to the" side.
    if (a < 22.5) return "straight ahead";
    if (a < 67.5) return "ahead and to the " + side;
    if (a < 112.5) return "to your " + side;
    if (a < 157.5) return "behind you and to the " + side;
    return "directly behind you";
}

std::optional<double> dist_vol(int dist) {
    static constexpr std::array<double, 3> kVol{1.0, 0.5, 0.25};
    if (dist < 0 || dist > 2) return std::nullopt;
    return kVol[static_cast<std::size_t>(dist)];
}

std::optional<double> behind_vol(int dist) {
    static constexpr std::array<double, 3> kVol{0.5, 0.25, 0.1};
    if (dist < 0 || dist > 2) return std::nullopt;
    return kVol[static_cast<std::size_t>(dist)];
}

// Silent for a missing distance, one outside 0 to 2, a facing that is not straight, or a dir that
// is not. Facing "right" at distance 1, "up" is on the left and gives {0.5, 0}, while "left" is
// behind and gives {0.25, 0.25}.
VolumePair direction_volume(std::string_view dir, std::string_view facing, std::optional<int> dist) {
    if (!dist || !dist_vol(*dist)) return {0, 0};
    auto behind = opposite(facing);
    if (!behind) return {0, 0};
    double v = *dist_vol(*dist);
    if (dir == facing) return {v, v};
    if (dir == *behind) return {*behind_vol(*dist), *behind_vol(*dist)};
    if (dir == side_left(facing)) return {v, 0};
    if (dir == side_right(facing)) return {0, v};
    return {0, 0};
}

// ---- Placement

bool spatial_on() {
    return spatial::ok && spatial::ok();
}

VolumePair stereo_for(WorldPoint point, double gain) {
    double dx = point[0] - player.coords[0];
    double dy = point[1] - player.coords[1];
    if (std::hypot(dx, dy) == 0) return {gain, gain};
    double b = std::atan2(dx, dy);
    double pan = std::sin(b - facing_angle() * std::numbers::pi / 180.0);
    return {gain * std::min(1.0, 1.0 - pan), gain * std::min(1.0, 1.0 + pan)};
}

// The closure keeps what follow() returns rather than a reference to the item, since it can be
// called long after this returns.
Anchor anchor_of(const item& x) {
    return [at = follow(x)] {
        Tile t = at();
        return WorldPoint{static_cast<double>(t[0]), static_cast<double>(t[1])};
    };
}

std::optional<SoundHandle> play_world(const mixer::Sound& sound, Tile tile, double gain) {
    const WorldPoint at{static_cast<double>(tile[0]), static_cast<double>(tile[1])};
    return play_world(
        sound, [at] { return at; }, gain);
}

std::optional<SoundHandle> play_world(const mixer::Sound& sound, const Anchor& anchor, double gain) {
    // Written as a negated test so that a NaN gain is turned away along with zero and negative
    // ones.
    if (!sound || !(gain > 0)) return std::nullopt;
    if (spatial_on() && spatial::play) {
        if (auto voice = spatial::play(sound, anchor, gain, 1.6))
            return SoundHandle::placed(std::move(voice));
        // While the 3D copy is being made nothing starts, which lets the caller try again and get
        // the placed voice. Any other refusal goes on to stereo.
        if (spatial::pending && spatial::pending(sound)) return std::nullopt;
    }
    // The anchor is asked once here. A stereo play does not follow its source unless the caller
    // sets new volumes.
    VolumePair lr = stereo_for(anchor(), gain);
    auto ch = sounds::sound_play(sound, lr[0], lr[1]);
    if (!ch) return std::nullopt;
    return SoundHandle::stereo(*ch, sound);
}

// Bresenham's line: dy is held negative and err tells which axis is due for a step. From (0,0) to
// (2,1) it gives (0,0), (1,1), (2,1). Equal ends give a single tile.
std::vector<Tile> get_line(WorldPoint a, WorldPoint b) {
    // Worked in 64 bits: the steps between two tiles far apart overflow an int, and doubling the
    // error term would too.
    std::int64_t x0 = static_cast<int>(a[0]);
    std::int64_t y0 = static_cast<int>(a[1]);
    const std::int64_t x1 = static_cast<int>(b[0]);
    const std::int64_t y1 = static_cast<int>(b[1]);
    const std::int64_t dx = std::abs(x1 - x0);
    const std::int64_t dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    std::int64_t err = dx + dy;
    std::vector<Tile> out;
    while (true) {
        out.push_back({static_cast<int>(x0), static_cast<int>(y0)});
        if (x0 == x1 && y0 == y1) break;
        // Taken once for both tests, so the x step's change to err cannot sway the y test. When
        // both pass, the line moves diagonally.
        const std::int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    return out;
}

std::string where_is(Tile coords) {
    if (player.in_map) return get_sound_direction(player.coords, coords);
    return bearing_words(coords[0] - player.coords[0], coords[1] - player.coords[1]);
}

}  // namespace gravindor
