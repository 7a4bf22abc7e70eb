// A world archive written again with its JSON members changed, as a hand edit or an older builder
// might leave a world file: the tests hand the game such a file and watch how it starts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/build_settings.h"
#include "base/json.h"
#include "sevenz/sevenz.h"

namespace test_support {

// Writes the archive at `from` again at `to`, each JSON member passed through `edit` with its file
// name; every other member as it was.
inline void write_edited_archive(const std::filesystem::path& from, const std::filesystem::path& to,
                                 const std::function<void(const std::string&, Json&)>& edit) {
    sevenz::Reader r = sevenz::Reader::open(from, build_settings::archive_password());
    sevenz::WriteOptions options;
    options.password = build_settings::archive_password();
    sevenz::Writer w(to, options);
    for (std::size_t i = 0; i < r.entries().size(); ++i) {
        const sevenz::Entry& e = r.entries()[i];
        if (e.is_dir) {
            w.add_dir(e.name);
            continue;
        }
        const auto read = r.read(i);
        std::vector<std::uint8_t> bytes(read.begin(), read.end());
        const std::string file = std::filesystem::path(e.name).filename().string();
        if (file.ends_with(".json")) {
            Json content = Json::parse(std::string(bytes.begin(), bytes.end()));
            edit(file, content);
            const std::string text = content.dump();
            bytes.assign(text.begin(), text.end());
        }
        w.add_file(e.name, bytes, sevenz::default_method(e.name));
    }
    w.commit();
}

}  // namespace test_support
