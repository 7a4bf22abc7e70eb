// PyValue: one value of a save game or of the settings file, shaped as the Python data those files hold
// (none, bool, int, float, text, bytes, list, tuple, dict, set, frozenset and the game's own objects).
// A PyValue behaves like a Python reference: copying it shares the text, container or object, so data
// shared in a file stays shared and an edit through one path shows through the other. Equality compares
// values as Python does (1 == 1.0 == True). The pickle codec (base/pickle.h) reads and writes it.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/json.h"

class PyValue {
  public:
    enum class Kind : uint8_t {
        none,
        boolean,
        integer,
        floating,
        text,
        bytes,
        list,
        tuple,
        dict,
        set,
        frozenset,
        object
    };

    using List = std::vector<PyValue>;
    class Dict;
    class Set;
    struct Object;

    PyValue() noexcept = default;
    PyValue(std::nullptr_t) noexcept {}
    PyValue(bool b) noexcept : kind_(Kind::boolean), num_(b) {}
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) PyValue(T v)
        : kind_(Kind::integer), num_(static_cast<uint64_t>(checked_int(v))) {}
    PyValue(double d) noexcept : kind_(Kind::floating), num_(std::bit_cast<uint64_t>(d)) {}
    PyValue(std::string text);
    PyValue(std::string_view text) : PyValue(std::string(text)) {}
    PyValue(const char* text) : PyValue(std::string(text)) {}
    PyValue(const PyValue&) = default;
    PyValue& operator=(const PyValue&) = default;
    // A value moved from is none.
    PyValue(PyValue&& other) noexcept;
    PyValue& operator=(PyValue&& other) noexcept;

    static PyValue bytes(std::string data);
    static PyValue list(List items = {});
    static PyValue tuple(List items = {});
    static PyValue dict();
    static PyValue set(const List& items = {});
    static PyValue frozenset(const List& items = {});
    // An instance of one of the game's classes: its module ("__main__"), class name and attributes.
    static PyValue object(std::string module, std::string name, PyValue attrs = dict());

    Kind kind() const noexcept { return kind_; }
    const char* type_name() const noexcept;  // Python's name of the kind: "int", "list", ...
    bool is_none() const noexcept { return kind_ == Kind::none; }
    bool is_bool() const noexcept { return kind_ == Kind::boolean; }
    bool is_int() const noexcept { return kind_ == Kind::integer; }
    bool is_float() const noexcept { return kind_ == Kind::floating; }
    bool is_number() const noexcept { return is_bool() || is_int() || is_float(); }
    bool is_text() const noexcept { return kind_ == Kind::text; }
    bool is_bytes() const noexcept { return kind_ == Kind::bytes; }
    bool is_list() const noexcept { return kind_ == Kind::list; }
    bool is_tuple() const noexcept { return kind_ == Kind::tuple; }
    bool is_dict() const noexcept { return kind_ == Kind::dict; }
    bool is_set() const noexcept { return kind_ == Kind::set || kind_ == Kind::frozenset; }
    bool is_object() const noexcept { return kind_ == Kind::object; }

    // Accessors throw std::invalid_argument naming the kind found when the value is of another kind.
    bool as_bool() const;
    int64_t as_int() const;   // an int or a bool
    double as_float() const;  // a float, an int or a bool
    const std::string& as_text() const;
    const std::string& as_bytes() const;
    List& as_list() const;
    const List& as_tuple() const;
    const List& items() const;  // the elements of a list or a tuple
    Dict& as_dict() const;
    Set& as_set() const;  // a set or a frozenset
    Object& as_object() const;

    // The shared thing a text, bytes, container or object refers to (Python's `is`); null for plain
    // numbers, booleans and none.
    const void* identity() const noexcept { return ptr_.get(); }

    // bool(value) in Python.
    bool truthy() const;
    // repr(value) in Python; a container that holds itself shows as [...] / {...}.
    std::string repr() const;

    // Plain data to and from JSON: dicts become objects (keys as Python's json writes them: 7 -> "7",
    // True -> "true"), tuples become arrays; bytes, sets and objects throw std::invalid_argument.
    static PyValue from_json(const Json& json);
    Json to_json() const;

    friend bool operator==(const PyValue& a, const PyValue& b);

    // A hash consistent with ==; lists, dicts, sets and objects throw std::invalid_argument (unhashable).
    size_t hash() const;

    // Frees containers that only reference each other (a list holding itself, a map and a person that
    // point at each other) once nothing else holds them; reference counting alone never frees a cycle.
    // Call it after dropping a loaded save, while no other thread is changing values. Returns how many
    // containers were freed.
    static size_t collect_cycles();

  private:
    template <class T>
    static int64_t checked_int(T v) {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(int64_t)) {
            if (v > static_cast<T>(INT64_MAX)) throw std::overflow_error("integer beyond 64 bits");
        }
        return static_cast<int64_t>(v);
    }

    PyValue(Kind kind, std::shared_ptr<void> ptr) noexcept : kind_(kind), ptr_(std::move(ptr)) {}
    [[noreturn]] void wrong_kind(const char* wanted) const;
    friend struct PyValueAccess;

    int64_t int_() const noexcept { return static_cast<int64_t>(num_); }

    Kind kind_ = Kind::none;
    uint64_t num_ = 0;  // a bool, an int, or a float's bits
    std::shared_ptr<void> ptr_;
};

// An ordered dictionary with any hashable key, as Python's dict.
class PyValue::Dict {
  public:
    struct Entry {
        PyValue key;
        PyValue value;
        size_t hash;
    };

    size_t size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }
    PyValue* find(const PyValue& key);
    const PyValue* find(const PyValue& key) const;
    bool contains(const PyValue& key) const { return find(key) != nullptr; }
    const PyValue& at(const PyValue& key) const;  // std::out_of_range when missing
    PyValue& operator[](const PyValue& key);      // inserts none when missing
    // Inserts at the end, or replaces the value in place (the first key stays, as in Python).
    void set(const PyValue& key, PyValue value);
    bool erase(const PyValue& key);
    void clear();

    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

  private:
    friend struct PyValueAccess;
    size_t locate(const PyValue& key, size_t hash) const;
    void rebuild_index();

    std::vector<Entry> entries_;
    std::vector<uint32_t> slots_;  // 0 = empty, else entry position + 1
};

// A set (or frozenset) of hashable values, in insertion order.
class PyValue::Set {
  public:
    size_t size() const noexcept { return table_.size(); }
    bool empty() const noexcept { return table_.empty(); }
    bool contains(const PyValue& v) const { return table_.contains(v); }
    void add(const PyValue& v) { table_.set(v, PyValue()); }
    bool erase(const PyValue& v) { return table_.erase(v); }
    std::vector<PyValue> values() const;

  private:
    friend struct PyValueAccess;
    Dict table_;
};

struct PyValue::Object {
    std::string module;
    std::string name;
    PyValue attrs;  // a dict of attribute name to value
};
