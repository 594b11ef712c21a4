// GoogleTest's place for a build's own port settings, found before its own (empty) one.
//
// GoogleTest's Notification, which only its own thread helpers use, is built on std::mutex
// and std::condition_variable, and gcc 12's win32 thread variant, the build's runtime, has
// neither. This one is a Win32 event, made in Notification.cpp so that every test does not
// include <windows.h> through GoogleTest.
#ifndef ZELK_TESTS_GTEST_CUSTOM_PORT_H_
#define ZELK_TESTS_GTEST_CUSTOM_PORT_H_

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

class Notification {
 public:
  Notification();
  ~Notification();
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  // Lets every thread that waits, and every one that will, go on.
  void Notify();
  void WaitForNotification();

 private:
  void* event_;
};

}  // namespace internal
}  // namespace testing

#endif  // ZELK_TESTS_GTEST_CUSTOM_PORT_H_
