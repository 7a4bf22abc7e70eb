// The spoken reports of a tilted view and of a room: the sky at the hours of the day, the ceiling,
// the walls and the ground by what stands where, the summary of two demo rooms, and the wording
// helpers they share (lists, counts with their articles, bearings).
#include <map>

#include "props/art.h"
#include "tests/support/data_footsteps.h"
#include "tests/view3d/view_fixture.h"
#include "view3d/look.h"
#include "view3d/map_build.h"

namespace {

using namespace view_test;

class Look : public ViewTest {
  protected:
    // Reads a map's facts without putting the hero on it. It dereferences m.info, so the map must
    // have its record.
    static view3d::MapInfo info_of(const grid_map& m) { return view3d::MapInfo(*m.info); }
};

// Each case moves the same hero to the same tile and changes only the hour and the facing, so a
// difference in the words comes from those two and from the overhead flag.
TEST_F(Look, the_sky_at_the_hours_of_the_day_told_by_the_way_the_hero_faces) {
    struct Case {
        double hour;
        const char* facing;
        // True for the steepest look up. It changes which part of the sky is in sight: at noon the
        // sun is named only when this is set, and at 9 the same sun is "high" without it but "low"
        // with it.
        bool overhead;
        const char* words;
    };
    // Right is east and left is west. At 6.5 the sun is told when facing right but not left, and
    // at 17.5 it is told when facing left. The hours also pin the edges: 5.5 is still night, 6.0
    // is dawn without a sun, 6.2 has the sun up, 18.1 is sunset without a sun and 19 is night
    // again.
    const Case cases[] = {
        {12, "up", false, "A clear blue sky stretches above, with soft white clouds drifting across it."},
        {12, "up", true,
         "A clear blue sky stretches above, with soft white clouds drifting across it, and the sun blazes "
         "almost "
         "straight overhead."},
        {9, "right", false,
         "A clear blue sky stretches above, with soft white clouds drifting across it, and the sun blazes "
         "high ahead "
         "and to the right."},
        {9, "right", true,
         "A clear blue sky stretches above, with soft white clouds drifting across it, and the sun hangs low "
         "ahead "
         "and to the right."},
        {6.5, "right", false,
         "The sky glows rose and gold with the dawn, and the sun hangs low straight ahead."},
        {6.5, "left", false, "The sky glows rose and gold with the dawn."},
        {17.5, "left", false,
         "The sky glows rose and gold with the sunset, and the sun hangs low straight ahead."},
        {0, "up", true,
         "The night sky is deep and dark, scattered with stars, a full moon shines almost straight overhead, "
         "and "
         "dark clouds slide slowly past."},
        {0, "up", false,
         "The night sky is deep and dark, scattered with stars, a full moon shines somewhere to the side, "
         "and dark "
         "clouds slide slowly past."},
        {19, "right", false,
         "The night sky is deep and dark, scattered with stars, a full moon rides straight ahead, and dark "
         "clouds "
         "slide slowly past."},
        // The view draws the dawn's and the sunset's glow while the sun is just under the horizon
        // and as it clears it: the words say so, and name no sun that is not up.
        {6.0, "up", true, "The sky glows rose and gold with the dawn."},
        {6.2, "right", false,
         "The sky glows rose and gold with the dawn, and the sun hangs low straight ahead."},
        {18.1, "up", false, "The sky glows rose and gold with the sunset."},
        {5.5, "right", false,
         "The night sky is deep and dark, scattered with stars, a full moon shines somewhere to the side, "
         "and dark clouds slide slowly past."},
    };
    grid_map& meadow = make_map("Meadow");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + " " + c.facing);
        stand(meadow, 10, 10, c.facing);
        hour = c.hour;
        EXPECT_EQ(look::sky_report(world(), c.overhead), c.words);
        // No season is set here, so nothing may be added to the sky.
        EXPECT_EQ(look::seasonal_sky(world()), "");
    }
}

// The season's words begin with a space, because they are put straight after the sky sentence.
TEST_F(Look, the_season_adds_its_weather_and_whatever_flies_overhead) {
    stand(make_map("Meadow"), 10, 10, "up");
    hour = 12;
    season = "christmas";
    EXPECT_EQ(look::seasonal_sky(world()), " Snowflakes drift down all around.");
    // The first two numbers are the map position. The hero stands at x 10 facing north, so a
    // sleigh at x 2 is 8 tiles to the west, which is told as "to your left".
    fliers = {{"Santa Claus's sleigh", {2, 10, 30}}};
    EXPECT_EQ(look::seasonal_sky(world()),
              " Snowflakes drift down all around. Santa Claus himself is sailing across the sky to your left "
              "in his "
              "sleigh, nine reindeer pulling it, the first with a glowing red nose.");
    season = "halloween";
    // Same x as the hero and 8 tiles further north, hence "straight ahead".
    fliers = {{"A witch on her broomstick", {10, 18, 30}}};
    EXPECT_EQ(look::seasonal_sky(world()),
              " A sickly fog hangs low over the ground and everything feels eerie. A witch on a broomstick "
              "is flying "
              "straight ahead, her cackle ringing out.");
    // When finding the fliers fails, the report drops the witch but keeps the weather instead of
    // failing as a whole.
    sky_fails = true;
    EXPECT_EQ(look::seasonal_sky(world()),
              " A sickly fog hangs low over the ground and everything feels eerie.");
    season.reset();
    // Without a season the report ends at the sky sentence, with no space left behind. Looking
    // "up" at noon uses the lower view, so no sun is named.
    EXPECT_EQ(look::report(world(), "up"),
              "You look up. A clear blue sky stretches above, with soft white clouds drifting across it.");
}

TEST_F(Look, the_wording_helpers_join_count_and_turn_as_spoken_english_does) {
    EXPECT_EQ(look::_list({}), "");
    EXPECT_EQ(look::_list({"", ""}), "");
    EXPECT_EQ(look::_list({"x"}), "x");
    EXPECT_EQ(look::_list({"x", "y"}), "x and y");
    // Empty parts are dropped before the joining, so they leave no doubled comma and do not count
    // towards where the "and" goes.
    EXPECT_EQ(look::_list({"x", "", "y", "z"}), "x, y and z");
    EXPECT_EQ(look::_list_sentence({"x"}), "X.");
    // Unlike _list, the sentence form puts a comma before "and" even between two parts, since its
    // parts are usually whole clauses. It also adds the capital and the full stop.
    EXPECT_EQ(look::_list_sentence({"x", "y"}), "X, and y.");
    EXPECT_EQ(look::_list_sentence({"x", "y", "z"}), "X, y, and z.");
    EXPECT_EQ(look::_list_sentence({""}), "");
    struct Count {
        long n;
        const char* word;
        const char* said;
    };
    // Small counts are words and 7 is a figure; 0 is a figure too and takes the plural. In "pile
    // of cushions" the plural goes on the noun before "of", and "trophy" becomes "trophies".
    for (const Count& c :
         {Count{1, "window", "a window"}, Count{3, "window", "three windows"},
          Count{7, "window", "7 windows"}, Count{0, "window", "0 windows"}, Count{1, "urn", "an urn"},
          Count{1, "iron gate", "an iron gate"}, Count{2, "mounted trophy", "two mounted trophies"},
          Count{2, "pile of cushions", "two piles of cushions"}})
        EXPECT_EQ(look::_plural(c.n, c.word), c.said);
    stand(make_map("Meadow"), 10, 10, "up");
    // Takes an offset in tiles, east then north, and gives degrees clockwise from the hero's
    // facing. Facing north, one tile east is 90 and one tile west is -90.
    EXPECT_DOUBLE_EQ(look::_rel(ctx, 1, 0), 90);
    EXPECT_DOUBLE_EQ(look::_rel(ctx, -1, 0), -90);
    EXPECT_DOUBLE_EQ(look::_rel(ctx, 0, 1), 0);
    // Directly behind comes out as -180, not 180, so code that compares bearings must allow for
    // the negative end.
    EXPECT_DOUBLE_EQ(look::_rel(ctx, 0, -1), -180);
    player.facing = "sideways";
    EXPECT_DOUBLE_EQ(look::_rel(ctx, 1, 0), 90) << "an unknown facing counts as north";
    // A name keeps its capitals but for its first word; one that says whose the thing is takes
    // no article.
    for (const auto& [name, said] : std::vector<std::pair<std::string, std::string>>{
             {"Orange rug", "an orange rug"},
             {"Iron gate", "an iron gate"},
             {"a red rug", "a red rug"},
             {"The Brandkeep throne", "the Brandkeep throne"},
             {"the sarcophagus of Corwin", "the sarcophagus of Corwin"},
             {"Corwin's banner", "Corwin's banner"}})
        EXPECT_EQ(look::with_article(name), said);
}

// Checks where the ceiling's words come from, then which hanging fixtures are added after them.
TEST_F(Look, the_ceiling_by_the_maps_own_words_its_kind_and_name_with_what_hangs_from_it) {
    struct Case {
        const char* name;
        Json extra;
        const char* words;
    };
    // The map's own text wins, with its outer spaces trimmed and its trailing dots cut to a single
    // full stop. "Old tower cave" fits two kinds by name and is told as a cave. The last two maps
    // have no wall border, so being indoors and the kind of ceiling must follow from something
    // else, such as the name.
    const Case cases[] = {
        {"Starry hall",
         {{"border", "wall"}, {"ceiling_text", "  Painted stars cover the ceiling...  "}},
         "Painted stars cover the ceiling."},
        {"Old tower cave", {{"border", "wall"}}, "A rough ceiling of dark rock hangs overhead."},
        {"Old Watchtower", {}, "High stone vaults arch overhead."},
        {"Tavern cellar", {}, "Wooden beams cross the ceiling overhead."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stand(make_map(c.name, c.extra), 10, 10);
        ASSERT_TRUE(info->indoor);
        EXPECT_EQ(look::ceiling_report(world(), *info), c.words);
    }
    // Fixture coords run x1, x2, y1, y2. From (10, 5) facing north, the chandelier at y 15 is
    // ahead, the one at y 2 is behind and the one at y 5 is overhead. The one at (18, 12), about
    // 10.6 tiles off, goes untold, and the table does not hang from a ceiling.
    stand(make_map("Hall", {{"border", "wall"},
                            {"fixtures",
                             {{{"kind", "chandelier"}, {"coords", {10, 10, 15, 15}}},
                              {{"kind", "chandelier"}, {"coords", {18, 18, 12, 12}}},
                              {{"kind", "chandelier"}, {"coords", {10, 10, 2, 2}}},
                              {{"kind", "chandelier"}, {"coords", {10, 10, 5, 5}}},
                              {{"kind", "table"}, {"coords", {11, 11, 6, 6}}}}}}),
          10, 5, "up");
    EXPECT_EQ(
        look::ceiling_report(world(), *info),
        "Wooden beams cross the ceiling overhead. A chandelier hangs straight ahead, a chandelier hangs "
        "directly behind you, and a chandelier hangs here.");
    // Indoors the two upward looks differ: "overhead" goes straight to the ceiling, while "up"
    // speaks of the wall first and falls back on the ceiling only when the wall has nothing to
    // tell.
    EXPECT_EQ(look::report(world(), "overhead"), "You look up. " + look::ceiling_report(world(), *info));
    EXPECT_EQ(look::report(world(), "up"), "You look up the wall. " + look::ceiling_report(world(), *info))
        << "no hanging on the walls: the ceiling instead";
}

TEST_F(Look, the_walls_tell_the_four_nearest_hangings_seen_from_the_front_ahead) {
    // Builds one hanging record. face is the side it is seen from, so the default "s" shows to a
    // hero standing south of it and looking north.
    auto hang = [](const char* type, int x, int y, const char* face = "s", bool seasonal = false) {
        Json h = {{"type", type}, {"coords", {x, y}}, {"face", face}};
        if (seasonal) h["season"] = true;
        return h;
    };
    // From (10, 10) the window is 8 tiles away, the tapestry and the crest about 8.2, and the
    // painting and the mirror both about 8.9. Only four are told, and the painting, listed before
    // the mirror, takes the last place. The banner faces away, the wreath is seasonal and the map
    // hangs off to the right, so none of them is told.
    stand(make_map("Long hall", {{"border", "wall"},
                                 {"walls", Json::array({Json::array({"stone wall", {0, 20, 18, 18}})})},
                                 {"hangings",
                                  {hang("window", 10, 18), hang("painting", 6, 18), hang("tapestry", 12, 18),
                                   hang("crest", 8, 18), hang("mirror", 14, 18), hang("banner", 11, 18, "n"),
                                   hang("wreath", 9, 18, "s", true), hang("map", 20, 10)}}}),
          10, 10, "up");
    // The tapestry is 2 tiles across and 8 ahead, about 14 degrees, which still counts as straight
    // ahead; the painting at 4 across is about 27 degrees and gets a side.
    EXPECT_EQ(look::wall_report(world(), *info),
              "A window straight ahead, a tapestry straight ahead, a crest straight ahead, and a painting "
              "ahead and "
              "to the left.");
    EXPECT_EQ(look::report(world(), "up"), "You look up the wall. " + look::wall_report(world(), *info));
    player.facing = "down";
    EXPECT_EQ(look::wall_report(world(), *info), "") << "nothing on the walls behind the hero is told";
}

// Things merge into one count when both the name and the spoken bearing agree, not when they share
// a tile.
TEST_F(Look, equal_things_at_one_bearing_are_counted_once_in_every_tilted_report) {
    auto hang = [](const char* type, int x, int y) {
        return Json{{"type", type}, {"coords", {x, y}}, {"face", "s"}};
    };
    // Repeats x and y to make the x1, x2, y1, y2 span of a fixture one tile in size.
    auto fix = [](const char* kind, int x, int y) { return Json{{"kind", kind}, {"coords", {x, x, y, y}}}; };
    stand(make_map("Torch hall",
                   {{"border", "wall"},
                    {"walls", Json::array({Json::array({"stone wall", {0, 20, 18, 18}})})},
                    {"hangings", {hang("window", 10, 18), hang("window", 11, 18), hang("painting", 6, 18)}},
                    {"fixtures",
                     {fix("chandelier", 10, 14), fix("chandelier", 10, 16), fix("chandelier", 10, 6),
                      fix("plate", 10, 12), fix("plate", 10, 13)}}}),
          10, 10, "up");
    chest("Old chest", 10, 11);
    // Differs from the first chest only in its capital, and the two must still be counted together
    // as "two old chests".
    chest("old chest", 10, 12);
    struct Case {
        const char* what;
        std::string said;
        const char* expected;
    };
    // The windows at x 10 and 11 are about 7 degrees apart but share the words "straight ahead",
    // so they become two windows. The chandelier at y 6 is behind the hero and stays apart from
    // the two in front. On the ground the plates are told before the chests, although a chest is
    // nearest.
    const Case cases[] = {
        {"the walls", look::wall_report(world(), *info),
         "Two windows straight ahead, and a painting ahead and to the left."},
        {"the ceiling", look::ceiling_report(world(), *info),
         "Wooden beams cross the ceiling overhead. Two chandeliers hang straight ahead, and a chandelier "
         "hangs directly behind you."},
        {"the ground", look::ground_report(world(), *info),
         "Underfoot is green grass, two pressure plates lie straight ahead, and two old chests sit straight "
         "ahead."},
    };
    for (const Case& c : cases) EXPECT_EQ(c.said, c.expected) << c.what;
}

// The ground is sampled at some tiles along the facing, not at every one, and the first sample
// that differs from the tile underfoot is told.
TEST_F(Look, the_ground_underfoot_where_it_changes_ahead_and_what_lies_or_stands_near) {
    stand(make_map("Meadow"), 10, 10, "up");
    EXPECT_EQ(look::ground_report(world(), *info), "Underfoot is green grass.");
    terrain_at[{10, 11}] = "sand";
    terrain_at[{10, 13}] = "sand";
    EXPECT_EQ(look::ground_report(world(), *info), "Underfoot is green grass.")
        << "tiles 1 and 3 are not sampled";
    // Now the tile 2 ahead is sand and the one 4 ahead is snow; the report names the sand and
    // stops there.
    terrain_at[{10, 12}] = "sand";
    terrain_at[{10, 14}] = "snow";
    EXPECT_EQ(look::ground_report(world(), *info),
              "Underfoot is green grass, and ahead it turns to pale sand.");
    terrain_at.clear();
    player.facing = "sideways";
    // Snow lies only to the north, so it can be told only if the unknown facing is taken as north.
    terrain_at[{10, 12}] = "snow";
    EXPECT_EQ(look::ground_report(world(), *info),
              "Underfoot is green grass, and ahead it turns to white snow.")
        << "a facing outside the eight samples to the north";

    terrain_at.clear();
    // The rug spans 9 to 11 both ways, so the hero at (10, 10) is standing on it. The plate 2
    // tiles ahead is told and the one 6 ahead is not, and the chandelier belongs to the ceiling
    // report.
    stand(make_map("Rug room", {{"fixtures",
                                 {{{"kind", "rug"}, {"coords", {9, 11, 9, 11}}, {"colour", "red"}},
                                  {{"kind", "plate"}, {"coords", {10, 10, 12, 12}}},
                                  {{"kind", "plate"}, {"coords", {10, 10, 16, 16}}},
                                  {{"kind", "chandelier"}, {"coords", {10, 10, 13, 13}}}}}}),
          10, 10, "up");
    chest("Old chest", 10, 13);
    // Lies 3 tiles to the right and 2 ahead, about 3.6 away, and is left out, while the chest 3
    // tiles ahead is told.
    chest("Far chest", 13, 12);
    EXPECT_EQ(look::ground_report(world(), *info),
              "Underfoot is green grass, you are standing on a red rug, a pressure plate lies straight "
              "ahead, and an old chest sits straight ahead.");
    EXPECT_EQ(look::report(world(), "down"), "You look down. " + look::ground_report(world(), *info));
}

// room_summary takes the map itself, so the hero need not stand in the room. Things of one kind
// are counted together wherever they are.
TEST_F(Look, two_demo_rooms_are_summed_up_windows_first_then_hangings_then_furniture) {
    EXPECT_EQ(look::room_summary(ctx, &demo_map("Throne room")),
              "The room has two windows, a tapestry, a banner, a throne, a rug and a chandelier.");
    EXPECT_EQ(look::room_summary(ctx, &demo_map("Hollowmere Crypt")),
              "The room has two wall sconces, two wall torches and two statues.")
        << "the plate, the lever and the candles are not counted";
    // A map without hangings or fixtures gives an empty string, not a sentence with an empty list.
    EXPECT_EQ(look::room_summary(ctx, &make_map("Bare")), "");
    // The window is listed after a painting but told first. The red and the blue rug count as two
    // rugs, since colour plays no part here, and the seasonal wreath and the lantern are left out.
    EXPECT_EQ(
        look::room_summary(
            ctx, &make_map("Odd room",
                           {{"hangings",
                             {{{"type", "painting"}, {"coords", {0, 4}}, {"face", "e"}},
                              {{"type", "window"}, {"coords", {0, 5}}, {"face", "e"}},
                              {{"type", "painting"}, {"coords", {0, 6}}, {"face", "e"}},
                              {{"type", "wreath"}, {"coords", {0, 7}}, {"face", "e"}, {"season", true}}}},
                            {"fixtures",
                             {{{"kind", "fireplace"}, {"coords", {3, 3, 0, 0}}},
                              {{"kind", "rug"}, {"coords", {5, 6, 5, 6}}, {"colour", "red"}},
                              {{"kind", "rug"}, {"coords", {8, 9, 5, 6}}, {"colour", "blue"}},
                              {{"kind", "lantern"}, {"coords", {1, 1, 1, 1}}}}}})),
        "The room has a window, two paintings, a fireplace and two rugs.");
    // Seven of a kind, enough to reach the counts that are told in figures.
    Json windows = Json::array();
    for (int y = 1; y <= 7; ++y) windows.push_back({{"type", "window"}, {"coords", {0, y}}, {"face", "e"}});
    EXPECT_EQ(look::room_summary(ctx, &make_map("Sunroom", {{"hangings", windows}})),
              "The room has 7 windows.");
}

// Builds each demo map's geometry and holds the spoken report against it, so the words and the
// picture cannot drift apart when one of them changes.
TEST_F(Look, every_demo_place_says_of_its_ceiling_and_whether_it_is_a_room_what_its_picture_shows) {
    const Json worlds = demo_world::file("worlds.json");
    for (const Json& rec : worlds) {
        const std::string name = rec.at("name").get<std::string>();
        SCOPED_TRACE(name);
        grid_map& m = demo_map(name);
        // The middle of the map's bounds, so that the hero stands inside it whatever its size.
        stand(m, (info_of(m).x1 + info_of(m).x2) / 2, (info_of(m).y1 + info_of(m).y2) / 2);
        view3d::MapBuild b;
        b.game = test_support::data_footsteps();
        const view3d::MapGeometry g = b.build_map(*m.info);
        // Null when the map was built without a roof, which is how an outdoor place is recognised
        // below.
        const view3d::MapPiece* ceiling = g.piece("ceiling");
        const std::string overhead = look::report(world(), "overhead");
        // A roof drawn overhead is a room, told as one; no roof, the sky is told.
        EXPECT_EQ(ceiling != nullptr, info->indoor);
        EXPECT_EQ(overhead.find("sky") == std::string::npos, ceiling != nullptr) << overhead;
        // With no roof there is no texture to compare, and the sky has been checked already.
        if (!ceiling) continue;
        // The coffered ceiling is dark beams round plaster panels; the cave's is bare rock.
        if (ceiling->texture == "ceiling")
            EXPECT_NE(overhead.find("beams"), std::string::npos) << overhead;
        else if (ceiling->texture == "cave ceiling")
            EXPECT_NE(overhead.find("rock"), std::string::npos) << overhead;
        else
            ADD_FAILURE() << "a ceiling of " << ceiling->texture;
    }
    // The loop only compares the record with the picture, so it would pass if both took the hall
    // for open ground; this fixes the answer itself.
    EXPECT_TRUE(view3d::MapInfo(*demo_map("Brandkeep Castle").info).indoor)
        << "the castle's hall is a room";
}

TEST_F(Look, a_ground_is_told_as_what_its_picture_shows) {
    // Two grounds painted alike are told alike: the streets painted as cobbles were told as bare stone.
    std::map<std::string, std::vector<std::string>> by_picture;
    for (const auto& [name, words] : look::GROUND) {
        // Some grounds have words but no texture of their own; they have no picture to compare.
        if (!art::has_texture(name)) continue;
        const art::Surface picture = art::paint(name);
        ASSERT_TRUE(picture) << name;
        const auto* pixels = static_cast<const char*>(picture->pixels);
        // The raw pixel bytes are the key, so two grounds share an entry only when their pictures
        // match byte for byte. The string is built from a pointer range, which keeps zero bytes
        // that would otherwise end it early.
        by_picture[std::string(pixels, pixels + picture->pitch * picture->h)].push_back(name);
    }
    for (const auto& [picture, names] : by_picture)
        for (const std::string& name : names)
            EXPECT_EQ(look::GROUND.at(name), look::GROUND.at(names.front()))
                << name << " and " << names.front() << " are painted alike";

    // Emberwick's streets, looked down at, their ground read from the map's footsteps as the view reads it.
    grid_map& town = demo_map("Emberwick");
    const view3d::MapInfo town_info = info_of(town);
    stand(town, (town_info.x1 + town_info.x2) / 2, (town_info.y1 + town_info.y2) / 2);
    view3d::MapBuild steps;
    steps.game = test_support::data_footsteps();
    view3d::ViewWorld street = world();
    // Replaces the fixture's terrain lookup with the one the map builder uses. The lambda holds
    // steps by reference, so steps must outlive street.
    street.terrain_key = [&](const view3d::MapInfo& i, int x, int y) { return steps.terrain_key(*i.loc, x, y); };
    // rfind from position 0 tests only how the report begins; what follows depends on what stands
    // near the middle of the town.
    EXPECT_EQ(look::report(street, "down").rfind("You look down. Underfoot is cobblestones", 0), 0u)
        << look::report(street, "down");
}

// stand is never called here, so there is no current map, and the answer must be an empty string
// without even the "You look up." opening.
TEST_F(Look, no_report_while_no_map_is_on_show) {
    EXPECT_EQ(look::report(world(), "up"), "");
    EXPECT_EQ(look::report(world(), "down"), "");
}

}  // namespace
