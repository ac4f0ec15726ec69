#pragma once
// An API client whose one server is the fake platform, for the operations' wire tests.

#include <gtest/gtest.h>

#include <memory>

#include "support/fake_platform.hpp"
#include "vandrel/client.hpp"

namespace vandrel::testing_support {

class ClientOnFake : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.Start();
    cfg = NewConfiguration();
    cfg->Servers = {{fake.Address() + "/v1", "", {}}};
    client = NewAPIClient(cfg);
  }

  support::FakePlatform fake;
  std::shared_ptr<Configuration> cfg;
  std::shared_ptr<APIClient> client;
  Context ctx;
};

}  // namespace vandrel::testing_support
