// The builder's tests stand on the world tests' fixture (a headless game with an empty world), with
// the game's own hand-over taken through the game's door and small maps built inline. A test that
// walks menus either scripts keys or answers the menus itself through `answer`, which records every
// menu shown.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "audio/sounds.h"
#include "builder/builder.h"
#include "builder/monsters.h"
#include "core/game_state.h"
#include "hero/hero.h"
#include "world/maps.h"
#include "npcs/npc.h"
#include "base/rng.h"
#include "world/world_lists.h"
#include "world/world_objects.h"
#include "tables/tables.h"
#include "tests/support/build_dirs.h"
#include "tests/support/headless.h"
#include "tests/world/world_fixture.h"
#include "tests/support/menu_keys.h"

namespace builder_test {

using namespace gravindor;
using test_support::map_entry;

// What "Save and export" says when all went well.
inline constexpr const char* kSavedAndExported =
    "The changed files have been saved, and new_assets.7z has been built in your data folder. Loose copies of the "
    "json files are in data, builder_export. Review new_assets.7z, then swap it in for assets.7z whenever you're "
    "ready. You'll need to relaunch the game afterward to see the change.";

// Thrown by the answering menu when the test scripted no more answers; no handler of the game's
// catches it.
struct NoMoreAnswers {};

struct ShownMenu {
    std::vector<std::string> entries;
    std::string prompt;
};

class Builder : public world_test::World {
  protected:
    void SetUp() override {
        World::SetUp();
        const Json pool = Json::array({{{"model", "voice"}, {"speaker", 0}}});
        tables::piper_npc_voices = {{"males", pool}, {"females", pool}, {"boys", pool}, {"girls", pool}};
        // The game's own hand-over, through the game's own door.
        hooks::run_builder = [](const BuilderKit& kit) { builder::attach(kit); };
        open_builder(true);
        builder::install();
    }

    static grid_map& add_map(const std::string& name, const Json& extra = Json::object(), int size = 20) {
        return build_map(make_record(map_entry(name, extra, size)));
    }
    static chest& make_chest(const std::string& name, int world, Tile at, const std::string& id = "") {
        return make<chest>({{"name", name},
                            {"world", world},
                            {"coords", {at[0], at[1]}},
                            {"id", id.empty() ? name : id},
                            {"small_key", false},
                            {"type", Json::array()}});
    }

    // From now on the builder's menus answer these 1-based choices (nothing: Escape; -1: the last
    // entry, -2 the one before it) in turn.
    void answer(std::vector<std::optional<int>> choices) {
        for (auto& c : choices) answers_.push_back(c);
        BuilderKit kit = builder::handed();
        kit.scroll_menu = [this](const std::vector<std::string>& l, bool, const std::optional<std::string>& msg,
                                 SDL_Surface*) -> std::optional<int> {
            shown.push_back({l, msg.value_or("")});
            if (answers_.empty()) throw NoMoreAnswers{};
            std::optional<int> next = answers_.front();
            answers_.pop_front();
            if (next && *next < 0) next = static_cast<int>(l.size()) + 1 + *next;
            return next;
        };
        kit.ask_y_or_n = [this](const std::string& question) {
            questions.push_back(question);
            if (yes_answers_.empty()) throw NoMoreAnswers{};
            const bool yes = yes_answers_.front();
            yes_answers_.pop_front();
            return yes ? 1 : 2;
        };
        builder::attach(kit);
    }
    // Moves `steps` entries down from the first of the open menu and chooses: a page shown again
    // stands on the line used before, so Home first, as a designer counting from the top does.
    void choose(events::ScriptedSource& k, int steps) {
        test_support::in_menu(k, SDLK_HOME);
        test_support::choose(k, steps);
    }
    // Yes-or-no questions answer these in turn (with `answer`'s menus).
    void answer_yes(std::vector<bool> replies) {
        for (bool r : replies) yes_answers_.push_back(r);
    }
    // The entries of the manager as it stands, with its closing line.
    static std::vector<std::string> manager_labels() {
        std::vector<std::string> out;
        for (const builder::Entry& e : builder::manager_entries()) out.push_back(e.label);
        out.push_back("Close the manager");
        return out;
    }

    // The game's own archives in the test's data folder, for the pages that read them.
    static void with_the_game_archives() {
        for (const char* archive : {"assets.7z", "sfx.7z"})
            std::filesystem::copy_file(std::filesystem::path(test_support::game_dir()) / "data" / archive,
                                       std::filesystem::path("data") / archive,
                                       std::filesystem::copy_options::overwrite_existing);
    }

    // What the sweeps of every question start from: the hero on Fernhollow at 10, 12 facing north,
    // and on its maps and in the game's lists one of each thing the pages edit.
    static void furnish_one_of_each() {
        stand(0, {10, 12});
        sounds::all_music = {"sfx/music/vale.ogg", "sfx/music/crypt.ogg"};
        player.time = {6, 0};
        grid_map& here = world_list[0];
        here.field("walls") = Json::array({Json::array({"Old wall", {2, 6, 18, 18}})});
        here.field("regions") = Json::array({Json::array({"The yard", {0, 5, 0, 5}})});
        here.field("triggers") = Json::array(
            {{{"coords", {15, 15, 15, 15}}, {"when", "step"}, {"actions", {{{"type", "message"}, {"text", "Hi."}}}}}});
        here.field("fixtures") = Json::array({{{"kind", "campfire"}, {"name", "Camp"}, {"coords", {16, 16, 4, 4}}}});
        here.field("hangings") =
            Json::array({{{"type", "tapestry"}, {"coords", {5, 18}}, {"face", "s"}, {"description", "A red cloth."}}});
        world_list[1].field("zone_dicts") = Json::array({{{"name", "Meadow"}, {"coords", {0, 10, 0, 10}}}});
        tables::bag_items_list = {
            make_record({{"name", "a moss tonic"}, {"price", 20}, {"spell", "heal"}, {"use", "%p drinks."}, {"type", ""}})};
        tables::weapon_list = {make_record(
            {{"name", "a rusty sword"}, {"str", 2}, {"price", 20}, {"use_messages", {"You swing %n at %monster."}}})};
        tables::scenes_list = {make_record(
            {{"id", "dawn"},
             {"name", "Dawn"},
             {"trigger", nullptr},
             {"once", true},
             {"steps",
              {{{"type", "say"}, {"voice", "males"}, {"text", "Good day."}, {"left", 1}, {"right", 1}},
               {{"type", "narrate"}, {"text", "The sun rises."}},
               {{"type", "delay"}, {"ms", 500}},
               {{"type", "give"}, {"what", "gold"}, {"amount", 10}},
               {{"type", "teleport"}, {"map", 0}, {"coords", {5, 5}}},
               {{"type", "rank"}, {"rank", "Squire"}},
               {{"type", "choice"},
                {"prompt", "Stay?"},
                {"options", {{{"text", "Yes"}, {"then", Json::array()}, {"ask_again", false}}}}}}}})};
        // The first quest is the game's own, which keeps its name.
        tables::all_quests = {make_record({{"name", "The Brandkeep"}, {"1", "I must find the Brandkeep."}}),
                              make_record({{"name", "The lost ring"}, {"1", "I must find the ring."}})};
        tables::beastuary.clear();
        tables::monster_list.clear();
        tables::monsters_by_id.clear();
        tables::beastuary.push_back({"slime", {}});
        builder::add_monster_tier("slime", builder::new_monster("slime", "Green Slime"));
        builder::add_monster_tier("slime", builder::new_monster("slime", "Blue Slime"));
    }

    std::vector<ShownMenu> shown;
    std::vector<std::string> questions;

  private:
    std::deque<std::optional<int>> answers_;
    std::deque<bool> yes_answers_;
};

}  // namespace builder_test
