// Character lines, the cutscene frame, the voice chosen for a scene's voice key, and the list
// cutscenes that code builds.

#include <cstring>
#include <fstream>

#include "combat/combatant.h"
#include "party/party.h"
#include "story_fixture.h"

using namespace story_test;

namespace {

// The fixture puts the hero on one map and fills the voice table with both shapes an entry can
// have: "queen" is one voice as a flat array, "guards" an array of such arrays, a pool to choose
// from. Its helpers read back the window's pixels and the log file, so that a test can compare
// what was spoken, drawn and logged for the same line.
class Lines : public Story {
  protected:
    void SetUp() override {
        Story::SetUp();
        add_map("Hall");
        // stand() names the map by its index, so the map has to be added first.
        stand(0, {5, 5});
        player.name = "Aric";
        tables::piper_npc_voices["queen"] = {"piper/voices/q.onnx", "queen", 0, "the queen"};
        tables::piper_npc_voices["guards"] = {{"piper/voices/g.onnx", "g1", 0, "a guard"},
                                             {"piper/voices/g.onnx", "g2", 1, "a guard"},
                                             {"piper/voices/g.onnx", "g3", 2, "a guard"}};
    }
    // Rows are found through pitch, the length of a row in bytes, because a surface may pad its
    // rows beyond the visible width. The step of four bytes per pixel fits a 32-bit surface only,
    // and x and y must lie inside the window, as nothing checks them. The bytes are copied out
    // with memcpy so that no pointer is cast to a wider type.
    static SDL_Color pixel(int x, int y) {
        SDL_Surface* s = screen::game_window();
        const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
        Uint32 value;
        std::memcpy(&value, row + x * 4, 4);
        SDL_Color c{};
        SDL_GetRGB(value, s->format, &c.r, &c.g, &c.b);
        return c;
    }
    // Whether the box last drawn for `line` shows the name tag of `name`.
    static bool shows_tag(const std::string& line, const std::string& name) {
        // Nothing is drawn here: the layout is worked out again from the same text and name to
        // learn where the tag would stand, and the pixel there is then read from the window. The
        // name must be one that yields a tag, since layout.tag is used unchecked.
        auto layout = window::layout_dialogue_box(line, name, nullptr, std::nullopt);
        SDL_Color c = pixel(layout.tag->x + 4, layout.tag->y + 4);  // inside its black rim
        return c.r == 255 && c.g == 255 && c.b == 255;
    }
    // The path is relative, so the result depends on the working directory. A file that cannot be
    // opened gives an empty list, not an error.
    std::vector<std::string> transcript() const {
        std::ifstream in("data/text output.txt");
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
};

TEST_F(Lines, a_character_line_raises_only_its_first_character_and_logs_without_the_name) {
    player.gender = "female";
    // Three replacements happen in one line: "_he" follows the hero's gender, "_prince" becomes
    // the prince's name with his title, and "%p" becomes the hero's name. Sir Bertil's name may
    // turn up in the tag only, not in the spoken or the logged text.
    do_character(nullptr, "_he carries his sword for _prince, %p.", 1, 1, false, std::string("Sir Bertil"));
    EXPECT_EQ(spoken(), (std::vector<std::string>{"She carries his sword for Prince Tovrin, Aric."}));
    EXPECT_EQ(transcript(), (std::vector<std::string>{"She carries his sword for Prince Tovrin, Aric."}));
    EXPECT_TRUE(shows_tag("She carries his sword for Prince Tovrin, Aric.", "Sir Bertil"));

    do_character(nullptr, "no name here.");
    // The old name is passed on purpose: it makes the layout yield a tag position, and that spot
    // must not be white once a nameless line has been drawn.
    EXPECT_FALSE(shows_tag("No name here.", "Sir Bertil"));
}

TEST_F(Lines, a_line_goes_on_at_once_without_a_voice_engine_whatever_its_delay) {
    setup.enhanced_voicing = false;
    double start = game_clock::now();
    do_character(tables::piper_npc_voices["queen"], "Welcome.");
    // The clock is read before the call, so the bound of a twentieth of a second covers the whole
    // line, drawing included.
    EXPECT_LT(game_clock::now() - start, 0.05);

    // A voice entry that makes no voice is spoken the narrator's way, not a failure.
    setup.enhanced_voicing = true;
    // The queen's entry has four values, this one just the first, so no voice can be built from
    // it.
    do_character(Json::array({"only a path"}), "Still said.");
    EXPECT_EQ(spoken().back(), "Still said.");

    // The pause after a line belongs to a line the voice engine speaks, an ally's as anyone's.
    start = game_clock::now();
    // The voice is null here, so the flag set to true must not cost any time even though enhanced
    // voicing is on.
    do_character(nullptr, "Slowly.", 1, 1, true);
    EXPECT_LT(game_clock::now() - start, 0.05);
}

TEST_F(Lines, in_a_battle_the_line_is_shown_in_the_combat_screens_dialogue_area) {
    std::vector<std::pair<int, int>> asked;
    const SDL_Rect area{100, 700, 1000, 300};
    // The lambda holds references to this test's locals, so it may be called only while the test
    // body runs.
    window::combat_area_provider = [&](int w, int h) -> std::optional<SDL_Rect> {
        asked.push_back({w, h});
        return area;
    };
    // An enemy in player.enemies is enough to make the line count as spoken in battle; no fight
    // has to be started.
    player.enemies.push_back(std::make_shared<monster>(Json{{"name", "Slime"},
                                                            {"descriptions", {"A slime."}},
                                                            {"hp", 5},
                                                            {"ap", 1},
                                                            {"as", 1},
                                                            {"def", 1},
                                                            {"spells", Json::array()}}));
    do_character(nullptr, "Have at you!");
    // The count is asserted before asked[0] is read, since indexing an empty vector is undefined.
    // One line asks for its area exactly once.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], (std::pair<int, int>{1200, 1200}));
    ASSERT_TRUE(window::dialogue_box_rect);
    // The box has to begin at or below y 700, the top of the area handed out above.
    EXPECT_GE(window::dialogue_box_rect->y, area.y);
}

TEST_F(Lines, the_frame_has_no_nesting_count) {
    // Old text on the screen and a key still waiting give cutscene_begin() something to clear.
    window::render_text("Old words.");
    keys->press(SDLK_a);
    events::pump();
    cutscene_begin();
    EXPECT_TRUE(player.in_cutscene);
    EXPECT_TRUE(events::get().empty());  // pending keys were dropped
    const SDL_Color bg = window::dialogue_box_bg;
    // A pixel close to the window's corner shows that the background was painted over the window
    // and not just behind a box of text.
    const SDL_Color c = pixel(3, 3);
    EXPECT_TRUE(c.r == bg.r && c.g == bg.g && c.b == bg.b);
    // The frame is opened twice and closed once. If openings were counted, one would still be left
    // here and in_cutscene would stay true; the flag is simply switched off by the first end,
    // which also forgets the dialogue box.
    cutscene_begin();
    cutscene_end();
    EXPECT_FALSE(player.in_cutscene);
    EXPECT_FALSE(window::dialogue_box_rect.has_value());
}

TEST_F(Lines, a_voice_key_keeps_its_voice_for_the_memory_it_was_chosen_in) {
    Json chosen = Json::object();
    // The caller owns the memory: resolve_voice() notes its pick in the object passed in, so the
    // same object has to be handed over again to get the same voice.
    const Json guard = resolve_voice("guards", chosen);
    ASSERT_TRUE(guard.is_array());
    // A path in the first place proves that one voice was picked; had the pool itself come back,
    // guard[0] would be an array.
    EXPECT_EQ(guard[0], "piper/voices/g.onnx");
    // With an even draw on every call, ten matches in a row among three voices would come up about
    // once in 59049 runs, so a forgotten pick would hardly slip through.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(resolve_voice("guards", chosen), guard);
    // The guards' pick in the same memory does not disturb another key, and an entry that is a
    // single voice comes back whole.
    EXPECT_EQ(resolve_voice("queen", chosen), tables::piper_npc_voices["queen"]);

    // Fresh memories pick from the pool afresh, so some other guard speaks sooner or later.
    bool other = false;
    // The loop stops at the first different guard. Thirty tries make it practically certain that
    // one turns up, though the draw is random.
    for (int i = 0; i < 30 && !other; ++i) {
        Json fresh = Json::object();
        other = resolve_voice("guards", fresh) != guard;
    }
    EXPECT_TRUE(other);

    // The capture starts only now, so the exact comparison below covers the unknown key alone. The
    // null returned is the value do_character() takes for the narrator.
    LogCapture log;
    EXPECT_EQ(resolve_voice("dragon", chosen), nullptr);
    EXPECT_EQ(log.text(),
              "[story] voice 'dragon' is not in the voice cast; the line is spoken as the narrator\n");
}

TEST_F(Lines, a_list_cutscene_plays_each_kind_of_entry_inside_the_frame) {
    // With automatic scrolling off, the "talk" entry waits for a key by calling holdup with 0; the
    // "holdup" entry adds the 1.
    setup.auto_scroll = 0;
    std::vector<bool> framed;
    // This hook takes the place of the one in use, so it has to fill holdups itself besides noting
    // whether the frame is open.
    hooks::holdup = [&](int x) {
        holdups.push_back(x);
        framed.push_back(player.in_cutscene);
    };
    const double start = game_clock::now();
    // The entries are played in list order. The last one is of a kind that has no effect here and
    // must not stop the list or leave the frame open.
    cutscene(
        {character_entry(tables::piper_npc_voices["queen"], "Good night, %p.", 1, 1, false, "Queen Elowen"),
         {.kind = "talk", .args = {"The fire burns low."}},
         {.kind = "delay", .args = {400}},
         {.kind = "sound", .args = {"sfx/snoring.ogg", 0.5, 0.5}},
         {.kind = "music", .args = {"sfx/music/town.ogg"}},
         {.kind = "fadeout", .args = {1000}},
         {.kind = "music", .args = {"stop"}},
         {.kind = "holdup", .args = {1}},
         {.kind = "juggle", .args = {3}}});
    EXPECT_EQ(spoken(),
              (std::vector<std::string>{"Good night, Aric.", narrator_case("The fire burns low.")}));
    EXPECT_EQ(holdups, (std::vector<int>{0, 1}));
    EXPECT_EQ(framed, (std::vector<bool>{true, true}));
    // The "delay" entry counts in milliseconds and the clock in seconds, so 400 becomes 0.4.
    EXPECT_GE(game_clock::now() - start, 0.4);
    EXPECT_EQ(plays_of("sfx/snoring.ogg"), 1u);
    // The "stop" entry leaves no pair of its own, so the one track that was started is the whole
    // list.
    EXPECT_EQ(music, (std::vector<std::pair<std::optional<std::string>, int>>{{"sfx/music/town.ogg", -1}}));
    EXPECT_FALSE(player.in_cutscene);
}

TEST_F(Lines, a_nested_list_closes_the_frame_for_the_rest_of_the_outer_list) {
    std::vector<bool> framed;
    hooks::holdup = [&](int) { framed.push_back(player.in_cutscene); };
    // The nested list opens and closes the frame itself. Since openings are not counted, its end
    // closes the outer frame too: the first two holdups see true, the one after the nested list
    // sees false.
    CutsceneEntry nested{.kind = "cutscene"};
    nested.nested = {{.kind = "holdup", .args = {0}}};
    cutscene({{.kind = "holdup", .args = {0}}, nested, {.kind = "holdup", .args = {0}}});
    EXPECT_EQ(framed, (std::vector<bool>{true, true, false}));

    // An empty list still has to leave the frame closed behind it.
    cutscene({});
    EXPECT_FALSE(player.in_cutscene);
    EXPECT_TRUE(spoken().empty());

    LogCapture log;
    // A character entry with only a voice and a text lacks the rest of its arguments. It is logged
    // and passed over, so the call returns normally and the text is not spoken.
    cutscene({{.kind = "do_character", .args = {nullptr, "Too few."}}});
    EXPECT_NE(log.text().find("[story] list cutscene entry \"do_character\""), std::string::npos);
    EXPECT_TRUE(spoken().empty());
}

TEST_F(Lines, npc_and_ally_lines_are_spoken_as_the_story_speaks_a_character) {
    npc& marta = person("innkeep", "Marta", 0, {6, 5});
    marta.piper = nullptr;  // the narrator's way of speaking, as the screen reader has it
    marta.chat("a word from the innkeeper.");
    ally_entry wren = ally_entry::from_json({{"name", "Wren"}, {"gender", "female"}});
    // False stands for no voice of one's own just as null does for Marta above. Both lines then
    // take the same path, which for Marta shows in the raised first letter.
    wren.piper = PyValue(false);
    ally_speak(wren, "Rise and shine.");
    EXPECT_EQ(spoken(), (std::vector<std::string>{"A word from the innkeeper.", "Rise and shine."}));
    EXPECT_FALSE(player.in_cutscene);
}

}  // namespace
