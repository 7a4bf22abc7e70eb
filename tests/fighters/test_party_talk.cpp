// What allies say of their own accord and when asked: urgent needs and place lines, the chatter
// schedule, the conversation menu, and the spoken party status pages driven with scripted keys.
#include "world/maps.h"
#include "tests/fighters/fighters_fixture.h"

using namespace fighters_test;

namespace {

// The scripted keys are queued with choose, in_menu and leave before the menu under test is
// called, because the menu call does not return until it has used them up. A key left out or put
// in the wrong order therefore shows up as a missing line later on.
class Talk : public Fighters {
  protected:
    // player.location holds the address of the map that build_map returns by reference, so the map
    // has to outlive the whole test. The flags decide which kind of place the talk code sees.
    static grid_map& go_to(const std::string& name, Json flags) {
        grid_map& map = build_map(make_record(test_support::map_entry(name, flags)));
        player.location = &map;
        return map;
    }
    // The given fields are laid over a base that holds just a name, so a test states only what it
    // is about and from_json fills in the rest. A "name" among the fields would replace Tam.
    static ally_entry entry_with(Json fields) {
        Json base = {{"name", "Tam"}};
        for (auto it = fields.begin(); it != fields.end(); ++it) base[it.key()] = it.value();
        return ally_entry::from_json(base);
    }
    // Steps through every item of the open menu and leaves it.
    void walk_and_leave(int items) {
        // The count starts at 1 because the cursor already stands on the first item when the menu
        // opens: 11 items need 10 presses of DOWN. One press too few leaves the last item
        // unspoken.
        for (int i = 1; i < items; ++i) in_menu(SDLK_DOWN);
        leave();
    }
    // Here k counts from 1, as the spoken text does, while choose counts from 0. The fifth item is
    // thus choose(4) but "(5 of 5)".
    bool item_said(const std::string& item, int k, int n) const {
        return said(item + " (" + std::to_string(k) + " of " + std::to_string(n) + ")");
    }
};

TEST_F(Talk, an_urgent_need_is_poison_first_then_health_then_magic_each_bound_included) {
    // The rows pin both bounds. 3 of 10 HP (30 percent) is urgent and 4 of 10 is not; 3 of 20 MP
    // (15 percent) is urgent and 4 of 20 is not. The second row has both low and must answer "hp".
    // HP left unset does not count as zero, a maximum of zero gives no need, and a dead ally has
    // none even when poisoned.
    struct Case {
        Json fields;
        std::optional<std::string> need;
    } cases[] = {
        {{{"poison", 1}, {"hp", 1}, {"max_hp", 10}}, "poison"},
        {{{"hp", 3}, {"max_hp", 10}, {"mp", 0}, {"max_mp", 10}}, "hp"},
        {{{"hp", 4}, {"max_hp", 10}, {"mp", 3}, {"max_mp", 20}}, "mp"},
        {{{"hp", 4}, {"max_hp", 10}, {"mp", 4}, {"max_mp", 20}}, std::nullopt},
        {{{"max_hp", 10}, {"max_mp", 0}, {"mp", 0}}, std::nullopt},
        {{{"hp", 0}, {"max_hp", 0}}, std::nullopt},
        {{{"poison", 1}, {"alive", false}}, std::nullopt},
        {Json::object(), std::nullopt},
    };
    for (const Case& c : cases) {
        ally_entry e = entry_with(c.fields);
        EXPECT_EQ(ally_urgent_need(&e), c.need) << c.fields.dump();
    }
    // A null entry is a valid argument and means no need, so callers may pass on a failed roster
    // lookup.
    EXPECT_FALSE(ally_urgent_need(nullptr));
}

TEST_F(Talk, a_place_line_follows_the_kind_of_map_and_the_one_trait_that_matters_there) {
    // The first row is both a town and a dungeon, and the town wins, so the fear of caves stays
    // out of it. In the rows whose trait belongs to another kind of place, the neutral lines are
    // expected. A map with no flags falls back to the general musings, whatever the traits are.
    struct Case {
        Json map_flags;
        Json traits;
        std::vector<std::string> lines;
    } cases[] = {
        {{{"town", 1}, {"dungeon", 1}},
         {{"towns", "loves_towns"}, {"caves", "fears_caves"}},
         {"I love it here, so much going on!", "Towns like this always lift my spirits."}},
        {{{"town", 1}},
         {{"forests", "loves_forests"}},
         {"Nice to be back in town for a bit.", "Towns are alright, I suppose."}},
        {{{"dungeon", 1}},
         {{"caves", "fears_caves"}},
         {"I really don't like it down here...", "This place gives me the chills."}},
        {{{"dungeon", 1}},
         {{"towns", "hates_towns"}},
         {"Careful in here, dungeons are unpredictable.", "Stay sharp, who knows what's lurking here."}},
        {{{"overworld", 1}},
         {{"forests", "loves_forests"}},
         {"I could wander out here forever.", "There's something peaceful about the open road."}},
        {{{"overworld", 1}},
         {{"towns", "loves_towns"}},
         {"Nice to get some open air.", "The road goes on, doesn't it?"}},
        {Json::object(),
         {{"forests", "loves_forests"}},
         {"Just thinking about home.", "Wonder what's next for us.", "Quiet moment, for once."}},
    };
    int n = 0;
    for (const Case& c : cases) {
        go_to("Place " + std::to_string(n++), c.map_flags);
        ally_entry e = entry_with({{"traits", c.traits}});
        // Six seeds give the draw a chance to reach different lines. The check is for membership
        // in the list, so reordering the lines does no harm, but a line that is never drawn would
        // go unnoticed.
        for (int s = 1; s <= 6; ++s) {
            rng::seed(static_cast<std::uint64_t>(s));
            std::string line = ally_flavor_line(e);
            EXPECT_NE(std::find(c.lines.begin(), c.lines.end(), line), c.lines.end()) << line;
        }
    }
}

TEST_F(Talk, chatter_comes_from_a_living_member_and_an_urgent_need_comes_first) {
    // This reference is still written through after the second hire, so the roster must not move
    // its entries when it grows.
    ally_entry& hurt = hire("fighter");
    ally_entry& fallen = hire("thief");
    fallen.alive = false;
    // With a maximum of 4 or more, 1 HP is at most 25 percent and so inside the urgent bound.
    // Lines about the place would then be wrong for this member.
    hurt.hp = Number(1);
    const std::vector<std::string> hp_lines = {"I'm hurting pretty bad.",
                                               "I could really use some healing soon.",
                                               "We should be careful, I'm not doing so well."};
    for (int s = 1; s <= 8; ++s) {
        // Clearing on each pass makes the size check count one call's output. That check is an
        // ASSERT because lines[0] is read right after it.
        lines.clear();
        rng::seed(static_cast<std::uint64_t>(s));
        do_ally_ambient_chatter();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(std::find(hp_lines.begin(), hp_lines.end(), lines[0]), hp_lines.end()) << lines[0];
    }
    // With the last living member gone there is nobody left to speak, and the call must stay
    // silent rather than pick a dead one.
    hurt.alive = false;
    lines.clear();
    do_ally_ambient_chatter();
    EXPECT_TRUE(lines.empty());
}

TEST_F(Talk, the_chatter_timer_waits_out_its_gap_of_walking_and_starts_over_after_a_long_pass) {
    hire("fighter");
    chatter_timer timer;
    timer.start(0);
    // The first gap may fall anywhere in this wide range. Later gaps are drawn from narrower ones
    // that depend on whether somebody has an urgent need, as the two checks further down show.
    EXPECT_GE(timer.gap_ms(), 90000);
    EXPECT_LE(timer.gap_ms(), 300000);
    double gap = timer.gap_ms();

    double now = 0;
    // Steps of exactly 1500 ms still count as walking, and the loop stops while the total is short
    // of the gap. It ends only because accumulated_ms grows; if such a step were thrown away, it
    // would run forever.
    for (; timer.accumulated_ms() + 1500 < gap; now += 1500) timer.tick(now + 1500);
    EXPECT_TRUE(lines.empty());
    // One millisecond more than the longest accepted step drops the whole total to zero, not just
    // this step.
    timer.tick(now + 1501);  // a pass held up by a menu
    EXPECT_EQ(timer.accumulated_ms(), 0);
    // Brings now level with the last tick, so that the next step is measured as 1000 ms and not as
    // another long pass.
    now += 1501;

    // The gap is the copy taken earlier, since the timer draws a new one when it fires. A gap of
    // 90500 takes 91 steps, 91000 ms in all, which reaches it once and leaves far too little for a
    // second line.
    for (double walked = 0; walked < gap; walked += 1000) timer.tick(now += 1000);
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_GE(timer.gap_ms(), 200000);
    EXPECT_LE(timer.gap_ms(), 300000);

    player.roster.find(player.party[0])->hp = Number(1);
    // Switching chatter off silences the line but does not stop the timer: it still runs out and
    // draws a new gap. That gap comes from the shorter range because the member is now at 1 HP.
    setup.ally_chatter = false;
    lines.clear();
    gap = timer.gap_ms();
    for (double walked = 0; walked < gap; walked += 1000) timer.tick(now += 1000);
    EXPECT_TRUE(lines.empty());
    EXPECT_GE(timer.gap_ms(), 90000);
    EXPECT_LE(timer.gap_ms(), 150000);
}

TEST_F(Talk, who_are_you_and_how_do_you_feel_answer_from_the_entry_and_the_combatant) {
    // The marker occurs twice, so replacing just the first one would fail. A null backstory gives
    // a plain introduction, and a special ally without one is described in the third person.
    ally_entry hired = entry_with({{"backstory", "%ally was born. %ally grew up."}});
    EXPECT_EQ(ally_who_are_you_line(hired), "Tam was born. Tam grew up.");
    EXPECT_EQ(ally_who_are_you_line(entry_with({{"backstory", nullptr}})), "I'm Tam.");
    ally_entry ghost = entry_with({{"special", true}});
    EXPECT_EQ(ally_who_are_you_line(ghost), "Tam travels with the party.");

    // Poison outranks the curse, and both outrank health, which is why the first two rows have
    // full HP. The bounds are included: 25 of 100 is bad shape, 50 of 100 a little hurt, 51
    // already alright. HP above the maximum, and a maximum of zero, both count as excellent.
    struct Case {
        int poison, cursed;
        std::array<int, 2> hp;
        std::vector<std::string> lines;
    } cases[] = {
        {1,
         1,
         {10, 10},
         {"I feel really sick...", "This poison is really getting to me.", "I don't feel well at all."}},
        {0, 1, {10, 10}, {"I feel hopeless...", "This curse weighs on me.", "Something feels very wrong."}},
        {0, 0, {12, 10}, {"I'm in excellent health!", "Never felt better.", "I'm doing great."}},
        {0, 0, {0, 0}, {"I'm in excellent health!", "Never felt better.", "I'm doing great."}},
        {0,
         0,
         {25, 100},
         {"I'm in bad shape, we should be careful.", "I'm really hurting.",
          "I don't know how much more of this I can take."}},
        {0,
         0,
         {50, 100},
         {"I'm a little hurt, but I'll manage.", "I've taken some damage, but I'm still standing.",
          "Nothing I can't handle."}},
        {0, 0, {51, 100}, {"I'm doing alright.", "A few scrapes, nothing serious.", "I'm holding up fine."}},
    };
    for (const Case& c : cases) {
        // The condition is set on the combatant alone. The entry has no poison, curse or low HP,
        // so an answer taken from it would miss the expected lines.
        monster m(record("Tam"), "ally");
        m.poison = c.poison;
        m.cursed = c.cursed;
        m.hp = c.hp;
        std::string line = ally_feeling_line(hired, m);
        EXPECT_NE(std::find(c.lines.begin(), c.lines.end(), line), c.lines.end()) << line;
    }
}

TEST_F(Talk, the_conversation_offers_only_what_the_ally_can_answer_and_leaves_on_nevermind) {
    // The town's name becomes part of one of the questions, so the map has to be in place before
    // the menu is built.
    go_to("Emberwick", {{"town", 1}});
    ally_entry& tam = hire("fighter");
    tam.level = Number(3);
    monster_ptr m = make_ally(tam.name);
    choose(1);  // What can you do?
    choose(4);  // Nevermind
    ally_conversation_menu(tam, *m);
    EXPECT_TRUE(said("What would you like to ask " + tam.name + "?"));
    EXPECT_TRUE(item_said("Nevermind", 5, 5));
    EXPECT_TRUE(said("I can Guard and Intimidate."));

    lines.clear();
    ally_entry& plain = hire("fighter");
    // This changes the shared class table, so it must come after Tam's conversation, which still
    // needs the abilities. Without them the question about skills disappears: five items become
    // four and the question about the town moves up to second place.
    tables::party_classes["fighter"].erase("abilities");
    monster_ptr p = make_ally(plain.name);
    walk_and_leave(4);
    ally_conversation_menu(plain, *p);
    EXPECT_TRUE(item_said("How do you like Emberwick?", 2, 4));
    EXPECT_TRUE(item_said("Nevermind", 4, 4));
}

TEST_F(Talk, a_casters_spells_are_read_out_in_title_case) {
    ally_entry& necro = hire("necromancer", 9);
    monster_ptr m = make_ally(necro.name);
    // The spell question takes the same place that the ability question has for a fighter.
    choose(1);  // What spells do you know?
    leave();
    ally_conversation_menu(necro, *m);
    // Four names are joined with commas and a final "and", whereas the fighter's two abilities are
    // joined by "and" alone.
    EXPECT_TRUE(said("I know how to cast Shadow Bolt, Summon Undead, Curse, and Soul Drain."));
}

TEST_F(Talk, the_heros_page_reads_its_figures_and_explains_an_item_on_enter) {
    // The kills are summed over the kinds, 2 + 1 = 3. Poison and the blocked magic share a single
    // item at the end of the page.
    player.kills = {{"Orc", 2}, {"Rat", 1}};
    bag.gold = 14;
    player.poison = 1;
    player.stopped = 1;
    in_menu(SDLK_RETURN);  // "You are Ayla."
    walk_and_leave(11);
    party_status_menu(0);
    EXPECT_TRUE(said("you are the hero of the story."));
    // ENTER on the first item speaks its explanation and then shows the page again, so the title
    // is heard twice.
    EXPECT_EQ(times_said("Ayla's status. Press ENTER on an item to get more information."), 2u);
    EXPECT_TRUE(item_said("HP: 30/30", 2, 11));
    EXPECT_TRUE(item_said("You have made 3 kills.", 8, 11));
    EXPECT_TRUE(item_said("You carry 14 gold.", 9, 11));
    EXPECT_TRUE(item_said("You are currently: poisoned, unable to cast spells.", 11, 11));
    EXPECT_TRUE(item_said("Appearance: you are unarmed and unarmoured.", 6, 11));
}

TEST_F(Talk, with_no_companions_any_page_is_the_heros_and_a_kill_less_hero_is_told_to_go_hunting) {
    // Having magic adds an item in third place, which pushes the kills from eighth to ninth, hence
    // choose(8). The total stays at 11 because this hero has no ailment and the item for it is
    // left out.
    player.mp = {3, 8};
    choose(8);  // the kills item
    leave();
    // Page 0 is the hero and companions start at 1. With nobody hired, page 1 does not exist and
    // falls back to the hero.
    party_status_menu(1);
    EXPECT_TRUE(item_said("MP: 3/8", 3, 11));
    EXPECT_TRUE(said("You should get out there and kill something."));
    EXPECT_FALSE(line_with("Next party member") != std::string::npos);
}

TEST_F(Talk, an_allys_page_shows_its_sheet_and_next_comes_round_to_the_hero) {
    ally_entry& mage = hire("mage", 30);
    // The attunement supplies the Element item and the fire spells in the list, and level 30 is
    // the maximum that the Level item reports.
    mage.attunement = "fire";
    mage.gold = Number(7);
    std::string n = mage.name;
    std::string title = ally_title(mage);
    // HP, MP, Class, Element, Known spells, Level, gold, Weapon, Armor, Shield, Appearance, Talk, Next.
    choose(4);   // Known spells
    choose(5);   // Level, on the page shown again
    // From the only companion, the next page lies past the end of the party, so it wraps round to
    // the hero.
    choose(12);  // Next party member
    leave();
    party_status_menu(1);
    EXPECT_TRUE(said(title + "'s status. Press ENTER on an item to get more information."));
    EXPECT_TRUE(item_said("Class: Mage", 3, 13));
    EXPECT_TRUE(item_said("Element: Fire", 4, 13));
    EXPECT_TRUE(item_said("Known spells: Ember, Fireball, Inferno, Phoenix Flame", 5, 13));
    EXPECT_TRUE(said(n + " can cast any of these in battle, mana and need permitting."));
    EXPECT_TRUE(said(n + " has reached the maximum level."));
    EXPECT_TRUE(item_said(n + " carries 7 gold.", 7, 13));
    EXPECT_TRUE(item_said("Next party member", 13, 13));
    EXPECT_TRUE(said("Ayla's status. Press ENTER on an item to get more information."));
}

TEST_F(Talk, a_story_allys_page_has_no_class_or_gear_and_uses_its_plain_name) {
    // The rest of the test reads this member's page, so a failed recruitment has to stop it here.
    ASSERT_TRUE(recruit_special("Princess Hilda"));
    walk_and_leave(8);
    party_status_menu(1);
    // HP, MP, Known spells, Known abilities, Level, gold, Talk, Next.
    EXPECT_TRUE(said("Princess Hilda's status. Press ENTER on an item to get more information."));
    EXPECT_TRUE(item_said("Known abilities: Guard, Rally", 4, 8));
    EXPECT_TRUE(item_said("Talk to them", 7, 8));
    EXPECT_EQ(line_with("Class:"), std::string::npos);
    EXPECT_EQ(line_with("Weapon:"), std::string::npos);
}

TEST_F(Talk, in_a_fight_the_page_reads_the_live_combatant_and_skips_one_that_left) {
    ally_entry& tam = hire("fighter");
    ally_entry& gone = hire("thief");
    // Only the fighter is put into the battle. The thief keeps a roster entry but has no
    // combatant, which is what the second half relies on.
    monster_ptr live = fielded(tam.name);
    enemy("Orc");
    // These values go to the combatant and not to the roster entry, so a page built from the entry
    // would show neither the 4 HP nor the ailments.
    live->hp[0] = 4;
    live->cursed = 1;
    live->sleeping = 2;
    // HP, Class, Known abilities, Level, gold, Weapon, Armor, Shield, Appearance, status, Talk, Next.
    walk_and_leave(12);
    party_status_menu(1);
    EXPECT_TRUE(item_said("HP: 4/" + std::to_string(live->hp[1]), 1, 12));
    EXPECT_TRUE(item_said(tam.name + " is currently: cursed, asleep.", 10, 12));

    lines.clear();
    walk_and_leave(11);
    party_status_menu(2);  // the thief has no combatant in this fight: the hero's page
    EXPECT_TRUE(said("Ayla's status. Press ENTER on an item to get more information."));
    EXPECT_EQ(line_with(gone.name + "'s status"), std::string::npos);
}

TEST_F(Talk, talk_to_them_opens_the_conversation_and_comes_back_to_the_page) {
    ally_entry& tam = hire("fighter");
    tam.backstory = std::optional<std::string>("%ally minds the gate.");
    // Index 9 holds while the fighter has no ailment; the item for one would come before this and
    // shift it to 10. The keys then run inwards and back out: a question, leaving the questions,
    // leaving the page.
    choose(9);  // Talk to them
    choose(0);  // Who are you?
    leave();    // the questions
    leave();    // the page
    party_status_menu(1);
    EXPECT_TRUE(said(tam.name + " minds the gate."));
    EXPECT_EQ(times_said(ally_title(tam) + "'s status. Press ENTER on an item to get more information."), 2u);
}

}  // namespace
