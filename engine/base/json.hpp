// The project's JSON value, reader and compact writer.
// Objects keep insertion order; numbers keep their exact text ("-0", "1e400" and 30-digit
// integers survive a round trip). The reader reports line and column and limits nesting depth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace json {

class Value;

using Array = std::vector<Value>;
using Member = std::pair<std::string, Value>;

// Insertion-ordered members; an insert under a key already present replaces its value in place.
class Object {
 public:
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  void insert(std::string key, Value value);
  const std::vector<Member>& members() const { return members_; }
  std::vector<Member>& members() { return members_; }
  // Defined after Value: std::pair needs Value complete (clang checks at the definition).
  std::size_t size() const;
  bool empty() const;

 private:
  std::vector<Member> members_;
};

// A number held as its exact JSON text.
struct Number {
  std::string text;
  // The double the text was written from, when there was one: reading it back needs no parse.
  std::optional<double> written{};
};

enum class Type { Null, Bool, Number, String, Array, Object };

class Value {
 public:
  Value() = default;  // null
  Value(std::nullptr_t) {}
  Value(bool b) : data_(b) {}
  Value(std::string s) : data_(std::move(s)) {}
  Value(const char* s) : data_(std::string(s)) {}
  Value(Array a) : data_(std::move(a)) {}
  Value(Object o) : data_(std::move(o)) {}
  Value(Number n) : data_(std::move(n)) {}

  static Value from_int(std::int64_t v);
  // Shortest round-trip text in JSON spelling ("2.0", "1e-7"); a non-finite double gives null.
  static Value from_double(double v);
  // A number from decimal digit text, kept as given (the caller vouches it is a JSON number).
  static Value from_number_text(std::string text) { return Value(Number{std::move(text)}); }

  Type type() const { return static_cast<Type>(data_.index()); }
  bool is_null() const { return type() == Type::Null; }
  bool is_bool() const { return type() == Type::Bool; }
  bool is_number() const { return type() == Type::Number; }
  bool is_string() const { return type() == Type::String; }
  bool is_array() const { return type() == Type::Array; }
  bool is_object() const { return type() == Type::Object; }

  // Typed access; each is only valid for its own type (checked with the is_ functions first).
  bool as_bool() const { return std::get<bool>(data_); }
  const std::string& number_text() const { return std::get<Number>(data_).text; }
  // The double a number was made from by from_double; none for a number read from text.
  std::optional<double> written_double() const { return std::get<Number>(data_).written; }
  const std::string& as_string() const { return std::get<std::string>(data_); }
  const Array& as_array() const { return std::get<Array>(data_); }
  Array& as_array() { return std::get<Array>(data_); }
  const Object& as_object() const { return std::get<Object>(data_); }
  Object& as_object() { return std::get<Object>(data_); }

  // Number readings: the exact signed 64-bit integer when the text is one; the nearest double
  // (correctly rounded, +-inf past the range) for any number.
  std::optional<std::int64_t> as_int64() const;
  double as_double() const;

  // Object member lookup; null when this is no object or the key is missing.
  const Value* get(std::string_view key) const;

 private:
  std::variant<std::monostate, bool, Number, std::string, Array, Object> data_;
};

inline std::size_t Object::size() const { return members_.size(); }
inline bool Object::empty() const { return members_.empty(); }

struct ParseError {
  std::string message;  // "expected value", "trailing characters", ...
  std::size_t line = 0;    // 1-based
  std::size_t column = 0;  // 1-based, in bytes
  // "{message} at line {line} column {column}"
  std::string display() const;
};

// Nesting deeper than this is an error, never a stack overflow.
inline constexpr std::size_t kMaxDepth = 128;

// The whole text must be one value; white space after it is allowed, anything else is
// "trailing characters". Strings must be valid UTF-8; \u escapes pair surrogates.
std::expected<Value, ParseError> parse_json_text(std::string_view text);
// One value starting at text[pos], inside depth levels of nesting already (the depth limit
// counts them): pos moves past it. False on any error, which the caller reports by reading the
// whole text with parse_json_text.
bool parse_json_value_at(std::string_view text, std::size_t& pos, std::size_t depth, Value& out);

// The nearest double to a JSON number text (correctly rounded; +-inf past the range, a signed
// zero below it).
double number_text_to_double(std::string_view text);

// A JSON string literal: \" \\ \b \f \n \r \t, other controls as \u00xx (lower-case hex).
void write_json_string(std::string& out, std::string_view text);
// The most chars the literal of text can take (every byte a six-char escape), and the literal
// written at `at`, which has that room: the end of what was written.
inline std::size_t json_string_size_bound(std::string_view text) { return 6 * text.size() + 2; }
char* write_json_string(char* at, std::string_view text);
// The length of text's first run of ASCII bytes that a JSON string holds as they are: no
// control, '"' or '\\'.
std::size_t plain_ascii_run(std::string_view text);
// Compact writer: no spaces; numbers exactly as held.
void write_json(std::string& out, const Value& value);
// The most chars the compact text of value can take, and that text written at `at`, which has
// that room: the end of what was written.
std::size_t json_size_bound(const Value& value);
char* write_json(char* at, const Value& value);
std::string to_json(const Value& value);

}  // namespace json
