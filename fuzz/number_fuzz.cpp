// Number texts: the float reader (a value it reads prints back to the same bits), and int() and
// float() of a text through the runtime.
#include <bit>
#include <cmath>

#include "engine/base/num_text.hpp"
#include "engine/runtime/builtins.hpp"
#include "engine/runtime/value.hpp"
#include "fuzz/fuzz_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  if (auto x = num::parse_float_text(text)) {
    if (!std::isnan(*x)) {
      auto back = num::parse_float_text(num::float_repr(*x));
      if (!back || std::bit_cast<std::uint64_t>(*back) != std::bit_cast<std::uint64_t>(*x)) {
        fuzz::broken("float repr does not read back to the same bits");
      }
    }
  }
  if (!fuzz::usable_text(text)) return 0;
  const py::PyValue s = py::make_str(text);
  (void)py::builtin_int(s);
  (void)py::builtin_float(s);
  return 0;
}
