#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "base/pickle.h"
#include "base/replace_file.h"
#include "window/window.h"

namespace window {

void pack(const PyValue& obj, const std::string& file) {
    pickle::write_file(rel_path(file), obj);
}

PyValue unpack(const std::string& filename) {
    return pickle::read_file(rel_path(filename));
}

void pack_json(const PyValue& file_content, const std::string& file_path) {
    // Made in full before the file is touched, so a value that cannot be written leaves the old file.
    const std::string text = pickle::to_json_text(file_content);
    try {
        replace_file::write(file_path, text);
    } catch (const std::system_error& e) {
        throw std::runtime_error("could not write " + file_path + ": " + e.code().message());
    }
}

}  // namespace window
