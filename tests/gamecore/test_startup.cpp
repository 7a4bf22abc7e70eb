#include <map>
#include <regex>
#include <set>
#include <source_location>

#include "base/hook_slots.h"
#include "builder/builder.h"
#include "core/game_reset.h"
#include "menus/menus.h"
#include "tests/gamecore/gamecore_fixture.h"
#include "view3d/startup3d.h"
#include "window/speech_routing.h"
#include "tests/support/build_dirs.h"

namespace gamecore_test {
namespace {

TEST_F(GameCore, spells_are_sorted_by_what_their_type_holds) {
    auto spell = [](const std::string& name, Json type) {
        return make_record(Json{{"name", name}, {"type", std::move(type)}});
    };
    sort_spell_lists(
        {spell("heal", "explore combat"), spell("blast", "combat"),
         spell("outside", Json::array({"explore"})), spell("repel", Json::array({"explore", "combat"})),
         spell("odd", Json::array({"explorer"})), spell("none", "passive"), spell("untyped", nullptr)});
    EXPECT_EQ(combat_spells, (std::vector<std::string>{"heal", "blast", "repel"}));
    EXPECT_EQ(explore_spells, (std::vector<std::string>{"heal", "outside", "repel"}));
}

TEST_F(GameCore, the_hero_knows_every_map_that_is_no_dungeon_once) {
    build_map(make_record(test_support::map_entry("Throne room")));
    build_map(make_record(test_support::map_entry("Emberwick", {{"overworld", 1}})));
    EXPECT_EQ(non_dungeon_map_names(), (std::vector<std::string>{"Throne room", "Emberwick"}));
    EXPECT_EQ(world_list.size(), 4u);
}

// The whole program on the demo world, as the play command starts it, up to the title menu.
class DemoGame : public GameCore {
  protected:
    void SetUp() override {
        GameCore::SetUp();
        clear_world();
        const fs::path staged = fs::path(test_support::game_dir()) / "data";
        if (!fs::exists(staged / "assets.7z") || !fs::exists(staged / "sfx.7z"))
            GTEST_SKIP() << "the staged game folder has no archives";
        for (const char* name : {"assets.7z", "sfx.7z", "mirthwickBlue.png"})
            fs::copy_file(staged / name, root() / "data" / name, fs::copy_options::overwrite_existing);
        // No update check reaches the network.
        PyValue settings = PyValue::dict();
        settings.as_dict().set(PyValue(std::string("update_check")), PyValue(false));
        window::pack(settings, "/data/settings.mbs");
        // The narrator is the recording screen reader; no voice engine starts.
        window::speech_hooks.startup = [] {};
        window::piper_on = [] { return false; };
    }
    std::vector<std::string> spoken_in_order(const std::vector<std::string>& wanted) const {
        std::vector<std::string> found;
        std::size_t at = 0;
        for (const std::string& line : transcript())
            if (at < wanted.size() && line == wanted[at]) found.push_back(wanted[at++]);
        return found;
    }
};

TEST_F(DemoGame, the_program_greets_a_new_player_and_quits_at_the_title_menu_with_status_0) {
    // A key at the prompt; then the title menu, closed by the window.
    keys->at(22).press(SDLK_SPACE);
    keys->when([] { return window::menu_mode_depth > 0; }).after(0.5).quit();
    EXPECT_EQ(run({.lock_port = 0}), 0);
    const std::vector<std::string> wanted = {
        window::loading_line(), "Mirthwick blue Software is proud to bring you...", window::title,
        "Press any key to start.", narrator_case(GREETING_NEW)};
    EXPECT_EQ(spoken_in_order(wanted), wanted);
    EXPECT_EQ(world_list.size(), 7u);
    EXPECT_EQ(player.location, &world_list[0]);
    EXPECT_EQ(menu_hooks::game_started, 0);
}

TEST_F(DemoGame, a_saved_game_changes_the_greeting) {
    fs::create_directories(root() / "saves");
    std::ofstream(root() / "saves" / "Aldo.mbs") << "x";
    keys->at(22).press(SDLK_SPACE);
    keys->when([] { return window::menu_mode_depth > 0; }).after(0.5).quit();
    EXPECT_EQ(run({.lock_port = 0}), 0);
    EXPECT_TRUE(in_transcript(narrator_case(GREETING_RETURNING))) << ::testing::PrintToString(transcript());
    EXPECT_FALSE(in_transcript(narrator_case(GREETING_NEW)));
}

// Every hook slot declared in the game's headers: "namespace::name" of each extern std::function
// in a namespace named hooks, *_hooks or handover.
std::set<std::string> declared_hook_slots() {
    std::set<std::string> out;
    const std::regex block(R"(namespace ((?:\w+_)?hooks|handover) \{([\s\S]*?)\n\}(?!;))");
    const std::regex decl(R"(extern ((?:std::function|hook_slots::Hook)<[^;]*?|[\w:]+\*?)\s+(\w+);)");
    // The main module's folders, where its hook slots are declared.
    const fs::path root(GRAVINDOR_SOURCE_DIR);
    std::vector<fs::path> headers;
    for (const char* folder : {"base", "game", "options", "hero", "party", "npcs", "monsters", "combat", "story",
                               "sensing", "world", "world_sound", "menus"})
        for (const auto& entry : fs::directory_iterator(root / folder))
            if (entry.path().extension() == ".h") headers.push_back(entry.path());
    for (const fs::path& header : headers) {
        std::ifstream in(header);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::sregex_iterator b(text.begin(), text.end(), block), end; b != end; ++b) {
            const std::string body = (*b)[2];
            for (std::sregex_iterator d(body.begin(), body.end(), decl); d != end; ++d)
                out.insert((*b)[1].str() + "::" + (*d)[2].str());
        }
    }
    return out;
}

TEST_F(DemoGame, the_game_fills_every_hook_slot_but_those_waiting_for_the_3d_view_holidays_or_builder) {
    // Not in the flat game: the 3D view installs these, the holiday seasons and the map builder these,
    // and the 3D view adds to the mixer's and the idle lists.
    const std::set<std::string> waiting = {
        "combat_hooks::battle_scene", "hooks::run_builder",     "mixer::stop_hooks",
        "mixer::pause_hooks",         "mixer::unpause_hooks",   "idlehooks::hooks",
    };
    keys->at(22).press(SDLK_SPACE);
    keys->when([] { return window::menu_mode_depth > 0; }).after(0.5).quit();
    // The fixture's own doubles were given before the start-up.
    std::map<std::string, unsigned> doubles;
    for (const hook_slots::Slot& slot : hook_slots::slots()) doubles[slot.name] = slot.times_filled();
    ASSERT_EQ(run({.lock_port = 0}), 0);

    std::set<std::string> listed;
    std::vector<std::string> unfilled;
    for (const hook_slots::Slot& slot : hook_slots::slots()) {
        listed.insert(slot.name);
        if (!slot.filled() && !waiting.contains(slot.name)) unfilled.push_back(slot.name);
    }
    EXPECT_EQ(unfilled, std::vector<std::string>{}) << "slots the game leaves at their stand-ins";
    // The start-up fills a slot once: a second filling, from the same line or another, is a call
    // made twice or a filling that hides another.
    std::vector<std::string> refilled;
    for (const hook_slots::Slot& slot : hook_slots::slots())
        if (const unsigned times = slot.times_filled() - doubles[slot.name]; times > 1) {
            std::string places;
            for (const hook_slots::Place& p : slot.fillings())
                places += std::string(" ") + ::state_record::source_file(p.file) + ":" + std::to_string(p.line);
            refilled.push_back(slot.name + " (" + std::to_string(times) + " times, at" + places + ")");
        }
    EXPECT_EQ(refilled, std::vector<std::string>{}) << "slots the start-up fills more than once";
    for (const std::string& name : waiting) EXPECT_TRUE(listed.contains(name)) << name;
    // A slot added to a header but not to the list would escape this check.
    const std::set<std::string> declared = declared_hook_slots();
    EXPECT_GT(declared.size(), 20u) << "the headers the slots are declared in were not found";
    for (const std::string& name : declared) {
        if (name == "menu_hooks::game_started") continue;
        EXPECT_TRUE(listed.contains(name)) << name << " is not among hook_slots::slots()";
    }
}

TEST(HookSlots, an_unset_slot_answers_as_its_stand_in_and_says_once_that_nobody_installed_it) {
    std::function<int(int)> slot = hook_slots::unset<int(int)>("test_hooks::twice", [](int x) { return 2 * x; });
    std::function<std::string()> bare = hook_slots::unset<std::string()>("test_hooks::bare");
    EXPECT_FALSE(hook_slots::filled(slot));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(slot(4), 8);
    EXPECT_EQ(slot(5), 10);
    EXPECT_EQ(bare(), "");
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "[hooks] test_hooks::twice was called but never installed\n"
                   "[hooks] test_hooks::bare was called but never installed\n");
    slot = [](int x) { return x; };
    EXPECT_TRUE(hook_slots::filled(slot));
}

// What `gravindor --hooks` prints: a reader meeting a call through a slot finds who fills it,
// for the game's own wiring as for the modules' slots.
TEST(HookSlots, the_table_after_the_start_ups_wiring_names_where_each_slot_is_filled) {
    const std::string table = wired_hook_table();
    const std::vector<std::pair<std::string, std::string>> filled_by = {
        {"menu_hooks::game_exit", "game/wiring.cpp:"},
        {"greet_hooks::mix_greetings", "holiday/holiday_hooks.cpp:"},
        // The window module's slots, filled by the 3D view and combat; the 3D view's interface.
        {"window::start_3d", "view3d/startup3d.cpp:"},
        {"window::combat_area_provider", "combat/services.cpp:"},
        {"gravindor::window_3d.set_fullscreen", "view3d/startup3d.cpp:"},
        {"sensing_hooks::view3d_link", "view3d/startup3d.cpp:"},
    };
    for (const auto& [slot, file] : filled_by) {
        const std::regex row("(^|\n)" + slot + " +filled at " + file + "[0-9]+\n");
        EXPECT_TRUE(std::regex_search(table, row)) << slot << " in\n" << table;
    }
    // What still holds its initialiser's function (the speech routing's, the renderer's maker) is
    // told apart from what the start-up filled.
    const std::vector<std::pair<std::string, std::string>> standing_in = {
        {"window::speech_hooks.say_narrator", "window/speech_routing.cpp:"},
        {"view3d::make_renderer", "view3d/startup3d.cpp:"},
    };
    for (const auto& [slot, file] : standing_in) {
        const std::regex row("(^|\n)" + slot + " +stand-in at " + file + "[0-9]+\n");
        EXPECT_TRUE(std::regex_search(table, row)) << slot << " in\n" << table;
    }
    EXPECT_EQ(table.find(" unset\n"), std::string::npos) << table;
    EXPECT_EQ(table.find(" empty\n"), std::string::npos) << table;
    EXPECT_EQ(table.find("somewhere unknown"), std::string::npos) << table;
}

// A case's doubles in the slots that last the process (the 3D view's start, the size controls,
// the speech calls, the event source's slots) often hold its own locals: the
// reset between cases puts back what the program started with, so the next case never calls them.
TEST(HookSlots, the_reset_between_cases_puts_back_every_slot_a_case_filled_with_its_doubles) {
    int calls = 0;
    window::start_3d = [&](int, int, const std::string&, bool) { return ++calls > 0; };
    window::speech_hooks.say_narrator = [&](const std::string&) { return ++calls > 0; };
    window::run_idle_hooks = [&] { ++calls; };
    gravindor::window_3d.set_fullscreen = [&](bool) { ++calls; };
    view3d::make_renderer = [&](view3d::Engine&) { ++calls; };
    events::replace_key_state([&] { return events::KeyState({SDLK_a}); });
    const std::string here = std::source_location::current().file_name();
    const std::vector<std::string> filled_here = {
        "window::start_3d",         "window::speech_hooks.say_narrator",   "window::run_idle_hooks",
        "events::key_state_slot",   "gravindor::window_3d.set_fullscreen", "view3d::make_renderer",
    };
    const auto place_of = [](const std::string& name) -> std::string {
        for (const hook_slots::Slot& slot : hook_slots::slots()) {
            if (slot.name != name) continue;
            const std::optional<hook_slots::Place> place = slot.place();
            return place && place->file ? place->file : "nowhere";
        }
        return "not in the record";
    };
    for (const std::string& name : filled_here) EXPECT_EQ(place_of(name), here) << name;

    game_reset::fresh_process();
    for (const std::string& name : filled_here) EXPECT_NE(place_of(name), here) << name;
    EXPECT_FALSE(window::start_3d) << "the flat game's start has no 3D view until the view installs it";
    EXPECT_FALSE(events::key_pressed(SDLK_a));
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace gamecore_test
