// The party: roster entries and their save form, the counts and titles, recruit generation by class,
// hiring and the story allies, what an ally knows by class and level, and its combatant.
#include "base/pyvalue.h"
#include "tests/fighters/fighters_fixture.h"

using namespace fighters_test;

namespace {

// Shares the common fixture unchanged under a suite name of its own.
class Party : public Fighters {};

// Loading and saving must be exact opposites. Keys the entry has no use for, such as "mood",
// travel along, a present but empty value stays present, and a missing key is not invented on the
// way out.
TEST_F(Party, a_saved_entry_comes_back_unchanged_with_its_unknown_keys_and_number_kinds) {
    PyValue saved = PyValue::dict();
    auto& d = saved.as_dict();
    d.set("name", "Tam");
    d.set("class", PyValue());
    d.set("special", true);
    d.set("level", 5);
    // A fractional maximum beside a whole level checks that the two kinds of number are not
    // merged.
    d.set("max_hp", 32.5);
    d.set("hp", 30);
    d.set("piper", PyValue::tuple({"model.onnx", "spike", "1", "a voice"}));
    d.set("traits", PyValue::dict());
    d.set("mood", PyValue::list({1, 2}));
    d.set("backstory", PyValue());
    d.set("alive", 1);  // not a flag: kept as it is
    ally_entry e = ally_entry::from_pyvalue(saved);
    EXPECT_EQ(e.level_or_1(), 5);
    // The key is there but holds none, which reads as having no class.
    EXPECT_FALSE(e.class_name());
    EXPECT_TRUE(e.is_alive());
    EXPECT_FALSE(e.max_hp->is_whole());
    PyValue back = e.to_pyvalue();
    EXPECT_EQ(back, saved);
    // The kinds are checked apart from equality, so a level that came back as 5.0 or a tuple that
    // became a list would be caught here.
    EXPECT_TRUE(back.as_dict().at("level").is_int());
    EXPECT_TRUE(back.as_dict().at("max_hp").is_float());
    EXPECT_TRUE(back.as_dict().at("piper").is_tuple());
    EXPECT_TRUE(back.as_dict().at("class").is_none());
    // Gold was never set, so it must not appear as a zero or a none.
    EXPECT_FALSE(back.as_dict().contains("gold"));
    // A dict without any keys is refused and not filled with defaults.
    EXPECT_THROW(ally_entry::from_pyvalue(PyValue::dict()), std::invalid_argument);
}

TEST_F(Party, the_counts_tell_hired_allies_from_story_allies) {
    EXPECT_EQ(active_regular_count(), 0);
    EXPECT_EQ(active_special_count(), 0);
    hire("fighter");
    hire("thief");
    ASSERT_TRUE(recruit_special("Princess Hilda"));
    player.party.push_back("Nobody");  // a name without an entry counts as hired
    // Fighter, thief and the name without an entry make three; the princess is counted separately.
    EXPECT_EQ(active_regular_count(), 3);
    EXPECT_EQ(active_special_count(), 1);
}

TEST_F(Party, the_hireable_classes_follow_the_heros_level_in_class_order) {
    EXPECT_EQ(available_classes(), (std::vector<std::string>{"fighter", "healer", "thief"}));
    player.level = 6;
    EXPECT_EQ(available_classes(), CLASSES);
    // With its record gone the class has no level to wait for, so it is offered even at level 1.
    // It comes last because the list keeps class order.
    tables::party_classes.erase("necromancer");
    player.level = 1;
    EXPECT_EQ(available_classes().back(), "necromancer");
}

TEST_F(Party, a_title_follows_the_level_band_and_falls_back_to_the_name) {
    ally_entry e;
    e.name = "Tam";
    // Two optionals are nested here: the outer one says whether the entry has a class key, the
    // inner one whether that key holds a class. An assigned empty inner optional therefore differs
    // from a reset.
    e.cls = std::optional<std::string>("fighter");
    struct Case {
        // The levels sit on both sides of the band edges: 6 and 7, 24 and 25.
        int level;
        std::string title;
    } bands[] = {{1, "Tam the Recruit"},   {6, "Tam the Recruit"},   {7, "Tam the Shieldbearer"},
                 {24, "Tam the Champion"}, {25, "Tam the Unbroken"}, {30, "Tam the Unbroken"}};
    for (const Case& c : bands) {
        e.level = Number(c.level);
        EXPECT_EQ(ally_title(e), c.title) << c.level;
    }
    // A missing level is treated as level 1, hence the title of the lowest band.
    e.level.reset();
    EXPECT_EQ(ally_title(e), "Tam the Recruit");

    e.cls = std::optional<std::string>("healer");
    e.gender = "female";
    EXPECT_EQ(ally_title(e), "Sister Tam");
    e.gender = "other";  // no list for it and no "any": the name
    EXPECT_EQ(ally_title(e), "Tam");
    // An empty list must lead to the plain name as well, since there is nothing to pick from it.
    tables::ally_titles["healer"]["other"] = Json::array();
    EXPECT_EQ(ally_title(e), "Tam");
    e.cls = std::optional<std::string>();
    EXPECT_EQ(ally_title(e), "Tam");
}

TEST_F(Party, an_ally_keeps_the_voice_its_first_line_gave_it) {
    ally_entry& e = hire("thief");
    // Clearing the voice forces the next spoken line to choose one and store it in the entry.
    e.piper.reset();
    ally_speak(e, "Hello.");
    ASSERT_TRUE(e.piper);
    // A copy, not a reference, so that a later change of the entry's voice would show in the
    // comparison.
    PyValue first = *e.piper;
    for (int s = 1; s <= 5; ++s) {
        // Reseeding moves the random sequence, so a voice drawn anew on each line would be likely
        // to differ from the first.
        rng::seed(static_cast<std::uint64_t>(s));
        ally_speak(e, "Again.");
    }
    EXPECT_EQ(*e.piper, first);
    EXPECT_TRUE(said("Hello."));
    Json females = tables::piper_npc_voices["females"];
    for (int s = 1; s <= 10; ++s) {
        // A gender without a pool of its own draws from the female voices. The voice is turned
        // into Json because the pool is stored in that form.
        Json voice = pick_ally_voice("other").to_json();
        EXPECT_NE(std::find(females.begin(), females.end(), voice), females.end());
    }
}

// Points grow from a class base by a fixed step per level above 1 and are rounded to a whole
// number, with a half going to the even neighbour. Generation only returns the entry; hiring is a
// separate step.
TEST_F(Party, recruits_are_generated_by_class_from_the_class_record) {
    struct Case {
        std::string cls;
        int level;
        int max_hp, max_ap, max_mp;
        bool caster;
    } cases[] = {
        {"fighter", 1, 22, 8, 0, false},
        {"healer", 2, 20, 6, 17, false},  // 16 + 3.5 = 19.5, rounded to the even 20
        {"healer", 4, 26, 8, 23, false},  // 16 + 10.5 = 26.5, rounded to the even 26
        {"mage", 5, 26, 8, 24, true},
        {"archer", 3, 22, 10, 9, true},
        {"monster_caller", 1, 17, 5, 0, false},
        {"necromancer", 10, 41, 13, 41, false},
    };
    for (const Case& c : cases) {
        ally_entry e = generate_recruit(c.level, c.cls, "female");
        EXPECT_EQ(e.class_name(), c.cls);
        EXPECT_EQ(e.level_or_1(), c.level);
        // The chart has no row for level 1, so row 0 is the threshold of level 2 and level n reads
        // row n - 2. A recruit starts exactly on the threshold of its level.
        EXPECT_EQ(e.xp->as_int(), c.level == 1 ? 0 : tables::xp_chart[static_cast<size_t>(c.level - 2)].xp);
        EXPECT_EQ(e.max_hp->as_int(), c.max_hp) << c.cls << c.level;
        EXPECT_EQ(e.max_ap->as_int(), c.max_ap) << c.cls << c.level;
        EXPECT_EQ(e.max_mp->as_int(), c.max_mp) << c.cls << c.level;
        // Whole at birth, unlike the maximum of an ally that gains levels later, which may keep a
        // half.
        EXPECT_TRUE(e.max_hp->is_whole());
        EXPECT_EQ(e.hp->as_int(), c.max_hp);
        EXPECT_EQ(e.gold->as_int(), 0);
        EXPECT_FALSE(e.is_special());
        EXPECT_TRUE(e.is_alive());
        // Having magic points does not make a class a caster in this sense: healer and necromancer
        // have them, yet only mage and archer get an attunement and spell power.
        EXPECT_EQ(e.attunement.has_value(), c.caster) << c.cls;
        EXPECT_EQ(e.spell_power.has_value(), c.caster) << c.cls;
        EXPECT_TRUE(e.personality);
        EXPECT_EQ(e.weapon, starter_item(tables::party_weapons_list, c.cls));
        EXPECT_FALSE(player.roster.contains(e.name));
    }
    // Level 5 reads row 3 of the chart, which holds 110.
    EXPECT_EQ(generate_recruit(5, "fighter").xp->as_int(), 110);
}

TEST_F(Party, a_recruit_drawn_at_hero_level_one_is_level_one_of_a_hireable_class) {
    for (int s = 1; s <= 30; ++s) {
        rng::seed(static_cast<std::uint64_t>(s));
        ally_entry e = generate_recruit();
        EXPECT_EQ(e.level_or_1(), 1);
        EXPECT_EQ(e.xp->as_int(), 0);
        std::vector<std::string> classes = available_classes();
        EXPECT_NE(std::find(classes.begin(), classes.end(), *e.class_name()), classes.end());
    }
    // For a hero of level 10 the drawn level spans from half the hero's level up to the level
    // itself.
    player.level = 10;
    for (int s = 1; s <= 30; ++s) {
        int level = generate_recruit().level_or_1();
        EXPECT_GE(level, 5);
        EXPECT_LE(level, 10);
    }
}

TEST_F(Party, recruit_names_stay_unique_even_once_the_pool_is_spent) {
    std::vector<std::string> names;
    // None of these recruits is in the roster, so the growing list passed in is what keeps the
    // names apart.
    for (int i = 0; i < 20; ++i) names.push_back(generate_recruit(1, "fighter", "male", names).name);
    // Sorting is done on a copy because std::unique detects only neighbouring duplicates, while
    // names is still needed as it was drawn.
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());

    for (const std::string& n : names) {
        ally_entry e;
        e.name = n;
        // Now the roster alone has to block the names, as the next call passes no list.
        player.roster.set(n, e);
    }
    std::string extra = pick_unique_ally_name("male");
    EXPECT_FALSE(player.roster.contains(extra));
    // When no free name is left, a known one is extended by a space and a suffix; cutting at the
    // last space must give that known name back.
    EXPECT_NE(std::find(names.begin(), names.end(), extra.substr(0, extra.rfind(' '))), names.end());
    EXPECT_EQ(pick_unique_ally_name("nonbinary", {"Wren"}).empty(), false);
}

TEST_F(Party, a_class_without_a_starter_gets_nothing_and_traits_come_from_their_groups) {
    EXPECT_EQ(starter_item(tables::party_shields_list, "nobody"), "nothing");
    for (int s = 1; s <= 40; ++s) {
        rng::seed(static_cast<std::uint64_t>(s));
        // Each rolled trait has to belong to the group it was rolled for. Forty seeds are tried
        // because one roll shows only a few of the combinations.
        for (const auto& [group, trait] : roll_personality_traits()) {
            const std::vector<std::string> allowed =
                group == "towns"   ? std::vector<std::string>{"loves_towns", "hates_towns"}
                : group == "caves" ? std::vector<std::string>{"fears_caves"}
                                   : std::vector<std::string>{"loves_forests"};
            EXPECT_NE(std::find(allowed.begin(), allowed.end(), trait), allowed.end()) << group;
        }
    }
    // An unknown class still gets a personality, as those are shared by all classes, but no
    // backstory.
    auto [personality, backstory] = roll_personality_and_backstory("nobody");
    EXPECT_NE(std::find(PERSONALITIES.begin(), PERSONALITIES.end(), personality), PERSONALITIES.end());
    EXPECT_FALSE(backstory);
}

TEST_F(Party, a_fourth_hire_is_refused_and_a_story_ally_does_not_count_against_the_hired) {
    // Joining first, the story ally would use up a place if both kinds were counted together.
    ASSERT_TRUE(recruit_special("Princess Hilda"));
    std::vector<std::string> hired;
    for (int i = 0; i < 3; ++i) {
        // The names hired so far are passed along to keep the four recruits distinct.
        ally_entry e = generate_recruit(1, "thief", "male", hired);
        hired.push_back(e.name);
        EXPECT_TRUE(recruit_regular(e));
    }
    ally_entry fourth = generate_recruit(1, "thief", "male", hired);
    EXPECT_FALSE(recruit_regular(fourth));
    // A refusal must leave no trace in the roster, not even an entry outside the party.
    EXPECT_FALSE(player.roster.contains(fourth.name));
    EXPECT_EQ(player.party, (std::vector<std::string>{"Princess Hilda", hired[0], hired[1], hired[2]}));
}

TEST_F(Party, a_story_ally_rejoins_or_is_refused_by_the_place_and_the_record) {
    EXPECT_FALSE(recruit_special("Nobody At All"));
    ASSERT_TRUE(recruit_special("Princess Hilda"));
    // Asking again for someone already travelling succeeds without adding a second place.
    EXPECT_TRUE(recruit_special("Princess Hilda"));
    EXPECT_EQ(player.party.size(), 1u);
    // There is one place for a story ally, and the princess holds it.
    EXPECT_FALSE(recruit_special("The Lil Boss"));
    EXPECT_FALSE(recruit_special("Nobody At All"));

    // A mark for later: a newly made entry would start with 0 gold.
    player.roster.find("Princess Hilda")->gold = Number(9);
    // Empties the party but leaves her roster entry alive, as when an ally is sent away.
    player.party.clear();
    ASSERT_TRUE(recruit_special("The Lil Boss"));
    // Having an entry does not help while the other story ally holds the place.
    EXPECT_FALSE(recruit_special("Princess Hilda"));
    player.party = {};
    EXPECT_TRUE(recruit_special("Princess Hilda"));
    // The 9 gold proves that the old entry rejoined and was not replaced by a new one.
    EXPECT_EQ(player.roster.find("Princess Hilda")->gold->as_int(), 9);
}

TEST_F(Party, princess_hilda_joins_at_level_five_with_full_points_and_no_gear_or_class) {
    ASSERT_TRUE(recruit_special("Princess Hilda"));
    const ally_entry& h = *player.roster.find("Princess Hilda");
    EXPECT_EQ(h.level_or_1(), 5);
    // The same threshold a hired ally of level 5 starts on.
    EXPECT_EQ(h.xp->as_int(), 110);
    EXPECT_EQ(h.max_hp->as_int(), 36);
    EXPECT_EQ(h.max_ap->as_int(), 13);
    EXPECT_EQ(h.max_as->as_int(), 12);
    EXPECT_EQ(h.max_def->as_int(), 9);
    EXPECT_EQ(h.max_mp->as_int(), 20);
    EXPECT_EQ(h.hp->as_int(), 36);
    EXPECT_EQ(h.mp->as_int(), 20);
    EXPECT_EQ(h.gender, "female");
    EXPECT_TRUE(h.is_special());
    // The class key exists and holds none, which is not the same as lacking the key.
    EXPECT_TRUE(h.cls.has_value());
    EXPECT_FALSE(h.class_name());
    for (const char* slot : {"weapon", "armor", "shield", "trinket"}) EXPECT_EQ(h.slot(slot), "nothing");
    EXPECT_FALSE(h.personality || h.backstory || h.attunement || h.spell_power);
    EXPECT_EQ(h.gold->as_int(), 0);
    EXPECT_EQ(h.piper->to_json(), tables::piper_npc_voices["hilda"][0]);
}

TEST_F(Party, the_lil_boss_takes_the_heros_gender_and_its_voice_pool) {
    for (const char* gender : {"female", "male"}) {
        // Without the reset the boss would already have an entry and a place, and the second
        // gender would never reach its creation.
        reset_game_state();
        player.gender = gender;
        ASSERT_TRUE(recruit_special("The Lil Boss"));
        const ally_entry& boss = *player.roster.find("The Lil Boss");
        EXPECT_EQ(boss.gender, gender);
        EXPECT_EQ(boss.level_or_1(), 5);
        // The pool's key is built from the gender, so each pass checks against a different list.
        Json pool = tables::piper_npc_voices[std::string("lilboss_") + gender];
        EXPECT_NE(std::find(pool.begin(), pool.end(), boss.piper->to_json()), pool.end()) << gender;
    }
}

TEST_F(Party, what_an_ally_knows_follows_its_class_level_and_attunement) {
    ally_entry healer = generate_recruit(7, "healer");
    EXPECT_EQ(ally_known_spells(&healer), (std::vector<std::string>{"heal", "detox"}));
    // Level 7 is the last without healmore and level 8 the first with it.
    healer.level = Number(8);
    EXPECT_EQ(ally_known_spells(&healer), (std::vector<std::string>{"heal", "detox", "healmore"}));
    // A missing level counts as 1, which leaves only the first spell.
    healer.level.reset();
    EXPECT_EQ(ally_known_spells(&healer), std::vector<std::string>{"heal"});

    ally_entry mage = generate_recruit(4, "mage");
    // A mage's list comes from the attunement and is then cut by level: one spell at 4, all three
    // by 12.
    mage.attunement = "ice";
    EXPECT_EQ(ally_known_spells(&mage), std::vector<std::string>{"frost shard"});
    mage.level = Number(12);
    EXPECT_EQ(ally_known_spells(&mage), (std::vector<std::string>{"frost shard", "ice lance", "blizzard"}));
    mage.attunement = "mud";
    EXPECT_TRUE(ally_known_spells(&mage).empty());  // the class record lists no spells

    ally_entry caller = generate_recruit(10, "monster_caller");
    // Calm belongs to what the caller knows, although it is left out of a hired caller's
    // combatant.
    EXPECT_EQ(ally_known_abilities(&caller), (std::vector<std::string>{"calm", "summon_beast", "charm"}));

    ASSERT_TRUE(recruit_special("Princess Hilda"));
    ally_entry* hilda = player.roster.find("Princess Hilda");
    // Even at level 1 she keeps the full list, because a story ally's spells and abilities are not
    // tied to level.
    hilda->level = Number(1);
    EXPECT_EQ(ally_known_spells(hilda), (std::vector<std::string>{"heal", "bolt", "sleep", "healmore"}));
    EXPECT_EQ(ally_known_abilities(hilda), (std::vector<std::string>{"guard", "rally"}));

    ally_entry stray;
    stray.name = "Stray";
    stray.cls = std::optional<std::string>("bard");
    ally_entry ghost;
    ghost.name = "Ghost";
    ghost.special = true;
    // A null pointer, a class without a record and a story ally without a record all give empty
    // lists, so callers need no checks of their own.
    for (const ally_entry* e : std::vector<const ally_entry*>{nullptr, &stray, &ghost}) {
        EXPECT_TRUE(ally_known_spells(e).empty());
        EXPECT_TRUE(ally_known_abilities(e).empty());
    }
}

TEST_F(Party, an_allys_combatant_adds_its_gear_and_carries_its_state_over) {
    tables::party_weapons_list.push_back(
        make_record({{"name", "a test axe"}, {"class", "fighter"}, {"str", 3}}));
    tables::party_trinkets_list.push_back(
        make_record({{"name", "a test charm"}, {"class", "fighter"}, {"str", 2}, {"def", 1}}));
    ally_entry& e = hire("fighter");
    e.max_ap = Number(12);
    e.max_def = Number(5);
    // The fraction is there to be lost: a combatant counts in whole points, and 30.5 becomes 30.
    e.max_hp = Number(30.5);
    // With no current points stored, the combatant starts from its maximum of 30.
    e.hp.reset();
    e.mp.reset();
    e.weapon = "a test axe";
    e.armor = e.shield = "nothing";
    e.trinket = "a test charm";
    e.poison = Number(1);
    monster_ptr m = make_ally(e.name);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->side, "ally");
    EXPECT_EQ(m->name, e.name);
    // Base 12 plus 3 from the axe and 2 from the charm. Defense follows the same sum, 5 plus the
    // charm's 1.
    EXPECT_EQ(m->attack_power, 15);
    EXPECT_EQ(m->defense, 6);
    EXPECT_EQ(m->hp, (std::array<int, 2>{30, 30}));
    EXPECT_EQ(m->mp, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(m->poison, 1);
    EXPECT_EQ(m->description, ally_title(e) + " fights alongside you.");
    // Each call builds a new object, so changes to one combatant do not show in another made from
    // the same entry.
    EXPECT_NE(make_ally(e.name), m);

    // A stored zero is not the same as a missing value: it must not be replaced by the maximum.
    e.hp = Number(0);
    monster_ptr down = make_ally(e.name);
    EXPECT_EQ(down->hp[0], 0);
    player.allies = {down};
    EXPECT_TRUE(down->own_side().size() == 1);  // the hero alone: it counts as down from the start

    e.hp = Number(45);
    // Current points above the maximum of 30 are carried over and not cut down.
    EXPECT_EQ(make_ally(e.name)->hp[0], 45);
}

TEST_F(Party, a_hired_callers_calm_stays_out_of_battle_but_a_story_ally_keeps_its_whole_list) {
    ally_entry& caller = hire("monster_caller", 10);
    EXPECT_EQ(make_ally(caller.name)->abilities, (std::vector<std::string>{"summon_beast", "charm"}));
    // Both changes go into the princess's own record, before she is recruited and her combatant is
    // built from it.
    tables::allies_list[0]->at("abilities").push_back("calm");
    tables::allies_list[0]->erase("descriptions");
    ASSERT_TRUE(recruit_special("Princess Hilda"));
    monster_ptr hilda = make_ally("Princess Hilda");
    EXPECT_EQ(hilda->abilities.back(), "calm");
    // Without descriptions in the record a fixed sentence stands in, so the combatant still has a
    // text.
    EXPECT_EQ(hilda->description, "Princess Hilda travels with the party.");
    EXPECT_EQ(hilda->mp, (std::array<int, 2>{20, 20}));
}

TEST_F(Party, no_combatant_comes_of_a_missing_entry_an_unknown_class_or_a_story_ally_without_a_record) {
    EXPECT_FALSE(make_ally("Nobody"));
    ally_entry& e = hire("thief");
    // Changed only after the hire, so the entry is complete except for a class that has no record.
    e.cls = std::optional<std::string>("bard");
    EXPECT_FALSE(make_ally(e.name));
    ally_entry ghost;
    ghost.name = "Ghost";
    ghost.special = true;
    // All points are set, so the refusal can come only from the missing record.
    ghost.max_hp = ghost.max_ap = ghost.max_as = ghost.max_def = Number(5);
    player.roster.set("Ghost", ghost);
    EXPECT_FALSE(make_ally("Ghost"));
}

}  // namespace

namespace {

TEST_F(Party, only_a_living_travelling_monster_caller_calms_the_encounters) {
    EXPECT_EQ(active_calm_entry(), nullptr);
    hire("fighter");
    ally_entry& caller = hire("monster_caller");
    // Comparing addresses shows that the roster's own entry is returned and not a copy, so a
    // caller could change it.
    EXPECT_EQ(active_calm_entry(), &caller);
    caller.alive = false;
    EXPECT_EQ(active_calm_entry(), nullptr);
    // Gold read from data is shared by its whole part, and what is no number shares nothing.
    distribute_gold_to_party(Json(6.7));
    distribute_gold_to_party(Json("lots"));
    // The fighter receives the full 6, because the amount goes whole to each living sharer; the
    // caller is no longer alive and the text added nothing.
    EXPECT_EQ(player.roster.find(player.party[0])->gold->as_int(), 6);
}

}  // namespace
