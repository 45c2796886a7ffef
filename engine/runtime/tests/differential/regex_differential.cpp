// Compares match, search, fullmatch, findall, split and sub with CPython's re on a table of
// chosen cases and on random subjects, line by line (regex_differential.py beside this file).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/tests/differential/cpython.hpp"
#include "engine/runtime/match.hpp"
#include "engine/runtime/pattern.hpp"
#include "engine/runtime/repr.hpp"

namespace py {
namespace {

namespace fs = std::filesystem;

// One row of the case table: run_ours replays it against this runtime, and the same fields go to
// the script (hex-encoded where they are text); the script's answer on the matching output line
// must equal ours unless known is set.
struct Case {
  std::string op;  // match, search, fullmatch (arg: pos), findall (pos), split (maxsplit), sub
  std::string pattern;
  std::string subject;
  std::string arg;  // an integer, or the template of sub
  // A non-empty key turns the case around: it must differ from CPython, and it counts as
  // exercising that key.
  std::string known;  // the key of a documented difference, or empty
};

// Where this runtime means to differ from CPython, with the reason. Each is exercised by a case
// with the same key; the run fails on an unlisted difference and on a listed one that is gone.
struct KnownDifference {
  const char* key;
  const char* reason;
};
// Only the keys are checked: every key must be named by some case's known field, or the test fails
// at the end.
constexpr KnownDifference kKnownDifferences[] = {
    {"dollar-multiline", "'$' always means the end of the text (or before a final newline), "
                         "also under (?m)"},
    {"template-zero", "'\\0' in a template is group 0, not the character NUL"},
    {"template-three-digits", "'\\123' in a template is group 12 and '3', not an octal escape"},
    {"empty-after-match", "an empty match right after a match is skipped by findall, split and sub"},
    {"space-controls", "\\s follows PCRE2's Unicode white space, which lacks U+001C..U+001F"},
    {"escape-u", "PCRE2 has no \\u escape in patterns"},
    {"lookbehind-alternatives", "PCRE2 accepts look-behind alternatives of different fixed widths"},
    {"template-read-lazily", "a template is read only when a match is replaced"},
    {"split-negative", "a negative maxsplit means no limit"},
    {"template-trailing-backslash", "a backslash ending a template is kept, not an error"},
};

// Each byte becomes two lowercase hex digits, high nibble first, so tabs, newlines and non-ASCII
// bytes cannot break the tab-separated lines of the case file; for example "a,\n" becomes
// "612c0a".
std::string hex(std::string_view s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string error_line(const PyError& e) {
  // Any re.error from this runtime shrinks to "!error" with no message, so for those only the fact
  // of the error is compared; every other error keeps its kind name and message.
  if (e.kind == PyErrorKind::Other && e.message.rfind("re.error: ", 0) == 0) return "!error";
  return "!" + std::string(kind_name(e.kind)) + ": " + e.message;
}

// A match renders as its repr, then groups() or the error it raises, then the list of span(g) for
// every g from 0 through group_count; an error from any span replaces the whole line with that
// error.
std::string show_match(const PyValue& v) {
  if (v.is_none()) return "None";
  const PyMatch& m = match_of(v);
  std::string out = m.repr() + " ";
  auto groups = match_method(m, "groups", {});
  out += groups ? value_repr(*groups) : error_line(groups.error());
  std::vector<PyValue> spans;
  // The bound is inclusive, so group 0, the whole match, comes first: a pattern with two groups
  // yields three spans.
  for (std::uint64_t g = 0; g <= m.group_count(); ++g) {
    PyValue arg = PyValue::from_int(static_cast<std::int64_t>(g));
    auto s = match_method(m, "span", std::span<const PyValue>(&arg, 1));
    if (!s) return error_line(s.error());
    spans.push_back(*s);
  }
  return out + " " + value_repr(make_list(std::move(spans)));
}

// Gives the one-line answer for a case in the form the script's output is compared against; a
// pattern that fails to compile ends the case with its error before any op runs.
std::string run_ours(const Case& c) {
  auto p = re_compile(c.pattern);
  if (!p) return error_line(p.error());
  const CompiledPattern& cp = pattern_of(*p);
  PyValue subject = make_str(std::string_view(c.subject));
  PyResult r = PyValue();
  if (c.op == "sub") {
    r = re_sub(cp, make_str(std::string_view(c.arg)), subject);
  } else {
    // Every op but sub reads arg as a decimal integer: the start position for match, search,
    // fullmatch and findall, and maxsplit for split.
    const std::int64_t n = std::stoll(c.arg);
    if (c.op == "findall") {
      // findall and split take the subject as raw text, while the match ops and sub take the str
      // value built above.
      r = re_findall(cp, c.subject, n);
    } else if (c.op == "split") {
      r = re_split(cp, c.subject, n);
    } else {
      r = re_match_op(cp, c.op, subject, n);
      // Only a successful match op goes through show_match, which also prints a None result; its
      // errors fall through to the common line below.
      if (r) return show_match(*r);
    }
  }
  return r ? value_repr(*r) : error_line(r.error());
}

// Cases listed by hand; each key of kKnownDifferences is named by at least one of them, and every
// case with an empty key must agree exactly. The two "\\q" templates show lazy reading: "z" never
// matches "ab", so this runtime never reads that template, while with "b" the template is read and
// both sides are expected to agree.
std::vector<Case> chosen_cases() {
  return {
      {"search", "(?m)ab$", "ab\ncd", "0", "dollar-multiline"},
      {"sub", "b", "ab", "<\\0>", "template-zero"},
      {"sub", "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)", "abcdefghijkl", "\\123",
       "template-three-digits"},
      {"findall", "x*", "axb", "0", "empty-after-match"},
      {"sub", "x*", "axb", "-", "empty-after-match"},
      {"search", "\\s", "a\x1c", "0", "space-controls"},
      {"search", "\\u00e9", "é", "0", "escape-u"},
      {"search", "(?<=a|bc)x", "bcx", "0", "lookbehind-alternatives"},
      {"sub", "z", "ab", "\\q", "template-read-lazily"},
      {"split", ",", "a,b,c", "-1", "split-negative"},
      // Agreements worth pinning.
      {"search", "b", "äb", "0", ""},
      {"match", "ab", "abab", "2", ""},
      {"match", "ab", "abab", "1", ""},
      {"search", "ab", "abab", "1", ""},
      {"match", "x*", "ab", "10", ""},
      {"match", "ab", "ab", "-3", ""},
      {"fullmatch", "b+", "abb", "1", ""},
      {"fullmatch", "b", "abb", "1", ""},
      {"findall", "\\d+", "a1b22", "0", ""},
      {"findall", "(\\d)(x)?", "1x2", "0", ""},
      {"split", "(-)|(,)", "a-b,c", "0", ""},
      {"split", "(-)|(,)", "a-b,c", "1", ""},
      {"split", ",", "abc", "0", ""},
      {"sub", "b", "ab", "\\g<>", ""},
      {"sub", "b", "ab", "x\\", "template-trailing-backslash"},
      {"sub", "b", "ab", "\\q", ""},
      {"sub", "b", "ab", "\\.", ""},
      {"sub", "(?P<n>b)", "abcb", "[\\g<n>\\t]", ""},
      {"sub", "b", "ab", "\\g<1>", ""},
      {"search", "a{,3}", "aaaa", "0", ""},
      {"search", "a{b}", "xa{b}", "0", ""},
      {"search", "x{1,2,3}", "x{1,2,3}", "0", ""},
      {"search", "a{1, 2}", "a{1, 2}", "0", ""},
      {"search", "a}", "a}", "0", ""},
      {"search", "[]a]+", "b]a", "0", ""},
      {"search", "[^]a]+", "a]bc", "0", ""},
      {"search", "[a[b]+", "x[ab", "0", ""},
      {"search", "ab$", "ab\n", "0", ""},
      {"search", "ab$", "ab\nab", "0", ""},
      {"search", "ab\\Z", "ab\n", "0", ""},
      {"search", "ab\\", "ab", "0", ""},
      {"search", "ab\\\\", "ab\\", "0", ""},
      {"search", "(a", "a", "0", ""},
      {"search", "a{5,2}", "a", "0", ""},
      {"search", "(?P<x>a)(?P=x)", "baa", "0", ""},
      {"search", "(?i)É", "é", "0", ""},
      {"search", "\\d+", "x١٢3", "0", ""},
      {"search", "\\w+", "çà_1 x", "0", ""},
      {"search", "\\bé", "aé é", "0", ""},
      {"search", "(?<=é)b", "ébb", "0", ""},
      {"search", "", "", "0", ""},
      {"fullmatch", "", "", "0", ""},
      {"search", "😀+", "a😀😀b", "0", ""},
      {"findall", "[😀é]", "a😀éb", "2", ""},
  };
}

// Patterns for random subjects; `nonempty` ones never match the empty text, so the walks over all
// matches agree with CPython's too.
struct RandomPattern {
  const char* text;
  // Set only when the pattern cannot match the empty text; random_cases gives the other patterns
  // match ops only.
  bool nonempty;
};
constexpr RandomPattern kPatterns[] = {
    {"a", true},           {"ab", true},          {"a+", true},          {"a*", false},
    {"(a)(b)?", true},     {"(?P<x>[ab]+)-(?P<y>\\d*)", true},           {"[^a]+", true},
    {"\\d+", true},        {"\\w+", true},        {" +", true},          {"\\bb", true},
    {"(?<=a)b", true},     {"b(?=a)", true},      {"(a|ab)(c|bcd)?", true},
    {"é+", true},          {"[é€]", true},        {".", true},           {".+", true},
    {"^a", true},          {"a$", true},          {"$", false},          {"\\Aa", true},
    {"a\\Z", true},        {"a{2}", true},        {"a{,2}", false},      {"a{1,}", true},
    {"(a{2,3})+", true},   {"[]a]", true},        {"[^]a]", true},       {"(\\w)\\1", true},
    {"(?i)A", true},       {"(?m)^b", true},      {"(?s)a.b", true},     {"x{1,2,3}", true},
    {"[a-c]{2}", true},    {"(?:ab)+", true},     {"(a)|(b)", true},     {"€|a", true},
    {"\\d{1,2}-\\d", true}, {"a.*?b", true},      {"[-,]", true},        {"(-)|(,)", true},
    {"(?P<n>a)(?P=n)", true}, {"b*", false},      {"(?<!a)b", true},     {"\\B.", true},
};

// Builds 24 match-op cases per pattern plus, for nonempty patterns, one findall, one split and one
// sub on each of the same subjects. The seed is fixed, so every run generates the same list and a
// reported failure can be replayed.
std::vector<Case> random_cases() {
  // a and b are listed twice, so each is drawn twice as often as any other symbol.
  const std::vector<std::string> alphabet = {"a", "a", "b", "b", "-", ",", "1", "2", " ", "é",
                                             "€", "\n", "😀", "c", "A"};
  const char* templates[] = {"-", "<\\g<0>>", "\\n", "\\\\", "é", "\\g<0>\\g<0>"};
  const char* group_templates[] = {"[\\1]", "x\\g<1>y", "\\1\\1"};
  std::mt19937 rng(977);
  std::vector<Case> cases;
  for (const RandomPattern& p : kPatterns) {
    for (int i = 0; i < 24; ++i) {
      std::string subject;
      // Subjects hold 0 to 12 symbols; length 0 gives the empty subject.
      const int len = static_cast<int>(rng() % 13);
      for (int k = 0; k < len; ++k) subject += alphabet[rng() % alphabet.size()];
      // pos runs from -1 to 4, so both negative and past-the-end starts occur.
      const int pos = static_cast<int>(rng() % 6) - 1;
      static const char* match_ops[] = {"match", "search", "fullmatch"};
      // The op cycles match, search, fullmatch with i, so each pattern gets 8 of each.
      cases.push_back({match_ops[i % 3], p.text, subject, std::to_string(pos), ""});
      // Patterns that can match empty stop here, since findall, split and sub over them would meet
      // the documented empty-after-match difference.
      if (!p.nonempty) continue;
      // findall takes the random pos on every fourth subject and 0 on the rest.
      cases.push_back({"findall", p.text, subject, std::to_string(i % 4 == 0 ? pos : 0), ""});
      // maxsplit is 0, 1 or 2.
      cases.push_back({"split", p.text, subject, std::to_string(rng() % 3), ""});
      auto compiled = re_compile(p.text);
      const bool groups = compiled && pattern_of(*compiled).group_count > 0;
      // A template naming group 1 is drawn, half the time, only for a pattern that compiles with
      // at least one group, so \1 never points past the groups; the coin is not drawn when groups
      // is false, because && stops first.
      std::string t = groups && rng() % 2 ? group_templates[rng() % 3] : templates[rng() % 6];
      cases.push_back({"sub", p.text, subject, t, ""});
    }
  }
  return cases;
}

TEST(RegexDifferential, AgreesWithCPython) {
  // Without python3 there is nothing to compare against, so the test is skipped rather than
  // failed.
  if (!ov_testing::python_available()) GTEST_SKIP() << "python3 is not available";
  std::vector<Case> cases = chosen_cases();
  // Hand-picked cases come first and random ones after, and the script's output is paired with
  // them by index.
  for (Case& c : random_cases()) cases.push_back(std::move(c));

  const fs::path script = fs::path(OV_SOURCE_DIR) / "engine/runtime/tests/differential/regex_differential.py";
  // The process id in the name keeps concurrent runs of the test from sharing one input file.
  const fs::path input = fs::temp_directory_path() / ("ov_regex_cases_" + std::to_string(getpid()));
  {
    std::ofstream in(input);
    for (const Case& c : cases) {
      in << c.op << '\t' << hex(c.pattern) << '\t' << hex(c.subject) << '\t'
         << (c.op == "sub" ? hex(c.arg) : c.arg) << '\n';
    }
  }
  const std::string theirs_text = ov_testing::run_python(script, input);
  fs::remove(input);
  std::vector<std::string> theirs;
  std::istringstream lines(theirs_text);
  for (std::string line; std::getline(lines, line);) theirs.push_back(line);
  // Pairing by index is only valid if the script wrote exactly one line per case.
  ASSERT_EQ(theirs.size(), cases.size()) << "CPython did not answer every case";

  std::set<std::string> seen_keys;
  int failures = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string ours = run_ours(c);
    const std::string where = c.op + " " + repr_text(c.pattern) + " over " + repr_text(c.subject) +
                              " with " + repr_text(c.arg);
    if (!c.known.empty()) {
      seen_keys.insert(c.known);
      // A keyed case that agrees means the documented difference has disappeared, which is
      // reported as a failure rather than passing silently.
      if (ours == theirs[i]) {
        ADD_FAILURE() << "documented difference " << c.known << " no longer occurs: " << where;
      }
      continue;
    }
    // Every disagreement is counted, but only the first 30 are printed.
    if (ours != theirs[i] && ++failures <= 30) {
      ADD_FAILURE() << where << "\n  ours:    " << ours << "\n  CPython: " << theirs[i];
    }
  }
  EXPECT_EQ(failures, 0) << "of " << cases.size() << " cases";
  // A key with no case is a failure too, so the table and the cases cannot drift apart.
  for (const KnownDifference& k : kKnownDifferences) {
    EXPECT_TRUE(seen_keys.count(k.key)) << "no case exercises documented difference " << k.key;
  }
}

}  // namespace
}  // namespace py
