// An export that cannot finish leaves the last good one whole: a game killed between two of its files
// (a real SIGKILL of a forked copy of the game, stopped at the export's seam) leaves data/assets.7z,
// data/new_assets.7z and data/builder_export as they were, and the next export clears what the dead
// one left behind; an export onto a full disk or a read-only folder says so, keeps the edits and
// succeeds once there is room again.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "builder/export_seam.h"
#include "builder_fixture.h"
#include "tests/builder/builder_journey.h"
#include "tests/support/build_dirs.h"
#include "tests/support/file_modes.h"

namespace builder_test {
// Named apart: the test files of a folder are compiled together.
namespace export_faults {

namespace fs = std::filesystem;
using builder_journey::read_file;

const std::string kFailed =
    "That didn't work: Save and export failed. Your changes are still here, and the errors log has the details.";

// Every file the export may touch, by path, with its bytes; the builder's leftovers are not in it.
using Snapshot = std::map<std::string, std::string>;
Snapshot snapshot() {
    Snapshot out;
    for (const char* name : {"data/assets.7z", "data/new_assets.7z"})
        if (fs::exists(name)) out[name] = read_file(name);
    if (fs::exists("data/builder_export"))
        for (const fs::directory_entry& e : fs::directory_iterator("data/builder_export"))
            out[e.path().string()] = read_file(e.path());
    return out;
}

// The files that differ between two snapshots, or stand in only one of them.
std::vector<std::string> changed(const Snapshot& now, const Snapshot& then) {
    std::vector<std::string> out;
    for (const auto& [path, bytes] : now)
        if (!then.contains(path) || then.at(path) != bytes) out.push_back(path);
    for (const auto& [path, bytes] : then)
        if (!now.contains(path)) out.push_back(path);
    return out;
}

// What of data/ is neither the game's nor the export's: what a killed export left behind.
std::vector<std::string> leftovers() {
    std::vector<std::string> out;
    for (const fs::directory_entry& e : fs::directory_iterator("data")) {
        const std::string name = e.path().filename().string();
        if (name.find(".partial-") != std::string::npos || name.find(".old-") != std::string::npos)
            out.push_back(name);
    }
    return out;
}

// Runs `body` in a forked copy of this game; its answer comes back through a pipe. `started` runs
// in this process once the child has written its first byte, with the child's pid.
struct ChildRun {
    std::string report;
    int status = 0;
};
ChildRun in_child(const std::function<std::string(int out)>& body, const std::function<void(pid_t)>& started = {}) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return {"no pipe", -1};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe_fds[0]);
        std::string report;
        try {
            report = body(pipe_fds[1]);
        } catch (const std::exception& e) {
            report = std::string("threw: ") + e.what();
        } catch (...) {
            report = "threw";
        }
        if (::write(pipe_fds[1], report.data(), report.size()) < 0) ::_exit(2);
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    ChildRun run;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
        if (run.report.empty() && started) started(pid);
        run.report.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe_fds[0]);
    ::waitpid(pid, &run.status, 0);
    return run;
}

class ExportFaults : public Builder {
  protected:
    void SetUp() override {
        Builder::SetUp();
        fs::copy_file(fs::path(test_support::game_dir()) / "data" / "assets.7z", "data/assets.7z");
        add_map("Hall");
        stand(0, {1, 1});
        make_chest("A wooden chest", 0, {3, 4}, "chest_first");
        builder::save_world_data();
        ASSERT_TRUE(said(kSavedAndExported));
        ASSERT_TRUE(fs::exists("data/new_assets.7z"));
        edit();
    }
    // An edit since the last good export, which every failed export must keep and the next good one
    // must write; and what the last good export left.
    void edit() {
        ++edits;
        make_chest("A chest", 0, {5, 5 + edits}, edit_id());
        good = snapshot();
    }
    std::string edit_id() const { return "chest_edit" + std::to_string(edits); }
    void TearDown() override {
        builder::export_seam = nullptr;
        Builder::TearDown();
    }
    // "Save and export" from the manager, whose guard speaks of a failure; then the manager closes.
    void save_from_the_manager() {
        const std::vector<std::string> labels = manager_labels();
        const auto at = std::find(labels.begin(), labels.end(), "Save and export");
        answer({static_cast<int>(at - labels.begin()) + 1, std::nullopt});
        builder::builder_menu();
    }
    // What a child that made one export attempt and then a good one found, in words.
    std::string failed_then_exported() {
        lines.clear();
        save_from_the_manager();
        std::string report = said(kFailed) ? "said so" : "silent";
        report += changed(snapshot(), good).empty() ? ", untouched" : ", changed";
        const bool kept = std::any_of(chest_list.begin(), chest_list.end(), [this](const chest* c) { return c->id == edit_id(); });
        report += kept ? ", kept" : ", lost";
        return report;
    }
    std::string exported_again() {
        lines.clear();
        save_from_the_manager();
        std::string report = said(kSavedAndExported) ? "exported" : "not exported";
        report += read_file("data/builder_export/chests.json").find(edit_id()) != std::string::npos
                      ? " with the edit"
                      : " without the edit";
        return report;
    }

    // An export in a child process, killed once it has written `stop_at`.
    ChildRun export_killed_at(const std::string& stop_at) {
        return in_child(
            [&](int out) -> std::string {
                builder::export_seam = [&](const std::string& written) {
                    if (written != stop_at) return;
                    if (::write(out, "stopped ", 8) < 0) ::_exit(2);
                    for (;;) ::pause();
                };
                builder::save_world_data();
                return "the export went through";
            },
            [](pid_t child) { ::kill(child, SIGKILL); });
    }

    Snapshot good;
    int edits = 0;
};

TEST_F(ExportFaults, a_game_killed_between_two_files_of_an_export_leaves_the_last_export_whole) {
    // The first loose file, the last one, the archive with every member in but not yet in place, and
    // the loose folder and the archive both written, before either is swapped in.
    for (const std::string stop_at : {"worlds.json", "party_trinkets.json", "new_assets.7z", "last_export"}) {
        SCOPED_TRACE(stop_at);
        const ChildRun run = export_killed_at(stop_at);
        EXPECT_EQ(run.report, "stopped ");
        EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL) << run.status;
        EXPECT_EQ(changed(snapshot(), good), std::vector<std::string>{});
    }
    EXPECT_FALSE(leftovers().empty()) << "the killed exports wrote under names of their own";

    builder::save_world_data();
    EXPECT_TRUE(leftovers().empty()) << ::testing::PrintToString(leftovers());
    EXPECT_NE(read_file("data/builder_export/chests.json").find(edit_id()), std::string::npos);
    EXPECT_EQ(read_file("data/assets.7z"), good.at("data/assets.7z"));
    EXPECT_NE(read_file("data/new_assets.7z"), good.at("data/new_assets.7z"));
}

TEST_F(ExportFaults,
       an_export_left_as_a_loose_folder_and_archive_is_taken_over_whole_even_when_killed_on_the_way) {
    // What an export of an older game left: a real folder and a real archive beside it.
    fs::remove("data/builder_export");
    fs::remove("data/new_assets.7z");
    fs::rename("data/last_export/builder_export", "data/builder_export");
    fs::rename("data/last_export/new_assets.7z", "data/new_assets.7z");
    fs::remove_all("data/last_export");
    std::ofstream("data/builder_export/notes.txt") << "my notes";
    good = snapshot();
    const ChildRun run = export_killed_at("last_export");
    EXPECT_EQ(run.report, "stopped ");
    EXPECT_EQ(changed(snapshot(), good), std::vector<std::string>{});

    builder::save_world_data();
    EXPECT_TRUE(said(kSavedAndExported));
    EXPECT_TRUE(leftovers().empty()) << ::testing::PrintToString(leftovers());
    EXPECT_EQ(read_file("data/builder_export/notes.txt"), "my notes");
    EXPECT_NE(read_file("data/builder_export/chests.json").find(edit_id()), std::string::npos);
    EXPECT_NE(read_file("data/new_assets.7z"), good.at("data/new_assets.7z"));
}

TEST_F(ExportFaults, a_file_of_the_developers_own_in_the_export_folder_outlasts_an_export) {
    std::ofstream("data/builder_export/notes.txt") << "my notes";
    builder::save_world_data();
    EXPECT_EQ(read_file("data/builder_export/notes.txt"), "my notes");
    EXPECT_NE(read_file("data/builder_export/chests.json").find(edit_id()), std::string::npos);
}

TEST_F(ExportFaults, an_export_onto_a_full_disk_says_so_keeps_the_edits_and_goes_through_once_there_is_room) {
    std::uintmax_t largest_loose = 0;
    for (const fs::directory_entry& e : fs::directory_iterator("data/builder_export"))
        largest_loose = std::max(largest_loose, e.file_size());
    ASSERT_GT(fs::file_size("data/new_assets.7z"), largest_loose + 4096);
    // A file may grow no larger than this: the disk fills at the first loose file, or only at the
    // archive once every loose file is written.
    const std::vector<std::pair<const char*, rlim_t>> limits = {{"at the loose files", 64},
                                                                {"at the archive", largest_loose + 4096}};
    for (const auto& [where, limit] : limits) {
        SCOPED_TRACE(where);
        edit();
        const ChildRun run = in_child([&](int) {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit old{};
            ::getrlimit(RLIMIT_FSIZE, &old);
            rlimit small = old;
            small.rlim_cur = limit;
            ::setrlimit(RLIMIT_FSIZE, &small);
            const std::string first = failed_then_exported();
            ::setrlimit(RLIMIT_FSIZE, &old);
            return first + "; " + exported_again();
        });
        EXPECT_EQ(run.report, "said so, untouched, kept; exported with the edit");
        EXPECT_TRUE(leftovers().empty()) << ::testing::PrintToString(leftovers());
    }
}

TEST_F(ExportFaults, an_export_with_a_link_at_any_of_its_names_replaces_the_link_and_never_writes_through_it) {
    // What a designer may leave in data/ after swapping an export in, by the guide or by hand.
    fs::create_directories("mine");
    std::ofstream("mine/notes.txt") << "my notes";
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"the export's link renamed to assets.7z",
         [] {
             fs::remove("data/assets.7z");
             fs::rename("data/new_assets.7z", "data/assets.7z");
         }},
        {"assets.7z a link to new_assets.7z",
         [] {
             fs::remove("data/assets.7z");
             fs::create_symlink("new_assets.7z", "data/assets.7z");
         }},
        {"new_assets.7z a link to assets.7z",
         [] {
             fs::remove("data/new_assets.7z");
             fs::create_symlink("assets.7z", "data/new_assets.7z");
         }},
        {"builder_export a link to a folder of the designer's",
         [] {
             fs::remove("data/builder_export");
             fs::create_symlink(fs::absolute("mine"), "data/builder_export");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        const std::string played = read_file("data/assets.7z");
        edit();
        lines.clear();
        builder::save_world_data();
        EXPECT_TRUE(said(kSavedAndExported));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("data/assets.7z")));
        // Archives compared as truth values: their bytes would flood the report.
        EXPECT_TRUE(read_file("data/assets.7z") == played);
        EXPECT_FALSE(read_file("data/new_assets.7z") == played);
        EXPECT_NE(read_file("data/builder_export/chests.json").find(edit_id()), std::string::npos);
        EXPECT_EQ(fs::read_symlink("data/new_assets.7z"), fs::path("last_export/new_assets.7z"));
        EXPECT_EQ(fs::read_symlink("data/builder_export"), fs::path("last_export/builder_export"));
        EXPECT_TRUE(leftovers().empty()) << ::testing::PrintToString(leftovers());
    }
    EXPECT_EQ(read_file("mine/notes.txt"), "my notes");
    EXPECT_FALSE(fs::exists("mine/chests.json"));
}

TEST_F(ExportFaults, an_export_into_a_read_only_folder_says_so_keeps_the_edits_and_goes_through_once_writable) {
    const ChildRun run = in_child([&](int) -> std::string {
        if (!test_support::give_up_override()) return "could not give up the override";
        ::chmod("data", 0555);
        const std::string first = failed_then_exported();
        ::chmod("data", 0755);
        return first + "; " + exported_again();
    });
    EXPECT_EQ(run.report, "said so, untouched, kept; exported with the edit");
}

}  // namespace export_faults
}  // namespace builder_test
