// Finding pictures: a loose file first, then the archive member, then the drawn placeholder; the
// caches of base and scaled pictures; misses and undecodable pictures.

#include <gtest/gtest.h>

#include "art2d/portraits.h"
#include "art2d/sprites.h"
#include "art2d_support.h"

namespace {

using namespace art2d_test;

// In the tests that pit sources against each other, red marks the loose file and blue the archive
// member, so the colour of one pixel tells which source was used.
constexpr SDL_Color red{255, 0, 0, 255};
constexpr SDL_Color blue{0, 0, 255, 255};

// Reads one pixel from the middle, which stays inside the picture at whatever size it was scaled
// to. The surface must not be null, since its width and height are read first.
SDL_Color centre_of(SDL_Surface* s) {
    return raster::get_pixel(s, s->w / 2, s->h / 2);
}

// The generator hands back an owned surface. The temporary lives until the end of the full
// expression, so the checksum is taken before the pixels are freed.
std::uint32_t drawn_jelly() {
    return checksum(portraits::generate_monster_portrait("jelly").get());
}

TEST(PortraitLookup, a_loose_picture_wins_over_the_archive_and_the_archive_over_the_drawing) {
    GameFolder game;
    // The jelly is in both places, the imp in the archive alone and the wolf in neither, so each
    // of the three requests below is settled at a different step of the lookup.
    game.make_archive({{"portraits/portrait_monster_jelly.png", png_of(10, 10, blue)},
                       {"portraits/portrait_monster_imp.png", png_of(10, 10, blue)}});
    write_file("portraits/portrait_monster_jelly.png", png_of(10, 10, red));

    EXPECT_TRUE(same_colour(centre_of(portraits::get_monster_portrait("jelly", 40)), red));
    EXPECT_TRUE(same_colour(centre_of(portraits::get_monster_portrait("imp", 40)), blue));
    // Asked for at the base size, so no scaling comes between the drawing and the picture returned
    // and the two checksums can be compared.
    EXPECT_EQ(checksum(portraits::get_monster_portrait("wolf", portraits::BASE_SIZE)),
              checksum(portraits::generate_monster_portrait("wolf").get()));
}

TEST(PortraitLookup, the_base_size_gives_the_drawn_picture_itself_and_other_sizes_one_scaled_copy) {
    GameFolder game;
    SDL_Surface* base = portraits::get_monster_portrait("jelly", 128);
    EXPECT_EQ(checksum(base), drawn_jelly());
    // Pointers are compared here, not checksums: a second drawing would have the same pixels at
    // another address, so an equal pointer shows that the cached picture came back.
    EXPECT_EQ(portraits::get_monster_portrait("jelly", 128), base);
    SDL_Surface* big = portraits::get_monster_portrait("jelly", 140);
    EXPECT_NE(big, base);
    EXPECT_EQ(big->w, 140);
    EXPECT_EQ(big->h, 140);
    EXPECT_EQ(portraits::get_monster_portrait("jelly", 140), big);
    // Making the scaled copy must leave the base picture in place, so pointers handed out earlier
    // still match.
    EXPECT_EQ(portraits::get_monster_portrait("jelly", 128), base);
}

TEST(PortraitLookup, an_override_that_is_not_square_is_stretched_to_the_size_asked) {
    GameFolder game;
    // Fitted into 140 with its proportions kept, a 64 by 200 picture would be about 45 wide. The
    // size checks and the red pixel in the far corner (139, 139) rule out such a fit with empty
    // space beside it.
    write_file("portraits/portrait_monster_rat.png", png_of(64, 200, red));
    SDL_Surface* rat = portraits::get_monster_portrait("rat", 140);
    EXPECT_EQ(rat->w, 140);
    EXPECT_EQ(rat->h, 140);
    EXPECT_TRUE(same_colour(raster::get_pixel(rat, 139, 139), red));
}

TEST(PortraitLookup, the_type_is_sought_by_its_slug_and_drawn_as_given) {
    GameFolder game;
    write_file("portraits/portrait_monster_lava_golem.png", png_of(8, 8, red));
    // The slug lower-cases the type, drops the exclamation mark and turns the space into an
    // underscore, which gives the lava_golem of the file name.
    EXPECT_TRUE(same_colour(centre_of(portraits::get_monster_portrait("Lava Golem!", 20)), red));
    // Whichever spelling comes first decides the one picture both share.
    SDL_Surface* grey = portraits::get_monster_portrait("Sea Serpent", 128);
    // Both spellings have the slug sea_serpent and so one cache entry. The second request gets the
    // picture the first one drew, although its own spelling is a type with a drawing of its own.
    EXPECT_EQ(portraits::get_monster_portrait("sea serpent", 128), grey);
    // The type is matched exactly when drawn, capitals included, so "Sea Serpent" gets the same
    // picture as a type nobody knows.
    EXPECT_EQ(checksum(grey), checksum(portraits::generate_monster_portrait("nonesuch").get()));
}

TEST(PortraitLookup, a_miss_is_looked_for_again_so_a_picture_dropped_in_during_play_appears) {
    GameFolder game;
    // The archive exists but holds an unrelated picture, so the miss below is that of a member,
    // not of the whole archive.
    game.make_archive({{"portraits/other.png", png_of(4, 4, blue)}});
    const std::string name = "portrait_named_old_tom";
    EXPECT_FALSE(portraits::_load_override(name));
    // With no picture under his own name, Old Tom falls back to the drawing for his role, the
    // guard's lightsteelblue.
    EXPECT_EQ(checksum(portraits::get_npc_portrait("Old Tom", "guard", "male", false, 128)),
              checksum(portraits::generate_person_portrait("lightsteelblue").get()));
    // Put into the archive during play, it is seen at the next request.
    game.make_archive({{"portraits/" + name + ".png", png_of(4, 4, blue)}});
    // The guard picture drawn at the first request does not hide the new one, because the picture
    // under the person's own name is tried before the one for the role.
    EXPECT_TRUE(same_colour(centre_of(portraits::get_npc_portrait("Old Tom", "guard", "male", false, 128)), blue));
    // A second size shows that scaled copies also come from the new picture and not from the
    // earlier guard drawing.
    EXPECT_TRUE(same_colour(centre_of(portraits::get_npc_portrait("Old Tom", "guard", "male", false, 64)), blue));
}

TEST(PortraitLookup, a_picture_that_cannot_be_decoded_is_logged_and_the_placeholder_drawn) {
    GameFolder game;
    // One broken picture is put in each source, the imp in the archive and the jelly as a loose
    // file, because the two are reported with different messages.
    game.make_archive({{"portraits/portrait_monster_imp.png", text_bytes("not a picture")}});
    write_file("portraits/portrait_monster_jelly.png", text_bytes("\x89PNG truncated"));
    // Capturing starts just before the two requests and must be ended by GetCapturedStderr. Until
    // then whatever is written to stderr is held back from the console.
    testing::internal::CaptureStderr();
    SDL_Surface* jelly = portraits::get_monster_portrait("jelly", 128);
    SDL_Surface* imp = portraits::get_monster_portrait("imp", 128);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(checksum(jelly), drawn_jelly());
    EXPECT_EQ(checksum(imp), checksum(portraits::generate_monster_portrait("imp").get()));
    EXPECT_NE(log.find("[portraits] could not decode portraits/portrait_monster_jelly.png"),
              std::string::npos)
        << log;
    // The message for an archive member ends by naming the data archive, which tells the reader of
    // the log which of the two copies to look at.
    EXPECT_NE(log.find("[portraits] could not decode portraits/portrait_monster_imp.png in the data archive"),
              std::string::npos)
        << log;
}

TEST(PortraitLookup, a_damaged_archive_is_not_taken_for_a_missing_picture) {
    GameFolder game;
    // Bytes that are no real archive are written straight to the archive's place, bypassing
    // make_archive.
    write_file("data/assets.7z", text_bytes("7z but not really"));
    // The jelly could be drawn without any file, so falling back would hide the damage. The error
    // has to reach the caller instead; its type is left open.
    EXPECT_ANY_THROW(portraits::get_monster_portrait("jelly", 64));
}

TEST(PortraitLookup, people_are_named_by_role_gender_and_age) {
    // These functions only build names from their arguments, so this test needs no game folder.
    EXPECT_EQ(portraits::npc_portrait_name("guard", "male", false), "portrait_npc_guard_male_adult");
    EXPECT_EQ(portraits::npc_portrait_name("shopkeeper", "female", true),
              "portrait_npc_shopkeeper_female_child");
    EXPECT_EQ(portraits::hero_portrait_name(), "portrait_hero_male");
    EXPECT_EQ(portraits::monster_portrait_name("Sea Serpent"), "portrait_monster_sea_serpent");
    // Spaces and punctuation at the ends leave no underscores behind; only the gap between the two
    // words becomes one.
    EXPECT_EQ(portraits::_slug("  Lord Vizoveviv! "), "lord_vizoveviv");
    EXPECT_EQ(portraits::_slug("!!!"), "");
    const Json special = {{"special", true}, {"name", "Sir Alric"}, {"gender", "female"}};
    // A special ally is named after the record's name, and the gender passed in plays no part.
    EXPECT_EQ(portraits::ally_portrait_name(special, "female"), "portrait_named_sir_alric");
    // A special record without a name uses "ally" in its place, so the result is never a bare
    // prefix.
    EXPECT_EQ(portraits::ally_portrait_name(Json{{"special", true}}), "portrait_named_ally");
    // A plain text is not a record, so it cannot be special: the name in it is ignored and the
    // gender argument decides.
    EXPECT_EQ(portraits::ally_portrait_name(Json("Sir Alric"), "female"), "portrait_ally_female");
    // A name without the special flag is not enough for a named picture, and with no gender given
    // the ally is male.
    EXPECT_EQ(portraits::ally_portrait_name(Json{{"name", "Sir Alric"}}), "portrait_ally_male");
}

TEST(PortraitLookup, npc_colours_come_from_role_or_for_children_from_gender) {
    GameFolder game;
    // Draws the expected person directly, so each check below pins both the colour and the choice
    // between the male and female figure.
    auto drawn = [](std::string_view colour, bool female) {
        return checksum(portraits::generate_person_portrait(colour, female).get());
    };
    EXPECT_EQ(checksum(portraits::get_npc_portrait("Bob", "guard", "male", false, 128)),
              drawn("lightsteelblue", false));
    // For a child the gender picks the colour, so this shopkeeper's daughter is lightpink whatever
    // her role's colour is.
    EXPECT_EQ(checksum(portraits::get_npc_portrait("Ann", "shopkeeper", "female", true, 128)),
              drawn("lightpink", true));
    // A gender that is neither male nor female gives a child khaki and the figure that is not
    // female.
    EXPECT_EQ(checksum(portraits::get_npc_portrait("Kit", "priest", "other", true, 128)),
              drawn("khaki", false));
    EXPECT_EQ(checksum(portraits::get_npc_portrait("Sue", "priest", "female", false, 128)),
              drawn("plum", true));
    EXPECT_EQ(checksum(portraits::get_hero_portrait("female", 128)), drawn("goldenrod", true));
    // An empty gender counts as male for the hero.
    EXPECT_EQ(checksum(portraits::get_hero_portrait("", 128)), drawn("goldenrod", false));
}

TEST(PortraitLookup, an_npc_with_a_picture_of_its_own_shows_it_and_shares_it_with_a_same_named_ally) {
    GameFolder game;
    // The file is named after the person, not the role, which is why both the queen below and the
    // ally record further down lead to it.
    write_file("portraits/portrait_named_princess_hilda.png", png_of(16, 16, red));
    EXPECT_TRUE(same_colour(
        centre_of(portraits::get_npc_portrait("Princess Hilda", "queen", "female", false, 50)), red));
    const Json hilda = {{"special", true}, {"name", "Princess Hilda"}, {"gender", "female"}};
    EXPECT_TRUE(same_colour(centre_of(portraits::get_ally_portrait(hilda, 50)), red));
}

TEST(PortraitLookup, a_special_ally_without_a_picture_looks_like_an_ordinary_one) {
    GameFolder game;
    const Json alric = {{"special", true}, {"name", "Sir Alric"}, {"gender", "female"}};
    SDL_Surface* shown = portraits::get_ally_portrait(alric, 128);
    EXPECT_EQ(checksum(shown), checksum(portraits::generate_person_portrait("cornflowerblue", true).get()));
    // The same pointer comes back because the fallback is kept under the ordinary female ally's
    // name, not under Sir Alric's.
    EXPECT_EQ(portraits::get_ally_portrait(Json{{"gender", "female"}}, 128), shown);
    // No gender, an empty record and a plain text are all the ordinary male ally.
    SDL_Surface* male = portraits::get_ally_portrait(Json::object(), 128);
    // A name counts for nothing unless the record is special, so these requests share one cached
    // picture with the empty record.
    EXPECT_EQ(portraits::get_ally_portrait(Json("Sir Alric"), 128), male);
    EXPECT_EQ(portraits::get_ally_portrait(Json{{"special", false}, {"name", "Bo"}}, 128), male);
    EXPECT_EQ(checksum(male), checksum(portraits::generate_person_portrait("cornflowerblue").get()));
}

TEST(SpriteLookup, a_loose_sprite_wins_over_the_archive_and_the_archive_over_the_drawing) {
    GameFolder game;
    // Sand is in both places, the tan circle in the archive alone and snow in neither, so each
    // step of the lookup is reached once.
    game.make_archive({{"sprites/terrain_sand.png", png_of(8, 8, blue)},
                       {"sprites/entity_circle_tan.png", png_of(8, 8, blue)}});
    write_file("sprites/terrain_sand.png", png_of(8, 8, red));
    EXPECT_TRUE(same_colour(centre_of(sprites::get_terrain_sprite("sand", 20)), red));
    EXPECT_TRUE(same_colour(centre_of(sprites::get_entity_sprite("circle", "tan", 20)), blue));
    // 64 is the base size for sprites, so the result is the unscaled drawing and its checksum can
    // be compared.
    EXPECT_EQ(checksum(sprites::get_terrain_sprite("snow", 64)),
              checksum(sprites::generate_terrain_tile("snow", "255.255.255").get()));
}

TEST(SpriteLookup, terrain_and_entity_names_pick_their_colours) {
    GameFolder game;
    auto tile = [](std::string_view name, std::string_view code) {
        return checksum(sprites::generate_terrain_tile(name, code).get());
    };
    // One sprite name for both spellings; the colour lookup lower-cases.
    SDL_Surface* wall = sprites::get_terrain_sprite("Stone Wall", 64);
    // The tile is compared with one drawn under "Stone Wall", because the name is passed to the
    // painter as it was given; only the colour lookup ignores the capitals.
    EXPECT_EQ(checksum(wall), tile("Stone Wall", "128.128.128"));
    EXPECT_EQ(sprites::get_terrain_sprite("stone wall", 64), wall);
    EXPECT_EQ(checksum(sprites::get_terrain_sprite("lava", 64)), tile("lava", "20.20.20"));
    // Colour names match exactly, so "Tan" is its own magenta sprite.
    EXPECT_EQ(checksum(sprites::get_entity_sprite("circle", "Tan", 64)),
              checksum(sprites::generate_entity_sprite("circle", "255.0.255").get()));
    // The colour is not lower-cased in the sprite's name either, so the two spellings have
    // separate cache entries.
    EXPECT_NE(sprites::get_entity_sprite("circle", "Tan", 64),
              sprites::get_entity_sprite("circle", "tan", 64));
    EXPECT_EQ(sprites::terrain_sprite_name("the trees move to block your path"),
              "terrain_the_trees_move_to_block_your_path");
    // A name with nothing usable in it leaves the bare prefix, and all such names would share one
    // sprite.
    EXPECT_EQ(sprites::terrain_sprite_name("?!"), "terrain_");
    EXPECT_EQ(sprites::entity_sprite_name("hexagon", "royalblue"), "entity_hexagon_royalblue");
}

TEST(SpriteLookup, each_size_is_scaled_once_and_the_base_size_is_the_picture_itself) {
    GameFolder game;
    SDL_Surface* base = sprites::get_terrain_sprite("forest", 64);
    SDL_Surface* small = sprites::get_terrain_sprite("forest", 24);
    EXPECT_NE(small, base);
    EXPECT_EQ(small->w, 24);
    EXPECT_EQ(sprites::get_terrain_sprite("forest", 24), small);
    EXPECT_EQ(sprites::get_terrain_sprite("forest", 64), base);
    // The file is written before the first request for this sprite. Written after it, the drawn
    // sprite would already be cached and the file ignored.
    write_file("sprites/entity_square_dimgray.png", png_of(100, 50, red));
    SDL_Surface* stretched = sprites::get_entity_sprite("square", "dimgray", 40);
    EXPECT_EQ(stretched->w, 40);
    EXPECT_EQ(stretched->h, 40);
}

TEST(SpriteLookup, a_drawn_sprite_is_kept_so_a_file_added_later_is_not_seen) {
    GameFolder game;
    SDL_Surface* drawn = sprites::get_terrain_sprite("water", 64);
    write_file("sprites/terrain_water.png", png_of(8, 8, red));
    // The cache is asked before the folder, so the equal pointer means the new file was not even
    // considered.
    EXPECT_EQ(sprites::get_terrain_sprite("water", 64), drawn);
}

TEST(SpriteLookup, an_undecodable_sprite_is_logged_and_drawn_instead) {
    GameFolder game;
    write_file("sprites/terrain_sand.png", text_bytes("garbage"));
    testing::internal::CaptureStderr();
    SDL_Surface* sand = sprites::get_terrain_sprite("sand", 64);
    const std::string log = testing::internal::GetCapturedStderr();
    // A broken loose file ends in the same sand tile as no file at all.
    EXPECT_EQ(checksum(sand), checksum(sprites::generate_terrain_tile("sand", "244.164.96").get()));
    EXPECT_NE(log.find("[sprites] could not decode sprites/terrain_sand.png"), std::string::npos) << log;
}

TEST(SpriteLookup, followers_take_the_first_override_then_the_first_drawn_look_then_the_companion) {
    GameFolder game;
    auto look = [](std::string_view shape, std::string_view code) {
        return checksum(sprites::generate_entity_sprite(shape, code).get());
    };
    using Keys = std::vector<std::optional<std::string>>;
    // A missing key and an empty one are both skipped, which leaves the grey companion circle as
    // the last resort.
    EXPECT_EQ(checksum(sprites::get_follower_sprite(Keys{std::nullopt, ""}, 64)),
              look("circle", "150.150.150"));
    // The first key has no look of its own, so the search goes on to the mage instead of stopping
    // at the companion.
    EXPECT_EQ(checksum(sprites::get_follower_sprite(Keys{"nobody", "mage"}, 64)),
              look("triangle", "70.90.200"));
    // A look drawn before for a later key is found before an earlier key's look is drawn.
    EXPECT_EQ(checksum(sprites::get_follower_sprite(Keys{"healer"}, 64)), look("circle", "235.235.245"));
    // This depends on the request just above, which put the healer's look in the cache. Without
    // it, a look for the earlier key would be tried first.
    EXPECT_EQ(checksum(sprites::get_follower_sprite(Keys{"princess_hilda", "healer"}, 64)),
              look("circle", "235.235.245"));
    // An override of any key wins.
    write_file("sprites/follower_fighter.png", png_of(8, 8, red));
    // The file belongs to the second key, yet it is found before anything is drawn for the first:
    // overrides are sought for the whole list before looks are.
    EXPECT_TRUE(
        same_colour(centre_of(sprites::get_follower_sprite(Keys{"the_lil_boss", "fighter"}, 16)), red));
}

TEST(SpriteLookup, a_follower_key_without_a_picture_reaches_the_archive_once) {
    GameFolder game;
    // The archive holds a folder entry and no picture, so it can be opened and searched but has
    // nothing for this key.
    game.make_archive({{"sprites/", {}}});
    using Keys = std::vector<std::optional<std::string>>;
    // The result is not needed. The call is made so that the miss in the archive is remembered.
    sprites::get_follower_sprite(Keys{"sir_nobody"}, 64);
    game.make_archive({{"sprites/follower_sir_nobody.png", png_of(8, 8, red)}});
    // The picture is in the archive by now but is not shown, because the earlier miss still
    // stands. Named portraits behave the other way round and are looked for again.
    EXPECT_FALSE(same_colour(centre_of(sprites::get_follower_sprite(Keys{"sir_nobody"}, 64)), red));
}

}  // namespace
