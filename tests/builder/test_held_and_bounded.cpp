// What the builder keeps true under a designer's hands: an item is one record wherever it is held and
// reaches the bag from a chest, a monster's numbers and an exit's arrival stay within what the game
// can play, a wall never closes over the hero, blanks are no name or journal line, every key a
// designer types lands in the answer, the first one after a spoken line and composed letters too, and
// every typed question is left by Escape with nothing changed.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>

#include "builder/catalogs.h"
#include "builder/monsters.h"
#include "builder/place_settings.h"
#include "builder/quests.h"
#include "builder/walls.h"
#include "builder_fixture.h"
#include "combat/combat.h"
#include "combat/rewards.h"
#include "hero/bag.h"
#include "speech/voice.h"
#include "tests/support/voice_engine.h"
#include "window/speech_routing.h"
#include "tests/support/build_dirs.h"

namespace builder_test {
namespace {

class HeldAndBounded : public Builder {
  protected:
    void SetUp() override {
        Builder::SetUp();
        add_map("Yard", {{"coords", {0, 20, 0, 20}}});
        stand(0, {10, 10});
        tables::bag_items_list = {make_record({{"name", "a potion"}, {"price", 20}, {"type", ""}})};
        tables::beastuary.clear();
        tables::monster_list.clear();
        tables::monsters_by_id.clear();
        tables::beastuary.push_back({"goblin", {}});
        builder::add_monster_tier("goblin", builder::new_monster("goblin", "Goblin"));
    }
    // The narrator's lines spoken by the fake voice engine, so that they take time as in the game.
    void speak_through_the_fake_engine() {
        engine = voice_test::fake_narrator(std::filesystem::current_path());
        window::speech = engine.get();
    }
    void TearDown() override {
        window::speech = nullptr;
        engine.reset();
        Builder::TearDown();
    }
    static grid_map& yard() { return world_list[0]; }
    void type(const std::string& text) { keys->type(text).press(SDLK_RETURN); }
    static Json villager() {
        return {{"name", "Miller Hob"}, {"world", 0},          {"coords", {3, 4}},
                {"id", "npc_hob"},      {"types", {"chatty"}}, {"talk", Json::array()},
                {"inv", nullptr}};
    }
    std::unique_ptr<voice::PiperSpeech> engine;
};

TEST_F(HeldAndBounded, a_fetch_quests_item_is_the_one_its_chest_holds_and_the_chest_fills_the_bag) {
    // The chest holds three of the bag item, priced 25; the quest then asks for it at 10.
    tables::bag_items_list.push_back(make_record({{"name", "an ash lily"}, {"price", 25}, {"type", ""}}));
    chest& box = make_chest("Oak box", 0, {12, 12});
    box.dict->at("type") = Json::array({*tables::bag_items_list[1], 3});
    Json hob = villager();
    answer({1, 3, std::nullopt});
    type("Lilies for the mill");
    type("an ash lily");
    builder::edit_quest(hob);
    ASSERT_EQ(tables::bag_items_list.size(), 2u) << "no second record of the lily";
    const Json& lily = *tables::bag_items_list[1];
    EXPECT_EQ(lily.at("price"), 10);
    EXPECT_EQ(lily.at("type"), "quest");
    EXPECT_EQ(box.dict->at("type"), Json::array({lily, 3}))
        << "the chest's copy is the item as the quest left it";

    // A chest whose record drifted from the catalogue's (an older export) still fills the bag, as
    // the game opens it.
    install_combat_hooks();
    const struct {
        Json held;
        const char* why;
    } cases[] = {{lily, "the same record"},
                 {Json{{"name", "an ash lily"}, {"price", 25}, {"type", ""}}, "a drifted record"}};
    for (const auto& c : cases) {
        bag.items.clear();
        player.open_chests.clear();
        chest& held = make_chest("Reed basket", 0, {14, 14}, std::string("basket ") + c.why);
        held.type = Json::array({c.held, 3});
        held.small_key = false;
        held.press_enter();
        EXPECT_EQ(std::count(bag.items.begin(), bag.items.end(), "an ash lily"), 3) << c.why;
    }
}

TEST_F(HeldAndBounded, a_monsters_numbers_are_refused_with_their_reason_outside_what_a_fight_can_end_on) {
    struct Case {
        int row;  // 1-based on the record page: Name, then Hit points, Attack power, ...
        const char* key;
        const char* typed;
        bool kept;
        const char* reason;
    };
    const char* const hp =
        "Hit points are a whole number from 1 to 9999, since a monster of no hit points could never be "
        "beaten.";
    const Case cases[] = {
        {2, "hp", "0", false, hp},
        {2, "hp", "-5", false, hp},
        {2, "hp", "1", true, ""},
        {5, "def", "0", true, ""},
        {5, "def", "-1", false, "Defense is a whole number from 0 to 9999."},
        {7, "gold", "2147483647", false, "Gold dropped is a whole number from 0 to 9999."},
        {6, "xp", "2147483647", false, "Experience given is a whole number from 0 to 9999."},
        {7, "gold", "9999", true, ""},
    };
    const Record goblin = tables::beastuary[0].monsters[0];
    for (const Case& c : cases) {
        const Json before = goblin->at(c.key);
        std::vector<std::optional<int>> choices = {c.row, 15, std::nullopt};
        // A number refused is asked again; Escape goes back to the numbers, and Escape there leaves
        // it as it was.
        if (!c.kept) choices.push_back(std::nullopt);
        answer(choices);
        type(c.typed);
        if (!c.kept) keys->press(SDLK_ESCAPE);
        builder::monster_page("goblin", goblin);
        if (c.kept) {
            EXPECT_EQ(goblin->at(c.key), std::stoll(c.typed)) << c.key << " " << c.typed;
        } else {
            EXPECT_EQ(goblin->at(c.key), before) << c.key << " " << c.typed;
            EXPECT_TRUE(said(std::string(c.reason) + " " + c.typed + " won't do."))
                << c.key << " " << c.typed;
        }
    }

    // The purse holds what is won, and a win past its whole numbers fills it, never wraps it.
    bag.gold = std::numeric_limits<int>::max() - 5;
    do_reward(fighter(player), "gold", 9999);
    EXPECT_EQ(bag.gold, std::numeric_limits<int>::max());
}

TEST_F(HeldAndBounded, an_exits_arrival_outside_its_map_is_refused_with_the_maps_reach) {
    struct Case {
        const char* x;
        const char* y;
        const char* refusal;  // empty: kept
    };
    const Case cases[] = {{"2147483647", "-5", "Yard runs x 0 to 20. 2147483647 won't do."},
                          {"3", "-5", "Yard runs y 0 to 20. -5 won't do."},
                          {"21", "3", "Yard runs x 0 to 20. 21 won't do."},
                          {"20", "0", ""}};
    for (const Case& c : cases) {
        Json d = {{"dest", nullptr}};
        answer({1});
        type(c.x);
        if (std::string(c.refusal).find(" y ") != std::string::npos || !*c.refusal) type(c.y);
        // A coordinate refused is asked again; Escape leaves the arrival as it was, at the y by way
        // of the x, which it goes back to, and the x by way of the map list.
        if (*c.refusal) {
            keys->press(SDLK_ESCAPE);
            answer({std::nullopt});
        }
        if (std::string(c.refusal).find(" y ") != std::string::npos) keys->press(SDLK_ESCAPE);
        builder::type_exit_destination(d);
        if (*c.refusal) {
            EXPECT_TRUE(said(c.refusal)) << c.x << ", " << c.y;
            EXPECT_FALSE(d.contains("dx")) << c.x << ", " << c.y;
        } else {
            EXPECT_EQ(Json({d.at("dest"), d.at("dx"), d.at("dy")}), Json({0, 20, 0}));
        }
    }
}

TEST_F(HeldAndBounded, a_solid_wall_walked_to_its_corners_leaves_the_hero_on_the_nearest_open_tile) {
    // The last corner is where the hero stands; a typed name (the map has no walls to offer
    // theirs), solid.
    answer({1, 1});
    type("stone wall");
    builder::add_shape("wall", yard());
    for (const Tile corner : {Tile{2, 2}, Tile{5, 2}, Tile{5, 5}, Tile{2, 5}}) {
        stand(0, corner);
        builder::mark_corner();
    }
    ASSERT_EQ(yard().info->at("walls").size(), 1u);
    EXPECT_EQ(yard().info->at("walls")[0].at(1), Json({2, 5, 2, 5}));
    EXPECT_EQ(player.coords, (Tile{1, 5}));
    EXPECT_TRUE(builder::is_standable(yard(), player.coords[0], player.coords[1]));
    EXPECT_TRUE(
        said("You were standing where the wall now is, so you now stand at 1, 5, the nearest open tile."));
}

TEST_F(HeldAndBounded, blanks_alone_are_no_chests_name_and_no_journal_line) {
    const std::string name_refusal = "A name of blanks only would be silent in every list. Type some words.";
    chest& box = make_chest("Oak box", 0, {3, 4});
    // Name, "Type a different name" after the current name and the four presets; then the page left.
    answer({1, 6, std::nullopt});
    type("   ");
    type("Reed basket");
    const builder::EditResult named = builder::edit_chest(*box.dict, &box);
    EXPECT_EQ(named.record.at("name"), "Reed basket");
    EXPECT_TRUE(said(name_refusal));

    Json q = {{"name", "The mill"}, {"1", "Hob needs lilies."}};
    // Add a stage, then Back.
    answer({3, std::nullopt});
    type("  ");
    type("Lilies for Hob.");
    builder::quest_page(q);
    EXPECT_EQ(q.value("2", Json()), "Lilies for Hob.");
    EXPECT_TRUE(said("A line of blanks only would say nothing. Type some words."));
}

TEST_F(HeldAndBounded, letters_the_window_composes_are_typed_as_keys_are) {
    // Rename the goblin: "Caf", é as the window's text input alone, a space, 日本 from an input
    // method, then Enter.
    answer({1, std::nullopt});
    keys->type("Caf");
    events::Event accent = events::Event::of(events::Type::text_input);
    accent.unicode = "\xc3\xa9";
    keys->event(accent);
    keys->type(" ");
    events::Event japanese = events::Event::of(events::Type::text_input);
    japanese.unicode = "\xe6\x97\xa5\xe6\x9c\xac";
    keys->event(japanese).press(SDLK_RETURN);
    builder::monster_page("goblin", tables::beastuary[0].monsters[0]);
    EXPECT_EQ(tables::beastuary[0].monsters[0]->at("name"), "Caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac");
}

TEST_F(HeldAndBounded, escape_on_an_empty_entry_leaves_the_typed_question_and_changes_nothing) {
    // The arrival's x left at once; then a name half typed, cleared by Escape, and left by a second.
    Json d = {{"dest", nullptr}};
    answer({1, std::nullopt});
    keys->press(SDLK_ESCAPE);
    builder::type_exit_destination(d);
    EXPECT_FALSE(d.contains("dx"));
    answer({1, std::nullopt});
    keys->type("Gob").press(SDLK_ESCAPE).press(SDLK_ESCAPE);
    builder::monster_page("goblin", tables::beastuary[0].monsters[0]);
    EXPECT_EQ(tables::beastuary[0].monsters[0]->at("name"), "Goblin");
    EXPECT_TRUE(said("Entry cleared."));
    EXPECT_FALSE(said("You must enter something."));
    EXPECT_TRUE(keys->finished());
}

TEST_F(HeldAndBounded, escape_on_an_empty_entry_leaves_every_typed_question_back_on_its_page) {
    const Record goblin = tables::beastuary[0].monsters[0];
    (*goblin)["spells"] = Json::array({"Fire"});
    (*goblin)["attack text"] = Json::array({"%n bites."});
    tables::weapon_list = {make_record({{"name", "a club"}, {"str", 2}, {"price", 20}})};
    const std::vector<builder::Catalog> catalogs = builder::catalogs();
    const auto weapons = std::find_if(catalogs.begin(), catalogs.end(),
                                      [](const builder::Catalog& c) { return c.key == "weapons"; });
    ASSERT_NE(weapons, catalogs.end());
    // A new map starts from the game's blank map.
    std::filesystem::copy_file(std::filesystem::path(test_support::game_dir()) / "data" / "assets.7z",
                               "data/assets.7z", std::filesystem::copy_options::overwrite_existing);
    const std::function<void()> monster_page = [&] { builder::monster_page("goblin", goblin); };
    const std::function<void()> map_page = [] { builder::map_page(yard()); };
    const std::function<void()> maps_menu = [] { builder::maps_menu(); };
    const std::function<void()> club_page = [&] { builder::item_page(*weapons, tables::weapon_list[0]); };
    const std::function<Json()> the_goblin = [&] { return *goblin; };
    const std::function<Json()> the_yard = [] { return *yard().info; };
    const std::function<Json()> the_world = [] { return Json{world_list.size(), player.coords}; };
    const std::function<Json()> the_club = [] { return *tables::weapon_list[0]; };
    const auto other = static_cast<int>(builder::STATS.size()) + 1;
    const auto another_percent = static_cast<int>(builder::CHANCE_PRESETS.size()) + 1;
    const std::optional<int> esc;
    struct Case {
        const char* question;
        // Typed on the way, each ended by Enter.
        std::vector<std::string> typed;
        // The menus' answers: `reach` of them lead to the question, the rest leave the pages.
        std::vector<std::optional<int>> menus;
        std::size_t reach;
        const std::function<void()>& page;
        const std::function<Json()>& state;
        const char* back_on;
        // The question left at last, after the questions of its dialog it goes back to.
        int escapes = 1;
    };
    const Case cases[] = {
        {"Type the new line.", {}, {14, 2, esc, esc}, 2, monster_page, the_goblin, "Attack messages, 1."},
        {"Type the new line. Currently: %n bites.",
         {},
         {14, 1, 1, esc, esc},
         3,
         monster_page,
         the_goblin,
         "Attack messages, 1."},
        {"Type the name exactly as the game spells it.",
         {},
         {9, 2, -1, esc, esc},
         3,
         monster_page,
         the_goblin,
         "Spells it casts, Fire."},
        {"How many percent of steps should start a fight?",
         {},
         {4, 3, another_percent, esc, esc, esc},
         3,
         map_page,
         the_yard,
         "How often should a fight start"},
        {"Type what should be said at the edge of the map", {}, {3, -1, esc, esc}, 2, map_page, the_yard,
         "Border of Yard."},
        {"Which x?", {}, {2, esc}, 1, maps_menu, the_world, "Maps and travel."},
        {"Which y?", {"3"}, {2, esc}, 1, maps_menu, the_world, "Maps and travel.", 2},
        {"How far east does it go?",
         {"Fen"},
         {4, 1, 5, esc, esc, esc},
         5,
         maps_menu,
         the_world,
         "Maps and travel.",
         2},
        {"How far north does it go?",
         {"Fen", "12"},
         {4, 1, 5, esc, esc, esc},
         5,
         maps_menu,
         the_world,
         "Maps and travel.",
         3},
        {"Attack bonus?", {}, {2, other, esc}, 2, club_page, the_club, "a club."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        const Json before = c.state();
        lines.clear();
        const std::size_t first = shown.size();
        answer(c.menus);
        for (const std::string& t : c.typed) type(t);
        for (int i = 0; i < c.escapes; ++i) keys->press(SDLK_ESCAPE);
        try {
            c.page();
        } catch (const events::ScriptExhausted&) {
            ADD_FAILURE() << "the question waited on after Escape";
        } catch (const NoMoreAnswers&) {
            ADD_FAILURE() << "the pages asked more than they were answered";
        }
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.starts_with(c.question);
        })) << ::testing::PrintToString(lines);
        EXPECT_EQ(c.state(), before);
        ASSERT_GT(shown.size(), first + c.reach);
        EXPECT_TRUE(shown[first + c.reach].prompt.starts_with(c.back_on)) << shown[first + c.reach].prompt;
        EXPECT_FALSE(said("Entry cleared."));
        EXPECT_FALSE(said("You must enter something."));
        EXPECT_TRUE(keys->finished());
    }
}

TEST_F(HeldAndBounded, the_managers_pages_read_a_placeholder_back_as_typed) {
    // By keys through the game's own menus: Monsters, the goblins, Goblin, Attack messages; then all
    // the way back out.
    const std::vector<std::string> labels = manager_labels();
    const auto monsters = std::find_if(labels.begin(), labels.end(),
                                       [](const std::string& l) { return l.starts_with("Monsters"); });
    ASSERT_NE(monsters, labels.end());
    choose(*keys, static_cast<int>(monsters - labels.begin()));
    choose(*keys, 0);
    choose(*keys, 0);
    choose(*keys, 13);
    for (int i = 0; i < 5; ++i) test_support::leave(*keys);
    builder::builder_menu();
    const auto heard = [&](const std::string& part) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(heard("Use %n for its name and %player for the target.")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(heard("%n attacks %player.")) << ::testing::PrintToString(lines);
}

TEST_F(HeldAndBounded, a_chests_page_names_its_fight_and_counts_its_keys) {
    const std::pair<Json, const char*> cases[] = {{Json::array({"monster", "goblin0"}), "Contents: a fight with Goblin"},
                                                  {Json::array({"key", 1}), "Contents: 1 enchanted key"},
                                                  {Json::array({"key", 2}), "Contents: 2 enchanted keys"}};
    for (const auto& [contents, line] : cases) {
        chest& box = make_chest("Oak box", 0, {3, 4}, "box " + contents.dump());
        box.dict->at("type") = contents;
        answer({std::nullopt});
        builder::edit_chest(*box.dict, &box);
        EXPECT_EQ(shown.back().entries.at(4), line);
    }
}

TEST_F(HeldAndBounded, the_key_that_cuts_a_spoken_line_is_the_first_of_the_typed_answer) {
    // The speech engine speaks the map's reach for half a second; the designer types on 0.1 s in.
    speak_through_the_fake_engine();
    voice_test::cache_line(*engine, narrator_case("Yard runs x 0 to 20, y 0 to 20."), 0.5);
    for (const char* line : {"Which x does the player arrive at?", "Which y does the player arrive at?",
                             "It now leads to Yard at 12, 13."})
        voice_test::cache_line(*engine, line, 0.2);
    Json d = {{"dest", nullptr}};
    answer({1});
    keys->after(0.1).type("12").press(SDLK_RETURN).type("13").press(SDLK_RETURN);
    builder::type_exit_destination(d);
    EXPECT_EQ(Json({d.value("dx", Json()), d.value("dy", Json())}), Json({12, 13}));
}

TEST_F(HeldAndBounded, a_key_typed_while_a_refused_answer_is_heard_is_the_first_of_the_next_answer) {
    // The refusal is spoken for a second; the designer types on 0.2, 0.5 and 0.8 s into it.
    speak_through_the_fake_engine();
    voice_test::cache_line(*engine, "You must enter something.", 1.0);
    voice_test::cache_line(*engine, "What is the NPC called? Currently: Miller Hob", 0.2);
    for (const double after : {0.2, 0.5, 0.8}) {
        answer({1, std::nullopt});
        keys->after(0.3).press(SDLK_RETURN).after(after).type("Hob").press(SDLK_RETURN);
        EXPECT_EQ(builder::edit_npc(villager()).record.at("name"), "Hob") << after << " s into the refusal";
        EXPECT_TRUE(keys->finished());
    }
}

}  // namespace
}  // namespace builder_test
