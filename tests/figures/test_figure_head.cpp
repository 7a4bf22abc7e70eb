// The head joint's steps and their gates: a skull or a living face, a beard, a hair style, a hat and a
// crown, each only when the look asks for it and a skeleton never with a beard or hair. Pieces are
// counted by their triangles: a box 10, a blob 2 x segments x rings, a turned shape 2 x segments per
// band plus one per segment for a lid.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "figures/avatar_figure.h"
#include "tests/figures/figure_support.h"

using avatar::Figure;
using figure_test::look;

namespace {

constexpr double FACE = 24 + 160 + 20 + 10;             // neck, head, eyes, mouth
constexpr double SKULL = 18 + 160 + 10 + 50 + 20 + 10;  // neck, skull, jaw, teeth, sockets, nose
constexpr double CROWN = 36 + 90;                       // band and nine points
const std::map<std::string, double> HAIR = {
    {"short", 160}, {"cropped", 150}, {"ponytail", 160 + 88}, {"long", 160 + 10}, {"bald", 0},
};
const std::map<std::string, double> HATS = {
    {"helm", 120 + 36 + 20}, {"cap", 100 + 10},  {"hood", 140 + 10}, {"pointed", 42 + 72},
    {"straw", 42 + 48},      {"horns", 48 + 48}, {"coif", 120 + 10}, {"turban", 4 * 60 + 100 + 10},
    {"veil", 120 + 40},
};

const props::Builder& head_of(const Figure& f) {
    return f.joint("head").mesh;
}

bool has_colour(const props::Builder& b, const props::Colour& c) {
    for (const auto& p : b.parts)
        for (const auto& v : p.verts)
            if (std::abs(v.c[0] - c.r) < 1e-6 && std::abs(v.c[1] - c.g) < 1e-6 &&
                std::abs(v.c[2] - c.b) < 1e-6)
                return true;
    return false;
}

}  // namespace

TEST(FigureHead, builds_each_step_only_past_its_gate) {
    struct Case {
        const char* patch;
        double plain, metal, glow;
    };
    const Case cases[] = {
        {R"({})", FACE + HAIR.at("short"), 0, 0},
        {R"({"posture": "weary", "scar": true})", FACE + 20 + 10 + HAIR.at("short"), 0, 0},
        {R"({"scar": 0, "eyes": []})", FACE + HAIR.at("short"), 0, 0},
        {R"({"hair": {"style": "long"}, "posture": "weary"})", FACE + 20 + HAIR.at("long") + 40, 0, 0},
        {R"({"hair": {"style": "Long"}, "posture": "weary"})", FACE + 20 + HAIR.at("short"), 0, 0},
        {R"({"hair": {"style": 3}})", FACE + HAIR.at("short"), 0, 0},
        {R"({"hair": {"colour": [1, 1, 1]}})", FACE + HAIR.at("short"), 0, 0},
        {R"({"hair": {"style": "bald"}, "beard": {"style": "stubble"}})", FACE + 10, 0, 0},
        {R"({"hair": {"style": "bald"}, "beard": {"colour": [1, 1, 1]}})", FACE + 100, 0, 0},
        {R"({"hair": {"style": "bald"}, "beard": {"style": "scraggly"}})", FACE + 150, 0, 0},
        {R"({"hair": {"style": "bald"}, "beard": {"style": 7}})", FACE + 100, 0, 0},
        {R"({"hair": {"style": "bald"}, "beard": {}})", FACE, 0, 0},
        {R"({"skeleton": true, "beard": {"style": "full"}, "hair": {"style": "long"}, "posture": "weary"})",
         SKULL, 0, 0},
        {R"({"skeleton": true, "eyes_glow": [1, 0.5, 0.2]})", SKULL, 0, 20},
        {R"({"skeleton": true, "eyes_glow": null, "hat": {"kind": "helm"}, "crown": [1, 1, 0]})", SKULL + 50,
         40 + 176 + 36, 0},
        {R"({"hat": {}})", FACE + HAIR.at("short"), 0, 0},
        {R"({"hat": {"colour": [1, 0, 0]}})", FACE + HAIR.at("short") + HATS.at("cap"), 0, 0},
        {R"({"hat": {"kind": "Helm"}})", FACE + HAIR.at("short"), 0, 0},
        {R"({"hat": {"kind": null}})", FACE + HAIR.at("short"), 0, 0},
        {R"({"hat": {"kind": "crown"}})", FACE + HAIR.at("short"), 0, 0},
        {R"({"crown": [1, 1, 0]})", FACE + HAIR.at("short") + 50, 36 + 40, 0},
        {R"({"crown": [1, 1, 0], "accent": [0, 1, 0]})", FACE + HAIR.at("short") + 50, 36 + 40, 10},
        {R"({"crown": null, "accent": [0, 1, 0]})", FACE + HAIR.at("short"), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patch);
        const Figure f(look(c.patch));
        EXPECT_EQ(figure_test::tris(head_of(f), "plain"), c.plain);
        EXPECT_EQ(figure_test::tris(head_of(f), "metal"), c.metal);
        EXPECT_EQ(figure_test::tris(head_of(f), "glow"), c.glow);
    }
}

TEST(FigureHead, wears_every_hat_over_every_hair_style_and_the_crown_at_one_height) {
    for (const auto& [style, hair_tris] : HAIR)
        for (const auto& [kind, hat_tris] : HATS) {
            const std::string patch = R"({"hair": {"style": ")" + style + R"(", "colour": [0.3, 0.2, 0.1]},
                                           "hat": {"kind": ")" +
                                      kind + R"("}})";
            SCOPED_TRACE(patch);
            const Figure f(look(patch.c_str()));
            EXPECT_EQ(figure_test::tris(head_of(f)), FACE + hair_tris + hat_tris);
        }
    // The straw hat keeps its own colour; the others wear the look's (by default a brown).
    EXPECT_TRUE(has_colour(head_of(Figure(look(R"({"hat": {"kind": "straw", "colour": [0, 0, 1]}})"))),
                           {0.85, 0.72, 0.4}));
    EXPECT_TRUE(has_colour(head_of(Figure(look(R"({"hat": {"kind": "coif"}})"))), {0.4, 0.3, 0.2}));
    EXPECT_TRUE(has_colour(head_of(Figure(look(R"({"hat": {"kind": "veil"}})"))), {0.424, 0.318, 0.212}));

    // Over a straw hat (no metal of its own) or bare-headed, the crown's band stands at hz + 1.55 r.
    for (const char* patch : {R"({"crown": [1, 1, 0]})", R"({"crown": [1, 1, 0], "hat": {"kind": "straw"}})",
                              R"({"crown": [1, 1, 0], "height": 4.6})"}) {
        SCOPED_TRACE(patch);
        const Figure f(look(patch));
        const double s = f.s, r = 0.15 * s;
        const auto band = figure_test::bounds(head_of(f), "metal");
        EXPECT_NEAR(band.z0, 0.07 * s + 1.55 * r, 1e-6);
        // The odd points are the short metal ones, under 0.12 s.
        EXPECT_LT(band.z1, 0.07 * s + 1.55 * r + 0.12 * s);
        EXPECT_GE(band.z1, 0.07 * s + 1.55 * r + 0.08 * s);
    }
}

TEST(FigureHead, colours_eyes_beards_and_hair_by_the_look_and_their_fallbacks) {
    struct Case {
        const char* patch;
        props::Colour shown;
    };
    const Case cases[] = {
        {R"({})", {0.08, 0.06, 0.06}},
        {R"({"eyes": [0.1, 0.9, 0.1]})", {0.1, 0.9, 0.1}},
        {R"({"eyes": false})", {0.08, 0.06, 0.06}},
        {R"({"hair": {"style": "bald", "colour": [0.9, 0.1, 0.9]}, "beard": {}})", {0.08, 0.06, 0.06}},
        {R"({"hair": {"style": "bald", "colour": [0.9, 0.1, 0.9]}, "beard": {"style": "full"}})",
         {0.9, 0.1, 0.9}},
        {R"({"hair": {"style": "bald"}, "beard": {"style": "full"}})", {0.2, 0.15, 0.1}},
        {R"({"hair": {"style": "cropped"}})", {0.25, 0.18, 0.12}},  // no colour of its own: the default's
        {R"({"skin": [0.5, 0.5, 0.5], "beard": {"style": "stubble", "colour": [1, 0, 0]}})",
         {0.36, 0.36, 0.36}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patch);
        EXPECT_TRUE(has_colour(head_of(Figure(look(c.patch))), c.shown));
    }
    // A three-channel glow is opaque; a fourth channel is its own alpha.
    const auto alpha = [](const char* patch) {
        return Figure(look(patch)).joint("head").mesh.find_part("glow")->verts[0].c[3];
    };
    EXPECT_FLOAT_EQ(alpha(R"({"skeleton": true, "eyes_glow": [1, 0.5, 0.2]})"), 1.0f);
    EXPECT_FLOAT_EQ(alpha(R"({"skeleton": true, "eyes_glow": [1, 0.5, 0.2, 0.4]})"), 0.4f);
}

namespace {

struct Tri {
    props::Vec3 a, b, c;
};

props::Vec3 sub(props::Vec3 p, props::Vec3 q) {
    return {p.x - q.x, p.y - q.y, p.z - q.z};
}
props::Vec3 cross3(props::Vec3 p, props::Vec3 q) {
    return {p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x};
}
double dot3(props::Vec3 p, props::Vec3 q) {
    return p.x * q.x + p.y * q.y + p.z * q.z;
}

// How far along `d` from `o` the ray first meets one of the triangles; infinity when it meets none.
double first_hit(const std::vector<Tri>& tris, props::Vec3 o, props::Vec3 d) {
    double best = std::numeric_limits<double>::infinity();
    for (const Tri& t : tris) {
        const props::Vec3 e1 = sub(t.b, t.a), e2 = sub(t.c, t.a), p = cross3(d, e2);
        const double det = dot3(e1, p);
        if (std::abs(det) < 1e-14) continue;
        const props::Vec3 tv = sub(o, t.a), q = cross3(tv, e1);
        const double u = dot3(tv, p) / det, v = dot3(d, q) / det, dist = dot3(e2, q) / det;
        if (u >= 0 && u <= 1 && v >= 0 && u + v <= 1 && dist > 1e-9) best = std::min(best, dist);
    }
    return best;
}

props::Vec3 at(const props::Part& p, uint32_t i) {
    const auto& v = p.verts[i].p;
    return {v[0], v[1], v[2]};
}

// The triangles of the head's "plain" mesh whose first corner has colour c, or with `others` every
// "plain" triangle that has not.
std::vector<Tri> tris_of(const props::Builder& b, const props::Colour& c, bool others) {
    std::vector<Tri> out;
    const props::Part* part = b.find_part("plain");
    if (!part) return out;
    for (const auto& t : part->tris) {
        const auto& vc = part->verts[t[0]].c;
        const bool same =
            std::abs(vc[0] - c.r) < 1e-6 && std::abs(vc[1] - c.g) < 1e-6 && std::abs(vc[2] - c.b) < 1e-6;
        if (same != others) out.push_back({at(*part, t[0]), at(*part, t[1]), at(*part, t[2])});
    }
    return out;
}

}  // namespace

// Looked at from above, the front, either side and behind, every ray that would meet the top of the
// head meets hair first: over the crown, above the hairline, no skin shows through; from behind, as the
// chase camera sees the hero and the companions, the hair reaches down to the nape. The face below
// the brow stays uncovered.
TEST(FigureHead, hair_covers_the_crown_from_every_side_but_leaves_the_face_bare) {
    const props::Colour hair{0.9, 0.1, 0.9};
    for (const char* patch : {R"({"hair": {"style": "short", "colour": [0.9, 0.1, 0.9]}})",
                              R"({"hair": {"style": "cropped", "colour": [0.9, 0.1, 0.9]}})",
                              R"({"hair": {"style": "long", "colour": [0.9, 0.1, 0.9]}})",
                              R"({"hair": {"style": "ponytail", "colour": [0.9, 0.1, 0.9]}})",
                              R"({"hair": {"style": "long", "colour": [0.9, 0.1, 0.9]}, "posture": "weary"})",
                              R"({"hair": {"style": "short", "colour": [0.9, 0.1, 0.9]}, "height": 4.6})"}) {
        SCOPED_TRACE(patch);
        const Figure f(look(patch));
        const double s = f.s, r = 0.15 * s, hz = 0.07 * s;
        const std::vector<Tri> hairs = tris_of(head_of(f), hair, false);
        const std::vector<Tri> rest = tris_of(head_of(f), hair, true);
        struct View {
            const char* from;
            props::Vec3 d;      // the way the eye looks
            double crown_from;  // the lowest height, above hz in head radii, that counts as crown
        };
        const View views[] = {{"above", {0, 0, -1}, 1.3},
                              {"front", {0, 1, 0}, 1.55},
                              {"behind", {0, -1, 0}, 0.0},
                              {"left", {1, 0, 0}, 1.45},
                              {"right", {-1, 0, 0}, 1.45}};
        for (const View& v : views) {
            SCOPED_TRACE(v.from);
            int crown = 0, bare = 0;
            for (int i = 0; i <= 24; ++i)
                for (int k = 0; k <= 24; ++k) {
                    const double u = -1.2 * r + 0.1 * r * i, w = 0.1 * r * 22 * k / 24;
                    props::Vec3 o;
                    if (v.d.z != 0)
                        o = {u, -1.2 * r + 0.1 * r * k, 1.0 * s};
                    else if (v.d.y != 0)
                        o = {u, -v.d.y * 1.0 * s, hz + w};
                    else
                        o = {-v.d.x * 1.0 * s, u, hz + w};
                    const double skin = first_hit(rest, o, v.d);
                    if (!std::isfinite(skin) || o.z + v.d.z * skin < hz + v.crown_from * r) continue;
                    ++crown;
                    if (!(first_hit(hairs, o, v.d) < skin)) ++bare;
                }
            EXPECT_GT(crown, 0);
            EXPECT_EQ(bare, 0) << "of " << crown << " rays onto the crown";
        }
        // From the front, the eyes and the brow just above them are the face's, not the hair's.
        int hidden = 0;
        for (int i = 0; i <= 10; ++i)
            for (int k = 0; k <= 10; ++k) {
                const props::Vec3 o{-0.5 * r + 0.1 * r * i, -1.0 * s, hz + (0.3 + 0.1 * k) * r};
                if (first_hit(hairs, o, {0, 1, 0}) < first_hit(rest, o, {0, 1, 0})) ++hidden;
            }
        EXPECT_EQ(hidden, 0);
    }
}

// Under every hat with a crown, and whatever the cut, no piece of the fringe can be seen: from each of
// its corners a ray to the front, either side, the back or the sky meets the hat.
TEST(FigureHead, a_fringe_stays_inside_the_hat_worn_over_it) {
    const props::Colour hair{0.9, 0.1, 0.9};
    for (const std::string style : {"short", "long", "ponytail"})
        for (const std::string kind : {"helm", "cap", "hood", "pointed", "straw", "coif", "turban", "veil"}) {
            const std::string patch = R"({"hair": {"style": ")" + style +
                                      R"(", "colour": [0.9, 0.1, 0.9]}, "hat": {"kind": ")" + kind +
                                      R"(", "colour": [0.1, 0.8, 0.2]}})";
            SCOPED_TRACE(patch);
            const Figure f(look(patch.c_str()));
            const props::Part& plain = *head_of(f).find_part("plain");
            // The hair's pieces come in build order: the cap (240 corners), the back (20), the fringe.
            std::vector<props::Vec3> fringe;
            for (uint32_t i = 0, n = 0; i < plain.verts.size(); ++i) {
                const auto& c = plain.verts[i].c;
                if (std::abs(c[0] - hair.r) > 1e-6 || std::abs(c[1] - hair.g) > 1e-6) continue;
                if (n >= 260 && n < 280) fringe.push_back(at(plain, i));
                ++n;
            }
            ASSERT_EQ(fringe.size(), 20u);
            // The hat: every piece of the head built after the hair, by its own colours.
            const Figure bare(
                look((R"({"hair": {"style": ")" + style + R"(", "colour": [0.9, 0.1, 0.9]}})").c_str()));
            std::vector<Tri> hat;
            {
                const props::Builder& b = head_of(f);
                const size_t before = head_of(bare).find_part("plain")->tris.size();
                for (const auto& part : b.parts) {
                    if (part.name != "plain" && part.name != "metal") continue;
                    const size_t from = part.name == "plain" ? before : 0;
                    for (size_t t = from; t < part.tris.size(); ++t) {
                        const auto& tr = part.tris[t];
                        hat.push_back({at(part, tr[0]), at(part, tr[1]), at(part, tr[2])});
                    }
                }
            }
            ASSERT_FALSE(hat.empty());
            int seen = 0;
            for (const props::Vec3& p : fringe)
                for (const props::Vec3 d :
                     {props::Vec3{0, -1, 0}, props::Vec3{1, 0, 0}, props::Vec3{-1, 0, 0},
                      props::Vec3{0, 1, 0}, props::Vec3{0, 0, 1}})
                    if (!std::isfinite(first_hit(hat, p, d))) ++seen;
            EXPECT_EQ(seen, 0);
        }
}

// Under a cap, a coif or a veil, whatever the cut and bald too, no scalp shows: every ray from the
// front, either side, behind or above that would meet the head's skin above the brow (behind: above
// the hat's rim) meets the hat or the hair first.
TEST(FigureHead, no_scalp_shows_under_a_cap_a_coif_or_a_veil) {
    const props::Colour skin{0.9, 0.1, 0.9};
    for (const std::string style : {"short", "cropped", "long", "bald"})
        for (const std::string kind : {"cap", "coif", "veil"}) {
            const std::string patch = R"({"skin": [0.9, 0.1, 0.9], "hair": {"style": ")" + style +
                                      R"(", "colour": [0.3, 0.2, 0.1]}, "hat": {"kind": ")" + kind +
                                      R"(", "colour": [0.1, 0.8, 0.2]}})";
            SCOPED_TRACE(patch);
            const Figure f(look(patch.c_str()));
            const double s = f.s, r = 0.15 * s, hz = 0.07 * s;
            const std::vector<Tri> bare = tris_of(head_of(f), skin, false);
            std::vector<Tri> covers = tris_of(head_of(f), skin, true);
            if (const props::Part* metal = head_of(f).find_part("metal"))
                for (const auto& t : metal->tris)
                    covers.push_back({at(*metal, t[0]), at(*metal, t[1]), at(*metal, t[2])});
            struct View {
                const char* from;
                props::Vec3 d;
                double scalp_from;  // above hz, in head radii: the brow from the front, the ears aside
            };
            const View views[] = {{"above", {0, 0, -1}, 1.3},
                                  {"front", {0, 1, 0}, 1.3},
                                  {"behind", {0, -1, 0}, 1.25},
                                  {"left", {1, 0, 0}, 1.35},
                                  {"right", {-1, 0, 0}, 1.35}};
            for (const View& v : views) {
                SCOPED_TRACE(v.from);
                int scalp = 0, shown = 0;
                for (int i = 0; i <= 24; ++i)
                    for (int k = 0; k <= 24; ++k) {
                        const double u = -1.2 * r + 0.1 * r * i, w = 0.1 * r * 22 * k / 24;
                        props::Vec3 o;
                        if (v.d.z != 0)
                            o = {u, -1.2 * r + 0.1 * r * k, 1.0 * s};
                        else if (v.d.y != 0)
                            o = {u, -v.d.y * 1.0 * s, hz + w};
                        else
                            o = {-v.d.x * 1.0 * s, u, hz + w};
                        const double hit = first_hit(bare, o, v.d);
                        if (!std::isfinite(hit) || o.z + v.d.z * hit < hz + v.scalp_from * r) continue;
                        ++scalp;
                        if (!(first_hit(covers, o, v.d) < hit)) ++shown;
                    }
                EXPECT_EQ(shown, 0) << "of " << scalp << " rays onto the scalp";
            }
        }
}

// One who snores where he lies in the world sleeps: his eyes are shut, the green of open eyes gone.
TEST(FigureHead, a_sleepers_eyes_are_shut) {
    const props::Colour green{0.1, 0.9, 0.1};
    Json snoring = avatar::look_from(Json::object(), "a snoring drunk");
    EXPECT_EQ(snoring.value("posture", ""), "asleep");
    snoring["eyes"] = {0.1, 0.9, 0.1};
    const Figure asleep(snoring);
    EXPECT_TRUE(asleep.asleep);
    EXPECT_FALSE(has_colour(head_of(asleep), green));
    const Figure awake(look(R"({"eyes": [0.1, 0.9, 0.1]})"));
    EXPECT_FALSE(awake.asleep);
    EXPECT_TRUE(has_colour(head_of(awake), green));
}
