/*
 * Builds a .7z archive in a partial file and moves it to its final name once complete. A non-empty
 * member becomes one block, which pack compresses, encrypts if there is a password and appends at
 * once, so that only a record of it stays in memory. Empty files and directories leave just an
 * entry. commit writes the header from these records and, last, the start header at offset 0 that
 * points to it. Records must keep the order of the adds, as the format matches blocks to members
 * by position. Destroying a Writer that has not committed deletes its partial file.
 */
#include <fcntl.h>
#include <lzma.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

#include "sevenz/detail.h"
#include "sevenz/sevenz.h"

namespace sevenz {

using namespace detail;

// What Writer::Impl keeps of each block and each member until the header is written at the end;
// the library's own types, as the writer that holds them is.
struct FolderRecord {
    Method method;
    std::uint64_t size;
    std::uint64_t coded_size;  // after compression, before encryption
    std::uint64_t packed_size;
    std::uint32_t crc;
    // Empty for a copied block, as aes_props is for an unencrypted one; put_folder and
    // streams_info decide by that emptiness whether the cipher is listed.
    Bytes lzma2_props;
    Bytes aes_props;
};

struct FileEntry {
    std::string name;
    // False for directories and empty files. The entries with true pair up in order with the
    // FolderRecords.
    bool has_stream;
    bool is_dir;
};

namespace {

// 7-Zip's own default: 2^19 rounds of SHA-256 to derive the key.
constexpr unsigned write_cycles_power = 19;

// Finds the smallest size the one-byte LZMA2 property can express that is not below dict. The
// sizes are 2 or 3 times a rising power of two: p = 0 gives 4096, 1 gives 6144, 2 gives 8192. For
// dict = 16384, p = 3 gives 12288, too small, and p = 4 gives 16384, so the answer is 4. Above 3
// GiB, the size for p = 39, it is 40.
std::uint8_t lzma2_dictionary_byte(std::uint32_t dict) {
    for (std::uint8_t p = 0; p < 40; ++p) {
        const std::uint64_t size = (std::uint64_t{2} | (p & 1)) << (p / 2 + 11);
        if (size >= dict) return p;
    }
    return 40;
}

// Fills each byte from its high bit down: true, false, true becomes 0xA0. The unused low bits of
// the last byte stay zero, and an empty list writes nothing.
void put_bits(Bytes& out, const std::vector<bool>& bits) {
    std::uint8_t byte = 0, mask = 0x80;
    for (bool b : bits) {
        if (b) byte |= mask;
        mask >>= 1;
        if (mask == 0) {
            out.push_back(byte);
            byte = 0;
            mask = 0x80;
        }
    }
    if (mask != 0x80) out.push_back(byte);
}

// The id is the method number in big-endian order without leading zeros, so 0x030101 becomes 03 01
// 01, and 0 still takes one byte. The first byte holds the id's length, plus 0x20 when properties
// follow: with 5 property bytes that example starts with 0x23.
void put_coder(Bytes& out, std::uint64_t method, const Bytes& props) {
    Bytes id;
    for (std::uint64_t m = method; m; m >>= 8) id.insert(id.begin(), static_cast<std::uint8_t>(m));
    if (id.empty()) id.push_back(0);
    out.push_back(static_cast<std::uint8_t>(id.size() | (props.empty() ? 0 : 0x20)));
    out.insert(out.end(), id.begin(), id.end());
    if (!props.empty()) {
        put_number(out, props.size());
        out.insert(out.end(), props.begin(), props.end());
    }
}

// A block is one coder, or 7zAES followed by the coder, whose input is bound to the cipher's output
// (the layout 7-Zip itself writes).
void put_folder(Bytes& out, const FolderRecord& folder) {
    const std::uint64_t method = folder.method == Method::lzma2 ? method_lzma2 : method_copy;
    const bool encrypted = !folder.aes_props.empty();
    put_number(out, encrypted ? 2 : 1);
    if (encrypted) put_coder(out, method_aes, folder.aes_props);
    put_coder(out, method, folder.lzma2_props);
    if (encrypted) {
        put_number(out, 1);  // coder 1's input ...
        put_number(out, 0);  // ... is coder 0's output
    }
}

// Describes blocks lying back to back from pack_pos, which counts from the end of the start
// header. Members' CRCs go into a substreams section; the packed header has no members, so commit
// asks for folder_crcs and its CRC stands with the block.
Bytes streams_info(const std::vector<FolderRecord>& folders, std::uint64_t pack_pos, bool folder_crcs) {
    Bytes out;
    out.push_back(k_pack_info);
    put_number(out, pack_pos);
    put_number(out, folders.size());
    out.push_back(k_size);
    for (const auto& f : folders) put_number(out, f.packed_size);
    out.push_back(k_end);

    out.push_back(k_unpack_info);
    out.push_back(k_folder);
    put_number(out, folders.size());
    out.push_back(0);
    for (const auto& f : folders) put_folder(out, f);
    out.push_back(k_coders_unpack_size);
    // One output size per coder, in the order put_folder lists them. A 1000-byte member compressed
    // to 333 bytes and padded to 336 has the pack size 336, then 333 for the cipher and 1000 for
    // LZMA2.
    for (const auto& f : folders) {
        if (!f.aes_props.empty()) put_number(out, f.coded_size);
        put_number(out, f.size);
    }
    if (folder_crcs) {
        out.push_back(k_crc);
        out.push_back(1);
        for (const auto& f : folders) put_u32(out, f.crc);
    }
    out.push_back(k_end);

    if (!folder_crcs) {
        out.push_back(k_substreams_info);
        // No member counts come before the CRCs: a block without a count holds one member, which
        // is what add_file makes.
        out.push_back(k_crc);
        out.push_back(1);
        for (const auto& f : folders) put_u32(out, f.crc);
        out.push_back(k_end);
    }
    out.push_back(k_end);
    return out;
}

Bytes files_info(const std::vector<FileEntry>& files) {
    Bytes out;
    out.push_back(k_files_info);
    put_number(out, files.size());
    // empty_stream has a bit for every entry, empty_file only for those without data. A file with
    // data, an empty file and a directory give 0,1,1 (0x60) and 1,0 (0x80). A reader takes an
    // entry without data for a directory unless its empty_file bit is set.
    std::vector<bool> empty_stream, empty_file;
    for (const auto& f : files) {
        empty_stream.push_back(!f.has_stream);
        if (!f.has_stream) empty_file.push_back(!f.is_dir);
    }
    if (!empty_file.empty()) {
        Bytes bits;
        put_bits(bits, empty_stream);
        out.push_back(k_empty_stream);
        put_number(out, bits.size());
        out.insert(out.end(), bits.begin(), bits.end());
        if (std::find(empty_file.begin(), empty_file.end(), true) != empty_file.end()) {
            bits.clear();
            put_bits(bits, empty_file);
            out.push_back(k_empty_file);
            put_number(out, bits.size());
            out.insert(out.end(), bits.begin(), bits.end());
        }
    }
    Bytes names;
    names.push_back(0);
    for (const auto& f : files) {
        Bytes name = utf8_to_utf16le(f.name);
        names.insert(names.end(), name.begin(), name.end());
        names.push_back(0);
        names.push_back(0);
    }
    out.push_back(k_name);
    put_number(out, names.size());
    out.insert(out.end(), names.begin(), names.end());
    out.push_back(k_end);
    return out;
}

std::string clean_name(std::string_view name) {
    std::string out(name);
    while (!out.empty() && out.back() == '/') out.pop_back();
    if (out.empty() || !is_safe_name(out)) throw Error("refused member name '" + std::string(name) + "'");
    return out;
}

}  // namespace

Method default_method(std::string_view name) {
    static const char* const stored[] = {".ogg", ".png", ".jpg", ".jpeg", ".mp3",
                                         ".7z",  ".zip", ".gz",  ".xz"};
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    for (const char* ext : stored) {
        const std::size_t n = std::strlen(ext);
        // The length test comes first, since the subtraction would wrap for a name shorter than
        // the extension.
        if (lower.size() >= n && lower.compare(lower.size() - n, n, ext) == 0) return Method::copy;
    }
    return Method::lzma2;
}

// Both kinds of slash separate parts, so "a\..\b" is refused on every platform. Only a whole part
// counts, so "a..b" passes.
bool is_safe_name(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part == "..") return false;
        if (part.find('\0') != std::string_view::npos) return false;
        start = end + 1;
    }
    return true;
}

struct Writer::Impl {
    std::filesystem::path path;
    std::filesystem::path partial;
    WriteOptions options;
    int fd = -1;
    std::uint64_t written = 0;  // bytes after the start header
    std::vector<FolderRecord> folders;
    std::vector<FileEntry> files;
    AesKey key{};
    lzma_stream lzma = LZMA_STREAM_INIT;
    bool committed = false;

    [[noreturn]] void fail_here(const std::string& message) const {
        throw Error(path.string() + ": " + message);
    }

    // pwrite may take fewer bytes than asked, so the loop goes on from where it stopped. The
    // explicit offset lets commit fill in the start of the file after everything else.
    void write_at(std::uint64_t offset, const std::uint8_t* data, std::size_t n) {
        while (n > 0) {
            const ssize_t put = ::pwrite(fd, data, n, static_cast<off_t>(offset));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) fail_here(std::string("cannot write: ") + std::strerror(errno));
            data += put;
            offset += static_cast<std::uint64_t>(put);
            n -= static_cast<std::size_t>(put);
        }
    }

    void append(const Bytes& data) {
        write_at(signature_header_size + written, data.data(), data.size());
        written += data.size();
    }

    Bytes compress_lzma2(std::span<const std::uint8_t> data, Bytes& props) {
        lzma_options_lzma opt{};
        if (lzma_lzma_preset(&opt, options.lzma2_preset)) fail_here("bad compression level");
        // A dictionary larger than the member only costs memory and time.
        std::uint32_t dict = LZMA_DICT_SIZE_MIN;
        while (dict < data.size() && dict < opt.dict_size) dict <<= 1;
        // The doubling starts at 4096 and the preset's size is the ceiling: a 10000-byte member
        // gets 16384. The property byte below must describe this final size, or a reader would set
        // up too small a dictionary.
        opt.dict_size = std::min(dict, opt.dict_size);
        lzma_filter filters[] = {{LZMA_FILTER_LZMA2, &opt}, {LZMA_VLI_UNKNOWN, nullptr}};
        if (lzma_raw_encoder(&lzma, filters) != LZMA_OK) fail_here("cannot start the LZMA2 encoder");
        props = {lzma2_dictionary_byte(opt.dict_size)};
        Bytes out(lzma_stream_buffer_bound(data.size()));
        lzma.next_in = data.data();
        lzma.avail_in = data.size();
        lzma.next_out = out.data();
        lzma.avail_out = out.size();
        lzma_ret ret = LZMA_OK;
        while (ret == LZMA_OK && lzma.avail_out > 0) ret = lzma_code(&lzma, LZMA_FINISH);
        // Anything but LZMA_STREAM_END means the output is cut short, including a full buffer with
        // the encoder still reporting LZMA_OK.
        if (ret != LZMA_STREAM_END) fail_here("LZMA2 compression failed");
        out.resize(out.size() - lzma.avail_out);
        return out;
    }

    // Compresses and encrypts one block and appends it to the file.
    FolderRecord pack(std::span<const std::uint8_t> data, Method method) {
        FolderRecord folder{method, data.size(), 0, 0, crc32(data), {}, {}};
        Bytes coded = method == Method::lzma2 ? compress_lzma2(data, folder.lzma2_props)
                                              : Bytes(data.begin(), data.end());
        // Taken before the padding, so that a reader can tell the compressed bytes from the zeros
        // added for the cipher.
        folder.coded_size = coded.size();
        if (!options.password.empty()) {
            AesParams params;
            params.cycles_power = write_cycles_power;
            if (RAND_bytes(params.iv.data(), static_cast<int>(params.iv.size())) != 1)
                fail_here("no random bytes for the IV");
            folder.aes_props = encode_aes_props(params);
            // CBC works on whole 16-byte blocks: 333 bytes grow to 336, while 336 stay as they
            // are.
            coded.resize((coded.size() + 15) & ~std::size_t{15}, 0);
            AesCbc(key, params.iv, true).run(coded.data(), coded.size());
        }
        folder.packed_size = coded.size();
        append(coded);
        return folder;
    }
};

Writer::Writer(std::filesystem::path path, WriteOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->path = std::move(path);
    impl_->options = std::move(options);
    std::random_device random;
    impl_->partial = impl_->path;
    // The partial file lies beside the target, so the rename stays within one file system. O_EXCL
    // makes a name that is already taken an error instead of writing into that file.
    impl_->partial += ".partial-" + std::to_string(::getpid()) + "-" + std::to_string(random());
    impl_->fd = ::open(impl_->partial.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (impl_->fd < 0) impl_->fail_here(std::string("cannot create: ") + std::strerror(errno));
    // Derived once because it is slow, then shared by all blocks, each with its own IV. The power
    // must equal the one pack records in the properties, or a reader would derive another key.
    if (!impl_->options.password.empty())
        impl_->key = derive_key(impl_->options.password, {}, write_cycles_power);
}

Writer::~Writer() {
    if (impl_->fd >= 0) ::close(impl_->fd);
    if (!impl_->committed) ::unlink(impl_->partial.c_str());
    lzma_end(&impl_->lzma);
}

void Writer::add_file(std::string_view name, std::span<const std::uint8_t> data, Method method) {
    std::string clean;
    // Caught only to throw it again with the archive's path in front.
    try {
        clean = clean_name(name);
    } catch (const Error& e) {
        impl_->fail_here(e.what());
    }
    if (data.size() > max_member_size) impl_->fail_here("'" + clean + "' is larger than 1 GiB");
    if (data.empty()) {
        impl_->files.push_back({clean, false, false});
        return;
    }
    // Packed before the entry is added, so a failure in pack leaves neither a block nor an entry
    // behind.
    impl_->folders.push_back(impl_->pack(data, method));
    impl_->files.push_back({clean, true, false});
}

void Writer::add_dir(std::string_view name) {
    std::string clean;
    try {
        clean = clean_name(name);
    } catch (const Error& e) {
        impl_->fail_here(e.what());
    }
    impl_->files.push_back({clean, false, true});
}

void Writer::commit() {
    Impl& w = *impl_;
    if (w.committed) return;
    Bytes header;
    header.push_back(k_header);
    if (!w.folders.empty()) {
        header.push_back(k_main_streams_info);
        Bytes info = streams_info(w.folders, 0, false);
        header.insert(header.end(), info.begin(), info.end());
    }
    if (!w.files.empty()) {
        Bytes info = files_info(w.files);
        header.insert(header.end(), info.begin(), info.end());
    }
    header.push_back(k_end);

    Bytes next = std::move(header);
    // The header itself becomes one more block behind the members', and a short description of it
    // takes its place as the next header. Without a password, encrypt_headers has no effect.
    if (w.options.encrypt_headers && !w.options.password.empty()) {
        const std::uint64_t pack_pos = w.written;
        FolderRecord folder = w.pack(next, Method::lzma2);
        next.clear();
        next.push_back(k_encoded_header);
        Bytes info = streams_info({folder}, pack_pos, true);
        next.insert(next.end(), info.begin(), info.end());
    }
    const std::uint64_t next_offset = w.written;
    w.append(next);

    // These 20 bytes, offset, size and CRC of the next header, have a CRC of their own, which
    // stands before them in the file.
    Bytes start;
    put_u64(start, next_offset);
    put_u64(start, next.size());
    put_u32(start, crc32(next));
    Bytes head(signature, signature + sizeof signature);
    head.push_back(0);
    head.push_back(4);
    put_u32(head, crc32(start));
    head.insert(head.end(), start.begin(), start.end());
    w.write_at(0, head.data(), head.size());

    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete archive.
    if (::fsync(w.fd) != 0) w.fail_here(std::string("cannot write: ") + std::strerror(errno));
    ::close(w.fd);
    w.fd = -1;
    std::error_code error;
    std::filesystem::rename(w.partial, w.path, error);
    // committed is still false here, so the destructor removes the partial file.
    if (error) w.fail_here("cannot move the new archive into place: " + error.message());
    w.committed = true;
    // The rename itself lasts a crash only once its folder is synced.
    const std::filesystem::path folder = w.path.has_parent_path() ? w.path.parent_path() : ".";
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace sevenz
