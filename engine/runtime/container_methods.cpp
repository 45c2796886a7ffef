// The methods of List, Tuple, Dict and Set values. Lookups are linear scans with value_eq, but
// a dict's keys are found as a subscript finds them (dict_find). Arguments are checked and
// iterables materialised before a receiver is borrowed for writing, so a container may be
// passed to its own mutating method.
#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "engine/runtime/compare.hpp"
#include "engine/runtime/method_errors.hpp"
#include "engine/runtime/methods.hpp"
#include "engine/runtime/methods_impl.hpp"
#include "engine/runtime/repr.hpp"
#include "engine/runtime/subscript.hpp"

namespace py::methods {
namespace {

using Args = std::span<const PyValue>;
using Values = std::vector<PyValue>;

// Returns the first index whose element equals v by value_eq.
std::optional<std::size_t> position_of(const Values& xs, const PyValue& v) {
  for (std::size_t i = 0; i < xs.size(); ++i) {
    if (value_eq(xs[i], v)) return i;
  }
  return std::nullopt;
}

bool present(const Values& xs, const PyValue& v) { return position_of(xs, v).has_value(); }

PyValue size_value(std::size_t n) { return PyValue::from_int(static_cast<std::int64_t>(n)); }

// --- List and Tuple ---------------------------------------------------------------------------

PyResult sequence_index_count(const PyValue& self, std::string_view name, Args args, bool is_index) {
  // The receiver is scanned through a materialised copy of its items. index reports not_in_list
  // for a missing value. count sums the matches.
  auto x = method_arg(args, 0, name);
  if (!x) return x;
  auto items = iterate_values(self);
  if (!items) return Fail(items.error());
  if (is_index) {
    if (auto i = position_of(*items, *x)) return size_value(*i);
    return not_in_list(value_repr(*x));
  }
  std::size_t count = 0;
  for (const PyValue& item : *items) count += value_eq(item, *x) ? 1 : 0;
  return size_value(count);
}

// The order of the enumerators must match kListNames, because the index find_name returns is cast
// straight to this enum.
enum class ListMethod {
  Index, Count, Pop, Add, Copy, Clear, Append, Extend, Insert, Remove, Update, Popleft, Reverse, Discard,
};
constexpr std::array<std::string_view, 14> kListNames = {
    "index", "count", "pop", "add", "copy", "clear", "append",
    "extend", "insert", "remove", "update", "popleft", "reverse", "discard",
};

// Runs change(items) under the list's writer borrow.
template <class F>
PyResult write_list(const PyValue& self, F change) {
  ListBox& box = self.list();
  // A write borrow that cannot be taken, for example while the list is already borrowed, returns
  // container_busy without calling change.
  WriteBorrow w(box.borrow);
  if (!w.ok()) return container_busy();
  return change(box.items);
}

std::size_t list_size(const PyValue& self) {
  ReadBorrow r(self.list().borrow);
  return self.list().items.size();
}

PyResult list_pop(const PyValue& self, Args args) {
  // Negative indexes count from the end. With a length of 3, pop(-1) removes index 2, and pop(-4)
  // maps to -1, which gives index_error.
  const std::size_t len = list_size(self);
  if (len == 0) return index_error();
  std::size_t at = len - 1;
  if (!args.empty()) {
    auto i = require_int(args[0]);
    if (!i) return Fail(i.error());
    const std::int64_t n = static_cast<std::int64_t>(len);
    const std::int64_t k = *i < 0 ? *i + n : *i;
    if (k < 0 || k >= n) return index_error();
    at = static_cast<std::size_t>(k);
  }
  return write_list(self, [&](Values& items) -> PyResult {
    PyValue out = std::move(items[at]);
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
    return out;
  });
}

PyResult list_remove(const PyValue& self, Args args, bool must_exist, std::string_view name) {
  auto x = method_arg(args, 0, name);
  if (!x) return x;
  auto items = iterate_values(self);
  if (!items) return Fail(items.error());
  // The position is found in a copy, and the element at that same index is then erased from the
  // live list.
  auto at = position_of(*items, *x);
  if (!at) {
    if (must_exist) return list_remove_absent();
    return PyValue::none();
  }
  return write_list(self, [&](Values& live) -> PyResult {
    live.erase(live.begin() + static_cast<std::ptrdiff_t>(*at));
    return PyValue::none();
  });
}

PyResult list_method_impl(const PyValue& self, ListMethod m, std::string_view name, Args args) {
  switch (m) {
    case ListMethod::Index: return sequence_index_count(self, name, args, true);
    case ListMethod::Count: return sequence_index_count(self, name, args, false);
    case ListMethod::Append: {
      auto x = method_arg(args, 0, name);
      if (!x) return x;
      return write_list(self, [&](Values& items) -> PyResult {
        // The value is moved into the list while the write borrow is held.
        items.push_back(std::move(*x));
        return PyValue::none();
      });
    }
    case ListMethod::Extend: {
      auto x = method_arg(args, 0, name);
      if (!x) return x;
      // The argument is materialised before the write borrow is taken, so extending a list with
      // itself doubles it: [1, 2] becomes [1, 2, 1, 2].
      auto more = iterate_values(*x);
      if (!more) return Fail(more.error());
      return write_list(self, [&](Values& items) -> PyResult {
        items.insert(items.end(), more->begin(), more->end());
        return PyValue::none();
      });
    }
    case ListMethod::Insert: {
      auto i = method_arg(args, 0, name);
      if (!i) return i;
      auto at = require_int(*i);
      if (!at) return Fail(at.error());
      const auto len = static_cast<std::int64_t>(list_size(self));
      // The position is clamped, not rejected. With a length of 3, insert(-10, x) goes to 0 and
      // insert(10, x) goes to 3. The index is checked before the value argument is fetched.
      const std::int64_t pos = *at < 0 ? std::max<std::int64_t>(*at + len, 0) : std::min(*at, len);
      auto x = method_arg(args, 1, name);
      if (!x) return x;
      return write_list(self, [&](Values& items) -> PyResult {
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(pos), std::move(*x));
        return PyValue::none();
      });
    }
    case ListMethod::Pop: return list_pop(self, args);
    case ListMethod::Popleft: {
      // Popleft on an empty list gives index_error before any write borrow is taken.
      if (list_size(self) == 0) return index_error();
      return write_list(self, [&](Values& items) -> PyResult {
        PyValue out = std::move(items.front());
        items.erase(items.begin());
        return out;
      });
    }
    case ListMethod::Remove: return list_remove(self, args, true, name);
    case ListMethod::Discard: return list_remove(self, args, false, name);
    case ListMethod::Add: {
      auto x = method_arg(args, 0, name);
      if (!x) return x;
      auto items = iterate_values(self);
      if (!items) return Fail(items.error());
      // An element already present by value_eq leaves the list unchanged.
      if (present(*items, *x)) return PyValue::none();
      return write_list(self, [&](Values& live) -> PyResult {
        live.push_back(std::move(*x));
        return PyValue::none();
      });
    }
    case ListMethod::Update: {
      auto x = method_arg(args, 0, name);
      if (!x) return x;
      auto more = iterate_values(*x);
      if (!more) return Fail(more.error());
      auto result = iterate_values(self);
      if (!result) return Fail(result.error());
      const std::size_t before = result->size();
      // Values are deduplicated against both the existing items and earlier arguments. For
      // example, [1, 2] updated with [2, 3, 3] gives [1, 2, 3].
      for (PyValue& v : *more) {
        if (!present(*result, v)) result->push_back(std::move(v));
      }
      return write_list(self, [&](Values& live) -> PyResult {
        // Only the new tail past `before` is moved into the live list.
        live.insert(live.end(), std::make_move_iterator(result->begin() + static_cast<std::ptrdiff_t>(before)),
                    std::make_move_iterator(result->end()));
        return PyValue::none();
      });
    }
    case ListMethod::Clear:
      return write_list(self, [](Values& items) -> PyResult {
        items.clear();
        return PyValue::none();
      });
    case ListMethod::Copy: {
      auto items = iterate_values(self);
      if (!items) return Fail(items.error());
      // The copy is a new list holding the same element values.
      return make_list(std::move(*items));
    }
    case ListMethod::Reverse:
      return write_list(self, [](Values& items) -> PyResult {
        std::reverse(items.begin(), items.end());
        return PyValue::none();
      });
  }
  // Reached only when m is not one of the enumerators.
  return unknown_method(name);
}

// --- Dict ---------------------------------------------------------------------------------------

enum class DictMethod { Pop, Get, Copy, Keys, Clear, Items, Values, Update };
// The order must match DictMethod, because found indexes are cast to it.
constexpr std::array<std::string_view, 8> kDictNames = {"pop", "get", "copy", "keys", "clear", "items", "values", "update"};

std::vector<PyPair> dict_snapshot(const PyValue& d) {
  ReadBorrow r(d.dict().borrow);
  // The pairs are copied while the read borrow is held.
  return d.dict().items;
}

std::optional<std::size_t> key_position(const std::vector<PyPair>& pairs, const PyValue& key) {
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (value_eq(pairs[i].first, key)) return i;
  }
  return std::nullopt;
}

template <class F>
PyResult write_dict(const PyValue& self, F change) {
  DictBox& box = self.dict();
  WriteBorrow w(box.borrow);
  if (!w.ok()) return container_busy();
  // dict_keys_changed runs on every successful write, before change is applied, including pop and
  // clear.
  dict_keys_changed(box);
  return change(box.items);
}

PyResult dict_method_impl(const PyValue& self, DictMethod m, std::string_view name, Args args) {
  switch (m) {
    case DictMethod::Get: {
      auto key = method_arg(args, 0, name);
      if (!key) return key;
      DictBox& box = self.dict();
      // The key is found by dict_find, and the value is read under a read borrow. A missing key
      // returns args[1] or None.
      if (auto at = dict_find(box, *key)) {
        ReadBorrow r(box.borrow);
        return box.items[*at].second;
      }
      return args.size() >= 2 ? args[1] : PyValue::none();
    }
    case DictMethod::Pop: {
      auto key = method_arg(args, 0, name);
      if (!key) return key;
      auto at = dict_find(self.dict(), *key);
      if (!at) {
        // A missing key with a default returns the default. Without a default it is a key_error.
        if (args.size() >= 2) return args[1];
        return key_error(value_repr(*key));
      }
      return write_dict(self, [&](std::vector<PyPair>& live) -> PyResult {
        PyValue out = std::move(live[*at].second);
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(*at));
        return out;
      });
    }
    case DictMethod::Keys:
    case DictMethod::Values:
    case DictMethod::Items: {
      // All three return new lists built from a snapshot, not views. Items yields (key, value)
      // tuples.
      const auto pairs = dict_snapshot(self);
      Values out;
      out.reserve(pairs.size());
      for (const auto& [k, v] : pairs) {
        if (m == DictMethod::Keys) out.push_back(k);
        else if (m == DictMethod::Values) out.push_back(v);
        else out.push_back(make_tuple({k, v}));
      }
      return make_list(std::move(out));
    }
    case DictMethod::Update: {
      auto other = method_arg(args, 0, name);
      if (!other) return other;
      if (!other->is_dict()) return dict_update_non_dict();
      // The argument's pairs are read first, so a Dict updated from itself is no conflict.
      const auto incoming = dict_snapshot(*other);
      auto merged = dict_snapshot(self);
      for (const auto& [k, v] : incoming) {
        // An existing key keeps its position and takes the new value. New keys are appended. For
        // example, {a: 1} updated with {a: 2, b: 3} gives {a: 2, b: 3}.
        if (auto at = key_position(merged, k)) merged[*at].second = v;
        else merged.emplace_back(k, v);
      }
      return write_dict(self, [&](std::vector<PyPair>& live) -> PyResult {
        // The whole pair vector is replaced under one write borrow.
        live = std::move(merged);
        return PyValue::none();
      });
    }
    case DictMethod::Copy: return make_dict(dict_snapshot(self));
    case DictMethod::Clear:
      return write_dict(self, [](std::vector<PyPair>& live) -> PyResult {
        live.clear();
        return PyValue::none();
      });
  }
  return unknown_method(name);
}

// --- Set ----------------------------------------------------------------------------------------

enum class SetMethod {
  // The order must match kSetNames, because find_name's index is cast to this enum.
  Pop, Copy, Clear, Union, Update, Issubset, Isdisjoint, Difference, Issuperset, Intersection,
  DifferenceUpdate, IntersectionUpdate, SymmetricDifference,
};
constexpr std::array<std::string_view, 13> kSetNames = {
    "pop", "copy", "clear", "union", "update", "issubset", "isdisjoint", "difference", "issuperset",
    "intersection", "difference_update", "intersection_update", "symmetric_difference",
};

template <class F>
PyResult write_set(const PyValue& self, F change) {
  SetBox& box = self.set();
  WriteBorrow w(box.borrow);
  if (!w.ok()) return container_busy();
  return change(box.items);
}

// Replaces the whole contents under the write borrow.
PyResult store_set(const PyValue& self, Values content) {
  return write_set(self, [&](Values& live) -> PyResult {
    live = std::move(content);
    return PyValue::none();
  });
}

// Elements of mine kept when `keep(present in argument)` holds for every (or, with any, some)
// argument.
Values filter_snapshot(const Values& mine, const std::vector<Values>& others, bool keep_present) {
  // For example, mine {1, 2, 3} with others [[2], [2, 3]] keeps {2} when keep_present is true and
  // {1} when it is false. With no others, every element is kept.
  Values out;
  for (const PyValue& v : mine) {
    bool keep = true;
    for (const Values& other : others) {
      if (present(other, v) != keep_present) {
        keep = false;
        break;
      }
    }
    if (keep) out.push_back(v);
  }
  return out;
}

PyResult set_add_remove(const PyValue& self, std::string_view name, Args args, const Values& snapshot) {
  auto x = method_arg(args, 0, name);
  if (!x) return x;
  auto at = position_of(snapshot, *x);
  // The mode is chosen by name. add appends only an absent value. remove reports key_error for a
  // missing value. discard returns None for a missing value.
  if (name == "add") {
    if (at) return PyValue::none();
    return write_set(self, [&](Values& live) -> PyResult {
      live.push_back(std::move(*x));
      return PyValue::none();
    });
  }
  if (!at) {
    if (name == "remove") return key_error(value_repr(*x));
    return PyValue::none();
  }
  return write_set(self, [&](Values& live) -> PyResult {
    // The index found in the snapshot is erased from the live set.
    live.erase(live.begin() + static_cast<std::ptrdiff_t>(*at));
    return PyValue::none();
  });
}

PyResult set_method_impl(const PyValue& self, SetMethod m, std::string_view name,
                         const Values& snapshot, std::vector<Values>& others) {
  switch (m) {
    case SetMethod::Pop: {
      // Pop removes and returns the first stored element.
      if (snapshot.empty()) return pop_from_empty_set();
      return write_set(self, [&](Values& live) -> PyResult {
        PyValue out = std::move(live.front());
        live.erase(live.begin());
        return out;
      });
    }
    case SetMethod::Clear: return store_set(self, {});
    case SetMethod::Copy: return make_set(snapshot);
    case SetMethod::Union:
    case SetMethod::Update: {
      Values out = snapshot;
      // Every argument's values are appended in order, skipping any already present in the result.
      for (Values& other : others) {
        for (PyValue& v : other) {
          if (!present(out, v)) out.push_back(std::move(v));
        }
      }
      if (m == SetMethod::Union) return make_set(std::move(out));
      return store_set(self, std::move(out));
    }
    // With no arguments, intersection and difference keep every element.
    case SetMethod::Intersection: return make_set(filter_snapshot(snapshot, others, true));
    case SetMethod::IntersectionUpdate: return store_set(self, filter_snapshot(snapshot, others, true));
    case SetMethod::Difference: return make_set(filter_snapshot(snapshot, others, false));
    case SetMethod::DifferenceUpdate: return store_set(self, filter_snapshot(snapshot, others, false));
    case SetMethod::SymmetricDifference: {
      if (others.empty()) return missing_method_argument(name);
      // Only the first argument is used. It is deduplicated because it may be any iterable, so {1,
      // 2} with [2, 3, 3] gives {1, 3}.
      const Values other = distinct_values(std::move(others[0]));
      Values out;
      for (const PyValue& v : snapshot) {
        if (!present(other, v)) out.push_back(v);
      }
      for (const PyValue& v : other) {
        if (!present(snapshot, v)) out.push_back(v);
      }
      return make_set(std::move(out));
    }
    case SetMethod::Issubset:
    case SetMethod::Isdisjoint:
    case SetMethod::Issuperset: {
      // Only the first argument is read. An empty snapshot makes issubset and isdisjoint true.
      if (others.empty()) return missing_method_argument(name);
      const Values& other = others[0];
      bool result = true;
      if (m == SetMethod::Issuperset) {
        for (const PyValue& v : other) result = result && present(snapshot, v);
      } else {
        const bool want = m == SetMethod::Issubset;
        // For issubset, every element must be present in the other. For isdisjoint, every element
        // must be absent from it.
        for (const PyValue& v : snapshot) result = result && present(other, v) == want;
      }
      return PyValue::boolean(result);
    }
  }
  return unknown_set_method(name);
}

}  // namespace

PyResult list_method(const PyValue& self, std::string_view name, std::span<const PyValue> args) {
  const std::size_t found = find_name(kListNames, name);
  // find_name signals an unknown name by returning the table size.
  if (found == kListNames.size()) return unknown_method(name);
  return list_method_impl(self, static_cast<ListMethod>(found), name, args);
}

PyResult tuple_method(const PyValue& self, std::string_view name, std::span<const PyValue> args) {
  // Tuples support only index and count.
  if (name == "index") return sequence_index_count(self, name, args, true);
  if (name == "count") return sequence_index_count(self, name, args, false);
  return unknown_method(name);
}

PyResult dict_method(const PyValue& self, std::string_view name, std::span<const PyValue> args) {
  const std::size_t found = find_name(kDictNames, name);
  if (found == kDictNames.size()) return unknown_method(name);
  return dict_method_impl(self, static_cast<DictMethod>(found), name, args);
}

PyResult set_method(const PyValue& self, std::string_view name, std::span<const PyValue> args) {
  // The snapshot is taken first. add, remove and discard use only it and their single argument.
  auto snapshot = iterate_values(self);
  if (!snapshot) return Fail(snapshot.error());
  if (name == "add" || name == "remove" || name == "discard") return set_add_remove(self, name, args, *snapshot);
  std::vector<Values> others;
  others.reserve(args.size());
  // Every argument is materialised before the name is looked up, so a non-iterable argument fails
  // even for an unknown method name.
  for (const PyValue& a : args) {
    auto items = iterate_values(a);
    if (!items) return Fail(items.error());
    others.push_back(std::move(*items));
  }
  const std::size_t found = find_name(kSetNames, name);
  if (found == kSetNames.size()) return unknown_set_method(name);
  return set_method_impl(self, static_cast<SetMethod>(found), name, *snapshot, others);
}

}  // namespace py::methods
