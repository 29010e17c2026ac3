/*
 * Gives the heap's free pages back to the system with malloc_trim and counts each call for dxtest.
 */
#include "platform/memory.h"

#include <malloc.h>

#include <atomic>

namespace {
std::atomic<unsigned> g_releases{0};
}  // namespace

namespace platform {

void releaseFreeMemory() {
  malloc_trim(0);
  ++g_releases;
}

}  // namespace platform

namespace dxtest {
unsigned freeMemoryReleases() { return g_releases; }
}  // namespace dxtest
