// The formula grammar: Python 3's expression grammar by recursive descent. Only numbers, names,
// + - * / **, unary signs and calls of plain names become real nodes; every other construct is
// an opaque node that keeps its size measure.
#include <algorithm>
#include <array>

#include "engine/base/ascii.hpp"
#include "engine/base/num_text.hpp"
#include "engine/symbolic/formula.hpp"

namespace sym {
namespace {

// Python 3's thirty-five reserved words; such a name cannot be an atom, a lambda parameter or an
// attribute, except True, False and None, which atom_core turns into constants.
constexpr std::array<std::string_view, 35> kKeywords = {
    "False",  "None",   "True",    "and",      "as",       "assert", "async", "await", "break",
    "class",  "continue", "def",   "del",      "elif",     "else",   "except", "finally", "for",
    "from",   "global", "if",      "import",   "in",       "is",     "lambda", "nonlocal", "not",
    "or",     "pass",   "raise",   "return",   "try",      "while",  "with",  "yield"};

bool is_keyword(std::string_view s) { return std::find(kKeywords.begin(), kKeywords.end(), s) != kKeywords.end(); }

// Deeper than any text within the length limit can nest; a guard, never a limit users meet.
constexpr int kMaxDepth = 2000;

NodePtr node(NodeKind k) {
  auto n = std::make_unique<FormulaNode>();
  n->kind = k;
  return n;
}
// Opaque nodes keep only a size; their content is dropped.
NodePtr opaque(std::uint64_t measure) {
  NodePtr n = node(NodeKind::Opaque);
  n->measure = measure;
  return n;
}
// Children go in left, right order, the order node_measure and eval_formula_node read them.
NodePtr binary(char op, NodePtr l, NodePtr r) {
  NodePtr n = node(NodeKind::Binary);
  n->op = op;
  n->children.push_back(std::move(l));
  n->children.push_back(std::move(r));
  return n;
}


// An underscore must sit between two hex digits (checked after lowercasing): '1_000' gives '1000',
// while '_1', '1_' and '1__0' fail.
std::optional<std::string> strip_digit_underscores(std::string_view s) {
  if (!s.empty() && s[0] == '_') return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '_') {
      out += s[i];
      continue;
    }
    if (i == 0 || i + 1 >= s.size() || !ascii::is_hex_digit(s[i - 1]) || !ascii::is_hex_digit(s[i + 1])) return std::nullopt;
  }
  return out;
}

// Lowercases first, so 'E' and 'J' count as 'e' and 'j'. A trailing 'j' makes an imaginary
// literal: the rest must itself be a valid number, and the result is a Constant.
std::optional<NodePtr> parse_number_literal(std::string_view raw) {
  std::string text(raw);
  for (char& c : text) c = ascii::to_lower(c);
  if (!text.empty() && text.back() == 'j') {
    if (!parse_number_literal(std::string_view(text).substr(0, text.size() - 1))) return std::nullopt;
    return node(NodeKind::Constant);
  }
  auto stripped = strip_digit_underscores(text);
  if (!stripped || stripped->empty()) return std::nullopt;
  const std::string& s = *stripped;
  // All digits is an integer; leading zeros are refused unless every digit is zero, so '00' is
  // read but '007' is not.
  if (std::all_of(s.begin(), s.end(), ascii::is_digit)) {
    if (s.size() >= 2 && s[0] == '0' && s.find_first_not_of('0') != std::string::npos) return std::nullopt;
    NodePtr n = node(NodeKind::Integer);
    n->integer.set_str(s, 10);
    return n;
  }
  const std::size_t e = s.find('e');
  const std::string_view mantissa = std::string_view(s).substr(0, e);
  if (e != std::string::npos) {
    std::string_view exp = std::string_view(s).substr(e + 1);
    if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) exp.remove_prefix(1);
    if (exp.empty() || !std::all_of(exp.begin(), exp.end(), ascii::is_digit)) return std::nullopt;
  }
  if (mantissa.empty() || mantissa == "." || std::count(mantissa.begin(), mantissa.end(), '.') > 1) return std::nullopt;
  // Prefixed forms such as '0x1f' fail here on their letters.
  if (!std::all_of(mantissa.begin(), mantissa.end(), [](char c) { return ascii::is_digit(c) || c == '.'; })) {
    return std::nullopt;
  }
  // A float needs a point or an exponent: '5.', '.5' and '1e3' pass, while '1e' already failed
  // above.
  if (mantissa.find('.') == std::string_view::npos && e == std::string::npos) return std::nullopt;
  auto value = num::parse_float_text(s);
  if (!value) return std::nullopt;
  NodePtr n = node(NodeKind::Float);
  n->number = *value;
  return n;
}

// Recursive descent with one position in the token list and no backtracking: each rule consumes
// what it recognises and returns nothing on a syntax error, which propagates up to top. depth_
// counts the guarded rules currently active.
class Parser {
 public:
  explicit Parser(const TokenList& t) : t_(t) {}

  // A top-level tuple such as 'x, 1' is accepted as opaque with measure 2 + 1 + 2 = 5, a trailing
  // comma included; any token left before End fails the parse.
  std::optional<NodePtr> top() {
    if (at_end()) return std::nullopt;
    auto first = named_expression();
    if (!first) return std::nullopt;
    if (is_op(",")) {
      std::uint64_t sum = node_measure(**first);
      while (is_op(",")) {
        ++pos_;
        if (at_end()) break;
        auto item = named_expression();
        if (!item) return std::nullopt;
        sum += node_measure(**item);
      }
      first = opaque(sum + 2);
    }
    if (!at_end()) return std::nullopt;
    return first;
  }

 private:
  struct DepthGuard {
    int& d;
    explicit DepthGuard(int& depth) : d(depth) { ++d; }
    ~DepthGuard() { --d; }
  };

  // Reads past the end clamp to the last token, the End the tokenizer appends, so lookahead never
  // leaves the list; an empty list is refused before a parser is built.
  const FormulaToken& peek(std::size_t ahead = 0) const {
    return t_[std::min(pos_ + ahead, t_.size() - 1)];
  }
  bool at_end() const { return peek().kind == TokenKind::End; }
  bool is_op(std::string_view op, std::size_t ahead = 0) const {
    return peek(ahead).kind == TokenKind::Operator && peek(ahead).text == op;
  }
  bool is_name(std::string_view name, std::size_t ahead = 0) const {
    return peek(ahead).kind == TokenKind::Name && peek(ahead).text == name;
  }
  bool take_op(std::string_view op) {
    if (!is_op(op)) return false;
    ++pos_;
    return true;
  }
  bool take_name(std::string_view name) {
    if (!is_name(name)) return false;
    ++pos_;
    return true;
  }
  static std::uint64_t m(const NodePtr& n) { return node_measure(*n); }

  // Starred '*a' and walrus 'a := b' are parsed for their measure only.
  std::optional<NodePtr> named_expression() {
    DepthGuard g(depth_);
    if (depth_ > kMaxDepth) return std::nullopt;
    if (take_op("*")) {
      auto a = chain(0);
      if (!a) return std::nullopt;
      return opaque(m(*a) + 2);
    }
    auto a = test();
    if (!a) return std::nullopt;
    if (take_op(":=")) {
      auto b = test();
      if (!b) return std::nullopt;
      return opaque(m(*a) + m(*b) + 1);
    }
    return a;
  }

  std::optional<NodePtr> test() {
    DepthGuard g(depth_);
    if (depth_ > kMaxDepth) return std::nullopt;
    // Parameter list: names, commas, '*', '**', '/' and '=' are skipped up to the ':', and
    // anything else fails. Each name adds 2 to the measure. Default values are not parsed, so
    // 'lambda a=1: a' fails at the '1'.
    if (take_name("lambda")) {
      std::uint64_t names = 0;
      for (;;) {
        const FormulaToken& t = peek();
        if (t.kind == TokenKind::Name && !is_keyword(t.text)) {
          ++names;
          ++pos_;
        } else if (t.kind == TokenKind::Operator && (t.text == "," || t.text == "*" || t.text == "/" || t.text == "=" || t.text == "**")) {
          ++pos_;
        } else if (t.kind == TokenKind::Operator && t.text == ":") {
          ++pos_;
          break;
        } else {
          return std::nullopt;
        }
      }
      auto body = test();
      if (!body) return std::nullopt;
      return opaque(m(*body) + 2 * names + 2);
    }
    // A conditional 'a if c else b' must have its else; 'x if y else 1' measures 2 + 2 + 1 + 1 =
    // 6.
    auto a = bool_chain(true);
    if (!a) return std::nullopt;
    if (!take_name("if")) return a;
    auto c = bool_chain(true);
    if (!c || !take_name("else")) return std::nullopt;
    auto b = test();
    if (!b) return std::nullopt;
    return opaque(m(*a) + m(*c) + m(*b) + 1);
  }

  // or_chain when `is_or`, else and_chain.
  std::optional<NodePtr> bool_chain(bool is_or) {
    // An or-chain's operands are and-chains, whose operands are comparisons; a single operand
    // comes back unchanged, and any longer chain is opaque with its operands' measures plus 2,
    // e.g. 'x or 1' gives 5.
    const std::string_view keyword = is_or ? "or" : "and";
    auto operand = [&]() { return is_or ? bool_chain(false) : comparison(); };
    auto first = operand();
    if (!first || !is_name(keyword)) return first;
    std::uint64_t sum = m(*first);
    while (take_name(keyword)) {
      auto next = operand();
      if (!next) return std::nullopt;
      sum += m(*next);
    }
    return opaque(sum + 2);
  }

  // Takes one comparison operator; nothing when none follows, false when the tokens are wrong.
  std::optional<bool> comparison_operator() {
    static constexpr std::string_view kOps[] = {"==", "!=", "<=", ">=", "<", ">"};
    for (std::string_view op : kOps) {
      if (take_op(op)) return true;
    }
    if (take_name("in")) return true;
    // 'not' must be followed by 'in', else the operator is malformed; after 'is' a 'not' is
    // optional.
    if (take_name("not")) return take_name("in");
    if (take_name("is")) {
      take_name("not");
      return true;
    }
    return std::nullopt;
  }

  std::optional<NodePtr> comparison() {
    DepthGuard g(depth_);
    if (depth_ > kMaxDepth) return std::nullopt;
    // Prefix 'not' is handled here, below the boolean chains, so 'not x and y' groups as (not x)
    // and y.
    if (take_name("not")) {
      auto a = comparison();
      if (!a) return std::nullopt;
      return opaque(m(*a) + 2);
    }
    auto first = chain(0);
    if (!first) return std::nullopt;
    std::uint64_t k = 0;
    std::uint64_t sum = m(*first);
    for (;;) {
      auto op = comparison_operator();
      if (!op) break;
      if (!*op) return std::nullopt;
      auto next = chain(0);
      if (!next) return std::nullopt;
      ++k;
      sum += m(*next);
    }
    // k counts the operators, so 'x < 1' measures 1 + 2 + 1 + 1 = 5, and 'a < b < c' adds 2 for
    // its two operators.
    if (k == 0) return first;
    return opaque(k + sum + 1);
  }

  // Levels 0..5: | ^ & shifts additive multiplicative; then factor.
  std::optional<NodePtr> chain(int level) {
    // Each level is left-associative: '1 - x - 2' becomes (1 - x) - 2. The tokenizer emits '//'
    // and '<<' as single tokens, so exact token matches pick at most one operator per level.
    static const std::vector<std::vector<std::string_view>> kLevels = {
        {"|"}, {"^"}, {"&"}, {"<<", ">>"}, {"+", "-"}, {"*", "/", "//", "%", "@"}};
    if (level == static_cast<int>(kLevels.size())) return factor();
    auto left = chain(level + 1);
    if (!left) return std::nullopt;
    for (;;) {
      std::string_view found;
      for (std::string_view op : kLevels[static_cast<std::size_t>(level)]) {
        if (is_op(op)) found = op;
      }
      if (found.empty()) return left;
      ++pos_;
      auto right = chain(level + 1);
      if (!right) return std::nullopt;
      // Only these four become binary nodes; bitwise, shift, floor division, modulo and matrix
      // product become opaque with measure left + right + 2.
      if (found == "+" || found == "-" || found == "*" || found == "/") {
        left = binary(found[0], std::move(*left), std::move(*right));
      } else {
        left = opaque(m(*left) + m(*right) + 2);
      }
    }
  }

  std::optional<NodePtr> factor() {
    DepthGuard g(depth_);
    if (depth_ > kMaxDepth) return std::nullopt;
    // A sign binds looser than '**' because its operand is a whole factor: '-x**2' is -(x**2), and
    // '--x' nests two unary nodes.
    if (is_op("+") || is_op("-")) {
      const char op = peek().text[0];
      ++pos_;
      auto a = factor();
      if (!a) return std::nullopt;
      NodePtr n = node(NodeKind::Unary);
      n->op = op;
      n->children.push_back(std::move(*a));
      return n;
    }
    if (take_op("~")) {
      auto a = factor();
      if (!a) return std::nullopt;
      return opaque(m(*a) + 2);
    }
    if (is_name("await")) return std::nullopt;
    auto a = atom();
    if (!a) return std::nullopt;
    // The exponent is a factor again, so '**' groups to the right ('x**y**z' is x**(y**z)) and
    // 'x**-1' is allowed. The node is tagged '^', which means power downstream.
    if (!take_op("**")) return a;
    auto b = factor();
    if (!b) return std::nullopt;
    return binary('^', std::move(*a), std::move(*b));
  }

  std::optional<NodePtr> atom() {
    auto a = atom_core();
    if (!a) return std::nullopt;
    // Trailers after an atom: each '(' wraps the result in a call and each '.name' in an opaque
    // node, so 'a.b(x)' gives an opaque callee and an opaque call.
    for (;;) {
      if (is_op("(")) {
        a = call(std::move(*a));
      } else if (take_op(".")) {
        if (peek().kind != TokenKind::Name || is_keyword(peek().text)) return std::nullopt;
        ++pos_;
        a = opaque(m(*a) + 2);
      } else {
        return a;
      }
      if (!a) return std::nullopt;
    }
  }

  std::optional<NodePtr> atom_core() {
    const FormulaToken& t = peek();
    switch (t.kind) {
      case TokenKind::Number: {
        ++pos_;
        return parse_number_literal(t.text);
      }
      case TokenKind::Name: {
        ++pos_;
        // True, False and None count as constants before the keyword test refuses the other
        // reserved words.
        if (t.text == "True" || t.text == "False" || t.text == "None") return node(NodeKind::Constant);
        if (is_keyword(t.text)) return std::nullopt;
        NodePtr n = node(NodeKind::Name);
        n->name = t.text;
        return n;
      }
      // Adjacent string literals merge into one constant.
      case TokenKind::String:
        while (peek().kind == TokenKind::String) ++pos_;
        return node(NodeKind::Constant);
      case TokenKind::End: return std::nullopt;
      case TokenKind::Operator: break;
    }
    if (take_op("...")) return node(NodeKind::Constant);
    if (!take_op("(")) return std::nullopt;
    // '()' is an empty tuple; '(x)' returns x itself, so grouping adds nothing to the measure,
    // while '(x,)' or '(x, y)' is an opaque tuple.
    if (take_op(")")) return opaque(2);
    auto first = named_expression();
    if (!first) return std::nullopt;
    if (is_name("for")) {
      auto gen = comprehension(std::move(*first));
      if (!gen || !take_op(")")) return std::nullopt;
      return gen;
    }
    if (take_op(")")) return first;
    std::uint64_t sum = m(*first);
    while (take_op(",")) {
      if (is_op(")")) break;
      auto item = named_expression();
      if (!item) return std::nullopt;
      sum += m(*item);
    }
    if (!take_op(")")) return std::nullopt;
    return opaque(sum + 2);
  }

  std::optional<NodePtr> call(NodePtr callee) {
    ++pos_;  // "("
    std::vector<NodePtr> positional;
    std::uint64_t keyword_measure = 0;
    std::uint64_t star_measure = 0;
    bool starred = false;
    bool after_keyword = false;
    while (!take_op(")")) {
      // A name followed by '=' is a keyword argument whose value adds its measure + 1. A
      // positional argument after any keyword or '**' argument fails.
      if (peek().kind == TokenKind::Name && is_op("=", 1)) {
        pos_ += 2;
        auto v = test();
        if (!v) return std::nullopt;
        keyword_measure += m(*v) + 1;
        after_keyword = true;
      } else if (is_op("*") || is_op("**")) {
        const bool dstar = is_op("**");
        ++pos_;
        auto v = test();
        if (!v) return std::nullopt;
        star_measure += m(*v) + (dstar ? 1 : 2);
        starred = true;
        after_keyword = after_keyword || dstar;
      } else {
        auto v = test();
        if (!v) return std::nullopt;
        // A bare generator argument, as in 'f(x for x in y)', is treated like a starred one and
        // makes the call opaque.
        if (is_name("for")) {
          auto gen = comprehension(std::move(*v));
          if (!gen) return std::nullopt;
          star_measure += m(*gen);
          starred = true;
        } else {
          if (after_keyword) return std::nullopt;
          positional.push_back(std::move(*v));
        }
      }
      if (take_op(")")) break;
      if (!take_op(",")) return std::nullopt;
    }
    // Only a plain name called without stars or generators becomes a Call node; 'sin(x)' then
    // measures 3 + 2 = 5. Anything else, such as 'f(x)(y)', is opaque.
    if (callee->kind == NodeKind::Name && !starred) {
      NodePtr n = node(NodeKind::Call);
      n->name = callee->name;
      n->children = std::move(positional);
      n->measure = keyword_measure;
      return n;
    }
    std::uint64_t sum = keyword_measure + star_measure + m(callee) + 1;
    for (const NodePtr& p : positional) sum += m(p);
    return opaque(sum);
  }

  // One or more 'for target in iterable' clauses, each with any number of 'if' filters; the target
  // is read with chain like any expression.
  std::optional<NodePtr> comprehension(NodePtr element) {
    std::uint64_t measure = m(element) + 1;
    while (take_name("for")) {
      auto target = chain(0);
      if (!target || !take_name("in")) return std::nullopt;
      auto iterable = bool_chain(true);
      if (!iterable) return std::nullopt;
      measure += m(*target) + m(*iterable) + 1;
      while (take_name("if")) {
        auto cond = bool_chain(true);
        if (!cond) return std::nullopt;
        measure += m(*cond);
      }
    }
    return opaque(measure);
  }

  // Borrowed reference: the token list must outlive the parser.
  const TokenList& t_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

std::optional<NodePtr> parse_formula_tokens(const TokenList& tokens) {
  if (tokens.empty()) return std::nullopt;
  return Parser(tokens).top();
}

// Weights: literals and constants 1, names 2, binary and unary nodes their children plus 2, calls
// 3 plus the keyword measure plus their arguments, opaque nodes their stored measure.
// parse_formula compares the total with its limit of 160.
std::uint64_t node_measure(const FormulaNode& n) {
  switch (n.kind) {
    case NodeKind::Integer:
    case NodeKind::Float:
    case NodeKind::Constant: return 1;
    case NodeKind::Name: return 2;
    case NodeKind::Binary: return node_measure(*n.children[0]) + node_measure(*n.children[1]) + 2;
    case NodeKind::Unary: return node_measure(*n.children[0]) + 2;
    case NodeKind::Call: {
      std::uint64_t sum = 3 + n.measure;
      for (const NodePtr& c : n.children) sum += node_measure(*c);
      return sum;
    }
    case NodeKind::Opaque: return n.measure;
  }
  return 0;
}

}  // namespace sym
