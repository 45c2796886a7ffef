// Texts take shortcuts when every character is one byte (indexing, slicing, searching, equality,
// dictionary keys) and reuse released payloads. These tests hold the shortcuts to the general
// rules: a text answers as the List of its characters does, ASCII or not.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/base/unicode.hpp"
#include "engine/runtime/methods.hpp"
#include "engine/runtime/tests/test_values.hpp"

namespace py::testing {
namespace {

// The characters of a text, each a one-character Str, split by UTF-8 lead bytes.
PyValue characters(std::string_view text) {
  std::vector<PyValue> out;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t start = pos;
    uni::next_code_point(text, pos);
    out.push_back(S(text.substr(start, pos - start)));
  }
  return L(std::move(out));
}

// A List result joined into one text, so that it reads like the Str result.
std::string joined(const PyResult& r) {
  if (!r) return show_error(r.error());
  std::string out = "str '";
  for (const PyValue& c : r->list().items) out += c.str();
  return out + "'";
}

const std::vector<std::string> kTexts = {
    "",          "a",    "abcdefg", "\xC3\xA9",                       // é
    "a\xC3\xA9" "b\xE2\x82\xAC" "c",                                  // aébc€c with é and €
    "\xF0\x9F\x98\x80xy\xF0\x9F\x98\x80",                             // 😀xy😀
};

TEST(TextPaths, IndexingMatchesTheCharacters) {
  for (const std::string& t : kTexts) {
    const PyValue list = characters(t);
    for (std::int64_t i = -9; i <= 9; ++i) {
      const PyResult by_text = get_item(S(t), I(i));
      const PyResult by_list = get_item(list, I(i));
      EXPECT_EQ(show(by_text), show(by_list)) << "'" << t << "'[" << i << "]";
    }
    EXPECT_EQ(show(get_item(S(t), F(0.0))), "!Type: an integer is required");
  }
}

TEST(TextPaths, SlicesMatchTheCharacters) {
  const std::vector<std::optional<std::int64_t>> bounds = {std::nullopt, -9, -3, -1, 0, 1, 2, 5, 9};
  const std::vector<std::optional<std::int64_t>> steps = {std::nullopt, -3, -2, -1, 0, 1, 2, 4, INT64_MIN, INT64_MAX};
  for (const std::string& t : kTexts) {
    const PyValue list = characters(t);
    for (auto start : bounds) {
      for (auto stop : bounds) {
        for (auto step : steps) {
          const PyResult by_text = get_slice(S(t), start, stop, step);
          const PyResult by_list = get_slice(list, start, stop, step);
          EXPECT_EQ(show(by_text), by_list ? joined(by_list) : show(by_list))
              << "'" << t << "'[" << start.value_or(99) << ":" << stop.value_or(99) << ":" << step.value_or(99)
              << "]";
        }
      }
    }
  }
}

TEST(TextPaths, IterationGivesNewCharacters) {
  for (const std::string& t : kTexts) {
    auto values = iterate_values(S(t));
    ASSERT_TRUE(values);
    EXPECT_EQ(show(PyResult(L(*values))), show(PyResult(characters(t)))) << t;
  }
  // Every character is a value of its own, even when released ones are reused.
  const PyValue text = S("aa");
  auto first = iterate_values(text);
  ASSERT_TRUE(first);
  EXPECT_FALSE(op_is((*first)[0], (*first)[1]));
  EXPECT_FALSE(op_is(*get_item(text, I(0)), *get_item(text, I(0))));
  first->clear();
  const PyValue again = *get_item(text, I(1));
  EXPECT_EQ(show(again), "str 'a'");
  EXPECT_EQ(show(get_item(S("\xC3\xA9" "a"), I(1))), "str 'a'");  // a reused payload forgets it held é
}

TEST(TextPaths, SearchesCountCharactersNotBytes) {
  auto call = [](std::string_view text, std::string_view name, std::vector<PyValue> args) -> PyResult {
    return call_method(S(text), name, args);
  };
  const std::string mixed = "a\xC3\xA9" "ba\xE2\x82\xAC" "b";  // a, é, b, a, €, b
  check({
      {"'abab'.find('b', 2)", call("abab", "find", {S("b"), I(2)}), "int 3"},
      {"mixed.find('b', 2)", call(mixed, "find", {S("b"), I(3)}), "int 5"},
      {"mixed.find('\u20ac')", call(mixed, "find", {S("\xE2\x82\xAC")}), "int 4"},
      {"'abab'.index('b', -1)", call("abab", "index", {S("b"), I(-1)}), "int 3"},
      {"mixed.index('a', -3)", call(mixed, "index", {S("a"), I(-3)}), "int 3"},
      {"'abab'.count('b')", call("abab", "count", {S("b")}), "int 2"},
      {"mixed.count('b', 2)", call(mixed, "count", {S("b"), I(2)}), "int 2"},
      {"mixed.count('')", call(mixed, "count", {S("")}), "int 7"},
      {"'abab'.count('', 5)", call("abab", "count", {S(""), I(5)}), "int 0"},
      {"'aaaa'.count('aa')", call("aaaa", "count", {S("aa")}), "int 2"},
      {"'ab'.find('c')", call("ab", "find", {S("c")}), "int -1"},
  });
}

TEST(TextPaths, TextKeysAndEquality) {
  const PyValue d = D({{I(1), S("one")}, {S("a"), I(2)}, {F(2.0), S("two")}, {S("\xC3\xA9"), I(3)}});
  check({
      {"d['a']", get_item(d, S("a")), "int 2"},
      {"d['\u00e9']", get_item(d, S("\xC3\xA9")), "int 3"},
      {"d['b']", get_item(d, S("b")), "!Key: 'b'"},
      {"d['']", get_item(d, S("")), "!Key: ''"},
      {"d[2]", get_item(d, I(2)), "str 'two'"},
  });
  EXPECT_TRUE(value_eq(S("abc"), S("abc")));
  EXPECT_TRUE(value_eq(S(""), S("")));
  EXPECT_FALSE(value_eq(S("abc"), S("abd")));
  EXPECT_FALSE(value_eq(S("abc"), S("ab")));
  EXPECT_FALSE(value_eq(S("1"), I(1)));
  EXPECT_TRUE(value_eq(I(3), I(3)));
  EXPECT_TRUE(value_eq(I(1), F(1.0)));
}

}  // namespace
}  // namespace py::testing
