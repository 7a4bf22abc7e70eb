#include "view3d/world_shader.h"

#include <osg/Shader>
#include <osg/Texture>

#include <algorithm>
#include <array>
#include <string>

#include "base/state_record.h"

namespace view3d {

namespace {

// Lighting is worked out in world space: the lights are placed there, and OpenSceneGraph's
// osg_ViewMatrixInverse takes the eye-space vertex back to it. Both stages are compiled once for
// each count of shining point lights (GR_POINTS, put before the body).
//
// Ambient and sun light are worked out at the corners of a face, not at its pixels: the world's
// faces are flat, their normal one across the face, so the sun's Lambert term and the side the eye
// sees (the eye's side of the face's plane) are the same at every pixel of it, and a software
// rasterizer spends most of its frame on each pixel's arithmetic. The fog is a straight function of
// eye depth, which the rasterizer carries across a face exactly, so only its clamp stays per pixel.
// A point light falls off with distance across a face, so it alone is worked out per pixel, and only
// in the programs of a count above nought.
constexpr const char* vertex_source = R"(
invariant gl_Position;
uniform mat4 osg_ViewMatrixInverse;
uniform vec3 gr_tex_offset;
uniform int gr_unlit;
uniform vec4 gr_ambient;
uniform vec3 gr_sun_dir;
uniform vec3 gr_sun_colour;
uniform vec2 gr_fog_range;
varying vec3 v_light;
varying float v_fog;
varying vec2 v_uv;
#if GR_POINTS > 0
varying vec3 v_world_pos;
varying vec3 v_world_normal;
#endif
void main() {
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    vec3 world_pos = (osg_ViewMatrixInverse * eye).xyz;
    vec3 n = mat3(osg_ViewMatrixInverse) * (gl_NormalMatrix * gl_Normal);
    // Two-sided: the side the eye sees is lit, chosen by the normal and not by the winding, since
    // built faces may carry a normal against their winding (a turned polygon, a strip drawn in both
    // windings), and a face behind a coplanar twin must not show through dark.
    if (dot(n, osg_ViewMatrixInverse[3].xyz - world_pos) < 0.0) n = -n;
    if (gr_unlit == 0)
        v_light = gr_ambient.rgb + gr_sun_colour * max(dot(normalize(n), -gr_sun_dir), 0.0);
    else
        v_light = vec3(1.0);
    v_fog = (gr_fog_range.y - (-eye.z)) / max(gr_fog_range.y - gr_fog_range.x, 0.0001);
#if GR_POINTS > 0
    v_world_pos = world_pos;
    v_world_normal = n;
#endif
    v_uv = gl_MultiTexCoord0.st + gr_tex_offset.xy;
    gl_FrontColor = gl_Color;
    gl_Position = gl_ProjectionMatrix * eye;
}
)";

constexpr const char* fragment_source = R"(
uniform int gr_unlit;
uniform int gr_textured;
uniform sampler2D gr_texture;
uniform vec4 gr_colour_scale;
uniform vec3 gr_point_pos[8];
uniform vec3 gr_point_colour[8];
uniform vec3 gr_point_atten[8];
uniform int gr_fog_on;
uniform vec3 gr_fog_colour;
varying vec3 v_light;
varying float v_fog;
varying vec2 v_uv;
#if GR_POINTS > 0
varying vec3 v_world_pos;
varying vec3 v_world_normal;
#endif
void main() {
    vec4 base = gl_Color;
    if (gr_textured == 1) base *= texture2D(gr_texture, v_uv);
    vec3 light = v_light;
#if GR_POINTS > 0
    if (gr_unlit == 0) {
        // The normal is not normalized, nor the way to each light: their lengths go into the one
        // division each light has, with its falloff. A software rasterizer divides at several times
        // the cost of a multiplication, and divided the way and the normal as vectors, a component
        // at a time.
        float n_len = max(length(v_world_normal), 0.000001);
        // Only the lights that shine are in the arrays, first: a software rasterizer runs every
        // turn of the loop for every pixel, and a dark light would add nothing. Their count is
        // fixed in the program, so the loop unrolls and reads each light at a known place; a count
        // read from a uniform makes Mesa's software rasterizer fetch every light of every pixel
        // by hand, at twice the cost of the whole rest of the frame.
        for (int i = 0; i < GR_POINTS; ++i) {
            vec3 to = gr_point_pos[i] - v_world_pos;
            float d = sqrt(dot(to, to));
            vec3 a = gr_point_atten[i];
            float fall = max(a.x + a.y * d + a.z * d * d, 0.0001) * max(d, 0.0001) * n_len;
            light += gr_point_colour[i] * (max(dot(v_world_normal, to), 0.0) / fall);
        }
    }
#endif
    vec4 c = vec4(base.rgb * light, base.a) * gr_colour_scale;
    if (gr_fog_on == 1) c.rgb = mix(gr_fog_colour, c.rgb, clamp(v_fog, 0.0, 1.0));
    gl_FragColor = c;
}
)";

// The depth pass's program: the world program's place on the screen, worked out the same way and
// held invariant in both, so that the colour pass finds every depth it wrote exactly equal.
constexpr const char* depth_vertex_source = R"(#version 120
invariant gl_Position;
void main() {
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    gl_Position = gl_ProjectionMatrix * eye;
}
)";

constexpr const char* depth_fragment_source = R"(#version 120
void main() {
    gl_FragColor = vec4(0.0);
}
)";

osg::ref_ptr<osg::Uniform> vec3_array(const char* name) {
    osg::ref_ptr<osg::Uniform> u = new osg::Uniform(osg::Uniform::FLOAT_VEC3, name, point_light_count);
    for (int i = 0; i < point_light_count; ++i) u->setElement(i, osg::Vec3(0, 0, 0));
    return u;
}

// The programs, one for each count of point lights, and the depth pass's, made on first use and
// never destroyed: a view closing as the program's statics go still lets go of them.
std::array<osg::ref_ptr<osg::Program>, point_light_count + 1>* world_programs = nullptr;
osg::ref_ptr<osg::Program>* depth_pass_program = nullptr;
const state_record::Register world_shader_kept_state = GRAVINDOR_STATE_KEPT(
    "view3d::(anonymous namespace)::",
    "the same shader texts for the whole process, each program compiled for every GL context it meets",
    world_programs, depth_pass_program);

}  // namespace

osg::Program* world_program(int points) {
    if (!world_programs) world_programs = new std::array<osg::ref_ptr<osg::Program>, point_light_count + 1>;
    points = std::clamp(points, 0, point_light_count);
    osg::ref_ptr<osg::Program>& program = (*world_programs)[static_cast<std::size_t>(points)];
    if (!program) {
        const std::string head = "#version 120\n#define GR_POINTS " + std::to_string(points) + "\n";
        program = new osg::Program;
        program->setName("world " + std::to_string(points));
        program->addShader(new osg::Shader(osg::Shader::VERTEX, head + vertex_source));
        program->addShader(new osg::Shader(osg::Shader::FRAGMENT, head + fragment_source));
    }
    return program.get();
}

osg::Program* depth_program() {
    if (!depth_pass_program) depth_pass_program = new osg::ref_ptr<osg::Program>;
    osg::ref_ptr<osg::Program>& program = *depth_pass_program;
    if (!program) {
        program = new osg::Program;
        program->setName("world depth");
        program->addShader(new osg::Shader(osg::Shader::VERTEX, depth_vertex_source));
        program->addShader(new osg::Shader(osg::Shader::FRAGMENT, depth_fragment_source));
    }
    return program.get();
}

WorldShader::WorldShader()
    : ambient_(new osg::Uniform("gr_ambient", osg::Vec4(1, 1, 1, 1))),
      sun_dir_(new osg::Uniform("gr_sun_dir", osg::Vec3(0, 0, -1))),
      sun_colour_(new osg::Uniform("gr_sun_colour", osg::Vec3(0, 0, 0))),
      point_pos_(vec3_array("gr_point_pos")),
      point_colour_(vec3_array("gr_point_colour")),
      point_atten_(vec3_array("gr_point_atten")),
      fog_on_(new osg::Uniform("gr_fog_on", 0)),
      fog_colour_(new osg::Uniform("gr_fog_colour", osg::Vec3(0, 0, 0))),
      fog_range_(new osg::Uniform("gr_fog_range", osg::Vec2(10, 100))) {
    for (Point& p : points_) p.atten = osg::Vec3(1, 0, 0);
    pack_points();
}

void WorldShader::install(osg::StateSet* ss) const {
    installed_.emplace_back(ss);
    ss->setAttributeAndModes(world_program(points_shining_), osg::StateAttribute::ON);
    ss->addUniform(new osg::Uniform("gr_unlit", 0));
    ss->addUniform(new osg::Uniform("gr_textured", 0));
    ss->addUniform(new osg::Uniform("gr_texture", 0));
    ss->addUniform(new osg::Uniform("gr_colour_scale", osg::Vec4(1, 1, 1, 1)));
    ss->addUniform(new osg::Uniform("gr_tex_offset", osg::Vec3(0, 0, 0)));
    for (osg::Uniform* u : {ambient_.get(), sun_dir_.get(), sun_colour_.get(), point_pos_.get(), point_colour_.get(),
                            point_atten_.get(), fog_on_.get(), fog_colour_.get(), fog_range_.get()})
        ss->addUniform(u);
}

void WorldShader::set_ambient(const osg::Vec3& rgb) { ambient_->set(osg::Vec4(rgb, 1)); }

void WorldShader::set_sun(const osg::Vec3& dir, const osg::Vec3& rgb) {
    osg::Vec3 d = dir;
    d.normalize();
    sun_dir_->set(d);
    sun_colour_->set(rgb);
}

void WorldShader::set_point(int i, const osg::Vec3& pos, const osg::Vec3& rgb, const osg::Vec3& atten) {
    if (i < 0 || i >= point_light_count) return;
    points_[static_cast<std::size_t>(i)] = {pos, rgb, atten};
    pack_points();
}
void WorldShader::set_point_colour(int i, const osg::Vec3& rgb) {
    if (i < 0 || i >= point_light_count) return;
    points_[static_cast<std::size_t>(i)].colour = rgb;
    pack_points();
}
void WorldShader::set_point_pos(int i, const osg::Vec3& pos) {
    if (i < 0 || i >= point_light_count) return;
    points_[static_cast<std::size_t>(i)].pos = pos;
    pack_points();
}
void WorldShader::set_point_atten(int i, const osg::Vec3& atten) {
    if (i < 0 || i >= point_light_count) return;
    points_[static_cast<std::size_t>(i)].atten = atten;
    pack_points();
}

void WorldShader::pack_points() {
    // The shining lights in their own order, so the sum the shader makes is the one it made over
    // all eight (a black light adds exactly nothing); the rest of the arrays stay dark.
    int n = 0;
    for (const Point& p : points_) {
        if (p.colour == osg::Vec3(0, 0, 0)) continue;
        point_pos_->setElement(n, p.pos);
        point_colour_->setElement(n, p.colour);
        point_atten_->setElement(n, p.atten);
        ++n;
    }
    for (int i = n; i < point_light_count; ++i) {
        point_pos_->setElement(i, osg::Vec3(0, 0, 0));
        point_colour_->setElement(i, osg::Vec3(0, 0, 0));
        point_atten_->setElement(i, osg::Vec3(1, 0, 0));
    }
    if (n == points_shining_) return;
    points_shining_ = n;
    std::erase_if(installed_, [](const osg::observer_ptr<osg::StateSet>& ss) { return !ss.valid(); });
    for (const osg::observer_ptr<osg::StateSet>& ss : installed_)
        ss->setAttributeAndModes(world_program(n), osg::StateAttribute::ON);
}
void WorldShader::set_fog(bool on) { fog_on_->set(on ? 1 : 0); }
void WorldShader::set_fog_colour(const osg::Vec3& rgb) { fog_colour_->set(rgb); }
void WorldShader::set_fog_range(float near_d, float far_d) { fog_range_->set(osg::Vec2(near_d, far_d)); }

void set_unlit(osg::StateSet* ss, bool unlit) {
    if (osg::Uniform* u = ss->getUniform("gr_unlit"))
        u->set(unlit ? 1 : 0);
    else
        ss->addUniform(new osg::Uniform("gr_unlit", unlit ? 1 : 0));
}

void set_texture(osg::StateSet* ss, osg::Texture* tex) {
    if (tex)
        ss->setTextureAttributeAndModes(0, tex, osg::StateAttribute::ON);
    else
        ss->removeTextureAttribute(0, osg::StateAttribute::TEXTURE);
    const int on = tex ? 1 : 0;
    if (osg::Uniform* u = ss->getUniform("gr_textured"))
        u->set(on);
    else
        ss->addUniform(new osg::Uniform("gr_textured", on));
}

}  // namespace view3d
