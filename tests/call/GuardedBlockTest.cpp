// Buffers handed to called functions: where they lie in their pages, what the system is
// asked for, and what a system that refuses pages gives instead.
#include <windows.h>

#include <gmock/gmock.h>

#include <cstring>
#include <vector>

#include "call/GuardedBlock.h"
#include "call/PageMemory.h"
#include "call/WideText.h"
#include "front/FixedText.h"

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
  std::vector<Span> allocations;
  std::vector<Span> protections;
  std::vector<void*> frees;

  std::size_t PageSize() override { return real_.PageSize(); }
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

TEST(GuardedBlock, TheBufferEndsWhereAnInaccessiblePageBegins) {
  const std::size_t page = PageMemoryApi::Platform().PageSize();
  ASSERT_GE(page, 4096u);
  for (std::size_t bytes : {std::size_t{1}, std::size_t{1024}, std::size_t{2048}, page - 1, page, page + 1}) {
    RecordingPageMemory memory;
    {
      GuardedBlock block(bytes);
      auto* data = static_cast<unsigned char*>(block.Data());
      EXPECT_TRUE(block.Guarded()) << bytes;
      ASSERT_EQ(memory.allocations.size(), 1u) << bytes;
      const auto& pages = memory.allocations[0];
      const std::size_t writable = (bytes + page - 1) / page * page;
      EXPECT_EQ(pages.bytes, writable + page) << bytes;
      EXPECT_EQ(data + bytes, pages.address + writable) << bytes;
      ASSERT_EQ(memory.protections.size(), 1u) << bytes;
      EXPECT_EQ(memory.protections[0].address, data + bytes) << bytes;
      EXPECT_EQ(memory.protections[0].bytes, page) << bytes;

      // All of the buffer can be written; the byte after it cannot be touched.
      std::memset(data, 'x', bytes);
      EXPECT_EQ(ProtectionAt(data), static_cast<DWORD>(PAGE_READWRITE)) << bytes;
      EXPECT_EQ(ProtectionAt(data + bytes - 1), static_cast<DWORD>(PAGE_READWRITE)) << bytes;
      EXPECT_EQ(ProtectionAt(data + bytes), static_cast<DWORD>(PAGE_NOACCESS)) << bytes;
      EXPECT_THAT(memory.frees, IsEmpty()) << bytes;
    }
    EXPECT_THAT(memory.frees, ElementsAre(memory.allocations[0].address)) << bytes;
  }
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
  EXPECT_EQ(ProtectionAt(text->data() + LongText::Capacity()), static_cast<DWORD>(PAGE_NOACCESS));
  EXPECT_EQ(ProtectionAt(wide->data() + WideTextBuffer::Capacity() - 1), static_cast<DWORD>(PAGE_READWRITE));
  EXPECT_EQ(ProtectionAt(wide->data() + WideTextBuffer::Capacity()), static_cast<DWORD>(PAGE_NOACCESS));
}

}  // namespace
