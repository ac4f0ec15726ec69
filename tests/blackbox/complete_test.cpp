// Shell completion from outside: the completion request's answers and the bash script in a real
// bash.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/fake_platform.hpp"
#include "support/vandrel_runner.hpp"

namespace {

using namespace std::chrono_literals;
using support::Answer;
using testing::HasSubstr;

class Complete : public testing::Test {
 protected:
  void SetUp() override { platform.Start(); }
  void TearDown() override { platform.Stop(); }

  support::RunResult Run(std::vector<std::string> args) { return support::Vandrel::Against(platform, home).Run(std::move(args)); }

  support::FakePlatform platform;
  support::TempDir home;
};

TEST_F(Complete, OutputFormatsWithoutTable) {
  auto result = Run({"__complete", "info", "-o", ""});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "json\nyaml\n:0\n");
  EXPECT_TRUE(platform.Requests().empty());
}

TEST_F(Complete, DebugLinesStayOffTheAnswer) {
  auto result = Run({"__complete", "--debug", "info", "--output", ""});
  EXPECT_EQ(result.out, "json\nyaml\n:0\n");
  EXPECT_THAT(result.err, HasSubstr("AutoCompleteRun: true\n"));
  EXPECT_THAT(result.err, HasSubstr("ActiveHelpEnabled: false\n"));
}

// The project and stage flags and the component argument, each answered from the platform in the
// answer's order, with the context read from the flags already typed.
TEST_F(Complete, TargetFlagsAndComponentsComeFromThePlatform) {
  platform.Script("GET", "/v1/pipeline/projects",
                  Answer::Json(200, R"([{"name":"zeta","repo_url":"r","status":"active"},{"name":"alpha","repo_url":"r","status":"active"}])"));
  platform.Script("GET", "/v1/pipeline/projects/p/stages",
                  Answer::Json(200, R"([{"name":"qa","type":"qa","status":"running"},{"name":"dev","type":"dev","status":"running"}])"));
  platform.Script("GET", "/v1/pipeline/projects/p/stages/s/components",
                  Answer::Json(200, R"([{"name":"web","status":"running"},{"name":"db","status":"running"}])"));
  struct Case {
    std::vector<std::string> line;
    std::string out, target;
  } cases[] = {
      {{"list", "stage", "-p", ""}, "zeta\nalpha\n:0\n", "/v1/pipeline/projects?all=true&archived=false"},
      {{"list", "component", "-p", "p", "-s", ""}, "qa\ndev\n:0\n", "/v1/pipeline/projects/p/stages?archived=false"},
      {{"exec", "-p", ""}, "zeta\nalpha\n:0\n", "/v1/pipeline/projects?all=true&archived=false"},
      {{"exec", "-p", "p", "--stage", ""}, "qa\ndev\n:0\n", "/v1/pipeline/projects/p/stages?archived=false"},
      {{"exec", "-p", "p", "-s", "s", ""}, "web\ndb\n:0\n", "/v1/pipeline/projects/p/stages/s/components"},
      // Every position offers the components.
      {{"exec", "web", "-p", "p", "-s", "s", ""}, "web\ndb\n:0\n", "/v1/pipeline/projects/p/stages/s/components"},
      {{"local-connect", "-p", "p", "-s", ""}, "qa\ndev\n:0\n", "/v1/pipeline/projects/p/stages?archived=false"},
      {{"local-connect", "-p", "p", "-s", "s", ""}, "web\ndb\n:0\n", "/v1/pipeline/projects/p/stages/s/components"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"__complete"};
    args.insert(args.end(), c.line.begin(), c.line.end());
    // A lookup has half a second, which a program started on a loaded machine can miss: up to
    // three tries, each of which must send exactly the one request.
    std::size_t before = 0;
    support::RunResult result;
    for (int attempt = 0; attempt < 3; ++attempt) {
      before = platform.Requests().size();
      result = Run(args);
      if (result.out == c.out) break;
    }
    EXPECT_EQ(result.exitCode, 0) << c.target;
    EXPECT_EQ(result.out, c.out) << c.target;
    auto requests = platform.Requests();
    ASSERT_EQ(requests.size(), before + 1) << c.target;
    EXPECT_EQ(requests.back().target, c.target);
  }
}

TEST_F(Complete, ASlowPlatformGivesNoCandidates) {
  platform.Script("GET", "/v1/pipeline/projects/p/stages/slow/components",
                  Answer{200, {{"Content-Type", "application/json"}}, R"([{"name":"web","status":"running"}])", 2s, ""});
  auto result = Run({"__complete", "exec", "-p", "p", "-s", "slow", ""});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, ":0\n");
}

// The script as a user loads it, and the function it registers called the way bash calls it.
TEST_F(Complete, BashScriptCompletesALine) {
  std::string dir = std::filesystem::path(VANDREL_BINARY).parent_path().string();
  auto complete = [&](const std::string& line) {
    support::Vandrel shell = support::Vandrel::Against(platform, home).Env("PATH", dir + ":/usr/bin:/bin");
    return shell.RunOther("/bin/bash", {"--norc", "--noprofile", "-c",
                    "source <(vandrel completion bash) && complete -p vandrel && "
                    "COMP_LINE='" + line + "' && COMP_POINT=${#COMP_LINE} && "
                    "read -r -a COMP_WORDS <<< \"$COMP_LINE\" && "
                    "if [[ $COMP_LINE == *' ' ]]; then COMP_WORDS+=(''); fi && "
                    "COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 )) && "
                    "__vandrel_complete; printf '%s\\n' \"${COMPREPLY[@]}\""});
  };
  auto all = complete("vandrel info -o ");
  EXPECT_EQ(all.exitCode, 0) << all.err;
  EXPECT_EQ(all.out, "complete -o default -F __vandrel_complete vandrel\njson\nyaml\n");
  EXPECT_EQ(complete("vandrel info -o y").out, "complete -o default -F __vandrel_complete vandrel\nyaml\n");
}

}  // namespace
