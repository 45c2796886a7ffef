#include "model/core/inhibition.hpp"

#include <limits>

#include "engine/runtime/compare.hpp"
#include "model/core/checks.hpp"
#include "model/core/value_expr.hpp"

namespace cmb {

using py::PyResult;
using py::PyValue;

PyResult inhibited_rate(const PyValue& Vmax, const PyValue& Km, const PyValue& S, const PyValue& I,
                        const PyValue& Ki, const PyValue& mode) {
  OV_TRY(check_positive("Vmax, Km and Ki", {Vmax, Km, Ki}));
  OV_TRY(check_nonnegative("S and I", {S, I}));
  OV_LET(factor, 1.0 + Val(I) / Ki);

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
  // Rates below the normal double range carry few digits, and their quotient even fewer: then
  // the quotient from its factors, (Vmax_app / Vmax) (Km + S) / (Km_app + S).
  // (A plain test, not a runtime step: the step count of ordinary inputs stays as it was.)
  const bool tiny = uninhibited.is_float() && uninhibited.float_value() < std::numeric_limits<double>::min();
  if (active && tiny) {
    // Vmax_app / Vmax as 1 / factor itself: a Vmax below the normal range leaves Vmax_app no
    // digits to divide.
    const Val vmax_ratio = equals_text(mode, "competitive") ? Val(1.0) : Val(1.0) / factor;
    percent = 100.0 * (1.0 - vmax_ratio * ((Val(Km) + S) / (Km_app + S)));
  } else if (active) {
    percent = 100.0 * (1.0 - Val(v) / uninhibited);
  }
  return round_outputs(dict_of({{"v", v},
                                {"Km_app", Km_app},
                                {"Vmax_app", Vmax_app},
                                {"percent_inhibition", percent}}));
}

}  // namespace cmb
