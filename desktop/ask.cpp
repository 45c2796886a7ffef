#include "desktop/ask.hpp"

namespace desktop {

AskOutcome ask_in_words(std::string_view) {
  return AskMiss{.message = "Questions in words cannot be read in this build yet.", .closest = {}};
}

}  // namespace desktop
