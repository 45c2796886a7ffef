// One request input after coercion by its input type; what the model's procedures receive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

struct Edge {
  std::string from;
  std::string to;
  std::optional<double> weight;
};

// Tag order is part of the contract: number, integer, text, boolean, vector, matrix, edges.
using TypedInput = std::variant<double, std::int64_t, std::string, bool, std::vector<double>,
                                std::vector<std::vector<double>>, std::vector<Edge>>;

enum class TypedInputTag { Number, Integer, Text, Boolean, Vector, Matrix, Edges };

inline TypedInputTag tag_of(const TypedInput& v) { return static_cast<TypedInputTag>(v.index()); }

}  // namespace engine
