// The reader's own ways round liblzma's costs: its CRC-32, and large members decoded into their
// own buffers.

#include <lzma.h>

#include "sevenz/detail.h"
#include "tests/sevenz/sevenz_support.h"

using namespace sevenz_test;

namespace {

std::uint32_t ours(const sevenz::Bytes& data, std::size_t from, std::size_t n, std::uint32_t crc = 0) {
    return sevenz::detail::crc32(std::span<const std::uint8_t>(data.data() + from, n), crc);
}

// The bulk is folded and the ends left to a table: any length, start and split must give
// liblzma's answer.
TEST(Sevenz, crc32_agrees_with_liblzma_at_every_length_start_and_split) {
    const sevenz::Bytes data = random_bytes(300000, 11);
    // Every length up to a few folds, from starts that are not 16-byte aligned.
    for (std::size_t from : {0, 1, 8, 15})
        for (std::size_t n = 0; n <= 1100; ++n)
            ASSERT_EQ(ours(data, from, n), lzma_crc32(data.data() + from, n, 0)) << from << " " << n;
    for (std::size_t n : {4096 + 13, 65536, 131072 + 1, 299990})
        EXPECT_EQ(ours(data, 3, n), lzma_crc32(data.data() + 3, n, 0)) << n;

    // A running CRC carried from slice to slice is the CRC of the whole.
    const std::uint32_t whole = lzma_crc32(data.data(), data.size(), 0);
    for (std::size_t cut : {1, 255, 256, 257, 1000, 131072, 299999})
        EXPECT_EQ(ours(data, cut, data.size() - cut, ours(data, 0, cut)), whole) << cut;

    const sevenz::Bytes zeros(5000, 0), ones(5000, 0xFF);
    EXPECT_EQ(ours(zeros, 0, zeros.size()), lzma_crc32(zeros.data(), zeros.size(), 0));
    EXPECT_EQ(ours(ones, 0, ones.size()), lzma_crc32(ones.data(), ones.size(), 0));
}

// A member whose LZMA2 stream starts its dictionary afresh part way writes over the start of a
// dictionary it was lent; it must still read back whole (decoded again the ordinary way).
TEST(Sevenz, a_large_member_whose_dictionary_restarts_part_way_reads_back_whole) {
    const fs::path fixture =
        fs::path(GRAVINDOR_SOURCE_DIR) / "tests" / "fixtures" / "sevenz" / "dictionary_reset.7z";
    auto repeat = [](const std::string& unit, std::size_t n) {
        std::string out;
        while (out.size() < n) out += unit;
        return out.substr(0, n);
    };
    const std::string text = repeat("lantern moss ", 700000) + repeat("goblin stair echo ", 700000);
    sevenz::Reader archive = sevenz::Reader::open(fixture, "");
    for (int pass = 0; pass < 2; ++pass)  // the second read finds the reader no worse for it
        EXPECT_EQ(archive.read(0), sevenz::Bytes(text.begin(), text.end())) << pass;
}

}  // namespace
