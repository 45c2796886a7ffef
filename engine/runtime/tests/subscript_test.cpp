/*
 * Exercises indexing, item assignment, slicing, membership and iteration across the runtime's
 * value kinds, mostly as table rows that check() compares with show()'s text. Two tests guard the
 * dict's text-key index. After every change, a lookup must agree with a linear scan of the pairs
 * in order. A dict made after another is released must not find the old dict's keys.
 */
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/runtime/methods.hpp"
#include "engine/runtime/tests/test_values.hpp"

namespace py::testing {
namespace {

TEST(Subscript, GetItem) {
  // The dict's key is 1, so lookups by 1.0 or True reach the same entry because numeric keys
  // compare equal across kinds.
  PyValue d = D({{I(1), S("a")}});
  // Negative indices count from the end, and -len is the lowest valid one. String indices count
  // code points, so [1] returns a whole character. get_text_item on a str still asks for an
  // integer.
  check({
      {"'abc'[-1]", get_item(S("abc"), I(-1)), "str 'c'"},
      {"'abc'[3]", get_item(S("abc"), I(3)), "!Index"},
      {"'abc'[-4]", get_item(S("abc"), I(-4)), "!Index"},
      {"'abc'[1.0]", get_item(S("abc"), F(1.0)), "!Type: an integer is required"},
      {"'abc'[2**64]", get_item(S("abc"), pow2(64)), "!Unsupported: an integer beyond 64 bits"},
      {"'é€x'[1]", get_item(S("\xC3\xA9\xE2\x82\xACx"), I(1)), "str '\xE2\x82\xAC'"},
      {"[10, 20][True]", get_item(L({I(10), I(20)}), B(true)), "int 20"},
      {"(1, 2)[-2]", get_item(T({I(1), I(2)}), I(-2)), "int 1"},
      {"{1: 'a'}[1.0]", get_item(d, F(1.0)), "str 'a'"},
      {"{1: 'a'}[2]", get_item(d, I(2)), "!Key: 2"},
      {"{1: 'a'}['k']", get_item(d, S("k")), "!Key: 'k'"},
      {"{1: 'a'}['k'] by text", get_text_item(d, "k"), "!Key: 'k'"},
      {"{1: 'a', 'k': 2}['k'] by text", get_text_item(D({{I(1), S("a")}, {S("k"), I(2)}}), "k"), "int 2"},
      {"'abc'['k'] by text", get_text_item(S("abc"), "k"), "!Type: an integer is required"},
      {"5[0]", get_item(I(5), I(0)), "!Type: object is not subscriptable"},
  });
}

TEST(Subscript, SetItem) {
  PyValue x = L({I(1), I(2)});
  ASSERT_TRUE(set_item(x, I(-1), I(5)));
  EXPECT_EQ(value_repr(x), "[1, 5]");
  // Valid indices for length 2 run from -2 to 1, so both 2 and -3 raise Index.
  EXPECT_EQ(set_item(x, I(2), I(0)).error().kind, PyErrorKind::Index);
  EXPECT_EQ(set_item(x, I(-3), I(0)).error().kind, PyErrorKind::Index);
  EXPECT_EQ(set_item(S("ab"), I(0), S("c")).error().message, "object does not support item assignment");
  EXPECT_EQ(set_item(T({I(1)}), I(0), I(3)).error().message, "object does not support item assignment");
  PyValue d = D({{I(1), S("a")}});
  // True and 1.0 both equal the existing key 1, so they overwrite its value while the stored key
  // stays 1. Only 'z' is added.
  ASSERT_TRUE(set_item(d, B(true), S("b")));
  ASSERT_TRUE(set_item(d, S("z"), I(0)));
  ASSERT_TRUE(set_item(d, F(1.0), S("x")));
  EXPECT_EQ(value_repr(d), "{1: 'x', 'z': 0}");
  EXPECT_EQ(value_repr(x), "[1, 5]");  // failed assignments changed nothing
}

TEST(Subscript, Slices) {
  // Builds the list 0 through n-1 that the row labels write as [0..n-1].
  auto range = [](int n) {
    std::vector<PyValue> xs;
    for (int i = 0; i < n; ++i) xs.push_back(I(i));
    return L(std::move(xs));
  };
  using std::nullopt;
  // Bounds are clamped as in Python slices. In [0..4][10:-10:-2] the start clamps to 4 and the
  // stop to before 0, giving 4, 2, 0. A step of INT64_MAX or INT64_MIN takes only the first
  // element in its direction. Slicing a dict yields a list of its keys.
  check({
      {"'hello'[::-1]", get_slice(S("hello"), nullopt, nullopt, -1), "str 'olleh'"},
      {"[0..4][1:4:2]", get_slice(range(5), 1, 4, 2), "list [1, 3]"},
      {"[0..2][-10:10]", get_slice(range(3), -10, 10, nullopt), "list [0, 1, 2]"},
      {"[0..2][2:0:-1]", get_slice(range(3), 2, 0, -1), "list [2, 1]"},
      {"[0..2][5:]", get_slice(range(3), 5, nullopt, nullopt), "list []"},
      {"[0..2][::0]", get_slice(range(3), nullopt, nullopt, 0), "!Value: slice step cannot be zero"},
      {"(1, 2, 3)[:2]", get_slice(T({I(1), I(2), I(3)}), nullopt, 2, nullopt), "tuple (1, 2)"},
      {"[0..4][10:-10:-2]", get_slice(range(5), 10, -10, -2), "list [4, 2, 0]"},
      {"[0..4][-1:-10:-1]", get_slice(range(5), -1, -10, -1), "list [4, 3, 2, 1, 0]"},
      {"[0..4][::huge]", get_slice(range(5), nullopt, nullopt, INT64_MAX), "list [0]"},
      {"[0..4][::-huge]", get_slice(range(5), nullopt, nullopt, INT64_MIN), "list [4]"},
      {"'é€x'[1:]", get_slice(S("\xC3\xA9\xE2\x82\xACx"), 1, nullopt, nullopt), "str '\xE2\x82\xACx'"},
      {"{'a': 1}[:]", get_slice(D({{S("a"), I(1)}}), nullopt, nullopt, nullopt), "list ['a']"},
      {"5[:]", get_slice(I(5), nullopt, nullopt, nullopt), "!Type: object is not iterable"},
  });
}

TEST(Subscript, Membership) {
  // The empty string is in every string, and a needle that is not a str is a type error rather
  // than False.
  EXPECT_EQ(show(op_contains(S("abc"), S(""))), "true");
  EXPECT_EQ(show(op_contains(S("abc"), S("bc"))), "true");
  EXPECT_EQ(show(op_contains(S("abc"), I(1))), "!Type: a str is required");
  EXPECT_EQ(show(op_contains(L({I(1), I(2)}), F(1.0))), "true");
  EXPECT_EQ(show(op_contains(D({{S("a"), I(1)}}), S("a"))), "true");
  EXPECT_EQ(show(op_contains(I(5), I(1))), "!Type: object is not iterable");
}

// The list iterator sees the in-place += made during the first pass, so the loop runs a second
// time for the appended 2.
TEST(Subscript, LoopsSeeAppendsToListsOnly) {
  PyValue x = L({I(1)});
  auto it = iter_start(x);
  ASSERT_TRUE(it);
  std::vector<std::int64_t> seen;
  while (auto v = iter_next(*it)) {
    seen.push_back(v->int_value());
    if (seen.size() == 1) {
      ASSERT_TRUE(op_iadd(x, L({I(2)})));
    }
  }
  EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2}));

  // Adding a key on each pass does not extend a dict loop: one starting pair gives exactly one
  // pass.
  PyValue d = D({{I(1), I(0)}});
  auto dit = iter_start(d);
  ASSERT_TRUE(dit);
  int passes = 0;
  while (auto v = iter_next(*dit)) {
    ++passes;
    ASSERT_TRUE(set_item(d, I(passes + 10), I(0)));
  }
  EXPECT_EQ(passes, 1);

  auto sit = iter_start(S("ab"));
  ASSERT_TRUE(sit);
  EXPECT_EQ(iter_next(*sit)->str(), "a");
  EXPECT_EQ(iter_next(*sit)->str(), "b");
  EXPECT_FALSE(iter_next(*sit));
  EXPECT_EQ(iter_start(I(1)).error().message, "object is not iterable");
}

// Large dicts of text keys are searched through an index; after any sequence of changes a key
// must be found exactly where a scan of the pairs in order finds it.
TEST(Subscript, DictKeyIndexFollowsEveryChange) {
  std::vector<PyValue> keys;
  // Each key is one to three copies of a letter followed by i/26; for example i = 28 gives "CC1".
  // The empty string and a non-ASCII key are added after them.
  for (int i = 0; i < 40; ++i) keys.push_back(S(std::string(1 + i % 3, static_cast<char>('A' + i % 26)) + std::to_string(i / 26)));
  keys.push_back(S(""));
  keys.push_back(S("\xC3\xA9"));
  // 1, 1.0 and True are equal to one another, so setting or popping any of them acts on the same
  // entry.
  const std::vector<PyValue> others = {I(1), F(1.0), B(true), I(7)};
  PyValue d = D({});
  // A fixed seed makes every run take the same 3000 steps, so a failure can be reproduced.
  std::mt19937 rng(19);
  // Reference lookup: the position of the first pair whose key equals key, found by a linear scan.
  auto scanned = [&](const PyValue& key) -> std::optional<std::size_t> {
    const auto& items = d.dict().items;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (value_eq(items[i].first, key)) return i;
    }
    return std::nullopt;
  };
  for (int round = 0; round < 3000; ++round) {
    const PyValue& key = keys[rng() % keys.size()];
    // Draws 4 to 15 of 16 insert or overwrite, so the dict mostly grows. Pops, a clear on one in
    // eight of its draws, updates and non-text keys mix in removals and kind changes.
    switch (rng() % 16) {
      case 0: ASSERT_TRUE(call_method(d, "pop", std::vector<PyValue>{key, N()})); break;
      case 1:
        if (rng() % 8 == 0) {
          ASSERT_TRUE(call_method(d, "clear", {}));
        }
        break;
      case 2: ASSERT_TRUE(call_method(d, "update", std::vector<PyValue>{D({{key, I(round)}, {keys[0], I(-1)}})})); break;
      case 3:
        // A key of another kind: while it is in, text keys are found by the scan.
        if (rng() % 4 == 0) {
          ASSERT_TRUE(set_item(d, others[rng() % others.size()], I(round)));
        } else {
          ASSERT_TRUE(call_method(d, "pop", std::vector<PyValue>{others[rng() % others.size()], N()}));
        }
        break;
      default: ASSERT_TRUE(set_item(d, key, I(round))); break;
    }
    // After every step each text key must be found at the same position by dict_find, and with the
    // same result by get_item and get_text_item, as by the scan.
    for (const PyValue& k : keys) {
      ASSERT_EQ(dict_find(d.dict(), k), scanned(k)) << "round " << round << " key " << k.str();
      auto got = get_item(d, k);
      auto at = scanned(k);
      ASSERT_EQ(got.has_value(), at.has_value());
      ASSERT_EQ(show(get_text_item(d, k.str())), show(got));
      if (at) {
        EXPECT_TRUE(value_eq(*got, d.dict().items[*at].second));
      }
    }
    for (const PyValue& k : others) ASSERT_EQ(dict_find(d.dict(), k), scanned(k));
  }
}

// A released Dict is kept for reuse: the next one made must not find its keys through the index
// of the keys the released one had (the same count of text keys, other texts).
TEST(Subscript, ReusedDictHasNoIndexOfItsPastKeys) {
  // Twelve keys with one prefix, so the old and new dicts have the same count of text keys and
  // differ only in their texts.
  auto dict_of_keys = [](const char* prefix) {
    std::vector<PyPair> pairs;
    for (int i = 0; i < 12; ++i) pairs.emplace_back(S(prefix + std::to_string(i)), I(i));
    return make_dict(std::move(pairs));
  };
  for (int round = 0; round < 2; ++round) {
    {
      // The enclosing block ends after this lookup, so before is released before after is made.
      PyValue before = dict_of_keys("old");
      ASSERT_TRUE(get_item(before, S("old3")));  // makes the index
    }
    PyValue after = dict_of_keys("new");
    for (int i = 0; i < 12; ++i) {
      auto got = get_item(after, S("new" + std::to_string(i)));
      ASSERT_TRUE(got) << "new" << i;
      EXPECT_EQ(got->int_value(), i);
      // None of the released dict's keys may be found in the new one.
      EXPECT_FALSE(get_item(after, S("old" + std::to_string(i))));
    }
  }
}

TEST(Subscript, LiveIteratorKeepsItsListAlive) {
  // The list here has no other owner, so reading from the iterator after this statement checks
  // that the iterator keeps it alive.
  auto it = iter_start(L({S("kept")}));
  ASSERT_TRUE(it);
  EXPECT_EQ(iter_next(*it)->str(), "kept");
}

}  // namespace
}  // namespace py::testing
