/*
 * Checks what the 3D view keeps on disk: its settings in data/view3d.json and the icon it wraps
 * around a PNG picture. Each test that touches those files first makes a scratch folder, writes or
 * omits files under its data directory, calls the view3d function and compares the value returned
 * or the bytes left behind. The settings tests follow a file from loading through the typed
 * readers to saving, and hold the README to the same behaviour. The icon tests build tiny PNG
 * headers, then read the icon's fields byte by byte and set file times to decide whether it is
 * written again.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/scratch_folder.h"
#include "view3d/view3d.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as given, with no line-end translation; the tests compare sizes and
// exact contents. The stream closes on return, so a following read sees the whole text.
void write_file(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Gives an empty string when the file cannot be opened, so a missing file fails a comparison
// instead of throwing.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const Json defaults = Json::parse(R"({"enabled": true, "muffle": true, "announce_turns": true})");

TEST(View3dSettings, the_file_is_laid_over_the_three_switches_or_ignored_when_it_cannot_be_read) {
    struct Case {
        const char* what;
        std::optional<std::string> file;  // nothing: no file at all
        Json want;
    };
    // Several unreadable files say "enabled" is false and still want true: a file that fails to
    // parse is dropped whole, and nothing is rescued from it. A top level that is not an object is
    // dropped the same way, though it parses.
    const Case cases[] = {
        {"no file", std::nullopt, defaults},
        {"one number", R"({"fog_far": 40})",
         Json::parse(R"({"enabled": true, "muffle": true, "announce_turns": true, "fog_far": 40})")},
        {"a switch off, others kept in file order", R"({"texture_size": 0, "enabled": false})",
         Json::parse(R"({"enabled": false, "muffle": true, "announce_turns": true, "texture_size": 0})")},
        {"byte-order mark", "\xEF\xBB\xBF{\"enabled\": false}", defaults},
        {"trailing comma", R"({"enabled": false,})", defaults},
        {"not JSON", "enabled = false", defaults},
        {"bytes that are not UTF-8", "{\"enabled\": \"\xff\xfe\"}", defaults},
        {"a list at the top", R"([["enabled", false]])", defaults},
        {"a number at the top", "3", defaults},
        {"empty file", "", defaults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case keeps one case's file from being read by the next, which
        // matters most where no file is wanted.
        test_support::ScratchFolder folder("view3d-settings");
        if (c.file) write_file(folder.root() / "data" / "view3d.json", *c.file);
        EXPECT_EQ(view3d::load_config(), c.want);
    }
}

TEST(View3dSettings, each_reader_takes_its_key_with_its_default_and_falls_back_on_values_it_cannot_use) {
    const Json cfg = Json::parse(R"({
        "on_text": "no", "off_zero": 0, "off_empty": "", "off_list": [], "on_list": [0], "off_null": null,
        "real": 12.5, "real_text": "12", "word": "far", "list": [1], "whole_real": -7.9, "whole_text": "64",
        "whole_word": "big", "bool": true})");
    struct Truth {
        const char* key;
        bool fallback, want;
    };
    // For keys that are present the fallback is the opposite of the wanted answer, so a reader
    // that merely returned its fallback would fail. Any text but the empty one counts as true,
    // even "no", and a null counts as false, not as missing.
    for (const Truth& t : {Truth{"on_text", false, true}, Truth{"off_zero", true, false}, Truth{"off_empty", true, false},
                           Truth{"off_list", true, false}, Truth{"on_list", false, true}, Truth{"off_null", true, false},
                           Truth{"missing", true, true}, Truth{"missing", false, false}})
        EXPECT_EQ(view3d::cfg_truth(cfg, t.key, t.fallback), t.want) << t.key;
    struct Real {
        const char* key;
        double want;
    };
    // Text that spells a number is converted, so "12" gives 12, and true counts as 1. A word, a
    // list, a null or a missing key gives the fallback, 26.
    for (const Real& r : {Real{"real", 12.5}, Real{"real_text", 12}, Real{"word", 26}, Real{"list", 26},
                          Real{"off_null", 26}, Real{"missing", 26}, Real{"bool", 1}})
        EXPECT_DOUBLE_EQ(view3d::cfg_real(cfg, r.key, 26), r.want) << r.key;
    struct Whole {
        const char* key;
        long long want;
    };
    // Fractions are cut towards zero: -7.9 gives -7, where rounding down would give -8, and 12.5
    // gives 12.
    for (const Whole& w : {Whole{"whole_real", -7}, Whole{"whole_text", 64}, Whole{"whole_word", 128},
                           Whole{"list", 128}, Whole{"real", 12}, Whole{"missing", 128}})
        EXPECT_EQ(view3d::cfg_int(cfg, w.key, 128), w.want) << w.key;
}

TEST(View3dSettings, saving_writes_one_member_a_line_indented_one_space_with_escapes) {
    test_support::ScratchFolder folder("view3d-save");
    Json cfg = Json::object();
    cfg["enabled"] = false;
    cfg["fog"] = {9, 26};
    cfg["name"] = "Br\xC3\xA4nd";
    view3d::save_config(cfg);
    // The two bytes C3 A4 are the letter U+00E4, so the file holds the six plain characters of its
    // escape. Nested lists go one space deeper per level, and no newline ends the file.
    EXPECT_EQ(read_file(folder.root() / "data" / "view3d.json"),
              "{\n \"enabled\": false,\n \"fog\": [\n  9,\n  26\n ],\n \"name\": \"Br\\u00e4nd\"\n}");
    // Loading turns the escape back into the same UTF-8 bytes, so a saved name survives the round
    // trip.
    EXPECT_EQ(view3d::load_config()["name"], "Br\xC3\xA4nd");
}

// A player may hold the file open in an editor: the settings are written beside it and moved in.
TEST(View3dSettings, saving_replaces_the_file_whole_and_leaves_nothing_beside_it) {
    test_support::ScratchFolder folder("view3d-replace");
    const fs::path file = folder.root() / "data" / "view3d.json";
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // next line opens the file.
    std::ofstream(file) << "{\"enabled\": true}";
    // Opened before the save and read only after it: the stream still shows the old text if a new
    // file was moved into place, but would show the new text if the old one had been overwritten.
    std::ifstream reading(file, std::ios::binary);
    view3d::save_config(Json{{"enabled", false}});
    std::stringstream old;
    old << reading.rdbuf();
    EXPECT_EQ(old.str(), "{\"enabled\": true}") << "the old file was written over in place";
    EXPECT_EQ(read_file(file), "{\n \"enabled\": false\n}");
    EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
}

// The README tells the player what becomes of the file: the 3D view's start-up reads it and the game
// writes none, so a player who wants other settings makes it by hand.
TEST(View3dSettings, the_readme_says_the_file_is_only_read_as_the_start_up_leaves_none_behind) {
    test_support::ScratchFolder folder("view3d-readme");
    (void)view3d::load_config();
    view3d::stop();
    EXPECT_FALSE(fs::exists(folder.root() / "data" / "view3d.json"));
    const std::string readme = read_file(fs::path(GRAVINDOR_SOURCE_DIR) / "README.md");
    const std::size_t at = readme.find("`data/view3d.json` holds the view's own settings");
    ASSERT_NE(at, std::string::npos);
    // The sentence ends at the first full stop followed by a space, so the dot inside
    // "view3d.json" does not cut it short.
    const std::string sentence = readme.substr(at, readme.find(". ", at) - at);
    EXPECT_EQ(sentence.find("made"), std::string::npos) << sentence;
    EXPECT_NE(sentence.find("never writes it"), std::string::npos) << sentence;
}

// The smallest file that carries a PNG header with a given size: the signature, then the
// IHDR chunk's length and type, then width and height big-endian.
std::string png_header(std::uint32_t w, std::uint32_t h, std::size_t pad = 8) {
    std::string s = "\x89PNG\r\n\x1a\n";
    // The length 8 is given outright because the text begins with zero bytes, at which a plain
    // literal would end.
    s += std::string("\0\0\0\x0dIHDR", 8);
    for (std::uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xff));
    // With the default padding the whole comes to 8 + 8 + 8 + 8 = 32 bytes.
    s += std::string(pad, 'x');
    return s;
}

// An icon file is a 6-byte header, one 16-byte directory entry and then the PNG unchanged, which
// is why the picture starts at byte 22. The first loop checks those fields, the second the rule
// for writing the icon again.
TEST(View3dIcon, wraps_the_picture_with_its_size_once_and_again_only_when_the_picture_is_newer) {
    struct Case {
        std::uint32_t w, h;
        unsigned char want_w, want_h;
    };
    // Width and height get one byte each, and 0 stands for 256 in the icon format. So 512 and 256
    // are both written as 0, while 255 still fits.
    for (const Case& c : {Case{512, 512, 0, 0}, Case{48, 32, 48, 32}, Case{256, 255, 0, 255}}) {
        test_support::ScratchFolder folder("view3d-icon");
        const fs::path png = folder.root() / "data" / "mirthwickBlue.png";
        const fs::path ico = folder.root() / "data" / "mirthwickBlue.ico";
        const std::string bytes = png_header(c.w, c.h);
        write_file(png, bytes);
        EXPECT_EQ(view3d::make_icon().value_or(""), ico.string());
        const std::string out = read_file(ico);
        // Stops the test here if the size is off, since the lines below index into the bytes.
        ASSERT_EQ(out.size(), bytes.size() + 22);
        EXPECT_EQ(out.substr(22), bytes);
        EXPECT_EQ(out.substr(0, 6), std::string("\0\0\1\0\1\0", 6));
        EXPECT_EQ(static_cast<unsigned char>(out[6]), c.want_w);
        EXPECT_EQ(static_cast<unsigned char>(out[7]), c.want_h);
        EXPECT_EQ(out.substr(10, 4), std::string("\1\0\x20\0", 4));
        // The length is stored low byte first; two of its four bytes are enough for a picture of
        // 32 bytes.
        const std::uint32_t length = static_cast<unsigned char>(out[14]) | static_cast<unsigned char>(out[15]) << 8;
        EXPECT_EQ(length, bytes.size());
        EXPECT_EQ(static_cast<unsigned char>(out[18]), 22);
    }
    test_support::ScratchFolder folder("view3d-icon-age");
    const fs::path png = folder.root() / "data" / "mirthwickBlue.png";
    const fs::path ico = folder.root() / "data" / "mirthwickBlue.ico";
    write_file(png, png_header(48, 32));
    const auto t = fs::last_write_time(png);
    // Equal times count as up to date: only an icon older than the picture is replaced.
    for (auto [ico_time, rewritten] : {std::pair{t, false}, std::pair{t + std::chrono::seconds(5), false},
                                       std::pair{t - std::chrono::seconds(5), true}}) {
        write_file(ico, "old");
        // Set after the write, which would otherwise stamp the icon with the present time.
        fs::last_write_time(ico, ico_time);
        EXPECT_EQ(view3d::make_icon().value_or(""), ico.string());
        EXPECT_EQ(read_file(ico) != "old", rewritten);
    }
}

TEST(View3dIcon, a_missing_or_short_picture_gives_nothing_even_with_an_icon_there) {
    test_support::ScratchFolder folder("view3d-icon-missing");
    write_file(folder.root() / "data" / "mirthwickBlue.ico", "kept");
    EXPECT_FALSE(view3d::make_icon());
    write_file(folder.root() / "data" / "mirthwickBlue.png", "\x89PNG short");
    // The icon is made older than the picture, so the short picture has to be looked at and the
    // existing icon cannot simply be handed back.
    fs::last_write_time(folder.root() / "data" / "mirthwickBlue.ico",
                        fs::last_write_time(folder.root() / "data" / "mirthwickBlue.png") - std::chrono::seconds(5));
    EXPECT_FALSE(view3d::make_icon());
}

}  // namespace
