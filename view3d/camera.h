// The 3D view's cameras and its voice: the hero's figure and the chase camera of the third-person
// view, free look (the player sweeps the view with the keys and hears what the middle ray meets),
// the view's speech, and the tilt watching that speaks what a tilted view shows and sums up a room
// newly entered. The renderer's per-frame world update calls these in the order tilt watching, hero,
// camera (the chase camera in the third-person setting only), free look; the main loop's free-look
// keys reach free look through the sensing's `view3d` slots. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <osg/Texture2D>
#include <osg/Vec4d>
#include <string>
#include <vector>

#include "base/json.h"
#include "view3d/map_build.h"
#include "view3d/node.h"
#include "view3d/probe.h"
#include "view3d/view_world.h"

namespace view3d {

class Renderer3D;

// ---- The hero's figure

// What the third-person view needs of a figure: a root to place (it stands on the root's origin
// facing the root's heading) and a pose for each frame (`moved`: tiles walked since the last).
class HeroFigure {
  public:
    virtual ~HeroFigure() = default;
    virtual void pose(double now, double dt, double moved) = 0;
    view3d::Node root{"hero"};
};
// What the figure's materials are painted with: (material) -> texture, or null for vertex colours.
using FigureTextures = std::function<osg::Texture2D*(const std::string& mat)>;

// The chase camera pulled in closer than this to the head point (a wall a tile and a half behind the
// hero, as in a small room) would have the back of the hero's head fill the lower part of the view
// and hide what the hero faces; the figure is left out until the camera is back out.
inline constexpr double CHASE_HIDE = 1.5;
// How much of a companion between the chase camera and the hero is drawn: enough to see him there,
// little enough to see the hero through him.
inline constexpr float FOLLOWER_SEE_THROUGH = 0.3f;
// The most of the view's height, up from its lower edge, the chase camera keeps the hero and who
// speaks above the text panel for: a panel taller than that (its least height fills most of a small
// window) is taken as covering this much.
inline constexpr double PANEL_SHARE_MOST = 0.8;

// The hero record: the figure and the gear, gender and name it was built for (none when the hero
// has no such field), and where it stood on the last third-person frame.
struct HeroRecord {
    std::unique_ptr<HeroFigure> fig;
    std::array<std::optional<std::string>, 5> key;
    double lx = 0, ly = 0;
};

// ---- Free look

// A line of text on the 2D layer over the view (the crosshair, the probe's label).
class HudText;

struct FreeLook {
    double yaw = 0;                      // degrees, 0 to 360
    double pitch = 0;                    // degrees, -80 to 86
    double dist = 0;                     // the wanted pull-back from the eye, 0 to 9
    std::optional<probe::Hit::Key> key;  // what was last under the crosshair
    double t = 0;                        // when that was first seen
    bool told = true;
    std::optional<probe::Hit> hit;
    std::optional<probe::SceneIndex> idx;
    double idx_t = 0;
    std::shared_ptr<HudText> cross;
    std::shared_ptr<HudText> label;
    int frame = 0;
};

// Where the chase camera stands round the hero: the way it eases toward (degrees turned aside from
// straight behind, degrees risen), where it is on the way, whether it stands beyond a wall with the
// wall cut away, how far it has stepped aside (to the right, +) and forward to show someone ahead
// of the hero past him, and the map and place of the last frame.
struct ChaseState {
    struct Way {
        double turn = 0, rise = 0;
    } aim;
    double turn = 0, rise = 0;
    bool cut = false;
    double side = 0, fore = 0;
    const void* loc = nullptr;
    double hx = 0, hy = 0;
    std::optional<double> heading;  // the way the view faced at the frame before, none before the first
    // What the place taken for the text panel is kept under: the panel's top row, who says the
    // line, the hero's tile, his heading in fives of degrees and the map.
    struct PanelKey {
        int row = 0;
        std::string speaker;
        Tile tile;
        long heading = 0;
        const void* map = nullptr;
        bool operator==(const PanelKey&) const = default;
    };
    // The place taken while the text panel shows a line that the view from behind cannot keep him
    // (and who says it) above: kept while the same panel shows with him on the same tile. A field of
    // view of 0 where no place round him does.
    struct PanelShot {
        PanelKey key;
        osg::Vec3d eye;
        double heading = 0, pitch = 0, fovy = 0, near = 0, back = 0;
        std::optional<osg::Vec4d> wall;
    };
    std::optional<PanelShot> panel;
    // What the place taken in a small room's corner is kept under: the hero's tile, his heading in
    // fives of degrees and the map.
    struct CornerKey {
        Tile tile;
        long heading = 0;
        const void* map = nullptr;
        bool operator==(const CornerKey&) const = default;
    };
    // The place found there and the field of view it frames him with, 0 where none does, and where
    // he stood and the way the view faced (x, y and heading) as it was looked for.
    struct CornerShot {
        CornerKey key;
        osg::Vec3d eye;
        double heading = 0, back = 0, fovy = 0;
        osg::Vec3d from;
    };
    std::optional<CornerShot> corner;
    // What the search judged last (`key`: all that its judges read) and what it found there: the
    // place taken, none where the way's own place was kept, and how it was judged.
    struct Searched {
        std::vector<double> key;
        bool taken = false, stepped = false, aside = false, loose = false;
        osg::Vec3d eye;
        double heading = 0, want = 0, back = 0, side = 0, fore = 0;
        std::array<int, 6> verdict{};
        double tilt = 0, fovy = 0;
        std::optional<double> n;
        std::optional<osg::Vec4d> wall;
    };
    std::optional<Searched> searched;
    // The place of the search's table taken last, as it stands round the hero: its eye to his right,
    // ahead of him and up, and its heading, pitch wanted and reach from his. Among the places judged
    // as well as the best it is taken again, turned and moved with him, so that while he turns or
    // steps the picture does not jump between places judged alike, frame after frame.
    struct TableKept {
        const void* map = nullptr;
        osg::Vec3d at;
        double turn = 0, want = 0, back = 0;
        bool aside = false, loose = false;
    };
    std::optional<TableKept> table;
    // The view as the feet stage left it (`key`: the search's own and the shot it was given): kept
    // while neither moves, so a camera standing still is not judged again at every frame.
    struct FeetKept {
        std::vector<double> key;
        bool taken = false, clear = true, hung = false;
        double pitch = 0, fovy = 0, near = 0;
        std::optional<PanelShot> above;  // looking down into his building from above instead
    };
    std::optional<FeetKept> feet;
    // The place the stages came to as judged against the scene as drawn (`key`: the search's own and
    // the shot): the near plane its cut needs, none where no cut clears it; and, where it was asked,
    // the same of the place the way eases to. Kept while neither moves.
    struct DrawnKept {
        std::vector<double> key;
        std::optional<double> near;
        bool aim_judged = false;
        std::optional<double> aim_near;
    };
    std::optional<DrawnKept> drawn;
};

// Everything of the renderer that these parts own.
struct ViewState {
    std::optional<HeroRecord> hero;
    ChaseState chase;
    std::optional<FreeLook> free;
    std::optional<std::string> look_band;
    double look_t = 0;
    bool look_told = false;
    std::uint64_t look_hushes = 0;  // the hushes begun when the band was taken
    // The map and the part of it (its region) the hero stood in at the last frame.
    const gravindor::grid_map* part_loc = nullptr;
    std::optional<std::string> part;
    MapBuild terrain;  // the footstep terrain of tiles, remembered by footstep list
    ViewWorld world;   // what view_world hands out, its functions made once
};
ViewState& view_state(Renderer3D& r);

// What the probe and the reports read of the renderer now (kept in the view state, refreshed on
// each call).
const ViewWorld& view_world(Renderer3D& r);

// ---- Third person

void update_hero(Renderer3D& r, gravindor::hero& player, double hx, double hy, bool third, double dt,
                 double now);
void chase_camera(Renderer3D& r, view3d::Node& cam, double hx, double hy, double dt);

// ---- Free look (every call but update_free comes from the main loop's keys, which speak for it)

// False, with nothing changed, when free look is on already or no map is shown.
bool free_look_start(Renderer3D& r);
// `announce` is accepted and changes nothing; a second call does nothing.
void free_look_stop(Renderer3D& r, bool announce = true);
void free_look_reset(Renderer3D& r);
// "" while free look is off, else the fuller line for what the middle ray last met.
std::string free_look_describe(Renderer3D& r);
void update_free(Renderer3D& r, gravindor::hero& player, double hx, double hy, double dt, double now,
                 view3d::Node& cam);

// ---- View speech

// Never over a menu, map mode, a cutscene or a fight, nor before a hero and a map are there.
bool can_speak_view(Renderer3D& r);
// As the narrator without waiting; `interrupt` cuts off what is being said (and writes no
// transcript). An empty text is never said.
void say_view(Renderer3D& r, const std::string& text, bool interrupt = false);

// ---- Tilt watching

// "overhead" from 55 degrees up, "up" from 18, "down" from -15 down, else none.
std::optional<std::string> tilt_band(double pitch);
void watch_look(Renderer3D& r, double now);

}  // namespace view3d
