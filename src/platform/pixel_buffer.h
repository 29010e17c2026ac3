// Decoded pixels in buffers of their own. A picture is decoded on a loading
// thread and its pixels are let go on the main thread once the texture holds
// them, so in the allocator's pools they left holes of every size between the
// battle's longer-lived blocks; the next battle's pictures seldom fit them,
// the pools grew with every battle, and the freed pages stayed resident.
// A large buffer is mapped straight from the system instead and given back
// whole when it is freed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

namespace platform {

#if defined(__SANITIZE_ADDRESS__)
#define BRINDLEWICK_PIXELS_ON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRINDLEWICK_PIXELS_ON_HEAP 1
#endif
#endif

// Buffers from this size up are mapped (a 128 x 128 picture and larger);
// smaller ones come from the heap. Under AddressSanitizer every buffer comes
// from the heap, where a decoder reading or writing past a picture is caught.
#ifdef BRINDLEWICK_PIXELS_ON_HEAP
constexpr bool kPixelsMapped = false;
#else
constexpr bool kPixelsMapped = true;
#endif
constexpr size_t kMappedPixelBytes = kPixelsMapped ? size_t{64} << 10 : std::numeric_limits<size_t>::max();

void* mapPixels(size_t bytes);  // throws std::bad_alloc
void unmapPixels(void* p, size_t bytes) noexcept;
// Buffers mapped now (a test hook).
long mappedPixelBuffers();

template <class T>
struct PixelAllocator {
  using value_type = T;
  PixelAllocator() noexcept = default;
  template <class U>
  PixelAllocator(const PixelAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    if (n > std::numeric_limits<size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    const size_t bytes = n * sizeof(T);
    if (bytes >= kMappedPixelBytes) return static_cast<T*>(mapPixels(bytes));
    return static_cast<T*>(::operator new(bytes));
  }
  void deallocate(T* p, size_t n) noexcept {
    const size_t bytes = n * sizeof(T);
    if (bytes >= kMappedPixelBytes)
      unmapPixels(p, bytes);
    else
      ::operator delete(p);
  }
  template <class U>
  bool operator==(const PixelAllocator<U>&) const noexcept {
    return true;
  }
};

// 0xAARRGGBB pixels, row by row.
using PixelBuffer = std::vector<uint32_t, PixelAllocator<uint32_t>>;

}  // namespace platform
