// The JSON reader: any bytes; what it accepts must write back to text that reads to the same value.
#include "engine/base/json.hpp"
#include "fuzz/fuzz_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value = json::parse_json_text(fuzz::as_text(data, size));
  if (!value) {
    if (value.error().display().empty()) fuzz::broken("empty parse error");
    return 0;
  }
  const std::string once = json::to_json(*value);
  auto again = json::parse_json_text(once);
  if (!again) fuzz::broken("written JSON does not read back");
  if (json::to_json(*again) != once) fuzz::broken("JSON round trip changed the value");
  return 0;
}
