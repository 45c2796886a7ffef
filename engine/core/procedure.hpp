// Running one procedure capability: inputs checked and converted to SI by the capability's
// record, its conditions checked, the outputs computed by the model's native entry (or by the
// record's output expressions), and the answer assembled.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/answer.hpp"
#include "engine/core/pack.hpp"

namespace engine {

// Symbol and SI value of the numeric inputs, in the order first given.
using SiList = std::vector<std::pair<std::string, double>>;

// Never fails: every refusal and every defect is an Answer.
Answer run_procedure(const ModelPack& model, std::string_view key, const RequestInputs& inputs);
// The same for a procedure of the model already found.
Answer run_procedure(const ModelPack& model, const ProcedureSpec& spec, const RequestInputs& inputs);

// A number and the unit text written after it ("2.5 mmol/L", "2em" -> 2 and "em"); an Int or
// Float takes the default unit. Nothing for JSON values and texts that do not start with a
// number.
struct NumberWithUnit {
  double number = 0.0;
  std::string unit;
};
std::optional<NumberWithUnit> read_number_with_unit(const InputValue& value, std::string_view default_unit);

// A number read with its unit as a quantity of a kind: the number and unit text as written, and
// the SI value (the unit's offset left out for a difference quantity).
struct QuantityReading {
  double number = 0.0;
  std::string unit;
  double si = 0.0;
};
// The unit-reading answer or the "its unit must be like" answer when value is no such quantity.
std::expected<QuantityReading, Answer> read_quantity(std::string_view name, const InputValue& value,
                                                     const QuantityKind& kind);

// A kind's name as words: every "_" a blank.
std::string kind_words(std::string_view kind);
// A finite whole float in plain decimal digits, however large.
std::string whole_number_text(double x);

// "cannot read {}={}: give a number and a unit of {} (e.g. '3 {}')."
Answer unit_read_answer(std::string_view name, const InputValue& value, const QuantityKind& kind);

// "{name}: {text}." with the si list and the primary output as solved_for.
Answer refusal_answer(const ProcedureSpec& spec, const SiList& si, std::string_view text);
Answer internal_error_answer();

// Sets each row's unit: the SI unit of its output's kind in the record ("" for none).
void set_output_units(const ProcedureSpec& spec, const ModelPack& model, std::vector<OutputRow>& rows);

// The inputs a procedure has read: the numeric ones with their SI values and the ones that
// coerced to text, each by first insertion (a later value replaces an earlier one in place).
struct ReadInputs {
  SiList si;
  std::vector<std::pair<std::string, std::string>> texts;
};

// A procedure's request inputs read one at a time, as run_procedure reads them.
struct InputReading {
  ReadInputs read;
  InputMap map;
};
// Reads one request input of spec into reading; the refusal when it is refused.
std::optional<Answer> read_request_input(const ModelPack& model, const ProcedureSpec& spec, std::string_view name,
                                         const InputValue& value, InputReading& reading);
// A list of finite numbers for one input, read straight from a request text: what
// read_request_input makes of the same list when the input is a vector input of a native
// procedure and the list's length passes its checks, and true. False, with nothing read, for
// any other input; the caller then reads the list as a request value.
bool read_request_numbers(const ProcedureSpec& spec, std::string_view name, std::vector<double>& numbers,
                          InputReading& reading);
// The run on the inputs read: the missing inputs and the checks first.
Answer run_procedure(const ModelPack& model, const ProcedureSpec& spec, InputReading& reading);

// "SOLVED" when residual <= 1e-9, else the withheld-result answer; a non-finite output number
// refuses the answer instead. The answer takes what it keeps of read (read is left spent).
Answer solved_answer(const ProcedureSpec& spec, std::vector<OutputRow> rows, double residual, ReadInputs& read,
                     const ModelPack& model);

}  // namespace engine
