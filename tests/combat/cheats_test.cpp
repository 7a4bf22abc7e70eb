// The cheat menu's words and the active cheats: the holiday words, "clear", the table's words, the
// effects that stay on, the once-only ones, the level and spell cheats, and the gear cheat.
#include "combat/cheats.h"
#include "party/party.h"
#include "tests/combat/combat_fixture.h"

using namespace combat_test;
using namespace gravindor;

namespace {

// Types words into the cheat menu and checks what they leave in player.cheats, the bag, the hero
// and the party. A word found in tables::cheat_codes puts its effect key into player.cheats, and
// do_cheat then acts on the keys in that list; some tests skip the menu, fill the list themselves
// and call do_cheat. Holiday words and "clear" go through two hooks, which the fixture replaces to
// record the season in seasons. Each test starts from the state and the small tables of Combat, on
// which the expected counts rest.
class Cheats : public Combat {
  protected:
    void SetUp() override {
        Combat::SetUp();
        // An entry is the typed word, the effect key and the spoken line. "oddity" carries a key
        // that do_cheat has no effect for, and "twice" stands in the table two times to settle
        // which entry is used.
        tables::cheat_codes = Json::parse(R"([
            ["ironheart", "max_hp", "Your heart beats like a war drum."],
            ["wellspring", "max_mp", "A wellspring opens."],
            ["dragonhoard", "max_gold", "Gold pours from the sky."],
            ["skeletonkey", "max_keys", "Keys."],
            ["armoury", "mbsgearhoard", "The armoury opens."],
            ["ascend", "max_levels", "Years settle on you."],
            ["grimoire", "max_spells", "Pages turn."],
            ["oddity", "no_such_effect", "Something odd."],
            ["twice", "max_keys", "First line."],
            ["twice", "max_gold", "Second line wins."]])");
        // Both hooks write to one list, so their order can be checked too; "calendar" is this
        // fixture's own mark for a call of the clearing hook.
        combat_hooks::holiday_set_cheat = [this](const std::string& mode) { seasons.push_back(mode); };
        combat_hooks::holiday_clear_cheat = [this] { seasons.push_back("calendar"); };
    }
    // The word and its Return are queued before cheat_menu is called, since the call returns only
    // after it has dealt with them.
    void enter(const std::string& word) {
        keys->after_reads(3).type(word);
        keys->press(SDLK_RETURN);
        cheat_menu();
    }

    std::vector<std::string> seasons;
};

// These words are not in the table from SetUp; the menu knows them itself. The max_keys already in
// the list is the probe: do_cheat would have raised the keys from 0 to 100.
TEST_F(Cheats, holiday_words_force_a_season_and_leave_the_cheats_alone) {
    player.cheats = {"max_keys"};
    enter("plowtindrux");
    enter("harnefolky");
    enter("vimbrelqo");
    EXPECT_EQ(seasons, (std::vector<std::string>{"christmas", "halloween", "none"}));
    EXPECT_TRUE(said("The holidays are switched off."));
    EXPECT_EQ(player.cheats, (std::vector<std::string>{"max_keys"}));
    EXPECT_EQ(bag.keys, 0) << "do_cheat does not run for a holiday word";
    EXPECT_EQ(plays_of("sfx/levelup.ogg"), 3u);
}

// Words are matched by case: "clear" empties the list and calls the clearing hook once, while
// "Clear" finds no match and gets the error sound.
TEST_F(Cheats, clear_empties_the_list_and_gives_the_season_back_but_Clear_is_just_a_word) {
    player.cheats = {"max_hp", "max_gold"};
    enter("clear");
    EXPECT_TRUE(player.cheats.empty());
    EXPECT_EQ(seasons, (std::vector<std::string>{"calendar"}));
    EXPECT_TRUE(said("All cheats cleared."));
    EXPECT_EQ(plays_of("sfx/menu clear.ogg"), 1u);
    enter("Clear");
    EXPECT_TRUE(said("Nope, not a valid cheat code!"));
    EXPECT_EQ(plays_of("sfx/error.ogg"), 1u);
}

TEST_F(Cheats, a_table_word_adds_its_key_says_its_line_and_acts_at_once) {
    enter("dragonhoard");
    EXPECT_EQ(player.cheats, (std::vector<std::string>{"max_gold"}));
    EXPECT_TRUE(said("Gold pours from the sky."));
    EXPECT_EQ(bag.gold, 1000000);
    bag.gold = 3;
    do_cheat();
    EXPECT_EQ(bag.gold, 1000000) << "spending is undone at the next call";

    // Had the first entry been taken, "max_keys" would now be at the back of the list.
    enter("twice");
    EXPECT_TRUE(said("Second line wins."));
    EXPECT_EQ(player.cheats.back(), "max_gold") << "the last entry with the word wins";

    enter("oddity");
    EXPECT_EQ(player.cheats.back(), "no_such_effect");
    do_cheat();
    EXPECT_EQ(player.cheats.back(), "no_such_effect") << "an unknown key waits for clear";
}

// Current values rise to the maximum and no further: the hero goes from 2 to 30 and Wren from 3 to
// 40. Tam has no maximum, so his health stays 5 and his mp stays unset, yet he gets the gold.
// "Nobody" is in the party without a roster entry and must be passed over.
TEST_F(Cheats, the_lasting_effects_refill_the_hero_and_the_party) {
    ally_entry wren;
    wren.name = "Wren";
    wren.hp = Number(3);
    wren.max_hp = Number(40);
    wren.mp = Number(1);
    wren.max_mp = Number(12);
    player.roster.set("Wren", wren);
    ally_entry tam;
    tam.name = "Tam";
    tam.hp = Number(5);
    player.roster.set("Tam", tam);
    player.party = {"Wren", "Tam", "Nobody"};
    player.hp = {2, 30};
    player.mp = {0, 8};
    player.cheats = {"max_hp", "max_mp", "max_keys", "max_gold"};
    do_cheat();
    EXPECT_EQ(player.hp[0], 30);
    EXPECT_EQ(player.mp[0], 8);
    EXPECT_EQ(bag.keys, 100);
    EXPECT_EQ(player.roster.find("Wren")->hp->value(), 40);
    EXPECT_EQ(player.roster.find("Wren")->mp->value(), 12);
    EXPECT_EQ(player.roster.find("Tam")->hp->value(), 5) << "no max_hp, no refill";
    EXPECT_FALSE(player.roster.find("Tam")->mp.has_value());
    EXPECT_EQ(player.roster.find("Tam")->gold->value(), 1000000);
}

// The fixture's table has 13 spells. Without firebreath 12 remain, and the exact size also shows
// that the "heal" known beforehand was not added again. The key stays in the list, but a second
// call finds nothing missing and says nothing.
TEST_F(Cheats, the_spell_cheat_teaches_every_missing_spell_once_but_not_fire_breath) {
    player.spells = {"heal"};
    enter("grimoire");
    EXPECT_EQ(player.spells.size(), tables::spell_list.size() - 1);
    EXPECT_EQ(std::count(player.spells.begin(), player.spells.end(), "firebreath"), 0);
    EXPECT_TRUE(said("You learned bolt!"));
    EXPECT_FALSE(said("You learned heal!"));
    lines.clear();
    do_cheat();
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(player.cheats, (std::vector<std::string>{"max_spells"}));
}

// Entering the word already runs do_cheat once, which lifts the hero and leaves the key in place.
// It is the next call, made at level 30, that removes it.
TEST_F(Cheats, the_level_cheat_lifts_the_hero_to_30_and_then_leaves) {
    enter("ascend");
    EXPECT_EQ(player.level, 30);
    EXPECT_EQ(player.cheats, (std::vector<std::string>{"max_levels"}));
    do_cheat();
    EXPECT_TRUE(player.cheats.empty()) << "at level 30 the key is taken out before it acts";

    // The fixture's xp_chart names "bolt" as a spell to learn, so lines from the climb are dropped
    // before the check that it is not announced.
    lines.clear();
    // At level 30 max_spells goes the same way as max_levels: the word is accepted and its line
    // spoken, but the key is gone when the menu returns. In the lower-level test above it stays.
    enter("grimoire");
    EXPECT_TRUE(said("Pages turn."));
    EXPECT_FALSE(said("You learned bolt!"));
    EXPECT_TRUE(player.cheats.empty());
}

// An empty list must not move the game clock at all. One key is enough for the pause of at least 5
// milliseconds, even a key without an effect.
TEST_F(Cheats, an_empty_list_returns_at_once_and_any_key_ends_with_a_short_pause) {
    double started = game_clock::now();
    do_cheat();
    EXPECT_EQ(game_clock::now(), started);
    player.cheats = {"no_such_effect"};
    do_cheat();
    EXPECT_GE(game_clock::now() - started, 0.005);
}

// The sword already carried is not doubled, and the "nothing" entries of the gear tables stay out.
// Of the five bag items the quest letter is left behind, so four arrive. The medallion comes along
// although it is in cursed_list. The key is removed in the same call.
TEST_F(Cheats, the_gear_cheat_fills_the_bag_once_without_quest_items_or_nothing) {
    bag.weapons = {"a short sword"};
    player.cheats = {"mbsgearhoard"};
    do_cheat();
    EXPECT_TRUE(player.cheats.empty());
    EXPECT_EQ(bag.weapons, (std::vector<std::string>{"a short sword"}));
    EXPECT_EQ(bag.armor, (std::vector<std::string>{"a leather coat"}));
    EXPECT_EQ(bag.trinkets, (std::vector<std::string>{"a skull medallion"}));
    EXPECT_EQ(bag.treasures, (std::vector<std::string>{"the Silver Harp"}));
    EXPECT_EQ(std::count(bag.items.begin(), bag.items.end(), "a sealed letter"), 0);
    EXPECT_EQ(bag.items.size(), tables::bag_items_list.size() - 1);
    cheat_gear();
    EXPECT_EQ(bag.items.size(), tables::bag_items_list.size() - 1) << "without the key nothing happens";
}

// The axes settle the choice by strength: 9 beats 4, the twin axe ties at 9 but comes later, the
// legend's 99 does not count without a price, and the wand belongs to another class.
TEST_F(Cheats, hired_companions_wear_the_best_priced_gear_of_their_class) {
    tables::party_weapons_list = table_of(Json::parse(R"([
        {"name": "a plain axe", "class": "fighter", "str": 4, "price": 10},
        {"name": "a great axe", "class": "fighter", "str": 9, "price": 90},
        {"name": "a twin axe", "class": "fighter", "str": 9, "price": 0},
        {"name": "a legend", "class": "fighter", "str": 99},
        {"name": "a wand", "class": "mage", "str": 20, "price": 5}])"));
    // Neither tunic nor vest has a stat to compare. The tunic is taken as the first, although the
    // vest costs more.
    tables::party_armor_list = table_of(Json::parse(R"([
        {"name": "a tunic", "class": "fighter", "price": 3},
        {"name": "a vest", "class": "fighter", "price": 4}])"));
    tables::party_shields_list = {};
    tables::party_trinkets_list = {};
    ally_entry hired;
    hired.name = "Tam";
    hired.cls = std::optional<std::string>("fighter");
    hired.shield = "a buckler";
    player.roster.set("Tam", hired);
    ally_entry story;
    story.name = "Princess Hilda";
    // The class would fit the axes, but a special companion's gear is left as it is.
    story.special = true;
    story.cls = std::optional<std::string>("fighter");
    player.roster.set("Princess Hilda", story);
    player.party = {"Tam", "Princess Hilda"};
    player.weapon = "a short sword";

    cheat_gear_party();
    const ally_entry& tam = *player.roster.find("Tam");
    EXPECT_EQ(tam.slot("weapon"), "a great axe") << "the first of the best, never the unpriced one";
    EXPECT_EQ(tam.slot("armor"), "a tunic") << "without the stat the first candidate";
    EXPECT_EQ(tam.slot("shield"), "a buckler") << "no candidate keeps what is worn";
    EXPECT_EQ(player.roster.find("Princess Hilda")->slot("weapon"), "nothing");
    EXPECT_EQ(player.weapon, "a short sword");
}

}  // namespace
