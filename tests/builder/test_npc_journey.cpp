// People made in the builder by keys live in the game and outlast a restart: a quest giver with her
// lines, voice, quest, reward and hat, and a shopkeeper with his stock, made in the throne room, talked
// to, saved and exported; a fresh game on the new archive hears her again, and deleting her there
// leaves her in no list and out of the export.
#include "builder/builder.h"
#include "base/build_settings.h"
#include "hero/hero.h"
#include "npcs/npc.h"
#include "base/pyrules.h"
#include "npcs/avatar.h"
#include "tables/tables.h"
#include "tests/builder/builder_journey.h"

namespace {

namespace fs = std::filesystem;
using namespace gravindor;
using test_support::choose;
using test_support::in_menu;
using builder_journey::read_file;

const char* const kArchive = "GRAVINDOR_BUILDER_NPC_ARCHIVE";

npc* person_named(const std::string& name) {
    for (npc* n : npc_list)
        if (n->name == name) return n;
    return nullptr;
}

template <class List>
bool holds_name(const List& list, const std::string& name) {
    return std::any_of(list.begin(), list.end(), [&](const auto* x) { return x->name == name; });
}

Json exported_npcs() {
    return Json::parse(read_file(fs::path("data") / "builder_export" / "npcs.json"));
}

bool exported(const std::string& name) {
    const Json all = exported_npcs();
    return std::any_of(all.begin(), all.end(), [&](const Json& n) { return n.value("name", "") == name; });
}

class NpcJourney : public builder_journey::Journey {};

TEST_F(NpcJourney, a_quest_giver_and_a_shopkeeper_made_by_keys_are_talked_to_and_survive_a_restart) {
    new_game("aria");
    place("standing where she will stand", 0, 2, 5, "up", [this] { return said_since("Throne room", npos); });
    keys->after(0.5).press(SDLK_l);
    // "Place something new", then "An NPC here".
    step_after("placing her", "Building manager.").after(0.3).press(SDLK_HOME);
    choose(*keys, 7);
    choose(*keys, 2);
    // Name.
    step_after("naming her", "NPC.").after(0.3).press(SDLK_RETURN);
    type_line("Mira");
    // What they say: add a line, then Back.
    choose(*keys, 3);
    choose(*keys, 0);
    type_line("Hello, %p. Fine weather.");
    choose(*keys, 2);
    // Voice: a woman.
    choose(*keys, 4);
    choose(*keys, 2);
    // Quest: a fetch quest, its title, its item at 25; Reward: 100 gold, Done; Done.
    choose(*keys, 11);
    choose(*keys, 0);
    type_line("The lost locket");
    type_line("a silver locket");
    choose(*keys, 3);
    choose(*keys, 8);
    choose(*keys, 0);
    choose(*keys, 3);
    choose(*keys, 3);
    choose(*keys, 10);
    // Appearance: a yellow straw hat, read out, Done.
    choose(*keys, 8);
    choose(*keys, 7);
    choose(*keys, 5);
    choose(*keys, 4);
    choose(*keys, 12);
    choose(*keys, 14);
    // Done on her page; the manager is closed.
    choose(*keys, 18);
    step_after("closing the manager", "NPC placed.").after(0.3).press(SDLK_ESCAPE);

    place("standing where he will stand", 0, 7, 3, "up", [] { return window::menu_mode_depth == 0; });
    keys->after(0.5).press(SDLK_l);
    step_after("placing him", "Building manager.").after(0.3).press(SDLK_HOME);
    choose(*keys, 7);
    choose(*keys, 2);
    step_after("naming him", "NPC.").after(0.3).press(SDLK_RETURN);
    type_line("Tam");
    // Role: Shopkeeper. Shop stock: add the first bag item, Back. Done.
    choose(*keys, 2);
    choose(*keys, 2);
    choose(*keys, 4);
    choose(*keys, 0);
    choose(*keys, 4);
    choose(*keys, 0);
    choose(*keys, 2);
    choose_last();
    save_and_export("closing the manager");

    place("facing her", 0, 2, 4, "up", [] { return window::menu_mode_depth == 0; });
    keys->after(0.5).press(SDLK_RETURN);
    step_after("taking her task", "Will you accept this task?").after(0.3).press(SDLK_RETURN);
    place("facing him", 0, 7, 2, "up", [this] { return said_since("Thank you! I knew I could count on you.", npos); });
    keys->after(0.5).press(SDLK_RETURN);
    step_after("buying", "Please make a selection.").after(0.3).press(SDLK_RETURN);
    step_after("leaving the shop", "What would you like?").after(0.3).press(SDLK_ESCAPE);
    in_menu(*keys, SDLK_ESCAPE);
    step("quitting", [] { return window::menu_mode_depth == 0; }).after(1.0).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(120), 0);
    expect_said("taking her task", "Thank you! I knew I could count on you.");
    expect_said("facing her", "Hello, Squire Aria. Fine weather.");
    expect_said("facing her", "Could you do something for me, Squire Aria?");

    npc* mira = person_named("Mira");
    ASSERT_TRUE(mira) << "no Mira among the people";
    const Json& d = *mira->dict;
    EXPECT_EQ(d.at("coords"), Json({2, 5}));
    EXPECT_EQ(d.at("talk"), Json({"Hello, %p. Fine weather."}));
    EXPECT_EQ(d.at("types"), Json({"chatty", "quest"}));
    EXPECT_EQ(builder::voice_text(d), "a woman");
    EXPECT_EQ(d.at("quest").at("item"), "a silver locket");
    EXPECT_EQ(d.at("quest").at("reward"), Json({{"gold", 100}}));
    EXPECT_EQ(d.at("look").at("hat").at("kind"), "straw");
    EXPECT_EQ(builder::quest_item_entry("a silver locket")->at("type"), "quest");
    EXPECT_EQ(player.side_quests.value(d.at("id").get<std::string>(), Json()).value("state", ""), "active");
    // The look she was given is the one the builder read out.
    const Json look = avatar::look_from(d.at("look"), "Mira", {"chatty", "quest"}, "");
    expect_said("naming her", avatar::describe(look));
    EXPECT_NE(avatar::describe(look).find("straw"), std::string::npos) << avatar::describe(look);

    const auto [shop_from, shop_to] = range_of("buying");
    EXPECT_TRUE(std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(shop_from),
                            lines.begin() + static_cast<std::ptrdiff_t>(shop_to),
                            [](const std::string& l) { return py::lower(l).starts_with("a red potion"); }))
        << "the shop offers no red potion:\n" << text_of(shop_from, shop_to);
    npc* tam = person_named("Tam");
    ASSERT_TRUE(tam);
    EXPECT_EQ(tam->dict->at("types"), Json({"shop"}));
    ASSERT_EQ(tam->dict->at("inv").size(), 1u);
    EXPECT_EQ(tam->dict->at("inv")[0].at("name"), "a red potion");
    EXPECT_EQ(tam->dict->at("ally_inv"), Json::array());
    EXPECT_TRUE(exported("Mira") && exported("Tam"));

    EXPECT_TRUE(next_start(kArchive, "NpcJourney.DISABLED_next_start"));
}

// Only run by the journey above, which names the new archive.
TEST_F(NpcJourney, DISABLED_next_start) {
    ASSERT_TRUE(take_archive(kArchive));
    new_game("aria");
    place("facing her", 0, 2, 4, "up", [this] { return said_since("Throne room", npos); });
    keys->after(1.0).press(SDLK_RETURN);
    step_after("turning her down", "Will you accept this task?").after(0.3).press(SDLK_DOWN);
    in_menu(*keys, SDLK_RETURN);
    // The builder: "Assets on this map", NPCs, the first by name (Mira), "Delete it", Yes.
    step_after("deleting her", "Come back if you change your mind.").after(0.5).press(SDLK_l);
    choose(*keys, 1);
    choose(*keys, 2);
    choose(*keys, 0);
    choose(*keys, 3);
    in_menu(*keys, SDLK_RETURN);
    step_after("back to the manager", "Deleted.").after(0.3).press(SDLK_ESCAPE);
    in_menu(*keys, SDLK_ESCAPE);
    save_and_export("closing the manager");
    step("quitting", [] { return window::menu_mode_depth == 0; }).after(1.0).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(90), 0);
    expect_said("facing her", "Hello, Squire Aria. Fine weather.");
    expect_said("facing her", "Could you do something for me, Squire Aria?");
    EXPECT_FALSE(holds_name(npc_list, "Mira"));
    EXPECT_FALSE(holds_name(all_npcs, "Mira"));
    EXPECT_FALSE(holds_name(chatty_list, "Mira"));
    EXPECT_FALSE(holds_name(item_list, "Mira"));
    EXPECT_TRUE(holds_name(npc_list, "Tam"));
    EXPECT_FALSE(exported("Mira"));
    EXPECT_TRUE(exported("Tam"));
}

}  // namespace
