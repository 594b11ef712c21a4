/*
 * Supplies page memory from the Windows virtual memory calls through one shared object that lives
 * in Platform.
 */
#include "call/PageMemory.h"

#include <windows.h>

namespace {

// Asked once: the system's figures do not change while it runs.
const SYSTEM_INFO& SystemFigures() {
  static const SYSTEM_INFO figures = [] {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    return system;
  }();
  return figures;
}

class VirtualPageMemory final : public PageMemoryApi {
 public:
  std::size_t PageSize() override { return SystemFigures().dwPageSize; }
  std::size_t AllocationGranularity() override { return SystemFigures().dwAllocationGranularity; }
  void* AllocatePages(std::size_t bytes) override {
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  }
  bool MakeInaccessible(void* address, std::size_t bytes) override {
    // VirtualProtect fails without a place for the old protection, so it is passed although
    // nothing reads it.
    DWORD previous = 0;
    return VirtualProtect(address, bytes, PAGE_NOACCESS, &previous) != FALSE;
  }
  // MEM_RELEASE requires size 0 and the block's base address; inaccessible pages go with the rest.
  void FreePages(void* block) override { VirtualFree(block, 0, MEM_RELEASE); }
};

}  // namespace

PageMemoryApi& PageMemoryApi::Platform() {
  static VirtualPageMemory memory;
  return memory;
}
