#include "desktop/pixels.hpp"

#include <algorithm>
#include <mutex>
#include <new>
#include <utility>

namespace desktop {
namespace {

struct KeptBlocks {
  std::mutex mutex;
  std::vector<std::pair<void*, std::size_t>> blocks;  // oldest first
  std::size_t bytes = 0;
};

// Never destroyed: figures may still be freed while the process ends.
KeptBlocks& kept() {
  static KeptBlocks* k = new KeptBlocks;
  return *k;
}

}  // namespace

void* acquire_pixel_block(std::size_t bytes) {
  if (bytes >= kKeptPixelBlockMin) {
    KeptBlocks& k = kept();
    std::lock_guard lock(k.mutex);
    // The newest first: its pages are the likeliest still to be in the caches.
    for (auto it = k.blocks.rbegin(); it != k.blocks.rend(); ++it) {
      if (it->second != bytes) continue;
      void* block = it->first;
      k.blocks.erase(std::next(it).base());
      k.bytes -= bytes;
      return block;
    }
  }
  return ::operator new(bytes);
}

void release_pixel_block(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (bytes >= kKeptPixelBlockMin && bytes <= kKeptPixelBytesMax) {
    KeptBlocks& k = kept();
    {
      std::lock_guard lock(k.mutex);
      try {
        k.blocks.emplace_back(block, bytes);
        k.bytes += bytes;
        block = nullptr;
      } catch (const std::bad_alloc&) {
        // Not kept: freed below.
      }
      // Over the limit, the oldest go: sizes no longer drawn leave the store in time.
      while (k.bytes > kKeptPixelBytesMax && !k.blocks.empty()) {
        ::operator delete(k.blocks.front().first);
        k.bytes -= k.blocks.front().second;
        k.blocks.erase(k.blocks.begin());
      }
    }
  }
  if (block) ::operator delete(block);
}

std::size_t kept_pixel_bytes() {
  KeptBlocks& k = kept();
  std::lock_guard lock(k.mutex);
  return k.bytes;
}

}  // namespace desktop
