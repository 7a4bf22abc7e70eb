// The world data, pictures and voice cast, read from the encrypted data archive data/assets.7z
// straight into memory. Every call opens the archive afresh and keeps nothing. The data tables,
// the voice cast, the concerts, the picture loaders, the map builder and the sound library
// (read_members, on the sound archive) call it.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/json.h"
#include "sevenz/sevenz.h"

namespace assets {

using Bytes = sevenz::Bytes;

// A file's bytes from the disk; std::filesystem::filesystem_error when it cannot be read.
std::vector<std::uint8_t> read_disk_file(const std::filesystem::path& path);

// No archive file at the archive's place ("Archive not found: " and its absolute path).
class ArchiveNotFound : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// No member of the asked-for name, or a bare name that several members share.
class MemberNotFound : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Member {
    std::string name;
    Bytes bytes;
};

// "data/assets.7z", relative to the working directory: the game's own archive.
const std::filesystem::path& archive_location();
// The archive the game's data is read from: archive_location(), or the one a start-up chose.
const std::filesystem::path& world_archive();
// From now on, for the rest of the process, the game's data is read from `archive`.
void read_world_from(const std::filesystem::path& archive);

// Opens one of the game's archives with the build's archive password.
sevenz::Reader open_archive(const std::filesystem::path& path);

// A table asked for by its bare file name is found at the top of the archive or, when it stands
// there only once, inside a folder. Damaged archives and wrong passwords throw sevenz::Error.
Json load_json(const std::string& filename);
Bytes load_bytes(const std::string& filename);
// The member as UTF-8 text; bytes that are not UTF-8 throw std::runtime_error.
std::string load_text(const std::string& filename);
// The member read as comma-separated rows (or `delimiter`): the first row names the fields and each
// later row becomes an object from field name to text, with null for fields a short row lacks and
// the extra values of a long row as a list under the key null would have in Python ("").
Json load_csv(const std::string& filename, char delimiter = ',');
// Nothing when the archive or the member is not there (or the name is ambiguous).
std::optional<Bytes> try_load_bytes(const std::string& filename);
// Every member name, folders included, in the archive's order.
std::vector<std::string> list_archive();
// Whether the archive holds a member of exactly that name, from an index kept in memory and read
// again only when the archive file changes: a lookup repeated every frame costs no decryption.
// False when there is no archive; a damaged archive throws sevenz::Error.
bool has_member(const std::string& name);

// Every file member of an open archive, in the archive's order; the caller may decode the members
// on several threads afterwards.
std::vector<Member> read_members(sevenz::Reader& archive);
// The named members, in the order asked; a name the archive does not hold throws MemberNotFound.
std::vector<Member> read_members(sevenz::Reader& archive, std::span<const std::string> targets);

// Replaces the top-level folder `folder_name` of the data archive with the content of `source_dir`;
// every other member stays as it was. The new archive (member names not encrypted) is written beside
// the old one and moved into place, so a failure leaves the old archive untouched.
void update_folder_in_archive(const std::string& folder_name, const std::filesystem::path& source_dir);

}  // namespace assets
