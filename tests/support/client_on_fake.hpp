#pragma once
// An API client whose one server is the fake platform, for tests of what goes over the wire.

#include <gtest/gtest.h>

#include <memory>

#include "support/fake_platform.hpp"
#include "vandrel/client.hpp"

namespace support {

class ClientOnFake : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.Start();
    cfg = vandrel::NewConfiguration();
    cfg->Servers = {{fake.Address() + "/v1", "", {}}};
    client = vandrel::NewAPIClient(cfg);
  }

  support::FakePlatform fake;
  std::shared_ptr<vandrel::Configuration> cfg;
  std::shared_ptr<vandrel::APIClient> client;
  vandrel::Context ctx;
};

}  // namespace support
