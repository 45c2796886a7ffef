// Methods of lists, tuples, dictionaries and sets: lookups by value equality, in-place changes
// seen by every holder, receivers unchanged when a method fails.
#include <gtest/gtest.h>

#include "engine/runtime/tests/method_test_util.hpp"

namespace py {
namespace {

using namespace mtest;

// Calls name on a fresh receiver made by make() and gives "result | receiver afterwards".
template <class Make>
std::string after(Make make, std::string_view name, std::vector<PyValue> args) {
  // A fresh receiver for every call keeps the cases independent, so the second half of the result
  // shows only what this method did.
  PyValue self = make();
  std::string result = out(call_method(self, name, args));
  return result + " | " + value_repr(self);
}

// Lists also take the set-style add, discard and update, matched by equality. Every failing call
// leaves the list as it was.
TEST(ListMethods, ChangeInPlace) {
  auto l123 = [] { return list({i(1), i(2), i(3)}); };
  auto empty = [] { return list({}); };
  EXPECT_EQ(after(l123, "append", {s("x")}), "None | [1, 2, 3, 'x']");
  EXPECT_EQ(after(l123, "append", {}), "Type: append() missing an argument | [1, 2, 3]");
  EXPECT_EQ(after(l123, "extend", {s("ab")}), "None | [1, 2, 3, 'a', 'b']");
  EXPECT_EQ(after(l123, "extend", {i(4)}), "Type: object is not iterable | [1, 2, 3]");
  // insert clamps its index: -100 puts 0 at the front, 100 puts 9 at the end, and -1 puts 9 before
  // the last element.
  EXPECT_EQ(after(l123, "insert", {i(-100), i(0)}), "None | [0, 1, 2, 3]");
  EXPECT_EQ(after(l123, "insert", {i(100), i(9)}), "None | [1, 2, 3, 9]");
  EXPECT_EQ(after(l123, "insert", {i(-1), i(9)}), "None | [1, 2, 9, 3]");
  EXPECT_EQ(after(l123, "insert", {i(0)}), "Type: insert() missing an argument | [1, 2, 3]");
  EXPECT_EQ(after(l123, "insert", {f(0.0), i(1)}), "Type: an integer is required | [1, 2, 3]");
  // pop with no argument takes the last element. An index outside -3..2, or any pop from an empty
  // list, is an Index error.
  EXPECT_EQ(after(l123, "pop", {}), "3 | [1, 2]");
  EXPECT_EQ(after(l123, "pop", {i(-1)}), "3 | [1, 2]");
  EXPECT_EQ(after(l123, "pop", {i(0)}), "1 | [2, 3]");
  EXPECT_EQ(after(l123, "pop", {i(3)}), "Index | [1, 2, 3]");
  EXPECT_EQ(after(l123, "pop", {i(-4)}), "Index | [1, 2, 3]");
  EXPECT_EQ(after(empty, "pop", {s("x")}), "Index | []");
  EXPECT_EQ(after(l123, "popleft", {}), "1 | [2, 3]");
  EXPECT_EQ(after(empty, "popleft", {}), "Index | []");
  // remove and discard match by equality, so 2.0 removes 2 and True removes 1.
  EXPECT_EQ(after(l123, "remove", {f(2.0)}), "None | [1, 3]");
  EXPECT_EQ(after(l123, "remove", {i(7)}), "Value: list.remove(x): x not in list | [1, 2, 3]");
  EXPECT_EQ(after(l123, "discard", {i(7)}), "None | [1, 2, 3]");
  EXPECT_EQ(after(l123, "discard", {b(true)}), "None | [2, 3]");
  // add skips an element equal to one already present, and update appends only new elements, each
  // once: [1, 2] updated with [2, 3, 3] gives [1, 2, 3].
  EXPECT_EQ(after([] { return list({i(1)}); }, "add", {f(1.0)}), "None | [1]");
  EXPECT_EQ(after([] { return list({i(1), i(2)}); }, "update", {list({i(2), i(3), i(3)})}), "None | [1, 2, 3]");
  EXPECT_EQ(after(l123, "reverse", {}), "None | [3, 2, 1]");
  EXPECT_EQ(after(l123, "clear", {}), "None | []");
  EXPECT_EQ(after(l123, "sort", {}), "Unsupported: method .sort | [1, 2, 3]");
}

// extend with the list itself appends its two elements once, and update with itself adds nothing
// because all are present. The copy is independent, while clearing alias empties l.
TEST(ListMethods, SelfArgumentsAndSharing) {
  PyValue l = list({i(1), i(2)});
  std::vector<PyValue> args{l};
  ASSERT_TRUE(call_method(l, "extend", args));
  EXPECT_EQ(value_repr(l), "[1, 2, 1, 2]");
  ASSERT_TRUE(call_method(l, "update", args));
  EXPECT_EQ(value_repr(l), "[1, 2, 1, 2]");
  PyValue alias = l;
  auto copy = call_method(l, "copy", {});
  ASSERT_TRUE(copy);
  ASSERT_TRUE(call_method(alias, "clear", {}));
  EXPECT_EQ(value_repr(l), "[]");
  EXPECT_EQ(value_repr(*copy), "[1, 2, 1, 2]");
}

// index and count match by equality: 1.0 finds 1 at position 0, and True counts both 1 and 1.0.
TEST(SequenceMethods, IndexAndCount) {
  PyValue t = tuple({i(1), s("a"), f(1.0), list({i(2)})});
  EXPECT_EQ(call(t, "index", {f(1.0)}), "0");
  EXPECT_EQ(call(t, "index", {list({i(2)})}), "3");
  EXPECT_EQ(call(t, "index", {i(3)}), "Value: 3 is not in list");
  EXPECT_EQ(call(t, "index", {s("b")}), "Value: 'b' is not in list");
  EXPECT_EQ(call(t, "index", {s("a"), i(2)}), "1");  // a start argument is not read
  EXPECT_EQ(call(t, "count", {b(true)}), "2");
  EXPECT_EQ(call(tuple({}), "count", {i(1)}), "0");
  EXPECT_EQ(call(t, "count", {}), "Type: count() missing an argument");
  EXPECT_EQ(call(list({i(5), i(6)}), "index", {i(6)}), "1");
}

// get and pop find keys by equality, so 2.0 finds 2. update replaces the value of 'a' in its place
// and appends 'c' after the existing keys.
TEST(DictMethods, LookupsAndUpdates) {
  auto d = [] { return dict({{s("a"), i(1)}, {i(2), s("b")}}); };
  EXPECT_EQ(after(d, "get", {f(2.0)}), "'b' | {'a': 1, 2: 'b'}");
  EXPECT_EQ(after(d, "get", {s("z")}), "None | {'a': 1, 2: 'b'}");
  EXPECT_EQ(after(d, "get", {s("z"), i(0)}), "0 | {'a': 1, 2: 'b'}");
  EXPECT_EQ(after(d, "get", {}), "Type: get() missing an argument | {'a': 1, 2: 'b'}");
  EXPECT_EQ(after(d, "pop", {s("a")}), "1 | {2: 'b'}");
  EXPECT_EQ(after(d, "pop", {s("x"), none()}), "None | {'a': 1, 2: 'b'}");
  EXPECT_EQ(after(d, "pop", {s("x")}), "Key: 'x' | {'a': 1, 2: 'b'}");
  EXPECT_EQ(after(d, "keys", {}), "['a', 2] | {'a': 1, 2: 'b'}");
  EXPECT_EQ(after(d, "values", {}), "[1, 'b'] | {'a': 1, 2: 'b'}");
  EXPECT_EQ(after(d, "items", {}), "[('a', 1), (2, 'b')] | {'a': 1, 2: 'b'}");
  EXPECT_EQ(after(d, "update", {dict({{s("c"), i(3)}, {s("a"), i(9)}})}), "None | {'a': 9, 2: 'b', 'c': 3}");
  // update takes only a dict; a list of pairs is refused and the dict is kept.
  EXPECT_EQ(after(d, "update", {list({tuple({s("c"), i(3)})})}),
            "Unsupported: dict.update with a non-dict | {'a': 1, 2: 'b'}");
  EXPECT_EQ(after(d, "copy", {}), "{'a': 1, 2: 'b'} | {'a': 1, 2: 'b'}");
  EXPECT_EQ(after(d, "clear", {}), "None | {}");
  EXPECT_EQ(after(d, "popitem", {}), "Unsupported: method .popitem | {'a': 1, 2: 'b'}");

  PyValue self = d();
  std::vector<PyValue> args{self};
  // Updating with itself changes nothing.
  EXPECT_EQ(out(call_method(self, "update", args)), "None");
  EXPECT_EQ(value_repr(self), "{'a': 1, 2: 'b'}");
  auto keys = call_method(self, "keys", {});
  ASSERT_TRUE(keys);
  std::vector<PyValue> more{dict({{s("n"), i(5)}})};
  ASSERT_TRUE(call_method(self, "update", more));
  EXPECT_EQ(value_repr(*keys), "['a', 2]");  // a list, not a live view
}

// Sets keep insertion order, so pop takes the first element added (5) and unions place new
// elements after the old. Multi-argument methods take any iterables, strings included. With no
// argument, intersection and difference return a copy.
TEST(SetMethods, ElementsInInsertionOrder) {
  auto s12 = [] { return set({i(1), i(2)}); };
  EXPECT_EQ(after(s12, "add", {f(1.0)}), "None | {1, 2}");
  // A list is accepted as a set element.
  EXPECT_EQ(after(s12, "add", {list({})}), "None | {1, 2, []}");
  EXPECT_EQ(after(s12, "remove", {i(1)}), "None | {2}");
  EXPECT_EQ(after(s12, "remove", {s("x")}), "Key: 'x' | {1, 2}");
  EXPECT_EQ(after(s12, "discard", {i(7)}), "None | {1, 2}");
  EXPECT_EQ(after([] { return set({i(5), i(1)}); }, "pop", {}), "5 | {1}");
  EXPECT_EQ(after([] { return set({}); }, "pop", {}), "Key: 'pop from an empty set' | set()");
  EXPECT_EQ(after(s12, "union", {list({i(3), i(1)}), s("ab")}), "{1, 2, 3, 'a', 'b'} | {1, 2}");
  EXPECT_EQ(after(s12, "update", {list({i(3), i(3)})}), "None | {1, 2, 3}");
  EXPECT_EQ(after(s12, "intersection", {}), "{1, 2} | {1, 2}");
  EXPECT_EQ(after(s12, "intersection", {list({i(2), i(3)}), tuple({i(2)})}), "{2} | {1, 2}");
  EXPECT_EQ(after(s12, "intersection_update", {list({i(2)})}), "None | {2}");
  EXPECT_EQ(after(s12, "difference", {}), "{1, 2} | {1, 2}");
  EXPECT_EQ(after(s12, "difference", {list({i(2)}), list({i(9)})}), "{1} | {1, 2}");
  EXPECT_EQ(after(s12, "difference_update", {list({i(1)})}), "None | {2}");
  // Elements of the argument that are in the set are removed and the rest are added once: {1, 2}
  // with [3, 2, 3] gives {1, 3}.
  EXPECT_EQ(after(s12, "symmetric_difference", {list({i(3), i(2), i(3)})}), "{1, 3} | {1, 2}");
  EXPECT_EQ(after(s12, "symmetric_difference", {}), "Type: symmetric_difference() missing an argument | {1, 2}");
  EXPECT_EQ(after([] { return set({}); }, "issubset", {list({})}), "True | set()");
  EXPECT_EQ(after(s12, "issubset", {list({i(2), i(1), i(0)})}), "True | {1, 2}");
  EXPECT_EQ(after(s12, "issuperset", {list({})}), "True | {1, 2}");
  EXPECT_EQ(after(s12, "issuperset", {list({i(3)})}), "False | {1, 2}");
  EXPECT_EQ(after(s12, "isdisjoint", {list({i(3)})}), "True | {1, 2}");
  EXPECT_EQ(after(s12, "isdisjoint", {}), "Type: isdisjoint() missing an argument | {1, 2}");
  // The non-iterable second argument fails the whole call, and the receiver keeps {1, 2}.
  EXPECT_EQ(after(s12, "union", {list({}), i(3)}), "Type: object is not iterable | {1, 2}");
  EXPECT_EQ(after(s12, "copy", {}), "{1, 2} | {1, 2}");
  EXPECT_EQ(after(s12, "clear", {}), "None | set()");

  // Updating a set with itself leaves it unchanged.
  PyValue self = s12();
  std::vector<PyValue> args{self};
  EXPECT_EQ(out(call_method(self, "update", args)), "None");
  EXPECT_EQ(value_repr(self), "{1, 2}");
}

}  // namespace
}  // namespace py
