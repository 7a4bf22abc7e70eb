// What the fight transition has to hide when a battle starts in the 3D view: building the arena of
// the demo Vale (open ground, the largest kind) and the bodies of a demo fight of four monsters,
// a party member and the hero. Prints the median against its goal.
#include "view3d/battle3d.h"

#include <cstdio>

#include "bench/bench_game_folder.h"
#include "bench/bench_median.h"
#include "base/game_clock.h"
#include "game/game.h"
#include "hero/hero.h"
#include "world/maps.h"
#include "menus/menus.h"
#include "world/world_lists.h"
#include "party/gear_look.h"
#include "tables/tables.h"
#include "tests/support/demo_fighters.h"
#include "tests/support/demo_world.h"
#include "tests/support/gl_display.h"
#include "view3d/map_record.h"
#include "view3d/view3d.h"

int main() {
    bench_game_folder();
    testsupport::gl_display();
    if (!view3d::start({640, 400}, "bench", std::nullopt, true)) {
        std::printf("no 3D window could be opened\n");
        return 1;
    }
    view3d::new_overlay(view3d::engine->size());
    auto* r = new view3d::Renderer3D(*view3d::engine);
    view3d::install_map_geometry(*r);
    tables::load([](const std::string& name) { return demo_world::file(name); });
    gravindor::load_maps(demo_world::file("worlds.json"));
    gravindor::grid_map* vale = nullptr;
    for (gravindor::grid_map* m : gravindor::world_list)
        if (m->name() == "The Vale of Gravindor") vale = m;
    if (!vale) return 1;
    gravindor::player.location = vale;
    gravindor::player.coords = {30, 30};
    gravindor::menu_hooks::game_started = 1;
    r->attach(gravindor::game_context());
    r->update(game_clock::now());

    auto& b = static_cast<battle3d::Battle3D&>(*r->battle);
    std::vector<gravindor::monster_ptr> fight;
    for (const char* name : {"Grey Wolf", "Goblin Scout", "Green Slime", "Cave Bat"})
        fight.push_back(test_support::demo_monster(name));
    auto ally = test_support::party_fighter("Isolde");
    const battle3d::ArenaKey key = b.arena_key(gravindor::player);
    // The first build also makes the shared scenery shapes and paints the textures it asks for.
    const double first = median_ms([&] { b.build_arena(key).remove(); }, 1);
    std::printf("first arena build of the run (shapes and textures made): %.1f ms\n", first);

    const double ms = median_ms(
        [&] {
            view3d::Node arena = b.build_arena(key);
            std::vector<std::unique_ptr<battle3d::Body>> bodies;
            for (const auto& m : fight) bodies.push_back(b.monster_thing(*m, 0));
            bodies.push_back(b.ally_thing(*ally));
            bodies.push_back(battle3d::person_body(gear_look::hero_look({}), "hero",
                                                   [r](const std::string& mat) { return r->prop_tex(mat); }));
            arena.remove();
        },
        11);
    std::printf(
        "battle start (Vale arena, 4 monsters, a party member, the hero): median %.1f ms (goal: under 100 "
        "ms)\n",
        ms);
    view3d::stop();
    return ms < 100.0 ? 0 : 1;
}
