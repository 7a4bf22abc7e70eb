/*
 * Builds a jointed figure from a JSON look. The constructor seeds the random source from the look
 * and calls build, which settles scale, proportions and clothing, then adds parts from the hips
 * outward. Each part gets its own mesh, filled by a step function, and apart from the hips hangs
 * from a parent already in the tree; joints maps its name to its index there. Entries the look
 * leaves out fall back to defaults. The parts share one random source, so the order in which they
 * are drawn is part of the result.
 */
#include "figures/avatar_figure.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "base/pyrules.h"
#include "npcs/avatar.h"
#include "figures/avatar_figure_steps.h"

namespace avatar {

using figure_detail::LookReader;

namespace {

// Held kinds that are carried tilted forward in the hand.
bool is_weapon(const std::optional<std::string>& kind) {
    static const char* const kinds[] = {"staff", "spear",  "sword", "club", "bow",      "dagger",
                                        "axe",   "hammer", "mace",  "wand", "crossbow", "trident"};
    return kind && std::find(std::begin(kinds), std::end(kinds), *kind) != std::end(kinds);
}

bool is_instrument(const std::optional<std::string>& kind) {
    return kind && std::find(INSTRUMENTS.begin(), INSTRUMENTS.end(), *kind) != INSTRUMENTS.end();
}

struct ShieldSize {
    double w, h;
};
// Width and height of the shield; "round" and any unknown kind share the last pair.
ShieldSize shield_size(const std::optional<std::string>& kind) {
    if (figure_detail::is(kind, "buckler")) return {0.17, 0.17};
    if (figure_detail::is(kind, "kite")) return {0.24, 0.42};
    if (figure_detail::is(kind, "tower")) return {0.3, 0.62};
    return {0.26, 0.26};
}

// Appends the value as compact JSON with the keys of every record sorted, so two looks that differ
// only in key order give the same text: {"b":1,"a":[2,null]} becomes {"a":[2,null],"b":1}. List
// order is kept, since it carries meaning. Broken UTF-8 is replaced rather than thrown on.
void canonical(const Json& v, std::string& out) {
    if (v.is_object()) {
        std::vector<std::pair<std::string, const Json*>> items;
        for (auto it = v.begin(); it != v.end(); ++it) items.emplace_back(it.key(), &it.value());
        std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        out += '{';
        for (size_t i = 0; i < items.size(); ++i) {
            if (i) out += ',';
            out += Json(items[i].first).dump(-1, ' ', false, Json::error_handler_t::replace);
            out += ':';
            canonical(*items[i].second, out);
        }
        out += '}';
    } else if (v.is_array()) {
        out += '[';
        for (size_t i = 0; i < v.size(); ++i) {
            if (i) out += ',';
            canonical(v[i], out);
        }
        out += ']';
    } else {
        out += v.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

// Static, so the reference that build keeps to it stays valid.
const Json& empty_look() {
    static const Json empty = Json::object();
    return empty;
}

}  // namespace

// All lengths grow with s, where 1 is a figure of height 2.3. The leg lengths must agree with the
// offsets in build: at s = 1 the thigh starts 0.06 below the hips at 0.99, the knee is at 0.47,
// and the foot joint, 0.41 below that, ends 0.06 above the ground. Changing hip_z, thigh or shin
// alone lifts the feet or sinks them.
Dims proportions(double s, bool slim, bool broad, bool female, bool skeleton) {
    Dims d{};
    d.hip_z = 1.05 * s;
    d.thigh = 0.52 * s;
    d.shin = 0.47 * s;
    d.torso = 0.66 * s;
    d.hip_x = (female ? 0.11 : 0.10) * s;
    d.upper_arm = 0.33 * s;
    d.forearm = 0.30 * s;
    d.head_r = 0.15 * s;
    d.limb = (slim ? 0.075 : 0.09) * s * (skeleton ? 0.5 : 1.0);
    d.chest_w = (slim ? 0.36 : broad ? 0.48 : 0.42) * s;
    d.chest_d = (slim ? 0.22 : 0.26) * s;
    d.waist_w = (female ? 0.28 : 0.32) * s;
    d.hip_w = (female ? 0.36 : 0.32) * s;
    return d;
}

// The seed for the figure's random source. Any change to this text, even 1 written as 1.0, gives a
// different seed and so other tatters and shades.
std::string seed_text(const Json& look) {
    std::string out;
    canonical(look, out);
    return out;
}

// The seed is taken from the parameter, not from the member look, so it does not depend on the
// order in which the members are declared.
Figure::Figure(const Json& look_in, std::string who_in)
    : look(look_in), who(who_in.empty() ? "a figure" : std::move(who_in)), rng(seed_text(look_in)) {
    build();
}

// Fills the mesh at once, then adds the joint and returns its index, which stays right as the tree
// grows. The parent must already be in the tree, or be -1 for the root. A name used twice leaves
// both joints in the tree, but lookups find the later one.
size_t Figure::part(const std::string& name, int parent, const std::function<void(props::Builder&)>& fill,
                    props::Vec3 pos) {
    Joint j{name, parent, pos, {}, props::Builder(int64_t(py::length(name)))};
    fill(j.mesh);
    tree.push_back(std::move(j));
    const size_t index = tree.size() - 1;
    joints[name] = index;
    return index;
}

// Draws a hanging edge as a row of strips, each about 0.06 * s wide, with its own length and
// shade. A width of 0.45 at s = 1 gives 7.5, so 7 strips.
void Figure::hem(props::Builder& b, const std::string& mat, double x0, double x1, double y, double z,
                 double depth, double length, const props::Colour& colour, double tatter) {
    const double span = (x1 - x0) / (0.06 * s);
    // At least three strips, also for a width that is tiny, reversed or not finite, which keeps
    // the division below from dividing by zero.
    const int64_t n = std::max<int64_t>(3, std::isfinite(span) ? py::trunc_int(span) : 3);
    const double w = (x1 - x0) / double(n);
    for (int64_t i = 0; i < n; ++i) {
        // With tatter 0.5 and a draw of 0.8 the strip loses 0.5 * 0.8 * 0.75 = 0.3 of its length;
        // with tatter 0 it keeps it all. The draw is made either way, so tatter does not shift the
        // later random numbers.
        const double drop = length * (1 - tatter * rng.random() * 0.75);
        const props::Colour col = figure_detail::shade(colour, 0.92 + 0.12 * rng.random());
        // The extra 0.002 makes each strip overlap the next, so no gap shows between them.
        b.box(mat, x0 + double(i) * w, x0 + double(i + 1) * w + 0.002, y, y + depth, z - drop, z, col);
    }
}

// Null when the figure has no such joint, as with "cloak" or "held" on a look without them;
// joint() throws instead.
Joint* Figure::find_joint(std::string_view name) {
    auto it = joints.find(name);
    return it == joints.end() ? nullptr : &tree[it->second];
}

const Joint* Figure::find_joint(std::string_view name) const {
    auto it = joints.find(name);
    return it == joints.end() ? nullptr : &tree[it->second];
}

Joint& Figure::joint(std::string_view name) {
    if (Joint* j = find_joint(name)) return *j;
    throw std::out_of_range("figure of " + who + " has no joint " + std::string(name));
}

const Joint& Figure::joint(std::string_view name) const {
    if (const Joint* j = find_joint(name)) return *j;
    throw std::out_of_range("figure of " + who + " has no joint " + std::string(name));
}

// Runs once, from the constructor. The fill functions are called inside part, so whatever they
// read from the clothing must be set before the part is added.
void Figure::build() {
    const Json& L = look.is_object() ? look : empty_look();
    LookReader read(L, who);
    if (!look.is_object()) read.report("look", look, "a record", "the default look");

    // The scale first: every length of the figure follows it, and a strip count divides by it.
    double height = read.number(read.entry("height"), 2.3, "height");
    // Written as a negated comparison so that NaN, which fails every comparison, is caught as
    // well.
    if (!(height > 0.0) || !std::isfinite(height)) {
        // The fallback 2.3 passes the test above, so reaching this line means that the look has a
        // height entry to report.
        read.report("height", *read.entry("height"), "a positive number", "2.3");
        height = 2.3;
    }
    s = height / 2.3;
    const Json* build_v = read.entry("build");
    const bool slim = build_v && *build_v == "slim";
    const bool broad = build_v && *build_v == "broad";
    const bool female = LookReader::truth(read.entry("female"));
    const bool skeleton = LookReader::truth(read.entry("skeleton"));
    const Json* posture = read.entry("posture");
    weary = posture && *posture == "weary";
    asleep = posture && *posture == "asleep";
    dims = proportions(s, slim, broad, female, skeleton);

    figure_detail::Wear w;
    w.bones = skeleton;
    w.skin = read.colour(read.entry("skin"), *figure_detail::colour_of(DEFAULT["skin"]), "skin");
    w.top = &read.record(read.entry("top"), DEFAULT["top"], "top");
    w.legs = &read.record(read.entry("legs"), DEFAULT["legs"], "legs");
    w.hair = &read.record(read.entry("hair"), DEFAULT["hair"], "hair");
    w.kind = LookReader::text(LookReader::get(w.top, "kind"), "shirt");
    w.jacket = read.colour(LookReader::get(w.top, "colour"),
                           *figure_detail::colour_of(DEFAULT["top"]["colour"]), "top colour");
    // Falls back to the jacket colour, so it has to be read after it.
    w.under = read.colour(LookReader::get(w.top, "under"), w.jacket, "top under colour");
    w.tatter = read.number(LookReader::get(w.top, "tatter"), 0.0, "top tatter");
    const bool long_by_kind = figure_detail::is(w.kind, "jacket") || figure_detail::is(w.kind, "shirt") ||
                              figure_detail::is(w.kind, "robe");
    w.sleeves = LookReader::text(LookReader::get(w.top, "sleeves"), long_by_kind ? "long" : "short");
    w.armoured = figure_detail::is(w.kind, "cuirass");
    // Sleeves take this colour: under a cuirass they show the garment beneath, not the metal.
    w.cloth = w.armoured ? w.under : w.jacket;
    w.trousers = read.colour(LookReader::get(w.legs, "colour"), w.skin, "legs colour");
    w.leg_kind = LookReader::text(LookReader::get(w.legs, "kind"), "trousers");
    w.shoes = read.colour(read.entry("shoes"), *figure_detail::colour_of(DEFAULT["shoes"]), "shoes");
    w.soles = read.colour(read.entry("soles"), *figure_detail::colour_of(DEFAULT["soles"]), "soles");
    w.accent = read.optional_colour(read.entry("accent"), "accent");
    w.lw = dims.limb;
    const bool bare = figure_detail::is(w.leg_kind, "bare");
    const bool ragged = figure_detail::is(w.leg_kind, "ragged");
    w.thigh_c = w.bones || bare ? w.skin : w.trousers;
    // Ragged trousers cover the thigh and leave the shin bare; bare legs and skeletons show skin
    // on both.
    w.shin_c = w.bones || bare || ragged ? w.skin : w.trousers;

    figure_detail::Ctx x{*this, read, w};
    using props::Builder;
    const size_t hips =
        part("hips", -1, [&](Builder& b) { figure_detail::hips_fn(x, b); }, {0, 0, dims.hip_z});
    const size_t chest =
        part("torso", int(hips), [&](Builder& b) { figure_detail::torso(x, b); }, {0, 0, 0.04 * s});

    if (const Json* cl = read.optional_record(read.entry("cloak"), "cloak")) {
        figure_detail::CloakWear cw{
            cl, read.colour(LookReader::get(cl, "colour"), {0.3, 0.05, 0.05}, "cloak colour"),
            read.number(LookReader::get(cl, "length"), 1.3, "cloak length") * s, dims.chest_w / 2 + 0.08 * s};
        part("cloak", int(chest), [&](Builder& b) { figure_detail::cloak(x, cw, b); },
             {0, dims.chest_d / 2 + 0.035 * s, dims.torso - 0.01 * s});
    }
    part("head", int(chest), [&](Builder& b) { figure_detail::head(x, b); }, {0, 0, dims.torso + 0.01 * s});

    // Read before the limb loop, which draws the legs straight away.
    w.greaves = read.optional_colour(read.entry("greaves"), "greaves");
    w.boots = LookReader::truth(read.entry("boots"));

    for (const auto& [side, sign] : {std::pair{"l", -1.0}, std::pair{"r", 1.0}}) {
        const std::string sd = side;
        // Short sleeves cover the upper arm only, and any word other than "long" or "short" leaves
        // the whole arm bare.
        const bool sleeved = figure_detail::is(w.sleeves, "long") || figure_detail::is(w.sleeves, "short");
        const props::Colour arm_upper = sleeved && !w.bones ? w.cloth : w.skin;
        const props::Colour arm_lower = figure_detail::is(w.sleeves, "long") && !w.bones ? w.cloth : w.skin;
        // A skeleton's limbs are half as thick, so the doubled factor keeps the shoulders in
        // place: at s = 1 with an ordinary build, 0.09 * 0.5 and 0.045 * 1.0 both give 0.045
        // beyond the chest.
        const double k = w.bones ? 1.0 : 0.5;
        const size_t ua =
            part("upper_arm_" + sd, int(chest), [&](Builder& b) { figure_detail::upper(x, b, arm_upper); },
                 {sign * (dims.chest_w / 2 + w.lw * k), 0, dims.torso - 0.06 * s});
        const size_t fa =
            part("forearm_" + sd, int(ua), [&](Builder& b) { figure_detail::lower(x, b, arm_lower); },
                 {0, 0, -dims.upper_arm});
        part("hand_" + sd, int(fa),
             [&](Builder& b) { w.bones ? figure_detail::hand_bones(x, b) : figure_detail::hand_flesh(x, b); },
             {0, 0, -dims.forearm});
        const size_t th =
            part("thigh_" + sd, int(hips), [&](Builder& b) { figure_detail::thigh(x, b, w.thigh_c); },
                 {sign * dims.hip_x, 0, -0.06 * s});
        const size_t sh = part("shin_" + sd, int(th),
                               [&](Builder& b) { figure_detail::shin(x, b, w.shin_c); }, {0, 0, -dims.thigh});
        const size_t ft = part(
            "foot_" + sd, int(sh),
            [&](Builder& b) { w.bones ? figure_detail::foot_bones(x, b) : figure_detail::foot_shod(x, b); },
            {0, 0, -dims.shin + 0.06 * s});
        tree[ft].hpr.x = 180;
    }

    const Json* hd = read.optional_record(read.entry("holds"), "holds");
    std::optional<std::string> kind_h;
    if (hd) {
        // A colour given as nothing (null, an empty list) is no mistake: an instrument is then drawn in
        // plain wood, a held thing in its usual brown.
        const Json* hc = LookReader::get(hd, "colour");
        const bool uncoloured = hc && (hc->is_null() || (hc->is_array() && hc->empty()));
        const props::Colour brown{0.45, 0.32, 0.2};
        figure_detail::HeldWear hw{hd, uncoloured ? brown : read.colour(hc, brown, "holds colour"),
                                   LookReader::text(LookReader::get(hd, "kind"), "staff")};
        kind_h = hw.kind;
        const std::optional<props::Colour> icol =
            uncoloured ? std::nullopt : std::optional<props::Colour>(hw.hcol);
        // The guitar is tested first because it has its own builder; the general instrument test
        // comes after it.
        if (figure_detail::is(kind_h, "guitar")) {
            build_guitar(chest, icol);
        } else if (is_instrument(kind_h)) {
            build_instrument(*kind_h, chest, icol);
        } else {
            // The hand was added by the limb loop; at() would throw if this came before it.
            const size_t h =
                part("held", int(joints.at("hand_r")), [&](Builder& b) { figure_detail::held(x, hw, b); },
                     {0, -0.02 * s, -0.06 * s});
            if (is_weapon(kind_h)) tree[h].hpr.y = -8;
        }
    }

    if (const Json* sh = read.optional_record(read.entry("shield"), "shield")) {
        figure_detail::ShieldWear sw;
        sw.scol = read.colour(LookReader::get(sh, "colour"), {0.45, 0.32, 0.2}, "shield colour");
        sw.kind = LookReader::text(LookReader::get(sh, "kind"), "round");
        const ShieldSize size = shield_size(sw.kind);
        sw.w = size.w;
        sw.h = size.h;
        sw.rim = figure_detail::shade(sw.scol, 0.7);
        // Fixed a little under halfway down the left forearm, so it moves with that arm.
        const size_t j =
            part("shield", int(joints.at("forearm_l")), [&](Builder& b) { figure_detail::shield(x, sw, b); },
                 {-0.02 * s, 0, -dims.forearm * 0.45});
        tree[j].hpr.x = -40;
    }

    // The cards store joint indices, so both hands must be in the tree by now.
    hand_glows.clear();
    // Each glow sits on the middle of its hand and reaches no further than the hand's own length, so
    // raised hands glow about the fingers without hiding the face behind them.
    for (const char* side : {"hand_l", "hand_r"})
        hand_glows.push_back(GlowCard{joints.at(side), {0, 0, -0.05 * s}, 0.07 * s});

    phase = 0.0;
    walk = 0.0;
    guitar_on = hd && figure_detail::is(kind_h, "guitar");
    // Set only for instruments other than the guitar, so guitar_on and play_kind never both claim
    // the figure.
    play_kind = hd && is_instrument(kind_h) && !figure_detail::is(kind_h, "guitar") ? kind_h : std::nullopt;
    station = false;
    dancing = false;
    groove = 0.0;
    beat = 1.8;
    dance_style = 0;
    bowing = false;
    bow = 0.0;
    dance_seed = 0.0;
    seated = LookReader::truth(read.entry("seated"));
}

}  // namespace avatar
