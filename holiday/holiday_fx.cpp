// The seasonal effects controller: every frame it asks the season, shows and moves the snow or the
// mist round the camera, tints the fog and shades the world, and flies the fly-pasts with their
// sounds. It keeps no game state; what it builds it builds once and keeps.
#include "holiday/holiday_fx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

#include "audio3d/audio3d.h"
#include "base/game_clock.h"
#include "core/game_context.h"
#include "hero/hero.h"
#include "options/setup_options.h"
#include "holiday/holiday.h"
#include "view3d/camera.h"
#include "view3d/look.h"
#include "view3d/view3d.h"

namespace holiday_fx {

// kind_of() relies on this order, with the sleigh first and the witch second. The "%s" in the
// announcement is filled with the bearing words.
const std::array<FlightKind, 2> KINDS = {{
    {"santa", "christmas", 50.0, 90.0, 40.0, 2.4, "Santa Claus's sleigh",
     "Sleigh bells! Santa Claus is flying across the sky %s, his sleigh pulled by nine reindeer, the first with a "
     "glowing red nose."},
    {"witch", "halloween", 42.0, 70.0, 28.0, 2.6, "A witch on her broomstick",
     "A shrill cackle! A witch on a broomstick is flying across the sky %s."},
}};

namespace {

// Gives the fraction from 0 up to 1: 2.3 becomes 0.3 and -0.25 becomes 0.75. Offsets that grow
// with time stay small this way and keep their fine steps when turned into floats.
double wrap(double x) { return x - std::floor(x); }

// Runs from 0 with the sun height at -0.05 or lower to 1 at 0.3 or higher; a height of 0.125 gives
// 0.5.
double daylight(const view3d::Renderer3D& r) { return std::clamp((r.sky->sun_h + 0.05) / 0.35, 0.0, 1.0); }

// Any kind other than "santa" gets the witch.
const FlightKind& kind_of(const std::string& kind) { return kind == "santa" ? KINDS[0] : KINDS[1]; }

// The uniform must already be on the node's own state set: getUniform neither creates it nor looks
// further up the scene graph.
void set_tex_offset(const view3d::Node& n, double u, double v) {
    n.osg()->getOrCreateStateSet()->getUniform("gr_tex_offset")->set(osg::Vec3(float(u), float(v), 0.0f));
}

std::string fill(const char* pattern, const std::string& words) {
    std::string s = pattern;
    const auto at = s.find("%s");
    if (at != std::string::npos) s.replace(at, 2, words);
    return s;
}

}  // namespace

namespace {

// A hole in a wall beside a building's floor: the door of a room.
bool in_a_roofeddoor(const view3d::MapInfo& info, view3d::Tile t) {
    // Only the four side neighbours count, not the diagonals. A gap in a wall with no roofed tile
    // beside it is no door of this sort, and the weather goes on there.
    if (!info.holes.contains(t)) return false;
    for (const view3d::Tile n : {view3d::Tile{t.x + 1, t.y}, view3d::Tile{t.x - 1, t.y}, view3d::Tile{t.x, t.y + 1},
                                 view3d::Tile{t.x, t.y - 1}})
        if (look::under_a_roof(info, n)) return true;
    return false;
}

}  // namespace

// Full gain up to a distance of 30, 0.75 at 60, and never below a quarter, which is reached at
// 120.
double distance_gain(double d) { return std::max(0.25, std::min(1.0, 1.25 - d / 120.0)); }

// t0 is the zero point for the scrolling textures, so the time handed to update() must come from
// the same clock.
FX::FX(view3d::Renderer3D& renderer)
    : r(renderer), t0(game_clock::now()), dice_(static_cast<std::int64_t>(std::random_device{}())) {
    root.reparent_to(r.scene3d);
    // Not under the world: its shade and fog never reach the weather.
    osg::StateSet* ss = root.osg()->getOrCreateStateSet();
    shells_shader_.install(ss);
    view3d::set_unlit(ss, true);
}

// The voices are left to the positional audio, which may already be gone at shut-down.
FX::~FX() {
    // An exception leaving a destructor would end the program. A flying model hangs under the
    // world and not under this root, so it needs its own detach.
    try {
        if (flight && flight->model) flight->model->root.detach();
        root.detach();
    } catch (...) {
    }
}

// The order matters: fly() reads the roofed flag set here, and the haze copies the fog colour that
// tint_fog() has just worked out.
void FX::update(view3d::hero& player, double, double now) {
    const holiday::Mode m = holiday::mode();
    const bool out = r.outdoor && r.cur != nullptr;
    const osg::Vec3d cam = r.camera.pos();
    const view3d::Tile here{player.coords[0], player.coords[1]};
    const view3d::MapInfo* info = r.cur ? r.cur->info.get() : nullptr;
    roofed = info && look::under_a_roof(*info, here);
    // Under a roof nothing falls or drifts, though the map around it is open to the sky. The snow
    // and the mist stand round the camera, so from a building's door they would be drawn over the
    // room's floor. Out in the open they fall wherever the camera stands: one standing beyond a
    // building's wall behind the hero cuts the wall away, and the weather with it, up to him.
    const bool weather = out && !(info && (roofed || in_a_roofeddoor(*info, here)));
    const double tt = now - t0;

    if (m == "christmas" && weather) {
        // Built the first time it is needed, then only shown and hidden.
        if (snow.is_empty()) snow = make_snow();
        snow.show();
        snow.set_pos(cam);
        // The share of 0.31 for each layer shifts them sideways against one another, so their
        // flakes do not line up.
        for (const SnowLayer& l : layers) set_tex_offset(l.c, wrap(tt * l.drift + l.i * 0.31), wrap(tt * l.speed));
    } else if (!snow.is_empty()) {
        snow.hide();
    }

    if (m == "halloween" && weather) {
        if (mist.is_empty()) mist = make_mist();
        mist.show();
        // Follows the camera across the ground but stays at height 0, so looking from higher up
        // does not lift the mist.
        mist.set_pos({cam.x(), cam.y(), 0.0});
        // Brightness runs from 0.32 at night to 0.82 in full daylight. The scale below favours
        // green.
        const double b = 0.32 + 0.5 * daylight(r);
        for (const MistLayer& l : mist_layers) {
            set_tex_offset(l.c, wrap(tt * l.sp), wrap(tt * l.sp * 0.7));
            const float alpha = l.kind == "wall" ? 0.9f : 0.75f;
            l.c.set_colour_scale(osg::Vec4(float(0.8 * b), float(1.0 * b), float(0.86 * b), alpha));
        }
    } else if (!mist.is_empty()) {
        mist.hide();
    }

    // Depends on the map being outdoors and not on the weather flag, so the tint stays while the
    // hero stands under a roof on an open map.
    if (out && m) tint_fog(*m);
    if (m == "halloween" && out && !haze.is_empty()) {
        haze.set_pos({0.0, 0.0, cam.z()});
        haze.set_colour_scale(osg::Vec4(r.fog.colour, 1.0f));
    }

    const std::array<double, 4> want =
        (m == "halloween" && out) ? std::array<double, 4>{0.7, 0.78, 0.76, 1.0} : std::array<double, 4>{1, 1, 1, 1};
    // The scales are written only when the wanted shade changes. Going indoors or leaving
    // Halloween makes it white again, which undoes the tint on both world and sky.
    if (want != shade) {
        shade = want;
        const osg::Vec4 c{float(want[0]), float(want[1]), float(want[2]), float(want[3])};
        r.world.set_colour_scale(c);
        r.sky->root.set_colour_scale(c);
    }

    fly(m, out, now);
}

void FX::tint_fog(const std::string& m) {
    const double day = daylight(r);
    const osg::Vec3 hor = r.sky->horizon;
    osg::Vec3 c;
    if (m == "halloween") {
        const double base[3] = {0.42, 0.5, 0.45};
        const double b = 0.22 + 0.42 * day;
        // Mostly a grey-green that brightens with the day, plus a little of the horizon's own
        // colour. In green, the first part goes from 0.088 at night to 0.256 by day.
        for (int k = 0; k < 3; ++k) c[k] = float((0.8 * base[k]) * b + (0.2 * hor[k]) * 0.6);
        r.fog.near_d = 1.5;
        r.fog.far_d = 19.0;
    } else {
        const double w[3] = {0.88, 0.88, 0.95};
        // Seven tenths horizon and three tenths cool white, with the white dimmed to 35 percent at
        // night so that the fog does not glow in the dark.
        for (int k = 0; k < 3; ++k) c[k] = float(0.7 * hor[k] + (0.3 * w[k]) * (0.35 + 0.65 * day));
        r.fog.near_d = 8.0;
        r.fog.far_d = 30.0;
    }
    r.fog.colour = c;
    // The background takes the fog's colour, so that things fading out in the distance merge into
    // it without a visible edge.
    r.eng.set_background(c.x(), c.y(), c.z());
}

// A flight's path is laid out round the camera's place on the old map, so it cannot carry on here.
// The next may start 12 to 24 seconds from now.
void FX::on_map(const view3d::MapInfo&) {
    stop_flight();
    next_flight = game_clock::now() + dice_.uniform(12.0, 24.0);
}

// The wait is shorter than after a change of map, so the new season's fly-past can follow within
// seconds.
void FX::season_changed() {
    stop_flight();
    next_flight = game_clock::now() + 6.0;
}

// Gives at most one target, with its position copied as of the last frame. The list is empty while
// nothing flies.
std::vector<std::pair<std::string, std::array<double, 3>>> FX::sky_targets() const {
    if (!flight) return {};
    return {{flight->name, *flight->pos}};
}

// ---- Fly-pasts

void FX::start_flight(const std::string& kind) {
    const FlightKind& k = kind_of(kind);
    const osg::Vec3d cam = r.camera.pos();
    const double a = dice_.uniform(0.0, 2 * M_PI);
    Flight f;
    f.kind = k.kind;
    f.name = k.name;
    // This is the middle of a straight path that passes the camera's present place at distance R.
    // With an angle of 0 it lies R along x and the direction is along y; half the flights go the
    // other way.
    f.c = {cam.x() + k.R * std::cos(a), cam.y() + k.R * std::sin(a)};
    f.t = {-std::sin(a), std::cos(a)};
    if (dice_.random() < 0.5) f.t = {std::sin(a), -std::cos(a)};

    std::unique_ptr<Model>& kept = kind == "santa" ? sleigh_model : witch_model;
    // Each model is built for its first flight and used again afterwards, as stop_flight() only
    // detaches it.
    if (!kept) {
        const TexFn tex = [this](const std::string& mat) { return osg::ref_ptr<osg::Texture2D>(r.prop_tex(mat)); };
        kept = std::make_unique<Model>(kind == "santa" ? build_santa(tex) : build_witch(tex));
    }
    kept->root.reparent_to(r.world);
    kept->root.set_scale(k.scale);
    // Far off in the sky, never fogged: the fog would swallow it whole.
    osg::StateSet* ss = kept->root.osg()->getOrCreateStateSet();
    // The model is kept between flights, so from the second one on the uniform is already there
    // and only needs setting.
    if (osg::Uniform* u = ss->getUniform("gr_fog_on"))
        u->set(0);
    else
        ss->addUniform(new osg::Uniform("gr_fog_on", 0));

    // A borrowed pointer: the sleigh or witch member keeps ownership, and must keep the model for
    // as long as the flight uses it.
    f.model = kept.get();
    f.L = k.L;
    f.t0 = game_clock::now();
    f.dur = k.dur;
    *f.pos = {f.c[0], f.c[1], 25.0};
    // Picks which of the two jingles comes first; sing() then alternates them.
    f.which = static_cast<int>(dice_.randrange(2));
    flight = std::move(f);

    try {
        if (!r.g || !r.g->bearing_words) throw std::runtime_error("the game has no bearing_words");
        // The bearing is that of the path's middle, not of the point where the flight comes in.
        const std::string words = r.g->bearing_words(flight->c[0] - cam.x(), flight->c[1] - cam.y());
        const std::string line = fill(k.announce, words);
        if (view3d::can_speak_view(r)) view3d::say_view(r, line);
    } catch (const std::exception& e) {
        // The flight is already under way, so a failed announcement is logged and the fly-past
        // goes on without it.
        log("announce: " + holiday::repr_of(e));
    }
}

// Does nothing harmful when no flight is on, so callers need not check first.
void FX::stop_flight() {
    if (flight) {
        try {
            if (flight->model) flight->model->root.detach();
        } catch (...) {
        }
        for (const auto& v : flight->voices) {
            // Each voice has its own guard, so one that fails to stop does not leave the others
            // sounding.
            try {
                if (v) v->stop();
            } catch (...) {
            }
        }
    }
    flight.reset();
}

// Runs every frame: ends a flight that no longer suits the season or the map, starts one when it
// is due, and otherwise moves the current one along.
void FX::fly(const std::optional<std::string>& m, bool out, double now) {
    const double t = game_clock::now();
    std::optional<std::string> want;
    if (m == "christmas") want = "santa";
    if (m == "halloween") want = "witch";
    if (flight && (flight->kind != want || !out)) stop_flight();
    if (!flight) {
        // Whoever can hear a fly-past gets its sounds made ahead, off the frame.
        if (want && out && audio3d::spatial) prewarm(*want);
        // Under a roof the sky cannot be seen: the fly-past waits until the hero is out under it.
        if (want && out && t >= next_flight && !r.override_pose && !roofed) start_flight(*want);
        // A flight started just above gets its first movement and sound on the next frame.
        return;
    }
    Flight& f = *flight;
    const double u = (t - f.t0) / f.dur;
    if (u >= 1.0) {
        stop_flight();
        // The pause of 110 to 190 seconds counts from the end of a flight, not from its start.
        next_flight = t + dice_.uniform(110.0, 190.0);
        return;
    }
    // Goes from -L to L over the flight, passing 0 at the middle; at a quarter of the time it is
    // -L/2.
    const double s = -f.L + 2 * f.L * u;
    double x = f.c[0] + s * f.t[0], y = f.c[1] + s * f.t[1], z;
    const bool santa = f.kind == "santa";
    if (santa) {
        // Rises from about 26 to about 33 at mid-flight and sinks back, with a slight bob on top.
        z = 26.0 + 7.0 * std::sin(M_PI * u) + 0.8 * std::sin(1.7 * now);
    } else {
        // The witch weaves up to 7 units to either side, measured across her path, a little over
        // two full swings in a flight. Her height stays between 4 and 24.
        const double w = 7.0 * std::sin(14.0 * u);
        z = 14.0 + 8.0 * std::sin(9.0 * u + 0.5) + 2.0 * std::sin(3.1 * now);
        x -= f.t[1] * w;
        y += f.t[0] * w;
    }
    *f.pos = {x, y, z};
    const view3d::Node& root = f.model->root;
    root.set_pos({x, y, z});
    // Travel along positive y gives 0 degrees and along positive x gives -90. The witch's heading
    // follows the straight path and ignores her weaving.
    const double heading = std::atan2(-f.t[0], f.t[1]) * 180.0 / M_PI;
    if (santa) {
        for (const auto& [part, phase] : f.model->bobbers) {
            const osg::Vec3d p = part.pos();
            // The height is set outright and not added to, so the bobbing cannot drift. The
            // separate phases keep the parts from moving as one.
            part.set_pos({p.x(), p.y(), 0.18 * std::sin(5.0 * now + phase)});
            const osg::Vec3d hpr = part.hpr();
            part.set_hpr(hpr.x(), 5.0 * std::sin(5.0 * now + phase + 1.0), hpr.z());
        }
        const osg::Vec3d hpr = root.hpr();
        root.set_hpr(heading, -2.0 * std::sin(1.1 * now), hpr.z());
    } else {
        // The cosine follows the sideways speed of the weave, so this part of her roll is greatest
        // as she crosses the middle line.
        root.set_hpr(heading, 5.0 * std::sin(3.1 * now), 16.0 * std::sin(2.3 * now) + 10.0 * std::cos(14.0 * u));
    }
    // Comes after the new position has been stored, since the voices take their place from it.
    sing(f, u, t, x, y, z);
}

// ---- Fly-past sounds

std::optional<mixer::Sound> FX::sound(const std::string& name) {
    auto it = sounds.find(name);
    if (it == sounds.end()) {
        std::optional<mixer::Sound> made;
        try {
            std::vector<std::int16_t> samples;
            if (auto p = pending_.find(name); p != pending_.end()) {
                // A future can be read only once, so its entry goes before get(). That call waits
                // if the job is still running and rethrows whatever the job threw, which the
                // handler below logs.
                auto ready = std::move(p->second);
                pending_.erase(p);
                samples = ready.get();
            } else {
                samples = named_samples(name, _rate());
            }
            made = mixer::Sound::from_samples(std::move(samples), 1, name);
        } catch (const std::exception& e) {
            log("sound " + name + ": " + holiday::repr_of(e));
            made.reset();
        }
        // A failure is stored too, as an empty sound, so it is neither tried nor logged again each
        // time the sound is wanted.
        it = sounds.emplace(name, made).first;
    }
    return it->second;
}

void FX::prewarm(const std::string& kind) {
    static const std::vector<std::string> santa = {"jingle0", "jingle1", "ho"}, witch = {"cackle"};
    for (const std::string& name : kind == "santa" ? santa : witch) {
        // fly() calls this every frame between flights; names already made or under way are passed
        // over, so each is submitted once.
        if (sounds.count(name) || pending_.count(name)) continue;
        // The rate is read here and handed over by value. The job uses nothing of this object, so
        // the sound and pending maps need no lock.
        const int sr = _rate();
        auto promise = std::make_shared<std::promise<std::vector<std::int16_t>>>();
        pending_.emplace(name, promise->get_future());
        pool_.submit([promise, name, sr] {
            try {
                promise->set_value(named_samples(name, sr));
            } catch (...) {
                // Kept in the future, so the error comes out in sound() on the thread that asks
                // for the samples.
                promise->set_exception(std::current_exception());
            }
        });
    }
}

void FX::sing(Flight& f, double u, double t, double x, double y, double z) {
    const osg::Vec3d cam = r.camera.pos();
    const double d = std::sqrt((x - cam.x()) * (x - cam.x()) + (y - cam.y()) * (y - cam.y()) + (z - cam.z()) * (z - cam.z()));
    double gain = distance_gain(d);
    double vol = 1.0;
    try {
        if (!r.g) throw std::runtime_error("no game");
        vol = r.g->setup.music_volume;
        // A missing game or a volume that is not a finite number counts as full volume.
        if (!std::isfinite(vol)) vol = 1.0;
    } catch (...) {
        vol = 1.0;
    }
    // Even with the music turned down to 0 a fifth of the gain is left, so the quietest a fly-past
    // gets is 0.25 times 0.2, or 0.05.
    gain *= std::max(0.2, vol);

    // Finished voices go first, so the loop below touches only live ones and the list does not
    // grow through the flight.
    std::erase_if(f.voices, [](const std::shared_ptr<audio3d::Voice>& v) { return !v || !v->get_busy(); });
    for (const auto& v : f.voices) {
        v->gain = gain;
        v->z = z;
    }
    if (!audio3d::spatial) return;

    // The anchors share this position, so a voice follows the flight as it moves and can still ask
    // for its place after the flight is gone.
    const std::shared_ptr<std::array<double, 3>> pos = f.pos;
    auto play = [&](const std::string& name) {
        const std::optional<mixer::Sound> s = sound(name);
        if (!s) return;
        auto anchor = [pos]() -> std::optional<gravindor::WorldPoint> { return gravindor::WorldPoint{(*pos)[0], (*pos)[1]}; };
        std::shared_ptr<audio3d::Voice> v = audio3d::play(*s, anchor, gain);
        if (!v) return;
        v->z = z;
        f.voices.push_back(v);
    };
    auto once = [&](double p) {
        // Tests for reaching the mark and not for equality, since a frame rarely lands on it
        // exactly. The mark is noted before playing, so a sound that fails is not retried.
        if (u >= p && !f.sung.count(p)) {
            f.sung.insert(p);
            play(f.kind == "santa" ? "ho" : "cackle");
        }
    };
    if (f.kind == "santa") {
        // Jingles start 5.6 seconds apart and take turns: after jingle0 comes jingle1, then
        // jingle0 again.
        if (t >= f.jingle_at) {
            play("jingle" + std::to_string(f.which));
            f.jingle_at = t + 5.6;
            f.which = 1 - f.which;
        }
        // The marks are shares of the flight and not seconds, so they move with its length.
        for (double p : {0.3, 0.68}) once(p);
    } else {
        for (double p : {0.04, 0.4, 0.78}) once(p);
    }
}

}  // namespace holiday_fx
