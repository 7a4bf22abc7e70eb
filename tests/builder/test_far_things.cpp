// A world file holding a thing far off its map (hand-edited, or written by an older builder): the
// game starts on it, names the thing in the errors log, plays the idle readout where it stands and
// quits, all in a few hundred megabytes.
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>

#include "builder_journey.h"
#include "tests/support/build_dirs.h"
#include "tests/support/edited_archive.h"

namespace builder_test {
namespace {

namespace fs = std::filesystem;

const char* const kFarArchive = "GRAVINDOR_FAR_THING_ARCHIVE";

// The staged archive again, with an exit of Emberwick and an obstacle moved far off the map.
void write_far_archive(const fs::path& from, const fs::path& to) {
    test_support::write_edited_archive(from, to, [](const std::string& file, Json& list) {
        if (file != "exits.json" && file != "obstacles.json") return;
        Json far = list.at(0);
        far["world"] = 2;
        far["coords"] = {2147483647, -5};
        far["name"] = file == "exits.json" ? "Far gate" : "Far stone";
        list.push_back(far);
    });
}

class FarThing : public builder_journey::Journey {};

TEST_F(FarThing, a_world_file_with_a_thing_far_off_its_map_starts_reads_out_and_quits_in_little_memory) {
    const fs::path archive = fs::current_path() / "far_assets.7z";
    write_far_archive(fs::path(test_support::game_dir()) / "data" / "assets.7z", archive);
    ::setenv(kFarArchive, archive.c_str(), 1);
    const fs::path log = fs::current_path() / "far_start.log";
    const std::string command =
        "'" + fs::read_symlink("/proc/self/exe").string() +
        "' --gtest_also_run_disabled_tests --gtest_filter=FarThing.DISABLED_played > '" + log.string() +
        "' 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << builder_journey::read_file(log);
    EXPECT_NE(builder_journey::read_file(log).find("[       OK ] FarThing.DISABLED_played"),
              std::string::npos)
        << builder_journey::read_file(log);
    // The game's peak resident memory, the largest of the children this process waited for.
    // AddressSanitizer's shadow and quarantine add hundreds of megabytes of their own, so the bound
    // speaks of the game in the normal build only; there a far thing used to climb to gigabytes.
    rusage children{};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);
    if (!test_support::sanitized()) {
        EXPECT_LT(children.ru_maxrss, 600L * 1024) << "kilobytes at the peak";
    }
    RecordProperty("peak_resident_megabytes", std::to_string(children.ru_maxrss / 1024));
}

// Run by the case above only, in a process of its own.
TEST_F(FarThing, DISABLED_played) {
    ASSERT_TRUE(take_archive(kFarArchive));
    new_game("aria");
    place("by the tent", 2, 30, 20, "up", [this] { return said_since("Throne room", npos); });
    // Standing still: the idle readout, then the farewell.
    step_after("the idle readout", "Location: Emberwick.").after(3.0).chord(SDLK_LALT, SDLK_F4);
    EXPECT_EQ(play(60), 0);
    for (const std::string& l : lines) {
        EXPECT_EQ(l.find("Far gate"), std::string::npos) << l;
        EXPECT_EQ(l.find("Far stone"), std::string::npos) << l;
    }
    const std::string errors = builder_journey::read_file("data/Errors.log");
    for (const char* kind : {"exit", "obstacle"})
        EXPECT_NE(errors.find(std::string(kind) + " "), std::string::npos) << errors;
    EXPECT_NE(errors.find("at [2147483647,-5] is outside Emberwick, which runs x 0 to"), std::string::npos)
        << errors;
    EXPECT_EQ(errors.find("bad_alloc"), std::string::npos) << errors;
    // Only those two: everything the world file holds besides stands where it may.
    std::size_t left_out = 0;
    for (std::size_t at = errors.find("; left out"); at != std::string::npos;
         at = errors.find("; left out", at + 1))
        ++left_out;
    EXPECT_EQ(left_out, 2u) << errors;
}

}  // namespace
}  // namespace builder_test
