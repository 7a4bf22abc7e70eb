// Writing a file so that whoever reads it (the game after a crash, OpenAL at its start, a player's
// editor) finds the old file or the whole new one, never part of one: the bytes go to a file made
// new beside it, are forced to disk, and that file is renamed over it. The saves, the settings, the
// 3D view's settings and the audio settings all write through it.
#pragma once

#include <filesystem>
#include <string_view>

namespace replace_file {

// The file beside `path` the bytes are written to first: "<path>.tmp". A write cut short leaves it.
std::filesystem::path temporary_for(const std::filesystem::path& path);

// `path` holds `bytes` afterwards. The temporary file is always made new, never opened through a
// link or over what is there: anything already of its name (a leftover, a link, a FIFO, a folder)
// is set aside first and named in the errors log. A failure throws std::system_error with the
// system's errno ("cannot write <path>", "cannot replace <path>") and leaves the old file as it was.
void write(const std::filesystem::path& path, std::string_view bytes);

// Moves what stands at `path` (a last link not followed, nothing opened) to a free name beside it,
// "<path>.aside", "<path>.aside-2", ..., and returns that name. Throws std::system_error when it
// cannot be moved.
std::filesystem::path set_aside(const std::filesystem::path& path);

}  // namespace replace_file
