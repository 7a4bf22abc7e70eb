#include "base/errlog.h"
#include "base/state_record.h"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <system_error>

#include "base/plain_file.h"

namespace errlog {

namespace {

std::mutex write_mutex;
// Why the log cannot be kept, once opening or writing it failed: the player is told at start.
std::optional<std::string> log_fault;
bool redirected = false;

void write_all(std::string_view text, int fd = STDERR_FILENO) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (fd == STDERR_FILENO && redirected && !log_fault) log_fault = plain_file::words_for(errno);
            return;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
}

}  // namespace

void write(std::string_view text) {
    std::lock_guard lock(write_mutex);
    write_all(text);
}

void log(std::string_view tag, std::string_view message) {
    std::string out;
    out.reserve(tag.size() + message.size() + 4);
    out += '[';
    out += tag;
    out += "] ";
    out += message;
    out += '\n';
    write(out);
}

void line(std::string_view message) {
    std::string out(message);
    out += '\n';
    write(out);
}

namespace {
// Standard error as the process was started with it, kept at the first redirection.
int started_stderr = -1;
}  // namespace

bool redirect_stderr(const std::string& path) {
    int fd = -1;
    try {
        fd = plain_file::open_to_append(path);
    } catch (const plain_file::NotPlain& e) {
        std::lock_guard lock(write_mutex);
        log_fault = e.what();
        return false;
    } catch (const std::system_error& e) {
        std::lock_guard lock(write_mutex);
        log_fault = plain_file::words_for(e.code().value());
        return false;
    }
    std::lock_guard lock(write_mutex);
    if (started_stderr < 0) started_stderr = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    // dup3 keeps the close-on-exec flag on the new descriptor 2, so child processes
    // (the voice engine, the browser opener) never write into the game's log.
    int rc = ::dup3(fd, STDERR_FILENO, O_CLOEXEC);
    ::close(fd);
    redirected = rc >= 0;
    if (redirected) log_fault.reset();
    return rc >= 0;
}

std::optional<std::string> fault() {
    std::lock_guard lock(write_mutex);
    return log_fault;
}

void to_terminal(std::string_view text) {
    std::lock_guard lock(write_mutex);
    // Not redirected, standard error is the terminal, and the line written to the log went there.
    if (redirected && started_stderr >= 0) write_all(text, started_stderr);
}

void restore_stderr() {
    std::lock_guard lock(write_mutex);
    if (started_stderr < 0) return;
    ::dup2(started_stderr, STDERR_FILENO);
    ::close(started_stderr);
    started_stderr = -1;
    redirected = false;
}

std::string current_backtrace() {
    void* frames[64];
    int count = ::backtrace(frames, 64);
    std::unique_ptr<char*, void (*)(void*)> names(::backtrace_symbols(frames, count), std::free);
    if (!names) return {};
    std::string out;
    // The first frame is this function.
    for (int i = 1; i < count; ++i) out += std::string("  ") + names.get()[i] + "\n";
    return out;
}

}  // namespace errlog

namespace errlog {
namespace {
const state_record::Register errlog_process_state = GRAVINDOR_STATE(
    "errlog::(anonymous namespace)::", Lasts::process, Stage::pictures, [] {
        errlog::restore_stderr();
        log_fault.reset();
    }, started_stderr, log_fault, redirected);
const state_record::Register errlog_kept_state = GRAVINDOR_STATE_KEPT(
    "errlog::(anonymous namespace)::", "a lock over the errors log, which every thread writes through", write_mutex);
}  // namespace
}  // namespace errlog
