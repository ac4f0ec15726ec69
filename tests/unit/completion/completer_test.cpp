// The completer against the fake platform: each kind's request and candidates, the lookup's time
// limit, and empty answers on every failure.

#include <chrono>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "completion/completer.hpp"
#include "support/capture_output.hpp"
#include "support/session_platform.hpp"
#include "utils/settings/config_store.hpp"

namespace {

using namespace std::chrono_literals;
using completion::CompletionType;
using completion::NewCompleterBuilder;
using support::Answer;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

using Candidates = std::vector<std::string>;

class Completer : public testing::Test {
 protected:
  // The fixture holds a pointer and does not own the platform. Answers are scripted by method and
  // path.
  support::FakePlatform* platform = &support::SessionPlatform();
};

// `path` is what the answer is scripted under, while `target` is the full request with its query.
// A builder without a kind completes projects. The answers are deliberately not in alphabetical
// order, so a sort in between would fail: "b", "a" has to stay that way. For an ingress the
// components are offered and the auth types are not.
TEST_F(Completer, EachPlatformKindAsksOnceAndKeepsTheAnswersOrder) {
  const std::string stage = "/v1/pipeline/projects/shop/stages/qa";
  struct Case {
    completion::completerBuilder builder;
    std::string method, path, target, answer;
    Candidates candidates;
  } cases[] = {
      {NewCompleterBuilder(), "GET", "/v1/pipeline/projects", "/v1/pipeline/projects?all=true&archived=false",
       R"([{"name":"b","repo_url":"r","status":"active"},{"name":"a","repo_url":"r","status":"active"}])", {"b", "a"}},
      {NewCompleterBuilder().Archived(), "GET", "/v1/pipeline/projects", "/v1/pipeline/projects?all=true&archived=true",
       R"([{"name":"old","repo_url":"r","status":"active"}])", {"old"}},
      {NewCompleterBuilder().WithCompletionType(CompletionType::Stage).WithProject("shop"), "GET",
       "/v1/pipeline/projects/shop/stages", "/v1/pipeline/projects/shop/stages?archived=false",
       R"([{"name":"qa","type":"dev","status":"active"},{"name":"dev","type":"dev","status":"active"}])", {"qa", "dev"}},
      {NewCompleterBuilder().WithCompletionType(CompletionType::Stage).WithProject("shop").Archived(), "GET",
       "/v1/pipeline/projects/shop/stages", "/v1/pipeline/projects/shop/stages?archived=true", R"([{"name":"x","type":"dev","status":"active"}])", {"x"}},
      {NewCompleterBuilder().WithCompletionType(CompletionType::Config).WithProject("shop").WithStage("qa"), "GET",
       stage + "/configs", stage + "/configs", R"([{"name":"c2","status":"ok"},{"name":"c1","status":"ok"}])", {"c2", "c1"}},
      {NewCompleterBuilder().WithCompletionType(CompletionType::StageComponent).WithProject("shop").WithStage("qa"),
       "GET", stage + "/components", stage + "/components",
       R"([{"name":"web","status":"running"},{"name":"db","status":"running"}])", {"web", "db"}},
      {NewCompleterBuilder().WithCompletionType(CompletionType::IngressComponent).WithProject("shop").WithStage("qa").WithConfig("c1"),
       "POST", stage + "/configs/c1/ingresses/options", stage + "/configs/c1/ingresses/options",
       R"({"components":[{"name":"web"},{"name":"api"}],"auth_types":[{"name":"basic"}]})", {"web", "api"}},
      {NewCompleterBuilder().WithCompletionType(CompletionType::Identity).WithProject("shop").WithStage("qa").WithConfig("c1"),
       "POST", stage + "/configs/c1/identities/options", stage + "/configs/c1/identities/options",
       R"({"identities":[{"name":"aws"},{"name":"gcp"}]})", {"aws", "gcp"}},
      {NewCompleterBuilder().WithCompletionType(CompletionType::BuildComponent).WithProject("shop").WithBuild("b1"),
       "GET", "/v1/pipeline/projects/shop/builds/b1/components", "/v1/pipeline/projects/shop/builds/b1/components",
       R"([{"name":"web"}])", {"web"}},
      {NewCompleterBuilder().WithCompletionType(CompletionType::Build).WithProject("shop"), "GET",
       "/v1/pipeline/projects/shop/builds", "/v1/pipeline/projects/shop/builds", R"([{"name":"b2"},{"name":"b1"}])",
       {"b2", "b1"}},
      // A backup may lack a name.
      {NewCompleterBuilder().WithCompletionType(CompletionType::Backup).WithProject("shop").WithStage("qa"), "GET",
       stage + "/backups", stage + "/backups", R"([{"name":"k1"},{"display_name":"unnamed"}])", {"k1", ""}},
  };
  for (const Case& c : cases) {
    platform->Script(c.method, c.path, Answer::Json(200, c.answer));
    Candidates got;
    // Complete runs inside the recorder, so the requests compared below are those of this lookup
    // alone.
    auto requests = support::RequestsDuring([&] { got = c.builder.Complete(); });
    EXPECT_EQ(got, c.candidates) << c.target;
    // Stops the test here on a wrong count, because the next lines read the first request.
    ASSERT_EQ(requests.size(), 1u) << c.target;
    EXPECT_EQ(requests[0].method, c.method);
    EXPECT_EQ(requests[0].target, c.target);
    // The lookup sends the session's stored token, just as a command's request would.
    EXPECT_EQ(requests[0].Header("Authorization"), "Bearer stored");
  }
}

// These kinds are answered from fixed lists or from the loaded configuration, so they work without
// a connection. The empty request list at the end covers all five lookups.
TEST_F(Completer, FixedKindsAndConfigurationsAskNobody) {
  // Adds a second configuration next to "default", so that the lookup has more than one name to
  // offer.
  utils::Config().Set("configs.prod", nlohmann::json{{"endpoint", "p"}});
  auto requests = support::RequestsDuring([] {
    auto kind = [](CompletionType type) { return NewCompleterBuilder().WithCompletionType(type).Complete(); };
    EXPECT_THAT(kind(CompletionType::Output), ElementsAre("json", "yaml"));
    EXPECT_THAT(kind(CompletionType::StageType), ElementsAre("dev", "qa", "prod"));
    EXPECT_THAT(kind(CompletionType::Role), ElementsAre("owner", "member"));
    // Compared in any order, as the order of the configuration names is not part of what is
    // checked.
    EXPECT_THAT(kind(CompletionType::CliConfig), UnorderedElementsAre("default", "prod"));
    // A number cast to the type, outside the kinds tested here: it yields an empty list and no
    // failure.
    EXPECT_THAT(kind(static_cast<CompletionType>(14)), IsEmpty());
  });
  EXPECT_THAT(requests, IsEmpty());
}

// Covers a platform error, a path that is not scripted and a body of the wrong shape. Each gives
// an empty list, and the platform's "boom" is not printed: a message in the middle of a completion
// would land in the user's command line.
TEST_F(Completer, FailuresGiveNothingAndPrintNothing) {
  testing_support::CapturedOutput output;
  platform->Script("GET", "/v1/pipeline/projects/broken/builds",
                   Answer::Json(500, R"({"success":false,"messages":[{"type":"error","message":"boom"}]})"));
  EXPECT_THAT(NewCompleterBuilder().WithCompletionType(CompletionType::Build).WithProject("broken").Complete(), IsEmpty());

  // Not scripted: 404 for the stages of the empty project.
  auto requests = support::RequestsDuring([] { EXPECT_THAT(NewCompleterBuilder().WithCompletionType(CompletionType::Stage).Complete(), IsEmpty()); });
  // A missing project does not stop the lookup. It is sent with an empty path segment, hence the
  // double slash in the target, and the 404 becomes an empty list.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/v1/pipeline/projects//stages?archived=false");

  // An answer that does not decode.
  platform->Script("GET", "/v1/pipeline/projects/odd/builds", Answer::Json(200, R"({"name":"not a list"})"));
  // The body is valid JSON with status 200, but an object stands where a list is expected.
  EXPECT_THAT(NewCompleterBuilder().WithCompletionType(CompletionType::Build).WithProject("odd").Complete(), IsEmpty());
  EXPECT_EQ(output.Out(), "");
  EXPECT_EQ(output.Err(), "");
}

// The member list gives ids alone, so each id takes a second request for its name. "gone" has no
// scripted answer and is dropped, while the other two keep the list's order. The tab separates the
// value to insert from the description beside it.
TEST_F(Completer, MembersAreOfferedAsIdAndNameWithoutTheUnresolvable) {
  platform->Script("GET", "/v1/pipeline/projects/team/members",
                   Answer::Json(200, R"([{"user":"u2","roles":["owner"]},{"user":"gone","roles":[]},)"
                                     R"({"user":"u1","roles":["member"]}])"));
  platform->Script("GET", "/v1/users/u1", Answer::Json(200, R"({"uid":"u1","name":"Ann"})"));
  platform->Script("GET", "/v1/users/u2", Answer::Json(200, R"({"uid":"u2","name":"Bo"})"));
  // The four lookups share half a second, which a loaded machine can miss: up to three tries,
  // each checked for the same requests.
  Candidates got;
  // Replaced by each try, so the check below sees the requests of the last one alone.
  std::vector<support::RecordedRequest> requests;
  // Ends as soon as both members are there. After a third short try the loop ends too, and the
  // expectation below then fails.
  for (int attempt = 0; attempt < 3 && got.size() != 2; ++attempt) {
    requests = support::RequestsDuring(
        [&] { got = NewCompleterBuilder().WithCompletionType(CompletionType::Member).WithProject("team").Complete(); });
  }
  EXPECT_THAT(got, ElementsAre("u2\tBo", "u1\tAnn"));
  std::vector<std::string> targets;
  for (const auto& r : requests) targets.push_back(r.target);
  // The list first, then the users in the list's order, with "gone" asked for as well: an id is
  // known to be unresolvable just by asking.
  EXPECT_THAT(targets, ElementsAre("/v1/pipeline/projects/team/members", "/v1/users/u2", "/v1/users/gone", "/v1/users/u1"));
}

// A completion runs while the user waits at the prompt, so a slow platform has to count as no
// candidates. The answer is a good one and would give "web" if it were waited for.
TEST_F(Completer, ALateAnswerIsCutOff) {
  const std::string path = "/v1/pipeline/projects/shop/stages/slow/components";
  platform->Script("GET", path, Answer{200, {{"Content-Type", "application/json"}}, R"([{"name":"web"}])", 5s, ""});
  // A steady clock, so that a change of the system time cannot distort the measurement.
  auto start = std::chrono::steady_clock::now();
  auto got = NewCompleterBuilder().WithCompletionType(CompletionType::StageComponent).WithProject("shop").WithStage("slow").Complete();
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_THAT(got, IsEmpty());
  // Well below the fake's delay: the limit ended the lookup.
  EXPECT_LT(took, 3s);
}

}  // namespace
