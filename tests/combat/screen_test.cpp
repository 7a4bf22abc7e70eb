// The combat screen: the worked rectangles of both forms, the dialogue area and its provider, the
// flat rows' portraits and marks, and the heads-up layer's plates and panels over the 3D scene.
#include "combat/screen.h"
#include "tests/support/enemy_portrait.h"
#include "tests/combat/combat_fixture.h"
#include "tests/support/demo_world.h"

using namespace combat_test;
using namespace gravindor;

namespace {

bool same(SDL_Color a, SDL_Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}
bool same_rgb(SDL_Color a, SDL_Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}
std::string rect_text(const SDL_Rect& r) {
    return std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.w) + ", " +
           std::to_string(r.h);
}

constexpr SDL_Color kWhite{255, 255, 255, 255};
constexpr SDL_Color kBackground{10, 10, 20, 255};
constexpr SDL_Color kPlain{200, 200, 200, 120};
constexpr SDL_Color kClear{0, 0, 0, 0};

class Screen : public Combat {
  protected:
    void TearDown() override {
        window::use_3d = false;
        Combat::TearDown();
    }
};

TEST_F(Screen, the_worked_rectangles_of_both_forms) {
    struct Case {
        int w, h;
        bool in_3d;
        const char *enemy, *party, *dialogue;
    };
    for (const Case& c :
         {Case{1200, 1200, false, "0, 20, 1200, 420", "0, 840, 1200, 350", "20, 460, 1160, 360"},
          Case{800, 600, false, "0, 20, 800, 210", "0, 420, 800, 170", "20, 250, 760, 150"},
          Case{1600, 1000, true, "0, 12, 1600, 44", "0, 882, 1600, 108", "20, 702, 1560, 160"},
          Case{1920, 1080, true, "0, 12, 1920, 44", "0, 962, 1920, 108", "20, 770, 1880, 172"}}) {
        window::use_3d = c.in_3d;
        auto [enemy, party] = combat_screen_areas(c.w, c.h);
        EXPECT_EQ(rect_text(enemy), c.enemy) << c.w << " x " << c.h;
        EXPECT_EQ(rect_text(party), c.party) << c.w << " x " << c.h;
        EXPECT_EQ(rect_text(combat_dialogue_area(c.w, c.h)), c.dialogue) << c.w << " x " << c.h;
    }
}

TEST_F(Screen, a_window_too_short_still_gets_a_dialogue_area_1_pixel_tall) {
    for (bool in_3d : {false, true}) {
        window::use_3d = in_3d;
        EXPECT_EQ(combat_dialogue_area(300, 60).h, 1);
    }
}

TEST_F(Screen, the_provider_answers_only_while_a_battle_is_on) {
    ASSERT_TRUE(window::combat_area_provider);
    EXPECT_FALSE(window::combat_area_provider(1200, 1200));
    add_enemy(monster_record("Rat", 10));
    std::optional<SDL_Rect> area = window::combat_area_provider(1200, 1200);
    ASSERT_TRUE(area);
    EXPECT_EQ(rect_text(*area), "20, 460, 1160, 360");
}

TEST_F(Screen, the_flat_rows_place_portraits_by_slot_and_frame_the_active_one) {
    monster_ptr middle;
    for (const char* name : {"Rat", "Bat", "Newt"}) {
        monster_ptr m = add_enemy(monster_record(name, 10));
        if (std::string(name) == "Bat") middle = m;
    }
    add_enemy(monster_record("Toad", 10))->hp[0] = 0;
    player.allies.push_back(std::make_shared<monster>(monster_record("Wren", 10), "ally", false));
    player.allies.push_back(std::make_shared<monster>(monster_record("Gone", 10), "ally", false));
    player.allies.back()->hp[0] = -2;

    render_combat_screen(fighter(middle));
    SDL_Surface* s = screen::last_presented();
    ASSERT_TRUE(s);
    // Three enemy slots of 400 with portraits 188 on a side: the middle one's frame starts 5 pixels
    // out from its portrait at 600 - 94.
    EXPECT_TRUE(same_rgb(raster::get_pixel(s, 501, 110), kWhite));
    EXPECT_TRUE(same_rgb(raster::get_pixel(s, 698, 110), kWhite));
    EXPECT_TRUE(same_rgb(raster::get_pixel(s, 499, 110), kBackground));
    EXPECT_TRUE(same_rgb(raster::get_pixel(s, 700, 110), kBackground));
    EXPECT_TRUE(same_rgb(raster::get_pixel(s, 5, 600), kBackground));
    EXPECT_FALSE(same_rgb(raster::get_pixel(s, 200, 110), kBackground))
        << "the first portrait, centred at 200";

    render_combat_screen(fighter(player));
    s = screen::last_presented();
    // The hero and one living ally: slots of 600, portraits 105 on a side from y 840.
    EXPECT_TRUE(same_rgb(raster::get_pixel(s, 300 - 52 - 5, 880), kWhite));
    EXPECT_TRUE(same_rgb(raster::get_pixel(s, 300 - 52 - 5 + 114, 880), kWhite));
    EXPECT_FALSE(same_rgb(raster::get_pixel(s, 900, 880), kBackground)) << "the ally's portrait at 900";
    EXPECT_TRUE(same_rgb(raster::get_pixel(s, 501, 110), kBackground)) << "no enemy is active now";
}

// In the flat window every monster of the demo world, made as a fight makes it, shows the portrait
// of what it looks like, never the grey blob of a monster nobody knows.
TEST_F(Screen, every_demo_monster_shows_the_portrait_of_its_kind) {
    tables::load([](const std::string& name) { return demo_world::file(name); });
    auto portrait = [&](const Json& record) {
        player.enemies = {std::make_shared<monster>(record, "enemy", false)};
        render_combat_screen();
        return test_support::enemy_portrait_print(screen::last_presented());
    };
    // A bandit is a person in a monster look of its own that the portraits have no picture of: the
    // blob.
    const std::uint32_t blob = portrait(monster_record("Bandit", 10));
    ASSERT_FALSE(tables::monster_list.empty());
    for (const Record& rec : tables::monster_list)
        EXPECT_NE(portrait(*rec), blob) << rec->at("name").get<std::string>() << " is drawn as the blob";
}

class FakeScene : public CombatScene3D {
  public:
    void set_act(const fighter& active) override { act = active; }
    void set_target(const fighter&) override {}
    double act_still_showing() const override { return 0.0; }
    std::optional<double> screen_x(const fighter& c) override {
        auto it = std::find_if(at.begin(), at.end(), [&](const auto& p) { return p.first == c; });
        return it == at.end() ? std::nullopt : it->second;
    }
    fighter act;
    std::vector<std::pair<fighter, std::optional<double>>> at;
};

class Hud : public Screen {
  protected:
    void SetUp() override {
        Screen::SetUp();
        window::use_3d = true;
        combat_hooks::battle_scene = [this] { return &scene; };
        overlay = raster::make_surface(1600, 1000, true);
        raster::fill(overlay.get(), raster::rgb(200, 0, 0));
    }
    SDL_Rect plate_for(const std::string& name, double f) {
        raster::Size size = raster::text_size(window::get_font(20), name);
        return SDL_Rect{static_cast<int>(f * 1600) - size.w / 2 - 9, 11, size.w + 18, size.h + 10};
    }
    SDL_Color at(int x, int y) { return raster::get_pixel(overlay.get(), x, y); }

    FakeScene scene;
    raster::Surface overlay;
};

TEST_F(Hud, party_panels_share_the_width_and_the_active_one_is_outlined) {
    monster_ptr rat = add_enemy(monster_record("Rat", 10));
    for (const char* name : {"Wren", "Tam"})
        player.allies.push_back(std::make_shared<monster>(monster_record(name, 10), "ally", false));
    render_combat_hud(overlay.get(), 1600, 1000, fighter(player));
    EXPECT_EQ(scene.act, fighter(player));
    EXPECT_TRUE(same(at(5, 500), kClear)) << "the overlay is cleared first";
    // Slots of 533, panels 280 wide at 126, 659 and 1192, from y 882, 108 tall.
    EXPECT_TRUE(same(at(126 + 3, 940), kWhite));
    EXPECT_TRUE(same(at(125, 940), kClear));
    for (int left : {659, 1192}) {
        EXPECT_TRUE(same(at(left, 940), kPlain)) << left;
        EXPECT_TRUE(same(at(left + 279, 940), kPlain)) << left;
        EXPECT_TRUE(same(at(left + 4, 985), SDL_Color{0, 0, 0, 175})) << left;
        EXPECT_TRUE(same(at(left - 1, 940), kClear)) << left;
    }
    EXPECT_TRUE(same(at(700, 881), kClear));
    EXPECT_TRUE(same(at(700, 990), kClear));

    render_combat_hud(overlay.get(), 1600, 1000, {});
    EXPECT_FALSE(scene.act);
    EXPECT_TRUE(same(at(126, 940), kPlain)) << "nobody active: plain borders everywhere";
    (void)rat;
}

TEST_F(Hud, plates_stand_over_the_figures_and_step_aside_for_each_other) {
    monster_ptr rat = add_enemy(monster_record("Rat", 10));
    monster_ptr bat = add_enemy(monster_record("Bat", 10));
    scene.at = {{fighter(rat), 0.5}, {fighter(bat), 0.5}};
    render_combat_hud(overlay.get(), 1600, 1000, fighter(bat));

    SDL_Rect first = plate_for("Rat", 0.5);
    SDL_Rect second = plate_for("Bat", 0.5);
    second.x = first.x + first.w + 6;
    int mid = first.y + first.h / 2;
    EXPECT_TRUE(same(at(first.x, mid), kPlain));
    EXPECT_TRUE(same(at(first.x + first.w - 1, mid), kPlain));
    EXPECT_TRUE(same(at(first.x + first.w + 2, mid), kClear)) << "6 pixels between the plates";
    EXPECT_TRUE(same(at(second.x + 1, mid), kWhite)) << "the active enemy's plate has a 3-pixel border";
    EXPECT_TRUE(same(at(second.x + 3, mid), SDL_Color{0, 0, 0, 170}));
}

TEST_F(Hud, a_plate_without_a_figure_takes_its_share_and_none_leaves_the_window) {
    monster_ptr rat = add_enemy(monster_record("Rat", 10));
    monster_ptr bat = add_enemy(monster_record("Bat", 10));
    scene.at = {{fighter(rat), 0.999}, {fighter(bat), std::nullopt}};
    render_combat_hud(overlay.get(), 1600, 1000, {});
    SDL_Rect pushed = plate_for("Rat", 0.999);
    pushed.x = 1600 - 12 - pushed.w;
    int mid = pushed.y + pushed.h / 2;
    EXPECT_TRUE(same(at(1600 - 12 - 1, mid), kPlain)) << "pushed back inside, 12 short of the right edge";
    EXPECT_TRUE(same(at(1600 - 12, mid), kClear));
    SDL_Rect share = plate_for("Bat", 0.75);
    EXPECT_TRUE(same(at(share.x, mid), kPlain)) << "(1 + 0.5) / 2 of the width";
    EXPECT_TRUE(same(at(share.x - 1, mid), kClear));
}

TEST_F(Hud, without_a_renderer_the_3d_view_gets_the_flat_drawing_in_its_rectangles) {
    combat_hooks::battle_scene = [] { return static_cast<CombatScene3D*>(nullptr); };
    screen::set_mode(1600, 1000, screen::Mode::resizable);
    render_combat_screen();
    SDL_Surface* s = screen::last_presented();
    EXPECT_TRUE(same_rgb(raster::get_pixel(s, 5, 500), kBackground));
    EXPECT_FALSE(same_rgb(raster::get_pixel(s, 800, 900), kBackground))
        << "the hero's portrait in the 3D party strip";
}

// Over the 3D scene a line of the fight stands above the party panels; the frame that shows the
// line reporting a blow on the hero shows the hero's panel already hurt, not as it was at the turn's
// start.
TEST_F(Hud, the_frame_of_a_blows_line_shows_the_panel_as_the_blow_left_it) {
    screen::set_mode(1600, 1000, screen::Mode::resizable);
    // Fingerprints of the hero's panel (one party member: 280 wide at 660, from y 882, 108 tall) at
    // every frame, with how many lines had been said when it was shown.
    std::vector<std::pair<std::size_t, std::uint32_t>> frames;
    screen::PresentFn shown;
    shown = screen::replace_present([&] {
        SDL_Surface* w = screen::game_window();
        std::uint32_t h = 2166136261u;
        for (int y = 882; y < 990; ++y)
            for (int x = 660; x < 940; ++x) {
                const SDL_Color c = raster::get_pixel(w, x, y);
                for (Uint8 b : {c.r, c.g, c.b, c.a}) h = (h ^ b) * 16777619u;
            }
        frames.emplace_back(all_lines.size(), h);
        if (shown) shown();
    });
    player.agility = 1;                                 // the rat goes first
    for (int i = 0; i < 10; ++i) in_menu(SDLK_RETURN);  // Attack
    battle(monster_record("Rat", 1, 8, 500, 0));
    screen::replace_present(shown);

    std::size_t blow = all_lines.size();
    for (std::size_t i = 0; i < all_lines.size(); ++i)
        if (all_lines[i].find("attack caused") != std::string::npos &&
            all_lines[i].find("to Brin!") != std::string::npos) {
            blow = i;
            break;
        }
    ASSERT_LT(blow, all_lines.size()) << "the rat never hit the hero: " << testing::PrintToString(all_lines);
    std::size_t strike = blow;
    while (strike > 0 && all_lines[strike].find("attacks Brin") == std::string::npos) --strike;
    ASSERT_LT(strike, blow);
    // The frame that drew a line is the last one shown before the line was said.
    auto frame_of = [&](std::size_t line) {
        std::optional<std::uint32_t> out;
        for (const auto& [said_before, hash] : frames)
            if (said_before == line) out = hash;
        return out;
    };
    const std::optional<std::uint32_t> unhurt = frame_of(strike), hurt = frame_of(blow);
    ASSERT_TRUE(unhurt && hurt);
    EXPECT_NE(*hurt, *unhurt) << "the panel still reads the hero's health from before the blow";
}

}  // namespace
