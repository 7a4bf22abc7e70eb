// The stage places, the combatants' bodies and the actors that move them.
#include <algorithm>
#include <cmath>
#include <osg/BlendFunc>

#include "core/game_context.h"
#include "hero/hero.h"
#include "party/entry.h"
#include "party/gear_look.h"
#include "view3d/battle3d.h"

namespace battle3d {

// Chooses where fighters stand, gives each one a body, and moves that body frame by frame. A slot
// and a body go into an actor, which watches its combatant's hit points and the turn marker and
// turns what changes there into flashes, shakes, steps, blows and falls. Movement runs along a
// charge: the actor keeps one number for how far it has gone, and the charge turns that into a
// place and a heading. The body then takes the pose and copies it onto its scene nodes. Distances
// are offsets from the arena's centre until the root is placed.
const std::map<int, std::vector<Slot>> ENEMY_SLOTS = {
    {1, {{0.0, 7.0}}},
    {2, {{-2.4, 7.5}, {2.4, 7.5}}},
    {3, {{-3.8, 8.0}, {0.0, 7.0}, {3.8, 8.0}}},
    {4, {{-4.2, 8.8}, {-1.5, 7.2}, {1.5, 7.2}, {4.2, 8.8}}},
};
// The allies stand close in, where the chase camera looks down past their heads at the enemies'
// feet and sees them whole above the fight's lines, and so far to the sides that from the hero's eyes
// none of them stands between the hero and an enemy, nor from the chase camera before one.
const std::array<Slot, 5> ALLY_SLOTS = {{{-4.4, 2.0}, {4.4, 2.0}, {-6.4, 3.6}, {6.4, 3.6}, {2.0, 1.2}}};

// Beyond the table the front row takes the odd one. Five stand as three at x -3.4, 0 and 3.4, with
// two behind at -1.7 and 1.7, in the gaps. Zero or fewer gives an empty list.
std::vector<Slot> enemy_slots(int n) {
    if (auto it = ENEMY_SLOTS.find(n); it != ENEMY_SLOTS.end()) return it->second;
    std::vector<Slot> out;
    if (n <= 0) return out;
    const int front = (n + 1) / 2, back = n - front;
    for (int i = 0; i < front; ++i) out.push_back({(i - (front - 1) / 2.0) * 3.4, 7.2});
    for (int i = 0; i < back; ++i) out.push_back({(i - (back - 1) / 2.0) * 3.4, 11.0});
    return out;
}

// Up to 120 hit points the size is 1.0, then it grows by 1 for every 300: 240 gives 1.4, and from
// 330 on it stays at 1.7. The floor for one that cannot be banished only lifts smaller sizes.
double monster_scale(int max_hp, bool no_banish) {
    const int hp = std::max(1, max_hp);
    double scale = 1.0 + std::min(0.7, std::max(0.0, (hp - 120) / 300.0));
    if (no_banish) scale = std::max(scale, 1.4);
    return scale;
}

int64_t name_seed(const std::string& display_name) {
    // FNV-1a: the same name gives the same creature every run.
    uint32_t h = 2166136261u;
    // Bytes are read unsigned so that letters beyond ASCII hash alike whether or not plain char is
    // signed; the product wraps at 32 bits.
    for (unsigned char ch : display_name) h = (h ^ ch) * 16777619u;
    return static_cast<int64_t>(h & 0xff);
}

// The pointer is borrowed from the body and must not outlive it. It is null for a jointed rig,
// which is how pose tells the two apart.
avatar::Figure* Body::figure() const {
    if (fig) return fig.get();
    if (creature && creature->person) return &creature->person->fig;
    return nullptr;
}

// A person figure takes its blow after the pose, while any other creature is given it beforehand.
// The nodes are synced last, so that they show this frame's pose and not the one before.
void Body::pose(double now, double dt, double moved, double atk) {
    if (avatar::Figure* f = figure()) {
        f->pose(now, dt, moved);
        creatures::strike(*f, atk);
    } else if (creature) {
        creature->set_atk(atk);
        creature->pose(now, dt, moved);
    }
    if (fnode) fnode->sync(*fig);
    if (cnode) cnode->sync(*creature);
}

std::unique_ptr<Body> creature_body(const gravindor::monster& c, double scale, int64_t seed,
                                    const view3d::MaterialTextures& textures) {
    // The record's own name wins over the combatant's when it is a non-empty string; the seed
    // still comes from the caller.
    std::string name = c.name;
    if (c.dict.is_object()) {
        auto it = c.dict.find("name");
        if (it != c.dict.end() && it->is_string() && !it->get<std::string>().empty())
            name = it->get<std::string>();
    }
    auto body = std::make_unique<Body>();
    body->creature = std::make_unique<creatures::Creature>(
        creatures::make_for_fight(name, scale, seed, c.family, creatures::record_colour(c.dict),
                                  creatures::record_base(c.dict)));
    body->cnode = std::make_unique<creatures::CreatureNode>(*body->creature, textures);
    body->root = body->cnode->root;
    return body;
}

std::unique_ptr<Body> person_body(const Json& look, const std::string& who,
                                  const view3d::MaterialTextures& textures) {
    auto body = std::make_unique<Body>();
    body->fig = std::make_unique<avatar::Figure>(look, who);
    body->fnode = std::make_unique<avatar::FigureNode>(*body->fig, textures);
    body->root = body->fnode->root;
    return body;
}

std::unique_ptr<Body> Battle3D::monster_thing(const monster& c, double) {
    bool no_banish = c.no_banish;
    if (c.dict.is_object()) {
        auto it = c.dict.find("no_banish");
        if (it != c.dict.end() && it->is_boolean()) no_banish = no_banish || it->get<bool>();
    }
    const double scale = monster_scale(c.hp[1], no_banish);
    return creature_body(c, scale, name_seed(c.name), [this](const std::string& m) { return r.prop_tex(m); });
}

// Three cases: a name on the roster gives that member's person figure, a combatant with a record
// but no roster entry gets a monster's body, and one with neither gets a person built from an
// empty look.
std::unique_ptr<Body> Battle3D::ally_thing(const monster& c) {
    const gravindor::ally_entry* entry = r.g ? r.g->player.roster.find(c.name) : nullptr;
    // A creature fighting on the hero's side (a summons) looks as it would as an enemy.
    if (!entry) {
        if (c.dict.is_object() && !c.dict.empty()) return monster_thing(c, 0);
        return person_body(gear_look::figure_look(Json::object(), c.name, "male"), c.name,
                           [this](const std::string& m) { return r.prop_tex(m); });
    }
    Json e = entry->to_json();
    if (!e.contains("class")) e["class"] = "";
    // A missing gender counts as "male", but one that is present and not text becomes an empty
    // string.
    Json gender = e.contains("gender") ? e["gender"] : Json("male");
    const std::string g = gender.is_string() ? gender.get<std::string>() : std::string();
    return person_body(gear_look::figure_look(e, c.name, g), c.name,
                       [this](const std::string& m) { return r.prop_tex(m); });
}

// ---- The ways to a blow

Slot Charge::along(double t) const {
    // A quadratic curve whose weights add up to 1. From (0, 7) to (4, 1) the halfway point is (3,
    // 5.5): three quarters of the way across but only a quarter of the way ahead.
    const double a = (1 - t) * (1 - t), b = 2 * t * (1 - t), c = t * t;
    // The bend stands level with the start and in line with the end.
    return {a * from.first + b * to.first + c * to.first, a * from.second + b * from.second + c * to.second};
}

double Charge::heading(double t, double home_h) const {
    if (!at) return home_h;
    const Slot here = along(t);
    const double dx = at->first - here.first, dy = at->second - here.second;
    // Standing on the target's very place leaves no direction to face, so the home heading is
    // kept.
    if (std::hypot(dx, dy) < 1e-6) return home_h;
    // Heading 0 faces up the stage (+y), 90 to the left (-x).
    const double facing = std::atan2(-dx, dy) * 180.0 / M_PI;
    // The remainder picks the shorter way round: from 180 to -170 it turns by 10 degrees, not by
    // -350. The turn is complete halfway along, before the blow.
    const double turn = std::remainder(facing - home_h, 360.0);
    return home_h + turn * std::min(1.0, 2.0 * t);
}

// The cases are tried in order: no aim, an act on itself, a given stop, then the gap in front of
// the target. Without a target place in the result, the striker keeps its home heading.
Charge charge_at(Slot from, const std::optional<Aim>& aim, double reach, double ahead) {
    if (!aim) return {from, {from.first, from.second + ahead * reach}, std::nullopt};
    if (aim->itself) return {from, from, std::nullopt};
    const Slot& goal = aim->at;
    if (aim->stop) return {from, *aim->stop, goal};
    // In front of the target as seen from the striker's own side of the stage.
    const double side = goal.second >= from.second ? -1.0 : 1.0;
    // From (-1.5, 1.4) against one at (0, 7) the way ends at (0, 5.5).
    return {from, {goal.first, goal.second + side * STRIKE_GAP}, goal};
}

// ---- Actors

Actor::Actor(Battle3D& battle_, fighter c_, std::string side_, Slot slot, std::unique_ptr<Body> thing_,
             double now)
    : battle(battle_),
      c(std::move(c_)),
      side(std::move(side_)),
      thing(std::move(thing_)),
      root(thing->root),
      home(slot),
      hp(c.hp()[0]),
      born(now),
      reach(side == "enemy" ? 1.7 : 1.3),
      own_size(root.scale().x()) {
    // The initialisers run in the order the members are declared: the root is taken from the body
    // already moved in, and its own scale is read before any update changes it. Reordering those
    // members would break this.
    charge = charge_at(home, std::nullopt, reach, side == "enemy" ? -1.0 : 1.0);
    root.reparent_to(battle.actors_root);
}

void Actor::pose(double now, double dt, double moved, double atk) {
    last_atk = atk;
    thing->pose(now, dt, moved, atk);
}

// A killing blow still shakes the body, but its flash is not drawn, because the fall returns
// before the flash is reached.
void Actor::update(double now, double dt, const fighter& active, bool still_there,
                   const std::optional<Aim>& aim) {
    const int hp_now = c.hp()[0];
    if (hp_now < hp) {
        flash = 0.45;
        flash_c = {1.0, 0.3, 0.25};
        shake = 0.4;
    } else if (hp_now > hp) {
        flash = 0.6;
        flash_c = {0.5, 1.0, 0.55};
    }
    hp = hp_now;
    // The time of the fall is set once and never cleared, so later healing does not raise it.
    // Leaving the fight with hit points left plays the same fall.
    if (!dying && (hp_now <= 0 || !still_there)) dying = now;

    const bool is_active = active && active == c && !dying;
    if (is_active && !was_active) act_start = now;
    was_active = is_active;
    const double ahead = side == "enemy" ? -1.0 : 1.0;
    // The target is named a moment after the turn begins: from then on the way bends to it. Off
    // its turn the actor goes back home the way it came.
    if (is_active) charge = charge_at(home, aim, reach, ahead);

    // The old place is measured on the new way, so a change of aim does not count as distance
    // walked.
    const Slot was_at = charge.along(fwd);
    // The exponential step closes about 55% of the remaining way in a tenth of a second, however
    // many frames that takes, and cannot overshoot.
    fwd += ((is_active ? 1.0 : 0.0) - fwd) * (1.0 - std::exp(-8.0 * dt));
    const Slot at = charge.along(fwd);
    const double moved = std::hypot(at.first - was_at.first, at.second - was_at.second);

    // The blow falls on the one named, once named.
    const double t = now - (aim && aim->since > act_start ? aim->since : act_start);
    double atk = 0.0;
    // The blow waits 0.3 seconds, then runs from 0 to 1 over 0.7: at 0.65 seconds it is at 0.5.
    // Once complete it drops back to 0, so the figure does not freeze in the blow.
    if (is_active && t > 0.3) {
        atk = std::max(0.0, std::min(1.0, (t - 0.3) / 0.7));
        if (atk >= 1.0) atk = 0.0;
    }

    double jitter = 0.0;
    if (shake > 0) {
        shake = std::max(0.0, shake - dt);
        jitter = 0.12 * std::sin(70.0 * now) * (shake / 0.4);
    }
    // The height is set back to 0 each frame, so the sinking below starts afresh and does not add
    // up.
    root.set_pos({ARENA.first + at.first + jitter, ARENA.second + at.second, 0.0});
    {
        const osg::Vec3d hpr = root.hpr();
        root.set_hpr(charge.heading(fwd, side == "enemy" ? 180.0 : 0.0), hpr.y(), hpr.z());
    }

    pose(now, dt, moved, atk);

    const double g = std::min(1.0, (now - born) / 0.5);
    // A newcomer grows from a quarter of its size to full in half a second, quickly at first:
    // after 0.25 seconds it is at about 0.81.
    const double s = 0.25 + 0.75 * (1.0 - (1.0 - g) * (1.0 - g));
    if (dying) {
        // The fall is complete after 0.7 seconds, just within FALL_SEEN, and squaring d makes it
        // gather speed.
        const double e = now - *dying, d = std::min(1.0, e / (FALL_SEEN - 0.05));
        const osg::Vec3d hpr = root.hpr();
        osg::Vec3d p = root.pos();
        if (thing->person()) {
            root.set_hpr(hpr.x(), (side == "enemy" ? 85.0 : -85.0) * d * d, hpr.z());
            p.z() = -0.05 * d;
        } else if (thing->jointed()) {
            root.set_hpr(hpr.x(), hpr.y(), 80.0 * d * d);
            p.z() = -0.3 * d;
        }
        root.set_pos(p);
        // It stays solid for 0.9 seconds, is half gone at 1.35 and is invisible at 1.8, when it is
        // marked gone. Without blending the alpha would not show.
        const double alpha = std::max(0.0, 1.0 - std::max(0.0, (e - 0.9) / 0.9));
        osg::StateSet* ss = root.osg()->getOrCreateStateSet();
        ss->setMode(GL_BLEND, osg::StateAttribute::ON);
        ss->setRenderingHint(osg::StateSet::TRANSPARENT_BIN);
        root.set_colour_scale({1, 1, 1, static_cast<float>(alpha)});
        if (e > 1.8) gone = true;
        root.set_scale(own_size);
        return;
    }
    root.set_scale(s * own_size);
    if (flash > 0) {
        flash = std::max(0.0, flash - dt);
        // The tint holds at full strength until 0.3 seconds are left, then fades. A wound at its
        // strongest leaves red at 1, green at 0.44 and blue at 0.4.
        const double k = std::min(1.0, flash / 0.3);
        root.set_colour_scale({static_cast<float>(1 + (flash_c[0] - 1) * k * 0.7),
                               static_cast<float>(1 + (flash_c[1] - 1) * k * 0.8),
                               static_cast<float>(1 + (flash_c[2] - 1) * k * 0.8), 1.0f});
    } else {
        root.clear_colour_scale();
    }
}

void Actor::remove() {
    root.remove();
}

}  // namespace battle3d
