/*
 * Tests the JSON reader and writer. It checks errors for malformed, truncated and invalid UTF-8
 * texts, each with its message, line and column. It also covers escape decoding, the nesting
 * limit, and number literals kept as their exact text, with as_int64 and as_double conversions.
 * Objects keep their first-insertion order while a repeated key takes the last value. Both string
 * writers, the one appending to a std::string and the one writing into room sized by
 * json_string_size_bound, are checked against a byte-at-a-time reference. A mutation run then
 * feeds damaged documents to the parser, and each must give either a value that writes back stably
 * or an error placed within the text.
 */
#include "engine/base/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using json::parse_json_text;
using json::to_json;
using json::Value;

// Parses a text that must succeed. On failure it records the error's display and returns a default
// Value, so the calling test goes on instead of stopping.
Value parse_ok(std::string_view text) {
  auto r = parse_json_text(text);
  EXPECT_TRUE(r.has_value()) << "text: " << text << "\nerror: "
                             << (r ? std::string() : r.error().display());
  return r ? std::move(*r) : Value();
}

struct BadCase {
  std::string text;
  std::string message;
  std::size_t line;
  std::size_t column;
};

// The ASSERT stops the test at the first text that is accepted, since there is then no error to
// inspect. The message, line and column are compared exactly.
void expect_errors(const std::vector<BadCase>& cases) {
  for (const BadCase& c : cases) {
    auto r = parse_json_text(c.text);
    ASSERT_FALSE(r.has_value()) << "accepted: " << c.text;
    EXPECT_EQ(r.error().message, c.message) << "text: " << c.text;
    EXPECT_EQ(r.error().line, c.line) << "text: " << c.text;
    EXPECT_EQ(r.error().column, c.column) << "text: " << c.text;
  }
}

TEST(JsonRead, MalformedAndTruncatedTexts) {
  // Columns are 1-based. An EOF error points one past the last byte, so "[1" fails at column 3. A
  // bad literal points at its start ("trux" at 1), while "tru" is an EOF at 4. A lone leading
  // surrogate is reported after its six-character escape, at column 8, and a lone trailing one at
  // the escape's backslash, at column 2. In the last rows a '\r' before '\n' counts as part of the
  // line before it.
  expect_errors({
      {"", "EOF while parsing a value", 1, 1},
      {"   ", "EOF while parsing a value", 1, 4},
      {"[", "EOF while parsing a list", 1, 2},
      {"[1", "EOF while parsing a list", 1, 3},
      {"[1,", "EOF while parsing a value", 1, 4},
      {"[1,]", "expected value", 1, 4},
      {"[1 2]", "expected `,` or `]`", 1, 4},
      {"[1}", "expected `,` or `]`", 1, 3},
      {"{", "EOF while parsing an object", 1, 2},
      {"{\"a\"", "EOF while parsing an object", 1, 5},
      {"{\"a\":", "EOF while parsing a value", 1, 6},
      {"{\"a\":1", "EOF while parsing an object", 1, 7},
      {"{\"a\":1,", "EOF while parsing an object", 1, 8},
      {"{\"a\" 1}", "expected `:`", 1, 6},
      {"{1:2}", "key must be a string", 1, 2},
      {"{\"a\":1,}", "key must be a string", 1, 8},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}`", 1, 8},
      {"{\"a\":1]", "expected `,` or `}`", 1, 7},
      {"\"abc", "EOF while parsing a string", 1, 5},
      {"\"a\\x\"", "invalid escape", 1, 4},
      {"\"a\\", "EOF while parsing a string", 1, 4},
      {"\"\\u12\"", "unexpected end of hex escape", 1, 6},
      {"\"\\u12", "EOF while parsing a string", 1, 6},
      {"\"\\ud800\"", "lone leading surrogate in hex escape", 1, 8},
      {"\"\\ud800\\n\"", "lone leading surrogate in hex escape", 1, 8},
      {"\"\\ud800\\u0041\"", "invalid unicode code point", 1, 8},
      {"\"\\udc00\"", "invalid unicode code point", 1, 2},
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string", 1, 3},
      {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string", 1, 3},
      {"01", "invalid number", 1, 2},
      {"-01", "invalid number", 1, 3},
      {"-", "invalid number", 1, 2},
      {"-a", "invalid number", 1, 2},
      {"1.", "invalid number", 1, 3},
      {"1.e5", "invalid number", 1, 3},
      {"1e", "invalid number", 1, 3},
      {"1e+", "invalid number", 1, 4},
      {"+1", "expected value", 1, 1},
      {".5", "expected value", 1, 1},
      {"NaN", "expected value", 1, 1},
      {"Infinity", "expected value", 1, 1},
      {"'a'", "expected value", 1, 1},
      {"tru", "EOF while parsing a value", 1, 4},
      {"trux", "expected value", 1, 1},
      {"[nul]", "expected value", 1, 2},
      {"1 2", "trailing characters", 1, 3},
      {"[1]x", "trailing characters", 1, 4},
      {"[1]\f", "trailing characters", 1, 4},  // form feed is no JSON white space
      {"\xEF\xBB\xBF[]", "expected value", 1, 1},
      {"{}\n\n  }", "trailing characters", 3, 3},
      {"[\n1,\n2\n", "EOF while parsing a list", 4, 1},
      {"\n\n  [1,\n   x]", "expected value", 4, 4},
      {"{\"k\":\r\n [true,\r\n  fals", "EOF while parsing a value", 3, 7},
  });
}

// display() joins the message and the position. Here the third line has "b" followed by a space,
// and the 2 where ':' should be sits at column 7.
TEST(JsonRead, DisplayNamesLineAndColumn) {
  auto r = parse_json_text("{\n  \"a\": 1,\n  \"b\" 2\n}");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().display(), "expected `:` at line 3 column 7");
}

// Bad UTF-8 inside a string is reported at the column where its sequence starts, even when a quote
// cuts the sequence short. Only a sequence cut off by the end of the text becomes an EOF error,
// one past the end.
TEST(JsonRead, InvalidUtf8InStrings) {
  expect_errors({
      {"\"\xC0\x80\"", "invalid unicode code point", 1, 2},          // overlong NUL
      {"\"\xC1\xBF\"", "invalid unicode code point", 1, 2},          // overlong
      {"\"\xE0\x80\xAF\"", "invalid unicode code point", 1, 2},      // overlong '/'
      {"\"\xED\xA0\x80\"", "invalid unicode code point", 1, 2},      // encoded surrogate
      {"\"\xF4\x90\x80\x80\"", "invalid unicode code point", 1, 2},  // past U+10FFFF
      {"\"\xF5\x80\x80\x80\"", "invalid unicode code point", 1, 2},
      {"\"\x80\"", "invalid unicode code point", 1, 2},              // lone continuation
      {"\"ab\xFF\"", "invalid unicode code point", 1, 4},
      {"\"\xE2\x82\"", "invalid unicode code point", 1, 2},          // cut short
      {"\"\xE2\x82", "EOF while parsing a string", 1, 4},
      {"[\"ok\",\n\"x\xC3(\"]", "invalid unicode code point", 2, 3},
  });
  // Well-formed multi-byte sequences must pass through byte for byte.
  Value v = parse_ok("\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\"");
  EXPECT_EQ(v.as_string(), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF");
}

TEST(JsonRead, EscapesDecode) {
  Value v = parse_ok(R"("\"\\\/\b\f\n\r\t\u00e9\u20AC\ud83d\ude00\u0000x")");
  EXPECT_EQ(v.as_string(), std::string("\"\\/\b\f\n\r\t\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\0x", 19));
}

// Exactly kMaxDepth opens parse, and one more fails at column kMaxDepth + 1, the bracket that goes
// past the limit. Texts of 100000 brackets, closed or not, must fail the same way while they are
// read.
TEST(JsonRead, NestingDepthIsLimited) {
  auto nested = [](std::size_t n) { return std::string(n, '[') + std::string(n, ']'); };
  EXPECT_TRUE(parse_json_text(nested(json::kMaxDepth)).has_value());
  expect_errors({
      {nested(json::kMaxDepth + 1), "recursion limit exceeded", 1, json::kMaxDepth + 1},
      {std::string(100'000, '['), "recursion limit exceeded", 1, json::kMaxDepth + 1},
      {nested(100'000), "recursion limit exceeded", 1, json::kMaxDepth + 1},
  });
  // Each `{"a":` is five characters long, so the object that goes past the limit starts at column
  // kMaxDepth * 5 + 1.
  std::string objects;
  for (int i = 0; i < 100'000; ++i) objects += "{\"a\":";
  auto r = parse_json_text(objects);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "recursion limit exceeded");
  EXPECT_EQ(r.error().column, json::kMaxDepth * 5 + 1);
}

TEST(JsonRead, WhiteSpaceAroundTheValue) {
  // Space, tab, CR and LF are accepted around and inside the value, and to_json writes the compact
  // form without them.
  EXPECT_EQ(to_json(parse_ok(" \t\r\n[ 1 , { \"a\" : null } ]\r\n\t ")), "[1,{\"a\":null}]");
  EXPECT_TRUE(parse_ok("true").as_bool());
  EXPECT_FALSE(parse_ok("false").as_bool());
  EXPECT_TRUE(parse_ok("null").is_null());
}

// A number keeps its literal text, so to_json writes back "-0", "2.50", "1E+2" and out-of-range
// literals such as 1e400 unchanged instead of a reprinted double.
TEST(JsonNumbers, ExactTextSurvivesRoundTrip) {
  for (const char* text : {"-0", "0", "1e400", "-1e-400", "123456789012345678901234567890",
                           "0.1000000000000000000000000001", "1E+2", "1e-0", "-0.0", "2.50",
                           "18446744073709551616", "1.7976931348623159e308"}) {
    Value v = parse_ok(text);
    ASSERT_TRUE(v.is_number()) << text;
    EXPECT_EQ(v.number_text(), text);
    EXPECT_EQ(to_json(v), text);
  }
  Value doc = parse_ok("{\"x\":[1e400,-0,123456789012345678901234567890]}");
  EXPECT_EQ(to_json(doc), "{\"x\":[1e400,-0,123456789012345678901234567890]}");
}

// as_int64 gives a value only for a literal with no fraction or exponent that fits in int64. "1.0"
// and "1e2" give none even though their values are integers. Both ends of the range are checked
// exactly, so -2^63 reads and 2^63 does not.
TEST(JsonNumbers, AsInt64OnlyForIntegerLiteralsInRange) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> want;
  };
  const Case cases[] = {
      {"0", 0},
      {"-0", 0},
      {"42", 42},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"123456789012345678901234567890", std::nullopt},
      {"1.0", std::nullopt},
      {"1e2", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_ok(c.text).as_int64(), c.want) << c.text;
  EXPECT_EQ(Value("7").as_int64(), std::nullopt);  // a string is no number
}

TEST(JsonNumbers, AsDoubleIsCorrectlyRounded) {
  const double inf = std::numeric_limits<double>::infinity();
  const double tiny = std::numeric_limits<double>::denorm_min();
  // These two show that the count of digits before or after the point is folded into the exponent
  // before overflow or underflow is judged.
  std::string long_mantissa = "1" + std::string(400, '0') + "e-5";  // 1e395 despite "e-"
  std::string long_fraction = "0." + std::string(400, '0') + "1e5";  // 1e-396 despite "e+"
  struct Case {
    std::string text;
    double want;
  };
  // Rows sit on rounding edges. "1.7976931348623158e308" rounds down to the largest double, while
  // "...59e308" overflows. "2.4703282292062328e-324" lies just past half the smallest subnormal
  // and rounds up to it, while "2e-324" below rounds to zero.
  const Case cases[] = {
      {"0.1", 0.1},
      {"1e400", inf},
      {"-1e400", -inf},
      {"1e99999999999999999999", inf},
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"1.7976931348623158e308", std::numeric_limits<double>::max()},
      {"1.7976931348623159e308", inf},
      {"4.9e-324", tiny},
      {"3e-324", tiny},
      {"2.4703282292062328e-324", tiny},
      {"2.2250738585072011e-308", 2.225073858507201e-308},
      {"9007199254740993", 9007199254740992.0},  // halfway: to even
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {long_mantissa, inf},
      {"-" + long_mantissa, -inf},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_ok(c.text).as_double(), c.want) << c.text;

  // Underflowing texts, and zero itself, must give zero with the sign of the text, so "-1e-400"
  // reads as -0.0.
  for (std::string text : {std::string("1e-400"), std::string("2e-324"),
                           std::string("1e-99999999999999999999"), long_fraction,
                           std::string("0"), std::string("0e400")}) {
    for (bool negative : {false, true}) {
      const std::string t = negative ? "-" + text : text;
      const double d = parse_ok(t).as_double();
      EXPECT_EQ(d, 0.0) << t;
      EXPECT_EQ(std::signbit(d), negative) << t;
    }
  }
}

// from_double stores the shortest round-trip text in JSON spelling, for example "2.0" and "1e-7".
// A non-finite double becomes null. Each finite value must read back equal through as_double.
TEST(JsonNumbers, FromIntAndFromDouble) {
  EXPECT_EQ(Value::from_int(-42).number_text(), "-42");
  EXPECT_EQ(Value::from_int(std::numeric_limits<std::int64_t>::min()).number_text(),
            "-9223372036854775808");
  EXPECT_EQ(Value::from_double(2.0).number_text(), "2.0");
  EXPECT_EQ(Value::from_double(0.1).number_text(), "0.1");
  EXPECT_EQ(Value::from_double(1e-7).number_text(), "1e-7");
  EXPECT_TRUE(Value::from_double(std::numeric_limits<double>::infinity()).is_null());
  EXPECT_TRUE(Value::from_double(std::nan("")).is_null());
  for (double d : {0.1, -2.5e-300, 1.7976931348623157e308, 5e-324, 123456.789}) {
    EXPECT_EQ(Value::from_double(d).as_double(), d);
  }
}

// A repeated key keeps its first position but takes the last value, so "a" stays second and holds
// 4. A hand-built Object's insert does the same. find returns nullptr for a missing key, and get
// does too, also on a non-object.
TEST(JsonObject, KeepsInsertionOrderAndReplacesInPlace) {
  Value doc = parse_ok("{\"b\":1,\"a\":2,\"c\":3,\"a\":4}");
  EXPECT_EQ(to_json(doc), "{\"b\":1,\"a\":4,\"c\":3}");

  json::Object o;
  o.insert("z", Value(1.5 > 1));
  o.insert("y", Value("text"));
  o.insert("z", Value());
  ASSERT_EQ(o.size(), 2u);
  EXPECT_EQ(o.members()[0].first, "z");
  EXPECT_TRUE(o.find("z")->is_null());
  EXPECT_EQ(o.find("y")->as_string(), "text");
  EXPECT_EQ(o.find("x"), nullptr);
  Value v(std::move(o));
  EXPECT_EQ(v.get("y")->as_string(), "text");
  EXPECT_EQ(v.get("missing"), nullptr);
  EXPECT_EQ(Value(json::Array{}).get("y"), nullptr);
  EXPECT_EQ(to_json(v), "{\"z\":null,\"y\":\"text\"}");
}

TEST(JsonObject, LargeObjectWithDuplicatesKeepsFirstPlaceLastValue) {
  std::string text = "{";
  std::string want = "{";
  // A hundred keys k0..k99 come first. Then every key ending in 3 gets a second value of i + 1000,
  // so k13 must stay 14th and hold 1013. The trailing comma is then replaced by '}'.
  for (int i = 0; i < 100; ++i) {
    text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    want += "\"k" + std::to_string(i) + "\":" + std::to_string(i % 10 == 3 ? i + 1000 : i) +
            (i < 99 ? "," : "}");
  }
  for (int i = 3; i < 100; i += 10) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i + 1000) + ",";
  text.back() = '}';
  EXPECT_EQ(to_json(parse_ok(text)), want);
}

TEST(JsonWrite, StringEscapes) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"plain /text/", R"("plain /text/")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("a\0b", 3), R"("a\u0000b")"},
      {"\x01\x1a\x1f\x7f", "\"\\u0001\\u001a\\u001f\x7f\""},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
  };
  for (const Case& c : cases) {
    std::string out = "prefix:";
    json::write_json_string(out, c.in);
    EXPECT_EQ(out, "prefix:" + c.out);
    EXPECT_EQ(parse_ok(c.out).as_string(), c.in);
  }
}

TEST(JsonWrite, EveryByteThatNeedsAnEscapeIsFoundAtEveryPlaceOfALongText) {
  // The clean run is scanned a word at a time: each escaped byte at each offset of a long text,
  // between bytes just beside it in value (space, '!', '#', '[', ']', 0x7f) and before multi-byte letters.
  const std::string ascii = "ab !#[]\x7fzz ~}{az@AZ09xyzw-";
  const std::string filler = ascii + "\xc3\xa9\xe2\x82\xac";
  for (int c = 0; c < 256; ++c) {
    const bool escaped = c < 0x20 || c == '"' || c == '\\';
    for (std::size_t at = 0; at < 40; ++at) {
      // The tested byte sits at offset at, after a prefix of the ASCII text, and the filler with
      // multi-byte letters follows it. Only an escaped byte makes the output longer than the text
      // plus its two quotes.
      std::string text = (ascii + ascii).substr(0, at) + static_cast<char>(c) + filler;
      std::string out;
      json::write_json_string(out, text);
      EXPECT_EQ(out.size() != text.size() + 2, escaped) << c << " at " << at;
      // A byte from 0x80 on its own is no valid UTF-8, so only ASCII bytes are parsed back. The
      // writer copies the others either way.
      if (c < 0x80) {
        EXPECT_EQ(parse_ok(out).as_string(), text) << c << " at " << at;
      }
      // The form that writes into room made beforehand copies words as it scans them: the same
      // text, cut short at lengths from just past the byte.
      for (std::size_t cut = at + 1; cut <= text.size(); cut += cut < at + 10 ? 1 : 7) {
        const std::string part = text.substr(0, cut);
        std::string in_string;
        json::write_json_string(in_string, part);
        // json_string_size_bound gives room for the worst case. The pointer form returns the end
        // of what it wrote, and that end sets the real size.
        std::string room(json::json_string_size_bound(part), '\0');
        room.resize(static_cast<std::size_t>(json::write_json_string(room.data(), part) - room.data()));
        EXPECT_EQ(room, in_string) << c << " at " << at << " cut " << cut;
      }
    }
  }
}

TEST(JsonWrite, TwoEscapesAnywhereInTextsOfEveryLengthUpToThreeBlocks) {
  // A byte at a time, as the literal is defined: the reference for both writers.
  const auto reference = [](std::string_view text) {
    std::string out = "\"";
    for (const char ch : text) {
      const auto c = static_cast<unsigned char>(ch);
      if (c == '"' || c == '\\') {
        out += '\\';
        out += ch;
      } else if (c == '\n') {
        out += "\\n";
      } else if (c < 0x20) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\u%04x", c);
        out += hex;
      } else {
        out += ch;
      }
    }
    return out + "\"";
  };
  const std::string clean = "The quick brown fox jumps over the lazy dog 0123456789";
  // Clean texts of every length from 0 to 48 test each tail length left after whole words.
  // plain_ascii_run must cover all of a clean text.
  for (std::size_t size = 0; size <= 48; ++size) {
    const std::string plain = clean.substr(0, size);
    std::string written;
    json::write_json_string(written, plain);
    EXPECT_EQ(written, reference(plain)) << size;
    std::string room(json::json_string_size_bound(plain), '\0');
    room.resize(static_cast<std::size_t>(json::write_json_string(room.data(), plain) - room.data()));
    EXPECT_EQ(room, written) << size;
    EXPECT_EQ(json::plain_ascii_run(plain), size);
    // A quote goes at i, and a newline or \x01 at j >= i. The run must stop at i, the first byte
    // needing an escape. When j == i the second byte overwrites the quote, and the run still stops
    // there.
    for (std::size_t i = 0; i < size; ++i) {
      for (std::size_t j = i; j < size; j += 3) {
        std::string text = clean.substr(0, size);
        text[i] = '"';
        text[j] = j % 2 ? '\n' : '\x01';
        EXPECT_EQ(json::plain_ascii_run(text), i) << size << " " << i << " " << j;
        std::string in_string;
        json::write_json_string(in_string, text);
        EXPECT_EQ(in_string, reference(text)) << size << " " << i << " " << j;
        std::string room(json::json_string_size_bound(text), '\0');
        room.resize(static_cast<std::size_t>(json::write_json_string(room.data(), text) - room.data()));
        EXPECT_EQ(room, in_string) << size << " " << i << " " << j;
      }
    }
  }
}

TEST(JsonRead, PlainAsciiRunStopsAtTheFirstByteAStringCannotHoldAsItIs) {
  // Every byte value at every offset of a text longer than two words, after printable bytes
  // just beside the stopping ones in value: the run ends exactly there, or runs to the end.
  const std::string filler = "ab !#[]\x7f~}{az@AZ09xyzw-#!";
  for (int c = 0; c < 256; ++c) {
    // Unlike the writer's escapes, bytes from 0x80 also stop the run, since those need UTF-8
    // checks.
    const bool stops = c < 0x20 || c == '"' || c == '\\' || c >= 0x80;
    for (std::size_t at = 0; at < 40; ++at) {
      const std::string text = (filler + filler).substr(0, at) + static_cast<char>(c) + filler;
      EXPECT_EQ(json::plain_ascii_run(text), stops ? at : text.size()) << c << " at " << at;
    }
  }
}

TEST(JsonWrite, CompactDocumentRoundTrip) {
  const std::string compact =
      R"({"name":"caf\u00e9 \"x\"","list":[1,-0,2.5e10,true,false,null,[],{}],)"
      R"("nested":{"z":[{"a":"\n"}],"a":1e400}})";
  Value v = parse_ok(compact);
  const std::string once = to_json(v);
  EXPECT_EQ(once, "{\"name\":\"caf\xC3\xA9 \\\"x\\\"\",\"list\":[1,-0,2.5e10,true,false,null,[],{}],"
                  "\"nested\":{\"z\":[{\"a\":\"\\n\"}],\"a\":1e400}}");
  EXPECT_EQ(to_json(parse_ok(once)), once);
}

// Mutated and truncated versions of a sample document: every one must give a value or an
// error whose position lies inside the text, and a value must write back to a stable text.
TEST(JsonRead, MutatedDocumentsNeverCrash) {
  const std::string sample =
      "{\"kinds\": {\"length\": {\"unit\": \"m\", \"dim\": [\"1\", \"0\"]}},\n"
      " \"values\": [1, -0, 2.5e-3, 1e400, 123456789012345678901234567890, true, null],\n"
      " \"text\": \"caf\xC3\xA9 \\u00e9 \\ud83d\\ude00 \\\"q\\\" \\\\ \\n\",\n"
      " \"deep\": [[[{\"a\": [{}]}]]], \"e\": {}, \"f\": []}\n";
  ASSERT_TRUE(parse_json_text(sample).has_value());
  // Edit bytes are JSON punctuation, digits, letters of the literals, white space, a control byte
  // and some high bytes.
  const std::string alphabet = "[]{}\",:\\0123456789-+.eEtrufalsnu \n\t\x01\xff\xc3\xed\xf0";
  std::mt19937 rng(20240611);
  int values = 0;
  for (int iter = 0; iter < 4000; ++iter) {
    std::string text = sample;
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = rng() % text.size();
      const char c = alphabet[rng() % alphabet.size()];
      // Five kinds of edit: cut the text at at, overwrite one byte, insert one byte, erase 1 to 8
      // bytes, or copy up to 15 bytes from elsewhere to at.
      switch (rng() % 5) {
        case 0: text.resize(at); break;
        case 1: text[at] = c; break;
        case 2: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c); break;
        case 3: text.erase(at, 1 + rng() % 8); break;
        default: {
          const std::size_t from = rng() % text.size();
          text.insert(at, text.substr(from, rng() % 16));
          break;
        }
      }
    }
    auto r = parse_json_text(text);
    // An accepted text must write to a form that parses again and writes identically, so writing
    // settles after one pass.
    if (r) {
      ++values;
      const std::string once = to_json(*r);
      auto again = parse_json_text(once);
      ASSERT_TRUE(again.has_value()) << once;
      ASSERT_EQ(to_json(*again), once);
      continue;
    }
    const json::ParseError& err = r.error();
    ASSERT_FALSE(err.message.empty());
    ASSERT_GE(err.line, 1u);
    ASSERT_GE(err.column, 1u);
    // The position must lie inside the text or just past its end.
    std::size_t line_start = 0;
    // Finds the start of the error's line by skipping err.line - 1 newlines; a line number past
    // the last newline fails here.
    for (std::size_t l = 1; l < err.line; ++l) {
      line_start = text.find('\n', line_start);
      ASSERT_NE(line_start, std::string::npos) << err.display();
      ++line_start;
    }
    // The column may be one past the last byte, as it is for EOF errors, so the bound is the
    // text's size itself.
    ASSERT_LE(line_start + err.column - 1, text.size()) << err.display();
  }
  // Some mutations must still parse, or the write-back checks above would never run.
  EXPECT_GT(values, 0);
}

}  // namespace
