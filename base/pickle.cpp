/*
 * Turns a PyValue into protocol 5 bytes or indented JSON text, holds the names of the classes that
 * may be read back, and peeks at a stream's first dictionary entry. dumps gives each value a fresh
 * Writer, whose run walks it through save; after the protocol header, bytes pass through write,
 * which reserves frame headers that commit_frame fills in or removes. Values, names and classes
 * draw memo indexes from one counter, which must keep step with the MEMOIZE opcodes written. The
 * JSON side recurses through json_text and carries the set of open containers to catch cycles. One
 * mutex guards the class names.
 */
#include "base/pickle.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "base/pickle_detail.h"
#include "base/pyrules.h"
#include "base/replace_file.h"
#include "base/state_record.h"

namespace pickle {

using namespace detail;

namespace {

// Held around each lookup and insertion in the set below. A std::mutex is constant-initialized, so
// statics of other files can call allow_class before this file's own statics have run.
std::mutex classes_mutex;
// Made on first use: the classes are named as the files' statics are made.
std::set<std::string, std::less<>>& classes() {
    // std::less<> lets class_allowed search with a string_view without building a std::string
    // first.
    static std::set<std::string, std::less<>> names;
    [[maybe_unused]] static const state_record::Register names_state = GRAVINDOR_STATE_KEPT(
        "pickle::(anonymous namespace)::classes()::", "each class is named once, as the program starts", names);
    return names;
}
// Forces the set and its registration into being during static initialization, even if no class is
// ever named.
const bool classes_made = (classes(), true);

// Appends the low n bytes of v, lowest first: v = 0x0102 with n = 2 gives 02 01. n must not exceed
// 8, because a shift by 64 bits is undefined.
void put_le(std::string& out, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Good for one value only: run moves the output away, while the memo tables keep the indexes of
// the stream just written.
class Writer {
  public:
    std::string run(const PyValue& value) {
        out_ += static_cast<char>(PROTO);
        out_ += static_cast<char>(5);
        // Framing starts only after the two PROTO bytes, so they stand before the first frame.
        // None comes out as 80 05 4E 2E: its frame would hold two bytes, fewer than frame_min, and
        // loses its header.
        framing_ = true;
        save(value);
        op(STOP);
        // STOP belongs to the last frame, so that frame is closed after it.
        commit_frame();
        return std::move(out_);
    }

  private:
    void write(std::string_view bytes) {
        // A frame opens with the first byte that needs one, so closing a frame twice or ending
        // right after one leaves no empty frame behind.
        if (framing_ && frame_start_ == std::string::npos) {
            frame_start_ = out_.size();
            // The length is unknown until the frame closes, so nine filler bytes hold its place;
            // commit_frame overwrites or erases them.
            out_.append(frame_header, '\xFE');
        }
        out_.append(bytes);
    }
    void op(unsigned char code) { write(std::string_view(reinterpret_cast<const char*>(&code), 1)); }
    void op(unsigned char code, uint64_t arg, int width) {
        std::string b(1, static_cast<char>(code));
        put_le(b, arg, width);
        write(b);
    }

    void commit_frame() {
        if (frame_start_ == std::string::npos) return;
        // The length in the header counts the contents alone, without the nine header bytes.
        size_t len = out_.size() - frame_start_ - frame_header;
        if (len >= frame_min) {
            std::string header(1, static_cast<char>(FRAME));
            put_le(header, len, 8);
            // The opcode and its 8-byte length fill exactly the nine reserved bytes, so nothing
            // after them moves.
            out_.replace(frame_start_, frame_header, header);
        } else {
            // Only the frame's contents, at most three bytes, have to move down here.
            out_.erase(frame_start_, frame_header);
        }
        frame_start_ = std::string::npos;
    }

    // Large payloads bypass the frame so a reader can take them without copying.
    void write_payload(const std::string& header, std::string_view payload) {
        if (payload.size() >= frame_target) {
            // The open frame must be closed first, since its length must not cover the payload
            // that follows.
            commit_frame();
            // Keeps write from opening a new frame for the header and payload; the next write
            // after framing is back on opens one.
            framing_ = false;
            write(header);
            write(payload);
            framing_ = true;
        } else {
            write(header);
            write(payload);
        }
    }

    // MEMOIZE carries no index: the reader uses the number of entries it already has. Each one
    // written must therefore raise next_memo_ by exactly one, whichever table the index goes to.
    uint32_t memoize() {
        op(MEMOIZE);
        return next_memo_++;
    }
    void memoize(const void* id) { memo_.emplace(id, memoize()); }

    void get(uint32_t index) {
        // Index 255 still fits the one-byte form; 256 is the first to take four bytes.
        if (index < 256) {
            op(BINGET, index, 1);
        } else {
            op(LONG_BINGET, index, 4);
        }
    }

    // Writes a reference and returns true when the value is already in the memo; otherwise writes
    // nothing, and the caller must save it in full.
    bool try_get(const void* id) {
        auto it = memo_.find(id);
        if (it == memo_.end()) return false;
        get(it->second);
        return true;
    }

    // Takes the first form that fits: 255 is BININT1, 256 is BININT2, 65536 and -1 are BININT, and
    // 2147483648 is LONG1.
    void save_int(int64_t v) {
        if (v >= 0 && v <= 0xFF) {
            op(BININT1, static_cast<uint64_t>(v), 1);
        } else if (v >= 0 && v <= 0xFFFF) {
            op(BININT2, static_cast<uint64_t>(v), 2);
        } else if (v >= INT32_MIN && v <= INT32_MAX) {
            // The cast extends the sign to 64 bits and put_le keeps the low four bytes, so -1 is
            // written as FF FF FF FF.
            op(BININT, static_cast<uint64_t>(v), 4);
        } else {
            // Two's complement, little-endian, in the fewest bytes that keep the sign.
            uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
            // One byte more than the whole bytes of the magnitude leaves room for a sign bit:
            // 2147483648 has 32 bits, so n is 5 and the bytes are 00 00 00 80 00. Negating as
            // unsigned keeps the lowest int64_t from overflowing.
            size_t n = static_cast<size_t>(std::bit_width(magnitude) >> 3) + 1;
            std::string bytes;
            for (size_t i = 0; i < n; ++i) {
                // Index 8 is reached only for the lowest int64_t, whose magnitude has 64 bits. A
                // shift by 64 is undefined, so that byte is filled from the sign.
                bytes += static_cast<char>(i < 8 ? (static_cast<uint64_t>(v) >> (8 * i)) & 0xFF
                                                 : (v < 0 ? 0xFF : 0));
            }
            // A final FF is redundant when the byte before it already has its top bit set.
            // -549755813888 first gives 00 00 00 00 80 FF and is cut to five bytes; -2147483649
            // gives FF FF FF 7F FF and keeps all five, as 7F alone would read as positive.
            if (v < 0 && n > 1 && static_cast<unsigned char>(bytes[n - 1]) == 0xFF &&
                (static_cast<unsigned char>(bytes[n - 2]) & 0x80) != 0) {
                bytes.pop_back();
            }
            op(LONG1, bytes.size(), 1);
            write(bytes);
        }
    }

    void save_float(double d) {
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        std::string b(1, static_cast<char>(BINFLOAT));
        // BINFLOAT is big-endian, unlike the integers and lengths of the format: 1.0 is 3F F0 and
        // six zero bytes. Copying the bits keeps -0.0 and NaN as they are.
        for (int i = 7; i >= 0; --i) b += static_cast<char>((bits >> (8 * i)) & 0xFF);
        write(b);
    }

    // Picks the opcode by the length in bytes, not characters: 255 takes the short form, 256 the
    // four-byte one. The caller memoizes the result.
    void save_sized(const std::string& data, unsigned char short_op, unsigned char op4, unsigned char op8) {
        std::string header;
        if (data.size() < 256) {
            header += static_cast<char>(short_op);
            put_le(header, data.size(), 1);
        } else if (data.size() <= 0xFFFFFFFFu) {
            header += static_cast<char>(op4);
            put_le(header, data.size(), 4);
        } else {
            header += static_cast<char>(op8);
            put_le(header, data.size(), 8);
        }
        write_payload(header, data);
    }

    // A name of a module or class, memoized like any text; the same name is written once.
    void save_name(const std::string& name) {
        // Looked up by spelling, because a plain string has no identity. A text value spelled the
        // same is not linked to it, as those go through memo_.
        auto it = names_.find(name);
        if (it != names_.end()) {
            get(it->second);
            return;
        }
        save_sized(name, SHORT_BINUNICODE, BINUNICODE, BINUNICODE8);
        names_.emplace(name, memoize());
    }

    void save_class(const std::string& module, const std::string& name) {
        // The line break keeps pairs apart that would join to the same text, such as "ab" with "c"
        // and "a" with "bc".
        std::string key = module + '\n' + name;
        auto it = classes_.find(key);
        if (it != classes_.end()) {
            get(it->second);
            return;
        }
        save_name(module);
        save_name(name);
        op(STACK_GLOBAL);
        // The class takes an index of its own after its two names. When the root is an object with
        // differing names, its module is entry 0, its name 1, the class 2 and the instance 3.
        classes_.emplace(key, memoize());
    }

    void save_items(const PyValue::List& items, unsigned char many) {
        // Only lists have an opcode for a single item; a set of one still goes out as MARK, item,
        // ADDITEMS.
        if (items.size() == 1 && many == APPENDS) {
            save(items[0]);
            op(APPEND);
            return;
        }
        // Cuts the items into runs of 1000, each with its own mark: 2500 items make runs of 1000,
        // 1000 and 500. An empty container writes nothing here.
        for (size_t start = 0; start < items.size(); start += batch) {
            op(MARK);
            for (size_t i = start; i < std::min(items.size(), start + batch); ++i) save(items[i]);
            op(many);
        }
    }

    void save_dict(const PyValue::Dict& dict) {
        // One entry needs no mark, which is why leading_text treats the mark as optional.
        if (dict.size() == 1) {
            save(dict.begin()->key);
            save(dict.begin()->value);
            op(SETITEM);
            return;
        }
        // The iterator runs on across the batches; only the index restarts its count with each
        // mark.
        auto it = dict.begin();
        for (size_t start = 0; start < dict.size(); start += batch) {
            op(MARK);
            for (size_t i = start; i < std::min(dict.size(), start + batch); ++i, ++it) {
                save(it->key);
                save(it->value);
            }
            op(SETITEMS);
        }
    }

    void save_tuple(const PyValue& v) {
        const auto& items = v.items();
        if (items.empty()) {
            op(EMPTY_TUPLE);
            return;
        }
        // Up to three items have opcodes that take a fixed number from the stack, so only longer
        // tuples need a mark.
        if (items.size() > 3) op(MARK);
        for (const auto& item : items) save(item);
        // A tuple reached again through its own elements is in the memo now: drop what was pushed and
        // refer to the one already built.
        auto it = memo_.find(v.identity());
        // Take a tuple t whose only item is a list holding t. The list is memoized while empty,
        // then its item t is saved in full inside it and enters the memo. Back in the outer call
        // the list is still on the stack, so it is popped and the inner t is referred to instead.
        if (it != memo_.end()) {
            if (items.size() > 3) {
                op(POP_MARK);
            } else {
                for (size_t i = 0; i < items.size(); ++i) op(POP);
            }
            get(it->second);
            return;
        }
        // The zero at index 0 is never used, since an empty tuple has returned above.
        static const unsigned char sized[] = {0, TUPLE1, TUPLE2, TUPLE3};
        op(items.size() > 3 ? static_cast<unsigned char>(TUPLE) : sized[items.size()]);
        // A tuple can enter the memo only now, because the reader has no tuple to store until its
        // items are on the stack.
        memoize(v.identity());
    }

    void save(const PyValue& v) {
        // A frame is closed, once it has reached its target size, only where a value begins.
        if (frame_start_ != std::string::npos && out_.size() - frame_start_ - frame_header >= frame_target) {
            commit_frame();
        }
        using K = PyValue::Kind;
        // These kinds are written out each time they occur: they take no memo entry and do not
        // count towards the depth.
        switch (v.kind()) {
            case K::none:
                op(NONE);
                return;
            case K::boolean:
                op(v.as_bool() ? NEWTRUE : NEWFALSE);
                return;
            case K::integer:
                save_int(v.as_int());
                return;
            case K::floating:
                save_float(v.as_float());
                return;
            default:
                break;
        }
        // A repeat costs one reference and no descent. Tuples are looked up in their own case
        // below, and again in save_tuple once their items are written.
        if (v.kind() != K::tuple && try_get(v.identity())) return;
        // The same bound as the reader's, counted in containers.
        if (++depth_ > max_depth) throw std::invalid_argument("value nested too deeply to save");
        // Gives the level back on each way out, including the early return for a known tuple and
        // an exception from a nested save.
        struct Leave {
            int& d;
            ~Leave() { --d; }
        } leave{depth_};
        switch (v.kind()) {
            case K::text:
                save_sized(v.as_text(), SHORT_BINUNICODE, BINUNICODE, BINUNICODE8);
                memoize(v.identity());
                break;
            case K::bytes:
                save_sized(v.as_bytes(), SHORT_BINBYTES, BINBYTES, BINBYTES8);
                memoize(v.identity());
                break;
            case K::list:
                op(EMPTY_LIST);
                // Memoized while still empty, so a list that contains itself finds its entry
                // instead of recursing. Dicts, sets and objects follow the same order.
                memoize(v.identity());
                save_items(v.items(), APPENDS);
                break;
            case K::tuple:
                if (try_get(v.identity())) return;
                save_tuple(v);
                break;
            case K::dict:
                op(EMPTY_DICT);
                memoize(v.identity());
                save_dict(v.as_dict());
                break;
            case K::set:
                op(EMPTY_SET);
                memoize(v.identity());
                save_items(v.as_set().values(), ADDITEMS);
                break;
            case K::frozenset:
                // A frozenset cannot be filled after it is made, so its members go first and it is
                // memoized afterwards, without batches.
                op(MARK);
                for (const auto& item : v.as_set().values()) save(item);
                op(FROZENSET);
                memoize(v.identity());
                break;
            case K::object: {
                const auto& obj = v.as_object();
                save_class(obj.module, obj.name);
                op(EMPTY_TUPLE);
                op(NEWOBJ);
                // The instance is in the memo before its attributes are written, so an attribute
                // may refer back to it.
                memoize(v.identity());
                // An instance without attributes has no state to build.
                if (!obj.attrs.as_dict().empty()) {
                    save(obj.attrs);
                    op(BUILD);
                }
                break;
            }
            default:
                break;
        }
    }

    std::string out_;
    bool framing_ = false;
    // Offset in out_ of the open frame's reserved header; npos while no frame is open.
    size_t frame_start_ = std::string::npos;
    // Keyed by address, so the values being written must stay alive and in place until run
    // returns.
    std::unordered_map<const void*, uint32_t> memo_;
    std::unordered_map<std::string, uint32_t> names_;
    std::unordered_map<std::string, uint32_t> classes_;
    // The next index for memo_, names_ and classes_ together; the reader sees one memo, not three.
    uint32_t next_memo_ = 0;
    int depth_ = 0;
};

void json_text(const PyValue& v, std::string& out, int level, std::unordered_set<const void*>& open);

// Appends s as a quoted JSON string in pure ASCII.
void json_string(std::string_view s, std::string& out) {
    out += '"';
    char buf[16];
    auto unit = [&](unsigned u) {
        std::snprintf(buf, sizeof buf, "\\u%04x", u);
        out += buf;
    };
    for (char32_t cp : py::decode_utf8(s)) {
        // Replaced before anything else, because values from raw_byte_base up must not reach the
        // surrogate arithmetic below.
        if (cp >= py::raw_byte_base) cp = 0xFFFD;
        // continue inside the switch moves on to the next character, past the general handling
        // after it.
        switch (cp) {
            case '"':
                out += "\\\"";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            case '\b':
                out += "\\b";
                continue;
            case '\f':
                out += "\\f";
                continue;
            default:
                break;
        }
        if (cp >= 0x20 && cp < 0x7F) {
            out += static_cast<char>(cp);
        } else if (cp > 0xFFFF) {
            char32_t v = cp - 0x10000;
            unit(0xD800 | static_cast<unsigned>(v >> 10));
            unit(0xDC00 | static_cast<unsigned>(v & 0x3FF));
        } else {
            unit(static_cast<unsigned>(cp));
        }
    }
    out += '"';
}

// Shared by values and keys; for a key the caller puts the result in quotes.
std::string json_float(double d) {
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    return py::repr(d);
}

void json_text(const PyValue& v, std::string& out, int level, std::unordered_set<const void*>& open) {
    using K = PyValue::Kind;
    // inner starts each element one level deeper, outer the closing bracket: a list holding 1 at
    // level 0 is "[", a line break, four spaces, "1", a line break and "]".
    const std::string inner = "\n" + std::string(static_cast<size_t>(4 * (level + 1)), ' ');
    const std::string outer = "\n" + std::string(static_cast<size_t>(4 * level), ' ');
    auto enter = [&] {
        // open holds just the containers between the root and this value, and each is erased as it
        // closes. A list that appears twice side by side is therefore written twice; only one
        // inside itself throws.
        if (!open.insert(v.identity()).second) throw std::invalid_argument("Circular reference detected");
        // Levels start at 0, so 1000 nested containers with contents pass and the next one throws.
        if (level >= max_depth) throw std::invalid_argument("value nested too deeply for JSON");
    };
    switch (v.kind()) {
        case K::none:
            out += "null";
            return;
        case K::boolean:
            out += v.as_bool() ? "true" : "false";
            return;
        case K::integer:
            out += py::str(v.as_int());
            return;
        case K::floating:
            out += json_float(v.as_float());
            return;
        case K::text:
            json_string(v.as_text(), out);
            return;
        case K::list:
        case K::tuple: {
            const auto& items = v.items();
            // Empty containers stay on one line and skip enter, having nothing to descend into.
            if (items.empty()) {
                out += "[]";
                return;
            }
            enter();
            out += "[";
            for (size_t i = 0; i < items.size(); ++i) {
                out += i ? "," + inner : inner;
                json_text(items[i], out, level + 1, open);
            }
            out += outer + "]";
            open.erase(v.identity());
            return;
        }
        case K::dict: {
            const auto& dict = v.as_dict();
            if (dict.empty()) {
                out += "{}";
                return;
            }
            enter();
            out += "{";
            bool first = true;
            for (const auto& e : dict) {
                out += first ? inner : "," + inner;
                first = false;
                // JSON keys are strings, so the other kinds are spelled out and quoted. Keys that
                // become alike, such as 1 and the text "1", are not merged; each entry is written.
                switch (e.key.kind()) {
                    case K::text:
                        json_string(e.key.as_text(), out);
                        break;
                    case K::floating:
                        json_string(json_float(e.key.as_float()), out);
                        break;
                    case K::boolean:
                        out += e.key.as_bool() ? "\"true\"" : "\"false\"";
                        break;
                    case K::none:
                        out += "\"null\"";
                        break;
                    case K::integer:
                        out += "\"" + py::str(e.key.as_int()) + "\"";
                        break;
                    default:
                        throw std::invalid_argument(
                            std::string("keys must be str, int, float, bool or None, not ") +
                            e.key.type_name());
                }
                out += ": ";
                json_text(e.value, out, level + 1, open);
            }
            out += outer + "}";
            open.erase(v.identity());
            return;
        }
        default:
            throw std::invalid_argument(std::string("Object of type ") + v.type_name() +
                                        " is not JSON serializable");
    }
}

}  // namespace

// Naming a class again changes nothing. Only the bare name is stored; the modules it may come from
// are fixed in class_allowed.
void allow_class(std::string_view name) {
    std::lock_guard lock(classes_mutex);
    classes().emplace(name);
}

bool class_allowed(std::string_view module, std::string_view name) {
    // Tested before the lock is taken, so names from other modules cost no locking.
    if (module != "__main__" && module != "gravindor") return false;
    std::lock_guard lock(classes_mutex);
    return classes().find(name) != classes().end();
}

std::string dumps(const PyValue& value) {
    return Writer().run(value);
}

void write_file(const std::filesystem::path& path, const PyValue& value) {
    // The bytes are complete before the file is touched, so a value that dumps refuses leaves the
    // old file alone.
    replace_file::write(path, dumps(value));
}

std::optional<std::string> leading_text(std::string_view head, std::string_view key) {
    // The read position shared by the lambdas below. It stays at or under head.size(), so the
    // remaining length cannot wrap below zero.
    std::size_t at = 0;
    // Reads a little-endian number and moves past it, or returns nothing and stays put when head
    // ends too soon.
    auto number = [&](std::size_t bytes) -> std::optional<std::uint64_t> {
        if (head.size() - at < bytes) return std::nullopt;
        std::uint64_t n = 0;
        for (std::size_t i = bytes; i-- > 0;) n = (n << 8) | static_cast<unsigned char>(head[at + i]);
        at += bytes;
        return n;
    };
    // The memo marks a writer puts after each value, which say nothing of the value.
    auto skip_memo = [&] {
        // 0x94 has no argument, 'q' a one-byte index and 'r' a four-byte one. A mark cut off by
        // the end of head is left standing, and the next read then fails.
        for (;;) {
            if (at >= head.size()) return;
            const auto op = static_cast<unsigned char>(head[at]);
            if (op == 0x94) {
                ++at;
            } else if (op == 'q' && head.size() - at >= 2) {
                at += 2;
            } else if (op == 'r' && head.size() - at >= 5) {
                at += 5;
            } else {
                return;
            }
        }
    };
    auto text = [&]() -> std::optional<std::string> {
        if (at >= head.size()) return std::nullopt;
        const auto op = static_cast<unsigned char>(head[at++]);
        // Only the three Unicode text opcodes are accepted. A reference into the memo, a number or
        // a container gives nothing.
        std::optional<std::uint64_t> length = op == 0x8c   ? number(1)
                                              : op == 'X'  ? number(4)
                                              : op == 0x8d ? number(8)
                                                           : std::nullopt;
        // head may stop in the middle of the text; a part of it is not returned.
        if (!length || head.size() - at < *length) return std::nullopt;
        std::string out(head.substr(at, static_cast<std::size_t>(*length)));
        at += static_cast<std::size_t>(*length);
        skip_memo();
        return out;
    };
    if (head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0x80) at = 2;
    // The frame length is only stepped over, not compared, since head is expected to hold just the
    // beginning of the stream.
    if (at < head.size() && static_cast<unsigned char>(head[at]) == 0x95) {
        ++at;
        if (!number(8)) return std::nullopt;
    }
    // A dictionary with the text "a" under key "a" would start with } 94 8c 01 61 94 after the
    // frame header: the dictionary, its memo mark, the key and the key's mark.
    if (at >= head.size() || head[at] != '}') return std::nullopt;
    ++at;
    skip_memo();
    // A dictionary of one entry is written without the mark before its items.
    if (at < head.size() && head[at] == '(') ++at;
    const std::optional<std::string> first = text();
    if (!first || *first != key) return std::nullopt;
    std::optional<std::string> value = text();
    if (!value || !py::is_utf8(*value)) return std::nullopt;
    return value;
}

std::string to_json_text(const PyValue& value) {
    std::string out;
    // One set per call, so nothing is left over from a conversion that threw partway.
    std::unordered_set<const void*> open;
    json_text(value, out, 0, open);
    return out;
}

}  // namespace pickle

namespace pickle {
namespace {
const state_record::Register pickle_kept_state =
    GRAVINDOR_STATE_KEPT("pickle::(anonymous namespace)::", "a lock, which nothing may reset while it could be held", classes_mutex);
}  // namespace
}  // namespace pickle
