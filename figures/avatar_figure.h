// A person's 3D body as plain data: the figure built from a look (npcs/avatar.h) as a tree of
// joints, each a rest transform with its static mesh (props::Builder), plus the hidden hand glow cards
// and the fields the posing works with. The 3D view's people, the third-person hero, the combat scene
// and the creatures make one per person and hand it to figures/avatar_figure_node.h for its scene nodes; the
// posing turns only the joints' transforms and the glow cards. No 3D library in here.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/pyrandom.h"
#include "props/props.h"

namespace avatar {

// The proportion table: every length a multiple of the figure's scale s (height / 2.3).
struct Dims {
    double hip_z;      // hip joint above the ground
    double thigh;      // thigh length
    double shin;       // shin length
    double torso;      // torso height above the torso joint
    double hip_x;      // sideways distance of each thigh joint from the middle
    double upper_arm;  // upper-arm length
    double forearm;    // forearm length
    double head_r;     // head radius
    double limb;       // thickness of arms and legs
    double chest_w, chest_d, waist_w, hip_w;
};
Dims proportions(double s, bool slim, bool broad, bool female, bool skeleton);

// One body part: a transform in its parent joint's frame carrying the part's geometry in its own frame.
struct Joint {
    std::string name;
    int parent = -1;  // index into Figure::tree; -1 hangs it on the body
    props::Vec3 pos;  // in the parent's frame
    props::Vec3 hpr;  // heading, pitch, roll in degrees; the build sets the rest pose, the posing turns it
    props::Builder mesh;
    props::Vec3 scale{1.0, 1.0, 1.0};  // the torso breathes along z
};

// A soft round glow under a hand joint that always faces the eye, shown and tinted while a spell is cast.
struct GlowCard {
    size_t joint;        // the hand joint it hangs under
    props::Vec3 pos;     // in that joint's frame
    double half = 0.22;  // the glow's radius, fading from its middle to nothing at this distance
    bool shown = false;
    props::Colour tint{1.0, 1.0, 1.0, 1.0};
};

class Figure {
  public:
    // The whole figure, built at once. `who` names the person in the errors log when a look value is
    // malformed; such a value takes its field's default and the rest of the figure is built. A height
    // that is no positive number is one of those values (the default is 2.3).
    explicit Figure(const Json& look, std::string who = "");

    // Makes the joint `name` under the joint `parent` (-1: the body) at `pos`, fills its mesh with
    // `fill` (a fresh Builder seeded with the length of the name), registers it in `joints` (a later
    // joint of the same name takes the entry over) and returns its index in `tree`.
    size_t part(const std::string& name, int parent, const std::function<void(props::Builder&)>& fill,
                props::Vec3 pos = {});
    // A hanging cloth edge along x0..x1, `depth` thick from y, hanging from z by up to `length`,
    // ragged by `tatter`; two draws from `rng` per strip, whatever the tatter.
    void hem(props::Builder& b, const std::string& mat, double x0, double x1, double y, double z,
             double depth, double length, const props::Colour& colour, double tatter);

    // The instruments a figure plays: a guitar on the chest joint, or one of the other INSTRUMENTS as
    // joints of their own, in `colour` (none: a plain wood). They draw nothing from `rng`. A kind
    // without pieces of its own (a piano, a drum kit's player, a singer, a staff) adds nothing.
    void build_guitar(size_t chest, const std::optional<props::Colour>& colour);
    void build_instrument(const std::string& kind, size_t chest, const std::optional<props::Colour>& colour);
    // The stool a cellist or harpist sits on, standing on the floor at the figure's own origin.
    void build_stool();
    // A bow for the strings, held at its frog by the right hand; `length` in units of s.
    void build_bow(double length);
    // A bent brass pipe as a row of overlapping beads along `pts` (in units of s), its radius flaring
    // from r0 to r1 with the square of the way walked. Fewer than two points, or a path of no length,
    // adds nothing.
    void tube(props::Builder& b, const std::vector<props::Vec3>& pts, double r0, double r1,
              const props::Colour& colour, const std::string& mat = "metal", int steps = 6) const;

    // Lays the whole posture anew for one frame: the walk that fades in with the speed (`moved` tiles
    // in `dt` seconds), breathing and glances on the clock `now`, the arms raised with glowing hands
    // while `casting` (a spell's colour) is given; then sitting, strumming, playing and dancing as the
    // fields below say, and last the bow. It keeps only phase, walk, groove and bow between frames.
    // Throws std::out_of_range when a joint it needs is missing.
    void pose(double now, double dt, double moved, const std::optional<props::Colour>& casting = std::nullopt);
    // The sub-poses `pose` lays in that order; each sets or adds to what the steps before it left.
    void pose_seated(double now);
    void pose_strum(double now);
    void pose_play(const std::string& kind, double now);
    void pose_dance(double now, const std::optional<std::string>& kind = std::nullopt);

    // The joint of that name (the latest made), or null.
    Joint* find_joint(std::string_view name);
    const Joint* find_joint(std::string_view name) const;
    // The joint of that name; throws std::out_of_range naming it when there is none.
    Joint& joint(std::string_view name);
    const Joint& joint(std::string_view name) const;

    Json look;           // as given
    std::string who;     // the person, for the errors log
    double s = 1.0;      // scale: height / 2.3
    bool weary = false;  // the look's posture is "weary"
    bool asleep = false;  // the look's posture is "asleep": eyes shut, and the view lays him down
    Dims dims{};
    std::vector<Joint> tree;                            // every joint, in the order made
    std::map<std::string, size_t, std::less<>> joints;  // name to its index in tree
    pyrandom::PyRandom rng;                             // seeded from the look
    std::vector<GlowCard> hand_glows;                   // the "l" hand's first
    std::optional<size_t> guitar;                       // the guitar's joint, when one is held

    // What the posing reads and eases; the 3D view sets the performance fields while it shows the figure.
    double phase = 0.0;
    double walk = 0.0;
    bool guitar_on = false;
    std::optional<std::string> play_kind;
    bool station = false;
    bool dancing = false;
    double groove = 0.0;
    double beat = 1.8;
    int dance_style = 0;
    bool bowing = false;
    double bow = 0.0;
    double dance_seed = 0.0;
    bool seated = false;

  private:
    void build();
};

// The text the figure's generator is seeded from: the look's entries sorted by key, nested records
// too, written out as JSON. Equal looks give equal texts, whatever order their keys were stored in.
std::string seed_text(const Json& look);

}  // namespace avatar
