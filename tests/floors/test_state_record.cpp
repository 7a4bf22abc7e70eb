// Every mutable namespace-scope variable of the game is on a record: the state record with what
// clears it, or the hook record. The compiler's own view of the sources finds them, so a variable a
// file adds is named here until its file registers it, and a registration left behind by a variable
// that went is named too.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/hook_slots.h"
#include "base/state_record.h"

namespace {

struct Found {
    std::string file;  // from the source folder down
    int line = 0;
    std::string name;  // unqualified, as the compiler names the declaration
    bool operator<(const Found& o) const {
        return std::tie(file, line, name) < std::tie(o.file, o.line, o.name);
    }
};

std::string last_part(const std::string& name) {
    const std::size_t at = name.rfind("::");
    return at == std::string::npos ? name : name.substr(at + 2);
}

std::string folder_of(const std::string& file) {
    return file.substr(0, file.find('/'));
}

// The game's own units, as the build compiles them (six sources to a unit).
std::vector<std::string> game_units() {
    std::ifstream in(std::string(GRAVINDOR_BINARY_DIR) + "/compile_commands.json");
    std::vector<std::string> out;
    if (!in) return out;
    const nlohmann::json commands = nlohmann::json::parse(in);
    for (const nlohmann::json& c : commands) {
        const std::string file = c.at("file").get<std::string>();
        if (file.find("/gravindor_objects.dir/") != std::string::npos) out.push_back(file);
    }
    return out;
}

// The definitions of mutable variables with static storage in one unit, outside the system's headers.
std::vector<Found> variables_of(const std::string& unit) {
    static const std::string matcher =
        "match varDecl(hasGlobalStorage(), unless(isConstexpr()), unless(hasType(isConstQualified())), "
        "unless(isStaticLocal()), isDefinition(), unless(isExpansionInSystemHeader()))";
    const std::string command = "clang-query -p '" + std::string(GRAVINDOR_BINARY_DIR) + "' '" + unit +
                                "' --extra-arg=-ferror-limit=0 -c 'set output dump' -c '" + matcher +
                                "' 2>/dev/null";
    // "VarDecl 0x.. [prev 0x..] <file:line:col, ...> col:N [used|referenced|invalid ]name 'type' ..."
    static const std::regex decl(
        R"(^VarDecl 0x[0-9a-f]+ (?:prev 0x[0-9a-f]+ )?<([^:,>]+):([0-9]+):[0-9]+[^>]*> \S+ (?:(?:used|referenced|invalid) )*([A-Za-z_][A-Za-z_0-9]*) ')");
    const std::string root = std::string(GRAVINDOR_SOURCE_DIR) + "/";
    std::vector<Found> out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    std::string line;
    char buf[4096];
    while (fgets(buf, sizeof buf, pipe)) {
        line += buf;
        if (line.empty() || line.back() != '\n') continue;
        std::smatch m;
        if (line.starts_with("VarDecl") && std::regex_search(line, m, decl)) {
            std::string file = m[1];
            if (file.starts_with(root) && !file.starts_with(std::string(GRAVINDOR_BINARY_DIR) + "/"))
                out.push_back({file.substr(root.size()), std::stoi(m[2]), m[3]});
        }
        line.clear();
    }
    pclose(pipe);
    return out;
}

// Every unit at once, a few at a time: the pass is the test's whole cost.
std::set<Found> game_variables() {
    const std::vector<std::string> units = game_units();
    std::set<Found> all;
    std::mutex guard;
    std::atomic<std::size_t> next{0};
    const unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned j = 0; j < jobs; ++j)
        pool.emplace_back([&] {
            for (std::size_t i = next++; i < units.size(); i = next++) {
                std::vector<Found> found = variables_of(units[i]);
                std::lock_guard<std::mutex> lock(guard);
                all.insert(found.begin(), found.end());
            }
        });
    for (std::thread& t : pool) t.join();
    return all;
}

TEST(StateRecord, every_mutable_global_of_the_game_is_on_a_record_and_every_entry_names_one) {
    if (std::system("command -v clang-query >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "clang-query is not installed";
    ASSERT_FALSE(game_units().empty()) << "no compile_commands.json in " << GRAVINDOR_BINARY_DIR;
    const auto began = std::chrono::steady_clock::now();
    const std::set<Found> found = game_variables();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    ASSERT_GT(found.size(), 100u) << "the pass found almost nothing: did clang-query read the units?";

    // A state entry covers a variable of its name in its own folder (a header's inline variables
    // are registered by the folder's source); a hook slot by its name.
    std::set<std::pair<std::string, std::string>> recorded;  // folder, name
    std::set<std::string> slots;
    for (const state_record::Entry& e : state_record::entries())
        for (const std::string& n : e.names) recorded.insert({folder_of(e.file), last_part(n)});
    // A slot that is a member of a table of slots ("actions.do_cheat") is the table's.
    for (const gravindor::hook_slots::Slot& s : gravindor::hook_slots::slots()) {
        const std::string name = last_part(s.name);
        slots.insert(name.substr(0, name.find('.')));
    }

    std::vector<std::string> unrecorded;
    std::set<std::pair<std::string, std::string>> existing;
    for (const Found& f : found) {
        existing.insert({folder_of(f.file), f.name});
        if (!recorded.count({folder_of(f.file), f.name}) && !slots.count(f.name))
            unrecorded.push_back(f.file + ":" + std::to_string(f.line) + ": " + f.name);
    }
    std::vector<std::string> stale;
    for (const state_record::Entry& e : state_record::entries())
        for (const std::string& n : e.names)
            if (!existing.count({folder_of(e.file), last_part(n)})) stale.push_back(e.file + ": " + n);

    std::string unrecorded_text, stale_text;
    for (const std::string& u : unrecorded) unrecorded_text += "  " + u + "\n";
    for (const std::string& s : stale) stale_text += "  " + s + "\n";
    EXPECT_TRUE(unrecorded.empty()) << unrecorded.size() << " of " << found.size()
                                    << " mutable globals are on no record (register each in its file, "
                                       "with its clear or as kept with why):\n"
                                    << unrecorded_text;
    EXPECT_TRUE(stale.empty()) << "registered names no source defines any more:\n" << stale_text;
    std::printf("[state record] %zu globals over %zu units in %.1f s\n", found.size(), game_units().size(),
                seconds);
}

}  // namespace
