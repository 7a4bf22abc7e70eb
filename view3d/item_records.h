// What the 3D view keeps of the things and people it draws: the view of a thing (the thing itself, or
// one tile of a thing that covers several), the key that says when a view's node must be built again,
// and the records the renderer holds per drawn view and per party follower. The renderer owns the
// tables (Renderer3D::items and ::followers); view3d/items3d.h fills them once a frame. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "figures/avatar_figure.h"
#include "figures/avatar_figure_node.h"
#include "view3d/node.h"

namespace gravindor {
class item;
}

namespace view3d {

// One tile of a thing that covers several: it answers as the thing does, but sits on its own tile.
// A thing on one tile is its own view (the second constructor), with the thing's tile and id.
struct TileView {
    TileView(gravindor::item& thing, std::array<int, 2> tile);  // id "<id>@<x>,<y>"
    explicit TileView(gravindor::item& thing);
    gravindor::item* _item;
    std::array<int, 2> coords;
    std::string id;
    bool whole = false;  // the thing itself, not one of its tiles
};

// The thing's id text from its data (empty when its kind keeps none).
std::string id_of(const gravindor::item& thing);

// When any of these differ from the record's, the view's node is built again. Moving does not count.
struct BuildKey {
    std::optional<std::string> season;  // people only
    std::string kind;
    std::string name;
    std::optional<std::string> style;      // chests: the data's "style" as stored
    std::optional<std::string> exit_type;  // exits: the type as stored
    std::optional<std::string> look;       // people: the data's "look" written out
    bool operator==(const BuildKey&) const = default;
};

// (the thing's serial id, whether this is one tile of it, the tile): stable while the thing lives.
using RecordKey = std::tuple<std::uint64_t, bool, int, int>;

// A person's figure with its nodes; the node tagged "fig" is the FigureNode's root.
struct Person {
    std::unique_ptr<avatar::Figure> fig;
    std::unique_ptr<avatar::FigureNode> nodes;
};

// How a person is drawn for the chase camera: solid, see-through standing between the camera and the
// hero, or left out with the camera standing inside him.
enum class InTheWay { no, between, around_the_camera };

struct ItemRecord {
    view3d::Node node;  // under the renderer's item root
    BuildKey key;
    std::array<double, 2> pos{0.0, 0.0};  // shown position, glided each frame
    gravindor::item* item = nullptr;      // the thing itself, never a tile view
    std::optional<double> h;              // heading: exits, chests, signs once; people each frame
    std::optional<double> lx, ly;         // a person's shown position at the previous frame
    Person person;                        // people only
    long seen = 0;                        // the frame that last saw it
    InTheWay in_the_way = InTheWay::no;   // people; a thing only ever left out before the hero
};

struct FollowerRecord {
    Person person;
    view3d::Node node;
    std::array<double, 2> pos{0.0, 0.0};
    double h = 0.0;
    std::string gear;          // weapon, armour and shield names written out
    InTheWay in_the_way = InTheWay::no;
};

}  // namespace view3d
