/*
 * Loads the embedded model pack at most once per process and keeps it for the rest of the process.
 * get_model takes the published pointer when it is set and otherwise goes through
 * model_once_force, whose call_once runs model_init.
 */
#include "model/core/model.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "engine/base/embed.hpp"
#include "model/core/dispatch.hpp"
#include "model/core/wrapper.hpp"

namespace cmb {

namespace {

std::once_flag g_once;
std::atomic<const engine::ModelPack*> g_model{nullptr};
std::atomic<std::size_t> g_loads{0};

// Loading the bundled pack cannot fail in a sound build; a failure stops the program.
void model_init() {
  // The count rises before parsing, so it counts load attempts.
  g_loads.fetch_add(1, std::memory_order_relaxed);
  auto pack = engine::load_pack(model_pack_text());
  if (!pack) {
    std::string line = "the bundled model data is valid: ";
    append_quoted_debug(line, pack.error());
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::abort();
  }
  pack->native = &native_dispatch;
  // The release store pairs with the acquire loads, so a reader that sees the pointer also sees
  // the pack with its native entry set.
  g_model.store(new engine::ModelPack(std::move(*pack)), std::memory_order_release);
}

}  // namespace

std::string_view model_pack_text() { return OV_EMBEDDED(model_pack); }
std::string_view model_display_text() { return OV_EMBEDDED(model_display); }

void model_once_force() {
  // Once the pack is published, this check skips call_once entirely.
  if (g_model.load(std::memory_order_acquire) != nullptr) return;
  std::call_once(g_once, model_init);
}

const engine::ModelPack& get_model() {
  const engine::ModelPack* m = g_model.load(std::memory_order_acquire);
  if (m == nullptr) {
    model_once_force();
    m = g_model.load(std::memory_order_acquire);
  }
  return *m;
}

const ModelEntry& model_entry() {
  static const ModelEntry entry{kModelId, &get_model, model_display_text()};
  return entry;
}

std::size_t model_load_count() { return g_loads.load(std::memory_order_relaxed); }

}  // namespace cmb
