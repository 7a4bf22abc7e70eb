#include <fcntl.h>
#include <lzma.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <optional>
#include <thread>

#include "base/state_record.h"
#include "base/threads.h"
#include "sevenz/detail.h"
#include "base/plain_file.h"
#include "sevenz/sevenz.h"

namespace sevenz {

using namespace detail;

// Where an archive's bytes come from: a file, or bytes in memory. Reader::Impl holds one, so it is
// the library's own type beside it rather than one of this file's alone.
class Source {
  public:
    virtual ~Source() = default;
    virtual std::uint64_t size() const = 0;
    // Exactly n bytes, or Error.
    virtual void read_at(std::uint64_t offset, std::uint8_t* out, std::size_t n) = 0;
};

namespace {

// Data moves through the decoders a slice at a time, small enough to stay in a core's own cache:
// packed bytes are read, decrypted and decompressed while hot, and a member's output is faulted in,
// filled and checksummed slice by slice instead of in passes over memory that has gone cold.
constexpr std::size_t packed_slice = std::size_t{64} << 10;
constexpr std::size_t output_slice = std::size_t{128} << 10;
// A decompressor's declared size may be a lie: room for a member of up to this size is taken at once,
// and beyond it the buffer grows only as real output arrives.
constexpr std::uint64_t reserved_at_once = std::uint64_t{64} << 20;
constexpr int max_header_nesting = 4;

class FileSource : public Source {
  public:
    explicit FileSource(const std::filesystem::path& path) {
        // Opened without waiting: a FIFO in the archive's place is refused, not waited on.
        try {
            fd_ = plain_file::open_to_read(path);
        } catch (const plain_file::NotPlain&) {
            fail("cannot open: not a regular file");
        } catch (const std::system_error& e) {
            fail("cannot open: " + e.code().message());
        }
        if (fd_ < 0) fail(std::string("cannot open: ") + std::strerror(ENOENT));
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd_);
            fail("cannot open: not a regular file");
        }
        size_ = static_cast<std::uint64_t>(st.st_size);
    }
    ~FileSource() override { ::close(fd_); }
    std::uint64_t size() const override { return size_; }
    void read_at(std::uint64_t offset, std::uint8_t* out, std::size_t n) override {
        while (n > 0) {
            const ssize_t got = ::pread(fd_, out, n, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) fail(std::string("cannot read: ") + std::strerror(errno));
            if (got == 0) fail("the file ends early");
            out += got;
            offset += static_cast<std::uint64_t>(got);
            n -= static_cast<std::size_t>(got);
        }
    }

  private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

class MemorySource : public Source {
  public:
    explicit MemorySource(Bytes bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t size() const override { return bytes_.size(); }
    void read_at(std::uint64_t offset, std::uint8_t* out, std::size_t n) override {
        if (offset > bytes_.size() || n > bytes_.size() - offset) fail("the file ends early");
        if (n) std::memcpy(out, bytes_.data() + offset, n);
    }

  private:
    Bytes bytes_;
};

// One coder's output. Every stage yields exactly its declared size: a stream that ends early, or
// that cannot be decoded, throws instead of returning less.
class Stage {
  public:
    explicit Stage(std::uint64_t size) : left_(size) {}
    virtual ~Stage() = default;
    void read(std::uint8_t* out, std::size_t n) {
        produce(out, n);
        left_ -= n;
    }
    std::uint64_t left() const { return left_; }

  protected:
    virtual void produce(std::uint8_t* out, std::size_t n) = 0;

  private:
    std::uint64_t left_;
};

class PackedStage : public Stage {
  public:
    PackedStage(Source& source, std::uint64_t offset, std::uint64_t size)
        : Stage(size), source_(source), offset_(offset) {}

  protected:
    void produce(std::uint8_t* out, std::size_t n) override {
        source_.read_at(offset_, out, n);
        offset_ += n;
    }

  private:
    Source& source_;
    std::uint64_t offset_;
};

class AesStage : public Stage {
  public:
    AesStage(std::unique_ptr<Stage> child, std::uint64_t size, const AesKey& key,
             const std::array<std::uint8_t, 16>& iv)
        : Stage(size), child_(std::move(child)), cipher_(key, iv, false) {}

  protected:
    // Large reads are decrypted in place in the caller's buffer; only a read that ends inside a
    // block goes through the one-block carry.
    void produce(std::uint8_t* out, std::size_t n) override {
        std::size_t done = 0;
        if (carry_len_) {
            const std::size_t c = std::min(n, carry_len_);
            std::memcpy(out, carry_ + carry_pos_, c);
            carry_pos_ += c;
            carry_len_ -= c;
            done = c;
        }
        const std::size_t bulk = (n - done) & ~std::size_t{15};
        if (bulk) {
            child_->read(out + done, bulk);
            cipher_.run(out + done, bulk);
            done += bulk;
        }
        if (done < n) {
            child_->read(carry_, 16);
            cipher_.run(carry_, 16);
            const std::size_t c = n - done;
            std::memcpy(out + done, carry_, c);
            carry_pos_ = c;
            carry_len_ = 16 - c;
        }
    }

  private:
    std::unique_ptr<Stage> child_;
    AesCbc cipher_;
    std::uint8_t carry_[16]{};
    std::size_t carry_pos_ = 0, carry_len_ = 0;
};

// Frames raw bytes as LZMA2 uncompressed chunks, so that liblzma can run a BCJ or Delta filter
// over data that was not LZMA-compressed (liblzma filters cannot end a chain on their own).
class Lzma2FramingStage : public Stage {
  public:
    static constexpr std::uint64_t chunk = 65536;
    explicit Lzma2FramingStage(std::unique_ptr<Stage> child)
        : Stage(framed_size(child->left())), child_(std::move(child)) {}
    static std::uint64_t framed_size(std::uint64_t raw) { return raw + 3 * ((raw + chunk - 1) / chunk) + 1; }

  protected:
    void produce(std::uint8_t* out, std::size_t n) override {
        while (n > 0) {
            if (head_pos_ < head_len_) {
                const std::size_t c = std::min(n, head_len_ - head_pos_);
                std::memcpy(out, head_ + head_pos_, c);
                head_pos_ += c;
                out += c;
                n -= c;
            } else if (chunk_left_ > 0) {
                const std::size_t c = static_cast<std::size_t>(std::min<std::uint64_t>(n, chunk_left_));
                child_->read(out, c);
                chunk_left_ -= c;
                out += c;
                n -= c;
            } else if (child_->left() > 0) {
                const std::uint64_t size = std::min(chunk, child_->left());
                head_[0] = first_ ? 0x01 : 0x02;
                head_[1] = static_cast<std::uint8_t>((size - 1) >> 8);
                head_[2] = static_cast<std::uint8_t>(size - 1);
                head_len_ = 3;
                head_pos_ = 0;
                first_ = false;
                chunk_left_ = size;
            } else {
                head_[0] = 0x00;
                head_len_ = 1;
                head_pos_ = 0;
            }
        }
    }

  private:
    std::unique_ptr<Stage> child_;
    std::uint8_t head_[3]{};
    std::size_t head_len_ = 0, head_pos_ = 0;
    std::uint64_t chunk_left_ = 0;
    bool first_ = true;
};

// Large buffers that are filled once from end to end (a member's bytes, a dictionary) are asked
// for in huge pages where the system offers them: faulting them in 4 KiB at a time costs more than
// the copying into them.
void prefer_huge_pages(void* data, std::size_t size) {
    constexpr std::uintptr_t huge = std::uintptr_t{2} << 20;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + huge - 1) & ~(huge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(huge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Faults in the pages of a stretch about to be written, in one call rather than one fault each.
void populate(std::uint8_t* data, std::size_t size) {
    constexpr std::uintptr_t page = 4096;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

// Room for a member's bytes, taken at once: from the read's stretch when it has some, else from the
// heap.
void reserve_member(Bytes& out, std::size_t bytes, const buffers::Stretch* stretch) {
    buffers::Use use(stretch);
    out.reserve(bytes);
    if (out.capacity() >= (std::size_t{4} << 20)) prefer_huge_pages(out.data(), out.capacity());
}

// A member's own buffer lent to liblzma as its dictionary: its one allocation of exactly `bytes`.
struct DictionaryLoan {
    std::uint8_t* buffer = nullptr;
    std::size_t bytes = 0;
    bool taken = false;
};

void* allocate_for_lzma(void* opaque, std::size_t count, std::size_t size) {
    const std::size_t bytes = count * size;
    if (auto* loan = static_cast<DictionaryLoan*>(opaque);
        loan && loan->buffer && !loan->taken && bytes == loan->bytes) {
        loan->taken = true;
        return loan->buffer;
    }
    void* p = std::malloc(bytes);
    if (p && bytes >= (std::size_t{4} << 20)) prefer_huge_pages(p, bytes);
    return p;
}
void free_for_lzma(void* opaque, void* p) {
    if (auto* loan = static_cast<DictionaryLoan*>(opaque); loan && loan->buffer && p == loan->buffer) return;
    std::free(p);
}
const lzma_allocator huge_page_allocator{allocate_for_lzma, free_for_lzma, nullptr};

// Cleared once a liblzma is seen that does not lay its dictionary out as the lending expects.
std::atomic<bool> lending_works{true};

// One thread's decoder, kept from block to block: liblzma keeps its dictionary when it is started
// again with one of the same size, and the input buffer stays, so a non-solid archive does not
// fault in fresh memory for every block it decodes.
struct DecoderCache {
    DecoderCache() = default;
    DecoderCache(const DecoderCache&) = delete;
    DecoderCache& operator=(const DecoderCache&) = delete;
    ~DecoderCache() { lzma_end(&stream); }
    lzma_stream stream = LZMA_STREAM_INIT;
    std::uint32_t dictionary = 0;
    Bytes input;
    Bytes scratch;
    DictionaryLoan loan;
    lzma_allocator allocator{allocate_for_lzma, free_for_lzma, &loan};
};

// Thrown when the member decoded into a lent dictionary is not what its CRC says: the member is
// decoded again the ordinary way, whose answer is the one that counts.
struct LendingFailed {};

class LzmaStage : public Stage {
  public:
    LzmaStage(std::unique_ptr<Stage> child, std::uint64_t size, lzma_vli method,
              const lzma_options_lzma& options, DecoderCache* cache)
        : Stage(size), child_(std::move(child)), lzma_options_(options), cache_(cache) {
        filters_.push_back({method, &lzma_options_});
    }
    ~LzmaStage() override {
        if (!cache_) lzma_end(&own_stream_);
    }

    // BCJ and Delta coders above this one join its liblzma chain (liblzma holds at most 4 filters).
    bool can_take_filter() const { return !started_ && filters_.size() < 4; }
    void add_filter(lzma_vli id, std::optional<std::uint32_t> delta_distance) {
        void* options = nullptr;
        if (delta_distance) {
            auto& delta = delta_options_[filters_.size() - 1];
            delta = lzma_options_delta{};
            delta.type = LZMA_DELTA_TYPE_BYTE;
            delta.dist = *delta_distance;
            options = &delta;
        }
        filters_.insert(filters_.begin(), lzma_filter{id, options});
    }

    // A member that is the whole of its block is decoded with its own buffer as liblzma's
    // dictionary, so there is no second copy of it in memory: liblzma's copy out of the dictionary
    // lands in a small scratch slice that stays in the cache. This leans on how liblzma lays out its
    // dictionary, and an LZMA2 stream may reset its dictionary part way (which would write over the
    // start), so only a member with a CRC is read this way, and LendingFailed says it must be read
    // again. False, with nothing read, when the member does not qualify. Starting a decoder afresh
    // for a member costs far less than the dictionary it spares from 128 KiB up: that dictionary,
    // kept by the thread from block to block, would be memory faulted in besides the member's own.
    bool read_lending(Bytes& out, std::uint32_t expected_crc, const buffers::Stretch* stretch) {
        const std::uint64_t size = left();
        constexpr std::uint64_t smallest = std::uint64_t{128} << 10, largest = std::uint64_t{64} << 20;
        // An encoder that declared a dictionary smaller than the member will have reset it.
        if (started_ || !cache_ || filters_.size() != 1 || size < smallest || size > largest ||
            lzma_options_.dict_size < size || !lending_works.load(std::memory_order_relaxed))
            return false;
        const std::size_t bytes = (static_cast<std::size_t>(size) + 15) & ~std::size_t{15};
        reserve_member(out, bytes, stretch);
        // The cached decoder lets go of its own dictionary now, and of this one afterwards, so
        // that it never hands a finished member's buffer to the next block.
        lzma_end(&cache_->stream);
        cache_->stream = LZMA_STREAM_INIT;
        cache_->dictionary = 0;
        cache_->loan = DictionaryLoan{out.data(), bytes, false};
        struct Release {
            DecoderCache& cache;
            ~Release() {
                lzma_end(&cache.stream);
                cache.stream = LZMA_STREAM_INIT;
                cache.dictionary = 0;
                cache.loan = DictionaryLoan{};
            }
        } release{*cache_};
        lzma_options_.dict_size = static_cast<std::uint32_t>(bytes);
        start(&cache_->allocator);
        if (!cache_->loan.taken) {
            lending_works = false;
            throw LendingFailed{};
        }
        Bytes& scratch = cache_->scratch;
        scratch.resize(output_slice);
        std::uint32_t crc = 0;
        for (std::size_t at = 0; at < size;) {
            const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(size - at, output_slice));
            populate(out.data() + at, step);
            out.resize(at + step);
            read(scratch.data(), step);
            // A liblzma that keeps its dictionary some other way shows it at once.
            if (at == 0 && std::memcmp(scratch.data(), out.data(), step) != 0) {
                lending_works = false;
                throw LendingFailed{};
            }
            crc = crc32(std::span<const std::uint8_t>(out.data() + at, step), crc);
            at += step;
        }
        if (crc != expected_crc) throw LendingFailed{};
        return true;
    }

  protected:
    void produce(std::uint8_t* out, std::size_t n) override {
        if (!started_) start(&huge_page_allocator);
        lzma_stream& stream_ = *stream_ptr_;
        Bytes& input_ = *input_ptr_;
        stream_.next_out = out;
        stream_.avail_out = n;
        while (stream_.avail_out > 0) {
            if (stream_.avail_in == 0 && child_->left() > 0) {
                const std::size_t c =
                    static_cast<std::size_t>(std::min<std::uint64_t>(input_.size(), child_->left()));
                child_->read(input_.data(), c);
                stream_.next_in = input_.data();
                stream_.avail_in = c;
            }
            const lzma_action action =
                (stream_.avail_in == 0 && child_->left() == 0) ? LZMA_FINISH : LZMA_RUN;
            const lzma_ret ret = lzma_code(&stream_, action);
            if (ret == LZMA_STREAM_END) {
                if (stream_.avail_out > 0) fail("compressed data ends before its declared size");
                break;
            }
            if (ret == LZMA_OK) continue;
            if (ret == LZMA_BUF_ERROR) fail("compressed data is truncated");
            if (ret == LZMA_MEM_ERROR) fail("out of memory while decompressing");
            if (ret == LZMA_OPTIONS_ERROR) fail("unsupported compression settings");
            fail("compressed data is damaged");
        }
    }

  private:
    void start(const lzma_allocator* allocator) {
        started_ = true;
        filters_.push_back({LZMA_VLI_UNKNOWN, nullptr});
        const auto wanted = static_cast<std::size_t>(
            std::min<std::uint64_t>(packed_slice, std::max<std::uint64_t>(child_->left(), 1)));
        if (cache_) {
            // A larger dictionary decodes the same bytes; the one already allocated is reused.
            if (cache_->dictionary > lzma_options_.dict_size) lzma_options_.dict_size = cache_->dictionary;
            cache_->dictionary = 0;  // unknown until the start below has succeeded
            stream_ptr_ = &cache_->stream;
            input_ptr_ = &cache_->input;
            if (input_ptr_->size() < wanted) input_ptr_->resize(wanted);
        } else {
            own_input_.resize(wanted);
        }
        lzma_stream& stream = *stream_ptr_;
        stream.allocator = allocator;
        stream.next_in = nullptr;
        stream.avail_in = 0;
        if (lzma_raw_decoder(&stream, filters_.data()) != LZMA_OK) fail("unsupported compression settings");
        if (cache_) cache_->dictionary = lzma_options_.dict_size;
    }

    std::unique_ptr<Stage> child_;
    lzma_options_lzma lzma_options_;
    lzma_options_delta delta_options_[3]{};
    std::vector<lzma_filter> filters_;
    DecoderCache* cache_ = nullptr;
    lzma_stream own_stream_ = LZMA_STREAM_INIT;
    Bytes own_input_;
    lzma_stream* stream_ptr_ = &own_stream_;
    Bytes* input_ptr_ = &own_input_;
    bool started_ = false;
};

// liblzma allocates the whole dictionary up front; nothing can refer further back than the output
// is long, so a header that claims a 4 GiB dictionary for a small member costs only what is needed.
std::uint32_t fitted_dictionary(std::uint64_t claimed, std::uint64_t output_size) {
    return static_cast<std::uint32_t>(
        std::max<std::uint64_t>(LZMA_DICT_SIZE_MIN, std::min(claimed, output_size)));
}

std::string method_name(std::uint64_t method) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), hex[method & 0xF]);
        text.insert(text.begin(), hex[(method >> 4) & 0xF]);
        method >>= 8;
    } while (method);
    return text;
}

struct FolderDecoder {
    std::unique_ptr<Stage> top;
    bool encrypted = false;
    bool bounded = true;  // no decompressor in the chain: sizes are checked against the packed sizes
};

class FolderBuilder {
  public:
    FolderBuilder(Source& source, const Folder& folder, const std::vector<std::uint64_t>& pack_offsets,
                  const std::vector<std::uint64_t>& pack_sizes, const std::string& password,
                  DecoderCache* cache = nullptr)
        : cache_(cache),
          source_(source),
          folder_(folder),
          pack_offsets_(pack_offsets),
          pack_sizes_(pack_sizes),
          password_(password),
          visited_(folder.coders.size(), false) {}

    FolderDecoder build() {
        FolderDecoder decoder;
        decoder.top = build_out(folder_.main_out);
        if (std::find(visited_.begin(), visited_.end(), false) != visited_.end())
            fail("damaged header: a block has coders that lead nowhere");
        decoder.encrypted = encrypted_;
        decoder.bounded = bounded_;
        return decoder;
    }

  private:
    std::unique_ptr<Stage> build_out(std::uint64_t out_index) {
        std::size_t c = 0;
        std::uint64_t first_out = 0, first_in = 0;
        for (; c < folder_.coders.size(); ++c) {
            if (out_index < first_out + folder_.coders[c].num_out) break;
            first_out += folder_.coders[c].num_out;
            first_in += folder_.coders[c].num_in;
        }
        const Coder& coder = folder_.coders[c];
        if (coder.num_in != 1 || coder.num_out != 1)
            fail("unsupported method " + method_name(coder.method) + " (a coder with several streams)");
        if (visited_[c]) fail("damaged header: the coders of a block form a loop");
        visited_[c] = true;

        std::unique_ptr<Stage> child;
        for (const auto& pair : folder_.bind_pairs)
            if (pair.in_index == first_in) child = build_out(pair.out_index);
        if (!child) {
            for (std::size_t k = 0; k < folder_.packed_streams.size(); ++k) {
                if (folder_.packed_streams[k] != first_in) continue;
                const std::size_t p = folder_.first_pack + k;
                child = std::make_unique<PackedStage>(source_, pack_offsets_[p], pack_sizes_[p]);
            }
        }
        if (!child) fail("damaged header: a coder's input is not connected");

        const std::uint64_t size = folder_.unpack_sizes[out_index];
        const std::uint64_t child_size = child->left();
        switch (coder.method) {
            case method_copy:
                if (size != child_size) fail("damaged header: a stored stream's sizes differ");
                return child;
            case method_aes: {
                if (password_.empty()) fail("the archive is encrypted and no password was given");
                const AesParams params = parse_aes_props(coder.props);
                if (size > child_size || ((size + 15) & ~std::uint64_t{15}) > child_size)
                    fail("damaged header: an encrypted stream is shorter than its declared size");
                encrypted_ = true;
                return std::make_unique<AesStage>(std::move(child), size,
                                                  derive_key(password_, params.salt, params.cycles_power),
                                                  params.iv);
            }
            case method_lzma: {
                if (coder.props.size() != 5) fail("damaged header: LZMA properties have the wrong length");
                unsigned d = coder.props[0];
                if (d >= 9 * 5 * 5) fail("damaged header: bad LZMA properties");
                lzma_options_lzma options{};
                options.lc = d % 9;
                d /= 9;
                options.lp = d % 5;
                options.pb = d / 5;
                const std::uint32_t dict = coder.props[1] | coder.props[2] << 8 | coder.props[3] << 16 |
                                           static_cast<std::uint32_t>(coder.props[4]) << 24;
                options.dict_size = fitted_dictionary(dict, size);
                // The size is known, so the decoder stops exactly there (and a BCJ filter above it
                // flushes its last bytes); an end marker is accepted too.
                options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
                options.ext_size_low = static_cast<std::uint32_t>(size);
                options.ext_size_high = static_cast<std::uint32_t>(size >> 32);
                bounded_ = false;
                return std::make_unique<LzmaStage>(std::move(child), size, LZMA_FILTER_LZMA1EXT, options,
                                                   take_cache());
            }
            case method_lzma2: {
                if (coder.props.size() != 1 || coder.props[0] > 40)
                    fail("damaged header: bad LZMA2 properties");
                const unsigned p = coder.props[0];
                const std::uint64_t dict =
                    p == 40 ? 0xFFFFFFFFull : (std::uint64_t{2} | (p & 1)) << (p / 2 + 11);
                lzma_options_lzma options{};
                lzma_lzma_preset(&options, 0);
                options.dict_size = fitted_dictionary(dict, size);
                bounded_ = false;
                return std::make_unique<LzmaStage>(std::move(child), size, LZMA_FILTER_LZMA2, options,
                                                   take_cache());
            }
            case method_bcj_x86:
            case method_delta: {
                if (size != child_size) fail("damaged header: a filter's sizes differ");
                std::optional<std::uint32_t> distance;
                if (coder.method == method_delta) {
                    if (coder.props.size() != 1) fail("damaged header: bad Delta properties");
                    distance = coder.props[0] + 1u;
                }
                const lzma_vli id = coder.method == method_delta ? LZMA_FILTER_DELTA : LZMA_FILTER_X86;
                auto* lzma = dynamic_cast<LzmaStage*>(child.get());
                if (lzma && lzma->can_take_filter()) {
                    lzma->add_filter(id, distance);
                    return child;
                }
                lzma_options_lzma options{};
                lzma_lzma_preset(&options, 0);
                options.dict_size = LZMA_DICT_SIZE_MIN;
                auto framed = std::make_unique<Lzma2FramingStage>(std::move(child));
                auto stage =
                    std::make_unique<LzmaStage>(std::move(framed), size, LZMA_FILTER_LZMA2, options, nullptr);
                stage->add_filter(id, distance);
                return stage;
            }
            default:
                fail("unsupported method " + method_name(coder.method));
        }
    }

    // Only the decoder nearest the packed data takes the thread's cached one; a filter chain's
    // second decoder (rare) has its own.
    DecoderCache* take_cache() {
        DecoderCache* cache = cache_;
        cache_ = nullptr;
        return cache;
    }

    DecoderCache* cache_;
    Source& source_;
    const Folder& folder_;
    const std::vector<std::uint64_t>& pack_offsets_;
    const std::vector<std::uint64_t>& pack_sizes_;
    const std::string& password_;
    std::vector<bool> visited_;
    bool encrypted_ = false;
    bool bounded_ = true;
};

// What can go wrong inside an encrypted block is, far more often than not, a wrong password; but
// a password that has already opened the archive's encrypted header whole is the right one, and a
// block with no password is only ever damaged.
[[noreturn]] void fail_in_block(const std::string& what, const std::string& message, bool password_in_doubt) {
    fail(what + ": " + message + (password_in_doubt ? " (wrong password or damaged archive)" : " (damaged archive)"));
}

// The CRC, when asked for, is taken of each slice as it arrives; the room comes from `stretch` when it
// has some.
Bytes read_stream(Stage& stage, std::uint64_t size, bool bounded, std::uint32_t* crc = nullptr,
                  const buffers::Stretch* stretch = nullptr) {
    Bytes out;
    reserve_member(out, static_cast<std::size_t>(bounded ? size : std::min(size, reserved_at_once)), stretch);
    std::uint32_t sum = 0;
    for (std::uint64_t done = 0; done < size;) {
        const auto step = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, output_slice));
        const auto at = static_cast<std::size_t>(done);
        if (out.capacity() >= at + step) populate(out.data() + at, step);
        out.resize(at + step);
        stage.read(out.data() + at, step);
        if (crc) sum = crc32(std::span<const std::uint8_t>(out.data() + at, step), sum);
        done += step;
    }
    if (crc) *crc = sum;
    return out;
}

// Decodes a stream through one small buffer that is used again slice after slice, keeping nothing;
// its CRC, when asked for.
void skip_stream(Stage& stage, std::uint64_t size, Bytes& scratch, std::uint32_t* crc = nullptr) {
    scratch.resize(output_slice);
    std::uint32_t sum = 0;
    while (size > 0) {
        const std::size_t c = static_cast<std::size_t>(std::min<std::uint64_t>(size, scratch.size()));
        stage.read(scratch.data(), c);
        if (crc) sum = crc32(std::span<const std::uint8_t>(scratch.data(), c), sum);
        size -= c;
    }
    if (crc) *crc = sum;
}

}  // namespace

struct Reader::Impl {
    std::string label;
    std::string password;
    std::unique_ptr<Source> source;
    StreamsInfo streams;
    std::vector<std::uint64_t> pack_offsets;
    std::vector<Entry> entries;
    // Per entry: its block (or npos) and its substream index within that block.
    std::vector<std::size_t> entry_folder;
    std::vector<std::size_t> entry_sub;
    std::vector<std::size_t> folder_first_sub;
    // The archive's encrypted header was decoded with the password and its CRC matched.
    bool password_proven = false;

    [[noreturn]] void fail_here(const std::string& message) const { throw Error(label + ": " + message); }

    static std::vector<std::uint64_t> place_packs(const StreamsInfo& info, std::uint64_t file_size) {
        std::vector<std::uint64_t> offsets;
        std::uint64_t at = signature_header_size + info.pack_pos;
        if (at < info.pack_pos || at > file_size) fail("damaged header: packed data lies outside the file");
        for (std::uint64_t size : info.pack_sizes) {
            offsets.push_back(at);
            if (size > file_size - at) fail("damaged header: packed data lies outside the file");
            at += size;
        }
        return offsets;
    }

    Bytes decode_header_block(const StreamsInfo& info) {
        if (info.folders.empty()) fail("damaged header: the packed header has no block");
        const Folder& folder = info.folders[0];
        if (folder.size() > max_member_size) fail("damaged header: the packed header is larger than 1 GiB");
        const auto offsets = place_packs(info, source->size());
        FolderDecoder decoder = FolderBuilder(*source, folder, offsets, info.pack_sizes, password).build();
        Bytes bytes;
        std::uint32_t crc = 0;
        try {
            bytes = read_stream(*decoder.top, folder.size(), decoder.bounded, &crc);
        } catch (const Error& e) {
            fail_in_block("cannot read the packed header", e.what(), decoder.encrypted);
        }
        if (folder.crc && crc != *folder.crc)
            fail_in_block("cannot read the packed header", "CRC mismatch", decoder.encrypted);
        if (folder.crc && decoder.encrypted) password_proven = true;
        return bytes;
    }

    void load() {
        const std::uint64_t file_size = source->size();
        if (file_size < signature_header_size) fail("not a 7z archive (too short)");
        std::uint8_t head[signature_header_size];
        source->read_at(0, head, sizeof head);
        if (std::memcmp(head, signature, sizeof signature) != 0) fail("not a 7z archive");
        // The format's versions are 0.2 to 0.4; a byte past them is damage, never a newer archive
        // the reader could still make sense of.
        if (head[6] != 0 || head[7] < 2 || head[7] > 4)
            fail("unsupported 7z version " + std::to_string(head[6]) + "." + std::to_string(head[7]));
        ByteReader start(std::span<const std::uint8_t>(head + 8, 24));
        const std::uint32_t start_crc = start.u32();
        if (crc32(std::span<const std::uint8_t>(head + 12, 20)) != start_crc)
            fail("damaged start header (CRC mismatch)");
        const std::uint64_t next_offset = start.u64();
        const std::uint64_t next_size = start.u64();
        const std::uint32_t next_crc = start.u32();
        if (next_size == 0) return;  // an empty archive
        if (next_offset > file_size || next_size > file_size - signature_header_size ||
            signature_header_size + next_offset > file_size - next_size)
            fail("the file is truncated (its header lies beyond its end)");
        Bytes header(static_cast<std::size_t>(next_size));
        source->read_at(signature_header_size + next_offset, header.data(), header.size());
        if (crc32(header) != next_crc) fail("damaged header (CRC mismatch)");

        for (int depth = 0;; ++depth) {
            if (depth >= max_header_nesting) fail("damaged header: packed headers nest too deep");
            ByteReader in(header);
            const std::uint8_t id = in.byte();
            if (id == k_header) {
                Header parsed = parse_header(in);
                streams = std::move(parsed.streams);
                index(parsed.files);
                return;
            }
            if (id != k_encoded_header) fail("damaged header: unknown header type " + std::to_string(id));
            const StreamsInfo info = parse_streams_info(in);
            header = decode_header_block(info);
        }
    }

    void index(const std::vector<FileRecord>& files) {
        pack_offsets = place_packs(streams, source->size());
        std::size_t sub = 0;
        for (const auto& count : streams.substream_counts) {
            folder_first_sub.push_back(sub);
            sub += static_cast<std::size_t>(count);
        }
        std::size_t folder = 0, stream = 0;
        for (const auto& file : files) {
            Entry entry;
            entry.name = file.name;
            entry.is_dir = file.is_dir;
            entry.is_link = file.is_link;
            std::size_t at_folder = static_cast<std::size_t>(-1), at_sub = 0;
            if (file.has_stream) {
                while (folder < streams.folders.size() &&
                       stream >= folder_first_sub[folder] + streams.substream_counts[folder])
                    ++folder;
                if (folder >= streams.folders.size())
                    fail("damaged header: files and data streams do not match");
                at_folder = folder;
                at_sub = stream - folder_first_sub[folder];
                entry.size = streams.substream_sizes[stream];
                entry.crc = streams.substream_crcs[stream];
                ++stream;
            }
            entries.push_back(std::move(entry));
            entry_folder.push_back(at_folder);
            entry_sub.push_back(at_sub);
        }
    }

    struct BlockJob {
        std::size_t folder;
        std::vector<std::pair<std::size_t, std::size_t>> requests;  // (substream in block, result slot)
        std::uint64_t work = 0;                                     // bytes to decode
    };

    // With `keep` false the entries are decoded and checked, and their bytes let go slice by slice.
    // With `failed`, a member that cannot be read is told there (at its result slot, its bytes left
    // empty) instead of failing the read: after a CRC mismatch the block's decoding stands where
    // the next member begins, so that one is still read; a block that cannot be decoded further
    // fails every member from there on.
    void decode_block(BlockJob& job, std::span<const std::size_t> indices, std::vector<Bytes>& results,
                      DecoderCache& cache, bool keep, const buffers::Stretch* stretch,
                      std::vector<std::string>* failed = nullptr) {
        std::sort(job.requests.begin(), job.requests.end());
        const std::size_t f = job.folder;
        std::size_t r = 0, sub = 0;
        try {
            auto build = [&] {
                try {
                    return FolderBuilder(*source, streams.folders[f], pack_offsets, streams.pack_sizes,
                                         password, &cache)
                        .build();
                } catch (const Error& e) {
                    fail_here(e.what());
                }
            };
            FolderDecoder decoder = build();
            Bytes& scratch = cache.scratch;
            while (r < job.requests.size()) {
                const std::size_t s = folder_first_sub[f] + sub;
                const std::uint64_t size = streams.substream_sizes[s];
                const std::size_t slot = job.requests[r].second;
                const std::string& name = entries[indices[slot]].name;
                bool mismatch = false;
                try {
                    if (job.requests[r].first != sub) {
                        skip_stream(*decoder.top, size, scratch);
                        ++sub;
                        continue;
                    }
                    const auto& crc = streams.substream_crcs[s];
                    std::uint32_t actual = 0;
                    if (!keep) {
                        skip_stream(*decoder.top, size, scratch, crc ? &actual : nullptr);
                        mismatch = crc && actual != *crc;
                        if (mismatch) fail("CRC mismatch");
                        while (r + 1 < job.requests.size() && job.requests[r + 1].first == sub) ++r;
                    } else {
                        Bytes bytes;
                        bool lent = false;
                        auto* lzma = dynamic_cast<LzmaStage*>(decoder.top.get());
                        if (lzma && crc && sub == 0 && size == lzma->left()) {
                            try {
                                lent = lzma->read_lending(bytes, *crc, stretch);
                                actual = *crc;
                            } catch (const LendingFailed&) {
                                decoder = build();
                            }
                        }
                        if (!lent)
                            bytes = read_stream(*decoder.top, size, decoder.bounded, crc ? &actual : nullptr,
                                                stretch);
                        mismatch = crc && actual != *crc;
                        if (mismatch) fail("CRC mismatch");
                        // The same entry asked for twice gets its own copy each time.
                        while (r + 1 < job.requests.size() && job.requests[r + 1].first == sub)
                            results[job.requests[++r].second] = bytes;
                        results[slot] = std::move(bytes);
                    }
                } catch (const Error& e) {
                    try {
                        fail_in_block(label + ": '" + name + "'", e.what(), decoder.encrypted && !password_proven);
                    } catch (const Error& told) {
                        if (!failed || !mismatch) throw;
                        (*failed)[slot] = told.what();
                        while (r + 1 < job.requests.size() && job.requests[r + 1].first == sub)
                            (*failed)[job.requests[++r].second] = told.what();
                    }
                }
                ++r;
                ++sub;
            }
        } catch (const Error& e) {
            if (!failed) throw;
            for (; r < job.requests.size(); ++r) (*failed)[job.requests[r].second] = e.what();
        }
    }

    std::vector<Bytes> read_many(std::span<const std::size_t> indices, bool keep = true,
                                 std::vector<std::string>* failed = nullptr) {
        std::vector<Bytes> results(keep ? indices.size() : 0);
        if (failed) failed->assign(indices.size(), std::string());
        std::map<std::size_t, BlockJob> by_folder;
        std::uint64_t room = 0;  // for the kept members' buffers, as read_stream and read_lending take it
        for (std::size_t slot = 0; slot < indices.size(); ++slot) {
            const std::size_t i = indices[slot];
            if (i >= entries.size()) fail_here("no entry number " + std::to_string(i));
            if (entries[i].size > max_member_size)
                fail_here("'" + entries[i].name + "' is larger than 1 GiB");
            const std::size_t f = entry_folder[i];
            if (f == static_cast<std::size_t>(-1)) continue;
            if (keep && entries[i].size >= buffers::smallest_from_stretch)
                room += (std::min(entries[i].size, reserved_at_once) + 15 + 63) & ~std::uint64_t{63};
            BlockJob& job = by_folder[f];
            job.folder = f;
            job.requests.push_back({entry_sub[i], slot});
        }
        std::vector<BlockJob> jobs;
        std::uint64_t work = 0;
        for (auto& [f, job] : by_folder) {
            std::size_t last = 0;
            for (const auto& request : job.requests) last = std::max(last, request.first);
            for (std::size_t k = 0; k <= last; ++k)
                job.work += streams.substream_sizes[folder_first_sub[f] + k];
            work += job.work;
            jobs.push_back(std::move(job));
        }
        // The largest blocks first: the threads end together, and each thread's decoder takes its
        // largest dictionary at once instead of freeing and faulting in a larger one later.
        std::stable_sort(jobs.begin(), jobs.end(),
                         [](const BlockJob& a, const BlockJob& b) { return a.work > b.work; });

        // Blocks are independent, so a non-solid archive decodes on several threads at once. Small
        // reads stay on the caller's thread, where starting threads would cost more than it saves.
        // Each further thread makes every thread slower (they share the memory bus and the last
        // cache level), so a larger read takes two threads, and one more for each further 24 MiB.
        constexpr std::uint64_t parallel_threshold = std::uint64_t{8} << 20;
        constexpr std::uint64_t work_per_thread = std::uint64_t{24} << 20;
        const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
        const auto by_work = std::max<std::size_t>(2, (work + work_per_thread / 2) / work_per_thread);
        const std::size_t workers = std::min<std::size_t>({by_work, jobs.size(), hardware, 8});
        // The kept members of a large read share one stretch of huge pages.
        std::optional<buffers::Stretch> stretch;
        if (room >= parallel_threshold) stretch.emplace(static_cast<std::size_t>(room));
        const buffers::Stretch* members = stretch && stretch->mapped() ? &*stretch : nullptr;
        if (workers < 2 || work < parallel_threshold) {
            DecoderCache cache;
            for (auto& job : jobs) decode_block(job, indices, results, cache, keep, members, failed);
            return results;
        }
        std::vector<std::exception_ptr> failures(jobs.size());
        std::atomic<std::size_t> next{0};
        auto worker = [&] {
            DecoderCache cache;
            for (std::size_t j; (j = next.fetch_add(1)) < jobs.size();) {
                try {
                    decode_block(jobs[j], indices, results, cache, keep, members, failed);
                } catch (...) {
                    failures[j] = std::current_exception();
                    next = jobs.size();
                }
            }
        };
        std::vector<std::thread> pool;
        for (std::size_t t = 1; t < workers; ++t) pool.push_back(threads::start("sevenz", worker));
        worker();
        for (auto& thread : pool) thread.join();
        for (auto& failure : failures)
            if (failure) std::rethrow_exception(failure);
        return results;
    }
};

Reader::Reader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Reader::Reader(Reader&&) noexcept = default;
Reader& Reader::operator=(Reader&&) noexcept = default;
Reader::~Reader() = default;

Reader Reader::open(const std::filesystem::path& path, std::string password) {
    auto impl = std::make_unique<Impl>();
    impl->label = path.string();
    impl->password = std::move(password);
    try {
        impl->source = std::make_unique<FileSource>(path);
        impl->load();
    } catch (const Error& e) {
        impl->fail_here(e.what());
    }
    return Reader(std::move(impl));
}

Reader Reader::from_memory(Bytes archive, std::string label, std::string password) {
    auto impl = std::make_unique<Impl>();
    impl->label = std::move(label);
    impl->password = std::move(password);
    impl->source = std::make_unique<MemorySource>(std::move(archive));
    try {
        impl->load();
    } catch (const Error& e) {
        impl->fail_here(e.what());
    }
    return Reader(std::move(impl));
}

const std::string& Reader::label() const {
    return impl_->label;
}

const std::vector<Entry>& Reader::entries() const {
    return impl_->entries;
}

std::optional<std::size_t> Reader::find(std::string_view name) const {
    for (std::size_t i = 0; i < impl_->entries.size(); ++i)
        if (impl_->entries[i].name == name) return i;
    return std::nullopt;
}

Bytes Reader::read(std::size_t index) {
    const std::size_t one[] = {index};
    return std::move(impl_->read_many(one)[0]);
}

std::vector<Bytes> Reader::read_many(std::span<const std::size_t> indices) {
    return impl_->read_many(indices);
}

std::vector<Bytes> Reader::read_each(std::span<const std::size_t> indices,
                                     std::vector<std::string>& failures) {
    return impl_->read_many(indices, true, &failures);
}

void Reader::test(std::span<const std::size_t> indices) {
    impl_->read_many(indices, false);
}

}  // namespace sevenz

namespace sevenz {
namespace {
const state_record::Register sevenz_read_kept_state = GRAVINDOR_STATE_KEPT(
    "sevenz::(anonymous namespace)::", "what this machine's liblzma was found to do, which no game changes", lending_works);
}  // namespace
}  // namespace sevenz
