// The reader half of the pickle codec (base/pickle.h).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "base/pickle.h"
#include "base/plain_file.h"
#include "base/pickle_detail.h"
#include "base/pyrules.h"

namespace pickle {

using namespace detail;

namespace {

// What a GLOBAL names. Only the game's classes and a few data constructors, whose effect the reader
// reproduces itself, are known; nothing is ever looked up or called.
enum class Callable : uint8_t {
    // An ordinary value. The other kinds mark stack entries that stand for a class or constructor
    // and must not end up inside data.
    none,
    game_class,
    // Accepted only as the second argument of copyreg._reconstructor.
    object_base,
    make_set,
    make_frozenset,
    make_bytearray,
    make_bytes,
    codecs_encode,
    reconstructor,
    // A tuple holding a class, as the arguments of copyreg._reconstructor: only REDUCE takes it.
    class_tuple,
};

// An entry of the stack or memo. For a game_class, value is the pair of module and name; for a
// class_tuple the contents are in parts; for the other constructors value stays None and callable
// says it all.
struct Item {
    PyValue value;
    Callable callable = Callable::none;
    std::shared_ptr<std::vector<Item>> parts;  // of a class_tuple
};

// Besides malformed sequences it refuses overlong forms and code points above U+10FFFF.
bool valid_utf8(std::string_view s) {
    // Python writes lone surrogates with 'surrogatepass', so they are accepted here as it reads them.
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t extra;
        unsigned char lo = 0x80, hi = 0xBF;
        // C0 and C1 are left out, as they could only begin overlong forms of ASCII.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            // The first continuation byte has a narrower range after some lead bytes: E0 80 80
            // would spell U+0000 in three bytes, and F4 90 80 80 would be U+110000.
            if (c == 0xE0) lo = 0xA0;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        // The lead byte at i and its extra bytes must all be there, so exactly extra bytes
        // remaining is still one too few.
        if (s.size() - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if (k == 1 ? (cc < lo || cc > hi) : (cc & 0xC0) != 0x80) return false;
        }
        i += extra + 1;
    }
    return true;
}

// A stack machine for one stream: step runs an opcode's handler, the handlers move Items between
// stack_, marks_ and memo_, and run takes the result at STOP. Pops stop at the newest mark, so a
// handler cannot reach below it except by pop_mark. Handlers refuse damage through fail, and the
// bounds on stack, memo and cells are checked while building, before the finished value is
// measured.
class Reader {
  public:
    explicit Reader(std::string_view data) : data_(data) {}

    PyValue run() {
        if (data_.size() > max_input) fail("stream too large");
        for (;;) {
            unsigned char code = byte();
            // STOP is handled here and has no row in the opcode table. Bytes after it are not
            // looked at.
            if (code == STOP) break;
            step(code);
        }
        PyValue result = pop().value;
        // Both checks need the finished value, since shared references and later appends can
        // deepen or widen a container long after it was pushed.
        check_depth(result);
        check_expanded_size(result);
        return result;
    }

  private:
    // Reports at_, the start of the opcode last begun, not the place where reading stopped. For
    // the checks after STOP, that is the opcode before STOP.
    [[noreturn]] void fail(const std::string& what) const {
        throw Error("damaged pickle stream: " + what + " (at byte " + std::to_string(at_) + ")");
    }

    void need(size_t n) {
        // pos_ never passes the end of data_, so the subtraction cannot wrap.
        if (data_.size() - pos_ < n) fail("truncated");
    }
    unsigned char byte() {
        need(1);
        return static_cast<unsigned char>(data_[pos_++]);
    }
    std::string_view take(uint64_t n) {
        // Compared with what remains instead of adding n to pos_, because an 8-byte length near
        // the maximum would wrap the sum.
        if (n > data_.size() - pos_) fail("length " + std::to_string(n) + " beyond the end of the stream");
        std::string_view v = data_.substr(pos_, static_cast<size_t>(n));
        pos_ += static_cast<size_t>(n);
        return v;
    }
    uint64_t le(int n) {
        std::string_view b = take(static_cast<uint64_t>(n));
        uint64_t v = 0;
        // Works from the last byte down, so 02 01 gives 0x0102. n is at most 8.
        for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[static_cast<size_t>(i)]);
        return v;
    }
    // Returns the text up to the line break and moves past the break, which is not part of the
    // result.
    std::string_view line() {
        size_t end = data_.find('\n', pos_);
        if (end == std::string_view::npos) fail("truncated line");
        std::string_view v = data_.substr(pos_, end - pos_);
        pos_ = end + 1;
        return v;
    }

    // cells_ only grows; popping gives nothing back. It bounds the work of a whole stream,
    // including one that keeps pushing and dropping entries.
    void account(size_t cells) {
        cells_ += cells;
        if (cells_ > max_cells) fail("too much data");
    }

    // The lowest stack position that pops may reach: everything below the newest mark is out of
    // bounds until that mark is taken.
    size_t base() const { return marks_.empty() ? 0 : marks_.back(); }
    void push(Item item) {
        if (stack_.size() >= max_stack) fail("stack too large");
        account(1);
        stack_.push_back(std::move(item));
    }
    void push(PyValue value) { push(Item{std::move(value), Callable::none, nullptr}); }
    Item pop() {
        if (stack_.size() <= base()) fail("stack underflow");
        Item item = std::move(stack_.back());
        stack_.pop_back();
        return item;
    }
    // The reference points into stack_ and is good only until the next push or pop.
    Item& top() {
        if (stack_.size() <= base()) fail("stack underflow");
        return stack_.back();
    }
    PyValue pop_value() {
        Item item = pop();
        // Keeps a class or constructor from being stored as data.
        if (item.callable != Callable::none) fail("a class where a value belongs");
        return std::move(item.value);
    }
    std::vector<Item> pop_mark() {
        if (marks_.empty()) fail("no mark on the stack");
        // pop stops at base, so the stack cannot have shrunk below the mark and the range is
        // valid. The items come back in the order they were pushed.
        size_t from = marks_.back();
        marks_.pop_back();
        std::vector<Item> items(std::make_move_iterator(stack_.begin() + static_cast<std::ptrdiff_t>(from)),
                                std::make_move_iterator(stack_.end()));
        // Drops the moved-from entries and leaves the stack as it was when the mark was set.
        stack_.resize(from);
        return items;
    }
    // A tuple of values, or of values and classes when it is the argument list of a constructor.
    void push_tuple(std::vector<Item> items) {
        // One class among the items turns the whole tuple into a class_tuple. A class_tuple inside
        // another tuple is refused, so such arguments are at most one level deep.
        bool classes = false;
        for (const auto& item : items) {
            if (item.callable == Callable::class_tuple) fail("nested class arguments");
            classes = classes || item.callable != Callable::none;
        }
        if (!classes) {
            push(PyValue::tuple(values_of(std::move(items))));
            return;
        }
        Item t{PyValue(), Callable::class_tuple, std::make_shared<std::vector<Item>>(std::move(items))};
        push(std::move(t));
    }

    // The gate for what goes into containers: items lose their wrapper here, and a class among
    // them is refused.
    PyValue::List values_of(std::vector<Item>&& items) {
        PyValue::List out;
        out.reserve(items.size());
        for (auto& item : items) {
            if (item.callable != Callable::none) fail("a class where a value belongs");
            out.push_back(std::move(item.value));
        }
        return out;
    }

    void memo_put(uint64_t index) {
        if (index > UINT32_MAX) fail("memo index out of range");
        // A full memo still lets an existing entry be replaced, since that does not make it
        // larger.
        if (memo_.size() >= max_memo && !memo_.count(static_cast<uint32_t>(index))) fail("memo too large");
        // Stores a copy and leaves the original on the stack. A list is memoized while still
        // empty, so this relies on copies of a PyValue sharing one container.
        memo_[static_cast<uint32_t>(index)] = top();
    }
    void memo_get(uint64_t index) {
        // An index above 32 bits counts as missing; cast without the test, 4294967296 would find
        // entry 0.
        auto it = index > UINT32_MAX ? memo_.end() : memo_.find(static_cast<uint32_t>(index));
        if (it == memo_.end()) fail("memo entry " + std::to_string(index) + " missing");
        push(it->second);
    }
    uint64_t line_index() {
        auto v = py::int_of_text(line());
        if (!v || *v < 0) fail("bad memo index");
        return static_cast<uint64_t>(*v);
    }

    PyValue text_value(std::string_view bytes) {
        if (!valid_utf8(bytes)) fail("text is not UTF-8");
        return PyValue(std::string(bytes));
    }
    // For the string opcodes of Python 2, which do not say which encoding their bytes are in;
    // anything but ASCII is refused instead of guessed.
    PyValue ascii_value(std::string_view bytes) {
        for (char c : bytes) {
            if (static_cast<unsigned char>(c) >= 0x80) fail("old-style string is not ASCII");
        }
        return PyValue(std::string(bytes));
    }

    // Protocol 0 text: Latin-1 bytes with \uXXXX and \UXXXXXXXX escapes after an odd run of backslashes.
    PyValue raw_unicode(std::string_view s) {
        std::string out;
        size_t i = 0;
        while (i < s.size()) {
            unsigned char c = static_cast<unsigned char>(s[i]);
            if (c != '\\') {
                // A byte is taken as the code point of the same number, so E9 becomes U+00E9 and
                // takes two bytes in the result.
                py::append_utf8(out, c);
                ++i;
                continue;
            }
            size_t run = 0;
            // Copies the whole run of backslashes and counts it, since only its parity tells
            // whether the last one begins an escape.
            while (i < s.size() && s[i] == '\\') {
                out += '\\';
                ++i;
                ++run;
            }
            if (run % 2 == 0 || i >= s.size() || (s[i] != 'u' && s[i] != 'U')) continue;
            // The last backslash of the run was copied already but belongs to the escape, so it is
            // taken back.
            out.pop_back();
            size_t count = s[i] == 'u' ? 4 : 8;
            ++i;
            if (s.size() - i < count) fail("truncated \\u escape");
            uint32_t cp = 0;
            for (size_t k = 0; k < count; ++k, ++i) {
                int d;
                char h = s[i];
                if (h >= '0' && h <= '9') {
                    d = h - '0';
                } else if (h >= 'a' && h <= 'f') {
                    d = h - 'a' + 10;
                } else if (h >= 'A' && h <= 'F') {
                    d = h - 'A' + 10;
                } else {
                    fail("bad \\u escape");
                }
                // Eight hex digits fill the 32 bits exactly, so cp cannot overflow before the
                // range test.
                cp = cp * 16 + static_cast<uint32_t>(d);
            }
            if (cp > 0x10FFFF) fail("\\U escape out of range");
            py::append_utf8(out, cp);
        }
        return PyValue(std::move(out));
    }

    // Protocol 0 STRING: a quoted Python 2 literal with backslash escapes.
    PyValue quoted_string(std::string_view s) {
        // The length test comes first, so a single quote character cannot serve as both the
        // opening and the closing quote.
        if (s.size() < 2 || (s.front() != '\'' && s.front() != '"') || s.back() != s.front()) {
            fail("string not quoted");
        }
        s = s.substr(1, s.size() - 2);
        std::string out;
        for (size_t i = 0; i < s.size(); ++i) {
            char c = s[i];
            // A backslash in the last place has nothing to escape and is kept.
            if (c != '\\' || i + 1 == s.size()) {
                out += c;
                continue;
            }
            char e = s[++i];
            switch (e) {
                case '\n':
                    break;
                case '\\':
                case '\'':
                case '"':
                    out += e;
                    break;
                case 'a':
                    out += '\a';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'v':
                    out += '\v';
                    break;
                case 'x': {
                    // i stands on the x, so both digits must lie inside the quotes: i + 2 has to
                    // be a valid index.
                    if (i + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 1])) ||
                        !std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
                        fail("bad \\x escape");
                    }
                    out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
                    i += 2;
                    break;
                }
                default:
                    if (e >= '0' && e <= '7') {
                        int v = e - '0';
                        // Takes at most two more octal digits: \101 is 65, the letter A. \777 is
                        // 511 and is cut to 255, which the ASCII test at the end refuses.
                        for (int k = 0; k < 2 && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7';
                             ++k) {
                            v = v * 8 + (s[++i] - '0');
                        }
                        out += static_cast<char>(v & 0xFF);
                    } else {
                        // An unknown escape is kept with its backslash.
                        out += '\\';
                        out += e;
                    }
            }
        }
        // Checked after decoding, so a byte such as \xe9 is refused just like the raw byte.
        return ascii_value(out);
    }

    int64_t text_int(std::string_view s) {
        auto v = py::int_of_text(s);
        if (!v) fail("integer text unreadable or beyond 64 bits");
        return *v;
    }

    PyValue long_bytes(std::string_view b) {
        // Counts bytes, not the value: nine bytes are refused even when the last one only repeats
        // the sign.
        if (b.size() > 8) fail("integer beyond 64 bits");
        // No bytes at all mean zero; the sign test below needs a last byte.
        if (b.empty()) return PyValue(0);
        uint64_t v = 0;
        for (size_t i = b.size(); i-- > 0;) v = (v << 8) | static_cast<unsigned char>(b[i]);
        const bool negative = (static_cast<unsigned char>(b.back()) & 0x80) != 0;
        // Fills the upper bytes of a short negative number with ones: the single byte FF becomes
        // -1. At eight bytes there is nothing to fill, and the shift by 64 would be undefined.
        if (b.size() < 8 && negative) v |= ~uint64_t{0} << (8 * b.size());
        return PyValue(static_cast<int64_t>(v));
    }

    // Maps a name to its kind or fails, so callers never get none or class_tuple from it.
    Callable find_class(std::string_view module, std::string_view name) {
        const bool builtins = module == "builtins" || module == "__builtin__";
        if (class_allowed(module, name)) return Callable::game_class;
        if (builtins && name == "object") return Callable::object_base;
        if (builtins && name == "set") return Callable::make_set;
        if (builtins && name == "frozenset") return Callable::make_frozenset;
        if (builtins && name == "bytearray") return Callable::make_bytearray;
        if (builtins && name == "bytes") return Callable::make_bytes;
        if (module == "_codecs" && name == "encode") return Callable::codecs_encode;
        if ((module == "copyreg" || module == "copy_reg") && name == "_reconstructor")
            return Callable::reconstructor;
        fail("global " + std::string(module) + "." + std::string(name) + " is not allowed");
    }

    void push_global(std::string_view module, std::string_view name) {
        Callable c = find_class(module, name);
        // Only a game class needs its names later, when new_instance makes an object of it.
        PyValue id = c == Callable::game_class ? PyValue::tuple({PyValue(module), PyValue(name)}) : PyValue();
        push(Item{std::move(id), c, nullptr});
    }

    // No constructor runs: the object is made from the two names, and attributes come later
    // through BUILD. Each instance opcode ends here, so this is where other callables are refused.
    PyValue new_instance(const Item& cls) {
        if (cls.callable != Callable::game_class) fail("instance of something that is not a game class");
        const auto& id = cls.value.as_tuple();
        return PyValue::object(id[0].as_text(), id[1].as_text());
    }

    // What a set may be built from. Texts and dicts are refused, although Python would iterate
    // over them.
    PyValue::List elements(const PyValue& v) {
        if (v.is_list() || v.is_tuple()) return v.items();
        if (v.is_set()) return v.as_set().values();
        fail("set made from something that is not a sequence");
    }

    // The data constructors older protocols write as calls; their effect is reproduced, not called.
    PyValue reduce(const Item& fn, const PyValue& args) {
        // Each break below ends in the same refusal, so a known constructor with an unexpected
        // argument list is treated like an unknown one.
        if (!args.is_tuple()) fail("call arguments are not a tuple");
        const auto& a = args.as_tuple();
        switch (fn.callable) {
            case Callable::make_set:
            case Callable::make_frozenset: {
                if (a.size() > 1) break;
                PyValue s = fn.callable == Callable::make_set ? PyValue::set() : PyValue::frozenset();
                if (a.size() == 1) {
                    for (const auto& item : elements(a[0])) add_to_set(s, item);
                }
                return s;
            }
            case Callable::make_bytearray:
            case Callable::make_bytes:
                // Both constructors give bytes: empty without arguments, or a copy of one bytes
                // argument. A count or a list of numbers is refused.
                if (a.empty()) return PyValue::bytes("");
                if (a.size() == 1 && a[0].is_bytes()) return PyValue::bytes(a[0].as_bytes());
                break;
            case Callable::codecs_encode: {
                // Python 3 writes bytes in the old protocols as a text and the encoding name
                // latin1. Each code point up to U+00FF becomes one byte, so U+00E9 gives E9.
                if (a.size() != 2 || !a[0].is_text() || !a[1].is_text()) break;
                if (a[1].as_text() != "latin1" && a[1].as_text() != "latin-1") break;
                std::string out;
                for (char32_t cp : py::decode_utf8(a[0].as_text())) {
                    if (cp > 0xFF) fail("bytes text beyond Latin-1");
                    out += static_cast<char>(cp);
                }
                return PyValue::bytes(std::move(out));
            }
            default:
                break;
        }
        fail("call refused");
    }

    void add_to_set(PyValue& set, const PyValue& item) {
        // The exception for an unhashable value is turned into Error here, so callers of loads see
        // damage as one type.
        try {
            set.as_set().add(item);
        } catch (const std::invalid_argument&) {
            fail(std::string("unhashable set element of type ") + item.type_name());
        }
    }

    void set_item(PyValue& dict, const PyValue& key, PyValue value) {
        try {
            dict.as_dict().set(key, std::move(value));
        } catch (const std::invalid_argument&) {
            fail(std::string("unhashable key of type ") + key.type_name());
        }
    }

    void build(PyValue& inst, const PyValue& state) {
        if (!inst.is_object()) fail("state for something that is not an object");
        PyValue& attrs = inst.as_object().attrs;
        auto merge = [&](const PyValue& d) {
            // Either half of a state pair may be None, which adds nothing.
            if (d.is_none()) return;
            if (!d.is_dict()) fail("object state is not a dict");
            for (const auto& e : d.as_dict()) set_item(attrs, e.key, e.value);
        };
        // A pair holds the instance dict and the dict of slots. Both go into attrs, the second
        // after the first.
        if (state.is_tuple() && state.as_tuple().size() == 2) {
            merge(state.as_tuple()[0]);
            merge(state.as_tuple()[1]);
        } else {
            merge(state);
        }
    }

    // One opcode of the stream: the row of its code in the table below runs it.
    void step(unsigned char code) {
        // byte() has already moved past the opcode, so its own position is one back.
        at_ = pos_ - 1;
        const Handler run = by_code()[code];
        if (!run) unknown(code);
        (this->*run)(code);
    }

    using Handler = void (Reader::*)(unsigned char);
    struct OpRow {
        unsigned char code;
        Handler run;
    };
    static const OpRow op_rows[];
    // The rows by code; a code of no row is empty.
    static const std::array<Handler, 256>& by_code();

    // The code has no row in op_rows; the message shows it in hex, as it may not be printable.
    [[noreturn]] void unknown(unsigned char code) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "0x%02x", code);
        fail(std::string("unknown opcode ") + buf);
    }
    // These opcodes are known but need something from outside the stream, so the message names the
    // reason instead of calling them unknown.
    [[noreturn]] void refused(unsigned char code) {
        if (code == PERSID || code == BINPERSID) fail("persistent id refused");
        if (code == EXT1 || code == EXT2 || code == EXT4) fail("extension code refused");
        fail("out-of-band buffer refused");
    }

    // The stream's framing: its protocol and its frames, which tell the reader nothing it needs.
    void proto(unsigned char) {
        if (byte() > 5) fail("unsupported protocol");
    }
    void frame(unsigned char) {
        // The length is only compared with what is left. Nothing is skipped: the frame's contents
        // are read as the next opcodes.
        if (le(8) > data_.size() - pos_) fail("frame beyond the end of the stream");
    }

    void constant(unsigned char code) {
        push(code == NONE ? PyValue() : PyValue(code == NEWTRUE));
    }
    // INT's text, where "00" and "01" are protocol 0's false and true.
    void int_line(unsigned char) {
        std::string_view s = line();
        // "01" is true, but "1" is the integer 1; only the two-character spellings are special.
        push(s == "00" || s == "01" ? PyValue(s == "01") : PyValue(text_int(s)));
    }
    void long_line(unsigned char) {
        std::string_view s = line();
        // Python 2 ends these numbers with L; the text is accepted with or without it.
        if (!s.empty() && s.back() == 'L') s.remove_suffix(1);
        push(PyValue(text_int(s)));
    }
    // BININT is signed in 4 bytes, BININT1 and BININT2 unsigned in 1 and 2.
    void binint(unsigned char code) {
        if (code == BININT)
            push(PyValue(static_cast<int64_t>(static_cast<int32_t>(le(4)))));
        else
            push(PyValue(static_cast<int64_t>(le(code == BININT1 ? 1 : 2))));
    }
    void long1(unsigned char) {
        push(long_bytes(take(le(1))));
    }
    void long4(unsigned char) {
        push(long_bytes(take(signed_length("negative byte count"))));
    }
    void float_line(unsigned char) {
        std::string t = py::strip(line());
        double d = 0;
        auto res = std::from_chars(t.data(), t.data() + t.size(), d);
        // The whole text has to be used up, so "1.5x" is refused and not read as 1.5.
        if (res.ec != std::errc() || res.ptr != t.data() + t.size()) fail("float text unreadable");
        push(PyValue(d));
    }
    void binfloat(unsigned char) {
        uint64_t bits = 0;
        // The eight bytes are big-endian, the reverse of what le reads.
        for (char c : take(8)) bits = (bits << 8) | static_cast<unsigned char>(c);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        push(PyValue(d));
    }

    // A length of 4 bytes that is signed in the stream, where below 0 is damage.
    uint64_t signed_length(const char* negative) {
        // Read as signed so that FF FF FF FF is refused as -1, not taken as a length of four
        // gigabytes.
        const int32_t n = static_cast<int32_t>(le(4));
        if (n < 0) fail(negative);
        return static_cast<uint64_t>(n);
    }
    // The width of the length before a text's or bytes' payload.
    static int length_width(unsigned char code) {
        switch (code) {
            case SHORT_BINSTRING:
            case SHORT_BINUNICODE:
            case SHORT_BINBYTES:
                return 1;
            case BINUNICODE:
            case BINBYTES:
                return 4;
            // The codes that reach this are BINUNICODE8, BINBYTES8 and BYTEARRAY8.
            default:
                return 8;
        }
    }
    void string_line(unsigned char) {
        push(quoted_string(line()));
    }
    void binstring(unsigned char) {
        push(ascii_value(take(signed_length("negative string length"))));
    }
    void short_binstring(unsigned char) {
        push(ascii_value(take(le(1))));
    }
    void unicode_line(unsigned char) {
        push(raw_unicode(line()));
    }
    void binunicode(unsigned char code) {
        // From the inside out: the width of the length, the length, then the payload. take checks
        // the length against the stream before anything is copied.
        push(text_value(take(le(length_width(code)))));
    }
    void binbytes(unsigned char code) {
        push(PyValue::bytes(std::string(take(le(length_width(code))))));
    }

    void empty_container(unsigned char code) {
        switch (code) {
            case EMPTY_LIST:
                return push(PyValue::list());
            case EMPTY_DICT:
                return push(PyValue::dict());
            case EMPTY_SET:
                return push(PyValue::set());
            default:
                return push(PyValue::tuple());
        }
    }
    void list_of_mark(unsigned char) {
        push(PyValue::list(values_of(pop_mark())));
    }
    void tuple_of_mark(unsigned char) {
        push_tuple(pop_mark());
    }
    // TUPLE1 to TUPLE3: the top one to three items.
    void small_tuple(unsigned char code) {
        // TUPLE1 to TUPLE3 have consecutive codes, so 0x86 gives 0x86 - 0x85 + 1 = 2 items.
        std::vector<Item> items(static_cast<size_t>(code - TUPLE1 + 1));
        // The top of the stack is the last item, so the slots are filled from the back.
        for (size_t i = items.size(); i-- > 0;) items[i] = pop();
        push_tuple(std::move(items));
    }
    void dict_of_mark(unsigned char) {
        PyValue d = PyValue::dict();
        // The items alternate key and value; set_pairs refuses an odd number.
        set_pairs(d, values_of(pop_mark()));
        push(std::move(d));
    }
    void frozenset_of_mark(unsigned char) {
        PyValue s = PyValue::frozenset();
        for (const auto& item : values_of(pop_mark())) add_to_set(s, item);
        push(std::move(s));
    }

    // The container under the values being added: a plain one of that kind, never a class.
    PyValue& target(PyValue::Kind kind, const char* wrong) {
        // The values must be off the stack before this is called, so that the container is on top.
        // The reference returned is good until the stack changes.
        Item& held = top();
        const bool fits = kind == PyValue::Kind::list   ? held.value.is_list()
                          : kind == PyValue::Kind::dict ? held.value.is_dict()
                                                        : held.value.kind() == kind;
        if (!fits || held.callable != Callable::none) fail(wrong);
        return held.value;
    }
    void set_pairs(PyValue& dict, PyValue::List items) {
        if (items.size() % 2) fail("odd number of dict items");
        for (size_t i = 0; i < items.size(); i += 2) set_item(dict, items[i], std::move(items[i + 1]));
    }
    void append(unsigned char) {
        PyValue v = pop_value();
        target(PyValue::Kind::list, "append to something that is not a list").as_list().push_back(std::move(v));
    }
    void appends(unsigned char) {
        PyValue::List items = values_of(pop_mark());
        auto& list = target(PyValue::Kind::list, "append to something that is not a list").as_list();
        // The items were counted once as stack entries and count again here as elements of the
        // list.
        account(items.size());
        for (auto& v : items) list.push_back(std::move(v));
    }
    void setitem(unsigned char) {
        // The value was pushed after its key, so it comes off first.
        PyValue v = pop_value();
        PyValue k = pop_value();
        set_item(target(PyValue::Kind::dict, "item set on something that is not a dict"), k, std::move(v));
    }
    void setitems(unsigned char) {
        PyValue::List items = values_of(pop_mark());
        if (items.size() % 2) fail("odd number of dict items");
        PyValue& dict = target(PyValue::Kind::dict, "item set on something that is not a dict");
        account(items.size());
        set_pairs(dict, std::move(items));
    }
    void additems(unsigned char) {
        PyValue::List items = values_of(pop_mark());
        PyValue& set = target(PyValue::Kind::set, "items added to something that is not a set");
        account(items.size());
        for (const auto& v : items) add_to_set(set, v);
    }

    // The stack and its marks.
    void pop_top(unsigned char) {
        // With nothing above the newest mark, POP removes the mark itself. With no mark either,
        // pop_mark fails.
        if (stack_.size() > base())
            stack_.pop_back();
        else
            pop_mark();
    }
    void pop_to_mark(unsigned char) {
        pop_mark();
    }
    void dup(unsigned char) {
        // push takes its Item by value, so the copy is made before stack_ can grow and move the
        // original.
        push(top());
    }
    void mark(unsigned char) {
        // Marks are not stack entries and are not counted in cells_, so they need a bound of their
        // own.
        if (marks_.size() >= max_stack) fail("too many marks");
        // A mark is the stack size at this moment, the index of the first item pushed after it.
        marks_.push_back(stack_.size());
    }

    // The memo: GET and PUT name the index as text, the BIN forms in 1 byte and the LONG ones in 4;
    // MEMOIZE puts at the next free index.
    uint64_t memo_index(unsigned char code) {
        switch (code) {
            case GET:
            case PUT:
                return line_index();
            case BINGET:
            case BINPUT:
                return le(1);
            default:
                return le(4);
        }
    }
    void get(unsigned char code) {
        memo_get(memo_index(code));
    }
    void put(unsigned char code) {
        memo_put(memo_index(code));
    }
    void memoize(unsigned char) {
        // With entries numbered from 0 without gaps, the size is the next free index, which
        // matches how Writer numbers its MEMOIZE opcodes.
        memo_put(memo_.size());
    }

    // The classes a stream names, and the instances and data it builds of them.
    void global(unsigned char) {
        std::string module(line());
        std::string name(line());
        push_global(module, name);
    }
    void stack_global(unsigned char) {
        // The module was pushed first, so the name is on top.
        PyValue name = pop_value();
        PyValue module = pop_value();
        if (!name.is_text() || !module.is_text()) fail("global names are not text");
        push_global(module.as_text(), name.as_text());
    }
    void reduce_call(unsigned char) {
        Item args = pop();
        Item fn = pop();
        // Tested before the refusal below, because the arguments of _reconstructor are the one
        // list that may hold classes.
        if (fn.callable == Callable::reconstructor) return push(reconstructed(args));
        if (args.callable != Callable::none) fail("call refused");
        push(reduce(fn, args.value));
    }
    // copyreg._reconstructor(cls, object, None): how protocols 0 and 1 write an instance.
    PyValue reconstructed(const Item& args) {
        const auto* a = args.parts.get();
        // callable is tested first, because parts is null in any other kind of Item and a must not
        // be followed then. The shape has to be class, object, None; new_instance checks that the
        // first is a game class.
        if (args.callable != Callable::class_tuple || a->size() != 3 || (*a)[1].callable != Callable::object_base ||
            (*a)[2].callable != Callable::none || !(*a)[2].value.is_none())
            fail("call refused");
        return new_instance((*a)[0]);
    }
    void newobj(unsigned char) {
        PyValue args = pop_value();
        Item cls = pop();
        // Instances are made without running a constructor, so arguments would have no effect and
        // are refused.
        if (!args.is_tuple() || !args.as_tuple().empty()) fail("object made with arguments");
        push(new_instance(cls));
    }
    void newobj_ex(unsigned char) {
        // Pushed in the order class, arguments, keyword arguments, so they are popped in reverse.
        PyValue kwargs = pop_value();
        PyValue args = pop_value();
        Item cls = pop();
        if (!args.is_tuple() || !args.as_tuple().empty() || !kwargs.is_dict() || !kwargs.as_dict().empty())
            fail("object made with arguments");
        push(new_instance(cls));
    }
    void obj(unsigned char) {
        std::vector<Item> items = pop_mark();
        // The class comes first above the mark and its arguments after it, so exactly one item
        // means no arguments.
        if (items.size() != 1) fail("object made with arguments");
        push(new_instance(items[0]));
    }
    void inst(unsigned char) {
        std::string module(line());
        std::string name(line());
        // INST names its class in the two lines, so anything above the mark is an argument.
        if (!pop_mark().empty()) fail("object made with arguments");
        Item cls{PyValue(), find_class(module, name), nullptr};
        if (cls.callable == Callable::game_class) cls.value = PyValue::tuple({PyValue(module), PyValue(name)});
        push(new_instance(cls));
    }
    void build_state(unsigned char) {
        PyValue state = pop_value();
        // The instance stays on the stack and is filled in place, so a memo entry made before
        // BUILD refers to the finished object too.
        Item& inst = top();
        if (inst.callable != Callable::none) fail("state for a class");
        build(inst.value, state);
    }

    // What a value holds directly: a list's or tuple's items, a dict's keys and values, a set's
    // members, an object's attribute dict.
    static PyValue::List contents(const PyValue& v) {
        // One level only; the two walks below do the descending. Kinds that hold nothing give an
        // empty list.
        PyValue::List out;
        switch (v.kind()) {
            case PyValue::Kind::list:
            case PyValue::Kind::tuple:
                out = v.items();
                break;
            case PyValue::Kind::dict:
                for (const auto& e : v.as_dict()) {
                    out.push_back(e.key);
                    out.push_back(e.value);
                }
                break;
            case PyValue::Kind::set:
            case PyValue::Kind::frozenset:
                out = v.as_set().values();
                break;
            case PyValue::Kind::object:
                out.push_back(v.as_object().attrs);
                break;
            default:
                break;
        }
        return out;
    }

    // The longest chain of containers in the result; a container met again on the way down (a cycle)
    // ends the chain there.
    void check_depth(const PyValue& root) {
        // One container on the current path, with the next child to visit. The walk keeps its own
        // path instead of recursing, so a deep value cannot exhaust the call stack.
        struct Frame {
            PyValue::List children;
            size_t next;
            const void* id;
        };
        // Only what can hold more: texts, bytes and numbers end a chain.
        auto children_of = [](const PyValue& v) {
            PyValue::List out;
            for (const PyValue& c : contents(v))
                if (c.identity() && !c.is_text() && !c.is_bytes()) out.push_back(c);
            return out;
        };
        if (!root.identity() || root.is_text() || root.is_bytes()) return;
        // Finished heights are kept, so a container shared many times is opened only once.
        std::unordered_map<const void*, int> height;  // -1 while on the current path
        std::vector<Frame> path;
        path.push_back({children_of(root), 0, root.identity()});
        height[root.identity()] = -1;
        while (!path.empty()) {
            if (static_cast<int>(path.size()) > max_depth) fail("nested too deeply");
            Frame& f = path.back();
            if (f.next < f.children.size()) {
                const PyValue& c = f.children[f.next++];
                // Either finished, with its height ready, or still on the path, which is a cycle.
                // In both cases there is no second descent.
                if (height.count(c.identity())) continue;
                height[c.identity()] = -1;
                // push_back may move the frames, so f must not be used after it; the loop starts
                // over and fetches it again.
                path.push_back({children_of(c), 0, c.identity()});
                continue;
            }
            int h = 1;
            // A container is one higher than its highest child: a list inside a list gives 1 and
            // 2. A child still on the path has -1 and adds nothing.
            for (const auto& c : f.children) h = std::max(h, height[c.identity()] + 1);
            height[f.id] = h;
            path.pop_back();
        }
        // The path alone can miss depth that hides in shared parts. If a part of height 600 is
        // finished first and then met again under 500 nested lists, the path stays near 500, but
        // the height comes to 1100.
        if (height[root.identity()] > max_depth) fail("nested too deeply");
    }

    // The size of the value with every shared reference written out, each shared part counted once
    // per path to it; a reference back up a cycle counts as one value (a copy of a cycle is refused
    // by its depth anyway).
    void check_expanded_size(const PyValue& root) {
        auto own_cost = [](const PyValue& v) -> size_t {
            // A text of five bytes costs 16 + 5 = 21; None costs 16.
            if (v.is_text()) return value_cost + v.as_text().size();
            if (v.is_bytes()) return value_cost + v.as_bytes().size();
            return value_cost;
        };
        auto children_of = contents;
        // Stops one above the limit, so repeated doubling cannot wrap and the limit test still
        // sees the excess.
        auto add = [](size_t a, size_t b) { return std::min(max_expanded + 1, a + b); };
        struct Frame {
            PyValue value;
            PyValue::List children;
            size_t next = 0;
            size_t total = 0;
        };
        // Lets a shared part count in full for each reference while being walked once. If each
        // list holds the one before it twice, starting from an empty list, the totals run 16, 48,
        // 112 and so on, and the 22nd doubling passes the 64 MiB limit.
        std::unordered_map<const void*, size_t> size_of;  // finished shared values
        std::unordered_set<const void*> on_path;
        auto open = [&](const PyValue& v) {
            return Frame{v, children_of(v), 0, own_cost(v)};
        };
        std::vector<Frame> path;
        path.push_back(open(root));
        if (root.identity()) on_path.insert(root.identity());
        while (!path.empty()) {
            Frame& f = path.back();
            // Tested each time a frame is back on top, so also after its last child was added and
            // before the frame is finished.
            if (f.total > max_expanded) fail("shared references expand too far");
            if (f.next < f.children.size()) {
                const PyValue& c = f.children[f.next++];
                const void* id = c.identity();
                if (id && size_of.count(id)) {
                    f.total = add(f.total, size_of[id]);
                } else if (id && on_path.count(id)) {
                    f.total = add(f.total, value_cost);
                } else if (!id || (c.kind() != PyValue::Kind::list && c.kind() != PyValue::Kind::tuple &&
                                   c.kind() != PyValue::Kind::dict && c.kind() != PyValue::Kind::set &&
                                   c.kind() != PyValue::Kind::frozenset && c.kind() != PyValue::Kind::object)) {
                    f.total = add(f.total, own_cost(c));
                } else {
                    // Marked before its children are visited, so a reference back to it is seen as
                    // a cycle.
                    on_path.insert(id);
                    path.push_back(open(c));
                }
                continue;
            }
            // Copied out because f no longer exists after pop_back.
            const size_t total = f.total;
            const void* id = f.value.identity();
            path.pop_back();
            if (id) {
                // From here on the value is finished: later references take its full total, not
                // the flat cost of a cycle.
                on_path.erase(id);
                size_of[id] = total;
            }
            if (!path.empty()) path.back().total = add(path.back().total, total);
        }
    }

    // A view only: the caller's bytes must outlive the Reader.
    std::string_view data_;
    size_t pos_ = 0;
    size_t at_ = 0;
    size_t cells_ = 0;
    std::vector<Item> stack_;
    // Stack sizes at the open marks, lowest first; none is above the current size of stack_.
    std::vector<size_t> marks_;
    // Entries may be classes as well as values, since a stream can memoize a class and refer to it
    // again.
    std::unordered_map<uint32_t, Item> memo_;
};

// Every opcode the reader knows, and what runs it; a code of none of these rows is damage.
const Reader::OpRow Reader::op_rows[] = {
    {PROTO, &Reader::proto},
    {FRAME, &Reader::frame},
    {NONE, &Reader::constant},
    {NEWTRUE, &Reader::constant},
    {NEWFALSE, &Reader::constant},
    {INT, &Reader::int_line},
    {LONG, &Reader::long_line},
    {BININT, &Reader::binint},
    {BININT1, &Reader::binint},
    {BININT2, &Reader::binint},
    {LONG1, &Reader::long1},
    {LONG4, &Reader::long4},
    {FLOAT, &Reader::float_line},
    {BINFLOAT, &Reader::binfloat},
    {STRING, &Reader::string_line},
    {BINSTRING, &Reader::binstring},
    {SHORT_BINSTRING, &Reader::short_binstring},
    {UNICODE, &Reader::unicode_line},
    {SHORT_BINUNICODE, &Reader::binunicode},
    {BINUNICODE, &Reader::binunicode},
    {BINUNICODE8, &Reader::binunicode},
    {SHORT_BINBYTES, &Reader::binbytes},
    {BINBYTES, &Reader::binbytes},
    {BINBYTES8, &Reader::binbytes},
    {BYTEARRAY8, &Reader::binbytes},
    {EMPTY_LIST, &Reader::empty_container},
    {EMPTY_DICT, &Reader::empty_container},
    {EMPTY_SET, &Reader::empty_container},
    {EMPTY_TUPLE, &Reader::empty_container},
    {LIST, &Reader::list_of_mark},
    {TUPLE, &Reader::tuple_of_mark},
    {TUPLE1, &Reader::small_tuple},
    {TUPLE2, &Reader::small_tuple},
    {TUPLE3, &Reader::small_tuple},
    {DICT, &Reader::dict_of_mark},
    {FROZENSET, &Reader::frozenset_of_mark},
    {APPEND, &Reader::append},
    {APPENDS, &Reader::appends},
    {SETITEM, &Reader::setitem},
    {SETITEMS, &Reader::setitems},
    {ADDITEMS, &Reader::additems},
    {POP, &Reader::pop_top},
    {POP_MARK, &Reader::pop_to_mark},
    {DUP, &Reader::dup},
    {MARK, &Reader::mark},
    {GET, &Reader::get},
    {BINGET, &Reader::get},
    {LONG_BINGET, &Reader::get},
    {PUT, &Reader::put},
    {BINPUT, &Reader::put},
    {LONG_BINPUT, &Reader::put},
    {MEMOIZE, &Reader::memoize},
    {GLOBAL, &Reader::global},
    {STACK_GLOBAL, &Reader::stack_global},
    {REDUCE, &Reader::reduce_call},
    {NEWOBJ, &Reader::newobj},
    {NEWOBJ_EX, &Reader::newobj_ex},
    {OBJ, &Reader::obj},
    {INST, &Reader::inst},
    {BUILD, &Reader::build_state},
    {PERSID, &Reader::refused},
    {BINPERSID, &Reader::refused},
    {EXT1, &Reader::refused},
    {EXT2, &Reader::refused},
    {EXT4, &Reader::refused},
    {NEXT_BUFFER, &Reader::refused},
    {READONLY_BUFFER, &Reader::refused},
};

const std::array<Reader::Handler, 256>& Reader::by_code() {
    // Built on the first call and shared by all readers after that; the language makes this
    // initialization happen once even with several threads.
    static const std::array<Handler, 256> ops = [] {
        // The empty braces set each slot to null, which step takes to mean an unknown opcode.
        std::array<Handler, 256> table{};
        for (const OpRow& row : op_rows) table[row.code] = row.run;
        return table;
    }();
    return ops;
}

}  // namespace

PyValue loads(std::string_view data) {
    // The Reader is a temporary, so it is destroyed before the handler runs. Its stack and memo no
    // longer hold the containers then, and only their references to each other are left.
    try {
        return Reader(data).run();
    } catch (const Error&) {
        // A refused stream may have built containers that hold each other; nothing else can reach them.
        PyValue::collect_cycles();
        throw;
    }
}

PyValue read_file(const std::filesystem::path& path) {
    int fd = -1;
    try {
        // An exception means the open failed; a negative result without one means there is no
        // file, which has its own exception type below.
        fd = plain_file::open_to_read(path);
    } catch (const std::system_error& e) {
        throw std::runtime_error("cannot read " + path.string() + ": " + e.code().message());
    }
    if (fd < 0) throw MissingFile("no such file: " + path.string());
    std::string data;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A signal interrupted the read before any data came, so it is simply tried again.
            if (errno == EINTR) continue;
            // Saved first, because close may change errno.
            int err = errno;
            ::close(fd);
            throw std::runtime_error("cannot read " + path.string() + ": " + std::strerror(err));
        }
        if (n == 0) break;
        data.append(buf, static_cast<size_t>(n));
        // Tested after each block, so a file that is too long is given up at most one buffer past
        // the limit. A file of exactly max_input bytes is still accepted.
        if (data.size() > max_input) {
            ::close(fd);
            throw Error("damaged pickle stream: file too large: " + path.string());
        }
    }
    ::close(fd);
    // The descriptor is closed by now, so an exception from loads leaves no open file behind.
    return loads(data);
}

}  // namespace pickle
