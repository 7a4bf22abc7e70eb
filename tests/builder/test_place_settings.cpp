// The settings of a place (a map, or a zone of the overworld): which store is read and written,
// the words the pages show, and the footsteps, music, monster, border, pace and lighting pages.
#include <filesystem>

#include "audio/mixer.h"
#include "audio/sounds.h"
#include "builder/place_settings.h"
#include "builder_fixture.h"
#include "world/maps.h"
#include "tests/support/build_dirs.h"

namespace builder_test {
namespace {

using builder::Place;

class Settings : public Builder {
  protected:
    void SetUp() override {
        Builder::SetUp();
        const Json zones = Json::parse(R"([
            {"name": "Meadow", "coords": [0, 5, 0, 5]},
            {"name": "Bog", "coords": [3, 8, 3, 8], "monsters": [], "foot_sounds": ["a.ogg"]}])");
        add_map("Vale", {{"overworld", 1},
                         {"zone_dicts", zones},
                         {"monsters", {"rat0"}},
                         {"monster_chance", 90},
                         {"night_monsters", {"wolf0"}},
                         {"foot_sounds", grass()},
                         {"combat_music", {"sfx/music/battle.ogg"}},
                         {"bg_music", "sfx/music/vale.ogg"}});
        add_map("Cellar");
        stand(0, {1, 1});
        tables::beastuary = {{"rat", {make_record({{"name", "Giant rat"}, {"hp", 12}}),
                                     make_record({{"name", "Rat king"}, {"hp", 40}})}},
                            {"wolf", {make_record({{"name", "Grey wolf"}, {"hp", 30}})}}};
        sounds::all_music = {"sfx/music/vale.ogg", "sfx/music/battle.ogg", "sfx/music/crypt.ogg"};
    }
    static Json grass() { return Json(builder::foot_dict()[7].sounds); }
    static gravindor::overworld& vale() { return dynamic_cast<gravindor::overworld&>(world_list[0]); }
    static grid_map& cellar() { return world_list[1]; }
    static Json& zone(int i) { return vale().field("zone_dicts")[static_cast<std::size_t>(i)]; }
};

TEST_F(Settings, a_place_reads_and_writes_the_store_the_game_looks_in) {
    const Place meadow(vale(), &zone(0)), bog(vale(), &zone(1)), outdoors(vale()), indoors(cellar());
    // A zone without footsteps follows the overworld's own.
    EXPECT_EQ(meadow.get("foot_sounds"), grass());
    EXPECT_TRUE(meadow.inherited("foot_sounds"));
    EXPECT_FALSE(meadow.has("foot_sounds"));
    EXPECT_TRUE(meadow.own("foot_sounds").is_null());
    // An empty list is an override all the same.
    EXPECT_FALSE(bog.inherited("monsters"));
    EXPECT_EQ(bog.effective("monsters", false), std::make_optional(std::make_pair(Json::array(), std::string("zone"))));
    // At night a zone's day list wins over the map's night list.
    EXPECT_EQ(bog.effective("monsters", true)->second, "zone");
    EXPECT_EQ(meadow.effective("monsters", true)->second, "map_night");
    EXPECT_EQ(indoors.effective("monster_chance", false), std::nullopt);

    // An ordinary map's base store is its own fields.
    indoors.set("monster_chance", 80);
    EXPECT_EQ(*cellar().find("monster_chance"), 80);
    EXPECT_TRUE(indoors.has("monster_chance"));
    // The overworld's music is a field, not a base key.
    outdoors.set("bg_music", "sfx/music/crypt.ogg");
    EXPECT_EQ(*vale().find("bg_music"), "sfx/music/crypt.ogg");
    EXPECT_FALSE(outdoors.has("bg_music"));
    EXPECT_EQ(outdoors.get("bg_music"), "sfx/music/crypt.ogg");
    // Clearing a base key leaves the field of the same name behind it.
    outdoors.clear("combat_music");
    EXPECT_FALSE(vale().zone_base.contains("combat_music"));
    EXPECT_TRUE(outdoors.own("combat_music").is_null());
    EXPECT_EQ(outdoors.map_value("combat_music"), Json({"sfx/music/battle.ogg"}));
    // A stored list is a copy.
    Json list = {"rat1"};
    meadow.set("monsters", list);
    list.push_back("wolf0");
    EXPECT_EQ(zone(0).at("monsters"), Json({"rat1"}));
}

TEST_F(Settings, the_overworlds_live_footsteps_follow_the_zone_the_hero_stands_in) {
    stand(0, {4, 4});  // in both zones: the earlier one applies
    const Place meadow(vale(), &zone(0));
    meadow.set("foot_sounds", Json(builder::foot_dict()[4].sounds));
    EXPECT_EQ(*vale().find("foot_sounds"), Json(builder::foot_dict()[4].sounds));
    stand(1, {1, 1});
    meadow.refresh();
    EXPECT_EQ(*vale().find("foot_sounds"), grass());
}

TEST_F(Settings, the_words_of_each_setting) {
    EXPECT_EQ(builder::surface_text(Json()), "plain floor");
    EXPECT_EQ(builder::surface_text(Json(builder::foot_dict()[0].sounds)), "Plain floor");
    EXPECT_EQ(builder::surface_text(Json(builder::foot_dict()[2].sounds)), "Shallow water");
    Json shuffled = grass();
    std::swap(shuffled[0], shuffled[1]);
    EXPECT_EQ(builder::surface_text(shuffled), "custom sounds");

    struct Label {
        std::string id, name;
    };
    for (const Label& c : std::vector<Label>{{"rat1", "Rat king"}, {"rat01", "Rat king"}, {"rat2", "rat2"},
                                             {"rat", "rat"}, {"bat0", "bat0"}, {"rat99999999999999", "rat99999999999999"}})
        EXPECT_EQ(builder::monster_label(c.id), c.name) << c.id;

    const Place meadow(vale(), &zone(0)), indoors(cellar());
    EXPECT_EQ(builder::combat_music_text(meadow), "the map's 1 track");
    EXPECT_EQ(builder::combat_music_text(indoors), "the default battle music");
    EXPECT_EQ(builder::monsters_summary(indoors), "none, never");
    EXPECT_EQ(builder::monsters_summary(meadow),
              "by day Giant rat, 10 percent per step; at night Grey wolf, 10 percent per step");
    EXPECT_EQ(builder::monsters_row(meadow, true), "Monsters at night: Grey wolf (from the map's night settings)");
    EXPECT_EQ(builder::chance_row(meadow, false), "Encounter chance by day: 10 percent per step (from the map)");
    // Unset by day (105) and 100 at night both read never, yet they are told apart.
    indoors.set("night_monster_chance", 100);
    EXPECT_EQ(builder::monsters_summary(indoors), "by day none, never; at night none, never");
    indoors.set("monster_chance", -20);
    EXPECT_EQ(builder::chance_text(indoors), "120 percent per step");

    struct Lit {
        Json dim, torches;
        std::string text;
    };
    for (const Lit& c : std::vector<Lit>{{Json(), Json(), "normal"},
                                         {0.15, Json(), "normal"},
                                         {0.16, Json(), "a little dim"},
                                         {2, Json(), "very dark"},
                                         {-1, 0, "normal"},
                                         {0.8, false, "dark, no wall torches"}}) {
        cellar().info->erase("dim");
        cellar().info->erase("wall_torches");
        if (!c.dim.is_null()) cellar().field("dim") = c.dim;
        if (!c.torches.is_null()) cellar().field("wall_torches") = c.torches;
        EXPECT_EQ(builder::lighting_text(cellar()), c.text) << c.dim << " " << c.torches;
    }
    for (const auto& [pace, name] : std::vector<std::pair<Json, std::string>>{
             {Json(), "Normal"}, {0.45, "Fast"}, {0.6, "Normal"}, {0.85, "Slow"}, {0.1, "Very fast"}, {2.0, "Very slow"}}) {
        cellar().info->erase("speed_offset");
        if (!pace.is_null()) cellar().field("speed_offset") = pace;
        EXPECT_EQ(builder::pace_name(cellar()), name) << pace;
    }
}

TEST_F(Settings, footsteps_and_music_pages_store_a_copy_or_follow_the_map_again) {
    // A chosen surface is heard at once, from the game's sound archive.
    std::filesystem::copy_file(std::filesystem::path(test_support::game_dir()) / "data" / "sfx.7z", "data/sfx.7z",
                               std::filesystem::copy_options::overwrite_existing);
    const Place meadow(vale(), &zone(0));
    // Swamp: the water paths, then shown as shallow water.
    answer({3});
    builder::footsteps_page(meadow);
    EXPECT_EQ(shown[0].prompt, "Footsteps for the zone Meadow. Currently Grass, from the map.");
    EXPECT_EQ(shown[0].entries.size(), builder::foot_dict().size());
    EXPECT_EQ(zone(0).at("foot_sounds"), Json(builder::foot_dict()[1].sounds));
    EXPECT_TRUE(said("Swamp for the zone Meadow."));
    EXPECT_EQ(plays_of(builder::foot_dict()[2].sounds[0]), 1u);
    answer({10});
    builder::footsteps_page(meadow);
    EXPECT_EQ(shown[1].entries[1], "Shallow water, current");
    EXPECT_EQ(shown[1].entries[9], "Use the map's footsteps instead");
    EXPECT_FALSE(zone(0).contains("foot_sounds"));

    // No music is an override of its own; the map's music comes back by clearing it.
    answer({4});
    builder::music_page(meadow);
    EXPECT_EQ(zone(0).at("bg_music"), "");
    answer({5});
    builder::music_page(meadow);
    EXPECT_EQ(shown[3].entries[3], "No music, current");
    EXPECT_EQ(shown[3].prompt, "Music for the zone Meadow. Currently no music.");
    EXPECT_FALSE(zone(0).contains("bg_music"));
    EXPECT_TRUE(said("the zone Meadow now uses the map's music."));
}

TEST_F(Settings, the_pages_read_a_track_back_by_its_title_and_store_its_path) {
    sounds::all_music = {"sfx/music/vale.ogg", "sfx/music/clearwater.ogg", "sfx/music/boss battle1.ogg",
                         "sfx/music/dungeon_cave2.ogg"};
    const std::pair<std::size_t, const char*> cases[] = {
        {1, "Clearwater"}, {2, "Boss battle 1"}, {3, "Dungeon cave 2"}};
    for (const auto& [track, title] : cases) {
        SCOPED_TRACE(title);
        // The map page's Music, the track, then back out; then the zone that follows the map.
        shown.clear();
        answer({2, static_cast<int>(track) + 1, std::nullopt, std::nullopt});
        EXPECT_FALSE(builder::map_page(vale()));
        EXPECT_EQ(shown[1].entries[track], title);
        EXPECT_TRUE(
            said(std::string(title) + " for the map Vale. It plays the next time the area is entered."));
        EXPECT_EQ(shown[2].entries[1], std::string("Music: ") + title);
        EXPECT_EQ(*vale().find("bg_music"), sounds::all_music[track]);
        EXPECT_FALSE(builder::zone_page(vale(), zone(0)));
        EXPECT_TRUE(shown[3].entries[1].starts_with(std::string("Music: ") + title)) << shown[3].entries[1];
    }
}

TEST_F(Settings, the_combat_music_list_adds_removes_and_previews) {
    const Place meadow(vale(), &zone(0));
    // Add a track (battle), then remove it again: the zone follows the map once more.
    answer({1, 2, 1, 2, 3});
    builder::combat_music_page(meadow);
    EXPECT_EQ(shown[0].prompt, "Combat music for the zone Meadow. Using the map's 1 track.");
    EXPECT_EQ(shown[1].entries, (std::vector<std::string>{"Vale", "Battle", "Crypt"}));
    EXPECT_TRUE(said("Battle added. 1 track."));
    EXPECT_EQ(shown[2].entries, (std::vector<std::string>{"Battle", "Add a track", "Clear the list",
                                                          "Use the map's combat music instead", "Back"}));
    // One track is said as one, more as a choice among them.
    EXPECT_EQ(shown[2].prompt, "Combat music for the zone Meadow. This one track plays each fight.");
    EXPECT_FALSE(zone(0).contains("combat_music"));
    EXPECT_EQ(shown[4].entries[1], "The list is empty");
    zone(0)["combat_music"] = {"sfx/music/battle.ogg", "sfx/music/crypt.ogg"};
    answer({-1});
    builder::combat_music_page(meadow);
    EXPECT_EQ(shown.back().prompt, "Combat music for the zone Meadow. One of these 2 plays at random each fight.");

    // A preview brings the zone's own music back and notes it.
    zone(0)["bg_music"] = "sfx/music/crypt.ogg";
    answer_yes({true});
    builder::preview_track(meadow, "sfx/music/battle.ogg");
    EXPECT_EQ(player.last_bg_music, std::optional<std::string>("sfx/music/crypt.ogg"));
    EXPECT_EQ(questions.back(), "Playing Battle. Press yes or no to stop it.");
}

TEST_F(Settings, monster_and_chance_pages) {
    const Place meadow(vale(), &zone(0));
    // Add Rat king to the zone: its own list is the map's plus the new one.
    answer({1, 1, 2, std::nullopt});
    builder::monster_set_page(meadow);
    EXPECT_EQ(shown[1].entries, (std::vector<std::string>{"Rat", "Wolf"}));
    EXPECT_EQ(shown[2].entries, (std::vector<std::string>{"Giant rat, 12 hit points", "Rat king, 40 hit points"}));
    EXPECT_EQ(zone(0).at("monsters"), Json({"rat0", "rat1"}));
    EXPECT_EQ(vale().zone_base.at("monsters"), Json({"rat0"}));
    EXPECT_TRUE(said("Rat king added to the zone Meadow."));
    // The next visit offers the map's list again, and taking it ends the page.
    answer({4});
    builder::monster_set_page(meadow);
    EXPECT_EQ(shown[3].entries[3], "Use the map's list instead");
    EXPECT_FALSE(zone(0).contains("monsters"));

    // Night without a list of its own asks first; a copy of daytime's is its own list.
    const Place indoors(cellar());
    cellar().field("monsters") = {"wolf0"};
    answer({1, std::nullopt});
    builder::monster_set_page(indoors, true);
    EXPECT_EQ(shown[5].prompt, "At night the same monsters appear as by day: Grey wolf. Give night a list of its own?");
    EXPECT_EQ(*cellar().find("night_monsters"), Json({"wolf0"}));

    // A typed percent outside 0 to 100 is refused with the range, and the chance stays; the ends
    // themselves are taken.
    cellar().field("monster_chance") = 80;
    for (const auto& [typed, stored, line] : std::vector<std::tuple<std::string, int, std::string>>{
             {"150", 80, "That has to be a whole number from 0 to 100. 150 won't do."},
             {"-1", 80, "That has to be a whole number from 0 to 100. -1 won't do."},
             {"100", 0, "100 percent chance of a fight per step by day in the map Cellar."},
             {"0", 100, "No random fights by day in the map Cellar."}}) {
        // A percent refused is asked again; Escape goes back to the presets, and Escape there
        // leaves the chance as it was.
        answer(stored == 80 ? std::vector<std::optional<int>>{11, std::nullopt} : std::vector<std::optional<int>>{11});
        keys->type(typed).press(SDLK_RETURN);
        if (stored == 80) keys->press(SDLK_ESCAPE);
        builder::chance_page(indoors);
        EXPECT_EQ(*cellar().find("monster_chance"), stored) << typed;
        EXPECT_TRUE(said(line)) << line;
    }
    // A zone's page marks the inherited percent and then offers the map's chance again.
    answer({7});
    builder::chance_page(meadow);
    EXPECT_EQ(shown.back().entries[6], "10 percent, current");
    EXPECT_EQ(zone(0).at("monster_chance"), 90);
    answer({12});
    builder::chance_page(meadow);
    EXPECT_EQ(shown.back().entries[11], "Use the map's chance instead");
    EXPECT_FALSE(zone(0).contains("monster_chance"));
    // A chance where nobody roams is warned of.
    cellar().info->erase("night_monsters");
    cellar().field("monsters") = Json::array();
    answer({2});
    builder::chance_page(indoors, true);
    EXPECT_EQ(*cellar().find("night_monster_chance"), 99);
    EXPECT_TRUE(said("There are no monsters assigned there yet, so none will appear."));
}

TEST_F(Settings, border_page_offers_presets_and_the_custom_borders_of_every_map) {
    cellar().field("border") = "A high stone wall";
    cellar().field("border_sound") = "rock";
    vale().field("border") = "Sea";  // a preset in another case
    answer({std::nullopt});
    builder::border_page(cellar());
    EXPECT_EQ(shown[0].prompt, "Border of Cellar. Currently A high stone wall, Rock sound.");
    EXPECT_EQ(shown[0].entries.size(), 1u + 15u + 1u + 1u);
    EXPECT_EQ(shown[0].entries[16], "A high stone wall, custom");
    // A preset drops the sound; a new custom border takes one.
    answer({2});
    builder::border_page(cellar());
    EXPECT_EQ(*cellar().find("border"), "sea");
    EXPECT_EQ(cellar().find("border_sound"), nullptr);
    answer({17, 5});
    keys->type("A hedge").press(SDLK_RETURN);
    builder::border_page(cellar());
    EXPECT_EQ(builder::border_text(cellar()), "A hedge, Silent sound");
    EXPECT_TRUE(said("Border: A hedge, Silent sound."));
    answer({1});
    builder::border_page(cellar());
    EXPECT_TRUE(cellar().find("border")->is_null());
    EXPECT_EQ(builder::border_text(cellar()), "none");

    answer({5});
    builder::pace_page(cellar());
    EXPECT_EQ(shown.back().entries[2], "Normal, current");
    EXPECT_EQ(*cellar().find("speed_offset"), 1.0);
    EXPECT_TRUE(said("Very slow pace."));
}

TEST_F(Settings, the_map_page_and_lighting_leave_no_usual_values_behind) {
    // Lighting: Dark, torches off, torches on, Normal; back; map mode no; back.
    answer({8, 1, 4, 2, 2, 1, 1, 3, 7, 9});
    answer_yes({false});
    EXPECT_FALSE(builder::map_page(cellar()));
    EXPECT_EQ(shown[0].prompt, "Cellar.");
    EXPECT_EQ(shown[0].entries,
              (std::vector<std::string>{"Footsteps: plain floor", "Music: none", "Border: none",
                                        "Monsters and encounters: none, never", "Combat music: the default battle music",
                                        "Walking pace: Normal", "Map mode: not available", "Lighting: normal", "Back"}));
    EXPECT_EQ(shown[3].entries[0], "Brightness: dark");
    EXPECT_EQ(shown[4].entries[1], "Wall torches: none");
    EXPECT_EQ(cellar().find("dim"), nullptr);
    EXPECT_EQ(cellar().find("wall_torches"), nullptr);
    EXPECT_EQ(*cellar().find("automap"), false);
    EXPECT_EQ(questions.back(), "Should map mode be available on Cellar?");

    answer({9});
    builder::map_page(vale());
    EXPECT_EQ(shown.back().prompt, "Vale. These are the defaults for the whole map; its zones can override them.");
}

}  // namespace
}  // namespace builder_test
