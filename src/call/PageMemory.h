#pragma once
#include <cstddef>

#include "base/PlatformSeam.h"

// Whole pages of memory from the system, for buffers that must end where a page that cannot
// be touched begins. Tests replace these to see the layout and to play a system that refuses.
class PageMemoryApi {
 public:
  virtual ~PageMemoryApi() = default;

  virtual std::size_t PageSize() = 0;
  // Where fresh blocks may begin: every block from AllocatePages begins at a multiple of it,
  // so the pages from a block's end up to the next multiple can never be anyone's.
  virtual std::size_t AllocationGranularity() = 0;
  // Fresh read-write pages of bytes (a multiple of the page size); null when refused.
  virtual void* AllocatePages(std::size_t bytes) = 0;
  // Makes pages of a block from AllocatePages inaccessible; false when refused.
  virtual bool MakeInaccessible(void* address, std::size_t bytes) = 0;
  // Gives back a whole block from AllocatePages.
  virtual void FreePages(void* block) = 0;

  static PageMemoryApi& Platform();
};

inline PageMemoryApi& PageMemory() { return Seam<PageMemoryApi>::Get(); }
