// The seasons in the sky and the air of the 3D view: falling snow around the viewer at Christmas,
// a low green-grey mist with a close fog and a dimmed world at Halloween, and now and then a
// fly-past (the sleigh team, the witch on her broomstick) heard from where it is through the
// positional audio. Every sound is synthesised and every texture painted here, on first need.
// The renderer makes the one FX and drives it every frame; the view reports ask sky_targets.
// Main thread only.
#pragma once

#include <osg/Texture2D>
#include <osg/ref_ptr>

#include <array>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "audio/mixer.h"
#include "base/pyrandom.h"
#include "base/threads.h"
#include "props/props.h"
#include "view3d/mesh_node.h"
#include "view3d/node.h"
#include "view3d/renderer.h"
#include "view3d/world_shader.h"

namespace audio3d {
class Voice;
}

namespace holiday_fx {

using Signal = std::vector<double>;

// "[holiday fx] msg" in the errors log; never fails.
void log(const std::string& msg);

// ---- Synthesised sound primitives

// The mixer's own rate; 44100 when it is closed.
int _rate();
// A linear fade-in over the first attack * sr samples and a fade-out over the last release * sr
// (at least one sample each); the fade-in replaces, the fade-out multiplies. Throws
// std::invalid_argument when either ramp is longer than n.
Signal _env(std::size_t n, double attack, double release, int sr);
// A vowel: the harmonics of the pitch curve f0 (Hz per sample) below 5200 Hz at its lowest
// pitch, each weighted by the Gaussian formant peaks (centre, width, gain) and a faint 1/k floor,
// with white breath noise relative to the vowel's own peak. Throws std::invalid_argument for an
// empty curve or one that reaches 0 Hz.
struct Formant {
    double f, bw, a;
};
Signal _vowel(const Signal& f0, const std::vector<Formant>& formants, int sr, double breath = 0.0,
              std::int64_t seed = 0);
// The signal scaled so its largest sample is peak of full scale, truncated to 16 bits (a silent
// signal stays silent). A peak above 1 is taken as 1. Throws std::invalid_argument when empty.
std::vector<std::int16_t> _samples(const Signal& mono, double peak = 0.8);
// _samples as a mixer sound at the mixer's rate, the same signal on every channel.
mixer::Sound _sound(const Signal& mono, double peak = 0.8, const std::string& name = {});

// ---- The sounds

// The sleigh bells over one of the two phrases of the tune (which mod 2), shaken every half beat;
// 5.76 s. The signals are what the sounds are made of, at a rate of the caller's choosing.
Signal jingle_signal(int which, int sr);
mixer::Sound make_jingle(int which = 0);
// Ho! Ho! Ho!: three low falling syllables, each quieter, 0.1 s of silence after each.
Signal hohoho_signal(int sr);
mixer::Sound make_hohoho();
// A rising shriek, seven breathy "heh"s, then a long falling one.
Signal cackle_signal(int sr);
mixer::Sound make_cackle();
// The 16-bit samples of the fly-past sound of that name ("jingle0", "jingle1", "ho", "cackle") at
// the rate given; std::out_of_range for any other name. Safe on any thread.
std::vector<std::int16_t> named_samples(const std::string& name, int sr);

// ---- Flying models (front along +y, z up, z = 0 under the runners and hooves)

struct Model {
    Model(view3d::Node root_, std::vector<std::pair<view3d::Node, double>> bobbers_ = {},
          view3d::Node flap_ = {})
        : root(std::move(root_)), bobbers(std::move(bobbers_)), flap(std::move(flap_)) {}
    view3d::Node root;
    std::vector<std::pair<view3d::Node, double>> bobbers;  // (part, phase in radians)
    view3d::Node flap;                                     // empty: nothing flaps
};

// A material name to its texture, or null (the mesh adapter's slot).
using TexFn = view3d::MaterialTextures;

props::Builder _reindeer(bool rudolph = false, std::int64_t seed = 0);
props::Builder _sleigh(std::int64_t seed);
props::Builder _harness();
props::Builder _witch();
// The slots of the nine reindeer, left before right, the leader last.
extern const std::array<std::array<double, 2>, 9> TEAM_SLOTS;
Model build_santa(const TexFn& tex);
Model build_witch(const TexFn& tex);

// ---- Snow and mist

// The RGBA pixels (row by row, row 0 at v = 0) of the flake texture ("snow") or, for any other
// kind, the mist texture. The same arguments always give the same bytes.
std::vector<std::uint8_t> noise_image(const std::string& kind, int size, std::int64_t seed);
osg::ref_ptr<osg::Texture2D> _noise_tex(const std::string& name, const std::string& kind, int size = 256,
                                        std::int64_t seed = 1);
// An open upright cylinder about the parent's z axis, its front side toward the axis; segs + 1
// columns so the texture closes at u = urep. Two-sided, positions and texture coordinates only.
view3d::Node _cylinder(const std::string& name, double r, double z0, double z1, double urep, double vrep,
                       int segs = 28);
// A flat square at height z, -size..size in x and y, the texture repeating rep times a side.
view3d::Node _plane(const std::string& name, double size, double z, double rep);

struct SnowLayer {
    view3d::Node c;
    double speed, drift;
    int i;
};
struct MistLayer {
    view3d::Node c;
    double sp;
    std::string kind;  // "wall" or "plane"
};

// ---- The controller

// The fly-past under way.
struct Flight {
    std::string kind;  // "santa" or "witch"
    Model* model = nullptr;
    std::string name;
    std::array<double, 2> c{0, 0};  // the path's point nearest the camera at the start
    std::array<double, 2> t{0, 1};  // direction of travel (unit)
    double L = 0, t0 = 0, dur = 1;
    // Shared with the voices' anchors, which read it at every positional-audio update.
    std::shared_ptr<std::array<double, 3>> pos = std::make_shared<std::array<double, 3>>();
    std::vector<std::shared_ptr<audio3d::Voice>> voices;
    std::set<double> sung;
    double jingle_at = 0.0;
    int which = 0;
};

class FX : public view3d::SeasonFx {
  public:
    explicit FX(view3d::Renderer3D& r);
    ~FX() override;

    void update(view3d::hero& player, double dt, double now) override;
    void tint_fog(const std::string& m);
    void on_map(const view3d::MapInfo& info) override;
    void season_changed() override;
    std::vector<std::pair<std::string, std::array<double, 3>>> sky_targets() const override;

    view3d::Node make_snow();
    view3d::Node make_mist();
    view3d::Node make_haze();

    void fly(const std::optional<std::string>& m, bool out, double now);
    void start_flight(const std::string& kind);
    void stop_flight();
    void sing(Flight& f, double u, double t, double x, double y, double z);
    // The named synthesised sound, made on first use; nothing when it cannot be made.
    std::optional<mixer::Sound> sound(const std::string& name);
    // Starts synthesising a kind's sounds in the background, so that its first fly-past does not
    // wait for them in a frame; sound() takes them up.
    void prewarm(const std::string& kind);

    view3d::Renderer3D& r;
    view3d::Node snow;
    view3d::Node mist;
    view3d::Node haze;  // under the mist, not one of its layers
    std::vector<SnowLayer> layers;
    std::vector<MistLayer> mist_layers;
    std::optional<Flight> flight;
    double next_flight = 0.0;
    bool roofed = false;  // the hero stood under a roof on the last frame
    std::map<std::string, std::optional<mixer::Sound>> sounds;  // nothing: making it failed
    std::unique_ptr<Model> sleigh_model;
    std::unique_ptr<Model> witch_model;
    double t0;
    std::array<double, 4> shade{1.0, 1.0, 1.0, 1.0};

  private:
    // The fly-pasts' times, ways and sounds draw on a source of their own, never on the game's:
    // the view's show must not move the game's dice, or a game played with the view up would roll
    // other fights than the same game played flat.
    pyrandom::PyRandom dice_;
    // The shells' own uniforms: unlit and never fogged, whatever the world's fog does.
    view3d::WorldShader shells_shader_;
    std::map<std::string, std::future<std::vector<std::int16_t>>> pending_;
    // Last: its worker ends before anything it could hand results to goes.
    threads::Pool pool_{"holiday fx", 1};
};

// The fly-past kinds' fixed figures.
struct FlightKind {
    const char* kind;
    const char* season;
    double R, L, dur, scale;
    const char* name;
    const char* announce;  // %s: the direction words
};
extern const std::array<FlightKind, 2> KINDS;

// The loudness of a fly-past sound at straight distance d, before the music volume.
double distance_gain(double d);

}  // namespace holiday_fx
