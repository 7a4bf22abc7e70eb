/*
 * Parses the 7z header from bytes into the structures of detail.h, and holds the number writers
 * and the UTF-8 and UTF-16 conversions. parse_header drives the work: it reads the optional
 * sections in a fixed order and hands the stream list to parse_streams_info, which goes through
 * packed streams, blocks and substreams in turn, each step relying on the sizes and counts left by
 * the one before. All of them advance one shared ByteReader, whose bounds checks end the parse
 * with an exception when a field runs too far. Counts are limited before they size a vector or
 * drive a loop.
 */
#include <string>

#include "sevenz/detail.h"

namespace sevenz::detail {

namespace {

// Generous for any real archive, small enough that no count can make us loop or allocate wildly.
constexpr std::uint64_t max_coders = 64;
// Together with max_coders this holds a block to 64 * 64 = 4096 streams on each side, which bounds
// the vectors in parse_folder.
constexpr std::uint64_t max_streams_per_coder = 64;

// Bits are packed from the top of each byte down, and the unused bits of the last byte are
// ignored: n = 10 consumes two bytes. The vector is allocated before a byte is read, so the caller
// must have limited n.
std::vector<bool> read_bits(ByteReader& in, std::uint64_t n) {
    std::vector<bool> bits(static_cast<std::size_t>(n));
    std::uint8_t mask = 0, byte = 0;
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (mask == 0) {
            byte = in.byte();
            mask = 0x80;
        }
        bits[i] = (byte & mask) != 0;
        mask >>= 1;
    }
    return bits;
}

// A nonzero first byte means that all n bits are set and no bit vector follows.
std::vector<bool> read_optional_bits(ByteReader& in, std::uint64_t n) {
    if (in.byte() != 0) return std::vector<bool>(static_cast<std::size_t>(n), true);
    return read_bits(in, n);
}

// The result has one entry per item, but the header stores a value only for the items marked as
// defined; the others stay empty.
std::vector<std::optional<std::uint32_t>> read_digests(ByteReader& in, std::uint64_t n) {
    std::vector<bool> defined = read_optional_bits(in, n);
    std::vector<std::optional<std::uint32_t>> crcs(defined.size());
    for (std::size_t i = 0; i < crcs.size(); ++i)
        if (defined[i]) crcs[i] = in.u32();
    return crcs;
}

void expect(ByteReader& in, std::uint8_t id, const char* where) {
    const std::uint8_t got = in.byte();
    if (got != id)
        fail(std::string("damaged header: unexpected property ") + std::to_string(got) + " in " + where);
}

std::uint64_t checked_add(std::uint64_t a, std::uint64_t b) {
    // Unsigned addition wraps, and the wrapped sum is smaller than either operand, so this one
    // comparison catches every overflow.
    if (a + b < a) fail("damaged header: sizes overflow");
    return a + b;
}

void parse_pack_info(ByteReader& in, StreamsInfo& info) {
    info.pack_pos = in.number();
    const std::uint64_t n = in.count(in.remaining(), "packed streams");
    info.pack_sizes.assign(static_cast<std::size_t>(n), 0);
    for (;;) {
        const std::uint8_t id = in.byte();
        if (id == k_end) break;
        if (id == k_size) {
            // The total starts at pack_pos, so that the position and all the sizes together are
            // known to fit in 64 bits, and with them the offset of every packed stream.
            std::uint64_t total = info.pack_pos;
            for (auto& size : info.pack_sizes) {
                size = in.number();
                total = checked_add(total, size);
            }
        } else if (id == k_crc) {
            // The digests are not kept, but they have to be read to move the reader on to the next
            // property.
            read_digests(in, n);
        } else {
            // Other properties begin with their length, so they can be skipped without being
            // understood.
            in.take(in.number());
        }
    }
}

// Reads one block: its coders, the pairs that join an out-stream to an in-stream, and the
// in-streams fed from packed data. Two coders with one stream in and one out each give 2 in and 2
// out, so one bind pair and one packed stream. The unpack sizes are left at zero, because the
// header lists them after all the blocks.
Folder parse_folder(ByteReader& in) {
    Folder folder;
    const std::uint64_t num_coders = in.number();
    if (num_coders == 0 || num_coders > max_coders)
        fail("damaged header: a block has " + std::to_string(num_coders) + " coders");
    std::uint64_t total_in = 0, total_out = 0;
    for (std::uint64_t i = 0; i < num_coders; ++i) {
        Coder coder;
        const std::uint8_t flags = in.byte();
        if (flags & 0x80) fail("unsupported coder layout (alternative methods)");
        // The low four bits of the flags give the length of the id, up to 15, while method holds 8
        // bytes.
        const auto id = in.take(flags & 0x0F);
        if (id.size() > 8) fail("damaged header: coder id longer than 8 bytes");
        for (std::uint8_t b : id) coder.method = (coder.method << 8) | b;
        if (flags & 0x10) {
            const std::uint64_t ins = in.number(), outs = in.number();
            if (ins == 0 || outs == 0 || ins > max_streams_per_coder || outs > max_streams_per_coder)
                fail("damaged header: a coder has an impossible number of streams");
            coder.num_in = static_cast<std::uint32_t>(ins);
            coder.num_out = static_cast<std::uint32_t>(outs);
        }
        if (flags & 0x20) {
            const auto props = in.take(in.number());
            coder.props.assign(props.begin(), props.end());
        }
        total_in += coder.num_in;
        total_out += coder.num_out;
        folder.coders.push_back(std::move(coder));
    }
    // Every out-stream but one feeds another coder. There is at least one coder with at least one
    // out-stream, so the subtraction cannot wrap.
    const std::uint64_t num_bind_pairs = total_out - 1;
    if (total_in < num_bind_pairs + 1) fail("damaged header: a block's coders are not connected");
    std::vector<bool> in_bound(total_in), out_bound(total_out);
    for (std::uint64_t i = 0; i < num_bind_pairs; ++i) {
        // Braces fix the order of evaluation from left to right, so the in index is read first, as
        // it is stored.
        BindPair pair{in.number(), in.number()};
        // The bounds come first, because they guard the two lookups after them. Refusing a stream
        // that is already bound is what leaves exactly one out-stream free at the end.
        if (pair.in_index >= total_in || pair.out_index >= total_out || in_bound[pair.in_index] ||
            out_bound[pair.out_index])
            fail("damaged header: a block binds its coders inconsistently");
        in_bound[pair.in_index] = true;
        out_bound[pair.out_index] = true;
        folder.bind_pairs.push_back(pair);
    }
    const std::uint64_t num_packed = total_in - num_bind_pairs;
    // A single packed stream has no index in the header; it is the one in-stream that no pair has
    // claimed.
    if (num_packed == 1) {
        for (std::uint64_t i = 0; i < total_in; ++i)
            if (!in_bound[i]) folder.packed_streams.push_back(i);
    } else {
        for (std::uint64_t i = 0; i < num_packed; ++i) {
            const std::uint64_t index = in.number();
            if (index >= total_in || in_bound[index])
                fail("damaged header: a block's packed streams are inconsistent");
            // Marking the stream here makes a repeated index fail the check above.
            in_bound[index] = true;
            folder.packed_streams.push_back(index);
        }
    }
    // All but one of the out-streams are bound by now, so this finds a single match, and
    // Folder::size() relies on it.
    for (std::uint64_t i = 0; i < total_out; ++i)
        if (!out_bound[i]) folder.main_out = i;
    folder.unpack_sizes.assign(static_cast<std::size_t>(total_out), 0);
    return folder;
}

// Reads the blocks in three passes: all the layouts, then all the unpack sizes, then optional
// properties such as the CRCs. Needs pack_sizes filled beforehand. Without a packed-stream section
// that list is empty and any block is refused, since each uses at least one packed stream.
void parse_unpack_info(ByteReader& in, StreamsInfo& info) {
    expect(in, k_folder, "block list");
    const std::uint64_t n = in.count(in.remaining(), "blocks");
    if (in.byte() != 0) fail("unsupported header layout (external block list)");
    std::size_t first_pack = 0;
    for (std::uint64_t i = 0; i < n; ++i) {
        Folder folder = parse_folder(in);
        // Blocks take their packed streams one after another. If the first block uses 1 and the
        // second 4, the third starts at index 5.
        folder.first_pack = first_pack;
        first_pack += folder.packed_streams.size();
        info.folders.push_back(std::move(folder));
    }
    if (first_pack > info.pack_sizes.size())
        fail("damaged header: blocks use more packed streams than there are");
    expect(in, k_coders_unpack_size, "block list");
    for (auto& folder : info.folders)
        for (auto& size : folder.unpack_sizes) size = in.number();
    for (;;) {
        const std::uint8_t id = in.byte();
        if (id == k_end) break;
        if (id == k_crc) {
            auto crcs = read_digests(in, info.folders.size());
            for (std::size_t i = 0; i < crcs.size(); ++i) info.folders[i].crc = crcs[i];
        } else {
            in.take(in.number());
        }
    }
}

// Splits each block into its substreams, usually one per file. Needs the blocks and their unpack
// sizes to be parsed already. Throughout, id holds the property that was read but not yet handled.
void parse_substreams_info(ByteReader& in, StreamsInfo& info) {
    const std::size_t num_folders = info.folders.size();
    // A block holds one substream unless the header says otherwise.
    info.substream_counts.assign(num_folders, 1);
    std::uint8_t id = in.byte();
    if (id == k_num_unpack_stream) {
        // Every substream beyond a block's first is described by at least one header byte.
        std::uint64_t total = 0;
        for (auto& count : info.substream_counts) {
            count = in.number();
            total = checked_add(total, count);
            if (total > in.remaining() + num_folders) fail("damaged header: absurd number of substreams");
        }
        id = in.byte();
    }
    const bool has_sizes = id == k_size;
    for (std::size_t f = 0; f < num_folders; ++f) {
        const std::uint64_t count = info.substream_counts[f];
        if (count == 0) continue;
        if (count > 1 && !has_sizes) fail("damaged header: substream sizes are missing");
        std::uint64_t sum = 0;
        // The header leaves out the last size of each block, which is what remains. A block of 100
        // bytes with three substreams stores 30 and 50, and the last one gets 20.
        for (std::uint64_t j = 1; j < count; ++j) {
            const std::uint64_t size = in.number();
            sum = checked_add(sum, size);
            info.substream_sizes.push_back(size);
        }
        // Without this check the subtraction below would wrap to a huge size.
        if (sum > info.folders[f].size()) fail("damaged header: substreams are larger than their block");
        info.substream_sizes.push_back(info.folders[f].size() - sum);
    }
    // If sizes were present, id still names them and the next property has to be fetched. If not,
    // id already holds that property.
    if (has_sizes) id = in.byte();

    // A block with a single substream and a CRC of its own gets no second digest here, so it must
    // not be counted. Counting it would shift every digest after it.
    std::uint64_t needing = 0;
    for (std::size_t f = 0; f < num_folders; ++f) {
        const std::uint64_t count = info.substream_counts[f];
        if (count != 1 || !info.folders[f].crc) needing += count;
    }
    info.substream_crcs.assign(info.substream_sizes.size(), std::nullopt);
    for (;;) {
        if (id == k_end) break;
        if (id == k_crc) {
            auto crcs = read_digests(in, needing);
            // next walks the stored digests and s walks all the substreams. They drift apart at
            // each block whose own CRC is reused, because that moves only s.
            std::size_t next = 0, s = 0;
            for (std::size_t f = 0; f < num_folders; ++f) {
                const std::uint64_t count = info.substream_counts[f];
                if (count == 1 && info.folders[f].crc) {
                    info.substream_crcs[s++] = info.folders[f].crc;
                } else {
                    for (std::uint64_t j = 0; j < count; ++j) info.substream_crcs[s++] = crcs[next++];
                }
            }
        } else {
            in.take(in.number());
        }
        id = in.byte();
    }
}

// Covers a header without a substreams section, where each block is one stream with the block's
// size and CRC. After such a section the counts are no longer empty, so nothing is added twice.
void finish_streams_info(StreamsInfo& info) {
    if (info.substream_counts.empty() && !info.folders.empty()) {
        for (const auto& folder : info.folders) {
            info.substream_counts.push_back(1);
            info.substream_sizes.push_back(folder.size());
            info.substream_crcs.push_back(folder.crc);
        }
    }
}

void parse_files_info(ByteReader& in, Header& header) {
    // Every file has a name of at least two bytes (its terminator), so a header can describe no more
    // files than it has bytes.
    const std::uint64_t n = in.count(in.remaining(), "files");
    header.files.assign(static_cast<std::size_t>(n), FileRecord{});
    std::vector<bool> empty_stream(static_cast<std::size_t>(n), false);
    std::vector<bool> empty_file;
    std::size_t num_empty = 0;
    for (;;) {
        const std::uint8_t id = in.byte();
        if (id == k_end) break;
        // Each property gets a reader over its own bytes only. A bad length inside it cannot run
        // into the next property, and bytes left unread are skipped.
        ByteReader prop(in.take(in.number()));
        switch (id) {
            case k_empty_stream:
                empty_stream = read_bits(prop, n);
                num_empty = 0;
                for (bool b : empty_stream) num_empty += b;
                // empty_file has one entry per file without a stream, not per file. Resizing it
                // here keeps it in step with num_empty, on which both the next case and the loop
                // at the end depend.
                empty_file.assign(num_empty, false);
                break;
            case k_empty_file:
                empty_file = read_bits(prop, num_empty);
                break;
            case k_name: {
                if (prop.byte() != 0) fail("unsupported header layout (external names)");
                auto rest = prop.take(prop.remaining());
                std::size_t start = 0, file = 0;
                // Steps by whole UTF-16 units, so a zero byte in each of two neighbouring units is
                // not taken for a terminator. The bytes 61 00 00 00 give the name "a" and move
                // start to 4.
                for (std::size_t i = 0; i + 1 < rest.size(); i += 2) {
                    if (rest[i] == 0 && rest[i + 1] == 0) {
                        if (file >= header.files.size()) fail("damaged header: more names than files");
                        header.files[file++].name = utf16le_to_utf8(rest.subspan(start, i - start));
                        start = i + 2;
                    }
                }
                // There must be one name per file, and the last terminator must be the last thing
                // in the property.
                if (file != header.files.size() || start != rest.size())
                    fail("damaged header: names do not match the files");
                break;
            }
            case k_attributes: {
                // Windows attributes, with the Unix mode in the high half when 0x8000 is set. A
                // symbolic link or reparse point is marked so that no one extracts it as a file.
                const std::vector<bool> defined = read_optional_bits(prop, n);
                if (prop.byte() != 0) fail("unsupported header layout (external attributes)");
                for (std::size_t i = 0; i < defined.size(); ++i) {
                    if (!defined[i]) continue;
                    const std::uint32_t a = prop.u32();
                    // For example, 0xA1FF8000 has 0x8000 set and 0xA1FF in the high half. Its top
                    // four bits are 0xA, the Unix type of a symbolic link.
                    const bool unix_link = (a & 0x8000) != 0 && ((a >> 16) & 0xF000) == 0xA000;
                    header.files[i].is_link = unix_link || (a & 0x400) != 0;
                }
                break;
            }
            default:
                break;  // times, padding: not needed
        }
    }
    // e counts only the files without a stream, to match the layout of empty_file. One that is not
    // marked there as an empty file is a directory.
    std::size_t e = 0;
    for (std::size_t i = 0; i < header.files.size(); ++i) {
        if (!empty_stream[i]) continue;
        header.files[i].has_stream = false;
        header.files[i].is_dir = !empty_file[e++];
    }
}

}  // namespace

void fail(const std::string& message) {
    throw Error(message);
}

std::uint8_t ByteReader::byte() {
    if (pos_ >= data_.size()) fail("damaged header: it ends too early");
    return data_[pos_++];
}

// The count of leading one bits in the first byte tells how many bytes follow, low byte first; the
// bits after the first zero are the highest part of the value. For 81 2C, one byte follows, giving
// 0x2C, and the remaining 1 is shifted up by 8, which makes 300. A first byte of FF is followed by
// all eight bytes.
std::uint64_t ByteReader::number() {
    const std::uint8_t first = byte();
    std::uint8_t mask = 0x80;
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) {
        if ((first & mask) == 0) {
            const std::uint64_t high = first & (mask - 1);
            return value | (high << (8 * i));
        }
        value |= std::uint64_t{byte()} << (8 * i);
        mask >>= 1;
    }
    return value;
}

std::uint32_t ByteReader::u32() {
    auto b = take(4);
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
           std::uint32_t{b[3]} << 24;
}

std::uint64_t ByteReader::u64() {
    // Read in a statement of its own, because the operands of | may be evaluated in either order
    // and the low half must be read first.
    const std::uint64_t low = u32();
    return low | std::uint64_t{u32()} << 32;
}

// Returns a view into the reader's data, not a copy, so it is valid only as long as that data is.
// Comparing with remaining() rather than adding to pos_ means that a huge n cannot wrap past the
// check.
std::span<const std::uint8_t> ByteReader::take(std::uint64_t n) {
    if (n > remaining()) fail("damaged header: a field runs past its end");
    auto out = data_.subspan(pos_, static_cast<std::size_t>(n));
    pos_ += static_cast<std::size_t>(n);
    return out;
}

std::uint64_t ByteReader::count(std::uint64_t limit, const char* what) {
    const std::uint64_t n = number();
    if (n > limit)
        fail(std::string("damaged header: absurd number of ") + what + " (" + std::to_string(n) + ")");
    return n;
}

// Each section is optional, but they are accepted only in this order. A section consumes its own
// end marker, so the next byte is the id of what follows.
StreamsInfo parse_streams_info(ByteReader& in) {
    StreamsInfo info;
    std::uint8_t id = in.byte();
    if (id == k_pack_info) {
        parse_pack_info(in, info);
        id = in.byte();
    }
    if (id == k_unpack_info) {
        parse_unpack_info(in, info);
        id = in.byte();
    }
    if (id == k_substreams_info) {
        parse_substreams_info(in, info);
        id = in.byte();
    }
    if (id != k_end) fail("damaged header: unexpected property " + std::to_string(id) + " in stream list");
    finish_streams_info(info);
    return info;
}

Header parse_header(ByteReader& in) {
    Header header;
    std::uint8_t id = in.byte();
    if (id == k_archive_properties) {
        // Archive properties are skipped: each has a type, a length and its data, and a zero type
        // ends the list.
        for (;;) {
            if (in.byte() == 0) break;
            in.take(in.number());
        }
        id = in.byte();
    }
    if (id == k_additional_streams_info) fail("unsupported header layout (additional streams)");
    if (id == k_main_streams_info) {
        header.streams = parse_streams_info(in);
        id = in.byte();
    }
    if (id == k_files_info) {
        parse_files_info(in, header);
        id = in.byte();
    }
    if (id != k_end) fail("damaged header: unexpected property " + std::to_string(id));
    std::size_t with_stream = 0;
    // Substreams carry no file index, so they can be matched to the files with data by order
    // alone, and the two counts must agree.
    for (const auto& file : header.files) with_stream += file.has_stream;
    if (with_stream != header.streams.substream_sizes.size())
        fail("damaged header: " + std::to_string(with_stream) + " files with data but " +
             std::to_string(header.streams.substream_sizes.size()) + " data streams");
    return header;
}

// Writes the shortest form that ByteReader::number reads back. Each extra byte costs one bit of
// the first, so i extra bytes hold values below 2^(7 * (i + 1)). 300 is too big for 7 bits but
// fits in 14, and comes out as 81 2C. From 2^56 on, the loop runs out with a first byte of FF and
// eight bytes follow.
void put_number(Bytes& out, std::uint64_t value) {
    std::uint8_t first = 0, mask = 0x80;
    int i = 0;
    for (; i < 8; ++i) {
        if (value < (std::uint64_t{1} << (7 * (i + 1)))) {
            first |= static_cast<std::uint8_t>(value >> (8 * i));
            break;
        }
        first |= mask;
        mask >>= 1;
    }
    out.push_back(first);
    for (int j = 0; j < i; ++j) out.push_back(static_cast<std::uint8_t>(value >> (8 * j)));
}

void put_u32(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void put_u64(Bytes& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// An odd byte at the end is ignored.
std::string utf16le_to_utf8(std::span<const std::uint8_t> data) {
    std::string out;
    out.reserve(data.size() / 2);
    const std::size_t units = data.size() / 2;
    auto unit = [&](std::size_t i) {
        return static_cast<std::uint32_t>(data[2 * i] | (data[2 * i + 1] << 8));
    };
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t c = unit(i);
        // The range check on i + 1 comes before the reads of the next unit. For D83D DE00 the sum
        // is 0x10000 + 0xF400 + 0x200 = 0x1F600, and the extra increment steps over the second
        // half.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // Half of a surrogate pair on its own has no UTF-8 form, so the replacement character
            // stands in for it.
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Malformed input does not throw: it becomes U+FFFD and decoding goes on. derive_key feeds
// passwords through here, so a change in the output would change the derived keys.
Bytes utf8_to_utf16le(std::string_view text) {
    Bytes out;
    out.reserve(text.size() * 2);
    auto put = [&](std::uint32_t u) {
        out.push_back(static_cast<std::uint8_t>(u));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        // This default stays in place for a byte that cannot start a character and for a sequence
        // cut off by the end of the text; each consumes one byte.
        std::uint32_t c = 0xFFFD;
        std::size_t len = 1;
        if (b < 0x80) {
            c = b;
        } else if ((b >> 5) == 0x6) {
            len = 2;
        } else if ((b >> 4) == 0xE) {
            len = 3;
        } else if ((b >> 3) == 0x1E) {
            len = 4;
        }
        if (len > 1) {
            if (i + len > text.size()) {
                len = 1;
            } else {
                // Keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three and
                // 0x07 for four.
                c = b & (0x7F >> len);
                for (std::size_t k = 1; k < len; ++k) {
                    const auto cont = static_cast<std::uint8_t>(text[i + k]);
                    if ((cont >> 6) != 0x2) {
                        c = 0xFFFD;
                        // Skips only the bytes that matched, so the one that broke the sequence is
                        // decoded afresh. C3 41 gives U+FFFD and then "A".
                        len = k;
                        break;
                    }
                    c = (c << 6) | (cont & 0x3F);
                }
            }
        }
        i += len;
        if (c >= 0x10000 && c <= 0x10FFFF) {
            // The 20 bits left are split into two halves of ten. 0x1F600 leaves 0xF600, which
            // gives D83D and DE00.
            c -= 0x10000;
            put(0xD800 + (c >> 10));
            put(0xDC00 + (c & 0x3FF));
        } else {
            // Four bytes can encode values above 0x10FFFF, which surrogate pairs cannot reach.
            put(c > 0x10FFFF ? 0xFFFD : c);
        }
    }
    return out;
}

}  // namespace sevenz::detail
