// The 3D window engine on the test's own X display: when it opens, its frame cap and re-entry
// guard, its size following into the overlay, and its keys across a cleared queue.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/errlog.h"
#include "base/game_clock.h"
#include "tests/support/gl_display.h"
#include "tests/support/scratch_folder.h"
#include "view3d/view3d.h"

namespace {

class Engine3d : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::gl_display();
        game_clock::use_virtual_clock();
        events::use_scripted_source();
    }
    void TearDown() override { view3d::stop(); }
    test_support::ScratchFolder folder{"engine3d"};
};

TEST_F(Engine3d, the_settings_switch_keeps_the_window_shut_unless_it_is_off_screen) {
    std::ofstream(folder.root() / "data" / "view3d.json") << R"({"enabled": 0})";
    EXPECT_FALSE(view3d::start({320, 200}, "engine test"));
    EXPECT_EQ(view3d::engine, nullptr);
    EXPECT_FALSE(view3d::active);
    EXPECT_TRUE(view3d::start({320, 200}, "engine test", std::nullopt, true));
    EXPECT_TRUE(view3d::active);
    EXPECT_EQ(view3d::engine->size(), (view3d::Size{320, 200}));
    EXPECT_FALSE(view3d::engine->multisampled());  // off screen the pictures stay exact
}

std::string nested(const std::string& open, const std::string& close, int depth,
                   const std::string& core = "1") {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += core;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

// A hostile or damaged settings file must not stop the 3D start-up: the view comes up with its
// three switches, and Errors.log names the file once, however often the start-up reads it. A file
// read whole whose values the view cannot take names each such value once, and those keep their
// defaults.
TEST_F(Engine3d, a_settings_file_it_cannot_use_is_named_in_the_log_and_the_view_starts_with_its_defaults) {
    const Json defaults = {{"enabled", true}, {"muffle", true}, {"announce_turns", true}};
    enum class Outcome { read, named, refused };
    struct Case {
        const char* what;
        std::string file;  // "<fifo>": a FIFO of that name
        Outcome outcome;
        const char* logged;  // what the line names
    };
    const Case cases[] = {
        {"objects nested 100,000 deep", nested("{\"a\":", "}", 100000), Outcome::refused, ""},
        {"a list 100,000 deep inside an object", "{\"fog_far\": " + nested("[", "]", 100000) + "}",
         Outcome::refused, ""},
        {"brackets inside a text do not count", "{\"name\": \"" + std::string(5000, '[') + "\"}",
         Outcome::named, "[[[[... is no setting of the 3D view"},
        {"a list 100 deep is read", "{\"fog_far\": " + nested("[", "]", 100) + "}", Outcome::named,
         "[[[[... is not a value it takes"},
        {"a number is read", "{\"fog_far\": 40}", Outcome::read, ""},
        {"byte-order mark", "\xEF\xBB\xBF{\"enabled\": false}", Outcome::refused, ""},
        {"trailing comma", R"({"enabled": false,})", Outcome::refused, ""},
        {"bytes that are not UTF-8", "{\"enabled\": \"\xff\xfe\"}", Outcome::refused, ""},
        {"a list at the top", R"([["enabled", false]])", Outcome::refused, ""},
        {"false at the top", "false", Outcome::refused, "it holds no JSON object"},
        {"a FIFO", "<fifo>", Outcome::refused, "it is not a regular file"},
        {"two million keys", "{" + std::string(100000, ' ') + "}", Outcome::refused,
         "bytes, more than the 65536"},
        {"the text false", R"({"enabled": "false"})", Outcome::named,
         "\"enabled\": \"false\" is not a value it takes"},
        {"an empty list", R"({"muffle": []})", Outcome::named, "\"muffle\": [] is not a value it takes"},
        {"null", R"({"announce_turns": null})", Outcome::named,
         "\"announce_turns\": null is not a value it takes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path log = folder.root() / "data" / "Errors.log";
        const std::filesystem::path file = folder.root() / "data" / "view3d.json";
        std::filesystem::remove(log);
        std::filesystem::remove(file);
        ASSERT_TRUE(errlog::redirect_stderr(log.string()));
        if (c.file == "<fifo>")
            ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
        else
            std::ofstream(file, std::ios::binary | std::ios::trunc) << c.file;
        ASSERT_TRUE(view3d::start({320, 200}, "engine test", std::nullopt, true));
        ASSERT_TRUE(view3d::engine);
        const Json cfg = view3d::engine->cfg;
        std::ifstream in(log, std::ios::binary);
        std::stringstream logged;
        logged << in.rdbuf();
        errlog::restore_stderr();
        view3d::stop();
        const std::string text = logged.str();
        const std::size_t at =
            text.find(c.outcome == Outcome::refused ? "data/view3d.json not read, the defaults are used: "
                                                    : "data/view3d.json: ");
        if (c.outcome == Outcome::read) {
            EXPECT_NE(cfg, defaults);
            EXPECT_EQ(text.find("view3d.json"), std::string::npos) << text;
            continue;
        }
        ASSERT_NE(at, std::string::npos) << text;
        EXPECT_NE(text.find(c.logged, at), std::string::npos) << text;
        EXPECT_EQ(text.find("view3d.json", at + 20), std::string::npos) << "named more than once:\n" << text;
        for (const char* key : {"enabled", "muffle", "announce_turns"}) EXPECT_EQ(cfg[key], true) << key;
    }
}

TEST_F(Engine3d, steps_at_most_sixty_times_a_second_unless_forced_and_never_inside_a_step) {
    ASSERT_TRUE(view3d::start({320, 200}, "engine test", std::nullopt, true));
    view3d::Engine& e = *view3d::engine;
    game_clock::advance(1.0);
    e.step();
    const long frames = e.frames_drawn;
    e.step();
    EXPECT_EQ(e.frames_drawn, frames);
    e.step(true);
    EXPECT_EQ(e.frames_drawn, frames + 1);
    game_clock::advance(1.0 / 60);
    e.in_step = true;  // as inside a frame
    e.step(true);
    EXPECT_EQ(e.frames_drawn, frames + 1);
    e.in_step = false;
    e.step();
    EXPECT_EQ(e.frames_drawn, frames + 2);
}

TEST_F(Engine3d, a_new_size_rebuilds_the_overlay_once_and_full_screen_returns_to_the_windowed_size) {
    ASSERT_TRUE(view3d::start({320, 200}, "engine test"));
    view3d::Engine& e = *view3d::engine;
    view3d::new_overlay(e.size());
    int told = 0;
    view3d::overlay_listener = [&](std::shared_ptr<SDL_Surface>) { ++told; };
    e.check_size();  // unchanged: nothing
    EXPECT_EQ(told, 0);
    e.set_size(400, 240);
    EXPECT_EQ(e.size(), (view3d::Size{400, 240}));
    EXPECT_EQ(view3d::overlay->w, 400);
    EXPECT_EQ(told, 1);
    SDL_Rect desktop{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &desktop), 0);
    e.set_fullscreen(true);
    EXPECT_EQ(e.size(), (view3d::Size{desktop.w, desktop.h}));
    EXPECT_EQ(view3d::overlay->h, desktop.h);
    e.set_fullscreen(false);
    EXPECT_EQ(e.size(), (view3d::Size{400, 240}));
    view3d::overlay_listener = nullptr;
}

// A menu clears the queue before it reads (a key pressed while its question was spoken does not
// choose): a key that went down before the clear and came up during it is up for the 3D window's
// keys too, so its next press is read. What the window's keys made but had not handed out yet is
// dropped with the rest, but for a close request.
TEST_F(Engine3d, keys_across_a_cleared_queue_are_read_as_they_were_pressed) {
    ASSERT_TRUE(view3d::start({320, 200}, "engine test", std::nullopt, true));
    view3d::install_hooks();
    bool cleared = false;
    auto& keys = events::use_scripted_source();
    keys.down(SDLK_RETURN).up(SDLK_RETURN);
    keys.when([&] { return cleared; }).press(SDLK_RETURN);
    auto downs = [](const std::vector<events::Event>& got) {
        std::string names;
        for (const events::Event& e : got)
            if (e.type == events::Type::key_down) names += SDL_GetKeyName(e.key);
        return names;
    };

    EXPECT_EQ(downs(events::get()), "Return");
    events::pump();  // the release comes in while the game is busy
    events::clear();
    cleared = true;
    EXPECT_FALSE(events::key_pressed(SDLK_RETURN));
    EXPECT_EQ(downs(events::get()), "Return") << "the next press of the same key was lost";
    EXPECT_FALSE(events::key_state().any());

    // A lost focus lets go of Up: a one-event read hands out the release and keeps the focus
    // event back, which a clear drops.
    events::post(events::Event::key_down(SDLK_UP));
    EXPECT_EQ(events::poll().type, events::Type::key_down);
    events::post(events::Event::of(events::Type::focus_lost));
    EXPECT_EQ(events::poll().type, events::Type::key_up);
    events::clear();
    EXPECT_EQ(events::poll().type, events::Type::none);

    // Alt+F4 fed by name while the queue is cleared still closes the game.
    view3d::engine->bridge.press("alt");
    view3d::engine->bridge.press("f4");
    events::clear();
    EXPECT_EQ(events::poll().type, events::Type::quit);
    EXPECT_EQ(events::poll().type, events::Type::none);
}

}  // namespace
