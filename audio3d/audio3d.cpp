// The service: start-up, the in-memory file area, the listener update, placing one sound, the
// voice cap and the whole-mixer stop, pause and resume.

#include "audio3d/audio3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "audio/sounds.h"
#include "base/errlog.h"
#include "core/game_context.h"
#include "base/pyrules.h"
#include "base/state_record.h"

namespace audio3d {

// Runs the positional audio as one service object that the free functions forward to. A sound
// passed to play becomes a Voice over a file of the in-memory area. From then on update moves,
// muffles and fades it each frame, and it leaves the list through reap, the voice cap or stop_all.
// The mixer's stop, pause and resume reach the same list through hooks, so a voice keeps its time
// across a pause. While this pointer is null the entry points answer with null, false, nothing or
// a plain tile position.
std::unique_ptr<Spatial> spatial;

namespace view_link {
std::function<const Json*()> settings;
std::function<void(Spatial*)> attach;
}  // namespace view_link

namespace {

// Degrees counterclockwise from north, so left is positive and right negative. update turns them
// into a direction with (-sin, cos): 0 gives (0, 1) and 90 gives (-1, 0), the same steps dir_step
// has for "up" and "left".
constexpr std::array<std::pair<const char*, double>, 8> kHeadings{{{"up", 0.0},
                                                                   {"upright", -45.0},
                                                                   {"right", -90.0},
                                                                   {"downright", -135.0},
                                                                   {"down", 180.0},
                                                                   {"downleft", 135.0},
                                                                   {"left", 90.0},
                                                                   {"upleft", 45.0}}};

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// A failure of a placed-sound operation never keeps the mixer's own operation from running.
std::function<void()> guarded(void (Spatial::*op)()) {
    return [op] {
        try {
            // Looks the service up when the hook runs, not when it is made. A hook that outlives
            // shut_down finds null and does nothing.
            if (spatial) (spatial.get()->*op)();
        } catch (const std::exception&) {
            log(threads::describe_current_exception());
        }
    };
}

}  // namespace

std::optional<std::array<int, 2>> dir_step(const std::string& d) {
    if (d == "up") return std::array<int, 2>{0, 1};
    if (d == "down") return std::array<int, 2>{0, -1};
    if (d == "left") return std::array<int, 2>{-1, 0};
    if (d == "right") return std::array<int, 2>{1, 0};
    return std::nullopt;
}

std::optional<double> heading_of(const std::string& facing) {
    for (const auto& [word, heading] : kHeadings)
        if (facing == word) return heading;
    return std::nullopt;
}

std::int64_t tile_key(int x, int y) {
    // Both halves go through uint32 so that a negative y cannot sign-extend over x's half. (2, 3)
    // gives 2 * 2^32 + 3, and (1, -1) gives 0x00000001FFFFFFFF.
    return static_cast<std::int64_t>(static_cast<std::uint32_t>(x)) << 32 | static_cast<std::uint32_t>(y);
}

void log(const std::string& msg) {
    errlog::log("audio3d", msg);
}

// ---- The service

Spatial::Spatial(gravindor::GameContext* g, const DeviceOpener& open)
    : g_(g), pool_("audio3d-copy", COPY_WORKERS) {
    // An empty opener and one that returns null end alike: ok() stays false, and update and play
    // return at once.
    if (open) device_ = open();
    if (!device_) log("OpenAL is not available; using classic stereo");
}

Spatial::~Spatial() = default;

bool Spatial::muffling_on() const {
    const Json* cfg = view_link::settings ? view_link::settings() : nullptr;
    // Muffling is on unless the settings say otherwise: no link, no map or no "muffle" key all
    // count as on.
    if (!cfg || !cfg->is_object() || !cfg->contains("muffle")) return true;
    return py::truthy((*cfg)["muffle"]);
}

std::string Spatial::write(std::span<const std::uint8_t> data) {
    // The counter only goes up, even after delete_file, so a path is never given to a second
    // sound. The first file is s1.wav.
    ++n;
    std::string path = "/gd_audio/s" + std::to_string(n) + ".wav";
    files_[path] = Buffer::from_wav(data);
    return path;
}

std::shared_ptr<Sound3D> Spatial::get_sound(const std::string& path) {
    auto it = files_.find(path);
    // An entry may hold a null buffer, which counts the same as no file.
    if (it == files_.end() || !it->second) return nullptr;
    return Sound3D::make(it->second);
}

void Spatial::delete_file(const std::string& path) {
    files_.erase(path);
}

void Spatial::update(double x, double y, double heading, double floor) {
    if (!ok()) return;
    // Kept for listener_pos, which falls back on the hero's tile and facing until the first
    // update.
    listener = std::array<double, 3>{x, y, heading};
    double r = radians(heading);
    device_->set_listener(x, y, EAR_Z + floor, -std::sin(r), std::cos(r), 0.0, 0.0, 0.0, 1.0);
    collect_wet();
    for (auto& v : voices) {
        // A paused voice is left out entirely, otherwise follow_loudness or follow_dry could start
        // its sounds again during the pause.
        if (v->paused_at) continue;
        v->place();
        occlude(*v);
        v->apply_volume();
        v->follow_loudness();
        v->follow_dry();
    }
}

std::array<double, 3> Spatial::listener_pos() const {
    if (listener) return *listener;
    // Not yet handed the game, the listener stands where nothing is: the map's corner, facing north.
    if (!g_) return {0.0, 0.0, 0.0};
    const gravindor::hero& p = g_->player;
    return {static_cast<double>(p.coords[0]), static_cast<double>(p.coords[1]),
            heading_of(p.facing).value_or(0.0)};
}

std::shared_ptr<Voice> Spatial::play(const mixer::Sound& psound, VoiceAnchor anchor, double gain, double z) {
    // Written as !(gain > 0) so that a NaN gain is refused along with zero and negative ones.
    if (!ok() || !psound || !(gain > 0)) return nullptr;
    // An entry without a path counts as prepared too, so a long sound already found unusable is
    // not sent to prewarm again. The caller gets null while the copy is being made and can ask
    // pending about it.
    if (psound.get_length() > LONG_SOUND && !paths_.contains(id_of(psound))) {
        prewarm(psound);
        return nullptr;
    }
    std::optional<std::string> path = path_for(psound);
    if (!path) return nullptr;
    // Finished voices go first, so that they neither count toward the cap nor cost a playing voice
    // its place.
    reap();
    if (voices.size() >= MAX_VOICES) {
        // Ranks by the voice's own gain, without the walls' factor; among equal gains the one
        // earlier in the list goes. With 96 voices one is dropped and the new one makes 96 again.
        // If all are held, none is dropped and the list grows past the cap.
        std::stable_sort(voices.begin(), voices.end(),
                         [](const auto& a, const auto& b) { return a->gain < b->gain; });
        // A running show's stems are never the ones to go.
        auto quietest = std::find_if(voices.begin(), voices.end(), [](const auto& v) { return !v->held; });
        if (quietest != voices.end()) {
            // This copy keeps the voice alive after the erase, so that it can still be stopped and
            // release its sources.
            std::shared_ptr<Voice> gone = *quietest;
            voices.erase(quietest);
            gone->stop();
            gone->release();
        }
    }
    std::shared_ptr<Sound3D> asnd = get_sound(*path);
    if (!asnd || !(asnd->length() > 0)) {
        // A file that cannot be loaded never will be; every source taken is only for now.
        auto file = files_.find(*path);
        bool loadable = file != files_.end() && file->second && file->second->seconds() > 0;
        if (!loadable) paths_[id_of(psound)] = std::nullopt;
        return nullptr;
    }
    asnd->set_min_distance(MIN_DISTANCE);
    auto v = std::make_shared<Voice>(*this, asnd, psound, std::move(anchor), gain, z);
    // Place, walls and volume are set before anything plays, so the first samples already come
    // from the right point at the right loudness. faint needs the walls' factor as well: a gain of
    // 0.002 behind walls that leave 0.4 is 0.0008, below INAUDIBLE.
    v->place();
    occlude(*v, true);
    v->apply_volume();
    if (v->faint()) {
        // Too faint to hear from the start: it keeps time without a sound until it is heard.
        v->silence(0.0);
    } else {
        v->asnd->play();
        // Both copies start together to be in step; follow_dry then stops the dry one if only the
        // muffled one is to be heard.
        if (v->wet) v->wet->play();
        v->follow_dry();
    }
    voices.push_back(v);
    return v;
}

void Spatial::reap() {
    std::vector<std::shared_ptr<Voice>> kept;
    kept.reserve(voices.size());
    for (auto& v : voices) {
        if (v->get_busy()) {
            kept.push_back(v);
        } else {
            if (v->wet) v->wet->stop();
            v->release();
        }
    }
    voices = std::move(kept);
}

void Spatial::stop_all() {
    for (auto& v : voices) v->stop();
    for (auto& v : voices) v->release();
    voices.clear();
}

void Spatial::pause_all() {
    for (auto& v : voices) {
        // A voice already paused keeps its first time, so a second pause does not overwrite it.
        if (v->paused_at || !v->asnd) continue;
        if (v->silent_from) {
            // Nothing of it plays, but its time stops with the mixer's, unless it is over.
            if (const double at = v->position(); at < v->length) v->paused_at = at;
            continue;
        }
        // A voice whose lead has ended is not marked, or resume_all would play it again.
        if (!v->lead()->playing()) continue;
        // Taken while the lead still plays; resume_all sets each sound to this one time.
        v->paused_at = v->lead()->get_time();
        for (Sound3D* s : v->sounds()) s->stop();
    }
}

void Spatial::resume_all() {
    for (auto& v : voices) {
        if (!v->paused_at) continue;
        double at = *v->paused_at;
        v->paused_at.reset();
        if (v->silent_from) {
            // Still silent; the next frame starts it if it is loud enough by then.
            v->silence(at);
            continue;
        }
        // Only the sounds that were heard restart, all from the same time, so a dry sound stopped
        // by follow_dry stays stopped and the copies stay in step.
        for (Sound3D* s : v->heard()) {
            s->set_time(at);
            s->play();
        }
    }
}

// ---- Start-up and the module's entry points

// The copies are made at the mixer's rate, so the device mixes at it too.
namespace {
std::unique_ptr<Device> open_system_output() {
    std::optional<mixer::Format> fmt = mixer::get_init();
    // Without a running mixer there is no rate to match, and 0 is passed instead.
    return Device::open_output(fmt ? fmt->frequency : 0);
}
}  // namespace

DeviceOpener open_device = open_system_output;

Spatial* start(gravindor::GameContext& g) {
    return start(g, open_device);
}

Spatial* start(gravindor::GameContext& g, const DeviceOpener& open) {
    spatial = std::make_unique<Spatial>(&g, open);
    // The renderer gets a plain pointer; the service stays owned by the global and ends with
    // shut_down.
    if (view_link::attach) view_link::attach(spatial.get());
    mixer::add_stop_hook(guarded(&Spatial::stop_all));
    mixer::add_pause_hook(guarded(&Spatial::pause_all));
    mixer::add_unpause_hook(guarded(&Spatial::resume_all));
    fill_world_sound_slots();
    // Not null even when OpenAL could not be opened; ask ok() to tell.
    return spatial.get();
}

void fill_world_sound_slots() {
    gravindor::spatial::ok = [] { return spatial && spatial->ok(); };
    gravindor::spatial::play = [](const mixer::Sound& sound, gravindor::Anchor anchor, double gain,
                                  double height) -> std::shared_ptr<gravindor::PlacedVoice> {
        VoiceAnchor at;
        // An empty anchor stays empty. Wrapped in the lambda it would look set and call an empty
        // function.
        if (anchor) at = [anchor = std::move(anchor)]() -> std::optional<WorldPoint> { return anchor(); };
        return play(sound, std::move(at), gain, height);
    };
    gravindor::spatial::pending = [](const mixer::Sound& sound) { return pending(sound); };
    gravindor::spatial::edge_point = [](const std::string& kind, const std::string& direction) {
        return edge_point(kind, direction);
    };
}

void shut_down() {
    spatial.reset();
    view_link::settings = nullptr;
    view_link::attach = nullptr;
    open_device = open_system_output;
}

std::shared_ptr<Voice> play(const mixer::Sound& sound, VoiceAnchor anchor, double gain, double z) {
    if (!spatial) return nullptr;
    return spatial->play(sound, std::move(anchor), gain, z);
}

std::shared_ptr<Voice> play(const std::string& path, VoiceAnchor anchor, double gain, double z) {
    if (!spatial) return nullptr;
    // Checked before the archive is asked, so no sound is fetched for a call that would be refused
    // anyway.
    if (!spatial->ok() || !(gain > 0)) return nullptr;
    mixer::Sound sound = sounds::soundzip(path);
    if (!sound) return nullptr;
    return spatial->play(sound, std::move(anchor), gain, z);
}

bool pending(const mixer::Sound& sound) {
    return spatial && spatial->ok() && sound && spatial->pending(sound);
}

bool pending(const std::string& path) {
    if (!spatial || !spatial->ok()) return false;
    // The sound a path names is the one the library filed for it, so a long sound asked for by
    // path is made ready like any other and not given up to stereo.
    const mixer::Sound* sound = sounds::all_sfx.find(path);
    // A path with no sound filed under it is not pending.
    return sound && spatial->pending(*sound);
}

bool behind(const Coords& coords) {
    return spatial && spatial->behind(coords);
}

WorldPoint item_point(const gravindor::item& thing) {
    if (spatial) return spatial->item_point(thing);
    gravindor::Tile c = thing.coords();
    return {static_cast<double>(c[0]), static_cast<double>(c[1])};
}

std::optional<WorldPoint> edge_point(const std::string& kind, const std::string& d) {
    if (!spatial) return std::nullopt;
    return spatial->edge_point(kind, d);
}

}  // namespace audio3d

namespace audio3d {
namespace {
const state_record::Register audio3d_process_state = GRAVINDOR_STATE(
    "audio3d::", Lasts::process, Stage::audio3d, [] { audio3d::shut_down(); }, view_link::settings,
    view_link::attach, open_device);
// Drops the service alone and leaves the links and open_device to the record above. Resetting an
// empty pointer does nothing, so the two may run in either order.
const state_record::Register audio3d_spatial_state = GRAVINDOR_STATE(
    "audio3d::", Lasts::process, Stage::spatial, [] { audio3d::spatial.reset(); }, spatial);
}  // namespace
}  // namespace audio3d
