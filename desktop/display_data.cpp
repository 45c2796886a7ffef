/*
 * Reads the model's display JSON, taken from `cmb::model_entry().display`, into ModelData, which
 * holds one CapData per capability key and one Explain per key. It is parsed once and then serves
 * lookups. Each reader returns the first error as text and passes it up through `list_of`,
 * `map_of` and `cap_data`. A display document that fails to read leaves an empty ModelData, so
 * every lookup then returns null.
 */
#include "desktop/display_data.hpp"

#include <array>
#include <mutex>

#include "model/core/model.hpp"

namespace desktop {
namespace {

using Fail = std::unexpected<std::string>;

template <typename T>
using Read = std::expected<T, std::string>;

Fail invalid_type(std::string_view expected) { return Fail("invalid type, expected " + std::string(expected)); }

// A record's fields by position: from an object by name (unknown names skipped) or from an
// array in declaration order. Null pointers stand for absent fields.
template <std::size_t N>
Read<std::array<const json::Value*, N>> record_fields(const json::Value& v, const std::array<std::string_view, N>& names,
                                                     std::string_view what, std::size_t required) {
  // For an object, unknown member names are skipped and unmatched positions stay null; only the
  // first `required` positions must be present. For an array, the length must lie between
  // `required` and N, and trailing positions stay null. CapData, with N 11 and `required` 1,
  // accepts a 1-element array holding only the name but fails on 12 elements.
  std::array<const json::Value*, N> fields{};
  if (v.is_object()) {
    for (const auto& [key, value] : v.as_object().members()) {
      for (std::size_t i = 0; i < N; ++i) {
        if (key == names[i]) fields[i] = &value;
      }
    }
    for (std::size_t i = 0; i < required; ++i) {
      if (!fields[i]) return Fail("missing field `" + std::string(names[i]) + "`");
    }
    return fields;
  }
  if (v.is_array()) {
    const json::Array& items = v.as_array();
    if (items.size() < required || items.size() > N) {
      return Fail("invalid length " + std::to_string(items.size()) + ", expected " + std::string(what) + " with " +
                  std::to_string(N) + " elements");
    }
    for (std::size_t i = 0; i < items.size(); ++i) fields[i] = &items[i];
    return fields;
  }
  return invalid_type(what);
}

// An absent field reads as an empty string, but a present null fails. `optional_text` differs
// here, because it accepts null as none.
Read<std::string> text_of(const json::Value* v) {
  if (!v) return std::string();
  if (!v->is_string()) return invalid_type("a string");
  return v->as_string();
}

Read<std::optional<std::string>> optional_text(const json::Value* v) {
  if (!v || v->is_null()) return std::optional<std::string>();
  if (!v->is_string()) return invalid_type("a string");
  return std::optional<std::string>(v->as_string());
}

// An absent list points at one shared empty array, so callers iterate it like any other list.
Read<const json::Array*> sequence(const json::Value* v) {
  static const json::Array kEmpty;
  if (!v) return &kEmpty;
  if (!v->is_array()) return invalid_type("a sequence");
  return &v->as_array();
}

Read<std::pair<std::string, std::string>> text_pair(const json::Value& v) {
  if (!v.is_array()) return invalid_type("a tuple of size 2");
  const json::Array& a = v.as_array();
  if (a.size() != 2) return Fail("invalid length " + std::to_string(a.size()) + ", expected a tuple of size 2");
  auto first = text_of(&a[0]);
  if (!first) return Fail(first.error());
  auto second = text_of(&a[1]);
  if (!second) return Fail(second.error());
  return std::pair{*first, *second};
}

Read<EqRun> eq_run(const json::Value& v) {
  if (!v.is_array()) return invalid_type("a tuple of size 2");
  const json::Array& a = v.as_array();
  if (a.size() != 2) return Fail("invalid length " + std::to_string(a.size()) + ", expected a tuple of size 2");
  auto text = text_of(&a[0]);
  if (!text) return Fail(text.error());
  // The style must be a plain integer literal from 0 to 255. So 3 is accepted, while 3.0 and 3e0
  // fail on their text and 256 or -1 fail on range.
  const auto style = a[1].is_number() ? a[1].as_int64() : std::nullopt;
  const bool plain_integer = a[1].is_number() && a[1].number_text().find_first_of(".eE") == std::string::npos;
  if (!style || !plain_integer || *style < 0 || *style > 255) return invalid_type("u8");
  return EqRun{*text, static_cast<std::uint8_t>(*style)};
}

Read<Output> output(const json::Value& v) {
  static constexpr std::array<std::string_view, 3> kNames = {"symbol", "meaning", "unit"};
  // With `required` 0 every Output field is optional, and an absent one reads as an empty string.
  auto f = record_fields(v, kNames, "struct Output", 0);
  if (!f) return Fail(f.error());
  Output out;
  std::string* targets[] = {&out.symbol, &out.meaning, &out.unit};
  for (std::size_t i = 0; i < 3; ++i) {
    auto t = text_of((*f)[i]);
    if (!t) return Fail(t.error());
    *targets[i] = std::move(*t);
  }
  return out;
}

Read<Explain> explain(const json::Value& v) {
  static constexpr std::array<std::string_view, 2> kNames = {"standard", "short"};
  // An absent or null text reads as none for both standard and short.
  auto f = record_fields(v, kNames, "struct Explain", 0);
  if (!f) return Fail(f.error());
  auto standard = optional_text((*f)[0]);
  if (!standard) return Fail(standard.error());
  auto short_text = optional_text((*f)[1]);
  if (!short_text) return Fail(short_text.error());
  return Explain{std::move(*standard), std::move(*short_text)};
}

template <typename T, typename Fn>
Read<std::vector<T>> list_of(const json::Value* v, Fn item) {
  // One failing item fails the whole list, and an absent list reads as empty.
  auto items = sequence(v);
  if (!items) return Fail(items.error());
  std::vector<T> out;
  out.reserve((*items)->size());
  for (const json::Value& i : **items) {
    auto r = item(i);
    if (!r) return Fail(r.error());
    out.push_back(std::move(*r));
  }
  return out;
}

// Maps: a repeated key is no failure, the later value wins (the JSON object already keeps one).
template <typename T, typename Fn>
Read<std::unordered_map<std::string, T>> map_of(const json::Value* v, Fn item) {
  std::unordered_map<std::string, T> out;
  // An absent map reads as empty.
  if (!v) return out;
  if (!v->is_object()) return invalid_type("a map");
  for (const auto& [key, value] : v->as_object().members()) {
    auto r = item(value);
    if (!r) return Fail(r.error());
    out.insert_or_assign(key, std::move(*r));
  }
  return out;
}

Read<CapData> cap_data(const json::Value& v) {
  static constexpr std::array<std::string_view, 11> kNames = {
      "name", "kind", "purpose", "eq", "math", "conditions", "cond_math", "outputs", "question", "target", "example"};
  // Only "name" is required; in array form, the positions follow the order of `kNames`.
  auto f = record_fields(v, kNames, "struct CapData", 1);
  if (!f) return Fail(f.error());
  const auto& x = *f;
  CapData cap;
  auto name = text_of(x[0]);
  auto kind = text_of(x[1]);
  auto purpose = text_of(x[2]);
  auto question = text_of(x[8]);
  auto target = optional_text(x[9]);
  // All four texts are read first, and the first failure in the order name, kind, purpose,
  // question is reported.
  for (const auto* r : {&name, &kind, &purpose, &question}) {
    if (!*r) return Fail(r->error());
  }
  if (!target) return Fail(target.error());
  cap.name = std::move(*name);
  cap.kind = std::move(*kind);
  cap.purpose = std::move(*purpose);
  cap.question = std::move(*question);
  cap.target = std::move(*target);
  auto eq = list_of<EqRun>(x[3], eq_run);
  if (!eq) return Fail(eq.error());
  cap.eq = std::move(*eq);
  // `math` is kept only when it is present and not null.
  if (x[4] && !x[4]->is_null()) cap.math = *x[4];
  auto conditions = list_of<json::Value>(x[5], [](const json::Value& c) { return Read<json::Value>(c); });
  if (!conditions) return Fail(conditions.error());
  cap.conditions = std::move(*conditions);
  // Each condition slot is kept, with a null stored as none, so the list has one entry per item.
  auto cond_math = list_of<std::optional<json::Value>>(x[6], [](const json::Value& c) {
    return Read<std::optional<json::Value>>(c.is_null() ? std::nullopt : std::optional<json::Value>(c));
  });
  if (!cond_math) return Fail(cond_math.error());
  cap.cond_math = std::move(*cond_math);
  auto outputs = list_of<Output>(x[7], output);
  if (!outputs) return Fail(outputs.error());
  cap.outputs = std::move(*outputs);
  auto example = map_of<std::pair<std::string, std::string>>(x[10], text_pair);
  if (!example) return Fail(example.error());
  cap.example = std::move(*example);
  return cap;
}

}  // namespace

std::expected<ModelData, std::string> parse_model(std::string_view text) {
  auto doc = json::parse_json_text(text);
  if (!doc) return Fail(doc.error().display());
  static constexpr std::array<std::string_view, 6> kNames = {"id", "dist", "display", "version", "caps", "explain"};
  // Only an object is accepted at the top level, so the array form that `record_fields` also reads
  // is refused here.
  if (!doc->is_object()) return invalid_type("struct ModelData");
  auto f = record_fields(*doc, kNames, "struct ModelData", 0);
  if (!f) return Fail(f.error());
  const auto& x = *f;
  // id, display and caps are required, while dist, version and explain may be absent and then read
  // as empty.
  for (std::size_t i : {0u, 2u, 4u}) {
    if (!x[i]) return Fail("missing field `" + std::string(kNames[i]) + "`");
  }
  ModelData data;
  std::string* texts[] = {&data.id, &data.dist, &data.display, &data.version};
  for (std::size_t i = 0; i < 4; ++i) {
    auto t = text_of(x[i]);
    if (!t) return Fail(t.error());
    *texts[i] = std::move(*t);
  }
  auto caps = map_of<CapData>(x[4], cap_data);
  if (!caps) return Fail(caps.error());
  data.caps = std::move(*caps);
  auto ex = map_of<Explain>(x[5], explain);
  if (!ex) return Fail(ex.error());
  data.explain = std::move(*ex);
  return data;
}

const ModelData& model_data() {
  static const ModelData data = [] {
    auto parsed = parse_model(cmb::model_entry().display);
    // A failed parse gives an empty ModelData instead of stopping the process.
    return parsed ? std::move(*parsed) : ModelData{};
  }();
  return data;
}

const CapData* find_cap_data(std::string_view model_id, std::string_view key) {
  // A capability is found only for this program's model id and an existing key; otherwise the
  // result is null.
  if (model_id != cmb::model_entry().id) return nullptr;
  const auto& caps = model_data().caps;
  auto it = caps.find(std::string(key));
  return it == caps.end() ? nullptr : &it->second;
}

// Searches by key alone, without checking the model id.
const Explain* find_explain(std::string_view key) {
  const auto& ex = model_data().explain;
  auto it = ex.find(std::string(key));
  return it == ex.end() ? nullptr : &it->second;
}

}  // namespace desktop
