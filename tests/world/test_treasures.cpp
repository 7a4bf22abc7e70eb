// Key items: the obstacle a treasure removes, matching it by record, and the harp.

#include "tables/tables.h"
#include "tests/support/fight_keys.h"
#include "world_fixture.h"

using namespace world_test;

namespace {

// Uses key items on two maps and checks which obstacle each use finds, what is spoken and played,
// and whether the music resumes. This one record builds the treasure and also serves as an
// obstacle's destroy_key, since the two are matched by content. use() acts on the obstacle that
// is_valid() finds ahead of the hero, except for the harp, which may open a fight instead. The
// harp test repeats the random draws itself to predict each result.
const Json kRuby = {{"name", "the Fire Ruby"},
                    {"sfx", {"sound", "sfx/treasures/fire ruby.ogg"}},
                    {"use_msg", "You hold up %n."},
                    {"weight", 1}};

class Treasures : public World {
  protected:
    // Vale becomes map 0, an overworld with music, and Town map 1, so stand(0, ...) is outdoors
    // and stand(1, ...) is in town.
    void SetUp() override {
        World::SetUp();
        add_map("Vale",
                {{"overworld", 1}, {"zone_dicts", Json::array()}, {"bg_music", "sfx/music/vale.ogg"}});
        add_map("Town", {{"town", 1}});
        stand(0, {10, 10}, "up");
        sounds::all_sfx.add("sfx/treasures/fire ruby.ogg", tone("sfx/treasures/fire ruby.ogg"));
        sounds::all_sfx.add("sfx/treasures/harp.ogg", tone("sfx/treasures/harp.ogg"));
        hooks::background_music = [this](const std::optional<std::string>& track, int loop) {
            music.push_back(track.value_or("<none>") + " " + std::to_string(loop));
            EXPECT_FALSE(player.last_bg_music) << "cleared first, so the track starts again";
        };
        // Set to the track of the map where the hero stands. If it began empty, the check inside
        // the hook would pass even when use() forgot to clear it.
        player.last_bg_music = "sfx/music/vale.ogg";
    }
    // The key is a treasure's whole record, or null for an obstacle that no treasure removes. Each
    // wall has the same id, so tests tell them apart by reference.
    obstacle& thornvines(Tile at, Json key) {
        return make<obstacle>({{"id", "vale_thornvines"},
                               {"name", "a wall of thornvines"},
                               {"world", 0},
                               {"coords", {at[0], at[1]}},
                               {"type", "woods"},
                               {"passable", 0},
                               {"msg", "Thornvines."},
                               {"destroy_msg", "The thornvines shrivel, %p."},
                               {"destroy_key", std::move(key)}});
    }
    // The fights opened since the lines were last cleared, by their opening lines.
    std::vector<std::string> fights() const { return test_support::fights_opened(lines); }
    std::vector<std::string> music;
};

TEST_F(Treasures, the_right_treasure_in_front_of_its_obstacle_removes_it) {
    treasure& ruby = place<treasure>(make_record(kRuby));
    obstacle& vines = thornvines({10, 11}, kRuby);
    const double before = game_clock::now();
    ruby.use();

    // Time is measured on the game clock: use() holds the hero for at least five seconds.
    EXPECT_GE(game_clock::now() - before, 5.0);
    EXPECT_EQ(plays_of("sfx/treasures/fire ruby.ogg"), 1u);
    EXPECT_EQ(plays_of("sfx/puzzle_correct.ogg"), 1u);
    // The hero has no name in this test, so %p becomes empty text and leaves the comma and full
    // stop side by side.
    EXPECT_EQ(spoken(), (std::vector<std::string>{narrator_case("You hold up the Fire Ruby."),
                                                  narrator_case("The thornvines shrivel, .")}));
    EXPECT_TRUE(vines.destroyed);
    EXPECT_EQ(player.open_chests, std::vector<std::string>{"vale_thornvines"});
    EXPECT_EQ(music, std::vector<std::string>{"sfx/music/vale.ogg -1"});
    // The treasure is still in the list, so using it does not consume it. With no id in its
    // record, it takes its name as id.
    EXPECT_EQ(treasures_list.size(), 1u);
    EXPECT_EQ(ruby.id, "the Fire Ruby");
}

TEST_F(Treasures, the_record_must_match_by_value_and_the_obstacle_must_be_in_reach_ahead) {
    Json reordered = {{"weight", 1.0},
                      {"use_msg", "You hold up %n."},
                      {"sfx", {"sound", "sfx/treasures/fire ruby.ogg"}},
                      {"name", "the Fire Ruby"}};
    Json reworded = kRuby;
    // One differing field is enough to break the match, even though the name is the same.
    reworded["use_msg"] = "You raise %n.";
    struct Case {
        Tile at;
        std::string facing;
        Json key;
        bool removed;
    };
    // The tile 11, 11 is about 1.41 tiles from the hero at 10, 10, within the 1.5 limit, while 10,
    // 12 is 2 tiles away. The tile 11, 10 is near enough but lies at a right angle to "up".
    const std::vector<Case> cases = {
        {{10, 11}, "up", reordered, true},  // key order and 1 against 1.0 do not matter
        {{10, 11}, "up", reworded, false},  {{10, 12}, "up", kRuby, false},  // two tiles away
        {{11, 10}, "up", kRuby, false},                                      // beside the hero
        {{11, 11}, "upright", kRuby, true},                                  // a diagonal reaches 1.5 tiles
        {{10, 11}, "up", nullptr, false},
    };
    treasure& ruby = place<treasure>(make_record(kRuby));
    for (const Case& c : cases) {
        stand(0, {10, 10}, c.facing);
        obstacle& vines = thornvines(c.at, c.key);
        // is_valid() returns the obstacle it found, so comparing addresses also proves it is this
        // case's wall and not one left from an earlier row.
        EXPECT_EQ(ruby.is_valid() == &vines, c.removed)
            << c.key.dump() << " at " << c.at[0] << "," << c.at[1];
        vines.destroyed = true;  // out of the way of the next case
    }
}

TEST_F(Treasures, with_nothing_in_front_nothing_happens_and_the_music_starts_again) {
    treasure& ruby = place<treasure>(make_record(kRuby));
    ruby.use();
    EXPECT_EQ(plays_of("sfx/puzzle_incorrect.ogg"), 1u);
    EXPECT_TRUE(said("Nothing happened."));
    EXPECT_EQ(music, std::vector<std::string>{"sfx/music/vale.ogg -1"});
}

TEST_F(Treasures, the_harp_calls_up_a_monster_six_times_in_ten_outdoors_and_never_in_town) {
    Json harp = {{"name", "the Silver Harp"},
                 {"sfx", {"sound", "sfx/treasures/harp.ogg"}},
                 {"use_msg", "You play %n."}};
    // The harp is known by its record, which therefore has to equal the one the treasure is built
    // from.
    tables::harp_dict = make_record(harp);
    tables::harp_monsters = {make_record(test_support::one_blow_creature("a bat")),
                             make_record(test_support::one_blow_creature("a rat"))};
    // A hero who strikes first and fells either with the first blow that lands.
    player.agility = 1000;
    player.strength = 1000;
    player.hp = {1000, 1000};
    test_support::attack_every_round(lines);
    treasure& t = place<treasure>(make_record(harp));
    // A wall whose key is the harp stands right ahead, so a use that treated the harp like other
    // treasures would remove it and be noticed below.
    thornvines({10, 11}, harp);
    keys->fail_when_exhausted_after(100'000);  // every use waits five seconds of frames

    // Each use from a seed of its own, whose first draws are made again here: the roll of ten
    // sides, then the pick of the two.
    std::vector<std::string> expected, got;
    for (int i = 0; i < 40; ++i) {
        rng::seed(500 + static_cast<std::uint64_t>(i));
        // Rolls of 5 to 10 give a fight, six sides out of ten. The pick of the monster is drawn
        // only after such a roll, so the order and number of draws must stay the same as in use().
        const bool fight = rng::randint(1, 10) >= 5;
        expected.push_back(!fight ? "" : narrator_case(rng::below(2) == 0 ? "a bat draws near!" : "a rat draws near!"));
        // The prediction has used up draws, so the generator is wound back to the same seed before
        // the real use.
        rng::seed(500 + static_cast<std::uint64_t>(i));
        lines.clear();
        t.use();
        const std::vector<std::string> opened = fights();
        ASSERT_LE(opened.size(), 1u);
        got.push_back(opened.empty() ? "" : opened[0]);
        EXPECT_TRUE(player.enemies.empty()) << "the fight is played to its end";
    }
    EXPECT_EQ(got, expected);
    // These two checks make sure that the seeds 500 to 539 give both outcomes; otherwise the
    // comparison above would cover just one of them.
    EXPECT_GT(std::count(expected.begin(), expected.end(), ""), 0);
    EXPECT_LT(std::count(expected.begin(), expected.end(), ""), 40);
    EXPECT_FALSE(obstacles_list[0].destroyed) << "the harp removes nothing";
    EXPECT_EQ(plays_of("sfx/puzzle_correct.ogg"), 0u);

    lines.clear();
    stand(1, {10, 10});
    // Twenty uses without a fight would be next to impossible at the outdoor odds: 0.4 to the
    // power of 20 is about 1 in 90 million.
    for (int i = 0; i < 20; ++i) t.use();
    EXPECT_TRUE(fights().empty());

    stand(0, {10, 10});
    // A null entry is enough to make the list non-empty, which counts as a battle in progress. The
    // hero is back outdoors, so the town rule cannot be what prevents the fight.
    player.enemies.push_back(nullptr);
    for (int i = 0; i < 20; ++i) t.use();
    EXPECT_TRUE(fights().empty()) << "not during a battle";
}

TEST_F(Treasures, the_treasure_menu_offers_the_quick_slot_that_fits) {
    hooks::background_music = [](const std::optional<std::string>&, int) {};  // Escape restores the music
    std::vector<std::string> asked;
    // Notes the request without changing the slots, which is why the test fills a slot by hand
    // before the second menu.
    hooks::set_quick_item = [&](const std::string& item, const std::string& what) {
        asked.push_back(item + " " + what);
    };
    treasure& ruby = place<treasure>(make_record(kRuby));
    // Keys are queued before do_huh(), which reads them while its menu runs. The same two keys
    // choose "add" at first and "remove" once a slot holds the ruby.
    in_menu(SDLK_DOWN);
    in_menu(SDLK_RETURN);
    ruby.do_huh();
    player.quick_items[3] = "the Fire Ruby";
    in_menu(SDLK_DOWN);
    in_menu(SDLK_RETURN);
    ruby.do_huh();
    // Leaving with Escape must not call the hook, so the list still holds two requests.
    in_menu(SDLK_ESCAPE);
    ruby.do_huh();
    EXPECT_EQ(asked, (std::vector<std::string>{"the Fire Ruby add", "the Fire Ruby remove"}));
}

}  // namespace
