/*
 * Turns a capability form into an engine request in JSON, runs the engine on it, and reads the
 * reply into a ComputeResult with display rows, equation, assumptions and an explanation.
 * `start_compute` copies the page's form into a ComputeRequest, advances `state.request_id` and
 * starts a detached worker. The worker calls `compute`, adds figures only for a solved result, and
 * sends exactly one Computed message carrying the request id and dark flag, followed by a repaint
 * request. An exception or a worker that cannot start still produces an internal-error result for
 * that id.
 */
#include "desktop/compute.hpp"

#include <chrono>
#include <cmath>
#include <exception>

#include "desktop/capability_page.hpp"
#include "desktop/display_data.hpp"
#include "desktop/figures.hpp"
#include "desktop/threads.hpp"
#include "engine/base/ascii.hpp"
#include "engine/base/num_text.hpp"
#include "engine/base/unicode.hpp"
#include "engine/core/answer.hpp"
#include "engine/core/compute.hpp"
#include "engine/core/request.hpp"
#include "engine/runtime/budget.hpp"
#include "engine/figures/entry.hpp"
#include "engine/figures/explanation.hpp"
#include "engine/figures/text_rules.hpp"

namespace desktop {
namespace {

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii::to_lower(a[i]) != ascii::to_lower(b[i])) return false;
  }
  return true;
}

// A form's integer as a JSON literal with every digit kept: unlike engine::parse_decimal_int64 it
// has no 64-bit range, so a long integer reaches the engine as written.
std::optional<json::Value> integer_value(std::string_view v) {
  // Strips leading zeros but keeps the sign: "+007" gives 7, "-000" gives -0 and "007" gives 7. An
  // empty text, a lone sign or any non-digit gives none.
  std::size_t i = (!v.empty() && (v[0] == '+' || v[0] == '-')) ? 1 : 0;
  if (i == v.size()) return std::nullopt;
  for (std::size_t j = i; j < v.size(); ++j) {
    if (!ascii::is_digit(v[j])) return std::nullopt;
  }
  std::string_view digits = v.substr(i);
  const std::size_t nonzero = digits.find_first_not_of('0');
  digits = nonzero == std::string_view::npos ? std::string_view("0") : digits.substr(nonzero);
  std::string text = v[0] == '-' ? "-" : "";
  text += digits;
  return json::Value::from_number_text(std::move(text));
}

// A form's float: only the characters of a plain decimal, so the words and "_" that
// num::parse_float_text also reads stay texts; finite.
std::optional<json::Value> float_value(std::string_view v) {
  std::size_t i = (!v.empty() && (v[0] == '+' || v[0] == '-')) ? 1 : 0;
  // The first character after the sign must be a digit or '.', and the rest may only be digits,
  // signs, '.', 'e' or 'E'. So "1.5e3" is read, while "inf" and "1_000" fail here and stay texts.
  // A text that parses to a non-finite number also gives none.
  if (i == v.size() || !(ascii::is_digit(v[i]) || v[i] == '.')) return std::nullopt;
  for (std::size_t j = i; j < v.size(); ++j) {
    const char c = v[j];
    if (!(ascii::is_digit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E')) return std::nullopt;
  }
  auto x = num::parse_float_text(v);
  if (!x || !std::isfinite(*x)) return std::nullopt;
  return json::Value::from_double(*x);
}

const json::Value* member(const json::Value& v, std::string_view key) { return v.get(key); }

// Empty when the member is absent or is not a string.
std::string string_member(const json::Value& v, std::string_view key) {
  const json::Value* m = member(v, key);
  return m && m->is_string() ? m->as_string() : std::string();
}

struct RawRow {
  std::string name;
  json::Value value;
  std::string unit;
};

// A non-empty "values" array wins, with one row per element read as [name, value, unit]. An
// element that is not an array still yields a row, with an empty name and a null value.
std::vector<RawRow> raw_rows(const json::Value& reply, const CapabilityForm& form) {
  std::vector<RawRow> rows;
  const json::Value* values = member(reply, "values");
  if (values && values->is_array() && !values->as_array().empty()) {
    for (const json::Value& e : values->as_array()) {
      RawRow row;
      if (e.is_array()) {
        const json::Array& a = e.as_array();
        if (!a.empty() && a[0].is_string()) row.name = a[0].as_string();
        if (a.size() >= 2) row.value = a[1];
        if (a.size() >= 3 && a[2].is_string()) row.unit = a[2].as_string();
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }
  // Otherwise one row from "value". Its name comes from the reply's "target", else the form's
  // target, else "value". A missing or null value gives no rows at all.
  const json::Value* value = member(reply, "value");
  if (value && !value->is_null()) {
    RawRow row;
    const json::Value* target = member(reply, "target");
    row.name = target && target->is_string() ? target->as_string() : form.target.value_or("value");
    row.value = *value;
    row.unit = string_member(reply, "unit");
    rows.push_back(std::move(row));
  }
  return rows;
}

// Form fields are searched before the capability's outputs; a symbol found in neither has an empty
// meaning.
std::string row_meaning(std::string_view symbol, const CapabilityForm& form, const CapData* cap) {
  for (const FormField& f : form.fields) {
    if (f.symbol == symbol) return f.meaning;
  }
  if (cap) {
    for (const Output& o : cap->outputs) {
      if (o.symbol == symbol) return o.meaning;
    }
  }
  return {};
}

OutputRow output_row(const RawRow& raw, const CapabilityForm& form, const CapData* cap) {
  OutputRow row;
  row.symbol = raw.name;
  row.meaning = row_meaning(raw.name, form, cap);
  // null shows as "none" and booleans as "true" or "false". Other values use
  // `figures::value_text`, falling back to their JSON text.
  if (raw.value.is_null()) {
    row.shown = "none";
  } else if (raw.value.is_bool()) {
    row.shown = raw.value.as_bool() ? "true" : "false";
  } else {
    row.shown = figures::value_text(raw.value).value_or(json::to_json(raw.value));
  }
  // The exact text keeps a number as written in the reply and a string without quotes.
  if (raw.value.is_number()) {
    row.exact = raw.value.number_text();
  } else if (raw.value.is_string()) {
    row.exact = raw.value.as_string();
  } else {
    row.exact = json::to_json(raw.value);
  }
  // A unit of "1" is shown as no unit at all.
  row.unit = raw.unit == "1" ? std::string() : raw.unit;
  return row;
}

// The template context is {"inputs": typed inputs, "outputs": {name: {"value", "unit"}}}. The
// standard text is tried before the short one, and the first that is present, non-empty and
// renders is returned.
std::optional<std::string> explanation_for(std::string_view key, const json::Value& typed_inputs,
                                           const std::vector<RawRow>& rows) {
  const Explain* ex = find_explain(key);
  if (!ex) return std::nullopt;
  json::Object outputs;
  for (const RawRow& r : rows) {
    json::Object entry;
    entry.insert("value", r.value);
    entry.insert("unit", json::Value(r.unit));
    outputs.insert(r.name, json::Value(std::move(entry)));
  }
  json::Object context;
  context.insert("inputs", typed_inputs);
  context.insert("outputs", json::Value(std::move(outputs)));
  const json::Value ctx(std::move(context));
  for (const auto* text : {&ex->standard, &ex->short_text}) {
    if (!*text || (*text)->empty()) continue;
    if (auto filled = figures::render_explanation(**text, ctx)) return filled;
  }
  return std::nullopt;
}

// The engine's work on one request text: the reply text.
std::string engine_reply(const engine::ModelPack& model, const std::string& request_text) {
  // A request that is not JSON gets the engine's unreadable-request reply without any compute.
  auto request = json::parse_json_text(request_text);
  if (!request) return engine::unreadable_request_reply(request.error().display());
  const engine::ComputeRequest req = engine::read_compute_request(*request);
  // The step budget is read before and after the compute, so the figures receive the number of
  // steps this answer cost.
  const std::uint64_t before = py::step_budget().steps;
  const engine::Answer answer = engine::compute_capability(model, req.key, req.inputs, req.target);
  // The figures of this request reuse the answer as their first sample, on this thread.
  figures::keep_solved_answer(*request, answer, py::step_budget().steps - before);
  return engine::write_compute_reply(answer);
}

// The repaint request follows the send so the window wakes to read the message.
void send(const ResultsSender& tx, Computed message) {
  tx->send(std::move(message));
  request_repaint();
}

}  // namespace

// Booleans are recognised only in a "boolean" field and ignore case, so "TRUE" there becomes true.
// In any other field, "true" is neither integer nor float and stays the string "true". Otherwise
// "12" becomes an integer, "1.5" a float and "abc" a string.
json::Value typed_value(std::string_view value, std::string_view type) {
  if (type == "boolean") {
    if (equals_ignoring_ascii_case(value, "true")) return json::Value(true);
    if (equals_ignoring_ascii_case(value, "false")) return json::Value(false);
  }
  if (auto i = integer_value(value)) return *i;
  if (auto f = float_value(value)) return *f;
  return json::Value(std::string(value));
}

ComputeResult internal_error(std::string message) {
  ComputeResult r;
  r.outcome = engine::status_text(engine::Status::InternalError);
  r.message = std::move(message);
  return r;
}

std::pair<ComputeResult, std::string> compute(const cmb::ModelEntry& entry, const CapabilityForm& form) {
  const engine::ModelPack& model = entry.accessor();
  json::Object request_inputs;
  json::Object typed_inputs;
  for (const FormField& f : form.fields) {
    // The target field is the one being solved for, so its value is never sent.
    if (form.target && f.symbol == *form.target) continue;
    const std::string value(uni::trim_white_space(f.value));
    // A field that is blank after trimming is left out of both the request and the typed inputs.
    if (value.empty()) continue;
    const std::string unit = has_unit(f) ? std::string(uni::trim_white_space(f.unit)) : std::string();
    // The engine receives value and unit as one text, such as "5 mM". The typed inputs keep them
    // apart, as {"value": 5, "unit": "mM"}, for the explanation templates.
    request_inputs.insert(f.symbol, json::Value(unit.empty() ? value : value + " " + unit));
    json::Object typed;
    typed.insert("value", typed_value(value, f.type));
    typed.insert("unit", json::Value(unit));
    typed_inputs.insert(f.symbol, json::Value(std::move(typed)));
  }
  json::Object request;
  request.insert("key", json::Value(form.key));
  request.insert("inputs", json::Value(std::move(request_inputs)));
  // Without a target, "target" is sent as JSON null rather than omitted.
  request.insert("target", form.target ? json::Value(*form.target) : json::Value());
  std::string request_text = json::to_json(json::Value(std::move(request)));

  // The timing covers only the engine's work on the request text, not building the request or
  // reading the reply.
  const auto start = std::chrono::steady_clock::now();
  const std::string reply_text = engine_reply(model, request_text);
  const auto elapsed = std::chrono::steady_clock::now() - start;

  // A reply that is not JSON reads as null and so has no outcome, which makes it an InternalError
  // result.
  ComputeResult result = read_reply(json::parse_json_text(reply_text).value_or(json::Value()), form, entry.id,
                                    json::Value(std::move(typed_inputs)));
  // Clamped so that the reported time is never negative.
  result.ms = std::max(std::chrono::duration<double, std::milli>(elapsed).count(), 0.0);
  return {std::move(result), std::move(request_text)};
}

ComputeResult read_reply(const json::Value& reply, const CapabilityForm& form, std::string_view model_id,
                         const json::Value& typed_inputs) {
  ComputeResult result;
  const json::Value* outcome = member(reply, "outcome");
  // A missing or non-string outcome is treated as an internal error.
  result.outcome = outcome && outcome->is_string() ? outcome->as_string()
                                                  : std::string(engine::status_text(engine::Status::InternalError));
  result.solved = engine::status_of(result.outcome) == engine::Status::Solved;
  result.message = string_member(reply, "message");
  // Unsolved results carry only their outcome and message; rows, equation and explanation are
  // filled only for a solved reply.
  if (!result.solved) return result;

  const CapData* cap = find_cap_data(model_id, form.key);
  const std::vector<RawRow> rows = raw_rows(reply, form);
  for (const RawRow& r : rows) result.rows.push_back(output_row(r, form, cap));
  const std::string name = string_member(reply, "name");
  const std::string eq = string_member(reply, "equation");
  // With name "A" and equation "B" this gives "A: B". An empty equation, or one equal to the name,
  // gives the name alone.
  result.equation = eq.empty() || eq == name ? name : name + ": " + eq;
  if (const json::Value* a = member(reply, "assumptions"); a && a->is_array()) {
    for (const json::Value& item : a->as_array()) {
      if (item.is_string()) result.assumptions.push_back(item.as_string());
    }
  }
  // Explanation templates are looked up only for this program's own model.
  if (model_id == cmb::kModelId) result.explanation = explanation_for(form.key, typed_inputs, rows);
  return result;
}

void compute_worker(ComputeRequest request) {
  Computed message;
  message.request_id = request.request_id;
  message.dark = request.dark;
  try {
    // Figures are drawn from the same request text that was computed.
    auto [result, request_text] = compute(*request.model_entry, request.form);
    if (result.solved) {
      message.figures = figures_for(request.model_entry->accessor(), request_text, request.dark, 2.0f, true);
    }
    message.result = std::move(result);
  } catch (const std::exception& e) {
    // A page must never stay busy: an unexpected failure still answers its request.
    message.result = internal_error(std::string("The calculation failed unexpectedly: ") + e.what());
  }
  send(request.results_tx, std::move(message));
}

// Does nothing when the current page is not a capability page.
void start_compute(AppState& state, Ui&) {
  CapabilityPage* page = capability_page(state);
  if (!page) return;
  // The id is advanced before it is copied into the request, so the worker's message carries the
  // new number.
  state.request_id += 1;
  page->busy = true;
  ComputeRequest request{.results_tx = state.results_tx,
                         .form = page->form,
                         .model_entry = page->entry,
                         .request_id = state.request_id,
                         .dark = state.dark};
  // Copies are taken before `request` is moved into the worker, because the failure branch below
  // still needs them.
  ResultsSender tx = state.results_tx;
  const std::uint64_t id = state.request_id;
  const bool dark = state.dark;
  if (!spawn_detached([request = std::move(request)]() mutable { compute_worker(std::move(request)); })) {
    // Every started request gets an answer, even when its worker cannot run.
    send(tx, Computed{.result = internal_error("A worker thread could not be started for this calculation."),
                      .figures = {},
                      .request_id = id,
                      .dark = dark});
  }
}

}  // namespace desktop
