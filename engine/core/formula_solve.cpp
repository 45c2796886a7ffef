// The formula solver. Every candidate carries an error bound from the bounded evaluator; the
// bounds decide whether a value is known at all, and the residual terms decide whether it is a
// value of the relation. Trial values go into copies of the env.
#include "engine/core/formula_solve.hpp"

#include <cmath>
#include <limits>

#include "engine/core/procedure.hpp"

namespace engine {

namespace {

// As a bound, kInf means the value's error is unknown.
constexpr double kInf = std::numeric_limits<double>::infinity();
// Upper limit on Newton steps in one polish.
constexpr int kPolishSteps = 6;

double modulus(Cplx z) { return std::hypot(z.re, z.im); }
bool finite_parts(Cplx z) { return std::isfinite(z.re) && std::isfinite(z.im); }

// Complex evaluation of a node; a failed evaluation or an infinite or NaN part both give nullopt.
std::optional<Cplx> finite_value(const ExprNode& node, const ValueEnv& env) {
  auto z = eval_expr_complex(node, env);
  if (!z || !finite_parts(*z)) return std::nullopt;
  return *z;
}

bool violates_sign(std::string_view sign, double v) {
  // NaN violates both signs, since every comparison with NaN is false; any other sign word imposes
  // nothing.
  return (sign == "nonnegative" && !(v >= 0)) || (sign == "positive" && !(v > 0));
}

// What the variants that gave no solution left behind, for the decision after all of them.
struct SolveFlags {
  // Set by the last form whose value was beyond the representable magnitude.
  std::optional<double> out_of_range;                   // exponent
  // Set when such a value's estimated sign is excluded by the target's sign rule.
  std::optional<std::pair<double, double>> impossible;  // sign, exponent
  // Set when no form evaluated stably, or a zero from an unstable log1p form could not be
  // confirmed.
  bool unreliable = false;
  // Real values dropped for breaking the target's sign rule; reported only when no other note
  // explains the failure.
  std::vector<double> rejected;
};

// The expression a form's value comes from, and that value.
struct Candidate {
  // Points into the form (itself, its alt or a variant), so a Candidate must not outlive its
  // RelationForm.
  const ExprNode* node = nullptr;
  Cplx z;
};

// The candidate expression of one form: the form itself when it evaluates to finite parts,
// else its alternative, else the first variant that does.
std::optional<Candidate> first_candidate(const RelationForm& form, const ValueEnv& env) {
  if (auto z = finite_value(form.form, env)) return Candidate{&form.form, *z};
  std::optional<Candidate> remembered;
  // The first finite variant is found before the alternative is tried, but a finite alternative
  // still wins over it.
  for (const ExprNode& e : form.variants) {
    if (auto z = finite_value(e, env)) {
      remembered = Candidate{&e, *z};
      break;
    }
  }
  if (form.alt) {
    if (auto z = finite_value(*form.alt, env)) return Candidate{&*form.alt, *z};
  }
  return remembered;
}

// The variant with the smallest relative error, then a stable one when the choice is not.
void choose_candidate(const RelationForm& form, const ValueEnv& env, Candidate& c) {
  // A variant replaces the current candidate when its relative error w/|z| is smaller; the current
  // one is re-evaluated each pass because it may have just changed, and a zero current value has
  // infinite relative error. Example: current 2 with w = 1e-10 (5e-11) loses to a variant 2 with w
  // = 1e-14 (5e-15).
  for (const ExprNode& e : form.variants) {
    auto ev = eval_expr_real(e, env);
    auto cv = eval_expr_real(*c.node, env);
    if (!ev || !cv) continue;
    const double cz = modulus(c.z);
    const double candidate_rel = cz > 0 ? cv->w / cz : kInf;
    const double m = modulus(ev->v);
    if (finite_parts(ev->v) && m > 0 && ev->w / m < candidate_rel) c = Candidate{&e, ev->v};
  }
  // An unstable choice is then swapped for the first stable variant with a finite value, even at a
  // larger error; with none, the unstable one stays.
  if (expr_is_stable(*c.node, env)) return;
  for (const ExprNode& e : form.variants) {
    if (!expr_is_stable(e, env)) continue;
    if (auto z = finite_value(e, env)) {
      c = Candidate{&e, *z};
      return;
    }
  }
}

// The form itself first, then the variants in order; null when none is stable for this env.
const ExprNode* first_stable(const RelationForm& form, const ValueEnv& env) {
  if (expr_is_stable(form.form, env)) return &form.form;
  for (const ExprNode& e : form.variants) {
    if (expr_is_stable(e, env)) return &e;
  }
  return nullptr;
}

// Newton steps on the residual; x and bound are updated in place. A step never moves x by
// more than a thousandth of its magnitude.
void polish(const RelationSpec& relation, const ValueEnv& env, std::string_view target, double& x, double& bound) {
  const double start = x;
  auto at = residual_at(relation.residual_terms, env, target, x);
  if (!at) {
    bound = kInf;
    return;
  }
  double r = at->sum;
  double rb = at->bound;
  double d = std::numeric_limits<double>::quiet_NaN();
  for (int i = 0; i < kPolishSteps; ++i) {
    // Step of the central difference, relative to x with a tiny floor so that x = 0 still gets a
    // nonzero step.
    const double h = std::max(std::fabs(x), 1e-300) * 1e-7;
    auto plus = residual_at(relation.residual_terms, env, target, x + h);
    auto minus = residual_at(relation.residual_terms, env, target, x - h);
    // Any residual that cannot be evaluated restores the starting x and marks the bound unknown.
    if (!plus || !minus) {
      x = start;
      bound = kInf;
      return;
    }
    d = (plus->sum - minus->sum) / (2 * h);
    // Stops when the residual is zero or within twice its own error bound, or when the slope is
    // zero or not finite.
    if (r == 0 || std::fabs(r) <= 2 * rb || d == 0 || !std::isfinite(d)) break;
    const double next = x - r / d;
    if (!std::isfinite(next) || std::fabs(next - x) > std::max(std::fabs(x), 1e-300) * 0.001) break;
    auto there = residual_at(relation.residual_terms, env, target, next);
    if (!there) {
      x = start;
      bound = kInf;
      return;
    }
    // A step that does not lower the residual is not taken.
    if (std::fabs(there->sum) >= std::fabs(r)) break;
    x = next;
    r = there->sum;
    rb = there->bound;
  }
  // The bound uses the last slope: r = 1e-12, rb = 1e-13 and d = 2 give (1e-13 + 1e-12) / 2 =
  // 5.5e-13.
  bound = (d == 0 || !std::isfinite(d)) ? kInf : (rb + std::fabs(r)) / std::fabs(d);
}

// One form of the target, as far as it gets: a solution, or a note in flags.
void solve_one_form(const RelationSpec& relation, std::string_view target, std::string_view target_sign,
                    const ValueEnv& env, const RelationForm& form, std::vector<FormulaSolution>& solutions,
                    SolveFlags& flags) {
  std::optional<Candidate> found = first_candidate(form, env);
  // With no finite value anywhere, only a stable form whose magnitude exponent exceeds 307 leaves
  // a note; other cases return silently.
  if (!found) {
    const ExprNode* stable = first_stable(form, env);
    if (stable == nullptr) {
      if (contains_log1p(form.form)) flags.unreliable = true;
      return;
    }
    auto L = magnitude_estimate(*stable, env);
    if (!L || !(*L > 307)) return;
    // Without a sign estimate the value is unreliable; with one, the target's sign rule decides
    // between impossible and merely out of range.
    auto s = sign_estimate(*stable, env);
    if (!s) {
      flags.unreliable = true;
    } else if ((target_sign == "positive" && *s <= 0) || (target_sign == "nonnegative" && *s < 0)) {
      flags.impossible = std::pair{*s, *L};
    } else {
      flags.out_of_range = *L;
    }
    return;
  }
  Candidate c = *found;
  choose_candidate(form, env, c);
  // A real subnormal result is out of range; its decimal exponent is recorded instead of a value.
  if (c.z.im == 0.0 && std::fpclassify(c.z.re) == FP_SUBNORMAL) {
    flags.out_of_range = std::log10(std::fabs(c.z.re));
    return;
  }
  if (c.z.re == 0.0 && c.z.im == 0.0) {
    // A zero from an unstable form using log1p may be lost precision; for a positive target a
    // stable form decides between out of range (exponent below -307) and unreliable.
    if (!expr_is_stable(*c.node, env) && contains_log1p(*c.node)) {
      const ExprNode* stable = first_stable(form, env);
      if (stable == nullptr) {
        flags.unreliable = true;
        return;
      }
      if (target_sign == "positive") {
        auto L = magnitude_estimate(*stable, env);
        if (L && *L < -307) {
          flags.out_of_range = *L;
        } else {
          flags.unreliable = true;
        }
        return;
      }
    }
    // For a positive target, an exact zero whose magnitude estimate is below -307 is out of range
    // rather than a sign-rejected zero.
    if (target_sign == "positive") {
      auto L = magnitude_estimate(*c.node, env);
      if (L && *L < -307) {
        flags.out_of_range = *L;
        return;
      }
    }
  }
  // A non-negligible imaginary part means this form has no real solution and leaves no note: re =
  // 3, im = 1e-8 exceeds the 3e-9 limit.
  if (std::fabs(c.z.im) > std::max(std::fabs(c.z.re), 1.0) * 1e-9) return;
  // Adding 0.0 turns -0.0 into +0.0.
  double x = c.z.re + 0.0;
  double bound = 0.0;
  auto direct = eval_expr_real(*c.node, env);
  // When the direct evaluation's own error reaches |x|, even the sign is unknown, so polishing is
  // skipped.
  if (x == 0.0 || (direct && direct->w >= std::fabs(x))) {
    // The value cannot be told from zero.
    x = 0.0;
    bound = kInf;
  } else {
    polish(relation, env, target, x, bound);
  }
  // The sign rule is applied after polishing, to the refined value.
  if ((target_sign == "positive" && x <= 0) || (target_sign == "nonnegative" && x < 0)) {
    flags.rejected.push_back(x);
    return;
  }
  ValueEnv trial = env;
  bind_value(trial, std::string(target), x);
  auto rr = relation_residual(relation, trial);
  if (!rr || !residual_check_passes(*rr)) return;
  // A value within 1e-6 relative of a kept solution (absolute below magnitude 1) repeats it:
  // 1000.0005 repeats 1000.
  for (const FormulaSolution& s : solutions) {
    if (std::fabs(x - s.value) <= std::max(std::fabs(s.value), 1.0) * 1e-6) return;
  }
  const double own = direct ? direct->w : kInf;
  // The smaller of the polish bound and the direct evaluation's error is kept.
  solutions.push_back(FormulaSolution{x, std::fmin(bound, own)});
}

}  // namespace

SolveResult solve_formula(const RelationSpec& relation, std::string_view target, const ValueEnv& env) {
  const std::string name(target);
  // Every bound input is checked against its symbol's sign rule before any form runs, whichever
  // symbol is the target.
  for (const RelationSymbol& s : relation.symbols) {
    auto it = env.find(s.name);
    if (it != env.end() && violates_sign(s.sign, it->second)) {
      return std::unexpected(SolveError{SolveErrorKind::SignViolation, s.name, it->second, {}, 0.0, 0.0});
    }
  }
  const RelationSymbol* symbol = find_relation_symbol(relation.symbols, target);
  // A target that is not among the symbols has no sign rule.
  const std::string_view target_sign = symbol ? std::string_view(symbol->sign) : std::string_view("any");
  auto forms = relation.forms.find(name);
  if (forms == relation.forms.end() || forms->second.empty()) {
    return std::unexpected(SolveError{SolveErrorKind::NoRealValue, name, 0.0, {}, 0.0, 0.0});
  }
  std::vector<FormulaSolution> solutions;
  SolveFlags flags;
  // Every form is tried; solutions accumulate and notes from later forms overwrite earlier ones.
  for (const RelationForm& form : forms->second) solve_one_form(relation, target, target_sign, env, form, solutions, flags);

  if (solutions.size() == 1) {
    const FormulaSolution s = solutions.front();
    // A single solution is returned as is when its bound is below its magnitude or not finite; a
    // finite bound at least as large makes it zero.
    if (s.bound < std::fabs(s.value) || !std::isfinite(s.bound)) return s;
    // The bound swamps the value: it is indistinguishable from zero.
    if (target_sign == "positive") {
      return std::unexpected(SolveError{SolveErrorKind::NotAdmissible, name, 0.0, {0.0}, 0.0, 0.0});
    }
    return FormulaSolution{0.0, s.bound};
  }
  // Two or more distinct solutions are ambiguous and the caller gets all their values.
  if (solutions.size() >= 2) {
    std::vector<double> values;
    for (const FormulaSolution& s : solutions) values.push_back(s.value);
    return std::unexpected(SolveError{SolveErrorKind::Ambiguous, name, 0.0, std::move(values), 0.0, 0.0});
  }
  // Without a solution, notes are reported in priority: out of range, impossible magnitude,
  // unreliable, sign-rejected values, then no real value.
  if (flags.out_of_range) {
    return std::unexpected(SolveError{SolveErrorKind::OutOfRange, name, 0.0, {}, *flags.out_of_range, 0.0});
  }
  if (flags.impossible) {
    return std::unexpected(SolveError{SolveErrorKind::ImpossibleMagnitude, name, 0.0, {}, flags.impossible->second,
                                      flags.impossible->first});
  }
  if (flags.unreliable) return std::unexpected(SolveError{SolveErrorKind::Unreliable, name, 0.0, {}, 0.0, 0.0});
  if (!flags.rejected.empty()) {
    return std::unexpected(SolveError{SolveErrorKind::NotAdmissible, name, 0.0, std::move(flags.rejected), 0.0, 0.0});
  }
  return std::unexpected(SolveError{SolveErrorKind::NoRealValue, name, 0.0, {}, 0.0, 0.0});
}

std::optional<ResidualSum> residual_at(const std::vector<ExprNode>& terms, const ValueEnv& env,
                                       std::string_view target, double x) {
  // Each call evaluates on a fresh copy, so trial values never reach the caller's env.
  ValueEnv trial = env;
  bind_value(trial, std::string(target), x);
  ResidualSum total;
  for (const ExprNode& term : terms) {
    auto v = eval_expr_real(term, trial);
    // Only real term values count; any imaginary part or failed term makes the whole residual
    // unavailable.
    if (!v || !std::isfinite(v->v.re) || v->v.im != 0.0) return std::nullopt;
    total.sum += v->v.re;
    total.bound += v->w;
  }
  return total;
}

std::optional<RelativeResidual> relation_residual(const RelationSpec& relation, const ValueEnv& env) {
  Cplx sum;
  double moduli = 0.0;
  double bounds = 0.0;
  // The relative residual is |sum of terms| over the larger of the summed term moduli and the
  // summed moduli of the bounded terms. Example: terms 5 and -5.00000001 give about 1e-8 / 10 =
  // 1e-9.
  for (const ExprNode& term : relation.residual_terms) {
    auto v = eval_expr_real(term, env);
    if (!v || !finite_parts(v->v)) return std::nullopt;
    sum.re += v->v.re;
    sum.im += v->v.im;
    moduli += modulus(v->v);
    bounds += v->w;
  }
  double bounded = 0.0;
  for (const ExprNode& term : relation.residual_bounded) {
    auto v = finite_value(term, env);
    if (!v) return std::nullopt;
    bounded += modulus(*v);
  }
  const double scale = std::isnan(bounded) ? moduli : std::max(moduli, bounded);
  // All-zero terms give a zero residual, which passes.
  if (!(scale > 0)) return RelativeResidual{0.0, 0.0};
  return RelativeResidual{modulus(sum) / scale, bounds / scale};
}

// Passes when the relative residual is within kResidualLimit or within four times its own error
// bound.
bool residual_check_passes(const RelativeResidual& rr) { return rr.r <= kResidualLimit || rr.r <= 4 * rr.t; }

void record_given_text(GivenTexts& texts, std::string_view name, std::string text) {
  // An existing entry is replaced in place, keeping its position; a new name is appended.
  for (auto& entry : texts) {
    if (entry.first == name) {
      entry.second = std::move(text);
      return;
    }
  }
  texts.emplace_back(std::string(name), std::move(text));
}

const RelationSymbol* find_relation_symbol(const std::vector<RelationSymbol>& symbols, std::string_view name) {
  for (const RelationSymbol& s : symbols) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

// Every occurrence of the excluded name is dropped; with no exclusion all names are copied.
std::vector<std::string> names_except(const std::vector<std::string>& names, const std::optional<std::string>& excluded) {
  std::vector<std::string> out;
  for (const std::string& n : names) {
    if (!excluded || n != *excluded) out.push_back(n);
  }
  return out;
}

std::vector<std::pair<std::string, double>> named_values(const std::vector<std::string>& names, const ValueEnv& env) {
  std::vector<std::pair<std::string, double>> out;
  out.reserve(names.size());
  // Every name must be bound in env.
  for (const std::string& n : names) out.emplace_back(n, env.at(n));
  return out;
}

std::vector<std::string> kind_words_list(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  out.reserve(texts.size());
  for (const std::string& t : texts) out.push_back(kind_words(t));
  return out;
}

// Empty when the pack has no such kind.
std::string relation_kind_unit(const ModelPack& model, std::string_view kind) {
  const QuantityKind* k = model.find_kind(kind);
  return k ? k->unit : std::string();
}

std::vector<GivenInput> given_inputs_list(const std::vector<std::string>& names, const RelationSpec& relation,
                                          const ModelPack& model, const ValueEnv& env, const GivenTexts& texts) {
  std::vector<GivenInput> out;
  out.reserve(names.size());
  for (const std::string& n : names) {
    const RelationSymbol* s = find_relation_symbol(relation.symbols, n);
    std::string text;
    // The text comes from the last entry with this name, and stays empty when there is none.
    for (const auto& [name, given] : texts) {
      if (name == n) text = given;
    }
    out.push_back(GivenInput{n, s ? relation_kind_unit(model, s->kind) : std::string(), env.at(n), std::move(text)});
  }
  return out;
}

}  // namespace engine
