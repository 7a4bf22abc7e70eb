/*
 * Checks where the dialogue box lands, how its text is sized and wrapped, and which pixels reach
 * the window. layout_dialogue_box gives the numbers; render_text and clear_dialogue_box are then
 * judged by single pixels of screen::game_window(). The window module keeps its state in globals:
 * use_3d, combat_area_provider and dialogue_box_rect, which drawing sets and clearing empties. The
 * fixture installs the doubles before each case, so a case that wants the 3D view or a battle must
 * set that up before it asks for a layout.
 */
#include <gtest/gtest.h>

#include "window/window.h"
#include "window_test_support.h"

namespace {

using test_support::same_colour;

using test_support::blue;
using test_support::white;
using test_support::black;

bool rect_is(const SDL_Rect& r, int x, int y, int w, int h) {
    return r.x == x && r.y == y && r.w == w && r.h == h;
}

class DialogueBox : public ::testing::Test {
  protected:
    void SetUp() override { test_support::use_doubles(); }
    // The flag picks the strip layout and the overlay gives the w by h surface it is measured
    // against, so both must be in place before a layout or a drawing.
    void use_3d_view(int w, int h) {
        window::use_3d = true;
        test_support::use_overlay(w, h);
    }
    test_support::GameFolder folder;
};

TEST_F(DialogueBox, fills_the_flat_window_less_its_margins) {
    window::DialogueLayout d =
        window::layout_dialogue_box("Welcome, traveller.", std::nullopt, nullptr, std::nullopt);
    // The flat window is 1200 by 1200, so a margin of 20 on every side leaves 1160. Text starts 18
    // further in, at 20 + 18 = 38, and the same inset at the bottom leaves 1160 - 2 * 18 = 1124
    // for the lines.
    EXPECT_TRUE(rect_is(d.region, 20, 20, 1160, 1160));
    EXPECT_TRUE(rect_is(d.box, 20, 20, 1160, 1160));
    EXPECT_EQ(d.text_top, 38);
    EXPECT_EQ(d.available_h, 1124);
    EXPECT_EQ(d.name_font_size, 22);
    EXPECT_EQ(d.font_size, 28);

    window::render_text("Welcome, traveller.");
    SDL_Surface* win = screen::game_window();
    // The white edge covers columns 20 to 22, and 23 is the first column of the fill. Row 600 is
    // far below the single line of text, so no letter can touch these samples.
    EXPECT_TRUE(same_colour(raster::get_pixel(win, 20, 600), white));
    EXPECT_TRUE(same_colour(raster::get_pixel(win, 22, 600), white));
    EXPECT_TRUE(same_colour(raster::get_pixel(win, 23, 600), blue));
    EXPECT_TRUE(test_support::anything_drawn(win, SDL_Rect{38, 38, 400, d.line_height}, blue));
    ASSERT_TRUE(window::dialogue_box_rect);
    EXPECT_TRUE(rect_is(*window::dialogue_box_rect, 20, 20, 1160, 1160));
}

TEST_F(DialogueBox, sits_as_a_strip_at_the_bottom_of_the_3d_view) {
    use_3d_view(1600, 1000);
    raster::Surface portrait = raster::make_surface(140, 140, false);
    raster::fill(portrait.get(), SDL_Color{200, 0, 0, 255});

    window::DialogueLayout narrator =
        window::layout_dialogue_box("The gate creaks.", std::nullopt, nullptr, std::nullopt);
    // The strip keeps the margin of 20 at the sides and the bottom: 620 + 360 = 980 = 1000 - 20.
    // Without a portrait the box fills the whole region.
    EXPECT_TRUE(rect_is(narrator.region, 20, 620, 1560, 360));
    EXPECT_TRUE(rect_is(narrator.box, 20, 620, 1560, 360));
    EXPECT_EQ(narrator.name_font_size, 18);
    EXPECT_EQ(narrator.font_size, 24);

    window::DialogueLayout with_face =
        window::layout_dialogue_box("Halt!", std::nullopt, portrait.get(), std::nullopt);
    // The portrait and a gap of 18 come off the left of the region: the box starts at 20 + 140 +
    // 18 = 178 and keeps 1560 - 158 = 1402 of the width.
    EXPECT_EQ(with_face.portrait_size, 140);
    EXPECT_EQ(with_face.box.x, 178);
    EXPECT_EQ(with_face.box.w, 1402);

    // During a battle the combat screen says where the box goes.
    window::combat_area_provider = [](int w, int h) -> std::optional<SDL_Rect> {
        // The provider is handed the size of the whole view, not of the strip. If it were never
        // asked, these two checks would not run, but the region below would come out at 620
        // instead of 702.
        EXPECT_EQ(w, 1600);
        EXPECT_EQ(h, 1000);
        return SDL_Rect{20, 702, 1560, 160};
    };
    window::DialogueLayout battle =
        window::layout_dialogue_box("Strike!", std::nullopt, portrait.get(), std::nullopt);
    EXPECT_TRUE(rect_is(battle.region, 20, 702, 1560, 160));
    // In an area 160 high the portrait's frame shrinks to 160 - 32 = 128, and the box moves left
    // with it, to 20 + 128 + 18 = 166.
    EXPECT_EQ(battle.portrait_size, 128);
    EXPECT_EQ(battle.box.x, 166);

    // Outside a battle the provider gives nothing and the strip is used.
    window::combat_area_provider = [](int, int) -> std::optional<SDL_Rect> { return std::nullopt; };
    EXPECT_TRUE(rect_is(window::layout_dialogue_box("Calm.", std::nullopt, nullptr, std::nullopt).region,
                        20, 620, 1560, 360));
}

TEST_F(DialogueBox, the_3d_box_is_translucent_and_clearing_it_shows_the_scene_again) {
    use_3d_view(1600, 1000);
    window::render_text("Dusk falls.");
    SDL_Surface* win = screen::game_window();
    // Row 960 is inside the strip but well below the one line of text, so this is the bare fill.
    // Row 300 is above the strip and must stay fully transparent, or the scene behind would be
    // hidden.
    SDL_Color inside = raster::get_pixel(win, 800, 960);
    EXPECT_EQ(inside.a, 226);
    EXPECT_EQ(inside.b, 190);
    EXPECT_EQ(raster::get_pixel(win, 800, 300).a, 0);

    window::clear_dialogue_box();
    // Over the 3D scene clearing has to leave alpha 0; a coat of blue, as in the flat window,
    // would cover the scene. The corner at 20, 620 shows that the edge goes as well as the fill.
    EXPECT_TRUE(same_colour(raster::get_pixel(win, 800, 960), SDL_Color{0, 0, 0, 0}));
    EXPECT_TRUE(same_colour(raster::get_pixel(win, 20, 620), SDL_Color{0, 0, 0, 0}));
    EXPECT_FALSE(window::dialogue_box_rect);
}

TEST_F(DialogueBox, the_flat_window_ignores_the_combat_area_but_takes_a_passed_area) {
    window::combat_area_provider = [](int, int) -> std::optional<SDL_Rect> {
        // The empty answer alone would not reveal a call, since the layout could come out the
        // same, so the call itself is made a failure.
        ADD_FAILURE() << "consulted in the flat window";
        return std::nullopt;
    };
    EXPECT_TRUE(rect_is(window::layout_dialogue_box("x", std::nullopt, nullptr, std::nullopt).region, 20,
                        20, 1160, 1160));
    // A passed area becomes the region as it stands, with no margin of 20 taken off.
    EXPECT_TRUE(rect_is(
        window::layout_dialogue_box("x", std::nullopt, nullptr, SDL_Rect{100, 800, 900, 300}).region, 100,
        800, 900, 300));
}

TEST_F(DialogueBox, a_name_tag_sits_in_the_top_left_of_the_box) {
    window::DialogueLayout empty_name =
        window::layout_dialogue_box("Hello.", std::string(), nullptr, std::nullopt);
    // An empty name counts as no name: there is no tag, and the text starts at the plain inset.
    EXPECT_FALSE(empty_name.tag);
    EXPECT_EQ(empty_name.text_top, 20 + 18);

    window::DialogueLayout d =
        window::layout_dialogue_box("Hello.", std::string("Hilda"), nullptr, std::nullopt);
    ASSERT_TRUE(d.tag);
    raster::Size name = raster::text_size(window::get_font(22), "Hilda");
    // The tag starts at the text inset and leaves 8 pixels around the name on each side, hence the
    // 16. The name is measured at 22, the name size of the flat window, and the text follows 6
    // pixels below the tag.
    EXPECT_TRUE(rect_is(*d.tag, 38, 38, name.w + 16, name.h + 16));
    EXPECT_EQ(d.text_top, 38 + d.tag->h + 6);

    window::render_text("Hello.", std::string("Hilda"));
    SDL_Surface* win = screen::game_window();
    EXPECT_TRUE(same_colour(raster::get_pixel(win, 38, 38), black));
    EXPECT_TRUE(same_colour(raster::get_pixel(win, 39, 39), black));
    EXPECT_TRUE(same_colour(raster::get_pixel(win, 41, 41), white));
    EXPECT_TRUE(test_support::anything_drawn(win, SDL_Rect{46, 46, name.w, name.h}, white));
}

TEST_F(DialogueBox, keeps_empty_paragraphs_as_empty_lines) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // Every line break ends a paragraph and blank paragraphs are kept, so a lone break gives two
    // empty lines. A paragraph of spaces comes out empty too.
    for (const Case& c : {Case{"First.\n\nSecond.", {"First.", "", "Second."}}, Case{"\n", {"", ""}},
                          Case{"  \nend", {"", "end"}}}) {
        EXPECT_EQ(window::layout_dialogue_box(c.text, std::nullopt, nullptr, std::nullopt).lines, c.lines)
            << c.text;
    }
    window::render_text("\n");
    EXPECT_TRUE(window::dialogue_box_rect);
}

TEST_F(DialogueBox, shrinks_the_text_until_it_fits_and_stops_at_fourteen) {
    std::string story;
    for (int i = 0; i < 120; ++i) story += "The road winds on past the mill. ";
    window::DialogueLayout d = window::layout_dialogue_box(story, std::nullopt, nullptr, std::nullopt);
    // The size leaves its start of 28, stays even and ends at one where all lines fit the
    // available height.
    EXPECT_LT(d.font_size, 28);
    EXPECT_GE(d.font_size, 14);
    EXPECT_EQ(d.font_size % 2, 0);
    EXPECT_LE(static_cast<int>(d.lines.size()) * d.line_height, d.available_h);

    std::string saga;
    for (int i = 0; i < 3000; ++i) saga += "On and on. ";
    window::DialogueLayout s = window::layout_dialogue_box(saga, std::nullopt, nullptr, std::nullopt);
    // At the floor of 14 the text may still be too long. Then all lines stay in the layout, and
    // lines_drawn says how many of them get painted.
    EXPECT_EQ(s.font_size, 14);
    EXPECT_LT(s.lines_drawn, static_cast<int>(s.lines.size()));
    int last_top = s.text_top + (s.lines_drawn - 1) * s.line_height;
    // Together the two checks pin lines_drawn to the largest count that fits: the last line ends
    // above the inset of 18, and one more would cross it. With a line height of 20 the limit is
    // 1180 - 18 - 20 = 1142, so the last top must lie from 1123 to 1142.
    EXPECT_LE(last_top, s.box.y + s.box.h - 18 - s.line_height);
    EXPECT_GT(last_top + s.line_height, s.box.y + s.box.h - 18 - s.line_height);
    window::render_text(saga);
}

TEST_F(DialogueBox, a_small_window_starts_below_fourteen_and_does_not_shrink) {
    screen::set_mode(500, 500, screen::Mode::resizable);
    std::string story;
    for (int i = 0; i < 200; ++i) story += "Rain again. ";
    window::DialogueLayout d = window::layout_dialogue_box(story, std::nullopt, nullptr, std::nullopt);
    // The starting size follows the window, and here it is already under the floor of 14. The long
    // text must neither shrink it further nor lift it to 14.
    EXPECT_EQ(d.font_size, 12);
}

TEST_F(DialogueBox, a_narrow_box_still_wraps_at_twenty_characters) {
    window::DialogueLayout d =
        window::layout_dialogue_box("Twenty characters at the very least are kept on every line",
                                      std::nullopt, nullptr, SDL_Rect{0, 0, 80, 600});
    ASSERT_GT(d.lines.size(), 1u);
    // A box 80 pixels wide has no room for 20 characters, yet the wrap width does not go below
    // that. This line is exactly 20 long, and the next word would make it 24.
    EXPECT_EQ(d.lines[0], "Twenty characters at");
}

TEST_F(DialogueBox, a_portrait_is_framed_and_drawn_whole_past_its_frame) {
    use_3d_view(1600, 1000);
    window::combat_area_provider = [](int, int) -> std::optional<SDL_Rect> {
        return SDL_Rect{20, 702, 1560, 160};
    };
    raster::Surface portrait = raster::make_surface(140, 140, false);
    raster::fill(portrait.get(), SDL_Color{200, 0, 0, 255});
    window::render_text("Strike!", std::nullopt, portrait.get());
    SDL_Surface* win = screen::game_window();
    // The frame is 128 wide, so its right edge is column 20 + 127 = 147. The picture keeps its own
    // 140 pixels and is not scaled, so column 155, past the frame, still shows its red.
    EXPECT_TRUE(same_colour(raster::get_pixel(win, 20, 702), white));
    EXPECT_TRUE(same_colour(raster::get_pixel(win, 20 + 127, 760), white));
    EXPECT_TRUE(same_colour(raster::get_pixel(win, 20 + 135, 760), SDL_Color{200, 0, 0, 255}));
    ASSERT_TRUE(window::dialogue_box_rect);
    // The remembered rectangle is the whole region with the portrait, not just the box beside it,
    // so that clearing can cover both.
    EXPECT_TRUE(rect_is(*window::dialogue_box_rect, 20, 702, 1560, 160));
}

TEST_F(DialogueBox, clearing_paints_blue_once_and_restores_nothing) {
    SDL_Surface* win = screen::game_window();
    raster::fill(win, SDL_Color{0, 120, 0, 255});
    window::render_text("Gone soon.", std::nullopt, nullptr, SDL_Rect{100, 100, 400, 200});
    // Counted after the drawing, so the final check sees the frames of the two clears alone: one
    // for the first, none for the second, which finds no box left.
    int frames = screen::presented_frames();
    window::clear_dialogue_box();
    EXPECT_TRUE(same_colour(raster::get_pixel(win, 300, 200), blue));
    // The green outside the box is untouched, while the green that was under it is not brought
    // back.
    EXPECT_TRUE(same_colour(raster::get_pixel(win, 50, 50), SDL_Color{0, 120, 0, 255}));
    window::clear_dialogue_box();
    EXPECT_EQ(screen::presented_frames(), frames + 1);
}

}  // namespace
