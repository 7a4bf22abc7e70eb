#include <gtest/gtest.h>

#include <optional>

#include "tests/sevenz/sevenz_support.h"

using namespace sevenz_test;
namespace buffers = sevenz::buffers;

namespace {

constexpr std::size_t mib = std::size_t{1} << 20;

// Stored and packed members of 3 MiB and more, so that each spans whole huge pages of its stretch,
// and a small one that never comes from a stretch.
std::vector<sevenz::Bytes> large_members() {
    std::vector<sevenz::Bytes> members;
    for (unsigned i = 0; i < 6; ++i) {
        const std::size_t n = 3 * mib + i * 4099;
        if (i % 2 == 0) {
            members.push_back(random_bytes(n, 40 + i));
        } else {
            const std::string text = wordy_text(n, 50 + i);
            members.emplace_back(text.begin(), text.end());
        }
    }
    members.push_back(random_bytes(1000, 60));
    return members;
}

sevenz::Bytes archive_of(const std::vector<sevenz::Bytes>& members) {
    TempDir dir;
    sevenz::WriteOptions options;
    options.lzma2_preset = 1;
    {
        sevenz::Writer writer(dir / "large.7z", options);
        for (std::size_t i = 0; i < members.size(); ++i)
            writer.add_file("m" + std::to_string(i), members[i],
                            i % 2 == 0 ? sevenz::Method::copy : sevenz::Method::lzma2);
        writer.commit();
    }
    return read_file(dir / "large.7z");
}

TEST(ArchiveBuffers, the_members_of_a_large_read_share_a_stretch_that_lives_until_the_last_is_let_go) {
    const std::vector<sevenz::Bytes> members = large_members();
    const sevenz::Bytes archive = archive_of(members);
    const std::size_t before = buffers::mapped_stretches();
    std::vector<std::size_t> all(members.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;

    std::vector<sevenz::Bytes> read = sevenz::Reader::from_memory(archive, "large.7z", "").read_many(all);
    EXPECT_EQ(buffers::mapped_stretches(), before + 1);
    ASSERT_EQ(read.size(), members.size());
    // Every other member let go gives its pages back; its neighbours keep every byte.
    for (std::size_t i = 0; i < read.size(); i += 2) sevenz::Bytes().swap(read[i]);
    for (std::size_t i = 1; i < read.size(); i += 2) EXPECT_EQ(read[i], members[i]) << "member " << i;
    EXPECT_EQ(buffers::mapped_stretches(), before + 1);
    read.clear();
    EXPECT_EQ(buffers::mapped_stretches(), before);

    // A read that fails part way leaves nothing mapped.
    sevenz::Bytes damaged = archive;
    damaged[32 + 12345] ^= 0x01;  // inside the first member, stored as it is
    EXPECT_THROW(sevenz::Reader::from_memory(damaged, "damaged.7z", "").read_many(all), sevenz::Error);
    EXPECT_EQ(buffers::mapped_stretches(), before);

    // A small read takes its buffers from the heap.
    const std::size_t two[] = {1, 6};
    const auto small = sevenz::Reader::from_memory(archive, "large.7z", "").read_many(two);
    EXPECT_EQ(small[0], members[1]);
    EXPECT_EQ(buffers::mapped_stretches(), before);
}

TEST(ArchiveBuffers, a_buffer_that_finds_no_room_or_no_stretch_comes_from_the_heap) {
    const std::size_t before = buffers::mapped_stretches();
    std::optional<buffers::Stretch> stretch(std::in_place, 3 * mib);  // 4 MiB once rounded up
    ASSERT_TRUE(stretch->mapped());
    sevenz::Bytes taken, no_room, small;
    {
        buffers::Use use(&*stretch);
        taken.assign(3 * mib, 7);
        no_room.assign(2 * mib, 8);
        small.assign(1000, 9);
    }
    const sevenz::Bytes copied = taken;  // outside any Use
    stretch.reset();
    EXPECT_EQ(buffers::mapped_stretches(), before + 1);  // `taken` holds it
    sevenz::Bytes().swap(taken);
    EXPECT_EQ(buffers::mapped_stretches(), before);
    EXPECT_EQ(copied, sevenz::Bytes(3 * mib, 7));
    EXPECT_EQ(no_room, sevenz::Bytes(2 * mib, 8));
    EXPECT_EQ(small, sevenz::Bytes(1000, 9));
}

}  // namespace
