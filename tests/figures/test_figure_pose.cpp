// The posing of a built figure, frame by frame on a stepped clock: joint angles of each pose at set
// times (tables of cases), the walk's opposition, the eased weights, which sub-pose runs when, what a
// sub-pose leaves behind, and that no joint jumps between consecutive frames, even while a dance or
// a bow fades in and out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "npcs/avatar.h"
#include "figures/avatar_figure.h"
#include "tests/figures/figure_support.h"

namespace {

using avatar::Figure;
using figure_test::look;

constexpr double kPi = 3.14159265358979323846;

double P(const Figure& f, const char* j) {
    return f.joint(j).hpr.y;
}
double H(const Figure& f, const char* j) {
    return f.joint(j).hpr.x;
}
double R(const Figure& f, const char* j) {
    return f.joint(j).hpr.z;
}

// Every number the posing may set on every joint, in tree order.
std::vector<double> snapshot(const Figure& f) {
    std::vector<double> out;
    for (const auto& j : f.tree)
        for (double v : {j.pos.x, j.pos.y, j.pos.z, j.hpr.x, j.hpr.y, j.hpr.z, j.scale.x, j.scale.y, j.scale.z})
            out.push_back(v);
    return out;
}

// Stands the figure still long enough for every weight to settle at its target.
void settle(Figure& f, double now = 0.0) {
    for (int i = 0; i < 10; ++i) f.pose(now, 0.5, 0.0);
}

Json holding(const char* kind, const char* extra = "") {
    return look((std::string(R"({"holds": {"kind": ")") + kind + R"("})" + extra + "}").c_str());
}

TEST(FigurePose, standing_still_at_set_times) {
    Figure f(look());
    Figure weary(look(R"({"posture": "weary"})"));
    const double s = f.s;
    for (double now : {0.0, 0.7, 2.5, 11.3}) {
        SCOPED_TRACE(now);
        settle(f, now);
        settle(weary, now);
        for (const char* leg : {"thigh_l", "thigh_r", "foot_l", "foot_r"}) EXPECT_NEAR(P(f, leg), 0.0, 1e-12);
        EXPECT_NEAR(P(f, "shin_l"), 4.0, 1e-12);
        EXPECT_NEAR(P(f, "forearm_r"), -10.0, 1e-12);
        EXPECT_NEAR(P(f, "upper_arm_l"), -2 * std::sin(2.2 * now), 1e-12);
        EXPECT_EQ(R(f, "upper_arm_l"), 6);
        EXPECT_EQ(R(f, "upper_arm_r"), -6);
        EXPECT_NEAR(f.joint("hips").pos.z, 1.05 * s, 1e-12);
        EXPECT_NEAR(f.joint("torso").scale.z, 1.0 + 0.008 * std::sin(2.2 * now), 1e-12);
        EXPECT_NEAR(H(f, "head"), 18 * std::sin(0.37 * now) * std::sin(0.13 * now), 1e-12);
        EXPECT_NEAR(P(f, "head"), 0.0, 1e-12);
        // The weary stoop lower, droop the head, breathe slower and deeper.
        EXPECT_NEAR(weary.joint("hips").pos.z, 1.05 * s - 0.03 * s, 1e-12);
        EXPECT_NEAR(P(weary, "torso"), 7.0, 1e-12);
        EXPECT_NEAR(P(weary, "head"), 10.0, 1e-12);
        EXPECT_NEAR(weary.joint("torso").scale.z, 1.0 + 0.012 * std::sin(1.6 * now), 1e-12);
        EXPECT_FALSE(f.hand_glows[0].shown || f.hand_glows[1].shown);
    }
}

TEST(FigurePose, the_walk_cycle_by_phase) {
    // Walking 2 tiles a second at 50 frames a second: the walk weight is at 1 after a second, and the
    // stride phase has then grown by 2 tiles' worth.
    Figure f(look(R"({"cloak": {"colour": [0.3, 0.1, 0.1]}})"));
    const double dt = 0.02, step = 2.0 * dt;
    double now = 0;
    for (int i = 0; i < 50; ++i) f.pose(now += dt, dt, step);
    EXPECT_NEAR(f.walk, 1.0, 1e-3);
    EXPECT_NEAR(f.phase, 50 * step * kPi * 1.25, 1e-9);

    // A table of the legs and arms over one stride cycle (1.6 tiles), the walk in full.
    f.walk = 1.0;
    std::printf("phase  thigh_l thigh_r shin_l shin_r foot_l upper_l upper_r  hips_z\n");
    for (int k = 0; k < 8; ++k) {
        f.phase = k * kPi / 4 - 0.2 * kPi * 1.25;  // this frame's step brings it to k * pi / 4
        f.pose(now, 0.2, 0.2);
        const double ph = k * kPi / 4, sp = std::sin(ph);
        std::printf("%5.2f  %7.2f %7.2f %6.2f %6.2f %6.2f %7.2f %7.2f  %.4f\n", ph, P(f, "thigh_l"),
                    P(f, "thigh_r"), P(f, "shin_l"), P(f, "shin_r"), P(f, "foot_l"), P(f, "upper_arm_l"),
                    P(f, "upper_arm_r"), f.joint("hips").pos.z);
        SCOPED_TRACE(ph);
        // The legs swing in opposition, each arm against the leg of its side.
        EXPECT_NEAR(P(f, "thigh_l"), -28 * sp, 1e-9);
        EXPECT_NEAR(P(f, "thigh_r"), 28 * sp, 1e-9);
        EXPECT_NEAR(P(f, "foot_l"), 8 * sp, 1e-9);
        EXPECT_NEAR(P(f, "shin_l"), std::max(0.0, -std::cos(ph)) * 45 + 4, 1e-9);
        EXPECT_NEAR(P(f, "shin_r"), std::max(0.0, std::cos(ph)) * 45 + 4, 1e-9);
        EXPECT_NEAR(P(f, "upper_arm_l") + 2 * std::sin(2.2 * now), 22 * sp, 1e-9);
        EXPECT_NEAR(P(f, "upper_arm_r") + 2 * std::sin(2.2 * now), -22 * sp, 1e-9);
        EXPECT_NEAR(P(f, "forearm_l"), -28, 1e-9);
        EXPECT_NEAR(f.joint("hips").pos.z, 1.03 + std::fabs(std::cos(ph)) * 0.04, 1e-9);
        // At full walk the breathing and the glances are gone; the torso leans into the stride and
        // the cloak streams back.
        EXPECT_EQ(f.joint("torso").scale.z, 1.0);
        EXPECT_NEAR(H(f, "head"), 0.0, 1e-12);
        EXPECT_NEAR(P(f, "torso"), -4, 1e-12);
        EXPECT_NEAR(P(f, "cloak"), 18 + 2.5 * std::sin(1.3 * now) + 3 * std::sin(2 * ph), 1e-9);
    }
}

TEST(FigurePose, walk_weight_speed_and_frame_length) {
    struct Case {
        const char* what;
        double walk0, dt, moved, walk1;
    };
    const Case cases[] = {
        {"exactly 0.4 tiles a second stands", 1.0, 0.125, 0.05, 0.0},
        {"just over 0.4 walks", 0.0, 0.1, 0.0401, 0.8},
        {"a frame of no time changes nothing", 0.5, 0.0, 0.0, 0.5},
        {"a frame of no time that moves walks, eased by nothing", 0.5, 0.0, 0.01, 0.5},
        {"an eighth of a second reaches the target", 0.0, 0.125, 1.0, 1.0},
        {"a long frame goes no further than the target", 0.0, 2.0, 5.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Figure f(look());
        f.walk = c.walk0;
        f.pose(1.0, c.dt, c.moved);
        EXPECT_NEAR(f.walk, c.walk1, 1e-12);
    }
    // A frame that moved nothing keeps the stride phase where it was.
    Figure f(look());
    f.phase = 2.0;
    f.pose(1.0, 0.1, 0.0);
    EXPECT_EQ(f.phase, 2.0);
    Figure weary(look(R"({"posture": "weary"})"));
    weary.pose(1.0, 0.1, 1.0);
    EXPECT_NEAR(weary.phase, kPi * 1.1, 1e-12);
}

TEST(FigurePose, casting_raises_the_arms_and_lights_the_hands) {
    const props::Colour blue{0.2, 0.4, 1.0};
    Figure f(holding("flute"));
    const double now = 1.3;
    f.pose(now, 0.02, 0.0, blue);
    EXPECT_NEAR(P(f, "upper_arm_l"), -105 - 4 * std::sin(3 * now - 1), 1e-12);
    EXPECT_NEAR(P(f, "upper_arm_r"), -105 - 4 * std::sin(3 * now + 1), 1e-12);
    EXPECT_EQ(R(f, "upper_arm_l"), -12);
    EXPECT_EQ(R(f, "upper_arm_r"), 12);
    EXPECT_EQ(P(f, "forearm_l"), -20);
    for (const auto& g : f.hand_glows) {
        EXPECT_TRUE(g.shown);
        EXPECT_EQ(g.tint, (props::Colour{0.2, 0.4, 1.0, 0.6 + 0.3 * std::sin(9 * now)}));
    }
    // The flute is put away while the spell is up: no playing pose, no foot tap.
    EXPECT_NEAR(P(f, "foot_r"), 0.0, 1e-12);
    f.pose(now + 0.02, 0.02, 0.0);
    EXPECT_FALSE(f.hand_glows[0].shown || f.hand_glows[1].shown);

    // A seated caster keeps the seated arms and no glow.
    Figure sitter(look(R"({"seated": true})"));
    sitter.pose(now, 0.02, 0.0, blue);
    EXPECT_EQ(P(sitter, "upper_arm_l"), 15);
    EXPECT_FALSE(sitter.hand_glows[0].shown || sitter.hand_glows[1].shown);
}

TEST(FigurePose, who_sits_strums_and_plays) {
    // Which of the sub-poses a figure takes, read off joints only that sub-pose sets so.
    struct Case {
        const char* what;
        Json look;
        bool station;
        bool sits, strums, plays;
    };
    const Case cases[] = {
        {"a guitarist strums standing", holding("guitar"), false, false, true, false},
        {"a seated guitarist only sits", holding("guitar", R"(, "seated": true)"), false, true, false, false},
        {"a flute player plays standing", holding("flute"), false, false, false, true},
        {"a flute player on a bench sits and does not play", holding("flute", R"(, "seated": true)"), false, true,
         false, false},
        {"a cellist sits and plays", holding("cello"), false, true, false, true},
        {"a harpist marked seated sits and plays", holding("harp", R"(, "seated": true)"), false, true, false,
         true},
        {"a pianist away from the piano stands idle", holding("piano"), false, false, false, false},
        {"a pianist at the piano sits and plays", holding("piano"), true, true, false, true},
        {"a drummer at the kit sits and plays", holding("drumsticks"), true, true, false, true},
        {"a singer sings standing", holding("voice"), false, false, false, true},
        {"a staff is no instrument", holding("staff"), false, false, false, false},
    };
    const double now = 0.3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Figure f(c.look);
        f.station = c.station;
        f.pose(now, 0.02, 0.0);
        EXPECT_EQ(f.joint("hips").pos.z == 0.57 * f.s, c.sits);
        EXPECT_EQ(H(f, "upper_arm_l") == -20, c.strums);
        // Every playing pose leans by its own amount and rolls the torso on the body's rhythm.
        const double beat = now * 2 * kPi * 1.1;
        const bool played = std::fabs(R(f, "torso") - 1.5 * std::sin(beat / 2)) < 1e-12 &&
                            std::fabs(P(f, "torso") - 0.8 * std::sin(beat) -
                                      (f.play_kind ? avatar::PLAY_FEEL.at(*f.play_kind).lean : 0)) < 1e-12;
        EXPECT_EQ(played, c.plays);
    }
}

TEST(FigurePose, seated) {
    for (const char* extra : {R"({"seated": true})", R"({"seated": true, "posture": "weary", "height": 2.6,
                                "cloak": {"colour": [0.2, 0.2, 0.5]}})"}) {
        SCOPED_TRACE(extra);
        Figure f(look(extra));
        // Moved across the map while seated: still no walk.
        double now = 0;
        for (int i = 0; i < 40; ++i) f.pose(now += 0.05, 0.05, 0.2);
        EXPECT_GT(f.walk, 0.99);
        EXPECT_NEAR(f.joint("hips").pos.z, 0.57 * f.s, 1e-12);
        for (const char* n : {"l", "r"}) {
            const std::string side = n;
            EXPECT_EQ(f.joint("thigh_" + side).hpr.y, -88);
            EXPECT_EQ(f.joint("shin_" + side).hpr.y, 88);
            EXPECT_EQ(f.joint("foot_" + side).hpr.y, -2);
            EXPECT_EQ(f.joint("forearm_" + side).hpr.y, -60);
        }
        EXPECT_EQ(f.joint("upper_arm_r").hpr.x, 10);
        EXPECT_EQ(f.joint("upper_arm_r").hpr.z, -20);
        EXPECT_EQ(f.joint("upper_arm_l").hpr.x, -10);
        EXPECT_EQ(f.joint("upper_arm_l").hpr.z, 20);
        EXPECT_EQ(f.joint("torso").scale.z, 1.0);
        EXPECT_NEAR(P(f, "torso"), -1 + 0.8 * std::sin(0.9 * now), 1e-12);
        EXPECT_EQ(P(f, "head"), -5);
        EXPECT_NEAR(H(f, "head"), 9 * std::sin(0.37 * now) * std::sin(0.13 * now), 1e-12);
        if (const auto* cloak = f.find_joint("cloak")) {
            EXPECT_EQ(cloak->hpr.y, 0);
        }
    }
}

TEST(FigurePose, strumming_at_set_times) {
    Figure f(holding("guitar"));
    settle(f);
    std::printf("   now  forearm_r  forearm_l  torso_p  torso_r  head_p  foot_r  thigh_r\n");
    for (double now : {0.0, 0.05, 0.119, 0.238, 0.357, 0.476, 0.6, 0.9}) {
        f.pose(now, 0.02, 0.0);
        const double beat = now * 2 * kPi * 2.1;
        const double strum = std::sin(beat) + 0.35 * std::sin(2 * beat);
        std::printf("%6.3f  %9.2f  %9.2f  %7.2f  %7.2f  %6.2f  %6.2f  %7.2f\n", now, P(f, "forearm_r"),
                    P(f, "forearm_l"), P(f, "torso"), R(f, "torso"), P(f, "head"), P(f, "foot_r"),
                    P(f, "thigh_r"));
        SCOPED_TRACE(now);
        EXPECT_NEAR(P(f, "forearm_r"), -60 + 11 * strum, 1e-9);
        EXPECT_NEAR(P(f, "upper_arm_r"), 2 * std::sin(beat), 1e-9);
        EXPECT_NEAR(P(f, "forearm_l"), -120 + 3 * std::sin(0.8 * now), 1e-9);
        EXPECT_NEAR(R(f, "torso"), 2.5 * std::sin(beat / 4), 1e-9);
        EXPECT_NEAR(H(f, "head"), 8 * std::sin(0.45 * now), 1e-9);
        const double tap = std::max(0.0, std::sin(beat / 2));
        EXPECT_NEAR(P(f, "head"), 4 + 3.5 * tap, 1e-9);
        EXPECT_NEAR(P(f, "foot_r"), -14 * tap, 1e-9);
        EXPECT_NEAR(P(f, "thigh_r"), -5 * tap, 1e-9);
    }
    // The strumming hand goes through its stroke 2.1 times a second.
    f.pose(0.1, 0.02, 0.0);
    const double a = P(f, "forearm_r");
    f.pose(0.1 + 1 / 2.1, 0.02, 0.0);
    EXPECT_NEAR(P(f, "forearm_r"), a, 1e-9);

    // Walking, the left leg and both knees keep the walk; the right thigh and foot tap.
    Figure walker(holding("guitar"));
    walker.walk = 1.0;
    walker.phase = kPi / 2 - 0.1 * kPi * 1.25;
    walker.pose(0.0, 0.05, 0.1);
    EXPECT_NEAR(P(walker, "thigh_l"), -28, 1e-9);
    EXPECT_EQ(P(walker, "thigh_r"), 0.0);
    EXPECT_NEAR(P(walker, "shin_l"), 4, 1e-9);

    // Casting puts the guitar aside but leaves the strumming headings on the raised arms.
    Figure caster(holding("guitar"));
    caster.pose(0.2, 0.02, 0.0);
    caster.pose(0.22, 0.02, 0.0, props::Colour{1, 0.5, 0.2});
    EXPECT_EQ(H(caster, "upper_arm_l"), -20);
    EXPECT_EQ(R(caster, "upper_arm_l"), -12);
}

TEST(FigurePose, each_instrument_between_its_two_arm_poses) {
    // At a time where the left arm's swing is at its first pose, then its second (for a sine arm the
    // swing is sin(now * 2 pi * rate)).
    for (const auto& [kind, feel] : avatar::PLAY_FEEL) {
        SCOPED_TRACE(kind);
        Figure f(holding(kind.c_str()));
        f.station = true;
        const auto& poses = avatar::PLAY_POSES.at(kind);
        const double rate = feel.left_tempo;
        for (const auto& [now, pose] : {std::pair{0.75 / rate, poses.l}, std::pair{0.25 / rate, poses.l2}}) {
            f.pose(now, 0.02, 0.0);
            const auto& upper = f.joint("upper_arm_l").hpr;
            EXPECT_NEAR(upper.x, pose.heading, 1e-9);
            EXPECT_NEAR(upper.y, pose.pitch, 1e-9);
            EXPECT_NEAR(upper.z, pose.roll, 1e-9);
            EXPECT_NEAR(P(f, "forearm_l"), pose.elbow, 1e-9);
        }
        const double beat = 1.0 * 2 * kPi * 1.1;
        f.pose(1.0, 0.02, 0.0);
        const double nod = std::max(0.0, std::sin(beat));
        const double head = kind == "voice"                       ? -8 + 3 * std::sin(beat)
                            : kind == "horn" || kind == "trumpet" ? feel.nod * nod - 4
                                                                  : feel.nod * nod;
        EXPECT_NEAR(P(f, "head"), head, 1e-9);
        EXPECT_NEAR(H(f, "head"), feel.sway * std::sin((kind == "panflute" ? 0.8 : 0.7) * 1.0), 1e-9);
        const bool sits = kind == "cello" || kind == "harp" || kind == "piano" || kind == "drumsticks";
        EXPECT_NEAR(P(f, "foot_r"), sits ? -2 : -12 * nod, 1e-9);
    }
}

TEST(FigurePose, the_drummers_strike_and_the_still_players) {
    Figure d(holding("drumsticks"));
    d.station = true;
    const auto& dp = avatar::PLAY_POSES.at("drumsticks");
    // Both swings at their middles, passing each other: each elbow bends 16 further than the blend
    // of its poses.
    d.pose(0.0, 0.02, 0.0);
    EXPECT_NEAR(P(d, "forearm_l"), (dp.l.elbow + dp.l2.elbow) / 2.0 - 16, 1e-9);
    EXPECT_NEAR(P(d, "forearm_r"), (dp.r.elbow + dp.r2.elbow) / 2.0 - 16, 0.2);
    // A quarter cycle on, the left stick is up at its second pose and the right down at its first.
    d.pose(0.25 / 2.6, 0.02, 0.0);
    EXPECT_NEAR(P(d, "forearm_l"), dp.l2.elbow, 1e-9);
    EXPECT_NEAR(P(d, "forearm_r"), dp.r.elbow, 1e-3);
    EXPECT_NEAR(R(d, "upper_arm_r"), dp.r.roll, 1e-3);

    // Pan flute and horn hold both arms still; the trumpet never turns its head.
    for (const char* kind : {"panflute", "horn", "trumpet"}) {
        SCOPED_TRACE(kind);
        Figure f(holding(kind));
        f.pose(0.3, 0.02, 0.0);
        const auto before = f.joint("upper_arm_r").hpr;
        const double elbow = P(f, "forearm_l");
        f.pose(2.9, 0.02, 0.0);
        if (std::string(kind) != "trumpet") {
            EXPECT_EQ(f.joint("upper_arm_r").hpr.y, before.y);
            EXPECT_EQ(P(f, "forearm_l"), elbow);
        } else {
            EXPECT_EQ(H(f, "head"), 0.0);
        }
    }
}

TEST(FigurePose, a_dance_repeats_with_its_period) {
    // Four beats make one sway cycle: at 1.75 beats a second a standing dancer is posed the same
    // 4 / 1.75 seconds later, and differently half a cycle on.
    for (int style : {0, 1, 2, 5}) {
        SCOPED_TRACE(style);
        Figure f(look());
        f.dancing = true;
        f.beat = 1.75;
        f.dance_style = style;
        f.dance_seed = 2.31;
        settle(f);
        auto at = [&](double now) {
            f.pose(now, 0.5, 0.0);
            std::vector<double> v;
            for (const char* j : {"thigh_l", "shin_r", "upper_arm_l", "forearm_r"}) v.push_back(P(f, j));
            for (const char* j : {"hips", "torso", "head"}) v.push_back(R(f, j));
            v.push_back(f.joint("hips").pos.z);
            return v;
        };
        // At t0 the dance phase is pi: the sway is at its fullest.
        const double period = 4 / 1.75, t0 = (kPi - 2.31) / (1.75 * kPi);
        const auto a = at(t0), b = at(t0 + period * 7), half = at(t0 + period / 2);
        for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-6) << i;
        EXPECT_GT(std::fabs(a[4] - half[4]), 1.0);
        if (style == 5) {
            Figure g(look());
            g.dancing = true, g.beat = 1.75, g.dance_style = 2, g.dance_seed = 2.31;
            settle(g);
            g.pose(t0, 0.5, 0.0);
            EXPECT_EQ(P(g, "upper_arm_l"), a[2]);
        }
    }
}

TEST(FigurePose, dance_values_at_set_times) {
    // Standing at full groove the legs and arms take the style's values outright.
    struct Case {
        int style;
        double t;  // the dance phase now * beat * pi + seed
        double thigh_l, shin_l, upper_l, roll_l, fore_l, torso_roll;
    };
    const double b0 = 0.0, b1 = 1.0;  // bounce at t = pi, at t = pi / 2
    const Case cases[] = {
        // t = pi: sway 1, bounce 0, the left leg's flex 1.
        {0, kPi, -14 - 14, 22 + 20, -18 + 22, 14 + 6 * b0, -30, -6},
        {1, kPi, -28, 42, -125 + 0, 22, -40, -6 - 0},
        {2, kPi, -14 - 16 * b0 - 14 * 1.6, 22 + 20 * 1.6, -25, 40, -55, -6},
        // t = pi / 2: sway sin(pi / 4), bounce 1.
        {1, kPi / 2, -30 - 14 * std::sin(kPi / 4), 48 + 20 * std::sin(kPi / 4), -103, 22, -70,
         -6 * std::sin(kPi / 4) - 3},
        {0, kPi / 2, -30 - 14 * std::sin(kPi / 4), 48 + 20 * std::sin(kPi / 4), -18 + 22 * std::sin(kPi / 4),
         14 + 6 * b1, -48, -6 * std::sin(kPi / 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        SCOPED_TRACE(c.t);
        Figure f(look());
        f.dancing = true;
        f.dance_style = c.style;
        f.beat = 2.0;
        settle(f);
        f.groove = 1.0;
        f.pose(c.t / (2.0 * kPi), 0.5, 0.0);
        EXPECT_NEAR(P(f, "thigh_l"), c.thigh_l, 1e-9);
        EXPECT_NEAR(P(f, "shin_l"), c.shin_l, 1e-9);
        EXPECT_NEAR(P(f, "upper_arm_l"), c.upper_l, 1e-9);
        EXPECT_NEAR(R(f, "upper_arm_l"), c.roll_l, 1e-9);
        EXPECT_NEAR(P(f, "forearm_l"), c.fore_l, 1e-9);
        EXPECT_NEAR(R(f, "torso"), c.torso_roll, 1e-9);
        EXPECT_EQ(H(f, "head"), 0.0);
    }
}

TEST(FigurePose, who_dances_how_much) {
    // A walking dancer only sways; a player dances with its legs and keeps its arms; a seated player
    // does not dance at all.
    Figure walker(look());
    walker.dancing = true;
    walker.groove = 1.0;
    walker.walk = 1.0;
    walker.phase = kPi / 2 - 0.1 * kPi * 1.25;
    walker.pose(1.0, 0.05, 0.1);
    EXPECT_NEAR(P(walker, "thigh_l"), -28, 1e-9);
    EXPECT_NE(R(walker, "hips"), 0.0);

    Figure flute(holding("flute"));
    flute.dancing = true;
    settle(flute);
    Figure still_flute(holding("flute"));
    settle(still_flute);
    flute.pose(1.3, 0.5, 0.0);
    still_flute.pose(1.3, 0.5, 0.0);
    EXPECT_EQ(flute.joint("upper_arm_l").hpr.y, still_flute.joint("upper_arm_l").hpr.y);
    EXPECT_NE(P(flute, "thigh_l"), P(still_flute, "thigh_l"));

    Figure harp(holding("harp"));
    harp.dancing = true;
    settle(harp);
    harp.pose(1.3, 0.5, 0.0);
    EXPECT_EQ(R(harp, "hips"), 0.0);
    EXPECT_EQ(P(harp, "thigh_l"), -88);

    // Just above the threshold the dance is laid; at it, not.
    for (const auto& [groove, dances] : {std::pair{0.0201, true}, std::pair{0.02, false}}) {
        Figure f(look());
        f.groove = groove;
        f.pose(1.0, 0.0, 0.0);
        EXPECT_EQ(R(f, "hips") != 0.0, dances) << groove;
    }
}

TEST(FigurePose, bowing) {
    // Bowing from a stand: the arms are drawn to the bow's pose; a player bows over its instrument.
    Figure f(look());
    Figure flute(holding("flute"));
    Figure flute_ref(holding("flute"));
    f.bowing = flute.bowing = true;
    for (Figure* g : {&f, &flute, &flute_ref}) settle(*g, 1.0);
    EXPECT_NEAR(f.bow, 1.0, 1e-12);
    EXPECT_NEAR(P(f, "torso"), 42, 1e-9);
    EXPECT_NEAR(P(f, "head"), 22, 1e-9);
    EXPECT_NEAR(P(f, "upper_arm_l"), 12, 1e-9);
    EXPECT_NEAR(P(f, "forearm_r"), -10, 1e-9);
    EXPECT_NEAR(P(flute, "torso"), P(flute_ref, "torso") + 42, 1e-9);
    EXPECT_EQ(P(flute, "upper_arm_l"), P(flute_ref, "upper_arm_l"));

    // Half way into the bow on a quarter-second frame: the weight is 3.5 * 0.25 = 0.875.
    Figure g(look());
    g.bowing = true;
    g.pose(0.0, 0.25, 0.0);
    EXPECT_NEAR(g.bow, 0.875, 1e-12);
    EXPECT_NEAR(P(g, "upper_arm_l"), 12 * 0.875, 1e-9);
}

TEST(FigurePose, no_joint_jumps_between_frames) {
    // A busy quarter of a minute at a thousand frames a second: walking off and stopping, dancing in and out,
    // bowing, with each kind of figure. The quickest motions (a drummer's snapped stroke, raised
    // dancing arms dropping as the walk eases in) stay near a degree a millisecond; a sub-pose
    // switching in with a jump would move as far whatever the frame rate. Letting go of a weight once
    // it is under 0.02 is the one step allowed: a raised dancing arm drops the last 2% of its pose,
    // under 4 degrees, when the walk takes over.
    const Json looks[] = {look(R"({"cloak": {"colour": [0.3, 0.1, 0.1]}})"),
                          look(R"({"posture": "weary"})"),
                          holding("guitar"),
                          holding("violin"),
                          holding("trumpet"),
                          holding("voice"),
                          holding("cello"),
                          holding("drumsticks")};
    for (const Json& l : looks) {
        SCOPED_TRACE(l.dump());
        Figure f(l);
        f.station = true;
        f.dance_style = 1;
        f.beat = 1.75;
        const double dt = 0.001;
        double worst = 0;
        std::string where;
        std::vector<double> last = snapshot(f);
        for (int i = 1; i < 15000; ++i) {
            const double now = i * dt;
            f.dancing = now > 1 && now < 8;
            f.bowing = now > 9 && now < 11.5;
            const double moved = (now > 3 && now < 6) || now > 12 ? 0.0025 : 0.0;
            f.pose(now, dt, moved);
            const std::vector<double> cur = snapshot(f);
            for (size_t k = 0; k < cur.size() && k < last.size(); ++k) {
                const double jump = std::fabs(cur[k] - last[k]);
                if (i > 1 && jump > worst) worst = jump, where = f.tree[k / 9].name + " " + std::to_string(k % 9);
            }
            last = cur;
        }
        EXPECT_LT(worst, 4.0) << where;
    }
}

TEST(FigurePose, a_missing_joint_is_an_error_but_a_missing_cloak_is_not) {
    Figure f(look());
    EXPECT_EQ(f.find_joint("cloak"), nullptr);
    EXPECT_NO_THROW(f.pose(0.0, 0.02, 0.0));
    f.joints.erase("shin_r");
    EXPECT_THROW(f.pose(0.0, 0.02, 0.0), std::out_of_range);
}

}  // namespace
