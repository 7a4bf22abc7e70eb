// The things and people of the hero's map in the 3D view, kept in step with the game once a frame:
// which kind each thing is drawn as and its node (people as posable figures), exits shaped and faced
// out of their walls, people lifted onto stages, seated on thrones and stationed at pianos and drum
// kits, dancing to music that plays, turned and posed, the party walking behind the hero, and the
// screenshot every 3D picture test takes. The renderer calls sync_items at the end of its world
// update. Only reads the game. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "view3d/item_records.h"
#include "view3d/renderer.h"

namespace gravindor {
class item;
}

namespace view3d {

// ---- Kinds and nodes

// "npc", "chest" or "exit" by the thing's class; an obstacle by its type: "npc", "sign",
// "fountain", "rock", "tree", "bush", "ice", "fog", "water", "armour" or "none" (nothing drawn).
// Anything else is a "crate", and the log says once which thing had no shape.
std::string item_kind(const gravindor::item& thing);
// Low 16 bits of a hash of the name followed by the id.
int item_seed(const TileView& x);
BuildKey item_key(Renderer3D& r, const TileView& x, const std::string& kind);

struct ItemNode {
    view3d::Node node;  // unplaced, front toward -y (a person's toward +y)
    Person person;      // people only
};
// Throws what a prop maker or the figure build throws.
ItemNode build_item_node(Renderer3D& r, const TileView& x, const std::string& kind);

// A bush or thicket of three leafy lumps, and an empty suit of armour with fire in its helm; front
// toward -y.
props::Builder thicket(int seed);
props::Builder empty_armour(int seed);
// The shape of an exit by its type (and a tent's name), front toward -y.
props::Builder placeholder_exit(const TileView& x, int seed);
// The exit's text type: a text as stored, the first element of a list, else empty.
std::string exit_type_text(const gravindor::item& thing);
// Out of the wall the exit is set in: 0, 180, 90 or -90; none when no side is open with a wall behind.
std::optional<double> door_heading(const MapInfo& info, const TileView& x);
// Things on the map's west, east or south edge face into it; others face south.
double facing_into_map(Renderer3D& r, const TileView& x);

// ---- Stages, seats and stations

// A throne's or cushions' seat (station false), or a piano bench's or drum stool's (station true, at
// x, y).
struct Seat {
    double height = 0.0;
    double heading = 0.0;
    double back = 0.0;
    bool station = false;
    double x = 0.0, y = 0.0;
};
double stage_lift(Renderer3D& r, gravindor::grid_map* loc, std::array<double, 2> pos);
std::optional<Seat> seat_for(Renderer3D& r, gravindor::grid_map* loc, const TileView& x);
std::optional<Seat> station_for(Renderer3D& r, gravindor::grid_map* loc, const TileView& x,
                                const avatar::Figure* fig);

// ---- People

void set_dancing(Renderer3D& r, avatar::Figure& fig, const ItemRecord& rec, const std::optional<Seat>& seat);
void pose_person(Renderer3D& r, ItemRecord& rec, double px, double py, double dt, double now, double moved,
                 const std::optional<Seat>& seat);
Person ally_figure(Renderer3D& r, const std::string& name);
void sync_followers(Renderer3D& r, gravindor::hero& player, double dt, double now);

// ---- Each frame

void sync_items(Renderer3D& r, gravindor::hero& player, gravindor::grid_map* loc, double dt, double now);
// Removes every item and follower node and empties both tables (a map switch, a new season).
void clear_items(Renderer3D& r);

// The 3D window as it shows now, overlay included, written as a PNG: the overlay uploaded if it was
// drawn on, one frame rendered without the per-frame update, the picture saved. False when the file
// could not be written.
bool screenshot(Renderer3D& r, const std::string& path);

}  // namespace view3d
