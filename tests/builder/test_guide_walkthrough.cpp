// The designer's guide's walk-through, "A first world, step by step", played through the manager: each
// step's quoted words are read from docs/designers_guide.md itself and must be what the builder
// offers or asks, so the guide and the builder cannot drift apart.
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "audio/sounds.h"
#include "base/build_settings.h"
#include "base/pyrules.h"
#include "builder_fixture.h"
#include "combat/combat.h"
#include "hero/bag.h"
#include "sensing/sensing.h"
#include "sevenz/sevenz.h"
#include "tables/tables.h"
#include "world/world_lists.h"
#include "tests/support/build_dirs.h"

namespace builder_test {
namespace {

namespace fs = std::filesystem;

const char* const kGuideArchive = "GRAVINDOR_GUIDE_ARCHIVE";

// The walk-through's steps, each with its quoted words in order, lines joined.
std::vector<std::vector<std::string>> guide_steps() {
    std::ifstream in(fs::path(GRAVINDOR_SOURCE_DIR) / "docs" / "designers_guide.md");
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    const std::size_t from = text.find("## A first world, step by step");
    if (from == std::string::npos) return {};
    std::vector<std::string> steps;
    std::istringstream lines(text.substr(from));
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_search(line, std::regex("^[0-9]+\\. "))) steps.emplace_back();
        if (steps.empty()) continue;
        const std::size_t start = line.find_first_not_of(' ');
        steps.back() +=
            (steps.back().empty() ? "" : " ") + (start == std::string::npos ? "" : line.substr(start));
    }
    std::vector<std::vector<std::string>> out;
    const std::regex quoted("\"([^\"]+)\"");
    for (const std::string& s : steps) {
        out.emplace_back();
        for (auto it = std::sregex_iterator(s.begin(), s.end(), quoted); it != std::sregex_iterator(); ++it)
            out.back().push_back((*it)[1]);
    }
    return out;
}

// The guide quotes an entry by its words before its count, its place or what it holds now ("Monsters"
// for "Monsters (3)", "Contents" for "Contents: nothing"), a line that goes on by its start and
// "...", and a word the builder itself quotes.
bool says(const std::string& heard, const std::string& quote) {
    if (quote.ends_with("...")) return heard.starts_with(py::strip(quote.substr(0, quote.size() - 3)));
    if (heard == quote || heard.find("\"" + quote + "\"") != std::string::npos) return true;
    return heard.starts_with(quote + " (") || heard.starts_with(quote + ", ") ||
           heard.starts_with(quote + ": ");
}

class GuideWalkthrough : public Builder {
  protected:
    void SetUp() override {
        Builder::SetUp();
        with_the_game_archives();
        add_map("Throne room", {{"coords", {0, 20, 0, 20}}});
        stand(0, {5, 5}, "up");
        // The game's own tables: the walk-through's world is played from its export.
        tables::load();
        const Json pool = Json::array({{{"model", "voice"}, {"speaker", 0}}});
        tables::piper_npc_voices = {{"males", pool}, {"females", pool}, {"boys", pool}, {"girls", pool}};
        slimes = tables::beastuary.at(family_index("slime")).monsters.size();
        sounds::all_music = {"sfx/music/vale.ogg", "sfx/music/crypt.ogg"};
        tables::scenes_list.clear();
        steps = guide_steps();
        ASSERT_GE(steps.size(), 3u) << "the guide has no walk-through";
        BuilderKit kit = builder::handed();
        // Each menu takes the entry that begins with the next pick ("" for its first entry); with no
        // pick left it is backed out of.
        kit.scroll_menu = [this](const std::vector<std::string>& l, bool,
                                 const std::optional<std::string>& msg, SDL_Surface*) -> std::optional<int> {
            // A page opens on its prompt and the entry the designer stands on, its first.
            heard.push_back(msg.value_or(""));
            if (!l.empty()) heard.push_back(l.front());
            menus.push_back({l, msg.value_or("")});
            if (picks.empty()) return std::nullopt;
            const std::string want = picks.front();
            picks.pop_front();
            for (std::size_t i = 0; i < l.size(); ++i)
                if (l[i].starts_with(want)) {
                    heard.push_back(l[i]);
                    return static_cast<int>(i) + 1;
                }
            ADD_FAILURE() << "no entry \"" << want << "\" under \"" << msg.value_or("")
                          << "\": " << ::testing::PrintToString(l);
            picks.clear();
            return std::nullopt;
        };
        kit.ask_y_or_n = [this](const std::string& question) {
            heard.push_back(question);
            const bool yes = !yes_no.empty() && yes_no.front();
            if (!yes_no.empty()) yes_no.pop_front();
            heard.push_back(yes ? "Yes" : "No");
            return yes ? 1 : 2;
        };
        builder::attach(kit);
    }
    void open_manager(std::initializer_list<std::string> then) {
        picks.assign(then.begin(), then.end());
        builder::builder_menu();
    }
    // Every quoted word of the step was offered or asked in the guide's order, or said.
    void expect_step(std::size_t n) {
        std::size_t at = 0;
        for (const std::string& quote : steps.at(n - 1)) {
            const auto found =
                std::find_if(heard.begin() + static_cast<std::ptrdiff_t>(std::min(at, heard.size())),
                             heard.end(), [&](const std::string& h) { return says(h, quote); });
            if (found != heard.end()) {
                at = static_cast<std::size_t>(found - heard.begin());
                continue;
            }
            EXPECT_TRUE(
                std::any_of(lines.begin(), lines.end(), [&](const std::string& h) { return says(h, quote); }))
                << "step " << n << ": the builder never offers, asks or says \"" << quote << "\" there";
        }
        heard.clear();
        lines.clear();
    }
    const std::string& quote(std::size_t step, std::size_t k) { return steps.at(step - 1).at(k); }

    std::vector<std::vector<std::string>> steps;
    std::deque<std::string> picks;
    std::deque<bool> yes_no;
    std::vector<std::string> heard;
    std::vector<ShownMenu> menus;
    std::size_t slimes = 0;

    static std::size_t family_index(const std::string& key) {
        for (std::size_t i = 0; i < tables::beastuary.size(); ++i)
            if (tables::beastuary[i].key == key) return i;
        return tables::beastuary.size();
    }
};

// The pages shown whose prompt begins with `prompt`.
std::vector<ShownMenu> pages(const std::vector<ShownMenu>& shown, const std::string& prompt) {
    std::vector<ShownMenu> out;
    for (const ShownMenu& m : shown)
        if (m.prompt.starts_with(prompt)) out.push_back(m);
    return out;
}

TEST_F(GuideWalkthrough, the_first_world_step_by_step_goes_as_the_guide_says) {
    // 1. A new town, small, a ground and a track, and no border.
    keys->type("Meadow").press(SDLK_RETURN);
    open_manager({quote(1, 0), quote(1, 1), quote(1, 2), quote(1, 3), "", "", quote(1, 5)});
    expect_step(1);
    ASSERT_EQ(world_list.size(), 2u);
    EXPECT_EQ(player.location, &world_list[1]);
    EXPECT_TRUE(world_list[1].info->at("border").is_null());

    // 2. A monster, its page left by three Backs, then a bag item.
    keys->type("a bog slime").press(SDLK_RETURN).type("an ash lily").press(SDLK_RETURN);
    open_manager(
        {quote(2, 0), "Slime", quote(2, 1), quote(2, 2), "Back", "Back", quote(2, 4), quote(2, 5), quote(2, 6)});
    expect_step(2);
    EXPECT_EQ(tables::beastuary.at(family_index("slime")).monsters.size(), slimes + 1);
    EXPECT_TRUE(std::any_of(tables::bag_items_list.begin(), tables::bag_items_list.end(),
                            [](const Record& r) { return r->value("name", Json()) == "an ash lily"; }));

    // 3. A wall walked to its corners, then a region with its own footsteps.
    open_manager({quote(3, 0), quote(3, 1)});
    const auto walk = [&](std::vector<Tile> corners, std::vector<std::string> after) {
        for (std::size_t i = 0; i < corners.size(); ++i) {
            stand(1, corners[i]);
            std::vector<std::string> p = {quote(3, 2)};
            if (i + 1 == corners.size()) p.insert(p.end(), after.begin(), after.end());
            picks.assign(p.begin(), p.end());
            builder::builder_menu();
        }
    };
    keys->type("stone wall").press(SDLK_RETURN);
    walk({{2, 2}, {3, 2}, {3, 8}, {2, 8}}, {"Type a different name"});
    open_manager({quote(3, 0), "A region, walking to its corners"});
    keys->type("Deck").press(SDLK_RETURN);
    walk({{6, 2}, {9, 2}, {9, 5}, {6, 5}}, {"Yes", "Yes", "Wooden floor"});
    expect_step(3);
    const Json& regions = *world_list[1].find("regions");
    ASSERT_FALSE(regions.empty());
    EXPECT_EQ(regions.back()[0], "Deck");
    EXPECT_TRUE(regions.back().size() > 2 && regions.back()[2].contains("foot_sounds")) << regions.back();
    EXPECT_FALSE(world_list[1].find("walls")->empty());

    // 4. A chest holding three of the new item, then a person with a line, a role and a fetch quest
    // for that same item.
    stand(1, {12, 12});
    open_manager(
        {quote(4, 0), quote(4, 1), quote(4, 2), quote(4, 3), quote(4, 4), "an ash lily", "3", "Done"});
    stand(1, {14, 12});
    keys->type("Miller Hob").press(SDLK_RETURN).type("Welcome to the meadow, %p.").press(SDLK_RETURN);
    keys->type("Lilies for the mill").press(SDLK_RETURN).type("an ash lily").press(SDLK_RETURN);
    open_manager({quote(4, 0), quote(4, 8), quote(4, 9), quote(4, 10), quote(4, 11), "Back", quote(4, 12),
                  quote(4, 13), quote(4, 14), quote(4, 15), "10", quote(4, 16), quote(4, 16)});
    expect_step(4);
    ASSERT_EQ(chest_list.size(), 1u);
    EXPECT_EQ(chest_list.at(0).dict->at("type"), Json::array({*builder::quest_item_entry("an ash lily"), 3}))
        << "the chest holds the item as the quest left it";
    ASSERT_EQ(npc_list.size(), 1u);
    EXPECT_EQ(npc_list.at(0).dict->at("name"), "Miller Hob");
    EXPECT_EQ(npc_list.at(0).dict->at("quest").at("item"), "an ash lily");

    // 5. A cutscene asking a question whose answer starts a battle with the new monster, played by an
    // invisible trigger on the tile ahead.
    keys->type("The bog's question").press(SDLK_RETURN).type("Will you face the bog?").press(SDLK_RETURN);
    keys->type("Yes").press(SDLK_RETURN);
    open_manager({quote(5, 0),
                  quote(5, 1),
                  quote(5, 2),
                  quote(5, 3),
                  quote(5, 4),
                  quote(5, 5),
                  quote(5, 6),
                  quote(5, 7),
                  "Yes",
                  quote(5, 8),
                  "Add a step at the end",
                  quote(5, 9),
                  "Monsters",
                  "Add a monster",
                  "Slime",
                  "a bog slime",
                  "Back",
                  "Done",
                  "Back",
                  "Back",
                  "Back",
                  "Done",
                  "Back",
                  "Back",
                  "Back"});
    stand(1, {10, 14}, "up");
    open_manager({quote(5, 10), quote(5, 11), "1", "1", quote(5, 13), quote(5, 14), quote(5, 15),
                  "The bog's question", quote(5, 16), quote(5, 17), "Back"});
    expect_step(5);
    ASSERT_EQ(tables::scenes_list.size(), 1u);
    const Json& asked = tables::scenes_list[0]->at("steps").at(0);
    EXPECT_EQ(asked.at("prompt"), "Will you face the bog?");
    EXPECT_EQ(asked.at("options").at(0).at("then").at(0).at("type"), "battle");
    for (const ShownMenu& page : pages(menus, "The bog's question."))
        EXPECT_FALSE(std::any_of(page.entries.begin(), page.entries.end(), [](const std::string& e) {
            return e.starts_with("Plays");
        })) << "a cutscene without a trigger of its own offers how often it plays";
    const std::vector<ShownMenu> trigger_pages = pages(menus, "Trigger.");
    ASSERT_FALSE(trigger_pages.empty());
    EXPECT_EQ(trigger_pages[0].entries.front(), "Works: once only");
    const Json& triggers = *world_list[1].find("triggers");
    ASSERT_EQ(triggers.size(), 1u);
    EXPECT_EQ(triggers[0].at("coords"), Json({10, 10, 15, 15}));
    EXPECT_EQ(triggers[0].at("actions").at(0).at("scene"), tables::scenes_list[0]->at("id"));

    // 6. An exit from the new town to the throne room, and one back.
    stand(1, {16, 16});
    keys->type("5").press(SDLK_RETURN).type("6").press(SDLK_RETURN);
    open_manager({quote(4, 0), quote(6, 0), quote(6, 1), quote(6, 2), "Throne room", "Done"});
    stand(0, {8, 8});
    keys->type("12").press(SDLK_RETURN).type("13").press(SDLK_RETURN);
    open_manager({quote(4, 0), quote(6, 0), quote(6, 1), quote(6, 2), "Meadow", "Done"});
    expect_step(6);
    ASSERT_EQ(all_exits.size(), 2u);
    EXPECT_EQ(all_exits.at(0).dict->at("dest"), 0);
    EXPECT_EQ(all_exits.at(1).dict->at("dest"), 1);
    EXPECT_EQ(Json({all_exits.at(1).dict->at("dx"), all_exits.at(1).dict->at("dy")}), Json({12, 13}));

    // 7. Save and export: the world as built is in the export.
    open_manager({quote(7, 0)});
    EXPECT_TRUE(said(kSavedAndExported));
    expect_step(7);
    const auto exported = [](const char* name) {
        std::ifstream in(fs::path("data") / "builder_export" / name);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    };
    EXPECT_NE(exported("worlds.json").find("\"Meadow\""), std::string::npos);
    EXPECT_NE(exported("npcs.json").find("\"Miller Hob\""), std::string::npos);
    EXPECT_NE(exported("scenes.json").find("Will you face the bog?"), std::string::npos);
    // One record of the lily wherever it is held: the chest's is the bag list's.
    const Json bag_items = Json::parse(exported("bag_items.json"));
    const auto lily = std::find_if(bag_items.begin(), bag_items.end(),
                                   [](const Json& r) { return r.value("name", Json()) == "an ash lily"; });
    ASSERT_NE(lily, bag_items.end());
    EXPECT_EQ(lily->at("type"), "quest");
    const Json chests = Json::parse(exported("chests.json"));
    ASSERT_FALSE(chests.empty());
    EXPECT_EQ(chests.dump().find(lily->dump()) != std::string::npos, true) << chests.dump() << "\n"
                                                                           << lily->dump();

    // 7, played: a fresh process of this program starts from the new archive alone.
    const fs::path archive = fs::current_path() / "data" / "new_assets.7z";
    ASSERT_TRUE(fs::exists(archive));
    ::setenv(kGuideArchive, archive.c_str(), 1);
    const fs::path log = fs::current_path() / "fresh_play.log";
    const std::string command = "'" + fs::read_symlink("/proc/self/exe").string() +
                                "' --gtest_also_run_disabled_tests "
                                "--gtest_filter=GuideWorldPlayed.DISABLED_from_its_archive > '" +
                                log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream played(log);
    std::stringstream told;
    told << played.rdbuf();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << told.str();
    EXPECT_NE(told.str().find("[       OK ] GuideWorldPlayed.DISABLED_from_its_archive"), std::string::npos)
        << told.str();
}

// The world the walk-through exported, read by the game's own readers from the archive and played:
// the chest opened, Miller Hob's task taken, and the lilies handed over. Run only by the walk-through.
class GuideWorldPlayed : public world_test::World {};

TEST_F(GuideWorldPlayed, DISABLED_from_its_archive) {
    const char* archive = std::getenv(kGuideArchive);
    ASSERT_TRUE(archive) << "run by the walk-through only";
    fs::copy_file(archive, "data/assets.7z", fs::copy_options::overwrite_existing);
    sevenz::Reader r = sevenz::Reader::open("data/assets.7z", build_settings::archive_password());
    std::map<std::string, Json> files;
    for (std::size_t i = 0; i < r.entries().size(); ++i) {
        const std::string& name = r.entries()[i].name;
        if (r.entries()[i].is_dir || !name.ends_with(".json")) continue;
        const auto bytes = r.read(i);
        files[fs::path(name).filename().string()] = Json::parse(std::string(bytes.begin(), bytes.end()));
    }
    ASSERT_TRUE(files.contains("worlds.json") && files.contains("chests.json"));
    tables::load();
    load_maps(files.at("worlds.json"));
    pop_game();  // its chests read from the guide's archive, copied in above
    install_combat_hooks();

    ASSERT_EQ(world_list.size(), 2u);
    ASSERT_EQ(chest_list.size(), 1u);
    stand(1, {12, 11}, "up");
    chest_list.at(0).press_enter();
    EXPECT_TRUE(said("You gained an ash lily! (3)"));
    EXPECT_EQ(std::count(bag.items.begin(), bag.items.end(), "an ash lily"), 3) << "the lilies are in the bag";

    npc* hob = nullptr;
    for (npc* n : npc_list)
        if (n->dict && n->dict->value("name", Json()) == "Miller Hob") hob = n;
    ASSERT_TRUE(hob);
    stand(1, {14, 11}, "up");
    in_menu(SDLK_RETURN);  // "Will you accept this task?": Yes
    hob->press_enter();
    ASSERT_EQ(player.side_quests.size(), 1u);
    EXPECT_EQ(player.side_quests.begin()->at("state"), "active");
    hob->press_enter();
    EXPECT_TRUE(said("You handed over an ash lily."));
    EXPECT_EQ(player.side_quests.begin()->at("state"), "done") << "Miller Hob took the lilies";
    EXPECT_EQ(std::count(bag.items.begin(), bag.items.end(), "an ash lily"), 2);
}


}  // namespace
}  // namespace builder_test
