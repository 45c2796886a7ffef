// The model library's front: its registry row and its one-time initialisation, which loads the
// embedded model pack and stores the native dispatcher in it.
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/core/pack.hpp"

namespace cmb {

inline constexpr std::string_view kModelId = "cell_molecular_biology";

// The registry row: id, the accessor of the loaded model, the model display JSON text.
struct ModelEntry {
  std::string_view id;
  const engine::ModelPack& (*accessor)();
  std::string_view display;
};

const ModelEntry& model_entry();

// Makes sure the model exists; the first caller loads it, callers meanwhile wait.
void model_once_force();
// The loaded model (loading it first when needed). Never freed.
const engine::ModelPack& get_model();

// The embedded documents.
std::string_view model_pack_text();
std::string_view model_display_text();

// How many times the pack was loaded in this process (1 after first use).
std::size_t model_load_count();

}  // namespace cmb
