#include "model/core/inhibition.hpp"

#include <limits>

#include "engine/runtime/compare.hpp"
#include "model/core/checks.hpp"
#include "model/core/value_expr.hpp"

namespace cmb {

using py::PyResult;
using py::PyValue;

namespace {

// 1 - v / v_uninhibited as the inhibitor's share of the inhibited rate's denominator, with no
// difference of near-equal rates: r = I / Ki is the part of factor = 1 + r over 1.
//   competitive:    Km r / (Km factor + S)
//   uncompetitive:  S r / (Km + S factor)
//   noncompetitive: r / factor
Val fraction_inhibited(const PyValue& Km, const PyValue& S, const PyValue& r, const PyValue& factor,
                       const PyValue& mode) {
  if (equals_text(mode, "competitive")) return (Val(Km) * r) / (Val(Km) * factor + S);
  if (equals_text(mode, "uncompetitive")) return (Val(S) * r) / (Val(Km) + Val(S) * factor);
  return Val(r) / factor;
}

}  // namespace

PyResult inhibited_rate(const PyValue& Vmax, const PyValue& Km, const PyValue& S, const PyValue& I,
                        const PyValue& Ki, const PyValue& mode) {
  OV_TRY(check_positive("Vmax, Km and Ki", {Vmax, Km, Ki}));
  OV_TRY(check_nonnegative("S and I", {S, I}));
  OV_LET(r, Val(I) / Ki);
  OV_LET(factor, 1.0 + Val(r));

  Val Km_app = Km;
  Val Vmax_app = Vmax;
  if (equals_text(mode, "competitive")) {
    Km_app = Val(Km) * factor;
  } else if (equals_text(mode, "uncompetitive")) {
    Km_app = Val(Km) / factor;
    Vmax_app = Val(Vmax) / factor;
  } else {
    Vmax_app = Val(Vmax) / factor;
  }
  OV_LET(v, (Vmax_app * S) / (Km_app + S));
  OV_LET(uninhibited, (Val(Vmax) * S) / (Val(Km) + S));
  OV_LET(active, py::op_lt(PyValue::from_int(0), uninhibited));
  Val percent = 0.0;
  if (active) {
    // 1 - v / uninhibited keeps its digits while the quotient stays below 0.9; above it (a trace
    // of inhibitor, or a competitive one swamped by substrate) it cancels, and rates below the
    // normal double range leave the quotient few digits to begin with. Both take the form
    // without the subtraction. (Plain tests, not runtime steps: the step count of ordinary
    // inputs stays as it was.)
    const bool tiny = uninhibited.is_float() && uninhibited.float_value() < std::numeric_limits<double>::min();
    Val quotient = tiny ? Val(0.0) : Val(v) / uninhibited;
    const bool weak = tiny || (quotient.ok() && quotient.value().is_float() && 0.9 < quotient.value().float_value());
    percent = weak ? 100.0 * fraction_inhibited(Km, S, r, factor, mode) : 100.0 * (1.0 - quotient);
  }
  return round_outputs(dict_of({{"v", v},
                                {"Km_app", Km_app},
                                {"Vmax_app", Vmax_app},
                                {"percent_inhibition", percent}}));
}

}  // namespace cmb
