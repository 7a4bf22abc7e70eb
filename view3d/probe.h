// The free look's ray probe and its words: what a ray from the camera through the middle of the
// view meets first (people, chests, exits and other things by tile, furniture as boxes, wall
// hangings, walls, the ground, the ceiling, else the sky or open distance), and the short and the
// fuller line said for it. It names what it meets from the game's own map records; where a window
// draws the view, a hit those records hold that the picture does not show on the ray (the ray goes
// through a fixture's rectangle where nothing of it is drawn, or the picture shows a wall's face
// there) is passed over. Free look (view3d/camera.h) is the only caller.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "sensing/sensing.h"
#include "view3d/view_world.h"

namespace view3d {
class Renderer3D;
}

namespace probe {

using view3d::MapInfo;
using view3d::Tile;
using view3d::ViewWorld;

inline constexpr double STEP = 0.2;
inline constexpr double MAX_DIST = 36.0;
inline constexpr double FIRST_SAMPLE = 0.3;
inline constexpr double WALL_TOP = 4.2;          // a wall tile stops a ray up to this height
inline constexpr double FIXTURE_TOP = 1.5;       // the top of a fixture whose kind has no row
inline constexpr double CEILING_FIX_LOW = 2.6;   // a fixture hung from the ceiling fills this
inline constexpr double CEILING_FIX_HIGH = 3.6;  // height range
inline constexpr std::size_t MAX_FOOTPRINT = 200;

// Fixture kind to the height of its top above the ground.
extern const std::map<std::string, double, std::less<>> FIXTURE_H;

// What a ray met. `dist` is the horizontal distance from the eye (MAX_DIST for sky and far); the
// caller may overwrite it. `obj` is the thing, fixture or hanging met, none for the rest.
struct Hit {
    std::string kind;  // person chest exit thing fixture hanging wall ground water ceiling sky far
    std::string name;
    double dist = 0;
    double x = 0, y = 0, z = 0;
    std::optional<gravindor::Thing> obj;
    std::string text;

    using Key = std::tuple<std::string, std::string, long, long>;
    // Two hits with equal keys are the same thing under the crosshair: kind, name and the point's
    // tile (for sky, ground and ceiling only its x).
    Key key() const;
};

struct TileEntry {
    std::string kind;
    gravindor::item* thing = nullptr;
    double height = 0;
};

struct FixtureBox {
    double x0, x1, y0, y1, z0, z1;
    std::shared_ptr<gravindor::fixture> fix;
};

// A snapshot of what a ray can meet on the map on show; things that move are found where they
// stood when it was made.
struct SceneIndex {
    const MapInfo* info = nullptr;
    gravindor::grid_map* loc = nullptr;
    std::unordered_map<Tile, std::vector<TileEntry>, view3d::TileHash> tiles;
    std::vector<FixtureBox> fix;
    std::vector<std::shared_ptr<gravindor::wall_hanging>> hang;
    // The same hangings by their wall tile, in their order.
    std::unordered_map<Tile, std::vector<std::shared_ptr<gravindor::wall_hanging>>, view3d::TileHash>
        hang_at;
};

// Throws for a thing without a tile or a fixture whose "lift" is no number.
SceneIndex scene_index(const ViewWorld& w);
// The first hit of the ray from `eye` at heading `yaw` and pitch `pitch` (degrees); none when the
// index has no map.
std::optional<Hit> probe(const ViewWorld& w, const SceneIndex& idx, const std::array<double, 3>& eye,
                         double yaw, double pitch);
// What the renderer's scene draws first on the way from `from` to `to` (ViewWorld::drawn_first).
std::optional<view3d::ViewWorld::Drawn> drawn_first(view3d::Renderer3D& r, const std::array<double, 3>& from,
                                                    const std::array<double, 3>& to);
// A hanging's centre height: its own "height", else its kind's usual one; 1.8 when neither reads.
double hang_height(const gravindor::wall_hanging& hg);
// Of the hangings on one wall tile, the one whose centre is nearest the height z within its reach.
std::shared_ptr<gravindor::wall_hanging> pick_hanging(
    const std::vector<std::shared_ptr<gravindor::wall_hanging>>& hangs, double z);
// "the sun", "the moon", "the sky" or the name of a fly-past the ray points at.
std::string sky_name(const ViewWorld& w, double yaw, double pitch);

// ---- Words

// The short line: "Ground, green grass, 3 paces, straight ahead."; "" for no hit.
std::string words(const gravindor::GameContext& g, const std::optional<Hit>& hit);
// The fuller line said on Enter; "Nothing there." for no hit.
std::string describe(const gravindor::GameContext& g, const std::optional<Hit>& hit);
// A wall key as it is said: a building style's wall has its marker taken off.
std::string wall_words(std::string_view key);

}  // namespace probe
