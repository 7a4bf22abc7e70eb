// The pages of hidden finds, over the game's live list.
#include "builder_fixture.h"
#include "tables/tables.h"

namespace builder_test {
namespace {

class HiddenFinds : public Builder {
  protected:
    void SetUp() override {
        Builder::SetUp();
        add_map("Hall");
        add_map("Cellar");
        stand(0, {4, 4});
        tables::beastuary = {{"rat", {make_record({{"name", "Rat"}, {"hp", 5}}), make_record({{"name", "Big rat"}, {"hp", 9}})}}};
    }
    static Record find(int map, Tile at, Json reward) {
        Record r = make_record({{"map", map}, {"coords", {at[0], at[1]}}, {"reward", std::move(reward)}});
        tables::hidden_list.push_back(r);
        return r;
    }
};

TEST_F(HiddenFinds, rewards_in_words) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"kind": "gold"})", "0 gold"},
        {R"({"kind": "key", "amount": 1})", "1 key"},
        {R"({"kind": "key", "amount": 2})", "2 keys"},
        {R"({"kind": "item", "name": "a lamp", "amount": 3})", "3 x a lamp"},
        {R"({"kind": "monster", "id": "rat1"})", "an ambush by Big rat"},
        {R"({})", "nothing"},
        {"null", "nothing"}};
    for (const auto& [reward, text] : cases) EXPECT_EQ(builder::reward_text(Json::parse(reward)), text) << reward;
}

TEST_F(HiddenFinds, placing_needs_a_reward_and_a_free_tile) {
    // Done without a reward; Finds: an ambush by the big rat; Done.
    answer({3, 1, 4, 1, 2, 3});
    EXPECT_FALSE(builder::place_hidden());
    EXPECT_TRUE(said("Choose what the player finds first."));
    ASSERT_EQ(tables::hidden_list.size(), 1u);
    EXPECT_EQ(*tables::hidden_list[0],
              Json::parse(R"({"map": 0, "coords": [4, 4], "reward": {"kind": "monster", "id": "rat1"}})"));
    EXPECT_TRUE(said("Hidden find placed at 4, 4."));
    EXPECT_EQ(shown[0].prompt, "Hidden find on Hall. The player searches this tile to turn it up.");
    EXPECT_EQ(shown[4].entries, (std::vector<std::string>{"Rat, 5 hit points", "Big rat, 9 hit points"}));

    EXPECT_FALSE(builder::place_hidden());
    EXPECT_TRUE(said("There is already a hidden find here."));
    stand(0, {5, 5});
    answer({std::nullopt});
    builder::place_hidden();
    EXPECT_TRUE(said("Cancelled. Nothing was placed."));
    EXPECT_EQ(tables::hidden_list.size(), 1u);
}

// A find on an exit's tile could never be searched for: the step onto it takes the exit. It is
// refused however it would come there: placed where the designer stands, typed as its position, or
// moved to where the designer stands.
TEST_F(HiddenFinds, a_find_on_an_exits_tile_is_refused_placed_typed_or_moved) {
    make<gravindor::exit>({{"name", "the north door"}, {"id", "door"}, {"world", 0}, {"coords", {10, 0}}, {"dest", 1},
                           {"dx", 4}, {"dy", 5}, {"msg", ""}, {"lock_msg", ""}, {"small_key", false},
                           {"type", Json::array()}});
    const std::string refused = "10, 0 is the tile of the exit the north door, so the player could never stand there to search.";
    stand(0, {10, 0});
    EXPECT_FALSE(builder::place_hidden());
    EXPECT_TRUE(said(refused));
    EXPECT_TRUE(tables::hidden_list.empty());

    // At 4, 4: Position, typed 10, 0 (refused), then Finds: gold, its third amount; Done.
    stand(0, {4, 4});
    answer({2, 1, 1, 3, 3});
    keys->type("10").press(SDLK_RETURN).type("0").press(SDLK_RETURN);
    const std::size_t heard = lines.size();
    EXPECT_FALSE(builder::place_hidden());
    const auto times_refused = [&] {
        return std::count_if(lines.begin() + static_cast<std::ptrdiff_t>(heard), lines.end(),
                             [&](const std::string& l) { return l.find(refused) != std::string::npos; });
    };
    EXPECT_EQ(times_refused(), 1);
    ASSERT_EQ(tables::hidden_list.size(), 1u);
    EXPECT_EQ(tables::hidden_list[0]->at("coords"), Json({4, 4}));

    // Standing on the exit: move the find here (refused); Back.
    stand(0, {10, 0});
    answer({3, 5});
    builder::hidden_actions(tables::hidden_list[0]);
    EXPECT_EQ(times_refused(), 2);
    EXPECT_EQ(tables::hidden_list[0]->at("coords"), Json({4, 4}));
}

TEST_F(HiddenFinds, the_list_is_by_map_row_and_column_and_its_actions_keep_the_records) {
    const Record far = find(1, {1, 1}, {{"kind", "gold"}, {"amount", 10}});
    const Record high = find(0, {1, 9}, {{"kind", "gold"}, {"amount", 20}});
    const Record low = find(0, {8, 2}, {{"kind", "gold"}, {"amount", 30}});
    std::vector<std::string> labels;
    for (const Record& r : builder::hidden_on(nullptr)) labels.push_back(builder::hidden_label(*r, true));
    EXPECT_EQ(labels, (std::vector<std::string>{"30 gold at 8, 2, in Hall", "20 gold at 1, 9, in Hall",
                                                "10 gold at 1, 1, in Cellar"}));

    // On Hall: the first find; move it here; edit it: gold 50, then a position the other find holds
    // (refused), Done; then delete it.
    answer({1, 3, 2, 1, 1, 3, 2, 3, 4, std::nullopt});
    answer_yes({true});
    keys->type("1").press(SDLK_RETURN).type("9").press(SDLK_RETURN);
    builder::browse_hidden(&world_list[0]);
    EXPECT_TRUE(said("Moved to 4, 4."));
    EXPECT_TRUE(said("There is already a hidden find at 1, 9."));
    EXPECT_TRUE(said("Saved the changes."));
    EXPECT_TRUE(said("Deleted."));
    EXPECT_EQ(low->at("reward"), Json::parse(R"({"kind": "gold", "amount": 50})")) << "written back into the record";
    EXPECT_EQ(low->at("coords"), Json({4, 4}));
    EXPECT_EQ(tables::hidden_list, (tables::Table{far, high}));
}

TEST_F(HiddenFinds, moving_needs_the_finds_map_and_an_edit_backed_out_of_changes_nothing) {
    const Record h = find(1, {1, 1}, {{"kind", "key"}, {"amount", 1}});
    // Move (refused: wrong map); Edit: Finds, Gold, 10, then back out of the page; Back.
    answer({3, 2, 1, 1, 1, std::nullopt, 5});
    builder::hidden_actions(h);
    EXPECT_TRUE(said("Stand on Cellar to move it there."));
    EXPECT_TRUE(said("No changes made."));
    EXPECT_EQ(h->at("reward"), Json::parse(R"({"kind": "key", "amount": 1})"));
}

}  // namespace
}  // namespace builder_test
