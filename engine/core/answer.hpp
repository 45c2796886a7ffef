// The values that cross the engine's boundaries: request inputs, the answer of a compute with
// its status code, and the contract with a model's native code.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/base/json.hpp"
#include "engine/base/typed_input.hpp"
#include "engine/core/input_map.hpp"

namespace engine {

// Status codes of an Answer.
namespace status {
inline constexpr std::string_view kSolved = "SOLVED";
inline constexpr std::string_view kNeedsInput = "NEEDS_INPUT";
inline constexpr std::string_view kInvalidInput = "INVALID_INPUT";
inline constexpr std::string_view kOutOfScope = "OUT_OF_SCOPE";
inline constexpr std::string_view kUnrecognizedFormat = "UNRECOGNIZED_FORMAT";
inline constexpr std::string_view kAmbiguous = "AMBIGUOUS";
inline constexpr std::string_view kInternalError = "INTERNAL_ERROR";
}  // namespace status

// A status as the code carries it; the texts above are its spelling in a reply.
enum class Status { Solved, NeedsInput, InvalidInput, OutOfScope, UnrecognizedFormat, Ambiguous, InternalError };

inline constexpr std::pair<Status, std::string_view> kStatusTexts[] = {
    {Status::Solved, status::kSolved},
    {Status::NeedsInput, status::kNeedsInput},
    {Status::InvalidInput, status::kInvalidInput},
    {Status::OutOfScope, status::kOutOfScope},
    {Status::UnrecognizedFormat, status::kUnrecognizedFormat},
    {Status::Ambiguous, status::kAmbiguous},
    {Status::InternalError, status::kInternalError},
};

constexpr std::string_view status_text(Status s) {
  for (const auto& [status, text] : kStatusTexts) {
    if (status == s) return text;
  }
  return status::kInternalError;
}

// The status a reply's text spells; none for any other text.
constexpr std::optional<Status> status_of(std::string_view text) {
  for (const auto& [status, spelled] : kStatusTexts) {
    if (spelled == text) return status;
  }
  return std::nullopt;
}

// A solved answer's check passes when the relative residual of a second computation is at most
// this: the results agree to about nine significant digits.
inline constexpr double kResidualLimit = 1e-9;
// The refusal of a result that holds an infinite or NaN number.
inline constexpr std::string_view kNotFinite = "the result is not a finite number for these inputs";
// The refusal of a request with an infinite or NaN input, before anything is computed.
inline constexpr std::string_view kInputsNotFinite = "every input must be a finite number";

// One request input as the engine receives it. Json holds only null, booleans, arrays and
// objects; strings are Text and numbers are Int or Float.
class InputValue {
 public:
  enum class Kind { Json, Text, Int, Float };

  static InputValue json(json::Value v) { return InputValue(Data(std::in_place_index<0>, std::move(v))); }
  static InputValue text(std::string s) { return InputValue(Data(std::in_place_index<1>, std::move(s))); }
  static InputValue integer(std::int64_t i) { return InputValue(Data(std::in_place_index<2>, i)); }
  static InputValue real(double d) { return InputValue(Data(std::in_place_index<3>, d)); }

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  const json::Value& as_json() const { return std::get<0>(data_); }
  const std::string& as_text() const { return std::get<1>(data_); }
  std::int64_t as_int() const { return std::get<2>(data_); }
  double as_float() const { return std::get<3>(data_); }

 private:
  using Data = std::variant<json::Value, std::string, std::int64_t, double>;
  explicit InputValue(Data d) : data_(std::move(d)) {}
  Data data_;
};

// The request inputs: (name, value) pairs in the caller's order; a repeated name is allowed
// and the later value wins.
using RequestInputs = std::vector<std::pair<std::string, InputValue>>;

// A JSON string gives Text; a number gives Int when its text is a signed 64-bit integer, else
// Float (NaN when the text does not read or reads as infinite); other types are copied as Json.
InputValue json_to_input(const json::Value& value);

// Inserts or replaces.
void insert_typed_input(InputMap& map, std::string symbol, TypedInput value);

// A computed output: the output symbol, its JSON value, the SI unit of its kind ("" for a plain
// number or an unknown kind).
struct OutputRow {
  std::string name;
  json::Value value;
  std::string unit = {};
};

// One input as the engine read it: SI unit and value for numbers; the text for text inputs
// (whose si is NaN and unit empty).
struct GivenInput {
  std::string name;
  std::string unit;
  double si = 0.0;
  std::string text;
};

// A fixed text of an answer, or a list of them: borrowed from the model pack, which outlives
// every answer made from it, so that an answer need not copy its capability's texts; or owned,
// for texts made for the one answer. Either reads as the owned form.
template <class T>
class PackText {
 public:
  PackText() = default;
  PackText(T owned) : owned_(std::move(owned)) {}
  PackText(const char* owned) requires std::is_same_v<T, std::string> : owned_(owned) {}
  PackText(std::initializer_list<std::string> owned) requires(!std::is_same_v<T, std::string>) : owned_(owned) {}
  static PackText borrowed(const T& in_pack) {
    PackText text;
    text.borrowed_ = &in_pack;
    return text;
  }

  const T& get() const { return borrowed_ ? *borrowed_ : owned_; }
  operator const T&() const { return get(); }
  bool empty() const { return get().empty(); }
  std::size_t size() const { return get().size(); }
  auto begin() const { return get().begin(); }
  auto end() const { return get().end(); }
  decltype(auto) operator[](std::size_t i) const { return get()[i]; }
  // Compared by what they read as; a template so that no conversion makes a text from a literal.
  template <class U>
    requires std::is_same_v<U, PackText> || std::is_convertible_v<const U&, const T&>
  friend bool operator==(const PackText& a, const U& b) {
    if constexpr (std::is_same_v<U, PackText>) {
      return a.get() == b.get();
    } else {
      return a.get() == static_cast<const T&>(b);
    }
  }

 private:
  const T* borrowed_ = nullptr;
  T owned_{};
};
using AnswerText = PackText<std::string>;
using AnswerTexts = PackText<std::vector<std::string>>;

// The engine's result of one compute. Copying copies what it owns; texts borrowed from the
// pack stay borrowed.
struct Answer {
  std::optional<double> value;
  std::string outcome;
  std::string message;
  std::vector<std::pair<std::string, double>> si;
  std::vector<OutputRow> values;
  AnswerText phrase;
  AnswerTexts assumptions;
  AnswerText name;
  AnswerText equation;
  std::vector<GivenInput> given;
  std::optional<std::string> unit;
  std::optional<std::string> solved_for;
  std::optional<std::string> target;
};

// An answer with only an outcome and a message: no value, empty lists and texts, no unit,
// solved_for or target.
Answer error_answer(std::string_view code, std::string message);
inline Answer clone_answer(const Answer& a) { return a; }

// Field-by-field equality; NaN numbers compare equal to NaN, JSON values by their written text.
bool same_answer(const Answer& a, const Answer& b);

// The native code's result: no answer (a fault or an unknown id), a refusal with its sentence,
// or the outputs with the residual of the self-check.
struct NoNativeAnswer {};
struct Refused {
  std::string message;
};
struct Solved {
  // Named outputs in the native code's order; their units are left to the engine, which knows
  // the record.
  std::vector<OutputRow> outputs;
  double residual = 0.0;
};
using NativeResult = std::variant<NoNativeAnswer, Refused, Solved>;

// A model's native entry: capability id and the coerced inputs in, the result out. A plain
// function: it captures nothing.
using NativeFn = NativeResult (*)(std::string_view capability_id, const InputMap& inputs);

}  // namespace engine
