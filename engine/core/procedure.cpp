/*
 * Reads a request's inputs against a procedure record, checks them, runs the procedure and shapes
 * its answer. run_procedure by key finds the record through the pack's index; the overload taking
 * request inputs passes each one through read_request_input into an InputReading, which keeps a
 * symbol map and, for numeric inputs, an SI list in order of first arrival; read_request_numbers
 * adds vector inputs to the same reading. The overload taking a reading then refuses missing
 * inputs, failed whole-number or condition checks and non-finite inputs, and runs either the
 * model's native entry or the record's output expressions. Both paths end in solved_answer, which
 * refuses non-finite outputs, settles impossible negatives and builds the answer. Unit texts are
 * parsed once per thread and kept in a table that reading quantities shares.
 */
#include "engine/core/procedure.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>

#include "engine/base/ascii.hpp"
#include "engine/base/num_text.hpp"
#include "engine/base/unicode.hpp"
#include "engine/core/coerce.hpp"
#include "engine/core/coerce_detail.hpp"
#include "engine/core/number_read.hpp"
#include "engine/core/units.hpp"
#include "engine/core/shown_text.hpp"

namespace engine {

namespace {

// Shown by checked_answer when the equations' residual exceeds kResidualLimit; the outcome is then
// an internal error and no values are given.
constexpr std::string_view kWithheld = "I computed a value but it did not pass the checks, so I am not showing it.";

// The first input whose symbol matches byte for byte, by a linear scan; null when the record has
// none, which read_request_input turns into a refusal listing what the record takes.
const InputSpec* find_input(const ProcedureSpec& spec, std::string_view symbol) {
  for (const InputSpec& in : spec.inputs) {
    if (in.symbol == symbol) return &in;
  }
  return nullptr;
}

const OutputSpec* find_output(const ProcedureSpec& spec, std::string_view symbol) {
  for (const OutputSpec& out : spec.outputs) {
    if (out.symbol == symbol) return &out;
  }
  return nullptr;
}

// Drops every Unicode white-space code point and copies the bytes of every other one unchanged,
// walking by code point so multibyte characters stay whole: "1 / 4" becomes "1/4".
std::string without_white_space(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    if (!uni::is_white_space(uni::next_code_point(text, pos))) out.append(text.substr(start, pos - start));
  }
  return out;
}

// e and E are spared as exponent markers, so "1e-3" passes while "3m" (from "3 m") is caught as
// carrying a unit or word.
bool has_letter_other_than_e(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = uni::next_code_point(text, pos);
    if (c != 'e' && c != 'E' && uni::is_alphabetic(c)) return true;
  }
  return false;
}

// A number written without a unit: "0.25", "1 / 4", "1e-3"; JSON true and false as 1 and 0.
std::optional<double> read_plain_number(const InputValue& value) {
  // Int and Float give their number at once; JSON booleans give 1 or 0, JSON numbers their double
  // and JSON strings are reread as text; arrays, objects and null are not numbers.
  switch (value.kind()) {
    case InputValue::Kind::Int:
      return static_cast<double>(value.as_int());
    case InputValue::Kind::Float:
      return value.as_float();
    case InputValue::Kind::Json: {
      const json::Value& j = value.as_json();
      if (j.is_bool()) return j.as_bool() ? 1.0 : 0.0;
      if (j.is_number()) return j.as_double();
      if (j.is_string()) return read_plain_number(InputValue::text(j.as_string()));
      return std::nullopt;
    }
    case InputValue::Kind::Text:
      break;
  }
  // Text with its white space removed splits at the first slash only: "1 / 4" gives 1 and 4, so
  // 0.25. A part that does not parse, or a bottom of zero, refuses; anything after a second slash
  // stays in the bottom text.
  const std::string rest = without_white_space(value.as_text());
  if (rest.empty()) return std::nullopt;
  if (const std::size_t slash = rest.find('/'); slash != std::string::npos) {
    auto top = parse_decimal_float(std::string_view(rest).substr(0, slash));
    auto bottom = parse_decimal_float(std::string_view(rest).substr(slash + 1));
    if (!top || !bottom || *bottom == 0.0) return std::nullopt;
    return *top / *bottom;
  }
  // A letter other than e or E means a unit or a word, which a plain number may not carry, so "3m"
  // is refused rather than read as 3.
  if (has_letter_other_than_e(rest)) return std::nullopt;
  return parse_decimal_float(rest);
}

Answer not_a_number_answer(std::string_view name, const InputValue& value) {
  return error_answer(status::kInvalidInput,
                      std::string(name) + "=" + input_display_text(value) + " is not a number.");
}

// The parse of a unit text. The same few texts come back request after request (mostly the
// kind's own unit), and parsing is the dearest part of reading a number, so each thread keeps
// what it parsed; the table starts afresh past a few hundred texts.
const std::expected<ParsedUnit, std::string>& parse_unit_kept(const std::string& text) {
  // One table per thread, so threads never share it. Failed parses are kept too, so a bad unit
  // text is not parsed again. The returned reference points into the table and stays good only
  // until this thread's next call, which may clear the table; read_quantity uses it at once.
  thread_local std::unordered_map<std::string, std::expected<ParsedUnit, std::string>> kept;
  auto it = kept.find(text);
  if (it != kept.end()) return it->second;
  // The whole table is dropped when it reaches 512 texts; no single entry is evicted.
  if (kept.size() >= 512) kept.clear();
  return kept.emplace(text, parse_unit(text)).first->second;
}

// The numeric reading of one input: its SI value, or the answer that refuses it.
std::expected<double, Answer> read_numeric_input(const ModelPack& model, const InputSpec& spec,
                                                 std::string_view name, const InputValue& value) {
  // A null kind ("number" or a kind the pack lacks) takes only a plain number; any unit text makes
  // it not a number.
  const QuantityKind* kind = model.kind_of(spec);
  if (kind == nullptr) {
    auto x = read_plain_number(value);
    if (!x) return std::unexpected(not_a_number_answer(name, value));
    return *x;
  }
  // Fast path for a bare Int or Float when the kind's unit was parsed at load: with factor 1 and
  // offset 273.15, 25 gives 298.15, or 25 when the kind is a difference. Text, and kinds with no
  // parsed unit, go through read_quantity, which also checks the unit's dimension.
  const bool bare = value.kind() == InputValue::Kind::Int || value.kind() == InputValue::Kind::Float;
  if (const auto& unit = spec.looked_up.own_unit; bare && unit) {
    // As read_quantity reads it, with the kind's unit parsed beforehand.
    const double number = value.kind() == InputValue::Kind::Int ? static_cast<double>(value.as_int()) : value.as_float();
    return number * unit->factor + (kind->difference ? 0.0 : unit->offset);
  }
  auto read = read_quantity(name, value, *kind);
  if (!read) return std::unexpected(std::move(read.error()));
  return read->si;
}

// A value under its name in a list by first insertion; a later value replaces it in place.
template <class Value>
void remember(std::vector<std::pair<std::string, Value>>& list, std::string_view name, const Value& value) {
  // A linear search keeps each name at its first position, so a repeated input changes its value
  // but not its place in the list.
  for (auto& entry : list) {
    if (entry.first == name) {
      entry.second = value;
      return;
    }
  }
  list.emplace_back(name, value);
}

// Before the first input: every symbol the map takes is one of the record's, so this is room
// for all.
void make_room(const ProcedureSpec& spec, InputReading& reading) {
  // Acts only while the map is empty, that is before the first accepted input; later calls reserve
  // nothing.
  if (!reading.map.empty()) return;
  reading.read.si.reserve(spec.inputs.size());
  reading.map.reserve(spec.inputs.size());
}

}  // namespace

// Gives an answer only to refuse; nullopt means the value was read and recorded in reading. Inputs
// of an unknown symbol are refused with every input of the record and its meaning listed.
std::optional<Answer> read_request_input(const ModelPack& model, const ProcedureSpec& spec, std::string_view name,
                                         const InputValue& value, InputReading& reading) {
  ReadInputs& read = reading.read;
  InputMap& map = reading.map;
  make_room(spec, reading);
  const InputSpec* in = find_input(spec, name);
  if (in == nullptr) {
    std::string takes;
    for (std::size_t i = 0; i < spec.inputs.size(); ++i) {
      if (i) takes += ", ";
      takes += spec.inputs[i].symbol + " (" + spec.inputs[i].meaning + ")";
    }
    return error_answer(status::kInvalidInput,
                        quoted_text(name) + " is not an input of " + spec.key + ". It takes: " + takes + ".");
  }
  // An empty type counts as "number". insert_or_assign reports a new symbol, which is appended to
  // the SI list; a repeated one is replaced in place, so the map and the SI list stay in step.
  if (in->type.empty() || in->type == "number") {
    auto x = read_numeric_input(model, *in, name, value);
    if (!x) return std::move(x.error());
    // A symbol new to the map is new to the SI list too.
    if (map.insert_or_assign(name, *x)) {
      read.si.emplace_back(name, *x);
    } else {
      remember(read.si, name, *x);
    }
    return std::nullopt;
  }
  // Types other than number and choice are accepted only for native records; output expressions
  // are evaluated over the SI list alone.
  if (in->type != "choice" && !spec.native) {
    return error_answer(status::kInvalidInput,
                        std::string(name) + ": a " + in->type + " input is not supported by this build.");
  }
  // coerce_input's own refusal text is used when it gives one, with a full stop added; otherwise a
  // generic "expected a ..." message shows the value as given.
  CoerceResult coerced = coerce_input(*in, value);
  if (!coerced.ok()) {
    if (coerced.refusal().message) return error_answer(status::kInvalidInput, *coerced.refusal().message + ".");
    return error_answer(status::kInvalidInput,
                        std::string(name) + ": expected a " + in->type + ", got " + input_display_text(value) + ".");
  }
  // A text value is also kept in read.texts for the answer's list of given inputs; a choice or
  // text value never enters the SI list.
  if (const auto* text = std::get_if<std::string>(&coerced.value())) remember(read.texts, name, *text);
  map.insert_or_assign(name, std::move(coerced.value()));
  return std::nullopt;
}

// Takes numbers already read. It gives false, leaving numbers untouched, when the name is not a
// vector input of a native record or coercion would refuse the length; numbers are moved into the
// map only on success.
bool read_request_numbers(const ProcedureSpec& spec, std::string_view name, std::vector<double>& numbers,
                          InputReading& reading) {
  const InputSpec* in = find_input(spec, name);
  if (in == nullptr || in->type != "vector" || !spec.native) return false;
  // The numbers are finite, so coercion refuses the list only for its length.
  if (coerce_detail::length_refusal(*in, numbers.size())) return false;
  make_room(spec, reading);
  reading.map.insert_or_assign(name, std::move(numbers));
  return true;
}

namespace {

std::optional<Answer> missing_inputs_answer(const ProcedureSpec& spec, const InputMap& map) {
  // The map holds inputs of the record only, each once: when it holds as many, none is missing.
  if (map.size() == spec.inputs.size()) return std::nullopt;
  std::string symbols;
  std::string meanings;
  for (const InputSpec& in : spec.inputs) {
    // Optional inputs are never reported; when only optional ones are absent, no answer is given.
    if (!in.required || map.contains(in.symbol)) continue;
    if (!symbols.empty()) {
      symbols += ", ";
      meanings += "; ";
    }
    symbols += in.symbol;
    meanings += in.meaning;
  }
  if (symbols.empty()) return std::nullopt;
  // E.g. "key needs a, b (meaning of a; meaning of b). Example: ...", naming only the required
  // inputs that are absent.
  return error_answer(status::kNeedsInput, spec.key + " needs " + symbols + " (" + meanings +
                                               "). Example: " + spec.structured_example + ".");
}

// The real value of a condition's expression; NaN when it fails or is truly complex.
double real_value_of(const ExprNode& node, const ValueEnv& env) {
  // The imaginary part counts as rounding noise up to 1e-12 of max(|re|, 1): re 5 with im 1e-13
  // gives 5, while re 0 with im 1e-11 gives NaN.
  auto z = eval_expr_complex(node, env);
  if (!z) return std::numeric_limits<double>::quiet_NaN();
  if (std::fabs(z->im) <= std::max(std::fabs(z->re), 1.0) * 1e-12) return z->re;
  return std::numeric_limits<double>::quiet_NaN();
}

// A condition is stored as a difference compared with zero. A NaN fails every operator, "!="
// treats |x| up to 1e-12 as zero, and an unknown operator never holds, so it refuses.
bool condition_holds(const ConditionSpec& c, double x) {
  if (c.op == ">") return x > 0;
  if (c.op == "<") return x < 0;
  if (c.op == ">=") return x >= 0;
  if (c.op == "<=") return x <= 0;
  if (c.op == "!=") return std::fabs(x) > 1e-12;
  return false;
}

// The numeric inputs as the environment of the record's expressions.
ValueEnv value_env(const SiList& si) {
  ValueEnv env;
  for (const auto& [name, x] : si) bind_value(env, name, x);
  return env;
}

std::optional<Answer> check_inputs(const ProcedureSpec& spec, const ReadInputs& read) {
  for (const InputSpec& in : spec.inputs) {
    // Whole-number checks go by the input's kind field. Inputs absent from the SI list, such as
    // choices or unread optional ones, are skipped.
    if (in.kind != "integer") continue;
    auto it = std::ranges::find(read.si, in.symbol, &SiList::value_type::first);
    if (it == read.si.end()) continue;
    // Rounding half to even under the default rounding mode; NaN differs from itself.
    if (it->second != std::nearbyint(it->second)) {
      return refusal_answer(spec, read.si, in.symbol + " must be a whole number");
    }
  }
  if (spec.conditions.empty()) return std::nullopt;
  // The environment is built once, and only when the record has conditions to test.
  const ValueEnv values = value_env(read.si);
  for (const ConditionSpec& c : spec.conditions) {
    if (!condition_holds(c, real_value_of(c.diff, values))) {
      return refusal_answer(spec, read.si, "the condition " + c.text + " does not hold for these inputs");
    }
  }
  return std::nullopt;
}

// The empty string for "number" and for kinds the pack lacks.
std::string unit_of(const QuantityKind* kind) { return kind ? kind->unit : std::string(); }

Answer run_native(const ModelPack& model, const ProcedureSpec& spec, const InputMap& map, ReadInputs& read) {
  // With no native entry set, or a result that is neither Refused nor Solved, the answer is an
  // internal error. A solved result gets its units from the record and then the same checks as the
  // expression path.
  if (model.native == nullptr) return internal_error_answer();
  NativeResult result = model.native(spec.key, map);
  if (auto* refused = std::get_if<Refused>(&result)) return refusal_answer(spec, read.si, refused->message);
  if (auto* solved = std::get_if<Solved>(&result)) {
    const double residual = solved->residual;
    set_output_units(spec, model, solved->outputs);
    return solved_answer(spec, std::move(solved->outputs), residual, read, model);
  }
  return internal_error_answer();
}

// Recurses through array elements and object member values; strings, booleans and null hold no
// number.
bool holds_non_finite_number(const json::Value& v) {
  switch (v.type()) {
    case json::Type::Number:
      return !std::isfinite(v.as_double());
    case json::Type::Array:
      for (const json::Value& e : v.as_array()) {
        if (holds_non_finite_number(e)) return true;
      }
      return false;
    case json::Type::Object:
      for (const json::Member& m : v.as_object().members()) {
        if (holds_non_finite_number(m.second)) return true;
      }
      return false;
    default:
      return false;
  }
}

// hypot keeps large parts from overflowing when squared.
double modulus(Cplx z) { return std::hypot(z.re, z.im); }

// The largest relative mismatch of the record's equations once the outputs are bound.
double equations_residual(const ProcedureSpec& spec, const std::vector<OutputRow>& rows, const ValueEnv& values) {
  // A copy of the input environment with each output bound on top; an output that is no number, or
  // not finite, is bound as NaN.
  ValueEnv env = values;
  for (const OutputRow& row : rows) {
    double x = std::numeric_limits<double>::quiet_NaN();
    if (row.value.is_number()) {
      const double d = row.value.as_double();
      if (std::isfinite(d)) x = d;
    }
    bind_value(env, row.name, x);
  }
  double residual = 0.0;
  for (const EquationSpec& eq : spec.equations) {
    auto lhs = eval_expr_complex(eq.lhs, env);
    auto rhs = eval_expr_complex(eq.rhs, env);
    // Each term is |lhs − rhs| / max(|lhs| + |rhs|, 1): lhs 10 and rhs 10.001 give 0.001 / 20.001,
    // about 5e-5. An equation that fails to evaluate counts as infinite mismatch; a NaN term is
    // skipped. No equations give 0.
    double term = std::numeric_limits<double>::infinity();
    if (lhs && rhs) {
      const Cplx diff{lhs->re - rhs->re, lhs->im - rhs->im};
      term = modulus(diff) / std::max(modulus(*lhs) + modulus(*rhs), 1.0);
    }
    if (std::isnan(term)) continue;
    residual = std::max(residual, term);
  }
  return residual;
}

// Each output expression sees only the inputs, never another output. A missing expression or a
// failed evaluation is an internal error; the checks then run in order: non-finite, complex,
// underflow.
Answer run_expressions(const ModelPack& model, const ProcedureSpec& spec, ReadInputs& read) {
  const ValueEnv values = value_env(read.si);
  std::vector<OutputRow> rows;
  rows.reserve(spec.outputs.size());
  for (const OutputSpec& out : spec.outputs) {
    if (!out.expr) return internal_error_answer();
    auto z = eval_expr_complex(*out.expr, values);
    if (!z) return internal_error_answer();
    // An overflowing output is a property of the inputs, not a defect: refuse it.
    if (!std::isfinite(z->re) || !std::isfinite(z->im)) return refusal_answer(spec, read.si, kNotFinite);
    if (std::fabs(z->im) > std::max(std::fabs(z->re), 1.0) * 1e-12) {
      return refusal_answer(spec, read.si, out.symbol + " has no real value for these inputs");
    }
    // A zero or subnormal result may be an underflow: when the magnitude estimate is below -307,
    // e.g. -320.4, the refusal reads "about 1e-321" through floor. A zero whose estimate is
    // larger, or absent, stays.
    if (z->re == 0.0 || std::fpclassify(z->re) == FP_SUBNORMAL) {
      auto L = magnitude_estimate(*out.expr, values);
      if (L && std::isfinite(*L) && *L < -307) {
        return refusal_answer(spec, read.si,
                              "with these inputs, " + out.symbol + " comes out at about 1e" +
                                  whole_number_text(std::floor(*L)) +
                                  ", smaller than the smallest number this program can represent (about "
                                  "1e-308): it is effectively zero");
      }
    }
    // Adding 0.0 turns a negative zero into +0.0.
    rows.push_back(OutputRow{out.symbol, json::Value::from_double(z->re + 0.0), unit_of(model.kind_of(out))});
  }
  const double residual = equations_residual(spec, rows, values);
  return solved_answer(spec, std::move(rows), residual, read, model);
}

}  // namespace

// Int and Float take the default unit; a JSON value gives nullopt. Leading white space is skipped
// by code point. "2.5e3 kPa" gives 2500 with unit "kPa"; an "e" not followed by digits is left to
// the unit, so "3e" gives 3 with unit "e".
std::optional<NumberWithUnit> read_number_with_unit(const InputValue& value, std::string_view default_unit) {
  if (value.kind() == InputValue::Kind::Int) return NumberWithUnit{static_cast<double>(value.as_int()), std::string(default_unit)};
  if (value.kind() == InputValue::Kind::Float) return NumberWithUnit{value.as_float(), std::string(default_unit)};
  if (value.kind() != InputValue::Kind::Text) return std::nullopt;
  std::string_view s = value.as_text();
  std::size_t pos = 0;
  while (pos < s.size()) {
    std::size_t next = pos;
    if (!uni::is_white_space(uni::next_code_point(s, next))) break;
    pos = next;
  }
  // A decimal literal with one point at most: the text after it is the unit. Not
  // num::leading_number_length, whose run of points would take "1.2.3" whole and refuse it.
  const std::size_t start = pos;
  auto digit = [&](std::size_t i) { return i < s.size() && ascii::is_digit(s[i]); };
  auto digits = [&] {
    while (digit(pos)) ++pos;
  };
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) ++pos;
  const std::size_t integral = pos;
  digits();
  // With no integral digits the point must be followed by a digit: ".5" reads, "." and "-" do not;
  // "5." reads as 5.
  if (pos == integral) {
    if (!(pos < s.size() && s[pos] == '.' && digit(pos + 1))) return std::nullopt;
  }
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    digits();
  }
  if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
    std::size_t e = pos + 1;
    if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
    if (digit(e)) {
      pos = e;
      digits();
    }
  }
  auto number = parse_decimal_float(s.substr(start, pos - start));
  if (!number) return std::nullopt;
  std::string_view rest = uni::trim_white_space(s.substr(pos));
  // "1.2.3" gives 1.2 with unit text ".3"; white space around the unit is trimmed, and an empty
  // rest takes the default unit.
  return NumberWithUnit{*number, rest.empty() ? std::string(default_unit) : std::string(rest)};
}

// Underscores become spaces: "molar_concentration" reads "molar concentration".
std::string kind_words(std::string_view kind) {
  std::string out(kind);
  for (char& c : out) {
    if (c == '_') c = ' ';
  }
  return out;
}

std::string whole_number_text(double x) {
  char buffer[400];
  // Fixed notation with no fractional digits; 400 bytes hold every finite double written so. If
  // to_chars still fails, float_repr writes the value.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, 0);
  return ec == std::errc() ? std::string(buffer, end) : num::float_repr(x);
}

// Gives the number as written, its unit text and the SI value; a bare number takes the kind's
// unit. The unit's dimension must equal the kind's, and the offset is skipped for differences.
std::expected<QuantityReading, Answer> read_quantity(std::string_view name, const InputValue& value,
                                                     const QuantityKind& kind) {
  auto read = read_number_with_unit(value, kind.unit);
  if (!read) return std::unexpected(unit_read_answer(name, value, kind));
  const auto& unit = parse_unit_kept(read->unit);
  if (!unit) return std::unexpected(unit_read_answer(name, value, kind));
  if (unit->dims != kind.dim) {
    return std::unexpected(error_answer(status::kInvalidInput, std::string(name) + " is a " + kind_words(kind.name) +
                                                                   ": its unit must be like " + kind.unit + ", not " +
                                                                   quoted_text(read->unit) + "."));
  }
  const double offset = kind.difference ? 0.0 : unit->offset;
  return QuantityReading{read->number, std::move(read->unit), read->number * unit->factor + offset};
}

Answer unit_read_answer(std::string_view name, const InputValue& value, const QuantityKind& kind) {
  return error_answer(status::kInvalidInput, "cannot read " + std::string(name) + "=" + input_display_text(value) +
                                                 ": give a number and a unit of " + kind_words(kind.name) +
                                                 " (e.g. '3 " + kind.unit + "').");
}

// The refusal carries the SI inputs read so far and names the primary symbol as the one solved
// for.
Answer refusal_answer(const ProcedureSpec& spec, const SiList& si, std::string_view text) {
  Answer a = error_answer(status::kInvalidInput, spec.name + ": " + std::string(text) + ".");
  a.si = si;
  a.solved_for = spec.primary;
  return a;
}

Answer internal_error_answer() {
  return error_answer(status::kInternalError,
                      "Internal error: this is a defect in the engine, not a property of your question. Please "
                      "report it with the question.");
}

// Rows whose symbol the record lacks, or whose kind is "number" or unknown, keep the unit they
// came with.
void set_output_units(const ProcedureSpec& spec, const ModelPack& model, std::vector<OutputRow>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    OutputRow& row = rows[i];
    // A body mostly gives its outputs in the record's order.
    const OutputSpec* o = i < spec.outputs.size() && spec.outputs[i].symbol == row.name ? &spec.outputs[i]
                                                                                        : find_output(spec, row.name);
    if (o == nullptr) continue;
    if (const QuantityKind* kind = model.kind_of(*o)) row.unit = kind->unit;
  }
}

namespace {

// Kinds whose quantities cannot be below zero.
bool never_negative_kind(std::string_view kind) {
  return kind == "volume" || kind == "molar_concentration" || kind == "mass_concentration" || kind == "amount" ||
         kind == "time" || kind == "temperature";
}

// A plain number that is a fraction of a whole by its name or meaning.
bool is_fraction(const OutputSpec& out) {
  return out.symbol.find("fraction") != std::string::npos || out.meaning.find("fraction") != std::string::npos;
}

// An output below zero that cannot be: within rounding noise of zero (at most 1e-12 of the
// largest input or output of the same dimension, or below the normal range, where the digits
// are gone anyway) it becomes 0.0; beyond that the answer is refused, naming the inputs that
// set its scale. A quantity whose meaning says when it is negative is left alone.
std::optional<Answer> settle_negative_outputs(const ProcedureSpec& spec, const ModelPack& model,
                                              std::vector<OutputRow>& rows, const SiList& si) {
  // NaN rows are skipped since !(v < 0.0) holds for them. It returns at the first refused row, so
  // earlier rows may already have been set to 0.0.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    OutputRow& row = rows[i];
    if (!row.value.is_number()) continue;
    const double v = row.value.as_double();
    if (!(v < 0.0)) continue;
    const OutputSpec* out = i < spec.outputs.size() && spec.outputs[i].symbol == row.name
                                ? &spec.outputs[i]
                                : find_output(spec, row.name);
    if (out == nullptr || out->meaning.find("negative if") != std::string::npos) continue;
    const QuantityKind* kind = model.kind_of(*out);
    const bool fraction = kind == nullptr && is_fraction(*out);
    if (!fraction && (kind == nullptr || !never_negative_kind(kind->name))) continue;
    // A fraction's scale starts at 1 and takes every input, of any unit; another kind takes
    // same-dimension inputs and outputs. E.g. v = -3e-15 with a largest same-dimension input of
    // 0.01 gives tolerance 1e-14, so v becomes 0; v = -0.5 is refused.
    double scale = fraction ? 1.0 : 0.0;
    std::string names;
    std::size_t name_count = 0;
    const auto add_name = [&names, &name_count](std::string_view name) {
      if (name_count++ > 0) names += ", ";
      names += name;
    };
    for (const auto& [name, x] : si) {
      const InputSpec* in = find_input(spec, name);
      const QuantityKind* in_kind = in ? model.kind_of(*in) : nullptr;
      if (fraction || (in_kind != nullptr && in_kind->dim == kind->dim)) {
        scale = std::max(scale, std::fabs(x));
        add_name(name);
      }
    }
    if (!fraction) {
      for (std::size_t k = 0; k < rows.size(); ++k) {
        const OutputRow& other = rows[k];
        if (k == i) continue;
        const OutputSpec* o = find_output(spec, other.name);
        const QuantityKind* o_kind = o ? model.kind_of(*o) : nullptr;
        if (o_kind != nullptr && o_kind->dim == kind->dim && other.value.is_number()) {
          scale = std::max(scale, std::fabs(other.value.as_double()));
        }
      }
    }
    if (-v <= 1e-12 * scale || -v < std::numeric_limits<double>::min()) {
      row.value = json::Value::from_double(0.0);
      continue;
    }
    // When no input set the scale, the message names every input instead.
    if (names.empty()) {
      for (const auto& entry : si) add_name(entry.first);
    }
    const std::string unit = kind ? kind->unit : std::string();
    std::string text = out->symbol + " (" + out->meaning + ") comes out negative (" + num::format_significant(v, 6) +
                       (unit.empty() ? "" : " " + unit) + "), which a " +
                       (fraction ? std::string("fraction") : kind_words(kind->name)) + " cannot be";
    // No names remain only when the SI list is empty.
    if (name_count == 0) {
      text += ": these inputs lie outside what the method describes";
    } else {
      text += (name_count == 1 ? ": the input " + names + " lies" : ": the inputs " + names + " lie") +
              " outside what the method describes";
    }
    return refusal_answer(spec, si, text);
  }
  return std::nullopt;
}

// The answer of outputs that passed the finiteness checks; one object, returned in place.
Answer checked_answer(const ProcedureSpec& spec, std::vector<OutputRow> rows, double residual, ReadInputs& read,
                      const ModelPack& model) {
  const OutputSpec* primary = find_output(spec, spec.primary);
  Answer a;
  // With the residual within the limit the rows become the values; the answer's value is the
  // primary row's number, taken from its written double or else its number text, and only when
  // finite.
  if (residual <= kResidualLimit) {
    a.outcome = std::string(status::kSolved);
    for (const OutputRow& row : rows) {
      if (row.name != spec.primary) continue;
      if (row.value.is_number()) {
        auto x = row.value.written_double();
        if (!x) x = parse_decimal_float(row.value.number_text());
        if (x && std::isfinite(*x)) a.value = *x;
      }
      break;
    }
    a.values = std::move(rows);
  } else {
    a.outcome = std::string(status::kInternalError);
    a.message = std::string(kWithheld);
  }
  if (!spec.outputs.empty()) a.phrase = AnswerText::borrowed(spec.outputs.front().meaning);
  a.assumptions = AnswerTexts::borrowed(spec.assumptions);
  a.name = AnswerText::borrowed(spec.name);
  a.equation = AnswerText::borrowed(spec.method);
  a.unit = primary ? unit_of(model.kind_of(*primary)) : std::string();
  a.solved_for = spec.primary;
  a.target = spec.primary;
  // The numeric inputs come off the SI list, which holds them in the order first given.
  a.given.reserve(read.si.size() + read.texts.size());
  for (const auto& [name, si] : read.si) {
    const InputSpec* in = find_input(spec, name);
    a.given.emplace_back(name, in ? unit_of(model.kind_of(*in)) : std::string(), si, std::string());
  }
  for (auto& [name, text] : read.texts) {
    a.given.emplace_back(std::move(name), std::string(), std::numeric_limits<double>::quiet_NaN(), std::move(text));
  }
  a.si = std::move(read.si);
  return a;
}

}  // namespace

// Non-finite outputs are refused first, then impossible negatives are settled. Non-finite inputs
// refuse only when the residual is within the limit; above it checked_answer withholds the values
// instead.
Answer solved_answer(const ProcedureSpec& spec, std::vector<OutputRow> rows, double residual, ReadInputs& read,
                     const ModelPack& model) {
  for (const OutputRow& row : rows) {
    if (holds_non_finite_number(row.value)) return refusal_answer(spec, read.si, kNotFinite);
  }
  if (auto refused = settle_negative_outputs(spec, model, rows, read.si)) return std::move(*refused);
  // Inputs too: a model that ignores an infinite or NaN input must not make it a solved answer.
  for (const auto& entry : read.si) {
    if (residual <= kResidualLimit && !std::isfinite(entry.second)) {
      return refusal_answer(spec, read.si, kInputsNotFinite);
    }
  }
  return checked_answer(spec, std::move(rows), residual, read, model);
}

Answer run_procedure(const ModelPack& model, std::string_view key, const RequestInputs& inputs) {
  const ProcedureSpec* spec = find_procedure(model, key);
  // The key is looked up through the pack's procedure index; an unknown key is refused as invalid
  // input.
  if (spec == nullptr) return error_answer(status::kInvalidInput, "unknown capability " + quoted_text(key));
  return run_procedure(model, *spec, inputs);
}

Answer run_procedure(const ModelPack& model, const ProcedureSpec& spec, const RequestInputs& inputs) {
  InputReading reading;
  // Inputs are read in request order and the first refusal stops reading; a repeated name replaces
  // the earlier value.
  for (const auto& [name, value] : inputs) {
    if (auto refused = read_request_input(model, spec, name, value, reading)) return std::move(*refused);
  }
  return run_procedure(model, spec, reading);
}

Answer run_procedure(const ModelPack& model, const ProcedureSpec& spec, InputReading& reading) {
  // Missing inputs are reported first, then whole-number and condition checks; a NaN input used by
  // a condition may thus fail that condition before the finiteness check below is reached.
  if (auto missing = missing_inputs_answer(spec, reading.map)) return std::move(*missing);
  if (auto refused = check_inputs(spec, reading.read)) return std::move(*refused);
  // An infinite or NaN input would reach the model as a number it refuses for the wrong reason.
  for (const auto& entry : reading.read.si) {
    if (!std::isfinite(entry.second)) return refusal_answer(spec, reading.read.si, kInputsNotFinite);
  }
  return spec.native ? run_native(model, spec, reading.map, reading.read)
                     : run_expressions(model, spec, reading.read);
}

}  // namespace engine
