// Storage for figure pixels. A figure at the window's scale is a few megabytes; memory fresh from
// the system costs a page fault on the first touch of every 4 KiB page, which cost more than
// drawing the figure itself. Freed buffers of that size are therefore kept for the next figure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace desktop {

// Buffers below this size come from the ordinary heap and are not kept.
inline constexpr std::size_t kKeptPixelBlockMin = 256u * 1024u;
// At most this many bytes of freed buffers are kept, process-wide.
inline constexpr std::size_t kKeptPixelBytesMax = 64u * 1024u * 1024u;

// A buffer of `bytes` (aligned for any scalar), a kept one of exactly that size when there is one.
void* acquire_pixel_block(std::size_t bytes);
// Gives back a buffer from acquire_pixel_block with the size it was asked for.
void release_pixel_block(void* block, std::size_t bytes) noexcept;
// Bytes of freed buffers kept now.
std::size_t kept_pixel_bytes();

template <typename T>
struct PixelAllocator {
  using value_type = T;
  PixelAllocator() = default;
  template <typename U>
  PixelAllocator(const PixelAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(acquire_pixel_block(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { release_pixel_block(p, n * sizeof(T)); }
  friend bool operator==(const PixelAllocator&, const PixelAllocator&) noexcept { return true; }
};

using PixelBytes = std::vector<std::uint8_t, PixelAllocator<std::uint8_t>>;

}  // namespace desktop
