// An NPC's appearance page over its automatic look, and a minstrel's songs and instrument.
#include "audio/sounds.h"
#include "builder_fixture.h"
#include "npcs/avatar.h"
#include "figures/avatar_figure.h"

namespace builder_test {
namespace {

using Lines = std::vector<std::string>;

// Drives the appearance, song and instrument pages by queueing menu answers before a call, then
// checks the record the page changed and the menus it showed. Answers count from 1, an empty one
// is Escape and -1 takes the last entry, while entries is indexed from 0, so answer 6 opens the
// line read back as entries[5]. Menus pile up in shown across the calls of one test, so an index
// counts from the test's first menu unless the list was cleared in between.
class NpcLook : public Builder {
  protected:
    void SetUp() override {
        Builder::SetUp();
        add_map("Hall", {{"coords", {0, 9, 0, 9}}}, 9);
        stand(0, {1, 1});
        // The songs the chooser offers: the only folder past "sfx/music", so the last one shown.
        for (const char* p : {"sfx/music/jig.ogg", "zzz songs/hornpipe.ogg", "zzz songs/reel.ogg"})
            sounds::all_sfx.add(p, test_support::tone(p));
    }
    // Leaves out look and gender, so a test starts from the automatic look and a look found in the
    // record afterwards was written by the page or by the test itself.
    static Json person(const char* name, Json types) {
        return {{"name", name}, {"world", 0},  {"coords", {3, 4}}, {"id", "npc_x"},
                {"types", std::move(types)}, {"talk", Json::array()}, {"inv", nullptr}};
    }
    // Works out the complete look from the stored changes, name, types and gender. A missing look
    // is passed as null and a missing gender as an empty string, but name and types have to be
    // there because at() throws without them.
    static Json full(const Json& d) {
        std::vector<std::string> types;
        for (const Json& t : d.at("types")) types.push_back(t);
        return avatar::look_from(d.value("look", Json()), d.at("name").get<std::string>(), types,
                                 d.value("gender", Json("")).get<std::string>());
    }
    // Gives the named colour as an array of three numbers, the form a look stores. An unknown name
    // gives JSON null, which cannot equal a stored colour, so a misspelt name fails the
    // comparison.
    static Json colour(const avatar::ColourTable& table, const std::string& name) {
        for (const auto& [n, c] : table)
            if (n == name) return Json::array({c[0], c[1], c[2]});
        return nullptr;
    }
};

// Looking at the page and leaving must not create an empty look, since the summary tells automatic
// from custom people. After that each line is changed once, and the record may hold just those
// changes.
TEST_F(NpcLook, every_line_reads_the_full_look_and_writes_only_its_own_change) {
    Json d = person("Tobin", {"shop"});
    answer({std::nullopt});
    builder::edit_appearance(d);
    EXPECT_FALSE(d.contains("look"));
    EXPECT_EQ(builder::avatar_summary(d), "automatic");
    EXPECT_EQ(shown[0].prompt, "Appearance.");
    EXPECT_EQ(shown[0].entries[0], "Starting style: guessed, merchant");
    // The fifteen entries fix the answers used below: 13 reads the look out, 14 goes back to
    // automatic and 15 is Done. A line added to the page shifts them.
    EXPECT_EQ(shown[0].entries.size(), 15u);

    // Body: woman, broad. Height: tall. Skin: rosy. Hair: long, red. Beard: stubble, its colour
    // escaped, which goes back to the beards: stubble again, black. Outfit: robe, blue. Hat: hood,
    // its colour escaped: hood again, brown. Holding: a lantern. Cloak: green. Eyes: hazel. Sits: no.
    // Read out. Done.
    answer({2, 6, 3, 4, 4, 6, 5, 3, 5, 6, 4, std::nullopt, 4, 1, 7, 3, 2, 8, 4, std::nullopt, 4, 4, 9, 7, 10, 3, 11, 5,
            12, 13, 15});
    answer_yes({false});
    builder::edit_appearance(d);
    const Json& look = d.at("look");
    EXPECT_EQ(look.at("female"), true);
    EXPECT_EQ(look.at("build"), "broad");
    EXPECT_EQ(look.at("height"), 2.55);
    // Skin was answered with 6, and answers count from 1, so the stored colour is SKINS[5].
    EXPECT_EQ(look.at("skin"), Json::array({avatar::SKINS[5][0], avatar::SKINS[5][1], avatar::SKINS[5][2]}));
    EXPECT_EQ(look.at("hair").at("style"), "long");
    EXPECT_EQ(look.at("hair").at("colour"), colour(avatar::HAIR_COLOURS, "red"));
    EXPECT_EQ(look.at("beard"), Json({{"style", "stubble"}, {"colour", colour(avatar::HAIR_COLOURS, "black")}}));
    EXPECT_EQ(look.at("top").at("kind"), "robe");
    EXPECT_EQ(look.at("top").at("colour"), colour(avatar::CLOTH_COLOURS, "blue"));
    // One colour answer fills two fields of a robe: blue is stored for the robe and for what is
    // under it.
    EXPECT_EQ(look.at("top").at("under"), colour(avatar::CLOTH_COLOURS, "blue"));
    EXPECT_EQ(look.at("hat"), Json({{"kind", "hood"}, {"colour", colour(avatar::CLOTH_COLOURS, "brown")}}));
    EXPECT_EQ(look.at("holds"), Json({{"kind", "lantern"}}));
    EXPECT_EQ(look.at("cloak"), Json({{"colour", colour(avatar::CLOTH_COLOURS, "green")}, {"length", 1.3}}));
    EXPECT_EQ(look.at("eyes"), colour(avatar::EYE_COLOURS, "hazel"));
    EXPECT_EQ(look.at("seated"), false);
    EXPECT_FALSE(look.contains("legs")) << "only what was changed is kept";
    EXPECT_EQ(builder::avatar_summary(d), "custom");
    // Compares entries 1 to 11, from Body to Sits. The starting style before them and the
    // read-out, automatic and Done entries after them are left out.
    EXPECT_EQ(Lines(shown.back().entries.begin() + 1, shown.back().entries.begin() + 12),
              (Lines{"Body: woman, broad build", "Height: tall", "Skin: rosy", "Hair: red long", "Beard: stubble",
                     "Outfit: blue robe", "Hat: hood", "Holding: lantern", "Cloak: yes", "Eyes: hazel",
                     "Sits: no, stands"}));
    EXPECT_TRUE(said(avatar::describe(full(d))));
    EXPECT_NE(avatar::describe(full(d)), avatar::describe(full(person("Tobin", {"shop"}))));
}

// The first run shows ten menus, shown[0] to shown[9], with the page itself at 0, 1, 3, 5, 7 and
// 9. Turning the cloak off opens no menu, which is why two page menus stand next to each other at
// the start.
TEST_F(NpcLook, a_named_style_starts_afresh_a_guess_keeps_the_changes_and_automatic_clears_them) {
    Json d = person("Tobin", {"chatty"});
    d["look"] = {{"height", 2.0}, {"cloak", {{"colour", {0, 0, 0}}, {"length", 1.3}}}};
    // Cloak (on: off at once). Cloak (off: a red one). Starting style: guard. Height: child-sized.
    // Starting style: guess. Done.
    answer({10, 10, 1, 1, 10, 3, 1, 1, 1, 15});
    builder::edit_appearance(d);
    EXPECT_EQ(shown[1].entries[9], "Cloak: no");
    EXPECT_EQ(shown[3].entries[9], "Cloak: yes");
    EXPECT_EQ(shown[4].entries.size(), 34u);
    EXPECT_EQ(shown[5].entries[0], "Starting style: guard");
    EXPECT_EQ(shown[9].entries[0].substr(0, 24), "Starting style: guessed,");
    // The guard style wiped the 2.0 height and the red cloak, then child-sized stored 1.6. Going
    // back to the guess removes the style but leaves that height, so it is the one key left.
    EXPECT_EQ(d.at("look"), Json({{"height", 1.6}})) << "the named style dropped the cloak, the guess kept the height";

    // No beard on a bearded style is a change; back to automatic and Done removes the look.
    Json smith = person("Tobin", {"chatty"});
    smith["look"] = {{"preset", "smith"}};
    answer({6, 1, 15});
    builder::edit_appearance(smith);
    // No beard is stored as an explicit null. Leaving the key out would mean no change, and the
    // smith style's own beard would come back.
    EXPECT_TRUE(smith.at("look").at("beard").is_null());
    EXPECT_EQ(shown.back().entries[5], "Beard: none");
    answer({14, 15});
    builder::edit_appearance(smith);
    EXPECT_FALSE(smith.contains("look"));

    // The words cover ranges of heights, and the edges matter: 2.4 is still average while 2.41 is
    // tall.
    const std::pair<double, const char*> heights[] = {
        {1.6, "child-sized"}, {1.85, "short"}, {2.15, "average"}, {2.4, "average"}, {2.41, "tall"}};
    for (const auto& [h, word] : heights) {
        Json tall = person("Tobin", {"chatty"});
        tall["look"] = {{"height", h}};
        answer({std::nullopt});
        builder::edit_appearance(tall);
        EXPECT_EQ(shown.back().entries[2], std::string("Height: ") + word) << h;
    }
}

// Builds the same person before and after the page edit, so the hat is the one difference between
// the two figures.
TEST_F(NpcLook, the_figure_is_built_from_the_look_the_page_left) {
    Json d = person("Tobin", {"chatty"});
    const avatar::Figure before(full(d), "Tobin");
    // Hat: a hood, yellow; Done.
    answer({8, 4, 5, 15});
    builder::edit_appearance(d);
    const avatar::Figure after(full(d), "Tobin");
    const props::Builder& head = after.find_joint("head")->mesh;
    EXPECT_GT(head.triangle_count(), before.find_joint("head")->mesh.triangle_count()) << "a hat on the head";
    const Json yellow = colour(avatar::CLOTH_COLOURS, "yellow");
    bool hood = false;
    // Looks for at least one vertex of the head mesh whose three colour channels each lie within
    // 0.02 of the chosen yellow. A larger triangle count alone would not show that the colour
    // reached the mesh.
    for (const props::Part& part : head.parts)
        for (const props::Vertex& v : part.verts)
            hood = hood || (std::abs(v.c[0] - yellow[0].get<double>()) < 0.02 &&
                              std::abs(v.c[1] - yellow[1].get<double>()) < 0.02 &&
                              std::abs(v.c[2] - yellow[2].get<double>()) < 0.02);
    EXPECT_TRUE(hood) << "the hood is in the chosen colour";
}

TEST_F(NpcLook, songs_come_from_the_list_else_the_ground_sounds_and_the_editor_writes_both_sounds) {
    struct Case {
        Json d;
        const char* words;
    };
    // An empty song path is skipped, so a list of a blank and a reel counts as one song. Without a
    // list the ground sounds stand in, and there too the silent one is passed over.
    const Case cases[] = {
        {Json::object(), "none chosen yet"},
        {{{"songs", {"", "sfx/music/reel.ogg"}}}, "Reel, the only one, sung again after a thank you"},
        {{{"sound_below", ""}, {"sound_above", "sfx/music/jig.ogg"}},
         "Jig, the only one, sung again after a thank you"},
        {{{"songs", {"sfx/music/a.ogg", "sfx/music/b.ogg"}}}, "2 songs, first A"},
    };
    for (const Case& c : cases) EXPECT_EQ(builder::songs_text(c.d), c.words) << c.d;

    Json d = person("Lute", {"minstrel", "chatty"});
    d["sound_below"] = "";
    d["sound_above"] = "sfx/music/jig.ogg";
    // With one song the menu is the song, Add a song, Done, so 3 is Done. Leaving without a change
    // still writes the song list and sets both ground sounds from it.
    answer({3});
    builder::edit_songs(d);
    EXPECT_EQ(d.at("songs"), Json({"sfx/music/jig.ogg"}));
    EXPECT_EQ(d.at("sound_below"), "sfx/music/jig.ogg") << "no longer silent below";

    // Add reel (the last folder, its second sound, yes); the chooser backed out of; move reel
    // earlier; replace jig with a hornpipe (the last folder, its first sound, yes); Escape.
    answer({2, -1, 2, 1, 3, std::nullopt, 2, 1, 2, 3, -1, 1, 1, std::nullopt});
    // Drops the menu of the first call, so that shown[0] is the first menu of this one.
    shown.clear();
    builder::edit_songs(d);
    EXPECT_EQ(d.at("songs"), Json({"zzz songs/reel.ogg", "zzz songs/hornpipe.ogg"}));
    EXPECT_EQ(d.at("sound_above"), "zzz songs/reel.ogg");
    EXPECT_TRUE(said("Added Reel as song number 2."));
    EXPECT_EQ(shown[0].entries, (Lines{"1. Jig", "Add a song", "Done"}));
    EXPECT_EQ(shown[1].prompt, "A song to add. Which folder?");
    EXPECT_EQ(shown[1].entries.back(), "zzz songs") << "a song to add has no current one";
    const auto replacing = std::find_if(shown.begin(), shown.end(),
                                        [](const ShownMenu& m) { return m.prompt == "The new song. Which folder?"; });
    ASSERT_NE(replacing, shown.end());
    EXPECT_NE(std::find(replacing->entries.begin(), replacing->entries.end(), "sfx/music, current"),
              replacing->entries.end())
        << "the song replaced is the chooser's current one";

    // Removing both songs drops the list and both sounds.
    answer({1, 4, 1, 4, 2});
    builder::edit_songs(d);
    for (const char* key : {"songs", "sound_below", "sound_above"}) EXPECT_FALSE(d.contains(key)) << key;
}

TEST_F(NpcLook, the_instrument_is_what_the_full_look_holds_and_choosing_one_replaces_only_the_held_thing) {
    Json d = person("Lute", {"minstrel", "chatty"});
    EXPECT_EQ(builder::instrument_text(d), "Guitar") << "the minstrel style holds a guitar";
    // A sword in the look takes the place of the style's guitar, and as it is no instrument the
    // text says they play nothing.
    d["look"] = {{"holds", {{"kind", "sword"}}}, {"hat", {{"kind", "cap"}}}};
    EXPECT_EQ(builder::instrument_text(d), "none, they just stand there");

    answer({11});
    builder::edit_instrument(d);
    EXPECT_EQ(shown[0].prompt, "What do they play?");
    // The sword matches no instrument in the list, so no entry may be marked as current.
    EXPECT_EQ(std::count_if(shown[0].entries.begin(), shown[0].entries.end(),
                            [](const std::string& e) { return e.ends_with(", current"); }),
              0);
    EXPECT_EQ(d.at("look"), Json({{"holds", {{"kind", "drumsticks"}}}, {"hat", {{"kind", "cap"}}}}));
    EXPECT_TRUE(said("Put a drum kit fixture on the map and stand them on a tile next to it. They will sit at it and play."));
    EXPECT_EQ(builder::instrument_text(d), "Drums");
    answer({std::nullopt});
    builder::edit_npc(d);
    // Someone who plays drums sits at them, so the page drops the wandering and dancing lines.
    for (const std::string& line : shown.back().entries) {
        EXPECT_FALSE(line.starts_with("Wandering")) << line;
        EXPECT_FALSE(line.starts_with("Dances")) << line;
    }

    answer({12});
    builder::edit_instrument(d);
    // shown[0] was the first instrument menu and shown[1] the NPC page, so this is the second
    // instrument menu.
    EXPECT_EQ(shown[2].entries[10], "Drums, played at a drum kit fixture next to them, current");
    // No instrument is stored as a held kind of its own. Removing the held thing instead would
    // bring back the guitar of the minstrel style.
    EXPECT_EQ(d.at("look").at("holds"), Json({{"kind", "voice"}}));
    EXPECT_EQ(builder::instrument_text(d), "No instrument");
}

}  // namespace
}  // namespace builder_test
