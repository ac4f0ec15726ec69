#pragma once
// Central European time as the local zone for a test, spelled out in TZ so that the test needs no
// zone database. The rules after the comma are POSIX's: the C library on Windows reads the names
// and the offset only.

#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/environment.hpp"

namespace testing_support {

class CentralEuropeanZone : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("TZ")) old_tz_ = old;
    support::SetEnv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    tzset();
  }
  void TearDown() override {
    if (old_tz_) {
      support::SetEnv("TZ", *old_tz_);
    } else {
      support::UnsetEnv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_tz_;
};

}  // namespace testing_support
