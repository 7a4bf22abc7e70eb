// The demo world's main quest as a player plays it, from a new game to the queen's last scene: the
// three chests of the throne room and the sword, Oswin's letter and the journal, the chronicler's
// save restored from the pause menu, two companions from Captain Rowan, wolfsbane, holy water and
// an antidote at Odo's counter, a jerkin from Greta, the King's road and its wolf pack, Brother
// Arbourne and the key in Glimmerdeep, a night at the crossroads, the barrow, the Hollow Warden,
// the iron door, the emerald and its light, a second night at the crossroads, and home to the
// throne room. The hero walks by the arrow keys (turning, then holding the up arrow), reads down
// each menu to the entry wanted, fights every fight by keys and, between fights, cures poison and
// heals when hurt, as a player does. Beside it: the creatures of each step of the way, met by a party
// as the quest makes it, and the lantern-keeper's save at the crossroads, restored.
#include <algorithm>
#include <iomanip>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "tests/journeys/demo_quest.h"

namespace journeys {
namespace {

int journal_stage(const std::string& quest) {
    for (const QuestStage& q : player.quests)
        if (q.name == quest) return q.stage;
    return 0;
}

TEST_F(DemoQuest, a_new_hero_plays_the_main_quest_by_the_keys_from_the_throne_room_to_the_queens_last_scene) {
    new_game("aria");
    // Walking there leaves the hero facing each of the first two chests.
    out_of_the_throne_room();

    step("Oswin's letter in the journal").after(0.5).press(SDLK_j);
    press_after("the quests", "Quest information (1 of 3)");
    press_after("the quest the letter began", "The Prince's Trail (2 of 2)");
    press_after("closing the journal", "Press any key to continue.", SDLK_SPACE);
    keys->after(0.5).press(SDLK_ESCAPE);
    walk_through("down the great hall and out of the castle gate", 1, {10, 0}, 2);
    walk("to the chronicler", 2, {20, 25});
    then_walk(2, {20, 11});
    then_walk(2, {19, 11});
    keys->after(0.3).press(SDLK_RIGHT).after(0.3).press(SDLK_RIGHT).after(1.0).press(SDLK_RETURN);
    press_after("saving", "Save your game?");
    press_after("going on", "Continue?");
    step_after("the pause menu",
               "Of course, of course, the life of the adventurer calls you. Go now and may fortune smile "
               "upon you.")
        .after(0.5)
        .press(SDLK_ESCAPE);
    step_after("loading from the pause menu", "Pause Menu").after(0.3);
    for (int i = 0; i < 7; ++i) keys->press(SDLK_DOWN).after(0.3);
    keys->press(SDLK_RETURN);
    press_after("the save to load", "Load a saved game (1 of 3)");
    step_after("back in Emberwick",
               "Restoring Aria's adventure. Location: Emberwick. Time: morning 6:00 A.M.")
        .after(1.0)
        .press(SDLK_UNKNOWN);
    read_on();

    walk("to Captain Rowan", 2, {{20, 11}, {20, 13}, {20, 24}, {25, 24}, {25, 23}, {27, 23}});
    enter("hiring two companions", {"Recruit a party member", " fighter (", "Yes", "Recruit a party member",
                                    " healer (", "Yes", "Cancel"});
    walk("to Odo's counter", 2, {{25, 23}, {25, 24}, {20, 24}, {20, 13}, {16, 13}, {16, 16}});
    enter("wolfsbane, holy water and an antidote for the road",
          {"Buy", "wolfsbane", "#2", "Yes", "Buy", "holy water", "#1", "Yes", "Buy", "antidote", "#1", "Yes", "Cancel"});
    walk("to Greta's counter", 2, {{16, 13}, {24, 13}, {24, 9}});
    enter("a leather jerkin", {"Buy", "leather jerkin", "#1", "Yes", "Cancel"});
    press_and_choose("wearing the jerkin", SDLK_e, {"Armor", "a leather jerkin", "Equip"});
    walk("to the south gate", 2, {{24, 13}, {12, 13}, {12, 4}, {16, 4}});
    walk_through("out into the Vale", 2, {16, 0}, 3);
    step("counting the purse", [this] {
        purse_at_the_gate = bag.gold;
        return true;
    }).press(SDLK_UNKNOWN);
    walk("down the King's road", 3, {30, 30});
    walk_through("west to Glimmerdeep", 3, {6, 30}, 5);
    walk("to Brother Arbourne", 5, {{5, 1}, {5, 3}});
    enter("the letter for Arbourne");
    journal_at("the letter read");
    walk("to the crevice", 5, {{1, 3}, {1, 5}});
    enter("the crevice");
    walk("to the cave mouth", 5, {12, 5});
    walk_through("out of the cave", 5, {12, 0}, 3);
    walk("to the lantern-keeper", 3, {28, 30});
    face("up");
    room_price_in_the_purse();
    enter("a night at the crossroads", {"Yes", "Yes", "Yes"});
    walk("down to the Ashen hills", 3, {30, 8});
    walk_through("to the barrow door", 3, {45, 8}, 4);
    walk("to the Hollow Warden", 4, {10, 15});
    enter("the Hollow Warden");
    use_if(
        "lifting the Warden's curse", [] { return has_flag("warden_defeated"); },
        [] { return is_cursed(fighter(player)) != 0; }, "holy water");
    journal_at("the Warden fallen");
    walk_through("through the iron door", 4, {10, 21}, 6);
    walk("to the sarcophagus", 6, {5, 6});
    enter("the sarcophagus");
    journal_at("the emerald taken");
    walk_and_choose("into the emerald's light", 6, {5, 3}, {"Let the light"});
    press_and_choose("wolfsbane for the way home", SDLK_i, {"Items", "wolfsbane", "Use"});
    walk("back to the lantern-keeper", 3, {{45, 11}, {30, 11}, {30, 30}, {28, 30}});
    face("up");
    room_price_in_the_purse();
    enter("a second night at the crossroads", {"Yes", "Yes", "Yes"});
    walk_through("up the King's road to Emberwick", 3, {30, 56}, 2);
    walk("up through the town", 2, {{16, 4}, {12, 4}, {12, 13}, {16, 13}, {20, 13}, {20, 25}, {16, 25}});
    walk_through("up to the castle", 2, {16, 26}, 1);
    walk_through("up the stair to the throne room", 1, {10, 14}, 0);
    step("quitting in the throne room", [] { return has_flag("emerald_returned"); })
        .after(1.0)
        .chord(SDLK_LALT, SDLK_F4);

    // The longest step, the King's road with its fights, takes some 140 s of the game's clock.
    EXPECT_EQ(play(600), 0);
    RecordProperty("key_presses", key_presses);
    expect_said("the oak chest", "You found 150 gold!");
    expect_said("the painted chest", "You gained a red potion! (3)");
    expect_said("the iron-bound chest", "You gained a short sword!");
    expect_said("taking up the sword", "Aria equipped a short sword.");
    expect_said("out through the great doors",
                "Ah, Squire Aria! Her Majesty said you would come down. I am Oswin, the Lord Chamberlain.");
    expect_said("out through the great doors", "You gained a sealed letter!");
    expect_said("the quests", "The Prince's Trail (2 of 2)");
    expect_said("down the great hall and out of the castle gate", "Entering the gatehouse");
    expect_said("saving", "Squire Aria's adventure has been saved.");
    expect_said("the save to load",
                "Restoring Aria's adventure. Location: Emberwick. Time: morning 6:00 A.M.");
    for (const char* line : {"You paid 30 gold.", "You gained a sprig of wolfsbane! (2)", "You paid 40 gold.",
                             "You gained a bottle of holy water!", "You paid 12 gold."})
        expect_said("wolfsbane, holy water and an antidote for the road", line);
    expect_said("a leather jerkin", "You paid 45 gold.");
    expect_said("out into the Vale",
                "You leave Emberwick by the south gate and come out into the Vale of Gravindor.");
    expect_said("down the King's road",
                "Yellow eyes glint between the trees on both sides of the road. The pack has found you!");
    expect_said("down the King's road",
                "You reach the crossroads in the heart of the Thornwood. A lantern creaks on its post.");
    expect_said("the letter for Arbourne", "A letter from Oswin? Let me see. Oh. Oh, that foolish boy.");
    for (const char* night : {"a night at the crossroads", "a second night at the crossroads"})
        expect_said(night, "You head down the hall and find your room.");
    expect_said("to the barrow door",
                "As you reach for the barrow door, the ground heaves. Bony hands claw up through the grave dirt!");
    expect_said("the Hollow Warden", "Another child of Corwin. The last one begged.");
    expect_said("the Hollow Warden",
                "The green fire in the empty helm gutters and goes out. Somewhere to the east, iron bars groan and "
                "bend.");
    expect_said("through the iron door",
                "The iron door swings open on silent hinges, and you enter the Vault of the Emerald.");
    expect_said("the sarcophagus", "You gained the Earth Emerald!");
    expect_said("into the emerald's light", "The light closes around you, warm as a hearth.");
    expect_said("up the stair to the throne room", "You have found it. The Earth Emerald, after three hundred years.");
    expect_said("up the stair to the throne room",
                "You have done what none of my soldiers could. I name you a knight of Gravindor, Knight Aria.");

    EXPECT_EQ(purse_at_the_gate, 3) << "150 gold from the oak chest; 20 for the companions, 82 at Odo's, 45 at Greta's";
    using Stages = std::pair<int, int>;  // Chaos Rising, The Prince's Trail
    EXPECT_EQ(journal["the letter read"], Stages(1, 2));
    EXPECT_EQ(journal["the Warden fallen"], Stages(1, 3));
    EXPECT_EQ(journal["the emerald taken"], Stages(2, 3));
    EXPECT_EQ(Stages(journal_stage("Chaos Rising"), journal_stage("The Prince's Trail")), Stages(3, 3));
    for (const char* flag : {"wolf_pack_routed", "read_oswins_letter", "warden_defeated", "emerald_returned"})
        EXPECT_TRUE(has_flag(flag)) << flag;
    EXPECT_EQ(player.rank, std::optional<std::string>("Knight"));
    EXPECT_GE(player.level, 5);
    EXPECT_EQ(player.weapon, "a short sword");
    EXPECT_EQ(player.armor, "a leather jerkin");
    EXPECT_GE(player.party.size(), 1u) << "a companion came home";
    EXPECT_NE(std::find(bag.treasures.begin(), bag.treasures.end(), "the Earth Emerald"), bag.treasures.end());
    EXPECT_EQ(player.map, 0);
}

// A hero the Hollow Warden curses: the fight's end tells him that the curse stays and who lifts it,
// the castle gate turns him away as its guard does, Sister Ilse lifts it in the chapel, and the gate
// then lets him through to the queen. The Warden here casts its curse and nothing else, and the hero
// is strong enough to outlast it alone.
TEST_F(DemoQuest, a_hero_the_warden_curses_hears_who_lifts_it_has_it_lifted_at_the_chapel_and_reaches_the_queen) {
    new_game("aria");
    read_on();
    bool cursed_after_the_fight = false;
    place("before the Hollow Warden", 4, 10, 15, "up", [this] {
        if (!said_since("Throne room", npos)) return false;
        Json& warden = *tables::monsters_by_id.at("unholy2");
        warden["spells"] = Json::array({"curse"});
        warden["abilities"] = Json::array();
        warden["ap"] = 4;
        player.strength = 14;
        player.agility = 12;
        player.hp = {400, 400};
        player.weapon = "a short sword";
        bag.keys = 1;  // Arbourne's key to the iron door
        return true;
    });
    enter("the Hollow Warden");
    step("after the fight", [&cursed_after_the_fight] {
        if (!has_flag("warden_defeated") || !settled()) return false;
        cursed_after_the_fight = is_cursed(fighter(player)) != 0;
        return true;
    }).press(SDLK_UNKNOWN);
    walk_through("through the iron door", 4, {10, 21}, 6);
    walk("to the sarcophagus", 6, {5, 6});
    enter("the sarcophagus");
    walk_and_choose("into the emerald's light", 6, {5, 3}, {"Let the light"});
    place("before the castle gate", 2, 16, 25, "up", [] { return settled(); });
    step("turned away at the castle gate", [] { return settled(); }).after(1.0).press(SDLK_UP);
    place("in the chapel yard", 2, 5, 4, "up", [this] {
        return said_since("Press any key to continue.", marks.size() - 1) && settled();
    });
    walk("to Sister Ilse", 2, {5, 8});
    face("up");
    enter("Sister Ilse");
    place("before the castle gate again", 2, 16, 25, "up", [] { return settled(); });
    walk_through("up to the castle", 2, {16, 26}, 1);
    walk_through("up the stair to the throne room", 1, {10, 14}, 0);
    step("quitting in the throne room", [] { return has_flag("emerald_returned") && settled(); })
        .after(1.0)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(600), 0);
    EXPECT_TRUE(cursed_after_the_fight) << "the Warden's curse held after the fight";
    expect_said("the Hollow Warden",
                "And heed me: the Warden's curse outlives the Warden. If it lies on you, the castle guards will turn "
                "you from the gate. Holy water, Sister Ilse at the chapel in Emberwick, or Brother Arbourne will "
                "lift it.");
    expect_said("turned away at the castle gate",
                "A town guard: \"Begone with you Aria and take that wretched curse with you!\"");
    // Two spaces where a line is joined are heard as a stumble.
    for (const std::string& line : lines) EXPECT_EQ(line.find("  "), std::string::npos) << "\"" << line << "\"";
    expect_said("Sister Ilse", "By the divine! I sense a curse among you. Let me pray for your souls.");
    EXPECT_EQ(is_cursed(fighter(player)), 0);
    expect_said("up the stair to the throne room", "You have found it. The Earth Emerald, after three hundred years.");
    EXPECT_TRUE(has_flag("emerald_returned"));
    EXPECT_EQ(player.map, 0);
}

// A step of the quest's way, where the party is met by what roams there: a party as the quest makes
// it (the hero with the throne room's sword and three red potions, Greta's jerkin, the fighter and
// the healer Captain Rowan hires) grown to the level the steps before give, walking three tiles. The
// first brings a practice fight whose spoils make up the experience the quest's earlier fights give,
// the next two a fight each with the world's own creatures, by day and by night.
struct QuestStep {
    std::string name;
    int map;
    std::array<int, 2> from;
    std::string facing;
    int xp;                    // the hero's experience by then
    int least_tier, most_tier; // the strongest creature roaming there, by day or by night
};

const std::vector<QuestStep>& quest_steps() {
    static const std::vector<QuestStep> steps = {
        {"the Emberwick fields", 3, {34, 52}, "down", 7, 1, 1},
        {"the Thornwood", 3, {34, 36}, "down", 23, 1, 2},
        {"the Thornwood's edge", 3, {5, 28}, "down", 23, 1, 2},
        {"Glimmerdeep", 5, {7, 5}, "right", 23, 1, 2},
        {"the Ashen hills", 3, {34, 17}, "down", 47, 2, 2},
        {"the Hollowmere barrow", 4, {12, 5}, "right", 47, 1, 1},
    };
    return steps;
}

std::array<int, 2> ahead(const QuestStep& s, int n) {
    const int dx = s.facing == "right" ? 1 : s.facing == "left" ? -1 : 0;
    const int dy = s.facing == "up" ? 1 : s.facing == "down" ? -1 : 0;
    return {s.from[0] + dx * n, s.from[1] + dy * n};
}

class QuestFights : public DemoQuest {
  protected:
    struct Fight {
        std::string step;
        std::size_t foes = 0, rounds = 0, lines = 0;
        bool training = false;
    };

    void SetUp() override {
        DemoQuest::SetUp();
        events::add_read_wrapper([this](const events::Read& read, const events::Reader& previous) {
            watch();
            return previous(read);
        });
    }

    // What roams where the hero stands: the encounter settings the map itself asks for, whichever
    // dictionary (the zone or the map) they come from.
    Json& roaming_here() {
        if (const Json* zone = player.location->encounter_zone()) return const_cast<Json&>(*zone);
        return *player.location->info;
    }
    std::string where_here() {
        const Json* zone = player.location->encounter_zone();
        return std::to_string(player.map) + (zone ? " " + zone->value("name", "") : "");
    }
    // The strongest creature the map draws from where the hero stands, by day and by night.
    int strongest_here() {
        int most = 0;
        const std::array<int, 2> time = player.time;
        for (int hour : {12, 22}) {
            player.time = {hour, 0};
            for (const std::string& id : player.location->current_encounters().monsters)
                most = std::max(most, static_cast<int>(tables::monsters_by_id.at(id)->value("tier", 0.0)));
        }
        player.time = time;
        return most;
    }

    // The steps of one stretch of the way.
    void fight_through(const QuestStep& s) {
        step(s.name, [this, s] {
            player.map = s.map;
            player.location = &world_list[static_cast<std::size_t>(s.map)];
            player.coords = s.from;
            player.facing = s.facing;
            return_to_main();
            // A night's rest between stretches, as at an inn.
            player.hp[0] = player.hp[1];
            player.mp[0] = player.mp[1];
            player.poison = 0;
            npc_detail::roster_recover_all(player.roster);
            player.time = {12, 0};
            stood_in.insert(where_here());
            strongest[s.name] = strongest_here();
            worlds_own = roaming_here();
            // The practice fight: a group of one-blow creatures whose spoils bring the party up to
            // the step's experience.
            Json& here = roaming_here();
            const int needed = s.xp - player.xp;
            if (needed > 0) {
                Json dummy = test_support::one_blow_creature("Practice Dummy");
                dummy["xp"] = (needed + 2) / 3;  // a group is at least three, with two companions
                tables::monsters_by_id["practice_dummy"] = std::make_shared<Json>(dummy);
                here["monsters"] = here["night_monsters"] = Json::array({"practice_dummy"});
            } else {
                here["monsters"] = here["night_monsters"] = Json::array();
            }
            here["monster_chance"] = here["night_monster_chance"] = 0;
            training = true;
            return true;
        }).press(SDLK_UNKNOWN);
        then_walk(s.map, ahead(s, 1));
        for (int hour : {12, 22}) {
            const std::string when = hour == 12 ? " by day" : " by night";
            step(s.name + when, [this, hour] {
                // The world's own creatures, met on every step.
                Json& here = roaming_here();
                here = worlds_own;
                here["monster_chance"] = here["night_monster_chance"] = 0;
                player.time = {hour, 0};
                training = false;
                return true;
            }).press(SDLK_UNKNOWN);
            then_walk(s.map, ahead(s, hour == 12 ? 2 : 3));
        }
        step(s.name + ", done", [this] {
            roaming_here() = worlds_own;
            return true;
        }).press(SDLK_UNKNOWN);
    }

    std::vector<Fight> fights;
    std::map<std::string, int> strongest;
    std::set<std::string> stood_in;
    std::string fell_in;

  private:
    // Each fight's length, told by what it said; a lost fight's game over is answered by Quit.
    void watch() {
        if (!player.enemies.empty() && !in_fight) {
            in_fight = true;
            fights.push_back({marks.empty() ? "" : marks.back().step, player.enemies.size(), 0, 0, training});
            fight_from = lines.size();
        }
        if (in_fight) {
            Fight& f = fights.back();
            for (std::size_t i = fight_from + f.lines; i < lines.size(); ++i)
                if (lines[i].rfind("Attack (1 of ", 0) == 0) ++f.rounds;
            f.lines = lines.size() - fight_from;
            if (player.enemies.empty()) in_fight = false;
        }

        for (; scanned < lines.size(); ++scanned)
            if (lines[scanned] == "Game Over!" && fell_in.empty()) fell_in = fights.empty() ? "?" : fights.back().step;
        quit_when_fallen(!fell_in.empty());
    }

    Json worlds_own;
    bool training = false;
    bool in_fight = false;
    std::size_t fight_from = 0, scanned = 0;
};

TEST_F(QuestFights, the_creatures_grow_with_the_quests_steps_and_a_party_as_the_quest_makes_it_wins_there) {
    new_game("aria");
    read_on();
    step("the throne room's chests and Greta's jerkin", [this] {
        if (!said_since("Throne room", npos)) return false;
        bag.gold = 100;
        for (int i = 0; i < 3; ++i) bag.items.push_back("a red potion");
        player.weapon = "a short sword";
        player.armor = "a leather jerkin";
        return true;
    }).press(SDLK_UNKNOWN);
    place("before Captain Rowan", 2, 27, 23, "right");
    enter("hiring two companions", {"Recruit a party member", " fighter (", "Yes", "Recruit a party member",
                                    " healer (", "Yes", "Cancel"});
    for (const QuestStep& s : quest_steps()) fight_through(s);
    step("leaving", [this] { return settled(); }).after(1.0).chord(SDLK_LALT, SDLK_F4);

    play(600);
    std::ostringstream told;
    for (const Fight& f : fights)
        if (!f.training)
            told << f.step << ": " << f.foes << " foes, " << f.rounds << " rounds, " << f.lines << " lines\n";
    std::cout << told.str();
    RecordProperty("fights", told.str());

    EXPECT_EQ(fell_in, "") << "the party fell; the fights:\n" << told.str();
    EXPECT_EQ(player.party.size(), 2u) << "both companions came through";
    for (const QuestStep& s : quest_steps()) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(strongest.contains(s.name)) << "never reached";
        EXPECT_GE(strongest.at(s.name), s.least_tier);
        EXPECT_LE(strongest.at(s.name), s.most_tier);
        const std::size_t met = std::count_if(fights.begin(), fights.end(), [&](const Fight& f) {
            return !f.training && f.step.starts_with(s.name + " by ");
        });
        EXPECT_EQ(met, 2u) << "a fight by day and one by night";
    }
    // Every place where creatures roam is a step of the way.
    for (std::size_t m = 0; m < world_list.size(); ++m) {
        const Json& info = *world_list[m].info;
        auto roams = [](const Json& d) {
            for (const char* key : {"monsters", "night_monsters"})
                if (d.contains(key) && d[key].is_array() && !d[key].empty()) return true;
            return false;
        };
        if (info.contains("zone_dicts")) {
            for (const Json& zone : info["zone_dicts"])
                if (roams(zone)) {
                    EXPECT_TRUE(stood_in.contains(std::to_string(m) + " " + zone.value("name", "")))
                        << zone.value("name", "") << " is on no step of the way";
                }
        } else if (roams(info)) {
            EXPECT_TRUE(stood_in.contains(std::to_string(m))) << info.value("name", "") << " is on no step of the way";
        }
    }
}


TEST_P(TheRoad, a_newcomer_with_one_or_two_companions_meets_about_five_fights_from_the_south_gate_to_the_barrow) {
    const auto [seed, hires] = GetParam();
    the_road_to_the_barrow(hires);
    step("at the barrow's door", [this] {
        if (!settled() || !window::speech_said()) return false;
        barrow_at = game_clock::now();
        return true;
    })
        .after(1.0)
        .chord(SDLK_LALT, SDLK_F4);

    play(3600);
    double in_fights = 0;
    std::ostringstream told;
    for (const Fight& f : fights) {
        const double took = (f.ended < 0 ? game_clock::now() : f.ended) - f.began;
        in_fights += took;
        const char* how = f.won ? "won" : fell && &f == &fights.back() ? "lost" : "fled";
        told << "  " << std::fixed << std::setprecision(1) << took / 60 << " min, " << how << ": " << f.foes << "\n";
    }
    std::ostringstream figures;
    figures << std::fixed << std::setprecision(1) << "seed " << seed << ", " << hires
            << (hires == 1 ? " companion: " : " companions: ") << fights.size()
            << " fights, " << in_fights / 60 << " min in fights; the south gate at " << gate_at / 60
            << " min, the barrow's door at " << barrow_at / 60 << " min of the game's clock";
    std::cout << figures.str() << "\n" << told.str();
    RecordProperty("figures", figures.str());
    RecordProperty("fights", told.str());

    EXPECT_GT(barrow_at, 0) << "the barrow's door was never reached";
    EXPECT_FALSE(fell) << "a fight was lost:\n" << told.str();
    EXPECT_GE(fights.size(), 3u) << told.str();
    EXPECT_LE(fights.size(), 7u) << told.str();
    EXPECT_EQ(left_out, std::vector<std::string>{}) << "creatures the world's notes keep off the road";
    if (HasFailure())
        std::cout << "from the south gate on, the game said:\n"
                  << text_of(range_of("out into the Vale").first, lines.size());
}

INSTANTIATE_TEST_SUITE_P(FiveSeeds, TheRoad,
                         ::testing::Combine(::testing::Values(1, 2, 3, 4, 5), ::testing::Values(1, 2)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& i) {
                             return "seed_" + std::to_string(std::get<0>(i.param)) + "_with_" +
                                    std::to_string(std::get<1>(i.param));
                         });

// The Hollow Warden as a newcomer meets it: the road to the barrow's door as above, then down the
// entrance hall to the Warden with the party as the road leaves it, its levels and gear, its wounds
// tended between fights as a player tends them, and the fight fought by the keys at the voice's
// pace. With one companion or two, every seed's party wins, in more than a minute and a half and
// at most eight; the figures tell the heals it took.
class TheWarden : public TheRoad {
  protected:
    void SetUp() override {
        TheRoad::SetUp();
        events::add_read_wrapper([this](const events::Read& read, const events::Reader& previous) {
            if (std::any_of(player.enemies.begin(), player.enemies.end(),
                            [](const auto& e) { return e && e->name == "The Hollow Warden"; })) {
                if (began < 0) {
                    began = game_clock::now();
                    from = lines.size();
                }
                last_seen = game_clock::now();
                to = lines.size();
            }
            return previous(read);
        });
    }

    // The fight from the hero's first turn against the Warden to the last read of the keys in it.
    double began = -1, last_seen = -1;
    std::size_t from = 0, to = 0;
};

TEST_P(TheWarden, a_newcomers_party_with_one_or_two_companions_beats_it_in_a_few_minutes_of_the_voice) {
    const auto [seed, hires] = GetParam();
    the_road_to_the_barrow(hires);
    walk("to the Hollow Warden", 4, {10, 15});
    enter("the Hollow Warden");
    step("after the Warden", [] { return has_flag("warden_defeated") && settled(); })
        .after(1.0)
        .chord(SDLK_LALT, SDLK_F4);

    play(3600);
    const double took = (last_seen - began) / 60;
    int heals = 0;
    for (std::size_t i = from; i < to; ++i)
        if (lines[i].find(" casts heal") != std::string::npos || lines[i].find(" drinks a red potion") != std::string::npos)
            ++heals;
    std::string levels = std::to_string(player.level);
    for (const std::string& name : player.party)
        if (const ally_entry* entry = player.roster.find(name)) levels += "/" + std::to_string(entry->level_or_1());
    std::ostringstream figures;
    figures << std::fixed << std::setprecision(1) << "seed " << seed << ", " << hires
            << (hires == 1 ? " companion" : " companions") << " (levels " << levels << " after): the Warden "
            << (has_flag("warden_defeated") ? "beaten" : "not beaten") << " in " << took << " min, " << heals
            << " heals";
    std::cout << figures.str() << "\n";
    RecordProperty("figures", figures.str());

    ASSERT_GE(began, 0) << "the Warden was never met";
    EXPECT_TRUE(has_flag("warden_defeated")) << figures.str();
    EXPECT_FALSE(fell) << figures.str();
    EXPECT_LE(took, 8.0) << figures.str();
    EXPECT_GE(took, 1.0) << "a boss that falls at once: " << figures.str();
    if (HasFailure())
        std::cout << "the Warden's fight:\n" << text_of(from, lines.size());
}

INSTANTIATE_TEST_SUITE_P(FiveSeeds, TheWarden,
                         ::testing::Combine(::testing::Values(1, 2, 3, 4, 5), ::testing::Values(1, 2)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& i) {
                             return "seed_" + std::to_string(std::get<0>(i.param)) + "_with_" +
                                    std::to_string(std::get<1>(i.param));
                         });

// The world's notes of what roams hold for every fight the world starts of itself, not only for the
// roaming lists: what each map and zone sends by day and by night, a step's trigger on the road and a
// scene's battle. None brings a creature of the third kind, a dire wolf or one that prays its kin
// whole; the quest's one creature of the third kind is the guardian it is sent to.
TEST_F(DemoQuest, no_fight_the_world_starts_of_itself_brings_a_creature_the_notes_leave_out_of_the_road) {
    std::vector<std::string> found;
    new_game("aria");
    step("the world as the game loaded it", [this, &found] {
        if (!said_since("Throne room", npos)) return false;
        // Every list of creatures a map's records or a scene's steps hold, wherever it sits.
        std::function<void(const Json&, const std::string&)> look = [&](const Json& j, const std::string& at) {
            if (j.is_object()) {
                const std::string where = at + (j.contains("id") && j["id"].is_string() ? " " + j.value("id", "") : "");
                for (const char* key : {"monsters", "night_monsters"})
                    if (j.contains(key) && j[key].is_array())
                        for (const Json& id : j[key]) {
                            const std::string name = id.is_string() ? id.get<std::string>() : id.dump();
                            auto it = tables::monsters_by_id.find(name);
                            const Json& m = it != tables::monsters_by_id.end() && it->second ? *it->second : Json();
                            const Json spells = m.value("spells", Json::array());
                            const bool prays = std::find(spells.begin(), spells.end(), Json("pray")) != spells.end();
                            if (m.is_null() || m.value("tier", 0.0) >= 3 || m.value("name", "") == "Dire Wolf" || prays)
                                found.push_back(where + ": " + name + " (" + m.value("name", "?") + ")");
                        }
                for (const auto& [key, value] : j.items()) look(value, where);
            } else if (j.is_array()) {
                for (const Json& value : j) look(value, at);
            }
        };
        for (std::size_t m = 0; m < world_list.size(); ++m) look(*world_list[m].info, world_list[m].name());
        for (const Record& scene : tables::scenes_list) look(*scene, "scene");
        return true;
    }).after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    EXPECT_EQ(found, std::vector<std::string>{});
}

TEST_F(DemoQuest, the_lantern_keeper_at_the_crossroads_keeps_the_game_on_the_way_to_the_barrow_and_it_restores_there) {
    new_game("aria");
    place("before the lantern-keeper", 3, 28, 30, "up", [this] { return said_since("Throne room", npos); });
    keys->after(1.0).press(SDLK_RETURN);
    press_after("saving", "Save your game?");
    press_after("going on", "Continue?");
    press_after("no bed tonight", "Will you be needing a bed?", SDLK_ESCAPE);
    place("back in Emberwick", 2, 5, 4, "up",
          [this] { return said_since("Squire Aria, we're always open for you!", npos); });
    keys->after(0.5).press(SDLK_ESCAPE);
    step_after("loading from the pause menu", "Pause Menu").after(0.3);
    for (int i = 0; i < 7; ++i) keys->press(SDLK_DOWN).after(0.3);
    keys->press(SDLK_RETURN);
    press_after("the save to load", "Load a saved game (1 of 3)");
    step("back at the crossroads", [this] {
        return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.starts_with("Restoring Aria's adventure. Location: The Vale of Gravindor.");
        });
    })
        .after(1.0)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    expect_said("before the lantern-keeper",
                "I keep the crossroads lantern, a cot and a hot supper for anyone bound for the barrow, and the book "
                "where they leave their deeds, in case the hills keep them. Nobody should walk the Ashen hills by "
                "night.");
    expect_said("saving", "Squire Aria's adventure has been saved.");
    EXPECT_EQ(player.map, 3);
    EXPECT_EQ(player.coords, (std::array<int, 2>{28, 30}));
}

}  // namespace
}  // namespace journeys
