// Every monster of the demo world met as a player meets it: walking the fields until it springs
// out of the grass. With the 3D view up the fight's stage holds it as its kind; in the flat window
// the combat screen shows its portrait, never the grey blob of a monster nobody knows.
#include <map>
#include <set>

#include "combat/screen.h"
#include "base/rng.h"
#include "menus/menus.h"
#include "story/flags.h"
#include "tables/tables.h"
#include "tests/journeys/journey_fixture.h"
#include "tests/support/demo_monster_kinds.h"
#include "tests/support/enemy_portrait.h"
#include "view3d/battle3d.h"
#include "window/screen.h"

namespace journeys {
namespace {

class Monsters : public Journey {
  protected:
    void SetUp() override {
        Journey::SetUp();
        screen::keep_presented_frames(true);  // the portraits are read off the presented frames
    }
    // Set down in the fields, strong enough to end any fight in a blow, with the fields' creatures
    // all of one kind.
    void meet(const std::string& name) {
        std::string id;
        for (const auto& [key, rec] : tables::monsters_by_id)
            if (rec && rec->at("name") == name) id = key;
        ASSERT_FALSE(id.empty()) << name << " is not in the demo world";
        meeting = name;
        in_the_fields(5000, 500, 90000, "up");
        // One at a time, so the flat screen gives it the portrait to itself: the hero walks alone, and
        // the random source is set where the first step's encounter brings one creature.
        player.party.clear();
        rng::seed(kOneAlone);
        player.level = 40;  // far from the next level: a fight ends with its spoils alone
        player.xp = 0;
        player.time = {12, 0};
        // The fields south of Emberwick are a zone of the Vale with creatures of their own.
        for (Json& zone : (*world_list[3].info)["zone_dicts"]) {
            if (zone.value("name", "") != "Emberwick fields") continue;
            zone["monsters"] = zone["night_monsters"] = Json::array({id});
            zone["monster_chance"] = zone["night_monster_chance"] = 0;  // a fight on every step
        }
        return_to_main();
    }
    // What the fight shows of its enemy: the stage as soon as it holds the first of the group, the
    // flat screen once the first menu is open before it alone.
    void look_at_the_enemy() {
        if (player.enemies.empty()) return;
        const std::string& name = meeting;  // the fight's own name for it carries a word of its look
        if (drawn_as.contains(name) || portraits.contains(name)) return;
        if (in_3d()) {
            auto* stage = dynamic_cast<battle3d::Battle3D*>(combat_hooks::battle_scene());
            if (!stage) return;
            auto it = stage->actors.find(player.enemies[0].get());
            if (it == stage->actors.end() || !it->second->thing || !it->second->thing->creature) return;
            drawn_as[name] = it->second->thing->creature->kind;
        } else if (player.enemies.size() == 1 && !lines.empty() && lines.back().rfind("Attack (1 of ", 0) == 0) {
            portraits[name] = test_support::enemy_portrait_print(screen::last_presented());
        }
    }

    // A seed whose draws, from the walk's first key to the encounter's size, give a group of one in
    // the flat window.
    static constexpr std::uint64_t kOneAlone = 1;
    std::string meeting;
    std::map<std::string, std::string> drawn_as;  // with the 3D view: the creature's kind
    std::map<std::string, std::uint32_t> portraits;  // flat: the portrait's print
};

TEST_F(Monsters, every_demo_monster_met_in_the_fields_is_drawn_as_its_kind) {
    std::uint32_t blob = 0;
    std::size_t monsters_in_the_world = 0;

    new_game("aria");
    attack_every_round();
    events::add_read_wrapper([this](const events::Read& read, const events::Reader& previous) {
        look_at_the_enemy();
        return previous(read);
    });
    step("the blob", [&] {
        if (!said_since("Throne room", npos)) return false;
        set_flag("road_slime_met");
        monsters_in_the_world = tables::monster_list.size();
        if (!in_3d()) {
            // A bandit is a person whose look the portraits have no picture of.
            Json bandit = *tables::monster_list.front();
            bandit["name"] = "Bandit";
            bandit.erase("family");
            bandit.erase("colour");
            player.enemies = {std::make_shared<monster>(bandit, "enemy", false)};
            render_combat_screen();
            blob = test_support::enemy_portrait_print(screen::last_presented());
            player.enemies.clear();
        }
        return true;
    }).press(SDLK_UNKNOWN);
    for (const auto& [name, kind] : test_support::demo_monster_kinds()) {
        // The last fight's spoils are told and its last key answered before the hero walks on.
        step("before the " + name, [this] { return player.enemies.empty() && window::menu_mode_depth == 0; })
            .after(3.0)
            .press(SDLK_UNKNOWN);
        step("meeting the " + name, [this, name] {
            meet(name);
            return true;
        }).press(SDLK_UNKNOWN);
        keys->after(0.5).hold(SDLK_UP, 1.0);
        step("the " + name + " is beaten", [this, name] {
            return (drawn_as.contains(name) || portraits.contains(name)) && player.enemies.empty() &&
                   window::menu_mode_depth == 0;
        }).press(SDLK_UNKNOWN);
    }
    step("done", [this] { return player.enemies.empty() && window::menu_mode_depth == 0; })
        .after(3.0)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(120), 0);
    EXPECT_EQ(monsters_in_the_world, test_support::demo_monster_kinds().size()) << "a monster new to the demo world";
    for (const auto& [name, kind] : test_support::demo_monster_kinds()) {
        SCOPED_TRACE(name);
        if (in_3d()) {
            ASSERT_TRUE(drawn_as.contains(name)) << "never met";
            EXPECT_EQ(drawn_as.at(name), kind);
        } else {
            ASSERT_TRUE(portraits.contains(name)) << "never met";
            EXPECT_NE(portraits.at(name), 0u);
            EXPECT_NE(portraits.at(name), blob) << "drawn as the blob";
        }
    }
}

}  // namespace
}  // namespace journeys
