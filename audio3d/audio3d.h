// The positional audio: every world sound that belongs to a place plays from that place through
// OpenAL Soft, heard from the listener's point and heading, with walls between muffling it (a
// low-passed copy mixed in) and taking loudness off. It exists only while the 3D view is up:
// start-up's hand-over calls start(), the renderer calls Spatial::update every frame, the world
// sounds play through play() (the gravindor::spatial slots), the concerts through play_group.
// Main thread only, but for the background copies, which compute bytes on a worker pool.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "audio/audio3d_al.h"
#include "audio/mixer.h"
#include "base/json.h"
#include "base/threads.h"
#include "world_sound/world_sound.h"

namespace gravindor {
struct GameContext;
class grid_map;
class item;
}  // namespace gravindor

namespace audio3d {

using gravindor::WorldPoint;

inline constexpr double EAR_Z = 1.9;
inline constexpr double SOURCE_Z = 1.6;
inline constexpr std::size_t MAX_VOICES = 96;
inline constexpr double WET_MAX_SECONDS = 90.0;
inline constexpr double THROUGH_WALL = 0.5;
inline constexpr double MIN_THROUGH_WALLS = 0.15;
inline constexpr double RAIL_MUFFLE = 0.3;
inline constexpr double WET_BOOST = 1.4;
// A source farther than this from the listener, in tiles along either axis, is off every map.
inline constexpr double FAR_OFF = 10000.0;
// A sound longer than this is prepared in the background before it is placed.
inline constexpr double LONG_SOUND = 6.0;
// A voice quieter than this (its gain times the walls' factor) is not heard: its sounds stop and
// it goes on in time alone, so that it comes back where it would be when it grows loud enough.
inline constexpr double INAUDIBLE = 0.001;
// Every source gets this reference distance, so nothing fades by distance in OpenAL.
inline constexpr double MIN_DISTANCE = 1000.0;
// Workers making plain copies of long sounds and muffled copies.
inline constexpr unsigned COPY_WORKERS = 2;

// One tile step for each of the four direction words.
std::optional<std::array<int, 2>> dir_step(const std::string& d);
// Heading in degrees of the hero's eight facing words; nothing for any other word.
std::optional<double> heading_of(const std::string& facing);

// Where a voice's source is now, or nothing (it stays where it was); may throw.
using VoiceAnchor = std::function<std::optional<WorldPoint>()>;

class Spatial;

// One placed sound, driven like a mixer channel by the world sounds.
class Voice : public gravindor::PlacedVoice {
  public:
    Voice(Spatial& sp, std::shared_ptr<Sound3D> asnd, mixer::Sound psound, VoiceAnchor anchor, double gain,
          double z);

    // The dry sound, then the wet copy when there is one.
    std::vector<Sound3D*> sounds() const;
    // Those of them that play while the voice is heard: not the dry sound while it stands stopped.
    std::vector<Sound3D*> heard() const;
    // The sound that says whether the voice plays and how far it is: the muffled copy while the
    // dry sound stands stopped.
    Sound3D* lead() const;
    bool get_busy() const override;
    mixer::Sound get_sound() const override { return psound; }
    void set_volume(double left, std::optional<double> right) override;
    double get_volume() const override { return gain; }
    void stop() override;
    void apply_volume();
    void place();
    // Too faint to hear at its gain and behind its walls (a running show's stems never are).
    bool faint() const;
    // Seconds into the sound, counted on by the clock while the voice is silent.
    double position() const;
    // Stops its sounds and goes on from `at` seconds in time alone.
    void silence(double at);
    // Silences a faint voice that is playing, or starts a silent one that is loud enough again
    // where it would be by now.
    void follow_loudness();
    // Stops the dry sound while the walls leave only the muffled copy to be heard, and starts it
    // again in step with the copy once it is heard again.
    void follow_dry();
    // Gives its OpenAL sources back once the service has dropped it; it is stopped for good.
    void release();

    Spatial* sp;
    std::shared_ptr<Sound3D> asnd;
    std::shared_ptr<Sound3D> wet;
    mixer::Sound psound;  // no sound for a concert stem
    VoiceAnchor anchor;
    double gain;
    double z;
    std::optional<double> paused_at;
    double started;
    mutable std::optional<double> idle_since;
    bool stopped = false;
    double length;
    std::optional<double> muffle;
    double occ_gain = 1.0;
    std::optional<WorldPoint> point;
    // A stem of a show that is running: the voice cap never evicts it.
    bool held = false;
    // While silent: the position it went silent at (see INAUDIBLE) and the clock then.
    std::optional<double> silent_from;
    double silent_clock = 0.0;
    // The dry sound is stopped, its muffled copy playing on alone (see follow_dry).
    bool dry_off = false;
};

// A thing's place, or a rectangle [x1, x2, y1, y2].
using Coords = std::variant<gravindor::Tile, gravindor::Rect>;

// The wall tiles of one map and their weights.
using WallMap = std::unordered_map<std::int64_t, double>;
std::int64_t tile_key(int x, int y);

// How the service opens OpenAL; null from it leaves the service inert.
using DeviceOpener = std::function<std::unique_ptr<Device>()>;

class Spatial {
  public:
    Spatial(gravindor::GameContext* g, const DeviceOpener& open);
    ~Spatial();
    Spatial(const Spatial&) = delete;
    Spatial& operator=(const Spatial&) = delete;

    bool ok() const { return device_ != nullptr; }
    Device* device() const { return device_.get(); }
    bool muffling_on() const;
    // Keeps the WAV image as the next file of the in-memory area; its path.
    std::string write(std::span<const std::uint8_t> data);
    // A positional sound over the file at `path`, or null.
    std::shared_ptr<Sound3D> get_sound(const std::string& path);
    void delete_file(const std::string& path);
    bool has_file(const std::string& path) const { return files_.contains(path); }
    double floor_at(WorldPoint) const { return 0.0; }
    void update(double x, double y, double heading, double floor = 0.0);
    std::array<double, 3> listener_pos() const;

    // Placing and the whole-mixer operations.
    std::shared_ptr<Voice> play(const mixer::Sound& psound, VoiceAnchor anchor, double gain,
                                double z = SOURCE_Z);
    void reap();
    void stop_all();
    void pause_all();
    void resume_all();

    // Plain and muffled copies.
    std::optional<std::string> path_for(const mixer::Sound& sound);
    std::optional<std::string> wet_path_for(const mixer::Sound& sound);
    void collect_wet();
    bool pending(const mixer::Sound& sound) const;
    void prewarm(const mixer::Sound& sound);

    // Stems and group playback.
    std::shared_ptr<Sound3D> load_stem(std::span<const std::uint8_t> wav);
    struct GroupEntry {
        std::shared_ptr<Sound3D> sound;
        VoiceAnchor anchor;
        double gain;
    };
    std::vector<std::shared_ptr<Voice>> play_group(const std::vector<GroupEntry>& entries);

    // Walls.
    const WallMap& wall_map(const gravindor::grid_map& loc);
    double occlusion(std::optional<WorldPoint> pt);
    void occlude(Voice& v, bool snap = false);

    // Anchor points.
    bool behind(const Coords& coords) const;
    WorldPoint item_point(const gravindor::item& thing) const;
    std::optional<WorldPoint> edge_point(const std::string& kind, const std::string& d) const;

    std::vector<std::shared_ptr<Voice>> voices;
    std::optional<std::array<double, 3>> listener;
    int n = 0;

    // Waiting copies and running workers (for tests and the benchmark).
    std::size_t copies_in_flight() const { return pool_.backlog(); }

  private:
    using Id = const void*;
    static Id id_of(const mixer::Sound& s) { return s.data().get(); }
    // The "pending" marker of wet_paths is a missing path with this flag.
    struct WetEntry {
        std::optional<std::string> path;
        bool pending = false;
    };

    gravindor::GameContext* g_;
    std::unique_ptr<Device> device_;
    std::unordered_map<std::string, std::shared_ptr<const Buffer>> files_;
    std::unordered_map<Id, std::optional<std::string>> paths_;
    std::unordered_map<Id, WetEntry> wet_paths_;
    std::mutex wet_lock_;
    std::vector<std::pair<Id, std::optional<std::vector<std::uint8_t>>>> wet_done_;
    std::unordered_set<Id> prep_;
    std::unordered_map<Id, mixer::Sound> keep_;
    // Keyed by the map record's identity; the record is held so the identity is never reused.
    std::unordered_map<const void*, std::pair<Record, WallMap>> walls_;
    // Last member: destroyed first, so no worker outlives what it hands results to.
    threads::Pool pool_;
};

// ---- The module's entry points. Before start() every one answers as if nothing were placed.

// The one service, or null before start().
extern std::unique_ptr<Spatial> spatial;

// What the 3D view gives the positional audio once it is up: its settings map (the "muffle" key)
// and where the renderer takes the service for its per-frame listener update. Empty until the
// 3D window fills them.
namespace view_link {
extern std::function<const Json*()> settings;
extern std::function<void(Spatial* service)> attach;
}  // namespace view_link

// How start(g) opens OpenAL: the system's output. Replaceable, so a whole game run in a test hears
// its positional sound on a loopback device.
extern DeviceOpener open_device;
// Makes the service over open_device, hands it to the renderer, hooks the mixer's whole-mixer
// stop, pause and resume, and fills the world sounds' slots. Start-up calls it once, only with the
// 3D view up.
Spatial* start(gravindor::GameContext& g);
// The same over a device of the caller's choosing (a loopback device; null: OpenAL unavailable).
Spatial* start(gravindor::GameContext& g, const DeviceOpener& open);
// The world sounds' positional slots, each answering as the game with no 3D sound does until the
// service starts; start-up fills them with the game's other hooks, and start fills them again.
void fill_world_sound_slots();
// State of the process: the service with its device, the 3D view's links and open_device. Shutting
// down closes the device and puts them back as a fresh process has them; the mixer's hooks and the
// world sounds' slots are theirs to put back.
void shut_down();

std::shared_ptr<Voice> play(const mixer::Sound& sound, VoiceAnchor anchor, double gain, double z = SOURCE_Z);
// A sound of the sound archive by path.
std::shared_ptr<Voice> play(const std::string& path, VoiceAnchor anchor, double gain, double z = SOURCE_Z);
bool pending(const mixer::Sound& sound);
// A path's sound is pending when the sound the archive gave for it is.
bool pending(const std::string& path);
bool behind(const Coords& coords);
WorldPoint item_point(const gravindor::item& thing);
std::optional<WorldPoint> edge_point(const std::string& kind, const std::string& d);
// "[audio3d] msg" to the errors log; safe on any thread.
void log(const std::string& msg);

// ---- Mono conversion, the muffling filter and the WAV image (pure; any thread)

// Each frame's mean, truncated toward zero. Throws std::invalid_argument when the sample count is
// not a whole number of frames.
std::vector<std::int16_t> to_mono(std::span<const std::int16_t> raw, int channels);
// A box average `width` samples wide (h = width / 2 back, h - 1 ahead, always divided by width,
// floored), run `passes` times; the ends use what is there.
std::vector<std::int16_t> lowpass(std::span<const std::int16_t> mono, int width = 12, int passes = 2);
// The same, worked in blocks of `block` samples with a margin; the result does not depend on it.
std::vector<std::int16_t> lowpass_blocks(std::span<const std::int16_t> mono, int width, int passes,
                                         std::size_t block = std::size_t{1} << 20);
// A 44-byte mono 16-bit PCM header, then the samples.
std::vector<std::uint8_t> wav_bytes(std::span<const std::int16_t> mono, int freq);

}  // namespace audio3d
