// The kinds whose payloads other modules define (Pattern, Match, Sym, Poly, Mpf) reach the core
// operators through one interface: their payload derives from ExtBox and answers the questions
// the core asks. The core owns the rules and their order; a payload only answers for itself.
#pragma once

#include <cassert>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/runtime/value.hpp"

namespace json {
class Value;
}

namespace py {

// Three-way result; Unordered when a NaN takes part (or a value has no big float).
enum class Ordering : std::uint8_t { Less, Equal, Greater, Unordered };

// What a hook gives an operator: a decided result, or NotMine (the operator goes on).
class HookResult {
 public:
  static HookResult not_mine() { return HookResult(); }
  HookResult(PyResult r) : result_(std::move(r)) {}
  bool mine() const { return result_.has_value(); }
  PyResult take() { return std::move(*result_); }

 private:
  HookResult() = default;
  std::optional<PyResult> result_;
};

struct ExtBox : Box {
  virtual ~ExtBox() = default;

  virtual std::string repr() const = 0;
  virtual bool truthy() const { return true; }
  // Default: Type "a number is required".
  virtual Expected<double> to_float() const;
  // -x; default: Type "unsupported operand for unary -".
  virtual PyResult negate() const;
  // abs(x); default: Type "unsupported operand for abs".
  virtual PyResult absolute() const;
  // int(x) of a Sym (an exact rational truncates); default: Type "unsupported operand for int".
  virtual PyResult to_int() const;
  // + - * / ** with this payload's value among the operands (a, b as written).
  virtual HookResult binary_op(const PyValue& a, const PyValue& b, std::string_view op) const;
  // value_eq rules for Sym, Poly and Mpf: whether self equals other (either order in Python).
  virtual bool equals(const PyValue& self, const PyValue& other) const;
  // The order of self against other (the big-float comparison); default Unordered.
  virtual Ordering compare(const PyValue& self, const PyValue& other) const;
  // obj[key] (a Match's groups); default: Type "object is not subscriptable".
  virtual PyResult get_item(const PyValue& key) const;
  // The JSON form of an answer value; default null.
  virtual json::Value to_json() const;
};

// ExtBox has a vtable, so its Box part need not sit at its address: cast, never reinterpret.
inline ExtBox* PyValue::ext() const noexcept { return static_cast<ExtBox*>(box()); }

// Typed access for the module that defines the payload type P (a subclass of ExtBox).
template <class P>
const P& payload_of(const PyValue& v) {
  assert(dynamic_cast<const P*>(v.ext()) != nullptr);
  return *static_cast<const P*>(v.ext());
}

inline bool is_ext_tag(Tag t) { return t >= Tag::Pattern; }
inline bool is_symbolic(const PyValue& v) { return v.is(Tag::Sym) || v.is(Tag::Poly); }

// The operators' hooks: the big-float hook answers for every pair with an Mpf and no Complex;
// the symbolic hook for pairs with a Sym or Poly. Both ask the payload of the first such operand.
HookResult mpf_binary_op(const PyValue& a, const PyValue& b, std::string_view op);
HookResult sym_binary_op(const PyValue& a, const PyValue& b, std::string_view op);

// Comparison of two values of which at least one is an Mpf.
Ordering mpf_compare(const PyValue& a, const PyValue& b);

}  // namespace py
