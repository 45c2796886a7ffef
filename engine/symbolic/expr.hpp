// Symbolic expressions: ten immutable variants sharing their parts through non-atomic counts,
// the canonical order expr_cmp, the coefficient split and the printer. Compound expressions come
// only from the canonical constructors (canonical.hpp, functions.hpp); the raw makers here are
// for those constructors and for the exact rational power.
#pragma once

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sym {

// Variant order is the first key of expr_cmp.
enum class Kind : std::uint8_t { Rational, Pi, E, Symbol, Add, Mul, Pow, Function, ComplexInfinity, NaN };

enum class FunctionId : std::uint8_t {
  Sin, Cos, Tan, Sec, Csc, Cot, Asin, Acos, Atan, Sinh, Cosh, Tanh, Exp, Log, Abs,
};
inline constexpr int kFunctionCount = 15;
const char* function_name(FunctionId id);

class Expr {
 public:
  Expr(const Expr& o) noexcept : n_(o.n_) { ++n_->refs; }
  Expr(Expr&& o) noexcept : n_(o.n_) { o.n_ = nullptr; }
  Expr& operator=(const Expr& o) noexcept {
    Expr t(o);
    std::swap(n_, t.n_);
    return *this;
  }
  Expr& operator=(Expr&& o) noexcept {
    std::swap(n_, o.n_);
    return *this;
  }
  ~Expr() {
    if (n_ && --n_->refs == 0) release(n_);
  }

  // Atoms.
  static Expr rational(mpq_class q);  // q must be canonical
  static Expr integer(long v);
  static Expr fraction(long num, long den);  // reduced here; den > 0
  static Expr pi();
  static Expr e();
  static Expr symbol(std::string name);
  static Expr zoo();
  static Expr nan();
  // Raw compounds: no canonicalisation; the caller keeps the invariants.
  static Expr raw_add(std::vector<Expr> terms);
  static Expr raw_mul(std::vector<Expr> factors);
  static Expr raw_pow(Expr base, Expr exponent);
  static Expr raw_function(FunctionId id, Expr arg);

  Kind kind() const noexcept { return n_->kind; }
  bool is(Kind k) const noexcept { return n_->kind == k; }
  const mpq_class& q() const noexcept { return n_->q; }       // Rational
  const std::string& name() const noexcept { return n_->name; }  // Symbol
  const std::vector<Expr>& parts() const noexcept { return n_->parts; }  // Add, Mul
  const Expr& base() const noexcept { return n_->parts[0]; }      // Pow
  const Expr& exponent() const noexcept { return n_->parts[1]; }  // Pow
  const Expr& arg() const noexcept { return n_->parts[0]; }       // Function
  FunctionId fn() const noexcept { return n_->fn; }               // Function
  bool same_node(const Expr& o) const noexcept { return n_ == o.n_; }
  // Levels of nesting: 1 for an atom.
  std::uint32_t depth() const noexcept { return n_->depth; }

  bool is_rational() const noexcept { return is(Kind::Rational); }
  bool is_zero() const { return is_rational() && sgn(q()) == 0; }
  bool is_one() const { return is_rational() && q() == 1; }
  bool is_integer() const { return is_rational() && q().get_den() == 1; }
  bool is_function(FunctionId id) const noexcept { return is(Kind::Function) && fn() == id; }

 private:
  struct Node {
    std::size_t refs = 1;
    Kind kind;
    FunctionId fn = FunctionId::Sin;
    std::uint32_t depth = 1;
    mpq_class q;
    std::string name;
    std::vector<Expr> parts;
  };
  explicit Expr(Node* n) noexcept : n_(n) {}
  static Expr make(Kind k);
  static Expr compound(Kind k, std::vector<Expr> parts);
  static void release(Node* n) noexcept;  // iterative, so deep chains cannot exhaust the stack

  Node* n_;
};

// Deepest nesting the canonical constructors build; a deeper result is NaN, so that every walk
// over an expression (printing, comparing, evaluating) stays within a bounded stack.
inline constexpr std::uint32_t kMaxExprDepth = 5000;

// -1, 0 or 1: the canonical order (variant, then contents).
int expr_cmp(const Expr& a, const Expr& b);
inline bool expr_eq(const Expr& a, const Expr& b) { return a.same_node(b) || expr_cmp(a, b) == 0; }
struct ExprLess {
  bool operator()(const Expr& a, const Expr& b) const { return expr_cmp(a, b) < 0; }
};

// (coefficient, rest): r gives (r, 1); c*f*g gives (c, f*g) without re-canonicalising; e gives (1, e).
std::pair<mpq_class, Expr> split_coefficient(const Expr& e);

// sympy-style text: x**2 + 2*x + 1, -3*x/2, sqrt(2)/2, 1/(x*y), zoo, nan.
std::string expr_to_text(const Expr& e);

// Queries. SymbolList: distinct names in order of first appearance (depth first, stored order).
using SymbolList = std::vector<std::string>;
void collect_symbols(const Expr& e, SymbolList& out);
bool expr_has_symbol(const Expr& e, std::string_view name);
// Whether zoo or nan occurs anywhere in e.
bool expr_has_undefined(const Expr& e);
// Whether sub equals e or a term, factor, base, exponent or argument inside it.
bool expr_contains(const Expr& e, const Expr& sub);

// Number of nodes, counting shared parts each time they occur, stopping once past `limit`.
std::size_t expr_size(const Expr& e, std::size_t limit);

}  // namespace sym
