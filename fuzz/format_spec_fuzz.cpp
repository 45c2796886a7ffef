// format(x, spec): the input's first byte picks x from a fixed spread of kinds, the rest is the spec.
#include <cmath>
#include <limits>
#include <vector>

#include "engine/runtime/bigint.hpp"
#include "engine/runtime/format.hpp"
#include "engine/runtime/value.hpp"
#include "fuzz/fuzz_text.hpp"

namespace {

const std::vector<py::PyValue>& values() {
  static const std::vector<py::PyValue> v = {
      py::PyValue::from_int(0),
      py::PyValue::from_int(-1234567),
      py::PyValue::from_int(std::numeric_limits<std::int64_t>::min()),
      py::normalize_int(mpz_class("123456789012345678901234567890")),
      py::make_fraction(mpq_class(1, 3)),
      py::make_complex(1.5, -2.0),
      py::PyValue::boolean(true),
      py::PyValue::from_float(0.0),
      py::PyValue::from_float(-0.0),
      py::PyValue::from_float(1234.5678),
      py::PyValue::from_float(-1e-300),
      py::PyValue::from_float(1.7976931348623157e308),
      py::PyValue::from_float(std::numeric_limits<double>::infinity()),
      py::PyValue::from_float(std::nan("")),
      py::make_str("text é"),
  };
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An empty input has no selector byte, so it returns before reading data[0].
  if (size == 0) return 0;
  // The first byte modulo the table size picks the value: with fifteen entries, byte 16 picks
  // index 1 (-1234567) and byte 14 picks the text. That byte is not part of the spec.
  const py::PyValue& x = values()[data[0] % values().size()];
  const std::string_view spec = fuzz::as_text(data + 1, size - 1);
  // A spec that is not valid UTF-8 is dropped before it reaches the formatter.
  if (!fuzz::usable_text(spec)) return 0;
  py::PyResult r = py::builtin_format(x, spec);
  // An error result from the formatter is accepted. Only a success whose value is not a str
  // aborts.
  if (r && !r->is_str()) fuzz::broken("format gave no text");
  return 0;
}
