// The one shader of the world, compiled once for each count of shining lights: texture x vertex
// colour x lighting x fog x colour scale, GLSL 1.20 over the compatibility attributes (gl_Vertex,
// gl_Normal, gl_Color, gl_MultiTexCoord0), with the world's lights as uniform arrays, since they
// outnumber the fixed pipeline's eight. The renderer installs it on its world node; the mesh
// adapter's material state sets and the node handles only set the per-material and per-node
// uniforms below. Main thread only.
//
// Uniform contract (names are fixed; every one has a default on the node `install` is given):
//   int   gr_unlit          1: no lighting (the colour is texture x vertex colour), 0: lit
//   int   gr_textured       1: sample gr_texture, 0: white
//   sampler2D gr_texture    texture unit 0
//   vec4  gr_colour_scale   multiplies the final colour, alpha too; a node handle keeps it as
//                           its own scale times its parents' (uniforms do not multiply down)
//   vec4  gr_ambient        ambient light colour (rgb; a above 1 is ignored)
//   vec3  gr_sun_dir        world direction the sun's light travels in (unit), gr_sun_colour rgb
//   vec3  gr_point_pos[8]   world positions of the point lights: 0 the lantern, 1..4 the fires,
//   vec3  gr_point_colour[8]  5..7 the stage lights; colours may exceed 1; black is off
//   vec3  gr_point_atten[8] constant, linear, quadratic: 1 / (c + l d + q d^2)
//                           WorldShader keeps the eight by their numbers below and hands the
//                           shader only the shining ones, first; their count is not a uniform but
//                           the program's own (GR_POINTS), and it puts the program made for that
//                           count on its state sets
//   vec3  gr_tex_offset     added to texture coordinates (x, y): the water's drift
//   int   gr_fog_on         1: linear fog by eye depth from gr_fog_range.x to .y into gr_fog_colour
// Lighting is ambient plus each light's Lambert term, times texture and vertex colour: ambient and
// sun at the vertices (the world's faces are flat), the point lights per pixel.
#pragma once

#include <osg/Program>
#include <osg/StateSet>
#include <osg/Uniform>
#include <osg/Vec3>
#include <osg/Vec4>
#include <osg/observer_ptr>
#include <osg/ref_ptr>

#include <array>
#include <vector>

namespace view3d {

constexpr int point_light_count = 8;
constexpr int lantern_light = 0;
constexpr int first_fire_light = 1;
constexpr int fire_light_count = 4;
constexpr int first_stage_light = 5;
constexpr int stage_light_count = 3;

// The program for `points` shining lights (0 to 8), one of each count shared by every state set.
osg::Program* world_program(int points);

// The program of the depth pass: the world program's positions and nothing else (no colour).
osg::Program* depth_program();

// One set of the world's light and fog uniforms. install() puts the program and every uniform of
// the contract, with neutral defaults (white ambient, no sun, dark points, no fog, untextured,
// lit, scale 1), on a state set; the setters change the values in place.
class WorldShader {
  public:
    WorldShader();
    void install(osg::StateSet* ss) const;

    void set_ambient(const osg::Vec3& rgb);
    void set_sun(const osg::Vec3& dir, const osg::Vec3& rgb);
    void set_point(int i, const osg::Vec3& pos, const osg::Vec3& rgb, const osg::Vec3& atten);
    void set_point_colour(int i, const osg::Vec3& rgb);
    void set_point_pos(int i, const osg::Vec3& pos);
    void set_point_atten(int i, const osg::Vec3& atten);
    void set_fog(bool on);
    void set_fog_colour(const osg::Vec3& rgb);
    void set_fog_range(float near_d, float far_d);

  private:
    struct Point {
        osg::Vec3 pos{0, 0, 0}, colour{0, 0, 0}, atten{1, 0, 0};
    };
    void pack_points();
    std::array<Point, point_light_count> points_;
    int points_shining_ = -1;
    // The state sets install() was given, whose program follows the count of shining lights.
    mutable std::vector<osg::observer_ptr<osg::StateSet>> installed_;
    osg::ref_ptr<osg::Uniform> ambient_, sun_dir_, sun_colour_, point_pos_, point_colour_, point_atten_, fog_on_,
        fog_colour_, fog_range_;
};

// Per-material switches of the contract, for the mesh adapter and the overlay-free test scenes.
void set_unlit(osg::StateSet* ss, bool unlit);
// Binds `tex` (a texture object, or null for white) on unit 0 and sets gr_textured.
void set_texture(osg::StateSet* ss, osg::Texture* tex);

}  // namespace view3d
