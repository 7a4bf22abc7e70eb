// The season's gifts: a present under each tree once a Christmas and a ghost's coins once a
// Halloween, remembered in the hero's flags (and so in the save) or, under a cheat, in memory only.

#include <fstream>

#include "hero/hero.h"
#include "menus/menus.h"
#include "npcs/npc.h"
#include "base/pyrules.h"
#include "sensing/sensing.h"
#include "tables/tables.h"
#include "tests/holiday/holiday_fixture.h"

namespace holiday_test {
namespace {

const std::string kWrapping =
    "Only crumpled wrapping paper lies under the tree now. You already opened your present from it.";

class Claims : public Season {
  protected:
    void SetUp() override {
        Season::SetUp();
        hand_over();
        player.name = "Aria";
        hall = &add_map("Hall", {{"border", "wall"}});
        stand(0, {5, 5});
    }
    fixture made(const std::string& text) { return fixture(hall, Json::parse(text)); }
    grid_map* hall = nullptr;
};

TEST_F(Claims, a_seasonal_tree_gives_its_present_once_and_then_only_wrapping_paper) {
    on({2026, 12, 20});
    fixture tree = made(R"({"kind": "xmas_tree", "coords": [2, 2, 3, 3], "season": true})");
    ASSERT_TRUE(holiday::use_fixture(tree));
    EXPECT_TRUE(said("Among the presents at the foot of the tree is one with a tag that reads: To Aria, with "
                     "warmest wishes. You tear off the wrapping."));
    EXPECT_GE(bag.gold, 38);
    EXPECT_LE(bag.gold, 97) << "30 + 8 at level 1, and up to 59 more";
    EXPECT_TRUE(said("Inside are " + std::to_string(bag.gold) + " gold coins!"));
    EXPECT_EQ(player.flags, (std::vector<std::string>{"gift:2026:Hall:2,2,3,3"}));
    const int gold = bag.gold;
    ASSERT_TRUE(holiday::use_fixture(tree));
    EXPECT_TRUE(said(kWrapping));
    EXPECT_EQ(bag.gold, gold);
    EXPECT_EQ(player.flags.size(), 1u);
    // A new year makes every claim new.
    on({2027, 12, 20});
    lines.clear();
    holiday::use_fixture(tree);
    EXPECT_FALSE(said(kWrapping));
    EXPECT_GT(bag.gold, gold);
}

TEST_F(Claims, a_tree_of_the_map_itself_and_other_fixtures_do_nothing_more) {
    on({2026, 12, 20});
    fixture own_tree = made(R"({"kind": "xmas_tree", "coords": [2, 2]})");
    fixture table = made(R"({"kind": "table", "coords": [4, 4]})");
    EXPECT_FALSE(holiday::use_fixture(own_tree));
    EXPECT_FALSE(holiday::use_fixture(table));
    EXPECT_EQ(bag.gold, 0);
    holiday::G = nullptr;
    fixture tree = made(R"({"kind": "xmas_tree", "coords": [2, 2], "season": true})");
    EXPECT_FALSE(holiday::use_fixture(tree)) << "before the hand-over";
}

TEST_F(Claims, a_ghost_chats_gives_cold_coins_once_and_then_says_goodbye) {
    on({2026, 10, 30});
    fixture ghost = made(R"({"kind": "ghost", "coords": [6, 6, 6, 6], "season": true,
                             "name": "Madame Mist the friendly ghost", "who": 7})");
    ASSERT_TRUE(holiday::use_fixture(ghost));
    EXPECT_GE(bag.gold, 18);
    EXPECT_LE(bag.gold, 42);
    EXPECT_TRUE(said("The ghost drops " + std::to_string(bag.gold) + " gold into your hand. It is as cold as ice."));
    bool gift_line = false;
    for (const std::string& l : holiday::GHOST_GIFT_LINES) gift_line = gift_line || said(l);
    EXPECT_TRUE(gift_line);
    EXPECT_EQ(player.flags, (std::vector<std::string>{"ghost:2026:Hall:6,6,6,6"}));
    const int gold = bag.gold;
    lines.clear();
    ASSERT_TRUE(holiday::use_fixture(ghost));
    bool bye = false;
    for (const std::string& l : holiday::GHOST_BYE) bye = bye || said(gravindor::subs(l));
    EXPECT_TRUE(bye);
    EXPECT_EQ(bag.gold, gold);
}

TEST_F(Claims, under_a_cheat_claims_are_kept_in_memory_apart_from_the_saved_ones) {
    on({2026, 12, 20});
    fixture tree = made(R"({"kind": "xmas_tree", "coords": [2, 2, 3, 3], "season": true})");
    holiday::use_fixture(tree);
    const int first = bag.gold;
    holiday::set_cheat("christmas");
    holiday::use_fixture(tree);
    EXPECT_EQ(bag.gold, 2 * first) << "the flags' claim is not seen while the cheat is on, and one claim gives one present";
    EXPECT_EQ(player.flags.size(), 1u);
    EXPECT_EQ(holiday::_memory, (std::set<std::string>{"gift:2026:Hall:2,2,3,3"}));
    holiday::use_fixture(tree);
    EXPECT_EQ(bag.gold, 2 * first);
    holiday::clear_cheat();
    lines.clear();
    holiday::use_fixture(tree);
    EXPECT_TRUE(said(kWrapping));
}

TEST_F(Claims, claim_keys_and_a_ghosts_voice) {
    on({2026, 10, 1});
    EXPECT_EQ(holiday::_claim_key("ghost", nullptr, Json::parse(R"({"coords": [1, 2, 3, 4]})")), "ghost:2026:?:1,2,3,4");
    EXPECT_EQ(holiday::_claim_key("gift", hall, Json::object()), "gift:2026:Hall:");
    EXPECT_TRUE(holiday::ghost_role(Json::parse(R"({"name": "x"})")).is_null()) << "no speech engine";
    // Without a voice the ghost still speaks, in the narrator's voice, and a nameless one is "Ghost".
    fixture ghost = made(R"({"kind": "ghost", "coords": [6, 6]})");
    holiday::use_fixture(ghost);
    EXPECT_GT(bag.gold, 0);
    const std::string line = holiday::ghost_line(Json::parse(R"({"name": "Fizzwick"})"), hall);
    bool known = false;
    for (std::string l : holiday::GHOST_LINES)
        known = known || gravindor::subs(py::replace(l, "%l", "Hall")) == line;
    EXPECT_TRUE(known) << line;
}

// The demo world with the hero in the throne room in December, and the throne room's first tree.
class SavedPresent : public Season {
  protected:
    void SetUp() override {
        Season::SetUp();
        on({2026, 12, 20});
        load_demo_world();
        hand_over();
        holiday::refresh();
        player.name = "Aria";
        stand(0, {5, 5});
        fs::create_directories("saves");
    }
    std::shared_ptr<fixture> tree() {
        for (const auto& f : fixtures_of(&world_list[0]))
            if (f->kind == "xmas_tree" && holiday::is_season(f->dict)) return f;
        return nullptr;
    }
};

TEST_F(SavedPresent, a_present_opened_and_saved_cannot_be_opened_again_after_a_restore_in_another_run) {
    if (auto save = from_parent("HOLIDAY_SAVED_GAME")) {
        // The fresh run: the restored game already holds the claim.
        fs::copy_file(*save, "saves/Aria.mbs");
        player.flags.clear();
        ASSERT_TRUE(restore_game("/saves/Aria.mbs"));
        auto t = tree();
        ASSERT_TRUE(t);
        const int gold = bag.gold;
        ASSERT_TRUE(holiday::use_fixture(*t));
        EXPECT_TRUE(said(kWrapping));
        EXPECT_EQ(bag.gold, gold);
        return;
    }
    auto t = tree();
    ASSERT_TRUE(t) << "the throne room has a tree at Christmas";
    // A present's bonus experience levels nobody up at the top level, so no level-up waits for a key;
    // the hero is one play makes of level 30, or the restore would refuse the save.
    player.level = 30;
    player.xp = tables::xp_chart[28].xp;
    const tables::XpRow least = tables::gained_by(30, tables::Rolls::lowest);
    player.hp = {kStartHealth + 1 + least.hp, kStartHealth + 1 + least.hp};
    player.mp = {least.mp, least.mp};
    player.strength = kStartStat + 1 + least.str;
    player.agility = kStartStat + 1 + least.agi;
    ASSERT_TRUE(holiday::use_fixture(*t));
    ASSERT_GT(bag.gold, 0);
    save_game();
    ASSERT_TRUE(fs::exists("saves/Aria.mbs"));
    EXPECT_EQ(run_self("SavedPresent.*", {"HOLIDAY_SAVED_GAME=" + (fs::current_path() / "saves/Aria.mbs").string()}), 0)
        << "the restored game gave the present again";
}

TEST_F(SavedPresent, a_present_opened_is_not_given_again_once_the_throne_room_is_planned_afresh) {
    player.level = 30;
    auto t = tree();
    ASSERT_TRUE(t);
    const gravindor::Tile at = t->coords();
    // The hero stands before the tree and presses Enter.
    auto face = [](const gravindor::Tile& tile) {
        struct Side {
            int dx, dy;
            const char* facing;
        };
        for (Side s : {Side{0, -1, "up"}, Side{0, 1, "down"}, Side{-1, 0, "right"}, Side{1, 0, "left"}}) {
            const gravindor::Tile from{tile[0] + s.dx, tile[1] + s.dy};
            if (!tile_is_wall(world_list[0], from)) return stand(0, from, s.facing);
        }
        FAIL() << "no floor beside the tree";
    };
    face(at);
    map_enter();
    ASSERT_GT(bag.gold, 0) << "the first present";
    const int gold = bag.gold;
    // Out of season for a day, someone wanders into the tree's corner; the season comes back and
    // every map is planned again while they stand there, then they step home.
    npc* someone = nullptr;
    for (npc* n : npc_list)
        if (n->location == &world_list[0]) someone = n;
    ASSERT_TRUE(someone);
    on({2027, 1, 5});
    holiday::refresh();
    someone->set_coords(at);
    on({2026, 12, 21});
    holiday::refresh();
    (void)tree();
    someone->set_coords(someone->home);
    auto again = tree();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->coords(), at) << "the tree stands where it stood";
    lines.clear();
    face(again->coords());
    map_enter();
    EXPECT_TRUE(said(kWrapping));
    EXPECT_EQ(bag.gold, gold);
}

}  // namespace
}  // namespace holiday_test
