// The errors log. Standard error is redirected to data/Errors.log at start-up, and every
// diagnostic line of the game goes through log(tag, ...) so it begins with its module's tag.
// Writing never throws: a log line that cannot be written is lost, not fatal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace errlog {

// "[tag] message" and a line break, flushed at once.
void log(std::string_view tag, std::string_view message);

// A line with no tag (the few diagnostic lines the game writes bare).
void line(std::string_view message);

// Raw text, written as it is (tracebacks, multi-line reports).
void write(std::string_view text);

// Points standard error at `path` (created if missing, appended to, close-on-exec). Returns false
// and leaves standard error alone when the file cannot be opened or is no plain file (a folder, a
// FIFO, which is refused without waiting, a link).
bool redirect_stderr(const std::string& path);
// Why the errors log is not being kept, in words a player is told ("the disk is full", "<path> is
// a folder, not a plain file"), once opening it or a write to it has failed; nothing while it is.
std::optional<std::string> fault();
// Text for the terminal the game was started from while standard error is the log; while it is not,
// the terminal already has what the log was given, and nothing is written twice.
void to_terminal(std::string_view text);
// State of the process: where standard error points. Puts it back where the process started with
// it (nothing when it was never redirected).
void restore_stderr();

// The call stack of the caller, one frame a line (empty when it cannot be had).
std::string current_backtrace();

}  // namespace errlog
