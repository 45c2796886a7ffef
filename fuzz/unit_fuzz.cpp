// The unit parser: any text gives a unit with a finite positive factor, or a refusal sentence.
#include <cmath>

#include "engine/core/units.hpp"
#include "fuzz/fuzz_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  if (!fuzz::usable_text(text)) return 0;
  auto unit = engine::parse_unit(text);
  if (!unit) {
    if (unit.error().empty()) fuzz::broken("empty unit refusal");
    return 0;
  }
  if (!std::isfinite(unit->factor) || !(unit->factor > 0.0)) fuzz::broken("unit factor not finite and positive");
  return 0;
}
