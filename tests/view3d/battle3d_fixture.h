// The renderer over the demo world with a battle to show: demo monsters made as the combat makes
// them, put into the hero's lists, frames stepped on the virtual clock, and the battle scene to look
// at.
#pragma once

#include <memory>
#include <string>

#include "combat/combatant.h"
#include "party/entry.h"
#include "tests/support/demo_fighters.h"
#include "tests/view3d/camera_fixture.h"
#include "view3d/battle3d.h"
#include "window/window.h"

namespace test_support {

class BattleTest : public CameraTest {
  protected:
    void SetUp() override {
        CameraTest::SetUp();
        load_demo_world();
        gravindor::player.enemies.clear();
        gravindor::player.allies.clear();
        gravindor::player.roster.clear();
        gravindor::player.hp = {40, 40};
        gravindor::game_context().in_combat = [] { return !gravindor::player.enemies.empty(); };
        window::fight_transition = false;
    }
    void TearDown() override {
        gravindor::player.enemies.clear();
        gravindor::player.allies.clear();
        gravindor::player.roster.clear();
        window::fight_transition = false;
        CameraTest::TearDown();
    }

    battle3d::Battle3D& battle() { return static_cast<battle3d::Battle3D&>(*r->battle); }

    static gravindor::monster_ptr demo_monster(const std::string& name, const std::string& side = "enemy") {
        return test_support::demo_monster(name, side);
    }
    gravindor::monster_ptr add_enemy(const std::string& name) {
        auto m = demo_monster(name);
        gravindor::player.enemies.push_back(m);
        return m;
    }
    // A party member of a class, with its roster entry.
    gravindor::monster_ptr add_party_member(const std::string& name, const std::string& cls,
                                            const std::string& gender = "female") {
        gravindor::ally_entry e;
        e.name = name;
        e.gender = gender;
        e.cls = std::optional<std::string>(cls);
        e.weapon = "a short sword";
        gravindor::player.roster.set(name, e);
        auto m = party_fighter(name);
        gravindor::player.allies.push_back(m);
        return m;
    }
    battle3d::Actor* actor_of(const gravindor::monster_ptr& m) {
        auto it = battle().actors.find(m.get());
        return it == battle().actors.end() ? nullptr : it->second.get();
    }
    // The actor's stage place: its offset from the arena's centre.
    static std::pair<double, double> stage_pos(const battle3d::Actor& a) {
        const osg::Vec3d p = a.root.pos();
        return {p.x() - battle3d::ARENA.first, p.y() - battle3d::ARENA.second};
    }
};

}  // namespace test_support
