// Our own reader and writer of 7z archives, on liblzma and OpenSSL: the game keeps its world data
// and its sounds in AES-encrypted 7z files, which no system library reads. The assets unit, the
// sound library, the concerts, the map builder's export and the gravindor-7z tool sit on it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sevenz/buffers.h"

namespace sevenz {

// Every failure (unreadable file, damaged or hostile archive, wrong password, bad CRC, unsupported
// method) is one of these, and its message begins with the archive's name.
class Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// No member, and no stretch of header, is ever held in memory beyond this size.
inline constexpr std::uint64_t max_member_size = std::uint64_t{1} << 30;

struct Entry {
    std::string name;  // as the archive stores it (UTF-8), "/" between folders
    bool is_dir = false;
    bool is_link = false;  // a symbolic link or reparse point: never to be extracted
    std::uint64_t size = 0;
    std::optional<std::uint32_t> crc;
};

// An open archive. One thread at a time; open a second Reader for another thread. The archive
// file stays open (not read whole) until the Reader is destroyed.
class Reader {
  public:
    static Reader open(const std::filesystem::path& path, std::string password);
    // `label` names the archive in error messages.
    static Reader from_memory(Bytes archive, std::string label, std::string password);

    Reader(Reader&&) noexcept;
    Reader& operator=(Reader&&) noexcept;
    ~Reader();

    const std::string& label() const;
    // Files and folders, in the archive's order.
    const std::vector<Entry>& entries() const;
    // The first entry of exactly that name.
    std::optional<std::size_t> find(std::string_view name) const;

    Bytes read(std::size_t index);
    // The bytes of each given entry, in the order given. A solid block is decoded once for all the
    // entries it holds, and only as far as the last one asked for. Folders read as empty.
    std::vector<Bytes> read_many(std::span<const std::size_t> indices);
    // As read_many, but a member that cannot be read (its CRC does not match, its block is damaged)
    // does not stop the others: its bytes are left empty and `failures`, one per entry asked for in
    // the same order, says why (empty for the members read). The archive's own failures (an entry
    // number it does not have, a member over the size limit) still throw.
    std::vector<Bytes> read_each(std::span<const std::size_t> indices, std::vector<std::string>& failures);
    // Decodes the given entries as read_many does and checks them, throwing the same errors, but
    // keeps none of their bytes: each decoding thread passes every member through one small buffer.
    void test(std::span<const std::size_t> indices);

  private:
    struct Impl;
    explicit Reader(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

enum class Method { copy, lzma2 };

// Copy for members that are compressed already (sounds, pictures, archives), LZMA2 for the rest.
Method default_method(std::string_view name);

struct WriteOptions {
    std::string password;  // empty: nothing is encrypted
    bool encrypt_headers = true;
    std::uint32_t lzma2_preset = 6;
};

// Writes a non-solid archive: every file is its own block, so one member is read without decoding
// the others. The archive is written beside `path` and moved into place by commit(); until then,
// and when writing fails, whatever stood at `path` is left as it was.
class Writer {
  public:
    Writer(std::filesystem::path path, WriteOptions options);
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    ~Writer();

    // Names are relative, "/" between folders; an absolute name or one with a ".." part is refused.
    void add_file(std::string_view name, std::span<const std::uint8_t> data, Method method);
    void add_dir(std::string_view name);
    void commit();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// True for a relative member name that stays inside the folder it is extracted into.
bool is_safe_name(std::string_view name);

}  // namespace sevenz
