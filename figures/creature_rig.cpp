// The rig, the shared eye pieces, the base types and the factory.
#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "base/errlog.h"
#include "base/pyrules.h"
#include "base/state_record.h"
#include "npcs/avatar.h"
#include "figures/creatures.h"

namespace creatures {

namespace {

// Turns channels of 0 to 255 into the 0 to 1 that Colour holds.
constexpr Colour rgb(double r, double g, double b) {
    return {r / 255.0, g / 255.0, b / 255.0};
}

}  // namespace

// In the order of BASE_TYPES, which is the order a name is searched for them.
const std::vector<std::pair<std::string, Colour>> GROUND = [] {
    const std::map<std::string_view, Colour> colour = {
        {"jelly", rgb(60, 190, 120)},      {"ghost", rgb(235, 235, 240)},  {"scorpion", rgb(130, 75, 30)},
        {"spider", rgb(35, 30, 38)},       {"wyrm", rgb(40, 100, 45)},     {"dragon", rgb(190, 35, 50)},
        {"sea serpent", rgb(60, 120, 180)}, {"cobra", rgb(215, 170, 50)},  {"wolf", rgb(105, 105, 110)},
        {"rat", rgb(120, 80, 55)},         {"bat", rgb(60, 75, 80)},       {"bird", rgb(190, 125, 70)},
        {"plant", rgb(50, 150, 55)},       {"mushroom", rgb(200, 90, 90)}, {"eyeball", rgb(150, 120, 230)},
    };
    std::vector<std::pair<std::string, Colour>> ground;
    // A base type without an entry in the table above makes at() throw while the program is still
    // starting, so a new base type needs its colour here as well.
    for (std::string_view base : BASE_TYPES) ground.emplace_back(std::string(base), colour.at(base));
    return ground;
}();

// Each value has to be a key of builders(), since build_rig looks it up there with at() and throws
// if it is absent.
const std::map<std::string, std::string, std::less<>> ARCHETYPE = {
    {"jelly", "jelly"},      {"ghost", "ghost"},     {"scorpion", "insect"}, {"spider", "insect"},
    {"wyrm", "serpent"},     {"dragon", "serpent"},  {"sea serpent", "serpent"}, {"cobra", "serpent"},
    {"wolf", "beast"},       {"rat", "beast"},       {"bat", "flyer"},       {"bird", "flyer"},
    {"plant", "plant"},      {"mushroom", "mushroom"}, {"eyeball", "eye"},
};

// Null for a name that is not in GROUND. The pointer leads into that table, so it stays good as
// long as the table does.
const Colour* ground(std::string_view base) {
    for (const auto& [key, c] : GROUND)
        if (key == base) return &c;
    return nullptr;
}

Colour shade(const Colour& c, double k) {
    // Only the three colour channels are handed on, so any alpha in c is dropped.
    const avatar::Colour s = avatar::shade(Json::array({c.r, c.g, c.b}), k);
    return {s[0], s[1], s[2]};
}

const std::map<std::string, ArchetypeBuilder, std::less<>>& builders() {
    // Built on the first call, so it does not depend on the order in which globals of different
    // source files are set up.
    static const std::map<std::string, ArchetypeBuilder, std::less<>> table = {
        {"jelly", jelly}, {"ghost", ghost},   {"insect", insect},     {"serpent", serpent}, {"beast", beast},
        {"flyer", flyer}, {"plant", plant}, {"mushroom", mushroom}, {"eye", eye}};
    return table;
}

// ---- The rig ----------------------------------------------------------------------------------------

size_t Rig::part(const std::string& name, int parent, const std::function<void(props::Builder&)>& fill,
                 props::Vec3 pos) {
    RigJoint j;
    j.name = name;
    j.parent = parent;
    j.pos = pos;
    // The count is of distinct names and includes joints made by empty(). With seed 1, a part
    // added after two others gets 1 + 7 * 2 = 15. Adding, removing or reordering joints in a
    // builder thus changes the seed of every part after them.
    j.mesh = props::Builder(seed + 7 * int64_t(joints.size()));
    fill(j.mesh);
    // This may move the whole tree in memory, so a reference to a joint does not survive the next
    // part() or empty(). Builders keep the returned index instead.
    tree.push_back(std::move(j));
    joints[name] = tree.size() - 1;
    return tree.size() - 1;
}

size_t Rig::empty(const std::string& name, int parent, props::Vec3 pos) {
    RigJoint j;
    j.name = name;
    j.parent = parent;
    j.pos = pos;
    tree.push_back(std::move(j));
    joints[name] = tree.size() - 1;
    return tree.size() - 1;
}

void Rig::pose(double now, double dt, double moved, const std::optional<Colour>&) {
    // The floor on dt avoids a division by zero on a frame in which no time passes.
    const double speed = moved / std::max(dt, 0.001);
    // Closes a share of the remaining distance each frame: at dt 0.016 about 13 percent. The cap
    // at 1 makes a frame of 0.125 or longer land exactly on the target, where otherwise it would
    // overshoot.
    walk += ((speed > 0.4 ? 1.0 : 0.0) - walk) * std::min(1.0, 8.0 * dt);
    // One unit of distance is 0.7 of a full turn, so a stride cycle takes about 1.43 units,
    // whatever the frame rate.
    phase += moved * M_PI * 1.4;
    // Calling an empty std::function throws, so a rig without an animation is skipped.
    if (anim) anim(now, dt);
}

RigJoint& Rig::joint(std::string_view name) {
    auto it = joints.find(name);
    if (it == joints.end()) throw std::out_of_range("creature has no joint " + std::string(name));
    return tree[it->second];
}

const RigJoint& Rig::joint(std::string_view name) const {
    // The other overload only looks the joint up and changes nothing, so casting const away writes
    // to nothing here.
    return const_cast<Rig*>(this)->joint(name);
}

// ---- Eyes -------------------------------------------------------------------------------------------

void eyes(props::Builder& b, double y, double z, double sep, double w, double h, const Colour& colour,
          const Colour& pupil) {
    for (int s : {-1, 1}) {
        b.box("plain", s * sep - w, s * sep + w, y, y + 0.03, z, z + h, colour);
        // The pupil ends 0.02 in front of the eye, so it is not buried in it. It covers 45 percent
        // of the eye's width and the middle 70 percent of its height.
        b.box("plain", s * sep - 0.45 * w, s * sep + 0.45 * w, y + 0.02, y + 0.05, z + 0.15 * h, z + 0.85 * h,
              pupil);
    }
}

void glow_eyes(props::Builder& b, double y, double z, double sep, double w, double h, const Colour& colour) {
    for (int s : {-1, 1})
        b.box("glow", s * sep - w, s * sep + w, y, y + 0.03, z, z + h, colour.with_alpha(1.0));
}

// ---- Base types and the factory ---------------------------------------------------------------------

Json options_for(const std::string& base) {
    Json o = Json::object();
    // Set for every base type: serpent() reads it with at() and flyer() tells the bird from the
    // bat by it.
    o["kind"] = base;
    if (base == "scorpion") {
        o["legs"] = 6;
        o["tail"] = true;
    } else if (base == "spider") {
        o["legs"] = 8;
    } else if (base == "rat") {
        o["small"] = true;
    }
    return o;
}

namespace {

// The base has to be in both ARCHETYPE and GROUND: the first lookup throws otherwise, and the
// second is dereferenced without a test when no body colour is given.
Creature build_rig(const std::string& base, double scale, int64_t seed,
                   const std::optional<Colour>& body = std::nullopt) {
    Creature c;
    c.rig = std::make_unique<Rig>(seed);
    const std::string& archetype = ARCHETYPE.at(base);
    builders().at(archetype)(*c.rig, body ? *body : *ground(base), options_for(base));
    c.rig->archetype = archetype;
    c.rig->root_scale = scale;
    // Has to follow the builder, which overwrites height with its unscaled value. A bat of 2.4 at
    // scale 1.5 ends up as 3.6. The joints keep their built size; root_scale carries the factor
    // for them.
    c.rig->height *= scale;
    c.kind = base;
    return c;
}

std::set<std::string, std::less<>> names_logged;

// Every fight of a monster would say it again; one line per name tells the designer enough.
void log_once(std::string_view name, const std::string& line) {
    if (names_logged.contains(name)) return;
    names_logged.emplace(name);
    errlog::log("creatures", line);
}

}  // namespace

void forget_logged_names() {
    names_logged.clear();
}

std::optional<Creature> make(std::string_view name, double scale, int64_t seed) {
    const std::optional<std::string> t = base_type(name);
    if (!t) return std::nullopt;
    // Person looks are tried first, so only base types without one go on to build_rig, which needs
    // them in ARCHETYPE.
    if (avatar::CREATURE_LOOKS.contains(*t)) {
        Creature c;
        c.person = std::make_unique<Person>(*t, scale);
        c.kind = *t;
        return c;
    }
    return build_rig(*t, scale, seed);
}

Creature make_for_fight(std::string_view name, double scale, int64_t seed, std::string_view family,
                        const std::optional<Colour>& body, std::string_view base) {
    // The sources are tried in a fixed order: base type in the name, base type in the record's
    // base, a monster look for the name or that base, base type in the family, a look for the name
    // alone, and last the default creature.
    std::optional<std::string> t = base_type(name);
    if (!t && !base.empty()) t = base_type(base);
    // Comes before the family is tried, so a look asked for by the record wins over a base type
    // that the family would give. This path logs nothing.
    if (!t && !base.empty())
        if (std::optional<Json> look = avatar::monster_look(name) ? avatar::monster_look(name)
                                                                   : avatar::monster_look(base)) {
            Creature c;
            c.person = std::make_unique<Person>(std::move(*look), py::lower(py::strip(name)), scale);
            c.kind = kind_of(base, family);
            return c;
        }
    if (!t) t = base_type(family);
    if (t && avatar::CREATURE_LOOKS.contains(*t)) {
        Creature c;
        c.person = std::make_unique<Person>(*t, scale);
        c.kind = *t;
        return c;
    }
    // The record's colour goes only to rigs; the person branches above leave it unused.
    if (t) return build_rig(*t, scale, seed, body);
    if (std::optional<Json> look = avatar::monster_look(name)) {
        log_once(name, "no base type in \"" + std::string(name) + "\"; shown in its monster look");
        Creature c;
        c.person = std::make_unique<Person>(std::move(*look), py::lower(py::strip(name)), scale);
        c.kind = kind_of(name, family);
        return c;
    }
    log_once(name, "no base type in \"" + std::string(name) + "\"; shown as the default creature");
    return build_rig(std::string(DEFAULT_BASE), scale, seed, body);
}

std::string record_base(const Json& record) {
    if (!record.is_object()) return {};
    auto it = record.find("base");
    // A base that is absent or not a string becomes the empty string, which make_for_fight takes
    // as none given.
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<Colour> record_colour(const Json& record) {
    if (!record.is_object()) return std::nullopt;
    auto it = record.find("colour");
    // Anything but exactly three numbers rejects the whole colour, whereas numbers out of range
    // are pulled in: [1.4, 0.5, -1] becomes 1, 0.5, 0.
    if (it == record.end() || !it->is_array() || it->size() != 3) return std::nullopt;
    double c[3];
    for (size_t i = 0; i < 3; ++i) {
        if (!(*it)[i].is_number()) return std::nullopt;
        c[i] = std::clamp((*it)[i].get<double>(), 0.0, 1.0);
    }
    return Colour{c[0], c[1], c[2]};
}

// ---- The contract over both kinds -------------------------------------------------------------------

void Creature::pose(double now, double dt, double moved, const std::optional<Colour>& casting) {
    // The factory functions fill one of the two pointers. A Creature with neither ignores poses
    // and strikes and reports 0 for atk and height.
    if (rig) rig->pose(now, dt, moved, casting);
    if (person) person->pose(now, dt, moved, casting);
}

void Creature::set_atk(double a) {
    if (rig) rig->atk = a;
    if (person) person->atk = a;
}

double Creature::atk() const {
    return rig ? rig->atk : person ? person->atk : 0.0;
}

double Creature::height() const {
    return rig ? rig->height : person ? person->height : 0.0;
}

}  // namespace creatures

namespace creatures {
namespace {
const state_record::Register creature_rig_process_state =
    GRAVINDOR_STATE("creatures::(anonymous namespace)::", Lasts::process, Stage::pictures, [] { creatures::forget_logged_names(); }, names_logged);
}  // namespace
}  // namespace creatures
