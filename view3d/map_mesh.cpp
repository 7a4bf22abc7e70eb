/*
 * Turns tile coordinates into world-space quads and appends them to a Mesh. The wall and floor
 * functions work out four corners, a normal and texture coordinates, then pass them to Mesh::quad,
 * which writes the vertices and indices. Tiles are centred on whole coordinates, so their edges
 * lie at half units. Corner order matters as well as the normal, because back-face culling goes by
 * winding.
 */
#include "view3d/map_mesh.h"

namespace view3d {

const std::array<Side, 4> SIDES{{{"n", {0, 1}}, {"s", {0, -1}}, {"e", {1, 0}}, {"w", {-1, 0}}}};

std::string_view opposite(std::string_view side) {
    if (side == "n") return "s";
    if (side == "s") return "n";
    if (side == "e") return "w";
    // Any other name counts as west, as it does in wall_face.
    return "e";
}

void Mesh::quad(const std::array<std::array<float, 3>, 4>& pts, std::array<float, 3> normal,
                const std::array<std::array<float, 2>, 4>& uvs) {
    for (int i = 0; i < 4; ++i) {
        v.push_back(pts[i]);
        n.push_back(normal);
        t.push_back(uvs[i]);
    }
    // Indices start after the vertices already written, so a second quad gets 4, 5, 6 and 4, 6, 7;
    // count must stay equal to v.size().
    const uint32_t c = uint32_t(count);
    tris.push_back({c, c + 1, c + 2});
    tris.push_back({c, c + 2, c + 3});
    count += 4;
}

void wall_face(Mesh& mesh, std::string_view side, int tx, int ty, double z0, double z1, double uscale,
               double vscale) {
    const double x0 = tx - 0.5, x1 = tx + 0.5, y0 = ty - 0.5, y1 = ty + 0.5;
    const float vb = float(z0 * vscale), vt = float(z1 * vscale);
    const float a = float(z0), b = float(z1);
    auto f = [](double d) { return float(d); };
    std::array<std::array<float, 3>, 4> pts;
    std::array<float, 3> normal;
    double ul, ur;
    if (side == "n") {
        pts = {{{f(x1), f(y1), a}, {f(x0), f(y1), a}, {f(x0), f(y1), b}, {f(x1), f(y1), b}}};
        // Seen from the north, x falls from left to right, so u is x negated: at scale 0.5 tile 3
        // runs from -1.75 to -1.25, where tile 2 carries on.
        ul = -x1 * uscale, ur = -x0 * uscale;
        normal = {0, 1, 0};
    } else if (side == "s") {
        pts = {{{f(x0), f(y0), a}, {f(x1), f(y0), a}, {f(x1), f(y0), b}, {f(x0), f(y0), b}}};
        ul = x0 * uscale, ur = x1 * uscale;
        normal = {0, -1, 0};
    } else if (side == "e") {
        pts = {{{f(x1), f(y0), a}, {f(x1), f(y1), a}, {f(x1), f(y1), b}, {f(x1), f(y0), b}}};
        ul = y0 * uscale, ur = y1 * uscale;
        normal = {1, 0, 0};
    } else {
        pts = {{{f(x0), f(y1), a}, {f(x0), f(y0), a}, {f(x0), f(y0), b}, {f(x0), f(y1), b}}};
        ul = -y1 * uscale, ur = -y0 * uscale;
        normal = {-1, 0, 0};
    }
    mesh.quad(pts, normal, {{{f(ul), vb}, {f(ur), vb}, {f(ur), vt}, {f(ul), vt}}});
}

void flat_rect(Mesh& mesh, int ax0, int ax1, int ay0, int ay1, double z, bool up, double uscale) {
    const float x0 = float(ax0 - 0.5), x1 = float(ax1 + 0.5), y0 = float(ay0 - 0.5), y1 = float(ay1 + 0.5);
    const float zz = float(z);
    std::array<std::array<float, 3>, 4> pts;
    // Facing down reverses the y order, which turns the winding to match the normal.
    if (up)
        pts = {{{x0, y0, zz}, {x1, y0, zz}, {x1, y1, zz}, {x0, y1, zz}}};
    else
        pts = {{{x0, y1, zz}, {x1, y1, zz}, {x1, y0, zz}, {x0, y0, zz}}};
    std::array<std::array<float, 2>, 4> uvs;
    const float s = float(uscale);
    for (int i = 0; i < 4; ++i) uvs[i] = {pts[i][0] * s, pts[i][1] * s};
    mesh.quad(pts, up ? std::array<float, 3>{0, 0, 1} : std::array<float, 3>{0, 0, -1}, uvs);
}

}  // namespace view3d
