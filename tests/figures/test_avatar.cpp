/*
 * Checks how a person's look is built and then put into words. preset_for picks a preset from a
 * name, types and a child flag; look_from lays variety drawn from the name and then the caller's
 * data over that preset, with merge's one-level rule; describe turns the finished record into a
 * line of text. The early tests take these steps one at a time, and the demo-world test runs the
 * whole path from an entry in the data file to its sentence. The last tests pin the instrument and
 * creature tables. Each test builds its own looks, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "npcs/avatar.h"
#include "tests/support/demo_world.h"

using avatar::C;
using avatar::Colour;
using avatar::look_from;

namespace {

// Malformed text makes the parse throw, so a typing slip in a literal fails its test instead of
// comparing against an empty value.
Json rec(const char* text) {
    return Json::parse(text);
}

// Looks hold their colours as JSON, so a table entry or a result of C has to be turned into JSON
// before it can be compared with one.
Json colour(const Colour& c) {
    return Json(c);
}

}  // namespace

TEST(LookColours, convert_shade_and_merge_without_touching_their_inputs) {
    EXPECT_EQ(C(255, 255, 255), (Colour{1.0, 1.0, 1.0}));
    EXPECT_EQ(C(0, 0, 0), (Colour{0.0, 0.0, 0.0}));
    // C does not cap its result: 300 / 255 is about 1.18 and stays above 1. Capping is left to
    // shade.
    EXPECT_GT(C(300, 0, 0)[0], 1.0);
    // Doubling gives 1.0, 0.5 and 1.5, and the last is capped at 1.0. The input's fourth value
    // does not come through to the result.
    EXPECT_EQ(avatar::shade(rec("[0.5, 0.25, 0.75, 1.0]"), 2), (Colour{1.0, 0.5, 1.0}));
    // A negative factor gives negative products, which are raised to 0 and not passed on.
    EXPECT_EQ(avatar::shade(rec("[0.5, 0.25, 0.75]"), -1), (Colour{0.0, 0.0, 0.0}));

    // A copy taken before any merge, compared again further down, so a merge that wrote through to
    // the shared default would show here and not as odd failures in other tests.
    const Json before = avatar::DEFAULT;
    // The patch covers three cases at once: a record over a record, where hair keeps its style and
    // changes only its colour; a null, which is stored as a value and does not remove the key; and
    // a key the default lacks.
    Json look =
        avatar::merge(avatar::DEFAULT, rec(R"({"hair": {"colour": [1, 0, 0]}, "scarf": null, "cape": 1})"));
    EXPECT_EQ(look["hair"], rec(R"({"style": "short", "colour": [1, 0, 0]})"));
    EXPECT_TRUE(look.contains("scarf") && look["scarf"].is_null());
    EXPECT_EQ(look.items().begin().key(), "height");  // keys keep their places, new ones go last
    EXPECT_EQ((--look.end()).key(), "cape");
    // An empty record changes nothing; it does not clear the record beneath it.
    EXPECT_EQ(avatar::merge(avatar::DEFAULT, rec(R"({"hair": {}})"))["hair"], avatar::DEFAULT["hair"]);
    EXPECT_EQ(avatar::DEFAULT, before);

    // Entries are combined only when both sides are records. Here the base holds a plain colour
    // list, so the patch's record replaces it whole.
    const Json plated = rec(R"({"pauldrons": [0.5, 0.5, 0.5]})");
    EXPECT_EQ(avatar::merge(plated, rec(R"({"pauldrons": {"colour": [1, 1, 1], "side": "l"}})"))["pauldrons"],
              rec(R"({"colour": [1, 1, 1], "side": "l"})"));
    // With a record on both sides the new side joins the colour already there.
    EXPECT_EQ(
        avatar::merge(rec(R"({"pauldrons": {"colour": [1, 1, 1]}})"), rec(R"({"pauldrons": {"side": "l"}})")),
        rec(R"({"pauldrons": {"colour": [1, 1, 1], "side": "l"}})"));
    EXPECT_EQ(avatar::merge(avatar::DEFAULT, Json::object()), avatar::DEFAULT);
}

// The first source to give an answer wins. A guard in the name beats the type "shop", and a girl
// in the name beats the child flag, which would have given "child".
TEST(LookPresets, are_guessed_from_the_name_then_the_types_then_the_child_flag) {
    struct Case {
        const char* name;
        std::vector<std::string> types;
        const char* gender;
        bool child;
        const char* preset;
    };
    // Fields stand in the order preset_for takes them, with the expected preset last. Name rules
    // match inside words, so "The bold ranger" becomes an elder through the "old " in "bold ".
    // Names match whatever their capitals, but types do not: "Shop" is not taken for "shop" and
    // leaves Ann a villager.
    const Case cases[] = {
        {"Bard of the hills", {}, "male", false, "minstrel"},
        {"Bard of the hills", {}, "", false, "minstrel"},
        {"Bard of the hills", {}, "female", false, "minstrelle"},
        {"Old Sam the smith", {}, "", false, "smith"},  // "smith" comes before "old "
        {"The cowboy", {}, "", false, "child"},
        {"The bold ranger", {}, "", false, "elder"},
        {"Guard captain", {"shop"}, "", false, "guard"},
        {"Ann", {"Shop"}, "", false, "villager"},
        {"Ann", {"chatty", "minstrel"}, "female", false, "minstrelle"},
        {"Ann", {}, "", true, "child"},
        {"Ann the girl", {}, "", true, "girl"},
        {"Song Sister Mae", {}, "", false, "singer"},
        {"the Royal Guard", {}, "", false, "royal guard"},
        {"", {}, "", false, "villager"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(avatar::preset_for(c.name, c.types, c.gender, c.child), c.preset) << c.name;
    // These counts are pinned on purpose to the tables as they stand: adding or removing a preset
    // or a name rule means changing the number here. A new rule's place matters too, since an
    // earlier match hides a later one.
    EXPECT_EQ(avatar::PRESETS.size(), 33u);
    EXPECT_EQ(avatar::NAME_RULES.size(), 45u);
}

// The draws below were made with Python's random.Random(name): choice() over the tables and one
// random() for the height, in the order and under the conditions the looks use.
TEST(FullLook, draws_its_variety_from_the_name_as_pythons_generator_does) {
    const Json plain = look_from();
    // Two calls with the same arguments must agree exactly, so no generator state may carry over
    // from one call to the next.
    EXPECT_EQ(plain, look_from());
    EXPECT_EQ(plain["preset_name"], "villager");
    // The table indices are the drawn results. Reordering a table, changing its length, or adding
    // a draw ahead of others changes which entries come out, and so changes the look of existing
    // people.
    EXPECT_EQ(plain["skin"], colour(avatar::SKINS[3]));
    EXPECT_EQ(plain["hair"], Json({{"style", "short"}, {"colour", colour(avatar::HAIR_COLOURS[1].second)}}));
    EXPECT_EQ(plain["top"]["colour"], colour(avatar::CLOTH_COLOURS[6].second));
    EXPECT_EQ(plain["top"]["under"], plain["top"]["colour"]);
    EXPECT_EQ(plain["top"]["kind"], "shirt");
    // Equal to within four units in the last place, which leaves room for rounding but not for a
    // different draw.
    EXPECT_DOUBLE_EQ(plain["height"].get<double>(), 2.3502803344818517);

    const Json odo = look_from(nullptr, "Odo the merchant", {"shop"}, "male");
    EXPECT_EQ(odo["preset_name"], "merchant");
    EXPECT_EQ(odo["skin"], colour(avatar::SKINS[2]));
    EXPECT_EQ(odo["hair"]["colour"], colour(avatar::HAIR_COLOURS[2].second));
    EXPECT_EQ(odo["top"]["colour"], colour(C(60, 110, 100)));  // the merchant's own
    EXPECT_DOUBLE_EQ(odo["height"].get<double>(), 2.3149720243485588);

    // Draws a preset makes no room for are skipped, and the later ones move up.
    const Json necromancer = look_from(nullptr, "Vex the necromancer");
    EXPECT_EQ(necromancer["hair"]["colour"], colour(avatar::HAIR_COLOURS[1].second));
    EXPECT_DOUBLE_EQ(necromancer["height"].get<double>(), 2.237925479982439);
    EXPECT_DOUBLE_EQ(look_from(nullptr, "goblin")["height"].get<double>(), 1.7401535160119166);

    const Json queen = look_from(nullptr, "Queen Elowen", {}, "female");
    EXPECT_EQ(queen["skin"], colour(avatar::SKINS[3]));
    EXPECT_DOUBLE_EQ(queen["height"].get<double>(), 2.2903051940565433);
    // One more letter in the name is a different seed, and so a different look.
    EXPECT_NE(look_from(nullptr, "Ann"), look_from(nullptr, "Anne"));
}

TEST(FullLook, lays_the_data_over_the_preset_and_the_variety) {
    // A preset named in the data is used as given, and the name is left to supply only the
    // variety. The data's own "preset" key stays in the result beside "preset_name".
    const Json hero = look_from(rec(R"({"preset": "hero"})"), "Aric");
    EXPECT_EQ(hero["preset_name"], "hero");
    EXPECT_EQ(hero["preset"], "hero");
    EXPECT_EQ(hero["hair"]["style"], look_from(nullptr, "Aric")["hair"]["style"]);  // drawn as for no preset

    EXPECT_EQ(look_from(rec(R"({"preset": ""})"), "Ann the girl")["preset_name"], "girl");

    // A height from the data is final: 2.6 comes out as 2.6, with no variety applied on top.
    const Json tall =
        look_from(rec(R"({"height": 2.6, "skin": [0, 0, 0], "top": {"colour": [1, 1, 1]}})"), "Ann");
    EXPECT_EQ(tall["height"], 2.6);
    EXPECT_EQ(tall["skin"], rec("[0, 0, 0]"));
    EXPECT_EQ(tall["top"]["colour"], rec("[1, 1, 1]"));
    EXPECT_EQ(tall["top"]["under"], look_from(nullptr, "Ann")["top"]["under"]);  // one level deep
    EXPECT_EQ(tall["top"]["kind"], "shirt");

    // Setting only the style leaves the drawn hair colour as it was, so overriding one entry does
    // not shift the draws behind the others.
    const Json bald = look_from(rec(R"({"hair": {"style": "bald"}})"), "Ann");
    EXPECT_EQ(bald["hair"]["style"], "bald");
    EXPECT_EQ(bald["hair"]["colour"], look_from(nullptr, "Ann")["hair"]["colour"]);

    // The bounds are 3% either side of 1.6: 1.6 * 0.97 = 1.552 and 1.6 * 1.03 = 1.648. The upper
    // one is excluded because random() stays below 1.
    const double child = look_from(nullptr, "Ann", {}, "", true)["height"].get<double>();
    EXPECT_GE(child, 1.552);
    EXPECT_LT(child, 1.648);
    // Null stands for no data, as in the calls above, but a list is refused with an exception.
    EXPECT_THROW(look_from(rec("[1, 2]")), std::invalid_argument);
}

TEST(FullLook, follows_the_gender_only_where_the_preset_leaves_it_open) {
    // The skeleton preset settles "female" itself, so the gender passed in has no effect.
    EXPECT_EQ(look_from(rec(R"({"preset": "skeleton"})"), "Bones", {}, "female")["female"], false);
    // "Queen Elowen" draws the second style: "cropped" for a man, "ponytail" for a woman.
    const Json guard = look_from(rec(R"({"preset": "guard"})"), "Queen Elowen", {}, "female");
    EXPECT_EQ(guard["female"], true);
    EXPECT_EQ(guard["hair"]["style"], "ponytail");
    // Here the flag comes from the data and no gender is passed. The flag reaches the result, but
    // the hair style was still drawn from the men's list, so the second style is "cropped" and not
    // "ponytail".
    const Json villager = look_from(rec(R"({"preset": "villager", "female": true})"), "Queen Elowen");
    EXPECT_EQ(villager["female"], true);
    EXPECT_EQ(villager["hair"]["style"], "cropped");
    // The name picks the mage preset, whose own "female" value stands against the gender passed
    // in.
    EXPECT_EQ(look_from(nullptr, "a mage", {}, "male")["female"], true);
}

TEST(LookWords, tell_the_default_and_the_skeleton_as_written) {
    EXPECT_EQ(avatar::describe(avatar::DEFAULT),
              "average height, medium build, man, brown short hair, brown shirt");
    Json skeleton = avatar::merge(avatar::DEFAULT, avatar::PRESETS["skeleton"]);
    EXPECT_EQ(avatar::describe(skeleton), "a skeleton, black rags, holding a sword");
    // A cloak takes the place of the rags in the wording, and "cloaked" goes to the end of the
    // line.
    skeleton["cloak"] = rec(R"({"colour": [0.1, 0.1, 0.1]})");
    EXPECT_EQ(avatar::describe(skeleton), "a skeleton, holding a sword, cloaked");
    EXPECT_EQ(avatar::describe(avatar::merge(avatar::DEFAULT, rec(R"({"female": true})"))),
              "average height, medium build, woman, brown short hair, brown shirt");
}

TEST(LookWords, name_the_height_at_the_edges_of_each_band) {
    // Below the "short" band, which includes 1.85, a person is child-sized. "Average" includes
    // both its ends, 2.15 and 2.4, and anything above is tall. A height written as text is read as
    // a number, so "1.5" counts as 1.5.
    const std::pair<Json, const char*> cases[] = {{1.84, "child-sized"},    {1.85, "short"},
                                                  {2.15, "average height"}, {2.4, "average height"},
                                                  {2.41, "tall"},           {"1.5", "child-sized"}};
    for (const auto& [height, words] : cases) {
        // The height is the first phrase of the line, so everything before the first comma is what
        // is being checked.
        const std::string line = avatar::describe(Json{{"height", height}});
        EXPECT_EQ(line.substr(0, line.find(',')), words) << height;
    }
    // Missing entries fall back to ordinary words for height, build and hair style, but a missing
    // colour is called "none".
    EXPECT_EQ(avatar::describe(Json::object()),
              "average height, medium build, man, none short hair, none shirt");
    // Text that is not a number, a hair entry that is not a record, and a kind that is not text
    // each throw, so bad data does not turn into a misleading sentence.
    EXPECT_THROW(avatar::describe(Json{{"height", "tall"}}), std::invalid_argument);
    EXPECT_THROW(avatar::describe(Json{{"hair", "long"}}), std::invalid_argument);
    EXPECT_THROW(avatar::describe(Json{{"holds", {{"kind", 4}}}}), std::invalid_argument);
}

// Articles come from the wording helpers, and a kind that is already headwear or a shield is not
// named twice.
TEST(LookWords, give_each_piece_its_article_without_doubling_words) {
    // A piece given only a colour gets its usual kind: a cap, a staff, a round shield, a full
    // beard. Horns take no article, and instruments are played where other things are held.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"hat": {"kind": "helm"}})", "wearing a helm"},
        {R"({"hat": {"kind": "hood"}})", "wearing a hood"},
        {R"({"hat": {"colour": [1, 0, 0]}})", "wearing a cap"},
        {R"({"hat": {"kind": "pointed"}})", "wearing a pointed hat"},
        {R"({"hat": {"kind": "straw"}})", "wearing a straw hat"},
        {R"({"hat": {"kind": "turban"}})", "wearing a turban"},
        {R"({"hat": {"kind": "horns"}})", "wearing horns"},
        {R"({"holds": {"kind": "axe"}})", "holding an axe"},
        {R"({"holds": {"colour": [1, 0, 0]}})", "holding a staff"},
        {R"({"holds": {"kind": "voice"}})", "singing, with no instrument"},
        {R"({"holds": {"kind": "drumsticks"}})", "playing the drums"},
        {R"({"holds": {"kind": "ocarina"}})", "playing an ocarina"},
        {R"({"shield": {"colour": [1, 0, 0]}})", "with a round shield"},
        {R"({"shield": {"kind": "buckler"}})", "with a buckler"},
        {R"({"shield": {"kind": "iron"}})", "with an iron shield"},
        {R"({"beard": {"colour": [0, 0, 0]}})", "full beard"},
        {R"({"eyes": [0.08, 0.06, 0.06, 1.0]})", "dark eyes"},
        {R"({"seated": true})", "seated"},
    };
    for (const auto& [piece, words] : cases) {
        const std::string line = avatar::describe(avatar::merge(avatar::DEFAULT, rec(piece)));
        // The leading comma and space tie the match to the start of a phrase, so an extra word in
        // front, such as a doubled article, would fail.
        EXPECT_NE(line.find(", " + std::string(words)), std::string::npos) << line;
    }
    // A beard record with nothing in it counts as no beard, unlike the one above that has a
    // colour.
    EXPECT_EQ(avatar::describe(avatar::merge(avatar::DEFAULT, rec(R"({"beard": {}})"))),
              avatar::describe(avatar::DEFAULT));
}

TEST(LookWords, name_a_colour_by_the_nearest_entry_of_a_table) {
    // A missing colour is "none" whatever the table holds, while a real colour with no entries to
    // compare against is "custom".
    EXPECT_EQ(avatar::colour_name(nullptr, avatar::HAIR_COLOURS), "none");
    EXPECT_EQ(avatar::colour_name(rec("[0.5, 0.5, 0.5]"), {}), "custom");
    const avatar::ColourTable two = {{"first", {0.0, 0.0, 0.0}}, {"second", {1.0, 1.0, 1.0}}};
    // Grey is equally far from both entries, and the earlier one wins the tie, so table order
    // decides such cases.
    EXPECT_EQ(avatar::colour_name(rec("[0.5, 0.5, 0.5]"), two), "first");
    // 0.1 from "second" and 0.9 from "first" in each of the three channels; the fourth value plays
    // no part in the choice.
    EXPECT_EQ(avatar::colour_name(rec("[0.9, 0.9, 0.9, 0.0]"), two), "second");
    EXPECT_EQ(avatar::colour_name(colour(C(205, 120, 150)), avatar::CLOTH_COLOURS), "pink");
}

TEST(LookWords, describe_every_person_of_the_demo_world) {
    // Rows are matched to npcs.json by position, so a person added, removed or moved there needs
    // the same change here. The wording depends on the drawn variety as well, so a change to the
    // draws or the tables also shows up in these lines.
    const std::pair<const char*, const char*> expected[] = {
        {"Queen Elowen", "average height, slim build, woman, chestnut long hair, purple robe, cloaked"},
        {"Sir Bertil of the Queen's Guard",
         "average height, broad build, man, grey short hair, full beard, yellow cuirass, wearing a helm, holding a "
         "spear, cloaked"},
        {"Lord Chamberlain Oswin", "average height, medium build, man, grey short hair, red robe"},
        {"Pip the page boy", "child-sized, medium build, man, brown short hair, yellow tunic"},
        {"Halvard the gate guard",
         "average height, broad build, man, black cropped hair, grey cuirass, wearing a helm, holding a "
         "spear"},
        {"Marta the innkeeper", "average height, broad build, woman, chestnut ponytail hair, white shirt"},
        {"Finn the fiddler",
         "average height, medium build, man, blond short hair, green tunic, playing a violin"},
        {"Wren the drummer",
         "average height, medium build, woman, chestnut long hair, purple robe, playing the drums"},
        {"Odo the merchant",
         "average height, medium build, man, chestnut short hair, green tunic, wearing a cap"},
        {"Bram the smith",
         "average height, broad build, man, red short hair, full beard, brown hide, holding a club"},
        {"Greta the armorer",
         "average height, broad build, woman, brown ponytail hair, brown hide, holding a club"},
        {"Captain Rowan", "average height, medium build, man, red short hair, green shirt"},
        {"Sister Ilse",
         "average height, medium build, woman, brown short hair, white robe, wearing a coif, holding a "
         "staff"},
        {"Chronicler Wend", "average height, medium build, man, blond short hair, purple shirt"},
        {"Farmer Hobb", "average height, medium build, man, blond short hair, white shirt"},
        {"Old Maudie the herbalist",
         "short, medium build, woman, white ponytail hair, green tunic, holding a staff"},
        {"Lina the baker's girl", "child-sized, medium build, woman, brown ponytail hair, pink tunic"},
        {"Tom the cobbler's boy", "child-sized, medium build, man, chestnut short hair, yellow tunic"},
        {"Dame Perrin", "average height, medium build, woman, red short hair, red shirt"},
        {"Old Tomas",
         "average height, medium build, man, white short hair, full beard, brown robe, holding a staff"},
        {"Watchman Dunstan", "average height, medium build, man, red short hair, red shirt"},
        {"Pell the fruit seller", "average height, medium build, man, red short hair, orange shirt"},
        {"Kael the sellsword", "average height, medium build, man, black short hair, purple shirt"},
        {"Tamsin the peddler",
         "average height, medium build, woman, blond long hair, green tunic, wearing a cap"},
        {"a frightened pilgrim", "average height, medium build, woman, blond long hair, orange shirt"},
        {"Ysolde the lantern-keeper", "average height, broad build, woman, grey ponytail hair, white shirt"},
        {"the ghost of Sir Aldwin",
         "average height, broad build, man, white long hair, scraggly beard, white cuirass, holding a sword, cloaked"},
        {"Brother Arbourne",
         "average height, broad build, man, black short hair, grey cuirass, holding a sword"},
    };
    const Json npcs = demo_world::file("npcs.json");
    // This stops the test on a mismatch, because the loop below indexes both lists with the same
    // counter and would run past the end of the shorter one.
    ASSERT_EQ(npcs.size(), std::size(expected));
    for (size_t i = 0; i < npcs.size(); ++i) {
        const Json& npc = npcs[i];
        std::vector<std::string> types;
        for (const Json& t : npc.value("types", Json::array())) types.push_back(t.get<std::string>());
        // Keys an entry leaves out become the values that mean "not given", so a person with
        // little data is still dressed from the name.
        const Json look = look_from(npc.value("look", Json()), npc["name"].get<std::string>(), types,
                                    npc.value("gender", ""), npc.value("is_child", false));
        EXPECT_EQ(npc["name"], expected[i].first);
        EXPECT_EQ(avatar::describe(look), expected[i].second) << expected[i].first;
    }
}

TEST(PlayingTables, pose_every_instrument_but_the_strummed_guitar) {
    EXPECT_EQ(avatar::INSTRUMENTS.size(), 12u);
    // The guitar has its words but no entry in the two playing tables, so code that looks up a
    // pose or feel must handle it separately; at() would throw for it.
    for (const std::string& kind : avatar::INSTRUMENTS) {
        EXPECT_EQ(avatar::INSTRUMENT_WORDS.count(kind), 1u) << kind;
        EXPECT_EQ(avatar::PLAY_POSES.count(kind), kind == "guitar" ? 0u : 1u) << kind;
        EXPECT_EQ(avatar::PLAY_FEEL.count(kind), kind == "guitar" ? 0u : 1u) << kind;
    }
    // These two are held still: the first and second sets of arm angles are equal, so moving
    // between them changes nothing.
    for (const char* still : {"horn", "panflute"}) {
        const auto& p = avatar::PLAY_POSES.at(still);
        EXPECT_EQ(std::tie(p.l.heading, p.l.pitch, p.l.roll, p.l.elbow),
                  std::tie(p.l2.heading, p.l2.pitch, p.l2.roll, p.l2.elbow));
        EXPECT_EQ(std::tie(p.r.heading, p.r.pitch, p.r.roll, p.r.elbow),
                  std::tie(p.r2.heading, p.r2.pitch, p.r2.roll, p.r2.elbow));
    }
    EXPECT_EQ(avatar::PLAY_FEEL.at("drumsticks").shape, "strike");
    // Six other kinds come first and the 12 instruments follow in the same order, 18 in all. The
    // size is asserted first so that the comparison starting at the seventh entry stays inside the
    // list.
    ASSERT_EQ(avatar::HOLD_KINDS.size(), 18u);
    EXPECT_TRUE(
        std::equal(avatar::INSTRUMENTS.begin(), avatar::INSTRUMENTS.end(), avatar::HOLD_KINDS.begin() + 6));
    EXPECT_EQ(avatar::HAIR_WORDS.size(), 7u);
    EXPECT_EQ(avatar::COLOUR_WORDS.back(), "pink");
}

TEST(CreatureLooks, dress_only_the_person_shaped_monsters) {
    EXPECT_EQ(avatar::CREATURE_LOOKS.size(), 10u);
    EXPECT_EQ(avatar::CREATURE_LOOKS["skeleton"], avatar::PRESETS["skeleton"]);
    EXPECT_TRUE(avatar::CREATURE_LOOKS["imp"].contains("eyes_glow"));

    const std::pair<const char*, const char*> cases[] = {
        {"skeleton", "skeleton"},    {"Brigand", "bandit"},      {"a mage", "mage"},
        {"Brother Tuck", "fighter"}, {"shop thief", "merchant"},  // "shop" decides the preset
    };
    for (const auto& [name, preset] : cases) {
        // The result may be empty, so it is asserted before being read. When there is one, it
        // equals the look a person of that name with no data or types would get.
        auto look = avatar::monster_look(name);
        ASSERT_TRUE(look) << name;
        EXPECT_EQ((*look)["preset_name"], preset) << name;
        EXPECT_EQ(*look, look_from(nullptr, name));
    }
    // "mage" and "fighter" are preset names, yet on their own they give no person's look, while "a
    // mage" above does. An empty result tells the caller that the monster is not drawn as a
    // person.
    for (const char* name : {"wolf", "mage", "fighter", ""}) EXPECT_FALSE(avatar::monster_look(name)) << name;
}
