// Helpers of the coercion and compute tests: input values from short spellings, typed inputs
// and answers written as one comparable line.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/base/json.hpp"
#include "engine/base/num_text.hpp"
#include "engine/core/answer.hpp"
#include "engine/core/coerce.hpp"

namespace engine::testing {

inline InputValue T(std::string s) { return InputValue::text(std::move(s)); }
inline InputValue I(std::int64_t i) { return InputValue::integer(i); }
inline InputValue F(double d) { return InputValue::real(d); }
// A JSON value kept as it is (numbers and strings included).
inline InputValue J(std::string_view text) {
  auto v = json::parse_json_text(text);
  EXPECT_TRUE(v.has_value()) << text;
  return InputValue::json(v ? *v : json::Value());
}

inline std::string typed_text(const TypedInput& v) {
  auto list = [](const std::vector<double>& xs) {
    std::string out = "[";
    for (std::size_t i = 0; i < xs.size(); ++i) out += (i ? ", " : "") + num::float_repr(xs[i]);
    return out + "]";
  };
  switch (tag_of(v)) {
    case TypedInputTag::Number:
      return "number " + num::float_repr(std::get<double>(v));
    case TypedInputTag::Integer:
      return "integer " + num::int_to_text(std::get<std::int64_t>(v));
    case TypedInputTag::Text:
      return "text " + std::get<std::string>(v);
    case TypedInputTag::Boolean:
      return std::get<bool>(v) ? "boolean true" : "boolean false";
    case TypedInputTag::Vector:
      return "vector " + list(std::get<std::vector<double>>(v));
    case TypedInputTag::Matrix: {
      std::string out = "matrix";
      for (const auto& row : std::get<std::vector<std::vector<double>>>(v)) out += " " + list(row);
      return out;
    }
    case TypedInputTag::Edges: {
      std::string out = "edges";
      for (const Edge& e : std::get<std::vector<Edge>>(v)) {
        out += " (" + e.from + "|" + e.to;
        if (e.weight) out += "|" + num::float_repr(*e.weight);
        out += ")";
      }
      return out;
    }
  }
  return "?";
}

// "integer 3", "refused: n: ..." or "refused" for a refusal without message.
inline std::string coerce_text(const CoerceResult& r) {
  if (r.ok()) return typed_text(r.value());
  if (r.refusal().message) return "refused: " + *r.refusal().message;
  return "refused";
}

}  // namespace engine::testing
