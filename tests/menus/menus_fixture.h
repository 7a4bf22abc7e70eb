// The menus' tests: the game-core fixture with every interface sound the menus play named, the
// neighbours the menus call replaced by recorders, and helpers for typing and reading saves.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/errlog.h"
#include "menus/menus.h"
#include "base/pickle.h"
#include "tables/tables.h"
#include "tests/game/game_fixture.h"

namespace menus_test {

namespace fs = std::filesystem;

// What the program's end would do: the tests see it as this exception.
struct Exited {
    int x;
};

class Menus : public game_test::Game {
  protected:
    void SetUp() override {
        Game::SetUp();
        sounds::menu_clear = named_sound("sfx/menu clear.ogg");
        sounds::book2 = named_sound("sfx/book_02.ogg");
        sounds::book4 = named_sound("sfx/book_04.ogg");
        sounds::low_health = named_sound("sfx/low health.ogg");
        sounds::mComm = named_sound("sfx/menu command.ogg");
        sounds::mcomm2 = named_sound("sfx/menu command2.ogg");
        sounds::menu_back = named_sound("sfx/menu back.ogg");
        sounds::pause = named_sound("sfx/pause.ogg");
        sounds::save_song = named_sound("sfx/save.ogg");
        tables::pause_list = {"Inventory", "Check your status",  "Check your party",       "Help",
                             "Options",   "Review text output", "Quit " + window::title};
        using namespace gravindor;
        menu_hooks::game_exit = [this](int x) {
            exits.push_back(x);
            if (x == 0) throw Exited{x};
        };
        menu_hooks::background_music = [this](const std::optional<std::string>& t, int) {
            music.push_back(t.value_or("<none>"));
        };
        menu_hooks::open_url = [this](const std::string& url) {
            opened.push_back(url);
            return true;
        };
        menu_hooks::active_net = [] { return false; };
        fs::create_directories(root() / "saves");
    }

    // The character creation's choices once the name is given: the first gender, then ready to go.
    void create_the_hero() {
        choose(0);
        choose(0);
    }
    // Typed keys for an entry box (no menu is open then).
    void type(const std::string& text) { keys->after_reads(2).type(text); }
    void key(SDL_Keycode k) { keys->after_reads(2).press(k); }

    std::string save_file(const std::string& stem) const {
        return (root() / "saves" / (stem + ".mbs")).string();
    }
    // python3's own reading of a save, as JSON text.
    static std::string python_reads(const std::string& path) {
        const std::string cmd =
            "/usr/bin/python3 -c \"import pickle,json,sys; "
            "print(json.dumps(pickle.load(open(sys.argv[1],'rb')), indent=4), end='')\" '" +
            path + "'";
        std::string out;
        if (FILE* p = ::popen(cmd.c_str(), "r")) {
            char buf[4096];
            for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
            ::pclose(p);
        }
        return out;
    }

    std::vector<int> exits;
    std::vector<std::string> music;
    std::vector<std::string> opened;
};

}  // namespace menus_test
