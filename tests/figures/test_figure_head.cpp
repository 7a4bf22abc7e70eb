// The head joint's steps and their gates: a skull or a living face, a beard, a hair style, a hat and a
// crown, each only when the look asks for it and a skeleton never with a beard or hair. Pieces are
// counted by their triangles: a box 10, a blob 2 x segments x rings, a turned shape 2 x segments per
// band plus one per segment for a lid.
#include <gtest/gtest.h>

#include <map>

#include "figures/figure.h"
#include "tests/figures/figure_support.h"

using avatar::Figure;
using figure_test::look;

namespace {

constexpr double FACE = 24 + 160 + 20 + 10;             // neck, head, eyes, mouth
constexpr double SKULL = 18 + 160 + 10 + 50 + 20 + 10;  // neck, skull, jaw, teeth, sockets, nose
constexpr double CROWN = 36 + 90;                       // band and nine points
const std::map<std::string, double> HAIR = {
    {"short", 140}, {"cropped", 130}, {"ponytail", 140 + 88}, {"long", 140 + 10}, {"bald", 0},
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
