#pragma once

// One seam per group of platform operations. Api declares its operations as pure virtual
// functions and provides `static Api& Platform()`, the implementation on the real system.
// The logic reaches the operations only through Seam<Api>::Get(), so a test can put a
// substitute in place (or wrap the real one) for as long as an Override lives.
template <class Api>
class Seam {
 public:
  static Api& Get() { return *Slot(); }

  class Override {
   public:
    explicit Override(Api& replacement) : previous_(Slot()) { Slot() = &replacement; }
    ~Override() { Slot() = previous_; }
    Override(const Override&) = delete;
    Override& operator=(const Override&) = delete;

   private:
    Api* previous_;
  };

 private:
  static Api*& Slot() {
    static Api* slot = &Api::Platform();
    return slot;
  }
};
