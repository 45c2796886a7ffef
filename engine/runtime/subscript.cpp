// Indexing, slicing, membership and iteration.
#include "engine/runtime/subscript.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/base/unicode.hpp"
#include "engine/runtime/compare.hpp"
#include "engine/runtime/ext.hpp"
#include "engine/runtime/repr.hpp"

namespace py {
namespace {

// The index rules: Bool or Int keys, one negative adjustment, then bounds.
Expected<std::size_t> sequence_index(const PyValue& key, std::size_t n) {
  std::int64_t i;
  if (key.is_small_int()) {
    i = key.int_value();
  } else if (key.is(Tag::BigInt)) {
    return integer_beyond_64();
  } else {
    return integer_required();
  }
  auto len = static_cast<std::int64_t>(n);
  if (i < 0) i += len;
  if (i < 0 || i >= len) return index_error();
  return static_cast<std::size_t>(i);
}

// The Str key index of a dict: an open-addressing table of positions + 1 (0 marks a free
// slot) whose size is a power of two, followed by the number of pairs it covers. Only a dict
// whose keys are all texts has one: a text equals no other kind of key, so a probe that meets
// a free slot has seen every key that could match. Small dicts are scanned instead.
constexpr std::size_t kIndexFrom = 8;

std::uint64_t text_hash(std::string_view s) noexcept {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  return h ^ (h >> 29);
}

void index_put(std::vector<std::uint32_t>& index, std::size_t pos, std::string_view key) {
  const std::size_t mask = index.size() - 2;
  std::size_t slot = text_hash(key) & mask;
  while (index[slot] != 0) slot = (slot + 1) & mask;
  index[slot] = static_cast<std::uint32_t>(pos + 1);
}

// Makes the index of d; false (and none made) when a key is no text.
bool build_str_index(DictBox& d) {
  const std::size_t n = d.items.size();
  if (n >= UINT32_MAX / 4) return false;
  for (const auto& kv : d.items) {
    if (!kv.first.is_str()) return false;
  }
  std::size_t slots = 16;
  while (slots < 2 * n) slots *= 2;
  d.str_index.assign(slots + 1, 0);
  for (std::size_t i = 0; i < n; ++i) index_put(d.str_index, i, d.items[i].first.str());
  d.str_index.back() = static_cast<std::uint32_t>(n);
  return true;
}

bool index_current(const DictBox& d) {
  return !d.str_index.empty() && d.str_index.back() == d.items.size();
}

// The pair d.items.back(), just appended, enters the index (or the index is dropped when the
// key is no text or the table would be more than half full).
void index_appended(DictBox& d) {
  if (d.str_index.empty()) return;
  const PyValue& key = d.items.back().first;
  const std::size_t n = d.items.size();
  if (!key.is_str() || d.str_index.back() + 1 != n || 2 * n > d.str_index.size() - 1) {
    d.str_index.clear();
    return;
  }
  index_put(d.str_index, n - 1, key.str());
  d.str_index.back() = static_cast<std::uint32_t>(n);
}

// Two texts byte for byte; short keys without a library call.
[[gnu::always_inline]] inline bool same_text(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  if (a.size() > 16) return a == b;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The scan of find_text_key from the pair `from` on, the first key of another kind than text:
// such keys compare through value_eq, with the text made as a value if the caller has none.
[[gnu::noinline]] std::optional<std::size_t> find_text_among_kinds(DictBox& d, std::size_t from, std::string_view text,
                                                                  const PyValue* key) {
  PyValue made;
  if (key == nullptr) {
    made = make_str(text);
    key = &made;
  }
  for (std::size_t i = from; i < d.items.size(); ++i) {
    const PyValue& k = d.items[i].first;
    if (k.is_str() ? same_text(k.str(), text) : value_eq(k, *key)) return i;
  }
  return std::nullopt;
}

// Position of the pair of d whose key equals the text `text`; `key` is that text as a value,
// or null when the caller has none.
std::optional<std::size_t> find_text_key(DictBox& d, std::string_view text, const PyValue* key) {
  ReadBorrow r(d.borrow);
  if (d.items.size() >= kIndexFrom && (index_current(d) || build_str_index(d))) {
    const std::size_t mask = d.str_index.size() - 2;
    for (std::size_t slot = text_hash(text) & mask; d.str_index[slot] != 0; slot = (slot + 1) & mask) {
      const std::size_t i = d.str_index[slot] - 1;
      if (same_text(d.items[i].first.str(), text)) return i;
    }
    return std::nullopt;
  }
  for (std::size_t i = 0; i < d.items.size(); ++i) {
    const PyValue& k = d.items[i].first;
    if (!k.is_str()) [[unlikely]] return find_text_among_kinds(d, i, text, key);
    if (same_text(k.str(), text)) return i;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> dict_find(DictBox& d, const PyValue& key) {
  if (key.is_str()) return find_text_key(d, key.str(), &key);
  ReadBorrow r(d.borrow);
  for (std::size_t i = 0; i < d.items.size(); ++i) {
    if (value_eq(d.items[i].first, key)) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> dict_find_text(DictBox& d, std::string_view key) { return find_text_key(d, key, nullptr); }

void dict_keys_changed(DictBox& d) noexcept { d.str_index.clear(); }

namespace {

// The positions a slice takes from a sequence of n values, in order, handed to `take`; the
// bounds as get_slice gives them (a negative start or stop already counted from the end).
template <class Take>
void slice_positions(std::int64_t n, std::optional<std::int64_t> start, std::optional<std::int64_t> stop,
                     std::int64_t s, Take take) {
  if (s < 0) {
    std::int64_t from = (start && std::max<std::int64_t>(*start, -1) <= n - 1)
                            ? std::max<std::int64_t>(*start, -1)
                            : n - 1;
    std::int64_t to = stop ? std::min(n - 1, std::max<std::int64_t>(*stop, -1)) : -1;
    for (std::int64_t i = from; i > to; i += s) {
      take(static_cast<std::size_t>(i));
      if (i < INT64_MIN - s) break;  // the next step would leave the 64-bit range
    }
  } else {
    std::int64_t from = start ? std::min(n, std::max<std::int64_t>(*start, 0)) : 0;
    std::int64_t to = stop ? std::min(std::max<std::int64_t>(*stop, 0), n) : n;
    for (std::int64_t i = from; i < to; i += s) {
      take(static_cast<std::size_t>(i));
      if (i > INT64_MAX - s) break;
    }
  }
}

// A slice of a text, its characters joined: the same text as joining the one-character values
// of iterate_values, cut from the bytes without making those values.
PyResult text_slice(const PyValue& seq, std::optional<std::int64_t> start, std::optional<std::int64_t> stop,
                    std::optional<std::int64_t> step) {
  const std::string_view text = seq.str();
  // Byte offsets of the code points (and of the end), unless every code point is one byte.
  std::vector<std::size_t> offsets;
  if (!str_is_ascii(seq)) {
    offsets.reserve(text.size() + 1);
    for (std::size_t pos = 0; pos < text.size(); uni::next_code_point(text, pos)) offsets.push_back(pos);
    offsets.push_back(text.size());
  }
  const auto n = static_cast<std::int64_t>(offsets.empty() ? text.size() : offsets.size() - 1);
  if (start && *start < 0) *start += n;
  if (stop && *stop < 0) *stop += n;
  std::int64_t s = step.value_or(1);
  if (s == 0) return slice_step_zero();
  std::string out;
  if (offsets.empty()) {
    if (s == 1) {
      // One run of bytes: the common case t[i:j].
      std::int64_t from = start ? std::min(n, std::max<std::int64_t>(*start, 0)) : 0;
      std::int64_t to = stop ? std::min(std::max<std::int64_t>(*stop, 0), n) : n;
      if (from < to) out.assign(text.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
      return make_str(std::move(out));
    }
    slice_positions(n, start, stop, s, [&](std::size_t i) { out += text[i]; });
  } else {
    slice_positions(n, start, stop, s,
                    [&](std::size_t i) { out.append(text.substr(offsets[i], offsets[i + 1] - offsets[i])); });
  }
  return make_str(std::move(out));
}

}  // namespace

PyResult get_item(const PyValue& obj, const PyValue& key) {
  switch (obj.tag()) {
    case Tag::Str: {
      const std::string& s = obj.str();
      if (str_is_ascii(obj)) {
        auto i = sequence_index(key, s.size());
        if (!i) return Fail(i.error());
        return make_str(std::string_view(s).substr(*i, 1));
      }
      auto i = sequence_index(key, uni::code_point_count(s));
      if (!i) return Fail(i.error());
      std::size_t start = uni::byte_offset_of(s, *i);
      std::size_t end = start;
      uni::next_code_point(s, end);
      return make_str(std::string_view(s).substr(start, end - start));
    }
    case Tag::List: {
      ListBox& l = obj.list();
      ReadBorrow r(l.borrow);
      auto i = sequence_index(key, l.items.size());
      if (!i) return Fail(i.error());
      return l.items[*i];
    }
    case Tag::Tuple: {
      auto i = sequence_index(key, obj.tuple().items.size());
      if (!i) return Fail(i.error());
      return obj.tuple().items[*i];
    }
    case Tag::Dict: {
      DictBox& d = obj.dict();
      auto i = dict_find(d, key);
      if (!i) return key_error(value_repr(key));
      ReadBorrow r(d.borrow);
      return d.items[*i].second;
    }
    case Tag::Match: return obj.ext()->get_item(key);
    default: return not_subscriptable();
  }
}

PyResult get_text_item(const PyValue& obj, std::string_view key) {
  if (!obj.is_dict()) return get_item(obj, make_str(key));
  DictBox& d = obj.dict();
  auto i = find_text_key(d, key, nullptr);
  if (!i) return key_error(value_repr(make_str(key)));
  ReadBorrow r(d.borrow);
  return d.items[*i].second;
}

Status set_item(const PyValue& obj, const PyValue& key, PyValue value) {
  if (obj.is_list()) {
    ListBox& l = obj.list();
    auto i = sequence_index(key, l.items.size());
    if (!i) return Fail(i.error());
    WriteBorrow w(l.borrow);
    if (!w.ok()) return container_busy();
    PyValue old = std::move(l.items[*i]);
    l.items[*i] = std::move(value);
    return {};  // `old` is released after the borrow ends
  }
  if (obj.is_dict()) {
    DictBox& d = obj.dict();
    // Find under a reader borrow first: comparing keys may read other containers.
    auto i = dict_find(d, key);
    WriteBorrow w(d.borrow);
    if (!w.ok()) return container_busy();
    if (i) {
      std::swap(d.items[*i].second, value);
    } else {
      d.items.emplace_back(key, std::move(value));
      index_appended(d);
    }
    return {};
  }
  return no_item_assignment();
}

PyResult get_slice(const PyValue& seq, std::optional<std::int64_t> start,
                   std::optional<std::int64_t> stop, std::optional<std::int64_t> step) {
  if (seq.is_str()) return text_slice(seq, start, stop, step);
  auto values = iterate_values(seq);
  if (!values) return Fail(values.error());
  auto n = static_cast<std::int64_t>(values->size());
  if (start && *start < 0) *start += n;
  if (stop && *stop < 0) *stop += n;
  std::int64_t s = step.value_or(1);
  if (s == 0) return slice_step_zero();
  std::vector<PyValue> taken;
  slice_positions(n, start, stop, s, [&](std::size_t i) { taken.push_back(std::move((*values)[i])); });
  if (seq.is_tuple()) return make_tuple(std::move(taken));
  return make_list(std::move(taken));
}

Expected<bool> op_contains(const PyValue& container, const PyValue& item) {
  if (container.is_str()) {
    if (!item.is_str()) return str_required();
    return container.str().find(item.str()) != std::string::npos;
  }
  if (container.is_dict()) return dict_find(container.dict(), item).has_value();
  auto values = iterate_values(container);
  if (!values) return Fail(values.error());
  for (const auto& v : *values) {
    if (value_eq(v, item)) return true;
  }
  return false;
}

std::optional<PyValue> ForIter::next() {
  if (list_.is_list()) {
    ListBox& l = list_.list();
    ReadBorrow r(l.borrow);
    std::uint64_t i = index_++;
    if (i < l.items.size()) return l.items[i];
    return std::nullopt;
  }
  if (index_ < values_.size()) return std::move(values_[index_++]);
  return std::nullopt;
}

Expected<ForIter> iter_start(const PyValue& v) {
  if (v.is_list()) return ForIter::live(v);
  auto values = iterate_values(v);
  if (!values) return Fail(values.error());
  return ForIter::owned(std::move(*values));
}

}  // namespace py
