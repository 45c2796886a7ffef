// Reading expression trees from the pack's JSON form.
#include <cmath>

#include "engine/base/num_text.hpp"
#include "engine/core/expr.hpp"

namespace engine {

namespace {

// Values that read_expr_node gives for the constant names "e" and "pi"; any other constant name is
// refused.
constexpr double kE = 2.718281828459045;
constexpr double kPi = 3.141592653589793;

// Pairs a function name as written under "f" with its FuncId; names are compared exactly, so case
// matters ("Abs" beside "sin").
struct NamedFunc {
  std::string_view name;
  FuncId id;
};
constexpr NamedFunc kFuncs[] = {
    {"sin", FuncId::Sin},   {"cos", FuncId::Cos},     {"tan", FuncId::Tan},   {"asin", FuncId::Asin},
    {"acos", FuncId::Acos}, {"atan", FuncId::Atan},   {"exp", FuncId::Exp},   {"expm1", FuncId::Expm1},
    {"log", FuncId::Log},   {"log1p", FuncId::Log1p}, {"Abs", FuncId::Abs},   {"sinh", FuncId::Sinh},
    {"cosh", FuncId::Cosh}, {"tanh", FuncId::Tanh},
};

// Wraps a message as the error side of an ExprResult, so each reader can return it directly.
std::unexpected<std::string> fail(std::string message) { return std::unexpected(std::move(message)); }

// A finite number from a JSON number, else the fallback.
double finite_or(const json::Value* v, double fallback) {
  // A null pointer, a non-number, or an infinite or NaN number all give the fallback.
  if (!v || !v->is_number()) return fallback;
  double d = v->as_double();
  return std::isfinite(d) ? d : fallback;
}

// The shortest text that reads back to x, without a ".0" on whole numbers.
std::string shortest_plain(double x) {
  // Whole values below 1e16 in magnitude go through an int64 conversion, which keeps them in
  // range; 2.0 gives "2" and 2.5 goes to float_repr.
  if (std::isfinite(x) && std::trunc(x) == x && std::fabs(x) < 1e16) {
    return num::int_to_text(static_cast<std::int64_t>(x));
  }
  return num::float_repr(x);
}

ExprResult<ExprNode> read_func(const json::Object& obj) {
  const json::Value* f = obj.find("f");
  const json::Value* a = obj.find("a");
  // Reached only after every other node key was absent, so an object with neither "f" nor "a" is
  // an unknown node rather than a bad call.
  if (!f || !a) return fail("unknown expression node");
  // A non-string "f" becomes the empty name, which matches no entry and fails below as an
  // unsupported function.
  std::string name = f->is_string() ? f->as_string() : std::string();
  std::optional<FuncId> id;
  for (const NamedFunc& nf : kFuncs) {
    if (nf.name == name) id = nf.id;
  }
  // LambertW takes one or two arguments; the second selects the branch and must be an object with
  // a number under "n": 0 keeps the principal branch, -1 picks the lower one, and 2 fails as
  // "unsupported LambertW branch 2".
  if (!id && name == "LambertW") {
    if (!a->is_array() || a->as_array().empty() || a->as_array().size() > 2) return fail("bad LambertW arguments");
    id = FuncId::LambertW;
    if (a->as_array().size() == 2) {
      const json::Value& branch = a->as_array()[1];
      const json::Value* n = branch.is_object() ? branch.get("n") : nullptr;
      if (!n || !n->is_number()) return fail("bad LambertW branch");
      double k = n->as_double();
      if (k == -1.0) {
        id = FuncId::LambertWLower;
      } else if (k != 0.0) {
        return fail("unsupported LambertW branch " + shortest_plain(k));
      }
    }
  }
  if (!id) return fail("unsupported function " + name);
  // All of "a" is read as nodes, so a LambertW branch object such as {"n":-1} becomes the number
  // node -1 among the arguments.
  auto args = read_node_list(*a);
  if (!args) return std::unexpected(std::move(args.error()));
  // Evaluation reads the first argument; a call without one cannot be evaluated.
  if (args->empty()) return fail("bad list");
  return ExprNode::call(*id, std::move(*args));
}

}  // namespace

ExprNode ExprNode::pow(ExprNode base, ExprNode exp) {
  // Children hold the base at index 0 and the exponent at index 1.
  ExprNode n{Kind::Pow, 0.0, 0.0, {}, FuncId::Sin, {}};
  n.children.push_back(std::move(base));
  n.children.push_back(std::move(exp));
  return n;
}

void bind_value(ValueEnv& env, std::string name, double value) { env.insert_or_assign(std::move(name), value); }

// Reads values in order and stops at the first failure, passing its message on unchanged; an empty
// array gives an empty list.
ExprResult<std::vector<ExprNode>> collect_nodes(const json::Array& values) {
  std::vector<ExprNode> out;
  out.reserve(values.size());
  for (const json::Value& v : values) {
    auto node = read_expr_node(v);
    if (!node) return std::unexpected(std::move(node.error()));
    out.push_back(std::move(*node));
  }
  return out;
}

ExprResult<std::vector<ExprNode>> read_node_list(const json::Value& value) {
  if (!value.is_array()) return fail("bad list");
  return collect_nodes(value.as_array());
}

ExprResult<ExprNode> read_expr_node(const json::Value& value) {
  // Keys are tried in a fixed order (n, k, q, c, s, +, *, ^, then a function call) and the first
  // present decides the node, so {"n":1,"s":"x"} is the number 1.
  if (!value.is_object()) return fail("an expression node must be an object");
  const json::Object& obj = value.as_object();
  if (const json::Value* n = obj.find("n")) {
    if (!n->is_number()) return fail("bad number");
    double d = n->as_double();
    if (!std::isfinite(d)) return fail("bad number");
    return ExprNode::num(d);
  }
  // A "k" that is not a string falls through to the later keys.
  if (const json::Value* k = obj.find("k"); k && k->is_string()) {
    if (k->as_string() == "e") return ExprNode::num(kE);
    if (k->as_string() == "pi") return ExprNode::num(kPi);
    return fail("unknown constant " + k->as_string());
  }
  if (const json::Value* q = obj.find("q"); q && q->is_array()) {
    // A missing element counts as one that is not a number.
    const json::Array& items = q->as_array();
    // The numerator defaults to 0 and the denominator to 1, so {"q":[3]} gives 3/1.
    return ExprNode::ratio(finite_or(items.size() > 0 ? &items[0] : nullptr, 0.0),
                           finite_or(items.size() > 1 ? &items[1] : nullptr, 1.0));
  }
  // Unlike "q", a present "c" that is not an array is an error; missing parts default to 0, so
  // {"c":[2]} is 2+0i.
  if (const json::Value* c = obj.find("c")) {
    if (!c->is_array()) return fail("bad complex");
    const json::Array& items = c->as_array();
    return ExprNode::complex(finite_or(items.size() > 0 ? &items[0] : nullptr, 0.0),
                             finite_or(items.size() > 1 ? &items[1] : nullptr, 0.0));
  }
  if (const json::Value* s = obj.find("s")) {
    if (!s->is_string()) return fail("bad symbol");
    return ExprNode::sym(s->as_string());
  }
  if (const json::Value* terms = obj.find("+")) {
    if (!terms->is_array()) return fail("bad list");
    auto nodes = collect_nodes(terms->as_array());
    if (!nodes) return std::unexpected(std::move(nodes.error()));
    return ExprNode::sum(std::move(*nodes));
  }
  if (const json::Value* factors = obj.find("*")) {
    auto nodes = read_node_list(*factors);
    if (!nodes) return std::unexpected(std::move(nodes.error()));
    return ExprNode::prod(std::move(*nodes));
  }
  if (const json::Value* power = obj.find("^")) {
    auto nodes = read_node_list(*power);
    if (!nodes) return std::unexpected(std::move(nodes.error()));
    // Base and exponent are the last two entries; a two-entry list [b, x] gives b^x.
    if (nodes->size() < 2) return fail("bad power");
    std::size_t last = nodes->size() - 1;
    return ExprNode::pow(std::move((*nodes)[last - 1]), std::move((*nodes)[last]));
  }
  return read_func(obj);
}

}  // namespace engine
