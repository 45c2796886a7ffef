// The capability search as the side panel and the ask use it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

struct SearchHit {
  std::string key;
  std::string name;
  std::string topic;
  std::string model_name;
  std::string model_id;
  double score = 0.0;
};

// Up to `limit` hits for the query, best first. Until the question reader is linked in, the
// search finds nothing.
std::vector<SearchHit> search_capabilities(std::string_view query, std::size_t limit);

}  // namespace desktop
