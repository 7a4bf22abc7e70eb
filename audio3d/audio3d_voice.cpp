// One placed sound: its dry sound, the muffled copy playing in step, where it is and how loud.

#include <algorithm>

#include "audio3d/audio3d.h"
#include "base/game_clock.h"

namespace audio3d {

namespace {

double clamp01(double x) {
    return std::max(0.0, std::min(1.0, x));
}

}  // namespace

Voice::Voice(Spatial& sp_, std::shared_ptr<Sound3D> asnd_, mixer::Sound psound_, VoiceAnchor anchor_,
             double gain_, double z_)
    : sp(&sp_),
      asnd(std::move(asnd_)),
      psound(std::move(psound_)),
      anchor(std::move(anchor_)),
      gain(gain_),
      z(z_),
      started(game_clock::now()),
      length(asnd ? asnd->length() : 0.0) {}

std::vector<Sound3D*> Voice::sounds() const {
    std::vector<Sound3D*> out;
    if (asnd) out.push_back(asnd.get());
    if (wet) out.push_back(wet.get());
    return out;
}

std::vector<Sound3D*> Voice::heard() const {
    std::vector<Sound3D*> out = sounds();
    if (dry_off && !out.empty()) out.erase(out.begin());
    return out;
}

Sound3D* Voice::lead() const {
    return dry_off && wet ? wet.get() : asnd.get();
}

bool Voice::get_busy() const {
    if (paused_at) return true;
    if (silent_from) return !stopped && position() < length;
    if (Sound3D* s = lead(); s && s->playing()) {
        idle_since.reset();
        return true;
    }
    double now = game_clock::now();
    if (!idle_since) idle_since = now;
    return !stopped && now - *idle_since < 1.5 && now - started < length - 0.5;
}

void Voice::set_volume(double left, std::optional<double> right) {
    gain = right ? std::max(left, *right) : left;
    apply_volume();
}

void Voice::apply_volume() {
    double m = muffle.value_or(0.0);
    double g = gain * occ_gain;
    if (!asnd) return;
    if (!wet) {
        // Half the muffled share comes off the plain sound, so a sound behind a wall is quieter
        // even while its muffled copy is still being made.
        asnd->set_volume(clamp01(g * (1.0 - 0.5 * m)));
        return;
    }
    asnd->set_volume(clamp01(g * (1.0 - m)));
    wet->set_volume(clamp01(g * m * WET_BOOST));
}

void Voice::place() {
    std::optional<WorldPoint> at;
    try {
        if (anchor) at = anchor();
    } catch (const std::exception&) {
        at.reset();
    }
    if (!at) return;
    point = at;
    double height = z + sp->floor_at(*at);
    for (Sound3D* s : sounds()) s->set_position((*at)[0], (*at)[1], height);
}

bool Voice::faint() const {
    return !held && gain * occ_gain < INAUDIBLE;
}

double Voice::position() const {
    if (silent_from) return *silent_from + (game_clock::now() - silent_clock);
    Sound3D* s = lead();
    return s ? s->get_time() : 0.0;
}

void Voice::silence(double at) {
    silent_from = at;
    silent_clock = game_clock::now();
    dry_off = false;
    for (Sound3D* s : sounds()) s->stop();
}

void Voice::follow_loudness() {
    if (stopped || paused_at || !asnd) return;
    if (!silent_from) {
        if (Sound3D* s = lead(); faint() && s->playing()) silence(s->get_time());
        return;
    }
    if (faint()) return;
    const double at = position();
    // Ended unheard: it stays silent, and get_busy says it is over.
    if (at >= length) return;
    silent_from.reset();
    for (Sound3D* s : sounds()) {
        s->set_time(at);
        s->play();
    }
}

void Voice::follow_dry() {
    if (stopped || paused_at || silent_from || !asnd || !wet) return;
    // Behind a full wall the dry sound plays at nothing, yet OpenAL mixes it all the same.
    const bool unheard = gain * occ_gain * (1.0 - muffle.value_or(0.0)) < INAUDIBLE;
    if (!dry_off) {
        if (unheard && wet->playing() && asnd->playing()) {
            asnd->stop();
            dry_off = true;
        }
        return;
    }
    if (unheard) return;
    dry_off = false;
    // A copy that has ended leaves the voice over; the dry sound stays stopped with it.
    if (!wet->playing()) return;
    asnd->set_time(wet->get_time());
    asnd->play();
}

void Voice::stop() {
    paused_at.reset();
    silent_from.reset();
    dry_off = false;
    stopped = true;
    held = false;
    for (Sound3D* s : sounds()) s->stop();
}

void Voice::release() {
    stop();
    asnd.reset();
    wet.reset();
}

}  // namespace audio3d
