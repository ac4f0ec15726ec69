// A wait tool's budget through the official TypeScript SDK client with its default request
// timeout (tests/mcp-client/wait_budget_test.mjs), on a build that never ends. Each case takes as
// long as the budget it tests.

#include <gtest/gtest.h>

#include "sdk_client.hpp"

namespace {

using namespace std::chrono_literals;

class McpSdkWaitBudget : public testing::TestWithParam<const char*> {};

TEST_P(McpSdkWaitBudget, TheWaitAnswersBeforeTheClientGivesUp) {
  support::FakePlatform fake;
  fake.Script("GET", "/v1/pipeline/projects/shop/builds/endless",
              support::Answer::Json(200, R"({"name":"endless","status":"running"})"));
  fake.Start();
  blackbox::RunSdkClient("wait_budget_test.mjs", fake, {GetParam()}, 150s);
}

INSTANTIATE_TEST_SUITE_P(Budgets, McpSdkWaitBudget, testing::Values("default", "long"));

}  // namespace
