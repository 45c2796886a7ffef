// Procedures of the topic membranes and diffusion: the bodies and the table of their rows.
//
// Free diffusion (Fick, random walk, Stokes-Einstein), FRAP and diffusion-limited association,
// permeability and cell equilibration, osmosis, and membrane potentials with channel currents.
// Each body checks first, then computes one runtime operation at a time in the order of its
// formula (the grouping decides the last bits), and ends with round_outputs.
#include "model/core/topics.hpp"

#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace cmb {
namespace {

using py::PyResult;
using py::PyValue;

constexpr double kPi = 3.141592653589793;

// An Int or a big integer (a Bool is not a charge or a count here).
bool is_integer_value(const PyValue& v) { return v.is_int() || v.is(py::Tag::BigInt); }

// dims in (1, 2, 3), membership by equality as `dims in (1, 2, 3)`.
PyResult check_dims(const PyValue& dims) {
  return require(in(dims, tuple_of({1, 2, 3})), "dims must be 1, 2 or 3");
}

// ---- Fick's law, random walk and Stokes-Einstein

PyResult cmb_fick_flux_body(PyValue D, PyValue C1, PyValue C2, PyValue dx) {
  OV_TRY(check_positive("the diffusion coefficient D and the distance dx", {D, dx}));
  OV_TRY(check_nonnegative("the concentrations C1 and C2", {C1, C2}));
  OV_LET(J, (Val(D) * (Val(C1) - C2)) / dx);
  return round_outputs(dict_of({
      {"J", J},
      {"J_nmol_cm2_s", Val(J) * 100000.0},
  }));
}

PyResult cmb_rms_displacement_body(PyValue D, PyValue t, PyValue dims) {
  OV_TRY(check_positive("D and t", {D, t}));
  OV_TRY(check_dims(dims));
  OV_LET(msd, ((Val(2.0) * dims) * D) * t);
  OV_LET(rms, math("sqrt", msd));
  return round_outputs(dict_of({
      {"rms", rms},
      {"rms_um", Val(rms) * 1000000.0},
      {"msd", msd},
  }));
}

PyResult cmb_diffusion_time_body(PyValue x, PyValue D, PyValue dims) {
  OV_TRY(check_positive("x and D", {x, D}));
  OV_TRY(check_dims(dims));
  OV_LET(square, Val(x) * x);
  OV_LET(denominator, (Val(2.0) * dims) * D);
  OV_LET(t, Val(square) / denominator);
  return round_outputs(dict_of({
      {"t", t},
      {"t_min", Val(t) / const_seconds_per_minute()},
  }));
}

PyResult cmb_stokes_einstein_body(PyValue T, PyValue eta, PyValue r) {
  OV_TRY(check_positive("T, eta and r", {T, eta, r}));
  OV_LET(friction, ((Val(6.0) * kPi) * eta) * r);
  OV_LET(D, (Val(const_boltzmann()) * T) / friction);
  return round_outputs(dict_of({
      {"D", D},
      {"D_um2_s", Val(D) * 1000000000000.0},
      {"friction", friction},
  }));
}

// ---- FRAP half-time and diffusion-limited association

PyResult cmb_frap_diffusion_body(PyValue w, PyValue t_half) {
  OV_TRY(check_positive("the bleach radius w and the half-time t_half", {w, t_half}));
  // The root of the half-recovery equation does not depend on the inputs: the search over a
  // bracket that always holds it runs once per thread and is charged on every call.
  const Val x = computed_once([] { return bisect_root(frap_half_time_equation, 0.1, 10.0, 400); });
  const Val tauD = x * t_half / 2.0;
  const Val D = w * w / (4.0 * tauD);
  return round_outputs(dict_of({
      {"D", D},
      {"D_um2_s", D * 1e12},
      {"tauD", tauD},
      {"gamma", tauD / t_half},
  }));
}

PyResult cmb_diffusion_limited_rate_body(PyValue DA, PyValue DB, PyValue rA, PyValue rB) {
  OV_TRY(check_positive("the diffusion coefficients and radii", {DA, DB, rA, rB}));
  OV_LET(k, (((Val(4.0) * kPi) * (Val(DA) + DB)) * (Val(rA) + rB)) * const_avogadro());
  return round_outputs(dict_of({
      {"k", k},
      {"k_per_M_s", Val(k) * 1000.0},
  }));
}

// ---- Membrane permeability and cell equilibration

PyResult cmb_membrane_permeability_body(PyValue D, PyValue K, PyValue L, PyValue C_out, PyValue C_in) {
  OV_TRY(check_positive("D, K and L", {D, K, L}));
  OV_TRY(check_nonnegative("the concentrations", {C_out, C_in}));
  OV_LET(P, (Val(K) * D) / L);
  OV_LET(J, Val(P) * (Val(C_out) - C_in));
  return round_outputs(dict_of({
      {"P", P},
      {"P_cm_s", Val(P) * 100.0},
      {"J", J},
  }));
}

PyResult cmb_cell_equilibration_body(PyValue r, PyValue P, PyValue C_out, PyValue C0, PyValue t) {
  OV_TRY(check_positive("r and P", {r, P}));
  OV_TRY(check_nonnegative("the concentrations and t", {C_out, C0, t}));
  // A sphere's surface over its volume is 3/r.
  OV_LET(k, (Val(3.0) * P) / r);
  OV_LET(exponent, (-Val(k)) * t);
  OV_LET(gap, Val(C0) - C_out);
  PyValue C;
  if (C0.is_float() && C_out.is_float() && C0.float_value() < C_out.float_value()) {
    // Filling: C_out + gap e^-kt would cancel while C is still near C0 (short times, a low
    // start), so C0 plus the part of the gap closed, 1 - e^-kt = -expm1(-kt); both terms add.
    OV_LET(closed, Val(C0) + (Val(gap) * math("expm1", exponent)));
    C = closed;
  } else {
    OV_LET(left, Val(C_out) + (Val(gap) * math("exp", exponent)));
    C = left;
  }
  return round_outputs(dict_of({
      {"C", C},
      {"tau", Val(1.0) / k},
      {"t_half", Val(const_ln2()) / k},
  }));
}

// ---- Osmolarity, osmotic pressure and cell volume

// Every entry of a list must pass `accept`, else the refusal `message`.
template <class Accept>
PyResult check_entry(const PyValue& entry, Accept accept, std::string_view message) {
  OV_LET(finite, is_finite_number(entry));
  bool ok = false;
  if (py::truthy(finite)) {
    OV_LET(in_range, accept(entry));
    ok = py::truthy(in_range);
  }
  return require(ok, message);
}

template <class Accept>
PyResult check_entries(const PyValue& values, Accept accept, std::string_view message) {
  // A List is read in place: nothing the checks do can change it.
  if (values.is_list()) {
    const std::vector<PyValue>& items = values.list().items;
    for (std::size_t k = 0; k < items.size(); ++k) OV_TRY(check_entry(items[k], accept, message));
    return PyValue::none();
  }
  OV_LET(it, py::iter_start(values));
  while (std::optional<PyValue> entry = py::iter_next(it)) OV_TRY(check_entry(*entry, accept, message));
  return PyValue::none();
}

// sum(c[k] i[k]) - osm_cell from its exact value (each product split without error by fma), for
// Lists of Floats and a Float cell; none for anything else.
std::optional<double> exact_difference(const PyValue& c, const PyValue& i, const PyValue& osm_cell) {
  if (!c.is_list() || !i.is_list() || !osm_cell.is_float()) return std::nullopt;
  const std::vector<PyValue>& cs = c.list().items;
  const std::vector<PyValue>& is = i.list().items;
  if (cs.size() != is.size()) return std::nullopt;
  std::vector<double> partials;
  for (std::size_t k = 0; k < cs.size(); ++k) {
    if (!cs[k].is_float() || !is[k].is_float()) return std::nullopt;
    const double product = cs[k].float_value() * is[k].float_value();
    add_exactly(partials, product);
    add_exactly(partials, std::fma(cs[k].float_value(), is[k].float_value(), -product));
  }
  add_exactly(partials, -osm_cell.float_value());
  return sum_of_partials(partials);
}

PyResult cmb_osmolarity_tonicity_body(PyValue c, PyValue i, PyValue osm_cell) {
  OV_LET(n, len_(c));
  OV_LET(n_factors, len_(i));
  bool paired = py::value_eq(n, n_factors);
  if (paired) {
    OV_LET(some, Val(1) <= n);
    paired = py::truthy(some);
  }
  OV_TRY(require(paired, "give one van 't Hoff factor per concentration"));
  OV_TRY(check_entries(
      c, [](const PyValue& x) { return (Val(0) <= x).result(); }, "concentrations must be zero or positive"));
  OV_TRY(check_entries(
      i, [](const PyValue& k) { return (Val(0) < k).result(); }, "van 't Hoff factors must be positive"));
  OV_TRY(check_positive("the cell's osmolarity", {osm_cell}));

  PyValue osmolarity = PyValue::from_float(0.0);
  OV_LET(count, py::require_int(n));
  const Val concentrations = c, factors = i;
  for (std::int64_t k = 0; k < count; ++k) {
    OV_LET(term, concentrations[k] * factors[k]);
    OV_LET(sum, py::op_iadd(osmolarity, term));
    osmolarity = std::move(sum);
  }
  OV_LET(difference, Val(osmolarity) - osm_cell);
  // Near isotonic the rounding of the sum is most of the difference: take it from the exact sum.
  if (difference.is_float() && osmolarity.is_float() && std::isfinite(osmolarity.float_value()) &&
      std::fabs(difference.float_value()) < 0.5 * osmolarity.float_value()) {
    if (const std::optional<double> exact = exact_difference(c, i, osm_cell)) {
      difference = PyValue::from_float(*exact);
    }
  }

  OV_LET(within, abs_(difference) <= Val(0.01) * osm_cell);
  std::string_view tonicity = "isotonic";
  if (!py::truthy(within)) {
    OV_LET(above, Val(0) < difference);
    tonicity = py::truthy(above) ? "hypertonic" : "hypotonic";
  }
  return round_outputs(dict_of({
      {"osmolarity_mOsm", osmolarity},
      {"difference_mOsm", difference},
      {"tonicity", tonicity},
  }));
}

PyResult cmb_osmotic_pressure_body(PyValue i, PyValue c, PyValue T) {
  OV_TRY(check_positive("the van 't Hoff factor i, the concentration c and T", {i, c, T}));
  OV_LET(pi, ((Val(i) * c) * const_gas_constant()) * T);
  return round_outputs(dict_of({
      {"pi", pi},
      {"pi_atm", Val(pi) / 101325.0},
      {"pi_kPa", Val(pi) / 1000.0},
  }));
}

PyResult cmb_cell_volume_osmotic_body(PyValue V0, PyValue b, PyValue osm0, PyValue osm1) {
  OV_TRY(check_positive("V0, osm0 and osm1", {V0, osm0, osm1}));
  OV_TRY(check_fraction("the osmotically inactive fraction b", b, false, true));
  OV_LET(Vb, Val(b) * V0);
  OV_LET(V, Val(Vb) + (((Val(V0) - Vb) * osm0) / osm1));
  return round_outputs(dict_of({
      {"V", V},
      {"V_fL", Val(V) * 1e18},
      {"ratio", Val(V) / V0},
  }));
}

// ---- Nernst and Donnan potentials and channel current

// A ratio between 1/2 and 2, where ln x is better taken as log1p of a difference (a plain test: no
// runtime steps).
bool within_factor_two(const PyValue& x) {
  return x.is_float() && x.float_value() >= 0.5 && x.float_value() <= 2.0;
}

PyResult cmb_nernst_potential_body(PyValue z, PyValue C_out, PyValue C_in, PyValue T) {
  const bool charged = is_integer_value(z) && !py::value_eq(z, PyValue::from_int(0));
  OV_TRY(require(charged, "the charge number z must be a non-zero whole number"));
  OV_TRY(check_positive("the concentrations and T", {C_out, C_in, T}));
  OV_LET(RT, Val(const_gas_constant()) * T);
  OV_LET(zF, Val(z) * const_faraday());
  OV_LET(q, Val(RT) / zF);
  OV_LET(x, Val(C_out) / C_in);
  PyValue L;
  if (within_factor_two(x)) {
    // Near 1 the rounding of x is most of ln x; C_out - C_in is exact here (the two are within
    // a factor of 2), so ln(1 + (C_out - C_in) / C_in) keeps the digits.
    OV_LET(near_one, math("log1p", (Val(C_out) - C_in) / C_in));
    L = near_one;
  } else {
    OV_LET(far, math("log", x));
    L = far;
  }
  OV_LET(E, Val(q) * L);
  return round_outputs(dict_of({
      {"E", E},
      {"E_mV", Val(E) * 1000.0},
  }));
}

PyResult cmb_donnan_equilibrium_body(PyValue A, PyValue zA, PyValue c, PyValue T) {
  OV_TRY(check_positive("the impermeant anion concentration A, the salt concentration c and T", {A, c, T}));
  bool charged = is_integer_value(zA);
  if (charged) {
    OV_LET(at_least_one, Val(1) <= zA);
    charged = py::truthy(at_least_one);
  }
  OV_TRY(require(charged, "zA is the magnitude of the anion's charge (1, 2, 3)"));
  // Fixed negative charge inside; Cl_in is the positive root of Cl^2 + a Cl - c^2 = 0.
  OV_LET(a, Val(zA) * A);
  OV_LET(squares, (Val(a) * a) + ((Val(4.0) * c) * c));
  // Plain tests on the values (no runtime steps): ordinary inputs count the steps they did.
  const bool lost = squares.is_float() && !(std::isfinite(squares.float_value()) &&
                                            std::fabs(squares.float_value()) >= std::numeric_limits<double>::min());
  PyValue root;
  if (lost) {
    // a^2 + 4 c^2 left the double range: the root scaled by the larger of a and 2c.
    OV_LET(scale, max_(a, Val(2.0) * c));
    OV_LET(x, Val(a) / scale);
    OV_LET(y, (Val(2.0) * c) / scale);
    OV_LET(scaled, Val(scale) * math("sqrt", (Val(x) * x) + (Val(y) * y)));
    root = scaled;
  } else {
    OV_LET(plain, math("sqrt", squares));
    root = plain;
  }
  const bool floats = a.is_float() && c.is_float() && root.is_float();
  PyValue Cl_in;
  if (floats && root.float_value() < 2.0 * a.float_value()) {
    // The fixed charge outweighs the salt and -a + root would cancel: the same root as
    // c (2c / (a + root)), which cannot.
    OV_LET(value, Val(c) * ((Val(2.0) * c) / (Val(a) + root)));
    Cl_in = value;
  } else {
    OV_LET(value, ((-Val(a)) + root) / 2.0);
    Cl_in = value;
  }
  OV_LET(K_in, Val(Cl_in) + a);
  OV_LET(RT, Val(const_gas_constant()) * T);
  OV_LET(RT_F, Val(RT) / const_faraday());
  PyValue L;
  PyValue excess;
  if (floats && 4.0 * a.float_value() < c.float_value()) {
    // The salt outweighs the fixed charge: K_in is close to c and K_in + Cl_in + A to 2c. Both
    // differences come from s = root - 2c = a^2 / (root + 2c): K_in - c = (a + s) / 2, and the
    // excess is s + A.
    OV_LET(s, Val(a) * (Val(a) / (Val(root) + (Val(2.0) * c))));
    OV_LET(near_one, -math("log1p", ((Val(a) + s) / 2.0) / c));
    L = near_one;
    OV_LET(small, Val(s) + A);
    excess = small;
  } else {
    OV_LET(x, Val(c) / K_in);
    OV_LET(far, math("log", x));
    L = far;
    OV_LET(whole, ((Val(K_in) + Cl_in) + A) - (Val(2.0) * c));
    excess = whole;
  }
  OV_LET(E, Val(RT_F) * L);
  return round_outputs(dict_of({
      {"K_in", K_in},
      {"Cl_in", Cl_in},
      {"ratio", Val(K_in) / c},
      {"E", E},
      {"E_mV", Val(E) * 1000.0},
      {"excess_mOsm", excess},
  }));
}

PyResult cmb_channel_current_body(PyValue N, PyValue Po, PyValue gamma, PyValue V, PyValue E) {
  bool counted = is_integer_value(N);
  if (counted) {
    OV_LET(at_least_one, Val(1) <= N);
    counted = py::truthy(at_least_one);
  }
  OV_TRY(require(counted, "N must be a whole number of channels, at least 1"));
  OV_TRY(check_fraction("the open probability Po", Po, false, false));
  OV_TRY(check_positive("the single-channel conductance gamma", {gamma}));
  OV_TRY(check_all_finite({V, E}));
  OV_LET(G, (Val(N) * Po) * gamma);
  OV_LET(I, Val(G) * (Val(V) - E));
  return round_outputs(dict_of({
      {"I", I},
      {"I_pA", Val(I) * 1e12},
      {"G", G},
      {"i_single", Val(gamma) * (Val(V) - E)},
  }));
}

constexpr ProcRow kRows[] = {
    proc<&cmb_cell_equilibration_body>("cmb_cell_equilibration", "r", "P", "C_out", "C0", "t"),
    proc<&cmb_cell_volume_osmotic_body>("cmb_cell_volume_osmotic", "V0", "b", "osm0", "osm1"),
    proc<&cmb_channel_current_body>("cmb_channel_current", "N", "Po", "gamma", "V", "E"),
    proc<&cmb_diffusion_limited_rate_body>("cmb_diffusion_limited_rate", "DA", "DB", "rA", "rB"),
    proc<&cmb_diffusion_time_body>("cmb_diffusion_time", "x", "D", "dims"),
    proc<&cmb_donnan_equilibrium_body>("cmb_donnan_equilibrium", "A", "zA", "c", "T"),
    proc<&cmb_fick_flux_body>("cmb_fick_flux", "D", "C1", "C2", "dx"),
    proc<&cmb_frap_diffusion_body>("cmb_frap_diffusion", "w", "t_half"),
    proc<&cmb_membrane_permeability_body>("cmb_membrane_permeability", "D", "K", "L", "C_out", "C_in"),
    proc<&cmb_nernst_potential_body>("cmb_nernst_potential", "z", "C_out", "C_in", "T"),
    proc<&cmb_osmolarity_tonicity_body>("cmb_osmolarity_tonicity", "c", "i", "osm_cell"),
    proc<&cmb_osmotic_pressure_body>("cmb_osmotic_pressure", "i", "c", "T"),
    proc<&cmb_rms_displacement_body>("cmb_rms_displacement", "D", "t", "dims"),
    proc<&cmb_stokes_einstein_body>("cmb_stokes_einstein", "T", "eta", "r"),
};

}  // namespace

constinit const std::span<const ProcRow> topic_membranes{kRows};

}  // namespace cmb
