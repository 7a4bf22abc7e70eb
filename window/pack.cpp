#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "base/pickle.h"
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
    std::string text = pickle::to_json_text(file_content);
    std::string temp = file_path + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("could not write " + file_path);
        out << text;
        out.flush();
        if (!out) {
            out.close();
            std::remove(temp.c_str());
            throw std::runtime_error("could not write " + file_path);
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file_path, ec);
    if (ec) {
        std::remove(temp.c_str());
        throw std::runtime_error("could not write " + file_path + ": " + ec.message());
    }
}

}  // namespace window
