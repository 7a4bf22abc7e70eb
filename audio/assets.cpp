/*
 * Finds members by name in an encrypted 7z archive and returns them as bytes, text, JSON or CSV
 * records; it can also rebuild the archive with one folder replaced. load_json and load_text build
 * on load_bytes, and load_csv on load_text, so a missing archive or member surfaces the same way
 * from each. These loads follow world_from, which read_world_from can redirect, while
 * update_folder_in_archive works on the fixed archive_location. The name index behind has_member
 * is kept between calls and guarded by a mutex.
 */
#include "audio/assets.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

#include "base/build_settings.h"
#include "base/plain_file.h"
#include "base/json_read.h"
#include "base/pyrules.h"
#include "base/state_record.h"

namespace assets {

// Both kinds of failure leave as filesystem_error carrying the path, so a caller needs one
// handler. NotPlain is given invalid_argument as its code, while a system error keeps its own.
std::vector<std::uint8_t> read_disk_file(const std::filesystem::path& path) {
    std::string bytes;
    try {
        bytes = plain_file::read_whole(path);
    } catch (const plain_file::NotPlain& e) {
        throw std::filesystem::filesystem_error(e.what(), path, std::make_error_code(std::errc::invalid_argument));
    } catch (const std::system_error& e) {
        throw std::filesystem::filesystem_error("cannot read", path, e.code());
    }
    return {bytes.begin(), bytes.end()};
}

namespace {

// Formats names for error messages: a and b become ['a', 'b'], and an empty list becomes [].
std::string quoted_list(const std::vector<std::string>& names) {
    std::string out = "[";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) out += ", ";
        out += "'" + names[i] + "'";
    }
    return out + "]";
}

// Cuts after the last slash of either kind, so maps/a.json and maps\a.json both give a.json. A
// name without a slash comes back whole.
std::string base_name(const std::string& name) {
    const std::size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// An exact name wins; otherwise a bare name finds the one member of that base name. A name with a
// folder part never matches a base name, so it matches exactly or not at all.
std::string resolve_name(const std::string& filename, const std::vector<std::string>& names) {
    // This test has to come first: with both a.json and maps/a.json in the archive, asking for
    // a.json gives the top one instead of an ambiguity error.
    if (std::find(names.begin(), names.end(), filename) != names.end()) return filename;
    std::vector<std::string> matches;
    for (const auto& name : names)
        if (base_name(name) == filename) matches.push_back(name);
    if (matches.empty())
        throw MemberNotFound("'" + filename +
                             "' not found in archive. Available files: " + quoted_list(names));
    if (matches.size() > 1)
        throw MemberNotFound(
            "'" + filename +
            "' is ambiguous in archive -- multiple entries share that name: " + quoted_list(matches));
    return matches.front();
}

std::vector<std::string> names_of(const sevenz::Reader& archive) {
    std::vector<std::string> names;
    for (const auto& entry : archive.entries()) names.push_back(entry.name);
    return names;
}

void require_archive(const std::filesystem::path& path) {
    if (!std::filesystem::exists(path))
        throw ArchiveNotFound("Archive not found: " + std::filesystem::absolute(path).string());
}

// The slash test keeps neighbours with a common prefix apart: for folder maps, maps/a.json belongs
// but maps2/a.json has a 2 at index 4 and does not. The size test before it keeps that index in
// range.
bool inside_folder(const std::string& name, const std::string& folder) {
    return name == folder || (name.size() > folder.size() && name.compare(0, folder.size(), folder) == 0 &&
                              name[folder.size()] == '/');
}

}  // namespace

// The path is built on the first call, so world_from below can be initialised from it during
// start-up.
const std::filesystem::path& archive_location() {
    static const std::filesystem::path path = std::filesystem::path("data") / "assets.7z";
    return path;
}

namespace {
// The archive that the loads and has_member read from. The reset function registered with it puts
// back the default archive.
std::filesystem::path world_from = archive_location();
const state_record::Register world_from_state = GRAVINDOR_STATE(
    "assets::(anonymous namespace)::", Lasts::process, Stage::data, [] { world_from = archive_location(); }, world_from);
}  // namespace

// Returns a reference to the variable itself, so a caller that holds on to it sees a later
// read_world_from.
const std::filesystem::path& world_archive() {
    return world_from;
}

// Takes no lock, so it must not run while another thread is loading. The path is not checked here;
// a wrong one shows up at the next load.
void read_world_from(const std::filesystem::path& archive) {
    world_from = archive;
}

sevenz::Reader open_archive(const std::filesystem::path& path) {
    return sevenz::Reader::open(path, build_settings::archive_password());
}

// The existence test comes before opening so that a missing file is reported as ArchiveNotFound,
// which try_load_bytes turns into an empty result.
Bytes load_bytes(const std::string& filename) {
    require_archive(world_archive());
    sevenz::Reader archive = open_archive(world_archive());
    const std::string name = resolve_name(filename, names_of(archive));
    // The lookup is not tested because resolve_name returns one of this archive's own entry names
    // or throws.
    const std::size_t index = *archive.find(name);
    // Folder entries are among the names searched, so asking for a folder resolves and has to be
    // turned away here.
    if (archive.entries()[index].is_dir) throw MemberNotFound("'" + filename + "' is a folder in archive");
    return archive.read(index);
}

// Only TooDeep is caught, to put the member's name in front of the message; other parser errors
// pass through unchanged.
Json load_json(const std::string& filename) {
    const Bytes bytes = load_bytes(filename);
    try {
        return json_read::parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const json_read::TooDeep& e) {
        throw json_read::TooDeep("'" + filename + "' is " + e.what());
    }
}

std::string load_text(const std::string& filename) {
    const Bytes bytes = load_bytes(filename);
    std::string text(bytes.begin(), bytes.end());
    if (!py::is_utf8(text)) throw std::runtime_error("'" + filename + "' is not UTF-8 text");
    return text;
}

Json load_csv(const std::string& filename, char delimiter) {
    const std::string text = load_text(filename);
    // Rows as the excel dialect reads them: quoted fields may hold the delimiter, doubled quotes
    // and line breaks; a line break ends a row outside quotes.
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    // quoted means the scan is inside quotes. field_started marks a field that has begun even if
    // it is still empty, as "" is. row_started means a delimiter has already ended a field in this
    // row.
    bool quoted = false, field_started = false, row_started = false;
    auto end_field = [&] {
        row.push_back(std::move(field));
        // A moved-from string has an unspecified value, so it is cleared before the next field is
        // built in it.
        field.clear();
        field_started = false;
        row_started = true;
    };
    // A pending field is closed if it has begun or follows a delimiter, so a line "a," gives two
    // fields, the second empty. A blank line gives no fields and is dropped.
    auto end_row = [&] {
        if (row_started || field_started) end_field();
        if (!row.empty()) rows.push_back(std::move(row));
        row.clear();
        row_started = false;
    };
    // Going byte by byte is enough for UTF-8: the bytes of a multi-byte character are all 0x80 or
    // above, so none can be taken for a quote, a line break or an ASCII delimiter.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                // Steps over the second quote of the pair, which would otherwise end the quoting.
                // The quoted text a""b becomes a"b.
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"' && !field_started) {
            // Quotes count only at the start of a field: ab"c keeps its quote as text.
            // field_started stays set after the closing quote, so "a"b reads as ab.
            quoted = true;
            field_started = true;
        } else if (c == delimiter) {
            end_field();
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            end_row();
        } else {
            field += c;
            field_started = true;
        }
    }
    // Closes a last row that has no line break after it; when the text ended with a break there is
    // nothing left to add.
    end_row();
    Json out = Json::array();
    if (rows.empty()) return out;
    const std::vector<std::string>& names = rows.front();
    for (size_t r = 1; r < rows.size(); ++r) {
        Json record = Json::object();
        for (size_t k = 0; k < names.size(); ++k)
            record[names[k]] = k < rows[r].size() ? Json(rows[r][k]) : Json(nullptr);
        // Worked case: with fields a and b, the row 1,2,3 gives a "1", b "2" and the list ["3"]
        // under the empty key, while the row 1 gives a "1" and b null.
        if (rows[r].size() > names.size()) {
            Json rest = Json::array();
            for (size_t k = names.size(); k < rows[r].size(); ++k) rest.push_back(rows[r][k]);
            record[""] = rest;
        }
        out.push_back(std::move(record));
    }
    return out;
}

// Only absence becomes an empty result. A sevenz::Error from a damaged archive still reaches the
// caller.
std::optional<Bytes> try_load_bytes(const std::string& filename) {
    try {
        return load_bytes(filename);
    } catch (const ArchiveNotFound&) {
        return std::nullopt;
    } catch (const MemberNotFound&) {
        return std::nullopt;
    }
}

std::vector<std::string> list_archive() {
    return names_of(open_archive(world_archive()));
}

namespace {
// The archive's member names, read again when the file changes.
struct MemberIndex {
    // Time and size of the file when names was filled. The names are used only while both still
    // match the file on disk.
    std::filesystem::file_time_type written{};
    std::uintmax_t size = 0;
    std::set<std::string, std::less<>> names;
    // False until the first successful fill, so the default time and size are not mistaken for
    // those of a real file.
    bool read = false;
};
std::mutex member_index_guard;
MemberIndex member_index;
const state_record::Register member_index_state = GRAVINDOR_STATE_KEPT(
    "assets::(anonymous namespace)::",
    "the archive's member names, read again whenever the file changes; the lock, held only while reading them",
    member_index_guard, member_index);
}  // namespace

bool has_member(const std::string& name) {
    std::mutex& guard = member_index_guard;
    MemberIndex& index = member_index;
    std::error_code ec;
    const std::filesystem::path& path = world_archive();
    // The error_code overload reports a missing file without throwing, which makes the answer
    // false.
    const auto written = std::filesystem::last_write_time(path, ec);
    if (ec) return false;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return false;
    // Held over both the comparison and the refill, so no thread searches the set while another
    // replaces it.
    std::lock_guard<std::mutex> lock(guard);
    if (!index.read || index.written != written || index.size != size) {
        // The list is read before the index is touched, so a throw leaves the old index as it was
        // and the next call tries again. The time and size were taken before reading, so a file
        // changed in between is noticed on the next call.
        std::vector<std::string> names = names_of(open_archive(path));
        index.names = std::set<std::string, std::less<>>(names.begin(), names.end());
        index.written = written;
        index.size = size;
        index.read = true;
    }
    return index.names.contains(name);
}

std::vector<Member> read_members(sevenz::Reader& archive) {
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < archive.entries().size(); ++i)
        if (!archive.entries()[i].is_dir) indices.push_back(i);
    // The result is relied on to be in the order of indices: bytes[k] is paired with the name of
    // indices[k] below.
    std::vector<Bytes> bytes = archive.read_many(indices);
    std::vector<Member> members;
    members.reserve(indices.size());
    for (std::size_t k = 0; k < indices.size(); ++k)
        members.push_back({archive.entries()[indices[k]].name, std::move(bytes[k])});
    return members;
}

// All targets are resolved before anything is decoded, so one missing name throws before
// read_many. Names go straight to the archive's find, without the bare-name search of
// resolve_name, and a folder counts as not found.
std::vector<Member> read_members(sevenz::Reader& archive, std::span<const std::string> targets) {
    std::vector<std::size_t> indices;
    for (const auto& target : targets) {
        const auto index = archive.find(target);
        if (!index || archive.entries()[*index].is_dir)
            throw MemberNotFound("'" + target + "' not found in " + archive.label());
        indices.push_back(*index);
    }
    std::vector<Bytes> bytes = archive.read_many(indices);
    std::vector<Member> members;
    members.reserve(indices.size());
    for (std::size_t k = 0; k < indices.size(); ++k) members.push_back({targets[k], std::move(bytes[k])});
    return members;
}

void update_folder_in_archive(const std::string& folder_name, const std::filesystem::path& source_dir) {
    const std::filesystem::path& path = archive_location();
    require_archive(path);
    // The name must be a single path component, because it is used below both as a prefix to drop
    // old members and as the parent of the new ones.
    if (!sevenz::is_safe_name(folder_name) || folder_name.find_first_of("/\\") != std::string::npos)
        throw std::invalid_argument("not a top-level folder name: '" + folder_name + "'");

    // Everything is gathered before the new archive is begun, so a missing source folder or a
    // damaged archive changes nothing. Decrypted members stay in memory, never on disk.
    sevenz::Reader archive = open_archive(path);
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < archive.entries().size(); ++i) {
        const auto& entry = archive.entries()[i];
        // Checked before the folder test, so one refused name stops the update even when it lies
        // in the folder being replaced.
        if (!sevenz::is_safe_name(entry.name))
            throw sevenz::Error(archive.label() + ": refused member name '" + entry.name +
                                "' (absolute, or climbing out of its folder)");
        if (!inside_folder(entry.name, folder_name)) kept.push_back(i);
    }
    std::vector<std::filesystem::path> sources;
    for (const auto& item : std::filesystem::recursive_directory_iterator(source_dir))
        sources.push_back(item.path());
    // Directory iteration has no fixed order. Sorting makes the member order repeatable and puts
    // each folder ahead of its contents.
    std::sort(sources.begin(), sources.end());
    // kept includes folder entries, so kept_bytes lines up with it index for index in the loop
    // below.
    const std::vector<Bytes> kept_bytes = archive.read_many(kept);

    sevenz::WriteOptions options;
    options.password = build_settings::archive_password();
    options.encrypt_headers = false;
    sevenz::Writer writer(path, options);
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const auto& entry = archive.entries()[kept[k]];
        if (entry.is_dir)
            writer.add_dir(entry.name);
        else
            writer.add_file(entry.name, kept_bytes[k], sevenz::default_method(entry.name));
    }
    writer.add_dir(folder_name);
    for (const auto& source : sources) {
        // With source_dir out and folder_name maps, out/a/b.png becomes maps/a/b.png.
        // generic_string gives forward slashes on Windows too.
        const std::string name = folder_name + "/" + source.lexically_relative(source_dir).generic_string();
        if (std::filesystem::is_directory(source))
            writer.add_dir(name);
        else
            writer.add_file(name, read_disk_file(source), sevenz::default_method(name));
    }
    // Comes last so that a throw while adding, such as an unreadable source file, leaves the
    // function before the new archive takes the old one's place.
    writer.commit();
}

}  // namespace assets
