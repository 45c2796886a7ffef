/*
 * Reads JSON text into Values and writes Values back as compact JSON. The Reader walks the text
 * with one moving pointer and builds nested Values recursively. On a failure it keeps only the
 * position and the message, and the line and column are worked out from them only when an error is
 * returned. Numbers are kept as their text and turned into integers or doubles on request. Objects
 * keep their members in order, and a later value under a repeated key replaces the earlier one.
 * Writing first takes an upper bound of the output size, writes through a raw pointer into that
 * much room, then trims to what was written; strings are scanned 8 or 16 bytes at a time for bytes
 * that need an escape.
 */
#include "engine/base/json.hpp"
#include "engine/base/json_number.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>
#include <numeric>
#include <system_error>
#include <type_traits>

#include "engine/base/ascii.hpp"
#include "engine/base/num_text.hpp"

namespace json {

// ---------------------------------------------------------------------------------------------
// Object and Value

const Value* Object::find(std::string_view key) const {
  // A linear scan in member order that returns the first match; its cost grows with the member
  // count, which is why the reader uses it only for small objects.
  for (const Member& m : members_) {
    if (m.first == key) return &m.second;
  }
  return nullptr;
}

Value* Object::find(std::string_view key) {
  for (Member& m : members_) {
    if (m.first == key) return &m.second;
  }
  return nullptr;
}

// A key already present keeps its position and takes the new value; a new key goes to the end.
// Example: {a:1,b:2} given a:3 becomes {a:3,b:2}.
void Object::insert(std::string key, Value value) {
  if (Value* existing = find(key)) {
    *existing = std::move(value);
    return;
  }
  members_.emplace_back(std::move(key), std::move(value));
}

Value Value::from_int(std::int64_t v) {
  // 24 chars hold any int64 (at most 20 with the sign). No double is cached, so as_double converts
  // this text.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return Value(Number{std::string(buf, r.ptr)});
}

Value Value::from_double(double v) {
  // NaN and the infinities have no JSON spelling and become null.
  if (!std::isfinite(v)) return Value();
  char buf[num::kJsonNumberMax];
  char* const end = num::write_json_number(buf, v);
  // The double is kept beside its text, so as_double returns it without parsing.
  return Value(Number{std::string(buf, end), v});
}

namespace {

// Whether a number text is a plain integer literal (no fraction, no exponent).
bool is_integer_text(std::string_view t) {
  // "" and "-" are not integers; "-0" and "007" are, since only digits are checked here.
  std::size_t i = (!t.empty() && t[0] == '-') ? 1 : 0;
  if (i == t.size()) return false;
  for (; i < t.size(); ++i) {
    if (!ascii::is_digit(t[i])) return false;
  }
  return true;
}

// The decimal exponent E with |x| = 0.d1d2... * 10^E, d1 the first nonzero digit; used only to
// tell overflow from underflow. A long mantissa can overflow under a negative exponent
// ("1234...e-5"), so the exponent's sign alone does not decide it.
bool magnitude_at_least_one(std::string_view t) {
  // A leading '+' is skipped as well as '-'; `order` counts how far the first nonzero digit sits
  // from the decimal point.
  std::size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
  long long order = 0;
  bool seen_nonzero = false;
  // Each integer digit from the first nonzero one on raises the order: "120.5" gives 3, as 120.5 =
  // 0.1205 * 10^3.
  for (; i < t.size() && ascii::is_digit(t[i]); ++i) {
    if (seen_nonzero || t[i] != '0') {
      seen_nonzero = true;
      ++order;
    }
  }
  if (i < t.size() && t[i] == '.') {
    // Zeros after the point and before the first nonzero digit lower the order: "0.004" gives -2,
    // as 0.004 = 0.4 * 10^-2.
    for (++i; i < t.size() && ascii::is_digit(t[i]); ++i) {
      if (seen_nonzero) continue;
      if (t[i] != '0') {
        seen_nonzero = true;
      } else {
        --order;
      }
    }
  }
  // A text of zeros only is zero and so never overflows.
  if (!seen_nonzero) return false;
  long long exp = 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
    // The cap stops the exponent from overflowing a long long; digits past it are still read so
    // that `i` ends after them.
    constexpr long long kCap = 1'000'000'000'000LL;  // far past any double's range
    for (; i < t.size() && ascii::is_digit(t[i]); ++i) {
      if (exp < kCap) exp = exp * 10 + (t[i] - '0');
    }
    if (neg) exp = -exp;
  }
  // Example: "1234e-5" gives 4 - 5 = -1, below one, so an out-of-range result is taken as zero;
  // four hundred digits with e-5 give 395 and so infinity.
  return order + exp > 0;
}

}  // namespace

std::optional<std::int64_t> Value::as_int64() const {
  // Only numbers written as plain integers that fit in int64 give a value.
  if (!is_number()) return std::nullopt;
  const std::string& t = number_text();
  if (!is_integer_text(t)) return std::nullopt;
  std::int64_t v = 0;
  // from_chars reports values beyond int64, such as 9223372036854775808, as out of range, which
  // gives nullopt.
  auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
  return v;
}

double Value::as_double() const {
  // NaN marks a value that is not a number at all.
  if (!is_number()) return std::numeric_limits<double>::quiet_NaN();
  // The shortest text of a finite double reads back as that double.
  if (const auto& written = std::get<Number>(data_).written) return *written;
  // Texts from the reader or from from_int carry no double and are converted here each time.
  return number_text_to_double(number_text());
}

// Checks the strict JSON number grammar at the start of `text` and returns whether it holds, how
// many bytes were taken (on failure, up to the offending byte) and whether it is a plain integer.
// Examples: "01" fails at length 1, "1." fails at length 2, "-5e3x" succeeds with length 4 and not
// whole.
NumberScan scan_json_number(std::string_view text) {
  std::size_t p = 0;
  const auto digit = [&] { return p < text.size() && ascii::is_digit(text[p]); };
  if (p < text.size() && text[p] == '-') ++p;
  if (!digit()) return {false, p, false};
  // A leading zero may not be followed by another digit.
  if (text[p] == '0') {
    ++p;
    if (digit()) return {false, p, false};
  } else {
    while (digit()) ++p;
  }
  bool whole = true;
  if (p < text.size() && text[p] == '.') {
    whole = false;
    ++p;
    if (!digit()) return {false, p, false};
    while (digit()) ++p;
  }
  if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
    whole = false;
    ++p;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
    if (!digit()) return {false, p, false};
    while (digit()) ++p;
  }
  return {true, p, whole};
}

double number_text_to_double(std::string_view t) {
  // The short-decimal reader is tried first; from_chars handles all that it declines.
  if (const auto quick = num::read_short_decimal(t)) return *quick;
  double v = 0.0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  const bool negative = !t.empty() && t[0] == '-';
  // For an out-of-range text the magnitude decides between infinity and zero, and the sign is put
  // back afterwards.
  if (r.ec == std::errc::result_out_of_range) {
    if (magnitude_at_least_one(t)) {
      v = std::numeric_limits<double>::infinity();
    } else {
      v = 0.0;
    }
    return negative ? -v : v;
  }
  // Any other failure, such as a text that is no number, gives NaN.
  if (r.ec != std::errc()) return std::numeric_limits<double>::quiet_NaN();
  return v;
}

const Value* Value::get(std::string_view key) const {
  // Null both for a value that is not an object and for a missing key.
  if (!is_object()) return nullptr;
  return as_object().find(key);
}

std::string ParseError::display() const {
  std::string s = message;
  s += " at line ";
  s += std::to_string(line);
  s += " column ";
  s += std::to_string(column);
  return s;
}

// ---------------------------------------------------------------------------------------------
// Reader

namespace {

constexpr const char* kEofValue = "EOF while parsing a value";
constexpr const char* kEofList = "EOF while parsing a list";
constexpr const char* kEofObject = "EOF while parsing an object";
constexpr const char* kEofString = "EOF while parsing a string";
constexpr const char* kBadCodePoint = "invalid unicode code point";

// Bytes a string copies without a closer look: printable ASCII other than '"' and '\\'.
constexpr std::array<bool, 256> kPlainByte = [] {
  std::array<bool, 256> t{};
  // DEL (0x7F) counts as plain; bytes of 0x80 and above leave the fast run and are checked as
  // UTF-8.
  for (int c = 0x20; c < 0x80; ++c) t[c] = true;
  t['"'] = false;
  t['\\'] = false;
  return t;
}();

// Objects up to this size replace duplicate keys as they come; larger ones are cleaned once at
// their end so a big object does not cost a quadratic scan.
constexpr std::size_t kLinearInsertLimit = 32;

// -1 marks a byte that is no hex digit.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Callers pass at most 0x10FFFF. Example: 0x3BC takes two bytes, 0xC0|0xE = 0xCE and 0x80|0x3C =
// 0xBC.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Keeps the first position of each key and the last value given under it.
void remove_duplicate_keys(std::vector<Member>& members) {
  // Indices are sorted by key; the stable sort keeps equal keys in their original order, so each
  // group starts at the key's first position.
  std::vector<std::size_t> order(members.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return members[a].first < members[b].first;
  });
  std::vector<bool> drop(members.size(), false);
  bool any = false;
  // Example: keys a,b,a give the order 0,2,1; the group {0,2} moves member 2's value into member 0
  // and marks member 2 to drop, leaving a (last value), b.
  for (std::size_t i = 0; i < order.size();) {
    std::size_t j = i + 1;
    while (j < order.size() && members[order[j]].first == members[order[i]].first) ++j;
    if (j - i > 1) {
      any = true;
      members[order[i]].second = std::move(members[order[j - 1]].second);
      for (std::size_t k = i + 1; k < j; ++k) drop[order[k]] = true;
    }
    i = j;
  }
  if (!any) return;
  std::size_t w = 0;
  // Survivors are compacted in place and keep their relative order.
  for (std::size_t r = 0; r < members.size(); ++r) {
    if (drop[r]) continue;
    if (w != r) members[w] = std::move(members[r]);
    ++w;
  }
  members.resize(w);
}

// One Reader serves one parse. p_ only moves forward through [begin_, end_), and each parse step
// returns false at the first failure, which fail has recorded.
class Reader {
 public:
  explicit Reader(std::string_view text)
      : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

  // One value at pos, nested depth levels deep already; pos moves past it. No error text.
  bool run_at(Value& v, std::size_t& pos, std::size_t depth) {
    // Starts wherever pos says, skips no leading blanks and ignores whatever follows the value.
    p_ = begin_ + pos;
    if (!parse_value(v, depth)) return false;
    pos = static_cast<std::size_t>(p_ - begin_);
    return true;
  }

  std::expected<Value, ParseError> run() {
    Value v;
    // Blanks are allowed before and after the value; anything else after it is an error.
    skip_space();
    if (!parse_value(v, 0)) return std::unexpected(error());
    skip_space();
    if (p_ != end_) {
      fail(p_, "trailing characters");
      return std::unexpected(error());
    }
    return v;
  }

 private:
  // Returns false so that callers can write `return fail(...)`; every caller returns at once, so
  // the first failure is the one kept.
  bool fail(const char* at, const char* message) {
    error_at_ = at;
    error_message_ = message;
    return false;
  }

  ParseError error() const {
    ParseError e;
    e.message = error_message_;
    e.line = 1;
    const char* line_start = begin_;
    for (const char* q = begin_; q < error_at_; ++q) {
      if (*q == '\n') {
        ++e.line;
        line_start = q + 1;
      }
    }
    e.column = static_cast<std::size_t>(error_at_ - line_start) + 1;
    return e;
  }

  // Only the four JSON blank bytes are skipped.
  void skip_space() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  bool parse_value(Value& out, std::size_t depth) {
    if (p_ == end_) return fail(p_, kEofValue);
    switch (*p_) {
      // Depth grows by one on entering a container and is checked against kMaxDepth there, which
      // bounds the recursion.
      case '{': return parse_object(out, depth + 1);
      case '[': return parse_array(out, depth + 1);
      case '"': {
        std::string s;
        if (!parse_string(s)) return false;
        out = Value(std::move(s));
        return true;
      }
      case 't': return parse_literal(out, "true", Value(true));
      case 'f': return parse_literal(out, "false", Value(false));
      case 'n': return parse_literal(out, "null", Value());
      default:
        // Any other byte cannot start a value, and the error points at it.
        if (*p_ == '-' || ascii::is_digit(*p_)) return parse_number(out);
        return fail(p_, "expected value");
    }
  }

  // A wrong byte is reported at the literal's first byte, running out of text as an EOF error:
  // "tru" ends in EOF, "trux" in "expected value" at the 't'.
  bool parse_literal(Value& out, std::string_view word, Value v) {
    const char* start = p_;
    for (char c : word) {
      if (p_ == end_) return fail(p_, kEofValue);
      if (*p_ != c) return fail(start, "expected value");
      ++p_;
    }
    out = std::move(v);
    return true;
  }

  bool parse_number(Value& out) {
    const char* start = p_;
    const NumberScan scan = scan_json_number(std::string_view(start, static_cast<std::size_t>(end_ - start)));
    // p_ moves even on failure, so the error points at the byte that broke the grammar.
    p_ = start + scan.length;
    if (!scan.ok) return fail(p_, "invalid number");
    // The text is kept as it is; conversion waits until a caller asks.
    out = Value(Number{std::string(start, p_)});
    return true;
  }

  bool parse_array(Value& out, std::size_t depth) {
    // The check comes before '[' is taken, so the error points at the bracket.
    if (depth > kMaxDepth) return fail(p_, "recursion limit exceeded");
    ++p_;  // '['
    Array items;
    skip_space();
    if (p_ == end_) return fail(p_, kEofList);
    if (*p_ == ']') {
      ++p_;
      out = Value(std::move(items));
      return true;
    }
    items.reserve(4);  // room for a short list at once, without growing through 1 and 2
    for (;;) {
      // The item is made in place and then filled, so no Value is moved in.
      items.emplace_back();
      if (!parse_value(items.back(), depth)) return false;
      skip_space();
      if (p_ == end_) return fail(p_, kEofList);
      // A value must follow a comma: "[1,]" fails with "expected value" at ']'.
      if (*p_ == ',') {
        ++p_;
        skip_space();
        continue;
      }
      if (*p_ == ']') {
        ++p_;
        break;
      }
      return fail(p_, "expected `,` or `]`");
    }
    out = Value(std::move(items));
    return true;
  }

  bool parse_object(Value& out, std::size_t depth) {
    if (depth > kMaxDepth) return fail(p_, "recursion limit exceeded");
    ++p_;  // '{'
    Object obj;
    std::vector<Member>& members = obj.members();
    skip_space();
    if (p_ == end_) return fail(p_, kEofObject);
    if (*p_ == '}') {
      ++p_;
      out = Value(std::move(obj));
      return true;
    }
    for (;;) {
      if (p_ == end_) return fail(p_, kEofObject);
      if (*p_ != '"') return fail(p_, "key must be a string");
      std::string key;
      if (!parse_string(key)) return false;
      skip_space();
      if (p_ == end_) return fail(p_, kEofObject);
      if (*p_ != ':') return fail(p_, "expected `:`");
      ++p_;
      skip_space();
      Value v;
      if (!parse_value(v, depth)) return false;
      // Up to 32 members, insert replaces duplicates as they come; past that, members are appended
      // as they are and cleaned once at the end.
      if (members.size() < kLinearInsertLimit) {
        obj.insert(std::move(key), std::move(v));
      } else {
        members.emplace_back(std::move(key), std::move(v));
      }
      skip_space();
      if (p_ == end_) return fail(p_, kEofObject);
      if (*p_ == ',') {
        ++p_;
        skip_space();
        continue;
      }
      if (*p_ == '}') {
        ++p_;
        break;
      }
      return fail(p_, "expected `,` or `}`");
    }
    // Only objects that took the append path can hold duplicates; with 32 members or fewer all
    // went through insert.
    if (members.size() > kLinearInsertLimit) remove_duplicate_keys(members);
    out = Value(std::move(obj));
    return true;
  }

  // Reads four hex digits at p_ into cp.
  bool parse_hex4(std::uint32_t& cp) {
    // Hex digits of either case are taken; any other byte is an error at that byte.
    cp = 0;
    for (int i = 0; i < 4; ++i) {
      if (p_ == end_) return fail(p_, kEofString);
      int h = hex_value(*p_);
      if (h < 0) return fail(p_, "unexpected end of hex escape");
      cp = cp * 16 + static_cast<std::uint32_t>(h);
      ++p_;
    }
    return true;
  }

  // p_ is at the backslash.
  bool parse_escape(std::string& out) {
    const char* escape_start = p_;
    ++p_;
    if (p_ == end_) return fail(p_, kEofString);
    char c = *p_++;
    switch (c) {
      case '"': out += '"'; return true;
      case '\\': out += '\\'; return true;
      case '/': out += '/'; return true;
      case 'b': out += '\b'; return true;
      case 'f': out += '\f'; return true;
      case 'n': out += '\n'; return true;
      case 'r': out += '\r'; return true;
      case 't': out += '\t'; return true;
      case 'u': break;
      default: return fail(p_ - 1, "invalid escape");
    }
    std::uint32_t cp = 0;
    if (!parse_hex4(cp)) return false;
    // A trailing surrogate with no leading one before it is an error at its backslash.
    if (cp >= 0xDC00 && cp <= 0xDFFF) return fail(escape_start, kBadCodePoint);
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (p_ == end_) return fail(p_, kEofString);
      if (*p_ != '\\') return fail(p_, "lone leading surrogate in hex escape");
      if (p_ + 1 == end_) return fail(p_ + 1, kEofString);
      if (p_[1] != 'u') return fail(p_, "lone leading surrogate in hex escape");
      const char* second = p_;
      p_ += 2;
      std::uint32_t low = 0;
      if (!parse_hex4(low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) return fail(second, kBadCodePoint);
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    append_utf8(out, cp);
    return true;
  }

  // p_ is at a byte of 0x80 or above: copies one well-formed UTF-8 sequence.
  bool copy_utf8_sequence(std::string& out) {
    // The lead byte decides how many bytes follow and the range of the second one; bytes after the
    // second are always 0x80–0xBF.
    const auto b0 = static_cast<unsigned char>(*p_);
    int extra = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      extra = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      extra = 2;
      // Second bytes below 0xA0 after 0xE0, or below 0x90 after 0xF0, would spell a value too long
      // for what it holds.
      if (b0 == 0xE0) lo = 0xA0;
      if (b0 == 0xED) hi = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      extra = 3;
      if (b0 == 0xF0) lo = 0x90;
      if (b0 == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
    } else {
      // Continuation bytes, 0xC0, 0xC1 and 0xF5–0xFF cannot start a sequence.
      return fail(p_, kBadCodePoint);
    }
    for (int i = 1; i <= extra; ++i) {
      if (p_ + i == end_) return fail(p_ + i, kEofString);
      const auto b = static_cast<unsigned char>(p_[i]);
      const unsigned char min = i == 1 ? lo : 0x80;
      const unsigned char max = i == 1 ? hi : 0xBF;
      // A bad byte anywhere in the sequence is reported at its lead byte.
      if (b < min || b > max) return fail(p_, kBadCodePoint);
    }
    out.append(p_, static_cast<std::size_t>(extra) + 1);
    p_ += extra + 1;
    return true;
  }

  // p_ is at the opening quote.
  bool parse_string(std::string& out) {
    ++p_;
    for (;;) {
      // Plain bytes are copied one run at a time, with one append per run.
      const char* run = p_;
      while (p_ != end_ && kPlainByte[static_cast<unsigned char>(*p_)]) ++p_;
      out.append(run, p_);
      if (p_ == end_) return fail(p_, kEofString);
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c == '\\') {
        if (!parse_escape(out)) return false;
      } else if (c < 0x20) {
        return fail(p_, "control character (\\u0000-\\u001F) found while parsing a string");
      } else if (!copy_utf8_sequence(out)) {
        return false;
      }
    }
  }

  const char* begin_;
  const char* p_;
  const char* end_;
  // Set only by fail; error() reads them only after a failure.
  const char* error_at_ = nullptr;
  const char* error_message_ = "";
};

}  // namespace

std::expected<Value, ParseError> parse_json_text(std::string_view text) {
  // The whole text must be one value with blanks around it.
  return Reader(text).run();
}

bool parse_json_value_at(std::string_view text, std::size_t& pos, std::size_t depth, Value& out) {
  // pos is advanced only on success; on failure it stays put and no message is given.
  return Reader(text).run_at(out, pos, depth);
}

// ---------------------------------------------------------------------------------------------
// Writer

namespace {

// Bytes write_json_string must replace: the controls, '"' and '\\'.
constexpr std::array<bool, 256> kEscapedByte = [] {
  // DEL and bytes of 0x80 and above are written as they are.
  std::array<bool, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = true;
  t['"'] = true;
  t['\\'] = true;
  return t;
}();

}  // namespace

namespace {

// Marks of the bytes that end a run, as two words in the bytes' memory order; a marked byte
// has at least its high bit set.
struct Marks {
  // Each lane is 0xFF where the byte is marked and 0 elsewhere.
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  bool any() const { return (first | second) != 0; }
  // The offset of the first marked byte; only when there is one.
  std::size_t offset() const {
    const auto in_word = [](std::uint64_t w) -> std::size_t {
      // On little-endian machines the lowest-addressed byte sits in the low bits: a mark in byte 2
      // gives 16 trailing zeros, so offset 2.
      if constexpr (std::endian::native == std::endian::little) return std::countr_zero(w) / 8;
      return std::countl_zero(w) / 8;
    };
    // The second word covers bytes 8 to 15.
    return first ? in_word(first) : 8 + in_word(second);
  }
};

using Bytes8 = unsigned char __attribute__((vector_size(8)));
using Bytes16 = unsigned char __attribute__((vector_size(16)));

// Bytes in one vector register, compared all at once: a control, '"' or '\\' (and a byte of
// 0x80 and above when StopAtHigh) is marked.
template <bool StopAtHigh, std::size_t Size>
Marks marks_of(const char* p) {
  static_assert(Size == 8 || Size == 16);
  std::conditional_t<Size == 8, Bytes8, Bytes16> b;
  // A byte copy loads the block from any address, aligned or not.
  std::memcpy(&b, p, sizeof b);
  // Each vector compare gives an all-ones lane where it holds, so the lanes can be OR-ed together.
  auto m = (b < 0x20) | (b == '"') | (b == '\\');
  if constexpr (StopAtHigh) m |= b >= 0x80;
  Marks marks;
  std::memcpy(&marks.first, &m, sizeof marks.first);
  if constexpr (Size == 16) {
    // Only the 16-byte form fills the second word.
    std::memcpy(&marks.second, reinterpret_cast<const char*>(&m) + sizeof marks.first, sizeof marks.second);
  }
  return marks;
}

constexpr std::size_t kBlock = 16;
constexpr std::size_t kWord = 8;

// The length of text's first run of bytes that a JSON string holds as they are (no control,
// '"' or '\\'), ending also at a byte of 0x80 and above when StopAtHigh. A text's last block
// (or word) may overlap bytes already found clean, which hold no mark.
template <bool StopAtHigh>
std::size_t unescaped_run(std::string_view text) {
  const char* const p = text.data();
  const std::size_t size = text.size();
  // Steps through whole blocks and returns at the first one that holds a mark.
  const auto scan = [&](auto step, auto marks_at) -> std::size_t {
    std::size_t n = 0;
    for (; size - n >= step; n += step) {
      if (const Marks m = marks_at(p + n); m.any()) return n + m.offset();
    }
    if (n == size) return size;
    // A short tail is checked as the last full block, which overlaps clean bytes: for 20 bytes in
    // steps of 16 it reads bytes 4–19, and any mark in it sits at 12 or later.
    const Marks m = marks_at(p + size - step);
    return m.any() ? size - step + m.offset() : size;
  };
  if (size >= kBlock) {
    return scan(std::integral_constant<std::size_t, kBlock>(), marks_of<StopAtHigh, kBlock>);
  }
  if (size >= kWord) return scan(std::integral_constant<std::size_t, kWord>(), marks_of<StopAtHigh, kWord>);
  // Texts under 8 bytes are checked one byte at a time.
  std::size_t n = 0;
  while (n < size) {
    const auto c = static_cast<unsigned char>(p[n]);
    if ((StopAtHigh && c >= 0x80) || kEscapedByte[c]) break;
    ++n;
  }
  return n;
}

}  // namespace

// Stops at bytes of 0x80 and above too, so the run is plain ASCII.
std::size_t plain_ascii_run(std::string_view text) { return unescaped_run<true>(text); }

namespace {

// The escape of one byte that needs one: at most six chars.
char* write_escape(char* at, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  char short_form = 0;
  switch (c) {
    case '"': short_form = '"'; break;
    case '\\': short_form = '\\'; break;
    case '\b': short_form = 'b'; break;
    case '\f': short_form = 'f'; break;
    case '\n': short_form = 'n'; break;
    case '\r': short_form = 'r'; break;
    case '\t': short_form = 't'; break;
    default: {
      const char esc[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
      std::memcpy(at, esc, sizeof esc);
      return at + sizeof esc;
    }
  }
  at[0] = '\\';
  at[1] = short_form;
  return at + 2;
}

// The bytes from p to end, fewer than a block, copied to at when none needs an escape: as two
// words, or two half words, that overlap. Null when one needs an escape.
char* copy_clean_tail(char* at, const char* p, const char* end) {
  // On null the caller's `at` is unchanged, and what was written here is written over by the
  // byte-by-byte path.
  const auto size = static_cast<std::size_t>(end - p);
  if (size >= kWord) {
    // Example: 12 bytes are checked and copied as bytes 0–7 and 4–11; bytes 4–7 are written twice
    // with the same values.
    if (marks_of<false, kWord>(p).any() || marks_of<false, kWord>(end - kWord).any()) return nullptr;
    std::memcpy(at, p, kWord);
    std::memcpy(at + size - kWord, end - kWord, kWord);
    return at + size;
  }
  if (size >= kWord / 2) {
    // 4 to 7 bytes: the first four and the last four, which may overlap, are packed into one word
    // and tested at once.
    char both[kWord];
    std::memcpy(both, p, kWord / 2);
    std::memcpy(both + kWord / 2, end - kWord / 2, kWord / 2);
    if (marks_of<false, kWord>(both).any()) return nullptr;
    std::memcpy(at, both, kWord / 2);
    std::memcpy(at + size - kWord / 2, both + kWord / 2, kWord / 2);
    return at + size;
  }
  // Under 4 bytes: one at a time.
  for (; p != end; ++p) {
    if (kEscapedByte[static_cast<unsigned char>(*p)]) return nullptr;
    *at++ = *p;
  }
  return at;
}

}  // namespace

char* write_json_string(char* at, std::string_view text) {
  // `at` must have room for json_string_size_bound(text) bytes.
  assert(at != nullptr);
  const char* p = text.data();
  const char* const end = p + text.size();
  *at++ = '"';
  // A block is copied whole as it is scanned, and kept up to its first byte to escape: the room
  // of six chars for each byte left holds a whole block.
  while (end - p >= static_cast<std::ptrdiff_t>(kBlock)) {
    const Marks marks = marks_of<false, kBlock>(p);
    std::memcpy(at, p, kBlock);
    if (!marks.any()) {
      at += kBlock;
      p += kBlock;
      continue;
    }
    // Example: a quote at offset 3 keeps three copied bytes, writes \" after them and resumes at p
    // + 4, with `at` 5 past where the block began.
    const std::size_t clean = marks.offset();
    at = write_escape(at + clean, static_cast<unsigned char>(p[clean]));
    p += clean + 1;
  }
  // The last bytes, fewer than a block, are copied at once when clean; otherwise the same p and at
  // are walked byte by byte.
  if (char* const after = copy_clean_tail(at, p, end)) {
    at = after;
  } else {
    for (; p != end; ++p) {
      const auto c = static_cast<unsigned char>(*p);
      if (kEscapedByte[c]) {
        at = write_escape(at, c);
      } else {
        *at++ = *p;
      }
    }
  }
  *at++ = '"';
  return at;
}

void write_json_string(std::string& out, std::string_view text) {
  const std::size_t at = out.size();
  // Most texts need no escape: one copy, quotes included.
  const std::size_t clean = unescaped_run<false>(text);
  if (clean == text.size()) {
    // Appends size + 2 quotes and copies the text between the first and the last: "ab" turns four
    // quotes into "ab" with its quotes.
    out.append(text.size() + 2, '"');
    if (!text.empty()) std::memcpy(out.data() + at + 1, text.data(), text.size());
    return;
  }
  // Takes the worst-case room, writes, then trims to the bytes written.
  out.resize(at + json_string_size_bound(text));
  out.resize(static_cast<std::size_t>(write_json_string(out.data() + at, text) - out.data()));
}

std::size_t json_size_bound(const Value& value) {
  switch (value.type()) {
    // Null takes 4 bytes and a bool at most 5, for "false".
    case Type::Null: return 4;
    case Type::Bool: return 5;
    case Type::Number: return value.number_text().size();
    case Type::String: return json_string_size_bound(value.as_string());
    case Type::Array: {
      std::size_t n = 2;
      // One byte per item for a comma, one more than the commas written.
      for (const Value& item : value.as_array()) n += json_size_bound(item) + 1;
      return n;
    }
    case Type::Object: {
      std::size_t n = 2;
      for (const Member& m : value.as_object().members()) {
        // Two bytes per member, for the colon and a comma.
        n += json_string_size_bound(m.first) + json_size_bound(m.second) + 2;
      }
      return n;
    }
  }
  // Reached only for a type the switch does not list.
  return 0;
}

// `at` must have room for json_size_bound(value) bytes.
char* write_json(char* at, const Value& value) {
  const auto copy = [&at](std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    at += text.size();
  };
  switch (value.type()) {
    case Type::Null: copy("null"); break;
    case Type::Bool: copy(value.as_bool() ? "true" : "false"); break;
    case Type::Number: copy(value.number_text()); break;
    case Type::String: at = write_json_string(at, value.as_string()); break;
    case Type::Array: {
      *at++ = '[';
      bool first = true;
      for (const Value& item : value.as_array()) {
        if (!first) *at++ = ',';
        first = false;
        at = write_json(at, item);
      }
      *at++ = ']';
      break;
    }
    case Type::Object: {
      *at++ = '{';
      bool first = true;
      // Members come out in stored order, with no blanks anywhere.
      for (const Member& m : value.as_object().members()) {
        if (!first) *at++ = ',';
        first = false;
        at = write_json_string(at, m.first);
        *at++ = ':';
        at = write_json(at, m.second);
      }
      *at++ = '}';
      break;
    }
  }
  return at;
}

void write_json(std::string& out, const Value& value) {
  const std::size_t at = out.size();
  // Takes the bound's room, writes, then trims to the bytes written.
  out.resize(at + json_size_bound(value));
  out.resize(static_cast<std::size_t>(write_json(out.data() + at, value) - out.data()));
}

std::string to_json(const Value& value) {
  std::string out;
  write_json(out, value);
  return out;
}

}  // namespace json
