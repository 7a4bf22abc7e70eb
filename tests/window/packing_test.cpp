/*
 * Checks how game values are saved and loaded: pack and unpack use Python's pickle format,
 * pack_json writes indented JSON. The tests write through game paths and then look at the real
 * files in a temporary game folder, so they cover the bytes as well as the values. Failures are
 * checked for their effect on disk too: an old file stays intact and nothing extra is left behind.
 * Paths with and without a leading slash both resolve inside that game folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "base/pickle.h"
#include "window/window.h"
#include "window_test_support.h"

namespace {

namespace fs = std::filesystem;

class Packing : public ::testing::Test {
  protected:
    // Only the files a test meant to write are left in data/.
    std::set<std::string> data_files() const {
        // A set gives a fixed order, since directory_iterator promises none, and lets the whole
        // folder be compared at once. Any leftover helper file would show up as an extra name.
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(folder.root() / "data"))
            out.insert(e.path().filename().string());
        return out;
    }
    test_support::GameFolder folder;
};

// Insertion order matters: "tts" is written before "music_volume", and the byte comparison depends
// on it. The mix of integers and floats also checks that 1.0 does not turn into 1.
PyValue settings_value() {
    PyValue d = PyValue::dict();
    d.as_dict().set("tts", PyValue::list({0, 280, 1.0}));
    d.as_dict().set("music_volume", 0.5);
    return d;
}

TEST_F(Packing, pack_writes_the_settings_stream_byte_for_byte_and_unpack_reads_it_back) {
    window::pack(settings_value(), "/data/settings.mbs");
    std::string bytes = folder.read(folder.data("settings.mbs"));
    // pickle.dumps({"tts": [0, 280, 1.0], "music_volume": 0.5}, protocol=5) of python3.
    const char raw[] =
        "\x80\x05\x95\x35\x00\x00\x00\x00\x00\x00\x00\x7d\x94\x28\x8c\x03tts\x94\x5d\x94\x28\x4b\x00\x4d\x18"
        "\x01"
        "\x47\x3f\xf0\x00\x00\x00\x00\x00\x00\x65\x8c\x0cmusic_"
        "volume\x94\x47\x3f\xe0\x00\x00\x00\x00\x00\x00\x75\x2e";
    // The length is given explicitly because the data contains zero bytes, at which a plain C
    // string would end. The - 1 drops the terminator the compiler adds to the literal.
    const std::string python(raw, sizeof raw - 1);
    EXPECT_EQ(bytes.size(), 64u);
    EXPECT_EQ(bytes, python);

    PyValue back = window::unpack("/data/settings.mbs");
    EXPECT_EQ(back, settings_value());
    // The font and the logo belong to the game folder from the start, so the settings file is the
    // one addition.
    EXPECT_EQ(data_files(), (std::set<std::string>{"Cascadia.ttf", "mirthwickBlue.png", "settings.mbs"}));
}

TEST_F(Packing, pack_replaces_an_existing_file_whole) {
    // The old content is far longer than the new, so anything left of it would push the size over
    // the 200-byte bound below.
    folder.write(folder.data("settings.mbs"), std::string(5000, 'x'));
    PyValue v = PyValue::dict();
    v.as_dict().set("hero", "Aria");
    v.as_dict().set("gold", 12);
    v.as_dict().set("alive", true);
    // PyValue() is Python's None, so the round trip also covers a null inside a list.
    v.as_dict().set("spells", PyValue::list({"heal", PyValue(), 2.25}));
    window::pack(v, "/data/settings.mbs");
    EXPECT_EQ(window::unpack("/data/settings.mbs"), v);
    EXPECT_LT(fs::file_size(folder.data("settings.mbs")), 200u);
}

TEST_F(Packing, unpack_fails_on_missing_empty_and_cut_short_files) {
    // A file that does not exist has its own exception type, so callers can tell it from a damaged
    // one.
    EXPECT_THROW(window::unpack("/data/none.mbs"), pickle::MissingFile);
    folder.write(folder.data("empty.mbs"), "");
    EXPECT_THROW(window::unpack("/data/empty.mbs"), pickle::Error);
    window::pack(settings_value(), "/data/cut.mbs");
    std::string bytes = folder.read(folder.data("cut.mbs"));
    // Losing a single byte is the smallest damage. A pickle stream ends with a stop opcode, and
    // without it the value must be refused even though its data is all there.
    folder.write(folder.data("cut.mbs"), bytes.substr(0, bytes.size() - 1));
    EXPECT_THROW(window::unpack("/data/cut.mbs"), pickle::Error);
}

TEST_F(Packing, pack_into_a_missing_folder_fails_and_leaves_nothing) {
    // pack does not create folders: the write fails and "saves" must not appear as a side effect.
    EXPECT_ANY_THROW(window::pack(settings_value(), "/saves/Aria.mbs"));
    EXPECT_FALSE(fs::exists(folder.root() / "saves"));
}

// Fixes the details of the layout: four spaces per level, keys in insertion order, empty
// containers on one line, non-ASCII text escaped, and no line break at the end.
TEST_F(Packing, pack_json_writes_the_export_layout_exactly) {
    PyValue inner = PyValue::dict();
    inner.as_dict().set("name", "Caf\xc3\xa9");
    inner.as_dict().set("tags", PyValue::list());
    inner.as_dict().set("extra", PyValue::dict());
    PyValue top = PyValue::dict();
    top.as_dict().set("zeta", 1.5);
    top.as_dict().set("alpha", PyValue::list({inner, PyValue(), true, 1e16}));
    // JSON has neither integer keys nor tuples, so 7 becomes "7" and the tuple is written as an
    // array.
    top.as_dict().set(7, PyValue::tuple({1, 2}));

    window::pack_json(top, "data/export.json");
    EXPECT_EQ(folder.read(folder.data("export.json")),
              "{\n"
              "    \"zeta\": 1.5,\n"
              "    \"alpha\": [\n"
              "        {\n"
              "            \"name\": \"Caf\\u00e9\",\n"
              "            \"tags\": [],\n"
              "            \"extra\": {}\n"
              "        },\n"
              "        null,\n"
              "        true,\n"
              "        1e+16\n"
              "    ],\n"
              "    \"7\": [\n"
              "        1,\n"
              "        2\n"
              "    ]\n"
              "}");

    // A value JSON cannot hold leaves the old file as it was.
    EXPECT_THROW(window::pack_json(PyValue::set({1}), "data/export.json"), std::invalid_argument);
    // The first 12 characters are the brace, the line break, four spaces and the quoted key,
    // enough to show the earlier export was not truncated.
    EXPECT_EQ(folder.read(folder.data("export.json")).substr(0, 12), "{\n    \"zeta\"");
    EXPECT_THROW(window::pack_json(top, "data/no/such/folder/export.json"), std::runtime_error);
    EXPECT_EQ(data_files(), (std::set<std::string>{"Cascadia.ttf", "export.json", "mirthwickBlue.png"}));
}

}  // namespace
