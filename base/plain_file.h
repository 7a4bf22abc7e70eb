// Opening the game's own files (saves, settings, the errors log, the transcript) only when they are
// plain files: a FIFO in their place must not hold the game for ever, a link must not carry a write
// into another file, a folder or a device is no file to read. The pickle reader, the window
// module's file checks, the errors log, the transcript and the file replacer open through it.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace plain_file {

// Something stands where a file of the game is, but it is no plain file. The message says what it
// is: "<path> is a FIFO, not a plain file".
struct NotPlain : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What stands at `path`, a last link not followed: "a folder", "a link", "a FIFO", "a device",
// "a socket", "a file"; empty when nothing is there.
std::string kind_at(const std::filesystem::path& path);

// A descriptor open for reading (close-on-exec), or -1 when nothing is there. A link is followed.
// Opened without waiting, so a FIFO is refused at once rather than waited on. Throws NotPlain for
// what is not a plain file, std::system_error (the errno) when it cannot be opened.
int open_to_read(const std::filesystem::path& path);

// The bytes of the plain file at `path`, read whole. Throws NotPlain for what is not a plain file
// (without waiting on a FIFO), std::system_error (ENOENT when nothing is there) otherwise.
std::string read_whole(const std::filesystem::path& path);

// Throws NotPlain when what stands at `path` (a link followed) is no plain file; nothing is read.
// For the readers of a library (fonts, pictures) that open a path themselves.
void require_plain(const std::filesystem::path& path);

// A descriptor open for appending (made when missing, close-on-exec), never through a link. Throws
// NotPlain for a link or what is not a plain file, std::system_error when it cannot be opened.
int open_to_append(const std::filesystem::path& path);

// The errno of a failed write or open in the words a player is told: "the disk is full", "the disk
// is read-only", "the game may not write to its folder", "the disk could not be written to", or
// "the file could not be written".
std::string words_for(int err);

}  // namespace plain_file
