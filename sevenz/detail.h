// Internals shared by the 7z reader and writer: the header's data model and number coding, the
// 7zAES key derivation and cipher, CRC-32. Only sevenz/*.cpp (and their tests) include this.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sevenz/sevenz.h"

namespace sevenz::detail {

inline constexpr std::uint8_t signature[6] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};
inline constexpr std::size_t signature_header_size = 32;

// Property ids of the header.
enum Property : std::uint8_t {
    k_end = 0x00,
    k_header = 0x01,
    k_archive_properties = 0x02,
    k_additional_streams_info = 0x03,
    k_main_streams_info = 0x04,
    k_files_info = 0x05,
    k_pack_info = 0x06,
    k_unpack_info = 0x07,
    k_substreams_info = 0x08,
    k_size = 0x09,
    k_crc = 0x0A,
    k_folder = 0x0B,
    k_coders_unpack_size = 0x0C,
    k_num_unpack_stream = 0x0D,
    k_empty_stream = 0x0E,
    k_empty_file = 0x0F,
    k_name = 0x11,
    k_attributes = 0x15,
    k_encoded_header = 0x17,
    k_dummy = 0x19,
};

// Method ids as the archive stores them (big-endian byte strings read into an integer).
inline constexpr std::uint64_t method_copy = 0x00;
inline constexpr std::uint64_t method_delta = 0x03;
inline constexpr std::uint64_t method_bcj_x86 = 0x03030103;
inline constexpr std::uint64_t method_lzma = 0x030101;
inline constexpr std::uint64_t method_lzma2 = 0x21;
inline constexpr std::uint64_t method_aes = 0x06F10701;

struct Coder {
    std::uint64_t method = 0;
    std::uint32_t num_in = 1;
    std::uint32_t num_out = 1;
    Bytes props;
};

struct BindPair {
    std::uint64_t in_index = 0;
    std::uint64_t out_index = 0;
};

struct Folder {
    std::vector<Coder> coders;
    std::vector<BindPair> bind_pairs;
    std::vector<std::uint64_t> packed_streams;  // folder in-stream index of each packed stream
    std::vector<std::uint64_t> unpack_sizes;    // one per coder out-stream
    std::optional<std::uint32_t> crc;
    std::size_t first_pack = 0;  // index of its first packed stream in StreamsInfo::pack_sizes
    std::uint64_t main_out = 0;  // the out-stream that no bind pair consumes
    std::uint64_t size() const { return unpack_sizes[main_out]; }
};

struct StreamsInfo {
    std::uint64_t pack_pos = 0;
    std::vector<std::uint64_t> pack_sizes;
    std::vector<Folder> folders;
    std::vector<std::uint64_t> substream_counts;  // per folder
    std::vector<std::uint64_t> substream_sizes;   // all folders' substreams, in order
    std::vector<std::optional<std::uint32_t>> substream_crcs;
};

struct FileRecord {
    std::string name;
    bool has_stream = true;
    bool is_dir = false;
    bool is_link = false;
};

struct Header {
    StreamsInfo streams;
    std::vector<FileRecord> files;
};

// Reads header structures from a byte range; every overrun or absurd value throws Error (the message
// says what is wrong; the reader puts the archive's name in front).
class ByteReader {
  public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}
    std::uint8_t byte();
    std::uint64_t number();
    std::uint32_t u32();
    std::uint64_t u64();
    std::span<const std::uint8_t> take(std::uint64_t n);
    std::size_t remaining() const { return data_.size() - pos_; }
    // A count read from the header that must not exceed what the header could possibly describe.
    std::uint64_t count(std::uint64_t limit, const char* what);

  private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

[[noreturn]] void fail(const std::string& message);

// kEncodedHeader is answered by the caller, which decodes the packed header and parses it again.
StreamsInfo parse_streams_info(ByteReader& in);
Header parse_header(ByteReader& in);

void put_number(Bytes& out, std::uint64_t value);
void put_u32(Bytes& out, std::uint32_t value);
void put_u64(Bytes& out, std::uint64_t value);

std::uint32_t crc32(std::span<const std::uint8_t> data, std::uint32_t crc = 0);

std::string utf16le_to_utf8(std::span<const std::uint8_t> data);
Bytes utf8_to_utf16le(std::string_view text);

using AesKey = std::array<std::uint8_t, 32>;

struct AesParams {
    unsigned cycles_power = 0;
    Bytes salt;
    std::array<std::uint8_t, 16> iv{};
};

AesParams parse_aes_props(std::span<const std::uint8_t> props);
Bytes encode_aes_props(const AesParams& params);
// Derived once per (password, salt, cycles) and kept for the life of the process: opening the data
// archive once per table must not pay the deliberately slow derivation again.
AesKey derive_key(const std::string& password, std::span<const std::uint8_t> salt, unsigned cycles_power);

// AES-256-CBC without padding over whole 16-byte blocks, in place.
class AesCbc {
  public:
    AesCbc(const AesKey& key, const std::array<std::uint8_t, 16>& iv, bool encrypt);
    AesCbc(const AesCbc&) = delete;
    AesCbc& operator=(const AesCbc&) = delete;
    ~AesCbc();
    void run(std::uint8_t* data, std::size_t size);

  private:
    void* ctx_;
};

}  // namespace sevenz::detail
