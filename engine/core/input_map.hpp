// The coerced inputs handed to a model's native code, by input symbol.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/base/typed_input.hpp"

namespace engine {

// A request carries a handful of inputs, so the symbols are kept in a flat list in the order
// first inserted and searched in turn: cheaper than hashing every symbol on every lookup, and
// one allocation for the whole map.
class InputMap {
 public:
  using value_type = std::pair<std::string, TypedInput>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  InputMap() = default;
  InputMap(std::initializer_list<value_type> entries) {
    entries_.reserve(entries.size());
    for (const value_type& e : entries) insert_or_assign(e.first, e.second);
  }

  iterator find(std::string_view symbol) { return std::ranges::find(entries_, symbol, &value_type::first); }
  const_iterator find(std::string_view symbol) const { return std::ranges::find(entries_, symbol, &value_type::first); }
  bool contains(std::string_view symbol) const { return find(symbol) != end(); }
  const TypedInput& at(std::string_view symbol) const {
    const_iterator it = find(symbol);
    if (it == end()) throw std::out_of_range("no input " + std::string(symbol));
    return it->second;
  }

  // Inserts or replaces; a replaced symbol keeps its place. The value is built in place from
  // what it is made of (a double, a text, a list). True when the symbol is new.
  template <class Value>
  bool insert_or_assign(std::string_view symbol, Value&& value) {
    if (iterator it = find(symbol); it != entries_.end()) {
      it->second = std::forward<Value>(value);
      return false;
    }
    entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(symbol),
                          std::forward_as_tuple(std::forward<Value>(value)));
    return true;
  }
  void reserve(std::size_t n) { entries_.reserve(n); }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

 private:
  std::vector<value_type> entries_;
};

}  // namespace engine
