// Damaged, truncated and hostile archives give a clear error that names the archive and the fault.

#include "tests/sevenz/sevenz_support.h"

using namespace sevenz_test;

namespace {

sevenz::Bytes small_archive(bool encrypt_headers, const std::string& password = test_password) {
    TempDir dir;
    sevenz::WriteOptions options;
    options.password = password;
    options.encrypt_headers = encrypt_headers;
    {
        sevenz::Writer writer(dir / "small.7z", options);
        const std::string text = wordy_text(4000, 3);
        writer.add_file("assets/a.json", sevenz::Bytes(text.begin(), text.end()), sevenz::Method::lzma2);
        writer.add_file("sfx/b.ogg", random_bytes(3000, 4), sevenz::Method::copy);
        writer.commit();
    }
    return read_file(dir / "small.7z");
}

// Opens and reads every member, or only tests them; returns the error text, or "" when all went well.
std::string error_of(const sevenz::Bytes& archive, const std::string& password, bool keep) {
    try {
        sevenz::Reader reader = sevenz::Reader::from_memory(archive, "game.7z", password);
        if (keep) {
            snapshot(reader);
        } else {
            std::vector<std::size_t> all(reader.entries().size());
            for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
            reader.test(all);
        }
        return "";
    } catch (const sevenz::Error& e) {
        return e.what();
    }
}

// Reading and testing must find the same fault in the same words; the reading's error is returned.
std::string read_all_error(const sevenz::Bytes& archive, const std::string& password) {
    const std::string read = error_of(archive, password, true);
    EXPECT_EQ(error_of(archive, password, false), read) << "testing and reading disagree";
    return read;
}

TEST(Sevenz, a_wrong_password_says_so) {
    for (bool encrypt_headers : {true, false}) {
        const std::string error = read_all_error(small_archive(encrypt_headers), "not the password");
        EXPECT_EQ(error.rfind("game.7z: ", 0), 0u) << error;
        EXPECT_NE(error.find("wrong password"), std::string::npos) << error;
    }
}

// A member damaged where the password cannot be the cause is told as damage alone: an archive with
// no password, or one whose encrypted header the password has already opened whole. Only where the
// password has opened nothing yet may it be the wrong one.
TEST(Sevenz, damage_is_told_as_a_wrong_password_only_where_the_password_may_be_wrong) {
    struct Case {
        const char* name;
        bool encrypt_headers;
        std::string password;
        const char* told;
    };
    for (const Case& c : {Case{"no password", false, "", "(damaged archive)"},
                          Case{"its header opened", true, test_password, "(damaged archive)"},
                          Case{"nothing opened yet", false, test_password, "(wrong password or damaged archive)"}}) {
        SCOPED_TRACE(c.name);
        sevenz::Bytes archive = small_archive(c.encrypt_headers, c.password);
        // The first member's packed bytes begin right after the 32-byte start header.
        archive[40] ^= 0xff;
        const std::string error = read_all_error(archive, c.password);
        EXPECT_NE(error.find("'assets/a.json': "), std::string::npos) << error;
        EXPECT_TRUE(error.ends_with(c.told)) << error;
        if (std::string(c.told) == "(damaged archive)") {
            EXPECT_EQ(error.find("password"), std::string::npos) << error;
        }
    }
}

TEST(Sevenz, a_missing_password_for_an_encrypted_archive_says_so) {
    for (bool encrypt_headers : {true, false}) {
        const std::string error = read_all_error(small_archive(encrypt_headers), "");
        EXPECT_NE(error.find("encrypted and no password"), std::string::npos) << error;
    }
}

TEST(Sevenz, truncated_archives_fail_cleanly_at_every_length) {
    for (bool encrypt_headers : {true, false}) {
        const sevenz::Bytes whole = small_archive(encrypt_headers);
        for (std::size_t keep = 0; keep < whole.size(); keep += (keep < 64 ? 1 : 97)) {
            const sevenz::Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep));
            const std::string error = read_all_error(cut, test_password);
            EXPECT_EQ(error.rfind("game.7z: ", 0), 0u) << "kept " << keep << ": " << error;
        }
    }
}

TEST(Sevenz, any_flipped_byte_is_caught) {
    // Every byte of a small archive with a clear header matters to some check: signature, CRCs
    // of the start header, the header and the members, or the decoder. Only the minor format
    // version (byte 7) is free to change, as 7-Zip also ignores it.
    const sevenz::Bytes whole = small_archive(false);
    for (std::size_t i = 0; i < whole.size(); i += 5) {
        if (i == 7) continue;
        sevenz::Bytes damaged = whole;
        damaged[i] ^= 0x55;
        const std::string error = read_all_error(damaged, test_password);
        EXPECT_FALSE(error.empty()) << "byte " << i << " flipped went unnoticed";
    }
}

TEST(Sevenz, names_what_is_wrong_with_hand_made_bad_archives) {
    const fs::path fixtures = fs::path(GRAVINDOR_SOURCE_DIR) / "tests" / "fixtures" / "sevenz";
    const std::pair<const char*, const char*> cases[] = {
        {"absurd_file_count.7z", "absurd number of files"},
        {"coder_loop.7z", "coders that lead nowhere"},
        {"claims_900_mib.7z", "'big.bin': compressed data ends before its declared size"},
        {"packed_beyond_end.7z", "packed data lies outside the file"},
        {"unsupported_method.7z", "unsupported method 030401"},
        {"bad_member_crc.7z", "'a.txt': CRC mismatch"},
    };
    for (const auto& [file, expected] : cases) {
        const std::string error = read_all_error(read_file(fixtures / file), "");
        EXPECT_NE(error.find(expected), std::string::npos) << file << ": " << error;
        EXPECT_EQ(error.rfind("game.7z: ", 0), 0u) << file << ": " << error;
    }
}

TEST(Sevenz, a_damaged_member_is_caught_when_blocks_decode_on_several_threads) {
    // Stored members, so a flipped byte reaches the member's CRC check and no decoder; enough of
    // them that the blocks are spread over threads.
    TempDir dir;
    sevenz::WriteOptions options;
    options.encrypt_headers = false;
    std::vector<std::pair<std::string, sevenz::Bytes>> members;
    for (int i = 0; i < 6; ++i)
        members.emplace_back("m" + std::to_string(i) + ".bin", random_bytes(3 << 20, 20 + i));
    {
        sevenz::Writer writer(dir / "many.7z", options);
        for (const auto& [name, bytes] : members) writer.add_file(name, bytes, sevenz::Method::copy);
        writer.commit();
    }
    const sevenz::Bytes whole = read_file(dir / "many.7z");
    EXPECT_EQ(read_all_error(whole, ""), "");
    for (int member : {0, 3, 5}) {
        sevenz::Bytes damaged = whole;
        damaged[32 + member * (3 << 20) + 12345] ^= 0x01;
        const std::string error = read_all_error(damaged, "");
        EXPECT_NE(error.find("'m" + std::to_string(member) + ".bin': CRC mismatch"), std::string::npos)
            << error;
    }
}

TEST(Sevenz, refuses_files_that_are_not_7z_archives) {
    EXPECT_NE(read_all_error(random_bytes(500, 9), "").find("not a 7z archive"), std::string::npos);
    EXPECT_NE(read_all_error({}, "").find("too short"), std::string::npos);
    try {
        sevenz::Reader::open("/nonexistent/dir/x.7z", "");
        FAIL() << "opened a missing file";
    } catch (const sevenz::Error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/dir/x.7z: cannot open"), std::string::npos)
            << e.what();
    }
}

}  // namespace
