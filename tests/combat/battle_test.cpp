// The battle loop and the hero's turn, played with scripted keys: the opening, the turn order and
// the first strike, a won fight paying its experience and gold, running away, the battle menu's
// entries, the enemy readout, sleep, quitting and the names of the fighters.
#include "combat/rules.h"
#include "world/maps.h"
#include "tests/combat/combat_fixture.h"

using namespace combat_test;
using namespace gravindor;

namespace {

// Plays battles and single turns against keys queued beforehand, then checks the spoken lines, the
// sounds played and the hero's state. A test queues its key script first, because battle and
// battle_menu read from it before they return; a fight that is neither won nor fled is ended by
// quit_at_next_menu, whose keys make battle throw window::ProgramExit. On top of the state Combat
// sets up afresh, a music hook records each request. Wording is looked up in lines, which a test
// clears between fights, and order in all_lines, which keeps the whole test.
class Battle : public Combat {
  protected:
    // The hook is assigned after Combat's set-up, so this recorder is the one left standing. An
    // entry is the track, a space and the loop count, as in "sfx/music/battle1.ogg -1"; a request
    // without a track leaves just the space and the number.
    void SetUp() override {
        Combat::SetUp();
        hooks::background_music = [this](const std::optional<std::string>& track, int loop) {
            music.push_back(track.value_or("") + " " + std::to_string(loop));
        };
    }
    // Chooses "Quit" and answers "Yes" at the next battle menu.
    void quit_at_next_menu() {
        // End goes to the last entry of the battle menu, the first Return chooses it and the
        // second takes "Yes", on which the question opens.
        in_menu(SDLK_END);
        in_menu(SDLK_RETURN);
        in_menu(SDLK_RETURN);
    }
    // Gives the place of the first match, or all_lines.size() when the line was never said, so a
    // caller must rule that value out before it compares positions. The wanted text goes through
    // narrator_case because the lines are recorded in that form.
    std::size_t index_of(const std::string& line) const {
        std::string want = narrator_case(line);
        auto it = std::find(all_lines.begin(), all_lines.end(), want);
        return it == all_lines.end() ? all_lines.size() : static_cast<std::size_t>(it - all_lines.begin());
    }

    std::vector<std::string> music;
};

// The exception leaves battle by way of the menu, yet both sides must be empty afterwards;
// otherwise the next case would start with the last one's fighters.
TEST_F(Battle, the_opening_names_the_enemies_and_quitting_leaves_nothing_of_the_fight_behind) {
    struct Case {
        std::vector<std::string> names;
        const char* line;
    };
    // One, two and four names cover the verb ("draws" or "draw") and the joining: commas between
    // names, "and" before the last.
    for (const Case& c : {Case{{"Rat"}, "Rat draws near!"}, Case{{"Rat", "Bat"}, "Rat and Bat draw near!"},
                          Case{{"Rat", "Bat", "Newt", "Toad"}, "Rat, Bat, Newt and Toad draw near!"}}) {
        Json records = Json::array();
        for (const std::string& n : c.names) records.push_back(monster_record(n, 10, 1, 0));
        quit_at_next_menu();
        EXPECT_THROW(battle(records), window::ProgramExit);
        EXPECT_TRUE(said(c.line)) << c.line;
        EXPECT_TRUE(player.enemies.empty());
        EXPECT_TRUE(player.allies.empty());
    }
    // The record of plays runs over the whole test, so three fights make three.
    EXPECT_EQ(plays_of("sfx/battle start.ogg"), 3u);
    // The rats' 0 does not beat the hero's agility of 5, so the line about faster enemies stays
    // out.
    EXPECT_FALSE(said("Rat is faster, and strikes first!"));
    ASSERT_FALSE(music.empty());
    // Either track of the fixture's battle_music may be picked, so both are accepted.
    EXPECT_TRUE(music[0] == "sfx/music/battle1.ogg -1" || music[0] == "sfx/music/battle2.ogg -1") << music[0];
}

// An empty list and a null record both return before anything is said or played. The flag is set
// to true first, so a battle that touched it would show.
TEST_F(Battle, no_enemies_means_no_battle) {
    player.last_battle_won = true;
    battle(Json::array());
    battle(Json());
    EXPECT_TRUE(player.last_battle_won);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(plays_of("sfx/battle start.ogg"), 0u);
}

// Down moves from "Yes" to "No". The heading and the health line are then each said twice, once
// before the question and once when the turn starts over, and the second menu is the one that
// quits.
TEST_F(Battle, quit_answered_no_brings_the_whole_turn_back) {
    in_menu(SDLK_END);
    in_menu(SDLK_RETURN);
    in_menu(SDLK_DOWN);
    in_menu(SDLK_RETURN);  // No
    quit_at_next_menu();
    EXPECT_THROW(battle(monster_record("Rat", 10, 1, 0)), window::ProgramExit);
    EXPECT_EQ(count_said("Make a selection"), 2);
    EXPECT_EQ(count_said("Health: 30 / 30"), 2);
}

// Speeds of 200 and 300 stand against the hero's agility of 5. The enemies strike before the first
// menu opens, so the hero gets 1000 health to live until the quitting keys are read. Two names may
// come in either order; one name takes the singular wording.
TEST_F(Battle, faster_enemies_are_announced_once_in_the_first_round) {
    player.hp = {1000, 1000};
    quit_at_next_menu();
    EXPECT_THROW(battle(Json::array({monster_record("Rat", 10, 1, 200), monster_record("Bat", 10, 1, 300)})),
                 window::ProgramExit);
    EXPECT_TRUE(said("Bat and Rat are all faster, and strike first!") ||
                said("Rat and Bat are all faster, and strike first!"));

    lines.clear();
    quit_at_next_menu();
    EXPECT_THROW(battle(monster_record("Rat", 10, 1, 200)), window::ProgramExit);
    EXPECT_TRUE(said("Rat is faster, and strikes first!"));
}

// With agility and speeds at 0 all are tied. A random choice among three fighters would give this
// order one time in six, so twenty rounds in a row rule out luck. The fallen bat stays in
// player.enemies and still must not be listed.
TEST_F(Battle, turns_go_by_initiative_and_ties_keep_the_hero_allies_enemies_order) {
    player.agility = 0;
    monster_ptr ally = std::make_shared<monster>(monster_record("Wren", 10, 1, 0), "ally", false);
    player.allies.push_back(ally);
    monster_ptr rat = add_enemy(monster_record("Rat", 10, 1, 0));
    monster_ptr fallen = add_enemy(monster_record("Bat", 10, 1, 0));
    fallen->hp[0] = 0;
    for (int i = 0; i < 20; ++i) {
        std::vector<fighter> order = battle_turn_order();
        ASSERT_EQ(order.size(), 3u) << "the fallen are no candidates";
        EXPECT_TRUE(order[0].is_hero());
        EXPECT_EQ(order[1], fighter(ally));
        EXPECT_EQ(order[2], fighter(rat));
    }
    rat->attack_speed = 50;
    EXPECT_EQ(battle_turn_order()[0], fighter(rat));
}

// The numbers count places in the list passed in, not in player.enemies: one pair of twins numbers
// everyone, so the rat becomes "Enemy 3", while g1 beside the rat keeps its plain name although g2
// is still in the fight.
TEST_F(Battle, names_are_told_apart_only_when_two_are_the_same) {
    monster_ptr g1 = add_enemy(monster_record("Goblin", 10));
    monster_ptr g2 = add_enemy(monster_record("Goblin", 10));
    monster_ptr rat = add_enemy(monster_record("Rat", 10));
    EXPECT_EQ(disambiguate_names({g1, g2, rat}),
              (std::vector<std::string>{"Enemy 1: Goblin", "Enemy 2: Goblin", "Enemy 3: Rat"}));
    EXPECT_EQ(disambiguate_names({g1, rat}), (std::vector<std::string>{"Goblin", "Rat"}));
    EXPECT_EQ(disambiguate_names({g2}), (std::vector<std::string>{"Goblin"}));
    EXPECT_EQ(display_name(fighter(player)), player.title());
}

// Enemies of one name met together are told apart in every line the fight makes of them (the
// opening names them as the blows do): each by an adjective of its own while the record has
// enough, else by its number.
TEST_F(Battle, enemies_of_one_name_each_get_their_own_adjective_or_number) {
    struct Case {
        std::vector<std::string> names;
        Json adjectives;
        std::vector<std::string> lines;  // any one of them
    };
    // Two adjectives for two slimes can fall either way round, hence two accepted lines, with "a"
    // or "an" following the adjective. One adjective for three slimes is shared and numbers are
    // added. With none the number stands alone, and different names need neither.
    const std::vector<Case> cases = {
        {{"Green Slime", "Green Slime"},
         {"squelchy", "oozing"},
         {"an oozing Green Slime and a squelchy Green Slime draw near!",
          "a squelchy Green Slime and an oozing Green Slime draw near!"}},
        {{"Green Slime", "Green Slime", "Green Slime"},
         {"squelchy"},
         {"a squelchy Green Slime 1, a squelchy Green Slime 2 and a squelchy Green Slime 3 draw near!"}},
        {{"Goblin", "Goblin"}, Json::array(), {"Goblin 1 and Goblin 2 draw near!"}},
        {{"Goblin", "Rat"}, Json::array(), {"Goblin and Rat draw near!"}},
    };
    player.hp = {1000, 1000};
    for (const Case& c : cases) {
        Json records = Json::array();
        for (const std::string& n : c.names)
            records.push_back(monster_record(n, 10, 1, 0, 0, {{"adjectives", c.adjectives}}));
        // Without this a line from an earlier case could satisfy the check.
        lines.clear();
        quit_at_next_menu();
        EXPECT_THROW(battle(records), window::ProgramExit);
        EXPECT_TRUE(std::any_of(c.lines.begin(), c.lines.end(), [&](const std::string& l) {
            return said(l);
        })) << c.lines.front();
    }
}

// The rat has 1 health and pays 7 experience, which is the first threshold in the fixture's
// xp_chart, so this one win is just enough for level 2.
TEST_F(Battle, a_won_fight_pays_experience_and_gold_and_a_poisoned_victor_still_takes_its_tick) {
    player.agility = 40;
    player.poison = 1;
    player.stopped = 1;
    player.feinted = 3;
    // Ten attacks are queued for one blow because a strike can miss; keys left over do no harm to
    // the checks.
    for (int i = 0; i < 10; ++i) in_menu(SDLK_RETURN);  // Attack
    battle(monster_record("Rat", 1, 1, 0, 0, {{"xp", 7}, {"gold", 5}}));

    EXPECT_TRUE(player.last_battle_won);
    EXPECT_EQ(player.level, 2);
    EXPECT_EQ(bag.gold, 5);
    EXPECT_TRUE(said("You have advanced to level 2!"));
    EXPECT_TRUE(said("You gained 7 experience points and 5 gold coins."));
    // The damage may be 1, 2 or 3. An amount never spoken yields all_lines.size(), so the minimum
    // is the earliest tick of any amount, and it stays at the size only if there was none. Being
    // the earliest, it also shows that no tick came before the win.
    std::size_t tick = all_lines.size();
    for (int d = 1; d <= 3; ++d)
        tick = std::min(tick, index_of("Brin took " + std::to_string(d) + " damage from poison."));
    ASSERT_LT(tick, all_lines.size());
    EXPECT_GT(tick, index_of("You have advanced to level 2!")) << "the tick follows the winning blow";
    EXPECT_EQ(player.kills["Rat"], 1);
    EXPECT_TRUE(player.allies.empty());
    EXPECT_FALSE(player.moving);
    EXPECT_EQ(player.stopped, 0);
    EXPECT_LT(player.feinted, 3) << "the hero's own turns wore the condition down";
}

// Agility 1000 against speeds of 1 favours the escape, and fifteen tries allow for failed ones.
// The enemies' 500 health keeps them from falling first. The map's bg_music must be the last track
// requested, and the rat's 7 experience must not be paid.
TEST_F(Battle, running_away_ends_the_fight_without_rewards) {
    grid_map& town =
        build_map(std::make_shared<Json>(Json{{"name", "Town"}, {"bg_music", "sfx/music/town.ogg"}}));
    player.location = &town;
    player.agility = 1000;
    player.hp = {1000, 1000};
    for (int i = 0; i < 15; ++i) choose(2);  // Run away
    battle(Json::array({monster_record("Rat", 500, 1, 1, 0, {{"xp", 7}}), monster_record("Bat", 500, 1, 1)}));

    EXPECT_TRUE(player.enemies.empty());
    EXPECT_FALSE(player.last_battle_won);
    EXPECT_EQ(player.xp, 0);
    EXPECT_TRUE(said("Brin managed to escape."));
    EXPECT_EQ(plays_of("sfx/battle win.ogg"), 1u) << "the first enemy's death sound, once";
    EXPECT_EQ(music.back(), "sfx/music/town.ogg -1");
}

// The number also replaces the name inside the description: the record says "A Goblin of the
// test." and the readout "A Goblin 1 of the test." The second "Make a selection" is the menu
// coming back, which the quitting keys then answer.
TEST_F(Battle, the_enemy_readout_tells_twins_apart_and_brings_the_menu_back) {
    player.hp = {1000, 1000};
    choose(3);  // Look at the enemy
    quit_at_next_menu();
    Json goblin = monster_record("Goblin", 10, 1, 0);
    EXPECT_THROW(battle(Json::array({goblin, goblin, monster_record("Rat", 10, 1, 0)})),
                 window::ProgramExit);
    EXPECT_TRUE(said("Goblin 1 (Excellent health) A Goblin 1 of the test."));
    EXPECT_TRUE(said("Goblin 2 (Excellent health) A Goblin 2 of the test."));
    EXPECT_TRUE(said("Rat (Excellent health) A Rat of the test."));
    EXPECT_EQ(count_said("Make a selection"), 2);
}

// Calls battle_menu directly, so a single turn runs without the loop around it. With fleeing
// barred and nothing to cast or use, four entries remain and no magic line is read.
TEST_F(Battle, the_menu_offers_only_what_can_be_done) {
    player.no_flee = true;
    add_enemy(monster_record("Rat", 10));
    in_menu(SDLK_RETURN);
    battle_menu();
    EXPECT_TRUE(said("Attack (1 of 4)"));
    EXPECT_FALSE(said("Magic: 0 / 0"));

    // Together these changes raise the menu from four entries to nine; a change to any of them, or
    // to the fixture's tables, can shift the count.
    player.no_flee = false;
    player.mp = {4, 10};
    player.hp = {20, 30};
    player.spells = {"heal"};
    bag.items = {"a red potion"};
    bag.treasures = {"the Silver Harp"};
    add_enemy(monster_record("Clay Golem", 10, 1, 0, 0, {{"only_hurt_asleep", true}}));
    player.allies.push_back(std::make_shared<monster>(monster_record("Wren", 10), "ally", false));
    lines.clear();
    in_menu(SDLK_DOWN);
    in_menu(SDLK_RETURN);  // Defend
    battle_menu();
    EXPECT_TRUE(said("Attack (1 of 9)"));
    EXPECT_TRUE(said("Magic: 4 / 10"));
    EXPECT_TRUE(player.defending);
}

// Sleep goes 3, 2, 1 over the first two turns, for which no key is queued because they open no
// menu. The third brings it to 0 and goes on to the menu, so its choice is queued only then.
TEST_F(Battle, a_sleeping_hero_snores_through_its_turns_and_wakes_on_the_last) {
    add_enemy(monster_record("Rat", 10));
    player.sleeping = 3;
    battle_menu();
    battle_menu();
    EXPECT_EQ(count_said("You are asleep."), 2);
    EXPECT_EQ(plays_of("sfx/snoring.ogg"), 2u);
    choose(1);  // Defend
    battle_menu();
    EXPECT_TRUE(said("You wake up!"));
    EXPECT_EQ(player.sleeping, 0);
    EXPECT_TRUE(player.defending) << "waking, the hero acts in the same turn";
}

// A maximum of 100 makes each health value its own percentage. The cases sit on the edges: 19 and
// 20, 59 and 60, 80 and 81. Health above the maximum, 150, still reads as excellent. Setting mp
// adds the closing magic sentence.
TEST_F(Battle, health_words_follow_the_share_of_health_left) {
    monster_ptr m = add_enemy(monster_record("Goblin", 100));
    m->mp = std::array<int, 2>{3, 9};
    struct Case {
        int hp;
        const char* words;
    };
    for (const Case& c :
         {Case{19, "dying"}, Case{20, "badly hurt"}, Case{59, "bleeding"}, Case{60, "a little banged up"},
          Case{80, "a little banged up"}, Case{81, "Excellent health"}, Case{150, "Excellent health"}}) {
        m->hp[0] = c.hp;
        EXPECT_EQ(battle_title(*m),
                  std::string("Goblin (") + c.words + ") A Goblin of the test. Magic: 3 / 9.");
    }
}

// A lone living target is returned without a word or a key. With two the menu opens, and Escape
// gives an empty fighter that tests false. Once the rat has fallen the bat is again the sole
// choice, so no key is queued for the last call.
TEST_F(Battle, target_menus_are_skipped_when_there_is_no_choice) {
    monster_ptr rat = add_enemy(monster_record("Rat", 10));
    EXPECT_EQ(pick_player_target(), fighter(rat));
    EXPECT_TRUE(pick_ally_target().is_hero());
    EXPECT_TRUE(lines.empty());

    add_enemy(monster_record("Bat", 10));
    in_menu(SDLK_ESCAPE);
    EXPECT_FALSE(pick_player_target());
    rat->hp[0] = 0;
    EXPECT_EQ(pick_player_target().name(), "Bat");
}

}  // namespace
