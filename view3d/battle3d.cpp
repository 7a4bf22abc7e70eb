// The scene record, its life from one battle to the next, and the per-frame update with the camera.
#include "view3d/battle3d.h"

#include <algorithm>
#include <cmath>
#include <osg/Depth>
#include <osg/Geometry>
#include <set>

#include "base/game_clock.h"
#include "core/game_context.h"
#include "hero/hero.h"
#include "options/setup_options.h"
#include "party/gear_look.h"
#include "view3d/view3d.h"

namespace battle3d {

namespace {

osg::ref_ptr<osg::Geode> hit_card() {
    osg::ref_ptr<osg::Geometry> quad = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array;
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}}) v->push_back(osg::Vec3(x, y, 0));
    osg::ref_ptr<osg::Vec4Array> c = new osg::Vec4Array;
    c->push_back({0.8f, 0.05f, 0.05f, 0.0f});
    quad->setVertexArray(v);
    quad->setColorArray(c, osg::Array::BIND_OVERALL);
    quad->addPrimitiveSet(new osg::DrawArrays(GL_QUADS, 0, 4));
    quad->setUseDisplayList(false);
    quad->setDataVariance(osg::Object::DYNAMIC);
    osg::ref_ptr<osg::Geode> card = new osg::Geode;
    card->setName("hit flash");
    card->addDrawable(quad);
    // Under the overlay of the 2D screens, over the 3D view.
    view3d::layer_state(card->getOrCreateStateSet(), view3d::OVERLAY_BIN - 10);
    card->getOrCreateStateSet()->setTextureMode(0, GL_TEXTURE_2D, osg::StateAttribute::OFF);
    card->setNodeMask(view3d::hidden_mask);
    return card;
}

}  // namespace

Battle3D::Battle3D(view3d::Renderer3D& r_) : r(r_) {
    root.reparent_to(r.world);
    root.hide();
    actors_root = root.attach_new("actors");
    hit = hit_card();
    if (r.overlay_camera) r.overlay_camera->addChild(hit);
    set_hit_colour();
}

Battle3D::~Battle3D() {
    if (r.overlay_camera && hit) r.overlay_camera->removeChild(hit);
    root.remove();
}

void Battle3D::set_hit_colour() const {
    auto* quad = static_cast<osg::Geometry*>(hit->getDrawable(0));
    auto* c = static_cast<osg::Vec4Array*>(quad->getColorArray());
    (*c)[0] = osg::Vec4(0.8f, 0.05f, 0.05f, static_cast<float>(hit_alpha));
    c->dirty();
}

bool Battle3D::third_person() const {
    if (!r.g) return true;
    return r.g->setup.camera_view == "third";
}

// ---- Lifecycle

void Battle3D::begin(gravindor::hero& player) {
    active = true;
    const ArenaKey key = arena_key(player);
    if (!arena.is_empty()) arena.detach();
    const auto look = key.look();
    auto it = std::find_if(arenas.begin(), arenas.end(), [&](const auto& e) { return e.first == look; });
    if (it == arenas.end()) {
        arenas.emplace_back(look, build_arena(key));
        ++arenas_built;
        while (arenas.size() > MAX_ARENAS) {
            arenas.front().second.remove();
            arenas.erase(arenas.begin());
        }
        it = arenas.end() - 1;
    }
    arena = it->second;
    arena.reparent_to(root);
    info = key.info;
    if (r.cur) r.cur->root.hide();
    r.item_root.hide();
    root.show();
    if (info) r.set_atmosphere(*info);
    if (info && info->indoor) {
        r.fog.near_d = 14;
        r.fog.far_d = 34;
    } else {
        r.fog.near_d = 24;
        r.fog.far_d = 80;
    }
    slots_used = {{"enemy", 0}, {"ally", 0}};
    enemy_slots_taken.clear();
    enemy_count = static_cast<int>(player.enemies.size());
    player_hp = player.hp[0];
    hit_alpha = 0.0;
    act = fighter();
    target = fighter();
    staged = false;
    hero_fwd = 0.0;
    hero_charge = charge_at({HERO_X, HERO_Y}, std::nullopt, 1.6, 1.0);
    fallen.clear();
    r.cam_pos.reset();
    set_hit_colour();
    hit->setNodeMask(view3d::shown_mask);
}

void Battle3D::end() {
    active = false;
    for (auto& [id, a] : actors) a->remove();
    actors.clear();
    fallen.clear();
    if (hero) {
        hero->fig->root.remove();
        hero.reset();
    }
    root.hide();
    hit->setNodeMask(view3d::hidden_mask);
    if (r.cur) r.cur->root.show();
    r.item_root.show();
    if (r.cur && r.cur->info) r.set_atmosphere(*r.cur->info);
    r.cam_pos.reset();
    r.cur_loc = nullptr;
}

void Battle3D::sync(gravindor::hero& player, double now) {
    const std::vector<Slot> layout =
        enemy_slots(std::max(enemy_count, static_cast<int>(player.enemies.size())));
    const auto enemies = player.enemies;
    for (const auto& c : enemies) {
        if (!c || actors.count(c.get()) || fallen.count(c.get()) || layout.empty()) continue;
        std::unique_ptr<Body> thing;
        try {
            thing = monster_thing(*c, now);
        } catch (const std::exception& e) {
            view3d::renderer_log("monster " + c->name + ": " + view3d::describe_error(e));
            continue;
        }
        // A flyer hovers high: from the back row it is seen over those standing in front, where in
        // the front row its wings would hide them.
        const bool flies =
            thing->creature && (thing->creature->kind == "bat" || thing->creature->kind == "bird");
        const int i = slots_used["enemy"]++;
        Slot slot = layout[static_cast<size_t>(i) % layout.size()];
        if (i < static_cast<int>(layout.size())) {
            enemy_slots_taken.resize(layout.size(), false);
            std::size_t k = 0;
            while (enemy_slots_taken[k]) ++k;
            if (flies)
                for (std::size_t j = k; j < layout.size(); ++j)
                    if (!enemy_slots_taken[j] && layout[j].second > layout[k].second + 1e-9) k = j;
            enemy_slots_taken[k] = true;
            slot = layout[k];
        }
        actors[c.get()] = std::make_unique<Actor>(*this, fighter(c), "enemy", slot, std::move(thing), now);
    }
    const auto allies = player.allies;
    for (const auto& c : allies) {
        if (!c || actors.count(c.get()) || fallen.count(c.get())) continue;
        const int i = slots_used["ally"]++;
        const Slot slot = ALLY_SLOTS[static_cast<size_t>(i) % ALLY_SLOTS.size()];
        std::unique_ptr<Body> thing;
        try {
            thing = ally_thing(*c);
        } catch (const std::exception& e) {
            view3d::renderer_log("ally " + c->name + ": " + view3d::describe_error(e));
            continue;
        }
        auto a = std::make_unique<Actor>(*this, fighter(c), "ally", slot, std::move(thing), now);
        a->root.set_h(0.0);
        actors[c.get()] = std::move(a);
    }
}

// ---- The frame

void Battle3D::update(gravindor::hero& player, double dt, double now) {
    last_now = now;
    staged = true;
    sync(player, now);
    std::set<const monster*> enemy_ids, ally_ids;
    for (const auto& c : player.enemies) enemy_ids.insert(c.get());
    for (const auto& c : player.allies) ally_ids.insert(c.get());
    for (auto it = actors.begin(); it != actors.end();) {
        Actor& a = *it->second;
        const bool enemy = a.side == "enemy";
        const bool still_there = enemy ? enemy_ids.count(it->first) > 0 : ally_ids.count(it->first) > 0;
        a.update(now, dt, act, still_there, act == a.c ? aim_of(a.c, a.side) : std::nullopt);
        if (a.gone) {
            if (a.c.monster_handle()) fallen[it->first] = a.c.monster_handle();
            a.remove();
            it = actors.erase(it);
        } else {
            ++it;
        }
    }

    const int hp = player.hp[0];
    if (player_hp && hp < *player_hp) {
        shake = 0.5;
        hit_alpha = 0.45;
    }
    player_hp = hp;
    hit_alpha = std::max(0.0, hit_alpha - 1.2 * dt);
    set_hit_colour();
    shake = std::max(0.0, shake - dt);
    const double jx = 0.12 * std::sin(55 * now) * (shake / 0.5);
    const double jz = 0.08 * std::sin(47 * now) * (shake / 0.5);

    const double sway_x = jx + 0.05 * std::sin(0.7 * now), sway_z = jz + 0.03 * std::sin(1.3 * now);
    const double sway_h = 0.8 * std::sin(0.4 * now);
    const bool third = third_person();
    if (third)
        update_hero(player, dt, now);
    else if (hero)
        hero->fig->root.hide();
    const auto [at, hpr] = camera_rest(third, act && act.is_hero() && act.as_hero() == &player);
    r.camera.set_pos(at + osg::Vec3d(sway_x, 0.0, sway_z));
    r.camera.set_hpr(hpr.x() + sway_h, hpr.y(), hpr.z());

    const double f = 1 + 0.04 * std::sin(13 * now) + 0.03 * std::sin(7.3 * now);
    r.lantern.colour =
        osg::Vec3(static_cast<float>(f), static_cast<float>(0.82 * f), static_cast<float>(0.6 * f));
    r.update_sky(&player, now);
    // The season's weather falls on the arena as on the map it stands in for: a fight under open sky
    // at Christmas is fought in falling snow, and is told so.
    if (r.fx) {
        try {
            r.fx->update(player, dt, now);
        } catch (const std::exception& e) {
            view3d::renderer_log("season fx: " + view3d::describe_error(e));
        }
    }
}

void Battle3D::update_hero(gravindor::hero& player, double dt, double now) {
    const auto key = std::make_tuple(player.weapon, player.armor, player.shield, player.gender, player.name);
    if (!hero || hero->key != key) {
        if (hero) hero->fig->root.remove();
        gear_look::HeroGear gear{player.weapon, player.armor, player.shield, player.gender, player.name};
        auto fig = person_body(gear_look::hero_look(gear), player.name,
                               [this](const std::string& m) { return r.prop_tex(m); });
        fig->root.reparent_to(actors_root);
        fig->root.set_h(0.0);
        hero = HeroFigure{std::move(fig), key, now};
    }
    hero->fig->root.show();
    const bool mine = act && act.is_hero() && act.as_hero() == &player;
    const Slot home{HERO_X, HERO_Y};
    const std::optional<Aim> aim = mine ? aim_of(act, "ally") : std::nullopt;
    if (mine) hero_charge = charge_at(home, aim, 1.6, 1.0);
    const Slot was_at = hero_charge.along(hero_fwd);
    hero_fwd += ((mine ? 1.0 : 0.0) - hero_fwd) * (1.0 - std::exp(-8.0 * dt));
    const Slot at = hero_charge.along(hero_fwd);
    if (!mine) hero->t = now;
    // The hero's turn begins with the choosing; the blow falls once the one it is for is named.
    const double t = now - (aim ? std::max(hero->t, aim->since) : hero->t);
    double atk = 0.0;
    if (mine && aim && t > 0.3) {
        atk = std::max(0.0, std::min(1.0, (t - 0.3) / 0.7));
        if (atk >= 1.0) atk = 0.0;
    }
    hero->fig->root.set_pos({ARENA.first + at.first, ARENA.second + at.second, 0.0});
    hero->fig->root.set_h(hero_charge.heading(hero_fwd, 0.0));
    hero->fig->pose(now, dt, std::hypot(at.first - was_at.first, at.second - was_at.second), atk);
}

void Battle3D::set_act(const fighter& active) {
    if (!(active == act)) {
        target = {};
        act_since = game_clock::now();
    }
    act = active;
    if (!r.g) return;
    // The combat screen draws and asks where everyone stands before the next frame: the fight's
    // first lines come before its first frame, and the party joins it after its enemies, often
    // with no frame between them and the first turn. The stage is set up for them at once, as the
    // next frame would, so that no plate or panel is put where no one stands.
    if (!this->active && r.fight_on()) r.begin_fight(r.g->player);
    if (!this->active) return;
    if (staged)
        sync(r.g->player, last_now);
    else
        update(r.g->player, 0.0, last_now);
}

void Battle3D::set_target(const fighter& t) {
    // The game's clock, not the last frame's: no frame is drawn while a menu covers the view, and
    // the one chosen in it is named only once it is gone.
    if (!(t == target)) target_since = game_clock::now();
    target = t;
}

double Battle3D::act_still_showing() const {
    if (!active) return 0.0;
    const double now = game_clock::now();
    double left = 0.0;
    // The doer sets out when the one its act is for is named, or when its turn begins, and its blow
    // is over a second later.
    if (act) left = (target ? std::max(act_since, target_since) : act_since) + 1.0 - now;
    // One the act felled is seen to fall: from the frame that finds it felled, for FALL_SEEN.
    for (const auto& [who, a] : actors) {
        if (a->dying)
            left = std::max(left, *a->dying + FALL_SEEN - now);
        else if (a->c.hp()[0] <= 0)
            left = std::max(left, FALL_SEEN);
    }
    return std::max(0.0, left);
}

std::optional<Aim> Battle3D::aim_of(const fighter& striker, const std::string& side) const {
    if (!target) return std::nullopt;
    Aim aim;
    aim.since = target_since;
    if (target == striker) {
        aim.itself = true;
        return aim;
    }
    const std::optional<Slot> at = place_of(target);
    if (!at) return std::nullopt;
    aim.at = *at;
    const monster* m = target.as_monster();
    auto it = m ? actors.find(m) : actors.end();
    const std::string& their_side = target.is_hero() ? std::string("ally")
                                    : it != actors.end() ? it->second->side
                                                         : std::string();
    if (their_side == side) {
        aim.stop = in_line_with(*at, at->second + 1.2);
    } else if (side == "enemy") {
        const monster* me = striker.as_monster();
        auto mine = me ? actors.find(me) : actors.end();
        if (mine != actors.end()) aim.stop = stop_before_party(mine->second->home, *at);
    }
    return aim;
}

std::pair<osg::Vec3d, osg::Vec3d> Battle3D::camera_rest(bool third, bool leaning) const {
    if (third) return {{ARENA.first, ARENA.second - HERO_BACK, CHASE_Z}, {0.0, FIGHT_CAMERA_PITCH, 0.0}};
    return {{ARENA.first, ARENA.second - 0.4 + (leaning ? 0.15 : 0.0), 1.9}, {0.0, EYES_PITCH, 0.0}};
}

std::optional<std::pair<double, double>> Battle3D::at_rest_in_view(double x, double y, double z) const {
    const auto [at, hpr] = camera_rest(third_person(), false);
    const osg::Matrixd view = view3d::view_matrix(at, hpr.x(), hpr.y(), hpr.z());
    const osg::Vec4d eye = osg::Vec4d(ARENA.first + x, ARENA.second + y, z, 1.0) * view;
    if (eye.z() >= 0) return std::nullopt;
    const osg::Vec4d clip = eye * r.eng.camera()->getProjectionMatrix();
    if (clip.w() <= 0) return std::nullopt;
    return std::pair{clip.x() / clip.w(), clip.y() / clip.w()};
}

Slot Battle3D::stop_before_party(Slot from, Slot goal) const {
    Slot to{goal.first, goal.second + STRIKE_GAP};
    SDL_Surface* o = view3d::overlay.get();
    if (!o || o->h <= 0) return to;
    // The top of the fight's lines, which stand over the party's panels, with a little room to
    // spare for the camera's sway and shake.
    const double top = gravindor::combat_dialogue_area(o->w, o->h).y - 0.02 * o->h;
    const double ndc_top = 1.0 - 2.0 * top / o->h;
    auto up = [&](double y) {
        const auto v = at_rest_in_view(0.0, y, 0.0);
        return v ? v->second : -1e9;
    };
    // The ground rises up the view with the distance from the camera: the nearest place whose
    // ground is above the line's top.
    double lo = camera_rest(third_person(), false).first.y() - ARENA.second + 0.5, hi = 40.0;
    if (up(hi) < ndc_top) return to;
    if (up(lo) < ndc_top) {
        for (int i = 0; i < 40; ++i) {
            const double mid = (lo + hi) / 2;
            (up(mid) >= ndc_top ? hi : lo) = mid;
        }
        to.second = std::max(to.second, std::min(from.second, hi));
    }
    return in_line_with(goal, to.second);
}

Slot Battle3D::in_line_with(Slot goal, double y) const {
    // Across the view where the one it goes at is seen, well inside the frame's sides. With the
    // camera looking straight up the stage, a place's way across the view grows evenly with x.
    const auto seen = at_rest_in_view(goal.first, goal.second, 1.2);
    const auto middle = at_rest_in_view(0.0, y, 1.2), one_over = at_rest_in_view(1.0, y, 1.2);
    if (!seen || !middle || !one_over || one_over->first == middle->first) return {goal.first, y};
    const double across = std::clamp(seen->first, -0.8, 0.8);
    return {(across - middle->first) / (one_over->first - middle->first), y};
}

std::optional<Slot> Battle3D::place_of(const fighter& c) const {
    if (c.is_hero()) {
        if (!hero || !third_person()) return std::nullopt;
        return Slot{HERO_X, HERO_Y};
    }
    const monster* m = c.as_monster();
    auto it = m ? actors.find(m) : actors.end();
    if (it == actors.end() || it->second->dying) return std::nullopt;
    return it->second->home;
}

std::optional<double> Battle3D::screen_x(const fighter& c) {
    // The plates and the panels stand over their figures as they stand at home, not as they go to
    // a blow: the combat screen is drawn again only when a line is said, and a plate put where its
    // figure stood on its way would stay there, out of the row's order, for the lines that follow.
    bool party = c.is_hero();
    osg::Vec3d p;
    if (c.is_hero()) {
        if (!third_person()) return 0.5;
        if (!hero) return std::nullopt;
        p = osg::Vec3d(ARENA.first + HERO_X, ARENA.second + HERO_Y, 1.2);
    } else {
        const monster* m = c.as_monster();
        auto it = m ? actors.find(m) : actors.end();
        if (it == actors.end()) return std::nullopt;
        party = it->second->side == "ally";
        p = osg::Vec3d(ARENA.first + it->second->home.first, ARENA.second + it->second->home.second, 1.2);
    }
    const osg::Vec3d hpr = r.camera.hpr();
    const osg::Matrixd view = view3d::view_matrix(r.camera.pos(), hpr.x(), hpr.y(), hpr.z());
    const osg::Vec4d eye = osg::Vec4d(p, 1.0) * view;
    if (eye.z() >= 0) return std::nullopt;  // behind the camera
    const osg::Vec4d clip = eye * r.eng.camera()->getProjectionMatrix();
    if (clip.w() <= 0) return std::nullopt;
    const double x = clip.x() / clip.w(), y = clip.y() / clip.w();
    if (!party && (x < -1 || x > 1 || y < -1 || y > 1)) return std::nullopt;
    return std::max(0.04, std::min(0.96, (x + 1) / 2));
}

}  // namespace battle3d
