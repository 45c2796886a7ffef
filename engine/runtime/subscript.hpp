// Subscripts obj[key], item assignment obj[key] = value, slices obj[start:stop:step], membership
// `x in y` and the for loop. Keys and elements are found with value_eq; positions in texts count
// code points.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/runtime/value.hpp"

namespace py {

PyResult get_item(const PyValue& obj, const PyValue& key);
// obj[key] for a text key, as get_item(obj, make_str(key)); a dict is searched without
// making the key.
PyResult get_text_item(const PyValue& obj, std::string_view key);
Status set_item(const PyValue& obj, const PyValue& key, PyValue value);
PyResult get_slice(const PyValue& seq, std::optional<std::int64_t> start,
                   std::optional<std::int64_t> stop, std::optional<std::int64_t> step);
Expected<bool> op_contains(const PyValue& container, const PyValue& item);

// Position of the pair of d whose key equals `key` (value_eq), read under a reader borrow. A
// large dict of text keys is searched through its index.
std::optional<std::size_t> dict_find(DictBox& d, const PyValue& key);
// The same for a text key, without making it as a value.
std::optional<std::size_t> dict_find_text(DictBox& d, std::string_view key);
// Drops the key index of d; called by whatever removes, reorders or replaces its keys.
void dict_keys_changed(DictBox& d) noexcept;

// The state of one for loop. A List is walked live (appends during the loop are seen); every
// other iterable is copied when the loop starts.
class ForIter {
 public:
  static ForIter live(PyValue list) {
    ForIter it;
    it.list_ = std::move(list);
    return it;
  }
  static ForIter owned(std::vector<PyValue> values) {
    ForIter it;
    it.values_ = std::move(values);
    return it;
  }
  std::optional<PyValue> next();

 private:
  ForIter() = default;
  PyValue list_;  // None in the owned form
  std::vector<PyValue> values_;
  std::uint64_t index_ = 0;
};

Expected<ForIter> iter_start(const PyValue& v);
inline std::optional<PyValue> iter_next(ForIter& it) { return it.next(); }

}  // namespace py
