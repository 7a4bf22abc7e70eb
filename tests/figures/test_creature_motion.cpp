// How the creatures move: poses at set times and strike progress as tables of numbers, the strike
// reaching and returning, and no joint jumping between frames through a walk and a blow.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "figures/creatures.h"

namespace {

using creatures::Creature;
using creatures::Rig;

struct Moment {
    double now = 0, atk = 0, walk = 0, phase = 0;
};

// The archetype's own animation at a moment, with the walk blend and stride set outright.
Creature posed(const std::string& base, const Moment& m) {
    Creature c = *creatures::make(base);
    c.rig->atk = m.atk;
    c.rig->walk = m.walk;
    c.rig->phase = m.phase;
    c.rig->anim(m.now, 0.0);
    return c;
}

enum Field { X, Y, Z, H, P, R, SX, SY, SZ };
double read(const creatures::RigJoint& j, Field f) {
    switch (f) {
        case X: return j.pos.x;
        case Y: return j.pos.y;
        case Z: return j.pos.z;
        case H: return j.hpr.x;
        case P: return j.hpr.y;
        case R: return j.hpr.z;
        case SX: return j.scale.x;
        case SY: return j.scale.y;
        case SZ: return j.scale.z;
    }
    return 0;
}

struct Case {
    const char* base;
    Moment at;
    const char* joint;
    Field field;
    double want;
};

}  // namespace

TEST(CreatureMotion, poses_at_set_moments_match_the_table) {
    const double wyrm_gap = 0.42 * 1.15, cobra_gap = 0.3 * 1.15;
    const double cobra_rad5 = 0.3 * (1 - 0.65 * std::pow(5.0 / 12, 1.4));
    const double cobra_rad0 = 0.3 * 1.05;
    const std::vector<Case> cases = {
        // A wyrm's neck stays on the centre line; its lunge thrusts the front five forward.
        {"wyrm", {}, "seg0", X, 0.0},
        {"wyrm", {.atk = 0.5}, "seg0", Y, 1.8},
        {"wyrm", {.atk = 0.5}, "seg4", Y, -4 * wyrm_gap + 0.36},
        {"wyrm", {.atk = 0.5}, "seg5", Y, -5 * wyrm_gap},
        {"wyrm", {.atk = 0.5}, "seg0", P, -20},
        {"wyrm", {.atk = 1.0}, "seg0", Y, 0.0},
        // A cobra stands its front in a column over segment 5, the rest trailing on the ground.
        {"cobra", {}, "seg5", Z, cobra_rad5},
        {"cobra", {}, "seg0", Z, cobra_rad0 + 4.25 * cobra_gap},
        {"cobra", {}, "seg6", Y, -0.6},
        {"cobra", {}, "seg7", Y, -0.6 - cobra_gap},
        {"cobra", {.atk = 0.5}, "seg0", Y, 2.7},
        // The dragon carries its neck raised.
        {"dragon", {}, "seg0", Z, 0.525 + 0.6},
        {"dragon", {}, "seg2", Z, 0.5 * (1 - 0.65 * std::pow(2.0 / 9, 1.4)) + 0.2},
        {"dragon", {}, "seg3", Z, 0.5 * (1 - 0.65 * std::pow(3.0 / 9, 1.4))},
        // The tongue is drawn in to a fifth, out in full when the flick's sine is 1.
        {"wyrm", {}, "tongue", SY, 0.2},
        {"wyrm", {.now = M_PI / 14}, "tongue", SY, 1.0},
        // A wolf standing: the left hips sway behind the right, the tail carried high.
        {"wolf", {}, "hipf-1", P, 3 * std::sin(-1.0)},
        {"wolf", {}, "hipb1", P, 3 * std::sin(1.0)},
        {"wolf", {}, "kneef1", P, 5},
        {"wolf", {}, "body", Z, 0.95},
        {"wolf", {}, "tail", P, -25},
        {"rat", {}, "tail", P, 10},
        // Walking, the diagonal pairs trot half a stride apart.
        {"wolf", {.walk = 1}, "kneef1", P, 5},
        {"wolf", {.walk = 1}, "kneeb-1", P, 5},
        {"wolf", {.walk = 1}, "kneef-1", P, 40 * std::sin(0.8) + 5},
        {"wolf", {.walk = 1}, "kneeb1", P, 40 * std::sin(0.8) + 5},
        {"wolf", {.walk = 1, .phase = M_PI / 3.2}, "hipf1", P, 32 + 3 * std::sin(1.0)},
        {"wolf", {.walk = 1, .phase = M_PI / 3.2}, "hipf-1", P, -32 + 3 * std::sin(-1.0)},
        {"wolf", {.atk = 0.5}, "body", Y, 1.7},
        {"wolf", {.atk = 0.5}, "body", P, 18},
        {"wolf", {.atk = 0.5}, "head", P, -25},
        {"wolf", {.atk = 1.5}, "head", P, 25},
        // A flyer bobs on its wings and swoops down and forward.
        {"bat", {.now = 0.3}, "body", Z, 1.9 + 0.12 * std::sin(0.78)},
        {"bat", {.now = 0.3}, "body", P, 6 * std::sin(0.6)},
        {"bat", {.atk = 0.5}, "body", Y, 2.2},
        {"bat", {.atk = 0.5}, "body", Z, 0.9},
        {"bat", {.atk = 0.5}, "body", P, -35},
        // The wings beat as mirror images of each other, both up at once.
        {"bat", {.now = M_PI / 22}, "wing-1", R, 43},
        {"bat", {.now = M_PI / 22}, "wing1", R, -43},
        {"bat", {.now = M_PI / 22}, "wing-1", H, -8},
        {"bat", {.now = M_PI / 22}, "wing1", H, 8},
        {"bird", {.now = M_PI / 18}, "wing1", R, -43},
        // The jelly breathes and lunges, hopping in the blow's second half; the ghost swoops.
        {"jelly", {.now = 0.5}, "body", SZ, 1 + 0.07 * std::sin(1.55)},
        {"jelly", {.now = 0.5}, "body", SX, 1 + 0.04 * std::sin(2.55)},
        {"jelly", {.atk = 0.5}, "body", Y, 1.4},
        {"jelly", {.atk = 0.5}, "body", SZ, 0.72},
        {"jelly", {.atk = 0.5}, "body", Z, 0.0},
        {"jelly", {.atk = 0.75}, "body", Z, 0.5},
        {"jelly", {.atk = 1.0}, "body", Z, 0.0},
        {"ghost", {.now = 0.4}, "body", Z, 0.6 + 0.18 * std::sin(0.68)},
        {"ghost", {.atk = 0.5}, "body", Y, 1.6},
        {"ghost", {.atk = 0.5}, "body", P, -18},
        // The eye hovers, lunges and swells.
        {"eyeball", {}, "body", Z, 1.9},
        {"eyeball", {.atk = 0.5}, "body", Y, 1.0},
        {"eyeball", {.atk = 0.5}, "body", SX, 1.25},
        // Insect legs lift in two groups; the scorpion whips its tail over.
        {"spider", {.walk = 1, .phase = M_PI / 2.8}, "hip1_0", H, 14 + 6 * std::sin(1.0)},
        {"spider", {.walk = 1, .phase = M_PI / 2.8}, "up1_0", R, -54},
        {"spider", {.walk = 1, .phase = M_PI / 2.8}, "hip-1_0", H, -14 + 6 * std::sin(-1.0)},
        {"spider", {.walk = 1, .phase = M_PI / 2.8}, "up-1_0", R, -42},
        {"scorpion", {.atk = 0.5}, "body", Y, 1.6},
        {"scorpion", {.atk = 0.5}, "tail", P, -70},
        {"scorpion", {.atk = 0.5}, "arm1", H, -18 + 6 * std::sin(1.0)},
        {"scorpion", {.atk = 0.5}, "arm-1", H, 18 - 6 * std::sin(-1.0)},
        // The mushroom hops higher walking and bows into its blow; the plant rears and gapes.
        {"mushroom", {.now = M_PI / 6}, "body", Z, 0.39},
        {"mushroom", {.now = M_PI / 6, .walk = 1}, "body", Z, 0.51},
        {"mushroom", {.atk = 0.5}, "body", P, -20},
        {"mushroom", {.atk = 0.5}, "body", SZ, 0.88},
        {"plant", {}, "neck", P, 10 * std::sin(1.0)},
        {"plant", {}, "jaw", P, -12},
        {"plant", {.atk = 0.5}, "stalk", P, 28},
        {"plant", {.atk = 0.5}, "stalk", Y, 0.8},
        {"plant", {.atk = 0.5}, "jaw", P, -48},
        {"plant", {.atk = 1.5}, "jaw", P, 24},
    };
    for (const Case& c : cases) {
        const Creature made = posed(c.base, c.at);
        EXPECT_NEAR(read(made.rig->joint(c.joint), c.field), c.want, 1e-9)
            << c.base << " " << c.joint << " field " << c.field << " at now " << c.at.now << " atk " << c.at.atk
            << " walk " << c.at.walk;
    }
}

// Each segment behind the head turns to face the one in front of it, so the body follows the head.
TEST(CreatureMotion, serpent_segments_face_the_segment_ahead) {
    for (const char* kind : {"wyrm", "dragon", "sea serpent", "cobra"}) {
        for (const Moment m : {Moment{.now = 0.7}, Moment{.now = 2.1, .atk = 0.3, .walk = 1}}) {
            const Creature c = posed(kind, m);
            const Rig& r = *c.rig;
            int n = 0;
            while (r.joints.contains("seg" + std::to_string(n + 1))) ++n;
            for (int i = n; i >= 1; --i) {
                const auto& p = r.joint("seg" + std::to_string(i));
                const auto& q = r.joint("seg" + std::to_string(i - 1));
                const double h = p.hpr.x * M_PI / 180;
                // A heading of h turns +y toward -x.
                const double fx = -std::sin(h), fy = std::cos(h);
                const double dx = q.pos.x - p.pos.x, dy = q.pos.y - p.pos.y;
                EXPECT_NEAR(fx * dy - fy * dx, 0.0, 1e-9) << kind << " seg" << i;
                EXPECT_GT(fx * dx + fy * dy, 0.0) << kind << " seg" << i;
            }
        }
    }
    // Standing, segments 3 on swing up to 0.63 of the base radius; walking, 1.17.
    double still = 0, walking = 0;
    for (double t = 0; t < 3; t += 0.05) {
        still = std::max(still, std::abs(posed("wyrm", {.now = t}).rig->joint("seg6").pos.x));
        walking = std::max(walking, std::abs(posed("wyrm", {.now = t, .walk = 1}).rig->joint("seg6").pos.x));
    }
    EXPECT_NEAR(still, 0.63 * 0.42, 0.005);
    EXPECT_NEAR(walking, 1.17 * 0.42, 0.005);
}

TEST(CreatureStrike, raises_the_arm_overhead_and_brings_it_down_through_the_sample_points) {
    struct Row {
        double a, arm, fore, torso;
    };
    const std::vector<Row> rows = {
        {0.1, -53.75, -30, -5.358}, {0.2, -87.5, -30, -9.899}, {0.3, -121.25, -30, -12.934},
        {0.4, -155, -5, -14},       {0.5, -120, -5, 2},        {0.65, -67.5, -5, 26},
        {0.7, -50, -5, 26},         {0.8, -15, -5, 17.333},    {0.9, 20, -5, 8.667},
        {1.0, 20, -5, 0},           {1.3, 20, -5, -26},        {0.3999, -154.9663, -30, -14},
    };
    creatures::Person p("knight");
    for (const Row& row : rows) {
        creatures::strike(p.fig, row.a);
        EXPECT_NEAR(p.fig.joint("upper_arm_r").hpr.y, row.arm, 1e-3) << row.a;
        EXPECT_NEAR(p.fig.joint("forearm_r").hpr.y, row.fore, 1e-3) << row.a;
        EXPECT_NEAR(p.fig.joint("torso").hpr.y, row.torso, 1e-3) << row.a;
    }
    // At rest, or before a blow begins, the figure keeps its own pose.
    creatures::Person struck("knight"), own("knight");
    for (double a : {0.0, -0.5}) {
        struck.atk = a;
        struck.pose(1.25, 1 / 60.0, 0.0);
        own.fig.pose(1.25, 1 / 60.0, 0.0);
        for (size_t i = 0; i < own.fig.tree.size(); ++i)
            EXPECT_EQ(struck.fig.tree[i].hpr.y, own.fig.tree[i].hpr.y) << own.fig.tree[i].name;
    }
}

// Every creature walks a second and a half, stops and strikes once, at 60 frames a second on a clock
// as large as the wall clock's: no joint moves or turns further in one frame than a blow can carry it.
TEST(CreatureMotion, no_joint_jumps_between_frames_through_a_walk_and_a_blow) {
    std::vector<std::string> bases;
    for (const auto& [key, c] : creatures::GROUND) bases.push_back(key);
    bases.insert(bases.end(), {"knight", "imp", "skeleton"});
    const auto angle_step = [](double a, double b) { return std::abs(std::remainder(a - b, 360.0)); };
    for (const std::string& base : bases) {
        Creature c = *creatures::make(base);
        const auto snapshot = [&] {
            std::vector<std::array<double, 9>> out;
            if (c.rig)
                for (const auto& j : c.rig->tree)
                    out.push_back({j.pos.x, j.pos.y, j.pos.z, j.hpr.x, j.hpr.y, j.hpr.z, j.scale.x, j.scale.y,
                                   j.scale.z});
            else
                for (const auto& j : c.person->fig.tree)
                    out.push_back({j.pos.x, j.pos.y, j.pos.z, j.hpr.x, j.hpr.y, j.hpr.z, j.scale.x, j.scale.y,
                                   j.scale.z});
            return out;
        };
        const double dt = 1 / 60.0, start = 1.7e9;
        c.pose(start, dt, 0.0);
        auto before = snapshot();
        double worst_move = 0, worst_turn = 0, worst_scale = 0;
        std::string turned;
        for (int f = 1; f <= 150; ++f) {
            const double t = f * dt;
            const double atk = t < 1.6 ? 0.0 : std::min(1.0, (t - 1.6) / 0.6);
            c.set_atk(t > 2.2 ? 0.0 : atk);
            c.pose(start + t, dt, t < 1.5 ? dt * 1.0 : 0.0);
            auto after = snapshot();
            for (size_t i = 0; i < after.size(); ++i) {
                for (int k = 0; k < 3; ++k) worst_move = std::max(worst_move, std::abs(after[i][k] - before[i][k]));
                for (int k = 3; k < 6; ++k) {
                    const double step = angle_step(after[i][k], before[i][k]);
                    if (step > worst_turn) turned = "joint " + std::to_string(i) + " frame " + std::to_string(f);
                    worst_turn = std::max(worst_turn, step);
                }
                for (int k = 6; k < 9; ++k)
                    worst_scale = std::max(worst_scale, std::abs(after[i][k] - before[i][k]));
            }
            before = std::move(after);
        }
        EXPECT_LT(worst_move, 0.3) << base;
        // A person's blow starts with the arm already lifted a little from where it hung, and the
        // forearm snaps straight at the top of the wind-up: a sharp blow, not a jump across the body.
        // A reared cobra's neck stands nearly upright, so its heading turns quickly with the sway.
        EXPECT_LT(worst_turn, c.person ? 36.0 : 20.0) << base << ", " << turned;
        // The serpents' tongues flick in and out in a tenth of a second.
        EXPECT_LT(worst_scale, 0.1) << base;
    }
}
