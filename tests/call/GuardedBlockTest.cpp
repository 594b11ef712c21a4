// Buffers handed to called functions: where they lie in their pages, what the system is
// asked for, and what a system that refuses pages gives instead.
#include <windows.h>

#include <gmock/gmock.h>

#include <cstring>
#include <vector>

#include "base/FixedText.h"
#include "call/GuardedBlock.h"
#include "call/PageMemory.h"
#include "call/WideText.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The system's pages, with every request recorded; it refuses what the test asks it to.
class RecordingPageMemory final : public PageMemoryApi {
 public:
  RecordingPageMemory() : override_(*this) {}

  struct Span {
    unsigned char* address;
    std::size_t bytes;
  };
  bool refuseAllocation = false;
  bool refuseProtection = false;
  std::size_t granularity = 0;  // non-zero: plays a system whose blocks begin at multiples of it
  std::vector<Span> allocations;
  std::vector<Span> protections;
  std::vector<void*> frees;

  std::size_t PageSize() override { return real_.PageSize(); }
  std::size_t AllocationGranularity() override { return granularity ? granularity : real_.AllocationGranularity(); }
  void* AllocatePages(std::size_t bytes) override {
    if (refuseAllocation) return nullptr;
    void* block = real_.AllocatePages(bytes);
    allocations.push_back({static_cast<unsigned char*>(block), bytes});
    return block;
  }
  bool MakeInaccessible(void* address, std::size_t bytes) override {
    protections.push_back({static_cast<unsigned char*>(address), bytes});
    return !refuseProtection && real_.MakeInaccessible(address, bytes);
  }
  void FreePages(void* block) override {
    frees.push_back(block);
    real_.FreePages(block);
  }

 private:
  PageMemoryApi& real_ = PageMemoryApi::Platform();
  Seam<PageMemoryApi>::Override override_;
};

// The protection the system reports for the page holding address.
DWORD ProtectionAt(const void* address) {
  MEMORY_BASIC_INFORMATION info{};
  if (VirtualQuery(address, &info, sizeof info) != sizeof info) return 0;
  return info.State == MEM_COMMIT ? info.Protect : 0;
}

// Whether the byte at address can be neither read nor written: an access faults.
bool Untouchable(const void* address) {
  return IsBadReadPtr(address, 1) && IsBadWritePtr(const_cast<void*>(address), 1);
}

// Two ways to end a buffer where nothing can be touched: in a block that ends before its
// granule does (the pages after it are no block's, ever), or before a page of its own made
// inaccessible when the block fills its granule or the system's blocks leave no gap.
TEST(GuardedBlock, TheBufferEndsWhereAnInaccessiblePageBegins) {
  const std::size_t page = PageMemoryApi::Platform().PageSize();
  const std::size_t granularity = PageMemoryApi::Platform().AllocationGranularity();
  ASSERT_GE(page, 4096u);
  ASSERT_GE(granularity, 2 * page);
  struct Case {
    std::size_t bytes;
    std::size_t granularity;  // 0: the system's own
    bool madeInaccessible;    // a page of the block was made inaccessible
  };
  const Case cases[] = {
      {1, 0, false},
      {1024, 0, false},
      {2048, 0, false},
      {page - 1, 0, false},
      {page, 0, false},
      {page + 1, 0, false},
      {granularity - page, 0, false},
      {granularity - page + 1, 0, true},
      {granularity, 0, true},
      {1024, page, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytes << " bytes, granularity " << c.granularity);
    RecordingPageMemory memory;
    memory.granularity = c.granularity;
    {
      GuardedBlock block(c.bytes);
      auto* data = static_cast<unsigned char*>(block.Data());
      EXPECT_TRUE(block.Guarded());
      ASSERT_EQ(memory.allocations.size(), 1u);
      const auto& pages = memory.allocations[0];
      const std::size_t writable = (c.bytes + page - 1) / page * page;
      EXPECT_EQ(pages.bytes, c.madeInaccessible ? writable + page : writable);
      EXPECT_EQ(data + c.bytes, pages.address + writable);
      if (c.madeInaccessible) {
        ASSERT_EQ(memory.protections.size(), 1u);
        EXPECT_EQ(memory.protections[0].address, data + c.bytes);
        EXPECT_EQ(memory.protections[0].bytes, page);
      } else {
        EXPECT_THAT(memory.protections, IsEmpty());
      }

      // All of the buffer can be written; the byte after it cannot be touched.
      std::memset(data, 'x', c.bytes);
      EXPECT_EQ(ProtectionAt(data), static_cast<DWORD>(PAGE_READWRITE));
      EXPECT_EQ(ProtectionAt(data + c.bytes - 1), static_cast<DWORD>(PAGE_READWRITE));
      EXPECT_TRUE(Untouchable(data + c.bytes));
      EXPECT_TRUE(Untouchable(data + c.bytes + page - 1));
      EXPECT_THAT(memory.frees, IsEmpty());
    }
    EXPECT_THAT(memory.frees, ElementsAre(memory.allocations[0].address));
  }
}

// The gap after a block that ends inside its granule stays no one's: a block asked for at
// that very place is refused, or placed at a granule's start elsewhere.
TEST(GuardedBlock, TheGapAfterABlockCannotBeGivenToAnother) {
  const std::size_t page = PageMemoryApi::Platform().PageSize();
  GuardedBlock block(1024);
  auto* gap = static_cast<unsigned char*>(block.Data()) + 1024;
  void* intruder = VirtualAlloc(gap, page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  EXPECT_TRUE(intruder == nullptr || intruder != gap);
  if (intruder) VirtualFree(intruder, 0, MEM_RELEASE);
  EXPECT_TRUE(Untouchable(gap));
}

TEST(GuardedBlock, SystemThatRefusesPagesGivesOrdinaryMemory) {
  {
    RecordingPageMemory memory;
    memory.refuseAllocation = true;
    {
      GuardedBlock block(1024);
      EXPECT_FALSE(block.Guarded());
      ASSERT_NE(block.Data(), nullptr);
      std::memset(block.Data(), 'x', 1024);
    }
    EXPECT_THAT(memory.protections, IsEmpty());
    EXPECT_THAT(memory.frees, IsEmpty());
  }
  {
    RecordingPageMemory memory;
    memory.refuseProtection = true;
    memory.granularity = PageMemoryApi::Platform().PageSize();  // no gap: the page must be made
    GuardedBlock block(1024);
    EXPECT_FALSE(block.Guarded());
    ASSERT_EQ(memory.allocations.size(), 1u);
    EXPECT_THAT(memory.frees, ElementsAre(memory.allocations[0].address)) << "the pages go at once";
    auto* data = static_cast<unsigned char*>(block.Data());
    EXPECT_TRUE(data + 1024 <= memory.allocations[0].address ||
                data >= memory.allocations[0].address + memory.allocations[0].bytes)
        << "the buffer is not in the pages given back";
    std::memset(data, 'x', 1024);
  }
}

// A text object is its buffer: the last unit of a STRING or WSTRING buffer is the block's.
TEST(GuardedText, TheTextsLastUnitIsTheBlocksLastByte) {
  RecordingPageMemory memory;
  GuardedText<LongText> text;
  GuardedText<WideTextBuffer> wide;
  ASSERT_TRUE(text.Guarded());
  ASSERT_TRUE(wide.Guarded());
  EXPECT_TRUE(text->Empty()) << "made as an empty text";
  EXPECT_EQ(wide->c_str()[0], L'\0');
  text->Assign("abc");
  EXPECT_TRUE(*text == "abc");
  EXPECT_EQ(ProtectionAt(text->data() + LongText::Capacity() - 1), static_cast<DWORD>(PAGE_READWRITE));
  EXPECT_TRUE(Untouchable(text->data() + LongText::Capacity()));
  EXPECT_EQ(ProtectionAt(wide->data() + WideTextBuffer::Capacity() - 1), static_cast<DWORD>(PAGE_READWRITE));
  EXPECT_TRUE(Untouchable(wide->data() + WideTextBuffer::Capacity()));
}

}  // namespace
