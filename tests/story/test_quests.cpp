// The quest journal and rewards: the journal menu, the sentences of side quests, fetch quests that
// fail when their item is gone, journal stages with their cue, the main quest's fixed moves, and
// the rewards paid by quests and scenes.

#include "combat/combat.h"
#include "party/entry.h"
#include "story_fixture.h"

using namespace story_test;

namespace {

// The narrator speaks this line, so comparisons with the whole spoken() list pass it through
// narrator_case(), while times_said() takes it as written.
const char* kCue = "Your Quest Journal has been updated!";

// Each test starts with one journal quest, "Chaos Rising" at stage 1, whose record has texts for
// stages 1 and 2 only. Side quests need both a giver standing on the map and a state in
// player.side_quests under the giver's id, so the helpers add a giver but leave the state to the
// test.
class Quests : public Story {
  protected:
    void SetUp() override {
        Story::SetUp();
        add_map("Emberwick");
        stand(0, {5, 5});
        player.name = "Aric";
        player.quests = {{"Chaos Rising", 1}};
        // JSON object keys can only be strings, so the stages are written "1" and "2" and go
        // through _int_keys() before the record is made.
        tables::all_quests.push_back(make_record(tables::_int_keys(
            {{"name", "Chaos Rising"}, {"1", "Bring the emerald home."}, {"2", "Carry it back."}})));
    }
    // The quest asks for three kills. Its state belongs under "chatty10", the id, and not under
    // the farmer's name.
    static npc& hobb() {
        return person("chatty10", "Farmer Hobb", 0, {12, 3},
                      {{"quest",
                        {{"name", "Slimes in the Turnips"},
                         {"kind", "kill"},
                         {"monster", "Green Slime"},
                         {"count", 3}}}});
    }
    // The "journal" sentence is the giver's own text, which side_quest_text() puts in front of the
    // standard sentence while the quest is active. Keys in quest_extra are laid over the defaults
    // one by one, so a key of the same name replaces the default.
    static npc& maudie(Json quest_extra = Json::object()) {
        Json quest = {{"name", "A Bloom for Maudie"},
                      {"kind", "fetch"},
                      {"item", "a moonpetal bloom"},
                      {"journal", "Maudie needs a bloom."}};
        for (auto it = quest_extra.begin(); it != quest_extra.end(); ++it) quest[it.key()] = it.value();
        return person("herbalist", "Old Maudie", 0, {29, 3}, {{"quest", quest}});
    }
};

TEST_F(Quests, a_journal_with_nothing_to_read_says_so_and_opens_no_menu) {
    // The hero does have a pair in the list, but no record carries that name, so there is nothing
    // to read and the journal counts as empty.
    player.quests = {{"A Quest Long Gone", 1}};
    quest_menu();
    EXPECT_EQ(spoken(), (std::vector<std::string>{narrator_case("Your quest journal is empty.")}));
    EXPECT_EQ(window::menu_mode_depth, 0);
}

TEST_F(Quests, the_journal_reads_journal_quests_then_present_side_quests_until_escape) {
    npc& giver = hobb();
    player.quests.push_back({"Chaos Rising", 7});  // a second pair of the same name is read by the first
    // The first pair is at stage 2 and the added one at 7, for which there is no text. Hearing
    // "Carry it back." therefore proves that the first pair was read.
    player.quests[0].stage = 2;
    player.side_quests["chatty10"] = {{"state", "active"}, {"base", 0}};
    // Nobody on the map has this id, so the state adds no entry. The menu holds the two pairs and
    // Hobb's quest, three entries in all.
    player.side_quests["someone_gone"] = {{"state", "active"}, {"base", 0}};
    player.kills["Green Slime"] = 2;
    // The picks are queued before the menu opens because quest_menu() returns only after Escape.
    // Indexes start at 0, so 2 is the entry announced as "3 of 3", and the menu comes back after
    // each entry read.
    choose(0);
    choose(2);
    in_menu(SDLK_ESCAPE);
    quest_menu();
    // Each of the two entries read waits for a key once before the list returns.
    EXPECT_EQ(holdups, (std::vector<int>{1, 1}));
    EXPECT_TRUE(said("Carry it back."));
    EXPECT_TRUE(said(giver.name + " has asked me to defeat 3 Green Slimes. So far I have defeated 2 of 3."));
    EXPECT_TRUE(said("Select a quest"));
    EXPECT_TRUE(said("Chaos Rising (1 of 3)"));
    EXPECT_TRUE(said("Slimes in the Turnips (3 of 3)"));
}

TEST_F(Quests, a_stage_without_text_is_no_longer_available) {
    // The quest has a record but no text for stage 9. It stays in the menu and answers with a
    // fixed sentence, unlike a quest without any record, which is left out.
    player.quests[0].stage = 9;
    choose(0);
    in_menu(SDLK_ESCAPE);
    quest_menu();
    EXPECT_TRUE(said("This journal entry is no longer available."));
}

TEST_F(Quests, side_quest_sentences_follow_the_progress) {
    npc& farmer = hobb();
    npc& herbalist = maudie();
    // The quest has no "count", which is read as 1, and the monster's name then stays in the
    // singular.
    npc& lone = person("hunter", "Hunter Orm", 0, {1, 1},
                       {{"quest", {{"name", "One Wolf"}, {"kind", "kill"}, {"monster", "Grey Wolf"}}}});
    // Kills are totals for the whole game; the "base" in a quest's state is the total that does
    // not count towards it.
    player.kills = {{"Green Slime", 5}, {"Grey Wolf", 4}};
    // The state is handed over directly, so the cases need no entry in player.side_quests.
    struct Case {
        const npc* giver;
        Json state;
        std::string text;
    };
    // Progress is the kills minus the base, held between 0 and the count. Five slimes with base 0
    // give 5, shown as 3 of 3; with base 4 they give 1; four wolves with base 4 give 0. A failed
    // quest drops the giver's own sentence, and a finished one has the same wording whatever its
    // kind.
    const std::vector<Case> cases = {
        {&farmer,
         {{"state", "active"}, {"base", 0}},
         "Farmer Hobb has asked me to defeat 3 Green Slimes. So far I have defeated 3 of 3."},
        {&farmer,
         {{"state", "active"}, {"base", 4}},
         "Farmer Hobb has asked me to defeat 3 Green Slimes. So far I have defeated 1 of 3."},
        {&lone,
         {{"state", "active"}, {"base", 4}},
         "Hunter Orm has asked me to defeat 1 Grey Wolf. So far I have defeated 0 of 1."},
        {&herbalist,
         {{"state", "active"}, {"base", 0}},
         "Maudie needs a bloom. Old Maudie has asked me to bring a moonpetal bloom."},
        {&herbalist,
         {{"state", "failed"}, {"base", 0}},
         "Old Maudie has asked me to bring a moonpetal bloom. I no longer have it, so this task has failed."},
        {&herbalist, {{"state", "done"}, {"base", 0}}, "I finished this task for Old Maudie."},
    };
    for (const Case& c : cases) EXPECT_EQ(side_quest_text(*c.giver, c.state), c.text);
    // A base above the total would give 5 - 9 = -4; the result stops at 0.
    EXPECT_EQ(quest_kills((*farmer.dict)["quest"], {{"state", "active"}, {"base", 9}}), 0);
}

TEST_F(Quests, selling_the_last_copy_of_a_fetch_item_fails_its_quests_with_a_line_and_cue_each) {
    maudie();
    person("apothecary", "Brother Tam", 0, {2, 2},
           {{"quest", {{"name", "Tam's Tincture"}, {"kind", "bring"}, {"item", "a moonpetal bloom"}}}});
    person("priestess", "Sister Ilse", 0, {3, 2},
           {{"quest", {{"name", "Ilse's Altar"}, {"kind", "fetch"}, {"item", "a moonpetal bloom"}}}});
    player.side_quests["herbalist"] = {{"state", "active"}, {"base", 0}};
    player.side_quests["apothecary"] = {{"state", "active"}, {"base", 0}};
    player.side_quests["priestess"] = {{"state", "done"}, {"base", 0}};
    // This state has no giver on the map. It must neither fail with a line nor upset the search
    // through the others.
    player.side_quests["far_away"] = {{"state", "active"}, {"base", 0}};

    // The call alone does not decide the matter: quest_item_lost() looks into the bag, and one
    // remaining copy keeps the quests alive.
    bag.items = {"a moonpetal bloom"};
    quest_item_lost("a moonpetal bloom");
    EXPECT_EQ(player.side_quests["herbalist"]["state"], "active");

    // With the bag empty, the two active quests that want the bloom fail. The finished one keeps
    // its state.
    bag.items.clear();
    quest_item_lost("a moonpetal bloom");
    EXPECT_EQ(player.side_quests["herbalist"]["state"], "failed");
    // Any kind of quest but a kill quest wants its item handed over.
    EXPECT_EQ(player.side_quests["apothecary"]["state"], "failed");
    EXPECT_EQ(player.side_quests["priestess"]["state"], "done");
    // Line and cue come in pairs, quest by quest, Maudie's before Tam's as they were entered above
    // and not by the alphabet. Each cue also plays its sound, hence two plays.
    EXPECT_EQ(spoken(),
              (std::vector<std::string>{
                  narrator_case("You no longer have a moonpetal bloom, so you cannot finish the task A "
                                "Bloom for Maudie for Old Maudie."),
                  narrator_case(kCue),
                  narrator_case("You no longer have a moonpetal bloom, so you cannot finish the task Tam's "
                                "Tincture for Brother Tam."),
                  narrator_case(kCue),
              }));
    EXPECT_EQ(plays_of("sfx/logo boom.ogg"), 2u);
    EXPECT_FALSE(is_kill_quest({{"kind", "bring"}}));
}

TEST_F(Quests, a_giver_who_is_away_neither_shows_in_the_journal_nor_fails_its_quest) {
    npc& herbalist = maudie();
    player.side_quests["herbalist"] = {{"state", "active"}, {"base", 0}};
    // The bag is empty throughout, so only the giver's absence keeps the quest from failing. An
    // absent giver is not found by id, and the state waits unchanged for the return.
    set_npc_present(herbalist, false);
    EXPECT_EQ(side_quest_giver("herbalist"), nullptr);
    quest_item_lost("a moonpetal bloom");
    EXPECT_EQ(player.side_quests["herbalist"]["state"], "active");
    set_npc_present(herbalist, true);
    // Comparing addresses shows that the same person comes back, not a copy.
    EXPECT_EQ(side_quest_giver("herbalist"), &herbalist);
}

TEST_F(Quests, setting_a_stage_appends_a_new_quest_and_always_plays_the_cue) {
    // The second call changes nothing in the list, yet it speaks and plays the cue again. Three
    // calls therefore give three cues but only one new pair, appended behind the quest that was
    // already there and is updated in place.
    set_quest_stage("The Prince's Trail", 1);
    set_quest_stage("The Prince's Trail", 1);
    set_quest_stage("Chaos Rising", 2);
    EXPECT_EQ(player.quests, (std::vector<QuestStage>{{"Chaos Rising", 2}, {"The Prince's Trail", 1}}));
    EXPECT_EQ(times_said(kCue), 3u);
    EXPECT_EQ(plays_of("sfx/logo boom.ogg"), 3u);

    // A stage that is no whole number is kept as the scene gave it, with the cue as ever.
    const Json odd_stages[] = {1.5, "two"};
    for (const Json& stage : odd_stages) set_quest_stage("The Prince's Trail", stage);
    EXPECT_EQ(player.quests[1].stage, "two");
    EXPECT_EQ(times_said(kCue), 5u);
    set_quest_stage("Chaos Rising", 1.5);
    EXPECT_EQ(player.quests[0].stage, 1.5);
    EXPECT_EQ(times_said(kCue), 6u);
}

TEST_F(Quests, the_main_quest_moves_at_the_start_and_when_the_emerald_is_gained) {
    tables::emerald_dict =
        make_record({{"name", "the Earth Emerald"}, {"sound", "sfx/treasures/earth emerald.ogg"}});
    // The list holds some other quest, to show that the start throws the whole list away and does
    // not just add to it.
    player.quests = {{"The Prince's Trail", 2}};
    advance_quest("start");
    EXPECT_EQ(player.quests, (std::vector<QuestStage>{{"Chaos Rising", 1}}));

    // Only the emerald moves the quest on. Any other treasure leaves the stage alone and gives no
    // cue.
    advance_quest(Json{{"name", "the Fire Ruby"}});
    EXPECT_EQ(player.quests[0].stage, 1);
    // Combat hands over the record it gained; the same content in another key order counts.
    advance_quest(Json{{"sound", "sfx/treasures/earth emerald.ogg"}, {"name", "the Earth Emerald"}});
    EXPECT_EQ(player.quests[0], (QuestStage{"Chaos Rising", 2}));
    // Three calls have given two cues, one for the start and one for the emerald.
    EXPECT_EQ(times_said(kCue), 2u);

    // The start gives the same list when there was nothing to replace.
    player.quests.clear();
    advance_quest("start");
    EXPECT_EQ(player.quests, (std::vector<QuestStage>{{"Chaos Rising", 1}}));
}

TEST_F(Quests, a_reward_pays_gold_then_experience_to_the_living_then_the_item) {
    // Wren's alive field is left unset, Bram's is false and Ilse's is true. The checks below show
    // that unset counts as living.
    ally_entry wren{.name = "Wren"};
    ally_entry bram{.name = "Bram"};
    bram.alive = false;
    ally_entry ilse{.name = "Ilse"};
    ilse.alive = true;
    player.roster.set("Wren", wren);
    player.roster.set("Bram", bram);
    player.roster.set("Ilse", ilse);
    // "Nobody" is in the party but not on the roster, so the payout has to pass over a name it
    // cannot look up.
    player.party = {"Wren", "Bram", "Ilse", "Nobody"};
    tables::treasures_dicts.push_back(make_record({{"name", "the Fire Ruby"}}));
    // The first row lies at 1000 points, far above the reward of 50, so no level gain mixes
    // further lines into the spoken text.
    tables::xp_chart = {tables::XpRow{1000, 0, 0, 0, 0, std::nullopt}};  // no level within the reward's reach

    setup.ally_chatter = false;

    give_quest_reward({{"gold", 30}, {"xp", 50}, {"item", "the Fire Ruby"}});
    // The gold is not divided: the bag receives the full 30, and so does each living ally.
    EXPECT_EQ(bag.gold, 30);
    EXPECT_EQ(player.xp, 50);
    EXPECT_EQ(player.roster.find("Wren")->gold->as_int(), 30);
    EXPECT_FALSE(player.roster.find("Bram")->gold) << "the fallen share nothing";
    EXPECT_EQ(player.roster.find("Ilse")->gold->as_int(), 30);
    // The living allies of the party gain it; the fallen one and a name not on the roster do not.
    for (const auto& [name, xp] : {std::pair<const char*, std::int64_t>{"Wren", 50}, {"Bram", 0}, {"Ilse", 50}})
        EXPECT_EQ(player.roster.find(name)->xp.value_or(Number(0)).as_int(), xp) << name;
    // The ruby was put into the treasures catalogue above, and that decides which part of the bag
    // receives it.
    EXPECT_EQ(bag.treasures, std::vector<std::string>{"the Fire Ruby"});
    EXPECT_EQ(spoken(), (std::vector<std::string>{narrator_case("You received 30 gold!"),
                                                  narrator_case("You earned 50 experience points!"),
                                                  narrator_case("You gained the Fire Ruby!")}));
}

TEST_F(Quests, a_reward_without_gold_says_nothing_of_gold_and_an_unknown_item_is_skipped) {
    // A gold amount of 0 is treated like no gold at all, and an item found in no catalogue gives
    // neither a line nor anything in the bag. The experience between them is still paid.
    give_quest_reward({{"gold", 0}, {"xp", 50}, {"item", "a unicorn"}});
    // A null reward and an empty one both pay nothing, so callers may pass on whatever a quest
    // holds.
    give_quest_reward(nullptr);
    give_quest_reward(Json::object());
    EXPECT_EQ(bag.gold, 0);
    EXPECT_EQ(player.xp, 50);
    EXPECT_TRUE(bag.items.empty());
    EXPECT_TRUE(bag.treasures.empty());
    EXPECT_EQ(spoken(), (std::vector<std::string>{narrator_case("You earned 50 experience points!")}));
}

TEST_F(Quests, the_catalogues_are_searched_in_their_order_by_the_exact_name) {
    // The two records share a name and differ in "from", which tells them apart. The bag item is
    // entered first and the weapon is still found, so the order of the catalogues decides and not
    // the order of entry.
    tables::bag_items_list.push_back(make_record({{"name", "a silver blade"}, {"from", "bag"}}));
    tables::weapon_list.push_back(make_record({{"name", "a silver blade"}, {"from", "weapons"}}));
    ASSERT_TRUE(find_catalog_item("a silver blade"));
    EXPECT_EQ((*find_catalog_item("a silver blade"))["from"], "weapons");
    // Case matters in the lookup; a name that differs only in its capitals finds nothing.
    EXPECT_FALSE(find_catalog_item("A Silver Blade"));
}

}  // namespace
