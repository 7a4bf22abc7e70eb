// The quad collector all grid geometry of the 3D view is made of (a map's floors, walls, tops,
// ceilings, border, apron and sea, the scenery's lintels, the combat arena): flat textured quads of
// one texture, with texture coordinates anchored to world position so that neighbouring faces
// continue one another's texture. Plain vertex data; no 3D library in here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "view3d/map_info.h"

namespace view3d {

// One texture's quads: four unshared vertices per quad, all with the quad's normal.
struct Mesh {
    explicit Mesh(std::string name_ = {}) : name(std::move(name_)) {}

    // Corners counter-clockwise seen from the front, the front's unit normal, a texture
    // coordinate per corner.
    void quad(const std::array<std::array<float, 3>, 4>& pts, std::array<float, 3> normal,
              const std::array<std::array<float, 2>, 4>& uvs);

    std::string name;
    std::vector<std::array<float, 3>> v;
    std::vector<std::array<float, 3>> n;
    std::vector<std::array<float, 2>> t;
    std::vector<std::array<uint32_t, 3>> tris;
    int count = 0;  // vertices written: four per quad
};

// The vertical face on `side` ("n", "s", "e"; anything else is "w") of tile (tx, ty), z0 up to z1,
// facing out of the tile. The texture repeats every 1/uscale tiles across and 1/vscale units up,
// its rows following absolute height.
void wall_face(Mesh& mesh, std::string_view side, int tx, int ty, double z0, double z1, double uscale = 0.5,
               double vscale = 0.5);
// One horizontal rectangle at height z over tiles ax0..ax1 by ay0..ay1 (inclusive), facing up or
// down; the texture repeats every 1/uscale tiles both ways.
void flat_rect(Mesh& mesh, int ax0, int ax1, int ay0, int ay1, double z, bool up = true, double uscale = 0.5);

struct Side {
    std::string_view name;
    Tile step;  // to the neighbouring tile across the side
};
// "n", "s", "e", "w", in that order.
extern const std::array<Side, 4> SIDES;
// The side facing back.
std::string_view opposite(std::string_view side);

}  // namespace view3d
