/*
 * Checks that log lines reach a redirected standard error, and that an exception escaping a thread
 * or a pool job is handed to the fatal hook. The tests share process state: a redirection stays in
 * force for whatever runs after it, and each set_fatal_hook call replaces the hook set before. Log
 * tests therefore take a fresh file first, redirect, cause the output and read the file back.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "base/errlog.h"
#include "base/threads.h"

namespace {

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The process id keeps runs at the same time apart, and removing an old file lets the tests
// compare the whole content.
std::filesystem::path fresh_log(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / ("gravindor_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto path = dir / name;
    std::filesystem::remove(path);
    return path;
}

}  // namespace

TEST(Errlog, tagged_lines_are_appended_to_the_redirected_error_output) {
    auto path = fresh_log("Errors.log");
    {
        // The inner scope closes this stream, so the earlier line is on disk before the
        // redirection, which must append and not truncate.
        std::ofstream earlier(path);
        earlier << "from an earlier run\n";
    }
    ASSERT_TRUE(errlog::redirect_stderr(path.string()));
    errlog::log("voice", "engine started");
    errlog::line("voices.json not read");
    EXPECT_EQ(read_file(path), "from an earlier run\n[voice] engine started\nvoices.json not read\n");
    EXPECT_NE(fcntl(STDERR_FILENO, F_GETFD) & FD_CLOEXEC, 0) << "children must not inherit the log";
}

TEST(Errlog, an_unopenable_log_leaves_error_output_alone) {
    EXPECT_FALSE(errlog::redirect_stderr("/nonexistent-folder/Errors.log"));
}

TEST(Threads, a_failure_in_a_thread_reaches_the_hook_and_ends_only_that_thread) {
    std::string seen_name, seen_failure;
    threads::set_fatal_hook([&](const std::string& name, const std::string& failure) {
        seen_name = name;
        seen_failure = failure;
    });
    auto worker = threads::start("update", [] { throw std::runtime_error("no answer"); });
    // Joining first means the hook has finished writing both strings before they are read, so no
    // lock is needed here.
    worker.join();
    EXPECT_EQ(seen_name, "update");
    EXPECT_EQ(seen_failure, "std::runtime_error: no answer");
}

TEST(Threads, the_default_hook_logs_the_failure_with_the_thread_tag) {
    auto path = fresh_log("threads.log");
    ASSERT_TRUE(errlog::redirect_stderr(path.string()));
    threads::set_fatal_hook(nullptr);
    // An int has no what(), so the expected line ends with the type's name alone.
    threads::start("speech", [] { throw 42; }).join();
    EXPECT_EQ(read_file(path), "[thread] Exception in thread speech: int\n");
}

TEST(Threads, a_pools_failing_job_is_reported_and_its_worker_goes_on_until_the_pool_ends) {
    std::mutex m;
    std::vector<std::string> failures;
    threads::set_fatal_hook([&](const std::string& name, const std::string& failure) {
        std::lock_guard lock(m);
        failures.push_back(name + " " + failure);
    });
    std::atomic<int> done{0};
    std::atomic<bool> release{false}, held{false};
    {
        // With one worker the jobs run strictly in the order they are submitted.
        threads::Pool pool("copies", 1);
        pool.submit([] { throw std::runtime_error("bad samples"); });
        pool.submit([&] { ++done; });
        // The worker is held in this job; the ones behind it are dropped with the pool.
        pool.submit([&] {
            held = true;
            while (!release) std::this_thread::yield();
            ++done;
        });
        // Were this job run, done would end at 102 instead of 2.
        pool.submit([&] { done += 100; });
        while (!held) std::this_thread::yield();
        // Two counts the job being held as well as the one waiting behind it.
        EXPECT_EQ(pool.backlog(), 2u);
        // The pool's end has to wait for the held job, so another thread must release it; the
        // delay lets the pool start closing first.
        std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            release = true;
        }).detach();
    }
    EXPECT_EQ(done, 2);
    EXPECT_EQ(failures, (std::vector<std::string>{"copies std::runtime_error: bad samples"}));
}
