#pragma once
// A fake platform started for each test of its streams, and the client's connection to one.

#include <gtest/gtest.h>

#include <string>

#include "support/fake_platform.hpp"
#include "ws/safe_conn.hpp"

namespace fake_streams_test {

class FakeStreams : public ::testing::Test {
 protected:
  void SetUp() override { platform_.Start(); }
  void TearDown() override { platform_.Stop(); }
  ws::RoundTripResult Dial(const std::string& path) {
    return ws::RoundTrip(ws::ParseURL("ws://127.0.0.1:" + std::to_string(platform_.Port()) + path).value);
  }
  support::FakePlatform platform_;
};

}  // namespace fake_streams_test
