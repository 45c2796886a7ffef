#include "desktop/search.hpp"

namespace desktop {

// The reader's capability search is not part of this build yet.
std::vector<SearchHit> search_capabilities(std::string_view, std::size_t) { return {}; }

}  // namespace desktop
