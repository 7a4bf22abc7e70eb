// An NPC's quest: making kill and fetch quests, the quest page, the fetch item among the bag items
// and when it may leave them, and the reward.
#include "builder_fixture.h"
#include "tables/tables.h"

namespace builder_test {
namespace {

using Lines = std::vector<std::string>;

class NpcQuest : public Builder {
  protected:
    void SetUp() override {
        Builder::SetUp();
        add_map("Hall", {{"coords", {0, 9, 0, 9}}}, 9);
        stand(0, {1, 1});
        tables::beastuary = {{"goblin", {make_record({{"name", "a goblin"}, {"hp", 12}}),
                                        make_record({{"name", "a goblin chief"}, {"hp", 40}})}},
                            {"RAT", {make_record({{"name", "a rat"}, {"hp", 3}})}}};
        tables::bag_items_list = {make_record({{"name", "a potion"}, {"price", 20}, {"type", ""}})};
    }
    static Json villager() {
        return {{"name", "Mira"}, {"world", 0}, {"coords", {3, 4}}, {"id", "npc_mira"},
                {"types", {"chatty"}}, {"talk", Json::array()}, {"inv", nullptr}};
    }
    // A fetch quest for the item at the price, made on a fresh villager and left at once.
    Json fetch_quest(const std::string& item, const char* price_choice) {
        Json d = villager();
        answer({1, std::stoi(price_choice), std::nullopt});
        keys->type("Lost things").press(SDLK_RETURN).type(item).press(SDLK_RETURN);
        builder::edit_quest(d);
        return d;
    }
};

TEST_F(NpcQuest, a_new_kill_quest_asks_its_monster_and_counts_five) {
    Json d = villager();
    answer({std::nullopt});
    builder::edit_quest(d);
    EXPECT_FALSE(d.contains("quest"));
    EXPECT_EQ(d.at("types"), Json({"chatty"}));

    // A kill quest; the second family (shown capitalised), its rat; then the page is left.
    answer({2, 2, 1, std::nullopt});
    keys->type("Rats!").press(SDLK_RETURN);
    builder::edit_quest(d);
    EXPECT_EQ(d.at("types"), Json({"chatty", "quest"}));
    const Json& q = d.at("quest");
    std::vector<std::string> keys_in_order;
    for (const auto& [k, v] : q.items()) keys_in_order.push_back(k);
    EXPECT_EQ(keys_in_order, (Lines{"name", "kind", "offer", "reminder", "thanks", "reward", "monster", "count"}));
    EXPECT_EQ(q.at("monster"), "a rat");
    EXPECT_EQ(q.at("count"), 5);
    EXPECT_EQ(shown[2].entries, (Lines{"Goblin", "Rat"}));
    EXPECT_EQ(shown[3].entries, (Lines{"a rat, 3 hit points"}));
    EXPECT_EQ(shown.back().prompt, "Quest. All of these lines may use %p for the hero.");
    EXPECT_EQ(shown.back().entries,
              (Lines{"Title: Rats!", "Monster: a rat", "How many: 5", "What they ask: a default line",
                     "When asked again: a default line", "When it is done: a default line",
                     "After it is done: a default line", "Reward: no reward", "Remove this quest", "Done"}));
    EXPECT_EQ(builder::quest_text(d), "Rats!, defeat 5 a rat, reward no reward");
    EXPECT_EQ(builder::quest_text(villager()), "none");

    // How many: a typed 0 and a typed -3 are refused and asked again, and Escape back to the
    // amounts and out of them changes nothing; 8 is taken.
    answer({3, 10, std::nullopt, 3, 5, 10});
    keys->type("0").press(SDLK_RETURN).type("-3").press(SDLK_RETURN).press(SDLK_ESCAPE);
    builder::edit_quest(d);
    EXPECT_EQ(d.at("quest").at("count"), 8);
    EXPECT_EQ(shown[shown.size() - 2].entries[3], "5, current");

    // Removing a kill quest leaves the bag items alone.
    answer({9});
    answer_yes({true});
    builder::edit_quest(d);
    EXPECT_EQ(questions.back(), "Remove the quest \"Rats!\"?");
    EXPECT_FALSE(d.contains("quest"));
    EXPECT_EQ(d.at("types"), Json({"chatty"}));
    EXPECT_EQ(tables::bag_items_list.size(), 1u);
}

TEST_F(NpcQuest, a_fetch_quest_keeps_its_item_among_the_bag_items_priced_as_chosen) {
    struct Case {
        const char* choice;  // 1-based in 0, 5, 10, 25, ...
        Json price;
        const char* worth;
    };
    const Case cases[] = {{"1", nullptr, "cannot be sold"}, {"4", 25, "shops pay 12 gold"}, {"2", 5, "shops pay 2 gold"}};
    for (const Case& c : cases) {
        tables::bag_items_list.resize(1);
        const Json d = fetch_quest("a rusty locket", c.choice);
        ASSERT_EQ(tables::bag_items_list.size(), 2u);
        EXPECT_EQ(*tables::bag_items_list[1], Json({{"name", "a rusty locket"}, {"price", c.price}, {"spell", nullptr},
                                                   {"use", ""}, {"type", "quest"}}));
        EXPECT_EQ(shown.back().entries[1], std::string("Item: a rusty locket, ") + c.worth);
    }
    EXPECT_EQ(shown.back().entries,
              (Lines{"Title: Lost things", "Item: a rusty locket, shops pay 2 gold", "Hint for the journal: none",
                     "What they ask: a default line", "When asked again: a default line",
                     "When it is done: a default line", "After it is done: a default line",
                     "If the item was lost: a default line", "Reward: no reward", "Remove this quest", "Done"}));
    EXPECT_EQ(std::count_if(shown[shown.size() - 2].entries.begin(), shown[shown.size() - 2].entries.end(),
                            [](const std::string& e) { return e.ends_with(", current"); }),
              0)
        << "a new item has no price yet";

    // Backing out of the price goes back to the item, the title and the kind; leaving from there
    // makes no quest and adds nothing.
    Json d = villager();
    answer({1, std::nullopt, std::nullopt});
    keys->type("Lost things").press(SDLK_RETURN).type("a ring").press(SDLK_RETURN);
    keys->press(SDLK_ESCAPE).press(SDLK_ESCAPE);
    builder::edit_quest(d);
    EXPECT_FALSE(d.contains("quest"));
    EXPECT_TRUE(said("Cancelled. No quest was made."));
    EXPECT_TRUE(keys->finished());
    EXPECT_EQ(tables::bag_items_list.size(), 2u);
}

TEST_F(NpcQuest, the_quest_item_takes_over_a_bag_item_of_its_name_and_is_renamed_in_place) {
    // The potion's own price, 20, is among the prices and marked as current; 25 is chosen.
    Json d = fetch_quest("a potion", "5");
    EXPECT_EQ(shown[1].entries[3], "20, current");
    ASSERT_EQ(tables::bag_items_list.size(), 1u) << "no second entry";
    const Record entry = tables::bag_items_list[0];
    EXPECT_EQ(entry->at("type"), "quest");
    EXPECT_EQ(entry->at("price"), 25);

    // Item: renamed by the item's own question and its "Rename it?", the price backed out of: the
    // name is the new one, the price as it was, and Escape at the name asked again leaves. Renamed
    // again at price 0, then its own name typed and the price looked at.
    answer({2, 1, std::nullopt, 2, 1, 1, 2, std::nullopt, std::nullopt});
    keys->type("a ring").press(SDLK_RETURN).press(SDLK_ESCAPE).type("a silver ring").press(SDLK_RETURN);
    keys->type("a silver ring").press(SDLK_RETURN).press(SDLK_ESCAPE);
    builder::edit_quest(d);
    EXPECT_TRUE(questions.empty()) << "each \"Rename it?\" is a Yes or No that Escape leaves";
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                            [](const ShownMenu& m) { return m.prompt.starts_with("Rename it?"); }),
              2);
    EXPECT_EQ(shown[4].entries, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(tables::bag_items_list.size(), 1u);
    EXPECT_EQ(tables::bag_items_list[0], entry);
    EXPECT_EQ(entry->at("name"), "a silver ring");
    EXPECT_TRUE(entry->at("price").is_null());
    EXPECT_EQ(d.at("quest").at("item"), "a silver ring");
    EXPECT_EQ(shown[5].entries[3], "25, current");
    EXPECT_EQ(std::count_if(shown[10].entries.begin(), shown[10].entries.end(),
                            [](const std::string& e) { return e.ends_with(", current"); }),
              0)
        << "for an item that cannot be sold no price is marked";
}

TEST_F(NpcQuest, a_removed_fetch_quest_takes_its_item_only_when_nothing_else_uses_it) {
    struct Case {
        const char* why;
        std::function<void(const Json& d)> place;
        bool kept;
    };
    const Case cases[] = {
        {"used nowhere", [](const Json&) {}, false},
        {"in a chest",
         [this](const Json&) {
             chest& c = make_chest("box", 0, {5, 5});
             c.dict->at("type") = Json::array({*builder::quest_item_entry("a locket"), 1});
         },
         true},
        {"the reward of a hidden find",
         [](const Json&) {
             tables::hidden_list.push_back(make_record({{"map", 0}, {"coords", {2, 2}},
                                                      {"reward", {{"kind", "item"}, {"name", "a locket"}}}}));
         },
         true},
        {"held by the live person still",
         [](const Json& d) { builder::classes().at("npc")(make_record(d)); }, true},
    };
    for (const Case& c : cases) {
        clear_things();
        tables::hidden_list.clear();
        tables::bag_items_list.resize(1);
        Json d = fetch_quest("a locket", "1");
        c.place(d);
        answer({10});
        answer_yes({true});
        builder::edit_quest(d);
        EXPECT_FALSE(d.contains("quest")) << c.why;
        EXPECT_EQ(builder::quest_item_entry("a locket") != nullptr, c.kept) << c.why;
        EXPECT_EQ(said("a locket is still placed somewhere, so it was left in the bag item list."), c.kept) << c.why;
        lines.clear();
    }
    // An item that is no quest item is never removed, and nothing is said.
    Json d = villager();
    d["quest"] = {{"name", "Potion run"}, {"kind", "fetch"}, {"item", "a potion"}};
    builder::remove_quest_item(d.at("quest"));
    EXPECT_TRUE(builder::quest_item_entry("a potion"));
    EXPECT_TRUE(lines.empty());
}

TEST_F(NpcQuest, renaming_the_quest_item_on_the_quest_page_renames_it_in_every_find_trigger_and_copy) {
    Json d = fetch_quest("a locket", "1");
    tables::hidden_list = {
        make_record({{"map", 0}, {"coords", {2, 2}}, {"reward", {{"kind", "item"}, {"name", "a locket"}}}})};
    world_list[0].field("triggers") = Json::parse(
        R"([{"coords": [4, 4, 4, 4], "actions": [{"type": "item", "item": "a locket", "amount": 1}]}])");
    chest& box = make_chest("box", 0, {5, 5});
    box.dict->at("type") = Json::array({*builder::quest_item_entry("a locket"), 1});
    tables::scenes_list = {
        make_record(Json::parse(R"({"name": "Found", "steps": [{"type": "give", "item": "a locket"}]})"))};

    // Item: renamed, at the first price; then the page is left.
    answer({2, 1, 1, std::nullopt});
    keys->type("a gold locket").press(SDLK_RETURN);
    builder::edit_quest(d);
    EXPECT_EQ(d.at("quest").at("item"), "a gold locket");
    EXPECT_EQ(tables::hidden_list[0]->at("reward").at("name"), "a gold locket");
    EXPECT_EQ(world_list[0].info->at("triggers")[0].at("actions")[0].at("item"), "a gold locket");
    EXPECT_EQ(box.dict->at("type")[0].at("name"), "a gold locket");
    EXPECT_EQ(tables::scenes_list[0]->at("steps")[0].at("item"), "a gold locket");
    EXPECT_EQ(builder::quest_item_entry("a locket"), nullptr);
}

TEST_F(NpcQuest, the_quest_lines_keep_what_is_typed_and_show_it_shortened) {
    Json d = fetch_quest("a locket", "1");
    const std::string forty(40, 'x'), forty_one(41, 'y');
    // Hint, What they ask, After it is done, If the item was lost; then leave.
    answer({3, 4, 7, 8, std::nullopt});
    keys->type("By the well.").press(SDLK_RETURN).type(forty).press(SDLK_RETURN).type(forty_one).press(SDLK_RETURN);
    keys->type("Oh dear, %p.").press(SDLK_RETURN);
    builder::edit_quest(d);
    const Json& q = d.at("quest");
    EXPECT_EQ(q.at("journal"), "By the well.");
    EXPECT_EQ(q.at("offer"), forty);
    EXPECT_EQ(q.at("done"), forty_one);
    EXPECT_EQ(q.at("fail"), "Oh dear, %p.");
    const Lines& last = shown.back().entries;
    EXPECT_EQ(last[2], "Hint for the journal: By the well.");
    EXPECT_EQ(last[3], "What they ask: " + forty);
    EXPECT_EQ(last[6], "After it is done: " + std::string(37, 'y') + "...");
    EXPECT_EQ(last[7], "If the item was lost: Oh dear, %p.");
}

TEST_F(NpcQuest, a_reward_is_worded_and_edited_in_place_its_zeros_dropped_on_leaving) {
    const std::pair<const char*, const char*> texts[] = {
        {"{}", "no reward"},
        {R"({"gold": 50, "xp": 0})", "50 gold"},
        {R"({"gold": 50, "xp": 100})", "50 gold and 100 experience"},
        {R"({"gold": 50, "xp": 100, "item": "a rope", "amount": 2})", "50 gold, 100 experience, and 2 x a rope"},
        {R"({"item": "a rope"})", "1 x a rope"},
        {R"({"gold": -5})", "-5 gold"},
    };
    for (const auto& [r, words] : texts) EXPECT_EQ(builder::quest_reward_text(Json::parse(r)), words) << r;

    tables::weapon_list = {make_record({{"name", "a sword"}})};
    Json q = {{"name", "Rats!"}, {"kind", "kill"}};
    answer({std::nullopt});
    builder::edit_quest_reward(q);
    EXPECT_EQ(q.at("reward"), Json::object());
    EXPECT_EQ(shown[0].prompt, "Reward. Now: no reward.");
    EXPECT_EQ(shown[0].entries, (Lines{"Gold: 0", "Experience points: 0", "Item: none", "Done"}));

    // Gold 100, then 0; experience 25; an item, a sword, 2; an item again but the count backed out
    // of, and the item, its kind and the choice of an item after it.
    answer({1, 4, 1, 1, 2, 3, 3, 1, 1, 1, 2, 3, 1, 1, 1, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 4});
    builder::edit_quest_reward(q);
    EXPECT_EQ(q.at("reward"), Json({{"xp", 25}, {"item", "a sword"}, {"amount", 2}}));
    EXPECT_EQ(shown[3].entries[0], "Gold: 100");
    EXPECT_EQ(shown[5].entries[0], "Gold: 0");
    EXPECT_EQ(shown.back().prompt, "Reward. Now: 25 experience and 2 x a sword.");
    answer({3, 2, 4});
    builder::edit_quest_reward(q);
    EXPECT_EQ(q.at("reward"), Json({{"xp", 25}}));
}

}  // namespace
}  // namespace builder_test
