// The holiday tests' set-up: the world tests' headless game, the season's module state fresh, the
// local date pinned, and the demo world (its maps and every thing on them) when a test asks.
#pragma once

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/game_clock.h"
#include "game/game.h"
#include "sensing/sensing.h"
#include "world_sound/world_sound.h"
#include "holiday/holiday.h"
#include "holiday/holiday_detail.h"
#include "props/fixtures.h"
#include "props/hangings.h"
#include "tables/tables.h"
#include "tests/support/demo_world.h"
#include "tests/world/world_fixture.h"

namespace holiday_test {

using namespace world_test;

// Runs this test program again as a fresh process on the tests `filter` names, with `env` added
// to its environment; its exit status (0 when those tests passed).
inline int run_self(const std::string& filter, const std::vector<std::string>& env) {
    std::vector<std::string> args = {"/proc/self/exe", "--gtest_filter=" + filter};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> vars = env;
    for (char** e = environ; *e; ++e) vars.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The value of an environment variable a parent test gave its child run, or nothing.
inline std::optional<std::string> from_parent(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
}

inline void reset_season() {
    holiday::G = nullptr;
    holiday::cheat.reset();
    holiday::version = 0;
    holiday::_last.reset();
    holiday::_memory.clear();
    holiday::detail::clear_cache();
}

class Season : public World {
  protected:
    void SetUp() override {
        World::SetUp();
        reset_season();
        holiday::install_hooks();
        on({2026, 11, 15});
    }
    void TearDown() override {
        reset_season();
        game_clock::set_local_date(std::nullopt);
        World::TearDown();
    }
    // The start-up's hand-over. No 3D view runs in these tests: a change of season tells none, and
    // the log says so.
    static void hand_over() { holiday::install(game_context()); }
    static void on(game_clock::LocalDate d) { game_clock::set_local_date(d); }
    // A map with the keys the map analysis needs; no border (an open place) unless `extra` says.
    static grid_map& add_map(const std::string& name, Json extra = Json::object()) {
        if (!extra.contains("border")) extra["border"] = nullptr;
        return World::add_map(name, std::move(extra));
    }
};

}  // namespace holiday_test
