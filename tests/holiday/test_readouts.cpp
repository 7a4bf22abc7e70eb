// What the season adds to the readouts: the sentence on arriving, the fireplace's note and the
// words for what stands on a table.

#include "tests/holiday/holiday_fixture.h"

namespace holiday_test {
namespace {

// Checks the season's wording by comparing whole strings. SetUp runs the base set-up and then
// hand_over(), and each test picks its season with holiday::set_cheat or by moving the date with
// on(). Maps and fixtures are built inline, and the text is read back through holiday::entry_line,
// fixture::text and gravindor::top_words. The last of these is given its items directly and needs
// no date or cheat.
class Readouts : public Season {
  protected:
    void SetUp() override {
        Season::SetUp();
        hand_over();
    }
};

// Out of doors, and a study out of season; the rooms the 3D view shows indoors are in
// tests/view3d/test_renderer_seasons.cpp.
TEST_F(Readouts, the_arrival_sentence_names_what_the_season_placed) {
    struct Case {
        const char* cheat;
        int day;  // of July
        Json map;
        std::string sentence;
    };
    const Json table = Json::parse(R"([{"kind": "table", "coords": [5, 5, 5, 5]}])");
    // The date stays at 9 July throughout, so the season comes from the cheat and not from the
    // calendar. With christmas on, the map marked overworld gets the snow alone, while the one
    // without the mark gets the snow figures too.
    const std::vector<Case> cases = {
        {"christmas", 9, {{"name", "Vale"}, {"overworld", 1}}, "Snow drifts down."},
        {"christmas", 9, {{"name", "Town"}}, "Snow drifts down and snowmen, snow women and snow kids stand about."},
        {"halloween", 9, {{"name", "Vale"}, {"overworld", 1}}, "A cold, eerie fog lies over everything."},
        {"none", 9, {{"name", "Study"}, {"border", "wall"}, {"fixtures", table}}, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        holiday::set_cheat(c.cheat);
        on({2026, 7, c.day});
        Json entry = c.map;
        // Vale appears twice and the maps of earlier cases stay in the world, so the running count
        // keeps names distinct: Vale 1, Town 2, Vale 3, Study 4.
        entry["name"] = entry["name"].get<std::string>() + " " + std::to_string(++n);
        grid_map& m = add_map(entry["name"], entry);
        EXPECT_EQ(holiday::entry_line(*m.info), c.sentence) << entry.dump();
    }
}

// The flat window has no view to ask: a walled room is indoors as its own map makes it, and an open
// place out of doors.
TEST_F(Readouts, without_a_view_a_walled_room_is_indoors_and_an_open_place_outdoors) {
    holiday::set_cheat("halloween");
    grid_map& hall = add_map("Hall", {{"border", "wall"}, {"coords", {0, 30, 0, 30}}});
    grid_map& field = add_map("Field", {{"coords", {0, 30, 0, 30}}});
    EXPECT_EQ(holiday::entry_line(*hall.info).find("fog"), std::string::npos) << holiday::entry_line(*hall.info);
    // rfind with position 0 can match only at the start, so this is a prefix test and more text
    // may follow the fog.
    EXPECT_EQ(holiday::entry_line(*field.info).rfind("A cold, eerie fog lies over everything", 0), 0u);
}

TEST_F(Readouts, a_fireplace_without_its_own_description_gets_the_seasons_note) {
    grid_map& hall = add_map("Hall", {{"border", "wall"}});
    const fixture plain(&hall, Json::parse(R"({"kind": "fireplace", "coords": [1, 1]})"));
    const fixture own(&hall, Json::parse(R"({"kind": "fireplace", "coords": [2, 1], "description": "Cold ash."})"));
    // The bare text is taken before any date is set, and the empty note on the next line proves
    // that it holds no seasonal words. The same two fixtures are then read under each date, so the
    // note has to be worked out on each call to text().
    const std::string text = plain.text();
    EXPECT_EQ(holiday::fireplace_note(), "");
    on({2026, 12, 2});
    EXPECT_EQ(plain.text(), text + " Stockings hang from its mantel, and a wreath hangs above it.");
    EXPECT_EQ(own.text(), "Cold ash.");
    on({2026, 10, 2});
    EXPECT_EQ(plain.text(), text + " Cobwebs drape its mantel.");
}

TEST_F(Readouts, the_words_for_what_stands_on_a_table) {
    grid_map& hall = add_map("Hall");
    auto item = [&](const std::string& kind, Json lit = nullptr) {
        Json d = {{"kind", kind}, {"coords", {1, 1}}};
        // Without a count the key is left out altogether, which is how the plain "a menorah" case
        // differs from a menorah with a number.
        if (!lit.is_null()) d["lit"] = lit;
        return std::make_shared<fixture>(&hall, d);
    };
    using Items = std::vector<std::shared_ptr<fixture>>;
    struct Case {
        Items items;
        std::string words;
    };
    // The order of the words is not the order of the items: a menorah given first still comes
    // after the lanterns. Like items are counted together, in words up to four and in digits from
    // 5, but menorahs are listed one by one with their own candles. Items(5, item("candle"))
    // repeats one pointer five times, so entries are counted and not distinct objects.
    const std::vector<Case> cases = {
        {{}, ""},
        {{item("candle")}, "a lit candle"},
        {{item("jack")}, "a jack-o'-lantern"},
        {{item("menorah", 3), item("lantern"), item("lantern")}, "two lit lanterns and a menorah with three candles lit"},
        {{item("lantern"), item("lantern"), item("lantern"), item("lantern")}, "four lit lanterns"},
        {Items(5, item("candle")), "5 lit candles"},
        {{item("jack"), item("jack"), item("jack")}, "three jack-o'-lanterns"},
        {{item("menorah", 1)}, "a menorah with one candle lit"},
        {{item("menorah", 7)}, "a menorah with 7 candles lit"},
        {{item("menorah")}, "a menorah"},
        {{item("menorah", 2), item("candle")}, "a lit candle and a menorah with two candles lit"},
        {{item("menorah", 2), item("menorah")}, "a menorah with two candles lit and a menorah"},
    };
    for (const Case& c : cases) EXPECT_EQ(gravindor::top_words(c.items), c.words);
}

}  // namespace
}  // namespace holiday_test
