/*
 * Checks InputMap as an ordered map from symbol to input value. A symbol keeps the place of its
 * first insertion while insert_or_assign replaces its value, and find, contains and at match only
 * the exact, case-sensitive symbol.
 */
#include "engine/core/input_map.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
namespace {

std::string symbols_in_order(const InputMap& map) {
  std::string out;
  // Appending each symbol with a semicolon turns the iteration order into one string, such as
  // "b;a;c;".
  for (const auto& [symbol, value] : map) out += symbol + ";";
  return out;
}

TEST(InputMap, KeepsFirstPlacesTakesLastValuesAndFindsByExactSymbol) {
  InputMap map{{"b", 1.0}, {"a", std::string("text")}};
  map.insert_or_assign("c", std::vector<double>{1, 2});
  map.insert_or_assign("b", 2.0);  // replaced where it stands
  // A replacement may change the value's type: a held text becomes an int64.
  map.insert_or_assign(std::string("a"), std::int64_t{7});
  EXPECT_EQ(symbols_in_order(map), "b;a;c;");
  EXPECT_EQ(map.size(), 3u);
  EXPECT_EQ(std::get<double>(map.at("b")), 2.0);
  EXPECT_EQ(std::get<std::int64_t>(map.at("a")), 7);
  EXPECT_EQ(std::get<std::vector<double>>(map.find("c")->second).size(), 2u);
  // Symbols are compared whole and by case.
  for (const char* absent : {"B", "", "bb", "c "}) {
    EXPECT_FALSE(map.contains(absent)) << absent;
    EXPECT_EQ(map.find(absent), map.end()) << absent;
    EXPECT_THROW((void)map.at(absent), std::out_of_range) << absent;
  }
  EXPECT_TRUE(InputMap{}.empty());
}

}  // namespace
}  // namespace engine
