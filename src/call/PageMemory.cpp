#include "call/PageMemory.h"

#include <windows.h>

namespace {

class VirtualPageMemory final : public PageMemoryApi {
 public:
  std::size_t PageSize() override {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return system.dwPageSize;
  }
  void* AllocatePages(std::size_t bytes) override {
    return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  }
  bool MakeInaccessible(void* address, std::size_t bytes) override {
    DWORD previous = 0;
    return VirtualProtect(address, bytes, PAGE_NOACCESS, &previous) != FALSE;
  }
  void FreePages(void* block) override { VirtualFree(block, 0, MEM_RELEASE); }
};

}  // namespace

PageMemoryApi& PageMemoryApi::Platform() {
  static VirtualPageMemory memory;
  return memory;
}
