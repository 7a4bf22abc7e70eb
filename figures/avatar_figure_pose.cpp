// The figure's posing, once a frame: the base pose (walk, stand, breathe, glance, cast) and the
// sub-poses laid over it in a fixed order (seated, strumming, playing, dancing), then the bow. Every
// value follows from the clock, the distance travelled and the eased weights kept on the figure, so
// two figures posed with the same arguments and state stand exactly alike. Angles are degrees: on an
// upright joint a positive pitch tips it forwards, on a hanging limb a negative pitch swings it
// forwards.
#include <algorithm>
#include <cmath>

#include "base/pyrules.h"
#include "npcs/avatar.h"
#include "figures/avatar_figure.h"

namespace avatar {

namespace {

constexpr double kPosePi = 3.14159265358979323846;

template <class Table>
bool among(const Table& table, const std::optional<std::string>& kind) {
    return kind && std::find(table.begin(), table.end(), *kind) != table.end();
}

// Played sitting down: on a stool of one's own or at a piano or drum kit.
bool seated_kind(const std::optional<std::string>& kind) {
    return among(SEATED_PLAYERS, kind) || among(STATION_PLAYERS, kind);
}

void hide_glows(std::vector<GlowCard>& cards) {
    for (GlowCard& g : cards) g.shown = false;
}

}  // namespace

void Figure::pose(double now, double dt, double moved, const std::optional<props::Colour>& casting) {
    // The cloak first: it is the one joint a figure may lack.
    Joint* cloak = find_joint("cloak");
    Joint& hips = joint("hips");
    Joint& torso = joint("torso");
    Joint& head = joint("head");

    const double speed = moved / std::max(dt, 0.001);
    walk += ((speed > 0.4 ? 1.0 : 0.0) - walk) * std::min(1.0, 8 * dt);
    phase += moved * kPosePi * (weary ? 1.1 : 1.25);
    const double w = walk;
    const double sp = std::sin(phase);
    const double stride = weary ? 22 : 28;

    for (const auto& [side, name] : {std::pair{1.0, "l"}, std::pair{-1.0, "r"}}) {
        const std::string n = name;
        const double swing = sp * side;
        const double offset = side > 0 ? 0.0 : kPosePi;
        joint("thigh_" + n).hpr.y = -stride * swing * w;
        joint("shin_" + n).hpr.y = std::max(0.0, -std::cos(phase + offset)) * 45 * w + 4;
        joint("foot_" + n).hpr.y = 8 * swing * w;
    }

    const double bob = std::fabs(std::cos(phase)) * 0.04 * w * s;
    const double breathe = weary ? std::sin(1.6 * now) * 0.012 * (1 - w) : std::sin(2.2 * now) * 0.008 * (1 - w);
    hips.pos.z = dims.hip_z - 0.02 * s * w + bob - (weary ? 0.03 * s : 0.0);
    torso.hpr.y = weary ? 7 + 3 * w : -4 * w;
    torso.scale.z = 1.0 + breathe;
    head.hpr.x = (1 - w) * (weary ? 10 : 18) * std::sin(0.37 * now) * std::sin(0.13 * now);
    head.hpr.y = weary ? 10 : 0;
    if (cloak) cloak->hpr.y = 4 + 14 * w + 2.5 * std::sin(1.3 * now) + 3 * w * std::sin(2 * phase);

    if (casting) {
        // Both arms forwards and up, trembling out of step, the hands aglow.
        for (const auto& [name, side] : {std::pair{"l", -1.0}, std::pair{"r", 1.0}}) {
            const std::string n = name;
            Joint& upper = joint("upper_arm_" + n);
            upper.hpr.y = -105 - 4 * std::sin(3 * now + side);
            upper.hpr.z = 12 * side;
            joint("forearm_" + n).hpr.y = -20;
        }
        const double alpha = 0.6 + 0.3 * std::sin(9 * now);
        for (GlowCard& g : hand_glows) {
            g.shown = true;
            g.tint = {casting->r, casting->g, casting->b, alpha};
        }
    } else {
        // Each arm swings against the leg of its side and both sway a little, walking or not.
        const double arm = weary ? 14 : 22;
        for (const auto& [side, name] : {std::pair{1.0, "l"}, std::pair{-1.0, "r"}}) {
            const std::string n = name;
            Joint& upper = joint("upper_arm_" + n);
            upper.hpr.y = arm * sp * side * w - 2 * std::sin(2.2 * now);
            upper.hpr.z = side > 0 ? 6 : -6;
            joint("forearm_" + n).hpr.y = -10 - 18 * w;
        }
        hide_glows(hand_glows);
    }

    // A spell takes the hands off the instrument; a piano or a drum kit is played only at it.
    std::optional<std::string> kind = casting ? std::nullopt : play_kind;
    if (among(STATION_PLAYERS, kind) && !station) kind.reset();
    const bool sits_to_play = seated_kind(kind);

    if (seated || sits_to_play)
        pose_seated(now);
    else if (guitar_on && !casting)
        pose_strum(now);
    // Someone on a bench with a flute sits and does not play.
    if (kind && (!seated || sits_to_play)) pose_play(*kind, now);

    groove += ((dancing ? 1.0 : 0.0) - groove) * std::min(1.0, 4 * dt);
    if (groove > 0.02 && !casting && !seated && !sits_to_play) pose_dance(now, kind);

    bow += ((bowing ? 1.0 : 0.0) - bow) * std::min(1.0, 3.5 * dt);
    if (bow > 0.02) {
        // From whatever lean the pose left, so a player or a dancer bows from where it stands; a
        // player's arms stay on the instrument.
        torso.hpr.y += 42 * bow;
        head.hpr.y += 22 * bow;
        if (!kind) {
            for (const char* n : {"l", "r"}) {
                Joint& upper = joint(std::string("upper_arm_") + n);
                Joint& fore = joint(std::string("forearm_") + n);
                upper.hpr.y = upper.hpr.y * (1 - bow) + 12 * bow;
                fore.hpr.y = fore.hpr.y * (1 - bow) - 10 * bow;
            }
        }
    }
}

void Figure::pose_strum(double now) {
    const double beat = now * 2 * kPosePi * 2.1;
    const double strum = std::sin(beat) + 0.35 * std::sin(2.0 * beat);
    const double tap = std::max(0.0, std::sin(beat / 2));

    joint("upper_arm_r").hpr = {0, 2 * std::sin(beat), 25};
    joint("forearm_r").hpr.y = -60 + 11 * strum;
    joint("upper_arm_l").hpr = {-20, 5, 10};
    joint("forearm_l").hpr.y = -120 + 3 * std::sin(0.8 * now);
    Joint& torso = joint("torso");
    torso.hpr.y = 2 + 1.5 * std::sin(beat / 2);
    torso.hpr.z = 2.5 * std::sin(beat / 4);
    Joint& head = joint("head");
    head.hpr.y = 4 + 3.5 * std::max(0.0, std::sin(beat / 2));
    head.hpr.x = 8 * std::sin(0.45 * now);
    joint("foot_r").hpr.y = -14 * tap;
    joint("thigh_r").hpr.y = -5 * tap;
    hide_glows(hand_glows);
}

void Figure::pose_seated(double now) {
    joint("hips").pos.z = 0.57 * s;
    for (const char* n : {"l", "r"}) {
        const std::string side = n;
        joint("thigh_" + side).hpr.y = -88;
        joint("shin_" + side).hpr.y = 88;
        joint("foot_" + side).hpr.y = -2;
    }
    Joint& torso = joint("torso");
    torso.hpr.y = -1 + 0.8 * std::sin(0.9 * now);
    torso.scale.z = 1.0;
    if (Joint* cloak = find_joint("cloak")) cloak->hpr.y = 0;
    Joint& head = joint("head");
    head.hpr.y = -5;
    head.hpr.x = 9 * std::sin(0.37 * now) * std::sin(0.13 * now);
    // The hands rest on the arms of the seat.
    for (const auto& [name, sx] : {std::pair{"r", 1.0}, std::pair{"l", -1.0}}) {
        const std::string n = name;
        joint("upper_arm_" + n).hpr = {10 * sx, 15, -20 * sx};
        joint("forearm_" + n).hpr.y = -60;
    }
    hide_glows(hand_glows);
}

void Figure::pose_play(const std::string& kind, double now) {
    const PlayPoses& poses = PLAY_POSES.at(kind);
    const PlayFeel& feel = PLAY_FEEL.at(kind);
    const bool strike = feel.shape == "strike";

    struct Arm {
        const char* side;
        const ArmPose& a;
        const ArmPose& b;
        double rate, offset;
    };
    for (const Arm& arm : {Arm{"l", poses.l, poses.l2, feel.left_tempo, 0.0},
                           Arm{"r", poses.r, poses.r2, feel.right_tempo, feel.right_phase}}) {
        double u = 0.5 + 0.5 * std::sin(now * 2 * kPosePi * arm.rate + arm.offset);
        double lift = 0.0;
        if (strike) {
            // A drummer's stick lingers at either end and snaps through the middle, the elbow dipping.
            u = u * u * (3 - 2 * u);
            lift = 1.0 - std::fabs(2 * u - 1);
        }
        auto blend = [u](int x, int y) { return double(x) + double(y - x) * u; };
        const std::string side = arm.side;
        joint("upper_arm_" + side).hpr = {blend(arm.a.heading, arm.b.heading), blend(arm.a.pitch, arm.b.pitch),
                                          blend(arm.a.roll, arm.b.roll)};
        joint("forearm_" + side).hpr.y = blend(arm.a.elbow, arm.b.elbow) - 16 * lift;
    }

    const double beat = now * 2 * kPosePi * 1.1;
    Joint& torso = joint("torso");
    torso.hpr.y = feel.lean + 0.8 * std::sin(beat);
    torso.hpr.z = 1.5 * std::sin(beat / 2);
    Joint& head = joint("head");
    const bool brass = kind == "horn" || kind == "trumpet";
    head.hpr.y = feel.nod * std::max(0.0, std::sin(beat)) + (brass ? -4 : 0);
    head.hpr.x = feel.sway * std::sin((kind == "panflute" ? 0.8 : 0.7) * now);
    // A singer's head is raised and bobs.
    if (kind == "voice") head.hpr.y = -8 + 3 * std::sin(beat);

    const double tap = std::max(0.0, std::sin(beat));
    if (!seated && !seated_kind(kind)) {
        joint("foot_r").hpr.y = -12 * tap;
        joint("thigh_r").hpr.y = -4 * tap;
    }
    hide_glows(hand_glows);
}

void Figure::pose_dance(double now, const std::optional<std::string>& kind) {
    const double g = groove;
    const int64_t st = py::mod(int64_t(dance_style), 3);
    const double t = now * beat * kPosePi + dance_seed;
    const double still = (1.0 - walk) * g;
    const double sway = std::sin(0.5 * t);
    const double bounce = std::fabs(std::sin(t));

    Joint& hips = joint("hips");
    hips.pos.z -= 0.05 * s * bounce * g;
    hips.hpr.z = 8 * sway * g;
    Joint& torso = joint("torso");
    torso.hpr.z = -6 * sway * g;
    // The second style shimmies its shoulders once every two beats.
    if (st == 1) torso.hpr.z -= 3 * std::sin(t) * g;
    torso.hpr.y += 3 * bounce * g;
    Joint& head = joint("head");
    head.hpr.z = 7 * sway * g;
    head.hpr.y += 6 * std::sin(t) * g;
    head.hpr.x *= 1 - g;

    // A walking dancer only sways and bobs as it goes.
    if (still < 0.02) return;
    for (const auto& [side, name] : {std::pair{1.0, "l"}, std::pair{-1.0, "r"}}) {
        const std::string n = name;
        const double flex = std::max(0.0, std::sin(0.5 * t * side)) * (st == 2 ? 1.6 : 1.0);
        Joint& thigh = joint("thigh_" + n);
        thigh.hpr.y = thigh.hpr.y * (1 - still) + (-14 - 16 * bounce - 14 * flex) * still;
        Joint& shin = joint("shin_" + n);
        shin.hpr.y = shin.hpr.y * (1 - still) + (22 + 26 * bounce + 20 * flex) * still;
        // A player's arms stay on the instrument.
        if (kind) continue;

        double p, r, fp;
        if (st == 0) {
            p = -18 + 22 * std::sin(0.5 * t + (side > 0 ? 0.0 : kPosePi));
            r = side * (14 + 6 * bounce);
            fp = -30 - 18 * bounce;
        } else if (st == 1) {
            p = -125 + 22 * std::sin(t + (side > 0 ? 0.0 : kPosePi / 2));
            r = side * 22;
            fp = -40 - 30 * bounce;
        } else {
            p = -50 + 25 * sway * side;
            r = side * (40 + 20 * bounce);
            fp = -55;
        }
        Joint& upper = joint("upper_arm_" + n);
        upper.hpr.y = upper.hpr.y * (1 - still) + p * still;
        upper.hpr.z = upper.hpr.z * (1 - still) + r * still;
        Joint& fore = joint("forearm_" + n);
        fore.hpr.y = fore.hpr.y * (1 - still) + fp * still;
    }
}

}  // namespace avatar
