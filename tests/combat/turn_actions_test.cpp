// Whole battles with scripted keys where the hero casts a spell or uses an item, backs out of the
// item menu, and fights beside companions whose roster entries keep what the recovery gave them.
#include "party/party.h"
#include "tests/combat/combat_fixture.h"

using namespace combat_test;
using namespace gravindor;

namespace {

class TurnActions : public Combat {
  protected:
    void SetUp() override {
        Combat::SetUp();
        player.agility = 40;
        player.hp = {1000, 1000};
    }
    static void add_companion(const std::string& name, int hp) {
        ally_entry e;
        e.name = name;
        e.cls = std::optional<std::string>("fighter");
        e.level = Number(5);
        e.max_hp = Number(40);
        e.hp = Number(hp);
        e.max_ap = Number(1);
        e.max_as = Number(0);
        e.max_def = Number(0);
        player.roster.set(name, e);
        player.party.push_back(name);
    }
};

TEST_F(TurnActions, a_spell_from_the_battle_menu_wins_the_fight) {
    player.mp = {10, 10};
    player.spells = {"bolt"};
    choose(2);             // Cast a spell
    in_menu(SDLK_RETURN);  // bolt, at the one enemy without a target menu
    battle(monster_record("Slime", 8, 1, 0, 0, {{"xp", 3}, {"gold", 4}}));
    EXPECT_TRUE(said("Brin casts bolt."));
    EXPECT_TRUE(player.last_battle_won);
    EXPECT_EQ(player.mp[0], 7);
    EXPECT_EQ(bag.gold, 4);
    EXPECT_EQ(player.xp, 3);
}

TEST_F(TurnActions, an_item_is_used_in_battle_and_backing_out_of_the_item_menu_brings_the_menu_back) {
    player.hp = {400, 1000};
    bag.items = {"a red potion", "a green potion"};
    choose(2);             // Use an item
    in_menu(SDLK_ESCAPE);  // back out: the whole turn again
    choose(2);             // Use an item
    in_menu(SDLK_RETURN);  // the red potion, on the hero without a member menu
    choose(0);             // next turn: Attack, and the slime falls
    for (int i = 0; i < 10; ++i) in_menu(SDLK_RETURN);
    battle(monster_record("Slime", 1, 1, 0));
    EXPECT_EQ(count_said("Select an item."), 2);
    EXPECT_TRUE(said("Brin drinks a red potion."));
    EXPECT_GT(player.hp[0], 400) << "the potion healed 20, whatever the slime did after";
    EXPECT_EQ(bag.items, (std::vector<std::string>{"a green potion"}));
    EXPECT_TRUE(player.last_battle_won);
}

TEST_F(TurnActions, companions_keep_what_the_recovery_gives_after_the_fight_is_decided) {
    tables::party_classes = Json::parse(R"({"fighter": {"spells": [], "abilities": []}})");
    add_companion("Wren", 5);
    add_companion("Tam", 40);
    bag.items = {"a red potion"};
    for (int i = 0; i < 20; ++i) choose(3);  // Run away
    battle(monster_record("Ogre", 1000, 0, 0, 1000));

    EXPECT_FALSE(player.last_battle_won);
    EXPECT_TRUE(said("Tam gives Wren a red potion."));
    EXPECT_TRUE(bag.items.empty());
    const ally_entry& wren = *player.roster.find("Wren");
    EXPECT_GT(wren.hp->value(), 20)
        << "the potion given after the escape is not undone by a second write-back";
    EXPECT_TRUE(wren.is_alive());
    EXPECT_EQ(wren.poison->value(), 0);
    EXPECT_TRUE(player.allies.empty());
}

TEST_F(TurnActions, companions_fight_and_a_victory_writes_their_state_back_once) {
    tables::party_classes = Json::parse(R"({"fighter": {"spells": [], "abilities": []}})");
    add_companion("Wren", 5);
    add_companion("Tam", 40);
    bag.items = {"a red potion"};
    for (int i = 0; i < 20; ++i) in_menu(SDLK_RETURN);  // Attack
    battle(monster_record("Rat", 1, 0, 0, 0, {{"xp", 2}}));

    EXPECT_TRUE(player.last_battle_won);
    EXPECT_TRUE(said("Tam gives Wren a red potion."));
    EXPECT_GT(player.roster.find("Wren")->hp->value(), 20);
}

}  // namespace
