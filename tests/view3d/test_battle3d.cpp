// The 3D combat scene: where combatants stand, how the actors follow the fight, the battle's life
// from the fight transition to the map view coming back, the camera and the hero's hurt, the arena
// cache and layouts, and screenshots of a demo fight at set moments.
#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>

#include "base/errlog.h"
#include "combat/screen.h"
#include "holiday/holiday.h"
#include "tables/tables.h"
#include "tests/support/demo_monster_kinds.h"
#include "tests/view3d/battle3d_fixture.h"
#include "view3d/map_record.h"
#include "tests/support/build_dirs.h"

namespace {

using battle3d::Slot;
using test_support::BattleTest;

void expect_slots(const std::vector<Slot>& got, const std::vector<Slot>& want, int n) {
    ASSERT_EQ(got.size(), want.size()) << n << " enemies";
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, want[i].first, 1e-9) << n << " enemies, place " << i;
        EXPECT_NEAR(got[i].second, want[i].second, 1e-9) << n << " enemies, place " << i;
    }
}

TEST(Battle3DLayout, EnemyPlacesForOneToEight) {
    const std::vector<std::pair<int, std::vector<Slot>>> cases = {
        {0, {}},
        {1, {{0.0, 7.0}}},
        {2, {{-2.4, 7.5}, {2.4, 7.5}}},
        {3, {{-3.8, 8.0}, {0.0, 7.0}, {3.8, 8.0}}},
        {4, {{-4.2, 8.8}, {-1.5, 7.2}, {1.5, 7.2}, {4.2, 8.8}}},
        {5, {{-3.4, 7.2}, {0.0, 7.2}, {3.4, 7.2}, {-1.7, 11.0}, {1.7, 11.0}}},
        {6, {{-3.4, 7.2}, {0.0, 7.2}, {3.4, 7.2}, {-3.4, 11.0}, {0.0, 11.0}, {3.4, 11.0}}},
        {7, {{-5.1, 7.2}, {-1.7, 7.2}, {1.7, 7.2}, {5.1, 7.2}, {-3.4, 11.0}, {0.0, 11.0}, {3.4, 11.0}}},
        {8,
         {{-5.1, 7.2},
          {-1.7, 7.2},
          {1.7, 7.2},
          {5.1, 7.2},
          {-5.1, 11.0},
          {-1.7, 11.0},
          {1.7, 11.0},
          {5.1, 11.0}}},
    };
    for (const auto& [n, want] : cases) expect_slots(battle3d::enemy_slots(n), want, n);
}

TEST(Battle3DLayout, MonsterSizeByHitPoints) {
    const std::vector<std::tuple<int, bool, double>> cases = {
        {10, false, 1.0},  {120, false, 1.0}, {150, false, 1.1}, {270, false, 1.5}, {300, false, 1.6},
        {330, false, 1.7}, {900, false, 1.7}, {100, true, 1.4},  {300, true, 1.6},  {0, false, 1.0},
    };
    for (const auto& [hp, no_banish, want] : cases)
        EXPECT_NEAR(battle3d::monster_scale(hp, no_banish), want, 1e-9)
            << hp << " hp, no banish " << no_banish;
    EXPECT_EQ(battle3d::name_seed("a grey wolf"), battle3d::name_seed("a grey wolf"));
    EXPECT_LT(battle3d::name_seed("a grey wolf"), 256);
}

TEST(Battle3DArena, LayoutsKeepTheLaneBareAndFollowTheKind) {
    const auto [cx, cy] = std::pair{3000.0, 3000.0};
    battle3d::ArenaKey open{false, false, "grass", false, "", nullptr};
    battle3d::ArenaKey forest{false, false, "grass", true, "", nullptr};
    battle3d::ArenaKey cave{true, true, "earth", false, "glimmerdeep cave", nullptr};
    battle3d::ArenaKey hall{true, false, "flagstones", false, "throne room", nullptr};

    auto count = [](const std::vector<battle3d::Piece>& ps, const std::string& prefix) {
        return std::count_if(ps.begin(), ps.end(),
                             [&](const auto& p) { return p.kind.rfind(prefix, 0) == 0; });
    };
    const auto o = battle3d::arena_pieces(open);
    EXPECT_EQ(count(o, "tree") + count(o, "pine") + count(o, "boulder"), 26);
    EXPECT_GT(count(o, "tuft"), 50);
    for (const auto& p : o)
        if (p.kind == "tuft" || p.kind == "pebble" || p.kind.rfind("flower", 0) == 0) {
            EXPECT_FALSE(std::abs(p.x - cx) < 5.0 && p.y - cy > 1.0 && p.y - cy < 13)
                << p.kind << " in the lane";
        }
    const auto f = battle3d::arena_pieces(forest);
    EXPECT_EQ(count(f, "tree") + count(f, "pine"), 60);
    EXPECT_EQ(count(f, "boulder"), 0);
    const auto c = battle3d::arena_pieces(cave);
    ASSERT_EQ(c.size(), 34u);
    for (const auto& p : c) {
        EXPECT_GE(std::abs(p.x - cx), 5.5);
        EXPECT_LE(std::abs(p.x - cx), 8.6);
        EXPECT_GE(p.y - cy, 1.0);
        EXPECT_LE(p.y - cy, 16.0);
    }
    EXPECT_TRUE(battle3d::arena_pieces(hall).empty());
    // The same look gives the same layout; another look another one.
    const auto again = battle3d::arena_pieces(open);
    ASSERT_EQ(again.size(), o.size());
    for (size_t i = 0; i < o.size(); ++i) EXPECT_EQ(again[i].x, o[i].x);
    EXPECT_NE(battle3d::arena_seed(cave),
              battle3d::arena_seed({true, true, "earth", false, "other cave", nullptr}));
}

TEST_F(BattleTest, AFreshSceneIsIdle) {
    battle3d::Battle3D& b = battle();
    EXPECT_FALSE(b.active);
    EXPECT_TRUE(b.root.is_hidden());
    EXPECT_EQ(b.hit->getNodeMask(), view3d::hidden_mask);
    EXPECT_TRUE(b.actors.empty());
    EXPECT_TRUE(b.arenas.empty());
}

// A whole demo fight in the Vale: it waits for the transition, stands everyone on the stage, plays a
// turn, a hurt, a fall and the end, and gives the map back.
TEST_F(BattleTest, ADemoFightFromTheTransitionToTheMapView) {
    view3d::install_map_geometry(*r);  // painted textures and the map's own geometry, for the pictures
    gravindor::grid_map& vale = demo("The Vale of Gravindor");
    enter(vale, 24, 30);  // on the grass beside the road
    battle3d::Battle3D& b = battle();
    ASSERT_NE(r->cur, nullptr);
    auto wolf = add_enemy("Grey Wolf");
    auto goblin = add_enemy("Goblin Scout");
    auto slime = add_enemy("Green Slime");
    auto mage = add_party_member("Isolde", "mage");

    window::fight_transition = true;
    run(0.3);
    EXPECT_FALSE(b.active) << "the scene waits while the battle-start flash plays";
    EXPECT_TRUE(b.root.is_hidden());

    window::fight_transition = false;
    run(1.0 / 60);
    ASSERT_TRUE(b.active);
    EXPECT_FALSE(b.root.is_hidden());
    EXPECT_TRUE(r->cur->root.is_hidden());
    EXPECT_TRUE(r->item_root.is_hidden());
    ASSERT_EQ(b.actors.size(), 4u);
    const std::vector<std::pair<gravindor::monster_ptr, Slot>> places = {
        {wolf, {-3.8, 8.0}}, {goblin, {0.0, 7.0}}, {slime, {3.8, 8.0}}, {mage, battle3d::ALLY_SLOTS[0]}};
    for (const auto& [m, slot] : places) {
        battle3d::Actor* a = actor_of(m);
        ASSERT_NE(a, nullptr) << m->name;
        EXPECT_NEAR(stage_pos(*a).first, slot.first, 1e-6) << m->name;
        EXPECT_NEAR(stage_pos(*a).second, slot.second, 1e-6) << m->name;
        EXPECT_NEAR(a->root.scale().x(), 0.25 * a->own_size, 0.05 * a->own_size) << m->name << " grows in";
    }
    EXPECT_NEAR(actor_of(wolf)->root.hpr().x(), 180.0, 1e-6);
    run(0.6);
    for (const auto& [m, slot] : places)
        EXPECT_NEAR(actor_of(m)->root.scale().x(), actor_of(m)->own_size, 1e-9);
    picture("battle_start");

    // The wolf's turn: it steps toward the camera and strikes; the hero it bites flashes the view.
    b.set_act(gravindor::fighter(wolf));
    run(0.65);
    battle3d::Actor& w = *actor_of(wolf);
    EXPECT_LT(stage_pos(w).second, 8.0 - 1.4);
    EXPECT_GT(w.last_atk, 0.3);
    EXPECT_LT(w.last_atk, 0.7);
    gravindor::player.hp[0] -= 6;
    run(1.0 / 60);
    EXPECT_NEAR(b.hit_alpha, 0.45 - 1.2 / 60, 1e-9);
    EXPECT_NEAR(b.shake, 0.5 - 1.0 / 60, 1e-9);
    picture("battle_strike");
    run(0.5);
    EXPECT_EQ(b.hit_alpha, 0.0);
    EXPECT_EQ(w.last_atk, 0.0) << "one blow a turn";

    // The mage's turn: she steps toward the enemies; the goblin she hits flinches and flashes red.
    b.set_act(gravindor::fighter(mage));
    run(0.4);
    EXPECT_GT(stage_pos(*actor_of(mage)).second, 2.0 + 1.0);
    goblin->hp[0] -= 3;
    run(1.0 / 60);
    battle3d::Actor& gob = *actor_of(goblin);
    EXPECT_GT(gob.shake, 0.0);
    EXPECT_LT(gob.root.colour_scale().g(), 0.6f) << "a hurt goblin is tinted red";
    run(0.5);
    EXPECT_EQ(gob.root.colour_scale(), osg::Vec4(1, 1, 1, 1));
    EXPECT_NEAR(stage_pos(*actor_of(wolf)).second, 8.0, 0.01) << "the wolf is back home";

    // The slime falls: it topples and fades, and the scene forgets it once its fall is over.
    b.set_act({});
    slime->hp[0] = 0;
    run(1.0);
    ASSERT_NE(actor_of(slime), nullptr);
    EXPECT_TRUE(actor_of(slime)->dying.has_value());
    EXPECT_LT(actor_of(slime)->root.colour_scale().a(), 1.0f);
    gravindor::player.enemies.erase(gravindor::player.enemies.begin() + 2);
    run(0.9);
    EXPECT_EQ(actor_of(slime), nullptr);
    EXPECT_EQ(b.actors.size(), 3u);
    picture("battle_fallen");

    // The fight is over: the scene goes and the map comes back.
    gravindor::player.enemies.clear();
    gravindor::player.allies.clear();
    run(1.0 / 60);
    EXPECT_FALSE(b.active);
    EXPECT_TRUE(b.actors.empty());
    EXPECT_FALSE(b.hero.has_value());
    EXPECT_TRUE(b.root.is_hidden());
    EXPECT_EQ(b.hit->getNodeMask(), view3d::hidden_mask);
    EXPECT_FALSE(r->item_root.is_hidden());
    run(1.0 / 60);
    ASSERT_NE(r->cur, nullptr);
    EXPECT_FALSE(r->cur->root.is_hidden());
    EXPECT_EQ(r->cur_loc, &vale);
    EXPECT_GT(std::abs(r->camera.pos().x() - battle3d::ARENA.first), 2900) << "the camera is back on the map";
    picture("battle_end");
}

// A killing blow on its own turn: the blow stops at once, it trembles while it topples back home
// untinted, and it never stands up or strikes again; one already fallen when it comes on the stage
// falls at once.
TEST_F(BattleTest, FallingOnItsOwnTurnAndFallenFromTheStart) {
    enter(demo("The Vale of Gravindor"), 30, 30);
    battle3d::Battle3D& b = battle();
    auto wolf = add_enemy("Grey Wolf");
    auto dead = add_enemy("Grey Wolf");
    dead->hp[0] = 0;
    run(1.0 / 60);
    EXPECT_TRUE(actor_of(dead)->dying.has_value());
    b.set_act(gravindor::fighter(dead));
    b.set_act(gravindor::fighter(wolf));
    run(0.6);
    battle3d::Actor& w = *actor_of(wolf);
    ASSERT_GT(w.last_atk, 0.0);
    wolf->hp[0] = 0;
    run(1.0 / 60);
    EXPECT_EQ(w.last_atk, 0.0);
    EXPECT_GT(w.shake, 0.3);
    EXPECT_EQ(w.root.colour_scale().g(), 1.0f) << "no red tint while it falls";
    const double fwd = w.fwd;
    run(0.3);
    EXPECT_LT(w.fwd, fwd);
    EXPECT_GT(w.root.hpr().z(), 5.0) << "a beast rolls onto its side";
    wolf->hp[0] = 10;
    run(0.3);
    EXPECT_TRUE(w.dying.has_value());
    EXPECT_EQ(w.last_atk, 0.0);
    run(0.6);
    EXPECT_EQ(actor_of(dead), nullptr) << "its fall is over";
    // The combat keeps the fallen in its list until the end: it does not come back to fall again.
    run(0.5);
    EXPECT_EQ(actor_of(dead), nullptr);
    EXPECT_EQ(b.slots_used["enemy"], 2);
}

TEST_F(BattleTest, LateComersTakeTheNextPlacesOfTheGrownLayout) {
    enter(demo("The Vale of Gravindor"), 30, 30);
    battle3d::Battle3D& b = battle();
    auto a = add_enemy("Grey Wolf");
    auto c = add_enemy("Grey Wolf");
    run(1.0 / 60);
    EXPECT_NEAR(stage_pos(*actor_of(a)).first, -2.4, 1e-6);
    EXPECT_NEAR(stage_pos(*actor_of(c)).first, 2.4, 1e-6);
    EXPECT_NE(actor_of(a), actor_of(c)) << "two of a name are two actors";
    auto summoned = add_enemy("Cave Bat");
    run(1.0 / 60);
    EXPECT_NEAR(stage_pos(*actor_of(summoned)).first, 3.8, 1e-6);
    EXPECT_NEAR(stage_pos(*actor_of(summoned)).second, 8.0, 1e-6);

    // Six allies: the sixth shares the first place.
    std::vector<gravindor::monster_ptr> party;
    for (int i = 0; i < 6; ++i) party.push_back(add_party_member("Friend " + std::to_string(i), "fighter"));
    run(1.0 / 60);
    EXPECT_NEAR(stage_pos(*actor_of(party[5])).first, battle3d::ALLY_SLOTS[0].first, 1e-6);
    EXPECT_NEAR(stage_pos(*actor_of(party[5])).second, 2.0, 1e-6);
    EXPECT_EQ(b.slots_used["ally"], 6);
}

TEST_F(BattleTest, TheHerosHurtTheCameraSettingAndWhereLabelsGo) {
    enter(demo("The Vale of Gravindor"), 30, 30);
    battle3d::Battle3D& b = battle();
    auto left = add_enemy("Grey Wolf");
    auto middle = add_enemy("Grey Wolf");
    auto right = add_enemy("Grey Wolf");
    run(0.6);
    // Third person by default: the hero's own figure stands left of the centre line.
    ASSERT_TRUE(b.hero.has_value());
    EXPECT_NEAR(b.hero->fig->root.pos().x(), battle3d::ARENA.first - 1.5, 1e-6);
    EXPECT_NEAR(r->camera.pos().y(), battle3d::ARENA.second - battle3d::HERO_BACK, 1e-6);

    // Labels follow the figures across the view and stay on it.
    const auto xl = b.screen_x(gravindor::fighter(left)), xm = b.screen_x(gravindor::fighter(middle)),
               xr = b.screen_x(gravindor::fighter(right));
    ASSERT_TRUE(xl && xm && xr);
    EXPECT_LT(*xl, *xm);
    EXPECT_LT(*xm, *xr);
    EXPECT_NEAR(*xm, 0.5, 0.05);
    EXPECT_FALSE(b.screen_x(gravindor::fighter(demo_monster("Grey Wolf"))).has_value());
    // The hero's own figure stands across the view too, left of the middle: its panel goes there.
    const auto xh = b.screen_x(gravindor::fighter(gravindor::player));
    ASSERT_TRUE(xh);
    EXPECT_LT(*xh, *xm);

    // Hit points falling flash once; rising do nothing.
    gravindor::player.hp[0] = 30;
    run(1.0 / 60);
    EXPECT_GT(b.hit_alpha, 0.4);
    run(0.5);
    gravindor::player.hp[0] = 35;
    run(1.0 / 60);
    EXPECT_EQ(b.hit_alpha, 0.0);

    // First person hides the same figure; back in third person it shows again unbuilt.
    const view3d::Node fig = b.hero->fig->root;
    gravindor::game_context().setup.camera_view = "first";
    run(1.0 / 60);
    EXPECT_TRUE(fig.is_hidden());
    EXPECT_NEAR(r->camera.pos().z(), 1.9, 0.1);
    gravindor::game_context().setup.camera_view = "third";
    run(1.0 / 60);
    EXPECT_FALSE(fig.is_hidden());
    EXPECT_TRUE(b.hero->fig->root == fig);
    // New gear rebuilds it in the same place.
    gravindor::player.weapon = "a long sword";
    run(1.0 / 60);
    EXPECT_FALSE(b.hero->fig->root == fig);
    EXPECT_NEAR(b.hero->fig->root.pos().x(), battle3d::ARENA.first - 1.5, 1e-6);
    gravindor::player.weapon = "nothing";
}

TEST_F(BattleTest, ArenasAreKeptForFourLooksAndReused) {
    battle3d::Battle3D& b = battle();
    gravindor::grid_map& vale = demo("The Vale of Gravindor");
    const std::vector<std::string> places = {"The Vale of Gravindor", "Glimmerdeep Cave",
                                             "Hollowmere Crypt",      "Throne room",
                                             "Brandkeep Castle",      "Vault of the Emerald"};
    for (const std::string& place : places) {
        enter(demo(place), 5, 5);
        add_enemy("Grey Wolf");
        run(1.0 / 60);
        ASSERT_TRUE(b.active) << place;
        gravindor::player.enemies.clear();
        run(1.0 / 60);
        // The castle's hall is a room, not the Vale's open ground: an arena of its own.
        if (place == "Brandkeep Castle") {
            EXPECT_EQ(b.arenas_built, 5);
        }
    }
    EXPECT_EQ(b.arenas_built, 6);
    EXPECT_EQ(b.arenas.size(), 4u);
    // The throne room's is among the last four looks and is kept: a fight there again builds nothing.
    enter(demo("Throne room"), 5, 5);
    add_enemy("Grey Wolf");
    run(1.0 / 60);
    EXPECT_EQ(b.arenas_built, 6);
    EXPECT_TRUE(b.info && b.info->indoor);
    gravindor::player.enemies.clear();
    run(1.0 / 60);
    // The first one built, the Vale's, was dropped: a fight there builds it again.
    enter(vale, 30, 30);
    add_enemy("Grey Wolf");
    run(1.0 / 60);
    EXPECT_EQ(b.arenas_built, 7);
}

// The indoor kinds, painted: a cave with its stalagmites and a hall with its pillars, the demo
// cave's monsters and a party member on the stage.
TEST_F(BattleTest, IndoorArenasPictured) {
    view3d::install_map_geometry(*r);
    for (const auto& [place, shot] :
         {std::pair{"Glimmerdeep Cave", "battle_cave"}, {"Throne room", "battle_hall"}}) {
        enter(demo(place), 5, 5);
        add_enemy("Cave Bat");
        add_enemy("Green Slime");
        add_enemy("Skeleton");
        add_party_member("Bram", "fighter", "male");
        run(0.7);
        ASSERT_TRUE(battle().active) << place;
        EXPECT_EQ(battle().actors.size(), 4u) << place;
        picture(shot);
        gravindor::player.enemies.clear();
        gravindor::player.allies.clear();
        run(1.0 / 60);
    }
}

// Every enemy in view past the party. In each arena look, in both camera settings, with one to five
// allies and one to eight enemies, the stage is drawn once whole and once without the party's
// figures (the hero's own among them); where an enemy shows without them, at least three quarters of
// its pixels are the same with them and lie outside the fight's lines and party panels, which the
// heads-up layer lays over the lower part of the game's window. The enemy's pixels are those that
// change when it alone is taken away. build/pictures/fight_lines_of_sight.png holds some of the
// cases side by side, one look a row, with a red line where the heads-up layer begins.
TEST_F(BattleTest, EveryEnemyIsInViewPastTheParty) {
    view3d::install_map_geometry(*r);
    view3d::engine->set_size(320, 180);  // the game window's shape
    battle3d::Battle3D& b = battle();
    struct Look {
        const char* name;
        const char* map;
        int x, y;
    };
    const std::vector<Look> looks = {{"open ground", "The Vale of Gravindor", 30, 50},
                                     {"forest clearing", "The Vale of Gravindor", 30, 30},
                                     {"hall", "Throne room", 5, 5},
                                     {"cave", "Glimmerdeep Cave", 5, 5}};
    const std::vector<std::string> kinds = {"Grey Wolf", "Green Slime", "Skeleton", "Cave Bat",
                                            "Goblin Scout"};
    // The cases pictured: (camera, allies, enemies).
    const std::vector<std::tuple<std::string, int, int>> shown = {
        {"third", 2, 3}, {"third", 5, 8}, {"first", 2, 3}, {"first", 5, 8}};
    const auto diff = [](const SDL_Surface* a, const SDL_Surface* c, int i) {
        const auto* pa = static_cast<const unsigned char*>(a->pixels);
        const auto* pc = static_cast<const unsigned char*>(c->pixels);
        int d = 0;
        for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(int(pa[i + k]) - int(pc[i + k])));
        return d;
    };
    std::shared_ptr<SDL_Surface> sheet(
        SDL_CreateRGBSurfaceWithFormat(0, 320 * int(shown.size()), 180 * int(looks.size()), 24,
                                       SDL_PIXELFORMAT_RGB24),
        SDL_FreeSurface);
    double worst = 1.0;
    std::string worst_case;
    // Where the heads-up layer covers the view, in the game window's size and scaled to this one's.
    const bool was_3d = window::use_3d;
    window::use_3d = true;
    const int hud_top = std::min(gravindor::combat_dialogue_area(1280, 720).y,
                                 gravindor::combat_screen_areas(1280, 720).second.y) /
                        4;
    window::use_3d = was_3d;
    for (size_t li = 0; li < looks.size(); ++li) {
        const Look& look = looks[li];
        enter(demo(look.map), look.x, look.y);
        for (const std::string camera : {"third", "first"}) {
            gravindor::game_context().setup.camera_view = camera;
            for (int allies = 1; allies <= 5; ++allies) {
                for (int n = 1; n <= 8; ++n) {
                    const std::string what = std::string(look.name) + ", " + camera + " person, " +
                                             std::to_string(allies) + " allies, " + std::to_string(n) +
                                             " enemies";
                    SCOPED_TRACE(what);
                    gravindor::player.enemies.clear();
                    gravindor::player.allies.clear();
                    gravindor::player.roster.clear();
                    run(1.0 / 60);
                    std::vector<gravindor::monster_ptr> enemies;
                    for (int i = 0; i < n; ++i) enemies.push_back(add_enemy(kinds[size_t(i) % kinds.size()]));
                    for (int i = 0; i < allies; ++i)
                        add_party_member("Friend " + std::to_string(i), i % 2 ? "mage" : "fighter",
                                         i % 2 ? "female" : "male");
                    run(0.7);
                    ASSERT_TRUE(b.active);
                    ASSERT_EQ(b.actors.size(), size_t(n + allies));
                    const std::shared_ptr<SDL_Surface> whole = view3d::engine->grab_frame();
                    for (auto& [m, a] : b.actors)
                        if (a->side == "ally") a->root.hide();
                    if (b.hero) b.hero->fig->root.hide();
                    const std::shared_ptr<SDL_Surface> bare = view3d::engine->grab_frame();
                    for (const gravindor::monster_ptr& e : enemies) {
                        battle3d::Actor& a = *actor_of(e);
                        a.root.hide();
                        const std::shared_ptr<SDL_Surface> without = view3d::engine->grab_frame();
                        a.root.show();
                        int own = 0, same = 0;
                        for (int i = 0; i < bare->h * bare->pitch; i += 3) {
                            if (i % bare->pitch >= bare->w * 3) continue;
                            if (diff(bare.get(), without.get(), i) <= 6) continue;
                            ++own;
                            if (i / bare->pitch < hud_top && diff(bare.get(), whole.get(), i) <= 6) ++same;
                        }
                        if (own < 20) continue;  // hidden behind another enemy, or out of the view
                        const double seen = double(same) / own;
                        EXPECT_GE(seen, 0.75) << e->name << " at (" << a.home.first << ", " << a.home.second
                                              << "): " << same << " of " << own << " pixels";
                        if (seen < worst) {
                            worst = seen;
                            worst_case = what + ", " + e->name;
                        }
                    }
                    for (auto& [m, a] : b.actors) a->root.show();
                    for (size_t k = 0; k < shown.size(); ++k) {
                        if (shown[k] != std::tuple{camera, allies, n}) continue;
                        SDL_Rect to{int(k) * 320, int(li) * 180, 320, 180};
                        SDL_BlitSurface(whole.get(), nullptr, sheet.get(), &to);
                        // A red line where the heads-up layer begins.
                        SDL_Rect line{to.x, to.y + hud_top, 320, 1};
                        SDL_FillRect(sheet.get(), &line, SDL_MapRGB(sheet->format, 255, 0, 0));
                    }
                }
            }
        }
    }
    std::cout << "the least seen of an enemy: " << worst << " (" << worst_case << ")\n";
    const std::filesystem::path dir = std::filesystem::path(test_support::binary_dir()) / "pictures";
    std::filesystem::create_directories(dir);
    IMG_SavePNG(sheet.get(), (dir / "fight_lines_of_sight.png").c_str());
    gravindor::game_context().setup.camera_view = "third";
    gravindor::player.enemies.clear();
    gravindor::player.allies.clear();
    run(1.0 / 60);
}

// A fight takes the sky of the hour, the season's weather and the look of the place it began in:
// the fog and the sky behind the arena are the map's own at that hour, the snow of a December
// morning falls on the arena (and is drawn where the fight is), and a fight in the Vale's Thornwood is
// fought in a forest clearing. build/pictures/fight_sky_weather_place.png holds the cases in a row.
TEST_F(BattleTest, TheArenaTakesTheHoursSkyTheWeatherAndThePlace) {
    view3d::install_map_geometry(*r);
    view3d::engine->set_size(320, 180);
    battle3d::Battle3D& b = battle();
    struct Case {
        const char* what;
        int x, y, hour, month;
        bool forest, snow;
    };
    holiday::install(gravindor::game_context());
    const std::vector<Case> cases = {
        {"the fields at noon in November", 30, 50, 12, 11, false, false},
        {"the fields at 7 in the morning in December", 30, 50, 7, 12, false, true},
        {"the Thornwood at 7 in the morning in December", 30, 30, 7, 12, true, true},
        {"the fields at night in November", 30, 50, 22, 11, false, false},
    };
    std::shared_ptr<SDL_Surface> sheet(
        SDL_CreateRGBSurfaceWithFormat(0, 320 * int(cases.size()), 180, 24, SDL_PIXELFORMAT_RGB24),
        SDL_FreeSurface);
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        game_clock::set_local_date(game_clock::LocalDate{2026, c.month, 20});
        gravindor::player.time = {c.hour, 0};
        enter(demo("The Vale of Gravindor"), c.x, c.y);
        run(0.5);
        ASSERT_FALSE(b.active);
        const osg::Vec3 map_fog = r->fog.colour;
        add_enemy("Grey Wolf");
        add_enemy("Cave Bat");
        add_party_member("Bram", "fighter", "male");
        run(0.7);
        ASSERT_TRUE(b.active);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(r->fog.colour[i], map_fog[i], 0.02)
                << "the sky's colour " << i << " is not the map's";
        const auto look = std::find_if(b.arenas.begin(), b.arenas.end(),
                                       [&](const auto& e) { return e.second == b.arena; });
        ASSERT_NE(look, b.arenas.end());
        EXPECT_EQ(std::get<3>(look->first), c.forest) << "a forest clearing";
        const std::shared_ptr<SDL_Surface> shot = view3d::engine->grab_frame();
        r->fx->root.hide();
        const std::shared_ptr<SDL_Surface> clear = view3d::engine->grab_frame();
        r->fx->root.show();
        int changed = 0;
        for (int y = 0; y < shot->h; ++y)
            for (int x = 0; x < shot->w; ++x) {
                const SDL_Color a = at(shot, x, y), o = at(clear, x, y);
                if (std::abs(a.r - o.r) + std::abs(a.g - o.g) + std::abs(a.b - o.b) > 24) ++changed;
            }
        const double snowy = double(changed) / (shot->w * shot->h);
        // What the game says of the place's weather is what the fight draws.
        const std::string words = view3d::view_world(*r).entry_line(demo("The Vale of Gravindor"));
        EXPECT_EQ(words.find("Snow drifts down.") != std::string::npos, c.snow) << words;
        if (c.snow) {
            EXPECT_GT(snowy, 0.01) << "no snow falls on the arena";
        } else {
            EXPECT_LT(snowy, 0.001);
        }
        SDL_Rect to{int(k) * 320, 0, 320, 180};
        SDL_BlitSurface(shot.get(), nullptr, sheet.get(), &to);
        gravindor::player.enemies.clear();
        gravindor::player.allies.clear();
        gravindor::player.roster.clear();
        run(1.0 / 60);
    }
    const std::filesystem::path dir = std::filesystem::path(test_support::binary_dir()) / "pictures";
    std::filesystem::create_directories(dir);
    IMG_SavePNG(sheet.get(), (dir / "fight_sky_weather_place.png").c_str());
    gravindor::player.time = {12, 0};
    holiday::G = nullptr;
    holiday::_last.reset();
}

// A bat in a fight flies on spread wings, from the chase camera above it as from the hero's eyes: over
// a beat of its wings they cover more of the view than its body does, and nothing of it comes near
// the floor it hovers over. build/pictures/fight_bat.png: the cave and the hall, each camera setting.
TEST_F(BattleTest, ABatInAFightFliesOnSpreadWings) {
    view3d::install_map_geometry(*r);
    view3d::engine->set_size(320, 180);
    battle3d::Battle3D& b = battle();
    std::shared_ptr<SDL_Surface> sheet(
        SDL_CreateRGBSurfaceWithFormat(0, 320 * 4, 180, 24, SDL_PIXELFORMAT_RGB24), SDL_FreeSurface);
    const auto changed = [](const std::shared_ptr<SDL_Surface>& a, const std::shared_ptr<SDL_Surface>& c,
                            int x, int y) {
        const SDL_Color p = at(a, x, y), q = at(c, x, y);
        return std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 12;
    };
    int shot = 0;
    for (const char* place : {"Glimmerdeep Cave", "Throne room"}) {
        enter(demo(place), 5, 5);
        for (const std::string camera : {"third", "first"}) {
            SCOPED_TRACE(std::string(place) + ", " + camera + " person");
            gravindor::game_context().setup.camera_view = camera;
            auto bat = add_enemy("Cave Bat");
            add_party_member("Bram", "fighter", "male");
            run(0.7);
            ASSERT_TRUE(b.active);
            battle3d::Actor& a = *actor_of(bat);
            ASSERT_TRUE(a.thing->cnode);
            const creatures::CreatureNode& node = *a.thing->cnode;
            std::vector<view3d::Node> wings = {node.joint("wing-1"), node.joint("wing1")};
            for (const view3d::Node& w : wings) ASSERT_FALSE(w.is_empty());
            long wing_px = 0, body_px = 0;
            int lowest = 0;
            for (int beat = 0; beat < 6; ++beat) {
                run(0.1);  // a beat of the wings takes about 0.57 s
                const std::shared_ptr<SDL_Surface> whole = view3d::engine->grab_frame();
                if (beat == 0) {
                    SDL_Rect to{shot++ * 320, 0, 320, 180};
                    SDL_BlitSurface(whole.get(), nullptr, sheet.get(), &to);
                }
                for (view3d::Node w : wings) w.hide();
                const std::shared_ptr<SDL_Surface> no_wings = view3d::engine->grab_frame();
                a.root.hide();
                const std::shared_ptr<SDL_Surface> none = view3d::engine->grab_frame();
                a.root.show();
                for (view3d::Node w : wings) w.show();
                for (int y = 0; y < whole->h; ++y)
                    for (int x = 0; x < whole->w; ++x) {
                        if (!changed(whole, none, x, y)) continue;
                        lowest = std::max(lowest, y);
                        if (changed(whole, no_wings, x, y))
                            ++wing_px;
                        else
                            ++body_px;
                    }
            }
            EXPECT_GT(body_px, 0);
            EXPECT_GT(wing_px, body_px) << "the wings are " << wing_px << " pixels, the body " << body_px;
            // Where the floor under the bat is on the screen.
            const osg::Vec3d foot = a.root.world_pos();
            const osg::Vec3d hpr = r->camera.hpr();
            const osg::Vec4d eye =
                osg::Vec4d(foot, 1.0) * view3d::view_matrix(r->camera.pos(), hpr.x(), hpr.y(), hpr.z());
            const osg::Vec4d clip = eye * view3d::engine->camera()->getProjectionMatrix();
            const double floor_row = (1.0 - clip.y() / clip.w()) / 2.0 * 180;
            EXPECT_LT(lowest, floor_row - 15) << "the bat comes down to the floor";
            gravindor::player.enemies.clear();
            gravindor::player.allies.clear();
            gravindor::player.roster.clear();
            run(1.0 / 60);
        }
    }
    const std::filesystem::path dir = std::filesystem::path(test_support::binary_dir()) / "pictures";
    std::filesystem::create_directories(dir);
    IMG_SavePNG(sheet.get(), (dir / "fight_bat.png").c_str());
    gravindor::game_context().setup.camera_view = "third";
}

// Every monster of the demo world, made as a fight makes it, stands on the stage as its kind: the
// base type its name or its family holds, a goblin in its own look, a slime as the jelly. Where the
// creature is a rig, which takes a body colour, no two of a family share one. None is a note in
// the errors log: a goblin's record says it is drawn in its own look.
TEST_F(BattleTest, EveryDemoMonsterStandsAsItsKindApartFromItsSiblingsAndUnnotedInTheErrorsLog) {
    const std::map<std::string, std::string>& kinds = test_support::demo_monster_kinds();
    enter(demo("The Vale of Gravindor"), 30, 30);
    creatures::forget_logged_names();
    testing::internal::CaptureStderr();
    std::map<std::string, std::vector<std::pair<std::string, std::set<std::array<float, 3>>>>> colours;
    size_t seen = 0;
    for (const tables::MonsterFamily& family : tables::beastuary) {
        for (const Record& rec : family.monsters) {
            const std::string name = rec->at("name").get<std::string>();
            SCOPED_TRACE(name);
            auto m = add_enemy(name);
            run(1.0 / 60);
            battle3d::Actor* a = actor_of(m);
            ASSERT_NE(a, nullptr);
            ASSERT_TRUE(a->thing->creature);
            const creatures::Creature& c = *a->thing->creature;
            ASSERT_TRUE(kinds.contains(name)) << "new to the demo world, drawn as " << c.kind;
            EXPECT_EQ(c.kind, kinds.at(name));
            if (c.rig) {
                std::set<std::array<float, 3>> seen_colours;
                for (const creatures::RigJoint& j : c.rig->tree)
                    for (const props::Part& part : j.mesh.parts)
                        for (const props::Vertex& v : part.verts)
                            seen_colours.insert({v.c[0], v.c[1], v.c[2]});
                colours[family.key].emplace_back(name, seen_colours);
            }
            gravindor::player.enemies.clear();
            run(1.0 / 60);
            ++seen;
        }
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("no base type"), std::string::npos) << log;
    EXPECT_EQ(seen, kinds.size());
    for (const auto& [family, members] : colours)
        for (size_t i = 0; i < members.size(); ++i)
            for (size_t k = i + 1; k < members.size(); ++k)
                EXPECT_NE(members[i].second, members[k].second)
                    << members[i].first << " and " << members[k].first << " look alike";
}

}  // namespace
