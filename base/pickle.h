// The pickle stream format of save games and the settings file, over PyValue. Writes protocol 5 byte for
// byte as CPython 3.11 does; reads protocols 0 to 5. The reader accepts plain data and instances of the
// game's own registered classes only, restores them without calling anything, and refuses every other
// global, call or extension like a damaged stream. Used by the game window module's pack and unpack.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/pyvalue.h"

namespace pickle {

// A stream that cannot be read: its message begins "damaged pickle stream: ".
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// read_file on a path where no file is (a first start has no settings file yet).
struct MissingFile : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Registers one of the game's classes (e.g. "grid_map") as readable under the modules "__main__" and
// "gravindor". Safe to call from any thread; the game calls it at start-up.
void allow_class(std::string_view name);
bool class_allowed(std::string_view module, std::string_view name);

// Protocol 5 bytes of `value`. A text, bytes, container or object met a second time (the same shared
// thing, not an equal one) is written as a reference to the first. Throws std::invalid_argument for a
// value nested more than 1000 containers deep, which the reader would refuse.
std::string dumps(const PyValue& value);

// The value of a stream of any protocol 0 to 5. The data constructors that older protocols write as
// calls (set, frozenset, bytes, bytearray, copyreg._reconstructor of a game class) are rebuilt without
// calling anything; a bytearray is read as bytes. Throws pickle::Error; containers a refused stream left
// holding each other are freed then (PyValue::collect_cycles).
PyValue loads(std::string_view data);

// Writes `value` to a temporary file beside `path`, forced to disk, and renames it into place
// (base/replace_file.h), so a crash never leaves a half-written file. Throws std::system_error (its code the errno of the failed call) when the file cannot
// be written; the temporary file is gone then.
void write_file(const std::filesystem::path& path, const PyValue& value);

// Reads a whole file. pickle::MissingFile when there is no file, pickle::Error when it is damaged,
// plain_file::NotPlain when what stands there is no plain file (a FIFO is refused, never waited on).
PyValue read_file(const std::filesystem::path& path);

// The text a stream's dictionary holds under `key` when that is its first entry, read from the stream's
// first bytes alone (as protocols 2 to 5 write a dictionary); nothing when the bytes do not show it.
std::optional<std::string> leading_text(std::string_view head, std::string_view key);

// json.dumps(value, indent=4) of Python byte for byte: ASCII only (\uXXXX escapes), keys in dict order,
// tuples as arrays, NaN and Infinity spelled as Python spells them, no final line break. Bytes, sets,
// objects and keys that are not str, int, float, bool or None throw std::invalid_argument.
std::string to_json_text(const PyValue& value);

}  // namespace pickle
