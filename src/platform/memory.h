// Memory the heap holds free, given back to the system between scenes.
#pragma once

namespace platform {

// Gives the pages the heap holds free back to the system, in every pool
// (the loading threads have pools of their own). The heap keeps what it
// frees for later and returns only the free end of a pool, so after a scene
// is deleted the free pages between the blocks still alive stay resident,
// and a session of many battles grew with each one. Called when a scene is
// replaced; it costs a walk over the pools' free blocks.
void releaseFreeMemory();

}  // namespace platform

namespace dxtest {
// Times releaseFreeMemory ran since the process started.
unsigned freeMemoryReleases();
}  // namespace dxtest
