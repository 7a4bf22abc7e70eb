// The seasonal fixtures: the Christmas tree, the menorah, the jack-o'-lantern, the snow people
// and the ghost. Each reads its options from the fixture's own record and draws only from the
// builder's generator, in a fixed order, so a fixture always looks the same.
#include <cmath>
#include <stdexcept>

#include "base/pyrules.h"
#include "holiday/holiday_props.h"

namespace holiday_props {

namespace {

using props::Vec3;

props::BlobOpts fixture_ball(double rough, int segs, int rings) { return {rough, segs, rings, false}; }

// Python's float() of a record value: numbers, and text that spells one.
double as_real(const Json& v, const char* key) {
    if (v.is_number()) return v.get<double>();
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        size_t used = 0;
        try {
            const double x = std::stod(s, &used);
            // stod stops at the first character it cannot use, so the rest must be blank: "1.5 "
            // gives 1.5, while "1.5m" falls through to the error below. Text that stod itself
            // refuses by throwing ends at the same error.
            if (s.find_first_not_of(" \t\n", used) == std::string::npos) return x;
        } catch (const std::exception&) {
        }
    }
    throw std::invalid_argument(std::string(key) + " is no number: " + v.dump());
}

// Python's int() of a record value: numbers cut toward zero, text that spells a whole number.
int64_t as_whole(const Json& v, const char* key) {
    // Integers are taken before the general number test, which they would also pass; a detour
    // through double would lose digits in large values. Other numbers are cut, so 2.9 gives 2 and
    // -2.9 gives -2.
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number()) return static_cast<int64_t>(std::trunc(v.get<double>()));
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        size_t used = 0;
        try {
            const long long x = std::stoll(s, &used, 10);
            // A fraction is refused in text though it is cut in a number: for "3.7" stoll stops at
            // the point, ".7" is left over, and the value ends at the error below.
            if (s.find_first_not_of(" \t\n", used) == std::string::npos) return x;
        } catch (const std::exception&) {
        }
    }
    throw std::invalid_argument(std::string(key) + " is no whole number: " + v.dump());
}

}  // namespace

// ---- Christmas tree

void xmas_tree(Builder& b, double, double, Builder&) {
    // A missing scale means 1.0, but a scale that is present has to be readable: a stored null
    // throws in as_real instead of falling back.
    const Json e = extra(b);
    const double k = e.contains("scale") ? as_real(e["scale"], "scale") : 1.0;
    auto& rng = b.rng;
    b.lathe("plain", 0, 0, 0, {{0.5 * k, 0}, {0.5 * k, 0.025}}, {0.62, 0.07, 0.1}, {18, true});
    b.box("wood", -0.07 * k, 0.07 * k, -0.07 * k, 0.07 * k, 0.0, 0.3 * k, props::vary(props::WALNUT, rng, 0.02));
    // Keeps each tier's foot height, foot radius and height, so that the ornaments and bulbs below
    // can be placed on the same cones.
    struct Spot {
        double z0, R, h;
    };
    std::vector<Spot> spots;
    const int tiers = 5;
    for (int i = 0; i < tiers; ++i) {
        // Tiers start 0.37 k apart but are 0.62 k high, so each one hides the tip of the one
        // below. At k = 1 the first starts at 0.14 with radius 0.5 and the fifth at 1.62 with
        // radius 0.16. The colour index wraps, giving the fifth tier the first green again.
        const double z0 = (0.14 + 0.37 * i) * k, R = (0.5 - 0.085 * i) * k, h = 0.62 * k;
        b.lathe("plain", 0, 0, z0, {{R, 0}, {0.55 * R, 0.45 * h}, {0.75 * R, 0.42 * h}, {0.0, h}}, GREENS[size_t(i % 4)],
                {14, false});
        spots.push_back({z0, R, h});
    }
    for (int n = 0; n < 34; ++n) {
        const Spot& sp = spots[size_t(rng.randrange(tiers))];
        // The draws must keep their order: tier, height, angle, colour. Separate declarators are
        // evaluated left to right, whereas draws written as arguments of one call could happen in
        // either order and change the tree.
        const double f = rng.uniform(0.08, 0.5), a = rng.uniform(0, 6.283);
        // The lower part of a tier narrows from R to 0.55 R over 0.45 h, which is the line R * (1
        // - f). An ornament at f = 0.3 on the first tier of a tree with k = 1 thus sits on the
        // surface, at radius 0.35 and height 0.326.
        const double r = sp.R * (1 - f);
        const Colour c = rng.choice(BALLS);
        b.blob("metal", std::cos(a) * r, std::sin(a) * r, sp.z0 + f * sp.h, 0.04 * k, 0.04 * k, 0.04 * k, c, fixture_ball(0, 6, 4));
    }
    for (int n = 0; n < 60; ++n) {
        const Spot& sp = spots[size_t(rng.randrange(tiers))];
        const double f = rng.uniform(0.05, 0.55), a = rng.uniform(0, 6.283);
        // Bulbs use the same line moved 0.02 outward, so they stand a little clear of the needles.
        // That step does not grow with the scale.
        const double r = sp.R * (1 - f) + 0.02;
        const double x = std::cos(a) * r, y = std::sin(a) * r;
        const Colour c = rng.choice(BULBS);
        b.blob("glow", x, y, sp.z0 + f * sp.h, 0.035 * k, 0.035 * k, 0.035 * k, c, fixture_ball(0, 6, 4));
    }
    // This is the tip of the fifth tier, 2.24 at k = 1. It repeats the numbers of the tier loop,
    // so a change there has to be made here too or the star floats or sinks.
    const double top = (0.14 + (tiers - 1) * 0.37 + 0.62) * k;
    const Colour star{1.0, 0.9, 0.4, 1};
    // The star is flat shapes in two upright planes 45 degrees apart; when one plane is seen
    // edge-on, the other still shows.
    for (double ang : {0.0, M_PI / 4}) {
        const double c = std::cos(ang), s = std::sin(ang);
        b.poly("glow",
               {Vec3{0, 0, top + 0.02}, {0.09 * k * c, 0.09 * k * s, top + 0.12 * k}, {0, 0, top + 0.3 * k},
                {-0.09 * k * c, -0.09 * k * s, top + 0.12 * k}},
               star);
        b.poly("glow",
               {Vec3{-0.15 * k * c, -0.15 * k * s, top + 0.14 * k}, {0, 0, top + 0.1 * k},
                {0.15 * k * c, 0.15 * k * s, top + 0.14 * k}, {0, 0, top + 0.18 * k}},
               star);
    }
    for (int n = 0; n < 3; ++n) {
        // These angles, about 206 to 332 degrees, have a negative sine throughout, so the presents
        // lie on the -y side of the tree.
        const double a = rng.uniform(3.6, 5.8);
        const double x = std::cos(a) * 0.38 * k, y = std::sin(a) * 0.38 * k;
        const double s = rng.uniform(0.11, 0.16) * k, hh = rng.uniform(0.12, 0.2) * k;
        // The index is drawn instead of the colour because the ribbon depends on it: the paper at
        // index 2 gets the pale ribbon, the others the golden one.
        const size_t ci = rng.choice_index(WRAP.size());
        const Colour rb = ci == 2 ? Colour{0.9, 0.9, 0.95} : Colour{0.95, 0.85, 0.35};
        b.box("plain", x - s, x + s, y - s, y + s, 0.025, 0.025 + hh, WRAP[ci]);
        // The bands reach 0.004 past the sides and 0.005 above the lid, so they cover the paper
        // instead of lying in the same plane.
        b.box("plain", x - s - 0.004, x + s + 0.004, y - 0.015, y + 0.015, 0.025, 0.03 + hh, rb);
        b.box("plain", x - 0.015, x + 0.015, y - s - 0.004, y + s + 0.004, 0.025, 0.03 + hh, rb);
        b.box("plain", x - 0.04, x + 0.04, y - 0.04, y + 0.04, 0.03 + hh, 0.07 + hh, rb);
    }
}

// ---- Menorah

void menorah(Builder& b, double, double, Builder& flames) {
    const Json e = extra(b);
    int64_t lit = 0;
    // A missing, null or zero count leaves lit at 0, and only a value that counts as true is
    // converted. The middle candle burns even then.
    if (auto it = e.find("lit"); it != e.end() && py::truthy(*it)) lit = as_whole(*it, "lit");
    double z = 0.0;
    if (auto it = e.find("stand"); it != e.end() && py::truthy(*it)) {
        b.box("wood", -0.3, 0.3, -0.2, 0.2, 0.85, 0.9, props::OAK);
        for (double sx : {-1.0, 1.0})
            for (double sy : {-1.0, 1.0})
                b.box("wood", sx * 0.26 - 0.03, sx * 0.26 + 0.03, sy * 0.16 - 0.03, sy * 0.16 + 0.03, 0.0, 0.85,
                      props::WALNUT);
        // Everything from the foot upward is measured from z, so the stand's top at 0.9 lifts the
        // whole menorah; without a stand it rests at 0.
        z = 0.9;
    }
    b.lathe("metal", 0, 0, z, {{0.14, 0}, {0.14, 0.02}, {0.07, 0.05}, {0.025, 0.1}}, props::BRASS, {12, true});
    b.box("metal", -0.015, 0.015, -0.015, 0.015, z + 0.05, z + 0.3, props::BRASS);
    b.box("metal", -0.37, 0.37, -0.012, 0.012, z + 0.22, z + 0.235, props::BRASS);
    int64_t before = 0;
    for (int i = 0; i < 9; ++i) {
        // Nine places 0.0925 apart run from -0.37 to 0.37, which puts i = 4 at x = 0, where the
        // holder and the candle are taller.
        const double x = -0.37 + 0.0925 * i;
        const bool shamash = i == 4;
        const double top = z + (shamash ? 0.3 : 0.28), ht = shamash ? 0.17 : 0.13;
        const Colour col = i % 2 == 0 ? Colour{0.9, 0.9, 0.95} : Colour{0.35, 0.5, 0.9};
        b.box("metal", x - 0.008, x + 0.008, -0.008, 0.008, z + 0.22, top, props::BRASS);
        b.lathe("metal", x, 0, top, {{0.022, 0}, {0.016, 0.02}}, props::BRASS, {8, true});
        b.lathe("plain", x, 0, top + 0.015, {{0.012, 0}, {0.012, ht}, {0.0, ht + 0.002}}, col, {8, true});
        bool on = shamash;
        // The count runs over the eight outer candles only, starting at the -x end. With lit = 5
        // the places 0, 1, 2, 3 and 5 burn, since place 4 is passed without being counted. A count
        // above 8 lights them all, and a negative one lights none of the eight.
        if (!shamash) {
            on = before < lit;
            ++before;
        }
        if (on) props::flame(flames, x, 0.0, top + 0.015 + ht, 0.9);
    }
}

// ---- Jack-o'-lantern

void jack(Builder& b, double, double, Builder& flames) {
    auto& rng = b.rng;
    // The default is drawn whether or not the record holds a variant, so the body never depends
    // on the stored face.
    const int64_t drawn = rng.randrange(3);
    const Json e = extra(b);
    const int64_t v = e.contains("variant") ? as_whole(e["variant"], "variant") : drawn;
    // The body's front is at 1.05 * 0.2 = 0.21, so the face at y = -0.222 stands 0.012 before it.
    // The centre height of 0.18 less the half height of 0.176 leaves the bottom just above the
    // ground.
    const double r = 0.2, cz = 0.9 * r, y = -0.222;
    const Colour G{1.0, 0.72, 0.18, 1};
    const Colour stalk{0.2, 0.35, 0.1};
    b.blob("plain", 0, 0, cz, r * 1.12, r * 1.05, r * 0.88, props::vary(ORANGE, rng, 0.03), fixture_ball(0.025, 14, 8));
    b.box("plain", -0.018, 0.018, -0.018, 0.018, cz + 0.8 * r, cz + 1.05 * r, stalk);
    b.box("plain", 0.0, 0.05, -0.014, 0.014, cz + r, cz + 1.1 * r, stalk);
    // tri takes the absolute height of its base, while shape below takes heights relative to cz;
    // mixing the two shifts a feature by 0.18.
    auto tri = [&](double cx, double cz_, double s) {
        b.poly("glow", {Vec3{cx - s, y, cz_}, {cx + s, y, cz_}, {cx, y, cz_ + s}}, G);
    };
    auto shape = [&](std::initializer_list<std::pair<double, double>> pts) {
        std::vector<Vec3> p;
        for (auto [x, zz] : pts) p.push_back({x, y, cz + zz});
        b.poly("glow", p, G);
    };
    if (v == 0) {
        tri(-0.07, cz + 0.02, 0.035);
        tri(0.07, cz + 0.02, 0.035);
        tri(0.0, cz - 0.03, 0.02);
        shape({{-0.11, -0.07}, {-0.07, -0.04}, {-0.035, -0.075}, {0.0, -0.04}, {0.035, -0.075}, {0.07, -0.04},
               {0.11, -0.07}, {0.06, -0.12}, {-0.06, -0.12}});
    } else if (v == 1) {
        for (double sx : {-1.0, 1.0}) {
            std::vector<Vec3> p;
            for (int i = 0; i < 8; ++i) {
                const double a = i * M_PI / 4;
                p.push_back({sx * 0.07 + 0.03 * std::cos(a), y, cz + 0.03 + 0.03 * std::sin(a)});
            }
            b.poly("glow", p, G);
        }
        shape({{-0.12, -0.05}, {0.12, -0.05}, {0.09, -0.13}, {-0.09, -0.13}});
        // The teeth are body-coloured boxes that start 0.002 in front of the glowing mouth, so
        // they hide parts of it and look like gaps in the cut.
        for (double tx : {-0.045, 0.045})
            b.box("plain", tx - 0.015, tx + 0.015, y - 0.002, y + 0.004, cz - 0.09, cz - 0.05, ORANGE);
    } else {
        // Any variant other than 0 and 1 comes here, so a stored 7 or -1 shows this face and does
        // not fail.
        shape({{-0.11, 0.06}, {-0.03, 0.02}, {-0.05, 0.0}, {-0.1, 0.01}});
        shape({{0.11, 0.06}, {0.03, 0.02}, {0.05, 0.0}, {0.1, 0.01}});
        shape({{-0.12, -0.04}, {-0.06, -0.07}, {0.0, -0.035}, {0.06, -0.07}, {0.12, -0.04}, {0.08, -0.12}, {0.0, -0.09},
               {-0.08, -0.12}});
    }
    props::flame(flames, 0.0, 0.0, cz - 0.1, 1.1);
}

// ---- Snow people

void _snow_lump(Builder& b, double z, double r, pyrandom::PyRandom& rng) {
    // Each lump draws its own tint from the shared generator, so the order of the calls decides
    // which lump gets which shade.
    const Colour c = props::vary(SNOW, rng, 0.015);
    b.blob("plain", 0, 0, z, r, r, 0.95 * r, c, fixture_ball(0.035, 14, 9));
}

// Builds one of three figures from the record's "who", with "man" when it is missing. A value that
// is not text is turned into its JSON text, so it matches no name and throws like an unknown one,
// before anything has been added to the builder.
void snowman(Builder& b, double, double, Builder&) {
    const Json e = extra(b);
    const Json who_v = e.contains("who") ? e["who"] : Json("man");
    const std::string who = who_v.is_string() ? who_v.get<std::string>() : who_v.dump();
    double k;
    Colour scarf;
    if (who == "man")
        k = 1.0, scarf = {0.75, 0.08, 0.1};
    else if (who == "woman")
        k = 1.0, scarf = {0.5, 0.2, 0.65};
    else if (who == "kid")
        k = 0.66, scarf = {0.15, 0.55, 0.3};
    else
        throw std::out_of_range("no snow person " + py::repr_text(who));
    const bool woman = who == "woman";
    const double r1 = (woman ? 0.34 : 0.36) * k, r2 = 0.26 * k, r3 = (woman ? 0.19 : 0.2) * k;
    // Lumps are 0.95 of their radius high from the centre, so z1 = 0.95 r1 rests the lowest on the
    // ground. The next centres are closer than the lumps' half heights together, so they sink into
    // each other. For the man this gives 0.342, 0.786 and 1.114.
    const double z1 = 0.95 * r1, z2 = z1 + 0.8 * r1 + 0.6 * r2, z3 = z2 + 0.8 * r2 + 0.6 * r3;
    auto& rng = b.rng;
    _snow_lump(b, z1, r1, rng);
    _snow_lump(b, z2, r2, rng);
    _snow_lump(b, z3, r3, rng);
    for (double sx : {-1.0, 1.0})
        b.blob("plain", sx * 0.38 * r3, -0.88 * r3, z3 + 0.2 * r3, 0.022 * k, 0.014, 0.022 * k, COAL, fixture_ball(0, 6, 4));
    b.box("plain", -0.018 * k, 0.018 * k, -r3 - 0.16 * k, -0.85 * r3, z3 - 0.01, z3 + 0.03 * k, CARROT);
    for (int i = 0; i < 5; ++i) {
        const double a = (i - 2) * 0.32;
        // The height term bends the row of coals into a smile: the middle one is lowest and the
        // outer two are 0.024 higher.
        b.blob("plain", std::sin(a) * 0.55 * r3, -0.82 * r3, z3 - 0.3 * r3 + 0.012 * std::abs(i - 2), 0.012 * k, 0.01,
               0.012 * k, COAL, fixture_ball(0, 5, 3));
    }
    for (int i = 0; i < 3; ++i)
        b.blob("plain", 0, -0.95 * r2, z2 + (0.07 - 0.1 * i) * k, 0.02 * k, 0.012, 0.02 * k, COAL, fixture_ball(0, 6, 4));
    const double zs = z3 - 0.85 * r3;
    b.lathe("plain", 0, 0, zs, {{0.88 * r3, 0}, {0.98 * r3, 0.04 * k}, {0.88 * r3, 0.09 * k}}, scarf, {12, true});
    b.box("plain", 0.2 * r3, 0.55 * r3, -r3, -0.88 * r3, zs - 0.18 * k, zs + 0.05 * k, scarf);
    if (who == "kid") b.box("plain", 0.2 * r3, 0.55 * r3, -r3, -0.88 * r3, zs - 0.18 * k, zs - 0.12 * k, {0.95, 0.9, 0.3});
    const double arm_z = z2 + 0.05 * k;
    for (double sx : {-1.0, 1.0}) {
        // Each arm starts inside the middle lump, at 0.8 of its radius, so no gap opens at the
        // shoulder. For the man the right one runs from 0.208 to 0.56; on the left the signs swap
        // the ends, hence min and max.
        const double x0 = sx * 0.8 * r2, x1 = sx * (r2 + 0.3 * k);
        b.box("wood", std::min(x0, x1), std::max(x0, x1), -0.012, 0.012, arm_z, arm_z + 0.02, props::WALNUT);
        const double xt = x1 + 0.1 * k * sx;
        b.box("wood", std::min(x1, xt), std::max(x1, xt), -0.01, 0.01, arm_z + 0.02, arm_z + 0.04, props::WALNUT);
        b.box("wood", x1 - 0.01, x1 + 0.01, -0.01, 0.01, arm_z + 0.02, arm_z + 0.14 * k, props::WALNUT);
        if (who == "man")
            b.blob("plain", x1 + 0.03 * sx, 0, arm_z + 0.05 * k, 0.05 * k, 0.045 * k, 0.05 * k, {0.2, 0.4, 0.8},
                   fixture_ball(0, 8, 5));
    }
    if (who == "man") {
        const double zh = z3 + 0.72 * r3;
        const Colour hat{0.07, 0.07, 0.08};
        b.lathe("plain", 0, 0, zh, {{1.25 * r3, 0}, {1.25 * r3, 0.02}, {0.78 * r3, 0.025}}, hat, {14, true});
        b.lathe("plain", 0, 0, zh + 0.02, {{0.78 * r3, 0}, {0.78 * r3, 0.2 * k}, {0.0, 0.2 * k}}, hat, {14, true});
        // The band's radius is 0.8 r3 against the crown's 0.78 r3, just enough to show around it.
        b.lathe("plain", 0, 0, zh + 0.02, {{0.8 * r3, 0.03}, {0.8 * r3, 0.07 * k}}, {0.6, 0.1, 0.1}, {14, false});
    } else if (woman) {
        const double zh = z3 + 0.6 * r3;
        const Colour straw{0.95, 0.85, 0.5};
        b.lathe("plain", 0, 0, zh, {{1.55 * r3, 0}, {1.5 * r3, 0.025}, {0.8 * r3, 0.07}}, straw, {16, true});
        b.lathe("plain", 0, 0, zh + 0.05, {{0.8 * r3, 0}, {0.72 * r3, 0.1}, {0.0, 0.13}}, straw, {14, true});
        b.lathe("plain", 0, 0, zh + 0.05, {{0.81 * r3, 0.02}, {0.81 * r3, 0.05}}, {0.5, 0.2, 0.65}, {14, false});
        b.blob("plain", 0.6 * r3, -0.55 * r3, zh + 0.1, 0.045, 0.035, 0.045, {1.0, 0.45, 0.6}, fixture_ball(0.05, 8, 5));
        for (double sx : {-1.0, 1.0}) {
            b.box("plain", sx * 0.38 * r3 - 0.02, sx * 0.38 * r3 + 0.02, -0.9 * r3, -0.86 * r3, z3 + 0.34 * r3,
                  z3 + 0.37 * r3, COAL);
            b.blob("plain", sx * 0.62 * r3, -0.74 * r3, z3 - 0.05 * r3, 0.03, 0.012, 0.025, {1.0, 0.55, 0.6},
                   fixture_ball(0, 6, 4));
        }
    } else {
        // Only the kid gets this far, because unknown names have already thrown above.
        const double zh = z3 + 0.62 * r3;
        b.lathe("plain", 0, 0, zh, {{0.95 * r3, 0}, {0.88 * r3, 0.1 * k}, {0.5 * r3, 0.17 * k}, {0.0, 0.2 * k}},
                {0.25, 0.45, 0.85}, {12, true});
        b.lathe("plain", 0, 0, zh, {{0.98 * r3, 0}, {0.98 * r3, 0.05 * k}}, {0.95, 0.95, 0.98}, {12, false});
        b.blob("plain", 0, 0, zh + 0.22 * k, 0.045, 0.045, 0.045, {0.97, 0.97, 1.0}, fixture_ball(0.1, 7, 5));
    }
}

// ---- Ghost

void ghost(Builder& b, double, double, Builder&) {
    const Colour W{0.93, 0.96, 1.0, 0.62};
    const Colour dark{0.02, 0.02, 0.08, 0.96};
    const Colour blush{1.0, 0.7, 0.8, 0.5};
    b.lathe("glow", 0, 0, 0.0, {{0.27, 0.0}, {0.29, 0.1}, {0.25, 0.26}, {0.21, 0.4}, {0.19, 0.52}, {0.13, 0.62}, {0.0, 0.68}},
            W, {16, true});
    // Seven lumps spaced evenly around the lower edge, at 0.26 against the sheet's 0.27, give it a
    // scalloped hem.
    for (int i = 0; i < 7; ++i) {
        const double a = i * 6.2832 / 7;
        b.blob("glow", 0.26 * std::cos(a), 0.26 * std::sin(a), 0.03, 0.055, 0.055, 0.07, W, fixture_ball(0.05, 7, 4));
    }
    for (double sx : {-1.0, 1.0}) {
        b.blob("glow", sx * 0.25, -0.02, 0.33, 0.08, 0.05, 0.05, W, fixture_ball(0.05, 6, 4));
        b.blob("glow", sx * 0.1, -0.17, 0.5, 0.04, 0.02, 0.06, dark, fixture_ball(0, 8, 5));
        b.blob("glow", sx * 0.15, -0.16, 0.42, 0.035, 0.01, 0.02, blush, fixture_ball(0, 6, 4));
    }
    // The outline runs along the lower lip from left to right and comes back along the upper one.
    // The lips are 0.365 and 0.378 high in the middle and meet at 0.4 in the corners, which leaves
    // a thin smiling crescent.
    std::vector<Vec3> mouth;
    for (auto [x, z] : {std::pair{-0.06, 0.4}, {-0.03, 0.375}, {0.0, 0.365}, {0.03, 0.375}, {0.06, 0.4}, {0.03, 0.385},
                        {0.0, 0.378}, {-0.03, 0.385}})
        mouth.push_back({x, -0.19, z});
    b.poly("glow", mouth, dark);
}

}  // namespace holiday_props
