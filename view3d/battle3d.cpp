// The scene record, its life from one battle to the next, and the per-frame update with the camera.
#include "view3d/battle3d.h"

#include <algorithm>
#include <cmath>
#include <osg/Depth>
#include <osg/Geometry>
#include <set>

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
    sync(player, now);
    std::set<const monster*> enemy_ids, ally_ids;
    for (const auto& c : player.enemies) enemy_ids.insert(c.get());
    for (const auto& c : player.allies) ally_ids.insert(c.get());
    const std::optional<Slot> goal = target ? place_of(target) : std::nullopt;
    for (auto it = actors.begin(); it != actors.end();) {
        Actor& a = *it->second;
        const bool enemy = a.side == "enemy";
        const bool still_there = enemy ? enemy_ids.count(it->first) > 0 : ally_ids.count(it->first) > 0;
        a.update(now, dt, act, still_there, act == a.c && !(target == a.c) ? goal : std::nullopt);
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
    if (third_person()) {
        update_hero(player, dt, now);
        r.camera.set_pos({ARENA.first + sway_x, ARENA.second - HERO_BACK, CHASE_Z + sway_z});
        r.camera.set_hpr(sway_h, CHASE_PITCH, 0.0);
    } else {
        if (hero) hero->fig->root.hide();
        const double lean = act && act.is_hero() && act.as_hero() == &player ? 0.15 : 0.0;
        r.camera.set_pos({ARENA.first + sway_x, ARENA.second - 0.4 + lean, 1.9 + sway_z});
        r.camera.set_hpr(sway_h, EYES_PITCH, 0.0);
    }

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
    if (mine) hero_charge = charge_at(home, target ? place_of(target) : std::nullopt, 1.6, 1.0);
    const Slot was_at = hero_charge.along(hero_fwd);
    hero_fwd += ((mine ? 1.0 : 0.0) - hero_fwd) * (1.0 - std::exp(-8.0 * dt));
    const Slot at = hero_charge.along(hero_fwd);
    if (!mine) hero->t = now;
    const double t = now - hero->t;
    double atk = 0.0;
    if (mine && t > 0.3) {
        atk = std::max(0.0, std::min(1.0, (t - 0.3) / 0.7));
        if (atk >= 1.0) atk = 0.0;
    }
    hero->fig->root.set_pos({ARENA.first + at.first, ARENA.second + at.second, 0.0});
    hero->fig->root.set_h(hero_charge.heading(hero_fwd, 0.0));
    hero->fig->pose(now, dt, std::hypot(at.first - was_at.first, at.second - was_at.second), atk);
}

void Battle3D::set_act(const fighter& active) {
    if (!(active == act)) target = {};
    act = active;
    // The combat screen draws and asks where everyone stands before the next frame: the party
    // joins the fight after its enemies, often with no frame between them and the first turn.
    if (this->active && r.g) sync(r.g->player, last_now);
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
    // The party's panels stand under their figures as they stand at home, not as they go to a blow.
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
        p = party ? osg::Vec3d(ARENA.first + it->second->home.first, ARENA.second + it->second->home.second, 1.2)
                  : it->second->root.world_pos() + osg::Vec3d(0, 0, 1.2);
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
