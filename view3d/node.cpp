/*
 * Places scene nodes by keeping position, angles, scale, colour scale and tags in a data record
 * hung on each transform, and rebuilding the matrix from that record whenever a placement setter
 * runs. The record belongs to the transform, so handles over the same transform share it. Colour
 * scales take a second path: a change or a new parent sends a visitor down the subtree, which
 * multiplies the scales found above each node and writes the product to a uniform. The free
 * functions convert between angles, rotations and the camera's view matrix.
 */
#include "view3d/node.h"

#include <osg/NodeVisitor>
#include <osg/Uniform>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace view3d {

namespace {

constexpr double deg = M_PI / 180.0;

// What a Node keeps beside its transform: the parts the matrix is made of, so reading the
// heading back gives what was set, and the parts OpenSceneGraph has no place for.
struct NodeData : osg::Referenced {
    osg::Vec3d pos{0, 0, 0};
    osg::Vec3d hpr{0, 0, 0};
    osg::Vec3d scale{1, 1, 1};
    osg::Vec4 colour{1, 1, 1, 1};
    std::map<std::string, std::string> tags;
};

// Gives null for a null node, for one without user data and for one whose user data is of another
// type, so it also serves as the test for a Node's transform.
NodeData* data_of(const osg::Node* n) {
    return n ? dynamic_cast<NodeData*>(const_cast<osg::Referenced*>(n->getUserData())) : nullptr;
}

NodeData& ensure_data(osg::MatrixTransform* t) {
    if (NodeData* d = data_of(t)) return *d;
    auto* d = new NodeData;
    // The transform's reference keeps the record alive, so it lasts as long as the transform and
    // not as long as a handle.
    t->setUserData(d);
    return *d;
}

bool is_identity(const osg::Vec4& c) { return c == osg::Vec4(1, 1, 1, 1); }

osg::Vec4 times(const osg::Vec4& a, const osg::Vec4& b) {
    return osg::Vec4(a.r() * b.r(), a.g() * b.g(), a.b() * b.b(), a.a() * b.a());
}

// The product of the colour scales of every Node above `n` (through any kind of group).
osg::Vec4 inherited_scale(const osg::Node* n) {
    osg::Vec4 c(1, 1, 1, 1);
    // Climbs by the first parent alone; a node shared by several parents takes its scale from that
    // one path.
    const osg::Node* at = n->getNumParents() ? n->getParent(0) : nullptr;
    while (at) {
        if (const NodeData* d = data_of(at)) c = times(c, d->colour);
        at = at->getNumParents() ? at->getParent(0) : nullptr;
    }
    return c;
}

// The uniform holds the net product, because a uniform in a lower state set replaces the one above
// instead of multiplying with it: 0.5 under 0.5 must be written as 0.25. A node with the identity
// scale needs none, since it inherits the nearest one above, already a full product.
void write_scale(osg::Node* n, const NodeData& d) {
    if (is_identity(d.colour)) {
        if (osg::StateSet* ss = n->getStateSet()) ss->removeUniform("gr_colour_scale");
        return;
    }
    const osg::Vec4 net = times(inherited_scale(n), d.colour);
    osg::StateSet* ss = n->getOrCreateStateSet();
    if (osg::Uniform* u = ss->getUniform("gr_colour_scale"))
        u->set(net);
    else
        ss->addUniform(new osg::Uniform("gr_colour_scale", net));
}

class ScaleRefresher : public osg::NodeVisitor {
  public:
    // Hidden nodes have mask 0 and would be skipped by the traversal; the override lets them be
    // refreshed too, so their tint is right when they are shown again.
    ScaleRefresher() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) { setNodeMaskOverride(~0u); }
    void apply(osg::Node& n) override {
        if (const NodeData* d = data_of(&n)) write_scale(&n, *d);
        traverse(n);
    }
};

}  // namespace

osg::Matrixd hpr_matrix(double h, double p, double r) {
    // With row vectors the leftmost factor acts first. Heading 90 carries +y to -x, in agreement
    // with forward_of(90).
    return osg::Matrixd::rotate(r * deg, osg::Vec3d(0, 1, 0)) * osg::Matrixd::rotate(p * deg, osg::Vec3d(1, 0, 0)) *
           osg::Matrixd::rotate(h * deg, osg::Vec3d(0, 0, 1));
}

osg::Quat hpr_quat(double h, double p, double r) { return hpr_matrix(h, p, r).getRotate(); }

osg::Vec3d hpr_of(const osg::Quat& q) {
    // Images of the forward and up axes tell heading and pitch; what is left tells the roll.
    const osg::Matrixd m(q);
    const osg::Vec3d f = osg::Vec3d(0, 1, 0) * m;
    const osg::Vec3d u = osg::Vec3d(0, 0, 1) * m;
    // Rounding can push the component just past 1, where asin would return NaN.
    const double p = std::asin(std::clamp(f.z(), -1.0, 1.0));
    double h = 0.0, r = 0.0;
    // Near the vertical the forward axis has almost no ground part left, so atan2 could not give a
    // steady heading from it.
    if (std::abs(f.z()) < 0.999999) {
        h = std::atan2(-f.x(), f.y());
        // The rotation is roll * pitch * heading, so multiplying on the right by the inverse of
        // pitch * heading leaves the roll alone. That takes the up axis to (sin r, 0, cos r), from
        // which the next lines read r.
        const osg::Matrixd rest = m * osg::Matrixd::inverse(hpr_matrix(h / deg, p / deg, 0));
        const osg::Vec3d u2 = osg::Vec3d(0, 0, 1) * rest;
        r = std::atan2(u2.x(), u2.z());
    } else {
        // Looking straight up or down the roll folds into the heading.
        const double s = f.z() > 0 ? 1 : -1;
        // At pitch 90 the up axis lands on (sin h, -cos h, 0), and at -90 on the opposite; the
        // sign s lets one formula recover h for both.
        h = std::atan2(u.x() * s, -u.y() * s);
    }
    return osg::Vec3d(h / deg, p / deg, r / deg);
}

osg::Vec3d forward_of(double h) { return osg::Vec3d(-std::sin(h * deg), std::cos(h * deg), 0); }

osg::Matrixd view_matrix(const osg::Vec3d& pos, double h, double p, double r) {
    const osg::Matrixd world = hpr_matrix(h, p, r) * osg::Matrixd::translate(pos);
    // Camera frame (x right, y forward, z up) to OpenGL's eye (x right, y up, -z forward).
    return osg::Matrixd::inverse(world) * osg::Matrixd::rotate(-M_PI / 2, osg::Vec3d(1, 0, 0));
}

Node::Node(const std::string& name) : t_(new osg::MatrixTransform) {
    t_->setName(name);
    ensure_data(t_.get());
}

Node::Node(osg::MatrixTransform* t) : t_(t) {
    if (!t_) throw std::invalid_argument("view3d::Node over no transform");
    NodeData& d = ensure_data(t_.get());
    // A transform made elsewhere keeps the placement it came with.
    osg::Vec3d tr, sc;
    osg::Quat rot, so;
    // The stretch orientation in `so` is not kept, so the first setter that rebuilds the matrix
    // drops it.
    t_->getMatrix().decompose(tr, rot, sc, so);
    d.pos = tr;
    d.scale = sc;
    d.hpr = hpr_of(rot);
}

Node Node::attach_new(const std::string& name) const {
    Node n(name);
    // No colour refresh is needed here: a new node has the identity scale and inherits its
    // parent's uniform.
    t_->addChild(n.t_.get());
    return n;
}

void Node::reparent_to(const Node& parent) const { reparent_to(parent.t_.get()); }

// A null parent just leaves the node detached. The refresh comes after the move because the
// inherited product is read from the new parents.
void Node::reparent_to(osg::Group* parent) const {
    osg::ref_ptr<osg::MatrixTransform> keep = t_;
    detach();
    if (parent) parent->addChild(t_.get());
    refresh_colour_scales(t_.get());
}

// Each removal shortens the parent list, so taking index 0 until none is left reaches them all.
void Node::detach() const {
    osg::ref_ptr<osg::MatrixTransform> keep = t_;
    while (t_->getNumParents()) t_->getParent(0)->removeChild(t_.get());
}

void Node::remove() {
    if (!t_) return;
    detach();
    t_ = nullptr;
}

bool Node::has_parent() const { return t_->getNumParents() > 0; }

Node Node::parent() const {
    osg::Node* at = t_->getNumParents() ? t_->getParent(0) : nullptr;
    while (at) {
        // Plain groups and transforms without a record are stepped over, so the result may be a
        // more distant ancestor.
        if (auto* mt = dynamic_cast<osg::MatrixTransform*>(at); mt && data_of(mt)) return Node(mt);
        at = at->getNumParents() ? at->getParent(0) : nullptr;
    }
    return Node();
}

// Scale, then rotation, then translation: with scale 2, heading 90 and position (10, 0, 0), the
// point (0, 1, 0) goes to (0, 2, 0), (-2, 0, 0) and finally (8, 0, 0).
void Node::refresh_transform() const {
    const NodeData& d = *data_of(t_.get());
    t_->setMatrix(osg::Matrixd::scale(d.scale) * hpr_matrix(d.hpr.x(), d.hpr.y(), d.hpr.z()) *
                  osg::Matrixd::translate(d.pos));
}

void Node::set_pos(const osg::Vec3d& p) const {
    data_of(t_.get())->pos = p;
    refresh_transform();
}
osg::Vec3d Node::pos() const { return data_of(t_.get())->pos; }

void Node::set_hpr(double h, double p, double r) const {
    data_of(t_.get())->hpr = osg::Vec3d(h, p, r);
    refresh_transform();
}
void Node::set_h(double h) const {
    // The other two angles come from the record, not from the matrix, so repeated calls gather no
    // conversion error.
    const osg::Vec3d a = hpr();
    set_hpr(h, a.y(), a.z());
}
void Node::set_p(double p) const {
    const osg::Vec3d a = hpr();
    set_hpr(a.x(), p, a.z());
}
void Node::set_r(double r) const {
    const osg::Vec3d a = hpr();
    set_hpr(a.x(), a.y(), r);
}
osg::Vec3d Node::hpr() const { return data_of(t_.get())->hpr; }

void Node::set_scale(const osg::Vec3d& s) const {
    data_of(t_.get())->scale = s;
    refresh_transform();
}
osg::Vec3d Node::scale() const { return data_of(t_.get())->scale; }

void Node::set_pos_hpr_scale(const osg::Vec3d& p, const osg::Vec3d& hpr, const osg::Vec3d& s) const {
    NodeData& d = *data_of(t_.get());
    d.pos = p;
    d.hpr = hpr;
    d.scale = s;
    refresh_transform();
}

osg::Matrixd Node::world_matrix() const {
    // There is one matrix for each path up to a root; a node with several parents reports the
    // first.
    const osg::MatrixList list = t_->getWorldMatrices();
    return list.empty() ? t_->getMatrix() : list.front();
}

osg::Vec3d Node::world_pos() const { return world_matrix().getTrans(); }

void Node::look_at(const osg::Vec3d& target) const {
    const osg::Vec3d d = target - pos();
    // A target one unit toward +x gives atan2(-1, 0), heading -90. A target at the node's own
    // position gives heading and pitch 0.
    const double h = std::atan2(-d.x(), d.y()) / deg;
    const double p = std::atan2(d.z(), std::hypot(d.x(), d.y())) / deg;
    set_hpr(h, p, 0);
}

void Node::set_colour_scale(const osg::Vec4& c) const {
    data_of(t_.get())->colour = c;
    refresh_colour_scales(t_.get());
}

osg::Vec4 Node::colour_scale() const { return data_of(t_.get())->colour; }

osg::Vec4 Node::net_colour_scale() const { return times(inherited_scale(t_.get()), colour_scale()); }

void Node::show() const { t_->setNodeMask(shown_mask); }
void Node::hide() const { t_->setNodeMask(hidden_mask); }
// Looks at this node's own mask only; a node under a hidden parent still reports false.
bool Node::is_hidden() const { return t_->getNodeMask() == hidden_mask; }

void Node::set_name(const std::string& name) const { t_->setName(name); }
std::string Node::name() const { return t_->getName(); }

void Node::set_tag(const std::string& key, const std::string& value) const { data_of(t_.get())->tags[key] = value; }

// A tag set to an empty string is returned as such; only a key that was never set gives nullopt.
std::optional<std::string> Node::tag(const std::string& key) const {
    const NodeData& d = *data_of(t_.get());
    auto it = d.tags.find(key);
    if (it == d.tags.end()) return std::nullopt;
    return it->second;
}

void refresh_colour_scales(osg::Node* root) {
    if (!root) return;
    ScaleRefresher r;
    root->accept(r);
}

}  // namespace view3d
