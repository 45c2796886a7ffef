// Formula evaluation: the syntax tree into an expression, and the entry parse_formula.
#include <cmath>

#include "engine/runtime/fraction_module.hpp"
#include "engine/runtime/repr.hpp"
#include "engine/symbolic/canonical.hpp"
#include "engine/symbolic/evalf.hpp"
#include "engine/symbolic/formula.hpp"
#include "engine/symbolic/functions.hpp"

namespace sym {
namespace {

using Result = std::expected<Expr, std::string>;
using Message = std::unexpected<std::string>;

// Trees whose node_measure reaches this are refused before evaluation; 'x+1' measures 2 (name) + 1
// (integer) + 2 (operator) = 5.
constexpr std::uint64_t kMaxMeasure = 160;

Message unsupported(std::string_view text) { return Message("unsupported syntax in " + py::repr_text(text)); }

// sqrt becomes a power with exponent 1/2, and arcsin, arccos, arctan and ln are aliases. The
// eighteen table names plus sqrt are exactly kFormulaFunctions, so once is_formula_function has
// passed this never returns nothing.
std::optional<Expr> formula_function(std::string_view name, Expr arg) {
  static constexpr std::pair<std::string_view, FunctionId> kTable[] = {
      {"sin", FunctionId::Sin},     {"cos", FunctionId::Cos},       {"tan", FunctionId::Tan},
      {"sec", FunctionId::Sec},     {"csc", FunctionId::Csc},       {"cot", FunctionId::Cot},
      {"asin", FunctionId::Asin},   {"arcsin", FunctionId::Asin},   {"acos", FunctionId::Acos},
      {"arccos", FunctionId::Acos}, {"atan", FunctionId::Atan},     {"arctan", FunctionId::Atan},
      {"sinh", FunctionId::Sinh},   {"cosh", FunctionId::Cosh},     {"tanh", FunctionId::Tanh},
      {"exp", FunctionId::Exp},     {"log", FunctionId::Log},       {"ln", FunctionId::Log},
  };
  if (name == "sqrt") return make_power(std::move(arg), Expr::fraction(1, 2));
  for (const auto& [n, id] : kTable) {
    if (n == name) return make_function(id, std::move(arg));
  }
  return std::nullopt;
}

bool is_formula_function(std::string_view name) {
  for (std::string_view f : kFormulaFunctions) {
    if (f == name) return true;
  }
  return false;
}

// |value| of an exponent free of symbols, when it has one.
std::optional<double> exponent_magnitude(const Expr& e) {
  // Any symbol means no magnitude, so 'x**y' escapes the size limit; so does an exponent whose
  // numeric value cannot be found.
  SymbolList symbols;
  collect_symbols(e, symbols);
  if (!symbols.empty()) return std::nullopt;
  auto v = expr_to_f64(e, no_symbols());
  if (!v) return std::nullopt;
  return std::fabs(*v);
}

// Children are evaluated first and the first failure is returned as it is; `text` serves only the
// messages.
Result eval_formula_node(const FormulaNode& n, std::string_view text) {
  switch (n.kind) {
    case NodeKind::Integer: return Expr::rational(mpq_class(n.integer));
    case NodeKind::Float: {
      // Non-finite values and failed conversions to an exact rational are refused.
      auto q = py::fraction_from_float(n.number);
      if (!q || !std::isfinite(n.number)) return unsupported(text);
      return Expr::rational(std::move(*q));
    }
    // Constants (True, False, None, strings, '...', imaginary literals) and opaque nodes are valid
    // Python outside the supported subset.
    case NodeKind::Constant:
    case NodeKind::Opaque: return unsupported(text);
    case NodeKind::Name:
      if (n.name == "pi") return Expr::pi();
      if (n.name == "e") return Expr::e();
      // Only these four variables exist; runs such as 'xy' were split by name_pass before parsing.
      if (n.name == "x" || n.name == "y" || n.name == "z" || n.name == "t") return Expr::symbol(n.name);
      return Message("unknown name " + py::repr_text(n.name) + " (this capability uses x, y, z, t)");
    case NodeKind::Binary: {
      Result left = eval_formula_node(*n.children[0], text);
      if (!left) return left;
      Result right = eval_formula_node(*n.children[1], text);
      if (!right) return right;
      switch (n.op) {
        case '+': return make_sum({std::move(*left), std::move(*right)});
        case '-': return make_sum({std::move(*left), expr_neg(std::move(*right))});
        case '*': return expr_mul(std::move(*left), std::move(*right));
        case '/':
          // Only a divisor that evaluates to the rational zero is caught here, e.g. '1/0'.
          if (right->is_zero()) return Message("division by zero in the expression");
          return expr_div(std::move(*left), std::move(*right));
        default: {
          // Binary '^' comes only from '**'. 'x**65' is refused with magnitude 65; 'x**-64' passes
          // with magnitude 64.
          auto magnitude = exponent_magnitude(*right);
          if (magnitude && *magnitude > 64.0) return Message("exponents are limited to 64 in size");
          return make_power(std::move(*left), std::move(*right));
        }
      }
    }
    case NodeKind::Unary: {
      Result a = eval_formula_node(*n.children[0], text);
      if (!a || n.op == '+') return a;
      return expr_neg(std::move(*a));
    }
    case NodeKind::Call: {
      // Needs a known function, exactly one positional argument and no keyword argument (each one
      // adds at least 2 to the measure); 'sin(x, y)' and 'sin(x=1)' are refused.
      if (!is_formula_function(n.name) || n.children.size() != 1 || n.measure != 0) return unsupported(text);
      Result a = eval_formula_node(*n.children[0], text);
      if (!a) return a;
      return *formula_function(n.name, std::move(*a));
    }
  }
  return unsupported(text);
}

}  // namespace

std::expected<Expr, std::string> parse_formula(std::string_view text) {
  auto normal = normalize_formula_text(text);
  if (!normal) return Message(normal.error());
  auto tokens = tokenize_formula(*normal);
  std::optional<NodePtr> tree;
  if (tokens) tree = parse_formula_tokens(*tokens);
  if (!tree) return Message("cannot read the expression " + py::repr_text(text));
  // Checked before evaluation, so an oversized tree never reaches the canonical constructors.
  if (node_measure(**tree) >= kMaxMeasure) return Message("the expression is too complex");
  Result e = eval_formula_node(**tree, text);
  if (!e) return e;
  // Evaluation can succeed yet contain zoo or nan, e.g. the NaN produced by nesting past
  // kMaxExprDepth; such results are refused.
  if (expr_has_undefined(*e)) return Message("the expression is undefined");
  return e;
}

}  // namespace sym
