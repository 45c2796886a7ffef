// Indexing, slicing, membership and iteration.
#include "engine/runtime/subscript.hpp"

#include <algorithm>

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

// Position of the first pair whose key equals `key`, read under a reader borrow. Text keys are
// compared in place; every other pair goes through value_eq.
std::optional<std::size_t> dict_find(DictBox& d, const PyValue& key) {
  ReadBorrow r(d.borrow);
  if (key.is_str()) {
    for (std::size_t i = 0; i < d.items.size(); ++i) {
      const PyValue& k = d.items[i].first;
      if (k.is_str() ? str_equal(k, key) : value_eq(k, key)) return i;
    }
    return std::nullopt;
  }
  for (std::size_t i = 0; i < d.items.size(); ++i) {
    if (value_eq(d.items[i].first, key)) return i;
  }
  return std::nullopt;
}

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
