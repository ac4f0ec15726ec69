// The resource validator against the fake platform: which checks run, their requests and their
// error texts.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "api/session.hpp"
#include "support/capture_output.hpp"
#include "support/session_platform.hpp"
#include "utils/validation/validator.hpp"

namespace {

using support::Answer;
using validation::Validator;

// A validator on the process's session, which the session platform answers.
Validator SessionValidator() { return validation::NewValidator(*api::API()); }

// The answers are scripted once for the suite and stay in the shared session platform, so an
// answer that one test scripts over is still in place for the tests that run after it. A new test
// should use names of its own or script the paths it depends on.
class Validate : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    platform = &support::SessionPlatform();
    const std::string shop = "/v1/pipeline/projects/shop";
    platform->Script("GET", shop, Answer::Json(200, R"({"name":"shop","repo_url":"r","status":"active"})"));
    platform->Script("GET", shop + "/builds/b1", Answer::Json(200, R"({"name":"b1"})"));
    platform->Script("GET", shop + "/stages/qa", Answer::Json(200, R"({"name":"qa","type":"dev","status":"active"})"));
    platform->Script("GET", shop + "/stages", Answer::Json(200, R"([{"name":"old","type":"dev","status":"active"}])"));
    // Paths are scripted without a query, so this listing also answers "?all=false&archived=true".
    // It names attic and not shop, which is why shop passes a direct lookup but counts as not
    // archived.
    platform->Script("GET", "/v1/pipeline/projects", Answer::Json(200, R"([{"name":"attic","repo_url":"r","status":"active"}])"));
    platform->Script("GET", shop + "/stages/qa/configs", Answer::Json(200, R"([{"name":"c1","status":"ok"}])"));
    platform->Script("GET", shop + "/stages/qa/components", Answer::Json(200, R"([{"name":"web","status":"ok"}])"));
    // The broken project and its stage answer normally, so that validation gets as far as the
    // config listing and the 500 there is its first failure.
    platform->Script("GET", "/v1/pipeline/projects/broken/stages/qa", Answer::Json(200, R"({"name":"qa","type":"dev","status":"active"})"));
    platform->Script("GET", "/v1/pipeline/projects/broken", Answer::Json(200, R"({"name":"broken","repo_url":"r","status":"active"})"));
    platform->Script("GET", "/v1/pipeline/projects/broken/stages/qa/configs", Answer::Json(500, "{}"));
  }
  // The error text ("" for none) and the targets requested.
  static std::pair<std::string, std::vector<std::string>> Run(const Validator& validator) {
    vandrel::Error err;
    std::vector<std::string> targets;
    // The lambda has finished before the loop starts, and err is captured by reference because
    // RequestsDuring hands back the requests alone.
    for (const auto& r : support::RequestsDuring([&] { err = validator.Validate(); })) targets.push_back(r.target);
    return {err ? err.Message() : "", targets};
  }

  static support::FakePlatform* platform;
};

support::FakePlatform* Validate::platform = nullptr;

// The order is project, build, stage, config, component, and the full chain makes five requests. A
// stage without a project makes no request and gives no error. Configs and components are searched
// in the stage's listing, so a wrong name there still costs the listing request.
TEST_F(Validate, ChecksInOrderAndStopsAtTheFirstFailure) {
  const std::string shop = "/v1/pipeline/projects/shop";
  struct Case {
    Validator validator;
    std::string error;
    std::vector<std::string> targets;
  } cases[] = {
      {SessionValidator().Stage("qa"), "", {}},
      // Without a stage the component is not checked.
      {SessionValidator().Project("shop").Component("web"), "", {shop}},
      {SessionValidator().Project("shop").Build("b1").Stage("qa").Config("c1").Component("web"), "",
       {shop, shop + "/builds/b1", shop + "/stages/qa", shop + "/stages/qa/configs", shop + "/stages/qa/components"}},
      {SessionValidator().Project("gone").Stage("qa"), "Project 'gone' does not exist", {"/v1/pipeline/projects/gone"}},
      {SessionValidator().Project("shop").Build("b9"), "Build 'b9 (shop)' does not exist", {shop, shop + "/builds/b9"}},
      {SessionValidator().Project("shop").Stage("prod").Config("c1"), "Stage 'prod' in project 'shop' does not exist",
       {shop, shop + "/stages/prod"}},
      {SessionValidator().Project("shop").Stage("qa").Config("prod-config"), "Config 'prod-config (shop/qa)' does not exist",
       {shop, shop + "/stages/qa", shop + "/stages/qa/configs"}},
      // Only a 404 makes a resource missing: a listing answered with 500 is that lookup's failure.
      {SessionValidator().Project("broken").Stage("qa").Config("c1"), "Failed to get configs: 500 Internal Server Error",
       {"/v1/pipeline/projects/broken", "/v1/pipeline/projects/broken/stages/qa", "/v1/pipeline/projects/broken/stages/qa/configs"}},
      // Names compare exactly.
      {SessionValidator().Project("shop").Stage("qa").Component("Web"), "Component 'Web (shop/qa)' does not exist",
       {shop, shop + "/stages/qa", shop + "/stages/qa/components"}},
  };
  for (const Case& c : cases) {
    auto [error, targets] = Run(c.validator);
    EXPECT_EQ(error, c.error);
    // Equality covers order and length. For the project gone the list has one entry, which shows
    // that the stage named with it was not asked for.
    EXPECT_EQ(targets, c.targets) << c.error;
  }
}

TEST_F(Validate, ArchivedItemsAreLookedUpInTheArchivedListings) {
  const std::string projects = "/v1/pipeline/projects?all=false&archived=true";
  struct Case {
    Validator validator;
    std::string error;
    std::vector<std::string> targets;
  } cases[] = {
      {SessionValidator().Project("attic").Archived(), "", {projects}},
      {SessionValidator().Project("shop").Archived(), "Project 'shop' is not archived or does not exist", {projects}},
      {SessionValidator().Project("attic").Stage("old").Archived(), "",
       {projects, "/v1/pipeline/projects/attic/stages?archived=true"}},
  };
  platform->Script("GET", "/v1/pipeline/projects/attic/stages", Answer::Json(200, R"([{"name":"old","type":"dev","status":"active"}])"));
  for (const Case& c : cases) {
    auto [error, targets] = Run(c.validator);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(targets, c.targets) << c.error;
  }
  // This replaces the earlier answer on the same path. The project listing still names attic, so
  // the error can come from the stage search alone.
  platform->Script("GET", "/v1/pipeline/projects/attic/stages", Answer::Json(200, R"([{"name":"other","type":"dev","status":"active"}])"));
  EXPECT_EQ(Run(SessionValidator().Project("attic").Stage("old").Archived()).first, "Stage 'old' is not archived or does not exist");
  platform->Script("GET", "/v1/pipeline/projects/attic/stages", Answer::Json(500, "{}"));
  EXPECT_EQ(Run(SessionValidator().Project("attic").Stage("old").Archived()).first,
            "Failed to get archived stages: 500 Internal Server Error");
  // This step comes last because it overwrites the project listing that the steps above need to
  // get past the project check.
  platform->Script("GET", "/v1/pipeline/projects", Answer::Json(500, "{}"));
  EXPECT_EQ(Run(SessionValidator().Project("attic").Archived()).first,
            "Failed to get archived projects: 500 Internal Server Error");
}

TEST_F(Validate, PrintsNothing) {
  // Capturing has to start before the first validation. The first one fails on a request answered
  // with 404, the second on a name absent from a listing, so both kinds of failure are shown to
  // report through the returned error without printing.
  testing_support::CapturedOutput output;
  (void)SessionValidator().Project("gone").Validate();
  (void)SessionValidator().Project("shop").Stage("qa").Config("nope").Validate();
  EXPECT_EQ(output.Out(), "");
  EXPECT_EQ(output.Err(), "");
}

}  // namespace
