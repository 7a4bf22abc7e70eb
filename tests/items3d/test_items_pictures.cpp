// The demo world in the 3D view with its people and things, taken through the screenshot: Emberwick's
// market and inn, and the throne room. Each picture goes to build/pictures/ for people to look at;
// the checks are that the things drawn change the picture where they stand and that the 2D screens
// come out over the view.
#include <SDL2/SDL_image.h>

#include "props/fixture_props.h"
#include "props/hanging_props.h"
#include "props/props.h"
#include "tests/items3d/items_fixture.h"
#include "window/window.h"
#include "window/raster.h"
#include "window/screen.h"

namespace items_test {
namespace {

class Pictures : public Items {
  protected:
    void SetUp() override {
        Items::SetUp();
        view3d::install_map_geometry(*r);
        props::register_furniture();
        props::register_hangings();
        fixture_props::register_fixtures();
        load_demo_world();
    }
    // The view from the hero's eyes at noon, through the screenshot, written as <name>.png and read
    // back.
    std::shared_ptr<SDL_Surface> shot(const std::string& name) {
        r->update(game_clock::now());
        const std::string path = (pictures() / (name + ".png")).string();
        EXPECT_TRUE(view3d::screenshot(*r, path));
        SDL_Surface* pic = IMG_Load(path.c_str());
        if (!pic) throw std::runtime_error("could not read " + path);
        SDL_Surface* conv = SDL_ConvertSurfaceFormat(pic, SDL_PIXELFORMAT_RGB24, 0);
        SDL_FreeSurface(pic);
        return std::shared_ptr<SDL_Surface>(conv, SDL_FreeSurface);
    }
    static SDL_Color at(const std::shared_ptr<SDL_Surface>& pic, int x, int y) {
        const auto* p = static_cast<const unsigned char*>(pic->pixels) + y * pic->pitch + x * 3;
        return SDL_Color{p[0], p[1], p[2], 255};
    }
    // How many pixels of the rectangle differ clearly between two pictures.
    static int changed(const std::shared_ptr<SDL_Surface>& a, const std::shared_ptr<SDL_Surface>& b, int x0 = 0,
                       int y0 = 0, int x1 = 320, int y1 = 200) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const SDL_Color p = at(a, x, y), q = at(b, x, y);
                if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 30) ++n;
            }
        return n;
    }
    std::size_t people() const {
        std::size_t n = 0;
        for (const auto& [k, rec] : r->items) n += rec.key.kind == "npc";
        return n;
    }
    int map_named(const std::string& name) const {
        for (std::size_t i = 0; i < world_list.size(); ++i)
            if (world_list[i].name() == name) return static_cast<int>(i);
        throw std::runtime_error("no map " + name);
    }
};

TEST_F(Pictures, emberwick_market_shows_its_people_standing_among_its_things) {
    play(map_named("Emberwick"), {17, 3}, "up");
    const auto with = shot("items_emberwick_market");
    EXPECT_GE(people(), 4u) << "Dame Perrin, Pell, Lina, Watchman Dunstan and more within range";
    r->item_root.hide();
    const auto bare = shot("items_emberwick_market_bare");
    r->item_root.show();
    EXPECT_GT(changed(with, bare), 1500) << "the people and things stand out of the bare map";
}

TEST_F(Pictures, the_inn_drummer_sits_at_her_kit_and_the_fiddler_stands_by) {
    play(map_named("Emberwick"), {10, 20}, "downleft");
    frame(0.0);
    npc* wren = nullptr;
    for (npc* n : npc_list)
        if (n->name == "Wren the drummer") wren = n;
    ASSERT_NE(wren, nullptr);
    view3d::ItemRecord* w = rec(*wren);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->person.fig->play_kind, "drumsticks");
    EXPECT_TRUE(w->person.fig->station);
    // The kit covers 7..8 x 15..16; its stool is half a tile behind its middle.
    EXPECT_NEAR(std::hypot(w->node.pos().x() - 7.5, w->node.pos().y() - 15.5), 0.5, 1e-9);
    const auto with = shot("items_emberwick_inn");
    r->item_root.hide();
    const auto bare = shot("items_emberwick_inn_bare");
    r->item_root.show();
    EXPECT_GT(changed(with, bare), 800);
}

TEST_F(Pictures, the_throne_room_shows_the_queen_and_her_court) {
    play(map_named("Throne room"), {5, 3}, "up");
    const auto with = shot("items_throne_room");
    EXPECT_GE(people(), 2u);
    r->item_root.hide();
    const auto bare = shot("items_throne_room_bare");
    r->item_root.show();
    EXPECT_GT(changed(with, bare, 100, 40, 220, 200), 800) << "the queen ahead";
}

TEST_F(Pictures, the_screenshot_shows_the_2d_screens_over_the_view) {
    play(map_named("Emberwick"), {17, 3}, "up");
    const auto view = shot("items_screenshot_view");
    screen::set_game_window(view3d::overlay);
    SDL_FillRect(view3d::overlay.get(), nullptr, 0);
    window::render_text("Welcome to Emberwick.", std::string("Dame Perrin"));
    view3d::painted();
    const auto boxed = shot("items_screenshot_dialogue");
    EXPECT_LT(changed(view, boxed, 0, 30, 16, 190), 50) << "the view still shows beside the box";
    EXPECT_GT(changed(view, boxed), 2000) << "the dialogue box over the view";

    window::render_menu_screen({"Resume", "Save", "Quit"}, 0, std::string("Paused."));
    view3d::painted();
    const auto menu = shot("items_screenshot_menu");
    const SDL_Color c = at(menu, 4, 100);
    EXPECT_EQ(c.r, window::color_mirthwick.r);
    EXPECT_EQ(c.g, window::color_mirthwick.g);
    EXPECT_EQ(c.b, window::color_mirthwick.b);
    EXPECT_GT(changed(menu, view), 20000) << "the menu drawn since the last frame is in the picture";
}

}  // namespace
}  // namespace items_test
