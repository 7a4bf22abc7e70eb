// Chests: each kind of contents, locks, container styles and opening a chest a second time.

#include "base/pyrules.h"
#include "tables/tables.h"
#include "world_fixture.h"

using namespace world_test;

namespace {

class Chests : public World {
  protected:
    void SetUp() override {
        World::SetUp();
        add_map("Hall");
        stand(0, {5, 5});
        hooks::do_reward = [this](const std::string& what, const Json& amt) {
            rewards.push_back({what, amt});
            if (what == "gold") bag.gold += amt.get<int>();
            if (what == "key") bag.keys += amt.get<int>();
        };
        hooks::reward_item = [this](const Json& entry, const Json& amt) { rewards.push_back({entry, amt}); };
        hooks::distribute_gold_to_party = [this](const Json& amt) { shared.push_back(amt); };
        // A lock opened with an enchanted key, as the lock check does it.
        hooks::lock_check = [this](lockable_item& x) -> std::optional<int> {
            ++lock_checks;
            if (x.lock_msg.empty()) return std::nullopt;
            if (!x.small_key || bag.keys < 1) return 1;
            --bag.keys;
            x.small_key = false;
            return 0;
        };
    }
    static Json record(Json type, Json extra = Json::object()) {
        Json r = {{"name", "an oak chest"}, {"world", 0},         {"coords", {5, 6}},
                  {"id", "chest1"},         {"small_key", false}, {"type", std::move(type)}};
        for (auto it = extra.begin(); it != extra.end(); ++it) r[it.key()] = it.value();
        return r;
    }
    std::vector<Json> rewards;
    std::vector<Json> shared;
    int lock_checks = 0;
};

TEST_F(Chests, each_kind_of_contents_is_handed_out_once) {
    tables::monsters_by_id["slime1"] = make_record({{"name", "a slime"}});
    const Json potion = {{"name", "a red potion"}, {"price", 10}};
    struct Case {
        Json type;
        std::vector<Json> rewards;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {Json::array(), {}, {"You open an oak chest."}},
        {{"gold", 50}, {{"gold", 50}}, {"You open an oak chest.", "You found 50 gold!"}},
        {{"key", 1}, {{"key", 1}}, {"You open an oak chest."}},
        {{"monster", "slime1"}, {{"monster", "slime1"}}, {"You open an oak chest."}},
        {{potion, 3}, {{potion, 3}}, {"You open an oak chest."}},
    };
    for (const Case& c : cases) {
        clear_world();
        add_map("Hall");
        stand(0, {5, 5});
        player.open_chests.clear();
        rewards.clear();
        lines.clear();
        mixer::clear_recorded();

        chest& box = make<chest>(record(c.type));
        box.press_enter();
        EXPECT_EQ(rewards, c.rewards) << c.type.dump();
        std::vector<std::string> expected;
        for (const std::string& l : c.lines) expected.push_back(narrator_case(l));
        EXPECT_EQ(spoken(), expected) << c.type.dump();
        EXPECT_EQ(plays_of("sfx/open_chest.ogg"), 1u);
        EXPECT_EQ(player.open_chests, std::vector<std::string>{"chest1"});
    }
    EXPECT_EQ(shared, std::vector<Json>{50});
}

TEST_F(Chests, a_second_opening_finds_it_empty) {
    chest& box = make<chest>(record({"gold", 50}));
    box.press_enter();
    lines.clear();
    box.press_enter();
    EXPECT_EQ(spoken(),
              (std::vector<std::string>{"You open an oak chest.", narrator_case("an oak chest is empty.")}));
    EXPECT_EQ(bag.gold, 50);
    EXPECT_EQ(plays_of("sfx/open_chest.ogg"), 2u);
}

TEST_F(Chests, the_opening_sound_is_waited_for_before_the_contents) {
    chest& box = make<chest>(record({"gold", 5}));
    const double before = game_clock::now();
    box.press_enter();
    EXPECT_GE(game_clock::now() - before, kSoundSeconds);
}

TEST_F(Chests, a_locked_chest_takes_a_key_once_and_stays_open) {
    bag.keys = 1;
    chest& box = make<chest>(record({"gold", 20}, {{"small_key", true}}));
    EXPECT_EQ(box.lock_msg, "an oak chest is locked.");
    box.press_enter();
    EXPECT_EQ(bag.keys, 0);
    EXPECT_EQ(bag.gold, 20);
    EXPECT_TRUE(box.lock_msg.empty());

    lock_checks = 0;
    box.press_enter();
    EXPECT_EQ(lock_checks, 0);
    EXPECT_TRUE(said("an oak chest is empty."));
}

TEST_F(Chests, a_refused_lock_leaves_it_closed) {
    chest& box = make<chest>(record({"gold", 20}, {{"small_key", true}}));
    box.press_enter();
    EXPECT_EQ(bag.gold, 0);
    EXPECT_TRUE(player.open_chests.empty());
    EXPECT_TRUE(spoken().empty());
    EXPECT_EQ(plays_of("sfx/open_chest.ogg"), 0u);
}

TEST_F(Chests, a_chest_emptied_before_a_restore_is_not_locked_again) {
    bag.keys = 1;
    Json locked = record({"gold", 20}, {{"small_key", true}});
    make<chest>(locked).press_enter();
    ASSERT_EQ(player.open_chests, std::vector<std::string>{"chest1"});

    // Restoring rebuilds the world from the data, where the chest is locked, and keeps open_chests.
    clear_world();
    add_map("Hall");
    stand(0, {5, 5});
    bag.keys = 1;
    lock_checks = 0;
    lines.clear();
    make<chest>(locked).press_enter();
    EXPECT_EQ(lock_checks, 0);
    EXPECT_EQ(bag.keys, 1);
    EXPECT_TRUE(said("an oak chest is empty."));
}

TEST_F(Chests, a_monster_id_that_names_no_monster_is_skipped_and_logged) {
    testing::internal::CaptureStderr();
    make<chest>(record({"monster", "dragon7"})).press_enter();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(rewards.empty());
    EXPECT_NE(log.find("[world]"), std::string::npos);
    EXPECT_NE(log.find("\"dragon7\""), std::string::npos) << log;
    EXPECT_EQ(player.open_chests, std::vector<std::string>{"chest1"});
}

TEST_F(Chests, nothing_happens_in_map_mode) {
    player.in_map = true;
    make<chest>(record({"gold", 5})).press_enter();
    EXPECT_TRUE(spoken().empty());
    EXPECT_TRUE(rewards.empty());
}

TEST_F(Chests, a_style_words_the_opening_and_lends_its_sounds) {
    struct Case {
        Json style;
        std::string name, line, open_sound;
    };
    const std::vector<Case> cases = {
        {"Crate", "A stack of crates", "You pry open a stack of crates.", "sfx/containers/crate_open.ogg"},
        {"sarcophagus", "The Sarcophagus of Corwin",
         "You heave aside the heavy lid of the Sarcophagus of Corwin.",
         "sfx/containers/sarcophagus_open.ogg"},
        {"wardrobe", "Aunt's chest", "You open Aunt's chest.", "sfx/open_chest.ogg"},
        {nullptr, "An old chest", "You open an old chest.", "sfx/open_chest.ogg"},
    };
    for (const Case& c : cases) {
        for (std::string what : {"open", "below", "above"}) {
            std::string path = "sfx/containers/" +
                               py::lower(c.style.is_string() ? c.style.get<std::string>() : "") + "_" + what +
                               ".ogg";
            sounds::all_sfx.add(path, tone(path));
        }
        lines.clear();
        player.open_chests.clear();
        chest& box =
            make<chest>(record(Json::array(), {{"name", c.name}, {"style", c.style}, {"id", c.name}}));
        box.press_enter();
        EXPECT_EQ(spoken(), std::vector<std::string>{narrator_case(c.line)});
        EXPECT_EQ(box.open_sound.name(), c.open_sound);
    }
}

}  // namespace
