/*
 * Checks the menu screen twice over: as numbers from layout_menu_screen, and as pixels after
 * render_menu_screen has drawn into the game window. Several tests take the rectangles of the
 * computed layout and probe the drawn window at those places, so layout and drawing have to agree.
 * The window, its size and the count of presented frames are shared state that the calls change,
 * so a test sets the size before it asks for a layout. The last test covers the menu depth count,
 * which also decides whether dialogue text is shown.
 */
#include <gtest/gtest.h>

#include "window/window.h"
#include "window_test_support.h"

namespace {

using test_support::anything_drawn;
using test_support::same_colour;

using test_support::blue;
using test_support::white;

// Names count from 1 while the chosen index counts from 0, so index 10 is "Entry 11". With n = 0
// the list is empty.
std::vector<std::string> entries(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back("Entry " + std::to_string(i + 1));
    return out;
}

// GoogleTest builds a new fixture for each test, and members are constructed before SetUp runs, so
// the game folder exists by the time the doubles are switched on.
class MenuScreen : public ::testing::Test {
  protected:
    void SetUp() override { test_support::use_doubles(); }
    test_support::GameFolder folder;
};

TEST_F(MenuScreen, lays_out_the_design_window_as_the_worked_example) {
    // The expected numbers fit a 1200 x 1200 window: the border leaves 20 pixels on each side
    // (1200 - 2 * 20 = 1160), and the content starts 30 pixels further in vertically (20 + 30 =
    // 50) and 40 horizontally (20 + 40 = 60).
    window::MenuLayout m = window::layout_menu_screen(entries(5), 0, std::nullopt, nullptr);
    EXPECT_EQ(m.border.x, 20);
    EXPECT_EQ(m.border.y, 20);
    EXPECT_EQ(m.border.w, 1160);
    EXPECT_EQ(m.border.h, 1160);
    EXPECT_EQ(m.content_top, 50);
    EXPECT_EQ(m.content_bottom, 1130);
    EXPECT_EQ(m.content_left, 60);
    EXPECT_EQ(m.content_right, 1140);
    EXPECT_EQ(m.center_x, 600);
    EXPECT_EQ(m.counter_bottom, 1168);
    EXPECT_EQ(m.list_top, 50);
    // At the design size the font scale is 1, which is why later tests may measure with
    // get_font(26) and get_font(30) directly.
    EXPECT_EQ(window::scaled_font_size(30), 30);
    EXPECT_EQ(window::scaled_font_size(26), 26);
    EXPECT_EQ(window::scaled_font_size(18), 18);

    window::render_menu_screen(entries(5), 0);
    SDL_Surface* win = screen::game_window();
    EXPECT_TRUE(same_colour(raster::get_pixel(win, 5, 5), blue));
    EXPECT_TRUE(same_colour(raster::get_pixel(win, 20, 20), white));
    // The border is four pixels thick: columns 20 to 23 are white and column 24 is background
    // again. Its last pixel is 20 + 1160 - 1 = 1179.
    EXPECT_TRUE(same_colour(raster::get_pixel(win, 23, 600), white));
    EXPECT_TRUE(same_colour(raster::get_pixel(win, 24, 600), blue));
    EXPECT_TRUE(same_colour(raster::get_pixel(win, 1179, 1179), white));
    // Computing the layout must not present a frame; one render presents exactly one.
    EXPECT_EQ(screen::presented_frames(), 1);
}

TEST_F(MenuScreen, scrolls_a_long_list_with_markers_and_counter) {
    struct Case {
        int counter;
        int first, last;
        bool above, below;
        const char* counter_text;
    };
    // With 20 entries and 8 rows the first visible index is the chosen one minus 4, held between 0
    // and 20 - 8 = 12. So 0 gives 0, 10 gives 6, and 19 would give 15 but is held at 12.
    for (Case c : {Case{0, 0, 7, false, true, "1 of 20"}, Case{10, 6, 13, true, true, "11 of 20"},
                   Case{19, 12, 19, true, false, "20 of 20"}}) {
        SCOPED_TRACE(c.counter);
        window::MenuLayout m = window::layout_menu_screen(entries(20), c.counter, std::nullopt, nullptr);
        ASSERT_EQ(m.visible_rows, 8);
        // This has to stop the test on failure, because front(), back() and rows[4] below need a
        // full list of rows.
        ASSERT_EQ(m.rows.size(), 8u);
        EXPECT_EQ(m.rows.front().index, c.first);
        EXPECT_EQ(m.rows.back().index, c.last);
        EXPECT_EQ(m.more_above_y.has_value(), c.above);
        EXPECT_EQ(m.more_below_y.has_value(), c.below);
        EXPECT_EQ(m.counter_text, c.counter_text);

        window::render_menu_screen(entries(20), c.counter);
        SDL_Surface* win = screen::game_window();
        // The strip between the top of the content and the first row, where the upper marker is
        // drawn. It must stay plain blue when nothing is hidden above.
        SDL_Rect above_line{m.content_left, m.content_top, m.content_right - m.content_left,
                            m.rows.front().rect.y - m.content_top};
        EXPECT_EQ(anything_drawn(win, above_line, blue), c.above);
        int after_rows = m.rows.back().rect.y + m.row_h;
        SDL_Rect below_line{m.content_left, after_rows, m.content_right - m.content_left, 40};
        EXPECT_EQ(anything_drawn(win, below_line, blue), c.below);
        // A strip 200 pixels wide around the centre at x = 600, ending at the counter's bottom
        // edge.
        SDL_Rect counter_area{500, m.counter_bottom - 25, 200, 25};
        EXPECT_TRUE(anything_drawn(win, counter_area, blue));

        // The highlight is a white bar behind the chosen entry; the others have none.
        for (const auto& row : m.rows) {
            // Sampled near the right end, well past the short entry text, so a glyph cannot be
            // mistaken for the bar.
            SDL_Color right_end =
                raster::get_pixel(win, row.rect.x + row.rect.w - 10, row.rect.y + row.rect.h / 2);
            EXPECT_EQ(same_colour(right_end, white), row.index == c.counter) << row.index;
            // Both prefixes are two characters long, so choosing an entry does not change how much
            // of its text fits.
            EXPECT_EQ(row.text.substr(0, 2), row.index == c.counter ? "> " : "  ");
        }
        // Away from the ends the chosen entry sits in the fifth row.
        if (c.counter == 10) {
            EXPECT_TRUE(m.rows[4].selected);
        }
    }
}

TEST_F(MenuScreen, short_and_empty_lists_get_three_rows_and_no_markers) {
    window::MenuLayout two = window::layout_menu_screen(entries(2), 0, std::nullopt, nullptr);
    // visible_rows is the room for rows, not the number filled: it stays at 3 while rows holds
    // just the two entries.
    EXPECT_EQ(two.visible_rows, 3);
    EXPECT_EQ(two.rows.size(), 2u);
    EXPECT_FALSE(two.more_above_y || two.more_below_y);
    EXPECT_EQ(two.counter_text, "1 of 2");

    window::MenuLayout none = window::layout_menu_screen({}, 0, std::nullopt, nullptr);
    EXPECT_TRUE(none.rows.empty());
    EXPECT_FALSE(none.more_above_y || none.more_below_y);
    // The counter shows the index plus one even for an empty list, hence "1 of 0".
    EXPECT_EQ(none.counter_text, "1 of 0");
    // Passes if drawing an empty list neither crashes nor throws.
    window::render_menu_screen({}, 0);
}

TEST_F(MenuScreen, a_small_window_still_shows_three_rows_and_a_tall_one_at_most_eight) {
    screen::set_mode(300, 160, screen::Mode::resizable);
    window::MenuLayout small = window::layout_menu_screen(entries(6), 0, std::nullopt, nullptr);
    EXPECT_EQ(small.visible_rows, 3);
    // The minimum of three rows wins over the available height, so the last row runs past the
    // bottom of the content here.
    EXPECT_GT(small.rows.back().rect.y + small.rows.back().rect.h, small.content_bottom);
    window::render_menu_screen(entries(6), 0);

    screen::set_mode(1200, 3000, screen::Mode::resizable);
    EXPECT_EQ(window::layout_menu_screen(entries(30), 0, std::nullopt, nullptr).visible_rows, 8);
}

TEST_F(MenuScreen, cuts_entries_that_are_too_wide) {
    std::string long_entry(200, 'w');
    window::MenuLayout m = window::layout_menu_screen({long_entry, "Short"}, 1, std::nullopt, nullptr);
    const std::string& cut = m.rows[0].text;
    // Guards the substr below: with fewer than three bytes, size() - 3 would wrap round to a huge
    // value.
    ASSERT_GE(cut.size(), 3u);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    TTF_Font* row_font = window::get_font(26);
    EXPECT_LE(raster::text_width(row_font, cut), m.content_right - m.content_left - 16);
    // Putting one more "w" back must overflow the limit of 1140 - 60 - 16 = 1064 pixels, which
    // proves the cut keeps as much text as fits.
    EXPECT_GT(raster::text_width(row_font, cut.substr(0, cut.size() - 3) + "w..."),
              m.content_right - m.content_left - 16);
    EXPECT_EQ(m.rows[1].text, "> Short");

    // Too narrow for anything: the prefix, one character and the dots remain.
    screen::set_mode(140, 400, screen::Mode::resizable);
    // "É" takes two bytes in UTF-8, so "> É..." shows that the cut counts characters and does not
    // split one in the middle.
    window::MenuLayout narrow = window::layout_menu_screen({"Ébène", "Other"}, 0, std::nullopt, nullptr);
    EXPECT_EQ(narrow.rows[0].text, "> É...");
    EXPECT_EQ(narrow.rows[1].text, "  O...");
}

TEST_F(MenuScreen, a_prompt_is_wrapped_as_one_paragraph_above_a_separator) {
    // An empty prompt behaves like no prompt: there is no separator and the list starts at the top
    // of the content.
    window::MenuLayout none = window::layout_menu_screen(entries(3), 0, std::string(), nullptr);
    EXPECT_FALSE(none.separator_y);
    EXPECT_EQ(none.list_top, none.content_top);

    window::MenuLayout m =
        window::layout_menu_screen(entries(3), 0, std::string("Choose\nwisely"), nullptr);
    // The line break in the prompt becomes a space, so the two words share one line.
    ASSERT_EQ(m.prompt_lines.size(), 1u);
    EXPECT_EQ(m.prompt_lines[0], "Choose wisely");
    int lh = raster::line_height(window::get_font(30));
    ASSERT_TRUE(m.separator_y);
    EXPECT_EQ(*m.separator_y, 50 + lh + 10);
    EXPECT_EQ(m.list_top, *m.separator_y + 20);

    std::string words;
    for (int i = 0; i < 40; ++i) words += "forward ";
    window::MenuLayout wrapped = window::layout_menu_screen(entries(3), 0, words, nullptr);
    // The width of "M" stands for every character, which relies on a fixed-width font. The text is
    // plain ASCII, so bytes and characters are the same count.
    int char_w = raster::text_width(window::get_font(30), "M");
    for (const auto& line : wrapped.prompt_lines)
        EXPECT_LE(static_cast<int>(line.size()), (1140 - 60) / char_w);
    EXPECT_GT(wrapped.prompt_lines.size(), 1u);
}

TEST_F(MenuScreen, a_tall_portrait_pushes_the_list_down_and_the_separator_crosses_it) {
    raster::Surface portrait = raster::make_surface(120, 300, false);
    raster::fill(portrait.get(), SDL_Color{200, 0, 0, 255});
    window::MenuLayout m =
        window::layout_menu_screen(entries(4), 0, std::string("Who goes there?"), portrait.get());
    ASSERT_TRUE(m.portrait);
    EXPECT_EQ(m.portrait->x + m.portrait->w, 1150);
    EXPECT_EQ(m.portrait->y, 40);
    EXPECT_EQ(m.title_right, m.portrait->x - 30);
    // The portrait ends at 40 + 300 = 340, lower than the one-line prompt, so the portrait decides
    // where the list starts: 360.
    EXPECT_EQ(m.list_top, 40 + 300 + 20);

    window::render_menu_screen(entries(4), 0, std::string("Who goes there?"), portrait.get());
    SDL_Surface* win = screen::game_window();
    EXPECT_TRUE(same_colour(raster::get_pixel(win, m.portrait->x + 10, m.portrait->y + 150),
                            SDL_Color{200, 0, 0, 255}));
    // White inside the portrait means the separator is drawn after it; the other order would leave
    // red here.
    EXPECT_TRUE(same_colour(raster::get_pixel(win, m.portrait->x + 10, *m.separator_y), white));
}

TEST_F(MenuScreen, menu_mode_counts_open_menus_and_silences_the_dialogue_box) {
    window::set_menu_mode(false);
    EXPECT_EQ(window::menu_mode_depth, 0);
    // Two opens and one close leave a depth of 1, so an inner menu that closes does not end menu
    // mode for the outer one.
    window::set_menu_mode(true);
    window::set_menu_mode(true);
    window::set_menu_mode(false);
    EXPECT_EQ(window::menu_mode_depth, 1);

    int frames = screen::presented_frames();
    // While a menu is open the call must neither set a dialogue box nor present a frame.
    window::render_text("Heard, not seen.");
    EXPECT_FALSE(window::dialogue_box_rect);
    EXPECT_EQ(screen::presented_frames(), frames);
}

}  // namespace
