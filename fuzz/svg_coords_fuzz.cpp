// The coordinate pass over figure SVG: any text is copied or limited, and limiting a value a
// second time changes nothing.
#include "desktop/svg_coords.hpp"
#include "fuzz/fuzz_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  (void)desktop::limit_svg_coordinates(text);
  const std::string once = desktop::clamp_numbers(text);
  if (desktop::clamp_numbers(once) != once) fuzz::broken("limited numbers changed when limited again");
  return 0;
}
