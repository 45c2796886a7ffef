/*
 * Reads the embedded catalogue JSON into IndexModel records and derives the window title,
 * application id and capability counts from it. `catalogue()` parses once through
 * `parse_index_text`, which hands each entry to `read_model`, then `read_topic`, then
 * `read_triple`. Each reader returns the first error it meets as text, and that text climbs
 * unchanged to the top. Entries whose id differs from `kModelId` are read in full and then
 * dropped. `find_entry` and `window_title_for` only search the list that is kept.
 */
#include "desktop/text.hpp"
#include "desktop/catalogue.hpp"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "engine/base/embed.hpp"
#include "engine/base/json.hpp"

namespace desktop {
namespace {

using Fail = std::unexpected<std::string>;

// Names a value for error messages: a scalar shows its content, so the number 4 reads "number 4",
// while an array or object shows only its kind. The final return covers a `type()` outside the
// listed cases.
std::string type_name(const json::Value& v) {
  switch (v.type()) {
    case json::Type::Null: return "null";
    case json::Type::Bool: return cat("boolean `", v.as_bool() ? "true" : "false", "`");
    case json::Type::Number: return cat("number ", v.number_text());
    case json::Type::String: return cat("string \"", v.as_string(), "\"");
    case json::Type::Array: return "sequence";
    case json::Type::Object: return "map";
  }
  return "value";
}

std::expected<std::string, std::string> read_text(const json::Value& v) {
  if (!v.is_string()) return Fail(cat("invalid type: ", type_name(v), ", expected a string"));
  return v.as_string();
}

// A record is read from an object (named fields, others ignored) or an array of its fields in
// declaration order; `fields` gives the order. The result holds one value per field.
std::expected<std::vector<const json::Value*>, std::string> record_fields(
    const json::Value& v, std::string_view record, const std::vector<std::string_view>& fields) {
  // For an object, the fields are taken by name in the order of `fields`, whatever order the
  // members have; any missing name fails. For an array, the length must match exactly. With
  // {"name","caps"}, a 1-element array gives "expected struct IndexTopic with 2 elements" and a
  // 3-element one gives "expected fewer elements in array".
  std::vector<const json::Value*> out;
  if (v.is_object()) {
    for (auto name : fields) {
      const json::Value* f = v.as_object().find(name);
      if (!f) return Fail(cat("missing field `", name, "`"));
      out.push_back(f);
    }
    return out;
  }
  if (v.is_array()) {
    const auto& a = v.as_array();
    if (a.size() < fields.size())
      return Fail(cat("invalid length ", a.size(), ", expected struct ", record, " with ", fields.size(), " elements"));
    if (a.size() > fields.size())
      return Fail(cat("invalid length ", a.size(), ", expected fewer elements in array"));
    for (const auto& e : a) out.push_back(&e);
    return out;
  }
  return Fail(cat("invalid type: ", type_name(v), ", expected struct ", record));
}

// Only a 3-element array of strings is accepted. Its elements fill key, title and kind in that
// order, and the first element that is not a string fails the whole triple.
std::expected<CapTriple, std::string> read_triple(const json::Value& v) {
  if (!v.is_array()) return Fail(cat("invalid type: ", type_name(v), ", expected a tuple of size 3"));
  const auto& a = v.as_array();
  if (a.size() != 3) return Fail(cat("invalid length ", a.size(), ", expected a tuple of size 3"));
  CapTriple t;
  std::string* dst[3] = {&t.key, &t.title, &t.kind};
  for (int i = 0; i < 3; ++i) {
    auto s = read_text(a[static_cast<std::size_t>(i)]);
    if (!s) return Fail(s.error());
    *dst[i] = std::move(*s);
  }
  return t;
}

std::expected<IndexTopic, std::string> read_topic(const json::Value& v) {
  // Position 0 is the topic name and position 1 its list of capability triples; one bad triple
  // fails the topic.
  auto f = record_fields(v, "IndexTopic", {"name", "caps"});
  if (!f) return Fail(f.error());
  IndexTopic topic;
  auto name = read_text(*(*f)[0]);
  if (!name) return Fail(name.error());
  topic.name = std::move(*name);
  const json::Value& caps = *(*f)[1];
  if (!caps.is_array()) return Fail(cat("invalid type: ", type_name(caps), ", expected a sequence"));
  for (const auto& c : caps.as_array()) {
    auto t = read_triple(c);
    if (!t) return Fail(t.error());
    topic.caps.push_back(std::move(*t));
  }
  return topic;
}

std::expected<IndexModel, std::string> read_model(const json::Value& v) {
  auto f = record_fields(v, "IndexModel", {"id", "display", "field", "summary", "version", "topics"});
  if (!f) return Fail(f.error());
  IndexModel m;
  // Positions 0 to 4 are the five text fields, written through pointers in declaration order;
  // position 5 holds the topics.
  std::string* texts[5] = {&m.id, &m.display, &m.field, &m.summary, &m.version};
  for (int i = 0; i < 5; ++i) {
    auto s = read_text(*(*f)[static_cast<std::size_t>(i)]);
    if (!s) return Fail(s.error());
    *texts[i] = std::move(*s);
  }
  const json::Value& topics = *(*f)[5];
  if (!topics.is_array()) return Fail(cat("invalid type: ", type_name(topics), ", expected a sequence"));
  for (const auto& t : topics.as_array()) {
    auto topic = read_topic(t);
    if (!topic) return Fail(topic.error());
    m.topics.push_back(std::move(*topic));
  }
  return m;
}

}  // namespace

std::expected<std::vector<IndexModel>, std::string> parse_index_text(std::string_view text) {
  auto doc = json::parse_json_text(text);
  if (!doc) return Fail(doc.error().display());
  if (!doc->is_array()) return Fail(cat("invalid type: ", type_name(*doc), ", expected a sequence"));
  std::vector<IndexModel> kept;
  // Every entry is fully read before the id filter, so a malformed entry for another model still
  // fails the whole document.
  for (const auto& e : doc->as_array()) {
    auto m = read_model(e);
    if (!m) return Fail(m.error());
    // Entries with another id are dropped. Several entries with this model's id are all kept, in
    // document order.
    if (m->id == kModelId) kept.push_back(std::move(*m));
  }
  return kept;
}

const std::vector<IndexModel>& catalogue() {
  // A static local is initialised once, even when the first calls come from several threads; every
  // later call returns the same vector.
  static const std::vector<IndexModel> list = [] {
    auto parsed = parse_index_text(OV_EMBEDDED(catalogue));
    // The embedded document is part of the program, so a failure to read it ends the process
    // instead of returning an empty list.
    if (!parsed) {
      std::fprintf(stderr, "the bundled index is valid: %s\n", parsed.error().c_str());
      std::abort();
    }
    return std::move(*parsed);
  }();
  return list;
}

// A linear scan that returns the first match, so a duplicate id later in the list is never
// returned.
const IndexModel* find_entry(const std::vector<IndexModel>& models, std::string_view id) {
  for (const auto& m : models)
    if (m.id == id) return &m;
  return nullptr;
}

const IndexModel* find_entry(std::string_view id) { return find_entry(catalogue(), id); }

std::string window_title_for(const std::vector<IndexModel>& models) {
  const IndexModel* m = find_entry(models, kModelId);
  // Without an entry for this model the title is the brand alone.
  if (!m) return std::string(kBrand);
  return cat(kBrand, " ", m->display);
}

std::string window_title() { return window_title_for(catalogue()); }

std::string app_id() { return cat("tavrel-", kModelSlug); }

// Adds up the capability counts of the topics; topics with 3 and 4 capabilities give 7.
std::size_t capability_count(const IndexModel& model) {
  std::size_t n = 0;
  for (const auto& t : model.topics) n += t.caps.size();
  return n;
}

}  // namespace desktop
