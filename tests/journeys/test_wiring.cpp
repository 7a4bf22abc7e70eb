// What the game's own wiring reaches in play, with no stand-in put in its place: the status pages of
// the pause menu, a person's portrait beside their line, a cursed trinket lifted for good by the
// priest, and a new game after a game over that finds the world as the data has it.
#include "art2d/portraits.h"
#include "npcs/npc.h"
#include "npcs/greetings.h"
#include "story/flags.h"
#include "world/world_lists.h"
#include "world/world_objects.h"
#include "tests/journeys/journey_fixture.h"
#include "window/raster.h"
#include "window/screen.h"

namespace journeys {
namespace {

// Records every spoken line as the journey's reader does, and when `watched` begins a line, how
// much of `portrait` stands on the screen where the dialogue box puts a portrait.
class PortraitWatch : public screen_reader::Output {
  public:
    PortraitWatch(std::vector<std::string>& lines, std::string watched, std::function<SDL_Surface*()> portrait)
        : lines_(lines), watched_(std::move(watched)), portrait_(std::move(portrait)) {}
    void output(std::string_view text, bool) override {
        lines_.emplace_back(text);
        if (text.rfind(watched_, 0) != 0 || !screen::game_window()) return;
        SDL_Surface* picture = portrait_();
        const window::DialogueLayout d =
            window::layout_dialogue_box(std::string(text), std::nullopt, picture, std::nullopt);
        for (int y = 8; y < d.portrait_size - 8; y += 6)
            for (int x = 8; x < d.portrait_size - 8; x += 6) {
                // Where the picture is see-through the box shows through it.
                const SDL_Color painted = raster::get_pixel(picture, x, y);
                if (painted.a != 255) continue;
                ++sampled;
                const SDL_Color on_screen = raster::get_pixel(screen::game_window(), d.region.x + x, d.region.y + y);
                if (on_screen.r == painted.r && on_screen.g == painted.g && on_screen.b == painted.b) ++matching;
            }
    }
    std::string name() const override { return "watching"; }

    int sampled = 0;
    int matching = 0;

  private:
    std::vector<std::string>& lines_;
    std::string watched_;
    std::function<SDL_Surface*()> portrait_;
};

TEST_F(Journey, the_status_pages_a_portrait_and_the_priest_lifting_a_cursed_trinket_for_good) {
    auto* watch = new PortraitWatch(lines, "The Dawn watches over Emberwick", [] {
        return portraits::get_npc_portrait("Sister Ilse", "priest", "female", false, 140);
    });
    window::use_screen_reader(std::unique_ptr<screen_reader::Output>(watch));

    new_game("ivo");
    step_after("pausing", "Throne room").after(0.5).press(SDLK_ESCAPE);
    press_after("choosing the status", "Check your party (1 of 9)", SDLK_DOWN);
    press_after("the status pages", "Check your status (2 of 9)");
    step("leaving the status pages", [this] {
        for (std::size_t i = marks.back().line; i < lines.size(); ++i)
            if (lines[i].rfind("You are ", 0) == 0) return true;
        return false;
    }).after(0.3).press(SDLK_ESCAPE);
    // Each keeper of a shop or the bar, seen from two steps off with the counter between.
    std::vector<std::string> silent_keepers;
    place("in front of the counters", 2, 16, 16, "up", [this] {
        return window::menu_mode_depth == 0 && lines.size() > marks.back().line;
    });
    step("asking who would greet", [&silent_keepers] {
        const std::vector<std::pair<std::string, Tile>> keepers = {
            {"shop1", {16, 16}}, {"weapons1", {24, 16}}, {"armorer1", {24, 9}}, {"innkeep1", {5, 19}}};
        const Tile was = player.coords;
        for (const auto& [id, from] : keepers) {
            player.coords = from;
            npc* keeper = nullptr;
            for (npc* n : npc_list)
                if (n->id == id) keeper = n;
            if (!keeper || !across_barrier(*keeper)) silent_keepers.push_back(id);
        }
        player.coords = was;
        return true;
    }).press(SDLK_UNKNOWN);
    place("visiting the priest", 2, 5, 8, "up", [this] {
        if (window::menu_mode_depth != 0 || lines.size() == marks.back().line) return false;
        // The skull medallion curses whoever wears it.
        player.trinket = "a skull medallion";
        player.cursed = 1;
        return true;
    });
    keys->after(0.3).press(SDLK_RETURN);
    step("after the blessing", [this] {
        for (std::size_t i = marks.back().line; i < lines.size(); ++i)
            if (lines[i].find("'s curse has been lifted!") != std::string::npos) return true;
        return false;
    }).after(1.0).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    EXPECT_EQ(silent_keepers, std::vector<std::string>{}) << "keepers who would not greet across their counter";
    expect_said("visiting the priest", "By the divine! I sense a curse among you. Let me pray for your souls.");
    expect_said("visiting the priest", "A skull medallion is destroyed as the curse upon it is lifted!");
    expect_sound("visiting the priest", "sfx/spells/heal.ogg");
    EXPECT_EQ(player.trinket, "nothing") << "the trinket would curse the hero again at once";
    EXPECT_EQ(player.cursed, 0);
    ASSERT_GT(watch->sampled, 0) << "Sister Ilse's line was never said";
    EXPECT_GT(watch->matching, watch->sampled * 9 / 10)
        << "her portrait is not beside her line: " << watch->matching << " of " << watch->sampled;
}

// Each time a line beginning with `watched` is said, counts the points of its dialogue region that
// the new panel leaves bare (beside the box, where no portrait is painted) yet still hold something
// other than the cleared screen: what a line before it left there.
class BarePanelWatch : public screen_reader::Output {
  public:
    BarePanelWatch(std::vector<std::string>& lines, std::string watched, std::function<SDL_Surface*()> portrait)
        : lines_(lines), watched_(std::move(watched)), portrait_(std::move(portrait)) {}
    void output(std::string_view text, bool) override {
        lines_.emplace_back(text);
        SDL_Surface* win = screen::game_window();
        if (text.rfind(watched_, 0) != 0 || !win) return;
        SDL_Surface* picture = portrait_();
        const window::DialogueLayout d =
            window::layout_dialogue_box(std::string(text), std::nullopt, picture, std::nullopt);
        const SDL_Color cleared = window::use_3d ? SDL_Color{0, 0, 0, 0} : window::dialogue_box_bg;
        const int frame = 3;
        int bare = 0, left = 0;
        for (int y = d.region.y; y < d.region.y + d.region.h; y += 2)
            for (int x = d.region.x; x < d.box.x; x += 2) {
                const int px = x - d.region.x, py = y - d.region.y;
                const bool in_square = px < d.portrait_size && py < d.portrait_size;
                if (in_square && (px < frame || py < frame || px >= d.portrait_size - frame ||
                                  py >= d.portrait_size - frame))
                    continue;  // the portrait's frame
                if (in_square && raster::get_pixel(picture, px, py).a != 0) continue;
                ++bare;
                const SDL_Color c = raster::get_pixel(win, x, y);
                if (c.r != cleared.r || c.g != cleared.g || c.b != cleared.b) ++left;
            }
        panels.push_back({bare, left});
    }
    std::string name() const override { return "watching"; }

    struct Panel {
        int bare = 0;
        int left_over = 0;
    };
    std::vector<Panel> panels;

  private:
    std::vector<std::string>& lines_;
    std::string watched_;
    std::function<SDL_Surface*()> portrait_;
};

// Over the 3D view, Odo buys the hero's sword: "Odo the merchant purchased a short sword." is said
// in the wide box, and his greeting follows at once with his portrait beside a narrower one. Each
// greeting's panel is drawn on a cleared panel, with nothing of the line before beside or through
// the portrait.
TEST_F(Journey, a_keepers_greeting_and_portrait_stand_on_a_cleared_panel) {
    // The flat window shows the map round a box, which a new box leaves as it is.
    if (!in_3d()) GTEST_SKIP() << "the flat window keeps the map beside the box";
    auto* watch = new BarePanelWatch(lines, "How may I help you today", [] {
        for (npc* n : npc_list)
            if (n->id == "shop1") return portraits::get_npc_portrait(n->name, n->role, n->gender, n->is_child, 140);
        return static_cast<SDL_Surface*>(nullptr);
    });
    window::use_screen_reader(std::unique_ptr<screen_reader::Output>(watch));

    new_game("aria");
    place("before Odo's counter", 2, 16, 17, "up", [this] {
        if (!said_since("Throne room", npos)) return false;
        bag.weapons = {"a short sword"};
        return true;
    });
    keys->after(0.5).press(SDLK_RETURN);
    press_after("selling", "Buy (1 of 3)", SDLK_DOWN);
    press_after("offering the sword", "Sell (2 of 3)");
    step("choosing the sword", [this] { return heard_since_last("A short sword 15 gold."); }).after(0.3).press(SDLK_RETURN);
    press_after("taking Odo's price", "Is this acceptable?");
    step_after("greeted again", "Odo the merchant purchased a short sword.")
        .after(0.3)
        .press(SDLK_ESCAPE);
    step("leaving the shop", [this] { return heard_since_last("Come back and visit us"); })
        .after(0.3)
        .chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    ASSERT_EQ(watch->panels.size(), 2u) << "Odo's greeting was not said twice";
    for (std::size_t i = 0; i < watch->panels.size(); ++i) {
        ASSERT_GT(watch->panels[i].bare, 0);
        EXPECT_EQ(watch->panels[i].left_over, 0)
            << "greeting " << i + 1 << ": of " << watch->panels[i].bare
            << " bare points beside the box, these still show the line before";
    }
}

obstacle* obstacle_with_id(const std::string& id) {
    for (obstacle* o : obstacles_list)
        if (o->id == id) return o;
    return nullptr;
}

gravindor::exit* exit_with_id(const std::string& id) {
    for (gravindor::exit* e : all_exits)
        if (e->id == id) return e;
    return nullptr;
}

TEST_F(Journey, a_new_game_after_a_game_over_finds_the_world_as_the_data_has_it) {
    bool changed = false;
    bool as_new = false;
    new_game("aria");
    // What a long game leaves behind: the ford crossed, the iron door opened.
    place("walking into the wolf pack", 3, 30, 55, "down", [this, &changed] {
        if (!said_since("Throne room", npos)) return false;
        set_flag("road_slime_met");  // the road's first fight met already, so the pack comes
        obstacle* ford = obstacle_with_id("vale_ford");
        gravindor::exit* door = exit_with_id("crypt_iron_door");
        if (!ford || !door) return true;
        ford->do_destroy();
        door->lock_msg.clear();
        changed = true;
        return true;
    });
    keys->after(0.5).hold(SDLK_UP, 12.0);
    press_after("attacking", "Attack (1 of 5)");
    press_after("choosing a target", "a hungry Grey Wolf (1 of 2)");
    press_after("the game over", "Press any key to continue.", SDLK_SPACE);
    press_after("choosing a new game", "Load a saved game (1 of 3)", SDLK_DOWN);
    press_after("starting it", "Start a new game (2 of 3)");
    step_after("naming the new hero", "What is your name?").after(0.3).type("bryn");
    keys->after(0.2).press(SDLK_RETURN);
    press_after("the new hero's gender", "Select your gender");
    press_after("ready again", "Are you ready to go?");
    press_after("answering the queen again", "How do you answer the queen?");
    press_after("the second opening ends", "Press any key to continue.");
    step("back in the throne room", [this, &as_new] {
        if (!said_since("Throne room", marks.size() - 1)) return false;
        obstacle* ford = obstacle_with_id("vale_ford");
        gravindor::exit* door = exit_with_id("crypt_iron_door");
        as_new = ford && !ford->destroyed && door && !door->lock_msg.empty();
        return true;
    }).after(0.5).chord(SDLK_LALT, SDLK_F4);

    EXPECT_EQ(play(), 0);
    ASSERT_TRUE(changed) << "the demo world has no ford or iron door";
    EXPECT_EQ(player.name, "Bryn");
    EXPECT_TRUE(as_new) << "the new game kept the old world";
    EXPECT_TRUE(fs::exists(fs::path("saves") / "Bryn.mbs")) << "the new game was not saved";
}

}  // namespace
}  // namespace journeys
