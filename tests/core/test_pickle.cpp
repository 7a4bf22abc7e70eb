// Python is the peer both ways. tests/fixtures/pickle/python_streams.json was written by make_streams.py
// in that folder with Debian's /usr/bin/python3 (3.11): streams of every protocol, the protocol 5 bytes of
// many values and json.dumps(indent=4) texts, each with its value in a tagged JSON form built again here.
// One test runs /usr/bin/python3 to load what we write, and is skipped where that interpreter is missing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "base/pickle.h"
#include "base/pyrules.h"

// Handed to posix_spawn below, so the python child runs in this process's environment.
extern char** environ;

namespace {

// The file is parsed on the first call and kept until the program ends, so references into it stay
// valid across tests.
const Json& fixture() {
    static const Json all = [] {
        std::ifstream in(GRAVINDOR_SOURCE_DIR "/tests/fixtures/pickle/python_streams.json");
        return Json::parse(in);
    }();
    return all;
}

// Two digits make one byte, so "8c02" becomes 0x8c, 0x02. A single digit left at the end is
// ignored.
std::string unhex(std::string_view hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

std::string hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // Reading as unsigned matters: with a signed char, 0xe9 would be negative and its shifted
    // value would index before the digits.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Builds the value of a tagged JSON form; $def/$ref mark one object met in several places.
class Tagged {
  public:
    // A $def must be met before the $ref that names it, since at() throws for an unknown id.
    // Values without a $def are built under id -1, which is never recorded.
    PyValue build(const Json& j) {
        if (j.is_object() && j.contains("$def")) return define(j["$def"].get<int>(), j["v"]);
        if (j.is_object() && j.contains("$ref")) return defs_.at(j["$ref"].get<int>());
        return define(-1, j);
    }

  private:
    PyValue define(int id, const Json& j) {
        // Containers are recorded while still empty, so an element built later can refer back to
        // the one that holds it. This relies on copies of a PyValue sharing one container: what is
        // pushed through the local copy must show in the recorded one.
        auto keep = [&](PyValue v) {
            if (id >= 0) defs_[id] = v;
            return v;
        };
        if (j.is_array()) {
            PyValue list = keep(PyValue::list());
            for (const auto& item : j) list.as_list().push_back(build(item));
            return list;
        }
        if (!j.is_object()) return keep(PyValue::from_json(j));
        // From here an object is a single tag with its body. Dictionaries come as $dict with a
        // list of pairs, which allows keys that are not text and keeps their order.
        const std::string tag = j.begin().key();
        const Json& body = j.begin().value();
        // Floats travel as text because JSON numbers cannot express infinity or NaN, while strtod
        // reads both.
        if (tag == "$float") return keep(std::strtod(body.get<std::string>().c_str(), nullptr));
        // Hex lets a text hold bytes that are not valid UTF-8, such as an encoded lone surrogate.
        if (tag == "$text_hex") return keep(PyValue(unhex(body.get<std::string>())));
        if (tag == "$bytes") return keep(PyValue::bytes(unhex(body.get<std::string>())));
        if (tag == "$dict") {
            PyValue d = keep(PyValue::dict());
            for (const auto& pair : body) {
                PyValue k = build(pair[0]);
                d.as_dict().set(k, build(pair[1]));
            }
            return d;
        }
        if (tag == "$tuple") {
            // Created before its elements, since an element may lead back to this very tuple.
            PyValue t = keep(PyValue::tuple());
            // as_tuple gives read access only, so the cast is what allows filling a tuple that has
            // already been recorded.
            auto& items = const_cast<PyValue::List&>(t.as_tuple());
            for (const auto& item : body) items.push_back(build(item));
            return t;
        }
        if (tag == "$set" || tag == "$frozenset") {
            PyValue s = keep(tag == "$set" ? PyValue::set() : PyValue::frozenset());
            for (const auto& item : body) s.as_set().add(build(item));
            return s;
        }
        if (tag == "$object") {
            // The body is module, class name and attributes. The attributes are built after the
            // object is recorded, so they may point back to it.
            PyValue o = keep(PyValue::object(body[0].get<std::string>(), body[1].get<std::string>()));
            o.as_object().attrs = build(body[2]);
            return o;
        }
        throw std::runtime_error("unknown tag " + tag);
    }

    // Ids hold for one builder only; tagged() makes a new one for each value, so equal ids in two
    // fixture entries never share an object.
    std::map<int, PyValue> defs_;
};

PyValue tagged(const Json& j) {
    return Tagged().build(j);
}

PyValue at(const PyValue& dict, const char* key) {
    return dict.as_dict().at(key);
}

}  // namespace

// Allows the two class names the streams use before each test. Collecting cycles afterwards frees
// values that hold themselves, so that loops left by one test are not counted in the next.
struct GameClasses : ::testing::Test {
    void SetUp() override {
        pickle::allow_class("grid_map");
        pickle::allow_class("npc");
    }
    void TearDown() override { PyValue::collect_cycles(); }
};

using Pickle = GameClasses;

// The 64 bytes are 2 for the protocol, 9 for the frame header and 53 inside the frame, STOP
// included. Entries are written in the order they are set, so "tts" has to come first, and 1.0 has
// to stay a float to take its nine bytes.
TEST_F(Pickle, writes_the_settings_dictionary_in_the_documented_64_bytes) {
    PyValue settings = PyValue::dict();
    settings.as_dict().set("tts", PyValue::list({0, 280, 1.0}));
    settings.as_dict().set("music_volume", 0.5);
    std::string bytes = pickle::dumps(settings);
    EXPECT_EQ(bytes.size(), 64u);
    EXPECT_EQ(hex(bytes), fixture()["writer"][0]["hex"].get<std::string>());
}

TEST_F(Pickle, writes_every_tabled_value_byte_for_byte_as_python) {
    // The values are built with their sharing intact, because an object met twice is written as a
    // memo reference and would otherwise give other bytes.
    for (const auto& c : fixture()["writer"]) {
        PyValue value = tagged(c["value"]);
        EXPECT_EQ(hex(pickle::dumps(value)), c["hex"].get<std::string>()) << c["name"];
    }
}

TEST_F(Pickle, writes_large_streams_with_the_frames_python_makes) {
    // The same value as big_case() in make_streams.py. CPython keeps one object per one-letter text, so
    // the keys "n" and "f" are each one shared text there.
    const PyValue n = "n", f = "f";
    PyValue::List items;
    for (int i = 0; i < 3000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "item%05d", i);
        PyValue d = PyValue::dict();
        d.as_dict().set("name", name);
        // The results spread over the integer sizes of the format: i = 0, 1 and 9 give 0, 7919 and
        // 71271, which take one, two and four bytes.
        d.as_dict().set(n, (int64_t{i} * 7919) % 100003);
        d.as_dict().set(f, i / 7.0);
        d.as_dict().set("tags", PyValue::list({"t" + std::to_string(i % 13), "u" + std::to_string(i)}));
        items.push_back(d);
    }
    std::string blob;
    // 31 is odd, so the product runs through all 256 byte values before repeating. 70000 bytes is
    // more than the 64 KiB Python aims at for one frame.
    for (int i = 0; i < 70000; ++i) blob += static_cast<char>((i * 31) % 256);
    std::string small;
    for (int i = 0; i < 100; ++i) small += static_cast<char>(i);
    PyValue middle = PyValue::dict();
    middle.as_dict().set("blob", PyValue::bytes(blob));
    middle.as_dict().set("essay", std::string(70000, 'x'));
    middle.as_dict().set("small", PyValue::bytes(small));
    // 65535 and 65536 sit on either side of the size from which Python writes bytes outside a
    // frame. The small numbers after them show that framing resumes correctly.
    PyValue edge = PyValue::list(
        {PyValue::bytes(std::string(65535, 'y')), 1, PyValue::bytes(std::string(65536, 'z')), 2});
    // Lists of 1500 go past the 1000 items Python appends in one batch, so each is written as 1000
    // and then 500. items[7] appears a second time at the end and has to come out as a memo
    // reference.
    PyValue big =
        PyValue::list({PyValue::list(PyValue::List(items.begin(), items.begin() + 1500)), middle,
                       PyValue::list(PyValue::List(items.begin() + 1500, items.end())), edge, items[7]});
    std::string bytes = pickle::dumps(big);
    // The fixture holds only the length and checksum of this stream, so a mismatch tells that the
    // bytes differ but not where.
    EXPECT_EQ(bytes.size(), fixture()["big"]["length"].get<size_t>());
    EXPECT_EQ(py::crc32(bytes), fixture()["big"]["crc32"].get<uint32_t>());
    PyValue back = pickle::loads(bytes);
    EXPECT_EQ(back, big);
    // Equality would also hold for two separate copies; comparing identities shows that the reader
    // kept one object.
    EXPECT_EQ(back.items()[4].identity(), back.items()[0].items()[7].identity());
}

TEST_F(Pickle, reads_python_streams_of_every_protocol) {
    const PyValue want = tagged(fixture()["representative"]);
    const auto& streams = fixture()["protocols"];
    // The position in the array is the protocol number, and every protocol must give the same
    // value.
    for (size_t protocol = 0; protocol < streams.size(); ++protocol) {
        SCOPED_TRACE("protocol " + std::to_string(protocol));
        PyValue got = pickle::loads(unhex(streams[protocol].get<std::string>()));
        EXPECT_EQ(got, want);
        const auto& shared = at(got, "shared").items();
        EXPECT_EQ(shared[0].identity(), shared[1].identity());
        // The third element is a dictionary that leads to the same list, so sharing must survive
        // across different kinds of container.
        EXPECT_EQ(shared[0].identity(), at(shared[2], "again").identity());
        const auto& objects = at(got, "objects").items();
        EXPECT_EQ(objects[0].identity(), objects[3].identity());
        const auto& town = objects[0].as_object();
        EXPECT_EQ(town.module, "__main__");
        EXPECT_EQ(town.name, "grid_map");
        EXPECT_EQ(at(town.attrs, "name"), PyValue("Millbrook"));
        // The second object's "home" is the town itself and not an equal copy of it.
        EXPECT_EQ(at(objects[1].as_object().attrs, "home").identity(), objects[0].identity());
        EXPECT_TRUE(objects[2].as_object().attrs.as_dict().empty());
        EXPECT_EQ(at(got, "sets").items()[3].kind(), PyValue::Kind::frozenset);
        // The bytes ED A0 80 are U+D800 in the form UTF-8 would give it. Strict UTF-8 forbids it,
        // yet Python texts can hold it, so the reader must let it through.
        EXPECT_EQ(at(got, "texts").items()[7].as_text(), "\xed\xa0\x80x") << "a lone surrogate survives";
    }
}

// Equal bytes after a round trip mean that the reader keeps everything the writer depends on:
// entry order, integer against float, and which objects are shared.
TEST_F(Pickle, reading_and_writing_again_gives_the_same_bytes) {
    for (const auto& c : fixture()["writer"]) {
        std::string bytes = unhex(c["hex"].get<std::string>());
        EXPECT_EQ(hex(pickle::dumps(pickle::loads(bytes))), c["hex"].get<std::string>()) << c["name"];
    }
    for (const auto& c : fixture()["writer"]) {
        if (c["name"] != "self reference") continue;
        PyValue loop = pickle::loads(unhex(c["hex"].get<std::string>()));
        // The list's second element is the list itself, so the reader must have put it in the memo
        // before filling it.
        EXPECT_EQ(loop.items()[1].identity(), loop.identity());
    }
}

TEST_F(Pickle, restores_objects_from_every_instance_form_without_calling_anything) {
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes, at which a plain C string would end. The first literal is
    // split after \x00 because the "a" that follows would be read as another hex digit; the last
    // one spells the letter as \x61 for the same reason.
    const std::string streams[] = {
        // MARK class OBJ, then BUILD with a dict
        "(c__main__\ngrid_map\no}X\x04\x00\x00\x00nameX\x01\x00\x00\x00"
        "asb."s,
        // INST of the class with no arguments
        "(i__main__\ngrid_map\n(dS'name'\nS'a'\nsb."s,
        // NEWOBJ_EX with empty arguments, state as (dict, slot state)
        "\x80\x04\x8c\x09gravindor\x8c\x08grid_map\x93)}\x92N}\x8c\x04name\x8c\x01\x61s\x86\x62."s,
    };
    for (const auto& s : streams) {
        PyValue v = pickle::loads(s);
        ASSERT_TRUE(v.is_object()) << hex(s);
        EXPECT_EQ(v.as_object().name, "grid_map");
        EXPECT_EQ(at(v.as_object().attrs, "name"), PyValue("a")) << hex(s);
    }
}

// A list holding the list before it twice, `levels` deep: each level doubles what the value comes
// to when every shared reference is written out.
std::string doubling_lists(int levels) {
    using namespace std::string_literals;
    // Starts with protocol 2 and an empty list stored as memo entry 0.
    std::string s = "\x80\x02]q\x00"s;
    for (int i = 0; i < levels; ++i) {
        const char prev = static_cast<char>(i), next = static_cast<char>(i + 1);
        // Each level pops the list before, opens a new one, appends memo entry prev twice and
        // stores the result as entry next. Exactly one list is thus left on the stack for the
        // final STOP. Memo numbers take one byte here, so levels must not go above 255.
        s += std::string("0](h") + prev + "h" + prev + "eq" + next;
    }
    return s + ".";
}

TEST_F(Pickle, refuses_damaged_and_unsafe_streams_cleanly) {
    using namespace std::string_literals;
    std::string settings = unhex(fixture()["writer"][0]["hex"].get<std::string>());
    // 2000 empty lists are pushed, then 1999 appends put each into the one below it, which leaves
    // a single list nested 2000 deep.
    std::string deep(2000, ']');
    deep += std::string(1999, 'a') + ".";
    // The stream is only 406 bytes long, 5 to start, 10 for each level and 1 for STOP, but written
    // out the value would hold 2^40 copies of the innermost list.
    const std::string doubling = doubling_lists(40);
    // A thousand references to one text of 100 KB.
    std::string wide_text = "\x80\x02]q\x00(X\xa0\x86\x01\x00"s + std::string(100000, 'x') + "q\x01";
    // Each reference adds two bytes to the stream but 100 KB to the value written out, so about
    // 102 KB of input stands for some 100 MB.
    for (int i = 0; i < 1000; ++i) wide_text += "h\x01";
    wide_text += "e.";
    // Every row gives a stream and a part of the message it must cause, so a stream refused for a
    // different reason still fails the test. The cut settings stream holds fewer bytes than its
    // frame announces, while the one without a frame simply runs out before STOP. The integer row
    // holds 2^63, one more than int64_t can take.
    const struct {
        const char* what;
        std::string stream;
        const char* message;
    } cases[] = {
        {"empty", "", "truncated"},
        {"cut before STOP", settings.substr(0, settings.size() - 1), "beyond the end"},
        {"cut before STOP, no frame", "\x80\x02]q\x00K\x01a"s, "truncated"},
        {"cut inside a text", settings.substr(0, 16), "beyond the end"},
        {"unknown opcode", "\x80\x05\xff."s, "unknown opcode 0xff"},
        {"protocol 6", "\x80\x06N."s, "unsupported protocol"},
        {"os.system, protocol 0", "cos\nsystem\n(S'echo hi'\ntR."s, "global os.system is not allowed"},
        {"posix.system, protocol 5", "\x80\x05\x8c\x05posix\x8c\x06system\x93\x8c\x02id\x85R."s,
         "posix.system"},
        {"builtins.eval", "cbuiltins\neval\n."s, "builtins.eval"},
        {"another class",
         "\x80\x02"
         "c__main__\nevil\n)\x81."s,
         "__main__.evil"},
        {"game class in another module", "cos\ngrid_map\n)\x81."s, "os.grid_map"},
        {"call of a game class", "c__main__\ngrid_map\n)R."s, "call refused"},
        {"set of a number", "cbuiltins\nset\nK\x01\x85R."s, "not a sequence"},
        {"reconstructor on another base",
         "ccopy_reg\n_reconstructor\n(c__main__\ngrid_map\nc__builtin__\nset\nNtR."s, "call refused"},
        {"object with arguments",
         "\x80\x02"
         "c__main__\ngrid_map\nK\x01\x85\x81."s,
         "arguments"},
        {"huge text length", "\x80\x05X\xff\xff\xff\xff"s, "beyond the end"},
        {"huge bytes length", "\x80\x05\x8e\xff\xff\xff\xff\xff\xff\xff\xff"s, "beyond the end"},
        {"frame beyond the end", "\x80\x05\x95\x00\x00\x01\x00\x00\x00\x00\x00N."s, "frame beyond"},
        {"deep nesting", deep, "nested too deeply"},
        {"lists of the list before, 40 deep", doubling, "shared references expand too far"},
        {"one long text shared a thousand times", wide_text, "shared references expand too far"},
        {"missing memo entry", "\x80\x05h\x05."s, "memo entry 5 missing"},
        {"stack underflow", "a"s, "stack underflow"},
        {"append to a number",
         "K\x01K\x02"
         "a."s,
         "not a list"},
        {"unhashable key", "}]K\x01s."s, "unhashable key"},
        {"odd dict items", "}(K\x01u."s, "odd number"},
        {"integer beyond 64 bits", "\x8a\x09\x00\x00\x00\x00\x00\x00\x00\x80\x00."s, "beyond 64 bits"},
        {"text not UTF-8", "\x8c\x02\xc3\x28."s, "not UTF-8"},
        {"old string not ASCII", "U\x01\xe9."s, "not ASCII"},
        {"persistent id", "P1\n."s, "persistent id"},
        {"extension code", "\x82\x01."s, "extension code"},
        {"out-of-band buffer", "\x80\x05\x97."s, "out-of-band"},
        {"state for a list", "]}b."s, "not an object"},
        {"pop mark without mark", "1."s, "no mark"},
    };
    for (const auto& c : cases) {
        try {
            // Reaching the line after this call means the stream was accepted. An exception of
            // another type is not caught here and fails the test as well.
            pickle::loads(c.stream);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const pickle::Error& e) {
            std::string msg = e.what();
            // Searching backwards from position 0 can match only at the start, so this checks for
            // a prefix.
            EXPECT_EQ(msg.rfind("damaged pickle stream: ", 0), 0u) << c.what << ": " << msg;
            EXPECT_NE(msg.find(c.message), std::string::npos) << c.what << ": " << msg;
        }
    }
}

TEST_F(Pickle, sharing_that_stays_small_when_written_out_is_read) {
    // Each level takes twice the size before plus 3: 2, 7, 17 and so on, or 5 * 2^n - 3 after n
    // levels. Twelve levels give 20477 characters, which must stay below the limit that refuses 40
    // levels.
    PyValue v = pickle::loads(doubling_lists(12));
    // "[]", then "[" + the one before + "," + the one before + "]" at every level.
    EXPECT_EQ(v.to_json().dump().size(), 5u * 4096 - 3);
}

TEST_F(Pickle, a_refused_stream_frees_the_loops_it_built) {
    // A list holding itself, then an opcode that is refused.
    EXPECT_THROW(pickle::loads("]\x94h\x00"
                               "a\xff"),
                 pickle::Error);
    EXPECT_EQ(PyValue::collect_cycles(), 0u) << "loads already freed it";
}

TEST_F(Pickle, file_helpers_replace_the_file_and_tell_a_missing_one_from_a_damaged_one) {
    auto dir = std::filesystem::temp_directory_path() / ("gravindor_pickle_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto path = dir / "settings.mbs";
    PyValue v = PyValue::dict();
    v.as_dict().set("music_volume", 0.5);
    pickle::write_file(path, v);
    v.as_dict().set("music_volume", 0.25);
    // The second write goes to an existing file, and the read below must see 0.25 and nothing of
    // the first content.
    pickle::write_file(path, v);
    EXPECT_EQ(pickle::read_file(path), v);
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.mbs.tmp"));
    EXPECT_THROW(pickle::read_file(dir / "absent.mbs"), pickle::MissingFile);
    // An empty file exists but holds no stream, so it counts as damaged and not as missing.
    std::ofstream(dir / "empty.mbs").close();
    EXPECT_THROW(pickle::read_file(dir / "empty.mbs"), pickle::Error);
    // write_file does not create the folder; the caller has to make it first.
    EXPECT_THROW(pickle::write_file(dir / "no-such-folder" / "x.mbs", v), std::runtime_error);
    std::filesystem::remove_all(dir);
}

TEST_F(Pickle, python_loads_what_we_write) {
    if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/python3";
    auto dir = std::filesystem::temp_directory_path() / ("gravindor_pickle_py_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    PyValue town = PyValue::object("__main__", "grid_map");
    town.as_object().attrs.as_dict().set("name", "Millbrook \u00e9");
    town.as_object().attrs.as_dict().set("size", PyValue::tuple({24, 18}));
    PyValue shared = PyValue::list({"x"});
    PyValue save = PyValue::dict();
    save.as_dict().set("map", town);
    // The same object under two keys; the script tests with "is" that Python gets one object and
    // not two.
    save.as_dict().set("again", town);
    save.as_dict().set("lists", PyValue::list({shared, shared}));
    // 1500 items need more than one append batch, and -70000 does not fit the one- and two-byte
    // integer forms, which are unsigned.
    save.as_dict().set("big", PyValue::list(PyValue::List(1500, PyValue(-70000))));
    save.as_dict().set("bytes", PyValue::bytes(std::string(70000, 'b')));
    save.as_dict().set("set", PyValue::set({1, 2}));
    save.as_dict().set("float", 1e16);
    // A number as a key among texts, with None as its value.
    save.as_dict().set(7, PyValue());
    pickle::write_file(dir / "save.mbs", save);

    // Code given with -c runs as __main__, so the class defined here is the one the stream names
    // as __main__.grid_map. Without it the load would fail.
    const char* script =
        "import pickle, sys\n"
        "class grid_map: pass\n"
        "v = pickle.load(open(sys.argv[1], 'rb'))\n"
        "m = v['map']\n"
        "print(type(m).__name__, m.name, m.size, v['again'] is m, v['lists'][0] is v['lists'][1],\n"
        "      len(v['big']), set(v['big']), len(v['bytes']), sorted(v['set']), v['float'], v[7])\n";
    std::string out_path = (dir / "out.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 of the child is opened on the output file, so what the script prints can be
    // read after it ends.
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string file = (dir / "save.mbs").string();
    // No shell is involved, so the script needs no quoting. The argument after it becomes
    // sys.argv[1], and the null pointer ends the list.
    const char* argv[] = {"/usr/bin/python3", "-c", script, file.c_str(), nullptr};
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    // An exception in the script makes python3 exit with status 1, so a stream it cannot load
    // stops the test here.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "python3 could not load the stream";
    std::ifstream in(out_path);
    std::stringstream text;
    text << in.rdbuf();
    // The set of the 1500 equal numbers shrinks to one element, and Python prints 1e16 with an
    // exponent.
    EXPECT_EQ(text.str(),
              "grid_map Millbrook \u00e9 (24, 18) True True 1500 {-70000} 70000 [1, 2] 1e+16 None\n");
    std::filesystem::remove_all(dir);
}

TEST(PickleJson, matches_python_json_dumps_with_indent_4) {
    for (const auto& c : fixture()["json"]) {
        EXPECT_EQ(pickle::to_json_text(tagged(c["value"])), c["json"].get<std::string>()) << c["json"];
    }
}

TEST(PickleJson, refuses_what_python_json_refuses) {
    PyValue tuple_key = PyValue::dict();
    // JSON keys must be text, and Python converts numbers, booleans and None but not a tuple.
    tuple_key.as_dict().set(PyValue::tuple({1}), 1);
    PyValue loop = PyValue::list();
    loop.as_list().push_back(loop);
    for (const PyValue& bad :
         {PyValue::set({1}), PyValue::bytes("x"), PyValue::object("__main__", "grid_map"), tuple_key, loop}) {
        EXPECT_THROW(pickle::to_json_text(bad), std::invalid_argument) << bad.repr();
    }
    // The list holds itself and would never be freed by reference counting alone. This test does
    // not use the fixture that collects cycles, so the loop is broken by hand.
    loop.as_list().clear();
}
