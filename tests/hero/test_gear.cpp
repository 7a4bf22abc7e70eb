// Worn gear: combat values, merged effects, the equipment menu with its cursed pieces, the gear
// menus' equip and discard for each kind, the swap, and handing gear to allies.
#include "hero/bag.h"
#include "party/party.h"
#include "hero_fixture.h"

namespace hero_test {
namespace {

// The catalogues are small and chosen to clash: effects that disagree between pieces, a "gem" that
// is both a shield and a trinket, and a robe whose only value is agi. Many expected numbers below
// follow from these rows, so changing one can break several tests.
class Gear : public Hero {
  protected:
    void SetUp() override {
        Hero::SetUp();
        add_map("Hall");
        stand(0, {5, 5});
        player.name = "Brin";
        player.strength = 4;
        player.agility = 6;
        // Puts the "nothing" row at the front of the table, which makes it index 0 and the first
        // real piece index 1.
        auto rows = [](std::vector<Json> more) {
            tables::Table t{make_record({{"name", "nothing"}})};
            for (Json& r : more) t.push_back(make_record(std::move(r)));
            return t;
        };
        tables::weapon_list = rows({{{"name", "sword"},
                                    {"str", 3},
                                    {"equip_sound", "sfx/data/a.ogg"},
                                    {"unequip_sound", "sfx/data/b.ogg"},
                                    {"effects", {{"arcane_strike", 20}, {"glow", true}}}},
                                   {{"name", "axe"}, {"str", 5}, {"equip_sound", "sfx/data/a.ogg"}}});
        tables::armor_list = rows({{{"name", "mail"},
                                   {"def", 2},
                                   {"agi", 9},
                                   {"effects", {{"arcane_strike", 35}, {"glow", false}}}},
                                  {{"name", "robe"}, {"agi", 1}}});
        tables::shield_list = rows({{{"name", "buckler"}, {"agi", 1}}, {{"name", "gem"}, {"agi", 2}}});
        tables::trinkets_list = rows({{{"name", "charm"},
                                      {"str", 1},
                                      {"agi", 2},
                                      {"effects", {{"arcane_strike", -5}, {"glow", "bright"}, {"cold", -3}}}},
                                     {{"name", "skull"}},
                                     {{"name", "gem"}, {"agi", 4}}});
        // Index 2 is the skull, after "nothing" and the charm. The trinket table has to be filled
        // before this line reads from it.
        tables::cursed_list = {tables::trinkets_list[2]};
    }
    // Writes the slots directly, with no sound, no change to the bag and no check against the
    // catalogue, so a test can also wear a name that no table holds.
    void wear(const char* weapon, const char* armor, const char* shield, const char* trinket) {
        player.weapon = weapon;
        player.armor = armor;
        player.shield = shield;
        player.trinket = trinket;
    }
};

// Attack adds the hero's strength to the str of the worn pieces, 4 + 3 + 1 = 8. Defence adds the
// mail's def to the agi of shield and trinket, 2 + 1 + 2 = 5. Asking for agility gives the hero's
// own 6 with nothing from gear, and an unknown name gives 0.
TEST_F(Gear, worn_gear_gives_attack_and_defence_and_merges_its_effects) {
    wear("sword", "mail", "buckler", "charm");
    EXPECT_EQ(player.attack_defense("str"), 4 + 3 + 1);
    EXPECT_EQ(player.attack_defense("def"), 2 + 1 + 2) << "mail counts its def, not its agi";
    EXPECT_EQ(player.attack_defense("agi"), 6);
    EXPECT_EQ(player.attack_defense("luck"), 0);
    // Numbers merge to the highest and do not add up: 20, 35 and -5 give 35, and a lone -3 comes
    // out as 0. For other values the last piece wins, so the charm's "bright" replaces the true
    // and false before it.
    EXPECT_EQ(player.gear_effects(), (Json{{"arcane_strike", 35}, {"glow", "bright"}, {"cold", 0}}));
    // None of the worn pieces has this effect, so the caller's fallback of 50 comes back.
    EXPECT_EQ(player.gear_effect("arcane_bonus", 50), 50);

    wear("nothing", "nothing", "nothing", "lost ring");
    EXPECT_EQ(player.gear_effects(), Json::object()) << "a name missing from the catalogue gives nothing";
    EXPECT_EQ(player.attack_defense("str"), 4);
}

// The keys are queued ahead in the order the menu will ask for them. Three moves down reach the
// trinket, so the empty armour and shield slots keep their rows in the list. After the skull
// refuses to come off, the menu starts again at the top, on the sword.
TEST_F(Gear, the_equipment_menu_takes_gear_off_but_a_cursed_piece_stays) {
    wear("sword", "nothing", "nothing", "skull");
    for (int i = 0; i < 3; ++i) in_menu(SDLK_DOWN);
    in_menu(SDLK_RETURN);  // the skull
    in_menu(SDLK_RETURN);  // yes
    in_menu(SDLK_RETURN);  // the sword
    in_menu(SDLK_DOWN);
    in_menu(SDLK_RETURN);  // no: back to the list
    in_menu(SDLK_RETURN);  // the sword
    in_menu(SDLK_RETURN);  // yes
    in_menu(SDLK_ESCAPE);
    player.wearing_menu();
    EXPECT_TRUE(said("skull is squeezing you tighter and tighter!"));
    EXPECT_EQ(plays_of(sounds::curse_sfx.name()), 1u);
    // The refusal leaves the slot as it was, while the sword both leaves its slot and turns up in
    // the bag, so no piece is lost or doubled.
    EXPECT_EQ(player.trinket, "skull");
    EXPECT_EQ(player.weapon, "nothing");
    EXPECT_EQ(bag.weapons, std::vector<std::string>{"sword"});
    EXPECT_TRUE(said("Brin unequipped sword."));
    EXPECT_TRUE(said("Weapon: sword +3 to attack"));

    // With all four slots empty the menu has to return by itself; no keys are queued for it here.
    wear("nothing", "nothing", "nothing", "nothing");
    lines.clear();
    player.wearing_menu();
    EXPECT_EQ(spoken(), cased({"You have nothing equipped."}));
}

// Pointers to members let one loop run the same checks on all four kinds, so a new kind of gear
// needs a row of its own and no new code.
TEST_F(Gear, each_gear_menu_equips_over_the_worn_piece_and_discards_a_copy) {
    struct Case {
        void (bag_item::*menu)();
        std::vector<std::string> bag_item::*list;
        std::string hero::*slot;
        const char* piece;
        const char* old;
        const char* empty;
    };
    const Case cases[] = {
        {&bag_item::weapons_menu, &bag_item::weapons, &hero::weapon, "axe", "sword",
         "There are no weapons in Brin's inventory."},
        {&bag_item::armor_menu, &bag_item::armor, &hero::armor, "robe", "mail",
         "There is no armor in Brin's inventory."},
        {&bag_item::shields_menu, &bag_item::shields, &hero::shield, "buckler", "gem",
         "There are no shields in Brin's inventory."},
        {&bag_item::trinkets_menu, &bag_item::trinkets, &hero::trinket, "gem", "charm",
         "There are no trinkets in Brin's inventory."},
    };
    for (const Case& c : cases) {
        // A fresh bag for each kind, since the loop compares whole lists and the last kind's
        // pieces must not linger in it.
        bag = bag_item();
        player.*c.slot = c.old;
        bag.*c.list = {c.piece, c.piece};
        lines.clear();
        in_menu(SDLK_RETURN);
        in_menu(SDLK_RETURN);  // Equip
        (bag.*c.menu)();
        EXPECT_EQ(player.*c.slot, c.piece);
        // Of the two copies one is put on and one stays. The piece taken off goes to the end of
        // the same list, which gives the new piece first and the old one after it.
        EXPECT_EQ(bag.*c.list, (std::vector<std::string>{c.piece, c.old})) << c.piece;
        EXPECT_EQ(std::vector<std::string>(spoken().end() - 2, spoken().end()),
                  cased({std::string("Brin unequipped ") + c.old + ".",
                         std::string("Brin equipped ") + c.piece + "."}));

        // With a single copy left, discarding empties the list. The next call to the menu then
        // speaks the line for an empty bag, and no keys are queued for it.
        bag.*c.list = {c.piece};
        in_menu(SDLK_RETURN);
        in_menu(SDLK_DOWN);
        in_menu(SDLK_RETURN);  // Discard
        (bag.*c.menu)();
        EXPECT_TRUE((bag.*c.list).empty());
        EXPECT_TRUE(said(std::string("You toss away ") + c.piece + "."));
        (bag.*c.menu)();
        EXPECT_EQ(spoken().back(), narrator_case(c.empty));
    }
}

// Nothing is worn at first, so the first swap plays just the sword's equip sound. The second plays
// the sword's unequip sound, waits at least half a second and then plays the axe's equip sound;
// the sword goes into the bag and the axe leaves it.
TEST_F(Gear, a_weapon_swap_sounds_and_pauses_only_when_a_weapon_was_worn) {
    bag.weapons = {"sword"};
    bag.swap_gear(player, "sword");
    EXPECT_EQ(played(), std::vector<std::string>{"sfx/data/a.ogg"});
    const double before = game_clock::now();
    bag.weapons = {"axe"};
    // Drops the sound of the first swap, so the pair checked below belongs to the second one.
    mixer::clear_recorded();
    bag.swap_gear(player, "axe");
    EXPECT_EQ(played(), (std::vector<std::string>{"sfx/data/b.ogg", "sfx/data/a.ogg"}));
    EXPECT_GE(game_clock::now() - before, 0.5);
    EXPECT_EQ(bag.weapons, std::vector<std::string>{"sword"});
}

// The name alone is not enough to tell the two gems apart. Without a kind the swap picks the
// trinket and must leave the shield of the same name in the bag; naming "shield" picks the other.
TEST_F(Gear, a_swap_takes_the_piece_only_from_the_list_of_the_kind_put_on) {
    bag.shields = {"gem"};
    bag.trinkets = {"gem"};
    bag.swap_gear(player, "gem");
    EXPECT_EQ(player.trinket, "gem");
    EXPECT_EQ(player.shield, "nothing");
    EXPECT_EQ(bag.shields, std::vector<std::string>{"gem"});
    EXPECT_TRUE(bag.trinkets.empty());

    bag.swap_gear(player, "gem", "shield");
    EXPECT_EQ(player.shield, "gem");
    // The shield slot held "nothing" before the swap. That word marks an empty slot and is not put
    // into the bag as a piece.
    EXPECT_TRUE(bag.shields.empty());
    EXPECT_TRUE(bag.trinkets.empty());
}

// Better means strictly higher: the club's 5 only equals the old sword's 5 and is declined, while
// the axe's 7 is taken. The wand's 9 would win on strength, but its class is mage and Hilda is a
// fighter.
TEST_F(Gear, an_ally_takes_only_better_gear_of_its_class) {
    tables::party_weapons_list = {make_record({{"name", "old sword"}, {"class", "fighter"}, {"str", 5}}),
                                 make_record({{"name", "club"}, {"class", "fighter"}, {"str", 5}}),
                                 make_record({{"name", "axe"}, {"class", "fighter"}, {"str", 7}}),
                                 make_record({{"name", "wand"}, {"class", "mage"}, {"str", 9}})};
    ally_entry hilda =
        ally_entry::from_json({{"name", "Hilda"}, {"class", "fighter"}, {"weapon", "old sword"}});
    player.roster.set("Hilda", hilda);
    player.party = {"Hilda"};
    bag.party_weapons = {"wand", "club", "axe", "axe"};
    struct Case {
        // The two axes share one row in the menu, so the positions are wand 0, club 1 and axe 2
        // although the bag holds four pieces.
        int pick;  // position in the menu of distinct names
        const char* line;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {0, "Hilda has no use for wand and declines it.", {"wand", "club", "axe", "axe"}},
        {1, "Hilda already has something just as good, and declines club.", {"wand", "club", "axe", "axe"}},
        {2, "Hilda gladly accepts axe!", {"wand", "club", "axe", "old sword"}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.pick; ++i) in_menu(SDLK_DOWN);
        in_menu(SDLK_RETURN);
        in_menu(SDLK_RETURN);  // Hilda
        bag.give_item_menu("weapon");
        EXPECT_TRUE(said(c.line)) << c.line;
        EXPECT_EQ(bag.party_weapons, c.left) << c.line;
    }
    // Reads the ally back from the roster, where the change is kept, and not from the local entry
    // the test began with.
    EXPECT_EQ(player.roster.find("Hilda")->slot("weapon"), "axe");

    // Picks a piece but then the row below Hilda, which calls the gift off; the bag must still
    // hold its four pieces.
    in_menu(SDLK_RETURN);
    in_menu(SDLK_DOWN);
    in_menu(SDLK_RETURN);  // Nevermind
    bag.give_item_menu("weapon");
    EXPECT_EQ(bag.party_weapons.size(), 4u);

    bag.give_item_menu("armor");
    EXPECT_EQ(spoken().back(), narrator_case("You aren't holding any armors for your party."));
}

}  // namespace
}  // namespace hero_test
