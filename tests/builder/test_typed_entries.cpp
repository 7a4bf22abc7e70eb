// What a designer types into the builder's pages: sizes and coordinates that must fit the map,
// numbers the game's whole numbers hold, amounts from 1 to the cap, names that are heard in lists,
// and a maze that can be entered and is not stood inside.
#include <algorithm>
#include <filesystem>

#include "audio/sounds.h"
#include "builder/catalogs.h"
#include "builder/cutscenes.h"
#include "builder/maze.h"
#include "builder/place_settings.h"
#include "builder/walls.h"
#include "builder_fixture.h"
#include "base/pyrules.h"
#include "tests/support/menu_keys.h"
#include "tests/support/build_dirs.h"

namespace builder_test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class TypedEntries : public Builder {
  protected:
    void SetUp() override {
        Builder::SetUp();
        add_map("Yard", {{"coords", {0, 20, 0, 20}}});
        stand(0, {10, 10});
        player.facing = "up";
        builder::scratch = {};
        tables::weapon_list = {make_record({{"name", "nothing"}, {"str", 0}, {"price", nullptr}})};
        tables::bag_items_list = {make_record({{"name", "a potion"}, {"price", 5}})};
        for (tables::Table* t :
             {&tables::armor_list, &tables::shield_list, &tables::trinkets_list, &tables::treasures_dicts})
            t->clear();
        tables::hidden_list.clear();
    }
    static grid_map& yard() { return world_list[0]; }
    void type(const std::string& text) { keys->type(text).press(SDLK_RETURN); }
    // Whether a line said holds `part`, read past the sentence case talk gives a narrator's line.
    bool heard(const std::string& part) const {
        const std::string wanted = py::lower(part);
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return py::lower(l).find(wanted) != std::string::npos;
        });
    }
};

TEST_F(TypedEntries, a_typed_size_past_the_map_is_refused_with_its_reason_and_nothing_is_placed) {
    const std::string reason =
        "Yard runs x 0 to 20, y 0 to 20, so from 10, 11 it can be from 1 to 21 tiles wide.";
    const std::pair<const char*, bool> cases[] = {
        {"100000", false}, {"2000000000", false}, {"22", false}, {"0", false}, {"21", true}};
    for (const auto& [width, placed] : cases) {
        builder::fix_list(yard()) = Json::array();
        // A fixture of the first kind, "Another amount" for its width, then one tile deep; no name and
        // no description.
        answer({1, 6});
        type(width);
        // A width refused is asked again; Escape then goes back to the widths and from them to the
        // kinds, each left by Escape, and nothing is placed.
        if (!placed) {
            keys->press(SDLK_ESCAPE);
            answer({std::nullopt, std::nullopt});
        }
        if (placed) {
            answer({1});
            keys->press(SDLK_RETURN).press(SDLK_RETURN);
        }
        builder::add_fixture_here(yard());
        EXPECT_EQ(builder::fix_list(yard()).empty(), !placed) << width;
        EXPECT_EQ(said(reason + " " + width + " won't do."), !placed) << width;
    }
    EXPECT_EQ(builder::fix_list(yard())[0].at("coords"), Json({0, 20, 11, 11}));
}

TEST_F(TypedEntries, a_typed_coordinate_or_seed_is_kept_as_typed_or_refused_never_wrapped) {
    chest& box = make_chest("Oak box", 0, {3, 4});
    Json d = *box.dict;
    // 4294967302 would wrap to 6 in 32 bits.
    type("4294967302");
    keys->press(SDLK_ESCAPE);
    builder::edit_position(d, &box);
    EXPECT_EQ(d.at("coords"), Json({3, 4}));
    EXPECT_TRUE(said("Yard runs x 0 to 20. 4294967302 won't do."));

    // A maze from corner to corner, hedge, no loops, no frame, the number 9999999999, used.
    answer({1, 1, 1, 2, 2, 1});
    type("9999999999");
    EXPECT_TRUE(builder::add_maze(yard()));
    for (Tile t : {Tile{2, 2}, Tile{10, 2}, Tile{10, 8}, Tile{2, 8}}) {
        stand(0, t);
        builder::mark_corner();
    }
    EXPECT_TRUE(heard("Maze 1 added to Yard, number 9999999999."));
    EXPECT_EQ(yard().field("walls").back()[2].at("seed"), Json(9999999999LL));
}

TEST_F(TypedEntries, every_amount_is_a_whole_number_from_one_to_the_cap) {
    const std::string rule = "An amount is a whole number from 1 to 9999.";
    struct Case {
        const char* page;
        std::vector<std::optional<int>> choices;
        const char* typed;
    };
    const Case cases[] = {
        {"hidden gold", {1, 9, std::nullopt, std::nullopt}, "-5"},
        {"hidden keys", {2, 5, std::nullopt, std::nullopt}, "-3"},
        {"hidden item count", {3, 5, 1, 6, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, "2000000000"},
        {"chest gold", {1, 9, std::nullopt, std::nullopt}, "9223372036854775807"},
        {"chest gold", {1, 9, std::nullopt, std::nullopt}, "0"},
        {"quest reward gold", {1, 10, std::nullopt, 4}, "-50"},
        {"quest reward points", {2, 11, std::nullopt, 4}, "10000"},
    };
    for (const Case& c : cases) {
        answer(c.choices);
        type(c.typed);
        // Refused and asked again; Escape goes back to the amounts, and Escape there to the questions
        // before them (a find's kind, an item's count through the item and its kind too, a chest's gold
        // through gold or an item), and Escape there leaves it as it was.
        keys->press(SDLK_ESCAPE);
        const std::string page = c.page;
        if (page.starts_with("hidden")) {
            const Json before = {{"kind", "gold"}, {"amount", 10}};
            EXPECT_EQ(builder::pick_hidden_reward(before), before) << page;
        } else if (page.starts_with("chest")) {
            EXPECT_EQ(builder::pick_chest_contents(Json({"gold", 50})), Json({"gold", 50})) << page;
        } else {
            Json quest = {{"reward", {{"gold", 25}, {"xp", 10}}}};
            builder::edit_quest_reward(quest);
            EXPECT_EQ(quest.at("reward"), Json({{"gold", 25}, {"xp", 10}})) << page;
        }
        EXPECT_TRUE(said(rule + " " + c.typed + " won't do.")) << page << " " << c.typed;
    }
    // The cap itself is taken.
    answer({2, 5});
    type("9999");
    EXPECT_EQ(builder::pick_hidden_reward(Json()), Json({{"kind", "key"}, {"amount", 9999}}));
}

TEST_F(TypedEntries, a_name_is_any_text_but_blanks_or_the_word_for_no_item) {
    // An NPC called 1984, then Nan, then Done.
    const Json villager = {{"name", "A villager"}, {"world", 0},          {"coords", {3, 4}},
                           {"id", "npc_MBSx"},     {"types", {"chatty"}}, {"talk", Json::array()},
                           {"inv", nullptr}};
    for (const char* name : {"1984", "Nan", "Inf"}) {
        answer({1, std::nullopt});
        type(name);
        EXPECT_EQ(builder::edit_npc(villager).record.at("name"), name);
    }
    EXPECT_FALSE(said("Invalid entry! Please try again!"));

    // A new map called by blanks, then by a name.
    fs::copy_file(fs::path(test_support::game_dir()) / "data" / "assets.7z", "data/assets.7z",
                  fs::copy_options::overwrite_existing);
    sounds::all_music = {"sfx/music/vale.ogg"};
    answer({2, 1, 1, 1, 1});
    type("   ");
    type("Crypt");
    EXPECT_TRUE(builder::new_world());
    EXPECT_TRUE(said("A name of blanks only would be silent in every list. Type some words."));
    EXPECT_EQ(world_list[world_list.size() - 1].name(), "Crypt");

    // A bag item called nothing is refused and asked again; left then, the catalog keeps its one
    // potion.
    answer({5, 2, std::nullopt, std::nullopt});
    type("Nothing");
    keys->press(SDLK_ESCAPE);
    builder::items_menu();
    EXPECT_TRUE(said("Nothing is the word the game uses for no item, so an item cannot be called that."));
    EXPECT_TRUE(keys->finished());
    EXPECT_EQ(tables::bag_items_list.size(), 1u);
}

TEST_F(TypedEntries, a_typed_price_is_a_whole_number_of_gold_from_nothing_to_the_cap) {
    const std::string rule =
        "A price is a whole number of gold from 0 to 9999, and no shop sells an item priced 0.";
    struct Case {
        const char* typed;
        Json kept;
    };
    const Case cases[] = {{"-5", 5}, {"10000", 5}, {"2000000000", 5}, {"0", 0}, {"9999", 9999}};
    for (const Case& c : cases) {
        // By keys: Items and gear, Bag items, the potion, its Price, "Another price" (the line before "Not
        // for sale"), the typed price; then out of the potion, the catalog and the catalogs.
        (*tables::bag_items_list[0])["price"] = 5;
        lines.clear();
        choose(*keys, 4);
        choose(*keys, 0);
        choose(*keys, 1);
        test_support::in_menu(*keys, SDLK_END);
        test_support::in_menu(*keys, SDLK_UP);
        test_support::in_menu(*keys, SDLK_RETURN);
        keys->after(0.5).type(c.typed);
        keys->after(0.2).press(SDLK_RETURN);
        // A price refused is asked again; Escape leaves it as it was.
        if (c.kept == 5) keys->after(0.5).press(SDLK_ESCAPE);
        for (int i = 0; i < 3; ++i) test_support::leave(*keys);
        builder::items_menu();
        EXPECT_EQ(tables::bag_items_list[0]->at("price"), c.kept) << c.typed;
        EXPECT_EQ(said(rule + " " + c.typed + " won't do."), c.kept == 5) << c.typed;
    }
}

TEST_F(TypedEntries, a_quest_item_and_the_lines_of_a_cutscene_may_be_numbers) {
    // The menu after a typed entry: an entry refused as a number ends the case there, instead of
    // the box waiting for another.
    const auto then_in_menu = [this](SDL_Keycode key) {
        keys->after_reads(3)
            .when([this] {
                if (said("Invalid entry! Please try again!"))
                    throw events::ScriptExhausted{"the entry was refused"};
                return window::menu_mode_depth > 0;
            })
            .press(key);
    };
    // By keys: a fetch quest called Lost Tapes for the item 1984, the first price offered, Done.
    Json villager = {
        {"name", "Ada"}, {"world", 0}, {"coords", {3, 4}}, {"types", {"chatty"}}, {"talk", Json::array()}};
    test_support::in_menu(*keys, SDLK_RETURN);
    keys->after(0.5).type("Lost Tapes");
    keys->after(0.2).press(SDLK_RETURN);
    keys->after(0.5).type("1984");
    keys->after(0.2).press(SDLK_RETURN);
    then_in_menu(SDLK_RETURN);
    test_support::in_menu(*keys, SDLK_END);
    test_support::in_menu(*keys, SDLK_RETURN);
    builder::edit_quest(villager);
    EXPECT_EQ(villager.at("quest").at("item"), "1984");
    EXPECT_TRUE(std::any_of(tables::bag_items_list.begin(), tables::bag_items_list.end(),
                            [](const Record& r) { return r->value("name", Json()) == "1984"; }));

    // A narration saying 42, added at the end of a scene's steps, then Done and Back.
    Json scene = {{"id", "count"}, {"name", "The count"}, {"steps", Json::array()}};
    choose(*keys, 0);
    choose(*keys, 1);
    choose(*keys, 0);
    keys->after(0.5).type("42");
    keys->after(0.2).press(SDLK_RETURN);
    then_in_menu(SDLK_DOWN);
    test_support::in_menu(*keys, SDLK_RETURN);
    choose(*keys, 2);
    builder::steps_page(scene["steps"], scene, "The count");
    EXPECT_EQ(scene.at("steps"), Json::parse(R"([{"type": "narrate", "text": "42"}])"));
    EXPECT_FALSE(said("Invalid entry! Please try again!"));
}

TEST_F(TypedEntries, after_a_maze_the_hero_stands_on_its_nearest_open_tile_and_a_frame_keeps_a_way_in) {
    struct Case {
        const char* what;
        std::vector<Tile> corners;  // the last is where the designer stands
        bool frame;
    };
    const Case cases[] = {
        {"an odd span, ending on its wall column", {{2, 2}, {2, 8}, {11, 2}, {11, 8}}, false},
        {"a solid frame, ending on its corner", {{2, 2}, {12, 2}, {12, 8}, {2, 8}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        yard().field("walls") = Json::array();
        builder::scratch = {};
        // Corner to corner, hedge, no loops, the number 5, used.
        answer({1, 1, 1, c.frame ? 1 : 2, 2, 1});
        type("5");
        EXPECT_TRUE(builder::add_maze(yard()));
        bool closed = false;
        for (Tile t : c.corners) {
            stand(0, t);
            closed = builder::mark_corner();
        }
        EXPECT_TRUE(closed) << "the hero moved, so the manager closes";
        const Json& walls = yard().field("walls");
        ASSERT_FALSE(walls.empty());
        const auto in_wall = [&walls](Tile t) {
            for (const Json& w : walls) {
                const Json& r = w[1];
                if (r[0].get<int>() <= t[0] && t[0] <= r[1].get<int>() && r[2].get<int>() <= t[1] &&
                    t[1] <= r[3].get<int>())
                    return true;
            }
            return false;
        };
        const Tile at = {player.coords[0], player.coords[1]};
        EXPECT_FALSE(in_wall(at)) << at[0] << ", " << at[1];
        EXPECT_EQ(std::abs(at[0] - c.corners.back()[0]) + std::abs(at[1] - c.corners.back()[1]), 1);
        EXPECT_TRUE(said("You were standing in a wall of the maze, so you now stand at " +
                         std::to_string(at[0]) + ", " + std::to_string(at[1]) + ", its nearest open tile."));
        if (c.frame) {
            // The ring has exactly one open tile, and it leads in.
            int open = 0;
            for (int x = 2; x <= 12; ++x)
                for (int y = 2; y <= 8; ++y)
                    if ((x == 2 || x == 12 || y == 2 || y == 8) && !in_wall({x, y})) ++open;
            EXPECT_EQ(open, 1);
            EXPECT_TRUE(heard("The frame is open at " + std::to_string(at[0]) + ", " + std::to_string(at[1]) +
                              ", the way in."));
        }
    }
}

}  // namespace
}  // namespace builder_test
