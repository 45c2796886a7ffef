// The expression value, its canonical order and its printer.
#include "engine/symbolic/expr.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "engine/runtime/bigint.hpp"
#include "engine/symbolic/canonical.hpp"

namespace sym {

// Indexed by the FunctionId value, so this array must follow the enum's order. Abs is capitalised
// here and so in printed text.
const char* function_name(FunctionId id) {
  static constexpr const char* kNames[kFunctionCount] = {"sin",  "cos",  "tan",  "sec",  "csc",
                                                         "cot",  "asin", "acos", "atan", "sinh",
                                                         "cosh", "tanh", "exp",  "log",  "Abs"};
  return kNames[static_cast<int>(id)];
}

// Allocates a new node on every call with no sharing, so two calls to pi() give distinct nodes
// that expr_cmp still treats as equal.
Expr Expr::make(Kind k) {
  Node* n = new Node;
  n->kind = k;
  return Expr(n);
}

// Frees a tree iteratively with an explicit stack, so a deep tree does not recurse. Each part's
// pointer is cleared before delete x, so only this loop drops the children's counts, and a child
// reaching zero is queued.
void Expr::release(Node* n) noexcept {
  std::vector<Node*> pending{n};
  while (!pending.empty()) {
    Node* x = pending.back();
    pending.pop_back();
    for (Expr& p : x->parts) {
      Node* c = p.n_;
      p.n_ = nullptr;
      if (c && --c->refs == 0) pending.push_back(c);
    }
    delete x;
  }
}

Expr Expr::rational(mpq_class q) {
  // The rational must already be canonical, which only the assert checks. fraction canonicalizes
  // first, so (2, 4) stores 1/2.
  assert(py::is_canonical(q));
  Expr e = make(Kind::Rational);
  e.n_->q = std::move(q);
  return e;
}
Expr Expr::integer(long v) { return rational(mpq_class(v)); }
Expr Expr::fraction(long num, long den) {
  mpq_class q(num, den);
  q.canonicalize();
  return rational(std::move(q));
}
Expr Expr::pi() { return make(Kind::Pi); }
Expr Expr::e() { return make(Kind::E); }
Expr Expr::zoo() { return make(Kind::ComplexInfinity); }
Expr Expr::nan() { return make(Kind::NaN); }
Expr Expr::symbol(std::string name) {
  Expr e = make(Kind::Symbol);
  e.n_->name = std::move(name);
  return e;
}
// Depth is one more than the deepest part, which is what bounded in canonical.cpp tests.
Expr Expr::compound(Kind k, std::vector<Expr> parts) {
  Expr e = make(k);
  std::uint32_t deepest = 0;
  for (const Expr& p : parts) deepest = std::max(deepest, p.depth());
  e.n_->depth = deepest + 1;
  e.n_->parts = std::move(parts);
  return e;
}
// The raw constructors neither flatten, collect nor sort. Only canonical.cpp's constructors
// produce canonical results.
Expr Expr::raw_add(std::vector<Expr> terms) { return compound(Kind::Add, std::move(terms)); }
Expr Expr::raw_mul(std::vector<Expr> factors) { return compound(Kind::Mul, std::move(factors)); }
Expr Expr::raw_pow(Expr base, Expr exponent) {
  std::vector<Expr> parts;
  parts.reserve(2);
  parts.push_back(std::move(base));
  parts.push_back(std::move(exponent));
  return compound(Kind::Pow, std::move(parts));
}
Expr Expr::raw_function(FunctionId id, Expr arg) {
  std::vector<Expr> parts;
  parts.push_back(std::move(arg));
  Expr e = compound(Kind::Function, std::move(parts));
  e.n_->fn = id;
  return e;
}

namespace {

bool has_compound_parts(const Expr& e) {
  return e.is(Kind::Add) || e.is(Kind::Mul) || e.is(Kind::Pow) || e.is(Kind::Function);
}

int sign_of(int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); }

// Lexicographic by part, with a proper prefix ordered first.
int list_cmp(const std::vector<Expr>& a, const std::vector<Expr>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (int c = expr_cmp(a[i], b[i])) return c;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

}  // namespace

// Total order: kinds by enum order first, then within a kind. Nodes of the same constant kind are
// equal. Symbols compare by bytes, then length ("x" before "xy"). Add and Mul compare part lists,
// Pow compares base then exponent, and Function compares id then argument.
int expr_cmp(const Expr& a, const Expr& b) {
  if (a.same_node(b)) return 0;
  if (a.kind() != b.kind()) return a.kind() < b.kind() ? -1 : 1;
  switch (a.kind()) {
    case Kind::Rational: return sign_of(cmp(a.q(), b.q()));
    case Kind::Pi:
    case Kind::E:
    case Kind::ComplexInfinity:
    case Kind::NaN: return 0;
    case Kind::Symbol: {
      const std::string& x = a.name();
      const std::string& y = b.name();
      const std::size_t n = std::min(x.size(), y.size());
      if (int c = std::memcmp(x.data(), y.data(), n)) return sign_of(c);
      return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
    }
    case Kind::Add:
    case Kind::Mul: return list_cmp(a.parts(), b.parts());
    case Kind::Pow: {
      if (int c = expr_cmp(a.base(), b.base())) return c;
      return expr_cmp(a.exponent(), b.exponent());
    }
    case Kind::Function:
      if (a.fn() != b.fn()) return a.fn() < b.fn() ? -1 : 1;
      return expr_cmp(a.arg(), b.arg());
  }
  return 0;
}

// Only a leading rational counts: 3 gives (3, 1), 2*x gives (2, x), 2*x*y gives (2, raw_mul{x,
// y}), and x gives (1, x).
std::pair<mpq_class, Expr> split_coefficient(const Expr& e) {
  if (e.is_rational()) return {e.q(), Expr::integer(1)};
  if (e.is(Kind::Mul) && e.parts().front().is_rational()) {
    const auto& f = e.parts();
    if (f.size() == 2) return {f[0].q(), f[1]};
    return {f[0].q(), Expr::raw_mul(std::vector<Expr>(f.begin() + 1, f.end()))};
  }
  return {mpq_class(1), e};
}

// Counts nodes depth-first but stops once the count passes limit, so any value of limit + 1 means
// "more than limit".
std::size_t expr_size(const Expr& e, std::size_t limit) {
  std::size_t count = 0;
  std::vector<const Expr*> pending{&e};
  while (!pending.empty() && count <= limit) {
    const Expr* x = pending.back();
    pending.pop_back();
    ++count;
    if (has_compound_parts(*x)) {
      for (const Expr& p : x->parts()) pending.push_back(&p);
    }
  }
  return count;
}

// Names are appended in order of first appearance, and repeats are skipped.
void collect_symbols(const Expr& e, SymbolList& out) {
  if (e.is(Kind::Symbol)) {
    if (std::find(out.begin(), out.end(), e.name()) == out.end()) out.push_back(e.name());
    return;
  }
  if (has_compound_parts(e)) {
    for (const Expr& p : e.parts()) collect_symbols(p, out);
  }
}

bool expr_has_symbol(const Expr& e, std::string_view name) {
  if (e.is(Kind::Symbol)) return e.name() == name;
  if (!has_compound_parts(e)) return false;
  for (const Expr& p : e.parts()) {
    if (expr_has_symbol(p, name)) return true;
  }
  return false;
}

bool expr_has_undefined(const Expr& e) {
  if (e.is(Kind::ComplexInfinity) || e.is(Kind::NaN)) return true;
  if (!has_compound_parts(e)) return false;
  for (const Expr& p : e.parts()) {
    if (expr_has_undefined(p)) return true;
  }
  return false;
}

bool expr_contains(const Expr& e, const Expr& sub) {
  if (expr_eq(e, sub)) return true;
  if (!has_compound_parts(e)) return false;
  for (const Expr& p : e.parts()) {
    if (expr_contains(p, sub)) return true;
  }
  return false;
}

// --- Printer -----------------------------------------------------------------------------------

namespace {

void append_text(std::string& out, const Expr& e);

std::string text_of(const Expr& e) {
  std::string s;
  append_text(s, e);
  return s;
}

void append_rational(std::string& out, const mpq_class& q) {
  out += q.get_num().get_str();
  if (q.get_den() != 1) {
    out += '/';
    out += q.get_den().get_str();
  }
}

// Used only to order printed terms: the sum of rational exponents on symbol bases, e.g. 3*x**2*y
// gives 3. sin(x), constants and other bases count 0.
mpq_class print_degree(const Expr& e) {
  switch (e.kind()) {
    case Kind::Symbol: return 1;
    case Kind::Pow:
      if (e.base().is(Kind::Symbol) && e.exponent().is_rational()) return e.exponent().q();
      return 0;
    case Kind::Mul: {
      mpq_class d = 0;
      for (const Expr& f : e.parts()) d += print_degree(f);
      return d;
    }
    default: return 0;
  }
}

// Terms print by descending degree, constants after other terms of equal degree, and otherwise in
// canonical order because the sort is stable. Thus 1 + x + x**2 prints "x**2 + x + 1", and a term
// whose text starts with '-' is joined as " - " with its sign dropped.
void append_add(std::string& out, const Expr& e) {
  struct Term {
    const Expr* e;
    mpq_class degree;
  };
  std::vector<Term> terms;
  for (const Expr& t : e.parts()) terms.push_back({&t, print_degree(t)});
  std::stable_sort(terms.begin(), terms.end(), [](const Term& a, const Term& b) {
    if (a.degree != b.degree) return a.degree > b.degree;
    return !a.e->is_rational() && b.e->is_rational();
  });
  bool first = true;
  for (const Term& t : terms) {
    std::string s = text_of(*t.e);
    if (first) {
      out += s;
      first = false;
    } else if (!s.empty() && s[0] == '-') {
      out += " - ";
      out.append(s, 1);
    } else {
      out += " + ";
      out += s;
    }
  }
}

void append_factor(std::string& out, const Expr& f) {
  if (f.is(Kind::Add)) {
    out += '(';
    append_text(out, f);
    out += ')';
  } else {
    append_text(out, f);
  }
}

// Factors with negative rational exponents move to the denominator. For -1/2*x: n is 1 with a
// numerator factor, so no "1" is printed, the denominator is "2" and the sign is prefixed, giving
// "-x/2". Several denominator parts are parenthesised, as in x/(2*y).
void append_mul(std::string& out, const Expr& e) {
  auto [c, rest] = split_coefficient(e);
  std::vector<Expr> factors;
  if (rest.is(Kind::Mul)) {
    factors = rest.parts();
  } else {
    factors.push_back(rest);
  }
  std::vector<Expr> num_factors;
  std::vector<Expr> den_factors;
  for (Expr& f : factors) {
    if (f.is(Kind::Pow) && f.exponent().is_rational() && sgn(f.exponent().q()) < 0) {
      den_factors.push_back(make_power(f.base(), Expr::rational(-f.exponent().q())));
    } else {
      num_factors.push_back(std::move(f));
    }
  }
  const mpz_class n = abs(c.get_num());
  const mpz_class& d = c.get_den();
  std::vector<std::string> num_parts;
  if (!(n == 1 && !num_factors.empty())) num_parts.push_back(n.get_str());
  for (const Expr& f : num_factors) {
    std::string s;
    append_factor(s, f);
    num_parts.push_back(std::move(s));
  }
  std::vector<std::string> den_parts;
  if (d != 1) den_parts.push_back(d.get_str());
  for (const Expr& f : den_factors) {
    std::string s;
    append_factor(s, f);
    den_parts.push_back(std::move(s));
  }
  if (sgn(c) < 0) out += '-';
  for (std::size_t i = 0; i < num_parts.size(); ++i) {
    if (i) out += '*';
    out += num_parts[i];
  }
  if (den_parts.empty()) return;
  out += '/';
  if (den_parts.size() == 1) {
    out += den_parts[0];
    return;
  }
  out += '(';
  for (std::size_t i = 0; i < den_parts.size(); ++i) {
    if (i) out += '*';
    out += den_parts[i];
  }
  out += ')';
}

// The base is parenthesised when compound or a negative or fractional rational. Exponent 1/2
// prints sqrt(b), -1 prints 1/b, -1/2 prints 1/sqrt(b), a non-negative integer prints b**n, and
// any other rational prints b**(p/q), e.g. x**(-3).
void append_pow(std::string& out, const Expr& e) {
  const Expr& b = e.base();
  const Expr& x = e.exponent();
  const bool paren_base = b.is(Kind::Add) || b.is(Kind::Mul) || b.is(Kind::Pow) ||
                          (b.is_rational() && (sgn(b.q()) < 0 || b.q().get_den() != 1));
  auto base_text = [&] {
    if (paren_base) {
      out += '(';
      append_text(out, b);
      out += ')';
    } else {
      append_text(out, b);
    }
  };
  // A non-rational exponent is parenthesised unless it is pi, E or a symbol.
  if (!x.is_rational()) {
    base_text();
    out += "**";
    if (x.is(Kind::Pi) || x.is(Kind::E) || x.is(Kind::Symbol)) {
      append_text(out, x);
    } else {
      out += '(';
      append_text(out, x);
      out += ')';
    }
    return;
  }
  const mpq_class& q = x.q();
  if (q == mpq_class(1, 2)) {
    out += "sqrt(";
    append_text(out, b);
    out += ')';
  } else if (q == -1) {
    out += "1/";
    base_text();
  } else if (q == mpq_class(-1, 2)) {
    out += "1/sqrt(";
    append_text(out, b);
    out += ')';
  } else if (q.get_den() == 1 && sgn(q) >= 0) {
    base_text();
    out += "**";
    out += q.get_num().get_str();
  } else {
    base_text();
    out += "**(";
    append_rational(out, q);
    out += ')';
  }
}

void append_text(std::string& out, const Expr& e) {
  switch (e.kind()) {
    case Kind::Rational: append_rational(out, e.q()); return;
    case Kind::Pi: out += "pi"; return;
    case Kind::E: out += "E"; return;
    case Kind::ComplexInfinity: out += "zoo"; return;
    case Kind::NaN: out += "nan"; return;
    case Kind::Symbol: out += e.name(); return;
    case Kind::Function:
      out += function_name(e.fn());
      out += '(';
      append_text(out, e.arg());
      out += ')';
      return;
    case Kind::Add: append_add(out, e); return;
    case Kind::Mul: append_mul(out, e); return;
    case Kind::Pow: append_pow(out, e); return;
  }
}

}  // namespace

std::string expr_to_text(const Expr& e) { return text_of(e); }

}  // namespace sym
