#include "call/GuardedBlock.h"

#include <cstdint>

#include "call/PageMemory.h"

GuardedBlock::GuardedBlock(std::size_t bytes) {
  PageMemoryApi& memory = PageMemory();
  const std::size_t page = memory.PageSize();
  const std::size_t granularity = memory.AllocationGranularity();
  const std::size_t writable = page ? (bytes + page - 1) / page * page : 0;
  // A block that ends a page or more before the end of its granule is followed by pages no
  // block can ever begin in: they fault as a guard page does, and cost no request to make
  // one. A block that fills its granule gets a page of its own made inaccessible.
  const bool followedByGap = writable && granularity % page == 0 && granularity >= writable + page;
  unsigned char* pages =
      writable ? static_cast<unsigned char*>(memory.AllocatePages(followedByGap ? writable : writable + page))
               : nullptr;
  const bool gapAfter = pages && followedByGap && reinterpret_cast<std::uintptr_t>(pages) % granularity == 0;
  if (pages && (gapAfter || (!followedByGap && memory.MakeInaccessible(pages + writable, page)))) {
    pages_ = pages;
    // The buffer ends where the inaccessible page begins.
    data_ = pages + writable - bytes;
    return;
  }
  if (pages) memory.FreePages(pages);
  ordinary_.reset(new unsigned char[bytes ? bytes : 1]);
  data_ = ordinary_.get();
}

GuardedBlock::~GuardedBlock() {
  if (pages_) PageMemory().FreePages(pages_);
}
