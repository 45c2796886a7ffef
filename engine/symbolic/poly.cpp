// Polynomial arithmetic on rational coefficient lists, and expressions read as polynomials.
#include "engine/symbolic/poly.hpp"

#include "engine/symbolic/canonical.hpp"

namespace sym {
namespace {

// Drops trailing zero coefficients, so the highest stored degree is never zero and the zero
// polynomial is the empty list.
void trim(Coefficients& c) {
  while (!c.empty() && sgn(c.back()) == 0) c.pop_back();
}

// Element products expr_coefficients may spend on one expression; past it the expression is not
// read as a polynomial ((x + 1)**512 needs about 263,000).
constexpr std::size_t kCoefficientWork = 300000;
// Nodes the expression coefficients of one product may hold, shared parts counted each time they
// occur. They are kept unexpanded and share their parts, so a power of a sum grows them as a tree
// that doubles with each factor ((x + y + z + t)**30 in x) while the memory stays small; printing,
// comparing or evaluating them walks every occurrence.
constexpr std::size_t kMaxCoefficientNodes = 50000;

// Reads one expression's coefficients in the generator g, charging the element products of every
// multiplication to one shared budget.
struct CoefficientReader {
  const std::string& g;
  // Element products spent so far across every product call of this reader.
  std::size_t work = 0;
  // Set only when a product passes the node bound, so expr_coefficients can report TooLarge rather
  // than NotPolynomial.
  bool too_large = false;

  bool within_node_bound(const std::vector<Expr>& c) {
    std::size_t nodes = 0;
    for (const Expr& x : c) {
      if (x.is_rational()) continue;
      // Rational coefficients are free; each size count is given the remaining budget as its
      // limit, so counting stops early on huge trees.
      nodes += expr_size(x, kMaxCoefficientNodes - nodes);
      if (nodes > kMaxCoefficientNodes) return false;
    }
    return true;
  }

  std::optional<std::vector<Expr>> product(const std::vector<Expr>& a, const std::vector<Expr>& b) {
    // Charged before multiplying, so an over-budget product is never built.
    work += a.size() * b.size();
    if (work > kCoefficientWork) return std::nullopt;
    // Both inputs are non-empty, since every read case returns at least one coefficient; degrees
    // add, so the length is a + b - 1.
    std::vector<Expr> out(a.size() + b.size() - 1, Expr::integer(0));
    for (std::size_t i = 0; i < a.size(); ++i) {
      for (std::size_t j = 0; j < b.size(); ++j) {
        out[i + j] = make_sum({out[i + j], make_product({a[i], b[j]})});
      }
    }
    if (!within_node_bound(out)) {
      too_large = true;
      return std::nullopt;
    }
    return out;
  }

  std::optional<std::vector<Expr>> read(const Expr& e) {
    // Anything free of g is a constant: one coefficient, itself.
    if (!expr_has_symbol(e, g)) return std::vector<Expr>{e};
    switch (e.kind()) {
      // A symbol containing g is g itself: 0 + 1*g.
      case Kind::Symbol: return std::vector<Expr>{Expr::integer(0), Expr::integer(1)};
      case Kind::Add: {
        std::vector<Expr> acc{Expr::integer(0)};
        for (const Expr& t : e.parts()) {
          auto c = read(t);
          if (!c) return std::nullopt;
          // Terms may differ in degree, so the sum widens to the longest coefficient list, padding
          // with zeros.
          if (c->size() > acc.size()) acc.resize(c->size(), Expr::integer(0));
          for (std::size_t k = 0; k < c->size(); ++k) acc[k] = make_sum({acc[k], (*c)[k]});
        }
        return acc;
      }
      case Kind::Mul: {
        std::vector<Expr> acc{Expr::integer(1)};
        for (const Expr& f : e.parts()) {
          auto c = read(f);
          if (!c) return std::nullopt;
          auto next = product(acc, *c);
          if (!next) return std::nullopt;
          acc = std::move(*next);
        }
        return acc;
      }
      case Kind::Pow: {
        const Expr& x = e.exponent();
        // Only exponents 0 to 512 are expanded, so get_si below fits; g**(-1) or g**(1/2) is not a
        // polynomial.
        if (!x.is_integer() || sgn(x.q()) < 0 || x.q() > 512) return std::nullopt;
        auto base = read(e.base());
        if (!base) return std::nullopt;
        std::vector<Expr> acc{Expr::integer(1)};
        // Repeated multiplication by the base, each step charged to the work budget; (x + 1)**512
        // spends about 263,000 this way.
        for (long k = x.q().get_num().get_si(); k > 0; --k) {
          auto next = product(acc, *base);
          if (!next) return std::nullopt;
          acc = std::move(*next);
        }
        return acc;
      }
      // Other kinds containing g, such as functions of g, are not read as polynomials.
      default: return std::nullopt;
    }
  }
};

}  // namespace

Poly make_poly(Coefficients coeffs, std::string generator) {
  trim(coeffs);
  // A polynomial built here never carries expression coefficients.
  return Poly{std::move(coeffs), std::move(generator), nullptr};
}

Poly poly_add(const Poly& p, const Coefficients& q) {
  // Value-initialized to zero, so the shorter operand adds nothing past its length.
  Coefficients out(std::max(p.coeffs.size(), q.size()));
  for (std::size_t k = 0; k < out.size(); ++k) {
    if (k < p.coeffs.size()) out[k] += p.coeffs[k];
    if (k < q.size()) out[k] += q[k];
  }
  return make_poly(std::move(out), p.generator);
}

Poly poly_neg(const Poly& p) {
  Coefficients out;
  out.reserve(p.coeffs.size());
  for (const mpq_class& c : p.coeffs) out.push_back(-c);
  return make_poly(std::move(out), p.generator);
}

Poly poly_mul(const Poly& p, const Coefficients& q) {
  // An empty list is the zero polynomial, and any product with it is zero.
  if (p.coeffs.empty() || q.empty()) return make_poly({}, p.generator);
  Coefficients out(p.coeffs.size() + q.size() - 1);
  for (std::size_t i = 0; i < p.coeffs.size(); ++i) {
    for (std::size_t j = 0; j < q.size(); ++j) out[i + j] += p.coeffs[i] * q[j];
  }
  return make_poly(std::move(out), p.generator);
}

Poly poly_pow(const Poly& p, unsigned n) {
  // Starts from 1, so n = 0 gives 1 even for the zero polynomial.
  Poly acc = make_poly({mpq_class(1)}, p.generator);
  for (unsigned k = 0; k < n; ++k) acc = poly_mul(acc, p.coeffs);
  return acc;
}

Poly poly_monic(const Poly& p) {
  if (p.coeffs.empty()) return p;
  // The last coefficient is non-zero for a trimmed polynomial, and the empty case has returned
  // already.
  const mpq_class inverse = 1 / p.coeffs.back();
  Coefficients out;
  out.reserve(p.coeffs.size());
  for (const mpq_class& c : p.coeffs) out.push_back(c * inverse);
  return make_poly(std::move(out), p.generator);
}

Poly poly_diff(const Poly& p) {
  if (p.coeffs.size() < 2) return make_poly({}, p.generator);
  Coefficients out;
  out.reserve(p.coeffs.size() - 1);
  for (std::size_t k = 0; k + 1 < p.coeffs.size(); ++k) {
    // The derivative of c*g**(k+1) is (k+1)*c*g**k: [3, 2, 5] becomes [2, 10].
    out.push_back(p.coeffs[k + 1] * static_cast<unsigned long>(k + 1));
  }
  return make_poly(std::move(out), p.generator);
}

mpq_class poly_eval(const Coefficients& c, const mpq_class& x) {
  mpq_class acc = 0;
  // Horner's rule from the highest degree down: [1, 2, 3] at 2 gives ((3)*2 + 2)*2 + 1 = 17; an
  // empty list gives 0.
  for (std::size_t k = c.size(); k-- > 0;) acc = acc * x + c[k];
  return acc;
}

Expr poly_to_expr(const Poly& p) {
  std::vector<Expr> terms;
  for (std::size_t k = 0; k < p.coeffs.size(); ++k) {
    // Zero coefficients are skipped, so only terms present in the polynomial appear.
    if (sgn(p.coeffs[k]) == 0) continue;
    terms.push_back(make_product({Expr::rational(p.coeffs[k]),
                                  make_power(Expr::symbol(p.generator), Expr::integer(static_cast<long>(k)))}));
  }
  return make_sum(std::move(terms));
}

Expr symbolic_poly_to_expr(const Poly& p) {
  // A polynomial without expression coefficients falls back to its rational ones.
  if (!p.symbolic) return poly_to_expr(p);
  std::vector<Expr> terms;
  for (std::size_t k = 0; k < p.symbolic->size(); ++k) {
    terms.push_back(make_product(
        {(*p.symbolic)[k], make_power(Expr::symbol(p.generator), Expr::integer(static_cast<long>(k)))}));
  }
  return make_sum(std::move(terms));
}

std::expected<std::vector<Expr>, PolyFailure> expr_coefficients(const Expr& e, const std::string& g) {
  CoefficientReader reader{g};
  auto c = reader.read(e);
  // A failed read caused by the node bound reports TooLarge; failing the work bound or a
  // non-polynomial form reports NotPolynomial.
  if (!c) return std::unexpected(reader.too_large ? PolyFailure::TooLarge : PolyFailure::NotPolynomial);
  return std::move(*c);
}

std::expected<Poly, PolyFailure> expr_to_poly(const Expr& e, const std::string& g) {
  auto c = expr_coefficients(e, g);
  if (!c) return std::unexpected(c.error());
  Coefficients out;
  out.reserve(c->size());
  for (const Expr& x : *c) {
    // A coefficient that still holds other symbols, such as y in y*x read in x, makes the
    // polynomial non-rational.
    if (!x.is_rational()) return std::unexpected(PolyFailure::NotRational);
    out.push_back(x.q());
  }
  return make_poly(std::move(out), g);
}

}  // namespace sym
