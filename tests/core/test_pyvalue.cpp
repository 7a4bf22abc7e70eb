/*
 * Checks that PyValue follows Python in equality, hashing, dict order, repr, truthiness and JSON
 * conversion. Container values act as handles: copies share one container, and a change made
 * through `as_list`, `as_dict` or `as_object` shows in all of them. The later tests turn to depth
 * and lifetime, where long chains must be freed without recursion, deep walks must throw, and
 * cycles wait for `collect_cycles`. That count covers garbage left by earlier code in the process,
 * so a test that builds a cycle has to break or collect it.
 */
#include <gtest/gtest.h>

#include "base/pyvalue.h"

TEST(PyValue, numbers_compare_and_hash_across_kinds_as_in_python) {
    EXPECT_EQ(PyValue(1), PyValue(1.0));
    EXPECT_EQ(PyValue(true), PyValue(1));
    EXPECT_EQ(PyValue(false), PyValue(0.0));
    // Values that compare equal must hash equal, or a dict would file 1, 1.0 and true as separate
    // keys.
    EXPECT_EQ(PyValue(1).hash(), PyValue(1.0).hash());
    EXPECT_EQ(PyValue(true).hash(), PyValue(1).hash());
    // The float 2^53 is not the integer 2^53 + 1, though converting the integer would round it there.
    EXPECT_FALSE(PyValue(9007199254740993LL) == PyValue(9007199254740992.0));
    EXPECT_FALSE(PyValue(std::nan("")) == PyValue(std::nan("")));
    EXPECT_FALSE(PyValue("1") == PyValue(1));
    EXPECT_FALSE(PyValue("ab") == PyValue::bytes("ab"));
    EXPECT_FALSE(PyValue::list({1}) == PyValue::tuple({1}));
    EXPECT_EQ(PyValue::set({1, 2}), PyValue::frozenset({2.0, 1}));
    // Python integers are unbounded but these stop at int64_t, so 2^63 throws instead of wrapping
    // to a negative number.
    EXPECT_THROW(PyValue(uint64_t{1} << 63), std::overflow_error);
}

TEST(PyValue, dict_keys_unify_equal_numbers_and_keep_first_key_and_order) {
    PyValue d = PyValue::dict();
    auto& dict = d.as_dict();
    dict.set("b", 1);
    dict.set(1, "int");
    dict.set(PyValue::tuple({1, "x"}), "tuple");
    // true and 1.0 both equal the key 1, so these two calls only replace its value. That leaves
    // four entries: "b", 1, the tuple and "a".
    dict.set(true, "bool");
    dict.set(1.0, "float");
    dict["a"] = 3;
    ASSERT_EQ(dict.size(), 4u);
    EXPECT_EQ(dict.at(1), PyValue("float"));
    EXPECT_TRUE(dict.begin()[1].key.is_int()) << "the first key stays, as in Python";
    EXPECT_EQ(dict.at(PyValue::tuple({1.0, "x"})), PyValue("tuple"));
    EXPECT_EQ(dict.find("zz"), nullptr);
    EXPECT_THROW(dict.at("zz"), std::out_of_range);
    EXPECT_TRUE(dict.erase("b"));
    EXPECT_FALSE(dict.erase("b"));
    std::vector<std::string> order;
    for (const auto& e : dict) order.push_back(e.key.repr());
    EXPECT_EQ(order, (std::vector<std::string>{"1", "(1, 'x')", "'a'"}));
    EXPECT_EQ(dict.at("a"), PyValue(3)) << "lookups still work after an erase";
    // A tuple is only as hashable as its items, so the one holding a list is refused along with
    // the mutable containers. Objects are refused as keys too.
    for (const PyValue& bad : {PyValue::list(), PyValue::dict(), PyValue::set(),
                               PyValue::tuple({PyValue::list()}), PyValue::object("__main__", "grid_map")}) {
        EXPECT_THROW(dict.set(bad, 1), std::invalid_argument) << bad.repr();
    }
}

TEST(PyValue, many_keys_stay_findable) {
    PyValue d = PyValue::dict();
    // Enough keys that an index losing entries as it grows would show up as a failed lookup.
    for (int i = 0; i < 5000; ++i) d.as_dict().set("key" + std::to_string(i), i);
    for (int i = 0; i < 5000; i += 7) ASSERT_EQ(d.as_dict().at("key" + std::to_string(i)), PyValue(i));
    EXPECT_EQ(d.as_dict().size(), 5000u);
}

TEST(PyValue, copies_share_containers_like_python_references) {
    PyValue a = PyValue::list({1});
    PyValue b = a;
    b.as_list().push_back(2);
    EXPECT_EQ(a.as_list().size(), 2u);
    // `identity` tells one shared container from two with equal contents: `a` and `c` below are
    // equal but not identical.
    EXPECT_EQ(a.identity(), b.identity());
    PyValue c = PyValue::list({1, 2});
    EXPECT_EQ(a, c);
    EXPECT_NE(a.identity(), c.identity());
    PyValue moved = std::move(b);
    EXPECT_TRUE(b.is_none()) << "a value moved from is none";
    EXPECT_THROW(PyValue(3).as_text(), std::invalid_argument);
    EXPECT_THROW(PyValue("x").as_list(), std::invalid_argument);
}

TEST(PyValue, repr_and_truthiness_follow_python) {
    PyValue d = PyValue::dict();
    // The explicit length keeps the zero byte; built from a plain C string, the text would end
    // before it.
    d.as_dict().set("k", PyValue::bytes(std::string("\x00'", 2)));
    d.as_dict().set(2, PyValue::tuple({1}));
    // Covers the odd spots of repr: the comma in a one-item tuple, set() for an empty set because
    // {} is a dict, and double quotes around content that holds a single quote.
    PyValue v = PyValue::list({1, 2.5, "it's", PyValue(), true, PyValue::tuple(), d, PyValue::set(),
                               PyValue::frozenset({3}), PyValue::object("__main__", "grid_map")});
    EXPECT_EQ(v.repr(),
              "[1, 2.5, \"it's\", None, True, (), {'k': b\"\\x00'\", 2: (1,)}, set(), frozenset({3}), "
              "<__main__.grid_map object>]");
    PyValue loop = PyValue::list({1});
    loop.as_list().push_back(loop);
    EXPECT_EQ(loop.repr(), "[1, [...]]");
    // Emptying the list breaks its reference to itself. Otherwise it would outlive the test and be
    // counted by a later `collect_cycles` in the same process.
    loop.as_list().clear();
    for (const PyValue& falsy :
         {PyValue(), PyValue(0), PyValue(0.0), PyValue(false), PyValue(""), PyValue::bytes(""),
          PyValue::list(), PyValue::tuple(), PyValue::dict(), PyValue::set()}) {
        EXPECT_FALSE(falsy.truthy()) << falsy.repr();
    }
    EXPECT_TRUE(PyValue::object("__main__", "grid_map").truthy());
    EXPECT_TRUE(PyValue(" ").truthy());
}

TEST(PyValue, json_conversion_keeps_order_and_writes_keys_as_python_json) {
    Json j = Json::parse(R"({"z": [1, 2.5, null, true, "t"], "a": {"n": -3}})");
    PyValue v = PyValue::from_json(j);
    EXPECT_EQ(v.to_json(), j);
    EXPECT_EQ(v.to_json().dump(), j.dump()) << "key order kept";
    PyValue keys = PyValue::dict();
    keys.as_dict().set(7, PyValue::tuple({1, 2}));
    keys.as_dict().set(true, 1);
    keys.as_dict().set(PyValue(), 2);
    keys.as_dict().set(1.5, 3);
    // JSON keys must be text, so 7, true, None and 1.5 are spelled as Python's json module writes
    // them, and the tuple value becomes an array.
    EXPECT_EQ(keys.to_json().dump(), R"({"7":[1,2],"true":1,"null":2,"1.5":3})");
    EXPECT_THROW(PyValue::set({1}).to_json(), std::invalid_argument);
    EXPECT_THROW(PyValue::bytes("x").to_json(), std::invalid_argument);
    PyValue tuple_key = PyValue::dict();
    // A tuple is a valid dict key but has no JSON key form, so the conversion throws rather than
    // invent one.
    tuple_key.as_dict().set(PyValue::tuple({1}), 1);
    EXPECT_THROW(tuple_key.to_json(), std::invalid_argument);
}

TEST(PyValue, a_very_long_chain_of_nested_lists_is_freed_without_deep_recursion) {
    PyValue outer = PyValue::list();
    PyValue cursor = outer;
    for (int i = 0; i < 1000000; ++i) {
        PyValue next = PyValue::list();
        cursor.as_list().push_back(next);
        cursor = next;
    }
    // `cursor` still holds the innermost list, so it goes first; clearing `outer` then drops the
    // whole chain from its head. Freeing with one nested call per level would exhaust the stack at
    // a million levels.
    cursor = PyValue();
    outer = PyValue();
    SUCCEED();
}

TEST(PyValue, deep_values_fail_cleanly_where_python_would_hit_its_recursion_limit) {
    PyValue a = PyValue::list(), b = PyValue::list();
    PyValue ca = a, cb = b;
    // Two separate chains of the same shape, so the comparison can't stop early at a shared
    // container or a difference and has to go down through the levels.
    for (int i = 0; i < 5000; ++i) {
        PyValue na = PyValue::list(), nb = PyValue::list();
        ca.as_list().push_back(na);
        cb.as_list().push_back(nb);
        ca = na;
        cb = nb;
    }
    EXPECT_THROW((void)(a == b), std::runtime_error);
    EXPECT_THROW(a.repr(), std::runtime_error);
    EXPECT_THROW(a.to_json(), std::runtime_error);
}

TEST(PyValue, collect_cycles_frees_only_containers_nothing_else_holds) {
    PyValue kept = PyValue::list({"kept"});
    // A cycle that a live handle still reaches, so the first collection must leave it alone.
    kept.as_list().push_back(kept);
    {
        PyValue map = PyValue::object("__main__", "grid_map");
        PyValue person = PyValue::object("__main__", "npc");
        map.as_object().attrs.as_dict().set("people", PyValue::list({person}));
        person.as_object().attrs.as_dict().set("home", map);
        // The garbage points at `kept`, but being referenced from garbage must not make `kept`
        // garbage. When the block ends, the map and the person are held only by each other.
        person.as_object().attrs.as_dict().set("shared", kept);
    }
    // The map, its attribute dict, the people list, the person and its attribute dict.
    EXPECT_EQ(PyValue::collect_cycles(), 5u);
    EXPECT_EQ(PyValue::collect_cycles(), 0u);
    ASSERT_EQ(kept.as_list().size(), 2u);
    EXPECT_EQ(kept.as_list()[1].identity(), kept.identity());
    EXPECT_EQ(kept.as_list()[0], PyValue("kept"));
    // With the handle gone, only the list's own reference to itself is left: a cycle of one
    // container.
    kept = PyValue();
    EXPECT_EQ(PyValue::collect_cycles(), 1u);
}
