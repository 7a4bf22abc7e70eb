/*
 * Implements a Python-like value: a kind tag with either a number held in place or a shared
 * pointer to text, bytes or a container node. Container nodes are linked into one registry under a
 * mutex, and reference counting frees them through release, which turns nested destruction into a
 * loop. collect_cycles walks the registry for groups that only hold each other and empties them,
 * so that counting can finish the job. Dict keeps entries in insertion order beside a hash index
 * and Set stores its items as keys of such a table, so values that compare equal must also hash
 * alike.
 */
#include "base/pyvalue.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "base/pyrules.h"
#include "base/state_record.h"

namespace {

// Values nest as deep as a file makes them; comparing, hashing and printing recurse, and stop here with
// an error instead of running out of stack.
constexpr int max_recursion = 2000;

// Counts one level of nesting for as long as it lives. Depth 2000 still passes; entering level
// 2001 throws.
struct DepthGuard {
    explicit DepthGuard(int& depth) : depth_(depth) {
        if (++depth_ > max_recursion) {
            // The destructor does not run for an object whose constructor throws, so the step is
            // undone here. Otherwise a thread that caught the error would keep a counter that is
            // one too high.
            --depth_;
            throw std::runtime_error("value nested too deeply");
        }
    }
    ~DepthGuard() { --depth_; }
    int& depth_;
};

// Shared by printing, comparing, hashing and the JSON conversions, since they call each other:
// comparing two dicts looks keys up, which hashes them, and both count toward the same limit. Per
// thread, because each thread has its own stack.
thread_local int recursion_depth = 0;

// Null while this thread is freeing nothing; otherwise it points at the pending list of the
// outermost release, which is a local variable there. It must be null again before that release
// returns.
thread_local std::vector<PyValue>* graveyard = nullptr;

// An object counts because its attributes are a dict. A new kind that can contain other values has
// to be added here, or cycle collection will miss its references and release will free it by
// recursion.
bool holds_children(const PyValue& v) {
    switch (v.kind()) {
        case PyValue::Kind::list:
        case PyValue::Kind::tuple:
        case PyValue::Kind::dict:
        case PyValue::Kind::set:
        case PyValue::Kind::frozenset:
        case PyValue::Kind::object:
            return true;
        default:
            return false;
    }
}

// Spreads every input bit over the whole word, which the index needs because it uses only the low
// bits of a hash. Each step can be undone (the multipliers are odd), so two different inputs never
// give the same result.
uint64_t mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// Every container lives in a node that is linked into one registry, so that collect_cycles can find
// containers that only reference each other.
struct NodeBase {
    NodeBase* prev = nullptr;
    NodeBase* next = nullptr;
    // Tells each_child which node type to cast to, as nodes have no virtual functions. It does not
    // separate list from tuple or set from frozenset; that difference is only in the PyValue's
    // kind.
    enum class Type : uint8_t { list, dict, set, object } type;
    constexpr explicit NodeBase(Type t) : type(t) {}
};

// Serves tuples as well: tuple() builds a list and changes the kind, so both kinds must be cast to
// this type.
struct ListNode : NodeBase {
    ListNode() : NodeBase(Type::list) {}
    PyValue::List items;
};
struct DictNode : NodeBase {
    DictNode() : NodeBase(Type::dict) {}
    PyValue::Dict dict;
};
// Serves frozensets as well, in the same way as ListNode serves tuples.
struct SetNode : NodeBase {
    SetNode() : NodeBase(Type::set) {}
    PyValue::Set set;
};
struct ObjectNode : NodeBase {
    ObjectNode() : NodeBase(Type::object) {}
    PyValue::Object obj;
};

// Guards the links between nodes, not what the nodes contain. It is not recursive, and freeing a
// container takes it in unlink, so no PyValue that might be the last holder of a container may be
// dropped while it is held.
std::mutex registry_mutex;
// The fixed point of a circular list, not a real list node: walks start after it and stop on
// reaching it, and it must never be cast to ListNode. Its constexpr constructor sets it up before
// any dynamic initialization, so containers built by other static objects can already be linked.
NodeBase registry_head(NodeBase::Type::list);

void link(NodeBase* n) {
    std::lock_guard lock(registry_mutex);
    // The ring is closed on first use. From then on next is never null, which is how
    // collect_garbage tells that no container was ever made.
    if (registry_head.next == nullptr) registry_head.next = registry_head.prev = &registry_head;
    n->next = registry_head.next;
    n->prev = &registry_head;
    registry_head.next->prev = n;
    registry_head.next = n;
}

// Needs no test for the ends of the list: with the head in the ring, a linked node has a neighbour
// on both sides.
void unlink(NodeBase* n) {
    std::lock_guard lock(registry_mutex);
    n->prev->next = n->next;
    n->next->prev = n->prev;
}

}  // namespace

// Gives the free functions here a way to a PyValue's private pointer and tables. Its casts trust
// the kind tag, so callers check the kind first.
struct PyValueAccess {
    static NodeBase* base_of(const PyValue& v) {
        // The pointer was stored as void* from the concrete node type, so it must be cast back to
        // exactly that type before it becomes a NodeBase*. Casting void* straight to NodeBase*
        // would rest on the base lying at offset zero.
        void* p = v.ptr_.get();
        if (p == nullptr) return nullptr;
        switch (v.kind()) {
            case PyValue::Kind::list:
            case PyValue::Kind::tuple:
                return static_cast<ListNode*>(p);
            case PyValue::Kind::dict:
                return static_cast<DictNode*>(p);
            case PyValue::Kind::set:
            case PyValue::Kind::frozenset:
                return static_cast<SetNode*>(p);
            case PyValue::Kind::object:
                return static_cast<ObjectNode*>(p);
            default:
                return nullptr;
        }
    }
    static long use_count(const PyValue& v) { return v.ptr_.use_count(); }

    // Calls f on every child value of the node that may itself hold children.
    template <class F>
    static void each_child(NodeBase* n, F&& f) {
        // Passes children by reference and makes no copy. A copy would raise the use count that
        // collect_garbage compares, and garbage would look as if it were held from outside.
        auto visit = [&](PyValue& v) {
            if (holds_children(v) && v.ptr_) f(v);
        };
        switch (n->type) {
            case NodeBase::Type::list:
                for (auto& v : static_cast<ListNode*>(n)->items) visit(v);
                break;
            case NodeBase::Type::dict:
                for (auto& e : static_cast<DictNode*>(n)->dict.entries_) {
                    visit(e.key);
                    visit(e.value);
                }
                break;
            case NodeBase::Type::set:
                for (auto& e : static_cast<SetNode*>(n)->set.table_.entries_) visit(e.key);
                break;
            case NodeBase::Type::object:
                // The attributes are one dict value, so an object has at most one child; what the
                // dict holds is reached through the dict's own node.
                visit(static_cast<ObjectNode*>(n)->obj.attrs);
                break;
        }
    }

    // Leaves None where each child was, while a dict's or set's index and stored hashes stay as
    // they were. Such a table can no longer be searched, so this is only for nodes about to die.
    static void give_children(NodeBase* n, std::vector<PyValue>& out) {
        each_child(n, [&](PyValue& v) { out.push_back(std::move(v)); });
    }

    // Containers are freed without recursion: a dying container hands its child containers to a list
    // that the outermost release works through, so a long chain of nested lists cannot exhaust the stack.
    // Out of line: inlined into shared_ptr's constructor, GCC 12 sees false array-bounds faults in it.
    template <class Node>
    [[gnu::noinline]] static void release(Node* node) {
        // Must come first: once unlinked, the node cannot be found by a collection on another
        // thread while its children are moved out and it is deleted.
        unlink(node);
        // A release is already running further up this thread's stack. The children go to its list
        // and this call ends, so the depth stays constant however long the chain is.
        if (graveyard != nullptr) {
            give_children(node, *graveyard);
            delete node;
            return;
        }
        std::vector<PyValue> pending;
        graveyard = &pending;
        give_children(node, pending);
        delete node;
        while (!pending.empty()) {
            // The value is taken out and the list shortened before the value dies at the end of
            // the loop body. Its death may call release again, which appends to pending, and that
            // must not happen in the middle of pop_back.
            PyValue last = std::move(pending.back());
            pending.pop_back();
        }
        graveyard = nullptr;
    }

    template <class Node>
    static std::shared_ptr<void> make() {
        Node* node = new Node();
        // Linked before the shared_ptr exists, because the deleter unlinks: if allocating the
        // control block fails, shared_ptr calls the deleter on the node at once.
        link(node);
        // shared_ptr<void> forgets the node type, so the deleter carries it and the right
        // destructor runs.
        return std::shared_ptr<void>(node, [](void* p) { release(static_cast<Node*>(p)); });
    }

    static PyValue build(PyValue::Kind kind, std::shared_ptr<void> ptr) {
        return PyValue(kind, std::move(ptr));
    }
    static ListNode& list(const PyValue& v) { return *static_cast<ListNode*>(v.ptr_.get()); }
    static DictNode& dict(const PyValue& v) { return *static_cast<DictNode*>(v.ptr_.get()); }
    static SetNode& set(const PyValue& v) { return *static_cast<SetNode*>(v.ptr_.get()); }
    static ObjectNode& object(const PyValue& v) { return *static_cast<ObjectNode*>(v.ptr_.get()); }
};

namespace {

// Frees the containers that only other containers hold: the cycles that counting references never frees.
size_t collect_garbage() {
    // Declared outside the locked block so that it outlives the lock. The references moved into it
    // may be the last ones, and dropping those calls unlink, which takes the same mutex.
    std::vector<PyValue> freed;
    size_t count = 0;
    {
        std::lock_guard lock(registry_mutex);
        if (registry_head.next == nullptr) return 0;
        // A container is held from outside the containers when it has more references than the
        // containers hold; everything such a container reaches is alive, the rest is garbage.
        std::unordered_map<NodeBase*, std::pair<long, long>> refs;  // internal references, use count
        // First pass: count how often containers refer to each container. A list that contains
        // itself and is also held by a variable gets 1 internal reference against a use count of
        // 2; once the variable is gone, it is 1 against 1.
        for (NodeBase* n = registry_head.next; n != &registry_head; n = n->next) {
            PyValueAccess::each_child(n, [&](PyValue& c) {
                auto& r = refs[PyValueAccess::base_of(c)];
                ++r.first;
                r.second = PyValueAccess::use_count(c);
            });
        }
        std::unordered_set<NodeBase*> alive;
        std::vector<NodeBase*> work;
        for (NodeBase* n = registry_head.next; n != &registry_head; n = n->next) {
            auto it = refs.find(n);
            // A node missing from refs is in no container, so whoever keeps it alive is outside.
            // One with more uses than internal references has an outside holder too. Both are
            // starting points for the marking.
            if (it == refs.end() || it->second.second > it->second.first) {
                alive.insert(n);
                work.push_back(n);
            }
        }
        while (!work.empty()) {
            NodeBase* n = work.back();
            work.pop_back();
            PyValueAccess::each_child(n, [&](PyValue& c) {
                NodeBase* child = PyValueAccess::base_of(c);
                // insert reports whether the node is new, so each one enters the work list at most
                // once and the walk ends even on a live cycle.
                if (alive.insert(child).second) work.push_back(child);
            });
        }
        for (NodeBase* n = registry_head.next; n != &registry_head; n = n->next) {
            if (alive.count(n)) continue;
            ++count;
            // Every reference to a garbage node sits in some garbage node, so after this loop all
            // of them are in freed. The nodes themselves stay linked and allocated until freed is
            // cleared, which keeps the walk over next valid.
            PyValueAccess::give_children(n, freed);
        }
    }
    // Dropping the references outside the lock lets the nodes unlink themselves.
    freed.clear();
    return count;
}

}  // namespace

PyValue::PyValue(std::string text)
    : kind_(Kind::text), ptr_(std::make_shared<std::string>(std::move(text))) {}

PyValue PyValue::bytes(std::string data) {
    return PyValue(Kind::bytes, std::make_shared<std::string>(std::move(data)));
}

// The source becomes None rather than a list or text with a null pointer, which the accessors
// would dereference. Being noexcept lets a growing vector move its values instead of copying them.
PyValue::PyValue(PyValue&& other) noexcept
    : kind_(other.kind_), num_(other.num_), ptr_(std::move(other.ptr_)) {
    other.kind_ = Kind::none;
    other.num_ = 0;
}

PyValue& PyValue::operator=(PyValue&& other) noexcept {
    // Without this test, moving a value onto itself would reset it to None.
    if (this != &other) {
        kind_ = other.kind_;
        num_ = other.num_;
        ptr_ = std::move(other.ptr_);
        other.kind_ = Kind::none;
        other.num_ = 0;
    }
    return *this;
}

PyValue PyValue::list(List items) {
    PyValue v(Kind::list, PyValueAccess::make<ListNode>());
    PyValueAccess::list(v).items = std::move(items);
    return v;
}

// A new node reaches only this one value before it is returned, so changing the kind afterwards
// affects nobody else.
PyValue PyValue::tuple(List items) {
    PyValue v = list(std::move(items));
    v.kind_ = Kind::tuple;
    return v;
}

PyValue PyValue::dict() {
    return PyValue(Kind::dict, PyValueAccess::make<DictNode>());
}

// Adding goes through the hash table, so equal items collapse to one and an unhashable item, such
// as a list, throws.
PyValue PyValue::set(const List& items) {
    PyValue v(Kind::set, PyValueAccess::make<SetNode>());
    for (const auto& item : items) v.as_set().add(item);
    return v;
}

PyValue PyValue::frozenset(const List& items) {
    PyValue v = set(items);
    v.kind_ = Kind::frozenset;
    return v;
}

// The dict is required because the printing, comparing and walking of objects take attrs as one
// dict value. It is tested before a node is made.
PyValue PyValue::object(std::string module, std::string name, PyValue attrs) {
    if (!attrs.is_dict()) throw std::invalid_argument("object attributes must be a dict");
    PyValue v(Kind::object, PyValueAccess::make<ObjectNode>());
    PyValueAccess::object(v).obj = Object{std::move(module), std::move(name), std::move(attrs)};
    return v;
}

const char* PyValue::type_name() const noexcept {
    switch (kind_) {
        case Kind::none:
            return "NoneType";
        case Kind::boolean:
            return "bool";
        case Kind::integer:
            return "int";
        case Kind::floating:
            return "float";
        case Kind::text:
            return "str";
        case Kind::bytes:
            return "bytes";
        case Kind::list:
            return "list";
        case Kind::tuple:
            return "tuple";
        case Kind::dict:
            return "dict";
        case Kind::set:
            return "set";
        case Kind::frozenset:
            return "frozenset";
        case Kind::object:
            return "object";
    }
    return "?";
}

void PyValue::wrong_kind(const char* wanted) const {
    throw std::invalid_argument(std::string("expected ") + wanted + ", found " + type_name());
}

bool PyValue::as_bool() const {
    if (!is_bool()) wrong_kind("bool");
    return int_() != 0;
}

// Accepts a bool as well, as Python does, and gives its stored number.
int64_t PyValue::as_int() const {
    if (!is_int() && !is_bool()) wrong_kind("int");
    return int_();
}

// An int is converted, so magnitudes above 2^53 may be rounded; equal() compares an int with a
// float on its own path for that reason.
double PyValue::as_float() const {
    if (is_float()) return std::bit_cast<double>(num_);
    if (!is_int() && !is_bool()) wrong_kind("float");
    return static_cast<double>(int_());
}

const std::string& PyValue::as_text() const {
    if (!is_text()) wrong_kind("str");
    return *static_cast<const std::string*>(ptr_.get());
}

const std::string& PyValue::as_bytes() const {
    if (!is_bytes()) wrong_kind("bytes");
    return *static_cast<const std::string*>(ptr_.get());
}

// Gives a changeable reference even from a const value: const covers the handle, not the shared
// node. A change shows in every value that points at the same node.
PyValue::List& PyValue::as_list() const {
    if (!is_list()) wrong_kind("list");
    return PyValueAccess::list(*this).items;
}

const PyValue::List& PyValue::as_tuple() const {
    if (!is_tuple()) wrong_kind("tuple");
    return PyValueAccess::list(*this).items;
}

const PyValue::List& PyValue::items() const {
    if (!is_list() && !is_tuple()) wrong_kind("list or tuple");
    return PyValueAccess::list(*this).items;
}

PyValue::Dict& PyValue::as_dict() const {
    if (!is_dict()) wrong_kind("dict");
    return PyValueAccess::dict(*this).dict;
}

// Must accept frozensets too, since truthy, repr and hash call it for both kinds. The reference is
// changeable, so callers must not alter a frozenset that serves as a key: its stored hash would no
// longer match.
PyValue::Set& PyValue::as_set() const {
    if (!is_set()) wrong_kind("set");
    return PyValueAccess::set(*this).set;
}

PyValue::Object& PyValue::as_object() const {
    if (!is_object()) wrong_kind("object");
    return PyValueAccess::object(*this).obj;
}

bool PyValue::truthy() const {
    switch (kind_) {
        case Kind::none:
            return false;
        case Kind::boolean:
        case Kind::integer:
            return int_() != 0;
        case Kind::floating:
            // -0.0 compares equal to 0.0 and is false; nan differs from 0.0 and is true.
            return std::bit_cast<double>(num_) != 0.0;
        case Kind::text:
        case Kind::bytes:
            return !static_cast<const std::string*>(ptr_.get())->empty();
        case Kind::list:
        case Kind::tuple:
            return !items().empty();
        case Kind::dict:
            return !as_dict().empty();
        case Kind::set:
        case Kind::frozenset:
            return !as_set().empty();
        case Kind::object:
            return true;
    }
    return true;
}

namespace {

std::string bytes_repr(const std::string& b) {
    bool single = b.find('\'') != std::string::npos;
    bool dbl = b.find('"') != std::string::npos;
    // Double quotes are used only when the data holds ' and no \". With both present the quote is
    // ' and each ' inside is escaped, while the \" stays bare.
    char quote = single && !dbl ? '"' : '\'';
    std::string out = "b";
    out += quote;
    char buf[8];
    for (char ch : b) {
        // char may be signed; without the cast a byte such as 0xE9 would be negative, fall under
        // the 0x20 test and print with sign-extended digits instead of \xe9.
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == static_cast<unsigned char>(quote) || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c >= 0x7F) {
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += ch;
        }
    }
    out += quote;
    return out;
}

// open holds the containers being printed on the path from the root to v. Meeting one again means
// a cycle, and a short mark is printed in its place: a list that holds only itself gives [[...]].
void repr_into(const PyValue& v, std::string& out, std::unordered_set<const void*>& open) {
    DepthGuard guard(recursion_depth);
    using K = PyValue::Kind;
    auto seq = [&](const PyValue::List& items, const char* lo, const char* hi) {
        out += lo;
        for (size_t i = 0; i < items.size(); ++i) {
            if (i) out += ", ";
            repr_into(items[i], out, open);
        }
        out += hi;
    };
    auto reentered = [&](const char* shown) {
        if (open.count(v.identity())) {
            out += shown;
            return true;
        }
        open.insert(v.identity());
        return false;
    };
    switch (v.kind()) {
        case K::none:
            out += "None";
            return;
        case K::boolean:
            out += v.as_bool() ? "True" : "False";
            return;
        case K::integer:
            out += py::str(v.as_int());
            return;
        case K::floating:
            out += py::repr(v.as_float());
            return;
        case K::text:
            out += py::repr_text(v.as_text());
            return;
        case K::bytes:
            out += bytes_repr(v.as_bytes());
            return;
        case K::list:
            if (reentered("[...]")) return;
            seq(v.items(), "[", "]");
            break;
        case K::tuple:
            if (v.items().size() == 1) {
                // A one-item tuple needs the comma, as in (1,), because (1) is just the number in
                // Python.
                out += "(";
                repr_into(v.items()[0], out, open);
                out += ",)";
            } else {
                seq(v.items(), "(", ")");
            }
            // Tuples are never entered in open, so they return without reaching the erase at the
            // end. A cycle that runs through a tuple is cut at the list or dict it also passes
            // through.
            return;
        case K::dict: {
            if (reentered("{...}")) return;
            out += "{";
            bool first = true;
            for (const auto& e : v.as_dict()) {
                if (!first) out += ", ";
                first = false;
                repr_into(e.key, out, open);
                out += ": ";
                repr_into(e.value, out, open);
            }
            out += "}";
            break;
        }
        case K::set:
        case K::frozenset: {
            const bool frozen = v.kind() == K::frozenset;
            const char* name = frozen ? "frozenset" : "set";
            if (reentered(frozen ? "frozenset(...)" : "set(...)")) return;
            auto values = v.as_set().values();
            // An empty set prints as set(), because {} is the empty dict.
            if (values.empty()) {
                out += name;
                out += "()";
            } else {
                if (frozen) out += "frozenset(";
                seq(values, "{", "}");
                if (frozen) out += ")";
            }
            break;
        }
        case K::object: {
            const auto& obj = v.as_object();
            // The attributes are not printed, so an object that refers back to itself ends here.
            out += "<" + obj.module + "." + obj.name + " object>";
            return;
        }
    }
    // Taken off the path again so that a container which merely appears twice prints in full both
    // times: with x = [1], [x, x] gives [[1], [1]].
    open.erase(v.identity());
}

bool equal(const PyValue& a, const PyValue& b) {
    using K = PyValue::Kind;
    // One shared node equals itself without a look inside. This lets a list that contains itself
    // be compared with itself, and makes a list holding nan equal to itself although nan != nan.
    if (a.identity() != nullptr && a.identity() == b.identity()) return true;
    if (a.is_number() && b.is_number()) {
        if (a.is_float() || b.is_float()) {
            if (a.is_float() && b.is_float()) return a.as_float() == b.as_float();
            double f = a.is_float() ? a.as_float() : b.as_float();
            int64_t i = a.is_float() ? b.as_int() : a.as_int();
            // Exact comparison: 2^53 + 1 is not equal to the float 2^53.
            if (!(f >= -9223372036854775808.0 && f < 9223372036854775808.0) || f != std::trunc(f))
                return false;
            // The range test has already turned away nan, the infinities and 2^63, for which this
            // cast would be undefined. The upper bound is exclusive because 2^63 is one more than
            // the largest int64.
            return static_cast<int64_t>(f) == i;
        }
        return a.as_int() == b.as_int();
    }
    // Comes before the kind test so that a set can equal a frozenset. Items are distinct within a
    // set, so equal sizes and one-way containment are enough.
    if (a.is_set() && b.is_set()) {
        const auto& sa = a.as_set();
        const auto& sb = b.as_set();
        if (sa.size() != sb.size()) return false;
        for (const auto& item : sa.values()) {
            if (!sb.contains(item)) return false;
        }
        return true;
    }
    if (a.kind() != b.kind()) return false;
    DepthGuard guard(recursion_depth);
    switch (a.kind()) {
        case K::none:
            return true;
        case K::text:
            return a.as_text() == b.as_text();
        case K::bytes:
            return a.as_bytes() == b.as_bytes();
        case K::list:
        case K::tuple: {
            const auto& x = a.items();
            const auto& y = b.items();
            if (x.size() != y.size()) return false;
            for (size_t i = 0; i < x.size(); ++i) {
                if (!equal(x[i], y[i])) return false;
            }
            return true;
        }
        case K::dict: {
            const auto& x = a.as_dict();
            const auto& y = b.as_dict();
            if (x.size() != y.size()) return false;
            for (const auto& e : x) {
                // Looks up by key, so the order of entries does not matter: {1: 2, 3: 4} equals
                // {3: 4, 1: 2}.
                const PyValue* other = y.find(e.key);
                if (other == nullptr || !equal(e.value, *other)) return false;
            }
            return true;
        }
        case K::object: {
            const auto& x = a.as_object();
            const auto& y = b.as_object();
            return x.module == y.module && x.name == y.name && equal(x.attrs, y.attrs);
        }
        default:
            return false;
    }
}

}  // namespace

std::string PyValue::repr() const {
    std::string out;
    std::unordered_set<const void*> open;
    repr_into(*this, out, open);
    return out;
}

bool operator==(const PyValue& a, const PyValue& b) {
    return equal(a, b);
}

size_t PyValue::collect_cycles() {
    return collect_garbage();
}

// Must stay in step with equal(): whatever compares equal has to hash alike, or a Dict could hold
// two equal keys. Lists, dicts, sets and objects throw, and so does a tuple that contains one.
size_t PyValue::hash() const {
    switch (kind_) {
        case Kind::none:
            return 0x6e6f6e65u;
        case Kind::boolean:
        case Kind::integer:
            return mix(num_);
        case Kind::floating: {
            // Equal numbers hash alike: a float with an integer value hashes as that integer.
            const double f = std::bit_cast<double>(num_);
            if (f >= -9223372036854775808.0 && f < 9223372036854775808.0 && f == std::trunc(f)) {
                // 1.0 hashes as the integer 1, and -0.0 becomes 0 in the cast, so it meets both
                // 0.0 and the integer 0. Fractions, nan and values beyond int64 hash by their
                // bits.
                return mix(static_cast<uint64_t>(static_cast<int64_t>(f)));
            }
            return mix(num_);
        }
        case Kind::text:
            return std::hash<std::string_view>{}(as_text());
        case Kind::bytes:
            return mix(std::hash<std::string_view>{}(as_bytes()) ^ 0x62797465u);
        case Kind::tuple: {
            DepthGuard guard(recursion_depth);
            uint64_t h = 0x7475706cu;
            // Each step feeds on the one before, so the order of items counts: (1, 2) and (2, 1)
            // hash differently as a rule.
            for (const auto& item : items()) h = mix(h ^ item.hash());
            return h;
        }
        case Kind::frozenset: {
            DepthGuard guard(recursion_depth);
            uint64_t h = 0x66726f7au;
            // Addition gives the same sum in any order, which is needed because equal frozensets
            // may have been filled in different orders.
            for (const auto& item : as_set().values()) h += mix(item.hash());
            return mix(h);
        }
        default:
            throw std::invalid_argument(std::string("unhashable type: '") + type_name() + "'");
    }
}

PyValue PyValue::from_json(const Json& json) {
    switch (json.type()) {
        case Json::value_t::null:
            return PyValue();
        case Json::value_t::boolean:
            return PyValue(json.get<bool>());
        case Json::value_t::number_integer:
            return PyValue(json.get<int64_t>());
        case Json::value_t::number_unsigned:
            return PyValue(json.get<uint64_t>());
        case Json::value_t::number_float:
            return PyValue(json.get<double>());
        case Json::value_t::string:
            return PyValue(json.get<std::string>());
        case Json::value_t::array: {
            DepthGuard guard(recursion_depth);
            List items;
            items.reserve(json.size());
            for (const auto& item : json) items.push_back(from_json(item));
            return list(std::move(items));
        }
        case Json::value_t::object: {
            DepthGuard guard(recursion_depth);
            PyValue d = dict();
            for (const auto& [k, item] : json.items()) d.as_dict().set(PyValue(k), from_json(item));
            return d;
        }
        case Json::value_t::binary:
            return bytes(std::string(json.get_binary().begin(), json.get_binary().end()));
        default:
            throw std::invalid_argument("JSON value has no Python form");
    }
}

// Not a full inverse of from_json: a tuple becomes an array and reads back as a list, and non-text
// keys become text. Bytes, sets and objects throw.
Json PyValue::to_json() const {
    switch (kind_) {
        case Kind::none:
            return nullptr;
        case Kind::boolean:
            return as_bool();
        case Kind::integer:
            return int_();
        case Kind::floating:
            return std::bit_cast<double>(num_);
        case Kind::text:
            return as_text();
        case Kind::list:
        case Kind::tuple: {
            DepthGuard guard(recursion_depth);
            Json out = Json::array();
            for (const auto& item : items()) out.push_back(item.to_json());
            return out;
        }
        case Kind::dict: {
            DepthGuard guard(recursion_depth);
            Json out = Json::object();
            // The object's own find is a walk over its keys: the keys already taken are looked up in
            // an index instead, so a dictionary of any size converts in one pass. Two keys of one
            // text (7 and "7") leave the later value under the first, as assigning them in turn does.
            auto& entries = static_cast<Json::object_t::Container&>(out.get_ref<Json::object_t&>());
            entries.reserve(as_dict().size());
            std::unordered_map<std::string, std::size_t> taken;
            taken.reserve(as_dict().size());
            for (const auto& e : as_dict()) {
                std::string key;
                switch (e.key.kind()) {
                    case Kind::text:
                        key = e.key.as_text();
                        break;
                    case Kind::integer:
                        key = py::str(e.key.as_int());
                        break;
                    case Kind::floating:
                        key = py::repr(e.key.as_float());
                        break;
                    case Kind::boolean:
                        key = e.key.as_bool() ? "true" : "false";
                        break;
                    case Kind::none:
                        key = "null";
                        break;
                    default:
                        throw std::invalid_argument(
                            std::string("JSON keys must be str, int, float, bool or None, not ") +
                            e.key.type_name());
                }
                Json value = e.value.to_json();
                // entries.size() is the position the pair is about to take. try_emplace copies the
                // key into the index, so the original can still be moved into the entry.
                const auto [at, fresh] = taken.try_emplace(key, entries.size());
                if (fresh)
                    entries.emplace_back(std::move(key), std::move(value));
                else
                    entries[at->second].second = std::move(value);
            }
            return out;
        }
        default:
            throw std::invalid_argument(std::string("Object of type ") + type_name() +
                                        " is not JSON serializable");
    }
}

// Linear probing over a table whose size is a power of two, so the mask replaces a modulo. Slots
// hold position + 1, with 0 for empty. The search ends because set and rebuild_index keep more
// than half of the slots empty.
size_t PyValue::Dict::locate(const PyValue& key, size_t hash) const {
    if (slots_.empty()) return SIZE_MAX;
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        uint32_t slot = slots_[i];
        if (slot == 0) return SIZE_MAX;
        const Entry& e = entries_[slot - 1];
        // The stored hashes are compared first, so the possibly deep key comparison runs only for
        // likely matches.
        if (e.hash == hash && e.key == key) return slot - 1;
    }
}

// Picks the smallest power of two, at least 8, that holds twice the entries plus 2: 3 entries fit
// in 8 slots, while 4 need 10 and get 16. Stored hashes are reused, so no key is hashed or
// compared.
void PyValue::Dict::rebuild_index() {
    size_t cap = 8;
    while (cap < entries_.size() * 2 + 2) cap *= 2;
    slots_.assign(cap, 0);
    const size_t mask = cap - 1;
    for (size_t pos = 0; pos < entries_.size(); ++pos) {
        size_t i = entries_[pos].hash & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = static_cast<uint32_t>(pos + 1);
    }
}

// The pointer leads into the entries vector, so adding or erasing a key may leave it dangling. An
// unhashable key throws instead of giving null.
PyValue* PyValue::Dict::find(const PyValue& key) {
    size_t pos = locate(key, key.hash());
    return pos == SIZE_MAX ? nullptr : &entries_[pos].value;
}

const PyValue* PyValue::Dict::find(const PyValue& key) const {
    size_t pos = locate(key, key.hash());
    return pos == SIZE_MAX ? nullptr : &entries_[pos].value;
}

const PyValue& PyValue::Dict::at(const PyValue& key) const {
    const PyValue* found = find(key);
    if (found == nullptr) throw std::out_of_range("key not found: " + key.repr());
    return *found;
}

// A missing key is added with None, as the caller needs something to assign to. set appends new
// entries, so back() is the one just made.
PyValue& PyValue::Dict::operator[](const PyValue& key) {
    size_t h = key.hash();
    size_t pos = locate(key, h);
    if (pos != SIZE_MAX) return entries_[pos].value;
    set(key, PyValue());
    return entries_.back().value;
}

void PyValue::Dict::set(const PyValue& key, PyValue value) {
    size_t h = key.hash();
    size_t pos = locate(key, h);
    if (pos != SIZE_MAX) {
        // Only the value changes; the entry keeps its place and its first key, so setting 1.0
        // after 1 leaves the key 1.
        entries_[pos].value = std::move(value);
        return;
    }
    entries_.push_back(Entry{key, std::move(value), h});
    // Tested with the new entry already counted, so the first insertion, when there are no slots
    // yet, also comes this way and never reaches the mask below.
    if (entries_.size() * 2 + 2 > slots_.size()) {
        rebuild_index();
    } else {
        const size_t mask = slots_.size() - 1;
        size_t i = h & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = static_cast<uint32_t>(entries_.size());
    }
}

bool PyValue::Dict::erase(const PyValue& key) {
    size_t pos = locate(key, key.hash());
    if (pos == SIZE_MAX) return false;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
    // Every later entry has moved down by one and the slots hold positions, so the whole index is
    // renewed. This keeps insertion order but makes each erase cost time in proportion to the
    // size.
    rebuild_index();
    return true;
}

void PyValue::Dict::clear() {
    entries_.clear();
    // Must go together with the entries, or old slots would point past the end. With no slots,
    // locate answers at once and the next set builds a new index.
    slots_.clear();
}

// Returns copies in insertion order, so the result stays valid if the set changes afterwards.
std::vector<PyValue> PyValue::Set::values() const {
    std::vector<PyValue> out;
    out.reserve(table_.size());
    for (const auto& e : table_) out.push_back(e.key);
    return out;
}

namespace {
// Names every variable at namespace scope here that changes while the program runs.
const state_record::Register pyvalue_kept_state =
    GRAVINDOR_STATE_KEPT("(anonymous namespace)::",
                         "each thread's depth and graveyard of the value being taken apart, and the lock and "
                         "list of every live container, which the values themselves keep",
                         recursion_depth, graveyard, registry_mutex, registry_head);
}  // namespace
