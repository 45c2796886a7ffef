// Defaults of the payload interface of the later kinds, and the two operator hooks. Until a
// module overrides them, the hooks find no such operand (no such value exists) and answer NotMine.
#include "engine/runtime/ext.hpp"

#include "engine/base/json.hpp"

namespace py {

// By default a payload is not a number: each of these fails with a shared Type text, which a core
// operator hands on unchanged.
Expected<double> ExtBox::to_float() const { return number_required(); }
PyResult ExtBox::negate() const { return unsupported_operand("unary -"); }
PyResult ExtBox::absolute() const { return unsupported_operand("abs"); }
PyResult ExtBox::to_int() const { return unsupported_operand("int"); }
// The default declines every operator, so the core goes on to its remaining rules.
HookResult ExtBox::binary_op(const PyValue&, const PyValue&, std::string_view) const {
  return HookResult::not_mine();
}
// With the defaults, a payload never compares equal to anything, and compare reports Unordered for
// any pair.
bool ExtBox::equals(const PyValue&, const PyValue&) const { return false; }
Ordering ExtBox::compare(const PyValue&, const PyValue&) const { return Ordering::Unordered; }
PyResult ExtBox::get_item(const PyValue&) const { return not_subscriptable(); }
json::Value ExtBox::to_json() const { return json::Value(); }

HookResult mpf_binary_op(const PyValue& a, const PyValue& b, std::string_view op) {
  // A Complex operand on either side keeps the pair out of the big-float hook, even when the other
  // operand is an Mpf.
  if (a.is(Tag::Complex) || b.is(Tag::Complex)) return HookResult::not_mine();
  // When both operands are Mpf, a's payload answers. The operands are passed in written order
  // whichever payload is asked.
  if (a.is(Tag::Mpf)) return a.ext()->binary_op(a, b, op);
  if (b.is(Tag::Mpf)) return b.ext()->binary_op(a, b, op);
  return HookResult::not_mine();
}

HookResult sym_binary_op(const PyValue& a, const PyValue& b, std::string_view op) {
  if (is_symbolic(a)) return a.ext()->binary_op(a, b, op);
  if (is_symbolic(b)) return b.ext()->binary_op(a, b, op);
  return HookResult::not_mine();
}

Ordering mpf_compare(const PyValue& a, const PyValue& b) {
  if (a.is(Tag::Mpf)) return a.ext()->compare(a, b);
  if (b.is(Tag::Mpf)) {
    // b's payload ranks b against a, so Less and Greater are swapped back to a's view. For
    // example, b answering Less (b < a) gives Greater.
    switch (b.ext()->compare(b, a)) {
      case Ordering::Less: return Ordering::Greater;
      case Ordering::Greater: return Ordering::Less;
      case Ordering::Equal: return Ordering::Equal;
      case Ordering::Unordered: return Ordering::Unordered;
    }
  }
  // Neither operand is an Mpf, so there is no order.
  return Ordering::Unordered;
}

}  // namespace py
