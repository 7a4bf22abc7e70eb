// The monsters of the 3D combat scene, built and animated in code as plain data. A monster's name
// gives its base type; an animal-like base type is built on a free-form jointed Rig by the builder of
// its archetype, a person-shaped one is a Figure in a monster's look (Person). Both are posed once a
// frame from the clock alone plus a few eased weights, and the same seed always builds the same
// creature. figures/creatures_node.h makes the scene nodes. No 3D library in here.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"
#include "combat/creature_kinds.h"
#include "figures/avatar_figure.h"
#include "props/props.h"

namespace creatures {

using props::Colour;

// Eye and pupil colours, and the teeth's and noses'.
inline constexpr Colour WHITE{0.95, 0.95, 0.92};
inline constexpr Colour BLACK{0.04, 0.04, 0.06};

// Base type to body colour, in the order of BASE_TYPES (combat/creature_kinds.h).
extern const std::vector<std::pair<std::string, Colour>> GROUND;
// Base type to the archetype that builds it.
extern const std::map<std::string, std::string, std::less<>> ARCHETYPE;

const Colour* ground(std::string_view base);
// `c` times k, each channel held to 0..1, opaque.
Colour shade(const Colour& c, double k);

// A rigid piece of a rig: a transform in its parent joint's frame, carrying its mesh in its own frame.
struct RigJoint {
    std::string name;
    int parent = -1;  // index into Rig::tree; -1 hangs it on the root
    props::Vec3 pos;
    props::Vec3 hpr;  // heading, pitch, roll in degrees
    props::Vec3 scale{1.0, 1.0, 1.0};
    props::Builder mesh;   // empty for a joint without geometry
    double alpha = 1.0;    // below 1: everything under it is drawn see-through by that much
};

class Rig {
  public:
    explicit Rig(int64_t seed = 1) : seed(seed) {}
    // The animation keeps pointers into the rig, so a rig stays where it was made.
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // The joint `name` under `parent` (-1: the root) at `pos`, its mesh filled by `fill` from a fresh
    // Builder seeded with seed + 7 x the joints registered so far; a later joint of the same name takes
    // the entry over. Returns its index in `tree`.
    size_t part(const std::string& name, int parent, const std::function<void(props::Builder&)>& fill,
                props::Vec3 pos = {});
    size_t empty(const std::string& name, int parent, props::Vec3 pos = {});

    // Once a frame: eases the walk blend toward walking while the creature moves faster than 0.4 a
    // second, advances the stride by the distance moved, then runs the archetype's animation.
    // `casting` is taken for the contract's sake; no rig reacts to it.
    void pose(double now, double dt, double moved, const std::optional<Colour>& casting = std::nullopt);

    RigJoint& joint(std::string_view name);  // throws std::out_of_range naming it
    const RigJoint& joint(std::string_view name) const;

    int64_t seed;
    double root_scale = 1.0;  // the factory's size, about the root
    std::vector<RigJoint> tree;
    std::map<std::string, size_t, std::less<>> joints;
    double atk = 0.0;  // strike progress, set from outside
    double height = 1.5;
    double walk = 0.0;
    double phase = 0.0;  // radians; grows with the distance moved, not with time
    std::function<void(double now, double dt)> anim;
    std::string archetype;  // the builder that made it
};

// The builder of one archetype: hangs its joints on a fresh rig, sets its height and animation.
using ArchetypeBuilder = std::function<void(Rig& r, const Colour& col, const Json& o)>;
// Archetype name to its builder.
const std::map<std::string, ArchetypeBuilder, std::less<>>& builders();

void jelly(Rig& r, const Colour& col, const Json& o);
void ghost(Rig& r, const Colour& col, const Json& o);
void beast(Rig& r, const Colour& col, const Json& o);
void flyer(Rig& r, const Colour& col, const Json& o);
void serpent(Rig& r, const Colour& col, const Json& o);
void insect(Rig& r, const Colour& col, const Json& o);
void eye(Rig& r, const Colour& col, const Json& o);
void mushroom(Rig& r, const Colour& col, const Json& o);
void plant(Rig& r, const Colour& col, const Json& o);

// A pair of eyes with pupils (side -1 first), on the plane y of a head, standing out toward +y.
void eyes(props::Builder& b, double y, double z, double sep, double w, double h, const Colour& colour = WHITE,
          const Colour& pupil = BLACK);
// A pair of unlit glowing eyes.
void glow_eyes(props::Builder& b, double y, double z, double sep, double w, double h, const Colour& colour);

// The overhead blow of a person figure's right arm at progress a (0 at rest: nothing changes). Laid
// after the figure's own pose in the same frame, so its pitches win.
void strike(avatar::Figure& fig, double a);

// A person figure in a monster's look, with a strike.
class Person {
  public:
    // `base` a person-shaped base type; throws std::out_of_range for any other.
    explicit Person(const std::string& base, double scale = 1.0);
    // A person in a full look of its own (a monster the base types do not name).
    Person(Json look, std::string base, double scale);

    void pose(double now, double dt, double moved, const std::optional<Colour>& casting = std::nullopt);

    avatar::Figure fig;
    double height;
    double atk = 0.0;
    std::string base;
};

// What the factory returns: a rig or a person, posed and struck the same way.
struct Creature {
    std::unique_ptr<Rig> rig;
    std::unique_ptr<Person> person;
    std::string kind;  // what it was built as: a base type, a monster look's preset, or DEFAULT_BASE

    void pose(double now, double dt, double moved, const std::optional<Colour>& casting = std::nullopt);
    void set_atk(double a);
    double atk() const;
    double height() const;
};

// The options an archetype builder is handed for a base type.
Json options_for(const std::string& base);

// The creature for a monster's name, or nothing when the name holds no base type.
std::optional<Creature> make(std::string_view name, double scale = 1.0, int64_t seed = 1);

// Never nothing, so no fight shows an empty place: the creature of kind_of. A name whose own words
// and family find no base type is logged once, with its name, in the errors log. `body`, where
// given, replaces the body colour of a rig (a monster record's own "colour"); a person keeps its look.
// `base`, where given (a monster record's own "base"), is what the record says it is drawn as,
// tried after the name's words: a base type, or a monster look's word ("goblin"), which is then
// the look the designer chose and no note for the errors log.
Creature make_for_fight(std::string_view name, double scale = 1.0, int64_t seed = 1,
                        std::string_view family = {}, const std::optional<Colour>& body = std::nullopt,
                        std::string_view base = {});

// A monster record's own "base", or nothing.
std::string record_base(const Json& record);

// State of the process: the names logged already. Forgetting them lets each be logged once more,
// as in a fresh process.
void forget_logged_names();

// A monster record's own body colour ("colour": three numbers from 0 to 1), or nothing.
std::optional<Colour> record_colour(const Json& record);

}  // namespace creatures
