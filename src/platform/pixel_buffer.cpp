/*
 * Maps large pixel buffers as private anonymous pages and unmaps them, rounding each length up to
 * whole pages both times, and counts the buffers mapped now.
 */
#include "platform/pixel_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>

namespace platform {

namespace {

std::atomic<long> g_mapped{0};

size_t pageRounded(size_t bytes) {
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // With 4096-byte pages, 70000 bytes round up to 73728.
  return (bytes + page - 1) / page * page;
}

}  // namespace

void* mapPixels(size_t bytes) {
  void* p = mmap(nullptr, pageRounded(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  ++g_mapped;
  return p;
}

void unmapPixels(void* p, size_t bytes) noexcept {
  if (!p) return;
  munmap(p, pageRounded(bytes));
  --g_mapped;
}

long mappedPixelBuffers() { return g_mapped; }

}  // namespace platform
