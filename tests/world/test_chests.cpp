// Chests: each kind of contents, locks, container styles and opening a chest a second time.

#include "base/pyrules.h"
#include "party/party.h"
#include "tables/tables.h"
#include "world_fixture.h"

using namespace world_test;

namespace {

// Opens chests through press_enter and reads the outcome from the hero's bag, the lines spoken,
// the sounds the mixer recorded and player.open_chests. record supplies a chest's data, make turns
// it into a chest standing at {5, 6}, and SetUp places the hero beside it at {5, 5}. The outcome
// lives in globals that outlast one opening, so a test that opens more than once clears the lines,
// the list of opened chests or the whole world in between.
class Chests : public World {
  protected:
    void SetUp() override {
        World::SetUp();
        add_map("Hall");
        stand(0, {5, 5});
        // A companion travels along, so gold found is seen shared out to the party.
        player.roster.set("Wren", ally_entry{.name = "Wren"});
        // The party holds only names; the gold is kept in the roster entry set above, so both must
        // use the same name.
        player.party = {"Wren"};
        // Several tests compare the whole list of spoken lines, so one extra remark from a
        // companion would fail them.
        setup.ally_chatter = false;
    }
    static Json record(Json type, Json extra = Json::object()) {
        Json r = {{"name", "an oak chest"}, {"world", 0},         {"coords", {5, 6}},
                  {"id", "chest1"},         {"small_key", false}, {"type", std::move(type)}};
        // Extra fields are written last and therefore replace the defaults: {"small_key", true}
        // turns the plain chest into a locked one.
        for (auto it = extra.begin(); it != extra.end(); ++it) r[it.key()] = it.value();
        return r;
    }
    // Gives 0 both when the roster has no such entry and when its gold was never set, so a case
    // that expects no share can simply reset the gold first.
    static std::int64_t shared_to_wren() {
        const ally_entry* wren = player.roster.find("Wren");
        return wren && wren->gold ? wren->gold->as_int() : 0;
    }
};

TEST_F(Chests, each_kind_of_contents_is_handed_out_once) {
    // A slime that falls to the first blow of a hero who strikes first.
    tables::monsters_by_id["slime1"] = make_record({{"name", "a slime"},
                                                    {"descriptions", {"A slime."}},
                                                    {"hp", 1},
                                                    {"ap", 1},
                                                    {"as", 1},
                                                    {"def", 0},
                                                    {"spells", Json::array()},
                                                    {"abilities", Json::array()},
                                                    {"xp", 0},
                                                    {"gold", 0}});
    const Json potion = {{"name", "a red potion"}, {"price", 10}};
    // The same potion record is in the item table and in the chest. Its contents are a pair of
    // record and count, so {potion, 3} must put three separate entries in the bag.
    tables::bag_items_list = {std::make_shared<Json>(potion)};
    player.agility = 1000;
    player.strength = 1000;
    player.hp = {1000, 1000};
    player.name = "Brin";
    struct Case {
        Json type;
        // The 50 gold case expects 50 in the bag and 50 with the companion too: the share is not
        // taken out of the hero's find.
        int gold, keys, shared;
        std::vector<std::string> items;
        std::vector<std::string> lines;  // the first lines said, in order
        // Also the switch for the fight: when it is not 0, the loop empties the party and queues
        // the battle keys.
        int slimes_slain;
    };
    const std::vector<Case> cases = {
        {Json::array(), 0, 0, 0, {}, {"You open an oak chest."}, 0},
        {{"gold", 50}, 50, 0, 50, {}, {"You open an oak chest.", "You found 50 gold!"}, 0},
        {{"key", 1}, 0, 1, 0, {}, {"You open an oak chest.", "You gained 1 key."}, 0},
        {{"monster", "slime1"}, 0, 0, 0, {}, {"You open an oak chest.", "a slime draws near!"}, 1},
        {{potion, 3}, 0, 0, 0, {"a red potion", "a red potion", "a red potion"},
         {"You open an oak chest.", "You gained a red potion! (3)"}, 0},
    };
    for (const Case& c : cases) {
        // Each case builds the same id, chest1, so the world and the record of opened chests both
        // start again; otherwise the second case would find its chest empty.
        clear_world();
        add_map("Hall");
        stand(0, {5, 5});
        player.open_chests.clear();
        player.kills.clear();
        player.party = c.slimes_slain ? std::vector<std::string>{} : std::vector<std::string>{"Wren"};  // the hero fights alone
        // The roster entry survives clear_world, so the 50 gold of the second case would still be
        // counted in the key case.
        player.roster.find("Wren")->gold.reset();
        bag.gold = bag.keys = 0;
        bag.items.clear();
        lines.clear();
        mixer::clear_recorded();
        if (c.slimes_slain) {
            // The keys are queued before the chest is opened, because the fight is over by the
            // time press_enter returns and the kills are read.
            in_menu(SDLK_RETURN);  // Attack
            // The space bar waits for the prompt to be the latest line. The test for empty lines
            // comes first, as back() on an empty vector is undefined.
            keys->when([this] { return !lines.empty() && lines.back() == "Press any key to continue."; })
                .press(SDLK_SPACE);
        }

        chest& box = make<chest>(record(c.type));
        box.press_enter();
        EXPECT_EQ(bag.gold, c.gold) << c.type.dump();
        EXPECT_EQ(bag.keys, c.keys) << c.type.dump();
        EXPECT_EQ(shared_to_wren(), c.shared) << c.type.dump();
        EXPECT_EQ(bag.items, c.items) << c.type.dump();
        // Kills are counted under the monster's name, not its id, and a name never slain reads as
        // 0.
        EXPECT_EQ(player.kills.value("a slime", Json(0)), c.slimes_slain) << c.type.dump();
        std::vector<std::string> expected;
        for (const std::string& l : c.lines) expected.push_back(narrator_case(l));
        // This has to stop the test: with fewer lines than expected, the range built below would
        // run past the end.
        ASSERT_GE(spoken().size(), expected.size()) << c.type.dump();
        EXPECT_EQ(std::vector<std::string>(spoken().begin(), spoken().begin() + expected.size()), expected)
            << c.type.dump();
        // A fight speaks lines of its own after the opening ones, so the total is fixed only for
        // the cases without one.
        if (!c.slimes_slain) {
            EXPECT_EQ(spoken().size(), expected.size()) << c.type.dump();
        }
        EXPECT_EQ(plays_of("sfx/open_chest.ogg"), 1u);
        // The chest counts as opened whatever it held, nothing and a monster included.
        EXPECT_EQ(player.open_chests, std::vector<std::string>{"chest1"});
    }
}

TEST_F(Chests, a_second_opening_finds_it_empty) {
    chest& box = make<chest>(record({"gold", 50}));
    box.press_enter();
    lines.clear();
    box.press_enter();
    EXPECT_EQ(spoken(),
              (std::vector<std::string>{"You open an oak chest.", narrator_case("an oak chest is empty.")}));
    // Still 50 and not 100, while the opening sound below is counted over both openings.
    EXPECT_EQ(bag.gold, 50);
    EXPECT_EQ(plays_of("sfx/open_chest.ogg"), 2u);
}

TEST_F(Chests, the_opening_sound_is_waited_for_before_the_contents) {
    chest& box = make<chest>(record({"gold", 5}));
    const double before = game_clock::now();
    box.press_enter();
    // The clock is read around the whole call, so the wait has to happen inside press_enter; other
    // waits may only make it longer.
    EXPECT_GE(game_clock::now() - before, kSoundSeconds);
}

TEST_F(Chests, a_locked_chest_takes_a_key_once_and_stays_open) {
    bag.keys = 1;
    chest& box = make<chest>(record({"gold", 20}, {{"small_key", true}}));
    // The record gives no lock message, so the chest makes this one from its name.
    EXPECT_EQ(box.lock_msg, "an oak chest is locked.");
    box.press_enter();
    EXPECT_EQ(bag.keys, 0);
    EXPECT_EQ(bag.gold, 20);
    EXPECT_TRUE(box.lock_msg.empty());

    lines.clear();
    // A new key in the bag would drop to 0 if the lock were tried again.
    bag.keys = 1;
    box.press_enter();
    EXPECT_EQ(bag.keys, 1) << "an opened lock takes no second key";
    EXPECT_EQ(spoken(), (std::vector<std::string>{"You open an oak chest.", narrator_case("an oak chest is empty.")}));
}

TEST_F(Chests, a_refused_lock_leaves_it_closed) {
    chest& box = make<chest>(record({"gold", 20}, {{"small_key", true}}));
    // No key was put in the bag, so the lock's line is the only thing heard, and the chest is not
    // marked as opened.
    box.press_enter();
    EXPECT_EQ(bag.gold, 0);
    EXPECT_TRUE(player.open_chests.empty());
    EXPECT_EQ(spoken(), std::vector<std::string>{narrator_case("an oak chest is locked.")});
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
    lines.clear();
    make<chest>(locked).press_enter();
    // The record still says small_key, but the id in open_chests outweighs it and the key is kept.
    EXPECT_EQ(bag.keys, 1);
    EXPECT_TRUE(said("an oak chest is empty."));
}

TEST_F(Chests, a_monster_id_that_names_no_monster_is_skipped_and_logged) {
    testing::internal::CaptureStderr();
    make<chest>(record({"monster", "dragon7"})).press_enter();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("[combat]"), std::string::npos) << "no reward is asked for: " << log;
    EXPECT_NE(log.find("[world]"), std::string::npos);
    EXPECT_NE(log.find("\"dragon7\""), std::string::npos) << log;
    // The bad id costs only the fight: the chest is still marked as opened.
    EXPECT_EQ(player.open_chests, std::vector<std::string>{"chest1"});
}

TEST_F(Chests, nothing_happens_in_map_mode) {
    player.in_map = true;
    make<chest>(record({"gold", 5})).press_enter();
    EXPECT_TRUE(spoken().empty());
    EXPECT_EQ(bag.gold, 0);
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
            // The path uses the style in lower case, so "Crate" finds crate_open.ogg. The wardrobe
            // gets sounds here as well and still opens with the ordinary one, so a matching sound
            // alone does not make a style.
            std::string path = "sfx/containers/" +
                               py::lower(c.style.is_string() ? c.style.get<std::string>() : "") + "_" + what +
                               ".ogg";
            sounds::all_sfx.add(path, tone(path));
        }
        lines.clear();
        player.open_chests.clear();
        // The names test the article: "A", "An" and "The" are lowered inside the sentence, while
        // "Aunt's" keeps its capital.
        chest& box =
            make<chest>(record(Json::array(), {{"name", c.name}, {"style", c.style}, {"id", c.name}}));
        box.press_enter();
        EXPECT_EQ(spoken(), std::vector<std::string>{narrator_case(c.line)});
        EXPECT_EQ(box.open_sound.name(), c.open_sound);
    }
}

}  // namespace
