// The X readout spoken by the neural voice on the virtual clock, with keys pressed while it
// speaks: the key ends the whole readout at once and is left for the game to act on.
#include <gtest/gtest.h>

#include "hero/hero.h"
#include "world/maps.h"
#include "options/setup_options.h"
#include "core/speaking.h"
#include "world/world_lists.h"
#include "world/world_objects.h"
#include "tests/game/game_fixture.h"

using namespace game_test;
using namespace gravindor;

namespace {

class ReadoutKeys : public Game {
  protected:
    void SetUp() override {
        Game::SetUp();
        clear_world();
        build_map(make_record(test_support::map_entry("Hall")));
        player.location = &world_list[0];
        player.map = 0;
        player.coords = {10, 10};
        player.facing = "up";
        setup.readout_off = {"room"};
        start_engine();
        for (const char* name : {"a boulder", "a barrel", "a crate"}) {
            const int y = 12 + static_cast<int>(things_.size());
            things_.push_back(name);
            place<obstacle>(make_record({{"name", name},
                                         {"world", 0},
                                         {"coords", {10, y}},
                                         {"type", "rock"},
                                         {"passable", 0},
                                         {"msg", nullptr},
                                         {"destroy_msg", nullptr}}));
        }
        // Every line of the readout takes two seconds to say.
        for (const char* line :
             {"Location: Hall.", "You are facing north.", "A boulder is 2 paces straight ahead.",
              "A barrel is 3 paces straight ahead.", "A crate is 4 paces straight ahead.",
              "Press any key to continue."})
            cache_line(line, 2.0);
    }
    void TearDown() override {
        clear_world();
        Game::TearDown();
    }
    std::vector<std::string> things_;
};

TEST_F(ReadoutKeys, a_key_pressed_in_the_middle_of_the_readout_ends_all_of_it_and_is_acted_on) {
    struct Case {
        const char* what;
        bool automatic;
        SDL_Keycode key;
    };
    const Case cases[] = {
        {"the X readout, J for the journal", false, SDLK_j},
        {"the idle look-around, F9", true, SDLK_F9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        events::clear();
        const std::size_t before = voiced().size();
        const double t0 = game_clock::now();
        keys->after(3.0).press(c.key);
        player.text_map(c.automatic);
        const double took = game_clock::now() - t0;
        EXPECT_LT(took, 3.5) << "the readout ran on past the key";
        const std::vector<std::string> all = voiced();
        const std::vector<std::string> said(all.begin() + static_cast<long>(before), all.end());
        EXPECT_EQ(said, (std::vector<std::string>{"Location: Hall.", "You are facing north."}));
        bool handed_on = false;
        for (const events::Event& e : events::get())
            if (e.type == events::Type::key_down && e.key == c.key) handed_on = true;
        EXPECT_TRUE(handed_on) << "the key is left for the game to act on";
        engine->stop();
    }
}

}  // namespace
