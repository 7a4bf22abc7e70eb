// Shared set-up of the hero tests: the world fixture (scratch folder, virtual clock, recording
// mixer with every named sound, scripted keys, recording narrator, empty world) with the hero's
// hooks installed, the built-in footstep lists filled with tones, every fight played to its end by
// the player's keys (tests/support/fight_keys.h), and small helpers for the sounds played, the fights
// heard and the maps walked on.
#pragma once

#include <string>
#include <vector>

#include "../world/world_fixture.h"
#include "hero/hero.h"
#include "tables/tables.h"
#include "tests/support/fight_keys.h"
#include "tests/support/menu_keys.h"

namespace hero_test {

using namespace gravindor;
using world_test::tone;

class Hero : public world_test::World {
  protected:
    void SetUp() override {
        World::SetUp();
        sounds::foot_basic = {sfx("sfx/foot1.ogg"), sfx("sfx/foot2.ogg")};
        sounds::foot_swamp = {sfx("sfx/footsteps/water 1.ogg"), sfx("sfx/footsteps/water 2.ogg")};
        sounds::foot_frog = {sfx("sfx/footsteps/frog/frog1.ogg"), sfx("sfx/footsteps/frog/frog2.ogg")};
        for (const char* path : {"sfx/data/a.ogg", "sfx/data/b.ogg", "sfx/data/c.ogg", "sfx/data/d.ogg"})
            sfx(path);
        test_support::attack_every_round(lines);
        setup.blind_nav_cues = 0;
        player.hp = {20, 20};
    }

    // A tone filed in the sound table under `path`.
    static mixer::Sound sfx(const std::string& path) {
        mixer::Sound s = tone(path);
        sounds::all_sfx.add(path, s);
        return s;
    }
    // A question drops the keys pressed before it, so each key here also waits for the one before
    // it to be handled (the world tests' key waits only for an open menu).
    events::ScriptedSource& in_menu(SDL_Keycode key) { return test_support::in_menu(*keys, key); }
    // A wall or region entry [name, rectangle] or [name, rectangle, options].
    static Json entry(const std::string& name, Json rect, Json options = nullptr) {
        Json e = Json::array({name, std::move(rect)});
        if (!options.is_null()) e.push_back(std::move(options));
        return e;
    }
    // The names of the sounds played since the last clear, in order.
    static std::vector<std::string> played() {
        std::vector<std::string> out;
        for (const mixer::Action& a : mixer::recorded())
            if (a.kind == mixer::Action::Kind::play) out.push_back(a.sound);
        return out;
    }
    // The footstep sounds among them.
    static std::vector<std::string> steps_heard() {
        std::vector<std::string> out;
        for (const std::string& s : played())
            if (s.find("foot") != std::string::npos || s.find("sfx/data/") == 0) out.push_back(s);
        return out;
    }
    // One step attempt with the step time passed.
    static void walk(const std::string& axis = "walk", int rate = 1) {
        player.moving = true;
        player._previous_update = 0;
        player.update(axis, rate);
    }
    static std::vector<std::string> cased(const std::vector<std::string>& expected) {
        std::vector<std::string> out;
        for (const std::string& l : expected) out.push_back(narrator_case(l));
        return out;
    }
    // How many fights have opened since the lines were last cleared, by their opening lines.
    std::size_t fights_heard() const {
        return test_support::fights_opened(lines).size();
    }
    static obstacle& rock(Tile at, const std::string& type = "rock", int passable = 0) {
        return make<obstacle>({{"name", "a " + type},
                               {"world", 0},
                               {"coords", {at[0], at[1]}},
                               {"type", type},
                               {"passable", passable},
                               {"msg", nullptr},
                               {"destroy_msg", nullptr}});
    }
};

}  // namespace hero_test
