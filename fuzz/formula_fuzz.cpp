// The formula text reader: any text gives an expression or one of the reader's messages.
#include <array>
#include <string_view>

#include "engine/symbolic/formula.hpp"
#include "fuzz/fuzz_text.hpp"

namespace {

// Failures are matched by prefix, so any text that follows a prefix (after its trailing space) may
// vary.
constexpr std::array<std::string_view, 8> kMessages = {
    "the expression is missing or too long", "cannot read the expression ",
    "the expression is too complex",         "unsupported syntax in ",
    "unknown name ",                         "division by zero in the expression",
    "exponents are limited to 64 in size",   "the expression is undefined"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  if (!fuzz::usable_text(text)) return 0;
  auto e = sym::parse_formula(text);
  // Any expression that reads passes; only failures are checked against the list.
  if (e) return 0;
  for (std::string_view m : kMessages) {
    if (e.error().starts_with(m)) return 0;
  }
  // broken never returns, so no return statement is needed after the loop.
  fuzz::broken("a formula failure that is none of the reader's messages");
}
