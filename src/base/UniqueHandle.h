#pragma once
#include <utility>

// Owns one handle of the system and closes it on every path. Handle{} (0 or null) stands for
// none; Closer{}(handle) closes any other. Move-only: a handle has exactly one owner.
template <class Handle, class Closer>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(Handle handle) : handle_(handle) {}
  ~UniqueHandle() { Reset(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }

  Handle Get() const { return handle_; }
  explicit operator bool() const { return handle_ != Handle{}; }
  // For calls that hand out a new handle: the one held before is closed first.
  Handle* Receive() {
    Reset();
    return &handle_;
  }
  // Gives the handle up without closing it.
  Handle Release() { return std::exchange(handle_, Handle{}); }
  // Closes the handle held, then holds handle.
  void Reset(Handle handle = Handle{}) {
    if (handle_ != Handle{}) Closer{}(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_{};
};
