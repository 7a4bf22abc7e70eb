// Two games in one run: a hero opens a chest, saves with the chronicler, opens the builder and
// exports the world, wins a fight, and then a new game is begun from the pause menu. What that new
// game holds (the world's things, people and chests, the flags and quests, the sounds following
// things, the builder's registry, and with the 3D view up its scene) is what a fresh start of the
// program holds after its own new game, line by line.
#include <SDL2/SDL_image.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <osg/Geode>
#include <sstream>
#include <typeinfo>

#include "builder/builder.h"
#include "hero/bag.h"
#include "hero/hero_detail.h"
#include "npcs/npc.h"
#include "story/flags.h"
#include "story/presence.h"
#include "tables/tables.h"
#include "world/world_lists.h"
#include "world/world_objects.h"
#include "world_sound/world_sound.h"
#include "tests/builder/builder_journey.h"
#include "view3d/renderer.h"
#include "view3d/view3d.h"
#include "tests/support/build_dirs.h"

namespace journeys {
namespace {

namespace fs = std::filesystem;

// The file the fresh start writes what its new game holds to, and the archive it starts on.
const char* const kFreshState = "GRAVINDOR_FRESH_GAME_STATE";
const char* const kExportedArchive = "GRAVINDOR_TWO_GAMES_ARCHIVE";

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// The drawables under a node: a map's mesh has one for each square it reaches.
std::size_t drawables_under(const osg::Node* node) {
    if (const osg::Geode* geode = node->asGeode()) return geode->getNumDrawables();
    std::size_t n = 0;
    if (const osg::Group* group = node->asGroup())
        for (unsigned i = 0; i < group->getNumChildren(); ++i) n += drawables_under(group->getChild(i));
    return n;
}

std::string tile_of(const std::array<double, 2>& pos) {
    return std::to_string(static_cast<int>(std::lround(pos[0]))) + "," +
           std::to_string(static_cast<int>(std::lround(pos[1])));
}

// What the 3D scene holds with the view up: the map on show, its node and squares, the maps built,
// every thing and person drawn by name and tile, the party's followers, the lights shining and the
// rooms already told.
void scene_state(std::vector<std::string>& out) {
    if (!view3d::engine || !view3d::engine->renderer) {
        out.push_back("3D scene: none");
        return;
    }
    view3d::Renderer3D& r = *view3d::engine->renderer;
    out.push_back("3D scene's map: " + (r.cur_loc ? r.cur_loc->name() : std::string("none")));
    if (r.cur)
        out.push_back("its node \"" + r.cur->root.name() +
                      "\": " + std::to_string(r.cur->root.osg()->getNumChildren()) + " parts, " +
                      std::to_string(drawables_under(r.cur->root.osg())) + " drawables, " +
                      std::to_string(r.cur->flames.size()) + " flames, " +
                      std::to_string(r.cur->lights.size()) + " fire lights");
    std::vector<std::string> built;
    for (const auto& [loc, rec] : r.maps) built.push_back(loc->name());
    std::sort(built.begin(), built.end());
    out.push_back("3D maps built: " + joined(built));
    std::vector<std::string> drawn;
    for (const auto& [key, rec] : r.items)
        drawn.push_back(rec.key.kind + " \"" + rec.key.name + "\" at " + tile_of(rec.pos) +
                        (std::get<1>(key) ? " (one tile of it)" : ""));
    std::sort(drawn.begin(), drawn.end());
    for (const std::string& line : drawn) out.push_back("3D scene draws " + line);
    out.push_back("3D nodes under the item root: " + std::to_string(r.item_root.osg()->getNumChildren()));
    std::vector<std::string> followers;
    for (const auto& [name, rec] : r.followers) followers.push_back(name);
    out.push_back("3D followers: " + joined(followers));
    int shining = 0;
    auto lit = [&](const view3d::PointLight& light) { shining += light.colour.length2() > 0; };
    lit(r.lantern);
    for (const view3d::PointLight& light : r.fire_lights) lit(light);
    for (const view3d::PointLight& light : r.stage_lights) lit(light);
    out.push_back("3D lights shining: " + std::to_string(shining));
    std::vector<std::string> told;
    for (const auto& [loc, season] : r.room_told)
        told.push_back(loc->name() + (season.empty() ? "" : " in " + season));
    std::sort(told.begin(), told.end());
    out.push_back("3D rooms told: " + joined(told));
}

// What a new game holds that does not hang on the dice or the clock: every thing of the world with
// its data record, where it belongs and whether it is gone; the hero's story (flags, quests, chests
// opened, kills, party) and the bag; the beacon; every sound following a thing, by the thing it
// follows; and the builder's registry of each kind.
std::vector<std::string> new_game_state() {
    std::vector<std::string> out;
    for (item* x : item_list) {
        out.push_back(std::string("thing ") + typeid(*x).name() + " \"" + x->name + "\" on " +
                      (x->location ? x->location->name() : std::string("no map")) +
                      (x->destroyed ? " gone" : "") + " record " + (x->dict ? x->dict->dump() : "none"));
    }
    out.push_back("flags: " + joined(player.flags));
    std::string quests;
    for (const QuestStage& q : player.quests) quests += q.name + "=" + q.stage.dump() + " ";
    out.push_back("quests: " + quests);
    out.push_back("side quests: " + player.side_quests.dump());
    out.push_back("open chests: " + joined(player.open_chests));
    std::string searched;
    for (const MapPoint& p : player.searchables)
        searched += std::to_string(p.map) + ":" + std::to_string(p.coords[0]) + "," +
                    std::to_string(p.coords[1]) + " ";
    out.push_back("searched: " + searched);
    out.push_back("scenes seen: " + joined(player.seen_scenes));
    out.push_back("kills: " + player.kills.dump());
    out.push_back("level " + std::to_string(player.level) + ", xp " + std::to_string(player.xp) + ", party " +
                  std::to_string(player.party.size()) + ", maps: " + joined(player.maps));
    out.push_back("bag: gold " + std::to_string(bag.gold) + ", keys " + std::to_string(bag.keys) +
                  ", items " + joined(bag.items) + "; weapons " + joined(bag.weapons) + "; treasures " +
                  joined(bag.treasures));
    out.push_back(std::string("beacon: ") + (beacon.active ? "on " + beacon.location : "off"));
    std::vector<std::string> playing;
    for (int i = 0; i < mixer::get_num_channels(); ++i) {
        const mixer::Channel channel = mixer::channel(i);
        if (channel.get_busy()) playing.push_back(std::to_string(i) + " " + channel.get_sound().name());
    }
    out.push_back("channels playing: " + joined(playing));
    for (const auto& [id, record] : obj_live()) {
        const item* follows = live_item(id);
        out.push_back("sound following " + (follows ? "\"" + follows->name + "\"" : std::string("nothing")));
    }
    for (std::string_view kind : builder::KINDS) {
        std::vector<std::string> names;
        for (item* x : builder::registry(kind)) names.push_back(x->name);
        out.push_back("builder's " + std::string(kind) + ": " + joined(names));
    }
    if (in_3d()) scene_state(out);
    return out;
}

class TwoGames : public builder_journey::Journey {
  protected:
    // Once the new game's opening has handed out the quest, the hero's coordinates are asked for in
    // play, and what the game holds is taken when they are said.
    void take_state_in_the_throne_room(const std::string& name) {
        step_after("back in play", "Your Quest Journal has been updated!").after(1.0).press(SDLK_c);
        // Two seconds of play after that, so the sounds the opening left playing have ended and the
        // things around the hero sound as they do in play.
        step(name,
             [this, name] {
                 if (!said_since("5, 9", marks.size() - 1)) return false;
                 if (settled_from < 0) settled_from = game_clock::now();
                 if (game_clock::now() < settled_from + 2.0) return false;
                 state = new_game_state();
                 // The view the new game shows, for people to look at beside the fresh start's.
                 if (in_3d() && view3d::engine) {
                     const fs::path dir = fs::path(test_support::binary_dir()) / "pictures";
                     fs::create_directories(dir);
                     std::string file = "two_games_" + name + ".png";
                     std::replace_if(
                         file.begin(), file.end(), [](char c) { return c == ' ' || c == '\''; }, '_');
                     IMG_SavePNG(view3d::engine->grab_frame().get(), (dir / file).c_str());
                 }
                 return true;
             })
            .after(1.0)
            .chord(SDLK_LALT, SDLK_F4);
    }

    // Every round of the fight: Attack, then the first target; a key for each "Press any key to
    // continue." of the fight. Once the fight is won the keys are the journey's again.
    void fight_until_won() {
        events::add_read_wrapper([this](const events::Read& read, const events::Reader& previous) {
            if (fight_over || lines.empty() || lines.size() == answered) return previous(read);
            const std::string& last = lines.back();
            const bool menu =
                window::menu_mode_depth > 0 && !player.enemies.empty() &&
                (last.rfind("Attack (1 of ", 0) == 0 || last.find(" (1 of ") != std::string::npos);
            const bool hold = last == "Press any key to continue.";
            if (menu || hold) {
                answered = lines.size();
                const SDL_Keycode key = hold ? SDLK_SPACE : SDLK_RETURN;
                events::post(events::Event::key_down(key, KMOD_NONE, hold ? " " : ""));
                events::post(events::Event::key_up(key));
            }
            return previous(read);
        });
    }

    std::vector<std::string> state;
    bool fight_over = false;
    double settled_from = -1;
    std::size_t answered = 0;
};

TEST_F(TwoGames, a_new_game_from_the_pause_menu_holds_what_a_fresh_start_holds) {
    new_game("aria");
    step_after("the throne room", "Throne room").after(0.5).press(SDLK_c);
    place("the oak chest", 0, 3, 9, "left", [this] { return said_since("5, 9", marks.size() - 1); });
    keys->after(0.3).press(SDLK_RETURN);

    place("asking Wend to write it down", 2, 19, 11, "up",
          [this] { return said_since("You found 150 gold!", marks.size() - 1); });
    keys->after(1.0).press(SDLK_RETURN);
    press_after("saving", "Save your game?");
    press_after("going on", "Continue?");

    place("opening the builder", 2, 16, 24, "down", [this] {
        return window::menu_mode_depth == 0 && said_since("Squire Aria's adventure has been saved.", npos);
    });
    keys->after(0.5).press(SDLK_l);
    save_and_export("closing the builder");

    step("walking the fields", [this] {
        if (window::menu_mode_depth != 0 || !said_since(builder_journey::kSaved, npos)) return false;
        // A hero who has trained a while, so the fight is won.
        in_the_fields(60, 40, 400);
        return_to_main();
        return true;
    }).press(SDLK_UNKNOWN);
    keys->after(0.5).hold(SDLK_UP, 20.0);
    fight_until_won();

    step("the pause menu",
         [this] {
             if (window::menu_mode_depth != 0 || !player.enemies.empty() || player.kills.empty())
                 return false;
             fight_over = true;
             return true;
         })
        .after(1.0)
        .press(SDLK_ESCAPE);
    // The last entry but one: "Start or Load a saved quest".
    press_after("starting or loading", "Pause Menu", SDLK_END);
    keys->after(0.3).press(SDLK_UP);
    keys->after(0.3).press(SDLK_RETURN);
    press_after("a new game", "Load a saved game (1 of 3)", SDLK_DOWN);
    keys->after(0.3).press(SDLK_RETURN);
    through_the_opening("bryn");
    take_state_in_the_throne_room("the new game's throne room");

    EXPECT_EQ(play(90), 0);
    expect_said("the oak chest", "You found 150 gold!");
    expect_said("saving", "Squire Aria's adventure has been saved.");
    expect_said("walking the fields", "Attack (1 of 5)");
    expect_said("starting or loading", "Start or Load a saved quest (8 of 9)");
    ASSERT_FALSE(state.empty()) << "the second game never reached its throne room";

    // The same program started afresh plays only the new game.
    const fs::path fresh = fs::current_path() / "fresh_state.txt";
    const fs::path log = fs::current_path() / "fresh.log";
    ::setenv(kFreshState, fresh.c_str(), 1);
    // The new game in this run plays the world the builder exported; so does the fresh start.
    const fs::path archive = fs::current_path() / "data" / "new_assets.7z";
    ASSERT_TRUE(fs::exists(archive)) << "the export wrote no archive";
    ::setenv(kExportedArchive, archive.c_str(), 1);
    const std::string command =
        "'" + fs::read_symlink("/proc/self/exe").string() +
        "' --gtest_also_run_disabled_tests --gtest_filter=TwoGames.DISABLED_a_fresh_start > '" +
        log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    ::unsetenv(kFreshState);
    ::unsetenv(kExportedArchive);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the fresh start failed:\n"
                                                               << builder_journey::read_file(log);
    std::vector<std::string> expected;
    std::ifstream in(fresh);
    for (std::string line; std::getline(in, line);) expected.push_back(line);
    ASSERT_FALSE(expected.empty());
    for (std::size_t i = 0; i < std::max(expected.size(), state.size()); ++i) {
        EXPECT_EQ(i < state.size() ? state[i] : "(nothing)", i < expected.size() ? expected[i] : "(nothing)")
            << "line " << i + 1 << " of what the new game holds, against a fresh start's";
    }
}

TEST_F(TwoGames, a_person_standing_in_a_wall_leaves_it_whole_when_away_in_the_next_game) {
    // Pell the fruit seller, who keeps the day's hours, set in the west wall of Greta's armoury,
    // as a built world may have him; the games after this one place him there.
    const Tile in_wall{21, 7};
    auto new_game_from_the_pause_menu = [this](const std::string& step_name, const std::string& name,
                                               std::function<bool()> ready) {
        step(step_name,
             [this, ready] {
                 return window::menu_mode_depth == 0 &&
                        said_since("Your Quest Journal has been updated!", marks.size() - 1) && ready();
             })
            .after(1.0)
            .press(SDLK_ESCAPE);
        press_after("starting or loading before " + name, "Pause Menu", SDLK_END);
        keys->after(0.3).press(SDLK_UP);
        keys->after(0.3).press(SDLK_RETURN);
        press_after("a new game for " + name, "Load a saved game (1 of 3)", SDLK_DOWN);
        keys->after(0.3).press(SDLK_RETURN);
        through_the_opening(name);
    };
    new_game("aria");
    new_game_from_the_pause_menu("pell moves into the wall", "bryn", [in_wall] {
        for (const Record& r : tables::npc_dicts)
            if (r && r->value("name", std::string()) == "Pell the fruit seller")
                (*r)["coords"] = Json::array({in_wall[0], in_wall[1]});
        return true;
    });
    // Midday in the second game: Pell is at his stall, in the wall, through the hole he opened.
    bool opened_at_midday = false;
    new_game_from_the_pause_menu("midday, then a third game", "cara", [&opened_at_midday, in_wall] {
        player.time = {12, 0};
        sync_npc_presence();
        opened_at_midday = hero_detail::is_hole(&world_list[2], in_wall);
        return true;
    });
    // Night in the third game: Pell has gone home, and the wall he stood in is wall again.
    place("by the armoury's west wall at night", 2, 20, 7, "right", [this] {
        if (!said_since("Your Quest Journal has been updated!", marks.size() - 1)) return false;
        player.time = {23, 0};
        sync_npc_presence();
        return true;
    });
    keys->after(0.5).hold(SDLK_UP, 0.3);
    step("the end", [] { return !player.moving; }).after(1.0).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(90), 0);
    EXPECT_TRUE(opened_at_midday) << "Pell opened no hole where he stood in the second game";
    EXPECT_EQ(player.name, "Cara");
    EXPECT_EQ(player.coords, (Tile{20, 7})) << "the hero walked into the armoury's wall through Pell's hole";
}

// Only run by the journey above, which names the file to write to.
TEST_F(TwoGames, DISABLED_a_fresh_start) {
    const char* to = std::getenv(kFreshState);
    ASSERT_NE(to, nullptr) << "run by the two-games journey only";
    ASSERT_TRUE(take_archive(kExportedArchive));
    step("the greeting").at(22).press(SDLK_SPACE);
    step_after("the title menu", "Please choose an option.").after(0.3).press(SDLK_RETURN);
    through_the_opening("bryn");
    take_state_in_the_throne_room("the fresh game's throne room");
    EXPECT_EQ(play(), 0);
    ASSERT_FALSE(state.empty());
    std::ofstream out(to);
    for (const std::string& line : state) out << line << "\n";
}

}  // namespace
}  // namespace journeys
