// A one-capability model for figure tests: its inputs and outputs are declared by the test,
// and a scripted runner stands in for the engine, so every answer and every run is known.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/num_text.hpp"
#include "engine/figures/budget.hpp"
#include "engine/figures/context.hpp"

namespace figures::test {

struct FakeCapability {
  engine::ModelPack model;
  FigureServices services;
  int runs = 0;
  // Inputs of one run in, outputs (name, value, unit) out; no rows means not solved.
  std::function<std::vector<engine::OutputRow>(const engine::RequestInputs&)> body;

  FakeCapability() {
    engine::ProcedureSpec spec;
    spec.key = "cmb_fake_thing";
    model.procedures.push_back(spec);
    services.now = [] { return std::chrono::steady_clock::time_point{}; };
    services.run = [this](const engine::ModelPack&, std::string_view, const engine::RequestInputs& inputs,
                          const std::optional<std::string>&) {
      ++runs;
      engine::Answer a;
      a.values = body ? body(inputs) : std::vector<engine::OutputRow>{};
      a.outcome = a.values.empty() ? "INVALID_INPUT" : "SOLVED";
      return a;
    };
  }

  engine::ProcedureSpec& spec() { return model.procedures.front(); }

  void input(std::string symbol, std::string type, std::string meaning = "", std::vector<std::string> choices = {}) {
    engine::InputSpec in;
    in.symbol = std::move(symbol);
    in.type = std::move(type);
    in.kind = "number";
    in.meaning = std::move(meaning);
    in.choices = std::move(choices);
    spec().inputs.push_back(std::move(in));
  }

  void output(std::string symbol, std::string meaning = "") {
    engine::OutputSpec out;
    out.symbol = std::move(symbol);
    out.meaning = std::move(meaning);
    spec().outputs.push_back(std::move(out));
  }

  engine::Answer answer(const engine::RequestInputs& inputs) {
    engine::Answer a = services.run(model, "cmb_fake_thing", inputs, std::nullopt);
    --runs;
    return a;
  }

  FigureContext context(const engine::RequestInputs& inputs) {
    return make_figure_context(model, "cmb_fake_thing", answer(inputs), inputs);
  }

  SampleBudget budget(std::uint64_t wanted = 400) {
    SampleBudget b = make_sample_budget(model, "cmb_fake_thing", std::nullopt, std::nullopt, wanted, &services);
    b.first_run_cost = 2000;
    return b;
  }
};

inline engine::OutputRow row(std::string name, json::Value value, std::string unit = "") {
  return engine::OutputRow{std::move(name), std::move(value), std::move(unit)};
}

inline json::Value num(double x) { return json::Value::from_double(x); }

// The value of the named input read as a number (texts through their leading number).
inline double number_input(const engine::RequestInputs& inputs, std::string_view name) {
  for (const auto& [n, v] : inputs) {
    if (n != name) continue;
    switch (v.kind()) {
      case engine::InputValue::Kind::Int: return static_cast<double>(v.as_int());
      case engine::InputValue::Kind::Float: return v.as_float();
      case engine::InputValue::Kind::Text: return std::stod(v.as_text());
      default: return 0;
    }
  }
  return 0;
}

inline std::string text_input(const engine::RequestInputs& inputs, std::string_view name) {
  for (const auto& [n, v] : inputs) {
    if (n == name && v.kind() == engine::InputValue::Kind::Text) return v.as_text();
    if (n == name && v.kind() == engine::InputValue::Kind::Json && v.as_json().is_bool()) {
      return v.as_json().as_bool() ? "true" : "false";
    }
  }
  return "";
}

// "x, -x; 0, x; x, x" as a matrix input text.
inline std::string extreme_rows(double x) {
  const std::string a = num::float_repr(x);
  const std::string b = num::float_repr(-x);
  return a + ", " + b + "; 0, " + a + "; " + a + ", " + a;
}

}  // namespace figures::test
