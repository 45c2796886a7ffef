// String methods and the dispatch's unknown-method errors.
#include <gtest/gtest.h>

#include "engine/runtime/pattern.hpp"
#include "engine/runtime/tests/method_test_util.hpp"

namespace py {
namespace {

using namespace mtest;

// One call: the receiver text, the method name, the arguments, and the text out() must print for
// the result. The rows show that text is a repr on success or Kind: message on failure.
struct Case {
  const char* text;
  const char* method;
  std::vector<PyValue> args;
  const char* expected;
};

// Runs each row. On a mismatch it names the receiver, the method and the argument count, so a
// failing row in a long table can be found.
void run_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(out(call_method(s(c.text), c.method, c.args)), c.expected)
        << "'" << c.text << "'." << c.method << " with " << c.args.size() << " argument(s)";
  }
}

// Positions count code points, not bytes: in "éa" the "a" is found at 1 even though é takes two
// bytes.
TEST(StrMethods, SearchingCountsCodePoints) {
  // A start argument is clamped like a slice bound. For example, -10 on "abc" becomes 0, while a
  // start of 4 on a length of 3 gives -1. None means no start and True counts as 1. Counting "" in
  // "abc" gives 4, one match per gap including both ends.
  run_cases({
      {"abc", "find", {s("")}, "0"},
      {"abc", "find", {s(""), i(3)}, "3"},
      {"abc", "find", {s(""), i(4)}, "-1"},
      {"abc", "find", {s("c"), i(-1)}, "2"},
      {"abc", "find", {s("a"), i(-10)}, "0"},
      {"abc", "find", {s("a"), none()}, "0"},
      {"abc", "find", {s("b"), b(true)}, "1"},
      {"éa", "find", {s("a")}, "1"},
      {"ééxé", "find", {s("é"), i(1)}, "1"},
      {"ééxé", "find", {s("é"), i(2)}, "3"},
      {"abcabc", "find", {s("c"), i(0), i(1)}, "2"},  // an end argument is not read
      {"abc", "find", {}, "Type: missing argument"},
      {"abc", "find", {i(1)}, "Type: a str is required"},
      {"abc", "find", {s("a"), f(1.0)}, "Type: an integer is required"},
      {"abc", "find", {s("a"), big("100000000000000000000")}, "Unsupported: an integer beyond 64 bits"},
      {"abc", "index", {s("x")}, "Value: substring not found"},
      {"abc", "index", {s("a"), i(5)}, "Value: substring not found"},
      {"abc", "index", {s("c")}, "2"},
      {"abc", "count", {s("")}, "4"},
      {"abc", "count", {s(""), i(9)}, "0"},
      {"aaaa", "count", {s("aa")}, "2"},
      {"aaaa", "count", {s("a"), i(-2), i(3)}, "2"},
  });
}

// replace works left to right without overlap, so "aaa" with "aa" becomes "ba". An empty old
// string inserts the new text between every code point and at both ends.
TEST(StrMethods, ReplaceSplitJoin) {
  // split without a separator splits on runs of whitespace; that includes the ideographic space
  // but not \x1c. split with a separator keeps empty fields. join accepts a str, a list or a dict,
  // and for a dict its keys are joined.
  run_cases({
      {"aaa", "replace", {s("aa"), s("b")}, "'ba'"},
      {"ab", "replace", {s(""), s("-")}, "'-a-b-'"},
      {"\xC3\xA9UxU\xE2\x82\xAC", "replace", {s("U"), s("T")}, "'\xC3\xA9TxT\xE2\x82\xAC'"},
      {"AUG", "replace", {s("T"), s("U")}, "'AUG'"},
      {"\xC3\xA9" "a\xC3\xA9", "replace", {s("\xC3\xA9"), s("e")}, "'eae'"},
      {"aXbXc", "replace", {s("X"), s(""), i(1)}, "'abc'"},  // no count argument
      {"ab", "replace", {s("a")}, "Type: missing argument"},
      {"  a  b ", "split", {}, "['a', 'b']"},
      {" \t\n", "split", {}, "[]"},
      {"a\u3000b\x1c", "split", {}, "['a', 'b\\x1c']"},
      {"a,,b", "split", {s(",")}, "['a', '', 'b']"},
      {"", "split", {s(",")}, "['']"},
      {"a,", "split", {s(",")}, "['a', '']"},
      {"a,b,c", "split", {s(","), i(1)}, "['a', 'b', 'c']"},
      {"ab", "split", {s("")}, "['', 'a', 'b', '']"},
      {"ab", "split", {none()}, "Type: a str is required"},
      {"-", "join", {s("abc")}, "'a-b-c'"},
      {", ", "join", {list({s("x"), s("y")})}, "'x, y'"},
      {", ", "join", {list({})}, "''"},
      {"-", "join", {list({s("x"), i(1)})}, "Type: a str is required"},
      {"-", "join", {i(5)}, "Type: object is not iterable"},
      {"-", "join", {}, "Type: join"},
      {"+", "join", {dict({{s("k"), i(1)}, {s("l"), i(2)}})}, "'k+l'"},
  });
}

// strip with an argument removes any of its characters from both ends, treating é as one
// character. With no argument it removes whitespace by the same rule as split, so \x1c stays.
TEST(StrMethods, StripCaseAndTitle) {
  // title starts a new word only after a space. Letters after a hyphen, an apostrophe or a tab are
  // not capitalised, and ß at a word start becomes SS.
  run_cases({
      {"xyaxbyx", "strip", {s("xy")}, "'axb'"},
      {"\u3000 a \u3000", "strip", {}, "'a'"},
      {"\x1c a \x1c", "strip", {}, "'\\x1c a \\x1c'"},
      {"  a  ", "lstrip", {}, "'a  '"},
      {"  a  ", "rstrip", {}, "'  a'"},
      {"ééaé", "rstrip", {s("é")}, "'ééa'"},
      {"ééaé", "lstrip", {s("é")}, "'aé'"},
      {"abc", "strip", {s("")}, "'abc'"},
      {"abc", "strip", {none()}, "Type: a str is required"},
      {"ß", "upper", {}, "'SS'"},
      {"ΣΑΣ", "lower", {}, "'σας'"},
      {"ÀB", "lower", {}, "'àb'"},
      {"HELLO", "title", {}, "'Hello'"},
      {"a  b", "title", {}, "'A  B'"},
      {"hello  wORLD", "title", {}, "'Hello  World'"},
      {"hello-world", "title", {}, "'Hello-world'"},
      {"o'neil", "title", {}, "\"O'neil\""},
      {"a\tb", "title", {}, "'A\\tb'"},
      {"ßa", "title", {}, "'SSa'"},
      {" ", "title", {}, "' '"},
  });
}

// The odd extra pad goes left when the width is odd and right when it is even. "ab" in 5 gets 2
// spaces left and 1 right; "abc" in 6 gets 1 left and 2 right.
TEST(StrMethods, Padding) {
  // An empty fill means a space and a longer fill uses only its first character. A width of True
  // counts as 1, and a negative or small width returns the text unchanged. zfill puts its zeros
  // after a leading sign.
  run_cases({
      {"ab", "center", {i(5)}, "'  ab '"},
      {"abc", "center", {i(6)}, "' abc  '"},
      {"ab", "center", {i(6), s("*")}, "'**ab**'"},
      {"abc", "center", {i(2)}, "'abc'"},
      {"abc", "ljust", {i(-5)}, "'abc'"},
      {"ab", "ljust", {i(4), s("")}, "'ab  '"},
      {"ab", "ljust", {i(4), s("xyz")}, "'abxx'"},
      {"ab", "rjust", {i(4), s("é")}, "'ééab'"},
      {"é", "rjust", {i(2)}, "' é'"},
      {"ab", "rjust", {b(true)}, "'ab'"},
      {"ab", "rjust", {}, "Type: width"},
      {"ab", "rjust", {f(3.0)}, "Type: an integer is required"},
      {"ab", "rjust", {i(4), i(1)}, "Type: a str is required"},
      {"ab", "rjust", {i(1) , i(1)}, "Type: a str is required"},
      {"ab", "ljust", {i(std::int64_t{1} << 40)}, "Overflow"},
      {"-42", "zfill", {i(5)}, "'-0042'"},
      {"42", "zfill", {i(5)}, "'00042'"},
      {"+", "zfill", {i(3)}, "'+00'"},
      {"42", "zfill", {i(1)}, "'42'"},
      {"42", "zfill", {}, "Type: zfill"},
      {"42", "zfill", {s("5")}, "Type: an integer is required"},
  });
}

TEST(StrMethods, CharacterClasses) {
  // An empty string is False for every class test except isascii. isdigit accepts only ASCII 0-9,
  // so the superscript and the non-Latin digit rows give False. Text of digits alone is not upper,
  // yet the two CJK characters count as both upper and lower.
  run_cases({
      {"", "isdigit", {}, "False"},   {"", "isalpha", {}, "False"},   {"", "isupper", {}, "False"},
      {"", "islower", {}, "False"},   {"", "isspace", {}, "False"},   {"", "isascii", {}, "True"},
      {"ABC1", "isupper", {}, "True"}, {"abc1", "islower", {}, "True"}, {"1", "isupper", {}, "False"},
      {"aB", "isupper", {}, "False"},  {"中文", "isupper", {}, "True"}, {"中文", "islower", {}, "True"},
      {"0123456789", "isdigit", {}, "True"}, {"²", "isdigit", {}, "False"}, {"١", "isdigit", {}, "False"},
      {"é", "isascii", {}, "False"}, {"abé", "isalpha", {}, "True"}, {"ab1", "isalpha", {}, "False"},
      {" \t\u3000", "isspace", {}, "True"}, {"\x1c", "isspace", {}, "False"},
  });
}

TEST(MethodDispatch, UnknownMethodsPerKind) {
  // Each receiver kind words its Unsupported error its own way. str puts the name after "str."
  // even when it is empty or differs only in case; list, tuple and dict use "method .name"; set
  // uses "method set.name".
  EXPECT_EQ(call(s("abc"), "startswith", {s("a")}), "Unsupported: str.startswith");
  EXPECT_EQ(call(s("abc"), ""), "Unsupported: str.");
  EXPECT_EQ(call(s("abc"), "Upper"), "Unsupported: str.Upper");
  EXPECT_EQ(call(list({}), "sort"), "Unsupported: method .sort");
  EXPECT_EQ(call(tuple({i(1)}), "append", {i(2)}), "Unsupported: method .append");
  EXPECT_EQ(call(dict({}), "setdefault", {i(1)}), "Unsupported: method .setdefault");
  EXPECT_EQ(call(set({}), "symmetric_difference_update", {list({})}),
            "Unsupported: method set.symmetric_difference_update");
  // Scalars, big integers, fractions, None and functions all report "method .name" for any name
  // and any arguments.
  for (const PyValue& v : {f(1.5), i(3), make_complex(1, 2), frac(1, 2), none(), b(true),
                           big("100000000000000000000"),
                           make_function([](std::span<const PyValue>) -> PyResult { return PyValue::none(); })}) {
    EXPECT_EQ(call(v, "index", {i(1)}), "Unsupported: method .index") << value_repr(v);
    EXPECT_EQ(call(v, "count"), "Unsupported: method .count") << value_repr(v);
  }
  // A Set materialises its arguments before it looks at an unknown name.
  EXPECT_EQ(call(set({i(1)}), "frobnicate", {i(5)}), "Type: object is not iterable");
  // With an iterable argument the set gets as far as the name check.
  EXPECT_EQ(call(set({i(1)}), "frobnicate", {list({})}), "Unsupported: method set.frobnicate");
}

TEST(MethodDispatch, PatternAndMatchReceivers) {
  // The groups make "a" alone match with group 1 unmatched, which the findall and split rows below
  // rely on.
  auto p = re_compile("a(b)?");
  ASSERT_TRUE(p);
  // Pattern receivers name an unknown method with "re.", and match receivers use "Match.".
  EXPECT_EQ(call(*p, "fullmatch", {s("a")}), "Unsupported: re.fullmatch");
  EXPECT_EQ(call(*p, "sub", {s("x")}), "Type: sub()");
  EXPECT_EQ(call(*p, "sub", {s("x"), i(1)}), "Type: a str is required");
  EXPECT_EQ(call(*p, "sub", {s("-"), s("cabab"), i(1)}), "'c--'");  // a count is not read
  EXPECT_EQ(call(*p, "search", {}), "Type: search()");
  EXPECT_EQ(call(*p, "search", {i(1)}), "Type: a str is required");
  EXPECT_EQ(call(*p, "search", {s("ab"), f(0.0)}), "Type: an integer is required");
  // findall returns group 1. From index 1 of "abaab" it finds "a" with the group unmatched, giving
  // '', then "ab", giving 'b'.
  EXPECT_EQ(call(*p, "findall", {s("abaab"), i(1)}), "['', 'b']");
  // split keeps each match's group 1, so the lone "a" contributes None.
  EXPECT_EQ(call(*p, "split", {s("xabyaz")}), "['x', 'b', 'y', None, 'z']");
  // call_method returns the match value itself rather than printed text, so its methods can be
  // called next.
  auto m = call_method(*p, "search", std::vector<PyValue>{s("xab")});
  ASSERT_TRUE(m);
  // The match "ab" in "xab" spans code points 1 to 3.
  EXPECT_EQ(call(*m, "span"), "(1, 3)");
  EXPECT_EQ(call(*m, "frobnicate"), "Unsupported: Match.frobnicate");
}

TEST(MethodDispatch, ArgumentHelpers) {
  std::vector<PyValue> none_given;
  // method_arg names the method in its missing-argument message.
  EXPECT_EQ(out(method_arg(none_given, 0, "append")), "Type: append() missing an argument");
  std::vector<PyValue> two{s("x"), i(1)};
  EXPECT_EQ(out(method_arg(two, 1, "append")), "1");
  EXPECT_EQ(*text_arg(two, 2, 0), "x");
  // With a second argument of 1, index 1 counts as missing even though two values are given. With
  // 2, the same index is present but is not a str.
  EXPECT_EQ(text_arg(two, 1, 1).error().message, "missing argument");
  EXPECT_EQ(text_arg(two, 2, 1).error().message, "a str is required");
}

}  // namespace
}  // namespace py
