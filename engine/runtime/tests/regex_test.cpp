// Regular expressions: translation, compilation and cache, matching, findall, split, sub and the
// Match value, on the documented examples.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/runtime/match.hpp"
#include "engine/runtime/pattern.hpp"
#include "engine/runtime/repr.hpp"
#include "engine/runtime/subscript.hpp"

namespace py {
namespace {

PyValue S(std::string_view s) { return make_str(s); }

// repr of a value, or "!Kind: message" for a failure.
std::string out(const PyResult& r) {
  // The '!' prefix keeps a failure text apart from any repr, the same as the printer in the
  // big-float tests.
  if (r) return value_repr(*r);
  std::string s = std::string("!") + kind_name(r.error().kind);
  if (!r.error().message.empty()) s += ": " + r.error().message;
  return s;
}

// A compile failure records a test failure with the pattern and its message. It then returns a
// default PyValue, so the caller runs on and reports its own mismatch.
PyValue compiled(std::string_view p) {
  auto r = re_compile(p);
  EXPECT_TRUE(r.has_value()) << p << " " << (r ? "" : r.error().message);
  return r ? *r : PyValue();
}

// 'what' names the entry point ('match', 'search' or 'fullmatch') and is passed straight to
// re_match_op. pos counts code points, as the position tests show.
std::string op(std::string_view pattern, std::string_view what, std::string_view subject,
               std::int64_t pos = 0) {
  PyValue p = compiled(pattern);
  return out(re_match_op(pattern_of(p), what, S(subject), pos));
}

// findall and split take the subject as raw text, while op and sub wrap it in a str value. The raw
// path is the one where text that is not valid UTF-8 can arrive.
std::string findall(std::string_view pattern, std::string_view subject, std::int64_t pos = 0) {
  return out(re_findall(pattern_of(compiled(pattern)), subject, pos));
}

// A maxsplit of 0 means no limit, and the tests show -1 splitting just as fully.
std::string split(std::string_view pattern, std::string_view subject, std::int64_t maxsplit = 0) {
  return out(re_split(pattern_of(compiled(pattern)), subject, maxsplit));
}

std::string sub(std::string_view pattern, const PyValue& repl, std::string_view subject) {
  return out(re_sub(pattern_of(compiled(pattern)), repl, S(subject)));
}

TEST(RegexTranslate, RewritesOnlyTheListedConstructs) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {R"(a{,3})", R"(a{0,3})"},
      {R"(a{2})", R"(a{2})"},
      {R"(a{2,})", R"(a{2,})"},
      {R"(a{2,3})", R"(a{2,3})"},
      {R"(a{5,2})", R"(a{5,2})"},
      {R"(a{)", R"(a\{)"},
      {R"(a{b})", R"(a\{b\})"},
      {R"(a{})", R"(a\{\})"},
      {R"(a{,})", R"(a\{,\})"},
      {R"(a{1, 2})", R"(a\{1, 2\})"},
      {R"(a})", R"(a\})"},
      {R"(x{1,2,3})", R"(x\{1,2,3\})"},
      {R"(x{١})", R"(x\{١\})"},
      {R"([]a])", R"([\]a])"},
      {R"([^]a])", R"([^\]a])"},
      {R"([a[b])", R"([a\[b])"},
      {R"(ab$)", R"(ab(?:\z|(?=\n\z)))"},
      {R"([$]\$)", R"([$]\$)"},
      {R"(ab\Z)", R"(ab\z)"},
      {R"([\Z])", R"([\Z])"},
      {R"(\{2\})", R"(\{2\})"},
      {R"(\\)", R"(\\)"},
      {R"(^.|\d+?\w*\b(?P<n>x)(?=y))", R"(^.|\d+?\w*\b(?P<n>x)(?=y))"},
      {"", ""},
  };
  // Each row pairs a pattern with its translation. '{,n}' gains a 0. A brace that is not a
  // well-formed quantifier is escaped, including a digit that is not ASCII. A leading ']' in a
  // class and a '[' inside a class are escaped. '$' outside a class becomes 'end, or before a
  // final newline', and \Z outside a class becomes \z. Everything else passes through unchanged,
  // the empty pattern included.
  for (const Case& c : cases) {
    auto t = translate_pattern(c.in);
    ASSERT_TRUE(t.has_value()) << c.in;
    EXPECT_EQ(*t, c.out) << c.in;
  }
}

TEST(RegexCompile, TrailingBackslashAndEngineErrors) {
  // A backslash at the end of the pattern is a bad escape, even inside an unclosed class. An
  // escaped backslash at the end is fine, and the repr doubles each of its two backslashes.
  EXPECT_EQ(out(re_compile("ab\\")), "!Other: re.error: bad escape (end of pattern)");
  EXPECT_EQ(out(re_compile("[a\\")), "!Other: re.error: bad escape (end of pattern)");
  EXPECT_EQ(out(re_compile("ab\\\\")), "re.compile('ab\\\\\\\\')");
  // Python has nothing to repeat after an anchor; in a group or a class the same text is fine.
  for (const char* p : {"$*", "^+", "a$?", "\\b*", "\\A{2}", "\\Z{,3}", "\\B+"}) {
    EXPECT_EQ(out(re_compile(p)), "!Other: re.error: quantifier does not follow a repeatable item") << p;
  }
  // Each of these keeps its quantifier character literal or legal: it sits inside a group or a
  // class, or it is escaped, or it is a brace that is no quantifier, or it follows an item that
  // can repeat.
  for (const char* p : {"(?:$)*", "[$*]", "[^*]", "$\\*", "^{x}", "\\d+"}) {
    EXPECT_TRUE(re_compile(p).has_value()) << p;
  }
  // Any other engine error keeps the 're.error: ' prefix, with the engine's own message after it.
  auto bad = re_compile("(a");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().kind, PyErrorKind::Other);
  EXPECT_EQ(bad.error().message.rfind("re.error: ", 0), 0u) << bad.error().message;
  // A failure is not cached: the same error again.
  std::size_t before = pattern_cache_size();
  EXPECT_EQ(out(re_compile("(a")), out(bad));
  EXPECT_EQ(pattern_cache_size(), before);
  // \C could cut a character in two; refused.
  EXPECT_FALSE(re_compile("a\\C").has_value());
}

// Texts compiled without end (a fuzzer's) keep the cache bounded; a value outlives its entry.
TEST(RegexCompile, CacheStaysBounded) {
  PyValue first = compiled("bounded0");
  for (int i = 1; i < 2000; ++i) {
    ASSERT_TRUE(re_compile("bounded" + std::to_string(i)).has_value());
    // The bound is checked after every compile, not just once at the end.
    ASSERT_LE(pattern_cache_size(), 512u);
  }
  // By now 1999 other patterns have been compiled past the bound, yet the first value still
  // searches correctly.
  EXPECT_EQ(out(re_match_op(pattern_of(first), "search", S("x bounded0"), 0)),
            "<re.Match object; span=(2, 10), match='bounded0'>");
  PyValue again = compiled("bounded1999");
  EXPECT_EQ(out(again), "re.compile('bounded1999')");
  // Clearing the cache empties it, and a value compiled before the clear still matches.
  clear_pattern_cache();
  EXPECT_EQ(pattern_cache_size(), 0u);
  EXPECT_EQ(out(re_match_op(pattern_of(again), "fullmatch", S("bounded1999"), 0)),
            "<re.Match object; span=(0, 11), match='bounded1999'>");
}

TEST(RegexCompile, GroupsAndNames) {
  PyValue p = compiled("(a)(?:b)(?P<x>c)");
  // The non-capturing group is not counted, so the named group is number 2.
  EXPECT_EQ(pattern_of(p).group_count, 2u);
  ASSERT_EQ(pattern_of(p).group_names.size(), 1u);
  EXPECT_EQ(pattern_of(p).group_names[0], (GroupName{"x", 2}));
  PyValue q = compiled("(?P<zz>a)(?P<aa>b)");
  ASSERT_EQ(pattern_of(q).group_names.size(), 2u);
  // Names are kept in pattern order, not sorted: zz comes before aa.
  EXPECT_EQ(pattern_of(q).group_names[0].name, "zz");
  EXPECT_EQ(out(p), "re.compile('(a)(?:b)(?P<x>c)')");
}

TEST(RegexCompile, CachedPerThread) {
  PyValue a = compiled("cache(d)?");
  PyValue b = compiled("cache(d)?");
  // Compiling the same text twice on one thread gives one shared payload.
  EXPECT_TRUE(a.same_payload(b));
  // The map holds one reference, the two values two more.
  EXPECT_EQ(a.box()->refs, 3u);
  const void* other = nullptr;
  std::size_t other_size = 0;
  // Another thread compiles into a cache of its own. It gets a different payload, and its cache
  // holds just this one entry, whatever this thread's cache holds.
  std::thread t([&] {
    auto r = re_compile("cache(d)?");
    other = r ? static_cast<const void*>(r->box()) : nullptr;
    other_size = pattern_cache_size();
  });
  t.join();
  EXPECT_NE(other, nullptr);
  EXPECT_NE(other, static_cast<const void*>(a.box()));
  EXPECT_EQ(other_size, 1u);
}

TEST(RegexCompile, EmptyPatternMatchesEmptyText) {
  for (const char* what : {"match", "search", "fullmatch"}) {
    EXPECT_EQ(op("", what, ""), "<re.Match object; span=(0, 0), match=''>") << what;
  }
  PyValue p = compiled("");
  // A pos at the end of the subject leaves an empty rest, which the empty pattern fullmatches at
  // (2, 2).
  EXPECT_EQ(out(re_match_op(pattern_of(p), "fullmatch", S("ab"), 2)),
            "<re.Match object; span=(2, 2), match=''>");
}

TEST(RegexMatch, BracesClassesAndAnchors) {
  EXPECT_EQ(op("a{b}", "fullmatch", "a{b}"), "<re.Match object; span=(0, 4), match='a{b}'>");
  EXPECT_EQ(op("a{,3}", "fullmatch", "aaa"), "<re.Match object; span=(0, 3), match='aaa'>");
  EXPECT_EQ(op("a{,3}", "fullmatch", "aaaa"), "None");
  EXPECT_EQ(op("x{1,2,3}", "search", "x{1,2,3}"),
            "<re.Match object; span=(0, 8), match='x{1,2,3}'>");
  EXPECT_EQ(op("[]a]+", "fullmatch", "]a]"), "<re.Match object; span=(0, 3), match=']a]'>");
  EXPECT_EQ(op("[^]a]+", "search", "a]bc"), "<re.Match object; span=(2, 4), match='bc'>");
  EXPECT_EQ(op("[a[b]+", "fullmatch", "a[b"), "<re.Match object; span=(0, 3), match='a[b'>");
  // '$' matches at the very end or before a final newline. It does not match before an inner
  // newline, so in "ab\nab\n" only the second ab matches.
  EXPECT_EQ(op("ab$", "search", "ab"), "<re.Match object; span=(0, 2), match='ab'>");
  EXPECT_EQ(op("ab$", "search", "ab\n"), "<re.Match object; span=(0, 2), match='ab'>");
  EXPECT_EQ(op("ab$", "search", "ab\nab\n"), "<re.Match object; span=(3, 5), match='ab'>");
  EXPECT_EQ(op("ab$", "search", "ab\ncd"), "None");
  EXPECT_EQ(op("(?m)ab$", "search", "ab\ncd"), "None");
  // Unlike '$', \Z refuses the final newline.
  EXPECT_EQ(op("ab\\Z", "search", "ab\n"), "None");
  EXPECT_EQ(op("ab\\Z", "search", "ab"), "<re.Match object; span=(0, 2), match='ab'>");
  EXPECT_EQ(op("a\\\\", "search", "a\\"), "<re.Match object; span=(0, 2), match='a\\\\'>");
  // Unicode classes: \d, \w and case-insensitivity beyond ASCII.
  EXPECT_EQ(op("\\d+", "search", "x١٢"), "<re.Match object; span=(1, 3), match='١٢'>");
  EXPECT_EQ(op("(?i)straße", "fullmatch", "STRAßE"),
            "<re.Match object; span=(0, 6), match='STRAßE'>");
}

TEST(RegexMatch, PositionsCountCodePoints) {
  PyValue p = compiled("b");
  // 'ä' is two bytes in UTF-8 but one code point, so the match of 'b' spans (1, 2).
  auto m = re_match_op(pattern_of(p), "search", S("äb"), 0);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(out(*m), "<re.Match object; span=(1, 2), match='b'>");
  const PyMatch& mm = match_of(*m);
  EXPECT_EQ(out(match_method(mm, "start", {})), "1");
  EXPECT_EQ(out(match_method(mm, "end", {})), "2");
  EXPECT_EQ(out(match_method(mm, "span", {})), "(1, 2)");

  // pos is where matching begins: match anchors there, search scans on from it, and fullmatch must
  // reach the end of the text. A negative pos counts as 0, and one past the end counts as the end.
  EXPECT_EQ(op("ab", "match", "abab", 2), "<re.Match object; span=(2, 4), match='ab'>");
  EXPECT_EQ(op("ab", "match", "abab", 1), "None");
  EXPECT_EQ(op("ab", "search", "abab", 1), "<re.Match object; span=(2, 4), match='ab'>");
  EXPECT_EQ(op("ab", "fullmatch", "abab", 2), "<re.Match object; span=(2, 4), match='ab'>");
  EXPECT_EQ(op("b", "fullmatch", "abab", 1), "None");
  EXPECT_EQ(op("ab", "match", "abab", -5), "<re.Match object; span=(0, 2), match='ab'>");
  EXPECT_EQ(op("x*", "match", "ab", 10), "<re.Match object; span=(2, 2), match=''>");
  // "^" and \A still mean the start of the text; look-behind sees what lies before pos.
  EXPECT_EQ(op("^b", "search", "ab", 1), "None");
  EXPECT_EQ(op("(?<=a)b", "match", "ab", 1), "<re.Match object; span=(1, 2), match='b'>");
  EXPECT_EQ(op("é", "match", "aéé", 2), "<re.Match object; span=(2, 3), match='é'>");

  // char_range_to_bytes maps code-point bounds to byte offsets. In 'aé€😀b' the characters take 1,
  // 2, 3, 4 and 1 bytes, so code point 3 starts at byte 6 and a missing end gives 11. A start of
  // -1 clamps to 0 and an end of 4 maps to byte 10. Bounds past the end clamp to the length, which
  // for 'aé' is 3.
  auto r = char_range_to_bytes("aé€😀b", 3, std::nullopt);
  EXPECT_EQ(r, (std::pair<std::size_t, std::size_t>{6, 11}));
  EXPECT_EQ(char_range_to_bytes("aé€😀b", -1, 4), (std::pair<std::size_t, std::size_t>{0, 10}));
  EXPECT_EQ(char_range_to_bytes("aé", 9, 9), (std::pair<std::size_t, std::size_t>{3, 3}));
}

TEST(RegexMatch, MatchMethods) {
  PyValue p = compiled("(a)(x)?(?P<n>b)");
  auto m = re_match_op(pattern_of(p), "search", S("zab"), 0);
  ASSERT_TRUE(m.has_value() && m->is(Tag::Match));
  const PyMatch& mm = match_of(*m);
  auto call = [&](std::string_view name, std::vector<PyValue> args) {
    return out(match_method(mm, name, args));
  };
  // Group 1 is 'a'. Group 2 is the optional 'x', which took no part in the match. Group 3 is named
  // n and holds 'b'.
  EXPECT_EQ(call("group", {}), "'ab'");
  EXPECT_EQ(call("group", {PyValue::from_int(1)}), "'a'");
  EXPECT_EQ(call("group", {PyValue::from_int(2)}), "None");
  EXPECT_EQ(call("group", {S("n")}), "'b'");
  // Several group arguments give a tuple, in the order they were asked for.
  EXPECT_EQ(call("group", {PyValue::from_int(3), PyValue::from_int(0)}), "('b', 'ab')");
  EXPECT_EQ(call("group", {PyValue::from_int(1), PyValue::from_int(4)}), "!Index");
  // A bool, an unknown name, a negative number, a float, or a number past the group count is an
  // IndexError. A bool is not read as 1.
  EXPECT_EQ(call("group", {PyValue::boolean(true)}), "!Index");
  EXPECT_EQ(call("group", {S("m")}), "!Index");
  EXPECT_EQ(call("group", {PyValue::from_int(-1)}), "!Index");
  EXPECT_EQ(call("group", {PyValue::from_float(1.0)}), "!Index");
  EXPECT_EQ(call("groups", {}), "('a', None, 'b')");
  EXPECT_EQ(call("groups", {S("-")}), "('a', '-', 'b')");
  // For a group that took no part, start gives -1 and span gives (-1, -1).
  EXPECT_EQ(call("start", {PyValue::from_int(2)}), "-1");
  EXPECT_EQ(call("end", {S("n")}), "3");
  EXPECT_EQ(call("span", {PyValue::from_int(2)}), "(-1, -1)");
  EXPECT_EQ(call("span", {PyValue::from_int(1)}), "(1, 2)");
  EXPECT_EQ(call("start", {PyValue::from_int(9)}), "!Index");
  EXPECT_EQ(call("expand", {}), "!Unsupported: Match.expand");
  EXPECT_EQ(out(group_value(mm, PyValue::from_int(3))), "'b'");
  EXPECT_EQ(out(group_value(mm, S("zz"))), "!Index");

  auto plain = re_match_op(pattern_of(compiled("ab")), "search", S("ab"), 0);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(out(match_method(match_of(*plain), "groups", {})), "()");
  // A pattern with no groups gives an empty tuple, and even the empty name is unknown.
  EXPECT_EQ(out(match_method(match_of(*plain), "group", std::vector<PyValue>{S("")})),
            "!Index");
}

TEST(RegexMatch, MatchKeepsItsSubjectAlive) {
  PyValue m;
  {
    PyValue subject = S("hello world");
    auto r = re_match_op(pattern_of(compiled("w\\w+")), "search", subject, 0);
    ASSERT_TRUE(r.has_value());
    // The subject goes out of scope at the next brace. The match's own reference to it is what
    // still holds the text for the repr below.
    m = *r;
    EXPECT_TRUE(match_of(m).subject.same_payload(subject));
  }
  EXPECT_EQ(out(m), "<re.Match object; span=(6, 11), match='world'>");
}

// Texts from outside the runtime's values are checked before PCRE2 walks them unchecked.
TEST(RegexMatch, TextsThatAreNotUtf8AreRefused) {
  const std::string bad = "a\xff\xfe" "b";
  const char* want = "!Other: re.error: the text is not valid UTF-8";
  EXPECT_EQ(findall("b", bad), want);
  EXPECT_EQ(findall("b", bad, 1), want);
  EXPECT_EQ(split("b", bad), want);
  // A pattern with invalid UTF-8 fails at compile time. Only the prefix is checked, since the rest
  // of the message is the engine's.
  EXPECT_EQ(out(re_compile("\xff")).substr(0, 17), "!Other: re.error:");
  // The pattern ends partway through a two-byte sequence.
  EXPECT_EQ(out(re_compile(std::string_view("a\xc3", 2))).substr(0, 17), "!Other: re.error:");
}

TEST(RegexFindall, ItemsByGroupCount) {
  EXPECT_EQ(findall("\\d+", "a1b22"), "['1', '22']");
  // With one group, each item is that group's text; with several groups, each item is a tuple. A
  // group that took no part gives '' here, not None.
  EXPECT_EQ(findall("(\\d)(x)?", "1x2"), "[('1', 'x'), ('2', '')]");
  EXPECT_EQ(findall("a(\\d)?", "a1a"), "['1', '']");
  EXPECT_EQ(findall("x*", "axb"), "['', 'x', '']");
  EXPECT_EQ(findall("x*", "axb", 1), "['x', '', '']");
  // pos counts code points, so 2 starts at the '2' after 'é'.
  EXPECT_EQ(findall("\\d", "1é2", 2), "['2']");
  // An empty pattern matches at each of the three positions in a text of two code points.
  EXPECT_EQ(findall("", "äb"), "['', '', '']");
  EXPECT_EQ(findall("z", "abc"), "[]");
}

TEST(RegexSplit, GroupsAndLimits) {
  // Each separator brings every group's text between the pieces, with None for a group that took
  // no part. maxsplit 1 stops after the first split.
  EXPECT_EQ(split("(-)|(,)", "a-b,c"), "['a', '-', None, 'b', None, ',', 'c']");
  EXPECT_EQ(split("(-)|(,)", "a-b,c", 1), "['a', '-', None, 'b,c']");
  EXPECT_EQ(split("(-)|(,)", "a-b,c", -1), "['a', '-', None, 'b', None, ',', 'c']");
  EXPECT_EQ(split(",", "abc"), "['abc']");
  // Even an empty subject gives one empty piece.
  EXPECT_EQ(split(",", ""), "['']");
  EXPECT_EQ(split("\\s*,\\s*", "1 , 2,3 ,"), "['1', '2', '3', '']");
  EXPECT_EQ(split("x*", "axb"), "['', 'a', 'b', '']");
}

TEST(RegexSub, Templates) {
  EXPECT_EQ(sub("b", S("<\\0>"), "ab"), "'a<b>'");
  EXPECT_EQ(sub("(b)", S("\\g<+1>\\g<1>\\g<0>"), "ab"), "'abbb'");
  EXPECT_EQ(sub("(?P<n>b)", S("[\\g<n>]"), "ab"), "'a[b]'");
  EXPECT_EQ(sub("b", S("\\g<>"), "ab"), "!Other: re.error: unknown group name ''");
  EXPECT_EQ(sub("b", S("\\g<x"), "ab"), "!Other: re.error: missing >");
  EXPECT_EQ(sub("b", S("\\g>"), "ab"), "!Other: re.error: missing <");
  EXPECT_EQ(sub("b", S("\\g<2>"), "ab"), "!Other: re.error: invalid group reference 2");
  EXPECT_EQ(sub("b", S("\\g<99999999999999999999>"), "ab"),
            "!Other: re.error: unknown group name '99999999999999999999'");
  // A trailing backslash stays as written, and so does an unknown escape that is not a letter,
  // such as '\.' or '\é'. An unknown letter escape such as \q is an error.
  EXPECT_EQ(sub("b", S("x\\"), "ab"), "'ax\\\\'");
  EXPECT_EQ(sub("b", S("\\q"), "ab"), "!Other: re.error: bad escape \\q");
  EXPECT_EQ(sub("b", S("\\."), "ab"), "'a\\\\.'");
  EXPECT_EQ(sub("b", S("\\\\\\t\\n\\a"), "ab"), "'a\\\\\\t\\n\\x07'");
  // Two digits form a group number, so \10 and \13 refer to groups that do not exist here.
  EXPECT_EQ(sub("(b)", S("\\10"), "ab"), "!Other: re.error: invalid group reference 10");
  EXPECT_EQ(sub("(b)", S("\\13"), "ab"), "!Other: re.error: invalid group reference 13");
  // With twelve groups, \123 reads as group 12 followed by the digit 3.
  EXPECT_EQ(sub("(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)", S("\\123"), "abcdefghijkl"), "'l3'");
  // A group that took no part is replaced by nothing.
  EXPECT_EQ(sub("(x)?b", S("[\\1]"), "ab"), "'a[]'");
  EXPECT_EQ(sub("b", S("\\é"), "ab"), "'a\\\\é'");
  // Nothing matched: the template is never read.
  EXPECT_EQ(sub("z", S("\\q"), "ab"), "'ab'");
  EXPECT_EQ(sub("x*", S("-"), "axb"), "'-a-b-'");
}

TEST(RegexSub, ReplacementKinds) {
  // An int replacement is only rejected once there is a match to replace.
  EXPECT_EQ(sub("b", PyValue::from_int(5), "ab"), "!Type: repl must be a str or a function");
  EXPECT_EQ(sub("z", PyValue::from_int(5), "ab"), "'ab'");
  PyValue seven = make_function([](std::span<const PyValue>) -> PyResult {
    return PyValue::from_int(7);
  });
  // The callable's result is put in place of each match; here the int 7 appears as its text.
  EXPECT_EQ(sub("b", seven, "abcb"), "'a7c7'");
  PyValue upper_span = make_function([](std::span<const PyValue> args) -> PyResult {
    if (args.size() != 1 || !args[0].is(Tag::Match)) return type_error("bad call");
    return match_method(match_of(args[0]), "span", {});
  });
  // The callable receives the Match, whose span counts code points, so each 'é' spans one
  // position.
  EXPECT_EQ(sub("é", upper_span, "aéé"), "'a(1, 2)(2, 3)'");
  PyValue failing = make_function([](std::span<const PyValue>) -> PyResult {
    return value_error("no");
  });
  // An error from the callable comes back unchanged as the result of sub.
  EXPECT_EQ(sub("b", failing, "ab"), "!Value: no");
}

// The core's repr, subscript and truth reach these payloads through PyValue::ext().
TEST(RegexPayload, PayloadsReachTheCore) {
  PyValue p = compiled("(b)");
  auto m = re_match_op(pattern_of(p), "search", S("ab"), 0);
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(value_repr(p), "re.compile('(b)')");
  EXPECT_EQ(value_repr(*m), "<re.Match object; span=(1, 2), match='b'>");
  // Subscripting a Match with 1 gives group 1, the same as group(1).
  EXPECT_EQ(out(get_item(*m, PyValue::from_int(1))), "'b'");
  EXPECT_TRUE(truthy(*m));
}

// An exponential pattern over 100 kB stops at the backtracking limit instead of hanging.
TEST(RegexLimit, CatastrophicPatternFailsQuickly) {
  std::string text(100'000, 'a');
  text += '!';
  PyValue p = compiled("(a+)+$");
  // regex_steps_taken is a running count, so each check takes the difference across one operation.
  const std::uint64_t before = regex_steps_taken();
  auto r = re_match_op(pattern_of(p), "search", S(text), 0);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind, PyErrorKind::Other);
  EXPECT_EQ(r.error().message, "re.error: match limit exceeded");
  // The backtracking limit of one search ends it, before the operation's own total.
  EXPECT_LT(regex_steps_taken() - before, kRegexOperationStepLimit);
  // findall and sub hit the same limit on the same text.
  EXPECT_EQ(out(re_findall(pattern_of(p), text, 0)), "!Other: re.error: match limit exceeded");
  EXPECT_EQ(out(re_sub(pattern_of(p), S(""), S(text))),
            "!Other: re.error: match limit exceeded");
}

// PCRE2's limit counts afresh at each start position; a scan that costs a little at each of many
// positions is stopped by the operation's total instead of running for minutes.
TEST(RegexLimit, QuadraticScanStopsAtTheOperationTotal) {
  const std::string letters(100'000, 'a');
  PyValue p = compiled("\\w*\\d");
  // At each of 100,000 starts, \w* runs to the end of the text before failing to find a digit. The
  // total grows with the square of the length.
  auto r = re_match_op(pattern_of(p), "search", S(letters), 0);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "re.error: match limit exceeded");
  // Long texts with ordinary patterns stay well inside it.
  std::string words;
  std::size_t chunks = 0;
  for (; words.size() < 100'000; ++chunks) words += "alpha 12 béta, gamma-3; ";
  auto all = re_findall(pattern_of(compiled("\\w+")), words, 0);
  ASSERT_TRUE(all.has_value()) << all.error().message;
  auto parts = re_split(pattern_of(compiled("\\s*[,;]\\s*")), words, 0);
  ASSERT_TRUE(parts.has_value()) << parts.error().message;
  // Each chunk holds two separators, ',' and ';', and the text ends just after a separator. So the
  // split gives two pieces per chunk plus one empty tail.
  EXPECT_EQ(parts->list().items.size(), 2 * chunks + 1);
}

// A repeated alternation over 1.6 kB: quadratic as a scan over a run of one letter, exponential
// from the start where either branch takes the "b". Every operation ends with its result or the
// limit error, having tried no more pattern items than the operation limit.
TEST(RegexLimit, RepeatedAlternationEndsWithinTheOperationLimit) {
  const PyValue p = compiled("(.|b)*c|c(a)$(a+)");
  const std::string letters(1600, 'a');
  std::string pairs;
  while (pairs.size() < 1600) pairs += "ab";
  // Case holds a reference to its text; letters and pairs outlive the array. Only the last row's
  // temporary text, pairs + "c", would not outlive it.
  struct Case {
    const std::string& text;
    const char* op;
    std::string result;
  } cases[] = {
      {letters, "match", "None"},
      {letters, "fullmatch", "None"},
      {letters, "search", "!Other: re.error: match limit exceeded"},
      {pairs, "match", "!Other: re.error: match limit exceeded"},
      {pairs + "c", "fullmatch", "<re.Match object; span=(0, 1601), match='" + pairs + "c'>"},
  };
  for (const Case& c : cases) {
    // Each operation is measured on its own, so the bound applies per call, not to the whole loop.
    const std::uint64_t before = regex_steps_taken();
    EXPECT_EQ(out(re_match_op(pattern_of(p), c.op, S(c.text), 0)), c.result) << c.op;
    EXPECT_LE(regex_steps_taken() - before, kRegexOperationStepLimit) << c.op;
  }
  const std::uint64_t before = regex_steps_taken();
  EXPECT_EQ(out(re_findall(pattern_of(p), letters, 0)), "!Other: re.error: match limit exceeded");
  EXPECT_LE(regex_steps_taken() - before, kRegexOperationStepLimit);
}

// A group repeated once per character keeps a frame per repetition; past the heap bound the
// search fails instead of taking memory without end.
TEST(RegexLimit, RepeatedGroupOverAMegabyteStopsAtTheHeapBound) {
  const std::string text(1'000'000, 'a');
  auto r = re_match_op(pattern_of(compiled("(?:a|b)*")), "match", S(text), 0);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "re.error: heap limit exceeded");
  // At 20,000 characters the same pattern stays inside the heap bound and matches every character.
  const std::string short_text(20'000, 'a');
  auto ok = re_match_op(pattern_of(compiled("(?:a|b)*")), "match", S(short_text), 0);
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(out(match_method(match_of(*ok), "end", {})), "20000");
}

}  // namespace
}  // namespace py
