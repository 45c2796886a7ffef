// The embedded catalogue of the product family's models, and the names derived from it.
// Only this program's own model is kept after parsing; it gives the window title, the home page,
// the side panel's overview and the About window's counts.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

inline constexpr std::string_view kBrand = "TAVREL";
inline constexpr std::string_view kAppVersion = "1.2.0";
inline constexpr std::string_view kModelId = "cell_molecular_biology";
inline constexpr std::string_view kModelSlug = "cell-molecular-biology";

// One capability of a topic: [key, title, kind].
struct CapTriple {
  std::string key;
  std::string title;
  std::string kind;
};

struct IndexTopic {
  std::string name;
  std::vector<CapTriple> caps;
};

struct IndexModel {
  std::string id;
  std::string display;
  std::string field;
  std::string summary;
  std::string version;
  std::vector<IndexTopic> topics;
};

// Reads a catalogue document (a JSON array of entries, each an object or an array of the six
// fields) and keeps the entries of this program's model, in document order.
[[nodiscard]] std::expected<std::vector<IndexModel>, std::string> parse_index_text(std::string_view text);

// The process-wide catalogue, parsed once from the embedded document on first use.
// A document that does not read stops the process: it is part of the executable.
const std::vector<IndexModel>& catalogue();

// The first entry with this id, or null.
const IndexModel* find_entry(const std::vector<IndexModel>& models, std::string_view id);
const IndexModel* find_entry(std::string_view id);

// "TAVREL {display}" for this model's entry, "TAVREL" without one.
std::string window_title_for(const std::vector<IndexModel>& models);
std::string window_title();

// "tavrel-cell-molecular-biology"; independent of the catalogue.
std::string app_id();

// Capabilities listed over all topics of an entry.
std::size_t capability_count(const IndexModel& model);

}  // namespace desktop
