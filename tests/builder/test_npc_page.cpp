// The NPC page: its lines by role, map and instrument, what each line changes on the copy, the lines
// editor, the role and stock, voice and gender, dancing, wandering and reach.
#include "builder_fixture.h"
#include "tables/tables.h"

namespace builder_test {
namespace {

using Lines = std::vector<std::string>;

// Runs the NPC page and its smaller editors on hand-made records by queueing menu answers and
// typed keys, then checks the returned record and the text of the menus. The page works on a copy
// and hands it back with an outcome, while the smaller editors called directly change the record
// they are given, apart from the lines editor, which returns a new list. Answers count from 1 and
// entries from 0. Menus gather in shown through a whole test, so indexes from the end pick out the
// latest call.
class NpcPage : public Builder {
  protected:
    void SetUp() override {
        Builder::SetUp();
        add_map("Hall", {{"coords", {0, 9, 0, 9}}}, 9);
        add_map("Mainland", {{"overworld", 1}, {"zone_dicts", Json::array()}});
        stand(0, {1, 1});
        // Each voice is an array of file, name, number and description, and the group it is found
        // in decides how it is described. The two men let a test accept either one when a voice is
        // picked by chance.
        tables::piper_npc_voices = {{"males", {{"m.onnx", "Tom", 1, "deep"}, {"m.onnx", "Ned", 2, "dry"}}},
                                   {"females", {{"f.onnx", "Ada", 3, "bright"}}},
                                   {"boys", {{"b.onnx", "Kit", 4, "young"}}},
                                   {"girls", {{"g.onnx", "Fay", 5, "young"}}}};
    }
    // The plainest record the page accepts: a person on the Hall map with no lines and a null
    // stock. Optional keys such as reach, range or gender are left out, because their absence is
    // what the page reads as the usual setting.
    static Json villager() {
        return {{"name", "A villager"}, {"world", 0}, {"coords", {3, 4}}, {"id", "npc_MBSx"},
                {"types", {"chatty"}},  {"talk", Json::array()},          {"inv", nullptr}};
    }
    // The page's lines for the record, shown once and left with Escape.
    Lines page_of(const Json& d) {
        answer({std::nullopt});
        builder::edit_npc(d);
        return shown.back().entries;
    }
    // Matches just the start of a line, so a test can ask whether a line is there at all without
    // knowing its value.
    static bool has_line(const Lines& lines, const std::string& start) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); });
    }
};

// This order gives the numbers the other tests answer with: 3 is the role, 6 the gender, 7 the
// mutterings, 13 the hearing range, 15 the reach and 19 Done. A line added or moved here means
// those answers have to be counted again.
TEST_F(NpcPage, a_new_villager_shows_every_line_a_plain_person_has_in_order) {
    EXPECT_EQ(page_of(villager()),
              (Lines{"Name: A villager", "Position: 3, 4", "Role: Just a person", "What they say: 0 lines",
                     "Voice: automatic", "Gender: decided from their name",
                     "Mutterings: none, they make a pop sound instead", "Greetings: the usual ones for their job",
                     "Appearance: automatic", "Wandering: stays where they are",
                     "Dances when there is music: sometimes, up to them", "Quest: none",
                     "Heard from: the usual 8 tiles away",
                     "Sound fades: steadily from the person to the edge of the range",
                     "Talk to them from: the usual one step", "Appears at level: always there",
                     "Below sound: the default for its kind", "Above sound: the default for its kind", "Done"}));
    EXPECT_EQ(shown.back().prompt, "NPC.");
}

TEST_F(NpcPage, which_lines_show_follows_the_role_the_map_and_the_instrument) {
    // Puts the given keys over a plain villager, replacing whole values, so a case that names
    // types loses the villager's own.
    const auto with = [](Json changes) {
        Json d = villager();
        for (auto& [k, v] : changes.items()) d[k] = v;
        return d;
    };
    const Json minstrel = {"minstrel", "chatty"};
    const auto playing = [&](const char* kind) {
        return with({{"types", minstrel}, {"look", {{"holds", {{"kind", kind}}}}}});
    };
    struct Case {
        const char* why;
        Json d;
        std::vector<const char*> shown, hidden;
    };
    // World 1 is the overworld map from the setup, where nobody wanders but dancing is still
    // offered. Harp, cello, piano and drum players lose both lines, while a guitarist keeps both.
    const Case cases[] = {
        {"on the mainland", with({{"world", 1}}), {"Dances when"}, {"Wandering"}},
        {"a harpist", playing("harp"), {"Songs", "Instrument: Harp"}, {"Wandering", "Dances when", "Quest"}},
        {"a cellist", playing("cello"), {}, {"Wandering", "Dances when"}},
        {"a pianist", playing("piano"), {"Instrument: Piano"}, {"Wandering", "Dances when"}},
        {"a drummer", playing("drumsticks"), {"Instrument: Drums"}, {"Wandering", "Dances when"}},
        {"a guitarist", playing("guitar"), {"Wandering", "Dances when", "Instrument: Guitar"}, {}},
        {"a minstrel with the usual range and fade", with({{"types", minstrel}}),
         {"Heard from: 14 tiles away, the usual for a minstrel", "Sound fades: custom",
          "Between songs they say: the usual thanks and introduction"},
         {"Quest"}},
        {"a minstrel whose sound stops at the edge", with({{"types", minstrel}, {"hold", 1}}),
         {"Sound fades: full volume everywhere in range, then stops"}, {}},
        {"an innkeeper", with({{"types", {"inn"}}}), {"Role: Innkeeper"},
         {"Shop stock", "Wandering", "Dances when", "Quest", "Songs", "Instrument", "Between songs"}},
        {"a range of its own", with({{"range", 5}}), {"Heard from: 5 tiles away"}, {}},
        {"a level and a reach", with({{"min_level", 7}, {"reach", 2}}),
         {"Appears at level: 7", "Talk to them from: 2 steps away"}, {}},
    };
    for (const Case& c : cases) {
        const Lines lines = page_of(c.d);
        for (const char* s : c.shown) EXPECT_TRUE(has_line(lines, s)) << c.why << ": no " << s;
        for (const char* s : c.hidden) EXPECT_FALSE(has_line(lines, s)) << c.why << ": " << s;
    }
    const Lines shop = page_of(with({{"types", {"shop"}}, {"inv", Json::array({{{"name", "a rope"}}})}}));
    EXPECT_EQ(shop[3], "What they say: 0 lines");
    // A shopkeeper's stock line comes right after what they say and pushes the voice and the rest
    // down by one, so on a shop's page the stock is answer 5.
    EXPECT_EQ(shop[4], "Shop stock: 1 item");
}

// Cancel does not mean the changes are lost: the record in the result carries them, and the
// caller's own record is left as it was. What becomes of them is up to whoever called the page.
TEST_F(NpcPage, each_line_edits_the_copy_and_escape_hands_the_changed_copy_back_as_cancel) {
    const Json d = villager();
    // Talk from: three steps. Appears at: typed 7. Heard from: typed 0. Greetings: their own, none.
    // Voice: a man. Then Escape.
    answer({15, 3, 16, 8, 13, 13, 8, 2, 2, 5, 2, std::nullopt});
    // Typed keys are taken in the order the questions come up: the level is asked first and gets
    // 7, the hearing range second and gets 0. Swapping the answers above without these would mix
    // the two up.
    keys->type("7").press(SDLK_RETURN).type("0").press(SDLK_RETURN);
    // The voice is drawn at random from the men, so the seed makes the run repeatable and the
    // check accepts any voice of that group.
    rng::seed(3);
    const builder::EditResult r = builder::edit_npc(d);
    EXPECT_EQ(r.outcome, "cancel");
    EXPECT_EQ(r.record.at("reach"), 3);
    EXPECT_EQ(r.record.at("min_level"), 7);
    // A typed range of 0 means the usual distance and leaves no key behind.
    EXPECT_FALSE(r.record.contains("range"));
    // An empty list is not the same as no list: it is read as 0 lines of their own, while a
    // missing key means the usual greetings.
    EXPECT_EQ(r.record.at("greetings"), Json::array());
    const Json& men = tables::piper_npc_voices.at("males");
    EXPECT_NE(std::find(men.begin(), men.end(), r.record.at("piper")), men.end());
    EXPECT_EQ(d, villager());
    const Lines& last = shown.back().entries;
    for (const char* line : {"Talk to them from: 3 steps away", "Appears at level: 7", "Greetings: 0 lines",
                             "Voice: a man", "Heard from: the usual 8 tiles away"})
        EXPECT_NE(std::find(last.begin(), last.end(), line), last.end()) << line;

    // One step removes the reach, level 0 the level, the usual greetings their own list; Done.
    answer({15, 1, 16, 1, 8, 1, 19});
    const builder::EditResult again = builder::edit_npc(r.record);
    EXPECT_EQ(again.outcome, "done");
    for (const char* key : {"reach", "min_level", "greetings"}) EXPECT_FALSE(again.record.contains(key)) << key;
    // The second call showed seven menus: the page, reach, page, level, page, greetings, page.
    // Sixth from the end is therefore the reach menu.
    EXPECT_EQ(shown[shown.size() - 6].entries,
              (Lines{"One step, the usual", "Two steps", "Three steps, current"})) << "no typing of a reach";
}

// The interval line exists just while there is something to mutter. The page is shown at 0, 3, 5
// and 9, with the line editors and the interval menu in between.
TEST_F(NpcPage, mutterings_bring_their_interval_line_and_emptying_them_drops_the_interval) {
    // Mutterings: add "Hmm.", back. How often: often. Mutterings: the line, delete, back. Escape.
    answer({7, 1, 3, 8, 1, 7, 1, 4, 2, std::nullopt});
    keys->type("Hmm.").press(SDLK_RETURN);
    const builder::EditResult r = builder::edit_npc(villager());
    EXPECT_EQ(shown[3].entries[6], "Mutterings: 1 line");
    EXPECT_EQ(shown[3].entries[7], "How often they mutter: now and then");
    EXPECT_EQ(shown[5].entries[7], "How often they mutter: often");
    // Deleting the last line leaves an empty list in the record, but the interval has to go with
    // it.
    EXPECT_EQ(r.record.at("mutters"), Json::array());
    EXPECT_FALSE(r.record.contains("mutter_gap"));
    EXPECT_FALSE(has_line(shown.back().entries, "How often"));
}

TEST_F(NpcPage, a_new_gender_offers_to_reset_the_body_but_keeps_what_they_hold) {
    Json holder = villager();
    holder["look"] = {{"holds", {{"kind", "sword"}}}};
    // The look holds nothing but a sword, so there is nothing to reset and the gender changes at
    // once. The empty answer is then the Escape that leaves the page.
    answer({6, 2, std::nullopt});
    builder::EditResult r = builder::edit_npc(holder);
    EXPECT_EQ(r.record.at("gender"), "female");
    EXPECT_TRUE(questions.empty());

    Json styled = holder;
    styled["look"]["hair"] = {{"style", "long"}};
    styled["look"]["seated"] = true;
    answer({6, 1, 1, std::nullopt});
    r = builder::edit_npc(styled);
    // The hair goes back to the usual, while the held sword and the choice to sit stay.
    EXPECT_EQ(r.record.at("look"), Json({{"holds", {{"kind", "sword"}}}, {"seated", true}}));
    EXPECT_EQ(shown[shown.size() - 2].prompt,
              "Change their look to match? Their outfit, hair and body go back to the usual for a man in their job, "
              "keeping what they hold.");

    // Escape at that question goes back to the gender, and Escape there changes nothing.
    answer({6, 2, std::nullopt, std::nullopt, std::nullopt});
    r = builder::edit_npc(styled);
    EXPECT_EQ(r.record.at("look"), styled.at("look"));
    EXPECT_FALSE(r.record.contains("gender"));
    EXPECT_EQ(shown[shown.size() - 2].prompt.substr(0, 33), "Is this NPC a man or a woman? It ");

    styled["look"] = {{"hair", {{"style", "long"}}}};
    styled["gender"] = "male";
    // Woman with a reset removes the whole look. The second visit picks the third entry, which
    // drops the gender key, and with no look left no question comes in between.
    answer({6, 2, 1, 6, 3, std::nullopt});
    r = builder::edit_npc(styled);
    EXPECT_FALSE(r.record.contains("look")) << "nothing held: the look goes";
    EXPECT_FALSE(r.record.contains("gender"));
}

// Runs the page for three roles picked from the menu, then calls set_role directly for changes
// that need a stock or greetings in the record.
TEST_F(NpcPage, a_role_change_rewrites_the_types_and_drops_what_the_new_role_has_no_use_for) {
    const Record locket = make_record({{"name", "a locket"}, {"price", nullptr}, {"spell", nullptr}, {"use", ""},
                                       {"type", "quest"}});
    Json d = villager();
    d["types"] = {"chatty", "quest"};
    d["wander"] = {{"distance", 2}, {"pace", "slow"}};
    d["quest"] = {{"name", "Lost locket"}, {"kind", "fetch"}, {"item", "a locket"}};
    d["mutters"] = {"Hmm."};
    struct Case {
        int role;
        Json types;
        bool wander, quest;
    };
    const Case cases[] = {
        {1, {"chatty", "quest"}, true, true},
        {2, {"minstrel", "chatty"}, true, false},
        {3, {"shop"}, false, false},
    };
    for (const Case& c : cases) {
        // The list is filled again on each pass because dropping the quest takes the locket out of
        // it. Picking the role they already have keeps the quest, and the locket stays.
        tables::bag_items_list = {locket};
        answer({3, c.role, std::nullopt});
        const Json r = builder::edit_npc(d).record;
        EXPECT_EQ(r.at("types"), c.types) << c.role;
        EXPECT_EQ(r.contains("wander"), c.wander) << c.role;
        EXPECT_EQ(r.contains("quest"), c.quest) << c.role;
        EXPECT_EQ(tables::bag_items_list.size(), c.quest ? 1u : 0u) << "the dropped quest takes its item along";
    }
    // shown[0] is the page and shown[1] the role menu of the first pass.
    EXPECT_EQ(shown[1].entries[0], "Just a person, current");

    struct RoleCase {
        Json before;
        const char* key;
        Json after;  // the keys that must then hold these values; null: absent
    };
    const Json sword = {{"name", "a sword"}};
    tables::weapon_list = {make_record(sword)};
    tables::ally_starter_weapons = {make_record({{"name", "a club"}})};
    // An innkeeper loses both stocks but keeps a quest, and the role is put first in the types. A
    // new shopkeeper gets two empty stocks. A shop that already sells a weapon keeps it and is
    // given the allies' starter weapons. A new minstrel has mutterings and greetings emptied, not
    // removed.
    const RoleCase roles[] = {
        {{{"types", {"quest", "shop"}}, {"inv", {sword}}, {"ally_inv", Json::array()}}, "inn",
         {{"types", {"inn", "quest"}}, {"inv", nullptr}, {"ally_inv", nullptr}}},
        {{{"types", {"chatty"}}, {"inv", nullptr}}, "shop",
         {{"types", {"shop"}}, {"inv", Json::array()}, {"ally_inv", Json::array()}}},
        {{{"types", {"shop"}}, {"inv", {sword}}}, "shop", {{"inv", {sword}}, {"ally_inv", {{{"name", "a club"}}}}}},
        {{{"types", {"chatty"}}, {"mutters", {"Hmm."}}, {"greetings", {"Hi."}}}, "minstrel",
         {{"types", {"minstrel", "chatty"}}, {"mutters", Json::array()}, {"greetings", Json::array()}}},
    };
    for (const RoleCase& c : roles) {
        Json rec = c.before;
        builder::set_role(rec, c.key);
        for (const auto& [k, v] : c.after.items()) {
            // Null stands for a missing key everywhere but in inv, where null is the stored value
            // of someone who sells nothing.
            if (v.is_null() && k != "inv")
                EXPECT_FALSE(rec.contains(k)) << c.key << " " << k;
            else
                EXPECT_EQ(rec.value(k, Json("<absent>")), v) << c.key << " " << k;
        }
        EXPECT_EQ(builder::role_of(rec), c.key);
    }
}

// The allies' stock follows the shop's own: it holds the starter weapons while a weapon is for
// sale and is empty otherwise. Here the sword is added and removed again, so with just the potion
// left it has to end empty.
TEST_F(NpcPage, the_shop_stock_adds_from_the_catalogs_removes_at_once_and_follows_with_the_allies_stock) {
    tables::weapon_list = {make_record({{"name", "a sword"}, {"price", 30}})};
    tables::bag_items_list = {make_record({{"name", "a potion"}})};
    tables::ally_starter_weapons = {make_record({{"name", "a club"}})};
    Json shop = villager();
    builder::set_role(shop, "shop");
    // Shop stock: add a weapon (the sword), add a bag item (the potion), remove the sword, back. Escape.
    answer({5, 1, 1, 1, 2, 5, 1, 1, 1, 3, std::nullopt});
    const Json r = builder::edit_npc(shop).record;
    EXPECT_EQ(r.at("inv"), Json::array({{{"name", "a potion"}}}));
    EXPECT_EQ(r.at("ally_inv"), Json::array());
    EXPECT_EQ(shown[1].prompt, "Shop stock, 0 items.");
    EXPECT_EQ(shown[1].entries, (Lines{"Add an item", "Back"}));
    // An item without a price is still listed, with a question mark for the gold.
    EXPECT_EQ(shown[7].entries, (Lines{"a sword, 30 gold", "a potion, ? gold", "Add an item", "Back"}));
    EXPECT_EQ(shown[8].prompt, "a sword");
}

// In the menu of one line, 1 changes it, 2 moves it up, 3 moves it down and 4 deletes it. Moving
// the first line up or the last one down does nothing and returns to the list.
TEST_F(NpcPage, the_lines_editor_numbers_shortens_moves_and_deletes) {
    // Sits on both sides of the limit: 70 characters are shown whole, while 71 are cut to 67 and
    // three dots, which makes 70 again. The cut is for the list, not for the stored text.
    const std::string seventy(70, 'a'), seventy_one(71, 'b');
    // Add one; the first line: move up (nothing); the second: move down (nothing), then move up;
    // the first: change it; the second: delete it; back.
    answer({2, 1, 2, 2, 3, 2, 2, 1, 1, 2, 4, 3});
    keys->type(seventy_one).press(SDLK_RETURN).type("Changed.").press(SDLK_RETURN);
    const Json out = builder::edit_lines(Json::array({seventy}));
    EXPECT_EQ(out, Json::array({"Changed."}));
    EXPECT_EQ(shown[0].prompt, "What they say, 1 line.");
    EXPECT_EQ(shown[0].entries[0], "1: " + seventy);
    EXPECT_EQ(shown[1].entries[1], "2: " + std::string(67, 'b') + "...");
    EXPECT_EQ(shown[4].prompt, seventy_one) << "the line menu reads the whole line";
    // The long line was added second and moved up, so the change that follows hits it and the
    // delete hits the line of 70.
    EXPECT_EQ(shown[7].entries[0], "1: " + std::string(67, 'b') + "...") << "moved up";
    EXPECT_EQ(shown.back().prompt, "What they say, 1 line.");
    answer({std::nullopt});
    EXPECT_EQ(builder::edit_lines(Json::array()), Json::array());
    EXPECT_EQ(shown.back().entries, (Lines{"Add a line", "Back"}));
}

// Covers how missing, known and odd values are put into words. An interval that matches no named
// one is spelled out as stored, even when its first number is the larger.
TEST_F(NpcPage, intervals_voices_genders_dancing_wandering_and_reach_in_words) {
    const std::pair<const char*, const char*> gaps[] = {
        {"{}", "now and then"},          {R"({"mutter_gap": [20, 50]})", "now and then"},
        {R"({"mutter_gap": [8, 20]})", "often"}, {R"({"mutter_gap": [90, 240]})", "very rarely"},
        {R"({"mutter_gap": [10, 30]})", "every 10 to 30 seconds"},
        {R"({"mutter_gap": [20, 8]})", "every 20 to 8 seconds"},
    };
    for (const auto& [rec, words] : gaps) EXPECT_EQ(builder::mutter_gap_text(Json::parse(rec)), words) << rec;
    // A voice is matched against the known groups, and 5.0 finds the voice numbered 5 because JSON
    // numbers compare by value. One that is in no group is called special.
    const std::pair<Json, const char*> voices[] = {
        {Json::object(), "automatic"},
        {{{"piper", {"f.onnx", "Ada", 3, "bright"}}}, "a woman"},
        {{{"piper", {"g.onnx", "Fay", 5.0, "young"}}}, "a girl"},
        {{{"piper", {"x.onnx", "Old", 9, "gone"}}}, "a special voice"},
    };
    for (const auto& [rec, words] : voices) EXPECT_EQ(builder::voice_text(rec), words) << rec;
    // The stored word has to match exactly: Male with a capital is not recognised and reads like
    // no gender at all.
    const std::pair<const char*, const char*> others[] = {
        {R"({"gender": "female"})", "female"}, {R"({"gender": "Male"})", "decided from their name"}, {"{}", "decided from their name"}};
    for (const auto& [rec, words] : others) EXPECT_EQ(builder::gender_text(Json::parse(rec)), words) << rec;
    // A missing pace counts as normal, but a missing or zero distance means they stay put whatever
    // the pace says.
    const std::pair<const char*, const char*> walks[] = {
        {"{}", "stays where they are"},
        {R"({"wander": {"distance": 1, "pace": "normal"}})", "within 1 tile of their home tile, normal pace"},
        {R"({"wander": {"distance": 3}})", "within 3 tiles of their home tile, normal pace"},
        {R"({"wander": {"distance": 0, "pace": "slow"}})", "stays where they are"},
        {R"({"wander": {"pace": "slow"}})", "stays where they are"},
    };
    for (const auto& [rec, words] : walks) EXPECT_EQ(builder::wander_text(Json::parse(rec)), words) << rec;
    const std::pair<const char*, const char*> reaches[] = {
        {"{}", "the usual one step"}, {R"({"reach": 0})", "the usual one step"}, {R"({"reach": 2})", "2 steps away"}};
    for (const auto& [rec, words] : reaches) EXPECT_EQ(builder::reach_text(Json::parse(rec)), words) << rec;
}

// One queue of answers can serve several calls in a row: the first dances call takes 3, never, and
// the second takes 1, which removes the key.
TEST_F(NpcPage, dancing_and_wandering_are_stored_only_once_every_question_is_answered) {
    Json d = villager();
    answer({3, 1});
    builder::edit_dances(d);
    EXPECT_EQ(d.at("dances"), false);
    EXPECT_TRUE(said("Dances: never"));
    builder::edit_dances(d);
    EXPECT_FALSE(d.contains("dances"));

    // Wander 1 tile, lively; then 3 tiles but the pace backed out of, which goes back to the
    // distance, and that and whether they wander backed out of too; then a typed 0, slow.
    answer({2, 1, 3, 2, 3, std::nullopt, std::nullopt, std::nullopt, 2, 7, 1});
    keys->type("0").press(SDLK_RETURN);
    builder::edit_wander(d);
    EXPECT_EQ(d.at("wander"), Json({{"distance", 1}, {"pace", "lively"}}));
    EXPECT_TRUE(
        said("They will wander up to 1 tile from 3, 4, never onto an exit, and never on the mainland."));
    builder::edit_wander(d);
    // The second call had already picked 3 tiles when it was backed out of, yet the record still
    // holds the 1 tile and lively pace from before.
    EXPECT_EQ(d.at("wander"), Json({{"distance", 1}, {"pace", "lively"}}));
    // The two dances menus and the three of the first wander call come first, so the second call
    // starts at shown[5]. Its distance menu is 6, the pace 7 and the distance again 8.
    EXPECT_EQ(shown[6].entries[0], "1, current");
    EXPECT_EQ(shown[8].prompt, "How many tiles from home may they wander?");
    EXPECT_EQ(shown[8].entries[2], "3, current") << "the distance asked again opens on its answer";
    builder::edit_wander(d);
    // A typed distance of 0 is stored as given together with its pace, and it is the text that
    // treats it as staying put. Answering that they do not wander removes the key.
    EXPECT_EQ(d.at("wander"), Json({{"distance", 0}, {"pace", "slow"}}));
    EXPECT_EQ(builder::wander_text(d), "stays where they are");
    answer({1});
    builder::edit_wander(d);
    EXPECT_FALSE(d.contains("wander"));
}

TEST_F(NpcPage, a_count_of_one_is_said_as_one) {
    Json shopkeeper = villager();
    shopkeeper["types"] = {"shop"};
    shopkeeper["inv"] = Json::array({{{"name", "a potion"}, {"price", 5}}});
    shopkeeper["range"] = 1;
    Json minstrel = villager();
    minstrel["types"] = {"minstrel"};
    minstrel["song_intros"] = {"A song for you."};
    const Lines shop_page = page_of(shopkeeper);
    EXPECT_TRUE(has_line(shop_page, "Heard from: 1 tile away")) << ::testing::PrintToString(shop_page);
    EXPECT_TRUE(has_line(page_of(minstrel), "Between songs they say: 1 line of their own"));
    // The stock's own page.
    const auto stock = std::find_if(shop_page.begin(), shop_page.end(),
                                    [](const std::string& l) { return l.starts_with("Shop stock"); });
    ASSERT_NE(stock, shop_page.end());
    answer({static_cast<int>(stock - shop_page.begin()) + 1, std::nullopt, std::nullopt});
    builder::edit_npc(shopkeeper);
    // The last menu is the NPC page after the first Escape, so the stock's own page is the one
    // before it.
    EXPECT_EQ(shown[shown.size() - 2].prompt, "Shop stock, 1 item.");
}

}  // namespace
}  // namespace builder_test
