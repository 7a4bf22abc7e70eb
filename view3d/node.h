// A handle over one OpenSceneGraph transform, the way every prop, figure, scene and the renderer
// place things: position, heading-pitch-roll, scale, colour scale, show and hide, re-parenting,
// removal, a name and text tags. Angles are degrees in the world's convention: z up, +y forward,
// heading about z counter-clockwise (east is -90), pitch about x (positive looks up), roll about
// the forward axis (positive turns the top toward +x). hpr_matrix is the one conversion; nobody
// builds a rotation of their own. Main thread only.
#pragma once

#include <osg/Group>
#include <osg/Matrixd>
#include <osg/MatrixTransform>
#include <osg/Quat>
#include <osg/Vec3d>
#include <osg/Vec4>
#include <osg/ref_ptr>

#include <optional>
#include <string>

namespace view3d {

// The rotation of a heading, pitch and roll (degrees): roll first, then pitch, then heading, for
// OpenSceneGraph's row vectors (v * M).
osg::Matrixd hpr_matrix(double h, double p, double r);
osg::Quat hpr_quat(double h, double p, double r);
// The heading, pitch and roll of a rotation (pitch in -90..90; at +-90 the roll is folded into
// the heading).
osg::Vec3d hpr_of(const osg::Quat& q);
// Which way heading h looks on the ground: (-sin h, cos h).
osg::Vec3d forward_of(double h);

// The eye frame of a camera that stands at `pos` turned by heading, pitch and roll: OpenGL's
// view matrix, which looks along -z with y up, for a camera that looks along +y with z up.
osg::Matrixd view_matrix(const osg::Vec3d& pos, double h, double p, double r);

// Names a node mask: what show() and hide() set.
constexpr unsigned shown_mask = ~0u;
constexpr unsigned hidden_mask = 0u;

class Node {
  public:
    // An empty handle (is_empty()); every other call on it is a fault.
    Node() = default;
    // A new transform named `name`, not attached anywhere.
    explicit Node(const std::string& name);
    // A handle over an existing transform (made by a Node or by the mesh adapter).
    explicit Node(osg::MatrixTransform* t);

    bool is_empty() const { return !t_; }
    osg::MatrixTransform* osg() const { return t_.get(); }

    // A new child transform named `name`.
    Node attach_new(const std::string& name) const;
    // Puts this node under `parent` (a Node or any group), leaving its old parents.
    void reparent_to(const Node& parent) const;
    void reparent_to(osg::Group* parent) const;
    // Takes the node out of every parent; the handle keeps it alive.
    void detach() const;
    // Detaches and clears the handle (the node goes when nobody else holds it).
    void remove();
    bool has_parent() const;
    // The first parent that is a Node's transform, or an empty handle.
    Node parent() const;

    void set_pos(const osg::Vec3d& p) const;
    osg::Vec3d pos() const;
    void set_hpr(double h, double p, double r) const;
    void set_h(double h) const;
    void set_p(double p) const;
    void set_r(double r) const;
    osg::Vec3d hpr() const;
    void set_scale(const osg::Vec3d& s) const;
    void set_scale(double s) const { set_scale(osg::Vec3d(s, s, s)); }
    osg::Vec3d scale() const;
    // Position, rotation and scale at once.
    void set_pos_hpr_scale(const osg::Vec3d& p, const osg::Vec3d& hpr, const osg::Vec3d& s) const;
    // The node's frame relative to the scene root (every parent's transform applied).
    osg::Matrixd world_matrix() const;
    osg::Vec3d world_pos() const;
    // Turns the node so that its +y looks at `target` (in its parent's frame), roll 0.
    void look_at(const osg::Vec3d& target) const;

    // The node's own colour scale (1, 1, 1, 1 when never set) and the one it draws with: its own
    // times every parent's, kept in the state set's gr_colour_scale for the world shader.
    void set_colour_scale(const osg::Vec4& c) const;
    void clear_colour_scale() const { set_colour_scale(osg::Vec4(1, 1, 1, 1)); }
    osg::Vec4 colour_scale() const;
    osg::Vec4 net_colour_scale() const;

    void show() const;
    void hide() const;
    bool is_hidden() const;

    void set_name(const std::string& name) const;
    std::string name() const;
    void set_tag(const std::string& key, const std::string& value) const;
    std::optional<std::string> tag(const std::string& key) const;
    bool has_tag(const std::string& key) const { return tag(key).has_value(); }

    bool operator==(const Node& o) const { return t_ == o.t_; }

  private:
    void refresh_transform() const;
    osg::ref_ptr<osg::MatrixTransform> t_;
};

// Puts the composed colour scale of every Node under `root` right again; a node attached under a
// group that is no Node's transform (the mesh adapter's, say) calls this once it is in place.
void refresh_colour_scales(osg::Node* root);

}  // namespace view3d
