// Expression trees of the model pack: the JSON reader, a complex evaluator, an evaluator with
// a first-order error bound, Lambert W, the complex elementary functions, and the structural
// analyses that tell the formula solver how far a computed value can be trusted.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/json.hpp"

namespace engine {

enum class FuncId {
  Sin, Cos, Tan, Asin, Acos, Atan, Exp, Expm1, Log, Log1p, Abs, Sinh, Cosh, Tanh,
  LambertW,       // principal branch
  LambertWLower,  // branch -1
};

struct ExprNode {
  enum class Kind { Num, Ratio, Complex, Sym, Sum, Prod, Pow, Func };

  Kind kind = Kind::Num;
  double a = 0.0;  // Num: the value; Ratio: numerator; Complex: real part
  double b = 0.0;  // Ratio: denominator; Complex: imaginary part
  std::string name;               // Sym
  FuncId func = FuncId::Sin;      // Func
  std::vector<ExprNode> children;  // Sum terms, Prod factors, Pow {base, exponent}, Func arguments

  static ExprNode num(double x) { return ExprNode{Kind::Num, x, 0.0, {}, FuncId::Sin, {}}; }
  static ExprNode ratio(double n, double d) { return ExprNode{Kind::Ratio, n, d, {}, FuncId::Sin, {}}; }
  static ExprNode complex(double re, double im) { return ExprNode{Kind::Complex, re, im, {}, FuncId::Sin, {}}; }
  static ExprNode sym(std::string s) { return ExprNode{Kind::Sym, 0.0, 0.0, std::move(s), FuncId::Sin, {}}; }
  static ExprNode sum(std::vector<ExprNode> t) { return ExprNode{Kind::Sum, 0.0, 0.0, {}, FuncId::Sin, std::move(t)}; }
  static ExprNode prod(std::vector<ExprNode> f) { return ExprNode{Kind::Prod, 0.0, 0.0, {}, FuncId::Sin, std::move(f)}; }
  static ExprNode pow(ExprNode base, ExprNode exp);
  static ExprNode call(FuncId id, std::vector<ExprNode> args) {
    return ExprNode{Kind::Func, 0.0, 0.0, {}, id, std::move(args)};
  }
};

// Symbol name to SI value.
using ValueEnv = std::unordered_map<std::string, double>;
void bind_value(ValueEnv& env, std::string name, double value);

struct Cplx {
  double re = 0.0;
  double im = 0.0;
};

// A value with a bound on |computed - exact| (possibly +infinity).
struct BoundedValue {
  Cplx v;
  double w = 0.0;
};

template <class T>
using ExprResult = std::expected<T, std::string>;

// Reading: the first failure met is the result.
[[nodiscard]] ExprResult<ExprNode> read_expr_node(const json::Value& value);
// A JSON array read element by element; anything else is "bad list".
[[nodiscard]] ExprResult<std::vector<ExprNode>> read_node_list(const json::Value& value);
[[nodiscard]] ExprResult<std::vector<ExprNode>> collect_nodes(const json::Array& values);

[[nodiscard]] ExprResult<Cplx> eval_expr_complex(const ExprNode& node, const ValueEnv& env);
[[nodiscard]] ExprResult<BoundedValue> eval_expr_real(const ExprNode& node, const ValueEnv& env);

// Real Lambert W: w e^w = x on the principal or the lower branch.
[[nodiscard]] ExprResult<double> lambert_w(double x, bool lower);

Cplx complex_pow(Cplx z, Cplx c);
Cplx complex_log(Cplx z);
Cplx complex_exp(Cplx z);
Cplx complex_sin(Cplx z);
Cplx complex_cos(Cplx z);
Cplx complex_asin(Cplx z);
Cplx complex_acos(Cplx z);

// Structural analyses; an evaluation error inside them counts as false or as no value.
bool value_is_determined(const ExprNode& node, const ValueEnv& env);
bool expr_is_stable(const ExprNode& node, const ValueEnv& env);
std::optional<double> leaf_magnitude(const ExprNode& node, const ValueEnv& env);
// Decimal logarithm of |value|, also where the value itself overflows or underflows.
std::optional<double> magnitude_estimate(const ExprNode& node, const ValueEnv& env);
// +1 or -1.
std::optional<double> sign_estimate(const ExprNode& node, const ValueEnv& env);
bool contains_log1p(const ExprNode& node);

}  // namespace engine
