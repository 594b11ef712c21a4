#pragma once
#include <gmock/gmock.h>

#include <memory>

#include "PackageRun.h"

// One installation per package, shared by the tests of a suite: a suite derives from this
// and installs its package in SetUpTestSuite.
class InstalledPackage : public testing::Test {
 protected:
  static void Install(const char* package) {
    run_ = std::make_unique<PackageRun>(package);
    exitCode_ = run_->Install();
  }
  static void TearDownTestSuite() { run_.reset(); }

  static inline std::unique_ptr<PackageRun> run_;
  static inline DWORD exitCode_ = 0;
};
