// Where the stand-in may write, and how: a requested output file is accepted only when it resolves
// inside the output folder of the command line, and a WAV file appears there only complete (it is
// written under a temporary name and renamed). Used by the stand-in's main for every request.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace piper_standin {

struct OutputTarget {
    std::string shown;   // the path as it is printed: the request's, joined to the folder when relative
    std::string folder;  // the resolved folder the file goes into
    std::string name;    // the file's own name
    std::string temp;    // where the file is written before it is renamed into place
};

// Resolves `requested` against `output_dir`. On refusal returns nothing and sets `why`.
std::optional<OutputTarget> resolve_output(const std::string& output_dir, const std::string& requested,
                                           std::string& why);

// A name of its own in `output_dir` for a request that names no file.
std::string fresh_output_name(const std::string& output_dir);

// Writes a mono 16-bit WAV file. Returns false and sets `why` when it cannot; nothing is left behind.
bool write_wav_file(const OutputTarget& target, const std::vector<int16_t>& samples, int rate,
                    std::string& why);

}  // namespace piper_standin
