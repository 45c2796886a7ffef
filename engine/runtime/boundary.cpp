// input_to_value and value_to_json.
#include "engine/runtime/boundary.hpp"

#include <cmath>
#include <type_traits>

#include "engine/runtime/bigint.hpp"
#include "engine/runtime/ext.hpp"
#include "engine/runtime/nesting.hpp"
#include "engine/runtime/repr.hpp"

namespace py {
namespace {

json::Value float_json(double x) {
  if (!std::isfinite(x)) return json::Value();
  // Adding +0.0 turns -0.0 into +0.0 under IEEE rounding and leaves every other finite value
  // unchanged; NaN and infinities have already become the empty value that None also maps to.
  return json::Value::from_double(x + 0.0);  // -0.0 is written as zero
}

json::Value array_of(const std::vector<PyValue>& items) {
  return json::Value(json::Array(values_to_json(items)));
}

}  // namespace

PyValue input_to_value(const engine::TypedInput& input) {
  return std::visit(
      [](const auto& x) -> PyValue {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, double>) {
          return PyValue::from_float(x);
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return PyValue::from_int(x);
        } else if constexpr (std::is_same_v<T, std::string>) {
          return make_str(std::string_view(x));
        } else if constexpr (std::is_same_v<T, bool>) {
          return PyValue::boolean(x);
        } else if constexpr (std::is_same_v<T, std::vector<double>>) {
          return make_float_list(x);
        } else if constexpr (std::is_same_v<T, std::vector<std::vector<double>>>) {
          std::vector<PyValue> rows;
          rows.reserve(x.size());
          for (const auto& row : x) rows.push_back(make_float_list(row));
          return make_list(std::move(rows));
        } else {
          // This branch takes every alternative not named above and reads from, to and weight, so
          // it compiles only for the edge list.
          std::vector<PyValue> edges;
          edges.reserve(x.size());
          for (const engine::Edge& e : x) {
            std::vector<PyValue> parts{make_str(std::string_view(e.from)),
                                       make_str(std::string_view(e.to))};
            // An edge becomes (from, to), or (from, to, weight) when a weight is present, e.g.
            // ("A", "B", 2.5).
            if (e.weight) parts.push_back(PyValue::from_float(*e.weight));
            edges.push_back(make_tuple(std::move(parts)));
          }
          return make_list(std::move(edges));
        }
      },
      input);
}

json::Value value_to_json(const PyValue& v) {
  std::optional<WalkGuard> walk;
  if (v.is_list() || v.is_tuple() || v.is_dict() || v.is_set()) {
    // The guard lives for the whole call, so a container nested inside itself is refused at the
    // inner occurrence: a list holding itself writes as an array whose element is the empty value.
    walk.emplace(v.box());
    if (walk->refused()) return json::Value();  // a container inside itself has no JSON form
  }
  switch (v.tag()) {
    case Tag::None: return json::Value();
    case Tag::Bool: return json::Value(v.bool_value());
    case Tag::Int: return json::Value::from_int(v.int_value());
    case Tag::BigInt: {
      auto text = bigint_to_text(bigint_of(v));
      // A BigInt with no text form becomes the empty value; otherwise its digits go out as a JSON
      // number, not through a double.
      if (!text) return json::Value();
      return json::Value::from_number_text(std::move(*text));
    }
    case Tag::Float: return float_json(v.float_value());
    case Tag::Complex: {
      json::Object o;
      // Each part goes through float_json, so a non-finite part is empty on its own while the
      // other part is kept.
      o.insert("re", float_json(v.complex_box().re));
      o.insert("im", float_json(v.complex_box().im));
      return json::Value(std::move(o));
    }
    case Tag::Fraction: {
      auto d = to_float(v);
      // A Fraction is written as its float; when to_float yields nothing the result is empty.
      return d ? float_json(*d) : json::Value();
    }
    case Tag::Str: return json::Value(v.str());
    case Tag::List: {
      ReadBorrow r(v.list().borrow);
      return array_of(v.list().items);
    }
    case Tag::Tuple: return array_of(v.tuple().items);
    case Tag::Set: {
      ReadBorrow r(v.set().borrow);
      return array_of(v.set().items);
    }
    case Tag::Dict: {
      ReadBorrow r(v.dict().borrow);
      json::Object o;
      // JSON object keys are text, so each key is written as its value_str while the borrow is
      // held.
      for (const auto& [k, x] : v.dict().items) o.insert(value_str(k), value_to_json(x));
      return json::Value(std::move(o));
    }
    case Tag::Function:
    case Tag::Pattern:
    case Tag::Match: return json::Value();
    case Tag::Sym:
    case Tag::Poly:
    // Sym, Poly and Mpf values write themselves through their extension's to_json.
    case Tag::Mpf: return v.ext()->to_json();
  }
  return json::Value();
}

std::vector<json::Value> values_to_json(std::span<const PyValue> values) {
  std::vector<json::Value> out;
  out.reserve(values.size());
  // Each element is converted separately, taking its own walk guard when it is a container.
  for (const auto& v : values) out.push_back(value_to_json(v));
  return out;
}

}  // namespace py
