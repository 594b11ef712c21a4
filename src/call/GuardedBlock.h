#pragma once
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

// Memory for a buffer that a called function writes into. Its last byte is followed by a
// page that can be neither read nor written, so that a function writing past the buffer
// faults inside the guarded call instead of overwriting whatever lies behind it (the next
// argument, the heap's own records). Where the system gives no such pages, the block is
// ordinary memory and the call works as it would without the guard.
class GuardedBlock {
 public:
  explicit GuardedBlock(std::size_t bytes);
  ~GuardedBlock();
  GuardedBlock(const GuardedBlock&) = delete;
  GuardedBlock& operator=(const GuardedBlock&) = delete;

  void* Data() const { return data_; }
  // Whether an inaccessible page follows the last byte.
  bool Guarded() const { return pages_ != nullptr; }

 private:
  void* pages_ = nullptr;
  std::unique_ptr<unsigned char[]> ordinary_;
  void* data_ = nullptr;
};

// A fixed text whose buffer is the whole object, living in a guarded block: the buffer's
// last unit is the block's last byte.
template <class Text>
class GuardedText {
  static_assert(std::is_trivially_destructible<Text>::value, "the block goes without destroying the text");

 public:
  GuardedText() : block_(sizeof(Text)), text_(new (block_.Data()) Text()) {}
  GuardedText(const GuardedText&) = delete;
  GuardedText& operator=(const GuardedText&) = delete;

  Text& operator*() { return *text_; }
  const Text& operator*() const { return *text_; }
  Text* operator->() { return text_; }
  const Text* operator->() const { return text_; }
  bool Guarded() const { return block_.Guarded(); }

 private:
  GuardedBlock block_;
  Text* text_;
};
