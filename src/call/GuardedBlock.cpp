#include "call/GuardedBlock.h"

#include "call/PageMemory.h"

GuardedBlock::GuardedBlock(std::size_t bytes) {
  PageMemoryApi& memory = PageMemory();
  const std::size_t page = memory.PageSize();
  const std::size_t writable = page ? (bytes + page - 1) / page * page : 0;
  unsigned char* pages = writable ? static_cast<unsigned char*>(memory.AllocatePages(writable + page)) : nullptr;
  if (pages && memory.MakeInaccessible(pages + writable, page)) {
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
