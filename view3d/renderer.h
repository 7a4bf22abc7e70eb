// The 3D view's renderer: one object made over the 3D window engine, which each idle step draws
// once (at most 60 times a second on the game's clock). It owns no game state: every frame it
// reads the hero, the map and the clock through the hand-over context and shows what it finds,
// with the overlay of the 2D screens laid over it. This part holds the frame driver, the overlay
// upload and coverage, the texture cache, map switching, the world update and camera, fog and
// lantern, sky, timed things (windows, clocks, sundials, flames), stage lights and fire lights.
// The scene, sky dome (its interface is the sky's own, props/sky_dome.h), scenery, seasonal effects
// and combat scene are reached through small interfaces; until one is attached the renderer holds an
// empty stand-in.
// Main thread only.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <osg/Camera>
#include <osg/Geode>
#include <osg/Texture2D>
#include <osg/Vec3>
#include <osg/Vec4>
#include <osg/ref_ptr>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/hook_slots.h"
#include "props/sky_dome.h"
#include "view3d/built_map.h"
#include "view3d/item_records.h"
#include "view3d/map_info.h"
#include "view3d/node.h"
#include "view3d/world_shader.h"

namespace gravindor {
class grid_map;
class hero;
struct GameContext;
}
namespace view3d {
class Engine;
}
namespace scenery {
class Scenery;
}

namespace view3d {

using gravindor::grid_map;
using gravindor::hero;

inline constexpr double EYE = 1.9;
inline constexpr double CAM_BACK = 0.4;
inline constexpr double FOV = 72;  // degrees across
inline constexpr double NEAR_PLANE = 0.05;
inline constexpr double FAR_PLANE = 160;

// The projection `proj` of the view `view` with its near plane laid along a plane of the world
// (a, b, c, d: a x + b y + c z + d >= 0 on the side drawn, the eye on the other): what stands
// behind the plane is not drawn, whatever its slant to the view. Its far plane tilts with it.
osg::Matrixd cut_along(const osg::Matrixd& proj, const osg::Matrixd& view, const osg::Vec4d& plane);
inline constexpr double MOVE_RATE = 11.0;
inline constexpr double TURN_RATE = 9.0;
// Within this of where it eases to, a place eased toward (in paces) or a turn (in degrees) has come
// there: eased on, the last of the way would take seconds of frames, each moving it by less than
// anyone sees and each a new place for the chase camera to judge its picture from again.
inline constexpr double SETTLED = 1e-3;
// `from` eased the share `k` of the way to `to`, or all of it where less than SETTLED would be left.
inline double eased(double from, double to, double k) {
    return std::abs(to - from) * (1 - k) < SETTLED ? to : from + (to - from) * k;
}
inline constexpr int VIEW_RANGE = 8;
inline constexpr double FIRE_LIGHT_RANGE = 12.0;
inline constexpr double CHASE_DIST = 5.8;
// How far the chase camera looks down on the hero in the level view, before any tilt.
inline constexpr double LEVEL_VIEW_PITCH = -13.0;
// How far one press of Page Up or Page Down tilts the view, in degrees.
inline constexpr double TILT_TAP = 20.0;
// A room no more than this many tiles across either way (the tent) is too small to show the hero
// whole from within; the chase camera may look down into it from over its walls.
inline constexpr int SMALL_ROOM_TILES = 3;
inline constexpr double CHASE_TARGET = 2.3;
inline const std::string SPRITE3D_DIR = "sprites3d";

// The hero's facing words as headings (0 north, counter-clockwise positive).
double heading_of(const std::string& facing);

// ---- Small shared maths of the sky (z up, x east, y north)

double lerp(double a, double b, double t);
osg::Vec3 lerp3(const osg::Vec3& a, const osg::Vec3& b, double t);
// The unit vector toward the sun for an hour: a = (hour - rise) / (set - rise) * pi, then
// (cos a, -0.3, sin a) normalised.
osg::Vec3d sun_dir(double hour, double rise = 6.0, double set = 18.0);
// The moon crosses the sky through the night, as the sun does by day.
osg::Vec3d moon_dir(double hour, double rise = 6.0, double set = 18.0);

// ---- Lights as the renderer keeps them; pushed to the world shader each frame

struct PointLight {
    osg::Vec3 colour{0, 0, 0};
    osg::Vec3 pos{0, 0, 0};
    osg::Vec3 atten{1, 0, 0};  // constant, linear, quadratic
};

struct Fog {
    bool on_world = true;  // cleared while a fixed camera pose is held
    osg::Vec3 colour{0, 0, 0};
    double near_d = 9;
    double far_d = 26;
};

// ---- What the rest of the 3D side attaches

// The sky dome is the sky's own interface; the renderer holds one.
using SkyDome = sky::Dome;

class SeasonFx {
  public:
    virtual ~SeasonFx() = default;
    virtual void update(hero& player, double dt, double now) = 0;
    virtual void on_map(const MapInfo& info) = 0;
    virtual void season_changed() = 0;
    // What flies overhead just now: (spoken name, world position); empty when nothing does.
    virtual std::vector<std::pair<std::string, std::array<double, 3>>> sky_targets() const { return {}; }
    view3d::Node root{"season fx"};
};

class BattleScene {
  public:
    virtual ~BattleScene() = default;
    virtual void begin(hero& player) = 0;
    virtual void update(hero& player, double dt, double now) = 0;
    virtual void end() = 0;
    bool active = false;
};

class Renderer3D;
// What the cameras, free look and the view reports keep (view3d/camera.h).
struct ViewState;

// Builds a map's record; the default stands in until the map geometry exists: an empty root
// and the map's analysis.
using MapBuilder = std::function<std::unique_ptr<MapRecord>(Renderer3D&, grid_map&)>;
// The holiday seasons as the renderer asks them: poll once a frame; the season in force.
struct SeasonParts {
    std::function<void()> poll;
    std::function<std::optional<std::string>()> mode;
};
// A painted texture: (texture name) -> picture; empty until the procedural textures exist. The
// cache then paints nothing and hands out one plain white texture per name.
using Painter = std::function<std::shared_ptr<SDL_Surface>(const std::string& name)>;
using Grader = std::function<std::shared_ptr<SDL_Surface>(std::shared_ptr<SDL_Surface>, const std::string& name)>;

class Renderer3D {
  public:
    // Builds the scene over the engine and registers itself as its renderer. Throws when the
    // scene cannot be built.
    explicit Renderer3D(view3d::Engine& eng);
    ~Renderer3D();
    Renderer3D(const Renderer3D&) = delete;
    Renderer3D& operator=(const Renderer3D&) = delete;

    // ---- Frame driver
    void attach(gravindor::GameContext& game);
    // "3d" once a game is under way on a loaded map, else "title".
    std::string mode() const;
    // The hero's clock as a real hour; 12.0 when there is none.
    double game_hour() const;
    // One frame: update, then one engine step; at most FPS a second unless forced; a draw from
    // inside a frame does nothing. A failing update is logged, at most once a second.
    void draw(bool force = false);
    void update(double now);
    // A fight is on and its opening flash is over: the 3D view shows it.
    bool fight_on() const;
    // The fight's scene begun; a failure is logged and tried again on the next frame.
    void begin_fight(hero& player);

    // ---- Overlay
    bool overlay_covers() const;
    void upload_overlay();

    // ---- Textures
    osg::Texture2D* tex(const std::string& name, const std::string& painter = {});
    osg::Texture2D* sky_tex(const std::string& name, const std::function<std::shared_ptr<SDL_Surface>()>& painter);
    osg::Texture2D* prop_tex(const std::string& mat);

    // ---- Maps
    MapRecord& map_rec(grid_map& loc);
    // The map's record built ahead of its first showing (the game asks as it puts the hero on a
    // map), so the frame that shows it builds nothing. Never fails: a failed build is logged
    // "prewarm: ..." and nothing is kept, so the map switch tries again.
    void prewarm(grid_map& loc);
    void switch_map(grid_map* loc);
    // Sets the note that tells the room on show (its line and what the season put there) 2.2
    // seconds on, once for each map and season; the opening, played in the first room before the
    // game has begun, holds it back until the hero stands there.
    void arm_room_note();
    // Throws away the built scene of a map the builder changed; the next frame builds it again.
    void forget_map(const grid_map& loc);
    // A new game: the drawn things and followers, the built maps and the map on show, the rooms
    // told and the last tile, as a fresh renderer has them. The scene, textures and lights stay.
    void new_game();
    void season_changed();
    void set_override(const std::optional<std::array<double, 5>>& ov);

    // ---- World update and camera
    double facing_heading(const hero& p) const;
    // Where the hero's figure stands this frame: CAM_BACK ahead of where the view eases to.
    std::array<double, 2> hero_at() const;
    void update_world(hero& player, double dt, double now);

    // ---- Atmosphere, sky, timed things, stage and fire lights
    bool is_night() const;
    void set_atmosphere(const MapInfo& info);
    void update_sky(hero* player, double now);
    void update_timed(double now);
    void set_sundials(const std::vector<view3d::Node>& pivots, double hour);
    void update_stage(double now);
    void update_fire_lights(const MapRecord& rec, double now);

    // The world shader's uniforms follow the lights, fog and camera (end of every update).
    void push_state();

    // ---- State (shared with the parts that plug in)
    view3d::Engine& eng;
    gravindor::GameContext* g = nullptr;
    bool attached = false;
    std::map<std::string, osg::ref_ptr<osg::Texture2D>> textures;
    std::map<const grid_map*, std::unique_ptr<MapRecord>> maps;
    MapRecord* cur = nullptr;
    grid_map* cur_loc = nullptr;
    double chase_d = CHASE_DIST;
    // Where the view's near plane stands this frame: the chase camera moves it out past a wall or
    // a tree that stands between it and the hero, so what is behind the hero is cut away.
    double near_cut = NEAR_PLANE;
    // The view's field from top to bottom this frame, in degrees, where the chase camera widens it
    // to keep the hero above the text panel; 0 for the window's own.
    double wide_fovy = 0.0;
    // Where the chase camera stands beyond a wall of the room the hero is in, the view begins at
    // that wall's inner face instead of at a plane square to the view: a, b, c, d with
    // a x + b y + c z + d >= 0 on the side drawn (`cut_along`); none for the near plane alone.
    std::optional<osg::Vec4d> near_wall;
    std::optional<std::array<double, 2>> cam_pos;
    // The hero came to where he stands this frame by no step (another map, a load, set down far
    // from where he stood): the view and his companions are there at once, not walked there.
    bool hero_placed = false;
    double cam_h = 0.0;
    double last_frame;
    bool in_draw = false;
    // The real seconds the updates of all frames took (the GL work left out), for the benchmarks.
    double update_seconds = 0.0;
    // The positional audio's listener, set when it starts: (x, y, heading).
    std::function<void(double, double, double)> audio;
    osg::ref_ptr<osg::Texture2D> overlay_tex;
    bool shown_3d = true;
    std::optional<std::array<double, 5>> override_pose;
    std::optional<double> test_hour;
    double fog_near = 9;
    double fog_far = 26;
    view3d::Node scene3d{"scene"};  // what the 3D camera draws; hidden is the camera off
    view3d::Node world{"world"};
    view3d::Node item_root{"items"};
    // The drawn things and the party followers (view3d/items3d.h); emptied with the item root.
    std::map<RecordKey, ItemRecord> items;
    std::map<std::string, FollowerRecord> followers;
    long item_frame = 0;
    view3d::Node camera{"camera"};
    osg::Vec3 ambient{0.5f, 0.5f, 0.5f};
    PointLight sun;                 // pos unused; sun_dir is where its light comes from
    osg::Vec3 sun_light_dir{0, 0, -1};
    osg::Vec3 lantern_offset{0.25f, 0.2f, -0.3f};
    PointLight lantern;
    std::array<PointLight, 4> fire_lights;
    double stage_target = 0.0;
    double stage_k = 0.0;
    std::array<double, 2> stage_xy{0.0, 0.0};
    const grid_map* stage_loc = nullptr;
    double stage_t;
    std::array<PointLight, 3> stage_lights;
    Fog fog;
    osg::ref_ptr<osg::Camera> overlay_camera;
    osg::ref_ptr<osg::Camera> depth_camera;  // the opaque world's depth, drawn before its colours
    osg::ref_ptr<osg::Geode> overlay;
    long tex_res = 128;
    std::set<std::pair<const grid_map*, std::string>> room_told;
    std::optional<std::pair<double, grid_map*>> room_note;
    int tilt_taps = 0;
    // Page Up or Page Down pressed while a menu, the map view or a scene had the keys, until let go.
    std::set<SDL_Keycode> tilt_keys_taken;
    bool free_on = false;
    double free_yaw = 0.0;
    double pitch = 0.0;
    std::optional<std::array<int, 2>> last_coords;
    // A step to another tile eases a tilted view back level over the frames after it, till level
    // or till the player tilts it again.
    bool levelling = false;
    bool outdoor = false;
    double lantern_scale = 1.0;
    std::unique_ptr<SkyDome> sky;
    std::unique_ptr<SeasonFx> fx;
    std::unique_ptr<BattleScene> battle;
    // What stands on the maps; made with the map geometry, kept for the renderer's life.
    std::shared_ptr<scenery::Scenery> scenery;
    view3d::WorldShader shader;

    // The plug-in points (see above).
    MapBuilder build_map;
    std::shared_ptr<ViewState> view_parts;  // made on the first frame that needs it
    SeasonParts seasons;
    Painter painter;
    Grader grade;
    std::function<bool()> fight_transition;
    // Pictures that replace painted textures: candidate names -> picture or null.
    std::function<std::shared_ptr<SDL_Surface>(const std::vector<std::string>&)> load_png;

  private:
    void place_camera_view();
    long builds_ = 0;
    bool frame_changed_ = true;
    double last_draw_ = -1e9;  // something on show changed since the last frame went out
    std::shared_ptr<SDL_Surface> overlay_surface_keep_;  // the pixels the overlay texture reads
    double last_update_failure_log_ = -1e9;
    int update_failures_unlogged_ = 0;
};

// What is laid flat over the view (the overlay of the 2D screens, free look's crosshair and label):
// blended by alpha, unlit, drawn over everything without depth, in render bin `bin`.
inline constexpr int OVERLAY_BIN = 100;
void layer_state(osg::StateSet* ss, int bin);

// The anisotropic filtering degree of the mipmapped textures surf_to_tex makes: 4, or 1 (off)
// once a renderer finds itself on a software rasterizer, where filtering the ground seen at a
// grazing angle four times over would take more than half of every frame.
extern float texture_anisotropy;
// The renderer's texture conversion: a texture holding the surface's pixels (made when `tex` is
// null, with trilinear mipmaps, texture_anisotropy and repeat, or linear and clamped).
osg::ref_ptr<osg::Texture2D> surf_to_tex(SDL_Surface* surf, osg::Texture2D* tex = nullptr, bool mipmap = true,
                                         bool wrap = true);
// A texture name as an archive file name: lower case, every non-letter-or-digit "_", trimmed.
std::string slug(const std::string& name);

}  // namespace view3d
