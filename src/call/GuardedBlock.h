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

// A text buffer of a size chosen at run time, units of char or wchar_t, living in a guarded
// block: its last unit is the block's last byte. It starts empty.
template <class Unit>
class GuardedUnits {
 public:
  explicit GuardedUnits(std::size_t units) : units_(units ? units : 1), block_(units_ * sizeof(Unit)) {
    data()[0] = Unit(0);
  }
  GuardedUnits(const GuardedUnits&) = delete;
  GuardedUnits& operator=(const GuardedUnits&) = delete;

  Unit* data() { return static_cast<Unit*>(block_.Data()); }
  const Unit* c_str() const { return static_cast<const Unit*>(block_.Data()); }
  std::size_t Capacity() const { return units_; }
  void Clear() { data()[0] = Unit(0); }
  // After the called function may have left it unterminated: the last unit gives way.
  void Terminate() { data()[units_ - 1] = Unit(0); }
  bool Guarded() const { return block_.Guarded(); }

 private:
  std::size_t units_;
  GuardedBlock block_;
};
