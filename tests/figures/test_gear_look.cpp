/*
 * These tests pin how the names of weapons, shields and armour turn into the Json look of a drawn
 * figure. Single lookups come first: a name yields a kind and a colour, or an empty result when
 * nothing is worn or held. The armour lookup then widens into a set of figure keys, which are laid
 * over a figure's existing data, and the last test checks whole figures built from a class or from
 * the hero's own preset. Each test builds its own input, so none depends on another having run.
 */
#include <gtest/gtest.h>

#include "party/gear_look.h"
#include "tests/support/demo_world.h"
#include "tests/figures/figure_support.h"

using avatar::C;

namespace {

using figure_test::rec;

// Expected colours pass through the type's own Json conversion, so the tables can state them as
// colour values without spelling out the converted form.
Json colour(const avatar::Colour& c) {
    return Json(c);
}

}  // namespace

TEST(GearLook, classifies_weapons_by_the_first_row_that_matches) {
    struct Case {
        // Json rather than a string, so that the table can also hold a null name.
        Json name;
        Json look;
    };
    // Row order decides when a name holds several known words: "blade of the sword" comes out as a
    // dagger, not a sword. "a greatsword" also contains "sword" but gains size 1.35, while "a
    // broadsword" has no size key. Only the exact lowercase "nothing" means empty hands; "Nothing"
    // is treated as an unknown weapon and becomes a wooden club.
    const Case cases[] = {
        {"nothing", nullptr},
        {"", nullptr},
        {nullptr, nullptr},
        {"Nothing", {{"kind", "club"}, {"colour", colour(gear_look::WOOD)}}},
        {"a hand axe", {{"kind", "axe"}, {"colour", colour(avatar::STEEL)}}},
        {"a heavy crossbow", {{"kind", "crossbow"}, {"colour", colour(gear_look::WOOD)}}},
        {"a knight's blade", {{"kind", "dagger"}, {"colour", colour(avatar::STEEL)}}},
        {"blade of the sword", {{"kind", "dagger"}, {"colour", colour(avatar::STEEL)}}},
        {"a greatsword", {{"kind", "sword"}, {"colour", colour(avatar::STEEL)}, {"size", 1.35}}},
        {"a broadsword", {{"kind", "sword"}, {"colour", colour(avatar::STEEL)}}},
        {"a blessed mace", {{"kind", "mace"}, {"colour", colour(avatar::STEEL)}, {"glow", true}}},
        {"Corwin's Scepter", {{"kind", "staff"}, {"colour", colour(C(190, 185, 170))}, {"glow", true}}},
        {"a flame whistle", {{"kind", "club"}, {"colour", colour(gear_look::WOOD)}}},  // no row, no glow
    };
    for (const auto& c : cases) EXPECT_EQ(gear_look::weapon_look(c.name), c.look) << c.name;

    EXPECT_EQ(gear_look::shield_look("a wooden buckler"),
              Json({{"kind", "buckler"}, {"colour", colour(C(125, 90, 55))}}));
    EXPECT_EQ(gear_look::shield_look("a parrying gauntlet"),
              Json({{"kind", "round"}, {"colour", colour(C(110, 115, 125))}}));
    EXPECT_TRUE(gear_look::shield_look("nothing").is_null());
}

TEST(GearLook, weighs_armour_by_its_first_matching_row) {
    struct Case {
        const char* name;
        int tier;
        const char* kind;
    };
    // Two names here hold the word "mail" yet weigh differently, 3 for beasthide and 2 for ring
    // mail, so that word alone does not settle the tier. "Nothing" with a capital gets the light
    // armour fallback.
    const Case cases[] = {
        {"beasthide mail", 3, "cuirass"},    {"a ring mail coat", 2, "cuirass"},
        {"traveling cloak", 1, "jacket"},    {"the Brandkeep plate", 3, "cuirass"},
        {"a star-stitched robe", 0, "robe"}, {"Nothing", 1, "jacket"},
        {"a chain hauberk", 1, "jacket"},  // no word of the table: light armour
    };
    for (const auto& c : cases) {
        auto t = gear_look::armor_tier(c.name);
        // ASSERT rather than EXPECT: the lines below dereference the result, so an empty one must
        // end the test here.
        ASSERT_TRUE(t) << c.name;
        EXPECT_EQ(t->tier, c.tier) << c.name;
        EXPECT_EQ(t->kind, c.kind) << c.name;
    }
    EXPECT_EQ(gear_look::armor_tier("traveling cloak")->colour, C(60, 90, 60));
    EXPECT_FALSE(gear_look::armor_tier("nothing"));
}

TEST(GearLook, dresses_the_figure_in_the_pieces_its_armour_brings) {
    // The colour and the under colour differ so that the checks below can tell which of the two
    // was carried over.
    const Json base_top = rec(R"({"kind": "tunic", "colour": [0.1, 0.2, 0.3], "under": [0.4, 0.5, 0.6]})");
    const Json plate = gear_look::armor_keys("the Brandkeep plate", base_top);
    const Json steel_plate = colour(C(175, 180, 192));
    // The whole object is compared, so a null "greaves" must be present as a key; leaving it out
    // would not be equal.
    EXPECT_EQ(plate,
              Json({{"top", {{"kind", "cuirass"}, {"colour", steel_plate}, {"under", base_top["under"]}}},
                    {"pauldrons", steel_plate},
                    {"greaves", nullptr},
                    {"boots", true},
                    {"hat", {{"kind", "helm"}, {"colour", steel_plate}}}}));
    EXPECT_FALSE(gear_look::armor_keys("consecrated vestments").contains("hat"));
    EXPECT_EQ(gear_look::armor_keys("the corwin harness")["greaves"], colour(avatar::GOLD));
    EXPECT_EQ(gear_look::armor_keys("a mail shirt")["top"]["under"], colour(C(120, 60, 50)));

    // This name gives no colour of its own, so the robe takes the base top's colour, [0.1, 0.2,
    // 0.3], for both its colour and its under; the base's own under, [0.4, 0.5, 0.6], is dropped.
    EXPECT_EQ(gear_look::armor_keys("a white linen habit", base_top)["top"],
              Json({{"kind", "robe"}, {"colour", base_top["colour"]}, {"under", base_top["colour"]}}));
    EXPECT_EQ(gear_look::armor_keys("a habit")["top"]["colour"], colour(C(70, 70, 160)));
    EXPECT_EQ(gear_look::armor_keys("nothing"),
              Json({{"top", {{"kind", "shirt"}, {"colour", {0.55, 0.5, 0.42}}, {"sleeves", "short"}}},
                    {"pauldrons", nullptr},
                    {"greaves", nullptr}}));
    EXPECT_EQ(gear_look::armor_keys("a leather jerkin")["top"]["sleeves"], "long");
    // With the last argument true a jerkin leaves the top out altogether, though the two null keys
    // stay.
    EXPECT_EQ(gear_look::armor_keys("a leather jerkin", nullptr, true),
              Json({{"pauldrons", nullptr}, {"greaves", nullptr}}));
    EXPECT_EQ(gear_look::armor_keys("a habit", nullptr, true)["top"]["kind"],
              "robe");  // robes replace the cloth
}

TEST(GearLook, applies_gear_only_from_an_entry_that_names_some) {
    const Json data = rec(R"({"preset": "fighter"})");
    EXPECT_EQ(gear_look::apply(data, nullptr), data);
    // An entry without any gear field leaves the data as it was, with no null keys added.
    EXPECT_EQ(gear_look::apply(data, rec(R"({"class": "fighter"})")), data);
    // One gear field is enough to dress the whole figure: the absent shield becomes an explicit
    // null and the absent armour the plain shirt, while unrelated keys such as the preset survive.
    const Json armed = gear_look::apply(data, rec(R"({"weapon": "a short sword"})"));
    EXPECT_EQ(armed["holds"]["kind"], "sword");
    EXPECT_TRUE(armed.contains("shield") && armed["shield"].is_null());
    EXPECT_EQ(armed["top"]["kind"], "shirt");
    EXPECT_EQ(armed["preset"], "fighter");

    EXPECT_EQ(gear_look::key_of(nullptr), std::make_tuple(Json("nothing"), Json("nothing"), Json("nothing")));
    // The order is weapon, armour, shield. A missing field reads as "nothing", but a field given
    // as null stays null, so the two make different keys.
    EXPECT_EQ(gear_look::key_of(rec(R"({"weapon": "a club", "shield": null})")),
              std::make_tuple(Json("a club"), Json("nothing"), Json()));
}

TEST(GearLook, says_what_the_demo_heroes_wear_and_carry) {
    const Json entry =
        rec(R"({"armor": "a chain hauberk", "weapon": "a short sword", "shield": "a wooden buckler"})");
    EXPECT_EQ(gear_look::sentence(entry),
              "wearing a chain hauberk, carrying a short sword and a wooden buckler");
    EXPECT_EQ(gear_look::sentence(rec(R"({"shield": "an iron kite shield"})")),
              "carrying an iron kite shield");
    EXPECT_EQ(gear_look::sentence(rec(R"({"armor": "a padded tunic", "weapon": "nothing"})")),
              "wearing a padded tunic");
    EXPECT_EQ(gear_look::sentence(nullptr), "unarmed and unarmoured");
    // The comparison with "nothing" is exact here too, so the capitalised word is spoken as an
    // item.
    EXPECT_EQ(gear_look::sentence(rec(R"({"weapon": "Nothing"})")), "carrying Nothing");
    EXPECT_THROW(gear_look::sentence(rec(R"({"weapon": 3})")), std::invalid_argument);

    // Every name of the demo catalogs reads as a phrase of its own: each carries its article.
    for (const char* catalog : {"weapons.json", "armor.json", "shields.json", "party_weapons.json",
                                "party_armor.json", "party_shields.json"}) {
        for (const Json& item : demo_world::file(catalog)) {
            const std::string name = item["name"];
            if (name == "nothing") continue;
            // For a name without a space, find gives npos and substr returns the whole name, so a
            // one-word name fails the article check.
            const std::string first = name.substr(0, name.find(' '));
            EXPECT_TRUE(first == "a" || first == "an" || first == "the") << catalog << ": " << name;
        }
    }
}

TEST(GearLook, builds_party_members_on_their_class_and_the_hero_on_its_name) {
    const Json tam = rec(R"({"class": "Fighter", "weapon": "a militia sword", "armor": "a ring mail coat",
                             "shield": "a dented round shield", "gender": "male"})");
    const Json look = gear_look::figure_look(tam, "Tam");
    EXPECT_EQ(look["preset_name"], "fighter");
    EXPECT_EQ(look["top"]["kind"], "cuirass");
    EXPECT_EQ(look["top"]["colour"], colour(C(130, 134, 144)));
    EXPECT_EQ(look["top"]["under"], colour(C(120, 60, 50)));  // the fighter's own under colour
    EXPECT_EQ(look["holds"]["kind"], "sword");
    EXPECT_EQ(look["shield"]["kind"], "round");
    EXPECT_EQ(look, gear_look::figure_look(tam, "Tam"));
    // The spelling of the class matters: with an underscore it falls to the villager, with a space
    // it finds the caller.
    EXPECT_EQ(gear_look::figure_look(rec(R"({"class": "monster_caller"})"), "Wren")["preset_name"],
              "villager");
    EXPECT_EQ(gear_look::figure_look(rec(R"({"class": "monster caller"})"), "Wren")["preset_name"], "caller");

    // Only the name is set at first, so the plain look shows what the preset gives before any gear
    // changes it.
    gear_look::HeroGear hero;
    hero.name = "Aric";
    const Json plain = gear_look::hero_look(hero);
    EXPECT_EQ(plain["preset_name"], "hero");
    EXPECT_EQ(plain["top"], avatar::look_from(rec(R"({"preset": "hero"})"), "Aric")["top"]);  // its own shirt
    EXPECT_TRUE(plain["holds"].is_null());
    hero.armor = "the Brandkeep plate";
    hero.weapon = "a hand axe";
    const Json plated = gear_look::hero_look(hero);
    EXPECT_EQ(plated["top"]["kind"], "cuirass");
    EXPECT_EQ(plated["hat"]["kind"], "helm");
    // The expected text is the plain description cut at its last comma, which removes its final
    // clause, followed by the clauses for the cuirass, the helm and the axe.
    EXPECT_EQ(avatar::describe(plated),
              avatar::describe(plain).substr(0, avatar::describe(plain).rfind(", ")) +
                  ", white cuirass, wearing a helm, holding an axe");
}
