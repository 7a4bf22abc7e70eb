// The reader half of the pickle codec (base/pickle.h).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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
    none,
    game_class,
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

struct Item {
    PyValue value;
    Callable callable = Callable::none;
    std::shared_ptr<std::vector<Item>> parts;  // of a class_tuple
};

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
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0) lo = 0xA0;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        if (s.size() - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if (k == 1 ? (cc < lo || cc > hi) : (cc & 0xC0) != 0x80) return false;
        }
        i += extra + 1;
    }
    return true;
}

class Reader {
  public:
    explicit Reader(std::string_view data) : data_(data) {}

    PyValue run() {
        if (data_.size() > max_input) fail("stream too large");
        for (;;) {
            unsigned char code = byte();
            if (code == STOP) break;
            step(code);
        }
        PyValue result = pop().value;
        check_depth(result);
        check_expanded_size(result);
        return result;
    }

  private:
    [[noreturn]] void fail(const std::string& what) const {
        throw Error("damaged pickle stream: " + what + " (at byte " + std::to_string(at_) + ")");
    }

    void need(size_t n) {
        if (data_.size() - pos_ < n) fail("truncated");
    }
    unsigned char byte() {
        need(1);
        return static_cast<unsigned char>(data_[pos_++]);
    }
    std::string_view take(uint64_t n) {
        if (n > data_.size() - pos_) fail("length " + std::to_string(n) + " beyond the end of the stream");
        std::string_view v = data_.substr(pos_, static_cast<size_t>(n));
        pos_ += static_cast<size_t>(n);
        return v;
    }
    uint64_t le(int n) {
        std::string_view b = take(static_cast<uint64_t>(n));
        uint64_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[static_cast<size_t>(i)]);
        return v;
    }
    std::string_view line() {
        size_t end = data_.find('\n', pos_);
        if (end == std::string_view::npos) fail("truncated line");
        std::string_view v = data_.substr(pos_, end - pos_);
        pos_ = end + 1;
        return v;
    }

    void account(size_t cells) {
        cells_ += cells;
        if (cells_ > max_cells) fail("too much data");
    }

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
    Item& top() {
        if (stack_.size() <= base()) fail("stack underflow");
        return stack_.back();
    }
    PyValue pop_value() {
        Item item = pop();
        if (item.callable != Callable::none) fail("a class where a value belongs");
        return std::move(item.value);
    }
    std::vector<Item> pop_mark() {
        if (marks_.empty()) fail("no mark on the stack");
        size_t from = marks_.back();
        marks_.pop_back();
        std::vector<Item> items(std::make_move_iterator(stack_.begin() + static_cast<std::ptrdiff_t>(from)),
                                std::make_move_iterator(stack_.end()));
        stack_.resize(from);
        return items;
    }
    // A tuple of values, or of values and classes when it is the argument list of a constructor.
    void push_tuple(std::vector<Item> items) {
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
        if (memo_.size() >= max_memo && !memo_.count(static_cast<uint32_t>(index))) fail("memo too large");
        memo_[static_cast<uint32_t>(index)] = top();
    }
    void memo_get(uint64_t index) {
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
                py::append_utf8(out, c);
                ++i;
                continue;
            }
            size_t run = 0;
            while (i < s.size() && s[i] == '\\') {
                out += '\\';
                ++i;
                ++run;
            }
            if (run % 2 == 0 || i >= s.size() || (s[i] != 'u' && s[i] != 'U')) continue;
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
                cp = cp * 16 + static_cast<uint32_t>(d);
            }
            if (cp > 0x10FFFF) fail("\\U escape out of range");
            py::append_utf8(out, cp);
        }
        return PyValue(std::move(out));
    }

    // Protocol 0 STRING: a quoted Python 2 literal with backslash escapes.
    PyValue quoted_string(std::string_view s) {
        if (s.size() < 2 || (s.front() != '\'' && s.front() != '"') || s.back() != s.front()) {
            fail("string not quoted");
        }
        s = s.substr(1, s.size() - 2);
        std::string out;
        for (size_t i = 0; i < s.size(); ++i) {
            char c = s[i];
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
                        for (int k = 0; k < 2 && i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '7';
                             ++k) {
                            v = v * 8 + (s[++i] - '0');
                        }
                        out += static_cast<char>(v & 0xFF);
                    } else {
                        out += '\\';
                        out += e;
                    }
            }
        }
        return ascii_value(out);
    }

    int64_t text_int(std::string_view s) {
        auto v = py::int_of_text(s);
        if (!v) fail("integer text unreadable or beyond 64 bits");
        return *v;
    }

    PyValue long_bytes(std::string_view b) {
        if (b.size() > 8) fail("integer beyond 64 bits");
        if (b.empty()) return PyValue(0);
        uint64_t v = 0;
        for (size_t i = b.size(); i-- > 0;) v = (v << 8) | static_cast<unsigned char>(b[i]);
        const bool negative = (static_cast<unsigned char>(b.back()) & 0x80) != 0;
        if (b.size() < 8 && negative) v |= ~uint64_t{0} << (8 * b.size());
        return PyValue(static_cast<int64_t>(v));
    }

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
        PyValue id = c == Callable::game_class ? PyValue::tuple({PyValue(module), PyValue(name)}) : PyValue();
        push(Item{std::move(id), c, nullptr});
    }

    PyValue new_instance(const Item& cls) {
        if (cls.callable != Callable::game_class) fail("instance of something that is not a game class");
        const auto& id = cls.value.as_tuple();
        return PyValue::object(id[0].as_text(), id[1].as_text());
    }

    PyValue::List elements(const PyValue& v) {
        if (v.is_list() || v.is_tuple()) return v.items();
        if (v.is_set()) return v.as_set().values();
        fail("set made from something that is not a sequence");
    }

    // The data constructors older protocols write as calls; their effect is reproduced, not called.
    PyValue reduce(const Item& fn, const PyValue& args) {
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
                if (a.empty()) return PyValue::bytes("");
                if (a.size() == 1 && a[0].is_bytes()) return PyValue::bytes(a[0].as_bytes());
                break;
            case Callable::codecs_encode: {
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
            if (d.is_none()) return;
            if (!d.is_dict()) fail("object state is not a dict");
            for (const auto& e : d.as_dict()) set_item(attrs, e.key, e.value);
        };
        if (state.is_tuple() && state.as_tuple().size() == 2) {
            merge(state.as_tuple()[0]);
            merge(state.as_tuple()[1]);
        } else {
            merge(state);
        }
    }

    void step(unsigned char code) {
        at_ = pos_ - 1;
        switch (code) {
            case PROTO:
                if (byte() > 5) fail("unsupported protocol");
                break;
            case FRAME:
                if (le(8) > data_.size() - pos_) fail("frame beyond the end of the stream");
                break;
            case NONE:
                push(PyValue());
                break;
            case NEWTRUE:
                push(PyValue(true));
                break;
            case NEWFALSE:
                push(PyValue(false));
                break;
            case INT: {
                std::string_view s = line();
                if (s == "00") {
                    push(PyValue(false));
                } else if (s == "01") {
                    push(PyValue(true));
                } else {
                    push(PyValue(text_int(s)));
                }
                break;
            }
            case LONG: {
                std::string_view s = line();
                if (!s.empty() && s.back() == 'L') s.remove_suffix(1);
                push(PyValue(text_int(s)));
                break;
            }
            case BININT:
                push(PyValue(static_cast<int64_t>(static_cast<int32_t>(le(4)))));
                break;
            case BININT1:
                push(PyValue(static_cast<int64_t>(le(1))));
                break;
            case BININT2:
                push(PyValue(static_cast<int64_t>(le(2))));
                break;
            case LONG1:
                push(long_bytes(take(le(1))));
                break;
            case LONG4: {
                int32_t n = static_cast<int32_t>(le(4));
                if (n < 0) fail("negative byte count");
                push(long_bytes(take(static_cast<uint64_t>(n))));
                break;
            }
            case FLOAT: {
                std::string t = py::strip(line());
                double d = 0;
                auto res = std::from_chars(t.data(), t.data() + t.size(), d);
                if (res.ec != std::errc() || res.ptr != t.data() + t.size()) fail("float text unreadable");
                push(PyValue(d));
                break;
            }
            case BINFLOAT: {
                std::string_view b = take(8);
                uint64_t bits = 0;
                for (char c : b) bits = (bits << 8) | static_cast<unsigned char>(c);
                double d;
                std::memcpy(&d, &bits, sizeof d);
                push(PyValue(d));
                break;
            }
            case STRING:
                push(quoted_string(line()));
                break;
            case BINSTRING: {
                int32_t n = static_cast<int32_t>(le(4));
                if (n < 0) fail("negative string length");
                push(ascii_value(take(static_cast<uint64_t>(n))));
                break;
            }
            case SHORT_BINSTRING:
                push(ascii_value(take(le(1))));
                break;
            case UNICODE:
                push(raw_unicode(line()));
                break;
            case SHORT_BINUNICODE:
                push(text_value(take(le(1))));
                break;
            case BINUNICODE:
                push(text_value(take(le(4))));
                break;
            case BINUNICODE8:
                push(text_value(take(le(8))));
                break;
            case SHORT_BINBYTES:
                push(PyValue::bytes(std::string(take(le(1)))));
                break;
            case BINBYTES:
                push(PyValue::bytes(std::string(take(le(4)))));
                break;
            case BINBYTES8:
            case BYTEARRAY8:
                push(PyValue::bytes(std::string(take(le(8)))));
                break;
            case EMPTY_LIST:
                push(PyValue::list());
                break;
            case EMPTY_DICT:
                push(PyValue::dict());
                break;
            case EMPTY_SET:
                push(PyValue::set());
                break;
            case EMPTY_TUPLE:
                push(PyValue::tuple());
                break;
            case LIST:
                push(PyValue::list(values_of(pop_mark())));
                break;
            case TUPLE:
                push_tuple(pop_mark());
                break;
            case TUPLE1:
            case TUPLE2:
            case TUPLE3: {
                std::vector<Item> items(static_cast<size_t>(code - TUPLE1 + 1));
                for (size_t i = items.size(); i-- > 0;) items[i] = pop();
                push_tuple(std::move(items));
                break;
            }
            case DICT: {
                PyValue::List items = values_of(pop_mark());
                if (items.size() % 2) fail("odd number of dict items");
                PyValue d = PyValue::dict();
                for (size_t i = 0; i < items.size(); i += 2) set_item(d, items[i], std::move(items[i + 1]));
                push(std::move(d));
                break;
            }
            case FROZENSET: {
                PyValue s = PyValue::frozenset();
                for (const auto& item : values_of(pop_mark())) add_to_set(s, item);
                push(std::move(s));
                break;
            }
            case APPEND: {
                PyValue v = pop_value();
                Item& list = top();
                if (!list.value.is_list() || list.callable != Callable::none)
                    fail("append to something that is not a list");
                list.value.as_list().push_back(std::move(v));
                break;
            }
            case APPENDS: {
                PyValue::List items = values_of(pop_mark());
                Item& list = top();
                if (!list.value.is_list() || list.callable != Callable::none)
                    fail("append to something that is not a list");
                auto& target = list.value.as_list();
                account(items.size());
                for (auto& v : items) target.push_back(std::move(v));
                break;
            }
            case SETITEM: {
                PyValue v = pop_value();
                PyValue k = pop_value();
                Item& dict = top();
                if (!dict.value.is_dict() || dict.callable != Callable::none)
                    fail("item set on something that is not a dict");
                set_item(dict.value, k, std::move(v));
                break;
            }
            case SETITEMS: {
                PyValue::List items = values_of(pop_mark());
                if (items.size() % 2) fail("odd number of dict items");
                Item& dict = top();
                if (!dict.value.is_dict() || dict.callable != Callable::none)
                    fail("item set on something that is not a dict");
                account(items.size());
                for (size_t i = 0; i < items.size(); i += 2)
                    set_item(dict.value, items[i], std::move(items[i + 1]));
                break;
            }
            case ADDITEMS: {
                PyValue::List items = values_of(pop_mark());
                Item& set = top();
                if (set.value.kind() != PyValue::Kind::set || set.callable != Callable::none) {
                    fail("items added to something that is not a set");
                }
                account(items.size());
                for (const auto& v : items) add_to_set(set.value, v);
                break;
            }
            case POP:
                if (stack_.size() > base()) {
                    stack_.pop_back();
                } else {
                    pop_mark();
                }
                break;
            case POP_MARK:
                pop_mark();
                break;
            case DUP:
                push(top());
                break;
            case MARK:
                if (marks_.size() >= max_stack) fail("too many marks");
                marks_.push_back(stack_.size());
                break;
            case GET:
                memo_get(line_index());
                break;
            case BINGET:
                memo_get(le(1));
                break;
            case LONG_BINGET:
                memo_get(le(4));
                break;
            case PUT:
                memo_put(line_index());
                break;
            case BINPUT:
                memo_put(le(1));
                break;
            case LONG_BINPUT:
                memo_put(le(4));
                break;
            case MEMOIZE:
                memo_put(memo_.size());
                break;
            case GLOBAL: {
                std::string module(line());
                std::string name(line());
                push_global(module, name);
                break;
            }
            case STACK_GLOBAL: {
                PyValue name = pop_value();
                PyValue module = pop_value();
                if (!name.is_text() || !module.is_text()) fail("global names are not text");
                push_global(module.as_text(), name.as_text());
                break;
            }
            case REDUCE: {
                Item args = pop();
                Item fn = pop();
                if (fn.callable == Callable::reconstructor) {
                    // copyreg._reconstructor(cls, object, None): how protocols 0 and 1 write an instance.
                    const auto* a = args.parts.get();
                    if (args.callable != Callable::class_tuple || a->size() != 3 ||
                        (*a)[1].callable != Callable::object_base || (*a)[2].callable != Callable::none ||
                        !(*a)[2].value.is_none()) {
                        fail("call refused");
                    }
                    push(new_instance((*a)[0]));
                    break;
                }
                if (args.callable != Callable::none) fail("call refused");
                push(reduce(fn, args.value));
                break;
            }
            case NEWOBJ: {
                PyValue args = pop_value();
                Item cls = pop();
                if (!args.is_tuple() || !args.as_tuple().empty()) fail("object made with arguments");
                push(new_instance(cls));
                break;
            }
            case NEWOBJ_EX: {
                PyValue kwargs = pop_value();
                PyValue args = pop_value();
                Item cls = pop();
                if (!args.is_tuple() || !args.as_tuple().empty() || !kwargs.is_dict() ||
                    !kwargs.as_dict().empty()) {
                    fail("object made with arguments");
                }
                push(new_instance(cls));
                break;
            }
            case OBJ: {
                std::vector<Item> items = pop_mark();
                if (items.size() != 1) fail("object made with arguments");
                push(new_instance(items[0]));
                break;
            }
            case INST: {
                std::string module(line());
                std::string name(line());
                if (!pop_mark().empty()) fail("object made with arguments");
                Item cls{PyValue(), find_class(module, name), nullptr};
                if (cls.callable == Callable::game_class)
                    cls.value = PyValue::tuple({PyValue(module), PyValue(name)});
                push(new_instance(cls));
                break;
            }
            case BUILD: {
                PyValue state = pop_value();
                Item& inst = top();
                if (inst.callable != Callable::none) fail("state for a class");
                build(inst.value, state);
                break;
            }
            case PERSID:
            case BINPERSID:
                fail("persistent id refused");
            case EXT1:
            case EXT2:
            case EXT4:
                fail("extension code refused");
            case NEXT_BUFFER:
            case READONLY_BUFFER:
                fail("out-of-band buffer refused");
            default: {
                char buf[8];
                std::snprintf(buf, sizeof buf, "0x%02x", code);
                fail(std::string("unknown opcode ") + buf);
            }
        }
    }

    // What a value holds directly: a list's or tuple's items, a dict's keys and values, a set's
    // members, an object's attribute dict.
    static PyValue::List contents(const PyValue& v) {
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
        std::unordered_map<const void*, int> height;  // -1 while on the current path
        std::vector<Frame> path;
        path.push_back({children_of(root), 0, root.identity()});
        height[root.identity()] = -1;
        while (!path.empty()) {
            if (static_cast<int>(path.size()) > max_depth) fail("nested too deeply");
            Frame& f = path.back();
            if (f.next < f.children.size()) {
                const PyValue& c = f.children[f.next++];
                if (height.count(c.identity())) continue;
                height[c.identity()] = -1;
                path.push_back({children_of(c), 0, c.identity()});
                continue;
            }
            int h = 1;
            for (const auto& c : f.children) h = std::max(h, height[c.identity()] + 1);
            height[f.id] = h;
            path.pop_back();
        }
        if (height[root.identity()] > max_depth) fail("nested too deeply");
    }

    // The size of the value with every shared reference written out, each shared part counted once
    // per path to it; a reference back up a cycle counts as one value (a copy of a cycle is refused
    // by its depth anyway).
    void check_expanded_size(const PyValue& root) {
        auto own_cost = [](const PyValue& v) -> size_t {
            if (v.is_text()) return value_cost + v.as_text().size();
            if (v.is_bytes()) return value_cost + v.as_bytes().size();
            return value_cost;
        };
        auto children_of = contents;
        auto add = [](size_t a, size_t b) { return std::min(max_expanded + 1, a + b); };
        struct Frame {
            PyValue value;
            PyValue::List children;
            size_t next = 0;
            size_t total = 0;
        };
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
                    on_path.insert(id);
                    path.push_back(open(c));
                }
                continue;
            }
            const size_t total = f.total;
            const void* id = f.value.identity();
            path.pop_back();
            if (id) {
                on_path.erase(id);
                size_of[id] = total;
            }
            if (!path.empty()) path.back().total = add(path.back().total, total);
        }
    }

    std::string_view data_;
    size_t pos_ = 0;
    size_t at_ = 0;
    size_t cells_ = 0;
    std::vector<Item> stack_;
    std::vector<size_t> marks_;
    std::unordered_map<uint32_t, Item> memo_;
};

}  // namespace

PyValue loads(std::string_view data) {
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
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            throw std::runtime_error("cannot read " + path.string() + ": " + std::strerror(err));
        }
        if (n == 0) break;
        data.append(buf, static_cast<size_t>(n));
        if (data.size() > max_input) {
            ::close(fd);
            throw Error("damaged pickle stream: file too large: " + path.string());
        }
    }
    ::close(fd);
    return loads(data);
}

}  // namespace pickle
