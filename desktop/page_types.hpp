// The records of an open capability page.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/display_data.hpp"
#include "desktop/form.hpp"
#include "desktop/results.hpp"

namespace cmb {
struct ModelEntry;
}

namespace desktop {

// A figure ready for display. The texture is created on the user-interface thread.
struct FigureTexture {
  FigureRaster raster;
  unsigned texture = 0;  // 0 until figures are uploaded
};

struct CapabilityPage {
  CapabilityPage() = default;
  ~CapabilityPage();  // frees the figure textures
  CapabilityPage(const CapabilityPage&) = delete;
  CapabilityPage& operator=(const CapabilityPage&) = delete;

  std::string_view model_id;  // refers to static text
  std::string key;
  std::string name;
  std::string topic;
  CapabilityForm form;
  std::optional<ComputeResult> result;
  const cmb::ModelEntry* entry = nullptr;  // the model's registry row, never freed
  const CapData* cap_data = nullptr;       // shared display data, never freed
  std::vector<FigureTexture> textures;
  bool textures_dark = false;
  bool busy = false;
};

}  // namespace desktop
