// Formula text: 'sin^2(x) + 2x' read into an expression in three stages: normalising (limits,
// implicit multiplication, function powers), tokens, and a Python-grammar parse whose tree is
// evaluated through the canonical constructors. Every failure is a message for the user.
#pragma once

#include <gmpxx.h>

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/symbolic/expr.hpp"

namespace sym {

// Longest first: the order the function-power rewrite tries them in.
inline constexpr std::array<std::string_view, 19> kFormulaFunctions = {
    "arcsin", "arccos", "arctan", "sinh", "cosh", "tanh", "asin", "acos", "atan", "sqrt",
    "sin",    "cos",    "tan",    "sec",  "csc",  "cot",  "exp",  "log",  "ln"};

enum class TokenKind : std::uint8_t { Number, Name, String, Operator, End };
struct FormulaToken {
  TokenKind kind;
  std::string text;  // numbers, names and operators
};
using TokenList = std::vector<FormulaToken>;

// Steps 1 to 7 of normalising; the only message is "the expression is missing or too long".
std::expected<std::string, std::string> normalize_formula_text(std::string_view text);
// Tokens of normalised text, ending with one End token; nothing on failure.
std::optional<TokenList> tokenize_formula(std::string_view text);
// Every non-overlapping match of the fixed pattern replaced as re.sub does; the text unchanged
// when the substitution fails.
std::string rewrite_with_pattern(std::string_view pattern, std::string_view replacement, std::string_view text);

enum class NodeKind : std::uint8_t { Integer, Float, Constant, Name, Binary, Unary, Call, Opaque };
struct FormulaNode {
  NodeKind kind = NodeKind::Opaque;
  mpz_class integer;             // Integer
  double number = 0.0;           // Float
  std::string name;              // Name, Call
  char op = 0;                   // Binary: + - * / ^; Unary: + -
  std::vector<std::unique_ptr<FormulaNode>> children;  // Binary: left, right; Unary: operand; Call: arguments
  std::uint64_t measure = 0;     // Opaque: its measure; Call: the keyword measure
};
using NodePtr = std::unique_ptr<FormulaNode>;

std::optional<NodePtr> parse_formula_tokens(const TokenList& tokens);
std::uint64_t node_measure(const FormulaNode& node);

// Text in, expression or message out (the sympy function S).
std::expected<Expr, std::string> parse_formula(std::string_view text);

}  // namespace sym
