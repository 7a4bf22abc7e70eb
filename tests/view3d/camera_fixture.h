// The renderer with its cameras, free look and view speech in place, frames stepped on the virtual
// clock, the keys held as the test says (or as scripted key events leave them), and every line the
// view speaks kept with the time it was said.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "sensing/sensing.h"
#include "world/world_lists.h"
#include "world/world_objects.h"
#include "props/hanging_props.h"
#include "tables/tables.h"
#include "tests/support/demo_world.h"
#include "tests/view3d/renderer_fixture.h"
#include "view3d/camera.h"
#include "view3d/camera_hud.h"
#include "window/events.h"
#include "tests/support/build_dirs.h"

namespace test_support {

class CameraTest : public RendererTest {
  protected:
    struct Said {
        double t;
        std::string text;
        bool interrupt;
    };

    void SetUp() override {
        RendererTest::SetUp();
        // Out of the holiday seasons, whatever the machine's date.
        game_clock::set_local_date(game_clock::LocalDate{2026, 11, 15});
        props::register_hangings();
        // The game's font, for the free-look label.
        std::filesystem::create_directories(folder.root() / "data");
        std::filesystem::copy_file(std::filesystem::path(test_support::game_dir()) / "data" / "Cascadia.ttf",
                                   folder.root() / "data" / "Cascadia.ttf",
                                   std::filesystem::copy_options::overwrite_existing);
        // The game's own camera setting: the hero seen from behind.
        gravindor::game_context().setup.camera_view = "third";
        gravindor::GameContext& g = gravindor::game_context();
        g.fasttalk = [this](const std::string& x) { said.push_back({game_clock::now(), x, false}); };
        g.say_line = [this](const std::string& x, const Json&, bool interrupt) {
            said.push_back({game_clock::now(), x, interrupt});
            return true;
        };
        g.in_combat = [this] { return fighting; };
        events::replace_key_state(
            [this] { return scripted_keys ? events::own_key_state() : events::KeyState(held); });
    }

    void TearDown() override {
        game_clock::set_local_date(std::nullopt);
        RendererTest::TearDown();
    }

    // Frames of 1/60 s for `seconds`, each reading the events as the game's loops do first.
    void run(double seconds) {
        const int n = static_cast<int>(std::lround(seconds * 60));
        for (int i = 0; i < n; ++i) frame();
    }
    void frame() {
        game_clock::advance(1.0 / 60);
        for (const events::Event& e : events::get())
            if (e.type == events::Type::key_down && on_key) on_key(e);
        transparent_overlay();
        r->update(game_clock::now());
    }
    // The hero on `map` with the map switched to.
    void enter(gravindor::grid_map& map, int x, int y, const std::string& facing = "up") {
        play_on(map, x, y, facing);
        transparent_overlay();
        r->update(game_clock::now());
    }
    std::vector<std::string> texts(bool interrupting_only = false) const {
        std::vector<std::string> out;
        for (const Said& s : said)
            if (!interrupting_only || s.interrupt) out.push_back(s.text);
        return out;
    }
    view3d::ViewState& state() { return view3d::view_state(*r); }

    static gravindor::grid_map& demo(const std::string& name) {
        for (gravindor::grid_map* m : gravindor::world_list)
            if (m->name() == name) return *m;
        throw std::runtime_error("no demo map " + name);
    }

    std::set<SDL_Keycode> held;
    bool scripted_keys = false;
    bool fighting = false;
    std::function<void(const events::Event&)> on_key;
    std::vector<Said> said;
};

}  // namespace test_support
